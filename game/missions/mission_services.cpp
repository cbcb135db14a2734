// The services of the mission base that scripts call: hints and supervisor messages, the result
// comment and end statistics, cut-scenes and camera flights, supply dispatch, the traffic hold,
// and the mission framework's console variables and command.
#include "game/missions/mission_services.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "baselib/archive.h"
#include "baselib/command.h"
#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/rand15.h"
#include "game/missions/game_camera.h"
#include "game/missions/mission_observer.h"
#include "game/missions/mission.h"
#include "game/missions/mission_host.h"

// The framework's video texture limit: registered and saved, read by no mission operation.
BLCVar zq_maxvideotextures("zq_maxvideotextures", 4, BLCVF_READONLY | BLCVF_SAVE);
// The result comment chosen last; the next one of its band takes the other variant.
BLCVar s_lastDefaultSuccessVideo("s_lastDefaultSuccessVideo", u"Unnamed", BLCVF_SAVE);
BLCVar zq_showFireDroneHint("zq_showFireDroneHint", true, BLCVF_SAVE);

namespace {

// Hint voices: "lang:Audio/FX/Voices/Hints/<name>.wav".
BLWString MissionHintVoiceFile(const char* name) {
  return BLWString(BLString::FromFormat("lang:Audio/FX/Voices/Hints/%s.wav", name != nullptr ? name : "").GetText());
}

bool MissionPrintCountersCommand(const BLString& args) {
  (void)args;
  EMission* mission = GetMissionHost().GetCurrentMission();
  if (mission == nullptr) {
    BLConsolePrintf("?No mission loaded");
    return true;
  }
  mission->PrintCounters();
  return true;
}

BLConsoleCommand gMissionPrintCounters("printcounters", MissionPrintCountersCommand);

}  // namespace

// ---------------------------------------------------------------------------------------------
// Random helpers
// ---------------------------------------------------------------------------------------------

float RandomFloatInRange(float a, float b) {
  // A draw of 0 gives a and the largest draw gives b. With a above b the range simply runs
  // downwards.
  return a + (b - a) * static_cast<float>(BLRand15()) / static_cast<float>(kBLRand15Max);
}

eng::Vec3 CameraShakeOffset(float elapsed, float duration, float strength) {
  // The negated comparison also ends the shake for a NaN time. The second test matters when
  // elapsed is negative: a duration of 0 would pass the first one and then divide by zero below.
  if (!(elapsed < duration) || duration <= 0.0f) return {};
  // Fades linearly to nothing: with duration 2 and strength 10 the amplitude is 10 at the start, 5
  // after one second and 0 at the end.
  const float amplitude = (duration - elapsed) * strength / duration;
  eng::Vec3 offset;
  // The array fixes the order of the draws. A running shake takes three numbers from the shared
  // generator on each call and a finished one takes none, so changing this shifts the random
  // values that later callers get.
  float* axes[3] = {&offset.x, &offset.y, &offset.z};
  for (float* axis : axes)
    *axis = amplitude * (static_cast<float>(BLRand15()) * (2.0f / static_cast<float>(kBLRand15Max)) - 1.0f);
  return offset;
}

// ---------------------------------------------------------------------------------------------
// End statistics
// ---------------------------------------------------------------------------------------------

