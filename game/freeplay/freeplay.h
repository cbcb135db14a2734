// EFreeplay: the freeplay controller, the mission the game session runs in every game that is
// not a scripted campaign mission (endless, challenge, the quest campaign on a freeplay map and
// the two multiplayer kinds). It owns the observer list (EFreeplayObservers) and the destruction
// markers (EDestructionMarkerQueue), which it ticks and hands the mission hooks to, the event
// instances (one per kind) with their identifier counter and booked ends, the freeplay clock with
// its time zones, the statistics by event tag, the spawn limits and the achievements of play
// time and streaks. Its savegame record is written and read in freeplay_record.cpp.
//
// One controller exists while such a game runs (Running); while it exists it answers the scene's
// and the session's freeplay seams (spawn points, persons, the unit catalogue, the pause). The
// factory makes it for start kinds 0 to 4 (RegisterFreeplayController). Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "baselib/blstring.h"
#include "baselib/random.h"
#include "baselib/ringbuffer.h"
#include "game/freeplay/destruction_marker.h"
#include "game/freeplay/destruction_marker_queue.h"
#include "game/freeplay/freeplay_observers.h"
#include "game/freeplay/freeplay_parameters.h"
#include "game/missions/mission.h"

class Actor;
class BLXmlElement;
class EFreeplayEvent;
class EFreeplayObserver;
class EScene;
class FreeplaySeams;
namespace Net {
class MPEvent;
}

// The five kinds of freeplay game; the start kind of Game::StartGame and of the savegame.
enum EFreeplayMode : int32_t {
  FPM_NEVERENDING = 0,
  FPM_CHALLENGE = 1,
  FPM_CAMPAIGN = 2,
  FPM_NEVERENDING_MP = 3,
  FPM_CHALLENGE_MP = 4,
};

// One time zone of the freeplay day: from its start time on, its factors scale the traffic of
// the spawn points and the frequencies of the event kinds.
struct FreeplayTimeZone {
  // The factors, in their file order.
  enum Factor : int32_t {
    kPickPocketing, kRunningAmok, kMurderer, kShopLifting, kVehicleTraffic, kPersonTraffic,
    kBomber, kRowdy, kHostageTaking, kArsonist, kRabidDog, kDemonstration, kBankRobbery,
    kKillerBees, kJailbreak, kSmog, kBlackout, kMeteor, kFactorCount
  };
  // The element names of the factors in the parameter file, by Factor.
  static const char* const kFactorNames[kFactorCount];

  int32_t startHour = 0;
  int32_t startMinute = 0;
  float factors[kFactorCount] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                                 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
};

// The fire objects of one event tag as the statistics pass found them.
struct FreeplayFireStatistic {
  int32_t total = 0;
  int32_t burning = 0;
  // Not burning, with remaining energy strictly between 0 and 1.
  int32_t survived = 0;
};

// The scheduler's settings from the freeplay parameter files (their defaults until read).
struct FreeplayScheduleSettings {
  // Seconds of play before the first draw.
  float initialEventWaitDuration = 5.0f;
  // Seconds between a trigger and the next draw (plus a hidden start's extra delay).
  float minDurationBetweenEvents = 15.0f;
  // Seconds without a running event after which the boost applies again.
  float maxIdleDuration = 15.0f;
  float globalEventFrequencyFactor = 1.0f;
  float initialEventFrequencyBoost = 10.0f;
  // The capacity of the recent-events ring (at least 1).
  int32_t minEventRepeatDistance = 2;
};

// The candidates of one draw, tried without replacement in random order with a generator of
// their own. Holds the events for the one scheduling step only.
class FreeplayEventBag {
 public:
  FreeplayEventBag();
  // Empties the bag (its storage stays) and reseeds its generator.
  void Reset(uint32_t seed);
  void Add(EFreeplayEvent* event);
  int32_t GetCount() const { return mEvents.GetCount(); }
  bool IsEmpty() const { return mEvents.GetCount() == 0; }
  // A uniformly drawn candidate; the last one moves into its place. Null when empty.
  EFreeplayEvent* Take();

 private:
  BLRingBuffer<EFreeplayEvent*> mEvents;
  BLRandom mRandom;
};

// One task of the campaign's quest: type 1 buys a vehicle, 2 buys an upgrade, 3 asks for
// `remaining` solved events of the kind `eventName` (its type name). The results count the event
// tasks down and the savegame keeps the whole list.
struct FreeplayQuestTask {
  static constexpr int32_t kQuestTaskVehicle = 1;
  static constexpr int32_t kQuestTaskUpgrade = 2;
  static constexpr int32_t kQuestTaskEvent = 3;
  int32_t type = 0;
  // The event id and the event number of an event task.
  BLWString eventName;
  int32_t remaining = 0;
  bool done = false;
  BLWString textId{};
  int32_t upgradePrice = 0;
  BLWString vehicleId{};
  int32_t vehiclePrice = 0;
  bool checkSpecialMessage = false;
  bool specialMessageShown = false;
  int32_t checkBudget = 0;
  BLWString specialMessageId{};
  // Stored from archive version 279 (kQuestUpgradeVersion) on.
  BLWString upgradeId{};
  int32_t upgradeLevel = 0;
};

// The fixed weather of a campaign quest, put straight into the scene's effects every tick.
struct FreeplayQuestWeather {
  float fogIntensity = 0.0f;
  uint8_t fogColor[3] = {255, 255, 255};
  float rain = 0.0f;
  float snow = 0.0f;
  float sandStorm = 0.0f;
  float wind = 0.0f;
};

// A gate that opens for its trigger: the trigger name, the gate object's identifier (-1 none).
struct FreeplayGate {
  bool open = false;
  bool openRequested = false;
  BLWString triggerName;
  int32_t gateId = -1;
};

class EFreeplay : public EMission {
 public:
  // The spawn limits: hard limits of civilians and moving vehicles (multiplayer, single player;
  // at the limit every spawn is refused), and the share of the hard limit above which half the
  // spawns are refused.
  static constexpr int32_t kCivilLimitMultiplayer = 170;
  static constexpr int32_t kCivilLimit = 220;
  static constexpr int32_t kVehicleLimitMultiplayer = 70;
  static constexpr int32_t kVehicleLimit = 90;
  static constexpr float kSoftLimitShare = 0.85f;
  // Seconds of game time a hidden start waits for its announcement before it is given up
  // (EFreeplayEvent::EndHiddenStart): the kind and its worth are free again. A loaded game's
  // hidden starts wait afresh.
  static constexpr float kHiddenStartBound = 600.0f;
  // The statistics pass runs at most once per this many seconds of application time; a pass
  // time of kStatisticsForced makes the next one due at once.
  static constexpr float kStatisticsInterval = 5.0f;
  static constexpr float kStatisticsForced = -10.0f;
  // Play time (seconds) after which the one-hour achievement of the mode is unlocked, and the
  // streak of solved events that unlocks the streak achievement.
  static constexpr float kPlayTimeAchievementSeconds = 3600.0f;
  static constexpr int32_t kStreakAchievementLength = 10;
  // The most fire objects the statistics look at.
  static constexpr int kMaxStatisticFireObjects = 16384;

