// Positions a writer inside translator_info.ordered_data of a status context,
// creating the translator members on first use.
#include "support/status/Status.h"

namespace vuxlator::json1 {

namespace {

// Writes the members of a fresh translator_info at cursor and returns a writer
// inside its empty "ordered_data" array.
OrderedDataWriter openTranslatorInfo(char* cursor, vuerr::Status& status) {
    const jsonz_GrowHandler grow = status.growHandler();
    cursor = jsonz_addString(cursor, "is_debug", "0", grow);
    cursor = jsonz_addInt(cursor, "version", 1, grow);
    cursor = jsonz_addArray(cursor, "ordered_data", grow);
    return OrderedDataWriter(cursor, &status);
}

}  // namespace

OrderedDataWriter beginOrderedData(const char* translatorName, vuerr::Status& status) noexcept {
    char* root = status.appendCursor(2);
    // Translator members belong into a root object only.
    if (!root || *root != '}' || !translatorName) return {};
    const jsonz_GrowHandler grow = status.growHandler();

    const char* translator = jsonz_findMember(status.json, "translator");
    if (!translator) {
        char* cursor = jsonz_addString(root, "translator", translatorName, grow);
        return openTranslatorInfo(jsonz_addObject(cursor, "translator_info", grow), status);
    }
    size_t length = 0;
    const char* body = jsonz_getString(translator, nullptr, &length, nullptr);
    // Elaborations of another translator are never mixed into this context.
    if (!body || !jsonz_compareEscaped(translatorName, body, length)) return {};

    char* info = jsonz_findMember(status.json, "translator_info");
    if (!info) return openTranslatorInfo(jsonz_addObject(root, "translator_info", grow), status);
    if (*info != '{') return {};
    char* orderedData = jsonz_findMember(info, "ordered_data");
    if (!orderedData) return openTranslatorInfo(info, status);
    if (*orderedData != '[') return {};
    return OrderedDataWriter(jsonz_endOfContainer(orderedData), &status);
}

}  // namespace vuxlator::json1
