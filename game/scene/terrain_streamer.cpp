/*
 * Brings floor tiles from the floor file or the compositor into textures, on a worker thread or on
 * the caller's. In game mode RequestTile binds a visible tile to a texture slot, LoadTileToCache
 * reads its blocks into a cache buffer and UploadReadyTiles fills the slot's textures. In editor
 * mode a flagged tile is composed from its snapshot into the single transfer buffer, which
 * UploadRebuiltTile then empties. One mutex guards the shared state but is released for file
 * reads, composing and uploads; busy marks protect the data meanwhile, and pausing waits for the
 * worker's mark to clear.
 */
#include "game/scene/terrain_streamer.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/endian.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "engine/threads.h"

using namespace floortex;

namespace {

constexpr const char* kBaseTextureName = "floor_basediffuse_TODO";
constexpr const char* kDiffuseTextureName = "floor_diffuse_TODO";
constexpr const char* kNormalTextureName = "floor_normal_TODO";

// An integer variable of the application read by name; `fallback` when the program has none.
int ReadIntVariable(const char* name, int fallback) {
  BLCVarManager* manager = BLCVarManager::Peek();
  BLCVar* var = manager != nullptr ? manager->Find(name) : nullptr;
  return var != nullptr ? var->GetInt() : fallback;
}

// Least significant byte first, the order BLGetLE32 reads back: 0x12345678 is stored as 78 56 34
// 12.
void WriteU32(uint8_t* out, uint32_t v) {
  out[0] = static_cast<uint8_t>(v);
  out[1] = static_cast<uint8_t>(v >> 8);
  out[2] = static_cast<uint8_t>(v >> 16);
  out[3] = static_cast<uint8_t>(v >> 24);
}

}  // namespace

// ---- construction and shut-down ----

TerrainTextureStreamer::TerrainTextureStreamer(bool allowWorker)
    : mTiles(kTileCount), mSnapshots(kTileCount), mOffsets(kTileCount, 0), mDeferred(kTileCount, 0),
      mSlots(kSlotCount) {
  // Cache slots are held by pointer, so a buffer being filled keeps its address when another slot
  // is appended.
  mCache.reserve(kCacheSlotCount);
  mFactory = MakeMemoryFloorTexture;
  const bool threadOn = ReadIntVariable("e_terrainthread", 1) != 0;
  // Started last, when the tables the thread reads have their sizes. With a single processor there
  // is no worker and FinishPendingTiles does the work on its caller's thread.
  if (allowWorker && threadOn && eng::ProcessorCount() >= 2) mWorker = std::thread([this] { WorkerThread(); });
}

TerrainTextureStreamer::~TerrainTextureStreamer() {
  {
    // Changed under the lock, so the worker cannot miss the stop between testing its condition and
    // going to sleep.
    std::lock_guard<std::mutex> lock(mMutex);
    mPaused = true;
    mRunning = false;
  }
  mWake.notify_all();
  // The worker finishes the piece of work it is in (a rebuild may take a while) and ends; its
  // buffers are freed only after that.
  if (mWorker.joinable()) mWorker.join();
  // Comes after the join because a load in progress still reads from the file.
  CloseFile();
}

void TerrainTextureStreamer::SetMode(TerrainMode mode) {
  std::unique_lock<std::mutex> lock(mMutex);
  const bool wasPaused = mPaused;
  // Work begun in the old mode must end before the mode changes. The earlier pause state is put
  // back afterwards, so a paused streamer stays paused.
  PauseLocked(lock);
  mMode = mode;
  mPaused = wasPaused;
  lock.unlock();
  mWake.notify_all();
}

// ---- pause ----

void TerrainTextureStreamer::PauseLocked(std::unique_lock<std::mutex>& lock) {
  // Set before the wait, so the worker cannot begin another piece of work after the current one.
  // The wait releases the mutex, so anything the caller read under the lock beforehand may have
  // changed.
  mPaused = true;
  mDone.wait(lock, [this] { return !mBusy; });
}

void TerrainTextureStreamer::Pause() {
  std::unique_lock<std::mutex> lock(mMutex);
  PauseLocked(lock);
}

void TerrainTextureStreamer::Resume() {
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mPaused = false;
  }
  mWake.notify_all();
}

bool TerrainTextureStreamer::IsPaused() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mPaused;
}

bool TerrainTextureStreamer::IsWorkerActive() const { return HasWorker() && !IsPaused(); }

