/*
 * Registers string attributes with the engine, reads and writes their text, and saves and restores
 * it for each instance. The add methods meet in addToEngine, which takes the default from
 * defaultValue_. saveValues gets each text through readWhole and stores it in savedValues_;
 * restoreValues writes the texts back by position, so the instance order must be the same in both
 * walks. Strings and vectors are released by explicit freeStorage calls, which every exit path has
 * to respect.
 */
#include "vuDavuvCommon/APIAttributeString.h"

#include <memory>
#include <new>
#include <utility>

namespace vuscopecommon {

namespace {

// A status of one step, freed at the end of its scope.
struct StepStatus : vuerr::Status {
    StepStatus() = default;
    // Copying is ruled out because two copies would each release the same status.
    StepStatus(const StepStatus&) = delete;
    StepStatus& operator=(const StepStatus&) = delete;
    ~StepStatus() { release(); }
};

// The texts are freed first, while the vector that holds them can still be walked.
void freeTexts(vuhtl::Vector<vuhtl::String>& texts) {
    for (vuhtl::String& text : texts) text.freeStorage();
    texts.freeStorage();
}

}  // namespace

tAPIAttributeString::~tAPIAttributeString() {
    freeTexts(savedValues_);
    defaultValue_.freeStorage();
}

ViStatus tAPIAttributeString::setDefaultValue(const char* value) {
    defaultValue_.clear();
    hasDefault_ = 1;
    // Null still counts as a default that was given: the text is cleared and hasDefault_ stays 1.
    if (value == nullptr) return 0;
    StepStatus status;
    defaultValue_.assignCString(value, status);
    if (!status.isError()) return 0;
    // The flag is withdrawn after a failed copy, so addToEngine does not take the unfinished text
    // for a default.
    hasDefault_ = 0;
    return outOfMemory();
}

ViStatus tAPIAttributeString::addToEngine(const char* name, ReadAttrViString_CallbackPtr read,
                                          WriteAttrViString_CallbackPtr write) {
    const char* value = hasDefault_ ? defaultValue_.c_str() : "";
    // Without a repeated capability name the attribute belongs to the whole session and needs the
    // plain add function.
    if (repCapName_ == nullptr) {
        return Ivi_AddAttributeViString(session_, attributeId_, name, value, iviFlags(), read, write);
    }
    return Ivi_AddRepeatedAttributeViString(session_, repCapName_, attributeId_, name, value,
                                            iviFlags(), read, write);
}

ViStatus tAPIAttributeString::addWithDefault(const char* name, const char* value,
                                             ReadAttrViString_CallbackPtr read,
                                             WriteAttrViString_CallbackPtr write) {
    // A default that cannot be copied stops here, before the engine knows the attribute.
    const ViStatus copied = setDefaultValue(value);
    if (copied < 0) return copied;
    return addToEngine(name, read, write);
}

ViStatus tAPIAttributeString::addWithResetCallback(const char* name,
                                                   ReadAttrViString_CallbackPtr read,
                                                   WriteAttrViString_CallbackPtr write,
                                                   AttributeResetCallback callback) {
    // An earlier setDefaultValue still counts: addToEngine passes that text on, unlike the numeric
    // attributes, which register with T{} here.
    setResetCallback(callback);
    return addToEngine(name, read, write);
}

ViStatus tAPIAttributeString::addReadOnly(const char* name, ReadAttrViString_CallbackPtr read) {
    return addToEngine(name, read, VI_NULL);
}

ViStatus tAPIAttributeString::getValue(const char* channelName, ViInt32 bufferSize,
                                       ViChar* buffer, ViInt32 options) {
    return Ivi_GetAttributeViString(session_, channelName, attributeId_, options, bufferSize,
                                    buffer);
}

ViStatus tAPIAttributeString::setValue(const char* channelName, const char* value,
                                       ViInt32 options) {
    return Ivi_SetAttributeViString(session_, channelName, attributeId_, options, value);
}

ViStatus tAPIAttributeString::setValueOnAllInstances(const char* value, ViInt32 options) {
    return forEachInstance([&](const char* name, bool&) { return setValue(name, value, options); });
}

ViStatus tAPIAttributeString::writeDefault(const char* channelName, ViInt32 options) {
    return setValue(channelName, defaultValue_.c_str(), options);
}

void tAPIAttributeString::clearExportedValues() {
    exported_ = 0;
    freeTexts(savedValues_);
}

ViStatus tAPIAttributeString::readWhole(const char* channelName, ViInt32 options,
                                        vuhtl::String& value) {
    // The engine gives the needed size for a size of 0; a value that grew
    // in between is asked for again with its new size.
    constexpr ViInt32 kLargestText = 0x10000000;
    ViInt32 size = getValue(channelName, 0, VI_NULL, options);
    if (size < 0) return size;
    // A size of 1 leaves room for the terminator only, so nothing is read and value stays as the
    // caller passed it.
    for (int attempt = 0; size > 1; ++attempt) {
        std::unique_ptr<ViChar[]> buffer(new (std::nothrow) ViChar[static_cast<size_t>(size)]);
        if (!buffer) return outOfMemory();
        const ViStatus read = getValue(channelName, size, buffer.get(), options);
        if (read < 0) return read;
        // A result above size means the text has grown: with a size of 8 and an answer of 12, the
        // next pass uses 12 characters. Answers of kLargestText or more are not taken as sizes.
        // Passes 0 to 2 may retry, so there are at most four reads, and the fourth accepts what
        // the buffer holds.
        if (read > size && read < kLargestText && attempt < 3) {
            size = read;
            continue;
        }
        // Ends the text inside the buffer even when the last pass was still too short; the loop
        // condition guarantees a size of at least 2.
        buffer[static_cast<size_t>(size) - 1] = '\0';
        StepStatus status;
        value.assignCString(buffer.get(), status);
        if (status.isError()) return outOfMemory();
        return 0;
    }
    return 0;
}

// Any error empties the list again, so texts of a broken-off walk are never restored.
ViStatus tAPIAttributeString::saveValues(ViInt32 options) {
    clearExportedValues();
    const ViStatus result = forEachInstance([&](const char* name, bool&) -> ViStatus {
        vuhtl::String value;
        const ViStatus read = readWhole(name, options, value);
        if (read < 0) {
            // value has not been handed to the list yet, so it must be freed here.
            value.freeStorage();
            return read;
        }
        StepStatus grow;
        // Moving hands the text's storage to the list instead of copying it. When the list cannot
        // grow, the local string is freed below.
        savedValues_.pushBack(std::move(value), grow);
        if (grow.isError()) {
            value.freeStorage();
            return outOfMemory();
        }
        return read;
    });
    if (result < 0) freeTexts(savedValues_);
    return result;
}

ViStatus tAPIAttributeString::restoreValues(ViInt32 options) {
    size_t next = 0;
    // The n-th instance visited gets the n-th text. Spare instances are left unwritten, and an
    // empty list ends the walk at once with 0.
    return forEachInstance([&](const char* name, bool& stop) -> ViStatus {
        if (next >= savedValues_.size()) {
            stop = true;
            return 0;
        }
        const ViStatus written = setValue(name, savedValues_[next++].c_str(), options);
        if (next >= savedValues_.size()) stop = true;
        return written;
    });
}

}  // namespace vuscopecommon
