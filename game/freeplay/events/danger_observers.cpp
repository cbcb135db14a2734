/*
 * Plays out on the map what the danger events start, from the quake's fires and injuries to
 * persons on the rails, at a window, hidden or out to kill. Each observer's Update runs its
 * countdowns and returns 1 once there is nothing left to watch, while OnPathEnd, OnActionStart and
 * OnActionEnd react to finished paths and to actions, often just setting a flag or a delay that
 * the next Update acts on. Observers hold identifiers, not pointers, and look their person up anew
 * on each call, as it may have left the map. RegisterDangerObservers ties the observer types to
 * their creators and to the play script commands.
 */
#include "game/freeplay/events/danger_observers.h"

#include "game/freeplay/events/freeplay_event_helpers.h"
#include "game/freeplay/events/street_observers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/rand15.h"
#include "game/actions/action.h"
#include "game/actions/action_list.h"
#include "game/actions/anim_actions.h"
#include "game/actions/small_actions.h"
#include "game/actions/turn_actions.h"
#include "game/actors/path.h"
#include "game/freeplay/events/crime_rules.h"
#include "game/freeplay/events/danger_events.h"
#include "game/freeplay/events/event_kinds.h"
#include "game/freeplay/events/freeplay_event_roster.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_observers.h"
#include "game/freeplay/freeplay_play.h"
#include "game/objects/open_house.h"
#include "game/objects/fire_object.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"

namespace {

// Announces the hidden event of the type name at the position.
void DangerObserverAnnounce(const char* typeName, const eng::Vec3& position, EGenericObject* object) {
  EFreeplay* controller = EFreeplay::Running();
  // Without a running controller, or when it has no event of this type, the announcement is
  // dropped silently; the observer carries on either way.
  EFreeplayEvent* event = controller != nullptr ? controller->FindEventByType(typeName) : nullptr;
  if (event == nullptr) return;
  controller->ActivateEvent(event, eng::Vec4{position.x, position.y, position.z, 1.0f}, object);
}

bool DangerObserverIsNegotiation(const char* className) {
  return className != nullptr && std::strcmp(className, "EActionNegotiate") == 0;
}

// What a negotiation talked to: its report holds the owner and the identifier of the person,
// house or vehicle (slot 1), not the object itself.
int32_t DangerObserverNegotiatedId(const EActionInfo& info) { return info.GetInt(1); }

// How an accomplice of a homicide follows its killer.
constexpr int32_t kDangerAccompliceApproach = 36;
// The share of arrests a person in danger resists, turning on the police.
constexpr float kDangerResistChance = 0.3f;

// The identifier of the action's target (slot 1), -1 none.
int32_t DangerObserverTargetId(const EActionInfo* info) {
  const EGenericObject* target = FreeplayTargetObject(info);
  return target != nullptr ? target->GetId() : -1;
}

// Gone, in a vehicle, carried or linked (arrested or led).
bool DangerObserverUnavailable(const EPerson* person) {
  // The null test comes first, so a caller that tests this before anything else in an || chain may
  // use the person in the later terms.
  return person == nullptr || person->GetVehicleId() != -1 || fpcrime::IsCarried(*person) || person->IsLinked();
}

bool DangerObserverHidden(const EPerson& person) { return person.IsHidden() || EGenericObject::IsObjectHidden(person); }

bool DangerObserverNameStartsWith(const char* name, const char* prefix) {
  // Only the name is lowered, so the prefix has to be given in lower case: "Path_A2" matches
  // "path_a", but no name matches "Path_A". A name shorter than the prefix fails at its
  // terminating zero.
  if (name == nullptr) return false;
  for (; *prefix != 0; ++prefix, ++name) {
    if (*name == 0 || BLAnsiToLower(*name) != *prefix) return false;
  }
  return true;
}

EFreeplayEvent* DangerObserverEvent(const char* typeName) {
  EFreeplay* controller = EFreeplay::Running();
  return controller != nullptr ? controller->FindEventByType(typeName) : nullptr;
}

// The draw of the talks and arrests: rand15 / 32767, in [0, 1].
float DangerObserverRoll() { return static_cast<float>(BLRand15()) / 32767.0f; }

// An arrest of the person may make it resist: a gangster of behaviour 7.
void DangerObserverArrestMayAnger(const char* className, EPerson& person) {
  if (className == nullptr || std::strcmp(className, "EActionArrest") != 0) return;
  // The roll is a multiple of 1/32767, so draws of 0 to 9830 fall below 0.3: about three arrests
  // in ten make the person resist.
  if (DangerObserverRoll() < kDangerResistChance) {
    person.SetRole(PRT_GANGSTER, false);
    person.SetBehaviour(7);
  }
}

// A person brought out alive is to be led away by the police: a gangster of behaviour 5.
void DangerObserverToBeLedAway(EPerson& person) {
  person.SetRole(PRT_GANGSTER, false);
  person.SetBehaviour(5);
}

template <class Observer>
EFreeplayObserver* DangerObserverMake() {
  // A blank observer from the default constructor; its state has to come from SerializeFrom
  // afterwards.
  return new Observer();
}

// A play script's number argument: the whole word a finite number, else `error` set.
bool DangerObserverPlayNumber(const std::string& word, float& value, std::string& error) {
  char* end = nullptr;
  value = std::strtof(word.c_str(), &end);
  // strtof stops at the first character it can't use, so "12s" leaves the end on the "s" and is
  // refused. It also accepts "nan" and "inf", which would break the countdowns, hence the finite
  // test.
  if (word.empty() || end == nullptr || *end != 0 || !std::isfinite(value)) {
    error = "not a number: " + word;
    return false;
  }
  return true;
}

// Play scripts: "observer EFPObserverSuicideTrack PERSON", "observer EFPObserverSuicideWindow
// PERSON DELAY" and "observer EFPObserverHomicide KILLER VICTIM RADIUS".
void RegisterDangerPlayObservers() {
  RegisterFreeplayPlayObserver(
      "EFPObserverSuicideTrack", EFPObserverSuicideTrack::kType,
      [](const std::vector<std::string>& args, std::string& error) -> EFreeplayObserver* {
        if (args.size() != 1) {
          error = "EFPObserverSuicideTrack takes the person";
          return nullptr;
        }
        const int32_t id = FreeplayPlayObjectId(args[0], error);
        return id >= 0 ? new EFPObserverSuicideTrack(id) : nullptr;
      });
  RegisterFreeplayPlayObserver(
      "EFPObserverSuicideWindow", EFPObserverSuicideWindow::kType,
      [](const std::vector<std::string>& args, std::string& error) -> EFreeplayObserver* {
        float delay = 0.0f;
        if (args.size() != 2) {
          error = "EFPObserverSuicideWindow takes the person and the jump delay";
          return nullptr;
        }
        const int32_t id = FreeplayPlayObjectId(args[0], error);
        // The person is tested first: if it is unknown, the number isn't parsed and can't
        // overwrite the error text with its own.
        if (id < 0 || !DangerObserverPlayNumber(args[1], delay, error)) return nullptr;
        return new EFPObserverSuicideWindow(id, delay);
      });
  RegisterFreeplayPlayObserver(
      "EFPObserverHomicide", EFPObserverHomicide::kType,
      [](const std::vector<std::string>& args, std::string& error) -> EFreeplayObserver* {
        float radius = 0.0f;
        if (args.size() != 3) {
          error = "EFPObserverHomicide takes the killer, the victim and the radius";
          return nullptr;
        }
        const int32_t killer = FreeplayPlayObjectId(args[0], error);
        if (killer < 0) return nullptr;
        const int32_t victim = FreeplayPlayObjectId(args[1], error);
        // The operands run in order, so a bad victim is reported before a bad radius.
        if (victim < 0 || !DangerObserverPlayNumber(args[2], radius, error)) return nullptr;
        return new EFPObserverHomicide(killer, victim, radius);
      });
}

}  // namespace

