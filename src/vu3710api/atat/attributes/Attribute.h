// The typed attribute: identifier, channel name, authorship, dirty flag and the
// default, desired and coerced values, with pointers to its range, getter and
// setter policies (never owned). Writes go through one set core that calls the
// setter hooks, coerces through the range and rolls back on failure.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

#include "atat/attributes/AttributeIdentity.h"
#include "atat/attributes/Getter.h"
#include "atat/attributes/NullGetter.h"
#include "atat/attributes/NullSetter.h"
#include "atat/attributes/Setter.h"
#include "atat/attributes/ValueTypes.h"
#include "atat/ranges/NullRange.h"
#include "atat/ranges/Range.h"
#include "iattr/AttributeInterface.h"

namespace atat {

// Who wrote the desired value last.
enum Authorship : int32_t {
    kAuthorshipDefault = 0,   // built or reset
    kAuthorshipUser = 1,      // setDesired / setValue
    kAuthorshipInternal = 2,  // setDesiredInternal (dependency graph)
};

template <typename T>
class Attribute : public virtual iattr::AttributeInterface<T> {
  public:
    // A null channel name means the whole session (""); a null policy is
    // replaced by the shared null object of the value type.
    Attribute(int32_t identifier, const char* channelName, bool dirty, const T& defaultValue,
              Range<T>* range = nullptr, Getter<T>* getter = nullptr, Setter<T>* setter = nullptr);
    Attribute(const Attribute&) = delete;
    Attribute& operator=(const Attribute&) = delete;
    ~Attribute() override = default;

    iattr::AttributeInterface<T>& getAttributeInterface() override { return *this; }
    int32_t getId() const override { return identifier_; }
    const char* getChannelName() const override { return channelName_.c_str(); }
    int32_t getAuthorship() const { return authorship_; }
    bool isSetByUser() const override { return authorship_ == kAuthorshipUser; }
    bool isSetInternally() const override { return authorship_ == kAuthorshipInternal; }
    bool isDirty() const override { return dirty_; }
    void setDirty(bool dirty) override { dirty_ = dirty; }
    void reset() override;
    void setDesiredInternal(const T& value) override;
    void setCoerced(const T& value) override { coerced_ = value; }
    T getDesired() const override { return desired_; }
    T getCoerced() const override { return coerced_; }
    T getDefault() const override { return default_; }
    void setDesired(const T& value) override;
    T get() override;
    T getApiDesired() const override { return this->getDesired(); }

  protected:
    using SetterHook = void (Setter<T>::*)(iattr::AttributeInterface<T>&);

    // The set core shared by setDesired, setDesiredInternal and reset.
    void applyValue(const T& value, int32_t authorship, bool runHooks, SetterHook preHook,
                    SetterHook postHook);
    // Coerces through the range; a refusal leaves with this attribute's identity.
    T coerceWithIdentity(Range<T>& range, const T& value);

  private:
    int32_t authorship_;
    int32_t identifier_;
    std::string channelName_;
    bool dirty_;
    T default_;
    T desired_;
    T coerced_;
    Range<T>* range_;
    Getter<T>* getter_;
    Setter<T>* setter_;
};

template <typename T>
Attribute<T>::Attribute(int32_t identifier, const char* channelName, bool dirty,
                        const T& defaultValue, Range<T>* range, Getter<T>* getter,
                        Setter<T>* setter)
    : authorship_(kAuthorshipDefault),
      identifier_(identifier),
      channelName_(channelName != nullptr ? channelName : ""),
      dirty_(dirty),
      default_(defaultValue),
      desired_(defaultValue),
      coerced_(defaultValue),
      range_(range != nullptr ? range : &NullRange<T>::instance),
      getter_(getter != nullptr ? getter : &NullGetter<T>::instance),
      setter_(setter != nullptr ? setter : &NullSetter<T>::instance) {}

template <typename T>
void Attribute<T>::reset() {
    applyValue(default_, kAuthorshipDefault, true, &Setter<T>::preReset, &Setter<T>::postReset);
}

template <typename T>
void Attribute<T>::setDesiredInternal(const T& value) {
    applyValue(value, kAuthorshipInternal, false, nullptr, nullptr);
}

template <typename T>
void Attribute<T>::setDesired(const T& value) {
    applyValue(value, kAuthorshipUser, true, &Setter<T>::preSet, &Setter<T>::postSet);
}

template <typename T>
T Attribute<T>::get() {
    getter_->beforeRead(*this);
    getter_->refresh(*this);
    return coerced_;
}

template <typename T>
void Attribute<T>::applyValue(const T& value, int32_t authorship, bool runHooks, SetterHook preHook,
                              SetterHook postHook) {
    // The rollback snapshot is taken on entry, before the pre hook: a failed
    // change or post hook restores the state the request found, also when
    // the request changed nothing and a hook altered the attribute.
    T savedDesired(desired_);
    T savedCoerced(coerced_);
    const int32_t savedAuthorship = authorship_;

    // A refusal here has stored nothing: no rollback, dirty flag untouched.
    if (runHooks) (setter_->*preHook)(*this);

    try {
        // Exact comparison: NaN always changes, -0.0 equals +0.0, case counts.
        if (!(value == desired_ && authorship == authorship_)) {
            desired_ = value;
            coerced_ = coerceWithIdentity(*range_, value);
            authorship_ = authorship;
            this->setDirty(true);
        }
        if (runHooks) (setter_->*postHook)(*this);
    } catch (const std::exception&) {
        desired_ = std::move(savedDesired);
        coerced_ = std::move(savedCoerced);
        authorship_ = savedAuthorship;
        this->setDirty(true);
        throw;
    }
}

template <typename T>
T Attribute<T>::coerceWithIdentity(Range<T>& range, const T& value) {
    try {
        return range.coerce(value);
    } catch (vuerr::ExceptionBase& error) {
        appendAttributeIdentity(error, *this);
        throw;
    }
}

#define VU_DECLARE_ATTRIBUTE(T) extern template class Attribute<T>;
VU_ATTRIBUTE_VALUE_TYPES(VU_DECLARE_ATTRIBUTE)
#undef VU_DECLARE_ATTRIBUTE

}  // namespace atat
