/*
 * Gives every mission its base behaviour: default answers for the event hooks, and the shared
 * state of counters, money, countdown, voice queue and supply records. Tick moves the voices, the
 * countdown and the named timers on, in that order, and calls the mission's hook when the
 * countdown runs out. Effects on the rest of the game go through GetMissionHost. Saving writes the
 * state in a fixed order; loading reads it all into a separate BaseRecord first and takes it over
 * only when the whole record was read.
 */
#include "game/missions/mission.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/random.h"
#include "game/missions/game_camera.h"
#include "game/missions/mission_host.h"
#include "game/missions/mission_record.h"

int32_t EMission::OnActionStart(const char* className, EActionInfo* info) {
  (void)className;
  (void)info;
  return 0;
}

int32_t EMission::OnActionEnd(const char* className, EActionInfo* info) {
  (void)className;
  (void)info;
  return 0;
}

int32_t EMission::OnActionAbort(const char* className, EActionInfo* info) {
  (void)className;
  (void)info;
  return 0;
}

void EMission::OnCameraMoveFinished() {}

void EMission::OnCameraUpdate(ESceneCamera* camera) { (void)camera; }

bool EMission::LooksAlongCameraPath() { return false; }

void EMission::UpdateTriggers() { GetMissionHost().ReportTriggers(*this); }

// The path alone decides the answer; the object that reached its end is not looked at.
int32_t EMission::OnPathEnd(Actor* path, EGenericObject* object) {
  (void)object;
  return GetMissionHost().RemovesAtPathEnd(path) ? 1 : 0;
}

// Passes the arrival on to each person aboard. The passengers are collected into a list first, so
// a hook that unloads them does not disturb the loop; a vehicle without any calls nothing.
void EMission::OnVehicleArrived(EGenericObject* vehicle) {
  std::vector<EPerson*> passengers;
  GetMissionHost().GetPassengerPersons(vehicle, passengers);
  for (EPerson* person : passengers) OnPersonArrived(person);
}

BLWString EMission::GetSupervisorResultText(float personsRating, float damageRating, float timeRating,
                                            float totalRating, float minutes, int32_t points, int32_t medal) {
  (void)personsRating;
  (void)damageRating;
  (void)timeRating;
  (void)totalRating;
  (void)minutes;
  (void)points;
  (void)medal;
  return BLWString();
}

void EMission::RequestEnd(bool loadDefaultMap) {
  // Requests add up: the map loads when any of them asked for it.
  mEndLoadsDefaultMap = mEndLoadsDefaultMap || loadDefaultMap;
  // Only a flag is set here, so the caller's own code runs on to its end after the request.
  mEndRequested = true;
}

// ---------------------------------------------------------------------------------------------
// Mission base: construction, reset, counters, money, countdown, voices, supply, savegame record
// ---------------------------------------------------------------------------------------------

// Switching it on fills the running mission's budget (999999) and shows it.
static bool MissionEndlessMoneyChanged(BLCVar* variable, int phase, const BLString& text) {
  (void)text;
  // Switching the cheat off, and phases other than the change itself, do nothing, so the filled
  // budget stays when the cheat ends.
  if (phase != kBLCVarChanged || variable == nullptr || !variable->GetBool()) return true;
  if (EMission* mission = GetMissionHost().GetCurrentMission()) mission->SetMoney(EMission::kResetMoney);
  return true;
}

// While on, spending money changes nothing.
BLCVar cheat_endlessmoney("cheat_endlessmoney", false, 0, MissionEndlessMoneyChanged);

namespace {

// The countdown's display runs at a fixed 20 ticks a second.
constexpr int32_t kMissionCountdownDisplayTicks = 20;

// Answers a value above 0 in every case, since GetCountdownSeconds divides by it: no manager, no
// variable and a setting of 0 or less all give 20.
int32_t MissionTicksPerSecond() {
  BLCVarManager* manager = BLCVarManager::GetInstance();
  const BLCVar* variable = manager != nullptr ? manager->Find("zq_tickspersecond") : nullptr;
  const int32_t ticks = variable != nullptr ? variable->GetInt() : 20;
  return ticks > 0 ? ticks : 20;
}

// Marks the archive as failed as well as reporting, and answers false so that a reader can return
// the call directly.
bool FailMissionLoad(BLArchive& archive, const char* what) {
  BLConsolePrintf("?EMission::SerializeFrom: %s", what);
  archive.SetFailed();
  return false;
}

// The smallest stored counter name (its count, one character, the value) and counter value.
constexpr int kSmallestStoredCounterName = 4 + 1 + 4;
// ReadMissionCount is given these sizes along with the count it reads. Here it is 8 bytes, the key
// and the value.
constexpr int kSmallestStoredCounterValue = 4 + 4;
// A stored supply record: vehicle type, played, count, threshold, key.
constexpr int kStoredSupplyRecordSize = 4 + 1 + 4 + 4 + 4;

}  // namespace

