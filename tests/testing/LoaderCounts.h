// Test helper: the dynamic loader's own counts of the objects it has mapped
// and unmapped in this process since it started.
#pragma once

#include <link.h>

#include <cstddef>

namespace vutest {

struct LoaderCounts {
    unsigned long long added = 0;
    unsigned long long removed = 0;
};

inline LoaderCounts loaderCounts() {
    LoaderCounts counts;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t size, void* data) {
            if (size >= offsetof(dl_phdr_info, dlpi_subs) + sizeof info->dlpi_subs)
                *static_cast<LoaderCounts*>(data) = {info->dlpi_adds, info->dlpi_subs};
            return 1;
        },
        &counts);
    return counts;
}

}  // namespace vutest
