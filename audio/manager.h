// The audio manager: whole sounds (samples) and streamed sounds (streams, raw PCM streams).
// A sample is one decoded file held in memory and played by its own source; asking for a file
// that is already loaded gives a duplicate that shares the decoded data, so the same file is
// decoded once. Samples and streams take their ids from one counter.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "audio/source.h"
#include "baselib/blstring.h"
#include "baselib/maptree.h"
#include "baselib/singleton.h"
#include "engine/math.h"

class ADecoder;
class AStream;
class APcmStream;

// Sample creation flags.
inline constexpr uint32_t ASC_NONE = 0x0;
inline constexpr uint32_t ASC_3D = 0x1;
inline constexpr uint32_t ASC_FX = 0x2;
inline constexpr uint32_t ASC_FREQUENCY = 0x4;
inline constexpr uint32_t ASC_PAN = 0x8;
inline constexpr uint32_t ASC_VOLUME = 0x10;

// The flags as messages print them: "ASC_3D|ASC_VOLUME" (order 3D, FX, FREQUENCY, VOLUME, PAN),
// "ASC_NONE" for none.
BLString AFlagsToString(uint32_t flags);

class ASample {
 public:
  virtual ~ASample();
  ASample(const ASample&) = delete;
  ASample& operator=(const ASample&) = delete;

  int GetId() const { return mId; }
  uint32_t GetFlags() const { return mFlags; }
  bool IsDuplicate() const { return mDuplicate; }
  // A 3D sample of a file with several channels holds them averaged into one, so that it is
  // placed in the world.
  bool IsDownmixed() const { return mDownmixed; }
  const BLWString& GetUrl() const { return mUrl; }
  bool Is3D() const { return (mFlags & ASC_3D) != 0; }
  ASoundBuffer* GetBuffer() const { return mBuffer; }

  // Starts playing from the current position; false when the volume of the sample's category
  // is 0 or below, when there is no buffer or when the device refuses.
  bool Play(bool loop);
  // Halts; the position stays.
  void Stop();
  // Remembers the play position and halts.
  void Pause();
  // Plays again from the remembered position (looping when the last play or the loop flag
  // asked for it).
  void Resume();
  bool IsPlaying() const;
  // OpenAL keeps sound data for the life of the device: a buffer is never lost.
  bool IsBufferLost() const { return false; }

  // Hundredths of a decibel, -10000..0.
  void SetVolume(int hundredthsDb);
  int GetVolume() const;

  // 3D settings (false without a 3D buffer); deferred ones are committed by the listener's
  // next update.
  bool SetPosition(float x, float y, float z, bool immediate);
  bool SetPosition(const eng::Vec3& position, bool immediate) {
    return SetPosition(position.x, position.y, position.z, immediate);
  }
  bool GetPosition(eng::Vec3& position) const;
  bool SetVelocity(const eng::Vec3& velocity, bool immediate);
  bool SetMinDistance(float distance, bool immediate);
  bool SetMaxDistance(float distance, bool immediate);
  float GetMinDistance() const { return mMinDistance; }
  float GetMaxDistance() const { return mMaxDistance; }
  // 0 follows the listener (no 3D), 1 normal, 2 head-relative.
  bool SetMode(int mode, bool immediate);
  int GetMode() const { return mMode3D; }
  bool IsFollowingListener() const { return mFollowListener; }

  // Length of the sound in seconds.
  float GetDuration() const;

  // Set by the sound registry: the sample was started looping.
  void SetLoop(bool loop) { mLoop = loop; }
  bool GetLoop() const { return mLoop; }
  // The volume category whose volume decides whether the sample may play (0 2D, 1 3D, 2 voice,
  // 3 music, 4 video, others none); 1 for 3D samples and 0 for the rest at creation.
  void SetCategory(int category) { mCategory = category; }
  int GetCategory() const { return mCategory; }

 private:
  friend class AManager;
  ASample() = default;

  int mId = 0;
  uint32_t mFlags = 0;
  bool mDuplicate = false;
  bool mDownmixed = false;  // a 3D sample of a file of several channels, held as one
  BLWString mUrl;
  ASoundBuffer* mBuffer = nullptr;
  int mMode3D = 0;
  eng::Vec3 mPosition;
  eng::Vec3 mVelocity;
  float mMinDistance = 0.0f;
  float mMaxDistance = 0.0f;
  bool mPlayLooping = false;
  bool mLoop = false;
  uint32_t mResumePosition = 0;
  bool mFollowListener = false;
  int mCategory = 0;
};

class AManager : public BLSingleton<AManager> {
 public:
  // At most this many streams (file and PCM streams together) exist at once.
  static constexpr int kMaxStreams = 32;

  // Sets the initialised flag; always true.
  bool Initialize();
  // Destroys every stream and releases every sample.
  void Shutdown();
  bool IsInitialized() const { return mInitialized; }
  // Once per frame: refills streams.
  void Update();

  // A sample of the file, a duplicate of a loaded one when possible; null on failure.
  ASample* CreateSample(const char16_t* url, uint32_t flags);
  void ReleaseSample(ASample*& sample);
  // Buffer operations behind samples (and other users of whole sound buffers).
  bool SampleDupeBuffer(ASoundBuffer*& buffer, const ASample& source, uint32_t flags);
  // True only when a buffer was made.
  bool SampleCreateBuffer(ASoundBuffer*& buffer, const AFormat& format, uint32_t bytes, uint32_t flags);
  // Fills the whole buffer from the decoder (rewound first, closed afterwards), padding what the
  // decoder does not deliver with silence.
  bool SampleReloadBuffer(ASoundBuffer* buffer, ADecoder* decoder);
  // Decodes the sample's file again into a fresh buffer.
  bool SampleRestore(ASample* sample);
  void ReleaseBuffer(ASoundBuffer*& buffer);

  // A prepared, silent stream of the file (volume -10000 with ASC_VOLUME); null on failure.
  AStream* CreateStream(const char16_t* url, uint32_t flags);
  void DestroyStream(AStream*& stream);
  // Refills every stream whose played chunks wait for new sound.
  void PollStreams();

  // A raw PCM stream (the sound of a video); null when the format cannot play.
  APcmStream* CreatePcmStream(const AFormat& format, uint32_t flags);
  void DestroyPcmStream(APcmStream*& stream);

  int GetSampleCount() const { return mSamples.GetCount(); }
  int GetStreamCount() const { return mStreams.GetCount() + mPcmStreams.GetCount(); }
  ASample* FindSample(int id) const;
  // The stream of that id, or null once it has been destroyed.
  AStream* FindStream(int id) const;
  // The PCM stream of that id, or null once it has been destroyed.
  APcmStream* FindPcmStream(int id) const;

 private:
  friend class BLSingleton<AManager>;
  AManager() = default;
  ~AManager();

  // Decodes the file into a new buffer; null on failure (messages of SampleRestore or of
  // CreateSample).
  // A 3D request for a file of several channels gets them averaged into one (`downmixed`).
  ASoundBuffer* DecodeToBuffer(const BLWString& url, uint32_t flags, bool restore, bool* downmixed);

  BLMapTree<int, ASample*> mSamples;
  BLMapTree<int, AStream*> mStreams;
  BLMapTree<int, APcmStream*> mPcmStreams;
  int mCounter = 0;
  bool mInitialized = false;
};
