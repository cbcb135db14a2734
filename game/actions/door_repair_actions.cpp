// Splintering and opening doors, repairing and examining vehicles, scouting houses and the area;
// the helpers the technical actions share (axis rotations, the fall search).
#include <cmath>
#include <memory>

#include "audio/registry.h"
#include "baselib/archive.h"
#include "baselib/console.h"
#include "game/actions/action_reading.h"
#include "game/actions/technical_actions.h"
#include "game/actions/unit_action_support.h"
#include "game/objects/object.h"
#include "game/objects/open_house.h"
#include "game/objects/prototype_child.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"
#include "particles/particle_effect.h"
#include "particles/particle_manager.h"
#include "particles/particle_snapshot.h"

namespace technical_actions {

// Axis-angle (Rodrigues) rotation. The axis must have unit length, since nothing here normalises
// it and any other length would also scale or skew the result. For axis (0, 0, 1) and 90 degrees,
// c is 0, s is 1 and t is 1, so the rows are (0, -1, 0), (1, 0, 0) and (0, 0, 1).
eng::Mat3 AxisRotation(const eng::Vec3& axis, float degrees) {
  const float radians = degrees * 3.14159265f / 180.0f;
  const float c = std::cos(radians), s = std::sin(radians), t = 1.0f - c;
  const float x = axis.x, y = axis.y, z = axis.z;
  return eng::Mat3{{t * x * x + c, t * x * y - s * z, t * x * z + s * y,  //
                    t * x * y + s * z, t * y * y + c, t * y * z - s * x,  //
                    t * x * z - s * y, t * y * z + s * x, t * z * z + c}};
}

// Returns the level unit axis a quarter turn from the heading, ready for AxisRotation. Heading 0
// gives (0, 1, 0); a positive angle about it puts (s, 0, c) in the third column, so the upright
// direction tips towards +x, which is the heading itself. Heading 90 gives (-1, 0, 0) and tips
// towards +y.
eng::Vec3 FallAxis(float headingDegrees) {
  const float a = headingDegrees * 3.14159265f / 180.0f;
  return {-std::sin(a), std::cos(a), 0.0f};
}

// Share of the fall completed, growing with the fourth power of time: slow at first, then fast.
// Half the duration gives 0.5^4 = 0.0625. The result is not capped, so a timer past the duration
// gives more than 1.
float FallShare(float timer, float duration) {
  // Written as a negated test so that a NaN duration also counts as a finished fall, along with
  // zero and negative ones; the division below then has a positive divisor.
  if (!(duration > 0.0f)) return 1.0f;
  const float t = timer / duration;
  return t * t * t * t;
}

// Offsets count from the initial heading, not from the previous try. With 10 degree steps, tries 0
// to 35 reach each multiple of 10 degrees once: the even ones go up to +340, the odd ones down to
// -350, which is the same direction as +10. The result is not wrapped into 0 to 360.
float FallSearchHeading(float initial, int attempt) {
  // Each try turns 10 degrees further, alternating sides: +0, -10, +20, -30, ...
  const float offset = kFallSearchStep * static_cast<float>(attempt);
  return attempt % 2 == 0 ? initial + offset : initial - offset;
}

// Switches the scout's view into a house. EActionScout turns it on when the laptop work is done
// and off in OnEnd, whatever phase the scan had reached, so switching off must also suit a house
// that was not switched on.
void SetScanView(EOpenHouse& house, bool on) {
  if (on) {
    house.SetForcedOpen(true, false, false);
  } else {
    // The third argument depends on who is inside at the moment of switching off, not on who was
    // there when the scan began.
    house.SetForcedOpen(false, false, !house.HasPersonsInside());
  }
}

}  // namespace technical_actions

