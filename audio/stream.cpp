/*
 * Plays long sounds by decoding them piece by piece into a small set of OpenAL buffers queued on
 * one source. Prepare opens the decoder and creates the source and buffers; Play rewinds, seeks to
 * the start time and fills the queue. After that HandleNotification has to be called repeatedly:
 * it takes back played buffers, refills them through WriteChunk and stops the stream once the end
 * has been heard. A buffer not in the source's queue waits in mFree. Release undoes Prepare and
 * also serves its error path.
 */
#include "audio/stream.h"

#include <AL/al.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "audio/decoder.h"
#include "audio/manager.h"
#include "audio/openal_util.h"
#include "audio/registry.h"
#include "baselib/console.h"

// A chunk lasts 3/16 of a second, rounded down to whole frames. For 16-bit stereo at 44100 Hz that
// is 4 * 44100 * 3 / 16 = 33075, cut to 33072. The 64-bit product cannot overflow before the
// division. An unusable format gives 0, which makes Prepare fail.
uint32_t AStream::ComputeChunkBytes(const AFormat& format) {
  const uint64_t block = static_cast<uint64_t>(std::max(format.GetBlockBytes(), 0));
  if (block == 0 || format.sampleRate <= 0) return 0;
  uint64_t chunk = block * static_cast<uint64_t>(format.sampleRate) * 3 / 16;
  chunk -= chunk % block;
  return static_cast<uint32_t>(chunk);
}

AStream::AStream(int id, const char16_t* url, uint32_t flags) : mId(id), mUrl(url), mFlags(flags) {}

AStream::~AStream() { Release(); }

bool AStream::Prepare() {
  BLString name = mUrl.ToNarrow();
  mDecoder = ADecoder::CreateFromURL(mUrl, false);
  if (mDecoder == nullptr) {
    BLConsolePrintf("?AStream::Prepare(): no decoder found for '%s'", name.GetText());
    return false;
  }
  if (!mDecoder->Open(mUrl)) {
    BLConsolePrintf("?AStream::Prepare(): failed to open stream file '%s'", name.GetText());
    delete mDecoder;
    mDecoder = nullptr;
    return false;
  }
  mFormat = AFormat{mDecoder->GetChannels(), mDecoder->GetSampleRate(), mDecoder->GetBitsPerSample()};
  mChunkBytes = ComputeChunkBytes(mFormat);
  mNotifyCount = kNotifyCount;
  mBufferBytes = mChunkBytes * kNotifyCount;
  if ((mFlags & ASC_VOLUME) == 0) BLConsolePrintf("AStream::CreateBuffer(): No volume Control!");

  mALFormat = AGetBufferFormat(mFormat.channels, mFormat.bitsPerSample);
  ATakeALError();
  if (mALFormat != 0 && mChunkBytes > 0) {
    mSource = new ASoundSource((mFlags & ASC_3D) != 0);
    if (mSource->IsValid()) {
      ALuint ids[kNotifyCount] = {};
      alGenBuffers(kNotifyCount, ids);
      for (int i = 0; i < kNotifyCount; ++i) mBuffers[i] = ids[i];
    }
  }
  const int error = ATakeALError();
  mChunk = new (std::nothrow) uint8_t[std::max<uint32_t>(mChunkBytes, 1)];
  // One test covers every failure above, including a format OpenAL cannot play, where no source
  // was made at all. Release copes with whatever part exists.
  if (mSource == nullptr || !mSource->IsValid() || mBuffers[0] == 0 || error != AL_NO_ERROR || mChunk == nullptr) {
    BLConsolePrintf("?AStream::Prepare(): CreateSoundBuffer failed for '%s' [0x%08X]", name.GetText(),
                    static_cast<unsigned>(error != AL_NO_ERROR ? error : AL_INVALID_ENUM));
    Release();
    return false;
  }
  if ((mFlags & ASC_3D) != 0) {
    A3DParameters parameters;
    parameters.minDistance = 50.0f;
    parameters.maxDistance = 500.0f;
    parameters.insideConeAngle = 360;
    parameters.outsideConeAngle = 360;
    parameters.coneOrientation = eng::Vec3{0.0f, 1.0f, 0.0f};
    parameters.coneOutsideVolume = 0;
    parameters.mode = kA3DModeNormal;
    mSource->SetAllParameters(parameters, true);
  }
  for (int i = 0; i < kNotifyCount; ++i) mFree[i] = mBuffers[i];
  mFreeCount = kNotifyCount;
  mWriteCursor = 0;
  mEnded = false;
  mLoop = false;
  return true;
}

