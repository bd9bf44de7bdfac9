// The one rule for naming an installed FPGA bitfile, which both the driver
// (before its open may take a device from another process) and the device
// library (before it downloads anything) apply: only a file of the installed
// bitfile folder ("<data root>/vu-scope/bitfiles"), named by file name,
// directly in it or in one model folder below it.
#pragma once

#include <string>

namespace vusysq {

// "<data root>/vu-scope/bitfiles"; without a data root, the relative
// "vu-scope/bitfiles", which names no installed file.
std::string installedBitfileFolder();

// The full path of the installed bitfile `requested` names in folder (no
// trailing "/"): a bare file name or "<model folder>/<file name>", either
// relative or inside folder. Anything else (other folders, deeper levels,
// "." or "..", "./" and "../" steps, empty names) raises -52005 whose
// elaboration names folder, with the requested path as its file path.
// Whether the file exists is not looked at.
std::string resolveInstalledBitfile(const std::string& folder, const std::string& requested);

}  // namespace vusysq
