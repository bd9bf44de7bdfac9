// The callbacks of one registered session, reached only through the records
// it handed in at registration. Every call made is appended to the callback
// log as one line "name(key[,argument])"; a call whose record entry, table or
// function is missing is not made and answers false.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "StandInState.h"

namespace vuquorin_standin {

class SessionCallbacks {
  public:
    // Binds to the registration under key and holds it (see hold); false
    // when there is none.
    bool bind(uint32_t key);
    // Binds without holding and tells, in missing, what the records lack for
    // the role (missingForSynchronization), read while the registration
    // cannot go away. A run holds its sessions once it has locked them:
    // holding a session while waiting for its lock would deadlock with a
    // close that unregisters it under that lock.
    bool bindForSynchronization(uint32_t key, bool slave, std::string& missing);
    // Holds the bound registration against its unregistering, which then
    // waits until this object (and its copies) are gone; false when it is no
    // longer the one under the key.
    bool hold();
    uint32_t key() const { return key_; }

    // What of the synchronisation run the records lack ("" when nothing): a
    // master needs the lock pair, the attribute, controller and driver-client
    // entries; a slave also the attribute set and the adjustment entry.
    std::string missingForSynchronization(bool slave) const;

    bool lock(bool* handled, vuStatus* status) const;
    bool unlock(vuStatus* status) const;

    bool getAttributeInt32(const char* channel, int32_t id, int32_t* value, vuStatus* status) const;
    bool setAttributeInt32(const char* channel, int32_t id, int32_t value, vuStatus* status) const;
    bool setAttributeUInt32(const char* channel, int32_t id, uint32_t value, vuStatus* status) const;
    bool setAttributeBool(const char* channel, int32_t id, bool value, vuStatus* status) const;
    bool getAttributeDouble(const char* channel, int32_t id, double* value, vuStatus* status) const;
    bool getAttributeString(const char* channel, int32_t id, void* userContext,
                            quorinch::TextCallback callback, vuStatus* status) const;
    bool setAttributeString(const char* channel, int32_t id, const char* value,
                            vuStatus* status) const;

    bool initiate(vuStatus* status) const;
    bool commit(vuStatus* status) const;
    // logged: whether this poll goes to the log (a wait logs its first poll).
    bool isDone(bool* done, vuStatus* status, bool logged = true) const;

    bool startTdcMeasurement(vuStatus* status) const;
    bool sendSyncPulse(vuStatus* status) const;
    bool readTdcMeasurement(double* seconds, vuStatus* status) const;
    bool disableTdc(vuStatus* status) const;

    bool adjustLockstepCoarse(int32_t amount, vuStatus* status) const;
    bool adjustSampleClockTimebase(double seconds, vuStatus* status) const;
    bool adjustSampleClockTimebaseCoarse(double value, vuStatus* status) const;

    bool getTimestampAdjustment(uint32_t record, uint64_t* numerator, uint64_t* denominator,
                                bool* available, vuStatus* status) const;

  private:
    const quorinch::CallbackEntry& entry(
        quorinch::CallbackEntry quorinch::LockstepSessionFunctions::*member) const;
    const quorinch::CallbackEntry& entry(
        quorinch::CallbackEntry quorinch::LockstepSessionExtraFunctions::*member) const;
    const quorinch::ClientLockPair* lockPair() const;
    std::string line(const char* name) const;
    // name(key,argument): integers in decimal, doubles as printf's %.6g.
    template <typename Argument>
    std::string line(const char* name, Argument argument) const;

    uint32_t key_ = 0;
    Registration registration_;
    std::shared_ptr<void> hold_;
};

}  // namespace vuquorin_standin
