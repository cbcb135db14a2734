// The third campaign mission's scripted side: the timed hints and the player actions that make
// them unnecessary, the gas and power hazards with their switches and damage triggers, the
// blocked area and the right-hand part released, the person in the cable-car cabin with the
// jump pad, and the three cut-scenes (the intro flight, the falling cabin, the hotel collapse).
#include <cstring>

#include "audio/music.h"
#include "audio/soundsystem.h"
#include "baselib/codepage.h"
#include "baselib/cvar.h"
#include "game/actions/action.h"
#include "game/actions/anim_actions.h"
#include "game/actors/virtual_object.h"
#include "game/mission_scripts/mission03.h"
#include "game/missions/game_camera.h"
#include "game/missions/mission_achievements.h"
#include "game/objects/fire_object.h"
#include "game/objects/generic_object_flags.h"
#include "game/objects/open_house.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/session/game.h"
#include "game/vehicles/function_blf.h"
#include "game/vehicles/vehicle.h"

namespace {

constexpr int32_t kM03BridgeLayerType = 2;
constexpr int32_t kM03CabinAchievement = 4;
constexpr int32_t kM03CabinPlacement = 6;
// The engineer's approach to the gas switch: the approach point of the use action.
constexpr int32_t kM03UseApproach = 37;
// Tuned speeds are in metres and the scene works in units, so an introCamSpeed of 4 reaches the
// camera flight as 200.
constexpr float kM03UnitsPerMetre = 50.0f;
// Multiplies a direction of length 1, so a piece close to the centre of the collapse is pushed as
// hard as one far from it.
constexpr float kM03CollapseImpulse = 50000.0f;
constexpr float kM03CollapseLift = 1000.0f;
// The collapse trembles the camera by up to 10 units until its fifth phase stops the shake: the
// shake runs "for ever" (10000 s) and phase 5 ends it. A strength of 10000 would throw the camera
// up to 10000 units off the scene every frame, and the player would see none of the collapse.
constexpr float kM03CollapseShakeStrength = 10.0f;
constexpr float kM03CollapseShakeSeconds = 10000.0f;

constexpr const char* kM03GasArea = "gasdamagearea";
constexpr const char* kM03PowerArea = "electrodamagearea";
constexpr const char* kM03HotelArea = "hotelarea1";
constexpr const char* kM03RunawayTag = "runaway";
constexpr const char16_t* kM03BeforeBreakdownSound = u"mod:Audio/FX/destruction/mission_building_before_breakdown.wav";
constexpr const char16_t* kM03BreakdownSound = u"mod:Audio/FX/destruction/mission_building_breakdown.wav";
constexpr const char16_t* kM03Breakdown2Sound = u"mod:Audio/FX/destruction/mission_building_breakdown2.wav";
constexpr const char16_t* kM03CeilingSound = u"mod:Audio/FX/destruction/mission_tunnel_ceiling.wav";

constexpr const char* kM03TimerIntroStart = "Timer_CutSceneMissionStartStart";
constexpr const char* kM03TimerCabinCountdown = "Timer_CabinCountdown";
constexpr const char* kM03TimerCabinDrop = "Timer_CutSceneCabinDrop";
constexpr const char* kM03TimerCabin = "Timer_CutSceneCabin";
constexpr const char* kM03TimerDust = "Timer_UpdateDust";
// Entry i belongs to the wait after phase i + 1: HotelPhase(1) starts entry 0, and when that runs
// out OnSceneTimer calls HotelPhase(2). The table must keep five entries, because both sides index
// it by phase.
constexpr const char* kM03TimerPhases[5] = {"Timer_CSPhase1", "Timer_CSPhase2", "Timer_CSPhase3", "Timer_CSPhase4",
                                         "Timer_CSPhase5"};

// The cut-scene states of the camera moves.
constexpr int32_t kM03SceneNone = 0;
// These values tell OnCameraMoveFinished which move has just ended, since that call carries no
// argument. Whoever starts a move that needs a follow-up has to set the state with it.
constexpr int32_t kM03SceneIntroFlight = 1;
constexpr int32_t kM03SceneCabinCamera = 2;
constexpr int32_t kM03SceneCabinBack = 3;
constexpr int32_t kM03SceneHotelCamera = 4;

// A null name matches nothing, not even another null, so callers can pass optional names straight
// in. Upper and lower case count as equal.
bool M03Same(const char* a, const char* b) { return a != nullptr && b != nullptr && BLAnsiCompareNoCase(a, b) == 0; }

// The mission keeps identifiers instead of pointers and looks them up on use, so an object that
// has left the scene gives nullptr here and the step that wanted it is skipped. The identifier -1
// stands for "none" and is not looked up.
EGenericObject* M03Find(int32_t id) {
  EScene* scene = EScene::Get();
  return scene != nullptr && id != -1 ? scene->FindGenericObject(id) : nullptr;
}

// Slot 1 of the action's data may hold the object itself or just its identifier. The object is
// tried first; the identifier then goes through M03Find, which may still find nothing.
EGenericObject* M03Target(const EActionInfo* info) {
  if (info == nullptr || info->IsEmpty(1)) return nullptr;
  if (EGenericObject* object = info->GetObject(1)) return object;
  return M03Find(info->GetInt(1));
}

// Gives -1 when there is no target. The switch identifiers can be -1 as well, so a caller must
// rule out -1 before comparing, or "no target" would equal "no switch".
int32_t M03TargetId(const EActionInfo* info) {
  const EGenericObject* target = M03Target(info);
  return target != nullptr ? target->GetId() : -1;
}

bool M03IsBridgeLayer(const EGenericObject* unit) {
  return unit != nullptr && unit->GetKind() == AK_VEHICLE && unit->GetVehicleTypeCode() == kM03BridgeLayerType;
}

void M03SetMusicLevel(float level) {
  if (MusicPlayer* music = MusicPlayer::Get()) music->SetLevel(level);
}

// The vehicles and persons inside the named virtual object now (their identifiers).
std::vector<int32_t> M03Contents(const char* zoneName) {
  // The result is a copy made of identifiers, which lets ShowRuin remove objects from the scene
  // while it walks the list. A missing zone gives an empty list, the same as a zone with nobody in
  // it.
  std::vector<int32_t> ids;
  EScene* scene = EScene::Get();
  auto* zone = scene != nullptr ? dynamic_cast<VirtualObject*>(scene->FindVirtualObjectByName(zoneName)) : nullptr;
  if (zone == nullptr) return ids;
  // The search must run before GetFoundObjects is read, since that list holds what the last search
  // found and not what stands in the zone now.
  zone->CheckObjects(AK_VEHICLE | AK_PERSON);
  for (Actor* actor : zone->GetFoundObjects())
    if (actor != nullptr) ids.push_back(actor->GetId());
  return ids;
}

// Takes a damage area out of the scene, so it no longer reports to OnTrigger. A name that is not
// found is ignored, which makes a second call for the same area do nothing.
void M03RemoveTrigger(const char* name) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  if (Actor* trigger = scene->FindTriggerByName(name)) scene->RemoveTrigger(trigger);
}

}  // namespace

