/*
 * Runs a mission about two burning towers joined by bridges, from the opening camera flight to the
 * verdict. At the start the tuning is read first, then the map is scanned by object name into ids
 * that the later steps look up, and ice next to fires already burning is melted. Each ignition
 * passes through IsIgnitionAllowed, which melts the matching ice and plays hints that are
 * remembered as given. The objectives are added when the intro ends; until then UpdateObjectives
 * reports nothing. Nearly all of this lives in one State, which is saved and loaded as a whole.
 */
#include "game/mission_scripts/mission07.h"

#include <cstring>
#include <initializer_list>

#include "audio/music.h"
#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/cvar.h"
#include "game/actions/action.h"
#include "game/missions/game_camera.h"
#include "game/missions/mission_achievements.h"
#include "game/missions/mission_host.h"
#include "game/missions/mission_names.h"
#include "game/missions/mission_record.h"
#include "game/missions/objective_list.h"
#include "game/objects/fire_object.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/session/game.h"
#include "game/vehicles/vehicle.h"

namespace {

// Ids are resolved at each use, and null comes back for -1 or without a scene, so callers have to
// test the result.
EGenericObject* Mission07Find(int32_t id) {
  EScene* scene = EScene::Get();
  return scene != nullptr && id != -1 ? scene->FindGenericObject(id) : nullptr;
}

bool Mission07Same(const char* text, const char* name) {
  return text != nullptr && BLAnsiCompareNoCase(text, name) == 0;
}

// The end of the text is tested before the characters, so a text shorter than the prefix fails
// without reading past its end. The text itself must not be null.
bool Mission07StartsWith(const char* text, const char* prefix) {
  for (; *prefix != '\0'; ++text, ++prefix)
    if (*text == '\0' || BLAnsiToLower(*text) != BLAnsiToLower(*prefix)) return false;
  return true;
}

// The bounds test lets ClassifyName probe fixed positions in names of any length.
bool Mission07At(const char* text, size_t length, size_t position, char wanted) {
  return position < length && BLAnsiToLower(text[position]) == BLAnsiToLower(wanted);
}

// Null and empty names both give the zero character, which matches none of the digits compared
// against.
char Mission07Last(const char* name) {
  const size_t length = name != nullptr ? std::strlen(name) : 0;
  return length > 0 ? name[length - 1] : '\0';
}

const char* Mission07Name(const Actor& actor) { return actor.GetName().GetText(); }

}  // namespace

// =============================================================================================
// Save data
// =============================================================================================

void EMission07::State::Visit(MissionRecord& record) {
  // 1.
  for (int32_t& id : objects) record.Int(id);
  // 2.
  for (int list : {kIceT1P1, kIceT1P2, kIceBridge1, kIceT2P1, kIceT2P2, kIceBridge2}) record.IntVector(ice[list]);
  // 3.
  record.Float(hintTutorial01Time);
  record.Float(hint13Time);
  record.Int(injuredAtStart);
  // 4-5.
  for (bool& flag : once) record.Bool(flag);
  for (int32_t& count : reserve) record.Int(count);
  // 6-8.
  record.Int(cutsceneState);
  record.Float(introCameraSpeed);
  record.Float(introWait);
  record.Bool(introRunning);
  // 9-12.
  record.Int(vehiclesAtStart);
  record.Int(vehicleArrivals);
  record.Float(cannonRange);
  record.Bool(objectivesAdded);
  record.Int(deathLimit);
  // 13-14.
  record.IntVector(burned);
  record.Float(achievementTime);
}

EMission07::EMission07() = default;

bool EMission07::SerializeTo(BLArchive& archive) {
  if (!EMission::SerializeTo(archive)) return false;
  MissionRecord record(archive, false);
  // The sequence of calls in Visit is the layout of the saved record, so moving, adding or
  // removing one there changes what a saved game looks like.
  mState.Visit(record);
  return record.IsGood();
}

bool EMission07::SerializeFrom(BLArchive& archive) {
  // Read into a separate State first, so a failed load leaves the running state as it was.
  State loaded;
  if (!ReadMissionStateAside(*this, archive, loaded)) return false;
  // The fail reason is not stored: a loaded game has not failed yet.
  mState = std::move(loaded);
  // Lets the message about a missing tower part appear once more for the loaded game.
  mMissingPartReported = false;
  return true;
}

