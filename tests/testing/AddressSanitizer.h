// VU_TEST_ASAN is defined where the program is built with AddressSanitizer
// (GCC's and clang's ways of saying so).
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define VU_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VU_TEST_ASAN 1
#endif
#endif
