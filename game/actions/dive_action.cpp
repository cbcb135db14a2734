// The diver's dive: down in a diving zone, under water for the dive time, up again; a sunken
// object gets a buoy, a hidden person is brought up.
#include <algorithm>
#include <cmath>

#include "audio/soundsystem.h"
#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "game/actions/action_reading.h"
#include "game/actions/boarding_actions.h"
#include "game/actions/lift_actions.h"
#include "game/actions/unloading_actions.h"
#include "game/actors/virtual_object.h"
#include "game/objects/object.h"
#include "game/objects/prototype_child.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle_function.h"
#include "particles/particle_effect.h"

namespace {

// The comparison ignores case, and an actor without name text is no buoy.
bool DiveIsBuoyName(const Actor& actor) {
  const char* name = actor.GetName().GetText();
  return name != nullptr && BLAnsiCompareNoCase(name, unloading::kBuoyName) == 0;
}

void DivePlay(EGenericObject& object, const char* name) {
  object.mAnimationName = BLString(name);
  object.SetAnimation(object.mAnimationName, true, false, false);
}

// The diver who comes up is offered to the player again: selected when nothing else is.
void DiveOfferToSelection(EGenericObject& diver) {
  EScene* scene = EScene::Get();
  if (scene == nullptr || scene->GetSelection().GetCount() != 0) return;
  scene->Select(&diver, false);
}

}  // namespace

// A cleared action list skips OnEnd, so the splash is let go here as well.
EActionDive::~EActionDive() { ReleaseEffect(); }

// Accepts persons only. Both ids start at -1, meaning that nothing has been found and no buoy set.
bool EActionDive::Init(EGenericObject* owner, float diveTime) {
  SetOwner(owner);
  if (owner == nullptr || owner->GetKind() != AK_PERSON) return false;
  mDiveTime = diveTime;
  mFoundId = -1;
  mBuoyId = -1;
  mState = 0;
  mTimer = 0.0f;
  ReleaseEffect();
  return true;
}

bool EActionDive::InitWithArgs(EGenericObject* owner, const EActionInfo& args) {
  // Slot 1 of the arguments carries the dive time.
  return Init(owner, args.GetFloat(1));
}

void EActionDive::ReleaseEffect() { mEffect.Release(); }

// Shows a splash at the diver's position. The previous effect is released first, so the action
// holds one at most, and the position is set before the effect is broadcast.
void EActionDive::StartSplash() {
  ReleaseEffect();
  if (mOwner == nullptr) return;
  ParticleEffect* splash = mEffect.Create();
  if (splash == nullptr) return;
  splash->SetPosition(mOwner->mPosition);
  BroadcastParticleEffect(*splash);
}

// Looked up from the diver's present position at each call, so the answer can change after Surface
// has moved the diver.
VirtualObject* EActionDive::FindDivingZone() const {
  return mOwner != nullptr ? unloading::FindDivingZoneAt(mOwner->mPosition) : nullptr;
}

// Returns the first object in the zone that qualifies, or null. The loop runs on after a match,
// because a buoy met later in the list still cancels the result.
EGenericObject* EActionDive::FindSunkenObject(VirtualObject& zone) const {
  zone.CheckObjects(AK_OBJECT | AK_VEHICLE | AK_PERSON);
  EGenericObject* found = nullptr;
  for (Actor* actor : zone.GetFoundObjects()) {
    auto* object = dynamic_cast<EGenericObject*>(actor);
    if (object == nullptr || object == mOwner) continue;
    // A buoy already marks something in this zone.
    if (DiveIsBuoyName(*object)) return nullptr;
    if (found != nullptr) continue;
    if (object->GetKind() == AK_VEHICLE && object->GetVehicleFunctionType() == VT_FMB) continue;
    if (object->GetKind() == AK_PERSON) {
      // A hidden person counts as a find, but one with the Dive command is passed over, so another
      // diver is not brought up by mistake.
      if (!object->HasCommand("Dive") && object->HasFlag(OF_HIDDEN)) found = object;
      continue;
    }
    const bool inside = zone.mPolygon != nullptr && zone.mPolygon->Contains(object->mPosition.x, object->mPosition.y);
    // The object must lie wholly below the zone's top: with the zone's top at 10, an object
    // reaching 10 counts and one reaching 12 does not. Without a polygon the zone yields only
    // persons.
    if (inside && !(object->GetBoxMax().z > zone.GetBoxMax().z)) found = object;
  }
  return found;
}