// =============================================================================================
// Names
// =============================================================================================

EMission07::NameKind EMission07::ClassifyName(const char* name) {
  if (name == nullptr || Mission07Same(name, "Unnamed")) return NameKind::kNone;
  const size_t length = std::strlen(name);
  const char last = Mission07Last(name);
  constexpr size_t kTower = sizeof("bigtower") - 1;
  if (Mission07StartsWith(name, "bigtower")) {
    // The character right after the prefix gives the tower and the last one the part, whatever
    // stands between: "bigtower2_x3" is part 3 of tower 2. Any other digit in either place gives
    // no kind.
    const char tower = length > kTower ? name[kTower] : '\0';
    if (tower == '1') {
      if (last == '1') return NameKind::kTower1Part1;
      if (last == '2') return NameKind::kTower1Part2;
      if (last == '3') return NameKind::kTower1Part3;
    } else if (tower == '2') {
      if (last == '1') return NameKind::kTower2Part1;
      if (last == '2') return NameKind::kTower2Part2;
      if (last == '3') return NameKind::kTower2Part3;
    }
    return NameKind::kNone;
  }
  // Here only the last character counts, and it must be 1 or 2.
  if (Mission07StartsWith(name, "bridge")) {
    if (last == '1') return NameKind::kBridge1;
    if (last == '2') return NameKind::kBridge2;
    return NameKind::kNone;
  }
  // Ice on the towers is named by pattern: "T1P2_4" belongs to part 2 of tower 1. Only a 1 is
  // recognised as such; any other character in its place counts as 2. The letters match in either
  // case.
  if (Mission07At(name, length, 0, 'T') && Mission07At(name, length, 2, 'P') && Mission07At(name, length, 4, '_')) {
    const bool tower1 = name[1] == '1';
    const bool part1 = name[3] == '1';
    if (tower1) return part1 ? NameKind::kIceT1P1 : NameKind::kIceT1P2;
    return part1 ? NameKind::kIceT2P1 : NameKind::kIceT2P2;
  }
  // "B1_3" is ice on the first bridge; any other character than 1 in the second place means the
  // second bridge.
  if (Mission07At(name, length, 0, 'B') && Mission07At(name, length, 2, '_'))
    return name[1] == '1' ? NameKind::kIceBridge1 : NameKind::kIceBridge2;
  return NameKind::kNone;
}

int EMission07::FirePointNumber(const char* name) {
  const size_t length = name != nullptr ? std::strlen(name) : 0;
  // Shorter names cannot hold "walk" and a digit, and the pointer below would start before the
  // text.
  if (length < 5) return 0;
  const char* walk = name + length - 5;
  if (BLAnsiToLower(walk[0]) != 'w' || BLAnsiToLower(walk[1]) != 'a' || BLAnsiToLower(walk[2]) != 'l' ||
      BLAnsiToLower(walk[3]) != 'k')
    return 0;
  const char last = name[length - 1];
  // "walk3" at the end of a name gives 3, while "walk5" gives 0, the answer for anything that is
  // not one of the four points.
  return last >= '1' && last <= '4' ? last - '0' : 0;
}

// =============================================================================================
// Start
// =============================================================================================

void EMission07::StartMission() {
  State& s = mState;
  // 1.
  EMission::StartMission();
  if (MusicPlayer* music = MusicPlayer::Get()) music->PlaySoundtrack(kSoundtrack, 0.0f);
  // 2.
  ReadTuning();
  // 3-5.
  ScanObjects();
  // 6.
  StartTimer(mission07::kTimerTutorialHint01.narrow, s.hintTutorial01Time);
  // Both timers take their length from the tuning, so they can only be started after it has been
  // read.
  StartTimer(mission07::kTimerHint13.narrow, s.hint13Time);
  // 7.
  MeltBurningIce();
  // 8.
  BeginIntro();
}

