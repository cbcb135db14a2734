#include "game/missions/named_timers.h"

#include <algorithm>

#include "baselib/archive.h"
#include "game/missions/mission.h"
#include "game/missions/mission_record.h"

namespace {

// The smallest stored timer: the key's count, the name's count, two durations, the mode, two
// flags and the elapsed time.
constexpr int kSmallestStoredTimer = 4 + 4 + 4 + 4 + 4 + 1 + 4 + 1;

ENamedTimer MakeNamedTimer(const char* name, int32_t mode, float seconds) {
  ENamedTimer timer;
  timer.name = name;
  timer.mode = mode;
  timer.durationSeconds = seconds;
  timer.durationMs = static_cast<int32_t>(seconds * 1000.0f);
  return timer;
}

}  // namespace

void ENamedTimers::Add(const char* name, int32_t mode, float seconds) {
  if (name == nullptr) return;
  ENamedTimer timer = MakeNamedTimer(name, mode, seconds);
  if (mUpdating) {
    mPending.emplace(timer.name, timer);
    return;
  }
  mTimers[timer.name] = timer;
}

void ENamedTimers::Remove(const char* name) {
  if (name == nullptr) return;
  auto found = mTimers.find(BLString(name));
  if (found != mTimers.end() && !found->second.removed) {
    if (mUpdating) {
      found->second.removed = true;
    } else {
      mTimers.erase(found);
    }
    return;
  }
  mPending.erase(BLString(name));
}

ENamedTimer* ENamedTimers::Find(const char* name, bool pendingFirst) {
  if (name == nullptr) return nullptr;
  const BLString key(name);
  auto inFirst = mTimers.find(key);
  ENamedTimer* first = inFirst != mTimers.end() && !inFirst->second.removed ? &inFirst->second : nullptr;
  auto inPending = mPending.find(key);
  ENamedTimer* pending = inPending != mPending.end() ? &inPending->second : nullptr;
  if (pendingFirst) return pending != nullptr ? pending : first;
  return first != nullptr ? first : pending;
}

const ENamedTimer* ENamedTimers::FindConst(const char* name) const {
  return const_cast<ENamedTimers*>(this)->Find(name, false);
}

void ENamedTimers::Restart(const char* name) {
  if (ENamedTimer* timer = Find(name, true)) {
    timer->running = true;
    timer->elapsedMs = 0;
  }
}

void ENamedTimers::Stop(const char* name) {
  if (ENamedTimer* timer = Find(name, true)) timer->running = false;
}

bool ENamedTimers::IsRunning(const char* name) const {
  const ENamedTimer* timer = FindConst(name);
  return timer != nullptr && timer->running;
}

float ENamedTimers::GetElapsed(const char* name) const {
  const ENamedTimer* timer = FindConst(name);
  return timer != nullptr ? static_cast<float>(timer->elapsedMs) / 1000.0f : -1.0f;
}

void ENamedTimers::Clear() {
  if (mUpdating) {
    for (auto& entry : mTimers) entry.second.removed = true;
  } else {
    mTimers.clear();
  }
  mPending.clear();
}

void ENamedTimers::Advance(ENamedTimer& timer, int32_t elapsedMs, EMission& mission) {
  if (!timer.running || timer.paused) return;
  timer.elapsedMs += elapsedMs;
  if (timer.elapsedMs < timer.durationMs) return;
  if (timer.mode == 1) {
    mission.OnTimer(timer.name.GetText(), timer.durationSeconds);
    timer.elapsedMs = 0;
    timer.running = false;
  } else if (timer.mode == 0) {
    // A long step fires once per whole period it covered.
    do {
      mission.OnTimer(timer.name.GetText(), timer.durationSeconds);
      timer.elapsedMs = timer.elapsedMs > timer.durationMs ? timer.elapsedMs - timer.durationMs : 0;
    } while (timer.durationMs != 0 && timer.elapsedMs >= timer.durationMs);
  }
}

void ENamedTimers::Update(EMission& mission, int32_t elapsedMs) {
  mUpdating = true;
  for (auto& entry : mTimers) {
    if (!entry.second.removed) Advance(entry.second, elapsedMs, mission);
  }
  mUpdating = false;
  for (auto it = mTimers.begin(); it != mTimers.end();) {
    it = it->second.removed ? mTimers.erase(it) : std::next(it);
  }
  for (auto& entry : mPending) mTimers[entry.first] = entry.second;
  mPending.clear();
}

namespace {

// One timer's record, for the save and the load alike.
void VisitNamedTimerRecord(MissionRecord& record, ENamedTimer& timer) {
  record.String(timer.name);
  record.Long(timer.durationMs);
  record.Float(timer.durationSeconds);
  record.Int(timer.mode);
  record.Bool(timer.running);
  record.Long(timer.elapsedMs);
  record.Bool(timer.paused);
}

}  // namespace

bool ENamedTimers::SerializeTo(BLArchive& archive) const {
  archive.WriteUInt32(static_cast<uint32_t>(mTimers.size() + mPending.size()));
  MissionRecord record(archive, false);
  for (const Map* map : {&mTimers, &mPending}) {
    for (const auto& entry : *map) {
      BLString key = entry.first;
      ENamedTimer timer = entry.second;
      record.String(key);
      VisitNamedTimerRecord(record, timer);
    }
  }
  return record.IsGood();
}

bool ENamedTimers::SerializeFrom(BLArchive& archive) {
  uint32_t count = 0;
  if (!ReadMissionCount(archive, count, kSmallestStoredTimer, "ENamedTimers::SerializeFrom", "timers")) {
    return false;
  }
  MissionRecord record(archive, true);
  for (uint32_t i = 0; i < count; ++i) {
    BLString key;
    ENamedTimer timer;
    record.String(key);
    VisitNamedTimerRecord(record, timer);
    if (!record.IsGood()) return false;
    mTimers.emplace(key, timer);
  }
  return true;
}
