// What the session's state delegate asks of the scope expert, the owner of
// the dependency graph: resolve the verify root, commit, force the next commit
// to rewrite everything, and resolve the fetch parameters.
#pragma once

#include "vusdo/session/FetchParameters.h"

namespace vusdo {

class SessionExpertInterface {
  public:
    virtual ~SessionExpertInterface() = default;
    // Resolves the verify root; a rejected setting throws its coercion error.
    virtual void verify() = 0;
    // Routes the terminals and resolves the commit root.
    virtual void commit() = 0;
    // Marks the commit gate resolve-required, so the next commit runs every
    // commit builder again.
    virtual void invalidateCommit() = 0;
    // Resolves the fetch root and returns the fetch parameters, which stay
    // valid until the next resolve.
    virtual const FetchParameters& resolveFetchParameters() = 0;
};

}  // namespace vusdo
