// Police work and petty crime: questioning, negotiating, pickpocketing and the search drone.
#include "game/actions/police_actions.h"

#include <cmath>
#include <string>

#include "audio/soundsystem.h"
#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/rand15.h"
#include "game/actions/action_reading.h"
#include "game/actions/find_path.h"
#include "game/actions/return_actions.h"
#include "game/actions/small_actions.h"
#include "game/actions/turn_actions.h"
#include "game/actions/unit_action_support.h"
#include "game/actors/path.h"
#include "game/missions/mission.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/scene_annotations.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"

namespace police_work {

// Looks up the message list named by the person's message pool. No scene, no pool name, an unknown
// list and an empty list all count as having no answers; EActionAskPerson checks this before it
// asks for a random message.
bool HasAnswers(const EPerson& person) {
  const EScene* scene = EScene::Get();
  const BLString group = person.GetMessagePoolName();
  if (scene == nullptr || group.IsEmpty()) return false;
  const MessageList* list = scene->FindMessageList(group.GetText());
  return list != nullptr && list->mMessages.GetCount() != 0;
}

}  // namespace police_work

namespace {

// From 0 to 1 with both ends possible. The casts come before the division because an integer
// division would give 0 for every draw below the maximum.
float PoliceRandomUnit() { return static_cast<float>(BLRand15()) / static_cast<float>(kBLRand15Max); }

// A negative identifier stands for no object and gives null without a search, as does a missing
// scene. The actions store identifiers and look them up in each update, so they notice when the
// object has gone.
EGenericObject* PoliceFindObject(int32_t id) {
  EScene* scene = EScene::Get();
  return scene != nullptr && id >= 0 ? scene->FindGenericObject(id) : nullptr;
}

EPerson* PoliceFindPerson(int32_t id) {
  EScene* scene = EScene::Get();
  return scene != nullptr && id >= 0 ? dynamic_cast<EPerson*>(scene->FindPerson(id)) : nullptr;
}

// Another unit's list may be changed by an action only while it is not simulated as a body and
// its current action may be interrupted.
bool PoliceMayPushOnto(const EPerson& person) { return !person.IsRagdoll() && person.IsInterruptible(); }

// Without a scene the point's own height serves as the ground.
float PoliceGroundBelow(const eng::Vec3& point) {
  EScene* scene = EScene::Get();
  return scene != nullptr ? scene->mGrid.GetGroundHeight(point) : point.z;
}

// Whether the wide name begins with the prefix, ignoring case.
bool PoliceStartsWithNoCase(const BLWString& name, const BLWString& prefix) {
  // A prefix of length 0 matches every name. A name shorter than the prefix is turned down first,
  // because the copy below reads exactly this many characters from it.
  const int length = prefix.GetLength();
  if (name.GetLength() < length) return false;
  const std::u16string head(name.GetText(), static_cast<size_t>(length));
  return BLWideCompareNoCase(head.c_str(), prefix.GetText()) == 0;
}

bool PoliceReadPrefix(BLArchive& archive, BLWString& prefix) {
  BLWString text;
  archive.ReadWString(text);
  if (archive.HasFailed()) return false;
  // An overlong text marks the whole archive as failed, so later HasFailed checks see it too; the
  // caller's prefix is left untouched.
  if (text.GetLength() > police_work::kMaxPathPrefix) {
    archive.SetFailed();
    return false;
  }
  prefix = text;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// EActionAskPerson

bool EActionAskPerson::Init(EGenericObject* owner, EGenericObject* person) {
  if (person == nullptr) return false;
  SetOwner(owner);
  mPersonId = person->GetId();
  mFirstUpdate = true;
  mCounter = 0;
  return true;
}

// The first update checks the request, shows the answer and starts the talk clip; the later ones
// only wait for the clip to end. Reach and answers are not checked again, so a person who walks
// off does not end the talk, but one who can no longer be found does.
EActionResult EActionAskPerson::Update() {
  EPerson* person = PoliceFindPerson(mPersonId);
  if (person == nullptr || mOwner == nullptr) return AR_FINISHED;
  auto* officer = dynamic_cast<EPerson*>(mOwner);
  if (mFirstUpdate) {
    if (!police_work::HasAnswers(*person) || mOwner->GetEdgeDistance2D(*person) > police_work::kAskReach)
      return AR_FINISHED;
    // A gangster gives no answer from the message pool: the role decides how to react, and the
    // action ends without a talk clip. The officer passed on is null when the owner is not a
    // person.
    if (person->GetRoleType() == PRT_GANGSTER) {
      if (PersonRoleInfo* role = person->GetRole()) role->OnAsked(officer);
      return AR_FINISHED;
    }
    if (PoliceMayPushOnto(*person)) {
      // The turn replaces what the person was doing and the wait is appended behind it; in the
      // opposite order the replacing push would come after the wait. A person that may not be
      // pushed onto still answers below.
      person->PushAction<EActionTurnTo>(APM_REPLACE, static_cast<EGenericObject*>(mOwner), 0.0f);
      person->PushAction<EActionWait>(APM_APPEND, police_work::kAskedWait);
    }
    // Addressed to the owner's player, the one who gave the order to ask.
    GetActionMessageTicker().AddMessageForPlayer(person->GetRandomMessage(), mOwner->GetPlayer(), 1.0f, 1.0f, 1.0f);
    if (officer != nullptr && officer->GetEquipment() == EQUIP_MEGAPHONE) officer->ClearEquipment();
    unit_actions::PlayAnimation(*mOwner, "talkto");
    // This update counts as the first, so the limit below includes it.
    mCounter = 1;
    mFirstUpdate = false;
    return AR_RUNNING;
  }
  // The counter bounds the talk in case the clip does not report its end. With a limit of 3,
  // updates one to three keep running and the fourth ends the action at the latest.
  if (!mOwner->IsAnimationDone() && mCounter < police_work::kAskMaxUpdates) {
    ++mCounter;
    return AR_RUNNING;
  }
  if (officer != nullptr) officer->PlayIdleAnim();
  return AR_FINISHED;
}

EActionInfo& EActionAskPerson::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mPersonId);
  return out;
}

