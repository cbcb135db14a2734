// A raw PCM stream: sound that another part of the game produces while it plays (the sound
// track of a video). The producer writes blocks of PCM as it decodes them; the blocks are
// queued on the device and played one after another. The manager recycles played blocks once
// per frame; a queue that ran dry while playing starts again when new sound arrives.
//
// Created and destroyed through AManager (CreatePcmStream, DestroyPcmStream). Main thread only.
#pragma once

#include <cstdint>

#include "audio/source.h"

class APcmStream {
 public:
  // Blocks queued at most; Write refuses more until some have played.
  static constexpr int kMaxQueued = 64;
  // Largest block one Write takes.
  static constexpr int kMaxBlockBytes = 1 << 20;

  APcmStream(const APcmStream&) = delete;
  APcmStream& operator=(const APcmStream&) = delete;

  int GetId() const { return mId; }
  const AFormat& GetFormat() const { return mFormat; }
  bool IsValid() const { return mSource != nullptr && mSource->IsValid() && mALFormat != 0; }

  // Queues a block of interleaved PCM in the stream's format (whole sample frames only); false
  // when the block is empty, too large, not whole frames, or the queue is full.
  bool Write(const void* pcm, int bytes);
  // Starts or continues playing what is queued.
  bool Play();
  // Halts and keeps what is queued.
  void Pause();
  // Halts and drops everything queued; the played time starts again at 0.
  void Stop();
  bool IsPlaying() const { return mPlaying; }

  // Bytes written and not yet played.
  int GetQueuedBytes();
  // Seconds of sound played since the stream was created or last stopped.
  double GetPlayedTime();

  bool SetVolume(int hundredthsDb);
  int GetVolume() const { return mSource != nullptr ? mSource->GetVolume() : -10000; }
  bool SetVolumeLinear(float volume);

  // Once per frame (from the manager): recycles played blocks, restarts after a dry queue.
  void Update();

 private:
  friend class AManager;
  APcmStream(int id, const AFormat& format, uint32_t flags);
  ~APcmStream();

  void Recycle();

  int mId;
  AFormat mFormat;
  uint32_t mFlags;
  int mALFormat = 0;
  ASoundSource* mSource = nullptr;
  // Queued blocks in play order: buffer id and bytes.
  unsigned mQueue[kMaxQueued] = {};
  int mQueueBytes[kMaxQueued] = {};
  int mQueueHead = 0;
  int mQueueCount = 0;
  int mQueuedBytes = 0;
  // Played-out buffers kept for reuse.
  unsigned mSpare[kMaxQueued] = {};
  int mSpareCount = 0;
  int64_t mPlayedBytes = 0;
  bool mPlaying = false;
};
