// The attribute object of a string attribute: default text, saved texts of
// any length and the engine's string functions.
#pragma once

#include "support/vuhtl/String.h"
#include "support/vuhtl/Vector.h"
#include "vuDavuvCommon/APIAttribute.h"

namespace vuscopecommon {

class tAPIAttributeString : public iAPIAttributeTypeless {
  public:
    tAPIAttributeString(ViSession session, ViAttr attributeId, const char* repCapName)
        : iAPIAttributeTypeless(session, attributeId, repCapName) {}
    ~tAPIAttributeString() override;

    // Copies value (null clears it); 0xBFFF003C with error information
    // and no default without memory.
    virtual ViStatus setDefaultValue(const char* value);
    virtual ViStatus addWithDefault(const char* name, const char* value,
                                    ReadAttrViString_CallbackPtr read,
                                    WriteAttrViString_CallbackPtr write);
    virtual ViStatus addWithResetCallback(const char* name, ReadAttrViString_CallbackPtr read,
                                          WriteAttrViString_CallbackPtr write,
                                          AttributeResetCallback callback);
    virtual ViStatus addReadOnly(const char* name, ReadAttrViString_CallbackPtr read);
    virtual ViStatus getValue(const char* channelName, ViInt32 bufferSize, ViChar* buffer,
                              ViInt32 options);
    virtual ViStatus setValue(const char* channelName, const char* value, ViInt32 options);
    virtual ViStatus setValueOnAllInstances(const char* value, ViInt32 options);

    void clearExportedValues() override;
    // Saves each value whole (the engine is asked for its size first).
    ViStatus saveValues(ViInt32 options) override;
    ViStatus restoreValues(ViInt32 options) override;
    bool hasNoSavedValues() const override { return savedValues_.empty(); }

    const vuhtl::Vector<vuhtl::String>& savedValues() const { return savedValues_; }

  protected:
    ViStatus writeDefault(const char* channelName, ViInt32 options) override;

  private:
    ViStatus addToEngine(const char* name, ReadAttrViString_CallbackPtr read,
                         WriteAttrViString_CallbackPtr write);
    // Reads the whole value of one instance into value.
    ViStatus readWhole(const char* channelName, ViInt32 options, vuhtl::String& value);

    vuhtl::String defaultValue_;
    vuhtl::Vector<vuhtl::String> savedValues_;
};

}  // namespace vuscopecommon
