// Getting persons out of high places: stepping into the turntable ladder's basket, jumping along
// an arc, and jumping onto a jump pad.
#include "game/actions/jump_actions.h"

#include <cmath>

#include "audio/soundsystem.h"
#include "baselib/archive.h"
#include "baselib/console.h"
#include "game/actions/action_reading.h"
#include "game/actions/basket_actions.h"
#include "game/actions/move_action.h"
#include "game/actions/unit_action_support.h"
#include "game/actors/curve.h"
#include "game/missions/mission.h"
#include "game/objects/object.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/function_dlk.h"
#include "game/vehicles/vehicle.h"

namespace jump_rescue {

// Height of a jump at the fraction u of its way, 0 at the start and 1 at the target. The curve's y
// is scaled by the drop e: from 500 to 200, e is 300, so y = 1 gives 500, y = 0 gives 200, and the
// middle point's 1 + kArcHeight / e gives 500 + kArcHeight. The divisor d must not be 0;
// EActionJump::Update sees to that.
float ArcHeight(float startZ, float targetZ, float d, float u) {
  const float e = startZ - targetZ;
  // With equal heights the division by e below is impossible, so a parabola takes over: 0 at both
  // ends, a quarter of kArcRise at u = 0.5, and below the target once u passes 1, which is what
  // ends the jump.
  if (e == 0.0f) return targetZ + kArcRise * u * (1.0f - u);
  ECurve arc;
  arc.SetThreePoints({0.0f, 1.0f, 0.0f, 1.0f}, {kArcRise / d, 1.0f + kArcHeight / e, 0.0f, 1.0f},
                     {1.0f, 0.0f, 0.0f, 1.0f});
  return targetZ + e * arc.Evaluate(u).y;
}

}  // namespace jump_rescue

