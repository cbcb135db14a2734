#include "game/freeplay/destruction_marker_types.h"
#include "game/freeplay/freeplay.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "audio/manager.h"
#include "audio/music.h"
#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/filesystem.h"
#include "baselib/rand15.h"
#include "baselib/xml.h"
#include "game/actions/bomb_actions.h"
#include "game/actors/spawn_point.h"
#include "game/freeplay/events/blackout_events.h"
#include "game/freeplay/events/danger_observers.h"
#include "game/freeplay/events/epidemic_observers.h"
#include "game/freeplay/events/freeplay_event.h"
#include "game/freeplay/events/freeplay_event_roster.h"
#include "game/freeplay/events/industry_observer.h"
#include "game/freeplay/events/seasonal_events.h"
#include "game/freeplay/events/storm_events.h"
#include "game/freeplay/events/rain_events.h"
#include "game/freeplay/events/technical_events.h"
#include "game/freeplay/events/snow_events.h"
#include "game/freeplay/events/traffic_events.h"
#include "game/freeplay/freeplay_commands.h"
#include "game/freeplay/freeplay_hud.h"
#include "game/freeplay/freeplay_observer.h"
#include "game/freeplay/freeplay_seams.h"
#include "game/freeplay/railway_observer.h"
#include "game/freeplay/tutorial_observer.h"
#include "game/freeplay/weather_manager.h"
#include "game/missions/mission_factory.h"
#include "game/objects/fire_object.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/scene/session_kind.h"
#include "game/session/achievements.h"
#include "game/session/game.h"
#include "game/session/session_host.h"
#include "game/vehicles/vehicle.h"

const char* const FreeplayTimeZone::kFactorNames[FreeplayTimeZone::kFactorCount] = {
    "PickPocketing", "RunningAmok", "Murderer",      "ShopLifting", "VehicleTraffic", "PersonTraffic",
    "Bomber",        "Rowdy",       "HostageTaking", "Arsonist",    "RabidDog",       "Demonstration",
    "BankRobbery",   "killerbees",  "jailbreak",     "smog",        "blackout",       "meteor"};

namespace {

// The start kinds the factory makes a controller for.
EMission* MakeFreeplayController(int32_t startKind) {
  if (startKind < FPM_NEVERENDING || startKind > FPM_CHALLENGE_MP) return nullptr;
  return new EFreeplay(startKind);
}

// The path name prefix of the escape paths and how many of its characters are compared.
constexpr const char* kFreeplayEscapePath = "escapepath";
constexpr size_t kFreeplayEscapePathLength = 10;

// Whether the path name begins with the escape path prefix (case ignored); a shorter name never
// does.
bool FreeplayIsEscapePath(const char* name) {
  if (std::strlen(name) < kFreeplayEscapePathLength) return false;
  for (size_t i = 0; i < kFreeplayEscapePathLength; ++i)
    if (BLAnsiToLower(name[i]) != kFreeplayEscapePath[i]) return false;
  return true;
}

// The command that sends the fire plane, and the hint played when the plane is ready again.
constexpr const char* kFreeplayFirePlaneCommand = "PickSendFirePlanePosition";
constexpr const char* kFreeplayFirePlaneHint = "HINT_FIREFIGHTINGPLANE_ON";

// The named counters the spawn limits read.
constexpr const char* kFreeplayCivilCounter = "Civils";
constexpr const char* kFreeplayVehicleCounter = "Vehicles should move";

// The console variables that end ranking eligibility while on.
constexpr const char* kFreeplayCheatVariables[] = {"cheat_alwaysclassified", "cheat_developerkeys", "cheat_mastermode",
                                                   "cheat_endlessmoney",     "cheat_sharpshooterphysic", "cheat_rizavo"};

// The smallest traffic factor a zone applies: a factor at or below 0 would stop the spawn points
// for good, since the next zone could not divide it out again.
constexpr float kFreeplayMinTrafficFactor = 0.01f;

// The highest clock speed the settings may give (game seconds per second).
constexpr float kFreeplayMaxClockSpeed = 100000.0f;

// The music level is applied once the playing track has this many seconds or less left.
constexpr float kFreeplayMusicSwitchSeconds = 0.3f;

// The role's state byte bits that mark a gangster for the flagged count.
constexpr uint8_t kFreeplayGangsterFlagBits = 0xC0;

// The achievements of the modes: the one-hour play time (single player 0, 1; four players 3,
// 4) and the streak of solved events.
int32_t FreeplayPlayTimeAchievement(int32_t mode, int players) {
  switch (mode) {
    case FPM_NEVERENDING: return 20;
    case FPM_CHALLENGE: return 23;
    case FPM_NEVERENDING_MP: return players == 4 ? 26 : -1;
    case FPM_CHALLENGE_MP: return players == 4 ? 29 : -1;
    default: return -1;
  }
}

int32_t FreeplayStreakAchievement(int32_t mode) {
  switch (mode) {
    case FPM_NEVERENDING: return 18;
    case FPM_CHALLENGE: return 21;
    case FPM_NEVERENDING_MP: return 24;
    case FPM_CHALLENGE_MP: return 27;
    default: return -1;
  }
}

// Unlocks and shows the achievement once.
void FreeplayUnlockOnce(int32_t index) {
  EAchievements* achievements = EAchievements::Get();
  if (index < 0 || achievements == nullptr || achievements->IsAchieved(index)) return;
  achievements->Unlock(index);
  GetAchievementPopupHost().ShowAchievement(index);
}

float FreeplayTrafficFactor(const FreeplayTimeZone& zone, FreeplayTimeZone::Factor factor) {
  const float value = zone.factors[factor];
  return std::isfinite(value) && value > kFreeplayMinTrafficFactor ? value : kFreeplayMinTrafficFactor;
}

// A bomb that goes off sets the running controller's lose delay.
const bool gLoseDelayHookInstalled = [] {
  bombs::SetLoseDelayHook([](float seconds) {
    if (EFreeplay* freeplay = EFreeplay::Running()) freeplay->SetLoseDelay(seconds);
  });
  return true;
}();

}  // namespace

