/*
 * Keeps one femtosecond clock for the whole process, moved only by set(), advance() and reset(),
 * and the time of the last pulse, with one mutex guarding both.
 */
#include "vufpgamodel/WorldTime.h"

namespace vufpgamodel {

WorldTime& WorldTime::instance() {
    // Never destroyed: a board reached from an exit handler still reads it.
    static WorldTime& world = *new WorldTime;
    return world;
}

int64_t WorldTime::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

void WorldTime::set(int64_t femtoseconds) {
    std::lock_guard lock(mutex_);
    now_ = femtoseconds;
}

void WorldTime::advance(int64_t femtoseconds) {
    std::lock_guard lock(mutex_);
    now_ += femtoseconds;
}

int64_t WorldTime::sendPulse() {
    std::lock_guard lock(mutex_);
    lastPulse_ = now_;
    return now_;
}

std::optional<int64_t> WorldTime::lastPulse() const {
    std::lock_guard lock(mutex_);
    return lastPulse_;
}

void WorldTime::reset() {
    std::lock_guard lock(mutex_);
    now_ = 0;
    // A pulse kept across the reset could lie ahead of the new time.
    lastPulse_.reset();
}

}  // namespace vufpgamodel