namespace fpevents {

void RegisterDangerObservers() {
  // The street observers are registered along with these, so a caller needs this one call for both
  // groups.
  RegisterStreetObservers();
  RegisterFreeplayObserverCreator(EFPObserverEarthquake::kType, &DangerObserverMake<EFPObserverEarthquake>);
  // Play scripts: "observer EFPObserverEarthquake SECONDS FIRES INJURIES [X Y]" starts a quake of
  // the earthquake event (hidden until its observer announces it) with its epicentre there.
  RegisterFreeplayPlayObserver(
      "EFPObserverEarthquake", EFPObserverEarthquake::kType,
      [](const std::vector<std::string>& args, std::string& error) -> EFreeplayObserver* {
        // Either no epicentre or both of its coordinates. This check also keeps the loop below
        // within the five values.
        if (args.size() != 3 && args.size() != 5) {
          error = "EFPObserverEarthquake takes the seconds, fires and injuries, and may take the epicentre";
          return nullptr;
        }
        float values[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        for (size_t i = 0; i < args.size(); ++i) {
          char* end = nullptr;
          values[i] = std::strtof(args[i].c_str(), &end);
          // An end equal to the start means that no digit was read, as for an empty word. Trailing
          // characters and values that aren't finite are refused too.
          if (end == args[i].c_str() || *end != 0 || !std::isfinite(values[i])) {
            error = "EFPObserverEarthquake: no number " + args[i];
            return nullptr;
          }
        }
        EFreeplay* controller = EFreeplay::Running();
        EFreeplayEvent* event = controller != nullptr ? controller->GetEventRef(fpevents::kRefEarthquake) : nullptr;
        if (event == nullptr) {
          error = "EFPObserverEarthquake: no earthquake event";
          return nullptr;
        }
        // The observer marks its fires and injured persons with the event's identifier, so the
        // event takes its number before the observer exists, while staying unannounced.
        fpcrime::TakeNumberWithoutActivation(*event);
        // Fires and injuries are truncated to whole numbers, so 2.9 gives 2. With three arguments
        // the epicentre stays at the origin, as the last two values keep their 0.
        return new EFPObserverEarthquake(values[0], static_cast<int32_t>(values[1]), static_cast<int32_t>(values[2]),
                                         eng::Vec3{values[3], values[4], 0.0f});
      });
  RegisterFreeplayObserverCreator(EFPObserverSuicideTrack::kType, &DangerObserverMake<EFPObserverSuicideTrack>);
  RegisterFreeplayObserverCreator(EFPObserverSuicideWindow::kType, &DangerObserverMake<EFPObserverSuicideWindow>);
  RegisterFreeplayObserverCreator(EFPObserverMissingPerson::kType, &DangerObserverMake<EFPObserverMissingPerson>);
  // Play scripts: "observer EFPObserverMissingPerson PERSON" watches that (hidden) person.
  RegisterFreeplayPlayObserver("EFPObserverMissingPerson", EFPObserverMissingPerson::kType,
                               [](const std::vector<std::string>& args, std::string& error) -> EFreeplayObserver* {
                                 if (args.size() != 1) {
                                   error = "EFPObserverMissingPerson takes the person";
                                   return nullptr;
                                 }
                                 const int32_t id = FreeplayPlayObjectId(args[0], error);
                                 return id > 0 ? new EFPObserverMissingPerson(id) : nullptr;
                               });
  RegisterFreeplayObserverCreator(EFPObserverHomicide::kType, &DangerObserverMake<EFPObserverHomicide>);
  RegisterDangerPlayObservers();
}

}  // namespace fpevents

// ---------------------------------------------------------------------------------------------
// Earthquake

EFPObserverEarthquake::EFPObserverEarthquake(float duration, int32_t fires, int32_t injuries, const eng::Vec3& epicentre)
    : EFreeplayObserver(kType, 0), mFiresLeft(fires), mInjuriesLeft(injuries), mEpicentre(epicentre) {
  // The clock starts at one tick rather than 0, and the end and both next times are offset by the
  // same amount, so the quake still lasts the full duration.
  mElapsed = TickLength();
  mEndTime = mElapsed + duration;
  // The first fire comes after one equal share of the duration: 4 fires in 5 seconds with a tick
  // of 0.1 give 0.1 + 5 / 4 = 1.35. With no fires the time is the end, which also avoids a
  // division by zero.
  mNextFireTime = fires > 0 ? mElapsed + duration / static_cast<float>(fires) : mEndTime;
  mNextInjuryTime = injuries > 0 ? mElapsed + duration / static_cast<float>(injuries) : mEndTime;
}

bool EFPObserverEarthquake::SerializeTo(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeTo(archive)) return false;
  // SerializeFrom reads the fields in exactly this order; a change here needs the same change
  // there and a new version test for saves already written.
  archive.WriteFloat(mElapsed);
  archive.WriteFloat(mEndTime);
  archive.WriteFloat(mNextFireTime);
  archive.WriteFloat(mNextInjuryTime);
  archive.WriteInt32(mFiresLeft);
  archive.WriteInt32(mInjuriesLeft);
  archive.WriteVec3(mEpicentre);
  archive.WriteBool(mAnnounced);
  return !archive.HasFailed();
}

