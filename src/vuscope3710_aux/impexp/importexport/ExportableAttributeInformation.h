// The attribute instances of an IVI session that take part in export and
// import, in walk order, and the copies of their values to and from a
// document's attribute container.
#pragma once

#include <functional>
#include <optional>

#include <boost/multi_index/hashed_index.hpp>
#include <boost/multi_index/member.hpp>
#include <boost/multi_index/sequenced_index.hpp>
#include <boost/multi_index_container.hpp>
#include <boost/noncopyable.hpp>

#include "impexp/importexport/AttributeCopierInterfaces.h"
#include "impexp/importexport/AttributeFacadeIterator.h"
#include "impexp/importexport/SettingsSnapshot.h"

namespace impexp {

// The destination's setValue of the source's getValue, both taken as the
// facade type of code; nothing for a code outside the value types.
void copyAttributeValue(int32_t typeCode, IviAttributeBaseInterface& source,
                        IviAttributeBaseInterface& destination);

class ExportableAttributeInformation : public AttributeTypeGetterInterface,
                                       public AttributeDefaultValueGetterInterface,
                                       public ExportableAttributeCopierInterface,
                                       public ImportableAttributeCopierInterface,
                                       private boost::noncopyable {
  public:
    // Keeps the first facade of each key of the walk [begin, end), and the
    // walk's factory for instances outside it.
    ExportableAttributeInformation(AttributeFacadeIterator begin, AttributeFacadeIterator end);

    int32_t getType(const AttributeKey& key) override;
    int32_t getDefaultValue(const AttributeKey& key, int32_t* value) override;
    void copyToContainer(AttributeFacadeFactoryInterface& documentFacades,
                         JSONAttributeContainerInterface& container) override;
    // All or nothing: see the overload below, without a step before the sets.
    void copyFromContainer(AttributeFacadeFactoryInterface& documentFacades,
                           JSONAttributeContainerInterface& container) override;
    // Runs beforeSetting (where given), then sets the container's entries in
    // their order. When beforeSetting or a set fails, every instance is put
    // back as it was before beforeSetting ran (SettingsSnapshot, whose values
    // taken before it are those that taking names: of every exportable
    // instance, unless beforeSetting writes only the user's settings, or of
    // the instances beforeSetting's own walk named, exportable or not) and
    // the first failure is raised; where an instance could not be put back,
    // ImportNotUndone is raised, holding that failure.
    void copyFromContainer(AttributeFacadeFactoryInterface& documentFacades,
                           JSONAttributeContainerInterface& container,
                           const std::function<void()>& beforeSetting,
                           const SettingsSnapshot::Taking& taking);

    // The facade of key; an id exported under other channels raises 0xBFFA0020,
    // an id not exported 0xBFFA000C.
    IviAttributeBaseInterface& find(const AttributeKey& key) const;
    size_t size() const noexcept { return facades_.size(); }

  private:
    // The snapshot that taking names, taken before beforeSetting runs.
    void takeSnapshot(std::optional<SettingsSnapshot>& snapshot,
                      const SettingsSnapshot::Taking& taking);

    struct Entry {
        AttributeKey key;
        boost::shared_ptr<IviAttributeBaseInterface> facade;
    };
    using FacadeSet = boost::multi_index_container<
        Entry, boost::multi_index::indexed_by<
                   boost::multi_index::sequenced<>,
                   boost::multi_index::hashed_unique<
                       boost::multi_index::member<Entry, AttributeKey, &Entry::key>,
                       AttributeKeyHash>>>;

    FacadeSet facades_;
    AttributeFacadeFactoryInterface* sessionFacades_;
};

}  // namespace impexp
