// Walks the attributes of an IVI session that take part in export and import:
// available, readable and writable by the user, and not one of the engine's
// inherent session settings.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include "miivi/iviwrapper/IviWrapperInterface.h"

namespace impexp {

// The engine's inherent session settings (range checking, status query,
// caching, simulation, coercion recording, driver setup, interchange check).
bool isInherentSessionAttribute(int32_t id) noexcept;

class SessionAttributeIterator {
  public:
    static constexpr int32_t kEndIndex = std::numeric_limits<int32_t>::max();
    static constexpr int32_t kEndId = -1;

    // The first accepted attribute, or the end.
    static SessionAttributeIterator begin(miivi::IviWrapperInterface& wrapper);
    static SessionAttributeIterator end(miivi::IviWrapperInterface& wrapper) noexcept {
        return SessionAttributeIterator(wrapper, kEndIndex, kEndId);
    }

    // To the next accepted attribute, or the end.
    SessionAttributeIterator& operator++();
    int32_t attributeId() const noexcept { return id_; }
    int32_t index() const noexcept { return index_; }
    bool isEnd() const noexcept { return index_ == kEndIndex && id_ == kEndId; }
    // Whether the current attribute is accepted.
    bool isExportable() const;

    friend bool operator==(const SessionAttributeIterator& a, const SessionAttributeIterator& b) {
        return a.wrapper_ == b.wrapper_ && a.index_ == b.index_ && a.id_ == b.id_;
    }

  private:
    SessionAttributeIterator(miivi::IviWrapperInterface& wrapper, int32_t index,
                             int32_t id) noexcept
        : wrapper_(&wrapper), index_(index), id_(id) {}

    miivi::IviWrapperInterface* wrapper_;
    int32_t index_;
    int32_t id_;
};

// The first name of the attribute's repeated capability (index 1; repCapName
// receives the capability) or "" (index 0) when it has none or no first name.
std::string firstRepCapName(miivi::IviWrapperInterface& wrapper, int32_t id, int32_t* index,
                            std::string* repCapName);
// The next name of repCapName (index advanced), or "" past the last one.
std::string nextRepCapName(miivi::IviWrapperInterface& wrapper, const std::string& repCapName,
                           int32_t* index);

}  // namespace impexp