bool EFPObserverEarthquake::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeFrom(archive)) return false;
  if (archive.GetVersion() < static_cast<int32_t>(kTimesVersion)) return ReadOldRecord(archive);
  // Everything is read into locals and taken over only after the checks, so a failed load leaves
  // the members as they were.
  float times[4] = {};
  int32_t fires = 0, injuries = 0;
  eng::Vec3 epicentre;
  bool announced = false;
  for (float& time : times) archive.ReadFloat(time);
  archive.ReadInt32(fires);
  archive.ReadInt32(injuries);
  archive.ReadVec3(epicentre);
  archive.ReadBool(announced);
  if (archive.HasFailed()) return false;
  // A time that is not a number would make each comparison in Update false, and the quake would
  // never end; such a record fails the whole archive.
  for (const float value : {times[0], times[1], times[2], times[3], epicentre.x, epicentre.y, epicentre.z}) {
    if (!std::isfinite(value)) {
      archive.SetFailed();
      return false;
    }
  }
  mElapsed = times[0];
  mEndTime = times[1];
  mNextFireTime = times[2];
  mNextInjuryTime = times[3];
  mFiresLeft = fires;
  mInjuriesLeft = injuries;
  mEpicentre = epicentre;
  mAnnounced = announced;
  return true;
}

// Turns the older layout, which stored totals and the numbers already done, into what is left and
// when the next one is due. The factor is read and checked just to keep the stream in step;
// nothing else uses it.
bool EFPObserverEarthquake::ReadOldRecord(BLArchive& archive) {
  float duration = 0.0f, factor = 0.0f, elapsed = 0.0f;
  int32_t houses = 0, persons = 0, housesDone = 0, personsDone = 0;
  eng::Vec4 centre;
  archive.ReadFloat(duration);
  archive.ReadInt32(houses);
  archive.ReadInt32(persons);
  archive.ReadVec4(centre);
  archive.ReadFloat(factor);
  archive.ReadFloat(elapsed);
  archive.ReadInt32(housesDone);
  archive.ReadInt32(personsDone);
  if (archive.HasFailed()) return false;
  if (!std::isfinite(duration) || !std::isfinite(factor) || !std::isfinite(elapsed) || !std::isfinite(centre.x) ||
      !std::isfinite(centre.y) || !std::isfinite(centre.z)) {
    archive.SetFailed();
    return false;
  }
  // The older quake started at 0 and spread its totals in proportion to the time gone.
  mElapsed = elapsed;
  mEndTime = duration;
  // Clamped at 0, as a record with more done than planned would otherwise give a negative count.
  mFiresLeft = std::max(0, houses - housesDone);
  mInjuriesLeft = std::max(0, persons - personsDone);
  // The rest of the time is shared out over what is left. With a duration of 10, 4 seconds gone
  // and 1 of 4 houses done, 3 fires share 6 seconds and the next is due at 4 + 6 / 3 = 6.
  const float rest = std::max(0.0f, mEndTime - mElapsed);
  mNextFireTime = mFiresLeft > 0 ? mElapsed + rest / static_cast<float>(mFiresLeft) : mEndTime;
  mNextInjuryTime = mInjuriesLeft > 0 ? mElapsed + rest / static_cast<float>(mInjuriesLeft) : mEndTime;
  mEpicentre = {centre.x, centre.y, centre.z};
  mAnnounced = false;
  return true;
}

void EFPObserverEarthquake::Announce(const eng::Vec3& position) {
  EFreeplay* controller = EFreeplay::Running();
  EFreeplayEvent* event = controller != nullptr ? controller->GetEventRef(fpevents::kRefEarthquake) : nullptr;
  // Set even when no event is found, so the announcement is tried only once per quake.
  mAnnounced = true;
  if (event != nullptr) controller->AnnounceEvent(*event, eng::Vec4{position.x, position.y, position.z, 1.0f}, nullptr);
}