// =============================================================================================
// Timers
// =============================================================================================

void EMission03::StartTimer(const char* name, float seconds) {
  mTimers.Add(name, 1, seconds);
  mTimers.Restart(name);
}

// Identifiers that no longer lead to an object are passed over and the list itself stays as it is,
// because the dust timer starts the same effects again and again.
void EMission03::StartEffectsOf(const std::vector<int32_t>& ids) {
  for (int32_t id : ids)
    if (EGenericObject* object = M03Find(id)) object->StartEffects();
}

// The hints are asked first, and the scene timers see a name only when no hint has claimed it. A
// name that neither knows is dropped silently.
void EMission03::OnTimer(const char* name, float seconds) {
  (void)seconds;
  if (name == nullptr) return;
  if (!OnHintTimer(name)) OnSceneTimer(name);
}

// True means "this name is mine", not "a hint was shown": a hint whose flag is already set also
// returns true, so that OnSceneTimer is not asked in vain.
bool EMission03::OnHintTimer(const char* name) {
  State& s = mState;
  // A plain hint timer: its flag, its text and the timer it starts after it (none: -1).
  struct Row {
    const char* timer;
    // Index into State::once. The player's actions set the same flags, and that is how a hint is
    // cancelled without touching its timer.
    int once;
    const char* text;
    const char* next;
    // Index into hintTimes, read only when next is given, so the -1 of the last rows never reaches
    // the array.
    int nextTime;
  };
  static const Row kRows[] = {
      {"Timer_Hint02", kHint02Done, "HINT_M03_02", "Timer_Hint03", kHint03},
      {"Timer_Hint03", kHint03Done, "HINT_M03_03", nullptr, -1},
      {"Timer_Hint04", kHint04Done, "HINT_M03_04", "Timer_Hint05", kHint05},
      {"Timer_Hint05", kHint05Done, "HINT_M03_05", nullptr, -1},
      {"Timer_Hint07", kHint07Done, "HINT_M03_07", "Timer_Hint08", kHint08},
      {"Timer_Hint08", kHint08Done, "HINT_M03_08", nullptr, -1},
      {"Timer_Hint09", kHint09Done, "HINT_M03_09", nullptr, -1},
      {"Timer_Hint10", kHint10Done, "HINT_M03_10", "Timer_Hint11", kHint11},
      {"Timer_Hint11", kHint11Done, "HINT_M03_11", nullptr, -1},
      {"Timer_Hint13", kHint13Done, "HINT_M03_13", nullptr, -1},
      {"Timer_Hint17b", kHint17Done, "HINT_M03_17", nullptr, -1},
      {"Timer_Hint19", kHint19Done, "HINT_M03_19", "Timer_Hint20", kHint20},
      {"Timer_Hint20", kHint20Done, "HINT_M03_20", nullptr, -1},
  };
  for (const Row& row : kRows) {
    if (!M03Same(name, row.timer)) continue;
    // Leaving here also breaks the chain, because the follow-up timer is started further down.
    // After a SendDog command, for example, Timer_Hint02 finds its flag set, shows nothing and
    // never starts Timer_Hint03.
    if (s.once[row.once]) return true;
    s.once[row.once] = true;
    PlayHint(row.text);
    if (row.next != nullptr) StartTimer(row.next, s.hintTimes[row.nextTime]);
    return true;
  }
  if (M03Same(name, "Timer_Hint12")) {
    // The jump pad's second hint comes even when the first was not needed.
    if (!s.once[kHint12Done]) {
      s.once[kHint12Done] = true;
      PlayHint("HINT_M03_12");
    }
    // Started outside the check above, so hint 13 gets its turn even if hint 12 was cancelled. Its
    // row in the table then tests its own flag, which UseJumppad sets.
    StartTimer("Timer_Hint13", s.hintTimes[kHint13]);
    return true;
  }
  if (M03Same(name, "Timer_Hint17a")) {
    // The first of the bridge hints leaves its flag for the second.
    if (s.once[kHint17Done]) return true;
    // The same text plays again when Timer_Hint17b runs out, and that row sets the flag. A bridge
    // layer that begins to install in between sets it first and silences the repeat.
    PlayHint("HINT_M03_17");
    M03SetMusicLevel(0.2f);
    StartTimer("Timer_Hint17b", s.hintTimes[kHint17b]);
    return true;
  }
  if (M03Same(name, "Timer_Hint21")) {
    if (s.once[kHint21Done]) return true;
    // The flag is spent before the hotel is looked at: if it is not burning at this moment, the
    // hint is lost and will not be tried again.
    s.once[kHint21Done] = true;
    const EGenericObject* hotel = M03Find(s.burningHotel);
    if (hotel != nullptr && hotel->IsBurning()) {
      PlayHint("HINT_M03_21");
      M03SetMusicLevel(0.3f);
    }
    return true;
  }
  return false;
}