EMission::EMission() {
  Reset();
  MissionHost& host = GetMissionHost();
  // The host is told only after Reset, when the start values are set and the camera controller
  // exists.
  host.OnMissionCreated(this);
  if (BLCVarManager* manager = BLCVarManager::GetInstance()) {
    // A speed left over from earlier play does not carry into the new mission.
    if (BLCVar* speed = manager->Find("zq_gamespeed")) speed->SetFloat(1.0f);
  }
  host.RefreshGameSpeedWindow();
  host.CloseDerrickPage();
}

// Defined here, where game_camera.h makes GameCamera a complete type for the member that owns it.
EMission::~EMission() = default;

// Sets the plain start values and a fresh camera controller. Counters, objectives, timers, supply
// records and voices still waiting in the queue are not touched.
void EMission::Reset() {
  mResult = 0;
  mMoney = kResetMoney;
  mCountdownTicks = 0;
  mCountdownActive = false;
  mCampaignIndex = -1;
  mVoiceSample = 0;
  mInputLocked = false;
  // A second reset replaces the controller: the old one goes first.
  mCameraController.reset();
  // Assigning alone would build the new controller while the old one still lived, and CountLive
  // would count both for that time.
  mCameraController = std::make_unique<GameCamera>(*this);
}

// Leaves the pointer null until the next Reset makes a controller again.
void EMission::DeleteCameraController() { mCameraController.reset(); }

// --- Counters ---

// BLString::Hash of the name, without making a string of it.
uint32_t EMission::CounterKey(const char* name) {
  BLRandom hash(nullptr);
  hash.MixString(name != nullptr ? name : "");
  return hash.Next();
}

// Finds the key of a counter name without hashing it again, through a table indexed by the address
// of the text. Each address has one possible slot, and a different name landing there replaces the
// old entry.
EMission::CounterKeySlot& EMission::CachedCounterSlot(const char* name) {
  constexpr size_t kSlots = 128;
  if (mCounterKeyCache.empty()) mCounterKeyCache.resize(kSlots);
  const auto address = reinterpret_cast<uintptr_t>(name);
  // The address is folded so that its higher bits count too: 4224 ^ 33 = 4257, and the low seven
  // bits give slot 33. The mask works because kSlots is a power of two.
  CounterKeySlot& slot = mCounterKeyCache[(address ^ (address >> 7)) & (kSlots - 1)];
  // The same address is not enough for a hit, as a caller's buffer may hold another name by now;
  // the slot therefore keeps its own copy of the text.
  if (slot.name == name && std::strcmp(slot.text.GetText(), name) == 0) return slot;
  slot.name = name;
  slot.key = CounterKey(name);
  slot.text = name;
  // Null means that the value has not been found yet. The pointer of the replaced name must not
  // survive, or this name would read the other's counter.
  slot.value = nullptr;
  return slot;
}

// Answers the place of the value and whether it was just created with `initial`. AddToCounter
// needs the second part so that it does not add its amount twice.
std::pair<int32_t*, bool> EMission::FindOrAddCounter(const char* name, int32_t initial) {
  const char* text = name != nullptr ? name : "";
  CounterKeySlot& slot = CachedCounterSlot(text);
  if (slot.value != nullptr) return {slot.value, false};
  auto found = mCounterValues.find(slot.key);
  const bool added = found == mCounterValues.end();
  if (added) {
    // The name is stored with its starting value. Later changes go to mCounterValues alone, which
    // is what GetCounter reads.
    mCounterNames.emplace(BLString(text), initial);
    found = mCounterValues.emplace(slot.key, initial).first;
  }
  slot.value = &found->second;
  return {slot.value, added};
}

