// The smaller rescue actions: a unit examines a victim (EActionCheckVictim), a person stands up
// after lying as a ragdoll (EActionStandUp) or waves for help (EActionWaveHelp), and a gas cloud
// that follows an object or a vehicle contaminates the persons around it
// (EActionContaminationByObject, EActionContaminationByVehicle).
//
// Victims and sources are held by identifier and looked up on every update.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/math.h"
#include "game/actions/action.h"

class EGenericObject;

namespace rescue_actions {

// A victim is examined within this 2D edge distance.
inline constexpr float kCheckReach = 100.0f;
// The gas cloud floats this high above its source.
inline constexpr float kCloudHeight = 50.0f;
// The free-position search of a person standing up.
inline constexpr float kStandUpSearchRadius = 100.0f;
inline constexpr float kStandUpClearance = 0.5f;
inline constexpr int32_t kStandUpPlacement = 6;

// Offers the contamination of the kind to every person within the radius (3D) of the point who is
// not seated in a vehicle, not inside a container and not contaminated yet; the candidates come
// from the scene grid round the point (the game's index of objects by place).
void ContaminateAround(const eng::Vec3& at, float radius, uint32_t kind);

}  // namespace rescue_actions

class EActionCheckVictim : public EActionClass<EActionCheckVictim> {
 public:
  static constexpr const char* kClassName = "EActionCheckVictim";
  EActionCheckVictim() { SetInterruptible(false); }

  // False for an owner that is not a person or without a victim.
  bool Init(EGenericObject* owner, EGenericObject* victim, float duration);
  EActionResult Update() override;
  void OnEnd(bool aborted) override;
  // Owner, slot 1 the victim id, slot 2 the duration.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  int32_t GetTargetId() const { return mTargetId; }
  uint32_t GetPhase() const { return mPhase; }
  float GetTimer() const { return mTimer; }

 private:
  int32_t mTargetId = -1;
  float mDuration = 5.0f;
  uint32_t mPhase = 0;
  float mTimer = 0.0f;
};

class EActionStandUp : public EActionClass<EActionStandUp> {
 public:
  static constexpr const char* kClassName = "EActionStandUp";
  // Pushed when a ragdoll ends, so not refused while the physics still drives the owner.
  static constexpr bool kRefusedWhileRagdoll = false;

  bool Init(EGenericObject* owner, float duration);
  EActionResult Update() override;
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  float GetDuration() const { return mDuration; }
  float GetTimer() const { return mTimer; }

 private:
  float mDuration = 0.0f;
  float mTimer = 0.0f;
  bool mFirstUpdate = false;
};

class EActionWaveHelp : public EActionClass<EActionWaveHelp> {
 public:
  static constexpr const char* kClassName = "EActionWaveHelp";

  bool Init(EGenericObject* owner, float duration);
  EActionResult Update() override;
  // Owner, slot 1 the time left.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  float GetTimeLeft() const { return mTimeLeft; }

 private:
  float mTimeLeft = 0.0f;
  bool mFirstUpdate = true;
};

// The record and the work both contamination actions share.
class EActionContaminationState {
 public:
  int32_t GetSourceId() const { return mSourceId; }
  uint32_t GetContaminationKind() const { return mContaminationKind; }
  float GetRadius() const { return mContaminationRadius; }
  bool AreEffectsOn() const { return mEffectsOn; }

 protected:
  // False for a missing owner; sets the effects flag (the owner's effects run already).
  bool Start(EAction& self, EGenericObject* owner, EGenericObject* source, uint32_t kind, float radius);
  // The owner floats 50 above the source (moved only when x or y differ).
  static void Follow(EGenericObject& owner, const EGenericObject& source);
  void SwitchEffects(EGenericObject& owner, bool on);
  // Slot 1 the source id, slot 2 the kind, slot 3 the radius, slot 4 the effects flag.
  void PutInfo(EActionInfo& out) const;
  void Write(BLArchive& archive) const;
  bool Read(BLArchive& archive);

  int32_t mSourceId = -1;
  uint32_t mContaminationKind = 0;
  float mContaminationRadius = 0.0f;
  bool mEffectsOn = false;
};

class EActionContaminationByObject : public EActionClass<EActionContaminationByObject>,
                                     public EActionContaminationState {
 public:
  static constexpr const char* kClassName = "EActionContaminationByObject";
  // False for an owner that is not an object of kind "Object", or a source of another kind.
  bool Init(EGenericObject* owner, EGenericObject* source, uint32_t kind, float radius);
  EActionResult Update() override;
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
};

class EActionContaminationByVehicle : public EActionClass<EActionContaminationByVehicle>,
                                      public EActionContaminationState {
 public:
  static constexpr const char* kClassName = "EActionContaminationByVehicle";
  bool Init(EGenericObject* owner, EGenericObject* source, uint32_t kind, float radius);
  EActionResult Update() override;
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
};