bool EMission03::OnSceneTimer(const char* name) {
  State& s = mState;
  if (M03Same(name, kM03TimerIntroStart)) {
    if (EScene* scene = EScene::Get()) scene->StartCameraFlight("cutscene", s.introCamSpeed * kM03UnitsPerMetre, 0.0f);
    // Without this state the end of the flight would be ignored by OnCameraMoveFinished, and the
    // intro would never reach EndIntroCutscene.
    s.cutsceneState = kM03SceneIntroFlight;
    return true;
  }
  if (M03Same(name, kM03TimerCabinCountdown)) {
    // The player wins this race through personJumped, set when the person's jump ends or when a
    // jump pad blow-up starts. The countdown then passes without a cut-scene.
    if (!s.personJumped) StartCabinCutscene();
    return true;
  }
  if (M03Same(name, kM03TimerCabinDrop)) {
    if (!s.cabinCutsceneRunning) return true;
    // The person may still have jumped while the camera was travelling, in which case the cabin
    // stays up. The closing timer below starts either way, or the scene would never end.
    if (!s.personJumped) DropCabin();
    StartTimer(kM03TimerCabin, s.cabinDuration);
    return true;
  }
  if (M03Same(name, kM03TimerCabin)) {
    if (!s.cabinCutsceneRunning) return true;
    EndLetterbox(0.0f);
    if (GameCamera* camera = GetCameraController()) camera->EndCutscene(true, s.cabinTransitionTime);
    // The camera now travels back for cabinTransitionTime, and this state turns the end of that
    // journey into hint 14.
    s.cutsceneState = kM03SceneCabinBack;
    s.cabinCutsceneRunning = false;
    return true;
  }
  if (M03Same(name, kM03TimerDust)) {
    StartEffectsOf(s.dust);
    if (const EGenericObject* hotel = M03Find(s.burningHotel)) {
      const eng::Vec3 at = hotel->mPosition;
      PlayOnce(kM03BeforeBreakdownSound, &at);
    }
    // The timer renews itself with a fresh random delay, so the dust and the warning sound do not
    // fall into a rhythm. It goes on until StartHotelCutscene removes it.
    StartTimer(kM03TimerDust, RandomFloatInRange(s.minDustRestart, s.maxDustRestart));
    return true;
  }
  for (int phase = 0; phase < 5; ++phase) {
    if (!M03Same(name, kM03TimerPhases[phase])) continue;
    // The phase timers count from 0 here and phase 1 has no timer, because the camera's arrival
    // starts it. Timer_CSPhase1 therefore leads to HotelPhase(2) and Timer_CSPhase5 to
    // HotelPhase(6).
    HotelPhase(phase + 2);
    return true;
  }
  return false;
}

