// The writer of a coercion error's elaborations: appends usage entries (typed
// values, lists, attribute identity) and comments to the "ordered_data" of a
// status's translator data, in the order a rule writes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "iattr/AttributeInfoBaseInterface.h"
#include "support/status/Status.h"

namespace vuerr {

// Prints one 64-bit number with a printf format ("%li", "%lu") into a buffer
// of the given size; the text is always NUL-terminated (cut when too long).
void formatUsageNumber(char* buffer, size_t size, const char* format, int64_t value) noexcept;
void formatUsageNumber(char* buffer, size_t size, const char* format, uint64_t value) noexcept;

class ElaborationList {
  public:
    // Writes through the given ordered-data writer and advances its cursor.
    explicit ElaborationList(StatusContextWriter& writer) noexcept : writer(writer) {}

    ElaborationList& addUsageInt32(const char* key, int32_t value) noexcept;
    // 64-bit values travel as decimal text.
    ElaborationList& addUsageInt64(const char* key, int64_t value) noexcept;
    ElaborationList& addUsageUInt64(const char* key, uint64_t value) noexcept;
    ElaborationList& addUsageUInt32(const char* key, uint32_t value) noexcept;
    ElaborationList& addUsageBool(const char* key, bool value) noexcept;
    ElaborationList& addUsageString(const char* key, const char* text) noexcept;
    ElaborationList& addUsageDouble(const char* key, double value) noexcept;
    // An enumeration value; enumId names the attribute whose enumeration
    // gives the value its name.
    ElaborationList& addEnumUsage(const char* key, uint32_t enumId, int32_t value) noexcept;
    ElaborationList& addEnumListUsage(const char* key, uint32_t enumId,
                                      const std::vector<int32_t>& values) noexcept;
    ElaborationList& addStringListUsage(const char* key,
                                        const std::vector<std::string>& values) noexcept;
    // Each element in the text form of a double usage.
    ElaborationList& addDoubleListUsage(const char* key,
                                        const std::vector<double>& values) noexcept;
    ElaborationList& addComment(const char* text) noexcept;
    // A separator entry {"type":"empty"}.
    ElaborationList& addEmpty() noexcept;
    // "kUsageTypeAttributeIdentifier", then "kUsageTypeChannelName" when the
    // attribute belongs to a channel.
    ElaborationList& addAttributeInfo(const iattr::AttributeInfoBaseInterface& attribute) noexcept;
    // The same for an attribute known by its identifier only (a rule that
    // reads its value through a node); no channel name.
    ElaborationList& addAttributeInfo(int32_t identifier) noexcept;
    // The same for the attribute an accessor is bound to.
    template <typename Accessor>
    requires requires(const Accessor& accessor) { accessor.errorInfo(); }
    ElaborationList& addAttributeInfo(const Accessor& accessor) noexcept {
        return addAttributeInfo(
            static_cast<const iattr::AttributeInfoBaseInterface&>(accessor.errorInfo()));
    }

    // A value in the usage form of its type; enumerations name enumId.
    template <typename T>
    ElaborationList& addValueUsage(const char* key, const T& value, uint32_t enumId = 0) noexcept;
    // A list of values in the list form of their type.
    template <typename T>
    ElaborationList& addValueListUsage(const char* key, const std::vector<T>& values,
                                       uint32_t enumId = 0) noexcept;

    // The names under which the expert's rules append these entries.
    ElaborationList& appendEnumUsage(const char* key, int32_t value, uint32_t enumId) noexcept {
        return addEnumUsage(key, enumId, value);
    }
    ElaborationList& appendDoubleListUsage(const char* key,
                                           const std::vector<double>& values) noexcept {
        return addDoubleListUsage(key, values);
    }
    ElaborationList& appendStringListUsage(const char* key,
                                           const std::vector<std::string>& values) noexcept {
        return addStringListUsage(key, values);
    }

  private:
    // Opens {"type":"usage","usage":key and leaves the cursor for "value".
    void beginUsage(const char* key) noexcept;
    void endUsage(const char* valueType) noexcept;
    void addEnumValueType(uint32_t enumId) noexcept;

    StatusContextWriter& writer;
};

using UsageWriter = ElaborationList;

template <typename T>
inline constexpr bool kAlwaysFalse = false;

template <typename T>
ElaborationList& ElaborationList::addValueUsage(const char* key, const T& value,
                                                uint32_t enumId) noexcept {
    if constexpr (std::is_same_v<T, bool>) {
        return addUsageBool(key, value);
    } else if constexpr (std::is_enum_v<T>) {
        return addEnumUsage(key, enumId, static_cast<int32_t>(value));
    } else if constexpr (std::is_same_v<T, double>) {
        return addUsageDouble(key, value);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return addUsageString(key, value.c_str());
    } else if constexpr (std::is_same_v<T, int>) {
        return addUsageInt32(key, value);
    } else if constexpr (std::is_same_v<T, unsigned int>) {
        return addUsageUInt32(key, value);
    } else if constexpr (std::is_same_v<T, long>) {
        return addUsageInt64(key, value);
    } else if constexpr (std::is_same_v<T, unsigned long>) {
        return addUsageUInt64(key, value);
    } else {
        static_assert(kAlwaysFalse<T>, "no usage form for this value type");
    }
}

template <typename T>
ElaborationList& ElaborationList::addValueListUsage(const char* key, const std::vector<T>& values,
                                                    uint32_t enumId) noexcept {
    if constexpr (std::is_enum_v<T>) {
        std::vector<int32_t> numbers;
        try {
            numbers.reserve(values.size());
        } catch (...) {
            // Without memory the entry is left out, like any failed append.
            return *this;
        }
        for (T value : values) numbers.push_back(static_cast<int32_t>(value));
        return addEnumListUsage(key, enumId, numbers);
    } else if constexpr (std::is_same_v<T, double>) {
        return addDoubleListUsage(key, values);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return addStringListUsage(key, values);
    } else {
        static_assert(kAlwaysFalse<T>, "no list usage form for this value type");
    }
}

}  // namespace vuerr
