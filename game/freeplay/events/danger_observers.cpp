#include "game/freeplay/events/danger_observers.h"

#include "game/freeplay/events/freeplay_event_helpers.h"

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
#include "game/actions/small_actions.h"
#include "game/actors/path.h"
#include "game/freeplay/events/crime_rules.h"
#include "game/freeplay/events/danger_events.h"
#include "game/freeplay/events/freeplay_event_roster.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_play.h"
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

// A person that changed its mind stands idle a moment and then leaves the map.
void DangerObserverLeave(EPerson& person) {
  person.PlayIdleAnim();
  person.PushAction<EActionWait>(APM_REPLACE, EFPObserverSuicideWindow::kLeaveDelay);
  person.PushAction<EActionDeleteOwner>(APM_APPEND);
}

template <class Observer>
EFreeplayObserver* DangerObserverMake() {
  return new Observer();
}

}  // namespace

namespace fpevents {

void RegisterDangerObservers() {
  RegisterFreeplayObserverCreator(EFPObserverSuicideDrowning::kType, &DangerObserverMake<EFPObserverSuicideDrowning>);
  RegisterFreeplayObserverCreator(EFPObserverEarthquake::kType, &DangerObserverMake<EFPObserverEarthquake>);
  // Play scripts: "observer EFPObserverEarthquake SECONDS FIRES INJURIES [X Y]" starts a quake of
  // the earthquake event (hidden until its observer announces it) with its epicentre there.
  RegisterFreeplayPlayObserver(
      "EFPObserverEarthquake", EFPObserverEarthquake::kType,
      [](const std::vector<std::string>& args, std::string& error) -> EFreeplayObserver* {
        if (args.size() != 3 && args.size() != 5) {
          error = "EFPObserverEarthquake takes the seconds, fires and injuries, and may take the epicentre";
          return nullptr;
        }
        float values[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        for (size_t i = 0; i < args.size(); ++i) {
          char* end = nullptr;
          values[i] = std::strtof(args[i].c_str(), &end);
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
        fpcrime::TakeNumberWithoutActivation(*event);
        return new EFPObserverEarthquake(values[0], static_cast<int32_t>(values[1]), static_cast<int32_t>(values[2]),
                                         eng::Vec3{values[3], values[4], 0.0f});
      });
  RegisterFreeplayObserverCreator(EFPObserverSuicideTrack::kType, &DangerObserverMake<EFPObserverSuicideTrack>);
  RegisterFreeplayObserverCreator(EFPObserverSuicideWindow::kType, &DangerObserverMake<EFPObserverSuicideWindow>);
  RegisterFreeplayObserverCreator(EFPObserverMissingPerson::kType, &DangerObserverMake<EFPObserverMissingPerson>);
  RegisterFreeplayObserverCreator(EFPObserverHomicide::kType, &DangerObserverMake<EFPObserverHomicide>);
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

EFPObserverEarthquake::EFPObserverEarthquake(float duration, int32_t fires, int32_t injuries, const eng::Vec3& epicentre)
    : EFreeplayObserver(kType, 0), mFiresLeft(fires), mInjuriesLeft(injuries), mEpicentre(epicentre) {
  mElapsed = TickLength();
  mEndTime = mElapsed + duration;
  mNextFireTime = fires > 0 ? mElapsed + duration / static_cast<float>(fires) : mEndTime;
  mNextInjuryTime = injuries > 0 ? mElapsed + duration / static_cast<float>(injuries) : mEndTime;
}

bool EFPObserverEarthquake::SerializeTo(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeTo(archive)) return false;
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
  mFiresLeft = std::max(0, houses - housesDone);
  mInjuriesLeft = std::max(0, persons - personsDone);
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
  mAnnounced = true;
  if (event != nullptr) controller->AnnounceEvent(*event, eng::Vec4{position.x, position.y, position.z, 1.0f}, nullptr);
}

int32_t EFPObserverEarthquake::Update() {
  mElapsed += TickLength();
  if (mElapsed > mEndTime) {
    for (; mFiresLeft > 0; --mFiresLeft) StartOneFire();
    for (; mInjuriesLeft > 0; --mInjuriesLeft) InjureOnePerson();
    if (!mAnnounced) Announce(mEpicentre);
    return 1;
  }
  if (mElapsed > mNextFireTime && mFiresLeft > 0) {
    if (StartOneFire()) --mFiresLeft;
    mNextFireTime = mFiresLeft <= 0 ? mEndTime : mElapsed + (mEndTime - mElapsed) / static_cast<float>(mFiresLeft);
  }
  if (mElapsed > mNextInjuryTime && mInjuriesLeft > 0) {
    if (InjureOnePerson()) --mInjuriesLeft;
    mNextInjuryTime =
        mInjuriesLeft <= 0 ? mEndTime : mElapsed + (mEndTime - mElapsed) / static_cast<float>(mInjuriesLeft);
  }
  return 0;
}

bool EFPObserverEarthquake::StartOneFire() {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return false;
  const ActorRegistry& buildings = BLRand15() % 5 != 0 ? scene->mHouses : scene->mOpenHouses;
  EGenericObject* building = nullptr;
  int32_t count = 0;
  for (auto* node = buildings.First(); node != nullptr; node = buildings.Next(node)) {
    auto* candidate = static_cast<EGenericObject*>(node->mValue);
    if (candidate == nullptr) continue;
    ++count;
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
  if (fire == nullptr) return false;
  const EFreeplay* controller = EFreeplay::Running();
  const EFreeplayEvent* event = controller != nullptr ? controller->GetEventRef(fpevents::kRefEarthquake) : nullptr;
  fire->Ignite();
  fire->mEventId = event != nullptr ? event->GetEventId() : -1;
  if (!mAnnounced) Announce(eng::Vec3{fire->mPosition.x, fire->mPosition.y, fire->mPosition.z});
  return true;
}

bool EFPObserverEarthquake::InjureOnePerson() {
  EScene* scene = EScene::Get();
  const EFreeplay* controller = EFreeplay::Running();
  const EFreeplayEvent* event = controller != nullptr ? controller->GetEventRef(fpevents::kRefEarthquake) : nullptr;
  if (scene == nullptr) return false;
  EPerson* chosen = nullptr;
  int32_t count = 0;
  for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
    auto* person = dynamic_cast<EPerson*>(node->mValue);
    if (person == nullptr || person->GetInjuryState() > 0 || person->IsDiver() || person->IsAnimal() ||
        person->GetRoleType() == PRT_DROWNING || person->IsDrowning())
      continue;
    if (person->GetVehicleId() != -1 || person->IsInContainer() || fpcrime::IsCarried(*person) ||
        EGenericObject::IsObjectHidden(*person))
      continue;
    const eng::Vec4 place{person->mPosition.x, person->mPosition.y, person->mPosition.z, 1.0f};
    if (event != nullptr && !event->IsValidPosition(place, false)) continue;
    ++count;
    if (BLRand15() % count == 0) chosen = person;
  }
  if (chosen == nullptr) return false;
  chosen->Injure(0, true, -1);
  chosen->mEventType = event != nullptr ? event->GetEventId() : -1;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Track

bool EFPObserverSuicideTrack::SerializeTo(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeTo(archive)) return false;
  archive.WriteBool(mLying);
  return !archive.HasFailed();
}

bool EFPObserverSuicideTrack::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeFrom(archive)) return false;
  bool lying = false;
  archive.ReadBool(lying);
  if (archive.HasFailed()) return false;
  mLying = lying;
  return true;
}

int32_t EFPObserverSuicideTrack::Update() {
  EPerson* person = fpevents::FindPersonById(mWatchedId);
  return person == nullptr || person->GetInjuryState() == 3 ? 1 : 0;
}

int32_t EFPObserverSuicideTrack::OnPathEnd(Actor* path, EGenericObject* object) {
  auto* track = dynamic_cast<EPath*>(path);
  EPerson* person = fpevents::FindPersonById(mWatchedId);
  if (track == nullptr || person == nullptr || object != person || mLying) return 0;
  const char* name = track->GetName().GetText();
  const char* prefix = "path_suicide_track";
  for (; *prefix != 0; ++prefix, ++name) {
    if (*name == 0 || BLAnsiToLower(*name) != *prefix) return 0;
  }
  if (track->mPoints.GetPointCount() < 2) {
    BLConsolePrintf("?Freeplay: Track path has got only one node!");
    return 0;
  }
  mLying = true;
  person->PlayAnimation(kLyingAnimation);
  person->SetRole(PRT_GANGSTER, false);
  person->SetBehaviour(5);
  DangerObserverAnnounce("EFPEventSuicideTrack", person->mPosition, person);
  return 0;
}

int32_t EFPObserverSuicideTrack::OnActionEnd(const char* className, EActionInfo* info) {
  if (!mLying || !DangerObserverIsNegotiation(className) || info == nullptr) return 0;
  EPerson* person = fpevents::FindPersonById(mWatchedId);
  if (person == nullptr || DangerObserverNegotiatedId(*info) != person->GetId()) return 0;
  EFreeplay* controller = EFreeplay::Running();
  auto* event =
      controller != nullptr ? dynamic_cast<EFPEventSuicideTrack*>(controller->FindEventByType("EFPEventSuicideTrack"))
                            : nullptr;
  const float chance = event != nullptr ? event->mChanceChangeMind : 0.0f;
  if (static_cast<float>(BLRand15() % 100) < chance) {
    mLying = false;
    person->SetRole(PRT_CIVILIAN, false);
    DangerObserverLeave(*person);
  } else {
    person->PlayAnimation(kLyingAnimation);
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Window

EFPObserverSuicideWindow::EFPObserverSuicideWindow(int32_t personId, float waitingTime)
    : EFreeplayObserver(kType, personId), mTimeLeft(waitingTime) {}

bool EFPObserverSuicideWindow::SerializeTo(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeTo(archive)) return false;
  archive.WriteFloat(mTimeLeft);
  archive.WriteBool(mTalkedDown);
  archive.WriteFloat(mLeaveTime);
  return !archive.HasFailed();
}

bool EFPObserverSuicideWindow::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeFrom(archive)) return false;
  float left = 0.0f, leave = 0.0f;
  bool talked = false;
  archive.ReadFloat(left);
  archive.ReadBool(talked);
  archive.ReadFloat(leave);
  if (archive.HasFailed()) return false;
  if (!std::isfinite(left) || !std::isfinite(leave)) {
    archive.SetFailed();
    return false;
  }
  mTimeLeft = left;
  mTalkedDown = talked;
  mLeaveTime = leave;
  return true;
}