void EMission07::ReadTuning() {
  State& s = mState;
  // Needed only to build the segment name below, so it is kept out of the state.
  int32_t segment = 0;
  const bool opened = ReadMissionTuning(
      mInfo, kTuningFile,
      {MissionTuning::Float("HintTutorial01Time", s.hintTutorial01Time), MissionTuning::Float("Hint13Time", s.hint13Time),
       MissionTuning::Int("SupplyCountDoctor", s.reserve[kDoctors]),
       MissionTuning::Int("SupplyCountParamedicTeam", s.reserve[kParamedics]),
       MissionTuning::Int("SupplyCountPolicemen", s.reserve[kPolicemen]),
       MissionTuning::Int("SupplyCountFirefighter", s.reserve[kFirefighters]),
       MissionTuning::Int("SupplyCountRTW", s.reserve[kAmbulances]),
       MissionTuning::Int("HintTutorial08TriggerSegment", segment), MissionTuning::Float("MaxDLKRange", s.cannonRange),
       MissionTuning::Int("MaxPersonsKilled", s.deathLimit),
       MissionTuning::Float("CutSceneMissionStartWaitOnStart", s.introWait),
       MissionTuning::Float("CutSceneMissionStartCamSpeed", s.introCameraSpeed),
       MissionTuning::Float("AchievementTime", s.achievementTime)});
  // A tuned segment of 2 puts a 2 behind the name prefix. If the file could not be opened the name
  // stays empty, and ScanObjects then looks for no segment.
  mSegmentName = opened ? BLString::FromFormat("%s%d", mission07::kObjectBigtower1Part.narrow, segment) : BLString();
}

void EMission07::ScanObjects() {
  State& s = mState;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  // 3. The player's vehicles.
  for (auto* node = scene->mVehicles.First(); node != nullptr; node = scene->mVehicles.Next(node)) {
    const EVehicle* vehicle = ToVehicle(node->mValue);
    // Only vehicles that are neither civilian nor excluded from automatic deployment count as the
    // player's.
    if (vehicle != nullptr && !vehicle->IsCivil() && !vehicle->mNoAutoDeploy) ++s.vehiclesAtStart;
  }
  // 4. The plain objects, by their names.
  for (auto* node = scene->mObjects.First(); node != nullptr; node = scene->mObjects.Next(node)) {
    const Actor* actor = node->mValue;
    if (actor == nullptr) continue;
    const char* name = Mission07Name(*actor);
    const int32_t id = actor->GetId();
    // A tower part or bridge has a single slot, so with two objects of the same kind the later one
    // stays. Ice pieces are collected in lists, as many can belong to one part.
    switch (ClassifyName(name)) {
      case NameKind::kTower1Part1: s.objects[kTower1Part1] = id; break;
      case NameKind::kTower1Part2: s.objects[kTower1Part2] = id; break;
      case NameKind::kTower1Part3: s.objects[kTower1Part3] = id; break;
      case NameKind::kTower2Part1: s.objects[kTower2Part1] = id; break;
      case NameKind::kTower2Part2: s.objects[kTower2Part2] = id; break;
      case NameKind::kTower2Part3: s.objects[kTower2Part3] = id; break;
      case NameKind::kBridge1: s.objects[kBridge1] = id; break;
      case NameKind::kBridge2: s.objects[kBridge2] = id; break;
      case NameKind::kIceT1P1: s.ice[kIceT1P1].push_back(id); break;
      case NameKind::kIceT1P2: s.ice[kIceT1P2].push_back(id); break;
      case NameKind::kIceT2P1: s.ice[kIceT2P1].push_back(id); break;
      case NameKind::kIceT2P2: s.ice[kIceT2P2].push_back(id); break;
      case NameKind::kIceBridge1: s.ice[kIceBridge1].push_back(id); break;
      case NameKind::kIceBridge2: s.ice[kIceBridge2].push_back(id); break;
      case NameKind::kNone: break;
    }
    // Checked apart from the switch, so one object can be both a tower part and the segment.
    if (!mSegmentName.IsEmpty() && name != nullptr && Mission07Same(name, mSegmentName.GetText()))
      s.objects[kSegment] = id;
  }
  // 5. The walkway fire points.
  for (auto* node = scene->mFireObjects.First(); node != nullptr; node = scene->mFireObjects.Next(node)) {
    const Actor* actor = node->mValue;
    if (actor == nullptr) continue;
    const int point = FirePointNumber(Mission07Name(*actor));
    // Points 1 to 4 land in four slots in a row, so the enumerators from kFirePoint1 to
    // kFirePoint4 have to stay consecutive.
    if (point != 0) s.objects[kFirePoint1 + point - 1] = actor->GetId();
  }
}