// =============================================================================================
// Commands and the hints they make unnecessary
// =============================================================================================

void EMission03::OnAfterCommand(const char* command, EGenericObject* unit, EGenericObject* target) {
  (void)unit;
  if (command == nullptr) return;
  // Giving the command is enough: whoever sends the dog has no more need of being told how,
  // whatever comes of the order.
  bool* once = mState.once;
  if (M03Same(command, "SendDog") && !once[kHint03Done]) {
    once[kHint02Done] = true;
    once[kHint03Done] = true;
  } else if (M03Same(command, "Extinguish") && !once[kHint05Done] && target != nullptr &&
             target->GetId() == mState.blockingCar) {
    // Both flags go together, since hint 5 follows from hint 4. Putting out some other object
    // leaves the two hints alive, because the branch asks for the blocking car.
    once[kHint04Done] = true;
    once[kHint05Done] = true;
  } else if (M03Same(command, "GetJumppad") && !once[kHint12Done]) {
    once[kHint12Done] = true;
  } else if (M03Same(command, "UseJumppad") && !once[kHint13Done]) {
    once[kHint13Done] = true;
  }
}

// Any lift counts, whatever hung on the crane, as the hint is about knowing how to use it.
void EMission03::OnCraneLiftEnd(EGenericObject* object) {
  (void)object;
  mState.once[kHint09Done] = true;
}

void EMission03::OnPullEnd(EGenericObject* object) {
  (void)object;
  mState.once[kHint10Done] = true;
  mState.once[kHint11Done] = true;
}

bool EMission03::OnCutsceneEnd() {
  // A reference into the saved state, so setting it below keeps the new-unit messages from coming
  // again after a later cut-scene.
  bool& done = mState.once[kNewUnitMessageDone];
  if (done) return true;
  done = true;
  // German has a single supervisor message here, the other languages two hints in a row. The
  // function returns true on each path.
  if (s_language.GetWString() == BLWString(u"de")) {
    PlaySupervisorMessage("HINT_M03_NEW_UNIT_01");
  } else {
    PlayHint("HINT_M03_NEW_UNIT_01");
    PlayHint("HINT_M03_NEW_UNIT_02");
  }
  return true;
}

// =============================================================================================
// Gas and power
// =============================================================================================

void EMission03::SwitchGasOff() {
  State& s = mState;
  s.gasOff = true;
  // Clearing the flag takes the switch out of use, so the steps below are not meant to run a
  // second time.
  if (EGenericObject* gasSwitch = M03Find(s.gasSwitch)) gasSwitch->ClearFlag(OF_USABLE);
  // The fires are kept and just lose their heat. The list holds plain actors, so the kind is
  // tested before the cast to EFireObject.
  if (EGenericObject* pipe = M03Find(s.gasPipe))
    for (Actor* actor : pipe->mFireObjects)
      if (actor != nullptr && actor->GetKind() == AK_FIRE_OBJECT) static_cast<EFireObject*>(actor)->mHeat = 0.0f;
  StopGasSound();
  // The gas is off for the units only once this area is gone; until then it would go on injuring
  // persons and blowing up vehicles.
  M03RemoveTrigger(kM03GasArea);
  s.once[kHint07Done] = true;
  s.once[kHint08Done] = true;
}

void EMission03::SwitchPowerOff() {
  State& s = mState;
  s.powerOff = true;
  if (EGenericObject* powerSwitch = M03Find(s.powerSwitch)) powerSwitch->ClearFlag(OF_USABLE);
  if (EGenericObject* sparks = M03Find(s.sparks)) {
    if (EScene* scene = EScene::Get()) scene->RemoveGenericObject(sparks);
    // Forgets the removed object, so later lookups stop at the -1 test instead of searching for an
    // identifier that has left the scene.
    s.sparks = -1;
  }
  M03RemoveTrigger(kM03PowerArea);
  s.once[kHint19Done] = true;
  s.once[kHint20Done] = true;
}

