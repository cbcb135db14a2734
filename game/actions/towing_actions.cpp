// Loading up, towing home, unloading and stowing a drone on its carrier.
#include "game/actions/towing_actions.h"

#include <cmath>
#include <string>

#include "audio/soundsystem.h"
#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/pathcheck.h"
#include "engine/render/model_entity.h"
#include "game/actions/action_list.h"
#include "game/actions/action_reading.h"
#include "game/actions/anim_actions.h"
#include "game/actions/boarding_actions.h"
#include "game/actions/find_path.h"
#include "game/actions/fly_to.h"
#include "game/actions/return_actions.h"
#include "game/actions/small_actions.h"
#include "game/actions/visibility_actions.h"
#include "game/missions/mission.h"
#include "game/objects/child_part.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/function_drones.h"
#include "game/vehicles/function_tfmb.h"
#include "game/vehicles/vehicle.h"
#include "particles/particle_effect.h"

namespace towing {

namespace {

// Answers IsKnownUnit while no other lookup is installed. The entry is needed just for the call;
// its contents are dropped and only the yes or no is passed on.
bool AskSessionForUnit(const BLWString& unitName) {
  SceneGameSession::VehicleUnitEntry entry;
  return GetSceneGameSession().FindVehicleUnit(unitName.ToNarrow(), entry);
}

// Never null: it starts at the session lookup and SetUnitLookup puts that back when given null, so
// IsKnownUnit calls it without a check.
UnitLookup gTowingUnitLookup = &AskSessionForUnit;
// May be null, so ChangeTowTruckModel tests it before sending.
ModelChangeSender gTowingModelSender = nullptr;

constexpr int kTowModelEnding = 6;  // ".MODEL"

// The ending is cut by length and not compared, so the prototype name must really end in six
// characters that may go. "truck.MODEL" has 11 characters, keeps the first 5 and becomes "truck"
// or, with the suffix "2", "truck2". An empty result tells the caller that no name could be made.
BLWString TowModelName(const BLWString& prototypeModel, const char16_t* suffix) {
  const int length = prototypeModel.GetLength();
  if (length <= kTowModelEnding) return BLWString();
  std::u16string name(prototypeModel.GetText(), static_cast<size_t>(length - kTowModelEnding));
  name += suffix;
  // The name comes from prototype data: one that leaves its device is refused.
  if (!BLUrlStaysInDevice(name.c_str())) return BLWString();
  return BLWString(name.c_str());
}

}  // namespace

BLWString EmptyModelName(const BLWString& prototypeModel) { return TowModelName(prototypeModel, u""); }
BLWString LoadedModelName(const BLWString& prototypeModel) { return TowModelName(prototypeModel, u"2"); }

// A truck without a prototype gives an empty source name, which yields an empty model name and so
// ends in the console line instead of a reload.
void ChangeTowTruckModel(EGenericObject& truck, bool loaded) {
  const Prototype* prototype = truck.GetPrototype();
  const BLWString source = prototype != nullptr ? prototype->mModelName : BLWString();
  const BLWString name = loaded ? LoadedModelName(source) : EmptyModelName(source);
  if (name.IsEmpty()) {
    BLConsolePrintf("!Tow truck %d keeps its model: no %s model can be made from \"%s\"", truck.GetId(),
                    loaded ? "loaded" : "empty", source.ToNarrow().GetText());
  } else {
    truck.ReloadModelW(name.GetText());
    // The child parts are reloaded after the model itself, and just for vehicles; another kind of
    // object gets the new model alone.
    if (auto* vehicle = dynamic_cast<EVehicle*>(&truck)) vehicle->ReloadChildren();
  }
  // Sent whether or not the local model could be changed: peers receive the wanted state, not the
  // outcome here.
  if (GetSceneGameSession().IsHostingPeers() && gTowingModelSender != nullptr)
    gTowingModelSender(truck.GetId(), loaded ? 1 : 0);
}

// Reads the heading from where the rotation takes the x axis. With x = 0 and y = -1, atan2 gives
// -π/2, and adding a full turn makes it 3π/2, about 4.712.
float MatrixYawAngle(const eng::Mat3& rotation) {
  const float x = rotation(0, 0);
  const float y = rotation(1, 0);
  // A nearly vertical axis has almost no ground direction, and atan2 would turn its rounding noise
  // into an arbitrary heading.
  if (std::sqrt(x * x + y * y) < 0.0001f) return 0.0f;
  constexpr float kTwoPi = 6.28318530718f;
  float yaw = std::atan2(y, x);
  if (yaw < 0.0f) yaw += kTwoPi;
  // A tiny negative angle plus a full turn can round to exactly 2π in float; this brings it back
  // to 0 and keeps the upper bound exclusive.
  if (yaw >= kTwoPi) yaw -= kTwoPi;
  return yaw;
}

// Null does not clear the lookup but restores the session's answer.
void SetUnitLookup(UnitLookup lookup) { gTowingUnitLookup = lookup != nullptr ? lookup : &AskSessionForUnit; }
bool IsKnownUnit(const BLWString& unitName) { return gTowingUnitLookup(unitName); }
void SetModelChangeSender(ModelChangeSender sender) { gTowingModelSender = sender; }

}  // namespace towing

