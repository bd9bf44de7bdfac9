/*
 * Keeps one recording switch for the whole process, off at first; setting it also passes the new
 * value on to Board::setRecordingOfAll().
 */
#include "vufpgamodel/Recording.h"

#include <atomic>

#include "vufpgamodel/Board.h"

namespace vufpgamodel {

namespace {

std::atomic<bool>& setting() {
    static std::atomic<bool> recording{false};
    return recording;
}

}  // namespace

bool Recording::on() { return setting().load(std::memory_order_relaxed); }

void Recording::set(bool on) {
    setting().store(on, std::memory_order_relaxed);
    Board::setRecordingOfAll(on);
}

}  // namespace vufpgamodel