bool EActionAskPerson::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mPersonId);
  // Stored so that an action loaded in the middle of a talk goes on waiting and does not ask a
  // second time.
  archive.WriteBool(mFirstUpdate);
  archive.WriteInt32(mCounter);
  return !archive.HasFailed();
}

bool EActionAskPerson::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t person = -1, counter = 0;
  bool first = true;
  archive.ReadInt32(person);
  archive.ReadBool(first);
  archive.ReadInt32(counter);
  if (archive.HasFailed()) return false;
  mPersonId = person;
  mFirstUpdate = first;
  mCounter = counter;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionNegotiate

bool EActionNegotiate::Init(EGenericObject* owner, EGenericObject* target) {
  if (target == nullptr) return false;
  SetOwner(owner);
  mTargetId = target->GetId();
  mFirstUpdate = true;
  mTimer = 0.0f;
  return true;
}

// The first update checks the reach and picks clip, equipment and duration by the kind of target;
// from then on only the timer counts. The target is looked up in every update, so its
// disappearance makes the action fail even during the talk.
EActionResult EActionNegotiate::Update() {
  EGenericObject* target = PoliceFindObject(mTargetId);
  if (target == nullptr || mOwner == nullptr) return AR_FAILED;
  if (mFirstUpdate) {
    auto* officer = dynamic_cast<EPerson*>(mOwner);
    if (officer == nullptr) return AR_FAILED;
    const float reach =
        target->GetKind() == AK_OPEN_HOUSE ? police_work::kNegotiateHouseReach : police_work::kNegotiateReach;
    if (officer->GetEdgeDistance2D(*target) > reach) return AR_FAILED;
    // Cleared only after the checks have passed; from here on the distance no longer matters.
    mFirstUpdate = false;
    if (target->GetKind() == AK_PERSON) {
      officer->ClearEquipment();
      unit_actions::PlayAnimation(*officer, "talkto");
      mTimer = police_work::kTalkSeconds;
    } else {
      officer->SetEquipment(EQUIP_MEGAPHONE);
      unit_actions::PlayAnimation(*officer, "talkmegaphone");
      mTimer = police_work::kMegaphoneSeconds;
    }
  }
  // The first update already uses up a tick: with a timer of 1 and a tick of 0.25 the action
  // finishes in its fourth update.
  mTimer -= GetSceneGameSession().GetTickLength();
  if (mTimer > 0.0f) return AR_RUNNING;
  mOwner->PlayIdleAnim();
  return AR_FINISHED;
}