  EFreeplay();
  // A controller of the start kind (FPM_NEVERENDING when outside 0 to 4).
  explicit EFreeplay(int32_t mode);
  ~EFreeplay() override;

  // The running mission when it is the freeplay controller, else null.
  static EFreeplay* Running();

  // --- Mode ---
  int32_t GetMode() const { return mMode; }
  // The start kind, fixed for the game (the start-up sets it; 0 to 4, others are ignored).
  void SetMode(int32_t mode);
  // Modes 3 and 4.
  bool IsMultiplayerMode() const { return mMode == FPM_NEVERENDING_MP || mMode == FPM_CHALLENGE_MP; }

  // --- The mission hooks, in the interface's order ---
  // The tick (single player and host; a client's is TickClient): fire plane, clock and time
  // zones, weather, rating, statistics, music, noon, events, markers, observers, challenge
  // loss, cheats, quests, gates, achievements and the clients' update.
  void Tick() override;
  // The whole tick of a multiplayer client: clock, time zone, weather blend, music, noon and
  // achievements.
  void TickClient() override;
  // Type 4 and the object's observers hear it; then the gate of the trigger is asked to open.
  void OnTrigger(const char* triggerName, EGenericObject* object) override;
  void OnCollision(EGenericObject* first, EGenericObject* second, const eng::Vec4& point, const eng::Vec4& normal,
                   float force) override;
  int32_t OnMoveCollision(EGenericObject* mover, EGenericObject* obstacle, int32_t step) override;
  // A person reaching a path whose name begins with "escapepath" fails the active event of its
  // tag (announced) first; then the object's observers answer (the base's answer is not used).
  int32_t OnPathEnd(Actor* path, EGenericObject* object) override;
  int32_t OnActionStart(const char* className, EActionInfo* info) override;
  // A camera flight or move has ended: outside a multiplayer client, the running training
  // event's cut-scene ends.
  void OnCameraMoveFinished() override;
  int32_t OnActionEnd(const char* className, EActionInfo* info) override;
  int32_t OnActionAbort(const char* className, EActionInfo* info) override;
  // "PickSendFirePlanePosition" while the plane is ready: the plane's countdown starts.
  void OnAfterCommand(const char* command, EGenericObject* unit, EGenericObject* target) override;
  // True only when the base and every observer allow it.
  bool IsCommandAllowed(const char* command, EGenericObject* unit, EGenericObject* target) override;
  // The cursor's state indicators are on in every freeplay game.
  bool UsesCursorModes() const override { return true; }
  bool IsFirePlaneReady() override { return mFirePlaneReady; }
  bool IsShotAllowed(EGenericObject* shooter, EGenericObject* target, const eng::Vec4* position) override;
  void OnObjectUsed(EGenericObject* user, EGenericObject* object) override;
  void OnBulldozed(EGenericObject* vehicle, EGenericObject* object) override;
  bool IsBulldozeAllowed(EGenericObject* vehicle, EGenericObject* object) override;
  // The map is loaded: the base's start, then the start-up (Setup) with the game's map.
  void StartMission() override;
  // Play begins: from now on destruction markers are accepted.
  void OnGameStarted() override;
  // The controller's savegame record (freeplay_record.cpp): the base record, the marker block,
  // the roster's records, the observer block, the weather (from version 295) and the running
  // state. A load reads into a fresh state that replaces the running one only once the whole
  // record was read (a failed load leaves the game as it was); it keeps the markers it reads and
  // ends with markers accepted. The settings are not stored: the session runs Setup first.
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  // The weather's current state is measured against the restored tick count.
  void FinishRestore() override;
  // The archive versions from which the quest's final concurrency cap and the tasks' upgrade id
  // and level are stored.
  static constexpr int32_t kQuestFinalCapVersion = 273;
  static constexpr int32_t kQuestUpgradeVersion = 279;
  // The archive version from which the scheduler's random numbers are stored, so that a loaded
  // game draws the events the saved one would have drawn.
  static constexpr int32_t kScheduleRandomVersion = 302;
  // The most entries a record's lists may hold (each is also checked against the bytes left).
  static constexpr uint32_t kMaxRecordEntries = 100000;
  // The order lists' counters by unit name that a load keeps for the next tick.
  const std::map<BLWString, int32_t>& GetUnitCounters() const { return mUnitCounters; }
  void SetUnitCounter(const BLWString& unit, int32_t count) { mUnitCounters[unit] = count; }
  bool AreUnitCountersPending() const { return mUnitCountersPending; }
  // The persons of the personnel unit already on the map take the upgrade level (and its
  // prototype); a unit the catalogue does not hold changes nothing.
  static void ApplyUnitUpgrade(const BLWString& unitId, int32_t level);
  // A load's ambient samples, by AManager sample id (0 none), and the drop below the sound
  // volume setting they start at (hundredths of a decibel).
  static constexpr int kAmbientLoadQuieter = 5000;
  int32_t GetAmbientSampleId(int index) const { return mAmbientSampleIds[index & 1]; }
  // What a host with peers sends its clients at the end of its tick: the money when it differs
  // from mSentMoney and the pending music level when it differs from mSentMusicLevel (every
  // change, its reset to 0 included); each sent value becomes the last sent. Answers 0.
  virtual int32_t SyncToClients();
  int32_t GetSentMoney() const { return mSentMoney; }
  float GetSentMusicLevel() const { return mSentMusicLevel; }

  // --- Clock and time zones ---
  // The clock at its start time, the speed 0 (campaign) or 1, the zone of that time with its
  // traffic, the morning flag and the last finish time.
  void InitClock();
  // The clock speed of the hour: "TimeSpeedFactor" × 24 by day (6 to 18), × 48 by night,
  // rounded; never below 0.
  int32_t GetClockSpeed(int32_t hour) const;
  // The zone in force at the time: the last whose start is at or before it, the last of the
  // list before the first start; -1 without zones.
  int32_t FindTimeZoneIndex(int32_t hour, int32_t minute) const;
  // Follows the clock into its zone; a change rescales the traffic and is recorded.
  void UpdateTimeZone();
  // Every person and vehicle spawn point's rate divided by the previous zone's traffic factor
  // (when there is one) and multiplied by the current zone's.
  void ApplyTimeZoneTraffic();
  void SetTimeZones(std::vector<FreeplayTimeZone> zones) { mTimeZones = std::move(zones); }
  const std::vector<FreeplayTimeZone>& GetTimeZones() const { return mTimeZones; }
  // The zone at mTimeZoneIndex, null without one.
  const FreeplayTimeZone* GetCurrentTimeZone() const;
  int32_t GetTimeZoneIndex() const { return mTimeZoneIndex; }
  int32_t GetPreviousTimeZoneIndex() const { return mPreviousTimeZoneIndex; }
  int32_t GetTimeZoneChangeTick() const { return mTimeZoneChangeTick; }
  // The clock settings: "TimeSpeedFactor", "StartTime" and the quest's start time.
  void SetTimeSpeedFactor(float factor) { mSettings.timeSpeedFactor = factor; }
  float GetTimeSpeedFactor() const { return mSettings.timeSpeedFactor; }
  void SetStartTime(int32_t hour, int32_t minute);
  void SetCampaignStartTime(int32_t hour, int32_t minute);
  bool IsMorning() const { return mMorning; }
  int32_t GetTickCount() const { return mTickCount; }