// Where a finished use takes effect. OnActionStart has already set how long the use of either
// switch lasts.
void EMission03::OnObjectUsed(EGenericObject* user, EGenericObject* object) {
  (void)user;
  if (object == nullptr) return;
  if (object->GetId() == mState.gasSwitch)
    SwitchGasOff();
  else if (object->GetId() == mState.powerSwitch)
    SwitchPowerOff();
}

void EMission03::OnTrigger(const char* triggerName, EGenericObject* object) {
  if (object == nullptr || triggerName == nullptr) return;
  State& s = mState;
  const bool gas = M03Same(triggerName, kM03GasArea);
  const bool power = M03Same(triggerName, kM03PowerArea);
  // Other triggers of the mission end here. From this line on, "not gas" means power, and the
  // choices below rely on it.
  if (!gas && !power) return;
  // Gas and power have a flag each, so the first victim in either area brings its own hint, and
  // later victims in the same area bring none.
  bool& hintDone = s.once[gas ? kGasAreaHintDone : kPowerAreaHintDone];
  const char* hint = gas ? "HINT_M03_06" : "HINT_M03_18";
  if (object->GetKind() == AK_PERSON) {
    EPerson* person = ToPerson(object);
    if (person == nullptr) return;
    if (person->IsEngineer()) {
      // An engineer in the gas runs to the switch once; its queued tag keeps it from being sent
      // again. The power does not harm an engineer.
      EGenericObject* gasSwitch = M03Find(s.gasSwitch);
      // The test asks for the action class and not for the tag's text, so any queued tag action
      // holds the engineer back from a new run.
      if (gas && gasSwitch != nullptr && !person->HasAction(EActionTag::kClassName)) {
        person->MoveToObject(APM_REPLACE, gasSwitch, kM03UseApproach, 0, 50, 200);
        // Appended behind the move, the tag stays queued while the engineer is walking. The order
        // matters: the move is queued with APM_REPLACE.
        person->PushAction<EActionTag>(APM_APPEND, kM03RunawayTag);
      }
      // Engineers leave before the hint and the injury, in both areas and even when the switch is
      // missing.
      return;
    }
    // Somebody already injured is left alone, so lying in the area does not add injury upon
    // injury.
    if (person->GetInjuryState() != 0) return;
    if (!hintDone) {
      hintDone = true;
      PlayHint(hint);
    }
    if (gas) M03SetMusicLevel(0.1f);
    person->Injure(1, true, -1);
  } else if (object->GetKind() == AK_VEHICLE && !object->IsWrecked()) {
    if (!hintDone) {
      hintDone = true;
      PlayHint(hint);
    }
    // Wrecks were ruled out above; otherwise a burnt-out vehicle in the area could explode once
    // more.
    object->Explode();
  }
}

// =============================================================================================
// Actions: switch times, the blocked area, the bridge, the jump pad
// =============================================================================================

int32_t EMission03::OnActionStart(const char* className, EActionInfo* info) {
  if (className == nullptr || info == nullptr) return 0;
  State& s = mState;
  if (M03Same(className, "EActionUse")) {
    const int32_t target = M03TargetId(info);
    // A negative time means that the target is neither switch, and the action then keeps the
    // duration it came with.
    float time = -1.0f;
    if (target != -1 && target == s.gasSwitch) time = s.useTimeGas;
    if (target != -1 && target == s.powerSwitch) time = s.useTimePower;
    // The use action hands out its time's address in slot 3.
    if (time >= 0.0f)
      if (const void* duration = info->GetPointer(3)) *static_cast<float*>(const_cast<void*>(duration)) = time;
  } else if (M03Same(className, "EActionInstall")) {
    // The hint is dropped as soon as the bridge layer starts; the area behind the bridge is opened
    // later, in OnActionEnd, when the bridge stands.
    if (M03IsBridgeLayer(info->owner)) s.once[kHint17Done] = true;
  } else if (M03Same(className, "EActionJumppadBlowup")) {
    // Set at the start of the blow-up, so a countdown that ends from now on no longer begins the
    // cabin scene.
    s.personJumped = true;
  } else if (M03Same(className, "EActionJumpOnPad")) {
    if (info->owner != nullptr && info->owner->GetId() == s.cabinPerson) info->owner->SetPlacement(kM03CabinPlacement);
  }
  return 0;
}

