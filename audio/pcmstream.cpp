/*
 * Feeds PCM blocks to a sound source through a queue of OpenAL buffers that are reused. Write
 * fills a buffer and appends it to a ring; Recycle takes finished buffers off the source and moves
 * them to a spare list, from which Write draws first. Play, Pause and Stop set mPlaying, the wish
 * to play, which Write and Update use to restart a source that stopped on an empty queue.
 */
#include "audio/pcmstream.h"

#include <AL/al.h>

#include "audio/manager.h"
#include "audio/openal_util.h"
#include "audio/registry.h"

APcmStream::APcmStream(int id, const AFormat& format, uint32_t flags) : mId(id), mFormat(format), mFlags(flags) {
  mALFormat = AGetBufferFormat(format.channels, format.bitsPerSample);
  if (mALFormat == 0 || format.sampleRate <= 0) return;
  mSource = new ASoundSource((flags & ASC_3D) != 0);
}

APcmStream::~APcmStream() {
  if (mSource != nullptr) {
    // OpenAL refuses to delete a buffer that is still attached to a source, so the source goes
    // first.
    mSource->Detach();
    delete mSource;
  }
  for (int i = 0; i < mQueueCount; ++i) alDeleteBuffers(1, &mQueue[(mQueueHead + i) % kMaxQueued]);
  for (int i = 0; i < mSpareCount; ++i) alDeleteBuffers(1, &mSpare[i]);
  ATakeALError();
}

void APcmStream::Recycle() {
  if (!IsValid()) return;
  for (int processed = mSource->GetProcessedCount(); processed > 0 && mQueueCount > 0; --processed) {
    unsigned buffer = 0;
    if (!mSource->Unqueue(buffer)) break;
    mPlayedBytes += mQueueBytes[mQueueHead];
    mQueuedBytes -= mQueueBytes[mQueueHead];
    mQueueHead = (mQueueHead + 1) % kMaxQueued;
    --mQueueCount;
    mSpare[mSpareCount++] = buffer;
  }
}

bool APcmStream::Write(const void* pcm, int bytes) {
  if (!IsValid() || pcm == nullptr || bytes <= 0 || bytes > kMaxBlockBytes) return false;
  if (bytes % mFormat.GetBlockBytes() != 0) return false;
  Recycle();
  if (mQueueCount >= kMaxQueued) return false;
  ATakeALError();
  unsigned buffer = 0;
  // A buffer is generated only when none is spare and the ring has room, so ring and spares
  // together hold at most kMaxQueued buffers and mSpare cannot overflow.
  if (mSpareCount > 0) {
    buffer = mSpare[--mSpareCount];
  } else {
    ALuint id = 0;
    alGenBuffers(1, &id);
    if (ATakeALError() != AL_NO_ERROR) return false;
    buffer = id;
  }
  alBufferData(buffer, mALFormat, pcm, bytes, mFormat.sampleRate);
  if (ATakeALError() != AL_NO_ERROR || !mSource->Queue(buffer)) {
    mSpare[mSpareCount++] = buffer;
    return false;
  }
  // The tail wraps round the ring: head 62 with 3 blocks queued gives 65 % 64, slot 1.
  const int slot = (mQueueHead + mQueueCount) % kMaxQueued;
  mQueue[slot] = buffer;
  mQueueBytes[slot] = bytes;
  ++mQueueCount;
  mQueuedBytes += bytes;
  // A stream that ran dry while playing goes on with the new block.
  if (mPlaying && !mSource->IsPlaying()) mSource->Play(false);
  return true;
}

bool APcmStream::Play() {
  if (!IsValid()) return false;
  mPlaying = true;
  // With nothing queued the wish is still recorded, and the next successful Write starts the
  // source.
  if (mQueueCount == 0 || mSource->IsPlaying()) return true;
  mPlaying = mSource->Play(false);
  return mPlaying;
}

void APcmStream::Pause() {
  if (!IsValid()) return;
  mSource->Pause();
  mPlaying = false;
}

void APcmStream::Stop() {
  if (!IsValid()) return;
  mSource->Detach();
  for (int i = 0; i < mQueueCount; ++i) mSpare[mSpareCount++] = mQueue[(mQueueHead + i) % kMaxQueued];
  mQueueHead = 0;
  mQueueCount = 0;
  mQueuedBytes = 0;
  mPlayedBytes = 0;
  mPlaying = false;
}

int APcmStream::GetQueuedBytes() {
  Recycle();
  if (!IsValid() || mQueueCount == 0) return 0;
  // The cursor counts into the blocks still queued, since Recycle has just dropped the finished
  // ones: 12288 queued and 5000 played leave 7288.
  const int played = static_cast<int>(mSource->GetPlayCursor());
  return mQueuedBytes > played ? mQueuedBytes - played : 0;
}

double APcmStream::GetPlayedTime() {
  Recycle();
  if (!IsValid()) return 0.0;
  const int64_t bytes = mPlayedBytes + (mQueueCount > 0 ? mSource->GetPlayCursor() : 0);
  return static_cast<double>(bytes) / static_cast<double>(mFormat.GetBytesPerSecond());
}

bool APcmStream::SetVolume(int hundredthsDb) {
  if (!IsValid() || (mFlags & ASC_VOLUME) == 0) return false;
  mSource->SetVolume(hundredthsDb);
  return true;
}

bool APcmStream::SetVolumeLinear(float volume) { return SetVolume(LinearToDSoundVolume(volume)); }

void APcmStream::Update() {
  Recycle();
  if (IsValid() && mPlaying && mQueueCount > 0 && !mSource->IsPlaying()) mSource->Play(false);
}
