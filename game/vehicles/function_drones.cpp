// The police and fire drones' modules: wobble, flying sound, the thermal view's rank and the fire
// drone's scan.
#include "game/vehicles/function_drones.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "engine/entity.h"
#include "game/actions/action.h"
#include "game/actions/action_list.h"
#include "game/actors/drone_scan.h"
#include "game/objects/prototype.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_sounds.h"

namespace {

// A missing action or an action without a name never matches, so callers can pass GetCurrent() of
// an empty list straight in.
bool Named(const EAction* action, const char* name) {
  return action != nullptr && action->GetName() != nullptr && std::strcmp(action->GetName(), name) == 0;
}

// A changed flag, then the value when it changed; the shadow copy takes what was written.
bool WriteFlag(BLArchive& archive, bool value, bool* shadow) {
  // Without a shadow there is nothing to compare with, so the value counts as changed and is
  // written in full. With shadow false and value true the archive gets true, true; a second call
  // with the same value gets a single false.
  const bool changed = shadow == nullptr || *shadow != value;
  CountDeltaField(changed);
  archive.WriteBool(changed);
  if (changed) {
    archive.WriteBool(value);
    if (shadow != nullptr) *shadow = value;
  }
  return changed;
}

// The looping flying sound at the drone, on the drone's sound list; nothing when one runs.
void StartFlyingSound(EVehicle* drone, int32_t& handle, const char16_t* url) {
  // Any handle other than 0 counts as started, which is what lets Update call this on every step
  // without stacking loops.
  if (handle != 0 || drone == nullptr) return;
  handle = GetVehicleSounds().PlaySharedLoop(url, drone->mPosition);
  if (handle > 0) drone->AddSound(static_cast<uint32_t>(handle));
}

// Undoes StartFlyingSound and does nothing when no sound was started. The sound stops even without
// a drone; only the entry in the drone's own list needs one, and that entry exists only for
// handles above 0. Handle 0 afterwards allows a new start.
void StopFlyingSound(EVehicle* drone, int32_t& handle) {
  if (handle == 0) return;
  GetVehicleSounds().Stop(handle);
  if (drone != nullptr && handle > 0) drone->RemoveSound(static_cast<uint32_t>(handle));
  handle = 0;
}

// Counterpart of WriteFlag. An unchanged flag or a failed archive leaves the caller's value as it
// was, so the caller may read several flags in a row and test HasFailed once at the end.
void ReadFlag(BLArchive& archive, bool& value) {
  bool changed = false;
  archive.ReadBool(changed);
  if (!changed || archive.HasFailed()) return;
  bool read = false;
  archive.ReadBool(read);
  if (!archive.HasFailed()) value = read;
}

}  // namespace

// What the search, fly-up and load-up actions tell: their classes derive from
// DroneActionProgress; an action that does not (a stand-in) is in phase 0.
int32_t DroneActionPhase(const EAction& action) {
  const auto* progress = dynamic_cast<const DroneActionProgress*>(&action);
  return progress != nullptr ? progress->GetDronePhase() : 0;
}

// Same lookup as for the phase. The 0 for an action that does not tell ranks its drone like one
// whose search has just begun.
float DroneActionRunningTime(const EAction& action) {
  const auto* progress = dynamic_cast<const DroneActionProgress*>(&action);
  return progress != nullptr ? progress->GetDroneRunningTime() : 0.0f;
}

// ------------------------------------------------------------------------------------------
// Wobble
// ------------------------------------------------------------------------------------------

void DroneWobble::Step(EVehicle& drone) {
  // The angles restart from 0 when the drone is shown again, but the steps keep their sign, so the
  // swing goes on in the direction it last had. The entity's matrix is not touched here.
  if (drone.IsHidden() || drone.mPhysicsMode) {
    pitch = 0.0f;
    roll = 0.0f;
    return;
  }
  pitch += pitchStep;
  roll += rollStep;
  // The turn comes after the limit is passed, so the angle overshoots by less than one step: pitch
  // goes 0.48, 0.51, then the step becomes -0.03 and the next value is 0.48 again.
  if (pitch < -kLimit || pitch > kLimit) pitchStep = -pitchStep;
  if (roll < -kLimit || roll > kLimit) rollStep = -rollStep;
  // The wobble goes to the entity only; the drone's own mRotation stays level, so the angles do
  // not add up from step to step.
  if (drone.mEntity != nullptr) drone.mEntity->SetRotationMatrix(eng::EulerToMatrix({0.0f, pitch, roll}) * drone.mRotation);
}

