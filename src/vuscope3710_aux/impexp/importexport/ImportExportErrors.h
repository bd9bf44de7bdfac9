// The errors that the attribute containers, facades, iterators and the
// exportable attribute information raise: code, source and line, and the
// elaborations each one carries.
#pragma once

#include <cstdint>

#include "codes/AuxStatusCodes.h"

namespace impexp {

struct ImportExportError {
    vuerr::StatusCode code;
    const char* source;
    uint32_t line;
};

// Container lookup by key finds nothing (attribute id).
inline constexpr ImportExportError kContainerEntryMissing{
    auxcodes::kAttributeNotFound, "impexp/importexport/JSONAttributeContainer", 73};
// keyAt beyond the last entry (comment).
inline constexpr ImportExportError kContainerIndexOutOfRange{
    auxcodes::kOutOfRange, "impexp/importexport/JSONAttributeContainer", 53};
// Session facade: attribute not available (attribute id).
inline constexpr ImportExportError kFacadeAttributeUnavailable{
    auxcodes::kAttributeNotFound, "impexp/importexport/AttributeFacade", 58};
// Session facade: attribute not valid for the channel (attribute id, channel).
inline constexpr ImportExportError kFacadeChannelInvalid{
    auxcodes::kInvalidChannelForAttribute, "impexp/importexport/AttributeFacade", 64};
// Document facade: no entry with the key (attribute id).
inline constexpr ImportExportError kDocumentFacadeEntryMissing{
    auxcodes::kAttributeNotFound, "impexp/importexport/JSONAttributeFacade", 53};
// Document facade factory: type code outside the table (comment).
inline constexpr ImportExportError kDocumentFacadeUnknownType{
    auxcodes::kSoftwareFault, "impexp/importexport/JSONAttributeFacadeFactory", 31};
// Dereferencing or incrementing the end of a container walk (no elaboration).
inline constexpr ImportExportError kIteratorAtEnd{
    auxcodes::kOutOfRange, "impexp/importexport/JSONAttributeIterator", 149};
// A document entry whose value was never set is read (attribute id).
inline constexpr ImportExportError kContainerValueAbsent{
    auxcodes::kInternalSoftwareError, "impexp/importexport/JSONAttributeContainer", 0};
// Exportable attribute lookup: id known under other channels (id, channel).
inline constexpr ImportExportError kExportableChannelUnknown{
    auxcodes::kUnknownChannelName, "impexp/importexport/ExportableAttributeInformation", 0};
// Exportable attribute lookup: id not exported (id).
inline constexpr ImportExportError kExportableAttributeUnknown{
    auxcodes::kAttributeNotFound, "impexp/importexport/ExportableAttributeInformation", 0};

inline constexpr const char* kIndexOutOfRangeComment = "Index out of range for attributeVector.";
inline constexpr const char* kUnknownTypeComment = "Unknown type when creating attribute facade!";

// line 0 takes the error's own line; other lines name the raising line.
[[noreturn]] void raise(const ImportExportError& error, uint32_t line = 0);
[[noreturn]] void raiseWithComment(const ImportExportError& error, const char* comment,
                                   uint32_t line = 0);
[[noreturn]] void raiseWithAttributeId(const ImportExportError& error, int32_t id,
                                       uint32_t line = 0);
[[noreturn]] void raiseWithAttributeIdAndChannel(const ImportExportError& error, int32_t id,
                                                 const char* channel, uint32_t line = 0);

}  // namespace impexp
