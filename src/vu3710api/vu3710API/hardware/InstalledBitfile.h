// Where the FPGA images a device session may download come from: only files
// of the installed bitfile directory, named by file name. A caller can thus
// never make a session download and run an image from anywhere else.
#pragma once

#include <string>

namespace vu3710API {

// The installed bitfile directory (no trailing "/").
std::string installedBitfileDirectory();

// The full path of the installed bitfile `requested` names: either a bare
// file name or that file name inside the installed directory. Anything else
// (other directories, "." or "..", empty names) fails with -52005.
std::string resolveInstalledBitfile(const std::string& requested);

// Replaces the installed directory while it lives (tests).
class InstalledBitfileDirectoryOverride {
  public:
    explicit InstalledBitfileDirectoryOverride(std::string directory);
    InstalledBitfileDirectoryOverride(const InstalledBitfileDirectoryOverride&) = delete;
    InstalledBitfileDirectoryOverride& operator=(const InstalledBitfileDirectoryOverride&) = delete;
    ~InstalledBitfileDirectoryOverride();

  private:
    std::string previous_;
};

}  // namespace vu3710API