bool TerrainTextureStreamer::UseNormalMaps() const {
  // Outside game mode normal maps are always used. In the game a value outside 1 to 5 counts as 3,
  // which means none: 0 gives false, 4 gives true.
  if (mMode != TerrainMode::kGame) return true;
  int detail = ReadIntVariable("start_lightingdetail", 3);
  if (detail < 1 || detail > 5) detail = 3;
  return detail >= 4;
}

// ---- the worker ----

int TerrainTextureStreamer::NextRebuildTileLocked() const {
  // Searches in a circle from the cursor, so a tile that is flagged again and again cannot hold up
  // the others: with the cursor at 5, tiles 0 to 4 come last. The caller holds the mutex.
  for (int k = 0; k < kTileCount; ++k) {
    const int tile = (mCursor + k) % kTileCount;
    if ((mTiles[static_cast<size_t>(tile)].flags & FloorTile::kRebuild) != 0) return tile;
  }
  return -1;
}

bool TerrainTextureStreamer::HasWorkLocked() const {
  if (mMode == TerrainMode::kGame) {
    // Room to append counts as a free buffer, because LoadTileToCache adds one on demand. Without
    // this test the worker would spin on requests it has no buffer for.
    bool cacheFree = static_cast<int>(mCache.size()) < kCacheSlotCount;
    for (const auto& slot : mCache) cacheFree = cacheFree || (!slot->busy && !slot->full);
    if (!cacheFree) return false;
    for (const FloorTextureSlot& slot : mSlots) {
      if (slot.state == FloorTextureSlot::kRequested) return true;
    }
    return false;
  }
  // There is only one transfer buffer, so no rebuild starts until the ready tile has been
  // uploaded.
  if (mMode == TerrainMode::kEditor) return mReadyTile < 0 && NextRebuildTileLocked() >= 0;
  return false;
}

void TerrainTextureStreamer::WorkerThread() {
  std::unique_lock<std::mutex> lock(mMutex);
  while (true) {
    mWake.wait(lock, [this] { return !mRunning || (!mPaused && HasWorkLocked()); });
    if (!mRunning) break;
    if (mMode == TerrainMode::kGame) {
      int tile = -1;
      for (int k = 0; k < kTileCount && tile < 0; ++k) {
        const int t = (mCursor + k) % kTileCount;
        const FloorTextureSlot* slot = mTiles[static_cast<size_t>(t)].slot;
        if (slot != nullptr && slot->state == FloorTextureSlot::kRequested) tile = t;
      }
      if (tile < 0) continue;
      // Moves on before the load, so the next search begins behind this tile even if the load
      // fails.
      mCursor = (tile + 1) % kTileCount;
      // From here mBusy stands in for the lock. LoadTileToCache locks the mutex itself, so it must
      // be released before the call.
      mBusy = true;
      lock.unlock();
      LoadTileToCache(tile);  // a failure marks the tile empty; the worker goes on
      lock.lock();
    } else {
      const int tile = NextRebuildTileLocked();
      if (tile < 0) continue;
      mCursor = (tile + 1) % kTileCount;
      FloorTile& record = mTiles[static_cast<size_t>(tile)];
      // The flag and the snapshot are taken together before the lock is released. A change that
      // arrives during the rebuild sets the flag again and gets a rebuild of its own.
      record.flags &= static_cast<uint8_t>(~FloorTile::kRebuild);
      std::vector<TileDrawItem> items = std::move(mSnapshots[static_cast<size_t>(tile)]);
      mSnapshots[static_cast<size_t>(tile)].clear();
      // Without a base image there is nothing to compose, and the request counts as done.
      if (record.baseImage == nullptr) continue;
      mBusy = true;
      lock.unlock();
      RebuildTile(tile, std::move(items));
      lock.lock();
      // Set in the same locked stretch that clears mBusy, so no other thread sees the tile as
      // neither in work nor ready.
      mReadyTile = tile;
    }
    mBusy = false;
    // Wakes whoever waits in PauseLocked, FinishPendingTiles or SaveFloorTextures; each tests its
    // own condition again.
    mDone.notify_all();
  }
}

void TerrainTextureStreamer::RebuildTile(int tile, std::vector<TileDrawItem> items) {
  // Both buffers are made on the first rebuild and then kept, so a streamer that only runs in game
  // mode does not pay for them. The caller has set mBusy and released the mutex, which keeps the
  // base image and the buffers in place during the work.
  if (mTransfer.empty()) mTransfer.assign(kTransferBytes, 0);
  if (mComposition.empty()) mComposition.assign(static_cast<size_t>(kTextureSize) * kTextureSize * 4, 0);
  TileCompositor::Rebuild(tile, *mTiles[static_cast<size_t>(tile)].baseImage, std::move(items), mComposition.data(),
                          mTransfer.data(), mCompression);
}