void EMission03::ReleaseBlockedArea() {
  State& s = mState;
  // Objects that have vanished meanwhile are skipped. The list is emptied afterwards, so repeated
  // calls find nothing left to unlock.
  for (int32_t id : s.blockedArea)
    if (EGenericObject* object = M03Find(id)) object->ClearFlag(kLockBit);
  s.blockedArea.clear();
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  if (Actor* zone = scene->FindVirtualObjectByName(kBlockedArea)) scene->RemoveVirtualObject(zone);
}

void EMission03::ReleaseRightHand() {
  State& s = mState;
  for (int32_t id : s.rightHand)
    if (EGenericObject* object = M03Find(id)) object->ClearFlag(kLockBit);
  s.rightHand.clear();
}

int32_t EMission03::OnActionEnd(const char* className, EActionInfo* info) {
  if (className == nullptr || info == nullptr) return 0;
  State& s = mState;
  if (M03Same(className, "EActionLoadUp") || M03Same(className, "EActionLiftWithCrane")) {
    const EGenericObject* target = M03Target(info);
    if (target == nullptr) return 0;
    // The blocking car taken away, or gone from the map some other way.
    if (target->GetId() == s.blockingCar || M03Find(s.blockingCar) == nullptr) s.blockingCar = -1;
    // With the car gone this runs after each later load or crane lift that has a target, and then
    // meets an empty list.
    if (s.blockingCar == -1) ReleaseBlockedArea();
  } else if (M03Same(className, "EActionInstall")) {
    const auto* vehicle = dynamic_cast<const EVehicle*>(info->owner);
    if (vehicle == nullptr || vehicle->GetVehicleTypeCode() != kM03BridgeLayerType) return 0;
    const auto* bridge = dynamic_cast<const EVehicleFunctionBLF*>(vehicle->GetFunction());
    // An install action can end without a bridge, so the built flag decides. Until it is set, the
    // right-hand part stays locked.
    if (bridge != nullptr && bridge->mBridgeBuilt) ReleaseRightHand();
  } else if (M03Same(className, "EActionJumpOnPad")) {
    EPerson* person = ToPerson(info->owner);
    // Others may use the pad too, but only the cabin's own person counts as rescued and earns the
    // achievement.
    if (person == nullptr || person->GetId() != s.cabinPerson) return 0;
    s.personJumped = true;
    person->ReleaseLock();
    person->SetBehaviour(2);
    // Unlocked and shown through the shared step, so that the mission's observer hears the popup.
    if (!GetMissionAchievements().IsAchieved(kM03CabinAchievement)) UnlockMissionAchievement(kM03CabinAchievement);
  }
  return 0;
}

// =============================================================================================
// The intro
// =============================================================================================

void EMission03::BeginIntroCutscene() {
  State& s = mState;
  // The intro runs in steps: this function waits introWaitOnStart seconds, the timer starts the
  // flight, and the end of the flight calls EndIntroCutscene.
  s.introRunning = true;
  if (GameCamera* camera = GetCameraController()) camera->BeginCutscene(true, true);
  BeginCutscene(0.0f);
  StartEffectsOf(s.introDust);
  StartTimer(kM03TimerIntroStart, s.introWaitOnStart);
}

void EMission03::EndIntroCutscene() {
  State& s = mState;
  EndLetterbox(0.0f);
  if (GameCamera* camera = GetCameraController()) camera->EndCutscene(false, 0.0f);
  // Cleared so that the next camera move to finish is not taken for the intro flight, which would
  // end the intro a second time.
  s.cutsceneState = kM03SceneNone;
  s.introRunning = false;
  // The objectives appear only now, after the flight.
  AddObjectives();
  Game::HideInfoBar();
  Game::HideNavigator();
}

void EMission03::OnCameraMoveFinished() {
  State& s = mState;
  switch (s.cutsceneState) {
    case kM03SceneIntroFlight:
      EndIntroCutscene();
      break;
    case kM03SceneCabinCamera:
      // The fall is timed from the camera's arrival, so the player is looking at the cabin when it
      // drops. Clearing the state afterwards keeps another move from starting this timer twice.
      StartTimer(kM03TimerCabinDrop, s.cabinDropTime);
      s.cutsceneState = kM03SceneNone;
      break;
    case kM03SceneCabinBack:
      // The state stays: a later move that ends here plays the hint again.
      PlayHint("HINT_M03_14");
      break;
    case kM03SceneHotelCamera:
      // HotelPhase(1) clears the state itself, so the collapse cannot be started again by a later
      // camera move.
      HotelPhase(1);
      break;
    default:
      break;
  }
}

// =============================================================================================
// The cabin
// =============================================================================================

