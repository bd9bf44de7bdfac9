/*
 * Keeps one facade for each exportable attribute instance of a session and moves values between
 * these and a document's container. Export walks the facades in order and copies those the user
 * set. Import takes a snapshot, runs the optional step, then sets the document's entries one by
 * one; a failure in the step or the sets rolls the session back through the snapshot. The same
 * facades serve both directions, found by key through a hashed index beside the ordered one.
 */
#include "impexp/importexport/ExportableAttributeInformation.h"

#include "impexp/importexport/ImportExportErrors.h"
#include "impexp/importexport/ImportNotUndone.h"
#include "impexp/importexport/IviValueTypes.h"
#include "impexp/importexport/JSONAttributeIterator.h"
#include "impexp/importexport/SettingsSnapshot.h"

namespace impexp {

// The type code picks T once for both sides, so the value is read and written through the same
// facade type without conversion. Source and destination must therefore both offer the interface
// of that type.
void copyAttributeValue(int32_t typeCode, IviAttributeBaseInterface& source,
                        IviAttributeBaseInterface& destination) {
    visitValueType(typeCode, [&](auto tag) {
        using T = typename decltype(tag)::type;
        const T value = valueInterface<T>(source).getValue();
        valueInterface<T>(destination).setValue(value);
    });
}

ExportableAttributeInformation::ExportableAttributeInformation(AttributeFacadeIterator begin,
                                                               AttributeFacadeIterator end)
    : sessionFacades_(&begin.factory()) {
    for (auto it = begin; !(it == end); ++it) {
        auto facade = *it;
        // Braced initialisers are evaluated left to right, so getKey runs before the pointer is
        // moved away. A key already present is refused by the unique index, which is how the first
        // facade wins.
        facades_.push_back(Entry{facade->getKey(), std::move(facade)});
    }
}

IviAttributeBaseInterface& ExportableAttributeInformation::find(const AttributeKey& key) const {
    const auto& byKey = facades_.get<1>();
    const auto found = byKey.find(key);
    if (found != byKey.end()) return *found->facade;
    // Reached only when the exact key is missing; the linear search serves to tell a wrong channel
    // from an unknown id.
    for (const Entry& entry : facades_) {
        if (entry.key.id == key.id) {
            raiseWithAttributeIdAndChannel(kExportableChannelUnknown, key.id, key.channel.c_str(),
                                           __LINE__);
        }
    }
    raiseWithAttributeId(kExportableAttributeUnknown, key.id, __LINE__);
}

int32_t ExportableAttributeInformation::getType(const AttributeKey& key) {
    return find(key).getType();
}

// Reads the value the instance gives at the time of the call, through the int facade, and delivers
// it both ways; value must not be null.
int32_t ExportableAttributeInformation::getDefaultValue(const AttributeKey& key, int32_t* value) {
    *value = valueInterface<int>(find(key)).getValue();
    return *value;
}

void ExportableAttributeInformation::copyToContainer(AttributeFacadeFactoryInterface& documentFacades,
                                                     JSONAttributeContainerInterface& container) {
    for (const Entry& entry : facades_) {
        IviAttributeBaseInterface& facade = *entry.facade;
        // Attributes the user never set stay out of the document.
        if (!facade.wasSetByUser()) continue;
        const AttributeKey key = facade.getKey();
        const int32_t type = facade.getType();
        container.addAttribute(key, type, facade.getName());
        const auto documentFacade = documentFacades.create(key);
        copyAttributeValue(type, facade, *documentFacade);
    }
}

void ExportableAttributeInformation::copyFromContainer(
    AttributeFacadeFactoryInterface& documentFacades, JSONAttributeContainerInterface& container) {
    copyFromContainer(documentFacades, container, {}, SettingsSnapshot::Taking{});
}

void ExportableAttributeInformation::takeSnapshot(std::optional<SettingsSnapshot>& snapshot,
                                                  const SettingsSnapshot::Taking& taking) {
    SettingsSnapshot::Instances instances;
    if (taking.values != SettingsSnapshot::Values::OfNamedUserSettings) {
        instances.reserve(facades_.size());
        for (const Entry& entry : facades_) instances.push_back(entry.facade.get());
        snapshot.emplace(instances, taking.values);
        return;
    }
    // The instances named: the exportable ones' facades, and facades made
    // for the others (engine options such as the cache).
    std::vector<AttributeKey> named;
    // Without a walk the list stays empty and the snapshot starts with no instances.
    if (taking.walk) taking.walk(named);
    std::vector<boost::shared_ptr<IviAttributeBaseInterface>> made;
    instances.reserve(named.size());
    const auto& byKey = facades_.get<1>();
    for (const AttributeKey& key : named) {
        const auto found = byKey.find(key);
        if (found != byKey.end()) {
            instances.push_back(found->facade.get());
            continue;
        }
        auto facade = sessionFacades_->create(key);
        // Raised before the import has changed anything, as the snapshot is taken ahead of the
        // step and the sets.
        if (!facade) raiseWithAttributeId(kExportableAttributeUnknown, key.id, __LINE__);
        instances.push_back(facade.get());
        made.push_back(std::move(facade));
    }
    // The instances are raw pointers, so the facades made here are handed over with them;
    // otherwise they would be destroyed when this method returns.
    snapshot.emplace(instances, taking.values, std::move(made));
}

void ExportableAttributeInformation::copyFromContainer(
    AttributeFacadeFactoryInterface& documentFacades, JSONAttributeContainerInterface& container,
    const std::function<void()>& beforeSetting, const SettingsSnapshot::Taking& taking) {
    // Without a step before them the sets alone change instances: the user's
    // settings are all that is taken then.
    static const SettingsSnapshot::Taking kUserSettings{};
    std::optional<SettingsSnapshot> snapshot;
    // Stands outside the try block: if taking the snapshot fails there is nothing to restore, and
    // the error goes straight to the caller.
    takeSnapshot(snapshot, beforeSetting ? taking : kUserSettings);
    SettingsSnapshot& before = *snapshot;
    try {
        if (beforeSetting) beforeSetting();
        const auto end = JSONAttributeIterator::end(container, documentFacades);
        for (auto it = JSONAttributeIterator::begin(container, documentFacades); !(it == end);
             ++it) {
            const auto documentFacade = *it;
            if (!documentFacade->wasSetByUser()) continue;
            // A key the session doesn't export raises here, which also undoes the entries set
            // before it. With three entries and the second unknown, the first is put back and the
            // third is never reached.
            IviAttributeBaseInterface& sessionFacade = find(documentFacade->getKey());
            // Must come before the copy, since the instance's earlier value can't be read from it
            // once the new one is set.
            before.keep(sessionFacade);
            copyAttributeValue(sessionFacade.getType(), *documentFacade, sessionFacade);
        }
    } catch (...) {
        // Restoring comes first, and its count of instances not put back decides the error: zero
        // rethrows the original failure unchanged, anything else wraps it together with the count.
        const size_t left = before.restore();
        if (left != 0) throw ImportNotUndone(std::current_exception(), left);
        throw;
    }
}

}  // namespace impexp