// Does one round of the worker's editor branch on the calling thread. True means a flag was
// consumed, even for a tile without a base image, so a caller that loops makes progress. It
// refuses while a ready tile still occupies the transfer buffer.
bool TerrainTextureStreamer::RebuildOneTileNow() {
  std::unique_lock<std::mutex> lock(mMutex);
  if (mReadyTile >= 0 || mBusy) return false;
  const int tile = NextRebuildTileLocked();
  if (tile < 0) return false;
  mCursor = (tile + 1) % kTileCount;
  FloorTile& record = mTiles[static_cast<size_t>(tile)];
  record.flags &= static_cast<uint8_t>(~FloorTile::kRebuild);
  std::vector<TileDrawItem> items = std::move(mSnapshots[static_cast<size_t>(tile)]);
  mSnapshots[static_cast<size_t>(tile)].clear();
  if (record.baseImage == nullptr) return true;
  mBusy = true;
  lock.unlock();
  RebuildTile(tile, std::move(items));
  lock.lock();
  mBusy = false;
  mReadyTile = tile;
  mDone.notify_all();
  return true;
}

bool TerrainTextureStreamer::HasPendingRebuilds() const {
  std::lock_guard<std::mutex> lock(mMutex);
  // A tile is pending from its flag until its upload, so a composed tile that is still in the
  // transfer buffer counts too.
  return mBusy || mReadyTile >= 0 || NextRebuildTileLocked() >= 0;
}

// ---- streaming ----

bool TerrainTextureStreamer::RequestTile(int x, int y, bool visible, FloorTextureRef& diffuse, FloorTextureRef& normal) {
  if (mFile == nullptr || x < 0 || y < 0 || x >= kTilesPerSide || y >= kTilesPerSide) return false;
  // Tiles are numbered row by row; the offset table, the snapshots and the dirty marks share this
  // index.
  const size_t index = static_cast<size_t>(y * kTilesPerSide + x);
  FloorTile& tile = mTiles[index];
  tile.visible = visible ? 1 : 0;
  // Editor tiles own their textures, so there is no slot to bind and the result is false.
  if (mMode == TerrainMode::kEditor) {
    diffuse = tile.diffuse;
    normal = tile.normal;
    return false;
  }
  diffuse = nullptr;
  normal = nullptr;
  // Slots change only while no load runs: the worker is paused here, or is told to wait. The
  // offset table is read under the lock too: the worker clears the entry of an unreadable tile.
  std::unique_lock<std::mutex> lock(mMutex);
  // Offset 0 means the file has no such tile: the answer is true with both textures null.
  if (mOffsets[index] == 0) return true;
  const bool wasPaused = mPaused;
  PauseLocked(lock);
  bool changed = false;
  // A tile that keeps its slot returns false with null outputs, so the outputs count only when the
  // result is true.
  if (tile.slot != nullptr) {
    if (!visible) {
      // The slot keeps its textures for the next tile that takes it; only the binding ends.
      tile.slot->state = FloorTextureSlot::kFree;
      tile.slot->x = 0;
      tile.slot->y = 0;
      tile.slot = nullptr;
      changed = true;
    }
  } else if (visible) {
    changed = true;
    // If every slot is taken, the loop binds nothing and the result is true with null textures.
    // The tile still has no slot, so its next visible request tries again.
    for (FloorTextureSlot& slot : mSlots) {
      if (slot.state != FloorTextureSlot::kFree) continue;
      if (!slot.diffuse) slot.diffuse = MakeTexture(kDiffuseTextureName, kTextureSize, FloorTextureFormat::DXT5);
      // Without normal maps the slot's normal texture stays null, and the upload skips it.
      if (!slot.normal && UseNormalMaps()) {
        slot.normal = MakeTexture(kNormalTextureName, kTextureSize, FloorTextureFormat::DXT1);
      }
      slot.x = x;
      slot.y = y;
      slot.state = FloorTextureSlot::kRequested;
      tile.slot = &slot;
      diffuse = slot.diffuse;
      normal = slot.normal;
      break;
    }
  }
  mPaused = wasPaused;
  lock.unlock();
  mWake.notify_all();
  return changed;
}

