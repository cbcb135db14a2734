/*
 * Keeps the listener's settings in game axes and hands them to OpenAL, either at once or at the
 * next commit. Each setter stores its value and calls Change, which applies the whole listener or
 * marks it pending. Update then commits the pending listener together with the deferred changes of
 * all sounds. Initialize has to succeed first, since ApplyListener does nothing until then.
 */
#include "audio/environment.h"

#include <AL/al.h>
#include <AL/alc.h>

#include "audio/audio.h"
#include "engine/timer.h"
#include "audio/openal_util.h"
#include "audio/source.h"
#include "baselib/console.h"

bool AEnvironment::Initialize() {
  if (alcGetCurrentContext() == nullptr) {
    BLConsolePrintf("?AEnvironment::Initialize(): failed to query listener interface [0x%08X]",
                    static_cast<unsigned>(AL_INVALID_OPERATION));
    return false;
  }
  // Must be set before the defaults are applied, because ApplyListener returns early without it.
  mInitialized = true;
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  SetupListenerDefaults();
  mDirty = false;
  mLastCommit = AGetAudioClock().Now();
  return true;
}

void AEnvironment::SetupListenerDefaults() {
  mPosition = eng::Vec3{};
  mVelocity = eng::Vec3{};
  mFront = eng::Vec3{0.0f, 1.0f, 0.0f};
  mTop = eng::Vec3{0.0f, 0.0f, 1.0f};
  mDistanceFactor = 0.02f;
  mRolloff = 5.0f;
  mDoppler = 1.0f;
  // Clears any older error, so the one read below comes from ApplyListener.
  ATakeALError();
  ApplyListener();
  const int error = ATakeALError();
  if (error != AL_NO_ERROR) {
    BLConsolePrintf("!AEnvironment::SetupListenerDefaults(): failed so set all parameters [0x%08X]",
                    static_cast<unsigned>(error));
  }
}

// Sends every setting, so an immediate change also carries earlier deferred ones along. At the
// default distance factor the speed of sound becomes 343.3 / 0.02 = 17165 units per second.
void AEnvironment::ApplyListener() {
  mListenerPending = false;
  if (!mInitialized) return;
  const eng::Vec3 position = AGameToOpenAL(mPosition);
  const eng::Vec3 velocity = AGameToOpenAL(mVelocity);
  const eng::Vec3 front = AGameToOpenAL(mFront);
  const eng::Vec3 top = AGameToOpenAL(mTop);
  // OpenAL expects the facing direction first, then the up vector.
  const float orientation[6] = {front.x, front.y, front.z, top.x, top.y, top.z};
  alListener3f(AL_POSITION, position.x, position.y, position.z);
  alListener3f(AL_VELOCITY, velocity.x, velocity.y, velocity.z);
  alListenerfv(AL_ORIENTATION, orientation);
  // Velocities are in units per second, so the speed of sound is too.
  if (mDistanceFactor > 0.0f) alSpeedOfSound(kSpeedOfSound / mDistanceFactor);
  // OpenAL rejects a negative Doppler factor, so it is sent as 0.
  alDopplerFactor(mDoppler >= 0.0f ? mDoppler : 0.0f);
  ASoundSource::SetRolloffFactor(mRolloff);
}

void AEnvironment::Change(bool immediate) {
  if (immediate) {
    ApplyListener();
  } else {
    mListenerPending = true;
    mDirty = true;
  }
}

void AEnvironment::SetPosition(const eng::Vec3& position, bool immediate) {
  mPosition = position;
  Change(immediate);
}

void AEnvironment::SetVelocity(const eng::Vec3& velocity, bool immediate) {
  mVelocity = velocity;
  Change(immediate);
}

void AEnvironment::SetOrientation(const eng::Vec3& front, const eng::Vec3& top, bool immediate) {
  mFront = front;
  mTop = top;
  Change(immediate);
}

void AEnvironment::SetDistanceFactor(float factor, bool immediate) {
  mDistanceFactor = factor;
  Change(immediate);
}

void AEnvironment::SetRolloffFactor(float factor, bool immediate) {
  mRolloff = factor;
  Change(immediate);
}

void AEnvironment::SetDopplerFactor(float factor, bool immediate) {
  mDoppler = factor;
  Change(immediate);
}

void AEnvironment::CommitDeferredSettings() {
  if (mListenerPending) ApplyListener();
  ASoundSource::CommitAll();
  ATakeALError();
}

void AEnvironment::Update() {
  const double now = AGetAudioClock().Now();
  // Forces a commit after 0.2 seconds even if nobody called MarkDirty.
  if (now - mLastCommit > 0.2) mDirty = true;
  if (!mDirty) return;
  mDirty = false;
  mLastCommit = now;
  CommitDeferredSettings();
}