// Spreads fires and injuries over the shake, each on its own timer, with at most one of each per
// tick. On the first tick past the end it makes up for what is left and finishes.
int32_t EFPObserverEarthquake::Update() {
  mElapsed += TickLength();
  if (mElapsed > mEndTime) {
    // The last chance: each outstanding fire or injury gets one try here and is counted down
    // whether it works or not, so the loops end even on a map with nothing to burn and nobody to
    // hurt.
    for (; mFiresLeft > 0; --mFiresLeft) StartOneFire();
    for (; mInjuriesLeft > 0; --mInjuriesLeft) InjureOnePerson();
    // Reached when no fire could be started, since it is the fires that announce the quake at
    // their own place; the epicentre stands in for it.
    if (!mAnnounced) Announce(mEpicentre);
    return 1;
  }
  if (mElapsed > mNextFireTime && mFiresLeft > 0) {
    // A try that finds no target keeps its place in the count and is repeated at the next due
    // time.
    if (StartOneFire()) --mFiresLeft;
    // The interval is worked out anew from the time left, so delays and failed tries don't push
    // fires past the end. At 1.4 of 5.1 with 3 left, the next is due at 1.4 + 3.7 / 3, about 2.63.
    // With one left the due time is the end itself, so the last fire usually falls to the closing
    // loop.
    mNextFireTime = mFiresLeft <= 0 ? mEndTime : mElapsed + (mEndTime - mElapsed) / static_cast<float>(mFiresLeft);
  }
  if (mElapsed > mNextInjuryTime && mInjuriesLeft > 0) {
    if (InjureOnePerson()) --mInjuriesLeft;
    mNextInjuryTime =
        mInjuriesLeft <= 0 ? mEndTime : mElapsed + (mEndTime - mElapsed) / static_cast<float>(mInjuriesLeft);
  }
  return 0;
}

// Draws a building, then one of its fire objects, and lights it. False means nothing was lit, and
// the caller decides whether to try again.
bool EFPObserverEarthquake::StartOneFire() {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return false;
  // About four draws in five go to the ordinary houses and one to the open houses. There is no
  // switch to the other list when the drawn one is empty.
  const ActorRegistry& buildings = BLRand15() % 5 != 0 ? scene->mHouses : scene->mOpenHouses;
  EGenericObject* building = nullptr;
  int32_t count = 0;
  for (auto* node = buildings.First(); node != nullptr; node = buildings.Next(node)) {
    auto* candidate = static_cast<EGenericObject*>(node->mValue);
    if (candidate == nullptr) continue;
    ++count;
    // Picks evenly in one pass without knowing the number beforehand: the first candidate is
    // taken, the second replaces it with a chance of 1/2, the third with 1/3. Of three, the first
    // stays with 1/2 * 2/3 = 1/3, like the others.
    if (BLRand15() % count == 0) building = candidate;
  }
  if (building == nullptr) return false;
  EFireObject* fire = nullptr;
  count = 0;
  for (Actor* actor : building->mFireObjects) {
    auto* candidate = dynamic_cast<EFireObject*>(actor);
    // A burnt-out fire object (no energy left) would go out at once: it is no candidate.
    if (candidate == nullptr || !(candidate->mOuterRadius > 0.0f) || candidate->IsBurning() ||
        !(candidate->mEnergy > 0.0f))
      continue;
    ++count;
    if (BLRand15() % count == 0) fire = candidate;
  }
  // The building was drawn before its fire objects were looked at, so it may have none that can
  // burn; no second building is tried in this call.
  if (fire == nullptr) return false;
  const EFreeplay* controller = EFreeplay::Running();
  const EFreeplayEvent* event = controller != nullptr ? controller->GetEventRef(fpevents::kRefEarthquake) : nullptr;
  fire->Ignite();
  // Ties the fire to the quake, so that the event can tell its own fires from others on the map;
  // -1 marks it as belonging to none.
  fire->mEventId = event != nullptr ? event->GetEventId() : -1;
  if (!mAnnounced) Announce(eng::Vec3{fire->mPosition.x, fire->mPosition.y, fire->mPosition.z});
  return true;
}

// Hurts one person drawn evenly from those on the whole map that pass the filters below; the
// epicentre plays no part in the choice. False when nobody qualifies.
bool EFPObserverEarthquake::InjureOnePerson() {
  EScene* scene = EScene::Get();
  const EFreeplay* controller = EFreeplay::Running();
  const EFreeplayEvent* event = controller != nullptr ? controller->GetEventRef(fpevents::kRefEarthquake) : nullptr;
  if (scene == nullptr) return false;
  EPerson* chosen = nullptr;
  int32_t count = 0;
  for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
    auto* person = dynamic_cast<EPerson*>(node->mValue);
    // Leaves out persons already hurt, so that one person isn't counted twice, as well as divers,
    // animals and anyone drowning.
    if (person == nullptr || person->GetInjuryState() > 0 || person->IsDiver() || person->IsAnimal() ||
        person->GetRoleType() == PRT_DROWNING || person->IsDrowning())
      continue;
    // Persons in vehicles, in containers, carried or hidden are left out too, so the injured
    // person is one standing openly on the map.
    if (person->GetVehicleId() != -1 || person->IsInContainer() || fpcrime::IsCarried(*person) ||
        EGenericObject::IsObjectHidden(*person))
      continue;
    const eng::Vec4 place{person->mPosition.x, person->mPosition.y, person->mPosition.z, 1.0f};
    // The event's own rule on valid places applies only if the event exists; without it persons
    // anywhere qualify.
    if (event != nullptr && !event->IsValidPosition(place, false)) continue;
    ++count;
    if (BLRand15() % count == 0) chosen = person;
  }
  if (chosen == nullptr) return false;
  chosen->Injure(0, true, -1);
  // The mark by which the quake's injured persons are told from others; without an event it is -1.
  chosen->mEventType = event != nullptr ? event->GetEventId() : -1;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Track

