// EMission06's hooks: the camera states and cut-scenes, the timers and triggers, the action and
// tag hooks, the path ends, arrivals, arrests and transports, fires, the flash grenade, the
// damage hooks with their hints and reserves, and the lists' upkeep on deaths.
#include <cstring>

#include "baselib/codepage.h"
#include "game/actions/action.h"
#include "game/actions/small_actions.h"
#include "game/mission_scripts/mission06.h"
#include "game/missions/game_camera.h"
#include "game/missions/mission_names.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/vehicles/vehicle.h"

namespace {

// The match is exact, capitals included, and a null class name matches nothing.
bool Mission06IsClass(const char* className, const char* name) {
  return className != nullptr && std::strcmp(className, name) == 0;
}

// Unlike the class test above, this one ignores case. A null text matches nothing.
bool Mission06SameText(const char* text, const char* name) {
  return text != nullptr && BLAnsiCompareNoCase(text, name) == 0;
}

bool Mission06HookIs(const Actor& actor, const MissionName& name) {
  return mission_names::Equals(name, actor.GetName().GetText());
}

// Callers must test the result on every use. The identifier -1 and a scene that does not exist
// both give null, so lists and stored identifiers may outlive the persons they name.
EPerson* Mission06Person(int32_t id) {
  EScene* scene = EScene::Get();
  return scene != nullptr && id != -1 ? ToPerson(scene->FindActor(id)) : nullptr;
}

bool Mission06IsSquad(const EGenericObject& object) { return object.GetRoleType() == PRT_SQUAD; }

}  // namespace

// =============================================================================================
// Camera states, cut-scenes and timers
// =============================================================================================

void EMission06::OnCameraMoveFinished() {
  State& s = mState;
  GameCamera* camera = GetCameraController();
  // The same report ends every camera flight, so the state set when the flight began decides what
  // it means. In the free and ended states the report does nothing.
  switch (s.cameraState) {
    case kCameraIntro:
      EndLetterbox(0.0f);
      if (camera != nullptr) camera->EndCutscene(false, 0.0f);
      s.cameraState = kCameraFree;
      break;
    case kCameraToGangster: {
      // The van held for the camera drives on; the cut-scene stays until its hold timer.
      EScene* scene = EScene::Get();
      EGenericObject* van = scene != nullptr && s.van != -1 ? scene->FindGenericObject(s.van) : nullptr;
      if (van != nullptr) {
        EAction* current = van->GetActionList().GetCurrent();
        // Only the idle action that OnTrigger pushed is removed, and only while it is the current
        // one. If the van is already doing something else, such as its drive, that action must
        // stay.
        if (current != nullptr && std::strcmp(current->GetName(), "EActionNOP") == 0) van->GetActionList().RemoveCurrent();
      }
      // The camera state is free again although the letterbox is still up. EndPlundererCutscene
      // closes it later, when the waiting timer runs out.
      s.cameraState = kCameraFree;
      break;
    }
    case kCameraToMolotov:
      // The flight is over but the camera holds its view for the waiting time, 5 seconds by
      // default. The timer then leads through OnTimer to EndMolotovCutscene.
      StartTimer(mission06::kTimerCutsceneMolotovWaiting.narrow, s.molotovWaitingTime);
      s.molotovState = kMolotovHolding;
      break;
    default:
      break;
  }
}

bool EMission06::OnCutsceneEnd() {
  State& s = mState;
  // Every cut-scene ends here, but only the plunderers' one leaves this flag set. It is cleared
  // before the objective is added, so a later cut-scene's end cannot add it twice.
  if (!s.objective3Pending) return true;
  s.objective3Pending = false;
  s.objective3Added = true;
  SetMusicLevel(0.2f);
  // The count starts from the plunderers already taken, not from zero, so arrests made before the
  // objective appears are included.
  mObjectives.AddWithCounts(kObjective03, s.plunderersTaken, s.plunderersAtStart);
  PlaySupervisorMessage("HINT_M06_OBJ_03a");
  PlayHint("HINT_M06_20");
  return true;
}

