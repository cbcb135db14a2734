// The freeplay controller's savegame record: EFreeplay::SerializeTo and SerializeFrom.
//
// The record holds only the state of the running game; the settings come from the parameter
// files, which the session's load reads again (EFreeplay::Setup) before it calls SerializeFrom.
// The reader fills a fresh state (the mission's base record, markers, roster, observers, the
// weather's record, tables, values) and puts it in place only once the whole record was read,
// so a refused or cut record leaves the running game as it was and the session abandons the
// load.
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "audio/manager.h"
#include "audio/registry.h"
#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/pathcheck.h"
#include "game/freeplay/events/freeplay_event.h"
#include "game/freeplay/events/freeplay_event_roster.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_hud.h"
#include "game/freeplay/freeplay_observer.h"
#include "game/freeplay/weather_manager.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/session/campaign_progress.h"
#include "game/session/unit_catalogue.h"

namespace {

// The reader's messages name the controller's reader.
constexpr const char* kRecordReader = "EFreeplay::SerializeFrom";
// The longest name a list entry of the record may hold (characters).
constexpr int kRecordMaxName = 256;

// A count of the record: within the cap and small enough for the bytes left at `minBytes` per
// entry. A refused count fails the archive with a line naming the list.
bool RecordCountFits(BLArchive& archive, int64_t count, int64_t minBytes, const char* what) {
  if (!archive.HasFailed() && count >= 0 && count <= EFreeplay::kMaxRecordEntries &&
      count <= archive.GetBytesLeft() / minBytes)
    return true;
  BLConsolePrintf("?%s: %s count %lld refused", kRecordReader, what, static_cast<long long>(count));
  archive.SetFailed();
  return false;
}

bool RecordReadSignedCount(BLArchive& archive, int64_t minBytes, const char* what, int32_t& count) {
  count = 0;
  archive.ReadInt32(count);
  return RecordCountFits(archive, count, minBytes, what);
}

bool RecordReadUnsignedCount(BLArchive& archive, int64_t minBytes, const char* what, int32_t& count) {
  uint32_t stored = 0;
  archive.ReadUInt32(stored);
  count = 0;
  if (!RecordCountFits(archive, static_cast<int64_t>(stored), minBytes, what)) return false;
  count = static_cast<int32_t>(stored);
  return true;
}

// A wide string of the record, at most kRecordMaxName characters.
bool RecordReadName(BLArchive& archive, BLWString& text, const char* what) {
  text = BLWString();
  archive.ReadWString(text);
  if (archive.HasFailed()) return false;
  if (text.GetLength() > kRecordMaxName) {
    BLConsolePrintf("?%s: %s longer than %d characters", kRecordReader, what, kRecordMaxName);
    archive.SetFailed();
    return false;
  }
  return true;
}

// A float of the record that must be a number.
bool RecordReadFinite(BLArchive& archive, float& value, const char* what) {
  float read = 0.0f;
  archive.ReadFloat(read);
  if (archive.HasFailed()) return false;
  if (!std::isfinite(read)) {
    BLConsolePrintf("?%s: %s is not a number", kRecordReader, what);
    archive.SetFailed();
    return false;
  }
  value = read;
  return true;
}

// The least bytes of list entries, for the counts' check: a wide string stores its length.
constexpr int64_t kRecordMinString = 4;
constexpr int64_t kRecordMinEventBytes = 4;
constexpr int64_t kRecordMinTaskBytes = 6 * kRecordMinString + 6 * 4 + 3;

void WriteRecordTask(BLArchive& archive, const FreeplayQuestTask& task) {
  archive.WriteWString(task.eventName);
  archive.WriteInt32(task.remaining);
  archive.WriteBool(task.done);
  archive.WriteWString(task.textId);
  archive.WriteInt32(task.type);
  archive.WriteInt32(task.upgradePrice);
  archive.WriteWString(task.vehicleId);
  archive.WriteInt32(task.vehiclePrice);
  archive.WriteBool(task.checkSpecialMessage);
  archive.WriteBool(task.specialMessageShown);
  archive.WriteInt32(task.checkBudget);
  archive.WriteWString(task.specialMessageId);
  if (archive.GetVersion() >= EFreeplay::kQuestUpgradeVersion) {
    archive.WriteWString(task.upgradeId);
    archive.WriteInt32(task.upgradeLevel);
  }
}

bool ReadRecordTask(BLArchive& archive, FreeplayQuestTask& task) {
  if (!RecordReadName(archive, task.eventName, "a task's event id")) return false;
  archive.ReadInt32(task.remaining);
  archive.ReadBool(task.done);
  if (!RecordReadName(archive, task.textId, "a task's text id")) return false;
  archive.ReadInt32(task.type);
  archive.ReadInt32(task.upgradePrice);
  if (!RecordReadName(archive, task.vehicleId, "a task's vehicle id")) return false;
  archive.ReadInt32(task.vehiclePrice);
  archive.ReadBool(task.checkSpecialMessage);
  archive.ReadBool(task.specialMessageShown);
  archive.ReadInt32(task.checkBudget);
  if (!RecordReadName(archive, task.specialMessageId, "a task's message id")) return false;
  if (archive.GetVersion() >= EFreeplay::kQuestUpgradeVersion) {
    if (!RecordReadName(archive, task.upgradeId, "a task's upgrade id")) return false;
    archive.ReadInt32(task.upgradeLevel);
  }
  return !archive.HasFailed();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Writing

bool EFreeplay::SerializeTo(BLArchive& archive) {
  // 1.-3.
  if (!EMission::SerializeTo(archive)) return false;
  if (!mMarkers.SerializeTo(archive)) return false;
  // 4.-5. No type names: the reader's roster is in the same order.
  archive.WriteInt32(GetEventCount());
  for (const EventSlot& slot : mEvents)
    if (!slot.event->SerializeTo(archive)) return false;
  // 6.-8.
  if (!mObservers.SerializeTo(archive)) return false;
  if (archive.GetVersion() >= EWeatherManager::kHeldSpecialVersion && !SerializeWeatherTo(archive)) return false;
  // 9.-10.
  archive.WriteUInt32(static_cast<uint32_t>(mVehicleAllowances.size()));
  for (const auto& [prototype, count] : mVehicleAllowances) {
    archive.WriteWString(prototype);
    archive.WriteInt32(count);
  }
  // 11.-25.
  archive.WriteInt32(mReservedRecordValue);
  archive.WriteInt32(mActivatedEventCount);
  archive.WriteInt32(mTriggerCount);
  for (int32_t value : {mWreckCount, mInjuredCount, mContaminatedCount, mDeadCount, mGangsterCountFlagged,
                        mGangsterCount, mCivilBehaviour2Count, mBurningHouseCount, mBurningObjectCount})
    archive.WriteInt32(value);
  archive.WriteInt32(mTickCount);
  archive.WriteFloat(mStatisticsTime);
  archive.WriteInt32(mTimeZoneIndex);
  archive.WriteInt32(mPreviousTimeZoneIndex);
  archive.WriteInt32(mTimeZoneChangeTick);
  archive.WriteBool(mMorning);
  archive.WriteInt32(mParameterReadCount);
  archive.WriteFloat(mPendingMusicLevel);
  archive.WriteFloat(mMusicLevelTime);
  archive.WriteWString(mAmbientSoundNames[0].ToWide());
  archive.WriteWString(mAmbientSoundNames[1].ToWide());
  // 26.-44.
  archive.WriteInt32(mScore);
  archive.WriteFloat(mReservedStatistic);
  archive.WriteFloat(mPenaltyFactor);
  archive.WriteBool(mRankingEligible);
  archive.WriteFloat(mReservedRatingStatistic);
  archive.WriteFloat(mUpperRatingLimit);
  archive.WriteInt32(mMode);
  archive.WriteInt32(mRailwayObserverCount);
  archive.WriteFloat(mCurrentLevelState);
  archive.WriteFloat(mFirePlaneCountdown);
  archive.WriteBool(mFirePlaneReady);
  archive.WriteFloat(mLastFinishTime);
  archive.WriteBool(mCampaignFinalPhase);
  archive.WriteInt32(mNextEventNumber);
  archive.WriteInt32(mCampaignStartHour);
  archive.WriteInt32(mCampaignStartMinute);
  archive.WriteInt32(mQuestStartBudget);
  archive.WriteUInt32(static_cast<uint32_t>(mQuestEventAreas.size()));
  for (const BLWString& area : mQuestEventAreas) archive.WriteWString(area);
  // 45.-48. The ring from its oldest entry (the newest is at the front).
  archive.WriteInt32(static_cast<int32_t>(mQuestTasks.size()));
  for (const FreeplayQuestTask& task : mQuestTasks) WriteRecordTask(archive, task);
  archive.WriteInt32(mRecentEvents.GetCount());
  for (int i = mRecentEvents.GetCount() - 1; i >= 0; --i) archive.WriteWString(mRecentEvents[i]);
  // 49.-51.
  archive.WriteInt32(mQuestEventCap);
  if (archive.GetVersion() >= kQuestFinalCapVersion) archive.WriteInt32(mQuestFinalCap);
  archive.WriteInt32(mQuestInjuredSavedReward);
  // 52.-64.
  archive.WriteUInt32(static_cast<uint32_t>(mBlockedSpawnTimes.size()));
  for (float time : mBlockedSpawnTimes) archive.WriteFloat(time);
  archive.WriteUInt32(static_cast<uint32_t>(mGates.size()));
  for (const FreeplayGate& gate : mGates) {
    archive.WriteBool(gate.open);
    archive.WriteBool(gate.openRequested);
    archive.WriteWString(gate.triggerName);
    archive.WriteInt32(gate.gateId);
  }
  archive.WriteFloat(mLastEventTime);
  archive.WriteInt32(static_cast<int32_t>(mFireStatistics.size()));
  for (const auto& [number, statistic] : mFireStatistics) {
    archive.WriteInt32(number);
    archive.WriteInt32(statistic.burning);
    archive.WriteInt32(statistic.survived);
    archive.WriteInt32(statistic.total);
  }
  archive.WriteFloat(mExtraEventDelay);
  archive.WriteInt32(mEventCap);
  // The order lists' counters as they are now (those a load still holds for the next tick).
  if (!mUnitCountersPending) CollectUnitCounters();
  archive.WriteInt32(static_cast<int32_t>(mUnitCounters.size()));
  for (const auto& [unit, counter] : mUnitCounters) {
    archive.WriteWString(unit);
    archive.WriteInt32(counter);
  }
  archive.WriteFloat(mLoseDelay);
  archive.WriteBool(mLosePending);
  if (archive.GetVersion() >= kScheduleRandomVersion) archive.WriteRandom(mRandom);
  return !archive.HasFailed();
}

void EFreeplay::FinishRestore() {
  if (EWeatherManager* weather = EWeatherManager::Get()) weather->FinishRestore();
}

// The weather's record follows the observer block from the version that keeps a held special
// state; without the service a default weather's record stands in, so the reader always finds one.
bool EFreeplay::SerializeWeatherTo(BLArchive& archive) {
  if (const EWeatherManager* weather = EWeatherManager::Get()) return weather->SerializeTo(archive);
  return EWeatherManager().SerializeTo(archive);
}

// ---------------------------------------------------------------------------------------------
// Reading

bool EFreeplay::SerializeFrom(BLArchive& archive) {
  // 2. Read aside with everything else: a load that fails later leaves the mission as it was.
  BaseRecord base;
  if (!ReadBaseRecord(archive, base) || archive.HasFailed()) return false;
  // 3. Into a queue of the load's own; kept whether or not markers were accepted before.
  EDestructionMarkerQueue markers;
  if (!markers.SerializeFrom(archive)) return false;
  // 4.-5. A roster of the load's own, one fresh event per kind in roster order (none on a
  // multiplayer client).
  std::vector<EventSlot> events;
  if (!IsClientSession(GetSceneGameSession())) {
    events.reserve(fpevents::kRosterSize);
    for (const char* typeName : fpevents::kRoster)
      events.push_back(EventSlot{fpevents::MakeEvent(typeName), EventEnd{}});
  }
  int32_t eventCount = 0;
  archive.ReadInt32(eventCount);
  if (archive.HasFailed() || eventCount != static_cast<int32_t>(events.size())) {
    BLConsolePrintf("?%s: invalid number of events in savegame", kRecordReader);
    archive.SetFailed();
    return false;
  }
  if (eventCount > archive.GetBytesLeft() / kRecordMinEventBytes) {
    BLConsolePrintf("?%s: invalid number of events in savegame", kRecordReader);
    archive.SetFailed();
    return false;
  }
  for (EventSlot& slot : events) {
    if (!slot.event->SerializeFrom(archive) || archive.HasFailed()) {
      BLConsolePrintf("?%s: the record of event %s is refused", kRecordReader,
                      slot.event->GetTypeName().ToNarrow().GetText());
      archive.SetFailed();
      return false;
    }
  }
  // 6.-7.
  EFreeplayObservers observers;
  if (!observers.SerializeFrom(archive)) return false;
  // 8. The weather service is the application's: its record is read aside as well and given
  // to the service with the rest (read and dropped when there is no service).
  EWeatherManager::Record weatherRecord;
  const bool weatherStored = archive.GetVersion() >= EWeatherManager::kHeldSpecialVersion;
  if (weatherStored && !EWeatherManager::ReadRecord(archive, weatherRecord)) return false;
  // 9.-10. A name the allowance file already lists keeps the file's count.
  std::map<BLWString, int32_t> allowances = mVehicleAllowances;
  int32_t count = 0;
  if (!RecordReadUnsignedCount(archive, kRecordMinString + 4, "vehicle allowance", count)) return false;
  for (int32_t i = 0; i < count; ++i) {
    BLWString prototype;
    int32_t allowed = 0;
    if (!RecordReadName(archive, prototype, "a vehicle allowance's prototype")) return false;
    archive.ReadInt32(allowed);
    bool listed = false;
    for (const auto& entry : allowances)
      listed = listed || BLWideCompareNoCase(entry.first.GetText(), prototype.GetText()) == 0;
    if (!listed) allowances[prototype] = allowed;
  }
  // 11.-25.
  int32_t reserved = 0, activated = 0, triggers = 0, tickCount = 0, zone = 0, previousZone = 0, zoneTick = 0,
          readCount = 0;
  int32_t statistics[9] = {};
  float statisticsTime = 0.0f, musicLevel = 0.0f, musicTime = 0.0f;
  bool morning = false;
  archive.ReadInt32(reserved);
  archive.ReadInt32(activated);
  archive.ReadInt32(triggers);
  for (int32_t& value : statistics) archive.ReadInt32(value);
  archive.ReadInt32(tickCount);
  if (!RecordReadFinite(archive, statisticsTime, "the statistics time")) return false;
  archive.ReadInt32(zone);
  archive.ReadInt32(previousZone);
  archive.ReadInt32(zoneTick);
  archive.ReadBool(morning);
  archive.ReadInt32(readCount);
  if (!RecordReadFinite(archive, musicLevel, "the music level") ||
      !RecordReadFinite(archive, musicTime, "the music level time"))
    return false;
  BLWString sounds[2];
  if (!RecordReadName(archive, sounds[0], "an ambient sound") || !RecordReadName(archive, sounds[1], "an ambient sound"))
    return false;
  // 26.-44.
  int32_t score = 0, mode = 0, railwayCount = 0, nextNumber = 0, startHour = 0, startMinute = 0, startBudget = 0;
  float reservedStatistic = 0.0f, penalty = 1.0f, ratingStatistic = 0.0f, upperLimit = 0.0f, levelState = 0.0f,
        planeCountdown = 0.0f, lastFinish = 0.0f;
  bool eligible = false, planeReady = false, finalPhase = false;
  archive.ReadInt32(score);
  if (!RecordReadFinite(archive, reservedStatistic, "a statistic") ||
      !RecordReadFinite(archive, penalty, "the penalty factor"))
    return false;
  archive.ReadBool(eligible);
  if (!RecordReadFinite(archive, ratingStatistic, "a statistic") ||
      !RecordReadFinite(archive, upperLimit, "the upper rating limit"))
    return false;
  archive.ReadInt32(mode);
  archive.ReadInt32(railwayCount);
  if (!RecordReadFinite(archive, levelState, "the level state") ||
      !RecordReadFinite(archive, planeCountdown, "the fire plane's countdown"))
    return false;
  archive.ReadBool(planeReady);
  if (!RecordReadFinite(archive, lastFinish, "the last finish time")) return false;
  archive.ReadBool(finalPhase);
  archive.ReadInt32(nextNumber);
  archive.ReadInt32(startHour);
  archive.ReadInt32(startMinute);
  archive.ReadInt32(startBudget);
  if (archive.HasFailed()) return false;
  if (mode < FPM_NEVERENDING || mode > FPM_CHALLENGE_MP) {
    BLConsolePrintf("?%s: start kind %d refused", kRecordReader, static_cast<int>(mode));
    archive.SetFailed();
    return false;
  }
  std::vector<BLWString> areas;
  if (!RecordReadUnsignedCount(archive, kRecordMinString, "event area", count)) return false;
  areas.resize(static_cast<size_t>(count));
  for (BLWString& area : areas)
    if (!RecordReadName(archive, area, "an event area")) return false;
  // 45.-48.
  std::vector<FreeplayQuestTask> tasks;
  if (!RecordReadSignedCount(archive, kRecordMinTaskBytes, "quest task", count)) return false;
  tasks.resize(static_cast<size_t>(count));
  for (FreeplayQuestTask& task : tasks)
    if (!ReadRecordTask(archive, task)) return false;
  std::vector<BLWString> recent;
  if (!RecordReadSignedCount(archive, kRecordMinString, "recent event", count)) return false;
  recent.resize(static_cast<size_t>(count));
  for (BLWString& name : recent)
    if (!RecordReadName(archive, name, "a recent event")) return false;
  // 49.-51. Before version 273 the final cap is the cap of now.
  int32_t questCap = 0, questFinalCap = 0, injuredReward = 0;
  archive.ReadInt32(questCap);
  questFinalCap = questCap;
  if (archive.GetVersion() >= kQuestFinalCapVersion) archive.ReadInt32(questFinalCap);
  archive.ReadInt32(injuredReward);
  // 52.-55.
  std::vector<float> blockedTimes;
  if (!RecordReadUnsignedCount(archive, 4, "time stamp", count)) return false;
  blockedTimes.resize(static_cast<size_t>(count));
  for (float& time : blockedTimes)
    if (!RecordReadFinite(archive, time, "a blocked spawn's time")) return false;
  std::vector<FreeplayGate> gates;
  if (!RecordReadUnsignedCount(archive, 2 + kRecordMinString + 4, "gate", count)) return false;
  gates.resize(static_cast<size_t>(count));
  const EScene* scene = EScene::Get();
  for (FreeplayGate& gate : gates) {
    archive.ReadBool(gate.open);
    archive.ReadBool(gate.openRequested);
    if (!RecordReadName(archive, gate.triggerName, "a gate's trigger")) return false;
    int32_t id = -1;
    archive.ReadInt32(id);
    gate.gateId = id != -1 && scene != nullptr && scene->FindGenericObject(id) != nullptr ? id : -1;
  }
  // 56.-60. A statistic whose tag is already read is read and dropped.
  float lastEventTime = 0.0f, extraDelay = 0.0f;
  if (!RecordReadFinite(archive, lastEventTime, "the last event time")) return false;
  std::map<int32_t, FreeplayFireStatistic> fireStatistics;
  if (!RecordReadSignedCount(archive, 16, "fire statistic", count)) return false;
  for (int32_t i = 0; i < count; ++i) {
    int32_t number = 0;
    FreeplayFireStatistic statistic;
    archive.ReadInt32(number);
    archive.ReadInt32(statistic.burning);
    archive.ReadInt32(statistic.survived);
    archive.ReadInt32(statistic.total);
    fireStatistics.emplace(number, statistic);
  }
  if (!RecordReadFinite(archive, extraDelay, "the extra event delay")) return false;
  int32_t eventCap = 0;
  archive.ReadInt32(eventCap);
  // 61.-64. The first entry of a unit name wins.
  std::map<BLWString, int32_t> unitCounters;
  if (!RecordReadSignedCount(archive, kRecordMinString + 4, "unit counter", count)) return false;
  for (int32_t i = 0; i < count; ++i) {
    BLWString unit;
    int32_t counter = 0;
    if (!RecordReadName(archive, unit, "a unit name")) return false;
    archive.ReadInt32(counter);
    unitCounters.emplace(unit, counter);
  }
  float loseDelay = 0.0f;
  bool losePending = false;
  if (!RecordReadFinite(archive, loseDelay, "the loss delay")) return false;
  archive.ReadBool(losePending);
  // Older records go on with the draws the controller has.
  const bool randomStored = archive.GetVersion() >= kScheduleRandomVersion;
  uint32_t random[4] = {};
  if (randomStored) {
    BLRandom read;
    archive.ReadRandom(read);
    read.GetState(random);
  }
  if (archive.HasFailed()) return false;

  // The whole record was read: it replaces the running state.
  TakeBaseRecord(base);
  mMarkers.TakeFrom(markers);
  mEventRefs.clear();
  mTrainingEvent.reset();
  mEvents = std::move(events);
  if (!IsClientSession(GetSceneGameSession())) {
    mEventRefs.assign(fpevents::kRefCount, nullptr);
    for (const EventSlot& slot : mEvents) {
      const fpevents::EventRef ref = fpevents::FindEventRef(slot.event->GetTypeName().ToNarrow().GetText());
      if (ref != fpevents::kRefCount) mEventRefs[ref] = slot.event.get();
    }
    SetTrainingEvent(fpevents::MakeEvent(fpevents::kTrainingKind).release());
  }
  mObservers.TakeFrom(observers);
  if (EWeatherManager* weather = EWeatherManager::Get(); weather != nullptr && weatherStored) {
    weather->ApplyRecord(weatherRecord);
    mWeatherStarted = true;
  }
  mVehicleAllowances = std::move(allowances);
  mReservedRecordValue = reserved;
  mActivatedEventCount = activated;
  mTriggerCount = triggers;
  int32_t* const counts[9] = {&mWreckCount,    &mInjuredCount,         &mContaminatedCount,
                              &mDeadCount,     &mGangsterCountFlagged, &mGangsterCount,
                              &mCivilBehaviour2Count, &mBurningHouseCount, &mBurningObjectCount};
  for (int i = 0; i < 9; ++i) *counts[i] = statistics[i];
  mTickCount = tickCount;
  mStatisticsTime = statisticsTime;
  mTimeZoneIndex = zone;
  mPreviousTimeZoneIndex = previousZone;
  mTimeZoneChangeTick = zoneTick;
  mMorning = morning;
  mParameterReadCount = readCount;
  mPendingMusicLevel = musicLevel;
  mMusicLevelTime = musicTime;
  mAmbientSoundNames[0] = sounds[0].ToNarrow();
  mAmbientSoundNames[1] = sounds[1].ToNarrow();
  RestartAmbientSoundsAfterLoad();
  mScore = score;
  mReservedStatistic = reservedStatistic;
  mPenaltyFactor = penalty;
  mRankingEligible = eligible;
  mReservedRatingStatistic = ratingStatistic;
  mUpperRatingLimit = upperLimit;
  SetMode(mode);
  mRailwayObserverCount = railwayCount;
  mCurrentLevelState = levelState;
  mFirePlaneCountdown = planeCountdown;
  mFirePlaneReady = planeReady;
  mLastFinishTime = lastFinish;
  mCampaignFinalPhase = finalPhase;
  mNextEventNumber = nextNumber;
  mCampaignStartHour = startHour;
  mCampaignStartMinute = startMinute;
  mQuestStartBudget = startBudget;
  mQuestEventAreas = std::move(areas);
  mQuestTasks = std::move(tasks);
  CollectQuestEventKinds();
  RestoreQuestTaskEffects();
  // The ring keeps its configured capacity and takes the newest names that fit.
  mRecentEvents.Clear();
  mRecentEvents.SetMaxSize(mSchedule.minEventRepeatDistance < 1 ? 1 : mSchedule.minEventRepeatDistance);
  for (const BLWString& name : recent) mRecentEvents.PushFront(name);
  mQuestEventCap = questCap;
  mQuestFinalCap = questFinalCap;
  mQuestInjuredSavedReward = injuredReward;
  mBlockedSpawnTimes = std::move(blockedTimes);
  mGates = std::move(gates);
  mLastEventTime = lastEventTime;
  mFireStatistics = std::move(fireStatistics);
  mExtraEventDelay = extraDelay;
  mEventCap = eventCap;
  mUnitCounters = std::move(unitCounters);
  mUnitCountersPending = true;
  mLoseDelay = loseDelay;
  mLosePending = losePending;
  if (randomStored) mRandom.SetState(random);
  // 14.
  EnableDestructionMarkers();
  mRefreshHud = true;
  return true;
}

// ---------------------------------------------------------------------------------------------
// What the record restores beyond the controller: the order lists and the units on the map

// The counter of every vehicle unit the catalogue offers in this game (available, with a variant
// for it), by the variant's unit name; 0 when no order list has the name. Without a catalogue
// the controller's map stays as it is.
void EFreeplay::CollectUnitCounters() {
  const EUnitCatalogue* catalogue = EUnitCatalogue::Get();
  if (catalogue == nullptr) return;
  const FreeplayHud& hud = GetFreeplayHud();
  mUnitCounters.clear();
  for (const auto& unit : catalogue->GetVehicles()) {
    if (!EUnitCatalogue::IsUnitAvailable(*unit)) continue;
    const EVehicleVariant* variant = EUnitCatalogue::GetCurrentVariant(*unit);
    if (variant == nullptr) continue;
    int32_t counter = 0;
    if (!hud.GetOrderCounter(variant->mUnitId, counter)) counter = 0;
    mUnitCounters.emplace(variant->mUnitId, counter);
  }
}

// The tick after a load: the HUD has refilled its order lists since, so the vehicles of unbought
// vehicle tasks are locked again, and outside the campaign of quests the counters the load read
// go back into the lists.
void EFreeplay::ApplyLoadedUnitCounters() {
  if (!mUnitCountersPending) return;
  mUnitCountersPending = false;
  FreeplayHud& hud = GetFreeplayHud();
  LockUnboughtQuestVehicles();
  if (mMode == FPM_CAMPAIGN) return;
  for (const auto& [unit, counter] : mUnitCounters) hud.SetOrderCounter(unit, counter);
}

void EFreeplay::LockUnboughtQuestVehicles() {
  FreeplayHud& hud = GetFreeplayHud();
  for (const FreeplayQuestTask& task : mQuestTasks)
    if (task.type == FreeplayQuestTask::kQuestTaskVehicle && !task.done && !task.vehicleId.IsEmpty())
      hud.SetOrderUnitLocked(task.vehicleId, true);
}

// The effects of the loaded tasks: a vehicle still to be bought is locked again in the order
// lists; a bought upgrade raises the campaign's level of its unit (never lowers it) and the units
// of that kind on the map take the level the campaign now holds.
void EFreeplay::RestoreQuestTaskEffects() {
  LockUnboughtQuestVehicles();
  ECampaignProgress* progress = ECampaignProgress::Get();
  for (const FreeplayQuestTask& task : mQuestTasks) {
    if (task.type != FreeplayQuestTask::kQuestTaskUpgrade || !task.done || task.upgradeId.IsEmpty()) continue;
    int32_t level = task.upgradeLevel;
    if (progress != nullptr) {
      progress->SetUnitUpgradeLevel(task.upgradeId, task.upgradeLevel);
      level = progress->GetStoredUpgradeLevel(task.upgradeId);
    }
    ApplyUnitUpgrade(task.upgradeId, level);
  }
}

// The two ambient sounds of the loaded quest start looping at once, 5000 hundredths of a decibel
// below the sound volume setting; the campaign environment takes them over from there. Samples
// are held by their identifier and found again on use.
void EFreeplay::RestartAmbientSoundsAfterLoad() {
  StopAmbientSamples();
  AManager* manager = AManager::Get();
  if (manager == nullptr) return;
  const ASoundRegistry* registry = ASoundRegistry::Get();
  const float setting = registry != nullptr ? registry->GetCategoryVolume(kASoundCategory2D) : 1.0f;
  const int volume = LinearToDSoundVolume(setting) - kAmbientLoadQuieter;
  for (int i = 0; i < 2; ++i) {
    if (mAmbientSoundNames[i].IsEmpty()) continue;
    const BLWString url = mAmbientSoundNames[i].ToWide();
    // A savegame's names are opened only inside their device, as the quest's own are.
    if (!BLUrlStaysInDevice(url.GetText())) {
      BLConsolePrintf("?Ambient sound refused, it leaves its device: %s", mAmbientSoundNames[i].GetText());
      continue;
    }
    ASample* sample = manager->CreateSample(url.GetText(), ASC_VOLUME);
    if (sample == nullptr) continue;
    sample->SetVolume(volume < -10000 ? -10000 : volume);
    if (!mAmbientPaused) sample->Play(true);
    mAmbientSampleIds[i] = sample->GetId();
  }
}

void EFreeplay::StopAmbientSamples() {
  AManager* manager = AManager::Get();
  for (int32_t& id : mAmbientSampleIds) {
    ASample* sample = manager != nullptr && id != 0 ? manager->FindSample(id) : nullptr;
    if (sample != nullptr) {
      sample->Stop();
      manager->ReleaseSample(sample);
    }
    id = 0;
  }
}
