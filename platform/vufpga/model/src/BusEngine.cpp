/*
 * Decodes instruction words, carries them out on the block attached at their address and queues
 * the answers for a polling host. The host sees the oldest answer through readStatus(), takes it
 * with writeControl() and fetches its value with readData(). Faults can be planned by address or
 * for coming answers. Blocks act inside push(), so a delay holds back the answer, not the access.
 */
#include "vufpgamodel/BusEngine.h"

#include <utility>

#include "vufpgamodel/Recording.h"

namespace vufpgamodel {

namespace {

constexpr uint64_t kDiscoveryRegisters = 14;

}  // namespace

BusEngine::BusEngine()
    : discovery_(std::make_shared<DiscoveryBlock>()), recording_(Recording::on()) {
    attach(0, 0, kDiscoveryRegisters, discovery_);
}

void BusEngine::attach(uint8_t target, uint64_t base, uint64_t size,
                       std::shared_ptr<iBlock> block) {
    attachments_[target].push_back(Attachment{base, size, std::move(block)});
}

// Made on first use and held by pointer, so the reference stays good when other targets' windows
// are added.
RegisterWindow& BusEngine::window(uint8_t target) {
    auto& window = windows_[target];
    if (!window) window = std::make_unique<RegisterWindow>();
    return *window;
}

iBlock& BusEngine::route(uint8_t target, uint64_t address, uint64_t& offset) {
    const auto& list = attachments_[target];
    // The latest attachment is searched first, so a block can cover part of an earlier one.
    // Comparing the distance from the base avoids overflow in base + size.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (address >= it->base && address - it->base < it->size) {
            offset = address - it->base;
            return *it->block;
        }
    }
    offset = address;
    return window(target);
}

void BusEngine::answer(bool isRead, uint64_t value) {
    if (silent_) return;
    // The delay belongs to the front answer. It is set here just for an empty queue; otherwise the
    // front one is still counting, and the next gets its delay when that is taken.
    if (answers_.empty()) delayLeft_ = answerDelay_;
    if (errorsToInject_ > 0) {
        --errorsToInject_;
        answers_.push_back(Answer{isRead, true, errorCode_});
        return;
    }
    answers_.push_back(Answer{isRead, false, value});
}

void BusEngine::push(uint64_t word) {
    if (recording_) words_.push_back(word);
    const uint8_t op = opcode(word);
    if (op == kWriteExtension || op == kReadExtension) {
        // Two extensions in a row count as an error and the newer one is kept.
        if (hasExtension_) ++protocolErrors_;
        extension_ = word;
        hasExtension_ = true;
        return;
    }
    if (op != kWrite && op != kWriteAcknowledged && op != kRead) {
        ++protocolErrors_;
        hasExtension_ = false;
        return;
    }
    uint64_t fullAddress = address(word);
    uint64_t value = data(word);
    if (hasExtension_) {
        hasExtension_ = false;
        const bool matches = (op == kRead) == (opcode(extension_) == kReadExtension);
        if (!matches) {
            ++protocolErrors_;
            return;
        }
        // The extension carries the upper bits: address 1 there and 0x0020 here make 0x10020.
        fullAddress |= uint64_t{address(extension_)} << 16;
        if (op != kRead) value |= uint64_t{data(extension_)} << 32;
    }
    const bool acknowledged = op == kWriteAcknowledged;
    AddressFault fault{};
    // Asked before routing, so a failing access neither reads nor changes the block.
    if (takeFault(target(word), fullAddress, fault)) {
        if (recording_) {
            accesses_.push_back(
                Access{target(word), fullAddress, value, op != kRead, acknowledged, true});
        }
        // A plain write has no answer, so its failure shows only in the records.
        if (fault.silent || silent_ || (op != kRead && !acknowledged)) return;
        if (answers_.empty()) delayLeft_ = answerDelay_;
        answers_.push_back(Answer{op == kRead, true, fault.errorData});
        return;
    }
    uint64_t offset = 0;
    iBlock& block = route(target(word), fullAddress, offset);
    if (op == kRead) {
        const uint64_t result = block.read(offset);
        if (recording_) accesses_.push_back(Access{target(word), fullAddress, result, false});
        answer(true, result);
        return;
    }
    block.write(offset, value);
    if (recording_) {
        accesses_.push_back(Access{target(word), fullAddress, value, true, acknowledged});
    }
    // The block is written either way; it can refuse the acknowledgement, which leaves the host
    // waiting.
    if (acknowledged && block.acknowledges(offset)) answer(false, 0);
}