void EActionNegotiate::OnEnd(bool aborted) {
  (void)aborted;
  // Covers the abort, where Update does not reach its own return to the idle clip and the officer
  // would go on with the talk gesture. Equipment is not touched, so a megaphone taken out for the
  // talk stays in hand.
  if (auto* officer = dynamic_cast<EPerson*>(mOwner)) officer->PlayIdleAnim();
}

EActionInfo& EActionNegotiate::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mTargetId);
  return out;
}

bool EActionNegotiate::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mTargetId);
  archive.WriteBool(mFirstUpdate);
  archive.WriteFloat(mTimer);
  return !archive.HasFailed();
}

bool EActionNegotiate::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t target = -1;
  bool first = true;
  float timer = 0.0f;
  archive.ReadInt32(target);
  archive.ReadBool(first);
  // The timer must be finite: a NaN would fail the comparison with 0 and end the talk at once, and
  // an infinite one would never run down.
  if (!action_reading::ReadFinite(archive, timer)) return false;
  mTargetId = target;
  mFirstUpdate = first;
  mTimer = timer;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionPickpocketing

bool EActionPickpocketing::Init(EGenericObject* owner, EGenericObject* victim, const char* pathPrefix, bool armed) {
  // Both must be persons, since Update casts them to EPerson and would finish without doing
  // anything for other kinds.
  if (owner == nullptr || victim == nullptr || owner->GetKind() != AK_PERSON || victim->GetKind() != AK_PERSON)
    return false;
  SetOwner(owner);
  SetInterruptible(false);
  mState = kStart;
  mVictimId = victim->GetId();
  mStartPosition = {owner->mPosition.x, owner->mPosition.y, owner->mPosition.z, 1.0f};
  mPathPrefix = BLString(pathPrefix != nullptr ? pathPrefix : "").ToWide();
  mArmed = armed;
  return true;
}

// A small state machine: kStart sends the thief after the victim, kChasing waits until the thief
// is near enough for a direct path, and kClose either robs or falls back to kChasing. Victim and
// thief are looked up anew each time, and the action finishes if either is gone.
EActionResult EActionPickpocketing::Update() {
  auto* victim = dynamic_cast<EPerson*>(PoliceFindObject(mVictimId));
  auto* thief = dynamic_cast<EPerson*>(mOwner);
  if (victim == nullptr || thief == nullptr) return AR_FINISHED;
  switch (mState) {
    case kStart:
      thief->SetPathSpeed(police_work::kThiefSpeed, 0.0f);
      thief->MoveToObject(APM_NEXT, victim, police_work::kThiefApproach, 0, police_work::kThiefApproachNear,
                          police_work::kThiefApproachFar);
      if (PersonRoleInfo* role = thief->GetRole()) role->SetEscaping(true);
      thief->UpdateMoveAnim(false, false);
      mState = kChasing;
      return AR_RUNNING;
    case kChasing:
      if ((victim->mPosition - thief->mPosition).Length() < police_work::kCloseInDistance) {
        // The path leads to the victim's position at this moment; a victim who keeps walking may
        // be elsewhere when kClose is handled.
        EActionFindPath::PushActionFindPathToPoint(*thief, APM_NEXT, victim->mPosition.x, victim->mPosition.y,
                                                   victim->mPosition.z);
        mState = kClose;
      }
      return AR_RUNNING;
    case kClose:
      // Measured anew, because reaching the end of the path does not mean reaching the victim.
      if ((victim->mPosition - thief->mPosition).Length() < police_work::kTheftDistance) return Rob(*thief, *victim);
      // The victim got away: the next update compares the distance again and pushes a fresh path
      // once it is short enough.
      mState = kChasing;
      return AR_RUNNING;
    case kDone: return AR_FINISHED;
    default: return AR_RUNNING;
  }
}

