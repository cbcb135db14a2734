/*
 * Creates, finds and destroys samples, streams and PCM streams, kept in three maps whose ids come
 * from the shared mCounter. CreateSample duplicates the buffer of a loaded sample where it can;
 * otherwise DecodeToBuffer opens a decoder, creates a buffer and fills it through
 * SampleReloadBuffer. The ASample methods forward to the source of their buffer and mark the
 * environment dirty when a 3D change is deferred. Update refills the streams. Objects must be
 * destroyed through the manager, since deleting one directly would leave its pointer in the map.
 */
#include "audio/manager.h"

#include <AL/al.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "audio/decoder.h"
#include "audio/environment.h"
#include "audio/mixer.h"
#include "audio/openal_util.h"
#include "audio/pcmstream.h"
#include "audio/registry.h"
#include "audio/stream.h"
#include "baselib/console.h"

namespace {

// The caller's holder owns the characters, so the pointer is valid only until the holder changes
// or goes away. Two texts in one print call need two holders.
const char* Text(const BLWString& url, BLString& holder) {
  holder = url.ToNarrow();
  return holder.GetText();
}

}  // namespace

// Joins the names in table order, so ASC_3D with ASC_VOLUME gives "ASC_3D|ASC_VOLUME". Bits
// without a table entry are left out; if no name was added, the result is "ASC_NONE".
BLString AFlagsToString(uint32_t flags) {
  static const struct {
    uint32_t flag;
    const char* name;
  } kNames[] = {{ASC_3D, "ASC_3D"}, {ASC_FX, "ASC_FX"}, {ASC_FREQUENCY, "ASC_FREQUENCY"},
                {ASC_VOLUME, "ASC_VOLUME"}, {ASC_PAN, "ASC_PAN"}};
  BLString text;
  for (const auto& entry : kNames) {
    if ((flags & entry.flag) == 0) continue;
    if (!text.IsEmpty()) text.Append("|");
    text.Append(entry.name);
  }
  if (text.IsEmpty()) text = "ASC_NONE";
  return text;
}

// ---------------------------------------------------------------------------------------------
// ASample

ASample::~ASample() { delete mBuffer; }

bool ASample::Play(bool loop) {
  // A sound whose category is muted does not start.
  const ASoundRegistry* registry = ASoundRegistry::Get();
  // A category that has no volume of its own does not count as muted, and without a registry the
  // check is skipped.
  if (registry != nullptr && registry->HasCategoryVolume(mCategory) &&
      registry->GetCategoryVolume(mCategory) <= 0.0f) {
    return false;
  }
  if (mBuffer == nullptr) return false;
  // Remembered for Resume, which has no loop argument. A start refused above leaves the earlier
  // choice in place.
  mPlayLooping = loop;
  return mBuffer->GetSource().Play(loop);
}

// Pauses the source as Pause does, but leaves mResumePosition as it was.
void ASample::Stop() {
  if (mBuffer != nullptr) mBuffer->GetSource().Pause();
}

void ASample::Pause() {
  if (mBuffer == nullptr) return;
  // The cursor is read before the source is paused, while IsPlaying can still be true. A sample
  // that is not playing stores 0, which Resume takes as no position to restore.
  mResumePosition = mBuffer->GetSource().IsPlaying() ? mBuffer->GetSource().GetPlayCursor() : 0;
  mBuffer->GetSource().Pause();
}

// Starts the source first and moves the cursor afterwards. If the start fails, mResumePosition is
// kept for another attempt. It calls the source directly, so the category check in Play does not
// apply here.
void ASample::Resume() {
  if (mBuffer == nullptr) return;
  ASoundSource& source = mBuffer->GetSource();
  if (!source.Play(mPlayLooping || mLoop)) return;
  if (mResumePosition != 0) source.SetPlayCursor(mResumePosition);
  mResumePosition = 0;
}

bool ASample::IsPlaying() const { return mBuffer != nullptr && mBuffer->GetSource().IsPlaying(); }

