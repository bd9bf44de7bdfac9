// Rendering of "json1" report items.
#include <cstring>

#include "support/status/jsonz.h"
#include "support/vuxlator/ContextJson.h"
#include "support/vuxlator/XlatorDebug.h"
#include "support/vuxlator/json1/Formatting.h"

namespace vuxlator::json1 {

namespace {

// Turns a JSON array of report items, each an object with an optional type, key and value, into
// text framed by the strings of a style table. ItemRenderer walks the array: item picks the style
// by type and writes the key, then renderValue and listItem write one string or a list of strings.
// A step that fails leaves an error in the shared status and returns false, which ends the walk.
const char* skipWhitespace(const char* text) noexcept {
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r') ++text;
    return text;
}

// An empty object stands for an empty list: the scripts' JSON encoder cannot
// tell an empty list from an empty object.
bool isEmptyObject(const char* text) noexcept {
    text = skipWhitespace(text);
    // Looks at no more than the first two characters that are not whitespace: "{ }" passes,
    // {"a":1} does not. The second is read only after a '{', so the scan cannot run past the
    // terminator.
    return *text == '{' && *skipWhitespace(text + 1) == '}';
}

// The table must end with a row whose typeName is null. That row stops the loop and supplies the
// style for unknown types.
const ItemStyle& styleFor(const ItemStyleRow* rows, const RawString& type) noexcept {
    const ItemStyleRow* row = rows;
    for (; row->typeName != nullptr; ++row) {
        // A type without a body matches only a row named "". With the raw table of Formatting.cpp,
        // which has no such row, it gets the closing default row, while "elaboration" gets its
        // own.
        if (type.body == nullptr ? row->typeName[0] == '\0'
                                 : jsonz_compareEscaped(row->typeName, type.body, type.length))
            return *row->style;
    }
    return *row->style;
}

// A null style string adds nothing, so a style sets just the parts it needs.
void appendText(vuhtl::String& out, const char* text, vuerr::Status& status) noexcept {
    if (text != nullptr) out.appendCString(text, status);
}

void raiseInvalid(vuerr::Status& status, DebugMembers members) noexcept {
    raiseDebug(status, vuerr::kInvalidParameter, VUERR_CONTEXT_CODE("vuapalerr_invalidParameter"),
               members);
}

// Renders the items of one array; stops at the first error.
class ItemRenderer {
  public:
    ItemRenderer(const ItemStyleRow* rows, const char* arrayText, vuhtl::String& out,
                 vuerr::Status& status) noexcept
        : rows_(rows), arrayText_(arrayText), out_(out), status_(status) {}

    void run() noexcept {
        if (isEmptyObject(arrayText_)) return;
        for (const char* element = jsonz_firstElement(arrayText_); element != nullptr;) {
            jsonz_ValueInfo info;
            // The element is parsed whole first, because its end is where jsonz_nextElement
            // continues after item has rendered it.
            const char* end = jsonz_parse(element, &info);
            if (end == nullptr || info.kind != jsonz_kindObject) {
                raiseInvalid(status_, {{"formatDynamicReportItems",
                                        "json1 dynamic object invalid. each array item must be "
                                        "an object"},
                                       {"json1DynamicObjectBegin", arrayText_}});
                return;
            }
            if (!item(element)) return;
            element = jsonz_nextElement(end);
        }
    }

  private:
    bool item(const char* element) noexcept {
        const ItemStyle& style = styleFor(rows_, stringAt(jsonz_findMember(element, "type")));
        appendText(out_, style.begin, status_);
        const RawString key = stringAt(jsonz_findMember(element, "key"));
        // Without a key, or with an empty one, the strings around the key are left out too.
        if (key.body != nullptr && key.length != 0) {
            appendText(out_, style.keyBegin, status_);
            if (!appendUnescaped(key, jsonz_findMember(element, "key"))) return false;
            appendText(out_, style.keyEnd, status_);
        }
        if (const char* value = jsonz_findMember(element, "value")) {
            if (!renderValue(style, value)) return false;
        }
        appendText(out_, style.end, status_);
        // appendText returns nothing, so a failed append shows up only in the status, checked here
        // once for the whole item.
        return !status_.isError();
    }

