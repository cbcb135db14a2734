// Multiplayer presentation events: sounds, ticker messages, supervisor videos, camera shakes,
// particle effects and weather, all from the host to the clients (net/mp_event.h). Defaults:
// sound handles and identifiers -1, vectors (0, 0, 0), rotations (0, 0, 0, 1), strings empty.
// Mirrored sound handles are even.
#pragma once

#include "net/mp_event.h"

namespace Net {

// A read that fails leaves every field at its default.
class MPGameMessageEvent final : public MPEventOf<15> {
 public:
  void Fields(MPFields& fields) override;
  bool Read(BLNetArchive& archive) override;
  int8_t mPlayer = -2;  // -1: every player; a received one is -1 to 3
  BLColor mColor{255, 255, 255, 255};
  BLString mTextId;
};

class MPPlaySample2dEvent final : public MPEventOf<16> {
 public:
  void Fields(MPFields& fields) override;
  BLString mFile;
  bool mLoop = false;
  int32_t mHandle = -1;
};

class MPPlaySample3dEvent final : public MPEventOf<17> {
 public:
  void Fields(MPFields& fields) override;
  BLString mFile;
  eng::Vec3 mPosition{0.0f, 0.0f, 0.0f};
  bool mLoop = false;
  int32_t mHandle = -1;
};

class MPPlaySample3dByRefEvent final : public MPEventOf<18> {
 public:
  void Fields(MPFields& fields) override;
  int32_t mHandle = -1;
  eng::Vec3 mPosition{0.0f, 0.0f, 0.0f};
  bool mLoop = false;
};

class MPPlaySample3dAndReplaceEvent final : public MPEventOf<19> {
 public:
  void Fields(MPFields& fields) override;
  BLString mFile;
  BLString mFollowUpFile;
  eng::Vec3 mPosition{0.0f, 0.0f, 0.0f};
  int32_t mHandle = -1;
};

class MPStopSampleEvent final : public MPEventOf<20> {
 public:
  void Fields(MPFields& fields) override;
  int32_t mHandle = -1;
};

class MPPlaySupervisorVideo final : public MPEventOf<21> {
 public:
  void Fields(MPFields& fields) override;
  BLString mVideo;
  BLString mVoice;
};

class MPStartCamShakeEvent final : public MPEventOf<23> {
 public:
  void Fields(MPFields& fields) override;
  float mStrength = 0.0f;
  float mDuration = 0.0f;
};

class MPStartParticleEffectEvent final : public MPEventAs<MPIdEvent, 34> {};
class MPStopParticleEffectEvent final : public MPEventAs<MPIdEvent, 35> {};
class MPPauseParticleEffectEvent final : public MPEventAs<MPIdEvent, 96> {};
class MPResumeParticleEffectEvent final : public MPEventAs<MPIdEvent, 97> {};

// The weather state the host entered, by name, and the wind direction it drew (degrees). A read
// that fails leaves both at their defaults, so a cut message is never half taken.
class MPChangeWeatherEvent final : public MPEventOf<77> {
 public:
  void Fields(MPFields& fields) override;
  bool Read(BLNetArchive& archive) override;
  BLString mState;
  float mWindDirection = 0.0f;
};

// The special weather state in its stored order: change time, intensity and one further value,
// the colour, the eight effect values (rain, snow, storm, wind and flash settings), two sounds.
// A read that fails leaves every field at its default.
class MPEnableSpecialWeatherEvent final : public MPEventOf<78> {
 public:
  void Fields(MPFields& fields) override;
  bool Read(BLNetArchive& archive) override;
  float mChangeTime = 0.0f;
  float mValues[2] = {0.0f, 0.0f};
  BLColor mColor;
  float mEffects[8] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  BLWString mSound;
  BLWString mSound2;
};

class MPRunParticleEffectEvent final : public MPEventOf<79> {
 public:
  void Fields(MPFields& fields) override;
  int32_t mEffectId = -1;
  BLString mEffect;
  eng::Vec3 mPosition{0.0f, 0.0f, 0.0f};
  eng::Vec4 mRotation{0.0f, 0.0f, 0.0f, 1.0f};
};

class MPRemoveParticleEffectEvent final : public MPEventAs<MPIdEvent, 80> {};

// An object and a mirrored sound attached to it or taken from it.
class MPObjectSoundEvent : public MPEvent {
 public:
  void Fields(MPFields& fields) override;
  int32_t mObjectId = -1;
  int32_t mHandle = -1;

 protected:
  using MPEvent::MPEvent;
};

class MPAttachSoundEvent final : public MPEventAs<MPObjectSoundEvent, 82> {};
class MPUnattachSoundEvent final : public MPEventAs<MPObjectSoundEvent, 83> {};

}  // namespace Net
