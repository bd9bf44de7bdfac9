// Fixed system locations that the standard paths read: the shared-directory
// file and the relocation library. Tests point them elsewhere.
#pragma once

namespace vusysq {

class SystemLocations {
  public:
    static constexpr const char* kShareDirFile = "/etc/morvane/share/share.dir";
    static constexpr const char* kRelocationLibrary = "libvurelocations.so.0";

    static const char* shareDirFile() noexcept;
    static const char* relocationLibrary() noexcept;

    // Overrides a location (null restores the system's); the text must outlive
    // its use. The relocation library is loaded once per process, at the first
    // use of the relocation table.
    static void setShareDirFileForTesting(const char* path) noexcept;
    static void setRelocationLibraryForTesting(const char* path) noexcept;
};

}  // namespace vusysq