// False means the read failed; having nothing to load, or no free buffer, returns true. The mutex
// must not be held by the caller.
bool TerrainTextureStreamer::LoadTileToCache(int tileIndex) {
  if (tileIndex < 0 || tileIndex >= kTileCount) return true;
  std::unique_lock<std::mutex> lock(mMutex);
  FloorTile& tile = mTiles[static_cast<size_t>(tileIndex)];
  FloorTextureSlot* slot = tile.slot;
  if (slot == nullptr || slot->state != FloorTextureSlot::kRequested || mFile == nullptr) return true;
  const size_t source = static_cast<size_t>(slot->y * kTilesPerSide + slot->x);
  const uint32_t offset = mOffsets[source];
  // A free cache buffer, appending one while there are fewer than 16.
  CacheSlot* cache = nullptr;
  for (int i = 0; i < kCacheSlotCount && cache == nullptr; ++i) {
    if (i == static_cast<int>(mCache.size())) mCache.push_back(std::make_unique<CacheSlot>());
    CacheSlot* candidate = mCache[static_cast<size_t>(i)].get();
    if (!candidate->busy && !candidate->full) cache = candidate;
  }
  if (cache == nullptr) return true;  // all busy or full: tried again later
  // Reserves the buffer while the lock is released. The slot stays bound too: RequestTile waits
  // for the worker before it changes one, and without a worker both run in turn.
  cache->busy = true;
  lock.unlock();

  // The whole record must lie inside the file; the sum is taken in 64 bits, so an offset near
  // the top of the 32-bit range cannot wrap into the file.
  const int64_t recordEnd = static_cast<int64_t>(offset) + kRecordBytes;
  bool ok = recordEnd <= static_cast<int64_t>(mFile->GetSize()) &&
            mFile->Seek(static_cast<int>(offset), 0) == static_cast<int>(offset);
  if (ok) {
    if (cache->buffer.empty()) cache->buffer.assign(kTransferBytes, 0);
    // A record holds the base image, the diffuse blocks and the normal blocks, in the order
    // SaveFloorTextures writes them. The game needs only the last two, and a short read of either
    // fails the tile.
    ok = mFile->Seek(kBaseBytes, 2) == static_cast<int>(offset + kBaseBytes) &&
         mFile->Read(cache->buffer.data(), kDiffuseBytes) == kDiffuseBytes &&
         mFile->Read(cache->buffer.data() + kNormalOffset, kNormalBytes) == kNormalBytes;
  }

  lock.lock();
  cache->busy = false;
  if (ok) {
    slot->state = FloorTextureSlot::kLoaded;
    // UploadReadyTiles finds the slot through this tile number, not through a pointer, because the
    // tile may lose its slot before the upload.
    cache->tile = tileIndex;
    cache->full = true;
  } else {
    // The tile cannot be read: it counts as empty from now on, so nobody waits for it.
    BLConsolePrintf("?Failed to read floor tile %d.%d", slot->x, slot->y);
    // RequestTile now answers null textures for this tile, and the freed slot can serve another
    // one.
    mOffsets[source] = 0;
    slot->state = FloorTextureSlot::kFree;
    slot->x = 0;
    slot->y = 0;
    tile.slot = nullptr;
  }
  // Lets FinishPendingTiles look again. A pause waiting on the same condition goes on waiting
  // until the worker clears mBusy.
  mDone.notify_all();
  return ok;
}

int TerrainTextureStreamer::UploadReadyTiles() {
  if (mMode != TerrainMode::kGame) return 0;
  std::unique_lock<std::mutex> lock(mMutex);
  // Taken once: a buffer the worker appends during the loop waits for the next call. Slots are not
  // removed, so the indexes stay valid.
  const int count = static_cast<int>(mCache.size());
  for (int i = 0; i < count; ++i) {
    CacheSlot* cache = mCache[static_cast<size_t>(i)].get();
    if (cache->busy || !cache->full) continue;
    // Keeps the loader from refilling the buffer while the lock is released for the upload.
    cache->busy = true;
    // A tile that went out of view after its load has no slot; its data is dropped and the buffer
    // becomes free.
    FloorTextureSlot* slot = cache->tile >= 0 ? mTiles[static_cast<size_t>(cache->tile)].slot : nullptr;
    lock.unlock();
    // The textures belong to the main thread; the slot cannot be rebound meanwhile.
    if (slot != nullptr) {
      if (slot->diffuse) slot->diffuse->Upload(cache->buffer.data());
      if (slot->normal) slot->normal->Upload(cache->buffer.data() + kNormalOffset);
    }
    lock.lock();
    if (slot != nullptr) slot->state = FloorTextureSlot::kResident;
    cache->full = false;
    cache->busy = false;
  }
  lock.unlock();
  // Emptied buffers may be just what the worker was waiting for.
  mWake.notify_all();
  return count;
}