bool EFPObserverSuicideTrack::SerializeTo(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeTo(archive)) return false;
  // The branch must mirror the one in SerializeFrom: the older layout holds a single flag, the
  // newer one a flag and a delay.
  if (archive.GetVersion() < fpevents::kShootRecordVersion) {
    // The older record: whether the person lies on the rails.
    archive.WriteBool(!mDone && mTurnBackDelay <= 0.0f);
    return !archive.HasFailed();
  }
  archive.WriteBool(mDone);
  archive.WriteFloat(mTurnBackDelay);
  return !archive.HasFailed();
}

bool EFPObserverSuicideTrack::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeFrom(archive)) return false;
  bool done = false;
  float delay = 0.0f;
  if (archive.GetVersion() < fpevents::kShootRecordVersion) {
    bool lying = false;  // nothing of it is kept: a talk reaches the person lying or not
    archive.ReadBool(lying);
  } else {
    archive.ReadBool(done);
    archive.ReadFloat(delay);
  }
  if (archive.HasFailed()) return false;
  // A delay that is not a number would pass neither test in Update, so the person would give up at
  // once; the record is refused instead.
  if (!std::isfinite(delay)) {
    archive.SetFailed();
    return false;
  }
  mDone = done;
  mTurnBackDelay = delay;
  return true;
}

// A delay of 0 or less means that no talk has succeeded and the person stays as it is. A
// successful talk sets the delay, this counts it down, and on the tick it runs out the person gets
// up and leaves.
int32_t EFPObserverSuicideTrack::Update() {
  EPerson* person = fpevents::FindPersonById(mWatchedId);
  // The watch ends when the person is gone, hurt, hidden, in a vehicle, carried or linked. A null
  // person is caught by the first term, so the later ones may use the pointer.
  if (DangerObserverUnavailable(person) || person->GetInjuryState() > 0 || DangerObserverHidden(*person)) mDone = true;
  if (mDone) return 1;
  if (mTurnBackDelay <= 0.0f) return 0;
  mTurnBackDelay -= GetSceneGameSession().GetTickLength();
  if (mTurnBackDelay > 0.0f) return 0;
  // It gives up: back on its feet as a civilian, it walks the track path back.
  person->SetRole(PRT_CIVILIAN, false);
  person->SetEscaping(true, true, false);
  person->PlayIdleAnim();
  if (EPath* path = fpevents::FindNearestPathByPrefix(kPathPrefix, person->mPosition))
    person->SetPath(path, false, 0.0f, false);
  // Set even when no path back was found; the next Update then returns 1.
  mDone = true;
  return 0;
}

// The person has reached the rails: it lies down, becomes someone the police can lead away, and
// only now is the event announced to the player.
int32_t EFPObserverSuicideTrack::OnPathEnd(Actor* path, EGenericObject* object) {
  auto* track = dynamic_cast<EPath*>(path);
  EPerson* person = fpevents::FindPersonById(mWatchedId);
  // Path ends of other persons are passed over, as are ends of paths that don't bear the track
  // prefix.
  if (track == nullptr || person == nullptr || object != person) return 0;
  if (!DangerObserverNameStartsWith(track->GetName().GetText(), kPathPrefix)) return 0;
  // The track needs two points at least; with fewer the person doesn't lie down and nothing is
  // announced.
  if (track->mPoints.GetPointCount() < 2) {
    BLConsolePrintf("?Freeplay: Track path has got only one node!");
    return 0;
  }
  person->PlayAnimation(kLyingAnimation);
  person->SetRole(PRT_GANGSTER, false);
  person->SetBehaviour(5);
  DangerObserverAnnounce("EFPEventSuicideTrack", person->mPosition, nullptr);
  return 3;  // it stops on the rails
}

// The end of a talk with the watched person decides by a roll whether it gives up. Success only
// starts the delay; Update does the rest.
int32_t EFPObserverSuicideTrack::OnActionEnd(const char* className, EActionInfo* info) {
  if (!DangerObserverIsNegotiation(className) || info == nullptr) return 0;
  EPerson* person = fpevents::FindPersonById(mWatchedId);
  if (person == nullptr || DangerObserverNegotiatedId(*info) != person->GetId()) return 0;
  const auto* event = dynamic_cast<const EFPEventSuicideTrack*>(DangerObserverEvent("EFPEventSuicideTrack"));
  // Without the event the chance is 0, and as the test below is strict, the person then never
  // changes its mind.
  const float chance = event != nullptr ? event->mChanceChangeMind : 0.0f;
  // The chance is in per cent: 25 becomes 0.25, and draws of 0 to 8191 out of 32767 lie below it,
  // a quarter of them.
  if (chance * 0.01f > DangerObserverRoll()) {
    mTurnBackDelay = kTurnBackDelay;
  } else {
    // The turn towards the talker in OnActionStart has moved it out of its pose, so after a failed
    // talk it drops its actions and lies down again.
    person->ClearActions();
    person->PlayAnimation(kLyingAnimation);
  }
  return 0;
}

