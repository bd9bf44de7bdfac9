/*
 * Translates values crossing between the synchronisation library and the session's attributes, in
 * both directions. The pure conversions at the top throw on a value they cannot map; the four
 * converted accessors combine them with an attribute lookup by the session's identifier and catch
 * whatever is thrown into the caller's status. The identifier the library used selects the
 * conversion, while the session's identifier selects the attribute, so the two must not be
 * swapped. String lists travel as one comma-separated text, built and split by a pair of functions
 * that share no state.
 */
#include "vusdo/lockStep/LockstepUtilities.h"

#include <exception>
#include <memory>
#include <string_view>
#include <vector>

#include "atat/translateException/translateException.h"
#include "support/status/Exception.h"
#include "vusdo/builders/CoercionError.h"

namespace vusdo::lockStep {

namespace {

constexpr const char* kSource = "vusdo/lockStep/LockstepUtilities";

// The only trigger identifier with a numeric conversion.
constexpr int32_t kSyncTriggerType = 5145;
// The library's digital trigger, the only code it may write.
constexpr int32_t kSyncTriggerTypeDigital = 2;
constexpr int32_t kDeviceTriggerTypeDigital = 1002;

// Being noreturn lets the conversion switch end in its default case without a return value. The
// empty callback adds no elaboration to the error.
[[noreturn]] void raiseInvalidValueAt(uint32_t line) {
    vusdo::raiseInvalidValue(kSource, line, [](vuerr::ElaborationList&) {});
}

// The identifiers whose text is a source name in both directions. The timebase source, 4872, is
// left out because it converts on reads only, by its own rule.
bool hasSourceConversion(int32_t syncId) noexcept {
    return syncId == 4886 || syncId == 5127 || syncId == 5172 || syncId == 8545;
}

constexpr int32_t kSyncTimebaseSource = 4872;

}  // namespace

// Two session names collapse into "", so the trip back is not exact: "VAL_IMMEDIATE" is read as
// "", and writing that "" stores "VAL_NO_SOURCE".
std::string sourceToSync(const std::string& text) {
    if (text == "VAL_NO_SOURCE" || text == "VAL_IMMEDIATE") return {};
    return text;
}

std::string sourceToDevice(const std::string& text) {
    if (text.empty()) return "VAL_NO_SOURCE";
    return text;
}

std::string timebaseSourceToSync(const std::string& text) {
    if (text.empty() || text == "VAL_NO_SOURCE") return "OnboardClock";
    return text;
}

// Several session types share one library code (1 to 4 and 1001 all give 1), so the mapping cannot
// be inverted in general.
int32_t deviceToSyncTriggerType(int32_t type) {
    switch (type) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 1001:
            return 1;
        case 5:
            return 6;
        case 6:
            return 4;
        case 1002:
            return 2;
        case 1003:
            return 0;
        case 1004:
            return 5;
        default:
            raiseInvalidValueAt(130);
    }
}

int32_t syncToDeviceTriggerType(int32_t type) {
    if (type != kSyncTriggerTypeDigital) raiseInvalidValueAt(142);
    return kDeviceTriggerTypeDigital;
}

void setConvertedInt32(const atat::AttributeRegistry& registry, const char* channel, int32_t syncId,
                       int32_t deviceId, const int32_t* value, vuerr::Status* status) {
    try {
        // The identifier is checked before the pointer, so a null value under another identifier
        // reports the invalid value, not the null argument.
        if (syncId != kSyncTriggerType) raiseInvalidValueAt(163);
        requireArgument(value, kSource, 163);
        // Converted before the attribute is looked up, so a rejected code leaves the session
        // unchanged.
        const int32_t converted = syncToDeviceTriggerType(*value);
        registry.getPublicAPIAttribute<int>(deviceId, channel).setValue(converted);
    } catch (...) {
        atat::translateException(status);
    }
}

void getConvertedInt32(const atat::AttributeRegistry& registry, const char* channel, int32_t syncId,
                       int32_t deviceId, int32_t* value, vuerr::Status* status) {
    try {
        requireArgument(value, kSource, 199);
        *value = registry.getPublicAPIAttribute<int>(deviceId, channel).getValue();
    } catch (...) {
        atat::translateException(status);
    }
    // A separate block, so that an exception from the read does not skip the identifier check. A
    // null pointer was already reported above and is only kept from being dereferenced here. A raw
    // 1004 becomes 5.
    try {
        if (syncId != kSyncTriggerType) raiseInvalidValueAt(199);
        if (value != nullptr) *value = deviceToSyncTriggerType(*value);
    } catch (...) {
        atat::translateException(status);
    }
}