// The order pitch, pitch step, roll, roll step is the stored format and must match the indices
// used in Read.
void DroneWobble::Write(BLArchive& archive) const {
  archive.WriteFloat(pitch);
  archive.WriteFloat(pitchStep);
  archive.WriteFloat(roll);
  archive.WriteFloat(rollStep);
}

bool DroneWobble::Read(BLArchive& archive) {
  float values[4] = {};
  for (float& value : values) archive.ReadFloat(value);
  if (archive.HasFailed()) return false;
  // One infinite or NaN angle would stay in the sum for good, since each step only adds to it, and
  // would spoil every matrix made from it. All four values are tested before the first is taken
  // over.
  for (float value : values)
    if (!std::isfinite(value)) {
      BLConsolePrintf("?Drone record holds a wobble that is not a number");
      return false;
    }
  pitch = values[0];
  pitchStep = values[1];
  roll = values[2];
  rollStep = values[3];
  return true;
}

// ------------------------------------------------------------------------------------------
// Police drone
// ------------------------------------------------------------------------------------------

bool EVehicleFunctionSEKD::Update() {
  if (mOwner == nullptr || mOwner->mWreck) return true;
  mWobble.Step(*mOwner);
  // The first search action from the head ends the walk; a load-up action before it counts.
  const EActionList& actions = mOwner->GetActionList();
  // Both pointers belong to the action list and are used only within this call.
  const EAction* search = nullptr;
  const EAction* loadUp = nullptr;
  for (int i = 0; i < actions.GetCount(); ++i) {
    const EAction* action = actions.GetAt(i);
    if (Named(action, kSearchAction)) {
      search = action;
      break;
    }
    if (loadUp == nullptr && Named(action, kLoadUpAction)) loadUp = action;
  }
  const int32_t phase = search != nullptr ? DroneActionPhase(*search) : 0;
  // A search action that tells no phase is in phase 0 and keeps the drone silent, while a load-up
  // action that tells none counts as below 3 and keeps the sound on.
  const bool flying = (search != nullptr && phase >= 2) || (loadUp != nullptr && DroneActionPhase(*loadUp) < 3);
  if (flying) {
    StartFlyingSound(mOwner, mFlyingSound, kFlyingSound);
  } else {
    StopFlyingSound(mOwner, mFlyingSound);
  }
  // Phases 6 and 7 lie above 3, so a tracking drone is also searching and gets both bonuses below.
  mSearching = search != nullptr && phase > 3;
  mTracking = search != nullptr && (phase == 6 || phase == 7);
  // The most recently started search ranks highest within its phase group.
  mViewPriority = search != nullptr ? -DroneActionRunningTime(*search) : kNoSearchPriority;
  // Seconds of running time count against the rank. A drone tracking in phase 6 for 12 seconds has
  // -12 + 100 + 1000 = 1088, one in phase 4 for 30 seconds has 70, one in phase 2 for 5 seconds
  // has -5, and one without a search stays at -100000.
  if (mSearching) mViewPriority += kSearchingBonus;
  if (mTracking) mViewPriority += kTrackingBonus;
  // Every police drone makes this call, but the choice looks at all of them, so it does not depend
  // on which drone asks. Null is passed on when there is no picture to show.
  GetSceneHud().ShowThermalView(FindThermalViewDrone());
  return true;
}

bool EVehicleFunctionSEKD::UpdateOnClient() {
  if (mOwner == nullptr || mOwner->mWreck) return true;
  // No action is looked at here: mViewPriority and mLaunched, on which the choice rests, are the
  // values ReadDelta took over.
  mWobble.Step(*mOwner);
  GetSceneHud().ShowThermalView(FindThermalViewDrone());
  return true;
}