void EMission07::StartTimer(const char* name, float seconds) {
  mTimers.Add(name, 1, seconds);
  mTimers.Restart(name);
}

// =============================================================================================
// Melting ice
// =============================================================================================

int EMission07::IceListOf(int32_t owner) const {
  if (owner == -1) return -1;
  const State& s = mState;
  // Only the lower two parts of each tower and the two bridges have ice. For any other owner, such
  // as a tower top, the result is -1 and MeltIceAt does nothing.
  const std::pair<int, int> parts[] = {{kTower1Part1, kIceT1P1}, {kTower1Part2, kIceT1P2}, {kTower2Part1, kIceT2P1},
                                       {kTower2Part2, kIceT2P2}, {kBridge1, kIceBridge1},  {kBridge2, kIceBridge2}};
  for (const auto& [object, list] : parts)
    if (s.objects[object] == owner) return list;
  return -1;
}

// Finds the ice by way of the fire point's owner: the owner selects the list, and the last
// character of the names selects the pieces. A fire point ending in 2 on the first bridge melts
// "B1_2" but not "B1_3".
void EMission07::MeltIceAt(Actor& fireObject) {
  const EFireObject* fire = dynamic_cast<const EFireObject*>(&fireObject);
  const EGenericObject* owner = fire != nullptr ? fire->mOwner : nullptr;
  const int list = owner != nullptr ? IceListOf(owner->GetId()) : -1;
  if (list < 0) return;
  const char point = Mission07Last(Mission07Name(fireObject));
  for (int32_t id : mState.ice[list]) {
    EGenericObject* ice = Mission07Find(id);
    if (ice == nullptr || Mission07Last(Mission07Name(*ice)) != point) continue;
    PlayMelt(*ice);
  }
}

void EMission07::PlayMelt(EGenericObject& ice) { ice.SetAnimation(BLString("melt"), true, false, false); }

// Covers fires that burn from the start. It relies on the ice lists and part ids, so it must run
// after ScanObjects.
void EMission07::MeltBurningIce() {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  for (auto* node = scene->mFireObjects.First(); node != nullptr; node = scene->mFireObjects.Next(node))
    if (node->mValue != nullptr && node->mValue->IsBurning()) MeltIceAt(*node->mValue);
}

// Answers true on every path, so no fire is ever held back here; the method serves to react to an
// ignition with ice and hints.
bool EMission07::IsIgnitionAllowed(EGenericObject* object, Actor* fireObject) {
  State& s = mState;
  // Done before the object is checked, so the ice melts even when no object is given.
  if (fireObject != nullptr) MeltIceAt(*fireObject);
  if (object == nullptr) return true;
  const int32_t id = object->GetId();
  // 1. An object that catches fire a second time. A further fire point of an object that is
  // still burning is asked too; that is the same fire spreading, not a new one.
  if (!s.once[kReignitionHint]) {
    // The first ignition only records the id. A later one, with the object no longer burning,
    // plays the hint; after that the whole block is skipped and nothing more is recorded.
    bool seen = false;
    for (int32_t burned : s.burned) seen = seen || burned == id;
    if (seen && !object->IsBurning()) {
      PlayHint("HINT_M07_TUTORIAL_12");
      s.once[kReignitionHint] = true;
    } else if (!seen) {
      s.burned.push_back(id);
    }
  }
  // 2. A tower top.
  if (!s.once[kTowerTopFireSeen] && (id == s.objects[kTower1Part3] || id == s.objects[kTower2Part3])) {
    PlayHint("HINT_M07_TUTORIAL_03");
    s.once[kTowerTopFireSeen] = true;
    SetMusicLevel(0.1f);
    // Leaving here keeps the tower hints apart. If the first top to burn is that of tower 2, it
    // plays this hint, and only a further ignition there reaches step 4 and its own hint.
    return true;
  }
  // 3. A walkway.
  const int32_t point = fireObject != nullptr ? fireObject->GetId() : -1;
  // Of the four walkway points only 1 and 4 lead to the hint. The test against -1 rules out calls
  // without a fire object.
  if (!s.once[kWalkwayFireHint] && point != -1 && (point == s.objects[kFirePoint1] || point == s.objects[kFirePoint4])) {
    PlayHint("HINT_M07_04");
    s.once[kWalkwayFireHint] = true;
    return true;
  }
  // 4. The second tower's top.
  if (!s.once[kTower2TopFireHint] && id == s.objects[kTower2Part3]) {
    PlayHint("HINT_M07_05");
    s.once[kTower2TopFireHint] = true;
  }
  return true;
}

