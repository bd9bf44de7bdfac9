// Test-only writer of calibration blobs in their canonical form: every value
// in the reader's encoding, tracking flag 0 and class version in the preamble
// of the first object of each class, no object ids. It walks the record
// classes field by field on its own, so the reader is checked against an
// independent description of the layout.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "vuUmbraCalData/ExternalCal/ExternalCalData.h"
#include "vuUmbraCalData/FactoryCal/FactoryCalData.h"
#include "vuUmbraCalData/SelfCal/SelfCalData.h"

namespace vutest::cal {

using Bytes = std::vector<uint8_t>;

// Turns a calibration record into the byte sequence the reader expects. Methods append to one
// buffer and return the writer, so calls chain and their order is the layout: the bytes carry no
// field names, and a moved call shifts what follows. factory(), external() and self() walk a
// record through the smaller record methods, which in turn use integer(), f32(), f64() and
// string(). The set of classes already seen is shared by these calls and decides where preambles
// go, so one writer makes one blob, starting with header().
class CalBlobWriter {
  public:
    // flags 0x40: integer magnitudes most significant byte first.
    explicit CalBlobWriter(uint8_t flags = 0) : bigEndian_((flags & 0x40) != 0) {}

    // Signature, library version and flag byte.
    CalBlobWriter& header(int64_t libraryVersion = 15, uint8_t flags = 0) {
        // The signature takes 24 bytes, two for its length of 22 and 22 for the text. Library
        // version 15 takes two more and the flag byte one, so the record starts at offset 27.
        string("serialization::archive");
        integer(libraryVersion);
        // This byte does not set the writer's own byte order, which comes from the constructor; a
        // blob with the most significant byte first needs 0x40 given to both.
        byte(flags);
        return *this;
    }

    // Writes a size byte, then that many magnitude bytes; a negative size byte marks a negative
    // value. 300 is 0x012C and becomes 02 2C 01, or 02 01 2C with flag 0x40, and -300 becomes FE
    // 2C 01. Zero is a single 00.
    CalBlobWriter& integer(int64_t value) {
        if (value == 0) return byte(0);
        // Negating as unsigned keeps the lowest int64_t value defined: its magnitude 2^63 does not
        // fit the signed type.
        const uint64_t magnitude =
            value < 0 ? ~static_cast<uint64_t>(value) + 1 : static_cast<uint64_t>(value);
        int count = 0;
        for (uint64_t m = magnitude; m != 0; m >>= 8) ++count;
        byte(static_cast<uint8_t>(value < 0 ? -count : count));
        for (int i = 0; i < count; ++i) {
            const int shift = bigEndian_ ? 8 * (count - 1 - i) : 8 * i;
            byte(static_cast<uint8_t>(magnitude >> shift));
        }
        return *this;
    }
    CalBlobWriter& byte(uint8_t value) {
        bytes_.push_back(value);
        return *this;
    }
    // Copies the bytes as they lie in memory, so floats and doubles go out in the host's byte
    // order and without a size byte; flag 0x40 has no effect on them.
    CalBlobWriter& raw(const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes_.insert(bytes_.end(), p, p + size);
        return *this;
    }
    CalBlobWriter& f32(float value) { return raw(&value, sizeof value); }
    CalBlobWriter& f64(double value) { return raw(&value, sizeof value); }
    CalBlobWriter& string(const std::string& text) {
        integer(static_cast<int64_t>(text.size()));
        return raw(text.data(), text.size());
    }
    // Tracking flag 0 and the class version before the first object of cls.
    CalBlobWriter& preamble(const std::string& cls, int64_t version = 0) {
        // cls is a key for the set and never reaches the blob, so it has to be unique per class
        // and spelled alike at each use. The version counts at the first call for a class; later
        // calls write nothing.
        if (seen_.insert(cls).second) integer(0).integer(version);
        return *this;
    }