int32_t EMission::GetCounter(const char* name) {
  CounterKeySlot& slot = CachedCounterSlot(name != nullptr ? name : "");
  if (slot.value != nullptr) return *slot.value;
  auto found = mCounterValues.find(slot.key);
  // Reading an unknown counter gives 0 without creating it. The slot keeps its null, so a counter
  // added later is found by the next call.
  if (found == mCounterValues.end()) return 0;
  slot.value = &found->second;
  return found->second;
}

int32_t EMission::AddToCounter(const char* name, int32_t delta) {
  const auto [value, added] = FindOrAddCounter(name, delta);
  // A new counter already starts at delta: adding 3 to an unknown name gives 3, and adding 2 after
  // that gives 5.
  if (!added) *value += delta;
  return *value;
}

void EMission::AddToCounterByName(const char* name, int amount) { AddToCounter(name, amount); }

// A new counter is created with the value and an existing one is overwritten; the assignment
// serves both cases.
void EMission::SetCounter(const char* name, int32_t value) { *FindOrAddCounter(name, value).first = value; }

void EMission::ClearCounters() {
  mCounterNames.clear();
  mCounterValues.clear();
  // The slots keep their names and keys, which stay valid, but their pointers lead into the map
  // just emptied and have to go.
  for (CounterKeySlot& slot : mCounterKeyCache) slot.value = nullptr;
}

// No running mission and an unknown counter both read as 0.
int32_t GetMissionCounter(const char* name) {
  EMission* mission = GetMissionHost().GetCurrentMission();
  return mission != nullptr ? mission->GetCounter(name) : 0;
}

// --- Money, navigator, derrick ---

void EMission::SetMoney(int32_t money) {
  mMoney = money;
  GetMissionHost().RefreshMoneyDisplay(mMoney);
}

// The balance is not compared with the amount and may drop below 0. With the cheat on the answer
// is 0 and neither the money nor its display changes; otherwise it is what the display refresh
// answers.
int32_t EMission::SpendMoney(int32_t amount) {
  if (cheat_endlessmoney.GetBool()) return 0;
  mMoney -= amount;
  return GetMissionHost().RefreshMoneyDisplay(mMoney);
}

void EMission::SetNavigatorTarget(float x, float y, float z) { GetMissionHost().SetNavigatorTarget(x, y, z); }

void EMission::StepDerrickProgress(bool shift, bool ctrl) {
  (void)shift;
  if (!ctrl) return;
  GetMissionHost().ShowDerrickProgress(mDerrickProgress);
  // Advanced after showing, so from 0 the calls show 0, 10 and so on up to 100, and then 0 again.
  mDerrickProgress += 10;
  if (mDerrickProgress > 100) mDerrickProgress = 0;
}

// --- Countdown and tick ---

void EMission::StartCountdown(int32_t seconds) {
  // At 20 ticks a second a countdown of 90 seconds starts at 1800 ticks.
  mCountdownTicks = seconds * MissionTicksPerSecond();
  mCountdownActive = true;
}

// Whole seconds, rounded down: 39 ticks at 20 a second answer 1.
int32_t EMission::GetCountdownSeconds() const { return mCountdownTicks / MissionTicksPerSecond(); }

void EMission::ClearCountdown() {
  mCountdownActive = false;
  mCountdownTicks = 0;
}

void EMission::Tick() {
  UpdateVoiceQueue();
  if (mCountdownActive) {
    --mCountdownTicks;
    // A countdown past 0 shows 0.
    const int32_t t = mCountdownTicks > 0 ? mCountdownTicks : 0;
    // Example: 75300 ticks give s = 3765, m = 62 and h = 1, which the text below shows as
    // 01:02:45.
    const int32_t s = t / kMissionCountdownDisplayTicks;
    const int32_t m = s / 60;
    const int32_t h = m / 60;
    char text[48];
    std::snprintf(text, sizeof(text), "%02i:%02i:%02i", static_cast<int>(h), static_cast<int>(m - 60 * h),
                  static_cast<int>(s - 60 * m));
    // Sent before the expiry test, so the display already stands at 00:00:00 when the hook runs.
    GetMissionHost().SetNavigatorCountdown(text);
    // Noticed at 0 and below, so that a countdown started at 0 or less, or one that a mission
    // stepped past 0, still expires (once). The flag goes first, so the hook may start another.
    if (mCountdownActive && mCountdownTicks <= 0) {
      mCountdownActive = false;
      OnCountdownExpired();
    }
  }
  // The tick length is in seconds and the timers take whole milliseconds: 0.05 becomes 50, and a
  // fraction is cut off.
  const float tickMs = GetMissionHost().GetTickLength() * 1000.0f;
  mTimers.Update(*this, static_cast<int32_t>(tickMs));
}

