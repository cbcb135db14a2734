// VehicleSounds: the sounds a vehicle starts for itself (the towing and train sounds), behind
// one interface so that tests can count what plays. The default plays through the sound system:
// local sounds are this machine's own, shared ones reach the peers while hosting.
//
// Main thread only.
#pragma once

#include "engine/math.h"

class VehicleSounds {
 public:
  virtual ~VehicleSounds() = default;
  // Starts a sound on this machine only; the handle, 0 when nothing plays.
  virtual int PlayLocal(const char16_t* url, const eng::Vec3& position, bool loop);
  // Plays a sound once, shared with the peers; the handle, 0 when nothing plays.
  virtual int PlayShared(const char16_t* url, const eng::Vec3& position);
  // Whether the sound of the handle can still be heard (false for 0).
  virtual bool IsAudible(int handle) const;
  // Stops a local sound, or a shared one (the peers stop it too).
  virtual void StopLocal(int handle);
  virtual void Stop(int handle);
  // --- Fire-fighting aircraft and drones ---
  // Starts a looping sound shared with the peers; the handle, 0 when nothing plays.
  virtual int PlaySharedLoop(const char16_t* url, const eng::Vec3& position);
  // Moves a playing sound (local or shared) to the position.
  virtual void Move(int handle, const eng::Vec3& position);
  // Plays `start` once, shared with the peers, and then `loop` looping in its place; the handle,
  // 0 when nothing plays.
  virtual int PlaySharedStartThenLoop(const char16_t* start, const char16_t* loop, const eng::Vec3& position);
};
// Null restores the default.
void SetVehicleSounds(VehicleSounds* sounds);
VehicleSounds& GetVehicleSounds();