EVehicle* EVehicleFunctionSEKD::FindThermalViewDrone() {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return nullptr;
  EVehicle* best = nullptr;
  float bestPriority = 0.0f;
  for (auto* node = scene->mVehicles.First(); node != nullptr; node = scene->mVehicles.Next(node)) {
    EVehicle* vehicle = ToVehicle(node->mValue);
    if (vehicle == nullptr || vehicle->GetFunctionType() != VT_SEKD) continue;
    const auto* drone = dynamic_cast<const EVehicleFunctionSEKD*>(vehicle->GetFunction());
    if (drone == nullptr) continue;
    // The null test lets the first drone in even though its rank may lie far below the starting 0,
    // as -100000 does. The strict comparison keeps the earlier drone on a tie, so the view does
    // not jump between equals.
    if (best == nullptr || drone->mViewPriority > bestPriority) {
      best = vehicle;
      bestPriority = drone->mViewPriority;
    }
  }
  if (best == nullptr) return nullptr;
  // The static cast holds because a vehicle becomes best only after the dynamic cast above
  // succeeded on its module.
  const auto* chosen = static_cast<const EVehicleFunctionSEKD*>(best->GetFunction());
  // The launched flag is asked of the winner alone. If the highest rank belongs to a drone still
  // in its carrier, the answer is null and no lower drone takes its place.
  return chosen->mLaunched ? best : nullptr;
}

bool EVehicleFunctionSEKD::SerializeTo(BLArchive& archive) {
  mWobble.Write(archive);
  // Whether the drone's flying sound plays (1) or not (0), never its handle.
  archive.WriteInt32(mFlyingSound > 0 ? 1 : 0);
  return !archive.HasFailed();
}

bool EVehicleFunctionSEKD::SerializeFrom(BLArchive& archive) {
  // The record is read into locals, so a record cut short leaves wobble and sound as they were.
  DroneWobble wobble;
  if (!wobble.Read(archive)) return false;
  int32_t sound = 0;
  archive.ReadInt32(sound);
  if (archive.HasFailed()) return false;
  mWobble = wobble;
  // A stored handle names a sound of the run that saved: above 0 it was playing and starts anew.
  StopFlyingSound(mOwner, mFlyingSound);
  // A shadow copy only holds values to compare with; starting a loop for it would make the same
  // drone heard twice.
  if (sound > 0 && !IsReadingShadowCopy()) StartFlyingSound(mOwner, mFlyingSound, kFlyingSound);
  return true;
}

int EVehicleFunctionSEKD::WriteDelta(BLArchive& archive, int mode) {
  auto* shadow = dynamic_cast<EVehicleFunctionSEKD*>(GetShadowFunction());
  const float difference = shadow != nullptr ? std::fabs(mViewPriority - shadow->mViewPriority) : 0.0f;
  // Any mode but DM_WRITE only rates the change and writes nothing: 2 for a missing shadow, a
  // flipped flag or a rank moved by more than 10, 1 for more than 1, else 0. A rank going from
  // 1088 to 1080 rates 1.
  if (mode != DM_WRITE) {
    if (shadow == nullptr) return 2;
    if (shadow->mLaunched != mLaunched || shadow->mSearching != mSearching || shadow->mTracking != mTracking ||
        difference > 10.0f)
      return 2;
    return difference > 1.0f ? 1 : 0;
  }
  bool written = WriteFlag(archive, mLaunched, shadow != nullptr ? &shadow->mLaunched : nullptr);
  // WriteFlag stands left of the ||, so it runs whatever was written before. The other way round a
  // changed first flag would skip this field and the reader would lose its place.
  written = WriteFlag(archive, mSearching, shadow != nullptr ? &shadow->mSearching : nullptr) || written;
  written = WriteFlag(archive, mTracking, shadow != nullptr ? &shadow->mTracking : nullptr) || written;
  // The shadow keeps the last rank written, not the last one computed, so small drifts add up:
  // three falls of 0.4 make 1.2 and the third is sent.
  const bool changed = shadow == nullptr || difference > 1.0f;
  CountDeltaField(changed);
  archive.WriteBool(changed);
  if (changed) {
    archive.WriteFloat(mViewPriority);
    if (shadow != nullptr) shadow->mViewPriority = mViewPriority;
    written = true;
  }
  return written ? 1 : 0;
}