namespace {

// Negative identifiers stand for no object. Callers look the object up again on each update
// instead of keeping the pointer, so an object that has left the scene shows up as null.
EGenericObject* TowingObject(int32_t id) {
  const EScene* scene = EScene::Get();
  return scene != nullptr && id >= 0 ? scene->FindGenericObject(id) : nullptr;
}

EVehicle* TowingVehicle(EGenericObject* object) { return dynamic_cast<EVehicle*>(object); }

// Null for a null object, for anything that is no vehicle, and for a vehicle whose function is not
// a carrier, so callers can test the result alone.
EVehicleFunctionCarrier* TowingCarrierOf(EGenericObject* object) {
  EVehicle* vehicle = TowingVehicle(object);
  return vehicle != nullptr ? dynamic_cast<EVehicleFunctionCarrier*>(vehicle->GetFunction()) : nullptr;
}

// Neither pinned (bit 31) nor reserved for helicopters (bit 30).
bool TowingTakable(const EGenericObject& object) { return !object.HasFlag(OF_BLOCKED | OF_FLAG_30); }

// The gap between the two outlines: centres 600 apart with radii 60 and 80 give 460, which is
// within kLoadReach but beyond kTowReach. The result is negative when the outlines overlap.
float TowingEdgeDistance(const EGenericObject& a, const EGenericObject& b) {
  return (a.mPosition - b.mPosition).Length() - a.GetRadius2D() - b.GetRadius2D();
}

void TowingSound(const EGenericObject& at, const char16_t* sound) {
  if (ESoundSystem* sounds = ESoundSystem::Get())
    sounds->PlaySample3D(sound, at.mPosition.x, at.mPosition.y, at.mPosition.z, false);
}

// Objects that are no vehicles are passed over silently, so callers need not test the kind first.
void TowingDoor(EGenericObject& owner, bool open, float value) {
  EVehicle* vehicle = TowingVehicle(&owner);
  if (vehicle == nullptr) return;
  if (open) {
    vehicle->OpenDoor(towing::kLoadingDoor, value, nullptr);
  } else {
    vehicle->CloseDoor(towing::kLoadingDoor, value, nullptr);
  }
}

// Removed from the scene once the tick is over (the mission hears of it now).
void TowingRemove(EGenericObject& object) {
  object.OnRemove();
  if (EScene* scene = EScene::Get()) scene->RemoveActorAfterTick(object.GetId());
}

// A unit takes a pushed action unless its current one may not be interrupted.
bool TowingTakesAction(const EGenericObject& unit) {
  const EAction* head = unit.GetActionList().GetCurrent();
  return head == nullptr || head->IsInterruptible();
}

// The mission hears that the object linked to the load is free; the link is undone.
void TowingFreeLinked(EGenericObject& load) {
  if (!load.mLinkEnabled) return;
  EGenericObject* linked = load.FindLinkedObject();
  if (linked == nullptr) return;
  linked->ClearBlocked();
  // Cleared before the mission is told. A later call for the same load returns at the first check,
  // so the mission is not told twice.
  load.mLinkEnabled = false;
  if (EMission* mission = RunningMission()) mission->OnPickedUp(linked);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// EActionLoadUp

bool EActionLoadUp::Init(EGenericObject* owner, EGenericObject* target) {
  SetOwner(owner);
  // An owner that already has something attached is refused, so a vehicle takes one load at a
  // time. The owner is set even when this fails.
  if (target == nullptr || owner == nullptr || !owner->mAttachedObjects.empty()) return false;
  mTargetId = target->GetId();
  mPhase = 0;
  mTimer = 0.0f;
  mLoadingStarted = false;
  return true;
}

// Checks the target afresh on each update, then hands over to the carrier module's way or the tow
// truck's way. The target must stay takable to the end, since a block set on it midway fails the
// action.
EActionResult EActionLoadUp::Update() {
  EGenericObject* owner = mOwner;
  EGenericObject* target = TowingObject(mTargetId);
  if (owner == nullptr || target == nullptr || !TowingTakable(*target)) return AR_FAILED;
  // A hidden unit (a load already on its way onto the carrier, parked off the map) is not
  // measured.
  if (!target->IsHidden() && !owner->IsHidden() && TowingEdgeDistance(*owner, *target) > towing::kLoadReach)
    return AR_FAILED;
  EGenericObject* loader = owner;
  // Roles start as owner loads target. After the swap below, the load is this action's owner and
  // the loader is its target, so the code further down must use these two and not mOwner.
  EGenericObject* load = target;
  // A wheel loader ordered onto the low loader is loaded by it.
  if (owner->GetVehicleTypeId() == towing::kWheelLoaderType) std::swap(loader, load);
  const int32_t type = loader->GetVehicleTypeId();
  // Type and module must both fit. A vehicle of these types without a carrier module is handled
  // like a tow truck.
  if ((type == towing::kBoatTransporterType || type == towing::kLowLoaderType) && TowingCarrierOf(loader) != nullptr)
    return UpdateCarrier(*TowingVehicle(loader), *load);
  return UpdateTow(*loader, *load);
}

// Polled until the module reports a load. The first update finds it idle and starts it, later ones
// find it busy and keep running, and the one that finds it loaded finishes. A load with passengers
// or transported persons, or one that gets wrecked on the way, fails the action.
EActionResult EActionLoadUp::UpdateCarrier(EVehicle& loader, EGenericObject& load) {
  EVehicle* vehicle = TowingVehicle(&load);
  if (vehicle == nullptr || vehicle->IsWrecked() || vehicle->GetPassengerCount() > 0 ||
      vehicle->GetTransportedCount() > 0)
    return AR_FAILED;
  EVehicleFunctionCarrier& carrier = *TowingCarrierOf(&loader);
  // The load is tested again because Update tested the target, which after a swap is the loader.
  if (!carrier.IsLoaded() && carrier.CanUpload(vehicle) && TowingTakable(load)) {
    // Start is called just from idle, so a module at work is not started over. One that fell back
    // to idle without its load is started again.
    if (carrier.mState == EVehicleFunctionCarrier::kIdle) {
      if (!carrier.Start(true, vehicle)) return AR_FAILED;
      mLoadingStarted = true;
    }
    return AR_RUNNING;
  }
  // A carrier that was already loaded before this action began is a failure and must not pass for
  // this action's success.
  if (!mLoadingStarted || !carrier.IsLoaded()) return AR_FAILED;
  if (carrier.IsBoatTransporter()) {
    boarding::AddToSelectionHint(loader, load);
    boarding::RemoveFromSelection(load);
  }
  // The load lives on as the carrier's model: the separate object goes. A wheel loader that was
  // ordered onto the low loader runs this very action, which ends here and may give way.
  load.SetFlag(OF_BLOCKED);
  // The constructor made this action uninterruptible, and here it is the load's own current
  // action. Without the change TowingTakesAction would say no and the wheel loader would remain
  // beside its image on the carrier.
  if (&load == mOwner) SetInterruptible(true);
  if (TowingTakesAction(load)) load.PushAction<EActionDeleteOwner>(APM_REPLACE);
  return AR_FINISHED;
}

// Phase 0 checks the load and opens the door, phase 1 waits and hooks, phase 2 waits again and
// queues the trip home. The timer grows in all phases and is set back where a wait begins: with
// ticks of 0.5 s the fourth update after that reaches 2.0 and goes on.
EActionResult EActionLoadUp::UpdateTow(EGenericObject& loader, EGenericObject& load) {
  mTimer += GetSceneGameSession().GetTickLength();
  switch (mPhase) {
    case 0: {
      // Tested once at the start. Later updates are bound just by the wider kLoadReach in Update,
      // so a small shift during the door wait does not fail the loading.
      if (TowingEdgeDistance(loader, load) > towing::kTowReach) return AR_FAILED;
      // Vehicles carry no held-by-ladder mark of their own: only enterable houses are held.
      if (load.GetKind() == AK_VEHICLE && (load.IsBurning() || load.mContainerID >= 0)) return AR_FAILED;
      if (loader.GetKind() == AK_VEHICLE) {
        TowingDoor(loader, true, towing::kDoorValue);
        mTimer = 0.0f;
        TowingSound(loader, towing::kTowSound);
        mPhase = 1;
      } else {
        mPhase = 2;
      }
      // The player loses control already while the door opens if the load is a vehicle that will
      // be driven home. For a plain object this happens in DriveHome.
      if (load.GetKind() == AK_VEHICLE && !load.mTransportWreck && boarding::IsSinglePlayerCampaign())
        loader.SetControllable(false, false);
      return AR_RUNNING;
    }
    case 1:
      if (mTimer < towing::kDoorSeconds) return AR_RUNNING;
      return Hook(loader, load);
    case 2:
      if (mTimer < towing::kDoorSeconds) return AR_RUNNING;
      return DriveHome(loader, load);
    default: return AR_FAILED;
  }
}

EActionResult EActionLoadUp::Hook(EGenericObject& loader, EGenericObject& load) {
  // Another loader may have hooked the load while the door was opening. The door is closed again
  // and nothing is attached.
  if (load.mAttachedToID > 0) {
    TowingDoor(loader, false, towing::kDoorValue);
    return AR_FAILED;
  }
  loader.AttachObject(&load);
  if (EMission* mission = RunningMission()) mission->OnLoadedUp(&load);
  // Hiding also exempts the load from the distance check in Update during the second door wait.
  load.Hide();
  boarding::RemoveFromSelection(load);
  if (loader.GetVehicleTypeId() == towing::kTowTruckType) towing::ChangeTowTruckModel(loader, true);
  if (loader.GetKind() != AK_VEHICLE) return AR_FAILED;
  TowingDoor(loader, false, towing::kDoorValue);
  // The tag runs at once (in front of this action), so the mission hears of the load before the
  // loading goes on.
  const char* name = load.GetName().GetText();
  // A load named "car01" gives the tag "loadup_car01"; a null name leaves the bare prefix.
  const std::string tag = std::string(towing::kLoadUpTagPrefix) + (name != nullptr ? name : "");
  loader.PushAction<EActionTag>(APM_NEXT, tag.c_str());
  mTimer = 0.0f;
  mPhase = 2;
  // The load is attached by now, so an interruption costs just the rest of the door wait and the
  // trip home.
  SetInterruptible(true);
  return AR_RUNNING;
}

// Queues the whole round trip behind this action and ends. Outside the single-player campaign, and
// for a load marked as transport wreck, the truck stays where it is with its load.
EActionResult EActionLoadUp::DriveHome(EGenericObject& loader, EGenericObject& load) {
  if (load.GetKind() != AK_VEHICLE && load.GetKind() != AK_OBJECT) return AR_FINISHED;
  if (!boarding::IsSinglePlayerCampaign() || load.mTransportWreck) return AR_FINISHED;
  EVehicle* truck = TowingVehicle(&loader);
  if (truck == nullptr) return AR_FINISHED;
  truck->SetControllable(false, false);
  if (load.GetKind() == AK_VEHICLE) boarding::RemoveFromSelection(*truck);
  // Read before the trip begins, so that it is the heading at the loading place, to which the last
  // drive returns.
  const float heading = towing::MatrixYawAngle(truck->mTargetRotation);
  // The order of these appended actions is the journey itself. The unloading must follow the
  // return to base, because EActionUnload delivers off the map but sets the load down again while
  // the truck is still inside the map area.
  truck->PushAction<EActionReturnToBase>(APM_APPEND);
  // The value matters to the boat transporter alone; -1 is what the other push operations give.
  truck->PushAction<EActionUnload>(APM_APPEND, -1);
  truck->PushAction<EActionWait>(APM_APPEND, truck->mRedeployDelay);
  truck->PushAction<EActionShowIfNotColliding>(APM_APPEND);
  if (truck->IsHelicopter()) {
    truck->PushAction<EActionFlyTo>(APM_APPEND, truck->mTargetPosition, true, heading);
  } else {
    truck->PushAction<EActionFindPath>(APM_APPEND, truck->mTargetPosition, heading);
  }
  truck->PushAction<EActionUnitArrived>(APM_APPEND, 1);
  return AR_FINISHED;
}

// Runs after success as well as after an abort: it frees the linked object, stops a module still
// at work and closes the door of an aborted loading.
void EActionLoadUp::OnEnd(bool aborted) {
  EGenericObject* target = TowingObject(mTargetId);
  if (target != nullptr) TowingFreeLinked(*target);
  EGenericObject* loader = mOwner;
  EGenericObject* load = target;
  // The same swap as in Update. If the target is gone, a wheel loader's loader becomes null here,
  // and TowingCarrierOf answers null for it.
  if (loader != nullptr && loader->GetVehicleTypeId() == towing::kWheelLoaderType) std::swap(loader, load);
  if (EVehicleFunctionCarrier* carrier = TowingCarrierOf(loader)) {
    const bool loading = carrier->mState != EVehicleFunctionCarrier::kIdle && carrier->mLoadId >= 0;
    // A boat transporter is stopped just while its boat can still be found; another carrier is
    // stopped even when the load is gone.
    if (loading && (!carrier->IsBoatTransporter() || TowingVehicle(load) != nullptr))
      carrier->AbortUpload(TowingVehicle(load));
  }
  // Uses 0 as the door value instead of the usual kDoorValue.
  if (aborted && mOwner != nullptr) TowingDoor(*mOwner, false, 0.0f);
}

EActionInfo& EActionLoadUp::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mTargetId);
  return out;
}

