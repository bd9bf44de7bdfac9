/*
 * Tests the loading of factory, external and self calibration records from blobs. Records are
 * built in memory, turned into bytes by CalBlobWriter and read back through load(), which calls
 * loadRecordFromBlob. The writer is also held against stored example bytes, so that a round trip
 * means more than two sides agreeing with each other. Other tests cut or patch the bytes and check
 * which values, archive errors or raised statuses come out.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "vu3710api/vuUmbraCalData/ArchiveTesting.h"
#include "vu3710api/vuUmbraCalData/CalBlobWriter.h"
#include "vu3710api/vuUmbraCalData/CanonicalCalRecords.h"
#include "vu3710api/vuUmbraCalData/WorkedExamples.h"
#include "vuUmbraCalData/LoadRecordFromBlob.h"

namespace vutest::cal {
namespace {

using vuUmbraCalData::ExternalCalData;
using vuUmbraCalData::FactoryCalData;
using vuUmbraCalData::loadRecordFromBlob;
using vuUmbraCalData::SelfCalData;

template <typename Record>
Record load(const Bytes& blob) {
    Record record;
    loadRecordFromBlob(blob, record);
    return record;
}

// The record a worked example describes, built field by field.
FactoryCalData minimalFactoryRecord() {
    // The fields left alone keep their defaults, and the byte comparison with the stored example
    // depends on them: a changed default breaks it.
    FactoryCalData record;
    record.varnBandwidth.entries[{0, 0, 1, 0, 0, 1}] = 10;
    record.iocValid = true;
    return record;
}

TEST(CalibrationRecords, MinimalFactoryBlobDecodes) {
    const auto record = load<FactoryCalData>(kMinimalFactoryBlob);
    const auto& revision = record.header.revisionInfo;
    EXPECT_EQ(revision.calMapId, 101u);
    EXPECT_EQ(revision.revision, 3u);
    EXPECT_EQ(revision.oldestCompatibleRevision, 3u);
    EXPECT_EQ(record.header.moduleInfo.moduleWord0, 65535u);
    EXPECT_EQ(record.header.moduleInfo.moduleWord2, 65535u);
    // Seconds count from 1904-01-01, so the start of 1970 is 24107 days, or 2082844800 seconds,
    // later.
    EXPECT_EQ(record.header.moduleInfo.moduleTime.seconds, 2082844800);  // 1970-01-01
    EXPECT_EQ(record.header.moduleInfo.moduleTime.fraction, 0u);
    ASSERT_EQ(record.varnBandwidth.entries.size(), 1u);
    const auto* code = record.varnBandwidth.find({0, 0, 1, 0, 0, 1});
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(*code, 10);
    EXPECT_TRUE(record.iocValid);
    EXPECT_EQ(record.interleavingOffsetCorrection.configuration.coefficient2, 0.0);
    EXPECT_TRUE(record.temperatureGain.entries.empty());
}

TEST(CalibrationRecords, MinimalSelfBlobDecodes) {
    const auto record = load<SelfCalData>(kMinimalSelfBlob);
    EXPECT_EQ(record.header.revisionInfo.calMapId, 103u);
    EXPECT_EQ(record.header.adjustment.time.seconds, 2082844800);
    EXPECT_TRUE(record.gainAndOffset.entries.empty());
    EXPECT_TRUE(record.adcCalData.entries.empty());
    EXPECT_TRUE(record.tdcCalibration.empty());
    EXPECT_FALSE(record.tdcCalibrationValid);
    EXPECT_FALSE(record.phaseCalibrationValid);
}

TEST(CalibrationRecords, WriterReproducesTheWorkedExamplesByteForByte) {
    EXPECT_EQ(factoryBlob(minimalFactoryRecord()), kMinimalFactoryBlob);
    EXPECT_EQ(selfBlob(SelfCalData()), kMinimalSelfBlob);
}

// Reading a canonical blob and writing the record again gives the same bytes:
// every field is read, in the writer's order and with its preambles.
TEST(CalibrationRecords, CanonicalBlobsRoundTrip) {
    const Bytes factory = canonicalFactoryBlob();
    const Bytes external = canonicalExternalBlob();
    const Bytes self = canonicalSelfBlob();
    // If the reader swapped two fields with different values, the writer would put them in the
    // wrong places and the bytes would differ. Equal values would hide such a swap, so canonical
    // records need distinct ones.
    EXPECT_EQ(factoryBlob(load<FactoryCalData>(factory)), factory);
    EXPECT_EQ(externalBlob(load<ExternalCalData>(external)), external);
    EXPECT_EQ(selfBlob(load<SelfCalData>(self)), self);

    const auto record = load<ExternalCalData>(external);
    EXPECT_EQ(record.text, "external");
    EXPECT_EQ(record.timebase.timebaseCalCode, kTimebaseCode);
    EXPECT_EQ(record.equalization.analogResponse.entries.size(), 2u);
    EXPECT_EQ(record.equalization.analogResponse.entries.begin()->second.points.size(), 2u);
}

TEST(CalibrationRecords, EveryTruncationIsAnInputStreamError) {
    for (const Bytes& blob :
         {canonicalFactoryBlob(), canonicalExternalBlob(), canonicalSelfBlob()}) {
        // The kind is worked out from the bytes because the loop runs over plain blobs; it selects
        // the record type to load.
        const int kind = blob == canonicalFactoryBlob() ? 0 : blob == canonicalSelfBlob() ? 2 : 1;
        for (std::size_t size = 0; size < blob.size(); ++size) {
            const Bytes prefix(blob.begin(), blob.begin() + static_cast<long>(size));
            const auto error = archiveErrorOf([&] {
                if (kind == 0) load<FactoryCalData>(prefix);
                if (kind == 1) load<ExternalCalData>(prefix);
                if (kind == 2) load<SelfCalData>(prefix);
            });
            // A call that throws nothing leaves code at -1 and fails here too. ASSERT stops at the
            // first wrong length instead of reporting each one.
            ASSERT_EQ(error.code, kInputStreamError) << "kind " << kind << ", " << size << " bytes";
        }
    }
}

TEST(CalibrationRecords, BytesAfterTheRecordAreIgnored) {
    Bytes blob = kMinimalFactoryBlob;
    blob.insert(blob.end(), {0xFF, 0x80, 0x00});
    EXPECT_EQ(*load<FactoryCalData>(blob).varnBandwidth.find({0, 0, 1, 0, 0, 1}), 10);
}

TEST(CalibrationRecords, StoredClassVersionDoesNotChangeTheLayout) {
    Bytes blob = kMinimalFactoryBlob;
    // Offset 29: 24 signature bytes, 2 for the library version and 1 flag byte, then the tracking
    // flag at 27 and the version's size byte at 28.
    const std::size_t recordVersion = 24 + 3 + 2;  // header, then tracking flag and version size
    // Fails if the layout in front of the version moves, before a wrong byte is patched. The new
    // value 9 also fits in one byte, so nothing after it shifts.
    ASSERT_EQ(blob[recordVersion], 0x03);
    blob[recordVersion] = 0x09;
    EXPECT_EQ(*load<FactoryCalData>(blob).varnBandwidth.find({0, 0, 1, 0, 0, 1}), 10);
}

struct RevisionCase {
    int record;  // 0 factory, 1 external, 2 self
    uint32_t calMapId;
    uint32_t revision;
    uint32_t oldestCompatible;
    uint32_t code;  // 0: loads
    const char* constant;
};

// Changes the three revision numbers and keeps the rest canonical, so a failed load comes from the
// revision check.
Bytes blobWithRevision(const RevisionCase& c) {
    const vuUmbraCalData::RevisionInfo info(c.calMapId, c.revision, c.oldestCompatible);
    if (c.record == 0) {
        auto record = canonicalFactoryRecord();
        record.header.revisionInfo = info;
        return factoryBlob(record);
    }
    if (c.record == 1) {
        auto record = canonicalExternalRecord();
        record.header.revisionInfo = info;
        return externalBlob(record);
    }
    auto record = canonicalSelfRecord();
    record.header.revisionInfo = info;
    return selfBlob(record);
}

// The number has to be 0, 1 or 2, the numbering of RevisionCase and kRecordSources; with another
// one nothing is loaded and the call returns without an error.
void loadAny(int record, const Bytes& blob) {
    if (record == 0) load<FactoryCalData>(blob);
    if (record == 1) load<ExternalCalData>(blob);
    if (record == 2) load<SelfCalData>(blob);
}

const char* const kRecordSources[] = {"vuUmbraCalData/FactoryCal/FactoryCalData",
                                      "vuUmbraCalData/ExternalCal/ExternalCalData",
                                      "vuUmbraCalData/SelfCal/SelfCalData"};

// The length of the blob's header object (with the archive header before
// it), found by writing the header alone.
std::size_t headerEnd(const RevisionCase& c, const Bytes& blob) {
    // Repeats the first calls of factory(), external() and self() in CalBlobWriter up to the end
    // of the header. A change to the header layout there has to be made here as well, or the
    // length is wrong.
    const int record = c.record;
    const vuUmbraCalData::RevisionInfo info(c.calMapId, c.revision, c.oldestCompatible);
    CalBlobWriter writer;
    writer.header();
    if (record == 0) {
        const auto r = canonicalFactoryRecord();
        writer.preamble("FactoryCalData", 3).preamble("FactoryCalHeader");
        writer.revision(info).preamble("ModuleInfo");
        const auto& m = r.header.moduleInfo;
        writer.integer(m.moduleWord0).integer(m.moduleWord1).integer(m.moduleWord2);
        writer.string(m.moduleText).time(m.moduleTime);
        for (uint32_t word : r.header.headerWords) writer.integer(word);
        writer.reserved(r.header.reserved);
    } else if (record == 1) {
        const auto r = canonicalExternalRecord();
        writer.preamble("ExternalCalData", 5).preamble("ExternalCalHeader");
        writer.revision(info).verification(r.header.verification);
        writer.adjustment(r.header.adjustment).reserved(r.header.reserved);
    } else {
        const auto r = canonicalSelfRecord();
        writer.preamble("SelfCalData").preamble("SelfCalHeader");
        writer.revision(info).adjustment(r.header.adjustment);
        writer.reserved(r.header.reserved);
    }
    EXPECT_LE(writer.bytes().size(), blob.size());
    return writer.bytes().size();
}

TEST(CalibrationRecords, RevisionChecks) {
    // A record loads when its revision is at least the supported number and its oldest compatible
    // revision at most that number: 3 for factory and self, 5 for external. Factory 4 with oldest
    // 3 loads, 2 is too old, and 9 with oldest 4 too new. Revision 0 with oldest 0xFFFFFFFF breaks
    // both rules and gets the too-old error, so the revision is compared first.
    const RevisionCase cases[] = {
        {0, 101, 3, 3, 0, nullptr},
        {0, 101, 4, 3, 0, nullptr},
        {0, 0, 3, 0, 0, nullptr},  // calMapId is not checked
        {0, 101, 2, 2, 0xBFFA902C, "vumxl::kErrorSoftwareTooNewForHardware"},
        {0, 101, 9, 4, 0xBFFA902D, "vumxl::kErrorHardwareTooNewForSoftware"},
        {0, 101, 0, 0xFFFFFFFF, 0xBFFA902C, "vumxl::kErrorSoftwareTooNewForHardware"},
        {1, 102, 5, 5, 0, nullptr},
        {1, 7, 6, 1, 0, nullptr},
        {1, 102, 4, 4, 0xBFFA9029, "vumxl::kErrorSoftwareTooNewForExtCalibrationData"},
        {1, 102, 6, 6, 0xBFFA902B, "vumxl::kErrorExtCalibrationDataTooNewForSoftware"},
        {2, 103, 3, 3, 0, nullptr},
        {2, 103, 2, 2, 0xBFFA9028, "vumxl::kErrorSoftwareTooNewForSelfCalibrationData"},
        {2, 103, 4, 4, 0xBFFA902A, "vumxl::kErrorSelfCalibrationDataTooNewForSoftware"},
    };
    for (const RevisionCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "record " << c.record << " revision " << c.revision
                                        << " oldest " << c.oldestCompatible);
        const Bytes blob = blobWithRevision(c);
        if (c.code == 0) {
            EXPECT_NO_THROW(loadAny(c.record, blob));
            continue;
        }
        // The check runs before the body is read: a header alone gives it too.
        const Bytes headerOnly(blob.begin(), blob.begin() + static_cast<long>(headerEnd(c, blob)));
        // If the body were read first, the header alone would end in an archive exception for
        // missing input instead of this status.
        for (const Bytes* input : {&blob, &headerOnly}) {
            const RaisedStatus raised = raisedBy([&] { loadAny(c.record, *input); });
            EXPECT_EQ(static_cast<uint32_t>(raised.code), c.code);
            EXPECT_EQ(raised.errorConstant, c.constant);
            EXPECT_EQ(raised.file, kRecordSources[c.record]);
            EXPECT_EQ(raised.component, "vu3710api");
            EXPECT_EQ(raised.translator, "mxlator_vu3710API");
            EXPECT_TRUE(raised.entries.empty());
        }
    }
}

// With an empty bandwidth map, the key's preamble comes with the first item
// of the temperature gain map.
TEST(CalibrationRecords, KeyPreambleMovesToTheFirstNonEmptyKeyedMap) {
    FactoryCalData record = minimalFactoryRecord();
    // An empty map writes no key, so the key's preamble is still due when the temperature gain map
    // starts.
    record.varnBandwidth.entries.clear();
    record.temperatureGain.entries[{1, 2, 0, 7, 1, 2}] = 0.75;
    record.temperatureGain.entries[{0, 2, 0, 7, 1, 2}] = -0.5;
    const Bytes blob = factoryBlob(record);
    const auto read = load<FactoryCalData>(blob);
    EXPECT_TRUE(read.varnBandwidth.entries.empty());
    EXPECT_EQ(*read.temperatureGain.find({1, 2, 0, 7, 1, 2}), 0.75);
    EXPECT_EQ(*read.temperatureGain.find({0, 2, 0, 7, 1, 2}), -0.5);
    // The bytes after the valid flag: the record's and the map's preambles, count
    // 2, item version, then the pair's and the key's preambles.
    const Bytes expected{0x01, 0x01, 0, 0, 0, 0, 0x01, 0x02, 0, 0, 0, 0, 0, 0, 0x01, 0x02};
    // After the flag's 01 01 and four preamble zeros, 01 02 is the count. The six zeros after it
    // are the item version, the pair's and the key's preambles and channel 0; the last 01 02 is
    // impedance 2. The key with channel 0 comes first although it was entered second.
    EXPECT_NE(std::search(blob.begin(), blob.end(), expected.begin(), expected.end()), blob.end());
}

// The calibration-DAC and offset-DAC pairs hold the same fields but are
// classes of their own, each with its own preamble.
TEST(CalibrationRecords, EachGainOffsetClassHasItsOwnPreamble) {
    ExternalCalData record;
    record.dcCompAttn.calDac.entries[{0, 0, 1, 0, 0, 2}] = {};
    record.dcCompAttn.calDac.entries[{0, 0, 1, 0, 0, 2}].gain = 1.25;
    record.dcCompAttn.offsetDac.entries[{1, 0, 1, 4, 1, 2}].offset = 32768.5;
    // With one shared class the reader would expect no preamble before the offset pair, take the
    // two preamble bytes as data and read the values two bytes off.
    const auto read = load<ExternalCalData>(externalBlob(record));
    EXPECT_EQ(read.dcCompAttn.calDac.find({0, 0, 1, 0, 0, 2})->gain, 1.25);
    EXPECT_EQ(read.dcCompAttn.offsetDac.find({1, 0, 1, 4, 1, 2})->offset, 32768.5);
}

TEST(CalibrationRecords, RepeatedKeyKeepsTheFirstValue) {
    FactoryCalData record = minimalFactoryRecord();
    record.varnBandwidth.entries[{0, 0, 1, 0, 0, 2}] = 20;
    Bytes blob = factoryBlob(record);
    // Make the second item's key equal to the first one's.
    const Bytes second{0x01, 0x02, 20};
    // The pattern is the last key field, 2, as size byte and value, followed by the raw code byte
    // 20. The second byte of the match is then changed to 1, which gives the first item's key.
    const auto at = std::search(blob.begin(), blob.end(), second.begin(), second.end());
    ASSERT_NE(at, blob.end());
    *(at + 1) = 0x01;
    const auto read = load<FactoryCalData>(blob);
    // The second item does not replace the value 10 stored first, and it adds no entry.
    ASSERT_EQ(read.varnBandwidth.entries.size(), 1u);
    EXPECT_EQ(*read.varnBandwidth.find({0, 0, 1, 0, 0, 1}), 10);
}

TEST(CalibrationRecords, KeysOrderFieldByFieldAsUnsignedNumbers) {
    using Key = vuUmbraCalData::tDeviceConfigurationKey;
    EXPECT_LT((Key{0, 1, 0, 0, 0, 0}), (Key{0, 2, 0, 0, 0, 0}));
    EXPECT_LT((Key{0, 9, 9, 9, 9, 9}), (Key{1, 0, 0, 0, 0, 0}));
    // As signed numbers, 0xFFFFFFFF would be -1 and sort before 1.
    EXPECT_LT((Key{0, 0, 0, 0, 0, 1}), (Key{0, 0, 0, 0, 0, 0xFFFFFFFF}));
    // A key must not be less than itself, or an ordered container could not recognize an equal
    // key.
    EXPECT_FALSE((Key{0, 0, 1, 0, 0, 1}) < (Key{0, 0, 1, 0, 0, 1}));
    // A default key is not all zeros: its second and fourth fields start at 1.
    EXPECT_EQ(Key(), (Key{0, 1, 0, 1, 0, 0}));
}

}  // namespace
}  // namespace vutest::cal