// Can be called in any state and more than once, as each part is checked and then zeroed. The
// source goes first, because OpenAL will not delete buffers that are still queued on it.
void AStream::Release() {
  mPlaying = false;
  if (mSource != nullptr) {
    mSource->Detach();
    delete mSource;
    mSource = nullptr;
  }
  if (mBuffers[0] != 0) {
    ALuint ids[kNotifyCount];
    for (int i = 0; i < kNotifyCount; ++i) ids[i] = mBuffers[i];
    alDeleteBuffers(kNotifyCount, ids);
    ATakeALError();
    std::memset(mBuffers, 0, sizeof(mBuffers));
  }
  mFreeCount = 0;
  if (mDecoder != nullptr) {
    mDecoder->Close();
    delete mDecoder;
    mDecoder = nullptr;
  }
  delete[] mChunk;
  mChunk = nullptr;
}

// Needs a source; Play and Stop check for one first. Detaching empties the queue, so every buffer
// is free again and the list is simply rebuilt from mBuffers.
void AStream::Rewind() {
  mSource->Detach();
  for (int i = 0; i < kNotifyCount; ++i) mFree[i] = mBuffers[i];
  mFreeCount = kNotifyCount;
  mWriteCursor = 0;
  mEnded = false;
  mLoop = false;
  mPaused = false;
  mPlaying = false;
  if (mDecoder != nullptr) mDecoder->Reset();
}

bool AStream::ClearBuffer() {
  // A detached queue holds no sound; there is nothing left to silence.
  return mSource != nullptr && mSource->IsValid();
}

bool AStream::Play(bool loop) {
  if (mSource == nullptr) return false;
  Rewind();
  if (!ClearBuffer()) return false;
  // Must follow Rewind, which resets the decoder and would undo the seek.
  if (mDecoder != nullptr) mDecoder->SeekTime(mStartTime);
  // The loop flag is set before the first fill, so that a sound shorter than the queue loops too.
  mLoop = loop;
  // All buffers are free at this point, so this call fills the whole queue before playback starts.
  if (!HandleNotification()) return false;
  // Looping stays off at the OpenAL level, where it would repeat the queued chunks; WriteChunk
  // does the looping by restarting the decoder.
  mPlaying = mSource->Play(false);
  return mPlaying;
}

void AStream::Stop() {
  if (mSource == nullptr) return;
  Rewind();
}

// The queue stays attached, so Continue goes on from the same place. While paused, IsPlaying
// answers false and NeedsRefill asks for nothing.
void AStream::Pause() {
  if (mSource == nullptr || mPaused || !mPlaying) return;
  mResumePosition = mSource->GetPlayCursor();
  mSource->Pause();
  mPaused = true;
  mPlaying = false;
}

void AStream::Continue() {
  // A stream at the lowest volume stays paused and can be continued after its volume has been
  // raised.
  if (mSource == nullptr || !mPaused || GetVolume() <= -10000) return;
  if (!mSource->Play(false)) {
    BLConsolePrintf("!AStream::Continue(): Failed to resume sample play.");
    return;
  }
  mPaused = false;
  mPlaying = true;
}

// Reports the stream's own flag, not the state of the OpenAL source, so a queue that briefly ran
// dry still counts as playing.
bool AStream::IsPlaying() const { return mSource != nullptr && mPlaying; }

bool AStream::SetVolume(int hundredthsDb) {
  if (mSource == nullptr || (mFlags & ASC_VOLUME) == 0) return false;
  mSource->SetVolume(hundredthsDb);
  return true;
}

int AStream::GetVolume() const { return mSource != nullptr ? mSource->GetVolume() : -10000; }

bool AStream::SetVolumeLinear(float volume) { return SetVolume(LinearToDSoundVolume(volume)); }