// SerializeFrom must read the fields in exactly this order; moving one makes it take the wrong
// bytes for the rest.
bool EActionLoadUp::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mTargetId);
  archive.WriteInt32(mPhase);
  archive.WriteFloat(mTimer);
  archive.WriteBool(mLoadingStarted);
  return !archive.HasFailed();
}

// Values go into locals first and reach the members when all have been read, so a failed read
// leaves this class's fields unchanged. The phase is bounded by kLastPhase, which must grow along
// with the switch in UpdateTow.
bool EActionLoadUp::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t target = -1, phase = 0;
  float timer = 0.0f;
  bool started = false;
  archive.ReadInt32(target);
  if (!action_reading::ReadPhase(archive, phase, kLastPhase) || !action_reading::ReadFinite(archive, timer)) return false;
  archive.ReadBool(started);
  if (archive.HasFailed()) return false;
  mTargetId = target;
  mPhase = phase;
  mTimer = timer;
  mLoadingStarted = started;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionUnload

bool EActionUnload::Init(EGenericObject* owner, int32_t value) {
  SetOwner(owner);
  mValue = value;
  mPhase = 0;
  mTimer = 0.0f;
  return true;
}

// The place decides before the type: off the map any owner delivers in a single update, inside it
// the carriers go through their module and the rest through DropLoad.
EActionResult EActionUnload::Update() {
  EGenericObject* owner = mOwner;
  if (owner == nullptr) return AR_FAILED;
  if (!owner->IsInMapArea()) return Deliver(*owner);
  const int32_t type = owner->GetVehicleTypeId();
  if ((type == towing::kBoatTransporterType || type == towing::kLowLoaderType) && TowingCarrierOf(owner) != nullptr)
    return UnloadCarrier(*TowingVehicle(owner), type == towing::kBoatTransporterType);
  return DropLoad(*owner);
}

