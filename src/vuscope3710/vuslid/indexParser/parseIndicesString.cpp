// The index-list grammar.
#include "vuslid/indexParser/parseIndicesString.h"

#include <string_view>

#include "vuslid/SidlErrors.h"
#include "vuslid/utilities/parserStringUtils.h"

namespace vuslid {

namespace {

bool isDigit(char c) noexcept {
    return c >= '0' && c <= '9';
}

// Reads the digit run at position (which moves past it) as a 32-bit value;
// false when it does not fit.
bool readNumber(std::string_view text, size_t& position, uint32_t& value) noexcept {
    uint64_t accumulated = 0;
    bool fits = true;
    for (; position < text.size() && isDigit(text[position]); ++position) {
        accumulated = accumulated * 10 + static_cast<unsigned>(text[position] - '0');
        if (accumulated > UINT32_MAX) {
            fits = false;
            accumulated = UINT32_MAX;
        }
    }
    value = static_cast<uint32_t>(accumulated);
    return fits;
}

bool isRangeOperator(char c) noexcept {
    return c == ':' || c == '-';
}

// The bounds of one list: a range spans at most count indices, the whole
// list selects at most total.
struct Bounds {
    uint32_t count;
    uint64_t total;
};

// Appends first .. last (either direction); false after raising.
bool appendRange(uint32_t first, uint32_t last, const Bounds& bounds,
                 vuhtl::Vector<uint32_t>& indices, vuerr::Status& status) {
    const uint64_t span = (first <= last ? uint64_t{last} - first : uint64_t{first} - last) + 1;
    if (span > bounds.count || indices.size() + span > bounds.total) {
        VUSLID_RAISE(status, kBadChannelName);
        return false;
    }
    const int64_t step = first <= last ? 1 : -1;
    for (int64_t index = first;; index += step) {
        indices.pushBack(static_cast<uint32_t>(index), status);
        if (status.isError()) return false;
        if (index == static_cast<int64_t>(last)) return true;
    }
}

// Parses the item at position; false after raising.
bool parseItem(std::string_view text, size_t& position, const Bounds& bounds,
               vuhtl::Vector<uint32_t>& indices, vuerr::Status& status) {
    if (!isDigit(text[position])) {
        VUSLID_RAISE(status, kBadChannelName);
        return false;
    }
    uint32_t first = 0;
    if (!readNumber(text, position, first)) {
        VUSLID_RAISE(status, kBadChannelName);
        return false;
    }
    // No blank may stand between the number and a range operator.
    if (position >= text.size() || !isRangeOperator(text[position])) {
        if (indices.size() + 1 > bounds.total) {
            VUSLID_RAISE(status, kBadChannelName);
            return false;
        }
        indices.pushBack(first, status);
        return !status.isError();
    }
    position = skipBlanks(text, position + 1);
    if (position >= text.size() || !isNameChar(text[position])) {
        VUSLID_RAISE(status, kBadChannelName);
        return false;
    }
    // A range end that is a name but no number counts as 0 and leaves the
    // cursor on it, so the list then fails after the item.
    uint32_t last = 0;
    if (!readNumber(text, position, last)) {
        VUSLID_RAISE(status, kBadChannelName);
        return false;
    }
    return appendRange(first, last, bounds, indices, status);
}

}  // namespace

void parseIndicesString(const char* text, vuhtl::Vector<uint32_t>& indices,
                        vuerr::Status& status, uint32_t count) {
    if (status.isError()) return;
    indices.clear();
    const std::string_view list = text ? std::string_view(text) : std::string_view();
    const Bounds bounds{count, uint64_t{count} + list.size()};
    size_t position = 0;
    for (;;) {
        position = skipBlanks(list, position);
        if (position >= list.size()) break;
        if (!parseItem(list, position, bounds, indices, status)) return;
        position = skipBlanks(list, position);
        if (position >= list.size()) continue;
        if (list[position] != ',') {
            VUSLID_RAISE(status, kBadChannelName);
            return;
        }
        ++position;
    }
    if (indices.empty()) status.setCode(kNoIndexInList);
}

}  // namespace vuslid