void EMission03::StartCabinCutscene() {
  State& s = mState;
  s.cabinCutsceneRunning = true;
  // It is too late for the jump pad once the scene runs, so both of its hints are cancelled.
  s.once[kHint12Done] = true;
  s.once[kHint13Done] = true;
  M03SetMusicLevel(0.5f);
  if (GameCamera* camera = GetCameraController()) camera->BeginCutscene(true, false);
  BeginCutscene(0.0f);
  if (EScene* scene = EScene::Get()) scene->PlayCameraPoint(BLString("gondelcamera"), s.cabinTransitionTime, true, false);
  s.cutsceneState = kM03SceneCabinCamera;
}

void EMission03::DropCabin() {
  State& s = mState;
  if (EPerson* person = ToPerson(M03Find(s.cabinPerson))) {
    // The person is taken out of the house first, because the cabin is hidden at the end of this
    // function and the injured person has to remain in the scene.
    person->SetOpenHouse(nullptr);
    person->SetPlacement(kM03CabinPlacement);
    person->Injure(3, false, -1);
    // Written after Injure so that this value is the one that stands. With cabinInjureEnergy at
    // 0.25 and a maximum life of 100, the person is left with 25.
    person->mLife = s.cabinInjureEnergy * person->mMaxLife;
  }
  if (EGenericObject* cabin = M03Find(s.cabinHouse)) cabin->Hide();
}

// =============================================================================================
// The burning hotel and its collapse
// =============================================================================================

void EMission03::OnObjectDestroyed(EGenericObject* object) {
  if (object == nullptr || object->GetId() != mState.burningHotel) return;
  // The warning is for units in danger, so an empty hotel area brings neither the hint nor the
  // change of music.
  if (M03Contents(kM03HotelArea).empty()) return;
  PlayHint("HINT_M03_22");
  M03SetMusicLevel(0.4f);
}

void EMission03::OnObjectExploded(EGenericObject* object) {
  if (object == nullptr || object->GetId() != mState.burningHotel) return;
  PlayHint("HINT_M03_23");
  StartHotelCutscene();
}

void EMission03::StartHotelCutscene() {
  State& s = mState;
  // The flag holds from here until phase 6, so a second explosion cannot restart the scene while
  // the phases are running.
  if (s.hotelCutsceneRunning) return;
  s.hotelCutsceneRunning = true;
  // This timer renews itself, so it has to be removed by name; otherwise dust and warning sounds
  // would continue through the collapse.
  mTimers.Remove(kM03TimerDust);
  // Hidden and not removed: IsRuinPending later recognises the finished collapse by the hotel that
  // still exists but is hidden.
  if (EGenericObject* hotel = M03Find(s.burningHotel)) hotel->Hide();
  if (EGenericObject* collapse = M03Find(s.collapseModel)) {
    collapse->SetBurnState(4, false);
    collapse->Show();
    // The parts are objects of their own, so each one is shown separately along with the model.
    for (int32_t child : collapse->mOwnedObjectIDs)
      if (EGenericObject* part = M03Find(child)) part->Show();
  }
  if (GameCamera* camera = GetCameraController()) camera->BeginCutscene(true, false);
  BeginCutscene(0.0f);
  if (EScene* scene = EScene::Get()) scene->PlayCameraPoint(BLString("hotelcamera"), s.hotelTransitionTime, true, false);
  s.cutsceneState = kM03SceneHotelCamera;
}

