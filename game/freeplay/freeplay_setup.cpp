// The freeplay start-up: EFreeplay::Setup in its order, the vehicle allowances, the railway
// observers and their crossing objects for the radar, the soundtrack and tips by map and start
// kind, and the local date source.
#include "game/freeplay/freeplay_setup.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "audio/music.h"
#include "baselib/codepage.h"
#include "baselib/cvar.h"
#include "baselib/data_checksum.h"
#include "baselib/filesystem.h"
#include "baselib/random.h"
#include "baselib/xml.h"
#include "game/actions/action_cvars.h"
#include "game/freeplay/events/freeplay_event.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_hud.h"
#include "game/freeplay/railway_observer.h"
#include "game/freeplay/weather_manager.h"
#include "game/objects/generic_object.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/session/session_cvars.h"
#include "game/session/session_host.h"

namespace {

// The map with the fake earthquake.
constexpr const char16_t* kSetupQuakeMap = u"Kalen_fp.zqm";
// Seconds until its first rumble.
constexpr float kSetupFirstRumble = 120.0f;
// Players from which a multiplayer game runs events without a cap.
constexpr int kSetupUncappedPlayers = 3;
constexpr int32_t kSetupUncappedEvents = 999;
// The prefix of the trains' names (lower case) and its length.
constexpr const char* kSetupTrainPrefix = "train";
constexpr size_t kSetupTrainPrefixLength = 5;
// The most digits of a count read from an allowance file.
constexpr size_t kSetupMaxCountLength = 12;

constexpr struct {
  const char16_t* map;
  const char* soundtrack;
} kSetupSoundtracks[] = {
    {u"Pelan_fp1.zqm", "F01"}, {u"Pelan_fp2.zqm", "F02"}, {u"Pelan_fp3.zqm", "F03"},
    {u"Pelan_fpx.zqm", "F04"}, {u"Kalen_fp.zqm", "F04"},
};

FreeplayDateSource& SetupDateSource() {
  static FreeplayDateSource source;
  return source;
}

// The seed SetFreeplayStartSeed gave, if any.
std::optional<uint32_t>& SetupStartSeed() {
  static std::optional<uint32_t> seed;
  return seed;
}

// The count attribute: a whole number in range, else 0 (a missing or broken count gives none).
int32_t SetupCount(const BLXmlElement& element) {
  const char16_t* text = element.Attribute("count");
  if (text == nullptr) return 0;
  const BLString narrow = BLWString(text).ToNarrow();
  if (std::strlen(narrow.GetText()) > kSetupMaxCountLength) return 0;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(narrow.GetText(), &end, 10);
  if (end == narrow.GetText() || errno != 0 || value < INT32_MIN || value > INT32_MAX) return 0;
  return static_cast<int32_t>(value);
}

// A seed from the session's timer that differs between two starts even within one tick of it.
// The timer, not the system's clock: a scripted play steps it by a fixed time a frame, so that the
// play draws the same at any load of the machine; in a game it runs in real time.
uint32_t SetupClockSeed() {
  static uint32_t starts = 0;
  const auto now = static_cast<uint64_t>(std::llround(GetSessionHost().GetTimerSeconds() * 1e6));
  ++starts;
  return static_cast<uint32_t>(now) ^ static_cast<uint32_t>(now >> 32) ^ (starts * 0x9E3779B9u);
}

}  // namespace

const char* FreeplaySoundtrackForMap(const BLWString& mapName) {
  for (const auto& row : kSetupSoundtracks)
    if (BLWideCompareNoCase(mapName.GetText(), row.map) == 0) return row.soundtrack;
  return "F01";
}

const char* FreeplayTipsForStartKind(int32_t startKind) {
  switch (startKind) {
    case FPM_CAMPAIGN: return "CAMPAIGN_TIPS";
    case FPM_NEVERENDING_MP:
    case FPM_CHALLENGE_MP: return "MULTIPLAY_TIPS";
    default: return "FREEPLAY_TIPS";
  }
}

BLWString FreeplayAllowanceFile(const BLWString& mapName, int32_t startKind) {
  const int32_t number = EFreeplay::GetFreeplayMapNumber(mapName);
  if (number <= 0) return BLWString();
  const bool multiplayer = startKind == FPM_NEVERENDING_MP || startKind == FPM_CHALLENGE_MP;
  const std::string file =
      "mod:Specs/freeplaybase_map" + std::to_string(number) + (multiplayer ? "_mp.xml" : ".xml");
  return BLString(file.c_str()).ToWide();
}

