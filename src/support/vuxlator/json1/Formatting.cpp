// Status text formatting: one level at a time, nested errors recursively.
#include "support/vuxlator/json1/Formatting.h"

#include <cstring>

#include "support/status/jsonz.h"
#include "support/vuxlator/ContextJson.h"
#include "support/vuxlator/DefaultXlator.h"
#include "support/vuxlator/XlatorDebug.h"

namespace vuxlator::json1 {

namespace {

// Turns a status code and its JSON context into text, descending recursively through nested
// errors. The public functions end in renderLevel, which fetches the static and dynamic texts from
// the session, joins their sections, passes the result to the nested formatter and appends it to
// the output. renderNestedErrors then looks for "nested_error", and renderNestedObject enters
// renderLevel again one level deeper. An error in the status stops the descent, but levels
// appended before it stay in the output.
void appendText(vuhtl::String& out, const char* text, vuerr::Status& status) noexcept {
    if (text != nullptr) out.appendCString(text, status);
}

// What stays the same on all levels; depth, code, context and flags are passed separately because
// they change. It holds references, so it must not outlive the call that builds it.
struct LevelRequest {
    Session& session;
    const SectionStyles& sections;
    const ItemStyleRow* items;
    NestedFormatter& nested;
    uint32_t langAde;
};

// Declared ahead because renderNestedObject, defined before it, calls it to close the recursion.
void renderLevel(const LevelRequest& request, uint32_t depth, int32_t code, const char* contextJson,
                 uint32_t flags, vuhtl::String& out, vuerr::Status& status) noexcept;

// Renders one nested error object (the value at position) one level deeper.
void renderNestedObject(const LevelRequest& request, uint32_t depth, const char* position,
                        uint32_t flags, vuhtl::String& out, vuerr::Status& status) noexcept {
    const char* end = endOfValue(position);
    vuhtl::String context;
    // The nested object gets a terminated string of its own. In the parent's text it is followed
    // by the rest of the parent, and lookups at the root must see this object's members only.
    context.assignRange(position, end, status);
    if (status.isError()) return;
    const int32_t code = jsonz_getInt(jsonz_findMember(context.c_str(), "code"), 0, nullptr);
    // A nested level does not inherit the caller's choice of sections. Only kDebugItems is carried
    // over: 15 with it, 11 without, which differ in the single bit 4.
    const uint32_t nestedFlags = (flags & kDebugItems) != 0 ? 15u : 11u;
    renderLevel(request, depth + 1, code, context.c_str(), nestedFlags, out, status);
}

void renderNestedErrors(const LevelRequest& request, uint32_t depth, const char* contextJson,
                        uint32_t flags, vuhtl::String& out, vuerr::Status& status) noexcept {
    const char* nested =
        contextJson != nullptr ? jsonz_findMember(contextJson, "nested_error") : nullptr;
    // The check is on the level about to be rendered, so an error at depth kMaxNestedErrorDepth
    // still appears, while its own nested errors are left out without an error. This bounds the
    // recursion however deep the context is.
    if (nested == nullptr || depth + 1 > kMaxNestedErrorDepth) return;
    jsonz_ValueInfo info;
    jsonz_parse(nested, &info);
    if (info.kind == jsonz_kindObject) {
        renderNestedObject(request, depth, nested, flags, out, status);
    } else if (info.kind == jsonz_kindArray) {
        for (const char* element = jsonz_firstElement(nested);
             element != nullptr && !status.isError();) {
            jsonz_ValueInfo elementInfo;
            // end points into the parent's text. renderNestedObject works on a copy, so the walk
            // can continue from here afterwards.
            const char* end = jsonz_parse(element, &elementInfo);
            // Elements before the invalid one have already been added to out and stay there.
            if (elementInfo.kind != jsonz_kindObject) {
                raiseDebug(status, vuerr::kInvalidParameter,
                           VUERR_CONTEXT_CODE("vuapalerr_invalidParameter"),
                           {{"translateErrStatusToFormattedText",
                             "nested_error contains invalid json type on one of the element"},
                            {"json", contextJson},
                            {"invalid json_type", elementInfo.kind}});
                return;
            }
            renderNestedObject(request, depth, element, flags, out, status);
            element = jsonz_nextElement(end);
        }
    } else {
        raiseDebug(
            status, vuerr::kInvalidParameter, VUERR_CONTEXT_CODE("vuapalerr_invalidParameter"),
            {{"translateErrStatusToFormattedText", "nested_error contains invalid json type"},
             {"json", contextJson},
             {"jsonz_type", info.kind}});
    }
}

void renderLevel(const LevelRequest& request, uint32_t depth, int32_t code, const char* contextJson,
                 uint32_t flags, vuhtl::String& out, vuerr::Status& status) noexcept {
    if (status.isError()) return;
    vuhtl::String name;
    const RawString translator = findRootString(contextJson, "translator");
    // A missing or empty name, or one that cannot be unescaped, selects the default translator, so
    // a static description can still be requested.
    if (translator.length == 0 || !unescapeInto(translator, name))
        name.assignCString(kDefaultXlatorName, status);
    const bool isDefault = std::strcmp(name.c_str(), kDefaultXlatorName) == 0;

    // These own the texts that the session returns. The translators are handed reallocWithStatus
    // to allocate with, and XlatorText frees through the same function.
    XlatorText staticText;
    XlatorText dynamicText;
    if ((flags & kStaticDescription) != 0) {
        staticText.reset(request.session.getStaticDesc(code, name.c_str(), request.langAde,
                                                       &reallocWithStatus, nullptr, status));
    }
    // One dynamic text serves both the dynamic and the debug section, so either flag requests it.
    // The default translator is not asked, which leaves dynamicText null and skips both sections.
    if ((flags & (kDynamicItems | kDebugItems)) != 0 && !isDefault) {
        dynamicText.reset(request.session.getDynamicDesc(contextJson, request.langAde, "json1",
                                                         &reallocWithStatus, nullptr, status));
    }

    vuhtl::String level;
    const SectionStyles& sections = request.sections;
    if ((flags & kStaticDescription) != 0 && staticText) {
        appendText(level, sections.staticBegin, status);
        appendText(level, staticText.get(), status);
        appendText(level, sections.staticEnd, status);
    }
    // A result without a "dynamic" member still writes the strings around the section, since only
    // the item list is skipped. The debug section below works alike.
    if ((flags & kDynamicItems) != 0 && dynamicText) {
        appendText(level, sections.dynamicBegin, status);
        formatDynamicReportItems(request.items, jsonz_findMember(dynamicText.get(), "dynamic"),
                                 level, status);
        appendText(level, sections.dynamicEnd, status);
    }
    if ((flags & kDebugItems) != 0 && dynamicText) {
        appendText(level, sections.debugBegin, status);
        formatDynamicReportItems(request.items, jsonz_findMember(dynamicText.get(), "debug"), level,
                                 status);
        appendText(level, sections.debugEnd, status);
    }
    // The formatter is given this level alone, with its depth; the text of the outer levels is
    // already in out.
    request.nested.format(depth, level, status);
    out.append(level.begin(), level.end(), status);

    // Nested errors follow once this level has been appended, so the outermost error comes first
    // in the text.
    if (status.isError() || (flags & kNestedErrors) == 0) return;
    renderNestedErrors(request, depth, contextJson, flags, out, status);
}

// Null entries write nothing. The line ends separate sections and levels, and
// translateErrStatusToText trims those left at the end.
constexpr SectionStyles kRawSections = {nullptr, "\n", nullptr, "\n", nullptr, nullptr};
constexpr ItemStyle kRawElaboration = {};
constexpr ItemStyle kRawDefault = {"\n",    nullptr, nullptr, ": ", nullptr,
                                   nullptr, nullptr, nullptr, ", "};
// The closing row with a null name is required: styleFor stops there and uses its style for types
// other than "elaboration".
constexpr ItemStyleRow kRawItemStyles[] = {{"elaboration", &kRawElaboration},
                                           {nullptr, &kRawDefault}};

}  // namespace

void translateErrStatusToFormattedText(Session& session, const SectionStyles& sectionStyles,
                                       const ItemStyleRow* itemStyles,
                                       NestedFormatter& nestedFormatter, uint32_t depth,
                                       int32_t code, const char* contextJson, uint32_t langAde,
                                       uint32_t flags, vuhtl::String& out,
                                       vuerr::Status& status) noexcept {
    const LevelRequest request{session, sectionStyles, itemStyles, nestedFormatter, langAde};
    renderLevel(request, depth, code, contextJson, flags, out, status);
}

void translateErrStatusToText(Session& session, const SectionStyles& sectionStyles,
                              const ItemStyleRow* itemStyles, NestedFormatter& nestedFormatter,
                              const vuStatus& errorStatus, uint32_t langAde, uint32_t flags,
                              vuhtl::String& out, vuerr::Status& status) noexcept {
    // Code 0 adds no text, while positive codes are rendered like negative ones.
    if (errorStatus.code == 0 || status.isError()) return;
    translateErrStatusToFormattedText(session, sectionStyles, itemStyles, nestedFormatter, 0,
                                      errorStatus.code, errorStatus.json, langAde, flags, out,
                                      status);
    // Trimmed once after the whole recursion, so the line breaks between levels remain. It acts on
    // all of out, including text that the caller had put there.
    out.trimLineEnds();
}

void translateErrStatusToRawText(Session& session, const vuStatus& errorStatus, uint32_t langAde,
                                 uint32_t flags, vuhtl::String& out,
                                 vuerr::Status& status) noexcept {
    RawTextFormatter formatter;
    translateErrStatusToText(session, kRawSections, kRawItemStyles, formatter, errorStatus, langAde,
                             flags, out, status);
}

}  // namespace vuxlator::json1
