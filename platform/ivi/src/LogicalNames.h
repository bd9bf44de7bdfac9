// Logical names that tests register: a name resolves to a resource name and
// an option string. Names that are not registered resolve to themselves.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace ivistandin {

class LogicalNames {
  public:
    struct Entry {
        std::string resourceName;
        std::string optionString;
    };

    static LogicalNames& instance();

    void add(const char* name, const char* resourceName, const char* optionString);
    std::optional<Entry> find(const char* name) const;
    void clear();
    // The lock, for the engine's fork handlers (ForkHandlers.cpp).
    std::mutex& mutexForFork() noexcept { return mutex_; }

  private:
    static std::string key(const char* name);

    mutable std::mutex mutex_;
    std::map<std::string, Entry> entries_;
};

}  // namespace ivistandin
