// Getter policy of the fetch-verify attributes: before a read it has the
// state delegate resolve the fetch parameters, so the fetch root's builders
// have written the coerced value that the read then returns.
#pragma once

#include "atat/attributes/Getter.h"
#include "vusdo/session/FetchVerifyInterface.h"

namespace vusdo {

template <typename T>
class FetchGetter : public atat::Getter<T> {
  public:
    // The verifier is not owned and must outlive the getter.
    explicit FetchGetter(FetchVerifyInterface& verifier) noexcept : verifier_(&verifier) {}
    ~FetchGetter() override = default;

    void beforeRead(iattr::AttributeInterface<T>&) override {}
    // The parameters are discarded: the resolve itself stored the values.
    // Coercion errors pass unchanged.
    void refresh(iattr::AttributeInterface<T>&) override { (void)verifier_->fetchVerify(); }

  private:
    FetchVerifyInterface* verifier_;
};

extern template class FetchGetter<int>;
extern template class FetchGetter<long>;

}  // namespace vusdo
