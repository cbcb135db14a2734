// The vehicle's signals: the hazard blinkers of an idle squad vehicle, the brake light's second,
// and the siren with the sound of the vehicle's own file or of its type, which runs for up to a
// minute, fades over its last second and follows the vehicle.
#include "game/vehicles/vehicle_signals.h"

#include <algorithm>

#include "audio/registry.h"
#include "audio/soundsystem.h"
#include "baselib/filesystem.h"
#include "baselib/pathcheck.h"
#include "game/scene/light.h"
#include "game/scene/light_description.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_function.h"

namespace {

VehicleSignalSounds gDefaultSignalSounds;
VehicleSignalSounds* gSignalSounds = &gDefaultSignalSounds;

// Hazard blinkers: both sides blink.
constexpr int32_t kHazardBlink = 3;

// The siren plays registered with the vehicle's sounds: it follows the vehicle for the peers and
// ends when the vehicle goes.
void StartSirenSound(EVehicle& vehicle, VehicleSignalSounds& sounds, const char16_t* url, bool loop) {
  vehicle.mSirenSound = sounds.Play(url, vehicle.mPosition, loop);
  if (vehicle.mSirenSound > 0) vehicle.AddSound(static_cast<uint32_t>(vehicle.mSirenSound));
}

// Forgets the siren's handle, stopping the sound first when `stop` is set.
void DropSirenSound(EVehicle& vehicle, VehicleSignalSounds& sounds, bool stop) {
  if (vehicle.mSirenSound > 0) {
    if (stop) sounds.Stop(vehicle.mSirenSound);
    vehicle.RemoveSound(static_cast<uint32_t>(vehicle.mSirenSound));
  }
  vehicle.mSirenSound = -1;
}

}  // namespace

// ------------------------------------------------------------------------------------------
// The sound layer
// ------------------------------------------------------------------------------------------

bool VehicleSignalSounds::Exists(const char16_t* url) const { return url != nullptr && BLFileSystem::Exists(url); }

int VehicleSignalSounds::Play(const char16_t* url, const eng::Vec3& position, bool loop) {
  ESoundSystem* sounds = ESoundSystem::Get();
  return sounds != nullptr ? sounds->PlaySample3D(url, position.x, position.y, position.z, loop) : 0;
}

bool VehicleSignalSounds::IsAudible(int handle) const {
  const ASoundRegistry* registry = ASoundRegistry::Get();
  return registry != nullptr && registry->IsSampleAudible(handle, 0.0f, 0.0f, 0.0f);
}

void VehicleSignalSounds::Stop(int handle) {
  if (ESoundSystem* sounds = ESoundSystem::Get()) sounds->StopSample(handle);
}

void VehicleSignalSounds::SetVolume(int handle, float volume) {
  if (ASoundRegistry* registry = ASoundRegistry::Get()) registry->SetSampleVolume(handle, volume);
}

void VehicleSignalSounds::SetPosition(int handle, const eng::Vec3& position) {
  if (ASoundRegistry* registry = ASoundRegistry::Get()) registry->SetSamplePosition(handle, position, false);
}

bool VehicleSignalSounds::AreSoundsSuppressed() const {
  // No sound output, paused output or a muted 3D category.
  const ASoundRegistry* registry = ASoundRegistry::Get();
  return registry == nullptr || registry->IsPaused() || registry->GetCategoryVolume(kASoundCategory3D) <= 0.0f;
}

void SetVehicleSignalSounds(VehicleSignalSounds* sounds) { gSignalSounds = sounds != nullptr ? sounds : &gDefaultSignalSounds; }
VehicleSignalSounds& GetVehicleSignalSounds() { return *gSignalSounds; }

// ------------------------------------------------------------------------------------------
// Lights
// ------------------------------------------------------------------------------------------

void EVehicle::SetIdleLights(bool on) {
  mIdleLightsOn = on;
  SetBlinkers(on ? kHazardBlink : 0);
}