  // --- Statistics ---
  // At most once per kStatisticsInterval of application time (or when forced): clears the
  // counts and counts the scene's objects, persons and fire objects by event tag.
  void UpdateStatistics();
  // Makes the next statistics pass due at once.
  void ForceStatistics() { mStatisticsTime = kStatisticsForced; }
  void ResetStatistics();
  // One person into the counts (hidden persons only when linked or in a shown vehicle).
  void CountPersonStatistic(const EGenericObject& person);
  int32_t GetWreckCount() const { return mWreckCount; }
  int32_t GetInjuredCount() const { return mInjuredCount; }
  int32_t GetContaminatedCount() const { return mContaminatedCount; }
  int32_t GetDeadCount() const { return mDeadCount; }
  int32_t GetGangsterCountFlagged() const { return mGangsterCountFlagged; }
  int32_t GetGangsterCount() const { return mGangsterCount; }
  int32_t GetCivilBehaviour2Count() const { return mCivilBehaviour2Count; }
  int32_t GetBurningHouseCount() const { return mBurningHouseCount; }
  int32_t GetBurningObjectCount() const { return mBurningObjectCount; }
  const std::map<int32_t, FreeplayFireStatistic>& GetFireStatistics() const { return mFireStatistics; }
  float GetStatisticsTime() const { return mStatisticsTime; }

  // --- Services for spawn points, persons, the catalogue and the session ---
  // Whether a spawn of the kind (0 civilian, 1 vehicle) is refused by the population limits.
  bool IsSpawnRefused(int32_t kind);
  // A spawn point found its place blocked: the game time is kept.
  void RecordBlockedSpawn(Actor* spawnPoint);
  const std::vector<float>& GetBlockedSpawnTimes() const { return mBlockedSpawnTimes; }
  // The allowed count of the vehicle prototype on this map, -1 when it is not listed.
  int32_t GetVehicleAllowance(const BLWString& prototype) const;
  void SetVehicleAllowance(const BLWString& prototype, int32_t count) { mVehicleAllowances[prototype] = count; }
  // The first roster event whose number is `number`, null without one.
  EFreeplayEvent* FindEventByNumber(int32_t number) const;
  // Pauses or resumes the campaign's ambient sounds.
  void PauseAmbientSounds(bool pause);
  // A squad unit hurt a civilian in single player.
  void ApplyCivilInjuryPenalty();
  // A person was killed by the object of that identifier (-1 none) for the cause.
  void OnPersonKilled(EGenericObject* person, int32_t killer, int32_t cause);

  // --- Observers ---
  // Appends the observer; the controller owns it from then on.
  void AddObserver(EFreeplayObserver* observer) { mObservers.Add(observer); }
  // Takes the first observer of the type out (nothing without one).
  void RemoveObserverByType(int32_t type) { mObservers.RemoveByType(type); }
  // The events' name of the same: the first observer of the type is taken out and deleted.
  void RemoveObserverOfType(int32_t type) { mObservers.RemoveByType(type); }
  bool HasObserverOfType(int32_t type) const { return mObservers.HasType(type); }
  void UpdateObservers() { mObservers.UpdateObservers(); }
  EFreeplayObservers& GetObservers() { return mObservers; }

  // --- Destruction markers ---
  // Queues the marker once play has begun (the controller owns it then); deletes it before.
  void AddDestructionMarker(EDestructionMarker* marker) { mMarkers.Add(marker); }
  void EnableDestructionMarkers() { mMarkers.SetAccepting(true); }
  // The per-tick walk over the due markers, oldest first.
  void UpdateDestructionMarkers() { mMarkers.Update(); }
  // Deletes every queued marker (the queue stays accepting or not as it was).
  void DeleteDestructionMarkers() { mMarkers.Clear(); }
  EDestructionMarkerQueue& GetDestructionMarkers() { return mMarkers; }
  // The clean-up settings the markers read.
  const CleanupParameters& GetCleanupParameters() const { return mCleanup; }
  CleanupParameters& GetCleanupParameters() { return mCleanup; }
  // Reads the element "cleanup" of a freeplay parameter file; `reset` first brings back the
  // defaults (the general file), otherwise only what the file holds changes. False when the
  // file cannot be read.
  bool LoadCleanupParameters(const char16_t* url, bool reset);
  // The same for the element (null: nothing beyond the reset).
  void LoadCleanupParameters(const BLXmlElement* element, bool reset);

  // --- Clean-up hooks (freeplay_cleanup_hooks.cpp) ---
  // The hooks of what is destroyed, moved or left behind, answered with destruction markers so
  // that the damage is undone later. Each calls the base first and does nothing on a multiplayer
  // client or for a null object. The stretcher a carrier set down comes as OnObjectPlaced, an
  // object burnt out (also by an explosion) as OnObjectBurnedDown, a resting body set moving as
  // OnPhysicsObjectWoken and a gangster leaving the getaway car as OnGangsterLeftCar.
  void OnTreeChopped(EGenericObject* tree, const eng::Vec4& position, const eng::Mat3& rotation) override;
  void OnTreeFallen(EGenericObject* object) override;
  void OnPersonDied(EPerson* person) override;
  void OnObjectPlaced(EGenericObject* object) override;
  void OnVehicleWrecked(EGenericObject* vehicle) override;
  void OnCarLifted(EGenericObject* object) override;
  void OnObjectBurnedDown(EGenericObject* object) override;
  void OnLoadedUp(EGenericObject* object) override;
  void OnPhysicsObjectWoken(EGenericObject* object) override;
  void OnPulled(EGenericObject* object) override;
  void OnLiftedWithCrane(EGenericObject* object) override;
  void OnHeliFollow(EGenericObject* helicopter, EGenericObject* object) override;
  void OnGangsterLeftCar(EPerson* gangster, EGenericObject* car) override;
  // The person hook's answer: true on a multiplayer client (nothing done), false without a
  // person; otherwise the person gets a killed-person marker and, on a multiplayer host, a squad
  // member's death is credited to its owner's player record (ECS_SQUAD_DEAD): true when the
  // record took it, false without one; alone it answers false.
  bool RecordPersonDeath(EPerson* person);
  // A civil car's name holds "ccar" (case ignored) from character 0, 1, 3 or 4.
  static bool IsCivilCarName(const BLString& name);
  static bool IsCivilCar(const EGenericObject& object);
  // A vehicle of the getaway car's function (type 28).
  static bool IsGetawayCar(const EGenericObject& object);
  // A vehicle whose lights are switched off as a whole (parked on the map to stand still).
  static bool HasDisabledLights(const EGenericObject& object);
  // The prefix of the escape paths a gangster out of the getaway car takes.
  static constexpr const char* kEscapePathPrefix = "escapepath";
  // The pursuer's function that catches a getaway car (the police helicopter).
  static constexpr int32_t kPursuerFunctionType = 16;

