#include "game/freeplay/events/danger_observers.h"

#include "game/freeplay/events/freeplay_event_helpers.h"
#include "game/freeplay/events/street_observers.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/rand15.h"
#include "game/actions/action.h"
#include "game/actions/action_list.h"
#include "game/actions/small_actions.h"
#include "game/actors/path.h"
#include "game/freeplay/events/danger_events.h"
#include "game/freeplay/freeplay.h"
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
  RegisterStreetObservers();
  RegisterFreeplayObserverCreator(EFPObserverEarthquake::kType, &DangerObserverMake<EFPObserverEarthquake>);
  RegisterFreeplayObserverCreator(EFPObserverSuicideTrack::kType, &DangerObserverMake<EFPObserverSuicideTrack>);
  RegisterFreeplayObserverCreator(EFPObserverSuicideWindow::kType, &DangerObserverMake<EFPObserverSuicideWindow>);
  RegisterFreeplayObserverCreator(EFPObserverMissingPerson::kType, &DangerObserverMake<EFPObserverMissingPerson>);
  RegisterFreeplayObserverCreator(EFPObserverHomicide::kType, &DangerObserverMake<EFPObserverHomicide>);
}

}  // namespace fpevents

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
