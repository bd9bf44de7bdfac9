// Abstract parser of DriverSetup texts and of the option strings that carry them.
#pragma once

#include <cstdint>

#include "support/status/Status.h"
#include "support/vuhtl/String.h"

namespace vuslid {

// Declares the contract for reading a DriverSetup text: tags are registered with addTag, a text is
// parsed against them, and the typed getters then look values up by tag. In DriverSetupParser a
// getter raises -52003 before a successful parse or for a tag that was not registered, so that
// order matters. The option string methods handle the outer string that carries the DriverSetup
// text and the session language.
class DriverSetupParserInterface {
  public:
    virtual ~DriverSetupParserInterface() = default;

    virtual void addTag(const char* tag, vuerr::Status& status) = 0;
    virtual void parseStrict(const char* text, vuerr::Status& status) = 0;
    virtual void parse(const char* text, bool strict, vuerr::Status& status) = 0;
    virtual int32_t getValueString(const char* tag, char* buffer, int32_t bufferSize, bool& found,
                                   vuerr::Status& status) = 0;
    virtual void getInt64(const char* tag, int64_t& value, bool& found, vuerr::Status& status) = 0;
    virtual void getUInt64(const char* tag, uint64_t& value, bool& found,
                           vuerr::Status& status) = 0;
    virtual void getInt32(const char* tag, int32_t& value, bool& found, vuerr::Status& status) = 0;
    virtual void getUInt32(const char* tag, uint32_t& value, bool& found,
                           vuerr::Status& status) = 0;
    virtual void getBoolean(const char* tag, bool& value, bool& found, vuerr::Status& status) = 0;
    virtual void getAutoCloseBehavior(const char* tag, int32_t& value, bool& found,
                                      vuerr::Status& status) = 0;
    virtual void getCoexistenceBehavior(const char* tag, int32_t& value, bool& found,
                                        vuerr::Status& status) = 0;
    // No sizes are passed, so the caller must supply room for what DriverSetupParser declares: 16
    // characters for language and 512 for options, each including the NUL.
    virtual void parseOptionStringIntoBuffers(const char* optionString, char* language,
                                              char* options, vuerr::Status& status) = 0;
    virtual void parseOptionString(const char* optionString, vuhtl::String& language,
                                   vuhtl::String* options, vuerr::Status& status) = 0;
    virtual void extractDriverSetup(const char* optionString, vuhtl::String& driverSetup,
                                    vuerr::Status& status) = 0;
};

}  // namespace vuslid
