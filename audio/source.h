// The playing end of the audio layer on OpenAL: ASoundSource is one OpenAL source with the
// controls the game expects of a sound buffer (volume in hundredths of a decibel, 3D parameters
// in game axes that can be set at once or deferred to the next commit, play, stop, cursor), and
// ASoundBuffer is a whole sound in memory played by its own source. Duplicates of a buffer share
// the sound data and have a source of their own; either may be released first.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/math.h"

// The PCM layout of a sound.
struct AFormat {
  int channels = 0;
  int sampleRate = 0;
  int bitsPerSample = 0;

  // Bytes of one sample frame (all channels).
  int GetBlockBytes() const { return bitsPerSample / 8 * channels; }
  int GetBytesPerSecond() const { return GetBlockBytes() * sampleRate; }
};

// 3D modes of a source.
inline constexpr int kA3DModeDisabled = 0;      // no 3D: plays at the listener
inline constexpr int kA3DModeNormal = 1;        // world position
inline constexpr int kA3DModeHeadRelative = 2;  // position relative to the listener

// All 3D parameters of a source, in game axes and units.
struct A3DParameters {
  eng::Vec3 position;
  eng::Vec3 velocity;
  float minDistance = 1.0f;
  float maxDistance = 1.0e9f;
  int insideConeAngle = 360;
  int outsideConeAngle = 360;
  eng::Vec3 coneOrientation{1.0f, 0.0f, 0.0f};
  int coneOutsideVolume = 0;  // hundredths of a decibel
  int mode = kA3DModeNormal;
};

class ASoundSource {
 public:
  // A new OpenAL source; a 2D source plays at the listener without distance attenuation.
  explicit ASoundSource(bool is3D);
  ASoundSource(const ASoundSource&) = delete;
  ASoundSource& operator=(const ASoundSource&) = delete;
  ~ASoundSource();

  // False when OpenAL gave no source.
  bool IsValid() const { return mId != 0; }
  unsigned GetId() const { return mId; }
  bool Is3D() const { return mIs3D; }

  // Starts or continues playing (from the paused position, else from the start or the cursor
  // set while stopped); true when OpenAL accepted.
  bool Play(bool loop);
  // Halts and keeps the position.
  void Pause();
  // Halts and goes back to the start; an attached queue is kept.
  void Rewind();
  bool IsPlaying() const;
  bool IsStopped() const;  // played to its end or rewound, not paused
  // Stops and detaches whatever data is attached (a buffer or a whole queue).
  void Detach();
  // Buffer queue of a streaming source (never looping at the OpenAL level).
  bool Queue(unsigned buffer);
  bool Unqueue(unsigned& buffer);
  int GetQueuedCount() const;
  int GetProcessedCount() const;
  // Byte offset of the play position in the attached data (the queue for queued sources).
  uint32_t GetPlayCursor() const;
  bool SetPlayCursor(uint32_t bytes);

  // Hundredths of a decibel, clamped to -10000..0.
  void SetVolume(int hundredthsDb);
  int GetVolume() const { return mVolume; }

  // 3D parameters (3D sources only; a 2D source stores them and ignores them). Without
  // `immediate` the change waits for CommitAll.
  void SetAllParameters(const A3DParameters& parameters, bool immediate);
  const A3DParameters& GetAllParameters() const { return mParameters; }
  void SetPosition(const eng::Vec3& position, bool immediate);
  void SetVelocity(const eng::Vec3& velocity, bool immediate);
  void SetMinDistance(float distance, bool immediate);
  void SetMaxDistance(float distance, bool immediate);
  void SetMode(int mode, bool immediate);

  // Applies every deferred change of every source.
  static void CommitAll();
  // The rolloff factor of every 3D source (the listener's setting).
  static void SetRolloffFactor(float factor);
  static float GetRolloffFactor() { return sRolloff; }

 private:
  void Defer(bool immediate);
  void Apply();

  unsigned mId = 0;
  bool mIs3D;
  bool mDirty = false;
  int mVolume = 0;
  A3DParameters mParameters;
  ASoundSource* mPrev = nullptr;  // list of live sources
  ASoundSource* mNext = nullptr;
  static inline ASoundSource* sFirst = nullptr;
  static inline float sRolloff = 1.0f;
};

// Shared sound data: one OpenAL buffer and its reference count.
struct ASoundData;

class ASoundBuffer {
 public:
  // A buffer for `bytes` bytes of PCM (rounded down to whole frames), not yet filled; null when
  // the format is not playable, the size is 0 or OpenAL refuses (the OpenAL error in `error`).
  static ASoundBuffer* Create(const AFormat& format, uint32_t bytes, bool is3D, int& error);
  ASoundBuffer(const ASoundBuffer&) = delete;
  ASoundBuffer& operator=(const ASoundBuffer&) = delete;
  ~ASoundBuffer();

  // A new buffer sharing this one's data, with a source of its own; null when OpenAL refuses.
  ASoundBuffer* Duplicate(bool is3D, int& error) const;

  // The whole buffer for writing (its bytes in `bytes`); Unlock hands the data to OpenAL and
  // attaches it to the source. Null when the data is shared or already handed over.
  uint8_t* Lock(uint32_t& bytes);
  bool Unlock(int& error);

  ASoundSource& GetSource() { return mSource; }
  const ASoundSource& GetSource() const { return mSource; }
  const AFormat& GetFormat() const;
  uint32_t GetBytes() const;

 private:
  ASoundBuffer(ASoundData* data, bool is3D);

  ASoundData* mData;
  ASoundSource mSource;
  uint8_t* mStaging = nullptr;
};
