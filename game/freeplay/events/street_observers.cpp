/*
 * Drives the street incidents once their event has started: ticks, action starts and ends, path
 * ends and object uses arrive here and become an announcement, a failure or the observer's own
 * end. An Update that answers 1 ends the observer and 0 keeps it, while the callbacks mostly leave
 * marks such as mDone or mRetarget for the next Update to act on. The watched object is kept as
 * mWatchedId and looked up afresh, so a missing object is an ordinary case. The records that add
 * fields read them into locals first and take them over once the whole read has succeeded.
 */
#include "game/freeplay/events/street_observers.h"

#include <cstring>

#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/rand15.h"
#include "game/actions/action.h"
#include "game/actions/anim_actions.h"
#include "game/actions/bomb_actions.h"
#include "game/actions/fight_actions.h"
#include "game/actions/jump_actions.h"
#include "game/actions/police_actions.h"
#include "game/actions/turn_actions.h"
#include "game/actions/use_action.h"
#include "game/actors/path.h"
#include "game/freeplay/events/attack_events.h"
#include "game/freeplay/events/crime_events.h"
#include "game/freeplay/events/crime_rules.h"
#include "game/freeplay/events/freeplay_event.h"
#include "game/freeplay/events/freeplay_event_helpers.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_observers.h"
#include "game/objects/fire_object.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"

namespace {

// The rowdy and the arsonist: approach kinds of their walks.
constexpr int32_t kStreetFightApproach = 36;
// Used for the arsonist's second walk, queued behind the tag that lights the fire. His first walk
// to the same target uses kind 0.
constexpr int32_t kStreetIntoTargetApproach = 41;
// The arsonist's gangster behaviour while he sets fires.
constexpr int32_t kStreetArsonistBehaviour = 7;
constexpr const char* kStreetEscapePrefix = "escapepath";
constexpr const char* kStreetDrowningPrefix = "drowning";
// The answer of a path end that makes the person stop following the path.
constexpr int32_t kStreetStopFollowing = 3;

// Exact comparison that heeds upper and lower case. A null class name matches nothing, but wanted
// must not be null.
bool StreetIs(const char* className, const char* wanted) {
  return className != nullptr && std::strcmp(className, wanted) == 0;
}

// With the prefix "drowning", "Drowning_02" matches and "drown" does not, because the text ends
// before the prefix does. A null text matches nothing.
bool StreetStartsWithNoCase(const char* text, const char* prefix) {
  if (text == nullptr) return false;
  for (; *prefix != 0; ++prefix, ++text) {
    if (*text == 0 || BLAnsiToLower(*text) != BLAnsiToLower(*prefix)) return false;
  }
  return true;
}

// Takes ownership in both cases: the running controller receives the observer, and without one it
// is deleted here. The caller must not touch the pointer afterwards.
void StreetAddObserver(EFreeplayObserver* observer) {
  if (EFreeplay* controller = EFreeplay::Running()) {
    controller->AddObserver(observer);
  } else {
    delete observer;
  }
}

// The person runs off: escaping on, its actions cleared, along its escape path.
void StreetFlee(EPerson& person) {
  person.mKeepPlace = false;
  person.SetEscaping(true, true, true);
}

// Builds the empty observer that a load then fills through SerializeFrom. As a plain function per
// type it can be entered as a creator.
template <class Observer>
EFreeplayObserver* StreetMake() {
  return new Observer();
}

}  // namespace

namespace fpevents {

// Ties each kType to its maker. The pairs must stay as they are, since the number in a saved
// record decides which class is built to read it.
void RegisterStreetObservers() {
  RegisterFreeplayObserverCreator(EFPObserverPickpocketing::kType, &StreetMake<EFPObserverPickpocketing>);
  RegisterFreeplayObserverCreator(EFPObserverSuicideDrowning::kType, &StreetMake<EFPObserverSuicideDrowning>);
  RegisterFreeplayObserverCreator(EFPObserverBomb::kType, &StreetMake<EFPObserverBomb>);
  RegisterFreeplayObserverCreator(EFPObserverRowdy::kType, &StreetMake<EFPObserverRowdy>);
  RegisterFreeplayObserverCreator(EFPObserverArsonist::kType, &StreetMake<EFPObserverArsonist>);
  RegisterFreeplayObserverCreator(EFPObserverBomber::kType, &StreetMake<EFPObserverBomber>);
  RegisterFreeplayObserverCreator(EFPObserverRunningAmok::kType, &StreetMake<EFPObserverRunningAmok>);
}

}  // namespace fpevents

