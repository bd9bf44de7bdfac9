/*
 * Passes the driver's auxiliary calls on to the linked exports by way of one process-wide pointer.
 * auxiliaryLibrary reads that pointer on each call and installAuxiliaryLibrary swaps it
 * atomically, so a replacement takes effect from the next lookup on. The pointer owns nothing: an
 * installed object must outlive its use, while the default one is never destroyed.
 */
#include "vuDavuvCommon/AuxiliaryLibrary.h"

#include <atomic>

#include "support/vuapal/NeverDestroyed.h"
#include "vuDavuv3710_aux.h"

namespace vuscopecommon {

namespace {

// The auxiliary library's exports, which the driver library links (the driver's
// buffers are of bytes, the auxiliary library's of characters: the same bytes).
class LinkedAuxiliaryLibrary final : public iAuxiliaryLibrary {
  public:
    ViStatus initialize(ViSession vi) override { return vuDavuv3710_aux_Initialize(vi); }
    ViStatus close(ViSession vi) override { return vuDavuv3710_aux_Close(vi); }
    ViStatus saveAttributes(ViSession vi) override { return vuDavuv3710_aux_SaveAttributes(vi); }
    ViStatus restoreAttributes(ViSession vi) override {
        return vuDavuv3710_aux_RestoreAttributes(vi);
    }
    ViStatus exportAttributeConfigurationFile(ViSession vi, ViConstString filePath) override {
        return vuDavuv3710_aux_ExportAttributeConfigurationFile(vi, filePath);
    }
    ViStatus importAttributeConfigurationFile(ViSession vi, ViConstString filePath,
                                              WalkFunction walk, ResetFunction reset) override {
        // walk and reset go through untouched, so the export decides when they run; the buffer
        // import does the same.
        return vuDavuv3710_aux_ImportAttributeConfigurationFileAfterUserReset(vi, filePath, walk,
                                                                              reset);
    }
    ViInt32 exportAttributeConfigurationBuffer(ViSession vi, ViInt32 size,
                                               ViInt8 buffer[]) override {
        // The cast changes only the pointer type: size and bytes stay as they are, and so does the
        // returned size or status.
        return vuDavuv3710_aux_ExportAttributeConfigurationBuffer(vi, size,
                                                                  reinterpret_cast<ViChar*>(buffer));
    }
    ViStatus importAttributeConfigurationBuffer(ViSession vi, ViInt32 size, ViInt8 buffer[],
                                                WalkFunction walk, ResetFunction reset) override {
        return vuDavuv3710_aux_ImportAttributeConfigurationBufferAfterUserReset(
            vi, size, reinterpret_cast<const ViChar*>(buffer), walk, reset);
    }
};

// Never destroyed: a session closed by an exit handler closes its auxiliary
// state through it.
constinit nVUAPAL000::NeverDestroyed<LinkedAuxiliaryLibrary> linked;
std::atomic<iAuxiliaryLibrary*> installed{&linked.get()};

}  // namespace

iAuxiliaryLibrary& auxiliaryLibrary() noexcept {
    // A reference taken before a swap keeps pointing at the earlier library.
    return *installed.load();
}

iAuxiliaryLibrary* installAuxiliaryLibrary(iAuxiliaryLibrary* library) noexcept {
    // Null is replaced by the linked exports before the exchange, so auxiliaryLibrary can
    // dereference without a test.
    return installed.exchange(library != nullptr ? library : &linked.get());
}

}  // namespace vuscopecommon
