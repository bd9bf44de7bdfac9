/*
 * Decodes the binary format of the calibration blobs on behalf of Boost.Serialization.
 * Construction runs init(), which checks the signature and reads the flag byte; afterwards Boost
 * calls load() for values and load_override() for its own bookkeeping types. Integers, lengths and
 * counts go through load_impl(), and the bytes come in through load_binary(), which throws when
 * the input runs short. bigEndian_ is the decoding state that init() leaves behind for later
 * integers.
 */
#include "vuUmbraCalData/PortableBinaryIArchive.h"

#include <bit>
#include <cstring>

namespace calbs {

namespace {

using boost::archive::archive_exception;

constexpr char kSignature[] = "serialization::archive";
// Every archive is read with the collection layout of this library version
// (an item version after every count), whatever its header says.
constexpr unsigned kAssumedLibraryVersion = 15;

[[noreturn]] void throwInputStreamError() {
    throw archive_exception(archive_exception::input_stream_error);
}

// Assembles count bytes, least significant first.
uint64_t littleEndianValue(const unsigned char* bytes, int count) {
    // Starts at the last byte: 2C 01 gives 1 first, then 1 * 256 + 44 = 300.
    uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[i];
    return value;
}

}  // namespace

portable_binary_iarchive::portable_binary_iarchive(std::streambuf& buffer, unsigned flags)
    : boost::archive::detail::common_iarchive<portable_binary_iarchive>(flags), buffer_(buffer) {
    init(flags);
}

void portable_binary_iarchive::init(unsigned flags) {
    if ((flags & kNoHeader) == 0) {
        std::string signature;
        load(signature);
        // Data of another kind may fail earlier, inside load(), if its first bytes decode to a
        // length beyond the input.
        if (signature != kSignature) throw archive_exception(archive_exception::invalid_signature);
        // Must be read although it is dropped, so that the flag byte is next in the stream.
        load_impl(2);  // the writer's library version: no effect on the layout
    }
    set_library_version(boost::archive::library_version_type(kAssumedLibraryVersion));
    unsigned char flagByte = 0;
    load_binary(&flagByte, 1);
    // After the shift, bit 0x40 of the byte lines up with the mask: 0x40 becomes 0x4000.
    bigEndian_ = ((static_cast<unsigned>(flagByte) << 8) & kBigEndianMagnitudes) != 0;
}

std::size_t portable_binary_iarchive::remaining() const {
    // in_avail() may return -1 at the end of the input, which must not turn into a huge unsigned
    // size.
    const std::streamsize available = buffer_.in_avail();
    return available > 0 ? static_cast<std::size_t>(available) : 0;
}

void portable_binary_iarchive::load_binary(void* address, std::size_t count) {
    if (count == 0) return;
    const std::streamsize got =
        buffer_.sgetn(static_cast<char*>(address), static_cast<std::streamsize>(count));
    if (got < 0 || static_cast<std::size_t>(got) != count) throwInputStreamError();
}

int64_t portable_binary_iarchive::load_impl(int width) {
    signed char size = 0;
    load_binary(&size, 1);
    // Zero is stored as the size byte alone, with no magnitude after it.
    if (size == 0) return 0;
    const bool negative = size < 0;
    // The byte 0x80 has no positive counterpart and stays -128.
    const auto count = static_cast<signed char>(negative ? -static_cast<int>(size) : size);
    // For widths up to 8 this also keeps the read below inside the eight-byte buffer.
    if (count > width) throw portable_binary_iarchive_exception();
    if (count < 0) throwInputStreamError();
    unsigned char bytes[8] = {};
    load_binary(bytes, static_cast<std::size_t>(count));
    if (bigEndian_) {
        for (int i = 0, j = count - 1; i < j; ++i, --j) std::swap(bytes[i], bytes[j]);
    }
    uint64_t magnitude = littleEndianValue(bytes, count);
    // Negating in unsigned arithmetic avoids signed overflow. Size byte FE means two bytes and a
    // negative sign, so FE 2C 01 gives -300.
    if (negative) magnitude = ~magnitude + 1;
    return static_cast<int64_t>(magnitude);
}

void portable_binary_iarchive::load(float& value) {
    unsigned char bytes[4];
    load_binary(bytes, sizeof bytes);
    // bigEndian_ plays no part here; it applies to integer magnitudes, not to floating-point
    // bytes.
    value = std::bit_cast<float>(static_cast<uint32_t>(littleEndianValue(bytes, 4)));
}

void portable_binary_iarchive::load(double& value) {
    unsigned char bytes[8];
    load_binary(bytes, sizeof bytes);
    value = std::bit_cast<double>(littleEndianValue(bytes, 8));
}

std::size_t portable_binary_iarchive::boundedLength() {
    const auto length = static_cast<uint64_t>(load_impl(8));
    // A negative length has become a huge unsigned number and is refused here too: -1 turns into
    // 2^64 - 1.
    if (length > remaining()) throwInputStreamError();
    return static_cast<std::size_t>(length);
}

void portable_binary_iarchive::load(std::string& value) {
    const std::size_t length = boundedLength();
    // The length is already bounded by the input left, so a corrupt one cannot cause an enormous
    // allocation.
    value.resize(length);
    load_binary(value.data(), length);
}

void portable_binary_iarchive::load_override(boost::archive::class_id_type& value) {
    // The cast to int16_t brings a stored 65535 back to -1, the class id Boost uses for a null
    // pointer.
    value = boost::archive::class_id_type(static_cast<int>(static_cast<int16_t>(load_impl(2))));
}

void portable_binary_iarchive::load_override(boost::archive::class_name_type& value) {
    std::string name;
    load(name);
    // Must precede the copy, which has no bound of its own; the longest name fills 128 bytes with
    // its terminator.
    if (name.size() > kMaxClassNameLength) {
        throw archive_exception(archive_exception::invalid_class_name);
    }
    std::memcpy(static_cast<char*>(value), name.data(), name.size());
    static_cast<char*>(value)[name.size()] = '\0';
}

void portable_binary_iarchive::load_override(boost::archive::version_type& value) {
    value = boost::archive::version_type(static_cast<uint32_t>(load_impl(4)));
}

void portable_binary_iarchive::load_override(boost::archive::object_id_type& value) {
    value = boost::archive::object_id_type(static_cast<uint32_t>(load_impl(4)));
}

void portable_binary_iarchive::load_override(boost::archive::tracking_type& value) {
    value = boost::archive::tracking_type(load_impl(1) != 0);
}

void portable_binary_iarchive::load_override(boost::serialization::collection_size_type& value) {
    value = boost::serialization::collection_size_type(boundedLength());
}

void portable_binary_iarchive::load_override(boost::serialization::item_version_type& value) {
    value = boost::serialization::item_version_type(static_cast<uint32_t>(load_impl(4)));
}

}  // namespace calbs
