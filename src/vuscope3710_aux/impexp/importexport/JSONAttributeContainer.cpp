/*
 * Serves keyed and positional access to a list of typed entries that lives outside the container.
 * Keyed calls go through find, which first brings the key index up to date with the list and then
 * yields the entry's base interface; read and write recover the concrete JSONAttribute<T> from it
 * and touch its optional value. addAttribute only appends, so an entry has no value until the
 * first setValue for its key.
 */
#include "impexp/importexport/JSONAttributeContainer.h"

#include <typeinfo>

#include "impexp/importexport/ImportExportErrors.h"
#include "impexp/importexport/JSONAttribute.h"

namespace impexp {

namespace {

// entry as the JSONAttribute<T> it is, std::bad_cast where it is none; an
// entry of exactly that class (all the container adds) is taken without
// dynamic_cast's search of the class graph.
template <typename T>
JSONAttribute<T>& entryOf(IviAttributeBaseInterface& entry) {
    if (typeid(entry) == typeid(JSONAttribute<T>)) return static_cast<JSONAttribute<T>&>(entry);
    return dynamic_cast<JSONAttribute<T>&>(entry);
}

}  // namespace

const IviAttributeBaseInterface* JSONAttributeContainer::find(const AttributeKey& key) const {
    const AttributeEntryList& entries = *entries_;
    // The index stores positions, so once the list is shorter than the indexed part some could lie
    // past its end: with 5 indexed and 3 entries left, all are dropped and indexing restarts at 0.
    if (entries.size() < indexed_) {
        index_.clear();
        indexed_ = 0;
    }
    // Resumes where the last call stopped. emplace leaves a key already present untouched, so with
    // equal keys at positions 0 and 2 the index keeps 0.
    for (; indexed_ < entries.size(); ++indexed_) index_.emplace(entries[indexed_].getKey(), indexed_);
    const auto found = index_.find(key);
    return found != index_.end() ? &entries[found->second] : nullptr;
}

IviAttributeBaseInterface& JSONAttributeContainer::lookup(const AttributeKey& key) const {
    const IviAttributeBaseInterface* entry = find(key);
    if (entry == nullptr) raiseWithAttributeId(kContainerEntryMissing, key.id);
    // The list itself is held through a pointer to non-const, so casting away the const that find
    // added is valid; write needs the entry mutable.
    return const_cast<IviAttributeBaseInterface&>(*entry);
}

int32_t JSONAttributeContainer::getAttributeType(const AttributeKey& key) const {
    return lookup(key).getType();
}

std::string JSONAttributeContainer::getAttributeName(const AttributeKey& key) const {
    return lookup(key).getName();
}

bool JSONAttributeContainer::hasAttribute(const AttributeKey& key) const {
    return find(key) != nullptr;
}

size_t JSONAttributeContainer::size() const {
    return entries_->size();
}

AttributeKey JSONAttributeContainer::keyAt(size_t index) const {
    if (index >= entries_->size()) {
        raiseWithComment(kContainerIndexOutOfRange, kIndexOutOfRangeComment);
    }
    return (*entries_)[index].getKey();
}

void JSONAttributeContainer::addAttribute(const AttributeKey& key, int32_t typeCode,
                                          std::string name) {
    visitValueType(typeCode, [&](auto tag) {
        using T = typename decltype(tag)::type;
        // The ptr_vector takes ownership of the new entry. The index is not touched here, as the
        // next find picks the entry up. Moving name is fine because visitValueType calls the
        // visitor at most once.
        entries_->push_back(new JSONAttribute<T>(key, std::move(name)));
    });
}

template <typename T>
void JSONAttributeContainer::read(const AttributeKey& key, T& value) const {
    auto& entry = entryOf<T>(lookup(key));
    // entryOf has already checked the type, so a wrong T throws std::bad_cast even where the value
    // is absent too.
    if (!entry.value()) raiseWithAttributeId(kContainerValueAbsent, key.id, __LINE__);
    value = *entry.value();
}

template <typename T>
void JSONAttributeContainer::write(const AttributeKey& key, T const& value) {
    entryOf<T>(lookup(key)).value() = value;
}

#define IMPEXP_DEFINE_ACCESS(code, T, name)                                              \
    void JSONAttributeContainer::getValue(const AttributeKey& key, T& value) const {     \
        read(key, value);                                                                \
    }                                                                                    \
    void JSONAttributeContainer::setValue(const AttributeKey& key, T const& value) {     \
        write(key, value);                                                               \
    }
// Expands to one getValue and setValue pair per row of the type table, which also instantiates
// read and write for those types.
IMPEXP_IVI_VALUE_TYPES(IMPEXP_DEFINE_ACCESS)
#undef IMPEXP_DEFINE_ACCESS

}  // namespace impexp
