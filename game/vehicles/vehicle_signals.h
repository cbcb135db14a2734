// What a vehicle's siren asks of the sound layer: whether a sound file is there, starting a
// shared 3D sound (peers hear it too), and the playing sound's audibility, volume, position and
// stop. The default asks the program's file system, sound front end and sound registry; tests
// install their own (null restores the default).
#pragma once

#include "engine/math.h"

class VehicleSignalSounds {
 public:
  virtual ~VehicleSignalSounds() = default;
  // Whether the sound file exists (the caller has checked that the name stays in its device).
  virtual bool Exists(const char16_t* url) const;
  // Plays the file at the position, looping or once; the handle (above 0), else 0 or less.
  virtual int Play(const char16_t* url, const eng::Vec3& position, bool loop);
  virtual bool IsAudible(int handle) const;
  virtual void Stop(int handle);
  virtual void SetVolume(int handle, float volume);
  virtual void SetPosition(int handle, const eng::Vec3& position);
  // Sound output is off or muted: callers start no new looping sounds (the helicopters' rotor).
  virtual bool AreSoundsSuppressed() const;
};

void SetVehicleSignalSounds(VehicleSignalSounds* sounds);
VehicleSignalSounds& GetVehicleSignalSounds();
