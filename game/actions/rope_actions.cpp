// Helicopters rescuing and delivering persons with ropes: lifting onto the rope, letting down
// from the rope or the winch, unfastening on the ground, the engineer on the winch and the police
// rappelling down.
#include "game/actions/rope_actions.h"

#include "audio/soundsystem.h"
#include "baselib/archive.h"
#include "game/actions/action_reading.h"
#include "game/actions/unit_action_support.h"
#include "game/missions/mission.h"
#include "game/objects/object.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/function_heli.h"
#include "game/vehicles/vehicle.h"

namespace rope_rescue {

// Stops the previous loop first, so a playing handle is not overwritten and lost. Without a sound
// system the handle stays 0, which the rest of the class reads as silence.
void WinchLoop::Start(const eng::Vec3& at) {
  Stop();
  if (ESoundSystem* sounds = ESoundSystem::Get()) mHandle = sounds->PlayLocalSample3D(kWinchSound, at.x, at.y, at.z, true);
}

// Handle 0 means nothing plays, so repeated calls do no harm. The handle is cleared even when the
// sound system is already gone.
void WinchLoop::Stop() {
  if (mHandle == 0) return;
  if (ESoundSystem* sounds = ESoundSystem::Get()) sounds->StopLocalSample(mHandle);
  mHandle = 0;
}

// The stored handle serves only as a yes or no: a stored 37 starts a fresh loop with a new handle
// at the object's position, while 0 or a null object leaves the loop silent.
void WinchLoop::Restore(int32_t storedHandle, const EGenericObject* at) {
  Stop();
  // The stored handle was another machine's or another run's: the loop starts again here.
  if (storedHandle != 0 && at != nullptr) Start(at->mPosition);
}

// Puts a person into the open door. The seat offset is given in the helicopter's own axes and
// turned by its rotation, and the yaw is applied before that rotation, so the person keeps its
// angle to the door whatever way the helicopter faces.
void SetInDoor(const EVehicle& heli, EPerson& person, float yaw, const char* animation) {
  // A person who boarded is hidden in its seat; in the door and on the rope it is seen.
  if (person.IsHidden()) person.Show();
  // Without a placement mode the height offset is the height itself: the person keeps the door's
  // (an offset of 0 would drop it to height 0 at its next placement).
  const eng::Vec3 seat = heli.mPosition + heli.mRotation * kDoorSeat;
  person.SetPlacement(EGenericObject::kPlaceNone);
  person.SetHeightOffset(seat.z);
  person.SetTransform(seat, eng::EulerToMatrix({yaw, 0.0f, 0.0f}) * heli.mRotation);
  // The winch sequences wait for this animation to be done before they lower the person, so the
  // position set below also shortens how long they hold in the door.
  unit_actions::PlayAnimation(person, animation);
  person.SetAnimationPosition(0.9f);
}

// The offset turns with the helicopter. The result is still at about the helicopter's height;
// callers that lower a rope keep x and y and take z from GroundBelow.
eng::Vec3 DropPoint(const EVehicle& heli) { return heli.mPosition + heli.mRotation * kDropPoint; }

eng::Vec3 HookPlace(const EVehicle& heli) { return DropPoint(heli) + heli.mRotation * kHookOffset; }

// Without a scene the point's own height comes back, so a caller that assigns the result to z
// leaves the point unchanged.
float GroundBelow(const eng::Vec3& point) {
  EScene* scene = EScene::Get();
  return scene != nullptr ? scene->mGrid.GetGroundHeight(point) : point.z;
}

// The point is both input and output: it goes in as the centre of the search and is where the free
// place comes back. The result tells LandOfficer whether to try a wider radius.
bool MoveToFreePosition(const EGenericObject& object, eng::Vec3& point, float radius, float clearance) {
  return GetSceneRouteFinder().FindFreePosition(&object, point, radius, clearance, 0);
}

// A helicopter without a lift arm plays nothing here, and WinchPartDone then answers true, so the
// steps that wait for the arm pass instead of hanging.
void PlayWinchPart(EVehicleFunctionRopeHeli& module, const char* name) {
  if (EObject* part = module.GetLiftArm()) unit_actions::PlayAnimation(*part, name);
}

bool WinchPartDone(const EVehicleFunctionRopeHeli& module) {
  const EObject* part = module.GetLiftArm();
  return part == nullptr || part->IsAnimationDone();
}

}  // namespace rope_rescue

