// EVehicleFunctionLF: the module of the fire-fighting aircraft (type 9). The aircraft is sent on a
// straight flight over a target point (SetDropTarget, then a flight action); the module plays its
// engine, shows a water cloud while the plane is within kCloudDistance of the target and, the first
// time it comes within kDropDistance, drops its water: every vehicle, person and fire object in a
// square of half-size mDropRadius around the plane is hit at once.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/math.h"
#include "game/vehicles/vehicle_function.h"

class ParticleEffect;

class EVehicleFunctionLF : public EVehicleFunction {
 public:
  static constexpr const char16_t* kEngineSound = u"mod:Audio/FX/vehicles/Airplane01.wav";
  static constexpr const char* kCloudEffect = "watercloud01";
  // A cloud read back from a savegame is made of this effect.
  static constexpr const char* kStoredCloudEffect = "airextinguish";
  static constexpr float kCloudDistance = 1000.0f;
  static constexpr float kDropDistance = 200.0f;
  static constexpr float kDefaultDropRadius = 750.0f;
  // Vehicles and persons under the drop lose this share of their maximum energy (health).
  static constexpr float kDropDamageShare = 0.75f;
  // Fire objects under the drop are cooled by this much heat.
  static constexpr float kDropCooling = 1000.0f;
  // Resend threshold of the target in the network delta.
  static constexpr float kTargetDeltaThreshold = 0.1f;

  EVehicleFunctionLF(EVehicle* owner, int32_t type) : EVehicleFunction(owner, type) {}
  // The cloud is released, the engine stops.
  ~EVehicleFunctionLF() override;

  // bool cloud on; has-cloud and its state; drop radius; target (3 floats); dropped; engine on;
  // engine sound. A stored cloud comes back as kStoredCloudEffect; a stored engine sound above 0
  // was playing and starts anew under a new handle.
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  // The engine is on, no sound yet.
  bool OnInstall() override;
  // Engine sound, effects and, once per target, the drop.
  bool Update() override;
  bool UpdateOnClient() override;
  void OnWrecked() override;
  // Cloud released, engine stopped and off.
  void Release() override;
  // A changed flag and the target when it moved by more than kTargetDeltaThreshold.
  int WriteDelta(BLArchive& archive, int mode) override;
  bool ReadDelta(BLArchive& archive) override;

  // The target of the flight: x and y from the point, z 0; arms the next drop.
  void SetDropTarget(const eng::Vec4& point);
  // The cloud and the engine sound follow the plane; the cloud is on within kCloudDistance of a
  // target that is not zero and frozen beyond it.
  void UpdateEffects();
  // Switches the water cloud on (a new effect) or off (frozen so that its particles die out).
  void SetCloudActive(bool on);
  // Horizontal distance from the plane to the target.
  float DistanceToTarget() const;

  // ---- fields, in order ----
  ParticleEffect* mCloudEffect = nullptr;  // owned through the particle manager
  bool mCloudActive = false;
  bool mDropped = false;
  eng::Vec4 mDropTarget{0.0f, 0.0f, 0.0f, 1.0f};
  float mDropRadius = kDefaultDropRadius;
  // Off until installed: a module made by a reader plays nothing until its record says so.
  bool mEngineOn = false;
  int32_t mEngineSound = 0;

 private:
  // The water hits everything in the square around the plane.
  void Drop();
  void StopEngineSound();
  void ReleaseCloud();
};
