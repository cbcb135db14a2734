// TerrainTextureStreamer: owns the 256 floor tiles and brings their textures to the renderer.
//
// In a game it streams: only tiles whose sectors are in view get textures, from a pool of 26
// texture pairs; a worker thread reads their compressed data from the open floor file into up
// to 16 cache buffers and the main thread uploads them. In the editor every tile has its own
// textures, and the worker rebuilds the tiles flagged for it (decals and detail polygons baked
// over the base image) for the main thread to upload one at a time.
//
// The worker and the main thread meet under one mutex. Pause() returns only once the worker is
// between two pieces of work, so the main thread may then rebind slots, free images or use the
// floor file. The worker sleeps on a condition variable while paused or idle; a tile whose data
// cannot be read is marked empty instead of ending the worker; shut-down joins it. Without a
// worker the same work runs on the main thread in FinishPendingTiles.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/math.h"
#include "game/scene/floor_texture.h"
#include "game/scene/tile_compositor.h"

class BLFile;

// What runs: nothing, a game session (streaming) or the editor (per-tile textures, rebuilds).
enum class TerrainMode { kNone, kGame, kEditor };

class TerrainTextureStreamer {
 public:
  static constexpr int kSlotCount = 26;
  static constexpr int kCacheSlotCount = 16;

  // With `allowWorker` the worker starts when the machine has at least two processors and the
  // application's "e_terrainthread" is on (or does not exist); without it there is never one.
  explicit TerrainTextureStreamer(bool allowWorker = true);
  ~TerrainTextureStreamer();
  TerrainTextureStreamer(const TerrainTextureStreamer&) = delete;
  TerrainTextureStreamer& operator=(const TerrainTextureStreamer&) = delete;

  // --- set-up ---
  void SetMode(TerrainMode mode);
  TerrainMode GetMode() const { return mMode; }
  void SetTextureFactory(FloorTextureFactory factory) { mFactory = std::move(factory); }
  void SetMessageBox(FloorMessageBox box) { mMessageBox = std::move(box); }
  // Collects the draw items of a tile on the main thread when the tile is flagged for rebuild.
  void SetDrawItemCollector(std::function<void(int tile, std::vector<TileDrawItem>&)> collector) {
    mCollector = std::move(collector);
  }
  void SetCompression(TileCompression compression) { mCompression = compression; }

  // --- the floor texture file ---
  bool LoadFloorTextures(const char16_t* path);
  bool SaveFloorTextures(const char16_t* path);
  bool ImportBaseTexture(const char16_t* path);
  void ResetTiles();
  void ReloadFloorTextures();

  // --- streaming and rebuilding ---
  // The visibility pass's request for tile (x, y): true when the sector's textures change; the
  // outputs are then the textures to show (null: the defaults).
  bool RequestTile(int x, int y, bool visible, FloorTextureRef& diffuse, FloorTextureRef& normal);
  // Reads a requested tile into a free cache buffer; false on a failed seek or short read (the
  // tile is then marked empty).
  bool LoadTileToCache(int tile);
  // Game: uploads every loaded cache buffer; answers the number of cache buffers.
  int UploadReadyTiles();
  // Editor: uploads the rebuilt tile waiting in the transfer buffer.
  void UploadRebuiltTile();
  // End of the update step: every requested visible tile arrives before the frame is drawn.
  void FinishPendingTiles();
  void RequestRebuildAll();
  void ReleaseTextures();
  void Pause();
  void Resume();
  bool IsPaused() const;
  bool HasWorker() const { return mWorker.joinable(); }
  bool IsWorkerActive() const;
  // Whether streamed slots get normal textures: not in a game below lighting detail 4.
  bool UseNormalMaps() const;

  // --- changed-tile marks ---
  void MarkTilesDirty(const eng::Vec3& boxMin, const eng::Vec3& boxMax);
  void FlushDirtyTiles();
  void ClearDirtyTiles();
  void ResetTileFlags() { ClearDirtyTiles(); }
  bool IsTileDirty(int tile) const { return mDeferred[static_cast<size_t>(tile)] != 0; }
  // Flags one tile for rebuild, taking the snapshot of its draw items.
  void FlagTileForRebuild(int tile);
  static int TileIndexAt(float x, float y) { return floortex::TileIndexAt(x, y); }

  // --- tile table questions ---
  int CountRowTiles(int row) const;
  int CountColumnTiles(int column) const;
  void GetTileExtents(int& minColumn, int& minRow, int& maxColumn, int& maxRow, int& size) const;

  // --- state for the terrain and tests ---
  FloorTile& GetTile(int index) { return mTiles[static_cast<size_t>(index)]; }
  const FloorTile& GetTile(int index) const { return mTiles[static_cast<size_t>(index)]; }
  const FloorTextureSlot& GetSlot(int index) const { return mSlots[static_cast<size_t>(index)]; }
  uint32_t GetTileOffset(int index) const { return mOffsets[static_cast<size_t>(index)]; }
  bool HasOpenFile() const { return mFile != nullptr; }
  int GetCacheSlotCount() const;
  // Tiles waiting for a rebuild, being rebuilt or waiting for their upload.
  bool HasPendingRebuilds() const;
  // Rebuilds one flagged tile on the calling thread (the editor without a worker); false when
  // nothing was waiting.
  bool RebuildOneTileNow();

 private:
  struct CacheSlot {
    std::vector<uint8_t> buffer;
    bool busy = false;
    bool full = false;
    int tile = -1;
  };

  void WorkerThread();
  bool HasWorkLocked() const;
  void PauseLocked(std::unique_lock<std::mutex>& lock);
  void CloseFile();
  void FreeSlotsLocked(bool releaseTextures);
  FloorTextureRef MakeTexture(const char* name, int size, FloorTextureFormat format);
  void EnsureEditorTextures(FloorTile& tile);
  void ReleaseTileTextures(FloorTile& tile);
  bool LoadEditorTiles();
  // Editor rebuild of one tile into the transfer buffer; the tile's snapshot is taken by the
  // caller.
  void RebuildTile(int tile, std::vector<TileDrawItem> items);
  int NextRebuildTileLocked() const;
  void ShowMessage(const char* text);

  std::vector<FloorTile> mTiles;
  std::vector<std::vector<TileDrawItem>> mSnapshots;  // draw items per flagged tile
  std::vector<uint32_t> mOffsets;
  std::vector<uint8_t> mDeferred;
  std::vector<FloorTextureSlot> mSlots;
  std::vector<std::unique_ptr<CacheSlot>> mCache;
  BLFile* mFile = nullptr;
  std::u16string mFilePath;
  std::vector<uint8_t> mTransfer;     // 2 MiB, on first use
  std::vector<uint8_t> mComposition;  // 4 MiB, on first use

  TerrainMode mMode = TerrainMode::kNone;
  FloorTextureFactory mFactory;
  FloorMessageBox mMessageBox;
  std::function<void(int, std::vector<TileDrawItem>&)> mCollector;
  TileCompression mCompression = TileCompression::kIterativeClusterFit;

  // Guarded by mMutex: paused, running, busy, the ready tile, rebuild flags and snapshots,
  // slot states and bindings, the cache list and its slots' flags.
  mutable std::mutex mMutex;
  std::condition_variable mWake;   // the worker waits for work
  std::condition_variable mDone;   // the main thread waits for the worker
  bool mRunning = true;
  bool mPaused = false;
  bool mBusy = false;
  int mReadyTile = -1;
  int mCursor = 0;
  std::thread mWorker;
};