namespace {

using rope_rescue::PlayWinchPart;
using rope_rescue::WinchPartDone;

// The actions keep ids and look the person up again each tick, so one that left the scene
// meanwhile comes back as null and not as a dangling pointer. Negative ids mean nobody.
EPerson* RopeFindPerson(int32_t id) {
  EScene* scene = EScene::Get();
  return scene != nullptr && id >= 0 ? dynamic_cast<EPerson*>(scene->FindPerson(id)) : nullptr;
}

// The owner as a helicopter whose module is of the type, else null.
template <class Module>
Module* RopeModuleOf(EGenericObject* owner, int32_t type) {
  // A null owner passes through dynamic_cast as null and needs no test of its own. Both the type
  // number and the module class must match, so callers can use the result after a single null
  // check.
  auto* vehicle = dynamic_cast<EVehicle*>(owner);
  if (vehicle == nullptr || vehicle->GetFunctionType() != type) return nullptr;
  return dynamic_cast<Module*>(vehicle->GetFunction());
}

// The stretcher rope of a helicopter that has one: the rescue helicopter's (type 102), whose winch
// works beside it, and the ambulance helicopter's (type 22), which has the rope alone. Null for
// any other owner.
EVehicleFunctionHeli* StretcherRopeOf(EGenericObject* owner) {
  auto* vehicle = dynamic_cast<EVehicle*>(owner);
  if (vehicle == nullptr) return nullptr;
  const int32_t type = vehicle->GetFunctionType();
  if (type == rope_rescue::kRescueHeliType) return RopeModuleOf<EVehicleFunctionBH>(owner, type);
  if (type == rope_rescue::kAmbulanceHeliType) return dynamic_cast<EVehicleFunctionHeli*>(vehicle->GetFunction());
  return nullptr;
}

// Also takes control from the player. Callers advance their state in the same step, because the
// OnEnd methods of the lift and the let-down give control back only in states above 1.
void OpenRopeDoor(EVehicle& heli) {
  heli.OpenDoor(rope_rescue::kRopeDoorType, rope_rescue::kRopeDoorSpeed, nullptr);
  heli.SetControllable(false, false);
}

// The winch lowered to its drop point above the ground, with the person on the hook.
void LowerWinchWith(EVehicle& heli, EVehicleFunctionBH& winch, EPerson& person) {
  // The person is placed at the hook before the rope starts, so it hangs there from the first
  // moment. The target lies straight under the drop point, at ground height plus kRopeAboveGround:
  // with ground at 120, the rope stops at 120 plus that clearance.
  unit_actions::PlayAnimation(person, "engineer_roping");
  person.SetTransform(rope_rescue::HookPlace(heli), heli.mRotation);
  const eng::Vec3 drop = rope_rescue::DropPoint(heli);
  winch.LetDownRope2To({drop.x, drop.y, rope_rescue::GroundBelow(drop) + rope_rescue::kRopeAboveGround, 1.0f}, &person);
}

// A person set down on the ground: shown, standing, turned as the helicopter, at a free place
// around the point.
void SetDownBeside(EVehicle& heli, EPerson& person, eng::Vec3 point) {
  // Undoes what the lift did in its state 10, where the person was hidden. The point is a copy, so
  // the search for a free place does not move the caller's point. The search result is not tested:
  // the person is set down at whatever the point holds afterwards.
  person.Show();
  person.SetHeightOffset(0.0f);
  person.SetPlacement(EGenericObject::kPlaceCustom);
  point.z = rope_rescue::GroundBelow(point);
  rope_rescue::MoveToFreePosition(person, point, rope_rescue::kFreeRadius);
  person.SetTransformAndPlace(point, heli.mRotation);
}

// Reads the state, then the timer, in the order in which the writers put them. A failed state read
// is not reported here by itself; each caller tests HasFailed before it stores anything.
bool ReadRopeHeader(BLArchive& archive, int32_t& state, float& timer) {
  archive.ReadInt32(state);
  return action_reading::ReadFinite(archive, timer);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// EActionLiftWithRope

bool EActionLiftWithRope::Init(EGenericObject* owner, EGenericObject* person) {
  // A null person is refused before anything in the action changes. The sequence begins at state
  // 1, as 0 is the value left behind once it has finished.
  if (person == nullptr) return false;
  SetOwner(owner);
  mPersonId = person->GetId();
  mState = 1;
  mTimer = 0.0f;
  mAllowFromHouse = 0;
  return true;
}

// Runs one step per tick. States 1 to 4 open the door and bring the rope down and the arm out, 5
// to 10 take the person onto the rope, 11 to 14 pull everything up, and 15 to 18 stow the arm,
// close the door and return control.
EActionResult EActionLiftWithRope::Update() {
  auto* heli = dynamic_cast<EVehicle*>(mOwner);
  if (heli == nullptr) return AR_FAILED;
  EPerson* person = RopeFindPerson(mPersonId);
  // Tested on every tick, not just at the start: a person in an open house ends the action unless
  // the flag was set, which other code can do through the pointer GetInfo hands out.
  if (person != nullptr && person->GetOpenHouse() != nullptr && mAllowFromHouse == 0) return AR_FAILED;
  EVehicleFunctionHeli* rope = StretcherRopeOf(heli);
  // The rescue helicopter's winch and lift arm move beside the rope; the ambulance helicopter
  // has neither, and its steps pass at once.
  auto* winch = RopeModuleOf<EVehicleFunctionBH>(heli, rope_rescue::kRescueHeliType);
  // A person or module that disappears halfway ends the sequence here. By then the state is above
  // 1, so OnEnd gives control back.
  if (rope == nullptr || person == nullptr) return AR_FAILED;
  mTimer += GetSceneGameSession().GetTickLength();
  switch (mState) {
    case 1:
      // The reach is tested before the door opens. A refusal leaves the state at 1 with nothing to
      // undo, and OnEnd then does not touch the control setting.
      if (person->GetEdgeDistance2D(*heli) > rope_rescue::kLiftReach) return AR_FAILED;
      mTimer = 0.0f;
      mState = 2;
      OpenRopeDoor(*heli);
      mWinchSound.Start(heli->mPosition);
      // The rope starts down while the door is still opening; its arrival is awaited only in state
      // 4.
      rope->LetDownRopeTo({person->mPosition.x, person->mPosition.y, person->mPosition.z, 1.0f});
      return AR_RUNNING;
    case 2:
      if (mTimer >= rope_rescue::kDoorSeconds) {
        if (winch != nullptr) PlayWinchPart(*winch, "out");
        mState = 3;
      }
      return AR_RUNNING;
    case 3:
      if (winch == nullptr || WinchPartDone(*winch)) mState = 4;
      return AR_RUNNING;
    case 4:
      if (rope->IsRopeAtTarget() && (winch == nullptr || winch->IsRope2AtTarget())) {
        if (winch != nullptr) winch->mRopePerson1 = -1;
        mWinchSound.Stop();
        mState = 5;
      }
      return AR_RUNNING;
    case 5:
      mState = 6;
      return AR_RUNNING;
    case 6:
      // A carried person goes onto the rope at once; one standing settles for three ticks.
      mState = person->IsLinked() ? 10 : 7;
      return AR_RUNNING;
    case 7:
    case 8:
    case 9:
      ++mState;
      return AR_RUNNING;
    case 10:
      // The drowning role ends as the rope takes the person; any other role is kept.
      if (person->GetRoleType() == PRT_DROWNING) person->SetRole(PRT_CIVILIAN, false);
      // From here the person belongs to the rope and carries the helicopter's id, but it is
      // entered among the transported only in state 14, when the rope is up.
      rope->SetStretcherPerson(person);
      person->SetPlacement(EGenericObject::kPlaceCustom);
      person->Hide();
      person->PlayLyingAnim();
      person->SetVehicleId(heli->GetId());
      if (winch != nullptr)
        winch->PullUpRope1Above();
      else
        rope->PullUpRope();
      mWinchSound.Start(heli->mPosition);
      mState = 11;
      return AR_RUNNING;
    // Two ticks pass before the winch's own rope follows the stretcher rope.
    case 11:
    case 12:
      ++mState;
      return AR_RUNNING;
    case 13:
      if (winch != nullptr) {
        // This rope comes up empty, so no person is passed. Starting the sound again replaces the
        // loop begun in state 10; two never play together.
        winch->PullUpRope2(nullptr, nullptr);
        mWinchSound.Start(heli->mPosition);
      }
      mState = 14;
      return AR_RUNNING;
    case 14:
      // Both ropes must be in before the person counts as transported and the arm folds back. With
      // no winch, the stretcher rope alone decides.
      if (rope->IsRopeAtTarget() && (winch == nullptr || winch->IsRope2AtTarget())) {
        heli->AddTransported(person);
        if (winch != nullptr) {
          winch->mRopePerson1 = -1;
          winch->mRopePerson2 = -1;
          winch->HideRope2();
          PlayWinchPart(*winch, "in");
        }
        // The person stays on the (hidden) rope: letting down or unfastening finds it there.
        rope->HideRope();
        mWinchSound.Stop();
        mState = 15;
      }
      return AR_RUNNING;
    case 15:
      if (winch == nullptr || WinchPartDone(*winch)) mState = 16;
      return AR_RUNNING;
    case 16:
      heli->CloseDoor(rope_rescue::kRopeDoorType, rope_rescue::kRopeDoorSpeed, nullptr);
      // The timer ran on through all the steps since the door opened, so it has to restart here;
      // otherwise state 17 would pass without waiting for the door to close.
      mTimer = 0.0f;
      mState = 17;
      return AR_RUNNING;
    case 17:
      if (mTimer > rope_rescue::kDoorSeconds) mState = 18;
      return AR_RUNNING;
    case 18:
      heli->SetControllable(true, false);
      // State 0 tells OnEnd that control has already been returned.
      mState = 0;
      return AR_FINISHED;
    default:
      return AR_RUNNING;
  }
}

// The sound stops however the action ends, or the loop would outlive it. A state above 1 means
// that OpenRopeDoor has taken control and nothing has given it back yet.
void EActionLiftWithRope::OnEnd(bool aborted) {
  (void)aborted;
  mWinchSound.Stop();
  if (mState > 1 && mOwner != nullptr) mOwner->SetControllable(true, false);
}

EActionInfo& EActionLiftWithRope::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  // The id goes out as a value, but the flag goes out as an address, so the receiver can change it
  // in place. That address is valid only as long as this action exists.
  out.SetInt(1, mPersonId);
  out.SetPointer(2, &mAllowFromHouse);
  return out;
}

// The order of the fields is the record format and must match SerializeFrom. The sound handle is
// written only so that the reader knows whether a loop was playing.
bool EActionLiftWithRope::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mPersonId);
  archive.WriteInt32(mState);
  archive.WriteFloat(mTimer);
  archive.WriteInt32(mAllowFromHouse);
  // Nothing takes a second person along: written as none.
  archive.WriteInt32(-1);
  archive.WriteInt32(mWinchSound.GetHandle());
  archive.WriteInt32(mSecondPersonId);
  return !archive.HasFailed();
}

