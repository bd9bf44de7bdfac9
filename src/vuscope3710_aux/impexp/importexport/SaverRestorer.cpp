/*
 * Exports in two calls, the first with size 0 and no buffer to learn the length, the second
 * filling a local string that becomes the snapshot restore imports.
 */
#include "impexp/importexport/SaverRestorer.h"

namespace impexp {

int32_t SaverRestorer::save() {
    const int32_t needed = importerExporter->exportBuffer(0, nullptr);
    std::string taken(static_cast<size_t>(needed), '\0');
    const int32_t result = importerExporter->exportBuffer(needed, taken.data());
    snapshot.swap(taken);
    return result;
}

void SaverRestorer::restore() {
    importerExporter->importBuffer(static_cast<int32_t>(snapshot.size()), snapshot.c_str());
}

}  // namespace impexp
