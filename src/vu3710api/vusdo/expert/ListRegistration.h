// An entry's place in its group's list of entries: registering appends the
// entry, and the registration's end removes every occurrence of it again, so
// an entry whose construction fails part-way leaves no trace in the list.
#pragma once

#include <vector>

namespace vusdo {

// Removes every element equal to entry, keeping the order of the others; an
// entry not in the list leaves it unchanged.
template <typename Entry>
void removeFromList(std::vector<Entry*>& list, const Entry* entry) noexcept {
    std::erase(list, entry);
}

template <typename Entry>
class ListRegistration {
  public:
    ListRegistration(std::vector<Entry*>& list, Entry* entry) : list(&list), entry(entry) {
        list.push_back(entry);
    }
    ListRegistration(const ListRegistration&) = delete;
    ListRegistration& operator=(const ListRegistration&) = delete;
    ~ListRegistration() { removeFromList(*list, entry); }

  private:
    std::vector<Entry*>* list;
    Entry* entry;
};

}  // namespace vusdo