bool EActionLiftWithRope::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  // Everything is read into locals first, so a record that fails halfway changes none of this
  // class's members. The value read into second is dropped: it only keeps the reader in step with
  // the placeholder the writer puts there.
  int32_t person = -1, state = 0, allow = 0, second = -1, sound = 0, copy = -1;
  float timer = 0.0f;
  archive.ReadInt32(person);
  if (!ReadRopeHeader(archive, state, timer)) return false;
  archive.ReadInt32(allow);
  archive.ReadInt32(second);
  archive.ReadInt32(sound);
  // An archive without a version (network messages, recordings) carries the current record.
  const int32_t version = archive.GetVersion();
  // The last field came with kCopyVersion. A record with a version from 1 up to just below it ends
  // earlier, so nothing is read and the id stays -1.
  if (version == 0 || version >= kCopyVersion) archive.ReadInt32(copy);
  if (archive.HasFailed()) return false;
  mPersonId = person;
  mState = state;
  mTimer = timer;
  mAllowFromHouse = allow;
  mSecondPersonId = copy;
  mWinchSound.Restore(sound, mOwner);
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionLetDownOnRope

bool EActionLetDownOnRope::Init(EGenericObject* owner, float x, float y, float z) {
  // The person is not known yet: the rope way takes it from the module's stretcher, and the winch
  // way picks it from the seats in state 7.
  SetOwner(owner);
  mPosition = {x, y, z, 1.0f};
  mState = 1;
  mTimer = 0.0f;
  mFromRope = true;
  mPersonId = -1;
  return true;
}

