/*
 * Reads and writes registry attributes for a caller that uses the external library's identifiers
 * and collects errors in a status. An identifier goes through the alias table in bindings_, then
 * to the registry under the identifier found there. Only the single int32 and string accessors
 * look at the alias's translate flag and hand flagged ones to the converting helpers; the other
 * types and the string lists use the alias for its target alone. A status that is null or already
 * negative stops an accessor before it touches the registry, so calls can be chained and the first
 * error survives.
 */
#include "vusdo/lockStep/LockstepAttributeControllerImpl.h"

#include <utility>

#include "atat/translateException/translateException.h"
#include "vusdo/lockStep/LockstepUtilities.h"

namespace {

constexpr const char* kSource = "vusdo/lockStep/LockstepAttributeControllerImpl";

// A null status counts as failed, so code past this check may dereference status freely. Zero and
// positive codes let the call go on.
bool failed(const vuerr::Status* status) noexcept {
    return status == nullptr || status->code < 0;
}

}  // namespace

// The unconverted write. An identifier that is no alias comes back from lookup unchanged, so both
// kinds take the same path: 4885 writes attribute 1150090, while 1150090 itself stays 1150090.
// What the lookup, the registry or setValue throws ends up in status.
template <typename T>
void LockstepAttributeControllerImpl::plainSet(const char* channel, int32_t id, T value,
                                               vuerr::Status* status) {
    if (failed(status)) return;
    try {
        const int32_t bound = bindings_->lookup(id).identifier;
        registry_->getPublicAPIAttribute<T>(bound, channel).setValue(std::move(value));
    } catch (...) {
        atat::translateException(status);
    }
}

// The unconverted read. T selects the registry's attribute type and must be named by the caller,
// since no parameter carries it; Out follows from the pointer. When the attribute can't be found
// or read, the exception comes before the assignment and *value keeps its old content.
template <typename T, typename Out>
void LockstepAttributeControllerImpl::plainGet(const char* channel, int32_t id, Out* value,
                                               vuerr::Status* status) {
    if (failed(status)) return;
    try {
        // Checked inside the try, so that a null pointer is reported through status like a failed
        // read.
        vusdo::lockStep::requireArgument(value, kSource, __LINE__);
        const int32_t bound = bindings_->lookup(id).identifier;
        *value = registry_->getPublicAPIAttribute<T>(bound, channel).getValue();
    } catch (...) {
        atat::translateException(status);
    }
}

void LockstepAttributeControllerImpl::hasAttribute(const char* channel, int32_t id, bool* exists,
                                                   vuerr::Status* status) {
    // Tested before status because the answer is written even when status has already failed. An
    // earlier error is kept: the null pointer is reported only into a status that has none.
    if (exists == nullptr) {
        if (!failed(status)) vusdo::lockStep::reportNullArgument(kSource, __LINE__, status);
        return;
    }
    *exists = false;
    // With a failed status the caller still gets a definite false, without the registry being
    // asked.
    if (failed(status)) return;
    *exists = registry_->contains(bindings_->lookup(id).identifier, channel);
}

void LockstepAttributeControllerImpl::setAttributeBool(const char* channel, int32_t id, bool value,
                                                       vuerr::Status* status) {
    plainSet<bool>(channel, id, value, status);
}

void LockstepAttributeControllerImpl::setAttributeDouble(const char* channel, int32_t id,
                                                         double value, vuerr::Status* status) {
    plainSet<double>(channel, id, value, status);
}

void LockstepAttributeControllerImpl::setAttributeInt32(const char* channel, int32_t id,
                                                        int32_t value, vuerr::Status* status) {
    if (failed(status)) return;
    const AliasedAttributeMap::Target target = bindings_->lookup(id);
    // The helper gets both identifiers, the alias as well as its target. For 5145 that is id 5145
    // with target 1250012.
    if (target.translate) {
        vusdo::lockStep::setConvertedInt32(*registry_, channel, id, target.identifier, &value,
                                           status);
    } else {
        // Takes the original id, not the target, because plainSet does its own lookup.
        plainSet<int>(channel, id, value, status);
    }
}

void LockstepAttributeControllerImpl::setAttributeUInt32(const char* channel, int32_t id,
                                                         uint32_t value, vuerr::Status* status) {
    plainSet<unsigned int>(channel, id, value, status);
}

void LockstepAttributeControllerImpl::setAttributeUInt64(const char* channel, int32_t id,
                                                         uint64_t value, vuerr::Status* status) {
    plainSet<unsigned long>(channel, id, value, status);
}

void LockstepAttributeControllerImpl::setAttributeString(const char* channel, int32_t id,
                                                         const char* value, vuerr::Status* status) {
    // Tested here although the setters below test again: a failed status must not be overwritten
    // by a complaint about a null value.
    if (failed(status)) return;
    std::string text;
    try {
        // Must come before the assignment, since building a std::string from a null pointer is
        // undefined.
        vusdo::lockStep::requireArgument(value, kSource, __LINE__);
        text = value;
    } catch (...) {
        atat::translateException(status);
        return;
    }
    const AliasedAttributeMap::Target target = bindings_->lookup(id);
    if (target.translate) {
        vusdo::lockStep::setConvertedString(*registry_, channel, id, target.identifier, text,
                                            status);
    } else {
        setStringValue(channel, id, text, status);
    }
}