// Each name belongs to a timer started with StartTimer, and a name that fits none of the four is
// ignored.
void EMission06::OnTimer(const char* name, float seconds) {
  (void)seconds;
  using namespace mission06;
  if (Mission06SameText(name, kTimerCutscene01Waiting.narrow)) {
    EndPlundererCutscene();
  } else if (Mission06SameText(name, kTimerCutsceneMolotovWaiting.narrow)) {
    EndMolotovCutscene();
  } else if (Mission06SameText(name, kTimerSPVF.narrow)) {
    VanFlees();
  } else if (Mission06SameText(name, kTimerFGExplode.narrow)) {
    EPerson* target = Mission06Person(mState.flashTarget);
    // The timer runs for 5 seconds after the flash, and in that time the rioter may have vanished
    // or become a gangster by another way. Then the role and behaviour stay untouched, and only
    // the stored target is cleared.
    if (target != nullptr && target->GetRoleType() != PRT_GANGSTER) {
      target->SetRole(PRT_GANGSTER, false);
      target->SetBehaviour(1);
    }
    mState.flashTarget = -1;
  }
}

void EMission06::EndMolotovCutscene() {
  State& s = mState;
  EndLetterbox(0.0f);
  if (GameCamera* camera = GetCameraController()) camera->EndCutscene(true, s.molotovTransitionTime);
  // With the state moved on from kCameraToMolotov, a further report of a finished camera move
  // falls to the default case and cannot start the waiting timer again.
  s.cameraState = kCameraMolotovEnded;
  s.molotovState = kMolotovEnded;
}

void EMission06::EndPlundererCutscene() {
  State& s = mState;
  EndLetterbox(0.0f);
  if (GameCamera* camera = GetCameraController()) camera->EndCutscene(true, s.cutscene01TransitionTime);
  s.cameraState = kCameraGangsterEnded;
  // Until this loop the plunderers need not have the gangster role. OnActionStart and OnPersonHit
  // test for that role, so an arrest or a shot makes the others flee only for a plunderer who has
  // it. Identifiers that no longer lead to a person are skipped.
  for (const int32_t id : s.plunderers) {
    EPerson* plunderer = Mission06Person(id);
    if (plunderer == nullptr) continue;
    plunderer->SetRole(PRT_GANGSTER, false);
    plunderer->SetBehaviour(5);
    plunderer->ShowEscapeMarker(true);
  }
  // The third objective is not added here but left to OnCutsceneEnd, which reads this flag.
  s.objective3Pending = true;
}

void EMission06::OnTrigger(const char* triggerName, EGenericObject* object) {
  using namespace mission06;
  State& s = mState;
  if (triggerName == nullptr || object == nullptr) return;
  if (mission_names::Equals(kTriggerPlayHint11, triggerName)) {
    // The trigger may be crossed by anyone, but only a person of this name plays the hint.
    if (Mission06HookIs(*object, kPersonRf)) PlayHintOnce(kHint11, "HINT_M06_11");
    return;
  }
  // The started flag makes the cut-scene a single event. The object that crossed the trigger is
  // not examined beyond the null test, because the van is found through its stored identifier.
  if (!mission_names::Equals(kTriggerPlundererWaitforcutscene, triggerName) || s.plundererCutsceneStarted) return;
  EScene* scene = EScene::Get();
  EGenericObject* van = scene != nullptr && s.van != -1 ? scene->FindGenericObject(s.van) : nullptr;
  // This idle action holds the van while the camera flies to it, and OnCameraMoveFinished takes it
  // away again. A van for which IsGridVisible is true is not held, and a missing van does not stop
  // the cut-scene.
  if (van != nullptr && !van->IsGridVisible()) van->PushAction<EActionNOP>(APM_NEXT);
  if (GameCamera* camera = GetCameraController()) camera->BeginCutscene(true, false);
  BeginCutscene(0.0f);
  if (scene != nullptr) scene->PlayCameraPoint(BLString(kCameraPointGangster.narrow), s.cutscene01TransitionTime, true, false);
  // OnCameraMoveFinished relies on this state to release the van, so it must be set whenever this
  // flight is started.
  s.cameraState = kCameraToGangster;
  s.plundererCutsceneStarted = true;
  // The molotov cut-scene shares this counter, so it has to begin at zero for each flight.
  // Otherwise the time left that goes into the save would come out too short.
  mCameraMoveElapsed = 0.0f;
}

// =============================================================================================
// Actions, tags and path ends
// =============================================================================================

