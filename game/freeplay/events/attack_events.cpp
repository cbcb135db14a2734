/*
 * Runs five freeplay events in which a violent person, an arsonist or dogs threaten the map. An
 * event's Trigger picks the culprit or makes the dogs, starts the attack and registers an
 * observer. The controller asks the dog observers defined here for a step in Update and reports
 * actions, path ends and shots to them, and they choose new victims or let the dog flee. The
 * events' own Update decides between success and failure. Events and observers hold persons by id
 * and look them up at each use, since a person may be gone by the next call. The hydrophobia dogs
 * borrow victim search and attack from the rabid dog event, so that event must exist too.
 */
#include "game/freeplay/events/attack_events.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/rand15.h"
#include "baselib/xml.h"
#include "game/actions/action.h"
#include "game/actions/action_list.h"
#include "game/actions/anim_actions.h"
#include "game/actions/animal_actions.h"
#include "game/actions/become_actions.h"
#include "game/actions/fight_actions.h"
#include "game/actions/find_path.h"
#include "game/actions/turn_actions.h"
#include "game/actions/visibility_actions.h"
#include "game/actors/path.h"
#include "game/freeplay/events/crime_rules.h"
#include "game/freeplay/events/event_kinds.h"
#include "game/freeplay/events/freeplay_event_helpers.h"
#include "game/freeplay/events/street_observers.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_observer.h"
#include "game/freeplay/freeplay_observers.h"
#include "game/freeplay/freeplay_parameters.h"
#include "game/freeplay/freeplay_play.h"
#include "game/objects/fire_object.h"
#include "game/objects/person_prototype.h"
#include "game/objects/prototype.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"