int32_t EFPObserverSuicideTrack::OnActionStart(const char* className, EActionInfo* info) {
  EPerson* person = fpevents::FindPersonById(mWatchedId);
  if (person == nullptr || info == nullptr || DangerObserverTargetId(info) != person->GetId()) return 0;
  DangerObserverArrestMayAnger(className, *person);
  // The person turns to whoever talks to it, but only if its current action may be interrupted, as
  // the turn replaces what it is doing.
  if (DangerObserverIsNegotiation(className) && info->owner != nullptr && person->IsInterruptible())
    person->PushAction<EActionTurnTo>(APM_REPLACE, static_cast<EGenericObject*>(info->owner), 0.0f);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Window

EFPObserverSuicideWindow::EFPObserverSuicideWindow(int32_t personId, float jumpDelay)
    : EFreeplayObserver(kType, personId), mJumpDelay(jumpDelay) {
  // The way in for the units stands open.
  const EPerson* person = fpevents::FindPersonById(personId);
  if (auto* house = person != nullptr ? dynamic_cast<EOpenHouse*>(person->GetOpenHouse()) : nullptr)
    house->OpenDoor(house->GetEntranceDoorId());
}

EFPObserverSuicideWindow::~EFPObserverSuicideWindow() {
  // The person is looked up again, because it may have left the map or the house since the door
  // was opened; in either case no door is closed here.
  const EPerson* person = fpevents::FindPersonById(mWatchedId);
  if (auto* house = person != nullptr ? dynamic_cast<EOpenHouse*>(person->GetOpenHouse()) : nullptr)
    house->CloseDoor(house->GetEntranceDoorId());
}

bool EFPObserverSuicideWindow::SerializeTo(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeTo(archive)) return false;
  if (archive.GetVersion() < fpevents::kShootRecordVersion) {
    // The older record: time left, talked down (no longer counting down), leave time.
    archive.WriteFloat(mJumpDelay);
    archive.WriteBool(mDone);
    archive.WriteFloat(0.0f);
    return !archive.HasFailed();
  }
  archive.WriteBool(mDone);
  archive.WriteFloat(mJumpDelay);
  return !archive.HasFailed();
}

bool EFPObserverSuicideWindow::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeFrom(archive)) return false;
  bool done = false;
  float delay = 0.0f;
  if (archive.GetVersion() < fpevents::kShootRecordVersion) {
    bool talkedDown = false;
    float leave = 0.0f;
    archive.ReadFloat(delay);
    archive.ReadBool(talkedDown);
    archive.ReadFloat(leave);
    // A person talked down was on its way out: it jumps no more.
    if (talkedDown && std::isfinite(leave)) delay = 0.0f;
    // The leave time has no counterpart in the present state and serves only to validate the older
    // record.
    if (!std::isfinite(leave)) archive.SetFailed();
  } else {
    archive.ReadBool(done);
    archive.ReadFloat(delay);
  }
  if (archive.HasFailed()) return false;
  if (!std::isfinite(delay)) {
    archive.SetFailed();
    return false;
  }
  mDone = done;
  mJumpDelay = delay;
  return true;
}

// Counts down to the jump. The watch ends once the person is gone, hurt, hidden, carried or in a
// vehicle; being linked does not end it, since a firefighter may be leading it out and OnActionEnd
// has to see it let go.
int32_t EFPObserverSuicideWindow::Update() {
  EPerson* person = fpevents::FindPersonById(mWatchedId);
  if (person == nullptr || person->GetVehicleId() != -1 || fpcrime::IsCarried(*person) ||
      person->GetInjuryState() > 0 || DangerObserverHidden(*person))
    return 1;
  if (mDone) {
    person->mExtraValue = 0;
    return 1;
  }
  // At 0 or below the countdown is off. A person that was busy or linked on the tick the time ran
  // out therefore doesn't jump later, unless a failed talk adds new time.
  if (mJumpDelay <= 0.0f) return 0;
  mJumpDelay -= GetSceneGameSession().GetTickLength();
  if (mJumpDelay > 0.0f) return 0;
  // The time ran out on this tick: only a person standing free in its house jumps.
  if (person->HasActions() || person->IsLinked() || person->GetOpenHouse() == nullptr) return 0;
  const eng::Vec4 side = person->GetSideAxis();
  // The landing place lies along the person's side axis from the window, at the distance of the
  // jump offset; its height is then replaced by that of the ground there.
  eng::Vec3 landing = person->mPosition + eng::Vec3{side.x, side.y, side.z} * kJumpOffset;
  // It falls from the window to the ground below: a person stands at its height offset.
  if (EScene* scene = EScene::Get()) landing.z = scene->mGrid.GetGroundHeight(landing);
  person->mHeightOffset = landing.z;
  // Taken out of the house before it is placed, so that it no longer counts as an occupant while
  // lying outside.
  person->SetOpenHouse(nullptr);
  // Put down free near there (where it landed when no free place is found).
  eng::Vec3 place = landing;
  // The search may change the place even when it fails, so the landing point is put back in that
  // case.
  if (!GetSceneRouteFinder().FindFreePosition(person, place, EPerson::kPutDownRadius, 0.0f, 0)) place = landing;
  person->SetTransformAndPlace(place, person->mRotation);
  person->Kill(0, -1);
  mDone = true;
  return 0;
}