// Carries out the theft in a fixed order: change of role, choice of the escape path, the victim's
// reaction and, last of all, the flight, which clears the action list this action sits in.
EActionResult EActionPickpocketing::Rob(EPerson& thief, EPerson& victim) {
  // The thief turns gangster.
  thief.SetRole(PRT_GANGSTER, false);
  if (mArmed) thief.SetEquipment(EQUIP_GUN);
  thief.SetBehaviour(mArmed ? police_work::kArmedBehaviour : police_work::kUnarmedBehaviour);
  // The nearest escape path.
  EScene* scene = EScene::Get();
  EPath* nearest = nullptr;
  // Larger than any distance expected on a map, so the first matching path is taken; of equally
  // distant paths the first in the list wins.
  float best = 1.0e30f;
  if (scene != nullptr) {
    for (auto* node = scene->mPaths.First(); node != nullptr; node = scene->mPaths.Next(node)) {
      auto* path = dynamic_cast<EPath*>(node->mValue);
      // Only paths whose name begins with the prefix given to Init are candidates, so a map can
      // offer several escape routes under one common beginning.
      if (path == nullptr || !PoliceStartsWithNoCase(path->GetWideName(), mPathPrefix)) continue;
      const float distance = path->GetDistance(thief.mPosition, 0);
      if (distance < best) {
        best = distance;
        nearest = path;
      }
    }
  }
  // Without a matching path the theft stops here: the new role, equipment and behaviour remain,
  // but the victim does not react and no escape begins.
  if (nearest == nullptr) {
    BLConsolePrintf("%s", police_work::kNoEscapePath);
    return AR_FINISHED;
  }
  thief.SetEscapePathNameW(nearest->GetWideName());
  // The role is fetched again because SetRole above has changed it. This takes back the escaping
  // flag that kStart set for the chase; the flight itself is started at the end.
  if (PersonRoleInfo* role = thief.GetRole()) role->SetEscaping(false);
  // The victim is left standing and cries out.
  if (victim.mInjuryState <= 0) {
    unit_actions::PlayAnimation(victim, "demonstrate");
    victim.PushAction<EActionWait>(APM_NEXT, police_work::kVictimWait);
    // Stays null when the gender matches neither name, and then no sample is played.
    const char16_t* scream = nullptr;
    if (victim.mGender == BLString(EPerson::kGenderNames[1])) scream = police_work::kWomanScream;
    if (victim.mGender == BLString(EPerson::kGenderNames[0])) scream = police_work::kManScream;
    ESoundSystem* sounds = ESoundSystem::Get();
    if (scream != nullptr && sounds != nullptr)
      sounds->PlaySample3D(scream, victim.mPosition.x, victim.mPosition.y, victim.mPosition.z, false);
  }
  // Set before the flight starts, so that a further Update would finish at once instead of robbing
  // again.
  mState = kDone;
  // The escape clears the thief's list, this action with it (the list defers that while it steps).
  thief.SetEscaping(true, true, true);
  return AR_FINISHED;
}

bool EActionPickpocketing::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mState);
  archive.WriteInt32(mVictimId);
  archive.WriteVec3({mStartPosition.x, mStartPosition.y, mStartPosition.z});
  archive.WriteWString(mPathPrefix);
  archive.WriteBool(mArmed);
  return !archive.HasFailed();
}

bool EActionPickpocketing::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t state = 0, victim = -1;
  eng::Vec4 start;
  BLWString prefix;
  bool armed = false;
  archive.ReadInt32(state);
  archive.ReadInt32(victim);
  // Position and prefix have checks of their own: the floats must be finite and the prefix must
  // not exceed its maximum length.
  if (archive.HasFailed() || !action_reading::ReadFinitePoint(archive, start) || !PoliceReadPrefix(archive, prefix))
    return false;
  archive.ReadBool(armed);
  if (archive.HasFailed()) return false;
  mState = state;
  mVictimId = victim;
  mStartPosition = start;
  mPathPrefix = prefix;
  mArmed = armed;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionFindGangster

bool EActionFindGangster::SetOwner(EGenericObject* owner) {
  // This class is set up here, with no arguments beyond the owner. Calling it again starts over
  // from the take-off and discards the target, so it must not follow a load whose state is to be
  // kept.
  EAction::SetOwner(owner);
  mState = kTakeOff;
  mFound = false;
  mTargetId = -1;
  mStartHeight = 0.0f;
  mTimer = 0.0f;
  return true;
}