  // --- Parameter files ---
  // One pass over a parameter file. With `reset` the general file is read (the argument is
  // ignored) after the defaults of every setting, table and section have been stored, the ring of
  // recent events is emptied and the read count goes up; without it the named file changes only
  // what it names (null or empty: "Missing specs xml: " and nothing read). A file that cannot be
  // read ends the pass with "Error reading specs xml: FILE".
  void LoadEventParameters(bool reset, const char16_t* file);
  // The passes of a game's start on the map: the reset pass, the map's file, the start kind's
  // file, and the player count's file when there is one.
  void LoadStartParameters(const BLWString& mapName, int32_t players);
  // The freeplay map's number (1 to 5 for the five freeplay maps, names compared ignoring case),
  // 0 for any other map.
  static int32_t GetFreeplayMapNumber(const BLWString& mapName);
  // The files of the map, of the start kind on the map and of the players in a multiplayer start
  // kind (at most 2, or 3; none for 4): "mod:Specs/fp_params_mapN....xml", empty for none.
  static BLWString GetMapParameterFile(const BLWString& mapName);
  BLWString GetModeParameterFile(const BLWString& mapName) const;
  BLWString GetPlayerCountParameterFile(const BLWString& mapName, int32_t players) const;
  // The section readers, each with its element (or null) and the reset flag.
  void LoadScoring(const BLXmlElement* element, bool reset);
  void LoadTimeZones(const BLXmlElement* element, bool reset);
  void LoadRating(const BLXmlElement* element, bool reset);
  // The campaign's quest of an overlay file's "Missions" element; false in the reset pass or
  // without an element. Nothing is read until the quests arrive.
  virtual bool LoadCampaignQuest(const BLXmlElement* missions, bool reset);
  // The reset passes run for this controller (kept in the savegame).
  int32_t GetParameterReadCount() const { return mParameterReadCount; }
  void SetParameterReadCount(int32_t count) { mParameterReadCount = count; }
  const FreeplaySettings& GetSettings() const { return mSettings; }
  // The points of an event kind's score key.
  int32_t GetScoreSetting(fpparams::ScoreKey key) const {
    return key >= 0 && key < fpparams::kScoreKeyCount ? mSettings.scores[key] : 0;
  }
  const FreeplayScoring& GetScoring() const { return mScoring; }
  const FreeplayRating& GetRating() const { return mRating; }
  // The quest's start budget, which a campaign start plays whatever the overlay files say.
  int32_t GetQuestStartBudget() const { return mQuestStartBudget; }
  void SetQuestStartBudget(int32_t budget) { mQuestStartBudget = budget; }
  // What the last "Missions" element gave the campaign's quest (freeplay_quest.cpp): the start
  // time, the supervisor texts of its start and its end, the event areas, the weather and the
  // two ambient sounds with their volumes.
  int32_t GetCampaignStartHour() const { return mCampaignStartHour; }
  int32_t GetCampaignStartMinute() const { return mCampaignStartMinute; }
  const BLWString& GetQuestIntroText() const { return mQuestIntroText; }
  const BLWString& GetQuestSolvedText() const { return mQuestSolvedText; }
  const std::vector<BLWString>& GetQuestEventAreas() const { return mQuestEventAreas; }
  const std::vector<BLWString>& GetQuestEventKinds() const { return mQuestEventKinds; }
  const FreeplayQuestWeather& GetQuestWeather() const { return mQuestWeather; }
  void SetQuestWeather(const FreeplayQuestWeather& weather) { mQuestWeather = weather; }
  float GetQuestFrequencyFactor() const { return mQuestFrequencyFactor; }
  int32_t GetQuestInjuredSavedReward() const { return mQuestInjuredSavedReward; }
  const BLWString& GetQuestSoundName(int index) const { return mQuestSoundNames[index & 1]; }
  float GetQuestSoundVolume(int index) const { return mQuestSoundVolumes[index & 1]; }
  void SetQuestSound(int index, const BLWString& name, float volume) {
    mQuestSoundNames[index & 1] = name;
    mQuestSoundVolumes[index & 1] = volume;
  }
  bool AreAmbientSoundsPaused() const { return mAmbientPaused; }

  // --- Events ---
  // Builds the roster anew: the objects of the last call (and the tutorial's) are deleted, then,
  // except on a multiplayer client (which holds none), one object of every kind is made in roster
  // order with the direct references set; the tutorial kind is only referenced, never listed.
  void CreateEvents();
  // The roster's length and its event at an index (null outside it).
  int32_t GetEventCount() const { return static_cast<int32_t>(mEvents.size()); }
  EFreeplayEvent* GetEvent(int32_t index) const;
  // The directly referenced kind (fpevents::EventRef), null for none.
  EFreeplayEvent* GetEventRef(int32_t ref) const;
  // Whether events may act at the position: in the campaign with quest event areas inside one
  // of them, otherwise everywhere.
  virtual bool IsInEventArea(const eng::Vec4& position) const;
  // Keeps the event instance of a kind in the roster (the controller owns it); null is ignored.
  void AddEvent(EFreeplayEvent* event);
  // The training event, kept outside the roster (owned; null removes it).
  void SetTrainingEvent(EFreeplayEvent* event);
  EFreeplayEvent* GetTrainingEvent() const { return mTrainingEvent.get(); }
  // The instance of the kind by its type name, or by its instance identifier; null without one.
  EFreeplayEvent* FindEventByType(const char* typeName) const;
  EFreeplayEvent* FindEventById(int32_t eventId) const { return FindEventByNumber(eventId); }
  // The next event identifier (counted up).
  int32_t TakeEventNumber() { return mNextEventNumber++; }
  // Makes a running event known: activates it and forces the next statistics pass.
  void AnnounceEvent(EFreeplayEvent& event, const eng::Vec4& position, EGenericObject* object);
  // Books the end an event reports through EFreeplayEvent::Finish.
  virtual void OnEventFinished(EFreeplayEvent& event, bool success, bool announce);
  // Every roster event's countdown lowered by the tick (never below 0), then its Update.
  void UpdateEventTimers();

  // The end last booked for an event kind.
  struct EventEnd {
    bool finished = false;
    bool success = false;
    bool announced = false;
    int32_t number = -1;  // the number the event had
  };
  EventEnd GetLastEnd(const EFreeplayEvent& event) const;

