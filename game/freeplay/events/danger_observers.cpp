#include "game/freeplay/events/danger_observers.h"

#include "game/freeplay/events/freeplay_event_helpers.h"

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
  return person == nullptr || person->GetVehicleId() != -1 || fpcrime::IsCarried(*person) || person->IsLinked();
}

bool DangerObserverHidden(const EPerson& person) { return person.IsHidden() || EGenericObject::IsObjectHidden(person); }

bool DangerObserverNameStartsWith(const char* name, const char* prefix) {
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
  return new Observer();
}

// A play script's number argument: the whole word a finite number, else `error` set.
bool DangerObserverPlayNumber(const std::string& word, float& value, std::string& error) {
  char* end = nullptr;
  value = std::strtof(word.c_str(), &end);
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
        if (victim < 0 || !DangerObserverPlayNumber(args[2], radius, error)) return nullptr;
        return new EFPObserverHomicide(killer, victim, radius);
      });
}

}  // namespace

namespace fpevents {

void RegisterDangerObservers() {
  RegisterFreeplayObserverCreator(EFPObserverSuicideDrowning::kType, &DangerObserverMake<EFPObserverSuicideDrowning>);
  RegisterFreeplayObserverCreator(EFPObserverEarthquake::kType, &DangerObserverMake<EFPObserverEarthquake>);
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
// Drowning

int32_t EFPObserverSuicideDrowning::Update() {
  EPerson* person = fpevents::FindPersonById(mWatchedId);
  if (person == nullptr || person->GetInjuryState() > 0) return 1;
  // Reaching deep water without walking the path out announces it as well.
  if (person->IsDrowning() || person->GetRoleType() == PRT_DROWNING) return Announce();
  return 0;
}

int32_t EFPObserverSuicideDrowning::OnPathEnd(Actor* path, EGenericObject* object) {
  (void)path;
  if (object == nullptr || object->GetId() != mWatchedId) return 0;
  Announce();
  return 0;
}

int32_t EFPObserverSuicideDrowning::Announce() {
  EPerson* person = fpevents::FindPersonById(mWatchedId);
  if (person == nullptr) return 1;
  if (person->GetRoleType() != PRT_DROWNING) person->SetRole(PRT_DROWNING, false);
  const int32_t watched = mWatchedId;
  mWatchedId = -1;  // announced once
  EScene* scene = EScene::Get();
  if (auto* object = scene != nullptr ? scene->FindGenericObject(watched) : nullptr) {
    object->SetObserverType(-1);
    DangerObserverAnnounce("EFPEventSuicideDrowning", object->mPosition, object);
  }
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Earthquake

EFPObserverEarthquake::EFPObserverEarthquake(float duration, int32_t houses, int32_t persons, const eng::Vec4& centre,
                                             float factor)
    : EFreeplayObserver(kType, 0),
      mDuration(duration),
      mHouses(houses),
      mPersons(persons),
      mCentre(centre),
      mFactor(factor) {}

bool EFPObserverEarthquake::SerializeTo(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeTo(archive)) return false;
  archive.WriteFloat(mDuration);
  archive.WriteInt32(mHouses);
  archive.WriteInt32(mPersons);
  archive.WriteVec4(mCentre);
  archive.WriteFloat(mFactor);
  archive.WriteFloat(mElapsed);
  archive.WriteInt32(mHousesDone);
  archive.WriteInt32(mPersonsDone);
  return !archive.HasFailed();
}

bool EFPObserverEarthquake::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeFrom(archive)) return false;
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
  mDuration = duration;
  mHouses = houses;
  mPersons = persons;
  mCentre = centre;
  mFactor = factor;
  mElapsed = elapsed;
  mHousesDone = housesDone;
  mPersonsDone = personsDone;
  return true;
}

