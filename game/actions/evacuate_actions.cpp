// Getting persons out of houses and away: the jump pad, a vehicle's evacuation order, the rescue
// helicopter's winch and a unit sending people off.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "audio/soundsystem.h"
#include "baselib/archive.h"
#include "baselib/console.h"
#include "game/actions/action_list.h"
#include "game/actions/action_route.h"
#include "game/actions/action_reading.h"
#include "game/actions/house_actions.h"
#include "game/actions/rope_actions.h"
#include "game/actions/small_actions.h"
#include "game/actions/unit_action_support.h"
#include "game/missions/mission.h"
#include "game/objects/object.h"
#include "game/objects/open_house.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/function_heli.h"
#include "game/vehicles/vehicle.h"

namespace {

// A negative id stands for no person, and the cast turns an object of another class into null.
// Callers look the id up again on each Update and keep no pointer, so a person deleted in between
// shows up as null.
EPerson* EvacFindPerson(int32_t id) {
  EScene* scene = EScene::Get();
  return scene != nullptr && id >= 0 ? dynamic_cast<EPerson*>(scene->FindPerson(id)) : nullptr;
}

EGenericObject* EvacFindObject(int32_t id) {
  EScene* scene = EScene::Get();
  return scene != nullptr && id >= 0 ? scene->FindGenericObject(id) : nullptr;
}

// An object without a current action counts as interruptible, so an idle one can be given a
// replacing order.
bool EvacInterruptible(const EGenericObject& object) {
  const EAction* current = object.GetCurrentAction();
  return current == nullptr || current->IsInterruptible();
}

bool EvacIsCivilian(const EPerson& person) { return person.GetRoleType() == PRT_CIVILIAN; }

int32_t EvacBehaviour(const EPerson& person) {
  const PersonRoleInfo* role = person.GetRole();
  return role != nullptr ? role->GetBehaviour() : 0;
}

// True when either of the two top flag bits is set: 0x40000000 gives true, 0x20000000 gives false.
bool EvacPinned(const EGenericObject& object) { return (object.GetFlags() & 0xC0000000u) != 0; }

// The text pointer is tested first, so an object whose animation name holds no text matches no
// name at all.
bool EvacAnimationIs(const EGenericObject& object, const char* name) {
  return object.mAnimationName.GetText() != nullptr && BLString(name) == object.mAnimationName;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// EActionLeaveHouseByJumppad

namespace {
// How near the entrance's inner point a person leaves the house for the pad.
constexpr float kJumppadEntranceReach = 50.0f;
}  // namespace

// Asked in Init and again on each Update, because a person can be hurt, linked or put into a
// container while waiting for the pad. An EPerson is judged by its own fields; other objects go
// through the generic interface below, which has no test for links.
bool EActionLeaveHouseByJumppad::CanJump(const EGenericObject& person) {
  const auto* p = dynamic_cast<const EPerson*>(&person);
  if (p != nullptr) return EvacIsCivilian(*p) && p->mInjuryState <= 0 && !p->IsLinked() && !p->IsInContainer();
  // A person the house sees through its occupant interface only.
  return person.GetKind() == AK_PERSON && person.GetRoleType() == PRT_CIVILIAN && person.GetInjuryState() <= 0 &&
         person.mContainerID == -1;
}

bool EActionLeaveHouseByJumppad::Init(EGenericObject* owner, EGenericObject* house, EGenericObject* jumppad) {
  if (owner == nullptr || owner->GetKind() != AK_PERSON || !house_actions::IsOpenHouse(house) ||
      jumppad == nullptr || !CanJump(*owner))
    return false;
  SetOwner(owner);
  // Counts the person as under rescue. OnEnd calls EndRescue whether the action finished or was
  // aborted, so the count must not be raised a second time later on.
  if (auto* person = dynamic_cast<EPerson*>(owner)) ++person->mRescueCount;
  SetInterruptible(false);
  mHouseId = house->GetId();
  mJumppadId = jumppad->GetId();
  mState = 0;
  return true;
}

void EActionLeaveHouseByJumppad::ReleasePad() const {
  if (EGenericObject* pad = EvacFindObject(mJumppadId)) pad->ClearActions();
}

// A state machine that pushes walking, leaving and jumping in front of itself and takes the next
// state when it runs again. State 0 waits for the pad and claims it, 1 follows the walk to the
// entrance, 2 orders the jump, 3 lets one more update pass, and 4 frees the pad and finishes.
EActionResult EActionLeaveHouseByJumppad::Update() {
  EGenericObject* owner = mOwner;
  EGenericObject* pad = EvacFindObject(mJumppadId);
  EOpenHouse* house = house_actions::FindHouse(mHouseId);
  if (owner == nullptr || pad == nullptr || house == nullptr) return AR_FAILED;
  if (!CanJump(*owner)) {
    // In state 0 the pad has not been claimed, and its actions may belong to another person who is
    // using it. Clearing them there would take the pad away from that person.
    if (mState != 0) pad->ClearActions();
    return AR_FAILED;
  }
  const eng::Vec4 inside = house->GetEntrancePosition(false);
  switch (mState) {
    case 0: {
      // A running animation keeps the pad busy, except when it is "blownup", "none" or has an
      // empty name: in those cases the animation does not hold the person back.
      const bool animating = !pad->IsAnimationDone() && !EvacAnimationIs(*pad, "blownup") &&
                             !EvacAnimationIs(*pad, "none") && !pad->mAnimationName.IsEmpty();
      if (pad->HasActions() || animating) return AR_RUNNING;
      // The claim on the pad. Other persons' actions see HasActions() and stay in state 0 until
      // this one clears the pad, so each path out of the later states has to clear it.
      pad->PushAction<EActionNOP>(APM_APPEND);
      // A person calling from the window, or already standing at the entrance, leaves at once.
      if (EvacAnimationIs(*owner, "hanging1") ||
          owner->GetEdgeDistance2DToXY(inside.x, inside.y) <= kJumppadEntranceReach) {
        // Skips the walk and state 1: the next update already orders the jump.
        owner->PushActionLeaveHouse(APM_NEXT, house);
        mState = 2;
      } else {
        // The entrance's inner point lies in the house the person stands in, so the walk there
        // stays on the house's floor. Planned from the point alone, the walk would look for the
        // house under the doorway, find no floor of it there and give up on an upper-floor
        // house, and the person would wait at the window for good.
        if (owner->GetOpenHouse() == static_cast<EGenericObject*>(house)) {
          EActionRouteArgs walk;
          walk.form = EActionRouteArgs::kToPoint;
          walk.point = inside;
          owner->PushRouteAction("EActionFindPath", APM_NEXT, walk);
        } else {
          owner->MoveTo(APM_NEXT, inside);
        }
        mState = 1;
      }
      return AR_RUNNING;
    }
    case 1:
      if (owner->GetEdgeDistance2DToXY(inside.x, inside.y) <= kJumppadEntranceReach &&
          owner->PushActionLeaveHouse(APM_NEXT, house) != nullptr) {
        mState = 2;
        return AR_RUNNING;
      }
      // The entrance was not reached or the leave action was refused. The pad is freed before the
      // wait so that others can use it for these two seconds, then state 0 starts over and claims
      // it anew.
      pad->ClearActions();
      owner->PushAction<EActionWait>(APM_NEXT, 2.0f);
      mState = 0;
      return AR_RUNNING;
    case 2:
      // The pad stays claimed during the jump; state 4 releases it.
      owner->PushActionJumpOnPad(APM_NEXT, pad);
      mState = 3;
      return AR_RUNNING;
    case 3:
      mState = 4;
      return AR_RUNNING;
    case 4:
      pad->ClearActions();
      return AR_FINISHED;
    default:
      return AR_RUNNING;
  }
}

// A finished action has already freed the pad in state 4, so the release here is for an abort
// after the claim. With state 0 there is no claim to give back.
void EActionLeaveHouseByJumppad::OnEnd(bool aborted) {
  if (auto* person = dynamic_cast<EPerson*>(mOwner)) person->EndRescue();
  if (aborted && mState != 0) ReleasePad();
}

bool EActionLeaveHouseByJumppad::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mHouseId);
  archive.WriteInt32(mJumppadId);
  archive.WriteUInt32(mState);
  return !archive.HasFailed();
}