// Drives the drone through take-off, lift-off, climb and hover, then one random leg, then a
// search. A hit leads to kApproach, no hit to kPatrol. Every path through here returns AR_RUNNING,
// so the action does not end by itself and has to be removed from outside.
EActionResult EActionFindGangster::Update() {
  if (mOwner == nullptr) return AR_RUNNING;
  mTimer += GetSceneGameSession().GetTickLength();
  switch (mState) {
    case kTakeOff:
      mState = kLiftOff;
      // Restarted so that kLiftOff compares only the time since the clip began with the clip's
      // length.
      mTimer = 0.0f;
      mOwner->SetPlacement(EGenericObject::kPlaceNone);
      mOwner->SetCollision(false);
      // The height the climb is measured from; it has to be taken before the first climbing step.
      mStartHeight = mOwner->mPosition.z;
      unit_actions::PlayAnimation(*mOwner, "start");
      break;
    case kLiftOff:
      // The clip's pose moves on only while the drone is drawn: the take-off also ends once the
      // clip's length has passed on the game clock, so that a drone off the screen takes off too.
      if (mOwner->IsAnimationDone() || mTimer >= mOwner->GetAnimationLength()) {
        unit_actions::PlayAnimation(*mOwner, "fly");
        mState = kClimb;
      }
      break;
    case kClimb: Climb(); break;
    case kHover:
      // Undoes the kPlaceNone of the take-off once the drone is at its height. This state lasts a
      // single update.
      mOwner->SetPlacement(EGenericObject::kPlaceCustom);
      mState = kFirstLeg;
      break;
    case kSearch: Search(); break;
    case kApproach: Approach(); break;
    case kPatrol:
    case kFirstLeg: Patrol(); break;
    default: break;
  }
  return AR_RUNNING;
}

// Moves the drone straight up by one step per update, keeping its x, y and rotation, until it is
// kDroneHeight above the ground below it.
void EActionFindGangster::Climb() {
  const eng::Vec3 at = mOwner->mPosition;
  const float gained = at.z - mStartHeight;
  float step = police_work::kClimbStep;
  // The step grows with the height gained: 5 percent of the full step at the start, 52.5 percent
  // halfway through the slow zone and the full step at its end. Without the fixed 0.05 the step
  // would be 0 at the start and the drone would never rise.
  if (gained < police_work::kSlowClimbHeight)
    step = police_work::kClimbStep * (0.05f + 0.95f * gained / police_work::kSlowClimbHeight);
  float z = at.z + step;
  const float top = PoliceGroundBelow(at) + police_work::kDroneHeight;
  // The last step is cut to the exact height, so the drone does not overshoot before kHover.
  if (z >= top) {
    z = top;
    mState = kHover;
  }
  mOwner->mHeightOffset = z;
  mOwner->MoveStep({at.x, at.y, z}, mOwner->mRotation, true);
}

// Picks the hidden gangster nearest to the drone, leaving out those who are linked or in a
// vehicle. It runs once after the first leg, and its result decides between kApproach and kPatrol.
void EActionFindGangster::Search() {
  EScene* scene = EScene::Get();
  EPerson* nearest = nullptr;
  float best = 0.0f;
  if (scene != nullptr) {
    for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
      auto* person = dynamic_cast<EPerson*>(node->mValue);
      // A person carrying the object flag Hidden is a placeholder the map keeps out of play (the
      // place a terrorist of an event comes from), no gangster in hiding: uncovered, it would
      // walk the map as a stray double.
      if (person == nullptr || person->GetRoleType() != PRT_GANGSTER || !person->IsHidden() || person->IsLinked() ||
          person->GetVehicleId() >= 0 || EGenericObject::IsObjectHidden(*person))
        continue;
      // The place of hiding is kept apart from mPosition, so the distance has to be taken from
      // mHiddenPosition.
      const eng::Vec3 hidden{person->mHiddenPosition.x, person->mHiddenPosition.y, person->mHiddenPosition.z};
      const float distance = (hidden - mOwner->mPosition).Length();
      // The null test lets the first candidate in whatever its distance, as best starts at 0.
      if (nearest == nullptr || distance < best) {
        best = distance;
        nearest = person;
      }
    }
  }
  mTargetId = nearest != nullptr ? nearest->GetId() : -1;
  mState = nearest != nullptr ? kApproach : kPatrol;
}