namespace {

// Handle 0 stands for no sound, and a missing registry counts as not running. Callers ask this
// before starting a loop so that a sound still registered is not started twice.
bool TechnicalSoundRuns(int handle) {
  const ASoundRegistry* registry = ASoundRegistry::Get();
  return handle != 0 && registry != nullptr && registry->IsRegistered(handle);
}

// Resolves a stored id afresh for each use, so no house pointer is kept between updates. A
// negative id, a missing scene, an unknown id and an object of another type all give null, and
// callers need just the one test.
EOpenHouse* TechnicalFindOpenHouse(int32_t id) {
  const EScene* scene = EScene::Get();
  return id >= 0 && scene != nullptr ? dynamic_cast<EOpenHouse*>(scene->FindOpenHouse(id)) : nullptr;
}

// Same contract as the house lookup: null covers every way in which the vehicle can't be had.
EVehicle* TechnicalFindVehicle(int32_t id) {
  const EScene* scene = EScene::Get();
  return id >= 0 && scene != nullptr ? dynamic_cast<EVehicle*>(scene->FindVehicle(id)) : nullptr;
}

eng::Vec3 TechnicalDoorPoint(const EOpenHouse& house, int32_t doorId) {
  return eng::Xyz(house.GetDoorPosition(doorId, {0.0f, 0.0f, 0.0f, 1.0f}));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// EActionDoorSplinter

bool EActionDoorSplinter::Init(EGenericObject* house, int32_t doorId) {
  // The owner of this action is the house whose door breaks, not a person.
  if (!SetOwner(house)) return false;
  mDoorId = doorId;
  mTimer = 0.0f;
  return true;
}

EActionResult EActionDoorSplinter::Update() {
  // A timer of exactly zero marks the first update. A record restored with a running timer
  // therefore skips this block and does not break the door or play the sound a second time.
  if (mTimer == 0.0f) {
    auto* house = mOwner != nullptr && mOwner->GetKind() == AK_OPEN_HOUSE ? dynamic_cast<EOpenHouse*>(mOwner) : nullptr;
    if (house == nullptr) {
      BLConsoleLogPrintf("?door splinter action on object that is no open house!");
      return AR_FINISHED;
    }
    const eng::Vec3 door = TechnicalDoorPoint(*house, mDoorId);
    if (ParticleEffect* splinters = mEffect.Create()) {
      // The position is set before the broadcast so that the effect is already at the door when it
      // is passed on.
      splinters->SetPosition(door);
      BroadcastParticleEffect(*splinters);
    }
    house->BreakDoor(mDoorId);
    unit_actions::PlaySoundAt(technical_actions::kDoorDownSound, door);
  }
  // Tests the time gathered by earlier updates, before this tick is added. With a limit of 1
  // second and ticks of 0.25, the fifth update sees 1.0, which is not above the limit, and the
  // sixth sees 1.25 and finishes.
  if (mTimer > technical_actions::kSplinterSeconds) return AR_FINISHED;
  mTimer += GetSceneGameSession().GetTickLength();
  return AR_RUNNING;
}

EActionInfo& EActionDoorSplinter::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mDoorId);
  return out;
}

bool EActionDoorSplinter::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mDoorId);
  archive.WriteFloat(mTimer);
  mEffect.Write(archive);
  return !archive.HasFailed();
}

bool EActionDoorSplinter::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t door = 0;
  float timer = 0.0f;
  archive.ReadInt32(door);
  // The timer must be finite: a NaN would fail both the zero test and the limit test in Update,
  // and the action would run forever. Door and timer wait in locals until all reads have
  // succeeded, so a bad record leaves those two members alone.
  if (archive.HasFailed() || !action_reading::ReadFinite(archive, timer) || !mEffect.Read(archive)) return false;
  mDoorId = door;
  mTimer = timer;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionOpenDoor

bool EActionOpenDoor::Init(EGenericObject* owner, EGenericObject* house, int32_t doorId) {
  // The owner is set even when the order is then refused for want of a house. Whether the house is
  // an enterable one is not tested here; the id lookup in Update settles that.
  SetOwner(owner);
  if (house == nullptr) return false;
  mHouseId = house->GetId();
  mDoorId = doorId;
  return true;
}

// Done in a single update. A door out of reach or locked is reported on the console and still
// gives AR_FINISHED, so the result does not tell whether the door opened.
EActionResult EActionOpenDoor::Update() {
  // A house gone since the order (or never an enterable one) leaves nothing to open.
  EOpenHouse* house = TechnicalFindOpenHouse(mHouseId);
  if (house == nullptr || mOwner == nullptr) return AR_FINISHED;
  // Measured from the owner's edge to the door point in the ground plane, so height plays no part.
  // A distance equal to kDoorReach is still near enough.
  const float distance = mOwner->GetEdgeDistance2DToPoint(TechnicalDoorPoint(*house, mDoorId));
  if (distance > technical_actions::kDoorReach) {
    BLConsolePrint("?door is too far away (%.2f)!", static_cast<double>(distance));
  } else if (house->IsDoorLocked(mDoorId)) {
    BLConsolePrint("door is locked!");
  } else {
    house->OpenDoor(mDoorId);
  }
  return AR_FINISHED;
}