// Reads into locals and assigns after the failure test, so a truncated archive leaves the house,
// pad and state of this action as they were.
bool EActionLeaveHouseByJumppad::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t house = -1, pad = -1;
  uint32_t state = 0;
  archive.ReadInt32(house);
  archive.ReadInt32(pad);
  archive.ReadUInt32(state);
  if (archive.HasFailed()) return false;
  mHouseId = house;
  mJumppadId = pad;
  mState = state;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionEvacuate

bool EActionEvacuate::Init(EGenericObject* owner, EGenericObject* house) {
  SetOwner(owner);
  // No house is accepted as an order without effect: the id stays -1 and Update finishes at once.
  // The owner's kind is not looked at in this case.
  if (house == nullptr) {
    mHouseId = -1;
    return true;
  }
  if (owner == nullptr || owner->GetKind() != AK_VEHICLE) return false;
  bool accepted = house_actions::IsOpenHouse(house);
  // A house that is not an open one is accepted in a single campaign mission, recognised by its
  // name. Without a running mission the name is null and the house is refused.
  if (!accepted && house->GetKind() == AK_HOUSE) {
    const EMission* mission = GetSceneGameSession().GetMission();
    const char* name = mission != nullptr ? mission->GetCampaignMissionName() : nullptr;
    accepted = name != nullptr && BLString(name) == BLString(house_actions::kPlainHouseMission);
  }
  if (!accepted) return false;
  mHouseId = house->GetId();
  return true;
}

