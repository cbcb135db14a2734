// The freeplay parameter files: the passes of a game's start (the general file in a reset pass,
// then the map's, the start kind's and the player count's files as overlays), one pass over a
// file (LoadEventParameters: the event kinds' elements, the quest, the global keys, the scoring,
// the clean-up, the time zones, the climate, the rating and the recent-events ring), and the
// choice of the overlay files by map number, start kind and players.
#include "game/freeplay/freeplay_parameters.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_map>

#include "baselib/color.h"
#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/filesystem.h"
#include "baselib/xml.h"
#include "game/freeplay/events/freeplay_event.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/weather_manager.h"
#include "game/session/campaign_progress.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"

namespace fpparams {

// The position in this table is the ScoreKey value: FindScoreKey casts the index and
// LoadGlobalKeys stores the score under it, so names and enumeration must keep the same order and
// length. A missing name would leave a null pointer that the comparison reads. The spelling is
// what gets matched against the element names in the files.
const char* const kScoreKeyNames[kScoreKeyCount] = {
    "ScoreForestFire", "ScoreBombExplosion", "ScoreCarAccidentNoWater", "ScoreEventMassCarambolage",
    "ScoreRiotMob", "ScorePunchFest", "ScoreRandomFire", "ScoreRandomFireNoHouses", "ScoreCigarette",
    "ScoreCigaretteNoHouses", "ScoreHeartAttack", "ScoreFall", "ScoreShock", "ScoreCirculatoryCollapse",
    "ScoreFoodPoisoning", "ScoreStroke", "ScoreFlashStrike", "ScoreShopLifting", "ScoreCarTheft",
    "ScorePickpocketing", "ScoreTrafficLightFailure", "ScoreRailwayCrossingFailure", "ScoreSuicideDrowning",
    "ScoreCarAccident", "ScoreBomber", "ScoreRowdy", "ScoreHostageTaking", "ScoreArsonist", "ScoreRabidDog",
    "ScoreDemonstration", "ScoreBankRobbery", "ScoreSuicideTrack", "ScoreSuicideWindow", "ScoreGasExplosion",
    "ScoreRunningAmok", "ScoreBecomingMurderer", "ScoreEarthquake", "ScoreCivilcarDefect", "ScoreShortCircuit",
    "ScoreAnimalCadaver", "ScoreHail", "ScoreAmokDrive", "ScoreTrafficJam", "ScoreHydrantDamaged",
    "ScoreSaboteur", "ScoreElectricShock", "ScoreSniper", "ScoreMissingPerson", "ScoreHomicide",
    "ScoreRadioactiveCloud", "ScoreZombie", "ScoreSylvester", "ScoreJailbreak", "ScoreSnowChaos",
    "ScoreInjuredPersonAfterStorm", "ScorePlunder", "ScoreTumbledTree", "ScoreSwineFlue", "ScoreChopperCrash",
    "ScoreMissingaPersonAfterSnowStorm", "ScoreSavageDogs", "ScoreBrokenPowerLine", "ScoreKillerBees",
    "ScoreSmog", "ScoreCaveIceSkater", "ScoreOverflowAfterRain", "ScoreTrafficChaos", "ScoreCramp",
    "ScoreSunStroke", "ScoreHeatStroke", "ScoreSlippedPerson", "ScoreUnderCooling", "ScoreFrostbite",
    "ScorePneumonia", "ScoreHitByDebris", "ScoreFluEpidemic", "ScoreFreezingRain", "ScoreHydrantDamagedIcing",
    "ScoreTraining", "ScoreBlackout", "ScoreHydrophobia", "ScoreStormDisaster", "ScoreTerroristAttack",
    "ScoreTerrorist", "ScoreMPKillerBees", "ScoreForestFireMP", "ScoreMeteorShower", "ScoreSnowStormMP",
    "ScoreAvalancheMP", "ScoreChristmasTreeBurn",
};

// kScoreKeyCount means not found, for a null name as well, so a caller must test for it before
// using the result as an index.
ScoreKey FindScoreKey(const char* name) {
  if (name == nullptr) return kScoreKeyCount;
  for (int32_t i = 0; i < kScoreKeyCount; ++i) {
    if (std::strcmp(kScoreKeyNames[i], name) == 0) return static_cast<ScoreKey>(i);
  }
  return kScoreKeyCount;
}

// Two keys start at 0 and every other one at 1; a file that does not name a key leaves it there.
int32_t DefaultScore(ScoreKey key) { return key == kScoreTraining || key == kScoreBlackout ? 0 : 1; }

}  // namespace fpparams

FreeplaySettings::FreeplaySettings() {
  for (int32_t i = 0; i < fpparams::kScoreKeyCount; ++i) scores[i] = fpparams::DefaultScore(static_cast<fpparams::ScoreKey>(i));
}

// The default thresholds rise with the index: kind 0 gets 0.0, kind 3 gets 3000.0.
FreeplayScoring::FreeplayScoring() {
  for (int32_t i = 0; i < fpparams::kScoreKindCount; ++i) {
    points[i] = 1;
    starThresholds[i] = static_cast<double>(i) * 1000.0;
  }
}

