// The lighting vehicle's module: the floodlight mast from the prototype's "spotlight" part, its
// lights and animations, its placement on the vehicle and its stored form.
#include "game/vehicles/function_rw.h"

#include "baselib/archive.h"
#include "game/objects/object.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/objects/prototype_rebind.h"
#include "game/objects/vehicle_prototype.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"
#include "particles/game_entities.h"

namespace {

bool NamedSpotlight(const PrototypeChild& child) { return NameIs(child, EVehicleFunctionRW::kSpotlightPart); }

}  // namespace

EVehicleFunctionRW::EVehicleFunctionRW(EVehicle* owner, int32_t type) : EVehicleFunction(owner, type) {}

EVehicleFunctionRW::~EVehicleFunctionRW() {
  // Not through the virtual Release: a derived module is gone already.
  EVehicleFunctionRW::Release();
}

// ------------------------------------------------------------------------------------------
// Install and release
// ------------------------------------------------------------------------------------------

bool EVehicleFunctionRW::OnInstall() {
  // Without an owner, or on a wreck, installing succeeds without a mast; the other methods treat a
  // null mSpotlight as the normal case of a vehicle with no floodlight.
  if (mOwner == nullptr || mOwner->mWreck) return true;
  mLightOn = false;
  const auto* prototype = dynamic_cast<const VehiclePrototype*>(mOwner->mPrototype);
  if (prototype == nullptr) return true;
  for (const PrototypeChild* child : prototype->mSuperstructures) {
    if (child == nullptr || child->mPrototype == nullptr || !NamedSpotlight(*child)) continue;
    // With several such parts the last one is the spotlight.
    Release();
    // Assigning here destroys any earlier mast, so Release has to run first: the attached list and
    // the scene grid must not keep a pointer to it.
    mSpotlight = std::make_unique<EObject>(child->mPrototype);
    mSpotlight->Initialize();
    // A pick on the mast finds the vehicle.
    if (auto* entity = dynamic_cast<BaseGameEntity_cl*>(mSpotlight->mEntity)) entity->SetOwnerEntity(mOwner->mEntity);
    // Offset and rotation are relative to the vehicle; PlaceSpotlight turns them into world values
    // each time.
    mSpotlightOffset = child->mPosition;
    mSpotlightRotation = child->mRotation;
    // The list holds a bare pointer while mSpotlight owns the object, so both must be changed
    // together.
    mAttachedObjects.push_back(mSpotlight.get());
  }
  PlaceSpotlight(mOwner->mPosition, mOwner->mRotation);
  return true;
}

// A second call finds mSpotlight null and returns, so the destructor may follow an earlier
// release. The object is deleted last, after list and grid have let go of it.
void EVehicleFunctionRW::Release() {
  if (mSpotlight == nullptr) return;
  mAttachedObjects.remove(mSpotlight.get());
  if (EScene* scene = EScene::Get()) scene->mGrid.RemoveObject(mSpotlight.get(), true);
  mSpotlight.reset();
}

void EVehicleFunctionRW::OnWrecked() {
  Release();
  // Drops whatever else is still listed; with mSpotlight null, later placement and clip calls do
  // nothing.
  mAttachedObjects.clear();
}

// ------------------------------------------------------------------------------------------
// Placement
// ------------------------------------------------------------------------------------------

void EVehicleFunctionRW::PlaceSpotlight(const eng::Vec3& position, const eng::Mat3& rotation) {
  if (mOwner == nullptr || mOwner->mWreck || mSpotlight == nullptr) return;
  // The mast's own rotation applies first, then the vehicle's; swapping the factors would tilt the
  // mast about the wrong axes.
  const eng::Mat3 turned = rotation * mSpotlightRotation;
  // For a vehicle at (10, 5, 0) turned 90 degrees counterclockwise about z, an offset of (1, 0, 0)
  // becomes (0, 1, 0) and the mast stands at (10, 6, 0).
  const eng::Vec3 at = position + rotation * Xyz(mSpotlightOffset);
  mSpotlight->SetTransformNoGrid(at, turned);
  if (mSpotlight->mEntity != nullptr) {
    mSpotlight->mEntity->SetPosition(at);
    mSpotlight->mEntity->SetRotationMatrix(turned);
  }
}