EFreeplay::EFreeplay() : EFreeplay(FPM_NEVERENDING) {}

EFreeplay::EFreeplay(int32_t mode) {
  mRecentEvents.SetMaxSize(2);
  SetMode(mode);
  mRandom.Seed();
  mSeams = std::make_unique<FreeplaySeams>(*this);
  CreateEvents();
}

// The seams go first (nothing reaches a controller being taken down), then the campaign's sounds,
// the events, the markers and the observers (the observers' destructors reset the fields of
// objects that still exist).
EFreeplay::~EFreeplay() {
  mSeams.reset();
  PauseAmbientSounds(true);
  StopAmbientSamples();
  mEventRefs.clear();
  mTrainingEvent.reset();
  mEvents.clear();
  mGates.clear();
  mRecentEvents.Clear();
  mMarkers.Clear();
  mObservers.Clear();
  mTimeZones.clear();
  mFireStatistics.clear();
}

EFreeplay* EFreeplay::Running() { return dynamic_cast<EFreeplay*>(RunningMission()); }

void EFreeplay::SetMode(int32_t mode) {
  if (mode >= FPM_NEVERENDING && mode <= FPM_CHALLENGE_MP) mMode = mode;
}

// ---------------------------------------------------------------------------------------------
// The tick

void EFreeplay::Tick() {
  EMission::Tick();
  SceneGameSession& session = GetSceneGameSession();
  const float seconds = session.GetTickLength();
  if (mLoseDelay > 0.0f) mLoseDelay -= seconds;
  // 1. Only while a game is played.
  const int kind = session.GetSessionKind();
  if (!session_kind::IsGameRunning(kind)) return;
  // 2. The fire plane's countdown.
  if (!mFirePlaneReady) {
    mFirePlaneCountdown -= seconds;
    if (mFirePlaneCountdown <= 0.0f) {
      mFirePlaneReady = true;
      PlayHint(kFreeplayFirePlaneHint);
    }
  }
  // 3. A client's whole tick.
  if (session_kind::IsConnectedClient(kind)) {
    TickClient();
    return;
  }
  // 4-7. Clock speed, the first tick's clock start, the refresh after a load, the time zone.
  RunClockStart(EScene::Get());
  // The order lists refilled after a load take back its counters and locks.
  ApplyLoadedUnitCounters();
  // 8. Weather (the campaign has its own environment).
  if (mMode == FPM_CAMPAIGN) {
    UpdateCampaignEnvironment();
  } else {
    UpdateWeather();
  }
  // 9. Rating, statistics, music.
  ComputeLevelState();
  UpdateStatistics();
  ApplyPendingMusicLevel();
  // 10. Noon.
  PayAtNoon();
  // 11. Events: the scheduler, or the training.
  if (!(mTrainingMode && kind == session_kind::kSinglePlayer)) {
    UpdateEventTimers();
    if (mDrawsEnabled) ChooseEvent();
  } else {
    StartTraining();
    if (mTrainingEvent) mTrainingEvent->Update();
    if (EFreeplayEvent* accident = GetEventRef(fpevents::kRefCarAccident)) accident->Update();
  }
  // 12. Markers, observers, the challenge's loss.
  mMarkers.Update();
  mObservers.UpdateObservers();
  CheckChallengeLost();
  // 13. Cheats.
  CheckCheats();
  // 14. Quests, gates, the fake earthquake, achievements.
  UpdateCampaignQuests();
  UpdateGates();
  UpdateFakeEarthquake();
  UpdatePlayTimeAchievements(seconds);
  // 15. A host tells its peers.
  if (session_kind::IsHostingPeers(kind)) SyncToClients();
}