int32_t EMission06::OnActionStart(const char* className, EActionInfo* info) {
  if (info == nullptr || info->owner == nullptr) return 0;
  if (Mission06IsClass(className, "EActionArrestPerson")) {
    // Parameter 1 of the arrest action is the identifier of the person to be arrested, not of the
    // officer, who is the owner.
    EPerson* target = Mission06Person(info->GetInt(1));
    if (target == nullptr) return 0;
    // The role matters as well as the name. A hooligan who has already become a gangster no longer
    // sets off the escalation here.
    if (target->GetRoleType() == PRT_CIVILIAN && Mission06HookIs(*target, mission06::kPersonRf)) OnHooliganArrestStarted(*target);
    // The arrested plunderer is passed as the exception. A shot in OnPersonHit passes -1 instead,
    // which excepts nobody.
    if (target->GetRoleType() == PRT_GANGSTER && Mission06HookIs(*target, mission06::kObjectPlunderer))
      PlunderersFlee(target->GetId());
  }
  return 0;
}

int32_t EMission06::OnActionEnd(const char* className, EActionInfo* info) {
  State& s = mState;
  if (info == nullptr || info->owner == nullptr) return 0;
  EGenericObject* unit = info->owner;
  if (Mission06IsClass(className, "EActionLeaveCar")) {
    if (Mission06IsSquad(*unit)) PlayHintOnce(kTutorial02, "HINT_M06_TUTORIAL_02");
  } else if (Mission06IsClass(className, "EActionGetEquipment")) {
    // The kind of equipment is parameter 2 when it is fetched but parameter 3 when it is used.
    const uint32_t kind = static_cast<uint32_t>(info->GetInt(2));
    if (s.plunderersInShop && kind == kEquipmentRoadblock) PlayHintOnce(kTutorial07, "HINT_M06_TUTORIAL_07");
    if (kind == kEquipmentFlashGrenade) s.flashGrenadeFetched = true;
    if (kind == kEquipmentHandcuffs) s.handcuffsFetched = true;
    // The order of fetching decides the hints. Grenade first plays hint 03, and the handcuffs then
    // play hint 04. Handcuffs first plays nothing, and the grenade then goes straight to hint 04.
    if (s.flashGrenadeFetched && !s.handcuffsFetched) PlayHintOnce(kTutorial03, "HINT_M06_TUTORIAL_03");
    if (s.flashGrenadeFetched && s.handcuffsFetched) PlayHintOnce(kTutorial04, "HINT_M06_TUTORIAL_04");
  } else if (Mission06IsClass(className, "EActionUseEquipment")) {
    if (s.plunderersInShop && static_cast<uint32_t>(info->GetInt(3)) == kEquipmentRoadblock)
      PlayHintOnce(kTutorial08, "HINT_M06_TUTORIAL_08");
  } else if (Mission06IsClass(className, "EActionArrestPerson")) {
    EPerson* target = Mission06Person(info->GetInt(1));
    if (target == nullptr) return 0;
    if (Mission06HookIs(*target, mission06::kPersonRf)) {
      // The flag is handled by hand instead of through PlayHintOnce because it guards more than
      // the hint: the fire raisers are released in the same step and must start only once.
      if (!s.once[kTutorial05]) {
        s.once[kTutorial05] = true;
        PlayHint("HINT_M06_TUTORIAL_05");
        // The end of the first arrest of a hooligan releases the fire raisers.
        StartFireRaisers();
      }
    } else if (Mission06HookIs(*target, mission06::kObjectFireRiser)) {
      // The van is also sent for from OnPersonInjured and OnPersonDied, so one fire raiser who is
      // hurt and then arrested leads to this call twice.
      SendPlunderVan();
    }
  } else if (Mission06IsClass(className, "EActionThrow")) {
    // This hook checks neither what was thrown nor where, and hands on the thrower alone. The
    // conditions belong to OnFlashThrown.
    OnFlashThrown(*unit);
  } else if (Mission06IsClass(className, "EActionThrowMolotov")) {
    OnMolotovThrown(*unit);
  } else if (Mission06IsClass(className, "EActionEnterCar")) {
    // The call comes for anyone who has got into a car, squad members included. OnPlundererBoarded
    // has to decide whether it matters.
    OnPlundererBoarded();
  }
  return 0;
}

int32_t EMission06::OnActionAbort(const char* className, EActionInfo* info) {
  const State& s = mState;
  // The van's drive to the shop broken off during the plunderer cut-scene: the cut-scene still
  // ends on time.
  if (info != nullptr && Mission06IsClass(className, "EActionTag") && s.plundererCutsceneStarted && !s.plunderersOut) {
    // Parameter 1 of a tag action is the tag's text. Other tags broken off in this phase must not
    // start the timer, since it ends the cut-scene.
    const auto* tag = static_cast<const char*>(info->GetPointer(1));
    if (tag != nullptr && std::strcmp(tag, "driveToShop") == 0)
      StartTimer(mission06::kTimerCutscene01Waiting.narrow, s.cutscene01WaitingTime);
  }
  return 0;
}