EActionResult EActionUnload::Deliver(EGenericObject& owner) {
  EMission* mission = RunningMission();
  if (EVehicle* vehicle = TowingVehicle(&owner)) {
    // A copy, because persons are taken off the vehicle inside the loop.
    const std::vector<int32_t> seats = vehicle->GetTransported();
    const EScene* scene = EScene::Get();
    for (int32_t id : seats) {
      auto* person = scene != nullptr && id > 0 ? dynamic_cast<EPerson*>(scene->FindPerson(id)) : nullptr;
      if (person == nullptr) continue;
      // The mission is told first, while the person is still on board and in the scene.
      if (mission != nullptr) mission->OnUnloaded(vehicle, person);
      vehicle->RemoveTransported(person);
      TowingRemove(*person);
    }
  }
  if (!owner.mAttachedObjects.empty()) {
    EGenericObject* load = TowingObject(owner.mAttachedObjects.front());
    if (load != nullptr) {
      load->SetAttachedTo(nullptr);
      owner.DetachObject(load);
      TowingRemove(*load);
    } else {
      // An identifier that no longer leads to an object is dropped, since a list that is not empty
      // would make EActionLoadUp::Init refuse the vehicle's next load.
      owner.mAttachedObjects.pop_front();
    }
  }
  if (owner.GetVehicleTypeId() == towing::kTowTruckType) towing::ChangeTowTruckModel(owner, false);
  return AR_FINISHED;
}