// The kinds' own fields follow the base record in archives of kKindRecordsVersion and later.
namespace {

// Injury states are tested in three ways here: 0 or less is uninjured, above 0 is hurt or dead,
// and exactly 3 is dead. A test for "above 0" therefore takes in the dead as well.
constexpr int32_t kAttackDeadState = 3;
// Index into a person's mResistance array, not an injury state. It only happens to have the same
// value as the dead state above.
constexpr int32_t kAttackShotCause = 3;
// Given to EActionBecomeGangster. The arsonist's 5 below goes to SetBehaviour instead, so the two
// equal numbers belong to different calls and can change independently.
constexpr int32_t kAttackRowdyBehaviour = 5;
constexpr int32_t kAttackStandingBehaviour = 2;
constexpr int32_t kAttackArsonistBehaviour = 5;
constexpr int32_t kAttackFightApproach = 36;
constexpr int32_t kAttackDogApproach = 25;
constexpr float kAttackRowdySpeed = 4.0f;
constexpr float kAttackDogSpeed = 5.0f;
// Seconds, because the countdown that starts from it is lowered by the session's tick length.
constexpr float kAttackBodySeconds = 60.0f;
constexpr int32_t kAttackEscapeDelay = 20;
// Draws per dog when a hydrophobia run starts; it bounds the search when the same bitten people
// keep being drawn.
constexpr int32_t kAttackHydrophobiaSearches = 100;
constexpr float kAttackFreeRadius = 100.0f;
constexpr float kAttackFreeClearance = 0.5f;
// Counted in Update calls of one dog's observer, not in seconds.
constexpr int32_t kAttackDogWaitLimit = 100;
constexpr int32_t kAttackDogStuckLimit = 5;
constexpr float kAttackVictimFadeSeconds = 5.0f;
constexpr const char* kAttackEscapePrefix = "escapepath";

// Compares without regard to case and only over the prefix's own length, so whatever follows it,
// such as a number, does not matter. A name shorter than the prefix is turned down before it is
// cut.
bool AttackStartsWith(const BLWString& name, const char16_t* prefix) {
  const BLWString wanted(prefix);
  if (name.GetLength() < wanted.GetLength()) return false;
  return BLWideCompareNoCase(name.Left(wanted.GetLength()).GetText(), wanted.GetText()) == 0;
}

// Read from the prototype, not from the person. A person whose prototype is no PersonPrototype
// gives 0, which the victim search accepts, since it turns down only 2 and 3.
int32_t AttackGender(const EPerson& person) {
  const auto* prototype = dynamic_cast<const PersonPrototype*>(person.GetPrototype());
  return prototype != nullptr ? prototype->mGender : 0;
}

float AttackDistance(const eng::Vec3& a, const eng::Vec3& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// A free culprit: uninjured, in no house, seat or container, not linked, in the placement area.
bool AttackIsFreeCulprit(const EFreeplayEvent& event, const EPerson& person) {
  // The test for "above 0" keeps out injured and dead persons alike. The area test uses the event
  // passed in.
  return person.GetInjuryState() <= 0 && person.GetOpenHouse() == nullptr && person.GetVehicleId() == -1 &&
         !person.IsInContainer() && !person.IsLinked() && !EGenericObject::IsObjectHidden(person) &&
         event.IsValidPosition(eng::Point(person.mPosition), false);
}

// Out of action: gone, dead, seated, contained, linked or hidden.
bool AttackIsOutOfAction(const EPerson* person) {
  // The null test has to stay first, as the others dereference the person. A dog that is injured
  // but not yet dead still counts as in action, because only state 3 is tested.
  return person == nullptr || person->GetInjuryState() == kAttackDeadState || person->GetVehicleId() != -1 ||
         person->IsInContainer() || person->IsLinked() || EGenericObject::IsObjectHidden(*person);
}

// Takes the observer over: it goes to the running controller, or is deleted when none runs.
// Callers must not use the pointer afterwards, so they pass a fresh object straight in.
void AttackAddObserver(EFreeplayObserver* observer) {
  if (EFreeplay* controller = EFreeplay::Running()) {
    controller->AddObserver(observer);
  } else {
    delete observer;
  }
}

// Null both without a running controller and without an event of that name. A dynamic_cast of null
// stays null, so callers need a single null test after casting to the kind they want.
EFreeplayEvent* AttackEvent(const char* typeName) {
  EFreeplay* controller = EFreeplay::Running();
  return controller != nullptr ? controller->FindEventByType(typeName) : nullptr;
}

// A hidden event is announced at the object; a running one is left as it is.
void AttackAnnounce(EFreeplayEvent& event, const eng::Vec3& at, EGenericObject* object) {
  if (event.IsActive()) return;
  if (EFreeplay* controller = EFreeplay::Running()) controller->AnnounceEvent(event, eng::Point(at), object);
}

// Reads into a local first, so a parameter that cannot be read leaves the value as it was. The
// LoadParameters methods depend on this: they set their defaults and then let the element override
// them. With `meters` the number is converted to units before it is stored.
bool AttackReadFloat(const BLXmlElement& element, const char* key, float& value, bool meters) {
  float read = 0.0f;
  if (!EFreeplayEvent::ReadFloatParameter(element, key, read)) return false;
  value = meters ? fpevents::MetersToUnits(read) : read;
  return true;
}

// A count in a record beyond what a map holds fails the read.
constexpr uint32_t kAttackMaxListed = fpevents::kMaxRecordIds;

// A dying animal of an observer: killed now, taken off the map once its countdown ran out.
// Whether it is gone. A countdown of 0.01 or less has not started (a new observer's 0); one that
// runs down to there ends, rather than starting over as a test for "above 0.01" before the
// subtraction alone would do when the last step lands between 0 and 0.01.
bool AttackDyingAnimal(EPerson& animal, float& countdown) {
  // Kill is repeated on each call until the state reads dead; the countdown below does not wait
  // for that. Both calls take an animal still in another role back to PRT_ANIMAL first.
  if (animal.GetInjuryState() != kAttackDeadState) {
    animal.SetRole(PRT_ANIMAL, false);
    animal.Kill(0, -1);
  }
  // The first call only sets the 60 seconds and returns, so the time starts to run with the
  // second. For example, 0.03 left and a tick of 0.05 gives -0.02, which is not above 0.01: the
  // body goes in that same call. The animal is not touched after RemoveBody.
  if (countdown <= 0.01f) {
    countdown = kAttackBodySeconds;
    return false;
  }
  countdown -= GetSceneGameSession().GetTickLength();
  if (countdown > 0.01f) return false;
  fpevents::RemoveBody(animal);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Observers

class AttackObserver : public EFreeplayObserver {
 public:
  using EFreeplayObserver::EFreeplayObserver;

 protected:
  // Looks the watched object up anew at each call and gives null when it is no person, so the
  // result must be tested each time and not be kept between calls.
  EPerson* Person() const { return dynamic_cast<EPerson*>(GetWatchedObject()); }
  // The callbacks also hear of actions that belong to others, so each of them filters by the
  // owner's id before it does anything.
  bool IsOwn(const EActionInfo* info) const {
    return info != nullptr && info->owner != nullptr && info->owner->GetId() == mWatchedId;
  }
  // Compares the text and not the pointer, so it does not matter where the class name is stored. A
  // null name matches nothing.
  static bool Is(const char* className, const char* wanted) {
    return className != nullptr && std::strcmp(className, wanted) == 0;
  }
};

// The escape path of a fleeing animal: the nearest path named "escapepath" itself, else (a map
// with only numbered ones) the nearest whose name begins so; null without any.
EPath* AttackAnimalEscapePath(const eng::Vec3& at) {
  // The exact name wins even when a numbered path lies nearer. With a path "escapepath" far off
  // and "escapepath02" next to the animal, the far one is taken.
  EScene* scene = EScene::Get();
  if (scene != nullptr && scene->FindPathByName(u"escapepath") != nullptr) return FindNearestPath(u"escapepath", at, false);
  return fpevents::FindNearestPathByPrefix(kAttackEscapePrefix, at);
}

// A person sent back onto the path it walks by default, when it stands free and uninjured and
// follows no path just now (a path set again each tick would restart it).
void AttackBackOnOwnPath(EPerson* person) {
  if (person == nullptr || person->GetInjuryState() > 0 || person->IsLinked() || person->GetVehicleId() != -1 ||
      person->mStandardPath.IsEmpty() || person->mPath != nullptr)
    return;
  person->SetPathByNameW(person->mStandardPath.GetText(), true, 0.0f);
}

// A person stops following its path (a bitten victim stands).
void AttackStopPath(EPerson* person) {
  if (person != nullptr && person->mPath != nullptr) person->SetPath(nullptr, true, 0.0f, false);
}

// What the dog observers share: the steps they begin with, and the dying animal's countdown.
class DogObserver : public AttackObserver {
 public:
  using AttackObserver::AttackObserver;

 protected:
  // The step every dog observer starts with: 1 when it is finished, else 0. Unavailable (gone,
  // seated, contained, linked) or hidden ends it, and so does a dead dog, unless it was seen
  // injured and killed here: then its body's countdown runs on until the body is taken off (a
  // killed dog is dead a moment later, and its observer would leave the body lying for good).
  int32_t CheckDog(EPerson*& dog) {
    // The caller's pointer is set before the tests and may be null when 1 is returned, so callers
    // must test the result before they use the dog.
    dog = Person();
    if (dog == nullptr || dog->GetVehicleId() != -1 || dog->IsInContainer() || dog->IsLinked() ||
        EGenericObject::IsObjectHidden(*dog))
      return 1;
    // A dead dog whose countdown reads 0 was not killed by this observer, which then ends. A dead
    // dog with, say, 42 seconds left gives 0, and the caller's branch for injured dogs goes on to
    // Dying until the body is removed.
    if (dog->GetInjuryState() == kAttackDeadState && mDeathCountdown <= 0.01f) return 1;
    return 0;
  }
  // An injured dog dies: 1 once its body went, -1 while it lies there.
  int32_t Dying(EPerson& dog) { return AttackDyingAnimal(dog, mDeathCountdown) ? 1 : -1; }

  // Seconds until the body is taken away; 0 means that the countdown has not started. The derived
  // classes save and load it themselves, each at its own place in the record.
  float mDeathCountdown = 0.0f;
};

// Type 10: the rabid dog. Announces the event once its victim lost a tenth of its health (then
// the dog carries the observer's number, which gives it its minimap mark), tags bitten victims
// that lie injured, sends those still standing back onto their way, and sends the dog at the
// next victim, or off along the nearest escape path, whose end fails the event; a shot dog dies
// and is removed a minute later. A dog shot at turns on the shooter.
class EFPObserverRabidDog final : public DogObserver {
 public:
  EFPObserverRabidDog(int32_t dogId, float radius) : DogObserver(fpattack::kRabidDogObserverType, dogId), mRadius(radius) {
    // Unmarked until the event is announced.
    if (EGenericObject* dog = GetWatchedObject()) dog->SetObserverType(-1);
  }
  EFPObserverRabidDog() : DogObserver(fpattack::kRabidDogObserverType) {}
  // Two field orders exist, chosen by the archive's version, and SerializeFrom repeats both. A
  // field added or moved on one side only would shift every value read after it.
  bool SerializeTo(BLArchive& archive) override {
    if (!EFreeplayObserver::SerializeTo(archive)) return false;
    if (archive.GetVersion() < fpattack::kAnimalObserversRecordVersion) {
      // The older layout: a done flag in the escape flag's place, the countdown second.
      archive.WriteBool(mEscape);
      archive.WriteFloat(mDeathCountdown);
      archive.WriteBool(mRetarget);
    } else {
      archive.WriteBool(mEscape);
      archive.WriteBool(mRetarget);
      archive.WriteFloat(mDeathCountdown);
    }
    archive.WriteInt32(mEscapeDelay);
    archive.WriteBool(mAnnouncePending);
    archive.WriteBool(mAttackSeen);
    archive.WriteFloat(mRadius);
    return !archive.HasFailed();
  }
  bool SerializeFrom(BLArchive& archive) override {
    if (!EFreeplayObserver::SerializeFrom(archive)) return false;
    if (archive.GetVersion() < fpattack::kAnimalObserversRecordVersion) {
      archive.ReadBool(mEscape);
      if (!fpevents::ReadFiniteFloats(archive, {&mDeathCountdown})) return false;
      archive.ReadBool(mRetarget);
    } else {
      archive.ReadBool(mEscape);
      archive.ReadBool(mRetarget);
      if (!fpevents::ReadFiniteFloats(archive, {&mDeathCountdown})) return false;
    }
    archive.ReadInt32(mEscapeDelay);
    archive.ReadBool(mAnnouncePending);
    archive.ReadBool(mAttackSeen);
    return fpevents::ReadFiniteFloats(archive, {&mRadius});
  }
  // Returns 1 to end the observer and 0 to be called again. The order matters: a dog that can no
  // longer act ends it first, then come escape, dying, the announcement and last the choice of a
  // victim. The victim is asked from the event each time, because StartAttack records it there and
  // this observer keeps no id of its own.
  int32_t Update() override {
    EPerson* dog = nullptr;
    auto* event = dynamic_cast<EFPRabidDog*>(AttackEvent("EFPRabidDog"));
    if (CheckDog(dog) == 1 || event == nullptr) return 1;
    // Only for an uninjured dog. One shot while it flees falls through to the branch below, so its
    // body is still counted down and removed.
    if (mEscape && dog->GetInjuryState() <= 0) {
      // The escape ends the observer once the dog no longer runs along its path: at the path's
      // end (which failed the event) or at once without a path. Until then it waits, so that
      // the path's end reaches it.
      const PersonRoleInfo* role = dog->GetRole();
      if (dog->mPath != nullptr && role != nullptr && role->IsEscaping()) return 0;
      dog->SetEscaping(false, false, false);
      return 1;
    }
    if (dog->GetInjuryState() > 0) {
      if (Dying(*dog) == 1) return 1;
      // Repeated for as long as the body lies there, yet it acts only when the victim follows no
      // path, so a victim already on its way is not restarted.
      AttackBackOnOwnPath(fpevents::FindPersonById(event->GetVictimId()));
      return 0;
    }
    EPerson* victim = fpevents::FindPersonById(event->GetVictimId());
    // Needs a bite that has started since the last abort, so health lost earlier for some other
    // reason does not announce the event by itself. The comparison is strict: with a maximum of
    // 100, a health of 90 is not enough and 89 is. Clearing the pending flag makes this happen
    // once.
    if (mAttackSeen && mAnnouncePending && victim != nullptr && victim->mHealth < 0.9f * victim->mMaxHealth) {
      AttackAnnounce(*event, dog->mPosition, dog);
      dog->SetObserverType(fpattack::kRabidDogObserverType);
      mAnnouncePending = false;
    }
    if (mEscapeDelay > 0 && --mEscapeDelay == 0) mRetarget = true;
    // The only place where a new victim is searched for; the callbacks just raise the flag. When
    // nobody suitable is in the radius, the dog flees instead, and from then on the escape branch
    // above decides when the observer ends.
    if (mRetarget) {
      mRetarget = false;
      if (EPerson* next = event->FindVictim(*dog, mRadius)) {
        event->StartAttack(*dog, *next);
        return 0;
      }
      Escape(*dog);
      return 0;
    }
    // A victim that ran out of the events' area is let go as one taken away.
    if (mEscapeDelay < 1 &&
        (victim == nullptr || victim->IsLinked() || victim->GetInjuryState() > 0 || victim->GetVehicleId() != -1 ||
         !event->IsValidPosition(eng::Point(victim->mPosition), false)))
      mRetarget = true;
    return 0;
  }
  // The victim is stopped when the bite starts, not when the dog sets off, so it keeps walking
  // during the chase. Taking it off its path here is also what lets AttackBackOnOwnPath act later,
  // as that does nothing for a person who still has a path.
  int32_t OnActionStart(const char* className, EActionInfo* info) override {
    if (!Is(className, EActionWolfAttack::kClassName) || !IsOwn(info)) return 0;
    if (const auto* event = dynamic_cast<EFPRabidDog*>(AttackEvent("EFPRabidDog")))
      AttackStopPath(fpevents::FindPersonById(event->GetVictimId()));
    mAttackSeen = true;
    return 0;
  }
  // An injured target gets the event's number; one still standing is sent back onto its path.
  // Either way an uninjured dog asks for its next victim, while an injured one is left to the
  // dying branch of Update.
  int32_t OnActionEnd(const char* className, EActionInfo* info) override {
    if (!Is(className, EActionWolfAttack::kClassName) || !IsOwn(info)) return 0;
    auto* target = dynamic_cast<EPerson*>(FreeplayTargetObject(info));
    EFreeplayEvent* event = AttackEvent("EFPRabidDog");
    if (target != nullptr && target->GetInjuryState() > 0) {
      if (event != nullptr) fpcrime::TagWithEvent(*event, *target);
    } else {
      AttackBackOnOwnPath(target);
    }
    const EPerson* dog = Person();
    if (dog != nullptr && dog->GetInjuryState() <= 0) mRetarget = true;
    return 0;
  }
  // Covers the run towards the victim as well as the bite, so a blocked way also leads to a new
  // search. Only an aborted bite sends the target back, since only a started bite took it off its
  // path. Clearing mAttackSeen makes the announcement wait for the next bite.
  int32_t OnActionAbort(const char* className, EActionInfo* info) override {
    const bool attack = Is(className, EActionWolfAttack::kClassName);
    if (!(attack || Is(className, EActionFindPath::kClassName)) || !IsOwn(info)) return 0;
    const EPerson* dog = Person();
    if (dog == nullptr || dog->GetInjuryState() > 0) return 0;
    mRetarget = true;
    mAttackSeen = false;
    if (attack) AttackBackOnOwnPath(dynamic_cast<EPerson*>(FreeplayTargetObject(info)));
    return 0;
  }
  // Fails the event without asking which path ended. This works because StartAttack takes the dog
  // off its path, so the path it follows later is the one that Escape gave it.
  int32_t OnPathEnd(Actor* path, EGenericObject* object) override {
    (void)path;
    if (object == nullptr || object->GetId() != mWatchedId) return 0;
    if (EFreeplayEvent* event = AttackEvent("EFPRabidDog")) event->Finish(false, true);
    return 0;
  }
  // Returns true in every case: the question is used as notice that somebody shoots at the dog,
  // not to forbid the shot. A dog already injured does not turn on the shooter.
  bool IsShotAllowed(EGenericObject* shooter, EGenericObject* target, const eng::Vec4* position) override {
    (void)position;
    if (target == nullptr || target->GetId() != mWatchedId) return true;
    auto* event = dynamic_cast<EFPRabidDog*>(AttackEvent("EFPRabidDog"));
    auto* dog = dynamic_cast<EPerson*>(target);
    auto* gunman = dynamic_cast<EPerson*>(shooter);
    if (event != nullptr && dog != nullptr && gunman != nullptr && dog->GetInjuryState() <= 0) {
      // The flags are reset after StartAttack and not before it. StartAttack clears the dog's
      // actions, and an abort reported for them would raise mRetarget and draw the dog away from
      // the shooter. Clearing mEscape brings a fleeing dog back into the hunt.
      event->StartAttack(*dog, *gunman);
      mRetarget = false;
      mEscapeDelay = 0;
      mAttackSeen = false;
      mEscape = false;
    }
    return true;
  }

 private:
  // Off along the nearest escape path, or only escaping without one; the next search in 20 ticks.
  void Escape(EPerson& dog) {
    EPath* path = AttackAnimalEscapePath(dog.mPosition);
    if (path != nullptr) dog.SetEscapePathNameW(path->GetWideName());
    dog.SetEscaping(true, true, false);
    if (path != nullptr) dog.SetPath(path, true, 0.0f, false);
    mEscapeDelay = kAttackEscapeDelay;
    mEscape = true;
  }

  bool mEscape = false;
  bool mRetarget = false;
  int32_t mEscapeDelay = 0;
  // True until the event has been announced, and saved with the observer, so a loaded game does
  // not announce it a second time.
  bool mAnnouncePending = true;
  bool mAttackSeen = false;
  // In units. The starting value counts only until the event's radius is passed in or a saved one
  // is loaded.
  float mRadius = 2500.0f;
};

// Type 41: one dog of a hydrophobia run. A bitten victim still standing is infected, one lying
// injured keeps half its life and takes the event's number; the dog goes for a civilian no dog
// of the run has bitten yet. A shot dog dies and is removed a minute later. It never reports to
// its event, which follows the dogs and their victims itself.
class EFPObserverHydrophobia final : public DogObserver {
 public:
  // mNeedVictim stays false here because the event has already set the dog on this victim before
  // it makes the observer. Starting with true would give the dog a second victim at its first
  // Update.
  EFPObserverHydrophobia(int32_t dogId, int32_t victimId, float radius)
      : DogObserver(fpattack::kHydrophobiaObserverType, dogId), mRadius(radius), mVictimId(victimId) {}
  EFPObserverHydrophobia() : DogObserver(fpattack::kHydrophobiaObserverType) {}
  bool SerializeTo(BLArchive& archive) override {
    if (!EFreeplayObserver::SerializeTo(archive)) return false;
    archive.WriteBool(mStop);
    if (archive.GetVersion() < fpattack::kAnimalObserversRecordVersion) {
      archive.WriteFloat(mDeathCountdown);
      archive.WriteBool(mNeedVictim);
    } else {
      archive.WriteBool(mNeedVictim);
      archive.WriteFloat(mDeathCountdown);
    }
    archive.WriteFloat(mRadius);
    archive.WriteInt32(mVictimId);
    return !archive.HasFailed();
  }
  bool SerializeFrom(BLArchive& archive) override {
    if (!EFreeplayObserver::SerializeFrom(archive)) return false;
    archive.ReadBool(mStop);
    if (archive.GetVersion() < fpattack::kAnimalObserversRecordVersion) {
      if (!fpevents::ReadFiniteFloats(archive, {&mDeathCountdown})) return false;
      archive.ReadBool(mNeedVictim);
    } else {
      archive.ReadBool(mNeedVictim);
      if (!fpevents::ReadFiniteFloats(archive, {&mDeathCountdown})) return false;
    }
    if (!fpevents::ReadFiniteFloats(archive, {&mRadius})) return false;
    archive.ReadInt32(mVictimId);
    return !archive.HasFailed();
  }
  // Works with two events: the hydrophobia event keeps the list of people already chosen, and the
  // rabid dog event supplies the search, the attack and the area test. If either is missing, the
  // observer ends.
  int32_t Update() override {
    EPerson* dog = nullptr;
    auto* event = dynamic_cast<EFPHydrophobia*>(AttackEvent("EFPHydrophobia"));
    auto* rabid = dynamic_cast<EFPRabidDog*>(AttackEvent("EFPRabidDog"));
    if (CheckDog(dog) == 1 || event == nullptr || rabid == nullptr) return 1;
    if (mStop) {
      dog->SetEscaping(false, false, false);
      return 1;
    }
    if (dog->GetInjuryState() > 0) return Dying(*dog) == 1 ? 1 : 0;
    if (!mNeedVictim) {
      // A victim that ran out of the events' area is let go: the dog chasing it there went where
      // no unit could follow.
      const EPerson* victim = fpevents::FindPersonById(mVictimId);
      // The houses are compared with each other and not with null, so a victim in the same open
      // house as the dog is still chased, while one that slips into another house, or out of the
      // dog's, is dropped. Outdoors both are null and count as equal.
      if (victim == nullptr || victim->GetOpenHouse() != dog->GetOpenHouse() ||
          !rabid->IsValidPosition(eng::Point(victim->mPosition), false)) {
        dog->ClearActions();
        mNeedVictim = true;
      }
      return 0;
    }
    EPerson* next = rabid->FindVictim(*dog, mRadius);
    // The search draws one person at random, so it may hit somebody already on the run's list
    // although others are near. The need stays set, and the next Update draws again.
    if (next == nullptr || event->IsVictim(next->GetId())) return 0;
    // The list is shared by all dogs of the run, so the victim is entered at once, before the dog
    // arrives, and no other dog picks it here in the meantime. StartAttack records the victim in
    // the rabid dog event; this observer needs its own mVictimId, because several dogs hunt
    // different people.
    event->AddVictim(next->GetId());
    rabid->StartAttack(*dog, *next);
    fpcrime::TagWithEvent(*event, *next);
    mVictimId = next->GetId();
    mNeedVictim = false;
    return 0;
  }
  int32_t OnActionStart(const char* className, EActionInfo* info) override {
    if (!Is(className, EActionWolfAttack::kClassName) || !IsOwn(info)) return 0;
    EGenericObject* target = FreeplayTargetObject(info);
    if (target != nullptr && target->GetId() == mVictimId) AttackStopPath(dynamic_cast<EPerson*>(target));
    return 0;
  }
  // Only the victim this dog was sent at is infected or marked. The life of an injured one is set
  // to half of its maximum, whatever it was before: with a maximum of 100 it becomes 50, even if
  // it had dropped to 10.
  int32_t OnActionEnd(const char* className, EActionInfo* info) override {
    if (!Is(className, EActionWolfAttack::kClassName) || !IsOwn(info)) return 0;
    auto* victim = dynamic_cast<EPerson*>(FreeplayTargetObject(info));
    EFreeplayEvent* event = AttackEvent("EFPHydrophobia");
    if (victim != nullptr && victim->GetId() == mVictimId) {
      if (victim->GetInjuryState() <= 0) {
        victim->Contaminate(2);
      } else {
        if (event != nullptr) fpcrime::TagWithEvent(*event, *victim);
        victim->mLife = 0.5f * victim->mMaxLife;
      }
    }
    const EPerson* dog = Person();
    if (dog != nullptr && dog->GetInjuryState() <= 0) mNeedVictim = true;
    return 0;
  }
  // An interrupted bite infects a target that is still uninjured, whether or not it is the
  // recorded victim. So do not treat an abort as if no contact had taken place.
  int32_t OnActionAbort(const char* className, EActionInfo* info) override {
    if (!Is(className, EActionWolfAttack::kClassName) || !IsOwn(info)) return 0;
    if (auto* target = dynamic_cast<EPerson*>(FreeplayTargetObject(info)); target != nullptr && target->GetInjuryState() <= 0)
      target->Contaminate(2);
    const EPerson* dog = Person();
    if (dog != nullptr && dog->GetInjuryState() <= 0) mNeedVictim = true;
    return 0;
  }

 private:
  bool mStop = false;
  bool mNeedVictim = false;
  float mRadius = 500.0f;
  int32_t mVictimId = -1;
};

// Type 33: one dog of a savage pack. It follows the pack's target (asking the event for a new
// one after a kill, and for one near itself when nobody lies injured), flees along the nearest
// escape path when told to or when stuck, lets its dead victims fade and counts the pack's
// kills; the end of its path after a kill fails the event. A dog shot at turns on the shooter.
class EFPObserverSavageDogs final : public DogObserver {
 public:
  // The pack's target is taken over as the current one because Trigger has already queued the run
  // and the attack. The first Update then finds no difference and does not send the dog again.
  EFPObserverSavageDogs(int32_t dogId, int32_t targetId)
      : DogObserver(fpattack::kSavageDogObserverType, dogId), mCurrentTarget(targetId) {}
  EFPObserverSavageDogs() : DogObserver(fpattack::kSavageDogObserverType) {}
  bool SerializeTo(BLArchive& archive) override {
    if (!EFreeplayObserver::SerializeTo(archive)) return false;
    archive.WriteBool(mDone);
    if (archive.GetVersion() < fpattack::kAnimalObserversRecordVersion) {
      archive.WriteFloat(mDeathCountdown);
      archive.WriteBool(mEscaping);
      archive.WriteBool(mRetarget);
    } else {
      archive.WriteBool(mEscaping);
      archive.WriteBool(mRetarget);
      archive.WriteFloat(mDeathCountdown);
    }
    archive.WriteInt32(mWaitCount);
    archive.WriteInt32(mStuckCount);
    archive.WriteInt32(mCurrentTarget);
    return !archive.HasFailed();
  }
  bool SerializeFrom(BLArchive& archive) override {
    if (!EFreeplayObserver::SerializeFrom(archive)) return false;
    archive.ReadBool(mDone);
    if (archive.GetVersion() < fpattack::kAnimalObserversRecordVersion) {
      if (!fpevents::ReadFiniteFloats(archive, {&mDeathCountdown})) return false;
      archive.ReadBool(mEscaping);
      archive.ReadBool(mRetarget);
    } else {
      archive.ReadBool(mEscaping);
      archive.ReadBool(mRetarget);
      if (!fpevents::ReadFiniteFloats(archive, {&mDeathCountdown})) return false;
    }
    archive.ReadInt32(mWaitCount);
    archive.ReadInt32(mStuckCount);
    archive.ReadInt32(mCurrentTarget);
    return !archive.HasFailed();
  }
  // The event's target id does two jobs: 0 and above is a person, and the named constants tell the
  // pack what to do next. Every use as a person is therefore guarded by a test for 0 or more.
  int32_t Update() override {
    EPerson* dog = nullptr;
    auto* event = dynamic_cast<EFPSavageDogs*>(AttackEvent("EFPSavageDogs"));
    if (mDone || CheckDog(dog) == 1 || event == nullptr) return 1;
    if (dog->GetInjuryState() > 0) {
      if (Dying(*dog) == 1) mDone = true;
      return mDone ? 1 : 0;
    }
    int32_t target = event->GetTargetId();
    // Entered by the dog that made a kill, or by any dog when the event asks for a new target.
    // Both pick methods store their choice in the event, so the rest of the pack reads the same
    // target in its own Updates instead of drawing again.
    if (mRetarget || target == fpattack::kTargetPickNew) {
      target = event->PickInjuredTarget();
      if (target == fpattack::kTargetNoInjured) {
        target = event->PickTargetNear(*dog);
        // Sets the flag that Hunt passes on as `maul`, so the dog that chose a standing target
        // attacks it without. Hunt's success below sets the flag again, and the dogs that follow
        // to the same target attack with it.
        if (target >= 0) event->SetAttacking(false);
      }
    }
    mRetarget = false;
    if (target == fpattack::kTargetFlee && !mEscaping) Flee(*dog);
    // Hunt is called only for a target other than the current one, otherwise the run would be
    // restarted at every tick. If the person is gone, Hunt fails and mCurrentTarget keeps its old
    // value, so the next Update tries again.
    if (target != mCurrentTarget && target >= 0 && Hunt(*dog, *event, target)) {
      mCurrentTarget = target;
      if (!event->IsAttacking()) event->SetAttacking(true);
    }
    const EAction* head = dog->GetCurrentAction();
    if (head != nullptr && std::strcmp(head->GetName(), "EActionWait") == 0) {
      // The 101st waiting tick makes one stuck count and forgets the target, so the next Update
      // sends the dog again if the pack has one. The sixth stuck count makes it flee, that is
      // after 6 x 101 = 606 waiting ticks. Ticks with another action at the head neither add to
      // the count nor reset it.
      if (++mWaitCount > kAttackDogWaitLimit) {
        ++mStuckCount;
        mCurrentTarget = -1;
        mWaitCount = 0;
      }
      if (mStuckCount > kAttackDogStuckLimit) {
        Flee(*dog);
        mStuckCount = 0;
      }
    }
    return 0;
  }
  int32_t OnActionEnd(const char* className, EActionInfo* info) override {
    if (!Is(className, EActionWolfAttack::kClassName) || !IsOwn(info)) return 0;
    auto* victim = dynamic_cast<EPerson*>(FreeplayTargetObject(info));
    auto* event = dynamic_cast<EFPSavageDogs*>(AttackEvent("EFPSavageDogs"));
    // A target that is merely injured does not count, so the pack's target stays as it is. Only a
    // dead one leads to the kill count and to a new choice.
    if (victim == nullptr || event == nullptr || victim->GetInjuryState() != kAttackDeadState) return 0;
    // Each dog at the body ends its attack: the body fades once.
    if (!victim->HasAction(EActionDisappear::kClassName))
      victim->PushAction<EActionDisappear>(APM_APPEND, kAttackVictimFadeSeconds, 0.0f, true);
    event->AddKill();
    // The killed mark replaces the id in the event, so no dog is sent at the body again. This
    // dog's own flag then makes it choose for the pack in its next Update.
    event->SetTargetId(fpattack::kTargetKilled);
    mRetarget = true;
    return 0;
  }
  // Sends the dog again after an interrupted run or bite, but only while its target is still the
  // pack's. Once the pack has moved on, Update gives it the new target instead.
  int32_t OnActionAbort(const char* className, EActionInfo* info) override {
    if (!(Is(className, EActionWolfAttack::kClassName) || Is(className, EActionFindPath::kClassName)) || !IsOwn(info))
      return 0;
    auto* event = dynamic_cast<EFPSavageDogs*>(AttackEvent("EFPSavageDogs"));
    EPerson* dog = Person();
    // Hunt replaces the dog's actions, and the abort this causes comes back here. Without the flag
    // the two methods would call each other over and over.
    if (mResending || event == nullptr || dog == nullptr || dog->GetInjuryState() > 0 || mCurrentTarget < 0 ||
        event->GetTargetId() != mCurrentTarget)
      return 0;
    Hunt(*dog, *event, mCurrentTarget);
    return 0;
  }
  // After at least one kill a dog that gets away fails the event. Without a kill only this dog's
  // observer ends and the event runs on. While the event is not active, the path's end is ignored.
  int32_t OnPathEnd(Actor* path, EGenericObject* object) override {
    (void)path;
    if (object == nullptr || object->GetId() != mWatchedId) return 0;
    auto* event = dynamic_cast<EFPSavageDogs*>(AttackEvent("EFPSavageDogs"));
    if (event == nullptr || !event->IsActive()) return 0;
    if (event->GetKillCount() > 0) event->Finish(false, true);
    mDone = true;
    return 0;
  }
  // Allows the shot in every case and uses the question to turn the dog on the shooter.
  // mCurrentTarget is left alone, so if this attack is aborted while the pack still has the same
  // target, OnActionAbort sends the dog back to that one.
  bool IsShotAllowed(EGenericObject* shooter, EGenericObject* target, const eng::Vec4* position) override {
    (void)position;
    if (target == nullptr || target->GetId() != mWatchedId) return true;
    auto* dog = dynamic_cast<EPerson*>(target);
    auto* gunman = dynamic_cast<EPerson*>(shooter);
    if (dog == nullptr || gunman == nullptr || dog->GetInjuryState() > 0 || mResending) return true;
    mResending = true;
    dog->MoveTo(APM_REPLACE, eng::Point(gunman->mPosition));
    fpattack::PushWolfAttack(*dog, APM_APPEND, gunman, true, false);
    mResending = false;
    return true;
  }

 private:
  // The dog runs at the target and attacks it: whether the target is there. The flag keeps the
  // abort that the new move causes from sending it once more.
  bool Hunt(EPerson& dog, const EFPSavageDogs& event, int32_t targetId) {
    // The run goes to where the prey stands now and does not follow it; the attack is appended, so
    // it starts after the run. A missing person is reported before anything changes, which leaves
    // the dog's present actions in place.
    EPerson* prey = fpevents::FindPersonById(targetId);
    if (prey == nullptr) return false;
    mResending = true;
    dog.MoveTo(APM_REPLACE, eng::Point(prey->mPosition));
    fpattack::PushWolfAttack(dog, APM_APPEND, prey, true, event.IsAttacking());
    mResending = false;
    return true;
  }
  // Without an escape path on the map the dog is only set to escaping. mEscaping keeps Update from
  // repeating this each tick while the event's order to flee stands.
  void Flee(EPerson& dog) {
    if (EPath* path = AttackAnimalEscapePath(dog.mPosition)) dog.SetEscapePathNameW(path->GetWideName());
    dog.SetEscaping(true, true, true);
    mEscaping = true;
  }

  bool mDone = false;
  bool mEscaping = false;
  bool mRetarget = false;
  int32_t mWaitCount = 0;
  int32_t mStuckCount = 0;
  // The person this dog was last sent at. -1 differs from every real id, so Update sends the dog
  // again as soon as the pack has a target.
  int32_t mCurrentTarget = -1;
  // Not stored: only true within a call.
  bool mResending = false;
};

}  // namespace

namespace fpattack {

// The loader needs a creator for each type number: it makes an empty observer, and SerializeFrom
// then fills it. MakeAttackKind calls this once, when the first attack kind is asked for.
void RegisterAttackObservers() {
  fpevents::RegisterStreetObservers();
  RegisterFreeplayObserverCreator(kRabidDogObserverType,
                                  [] { return static_cast<EFreeplayObserver*>(new EFPObserverRabidDog()); });
  RegisterFreeplayObserverCreator(kSavageDogObserverType,
                                  [] { return static_cast<EFreeplayObserver*>(new EFPObserverSavageDogs()); });
  RegisterFreeplayObserverCreator(kHydrophobiaObserverType,
                                  [] { return static_cast<EFreeplayObserver*>(new EFPObserverHydrophobia()); });
  // Play scripts ask whether a dog observer runs ("observer CLASS present"); the observers come
  // with their events only.
  const auto withEvent = [](const std::vector<std::string>& args, std::string& error) -> EFreeplayObserver* {
    (void)args;
    error = "the dog observers come with their events";
    return nullptr;
  };
  RegisterFreeplayPlayObserver("EFPObserverRabidDog", kRabidDogObserverType, withEvent);
  RegisterFreeplayPlayObserver("EFPObserverSavageDogs", kSavageDogObserverType, withEvent);
  RegisterFreeplayPlayObserver("EFPObserverHydrophobia", kHydrophobiaObserverType, withEvent);
}

EAction* PushWolfAttack(EPerson& person, EActionPushMode mode, EGenericObject* target, bool dog, bool maul) {
  // The push pattern refuses a ragdoll and modes 4 and 5 behind a head that may not be
  // interrupted, takes a failed start out again and records the push.
  return person.PushActionWolfAttack(mode, target, dog ? 1 : 0, maul ? 1 : 0, animal_actions::kDefaultBiteShare);
}

// Picks one suitable civilian in a single pass, each with an almost equal chance. Null can mean
// that nobody fits, and also that there is no scene or that the grid's result list is in use at
// the moment.
EPerson* FindVictimAround(const EFreeplayEvent& event, const EPerson& culprit, float radius) {
  EScene* scene = EScene::Get();
  // The grid has one result list that all its users share. A search started while someone is still
  // reading it would change it under them, so this search gives up instead.
  if (scene == nullptr || scene->mGrid.mResultsInUse) return nullptr;
  std::vector<Actor*> found;
  const eng::Vec3& at = culprit.mPosition;
  // Copied, because the calls in the loop below might search the grid as well and overwrite its
  // list.
  if (scene->mGrid.FindObjects(at.x, at.y, at.z, radius, AK_PERSON)) found = scene->mGrid.GetResults();
  EPerson* chosen = nullptr;
  int32_t accepted = 0;
  for (Actor* actor : found) {
    auto* person = dynamic_cast<EPerson*>(actor);
    if (person == nullptr || person == &culprit || person->GetRoleType() != PRT_CIVILIAN ||
        person->GetInjuryState() > 0 || person->GetOpenHouse() != nullptr || EGenericObject::IsObjectHidden(*person))
      continue;
    const int32_t gender = AttackGender(*person);
    if (gender == 2 || gender == 3) continue;
    // The grid's answer is narrowed to the true distance, with the height included.
    if (AttackDistance(person->mPosition, at) > radius) continue;
    if (!event.IsValidPosition(eng::Point(person->mPosition), false)) continue;
    ++accepted;
    // The n-th accepted person replaces the choice with a chance of 1 in n. With three candidates
    // the last is taken with 1/3, and the first survives with 1/2 x 2/3, which is 1/3 too. So no
    // count is needed beforehand, and the first accepted person is always taken at first, since
    // any number % 1 is 0.
    if (BLRand15() % accepted == 0) chosen = person;
  }
  return chosen;
}

}  // namespace fpattack

// Gives the caller a new event, or null for a name that is not one of the five below. The static
// makes the registration run exactly once, before the first event exists, even when the name then
// matches none of them.
std::unique_ptr<EFreeplayEvent> fpevents::MakeAttackKind(const char* typeName) {
  if (typeName == nullptr) return nullptr;
  static const bool registered = [] {
    fpattack::RegisterAttackObservers();
    return true;
  }();
  (void)registered;
  const std::string name = typeName;
  if (name == "EFPRowdy") return std::make_unique<EFPRowdy>();
  if (name == "EFPArsonist") return std::make_unique<EFPArsonist>();
  if (name == "EFPRabidDog") return std::make_unique<EFPRabidDog>();
  if (name == "EFPHydrophobia") return std::make_unique<EFPHydrophobia>();
  if (name == "EFPSavageDogs") return std::make_unique<EFPSavageDogs>();
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Rowdy

EFPRowdy::EFPRowdy() : EFreeplayEvent("EFPRowdy") { mTextId = BLWString(u"ID_FREEPLAY_EVENT_ROWDY"); }

bool EFPRowdy::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  // Older archives hold the base record alone. The fields written below would be read as the start
  // of whatever follows, so they must be left out. SerializeFrom leaves the fields as they are for
  // such archives.
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  archive.WriteFloat(mMaxDistance);
  archive.WriteFloat(mResistance);
  archive.WriteInt32(mRowdyId);
  archive.WriteInt32(mVictimId);
  return !archive.HasFailed();
}

bool EFPRowdy::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  // Everything is read into locals and taken over only after the last check, so a damaged record
  // leaves this kind's own fields as they were. The base part has been read by then. The other
  // kinds here load in the same way.
  float distance = 0.0f, resistance = 0.0f;
  if (!fpevents::ReadFiniteFloats(archive, {&distance, &resistance})) return false;
  int32_t rowdy = -1, victim = -1;
  archive.ReadInt32(rowdy);
  archive.ReadInt32(victim);
  if (archive.HasFailed()) return false;
  mMaxDistance = distance;
  mResistance = resistance;
  mRowdyId = rowdy;
  mVictimId = victim;
  return true;
}

void EFPRowdy::Init() {
  EFreeplayEvent::Init();
  // -1 means no rowdy, and it is also what allows Trigger to start the event again.
  mRowdyId = -1;
  mVictimId = -1;
}

float EFPRowdy::GetAverageFrequency() const { return mAverageFrequency * fpevents::TimeZoneFactor(FreeplayTimeZone::kRowdy); }

EPerson* EFPRowdy::FindVictim(const EPerson& rowdy) const { return fpattack::FindVictimAround(*this, rowdy, mMaxDistance); }

// Sets the rowdy on a victim, and can be called again with another one. He walks up, turns
// gangster and fights, in that order, while the victim is stopped and held in place so that he can
// reach it.
void EFPRowdy::StartAttack(EPerson& rowdy, EPerson& victim) {
  // A previous victim that is still unhurt is released and sent fleeing. When the same person is
  // attacked again this is skipped, so the victim does not run off just before being held once
  // more.
  if (EPerson* old = fpevents::FindPersonById(mVictimId); old != nullptr && old != &victim && old->GetInjuryState() <= 0) {
    old->mKeepPlace = false;
    old->SetEscaping(true, true, true);
  }
  // A wandering civilian's role would replace the walk and the fight with walks of its own; one
  // standing still (behaviour 2) keeps his list. A new behaviour clears the list, so it comes
  // first; the same holds for the victim, who is to stand still.
  if (rowdy.GetRoleType() == PRT_CIVILIAN) rowdy.SetBehaviour(kAttackStandingBehaviour);
  rowdy.ClearActions();
  rowdy.SetEscaping(true, true, true);
  rowdy.SetSpeed(kAttackRowdySpeed);
  rowdy.SetPath(nullptr, true, 0.0f, false);
  rowdy.MoveToObject(APM_REPLACE, &victim, kAttackFightApproach, 0, 50, 200);
  // Appended, so the change of role waits until he has reached the victim, and he stays a civilian
  // during the walk. A rowdy who is a gangster from an earlier attack skips it.
  if (rowdy.GetRoleType() != PRT_GANGSTER)
    rowdy.PushAction<EActionBecomeGangster>(APM_APPEND, static_cast<uint32_t>(kAttackRowdyBehaviour), false, false);
  rowdy.PushAction<EActionFightPerson>(APM_APPEND, &victim, true);
  rowdy.mResistance[kAttackShotCause] = mResistance;
  mVictimId = victim.GetId();
  if (victim.GetRoleType() == PRT_CIVILIAN) victim.SetBehaviour(kAttackStandingBehaviour);
  victim.ClearActions();
  victim.SetPath(nullptr, true, 0.0f, false);
  victim.SetPathNameW(BLWString());
  victim.mKeepPlace = true;
  // Only prepares the victim's escape by name; it stands still until it is released. Without such
  // a path the name is emptied, so none is left from before.
  EPath* escape = fpevents::FindNearestPathByPrefix(kAttackEscapePrefix, victim.mPosition);
  victim.SetEscapePathNameW(escape != nullptr ? escape->GetWideName() : BLWString());
}

int32_t EFPRowdy::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)overBudget;
  const EScene* scene = EScene::Get();
  // One rowdy at a time. The results used by the Trigger methods here are 0 for nothing started, 1
  // for a hidden start and 2 for an event that is active at once.
  if (mRowdyId >= 0 || scene == nullptr) return 0;
  EPerson* rowdy = nullptr;
  EPerson* victim = nullptr;
  int32_t accepted = 0;
  for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
    auto* person = dynamic_cast<EPerson*>(node->mValue);
    if (person == nullptr || person->GetRoleType() != PRT_CIVILIAN || !IsCivilianPrototype(person) ||
        !AttackIsFreeCulprit(*this, *person) || person->HasAction(EActionFightPerson::kClassName))
      continue;
    // Only civilians with a victim in reach are counted, so the draw cannot end on a culprit with
    // nobody to attack. Each candidate costs a grid search of its own. The pair is kept together,
    // because a second search later could draw somebody else or nobody.
    EPerson* found = FindVictim(*person);
    if (found == nullptr) continue;
    ++accepted;
    if (BLRand15() % accepted == 0) {
      rowdy = person;
      victim = found;
    }
  }
  if (rowdy == nullptr) return 0;
  // The outputs are written only once a rowdy is certain, so a trigger that returns 0 leaves the
  // caller's values untouched.
  place = eng::Point(rowdy->mPosition);
  object = rowdy;
  StartAttack(*rowdy, *victim);
  mRowdyId = rowdy->GetId();
  fpcrime::TakeNumberWithoutActivation(*this);
  AttackAddObserver(new EFPObserverRowdy(mRowdyId));
  MarkHiddenStart();
  return 1;
}