namespace mission_scoring {

float RateCriterion(float value, int32_t lo, int32_t hi, int32_t weight) {
  // A criterion with weight 0 counts as fulfilled. It adds nothing to the weighted total, but it
  // still enters the persons and damage means as a 1.
  if (weight <= 0) return 1.0f;
  float d = static_cast<float>(hi - lo);
  // Equal limits would divide by zero. With lo and hi both 3, a value of 3 rates 1 and a value of
  // 4 rates 0.
  if (d < 1.0f) d = 1.0f;
  // With lo 2 and hi 6, a value of 4 rates 0.5. Values at or below lo rate 1, and values at or
  // above hi rate 0.
  return std::clamp(1.0f - (value - static_cast<float>(lo)) / d, 0.0f, 1.0f);
}

EMissionEndStatistics Compute(const int32_t (&scoring)[kValues], const Counts& counts, float ratingFactor) {
  // Takes the index of a criterion's minimum and expects its maximum and factor in the next two
  // slots, the way the index constants are laid out. Moving one of the three breaks both lambdas.
  auto rate = [&](float value, int first) {
    return RateCriterion(value, scoring[first], scoring[first + 1], scoring[first + 2]);
  };
  // Factors are percentages: 25 becomes 0.25. With a rating factor of 1, the total can reach 1
  // only if the factors add up to at least 100.
  auto weight = [&](int first) { return static_cast<float>(scoring[first + 2]) / 100.0f; };
  const float injuries = rate(static_cast<float>(counts.injuries), kInjMin);
  const float deaths = rate(static_cast<float>(counts.deaths), kDeathMin);
  const float houses = rate(static_cast<float>(counts.burntHouses), kBurntHMin);
  const float vehicles = rate(static_cast<float>(counts.burntVehicles), kBurntVMin);
  const float objects = rate(static_cast<float>(counts.burntObjects), kBurntOMin);
  const float time = rate(counts.minutes, kTimeMin);

  EMissionEndStatistics out;
  out.personsRating = (deaths + injuries) / 2.0f;
  out.damageRating = (vehicles + houses + objects) / 3.0f;
  out.timeRating = time;
  out.minutes = counts.minutes;
  // Sums the single ratings with their own weights; the persons and damage means above are for
  // display and do not enter the total.
  const float sum = deaths * weight(kDeathMin) + injuries * weight(kInjMin) + houses * weight(kBurntHMin) +
                    vehicles * weight(kBurntVMin) + objects * weight(kBurntOMin) + time * weight(kTimeMin);
  // The total in whole ten-thousandths; the points are ten per ten-thousandth, counted from the
  // whole number: from the float total (0.65 is 0.6499999...) truncation would lose a point.
  const float tenThousandths = std::floor(ratingFactor * sum * 10000.0f + 0.5f);
  out.totalRating = tenThousandths / 10000.0f;
  // A total of 0.65 is 6500 ten-thousandths and gives 65000 points; a total of 1 gives 100000.
  out.points = static_cast<int32_t>(tenThousandths) * 10;
  // The time criterion's lower limit doubles as the par time for the bonus. It is negative or zero
  // once that time has been used up.
  const float minutesLeft = static_cast<float>(scoring[kTimeMin]) - counts.minutes;
  // Only a full rating earns the time bonus, one point per millisecond left. With a limit of 10
  // minutes, 8 minutes played and a total of 1, 2 * 60 * 1000 = 120000 is added to 100000, which
  // makes 220000 points.
  if (out.totalRating >= 1.0f && minutesLeft > 0.0f)
    out.points = static_cast<int32_t>(minutesLeft * 60.0f * 1000.0f + static_cast<float>(out.points));
  // The limits are in points, bonus included, and are tested from gold downwards so that a score
  // above several of them takes the best medal. The last branch is left for scores from the bronze
  // limit up to just below silver.
  if (out.points >= scoring[kMedalGo]) {
    out.medal = 1;
  } else if (out.points >= scoring[kMedalSi]) {
    out.medal = 2;
  } else if (out.points < scoring[kMedalBr]) {
    out.medal = 0;
  } else {
    out.medal = 3;
  }
  return out;
}

int32_t CommentBand(float totalRating) {
  // Lower bounds are inclusive. The rounding in Compute matters here: 7000 / 10000 gives exactly
  // 0.7f and so band 2, where an unrounded sum could fall just short and land in band 3.
  if (totalRating >= 0.9f) return 1;
  if (totalRating >= 0.7f) return 2;
  if (totalRating >= 0.5f) return 3;
  if (totalRating >= 0.3f) return 4;
  return 5;
}

}  // namespace mission_scoring

// ---------------------------------------------------------------------------------------------
// Hints and supervisor messages
// ---------------------------------------------------------------------------------------------

void EMission::PlayHint(const char* textId) {
  if (textId == nullptr) return;
  // The text id also names the voice file, so a hint played this way needs a recording of the same
  // name in the hints folder. Use PlayHintFile when the two differ.
  PlayHintFile(textId, MissionHintVoiceFile(textId).ToNarrow().GetText());
}

void EMission::PlayHintFile(const char* textId, const char* voiceFile) {
  // Without a camera controller the hint is dropped completely: the host does not play it and the
  // observer is not told about it.
  if (mCameraController == nullptr) {
    BLConsolePrintf("?EMission::PlayHint: no camera controller, hint %s dropped", textId != nullptr ? textId : "");
    return;
  }
  GetMissionHost().PlaySupervisorHint(BLWString(textId != nullptr ? textId : ""),
                                      BLWString(voiceFile != nullptr ? voiceFile : ""));
  GetMissionObserver().OnHint(textId != nullptr ? textId : "");
}

// The text id is empty, and the observer receives it that way too, because hints are reported by
// text id and not by voice file.
void EMission::PlayHintVoice(const char* name) { PlayHintFile("", MissionHintVoiceFile(name).ToNarrow().GetText()); }

bool EMission::IsHintPlaying() const { return GetMissionHost().IsSupervisorHintPlaying(); }