// --- Voices ---

void EMission::QueueVoice(const BLWString& file) {
  mVoiceQueue.push_back(file);
  // Starts the file at once when nothing is playing; otherwise it waits for a later Tick.
  UpdateVoiceQueue();
}

// Plays the queue one file at a time: the next starts only when the current sample is no longer
// audible. A sample of 0 means none, so after a PlayVoice that answers 0 the next call goes on to
// the following file.
void EMission::UpdateVoiceQueue() {
  MissionHost& host = GetMissionHost();
  if (mVoiceSample != 0 && host.IsVoiceAudible(mVoiceSample)) return;
  mVoiceSample = 0;
  if (mVoiceQueue.empty()) return;
  // Copied, because pop_front destroys the element that front refers to.
  const BLWString file = mVoiceQueue.front();
  mVoiceQueue.pop_front();
  mVoiceSample = host.PlayVoice(file);
}

// --- Supply requests ---
// No built mission asks for supplies yet: the campaign missions, when they are built, count a lost
// vehicle's replacement here from their GetVehicleLabel and set their hints in SetSupplyHints, and
// a record at its threshold sends in a waiting vehicle of its type (DispatchVehicleOfType).

void EMissionSupplyRequest::Request(int32_t requestKey, EMission* mission) {
  // A request for key 0 or for another record's key counts nothing.
  if (mission == nullptr || requestKey == 0 || requestKey != key) return;
  ++count;
  // The request is counted before this test, so a threshold of 3 acts on the third one, and 0 or 1
  // on the first. A threshold of -1 switches the record off, an empty hint holds it back, and
  // `played` lets it act only once.
  if (threshold == -1 || count < threshold || played || hint.IsEmpty()) return;
  // Set before the calls below, so that a request made from within them cannot act a second time.
  played = true;
  mission->PlayHint(hint.ToNarrow().GetText());
  mission->DispatchVehicleOfType(vehicleType);
  count = 0;
}

// The keys StartMission makes records for, in this order. The list is built on the first call and
// lives on, so the reference stays valid.
const std::vector<int32_t>& EMission::GetSupplyKeys() {
  static const std::vector<int32_t> keys = {0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,
                                            13,  14,  15,  16,  17,  18,  19,  20,  21,  22,  23,  24,  100,
                                            101, 102, 200, 201, 300, 301, 302, 303, 400, 410, 411};
  return keys;
}

// Answers the first record of the key, or null. The pointer leads into the vector and holds only
// until records are added or replaced.
EMissionSupplyRequest* EMission::FindSupplyRequest(int32_t key) {
  for (EMissionSupplyRequest& request : mSupplyRequests) {
    if (request.key == key) return &request;
  }
  return nullptr;
}

const EMissionSupplyRequest* EMission::FindSupplyRequest(int32_t key) const {
  return const_cast<EMission*>(this)->FindSupplyRequest(key);
}

// Adds without looking for an existing record of the key. FindSupplyRequest stops at the first
// one, so a second record of the same key would not be reached by the other methods.
void EMission::AddSupplyRequest(int32_t key, const BLWString& hint, int32_t threshold) {
  EMissionSupplyRequest request;
  request.key = key;
  request.vehicleType = key;
  request.hint = hint;
  request.threshold = threshold;
  mSupplyRequests.push_back(request);
}

void EMission::RequestSupply(int32_t key) {
  if (EMissionSupplyRequest* request = FindSupplyRequest(key)) request->Request(key, this);
}

// This and the other setters ignore a key without a record, so the records have to be made before
// the mission sets their values.
void EMission::SetSupplyHint(int32_t key, const BLWString& hint) {
  if (EMissionSupplyRequest* request = FindSupplyRequest(key)) request->hint = hint;
}

void EMission::SetSupplyThreshold(int32_t key, int32_t threshold) {
  if (EMissionSupplyRequest* request = FindSupplyRequest(key)) request->threshold = threshold;
}

