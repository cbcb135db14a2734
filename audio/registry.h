// The sound registry: the sound service game code addresses by handle. It owns 64 slots, each
// able to hold one playing sample, and a map from a sound handle to its slot, so that a sound
// can be stopped, moved, re-volumed or queried long after it started. Once per frame it applies
// the volume law (slot volume × category volume, in hundredths of a decibel), mutes 3D sounds
// farther than soundMaxDistance from the listener, starts queued follow-up sounds when a sound
// ends (same slot, same handle) and releases finished sounds.
//
// Handles: 0 is never valid. A caller passes a handle of its own choosing (the game sound front
// end does) or a negative one to have the registry choose; those run 1, 2, ... until
// ResetHandleCounter and -999, -998, ... afterwards (wrapping within the negative numbers, so
// they never meet the front end's positive handles). Starting a sound under a handle that is
// still registered is refused.
//
// Main thread only.
#pragma once

#include "baselib/blstring.h"
#include "baselib/cvar.h"
#include "baselib/maptree.h"
#include "baselib/singleton.h"
#include "engine/math.h"

class ASample;

// Linear volume (0..1) to hundredths of a decibel: below 0.00001 gives -10000, 1 or more gives
// 0, otherwise 600 × log2 v in single precision, truncated toward zero.
int LinearToDSoundVolume(float volume);
// The inverse: below -10000 gives 0, 0 or more gives 1, otherwise 2^(value / 600).
float DSoundVolumeToLinear(int hundredthsDb);

// The logarithmic loudness curve of fades and coverage: range × ln(1 + (e − 1) × x) − range in
// hundredths of a decibel, truncated toward zero; x = 0 gives −range, x = 1 gives 0.
int ALogCurveVolume(float x, double range);

// Volume categories of a slot.
inline constexpr int kASoundCategory2D = 0;
inline constexpr int kASoundCategory3D = 1;
inline constexpr int kASoundCategoryVoice = 2;
inline constexpr int kASoundCategoryMusic = 3;
inline constexpr int kASoundCategoryVideo = 4;

struct ASoundSlot {
  static constexpr int kQueueSize = 3;

  ASample* sample = nullptr;  // null while the slot is free
  bool autoRelease = true;    // release the sample once it has stopped
  bool pending = false;       // paused by PauseAll, to be resumed
  bool hasQueue = false;      // follow-up urls are waiting
  BLWString queue[kQueueSize];
  float volume = 1.0f;        // linear slot volume
  int category = kASoundCategory2D;

  // autoRelease on, nothing pending or queued, volume 1, category 2D.
  void Reset();
  // Releases a sample still held, then creates one; true when the slot holds it.
  bool CreateSample(const char16_t* url, uint32_t flags);
  // Gives the sample back to the manager (only forgets it when the manager is gone).
  void ReleaseSample();
  // Sets a linear volume directly on the sample.
  void SetLinearVolume(float volume);
};

class ASoundRegistry : public BLSingleton<ASoundRegistry> {
 public:
  static constexpr int kSlotCount = 64;
  // Handles tried at most when the registry chooses one.
  static constexpr int kHandleSearch = 2000;

  // Allocates and resets the slots; handle counter 0, no handles. False when the slots cannot
  // be allocated.
  bool Init();
  // Once per frame (see the top of this file).
  void Update();

  // Starting sounds: each answers the handle, or 0 when nothing plays.
  int PlaySample2D(const char16_t* url, bool loop, int handle);
  // Plays `url` once, then each follow-up once in the same slot under the same handle.
  int PlaySample2DQueued(const char16_t* url, const char16_t* first, int handle);
  int PlaySample2DQueued(const char16_t* url, const char16_t* first, const char16_t* second, int handle);
  int PlaySample2DQueued(const char16_t* url, const char16_t* first, const char16_t* second,
                         const char16_t* third, int handle);
  int PlaySample3D(const char16_t* url, float x, float y, float z, bool loop, int handle);
  int PlaySample3DAtVector(const char16_t* url, const eng::Vec3& position, int handle);
  // Plays `url` once at the position; then `followUp` takes its place and loops until stopped.
  int PlaySample3DAndReplace(const char16_t* url, const char16_t* followUp, float x, float y, float z, int handle);
  // Plays again the sample the handle still holds, at a new position.
  bool ReplaySample3D(int handle, float x, float y, float z, bool loop);
  bool ReplaySample3D(int handle, const eng::Vec3& position, bool loop) {
    return ReplaySample3D(handle, position.x, position.y, position.z, loop);
  }

