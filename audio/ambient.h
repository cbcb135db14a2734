// Ambient sound areas. The map's ambient polygons each name a looping sound; one looping 2D
// sample plays per distinct sound, its loudness set every frame from the share of the visible
// scene-grid cells that the sound's polygons cover. One of three fire loops plays by the share of
// visible cells that hold a burning fire. There are no 3D positions: the mix follows what the
// camera shows.
//
// Sound i is bit 1 << i of the grid's ambient layer (at most 32 sounds). Ten visible cells of a
// sound are too few to be heard; from eleven on its volume is the 2D category volume plus
// 5000 × ln(1 + (e − 1) × x) − 5000 with x = cells / (visible + 1) × factor, at most −700. The
// fire loops follow r = burning / visible: above 0.5 the large loop, above 0.25 the medium one,
// above 0.05 the small one (at most −500).
//
// The scene owns one instance: it creates it, rebuilds its sounds when a map is loaded, runs its
// update once per frame, stores the volume factors with its savegame and clears it when a game
// is left. What the update needs of the scene and the game comes through EAmbientSceneView (the
// default sees no visible cells, so nothing plays). Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "audio/registry.h"
#include "baselib/blstring.h"
#include "baselib/cvar.h"

class BLArchive;

// What the ambient sounds read of the scene and the running game.
class EAmbientSceneView {
 public:
  virtual ~EAmbientSceneView() = default;
  // Over the visible cells: their number, those holding a burning fire, and for every sound i
  // (counts has 32 entries) the cells whose ambient mask has bit i.
  virtual void CountVisibleAmbience(int* counts, int& visible, int& burning) const = 0;
  // A game session exists and has not yet run a tick since the game started.
  virtual bool IsBeforeFirstTick() const = 0;
  // The program is shutting down.
  virtual bool IsShuttingDown() const = 0;
};

class EAmbientSounds {
 public:
  static constexpr int kMaxSounds = 32;
  static constexpr int kFireLoops = 3;
  // Cells a sound needs beyond which it is heard.
  static constexpr int kSilentCells = 10;

  EAmbientSounds() = default;
  ~EAmbientSounds() { Destroy(); }
  EAmbientSounds(const EAmbientSounds&) = delete;
  EAmbientSounds& operator=(const EAmbientSounds&) = delete;

  // The view of every instance; null puts back the default (nothing visible).
  static void SetView(EAmbientSceneView* view);
  // The scene's instance, which the pause and resume commands address (null: none).
  static void SetSceneInstance(EAmbientSounds* sounds) { sSceneInstance = sounds; }
  static EAmbientSounds* GetSceneInstance() { return sSceneInstance; }

  // Loads the fire loops and clears the paused flag; true.
  bool Initialize();
  // Creates the three fire samples; "Couldnt reference sound ..." for each that cannot be made.
  void LoadFireLoops();
  // Appends a sound: its bit mask, or -1 when 32 sounds exist or its sample cannot be made (the
  // name then stays without a sample).
  int AddSound(const BLWString& name);
  // The first sound of that name (case ignored) and its mask.
  bool FindSound(const BLWString& name, int& mask) const;
  // Sets the volume factor of every sound of that name.
  void SetVolume(const BLWString& name, float factor);

  // Once per frame: zq_ambientsound decides between Update and StopAll.
  void UpdateOrStop();
  void Update();
  void StopAll();
  void Pause();
  void Resume();
  // Stops and forgets the sounds (their samples stay loaded until replaced).
  void Clear();
  void ReleaseSamples();
  void Destroy();

  // Savegame: int32 count, then name and factor of each sound. Reading applies each factor to
  // the loaded sounds of its name; false when the record is damaged (nothing is changed then).
  bool Write(BLArchive& archive) const;
  bool Read(BLArchive& archive);

  int GetSoundCount() const { return static_cast<int>(mNames.size()); }
  const BLWString& GetName(int i) const { return mNames[static_cast<size_t>(i)]; }
  float GetFactor(int i) const { return mFactors[static_cast<size_t>(i)]; }
  ASample* GetSample(int i) const { return mSlots[i].sample; }
  ASample* GetFireSample(int i) const { return mFire[i].sample; }
  bool IsPaused() const { return mPaused; }

  // The volume offset of a coverage x below the category volume, with its cap.
  static int CoverageVolume(float x, int cap);

 private:
  static EAmbientSceneView& View();
  void ForEachSample(void (*action)(ASample&));

  ASoundSlot mSlots[kMaxSounds];
  ASoundSlot mFire[kFireLoops];
  std::vector<BLWString> mNames;
  std::vector<float> mFactors;
  bool mPaused = false;
  static inline EAmbientSounds* sSceneInstance = nullptr;
};

extern BLCVar zq_ambientsound;