// The list is stored as one joined string. The translate flag isn't consulted: written through
// 5172, the text reaches attribute 1250013 unconverted, whereas setAttributeString would convert
// it.
void LockstepAttributeControllerImpl::setAttributeStringList(const char* channel, int32_t id,
                                                             const char* const* items, size_t count,
                                                             vuerr::Status* status) {
    if (failed(status)) return;
    std::string text;
    try {
        text = vusdo::lockStep::joinStringList(items, count);
    } catch (...) {
        atat::translateException(status);
        return;
    }
    setStringValue(channel, id, text, status);
}

void LockstepAttributeControllerImpl::getAttributeBool(const char* channel, int32_t id, bool* value,
                                                       vuerr::Status* status) {
    plainGet<bool>(channel, id, value, status);
}

void LockstepAttributeControllerImpl::getAttributeDouble(const char* channel, int32_t id,
                                                         double* value, vuerr::Status* status) {
    plainGet<double>(channel, id, value, status);
}

// Mirrors setAttributeInt32, so a value written through a translated alias is also read back
// through the conversion.
void LockstepAttributeControllerImpl::getAttributeInt32(const char* channel, int32_t id,
                                                        int32_t* value, vuerr::Status* status) {
    if (failed(status)) return;
    const AliasedAttributeMap::Target target = bindings_->lookup(id);
    if (target.translate) {
        vusdo::lockStep::getConvertedInt32(*registry_, channel, id, target.identifier, value,
                                           status);
    } else {
        plainGet<int>(channel, id, value, status);
    }
}

void LockstepAttributeControllerImpl::getAttributeUInt32(const char* channel, int32_t id,
                                                         uint32_t* value, vuerr::Status* status) {
    plainGet<unsigned int>(channel, id, value, status);
}

void LockstepAttributeControllerImpl::getAttributeUInt64(const char* channel, int32_t id,
                                                         uint64_t* value, vuerr::Status* status) {
    plainGet<unsigned long>(channel, id, value, status);
}

void LockstepAttributeControllerImpl::getAttributeString(const char* channel, int32_t id,
                                                         void* context,
                                                         quorinch::TextCallback callback,
                                                         vuerr::Status* status) {
    if (failed(status)) return;
    // Refused before the read, so without a callback no attribute is touched.
    if (callback == nullptr) {
        vusdo::lockStep::reportNullArgument(kSource, __LINE__, status);
        return;
    }
    std::string text;
    const AliasedAttributeMap::Target target = bindings_->lookup(id);
    if (target.translate) {
        vusdo::lockStep::getConvertedString(*registry_, channel, id, target.identifier, &text,
                                            status);
    } else {
        getStringValue(channel, id, &text, status);
    }
    // Delivered once in every case; a failed read delivers the empty text.
    if (status->code < 0) text.clear();
    // The pointer refers to a local string and is valid only during the callback, which must copy
    // what it wants to keep. The callback also receives the status, possibly already negative, and
    // can so tell a failed read from an attribute that is really empty.
    callback(context, text.c_str(), text.size(), status);
}

void LockstepAttributeControllerImpl::getAttributeStringList(const char* channel, int32_t id,
                                                             void* context,
                                                             quorinch::ListCallback callback,
                                                             vuerr::Status* status) {
    if (failed(status)) return;
    std::string text;
    getStringValue(channel, id, &text, status);
    // Unlike getAttributeString, a failed read ends here without calling back. As the callback is
    // checked only afterwards, a read error takes precedence over a null callback.
    if (status->code < 0) return;
    if (callback == nullptr) {
        vusdo::lockStep::reportNullArgument(kSource, __LINE__, status);
        return;
    }
    try {
        // Splits the text that setAttributeStringList joined; an exception during delivery also
        // ends up in status.
        vusdo::lockStep::deliverStringList(text, context, callback, status);
    } catch (...) {
        atat::translateException(status);
    }
}

// Same behaviour as the plain uint64 setter, alias lookup included.
void LockstepAttributeControllerImpl::setAttributeUInt64Extra(const char* channel, int32_t id,
                                                              uint64_t value,
                                                              vuerr::Status* status) {
    setAttributeUInt64(channel, id, value, status);
}

void LockstepAttributeControllerImpl::getAttributeUInt64Extra(const char* channel, int32_t id,
                                                              uint64_t* value,
                                                              vuerr::Status* status) {
    getAttributeUInt64(channel, id, value, status);
}

// Shared by the string and list setters. The by-value parameter of plainSet makes a copy here, so
// moving from it leaves the caller's text intact.
void LockstepAttributeControllerImpl::setStringValue(const char* channel, int32_t id,
                                                     const std::string& value,
                                                     vuerr::Status* status) {
    plainSet<std::string>(channel, id, value, status);
}

void LockstepAttributeControllerImpl::getStringValue(const char* channel, int32_t id,
                                                     std::string* value, vuerr::Status* status) {
    plainGet<std::string>(channel, id, value, status);
}