// =============================================================================================
// Intro and objectives
// =============================================================================================

void EMission07::BeginIntro() {
  State& s = mState;
  s.introRunning = true;
  if (GameCamera* camera = GetCameraController()) camera->BeginCutscene(true, true);
  BeginCutscene(0.0f);
  // The camera flight does not start here but in StartIntroFlight. Until that runs, cutsceneState
  // is not yet kSceneIntro.
  StartTimer(mission07::kTimerCutSceneMissionStartStart.narrow, s.introWait);
}

void EMission07::StartIntroFlight() {
  State& s = mState;
  // The tuned speed is converted with kUnitsPerMetre before it goes to the scene.
  if (EScene* scene = EScene::Get())
    scene->StartCameraFlight(mission07::kCameraFlightCutscene.narrow, s.introCameraSpeed * kUnitsPerMetre, 0.0f);
  s.cutsceneState = kSceneIntro;
  GetMissionHost().HideMouseCursor();
}

void EMission07::EndIntro() {
  State& s = mState;
  EndLetterbox(0.0f);
  if (GameCamera* camera = GetCameraController()) camera->EndCutscene(false, 0.0f);
  s.cutsceneState = kSceneNone;
  s.introRunning = false;
  // Comes only now because UpdateObjectives returns 0 until the objectives exist, so the mission
  // can be neither won nor lost during the intro.
  AddObjectives();
  Game::ShowInfoBar();
  Game::ShowNavigator();
  GetMissionHost().ShowMouseCursor();
}

void EMission07::OnCameraMoveFinished() {
  // Camera moves that end outside the intro are ignored. EndIntro resets the state, so it cannot
  // run twice for one flight.
  if (mState.cutsceneState == kSceneIntro) EndIntro();
}

void EMission07::AddObjectives() {
  State& s = mState;
  mObjectives.Add(kObjective01);
  // Counted when the intro ends and kept in the state, as UpdateObjectives works out both numbers
  // of the second objective from it.
  s.injuredAtStart = GetCounter("Injured Persons");
  mObjectives.AddWithCounts(kObjective02, 0, s.injuredAtStart);
  s.objectivesAdded = true;
}

bool EMission07::IsTower1PartBurnedDown(int part) {
  const EGenericObject* object = Mission07Find(mState.objects[part]);
  if (object == nullptr) {
    // UpdateObjectives asks for every part on each check, so without this flag the message would
    // fill the console. One flag serves all three parts.
    if (!mMissingPartReported)
      BLConsolePrintf("?EMission07: the map holds no tower 1 part %d; it counts as not burned down",
                      part - kTower1Part1 + 1);
    mMissingPartReported = true;
    return false;
  }
  return object->mObjectState == kBurnedDown;
}

