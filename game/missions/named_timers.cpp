/*
 * Runs a mission's timers by name: an update advances them by the elapsed milliseconds and calls
 * the mission's OnTimer when a duration is reached. That hook may add, remove or clear timers
 * while the map is being walked, so during an update additions wait in a pending map and removals
 * only set a flag; both are settled after the walk. Lookups therefore search two maps, and a save
 * writes both as one list.
 */
#include "game/missions/named_timers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "game/missions/mission.h"
#include "game/missions/mission_record.h"

namespace {

// The smallest stored timer: the key's count, the name's count, two durations, the mode, two
// flags and the elapsed time.
constexpr int kSmallestStoredTimer = 4 + 4 + 4 + 4 + 4 + 1 + 4 + 1;
// The longest duration a timer keeps (about 24 days of milliseconds).
constexpr float kLongestTimerSeconds = 2147483.0f;

int32_t NamedTimerMilliseconds(float seconds) {
  // Written as a negated comparison so that NaN also gives 0.
  if (!(seconds > 0.0f)) return 0;
  // The cap keeps the product inside int32_t: 2147483 seconds are about 2147483000 ms, just below
  // the limit of 2147483647.
  return static_cast<int32_t>(std::min(seconds, kLongestTimerSeconds) * 1000.0f);
}

}  // namespace

ENamedTimer::ENamedTimer(const char* timerName, int32_t timerMode, float seconds)
    : name(timerName != nullptr ? timerName : ""),
      durationMs(NamedTimerMilliseconds(seconds)),
      durationSeconds(std::isfinite(seconds) ? seconds : 0.0f),
      mode(timerMode) {}

float ENamedTimer::AddTime(float seconds) {
  // An amount that is not finite leaves the duration alone. Elapsed time is not touched, so taking
  // 7 s from a 10 s timer that has run for 5 s makes it due at the next Advance.
  if (std::isfinite(seconds)) durationSeconds = std::clamp(durationSeconds + seconds, 0.0f, kLongestTimerSeconds);
  durationMs = NamedTimerMilliseconds(durationSeconds);
  return durationSeconds;
}

void ENamedTimer::Advance(int32_t stepMs, EMission& mission) {
  if (!running || paused) return;
  // Saturates: a timer that never fires (mode 2) keeps counting without wrapping.
  const int64_t sum = static_cast<int64_t>(elapsedMs) + std::max<int32_t>(stepMs, 0);
  elapsedMs = static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
  if (elapsedMs < durationMs) return;
  // Mode 1 fires once and is stopped after the hook returns. A timer of the same name added by the
  // hook waits in the pending map and replaces this one after the walk.
  if (mode == 1) {
    mission.OnTimer(name.GetText(), durationSeconds);
    elapsedMs = 0;
    running = false;
  } else if (mode == 0) {
    // A long step fires once per whole period it covered; a timer the hook removed stops.
    do {
      mission.OnTimer(name.GetText(), durationSeconds);
      // With a duration of 1000 ms and 3500 elapsed, the hook runs three times and 500 ms carry
      // over. The test for a zero duration below is needed because subtracting 0 would never end
      // the loop; such a timer fires once per Advance.
      elapsedMs = elapsedMs > durationMs ? elapsedMs - durationMs : 0;
    } while (!removed && durationMs != 0 && elapsedMs >= durationMs);
  }
}

void ENamedTimers::Add(const char* name, int32_t mode, float seconds) {
  if (name == nullptr) return;
  ENamedTimer timer(name, mode, seconds);
  if (mUpdating) {
    // emplace keeps an earlier pending timer, so the first Add of a name within an update wins.
    // Outside an update the latest Add replaces the timer.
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
      // Update is iterating over this map, and erasing the current entry would invalidate its
      // iterator. The flag hides the timer from Find until the sweep.
      found->second.removed = true;
    } else {
      mTimers.erase(found);
    }
    return;
  }
  // Reached only when no live timer has the name, so within an update a first Remove takes the
  // running timer and a second one the pending timer.
  mPending.erase(BLString(name));
}

ENamedTimer* ENamedTimers::Find(const char* name, bool pendingFirst) {
  if (name == nullptr) return nullptr;
  const BLString key(name);
  auto inFirst = mTimers.find(key);
  ENamedTimer* first = inFirst != mTimers.end() && !inFirst->second.removed ? &inFirst->second : nullptr;
  auto inPending = mPending.find(key);
  ENamedTimer* pending = inPending != mPending.end() ? &inPending->second : nullptr;
  // Within a hook a name can be in both maps. Restart and Stop act on the newly added timer, which
  // will replace the other; the remaining lookups prefer the one still running.
  if (pendingFirst) return pending != nullptr ? pending : first;
  return first != nullptr ? first : pending;
}

const ENamedTimer* ENamedTimers::FindConst(const char* name) const {
  // The cast only shares the lookup: Find itself changes nothing, and the result is handed out as
  // const.
  return const_cast<ENamedTimers*>(this)->Find(name, false);
}

void ENamedTimers::Restart(const char* name) {
  if (ENamedTimer* timer = Find(name, true)) timer->Start();
}

void ENamedTimers::Stop(const char* name) {
  if (ENamedTimer* timer = Find(name, true)) timer->Stop();
}

bool ENamedTimers::Pause(const char* name) {
  ENamedTimer* timer = Find(name, false);
  if (timer != nullptr) timer->Pause();
  return timer != nullptr;
}