    bool renderValue(const ItemStyle& style, const char* value) noexcept {
        jsonz_ValueInfo info;
        if (jsonz_parse(value, &info) == nullptr) {
            raiseWrongValue(value);
            return false;
        }
        // Written before the kind of the value is known. If the value is then rejected, this text
        // is lost with the temporary string of formatDynamicReportItems.
        appendText(out_, style.valueBegin, status_);
        // A single string is rendered like a list of one: with itemBegin and itemEnd, but no
        // separator.
        if (info.kind == jsonz_kindString) {
            if (!listItem(style, value)) return false;
        } else if (info.kind == jsonz_kindArray) {
            // Separators go before each element but the first, so three elements get two.
            bool first = true;
            for (const char* element = jsonz_firstElement(value); element != nullptr;) {
                if (!first) appendText(out_, style.itemSeparator, status_);
                first = false;
                if (!listItem(style, element)) return false;
                element = jsonz_nextElement(endOfValue(element));
            }
        } else if (!(info.kind == jsonz_kindObject && isEmptyObject(value))) {
            // Reached by values such as numbers or objects with members. An empty object counts as
            // an empty list and gives valueBegin followed directly by valueEnd.
            raiseNotString(info.kind);
            return false;
        }
        appendText(out_, style.valueEnd, status_);
        return !status_.isError();
    }

    bool listItem(const ItemStyle& style, const char* element) noexcept {
        const RawString text = stringAt(element);
        // No body means that the element is not a string; it is parsed only to report its kind.
        if (text.body == nullptr) {
            jsonz_ValueInfo info;
            jsonz_parse(element, &info);
            raiseNotString(info.kind);
            return false;
        }
        appendText(out_, style.itemBegin, status_);
        if (!appendUnescaped(text, element)) return false;
        appendText(out_, style.itemEnd, status_);
        return true;
    }

    // valueText serves the error report alone; the text that is appended comes from raw.
    bool appendUnescaped(const RawString& raw, const char* valueText) noexcept {
        vuhtl::String text;
        if (!unescapeInto(raw, text)) {
            raiseWrongValue(valueText);
            return false;
        }
        out_.append(text.begin(), text.end(), status_);
        return !status_.isError();
    }

    void raiseWrongValue(const char* value) noexcept {
        raiseInvalid(status_, {{"formatDynamicReportItems",
                                "json1 dynamic object invalid. something's wrong with value item"},
                               {"json1DynamicObjectBegin", arrayText_},
                               {"value", value}});
    }

    void raiseNotString(int32_t kind) noexcept {
        raiseInvalid(status_, {{"formatDynamicReportItems",
                                "json1 dynamic object invalid. value can only be string"},
                               {"value type", kind}});
    }

    const ItemStyleRow* rows_;
    const char* arrayText_;
    // The temporary string of formatDynamicReportItems, which may hold part of an item after an
    // error.
    vuhtl::String& out_;
    vuerr::Status& status_;
};

}  // namespace

void formatDynamicReportItems(const ItemStyleRow* itemStyles, const char* itemsArrayText,
                              vuhtl::String& out, vuerr::Status& status) noexcept {
    // A null array is no error: renderLevel passes null when the translator's result has no
    // "dynamic" or "debug" member.
    if (status.isError() || itemsArrayText == nullptr) return;
    // Rendering into a separate string keeps half-rendered items out of the caller's text.
    vuhtl::String rendered;
    ItemRenderer(itemStyles, itemsArrayText, rendered, status).run();
    if (!status.isError()) out.append(rendered.begin(), rendered.end(), status);
}

}  // namespace vuxlator::json1