bool EFPRowdy::LoadParameters(const BLXmlElement& element, bool reset) {
  const bool common = EFreeplayEvent::LoadParameters(element, reset);
  if (reset) {
    mMaxDistance = fpevents::MetersToUnits(50.0f);
    mResistance = 3.0f;
  }
  // Each result gets its own variable, so all parameters are read even when one fails. Joined
  // directly with &&, the first failure would skip the rest.
  const bool distance = AttackReadFloat(element, "MaxDistance", mMaxDistance, true);
  const bool resistance = AttackReadFloat(element, "Resistance", mResistance, false);
  return common && distance && resistance;
}

int32_t EFPRowdy::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreRowdy); }

void EFPRowdy::FinishAndRelease(bool success) { EFreeplayEvent::FinishAndRelease(success, mRowdyId); }

void EFPRowdy::ReleaseHiddenStart() {
  // The observer goes before the rowdy's actions are cleared, so that it does not take the aborts
  // for events of a running attack.
  if (EFreeplay* controller = EFreeplay::Running()) controller->RemoveObserverOfType(fpattack::kRowdyObserverType);
  if (EPerson* rowdy = fpevents::FindPersonById(mRowdyId); rowdy != nullptr && rowdy->GetInjuryState() <= 0 && !rowdy->IsLinked())
    rowdy->ClearActions();
  if (EPerson* victim = fpevents::FindPersonById(mVictimId)) victim->mKeepPlace = false;
  mRowdyId = -1;
  mVictimId = -1;
}