// State 1 chooses between two ways down. States 2 to 5 lower a stretcher on the rope (RopeStep),
// and 6 to 11 lower a seated person on the winch (WinchStep).
EActionResult EActionLetDownOnRope::Update() {
  auto* heli = dynamic_cast<EVehicle*>(mOwner);
  if (heli == nullptr) return AR_FAILED;
  const float dx = heli->mPosition.x - mPosition.x, dy = heli->mPosition.y - mPosition.y;
  // Compares squares and so needs no root: offsets of 30 and 40 give 2500, a distance of 50.
  // Height does not count. The test runs every tick, so a helicopter that drifts off its point in
  // the middle of the sequence fails too.
  if (dx * dx + dy * dy > rope_rescue::kLetDownDrift * rope_rescue::kLetDownDrift) return AR_FAILED;
  const int32_t type = heli->GetFunctionType();
  if (type != rope_rescue::kAmbulanceHeliType && type != rope_rescue::kRescueHeliType) return AR_FAILED;
  auto* module = dynamic_cast<EVehicleFunctionHeli*>(heli->GetFunction());
  if (module == nullptr) return AR_FAILED;
  mTimer += GetSceneGameSession().GetTickLength();
  if (mState == 1) {
    // The ambulance helicopter takes the rope way in any case. The rescue helicopter takes it only
    // with someone on the stretcher; otherwise it uses the winch and needs exactly one person
    // transported, so 0 or 2 fail before control is taken.
    if (type != rope_rescue::kRescueHeliType || module->HasStretcherPerson()) {
      module->LetDownRopeTo(mPosition);
      heli->SetControllable(false, false);
      mTimer = 0.0f;
      mWinchSound.Start(heli->mPosition);
      mState = 2;
      return AR_RUNNING;
    }
    if (heli->GetTransportedCount() != 1) return AR_FAILED;
    mFromRope = false;
    mState = 6;
    return AR_RUNNING;
  }
  return mState < 6 ? RopeStep(*heli) : WinchStep(*heli);
}