    // Records and their parts.
    CalBlobWriter& time(const vuUmbraCalData::SerializableVutypesAbsoluteTime& t) {
        preamble("SerializableVutypesAbsoluteTime");
        // A time of 2082844800 seconds, which is 0x7C25B080, with fraction 0 becomes 04 80 B0 25
        // 7C 00.
        return integer(t.seconds).integer(static_cast<int64_t>(t.fraction));
    }
    CalBlobWriter& revision(const vuUmbraCalData::RevisionInfo& info) {
        preamble("RevisionInfo");
        return integer(info.calMapId).integer(info.revision).integer(info.oldestCompatibleRevision);
    }
    CalBlobWriter& verification(const vuUmbraCalData::VerificationInfo& info) {
        preamble("VerificationInfo");
        return time(info.time).f32(info.value);
    }
    CalBlobWriter& adjustment(const vuUmbraCalData::AdjustmentInfo& info) {
        preamble("AdjustmentInfo");
        return time(info.time).f32(info.value).integer(info.flag);
    }
    CalBlobWriter& reserved(const vuUmbraCalData::ReservedField& field) {
        preamble("ReservedField");
        // Reserved fields share one map class name, so the map preamble appears at the first
        // reserved field and the pair preamble at the first one that has an item.
        return map("uint16->uint32", field.entries,
                   [this](uint16_t key, uint32_t value) { integer(key).integer(value); });
    }
    CalBlobWriter& key(const vuUmbraCalData::tDeviceConfigurationKey& k) {
        // This preamble comes with the first key in the whole blob, whichever map holds it, since
        // the keyed maps share the key class.
        preamble("tDeviceConfigurationKey");
        return integer(k.channel)
            .integer(k.impedance)
            .integer(k.bandwidth)
            .integer(k.range)
            .integer(k.extendedOffsetPath)
            .integer(k.frontEndStage);
    }
    // A per-configuration record: its preamble, then its map keyed by device
    // configuration, each value written by writeValue.
    template <typename Record, typename WriteValue>
    CalBlobWriter& keyedRecord(const std::string& cls, const Record& record,
                               WriteValue writeValue) {
        // One cls gives three separate classes: the record, its map and the map's pair type. Each
        // has its own preamble, so two records with the same value type still count as different
        // classes.
        preamble(cls);
        return map("key->" + cls, record.entries, [&](const auto& k, const auto& value) {
            key(k);
            writeValue(value);
        });
    }
    // A map: its class preamble, count, item version, then each item as a pair
    // object (the pair's preamble at the first item).
    template <typename Map, typename WriteItem>
    CalBlobWriter& map(const std::string& cls, const Map& entries, WriteItem writeItem) {
        preamble("map " + cls);
        // An empty map still has its count and item version, 00 00, but neither a pair nor a key
        // preamble.
        integer(static_cast<int64_t>(entries.size())).integer(0);
        for (const auto& [k, value] : entries) {
            preamble("pair " + cls);
            writeItem(k, value);
        }
        return *this;
    }
    // A vector of plain doubles has a count and an item version but no class preamble, unlike the
    // vector of complex points in external().
    CalBlobWriter& doubles(const std::vector<double>& values) {
        integer(static_cast<int64_t>(values.size())).integer(0);
        for (double value : values) f64(value);
        return *this;
    }

    CalBlobWriter& factory(const vuUmbraCalData::FactoryCalData& record) {
        preamble("FactoryCalData", 3);
        preamble("FactoryCalHeader");
        const auto& header = record.header;
        revision(header.revisionInfo);
        preamble("ModuleInfo");
        const auto& module = header.moduleInfo;
        integer(module.moduleWord0).integer(module.moduleWord1).integer(module.moduleWord2);
        string(module.moduleText).time(module.moduleTime);
        // The header words go out without a count, so the reader has to know how many there are.
        for (uint32_t word : header.headerWords) integer(word);
        reserved(header.reserved);
        // The code is one raw byte with no size byte before it: 10 is 0A, where integer() would
        // give 01 0A.
        keyedRecord("VarnBwCalData", record.varnBandwidth, [this](uint8_t code) { byte(code); });
        preamble("InterleavingOffsetCorrection");
        const auto& ioc = record.interleavingOffsetCorrection.configuration;
        integer(ioc.controlWord).f64(ioc.fineCoefficient0).f64(ioc.fineCoefficient1);
        f64(ioc.coefficient0).f64(ioc.coefficient1).f64(ioc.coefficient2);
        integer(record.iocValid);
        keyedRecord("TemperatureGainConstant", record.temperatureGain,
                    [this](double value) { f64(value); });
        return reserved(record.reserved);
    }