void EMission03::HotelPhase(int phase) {
  State& s = mState;
  GameCamera* camera = GetCameraController();
  // A missing collapse model skips only the work that needs it: the phases still chain to the
  // end, so the cut-scene always closes.
  EGenericObject* collapse = M03Find(s.collapseModel);
  switch (phase) {
    case 1:
      // The camera has arrived, and a further move that ends during the phases must not begin the
      // collapse anew.
      s.cutsceneState = kM03SceneNone;
      if (collapse != nullptr) {
        const eng::Vec3 centre = collapse->mPosition;
        for (int32_t id : s.pieces[0]) {
          EGenericObject* piece = M03Find(id);
          if (piece == nullptr) continue;
          piece->EnablePhysics();
          eng::Vec3 away = piece->mPosition - centre;
          const float length = away.Length();
          // Brings the push to length 1: a piece 30 and 40 units off the centre has a length of
          // 50, a direction of 0.6 and 0.8, and gets 30000 and 40000. A piece exactly at the
          // centre gets no push, which avoids dividing by zero.
          away = length > 0.0f ? away * (1.0f / length) : eng::Vec3{0.0f, 0.0f, 0.0f};
          eng::Vec3 at = piece->mPosition;
          // The force is applied 1000 units, or 20 metres, above the piece's own position, not at
          // the position itself.
          at.z += kM03CollapseLift;
          piece->ApplyForce(0, away * kM03CollapseImpulse, at);
        }
      }
      StartEffectsOf(s.waves[0]);
      if (camera != nullptr) camera->Shake(kM03CollapseShakeSeconds, kM03CollapseShakeStrength, true);
      PlayOnce(kM03Breakdown2Sound, nullptr);
      break;
    case 2:
      for (int32_t id : s.pieces[1])
        if (EGenericObject* piece = M03Find(id)) piece->EnablePhysics();
      StartEffectsOf(s.waves[1]);
      break;
    case 3:
      for (int32_t id : s.pieces[2])
        if (EGenericObject* piece = M03Find(id)) piece->EnablePhysics();
      StartEffectsOf(s.waves[2]);
      PlayOnce(kM03BreakdownSound, nullptr);
      break;
    case 4:
      if (collapse != nullptr) collapse->ReleasePhysics();
      StartEffectsOf(s.waves[3]);
      break;
    case 5:
      StartEffectsOf(s.waves[4]);
      if (camera != nullptr) camera->StopShake();
      PlayOnce(kM03CeilingSound, nullptr);
      break;
    case 6:
      // The black screen; the ruin replaces the hotel under it (OnLetterboxEnd).
      s.hotelCutsceneRunning = false;
      // The running flag is already down at this point, as IsRuinPending demands. Without a camera
      // there is no black screen whose end could bring the ruin, so it is shown directly.
      if (camera != nullptr) {
        camera->StartLetterbox(0.0f, true, s.hotelEndBlackTime);
        camera->EndCutscene(false, 0.0f);
      } else {
        ShowRuin();
      }
      // Leaves without starting a timer: phase 6 is the last, and the line after the switch would
      // read entry 5 of a table that ends at 4.
      return;
    default:
      return;
  }
  StartTimer(kM03TimerPhases[phase - 1], s.hotelPhaseTimes[phase - 1]);
}

bool EMission03::IsRuinPending() const {
  const EGenericObject* hotel = M03Find(mState.burningHotel);
  // All three conditions are needed. After the intro the hotel is still visible, during the phases
  // the running flag is set, and after ShowRuin the identifier is -1, so each of these gives
  // false.
  return !mState.hotelCutsceneRunning && hotel != nullptr && hotel->IsHidden();
}

void EMission03::OnLetterboxEnd() {
  // The other cut-scenes' bars end here too: only the collapse's black screen brings the ruin.
  if (IsRuinPending()) ShowRuin();
}

void EMission03::ShowRuin() {
  State& s = mState;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  // The hotel has gone: the ruin step comes once.
  s.burningHotel = -1;
  // The collapse model and its loose pieces leave the scene while the screen is black, before the
  // ruin is shown in their place.
  if (EGenericObject* collapse = M03Find(s.collapseModel)) scene->RemoveGenericObject(collapse);
  s.collapseModel = -1;
  for (std::vector<int32_t>& list : s.pieces) {
    for (int32_t id : list)
      if (EGenericObject* piece = M03Find(id)) scene->RemoveGenericObject(piece);
    list.clear();
  }
  // The area is searched only now, so units that got out before the black screen survive. Each
  // identifier is looked up again, because an earlier round may have removed its object.
  for (int32_t id : M03Contents(kM03HotelArea)) {
    EGenericObject* object = M03Find(id);
    if (object == nullptr) continue;
    if (EPerson* person = ToPerson(object)) {
      person->Kill(0, -1);
      // The death is counted by hand next to Kill, and the person then leaves the scene, so no
      // body lies in the ruin.
      AddToCounter("Person deaths", 1);
      scene->RemoveGenericObject(person);
    } else if (auto* vehicle = dynamic_cast<EVehicle*>(object)) {
      if (!vehicle->IsWrecked()) vehicle->TurnIntoWreck();
    }
  }
  if (EGenericObject* ruin = M03Find(s.ruin)) ruin->Show();
  for (int32_t id : s.debris) {
    if (EGenericObject* debris = M03Find(id)) {
      debris->Show();
      debris->StartEffects();
    }
  }
  // The debris stays in the scene; only the list is given up, as nothing has to be shown a second
  // time.
  s.debris.clear();
}

// =============================================================================================
// Sounds
// =============================================================================================

void EMission03::PlayOnce(const char16_t* url, const eng::Vec3* position) {
  ESoundSystem* sounds = ESoundSystem::Get();
  if (sounds == nullptr) return;
  // A position makes the sound come from that place, as with the dust at the hotel. The collapse
  // sounds pass null and play without one.
  if (position != nullptr)
    sounds->PlaySample3D(url, position->x, position->y, position->z, false);
  else
    sounds->PlaySample2D(url, false);
}
