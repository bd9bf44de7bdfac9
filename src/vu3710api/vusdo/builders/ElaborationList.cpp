/*
 * Builds each elaboration as one object in a translator's ordered data, all through a single
 * shared writer whose cursor moves on with every append, so entries stand in call order. The
 * usages assembled here open with beginUsage, append a "value" and finish with a "value_type";
 * other kinds are passed straight to the writer's own methods. An opened entry must be closed
 * before the next one starts, or that one would be nested inside it. The add methods return the
 * list itself, so a rule can chain them.
 */
#include "vusdo/builders/ElaborationList.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

namespace vuerr {

namespace {

// Ample for a 64-bit decimal, which takes at most 20 characters and the terminator.
constexpr size_t kNumberBufferSize = 100;

// The text of a double usage: "NaN", "Infinity", "-Infinity" or engineering
// notation with six decimals.
const char* doubleUsageText(double value, char* buffer, size_t size) noexcept {
    // NaN has to be caught first: it fails every ordered comparison and would otherwise reach the
    // number formatter.
    if (std::isnan(value)) return "NaN";
    // Only the infinities exceed DBL_MAX in magnitude; the sign picks the text.
    if (std::fabs(value) > DBL_MAX) return value < 0 ? "-Infinity" : "Infinity";
    vuxlator::json1::formatEngineeringDouble(buffer, size, 6, value);
    return buffer;
}

// The format must match Number exactly, since snprintf cannot check it. A text that is too long
// stays cut, whereas a negative result, a formatting failure, leaves an empty string.
template <typename Number>
void printNumber(char* buffer, size_t size, const char* format, Number value) noexcept {
    // With no room at all, even the terminator could not be stored.
    if (buffer == nullptr || size == 0) return;
    if (std::snprintf(buffer, size, format, value) < 0) buffer[0] = '\0';
}

}  // namespace

void formatUsageNumber(char* buffer, size_t size, const char* format, int64_t value) noexcept {
    printNumber(buffer, size, format, static_cast<long>(value));
}

void formatUsageNumber(char* buffer, size_t size, const char* format, uint64_t value) noexcept {
    printNumber(buffer, size, format, static_cast<unsigned long>(value));
}

// The entry is an array element and so has no name of its own. It stays open on return, and each
// caller has to close it.
void ElaborationList::beginUsage(const char* key) noexcept {
    writer.addObject(nullptr).addStringMember("type", "usage").addStringMember("usage", key);
}

// Closes the object that beginUsage opened, so it must be the last call for an entry.
void ElaborationList::endUsage(const char* valueType) noexcept {
    writer.addStringMember("value_type", valueType).closeObject();
}

// Closes only the nested "value_type" object; the caller still has to close the entry around it.
void ElaborationList::addEnumValueType(uint32_t enumId) noexcept {
    writer.addObject("value_type")
        .addStringMember("type", "enum")
        .addIntMember("id", static_cast<int32_t>(enumId))
        .addStringMember("value_type", "int32_t")
        .closeObject();
}

ElaborationList& ElaborationList::addUsageInt32(const char* key, int32_t value) noexcept {
    beginUsage(key);
    writer.addIntMember("value", value);
    endUsage("int32_t");
    return *this;
}

// As text the value keeps all its digits, even for a reader that holds JSON numbers as doubles,
// which are exact only up to 2^53.
ElaborationList& ElaborationList::addUsageInt64(const char* key, int64_t value) noexcept {
    char text[kNumberBufferSize];
    formatUsageNumber(text, sizeof text, "%li", value);
    beginUsage(key);
    writer.addStringMember("value", text);
    endUsage("int64_t");
    return *this;
}

// Needs the unsigned format: with "%li" the largest value, 18446744073709551615, would come out as
// -1.
ElaborationList& ElaborationList::addUsageUInt64(const char* key, uint64_t value) noexcept {
    char text[kNumberBufferSize];
    formatUsageNumber(text, sizeof text, "%lu", value);
    beginUsage(key);
    writer.addStringMember("value", text);
    endUsage("uint64_t");
    return *this;
}

ElaborationList& ElaborationList::addUsageUInt32(const char* key, uint32_t value) noexcept {
    writer.addUsageUInt32(key, value);
    return *this;
}

ElaborationList& ElaborationList::addUsageBool(const char* key, bool value) noexcept {
    beginUsage(key);
    // The raw append returns the new cursor, which must be stored back, or the next member would
    // be written from the old position.
    writer.setCursor(jsonz_addBool(writer.cursor(), "value", value, writer.growHandler()));
    endUsage("bool");
    return *this;
}

ElaborationList& ElaborationList::addUsageString(const char* key, const char* text) noexcept {
    writer.addUsageString(key, text);
    return *this;
}

ElaborationList& ElaborationList::addUsageDouble(const char* key, double value) noexcept {
    writer.addUsageDouble(key, value);
    return *this;
}

// With enumId 5 and value 2 the entry holds "value" 2 and a "value_type" object with type "enum",
// id 5 and "int32_t".
ElaborationList& ElaborationList::addEnumUsage(const char* key, uint32_t enumId,
                                               int32_t value) noexcept {
    beginUsage(key);
    writer.addIntMember("value", value);
    addEnumValueType(enumId);
    writer.closeObject();
    return *this;
}

ElaborationList& ElaborationList::addEnumListUsage(const char* key, uint32_t enumId,
                                                   const std::vector<int32_t>& values) noexcept {
    beginUsage(key);
    writer.addArray("value");
    // Array elements carry no name, hence the null key.
    for (int32_t value : values) writer.addIntMember(nullptr, value);
    writer.closeArray();
    addEnumValueType(enumId);
    writer.closeObject();
    return *this;
}

ElaborationList& ElaborationList::addStringListUsage(
    const char* key, const std::vector<std::string>& values) noexcept {
    beginUsage(key);
    writer.addArray("value");
    for (const std::string& value : values) writer.addStringMember(nullptr, value.c_str());
    writer.closeArray();
    endUsage("string");
    return *this;
}

// The elements are written as text, yet the value type says "float"; this is how infinities and
// NaN can stand in the list.
ElaborationList& ElaborationList::addDoubleListUsage(const char* key,
                                                     const std::vector<double>& values) noexcept {
    beginUsage(key);
    writer.addArray("value");
    for (double value : values) {
        char buffer[kNumberBufferSize];
        writer.addStringMember(nullptr, doubleUsageText(value, buffer, sizeof buffer));
    }
    writer.closeArray();
    endUsage("float");
    return *this;
}

ElaborationList& ElaborationList::addComment(const char* text) noexcept {
    writer.addComment(text);
    return *this;
}

ElaborationList& ElaborationList::addEmpty() noexcept {
    writer.addObject(nullptr).addStringMember("type", "empty").closeObject();
    return *this;
}

ElaborationList& ElaborationList::addAttributeInfo(
    const iattr::AttributeInfoBaseInterface& attribute) noexcept {
    writer.addAttributeUsage(static_cast<uint32_t>(attribute.getId()), attribute.getChannelName());
    return *this;
}

ElaborationList& ElaborationList::addAttributeInfo(int32_t identifier) noexcept {
    writer.addAttributeUsage(static_cast<uint32_t>(identifier), "");
    return *this;
}

}  // namespace vuerr