void EFreeplay::TickClient() {
  RunClockStart(EScene::Get());
  UpdateWeather();
  ApplyPendingMusicLevel();
  PayAtNoon();
  UpdatePlayTimeAchievements(GetSceneGameSession().GetTickLength());
}

void EFreeplay::RunClockStart(EScene* scene) {
  // 4. The clock's speed for its hour.
  if (scene != nullptr) UpdateClockSpeed(*scene);
  // 5. The first tick starts the clock and the campaign's quest.
  if (mTickCount == 0) {
    InitClock();
    StartCampaignQuest();
  }
  // 6. After a load the HUD reads the points again; the campaign's countdown starts empty.
  if (mRefreshHud) {
    mRefreshHud = false;
    if (mMode == FPM_CAMPAIGN) GetFreeplayHud().SetCountdown(BLWString());
  }
  // 7.
  ++mTickCount;
  UpdateTimeZone();
}

// 8. The weather service's tick; its first tick in a game restarts it (a loaded game goes on
// with the weather it read).
void EFreeplay::UpdateWeather() {
  EWeatherManager* weather = EWeatherManager::Get();
  if (weather == nullptr) return;
  if (!mWeatherStarted) weather->Reset(mRandom.Next());
  mWeatherStarted = true;
  weather->Update();
}


// ---------------------------------------------------------------------------------------------
// Clock and time zones

int32_t EFreeplay::GetClockSpeed(int32_t hour) const {
  const float perHour = hour >= 6 && hour <= 18 ? 24.0f : 48.0f;
  const float speed = std::floor(mSettings.timeSpeedFactor * perHour + 0.5f);
  // A factor that is not a number, negative or huge would run the clock backwards or overflow.
  if (!(speed > 0.0f)) return 0;
  return static_cast<int32_t>(std::fmin(speed, kFreeplayMaxClockSpeed));
}

void EFreeplay::UpdateClockSpeed(EScene& scene) { scene.SetTimeSpeed(GetClockSpeed(scene.GetTimeOfDay().hour)); }

void EFreeplay::SetStartTime(int32_t hour, int32_t minute) {
  mSettings.startHour = hour;
  mSettings.startMinute = minute;
}

void EFreeplay::SetCampaignStartTime(int32_t hour, int32_t minute) {
  mCampaignStartHour = hour;
  mCampaignStartMinute = minute;
}

void EFreeplay::InitClock() {
  const bool campaign = mMode == FPM_CAMPAIGN;
  const int32_t hour = campaign ? mCampaignStartHour : mSettings.startHour;
  const int32_t minute = campaign ? mCampaignStartMinute : mSettings.startMinute;
  if (EScene* scene = EScene::Get()) {
    scene->SetTimeOfDay(hour, minute, 0);
    scene->SetTimeSpeed(campaign ? 0 : 1);
  }
  mTimeZoneIndex = FindTimeZoneIndex(hour, minute);
  mPreviousTimeZoneIndex = -1;
  ApplyTimeZoneTraffic();
  mPreviousTimeZoneIndex = mTimeZoneIndex;
  mTimeZoneChangeTick = 0;
  mMorning = true;
  mLastFinishTime = GetSceneGameSession().GetGameTime();
}