void SetFreeplayDateSource(FreeplayDateSource source) { SetupDateSource() = std::move(source); }

void SetFreeplayStartSeed(uint32_t seed) { SetupStartSeed() = seed; }
void ClearFreeplayStartSeed() { SetupStartSeed().reset(); }

std::tm FreeplayLocalDate() {
  if (SetupDateSource()) return SetupDateSource()();
  std::tm local{};
  const std::time_t now = std::time(nullptr);
  localtime_r(&now, &local);
  return local;
}

// ---------------------------------------------------------------------------------------------
// Setup

void EFreeplay::Setup(int32_t mode, const BLWString& mapName) {
  SceneGameSession& session = GetSceneGameSession();
  const bool client = IsClientSession(session);
  // 1.-2.
  mParameterReadCount = 0;
  SetMode(mode);
  mRecentEvents.Clear();
  mRecentEvents.SetMaxSize(2);
  // 3.-5.
  CreateEvents();
  ClearAmbientSounds();
  LoadVehicleAllowances(mapName);
  if (mVehicleAllowances.empty()) StockCatalogueVehicles();
  // 6. The parameter passes.
  LoadStartParameters(mapName, session.CountPlayers());
  // 7.-8.
  DisableNoMultiplayerSpawns();
  for (const EventSlot& slot : mEvents) slot.event->Init();
  // 9.-10.
  mUpperRatingLimit = mRating.upperLimit;
  mCurrentLevelState = 0.0f;
  mActivatedEventCount = 0;
  mTriggerCount = 0;
  mStatisticsTime = static_cast<float>(GetSessionHost().GetTimerSeconds());
  mReservedStatistic = 0.0f;
  mScore = 100;
  mPenaltyFactor = 1.0f;
  // 11. A fixed seed repeats the game's draws: the parameters' "Seed", else the start seed a
  // scripted play gave.
  if (mSettings.seed != 0) {
    mRandom.Seed(static_cast<uint32_t>(mSettings.seed));
  } else if (SetupStartSeed().has_value()) {
    mRandom.Seed(*SetupStartSeed());
  } else {
    mRandom.Seed(SetupClockSeed());
  }
  // 12.-13.
  ResetStatistics();
  mTickCount = 0;
  SetMoney(mMode == FPM_CAMPAIGN ? mQuestStartBudget : mSettings.startBudget);
  // 14.
  mRefreshHud = true;
  mFakeQuakeEnabled = BLWideCompareNoCase(mapName.GetText(), kSetupQuakeMap) == 0;
  mFakeQuakeTimer = kSetupFirstRumble;
  mFakeQuakeSoundPlayed = false;
  // 15. The map's objects belong to the host (or the single player).
  if (!client) {
    CreateIndustryObservers();
    const EScene* scene = EScene::Get();
    if (scene == nullptr || !scene->mLoadingArchive) InitClock();
    DisableTrafficTriggers();
    CreateRailwayObservers();
    BuildGateList();
  }
  // 16.-18.
  SwitchOnVehicleLights();
  FreeplayHud& hud = GetFreeplayHud();
  mTipsCategory = BLString(FreeplayTipsForStartKind(mMode));
  hud.ShowTips(mTipsCategory.GetText());
  // The weather draws from a seed of the game's generator: a fixed seed repeats it too.
  if (EWeatherManager* weather = EWeatherManager::Get()) {
    weather->Reset(mRandom.Next());
    mWeatherStarted = true;
  }
  hud.WakeRadar();
  // 19.-20.
  mDataFingerprint = ComputeDataFingerprint();
  mSoundtrack = BLString(FreeplaySoundtrackForMap(mapName));
  if (MusicPlayer* music = MusicPlayer::Get()) {
    music->PauseAll();
    music->PlaySoundtrack(mSoundtrack.GetText(), 0.0f);
  }
  // 21.
  mRankingEligible = true;
  mMusicLevelTime = 0.0f;
  mCampaignFinalPhase = false;
  mExtraEventDelay = 0.0f;
  mEventCap = 1;
  if (session.IsMultiplayerSession() && session.CountPlayers() >= kSetupUncappedPlayers)
    mEventCap = kSetupUncappedEvents;
  // 22.
  // Nothing is sent yet: the first host tick sends the starting money (and a pending level).
  if (IsMultiplayerMode()) {
    mSentMusicLevel = 0.0f;
    mSentMoney = 0;
  }
  // 23.
  hud.RefreshWindows();
}