EActionResult EActionLetDownOnRope::RopeStep(EVehicle& heli) {
  // The unchecked cast relies on Update having tested the module's class in the same tick, so this
  // must not be called from elsewhere without that test.
  auto& module = static_cast<EVehicleFunctionHeli&>(*heli.GetFunction());
  switch (mState) {
    case 2:
      if (module.IsRopeAtTarget()) {
        mWinchSound.Stop();
        mState = 3;
      }
      return AR_RUNNING;
    case 3: {
      // An ambulance helicopter that lowered an empty rope ends here, as state 1 does not ask it
      // for a stretcher person.
      EPerson* person = module.GetStretcherPerson();
      if (person == nullptr) return AR_FAILED;
      // The seat and the vehicle id are released before the person is placed on the ground, and
      // the stretcher is emptied before the rope goes up, so the rope rises without the person.
      heli.RemoveTransported(person);
      person->SetVehicleId(-1);
      SetDownBeside(heli, *person, {mPosition.x, mPosition.y, mPosition.z});
      module.SetStretcherPerson(nullptr);
      module.PullUpRopeFully();
      mWinchSound.Start(heli.mPosition);
      mState = 4;
      return AR_RUNNING;
    }
    case 4:
      if (module.IsRopeAtTarget()) {
        mWinchSound.Stop();
        mState = 5;
      }
      return AR_RUNNING;
    case 5:
      module.HideRope();
      heli.SetControllable(true, false);
      mState = 0;
      return AR_FINISHED;
    default:
      return AR_RUNNING;
  }
}

EActionResult EActionLetDownOnRope::WinchStep(EVehicle& heli) {
  // Only a rescue helicopter comes this way (state 1 checked its type).
  auto* winch = dynamic_cast<EVehicleFunctionBH*>(heli.GetFunction());
  if (winch == nullptr) return AR_FAILED;
  EPerson* person = RopeFindPerson(mPersonId);
  switch (mState) {
    case 6:
      // The door wait in state 7 measures from here; the timer has been running since the action
      // began.
      mTimer = 0.0f;
      mState = 7;
      OpenRopeDoor(heli);
      return AR_RUNNING;
    case 7: {
      if (mTimer < rope_rescue::kDoorSeconds) return AR_RUNNING;
      const std::vector<int32_t>& seats = heli.GetTransported();
      if (seats.empty() || seats.front() <= 0) return AR_RUNNING;
      EPerson* seated = RopeFindPerson(seats.front());
      if (seated == nullptr) return AR_FINISHED;
      // The id is stored before the seat is freed, because the list in seats may change with the
      // removal. Later ticks find the person by this id alone.
      mPersonId = seated->GetId();
      heli.RemoveTransported(seated);
      // Raised as the person leaves its seat; EndRescue is called once it stands on the ground.
      ++seated->mRescueCount;
      rope_rescue::SetInDoor(heli, *seated, rope_rescue::kWinchYaw, "sitdown");
      PlayWinchPart(*winch, "out");
      mState = 8;
      return AR_RUNNING;
    }
    case 8:
      // The person must have finished sitting down and the arm must be fully out before the rope
      // takes the person.
      if (person != nullptr && person->IsAnimationDone() && WinchPartDone(*winch)) {
        LowerWinchWith(heli, *winch, *person);
        mWinchSound.Start(heli.mPosition);
        mState = 9;
      }
      return AR_RUNNING;
    case 9:
      // Near the helicopter, the person is set down once the rope has arrived. If it is gone or
      // out of reach, the landing is skipped and the rope goes up at once, so the sequence cannot
      // wait for somebody who is not on the hook.
      if (person != nullptr && person->GetEdgeDistance2D(heli) < rope_rescue::kWinchReach) {
        if (!winch->IsRope2AtTarget()) return AR_RUNNING;
        mWinchSound.Stop();
        person->PlayIdleAnim();
        person->SetPlacement(EGenericObject::kPlaceCustom);
        person->EndRescue();
        // The rope stops a little above the ground, so the person's height is brought down to the
        // ground under the place where it hangs.
        person->SetPositionVector({person->mPosition.x, person->mPosition.y, rope_rescue::GroundBelow(person->mPosition)});
        // Clears this one bit and leaves the other flags as they are.
        person->SetFlags(person->GetFlags() & ~0x1000000u);
        if (EMission* mission = GetSceneGameSession().GetMission()) mission->OnRopeLetDown(person);
        heli.RemoveTransported(person);
      }
      winch->PullUpRope2(nullptr, nullptr);
      mState = 10;
      return AR_RUNNING;
    case 10:
      if (winch->IsRope2AtTarget()) {
        winch->HideRope2();
        PlayWinchPart(*winch, "in");
        heli.CloseDoor(rope_rescue::kRopeDoorType, rope_rescue::kRopeDoorSpeed, nullptr);
        mTimer = 0.0f;
        mWinchSound.Stop();
        mState = 11;
      }
      return AR_RUNNING;
    case 11:
      if (mTimer >= rope_rescue::kDoorSeconds) {
        heli.SetControllable(true, false);
        mState = 0;
        return AR_FINISHED;
      }
      return AR_RUNNING;
    default:
      return AR_RUNNING;
  }
}