int32_t EFreeplay::FindTimeZoneIndex(int32_t hour, int32_t minute) const {
  if (mTimeZones.empty()) return -1;
  const int32_t time = hour * 60 + minute;
  int32_t found = static_cast<int32_t>(mTimeZones.size()) - 1;
  for (size_t i = 0; i < mTimeZones.size(); ++i) {
    if (mTimeZones[i].startHour * 60 + mTimeZones[i].startMinute <= time) found = static_cast<int32_t>(i);
  }
  return found;
}

void EFreeplay::UpdateTimeZone() {
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  const int32_t index = FindTimeZoneIndex(scene->GetTimeOfDay().hour, scene->GetTimeOfDay().minute);
  if (index == mTimeZoneIndex) return;
  mPreviousTimeZoneIndex = mTimeZoneIndex;
  mTimeZoneIndex = index;
  ApplyTimeZoneTraffic();
  mTimeZoneChangeTick = mTickCount;
}

const FreeplayTimeZone* EFreeplay::GetCurrentTimeZone() const {
  if (mTimeZoneIndex < 0 || mTimeZoneIndex >= static_cast<int32_t>(mTimeZones.size())) return nullptr;
  return &mTimeZones[static_cast<size_t>(mTimeZoneIndex)];
}

// A spawn point's rate is the inverse of its interval: dividing the rate by the old factor and
// multiplying it by the new one multiplies the interval by old ÷ new.
void EFreeplay::ApplyTimeZoneTraffic() {
  EScene* scene = EScene::Get();
  const FreeplayTimeZone* current = GetCurrentTimeZone();
  if (scene == nullptr || current == nullptr) return;
  const bool hasOld = mPreviousTimeZoneIndex >= 0 && mPreviousTimeZoneIndex < static_cast<int32_t>(mTimeZones.size());
  const FreeplayTimeZone* old = hasOld ? &mTimeZones[static_cast<size_t>(mPreviousTimeZoneIndex)] : nullptr;
  for (auto* node = scene->mSpawnPoints.First(); node != nullptr; node = scene->mSpawnPoints.Next(node)) {
    auto* point = static_cast<SpawnPoint*>(node->mValue);
    FreeplayTimeZone::Factor factor;
    if (point->mType == SpawnPoint::SPT_PERSON) {
      factor = FreeplayTimeZone::kPersonTraffic;
    } else if (point->mType == SpawnPoint::SPT_VEHICLE) {
      factor = FreeplayTimeZone::kVehicleTraffic;
    } else {
      continue;
    }
    float interval = point->mInterval;
    if (old != nullptr) interval *= FreeplayTrafficFactor(*old, factor);
    interval /= FreeplayTrafficFactor(*current, factor);
    point->mInterval = interval;
  }
}

// ---------------------------------------------------------------------------------------------
// Statistics

void EFreeplay::ResetStatistics() {
  mWreckCount = 0;
  mInjuredCount = 0;
  mContaminatedCount = 0;
  mDeadCount = 0;
  mGangsterCountFlagged = 0;
  mGangsterCount = 0;
  mCivilBehaviour2Count = 0;
  mBurningHouseCount = 0;
  mBurningObjectCount = 0;
  mFireStatistics.clear();
}

void EFreeplay::CountPersonStatistic(const EGenericObject& object) {
  if (object.GetKind() != AK_PERSON) return;
  const auto& person = static_cast<const EPerson&>(object);
  if (person.IsHidden()) {
    const EGenericObject* vehicle = person.GetVehicle();
    if (!person.IsLinked() && (vehicle == nullptr || vehicle->IsHidden())) return;
  }
  const int injury = person.GetInjuryState();
  if (injury == 3) {
    ++mDeadCount;
    return;
  }
  if (injury == 1 || injury == 2) {
    ++mInjuredCount;
    return;
  }
  if (person.IsContaminated()) {
    ++mContaminatedCount;
    return;
  }
  const PersonRoleInfo* role = person.GetRole();
  if (role == nullptr) return;
  if (role->mType == PRT_GANGSTER) {
    // The role's state byte: bits 6 and 7 mark the gangster.
    if ((role->mEscaping & kFreeplayGangsterFlagBits) != 0) {
      ++mGangsterCountFlagged;
    } else {
      ++mGangsterCount;
    }
  } else if (role->mType == PRT_CIVILIAN && role->GetBehaviour() == 2) {
    ++mCivilBehaviour2Count;
  }
}

