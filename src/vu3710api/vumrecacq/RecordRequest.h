// A record data request sent to the FPGA and not yet read: the fetch manager
// queues it, the status processor pairs it with the FPGA's answer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vumrecacq {

// The timestamp words of a record at request time, kept inline so that a
// request costs no allocation (a record holds at most 255 words). Only the
// words held are written, copied or read: a request made, queued or copied
// touches no more of the room than its words take.
struct TimestampWords {
    static constexpr size_t kCapacity = 255;

    TimestampWords() noexcept {}
    TimestampWords(const TimestampWords& other) noexcept { assign(other.data(), other.size()); }
    TimestampWords& operator=(const TimestampWords& other) noexcept {
        if (this != &other) assign(other.data(), other.size());
        return *this;
    }

    size_t size() const noexcept { return count; }
    const uint64_t* data() const noexcept { return words.data(); }
    void assign(const uint64_t* source, size_t n) noexcept {
        count = n < kCapacity ? n : kCapacity;
        for (size_t i = 0; i < count; ++i) words[i] = source[i];
    }

    // The first count hold the words; the others are not set.
    std::array<uint64_t, kCapacity> words;
    size_t count = 0;
};

struct RecordRequest {
    // Made with its words' room not set (see TimestampWords), also where a
    // queue makes room for requests.
    RecordRequest() noexcept {}

    uint64_t sampleCount = 0;
    uint64_t byteCount = 0;
    uint64_t recordNumber = 0;
    uint64_t firstSample = 0;
    uint64_t paddingBytes = 0;
    TimestampWords timestampWords;
};

}  // namespace vumrecacq