// Success needs the rowdy off the map and nobody injured. Failure comes from a death, either a
// person's with the event's number or the rowdy's own, but only after a countdown. Until one of
// the two holds, nothing is decided.
void EFPRowdy::Update() {
  if (!mActive) return;
  EFreeplay* controller = EFreeplay::Running();
  if (controller == nullptr) return;
  EPerson* rowdy = fpevents::FindPersonById(mRowdyId);
  if (rowdy == nullptr) {
    if (controller->CountInjuredPersons(mEventId) == 0) {
      FinishAndRelease(true);
      return;
    }
    if (controller->CountDeadPersons(mEventId) < 1) return;
  } else if (rowdy->GetInjuryState() != kAttackDeadState && controller->CountDeadPersons(mEventId) < 1) {
    return;
  }
  // A negative countdown means not started. This method only starts it and waits for it to read
  // exactly 0; the lowering happens elsewhere and has to stop at exactly 0 for the next test to
  // work.
  if (mCountdown < 0.0f) {
    mCountdown = fpevents::DeadBodyCountdown();
    return;
  }
  if (mCountdown != 0.0f) return;
  controller->RemoveObserverOfType(fpattack::kRowdyObserverType);
  if (!controller->DeleteEventPersons(mEventId)) {
    FinishAndRelease(false);
    return;
  }
  if (rowdy != nullptr && rowdy->GetInjuryState() == kAttackDeadState && rowdy->GetVehicleId() == -1 &&
      !rowdy->IsInContainer() && !EGenericObject::IsObjectHidden(*rowdy) && !rowdy->mBeingTreated)
    fpevents::RemoveBody(*rowdy);
  FinishAndRelease(false);
}