// Starts the module in phase 0 and then watches it. The first update with a ready carrier calls
// Start and moves to phase 1, later ones run while it is loaded and busy, and the action finishes
// once the load is off.
EActionResult EActionUnload::UnloadCarrier(EVehicle& owner, bool boat) {
  EVehicleFunctionCarrier& carrier = *TowingCarrierOf(&owner);
  const bool busy = carrier.mState != EVehicleFunctionCarrier::kIdle;
  // Once this action has started the module's unloading, its end is the action's end: the
  // emptied carrier can no longer unload, which is no failure.
  if (mPhase == 0 && !carrier.CanUnload()) return AR_FAILED;
  if (carrier.IsLoaded() && busy) return AR_RUNNING;
  if (!carrier.IsLoaded()) return AR_FINISHED;
  // Reached when the module was started but stands idle with the load still on it. It is started
  // once more, provided it can unload.
  if (mPhase != 0 && !carrier.CanUnload()) return AR_FAILED;
  // The boat's own object was deleted when it was loaded, so its unit is identified by the name
  // the carrier keeps.
  if (boat && !towing::IsKnownUnit(carrier.mUnitName)) return AR_FAILED;
  if (!carrier.Start(false, nullptr, boat ? mValue : -1)) return AR_FAILED;
  mPhase = 1;
  if (!boat) TowingSound(owner, towing::kLowLoaderSound);
  return AR_RUNNING;
}