void EMission::SetSupplyVehicleType(int32_t key, int32_t vehicleType) {
  if (EMissionSupplyRequest* request = FindSupplyRequest(key)) request->vehicleType = vehicleType;
}

int32_t EMission::GetSupplyCount(int32_t key) const {
  const EMissionSupplyRequest* request = FindSupplyRequest(key);
  return request != nullptr ? request->count : 0;
}

BLWString EMission::GetSupplyHint(int32_t key) const {
  const EMissionSupplyRequest* request = FindSupplyRequest(key);
  return request != nullptr ? request->hint : BLWString();
}

// Only the count goes back to 0; a record that has already played stays played.
void EMission::ResetSupplyCount(int32_t key) {
  if (EMissionSupplyRequest* request = FindSupplyRequest(key)) request->count = 0;
}

void EMission::DispatchVehicleOfType(int32_t vehicleType) { GetMissionHost().DispatchVehicleOfType(vehicleType); }

// --- Start ---

void EMission::StartMission() {
  // 1. The 37 supply records, each waiting for the mission's hint.
  mSupplyRequests.clear();
  for (int32_t key : GetSupplyKeys()) {
    EMissionSupplyRequest request;
    request.key = key;
    request.vehicleType = key;
    // The threshold of 0 would let the first request act, but the empty hint holds the record back
    // until the mission sets one.
    request.threshold = 0;
    mSupplyRequests.push_back(request);
  }
  // Called after the loop, because SetSupplyHint changes only records that exist.
  SetSupplyHints();
  // 2-3. The squad vehicles' speeds and command set-up; no "GoHomeButton" in a campaign game.
  GetMissionHost().PrepareSquadVehicles();
}

// --- Savegame record ---

namespace {

// Fields 5 to 7 of the base record, one description for the save and the load.
void VisitMissionRecordTail(MissionRecord& record, EMission::BaseRecord::Tail& tail) {
  BLArchive& archive = record.GetArchive();
  record.Int(tail.campaignIndex);
  record.Int(tail.result);
  record.Int(tail.money);
  // Saving always writes the records. Loading expects them only from kSupplyRecordVersion on; an
  // older savegame goes straight on to the countdown.
  tail.hasSupplyRequests = !record.IsReading() || archive.GetVersion() >= EMission::kSupplyRecordVersion;
  if (tail.hasSupplyRequests) {
    int32_t count = static_cast<int32_t>(tail.supplyRequests.size());
    record.Int(count);
    if (record.IsReading()) {
      if (!record.IsGood()) return;
      // The count is checked before any memory is set aside for it. A record takes 17 bytes, so a
      // file of 1700 bytes cannot hold more than 100 of them.
      if (count < 0 || count > EMission::kMaxSupplyRecords || count > archive.GetFileSize() / kStoredSupplyRecordSize) {
        BLConsolePrintf("?EMission::SerializeFrom: %d supply records refused", static_cast<int>(count));
        archive.SetFailed();
        return;
      }
      tail.supplyRequests.assign(static_cast<size_t>(count), EMissionSupplyRequest());
    }
    for (EMissionSupplyRequest& request : tail.supplyRequests) {
      record.Int(request.vehicleType);
      record.Bool(request.played);
      record.Int(request.count);
      record.Int(request.threshold);
      record.Int(request.key);
    }
  }
  record.Int(tail.countdownTicks);
  record.Bool(tail.countdownActive);
}

}  // namespace

bool EMission::SerializeTo(BLArchive& archive) {
  archive.WriteUInt32(static_cast<uint32_t>(mCounterNames.size()));
  for (const auto& entry : mCounterNames) {
    archive.WriteString(entry.first);
    archive.WriteInt32(entry.second);
  }
  archive.WriteUInt32(static_cast<uint32_t>(mCounterValues.size()));
  for (const auto& entry : mCounterValues) {
    archive.WriteUInt32(entry.first);
    archive.WriteInt32(entry.second);
  }
  if (!mObjectives.SerializeTo(archive)) return false;
  if (!mTimers.SerializeTo(archive)) return false;
  // The tail is filled with copies because the shared visitor takes it by changeable reference, as
  // loading needs.
  BaseRecord::Tail tail;
  tail.campaignIndex = mCampaignIndex;
  tail.result = mResult;
  tail.money = mMoney;
  tail.supplyRequests = mSupplyRequests;
  tail.countdownTicks = mCountdownTicks;
  tail.countdownActive = mCountdownActive;
  MissionRecord record(archive, false);
  VisitMissionRecordTail(record, tail);
  return record.IsGood();
}

