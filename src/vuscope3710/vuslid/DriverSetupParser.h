// Parser of a DriverSetup text ("Tag:value;Tag:value") into a table of tags and
// values, with typed getters, and of the option string that carries it
// ("Simulate=1,DriverSetup=...") including the session language item.
#pragma once

#include <string_view>

#include "support/vuhtl/Vector.h"
#include "vuslid/DriverSetupParserInterface.h"

namespace vuslid {

class DriverSetupParser final : public DriverSetupParserInterface {
  public:
    // Buffer sizes of parseOptionStringIntoBuffers (characters plus the NUL).
    static constexpr size_t kLanguageBufferSize = 16;
    static constexpr size_t kOptionsBufferSize = 512;

    DriverSetupParser() = default;
    DriverSetupParser(const DriverSetupParser&) = delete;
    DriverSetupParser& operator=(const DriverSetupParser&) = delete;

    void addTag(const char* tag, vuerr::Status& status) override;
    void parseStrict(const char* text, vuerr::Status& status) override;
    void parse(const char* text, bool strict, vuerr::Status& status) override;
    int32_t getValueString(const char* tag, char* buffer, int32_t bufferSize, bool& found,
                           vuerr::Status& status) override;
    void getInt64(const char* tag, int64_t& value, bool& found, vuerr::Status& status) override;
    void getUInt64(const char* tag, uint64_t& value, bool& found, vuerr::Status& status) override;
    void getInt32(const char* tag, int32_t& value, bool& found, vuerr::Status& status) override;
    void getUInt32(const char* tag, uint32_t& value, bool& found, vuerr::Status& status) override;
    void getBoolean(const char* tag, bool& value, bool& found, vuerr::Status& status) override;
    void getAutoCloseBehavior(const char* tag, int32_t& value, bool& found,
                              vuerr::Status& status) override;
    void getCoexistenceBehavior(const char* tag, int32_t& value, bool& found,
                                vuerr::Status& status) override;
    void parseOptionStringIntoBuffers(const char* optionString, char* language, char* options,
                                      vuerr::Status& status) override;
    void parseOptionString(const char* optionString, vuhtl::String& language,
                           vuhtl::String* options, vuerr::Status& status) override;
    void extractDriverSetup(const char* optionString, vuhtl::String& driverSetup,
                            vuerr::Status& status) override;

  private:
    struct Entry {
        vuhtl::String tag;
        vuhtl::String value;  // empty: not given
    };

    Entry* find(std::string_view tag) noexcept;
    // The entry of a getter's tag: -52003 before a successful parse or for a tag
    // the table does not hold.
    const Entry* lookup(const char* tag, vuerr::Status& status) noexcept;
    // Converts the value of tag with convert; a refused value raises 0xBFFA004C
    // with the usage entry usageKey = the value.
    template <typename T, typename Convert>
    void getConverted(const char* tag, T& value, bool& found, const char* usageKey,
                      Convert convert, vuerr::Status& status);
    // Maps the value of tag onto the index of one of words (ASCII case ignored).
    template <size_t N>
    void getBehavior(const char* tag, int32_t& value, bool& found, int32_t fallback,
                     const char* const (&words)[N], const char* usageKey, vuerr::Status& status);

    vuhtl::Vector<Entry> table_;
    bool parsed_ = false;
};

// Where the DriverSetup value lies in a trimmed option string: the item's start
// (its name) and the value's start and end. A text without '=' is a bare
// DriverSetup text: item and value start at 0.
struct DriverSetupLocation {
    bool found = false;
    size_t itemStart = 0;
    size_t valueStart = 0;
    size_t valueEnd = 0;
};
DriverSetupLocation locateDriverSetup(std::string_view trimmedOptionString) noexcept;

}  // namespace vuslid