void EMission::PlaySupervisorMessage(const char* name) {
  if (mCameraController == nullptr) {
    BLConsolePrintf("?EMission::PlaySupervisorMessage: no camera controller, message %s dropped",
                    name != nullptr ? name : "");
    return;
  }
  MissionHost& host = GetMissionHost();
  host.QueueSupervisorMessage(BLWString(name != nullptr ? name : ""));
  GetMissionObserver().OnSupervisorMessage(name != nullptr ? name : "");
  // The mode is switched only when a message arrives while the camera controller is active;
  // otherwise the message is just queued.
  if (mCameraController->IsActive()) host.SetSupervisorCutsceneMode();
}

// ---------------------------------------------------------------------------------------------
// Result comment and end statistics
// ---------------------------------------------------------------------------------------------

BLWString EMission::GetResultComment(float totalRating) {
  // The band fixes the number in the id and a random draw the letter. If SUPERV_RES02A was the
  // last comment and is drawn again, SUPERV_RES02B is returned. Only the very last id is
  // remembered, so once another band has come between, the same id may return.
  const int32_t band = mission_scoring::CommentBand(totalRating);
  char variant = (BLRand15() % 2) == 0 ? 'A' : 'B';
  auto idOf = [band](char v) {
    return BLWString(BLString::FromFormat("SUPERV_RES%02d%c", static_cast<int>(band), v).GetText());
  };
  BLWString id = idOf(variant);
  if (id == s_lastDefaultSuccessVideo.GetWString()) id = idOf(variant == 'A' ? 'B' : 'A');
  // Stores the id that is really returned, after a possible swap. Storing the first draw instead
  // would let the swapped comment come up twice in a row.
  s_lastDefaultSuccessVideo.SetWString(id);
  return id;
}

// No screen of the game asks for these yet: the mission success screen, when it is built, shows
// them and hands them to GetSupervisorResultText.
void EMission::GetEndStatistics(EMissionEndStatistics& out) {
  MissionHost& host = GetMissionHost();
  int32_t scoring[mission_scoring::kValues] = {};
  host.GetScoringRecord(scoring);
  mission_scoring::Counts counts;
  counts.injuries = GetCounter("Person injuries");
  counts.deaths = GetCounter("Person deaths");
  counts.burntHouses = GetCounter("Burnt Houses");
  counts.burntVehicles = GetCounter("Burnt Vehicles");
  counts.burntObjects = GetCounter("Burnt Objects");
  // The fraction is kept: 3000 ticks are 2.5 minutes. Both the time rating and the bonus for time
  // left depend on it.
  counts.minutes = static_cast<float>(host.GetGameTicks()) / mission_scoring::kTicksPerMinute;
  out = mission_scoring::Compute(scoring, counts, GetRatingFactor());
}

// ---------------------------------------------------------------------------------------------
// Cut-scenes and camera flights
// ---------------------------------------------------------------------------------------------

void EMission::BeginCutscene(float seconds) {
  // Tested before anything is changed, so that without a controller the HUD is not hidden for a
  // letterbox that never appears.
  if (mCameraController == nullptr) {
    BLConsolePrintf("?EMission::BeginCutscene: no camera controller");
    return;
  }
  MissionHost& host = GetMissionHost();
  host.HideHudForCutscene();
  mCameraController->ShowLetterbox(seconds);
  host.CenterMouseCursor();
}

void EMission::EndLetterbox(float seconds) {
  if (mCameraController == nullptr) {
    BLConsolePrintf("?EMission::EndLetterbox: no camera controller");
    return;
  }
  mCameraController->StartLetterbox(seconds, false, kLetterboxHold);
}

void EMissionCameraFlight::Start(bool withCutscene) {
  // Skipping drops the whole start, including the cut-scene and the hiding of the cursor, not just
  // the camera movement.
  if (skip) return;
  MissionHost& host = GetMissionHost();
  if (withCutscene) {
    // Without a current mission the flight still starts, only without the cut-scene around it.
    if (EMission* mission = host.GetCurrentMission()) mission->BeginCutscene(0.0f);
  }
  // Done with or without a cut-scene, and after BeginCutscene, which centres the cursor.
  host.HideMouseCursor();
  // The members stay in metres and are converted only here: the default value1 of 1 becomes 50
  // world units.
  host.StartCameraFlight(path.GetText(), value1 * kWorldUnitsPerMetre, value2 * kWorldUnitsPerMetre);
}

