// The scene's outgoing multiplayer events (SceneNetEvents) as the session's events: installed by
// the network link with the network, each queues the network layer's event for the clients on
// the session's host queue (the selection, a client's request, on its queue to the host). The
// scene and its objects ask only while the session hosts peers (the explosion in any host kind).
#pragma once

#include "game/scene/scene_seams.h"

class SessionSceneNetEvents final : public SceneNetEvents {
 public:
  // Event 22: the host's time of day.
  void QueueTimeOfDay(int32_t hour, int32_t minute, int32_t second) override;
  // Event 9: a client's selection, for its host.
  void QueueSelection(const std::vector<int32_t>& ids) override;
  // Object replication: 2 an object created from its prototype file, 3 another actor, 4 an
  // actor removed, 81 a blood spot, 100 a child part switched, 28 and 29 physics switched on and
  // off at the object's pose, 32 and 33 forces, 56 and 57 hoses, 74 a prototype changed, 55 a
  // vehicle exploded.
  void QueueObjectAdded(int32_t id, const BLString& prototypeFile) override;
  void QueueActorAdded(uint32_t kind, int32_t id, bool highRange) override;
  void QueueActorRemoved(int32_t id) override;
  void QueueBloodSpotAdded(const EBloodSpot& spot) override;
  void QueueChildEnabled(int32_t objectId, int32_t childId, bool enabled) override;
  void QueueEnablePhysics(const PhysicsSwitch& event) override;
  void QueueDisablePhysics(const PhysicsSwitch& event) override;
  void QueueApplyForce(int32_t objectId, const eng::Vec4& impulse) override;
  void QueueApplyBodyForce(int32_t objectId, uint32_t body, const eng::Vec4& force, const eng::Vec4& point) override;
  void QueueAddFirehose(int32_t personId, int32_t objectId, int32_t hoseId) override;
  void QueueRemoveFirehose(int32_t hoseId) override;
  void QueueChangePrototype(int32_t objectId, const BLWString& fileName) override;
  void QueueExplodeVehicle(int32_t vehicleId) override;
  // Vehicle functions and doors: 36 the ladder's basket clip, 37 to 44 the carriers' transfers,
  // 46 a helicopter's dust, 47, 48, 98 and 99 doors, 50 the lighting vehicle's mast.
  void QueuePlayDLKBasketAnim(int32_t vehicleId, const BLString& animation) override;
  void QueueCarrierEvent(int32_t eventType, int32_t carrierId, int32_t otherId) override;
  void QueueHeliDust(int32_t vehicleId) override;
  void QueueVehicleDoor(const VehicleDoor& event) override;
  void QueueRwLightAnimation(int32_t vehicleId, int32_t which) override;
  // Presentation: 16 to 20 mirrored sounds, 34, 35, 96 and 97 a particle object's effects, 79
  // a free-standing effect, 82 and 83 sounds attached to and taken from objects.
  void QueueSoundEvent(const ESoundNetEvent& event) override;
  void QueueParticleEffectEvent(int type, int32_t objectId) override;
  void QueueRunParticleEffect(const RunParticleEffect& event) override;
  void QueueAttachSound(int32_t objectId, uint32_t handle) override;
  void QueueUnattachSound(int32_t objectId, uint32_t handle) override;

  // Installs the one instance as the scene's events (false puts back the scene's default when
  // it is installed).
  static void Install(bool install);
};
