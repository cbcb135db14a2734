// Small-block allocator: requests of up to 256 bytes are served from recycled blocks kept in
// free lists by size class (8-byte steps); larger requests go to the engine heap. The caller
// gives the size both when it allocates and when it frees, so blocks carry no header.
//
// Safe to call from several threads (the network and audio threads allocate too): each thread
// has lists of its own, used without a lock, and hands back blocks to shared ones (see .cpp).
#pragma once

// Largest request served from the free lists; anything bigger goes straight to the engine heap.
inline constexpr int kBLSmallAllocMaxSize = 256;
// Number of size classes: class k holds blocks of 8 * (k + 1) bytes.
inline constexpr int kBLSmallAllocClasses = 32;

// Returns a block of at least `size` bytes, or null for size <= 0 or an exhausted heap.
void* BLSmallAlloc(int size);
// Returns a block to its free list (or to the engine heap above 256 bytes). `size` must be the
// size given to BLSmallAlloc; a size <= 0 does nothing.
void BLSmallFree(void* block, int size);
// Empties the calling thread's free lists and the shared ones. Blocks still on them are
// abandoned, not freed.
void BLSmallAllocInit();
