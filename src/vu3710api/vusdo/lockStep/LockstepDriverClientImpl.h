// The session's converter and sync-pulse client for the synchronisation
// library: each request runs one session operation (which holds the session
// mutex); the library's word arguments are not passed on. Failures go into
// the caller's status. Session is the scope session type.
#pragma once

#include <cstdint>

#include "atat/translateException/translateException.h"
#include "quorinch/LockstepDriverClient.h"

template <typename Session>
class LockstepDriverClientImpl : public quorinch::LockstepDriverClient {
  public:
    explicit LockstepDriverClientImpl(Session* session) noexcept : session_(session) {}
    ~LockstepDriverClientImpl() override = default;

    void startTdcMeasurement(uint32_t, vuerr::Status* status) override {
        run(status, [this] { session_->measureTdcAfterSettling(); });
    }
    // The session names this request after the hardware's operation.
    void disableTdc(uint32_t, vuerr::Status* status) override {
        run(status, [this] { session_->setTdcParameter(); });
    }
    void sendSyncPulse(uint32_t, vuerr::Status* status) override {
        run(status, [this] { session_->sendSyncPulse(); });
    }
    void reservedRequest(uint32_t, vuerr::Status*) override {}
    double readTdcMeasurement(uint64_t, uint64_t, uint64_t, vuerr::Status* status,
                              uint64_t) override {
        double seconds = 0.0;
        if (!run(status, [&] { session_->readTdcMeasurement(&seconds); })) return 0.0;
        return seconds;
    }

  private:
    // Runs operation unless the status holds an error; false when it did not
    // complete.
    template <typename Operation>
    static bool run(vuerr::Status* status, Operation&& operation) {
        if (status == nullptr || status->code < 0) return false;
        try {
            operation();
            return true;
        } catch (...) {
            atat::translateException(status);
            return false;
        }
    }

    Session* session_;
};