EActionInfo& EActionOpenDoor::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mHouseId);
  out.SetInt(2, mDoorId);
  return out;
}

bool EActionOpenDoor::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mHouseId);
  archive.WriteInt32(mDoorId);
  return !archive.HasFailed();
}

bool EActionOpenDoor::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t house = -1, door = -1;
  // Read in the order SerializeTo writes: house first, then door. Both are plain integers, so a
  // swap would go unnoticed by the archive.
  archive.ReadInt32(house);
  archive.ReadInt32(door);
  if (archive.HasFailed()) return false;
  mHouseId = house;
  mDoorId = door;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionRepair

EActionRepair::EActionRepair() = default;

// The bag is a plain owning pointer, so an action destroyed without OnEnd must still take it off
// the grid and free it.
EActionRepair::~EActionRepair() { RemoveToolBag(); }

bool EActionRepair::Init(EGenericObject* owner, EGenericObject* vehicle) {
  SetOwner(owner);
  if (vehicle == nullptr) return false;
  // Owner and vehicle are noted by id; Update looks the vehicle up again each time and fails once
  // it is gone.
  mOwnerId = owner != nullptr ? owner->GetId() : -1;
  mVehicleId = vehicle->GetId();
  mPhase = 0;
  return true;
}

// mBagPlaced can be true while mBag is null, when the prototype was not found. The caller gets
// null then as well.
const EObject* EActionRepair::GetToolBag() const { return mBagPlaced ? mBag : nullptr; }

// Moves the tool bag from the engineer's hands to the ground. Any earlier bag goes first, because
// overwriting mBag would leak it. Without a person as owner nothing is placed.
void EActionRepair::PlaceToolBag() {
  RemoveToolBag();
  EPerson* person = ToPerson(mOwner);
  if (person == nullptr) return;
  person->ClearEquipment();
  // Set before the prototype lookup, so the bag counts as down even if no object can be made. The
  // hands are already empty at this point, and SerializeTo records that state.
  mBagPlaced = true;
  PrototypeLookup* prototypes = GetPrototypeLookup();
  Prototype* prototype = prototypes != nullptr ? prototypes->GetPrototype(BLWString(technical_actions::kToolBagPrototype))
                                               : nullptr;
  if (prototype == nullptr) return;
  // Not in the scene's registries: nothing but this action knows the bag.
  mBag = new EObject(prototype);
  mBag->Initialize();
  mBag->SetFlag(technical_actions::kPlacedObjectFlag);
  // The offset is turned by the person's rotation, so the bag lies at the same spot relative to
  // the engineer whichever way he faces.
  mBag->SetTransform(person->mPosition + person->mRotation * technical_actions::kToolBagOffset, person->mRotation);
}

// Can be called at any time and repeatedly: with no bag it just clears the flag. PlaceToolBag,
// OnEnd, loading and the destructor all rely on that.
void EActionRepair::RemoveToolBag() {
  mBagPlaced = false;
  if (mBag == nullptr) return;
  // The grid must let go of the bag before the delete, or it would be left with a dangling
  // pointer.
  if (SceneGrid* grid = Actor::GetSceneGrid()) grid->RemoveObject(mBag, true);
  delete mBag;
  mBag = nullptr;
}