void EFreeplay::UpdateStatistics() {
  // A clock that went back (a new application clock after a load) makes the pass due as well.
  const float now = static_cast<float>(GetSessionHost().GetTimerSeconds());
  if (now - mStatisticsTime < kStatisticsInterval && now >= mStatisticsTime) return;
  mStatisticsTime = now;
  ResetStatistics();
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  for (auto* node = scene->mGenericObjects.First(); node != nullptr; node = scene->mGenericObjects.Next(node)) {
    const auto& object = *static_cast<const EGenericObject*>(node->mValue);
    switch (object.GetKind()) {
      case AK_OBJECT:
        if (!object.IsHidden() && object.IsBurning()) ++mBurningObjectCount;
        break;
      case AK_HOUSE:
      case AK_OPEN_HOUSE:
        if (!object.IsHidden() && object.IsBurning()) ++mBurningHouseCount;
        break;
      case AK_VEHICLE:
        if (!object.IsHidden() && object.IsWrecked()) ++mWreckCount;
        break;
      case AK_PERSON: CountPersonStatistic(object); break;
      default: break;
    }
  }
  const ActorList& fires = scene->GetActiveFireObjects();
  const int count = std::min(fires.GetCount(), kMaxStatisticFireObjects);
  for (int i = 0; i < count; ++i) {
    const Actor* actor = fires.Get(i);
    if (actor == nullptr) break;
    const auto& fire = static_cast<const EFireObject&>(*actor);
    if (fire.mEventId < 0) continue;
    FreeplayFireStatistic& statistic = mFireStatistics[fire.mEventId];
    ++statistic.total;
    if (fire.IsBurning()) {
      ++statistic.burning;
    } else if (fire.mEnergy > 0.0f && fire.mEnergy < 1.0f) {
      ++statistic.survived;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Spawn limits and the services of the seams

bool EFreeplay::IsSpawnRefused(int32_t kind) {
  const bool multiplayer = IsMultiplayerMode();
  int32_t count = 0;
  int32_t limit = 0;
  if (kind == 0) {
    count = GetCounter(kFreeplayCivilCounter);
    limit = multiplayer ? kCivilLimitMultiplayer : kCivilLimit;
  } else if (kind == 1) {
    count = GetCounter(kFreeplayVehicleCounter);
    limit = multiplayer ? kVehicleLimitMultiplayer : kVehicleLimit;
  } else {
    return false;
  }
  // At the hard limit nothing more appears: the town's walkers and cars stay within it.
  if (count >= limit) return true;
  if (static_cast<float>(count) > kSoftLimitShare * static_cast<float>(limit)) return BLRand15() % 2 != 0;
  return false;
}

void EFreeplay::RecordBlockedSpawn(Actor* spawnPoint) {
  (void)spawnPoint;
  mBlockedSpawnTimes.push_back(GetSceneGameSession().GetGameTime());
}

// Prototype names are compared ignoring case: the files and the catalogue spell them freely.
int32_t EFreeplay::GetVehicleAllowance(const BLWString& prototype) const {
  // The map orders its names ignoring case, so the look-up finds a name in any case.
  const auto found = mVehicleAllowances.find(prototype);
  return found != mVehicleAllowances.end() ? found->second : -1;
}

// Idle events carry -1, which names none of them.
EFreeplayEvent* EFreeplay::FindEventByNumber(int32_t number) const {
  if (number < 0) return nullptr;
  for (const EventSlot& slot : mEvents) {
    if (slot.event->GetEventId() == number) return slot.event.get();
  }
  return nullptr;
}

// Pausing stops the ambient samples (they keep their place); resuming starts them looping again.
void EFreeplay::PauseAmbientSounds(bool pause) {
  if (pause == mAmbientPaused) return;
  mAmbientPaused = pause;
  AManager* manager = AManager::Get();
  for (int32_t id : mAmbientSampleIds) {
    ASample* sample = manager != nullptr && id != 0 ? manager->FindSample(id) : nullptr;
    if (sample == nullptr) continue;
    if (pause)
      sample->Stop();
    else
      sample->Play(true);
  }
}

// ---------------------------------------------------------------------------------------------
// Achievements, cheats, music

void EFreeplay::UpdatePlayTimeAchievements(float seconds) {
  if (seconds > 0.0f) mPlayTime += seconds;
  if (mPlayTime >= kPlayTimeAchievementSeconds) {
    const bool multiplayer = GetSceneGameSession().IsMultiplayerSession();
    const int players = GetSceneGameSession().CountPlayers();
    if (multiplayer == IsMultiplayerMode()) FreeplayUnlockOnce(FreeplayPlayTimeAchievement(mMode, players));
  }
  if (mSuccessStreak == kStreakAchievementLength) FreeplayUnlockOnce(FreeplayStreakAchievement(mMode));
}

void EFreeplay::CheckCheats() {
  if (!mRankingEligible) return;
  BLCVarManager* manager = BLCVarManager::GetInstance();
  if (manager == nullptr) return;
  for (const char* name : kFreeplayCheatVariables) {
    const BLCVar* variable = manager->Find(name);
    if (variable != nullptr && variable->GetBool()) {
      mRankingEligible = false;
      return;
    }
  }
}

void EFreeplay::ApplyPendingMusicLevel() {
  if (mPendingMusicLevel == 0.0f) return;
  const MusicPlayer* music = MusicPlayer::Get();
  const float left = music != nullptr ? music->GetRemainingTime() : 0.0f;
  if (left > kFreeplayMusicSwitchSeconds) return;
  zq_musiclevel.SetFloat(mPendingMusicLevel);
  mPendingMusicLevel = 0.0f;
  mMusicLevelTime = static_cast<float>(GetSessionHost().GetTimerSeconds());
}

// ---------------------------------------------------------------------------------------------
// Hooks

// The map is loaded: the start-up for the game's map in the controller's start kind.
void EFreeplay::StartMission() {
  EMission::StartMission();
  const Game* game = Game::Get();
  Setup(mMode, game != nullptr ? game->GetMapName() : BLWString());
}

// The HUD's own start after the set-up shows the freeplay tips: the start kind's come back.
void EFreeplay::OnGameStarted() {
  EMission::OnGameStarted();
  EnableDestructionMarkers();
  if (!mTipsCategory.IsEmpty()) GetFreeplayHud().ShowTips(mTipsCategory.GetText());
}

bool EFreeplay::LoadCleanupParameters(const char16_t* url, bool reset) {
  if (reset) mCleanup = CleanupParameters();
  if (url == nullptr || !BLFileSystem::Exists(url)) return false;
  BLXmlDocument document;
  if (!document.LoadFile(url)) {
    BLConsolePrintf("?Freeplay: %s cannot be read", BLWString(url).ToNarrow().GetText());
    return false;
  }
  const BLXmlElement* root = document.FirstChildElement();
  LoadCleanupParameters(root != nullptr ? root->FirstChildElement("cleanup") : nullptr, false);
  return true;
}

void EFreeplay::OnTrigger(const char* triggerName, EGenericObject* object) {
  EMission::OnTrigger(triggerName, object);
  mObservers.OnTrigger(triggerName, object);
  if (triggerName == nullptr) return;
  // Gates are named in lower case: a trigger of the same name in any case opens its gate.
  std::string lower(triggerName);
  for (char& c : lower) c = BLAnsiToLower(c);
  if (lower.compare(0, 4, "gate") != 0) return;
  const BLWString name = BLString(lower.c_str()).ToWide();
  for (FreeplayGate& gate : mGates) {
    if (gate.triggerName == name) {
      gate.openRequested = true;
      break;
    }
  }
}

void EFreeplay::OnCollision(EGenericObject* first, EGenericObject* second, const eng::Vec4& point,
                            const eng::Vec4& normal, float force) {
  EMission::OnCollision(first, second, point, normal, force);
  mObservers.OnCollision(first, second, point, normal, force);
}

int32_t EFreeplay::OnMoveCollision(EGenericObject* mover, EGenericObject* obstacle, int32_t step) {
  const int32_t base = EMission::OnMoveCollision(mover, obstacle, step);
  const int32_t answer = mObservers.OnMoveCollision(mover, obstacle, step);
  return answer != 0 ? answer : base;
}

int32_t EFreeplay::OnPathEnd(Actor* path, EGenericObject* object) {
  // A person that reaches an escape path's end got away: its event is lost.
  const char* pathName = path != nullptr ? path->GetName().GetText() : nullptr;
  if (object != nullptr && object->GetKind() == AK_PERSON && pathName != nullptr &&
      FreeplayIsEscapePath(pathName)) {
    EFreeplayEvent* event = object->mEventType >= 0 ? FindEventByNumber(object->mEventType) : nullptr;
    if (event != nullptr && event->IsActive()) event->Finish(false, true);
  }
  const int32_t answer = mObservers.OnPathEnd(path, object);
  return answer != 0 ? answer : fpevents::StormPathEnd(path, object);
}

int32_t EFreeplay::OnActionStart(const char* className, EActionInfo* info) {
  const int32_t base = EMission::OnActionStart(className, info);
  const int32_t answer = mObservers.OnActionStart(className, info, mTrainingMode);
  return answer != 0 ? answer : base;
}

void EFreeplay::OnCameraMoveFinished() {
  EMission::OnCameraMoveFinished();
  if (IsClientSession(GetSceneGameSession())) return;
  auto* training = dynamic_cast<EFPTraining*>(mTrainingEvent.get());
  if (training != nullptr && training->IsActive()) training->EndCutscene();
}

int32_t EFreeplay::OnActionEnd(const char* className, EActionInfo* info) {
  const int32_t base = EMission::OnActionEnd(className, info);
  const int32_t answer = mObservers.OnActionEnd(className, info);
  return answer != 0 ? answer : base;
}

int32_t EFreeplay::OnActionAbort(const char* className, EActionInfo* info) {
  const int32_t base = EMission::OnActionAbort(className, info);
  const int32_t answer = mObservers.OnActionAbort(className, info);
  return answer != 0 ? answer : base;
}

void EFreeplay::OnAfterCommand(const char* command, EGenericObject* unit, EGenericObject* target) {
  EMission::OnAfterCommand(command, unit, target);
  if (command == nullptr || std::strcmp(command, kFreeplayFirePlaneCommand) != 0 || !mFirePlaneReady) return;
  mFirePlaneReady = false;
  mFirePlaneCountdown = mSettings.firePlaneTimeOut;
}

bool EFreeplay::IsCommandAllowed(const char* command, EGenericObject* unit, EGenericObject* target) {
  const bool base = EMission::IsCommandAllowed(command, unit, target);
  return mObservers.IsCommandAllowed(command, unit, target) && base;
}

bool EFreeplay::IsShotAllowed(EGenericObject* shooter, EGenericObject* target, const eng::Vec4* position) {
  const bool base = EMission::IsShotAllowed(shooter, target, position);
  return mObservers.IsShotAllowed(shooter, target, position) && base;
}

void EFreeplay::OnObjectUsed(EGenericObject* user, EGenericObject* object) {
  EMission::OnObjectUsed(user, object);
  mObservers.OnObjectUsed(user, object);
}

void EFreeplay::OnBulldozed(EGenericObject* vehicle, EGenericObject* object) {
  EMission::OnBulldozed(vehicle, object);
  mObservers.OnBulldozed(vehicle, object);
}

bool EFreeplay::IsBulldozeAllowed(EGenericObject* vehicle, EGenericObject* object) {
  const bool base = EMission::IsBulldozeAllowed(vehicle, object);
  return mObservers.IsBulldozeAllowed(vehicle, object) && base;
}

// ---------------------------------------------------------------------------------------------
// Events

void EFreeplay::AddEvent(EFreeplayEvent* event) {
  if (event != nullptr) mEvents.push_back(EventSlot{std::unique_ptr<EFreeplayEvent>(event), EventEnd{}});
}

void EFreeplay::SetTrainingEvent(EFreeplayEvent* event) {
  mTrainingEvent.reset(event);
  if (!mEventRefs.empty()) mEventRefs[fpevents::kRefTraining] = event;
}

void EFreeplay::CreateEvents() {
  mEventRefs.clear();
  mTrainingEvent.reset();
  mEvents.clear();
  if (IsClientSession(GetSceneGameSession())) return;
  mEventRefs.assign(fpevents::kRefCount, nullptr);
  mEvents.reserve(fpevents::kRosterSize);
  // The reference of each roster kind, found by name once.
  static const std::array<fpevents::EventRef, fpevents::kRosterSize> kRosterRefs = [] {
    std::array<fpevents::EventRef, fpevents::kRosterSize> refs{};
    for (int32_t i = 0; i < fpevents::kRosterSize; ++i) refs[static_cast<size_t>(i)] = fpevents::FindEventRef(fpevents::kRoster[i]);
    return refs;
  }();
  for (int32_t i = 0; i < fpevents::kRosterSize; ++i) {
    EFreeplayEvent* event = fpevents::MakeEvent(fpevents::kRoster[i]).release();
    AddEvent(event);
    const fpevents::EventRef ref = kRosterRefs[static_cast<size_t>(i)];
    if (ref != fpevents::kRefCount) mEventRefs[ref] = event;
  }
  SetTrainingEvent(fpevents::MakeEvent(fpevents::kTrainingKind).release());
}

EFreeplayEvent* EFreeplay::GetEvent(int32_t index) const {
  return index >= 0 && index < GetEventCount() ? mEvents[static_cast<size_t>(index)].event.get() : nullptr;
}

EFreeplayEvent* EFreeplay::GetEventRef(int32_t ref) const {
  return ref >= 0 && ref < static_cast<int32_t>(mEventRefs.size()) ? mEventRefs[static_cast<size_t>(ref)] : nullptr;
}

EFreeplayEvent* EFreeplay::FindEventByType(const char* typeName) const {
  if (typeName == nullptr) return nullptr;
  for (const EventSlot& slot : mEvents) {
    if (slot.event->HasTypeName(typeName)) return slot.event.get();
  }
  return nullptr;
}

void EFreeplay::UpdateEventTimers() {
  const float seconds = GetSceneGameSession().GetTickLength();
  // Index walk: an event's Update may add to the roster.
  for (size_t i = 0; i < mEvents.size(); ++i) {
    EFreeplayEvent& event = *mEvents[i].event;
    if (event.GetCountdown() > 0.0f) event.SetCountdown(std::fmax(event.GetCountdown() - seconds, 0.0f));
    event.Update();
    // A hidden start whose announcement never comes ends unannounced after the bound.
    EventSlot& slot = mEvents[i];
    if (!slot.event->HasHiddenWorth() || slot.event->IsActive()) {
      slot.hiddenWait = 0.0f;
      continue;
    }
    slot.hiddenWait += seconds;
    if (slot.hiddenWait < kHiddenStartBound) continue;
    slot.hiddenWait = 0.0f;
    if (zq_fp_debug.GetInt() != 0)
      BLConsolePrintf("Event: %s ended unannounced", slot.event->GetTypeName().ToNarrow().GetText());
    slot.event->EndHiddenStart();
  }
}

EFreeplay::EventEnd EFreeplay::GetLastEnd(const EFreeplayEvent& event) const {
  for (const EventSlot& slot : mEvents) {
    if (slot.event.get() == &event) return slot.lastEnd;
  }
  return EventEnd{};
}

void RegisterFreeplayController() {
  RegisterFreeplayCreator(&MakeFreeplayController);
  RegisterFreeplayRailwayObserver();
  fpevents::RegisterDangerObservers();
  fpevents::RegisterEpidemicObservers();
  RegisterFreeplayCommands();
  fpevents::RegisterTechnicalObservers();
  fpevents::RegisterPowerObservers();
  fpevents::RegisterTrafficObservers();
  RegisterTutorialObserver();
  fpevents::RegisterStormObservers();
  fpevents::RegisterSnowObservers();
  fpevents::RegisterRainObservers();
  fpevents::RegisterIndustryObservers();
  // A savegame's markers are made by type number.
  RegisterDestructionMarkerTypes();
}