    CalBlobWriter& external(const vuUmbraCalData::ExternalCalData& record) {
        preamble("ExternalCalData", 5);
        preamble("ExternalCalHeader");
        revision(record.header.revisionInfo).verification(record.header.verification);
        adjustment(record.header.adjustment).reserved(record.header.reserved);

        const auto& dc = record.dcCompAttn;
        preamble("ExternalDcCompAttnCal");
        verification(dc.verification).adjustment(dc.adjustment);
        keyedRecord("VarnAcDacCode", dc.varnAcDacCode, [this](uint16_t code) { integer(code); });
        keyedRecord("CalDacCalData", dc.calDac, [this](const auto& pair) {
            preamble("CalDacCalData::GainOffset").f64(pair.gain).f64(pair.offset);
        });
        keyedRecord("OffsetDacCalData", dc.offsetDac, [this](const auto& pair) {
            preamble("OffsetDacCalData::GainOffset").f64(pair.gain).f64(pair.offset);
        });
        reserved(dc.reserved);

        const auto& tb = record.timebase;
        preamble("ExternalTimebaseCal");
        verification(tb.verification).adjustment(tb.adjustment);
        integer(tb.timebaseCalCode).integer(tb.timebaseCalValid);
        integer(tb.secondTimebaseCode).integer(tb.secondTimebaseValid).reserved(tb.reserved);

        const auto& eq = record.equalization;
        preamble("ExternalEqualizationCal");
        verification(eq.verification).adjustment(eq.adjustment);
        keyedRecord("AnalogResponse", eq.analogResponse, [this](const auto& response) {
            preamble("AnalogResponseData").f32(response.value);
            preamble("vector SerializableComplexFloat");
            integer(static_cast<int64_t>(response.points.size())).integer(0);
            for (const auto& point : response.points) {
                // The preamble appears at the first point of the first non-empty vector; later
                // points are eight bare bytes.
                preamble("SerializableComplexFloat").f32(point.real).f32(point.imag);
            }
        });
        keyedRecord("EqualizationFilter", eq.equalizationFilter, [this](const auto& filter) {
            preamble("EqualizationFilterData").doubles(filter.coefficients);
            f32(filter.auxiliaryValue);
        });
        reserved(eq.reserved);
        return string(record.text).reserved(record.reserved);
    }

    CalBlobWriter& self(const vuUmbraCalData::SelfCalData& record) {
        preamble("SelfCalData");
        preamble("SelfCalHeader");
        revision(record.header.revisionInfo).adjustment(record.header.adjustment);
        reserved(record.header.reserved);
        keyedRecord("GainAndOffset", record.gainAndOffset, [this](const auto& entry) {
            preamble("GainAndOffset::GainOffset").f64(entry.gain).f64(entry.offsetDc);
            f64(entry.offsetAc);
        });
        keyedRecord("AdcCalData", record.adcCalData, [this](const auto& offsets) {
            preamble("CoreOffsets").integer(offsets.coreOffset0).integer(offsets.coreOffset1);
            integer(offsets.coreOffset2).integer(offsets.coreOffset3);
        });
        // Each vector is followed at once by its valid flag, which is written even when the vector
        // is empty.
        doubles(record.tdcCalibration).integer(record.tdcCalibrationValid);
        doubles(record.phaseCalibration).integer(record.phaseCalibrationValid);
        return reserved(record.reserved);
    }

    const Bytes& bytes() const { return bytes_; }

  private:
    bool bigEndian_;
    Bytes bytes_;
    std::set<std::string> seen_;
};

inline Bytes factoryBlob(const vuUmbraCalData::FactoryCalData& record) {
    // The writer is a temporary and bytes() refers into it, so returning Bytes by value makes the
    // copy before the writer is gone.
    return CalBlobWriter().header().factory(record).bytes();
}
inline Bytes externalBlob(const vuUmbraCalData::ExternalCalData& record) {
    return CalBlobWriter().header().external(record).bytes();
}
inline Bytes selfBlob(const vuUmbraCalData::SelfCalData& record) {
    return CalBlobWriter().header().self(record).bytes();
}

}  // namespace vutest::cal
