// The wheel loader's module: the bucket state and effect, controllability when idle, the found
// persons it carries at a wreck, the free place beside it, and its record.
#include "game/vehicles/function_rl.h"

#include "baselib/archive.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"
#include "particles/particle_effect.h"
#include "particles/particle_manager.h"

// Keeps the bucket's state and effect for the loader and acts on the owning vehicle when it idles
// or is wrecked. A bucket move is bracketed by BeginBucketMove, which marks it, and EndBucketMove,
// which records where it ended. The effect belongs to the module: ReplaceEffect makes it, reading
// a record can exchange it, and ReleaseEffect hands it back to the particle manager.
// FindPlaceBeside only searches and changes no state of the module.
EVehicleFunctionRL::~EVehicleFunctionRL() { ReleaseEffect(); }

void EVehicleFunctionRL::ReleaseEffect() {
  if (mBucketEffect == nullptr) return;
  if (ParticleManager* particles = ParticleManager::Get()) particles->ReleaseEffect(mBucketEffect);
  mBucketEffect = nullptr;
}

void EVehicleFunctionRL::ReplaceEffect(const char* name) {
  ReleaseEffect();
  // The name is kept even when no effect can be made, because SerializeFrom makes the stored
  // effect under it.
  mBucketEffectName = BLString(name != nullptr ? name : "");
  ParticleManager* particles = ParticleManager::Get();
  if (particles == nullptr || mBucketEffectName.IsEmpty()) return;
  mBucketEffect = particles->CreateEffect(mBucketEffectName.GetText());
  if (mBucketEffect != nullptr) mBucketEffect->Stop();
}

bool EVehicleFunctionRL::OnInstall() {
  mBucketMoving = false;
  mBucketRaised = true;
  ReplaceEffect(kBucketEffect);
  return true;
}

void EVehicleFunctionRL::Release() { ReleaseEffect(); }

bool EVehicleFunctionRL::Update() {
  if (mOwner == nullptr || mOwner->mWreck) return true;
  if (mOwner->GetActionList().GetCurrent() == nullptr && !mOwner->IsControllable())
    mOwner->SetControllable(true, false);
  return true;
}

void EVehicleFunctionRL::OnWrecked() {
  EScene* scene = EScene::Get();
  if (mOwner != nullptr && scene != nullptr) {
    // The persons the rescue dog marked as found leave with the wreck.
    const std::vector<int32_t> seats = mOwner->GetTransported();
    for (int32_t id : seats) {
      auto* person = id > 0 ? dynamic_cast<EPerson*>(scene->FindGenericObject(id)) : nullptr;
      if (person == nullptr || !person->mSquadFlag) continue;
      mOwner->RemoveTransported(person);
      scene->DeselectForAllPlayers(person);
      scene->RemoveActor(person);
    }
  }
  mAttachedObjects.clear();
}

bool EVehicleFunctionRL::BeginBucketMove(bool raise) {
  // A bucket at rest in the raised position refuses to rise but accepts lowering; mBucketRaised
  // then stays true until EndBucketMove(false). During a move either direction is accepted.
  if (mBucketRaised == raise && !mBucketMoving) return false;
  mBucketMoving = true;
  return true;
}

void EVehicleFunctionRL::EndBucketMove(bool raise) {
  mBucketRaised = raise;
  mBucketMoving = false;
}

bool EVehicleFunctionRL::FindPlaceBeside(EGenericObject& object, eng::Vec3& place) const {
  if (mOwner == nullptr) return false;
  const float radius = object.GetRadius();
  const eng::Vec3 side = mOwner->mRotation.Column(1);
  // Measured between centres: with radii of 100 and 200 the place lies 100 + 200 + 50 = 350 to the
  // side.
  const eng::Vec3 beside = mOwner->mPosition + side * (radius + mOwner->GetRadius() + kBesideGap);
  const SceneRouteFinder& finder = GetSceneRouteFinder();
  for (float searchRadius : {radius, 2.0f * radius}) {
    // Set back for each try, since a failed search may have changed it; the second try doubles the
    // search radius.
    place = beside;
    if (finder.FindFreePosition(&object, place, searchRadius, kBesideClearance, 0)) return true;
  }
  return false;
}

bool EVehicleFunctionRL::SerializeTo(BLArchive& archive) {
  archive.WriteBool(mStoredFlag);
  WriteVehicleEffect(archive, mBucketEffect);
  archive.WriteFloat(mOwner != nullptr ? mOwner->GetAnimationTime() : 0.0f);
  return !archive.HasFailed();
}

bool EVehicleFunctionRL::SerializeFrom(BLArchive& archive) {
  bool flag = false;
  archive.ReadBool(flag);
  if (archive.HasFailed()) return false;
  ParticleEffect* effect = mBucketEffect;
  // The reader works on the local pointer, and what it leaves there is stored back on failure too,
  // so the module keeps track of its effect.
  mBucketEffect = nullptr;
  const BLString name = mBucketEffectName.IsEmpty() ? BLString(kBucketEffect) : mBucketEffectName;
  if (!ReadVehicleEffect(archive, name, effect, IsReadingShadowCopy())) {
    mBucketEffect = effect;
    return false;
  }
  mBucketEffect = effect;
  float animation = 0.0f;
  archive.ReadFloat(animation);
  if (archive.HasFailed()) return false;
  mStoredFlag = flag;
  if (mOwner != nullptr) mOwner->SetAnimationTime(animation, false);
  return true;
}