namespace {

// Gives null for a negative identifier or without a scene, so callers need a single null check.
EGenericObject* JumpFindObject(int32_t id) {
  EScene* scene = EScene::Get();
  return scene != nullptr && id >= 0 ? scene->FindGenericObject(id) : nullptr;
}

// Where the object stands, its height taken from its height offset while it is placed freely.
eng::Vec4 JumpPoint(const EGenericObject& object) {
  // A jumping person is placed freely, so each update steers from the arc height set by the update
  // before, not from mPosition.z.
  const float z = object.mPlacement == EGenericObject::kPlaceNone ? object.mHeightOffset : object.mPosition.z;
  return {object.mPosition.x, object.mPosition.y, z, 1.0f};
}

float JumpDistance2D(float ax, float ay, float bx, float by) { return std::sqrt((ax - bx) * (ax - bx) + (ay - by) * (ay - by)); }

// The x-y direction from `from` to `to`, of length 1; along x when they coincide.
eng::Vec3 JumpFlatDirection(const eng::Vec3& from, const eng::Vec3& to) {
  eng::Vec3 d{to.x - from.x, to.y - from.y, 0.0f};
  const float length = d.Length();
  return length > 1.0e-6f ? d * (1.0f / length) : eng::Vec3{1.0f, 0.0f, 0.0f};
}

// The search starts at `point` and hands its result back through it; callers use the result on
// true and keep or restore their own position on false.
bool JumpFreeSpot(const EGenericObject& object, eng::Vec3& point, float radius, int32_t flags) {
  return GetSceneRouteFinder().FindFreePosition(&object, point, radius, jump_rescue::kFreeClearance, flags);
}

void JumpPlayOnce(EGenericObject& object, const char* name) {
  object.mAnimationName = BLString(name);
  object.SetAnimation(object.mAnimationName, true, true, false);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// EActionEnterBasket

bool EActionEnterBasket::Init(EGenericObject* owner, EGenericObject* vehicle) {
  // The owner's type is not tested here; Update fails for an owner that is no person.
  if (vehicle == nullptr) return false;
  SetOwner(owner);
  mVehicleId = vehicle->GetId();
  mEntered = false;
  mBasketWasUp = false;
  return true;
}

// Runs in two halves, split by mEntered: first the person gets to the basket and is put into it,
// then the action waits until the ladder has carried the basket to its other position.
EActionResult EActionEnterBasket::Update() {
  auto* ladder = dynamic_cast<EVehicle*>(JumpFindObject(mVehicleId));
  auto* person = dynamic_cast<EPerson*>(mOwner);
  if (ladder == nullptr || person == nullptr) return AR_FAILED;
  // Holds back while the ladder is busy, both with the installing that comes before the entry and
  // with the basket ride that this action pushes later.
  if (ladder->HasActions()) return AR_RUNNING;
  auto* module = dynamic_cast<EVehicleFunctionDLK*>(ladder->GetFunction());
  const EObject* basket = module != nullptr ? module->GetPart(EVehicleFunctionDLK::kBasket) : nullptr;
  const eng::Vec3 at = basket != nullptr ? basket->mPosition : ladder->mPosition;
  const float reach = JumpDistance2D(person->mPosition.x, person->mPosition.y, at.x, at.y);
  EGenericObject* house = person->GetOpenHouse();
  // A carried person takes precedence over a companion.
  EGenericObject* led = person->GetCarriedPerson();
  if (led == nullptr) led = person->GetCompanion();
  // Someone bringing a person out of a house first walks to the house's basket approach. The move
  // is put in front of this action, which then resumes and measures the reach again. A person
  // alone in the house gets no such walk and fails further down when out of reach.
  if (!mEntered && house != nullptr && led != nullptr && reach > jump_rescue::kBasketReach) {
    person->MoveToObject(APM_NEXT, house, jump_rescue::kBasketApproach, 0, jump_rescue::kBasketApproachNear, jump_rescue::kBasketApproachFar);
    return AR_RUNNING;
  }
  // The ride is over when mRaised differs from its value at entry: entered while lowered, the
  // action finishes once the basket counts as raised, and the other way round.
  if (mEntered) return module != nullptr && module->mRaised != mBasketWasUp ? AR_FINISHED : AR_RUNNING;
  if (module == nullptr || ladder->mWreck || !module->mInstalled) return AR_FAILED;
  // Waiting comes before the reach test because the basket's position is not settled while it
  // moves.
  if (module->mMoving) return AR_RUNNING;
  // The basket takes one person at a time; an occupied one fails the action instead of making it
  // wait.
  if (reach > jump_rescue::kBasketReach || module->GetBasketPerson() != nullptr) return AR_FAILED;
  // Both persons are taken off the house before the ride. An injured follower keeps the present
  // animation; an unhurt one goes to idle.
  if (house != nullptr) {
    person->SetOpenHouse(nullptr);
    if (auto* follower = dynamic_cast<EPerson*>(led)) {
      follower->SetOpenHouse(nullptr);
      if (follower->mInjuryState <= 0) follower->PlayIdleAnim();
    }
  }
  // Must be recorded before the basket action is pushed, as the finish test compares against it.
  mBasketWasUp = module->mRaised;
  mEntered = true;
  module->SetBasketPerson(person);
  person->SetPlacement(EGenericObject::kPlaceNone);
  person->SetVehicleId(ladder->GetId());
  if (mBasketWasUp)
    ladder->PushAction<EActionBasketDown>(APM_APPEND, 0.0f, 0.0f, 0.0f);
  else
    ladder->PushAction<EActionBasketUp>(APM_APPEND);
  return AR_RUNNING;
}

EActionInfo& EActionEnterBasket::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mVehicleId);
  return out;
}

bool EActionEnterBasket::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mVehicleId);
  return !archive.HasFailed();
}

bool EActionEnterBasket::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t vehicle = -1;
  archive.ReadInt32(vehicle);
  if (archive.HasFailed()) return false;
  mVehicleId = vehicle;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionJump

bool EActionJump::Init(EGenericObject* owner, float x, float y, float z, bool findFreeSpot) {
  // Refuses before anything is stored, so a failed Init leaves the action as it was.
  if (dynamic_cast<EPerson*>(owner) == nullptr) return false;
  SetOwner(owner);
  SetInterruptible(false);
  mState = 0;
  mStart = JumpPoint(*owner);
  mTarget = {x, y, z, 1.0f};
  // Kept because Update switches the person to free placement for the flight; SplashDown and Land
  // put this mode back.
  mPlacementMode = owner->mPlacement;
  mFindFreeSpot = findFreeSpot;
  return true;
}