void setConvertedString(const atat::AttributeRegistry& registry, const char* channel,
                        int32_t syncId, int32_t deviceId, const std::string& text,
                        vuerr::Status* status) {
    try {
        // 4872 fails this test, so a write to the timebase source through here is refused.
        if (!hasSourceConversion(syncId)) raiseInvalidValueAt(222);
        registry.getPublicAPIAttribute<std::string>(deviceId, channel)
            .setValue(sourceToDevice(text));
    } catch (...) {
        atat::translateException(status);
    }
}

void getConvertedString(const atat::AttributeRegistry& registry, const char* channel,
                        int32_t syncId, int32_t deviceId, std::string* text,
                        vuerr::Status* status) {
    try {
        requireArgument(text, kSource, 259);
        *text = registry.getPublicAPIAttribute<std::string>(deviceId, channel).getValue();
        if (syncId == kSyncTimebaseSource) {
            *text = timebaseSourceToSync(*text);
        } else if (hasSourceConversion(syncId)) {
            *text = sourceToSync(*text);
        } else {
            raiseInvalidValueAt(259);
        }
    } catch (...) {
        atat::translateException(status);
    }
}

std::string joinStringList(const char* const* items, size_t count) {
    std::string text;
    // Tested before the array, so a null array is accepted when count is 0.
    if (count == 0) return text;
    requireArgument(items, kSource, 19);
    for (size_t i = 0; i < count; ++i) {
        requireArgument(items[i], kSource, 19);
        // Commas within an item are not escaped: the single item "a,b" comes back from
        // deliverStringList as two.
        if (i > 0) text += ',';
        text += items[i];
    }
    return text;
}

void deliverStringList(const std::string& text, void* context, quorinch::ListCallback callback,
                       vuerr::Status* status) {
    std::vector<std::string> pieces;
    size_t start = 0;
    // The bound includes text.size() and is passed once the last piece sets start to size + 1. For
    // "a,,b", start goes 0, 2, 3, 5: "a" is kept, the empty piece at 2 dropped, "b" kept.
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) pieces.emplace_back(text, start, end - start);
        start = end + 1;
    }
    if (pieces.empty()) pieces.emplace_back();

    std::vector<const char*> items;
    std::vector<size_t> lengths;
    items.reserve(pieces.size());
    lengths.reserve(pieces.size());
    // Runs only once pieces is complete, since growing the vector could move the strings and leave
    // these pointers dangling. They point into local storage, so the callback must copy what it
    // wants to keep.
    for (const std::string& piece : pieces) {
        items.push_back(piece.c_str());
        lengths.push_back(piece.size());
    }

    vuerr::Status fresh;
    // Releases the fresh status on every way out, including an exception from the callback, and
    // after the merge below has read it.
    struct ReleaseFresh {
        vuerr::Status& status;
        ~ReleaseFresh() { status.release(); }
    } releaseFresh{fresh};
    callback(context, items.data(), items.size(), lengths.data(), &fresh);
    // Only errors are passed on; a positive code left by the callback is dropped.
    if (fresh.code < 0) status->mergeFrom(fresh);
}

namespace {

// Shared by the throwing and the recording form, so both describe a null argument identically.
vuerr::ErrorContext nullArgumentContext(const char* source, uint32_t line) noexcept {
    return vuerr::ErrorContext{source, line, vuerr::libraryComponentName(),
                               "vuapalerr_invalidParameter"};
}

}  // namespace

void requireArgument(const void* pointer, const char* source, uint32_t line) {
    if (pointer != nullptr) return;
    vuerr::throwError(vuerr::kInvalidParameter, nullArgumentContext(source, line));
}

void reportNullArgument(const char* source, uint32_t line, vuerr::Status* status) noexcept {
    if (status != nullptr) {
        status->setCodeWithContext(vuerr::kInvalidParameter, nullArgumentContext(source, line));
    }
}

}  // namespace vusdo::lockStep