void TerrainTextureStreamer::UploadRebuiltTile() {
  std::unique_lock<std::mutex> lock(mMutex);
  const int ready = mReadyTile;
  if (ready < 0) return;
  lock.unlock();
  // The worker does not touch the transfer buffer while a tile is ready.
  FloorTile& tile = mTiles[static_cast<size_t>(ready)];
  // Both blocks of the tile go up before mReadyTile is cleared, since clearing it hands the buffer
  // back for the next rebuild.
  if (tile.diffuse) tile.diffuse->Upload(mTransfer.data());
  if (tile.normal) tile.normal->Upload(mTransfer.data() + kNormalOffset);
  lock.lock();
  mReadyTile = -1;
  lock.unlock();
  mWake.notify_all();
}

void TerrainTextureStreamer::FinishPendingTiles() {
  if (mMode == TerrainMode::kEditor) {
    // Without a worker one call composes at most one tile, which spreads a large change over
    // several frames.
    if (!HasWorker() && !IsPaused()) RebuildOneTileNow();
    UploadRebuiltTile();
    return;
  }
  if (!HasWorker()) {
    // Each load is uploaded at once, so a single cache buffer is enough here. Tiles without an
    // open request return immediately.
    for (int tile = 0; tile < kTileCount; ++tile) {
      LoadTileToCache(tile);  // a tile that fails is marked empty
      UploadReadyTiles();
    }
    return;
  }
  // A paused worker loads nothing, so the wait below would not end.
  if (IsPaused()) return;
  while (true) {
    // Uploading inside the loop keeps the worker going: with 20 tiles to load, 16 fill the buffers
    // and the other 4 need them emptied first.
    UploadReadyTiles();
    std::unique_lock<std::mutex> lock(mMutex);
    const auto pending = [this] {
      int n = 0;
      for (const FloorTile& tile : mTiles) {
        if (tile.slot != nullptr && tile.slot->state != FloorTextureSlot::kResident && tile.visible != 0) ++n;
      }
      return n;
    };
    const auto anyFull = [this] {
      return std::any_of(mCache.begin(), mCache.end(), [](const auto& c) { return c->full && !c->busy; });
    };
    if (pending() == 0) {
      // The worker stays paused after this; a later Resume lets it load again.
      PauseLocked(lock);
      return;
    }
    // Wait for the worker to load something (it always ends a load, failed or not).
    mDone.wait_for(lock, std::chrono::milliseconds(100), [&] { return anyFull() || pending() == 0; });
  }
}

void TerrainTextureStreamer::ReleaseTextures() {
  std::unique_lock<std::mutex> lock(mMutex);
  PauseLocked(lock);
  // A tile composed but not yet uploaded is dropped with the textures it was meant for.
  mReadyTile = -1;
  if (mFile != nullptr) {
    // Freed slots make the next visible request load its tile again into new textures. The
    // editor's base images are in ordinary memory and stay.
    FreeSlotsLocked(true);
    for (FloorTile& tile : mTiles) {
      ReleaseTileTextures(tile);
      tile.slot = nullptr;
    }
  }
}

void TerrainTextureStreamer::FreeSlotsLocked(bool releaseTextures) {
  // Tiles point into mSlots, so a caller must also clear every tile's slot pointer under the same
  // lock, as both callers do.
  for (FloorTextureSlot& slot : mSlots) {
    slot.x = 0;
    slot.y = 0;
    slot.state = FloorTextureSlot::kFree;
    if (releaseTextures) {
      slot.diffuse.reset();
      slot.normal.reset();
    }
  }
  for (auto& cache : mCache) {
    // The buffers are only marked empty; their memory is kept for later loads.
    cache->full = false;
    cache->tile = -1;
  }
}

// ---- changed-tile marks ----

void TerrainTextureStreamer::FlagTileForRebuild(int tile) {
  if (tile < 0 || tile >= kTileCount) return;
  std::vector<TileDrawItem> items;
  // The collector runs on the calling thread and outside the lock, so the worker composes from the
  // stored list and does not call into the scene. Flagging a tile again before its rebuild
  // replaces the list: one rebuild then shows the latest state.
  if (mCollector) mCollector(tile, items);
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mSnapshots[static_cast<size_t>(tile)] = std::move(items);
    mTiles[static_cast<size_t>(tile)].flags |= FloorTile::kRebuild;
  }
  mWake.notify_all();
}

