// A read-only stream buffer over a blob's bytes, the input of the calibration
// archive. Its get area is the whole blob, so the bytes it has left are known.
#pragma once

#include <boost/iostreams/device/array.hpp>
#include <boost/iostreams/stream_buffer.hpp>

#include <cstdint>
#include <span>

namespace vuUmbraCalData {

class BlobStreamBuffer : public boost::iostreams::stream_buffer<boost::iostreams::array_source> {
  public:
    explicit BlobStreamBuffer(std::span<const uint8_t> blob)
        : boost::iostreams::stream_buffer<boost::iostreams::array_source>(begin(blob),
                                                                          blob.size()) {}

  private:
    // An empty blob still gets a valid address: a null one would make every
    // read fail as a stream fault instead of an archive's end of input.
    static const char* begin(std::span<const uint8_t> blob) {
        static const char kNothing = 0;
        return blob.empty() ? &kNothing : reinterpret_cast<const char*>(blob.data());
    }
};

}  // namespace vuUmbraCalData