// Flies the person one step per update. The straight line to the target gives the x-y movement,
// ArcHeight gives the height, and the jump ends in water or when the arc is no longer above the
// target.
EActionResult EActionJump::Update() {
  auto* person = dynamic_cast<EPerson*>(mOwner);
  if (person == nullptr) return AR_FINISHED;
  const float t = GetSceneGameSession().GetTickLength();
  const eng::Vec4 c = JumpPoint(*person);
  eng::Vec3 d{mTarget.x - c.x, mTarget.y - c.y, mTarget.z - c.z};
  const float length = d.Length();
  // A person exactly at the target keeps a zero direction instead of dividing by 0.
  if (length > 0.0f) d = d * (1.0f / length);
  const eng::Vec3 s = d * (jump_rescue::kJumpSpeed * t);
  if (person->mPlacement != EGenericObject::kPlaceNone) person->SetPlacement(EGenericObject::kPlaceNone);
  // A jump straight down has no horizontal span; 1 stands in, because both u and ArcHeight divide
  // by it.
  float span = JumpDistance2D(mStart.x, mStart.y, mTarget.x, mTarget.y);
  if (span == 0.0f) span = 1.0f;
  const float nx = c.x + s.x, ny = c.y + s.y;
  // Progress is measured at the position this step would reach: 300 along a span of 400, with no
  // vertical step, gives u = 0.75. The step is not clamped to the target, so u can pass 1. The
  // vertical step is included, which keeps u above 0 in a straight drop.
  const float u = std::sqrt((nx - mStart.x) * (nx - mStart.x) + (ny - mStart.y) * (ny - mStart.y) + s.z * s.z) / span;
  if (person->mInWater) return SplashDown(*person);
  const float h = jump_rescue::ArcHeight(mStart.z, mTarget.z, span, u);
  // Tested before the position is written, so an overshooting step is dropped and the person lands
  // from the last position in the air. The negated comparison also lands a height that is not a
  // number.
  if (!(h > mTarget.z)) return Land(*person);
  person->SetPosition(nx, ny, c.z + s.z);
  // JumpPoint reads this offset back on the next update; the z given to SetPosition is the
  // straight-line height, not the arc's.
  person->SetHeightOffset(h);
  switch (mState) {
    case 0:
      // Take-off counts the jump and the rescue once. Land and SplashDown undo this when mState
      // shows that take-off happened.
      ++person->mJumpCount;
      ++person->mRescueCount;
      JumpPlayOnce(*person, "jump");
      mState = 1;
      break;
    case 1:
      // The person counts as falling from the first update whose step towards the target points
      // down.
      if (s.z < 0.0f) mState = 2;
      break;
    case 2:
      JumpPlayOnce(*person, "jump02");
      break;
    default:
      break;
  }
  return AR_RUNNING;
}

EActionResult EActionJump::SplashDown(EPerson& person) {
  person.DisablePhysics();
  // The counters of a jump that took off come down with it, as on a landing.
  if (mState != 0) {
    // Held at 0, so a count that is already 0 does not go negative.
    person.mJumpCount = person.mJumpCount > 0 ? person.mJumpCount - 1 : 0;
    person.EndRescue();
  }
  // The role changes before the search for a place, so a person who cannot dive is drowning even
  // if no place is found.
  if (!person.CanDive()) person.SetRole(PRT_DROWNING, false);
  eng::Vec3 spot = person.mPosition;
  if (!JumpFreeSpot(person, spot, jump_rescue::kDrowningRadius, jump_rescue::kDrowningFlags)) {
    BLConsolePrintf("%s", jump_rescue::kNoDrowningPlace);
    // The search may have altered spot, so the fallback starts again from the person's own
    // position.
    spot = person.mPosition;
  }
  // The mode from before the jump comes back first, so that the placing below works with it and
  // not with free placement.
  person.SetPlacement(mPlacementMode);
  person.SetTransformAndPlace(spot, person.mRotation);
  person.PlayIdleAnim();
  if (ESoundSystem* sounds = ESoundSystem::Get())
    sounds->PlaySample3D(jump_rescue::kSplashSound, person.mPosition.x, person.mPosition.y, person.mPosition.z, false);
  // A second search with its own radius and without the drowning flags; when it succeeds, its
  // position replaces the one chosen above.
  if (mFindFreeSpot) {
    eng::Vec3 free = person.mPosition;
    if (JumpFreeSpot(person, free, jump_rescue::kFreeSpotRadius, 0)) person.SetTransformAndPlace(free, person.mRotation);
  }
  return AR_FINISHED;
}

EActionResult EActionJump::Land(EPerson& person) {
  // A jump that lands before it took off counted nothing.
  if (mState != 0) {
    person.EndJump();
    person.EndRescue();
  }
  // Set one unit above the target while free placement still holds; the old mode follows.
  person.SetHeightOffset(mTarget.z + 1.0f);
  person.SetPlacement(mPlacementMode);
  // Without a free position the person stays at the landing point.
  if (mFindFreeSpot) {
    eng::Vec3 free = person.mPosition;
    if (JumpFreeSpot(person, free, jump_rescue::kFreeSpotRadius, 0)) person.SetTransformAndPlace(free, person.mRotation);
  }
  return AR_FINISHED;
}

