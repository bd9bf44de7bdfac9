// A FIFO in a fresh folder and a child process that waits in opening it for
// writing, as a writer waits for its reader: a call that opens the FIFO for
// reading, even without waiting, releases that writer. The child ends by an
// alarm should nothing release it; the destructor ends it, reaps it and
// removes the folder.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace vutest {

class WaitingFifoWriter {
  public:
    WaitingFifoWriter() {
        char folder[] = "/tmp/fifo_writerXXXXXX";
        if (::mkdtemp(folder) == nullptr) return;
        folder_ = folder;
        path_ = folder_ + "/fifo";
        if (::mkfifo(path_.c_str(), 0600) != 0) return;
        writer_ = ::fork();
        if (writer_ == 0) {
            ::alarm(60);
            const int descriptor = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
            ::_exit(descriptor >= 0 ? 0 : 1);
        }
        // Until the writer waits in the open.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (writer_ > 0 && !waiting() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        started_ = writer_ > 0 && waiting();
    }
    ~WaitingFifoWriter() {
        if (writer_ > 0) {
            ::kill(writer_, SIGKILL);
            int status = 0;
            ::waitpid(writer_, &status, 0);
        }
        if (!path_.empty()) ::unlink(path_.c_str());
        if (!folder_.empty()) ::rmdir(folder_.c_str());
    }
    WaitingFifoWriter(const WaitingFifoWriter&) = delete;
    WaitingFifoWriter& operator=(const WaitingFifoWriter&) = delete;

    const std::string& path() const { return path_; }
    // Whether the writer waited in its open once set up.
    bool started() const { return started_; }
    // Whether the writer still waits in its open: blocked in the system call
    // that opens (glibc opens through openat; a released writer runs, or has
    // ended).
    bool waiting() const {
        std::ifstream calls("/proc/" + std::to_string(writer_) + "/syscall");
        long number = -1;
        return static_cast<bool>(calls >> number) && number == SYS_openat;
    }

  private:
    std::string folder_;
    std::string path_;
    pid_t writer_ = -1;
    bool started_ = false;
};

}  // namespace vutest