void ASample::SetVolume(int hundredthsDb) {
  if (mBuffer != nullptr) mBuffer->GetSource().SetVolume(hundredthsDb);
}

// Volumes are hundredths of a decibel: -10000 is -100 dB, which stands for silence when there is
// no buffer.
int ASample::GetVolume() const { return mBuffer != nullptr ? mBuffer->GetSource().GetVolume() : -10000; }

// Like the other 3D setters, refuses a sample without a buffer or without 3D. The value is kept
// here too, so GetPosition answers the latest request even before it is committed.
bool ASample::SetPosition(float x, float y, float z, bool immediate) {
  if (mBuffer == nullptr || !Is3D()) return false;
  mPosition = eng::Vec3{x, y, z};
  mBuffer->GetSource().SetPosition(mPosition, immediate);
  // A deferred value only takes effect at a commit; marking the environment dirty makes its next
  // Update perform one.
  if (!immediate && AEnvironment::Get() != nullptr) AEnvironment::Get()->MarkDirty();
  return true;
}

// Leaves `position` untouched when it returns false.
bool ASample::GetPosition(eng::Vec3& position) const {
  if (mBuffer == nullptr || !Is3D()) return false;
  position = mPosition;
  return true;
}

bool ASample::SetVelocity(const eng::Vec3& velocity, bool immediate) {
  if (mBuffer == nullptr || !Is3D()) return false;
  mVelocity = velocity;
  mBuffer->GetSource().SetVelocity(velocity, immediate);
  if (!immediate && AEnvironment::Get() != nullptr) AEnvironment::Get()->MarkDirty();
  return true;
}

bool ASample::SetMinDistance(float distance, bool immediate) {
  if (mBuffer == nullptr || !Is3D()) return false;
  mMinDistance = distance;
  mBuffer->GetSource().SetMinDistance(distance, immediate);
  if (!immediate && AEnvironment::Get() != nullptr) AEnvironment::Get()->MarkDirty();
  return true;
}

bool ASample::SetMaxDistance(float distance, bool immediate) {
  if (mBuffer == nullptr || !Is3D()) return false;
  mMaxDistance = distance;
  mBuffer->GetSource().SetMaxDistance(distance, immediate);
  if (!immediate && AEnvironment::Get() != nullptr) AEnvironment::Get()->MarkDirty();
  return true;
}

bool ASample::SetMode(int mode, bool immediate) {
  // The range test relies on the mode constants running from disabled up to head-relative without
  // foreign values between them.
  if (mBuffer == nullptr || !Is3D() || mode < kA3DModeDisabled || mode > kA3DModeHeadRelative) return false;
  mMode3D = mode;
  // Derived from the mode on each successful call, so the two stay in step.
  mFollowListener = mode == kA3DModeDisabled;
  mBuffer->GetSource().SetMode(mode, immediate);
  if (!immediate && AEnvironment::Get() != nullptr) AEnvironment::Get()->MarkDirty();
  return true;
}

// Uses the format of the buffer, which may be mono although the file is stereo. At 44100 Hz,
// stereo and 16 bits, a second takes 176400 bytes, so 441000 bytes last 2.5 seconds. A rate of 0
// gives 0 instead of a division by zero.
float ASample::GetDuration() const {
  if (mBuffer == nullptr) return 0.0f;
  const int perSecond = mBuffer->GetFormat().GetBytesPerSecond();
  return perSecond > 0 ? static_cast<float>(mBuffer->GetBytes()) / static_cast<float>(perSecond) : 0.0f;
}

// ---------------------------------------------------------------------------------------------
// AManager

AManager::~AManager() { Shutdown(); }

bool AManager::Initialize() {
  mInitialized = true;
  return true;
}

