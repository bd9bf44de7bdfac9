// The session's trigger-time source for the synchronisation library: the
// trigger time offset of a record as a reduced fraction, from the session's
// record timing (which holds the session mutex). Session is the scope session
// type.
#pragma once

#include <cstdint>

#include "atat/translateException/translateException.h"
#include "quorinch/LockstepTimestampAdjuster.h"

template <typename Session>
class LockstepTimestampAdjusterImpl : public quorinch::LockstepTimestampAdjuster {
  public:
    explicit LockstepTimestampAdjusterImpl(Session* session) noexcept : session_(session) {}
    ~LockstepTimestampAdjusterImpl() override = default;

    // True when the pair was delivered or an error is in the status; false
    // only while the record's trigger timing is not valid yet.
    bool getTimestampAdjustment(uint32_t record, uint64_t* numerator, uint64_t* denominator,
                                vuerr::Status* status) override {
        if (status == nullptr || status->code < 0) return true;
        try {
            if (session_->getRecordTriggerTime(record, numerator, denominator, 0.0)) return true;
        } catch (...) {
            atat::translateException(status);
            return true;
        }
        return status->code < 0;
    }

  private:
    Session* session_;
};
