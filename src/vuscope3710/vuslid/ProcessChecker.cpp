// Process identities on Linux.
#include "vuslid/ProcessChecker.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>

#include "support/status/Exception.h"

namespace vuslid {

uint64_t parseProcessStartTime(std::string_view line) noexcept {
    const size_t close = line.rfind(')');
    if (close == std::string_view::npos) return 0;
    // Fields 3 ("state") onwards follow the name; the start time is field 22.
    constexpr int kFieldsAfterName = 22 - 2;
    size_t position = close + 1;
    for (int field = 1;; ++field) {
        while (position < line.size() && line[position] == ' ') ++position;
        const size_t start = position;
        while (position < line.size() && line[position] != ' ' && line[position] != '\n')
            ++position;
        if (start == position) return 0;
        if (field < kFieldsAfterName) continue;
        uint64_t value = 0;
        for (size_t i = start; i < position; ++i) {
            const unsigned digit = static_cast<unsigned>(line[i] - '0');
            if (digit > 9 || value > (UINT64_MAX - digit) / 10) return 0;
            value = value * 10 + digit;
        }
        return value;
    }
}

uint64_t readProcessStartTime(int64_t processId) noexcept {
    if (processId <= 0 || processId > INT_MAX) return 0;
    char path[50];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(processId));
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    // A stat line is well below this size; the name is at most 64 bytes.
    char buffer[4096];
    size_t length = 0;
    ssize_t got = 0;
    while (length < sizeof buffer &&
           (got = read(fd, buffer + length, sizeof buffer - length)) != 0) {
        if (got < 0) {
            if (errno == EINTR) continue;
            break;
        }
        length += static_cast<size_t>(got);
    }
    close(fd);
    return parseProcessStartTime(std::string_view(buffer, length));
}

bool ProcessChecker::isProcessAlive(int64_t processId, uint64_t startTime,
                                    vuerr::Status& status) {
    if (status.isError()) return true;
    if (processId <= 0 || processId > INT_MAX) return false;
    if (kill(static_cast<pid_t>(processId), 0) != 0 && errno != EPERM) return false;
    return readProcessStartTime(processId) == startTime;
}

int64_t ProcessChecker::getCurrentProcessId() {
    return getpid();
}

ProcessIdentity ProcessChecker::getCurrentProcessIdentity(vuerr::Status& status) {
    if (status.isError()) return {};
    const int64_t self = getpid();
    const uint64_t startTime = readProcessStartTime(self);
    if (startTime == 0) {
        if (status.setCodeWithContext(
                vuerr::kSoftwareFault,
                VUERR_CONTEXT_CODE("vuapalerr_softwareFaultAPALInternalUseOnly"))) {
            vuerr::StatusContextWriter::openWithTranslator(vuerr::libraryTranslatorName(), status)
                .addElaboration("Can't read STAT file for current process.");
        }
        return {};
    }
    return {self, startTime};
}

}  // namespace vuslid
