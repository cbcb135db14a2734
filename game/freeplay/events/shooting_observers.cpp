/*
 * Steers three armed culprits by reacting to their ticks, action callbacks, path ends and shots,
 * keeping an identifier rather than a pointer between calls. The gunman and the sniper mostly
 * respond to actions queued elsewhere, while the saboteur runs a loop of his own. A countdown in
 * Update picks a vehicle, a walk ends in a tag action, and the end of that tag leads to a new
 * walk, to the work or to the wreck, which restarts the countdown. A return of 1 from Update marks
 * the end of the watch. RegisterShootingObservers must run before these types can be created by a
 * load or a play script.
 */
#include "game/freeplay/events/shooting_observers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "game/actions/action.h"
#include "game/actions/action_list.h"
#include "game/actions/anim_actions.h"
#include "game/actions/become_actions.h"
#include "game/actions/firearm_actions.h"
#include "game/actions/small_actions.h"
#include "game/freeplay/events/crime_rules.h"
#include "game/freeplay/events/culprit_events.h"
#include "game/freeplay/events/freeplay_event.h"
#include "game/freeplay/events/freeplay_event_helpers.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_observers.h"
#include "game/freeplay/freeplay_play.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/persons/role_gangster.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"

namespace {

// How the saboteur walks to his target.
constexpr int32_t kShootingSaboteurApproach = 38;
// Large enough that a tick's subtraction is lost in float rounding: 1.0e30 minus 0.05 is still
// 1.0e30, so the countdown stands still while he has a target. It is finite, which lets
// SerializeFrom accept it.
constexpr float kShootingTimerOff = 1.0e30f;
// The smallest smoke time per level of a wrecked vehicle.
constexpr float kShootingLeastWreckTime = 0.01f;
// The vehicle types a saboteur leaves alone.
constexpr int32_t kShootingSparedTypes[] = {9, 10, 12, 16, 22, 102, 303, 411};

// Gone, in a vehicle, carried or linked (arrested or led).
bool ShootingUnavailable(const EPerson* person) {
  // The null test comes first, so the later tests can dereference. Callers rely on it too: once
  // this is false, the person exists.
  return person == nullptr || person->GetVehicleId() != -1 || fpcrime::IsCarried(*person) || person->IsLinked();
}

// A null class name matches nothing, so callbacks can pass theirs on unchecked.
bool ShootingIs(const char* className, const char* name) {
  return className != nullptr && std::strcmp(className, name) == 0;
}

EPerson* ShootingPerson(int32_t id) { return fpevents::FindPersonById(id); }

// Null for no scene, for a negative identifier such as the -1 of "no target", and for an object
// that is not an EVehicle. Callers read null as "the target is gone".
EVehicle* ShootingVehicle(int32_t id) {
  const EScene* scene = EScene::Get();
  if (scene == nullptr || id < 0) return nullptr;
  return dynamic_cast<EVehicle*>(scene->FindVehicle(id));
}

// One plain function per observer class, made with the default constructor, since a load creator
// has no arguments to give; SerializeFrom supplies the stored values afterwards.
template <class Observer>
EFreeplayObserver* ShootingMake() {
  return new Observer();
}

// A play script's culprit and number arguments: the culprit's identifier, or -1 with `error` set.
int32_t ShootingPlayArgs(const std::vector<std::string>& args, size_t numbers, float* values, const char* usage,
                         std::string& error) {
  // The culprit comes first and the numbers follow, so three numbers need four words. A wrong
  // count reports the usage text.
  if (args.size() != numbers + 1) {
    error = usage;
    return -1;
  }
  for (size_t i = 0; i < numbers; ++i) {
    const std::string& word = args[i + 1];
    char* end = nullptr;
    values[i] = std::strtof(word.c_str(), &end);
    // The whole word must be a finite number: "12x" stops at the x, "nan" and "1e99" (which
    // overflows to infinity) fail the last test. An empty word needs its own test, because the
    // parse then ends on the terminator just as a good number does.
    if (word.empty() || end == nullptr || *end != 0 || !std::isfinite(values[i])) {
      error = "not a number: " + word;
      return -1;
    }
  }
  // Resolved last, so a bad number is reported before an unknown culprit.
  return FreeplayPlayObjectId(args[0], error);
}

}  // namespace