bool EVehicleFunctionSEKD::ReadDelta(BLArchive& archive) {
  // Read whole before anything changes.
  bool launched = mLaunched, searching = mSearching, tracking = mTracking;
  // The fields come in the order WriteDelta writes them: launched, searching, tracking, rank.
  ReadFlag(archive, launched);
  ReadFlag(archive, searching);
  ReadFlag(archive, tracking);
  bool changed = false;
  float priority = mViewPriority;
  archive.ReadBool(changed);
  if (changed) archive.ReadFloat(priority);
  // A NaN rank has to be refused because every comparison with it is false: as the first drone
  // found it would hold the thermal view against all others.
  if (archive.HasFailed() || !std::isfinite(priority)) return false;
  mLaunched = launched;
  mSearching = searching;
  mTracking = tracking;
  mViewPriority = priority;
  return true;
}

// ------------------------------------------------------------------------------------------
// Fire drone
// ------------------------------------------------------------------------------------------

EVehicleFunctionFWD::EVehicleFunctionFWD(EVehicle* owner, int32_t type) : EVehicleFunction(owner, type) {}

// The effect has to go through RemoveScanEffect; letting the member destroy itself would leave the
// scene with a dangling pointer.
EVehicleFunctionFWD::~EVehicleFunctionFWD() {
  RemoveScanEffect();
  mMarks.clear();
}

void EVehicleFunctionFWD::RemoveScanEffect() {
  if (mScanEffect == nullptr) return;
  // The scene was given the bare pointer in ScanStep, so it has to drop it before the reset frees
  // the effect.
  if (EScene* scene = EScene::Get()) scene->RemoveDroneScanEffect(mScanEffect.get());
  mScanEffect.reset();
}

bool EVehicleFunctionFWD::Update() {
  if (mOwner == nullptr || mOwner->mWreck) return true;
  mWobble.Step(*mOwner);
  // It scans while it hovers in place: out of its carrier with nothing to do.
  const EActionList& actions = mOwner->GetActionList();
  mScanning = mLaunched && actions.GetCount() == 0;
  // Runs on idle steps too: with mScanning false it is this call that takes the effect back and
  // clears the marks.
  ScanStep();
  const EAction* current = actions.GetCurrent();
  // Only the current action is asked, so a load-up waiting further back does not silence the drone
  // yet.
  if (!mLaunched || Named(current, kLoadUpAction) || Named(current, kFlyUpAction)) {
    StopFlyingSound(mOwner, mFlyingSound);
  } else {
    StartFlyingSound(mOwner, mFlyingSound, kFlyingSound);
  }
  return true;
}

bool EVehicleFunctionFWD::UpdateOnClient() {
  if (mOwner == nullptr || mOwner->mWreck) return true;
  mWobble.Step(*mOwner);
  // mScanning comes from ReadDelta here; effect and marks are then worked out locally and never
  // sent.
  ScanStep();
  return true;
}