void TerrainTextureStreamer::MarkTilesDirty(const eng::Vec3& boxMin, const eng::Vec3& boxMax) {
  // Both corners are included: columns 2 to 3 in row 5 mark two tiles. The marks are indexed
  // without a further check, so TileCoord must return values from 0 to kTilesPerSide - 1.
  const int c0 = TileCoord(boxMin.x);
  const int c1 = TileCoord(boxMax.x);
  const int r0 = TileCoord(boxMin.y);
  const int r1 = TileCoord(boxMax.y);
  for (int r = r0; r <= r1; ++r) {
    for (int c = c0; c <= c1; ++c) mDeferred[static_cast<size_t>(r * kTilesPerSide + c)] = 1;
  }
}

// Marks gather until this call, so a tile touched by many changes has its draw items collected
// once.
void TerrainTextureStreamer::FlushDirtyTiles() {
  for (int tile = 0; tile < kTileCount; ++tile) {
    if (mDeferred[static_cast<size_t>(tile)] == 0) continue;
    mDeferred[static_cast<size_t>(tile)] = 0;
    FlagTileForRebuild(tile);
  }
}

// Drops only marks that were not flushed; tiles already flagged are still rebuilt.
void TerrainTextureStreamer::ClearDirtyTiles() { std::fill(mDeferred.begin(), mDeferred.end(), 0); }

void TerrainTextureStreamer::RequestRebuildAll() {
  std::fill(mDeferred.begin(), mDeferred.end(), 1);
  FlushDirtyTiles();
}

// ---- tile table questions ----

int TerrainTextureStreamer::CountRowTiles(int row) const {
  if (row < 0 || row >= kTilesPerSide) return 0;
  int n = 0;
  // A tile whose read failed has its offset cleared and no longer counts.
  for (int c = 0; c < kTilesPerSide; ++c) n += mOffsets[static_cast<size_t>(row * kTilesPerSide + c)] != 0 ? 1 : 0;
  return n;
}

int TerrainTextureStreamer::CountColumnTiles(int column) const {
  if (column < 0 || column >= kTilesPerSide) return 0;
  int n = 0;
  for (int r = 0; r < kTilesPerSide; ++r) n += mOffsets[static_cast<size_t>(r * kTilesPerSide + column)] != 0 ? 1 : 0;
  return n;
}

void TerrainTextureStreamer::GetTileExtents(int& minColumn, int& minRow, int& maxColumn, int& maxRow, int& size) const {
  // The limits start crossed over, so a file without tiles leaves the minimum above the maximum.
  // Otherwise both ends are inclusive: tiles in columns 3 and 7 of row 2 give columns 3 to 7 and
  // rows 2 to 2.
  minColumn = minRow = kTilesPerSide - 1;
  maxColumn = maxRow = 0;
  for (int r = 0; r < kTilesPerSide; ++r) {
    for (int c = 0; c < kTilesPerSide; ++c) {
      if (mOffsets[static_cast<size_t>(r * kTilesPerSide + c)] == 0) continue;
      minColumn = std::min(minColumn, c);
      minRow = std::min(minRow, r);
      maxColumn = std::max(maxColumn, c);
      maxRow = std::max(maxRow, r);
    }
  }
  size = kTilesPerSide;
}

int TerrainTextureStreamer::GetCacheSlotCount() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return static_cast<int>(mCache.size());
}

// ---- textures of tiles ----

FloorTextureRef TerrainTextureStreamer::MakeTexture(const char* name, int size, FloorTextureFormat format) {
  return mFactory ? mFactory(name, size, size, format) : MakeMemoryFloorTexture(name, size, size, format);
}

// Only missing textures are made, so references that RequestTile handed out keep showing the tile
// after a reload or an import.
void TerrainTextureStreamer::EnsureEditorTextures(FloorTile& tile) {
  if (!tile.baseTexture) tile.baseTexture = MakeTexture(kBaseTextureName, kBaseSize, FloorTextureFormat::BGRA8);
  if (!tile.diffuse) tile.diffuse = MakeTexture(kDiffuseTextureName, kTextureSize, FloorTextureFormat::DXT5);
  if (!tile.normal) tile.normal = MakeTexture(kNormalTextureName, kTextureSize, FloorTextureFormat::DXT1);
}

void TerrainTextureStreamer::ReleaseTileTextures(FloorTile& tile) {
  tile.normal.reset();
  tile.diffuse.reset();
  tile.baseTexture.reset();
}

void TerrainTextureStreamer::ShowMessage(const char* text) {
  if (mMessageBox) {
    mMessageBox(kImportErrorTitle, text);
  } else {
    BLConsolePrintf("?%s: %s", kImportErrorTitle, text);
  }
}

// ---- the floor texture file ----