  // --- Scheduling ---
  // One scheduling step of the tick: start wait, pause, running events against the cap, the
  // frequency factor with its boost, the candidates drawn into the bag, then their trials.
  void ChooseEvent();
  // One trial of a drawn candidate (also the scripted player's "trigger"): Trigger at the place
  // (0, 0, 0, 1) without an object, and the result booked: 0 counted as an attempt, 1 booked as
  // a hidden start, 2 (any other) booked and announced at the place it gave. Over budget the
  // result is ignored. Returns the result (0 when ignored or for a null event).
  int32_t TryCandidate(EFreeplayEvent* event);
  // Books an event that started at a place and announces it; false only for a null event.
  bool OnEventTriggered(EFreeplayEvent* event, const eng::Vec4& place, EGenericObject* object);
  // Announces an event: minimap mark, HUD event entry, MarkActive, the peers, the music level
  // and the supervisor's start message (a client only counts it).
  void ActivateEvent(EFreeplayEvent* event, const eng::Vec4& place, EGenericObject* object);
  // Training mode: triggers the training event once and announces it.
  void StartTraining();
  // Whether the key is in the recent-events ring (case ignored).
  bool WasRecentlyTriggered(const BLWString& key) const;
  // Puts the key at the front of the recent-events ring (the oldest drop out).
  void AddRecentEvent(const BLWString& key);
  const BLRingBuffer<BLWString>& GetRecentEvents() const { return mRecentEvents; }
  // The settings; setting them resizes the recent-events ring (emptying it when it changes).
  const FreeplayScheduleSettings& GetScheduleSettings() const { return mSchedule; }
  void SetScheduleSettings(const FreeplayScheduleSettings& settings);
  int32_t GetTriggerCount() const { return mTriggerCount; }
  int32_t GetActivatedEventCount() const { return mActivatedEventCount; }
  float GetLastEventTime() const { return mLastEventTime; }
  float GetExtraEventDelay() const { return mExtraEventDelay; }
  // The most events that run at once outside the campaign (4 or more: no limit).
  int32_t GetEventCap() const { return mEventCap; }
  void SetEventCap(int32_t cap) { mEventCap = cap; }
  // The rating the budget test reads (the results keep them).
  float GetCurrentLevelState() const { return mCurrentLevelState; }
  void SetCurrentLevelState(float state) { mCurrentLevelState = state; }
  float GetUpperRatingLimit() const { return mUpperRatingLimit; }
  void SetUpperRatingLimit(float limit) { mUpperRatingLimit = limit; }
  // What the campaign's quest gives the scheduler: its concurrency cap, the event kinds its
  // event tasks ask for (in task order) and its event areas (virtual object names). Empty until
  // a quest sets them.
  void SetQuestEventCap(int32_t cap) { mQuestEventCap = cap; }
  void SetQuestEventKinds(std::vector<BLWString> kinds) { mQuestEventKinds = std::move(kinds); }
  void SetQuestEventAreas(std::vector<BLWString> areas) { mQuestEventAreas = std::move(areas); }
  void SetQuestFrequencyFactor(float factor) { mQuestFrequencyFactor = factor; }
  // Draws a new pending music level (0.1 to 0.8); with the level variable at 0 it applies at once.
  void ChooseMusicLevel();

  // --- Lose delay ---
  // Seconds a game that has lost control still runs before it ends; counts down each tick while
  // above 0. A bomb that goes off sets it.
  void SetLoseDelay(float seconds) { mLoseDelay = seconds; }
  float GetLoseDelay() const { return mLoseDelay; }
  // Whether a game that has lost control may end now.
  bool IsLoseDelayOver() const { return mLoseDelay <= 0.0f; }

  // --- Training ---
  // While set (single player), the tick runs the training event instead of the scheduler, and
  // every observer hears the starts of "EActionMove".
  bool IsTrainingMode() const { return mTrainingMode; }
  void SetTrainingMode(bool on) { mTrainingMode = on; }
  bool IsTrainingStarted() const { return mTrainingStarted; }
  bool IsTrainingRunning() const { return mTrainingRunning; }
  // Cleared when the tutorial reaches its end.
  void SetTrainingRunning(bool on) { mTrainingRunning = on; }

  // --- Fire plane ---
  // Seconds until the plane may be sent again ("FirePlaneTimeOut").
  void SetFirePlaneTimeOut(float seconds) { mSettings.firePlaneTimeOut = seconds; }
  float GetFirePlaneCountdown() const { return mFirePlaneCountdown; }

  // --- Score, achievements and ranking ---
  int32_t GetScore() const { return mScore; }
  void SetScore(int32_t score) { mScore = score; }
  float GetPlayTime() const { return mPlayTime; }
  int32_t GetSuccessStreak() const { return mSuccessStreak; }
  // Whether the score may be published: set by the start-up, cleared for good by a cheat.
  bool IsRankingEligible() const { return mRankingEligible; }
  void SetRankingEligible(bool eligible) { mRankingEligible = eligible; }
  // The data fingerprint the start-up took.
  uint32_t GetDataFingerprint() const { return mDataFingerprint; }
  // The achievement store's freeplay counters after a successfully finished event of the kind
  // (its type name): counted alone or in multiplayer by the start kind, the popup shown for
  // each unlock, the store saved. On the host or alone when the event is booked, on a client
  // when the host's result arrives.
  void CountEventForAchievements(const BLWString& typeName);
  // Adds the tick's game seconds to the play time and unlocks the mode's one-hour and streak
  // achievements once.
  void UpdatePlayTimeAchievements(float seconds);
  // Clears ranking eligibility for good when a cheat console variable is on.
  void CheckCheats();

  // --- Music ---
  // The music level chosen at the last activation (0 none) and the application time of that.
  void SetPendingMusicLevel(float level) { mPendingMusicLevel = level; }
  float GetPendingMusicLevel() const { return mPendingMusicLevel; }
  // Applies the pending level once the playing track has 0.3 seconds or less left.
  void ApplyPendingMusicLevel();

  // --- Gates ---
  void AddGate(const FreeplayGate& gate) { mGates.push_back(gate); }
  const std::vector<FreeplayGate>& GetGates() const { return mGates; }
  // The gate list anew: every game object whose lower-case name begins with "gate" and the first
  // trigger of the same name (case ignored) make a closed entry.
  void BuildGateList();
  // Every host tick: a requested closed gate plays "open", an unrequested open one "close"; the
  // requests are cleared (a gate stays open while its trigger keeps reporting).
  void UpdateGates();

