// Fills the wrapper's function record from the process's binding of the
// synchronisation library, which the first client makes (the library loaded
// and its functions looked up in binding order, inside the load lock) and
// which no client unmakes: the library stays loaded after the last session,
// so that no close unmaps an object while another thread may fork. A failed
// binding (library or symbol) stays in this client's load status, with every
// function unbound, and the next client tries again.
#pragma once

#include "quorin_wrapper/QUORINClientFunctionsInitializer.h"
#include "quorin_wrapper/QUORINLibraryFunctions.h"

namespace quorin_wrapper {

class QUORINClientFunctionsInitializerImpl : public QUORINClientFunctionsInitializer {
  public:
    explicit QUORINClientFunctionsInitializerImpl(QUORINLibraryFunctions& functions) noexcept;
    ~QUORINClientFunctionsInitializerImpl() override;
    QUORINClientFunctionsInitializerImpl(const QUORINClientFunctionsInitializerImpl&) = delete;
    QUORINClientFunctionsInitializerImpl& operator=(const QUORINClientFunctionsInitializerImpl&) =
        delete;

    bool isLoaded(vuerr::Status* status) override;

    // Test seam: binds path instead of the library's name (null restores
    // it; the text must outlive its use). A changed path is bound afresh by
    // the next client; the library bound before stays loaded.
    static void setLibraryForTesting(const char* path) noexcept;

  private:
    vuerr::Status loadStatus_;
};

}  // namespace quorin_wrapper