namespace fpevents {

void RegisterShootingObservers() {
  RegisterFreeplayObserverCreator(EFPObserverMurderer::kType, &ShootingMake<EFPObserverMurderer>);
  RegisterFreeplayObserverCreator(EFPObserverSaboteur::kType, &ShootingMake<EFPObserverSaboteur>);
  RegisterFreeplayObserverCreator(EFPObserverSniper::kType, &ShootingMake<EFPObserverSniper>);
  // Play scripts: "observer EFPObserverMurderer PERSON", "observer EFPObserverSaboteur PERSON
  // WORK IDLE STRENGTH" and "observer EFPObserverSniper PERSON ACTION SHOOT FLEE".
  RegisterFreeplayPlayObserver(
      "EFPObserverMurderer", EFPObserverMurderer::kType,
      [](const std::vector<std::string>& args, std::string& error) -> EFreeplayObserver* {
        // With no numbers wanted the loop does not run, so the null array is never written.
        const int32_t id = ShootingPlayArgs(args, 0, nullptr, "EFPObserverMurderer takes the culprit", error);
        return id >= 0 ? new EFPObserverMurderer(id) : nullptr;
      });
  RegisterFreeplayPlayObserver(
      "EFPObserverSaboteur", EFPObserverSaboteur::kType,
      [](const std::vector<std::string>& args, std::string& error) -> EFreeplayObserver* {
        float values[3] = {};
        const int32_t id = ShootingPlayArgs(
            args, 3, values, "EFPObserverSaboteur takes the saboteur, work time, idle time and strength", error);
        // The values are read only when the identifier is good; on failure the script gets null
        // and the text in `error`.
        return id >= 0 ? new EFPObserverSaboteur(id, values[0], values[1], values[2]) : nullptr;
      });
  RegisterFreeplayPlayObserver(
      "EFPObserverSniper", EFPObserverSniper::kType,
      [](const std::vector<std::string>& args, std::string& error) -> EFreeplayObserver* {
        float values[3] = {};
        const int32_t id =
            ShootingPlayArgs(args, 3, values, "EFPObserverSniper takes the sniper and three shooting values", error);
        return id >= 0 ? new EFPObserverSniper(id, values[0], values[1], values[2]) : nullptr;
      });
}

}  // namespace fpevents

// ---------------------------------------------------------------------------------------------
// Murderer

int32_t EFPObserverMurderer::Update() {
  const EPerson* culprit = ShootingPerson(mWatchedId);
  // Running out of actions also ends the watch, so his shooting and escape must be queued before
  // this runs. ShootingUnavailable has to stay ahead of the calls on the culprit, as it covers
  // null.
  if (mDone || ShootingUnavailable(culprit) || culprit->GetInjuryState() > 0 || culprit->IsHidden() ||
      EGenericObject::IsObjectHidden(*culprit) || !culprit->HasActions()) {
    BLConsolePrintf("%s", kFinishedMessage);
    return 1;
  }
  return 0;
}

int32_t EFPObserverMurderer::OnActionStart(const char* className, EActionInfo* info) {
  if (!IsOwn(info)) return 0;
  EPerson* culprit = ShootingPerson(mWatchedId);
  EFreeplayEvent* event = Event();
  if (culprit == nullptr || event == nullptr) return 0;
  if (ShootingIs(className, EActionShoot::kClassName)) {
    // The shot reports its target by identifier.
    EGenericObject* target = FreeplayTargetObject(info);
    // A missing target is handled like one outside the area: the shot is refused below.
    if (target != nullptr && event->IsValidPosition(eng::Point(target->mPosition), false)) {
      fpcrime::TagWithEvent(*event, *target);
      return 0;
    }
    culprit->ClearEquipment();
    // The next Update sees this and ends the watch, even though he may still have actions.
    mDone = true;
    return 1;
  }
  // Announced at the start of the change, while the sniper's observer waits for its end.
  if (ShootingIs(className, EActionBecomeGangster::kClassName)) Announce(culprit->mPosition, culprit);
  return 0;
}

int32_t EFPObserverMurderer::OnActionAbort(const char* className, EActionInfo* info) {
  if (!IsOwn(info)) return 0;
  EPerson* culprit = ShootingPerson(mWatchedId);
  if (culprit != nullptr && ShootingIs(className, EActionShoot::kClassName)) {
    const PersonRoleInfo* role = culprit->GetRole();
    // Someone without a role counts as not escaping. If he is already escaping, the aborted shot
    // changes nothing and the watch goes on.
    if (role == nullptr || !role->IsEscaping()) {
      culprit->ClearEquipment();
      culprit->SetEscaping(true, true, true);
      mDone = true;
    }
  }
  return 1;
}

