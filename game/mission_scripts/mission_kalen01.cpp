/*
 * Runs a two-part mission around a burning platform: it sets the scene up, keeps the objectives
 * and the progress figure, and picks the failure and result texts. StartMission reads the tuning
 * first, because the timers and camera flights are built from it, and then sorts the scene's
 * objects by name into lists of identifiers. Those lists, the flags and the flights live in one
 * State record, which Visit both writes and reads, so a loaded game needs no second sorting.
 * UpdateObjectives judges that state together with the base class's counters and answers 2 for a
 * failure, 1 for success and 0 to go on. Progress and hints go through small helpers, and flags in
 * the record keep a reward or hint from being given twice.
 */
#include "game/mission_scripts/mission_kalen01.h"

#include <cstdio>
#include <cstring>

#include "audio/music.h"
#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/pathcheck.h"
#include "game/missions/game_camera.h"
#include "game/missions/mission_achievements.h"
#include "game/missions/mission_host.h"
#include "game/missions/mission_record.h"
#include "game/objects/generic_object_flags.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"

namespace {

bool Kalen01SameName(const char* a, const char* b) {
  return a != nullptr && b != nullptr && BLAnsiCompareNoCase(a, b) == 0;
}

// Unlike Kalen01SameName this respects letter case, and it finds the part anywhere in the name.
bool Kalen01Contains(const char* name, const char* part) {
  return name != nullptr && part != nullptr && std::strstr(name, part) != nullptr;
}

bool Kalen01BeginsWith(const char* name, const char* prefix) {
  return name != nullptr && std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}

void Kalen01SetMusicLevel(float level) {
  if (MusicPlayer* music = MusicPlayer::Get()) music->SetLevel(level);
}

}  // namespace

// The order is shared with the kTimer constants and with the durations in AddTimers. A name moved
// or inserted here alone would give the timers the wrong times.
const char* const EMissionKalen01::kTimerNames[kTimerCount] = {
    "shownewUnitDesciption",    "Hint02StartExtinguish",    "Hint05ShipDropWater",      "TimePlatformBurning",
    "BurningDrillPlatformTimer", "Hint07UseLiftUpWithCrane", "Hint08UsePullWithFF",      "stopblacksmokereffect",
    "showcutscenetimer",        "starthotelactionForPart1", "starthotelactionForPart2", "starthotelactionForPart3",
    "starthotelactionForPart4", "action01",                 "action02",                 "action03",
    "action04",                 "action05",                 "CameraShakeTimer",         "StartSoundEffect1",
    "StartSoundEffect2",        "StartSoundEffect3",        "StartSoundEffect4",        "Hint11StopBlackSmoker",
    "blacksmoker01",            "blacksmoker02",            "blacksmoker03",            "blacksmoker04",
};

// =============================================================================================
// Save data
// =============================================================================================

