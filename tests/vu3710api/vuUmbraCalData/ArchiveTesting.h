// Test helpers for the calibration archive: an archive over bytes in memory,
// and the kind and text of the archive exception a call throws.
#pragma once

#include <gtest/gtest.h>

#include <boost/archive/archive_exception.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "testing/RaisedStatus.h"
#include "vuUmbraCalData/BlobStreamBuffer.h"
#include "vuUmbraCalData/PortableBinaryIArchive.h"

namespace vutest::cal {

// Owns the bytes, the stream buffer over them and the archive reading them.
class MemoryArchive {
  public:
    MemoryArchive(std::vector<uint8_t> bytes, unsigned flags)
        : bytes_(std::move(bytes)), buffer_(bytes_), archive_(buffer_, flags) {}

    // An archive without signature and library version: bytes start with the
    // flag byte.
    static MemoryArchive headerless(std::vector<uint8_t> bytes, uint8_t flagByte = 0) {
        bytes.insert(bytes.begin(), flagByte);
        return MemoryArchive(std::move(bytes), calbs::portable_binary_iarchive::kNoHeader);
    }

    calbs::portable_binary_iarchive& archive() { return archive_; }
    std::size_t remaining() const { return archive_.remaining(); }

  private:
    std::vector<uint8_t> bytes_;
    vuUmbraCalData::BlobStreamBuffer buffer_;
    calbs::portable_binary_iarchive archive_;
};

struct ArchiveError {
    bool thrown = false;
    int code = -1;  // boost::archive::archive_exception::exception_code
    std::string text;
};

template <typename Call>
ArchiveError archiveErrorOf(Call&& call) {
    try {
        call();
    } catch (const boost::archive::archive_exception& error) {
        return {true, static_cast<int>(error.code), error.what()};
    }
    return {};
}

inline constexpr int kInputStreamError = boost::archive::archive_exception::input_stream_error;
inline constexpr int kInvalidSignature = boost::archive::archive_exception::invalid_signature;
inline constexpr int kOtherException = boost::archive::archive_exception::other_exception;

// Ordered-data entries of the calibration errors are plain texts.
inline std::string entryText(const rapidjson::Value& entry) {
    return entry.IsString() ? entry.GetString() : "?";
}

template <typename Call>
RaisedStatus raisedBy(Call&& call) {
    return captureRaisedStatus(std::forward<Call>(call), &entryText);
}

}  // namespace vutest::cal
