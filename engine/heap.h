// The engine heap: the general allocator behind every allocation the small-block pools pass on.
#pragma once

#include <cstddef>

namespace eng {

// Returns a block of at least `size` bytes, or null when the heap is exhausted.
void* HeapAlloc(std::size_t size) noexcept;
// Frees a block from HeapAlloc; null is ignored.
void HeapFree(void* block) noexcept;

}  // namespace eng