// The time comes from the decoder, which has already read ahead of what is heard by the chunks in
// the queue.
bool AStream::GetTime(float& seconds) const { return mDecoder != nullptr && mDecoder->GetTime(seconds); }

void AStream::SetStartTime(float seconds) {
  mStartTime = seconds;
  if (mDecoder != nullptr) mDecoder->SeekTime(seconds);
}

float AStream::GetTotalTime() const { return mDecoder != nullptr ? mDecoder->GetTotalTime() : 0.0f; }

// Stays true for played buffers after the end was queued, so that HandleNotification is still
// reached and can stop the stream.
bool AStream::NeedsRefill() const {
  if (mSource == nullptr || mPaused) return false;
  return mSource->GetProcessedCount() > 0;
}

bool AStream::WriteChunk(unsigned buffer) {
  const uint8_t silence = ASilenceByte(mFormat.bitsPerSample);
  int got = mDecoder->Read(static_cast<int>(mChunkBytes), mChunk);
  // An error on the first read counts as no data: a looping sound then tries again from its start,
  // any other ends here.
  if (got < 0) got = 0;
  const int chunk = static_cast<int>(mChunkBytes);
  if (got < chunk) {
    if (mLoop) {
      // Start the sound again until the chunk is full; a decoder that gives nothing after a
      // rewind leaves the rest silent.
      while (got < chunk) {
        // Example: a chunk of 33072 bytes and a sound of 10000 need the first read and three
        // restarts, giving 10000, 10000, 10000 and 3072 bytes.
        mDecoder->Reset();
        const int more = mDecoder->Read(chunk - got, mChunk + got);
        if (more < 0) {
          BLConsolePrintf("?AStream::HandleNotification(): Decoder error2 occured in '%s'",
                          mUrl.ToNarrow().GetText());
          return false;
        }
        if (more == 0) break;
        got += more;
      }
      if (got < chunk) std::memset(mChunk + got, silence, static_cast<size_t>(chunk - got));
    } else {
      // The last chunk is padded to full size. A sound that ends exactly on a chunk boundary gets
      // one wholly silent chunk, since the end shows only when a read comes up short.
      std::memset(mChunk + got, silence, static_cast<size_t>(chunk - got));
      mEnded = true;
      mDecoder->Reset();
    }
  }
  ATakeALError();
  // OpenAL copies the data, so the single mChunk can be reused for every buffer.
  alBufferData(buffer, mALFormat, mChunk, chunk, mFormat.sampleRate);
  if (ATakeALError() != AL_NO_ERROR || !mSource->Queue(buffer)) {
    BLConsolePrintf("?AStream::HandleNotification(): Lockbuffer failed for stream '%s'", mUrl.ToNarrow().GetText());
    return false;
  }
  mWriteCursor = (mWriteCursor + mChunkBytes) % mBufferBytes;
  return true;
}

bool AStream::HandleNotification() {
  if (mSource == nullptr || mDecoder == nullptr) return false;
  for (int processed = mSource->GetProcessedCount(); processed > 0; --processed) {
    unsigned buffer = 0;
    if (!mSource->Unqueue(buffer)) break;
    // A buffer is either queued or in mFree, so the count cannot exceed kNotifyCount.
    mFree[mFreeCount++] = buffer;
  }
  if (mEnded) {
    // The end of the sound is queued: once everything has played, stop and rewind.
    if (mSource->GetQueuedCount() == 0) Stop();
    return true;
  }
  // Ends early when WriteChunk reaches the end of the sound; the remaining buffers then stay free.
  while (mFreeCount > 0 && !mEnded) {
    const unsigned buffer = mFree[--mFreeCount];
    if (!WriteChunk(buffer)) {
      // The buffer just taken is in neither list now, but Release deletes by mBuffers and so
      // includes it. Afterwards there is no source, and Play and further calls here return false.
      Release();
      return false;
    }
  }
  // A queue that ran dry (a very long frame) has stopped the source: start it again.
  if (mPlaying && !mSource->IsPlaying() && mSource->GetQueuedCount() > 0) mSource->Play(false);
  return true;
}