void EVehicleFunctionFWD::ScanStep() {
  if (mOwner == nullptr) return;
  EScene* scene = EScene::Get();
  // 1. The effect.
  if (mScanning) {
    if (mScanEffect == nullptr) {
      // Made once and kept when scanning ends, so a later scan finds it again and only places it.
      mScanEffect = std::make_unique<DroneScanEffect>(mOwner->GetId());
      if (scene != nullptr) scene->AddDroneScanEffect(mScanEffect.get());
    }
    mScanEffect->Place();
  } else if (mScanEffect != nullptr) {
    mScanEffect->Unplace();
  }
  // 2. Every mark unseen.
  for (auto& [id, mark] : mMarks) mark->mSeen = 0;
  // 3. The objects in the radius.
  SceneGrid* grid = Actor::GetSceneGrid();
  if (mScanning && grid != nullptr && scene != nullptr) {
    const float radius = GetDroneScanRadius();
    const eng::Vec3& at = mOwner->mPosition;
    const eng::Vec4 origin{at.x, at.y, at.z, 1.0f};
    // The results live in the grid and are shared, so they hold only until its next search.
    grid->FindObjects(at.x, at.y, at.z, radius, kScanKinds);
    // Making a mark asks nothing of the grid, so its list is walked in place.
    grid->mResultsInUse = true;
    for (Actor* actor : grid->GetResults()) {
      // The kind test has to stay ahead of the static cast below, which is valid only for game
      // objects. The drone itself is left out, as it stands at the centre of its own search.
      if (actor == nullptr || actor->GetId() <= 0 || actor == mOwner || !IsGameObjectKind(actor->GetKind())) continue;
      auto* object = static_cast<EGenericObject*>(actor);
      const Prototype* prototype = object->GetPrototype();
      // A person is marked with or without fire. Anything else needs fire objects and must not be
      // of class 4; an object without a prototype passes the class test.
      const bool marked = object->GetKind() == AK_PERSON ||
                          (object->HasFireObjects() && (prototype == nullptr || prototype->GetType() != kUnmarkedClass));
      if (!marked || (object->mPosition - at).Length() > radius) continue;
      // The lookup creates an empty entry for a new identifier. It has to be filled at once, since
      // the steps after the loop use every mark without a null test.
      std::unique_ptr<DroneScanSign>& mark = mMarks[object->GetId()];
      if (mark == nullptr) mark = std::make_unique<DroneScanSign>(*object, origin);
      mark->mSeen = 1;
    }
    // The loop skips objects with continue and has no early way out, so the flag is cleared on
    // every path. A return added inside would leave the grid marked as in use.
    grid->mResultsInUse = false;
  }
  // 4. The marks of objects not seen go.
  std::erase_if(mMarks, [](const auto& entry) { return entry.second->mSeen == 0; });
  // 5. The rest follow the sweep.
  const float sweep = mScanEffect != nullptr ? mScanEffect->mRayAngle : 0.0f;
  for (auto& [id, mark] : mMarks) mark->Update(sweep);
}

bool EVehicleFunctionFWD::SerializeTo(BLArchive& archive) {
  mWobble.Write(archive);
  // Whether the drone's flying sound plays (1) or not (0), never its handle.
  archive.WriteInt32(mFlyingSound > 0 ? 1 : 0);
  // mScanning is not stored, as the next Update derives it from mLaunched and the action list.
  archive.WriteBool(mLaunched);
  return !archive.HasFailed();
}

bool EVehicleFunctionFWD::SerializeFrom(BLArchive& archive) {
  DroneWobble wobble;
  if (!wobble.Read(archive)) return false;
  int32_t sound = 0;
  bool launched = false;
  archive.ReadInt32(sound);
  archive.ReadBool(launched);
  if (archive.HasFailed()) return false;
  // Reached only with a complete record, so wobble, launched flag and sound change together or not
  // at all.
  mWobble = wobble;
  mLaunched = launched;
  // A stored handle names a sound of the run that saved: above 0 it was playing and starts anew.
  StopFlyingSound(mOwner, mFlyingSound);
  if (sound > 0 && !IsReadingShadowCopy()) StartFlyingSound(mOwner, mFlyingSound, kFlyingSound);
  return true;
}

int EVehicleFunctionFWD::WriteDelta(BLArchive& archive, int mode) {
  auto* shadow = dynamic_cast<EVehicleFunctionFWD*>(GetShadowFunction());
  // The whole || is the condition: 2 for a missing shadow or a changed flag, else 0. Only
  // mScanning is compared because it is all that UpdateOnClient needs from the other side.
  if (mode != DM_WRITE) return shadow == nullptr || shadow->mScanning != mScanning ? 2 : 0;
  return WriteFlag(archive, mScanning, shadow != nullptr ? &shadow->mScanning : nullptr) ? 1 : 0;
}

bool EVehicleFunctionFWD::ReadDelta(BLArchive& archive) {
  // Starts from the present value, which ReadFlag leaves alone when the flag was sent as
  // unchanged.
  bool scanning = mScanning;
  ReadFlag(archive, scanning);
  if (archive.HasFailed()) return false;
  mScanning = scanning;
  return true;
}
