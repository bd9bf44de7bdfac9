// The current UTC time as the text of a document's time stamp, for instance
// 2024-03-05T14:07:09.
#pragma once

#include <string>

#include <boost/noncopyable.hpp>

namespace impexp {

class UTCTimeGetterInterface {
  public:
    virtual ~UTCTimeGetterInterface() = default;
    virtual std::string getUTCTime() = 0;
};

class UTCTimeGetter : public UTCTimeGetterInterface, private boost::noncopyable {
  public:
    // Throws std::runtime_error when the calendar time has no UTC form.
    std::string getUTCTime() override;
};

}  // namespace impexp
