/*
 * Wraps OpenAL sources and static buffers behind game units. Every ASoundSource links itself into
 * a list headed by sFirst, which CommitAll and SetRolloffFactor walk; 3D setters only store into
 * mParameters, and Apply pushes the whole set to OpenAL, either at once or at the next commit. An
 * ASoundBuffer is created empty, filled between Lock and Unlock, and can be duplicated only after
 * that. Its ASoundData is reference counted, and the last buffer to go deletes the OpenAL buffer.
 * OpenAL holds an error until it is read, so calls whose outcome matters are preceded by an
 * ATakeALError that clears older ones.
 */
#include "audio/source.h"

#include <AL/al.h>

#include <algorithm>
#include <new>

#include "audio/openal_util.h"

// ---------------------------------------------------------------------------------------------
// ASoundSource

ASoundSource::ASoundSource(bool is3D) : mIs3D(is3D) {
  ATakeALError();
  ALuint id = 0;
  alGenSources(1, &id);
  if (ATakeALError() != AL_NO_ERROR) id = 0;
  mId = id;
  // A source that got no OpenAL id is linked too, so the destructor can unlink without a special
  // case.
  mNext = sFirst;
  if (sFirst != nullptr) sFirst->mPrev = this;
  sFirst = this;
  if (mId == 0) return;
  alSourcef(mId, AL_GAIN, 1.0f);
  if (!mIs3D) {
    // A 2D sound sits on the listener and is not attenuated.
    alSourcei(mId, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(mId, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(mId, AL_ROLLOFF_FACTOR, 0.0f);
  } else {
    // Pushes the default parameters together with the current sRolloff, so a source made after
    // SetRolloffFactor still gets the right factor.
    Apply();
  }
  ATakeALError();
}

ASoundSource::~ASoundSource() {
  if (mPrev != nullptr) mPrev->mNext = mNext;
  else sFirst = mNext;
  if (mNext != nullptr) mNext->mPrev = mPrev;
  if (mId != 0) {
    ALuint id = mId;
    alSourceStop(id);
    // Lets go of the data, because OpenAL refuses to delete a buffer that a source still uses.
    alSourcei(id, AL_BUFFER, 0);
    alDeleteSources(1, &id);
    ATakeALError();
  }
}

bool ASoundSource::Play(bool loop) {
  if (mId == 0) return false;
  ATakeALError();
  alSourcei(mId, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  alSourcePlay(mId);
  return ATakeALError() == AL_NO_ERROR;
}

void ASoundSource::Pause() {
  if (mId == 0) return;
  if (IsPlaying()) alSourcePause(mId);
  ATakeALError();
}

void ASoundSource::Rewind() {
  if (mId == 0) return;
  alSourceRewind(mId);
  ATakeALError();
}

bool ASoundSource::IsPlaying() const {
  if (mId == 0) return false;
  ALint state = AL_STOPPED;
  alGetSourcei(mId, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

// AL_INITIAL covers a source that was rewound or has never played. An invalid source counts as
// stopped.
bool ASoundSource::IsStopped() const {
  if (mId == 0) return true;
  ALint state = AL_STOPPED;
  alGetSourcei(mId, AL_SOURCE_STATE, &state);
  return state == AL_STOPPED || state == AL_INITIAL;
}

void ASoundSource::Detach() {
  if (mId == 0) return;
  // OpenAL rejects a change of AL_BUFFER while a source plays or is paused, so it is first brought
  // back to its initial state. Setting buffer 0 then drops the whole queue, played or not.
  alSourceRewind(mId);
  alSourcei(mId, AL_BUFFER, 0);
  ATakeALError();
}

bool ASoundSource::Queue(unsigned buffer) {
  if (mId == 0) return false;
  ATakeALError();
  ALuint id = buffer;
  alSourceQueueBuffers(mId, 1, &id);
  return ATakeALError() == AL_NO_ERROR;
}

// OpenAL gives back only buffers that have finished playing, oldest first. On failure `buffer` is
// left untouched.
bool ASoundSource::Unqueue(unsigned& buffer) {
  if (mId == 0) return false;
  ATakeALError();
  ALuint id = 0;
  alSourceUnqueueBuffers(mId, 1, &id);
  if (ATakeALError() != AL_NO_ERROR) return false;
  buffer = id;
  return true;
}

int ASoundSource::GetQueuedCount() const {
  if (mId == 0) return 0;
  ALint count = 0;
  alGetSourcei(mId, AL_BUFFERS_QUEUED, &count);
  return count;
}

int ASoundSource::GetProcessedCount() const {
  if (mId == 0) return 0;
  ALint count = 0;
  alGetSourcei(mId, AL_BUFFERS_PROCESSED, &count);
  return count;
}

uint32_t ASoundSource::GetPlayCursor() const {
  if (mId == 0) return 0;
  ALint offset = 0;
  alGetSourcei(mId, AL_BYTE_OFFSET, &offset);
  return offset > 0 ? static_cast<uint32_t>(offset) : 0;
}

bool ASoundSource::SetPlayCursor(uint32_t bytes) {
  if (mId == 0) return false;
  ATakeALError();
  alSourcei(mId, AL_BYTE_OFFSET, static_cast<ALint>(bytes));
  return ATakeALError() == AL_NO_ERROR;
}

// Takes effect at once, unlike the 3D parameters. The clamped value is kept even without an OpenAL
// source, so GetVolume still answers it.
void ASoundSource::SetVolume(int hundredthsDb) {
  mVolume = std::clamp(hundredthsDb, -10000, 0);
  if (mId != 0) alSourcef(mId, AL_GAIN, AVolumeToGain(mVolume));
}

void ASoundSource::SetAllParameters(const A3DParameters& parameters, bool immediate) {
  mParameters = parameters;
  Defer(immediate);
}

void ASoundSource::SetPosition(const eng::Vec3& position, bool immediate) {
  mParameters.position = position;
  Defer(immediate);
}

void ASoundSource::SetVelocity(const eng::Vec3& velocity, bool immediate) {
  mParameters.velocity = velocity;
  Defer(immediate);
}

void ASoundSource::SetMinDistance(float distance, bool immediate) {
  mParameters.minDistance = distance;
  Defer(immediate);
}

void ASoundSource::SetMaxDistance(float distance, bool immediate) {
  mParameters.maxDistance = distance;
  Defer(immediate);
}

void ASoundSource::SetMode(int mode, bool immediate) {
  mParameters.mode = mode;
  Defer(immediate);
}

// Apply sends all parameters, not just the one that changed, so an immediate change also carries
// out earlier deferred ones and the mark can be cleared. Example: SetPosition with false, then
// SetVelocity with true, puts both into effect.
void ASoundSource::Defer(bool immediate) {
  if (immediate) {
    Apply();
    mDirty = false;
  } else {
    mDirty = true;
  }
}

// Disabled mode is built from three settings: relative to the listener, position zero and rolloff
// 0, which together place the sound on the listener without attenuation. Head-relative mode shares
// the relative flag but keeps its position and rolloff. 2D sources return early and keep what the
// constructor set.
void ASoundSource::Apply() {
  if (mId == 0 || !mIs3D) return;
  const A3DParameters& p = mParameters;
  const bool disabled = p.mode == kA3DModeDisabled;
  const bool relative = p.mode != kA3DModeNormal;
  const eng::Vec3 position = disabled ? eng::Vec3{} : AGameToOpenAL(p.position);
  const eng::Vec3 velocity = disabled ? eng::Vec3{} : AGameToOpenAL(p.velocity);
  const eng::Vec3 direction = AGameToOpenAL(p.coneOrientation);
  alSourcei(mId, AL_SOURCE_RELATIVE, relative ? AL_TRUE : AL_FALSE);
  alSource3f(mId, AL_POSITION, position.x, position.y, position.z);
  alSource3f(mId, AL_VELOCITY, velocity.x, velocity.y, velocity.z);
  // OpenAL rejects negative distances and cone angles outside 0 to 360, so the values are clamped
  // on the way out while mParameters keeps what the caller gave.
  alSourcef(mId, AL_REFERENCE_DISTANCE, std::max(p.minDistance, 0.0f));
  alSourcef(mId, AL_MAX_DISTANCE, std::max(p.maxDistance, 0.0f));
  alSourcef(mId, AL_ROLLOFF_FACTOR, disabled ? 0.0f : sRolloff);
  alSourcef(mId, AL_CONE_INNER_ANGLE, static_cast<float>(std::clamp(p.insideConeAngle, 0, 360)));
  alSourcef(mId, AL_CONE_OUTER_ANGLE, static_cast<float>(std::clamp(p.outsideConeAngle, 0, 360)));
  alSourcef(mId, AL_CONE_OUTER_GAIN, AVolumeToGain(p.coneOutsideVolume));
  alSource3f(mId, AL_DIRECTION, direction.x, direction.y, direction.z);
  ATakeALError();
}

void ASoundSource::CommitAll() {
  for (ASoundSource* source = sFirst; source != nullptr; source = source->mNext) {
    if (!source->mDirty) continue;
    source->Apply();
    source->mDirty = false;
  }
}

void ASoundSource::SetRolloffFactor(float factor) {
  sRolloff = std::max(factor, 0.0f);
  for (ASoundSource* source = sFirst; source != nullptr; source = source->mNext) {
    // 2D and disabled sources must keep their rolloff of 0. A disabled source picks up the new
    // factor when a later mode change runs Apply.
    if (source->mIs3D && source->mId != 0 && source->mParameters.mode != kA3DModeDisabled) {
      alSourcef(source->mId, AL_ROLLOFF_FACTOR, sRolloff);
    }
  }
  ATakeALError();
}

// ---------------------------------------------------------------------------------------------
// ASoundBuffer

struct ASoundData {
  ALuint buffer = 0;
  // Starts at 1 for the ASoundBuffer that Create makes around it.
  int references = 1;
  AFormat format;
  uint32_t bytes = 0;
  // Set by a successful Unlock and never cleared: from then on Lock refuses and Duplicate is
  // allowed.
  bool filled = false;
};

ASoundBuffer* ASoundBuffer::Create(const AFormat& format, uint32_t bytes, bool is3D, int& error) {
  error = AL_NO_ERROR;
  const int block = format.GetBlockBytes();
  if (AGetBufferFormat(format.channels, format.bitsPerSample) == 0 || block <= 0 || format.sampleRate <= 0) {
    error = AL_INVALID_ENUM;
    return nullptr;
  }
  // Cuts off a partial frame. With 16-bit stereo a frame has 4 bytes, so 1003 becomes 1000, and 3
  // becomes 0 and is refused below.
  bytes -= bytes % static_cast<uint32_t>(block);
  if (bytes == 0) {
    error = AL_INVALID_VALUE;
    return nullptr;
  }
  ATakeALError();
  ALuint id = 0;
  alGenBuffers(1, &id);
  error = ATakeALError();
  if (error != AL_NO_ERROR) return nullptr;
  auto* data = new ASoundData;
  data->buffer = id;
  data->format = format;
  data->bytes = bytes;
  // The new object takes over `data`, so deleting it on the error path also frees the data and the
  // OpenAL buffer.
  auto* buffer = new ASoundBuffer(data, is3D);
  if (!buffer->mSource.IsValid()) {
    error = AL_OUT_OF_MEMORY;
    delete buffer;
    return nullptr;
  }
  return buffer;
}

ASoundBuffer::ASoundBuffer(ASoundData* data, bool is3D) : mData(data), mSource(is3D) {}

ASoundBuffer::~ASoundBuffer() {
  // Has to happen here: the mSource member is destroyed only after this body, and the buffer could
  // not be deleted while still attached to it.
  mSource.Detach();
  delete[] mStaging;
  if (--mData->references == 0) {
    alDeleteBuffers(1, &mData->buffer);
    ATakeALError();
    delete mData;
  }
}

ASoundBuffer* ASoundBuffer::Duplicate(bool is3D, int& error) const {
  error = AL_NO_ERROR;
  if (!mData->filled) {
    error = AL_INVALID_OPERATION;
    return nullptr;
  }
  // Counted before the copy exists, because deleting the copy on an error path takes the reference
  // back. The copy starts with default volume and 3D parameters, not those of this buffer.
  ++mData->references;
  auto* copy = new ASoundBuffer(mData, is3D);
  if (!copy->mSource.IsValid()) {
    error = AL_OUT_OF_MEMORY;
    delete copy;
    return nullptr;
  }
  ATakeALError();
  alSourcei(copy->mSource.GetId(), AL_BUFFER, static_cast<ALint>(mData->buffer));
  error = ATakeALError();
  if (error != AL_NO_ERROR) {
    delete copy;
    return nullptr;
  }
  return copy;
}

// A second Lock before Unlock returns the same memory. Fresh memory is not cleared, so the caller
// has to write all `bytes` of it.
uint8_t* ASoundBuffer::Lock(uint32_t& bytes) {
  bytes = 0;
  if (mData->filled || mData->references > 1) return nullptr;
  if (mStaging == nullptr) mStaging = new (std::nothrow) uint8_t[mData->bytes];
  if (mStaging == nullptr) return nullptr;
  bytes = mData->bytes;
  return mStaging;
}

bool ASoundBuffer::Unlock(int& error) {
  // This is the answer for an Unlock without a preceding Lock.
  error = AL_INVALID_OPERATION;
  if (mStaging == nullptr) return false;
  ATakeALError();
  alBufferData(mData->buffer, AGetBufferFormat(mData->format.channels, mData->format.bitsPerSample), mStaging,
               static_cast<ALsizei>(mData->bytes), mData->format.sampleRate);
  error = ATakeALError();
  // alBufferData has made its own copy, so the staging memory can go whether or not the call
  // succeeded. After a failure `filled` is still false, and a new Lock can start over.
  delete[] mStaging;
  mStaging = nullptr;
  if (error != AL_NO_ERROR) return false;
  alSourcei(mSource.GetId(), AL_BUFFER, static_cast<ALint>(mData->buffer));
  error = ATakeALError();
  if (error != AL_NO_ERROR) return false;
  mData->filled = true;
  return true;
}

const AFormat& ASoundBuffer::GetFormat() const { return mData->format; }

uint32_t ASoundBuffer::GetBytes() const { return mData->bytes; }