void EMissionKalen01::State::Visit(MissionRecord& record) {
  // 1.
  record.IntVector(secondWave);
  // The sequence of these calls is the stored form. Since saving and loading both run through it,
  // a field that is moved, added or dropped changes how existing saves are read.
  record.IntVector(drillingFires);
  record.IntVector(firstWave);
  record.Int(platformId);
  record.IntVector(shipCrew);
  record.IntVector(campFires);
  record.Int(teleportAwayId);
  record.Int(teleportToId);
  record.IntVector(sceneOne);
  record.IntVector(sceneTwo);
  for (int32_t& id : hotelAnimations) record.Int(id);
  record.IntVector(sceneTwoFires);
  // 2. Person identifier and life-loss rate (4 + 4 bytes with their tags at the least).
  int32_t count = static_cast<int32_t>(frozenGuests.size());
  record.Int(count);
  if (record.IsReading()) {
    BLArchive& archive = record.GetArchive();
    // After a failed read the count means nothing, so it is taken as zero.
    if (archive.HasFailed()) count = 0;
    // The limit stops a damaged count before memory is reserved for it. At 8 bytes an entry, a
    // file of 8000 bytes can hold at most 1000 guests, so a count of 1001 or a negative one marks
    // the archive as failed.
    if (count < 0 || static_cast<int64_t>(count) > static_cast<int64_t>(archive.GetFileSize() / 8)) {
      BLConsolePrintf("?EMissionKalen01: %d frozen guests do not fit the file", count);
      archive.SetFailed();
      count = 0;
    }
    // When reading, the list is replaced by blank entries that the loop below fills. When writing,
    // it is left alone and the same loop stores it.
    frozenGuests.assign(static_cast<size_t>(count), FrozenGuest{});
  }
  for (FrozenGuest& guest : frozenGuests) {
    record.Int(guest.personId);
    record.Float(guest.lifeLossRate);
  }
  // 3.
  for (std::vector<int32_t>& list : effects) record.IntVector(list);
  for (std::vector<int32_t>& list : smokers) record.IntVector(list);
  // 4-5.
  record.Bool(newUnitHintPlayed);
  record.Bool(newUnitPageShown);
  for (bool& flag : hintPlayed) record.Bool(flag);
  record.Int(campFireHintThreshold);
  // 6.
  for (bool* flag : {&objective2ProgressGiven, &noDrowningProgressGiven, &objective1ProgressGiven, &unusedProgressFlag,
                     &objective2MessagePlayed, &objective2LostMessagePlayed})
    record.Bool(*flag);
  // 7.
  record.Bool(success);
  for (bool& flag : failed) record.Bool(flag);
  // 8.
  record.Int(failureReason);
  record.Bool(partTwoReached);
  record.Bool(smokeTimersStarted);
  record.Int(progress);
  record.Int(campFireLimit);
  record.Float(platformTime);
  record.Int(injuredFirefighters);
  record.Bool(reserveAmbulanceSent);
  // 9. Each flight by its own write and read.
  for (EMissionCameraFlight& flight : flights) {
    // The flights use the archive directly and not through the record, so the loop itself has to
    // stop at the first failure.
    if (!record.IsGood()) break;
    if (record.IsReading())
      flight.Read(record.GetArchive());
    else
      flight.Write(record.GetArchive());
  }
  // 10-11.
  record.Int(cutscenePhase);
  for (BLString& file : soundFiles) record.String(file);
}

EMissionKalen01::EMissionKalen01() = default;

// The base class writes its part first; the mission's own record follows only if that succeeded.
bool EMissionKalen01::SerializeTo(BLArchive& archive) {
  if (!EMission::SerializeTo(archive)) return false;
  MissionRecord record(archive, false);
  mState.Visit(record);
  return record.IsGood();
}

bool EMissionKalen01::SerializeFrom(BLArchive& archive) {
  // A failed load returns before the supply hints and the started flag are touched.
  if (!ReadMissionStateAside(*this, archive, mState)) return false;
  // The supply hints are not part of the record, so a load has to set them again as the start
  // does.
  SetSupplyHints();
  mStarted = true;
  return true;
}

// =============================================================================================
// Start
// =============================================================================================

void EMissionKalen01::StartMission() {
  EMission::StartMission();
  if (MusicPlayer* music = MusicPlayer::Get()) music->PlaySoundtrack(kSoundtrack, 0.0f);
  // This must come before AddTimers and SetFlights, which copy the values it reads. Called later,
  // it would leave the timers and flights with the built-in figures.
  ReadTuning();
  AddTimers();
  SetFlights();
  ClassifyObjects();
  SetSupplyHints();
  GetMissionHost().ShowDerrickProgress(mState.progress);
  if (GameCamera* camera = GetCameraController()) camera->BeginCutscene(true, true);
  mState.flights[kFlightCutscene].Start(true);
  // As long as the phase is not kPhaseNone, UpdateObjectives holds back any failure.
  mState.cutscenePhase = kPhaseIntro;
  mStarted = true;
  // Comes last, once the object lists are filled and the mission counts as started.
  TakeUpEarlyIgnitions();
}

