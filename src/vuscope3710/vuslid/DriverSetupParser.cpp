// The DriverSetup and option-string grammar.
#include "vuslid/DriverSetupParser.h"

#include <cstring>
#include <utility>

#include "support/vuapal/Utf8Compare.h"
#include "vuslid/SidlErrors.h"
#include "vuslid/utilities/parserStringUtils.h"

namespace vuslid {

namespace {

constexpr std::string_view kDriverSetupName = "DriverSetup";
constexpr std::string_view kLanguageName = "Language";

// A null pointer reads as empty text, because building a string_view from null is undefined. The
// parser's entry points rely on this when they pass a caller's C string straight to trimView.
std::string_view viewOf(const char* text) noexcept {
    return text ? std::string_view(text) : std::string_view();
}

std::string_view viewOf(const vuhtl::String& text) noexcept {
    return {text.c_str(), text.size()};
}

// Raises code with a usage entry whose value is a copy of text (the view need
// not end in a NUL).
void raiseWithUsage(vuerr::Status& status, const SidlCode& code, const char* key,
                    std::string_view text, const char* file, uint32_t line) noexcept {
    vuerr::Status copyStatus;
    auto copy = vuhtl::String::constructFromBuffer(text.data(), text.size(), copyStatus);
    // When the text cannot be copied, kMemoryFull is raised in place of code, so the caller still
    // ends with an error in status. The copy's own status is released first and its content
    // dropped.
    if (copyStatus.isError()) {
        copyStatus.release();
        raiseSidl(status, kMemoryFull, file, line);
        return;
    }
    raiseSidl(status, code, file, line, SidlEntry::usage(key, copy.c_str()));
}

// The Language item of a DriverSetup text: its tag must stand at an item start
// (the text's start, or after ';' and blanks), be followed by blanks and ':'
// and by at least one character.
struct LanguageItem {
    bool found = false;
    size_t start = 0;       // of "Language"
    size_t terminator = 0;  // position of the ';' that ends it, or the length
    std::string_view language;
};

// Takes the first hit that meets the item rules. In "Language: de; Model:3710" the tag starts at
// 0, the colon is at 8 and the terminator at 12, which gives "de" after trimming.
LanguageItem findLanguageItem(std::string_view setup) noexcept {
    LanguageItem item;
    // A rejected hit does not end the search, which resumes one character further on. In
    // "MyLanguage:x;Language:de" the hit at 2 is inside another tag and is skipped, and the one at
    // 13 is taken.
    for (size_t a = findNoCase(setup, kLanguageName); a != npos;
         a = findNoCase(setup, kLanguageName, a + 1)) {
        if (!atItemStart(setup, a)) continue;
        size_t colon = a + kLanguageName.size();
        while (colon < setup.size() && setup[colon] == ' ') ++colon;
        // A bare "Language:" at the very end is no item, but "Language:;" is one, with an empty
        // language.
        if (colon >= setup.size() || setup[colon] != ':' || colon + 1 >= setup.size()) continue;
        size_t terminator = colon + 1;
        while (terminator < setup.size() && setup[terminator] != ';') ++terminator;
        item.found = true;
        item.start = a;
        item.terminator = terminator;
        item.language = trimView(setup.substr(colon + 1, terminator - colon - 1));
        return item;
    }
    return item;
}

}  // namespace

// Returns positions in text, not copies, so they hold for that same text alone. In "Simulate=1,
// DriverSetup=Model:3710" the item starts at 12 and its value covers 24 up to 34.
DriverSetupLocation locateDriverSetup(std::string_view text) noexcept {
    DriverSetupLocation location;
    // Text without any '=' cannot be a list of options, so the whole of it is taken as the
    // DriverSetup value.
    if (text.find('=') == std::string_view::npos) {
        location = {true, 0, 0, text.size()};
        return location;
    }
    // Only an option whose name is DriverSetup counts: the name must open an
    // item of the comma-separated list and be followed by '='.
    size_t position = 0;
    while (position <= text.size()) {
        size_t itemEnd = text.find(',', position);
        if (itemEnd == std::string_view::npos) itemEnd = text.size();
        const size_t start = skipBlanks(text, position);
        // The start < itemEnd test comes first because the subtraction after it is unsigned and
        // would wrap for a blank last item.
        if (start < itemEnd && itemEnd - start >= kDriverSetupName.size() &&
            equalsNoCase(text.substr(start, kDriverSetupName.size()), kDriverSetupName)) {
            // Blanks may stand between the name and '='. A longer name such as DriverSetupX fails
            // here, as the next character is not '='.
            const size_t equal = skipBlanks(text, start + kDriverSetupName.size());
            if (equal < itemEnd && text[equal] == '=') {
                // The value ends at the item's comma, so a DriverSetup value cannot itself contain
                // one.
                location = {true, start, equal + 1, itemEnd};
                return location;
            }
        }
        // When the last item ends at text.size(), this steps one past it and ends the loop.
        position = itemEnd + 1;
    }
    return location;
}

// Compares without regard to case, so "model" finds an entry declared as "Model". The result
// points into table_, and parse finishes with it before adding another entry.
DriverSetupParser::Entry* DriverSetupParser::find(std::string_view tag) noexcept {
    for (Entry& entry : table_) {
        const std::string_view held = viewOf(entry.tag);
        if (utf8_compareCaseInsensitive(held.data(), held.data() + held.size(), tag.data(),
                                        tag.data() + tag.size()) == 0)
            return &entry;
    }
    return nullptr;
}

// Declares a tag with an empty value, which is how the getters tell a known but absent tag from an
// unknown one. Tags must be declared before a strict parse, which refuses those it does not find.
void DriverSetupParser::addTag(const char* tag, vuerr::Status& status) {
    if (status.isError()) return;
    const std::string_view trimmed = trimView(viewOf(tag));
    // An empty or repeated tag is a mistake of the calling code, not of the user's text, hence
    // kSoftwareFault.
    if (trimmed.empty() || find(trimmed) != nullptr) {
        VUSLID_RAISE(status, kSoftwareFault);
        return;
    }
    Entry entry;
    entry.tag.assign(trimmed.data(), trimmed.size(), status);
    table_.pushBack(std::move(entry), status);
}

void DriverSetupParser::parseStrict(const char* text, vuerr::Status& status) {
    parse(text, true, status);
}

// Fills table_ from "tag:value;tag:value". With strict set, a tag that was not declared is an
// error; otherwise it is added. Entries stored before a failure stay in the table, and values from
// an earlier parse are not cleared here.
void DriverSetupParser::parse(const char* text, bool strict, vuerr::Status& status) {
    if (status.isError()) return;
    const std::string_view setup = trimView(viewOf(text));
    if (setup.empty()) {
        // Empty text counts as parsed, so the getters then report declared tags as not found
        // instead of raising a fault.
        parsed_ = true;
        return;
    }
    if (strict && table_.empty()) {
        VUSLID_RAISE(status, kSoftwareFault);
        return;
    }
    // This grammar expects the bare value of DriverSetup. A whole option string has to go through
    // extractDriverSetup first.
    if (setup.find('=') != std::string_view::npos) {
        VUSLID_RAISE(status, kBadOptionValue, SidlEntry::elaboration("kSidlSetupContainsEqual"));
        return;
    }
    if (setup.find(':') == std::string_view::npos) {
        VUSLID_RAISE(status, kBadOptionValue, SidlEntry::elaboration("kSidlSetupNotParsed"));
        return;
    }
    size_t position = 0;
    while (position < setup.size()) {
        std::string_view tag;
        std::string_view value;
        if (!nextToken(setup, position, setup.size(), ':', tag, status)) return;
        // An entry without ':' or with nothing after it is named (a text
        // that holds no tag, such as a second ';', is not).
        size_t valueEnd = position;
        while (valueEnd < setup.size() && setup[valueEnd] != ';') ++valueEnd;
        if (position >= setup.size() || trimView(setup.substr(position, valueEnd - position)).empty()) {
            if (tag.find(';') != std::string_view::npos)
                VUSLID_RAISE(status, kBadOptionValue);
            else
                raiseWithUsage(status, kBadOptionValue, "kSidlTagWithoutValue", tag, __FILE__,
                               __LINE__);
            return;
        }
        if (!nextToken(setup, position, setup.size(), ';', value, status)) return;
        Entry* entry = find(tag);
        // Stored values come from non-blank text, so a value already present means the tag was
        // seen before. "Model:1;model:2" is refused at its second item, since find ignores case.
        if (entry != nullptr && !entry->value.empty()) {
            raiseWithUsage(status, kBadOptionValue, "kSidlRepeatedTag", tag, __FILE__, __LINE__);
            return;
        }
        if (entry != nullptr) {
            entry->value.assign(value.data(), value.size(), status);
            if (status.isError()) return;
            continue;
        }
        if (strict) {
            raiseWithUsage(status, kBadOptionValue, "kSidlInvalidTag", tag, __FILE__, __LINE__);
            return;
        }
        // An undeclared tag joins the table, so later lookups and the repeat check treat it like a
        // declared one.
        Entry added;
        added.tag.assign(tag.data(), tag.size(), status);
        added.value.assign(value.data(), value.size(), status);
        table_.pushBack(std::move(added), status);
        if (status.isError()) return;
    }
    // Reached when every item was accepted; each error path returns before it.
    parsed_ = true;
}

// Gives null with a fault in status when nothing has been parsed or the tag is not in table_. An
// entry with an empty value is returned as it is, and the getters turn that into found = false
// without an error.
const DriverSetupParser::Entry* DriverSetupParser::lookup(const char* tag,
                                                          vuerr::Status& status) noexcept {
    if (status.isError()) return nullptr;
    const Entry* entry = parsed_ ? find(trimView(viewOf(tag))) : nullptr;
    if (entry == nullptr) VUSLID_RAISE(status, kSoftwareFault);
    return entry;
}

// Returns the text's length when it was copied, otherwise the buffer size needed with its NUL. For
// "3710", a buffer of 5 is filled and 4 returned; a buffer of 4 is left untouched and 5 returned.
// A result not below bufferSize thus means that nothing was copied, unless found is false.
int32_t DriverSetupParser::getValueString(const char* tag, char* buffer, int32_t bufferSize,
                                          bool& found, vuerr::Status& status) {
    found = false;
    const Entry* entry = lookup(tag, status);
    if (entry == nullptr || entry->value.empty()) return 0;
    found = true;
    const size_t n = entry->value.size();
    // bufferSize is tested for being positive before the cast, as a negative size would become a
    // huge unsigned one.
    if (buffer != nullptr && bufferSize > 0 && n < static_cast<size_t>(bufferSize)) {
        std::memcpy(buffer, entry->value.c_str(), n + 1);
        return static_cast<int32_t>(n);
    }
    return n + 1 > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(n + 1);
}

// Shared by the number and boolean getters. After a refused conversion found is true while value
// stays T{}, so callers must check status before using value.
template <typename T, typename Convert>
void DriverSetupParser::getConverted(const char* tag, T& value, bool& found, const char* usageKey,
                                     Convert convert, vuerr::Status& status) {
    found = false;
    value = T{};
    const Entry* entry = lookup(tag, status);
    if (entry == nullptr || entry->value.empty()) return;
    found = true;
    // The conversion's own error is replaced by one that names the value.
    vuerr::Status conversion;
    const T converted = convert(viewOf(entry->value), conversion);
    const bool refused = conversion.isError();
    conversion.release();
    if (refused) {
        VUSLID_RAISE(status, kBadOptionValue, SidlEntry::usage(usageKey, entry->value.c_str()));
        return;
    }
    value = converted;
}

void DriverSetupParser::getInt64(const char* tag, int64_t& value, bool& found,
                                 vuerr::Status& status) {
    getConverted(tag, value, found, "kSidlNotInteger", parseInt64, status);
}

void DriverSetupParser::getUInt64(const char* tag, uint64_t& value, bool& found,
                                  vuerr::Status& status) {
    getConverted(tag, value, found, "kSidlNotInteger", parseUInt64, status);
}

void DriverSetupParser::getInt32(const char* tag, int32_t& value, bool& found,
                                 vuerr::Status& status) {
    getConverted(tag, value, found, "kSidlNotInteger", parseInt32, status);
}

void DriverSetupParser::getUInt32(const char* tag, uint32_t& value, bool& found,
                                  vuerr::Status& status) {
    getConverted(tag, value, found, "kSidlNotInteger", parseUInt32, status);
}

void DriverSetupParser::getBoolean(const char* tag, bool& value, bool& found,
                                   vuerr::Status& status) {
    getConverted(tag, value, found, "kSidlNotBoolean", parseBoolean, status);
}

// The position of the matching word is the result, so the order of words defines the numbers and
// must not change. An absent value gives fallback with found false; an unknown word also leaves
// fallback but sets found and raises an error.
template <size_t N>
void DriverSetupParser::getBehavior(const char* tag, int32_t& value, bool& found, int32_t fallback,
                                    const char* const (&words)[N], const char* usageKey,
                                    vuerr::Status& status) {
    found = false;
    value = fallback;
    const Entry* entry = lookup(tag, status);
    if (entry == nullptr || entry->value.empty()) return;
    found = true;
    for (size_t i = 0; i < N; ++i) {
        if (equalsNoCase(viewOf(entry->value), words[i])) {
            value = static_cast<int32_t>(i);
            return;
        }
    }
    VUSLID_RAISE(status, kBadOptionValue, SidlEntry::usage(usageKey, entry->value.c_str()));
}

void DriverSetupParser::getAutoCloseBehavior(const char* tag, int32_t& value, bool& found,
                                             vuerr::Status& status) {
    // The words stand for 0, 1 and 2, and the fallback 1 is SameProcess.
    static constexpr const char* kWords[] = {"Never", "SameProcess", "AnyProcess"};
    getBehavior(tag, value, found, 1, kWords, "Invalid value for AutoCloseBehavior", status);
}

void DriverSetupParser::getCoexistenceBehavior(const char* tag, int32_t& value, bool& found,
                                               vuerr::Status& status) {
    static constexpr const char* kWords[] = {"RespectAutoCloseBehavior",
                                             "AllowSessionOverlapSameProcess"};
    getBehavior(tag, value, found, 0, kWords, "Invalid value for CoexistenceBehavior", status);
}

// Leaves driverSetup untouched when the options are empty or hold no DriverSetup item. The value
// is copied untrimmed, as parse trims it.
void DriverSetupParser::extractDriverSetup(const char* optionString, vuhtl::String& driverSetup,
                                           vuerr::Status& status) {
    if (status.isError()) return;
    const std::string_view options = trimView(viewOf(optionString));
    if (options.empty()) return;
    const DriverSetupLocation location = locateDriverSetup(options);
    if (!location.found) return;
    driverSetup.assign(options.data() + location.valueStart,
                       location.valueEnd - location.valueStart, status);
}

// Splits the Language item off: its value goes to language, and options, if wanted, receives the
// trimmed text without it. An absent item leaves language empty and is no error.
void DriverSetupParser::parseOptionString(const char* optionString, vuhtl::String& language,
                                          vuhtl::String* options, vuerr::Status& status) {
    if (status.isError()) return;
    // This happens before optionString is read, so optionString must not point into language's own
    // storage.
    language.clear();
    if (optionString == nullptr) {
        if (options != nullptr) options->clear();
        return;
    }
    const std::string_view trimmed = trimView(viewOf(optionString));
    const DriverSetupLocation location = locateDriverSetup(trimmed);
    std::string_view setup;
    if (location.found) {
        setup = trimView(
            trimmed.substr(location.valueStart, location.valueEnd - location.valueStart));
    }
    // When no DriverSetup was located, setup is empty and no item is found, so the pointer
    // arithmetic on setup further down is not reached.
    const LanguageItem item = findLanguageItem(setup);
    if (item.found) {
        language.assign(item.language.data(), item.language.size(), status);
        if (status.isError()) return;
    }
    if (options == nullptr) return;
    options->assign(trimmed.data(), trimmed.size(), status);
    if (status.isError() || !item.found) return;

    size_t first = 0;
    size_t last = 0;
    // The added 1 counts the closing ';', so "Language:de" and "Language:de;" both count as the
    // only item.
    if (item.terminator - item.start + 1 >= setup.size()) {
        // The language is the only item: the whole DriverSetup option goes,
        // with the ',' that follows it.
        first = location.itemStart;
        const size_t comma = trimmed.find(',', first);
        last = comma == std::string_view::npos ? trimmed.size() : comma + 1;
    } else {
        // Only the Language item goes, with its ';'; it never reaches past the
        // DriverSetup value.
        const size_t setupStart = static_cast<size_t>(setup.data() - trimmed.data());
        // For "DriverSetup=Language:de;Model:3710" the value starts at 12 and the item ends at 11
        // within it, so 12 up to 24 is removed and "DriverSetup=Model:3710" is left.
        first = setupStart + item.start;
        last = setupStart + (item.terminator < setup.size() ? item.terminator + 1 : setup.size());
    }
    // The positions were computed in trimmed but fit options too, which holds a copy of the same
    // characters.
    options->erase(first, last);
}

// The caller's buffers must hold kLanguageBufferSize and kOptionsBufferSize bytes, as no sizes are
// passed. options may be null. Both are written after parsing succeeded, so an error leaves them
// unchanged.
void DriverSetupParser::parseOptionStringIntoBuffers(const char* optionString, char* language,
                                                     char* options, vuerr::Status& status) {
    if (status.isError()) return;
    vuhtl::String languageText;
    vuhtl::String optionsText;
    parseOptionString(optionString, languageText, options ? &optionsText : nullptr, status);
    if (status.isError()) return;
    copyToFixedBuffer(viewOf(languageText), language, kLanguageBufferSize);
    if (options != nullptr) copyToFixedBuffer(viewOf(optionsText), options, kOptionsBufferSize);
}

}  // namespace vuslid