// Does its whole work in one call: finds the direction leading away from the entrance, then gives
// each suitable civilian inside a walk to a random point in front of the house. It does not wait
// for them to arrive.
EActionResult EActionEvacuate::Update() {
  if (mHouseId == -1) return AR_FINISHED;
  if (!GetSceneGameSession().IsMultiplayerSession()) {
    if (ESoundSystem* sounds = ESoundSystem::Get()) sounds->PlaySample2D(house_actions::kEvacuateVoice, false);
  }
  EOpenHouse* house = house_actions::FindHouse(mHouseId);
  if (house == nullptr) return AR_FAILED;
  if (!house->HasGroundEntrance()) return AR_FINISHED;
  const eng::Vec4 e = house->GetEntrancePosition(true);
  const eng::Vec3 entrance{e.x, e.y, e.z};
  // Points from the house's centre to its entrance, flattened to the ground. With the house at
  // (100, 200) and the entrance at (110, 200) this is (10, 0), which becomes (1, 0) once
  // normalised.
  eng::Vec3 outward{entrance.x - house->mPosition.x, entrance.y - house->mPosition.y, 0.0f};
  if (outward.Length() < 1.0e-3f) {
    // The entrance point lies on the house's centre: the entrance door's outward axis.
    const eng::Vec4 door = house->GetDoorPosition(house->GetEntranceDoorId(), {0.0f, 0.0f, 0.0f, 1.0f});
    const eng::Vec4 ahead = house->GetDoorPosition(house->GetEntranceDoorId(), {1.0f, 0.0f, 0.0f, 1.0f});
    outward = {ahead.x - door.x, ahead.y - door.y, 0.0f};
    // The fallbacks go from the door's axis to the house's own x axis and at last to the world's x
    // axis, so the vector has a length above zero when it is normalised below.
    if (outward.Length() < 1.0e-6f) outward = house->mRotation * eng::Vec3{1.0f, 0.0f, 0.0f};
    outward.z = 0.0f;
    if (outward.Length() < 1.0e-6f) outward = {1.0f, 0.0f, 0.0f};
  }
  outward = outward.Normalized();
  EScene* scene = EScene::Get();
  // A copy: a person walking out leaves the list.
  const std::vector<HouseOccupant*> inside = house->mOthersInside;
  std::vector<HouseOccupant*> all = house->mSquadInside;
  all.insert(all.end(), inside.begin(), inside.end());
  for (HouseOccupant* occupant : all) {
    // The list was copied before the loop, so an entry may have left the house since. Asking for
    // its present house skips such persons.
    if (occupant == nullptr || occupant->GetOccupiedHouse() != house) continue;
    auto* person = dynamic_cast<EPerson*>(&occupant->GetOccupantObject());
    if (person == nullptr || !EvacIsCivilian(*person) || person->mInjuryState > 0 || person->IsLinked() ||
        person->IsInContainer() || EvacPinned(*person)) {
      BLConsolePrintf("Evacuate: Person not civilian");
      continue;
    }
    // Hostages stay inside and get no order; unlike the refusals above, this is not logged.
    if (EvacBehaviour(*person) == house_actions::kHostageBehaviour) continue;
    // The remainder runs from 0 to 179, so the angle lies between -90 and 89 degrees and the goal
    // never falls behind the entrance. The distance is 200 to 399. With outward (1, 0), 30 degrees
    // and 300, the goal lies about (260, 150) from the entrance, which spreads the people out.
    const float angle = static_cast<float>((std::rand() % 180) - 90) * 3.14159265f / 180.0f;
    const float r = static_cast<float>((std::rand() % 200) + 200);
    const float c = std::cos(angle), s = std::sin(angle);
    const eng::Vec3 direction{outward.x * c - outward.y * s, outward.x * s + outward.y * c, 0.0f};
    eng::Vec3 goal = entrance + direction * r;
    // The goal starts at the entrance's height, which need not match the ground some hundred units
    // away, so the terrain height replaces it.
    if (scene != nullptr) goal.z = scene->mGrid.GetTerrainHeight(goal.x, goal.y);
    person->MoveTo(APM_REPLACE, eng::Vec4{goal.x, goal.y, goal.z, 1.0f});
    // Tested after each order, since a person walking out can empty the house. The cutaway stays
    // open as long as either list still has somebody.
    if (!house->HasPersonsInside() && !house->HasOthersInside()) house->CloseCutaway(true);
  }
  return AR_FINISHED;
}

