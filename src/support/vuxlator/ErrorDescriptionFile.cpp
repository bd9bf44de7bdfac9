// Parser of error description files.
#include "support/vuxlator/ErrorDescriptionFile.h"

#include <strings.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "support/vuxlator/XlatorDebug.h"

namespace vuxlator {

namespace {

// Left open after the version, so that an encoding or other attribute may follow on the line.
constexpr char kDeclaration[] = "<?xml version=\"1.0\"";
constexpr char kDocumentOpen[] = "<vudocument>";
constexpr char kDocumentClose[] = "</vudocument>";
// Ends with the opening quote, so the code starts right after the tag's characters; entry relies
// on this to find it.
constexpr char kEntryOpen[] = "<vuerror code=\"";
constexpr char kEntryClose[] = "</vuerror>";
constexpr char kCommentOpen[] = "<vucomment>";
constexpr char kCommentClose[] = "</vucomment>";

// The line starts with tag, ignoring case; no leading whitespace is allowed.
template <size_t N>
bool startsWith(const char* line, const char (&tag)[N]) noexcept {
    // N counts the terminating null, which must not be compared: "</vuerror>" has N = 11 and
    // compares 10 characters. Text after the tag is ignored.
    return strncasecmp(line, tag, N - 1) == 0;
}

void trimTrailingLineEnds(vuhtl::String& text) noexcept {
    // Only line ends at the very end go: "one\ntwo\r\n\r\n" becomes "one\ntwo". Trailing spaces
    // stay.
    size_t length = text.size();
    while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n')) --length;
    text.erase(length, text.size());
}

void raiseBadFile(vuerr::Status& status, const char* text) noexcept {
    raiseDebug(status, vuerr::kResourceNotFound, VUERR_CONTEXT_CODE("vuapalerr_resourceNotFound"),
               {{"debug", text}});
}

// Reads the document line by line.
class ErrorFileParser {
  public:
    // Reads from the stream's current position and neither rewinds nor closes it. out and status
    // are references that must outlive the parser.
    ErrorFileParser(std::FILE* stream, int32_t code, vuhtl::String& out, vuerr::Status& status)
        : stream_(stream), code_(code), out_(out), status_(status) {}

    // Checks the two heading lines, then hands each opening tag to entry or skipComment, which
    // read on in the same stream up to the closing tag. A wrong heading or the end of the stream
    // ends the run without an error. Other lines, such as a blank "\n", are passed over.
    void run() noexcept {
        if (!readLine() || !startsWith(line_, kDeclaration)) return;
        if (!readLine() || !startsWith(line_, kDocumentOpen)) return;
        while (readLine()) {
            if (startsWith(line_, kDocumentClose)) return;
            if (startsWith(line_, kEntryOpen)) {
                if (entry()) return;
            } else if (startsWith(line_, kCommentOpen)) {
                skipComment();
            } else if (line_[0] == '\0') {
                raiseBadFile(status_, "Bad explanation file. Unidentified section heading !");
            }
            if (status_.isError()) return;
        }
    }

  private:
    // Takes at most 1023 characters and keeps the line feed. The end of the stream and a read
    // error both give false. Each call overwrites line_, so a caller must finish with the old line
    // first.
    bool readLine() noexcept { return std::fgets(line_, sizeof line_, stream_) != nullptr; }

    // Reads one entry; true when it was the one asked for (or on error).
    bool entry() noexcept {
        int32_t entryCode = 0;
        const int converted = readEntryCode(line_ + sizeof kEntryOpen - 1, entryCode);
        // 0 means no number follows the quote, -1 that the line ends there. Either stops the whole
        // parse, even if the wanted entry comes later.
        if (converted != 1) {
            if (status_.setCodeWithContext(vuerr::kResourceNotFound,
                                           VUERR_CONTEXT_CODE("vuapalerr_resourceNotFound"))) {
                appendDebugObject(status_, "vuxlator_debug",
                                  {{"debug", "Could not successfully read the status data!"},
                                   {"sscanf", converted}});
            }
            return true;
        }
        const bool wanted = entryCode == code_;
        vuhtl::String body;
        // An unwanted entry is read to its close as well, so that its text is not tested for
        // section tags by run. The body starts on the line after the opening tag.
        while (readLine()) {
            if (startsWith(line_, kEntryClose)) {
                if (!wanted) return false;
                trimTrailingLineEnds(body);
                // out receives text only once the closing tag is seen, so a truncated entry never
                // leaves a partial description there.
                out_.swap(body);
                return true;
            }
            if (wanted) body.appendCString(line_, status_);
            if (status_.isError()) return true;
        }
        // The stream ended inside an entry; this is an error even when the entry was not the one
        // asked for.
        raiseBadFile(
            status_,
            "Bad explanation file. Could not find the end of the status code definition !");
        return true;
    }

    void skipComment() noexcept {
        // A comment may close on its own opening line (tags ignore case there too).
        if (strcasestr(line_ + sizeof kCommentOpen - 1, kCommentClose) != nullptr) return;
        // From the second line on, the closing tag must start the line. An unclosed comment uses
        // up the stream, and run then ends without an error.
        while (readLine()) {
            if (startsWith(line_, kCommentClose)) return;
        }
    }

    std::FILE* stream_;
    int32_t code_;
    vuhtl::String& out_;
    vuerr::Status& status_;
    char line_[kErrorFileLineLength + 1] = {};
};

}  // namespace

int readEntryCode(const char* text, int32_t& code) noexcept {
    const char* start = text;
    while (std::isspace(static_cast<unsigned char>(*start))) ++start;
    // Tested before strtoll, which reports an empty text and a text without digits alike.
    if (*start == '\0') return -1;
    char* end = nullptr;
    errno = 0;
    // strtoll clamps instead of overflowing; the low 32 bits are the code.
    const long long value = std::strtoll(start, &end, 0);
    if (end == start) return 0;
    // 0xBFFA0010 is read as 3220832272 and becomes -1074135024, the same 32 bits as a signed
    // number; -52006 stays -52006. Characters after the digits, such as the closing quote, are
    // ignored.
    code = static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(value)));
    return 1;
}

void findErrorDescriptionInStream(std::FILE* stream, int32_t code, vuhtl::String& out,
                                  vuerr::Status& status) noexcept {
    if (status.isError()) return;
    out.clear();
    ErrorFileParser(stream, code, out, status).run();
}

void findErrorDescriptionInFile(const char* path, int32_t code, vuhtl::String& out,
                                vuerr::Status& status) noexcept {
    if (status.isError()) return;
    // Cleared before the file is opened, so a failed open cannot leave an earlier description in
    // out.
    out.clear();
    std::FILE* stream = std::fopen(path, "r");
    if (stream == nullptr) {
        raiseDebug(status, vuerr::kResourceNotFound,
                   VUERR_CONTEXT_CODE("vuapalerr_resourceNotFound"),
                   {{"debug", "Could not open status explanations file"}, {"path", path}});
        return;
    }
    findErrorDescriptionInStream(stream, code, out, status);
    std::fclose(stream);
}

}  // namespace vuxlator