  // --- Map services ---
  // Counts over the scene's persons or vehicles carrying the event tag.
  int32_t CountPersons(int32_t tag) const;
  int32_t CountInjuredPersons(int32_t tag) const;
  // Dead persons of the tag; animals are not counted.
  int32_t CountDeadPersons(int32_t tag) const;
  int32_t CountContaminatedPersons(int32_t tag) const;
  int32_t CountDestroyedVehicles(int32_t tag) const;
  int32_t CountWrecks(int32_t tag) const;
  // Removes the tag's persons (each through its own delete action); false when one of them
  // could not be removed (the others still are).
  bool DeleteEventPersons(int32_t tag);
  // The burning fire objects of the event number's statistic, 0 without one.
  int32_t CountBurningObjects(int32_t eventNumber) const;
  // Solved when nothing burns and, with fire objects, at least one survived damaged.
  bool IsFireEventSuccessful(int32_t eventNumber) const;
  // A gate to break from a random railway observer; null without railway observers.
  EGenericObject* PickRandomRailwayGate();
  void SetRailwayObserverCount(int32_t count) { mRailwayObserverCount = count; }
  int32_t GetRailwayObserverCount() const { return mRailwayObserverCount; }
  // The campaign: the quest's frequency factor; other modes: the running weather's flash
  // frequency (1 without the weather service).
  float GetEventFrequencyFactor() const;
  // In view: in multiplayer any player's view bit; else the (hidden: last shown) position
  // projected within 0.2 screen sizes beyond the screen's edges.
  bool IsObjectInView(const EGenericObject* object) const;
  // A gas cloud 50 units above the object, contaminating chemically around it.
  void CreateContaminationCloud(EGenericObject* object);
  // The contamination range ("ContaminationRange", metres).
  void SetContaminationRange(float metres) { mSettings.contaminationRange = metres; }
  // The fake earthquake of the map that has one: a rumble shakes the camera for 3 seconds.
  void EnableFakeEarthquake(float firstRumbleSeconds);
  bool IsFakeEarthquakeEnabled() const { return mFakeQuakeEnabled; }
  float GetFakeEarthquakeTimer() const { return mFakeQuakeTimer; }
  void UpdateFakeEarthquake();
  // The camera shake amplitude of a rumble timer (15 at 0, falling to 0 at -3).
  static float FakeEarthquakeAmplitude(float timer);
  void CreateIndustryObservers();
  void DisableNoMultiplayerSpawns();
  void DisableTrafficTriggers();
  void SwitchOnVehicleLights();

  // The scheduler's random generator.
  BLRandom& GetRandom() { return mRandom; }

  // --- Start-up (freeplay_setup.cpp) ---
  // Prepares the controller for one game on the map (file name) in the start kind: the roster,
  // the allowances and parameter files, the running state, the random seed, the budget, the
  // clock and the map's objects (not on a multiplayer client), the tips, the weather, the
  // soundtrack and the event cap. Run at a game's start and before a savegame's record is read.
  void Setup(int32_t mode, const BLWString& mapName);
  // The campaign's two ambient sound names become empty.
  void ClearAmbientSounds();
  const BLString& GetAmbientSoundName(int index) const { return mAmbientSoundNames[index & 1]; }
  void SetAmbientSoundName(int index, const BLString& name) { mAmbientSoundNames[index & 1] = name; }
  // Reads the allowance file of the map and the start kind: each "vehicle" element with a
  // "prototype" adds its "count" (0 when missing) unless the name is already listed (case
  // ignored). A map without a number or a file that cannot be read changes nothing.
  void LoadVehicleAllowances(const BLWString& mapName);
  // The allowances read, by prototype name.
  const std::map<BLWString, int32_t>& GetVehicleAllowances() const { return mVehicleAllowances; }
  // One railway observer per distinct lower-case suffix after "train" of the scene's vehicles,
  // with the "TrainCycle" setting; the count is kept.
  void CreateRailwayObservers();
  // The crossing objects of the railway observers for the radar: per observer that watches a
  // train, slot 0 to 9, the first set's object before the second set's.
  void CollectRailwayObjects(std::vector<EGenericObject*>& objects) const;
  // Without an allowance file: every vehicle kind the catalogue offers in freeplay is listed
  // with none of it in the depot, so that a kind outside the list cannot be ordered.
  void StockCatalogueVehicles();
  // The data fingerprint of the published score record: the checksum job's sum over every
  // "*.xml" directly in "mod:Specs/" and every "unit.xml" directly in "mod:Units/" (sub-folders
  // are not searched), mixed with the bit patterns of the shooting and tick console variables.
  // The start-up takes it at every start and load; the campaign's result screen takes it itself.
  static uint32_t ComputeDataFingerprint();
  // What the start-up chose: the soundtrack and the tips category.
  const BLString& GetSoundtrack() const { return mSoundtrack; }
  const BLString& GetTipsCategory() const { return mTipsCategory; }
  bool IsHudRefreshPending() const { return mRefreshHud; }
  // A test seam of the scripted player: while off, the tick runs no draws of its own (events
  // start only when tried directly).
  void SetDrawsEnabled(bool enabled) { mDrawsEnabled = enabled; }
  bool AreDrawsEnabled() const { return mDrawsEnabled; }
  // --- Results, score and rating ---
  // The text ids of the game's end and of the results' messages.
  static constexpr const char16_t* kTextPoints = u"ID_FREEPLAY_POINTS";
  static constexpr const char16_t* kTextCredits = u"ID_CAMP_CREDITS";
  static constexpr const char16_t* kTextEventFailed = u"ID_FREEPLAY_EVENT_FAILED";
  static constexpr const char16_t* kTextEarning = u"ID_FREEPLAY_EARNING";
  static constexpr const char16_t* kTextLostControl = u"ID_CHALLENGE_LOST_CONTROL";
  static constexpr const char16_t* kTextMissionFinished = u"ID_FREEPLAY_MISSION_FINISHED";
  static constexpr const char16_t* kTextFinishedByUser = u"ID_FREEPLAY_FINISHED_BY_USER";
  // The result sounds, played as local 2D samples.
  static constexpr const char16_t* kSoundPoints = u"mod:Audio/FX/misc/points.wav";
  static constexpr const char16_t* kSoundFailed = u"mod:Audio/FX/misc/failed.wav";
  // A penalty never leaves the score below this.
  static constexpr int32_t kMinPenaltyScore = 10;
  // The share of the resolve value a solved event earns once every quest is solved.
  static constexpr float kFinalPhaseShare = 0.05f;
  // The most stars a player record collects.
  static constexpr int32_t kMaxStars = 20;
  // One step of the campaign's quest (the list the savegame keeps).
  using QuestTask = FreeplayQuestTask;
  // The failure message of the event's text id in the message line; a host with peers sends it
  // on (MPShowFreeplayEventFailedEvent).
  void ShowEventFailed(const BLWString& textId);
  // A client's side of an event's end the host sent (MPFinishFreeplayEvent): the HUD entry of the
  // number solved with the points or failed; solved: the points sound, the achievements' count
  // of the type name and the navigator's flash; failed: the failure sound.
  void ShowEventResultOnClient(int32_t eventNumber, bool solved, int32_t points, const BLWString& typeName);
  // Ends the game: pauses it, sets the ended flag and opens the failed result screen (title
  // kTextLostControl) or the finished one. A client shows kTextMissionFinished for
  // kTextFinishedByUser.
  void FinishFreeplay(const BLWString& reason, const BLWString& title);
  bool IsGameEnded() const { return mGameEnded; }
  // --- A client's side of its host's freeplay messages (freeplay_messages.cpp) ---
  // An event the host announced: the minimap mark, the HUD entry (text id, place, object id, 0
  // for none, event number) and one more activated event.
  void ShowEventOnClient(int32_t eventNumber, int32_t objectId, const eng::Vec4& place, const BLWString& textId);
  // The host's music level changed: the client draws a pending level of its own.
  void OnHostMusicLevel(float level);
  // The host's score: the navigator shows the total; with a text id the message line shows
  // "ID_FREEPLAY_POINTS" with the points and the event's text.
  void ShowScoreOnClient(int32_t total, int32_t points, const BLWString& textId);
  // The host's money.
  void SetMoneyFromHost(int32_t money);
  // The host ended the game: the score, then FinishFreeplay with the reason and the title.
  void FinishFreeplayOnClient(int32_t score, const BLWString& reason, const BLWString& title);
  // The mission hooks of the results: a civilian saved alive or a vehicle leaving the map, an
  // injured squad member, a stimulus reaching a person.
  void OnObjectRemoved(EGenericObject* object) override;
  void OnPersonInjured(EPerson* person) override;
  void OnPersonHit(EPerson* person, EGenericObject* source, int32_t type) override;
  // A shot (cause 2) at an innocent person or vehicle by the attacker.
  void OnPersonAttacked(EPerson* person, EGenericObject* attacker, int32_t cause);
  void OnVehicleAttacked(EGenericObject* vehicle, EGenericObject* attacker, int32_t cause);
  // The permanent penalty factor (1 until squad units harm innocents).
  float GetPenaltyFactor() const { return mPenaltyFactor; }
  void SetPenaltyFactor(float factor) { mPenaltyFactor = factor; }
  bool IsLosePending() const { return mLosePending; }
  void SetLosePending(bool pending) { mLosePending = pending; }
  float GetLastFinishTime() const { return mLastFinishTime; }
  float GetMusicLevelTime() const { return mMusicLevelTime; }
  // The settings the results read (tests and the quests set them).
  void SetSettings(const FreeplaySettings& settings) { mSettings = settings; }
  void SetRating(const FreeplayRating& rating) { mRating = rating; }
  void SetScoring(const FreeplayScoring& scoring) { mScoring = scoring; }
  // The campaign's quest as the results use it: its task list, its final concurrency cap, its
  // reward for a saved civilian and whether every quest is solved (the final phase).
  // Setting the tasks names their event kinds to the scheduler as well.
  void SetQuestTasks(std::vector<QuestTask> tasks) {
    mQuestTasks = std::move(tasks);
    CollectQuestEventKinds();
  }
  const std::vector<QuestTask>& GetQuestTasks() const { return mQuestTasks; }
  void SetQuestFinalCap(int32_t cap) { mQuestFinalCap = cap; }
  int32_t GetQuestFinalCap() const { return mQuestFinalCap; }
  int32_t GetQuestEventCap() const { return mQuestEventCap; }
  void SetQuestInjuredSavedReward(int32_t reward) { mQuestInjuredSavedReward = reward; }
  void SetCampaignFinalPhase(bool on) { mCampaignFinalPhase = on; }
  bool IsCampaignFinalPhase() const { return mCampaignFinalPhase; }
  // The points of a score kind's deed and the score the star after `stars` needs ("IndividualScore").
  double GetDeedPoints(int32_t kind) const;
  double GetStarThreshold(int32_t stars) const;