void EVehicle::UpdateIdleLights() {
  // Civil vehicles have no hazard lights.
  if (mFunction == nullptr || IsCivilVehicleType(mFunction->mType)) return;
  const bool idle = !HasActions();
  if (idle != mIdleLightsOn) SetIdleLights(idle);
}

void EVehicle::UpdateBrakeLight() {
  if (!InGame() || mBrakeLight <= 0.0f) return;
  mBrakeLight -= GetSceneGameSession().GetTickLength();
  if (mBrakeLight <= 0.0f) SetBrakeLights(false);
}

// ------------------------------------------------------------------------------------------
// Siren
// ------------------------------------------------------------------------------------------

const char16_t* EVehicle::SirenFileOfType(int32_t type) {
  switch (type) {
    case 1:
    case 2:
    case 3:
    case 101: return u"mod:Audio/FX/sirens/Tvksiren03.wav";
    case 5:
    case 6:
    case 7:
    case 8:
    case 11:
    case 13:
    case 200:
    case 201: return u"mod:Audio/FX/sirens/Tvksiren01.wav";
    case 10: return u"mod:Audio/FX/sirens/Tvksiren05.wav";
    case 14:
    case 15:
    case 17:
    case 18:
    case 300: return u"mod:Audio/FX/sirens/Tvksiren02.wav";
    case 20:
    case 21:
    case 23:
    case 24: return u"mod:Audio/FX/sirens/Tvksiren04.wav";
    default: return nullptr;
  }
}

void EVehicle::Siren(float seconds) {
  VehicleSignalSounds& sounds = GetVehicleSignalSounds();
  // A call with seconds restarts a playing siren; one without leaves it playing.
  if (mSirenSound > 0) {
    if (!(seconds > 0.0f)) return;
    DropSirenSound(*this, sounds, true);
  }
  // A siren sounds only with the blue lights.
  if (!IsBlueLightOn()) return;
  mSirenTime = std::clamp(seconds > 0.0f ? seconds : 0.0f, 0.0f, kMaxSirenSeconds);
  const bool loop = mSirenTime > 0.0f;
  // The vehicle's own sound comes from maps and savegames: only a name that stays within its
  // device is looked for.
  if (!mSirenSoundFile.IsEmpty() && BLUrlStaysInDevice(mSirenSoundFile.GetText()) &&
      sounds.Exists(mSirenSoundFile.GetText())) {
    StartSirenSound(*this, sounds, mSirenSoundFile.GetText(), loop);
    return;
  }
  const int32_t type = GetFunctionType();
  const char16_t* file = SirenFileOfType(type);
  if (file == nullptr) return;
  // The rescue service's siren is optional data.
  const bool optional = type == 1 || type == 2 || type == 3 || type == 101;
  if (optional && !sounds.Exists(file)) return;
  StartSirenSound(*this, sounds, file, loop);
}

void EVehicle::UpdateSiren() {
  if (mSirenSound < 1) return;
  VehicleSignalSounds& sounds = GetVehicleSignalSounds();
  if (!sounds.IsAudible(mSirenSound)) {
    DropSirenSound(*this, sounds, false);
    return;
  }
  if (mSirenTime > 0.0f) {
    mSirenTime -= GetSceneGameSession().GetTickLength();
    if (mSirenTime <= 0.0f) {
      DropSirenSound(*this, sounds, true);
      return;
    }
    if (mSirenTime <= kSirenFadeSeconds) sounds.SetVolume(mSirenSound, mSirenTime);
  }
  sounds.SetPosition(mSirenSound, mPosition);
}

void EVehicle::ApplyPeerSiren(bool on) {
  if (!on) {
    if (mSirenSound > 0) DropSirenSound(*this, GetVehicleSignalSounds(), true);
    return;
  }
  // The host's siren may have started once or for a while: this one loops until the host's state
  // says it went off (or the longest run ends).
  if (mSirenSound < 1) Siren(kMaxSirenSeconds);
}