void TerrainTextureStreamer::CloseFile() {
  if (mFile != nullptr) BLFileSystem::Close(mFile);
  mFile = nullptr;
  mFilePath.clear();
}

void TerrainTextureStreamer::ResetTiles() {
  std::unique_lock<std::mutex> lock(mMutex);
  // Comes first because the worker may be reading the file or writing the tables cleared below. It
  // stays paused afterwards, until LoadFloorTextures has filled the new table and resumes it.
  PauseLocked(lock);
  mReadyTile = -1;
  for (size_t i = 0; i < mTiles.size(); ++i) {
    mTiles[i].flags = 0;
    mTiles[i].slot = nullptr;
    mSnapshots[i].clear();
  }
  std::fill(mOffsets.begin(), mOffsets.end(), 0);
  // The slots keep their textures, which the next file's tiles can use again.
  FreeSlotsLocked(false);
  CloseFile();
}

bool TerrainTextureStreamer::LoadFloorTextures(const char16_t* path) {
  ResetTiles();
  mFile = BLFileSystem::Open(path, BLFM_READ);
  if (mFile == nullptr) return false;
  mFilePath = path;
  uint8_t header[kHeaderBytes];
  // The header is one 32-bit number that must equal kFileBaseSize, followed by one 32-bit offset
  // per tile.
  if (mFile->Read(header, kHeaderBytes) != kHeaderBytes || BLGetLE32(header) != kFileBaseSize) {
    BLConsolePrintf("?Invalid floor texture file %s", BLWString(path).ToNarrow().GetText());
    ResetTiles();
    return false;
  }
  // Tile 3, for example, has its offset at byte 4 + 4 x 3 = 16.
  for (int i = 0; i < kTileCount; ++i) mOffsets[static_cast<size_t>(i)] = BLGetLE32(header + 4 + 4 * i);
  // The editor holds every tile in full, so one unreadable record rejects the whole file; the game
  // finds out tile by tile.
  if (mMode == TerrainMode::kEditor && !LoadEditorTiles()) {
    BLConsolePrintf("?Floor texture file %s is cut short", BLWString(path).ToNarrow().GetText());
    ResetTiles();
    return false;
  }
  Resume();
  return true;
}

bool TerrainTextureStreamer::LoadEditorTiles() {
  for (int i = 0; i < kTileCount; ++i) {
    FloorTile& tile = mTiles[static_cast<size_t>(i)];
    const uint32_t offset = mOffsets[static_cast<size_t>(i)];
    if (offset == 0) {
      ReleaseTileTextures(tile);
      tile.baseImage.reset();
      continue;
    }
    // Seek is given an int, so an offset above 0x7FFFFFFF is refused before the cast could turn it
    // negative.
    if (offset > 0x7FFFFFFFu || mFile->Seek(static_cast<int>(offset), 0) != static_cast<int>(offset)) return false;
    if (!tile.baseImage) tile.baseImage = std::make_unique<FloorImage>(kBaseSize, kBaseSize);
    EnsureEditorTextures(tile);
    if (mFile->Read(tile.baseImage->pixels.data(), kBaseBytes) != kBaseBytes) return false;
    tile.baseTexture->Upload(tile.baseImage->pixels.data());
    // ResetTiles has paused the worker and cleared the ready tile, so the transfer buffer is free
    // to carry the blocks here.
    if (mTransfer.empty()) mTransfer.assign(kTransferBytes, 0);
    if (mFile->Read(mTransfer.data(), kDiffuseBytes) != kDiffuseBytes) return false;
    tile.diffuse->Upload(mTransfer.data());
    if (mFile->Read(mTransfer.data() + kNormalOffset, kNormalBytes) != kNormalBytes) return false;
    tile.normal->Upload(mTransfer.data() + kNormalOffset);
  }
  return true;
}