void EMissionKalen01::ReadTuning() {
  Tuning& t = mTuning;
  State& s = mState;
  // The values go to two places. The camp fire figures and the platform time land in State and are
  // saved with the game, while the rest stays in mTuning or in the shake members and is not part
  // of the record.
  const bool opened = ReadMissionTuning(
      mInfo, kTuningFile,
      {MissionTuning::Float("HintNewUnit", t.hintNewUnit), MissionTuning::Float("Hint02StartExtinguish", t.hint02),
       MissionTuning::Float("Hint05ShipDropWater", t.hint05),
       MissionTuning::Float("Hint07UseLiftUpWithCrane", t.hint07),
       MissionTuning::Float("Hint08UsePullWithFF", t.hint08), MissionTuning::Float("Hint11StopBlackSmoker", t.hint11),
       MissionTuning::Int("Hint10NumCampFire", s.campFireHintThreshold),
       MissionTuning::Float("TimePlatformBurning", s.platformTime),
       MissionTuning::Int("MaxCampFireBurning", s.campFireLimit),
       MissionTuning::Float("CSS_CameraStartSpeed", t.cssStartSpeed),
       MissionTuning::Float("CSS_CameraEndSpeed", t.cssEndSpeed),
       MissionTuning::Float("CSH_CameraStartSpeed", t.cshStartSpeed),
       MissionTuning::Float("CSH_CameraEndSpeed", t.cshEndSpeed),
       MissionTuning::Float("CSH_ShowCutsceneTime", t.showCutsceneTime),
       MissionTuning::Float("CSH_StartAnimationPart1", t.startAnimation[0]),
       MissionTuning::Float("CSH_StartAnimationPart2", t.startAnimation[1]),
       MissionTuning::Float("CSH_StartAnimationPart3", t.startAnimation[2]),
       MissionTuning::Float("CSH_StartAnimationPart4", t.startAnimation[3]),
       MissionTuning::Float("CSH_ActionEffect01", t.actionEffect[0]),
       MissionTuning::Float("CSH_ActionEffect02", t.actionEffect[1]),
       MissionTuning::Float("CSH_ActionEffect03", t.actionEffect[2]),
       MissionTuning::Float("CSH_ActionEffect04", t.actionEffect[3]),
       MissionTuning::Float("CSH_ActionEffect05", t.actionEffect[4]),
       MissionTuning::Float("CSH_Goto_CameraStartSpeed", t.gotoStartSpeed),
       MissionTuning::Float("CSH_Goto_CameraEndSpeed", t.gotoEndSpeed),
       MissionTuning::Float("CSH_CameraShake_Start", t.shakeStart),
       MissionTuning::Float("CSH_CameraShake_Duration", mShakeDuration),
       MissionTuning::Float("CSH_CameraShake_Power", mShakeStrength),
       MissionTuning::Float("CSH_ActionSound1", t.actionSound[0]),
       MissionTuning::Float("CSH_ActionSound2", t.actionSound[1]),
       MissionTuning::Float("CSH_ActionSound3", t.actionSound[2]),
       MissionTuning::Float("CSH_ActionSound4", t.actionSound[3])});
  // Without the file all built-in values stay, and the sound files and the second group below are
  // skipped as well.
  if (!opened) return;
  // The sound files are sample paths from data: one that leaves its device is refused.
  for (int i = 0; i < 4; ++i) {
    char key[32];
    std::snprintf(key, sizeof(key), "CSH_ActionSound%d", i + 1);
    // The keys run from "CSH_ActionSound1" to "CSH_ActionSound4" and fill soundFiles[0] to [3]. An
    // empty attribute keeps the file already set.
    const BLString file = mInfo.GetAttribute(key, "soundfile");
    if (file.IsEmpty()) continue;
    // A refused path costs only its own sound: the message names it, the earlier file stays and
    // the loop goes on with the next key.
    if (!BLUrlStaysInDevice(file.GetText())) {
      BLConsolePrintf("?EMissionKalen01: sound file %s of %s leaves its device, %s kept", file.GetText(), key,
                      s.soundFiles[i].GetText());
      continue;
    }
    s.soundFiles[i] = file;
  }
  ReadMissionTuning(mInfo, kTuningFile,
                    {MissionTuning::Float("BS_EndTime", t.blackSmokeEnd), MissionTuning::Float("BS_effect1", t.blackSmoke[0]),
                     MissionTuning::Float("BS_effect2", t.blackSmoke[1]), MissionTuning::Float("BS_effect3", t.blackSmoke[2]),
                     MissionTuning::Float("BS_effect4", t.blackSmoke[3]),
                     MissionTuning::Float("CSBDP_CameraStartSpeed", t.csbdpStartSpeed),
                     MissionTuning::Float("CSBDP_CameraEndSpeed", t.csbdpEndSpeed),
                     MissionTuning::Float("CSBDP_CameraWait", t.csbdpWait)});
}

void EMissionKalen01::AddTimers() {
  const Tuning& t = mTuning;
  // Each duration stands at the place of its name in kTimerNames. The platform time is the one
  // taken from State instead of mTuning.
  const float durations[kTimerCount] = {
      t.hintNewUnit,         t.hint02,          t.hint05,          mState.platformTime, t.csbdpWait,
      t.hint07,              t.hint08,          t.blackSmokeEnd,   t.showCutsceneTime,  t.startAnimation[0],
      t.startAnimation[1],   t.startAnimation[2], t.startAnimation[3], t.actionEffect[0], t.actionEffect[1],
      t.actionEffect[2],     t.actionEffect[3], t.actionEffect[4], t.shakeStart,        t.actionSound[0],
      t.actionSound[1],      t.actionSound[2],  t.actionSound[3],  t.hint11,            t.blackSmoke[0],
      t.blackSmoke[1],       t.blackSmoke[2],   t.blackSmoke[3],
  };
  for (int i = 0; i < kTimerCount; ++i) mTimers.Add(kTimerNames[i], 1, durations[i]);
  // Every timer is registered above, but only these three are restarted at the start of the
  // mission.
  for (int i : {kTimerNewUnit, kTimerHint02, kTimerHint05}) mTimers.Restart(kTimerNames[i]);
}