int32_t EFPObserverMurderer::OnPathEnd(Actor* path, EGenericObject* object) {
  (void)path;
  // The role test lets him finish ordinary walks as a passer-by; the event fails only when he
  // completes a path as a gangster.
  if (object == nullptr || object->GetId() != mWatchedId || object->GetRoleType() != PRT_GANGSTER) return 0;
  if (EFreeplayEvent* event = Event()) event->Finish(false, true);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Saboteur

EFPObserverSaboteur::EFPObserverSaboteur(int32_t saboteurId, float workTime, float idleTime, float strength)
    : EFPCulpritObserver(kType, saboteurId, kEventType),
      mWorkTime(workTime),
      mIdleTime(idleTime),
      mStrength(strength) {}

// The order of the fields is the record's format and must match SerializeFrom. The count goes
// last, behind its version test, so older records keep their layout.
bool EFPObserverSaboteur::SerializeTo(BLArchive& archive) {
  if (!EFPCulpritObserver::SerializeTo(archive)) return false;
  archive.WriteFloat(mWorkTime);
  archive.WriteFloat(mIdleTime);
  archive.WriteFloat(mTimer);
  archive.WriteInt32(mTargetId);
  archive.WriteFloat(mStrength);
  archive.WriteBool(mAnnouncePending);
  if (archive.GetVersion() >= kWreckCountVersion) archive.WriteInt32(mWrecked);
  return !archive.HasFailed();
}

bool EFPObserverSaboteur::SerializeFrom(BLArchive& archive) {
  if (!EFPCulpritObserver::SerializeFrom(archive)) return false;
  // Everything is read into locals first, so a short or non-finite record leaves this class's own
  // fields as they were, though the base has already loaded its part.
  bool pending = true;
  int32_t target = -1, wrecked = 0;
  float work = 0.0f, idle = 0.0f, timer = 0.0f, strength = 0.0f;
  archive.ReadFloat(work);
  archive.ReadFloat(idle);
  archive.ReadFloat(timer);
  archive.ReadInt32(target);
  archive.ReadFloat(strength);
  archive.ReadBool(pending);
  // An older record has no count, so the wrecks start again from 0 after the load.
  if (archive.GetVersion() >= kWreckCountVersion) archive.ReadInt32(wrecked);
  if (archive.HasFailed()) return false;
  // The timer's "off" is a huge number, not an infinity.
  if (!std::isfinite(work) || !std::isfinite(idle) || !std::isfinite(timer) || !std::isfinite(strength)) {
    archive.SetFailed();
    return false;
  }
  mWorkTime = work;
  mIdleTime = idle;
  mTimer = timer;
  mTargetId = target;
  mStrength = strength;
  mAnnouncePending = pending;
  mWrecked = wrecked;
  return true;
}

int32_t EFPObserverSaboteur::Update() {
  EPerson* saboteur = Saboteur();
  if (mDone || saboteur == nullptr || saboteur->GetVehicleId() != -1 || saboteur->IsLinked() ||
      saboteur->GetInjuryState() > 0)
    return 1;
  // A target with an empty queue means the walk or the work broke off before the wreck, so he
  // idles and then chooses afresh.
  if (!saboteur->HasActions() && mTargetId != -1) {
    mTimer = mIdleTime;
    // One second longer than the countdown: with an idle time of 20 he waits 21, so the timer runs
    // out while he still has an action. Were the queue to empty first, the test above would
    // restart the timer.
    saboteur->PushAction<EActionWait>(APM_REPLACE, mIdleTime + 1.0f);
  }
  if (mTimer > 0.0f) {
    mTimer -= GetSceneGameSession().GetTickLength();
    if (mTimer <= 0.0f) ChooseTarget(*saboteur);
  }
  // Enough done: he runs off. The escape step takes this observer out of the list; the
  // controller deletes it after the walk.
  if (mWrecked > 3) {
    // Three wrecks do not pass the test, the fourth does. The cast yields null when there is no
    // event or it is of another kind, and then he stays.
    if (auto* event = dynamic_cast<EFPSaboteur*>(Event())) event->Flee();
  }
  return 0;
}

// Advances the saboteur's loop. Both tags look the target up again, since the vehicle may have
// vanished during the walk or the work.
int32_t EFPObserverSaboteur::OnActionEnd(const char* className, EActionInfo* info) {
  if (!ShootingIs(className, EActionTag::kClassName) || !IsOwn(info)) return 0;
  EPerson* saboteur = Saboteur();
  const char* tag = static_cast<const char*>(info->GetPointer(1));
  if (saboteur == nullptr || tag == nullptr) return 0;
  EVehicle* target = ShootingVehicle(mTargetId);
  if (std::strcmp(tag, kFindTargetTag) == 0) {
    if (target == nullptr) {
      ResetTarget(*saboteur);
      return 0;
    }
    if (saboteur->GetEdgeDistance2D(*target) > kReach) {
      // Replaces the queue, so if the vehicle moves off during the work the pending destroy tag is
      // dropped with the rest.
      WalkTo(*saboteur, *target);
      return 0;
    }
    // At work already: the work animation plays (a model without it works on regardless).
    if (mWorking || saboteur->mAnimationName == kWorkAnimation) return 0;
    mWorking = true;
    saboteur->PlayAnimation(kWorkAnimation);
    // The work is cut in three so that the target is checked on the way: with a work time of 15,
    // the find tag ends after about 5, 10 and 15 seconds, and the destroy tag follows the last
    // check. While mWorking is set, a find tag in reach leaves the queue alone.
    const float third = mWorkTime / 3.0f;
    saboteur->PushAction<EActionWait>(APM_REPLACE, third);
    saboteur->PushAction<EActionTag>(APM_APPEND, kFindTargetTag);
    saboteur->PushAction<EActionWait>(APM_APPEND, third);
    saboteur->PushAction<EActionTag>(APM_APPEND, kFindTargetTag);
    saboteur->PushAction<EActionWait>(APM_APPEND, third);
    saboteur->PushAction<EActionTag>(APM_APPEND, kFindTargetTag);
    saboteur->PushAction<EActionTag>(APM_APPEND, kDestroyTag);
    return 0;
  }
  if (std::strcmp(tag, kDestroyTag) == 0) {
    if (target != nullptr) {
      Wreck(*saboteur, *target);
    } else {
      ResetTarget(*saboteur);
    }
  }
  return 0;
}

bool EFPObserverSaboteur::IsTargetVehicle(const EVehicle& vehicle) {
  if (vehicle.IsCivil() || vehicle.IsWrecked() || vehicle.mObjectState == 4) return false;
  const int32_t type = vehicle.GetFunctionType();
  return std::find(std::begin(kShootingSparedTypes), std::end(kShootingSparedTypes), type) ==
         std::end(kShootingSparedTypes);
}

EPerson* EFPObserverSaboteur::Saboteur() const { return dynamic_cast<EPerson*>(GetWatchedObject()); }

// The walk must replace the queue before the tag is appended; the tag then ends on arrival and
// brings control back to OnActionEnd, which measures the distance again.
void EFPObserverSaboteur::WalkTo(EPerson& saboteur, EVehicle& target) {
  saboteur.MoveToObject(APM_REPLACE, &target, kShootingSaboteurApproach, 0, 50, 200);
  saboteur.PushAction<EActionTag>(APM_APPEND, kFindTargetTag);
}

void EFPObserverSaboteur::ChooseTarget(EPerson& saboteur) {
  mTargetId = -1;
  // Switched off before the search; ResetTarget, or Update on an empty queue, sets it going again.
  mTimer = kShootingTimerOff;
  const EScene* scene = EScene::Get();
  EVehicle* chosen = nullptr;
  if (scene != nullptr) {
    // The static cast holds because the predicate admits only objects that are an EVehicle.
    chosen = static_cast<EVehicle*>(fpevents::ChooseInRegistry(scene->mVehicles, [](Actor& actor) {
      auto* vehicle = dynamic_cast<EVehicle*>(&actor);
      return vehicle != nullptr && IsTargetVehicle(*vehicle);
    }));
  }
  if (chosen == nullptr) {
    // Nothing to wreck now: the identifier stays -1 and he looks again after the idle time.
    mTimer = mIdleTime;
    return;
  }
  WalkTo(saboteur, *chosen);
  mTargetId = chosen->GetId();
}

// Returns the loop to its idle state. Clearing the identifier matters as much as the timer, since
// Update treats an empty queue with a target as broken-off work.
void EFPObserverSaboteur::ResetTarget(EPerson& saboteur) {
  mWorking = false;
  mTimer = mIdleTime;
  mTargetId = -1;
  saboteur.PlayIdleAnim();
}

void EFPObserverSaboteur::Wreck(EPerson& saboteur, EVehicle& target) {
  // The vehicle breaks down smoking, its crew gets out, and it blows up after the strength's
  // time unless the player puts it out.
  target.mSmokeLevelDuration = std::max(mStrength / 10.0f, kShootingLeastWreckTime);
  target.SetDestroyed(true);
  EFreeplayEvent* event = Event();
  // Only the first wreck gets here. The flag is stored with the record, so a load does not
  // announce the event twice.
  if (mAnnouncePending) {
    mAnnouncePending = false;
    if (event != nullptr) Announce(saboteur.mPosition, &saboteur);
    saboteur.SetRole(PRT_GANGSTER, false);
    saboteur.SetBehaviour(GB_CIVIL_UNARMED);
    saboteur.ShowEscapeMarker(true);
  }
  if (event != nullptr) fpcrime::TagWithEvent(*event, target);
  ResetTarget(saboteur);
  // He gets away from the vehicle: to the point the reach beyond where he stands.
  eng::Vec3 away = saboteur.mPosition - target.mPosition;
  away.z = 0.0f;
  const float length = std::sqrt(away.x * away.x + away.y * away.y);
  // Standing exactly on the vehicle's position gives no direction and would divide by zero, so he
  // stays put.
  if (length > 0.0f) {
    // Scales the offset to the full distance: 30 by 40 from the vehicle has length 50, the factor
    // is 2, and he walks a further 60 by 80, which is 100.
    const eng::Vec3 to = saboteur.mPosition + away * (kGetAwayDistance / length);
    saboteur.MoveTo(APM_APPEND, eng::Point(to));
  }
  ++mWrecked;
}

// ---------------------------------------------------------------------------------------------
// Sniper

EFPObserverSniper::EFPObserverSniper(int32_t sniperId, float actionRange, float shootRange, float civilsFleeRange)
    : EFPCulpritObserver(kType, sniperId, kEventType),
      mActionRange(actionRange),
      mShootRange(shootRange),
      mCivilsFleeRange(civilsFleeRange) {}

bool EFPObserverSniper::SerializeTo(BLArchive& archive) {
  if (!EFPCulpritObserver::SerializeTo(archive)) return false;
  archive.WriteFloat(mActionRange);
  archive.WriteFloat(mShootRange);
  archive.WriteFloat(mCivilsFleeRange);
  return !archive.HasFailed();
}

bool EFPObserverSniper::SerializeFrom(BLArchive& archive) {
  return EFPCulpritObserver::SerializeFrom(archive) &&
         fpevents::ReadFiniteFloats(archive, {&mActionRange, &mShootRange, &mCivilsFleeRange});
}

int32_t EFPObserverSniper::Update() {
  const EPerson* sniper = ShootingPerson(mWatchedId);
  // The conditional applies to the whole chain of tests, and the null check inside
  // ShootingUnavailable guards the two calls after it.
  return mDone || ShootingUnavailable(sniper) || sniper->IsInContainer() || sniper->GetInjuryState() > 0 ? 1 : 0;
}

int32_t EFPObserverSniper::OnActionEnd(const char* className, EActionInfo* info) {
  if (!ShootingIs(className, EActionBecomeGangster::kClassName) || !IsOwn(info)) return 0;
  EPerson* sniper = ShootingPerson(mWatchedId);
  if (sniper == nullptr) return 0;
  Announce(sniper->mPosition, sniper);
  // Adds the rifle to whatever he already carries instead of replacing it.
  sniper->SetEquipment(static_cast<int32_t>(sniper->GetEquipment() | EQUIP_RIFLE));
  // The ranges live in the gangster role, which is why this waits for the end of the change; with
  // any other role they are skipped.
  if (auto* role = dynamic_cast<PersonRoleGangster*>(sniper->GetRole())) {
    role->mReactionRange = mActionRange;
    role->mShootRange = mShootRange;
    role->mCivilsFleeRange = mCivilsFleeRange;
    role->SetEscaping(true);
  }
  return 0;
}

bool EFPObserverSniper::IsShotAllowed(EGenericObject* shooter, EGenericObject* target, const eng::Vec4* position) {
  (void)position;
  // Shots by anyone else pass untouched, as does a shot without a target.
  if (shooter == nullptr || target == nullptr || shooter->GetId() != mWatchedId) return true;
  auto* person = dynamic_cast<EPerson*>(target);
  // A person already down is left as it lies: a second hit would give a body its life back.
  if (person == nullptr || person->GetInjuryState() > 0) return true;
  EFreeplayEvent* event = Event();
  person->Injure(IR_SHOT, true, shooter->GetId());
  if (event != nullptr) fpcrime::TagWithEvent(*event, *person);
  const bool armed = person->HasCommand("Shoot") || person->HasCommand("AimedShot");
  // Set after Injure, so the share stands whatever the injury did to the life: of 100, a unit with
  // a firearm command keeps 75 and anyone else 25.
  person->mLife = person->mMaxLife * (armed ? kArmedLifeShare : kUnarmedLifeShare);
  return true;
}
