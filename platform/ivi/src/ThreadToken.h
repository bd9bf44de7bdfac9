// A token of the calling thread that costs one instruction to take: the
// address of a variable each thread has its own copy of (aligned, so that the
// lowest bits of a token are free for a lock's own marks). A thread that has
// ended may leave its token to a later one, as thread identifiers do.
#pragma once

#include <cstdint>

namespace ivistandin {

namespace detail {
alignas(8) inline constinit thread_local char threadTokenSite __attribute__((tls_model("initial-exec"))) = 0;
}  // namespace detail

inline std::uintptr_t currentThreadToken() noexcept { return reinterpret_cast<std::uintptr_t>(&detail::threadTokenSite); }

}  // namespace ivistandin
