/*
 * Pins down the byte format that the binary input archive accepts, from the signature header
 * through integers, floats, strings and collections to tracked objects and class names. Most tests
 * pass literal bytes to readValue, which decodes one value from an archive without a header; the
 * header tests build their input with withSignature and construct the archive directly. Failing
 * reads run inside archiveErrorOf, which turns the exception into a code and a text to compare. A
 * code of -1 there means that nothing was thrown.
 */
#include <gtest/gtest.h>

#include <boost/serialization/map.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "vu3710api/vuUmbraCalData/ArchiveTesting.h"
#include "vu3710api/vuUmbraCalData/CalBlobWriter.h"
#include "vuUmbraCalData/types/RevisionInfo.h"

namespace vutest::cal {
namespace {

using Bytes = std::vector<uint8_t>;

// Builds a header by hand: a size byte, the length, the signature and then the caller's bytes. The
// real signature has 22 characters, so its header starts 0x01, 0x16.
Bytes withSignature(const std::string& signature, const Bytes& rest) {
    // Sized once and filled in place (GCC 12 at -O2 -g mistakes an insert
    // behind a two-byte start for an overflow).
    Bytes bytes(2 + signature.size() + rest.size());
    // The length is itself an encoded integer of one byte, which limits the signature to 255
    // characters.
    bytes[0] = 0x01;
    bytes[1] = static_cast<uint8_t>(signature.size());
    std::copy(signature.begin(), signature.end(), bytes.begin() + 2);
    std::copy(rest.begin(), rest.end(), bytes.begin() + 2 + static_cast<std::ptrdiff_t>(signature.size()));
    return bytes;
}

template <typename T>
T readValue(const Bytes& bytes, uint8_t flagByte = 0) {
    // The flag byte sets the byte order of integers: 0x40 means most significant byte first, 0
    // least significant first. Bytes left over after the value are not reported.
    auto archive = MemoryArchive::headerless(bytes, flagByte);
    T value{};
    archive.archive() >> value;
    return value;
}

TEST(PortableBinaryIArchive, AcceptsTheHeaderWhateverTheLibraryVersion) {
    // Each rest is an encoded library version followed by one raw flag byte: versions 0, 0xFFFF,
    // 15 and 15. The last two flags are 0x40 alone and every bit except 0x40.
    for (const Bytes& rest : {Bytes{0x00, 0x00}, Bytes{0x02, 0xFF, 0xFF, 0x00},
                              Bytes{0x01, 0x0F, 0x40}, Bytes{0x01, 0x0F, 0xBF}}) {
        Bytes bytes = withSignature("serialization::archive", rest);
        // A one-byte magnitude reads the same in either byte order, so 42 is expected under every
        // flag.
        bytes.insert(bytes.end(), {0x01, 0x2A});
        MemoryArchive archive(bytes, 0);
        uint32_t value = 0;
        archive.archive() >> value;
        EXPECT_EQ(value, 42u);
    }
}

TEST(PortableBinaryIArchive, RefusesAnyOtherSignature) {
    // Covers a changed last letter, a changed case, one character too few, one too many and none
    // at all.
    for (const char* signature : {"serialization::archivf", "Serialization::archive",
                                  "serialization::archiv", "serialization::archive!", ""}) {
        const auto error = archiveErrorOf([&] {
            MemoryArchive(withSignature(signature, {0x00, 0x00}), 0);
        });
        EXPECT_TRUE(error.thrown) << signature;
        EXPECT_EQ(error.code, kInvalidSignature) << signature;
        EXPECT_EQ(error.text, "invalid signature");
    }
}

TEST(PortableBinaryIArchive, ShortHeadersAreInputStreamErrors) {
    const Bytes full = withSignature("serialization::archive", {0x02, 0xFF, 0xFF, 0x00});
    // Tries every proper prefix of a valid header, from no bytes up to one short of the full 28,
    // so a cut inside any header field is covered.
    for (std::size_t size = 0; size < full.size(); ++size) {
        const auto error =
            archiveErrorOf([&] { MemoryArchive(Bytes(full.begin(), full.begin() + size), 0); });
        EXPECT_EQ(error.code, kInputStreamError) << size << " bytes";
        EXPECT_EQ(error.text, "input stream error");
    }
    // Without a header an empty input is fine until something is read from it.
    EXPECT_EQ(archiveErrorOf([] { MemoryArchive::headerless({}); }).code, -1);
    // Passing kNoHeader directly still makes the constructor read the flag byte, so here an empty
    // input fails.
    EXPECT_EQ(
        archiveErrorOf([] { MemoryArchive({}, calbs::portable_binary_iarchive::kNoHeader); }).code,
        kInputStreamError);
}

// An integer is a signed size byte followed by that many magnitude bytes. Size 0 stands for the
// value 0, and a negative size negates the magnitude: 0xFE, 0x2C, 0x01 is two bytes holding 300,
// read as -300.
TEST(PortableBinaryIArchive, DecodesIntegers) {
    EXPECT_EQ(readValue<uint32_t>({0x04, 0x01, 0x00, 0x00, 0x00}), 1u);
    EXPECT_EQ(readValue<uint32_t>({0x01, 0x01}), 1u);
    EXPECT_EQ(readValue<uint32_t>({0x00}), 0u);
    // The same bytes give 300 with the most significant byte first and 0x2C01 = 11265 with the
    // least significant first.
    EXPECT_EQ(readValue<uint16_t>({0x02, 0x01, 0x2C}, 0x40), 300u);
    EXPECT_EQ(readValue<uint16_t>({0x02, 0x01, 0x2C}), 11265u);
    EXPECT_EQ(readValue<uint16_t>({0x02, 0x2C, 0x01}), 300u);
    EXPECT_EQ(readValue<int32_t>({0xFF, 0x05}), -5);
    // A negative value read into an unsigned type wraps: 2^32 - 5 = 4294967291.
    EXPECT_EQ(readValue<uint32_t>({0xFF, 0x05}), 4294967291u);
    EXPECT_EQ(readValue<int64_t>({0xFF, 0x01}), -1);
    EXPECT_EQ(readValue<uint16_t>({0x02, 0xFF, 0xFF}), 65535u);
    EXPECT_EQ(readValue<uint32_t>({0x04, 0xFF, 0xFF, 0xFF, 0xFF}), 4294967295u);
    EXPECT_EQ(readValue<int64_t>({0x04, 0x80, 0xB0, 0x25, 0x7C}), 2082844800);
    EXPECT_EQ(readValue<int64_t>({0x04, 0x7C, 0x25, 0xB0, 0x80}, 0x40), 2082844800);
    // Size byte 0xF8 is -8. Negating 2^63 modulo 2^64 gives 2^63 again, so the sign has no visible
    // effect.
    EXPECT_EQ(readValue<uint64_t>({0xF8, 0, 0, 0, 0, 0, 0, 0, 0x80}), 0x8000000000000000u);
    EXPECT_EQ(readValue<uint64_t>({0xFF, 0x01}), std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(readValue<int16_t>({0xFE, 0x2C, 0x01}), -300);
    EXPECT_TRUE(readValue<bool>({0x01, 0x01}));
    EXPECT_TRUE(readValue<bool>({0x01, 0x02}));
    EXPECT_FALSE(readValue<bool>({0x00}));
    // Wider magnitudes than the target are truncated to its width.
    EXPECT_EQ(readValue<uint16_t>({0x02, 0x01, 0x01}), 257u);
    EXPECT_EQ(readValue<uint8_t>({0x02}), 2u);  // 8-bit values are raw bytes
    EXPECT_EQ(readValue<char>({'x'}), 'x');
}

TEST(PortableBinaryIArchive, RefusesBadIntegers) {
    struct Case {
        const char* what;
        Bytes bytes;
        int code;
        const char* text;
        // Rows that give no reader decode a uint32_t; only the bool row replaces it. A lambda
        // without captures converts to this plain function pointer.
        void (*read)(const Bytes&) = [](const Bytes& bytes) { readValue<uint32_t>(bytes); };
    };
    const auto readBool = [](const Bytes& bytes) { readValue<bool>(bytes); };
    // The first three rows supply every byte they announce, so they fail on width and not on
    // missing data. Size byte 0x80 is -128 and is reported as a stream error, unlike the other
    // sizes that are too wide.
    const Case cases[] = {
        {"five bytes for 32 bits",
         {0x05, 0x01, 0, 0, 0, 0},
         kOtherException,
         "integer cannot be represented"},
        {"two bytes for a bool",
         {0x02, 0x01, 0x00},
         kOtherException,
         "integer cannot be represented",
         readBool},
        {"negative nine bytes",
         {0xF7, 1, 0, 0, 0, 0, 0, 0, 0, 0},
         kOtherException,
         "integer cannot be represented"},
        {"size byte 0x80", {0x80, 1, 2, 3, 4}, kInputStreamError, "input stream error"},
        {"missing size byte", {}, kInputStreamError, "input stream error"},
        {"short magnitude", {0x04, 0x01, 0x02}, kInputStreamError, "input stream error"},
    };
    for (const Case& c : cases) {
        const auto error = archiveErrorOf([&] { c.read(c.bytes); });
        EXPECT_EQ(error.code, c.code) << c.what;
        EXPECT_EQ(error.text, c.text) << c.what;
    }
    // The size byte is checked against the target's width, and 16-bit values
    // allow two bytes.
    EXPECT_EQ(archiveErrorOf([] { readValue<uint16_t>({0x03, 1, 0, 0}); }).code, kOtherException);
    // Eight bytes are exactly the width of int64_t, so nothing is thrown.
    EXPECT_EQ(archiveErrorOf([] { readValue<int64_t>({0x08, 1, 0, 0, 0, 0, 0, 0, 0}); }).code, -1);
}

TEST(PortableBinaryIArchive, FloatingPointValuesAreRawAndNeverSwapped) {
    const float f = 1.15625f;
    const double d = -2.0e-300;
    // The two values lie back to back with no size byte in front, 12 bytes in all.
    Bytes bytes(sizeof f + sizeof d);
    std::memcpy(bytes.data(), &f, sizeof f);
    std::memcpy(bytes.data() + sizeof f, &d, sizeof d);
    // Flag 0x40 reverses integers, so getting equal values under both flags shows that
    // floating-point bytes are copied as they are.
    for (uint8_t flag : {0x00, 0x40}) {
        auto archive = MemoryArchive::headerless(bytes, flag);
        float readF = 0;
        double readD = 0;
        archive.archive() >> readF >> readD;
        EXPECT_EQ(readF, f);
        EXPECT_EQ(readD, d);
    }
    // One byte short of a double, and below one short of a float: a partial value is an error and
    // is not padded.
    EXPECT_EQ(archiveErrorOf([] {
                  readValue<double>({1, 2, 3, 4, 5, 6, 7});
              }).code,
              kInputStreamError);
    EXPECT_EQ(archiveErrorOf([] { readValue<float>({1, 2, 3}); }).code, kInputStreamError);
}

TEST(PortableBinaryIArchive, ReadsStringsAndBoundsTheirLength) {
    // The expected string is built with an explicit length, since a plain literal would end at the
    // embedded zero byte.
    EXPECT_EQ(readValue<std::string>({0x01, 0x03, 'a', '\0', 'c'}), std::string("a\0c", 3));
    EXPECT_EQ(readValue<std::string>({0x00}), "");
    // The lengths are 4 with three bytes left, 2^63 - 1, and -1, which becomes 2^64 - 1 as an
    // unsigned length.
    const Bytes tooLong[] = {
        {0x01, 0x04, 'a', 'b', 'c'},
        {0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a'},
        {0xFF, 0x01, 'a'},  // a negative length is a huge one
    };
    for (const Bytes& bytes : tooLong) {
        EXPECT_EQ(archiveErrorOf([&] { readValue<std::string>(bytes); }).code, kInputStreamError);
    }
}

// Counts are bounded by the bytes left, so a corrupt count cannot make the
// reader allocate far more than the blob could ever fill.
TEST(PortableBinaryIArchive, BoundsCollectionCountsByTheBytesLeft) {
    // At 2^61 doubles the size in bytes is 2^64, which wraps to 0 in 64 bits. A bound that
    // multiplied the count by the element size in that width would let this row through.
    const Bytes hugeCounts[] = {
        {0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F, 0x00},  // 2^61 - 1
        {0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x00},  // 2^61
        {0x04, 0x00, 0x00, 0x00, 0x10, 0x00},                          // 2^28
        {0x01, 0x03, 0x00, 0x00},  // three items, two bytes left
    };
    for (const Bytes& bytes : hugeCounts) {
        EXPECT_EQ(archiveErrorOf([&] { readValue<std::vector<double>>(bytes); }).code,
                  kInputStreamError);
        EXPECT_EQ(archiveErrorOf([&] {
                      Bytes mapBytes{0x00, 0x00};  // the map's preamble
                      mapBytes.insert(mapBytes.end(), bytes.begin(), bytes.end());
                      readValue<std::map<uint16_t, uint32_t>>(mapBytes);
                  }).code,
                  kInputStreamError);
    }
    // The vector starts with its count, 2, and an item version, 0; the raw eight-byte doubles
    // follow.
    Bytes twoDoubles{0x01, 0x02, 0x00};
    for (double value : {0.5, -1.0}) {
        const auto* p = reinterpret_cast<const uint8_t*>(&value);
        twoDoubles.insert(twoDoubles.end(), p, p + sizeof value);
    }
    EXPECT_EQ(readValue<std::vector<double>>(twoDoubles), (std::vector<double>{0.5, -1.0}));
}

// A class whose stream carries tracking flag 1: every object of it has an
// id, and an id naming an object read before means that no data follow.
TEST(PortableBinaryIArchive, SkipsTrackedObjectsReadBefore) {
    // The class preamble is written once, before the first object. With tracking on, each object
    // then starts with its id, and the three RevisionInfo fields follow only when the id is new.
    CalBlobWriter writer;
    writer.integer(1).integer(0);                          // preamble: tracking 1, version 0
    writer.integer(0).integer(101).integer(7).integer(7);  // id 0, new object
    writer.integer(0);                                     // id 0 again: the first object
    writer.integer(1).integer(103).integer(9).integer(9);  // id 1, new object
    writer.integer(0x2A);
    auto archive = MemoryArchive::headerless(writer.bytes());
    // The second object starts with known values, because a repeated id must leave the target
    // untouched; default values could not show that.
    vuUmbraCalData::RevisionInfo first, second{1, 2, 3}, third;
    // Read last to prove that the stream position is right after the skipped object.
    uint32_t after = 0;
    archive.archive() >> first >> second >> third >> after;
    EXPECT_EQ(first.calMapId, 101u);
    EXPECT_EQ(first.revision, 7u);
    EXPECT_EQ(second.calMapId, 1u);  // left as it was
    EXPECT_EQ(second.oldestCompatibleRevision, 3u);
    EXPECT_EQ(third.calMapId, 103u);
    EXPECT_EQ(third.revision, 9u);
    EXPECT_EQ(after, 0x2Au);
}

TEST(PortableBinaryIArchive, AcceptsAnyClassVersion) {
    CalBlobWriter writer;
    // Tracking is 0, so no object id is written and the fields follow the version directly. The
    // version is the largest 32-bit value.
    writer.integer(0).integer(0xFFFFFFFF).integer(101).integer(3).integer(3);
    auto archive = MemoryArchive::headerless(writer.bytes());
    vuUmbraCalData::RevisionInfo info;
    archive.archive() >> info;
    EXPECT_EQ(info.calMapId, 101u);
    // Nothing left over means the unusual version did not change which fields were read.
    EXPECT_EQ(archive.remaining(), 0u);
}

// Class names come only with objects stored through polymorphic pointers,
// which calibration blobs never hold; the reader still bounds them.
class ClassNameReader : public calbs::portable_binary_iarchive {
  public:
    using calbs::portable_binary_iarchive::portable_binary_iarchive;
    std::string readClassName() {
        // Must be as large as the limit in load_override, which writes through the pointer held by
        // name. Returning it copies the characters up to the first zero into a string.
        char buffer[BOOST_SERIALIZATION_MAX_KEY_SIZE] = {};
        boost::archive::class_name_type name(buffer);
        load_override(name);
        return buffer;
    }
};

TEST(PortableBinaryIArchive, ClassNamesHoldAtMost127Bytes) {
    // 127 is the longest name that fits in 128 bytes with its terminating zero; 128 is the first
    // that does not.
    for (std::size_t length : {0, 5, 127, 128}) {
        CalBlobWriter writer;
        // The leading zero is the flag byte, which the archive reads even when told there is no
        // header.
        writer.byte(0).string(std::string(length, 'c'));
        vuUmbraCalData::BlobStreamBuffer buffer(writer.bytes());
        ClassNameReader reader(buffer, calbs::portable_binary_iarchive::kNoHeader);
        // For 128 characters the read throws before the comparison is made, so only the error code
        // is checked below.
        const auto error =
            archiveErrorOf([&] { EXPECT_EQ(reader.readClassName(), std::string(length, 'c')); });
        if (length <= 127) {
            EXPECT_FALSE(error.thrown) << length;
        } else {
            EXPECT_EQ(error.code, boost::archive::archive_exception::invalid_class_name);
        }
    }
}

}  // namespace
}  // namespace vutest::cal