EActionInfo& EActionEvacuate::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mHouseId);
  return out;
}

bool EActionEvacuate::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mHouseId);
  return !archive.HasFailed();
}

bool EActionEvacuate::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t house = -1;
  archive.ReadInt32(house);
  if (archive.HasFailed()) return false;
  mHouseId = house;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionEvacuatePerson

namespace {

// Null for an owner that is no vehicle, has another function type or lacks the winch function. A
// result other than null therefore proves that the owner is an EVehicle, and Update's static_cast
// relies on that.
EVehicleFunctionBH* WinchOf(EGenericObject* owner) {
  auto* vehicle = dynamic_cast<EVehicle*>(owner);
  if (vehicle == nullptr || vehicle->GetFunctionType() != house_actions::kRescueHeliType) return nullptr;
  return dynamic_cast<EVehicleFunctionBH*>(vehicle->GetFunction());
}

// The hook point: the winch offset turned by the helicopter's rotation, plus its position.
eng::Vec3 WinchPoint(const EVehicle& heli, const EVehicleFunctionBH& winch) {
  return heli.mPosition + heli.mRotation * winch.GetRope2Attach();
}

using rope_rescue::PlayWinchPart;
using rope_rescue::WinchPartDone;

}  // namespace

EActionEvacuatePerson::~EActionEvacuatePerson() { StopWinchSound(); }

// The owner is not checked here: Update fails on its first call if it has no winch. State 1 is the
// entry state, and state 0 is used for a completed rescue.
bool EActionEvacuatePerson::Init(EGenericObject* owner, EGenericObject* person) {
  if (person == nullptr) return false;
  SetOwner(owner);
  mPersonId = person->GetId();
  mState = 1;
  mTimer = 0.0f;
  return true;
}

// Stops the previous loop first, so one action holds one handle at most and no loop is left
// running without an owner.
void EActionEvacuatePerson::StartWinchSound(const eng::Vec3& at) {
  StopWinchSound();
  if (ESoundSystem* sounds = ESoundSystem::Get())
    mWinchSound = sounds->PlayLocalSample3D(house_actions::kWinchSound, at.x, at.y, at.z, true);
}

// Zero means that no sound is held. The handle is cleared even without a sound system, so the
// destructor and OnEnd can both call this.
void EActionEvacuatePerson::StopWinchSound() {
  if (mWinchSound == 0) return;
  if (ESoundSystem* sounds = ESoundSystem::Get()) sounds->StopLocalSample(mWinchSound);
  mWinchSound = 0;
}