void EActionLetDownOnRope::OnEnd(bool aborted) {
  (void)aborted;
  // Serves both ways: the rope way takes control on leaving state 1, the winch way in state 6.
  // Giving control back when it was not yet taken merely repeats the setting.
  mWinchSound.Stop();
  if (mState > 1 && mOwner != nullptr) mOwner->SetControllable(true, false);
}

bool EActionLetDownOnRope::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mState);
  archive.WriteFloat(mTimer);
  archive.WriteVec3({mPosition.x, mPosition.y, mPosition.z});
  archive.WriteInt32(mWinchSound.GetHandle());
  archive.WriteBool(mFromRope);
  archive.WriteInt32(mPersonId);
  return !archive.HasFailed();
}

bool EActionLetDownOnRope::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t state = 0, sound = 0, person = -1;
  float timer = 0.0f;
  eng::Vec3 position;
  bool fromRope = true;
  // The position must be finite because of the drift test in Update: a comparison with NaN is
  // false, so such a point would never count as too far away.
  if (!ReadRopeHeader(archive, state, timer) || !action_reading::ReadFinite(archive, position)) return false;
  archive.ReadInt32(sound);
  archive.ReadBool(fromRope);
  archive.ReadInt32(person);
  if (archive.HasFailed()) return false;
  mState = state;
  mTimer = timer;
  mPosition = {position.x, position.y, position.z, 1.0f};
  mFromRope = fromRope;
  mPersonId = person;
  mWinchSound.Restore(sound, mOwner);
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionUnfastenPerson

EActionResult EActionUnfastenPerson::Update() {
  // Does everything in one tick and keeps no state. A null helicopter also gives a null module, so
  // heli can be used without a test after the check below.
  auto* heli = dynamic_cast<EVehicle*>(mOwner);
  EVehicleFunctionHeli* module = StretcherRopeOf(heli);
  if (module == nullptr || !module->HasStretcherPerson() || !module->IsOnGround()) return AR_FAILED;
  EPerson* person = module->GetStretcherPerson();
  if (person == nullptr) return AR_FAILED;
  // The seat the person took when it was lifted is freed too: the helicopter lifts only with no
  // one transported.
  heli->RemoveTransported(person);
  // The place beside the helicopter is given in its own axes, so it stays on the same side
  // whichever way the helicopter is turned.
  SetDownBeside(*heli, *person, heli->mPosition + heli->mRotation * rope_rescue::kUnfastenPoint);
  person->SetVehicleId(-1);
  module->SetStretcherPerson(nullptr);
  module->HideRope();
  return AR_FINISHED;
}

// ---------------------------------------------------------------------------------------------
// EActionLetDownEngineer

bool EActionLetDownEngineer::SetOwner(EGenericObject* owner) {
  // Each new owner restarts the sequence. A null owner is accepted here, but the first Update then
  // fails for want of a winch.
  EAction::SetOwner(owner);
  mState = 1;
  mTimer = 0.0f;
  return true;
}

