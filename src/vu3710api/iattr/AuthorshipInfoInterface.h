// Who wrote an attribute's desired value last: the user through the public
// setter, or the dependency graph internally.
#pragma once

namespace iattr {

class AuthorshipInfoInterface {
  public:
    virtual bool isSetInternally() const = 0;
    virtual bool isSetByUser() const = 0;
    virtual ~AuthorshipInfoInterface() = default;
};

}  // namespace iattr
