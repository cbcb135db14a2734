// Fields of the presentation events.
#include "net/mp_events_presentation.h"

namespace Net {

void MPGameMessageEvent::Fields(MPFields& f) {
  // -1 to 3 is the accepted range when a message is received.
  f.Int8(mPlayer, -1, 3);
  f.Color(mColor);
  f.Registry(mTextId, kMPTextChars);
}

bool MPGameMessageEvent::Read(BLNetArchive& archive) {
  if (MPEvent::Read(archive)) return true;
  // -2 lies outside the range that Fields accepts, so a failed read cannot be mistaken for a
  // message with a valid player value.
  mPlayer = -2;
  mColor = BLColor{255, 255, 255, 255};
  mTextId = BLString();
  return false;
}

void MPPlaySample2dEvent::Fields(MPFields& f) {
  f.Registry(mFile, kMPTextChars);
  f.Bool(mLoop);
  f.SoundHandle(mHandle);
}

void MPPlaySample3dEvent::Fields(MPFields& f) {
  f.Registry(mFile, kMPTextChars);
  f.Vec3(mPosition);
  f.Bool(mLoop);
  f.SoundHandle(mHandle);
}

// The handle comes first and no file name is sent, so the layout is not interchangeable with
// MPPlaySample3dEvent.
void MPPlaySample3dByRefEvent::Fields(MPFields& f) {
  f.SoundHandle(mHandle);
  f.Vec3(mPosition);
  f.Bool(mLoop);
}

// Carries two file names and, unlike the other 3D sample events, no loop flag.
void MPPlaySample3dAndReplaceEvent::Fields(MPFields& f) {
  f.Registry(mFile, kMPTextChars);
  f.Registry(mFollowUpFile, kMPTextChars);
  f.Vec3(mPosition);
  f.SoundHandle(mHandle);
}

void MPStopSampleEvent::Fields(MPFields& f) { f.SoundHandle(mHandle); }

void MPPlaySupervisorVideo::Fields(MPFields& f) {
  f.Registry(mVideo, kMPTextChars);
  f.Registry(mVoice, kMPTextChars);
}

void MPStartCamShakeEvent::Fields(MPFields& f) {
  f.Float(mStrength);
  f.Float(mDuration);
}

void MPChangeWeatherEvent::Fields(MPFields& f) {
  f.Registry(mState, kMPTextChars);
  f.Float(mWindDirection);
}

// A failed read clears both members, so a state name never stays paired with a wind direction that
// did not arrive.
bool MPChangeWeatherEvent::Read(BLNetArchive& archive) {
  if (MPEvent::Read(archive)) return true;
  mState = BLString();
  mWindDirection = 0.0f;
  return false;
}

void MPEnableSpecialWeatherEvent::Fields(MPFields& f) {
  f.Float(mChangeTime);
  // No element count is sent, so both sides need the same number of values here and in mEffects.
  // The loop variable is a reference because reading stores into the array through it.
  for (float& value : mValues) f.Float(value);
  f.Color(mColor);
  for (float& value : mEffects) f.Float(value);
  f.WString(mSound, kMPTextChars);
  f.WString(mSound2, kMPTextChars);
}

bool MPEnableSpecialWeatherEvent::Read(BLNetArchive& archive) {
  if (MPEvent::Read(archive)) return true;
  mChangeTime = 0.0f;
  // A read can break off in the middle of an array, so the elements are cleared one and all rather
  // than just the missing ones.
  for (float& value : mValues) value = 0.0f;
  mColor = BLColor();
  for (float& value : mEffects) value = 0.0f;
  mSound = BLWString();
  mSound2 = BLWString();
  return false;
}

// The effect's identifier precedes its registry name, and position and rotation follow as separate
// fields.
void MPRunParticleEffectEvent::Fields(MPFields& f) {
  f.Int32(mEffectId);
  f.Registry(mEffect, kMPTextChars);
  f.Vec3(mPosition);
  f.Quaternion(mRotation);
}

void MPObjectSoundEvent::Fields(MPFields& f) {
  f.Int32(mObjectId);
  f.SoundHandle(mHandle);
}

}  // namespace Net
