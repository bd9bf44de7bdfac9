/*
 * Finds a group's name by scanning the group file directly, without heap allocation.
 * groupNameFromFile reads the file in chunks, gathers the start of each line in a LineStart and
 * passes it to entryOf at every newline and once more at the end of the file; the first match ends
 * the scan. The only state shared between calls is the atomic path override, loaded once per call.
 */
#include "vuslid/GroupFileNames.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace vuslid {

namespace {

constexpr const char* kGroupFile = "/etc/group";

std::atomic<const char*> testGroupFile{nullptr};

// The start of a line: the name, the password and the number fit in it (a
// longer line's members are not needed).
struct LineStart {
    char text[512];
    size_t length = 0;
};

// Whether line (without its newline) is gid's entry; its name then in out.
bool entryOf(const LineStart& line, gid_t gid, char* out, size_t size) noexcept {
    const char* text = line.text;
    const char* end = text + line.length;
    if (line.length == 0 || *text == '+' || *text == '-' || *text == '#') return false;
    const char* nameEnd = static_cast<const char*>(std::memchr(text, ':', line.length));
    if (nameEnd == nullptr || nameEnd == text) return false;
    // The search starts after the colon that ends the name, so it skips the password field: in
    // "video:x:44:ana" number ends up at "44".
    const char* number = static_cast<const char*>(
        std::memchr(nameEnd + 1, ':', static_cast<size_t>(end - nameEnd - 1)));
    if (number == nullptr) return false;
    ++number;
    unsigned long long value = 0;
    const char* digit = number;
    for (; digit < end && *digit >= '0' && *digit <= '9'; ++digit) {
        value = value * 10 + static_cast<unsigned>(*digit - '0');
        // Tested after each digit, so value cannot wrap however long the number is; with a 32-bit
        // gid_t, 4294967295 passes and 4294967296 is refused.
        if (value > static_cast<gid_t>(-1)) return false;
    }
    if (digit == number || (digit < end && *digit != ':')) return false;
    if (static_cast<gid_t>(value) != gid) return false;
    // size - 1 relies on the caller having refused size 0; a size of 4 cuts "video" to "vid".
    const size_t length = static_cast<size_t>(nameEnd - text) < size - 1
                              ? static_cast<size_t>(nameEnd - text)
                              : size - 1;
    std::memcpy(out, text, length);
    out[length] = '\0';
    return true;
}

}  // namespace

bool groupNameFromFile(gid_t gid, char* out, size_t size) noexcept {
    if (out == nullptr || size == 0) return false;
    *out = '\0';
    const char* path = testGroupFile.load();
    const int fd = ::open(path != nullptr ? path : kGroupFile, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // Lives outside the read loop, so a line split between two chunks is continued.
    LineStart line;
    char chunk[4096];
    bool found = false;
    while (!found) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            // The last line may lack its newline.
            found = entryOf(line, gid, out, size);
            break;
        }
        for (ssize_t i = 0; i < got && !found; ++i) {
            if (chunk[i] == '\n') {
                found = entryOf(line, gid, out, size);
                line.length = 0;
            } else if (line.length < sizeof line.text) {
                line.text[line.length++] = chunk[i];
            }
        }
    }
    ::close(fd);
    return found;
}

void setGroupFileForTesting(const char* path) noexcept {
    testGroupFile.store(path);
}

}  // namespace vuslid
