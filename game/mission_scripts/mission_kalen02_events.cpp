// The events of the current edition's second campaign mission that its counts and failures are
// made of: injuries and deaths, fires starting and going out, and the spark sets they light.
#include <cstring>

#include "baselib/codepage.h"
#include "game/mission_scripts/mission_kalen02.h"
#include "game/objects/generic_object.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"

namespace {

bool Kalen02SameName(const char* a, const char* b) {
  return a != nullptr && b != nullptr && BLAnsiCompareNoCase(a, b) == 0;
}

bool Kalen02IsDigging(const char* name) {
  return Kalen02SameName(name, EMissionKalen02::kDiggingFire) ||
         Kalen02SameName(name, EMissionKalen02::kDiggingGenerator);
}

// Whether another person of the scene, unhurt, passes the test.
template <class Test>
bool Kalen02AnotherUnhurt(const EPerson* except, Test test) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return false;
  const ActorRegistry& persons = scene->mPersons;
  for (auto* node = persons.First(); node != nullptr; node = persons.Next(node)) {
    EPerson* person = ToPerson(node->mValue);
    if (person == nullptr || person == except || person->GetInjuryState() > 0) continue;
    if (test(*person)) return true;
  }
  return false;
}

}  // namespace

// =============================================================================================
// Persons
// =============================================================================================

void EMissionKalen02::OnPersonInjured(EPerson* person) {
  if (person == nullptr) return;
  State& s = mState;
  mInjuredThisTick = true;
  if (person->GetRoleType() == PRT_CIVILIAN) ++s.injuredCivilians;
  if (s.objective2MessageGiven) PlaySupervisorMessage("M02_tvkalen_superv_obj09");
  s.objective2MessageGiven = false;
  if (person->IsDoctor()) {
    ++s.injuredDoctors;
    if (!Kalen02AnotherUnhurt(person, [](const EPerson& p) { return p.IsDoctor(); })) s.medicMissing = true;
  } else if (person->IsParamedic()) {
    ++s.injuredParamedics;
    if (!Kalen02AnotherUnhurt(person, [](const EPerson& p) { return p.IsParamedic(); })) s.medicMissing = true;
  } else if (person->IsFirefighter()) {
    ++s.injuredFirefighters;
  }
  if (person->GetRoleType() == PRT_SQUAD) PlayHintOnce(0);
  if (s.injuredFirefighters >= 5) {
    s.injuredFirefighters -= 5;
    DispatchVehicleOfType(7);
    PlayHint("M02_tvkalen_hint_nachschub05");
  }
  if (s.injuredDoctors >= 1 && s.injuredParamedics >= 1) {
    --s.injuredDoctors;
    --s.injuredParamedics;
    DispatchVehicleOfType(22);
    PlayHint("M02_tvkalen_hint_nachschub07");
  }
  if (mObjectives.IsSolved(kObjective02)) mObjectives.SetSolved(kObjective02, false);
}

void EMissionKalen02::OnPersonDied(EPerson* person) {
  if (person == nullptr) return;
  if (person->GetRoleType() == PRT_CIVILIAN) mState.civilianDied = true;
  if (person->GetRoleType() == PRT_SQUAD) mState.squadMemberDied = true;
}

// =============================================================================================
// Fires and sparks
// =============================================================================================

bool EMissionKalen02::IsIgnitionAllowed(EGenericObject* object, Actor* fireObject) {
  (void)fireObject;
  if (object == nullptr) return false;
  State& s = mState;
  const BLString narrow = object->GetName();
  const char* name = narrow.GetText();
  if (s.gamePhase == 2) s.ignitionInGamePhase2 = true;
  if (Kalen02IsDigging(name) || Kalen02SameName(name, kCampFire)) s.achievementBlocked = true;
  if (Kalen02IsDigging(name)) {
    ++s.burningDigging;
    s.diggingIgnited = true;
    PlayHintOnce(3);
  }
  LightSparks(name);
  if (Kalen02SameName(name, kCampTree)) PlayHintOnce(6);
  if (Kalen02SameName(name, kCampFire)) {
    PlayHintOnce(7);
    ++s.burningCamp;
    s.campIgnited = true;
  }
  return true;
}

bool EMissionKalen02::IsDestructionAllowed(EGenericObject* object) {
  if (object == nullptr) return true;
  State& s = mState;
  const BLString narrow = object->GetName();
  const char* name = narrow.GetText();
  if (Kalen02IsDigging(name)) --s.burningDigging;
  if (Kalen02SameName(name, kCampFire)) --s.burningCamp;
  PutOutSparks(name);
  return true;
}

void EMissionKalen02::LightSparks(const char* name) {
  for (SparkRecord& spark : mState.sparks) {
    if (!Kalen02SameName(spark.name.GetText(), name)) continue;
    if (spark.active) return;
    spark.active = true;
    mTimers.Add(spark.name.GetText(), 1, mState.sparkTime);
    mTimers.Restart(spark.name.GetText());
    if (EScene* scene = EScene::Get()) {
      const ActorRegistry& objects = scene->mGenericObjects;
      for (auto* node = objects.First(); node != nullptr; node = objects.Next(node)) {
        if (node->mValue == nullptr || std::strcmp(node->mValue->GetName().GetText(), spark.effect.GetText()) != 0)
          continue;
        if (EGenericObject* effect = scene->FindGenericObject(node->mValue->GetId())) effect->StartEffects();
      }
    }
    PlayHintOnce(2);
    return;
  }
}

void EMissionKalen02::PutOutSparks(const char* name) {
  for (SparkRecord& spark : mState.sparks) {
    if (!Kalen02SameName(spark.name.GetText(), name)) continue;
    if (!spark.active) return;
    spark.active = false;
    mTimers.Stop(spark.name.GetText());
    mTimers.Remove(spark.name.GetText());
    if (EScene* scene = EScene::Get()) {
      const ActorRegistry& objects = scene->mGenericObjects;
      for (auto* node = objects.First(); node != nullptr; node = objects.Next(node)) {
        if (node->mValue == nullptr || std::strcmp(node->mValue->GetName().GetText(), spark.effect.GetText()) != 0)
          continue;
        if (EGenericObject* effect = scene->FindGenericObject(node->mValue->GetId())) effect->StopEffects();
      }
    }
    return;
  }
}

void EMissionKalen02::OnTimer(const char* name, float seconds) {
  (void)seconds;
  if (name == nullptr) return;
  if (Kalen02SameName(name, kTimerFirePlane)) {
    mState.firePlaneReady = true;
    PlayHint("HINT_FIREFIGHTINGPLANE_ON");
    return;
  }
  if (Kalen02SameName(name, kTimerHint04)) {
    PlayHintOnce(4);
    return;
  }
  if (Kalen02SameName(name, kTimerHint08)) {
    PlayHintOnce(8);
    return;
  }
  EScene* scene = EScene::Get();
  for (const SparkRecord& spark : mState.sparks) {
    if (!Kalen02SameName(spark.name.GetText(), name)) continue;
    Actor* target = scene != nullptr ? scene->FindObjectByName(spark.target.GetText()) : nullptr;
    EGenericObject* object = target != nullptr ? scene->FindGenericObject(target->GetId()) : nullptr;
    if (object != nullptr && !object->IsBurning()) object->IgniteHeatedFireObjects();
    return;
  }
}