// ---------------------------------------------------------------------------------------------
// Arsonist

EFPArsonist::EFPArsonist() : EFreeplayEvent("EFPArsonist") { mTextId = BLWString(u"ID_FREEPLAY_EVENT_ARSONIST"); }

bool EFPArsonist::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  archive.WriteFloat(mMaxDistance);
  archive.WriteFloat(mTimeToNextArson);
  archive.WriteInt32(mArsonistId);
  return !archive.HasFailed();
}

bool EFPArsonist::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  float distance = 0.0f, pause = 0.0f;
  if (!fpevents::ReadFiniteFloats(archive, {&distance, &pause})) return false;
  int32_t arsonist = -1;
  archive.ReadInt32(arsonist);
  if (archive.HasFailed()) return false;
  mMaxDistance = distance;
  mTimeToNextArson = pause;
  mArsonistId = arsonist;
  return true;
}

void EFPArsonist::Init() {
  EFreeplayEvent::Init();
  mArsonistId = -1;
}

// Picks a house or open house at random that is not burning and has fire objects; one without them
// is left out. The one pass draw works as in FindVictimAround, and null can again mean that the
// grid is in use.
EGenericObject* EFPArsonist::FindTarget(const EPerson& arsonist) const {
  EScene* scene = EScene::Get();
  if (scene == nullptr || scene->mGrid.mResultsInUse) return nullptr;
  std::vector<Actor*> found;
  const eng::Vec3& at = arsonist.mPosition;
  if (scene->mGrid.FindObjects(at.x, at.y, at.z, mMaxDistance, AK_HOUSE | AK_OPEN_HOUSE)) found = scene->mGrid.GetResults();
  EGenericObject* chosen = nullptr;
  int32_t accepted = 0;
  for (Actor* actor : found) {
    auto* house = dynamic_cast<EGenericObject*>(actor);
    if (house == nullptr || house->IsBurning() || house->mFireObjects.empty() ||
        !IsValidPosition(eng::Point(house->mPosition), false))
      continue;
    ++accepted;
    if (BLRand15() % accepted == 0) chosen = house;
  }
  return chosen;
}