  // --- Quests the player may buy (the top panel's quest box lists them) ---
  // kind 1 buys a vehicle unit (it becomes available in the vehicle browsers), kind 2 raises the
  // upgrade level of a unit type, kind 3 only informs. The text id's translation is a format
  // with one number: the price (kinds 1 and 2) or the value (kind 3).
  struct Quest {
    static constexpr int32_t kKindBuyVehicle = 1;
    static constexpr int32_t kKindUpgrade = 2;
    static constexpr int32_t kKindInformation = 3;
    int32_t kind = kKindInformation;
    BLWString textId;
    BLWString unitName;
    int32_t vehiclePrice = 0;
    int32_t upgradePrice = 0;
    int32_t value = 0;
    int32_t upgradeLevel = 0;
    bool done = false;
    bool blink = false;
  };
  static constexpr int kMaxQuests = 10;
  // Appends a quest; false when kMaxQuests are kept already.
  bool AddQuest(const Quest& quest);
  void ClearQuests() { mQuests.clear(); }
  int GetQuestCount() const { return static_cast<int>(mQuests.size()); }
  // The quest of the index; null outside the list.
  Quest* GetQuest(int index);

 private:
  // The weather's record after the observer block (a default one without the service).
  bool SerializeWeatherTo(BLArchive& archive);
  // The order lists' counters of the catalogue's vehicle units into mUnitCounters (a save), and
  // at a load's next tick the quest vehicles locked again and (outside start kind 2) the
  // counters back into the lists.
  void CollectUnitCounters();
  void ApplyLoadedUnitCounters();
  // The vehicles of the vehicle tasks not yet done are locked in the order lists.
  void LockUnboughtQuestVehicles();
  // A load's tasks: vehicle locks, upgrade levels raised and applied to the units on the map.
  void RestoreQuestTaskEffects();
  // A load's ambient sound names start looping, quiet, until the campaign environment takes over.
  void RestartAmbientSoundsAfterLoad();
  // Stops and releases the ambient samples the controller plays.
  void StopAmbientSamples();
  // The steps of the tick whose work lies with the weather, the rating, the scheduler, the
  // results, the quests and the map services; each does nothing yet beyond what is said.
  void UpdateWeather();
  void UpdateCampaignEnvironment();
  void ComputeLevelState();
  // Outside the campaign: the daily earnings when the clock passes noon (the morning flag
  // follows the clock).
  void PayAtNoon();
  void PayDailyEarnings();
  void CheckChallengeLost();
  void UpdateCampaignQuests();
  // The campaign's quest kinds may come again at once: the first found in the ring leaves it.
  void ApplyQuestRecentExemption();
  // The event kinds of the event tasks, in task order, for the recent-events exemption.
  void CollectQuestEventKinds();
  // The quest data's start values, before a "Missions" element's quest is read into it.
  void ResetCampaignQuest();
  // One "Task" element of a quest.
  static QuestTask ReadQuestTask(const BLXmlElement& element);
  // Whether the campaign progress already has the mission after this quest unlocked (the quest
  // was solved before).
  bool IsNextMissionUnlocked() const;
  // The first tick of a new campaign game: the intro and the locks of the vehicles to buy.
  void StartCampaignQuest();
  // The quest box's rows mirror the tasks: a purchase there marks its task done, the tasks'
  // progress shows in the rows.
  void SyncQuestRows();
  // The two ambient slots anew for the quest's sound names (a name leaving its device is refused
  // with one "?" line and leaves its slot silent).
  void RestartAmbientSounds();
  // The defaults of every setting, table and section, and the recent-events ring emptied at its
  // capacity of 2.
  void StoreParameterDefaults();
  void ResetRecentEvents();
  // The global keys of a file's root in their order.
  void LoadGlobalKeys(const BLXmlElement& root, bool reset);
  // Sets the scene clock's speed for its hour.
  void UpdateClockSpeed(EScene& scene);
  // The first-tick and after-load steps shared with the client tick.
  void RunClockStart(EScene* scene);

