// The instance names of one repeated capability of a session ("Channel" for
// the channel table). Names keep their place for the session's life, so the
// engine can hand out pointers to them.
#pragma once

#include <deque>
#include <string>
#include <string_view>

namespace ivistandin {

class RepCapTable {
  public:
    explicit RepCapTable(std::string identifier) : identifier_(std::move(identifier)) {}

    const std::string& identifier() const noexcept { return identifier_; }
    // Appends the names of a comma-separated list; an empty name fails with
    // IVI_ERROR_BAD_CHANNEL_NAME, a name already present (or twice in the
    // list) with IVI_ERROR_DUPLICATE_CHANNEL_STRING, and nothing is added.
    void add(const char* list);
    // Zero-based index of the name (blanks trimmed, case ignored); -1 if none.
    int indexOf(std::string_view name) const noexcept;
    std::size_t size() const noexcept { return names_.size(); }
    const std::string& at(std::size_t index) const { return names_.at(index); }

  private:
    std::string identifier_;
    std::deque<std::string> names_;
};

}  // namespace ivistandin