int32_t EMission06::OnPathEnd(Actor* path, EGenericObject* object) {
  using namespace mission06;
  (void)object;
  if (path == nullptr) return 0;
  // The path alone decides, and the object that reached its end is not looked at. The flags are
  // only ever set here, so a later path end cannot take an escape back.
  if (Mission06HookIs(*path, kPathRfFluchtweg01) || Mission06HookIs(*path, kPathRfFluchtweg02)) mState.hooliganEscaped = true;
  if (Mission06HookIs(*path, kPathOutPlundercar) || Mission06HookIs(*path, kPathEscapep)) mState.plundererEscaped = true;
  return 0;
}

// =============================================================================================
// Arrivals, arrests and transports
// =============================================================================================

void EMission06::OnVehicleArrived(EGenericObject* object) {
  State& s = mState;
  const auto* vehicle = dynamic_cast<const EVehicle*>(object);
  if (vehicle == nullptr) return;
  // Such a vehicle gets its own hint and returns before the countdown, so it does not count
  // towards the first wave.
  if (vehicle->mNoAutoDeploy) {
    PlayHint("HINT_M06_SUPPLY_07");
    return;
  }
  if (s.once[kTutorial01]) return;
  // With three vehicles expected, the counter goes to 2, 1 and 0, and the third arrival plays the
  // hint. A counter that starts at 0 lets the first arrival play it. The once-flag is tested
  // before, so the counter stops falling afterwards.
  if (--s.firstWaveToArrive > 0) return;
  s.once[kTutorial01] = true;
  PlayHint("HINT_M06_TUTORIAL_01");
}

bool EMission06::IsCommandTargetSpecial(int32_t targetId) {
  const EPerson* person = Mission06Person(targetId);
  return person != nullptr && Mission06HookIs(*person, mission06::kPersonRf);
}

void EMission06::OnPersonTransported(EGenericObject* vehicle, EPerson* person) {
  (void)vehicle;
  State& s = mState;
  // Only unhurt persons count here, while OnUnloaded counts only hurt ones. The two tests exclude
  // each other for the same injury state, so they must be changed together or a person could be
  // counted twice or not at all.
  if (person == nullptr || person->GetInjuryState() >= 1) return;
  if (Mission06HookIs(*person, mission06::kPersonRf)) {
    ++s.hooligansTaken;
    PlayHintOnce(kTutorial06, "HINT_M06_TUTORIAL_06");
  } else if (Mission06HookIs(*person, mission06::kObjectFireRiser)) {
    ++s.fireRaisersTaken;
  } else if (Mission06HookIs(*person, mission06::kObjectPlunderer)) {
    ++s.plunderersTaken;
  }
}

void EMission06::OnUnloaded(EGenericObject* vehicle, EGenericObject* unloaded) {
  (void)vehicle;
  State& s = mState;
  auto* person = dynamic_cast<EPerson*>(unloaded);
  if (person == nullptr || person->GetInjuryState() <= 0) return;
  if (Mission06HookIs(*person, mission06::kPersonRf))
    ++s.hooligansTaken;
  else if (Mission06HookIs(*person, mission06::kObjectFireRiser))
    ++s.fireRaisersTaken;
  else if (Mission06HookIs(*person, mission06::kObjectPlunderer))
    ++s.plunderersTaken;
}

bool EMission06::MayRedirect(EGenericObject* officer, EGenericObject* vehicle) {
  (void)officer;
  return vehicle == nullptr || vehicle->GetId() != mState.van;
}

void EMission06::OnGangsterCaught(EPerson* gangster, int32_t value) {
  (void)value;
  // Before the plunderers flee, a caught gangster's vehicle keeps its path. Afterwards the path is
  // taken from the vehicle the gangster sits in, and a gangster on foot has none to lose.
  if (!mState.plunderersFled || gangster == nullptr) return;
  EGenericObject* vehicle = gangster->GetVehicle();
  if (vehicle != nullptr) vehicle->SetPath(nullptr, true, 0.0f, false);
}

// =============================================================================================
// Fires, explosions, selection and the flash grenade
// =============================================================================================