// Steps through the repair by mPhase: 0 walks up and claims the vehicle, 1 and 2 set the bag down
// and start work, 3 waits for the energy, 4 and 5 pack up. Phases that follow an animation hold
// until it is done.
EActionResult EActionRepair::Update() {
  EVehicle* vehicle = TechnicalFindVehicle(mVehicleId);
  EPerson* person = ToPerson(mOwner);
  if (vehicle == nullptr || person == nullptr) return AR_FAILED;
  // A bag that was down when the record was written goes down again beside its engineer.
  if (mBagPending) {
    // Cleared first, so the bag is put down once. The owner is known to be a person here, which
    // PlaceToolBag needs.
    mBagPending = false;
    PlaceToolBag();
  }
  switch (mPhase) {
    case 0:
      // Reach is tested at the start only; later phases do not measure the distance again.
      if (person->GetEdgeDistance2D(*vehicle) > technical_actions::kRepairReach) return AR_FAILED;
      // From here the vehicle is marked as recovering and can't be controlled. OnEnd undoes both,
      // so an action dropped without OnEnd would leave the vehicle locked.
      vehicle->mRecovering = true;
      vehicle->SetControllable(false, false);
      unit_actions::PlayAnimation(*person, "putobj");
      // The id is assigned before the HUD refresh so that the refreshed info can show it; OnEnd
      // clears and refreshes in the same order.
      person->SetAssignedIdA(vehicle->GetId());
      GetSceneHud().RefreshUnitInfo(person);
      mPhase = 1;
      break;
    case 1:
      if (!person->IsAnimationDone()) break;
      unit_actions::PlayAnimation(*person, "putobj_b");
      PlaceToolBag();
      mPhase = 2;
      break;
    case 2:
      if (!person->IsAnimationDone()) break;
      unit_actions::PlayAnimation(*person, "useobjmidloop");
      if (!TechnicalSoundRuns(mSound)) mSound = unit_actions::PlaySoundAt(technical_actions::kGarageSound, person->mPosition);
      mPhase = 3;
      break;
    case 3: {
      const SceneGameSession& session = GetSceneGameSession();
      // Score is added on each update spent in this phase, not once per repair, and only by the
      // host of a multiplayer session.
      if (session.IsMultiplayerSession() && session.IsHostSession())
        GetSceneGameSession().AddPlayerScore(person->GetPlayer(), SceneGameSession::ECS_REPAIR);
      // Nothing in this action raises the energy. The phase only watches the value of the vehicle
      // that phase 0 marked as recovering.
      if (vehicle->GetEnergy() > vehicle->GetMaxEnergy()) {
        unit_actions::PlayAnimation(*person, "putobj");
        mPhase = 4;
      }
      break;
    }
    case 4:
      if (!person->IsAnimationDone()) break;
      unit_actions::PlayAnimation(*person, "putobj_b");
      RemoveToolBag();
      person->SetEquipment(technical_actions::kToolBagEquipment);
      mPhase = 5;
      break;
    // Phase 5, and any other number a record may bring, waits for the current animation and then
    // finishes.
    default:
      if (person->IsAnimationDone()) return AR_FINISHED;
      break;
  }
  return AR_RUNNING;
}

// Finished and aborted repairs are cleaned up alike. Each part is looked up separately, so a
// vehicle that is gone does not keep the engineer from getting his tool bag back.
void EActionRepair::OnEnd(bool aborted) {
  (void)aborted;
  if (EVehicle* vehicle = TechnicalFindVehicle(mVehicleId)) {
    vehicle->mRecovering = false;
    // Control is handed back only for vehicles that are neither civil nor wrecked; the others stay
    // uncontrollable.
    if (!vehicle->IsCivil() && !vehicle->IsWrecked()) vehicle->SetControllable(true, false);
  }
  RemoveToolBag();
  if (EPerson* person = ToPerson(mOwner)) {
    person->ClearAssignedIdA();
    person->SetEquipment(technical_actions::kToolBagEquipment);
    GetSceneHud().RefreshUnitInfo(person);
  }
}

bool EActionRepair::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  // The two zeros here and the false below are fixed fill values. SerializeFrom reads and drops
  // them, so they must stay in place for the later fields to line up.
  archive.WriteFloat(0.0f);
  archive.WriteFloat(0.0f);
  archive.WriteInt32(mPhase);
  archive.WriteBool(false);
  archive.WriteInt32(mOwnerId);
  archive.WriteInt32(mVehicleId);
  // A pending bag counts as placed, so a game saved again after loading but before the first
  // update keeps it.
  archive.WriteBool(mBagPlaced || mBagPending);
  return !archive.HasFailed();
}