void EMissionKalen01::SetFlights() {
  const Tuning& t = mTuning;
  // The rows must follow the order of kFlightPaths, because one index picks both the path and the
  // pair of start and end speeds.
  const float speeds[kFlightCount][2] = {{t.cssStartSpeed, t.cssEndSpeed},
                                         {t.cshStartSpeed, t.cshEndSpeed},
                                         {t.gotoStartSpeed, t.gotoEndSpeed},
                                         {t.csbdpStartSpeed, t.csbdpEndSpeed}};
  for (int i = 0; i < kFlightCount; ++i) {
    EMissionCameraFlight& flight = mState.flights[i];
    flight.path = BLString(kFlightPaths[i]);
    flight.value1 = speeds[i][0];
    flight.value2 = speeds[i][1];
  }
}

// Generic objects go through ClassifyObject, while virtual objects are searched only for the two
// teleport points. The lists are appended to without a check for duplicates, so a second run on
// the same State would enter everything twice.
void EMissionKalen01::ClassifyObjects() {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  const ActorRegistry& objects = scene->mGenericObjects;
  for (auto* node = objects.First(); node != nullptr; node = objects.Next(node))
    if (node->mValue != nullptr) ClassifyObject(*node->mValue);
  const ActorRegistry& virtuals = scene->mVirtualObjects;
  for (auto* node = virtuals.First(); node != nullptr; node = virtuals.Next(node)) {
    Actor* actor = node->mValue;
    if (actor == nullptr) continue;
    const char* name = actor->GetName().GetText();
    if (Kalen01SameName(name, kTeleportAway))
      mState.teleportAwayId = actor->GetId();
    else if (Kalen01SameName(name, kTeleportTo))
      mState.teleportToId = actor->GetId();
  }
}

void EMissionKalen01::ClassifyObject(Actor& actor) {
  State& s = mState;
  const BLString narrow = actor.GetName();
  const char* name = narrow.GetText();
  const int32_t id = actor.GetId();
  EScene* scene = EScene::Get();
  // Looked up again as a generic object because the effect calls further down need that type. It
  // may be null, and then only those calls are skipped.
  EGenericObject* object = scene != nullptr ? scene->FindGenericObject(id) : nullptr;
  // The tests down to the two waves do not exclude each other: an object whose name fits several
  // of them is entered in each list.
  if (Kalen01Contains(name, kDrillingFire)) s.drillingFires.push_back(id);
  if (Kalen01Contains(name, kCampFire)) s.campFires.push_back(id);
  if (Kalen01SameName(name, kPlatform)) s.platformId = id;
  if (Kalen01Contains(name, kShipCrew)) s.shipCrew.push_back(id);
  if (Kalen01BeginsWith(name, "s1")) s.sceneOne.push_back(id);
  if (Kalen01BeginsWith(name, "s2")) {
    s.sceneTwo.push_back(id);
    // Everything whose name begins with "s2" is hidden at the start and remembered in sceneTwo.
    actor.Hide();
    if (EPerson* person = ToPerson(&actor)) {
      person->SetFlag(OF_HIDDEN);
      // The rate must be noted before it is set to zero, as the record then holds the only copy. A
      // person losing 0.5 is kept as that identifier with 0.5 and loses nothing through this rate
      // while hidden.
      s.frozenGuests.push_back({id, person->mInjuredLifeDrain});
      person->mInjuredLifeDrain = 0.0f;
    }
  }
  if (Kalen01SameName(name, kFirstWave))
    s.firstWave.push_back(id);
  else if (Kalen01SameName(name, kSecondWave))
    s.secondWave.push_back(id);
  // Shared by the next two loops: an object taken as a hotel animation is not also entered as an
  // action effect.
  bool matched = false;
  for (int i = 0; i < 4 && !matched; ++i) {
    char part[32];
    std::snprintf(part, sizeof(part), "%s_%02d", kHotelAnimation, i + 1);
    if (Kalen01Contains(name, part)) {
      // Each number has a single slot, so of two objects with the same number the later one stays.
      // The suffix "_01" fills slot 0.
      s.hotelAnimations[i] = id;
      matched = true;
    }
  }
  for (int i = 0; i < 5 && !matched; ++i) {
    char part[32];
    std::snprintf(part, sizeof(part), "action%02d", i + 1);
    if (Kalen01Contains(name, part)) {
      s.effects[i].push_back(id);
      if (object != nullptr) {
        // The effects are stopped first so that they begin afresh, and the object is hidden
        // afterwards. "action03" goes to effects[2], which can hold several objects.
        object->StopEffects();
        object->StartEffects();
      }
      actor.Hide();
      matched = true;
    }
  }
  if (Kalen01Contains(name, kSceneTwoFire)) s.sceneTwoFires.push_back(id);
  // This loop ignores the matched flag, so an object already sorted above can be a smoker too. The
  // break keeps it to the first number that fits.
  for (int i = 0; i < 4; ++i) {
    char part[32];
    std::snprintf(part, sizeof(part), "blacksmoker%02d", i + 1);
    if (Kalen01Contains(name, part)) {
      s.smokers[i].push_back(id);
      break;
    }
  }
}

