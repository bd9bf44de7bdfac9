/*
 * Describes one subsystem of the FPGA and answers questions about it: bus requests are formed by
 * adding its base address to an offset, and searches cover its direct children only. Children are
 * matched through their packed identity word, so the packing and the two extractors must agree on
 * the bit positions. Methods taking a status return early if it already holds an error, leaving
 * their outputs untouched.
 */
#include "vuifw/Context.h"

#include <utility>

#include "support/status/Status.h"
#include "vuapal/VersionCheck.h"
#include "vuifw/FpgaErrors.h"

namespace vuifw {

namespace {

uint16_t typeOf(uint64_t identity) {
    return static_cast<uint16_t>(identity);
}
uint8_t instanceOf(uint64_t identity) {
    // The cast keeps bits 16 to 23 and drops the version bits above them.
    return static_cast<uint8_t>(identity >> 16);
}

}  // namespace

void Context::assign(const Identity& identity, std::unique_ptr<Context*[]> children,
                     size_t count) noexcept {
    target_ = identity.target;
    base_ = identity.base;
    type_ = identity.type;
    instance_ = identity.instance;
    version_ = identity.version;
    oldestCompatible_ = identity.oldestCompatible;
    // Taking over the new array frees the previous one, but not the contexts its entries point to.
    children_ = std::move(children);
    childCount_ = count;
}

ReadRequest Context::getReadRequest(uint64_t offset) {
    return ReadRequest{target_, base_ + offset};
}

WriteRequest Context::getWriteRequest(uint64_t offset, uint64_t value) {
    return WriteRequest{target_, base_ + offset, value};
}

uint64_t Context::getIdentity() {
    // Each field is widened before shifting, since a shift by 32 or 48 would not fit an int. Type
    // 0x12, instance 3, version 2 and oldest 1 give 0x0001000200030012.
    return uint64_t{type_} | (uint64_t{instance_} << 16) | (uint64_t{version_} << 32) |
           (uint64_t{oldestCompatible_} << 48);
}

void Context::getTargetAndBase(uint8_t* target, uint64_t* base, Status& status) {
    if (status.isError()) return;
    if (target != nullptr) *target = target_;
    if (base != nullptr) *base = base_;
}

void Context::checkVersion(uint16_t ourVersion, uint16_t ourOldestCompatible, bool strict,
                           bool* tooOld, bool* tooNew, Status& status) {
    if (status.isError()) return;
    // Without strict, the outputs are the only way to learn of a mismatch, so both must be given.
    if (!strict && (tooOld == nullptr || tooNew == nullptr)) {
        VUAPAL_SET_CODE(status, vuerr::kInvalidParameter);
        return;
    }
    VersionCheck check;
    // Zero codes keep a mismatch out of the status when not strict. An inconsistent range on
    // either side still sets an error in both modes.
    check.evaluate(ourVersion, ourOldestCompatible, version_, oldestCompatible_,
                   strict ? kTargetVersionTooOld : 0, strict ? kTargetVersionTooNew : 0,
                   vuerr::kInvalidParameter, vuerr::kSoftwareFault);
    if (tooOld != nullptr) *tooOld = check.peerTooOld();
    if (tooNew != nullptr) *tooNew = check.peerTooNew();
    if (check.code() != 0) VUAPAL_SET_CODE(status, check.code());
}

Context* Context::findSubsystem(uint16_t type, uint8_t instance, Status& status) {
    if (status.isError()) return nullptr;
    for (size_t i = 0; i < childCount_; ++i) {
        const uint64_t identity = children_[i]->getIdentity();
        // If two children share type and instance, the first in child order is returned.
        if (typeOf(identity) == type && instanceOf(identity) == instance) return children_[i];
    }
    VUAPAL_SET_CODE(status, kSubsystemNotFound);
    return nullptr;
}

template <typename Match>
void Context::collect(ContextList& list, Status& status, Match match) {
    if (status.isError()) return;
    list.clear();
    // Growth failures are gathered in a separate status, which ends the loop and reaches the
    // caller as the one code kMemoryFull. It is released on both outcomes.
    vuerr::Status growth;
    for (size_t i = 0; i < childCount_ && !growth.isError(); ++i) {
        if (match(children_[i]->getIdentity())) list.pushBack(children_[i], growth);
    }
    if (growth.isError()) VUAPAL_SET_CODE(status, vuerr::kMemoryFull);
    growth.release();
}

void Context::findSubsystems(uint16_t type, ContextList& list, Status& status) {
    collect(list, status, [type](uint64_t identity) { return typeOf(identity) == type; });
}

void Context::getSubsystems(ContextList& list, Status& status) {
    collect(list, status, [](uint64_t) { return true; });
}

}  // namespace vuifw