int32_t EFPArsonist::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)overBudget;
  (void)place;
  (void)object;
  const EScene* scene = EScene::Get();
  if (mArsonistId >= 0 || scene == nullptr) return 0;
  // The cast is valid because the predicate accepts persons only; null passes through and is
  // tested below. The place and object given by the caller are not filled in by this kind.
  auto* arsonist = static_cast<EPerson*>(fpevents::ChooseInRegistry(scene->mPersons, [this](Actor& actor) {
    auto* person = dynamic_cast<EPerson*>(&actor);
    return person != nullptr && person->GetRoleType() == PRT_CIVILIAN && IsCivilianPrototype(person) &&
           AttackIsFreeCulprit(*this, *person);
  }));
  if (arsonist == nullptr) return 0;
  arsonist->SetBehaviour(kAttackArsonistBehaviour);
  mArsonistId = arsonist->GetId();
  // The number has to be taken before the arsonist is tagged, since the tag carries it.
  fpcrime::TakeNumberWithoutActivation(*this);
  fpcrime::TagWithEvent(*this, *arsonist);
  arsonist->SetPath(nullptr, true, 0.0f, false);
  AttackAddObserver(new EFPObserverArsonist(mArsonistId));
  MarkHiddenStart();
  return 1;
}

bool EFPArsonist::LoadParameters(const BLXmlElement& element, bool reset) {
  const bool common = EFreeplayEvent::LoadParameters(element, reset);
  if (reset) {
    mMaxDistance = fpevents::MetersToUnits(50.0f);
    mTimeToNextArson = 45.0f;
  }
  const bool distance = AttackReadFloat(element, "MaxDistance", mMaxDistance, true);
  const bool pause = AttackReadFloat(element, "TimeToNextArson", mTimeToNextArson, false);
  return common && distance && pause;
}

int32_t EFPArsonist::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreArsonist); }

void EFPArsonist::ReleaseHiddenStart() {
  if (EFreeplay* controller = EFreeplay::Running()) controller->RemoveObserverOfType(fpattack::kArsonistObserverType);
  if (EPerson* arsonist = fpevents::FindPersonById(mArsonistId)) {
    // The tag is removed only if it is still this event's, so a number given to him by another
    // event in the meantime stays.
    if (mEventId >= 0 && arsonist->mEventType == mEventId) arsonist->mEventType = -1;
    // Only a man who is still a civilian loses his actions; one who has changed his role keeps
    // what he is doing.
    if (arsonist->GetRoleType() == PRT_CIVILIAN && !arsonist->IsLinked()) arsonist->ClearActions();
  }
  mArsonistId = -1;
}

// Nothing is decided while the arsonist lives and is on the map. Once he is gone, only the event's
// fires are left to check. A dead one is followed until he counts as lost, and with the id at -1
// the next Update goes on to the fires.
void EFPArsonist::Update() {
  if (!mActive) return;
  EPerson* arsonist = fpevents::FindPersonById(mArsonistId);
  if (arsonist == nullptr) {
    if (fpevents::CheckEventFires(*this)) mArsonistId = -1;
    return;
  }
  if (arsonist->GetInjuryState() != kAttackDeadState) return;
  if (fpevents::CheckTrackedPerson(*this, mArsonistId) == fpevents::TrackedPersonState::kLost) mArsonistId = -1;
}

// ---------------------------------------------------------------------------------------------
// Rabid dog

EFPRabidDog::EFPRabidDog() : EFreeplayEvent("EFPRabidDog") { mTextId = BLWString(u"ID_FREEPLAY_EVENT_RABIDDOG"); }

bool EFPRabidDog::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  archive.WriteFloat(mMaxDistance);
  archive.WriteFloat(mResistance);
  archive.WriteInt32(mDogId);
  archive.WriteInt32(mVictimId);
  return !archive.HasFailed();
}

bool EFPRabidDog::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  float distance = 0.0f, resistance = 0.0f;
  if (!fpevents::ReadFiniteFloats(archive, {&distance, &resistance})) return false;
  int32_t dog = -1, victim = -1;
  archive.ReadInt32(dog);
  archive.ReadInt32(victim);
  if (archive.HasFailed()) return false;
  mMaxDistance = distance;
  mResistance = resistance;
  mDogId = dog;
  mVictimId = victim;
  return true;
}

void EFPRabidDog::Init() {
  EFreeplayEvent::Init();
  mDogId = -1;
  mVictimId = -1;
}

float EFPRabidDog::GetAverageFrequency() const {
  return mAverageFrequency * fpevents::TimeZoneFactor(FreeplayTimeZone::kRabidDog);
}

EPerson* EFPRabidDog::FindVictim(const EPerson& dog, float radius) const {
  return fpattack::FindVictimAround(*this, dog, radius);
}

// The shared attack for any dog, not only for this event's own: the hydrophobia event and its
// observers call it for theirs. It therefore changes mVictimId but never mDogId, so mVictimId is
// whoever was attacked last through this event.
void EFPRabidDog::StartAttack(EPerson& dog, EPerson& victim) {
  dog.SetRole(PRT_ANIMAL, false);
  dog.ClearActions();
  dog.SetEscaping(true, true, true);
  dog.SetSpeed(kAttackDogSpeed);
  dog.SetPath(nullptr, true, 0.0f, false);
  // The run replaces the head of the list only if that may be interrupted. The bite is appended in
  // any case, so the dog attacks even when the run was left out.
  if (dog.IsInterruptible())
    dog.PushAction<EActionFindPath>(APM_REPLACE, static_cast<EGenericObject*>(&victim),
                                    static_cast<uint32_t>(kAttackDogApproach), 0.0f, 50.0f, 200.0f);
  dog.PushAction<EActionWolfAttack>(APM_APPEND, static_cast<EGenericObject*>(&victim), true, false,
                                    animal_actions::kDefaultBiteShare);
  dog.mResistance[kAttackShotCause] = mResistance;
  dog.mKeepPlace = true;
  mVictimId = victim.GetId();
}

int32_t EFPRabidDog::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)overBudget;
  const EScene* scene = EScene::Get();
  if (mDogId >= 0 || scene == nullptr) return 0;
  EPerson* dog = nullptr;
  EPerson* victim = nullptr;
  int32_t accepted = 0;
  for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
    auto* person = dynamic_cast<EPerson*>(node->mValue);
    if (person == nullptr || person->GetRoleType() != PRT_ANIMAL || !IsDogPrototype(person) ||
        !AttackIsFreeCulprit(*this, *person) || person->HasAction(EActionFightPerson::kClassName))
      continue;
    // As with the rowdy, only dogs with a victim in reach take part in the draw, and dog and
    // victim are kept as a pair.
    EPerson* found = FindVictim(*person, mMaxDistance);
    if (found == nullptr) continue;
    ++accepted;
    if (BLRand15() % accepted == 0) {
      dog = person;
      victim = found;
    }
  }
  if (dog == nullptr) return 0;
  place = eng::Point(dog->mPosition);
  object = dog;
  dog->SetFlag(OF_SHOOTABLE);
  StartAttack(*dog, *victim);
  mDogId = dog->GetId();
  // The event's own radius goes along, so later victims are searched for within the same distance
  // as the first.
  AttackAddObserver(new EFPObserverRabidDog(mDogId, mMaxDistance));
  MarkHiddenStart();
  return 1;
}