// ---------------------------------------------------------------------------------------------
// Pickpocketing

int32_t EFPObserverPickpocketing::Update() { return FollowWhileBusy(false); }

// The theft is over, and the thief's role decides its outcome: escaping means he got something and
// runs, so the player is told. A thief who is missing, has no role or is not escaping fails the
// event and ends the observer.
int32_t EFPObserverPickpocketing::OnActionEnd(const char* className, EActionInfo* info) {
  if (!StreetIs(className, EActionPickpocketing::kClassName) || !IsOwn(info)) return 0;
  EPerson* thief = Person();
  const PersonRoleInfo* role = thief != nullptr ? thief->GetRole() : nullptr;
  if (role != nullptr && role->IsEscaping()) {
    Announce(info->owner->mPosition, thief);
  } else {
    FailEvent();
    mDone = true;
  }
  return 0;
}

// The name and type of the path are not looked at, so the end of whatever path the thief follows
// counts as his getaway. Path ends of other objects are ignored.
int32_t EFPObserverPickpocketing::OnPathEnd(Actor* path, EGenericObject* object) {
  (void)path;
  if (object != nullptr && object->GetId() == mWatchedId) {
    FailEvent();
    mDone = true;
  }
  return 0;
}

int32_t EFPObserverPickpocketing::OnActionAbort(const char* className, EActionInfo* info) {
  if (!StreetIs(className, EActionPickpocketing::kClassName) || !IsOwn(info)) return 0;
  const EPerson* thief = Person();
  // A thief who has already changed from civilian to another role is past the hidden start, so the
  // abort changes nothing. One who cannot be found falls through, and the start is dropped as
  // well.
  if (thief != nullptr && thief->GetRoleType() != PRT_CIVILIAN) return 0;
  if (auto* event = dynamic_cast<EFPPickpocketing*>(Event())) event->DropUnannouncedTheft();
  mDone = true;
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Drowning

bool EFPObserverSuicideDrowning::SerializeTo(BLArchive& archive) {
  // Saving and loading must make the same version test, or every later field would be read out of
  // step. At version 308 only the base record is used, from 309 on the culprit record.
  if (archive.GetVersion() < fpevents::kStreetObserverRecordVersion) return EFreeplayObserver::SerializeTo(archive);
  return EFPCulpritObserver::SerializeTo(archive);
}

bool EFPObserverSuicideDrowning::SerializeFrom(BLArchive& archive) {
  if (archive.GetVersion() < fpevents::kStreetObserverRecordVersion) return EFreeplayObserver::SerializeFrom(archive);
  return EFPCulpritObserver::SerializeFrom(archive);
}

// The person walks its path without actions: following the path keeps it observed. One that
// reaches deep water before the path's end drowns there; the event is announced as at the end
// (else the drowning, hurt person would end the observer unannounced).
int32_t EFPObserverSuicideDrowning::Update() {
  EPerson* person = Person();
  // The mDone test keeps the announcement to one, because a drowning person would meet the rest of
  // the condition again on the next tick.
  if (!mDone && person != nullptr && (person->IsDrowning() || person->GetRoleType() == PRT_DROWNING)) {
    if (person->GetRoleType() != PRT_DROWNING) person->SetRole(PRT_DROWNING, false);
    Announce(person->mPosition, person);
    mDone = true;
  }
  return FollowWhileBusy(true);
}

// Turns the end of a "drowning" path into a jump. The path's name is tested before the object, so
// ends of other paths answer 0 and leave the person's path following alone.
int32_t EFPObserverSuicideDrowning::OnPathEnd(Actor* path, EGenericObject* object) {
  auto* line = dynamic_cast<EPath*>(path);
  if (line == nullptr || !StreetStartsWithNoCase(line->GetName().GetText(), kStreetDrowningPrefix)) return 0;
  if (object == nullptr || object->GetId() != mWatchedId) return 0;
  auto* person = dynamic_cast<EPerson*>(object);
  // The direction of the jump comes from the last two points, so one point is not enough. In that
  // case the observer ends without an announcement, yet still answers 3 so that the person leaves
  // the path.
  const int32_t count = line->mPoints.GetPointCount();
  if (count < 2 || person == nullptr) {
    if (count < 2) BLConsolePrintf("?Freeplay: Drowning path has got only one node!");
    mDone = true;
    return kStreetStopFollowing;
  }
  const PolygonPoint* before = line->mPoints.GetPoint(count - 2);
  const PolygonPoint* last = line->mPoints.GetPoint(count - 1);
  // The last leg scaled to length 1 gives the direction. A leg from (0, 0, 0) to (300, 400, 0) has
  // length 500 and direction (0.6, 0.8, 0), so the target lies 120 and 160 units on from the
  // person and 600 below.
  eng::Vec3 direction = last->Position() - before->Position();
  const float length = direction.Length();
  // Two last points in the same place give length 0, and dividing by it would spoil the target.
  // The zero direction makes the person jump straight down instead.
  direction = length > 0.0f ? direction * (1.0f / length) : eng::Vec3{0.0f, 0.0f, 0.0f};
  eng::Vec3 target = person->mPosition + direction * kJumpReach;
  target.z -= kJumpDrop;
  if (person->mInWater) {
    // A path that ends in the water leaves nothing to jump into: the person drowns where it
    // stands, as the jump's splash-down would make it (one who can dive swims).
    if (!person->CanDive() && person->GetRoleType() != PRT_DROWNING) person->SetRole(PRT_DROWNING, false);
  } else if (!person->IsPhysicsActive() && person->IsInterruptible()) {
    // The push takes a jump whose initialisation failed out again and records the push of a
    // recorded person.
    person->PushAction<EActionJump>(APM_REPLACE, target.x, target.y, target.z, false);
  }
  // Reached whether the person drowned on the spot, got the jump or got neither because physics or
  // an uninterruptible action held it. The event becomes known in each of these cases.
  Announce(person->mPosition, person);
  mDone = true;
  return kStreetStopFollowing;
}

// ---------------------------------------------------------------------------------------------
// Bomb

bool EFPObserverBomb::SerializeTo(BLArchive& archive) {
  if (!EFPCulpritObserver::SerializeTo(archive)) return false;
  // The flag follows the culprit record, and SerializeFrom must read in the same order.
  archive.WriteBool(mPlanted);
  return !archive.HasFailed();
}

bool EFPObserverBomb::SerializeFrom(BLArchive& archive) {
  if (!EFPCulpritObserver::SerializeFrom(archive)) return false;
  bool planted = false;
  archive.ReadBool(planted);
  if (archive.HasFailed()) return false;
  mPlanted = planted;
  return true;
}

int32_t EFPObserverBomb::Update() {
  const EGenericObject* bomb = GetWatchedObject();
  // The whole chain of conditions is evaluated before the question mark. A burning bomb counts as
  // finished, just like one that is gone or defused.
  return mDone || bomb == nullptr || bomb->IsBurning() ? 1 : 0;
}

// Watches two actions: the bomb's own countdown, and a use aimed at the bomb. A bomb that was not
// planted by a bomber runs its countdown without an announcement from here.
int32_t EFPObserverBomb::OnActionStart(const char* className, EActionInfo* info) {
  if (info == nullptr) return 0;
  if (StreetIs(className, EActionBomb::kClassName)) {
    // The bomb's own countdown: a bomber's bomb makes his event known.
    if (mPlanted && IsOwn(info)) Announce(info->owner->mPosition, info->owner);
    return 0;
  }
  if (!StreetIs(className, EActionUse::kClassName)) return 0;
  const EGenericObject* used = info->GetObject(1);
  // The used thing is given in slot 1 either as an object or as a bare identifier, so the number
  // is the fallback when no object comes back.
  const int32_t usedId = used != nullptr ? used->GetId() : info->GetInt(1);
  if (usedId != mWatchedId) return 0;
  // The use hands out the address of its total time in slot 3.
  if (const void* duration = info->GetPointer(3)) *static_cast<float*>(const_cast<void*>(duration)) = kDefuseSeconds;
  return 0;
}

void EFPObserverBomb::OnObjectUsed(EGenericObject* user, EGenericObject* object) {
  (void)user;
  if (mDone || object == nullptr || object->GetId() != mWatchedId) return;
  // A burning bomb can no longer be defused and a hidden one has been dealt with already, so the
  // use has no effect on either.
  if (object->IsBurning() || object->IsHidden()) return;
  // Hiding takes the defused bomb out of sight, and mDone lets the next Update end the observer.
  object->Hide();
  mDone = true;
}

// ---------------------------------------------------------------------------------------------
// Rowdy

bool EFPObserverRowdy::SerializeTo(BLArchive& archive) {
  if (!EFPCulpritObserver::SerializeTo(archive)) return false;
  archive.WriteBool(mRetarget);
  archive.WriteBool(mAnnouncePending);
  archive.WriteInt32(mEscapeDelay);
  return !archive.HasFailed();
}

bool EFPObserverRowdy::SerializeFrom(BLArchive& archive) {
  if (!EFPCulpritObserver::SerializeFrom(archive)) return false;
  bool retarget = false, pending = false;
  int32_t delay = 0;
  archive.ReadBool(retarget);
  archive.ReadBool(pending);
  archive.ReadInt32(delay);
  if (archive.HasFailed()) return false;
  // A running countdown stays within 0 and kEscapeDelayTicks. A negative one would never reach the
  // step in Update that asks for a new victim, and a huge one would stall him, so such a record
  // fails.
  if (delay < 0 || delay > kEscapeDelayTicks) {
    archive.SetFailed();
    return false;
  }
  mRetarget = retarget;
  mAnnouncePending = pending;
  mEscapeDelay = delay;
  return true;
}

// Works on a request: mRetarget asks for a victim, set by the end of a fight, by a lost target or
// by the countdown. One search answers the request and clears it, whether or not it found anybody.
int32_t EFPObserverRowdy::Update() {
  EPerson* rowdy = Person();
  auto* event = dynamic_cast<EFPRowdy*>(Event());
  if (!fpevents::IsAvailablePerson(rowdy)) mDone = true;
  if (mDone || event == nullptr) {
    // The victim still standing runs off.
    EPerson* victim = event != nullptr ? fpevents::FindPersonById(event->GetVictimId()) : nullptr;
    if (victim != nullptr && victim->GetInjuryState() <= 0 && !victim->IsLinked()) StreetFlee(*victim);
    // A rowdy still on his feet and free (he got away) stops where he is; one arrested, hurt or
    // taken away is left to the units.
    if (rowdy != nullptr && rowdy->GetInjuryState() <= 0 && !rowdy->IsLinked() && rowdy->GetVehicleId() == -1 &&
        !fpcrime::IsCarried(*rowdy)) {
      // The order counts: the path and the actions are taken away after the flee call, so that
      // nothing it set up keeps him moving.
      StreetFlee(*rowdy);
      rowdy->SetPath(nullptr, true, 0.0f, false);
      rowdy->ClearActions();
    }
    return 1;
  }
  // Set to 20 on one tick, the delay reaches 0 on the twentieth Update after it, and the search
  // follows within that same call.
  if (mEscapeDelay > 0 && --mEscapeDelay == 0) mRetarget = true;
  if (!mRetarget) return 0;
  if (EPerson* victim = event->FindVictim(*rowdy)) {
    event->StartAttack(*rowdy, *victim);
  } else {
    // Only a rowdy who has had a victim leaves along an escape path. The identifier is then set to
    // -1, so later empty searches just restart the delay and do not put him on the path again
    // every 20 ticks.
    if (event->GetVictimId() >= 0) {
      if (EPath* path = fpevents::FindNearestPathByPrefix(kStreetEscapePrefix, rowdy->mPosition)) {
        rowdy->SetEscapePathNameW(path->GetWideName());
        rowdy->SetPath(path, true, 0.0f, false);
      }
    }
    event->SetVictimId(-1);
    mEscapeDelay = kEscapeDelayTicks;
  }
  mRetarget = false;
  return 0;
}

int32_t EFPObserverRowdy::OnActionStart(const char* className, EActionInfo* info) {
  if (!StreetIs(className, EActionFightPerson::kClassName) || !IsOwn(info)) return 0;
  EGenericObject* fighter = info->owner;
  EGenericObject* target = FreeplayTargetObject(info);
  // The victim is gone before the blow, so another is asked for instead of waiting for this fight
  // to end.
  if (target == nullptr) {
    mRetarget = true;
    return 0;
  }
  // From 50 units on he is too far away to hit. A walk to the target is queued next, and nothing
  // is announced until a fight starts within reach.
  if (fighter->GetEdgeDistance2D(*target) >= kFightReach) {
    fighter->MoveToObject(APM_NEXT, target, kStreetFightApproach, 0, 50, 200);
    return 0;
  }
  // Holds for the first blow only. The flag is saved with the observer, so a loaded game does not
  // announce the same rowdy twice.
  if (mAnnouncePending) {
    Announce(fighter->mPosition, fighter);
    if (EPerson* rowdy = Person()) rowdy->SetEscaping(true, false, false);
    mAnnouncePending = false;
  }
  return 0;
}

int32_t EFPObserverRowdy::OnActionEnd(const char* className, EActionInfo* info) {
  if (!StreetIs(className, EActionFightPerson::kClassName) || !IsOwn(info)) return 0;
  auto* target = dynamic_cast<EPerson*>(FreeplayTargetObject(info));
  EFreeplayEvent* event = Event();
  // A victim who was hurt is tagged with the event, which ties the casualty to it. One who came
  // through unhurt is left untagged.
  if (target != nullptr && target->GetInjuryState() > 0 && event != nullptr) fpcrime::TagWithEvent(*event, *target);
  const EPerson* fighter = dynamic_cast<const EPerson*>(info->owner);
  // Only a rowdy who is still unhurt looks for the next victim.
  if (fighter != nullptr && fighter->GetInjuryState() <= 0) mRetarget = true;
  return 0;
}

// He got away. A rowdy led off by the police follows no path of his own; the event's end also
// ends the observer, so that a rowdy who escaped beats up nobody else.
int32_t EFPObserverRowdy::OnPathEnd(Actor* path, EGenericObject* object) {
  (void)path;
  if (object == nullptr || object->GetId() != mWatchedId) return 0;
  const auto* rowdy = dynamic_cast<const EPerson*>(object);
  if (rowdy != nullptr && rowdy->IsLinked()) return 0;
  FailEvent();
  mDone = true;
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Arsonist

bool EFPObserverArsonist::SerializeTo(BLArchive& archive) {
  if (!EFPCulpritObserver::SerializeTo(archive)) return false;
  archive.WriteInt32(mTargetFire);
  archive.WriteFloat(mWait);
  archive.WriteBool(mAnnouncePending);
  return !archive.HasFailed();
}

bool EFPObserverArsonist::SerializeFrom(BLArchive& archive) {
  if (!EFPCulpritObserver::SerializeFrom(archive)) return false;
  int32_t target = 0;
  float wait = 0.0f;
  bool pending = false;
  archive.ReadInt32(target);
  // The wait must be a finite number: Update compares it with zero, which NaN would slip past, and
  // an infinite wait would never run out.
  if (!fpevents::ReadFiniteFloats(archive, {&wait})) return false;
  archive.ReadBool(pending);
  if (archive.HasFailed()) return false;
  mTargetFire = target;
  mWait = wait;
  mAnnouncePending = pending;
  return true;
}

// Above zero mWait is a running clock; at zero he is on his way to a fire and the clock stands
// still. The end of the tag action in OnActionEnd starts it again.
int32_t EFPObserverArsonist::Update() {
  EPerson* arsonist = Person();
  auto* event = dynamic_cast<EFPArsonist*>(Event());
  if (mDone || event == nullptr || !fpevents::IsAvailablePerson(arsonist)) return 1;
  if (mWait <= 0.0f) return 0;
  // A fight (with an officer come to arrest him) holds the clock: the next arson would break it off.
  if (arsonist->HasAction(EActionFightPerson::kClassName)) return 0;
  mWait -= GetSceneGameSession().GetTickLength();
  if (mWait > 0.0f) return 0;
  EGenericObject* target = event->FindTarget(*arsonist);
  // A target whose fire objects are gone by now offers nothing to pick: he waits as without one.
  if (target == nullptr || target->mFireObjects.empty()) {
    mWait = event->GetTimeToNextArson();
    return 0;
  }
  const size_t pick = static_cast<size_t>(BLRand15()) % target->mFireObjects.size();
  Actor* fire = target->mFireObjects[pick];
  // The identifier is kept instead of the pointer, since the fire object may be gone by the time
  // he arrives. 0 stands for an empty entry.
  mTargetFire = fire != nullptr ? fire->GetId() : 0;
  mWait = 0.0f;
  // The first walk replaces what he was doing, and the rest is appended in order: turn, tag, walk
  // into the target, turn again. The tag does the signalling, as its end means he has arrived and
  // faces the target.
  arsonist->MoveToObject(APM_REPLACE, target, 0, 0, 50, 200);
  arsonist->PushAction<EActionTurnTo>(APM_APPEND, target, 0.0f);
  arsonist->PushAction<EActionTag>(APM_APPEND, kTag);
  arsonist->MoveToObject(APM_APPEND, target, kStreetIntoTargetApproach, 0, 50, 200);
  arsonist->PushAction<EActionTurnTo>(APM_APPEND, target, 0.0f);
  return 0;
}

int32_t EFPObserverArsonist::OnActionEnd(const char* className, EActionInfo* info) {
  if (!StreetIs(className, EActionTag::kClassName) || !IsOwn(info)) return 0;
  const char* tag = static_cast<const char*>(info->GetPointer(1));
  // Only the tag with this observer's own text lights a fire; other tags on the same person pass
  // by.
  if (tag == nullptr || std::strcmp(tag, kTag) != 0) return 0;
  auto* event = dynamic_cast<EFPArsonist*>(Event());
  EPerson* arsonist = Person();
  const EScene* scene = EScene::Get();
  // Looked up again by identifier. When the fire object no longer exists he stays as he is and
  // nothing burns, but the clock below still restarts.
  EFireObject* fire = scene != nullptr ? ToFireObject(scene->FindFireObject(mTargetFire)) : nullptr;
  if (fire != nullptr && event != nullptr && arsonist != nullptr) {
    arsonist->SetRole(PRT_GANGSTER, false);
    arsonist->SetBehaviour(kStreetArsonistBehaviour);
    if (PersonRoleInfo* role = arsonist->GetRole()) role->SetEscaping(true);
    fire->Ignite();
    if (mAnnouncePending) {
      Announce(eng::Vec3{fire->mPosition.x, fire->mPosition.y, fire->mPosition.z}, arsonist);
      mAnnouncePending = false;
    }
    // After the announcement, which gives an event without a number its number.
    fire->mEventId = event->GetEventId();
  }
  // Outside the branch above on purpose: Update returns early while mWait is zero, so without a
  // new wait a vanished fire would be the end of his arsons.
  if (event != nullptr) mWait = event->GetTimeToNextArson();
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Bomber

int32_t EFPObserverBomber::Update() {
  EPerson* bomber = Person();
  if (mDone || bomber == nullptr) return 1;
  // Repeated on each tick while he is linked, so an arrested bomber does not go on escaping.
  if (bomber->IsLinked()) bomber->SetEscaping(false, true, false);
  return fpevents::IsAvailablePerson(bomber) ? 0 : 1;
}

// The bomb he planted is watched from now on; its countdown announces the event.
int32_t EFPObserverBomber::OnActionEnd(const char* className, EActionInfo* info) {
  if (!StreetIs(className, EActionPlantBomb::kClassName) || !IsOwn(info)) return 0;
  if (EGenericObject* bomb = FreeplayTargetObject(info)) StreetAddObserver(new EFPObserverBomb(bomb->GetId(), true));
  return 0;
}

// The observer stays until the bomber is no longer available.
int32_t EFPObserverBomber::OnPathEnd(Actor* path, EGenericObject* object) {
  (void)path;
  if (object != nullptr && object->GetId() == mWatchedId) FailEvent();
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Running amok

int32_t EFPObserverRunningAmok::Update() { return FollowWhileBusy(false); }

int32_t EFPObserverRunningAmok::OnPathEnd(Actor* path, EGenericObject* object) {
  const auto* line = dynamic_cast<const EPath*>(path);
  if (object == nullptr || object->GetId() != mWatchedId || line == nullptr) return 0;
  // Only a path with an end lets the person get away. Paths of other types, such as loops, pass
  // without failing the event.
  if (line->mType == EPath::kForward || line->mType == EPath::kBackward) {
    FailEvent();
    mDone = true;
  }
  return 0;
}