// Everything is read into a local record, so a load that fails halfway leaves the mission's own
// state as it was.
bool EMission::SerializeFrom(BLArchive& archive) {
  BaseRecord record;
  if (!ReadBaseRecord(archive, record)) return false;
  TakeBaseRecord(record);
  return true;
}

bool EMission::ReadBaseRecord(BLArchive& archive, BaseRecord& record) {
  // 1. Counter names, each entered once (the first of a name stays).
  uint32_t count = 0;
  if (!ReadMissionCount(archive, count, kSmallestStoredCounterName, "EMission::SerializeFrom", "counter names"))
    return FailMissionLoad(archive, "counter names");
  for (uint32_t i = 0; i < count; ++i) {
    BLString name;
    int32_t value = 0;
    archive.ReadString(name);
    archive.ReadInt32(value);
    // Tested in each round before the entry is stored, so a file that ends early adds no half-read
    // counter and ends the loop.
    if (archive.HasFailed()) return FailMissionLoad(archive, "short counter name");
    record.counterNames.emplace(name, value);
  }
  // 2. Counter values.
  if (!ReadMissionCount(archive, count, kSmallestStoredCounterValue, "EMission::SerializeFrom", "counter values"))
    return FailMissionLoad(archive, "counter values");
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t key = 0;
    int32_t value = 0;
    archive.ReadUInt32(key);
    archive.ReadInt32(value);
    if (archive.HasFailed()) return FailMissionLoad(archive, "short counter value");
    record.counterValues.emplace(key, value);
  }
  // 3-4. Objectives and timers.
  if (!record.objectives.SerializeFrom(archive)) return FailMissionLoad(archive, "objectives");
  if (!record.timers.SerializeFrom(archive)) return FailMissionLoad(archive, "timers");
  // 5-7. Index, result, money, supply records (from version 289), countdown.
  MissionRecord tailRecord(archive, true);
  VisitMissionRecordTail(tailRecord, record.tail);
  // The visitor reports nothing itself when a field is cut short, so the state of the whole tail
  // is tested once here.
  if (!tailRecord.IsGood()) return FailMissionLoad(archive, "short mission record");
  return true;
}

void EMission::TakeBaseRecord(BaseRecord& record) {
  // A name or key already present keeps its value.
  for (const auto& entry : record.counterNames) mCounterNames.emplace(entry.first, entry.second);
  // Cached slots without a value look their key up again on the next use, and so find the counters
  // added here.
  for (const auto& entry : record.counterValues) mCounterValues.emplace(entry.first, entry.second);
  record.counterNames.clear();
  record.counterValues.clear();
  mObjectives.TakeFrom(record.objectives);
  mTimers.TakeFrom(record.timers);
  mCampaignIndex = record.tail.campaignIndex;
  mResult = record.tail.result;
  mMoney = record.tail.money;
  mCountdownTicks = record.tail.countdownTicks;
  mCountdownActive = record.tail.countdownActive;
  // Without stored supply records the mission keeps the ones it has, with their hints.
  if (record.tail.hasSupplyRequests) {
    mSupplyRequests = std::move(record.tail.supplyRequests);
    // A vector that was moved from is valid but has no guaranteed content, so it is emptied
    // explicitly.
    record.tail.supplyRequests.clear();
    // The hints are not stored: the mission sets them again.
    SetSupplyHints();
  }
}

void EMission::WriteIntVector(BLArchive& archive, const std::vector<int32_t>& values) {
  // IntVector serves reading as well and takes a changeable vector, so a copy is handed over
  // instead of the caller's constant one.
  std::vector<int32_t> copy(values);
  MissionRecord(archive, false).IntVector(copy);
}

void EMission::ReadIntVector(BLArchive& archive, std::vector<int32_t>& values) {
  MissionRecord(archive, true).IntVector(values);
}

void EMission::WriteBoolVector(BLArchive& archive, const std::vector<bool>& values) {
  std::vector<bool> copy(values);
  MissionRecord(archive, false).BoolVector(copy);
}

void EMission::ReadBoolVector(BLArchive& archive, std::vector<bool>& values) {
  MissionRecord(archive, true).BoolVector(values);
}