// Returns 0 while the mission goes on, 1 for success and 2 for failure, with the reason left in
// failReason for the text methods.
int32_t EMission07::UpdateObjectives() {
  State& s = mState;
  // 1.
  if (!s.objectivesAdded) return 0;
  // The burn states of the first tower's parts, read once for this check.
  bool towerDown = false;
  bool oneStands = false;
  // Collects two separate facts: one burned part is enough to lose the tower, while a single
  // standing part is enough for the supervisor's message about the fires. The loop therefore looks
  // at all three.
  for (int part : {kTower1Part1, kTower1Part2, kTower1Part3}) {
    const bool down = IsTower1PartBurnedDown(part);
    towerDown = towerDown || down;
    oneStands = oneStands || !down;
  }
  // 2. The fires.
  const int32_t burning = GetCounter("Burning Objects");
  if (!mObjectives.IsSolved(kObjective01) && burning == 0) {
    if (oneStands) PlaySupervisorMessage("HINT_M07_OBJ_01");
    mObjectives.SetSolved(kObjective01, true);
    SetMusicLevel(0.0f);
  } else if (mObjectives.IsSolved(kObjective01) && burning > 0) {
    // The first objective is not final: a new fire opens it again, this time without a message.
    mObjectives.SetSolved(kObjective01, false);
  }
  // 3. The injured.
  const int32_t injuries = GetCounter("Person injuries");
  const int32_t waiting = GetCounter("Injured Persons");
  // Injuries since the start raise both numbers, and the current one leaves out those still
  // waiting. With 5 at the start, 2 new injuries and 3 waiting, it shows 4 of 7.
  mObjectives.SetCurrent(kObjective02, injuries + s.injuredAtStart - waiting);
  mObjectives.SetTarget(kObjective02, injuries + s.injuredAtStart);
  // Puts success off by one check when the achievement has just been unlocked: this check returns
  // 0 after showing the popup, and the next one can return 1.
  bool unlockedNow = false;
  if (!mObjectives.IsSolved(kObjective02) && waiting == 0) {
    MissionAchievements& achievements = GetMissionAchievements();
    if (GetGameClock() <= s.achievementTime && !achievements.IsAchieved(kAchievement)) {
      achievements.Unlock(kAchievement);
      achievements.ShowPopup(kAchievement);
      unlockedNow = true;
    }
    mObjectives.SetSolved(kObjective02, true);
    PlaySupervisorMessage("HINT_M07_OBJ_02");
    SetMusicLevel(0.0f);
  } else if (mObjectives.IsSolved(kObjective02) && waiting > 0) {
    mObjectives.SetSolved(kObjective02, false);
    // Someone hurt after the objective was solved opens it again. The achievement is tested on
    // each solving, but the IsAchieved check prevents a second unlock.
    PlaySupervisorMessage("HINT_M07_OBJ_03");
  }
  // 4. Failure.
  if (towerDown)
    s.failReason = kFailTowerDown;
  else if (GetCounter("Squad deaths") + GetCounter("Civil deaths") >= s.deathLimit)
    s.failReason = kFailDeaths;
  // Tested before success, so a check that meets both conditions is lost. The burned tower takes
  // precedence over the deaths, which are counted for squad and civilians together: with a limit
  // of 5, the fifth death ends the mission.
  if (s.failReason != kFailNone) {
    SetMusicLevel(0.2f);
    return 2;
  }
  // 5. Success.
  if (!unlockedNow && mObjectives.IsSolved(kObjective01) && mObjectives.IsSolved(kObjective02)) {
    SetMusicLevel(0.3f);
    return 1;
  }
  return 0;
}

// The strings are text keys chosen by the reason UpdateObjectives stored; "UNKNOWN" covers a
// mission that has not failed.
BLWString EMission07::GetFailReasonText() {
  switch (mState.failReason) {
    case kFailTowerDown:
      return BLWString(u"HINT_M07_FAIL01");
    case kFailDeaths:
      return BLWString(u"TOO_MANY_DIED");
    default:
      return BLWString(u"UNKNOWN");
  }
}

BLWString EMission07::GetSupervisorFailText() {
  switch (mState.failReason) {
    case kFailTowerDown:
      return BLWString(u"SUPERV_M07_FAIL01");
    case kFailDeaths:
      return BLWString(u"SUPERV_M07_FAIL02");
    default:
      return BLWString(u"UNKNOWN");
  }
}

BLWString EMission07::GetSupervisorResultText(float personsRating, float damageRating, float timeRating,
                                              float totalRating, float minutes, int32_t points, int32_t medal) {
  (void)personsRating;
  (void)damageRating;
  (void)timeRating;
  (void)minutes;
  (void)points;
  (void)medal;
  // Only the total rating matters here: 0.9 or more earns the mission's own comment, anything
  // lower the general one.
  if (totalRating >= 0.9f) return BLWString(u"SUPERV_M07_RES01");
  return GetResultComment(totalRating);
}

float EMission07::GetGameClock() const {
  // Without a running game the clock reads 0.
  const Game* game = Game::Get();
  return game != nullptr ? game->GetGameTime() : 0.0f;
}

bool EMission07::IsGermanLanguage() const { return s_language.GetWString() == BLWString(u"de"); }

void EMission07::SetMusicLevel(float level) {
  if (MusicPlayer* music = MusicPlayer::Get()) music->SetLevel(level);
}