// Handles four kinds of finished action: a talk with the house, a jump onto the cushion, the
// laying out of the cushion, and the release of a person led out.
int32_t EFPObserverSuicideWindow::OnActionEnd(const char* className, EActionInfo* info) {
  if (className == nullptr || info == nullptr) return 0;
  EPerson* person = fpevents::FindPersonById(mWatchedId);
  if (person == nullptr) return 0;
  // Worked out once for the branches below: neither arrested nor led, and unhurt. A person that
  // isn't free is not sent away or given a new role.
  const bool free = !person->IsLinked() && person->GetInjuryState() <= 0;
  const bool own = info->owner != nullptr && info->owner->GetId() == mWatchedId;
  if (DangerObserverIsNegotiation(className)) {
    const EGenericObject* house = person->GetOpenHouse();
    // At a window the talk is held with the house, so the identifier is compared with the house's
    // and not the person's, unlike on the track.
    if (house == nullptr || DangerObserverNegotiatedId(*info) != house->GetId()) return 0;
    const auto* event = dynamic_cast<const EFPEventSuicideWindow*>(DangerObserverEvent("EFPEventSuicideWindow"));
    if (event == nullptr) return 0;
    if (!(event->mChanceChangeMind * 0.01f > DangerObserverRoll())) {
      // A failed talk still buys time: with 40 seconds left and an increase of 300 the jump is now
      // 340 seconds away.
      mJumpDelay += event->mWaitingTimeIncrease;
    } else if (free) {
      // Talked down: it stands a moment and then leaves.
      person->PlayAnimation("idle");
      // The wait replaces what the person is doing and the removal is queued behind it. If it
      // can't be interrupted, the wait is left out and the removal follows its current actions.
      if (person->IsInterruptible()) person->PushAction<EActionWait>(APM_REPLACE, kLeaveDelay);
      person->PushAction<EActionDeleteOwner>(APM_APPEND);
    }
    return 0;
  }
  if (std::strcmp(className, "EActionLeaveHouseByJumppad") == 0 || std::strcmp(className, "EActionJump") == 0) {
    // Out by the jump cushion: it is to be led away.
    if (own && free) DangerObserverToBeLedAway(*person);
    return 0;
  }
  if (std::strcmp(className, "EActionUseEquipment") == 0) {
    // The jump cushion lies ready below: the person no longer jumps by itself.
    if (info->GetInt(3) == kJumpCushionKind) mJumpDelay = 0.0f;
    return 0;
  }
  if (std::strcmp(className, "EActionUnlinkPerson") == 0) {
    // Fetched from its house (a turntable ladder's basket brought it down, led by a firefighter)
    // and let go: it is to be led away.
    if (free && person->GetOpenHouse() == nullptr) DangerObserverToBeLedAway(*person);
  }
  return 0;
}

int32_t EFPObserverSuicideWindow::OnActionStart(const char* className, EActionInfo* info) {
  EPerson* person = fpevents::FindPersonById(mWatchedId);
  // Only actions aimed at the watched person itself count here, so talks with its house pass by
  // without effect.
  if (person != nullptr && info != nullptr && DangerObserverTargetId(info) == person->GetId())
    DangerObserverArrestMayAnger(className, *person);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Missing person and homicide

bool EFPObserverMissingPerson::SerializeTo(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeTo(archive)) return false;
  // An older record is the base record alone.
  if (archive.GetVersion() >= fpevents::kTechObserverRecordVersion) archive.WriteBool(mDone);
  return !archive.HasFailed();
}

bool EFPObserverMissingPerson::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeFrom(archive)) return false;
  mDone = false;
  // An older record has no flag, so the search counts as still open, as set just above.
  if (archive.GetVersion() >= fpevents::kTechObserverRecordVersion) archive.ReadBool(mDone);
  return !archive.HasFailed();
}

// Waits for the person to be found, whoever finds it: any loss of the hidden state ends the watch,
// as does being carried, led or put in a vehicle.
int32_t EFPObserverMissingPerson::Update() {
  if (mDone) return 1;
  EPerson* person = fpevents::FindPersonById(mWatchedId);
  if (person == nullptr || person->GetVehicleId() != -1 || person->IsLinked()) return 1;
  if (fpcrime::IsCarried(*person) || !EGenericObject::IsObjectHidden(*person)) return 1;
  return 0;
}

int32_t EFPObserverMissingPerson::OnActionEnd(const char* className, EActionInfo* info) {
  // A rescue dog that has turned to face the hidden person has found it. The person is made
  // visible here and the next Update ends the watch.
  if (mDone || className == nullptr || std::strcmp(className, EActionTurnTo::kClassName) != 0 || info == nullptr)
    return 0;
  // The turn reports the object it faces in slot 4.
  if (mWatchedId <= 0 || info->GetInt(4) != mWatchedId) return 0;
  const auto* dog = dynamic_cast<const EPerson*>(info->owner);
  // Other persons, or dogs without that duty, may turn towards the place without giving it away.
  if (dog == nullptr || !dog->IsRescueDog()) return 0;
  EPerson* person = fpevents::FindPersonById(mWatchedId);
  if (person == nullptr) return 0;
  person->ClearFlag(OF_HIDDEN);
  mDone = true;
  return 0;
}

EFPObserverHomicide::EFPObserverHomicide(int32_t murdererId, int32_t victimId, float attractorRadius)
    : EFreeplayObserver(kType, murdererId), mVictimId(victimId), mAttractorRadius(attractorRadius) {}

bool EFPObserverHomicide::SerializeTo(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeTo(archive)) return false;
  // The flag was put in front of the older fields, so its version test must be the same here and
  // in SerializeFrom; otherwise the victim's identifier would be read from the wrong place.
  if (archive.GetVersion() >= fpevents::kShootRecordVersion) archive.WriteBool(mDone);
  archive.WriteInt32(mVictimId);
  archive.WriteFloat(mAttractorRadius);
  return !archive.HasFailed();
}