// Creates a buoy above the found object and links the two. When no buoy can be made, mFoundId and
// mBuoyId stay as they are and the object is not flagged as recoverable.
void EActionDive::PlaceBuoy(EGenericObject& found) {
  EScene* scene = EScene::Get();
  PrototypeLookup* lookup = GetPrototypeLookup();
  Prototype* prototype = lookup != nullptr ? lookup->GetPrototype(BLWString(unloading::kBuoyPrototype)) : nullptr;
  if (scene == nullptr || prototype == nullptr) {
    BLConsolePrintf("?DIVE: no buoy prototype");
    return;
  }
  auto* buoy = static_cast<EObject*>(scene->AddActor(new EObject(prototype), false));
  if (buoy == nullptr) return;
  buoy->SetName(BLString(unloading::kBuoyName).ToWide());
  const eng::Vec3 centre = (found.GetBoxMin() + found.GetBoxMax()) * 0.5f;
  const float ownHeight = buoy->GetBoxMax().z - buoy->GetBoxMin().z;
  // The search starts one buoy height above the object's top: a top at -80 and a buoy 20 high give
  // -60.
  eng::Vec3 at{centre.x, centre.y, found.GetBoxMax().z + ownHeight};
  const float ground = scene->mGrid.GetGroundHeight(eng::Vec3{at.x, at.y, at.z + 100000.0f});
  while (GetSceneRouteFinder().HasCollision(buoy, at, buoy->mRotation, 8, 0.0f)) {
    at.z += unloading::kBuoyRise;
    BLConsolePrintf("?DIVE: Buoy is in collision!!!! : %d", static_cast<int>(at.z));
    // Ends the climb once the buoy is above the ground height, so a place that stays blocked
    // cannot keep the loop running.
    if (at.z > ground) break;
  }
  buoy->SetPositionVector(at);
  // A buoy that keeps its height (no ground placement) floats where it rose to.
  buoy->SetHeightOffset(at.z);
  buoy->ApplyPlacement();
  // The buoy remembers what it marks, for the crane that recovers it.
  buoy->mAuxPosition = eng::Vec4{found.mPosition.x, found.mPosition.y, found.mPosition.z, 1.0f};
  mFoundId = found.GetId();
  // Flag and ids are set only now, with the buoy in place.
  found.SetFlag(OF_RECOVERABLE);
  mBuoyId = buoy->GetId();
  buoy->mTraceAccuracy = 2;
}

// Brings the diver up and looks for a find. The search happens here and not on the way down, so it
// sees what lies in the zone when the dive time is over.
void EActionDive::Surface(EGenericObject& diver) {
  mState = 3;
  diver.Show();
  eng::Vec3 at = diver.mPosition;
  // The radii are tried in array order, and the first that yields a free place ends the search.
  for (float radius : unloading::kSurfaceRadii)
    if (GetSceneRouteFinder().FindFreePosition(&diver, at, radius, 0.5f, 8)) break;
  // Moved before the splash and the zone lookup, since both start from the diver's position.
  diver.SetPositionVector(at);
  DivePlay(diver, "diverup");
  StartSplash();
  VirtualObject* zone = FindDivingZone();
  EGenericObject* found = zone != nullptr ? FindSunkenObject(*zone) : nullptr;
  if (found == nullptr) return;
  if (found->GetKind() == AK_PERSON)
    mFoundId = found->GetId();
  else
    PlaceBuoy(*found);
}