// States 1 to 3 open the door and move the engineer from its seat to the hook, 4 and 5 set it
// down, and 6 to 10 stow the winch, close the door and return control.
EActionResult EActionLetDownEngineer::Update() {
  auto* heli = dynamic_cast<EVehicle*>(mOwner);
  auto* winch = RopeModuleOf<EVehicleFunctionBH>(heli, rope_rescue::kRescueHeliType);
  if (winch == nullptr) return AR_FAILED;
  mTimer += GetSceneGameSession().GetTickLength();
  // Null until state 2 has chosen somebody, and again if the engineer leaves the scene; the later
  // states therefore test it before use.
  EPerson* engineer = RopeFindPerson(mEngineerId);
  switch (mState) {
    case 1:
      mTimer = 0.0f;
      mState = 2;
      OpenRopeDoor(*heli);
      return AR_RUNNING;
    case 2: {
      if (mTimer < rope_rescue::kDoorSeconds) return AR_RUNNING;
      EPerson* found = nullptr;
      for (int32_t id : heli->GetPassengers()) {
        EPerson* passenger = RopeFindPerson(id);
        // The ability decides, not a role: the first passenger with this command goes down, and
        // the others keep their seats.
        if (passenger != nullptr && passenger->HasCommand("Repair")) {
          found = passenger;
          break;
        }
      }
      // No engineer aboard: the door stays open and the helicopter waits.
      if (found == nullptr) return AR_RUNNING;
      mEngineerId = found->GetId();
      heli->RemovePassenger(found);
      // The player cannot order the engineer about while it hangs on the winch; state 5 gives
      // control back on the ground.
      found->SetControllable(false, false);
      ++found->mRescueCount;
      rope_rescue::SetInDoor(*heli, *found, rope_rescue::kWinchYaw, "sitdown");
      PlayWinchPart(*winch, "out");
      mState = 3;
      return AR_RUNNING;
    }
    case 3:
      if (engineer != nullptr && engineer->IsAnimationDone() && WinchPartDone(*winch)) {
        LowerWinchWith(*heli, *winch, *engineer);
        mWinchSound.Start(heli->mPosition);
        mState = 4;
      }
      return AR_RUNNING;
    case 4:
      if (winch->IsRope2AtTarget()) {
        if (engineer != nullptr) engineer->PlayIdleAnim();
        mWinchSound.Stop();
        mState = 5;
      }
      return AR_RUNNING;
    case 5:
      // Frees the engineer from the rope and the vehicle. The height offset still holds the door's
      // height from SetInDoor and must be cleared for the ground. If the engineer is gone, the
      // winch is still pulled up and stowed.
      if (engineer != nullptr) {
        engineer->SetAttachedTo(nullptr);
        engineer->SetVehicleId(-1);
        engineer->SetPlacement(EGenericObject::kPlaceCustom);
        engineer->SetControllable(true, false);
        engineer->EndRescue();
        engineer->SetHeightOffset(0.0f);
      }
      winch->PullUpRope2(nullptr, nullptr);
      mWinchSound.Start(heli->mPosition);
      mState = 6;
      return AR_RUNNING;
    case 6:
      if (winch->IsRope2AtTarget()) {
        winch->HideRope2();
        PlayWinchPart(*winch, "in");
        mWinchSound.Stop();
        mState = 7;
      }
      return AR_RUNNING;
    case 7:
      if (WinchPartDone(*winch)) mState = 8;
      return AR_RUNNING;
    case 8:
      heli->CloseDoor(rope_rescue::kRopeDoorType, rope_rescue::kRopeDoorSpeed, nullptr);
      // Restarted so that state 9 waits for the closing door and does not count the time spent on
      // the winch.
      mTimer = 0.0f;
      mState = 9;
      return AR_RUNNING;
    case 9:
      if (mTimer > rope_rescue::kDoorSeconds) mState = 10;
      return AR_RUNNING;
    case 10:
      heli->SetControllable(true, false);
      return AR_FINISHED;
    default:
      return AR_RUNNING;
  }
}

bool EActionLetDownEngineer::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mState);
  archive.WriteFloat(mTimer);
  archive.WriteInt32(mEngineerId);
  archive.WriteInt32(mWinchSound.GetHandle());
  return !archive.HasFailed();
}

// Members change only after the whole record has been read. The sound comes last, since restoring
// it may start a loop at the owner's position.
bool EActionLetDownEngineer::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t state = 0, engineer = -1, sound = 0;
  float timer = 0.0f;
  if (!ReadRopeHeader(archive, state, timer)) return false;
  archive.ReadInt32(engineer);
  archive.ReadInt32(sound);
  if (archive.HasFailed()) return false;
  mState = state;
  mTimer = timer;
  mEngineerId = engineer;
  mWinchSound.Restore(sound, mOwner);
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionLetDownPolice

bool EActionLetDownPolice::SetOwner(EGenericObject* owner) {
  // Unlike the other sequences, this one begins at state 0; state 1 is the point to which it
  // returns for each further officer.
  EAction::SetOwner(owner);
  mState = 0;
  mTimer = 0.0f;
  mRopeSound.Stop();
  return true;
}