// Runs the rescue as states 1 to 11: check and open the door, winch out, rope down, hook the
// person, rope up, load, winch in, close the door, give control back. The person is looked up anew
// on each call, so the states must cope with null.
EActionResult EActionEvacuatePerson::Update() {
  EVehicleFunctionBH* winch = WinchOf(mOwner);
  if (winch == nullptr) return AR_FAILED;
  auto& heli = static_cast<EVehicle&>(*mOwner);
  // Counts in all states, but just states 2 and 10 read it. The states before them set it to zero,
  // which makes it the time since the door began to move.
  mTimer += GetSceneGameSession().GetTickLength();
  EPerson* person = EvacFindPerson(mPersonId);
  const eng::Vec3 h = heli.mPosition;
  switch (mState) {
    case 1:
      // The person must stand outside, at most 30 from the helicopter, with a seat free and nobody
      // aboard yet. A failure here leaves the state at 1, so OnEnd knows that control was never
      // taken away.
      if (person == nullptr || person->GetOpenHouse() != nullptr || person->GetEdgeDistance2D(heli) > 30.0f ||
          heli.GetFreeTransportSeats() <= 0 || heli.GetTransportedCount() > 0)
        return AR_FAILED;
      mTimer = 0.0f;
      mState = 2;
      heli.OpenDoor(3, 2.0f, nullptr);
      // The player loses control while the rope is in use, because a moving helicopter would carry
      // the hook point away from the person. State 11 or OnEnd gives control back.
      heli.SetControllable(false, false);
      if (EvacInterruptible(*person)) person->PushAction<EActionWait>(APM_REPLACE, 5.0f);
      return AR_RUNNING;
    case 2:
      if (mTimer >= 2.0f) {
        PlayWinchPart(*winch, "out");
        mState = 3;
      }
      return AR_RUNNING;
    case 3:
      if (WinchPartDone(*winch)) {
        eng::Vec3 point = WinchPoint(heli, *winch);
        // The rope ends below the winch but at the person's height plus 40: a person at height 100
        // gives a target of 140. If the person is gone, the winch's own height is used.
        point.z = (person != nullptr ? person->mPosition.z : point.z) + 40.0f;
        StartWinchSound(h);
        winch->LetDownRope2To({point.x, point.y, point.z, 1.0f}, nullptr);
        mState = 4;
      }
      return AR_RUNNING;
    case 4:
      if (!winch->IsRope2AtTarget()) return AR_RUNNING;
      StopWinchSound();
      // The person may have been lost, hurt or linked to something while the rope came down. The
      // rope then goes up empty and the remaining states still run, so winch, door and control
      // return to normal.
      if (person == nullptr || person->mInjuryState > 0 || person->IsLinked()) {
        winch->PullUpRope2(nullptr, nullptr);
        StartWinchSound(h);
        mState = 6;
        return AR_RUNNING;
      }
      // Marks the person as under rescue while on the rope; EndRescue in state 7 takes this back
      // once the person is aboard.
      ++person->mRescueCount;
      person->mAirRescueState = 1;
      person->SetPlacement(EGenericObject::kPlaceNone);
      person->SetPositionVector(WinchPoint(heli, *winch));
      person->SetRotation(eng::EulerToMatrix({270.0f, 0.0f, 0.0f}) * heli.mRotation);
      unit_actions::PlayAnimation(*person, "sitdown");
      person->SetAnimationPosition(0.9f);
      mState = 5;
      return AR_RUNNING;
    case 5:
      // Goes on when the animation has ended, and also when another one has replaced it or the
      // person is gone, since waiting for "sitdown" would then not end. A lost person is passed on
      // as null.
      if (person == nullptr || person->IsAnimationDone() || !EvacAnimationIs(*person, "sitdown")) {
        winch->PullUpRope2(person, nullptr);
        StartWinchSound(h);
        mState = 6;
      }
      return AR_RUNNING;
    case 6:
      if (winch->IsRope2AtTarget()) mState = 7;
      return AR_RUNNING;
    case 7:
      if (!winch->IsRope2AtTarget()) return AR_RUNNING;
      StopWinchSound();
      // The rope lets go of its persons before the helicopter takes them over, so that the person
      // is not held by both.
      winch->mRopePerson1 = -1;
      winch->mRopePerson2 = -1;
      // Checked again, because the person can be hurt or vanish during the way up. In that case
      // nobody is loaded and the winch is still stowed.
      if (person != nullptr && person->mInjuryState <= 0 && !person->IsLinked()) {
        heli.AddTransported(person);
        person->SetAttachedTo(&heli);
        person->PlayIdleAnim();
        person->EndRescue();
        person->SetPlacement(EGenericObject::kPlaceCustom);
        person->PlayIdleAnim();
        person->mAirRescueState = 2;
        // A rescued person stops being a drowning one, so from here on the tests for civilians
        // accept them.
        if (person->GetRoleType() == PRT_DROWNING) person->SetRole(PRT_CIVILIAN, false);
      }
      winch->HideRope2();
      PlayWinchPart(*winch, "in");
      mState = 8;
      return AR_RUNNING;
    case 8:
      if (WinchPartDone(*winch)) mState = 9;
      return AR_RUNNING;
    case 9:
      heli.CloseDoor(3, 2.0f, nullptr);
      mTimer = 0.0f;
      mState = 10;
      return AR_RUNNING;
    case 10:
      if (mTimer > 2.0f) mState = 11;
      return AR_RUNNING;
    case 11:
      heli.SetControllable(true, false);
      // OnEnd gives control back for states above 1; zero tells it that this has been done.
      mState = 0;
      return AR_FINISHED;
    default:
      return AR_RUNNING;
  }
}