void EMissionKalen01::SetSupplyHints() {
  for (const SupplyRow& row : kSupplyRows) {
    SetSupplyHint(row.key, BLString(row.hint).ToWide());
    // Rows marked kKeepThreshold change only the hint text and leave the threshold as it is.
    if (row.threshold != kKeepThreshold) SetSupplyThreshold(row.key, row.threshold);
  }
}

// =============================================================================================
// Tick and cut-scenes
// =============================================================================================

void EMissionKalen01::Tick() {
  EMission::Tick();
  // The derrick window stays open (the host opens it when it is closed).
  GetMissionHost().ShowDerrickProgress(mState.progress);
  State& s = mState;
  // The help page waits until the hint announcing it has finished, and it needs the console switch
  // to be on. Two locks then keep it from returning: newUnitPageShown, which is saved with the
  // game, and the switch itself, which is not in the record.
  if (s.newUnitHintPlayed && !s.newUnitPageShown && !IsHintPlaying() && zq_showFireDroneHint.GetBool()) {
    zq_showFireDroneHint.SetBool(false);
    s.newUnitPageShown = true;
    ShowUnitHelp(kFireDronePrototype);
  }
}

void EMissionKalen01::ShowUnitHelp(const char* prototype) { GetMissionHost().ShowPrototypeHelp(prototype); }

// =============================================================================================
// Objectives and result
// =============================================================================================

void EMissionKalen01::AddProgress(int32_t percent) {
  // The figure is a plain sum with no upper limit here, so each step must be given only once; the
  // callers guard that with their own flags.
  mState.progress += percent;
  GetMissionHost().ShowDerrickProgress(mState.progress);
}

void EMissionKalen01::PlayHintOnce(int number) {
  // Numbers outside 0 to 11 are ignored, as they would index past the flags. The flag is set
  // before the hint plays, and number 5 asks for "M01_tvkalen_hint05".
  if (number < 0 || number >= 12 || mState.hintPlayed[number]) return;
  mState.hintPlayed[number] = true;
  char id[32];
  std::snprintf(id, sizeof(id), "M01_tvkalen_hint%02d", number);
  PlayHint(id);
}

int32_t EMissionKalen01::CurrentFailureReason() const {
  // The first flag set decides, so the order of the flags is also their priority when several
  // failures hold at once. Zero means none.
  for (int i = 0; i < kFailFlagCount; ++i)
    if (mState.failed[i]) return kFailReasons[i];
  return 0;
}

