#pragma once

// ZUN_TEST_ADDRESS_SANITIZER is 1 in a build with AddressSanitizer and 0 otherwise. GCC tells
// with __SANITIZE_ADDRESS__; clang 14 defines no such macro and answers __has_feature instead.
#if defined(__SANITIZE_ADDRESS__)
#define ZUN_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZUN_TEST_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef ZUN_TEST_ADDRESS_SANITIZER
#define ZUN_TEST_ADDRESS_SANITIZER 0
#endif
