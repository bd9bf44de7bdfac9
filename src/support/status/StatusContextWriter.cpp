// Writer of context objects and ordered-data entries into a status's text;
// every write grows the status buffer as needed.
#include "support/status/Status.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

namespace vuerr {

namespace {

// Lets a member with a null text still be written, as an empty string.
constexpr const char* orEmpty(const char* text) {
    return text ? text : "";
}

}  // namespace

// The grow handler points to the status, which must outlive the writer. Without a status there is
// no handler to enlarge the buffer.
StatusContextWriter::StatusContextWriter(char* cursor, Status* status) noexcept
    : cursor_(cursor), grow_(status ? status->growHandler() : jsonz_GrowHandler{}) {}

// New members land at the end of the root object, beside "file" and "line".
StatusContextWriter StatusContextWriter::openForStatus(Status& status) noexcept {
    return StatusContextWriter(status.appendCursor(2), &status);
}

// Test the returned writer before use: it converts to false when no ordered-data position could be
// opened.
StatusContextWriter StatusContextWriter::openWithTranslator(const char* translatorName,
                                                            Status& status) noexcept {
    return vuxlator::json1::beginOrderedData(translatorName, status);
}

// Leaves the cursor inside the new object, so later members go there until closeObject(). Array
// elements pass a null name.
StatusContextWriter& StatusContextWriter::addObject(const char* name) noexcept {
    cursor_ = jsonz_addObject(cursor_, name, grow_);
    return *this;
}

// Takes no grow handler, so closing cannot move the buffer.
StatusContextWriter& StatusContextWriter::closeObject() noexcept {
    cursor_ = jsonz_closeObject(cursor_);
    return *this;
}

// Needs a matching closeArray() before members of the enclosing object can follow.
StatusContextWriter& StatusContextWriter::addArray(const char* name) noexcept {
    cursor_ = jsonz_addArray(cursor_, name, grow_);
    return *this;
}

StatusContextWriter& StatusContextWriter::closeArray() noexcept {
    cursor_ = jsonz_closeArray(cursor_);
    return *this;
}

// Storing the returned cursor matters in every write here, since the old one may point into a
// buffer that growth has freed.
StatusContextWriter& StatusContextWriter::addStringMember(const char* name,
                                                          const char* text) noexcept {
    cursor_ = jsonz_addString(cursor_, name, orEmpty(text), grow_);
    return *this;
}

StatusContextWriter& StatusContextWriter::addIntMember(const char* name, int32_t value) noexcept {
    cursor_ = jsonz_addInt(cursor_, name, value, grow_);
    return *this;
}

StatusContextWriter& StatusContextWriter::addStringUsage(const char* key,
                                                         const char* text) noexcept {
    return addUsageString(key, text);
}

// Appends {"type":"usage","usage":key,"value":7,"value_type":"uint32_t"} for 7. The unsigned
// writer is called directly because addIntMember() takes an int32_t, which cannot hold 4000000000.
StatusContextWriter& StatusContextWriter::addUsageUInt32(const char* key, uint32_t value) noexcept {
    addObject(nullptr).addStringMember("type", "usage").addStringMember("usage", key);
    cursor_ = jsonz_addUnsignedInt(cursor_, "value", value, grow_);
    return addStringMember("value_type", "uint32_t").closeObject();
}

// Same entry shape as addUsageUInt32(), with a signed number.
StatusContextWriter& StatusContextWriter::addInt32Usage(const char* key, int32_t value) noexcept {
    addObject(nullptr).addStringMember("type", "usage").addStringMember("usage", key);
    cursor_ = jsonz_addInt(cursor_, "value", value, grow_);
    return addStringMember("value_type", "int32_t").closeObject();
}

// A string keeps all digits for JSON readers that hold numbers as doubles, which are exact only up
// to 2^53. The largest value has 20 digits, well within the buffer.
StatusContextWriter& StatusContextWriter::addUsageUInt64(const char* key, uint64_t value) noexcept {
    char text[100];
    std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(value));
    addObject(nullptr).addStringMember("type", "usage").addStringMember("usage", key);
    return addStringMember("value", text).addStringMember("value_type", "uint64_t").closeObject();
}

// A null text still gives a complete entry, with an empty "value".
StatusContextWriter& StatusContextWriter::addUsageString(const char* key,
                                                         const char* text) noexcept {
    return addObject(nullptr)
        .addStringMember("type", "usage")
        .addStringMember("usage", key)
        .addStringMember("value", text)
        .addStringMember("value_type", "string")
        .closeObject();
}

// The value goes out as a string because JSON numbers have no NaN or infinity. With 6 decimals
// asked for, 1500 becomes "1.500000e3" and 250 becomes "250.0".
StatusContextWriter& StatusContextWriter::addUsageDouble(const char* key, double value) noexcept {
    char buffer[100];
    const char* text = buffer;
    // NaN needs its own test first, as it compares false with DBL_MAX and would reach the
    // formatter.
    if (std::isnan(value))
        text = "NaN";
    else if (std::fabs(value) > DBL_MAX)
        text = value < 0 ? "-Infinity" : "Infinity";
    else
        vuxlator::json1::formatEngineeringDouble(buffer, sizeof buffer, 6, value);
    return addObject(nullptr)
        .addStringMember("type", "usage")
        .addStringMember("usage", key)
        .addStringMember("value", text)
        .addStringMember("value_type", "float")
        .closeObject();
}

// Appends one or two separate entries, the identifier first. A null or empty channel name adds no
// entry.
StatusContextWriter& StatusContextWriter::addAttributeUsage(uint32_t identifier,
                                                            const char* channelName) noexcept {
    addUsageUInt32("kUsageTypeAttributeIdentifier", identifier);
    if (channelName && *channelName) addUsageString("kUsageTypeChannelName", channelName);
    return *this;
}

// The key is stored under "usage" as in the usage entries, but no value follows; "type" tells the
// two apart.
StatusContextWriter& StatusContextWriter::addElaboration(const char* key) noexcept {
    return addObject(nullptr)
        .addStringMember("type", "elaboration")
        .addStringMember("usage", key)
        .closeObject();
}

// The text is stored as given, with no key or value type.
StatusContextWriter& StatusContextWriter::addComment(const char* text) noexcept {
    return addObject(nullptr)
        .addStringMember("type", "comment")
        .addStringMember("comment", text)
        .closeObject();
}

}  // namespace vuerr
