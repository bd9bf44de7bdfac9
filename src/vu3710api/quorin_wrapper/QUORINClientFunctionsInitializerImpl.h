// Loads the synchronisation library once, at construction, and fills the
// wrapper's function record in binding order; the first failure (library or
// symbol) stays in the load status and leaves every later function unbound.
// The library is closed at destruction.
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

    // Test seam: loads path instead of the library's name (null restores
    // it; the text must outlive its use).
    static void setLibraryForTesting(const char* path) noexcept;

  private:
    void* handle_;
    vuerr::Status loadStatus_;
};

}  // namespace quorin_wrapper