// Each loop takes the first entry again because destroying it removes its node, which an iterator
// would still point to. A second call does nothing, so the destructor may follow an explicit
// shutdown.
void AManager::Shutdown() {
  if (!mInitialized) return;
  while (mStreams.First() != nullptr) {
    // A local copy is needed: the destroy method takes a reference and sets it to null after the
    // node is gone.
    AStream* stream = mStreams.First()->mValue;
    DestroyStream(stream);
  }
  while (mPcmStreams.First() != nullptr) {
    APcmStream* stream = mPcmStreams.First()->mValue;
    DestroyPcmStream(stream);
  }
  while (mSamples.First() != nullptr) {
    ASample* sample = mSamples.First()->mValue;
    ReleaseSample(sample);
  }
  mInitialized = false;
}

void AManager::Update() {
  PollStreams();
  for (auto* node = mPcmStreams.First(); node != nullptr; node = mPcmStreams.Next(node)) node->mValue->Update();
}

// Gives null for an unknown id, as the two lookups below do.
AStream* AManager::FindStream(int id) const {
  AStream* const* found = mStreams.FindValue(id);
  return found != nullptr ? *found : nullptr;
}

APcmStream* AManager::FindPcmStream(int id) const {
  APcmStream* const* found = mPcmStreams.FindValue(id);
  return found != nullptr ? *found : nullptr;
}

ASample* AManager::FindSample(int id) const {
  ASample* const* found = mSamples.FindValue(id);
  return found != nullptr ? *found : nullptr;
}

// Returns a filled buffer that the caller owns, or null after any failure. `restore` only selects
// the wording of the messages. Once a decoder exists, every path runs down to the common end,
// where it is closed and deleted.
ASoundBuffer* AManager::DecodeToBuffer(const BLWString& url, uint32_t flags, bool restore, bool* downmixed) {
  BLString name;
  if (downmixed != nullptr) *downmixed = false;
  ADecoder* decoder = ADecoder::CreateFromURL(url, false);
  if (decoder == nullptr) {
    if (restore) {
      ADebugLevelPrintf("?AManager::SampleRestore(): couldn't find suitable decoder for '%s'", Text(url, name));
    } else {
      ADebugLevelPrintf("?AManager::CreateSample(): no decoder found for '%s'", Text(url, name));
    }
    return nullptr;
  }
  const char* function = restore ? "SampleRestore" : "CreateSample";
  ASoundBuffer* buffer = nullptr;
  if (!decoder->Open(url)) {
    if (restore) {
      ADebugLevelPrintf("?AManager::SampleRestore(): failed to open decoder stream '%s'", Text(url, name));
    } else {
      ADebugLevelPrintf("?AManager::CreateSample(): failed to decode file '%s'", Text(url, name));
    }
  } else if (decoder->GetSize() <= 0) {
    // Ogg files end here, because their decoder answers 0 for the size.
    ADebugLevelPrintf("?AManager::%s(): decoder supports streaming only for '%s'", function, Text(url, name));
  } else if (decoder->GetSize() > kADecodedSizeCap) {
    ADebugLevelPrintf("?AManager::%s(): '%s' is too large to load (%d bytes)", function, Text(url, name),
                      decoder->GetSize());
  } else {
    AFormat format{decoder->GetChannels(), decoder->GetSampleRate(), decoder->GetBitsPerSample()};
    auto bytes = static_cast<uint32_t>(decoder->GetSize());
    if ((flags & ASC_3D) != 0 && format.channels > 1 && format.GetBlockBytes() > 0) {
      // A 3D sound is held as one channel, the only kind OpenAL places in the world.
      const auto frames = bytes / static_cast<uint32_t>(format.GetBlockBytes());
      // A stereo 16-bit file of 1000 bytes has 4-byte blocks, hence 250 frames, and needs 500
      // bytes as mono.
      bytes = frames * static_cast<uint32_t>(format.bitsPerSample / 8);
      format.channels = 1;
      if (downmixed != nullptr) *downmixed = true;
    }
    if (!SampleCreateBuffer(buffer, format, bytes, flags)) {
      ADebugLevelPrintf("?AManager::%s(): failed to create sound buffer for '%s'", function, Text(url, name));
    } else if (!SampleReloadBuffer(buffer, decoder)) {
      ADebugLevelPrintf("?AManager::%s(): failed to load sample data of '%s'", function, Text(url, name));
      // Also sets the pointer to null, so the return below reports the failure instead of handing
      // out a half-filled buffer.
      ReleaseBuffer(buffer);
    }
  }
  decoder->Close();
  delete decoder;
  return buffer;
}