bool EVehicleFunctionRW::Update() {
  if (mOwner == nullptr) return true;
  // While the body rocks the mast follows the shown body.
  const eng::Mat3 rotation =
      mOwner->mRocking && mOwner->mEntity != nullptr ? mOwner->mEntity->GetRotationMatrix() : mOwner->mRotation;
  // Only the rotation may come from the entity here; the position is the vehicle's own.
  // PlacePartsFromEntity takes both from the entity.
  PlaceSpotlight(mOwner->mPosition, rotation);
  return true;
}

bool EVehicleFunctionRW::UpdateOnClient() { return Update(); }

bool EVehicleFunctionRW::PlacePartsFromEntity(const eng::Vec4& movement) {
  (void)movement;
  if (mOwner == nullptr || mOwner->mEntity == nullptr) return true;
  PlaceSpotlight(mOwner->mEntity->GetPosition(), mOwner->mEntity->GetRotationMatrix());
  return true;
}

// ------------------------------------------------------------------------------------------
// Light and mast
// ------------------------------------------------------------------------------------------

void EVehicleFunctionRW::SetLightOn(bool on) {
  // The vehicle's special lights are touched only when there is a mast, but the flag is kept
  // either way, and SerializeTo stores it.
  if (mSpotlight != nullptr && mOwner != nullptr) {
    mOwner->SetSpecialLights(on);
    mSpotlight->SetSpecialLights(on);
  }
  mLightOn = on;
}

void EVehicleFunctionRW::PlaySpotlightClip(const char* clip) {
  if (mSpotlight != nullptr) mSpotlight->SetAnimation(BLString(clip), false, true, false);
}

void EVehicleFunctionRW::PlayLightAnimation(int32_t which) {
  if (mSpotlight == nullptr || mOwner == nullptr) return;
  // The event names the vehicle, not the mast, because ExecutePeerLightAnimationEvent finds the
  // module through the vehicle.
  if (GetSceneGameSession().IsHostingPeers()) GetSceneNetEvents().QueueRwLightAnimation(mOwner->GetId(), which);
  if (which == kRaise) {
    PlaySpotlightClip(kLightOnClip);
  } else if (which == kLower) {
    PlaySpotlightClip(kLightOffClip);
  }
}

bool EVehicleFunctionRW::IsLightAnimationPlaying() const {
  return mSpotlight != nullptr && mSpotlight->mCurrentAnimation != nullptr && !mSpotlight->IsAnimationDone();
}

bool EVehicleFunctionRW::ExecutePeerLightAnimationEvent(int32_t vehicleId, int32_t which) {
  EScene* scene = EScene::Get();
  Actor* actor = scene != nullptr && vehicleId >= 0 ? scene->FindVehicle(vehicleId) : nullptr;
  auto* vehicle = dynamic_cast<EVehicle*>(actor);
  EVehicleFunction* module = vehicle != nullptr ? vehicle->GetFunction() : nullptr;
  // A peer's identifier of a vehicle without a lighting module is refused.
  auto* lighting = module != nullptr && module->GetType() == VT_RW ? dynamic_cast<EVehicleFunctionRW*>(module) : nullptr;
  if (lighting == nullptr) return false;
  lighting->PlayLightAnimation(which);
  // Any value other than kRaise switches the light off, even one for which PlayLightAnimation
  // starts no clip.
  lighting->SetLightOn(which == kRaise);
  return true;
}

// ------------------------------------------------------------------------------------------
// Stored form
// ------------------------------------------------------------------------------------------

bool EVehicleFunctionRW::SerializeTo(BLArchive& archive) {
  // SerializeFrom reads in this same order, flag first and then time, so both must change
  // together.
  archive.WriteBool(mLightOn);
  archive.WriteFloat(mSpotlight != nullptr ? mSpotlight->GetAnimationTime() : 0.0f);
  return !archive.HasFailed();
}

bool EVehicleFunctionRW::SerializeFrom(BLArchive& archive) {
  bool on = false;
  float time = 0.0f;
  archive.ReadBool(on);
  archive.ReadFloat(time);
  // Both values are read into locals first, so a failed read leaves the module as it was.
  if (archive.HasFailed()) return false;
  SetLightOn(on);
  if (on && mSpotlight != nullptr) {
    // The mast stands where it was saved, without playing the raise again.
    PlaySpotlightClip(kLightOnClip);
    // The time has to be set after the clip is started, because starting it begins at the clip's
    // start.
    mSpotlight->SetAnimationTime(time, true);
  }
  return true;
}

void EVehicleFunctionRW::RebindPrototypes(PrototypeLookup& lookup) { RebindPartPrototype(mSpotlight, lookup); }