bool BusEngine::takeFault(uint8_t target, uint64_t address, AddressFault& fault) {
    auto it = addressFaults_.find({target, address});
    if (it == addressFaults_.end()) return false;
    // Lets the first accesses through: with passing = 2 the third one fails. Unless always is set,
    // the fault is then removed and the fourth passes.
    if (it->second.passing > 0) {
        --it->second.passing;
        return false;
    }
    fault = it->second;
    if (!fault.always) addressFaults_.erase(it);
    return true;
}

void BusEngine::failAddress(uint8_t target, uint64_t address, uint64_t errorData, bool always,
                            uint64_t passing) {
    addressFaults_[{target, address}] = AddressFault{false, errorData, always, passing};
}

void BusEngine::silenceAddress(uint8_t target, uint64_t address, bool always) {
    addressFaults_[{target, address}] = AddressFault{true, 0, always};
}

void BusEngine::writeControl(uint32_t value) {
    if (recording_) controlWrites_.push_back(value);
    control_ = value;
    switch (value) {
        case kIdle:
            // The host has seen the error answer: the rest of the call is dropped.
            if (errorShown_) {
                answers_.clear();
                errorShown_ = false;
            }
            break;
        case kTakeRead:
            // An error in front is not taken; it leaves when the host writes idle after seeing it,
            // or by a flush.
            if (!answers_.empty() && answers_.front().isRead && !answers_.front().isError) {
                dataLatch_ = answers_.front().value;
                answers_.pop_front();
                delayLeft_ = answerDelay_;
            }
            break;
        case kTakeWrite:
            if (!answers_.empty() && !answers_.front().isRead && !answers_.front().isError) {
                answers_.pop_front();
                delayLeft_ = answerDelay_;
            }
            break;
        case kReset:
            flush();
            dataLatch_ = 0;
            break;
        default:
            break;
    }
}

uint32_t BusEngine::readStatus() {
    // Answers show in the idle state alone, so the host has to return to idle after each take.
    // With a delay of 2, two polls give 0 and the third shows the answer.
    if (control_ != kIdle || answers_.empty()) return 0;
    if (delayLeft_ > 0) {
        --delayLeft_;
        return 0;
    }
    const Answer& front = answers_.front();
    if (front.isError) {
        errorShown_ = true;
        return kError;
    }
    return front.isRead ? kReadPending : kWritePending;
}

uint64_t BusEngine::readData() const {
    // An error's code is readable without a take; a normal value appears after kTakeRead has
    // latched it.
    if (control_ == kIdle && !answers_.empty() && answers_.front().isError) {
        return answers_.front().value;
    }
    return dataLatch_;
}

// Leaves the data latch, planned faults and records alone; kReset clears the latch itself.
void BusEngine::flush() {
    answers_.clear();
    hasExtension_ = false;
    errorShown_ = false;
}

// The next count answers become errors carrying code, though their accesses still happen. A new
// call replaces what was left.
void BusEngine::injectError(uint64_t code, uint32_t count) {
    errorCode_ = code;
    errorsToInject_ = count;
}

void BusEngine::clearRecords() {
    words_.clear();
    controlWrites_.clear();
    accesses_.clear();
    protocolErrors_ = 0;
}

}  // namespace vufpgamodel