void EFreeplay::ClearAmbientSounds() {
  mAmbientSoundNames[0] = BLString();
  mAmbientSoundNames[1] = BLString();
}

// The fingerprint of the game's data comes with the published score record. The job runs to its
// end at once: the start of a game waits for it.
uint32_t EFreeplay::ComputeDataFingerprint() {
  DataChecksumScanner job;
  job.Reset();
  job.AddFiles(u"mod:Specs/", u"*.xml", false, 0);
  job.AddFiles(u"mod:Units/", u"unit.xml", false, 0);
  BLRandom mix;
  mix.Mix(job.GetValue(0));
  for (const BLCVar* variable : {&zq_sharpshooter_idletime, &zq_shooter_idletime, &zq_shooter_power, &zq_shooter_range,
                                 &zq_shooter_spread, &zq_tickspersecond}) {
    const float value = variable->GetFloat();
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    mix.Mix(bits);
  }
  return mix.Next();
}

void EFreeplay::LoadVehicleAllowances(const BLWString& mapName) {
  const BLWString file = FreeplayAllowanceFile(mapName, mMode);
  if (file.IsEmpty() || !BLFileSystem::Exists(file.GetText())) return;
  BLXmlDocument document;
  if (!document.LoadFile(file.GetText())) return;
  const BLXmlElement* root = document.FirstChildElement();
  if (root == nullptr) return;
  for (const BLXmlElement* vehicle = root->FirstChildElement("vehicle"); vehicle != nullptr;
       vehicle = vehicle->NextSiblingElement("vehicle")) {
    const char16_t* prototype = vehicle->Attribute("prototype");
    if (prototype == nullptr) continue;
    // The first entry of a name wins, also against the entries already listed.
    BLWString name(prototype);
    const auto at = mVehicleAllowances.lower_bound(name);
    if (at != mVehicleAllowances.end() && !(name < at->first)) {
      if (at->second < 0) at->second = SetupCount(*vehicle);  // a name without allowance takes this one
      continue;
    }
    mVehicleAllowances.emplace_hint(at, std::move(name), SetupCount(*vehicle));
  }
}

void EFreeplay::CreateRailwayObservers() {
  mRailwayObserverCount = 0;
  std::vector<std::string> suffixes;
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  for (auto* node = scene->mGenericObjects.First(); node != nullptr; node = scene->mGenericObjects.Next(node)) {
    const auto* object = static_cast<const EGenericObject*>(node->mValue);
    if (object->GetKind() != AK_VEHICLE) continue;
    std::string name(object->GetName().GetText());
    for (char& c : name) c = BLAnsiToLower(c);
    if (name.compare(0, kSetupTrainPrefixLength, kSetupTrainPrefix) != 0) continue;
    const std::string suffix = name.substr(kSetupTrainPrefixLength);
    bool seen = false;
    for (const std::string& known : suffixes) seen = seen || known == suffix;
    if (seen) continue;
    AddObserver(new EFPObserverRailway(object->GetId(), BLString(suffix.c_str()).ToWide(), mSettings.trainCycle));
    suffixes.push_back(suffix);
    ++mRailwayObserverCount;
  }
}

void EFreeplay::CollectRailwayObjects(std::vector<EGenericObject*>& objects) const {
  for (int32_t n = 0;; ++n) {
    EFreeplayObserver* observer = mObservers.FindWatchingByType(EFreeplayObserver::kTypeRailway, n);
    if (observer == nullptr) break;
    const auto* railway = dynamic_cast<const EFPObserverRailway*>(observer);
    if (railway == nullptr || observer->GetWatchedObject() == nullptr) continue;
    for (int index = 0; index < EFPObserverRailway::kCrossingSlots; ++index) {
      for (int set = 0; set < 2; ++set) {
        if (EGenericObject* object = railway->GetCrossingObject(set, index)) objects.push_back(object);
      }
    }
  }
}
