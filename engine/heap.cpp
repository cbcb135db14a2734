/*
 * Passes requests to malloc and free, raising zero sizes to one byte.
 */
#include "engine/heap.h"

#include <cstdlib>

namespace eng {

void* HeapAlloc(std::size_t size) noexcept { return std::malloc(size == 0 ? 1 : size); }

void HeapFree(void* block) noexcept { std::free(block); }

}  // namespace eng