// Returns a sample that stays in the map until ReleaseSample or Shutdown, or null when there is no
// device or no buffer could be made.
ASample* AManager::CreateSample(const char16_t* url, uint32_t flags) {
  const AMixer* mixer = AMixer::Get();
  if (mixer == nullptr || !mixer->HasDevice()) return nullptr;
  const BLWString name(url);
  BLString text;

  // A loaded sample of the same file serves as the source of a duplicate: never one made with
  // effects, and for a 3D request only a 3D one.
  ASoundBuffer* buffer = nullptr;
  bool duplicate = false;
  bool downmixed = false;
  for (auto* node = mSamples.First(); node != nullptr; node = mSamples.Next(node)) {
    const ASample* cached = node->mValue;
    // The whole URL must match; effect samples are passed over.
    if (cached->mUrl != name || (cached->mFlags & ASC_FX) != 0) continue;
    if ((flags & ASC_3D) != 0 && (cached->mFlags & ASC_3D) == 0) continue;
    // A 2D request keeps the channels of the file: a down-mixed 3D copy does not serve it.
    if ((flags & ASC_3D) == 0 && cached->mDownmixed) continue;
    if (SampleDupeBuffer(buffer, *cached, flags)) {
      duplicate = true;
      downmixed = cached->mDownmixed;
    } else {
      ADebugLevelPrintf("?AManager::CreateSample(): failed to dupe sample '%s'", Text(name, text));
    }
    // Only the first suitable sample is tried. If duplicating it fails, the buffer is still null
    // and the file is decoded instead.
    break;
  }
  if (buffer == nullptr) buffer = DecodeToBuffer(name, flags, false, &downmixed);
  if (buffer == nullptr) return nullptr;

  auto* sample = new ASample;
  if ((flags & ASC_3D) != 0) {
    A3DParameters parameters;
    // At 50 units to the metre, 1250 units are 25 m and 640000 units are 12800 m.
    parameters.minDistance = 1250.0f;
    parameters.maxDistance = 640000.0f;
    // Two angles of 360 degrees cover all directions, so nothing lies outside the cone and the
    // outside volume has no effect.
    parameters.insideConeAngle = 360;
    parameters.outsideConeAngle = 360;
    parameters.coneOrientation = eng::Vec3{0.0f, 1.0f, 0.0f};
    parameters.coneOutsideVolume = 0;
    parameters.mode = kA3DModeNormal;
    // Applied at once, so the source has its 3D settings before the caller can play it.
    buffer->GetSource().SetAllParameters(parameters, true);
    sample->mMode3D = kA3DModeNormal;
    sample->mMinDistance = parameters.minDistance;
    sample->mMaxDistance = parameters.maxDistance;
    // SampleRestore looks up the same category number for 3D samples.
    sample->mCategory = 1;
  }
  // The id must be set before the insertion below, which uses it as the key.
  sample->mId = ++mCounter;
  sample->mUrl = name;
  sample->mDuplicate = duplicate;
  sample->mDownmixed = downmixed;
  sample->mBuffer = buffer;
  sample->mFlags = flags;
  mSamples.Insert(sample->mId, sample);
  return sample;
}

// Removes the map entry first, because the id is read from the sample. The caller's pointer
// becomes null; other copies of it are left dangling.
void AManager::ReleaseSample(ASample*& sample) {
  if (sample == nullptr) return;
  mSamples.Remove(sample->mId);
  delete sample;
  sample = nullptr;
}

// Whether the copy is 3D follows the new request, not the source sample. `buffer` is null on every
// failure, which CreateSample relies on to fall back to decoding.
bool AManager::SampleDupeBuffer(ASoundBuffer*& buffer, const ASample& source, uint32_t flags) {
  buffer = nullptr;
  if (source.mBuffer == nullptr) return false;
  int error = 0;
  buffer = source.mBuffer->Duplicate((flags & ASC_3D) != 0, error);
  if (buffer == nullptr) {
    ADebugLevelPrintf("?AManager::SampleDupeBuffer(): failed to duplicate buffer [0x%08X]",
                      static_cast<unsigned>(error));
    return false;
  }
  return true;
}

