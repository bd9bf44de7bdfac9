// Snapshot, taken from the IVI engine when built, of the instance names of one
// repeated capability of an IVI session; names are matched through the
// engine's coercion and then without regard to ASCII case.
#pragma once

#include "ivi.h"
#include "support/vuhtl/String.h"
#include "support/vuhtl/Vector.h"
#include "support/vuslid/RepCapInfo.h"

namespace vuscope3710::nVUSIDL100 {

class tIviCapInfo final : public vuslid::iRepCapInfo {
  public:
    // repCapName is not copied: it must outlive the object. A failure to load
    // the names leaves the object invalid (see count()).
    tIviCapInfo(ViSession session, const char* repCapName, uint32_t count);
    tIviCapInfo(const tIviCapInfo&) = delete;
    tIviCapInfo& operator=(const tIviCapInfo&) = delete;

    int32_t indexOf(const char* name) const override;
    const char* nameOf(uint32_t index) const override;
    const char* nameList() const override;
    uint32_t count() const override;

  private:
    bool isChannel() const noexcept;
    void load(vuerr::Status& status);

    ViSession session_;
    const char* repCapName_;
    vuhtl::String nameList_;
    vuhtl::Vector<vuhtl::String> names_;
    uint32_t count_;
    bool valid_ = false;
};

}  // namespace vuscope3710::nVUSIDL100