bool EMission06::IsExplosionAllowed(EGenericObject* object) {
  if (object == nullptr || !Mission06HookIs(*object, mission06::kVehicleMolotovcar)) return true;
  PlayHintOnce(kHint16, "HINT_M06_16");
  // A car that explodes before it has burned leaves the list here, so IsIgnitionAllowed no longer
  // finds it and does not add it to the burning cars.
  std::erase(mState.molotovCars, object->GetId());
  return true;
}

bool EMission06::IsIgnitionAllowed(EGenericObject* object, Actor* fireObject) {
  (void)fireObject;
  State& s = mState;
  if (object == nullptr) return true;
  if (Mission06HookIs(*object, mission06::kVehicleMolotovcar)) {
    // A car counts once: with its first fire, while it is still listed (a second fire object
    // of the same car lights before the first is reported burning).
    const bool listed = std::erase(s.molotovCars, object->GetId()) > 0;
    // The tests run from left to right, so the counter rises only for a listed car that is not yet
    // burning. The comparison is for equality: with a limit of 4 the hint plays at the fourth car
    // and not at the fifth.
    if (listed && !object->IsBurning() && ++s.burningCars == s.burningCarsForHint14) PlayHint("HINT_M06_14");
  }
  // The fire objective comes with the first fire of the game itself, never with the fires a map
  // or a savegame brings along while it is read.
  const EScene* scene = EScene::Get();
  const bool reading = scene != nullptr && (scene->mLoadingArchive || scene->mLoadingMap);
  // The fire of one chosen object, held in excludedFire, does not bring the objective. Any other
  // object does, whether car, house or something else.
  if (!reading && !s.objective4Added && object->GetId() != s.excludedFire) {
    s.objective4Added = true;
    mObjectives.Add(kObjective04);
    PlaySupervisorMessage("HINT_M06_OBJ_04a");
  }
  return true;
}

bool EMission06::IsSelectionAllowed(EGenericObject* unit) {
  (void)unit;
  return true;
}

void EMission06::OnFlashExplosion(EGenericObject* object, float x, float y, float z) {
  (void)object;
  State& s = mState;
  // The flag is shared with the riot's escalation, so once the riot has escalated a flash no
  // longer picks a target.
  if (s.once[kRiotEscalated]) return;
  float distance = 0.0f;
  const int32_t nearest = FindNearestRioter(eng::Vec3{x, y, z}, distance);
  // The tuning defaults reckon 50 units to the metre, so 300 units are 6 metres. A flash with no
  // rioter that near returns before the flag is set, and a later one can still take effect.
  if (nearest == -1 || distance > 300.0f) return;
  // The target must be stored before the timer runs out, because OnTimer finds the person only
  // through this identifier.
  s.flashTarget = nearest;
  StartTimer(mission06::kTimerFGExplode.narrow, 5.0f);
  s.once[kRiotEscalated] = true;
}

// =============================================================================================
// Damage, reserves and the lists
// =============================================================================================

bool EMission06::SupplyStep(int supply, const char* hint, int32_t vehicleType, int partner) {
  int32_t& count = mState.supply[supply];
  // A counter at 2 drops to 1 at the first event and sends nothing. The second event brings it to
  // 0 and sends the vehicle. From then on this test stops it, as it does for a counter switched
  // off with -1.
  if (count <= 0) return false;
  if (--count > 0) return false;
  PlayHint(hint);
  DispatchVehicleOfType(vehicleType);
  // Two counters can stand for the same reserve, such as hurt paramedics and destroyed RTWs.
  // Whichever runs out first disables the other, so the vehicle is not sent a second time.
  if (partner >= 0) mState.supply[partner] = -1;
  return true;
}

void EMission06::OnPersonInjured(EPerson* person) {
  State& s = mState;
  if (person == nullptr) return;
  s.injurySinceCheck = true;
  if (Mission06HookIs(*person, mission06::kPersonRf)) s.achievementPossible = false;
  // The first injury of anybody brings this objective, whether squad, civilian or rioter.
  if (!s.objective5Added) {
    s.objective5Added = true;
    mObjectives.AddWithCounts(kObjective05, 0, GetCounter("Person injuries"));
    PlayHint("HINT_M06_OBJ_05a");
  }
  // SupplyStep answers true only when it has sent a vehicle, and that ends the chain of
  // alternatives below. A counter that merely drops answers false, so the remaining roles are
  // still tested for the same person.
  if (person->GetRoleType() == PRT_SQUAD) {
    PlayHintOnce(kHint04, "HINT_M06_04");
    // One reserve at most for one injury, the rows in their order.
    if ((person->IsDoctor() && SupplyStep(kSupplyDoctor, "HINT_M06_SUPPLY_01", kTypeNEF, -1)) ||
        (person->IsParamedic() &&
         SupplyStep(kSupplyParamedic, "HINT_M06_SUPPLY_02", kTypeRTW, kSupplyDestroyedRTW)) ||
        (person->IsFirefighter() && SupplyStep(kSupplyFirefighter, "HINT_M06_SUPPLY_03", kTypeRW, -1)) ||
        (person->IsPoliceman() && SupplyStep(kSupplyPolice, "HINT_M06_SUPPLY_04", kTypeSTW, kSupplyDestroyedSTW))) {
    }
  }
  // An injured fire raiser counts like an arrested one for the next wave, so the plunderers come
  // even when the player never completes an arrest.
  if (Mission06HookIs(*person, mission06::kObjectFireRiser)) SendPlunderVan();
}