// On failure `buffer` is null and the error code has been printed.
bool AManager::SampleCreateBuffer(ASoundBuffer*& buffer, const AFormat& format, uint32_t bytes, uint32_t flags) {
  int error = 0;
  buffer = ASoundBuffer::Create(format, bytes, (flags & ASC_3D) != 0, error);
  if (buffer == nullptr) {
    ADebugLevelPrintf("?AManager::SampleCreateBuffer(): CreateSoundBuffer failed [0x%08X]",
                      static_cast<unsigned>(error));
    return false;
  }
  return true;
}

// Fills the whole buffer from an open decoder and closes that decoder afterwards. The order is
// lock, rewind, read, pad with silence, unlock.
bool AManager::SampleReloadBuffer(ASoundBuffer* buffer, ADecoder* decoder) {
  if (buffer == nullptr || decoder == nullptr) return false;
  uint32_t bytes = 0;
  uint8_t* data = buffer->Lock(bytes);
  if (data == nullptr) {
    ADebugLevelPrintf("?AManager::SampleReloadBuffer(): SoundBuffer::Lock failed [0x%08X]",
                      static_cast<unsigned>(AL_INVALID_OPERATION));
    return false;
  }
  decoder->Reset();
  const AFormat& format = buffer->GetFormat();
  // Read before the decoder is closed below, since closing sets its channel count to 0.
  const int channels = decoder->GetChannels();
  int got = 0;
  if (format.channels == 1 && channels > 1) {
    // The buffer holds the file's channels averaged into one.
    const uint32_t frames = bytes / static_cast<uint32_t>(std::max(format.GetBlockBytes(), 1));
    // Bytes per frame in the file, not in the buffer. For 16-bit stereo into 500 bytes of mono
    // there are 250 frames of 4 bytes, so 1000 bytes are read.
    const uint32_t fileBlock = static_cast<uint32_t>(format.bitsPerSample / 8 * channels);
    auto* file = new (std::nothrow) uint8_t[static_cast<size_t>(frames) * fileBlock];
    // A failed allocation takes the same path as a decoding error.
    got = file == nullptr ? -1 : decoder->Read(static_cast<int>(frames * fileBlock), file);
    if (got > 0) {
      // Drops an incomplete last frame: 998 bytes read give 249 frames, so `got` becomes 498 and
      // the last 2 bytes are filled with silence below.
      const uint32_t framesRead = static_cast<uint32_t>(got) / fileBlock;
      ADownmixToMono(file, data, framesRead, channels, format.bitsPerSample);
      got = static_cast<int>(framesRead * static_cast<uint32_t>(format.GetBlockBytes()));
    }
    delete[] file;
  } else {
    got = decoder->Read(static_cast<int>(bytes), data);
  }
  decoder->Close();
  if (got < 0) {
    ADebugLevelPrintf("?AManager::SampleReloadBuffer(): failed to decode stream [0x%08X]",
                      static_cast<unsigned>(got));
    return false;
  }
  // `got` is known not to be negative here, so the cast keeps its value. The filler depends on the
  // sample size, because 0 is not silence in unsigned 8-bit PCM.
  if (static_cast<uint32_t>(got) < bytes) {
    std::memset(data + got, ASilenceByte(buffer->GetFormat().bitsPerSample), bytes - static_cast<uint32_t>(got));
  }
  int error = 0;
  if (!buffer->Unlock(error)) {
    ADebugLevelPrintf("?AManager::SampleReloadBuffer(): SoundBuffer::Unlock failed [0x%08X]",
                      static_cast<unsigned>(error));
    return false;
  }
  return true;
}