int32_t EMissionKalen01::UpdateObjectives() {
  State& s = mState;
  // 1-2.
  const int32_t drowning = GetCounter("Drowning");
  const int32_t injuries = GetCounter("Person injuries");
  const int32_t injured = GetCounter("Injured Persons");
  // The target grows with every new injury, and the current value is the target less those still
  // injured. In part one with 2 injuries, both untreated, it shows 7 of 9; once both are treated
  // it shows 9 of 9. Part two adds 6 to each figure.
  const int32_t target = injuries + (s.partTwoReached ? 13 : 7);
  mObjectives.SetCurrent(kObjective02, target - injured);
  mObjectives.SetTarget(kObjective02, target);
  // 3.
  if (mObjectives.IsSolved(kObjective02)) {
    if (injured != 0) mObjectives.SetSolved(kObjective02, false);
  } else if (injured == 0) {
    mObjectives.SetSolved(kObjective02, true);
    if (!s.objective2MessagePlayed) {
      PlaySupervisorMessage("M01_tvkalen_superv_obj02");
      s.objective2MessagePlayed = true;
      s.objective2LostMessagePlayed = false;
    }
    if (!s.objective2ProgressGiven) {
      s.objective2ProgressGiven = true;
      AddProgress(kStepObjective2);
    }
  }
  // 4.
  if (!s.noDrowningProgressGiven && drowning <= 0) {
    s.noDrowningProgressGiven = true;
    AddProgress(kStepNoDrowning);
  }
  // 5-6. Failures wait for the end of a cut-scene and of the achievement popup.
  s.failureReason = CurrentFailureReason();
  // A failure is reported ahead of the success test below. While the popup or a cut-scene holds it
  // back, the flags stay set and a later call reports it.
  if (s.failureReason > 0 && !GetMissionAchievements().IsPopupShown() && s.cutscenePhase == kPhaseNone) {
    Kalen01SetMusicLevel(0.5f);
    return 2;
  }
  // 7.
  if (s.success) return 1;
  // 8.
  if (s.partTwoReached && mObjectives.AllSolved()) {
    MissionAchievements& achievements = GetMissionAchievements();
    // The achievement needs a clean run: the camp fire hint never played, the platform never
    // ignited, and the achievement not yet won. The last test also keeps the popup from opening
    // again on the next call.
    if (!s.hintPlayed[kHintCampFires] && !PlatformEverIgnited() && !achievements.IsAchieved(kAchievement)) {
      achievements.Unlock(kAchievement);
      achievements.ShowPopup(kAchievement);
    }
    // The progress window waits for the popup to close; until then each call leaves here.
    if (achievements.IsPopupShown()) return 0;
    Kalen01SetMusicLevel(0.5f);
    // The window opens once a game (its continue button ends the mission).
    if (!mProgressWindowOpened) {
      // The flag is set before the window is opened. Calls after that still get 0 here, and the
      // mission ends only when the success flag is seen above.
      mProgressWindowOpened = true;
      GetMissionHost().ShowKalenProgress(0);
    }
  }
  return 0;
}

BLWString EMissionKalen01::GetFailReasonText() {
  // Kept for any reason without a text of its own, including 0. Reason 34 is the second variant of
  // reason 3.
  const char* text = "UNKNOWN";
  switch (mState.failureReason) {
    case 1: text = "M01_tvkalen_fail01"; break;
    case 2: text = "M01_tvkalen_fail02"; break;
    case 3: text = "M01_tvkalen_fail03a"; break;
    case 34: text = "M01_tvkalen_fail03b"; break;
    case 4: text = "M01_tvkalen_fail04"; break;
    case 5: text = "M01_tvkalen_fail05"; break;
    case 6: text = "M01_tvkalen_fail06"; break;
    case 7: text = "M01_tvkalen_fail07"; break;
    default: break;
  }
  return BLString(text).ToWide();
}

BLWString EMissionKalen01::GetSupervisorFailText() {
  const char* text = "UNKNOWN";
  switch (mState.failureReason) {
    case 1: text = "M01_tvkalen_superv_fail01"; break;
    case 2: text = "M01_tvkalen_superv_fail02"; break;
    case 3: text = "M01_tvkalen_superv_fail03a"; break;
    case 34: text = "M01_tvkalen_superv_fail03b"; break;
    // Reasons 4 to 7 have separate fail texts above but share one supervisor comment.
    case 4:
    case 5:
    case 6:
    case 7: text = "M01_tvkalen_superv_fail04"; break;
    default: break;
  }
  return BLString(text).ToWide();
}

BLWString EMissionKalen01::GetSupervisorResultText(float personsRating, float damageRating, float timeRating,
                                                   float totalRating, float minutes, int32_t points, int32_t medal) {
  (void)personsRating;
  (void)damageRating;
  (void)timeRating;
  (void)minutes;
  (void)points;
  (void)medal;
  // In double precision: a single-precision 0.9 lies just below 0.9.
  if (static_cast<double>(totalRating) >= 0.9) return BLWString(u"M01_tvkalen_superv_end01");
  if (mState.hintPlayed[kHintCampFires] || PlatformEverIgnited()) return BLWString(u"M01_tvkalen_superv_end02");
  return GetResultComment(totalRating);
}
