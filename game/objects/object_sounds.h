// What a game object asks of the sound registry about its attached sounds: whether a handle
// still plays, moving it to the object and stopping it when the object goes. The default asks
// the program's sound system; tests install their own (null restores the default).
#pragma once

#include <cstdint>

#include "engine/math.h"

class ObjectSounds {
 public:
  virtual ~ObjectSounds() = default;
  virtual bool IsPlaying(uint32_t handle) const;
  virtual void SetPosition(uint32_t handle, const eng::Vec3& position);
  // Stops the sound (a host's peers stop their copy of a mirrored one too).
  virtual void Stop(uint32_t handle);
  // Plays the sample once at the position (an explosion).
  virtual void PlayOnce(const char* url, const eng::Vec3& position);
};

void SetObjectSounds(ObjectSounds* sounds);
ObjectSounds& GetObjectSounds();

// Network event types of the attached sounds and the particle-effect control.
inline constexpr int kNetEventStartParticleEffect = 34;
inline constexpr int kNetEventStopParticleEffect = 35;
inline constexpr int kNetEventAttachSound = 82;
inline constexpr int kNetEventUnattachSound = 83;
inline constexpr int kNetEventPauseParticleEffect = 96;
inline constexpr int kNetEventResumeParticleEffect = 97;

// A client runs a received object event of one of those types on the object with that
// identifier (`handle` for the sound events). False when the type is not one of them or no game
// object has the identifier.
bool ExecuteObjectNetEvent(int type, int32_t objectId, uint32_t handle);