// Runs the dive as states: 0 begins it, 1 waits for the downward animation, 2 counts the time
// under water, 3 waits for the upward one. Surface makes the step from 2 to 3.
EActionResult EActionDive::Update() {
  EGenericObject* diver = mOwner;
  if (diver == nullptr) return AR_FAILED;
  switch (mState) {
    case 0:
      // Out of the water or outside a diving zone the action ends quietly, before control is taken
      // from the player.
      if (!diver->mInWater || FindDivingZone() == nullptr) return AR_FINISHED;
      DivePlay(*diver, "diverdown");
      StartSplash();
      if (ESoundSystem* sounds = ESoundSystem::Get())
        sounds->PlaySample3D(unloading::kDiveSound, diver->mPosition.x, diver->mPosition.y, diver->mPosition.z, false);
      diver->SetControllable(false, false);
      mState = 1;
      return AR_RUNNING;
    case 1:
      if (diver->IsAnimationDone()) {
        // Hidden only when the animation has ended, otherwise the descent would not be seen.
        diver->Hide();
        boarding::RemoveFromSelection(*diver);
        ReleaseEffect();
        mState = 2;
      }
      return AR_RUNNING;
    case 2:
      mTimer += GetSceneGameSession().GetTickLength();
      // With a dive time of 2 and ticks of 0.5 the sums are 0.5, 1, 1.5 and 2, so the fourth
      // update surfaces.
      if (mTimer < mDiveTime) return AR_RUNNING;
      Surface(*diver);
      return AR_RUNNING;
    case 3: {
      if (!diver->IsAnimationDone()) return AR_RUNNING;
      ReleaseEffect();
      DiveOfferToSelection(*diver);
      if (mRestoreControl) diver->SetControllable(true, false);
      diver->PlayIdleAnim();
      const EScene* scene = EScene::Get();
      // mFoundId may also name an object under a buoy; the cast to a person leaves that one alone.
      auto* person = mFoundId >= 0 && scene != nullptr ? dynamic_cast<EPerson*>(scene->FindPerson(mFoundId)) : nullptr;
      if (person != nullptr) {
        person->ClearFlag(OF_HIDDEN);
        // Appended before this action finishes, so the lift follows it in the diver's list.
        diver->PushAction<EActionLiftPerson>(APM_APPEND, static_cast<EGenericObject*>(person));
      }
      return AR_FINISHED;
    }
    default:
      return AR_RUNNING;
  }
}

void EActionDive::OnEnd(bool aborted) {
  (void)aborted;
  ReleaseEffect();
  // Gives control back when the dive is cut short; after a normal end this repeats what state 3
  // did.
  if (mRestoreControl && mOwner != nullptr) mOwner->SetControllable(true, false);
}

EActionInfo& EActionDive::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mFoundId);
  out.SetInt(2, mBuoyId);
  // Slot 3 holds the zone at the diver's present position, or -1 outside any.
  const VirtualObject* zone = FindDivingZone();
  out.SetInt(3, zone != nullptr ? zone->GetId() : -1);
  return out;
}

// The field order, with the dive time written twice, must stay in step with SerializeFrom. The
// splash is not stored.
bool EActionDive::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteFloat(mDiveTime);
  archive.WriteInt32(mState);
  archive.WriteInt32(mFoundId);
  archive.WriteInt32(mBuoyId);
  archive.WriteFloat(mDiveTime);
  archive.WriteFloat(mTimer);
  archive.WriteBool(mRestoreControl);
  return !archive.HasFailed();
}

bool EActionDive::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  float diveTime = 0.0f, again = 0.0f, timer = 0.0f;
  int32_t state = 0, found = -1, buoy = -1;
  bool restore = true;
  if (!action_reading::ReadFinite(archive, diveTime)) return false;
  archive.ReadInt32(state);
  archive.ReadInt32(found);
  archive.ReadInt32(buoy);
  if (!action_reading::ReadFinite(archive, again) || !action_reading::ReadFinite(archive, timer)) return false;
  archive.ReadBool(restore);
  if (archive.HasFailed()) return false;
  // An unknown state would leave Update in its default branch, running for good, so the whole
  // archive is marked as failed instead.
  if (state < 0 || state > kLastState) {
    archive.SetFailed();
    return false;
  }
  // The dive time stands twice in the record; the second is the one kept.
  mDiveTime = again;
  (void)diveTime;
  mState = state;
  mFoundId = found;
  mBuoyId = buoy;
  mTimer = timer;
  mRestoreControl = restore;
  return true;
}
