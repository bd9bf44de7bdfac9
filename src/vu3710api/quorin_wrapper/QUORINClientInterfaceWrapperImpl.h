// The forwarding wrapper over the library binding it creates (or is given).
#pragma once

#include <memory>

#include "quorin_wrapper/QUORINClientFunctionsInitializer.h"
#include "quorin_wrapper/QUORINClientInterfaceWrapper.h"
#include "quorin_wrapper/QUORINLibraryFunctions.h"

namespace quorin_wrapper {

// Holds the bound function record together with the initializer that filled it, and forwards each
// interface call through that record. The binding result is fixed at construction: after a failed
// load this object keeps reporting the failure, and only a newly constructed wrapper tries again.
class QUORINClientInterfaceWrapperImpl : public QUORINClientInterfaceWrapper {
  public:
    // Loads and binds the library (QUORINClientFunctionsInitializerImpl).
    QUORINClientInterfaceWrapperImpl();
    // Deletes the initializer only when ownsInitializer_ is set.
    ~QUORINClientInterfaceWrapperImpl() override;
    // Whether the library and all its functions were bound.
    bool isLibraryLoaded();
    // A copy would hold the same initializer_ pointer and ownership flag, and both destructors
    // would delete it.
    QUORINClientInterfaceWrapperImpl(const QUORINClientInterfaceWrapperImpl&) = delete;
    QUORINClientInterfaceWrapperImpl& operator=(const QUORINClientInterfaceWrapperImpl&) = delete;

    // The two table pointers are handed on as they are; the wrapper neither reads them nor keeps
    // them.
    void registerSession(uint32_t session, uint32_t versionA, uint32_t versionB,
                         quorinch::LockstepSessionFunctions* functions,
                         quorinch::LockstepSessionExtraFunctions* extraFunctions, uint64_t word,
                         vuerr::Status* status) override;
    uint32_t registerSessionGetKey(uint32_t versionA, uint32_t versionB,
                                   quorinch::LockstepSessionFunctions* functions,
                                   quorinch::LockstepSessionExtraFunctions* extraFunctions,
                                   uint64_t word, vuerr::Status* status) override;
    void unregisterSession(uint32_t key, vuerr::Status* status) override;
    uint32_t getRefTimestamp(uint32_t key, uint32_t record, uint64_t* numerator,
                             uint64_t* denominator, vuerr::Status* status) override;
    void registerRemoteSession(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint64_t e,
                               uint64_t f, vuerr::Status* status) override;
    void unregisterRemoteSession(uint32_t a, vuerr::Status* status) override;
    void getServerSessionFromRemoteClientSession(uint32_t a, uint64_t b,
                                                 vuerr::Status* status) override;
    void getRemoteClientSessionFromServerSession(uint32_t a, uint64_t b,
                                                 vuerr::Status* status) override;

  private:
    // Calls function with args and status when the call may reach the
    // library; otherwise returns 0 (or nothing).
    template <typename Function, typename... Args>
    auto forward(Function function, vuerr::Status* status, Args... args);

    // Must stay declared before initializer_: members are initialised in declaration order, and
    // the empty braces would otherwise wipe the pointers that the initializer had just written
    // here.
    QUORINLibraryFunctions functions_{};
    // Null counts as not loaded: calls return 0 or nothing and isLibraryLoaded returns false.
    QUORINClientFunctionsInitializer* initializer_ = nullptr;
    // True after the default constructor, which allocates the initializer with new.
    bool ownsInitializer_ = false;
};

}  // namespace quorin_wrapper