bool EActionJump::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mState);
  // Start and target are saved because the arc is computed from them and not from the present
  // position, so a loaded jump continues on the same curve. The constant w of 1 is not written but
  // put back on reading.
  archive.WriteVec3({mStart.x, mStart.y, mStart.z});
  archive.WriteVec3({mTarget.x, mTarget.y, mTarget.z});
  archive.WriteInt32(mPlacementMode);
  archive.WriteBool(mFindFreeSpot);
  return !archive.HasFailed();
}

bool EActionJump::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t state = 0, placement = 0;
  eng::Vec3 start, target;
  bool freeSpot = false;
  archive.ReadInt32(state);
  // All fields go into locals in the order of SerializeTo, and the jump's members change after the
  // last check, so a refused record leaves no half-read jump.
  if (!action_reading::ReadFinite(archive, start) || !action_reading::ReadFinite(archive, target)) return false;
  archive.ReadInt32(placement);
  archive.ReadBool(freeSpot);
  if (archive.HasFailed()) return false;
  mState = state;
  mStart = {start.x, start.y, start.z, 1.0f};
  mTarget = {target.x, target.y, target.z, 1.0f};
  mPlacementMode = placement;
  mFindFreeSpot = freeSpot;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionJumpOnPad

bool EActionJumpOnPad::Init(EGenericObject* owner, EGenericObject* pad) {
  if (dynamic_cast<EPerson*>(owner) == nullptr || pad == nullptr) return false;
  SetOwner(owner);
  SetInterruptible(false);
  mState = 0;
  mPadId = pad->GetId();
  mTimer = 0.0f;
  // Unlike EActionJump's start this serves no arc: it gives the direction of the jump, along which
  // the person later walks off.
  mStart = {owner->mPosition.x, owner->mPosition.y, owner->mPosition.z, 1.0f};
  mAttempts = 0;
  const eng::Vec4 centre = pad->GetCenter();
  // Aims at the centre of the pad at the top of its box, so the person comes down on the pad and
  // not inside it.
  mTarget = {centre.x, centre.y, pad->GetBoxMax().z, 1.0f};
  mWaitTimer = 0.0f;
  mWaitTime = jump_rescue::kPadSeconds;
  return true;
}

// States run 0 jump, 1 landing, 2 wait, 3 walk off, 5 check; 5 either ends the action or goes back
// to 3.
EActionResult EActionJumpOnPad::Update() {
  EGenericObject* pad = JumpFindObject(mPadId);
  auto* person = dynamic_cast<EPerson*>(mOwner);
  if (pad == nullptr || person == nullptr) return AR_FINISHED;
  switch (mState) {
    case 0:
      // Counted here in addition to the jump's own count, so the person still counts as jumping
      // and being rescued after the inner jump has landed, until EndOnPad.
      ++person->mJumpCount;
      ++person->mRescueCount;
      // The jump runs at once; this action resumes when it has landed.
      person->PushAction<EActionJump>(APM_NEXT, mTarget.x, mTarget.y, mTarget.z, false);
      // Set before returning, so that the resumed action goes on to the landing instead of jumping
      // again.
      mState = 1;
      return AR_RUNNING;
    case 1:
      if (ESoundSystem* sounds = ESoundSystem::Get())
        sounds->PlaySample3D(jump_rescue::kPadSound, pad->mPosition.x, pad->mPosition.y, pad->mHeightOffset, false);
      JumpPlayOnce(*pad, "none");
      JumpPlayOnce(*pad, "fall");
      JumpPlayOnce(*person, "none");
      JumpPlayOnce(*person, "standup3");
      mState = 2;
      return AR_RUNNING;
    case 2:
      // Adds up tick lengths, so the wait lasts the same game time at different update rates, to
      // within one tick.
      mWaitTimer += GetSceneGameSession().GetTickLength();
      if (mWaitTimer > mWaitTime) {
        // The count starts afresh here but not when state 5 returns to 3; that way failed searches
        // and walks that ended too near share one limit.
        mAttempts = 0;
        mState = 3;
      }
      return AR_RUNNING;
    case 3:
      return WalkOff(*person, *pad);
    case 5: {
      // Reached once the pushed move is over. A person still within kOffPad of the centre tries
      // the next direction.
      const eng::Vec4 centre = pad->GetCenter();
      if (JumpDistance2D(person->mPosition.x, person->mPosition.y, centre.x, centre.y) < jump_rescue::kOffPad) {
        mState = 3;
        return AR_RUNNING;
      }
      return EndOnPad(*person, *pad);
    }
    default:
      return AR_RUNNING;
  }
}