bool EMissionCameraFlight::Write(BLArchive& archive) {
  // The stored order is not the order of the members: value1 comes before the two switches and
  // value2 after them. Read has to follow the same sequence, and changing it makes existing saves
  // unreadable.
  archive.WriteString(path);
  archive.WriteFloat(value1);
  archive.WriteUInt8(skip ? 1 : 0);
  archive.WriteUInt8(flag ? 1 : 0);
  archive.WriteFloat(value2);
  return !archive.HasFailed();
}

bool EMissionCameraFlight::Read(BLArchive& archive) {
  BLString readPath;
  float readValue1 = 0.0f;
  float readValue2 = 0.0f;
  uint8_t readSkip = 0;
  uint8_t readFlag = 0;
  // The five reads are not checked one by one; the single test after them decides for the whole
  // record, which is why they all go into locals.
  archive.ReadString(readPath);
  archive.ReadFloat(readValue1);
  archive.ReadUInt8(readSkip);
  archive.ReadUInt8(readFlag);
  archive.ReadFloat(readValue2);
  // A short record keeps the flight as it was.
  if (archive.HasFailed()) return false;
  path = readPath;
  value1 = readValue1;
  // Write stores 0 or 1, but a byte of any other non-zero value is taken as true as well.
  skip = readSkip != 0;
  flag = readFlag != 0;
  value2 = readValue2;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Supply units and transports
// ---------------------------------------------------------------------------------------------

void EMission::DispatchVehicle(EGenericObject* vehicle) {
  // Null is ignored here, so the variants by id and by name can hand over the result of their
  // lookup without testing it.
  if (vehicle != nullptr) GetMissionHost().DispatchVehicle(vehicle);
}

void EMission::DispatchVehicleById(int32_t vehicleId) {
  DispatchVehicle(GetMissionHost().FindVehicleById(vehicleId));
}

void EMission::DispatchVehicleByName(const char* name) {
  if (name != nullptr) DispatchVehicle(GetMissionHost().FindVehicleByName(name));
}

bool EMission::IsVehicleTypeWaiting(int32_t vehicleType) const {
  return GetMissionHost().IsVehicleTypeWaiting(vehicleType);
}

void EMission::RedeployLoadedTransports(int32_t kind) { GetMissionHost().RedeployLoadedTransports(kind); }

// ---------------------------------------------------------------------------------------------
// Traffic hold
// ---------------------------------------------------------------------------------------------

void EMissionTrafficHold::OnVehicle(const char* triggerName, EGenericObject* object) {
  (void)triggerName;
  MissionHost& host = GetMissionHost();
  // Objects that are not civil vehicles leave no entry, so they are never held and cost nothing in
  // later searches.
  if (object == nullptr || !host.IsCivilVehicle(object)) return;
  const int32_t id = host.GetObjectId(object);
  const double now = host.GetApplicationSeconds();
  auto found = std::find_if(mEntries.begin(), mEntries.end(), [id](const Entry& e) { return e.vehicleId == id; });
  if (found == mEntries.end()) {
    // The first report of a vehicle holds it at once. An entry is added only when the search found
    // none, which keeps one entry per vehicle.
    mEntries.push_back({id, now});
    host.HoldVehicle(object, mHoldTime);
    return;
  }
  // Reported every tick while inside: the stored time moves only when the vehicle waits again.
  if (now > found->time + static_cast<double>(mHoldTime)) {
    host.HoldVehicle(object, mHoldTime);
  }
  // Refreshed on every report, held or not, so the entry tells when the vehicle was last seen and
  // the test above measures its absence. With a hold time of 2.5 and a last report at 10.0, a next
  // report at 12.0 lets it pass and one at 12.6 holds it. Without the refresh, a vehicle standing
  // in the trigger would be held again and again.
  found->time = now;
}

void EMissionTrafficHold::Forget(int32_t vehicleId) {
  // Apart from Clear, nothing else removes entries. If an entry stayed behind and its id were
  // given to a new vehicle, that one could pass without its first wait. An unknown id changes
  // nothing.
  mEntries.erase(std::remove_if(mEntries.begin(), mEntries.end(),
                                [vehicleId](const Entry& e) { return e.vehicleId == vehicleId; }),
                 mEntries.end());
}

// ---------------------------------------------------------------------------------------------
// Console
// ---------------------------------------------------------------------------------------------

void EMission::PrintCounters() const {
  // Names through "%s": a counter name is never a format.
  for (const auto& entry : mCounterNames) {
    // Values sit in a second map under a key derived from the name. A counter without an entry
    // there prints the number kept beside its name.
    const auto found = mCounterValues.find(CounterKey(entry.first.GetText()));
    const int32_t value = found != mCounterValues.end() ? found->second : entry.second;
    BLConsolePrintf("%s: %i", entry.first.GetText(), static_cast<int>(value));
  }
}