bool EFPRabidDog::LoadParameters(const BLXmlElement& element, bool reset) {
  const bool common = EFreeplayEvent::LoadParameters(element, reset);
  if (reset) {
    mMaxDistance = fpevents::MetersToUnits(50.0f);
    mResistance = 100.0f;
  }
  const bool distance = AttackReadFloat(element, "MaxDistance", mMaxDistance, true);
  const bool resistance = AttackReadFloat(element, "Resistance", mResistance, false);
  return common && distance && resistance;
}

int32_t EFPRabidDog::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreRabidDog); }

void EFPRabidDog::FinishAndRelease(bool success) { EFreeplayEvent::FinishAndRelease(success, mDogId); }

void EFPRabidDog::ReleaseHiddenStart() {
  if (EFreeplay* controller = EFreeplay::Running()) controller->RemoveObserverOfType(fpattack::kRabidDogObserverType);
  if (EPerson* dog = fpevents::FindPersonById(mDogId); dog != nullptr && dog->GetInjuryState() <= 0) {
    dog->ClearActions();
    dog->mKeepPlace = false;
  }
  mDogId = -1;
  mVictimId = -1;
}

void EFPRabidDog::Update() {
  if (!mActive) return;
  EFreeplay* controller = EFreeplay::Running();
  if (controller == nullptr) return;
  EPerson* dog = fpevents::FindPersonById(mDogId);
  // Unlike the rowdy, the dog need not leave the map: a dead dog is enough for success once nobody
  // with the event's number is injured.
  if ((dog == nullptr || dog->GetInjuryState() == kAttackDeadState) && controller->CountInjuredPersons(mEventId) == 0) {
    FinishAndRelease(true);
    return;
  }
  if (controller->CountDeadPersons(mEventId) < 1) return;
  if (mCountdown < 0.0f) {
    mCountdown = fpevents::DeadBodyCountdown();
    return;
  }
  if (mCountdown != 0.0f) return;
  // If the bodies cannot be removed yet, the event simply stays: the countdown still reads 0, so
  // the next Update tries again.
  if (!controller->DeleteEventPersons(mEventId)) return;
  controller->RemoveObserverOfType(fpattack::kRabidDogObserverType);
  // Cleared before FinishAndRelease, which hands mDogId on to the base class. The dog is dealt
  // with right here through the local pointer: a dead one is removed and an uninjured one killed.
  mDogId = -1;
  if (dog != nullptr) {
    if (dog->GetInjuryState() == kAttackDeadState) {
      fpevents::RemoveBody(*dog);
    } else if (dog->GetInjuryState() <= 0) {
      dog->SetRole(PRT_ANIMAL, false);
      dog->Kill(0, -1);
    }
  }
  FinishAndRelease(false);
}

// ---------------------------------------------------------------------------------------------
// Hydrophobia

EFPHydrophobia::EFPHydrophobia() : EFreeplayEvent("EFPHydrophobia") {
  mTextId = BLWString(u"ID_MP_EVENT_HYDROPHOBIA");
}

bool EFPHydrophobia::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  fpevents::WriteIdList(archive, mDogPlaceholders);
  fpevents::WriteIdList(archive, mDogs);
  fpevents::WriteIdList(archive, mVictims);
  archive.WriteInt32(mCountSpawnDogs);
  archive.WriteFloat(mAttackRadius);
  archive.WriteInt32(mMapType);
  return !archive.HasFailed();
}

bool EFPHydrophobia::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  std::vector<int32_t> placeholders, dogs, victims;
  if (!fpevents::ReadIdList(archive, placeholders) || !fpevents::ReadIdList(archive, dogs) || !fpevents::ReadIdList(archive, victims))
    return false;
  int32_t count = 0, mapType = -1;
  float radius = 0.0f;
  archive.ReadInt32(count);
  if (!fpevents::ReadFiniteFloats(archive, {&radius})) return false;
  archive.ReadInt32(mapType);
  if (archive.HasFailed()) return false;
  mDogPlaceholders = std::move(placeholders);
  mDogs = std::move(dogs);
  mVictims = std::move(victims);
  mCountSpawnDogs = count;
  mAttackRadius = radius;
  mMapType = mapType;
  return true;
}

void EFPHydrophobia::Init() {
  EFreeplayEvent::Init();
  // Emptied first, so a second Init does not list the same placeholder twice. The placeholders
  // stay on the map but hidden; they only lend their prototype and place to the dogs that Trigger
  // makes.
  mDogPlaceholders.clear();
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
    auto* person = dynamic_cast<EPerson*>(node->mValue);
    if (person == nullptr || !AttackStartsWith(person->GetWideName(), fpattack::kHydrophobiaPlaceholder)) continue;
    mDogPlaceholders.push_back(person->GetId());
    person->ClearActions();
    person->SetFlag(OF_HIDDEN);
    person->Hide();
  }
}

bool EFPHydrophobia::IsVictim(int32_t id) const {
  for (int32_t victim : mVictims)
    if (victim == id) return true;
  return false;
}

int32_t EFPHydrophobia::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)overBudget;
  (void)object;
  EScene* scene = EScene::Get();
  EFreeplay* controller = EFreeplay::Running();
  auto* rabid = dynamic_cast<EFPRabidDog*>(AttackEvent("EFPRabidDog"));
  if (mDogPlaceholders.empty() || scene == nullptr || rabid == nullptr) return 0;
  const size_t pick = static_cast<size_t>(BLRand15()) % mDogPlaceholders.size();
  EPerson* placeholder = fpevents::FindPersonById(mDogPlaceholders[pick]);
  if (placeholder == nullptr || placeholder->GetPrototype() == nullptr) return 0;
  mDogs.clear();
  mVictims.clear();
  // Taken before the first dog is made, so the observers can tag victims from the start. A number
  // kept from an attempt that produced no dog is used again.
  if (mEventId < 0 && controller != nullptr) mEventId = controller->TakeEventNumber();
  eng::Vec3 working{placeholder->mHiddenPosition.x, placeholder->mHiddenPosition.y, placeholder->mHiddenPosition.z};
  for (int32_t i = 0; i < mCountSpawnDogs; ++i) {
    auto* dog = new EPerson(placeholder->GetPrototype());
    dog->mPosition = working;
    scene->AddActor(dog, false);
    eng::Vec3 free = working;
    // The search starts at the place of the dog made before, so the dogs end up close together
    // without standing in each other. The dog is already in the scene by then, so one without a
    // free place has to be taken out again.
    if (!GetSceneRouteFinder().FindFreePosition(dog, free, kAttackFreeRadius, kAttackFreeClearance, 0)) {
      scene->RemoveActor(dog);
      continue;
    }
    working = free;
    dog->SetFlag(OF_SHOOTABLE);
    // Deaf to the shots around it, as the savage pack's dogs: a dog that fled from the police's
    // fire at the other dogs ran out over the inner boundary, where no officer could reach it.
    dog->mReactionMode = 1;
    fpevents::PlaceLikePlaceholder(*dog, *placeholder, working, dog->mRotation);
    EPerson* victim = nullptr;
    // Draws again while the person drawn already has a dog, and stops at once if nobody is in
    // range. After 100 draws the last person is kept all the same: if only one civilian is near, a
    // second dog is set on him too.
    for (int32_t search = 0; search < kAttackHydrophobiaSearches; ++search) {
      victim = rabid->FindVictim(*dog, mAttackRadius);
      if (victim == nullptr || !IsVictim(victim->GetId())) break;
    }
    if (victim == nullptr) {
      scene->RemoveActor(dog);
      continue;
    }
    rabid->StartAttack(*dog, *victim);
    mVictims.push_back(victim->GetId());
    mDogs.push_back(dog->GetId());
    AttackAddObserver(new EFPObserverHydrophobia(dog->GetId(), victim->GetId(), mAttackRadius));
  }
  if (mDogs.empty()) return 0;
  // The last free position found, not the placeholder's own place.
  place = eng::Point(working);
  MarkActive();
  return 2;
}

bool EFPHydrophobia::LoadParameters(const BLXmlElement& element, bool reset) {
  const bool common = EFreeplayEvent::LoadParameters(element, reset);
  if (reset) {
    mCountSpawnDogs = 4;
    // 10 metres, in units as every length here.
    mAttackRadius = fpevents::MetersToUnits(10.0f);
  }
  const bool count = ReadIntParameter(element, "CountSpawnDogs", mCountSpawnDogs);
  const bool radius = AttackReadFloat(element, "AttackRadius", mAttackRadius, true);
  const bool mapType = ReadIntParameter(element, "MapType", mMapType);
  // The texts are switched only when this call has read a map type of 2; one left from an earlier
  // load does not do it.
  if (mapType && mMapType == 2) {
    mTextId = BLWString(u"ID_MP_EVENT_HYDROPHOBIA_MAP_DRILL");
    mSupervisorStart = BLWString(u"ID_SUPERV_EVENT_108");
  }
  return common && count && radius && mapType;
}

int32_t EFPHydrophobia::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreHydrophobia); }

// The first death fails the event without a countdown, whether dogs are left or not. Success needs
// all dogs out of action and nobody infected, injured or dead. With the dogs shot and one person
// still infected, neither holds and the event waits.
void EFPHydrophobia::Update() {
  if (!mActive) return;
  const EFreeplay* controller = EFreeplay::Running();
  if (controller == nullptr) return;
  bool inAction = false;
  for (int32_t id : mDogs)
    if (!AttackIsOutOfAction(fpevents::FindPersonById(id))) inAction = true;
  const int32_t dead = controller->CountDeadPersons(mEventId);
  if (inAction) {
    if (dead > 0) Finish(false, true);
    return;
  }
  if (controller->CountContaminatedPersons(mEventId) == 0 && controller->CountInjuredPersons(mEventId) == 0 && dead == 0) {
    Finish(true, true);
    return;
  }
  if (dead > 0) Finish(false, true);
}