bool TerrainTextureStreamer::SaveFloorTextures(const char16_t* path) {
  if (mMode != TerrainMode::kEditor) return false;
  // Every flagged tile is rebuilt and uploaded first (on this thread when there is no worker).
  // While the worker is paused (or there is none) the tiles are rebuilt here, so the wait ends.
  while (HasPendingRebuilds()) {
    // Empties the transfer buffer; without this no further rebuild could start and the loop would
    // not end.
    UploadRebuiltTile();
    if ((!HasWorker() || IsPaused()) && RebuildOneTileNow()) continue;
    std::unique_lock<std::mutex> lock(mMutex);
    mDone.wait_for(lock, std::chrono::milliseconds(20), [this] { return mReadyTile >= 0 || !mBusy; });
  }
  UploadRebuiltTile();
  // Keeps the worker off the tiles while their images and textures are written out.
  Pause();
  // The file we read from may be the one we replace: close it and open it again afterwards.
  std::u16string reopen = mFilePath;
  // Closed directly and not through CloseFile, which would also clear the stored path.
  if (mFile != nullptr) BLFileSystem::Close(mFile);
  mFile = nullptr;

  bool ok = false;
  BLFile* out = BLFileSystem::OpenForReplace(path);
  if (out != nullptr) {
    // Zeros hold the table's place until the tile positions are known; the real offsets overwrite
    // them at the end.
    std::vector<uint8_t> table(kOffsetTableBytes, 0);
    uint8_t value[4];
    WriteU32(value, kFileBaseSize);
    ok = out->Write(value, 4) == 4 && out->Write(table.data(), kOffsetTableBytes) == kOffsetTableBytes;
    std::vector<uint8_t> buffer;
    for (int i = 0; i < kTileCount && ok; ++i) {
      const FloorTile& tile = mTiles[static_cast<size_t>(i)];
      // The tile's table entry stays 0, which the loader takes as no tile.
      if (!tile.baseImage) continue;
      // The position is noted before the record is written, so it points at the base image.
      WriteU32(&table[static_cast<size_t>(4 * i)], static_cast<uint32_t>(out->GetPosition()));
      ok = out->Write(tile.baseImage->pixels.data(), kBaseBytes) == kBaseBytes;
      // A texture that was never filled is written as zeros.
      buffer.assign(kDiffuseBytes, 0);
      if (!tile.diffuse || !tile.normal) ok = false;
      if (ok) {
        tile.diffuse->ReadBack(buffer.data());
        ok = out->Write(buffer.data(), kDiffuseBytes) == kDiffuseBytes;
      }
      if (ok) {
        // The buffer still holds the diffuse blocks; they must not end up in the file when the
        // normal texture was never filled.
        std::fill(buffer.begin(), buffer.end(), 0);
        tile.normal->ReadBack(buffer.data());
        ok = out->Write(buffer.data(), kNormalBytes) == kNormalBytes;
      }
    }
    ok = ok && out->Seek(4, 0) == 4 && out->Write(table.data(), kOffsetTableBytes) == kOffsetTableBytes;
    if (!ok) out->Abandon();
    // Commit stands before ok in the expression, so it is called after Abandon too, while the
    // result stays false.
    ok = out->Commit() && ok;
    BLFileSystem::Close(out);
  }
  if (!reopen.empty()) {
    mFile = BLFileSystem::Open(reopen.c_str(), BLFM_READ);
    if (mFile != nullptr) mFilePath = reopen;
  }
  if (!ok) {
    BLConsolePrintf("?Failed to save floor texture file %s", BLWString(path).ToNarrow().GetText());
    return false;
  }
  Resume();
  return true;
}

void TerrainTextureStreamer::ReloadFloorTextures() {
  if (mMode != TerrainMode::kEditor || mFile == nullptr) return;
  // A copy is needed: loading first closes the file, which clears mFilePath while the path is
  // still in use.
  const std::u16string path = mFilePath;
  LoadFloorTextures(path.c_str());
}

bool TerrainTextureStreamer::ImportBaseTexture(const char16_t* path) {
  {
    std::unique_lock<std::mutex> lock(mMutex);
    PauseLocked(lock);
    mReadyTile = -1;
    // The old images go before the new ones are read, so the two sets are not in memory together.
    // After a failed import the tiles have no base image.
    for (FloorTile& tile : mTiles) tile.baseImage.reset();
  }
  std::vector<std::unique_ptr<FloorImage>> images;
  std::string error;
  if (!ImportFloorTexture(path, images, error)) {
    ShowMessage(error.c_str());
    return false;
  }
  for (int i = 0; i < kTileCount; ++i) {
    FloorTile& tile = mTiles[static_cast<size_t>(i)];
    tile.baseImage = std::move(images[static_cast<size_t>(i)]);
    // Every tile is flagged below, so an older mark would only cause a second rebuild.
    mDeferred[static_cast<size_t>(i)] = 0;
    if (tile.baseImage) {
      EnsureEditorTextures(tile);
      tile.baseTexture->Upload(tile.baseImage->pixels.data());
    } else {
      ReleaseTileTextures(tile);
    }
    // Tiles without an image are flagged as well; the rebuild step clears such a flag without
    // composing anything.
    FlagTileForRebuild(i);
  }
  // Only now may the worker run, since until here the loop was still replacing the base images it
  // reads.
  Resume();
  return true;
}
