// The channel-list grammar over one repeated capability.
#include "vuslid/ChannelParser.h"

#include "vuslid/SidlErrors.h"
#include "vuslid/utilities/parserStringUtils.h"

namespace vuslid {

namespace {

// The item text an error names: from the item's start up to the next ','.
std::string_view upToComma(std::string_view text, size_t from) noexcept {
    const size_t comma = text.find(',', from);
    // Without a comma the item runs to the end of the text: "0:x,2" from 0 gives "0:x", and "7 8"
    // gives "7 8".
    return text.substr(from, (comma == std::string_view::npos ? text.size() : comma) - from);
}

bool isRangeOperator(char c) noexcept {
    return c == ':' || c == '-';
}

}  // namespace

void ChannelParser::parse(const char* text, vuerr::Status& status) {
    if (status.isError()) return;
    // A null text selects nothing and is no error, just like an empty one, but the results of an
    // earlier parse must still go.
    if (text == nullptr) {
        indices_.clear();
        errorText_.clear();
        return;
    }
    parse(std::string_view(text), status);
}

void ChannelParser::parse(std::string_view text, vuerr::Status& status) {
    // An error already in status leaves the indices and error text of the previous parse as they
    // were.
    if (status.isError()) return;
    indices_.clear();
    errorText_.clear();
    // A NUL ends the text, as it would a C string.
    text = text.substr(0, text.find('\0'));
    size_t position = 0;
    // Each pass consumes one item and the comma after it, or returns. Failure keeps the indices
    // appended so far, so they count only when status is free of errors.
    for (;;) {
        position = skipBlanks(text, position);
        // Reached for an empty text, after the last item and after a trailing comma, so "0," is
        // accepted. Duplicates are looked for only here, once the whole list is known.
        if (position >= text.size()) {
            checkDuplicates(status);
            return;
        }
        const size_t itemStart = position;
        if (!parseItem(text, position, status)) return;
        position = skipBlanks(text, position);
        if (position >= text.size()) continue;
        if (text[position] == ',') {
            ++position;
            continue;
        }
        // Something other than a comma follows a complete item, as in "0 1"; the error text is
        // then "0 1".
        fail(status, kBadChannelName.code, kBadChannelName.constant, upToComma(text, itemStart));
        return;
    }
}

// The caller has checked that a name character stands at position. Gives -1 with status already
// set, both for an unknown name and for a failed copy; position is past the name either way.
int32_t ChannelParser::readName(std::string_view text, size_t& position, vuerr::Status& status) {
    const size_t start = position;
    while (position < text.size() && isNameChar(text[position])) ++position;
    const std::string_view name = text.substr(start, position - start);
    // The name as a C string for the capability information.
    vuerr::Status copyStatus;
    name_.assign(name.data(), name.size(), copyStatus);
    const bool copied = !copyStatus.isError();
    copyStatus.release();
    if (!copied) {
        failOutOfMemory(status);
        return -1;
    }
    // Without capability information every name counts as unknown.
    const int32_t index = info_ != nullptr ? info_->indexOf(name_.c_str()) : -1;
    if (index < 0)
        fail(status, kUnknownChannelName.code, kUnknownChannelName.constant, name);
    return index;
}

// Needs position inside the text, since the first character is read unchecked; parse makes sure of
// it.
bool ChannelParser::parseItem(std::string_view text, size_t& position, vuerr::Status& status) {
    const size_t itemStart = position;
    if (!isNameChar(text[position])) {
        fail(status, kBadChannelName.code, kBadChannelName.constant, upToComma(text, itemStart));
        return false;
    }
    const int32_t first = readName(text, position, status);
    if (first < 0) return false;
    // Blanks may stand on both sides of the operator.
    position = skipBlanks(text, position);
    if (position >= text.size() || !isRangeOperator(text[position]))
        return append(static_cast<uint32_t>(first), status);

    position = skipBlanks(text, position + 1);
    if (position >= text.size() || !isNameChar(text[position])) {
        fail(status, kBadChannelName.code, kBadChannelName.constant, upToComma(text, itemStart));
        return false;
    }
    const int32_t second = readName(text, position, status);
    if (second < 0) return false;
    // Both ends come from the capability's own indices, so a range never
    // selects more than its instances.
    const int32_t step = second >= first ? 1 : -1;
    // The end is tested after the append, so both ends are included and equal ends give one index.
    // Indices 3 to 1 append 3, 2, 1.
    for (int32_t index = first;; index += step) {
        if (!append(static_cast<uint32_t>(index), status)) return false;
        if (index == second) return true;
    }
}

bool ChannelParser::append(uint32_t index, vuerr::Status& status) {
    vuerr::Status growStatus;
    indices_.pushBack(index, growStatus);
    const bool grown = !growStatus.isError();
    growStatus.release();
    if (!grown) failOutOfMemory(status);
    return grown;
}

void ChannelParser::checkDuplicates(vuerr::Status& status) {
    if (indices_.empty() || info_ == nullptr) return;
    const uint32_t count = info_->count();
    vuerr::Status growStatus;
    seen_.clear();
    // An invalid count leaves no marks, so the loop below skips every index and reports no
    // duplicate.
    seen_.resize(count == kInvalidRepCapCount ? 0 : count, growStatus);
    const bool grown = !growStatus.isError();
    growStatus.release();
    if (!grown) {
        failOutOfMemory(status);
        return;
    }
    // Ranges are already expanded here: indices 0, 1, 2, 1 fail at the fourth, and the error names
    // the instance with index 1.
    for (const uint32_t index : indices_) {
        if (index >= seen_.size()) continue;
        if (seen_[index]) {
            fail(status, kDuplicateChannelString.code, kDuplicateChannelString.constant,
                 info_->nameOf(index));
            return;
        }
        seen_[index] = 1;
    }
}

void ChannelParser::fail(vuerr::Status& status, int32_t code, const char* constant,
                         std::string_view text) {
    // A failed copy of the text is dropped, so that the caller still gets the parse error's own
    // code.
    vuerr::Status copyStatus;
    errorText_.assign(text.data(), text.size(), copyStatus);
    copyStatus.release();
    raiseSidl(status, SidlCode{code, constant}, __FILE__, __LINE__);
}

void ChannelParser::failOutOfMemory(vuerr::Status& status) {
    // This code replaces the memory-full error of the container.
    resetStatus(status);
    VUSLID_RAISE(status, kOutOfMemory);
}

}  // namespace vuslid