// ---------------------------------------------------------------------------------------------
// Savage dogs

EFPSavageDogs::EFPSavageDogs() : EFreeplayEvent("EFPSavageDogs") {
  mTextId = BLWString(u"ID_FREEPLAY_EVENT_SAVAGEDOGS");
}

bool EFPSavageDogs::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  archive.WriteInt32(static_cast<int32_t>(mDogPlaceholders.size()));
  // The record holds the group before the id, while the pairs in memory are id and group. The
  // loader swaps them back, so both sides have to keep this order.
  for (const auto& [id, group] : mDogPlaceholders) {
    archive.WriteInt32(group);
    archive.WriteInt32(id);
  }
  fpevents::WriteIdList(archive, mDogs);
  archive.WriteInt32(mKillCount);
  archive.WriteInt32(mTargetId);
  archive.WriteFloat(mAttackRadius);
  archive.WriteBool(mAttacking);
  return !archive.HasFailed();
}

bool EFPSavageDogs::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  int32_t count = 0;
  archive.ReadInt32(count);
  // The count is checked before the loop, so a damaged record can neither start a huge read nor
  // pass as an empty list. Marking the archive as failed tells later readers as well.
  if (archive.HasFailed() || count < 0 || static_cast<uint32_t>(count) > kAttackMaxListed) {
    archive.SetFailed();
    return false;
  }
  std::vector<std::pair<int32_t, int32_t>> placeholders;
  for (int32_t i = 0; i < count; ++i) {
    int32_t group = -1, id = -1;
    archive.ReadInt32(group);
    archive.ReadInt32(id);
    placeholders.emplace_back(id, group);
  }
  std::vector<int32_t> dogs;
  if (archive.HasFailed() || !fpevents::ReadIdList(archive, dogs)) return false;
  int32_t kills = 0, target = -1;
  float radius = 0.0f;
  bool attacking = false;
  archive.ReadInt32(kills);
  archive.ReadInt32(target);
  if (!fpevents::ReadFiniteFloats(archive, {&radius})) return false;
  archive.ReadBool(attacking);
  if (archive.HasFailed()) return false;
  // The stored pairs replace what Init collected before the load (the same placeholders):
  // appended, every placeholder would stand twice in its group and spawn two dogs.
  mDogPlaceholders = std::move(placeholders);
  mDogs = std::move(dogs);
  mKillCount = kills;
  mTargetId = target;
  mAttackRadius = radius;
  mAttacking = attacking;
  return true;
}

void EFPSavageDogs::Init() {
  EFreeplayEvent::Init();
  // One entry per possible dog, -1 for an empty one, which Update skips.
  mDogs.assign(fpattack::kSavageDogSlots, -1);
  mTargetId = -1;
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  const int32_t prefix = BLWString(fpattack::kSavageDogPlaceholder).GetLength();
  for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
    auto* person = dynamic_cast<EPerson*>(node->mValue);
    if (person == nullptr || !AttackStartsWith(person->GetWideName(), fpattack::kSavageDogPlaceholder)) continue;
    // Decimal: "savagedog08" is group 7 (a rest that is no number gives group -1, never drawn).
    int32_t number = 0;
    const int32_t group = fpevents::ReadNameNumber(person->GetWideName(), prefix, number) ? number - 1 : -1;
    mDogPlaceholders.emplace_back(person->GetId(), group);
    person->ClearActions();
    person->SetFlag(OF_HIDDEN);
    person->Hide();
  }
}

// Draws one living injured person who lies in the open, and stores the result in the event even
// when there is none, so the whole pack learns of it. Somebody already loaded or carried is out of
// reach and left out.
int32_t EFPSavageDogs::PickInjuredTarget() {
  const EScene* scene = EScene::Get();
  Actor* chosen = scene == nullptr ? nullptr : fpevents::ChooseInRegistry(scene->mPersons, [this](Actor& actor) {
    auto* person = dynamic_cast<EPerson*>(&actor);
    return person != nullptr && person->GetInjuryState() > 0 && person->GetInjuryState() != kAttackDeadState &&
           !person->IsInContainer() && person->GetOpenHouse() == nullptr && person->GetVehicleId() == -1 &&
           !EGenericObject::IsObjectHidden(*person) && IsValidPosition(eng::Point(person->mPosition), false);
  });
  mTargetId = chosen != nullptr ? chosen->GetId() : fpattack::kTargetNoInjured;
  return mTargetId;
}

// Takes people of any role except animals, unlike the search for the other dogs, which accepts
// civilians only. When nobody is nearer than the radius it stores the order to flee, and each dog
// follows it in its next Update.
int32_t EFPSavageDogs::PickTargetNear(const EPerson& dog) {
  EScene* scene = EScene::Get();
  std::vector<Actor*> found;
  const eng::Vec3& at = dog.mPosition;
  if (scene != nullptr && !scene->mGrid.mResultsInUse && scene->mGrid.FindObjects(at.x, at.y, at.z, mAttackRadius, AK_PERSON))
    found = scene->mGrid.GetResults();
  EPerson* chosen = nullptr;
  int32_t accepted = 0;
  for (Actor* actor : found) {
    auto* person = dynamic_cast<EPerson*>(actor);
    if (person == nullptr || person == &dog || person->IsInContainer() || person->GetRoleType() == PRT_ANIMAL ||
        person->GetVehicleId() != -1 || person->GetOpenHouse() != nullptr || EGenericObject::IsObjectHidden(*person) ||
        AttackDistance(person->mPosition, at) >= mAttackRadius)
      continue;
    ++accepted;
    if (BLRand15() % accepted == 0) chosen = person;
  }
  mTargetId = chosen != nullptr ? chosen->GetId() : fpattack::kTargetFlee;
  return mTargetId;
}

int32_t EFPSavageDogs::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)overBudget;
  EScene* scene = EScene::Get();
  const EFreeplay* controller = EFreeplay::Running();
  if (scene == nullptr || controller == nullptr || controller->GetInjuredCount() <= 0) return 0;
  mDogs.assign(fpattack::kSavageDogSlots, -1);
  EPerson* target = fpevents::FindPersonById(PickInjuredTarget());
  if (target == nullptr) return 0;
  // Gives group 0 to 3. As a group is the number in the name less one, these are the placeholders
  // numbered 1 to 4.
  const int32_t group = BLRand15() % 4;
  // BLRand15() % 3 is 0 to 2, so the pack has two to four dogs, or fewer if the group has fewer
  // usable placeholders.
  const int32_t count = BLRand15() % 3 + 2;
  int32_t made = 0;
  for (const auto& [id, placeholderGroup] : mDogPlaceholders) {
    if (made >= count) break;
    if (placeholderGroup != group) continue;
    EPerson* placeholder = fpevents::FindPersonById(id);
    if (placeholder == nullptr || placeholder->GetRoleType() != PRT_ANIMAL || placeholder->GetPrototype() == nullptr) continue;
    auto* dog = new EPerson(placeholder->GetPrototype());
    const eng::Vec3 at{placeholder->mHiddenPosition.x, placeholder->mHiddenPosition.y, placeholder->mHiddenPosition.z};
    dog->mPosition = at;
    dog->mRotation = placeholder->mRotation;
    scene->AddActor(dog, false);
    fpevents::PlaceLikePlaceholder(*dog, *placeholder, at, placeholder->mRotation);
    dog->SetRole(PRT_ANIMAL, false);
    dog->SetFlag(OF_SHOOTABLE);
    dog->SetEscaping(true, true, true);
    dog->mReactionMode = 1;
    dog->MoveTo(APM_REPLACE, eng::Point(target->mPosition));
    fpattack::PushWolfAttack(*dog, APM_APPEND, target, true, true);
    // Indexed by the dogs made so far, at most 3, so kSavageDogSlots must be at least 4. A larger
    // pack needs more slots.
    mDogs[static_cast<size_t>(made)] = dog->GetId();
    AttackAddObserver(new EFPObserverSavageDogs(dog->GetId(), target->GetId()));
    // Overwritten for each dog, so place and object end up as those of the last dog made.
    place = eng::Point(at);
    object = dog;
    ++made;
  }
  // A drawn group without placeholders makes no dog: nothing happened, so nothing starts (it
  // would be solved at its first check and earn its points for nothing).
  if (made == 0) {
    // PickInjuredTarget has already stored a target, which has to be taken back as no pack will
    // hunt it.
    mTargetId = -1;
    return 0;
  }
  mKillCount = 0;
  mAttacking = true;
  MarkActive();
  return 2;
}

bool EFPSavageDogs::LoadParameters(const BLXmlElement& element, bool reset) {
  const bool common = EFreeplayEvent::LoadParameters(element, reset);
  if (reset) mAttackRadius = fpevents::MetersToUnits(5.0f);
  const bool radius = AttackReadFloat(element, "AttackRadius", mAttackRadius, true);
  return common && radius;
}

int32_t EFPSavageDogs::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreSavageDogs); }

void EFPSavageDogs::Update() {
  if (!mActive) return;
  if (mTargetId >= 0) {
    const EPerson* target = fpevents::FindPersonById(mTargetId);
    // When the target is gone, carried or in a vehicle, a pack without a kill gives up and flees,
    // while one that has killed looks for its next victim. Getting the first victim away in time
    // therefore drives the dogs off.
    if (target == nullptr || target->GetVehicleId() != -1 || target->IsInContainer())
      mTargetId = mKillCount == 0 ? fpattack::kTargetFlee : fpattack::kTargetPickNew;
  }
  for (int32_t id : mDogs) {
    if (id < 0) continue;
    const EPerson* dog = fpevents::FindPersonById(id);
    // A single dog that is present and not dead keeps the event open, even an injured one. Only
    // when every slot is empty, dead or gone from the map does the event end as solved; failure is
    // reported by the dogs' observer at the end of an escape path.
    if (dog != nullptr && dog->GetInjuryState() != kAttackDeadState) return;
  }
  Finish(true, true);
}