namespace {

// The overlay files of the map numbers: "mod:Specs/fp_params_map<number><suffix>.xml".
constexpr const char* kParamsFilePrefix = "mod:Specs/fp_params_map";
// The recent-events ring's capacity after a reset pass.
constexpr int32_t kParamsRecentEventsDefault = 2;

// The C runtime's wide integer reading (leading blanks, a sign, digits; 0 without digits), held
// to the int32 range; `end` (when given) receives the first character not read.
int32_t ParamsToInt(const char16_t* text, const char16_t** end = nullptr) {
  const char16_t* p = text;
  while (*p == u' ' || *p == u'\t' || *p == u'\n' || *p == u'\r' || *p == u'\v' || *p == u'\f') ++p;
  bool negative = false;
  // At most one sign is taken, so "+-5" has no digits after its sign and reads as 0.
  if (*p == u'+' || *p == u'-') negative = *p++ == u'-';
  const char16_t* digits = p;
  long long value = 0;
  for (; *p >= u'0' && *p <= u'9'; ++p) {
    // Adding stops once the value has passed the int32 range, while the loop still consumes the
    // remaining digits. "99999999999" stops at 9999999999, which fits a long long, and is then
    // held to 2147483647.
    if (value <= std::numeric_limits<int32_t>::max()) value = value * 10 + (*p - u'0');
  }
  if (p == digits) {
    // Handing back the start of the text lets a caller tell "no number" from a real 0, which
    // ParamsScanTime relies on.
    if (end != nullptr) *end = text;
    return 0;
  }
  if (end != nullptr) *end = p;
  // The sign is applied before the clamp, so -2147483648 comes through exactly although its digits
  // alone exceed the positive limit.
  if (negative) value = -value;
  return static_cast<int32_t>(std::clamp<long long>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Two integers with a colon between them, as a wide "%d:%d" reads them: blanks before each
// number, none before the colon. False when either number or the colon is missing.
bool ParamsScanTime(const char16_t* text, int32_t& hour, int32_t& minute) {
  // " 8: 05" gives 8 and 5, while "8 :05" fails at the blank before the colon. Anything after the
  // second number is ignored. Ranges are left to the callers, and the outputs are written only
  // when both numbers were found.
  const char16_t* end = nullptr;
  const int32_t first = ParamsToInt(text, &end);
  if (end == text || *end != u':') return false;
  const char16_t* second = end + 1;
  const int32_t last = ParamsToInt(second, &end);
  if (end == second) return false;
  hour = first;
  minute = last;
  return true;
}

// The attribute read as an integer; false (nothing written) without the attribute.
bool ParamsIntAttribute(const BLXmlElement& element, const char* name, int32_t& value) {
  const char16_t* text = element.Attribute(name);
  if (text == nullptr) return false;
  // An attribute that is present but holds no digits counts as 0 and is written, unlike a missing
  // one.
  value = ParamsToInt(text);
  return true;
}

// The attribute read as a decimal float; false (nothing written) without the attribute or when
// the number is not finite.
bool ParamsDoubleAttribute(const BLXmlElement& element, const char* name, double& value) {
  const char16_t* text = element.Attribute(name);
  if (text == nullptr) return false;
  // Reading stops at the first character that does not fit, so "1.5x" gives 1.5 and plain words
  // give 0. Spellings of infinity or NaN do parse, which is why the result is tested.
  const double read = std::strtod(BLWString(text).ToNarrow().GetText(), nullptr);
  if (!std::isfinite(read)) return false;
  value = read;
  return true;
}

bool ParamsFloatAttribute(const BLXmlElement& element, const char* name, float& value) {
  double read = 0.0;
  // Tested again after narrowing: "1e300" is finite as a double but not as a float.
  if (!ParamsDoubleAttribute(element, name, read) || !std::isfinite(static_cast<float>(read))) return false;
  value = static_cast<float>(read);
  return true;
}

// The child's "value" as a float (first child of the name); false without it.
bool ParamsFloatValue(const BLXmlElement& element, const char* key, float& value) {
  const BLXmlElement* child = element.FirstChildElement(key);
  return child != nullptr && ParamsFloatAttribute(*child, "value", value);
}

BLString ParamsNarrow(const BLWString& text) { return text.ToNarrow(); }

// The first child element of each name under a parent, found in one walk over the children: the
// general file's root holds some 300 of them, which a search per key would walk again and again.
class ParamsIndex {
 public:
  // Inserting does not overwrite, so the first element of a name wins, as it does with
  // FirstChildElement. A null parent gives an empty index. The index keeps plain pointers into the
  // document and must not outlive it.
  explicit ParamsIndex(const BLXmlElement* parent) {
    for (const BLXmlElement* e = parent != nullptr ? parent->FirstChildElement() : nullptr; e != nullptr;
         e = e->NextSiblingElement())
      mFirst.emplace(std::u16string(e->GetValueText()), e);
  }
  const BLXmlElement* Find(const char16_t* name) const {
    const auto found = mFirst.find(std::u16string(name));
    return found != mFirst.end() ? found->second : nullptr;
  }
  // Names of plain ASCII letters.
  const BLXmlElement* Find(const char* name) const {
    std::u16string wide;
    // The step through unsigned char keeps a byte above 127 from being sign-extended into a
    // different wide character.
    for (const char* c = name; *c != '\0'; ++c) wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(*c)));
    const auto found = mFirst.find(wide);
    return found != mFirst.end() ? found->second : nullptr;
  }

 private:
  std::unordered_map<std::u16string, const BLXmlElement*> mFirst;
};

// The key's "value" as an integer or a float, as the event kinds read theirs: false (nothing
// written) without the key or its value, or for a float that is not finite.
bool ParamsInt(const ParamsIndex& keys, const char* key, int32_t& value) {
  // The single value readers share one convention: a key that is missing leaves the variable
  // untouched. This is what lets an overlay file change some settings and keep the rest from the
  // passes before it.
  const BLXmlElement* element = keys.Find(key);
  const char16_t* text = element != nullptr ? element->Attribute("value") : nullptr;
  if (text == nullptr) return false;
  value = ParamsToInt(text);
  return true;
}

bool ParamsFloat(const ParamsIndex& keys, const char* key, float& value) {
  const BLXmlElement* element = keys.Find(key);
  const char16_t* text = element != nullptr ? element->Attribute("value") : nullptr;
  if (text == nullptr) return false;
  const BLString narrow = ParamsNarrow(BLWString(text));
  const float read = std::strtof(narrow.GetText(), nullptr);
  // A value that is not finite is refused and reported, and the earlier one stays. Text without
  // any number reads as 0 and is accepted.
  if (!std::isfinite(read)) {
    BLConsolePrintf("?Freeplay: %s=\"%s\" is not a number", key, narrow.GetText());
    return false;
  }
  value = read;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Which files

int32_t EFreeplay::GetFreeplayMapNumber(const BLWString& mapName) { return Game::GetStartKindMapVariant(mapName, 0); }

// Map number 3 gives "mod:Specs/fp_params_map3.xml". Only the name is built here; whether the file
// exists is found out by the pass that loads it. A number of 0 or below gives an empty name.
BLWString EFreeplay::GetMapParameterFile(const BLWString& mapName) {
  const int32_t number = GetFreeplayMapNumber(mapName);
  if (number <= 0) return BLWString();
  return BLString::FromFormat("%s%d.xml", kParamsFilePrefix, number).ToWide();
}

// Map number 2 in FPM_CHALLENGE_MP gives "mod:Specs/fp_params_map2_mp_challenge.xml". A mode
// without a case here, such as FPM_CAMPAIGN, has no file of its own and gets an empty name.
BLWString EFreeplay::GetModeParameterFile(const BLWString& mapName) const {
  const int32_t number = GetFreeplayMapNumber(mapName);
  const char* suffix = nullptr;
  switch (mMode) {
    case FPM_NEVERENDING: suffix = "_endless"; break;
    case FPM_CHALLENGE: suffix = "_challenge"; break;
    case FPM_NEVERENDING_MP: suffix = "_mp_endless"; break;
    case FPM_CHALLENGE_MP: suffix = "_mp_challenge"; break;
    default: break;
  }
  if (number <= 0 || suffix == nullptr) return BLWString();
  return BLString::FromFormat("%s%d%s.xml", kParamsFilePrefix, number, suffix).ToWide();
}

// Exactly 3 players select the file ending in "_3", fewer select "_2", and 4 or more get none, so
// they play with the mode's file alone.
BLWString EFreeplay::GetPlayerCountParameterFile(const BLWString& mapName, int32_t players) const {
  const int32_t number = GetFreeplayMapNumber(mapName);
  if (number <= 0 || !IsMultiplayerMode() || players > 3) return BLWString();
  const char* suffix = mMode == FPM_NEVERENDING_MP ? "_mp_endless" : "_mp_challenge";
  return BLString::FromFormat("%s%d%s_%d.xml", kParamsFilePrefix, number, suffix, players == 3 ? 3 : 2).ToWide();
}

// The order sets the precedence: each pass overwrites only what its file names, so the player
// count's values beat the mode's, those beat the map's, and those beat the general file's. The
// reset pass has to come first because it puts everything back to defaults.
void EFreeplay::LoadStartParameters(const BLWString& mapName, int32_t players) {
  LoadEventParameters(true, nullptr);
  LoadEventParameters(false, GetMapParameterFile(mapName).GetText());
  LoadEventParameters(false, GetModeParameterFile(mapName).GetText());
  const BLWString playerFile = GetPlayerCountParameterFile(mapName, players);
  // Tested here because having no such file is normal, and the pass would otherwise print its
  // missing-file line.
  if (!playerFile.IsEmpty()) LoadEventParameters(false, playerFile.GetText());
}

// ---------------------------------------------------------------------------------------------
// One pass

void EFreeplay::StoreParameterDefaults() {
  mSettings = FreeplaySettings();
  mSchedule = FreeplayScheduleSettings();
  mScoring = FreeplayScoring();
  mCleanup = CleanupParameters();
  mRating = FreeplayRating();
  // Without an element this leaves a single default zone, so the table is not empty even if no
  // file can be read.
  LoadTimeZones(nullptr, true);
  // Has to come after mSchedule is replaced above, since it writes the repeat distance into it.
  ResetRecentEvents();
}

// The ring's capacity and minEventRepeatDistance hold the same number; wherever one is set, the
// other must be set with it.
void EFreeplay::ResetRecentEvents() {
  mRecentEvents.Clear();
  mRecentEvents.SetMaxSize(kParamsRecentEventsDefault);
  mSchedule.minEventRepeatDistance = kParamsRecentEventsDefault;
}

// Runs one file through all sections in a fixed order. Later steps use what earlier ones stored:
// the global keys take the start budget from the quest read just before them, and the quest's own
// event values go over those of the file's general event section. With `reset` the file argument
// is ignored and the general file is read.
void EFreeplay::LoadEventParameters(bool reset, const char16_t* file) {
  if (reset) {
    file = fpparams::kGeneralFile;
    // Counts reset passes, including one whose file then cannot be read.
    ++mParameterReadCount;
    // Every table has its defaults before any file is read, so that a general file that cannot
    // be read leaves a playable game behind.
    StoreParameterDefaults();
  } else if (file == nullptr || *file == u'\0') {
    BLConsolePrintf("Missing specs xml: ");
    return;
  }
  // 1. The document.
  const BLString fileName = ParamsNarrow(BLWString(file));
  // The document owns every element used below, so pointers into it are good only until this
  // function returns.
  BLXmlDocument document;
  const bool read = BLFileSystem::Exists(file) && document.LoadFile(file);
  const BLXmlElement* root = read ? document.FirstChildElement() : nullptr;
  if (root == nullptr) {
    BLConsolePrintf("Error reading specs xml: %s", fileName.GetText());
    // An overlay that cannot be read changes nothing: the values of the passes before it stay in
    // force.
    return;
  }
  // 2. Each kind its element, in roster order.
  if (const BLXmlElement* events = root->FirstChildElement("events")) {
    const ParamsIndex kinds(events);
    for (const EventSlot& slot : mEvents) {
      EFreeplayEvent& event = *slot.event;
      const BLXmlElement* element = kinds.Find(event.GetTypeName().GetText());
      // A kind the file does not mention keeps its present parameters.
      if (element == nullptr) continue;
      const BLString typeName = ParamsNarrow(event.GetTypeName());
      BLConsolePrintf("Loading parameters for event %s", typeName.GetText());
      if (!event.LoadParameters(*element, reset) && reset)
        BLConsolePrintf("LoadParameters() failed for event %s", typeName.GetText());
    }
  } else if (reset) {
    BLConsolePrintf("Event root not found in freeplayparameters.xml");
  }
  // 3. The campaign's quest.
  if (!reset) LoadCampaignQuest(root->FirstChildElement("Missions"), reset);
  // 4. The global keys, in their order.
  LoadGlobalKeys(*root, reset);
  // 5.-6.
  LoadScoring(root->FirstChildElement("IndividualScore"), reset);
  EFreeplayEvent::ReadFloatParameter(*root, "ContaminationRange", mSettings.contaminationRange);
  EFreeplayEvent::ReadFloatParameter(*root, "TrainCycle", mSettings.trainCycle);
  // 7.-8.
  LoadCleanupParameters(root->FirstChildElement("cleanup"), reset);
  LoadTimeZones(root->FirstChildElement("timezones"), reset);
  // 9. The weather's climate.
  if (const BLXmlElement* climate = root->FirstChildElement("climate")) {
    // Without a weather manager the climate section is skipped, and nothing here keeps it for
    // later.
    if (EWeatherManager* weather = EWeatherManager::Get()) weather->Load(*climate);
  }
  // 10. The rating.
  LoadRating(root->FirstChildElement("Rating"), reset);
  // 11. The ring of recent events (emptied at its default capacity with the other defaults).
  int32_t distance = 0;
  // A distance of 0 or below is ignored, so the ring keeps the capacity it had, which is 2
  // straight after a reset.
  if (EFreeplayEvent::ReadIntParameter(*root, "MinEventRepeatDistance", distance) && distance > 0) {
    mRecentEvents.SetMaxSize(distance);
    mSchedule.minEventRepeatDistance = distance;
  }
}

void EFreeplay::LoadGlobalKeys(const BLXmlElement& root, bool reset) {
  FreeplaySettings& s = mSettings;
  // One index serves all the lookups below. It covers direct children of the root only, so a key
  // nested inside a section is not found.
  const ParamsIndex keys(&root);
  ParamsInt(keys, "Seed", s.seed);
  ParamsFloat(keys, "BuyFactor", s.buyFactor);
  ParamsFloat(keys, "SellFactor", s.sellFactor);
  ParamsFloat(keys, "GlobalEventFrequencyFactor", mSchedule.globalEventFrequencyFactor);
  ParamsFloat(keys, "MinDurationBetweenEvents", mSchedule.minDurationBetweenEvents);
  ParamsFloat(keys, "MaxIdleDuration", mSchedule.maxIdleDuration);
  ParamsFloat(keys, "TimeSpeedFactor", s.timeSpeedFactor);
  // In a campaign overlay pass the number read here is replaced by the next statement.
  // mQuestStartBudget is already up to date then, because the quest is loaded before the global
  // keys.
  ParamsInt(keys, "StartBudget", s.startBudget);
  // The campaign plays its quest's budget, whatever an overlay file says.
  if (!reset && mMode == FPM_CAMPAIGN) s.startBudget = mQuestStartBudget;
  ParamsInt(keys, "MaxBudget", s.maxBudget);
  ParamsInt(keys, "Earnings", s.earnings);
  ParamsInt(keys, "InjuredSavedReward", s.injuredSavedReward);
  ParamsInt(keys, "CivilInjuredPenalty", s.civilInjuredPenalty);
  if (const BLXmlElement* start = keys.Find("StartTime")) {
    int32_t hour = 0;
    int32_t minute = 0;
    const char16_t* text = start->Attribute("value");
    if (text != nullptr && ParamsScanTime(text, hour, minute)) {
      // Values beyond the range wrap and negative ones become 0: "25:70" starts at 1:10 and
      // "-3:15" at 0:15. A text that cannot be scanned leaves the start time alone.
      s.startHour = std::max(hour, 0) % 24;
      s.startMinute = std::max(minute, 0) % 60;
    }
  }
  ParamsFloat(keys, "SquadPriceGrowth", s.squadPriceGrowth);
  ParamsFloat(keys, "InitialEventFrequencyBoost", mSchedule.initialEventFrequencyBoost);
  ParamsFloat(keys, "InitialEventWaitDuration", mSchedule.initialEventWaitDuration);
  ParamsFloat(keys, "InitialScorePerMinute", s.initialScorePerMinute);
  ParamsFloat(keys, "InnocentPersonWoundedPermanentPenalty", s.innocentPersonWoundedPermanentPenalty);
  ParamsFloat(keys, "InnocentPersonKilledPermanentPenalty", s.innocentPersonKilledPermanentPenalty);
  ParamsFloat(keys, "InnocentVehicleShotPermanentPenalty", s.innocentVehicleShotPermanentPenalty);
  ParamsFloat(keys, "RegeneratePermanentPenaltyPerMinute", s.regeneratePermanentPenaltyPerMinute);
  ParamsFloat(keys, "MaxScoreStepPerMinute", s.maxScoreStepPerMinute);
  ParamsInt(keys, "CheatPenaltyMinSpawnsBlockedPerMinute", s.cheatPenaltyMinSpawnsBlockedPerMinute);
  ParamsInt(keys, "CheatPenaltyMaxSpawnsBlockedPerMinute", s.cheatPenaltyMaxSpawnsBlockedPerMinute);
  ParamsFloat(keys, "CheatPenaltyMinTrafficJamRatio", s.cheatPenaltyMinTrafficJamRatio);
  ParamsFloat(keys, "CheatPenalityScaling", s.cheatPenalityScaling);
  ParamsInt(keys, "MaxParkingSpace", s.maxParkingSpace);
  ParamsFloat(keys, "FirePlaneTimeOut", s.firePlaneTimeOut);
  ParamsFloat(keys, "TimeActivePlayerSwitchMP", s.timeActivePlayerSwitchMP);
  // The scores are ordinary global keys, stored under the index of their name. A key the file
  // leaves out keeps its score from the pass before.
  for (int32_t i = 0; i < fpparams::kScoreKeyCount; ++i)
    ParamsInt(keys, fpparams::kScoreKeyNames[i], s.scores[i]);
}

// ---------------------------------------------------------------------------------------------
// The sections

void EFreeplay::LoadScoring(const BLXmlElement* element, bool reset) {
  if (reset) mScoring = FreeplayScoring();
  if (element == nullptr) return;
  for (const BLXmlElement* score = element->FirstChildElement("score"); score != nullptr;
       score = score->NextSiblingElement("score")) {
    int32_t id = -1;
    int32_t points = 0;
    // The range test protects the arrays, which the identifier indexes directly. Entries outside
    // it are passed over without a message.
    if (!ParamsIntAttribute(*score, "id", id) || id < 0 || id >= fpparams::kScoreKindCount) continue;
    // An entry without points leaves the stored value, and of two entries with the same identifier
    // the later one wins.
    if (ParamsIntAttribute(*score, "points", points)) mScoring.points[id] = points;
  }
  for (const BLXmlElement* star = element->FirstChildElement("star"); star != nullptr;
       star = star->NextSiblingElement("star")) {
    int32_t id = -1;
    double threshold = 0.0;
    // Stars are numbered over the same range as the scores, and their thresholds are read as
    // doubles, so they may have fractions.
    if (!ParamsIntAttribute(*star, "id", id) || id < 0 || id >= fpparams::kScoreKindCount) continue;
    if (ParamsDoubleAttribute(*star, "points", threshold)) mScoring.starThresholds[id] = threshold;
  }
  if (const BLXmlElement* medal = element->FirstChildElement("medal")) ParamsIntAttribute(*medal, "stars", mScoring.medalStars);
}

void EFreeplay::LoadCleanupParameters(const BLXmlElement* element, bool reset) {
  if (reset) mCleanup = CleanupParameters();
  // Without the section an overlay keeps the present clean-up values.
  if (element != nullptr) mCleanup.Read(*element);
}

void EFreeplay::LoadTimeZones(const BLXmlElement* element, bool reset) {
  if (reset) mTimeZones.clear();
  if (element != nullptr) {
    // Zones are replaced as a whole and not merged: an overlay with a timezones section drops
    // every zone of the files before it. If none of its own zones is valid, the single default
    // zone takes their place.
    mTimeZones.clear();
    for (const BLXmlElement* zone = element->FirstChildElement("timezone"); zone != nullptr;
         zone = zone->NextSiblingElement("timezone")) {
      const char16_t* start = zone->Attribute("starttime");
      if (start == nullptr) {
        BLConsolePrintf("?missing attribute '%s'", "starttime");
        continue;
      }
      const BLString text = ParamsNarrow(BLWString(start));
      int32_t hour = 0;
      int32_t minute = 0;
      if (!ParamsScanTime(start, hour, minute)) {
        BLConsolePrintf("?invalid %s '%s'", "starttime", text.GetText());
        continue;
      }
      // Out-of-range times are refused here and not wrapped as the global start time is, so
      // "24:00" drops its zone while the zones after it are still read.
      if (hour < 0 || hour > 23) {
        BLConsolePrintf("?invalid hour in %s '%s'", "starttime", text.GetText());
        continue;
      }
      if (minute < 0 || minute > 59) {
        BLConsolePrintf("?invalid minute in %s '%s'", "starttime", text.GetText());
        continue;
      }
      // The record begins with the default factors, so a zone needs to name only those it changes.
      FreeplayTimeZone record;
      record.startHour = hour;
      record.startMinute = minute;
      for (int32_t i = 0; i < FreeplayTimeZone::kFactorCount; ++i) {
        if (const BLXmlElement* factor = zone->FirstChildElement(FreeplayTimeZone::kFactorNames[i]))
          ParamsFloatAttribute(*factor, "factor", record.factors[i]);
      }
      mTimeZones.push_back(record);
    }
  }
  // Keeps the rule that there is at least one zone, whatever the file held.
  if (mTimeZones.empty()) {
    mTimeZones.push_back(FreeplayTimeZone());
  } else {
    // Orders by minutes since midnight, so 6:30 sorts as 390. Zones with equal start times keep
    // their order in the file because the sort is stable.
    std::stable_sort(mTimeZones.begin(), mTimeZones.end(), [](const FreeplayTimeZone& a, const FreeplayTimeZone& b) {
      return a.startHour * 60 + a.startMinute < b.startHour * 60 + b.startMinute;
    });
  }
}

void EFreeplay::LoadRating(const BLXmlElement* element, bool reset) {
  if (reset) mRating = FreeplayRating();
  if (element == nullptr) return;
  // Only the upper limit of the difficulty in force now is read.
  const int32_t difficulty = zq_difficulty.GetInt();
  // Difficulty 0 reads the easy limit and 1 the medium one; any other number reads the hard one.
  // The limits of the other difficulties are not stored.
  const char* upper = difficulty == 0 ? "UpperLimitEasy" : difficulty == 1 ? "UpperLimitMedium" : "UpperLimitHard";
  ParamsFloatValue(*element, upper, mRating.upperLimit);
  ParamsFloatValue(*element, "ChallengeAbortRatingDifference", mRating.challengeAbortRatingDifference);
  ParamsFloatValue(*element, "TimeFactor", mRating.timeFactor);
  for (const BLXmlElement* factor = element->FirstChildElement("Factor"); factor != nullptr;
       factor = factor->NextSiblingElement("Factor")) {
    const char16_t* name = factor->Attribute("name");
    float value = 0.0f;
    // A factor without a name or with no finite value is skipped, so an earlier value under that
    // name survives.
    if (name == nullptr || !ParamsFloatAttribute(*factor, "value", value)) continue;
    // The last occurrence of a name wins.
    const BLString key = ParamsNarrow(BLWString(name));
    // emplace does not overwrite an existing key, so the old entry must go first.
    mRating.factors.erase(key);
    mRating.factors.emplace(key, value);
  }
}

// ---------------------------------------------------------------------------------------------
// The campaign's quest

void EFreeplay::ResetCampaignQuest() {
  // Brings back every quest field before a new quest is read, so nothing of the previous mission
  // leaks into values the new one leaves out. If no mission matches, these defaults are what a
  // campaign pass plays with, including the budget of 100000 and the start at 12:00.
  mQuestTasks.clear();
  mQuestEventKinds.clear();
  mQuestEventAreas.clear();
  mQuestStartBudget = 100000;
  mCampaignStartHour = 12;
  mCampaignStartMinute = 0;
  mQuestIntroText = BLWString();
  mQuestSolvedText = BLWString();
  mQuestEventCap = 2;
  mQuestFinalCap = 2;
  mQuestInjuredSavedReward = 0;
  mQuestWeather = FreeplayQuestWeather();
  mQuestWeather.fogIntensity = 0.0f;
  // White goes through the same parser as a colour from the file, so a quest without fog and one
  // whose fog names no colour end up with equal components.
  BLColor white;
  white.FromHexString("ffffff");
  mQuestWeather.fogColor[0] = white.r;
  mQuestWeather.fogColor[1] = white.g;
  mQuestWeather.fogColor[2] = white.b;
  mQuestFrequencyFactor = 0.0f;
  for (int i = 0; i < 2; ++i) {
    mQuestSoundNames[i] = BLWString();
    mQuestSoundVolumes[i] = 0.0f;
  }
}

namespace {

// The child's attribute as an integer, a float or a text; false (nothing written) without the
// child or the attribute.
bool QuestChildInt(const BLXmlElement& parent, const char* child, const char* name, int32_t& value) {
  const BLXmlElement* element = parent.FirstChildElement(child);
  return element != nullptr && ParamsIntAttribute(*element, name, value);
}

// A number that is not finite also counts as missing and leaves the default.
bool QuestChildFloat(const BLXmlElement& parent, const char* child, const char* name, float& value) {
  const BLXmlElement* element = parent.FirstChildElement(child);
  return element != nullptr && ParamsFloatAttribute(*element, name, value);
}

// Empty when the child or the attribute is missing.
BLWString QuestChildText(const BLXmlElement& parent, const char* child, const char* name) {
  const BLXmlElement* element = parent.FirstChildElement(child);
  const char16_t* text = element != nullptr ? element->Attribute(name) : nullptr;
  return text != nullptr ? BLWString(text) : BLWString();
}

}  // namespace

// Builds a task from its element's children. Fields the element does not give keep the defaults of
// a new QuestTask, and the type decides which group of fields is read at all.
FreeplayQuestTask EFreeplay::ReadQuestTask(const BLXmlElement& element) {
  QuestTask task;
  QuestChildInt(element, "Type", "value", task.type);
  task.textId = QuestChildText(element, "Text", "id");
  int32_t check = 0;
  QuestChildInt(element, "CheckSpecialMessage", "value", check);
  // Any number other than 0 switches the check on.
  task.checkSpecialMessage = check != 0;
  task.specialMessageId = QuestChildText(element, "SpecialMessage", "id");
  QuestChildInt(element, "CheckBudget", "value", task.checkBudget);
  // The type must already be known at this point. A Vehicle element inside an upgrade task, for
  // example, is not read.
  if (task.type == QuestTask::kQuestTaskVehicle) {
    task.vehicleId = QuestChildText(element, "Vehicle", "id");
    QuestChildInt(element, "Vehicle", "price", task.vehiclePrice);
  } else if (task.type == QuestTask::kQuestTaskUpgrade) {
    QuestChildInt(element, "Upgrade", "price", task.upgradePrice);
    task.upgradeId = QuestChildText(element, "Upgrade", "id");
    QuestChildInt(element, "Upgrade", "level", task.upgradeLevel);
  } else if (task.type == QuestTask::kQuestTaskEvent) {
    task.eventName = QuestChildText(element, "Event", "id");
    // The number of events asked for is stored as what remains to be done.
    QuestChildInt(element, "Event", "number", task.remaining);
  }
  return task;
}

// False means that nothing was touched. True means that the quest was rebuilt, even if no mission
// matched and only the defaults are left.
bool EFreeplay::LoadCampaignQuest(const BLXmlElement* missions, bool reset) {
  // 1.-2.
  if (reset || missions == nullptr) return false;
  // Reached only when the file has a Missions section, so an overlay without one keeps the quest
  // of an earlier file.
  ResetCampaignQuest();
  // 3. The quest of the campaign's next mission; a "Mission" without "index" matches none.
  const ECampaignProgress* progress = ECampaignProgress::Get();
  // Without campaign progress this is -1, which the test in the loop rejects, so no mission is
  // chosen.
  const int32_t next = progress != nullptr ? progress->GetNextMission() : -1;
  const BLXmlElement* mission = nullptr;
  for (const BLXmlElement* candidate = missions->FirstChildElement("Mission"); candidate != nullptr && mission == nullptr;
       candidate = candidate->NextSiblingElement("Mission")) {
    int32_t index = -1;
    ParamsIntAttribute(*candidate, "index", index);
    // The second test is needed because a missing index also reads as -1 and would otherwise match
    // when there is no next mission. The loop ends at the first match.
    if (index == next && index != -1) mission = candidate;
  }
  if (mission == nullptr) return true;
  // 4. The children in their order.
  const BLXmlElement& quest = *mission;
  QuestChildInt(quest, "StartBudget", "value", mQuestStartBudget);
  if (const BLXmlElement* start = quest.FirstChildElement("StartTime")) {
    // Both start from the 12:00 set by the reset, so an element with only an hour keeps minute 0.
    int32_t hour = mCampaignStartHour;
    int32_t minute = mCampaignStartMinute;
    ParamsIntAttribute(*start, "hour", hour);
    ParamsIntAttribute(*start, "minute", minute);
    // Held to the range and not wrapped: hour 25 becomes 23 here, where the global start time
    // would turn it into 1.
    mCampaignStartHour = std::clamp(hour, 0, 23);
    mCampaignStartMinute = std::clamp(minute, 0, 59);
  }
  mQuestIntroText = QuestChildText(quest, "IntroText", "id");
  mQuestSolvedText = QuestChildText(quest, "SolvedText", "id");
  QuestChildInt(quest, "MaxConcurrentlyEvents", "value", mQuestEventCap);
  // The final cap follows the ordinary one unless the quest names its own: a cap of 4 alone gives
  // 4 for both. The copy must stand between the two reads, or the final cap would stay at the
  // default 2.
  mQuestFinalCap = mQuestEventCap;
  QuestChildInt(quest, "FinalMaxConcurrentlyEvents", "value", mQuestFinalCap);
  QuestChildInt(quest, "InjuredSavedReward", "value", mQuestInjuredSavedReward);
  // Goes straight into the shared schedule and not into a quest field, so a global key of the same
  // name in this file, read afterwards, replaces it.
  QuestChildFloat(quest, "InitialEventWaitDuration", "value", mSchedule.initialEventWaitDuration);
  if (const BLXmlElement* weather = quest.FirstChildElement("Weather")) {
    if (const BLXmlElement* fog = weather->FirstChildElement("Fog")) {
      ParamsFloatAttribute(*fog, "intensity", mQuestWeather.fogIntensity);
      const char16_t* color = fog->Attribute("color");
      BLColor parsed;
      // A fog element without a colour is white.
      parsed.FromHexString(color != nullptr ? color : u"ffffff");
      mQuestWeather.fogColor[0] = parsed.r;
      mQuestWeather.fogColor[1] = parsed.g;
      mQuestWeather.fogColor[2] = parsed.b;
    }
    QuestChildFloat(*weather, "Rain", "intensity", mQuestWeather.rain);
    // The file's Storm element fills the sandStorm field.
    QuestChildFloat(*weather, "Storm", "intensity", mQuestWeather.sandStorm);
    QuestChildFloat(*weather, "Wind", "intensity", mQuestWeather.wind);
    // The flash value is a frequency factor and is kept beside mQuestWeather, not inside it.
    QuestChildFloat(*weather, "Flash", "frequencyfactor", mQuestFrequencyFactor);
    QuestChildFloat(*weather, "Snow", "intensity", mQuestWeather.snow);
    // Two fixed slots, each filled by its own element name; a missing element leaves an empty name
    // and volume 0.
    const char* const sounds[2] = {"Sound", "Sound2"};
    for (int i = 0; i < 2; ++i) {
      mQuestSoundNames[i] = QuestChildText(*weather, sounds[i], "name");
      QuestChildFloat(*weather, sounds[i], "volume", mQuestSoundVolumes[i]);
    }
  }
  // 5. The tasks in file order.
  if (const BLXmlElement* tasks = quest.FirstChildElement("Quest")) {
    // The order of the elements becomes the order of mQuestTasks.
    for (const BLXmlElement* task = tasks->FirstChildElement("Task"); task != nullptr;
         task = task->NextSiblingElement("Task"))
      mQuestTasks.push_back(ReadQuestTask(*task));
  }
  // The kinds are derived from the tasks, so this has to wait until all of them have been added.
  CollectQuestEventKinds();
  // 6. The quest's own event parameters change only the keys they name.
  if (const BLXmlElement* events = quest.FirstChildElement("events")) {
    const ParamsIndex kinds(events);
    for (const EventSlot& slot : mEvents) {
      EFreeplayEvent& event = *slot.event;
      const BLXmlElement* element = kinds.Find(event.GetTypeName().GetText());
      if (element == nullptr) continue;
      BLConsolePrintf("Loading parameters for event %s", ParamsNarrow(event.GetTypeName()).GetText());
      // Passing false makes this an overlay on the values already loaded, those of the same file's
      // general events section included.
      event.LoadParameters(*element, false);
    }
  }
  // 7. The event areas, each named one kept (equal names too).
  if (const BLXmlElement* areas = quest.FirstChildElement("EventAreas")) {
    for (const BLXmlElement* area = areas->FirstChildElement("Area"); area != nullptr;
         area = area->NextSiblingElement("Area")) {
      const char16_t* name = area->Attribute("name");
      // An area without a name is skipped.
      if (name != nullptr) mQuestEventAreas.emplace_back(name);
    }
  }
  return true;
}

// Rebuilds the list of event kinds from the event tasks, in task order and with repeats kept: two
// tasks for one kind give two entries. Tasks of other types, and event tasks without a name, add
// nothing. Whoever changes mQuestTasks must call this again to keep the two lists in step.
void EFreeplay::CollectQuestEventKinds() {
  mQuestEventKinds.clear();
  for (const QuestTask& task : mQuestTasks)
    if (task.type == QuestTask::kQuestTaskEvent && !task.eventName.IsEmpty()) mQuestEventKinds.push_back(task.eventName);
}
