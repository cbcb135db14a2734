// General actions with which missions, events and commands script a unit inside its queue: an
// animation played (optionally until its end), an animation that interrupts the current one for
// a while, a text tag that the mission answers, a particle effect run at the unit for a time, and
// a named command issued from within the queue.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/actions/action.h"
#include "game/actions/owned_effect.h"

class ParticleEffect;

// Plays an animation on the owner; without waiting it finishes in the step that starts it,
// otherwise once the owner's animation is done.
class EActionSwitchAnim : public EActionClass<EActionSwitchAnim> {
 public:
  static constexpr const char* kClassName = "EActionSwitchAnim";
  static constexpr bool kRefusedWhileRagdoll = false;

  bool Init(EGenericObject* owner, const char* animation, bool waitForEnd = false);
  EActionResult Update() override;
  // Slot 1: the animation's text.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  const BLString& GetAnimation() const { return mAnimation; }
  bool WaitsForEnd() const { return mWaitForEnd; }

 private:
  BLString mAnimation;
  bool mWaitForEnd = false;
  bool mPending = true;
};

// Plays an animation for a while (a positive duration in seconds of game time, or until the
// animation is done) and then plays the animation it interrupted again, or, asked to resume
// idling, the person's idle animation. Its end does so also when the action is aborted.
class EActionInterruptAnim : public EActionClass<EActionInterruptAnim> {
 public:
  static constexpr const char* kClassName = "EActionInterruptAnim";

  // False for an empty name. Unless resuming idle, the owner's current animation is kept to be
  // played again; resuming idle is kept only for persons.
  bool Init(EGenericObject* owner, const char* animation, bool resumeIdle);
  // Init with a duration.
  bool InitTimed(EGenericObject* owner, const char* animation, float duration, bool resumeIdle);
  EActionResult Update() override;
  void OnEnd(bool aborted) override;
  // Slot 1 the animation's text, slot 2 the previous animation's text, slot 3 resume idle.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  const BLString& GetAnimation() const { return mAnimation; }
  const BLString& GetPreviousAnimation() const { return mPrevious; }
  float GetDuration() const { return mDuration; }

 private:
  BLString mPrevious;
  BLString mAnimation;
  bool mPending = true;
  bool mResumeIdle = false;
  float mDuration = 0.0f;
  float mElapsed = 0.0f;
};

// Hands its tag (the label) to the mission (EMission::OnTag), whose answer is the result: 0 keeps
// the unit waiting at the tag, 1 releases it, 2 fails the queue. "magneto" first makes a person
// its own follow leader.
class EActionTag : public EActionClass<EActionTag> {
 public:
  static constexpr const char* kClassName = "EActionTag";
  // A tag is taken even while physics drives the owner (the crane lets go of a touched load).
  static constexpr bool kRefusedWhileRagdoll = false;
  static constexpr const char* kMagneto = "magneto";

  bool Init(EGenericObject* owner, const char* tag);
  EActionResult Update() override;
  // Slot 1: the tag's text.
  EActionInfo& GetInfo(EActionInfo& out) override;
};

// Runs a particle effect at the owner for a duration; peers hear of the effect (event 79) when it
// is created, not every step. A loaded action creates its effect anew.
class EActionEmitParticles : public EActionClass<EActionEmitParticles> {
 public:
  static constexpr const char* kClassName = "EActionEmitParticles";

  EActionEmitParticles();
  // Releases the effect.
  ~EActionEmitParticles() override;

  bool Init(EGenericObject* owner, const char* effectName, float duration);
  EActionResult Update() override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  ParticleEffect* GetEffect() const { return mEffect.Get(); }

 private:
  void ReleaseEffect();

  BLString mEffectName;
  float mDuration = 0.0f;
  float mElapsed = 0.0f;
  OwnedEffect mEffect{nullptr};  // made by mEffectName; not stored
};

// Issues a named command as if the player had given it: on a target object with a parameter
// (after the command's target check, unless that is off) or at a position. An unknown command
// prints "?Unknown command '<name>'" and fails the queue.
class EActionExecuteCommand : public EActionClass<EActionExecuteCommand> {
 public:
  static constexpr const char* kClassName = "EActionExecuteCommand";

  bool Init(EGenericObject* owner, const char* command, EGenericObject* target, int32_t parameter, bool checkTarget);
  bool InitAtPosition(EGenericObject* owner, const char* command, const eng::Vec4& position);
  EActionResult Update() override;
  // Slot 1 check target, slot 2 the parameter, slot 3 the target's identifier (-1 for none).
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

 private:
  // The target object by its identifier, or null.
  EGenericObject* FindTarget() const;

  BLString mCommand;
  bool mCheckTarget = true;
  int32_t mTargetId = -1;
  int32_t mParameter = 0;
  eng::Vec4 mPosition{0.0f, 0.0f, 0.0f, 1.0f};
  bool mAtPosition = false;
};