void EActionEvacuatePerson::OnEnd(bool aborted) {
  (void)aborted;
  StopWinchSound();
  // Covers an abort in the middle: from state 2 on the helicopter cannot be controlled, and
  // without this line it would stay so.
  if (mState > 1 && mOwner != nullptr) mOwner->SetControllable(true, false);
}

EActionInfo& EActionEvacuatePerson::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mPersonId);
  return out;
}

bool EActionEvacuatePerson::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mPersonId);
  archive.WriteInt32(mState);
  archive.WriteFloat(mTimer);
  // Nothing hooks a second person: written as none.
  archive.WriteInt32(-1);
  archive.WriteInt32(mSecondPersonId);
  archive.WriteInt32(mWinchSound);
  return !archive.HasFailed();
}

// The second id is read and dropped just to keep the position in the record; the member takes the
// copy after it. Archives older than kSoundVersion end before that copy, so it and the sound keep
// their zero defaults.
bool EActionEvacuatePerson::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t person = -1, state = 0, second = -1, secondCopy = 0, sound = 0;
  float timer = 0.0f;
  archive.ReadInt32(person);
  archive.ReadInt32(state);
  if (!action_reading::ReadFinite(archive, timer)) return false;
  archive.ReadInt32(second);
  // An archive without a version (network messages, recordings) carries the current record.
  const int32_t version = archive.GetVersion();
  if (version == 0 || version >= kSoundVersion) {
    archive.ReadInt32(secondCopy);
    archive.ReadInt32(sound);
  }
  if (archive.HasFailed()) return false;
  // Must come before the members change, since a loop started by the present state would otherwise
  // lose its handle.
  StopWinchSound();
  mPersonId = person;
  mState = state;
  mTimer = timer;
  mSecondPersonId = secondCopy;
  // The stored handle was another machine's or another run's: the loop starts again here.
  if (sound != 0 && mOwner != nullptr) StartWinchSound(mOwner->mPosition);
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionSendPeople

bool EActionSendPeople::Init(EGenericObject* owner, float radius, const eng::Vec4& position) {
  if (owner == nullptr || owner->GetKind() != AK_PERSON) return false;
  SetOwner(owner);
  mPosition = {position.x, position.y, position.z, 1.0f};
  mRadius = radius;
  mTimer = 0.0f;
  return true;
}

