// Where the FPGA images a device session may download come from: only files
// of the installed bitfile directory ("<data root>/vu-scope/bitfiles"), named
// by file name, directly in it or in one model directory below it. A caller
// can thus never make a session download and run an image from anywhere else.
#pragma once

#include <string>

#include "vuapal/ForkSteps.h"

namespace vu3710API {

// The installed bitfile directory (no trailing "/").
std::string installedBitfileDirectory();

// The full path of the installed bitfile `requested` names in the installed
// directory, by the rule the driver applies too (vusysq::resolveInstalledBitfile):
// a bare file name or "<model directory>/<file name>", either relative or
// inside the installed directory. Anything else (other directories, deeper
// levels, "." or "..", empty names) fails with -52005.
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

// The directory's lock across a fork: held by the forking thread (so that
// the child finds the directory's text whole), made afresh in the child.
nVUAPAL000::tForkSteps installedBitfileForkSteps() noexcept;

}  // namespace vu3710API