// Opens the door, waits, sets the first attached load down behind the truck, closes the door and
// waits again. With nothing on board the door still opens and closes and the action finishes.
EActionResult EActionUnload::DropLoad(EGenericObject& owner) {
  mTimer += GetSceneGameSession().GetTickLength();
  switch (mPhase) {
    case 0:
      if (owner.GetKind() == AK_VEHICLE) {
        TowingDoor(owner, true, towing::kDoorValue);
        mPhase = 1;
        mTimer = 0.0f;
      } else {
        mPhase = 2;
      }
      return AR_RUNNING;
    case 1: {
      if (mTimer < towing::kDoorSeconds) return AR_RUNNING;
      EGenericObject* load = owner.mAttachedObjects.empty() ? nullptr : TowingObject(owner.mAttachedObjects.front());
      if (load != nullptr) {
        // Loosened for the collision test below and attached again if the place is taken.
        // DetachObject follows only once the place has proved free.
        load->SetAttachedTo(nullptr);
        // Starts at the truck's own position, which is what remains if the call leaves the point
        // unchanged.
        eng::Vec4 point{owner.mPosition.x, owner.mPosition.y, owner.mPosition.z, 1.0f};
        owner.GetApproachPoint(point, load, towing::kDropApproachKind, nullptr);
        const eng::Vec3 at{point.x, point.y, point.z};
        constexpr float kHalfTurn = 3.14159265359f;
        // Multiplied on the right, so the half turn is about the truck's own vertical axis and the
        // load faces the opposite way.
        const eng::Mat3 rotation = owner.mRotation * eng::RotationZ(kHalfTurn);
        if (load->TestCollisionAt(at, rotation)) {
          // The drop point is taken: the load stays on board.
          load->SetAttachedTo(&owner);
          if (owner.GetKind() != AK_VEHICLE) return AR_FAILED;
          // A blocked drop place ends as finished, not failed. Whether the load came off shows in
          // the attachment and not in the result.
          return CloseAndWait(owner);
        }
        load->Show();
        load->SetHeightOffset(0.0f);
        load->SetTransformAndPlace(at, rotation);
        owner.DetachObject(load);
        // Inside this branch on purpose: a truck whose load stayed on board keeps its loaded
        // model.
        if (owner.GetVehicleTypeId() == towing::kTowTruckType) towing::ChangeTowTruckModel(owner, false);
      }
      if (owner.GetKind() != AK_VEHICLE) return AR_FAILED;
      return CloseAndWait(owner);
    }
    case 2: return mTimer >= towing::kDoorSeconds ? AR_FINISHED : AR_RUNNING;
    default: return AR_FAILED;
  }
}

// By now the load is either on the ground or attached again, so an interruption leaves nothing
// half done.
EActionResult EActionUnload::CloseAndWait(EGenericObject& owner) {
  TowingDoor(owner, false, towing::kDoorValue);
  mPhase = 2;
  SetInterruptible(true);
  mTimer = 0.0f;
  return AR_RUNNING;
}

bool EActionUnload::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mPhase);
  archive.WriteFloat(mTimer);
  archive.WriteInt32(mValue);
  return !archive.HasFailed();
}

// As with loading, members change just after a complete read; the order is phase, timer, value.
bool EActionUnload::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t phase = 0, value = -1;
  float timer = 0.0f;
  if (!action_reading::ReadPhase(archive, phase, kLastPhase) || !action_reading::ReadFinite(archive, timer)) return false;
  archive.ReadInt32(value);
  if (archive.HasFailed()) return false;
  mPhase = phase;
  mTimer = timer;
  mValue = value;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionLoadUpIntoVehicle

namespace {

// Finds the first child named "drone" in any letter case. The name is lowered before comparing, so
// kMountChild must itself stay in lower case. The result belongs to the prototype and may be null.
const PrototypeChild* TowingMountChild(const EGenericObject& carrier) {
  const Prototype* prototype = carrier.GetPrototype();
  if (prototype == nullptr) return nullptr;
  for (const PrototypeChild* child : prototype->mChildren) {
    if (child == nullptr) continue;
    BLWString name(child->mName);
    name.MakeLower();
    if (name == EActionLoadUpIntoVehicle::kMountChild) return child;
  }
  return nullptr;
}

// The drone model on the carrier shows again: drawn, traced, its effect's lights on.
void TowingShowMount(EGenericObject& carrier) {
  // The prototype gives the child's identifier, which then finds the part on this particular
  // carrier. If either is missing, nothing changes.
  const PrototypeChild* child = TowingMountChild(carrier);
  auto* node = child != nullptr ? carrier.mChildren.Find(child->mId) : nullptr;
  if (node == nullptr || node->mValue == nullptr) return;
  EChildPart& part = *node->mValue;
  part.visible = true;
  part.traceAccuracy = 7;
  if (auto* shown = dynamic_cast<eng::ModelEntity*>(part.entity)) shown->SetVisibleBitmask(1);
  if (ParticleEffect* effect = GetChildPartEffect(part)) effect->SetLightsVisible(true);
}

}  // namespace

bool EActionLoadUpIntoVehicle::Init(EGenericObject* owner, EGenericObject* carrier) {
  SetOwner(owner);
  if (carrier == nullptr || owner == nullptr || !owner->mAttachedObjects.empty()) return false;
  mCarrierId = carrier->GetId();
  mPhase = 0;
  mLandingHeight = 0.0f;
  mTargetYaw = 0.0f;
  return true;
}

// Takes one step per update: fly over the mount, turn, sink, play the landing animation, stow. The
// carrier is checked before each step, so one that is wrecked or blocked during the descent ends
// the action and hands control of the drone back.
EActionResult EActionLoadUpIntoVehicle::Update() {
  EGenericObject* owner = mOwner;
  if (owner == nullptr) return AR_FAILED;
  const EScene* scene = EScene::Get();
  auto* carrier = scene != nullptr && mCarrierId >= 0 ? dynamic_cast<EGenericObject*>(scene->FindVehicle(mCarrierId))
                                                      : nullptr;
  if (carrier == nullptr || carrier->IsWrecked() || !TowingTakable(*carrier)) {
    owner->SetControllable(true, false);
    return AR_FAILED;
  }
  switch (mPhase) {
    case 0: Approach(*carrier); return AR_RUNNING;
    case 1: Turn(); return AR_RUNNING;
    case 2: Descend(); return AR_RUNNING;
    case 3:
      if (carrier->GetVehicleTypeId() == towing::kFireDroneCarrierType) {
        carrier->SetAnimation(BLString("x_stop"), true, true, true);
        // The switch runs at once, in front of whatever the carrier does.
        carrier->PushAction<EActionSwitchAnim>(APM_NEXT, "none");
      }
      owner->SetAnimation(BLString("stop"), true, true, false);
      mPhase = 4;
      return AR_RUNNING;
    case 4:
      // Asked from the update after the animation was set, and the drone is hidden only when it
      // has played out.
      if (!owner->IsAnimationDone()) return AR_RUNNING;
      Stow(*carrier);
      return AR_FINISHED;
    default: return AR_FAILED;
  }
}

// Works out the landing place and heading from the mount child. Without such a child the drone
// goes to the carrier's own origin and heading.
void EActionLoadUpIntoVehicle::Approach(EGenericObject& carrier) {
  EGenericObject& owner = *mOwner;
  eng::Vec3 offset{0.0f, 0.0f, 0.0f};
  eng::Mat3 mount = carrier.mRotation;
  if (const PrototypeChild* child = TowingMountChild(carrier)) {
    offset = {child->mPosition.x, child->mPosition.y, child->mPosition.z};
    mount = carrier.mRotation * child->mRotation;
  }
  mTargetYaw = towing::MatrixYawAngle(mount);
  owner.SetCollision(false);
  // The mount offset is in the carrier's frame and must be turned with it. An offset of (0, -200,
  // 150) on a carrier turned by 90 degrees becomes (200, 0, 150) from its position.
  const eng::Vec3 landing = carrier.mPosition + carrier.mRotation * offset;
  // Taken once. Turn and Descend use the stored yaw and height and do not follow a carrier that
  // moves afterwards.
  mLandingHeight = landing.z;
  SceneGrid* grid = Actor::GetSceneGrid();
  // The flight height counts from the ground under the mount and not from the mount itself: over
  // ground at 20 the drone flies at 420, the fire drone at 1020. Without a grid the mount's height
  // serves as the ground.
  const float ground = grid != nullptr ? grid->GetGroundHeight(landing) : landing.z;
  const float above =
      owner.GetVehicleTypeId() == towing::kFireDroneType ? kFireDroneApproachHeight : kApproachHeight;
  // The flight over the mount runs first; the turn and descent follow it.
  owner.MoveTo(APM_NEXT, {landing.x, landing.y, ground + above, 1.0f});
  mPhase = 1;
}