// The first call does the work and the later ones count the time. A timer of zero means that
// nobody has been sent yet, so this relies on a tick length above zero.
EActionResult EActionSendPeople::Update() {
  EGenericObject* owner = mOwner;
  if (owner == nullptr) return AR_FAILED;
  const float tick = GetSceneGameSession().GetTickLength();
  if (mTimer != 0.0f) {
    mTimer += tick;
    return mTimer >= kHoldSeconds ? AR_FINISHED : AR_RUNNING;
  }
  unit_actions::PlayAnimation(*owner, "stopperson");
  EScene* scene = EScene::Get();
  // The grid has one shared result list. While another search is using it, a new one would
  // overwrite it, so the action ends without sending anyone.
  if (scene == nullptr || scene->mGrid.mResultsInUse) return AR_FINISHED;
  // The persons are copied out of the grid's list, so the orders below do not depend on the shared
  // results staying unchanged.
  std::vector<EPerson*> found;
  if (scene->mGrid.FindObjects(owner->mPosition.x, owner->mPosition.y, owner->mPosition.z, mRadius, AK_PERSON)) {
    for (Actor* actor : scene->mGrid.GetResults())
      if (auto* person = dynamic_cast<EPerson*>(actor)) found.push_back(person);
  }
  if (found.empty()) return AR_FINISHED;
  // The first column of the rotation is the owner's forward axis; the height is dropped so that
  // the angle is measured on the ground.
  const eng::Vec3 column = owner->mRotation.Column(0);
  eng::Vec3 facing{column.x, column.y, 0.0f};
  facing = facing.Normalized();
  for (EPerson* person : found) {
    if (person == owner || !EvacIsCivilian(*person) || person->mInjuryState > 0 || person->IsLinked() ||
        person->IsInContainer() || EGenericObject::IsObjectHidden(*person) || person->GetVehicleId() >= 0)
      continue;
    eng::Vec3 to{person->mPosition.x - owner->mPosition.x, person->mPosition.y - owner->mPosition.y, 0.0f};
    // A person on the very same spot has no direction, and a zero vector cannot be normalised.
    if (to.Length() <= 0.0f) continue;
    to = to.Normalized();
    // Rounding can push the product of two unit vectors slightly past 1, for which acos gives no
    // number; the clamp prevents that.
    const float cosine = std::max(-1.0f, std::min(1.0f, facing.x * to.x + facing.y * to.y));
    // Persons are sent when the angle from the owner's facing exceeds the limit. Facing (1, 0), a
    // person towards (0, 1) is at 90 degrees and one towards (-1, 0) at 180. Those within the
    // limit keep their present orders.
    if (std::acos(cosine) * 180.0f / 3.14159265f > kBehindAngle) person->MoveTo(APM_REPLACE, mPosition);
  }
  PrototypeLookup* prototypes = GetPrototypeLookup();
  Prototype* prototype = prototypes != nullptr ? prototypes->GetPrototype(BLWString(house_actions::kStarterFlag)) : nullptr;
  if (prototype != nullptr) {
    auto* flag = dynamic_cast<EGenericObject*>(scene->AddObjectFromPrototype(prototype, -1));
    if (flag != nullptr) {
      flag->SetPlacement(EGenericObject::kPlaceNone);
      flag->SetPositionVector({mPosition.x, mPosition.y, mPosition.z});
      flag->SetHeightOffset(mPosition.z);
      if (EvacInterruptible(*flag)) flag->PushAction<EActionWait>(APM_REPLACE, kFlagSeconds);
      // Appended behind the wait, so the marker at the goal shows for kFlagSeconds and then
      // removes itself. This action keeps no reference to it.
      flag->PushAction<EActionDeleteOwner>(APM_APPEND);
    }
  }
  // Leaves the timer above zero, which switches the following calls to counting.
  mTimer += tick;
  return AR_RUNNING;
}

void EActionSendPeople::OnEnd(bool aborted) {
  (void)aborted;
  if (mOwner != nullptr) mOwner->PlayIdleAnim();
}

EActionInfo& EActionSendPeople::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetFloat(1, mRadius);
  return out;
}

bool EActionSendPeople::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteVec3({mPosition.x, mPosition.y, mPosition.z});
  archive.WriteFloat(mRadius);
  archive.WriteFloat(mTimer);
  return !archive.HasFailed();
}

// The archive holds three coordinates; the fourth is set to 1 again as in Init. A saved timer
// above zero means the people were sent already, so a loaded action just waits out the rest.
bool EActionSendPeople::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  eng::Vec3 position;
  float radius = 0.0f, timer = 0.0f;
  if (!action_reading::ReadFinite(archive, position) || !action_reading::ReadFinite(archive, radius) ||
      !action_reading::ReadFinite(archive, timer))
    return false;
  mPosition = {position.x, position.y, position.z, 1.0f};
  mRadius = radius;
  mTimer = timer;
  return true;
}
