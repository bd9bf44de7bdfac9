// Builds the process's relocation-directory table while the library loads, so
// that the relocation library is looked up once, before any exported call;
// what the build reports stays in the table for the later callers.
#include "support/vusysq/RelocationDirs.h"

namespace {

[[maybe_unused]] const bool gRelocationDirsBuilt = [] {
    vuerr::Status status;
    vusysq::getRelocationDirs(status);
    status.release();
    return true;
}();

}  // namespace
