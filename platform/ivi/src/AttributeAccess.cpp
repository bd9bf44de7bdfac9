/*
 * Turns a call's channel name into the key of an attribute instance and holds the non-template
 * steps behind the read, write and check templates of AttributeAccess.h. A key is resolved first,
 * since the callbacks, the stored state and the coercion records all go by it. Failures leave as
 * EngineError, whose recorded flag tells sessionCall whether to store the elaboration built here
 * in the session's error information.
 */
#include "AttributeAccess.h"

#include <algorithm>

#include "NameList.h"

namespace ivistandin {

const std::string& instanceKey(Session& session, const Attribute& attribute, const char* channelName) {
    if (attribute.repCap().empty()) return kPlainKey;
    if (channelName == nullptr || trimName(channelName).empty())
        throw EngineError(IVI_ERROR_UNKNOWN_CHANNEL_NAME, true,
                          "Attribute " + attribute.name() + " needs a " + attribute.repCap() + " name");
    // The attribute's own name table takes precedence over the session's table for the capability.
    const RepCapTable& table =
        attribute.repCapTable() != nullptr ? *attribute.repCapTable() : session.repCap(attribute.repCap());
    const int index = table.indexOf(channelName);
    if (index < 0)
        throw EngineError(IVI_ERROR_UNKNOWN_CHANNEL_NAME, true,
                          attribute.repCap() + " name: " + std::string(channelName));
    // Returns the table's string and not the caller's text, so differently written forms of a name
    // share one instance.
    const std::string& name = table.at(static_cast<std::size_t>(index));
    const auto& allowed = attribute.restrictedTo();
    if (!allowed.empty() && std::none_of(allowed.begin(), allowed.end(),
                                         [&](const std::string& a) { return equalsIgnoringCase(a, name); }))
        throw EngineError(IVI_ERROR_ATTRIBUTE_NOT_SUPPORTED, true,
                          "Attribute " + attribute.name() + " does not apply to " + name);
    return name;
}

std::vector<std::string> instanceKeys(Session& session, const Attribute& attribute, const char* channelName) {
    const bool all = channelName == nullptr || trimName(channelName).empty() ||
                     std::string_view(channelName) == IVI_ALL_CHANNELS;
    if (!all) return {instanceKey(session, attribute, channelName)};
    std::vector<std::string> keys;
    // Instances that already exist come first, then the names of the table not yet listed: with
    // CH2 existing and a table of CH1 and CH2 the result is CH2, CH1.
    for (const auto& [key, state] : attribute.instances()) keys.push_back(key);
    if (attribute.repCap().empty()) {
        // A plain attribute without instances still yields its one empty key, so a caller's loop
        // runs once.
        if (keys.empty()) keys.emplace_back();
        return keys;
    }
    if (const RepCapTable* table = session.findRepCap(attribute.repCap())) {
        for (std::size_t i = 0; i < table->size(); ++i) {
            if (std::find(keys.begin(), keys.end(), table->at(i)) == keys.end()) keys.push_back(table->at(i));
        }
    }
    return keys;
}

void refuseAccess(const Attribute& attribute, ViStatus refusal) {
    // The not-supported flag wins over the refusal passed in, whichever flag requireAccess tripped
    // on.
    if (attribute.hasFlag(IVI_VAL_NOT_SUPPORTED))
        throw EngineError(IVI_ERROR_ATTRIBUTE_NOT_SUPPORTED, true, "Attribute " + attribute.name());
    throw EngineError(refusal, true, "Attribute " + attribute.name());
}

void refuseType(const Attribute& attribute) {
    throw EngineError(IVI_ERROR_TYPES_DO_NOT_MATCH, true, "Attribute " + attribute.name());
}

const IviRangeTable* rangeTableFromCallback(Session& session, const Attribute& attribute, const std::string& key) {
    // Stays null if the callback succeeds without setting it, which defaultCheck and defaultCoerce
    // take as no range limit. An error status throws; a warning is dropped.
    IviRangeTablePtr table = nullptr;
    passCallbackStatus(fromAny<RangeTableCallbackPtr>(attribute.callback(Attribute::kRangeTable))(
        session.handle(), key.c_str(), attribute.id(), &table));
    return table;
}

void recordCoercion(Session& session, const Attribute& attribute, const std::string& key, const Value& from,
                    const Value& to) {
    // Leaves before any text is built, so sessions that don't record coercions pay only for the
    // flag test.
    if (!session.flag(IVI_ATTR_RECORD_COERCIONS)) return;
    std::string record = "Attribute " + attribute.name();
    if (!key.empty()) record += " on " + attribute.repCap() + " " + key;
    record += " was coerced from " + valueText(from) + " to " + valueText(to) + ".";
    session.coercionRecords().push(std::move(record));
}

ViInt32 comparedWithPrecision(ViInt32 digits, ViReal64 a, ViReal64 b) noexcept {
    // Without the finite test an infinite operand would make the tolerance infinite too, and
    // infinity would equal any finite number.
    if (digits > 0 && std::isfinite(a) && std::isfinite(b)) {
        const double scale = std::max(std::fabs(a), std::fabs(b));
        // The tolerance is relative to the larger magnitude. With 3 digits, 1000 and 1000.5 differ
        // by 0.5, within 1.0005, and give 0; 1000 and 1002 differ by 2, beyond 1.002, and give -1.
        if (std::fabs(a - b) <= scale * std::pow(10.0, -std::min(digits, 17))) return 0;
    }
    // A NaN operand ends here with 1, so it never counts as equal.
    return a < b ? -1 : 1;
}

}  // namespace ivistandin