bool EFPObserverHomicide::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeFrom(archive)) return false;
  bool done = false;
  int32_t victim = -1;
  float radius = 0.0f;
  if (archive.GetVersion() >= fpevents::kShootRecordVersion) archive.ReadBool(done);
  archive.ReadInt32(victim);
  archive.ReadFloat(radius);
  if (archive.HasFailed()) return false;
  if (!std::isfinite(radius)) {
    archive.SetFailed();
    return false;
  }
  mDone = done;
  mVictimId = victim;
  mAttractorRadius = radius;
  return true;
}

int32_t EFPObserverHomicide::Update() {
  const EPerson* killer = fpevents::FindPersonById(mWatchedId);
  // A missing killer makes the second term true, so its injury state isn't asked for.
  return mDone || DangerObserverUnavailable(killer) || killer->GetInjuryState() > 0 ? 1 : 0;
}

// Two moments matter: the killer's own tag action gathers accomplices around it, and the
// examination of the victim exposes them.
int32_t EFPObserverHomicide::OnActionEnd(const char* className, EActionInfo* info) {
  if (className == nullptr || info == nullptr) return 0;
  EFreeplayEvent* event = DangerObserverEvent("EFPHomicide");
  if (event == nullptr) return 0;
  if (std::strcmp(className, "EActionCheckVictim") == 0) {
    const EGenericObject* examined = FreeplayTargetObject(info);
    if (examined == nullptr || examined->GetId() != mVictimId) return 0;
    // The victim is examined: the killer's accomplices are found out.
    EScene* scene = EScene::Get();
    // Persons of no event carry -1, so without a valid event number the loop below would match
    // gangsters that have nothing to do with this homicide.
    if (scene == nullptr || event->GetEventId() < 0) return 0;
    for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
      auto* person = dynamic_cast<EPerson*>(node->mValue);
      // The event number links the accomplices to this homicide. The killer is included if it
      // bears the same number, since the loop doesn't leave it out.
      if (person == nullptr || person->GetRoleType() != PRT_GANGSTER || person->mEventType != event->GetEventId())
        continue;
      person->SetNoEscapeMarker(false);  // shows the escape marker
      if (PersonRoleInfo* role = person->GetRole()) role->SetEscaping(true);
    }
    return 0;
  }
  if (std::strcmp(className, EActionTag::kClassName) != 0 || info->owner == nullptr ||
      info->owner->GetId() != mWatchedId)
    return 0;
  // Slot 1 holds the tag's text here, not an object, so it is compared as a string; other tags the
  // killer passes have no effect.
  const char* tag = static_cast<const char*>(info->GetPointer(1));
  if (tag == nullptr || std::strcmp(tag, EFPHomicide::kTag) != 0) return 0;
  // Between 0 and 3 accomplices, about equally likely; at 0 GatherAccomplices returns at once.
  const int32_t n = static_cast<int32_t>(BLRand15() % 4);
  if (EPerson* killer = fpevents::FindPersonById(mWatchedId)) GatherAccomplices(*killer, *event, n);
  return 0;
}

// Turns up to n suitable civilians near the killer into gangsters that follow it. Fewer are
// gathered, without any report, when too few qualify within the radius.
void EFPObserverHomicide::GatherAccomplices(EPerson& killer, EFreeplayEvent& event, int32_t n) {
  EScene* scene = EScene::Get();
  if (scene == nullptr || n <= 0) return;
  if (!scene->mGrid.FindObjectsNearObject(&killer, mAttractorRadius, AK_PERSON)) return;
  // The grid's result list is reused by what the new accomplices set going: keep identifiers.
  std::vector<int32_t> near;
  for (const Actor* actor : scene->mGrid.GetResults()) {
    if (actor != nullptr && actor != &killer) near.push_back(actor->GetId());
  }
  // The killer's disguise and flight are read once before the loop, so that the accomplices all
  // start out with the same state.
  const PersonRoleInfo* killerRole = killer.GetRole();
  const bool disguised = killer.HasNoEscapeMarker();
  const bool fleeing = killerRole != nullptr && killerRole->IsEscaping();
  int32_t gathered = 0;
  for (const int32_t id : near) {
    if (gathered >= n) break;
    EPerson* person = fpevents::FindPersonById(id);
    // The state is tested on the person as it is now, not as it was in the search, because turning
    // earlier ones may have changed the later ones.
    if (person == nullptr || person->GetRoleType() != PRT_CIVILIAN || person->GetInjuryState() > 0) continue;
    if (!EFreeplayEvent::IsCivilianPrototype(person) || !event.IsValidPosition(eng::Point(person->mPosition), false))
      continue;
    if (person->GetOpenHouse() != nullptr || person->GetVehicleId() != -1 || fpcrime::IsCarried(*person) ||
        person->IsLinked())
      continue;
    // Counted only after all the filters, so a person passed over doesn't use up one of the n
    // places.
    ++gathered;
    // The old path and both path names are cleared, so that its former walk doesn't pull the new
    // accomplice away from the killer.
    person->SetPath(nullptr, true, 0.0f, false);
    person->SetPathNameW(BLWString());
    person->SetEscapePathNameW(BLWString());
    person->SetRole(PRT_GANGSTER, false);
    person->SetBehaviour(1);
    // An accomplice is as disguised as its killer: while the escape marker is held back, nothing
    // gives it away until the victim is examined in OnActionEnd.
    person->SetNoEscapeMarker(disguised);
    if (PersonRoleInfo* role = person->GetRole()) role->SetEscaping(fleeing);
    person->MoveToObject(APM_REPLACE, &killer, kDangerAccompliceApproach, 50, 50, 200);
    // Binds the accomplice to the homicide, so that it can be told from gangsters of other events.
    fpcrime::TagWithEvent(event, *person);
  }
}
