// A token of the calling thread that costs one instruction to take: the
// address of a variable each thread has its own copy of. A thread that has
// ended may leave its token to a later one, as thread identifiers do.
#pragma once

namespace ivistandin {

namespace detail {
inline constinit thread_local char threadTokenSite __attribute__((tls_model("initial-exec"))) = 0;
}  // namespace detail

inline const void* currentThreadToken() noexcept { return &detail::threadTokenSite; }

}  // namespace ivistandin