int32_t EFPObserverSuicideWindow::Update() {
  EPerson* person = fpevents::FindPersonById(mWatchedId);
  if (person == nullptr || person->GetInjuryState() > 0) return 1;
  if (mTalkedDown) return 0;
  mTimeLeft -= GetSceneGameSession().GetTickLength();
  if (mTimeLeft > 0.0f) return 0;
  // Only a person standing free in its house jumps.
  if (person->IsLinked() || person->GetVehicleId() != -1 || person->GetOpenHouse() == nullptr) return 0;
  const eng::Vec3 side{person->mRotation(0, 0), person->mRotation(1, 0), person->mRotation(2, 0)};
  eng::Vec3 landing = person->mPosition + side * kJumpOffset;
  // It falls from the window to the ground below: a person stands at its height offset.
  if (EScene* scene = EScene::Get()) landing.z = scene->mGrid.GetGroundHeight(landing);
  person->mHeightOffset = landing.z;
  person->SetOpenHouse(nullptr);
  person->SetTransformAndPlace(landing, person->mRotation);
  person->Kill(0, -1);
  return 1;
}

int32_t EFPObserverSuicideWindow::OnActionEnd(const char* className, EActionInfo* info) {
  if (mTalkedDown || info == nullptr) return 0;
  if (className != nullptr && std::strcmp(className, "EActionUnlinkPerson") == 0) {
    // Fetched from its house (a turntable ladder's basket brought it down, led by a firefighter)
    // and let go: it is to be led away.
    EPerson* person = fpevents::FindPersonById(mWatchedId);
    if (person != nullptr && !person->IsLinked() && person->GetInjuryState() <= 0 && person->GetOpenHouse() == nullptr) {
      person->SetRole(PRT_GANGSTER, false);
      person->SetBehaviour(5);
    }
    return 0;
  }
  if (!DangerObserverIsNegotiation(className)) return 0;
  EPerson* person = fpevents::FindPersonById(mWatchedId);
  if (person == nullptr) return 0;
  const int32_t target = DangerObserverNegotiatedId(*info);
  const EGenericObject* house = person->GetOpenHouse();
  if (target != person->GetId() && (house == nullptr || target != house->GetId())) return 0;
  EFreeplay* controller = EFreeplay::Running();
  auto* event = controller != nullptr
                    ? dynamic_cast<EFPEventSuicideWindow*>(controller->FindEventByType("EFPEventSuicideWindow"))
                    : nullptr;
  if (event == nullptr) return 0;
  if (static_cast<float>(BLRand15() % 100) < event->mChanceChangeMind) {
    mTalkedDown = true;
    mLeaveTime = kLeaveDelay;
    DangerObserverLeave(*person);
  } else {
    mTimeLeft += event->mWaitingTimeIncrease;
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Missing person and homicide

int32_t EFPObserverMissingPerson::Update() {
  EPerson* person = fpevents::FindPersonById(mWatchedId);
  return person == nullptr || !EGenericObject::IsObjectHidden(*person) ? 1 : 0;
}

EFPObserverHomicide::EFPObserverHomicide(int32_t murdererId, int32_t victimId, float attractorRadius)
    : EFreeplayObserver(kType, murdererId), mVictimId(victimId), mAttractorRadius(attractorRadius) {}

bool EFPObserverHomicide::SerializeTo(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeTo(archive)) return false;
  archive.WriteInt32(mVictimId);
  archive.WriteFloat(mAttractorRadius);
  return !archive.HasFailed();
}

bool EFPObserverHomicide::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeFrom(archive)) return false;
  int32_t victim = -1;
  float radius = 0.0f;
  archive.ReadInt32(victim);
  archive.ReadFloat(radius);
  if (archive.HasFailed()) return false;
  if (!std::isfinite(radius)) {
    archive.SetFailed();
    return false;
  }
  mVictimId = victim;
  mAttractorRadius = radius;
  return true;
}

int32_t EFPObserverHomicide::Update() {
  EFreeplay* controller = EFreeplay::Running();
  const EFreeplayEvent* event = controller != nullptr ? controller->FindEventByType("EFPHomicide") : nullptr;
  if (event == nullptr || !event->IsActive()) return 1;
  EScene* scene = EScene::Get();
  return scene == nullptr || scene->FindGenericObject(mWatchedId) == nullptr ? 1 : 0;
}