// Flies to the target, uncovers it and then stays above it. The state remains kApproach
// throughout, so each update decides anew from the target's present position; only a target that
// is gone, linked, in a vehicle or in a container sends the drone to kPatrol.
void EActionFindGangster::Approach() {
  EPerson* gangster = PoliceFindPerson(mTargetId);
  if (gangster == nullptr || gangster->IsLinked() || gangster->GetVehicleId() >= 0 || gangster->IsInContainer()) {
    mState = kPatrol;
    return;
  }
  const bool hidden = gangster->IsHidden();
  eng::Vec3 point = hidden ? eng::Vec3{gangster->mHiddenPosition.x, gangster->mHiddenPosition.y, gangster->mHiddenPosition.z}
                           : gangster->mPosition;
  // The goal lies at flying height above the target, and the offset below is horizontal only;
  // otherwise the drone's height would count as distance.
  point.z = PoliceGroundBelow(point) + police_work::kDroneHeight;
  const float dx = point.x - mOwner->mPosition.x;
  const float dy = point.y - mOwner->mPosition.y;
  const float offset = std::sqrt(dx * dx + dy * dy);
  // Shadowing applies to a visible target only. A hidden one at the same distance falls through to
  // the next branch, where it is uncovered first.
  if (!hidden && offset < police_work::kShadowDistance) {
    const float droneSpeed = mOwner->GetSpeed();
    // The drone leans in proportion to the target's speed: a target at half the drone's speed
    // gives half of kShadowPitch. A drone speed of 0 gives no lean and avoids the division.
    const float pitch = droneSpeed > 0.0f ? gangster->mCurrentSpeed / droneSpeed * police_work::kShadowPitch : 0.0f;
    const float yaw = eng::MatrixToEuler(gangster->mRotation).x;
    eng::Mat3 rotation = eng::EulerToMatrix({yaw, pitch, 0.0f});
    mOwner->PlaceCandidate(point, rotation);
    mOwner->MoveStep(point, rotation, true);
  } else if (offset < police_work::kFoundDistance) {
    if (hidden) {
      // The mission is told before Show, while the gangster still counts as hidden. Later updates
      // find the target visible, so this report is made once per uncovering.
      if (EMission* mission = RunningMission()) mission->OnGangsterFound(gangster);
      gangster->Show();
    }
    mFound = true;
  } else {
    EActionFindPath::PushActionFindPathToPoint(*mOwner, APM_NEXT, point.x, point.y, point.z);
  }
}

// Serves both kFirstLeg and kPatrol. After a find it waits and reports the end of the search;
// otherwise it sends the drone to a random point and lets it wait.
void EActionFindGangster::Patrol() {
  if (mFound) {
    mOwner->PushAction<EActionWait>(APM_NEXT, police_work::kLostWait);
    if (EMission* mission = RunningMission()) mission->OnGangsterSearchEnd();
  } else {
    const float turn = PoliceRandomUnit() * 360.0f * eng::kDegToRad;
    // The distance lies between kPatrolMin and kPatrolMin plus kPatrolSpread, in any direction. A
    // turn of 90 degrees has sine 1 and cosine 0, which puts the point at x minus the distance
    // with y unchanged.
    const float distance = PoliceRandomUnit() * police_work::kPatrolSpread + police_work::kPatrolMin;
    // (0, 1, 0) turned about the vertical axis.
    eng::Vec3 point{mOwner->mPosition.x - std::sin(turn) * distance, mOwner->mPosition.y + std::cos(turn) * distance,
                    0.0f};
    point.z = PoliceGroundBelow(point) + police_work::kDroneHeight;
    EActionFindPath::PushActionFindPathToPoint(*mOwner, APM_NEXT, point.x, point.y, point.z);
    mOwner->PushAction<EActionWait>(APM_NOW, police_work::kPatrolWait);
  }
  // Only the first leg leads to a search; kPatrol stays as it is, so later legs do not look for a
  // gangster again.
  if (mState == kFirstLeg) mState = kSearch;
}

bool EActionFindGangster::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteUInt32(mState);
  archive.WriteInt32(mTargetId);
  archive.WriteBool(mFound);
  // The start height and the timer are part of the record because a drone loaded during lift-off
  // or climb needs them to go on where it was.
  archive.WriteFloat(mStartHeight);
  archive.WriteFloat(mTimer);
  return !archive.HasFailed();
}

bool EActionFindGangster::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  uint32_t state = 0;
  int32_t target = -1;
  bool found = false;
  float start = 0.0f, timer = 0.0f;
  archive.ReadUInt32(state);
  archive.ReadInt32(target);
  archive.ReadBool(found);
  // The earlier reads are checked together here, and the fields are assigned only once both floats
  // have proved finite.
  if (archive.HasFailed() || !action_reading::ReadFinite(archive, start) || !action_reading::ReadFinite(archive, timer))
    return false;
  mState = state;
  mTargetId = target;
  mFound = found;
  mStartHeight = start;
  mTimer = timer;
  return true;
}