bool ENamedTimers::Resume(const char* name) {
  ENamedTimer* timer = Find(name, false);
  if (timer != nullptr) timer->Resume();
  return timer != nullptr;
}

float ENamedTimers::AddTime(const char* name, float seconds) {
  ENamedTimer* timer = Find(name, false);
  return timer != nullptr ? timer->AddTime(seconds) : -1.0f;
}

void ENamedTimers::StopAll() {
  for (Map* map : {&mTimers, &mPending}) {
    for (auto& entry : *map) entry.second.Stop();
  }
}

void ENamedTimers::RestartAll() {
  for (Map* map : {&mTimers, &mPending}) {
    for (auto& entry : *map) entry.second.Start();
  }
}

bool ENamedTimers::IsRunning(const char* name) const {
  const ENamedTimer* timer = FindConst(name);
  return timer != nullptr && timer->running;
}

bool ENamedTimers::IsPaused(const char* name) const {
  const ENamedTimer* timer = FindConst(name);
  return timer != nullptr && timer->paused;
}

void ENamedTimers::GetRunningNames(std::vector<BLString>& names) const {
  names.clear();
  for (const Map* map : {&mTimers, &mPending}) {
    for (const auto& [name, timer] : *map) {
      if (!timer.running || timer.paused || timer.removed) continue;
      // A timer replaced during an update is in both maps for a while; its name is listed once.
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
  }
}

float ENamedTimers::GetElapsed(const char* name) const {
  const ENamedTimer* timer = FindConst(name);
  return timer != nullptr ? timer->GetElapsedSeconds() : -1.0f;
}

void ENamedTimers::Clear() {
  if (mUpdating) {
    for (auto& entry : mTimers) entry.second.removed = true;
  } else {
    mTimers.clear();
  }
  // The pending map is not being walked while hooks run, so it can be emptied at once even during
  // an update.
  mPending.clear();
}

void ENamedTimers::Update(EMission& mission, int32_t elapsedMs) {
  mUpdating = true;
  for (auto& entry : mTimers) {
    // Tested for each entry as it comes up, since the hook of an earlier timer may have removed
    // this one.
    if (!entry.second.removed) entry.second.Advance(elapsedMs, mission);
  }
  mUpdating = false;
  for (auto it = mTimers.begin(); it != mTimers.end();) {
    it = it->second.removed ? mTimers.erase(it) : std::next(it);
  }
  // Added after the walk, so a new timer gets no time from the update that created it.
  for (auto& entry : mPending) mTimers[entry.first] = entry.second;
  mPending.clear();
}

namespace {

// One timer's record, for the save and the load alike.
void VisitNamedTimerRecord(MissionRecord& record, ENamedTimer& timer) {
  // The order and the tags, Long for milliseconds and Int for the mode, are the stored format;
  // changing them makes existing saves unreadable. The removed flag is not stored.
  record.String(timer.name);
  record.Long(timer.durationMs);
  record.Float(timer.durationSeconds);
  record.Int(timer.mode);
  record.Bool(timer.running);
  record.Long(timer.elapsedMs);
  record.Bool(timer.paused);
}

}  // namespace

bool ENamedTimer::SerializeTo(BLArchive& archive) const {
  // The shared visitor needs references it may write to, so a const timer is saved through a copy.
  ENamedTimer copy = *this;
  MissionRecord record(archive, false);
  VisitNamedTimerRecord(record, copy);
  return record.IsGood();
}

bool ENamedTimer::SerializeFrom(BLArchive& archive) {
  ENamedTimer read;
  MissionRecord record(archive, true);
  VisitNamedTimerRecord(record, read);
  if (!record.IsGood()) return false;
  // Negative times would make a repeating timer count up forever.
  if (read.durationMs < 0 || read.elapsedMs < 0 || read.durationSeconds < 0.0f) {
    archive.SetFailed();
    return false;
  }
  read.removed = false;
  *this = read;
  return true;
}

bool ENamedTimers::SerializeTo(BLArchive& archive) const {
  archive.WriteUInt32(static_cast<uint32_t>(mTimers.size() + mPending.size()));
  for (const Map* map : {&mTimers, &mPending}) {
    for (const auto& entry : *map) {
      archive.WriteString(entry.first);
      if (!entry.second.SerializeTo(archive)) return false;
    }
  }
  return !archive.HasFailed();
}

bool ENamedTimers::SerializeFrom(BLArchive& archive) {
  uint32_t count = 0;
  if (!ReadMissionCount(archive, count, kSmallestStoredTimer, "ENamedTimers::SerializeFrom", "timers")) {
    return false;
  }
  for (uint32_t i = 0; i < count; ++i) {
    BLString key;
    MissionRecord keyRecord(archive, true);
    keyRecord.String(key);
    // Timers read before a failure stay in the map. Loading into a spare object and calling
    // TakeFrom on success keeps the running set whole.
    if (!keyRecord.IsGood()) return false;
    ENamedTimer timer;
    if (!timer.SerializeFrom(archive)) {
      BLConsolePrintf("?ENamedTimers::SerializeFrom: timer %s is damaged", key.GetText());
      return false;
    }
    // A name already read keeps its first timer.
    mTimers.emplace(key, timer);
  }
  return true;
}

void ENamedTimers::TakeFrom(ENamedTimers& other) {
  // Timers already present win over those of the same name in the source. A freshly loaded source
  // has nothing pending, as SerializeFrom fills only mTimers.
  for (const auto& entry : other.mTimers) mTimers.emplace(entry.first, entry.second);
  other.mTimers.clear();
  other.mPending.clear();
}
