// The head of the factory calibration record.
#pragma once

#include <cstdint>

#include "vuUmbraCalData/types/ModuleInfo.h"
#include "vuUmbraCalData/types/ReservedField.h"
#include "vuUmbraCalData/types/RevisionInfo.h"

namespace vuUmbraCalData {

// Carries the revision, the module data and four raw words that open the factory record, and
// streams them in that order.
class FactoryCalHeader {
  public:
    FactoryCalHeader() = default;
    FactoryCalHeader(const RevisionInfo& revision, const ModuleInfo& module,
                     const uint32_t (&words)[4], const ReservedField& reservedField)
        : revisionInfo(revision), moduleInfo(module), reserved(reservedField) {
        // An array member cannot be initialised from another array in the initialiser list, so the
        // words are copied here.
        for (int i = 0; i < 4; ++i) headerWords[i] = words[i];
    }
    virtual ~FactoryCalHeader() = default;
    FactoryCalHeader(const FactoryCalHeader&) = default;
    FactoryCalHeader& operator=(const FactoryCalHeader&) = default;

    template <class Archive>
    void serialize(Archive& ar, unsigned /*version*/) {
        ar& revisionInfo& moduleInfo;
        // Streams the words one by one because Boost would expect an element count in front of a
        // whole array.
        for (uint32_t& word : headerWords) ar& word;
        ar& reserved;
    }

    RevisionInfo revisionInfo{101, 3, 3};
    ModuleInfo moduleInfo;
    uint32_t headerWords[4] = {};
    ReservedField reserved;
};

}  // namespace vuUmbraCalData