  // Controlling sounds by handle.
  void StopSample(int handle);
  bool IsSampleAudible(int handle, float x, float y, float z) const;
  void SetSamplePosition(int handle, const eng::Vec3& position, bool immediate);
  void SetSampleVolume(int handle, float volume);
  void SetSampleCategory(int handle, int category);
  void UpdateVolume(int handle);
  float GetSampleDuration(int handle) const;

  // Category volumes: store, optionally write the console variable, and (2D, 3D, voice) apply
  // value × slot volume to every registered sound of the category at once.
  void SetCategoryVolume2D(float volume, bool writeVariable);
  void SetCategoryVolume3D(float volume, bool writeVariable);
  void SetCategoryVolumeVoice(float volume, bool writeVariable);
  void SetMusicVolume(float volume, bool writeVariable);
  void SetVideoVolume(float volume, bool writeVariable);
  // The volume of a category 0..4; 1 for any other value.
  float GetCategoryVolume(int category) const;
  bool HasCategoryVolume(int category) const { return category >= 0 && category < 5; }

  // Pauses every playing sound (true) or resumes every paused one (false).
  void PauseAll(bool pause);
  // Between PauseAll(true) and PauseAll(false).
  bool IsPaused() const { return mPaused; }
  // Releases every sound and forgets every handle.
  void ReleaseAll();
  // Forwards to the listener.
  void SetListener(const eng::Vec3& position, const eng::Vec3& front, const eng::Vec3& top, bool immediate);

  // Enters handle -> slot unless the handle is there already; a handle of 0 or below is chosen
  // by the registry first. Answers the handle.
  int RegisterHandle(int handle, int slot);
  // Registry handles run -999, -998, ... from now on.
  void ResetHandleCounter();

  // The slot a handle maps to, or -1.
  int FindSlot(int handle) const;
  bool IsRegistered(int handle) const { return FindSlot(handle) >= 0; }
  int GetHandleCount() const { return mHandles.GetCount(); }
  const ASoundSlot& GetSlot(int index) const { return mSlots[index]; }
  // The sample a handle plays, or null.
  ASample* GetSample(int handle) const;

  // Where the debug listing (a_debug) goes: a text at a screen position for one frame.
  using ScreenTextHook = void (*)(int x, int y, const char* text);
  static void SetScreenTextHook(ScreenTextHook hook) { sScreenText = hook; }

 private:
  friend class BLSingleton<ASoundRegistry>;
  ASoundRegistry();
  ~ASoundRegistry();

  int FirstFreeSlot() const;
  // A handle of the registry's own that is not registered; 0 when none could be found.
  int NextHandle();
  // The handles mapping to a slot are removed and the slot is released and reset.
  void FreeSlot(int slot);
  int EffectiveVolume(int slot, const eng::Vec3& listener) const;
  void ApplyCategory(int category);
  bool ReplaceSample2D(int slot);
  bool ReplaceSample3D(int slot);
  int StartQueued(const char16_t* url, const char16_t* const* followUps, int count, int handle);

  BLMapTree<int, int> mHandles;
  ASoundSlot* mSlots = nullptr;
  int mCounter = 0;
  bool mNegativeHandles = false;
  bool mPaused = false;
  float mVolumes[5];
  static inline ScreenTextHook sScreenText = nullptr;
};

extern BLCVar a_2dvolume;
extern BLCVar a_3dvolume;
extern BLCVar a_voicevolume;
extern BLCVar a_musicvolume;
extern BLCVar a_videovolume;
extern BLCVar soundMaxDistance;
extern BLCVar a_debug;