bool EActionRepair::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  float reserved1 = 0.0f, reserved2 = 0.0f;
  int32_t phase = 0, ownerId = -1, vehicleId = -1;
  bool reserved3 = false, bag = false;
  archive.ReadFloat(reserved1);
  archive.ReadFloat(reserved2);
  archive.ReadInt32(phase);
  archive.ReadBool(reserved3);
  archive.ReadInt32(ownerId);
  archive.ReadInt32(vehicleId);
  archive.ReadBool(bag);
  if (archive.HasFailed()) return false;
  mPhase = phase;
  mOwnerId = ownerId;
  mVehicleId = vehicleId;
  // A bag that was down is put down again: at once beside a known engineer, else at the first
  // update, once the list has given the action its owner.
  RemoveToolBag();
  mBagPending = false;
  if (bag && ToPerson(mOwner) != nullptr) {
    PlaceToolBag();
  } else {
    mBagPending = bag;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionExamineVehicle

bool EActionExamineVehicle::Init(EGenericObject* owner, EGenericObject* vehicle) {
  SetOwner(owner);
  if (vehicle == nullptr) return false;
  mVehicleId = vehicle->GetId();
  return true;
}

// Decides in one update and changes nothing: success means that the vehicle exists, is not wrecked
// and lies within reach.
EActionResult EActionExamineVehicle::Update() {
  const EVehicle* vehicle = TechnicalFindVehicle(mVehicleId);
  if (vehicle == nullptr || mOwner == nullptr || vehicle->IsWrecked()) return AR_FAILED;
  return mOwner->GetEdgeDistance2D(*vehicle) > technical_actions::kExamineReach ? AR_FAILED : AR_FINISHED;
}

EActionInfo& EActionExamineVehicle::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mVehicleId);
  return out;
}

bool EActionExamineVehicle::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mVehicleId);
  return !archive.HasFailed();
}

bool EActionExamineVehicle::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t vehicle = -1;
  archive.ReadInt32(vehicle);
  if (archive.HasFailed()) return false;
  mVehicleId = vehicle;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionScout

EActionScout::~EActionScout() { RemoveLaptop(); }

// Sets up the area form of the scan, which needs no further Init. Anything but a person is refused
// before the base class takes the owner.
bool EActionScout::SetOwner(EGenericObject* owner) {
  if (ToPerson(owner) == nullptr) return false;
  EAction::SetOwner(owner);
  mHouseId = technical_actions::kAreaScan;
  // The scan effect is created early but kept stopped until phase 4 moves and restarts it. The
  // test keeps a repeated call from creating another one.
  if (mEffect.Get() == nullptr) {
    if (ParticleEffect* scan = mEffect.Create()) scan->Stop();
  }
  return true;
}

bool EActionScout::Init(EGenericObject* owner, EGenericObject* house) {
  if (!SetOwner(owner) || house == nullptr || TechnicalFindOpenHouse(house->GetId()) == nullptr) return false;
  // The house form has no use for the area's scan.
  mEffect.Release();
  // Must come after SetOwner, which writes kAreaScan into the same field.
  mHouseId = house->GetId();
  return true;
}

// Swaps the laptop in the engineer's hands for one on the ground. Unlike the repair's tool bag it
// is added to the scene, so the action holds only its id and does not delete it. If no object can
// be made, mLaptopId stays -1 and the scan goes on without one.
void EActionScout::PlaceLaptop() {
  RemoveLaptop();
  EPerson* person = ToPerson(mOwner);
  EScene* scene = EScene::Get();
  PrototypeLookup* prototypes = GetPrototypeLookup();
  if (person == nullptr || scene == nullptr) return;
  person->ClearEquipment();
  Prototype* prototype = prototypes != nullptr ? prototypes->GetPrototype(BLWString(technical_actions::kLaptopPrototype))
                                               : nullptr;
  if (prototype == nullptr) return;
  auto* laptop = dynamic_cast<EGenericObject*>(scene->AddObjectFromPrototype(prototype, -1));
  if (laptop == nullptr) return;
  mLaptopId = laptop->GetId();
  laptop->SetFlag(technical_actions::kPlacedObjectFlag);
  laptop->SetTransform(person->mPosition + person->mRotation * technical_actions::kLaptopOffset, person->mRotation);
}

// Goes through the id, so a laptop the scene has already lost is simply forgotten. Repeated calls
// do nothing more.
void EActionScout::RemoveLaptop() {
  EScene* scene = EScene::Get();
  if (mLaptopId >= 0 && scene != nullptr) {
    if (EGenericObject* laptop = scene->FindGenericObject(mLaptopId)) scene->RemoveActor(laptop);
  }
  mLaptopId = -1;
}