// Causes 1 to 3 each have their own hint, and other causes play none. Only squad members are
// considered.
void EMission06::OnInjuryAdded(EPerson* person, int32_t cause) {
  if (person == nullptr || person->GetRoleType() != PRT_SQUAD) return;
  if (cause == 2) PlayHintOnce(kHint00, "HINT_M06_00");
  if (cause == 3) PlayHintOnce(kHint01, "HINT_M06_01");
  if (cause == 1) PlayHintOnce(kHint02, "HINT_M06_02");
}

// Type 2 is the shot and type 3 the beating. For the beating, a civilian with 40 of 100 life left
// is at 40 per cent, below the default 50, and the hint plays. The test for a maximum above zero
// keeps the division valid.
void EMission06::OnPersonHit(EPerson* person, EGenericObject* source, int32_t type) {
  (void)source;
  State& s = mState;
  if (person == nullptr) return;
  if (type == 2 && person->GetRoleType() == PRT_CIVILIAN && Mission06HookIs(*person, mission06::kPersonRf)) OnHooliganShot(*person);
  // A shot excepts nobody, so the plunderer who was hit is told to flee with the rest.
  if (type == 2 && person->GetRoleType() == PRT_GANGSTER && Mission06HookIs(*person, mission06::kObjectPlunderer))
    PlunderersFlee(-1);
  // A civilian beaten below the share of its life.
  if (type == 3 && person->GetRoleType() == PRT_CIVILIAN && person->mMaxLife > 0.0f &&
      person->mLife * 100.0f / person->mMaxLife < s.hint13HealthPercent)
    PlayHintOnce(kHint13, "HINT_M06_13");
}

void EMission06::OnPersonDied(EPerson* person) {
  State& s = mState;
  if (person == nullptr) return;
  const int32_t id = person->GetId();
  if (Mission06HookIs(*person, mission06::kPersonRf)) {
    s.achievementPossible = false;
    // The identifier leaves the list, but the counts of hooligans at the start and of those taken
    // are not changed here.
    std::erase(s.hooligans, id);
  } else if (Mission06HookIs(*person, mission06::kObjectPlunderer)) {
    std::erase(s.plunderers, id);
  } else if (Mission06HookIs(*person, mission06::kObjectFireRiser)) {
    SendPlunderVan();
  }
}

void EMission06::OnVehicleWrecked(EGenericObject* object) {
  auto* vehicle = dynamic_cast<EVehicle*>(object);
  if (vehicle == nullptr) return;
  if (!vehicle->IsCivil()) PlayHintOnce(kHint05, "HINT_M06_05");
  const int32_t type = vehicle->GetFunctionType();
  // Each type steps its own counter and names the matching crew counter as partner. When the RTW
  // counter reaches 0, for example, the paramedic counter is switched off.
  if (type == kTypeRTW)
    SupplyStep(kSupplyDestroyedRTW, "HINT_M06_SUPPLY_05", kTypeRTW, kSupplyParamedic);
  else if (type == kTypeRW)
    SupplyStep(kSupplyDestroyedRW, "HINT_M06_SUPPLY_08", kTypeRW, kSupplyFirefighter);
  else if (type == kTypeSTW)
    SupplyStep(kSupplyDestroyedSTW, "HINT_M06_SUPPLY_06", kTypeSTW, kSupplyPolice);
}

void EMission06::OnVehicleDamaged(EGenericObject* object) {
  // The cast keeps damaged objects that are not vehicles out, and civilian vehicles play no hint.
  if (object != nullptr && dynamic_cast<EVehicle*>(object) != nullptr && !object->IsCivil())
    PlayHintOnce(kHint03, "HINT_M06_03");
}