int32_t EFPObserverEarthquake::Update() {
  EFreeplay* controller = EFreeplay::Running();
  EFreeplayEvent* event = controller != nullptr ? controller->FindEventByType("EFPEarthquake") : nullptr;
  if (event == nullptr) return 1;
  mElapsed += GetSceneGameSession().GetTickLength();
  const bool over = !(mElapsed < mDuration);
  const float share = over || mDuration <= 0.0f ? 1.0f : mElapsed / mDuration;
  const int32_t housesDue = over ? mHouses : static_cast<int32_t>(static_cast<float>(mHouses) * share);
  const int32_t personsDue = over ? mPersons : static_cast<int32_t>(static_cast<float>(mPersons) * share);
  const int32_t number = event->GetEventId();
  while (mHousesDone < housesDue) {
    ++mHousesDone;
    if (!IgniteHouse(number)) mHousesDone = mHouses;
  }
  while (mPersonsDone < personsDue) {
    ++mPersonsDone;
    if (!InjurePerson(number)) mPersonsDone = mPersons;
  }
  if (!over) return 0;
  controller->ActivateEvent(event, mCentre, nullptr);
  return 1;
}

bool EFPObserverEarthquake::IgniteHouse(int32_t number) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return false;
  EGenericObject* chosen = nullptr;
  int32_t accepted = 0;
  const auto consider = [&](const ActorRegistry& registry) {
    for (auto* node = registry.First(); node != nullptr; node = registry.Next(node)) {
      auto* house = static_cast<EGenericObject*>(node->mValue);
      if (house == nullptr || EGenericObject::IsObjectHidden(*house) || house->IsBurning() || !house->HasFireObjects())
        continue;
      if (house->mEventType >= 0) continue;  // another event's
      ++accepted;
      if (BLRand15() % accepted == 0) chosen = house;
    }
  };
  consider(scene->mHouses);
  consider(scene->mOpenHouses);
  if (chosen == nullptr) return false;
  chosen->mEventType = number;
  for (Actor* actor : chosen->mFireObjects) {
    auto* fire = dynamic_cast<EFireObject*>(actor);
    if (fire == nullptr) continue;
    fire->mEventId = number;
    fire->Ignite();
  }
  return true;
}

bool EFPObserverEarthquake::InjurePerson(int32_t number) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return false;
  EPerson* chosen = nullptr;
  int32_t accepted = 0;
  for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
    auto* person = dynamic_cast<EPerson*>(node->mValue);
    if (person == nullptr || person->GetRoleType() != PRT_CIVILIAN || person->GetInjuryState() > 0) continue;
    if (EGenericObject::IsObjectHidden(*person) || person->mEventType >= 0 || person->IsLinked() ||
        person->GetVehicleId() != -1 || person->IsInContainer())
      continue;
    ++accepted;
    if (BLRand15() % accepted == 0) chosen = person;
  }
  if (chosen == nullptr) return false;
  chosen->Injure(0, true, -1);
  chosen->mEventType = number;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Track

bool EFPObserverSuicideTrack::SerializeTo(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeTo(archive)) return false;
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
  if (!std::isfinite(delay)) {
    archive.SetFailed();
    return false;
  }
  mDone = done;
  mTurnBackDelay = delay;
  return true;
}

int32_t EFPObserverSuicideTrack::Update() {
  EPerson* person = fpevents::FindPersonById(mWatchedId);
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
  mDone = true;
  return 0;
}

