// A streamed sound: the decoder's PCM goes to the device 3/16 of a second (one chunk) at a time
// through a queue of 16 chunk buffers, three seconds of sound. The manager looks at its streams
// once per frame and lets every one whose played chunks wait for new sound refill them; a refill
// writes every played chunk again, so the queue is full after it. At the end of the decoded
// sound a looping stream rewinds its decoder and goes on; any other stream plays what is queued
// and then stops itself and rewinds.
//
// Created and destroyed through AManager (CreateStream, DestroyStream). Main thread only.
#pragma once

#include <cstdint>

#include "audio/source.h"
#include "baselib/blstring.h"

class ADecoder;

class AStream {
 public:
  // Chunks in the queue.
  static constexpr int kNotifyCount = 16;

  // Bytes of one chunk: 3/16 of a second of sound, rounded down to whole sample frames.
  static uint32_t ComputeChunkBytes(const AFormat& format);

  AStream(const AStream&) = delete;
  AStream& operator=(const AStream&) = delete;

  int GetId() const { return mId; }
  const BLWString& GetUrl() const { return mUrl; }
  uint32_t GetFlags() const { return mFlags; }
  const AFormat& GetFormat() const { return mFormat; }
  uint32_t GetChunkBytes() const { return mChunkBytes; }
  uint32_t GetBufferBytes() const { return mBufferBytes; }
  int GetNotifyCount() const { return mNotifyCount; }
  // The byte offset that ends chunk i (0..15) in the three seconds of the queue.
  uint32_t GetNotifyPosition(int i) const { return mChunkBytes * static_cast<uint32_t>(i + 1) - 1; }

  // Rewinds, fills the queue from startTime on and plays; `loop` rewinds the decoder at its end
  // instead of ending. False when the stream has no device objects or the device refuses.
  bool Play(bool loop);
  // Halts and rewinds.
  void Stop();
  // Halts and remembers the position; nothing when paused already or not playing.
  void Pause();
  // Plays on from the paused position; a stream whose volume is -10000 stays paused.
  void Continue();
  // Started and neither paused, stopped nor ended by itself.
  bool IsPlaying() const;
  bool IsPaused() const { return mPaused; }
  // The decoder reached its end (a stream that does not loop).
  bool HasEnded() const { return mEnded; }

  // Volume in hundredths of a decibel; both need ASC_VOLUME and device objects.
  bool SetVolume(int hundredthsDb);
  int GetVolume() const;
  // Linear 0..1 through the volume law of the sound registry.
  bool SetVolumeLinear(float volume);

  // Through the decoder: false or 0 without one.
  bool GetTime(float& seconds) const;
  void SetStartTime(float seconds);
  float GetTotalTime() const;

  // Played chunks are waiting to be written again (or the last one of an ended stream played).
  bool NeedsRefill() const;
  // Writes every played chunk again; false when the stream failed and released its device
  // objects.
  bool HandleNotification();
  // Stops and frees the decoder and the device objects; the stream then does nothing.
  void Release();

 private:
  friend class AManager;
  AStream(int id, const char16_t* url, uint32_t flags);
  ~AStream();

  bool Prepare();
  void Rewind();
  bool ClearBuffer();
  // Fills one chunk buffer from the decoder and queues it; false on a decoder error.
  bool WriteChunk(unsigned buffer);

  int mId;
  BLWString mUrl;
  uint32_t mFlags;
  AFormat mFormat;
  int mALFormat = 0;
  ADecoder* mDecoder = nullptr;
  uint32_t mBufferBytes = 0;
  int mNotifyCount = kNotifyCount;
  uint32_t mChunkBytes = 0;
  ASoundSource* mSource = nullptr;
  unsigned mBuffers[kNotifyCount] = {};
  unsigned mFree[kNotifyCount] = {};  // chunk buffers not in the queue
  int mFreeCount = 0;
  uint8_t* mChunk = nullptr;          // one chunk of PCM on its way to the device
  float mStartTime = 0.0f;
  bool mPaused = false;
  uint32_t mResumePosition = 0;
  uint32_t mWriteCursor = 0;
  bool mEnded = false;
  bool mLoop = false;
  bool mPlaying = false;
};