// States 1 to 3 form a loop that runs once for each officer: out of the seat, down the rope, rope
// up again. LandOfficer then goes back to 1 or on to 4, where the door closes.
EActionResult EActionLetDownPolice::Update() {
  auto* heli = dynamic_cast<EVehicle*>(mOwner);
  auto* rope = RopeModuleOf<EVehicleFunctionSEKHC>(heli, rope_rescue::kPoliceRopeHeliType);
  if (rope == nullptr) return AR_FAILED;
  mTimer += GetSceneGameSession().GetTickLength();
  switch (mState) {
    case 0:
      mTimer = 0.0f;
      mState = 1;
      OpenRopeDoor(*heli);
      return AR_RUNNING;
    case 1: {
      // This holds up only the first officer. The timer is not restarted when LandOfficer comes
      // back to state 1, so the next one leaves through the open door without a wait.
      if (mTimer < rope_rescue::kDoorSeconds) return AR_RUNNING;
      // One loop sounds for the whole group and is not restarted for each officer.
      if (!mRopeSound.IsPlaying()) mRopeSound.Start(heli->mPosition);
      // The first occupied seat whose person is still there; a seat that no longer names a
      // person is skipped.
      EPerson* officer = nullptr;
      for (int32_t id : heli->GetPassengers()) {
        // Set on every pass, so when the loop runs out without a break the officer is null and not
        // the last person looked at.
        officer = id > 0 ? RopeFindPerson(id) : nullptr;
        if (officer != nullptr) break;
      }
      if (officer == nullptr) return AR_RUNNING;
      mOfficerId = officer->GetId();
      heli->RemovePassenger(officer);
      officer->SetControllable(false, false);
      ++officer->mRescueCount;
      rope_rescue::SetInDoor(*heli, *officer, rope_rescue::kRappelYaw, "roping");
      // Uses the position and rotation that SetInDoor has just given the officer, so it must come
      // after that call. The height is replaced by the ground under the goal plus the clearance.
      eng::Vec3 goal = officer->mPosition + officer->mRotation * rope_rescue::kRappelOffset;
      goal.z = rope_rescue::GroundBelow(goal) + rope_rescue::kRopeAboveGround;
      rope->LetDownRope2To({goal.x, goal.y, goal.z, 1.0f}, officer);
      mState = 2;
      return AR_RUNNING;
    }
    case 2:
      if (rope->IsRope2AtTarget()) {
        if (EPerson* officer = RopeFindPerson(mOfficerId)) officer->PlayIdleAnim();
        // The rope goes back up as soon as the officer is down, while the officer itself is
        // released only in state 3, when the rope has arrived.
        rope->PullUpRope2();
        mState = 3;
      }
      return AR_RUNNING;
    case 3:
      return rope->IsRope2AtTarget() ? LandOfficer(*heli) : AR_RUNNING;
    case 4:
      if (mTimer > rope_rescue::kDoorSeconds) mState = 5;
      return AR_RUNNING;
    case 5:
      heli->SetControllable(true, false);
      return AR_FINISHED;
    default:
      return AR_RUNNING;
  }
}

// Releases the officer who came down and decides whether another follows. Called once the rope is
// up.
EActionResult EActionLetDownPolice::LandOfficer(EVehicle& heli) {
  // Only seats whose person is still there count: a stale seat would keep the door open for ever.
  bool morePassengers = false;
  for (int32_t id : heli.GetPassengers()) morePassengers = morePassengers || (id > 0 && RopeFindPerson(id) != nullptr);
  EPerson* officer = RopeFindPerson(mOfficerId);
  // An officer who already has actions is left as it is and not moved.
  if (officer != nullptr && !officer->HasActions()) {
    officer->SetAttachedTo(nullptr);
    officer->SetVehicleId(-1);
    officer->SetPlacement(EGenericObject::kPlaceCustom);
    eng::Vec3 spot = officer->mPosition;
    // The ground height is taken at the landing spot, before the search moves it sideways.
    spot.z = rope_rescue::GroundBelow(spot);
    // Tries the nearest surroundings first: if nothing is free within 50, it searches 200 and then
    // 500. If all three fail, the officer is still placed, at the spot as it then stands.
    for (float radius : {50.0f, 200.0f, 500.0f})
      if (rope_rescue::MoveToFreePosition(*officer, spot, radius, 2.0f)) break;
    officer->SetTransformAndPlace(spot, officer->mRotation);
    // The next officer lands where this one stood: it walks off.
    if (morePassengers) officer->MoveTo(APM_REPLACE, {spot.x - rope_rescue::kRappelWalkOff, spot.y, spot.z, 1.0f});
    officer->SetControllable(true, false);
    officer->EndRescue();
    officer->SetHeightOffset(0.0f);
    if (auto* rope = dynamic_cast<EVehicleFunctionSEKHC*>(heli.GetFunction())) rope->PullUpRope2();
  }
  if (morePassengers) {
    // The door stays open, and the helicopter stays out of the player's control, until the last
    // officer is down.
    mState = 1;
    return AR_RUNNING;
  }
  heli.CloseDoor(rope_rescue::kRopeDoorType, rope_rescue::kRopeDoorSpeed, nullptr);
  mTimer = 0.0f;
  mState = 4;
  mRopeSound.Stop();
  return AR_RUNNING;
}

bool EActionLetDownPolice::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mState);
  archive.WriteFloat(mTimer);
  archive.WriteInt32(mOfficerId);
  archive.WriteInt32(mRopeSound.GetHandle());
  return !archive.HasFailed();
}

// Reads in the writer's order: state, timer, officer, sound. The officer is kept as an id, so a
// sequence loaded in state 2 or 3 finds the person again through the scene.
bool EActionLetDownPolice::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t state = 0, officer = -1, sound = 0;
  float timer = 0.0f;
  if (!ReadRopeHeader(archive, state, timer)) return false;
  archive.ReadInt32(officer);
  archive.ReadInt32(sound);
  if (archive.HasFailed()) return false;
  mState = state;
  mTimer = timer;
  mOfficerId = officer;
  mRopeSound.Restore(sound, mOwner);
  return true;
}
