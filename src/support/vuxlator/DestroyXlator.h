// Deleters of cached translators: a translator made by this library's registry
// is destroyed through its own destroy function, one made by the external
// manager through the manager.
#pragma once

#include "support/vuxlator/Xlator.h"

namespace vuxlator {

class Session;

class DestroyXlator {
  public:
    virtual ~DestroyXlator() = default;
    virtual void destroy(Xlator* xlator) noexcept = 0;
};

class DestroyLocalXlator final : public DestroyXlator {
  public:
    void destroy(Xlator* xlator) noexcept override;
};

class DestroyExportedXlator final : public DestroyXlator {
  public:
    explicit DestroyExportedXlator(Session& session) noexcept : session_(session) {}
    void destroy(Xlator* xlator) noexcept override;

  private:
    Session& session_;
};

}  // namespace vuxlator
