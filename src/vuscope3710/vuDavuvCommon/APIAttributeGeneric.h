// Typed attribute objects: the default value, the saved values and the
// engine's typed functions for one value type (Addr, Boolean, Int32, Int64,
// Real64, Session).
#pragma once

#include "support/vuhtl/Vector.h"
#include "vuDavuvCommon/APIAttribute.h"
#include "vuDavuvCommon/IviAttributeTypes.h"

namespace vuscopecommon {

// Binds one attribute to the engine functions that IviAttributeType<T> supplies for its value
// type. The add methods all end in addToEngine, which registers the attribute with its callbacks
// and flags. getValue and setValue then work on one channel, and the other operations are built on
// them by walking the instances with forEachInstance. saveValues and restoreValues share
// savedValues_ and pair values with instances by position alone, so both walks must meet the
// instances in the same order. The default is kept apart in defaultValue_ and goes back to the
// engine through writeDefault.
template <typename T>
class iAPIAttributeGeneric : public iAPIAttributeTypeless {
  public:
    using Engine = IviAttributeType<T>;
    using Read = typename Engine::Read;
    using Write = typename Engine::Write;

    ~iAPIAttributeGeneric() override { savedValues_.freeStorage(); }

    // hasDefault_ is set whatever the value is, so a default of 0 can be told from no default at
    // all.
    virtual void setDefaultValue(T value) {
        defaultValue_ = value;
        hasDefault_ = 1;
    }
    virtual ViStatus getValue(const char* channelName, T* out, ViInt32 options) {
        return Engine::get(session_, channelName, attributeId_, options, out);
    }
    virtual ViStatus setValue(const char* channelName, T value, ViInt32 options) {
        return Engine::set(session_, channelName, attributeId_, options, value);
    }
    virtual ViStatus setValueOnAllInstances(T value, ViInt32 options) {
        return forEachInstance(
            [&](const char* name, bool&) { return setValue(name, value, options); });
    }
    // The engine add with default value (a reset writes it).
    virtual ViStatus addWithDefault(const char* name, T value, Read read, Write write,
                                    IviRangeTablePtr rangeTable = VI_NULL,
                                    ViInt32 comparePrecision = 0) {
        // The default is stored before the engine is asked, so it stays in the object even when
        // the add fails.
        setDefaultValue(value);
        return addToEngine(name, value, read, write, rangeTable, comparePrecision);
    }
    // The engine add with default 0; a reset ends with callback.
    virtual ViStatus addWithResetCallback(const char* name, Read read, Write write,
                                          AttributeResetCallback callback,
                                          IviRangeTablePtr rangeTable = VI_NULL,
                                          ViInt32 comparePrecision = 0) {
        // Only the callback is remembered here. The T{} goes to the engine alone; defaultValue_
        // and hasDefault_ keep what they held.
        setResetCallback(callback);
        return addToEngine(name, T{}, read, write, rangeTable, comparePrecision);
    }
    virtual ViStatus addReadOnly(const char* name, Read read, IviRangeTablePtr rangeTable = VI_NULL,
                                 ViInt32 comparePrecision = 0) {
        // A null write callback goes to the engine, and no default is recorded in the object.
        return addToEngine(name, T{}, read, VI_NULL, rangeTable, comparePrecision);
    }

    void clearExportedValues() override {
        exported_ = 0;
        savedValues_.freeStorage();
    }
    // Replaces whatever was saved before. After an error the list is empty, so a caller finds
    // either the values of a completed walk or none.
    ViStatus saveValues(ViInt32 options) override {
        clearExportedValues();
        const ViStatus result = forEachInstance([&](const char* name, bool&) -> ViStatus {
            T value{};
            const ViStatus read = getValue(name, &value, options);
            if (read < 0) return read;
            vuerr::Status grow;
            savedValues_.pushBack(value, grow);
            // The outcome is taken out before release gives up what the status holds; the status
            // must be released on the good path too.
            const bool failed = grow.isError();
            grow.release();
            if (failed) return outOfMemory();
            // A warning of the read is handed on to the walk instead of being turned into 0.
            return read;
        });
        // A partly filled list would look like a valid save to hasNoSavedValues and would be
        // written back to the first instances.
        if (result < 0) savedValues_.freeStorage();
        return result;
    }
    // Writes the values back by position. With 2 saved values and 4 instances, the first two
    // instances are written, and stop is set at the second because next has reached 2. The list
    // itself is kept, so it can be restored again.
    ViStatus restoreValues(ViInt32 options) override {
        size_t next = 0;
        return forEachInstance([&](const char* name, bool& stop) -> ViStatus {
            // Reached with an empty list: the first visit ends the walk without writing and
            // without an error.
            if (next >= savedValues_.size()) {
                stop = true;
                return 0;
            }
            // next advances whether or not the write succeeds, so a value stays tied to its own
            // instance.
            const ViStatus written = setValue(name, savedValues_[next++], options);
            if (next >= savedValues_.size()) stop = true;
            return written;
        });
    }
    bool hasNoSavedValues() const override { return savedValues_.empty(); }

    // The saved values, in instance order.
    const vuhtl::Vector<T>& savedValues() const { return savedValues_; }

  protected:
    using iAPIAttributeTypeless::iAPIAttributeTypeless;

    ViStatus writeDefault(const char* channelName, ViInt32 options) override {
        return setValue(channelName, defaultValue_, options);
    }
    ViStatus addToEngine(const char* name, T value, Read read, Write write,
                         IviRangeTablePtr rangeTable, ViInt32 comparePrecision) {
        // iviFlags is virtual, so a derived class changes the flags of every add method by
        // overriding it.
        return Engine::add(session_, repCapName_, attributeId_, name, value, iviFlags(), read, write,
                           rangeTable, comparePrecision);
    }

    // Stays T{} until setDefaultValue is called; hasDefault_ tells the two cases apart.
    T defaultValue_{};
    vuhtl::Vector<T> savedValues_;
};

// Each use makes a distinct class whose constructor only passes its arguments on, so the behaviour
// stays in the template.
#define VU_TYPED_API_ATTRIBUTE(Class, Type)                                   \
    class Class : public iAPIAttributeGeneric<Type> {                         \
      public:                                                                 \
        Class(ViSession session, ViAttr attributeId, const char* repCapName)  \
            : iAPIAttributeGeneric<Type>(session, attributeId, repCapName) {} \
    };

VU_TYPED_API_ATTRIBUTE(tAPIAttributeBool, ViBoolean)
VU_TYPED_API_ATTRIBUTE(tAPIAttributeI32, ViInt32)
VU_TYPED_API_ATTRIBUTE(tAPIAttributeI64, ViInt64)
VU_TYPED_API_ATTRIBUTE(tAPIAttributeR64, ViReal64)
VU_TYPED_API_ATTRIBUTE(tAPIAttributeSession, ViSession)
#undef VU_TYPED_API_ATTRIBUTE

// An address attribute: hidden from the user besides the usual flags.
class tAPIAttributeAddr : public iAPIAttributeGeneric<ViAddr> {
  public:
    tAPIAttributeAddr(ViSession session, ViAttr attributeId, const char* repCapName)
        : iAPIAttributeGeneric<ViAddr>(session, attributeId, repCapName) {}
    // Adds the hidden bit to the base flags instead of replacing them. addToEngine picks it up
    // when the attribute is registered, so a later change here has no effect on an attribute
    // already added.
    IviAttrFlags iviFlags() const override { return iAPIAttributeTypeless::iviFlags() | kIviHidden; }
};

}  // namespace vuscopecommon
