/*
 * Takes a snapshot of a session's attribute values and writes it back on request. take has
 * tUserSettingsWalk name the attribute instances, and a local visitor looks up each one's type and
 * passes it to takeInstance, which appends id, channel and typed value to settings_. putBack
 * writes that list in the order it was taken, so it needs a successful take before it. A failed
 * take leaves the list empty, while putBack carries on past failures and counts them.
 */
#include "vuDavuvCommon/UserSettings.h"

#include <memory>
#include <new>

#include "vuDavuvCommon/APIAttribute.h"
#include "vuDavuvCommon/AttributeCallbacks.h"
#include "vuDavuvCommon/UserSettingsWalk.h"

namespace vuscopecommon {

namespace {

// The values are read as the program set them (desired, not as coerced), as
// the export reads them: the get-with-options read with options 1.
constexpr ViInt32 kDesired = 1;
// The identifiers of the IVI engine's own attributes.
constexpr ViAttr kEngineAttributes = 1050000;
// Exclusive bound: 1099999 still counts as an engine identifier, 1100000 does not.
constexpr ViAttr kEngineAttributesEnd = 1100000;

// The whole text of a string instance (the engine gives the needed size for
// a size of 0; a value that grew in between is asked for again).
ViStatus readText(ViSession vi, const char* channel, ViAttr id, std::string& text) {
    ViInt32 options = kDesired;
    ViInt32 size = getAttributeWithOptionsViString(vi, channel, id, options, 0, VI_NULL);
    // The fallback also changes options to 0, and the loop below picks its read function by
    // options, so the size and the text come from the same source.
    if (size < 0) {
        options = 0;
        size = Ivi_GetAttributeViString(vi, channel, id, options, 0, VI_NULL);
    }
    if (size < 0) return size;
    // A size of 0 or 1 leaves no room for text beyond the terminator, so the loop is skipped and
    // the text is empty.
    for (int attempt = 0; size > 1 && attempt < 4; ++attempt) {
        std::unique_ptr<ViChar[]> buffer(new (std::nothrow) ViChar[static_cast<size_t>(size)]);
        if (!buffer) return kOutOfMemory;
        const ViStatus read =
            options == kDesired
                ? getAttributeWithOptionsViString(vi, channel, id, options, size, buffer.get())
                : Ivi_GetAttributeViString(vi, channel, id, options, size, buffer.get());
        if (read < 0) return read;
        // A positive result is a needed size, not a warning. With size 6 and a result of 9 the
        // text did not fit, so the next attempt allocates 9.
        if (read > size) {
            size = read;
            continue;
        }
        // Ends the text within the buffer whatever the read wrote; size is at least 2 here, so the
        // index is valid.
        buffer[static_cast<size_t>(size) - 1] = '\0';
        text.assign(buffer.get());
        return 0;
    }
    text.clear();
    return 0;
}

}  // namespace

ViStatus tUserSettings::takeInstance(ViSession vi, ViAttr id, ViInt32 type, const char* channel) {
    Value value;
    ViStatus read = 0;
    // The device's desired value where the device has the attribute, else
    // the engine's (an attribute of the driver alone); an engine option (the
    // engine's identifiers) is the engine's.
    const bool engineOption = id >= kEngineAttributes && id < kEngineAttributesEnd;
    // The type of zero fixes the type of v, and with it the alternative that value holds; putBack
    // later chooses its setter by that alternative.
    const auto typed = [&](auto zero, auto desired, auto engine) {
        decltype(zero) v = zero;
        // The -1 is only a marker that sends engine options to the engine read; that read
        // overwrites it, so it is never returned.
        read = engineOption ? -1 : desired(vi, channel, id, kDesired, &v);
        if (read < 0) read = engine(vi, channel, id, 0, &v);
        value = v;
    };
    switch (type) {
        case IVI_VAL_INT32:
            typed(ViInt32{}, getAttributeWithOptionsViInt32, Ivi_GetAttributeViInt32);
            break;
        case IVI_VAL_INT64:
            typed(ViInt64{}, getAttributeWithOptionsViInt64, Ivi_GetAttributeViInt64);
            break;
        case IVI_VAL_REAL64:
            typed(ViReal64{}, getAttributeWithOptionsViReal64, Ivi_GetAttributeViReal64);
            break;
        case IVI_VAL_BOOLEAN:
            typed(ViBoolean{}, getAttributeWithOptionsViBoolean, Ivi_GetAttributeViBoolean);
            break;
        case IVI_VAL_SESSION:
            typed(ViSession{}, Ivi_GetAttributeViSession, Ivi_GetAttributeViSession);
            break;
        case IVI_VAL_ADDR: typed(ViAddr{}, Ivi_GetAttributeViAddr, Ivi_GetAttributeViAddr); break;
        case IVI_VAL_STRING: {
            std::string text;
            read = readText(vi, channel, id, text);
            value = std::move(text);
            break;
        }
        // Success without an entry: the instance is left out of the snapshot and does not make
        // take fail.
        default: return 0;  // no value type the engine has
    }
    if (read < 0) return read;
    try {
        // A null channel is stored as empty text, which putBack turns into VI_NULL again. Warnings
        // from the read are dropped, as the function returns 0 once the entry is stored.
        settings_.push_back(Setting{id, channel != nullptr ? channel : "", std::move(value)});
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    return 0;
}

// Replaces any earlier snapshot, even when the new one fails. The walk is unforced, and takes a
// visitor where resetAllAttributes passes none.
ViStatus tUserSettings::take(ViSession vi, APIAttributeMap& map) {
    settings_.clear();
    // Each instance named by the walk, read with its attribute's type.
    class Taker final : public iUserSettingVisitor {
      public:
        Taker(tUserSettings& settings, ViSession vi) : settings_(settings), vi_(vi) {}
        ViStatus visit(ViAttr id, const char* channel) override {
            ViInt32 type = 0;
            const ViStatus typed = Ivi_GetAttributeType(vi_, id, &type);
            if (typed < 0) return typed;
            return settings_.takeInstance(vi_, id, type, channel);
        }

      private:
        tUserSettings& settings_;
        ViSession vi_;
    } taker(*this, vi);
    tUserSettingsWalk walk;
    const ViStatus walked = walk.walk(vi, map, false, &taker);
    // Drops the entries gathered before the error, so that putBack cannot write half a snapshot.
    if (walked < 0) settings_.clear();
    return walked;
}

// Leaves settings_ unchanged, so the same snapshot can be written more than once. notPutBack
// counts errors only; a write that ends in a warning counts as put back.
ViStatus tUserSettings::putBack(ViSession vi, size_t& notPutBack) const {
    notPutBack = 0;
    ViStatus first = 0;
    for (const Setting& setting : settings_) {
        const char* channel = setting.channel.empty() ? VI_NULL : setting.channel.c_str();
        const ViStatus written = std::visit(
            [&](const auto& value) -> ViStatus {
                using T = std::decay_t<decltype(value)>;
                // The final else serves the string alternative, the only one with c_str(); a new
                // alternative in Value needs its own branch before it.
                if constexpr (std::is_same_v<T, ViInt32>)
                    return Ivi_SetAttributeViInt32(vi, channel, setting.id, 0, value);
                else if constexpr (std::is_same_v<T, ViInt64>)
                    return Ivi_SetAttributeViInt64(vi, channel, setting.id, 0, value);
                else if constexpr (std::is_same_v<T, ViReal64>)
                    return Ivi_SetAttributeViReal64(vi, channel, setting.id, 0, value);
                else if constexpr (std::is_same_v<T, ViBoolean>)
                    return Ivi_SetAttributeViBoolean(vi, channel, setting.id, 0, value);
                else if constexpr (std::is_same_v<T, ViSession>)
                    return Ivi_SetAttributeViSession(vi, channel, setting.id, 0, value);
                else if constexpr (std::is_same_v<T, ViAddr>)
                    return Ivi_SetAttributeViAddr(vi, channel, setting.id, 0, value);
                else
                    return Ivi_SetAttributeViString(vi, channel, setting.id, 0, value.c_str());
            },
            setting.value);
        if (written < 0) {
            ++notPutBack;
            // The first error replaces an earlier warning, but not an earlier error. Results of 5,
            // -3 and -7 return -3 with notPutBack at 2.
            if (first >= 0) first = written;
        } else if (first == 0) {
            first = written;
        }
    }
    return first;
}

}  // namespace vuscopecommon