EActionResult EActionScout::Update() {
  EPerson* person = ToPerson(mOwner);
  if (person == nullptr) return AR_FAILED;
  EOpenHouse* house = nullptr;
  if (mHouseId != technical_actions::kAreaScan) {
    house = TechnicalFindOpenHouse(mHouseId);
    // Tested on every update, so a house that vanishes or an engineer moved out of reach ends the
    // scan in any phase.
    if (house == nullptr || person->GetEdgeDistance2D(*house) > technical_actions::kScoutReach) return AR_FAILED;
  }
  mTimer += GetSceneGameSession().GetTickLength();
  const EScene* scene = EScene::Get();
  // Looked up before the switch, so in phase 1 it does not yet know the laptop placed there; that
  // phase does its own lookup.
  EGenericObject* laptop = mLaptopId >= 0 && scene != nullptr ? scene->FindGenericObject(mLaptopId) : nullptr;
  switch (mPhase) {
    case 0:
      unit_actions::PlayAnimation(*person, "scout_sitdown");
      mSound = 0;
      mPhase = 1;
      break;
    case 1:
      if (!person->IsAnimationDone()) break;
      PlaceLaptop();
      if (EGenericObject* placed = scene != nullptr ? scene->FindGenericObject(mLaptopId) : nullptr)
        unit_actions::PlayAnimation(*placed, "open");
      // Starts the clock for phase 2 and phase 4 alike. The work time thus includes the opening:
      // with 2 seconds to open and 5 to work, the work ends 5 seconds after placing, not 7.
      mTimer = 0.0f;
      mPhase = 2;
      break;
    case 2:
      if (mTimer > technical_actions::kLaptopOpenSeconds) mPhase = 3;
      break;
    case 3:
      // A missing laptop counts as opened, so its loss can't stall the scan.
      if (laptop != nullptr && !laptop->IsAnimationDone()) break;
      unit_actions::PlayAnimation(*person, "scout_work");
      if (!TechnicalSoundRuns(mSound)) mSound = unit_actions::PlaySoundAt(technical_actions::kScoutSound, person->mPosition);
      mPhase = 4;
      break;
    case 4:
      if (mTimer <= technical_actions::kScoutWorkSeconds) break;
      if (house != nullptr) {
        technical_actions::SetScanView(*house, true);
        mPhase = 5;
      } else {
        if (ParticleEffect* scan = mEffect.Get()) {
          // Moved first, then restarted, so that the scan starts from where the engineer is now.
          scan->SetPosition(person->mPosition);
          scan->Restart();
        }
        mPhase = 6;
      }
      break;
    case 5:
      // The engineer stays at the laptop until another order ends the scan.
      break;
    default: {
      const ParticleEffect* scan = mEffect.Get();
      // Without an effect there is nothing to wait for, and the engineer gets up at once.
      if (scan != nullptr && !scan->IsFinished()) break;
      unit_actions::PlayAnimation(*person, "scout_standup");
      person->SetEquipment(technical_actions::kLaptopEquipment);
      RemoveLaptop();
      return AR_FINISHED;
    }
  }
  return AR_RUNNING;
}

void EActionScout::OnEnd(bool aborted) {
  (void)aborted;
  if (EOpenHouse* house = TechnicalFindOpenHouse(mHouseId)) technical_actions::SetScanView(*house, false);
  RemoveLaptop();
  EPerson* person = ToPerson(mOwner);
  if (person == nullptr) return;
  person->SetEquipment(technical_actions::kLaptopEquipment);
  GetSceneHud().RefreshUnitInfo(person);
  // In phase 0 he has not sat down yet, and phase 6 plays the stand-up from Update when the scan
  // effect is finished. From the phases between he is still at the laptop and must be raised here.
  if (mPhase != 0 && mPhase != 6) {
    person->mAnimationName = BLString("scout_standup");
    person->SetAnimation(person->mAnimationName, true, false, true);
  }
}

EActionInfo& EActionScout::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mHouseId);
  return out;
}

bool EActionScout::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mHouseId);
  archive.WriteInt32(mPhase);
  archive.WriteInt32(mLaptopId);
  archive.WriteFloat(mTimer);
  mEffect.Write(archive);
  return !archive.HasFailed();
}

bool EActionScout::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t house = -1, phase = 0, laptop = -1;
  float timer = 0.0f;
  archive.ReadInt32(house);
  archive.ReadInt32(phase);
  archive.ReadInt32(laptop);
  // Timer and effect follow the three integers, as written. The sound handle is not part of the
  // record.
  if (archive.HasFailed() || !action_reading::ReadFinite(archive, timer) || !mEffect.Read(archive)) return false;
  mHouseId = house;
  mPhase = phase;
  // The laptop is the scene's: only its identifier comes back.
  mLaptopId = laptop;
  mTimer = timer;
  return true;
}
