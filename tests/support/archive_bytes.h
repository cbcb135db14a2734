// Helpers of the archive tests: byte strings built from values, and a watch on the largest
// single allocation (to see that a hostile count is refused before anything is allocated).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "tests/support/address_sanitizer.h"

#if ZUN_TEST_ADDRESS_SANITIZER
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace testsupport {

// Records the largest single allocation while it exists. Only sanitizer builds can watch
// allocations; elsewhere Available() is false.
class AllocationWatch {
 public:
  AllocationWatch() {
    Largest() = 0;
    Watching() = true;
  }
  ~AllocationWatch() { Watching() = false; }
  AllocationWatch(const AllocationWatch&) = delete;
  AllocationWatch& operator=(const AllocationWatch&) = delete;

  static bool Available() {
#if ZUN_TEST_ADDRESS_SANITIZER
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree) != 0;
    return installed;
#else
    return false;
#endif
  }
  size_t Peak() const { return Largest(); }

 private:
  static std::atomic<size_t>& Largest() {
    static std::atomic<size_t> largest{0};
    return largest;
  }
  static std::atomic<bool>& Watching() {
    static std::atomic<bool> watching{false};
    return watching;
  }
  [[maybe_unused]] static void OnMalloc(const volatile void*, size_t size) {
    if (!Watching()) return;
    size_t seen = Largest();
    while (size > seen && !Largest().compare_exchange_weak(seen, size)) {
    }
  }
  [[maybe_unused]] static void OnFree(const volatile void*) {}
};

using Bytes = std::vector<uint8_t>;

inline Bytes B(std::initializer_list<int> values) {
  Bytes out;
  for (int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}

// A 32-bit value as its four little-endian bytes.
inline Bytes LE32(uint32_t v) {
  return B({static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
            static_cast<int>((v >> 16) & 0xFF), static_cast<int>(v >> 24)});
}

inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace testsupport
