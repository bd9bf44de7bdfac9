// The language of the graphical host environment that runs the process, as a
// message-translator language index.
#pragma once

#include <cstdint>

namespace vumxl {

// The host's functions, found by name in the running process:
//   const unsigned char* GetLangStr(void): the host's language name as a
//     length-prefixed text (first byte the length);
//   int32_t PStrCmp(const unsigned char* a, const unsigned char* b): compares
//     two length-prefixed texts, 0 when equal.
using HostGetLangStr = const unsigned char* (*)();
using HostPStrCmp = int32_t (*)(const unsigned char*, const unsigned char*);

// Looks both functions up at each call; when both are present, the host's
// language "French", "German", "Japanese", "Korean" or "ChineseS" gives 1 to 5;
// anything else (functions absent, "English", another name) gives 0.
int32_t getHostLanguageIndex() noexcept;

}  // namespace vumxl