// Turns by at most kYawStep per update and takes the exact target for the last step. From 0.2 to
// 1.0 the yaw goes 0.5, 0.8, 1.0, so three updates are needed.
void EActionLoadUpIntoVehicle::Turn() {
  EGenericObject& owner = *mOwner;
  constexpr float kTwoPi = 6.28318530718f;
  float yaw = towing::MatrixYawAngle(owner.mRotation);
  const float difference = mTargetYaw - yaw;
  if (std::fabs(difference) <= kYawStep) {
    yaw = mTargetYaw;
    mPhase = 2;
  } else {
    yaw += difference > 0.0f ? kYawStep : -kYawStep;
  }
  if (yaw >= kTwoPi) yaw -= kTwoPi;
  // The rotation is rebuilt from the yaw alone, which levels out any tilt left from the flight.
  owner.SetTransform(owner.mPosition, eng::RotationZ(yaw));
}

void EActionLoadUpIntoVehicle::Descend() {
  EGenericObject& owner = *mOwner;
  if (owner.mPlacement != 0) owner.SetPlacement(0);
  eng::Vec3 position = owner.mPosition;
  const float above = position.z - mLandingHeight;
  float step = kDescentStep;
  // Slows in proportion to the height left: 8 at 150, 4.2 at 75, close to 0.4 just above the
  // mount. Without the least share the step would shrink toward zero and the drone would creep
  // without landing.
  if (above < kSlowHeight) step *= (1.0f - kLeastDescentShare) * above / kSlowHeight + kLeastDescentShare;
  position.z -= step;
  // Clamps the last step to the exact height. A drone that starts below the mount is lifted onto
  // it in its first update.
  if (position.z <= mLandingHeight) {
    position.z = mLandingHeight;
    mPhase = 3;
  }
  owner.SetHeightOffset(position.z);
  owner.SetTransform(position, owner.mRotation);
}

// Swaps the real drone for the carrier's own drone model: the drone is attached and hidden, and
// the mount part is shown in its place. Both units are then given back to the player.
void EActionLoadUpIntoVehicle::Stow(EGenericObject& carrier) {
  EGenericObject& owner = *mOwner;
  owner.SetAnimation(BLString("idle"), true, true, false);
  carrier.AttachObject(&owner);
  owner.Hide();
  boarding::RemoveFromSelection(owner);
  TowingShowMount(carrier);
  if (EVehicle* drone = TowingVehicle(&owner)) {
    EVehicleFunction* module = drone->GetFunction();
    // Just one of the two casts can fit the usual drone; a vehicle with another function, or with
    // none, passes both untouched.
    if (auto* police = dynamic_cast<EVehicleFunctionSEKD*>(module)) police->SetLaunched(false);
    if (auto* fire = dynamic_cast<EVehicleFunctionFWD*>(module)) fire->SetLaunched(false);
  }
  carrier.CancelCommandModes(true);
  owner.SetControllable(true, false);
  carrier.SetControllable(true, false);
  carrier.SetAnimation(BLString("stop"), true, true, true);
  // Appended, so it runs after what the carrier still has queued, unlike the switch in phase 3,
  // which goes in front.
  carrier.PushAction<EActionSwitchAnim>(APM_APPEND, "none");
}

EActionInfo& EActionLoadUpIntoVehicle::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mCarrierId);
  return out;
}

bool EActionLoadUpIntoVehicle::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mCarrierId);
  archive.WriteInt32(mPhase);
  archive.WriteFloat(mLandingHeight);
  archive.WriteFloat(mTargetYaw);
  return !archive.HasFailed();
}

// The carrier's identifier is taken unchecked, because Update fails on a negative or unknown one.
// Phase, height and yaw are checked here, since the movement steps use them directly.
bool EActionLoadUpIntoVehicle::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t carrier = -1, phase = 0;
  float height = 0.0f, yaw = 0.0f;
  archive.ReadInt32(carrier);
  if (!action_reading::ReadPhase(archive, phase, kLastPhase) || !action_reading::ReadFinite(archive, height) ||
      !action_reading::ReadFinite(archive, yaw))
    return false;
  mCarrierId = carrier;
  mPhase = phase;
  mLandingHeight = height;
  mTargetYaw = yaw;
  return true;
}
