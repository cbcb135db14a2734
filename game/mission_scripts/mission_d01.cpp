/*
 * Runs a mission about three laboratories and their terminals, from its start to its result. At
 * the start it reads the tuning, counts the squad, finds the named objects and begins the intro
 * flight; the objectives follow in OnGameStarted, and UpdateObjectives does nothing before that.
 * From then on the event methods only change counters and flags in mState, and UpdateObjectives
 * turns these into solved objectives, failure or success. Laboratories and terminals are kept as
 * identifiers in slots 0 to 2, and the same slot means that they belong together. Losses count
 * down supply counters, and a counter that runs out sends a replacement.
 */
#include "game/mission_scripts/mission_d01.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "audio/music.h"
#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "game/actors/virtual_object.h"
#include "game/missions/game_camera.h"
#include "game/missions/mission_host.h"
#include "game/missions/mission_record.h"
#include "game/missions/mission_services.h"
#include "game/objects/actor.h"
#include "game/objects/generic_object.h"
#include "game/objects/generic_object_flags.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"

namespace {

// The chainsaw, the equipment that cuts.
constexpr uint32_t kD01CuttingEquipment = 4;
// A rope-rescue helicopter's function type.
constexpr int32_t kD01RopeHelicopter = 102;
// The burn state of an object burnt out.
constexpr int32_t kD01BurntOut = 4;

// Without a music player the call does nothing, so the mission logic need not care whether there
// is one.
void D01SetMusicLevel(float level) {
  if (MusicPlayer* music = MusicPlayer::Get()) music->SetLevel(level);
}

// A null name matches nothing, not even another null.
bool D01Named(const char* a, const char* b) {
  return a != nullptr && b != nullptr && BLAnsiCompareNoCase(a, b) == 0;
}

// The object's name begins with the prefix (case-blind).
bool D01NameBegins(const EGenericObject* object, const char* prefix) {
  // A null object simply does not match. OnActionStart relies on this and uses the object without
  // a further test once the name has matched.
  if (object == nullptr) return false;
  // The local string keeps the text alive for as long as the pointer into it is used.
  const BLString name = object->GetName();
  const char* text = name.GetText();
  const size_t length = std::strlen(prefix);
  if (text == nullptr || std::strlen(text) < length) return false;
  // The casts matter: std::tolower is undefined for negative values other than EOF, which a plain
  // char above 127 can give.
  for (size_t i = 0; i < length; ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

// The object an action's first slot names: the object itself or its identifier.
EGenericObject* D01SlotObject(const EActionInfo& info) {
  // The direct reference is tried first, and the identifier in the same slot only when there is
  // none.
  if (EGenericObject* object = info.GetObject(1)) return object;
  EScene* scene = EScene::Get();
  return scene != nullptr ? scene->FindGenericObject(info.GetInt(1)) : nullptr;
}

// Negative identifiers mark an empty slot and give null without a search.
EGenericObject* D01Find(int32_t id) {
  EScene* scene = EScene::Get();
  return scene != nullptr && id >= 0 ? scene->FindGenericObject(id) : nullptr;
}

}  // namespace

// =============================================================================================
// Save data
// =============================================================================================

void EMissionD01::State::Visit(MissionRecord& record) {
  // Lists the stored values in the order in which they lie in the save data. A value added in the
  // middle, moved or removed shifts everything after it, and stored games then no longer match.
  // The lengths of the arrays are part of this layout too.
  record.Bool(objectivesCreated);
  record.Int(failReason);
  record.Bool(laboratoryLost);
  record.Bool(terminalLost);
  record.Int(burningHousesLimit);
  record.Int(deadCiviliansLimit);
  record.Int(deadSquadLimit);
  for (float& time : hintTimes) record.Float(time);
  record.Float(firePlaneRecharge);
  for (bool& played : hintPlayed) record.Bool(played);
  for (int32_t& counter : supply) record.Int(counter);
  record.Bool(ambulanceSupplyDone);
  record.Bool(decontaminationSupplyDone);
  // The flags are listed by address, since the record needs the fields themselves and not copies
  // of their values.
  for (bool* flag : {&hint02Done, &hint13Done, &hint14Done, &hint15Done, &hint0708Done, &firePlaneReady})
    record.Bool(*flag);
  record.Int(hint10Threshold);
  record.Int(hint11Threshold);
  record.Int(hint17Threshold);
  record.Float(terminalUseTime);
  for (int32_t* value : {&terminalsFound, &terminalsUsed, &injuredAtStart, &contaminated, &decontaminated,
                         &firefighters, &engineers, &hazmatFirefighters, &doctors, &paramedics})
    record.Int(*value);
  for (bool& used : terminalUsed) record.Bool(used);
  for (int32_t& id : laboratories) record.Int(id);
  for (int32_t& id : terminals) record.Int(id);
  record.Int(chemicalArea);
  record.Int(cutscenePhase);
  record.Float(introCameraSpeed);
}

EMissionD01::EMissionD01() = default;

bool EMissionD01::SerializeTo(BLArchive& archive) {
  // The base class's data comes first, and a failure there ends the writing before this mission's
  // part begins.
  if (!EMission::SerializeTo(archive)) return false;
  MissionRecord record(archive, false);
  mState.Visit(record);
  return record.IsGood();
}

bool EMissionD01::SerializeFrom(BLArchive& archive) {
  // On failure the window flags below keep their values, as they are reset only after a complete
  // read.
  if (!ReadMissionStateAside(*this, archive, mState)) return false;
  // The progress window is not stored: a loaded game opens it again once all is solved.
  mProgressClosed = false;
  mProgressWindowOpened = false;
  return true;
}

// =============================================================================================
// Start
// =============================================================================================

void EMissionD01::StartMission() {
  // 1.
  EMission::StartMission();
  if (MusicPlayer* music = MusicPlayer::Get()) music->PlaySoundtrack(kSoundtrack, 0.0f);
  // 2-6.
  ReadTuning();
  // The tuning has to be read by this point: the hint timers take their lengths and the intro its
  // camera speed from it.
  CountSquad();
  FindNamedObjects();
  AddHintTimers();
  StartIntro();
}

void EMissionD01::ReadTuning() {
  State& s = mState;
  // Each entry ties a key of the tuning file to the field that receives its value. The supply
  // values are starting stocks, which CountLoss counts down during play.
  ReadMissionTuning(mInfo, kTuningFile,
                    {MissionTuning::Float("Hint02Time", s.hintTimes[kTime02]),
                     MissionTuning::Float("Hint07Time", s.hintTimes[kTime07]),
                     MissionTuning::Float("Hint08Time", s.hintTimes[kTime08]),
                     MissionTuning::Float("Hint13Time", s.hintTimes[kTime13]),
                     MissionTuning::Float("Hint14Time", s.hintTimes[kTime14]),
                     MissionTuning::Float("Hint15Time", s.hintTimes[kTime15]),
                     MissionTuning::Float("IsFirePlaneReadyTime", s.firePlaneRecharge),
                     MissionTuning::Int("SupplyCounterRTW", s.supply[kSupplyRTW]),
                     MissionTuning::Int("SupplyCounterLFKF", s.supply[kSupplyLFKF]),
                     MissionTuning::Int("SupplyCounterTLF", s.supply[kSupplyTLF]),
                     MissionTuning::Int("SupplyCounterLPF", s.supply[kSupplyLPF]),
                     MissionTuning::Int("SupplyCounterDEKONP", s.supply[kSupplyDEKONP]),
                     MissionTuning::Int("SupplyCounterDoctors", s.supply[kSupplyDoctors]),
                     MissionTuning::Int("SupplyCounterParamedicTeams", s.supply[kSupplyParamedicTeams]),
                     MissionTuning::Int("SupplyCounterFireFighter", s.supply[kSupplyFireFighter]),
                     MissionTuning::Int("SupplyCounterABCFireFighter", s.supply[kSupplyABCFireFighter]),
                     MissionTuning::Int("SupplyCounterEngineer", s.supply[kSupplyEngineer]),
                     MissionTuning::Int("MissionFailNumBurningHouses", s.burningHousesLimit),
                     MissionTuning::Int("MissionFailNumDeadCivilian", s.deadCiviliansLimit),
                     MissionTuning::Int("MissionFailNumDeadSquads", s.deadSquadLimit),
                     MissionTuning::Float("CutsceneIntroCamSpeed", s.introCameraSpeed),
                     MissionTuning::Int("BurningHousesToPlayHint10", s.hint10Threshold),
                     MissionTuning::Int("BurningHousesToPlayHint11", s.hint11Threshold),
                     MissionTuning::Int("DeadPersonToPlayHint17", s.hint17Threshold),
                     MissionTuning::Float("UseTerminalTimeDuration", s.terminalUseTime)});
}

// The first test that holds decides, so a person counts in one kind only. CountSquad adds by this
// function and OnPersonInjured subtracts by it; both must go on using it, or the head counts drift
// apart.
EMissionD01::SquadKind EMissionD01::SquadKindOf(const EPerson& person) {
  if (person.IsFirefighterWithGloves()) return kSquadFirefighter;
  if (person.IsHazmatFirefighter()) return kSquadHazmat;
  if (person.IsDoctor()) return kSquadDoctor;
  if (person.IsParamedic()) return kSquadParamedic;
  if (person.IsEngineer()) return kSquadEngineer;
  return kSquadNone;
}

// Fills the head counts that CurrentFailReason checks. It adds to the counters without resetting
// them, so a second call would count everybody twice.
void EMissionD01::CountSquad() {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  State& s = mState;
  const ActorRegistry& persons = scene->mPersons;
  for (auto* node = persons.First(); node != nullptr; node = persons.Next(node)) {
    const EPerson* person = ToPerson(node->mValue);
    if (person == nullptr) continue;
    switch (SquadKindOf(*person)) {
      case kSquadFirefighter: ++s.firefighters; break;
      case kSquadHazmat: ++s.hazmatFirefighters; break;
      case kSquadDoctor: ++s.doctors; break;
      case kSquadParamedic: ++s.paramedics; break;
      case kSquadEngineer: ++s.engineers; break;
      case kSquadNone: break;
    }
  }
}

// Looks for the prefix followed by 1 to 3 and stores the identifiers in slots 0 to 2.
// OnObjectExploded depends on laboratory and terminal of one number sharing a slot.
void EMissionD01::FindNamedObjects() {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  State& s = mState;
  for (int i = 0; i < 3; ++i) {
    const BLString laboratory = BLString::FromFormat("%s%d", kLaboratoryPrefix, i + 1);
    const BLString terminal = BLString::FromFormat("%s%d", kTerminalPrefix, i + 1);
    // The search runs to the end, so of two laboratories with the same name the later one stays in
    // the slot.
    for (auto* node = scene->mOpenHouses.First(); node != nullptr; node = scene->mOpenHouses.Next(node))
      if (node->mValue != nullptr && D01Named(node->mValue->GetName().GetText(), laboratory.GetText()))
        s.laboratories[i] = node->mValue->GetId();
    for (auto* node = scene->mObjects.First(); node != nullptr; node = scene->mObjects.Next(node)) {
      if (node->mValue == nullptr || !D01Named(node->mValue->GetName().GetText(), terminal.GetText())) continue;
      // Counted only while the slot is empty. Two terminals of the same name thus raise
      // terminalsFound by 1, though the slot ends up with the later one; counting both would set a
      // target that cannot be reached, as only stored terminals count as used.
      if (s.terminals[i] < 0) ++s.terminalsFound;
      s.terminals[i] = node->mValue->GetId();
    }
  }
  // Must come before the contamination below, which does nothing while the area's identifier is
  // negative.
  if (Actor* area = scene->FindVirtualObjectByName(kChemicalArea)) s.chemicalArea = area->GetId();
  if (s.laboratories[0] < 0 && s.laboratories[1] < 0 && s.laboratories[2] < 0)
    BLConsolePrintf("?EMissionD01: the map has no laboratory \"labor1\" to \"labor3\"");
  // Persons who stand in the area at the start are contaminated at once; Tick repeats this for
  // those who enter later.
  ContaminateChemicalArea();
}

void EMissionD01::AddHintTimers() {
  const State& s = mState;
  // The timer for hint 08 is missing here on purpose: OnTimer adds it when the one for hint 07
  // runs out.
  for (int timer : {kTime02, kTime07, kTime13, kTime14, kTime15}) {
    mTimers.Add(kHintTimerNames[timer], 1, s.hintTimes[timer]);
    mTimers.Restart(kHintTimerNames[timer]);
  }
  // Started by the first call of the plane.
  mTimers.Add(kTimerFirePlane, 1, s.firePlaneRecharge);
}

void EMissionD01::StartIntro() {
  // Opens the cut-scene and sends the camera along its path. OnCameraMoveFinished closes it again.
  if (GameCamera* camera = GetCameraController()) camera->BeginCutscene(true, true);
  EMissionCameraFlight flight;
  flight.path = BLString(kCutscenePath);
  flight.value1 = mState.introCameraSpeed;
  flight.value2 = 0.0f;
  flight.Start(true);
  // Marks the flight as the intro, so that its end can be told from that of another camera move.
  mState.cutscenePhase = kPhaseIntro;
}

void EMissionD01::OnCameraMoveFinished() {
  // Ends of other camera moves are ignored. The phase is reset at the end, so the view and the
  // mouse cursor are given back once.
  if (mState.cutscenePhase != kPhaseIntro) return;
  EndLetterbox(0.0f);
  if (GameCamera* camera = GetCameraController()) camera->EndCutscene(false, 0.0f);
  GetMissionHost().ShowMouseCursor();
  mState.cutscenePhase = kPhaseNone;
}

void EMissionD01::OnGameStarted() {
  State& s = mState;
  // Kept as a base for objective 1, which adds the persons injured from the beginning to those
  // injured later.
  s.injuredAtStart = GetCounter("Injured Persons");
  mObjectives.AddWithCounts(kObjective01, GetCounter("Person injuries"), GetCounter("Injured Persons"));
  mObjectives.Add(kObjective02);
  mObjectives.AddWithCounts(kObjective03, s.decontaminated, s.contaminated);
  mObjectives.AddWithCounts(kObjective04, s.terminalsUsed, s.terminalsFound);
  // Set last, since UpdateObjectives changes these objectives by name and may not do so before
  // they exist.
  s.objectivesCreated = true;
}

// =============================================================================================
// Tick, objectives and result
// =============================================================================================

void EMissionD01::PlayHintOnce(int hint, const char* textId) {
  // The range check guards the array of flags. A hint counts as played before it is shown.
  if (hint < 0 || hint >= kHintCount || mState.hintPlayed[hint]) return;
  mState.hintPlayed[hint] = true;
  PlayHint(textId);
}

void EMissionD01::Tick() {
  EMission::Tick();
  const State& s = mState;
  const int32_t burning = GetCounter("Burning Houses");
  // The flag is tested here as well as in PlayHintOnce, because the music level belongs to the
  // first time only; otherwise it would be set again on every tick and override later changes.
  if (burning >= s.hint10Threshold && !s.hintPlayed[kHint10]) {
    PlayHintOnce(kHint10, "HINT_M01D_10");
    D01SetMusicLevel(0.3f);
  }
  // Independent of the test above: when both thresholds are reached in one tick, both hints play
  // and the level ends at 0.4.
  if (burning >= s.hint11Threshold && !s.hintPlayed[kHint11]) {
    PlayHintOnce(kHint11, "HINT_M01D_11");
    D01SetMusicLevel(0.4f);
  }
  ContaminateChemicalArea();
}

// Returns the first reason that holds, so the order decides which one the player is told when
// several apply. 0 means that the mission goes on.
int32_t EMissionD01::CurrentFailReason() {
  const State& s = mState;
  if (s.laboratoryLost) return kFailLaboratory;
  if (s.terminalLost) return kFailTerminal;
  // A limit counts as reached, not exceeded: with 5, the fifth burning house ends the mission.
  if (GetCounter("Burning Houses") >= s.burningHousesLimit) return kFailBurningHouses;
  if (GetCounter("Civil deaths") >= s.deadCiviliansLimit) return kFailDeaths;
  if (GetCounter("Squad deaths") >= s.deadSquadLimit) return kFailDeaths;
  // One missing kind of unit is enough. Engineers matter only while terminals are unused: with 3
  // found and 3 used the mission goes on without them. Hazmat firefighters are counted but not
  // asked for here.
  if (s.firefighters <= 0 || s.doctors <= 0 || s.paramedics <= 0 ||
      (s.engineers <= 0 && s.terminalsUsed < s.terminalsFound))
    return kFailUnitsUsedUp;
  return 0;
}

// Brings the objectives up to date and gives the state of the mission: 0 to go on, 1 for success,
// 2 for failure. Failure is tested before success, so it wins when both apply in the same call.
int32_t EMissionD01::UpdateObjectives() {
  State& s = mState;
  if (!s.objectivesCreated) return 0;
  // 1. The injured cared for.
  const int32_t injuries = GetCounter("Person injuries");
  const int32_t injured = GetCounter("Injured Persons");
  // Cared for are all who were ever injured less those still injured. With 2 injured at the start,
  // 3 injuries since and 1 person still injured, this gives 4 of 5.
  mObjectives.SetCurrent(kObjective01, injuries + s.injuredAtStart - injured);
  mObjectives.SetTarget(kObjective01, injuries + s.injuredAtStart);
  // This objective can open again when somebody is injured later. The solved mark keeps each
  // message to the moment of change instead of every call.
  if (!mObjectives.IsSolved(kObjective01) && injured == 0) {
    PlaySupervisorMessage("HINT_M01D_OBJ_01A");
    mObjectives.SetSolved(kObjective01, true);
    D01SetMusicLevel(0.0f);
  } else if (mObjectives.IsSolved(kObjective01) && injured > 0) {
    PlaySupervisorMessage("HINT_M01D_OBJ_01B");
    mObjectives.SetSolved(kObjective01, false);
    D01SetMusicLevel(0.2f);
  }
  // 2. The fires out.
  if (!mObjectives.IsSolved(kObjective02) && GetCounter("Burning Houses") + GetCounter("Burning Objects") == 0) {
    // Needs burning houses and burning objects to be 0 together. Once solved it stays so; no
    // branch here takes it back.
    PlaySupervisorMessage("HINT_M01D_OBJ_02");
    mObjectives.SetSolved(kObjective02, true);
    D01SetMusicLevel(0.0f);
  }
  // 3. The contaminated decontaminated.
  mObjectives.SetCurrent(kObjective03, s.decontaminated);
  mObjectives.SetTarget(kObjective03, s.contaminated);
  // Equal numbers solve it, 0 and 0 included. A newly contaminated person makes them differ and
  // opens the objective again.
  if (!mObjectives.IsSolved(kObjective03) && s.decontaminated == s.contaminated) {
    PlaySupervisorMessage("HINT_M01D_OBJ_03A");
    mObjectives.SetSolved(kObjective03, true);
  } else if (mObjectives.IsSolved(kObjective03) && s.decontaminated != s.contaminated) {
    PlaySupervisorMessage("HINT_M01D_OBJ_03B");
    mObjectives.SetSolved(kObjective03, false);
  }
  // 4. The terminals used.
  mObjectives.SetCurrent(kObjective04, s.terminalsUsed);
  mObjectives.SetTarget(kObjective04, s.terminalsFound);
  if (!mObjectives.IsSolved(kObjective04) && s.terminalsUsed >= s.terminalsFound) {
    // With no terminal on the map 0 of 0 counts as done, so the objective does not block success.
    PlaySupervisorMessage("HINT_M01D_OBJ_04");
    mObjectives.SetSolved(kObjective04, true);
  }
  // 5. Failure.
  if (const int32_t reason = CurrentFailReason(); reason != 0) {
    // Kept for the two text methods below, which build their text names from it.
    s.failReason = reason;
    D01SetMusicLevel(0.5f);
    return 2;
  }
  // 6. Success once the progress window has been closed. The window opens once: opening it on
  // every tick again would lay it over itself while the player reads it.
  if (mProgressClosed) return 1;
  if (mObjectives.AllSolved()) {
    D01SetMusicLevel(0.6f);
    if (!mProgressWindowOpened) {
      mProgressWindowOpened = true;
      GetMissionHost().ShowOstrelProgress(kProgressPage);
    }
  }
  return 0;
}

BLWString EMissionD01::GetFailReasonText() {
  // Reasons outside the known range, such as 0 before any failure, give a fixed text. The others
  // become a two-digit number: reason 3 ends the name in "FAIL03".
  const int32_t reason = mState.failReason;
  if (reason < kFailLaboratory || reason > kFailUnitsUsedUp) return BLWString(u"UNKNOWN");
  return BLString::FromFormat("HINT_M01D_FAIL%02d", reason).ToWide();
}

BLWString EMissionD01::GetSupervisorFailText() {
  // Works like GetFailReasonText, with the supervisor's own prefix.
  const int32_t reason = mState.failReason;
  if (reason < kFailLaboratory || reason > kFailUnitsUsedUp) return BLWString(u"UNKNOWN");
  return BLString::FromFormat("SUPERV_M01D_FAIL%02d", reason).ToWide();
}

BLWString EMissionD01::GetSupervisorResultText(float personsRating, float damageRating, float timeRating,
                                               float totalRating, float minutes, int32_t points, int32_t medal) {
  (void)personsRating;
  (void)damageRating;
  (void)timeRating;
  (void)minutes;
  (void)points;
  (void)medal;
  // In double precision: a single-precision 0.7 and 0.9 lie just off their decimal values.
  if (static_cast<double>(totalRating) <= 0.7 && GetCounter("Burnt Houses") > 3) return BLWString(u"SUPERV_M01D_RES02");
  // The poor result above needs a low rating and more than 3 burnt houses together. A rating of
  // 0.8, or a low one with 3 burnt houses, gets the general comment below.
  if (static_cast<double>(totalRating) >= 0.9) return BLWString(u"SUPERV_M01D_RES01");
  return GetResultComment(totalRating);
}

// =============================================================================================
// Timed hints and commands
// =============================================================================================

void EMissionD01::OnTimer(const char* name, float seconds) {
  (void)seconds;
  // Each timed hint is held back when its flag shows that the player has already done what it is
  // about. The flags are set by the command, action and decontamination methods.
  State& s = mState;
  if (D01Named(name, kHintTimerNames[kTime02])) {
    if (!s.hint02Done) PlayHint("HINT_M01D_02");
  } else if (D01Named(name, kHintTimerNames[kTime07])) {
    if (!s.hint0708Done) {
      // Hint 08 follows hint 07 and is timed from there: with 60 and 30 it comes 90 after the
      // start. If the matter is settled before hint 07, its timer is never added.
      mTimers.Add(kHintTimerNames[kTime08], 1, s.hintTimes[kTime08]);
      mTimers.Restart(kHintTimerNames[kTime08]);
      PlayHint("HINT_M01D_07");
    }
  } else if (D01Named(name, kHintTimerNames[kTime08])) {
    if (!s.hint0708Done) PlayHint("HINT_M01D_08");
  } else if (D01Named(name, kHintTimerNames[kTime13])) {
    if (!s.hint13Done) PlayHint("HINT_M01D_13");
  } else if (D01Named(name, kHintTimerNames[kTime14])) {
    if (!s.hint14Done) PlayHint("HINT_M01D_14");
  } else if (D01Named(name, kTimerFirePlane)) {
    // Makes the plane available again; the next call in OnAfterCommand clears the flag and starts
    // the timer anew.
    s.firePlaneReady = true;
    PlayHint("HINT_FIREFIGHTINGPLANE_ON");
  } else if (D01Named(name, kHintTimerNames[kTime15])) {
    if (!s.hint15Done) PlayHint("HINT_M01D_15");
  }
}

void EMissionD01::OnAfterCommand(const char* command, EGenericObject* unit, EGenericObject* target) {
  State& s = mState;
  // The plane is sent to a picked position, which is no object: the call counts without one, or
  // the plane would never need to recharge.
  if (D01Named(command, "PickSendFirePlanePosition")) {
    s.hint14Done = true;
    // Only a call while the plane is ready starts the recharge. Calling again during it does not
    // restart the timer, so it cannot be drawn out.
    if (s.firePlaneReady) {
      s.firePlaneReady = false;
      mTimers.Restart(kTimerFirePlane);
    }
    return;
  }
  if (target == nullptr) return;
  // The engineer's order to enter a laboratory settles hints 07 and 08, whether or not he gets
  // inside. Orders to other units leave them open.
  if (D01Named(command, "EnterHouse") && target->GetKind() == AK_OPEN_HOUSE &&
      D01NameBegins(target, kLaboratoryPrefix)) {
    const EPerson* person = ToPerson(unit);
    if (person != nullptr && person->IsEngineer()) s.hint0708Done = true;
  }
}

// =============================================================================================
// Action checks
// =============================================================================================

int32_t EMissionD01::OnActionStart(const char* className, EActionInfo* info) {
  // Looks at an action as it begins. It answers 1 in two cases, an engineer about to enter a
  // burning laboratory and the use of a burning terminal, each with a hint that plays once. All
  // other actions get 0.
  if (className == nullptr || info == nullptr) return 0;
  State& s = mState;
  const EPerson* person = ToPerson(info->owner);
  if (std::strcmp(className, "EActionEnterHouse") == 0) {
    EGenericObject* house = D01SlotObject(*info);
    // Other persons and other houses get 0, as does an engineer while the laboratory is not
    // burning.
    if (person != nullptr && person->IsEngineer() && house != nullptr && house->IsBurning() &&
        D01NameBegins(house, kLaboratoryPrefix)) {
      PlayHintOnce(kHint05, "HINT_M01D_05");
      return 1;
    }
    return 0;
  }
  if (std::strcmp(className, "EActionUse") == 0) {
    EGenericObject* object = D01SlotObject(*info);
    // Also ends here when there is no object, so the lines below can use it without a test.
    if (!D01NameBegins(object, kTerminalPrefix)) return 0;
    if (object->IsBurning()) {
      PlayHintOnce(kHint06, "HINT_M01D_06");
      return 1;
    }
    // The use action hands out its duration's address in slot 3.
    if (const void* duration = info->GetPointer(3))
      *static_cast<float*>(const_cast<void*>(duration)) = s.terminalUseTime;
    return 0;
  }
  if (std::strcmp(className, "EActionUseEquipment") == 0) {
    const EGenericObject* object = D01SlotObject(*info);
    // The start of the cut is enough to settle hint 13, provided the object is one that can be
    // cut.
    if (person != nullptr && person->GetEquipment() == kD01CuttingEquipment && object != nullptr &&
        object->HasFlag(OF_CUTABLE))
      s.hint13Done = true;
    return 0;
  }
  if (std::strcmp(className, "EActionLiftWithRope") == 0 && !s.hint15Done) {
    // Settles hint 15 when the helicopter begins to lift an injured person; a lifted object
    // without injury does not count.
    const EGenericObject* lifted = D01SlotObject(*info);
    if (info->owner != nullptr && info->owner->GetVehicleFunctionType() == kD01RopeHelicopter && lifted != nullptr &&
        lifted->GetInjuryState() > 0)
      s.hint15Done = true;
  }
  return 0;
}

// =============================================================================================
// Terminals, fires and explosions
// =============================================================================================

int EMissionD01::TerminalIndex(int32_t objectId) const {
  // The test for a negative identifier is needed because empty slots hold negative values too, and
  // -1 would otherwise be taken for a terminal.
  for (int i = 0; i < 3; ++i)
    if (objectId >= 0 && mState.terminals[i] == objectId) return i;
  return -1;
}

void EMissionD01::OnObjectUsed(EGenericObject* user, EGenericObject* object) {
  (void)user;
  // A burning terminal does not count as used, even if the use had begun before the fire.
  if (object == nullptr || object->GetKind() != AK_OBJECT || object->IsBurning() ||
      !D01NameBegins(object, kTerminalPrefix))
    return;
  const int index = TerminalIndex(object->GetId());
  // Each terminal counts once towards objective 4. Those without a slot are not part of
  // terminalsFound and so must not count either.
  if (index < 0 || mState.terminalUsed[index]) return;
  mState.terminalUsed[index] = true;
  ++mState.terminalsUsed;
  // Taken away so that the terminal offers no second use. OnObjectExploded also reads this flag to
  // judge whether a laboratory is still needed.
  object->ClearFlag(OF_USABLE);
}

bool EMissionD01::OnObjectIgnited(EGenericObject* object) {
  // Ignition is never refused; the call only serves to react to it. A terminal on fire loses its
  // usable flag, which IsDestructionAllowed can give back.
  if (object == nullptr) return true;
  if (D01NameBegins(object, kTerminalPrefix)) {
    if (object->HasFlag(OF_USABLE)) object->ClearFlag(OF_USABLE);
    PlayHintOnce(kHint18, "HINT_M01D_18");
  } else if (D01NameBegins(object, kLaboratoryPrefix)) {
    // Must come before PlayHintOnce, which sets the flag tested here; the other way round the
    // music would never change.
    if (!mState.hintPlayed[kHint09]) D01SetMusicLevel(0.1f);
    PlayHintOnce(kHint09, "HINT_M01D_09");
  }
  return true;
}

bool EMissionD01::IsDestructionAllowed(EGenericObject* object) {
  // The answer is always true. For terminals the call restores the usable flag that the fire took
  // away, but only if the terminal is not burnt out and has not been used, so a finished terminal
  // does not become usable again.
  if (object == nullptr || !D01NameBegins(object, kTerminalPrefix)) return true;
  const int index = TerminalIndex(object->GetId());
  const bool used = index >= 0 && mState.terminalUsed[index];
  if (object->mObjectState != kD01BurntOut && !object->HasFlag(OF_USABLE) && !used) object->SetFlag(OF_USABLE);
  return true;
}

void EMissionD01::OnObjectExploded(EGenericObject* object) {
  if (object == nullptr) return;
  State& s = mState;
  if (D01NameBegins(object, kTerminalPrefix)) {
    const int index = TerminalIndex(object->GetId());
    // Losing a terminal fails the mission only if it had not been used. One without a slot counts
    // as unused.
    if (index < 0 || !s.terminalUsed[index]) s.terminalLost = true;
    return;
  }
  if (!D01NameBegins(object, kLaboratoryPrefix)) return;
  // The laboratory's own terminal: the one of the same number.
  for (int i = 0; i < 3; ++i) {
    // The loss matters only while the terminal in the same slot can still be used. Once it has
    // been used its flag is gone, and the laboratory may explode without failing the mission.
    if (s.laboratories[i] != object->GetId()) continue;
    const EGenericObject* terminal = D01Find(s.terminals[i]);
    if (terminal != nullptr && terminal->HasFlag(OF_USABLE)) s.laboratoryLost = true;
  }
}

// =============================================================================================
// Contamination
// =============================================================================================

void EMissionD01::ContaminateChemicalArea() {
  // Runs at the start and on every tick, so whoever walks into the area is caught on the next
  // tick. Without an area on the map it does nothing.
  EScene* scene = EScene::Get();
  if (scene == nullptr || mState.chemicalArea < 0) return;
  // static_cast checks nothing itself, so the test of the kind has to come before it.
  auto* area = static_cast<VirtualObject*>(Actor::AsKind(scene->FindVirtualObject(mState.chemicalArea), AK_VIRTUAL_OBJECT));
  if (area == nullptr) return;
  // Refreshes the list of finds that is read below.
  area->CheckObjects(AK_OBJECT | AK_VEHICLE | AK_PERSON);
  // Identifiers first: a contamination tells the mission, which must not see the list change.
  std::vector<int32_t> inside;
  for (Actor* actor : area->GetFoundObjects()) {
    const EPerson* person = ToPerson(actor);
    // Leaving out those already contaminated keeps this from contaminating, and counting, the same
    // person again on every tick.
    if (person != nullptr && !person->IsHazmatFirefighter() && !person->mContaminated[kChemical])
      inside.push_back(person->GetId());
  }
  // Each person is looked up again, so one who has vanished since the list was made is skipped.
  for (int32_t id : inside)
    if (EPerson* person = ToPerson(scene->FindPerson(id))) person->Contaminate(kChemical);
}

void EMissionD01::OnPersonContaminated(EPerson* person, int32_t kind) {
  if (person == nullptr) return;
  // Told before the person's flag of the kind is set.
  if (!person->mContaminated[kChemical]) ++mState.contaminated;
  // Only the player's own people bring up this hint; civilians are counted without it.
  if (kind == kChemical && person->GetRoleType() == PRT_SQUAD) PlayHintOnce(kHint03, "HINT_M01D_03");
}

void EMissionD01::OnPersonDecontaminated(EPerson* person, int32_t kind) {
  (void)person;
  // Only the chemical kind counts towards objective 3. Somebody contaminated and cleaned twice
  // stands as 2 of 2, so the numbers still meet.
  if (kind != kChemical) return;
  ++mState.decontaminated;
  mState.hint02Done = true;
}

// =============================================================================================
// Losses and supply
// =============================================================================================

bool EMissionD01::CountLoss(int supply) {
  // Takes one from a supply counter and returns true only at the step from 1 to 0. Starting from
  // 2, the calls give false, true and then false for good. A counter that starts at 0 never brings
  // a replacement.
  int32_t& counter = mState.supply[supply];
  if (counter <= 0) return false;
  --counter;
  return counter == 0;
}

// An injury first lowers the head count, then may bring hints, and last counts towards a
// replacement. The head counts and the supply counters are separate: the first decide on failure,
// the second on reinforcements.
void EMissionD01::OnPersonInjured(EPerson* person) {
  if (person == nullptr) return;
  State& s = mState;
  // Must use the same classification as CountSquad, so that each injury is taken from the count
  // the person was added to.
  const SquadKind kind = SquadKindOf(*person);
  switch (kind) {
    case kSquadFirefighter: --s.firefighters; break;
    case kSquadHazmat: --s.hazmatFirefighters; break;
    case kSquadDoctor: --s.doctors; break;
    case kSquadParamedic: --s.paramedics; break;
    case kSquadEngineer: --s.engineers; break;
    case kSquadNone: break;
  }
  if (person->GetRoleType() == PRT_SQUAD) PlayHintOnce(kHint00, "HINT_M01D_00");
  if (person->mInjuryReason == IR_CHEMICAL) PlayHintOnce(kHint04, "HINT_M01D_04");
  // The medical service.
  if (person->IsDoctor() && s.supply[kSupplyDoctors] > 0) {
    // Every loss is counted, but the hint and the vehicle come only with the one that empties the
    // counter.
    if (CountLoss(kSupplyDoctors)) {
      PlayHint("HINT_M01D_SUPPLY_06");
      DispatchVehicleOfType(21);
    }
  } else if (person->IsParamedic() && !s.ambulanceSupplyDone && s.supply[kSupplyParamedicTeams] > 0) {
    if (CountLoss(kSupplyParamedicTeams)) {
      // Shared with the first branch of OnVehicleWrecked. Whichever of the two counters runs out
      // first sends the vehicle, and the flag then closes both ways, so only one comes.
      s.ambulanceSupplyDone = true;
      PlayHint("HINT_M01D_SUPPLY_07");
      DispatchVehicleOfType(24);
    }
  }
  // The fire brigade.
  if ((person->IsFirefighterWithGloves() || person->IsFirefighterWithMask()) && CountLoss(kSupplyFireFighter)) {
    // Firefighters with gloves and those with masks draw on the same counter. No flag is needed,
    // because CountLoss returns false once it is empty.
    PlayHint("HINT_M01D_SUPPLY_08");
    DispatchVehicleOfType(7);
  }
  // The hazmat firefighters and the engineers.
  if (person->IsHazmatFirefighter() && !s.decontaminationSupplyDone && s.supply[kSupplyABCFireFighter] > 0) {
    if (CountLoss(kSupplyABCFireFighter)) {
      // Shared in the same way with the branch for type 5 in OnVehicleWrecked.
      s.decontaminationSupplyDone = true;
      PlayHint("HINT_M01D_SUPPLY_09");
      DispatchVehicleOfType(5);
    }
  } else if (person->IsEngineer() && CountLoss(kSupplyEngineer)) {
    PlayHint("HINT_M01D_SUPPLY_10");
    DispatchVehicleOfType(3);
  }
}

void EMissionD01::OnPersonDied(EPerson* person) {
  (void)person;
  // The test of the flag ties the music to the first time the threshold is reached; later deaths
  // leave the level alone.
  if (GetCounter("Person deaths") >= mState.hint17Threshold && !mState.hintPlayed[kHint17]) {
    PlayHintOnce(kHint17, "HINT_M01D_17");
    D01SetMusicLevel(0.2f);
  }
}

void EMissionD01::OnPersonHealthBelow10(EPerson* person) {
  (void)person;
  // Comes once in the mission, for whichever person gets there first.
  PlayHintOnce(kHint16, "HINT_M01D_16");
}

void EMissionD01::OnVehicleWrecked(EGenericObject* vehicle) {
  if (vehicle == nullptr) return;
  State& s = mState;
  // Only the loss of a vehicle that is not civil brings up this hint.
  if (!vehicle->IsCivil()) PlayHintOnce(kHint12, "HINT_M01D_12");
  // Each type below has its own counter, and the replacement sent is of the same type as the
  // wreck. Types not listed are not replaced.
  const int32_t type = vehicle->GetVehicleFunctionType();
  if (type == 24 && !s.ambulanceSupplyDone && s.supply[kSupplyRTW] > 0) {
    if (CountLoss(kSupplyRTW)) {
      // Closes this branch and the paramedics' one in OnPersonInjured together.
      s.ambulanceSupplyDone = true;
      PlayHint("HINT_M01D_SUPPLY_01");
      DispatchVehicleOfType(24);
    }
  } else if (type == 201 && s.supply[kSupplyLFKF] > 0) {
    // Needs no flag of its own: at 0 the condition above no longer holds, so the replacement comes
    // once.
    if (CountLoss(kSupplyLFKF)) {
      PlayHint("HINT_M01D_SUPPLY_02");
      DispatchVehicleOfType(201);
    }
  } else if (type == 8 && s.supply[kSupplyTLF] > 0) {
    if (CountLoss(kSupplyTLF)) {
      PlayHint("HINT_M01D_SUPPLY_03");
      DispatchVehicleOfType(8);
    }
  } else if (type == 11 && s.supply[kSupplyLPF] > 0) {
    if (CountLoss(kSupplyLPF)) {
      PlayHint("HINT_M01D_SUPPLY_04");
      DispatchVehicleOfType(11);
    }
  } else if (type == 5 && !s.decontaminationSupplyDone && s.supply[kSupplyDEKONP] > 0) {
    if (CountLoss(kSupplyDEKONP)) {
      // Closes the hazmat firefighters' branch in OnPersonInjured as well, so the two losses bring
      // one vehicle between them.
      s.decontaminationSupplyDone = true;
      PlayHint("HINT_M01D_SUPPLY_05");
      DispatchVehicleOfType(5);
    }
  }
}
