// Whole-file reading and directory creation for the standard paths.
#pragma once

#include "support/status/Status.h"
#include "support/vuhtl/Vector.h"

namespace vusysq {

// The source that the error contexts of the standard paths name (file access,
// directory creation, the relocation table).
inline constexpr const char* kStandardPathsSource = "vusysq/stdpath_util";

// Reads the whole file into out, followed by a NUL. -52006 when it cannot be
// opened (or is a directory), -52008 when it cannot be read in full.
void readFile(const char* path, vuhtl::Vector<char>& out, vuerr::Status& status);

// The length of the text that readFile gave: up to the first NUL byte, so a
// file holding a NUL ends its text there and the length and the C text agree.
size_t textLength(const vuhtl::Vector<char>& content) noexcept;

// Creates the directory with permissions 0700; existed tells whether it was
// already there. -52006 when the parent is missing, -52013 when the path is
// something else than a directory, -52008 for other failures.
void ensureDirectory(const char* path, bool& existed, vuerr::Status& status);

}  // namespace vusysq
