// The 3D listener. Positions, velocities and orientations are in game axes (z up) and units;
// 50 units make one metre (distance factor 0.02). Settings made without `immediate` wait for the
// next commit, which Update performs in the frame after a deferred change and at least every
// 0.2 seconds of the audio clock.
#pragma once

#include "baselib/singleton.h"
#include "engine/math.h"

class AEnvironment : public BLSingleton<AEnvironment> {
 public:
  // Speed of sound in metres per second.
  static constexpr float kSpeedOfSound = 343.3f;

  // Needs the mixer's context; applies the listener defaults.
  bool Initialize();
  // Position and velocity 0, facing along +y with +z up, distance factor 0.02, rolloff 5,
  // Doppler 1; all at once and immediately.
  void SetupListenerDefaults();

  void SetPosition(const eng::Vec3& position, bool immediate);
  const eng::Vec3& GetPosition() const { return mPosition; }
  void SetVelocity(const eng::Vec3& velocity, bool immediate);
  const eng::Vec3& GetVelocity() const { return mVelocity; }
  void SetOrientation(const eng::Vec3& front, const eng::Vec3& top, bool immediate);
  void GetOrientation(eng::Vec3& front, eng::Vec3& top) const {
    front = mFront;
    top = mTop;
  }
  // Metres per game unit.
  void SetDistanceFactor(float factor, bool immediate);
  float GetDistanceFactor() const { return mDistanceFactor; }
  void SetRolloffFactor(float factor, bool immediate);
  float GetRolloffFactor() const { return mRolloff; }
  void SetDopplerFactor(float factor, bool immediate);
  float GetDopplerFactor() const { return mDoppler; }

  // Applies every deferred setting of the listener and of all sounds.
  void CommitDeferredSettings();
  // A sound deferred a change: commit in the next update.
  void MarkDirty() { mDirty = true; }
  bool IsDirty() const { return mDirty; }
  // Once per frame.
  void Update();

 private:
  friend class BLSingleton<AEnvironment>;
  AEnvironment() = default;
  ~AEnvironment() = default;

  void Change(bool immediate);
  void ApplyListener();

  eng::Vec3 mPosition;
  eng::Vec3 mVelocity;
  eng::Vec3 mFront{0.0f, 1.0f, 0.0f};
  eng::Vec3 mTop{0.0f, 0.0f, 1.0f};
  float mDistanceFactor = 0.02f;
  float mRolloff = 5.0f;
  float mDoppler = 1.0f;
  double mLastCommit = 0.0;
  bool mDirty = false;
  bool mListenerPending = false;
  bool mInitialized = false;
};