// Decodes the file again and swaps the buffer. The old one stays until the new one is complete, so
// a failed restore leaves the sample as it was. The new source is not started here.
bool AManager::SampleRestore(ASample* sample) {
  if (sample == nullptr || sample->mBuffer == nullptr) return false;
  ASoundBuffer* fresh = DecodeToBuffer(sample->mUrl, sample->mFlags, true, nullptr);
  if (fresh == nullptr) return false;
  // Refers into the old buffer, so parameters and volume must be copied before the delete below.
  ASoundSource& old = sample->mBuffer->GetSource();
  fresh->GetSource().SetAllParameters(old.GetAllParameters(), true);
  fresh->GetSource().SetVolume(old.GetVolume());
  delete sample->mBuffer;
  sample->mBuffer = fresh;
  // The sample now holds data decoded for itself.
  sample->mDuplicate = false;
  if ((sample->mFlags & ASC_VOLUME) != 0 && ASoundRegistry::Get() != nullptr) {
    const float volume = ASoundRegistry::Get()->GetCategoryVolume(sample->Is3D() ? 1 : 0);
    // Replaces the volume copied above with that of the category, converted from linear to the
    // scale SetVolume takes.
    fresh->GetSource().SetVolume(LinearToDSoundVolume(volume));
  }
  return true;
}

void AManager::ReleaseBuffer(ASoundBuffer*& buffer) {
  delete buffer;
  buffer = nullptr;
}

AStream* AManager::CreateStream(const char16_t* url, uint32_t flags) {
  BLString text;
  if (GetStreamCount() >= kMaxStreams) {
    BLConsolePrintf("?AManager::CreateStream(): too many streams, '%s' refused", Text(BLWString(url), text));
    return nullptr;
  }
  // The id is only borrowed at this point. mCounter advances after Prepare has succeeded, so a
  // failed stream uses up no id.
  auto* stream = new AStream(mCounter + 1, url, flags);
  if (!stream->Prepare()) {
    delete stream;
    return nullptr;
  }
  ++mCounter;
  // Such a stream starts silent at -100 dB until a volume is set.
  if ((flags & ASC_VOLUME) != 0) stream->SetVolume(-10000);
  mStreams.Insert(stream->GetId(), stream);
  return stream;
}

// The id is read for the map before the stream is released and deleted; the caller's pointer ends
// up null.
void AManager::DestroyStream(AStream*& stream) {
  if (stream == nullptr) return;
  mStreams.Remove(stream->GetId());
  stream->Release();
  delete stream;
  stream = nullptr;
}

void AManager::PollStreams() {
  // Every stream whose played chunks wait is refilled in the same frame: at a low frame rate a
  // stream left waiting for its turn would run dry and fall silent. A stream that stops itself
  // while refilling stays in the map, so the walk goes on safely.
  for (auto* node = mStreams.First(); node != nullptr; node = mStreams.Next(node)) {
    AStream* stream = node->mValue;
    if (stream->NeedsRefill()) stream->HandleNotification();
  }
}

APcmStream* AManager::CreatePcmStream(const AFormat& format, uint32_t flags) {
  // Uses the same count and limit as CreateStream.
  if (GetStreamCount() >= kMaxStreams) {
    BLConsolePrintf("?AManager::CreatePcmStream(): too many streams");
    return nullptr;
  }
  const AMixer* mixer = AMixer::Get();
  if (mixer == nullptr || !mixer->HasDevice()) return nullptr;
  auto* stream = new APcmStream(mCounter + 1, format, flags);
  // A constructor cannot return a failure, so the stream is asked afterwards. An invalid one never
  // enters the map and takes no id.
  if (!stream->IsValid()) {
    delete stream;
    return nullptr;
  }
  ++mCounter;
  mPcmStreams.Insert(stream->GetId(), stream);
  return stream;
}

// Differs from DestroyStream in making no Release call: deleting the stream is the only cleanup
// step here.
void AManager::DestroyPcmStream(APcmStream*& stream) {
  if (stream == nullptr) return;
  mPcmStreams.Remove(stream->GetId());
  delete stream;
  stream = nullptr;
}
