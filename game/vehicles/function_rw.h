// EVehicleFunctionRW: the module of the lighting vehicle (vehicle type 7). The vehicle carries a
// floodlight mast, a separate model part named "spotlight" that rides on the vehicle, raises
// and lowers with the animations "Light_on" and "Light_off" and switches the vehicle's special
// lights (light type 4) together with its own. The unit action that lights the mast drives it
// through SetLightOn and PlayLightAnimation; multiplayer clients replay the animation from the
// host's event 50.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/math.h"
#include "game/vehicles/vehicle_function.h"

class EGenericObject;
class EObject;

class EVehicleFunctionRW : public EVehicleFunction {
 public:
  static constexpr const char* kSpotlightPart = "spotlight";
  static constexpr const char* kLightOnClip = "Light_on";
  static constexpr const char* kLightOffClip = "Light_off";
  // The values of PlayLightAnimation.
  enum LightAnimation : int32_t { kRaise = 0, kLower = 1 };

  EVehicleFunctionRW(EVehicle* owner, int32_t type);
  ~EVehicleFunctionRW() override;

  // ---- module slots ----
  // The light flag, then the spotlight's animation time (0 without spotlight).
  bool SerializeTo(BLArchive& archive) override;
  // Reads both; the lights take the flag, and a lit mast is held up at the saved time.
  bool SerializeFrom(BLArchive& archive) override;
  // Makes the spotlight from the prototype's superstructure part "spotlight" (the last wins).
  bool OnInstall() override;
  bool Update() override;
  bool UpdateOnClient() override;
  bool PlacePartsFromEntity(const eng::Vec4& movement) override;
  void OnWrecked() override;
  // The spotlight leaves the scene grid and is deleted.
  void Release() override;
  // The spotlight part object (vehicle_function.h).
  void RebindPrototypes(PrototypeLookup& lookup) override;

  // ---- what the light action asks ----
  // With a spotlight the special lights of vehicle and spotlight follow `on`; the flag always.
  void SetLightOn(bool on);
  bool IsLightOn() const { return mLightOn; }
  // Raises (kRaise) or lowers (kLower) the mast; a host tells its peers first. Nothing without
  // a spotlight or for other values.
  void PlayLightAnimation(int32_t which);
  // Whether the spotlight's animation (or one of its parts') still plays.
  bool IsLightAnimationPlaying() const;
  EObject* GetSpotlight() const { return mSpotlight.get(); }

  // Event 50 from the host: the vehicle of the identifier, when its module is a lighting
  // module, plays the animation and switches its light (on for kRaise). False when refused.
  static bool ExecutePeerLightAnimationEvent(int32_t vehicleId, int32_t which);

  // ---- fields ----
  bool mLightOn = false;
  std::unique_ptr<EObject> mSpotlight;
  eng::Vec4 mSpotlightOffset{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Mat3 mSpotlightRotation;

 protected:
  // Plays a clip on the spotlight once from its start (tests watch it).
  virtual void PlaySpotlightClip(const char* clip);

 private:
  // The spotlight at its place on a vehicle standing at `position` turned by `rotation`.
  void PlaceSpotlight(const eng::Vec3& position, const eng::Mat3& rotation);
};