  struct EventSlot {
    std::unique_ptr<EFreeplayEvent> event;
    EventEnd lastEnd;
    // Seconds the kind's hidden start has waited for its announcement (0 without one).
    float hiddenWait = 0.0f;
  };

  int32_t mMode = FPM_NEVERENDING;
  EFreeplayObservers mObservers;
  EDestructionMarkerQueue mMarkers;
  CleanupParameters mCleanup;
  // The roster, in roster order.
  std::vector<EventSlot> mEvents;
  std::unique_ptr<EFreeplayEvent> mTrainingEvent;
  // The kinds the controller addresses directly, by fpevents::EventRef (owned by mEvents, the
  // tutorial's by mTrainingEvent); empty until CreateEvents.
  std::vector<EFreeplayEvent*> mEventRefs;
  bool mTrainingMode = false;
  bool mTrainingStarted = false;
  bool mTrainingRunning = false;
  int32_t mTickCount = 0;
  int32_t mActivatedEventCount = 0;
  int32_t mTriggerCount = 0;
  // Statistics.
  int32_t mWreckCount = 0;
  int32_t mInjuredCount = 0;
  int32_t mContaminatedCount = 0;
  int32_t mDeadCount = 0;
  int32_t mGangsterCountFlagged = 0;
  int32_t mGangsterCount = 0;
  int32_t mCivilBehaviour2Count = 0;
  int32_t mBurningHouseCount = 0;
  int32_t mBurningObjectCount = 0;
  std::map<int32_t, FreeplayFireStatistic> mFireStatistics;
  float mStatisticsTime = 0.0f;
  std::vector<float> mBlockedSpawnTimes;
  int32_t mScore = 0;
  float mPenaltyFactor = 1.0f;
  float mPendingMusicLevel = 0.0f;
  float mMusicLevelTime = 0.0f;
  // Time zones.
  std::vector<FreeplayTimeZone> mTimeZones;
  int32_t mTimeZoneIndex = 0;
  int32_t mPreviousTimeZoneIndex = -1;
  int32_t mTimeZoneChangeTick = 0;
  bool mMorning = false;
  float mCurrentLevelState = 0.0f;
  // The difficulty's upper limit until the start-up sets it.
  float mUpperRatingLimit = 200.0f;
  float mLastFinishTime = 0.0f;
  float mLastEventTime = 0.0f;
  int32_t mNextEventNumber = 0;
  BLRingBuffer<BLWString> mRecentEvents;
  float mExtraEventDelay = 0.0f;
  int32_t mEventCap = 1;
  FreeplayScheduleSettings mSchedule;
  FreeplayEventBag mBag;
  int32_t mQuestEventCap = 1;
  std::vector<BLWString> mQuestEventKinds;
  std::vector<BLWString> mQuestEventAreas;
  float mQuestFrequencyFactor = 1.0f;
  bool mRefreshHud = false;
  bool mRankingEligible = false;
  uint32_t mDataFingerprint = 0;
  float mPlayTime = 0.0f;
  int32_t mSuccessStreak = 0;
  bool mFirePlaneReady = true;
  float mFirePlaneCountdown = 0.0f;
  float mLoseDelay = 0.0f;
  bool mLosePending = false;
  bool mFakeQuakeEnabled = false;
  float mFakeQuakeTimer = 0.0f;
  bool mFakeQuakeSoundPlayed = false;
  std::vector<FreeplayGate> mGates;
  int32_t mRailwayObserverCount = 0;
  int32_t mSentMoney = 0;
  float mSentMusicLevel = 0.0f;
  BLRandom mRandom;
  // The weather service was restarted for this game (or read with it).
  bool mWeatherStarted = false;
  std::map<BLWString, int32_t> mVehicleAllowances;
  // Settings of the parameter files.
  FreeplaySettings mSettings;
  FreeplayScoring mScoring;
  FreeplayRating mRating;
  int32_t mParameterReadCount = 0;
  int32_t mQuestStartBudget = 100000;
  int32_t mCampaignStartHour = 12;
  int32_t mCampaignStartMinute = 0;
  BLWString mQuestIntroText;
  BLWString mQuestSolvedText;
  FreeplayQuestWeather mQuestWeather;
  BLWString mQuestSoundNames[2];
  float mQuestSoundVolumes[2] = {0.0f, 0.0f};
  // The scene's and the session's freeplay seams, installed while the controller exists.
  std::unique_ptr<FreeplaySeams> mSeams;
  // --- Start-up ---
  // The campaign's ambient sounds by name (their sounds are looked up by name when used).
  BLString mAmbientSoundNames[2];
  BLString mSoundtrack;
  BLString mTipsCategory;
  // A statistic the savegame keeps a place for; 0 from the start.
  float mReservedStatistic = 0.0f;
  bool mDrawsEnabled = true;
  // --- Savegame record ---
  // A value and a statistic the savegame keeps a place for; nothing else reads them.
  int32_t mReservedRecordValue = 0;
  float mReservedRatingStatistic = 0.0f;
  std::map<BLWString, int32_t> mUnitCounters;
  // A load read the counters; its next tick writes them into the order lists (outside start
  // kind 2) and locks the unbought quest vehicles again.
  bool mUnitCountersPending = false;
  // The ambient samples a load started (AManager sample ids, 0 none).
  int32_t mAmbientSampleIds[2] = {0, 0};
  bool mAmbientPaused = false;
  // --- Results, score and rating ---
  // The concurrency cap after a finished event (campaign: the quest's cap up to its final cap).
  void RaiseEventCap(const EFreeplayEvent& event);
  // The money or points of a solved event, booked and announced.
  int32_t BookSolvedEvent(const EFreeplayEvent& event, bool announce);
  // The navigator shows the score.
  void ShowScore();
  // The freeplay messages a host with peers queues for its clients (nothing otherwise): an
  // announced event (object id 0 for none), the score after a solved event, a failure, an
  // event's end, and the game's end (answers whether it was queued).
  void SendToPeers(std::unique_ptr<Net::MPEvent> event);
  void SendShowEvent(const EFreeplayEvent& event, const eng::Vec4& place, const EGenericObject* object);
  void SendScore(int32_t points, const BLWString& textId);
  void SendEventFailed(const BLWString& textId);
  void SendEventFinished(int32_t eventNumber, bool solved, int32_t points, const BLWString& typeName);
  bool SendMatchFinished(const BLWString& reason, const BLWString& title);
  bool mGameEnded = false;
  std::vector<QuestTask> mQuestTasks;
  std::vector<Quest> mQuests;
  int32_t mQuestFinalCap = 4;
  int32_t mQuestInjuredSavedReward = 0;
  bool mCampaignFinalPhase = false;
};

// Registers the controller's creator with the mission factory (calling it again changes nothing).
void RegisterFreeplayController();