// Tries one direction per update, starting straight ahead in the direction of the jump and turning
// further with each attempt.
EActionResult EActionJumpOnPad::WalkOff(EPerson& person, EGenericObject& pad) {
  // A walk-off that never finds a free position would keep the pad reserved for ever: after a
  // full turn of attempts the jump ends where the person stands.
  if (mAttempts >= jump_rescue::kWalkOffAttempts) return EndOnPad(person, pad);
  JumpPlayOnce(pad, "none");
  const eng::Vec3 start{mStart.x, mStart.y, mStart.z};
  // Scaled by the pad's radius, so that a larger pad gets a longer walk.
  eng::Vec3 v = JumpFlatDirection(start, person.mPosition) * (pad.GetRadius2D() * jump_rescue::kWalkOffStretch);
  const float angle = static_cast<float>(mAttempts) * jump_rescue::kWalkOffTurn * 3.14159265f / 180.0f;
  const float cs = std::cos(angle), sn = std::sin(angle);
  // Rotates in the x-y plane: at 90 degrees (10, 0) becomes (0, 10). The first attempt has angle 0
  // and leaves v unchanged.
  v = {v.x * cs - v.y * sn, v.x * sn + v.y * cs, 0.0f};
  eng::Vec3 point = person.mPosition + v;
  // The person stands at the pad's height, so the goal takes the ground height at its own x and y.
  if (EScene* scene = EScene::Get()) point.z = scene->mGrid.GetGroundHeight(point);
  if (JumpFreeSpot(person, point, jump_rescue::kWalkOffRadius, 0)) {
    // The flight's placement is replaced and the person placed anew before the walk is pushed.
    person.SetPlacement(EGenericObject::kPlaceCustom);
    person.SetTransformAndPlace(person.mPosition, person.mRotation);
    person.PushAction<EActionMove>(APM_NEXT, point);
    mTimer = 0.0f;
    mState = 5;
  }
  // Goes up whether or not a position was found. On a failure mState stays 3, and the next update
  // tries the next angle.
  ++mAttempts;
  return AR_RUNNING;
}

// Final step for both outcomes, off the pad or out of attempts. It closes the counts opened in
// state 0, then leaves the person either to the mission's handling or to a short walk onward.
EActionResult EActionJumpOnPad::EndOnPad(EPerson& person, EGenericObject& pad) {
  person.SetPlacement(EGenericObject::kPlaceCustom);
  person.EndJump();
  person.EndRescue();
  const eng::Vec3 start{mStart.x, mStart.y, mStart.z};
  // Continues the line from the jump's start through the person; if the two coincide in x-y, the
  // walk goes along x.
  const eng::Vec3 goal = person.mPosition + JumpFlatDirection(start, person.mPosition) * jump_rescue::kGoalAhead;
  EMission* mission = GetSceneGameSession().GetMission();
  // Without a mission the person walks on, as when the mission does not handle this pad.
  if (mission != nullptr && mission->IsJumpPadHandled(&person, pad.GetId()))
    person.Injure(0, true, -1);
  else
    person.MoveTo(APM_NEXT, {goal.x, goal.y, goal.z, 1.0f});
  return AR_FINISHED;
}

bool EActionJumpOnPad::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mState);
  archive.WriteInt32(mPadId);
  archive.WriteFloat(mTimer);
  archive.WriteVec3({mStart.x, mStart.y, mStart.z});
  archive.WriteInt32(mAttempts);
  archive.WriteVec3({mTarget.x, mTarget.y, mTarget.z});
  // The elapsed wait and its limit are stored together, so a wait cut by saving resumes where it
  // stood.
  archive.WriteFloat(mWaitTimer);
  archive.WriteFloat(mWaitTime);
  return !archive.HasFailed();
}

bool EActionJumpOnPad::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t state = 0, pad = -1, attempts = 0;
  float timer = 0.0f, waitTimer = 0.0f, waitTime = jump_rescue::kPadSeconds;
  eng::Vec3 start, target;
  archive.ReadInt32(state);
  archive.ReadInt32(pad);
  if (!action_reading::ReadFinite(archive, timer) || !action_reading::ReadFinite(archive, start)) return false;
  archive.ReadInt32(attempts);
  if (!action_reading::ReadFinite(archive, target) || !action_reading::ReadFinite(archive, waitTimer) ||
      !action_reading::ReadFinite(archive, waitTime))
    return false;
  if (archive.HasFailed()) return false;
  // Nothing above touches the members declared here; they are replaced together once the whole
  // record has been read.
  mState = state;
  mPadId = pad;
  mTimer = timer;
  mStart = {start.x, start.y, start.z, 1.0f};
  mAttempts = attempts;
  mTarget = {target.x, target.y, target.z, 1.0f};
  mWaitTimer = waitTimer;
  mWaitTime = waitTime;
  return true;
}