int32_t EFPObserverSuicideTrack::OnPathEnd(Actor* path, EGenericObject* object) {
  auto* track = dynamic_cast<EPath*>(path);
  EPerson* person = fpevents::FindPersonById(mWatchedId);
  if (track == nullptr || person == nullptr || object != person) return 0;
  if (!DangerObserverNameStartsWith(track->GetName().GetText(), kPathPrefix)) return 0;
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

int32_t EFPObserverSuicideTrack::OnActionEnd(const char* className, EActionInfo* info) {
  if (!DangerObserverIsNegotiation(className) || info == nullptr) return 0;
  EPerson* person = fpevents::FindPersonById(mWatchedId);
  if (person == nullptr || DangerObserverNegotiatedId(*info) != person->GetId()) return 0;
  const auto* event = dynamic_cast<const EFPEventSuicideTrack*>(DangerObserverEvent("EFPEventSuicideTrack"));
  const float chance = event != nullptr ? event->mChanceChangeMind : 0.0f;
  if (chance * 0.01f > DangerObserverRoll()) {
    mTurnBackDelay = kTurnBackDelay;
  } else {
    person->ClearActions();
    person->PlayAnimation(kLyingAnimation);
  }
  return 0;
}

int32_t EFPObserverSuicideTrack::OnActionStart(const char* className, EActionInfo* info) {
  EPerson* person = fpevents::FindPersonById(mWatchedId);
  if (person == nullptr || info == nullptr || DangerObserverTargetId(info) != person->GetId()) return 0;
  DangerObserverArrestMayAnger(className, *person);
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

int32_t EFPObserverSuicideWindow::Update() {
  EPerson* person = fpevents::FindPersonById(mWatchedId);
  if (person == nullptr || person->GetVehicleId() != -1 || fpcrime::IsCarried(*person) ||
      person->GetInjuryState() > 0 || DangerObserverHidden(*person))
    return 1;
  if (mDone) {
    person->mExtraValue = 0;
    return 1;
  }
  if (mJumpDelay <= 0.0f) return 0;
  mJumpDelay -= GetSceneGameSession().GetTickLength();
  if (mJumpDelay > 0.0f) return 0;
  // The time ran out on this tick: only a person standing free in its house jumps.
  if (person->HasActions() || person->IsLinked() || person->GetOpenHouse() == nullptr) return 0;
  const eng::Vec4 side = person->GetSideAxis();
  eng::Vec3 landing = person->mPosition + eng::Vec3{side.x, side.y, side.z} * kJumpOffset;
  // It falls from the window to the ground below: a person stands at its height offset.
  if (EScene* scene = EScene::Get()) landing.z = scene->mGrid.GetGroundHeight(landing);
  person->mHeightOffset = landing.z;
  person->SetOpenHouse(nullptr);
  // Put down free near there (where it landed when no free place is found).
  eng::Vec3 place = landing;
  if (!GetSceneRouteFinder().FindFreePosition(person, place, EPerson::kPutDownRadius, 0.0f, 0)) place = landing;
  person->SetTransformAndPlace(place, person->mRotation);
  person->Kill(0, -1);
  mDone = true;
  return 0;
}

int32_t EFPObserverSuicideWindow::OnActionEnd(const char* className, EActionInfo* info) {
  if (className == nullptr || info == nullptr) return 0;
  EPerson* person = fpevents::FindPersonById(mWatchedId);
  if (person == nullptr) return 0;
  const bool free = !person->IsLinked() && person->GetInjuryState() <= 0;
  const bool own = info->owner != nullptr && info->owner->GetId() == mWatchedId;
  if (DangerObserverIsNegotiation(className)) {
    const EGenericObject* house = person->GetOpenHouse();
    if (house == nullptr || DangerObserverNegotiatedId(*info) != house->GetId()) return 0;
    const auto* event = dynamic_cast<const EFPEventSuicideWindow*>(DangerObserverEvent("EFPEventSuicideWindow"));
    if (event == nullptr) return 0;
    if (!(event->mChanceChangeMind * 0.01f > DangerObserverRoll())) {
      mJumpDelay += event->mWaitingTimeIncrease;
    } else if (free) {
      // Talked down: it stands a moment and then leaves.
      person->PlayAnimation("idle");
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
  if (archive.GetVersion() >= fpevents::kTechObserverRecordVersion) archive.ReadBool(mDone);
  return !archive.HasFailed();
}

int32_t EFPObserverMissingPerson::Update() {
  if (mDone) return 1;
  EPerson* person = fpevents::FindPersonById(mWatchedId);
  if (person == nullptr || person->GetVehicleId() != -1 || person->IsLinked()) return 1;
  if (fpcrime::IsCarried(*person) || !EGenericObject::IsObjectHidden(*person)) return 1;
  return 0;
}

int32_t EFPObserverMissingPerson::OnActionEnd(const char* className, EActionInfo* info) {
  if (mDone || className == nullptr || std::strcmp(className, EActionTurnTo::kClassName) != 0 || info == nullptr)
    return 0;
  // The turn reports the object it faces in slot 4.
  if (mWatchedId <= 0 || info->GetInt(4) != mWatchedId) return 0;
  const auto* dog = dynamic_cast<const EPerson*>(info->owner);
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
  return mDone || DangerObserverUnavailable(killer) || killer->GetInjuryState() > 0 ? 1 : 0;
}

int32_t EFPObserverHomicide::OnActionEnd(const char* className, EActionInfo* info) {
  if (className == nullptr || info == nullptr) return 0;
  EFreeplayEvent* event = DangerObserverEvent("EFPHomicide");
  if (event == nullptr) return 0;
  if (std::strcmp(className, "EActionCheckVictim") == 0) {
    const EGenericObject* examined = FreeplayTargetObject(info);
    if (examined == nullptr || examined->GetId() != mVictimId) return 0;
    // The victim is examined: the killer's accomplices are found out.
    EScene* scene = EScene::Get();
    if (scene == nullptr || event->GetEventId() < 0) return 0;
    for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
      auto* person = dynamic_cast<EPerson*>(node->mValue);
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
  const char* tag = static_cast<const char*>(info->GetPointer(1));
  if (tag == nullptr || std::strcmp(tag, EFPHomicide::kTag) != 0) return 0;
  const int32_t n = static_cast<int32_t>(BLRand15() % 4);
  if (EPerson* killer = fpevents::FindPersonById(mWatchedId)) GatherAccomplices(*killer, *event, n);
  return 0;
}

void EFPObserverHomicide::GatherAccomplices(EPerson& killer, EFreeplayEvent& event, int32_t n) {
  EScene* scene = EScene::Get();
  if (scene == nullptr || n <= 0) return;
  if (!scene->mGrid.FindObjectsNearObject(&killer, mAttractorRadius, AK_PERSON)) return;
  // The grid's result list is reused by what the new accomplices set going: keep identifiers.
  std::vector<int32_t> near;
  for (const Actor* actor : scene->mGrid.GetResults()) {
    if (actor != nullptr && actor != &killer) near.push_back(actor->GetId());
  }
  const PersonRoleInfo* killerRole = killer.GetRole();
  const bool disguised = killer.HasNoEscapeMarker();
  const bool fleeing = killerRole != nullptr && killerRole->IsEscaping();
  int32_t gathered = 0;
  for (const int32_t id : near) {
    if (gathered >= n) break;
    EPerson* person = fpevents::FindPersonById(id);
    if (person == nullptr || person->GetRoleType() != PRT_CIVILIAN || person->GetInjuryState() > 0) continue;
    if (!EFreeplayEvent::IsCivilianPrototype(person) || !event.IsValidPosition(eng::Point(person->mPosition), false))
      continue;
    if (person->GetOpenHouse() != nullptr || person->GetVehicleId() != -1 || fpcrime::IsCarried(*person) ||
        person->IsLinked())
      continue;
    ++gathered;
    person->SetPath(nullptr, true, 0.0f, false);
    person->SetPathNameW(BLWString());
    person->SetEscapePathNameW(BLWString());
    person->SetRole(PRT_GANGSTER, false);
    person->SetBehaviour(1);
    person->SetNoEscapeMarker(disguised);
    if (PersonRoleInfo* role = person->GetRole()) role->SetEscaping(fleeing);
    person->MoveToObject(APM_REPLACE, &killer, kDangerAccompliceApproach, 50, 50, 200);
    fpcrime::TagWithEvent(event, *person);
  }
}
