/*
 * Runs a game's weather as named states that follow one another by weighted chance, and pushes the
 * blended result into the scene. Load fills mStates, and Reset or SerializeFrom picks the current
 * state. From then on Update changes the state when its duration has run out, and Apply blends
 * from mStart towards the current state's values into mRunning. SetState makes the values last
 * shown the new start, so weather fades instead of jumping. A special state can hold the weather
 * between PrepareSpecialState and EndSpecialState, while mSaved remembers the state to return to.
 */
#include "game/freeplay/weather_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/filesystem.h"
#include "baselib/rand15.h"
#include "baselib/xml.h"
#include "game/freeplay/destruction_marker.h"
#include "game/freeplay/weather_events.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/scene/session_kind.h"
#include "game/scene/weather.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"

namespace {

// The single instance: Create sets it, Destroy and the destructor clear it, and Get returns null
// outside that span.
EWeatherManager* gWeather = nullptr;

// The attribute as a finite number; false when it is missing or not one.
bool WeatherNumber(const BLXmlElement& element, const char* attribute, float& out) {
  const char16_t* text = element.Attribute(attribute);
  if (text == nullptr) return false;
  const BLString narrow = BLWString(text).ToNarrow();
  char* end = nullptr;
  const double value = std::strtod(narrow.GetText(), &end);
  // strtod also accepts "inf" and "nan", which the finite check rejects, and sizes above 1e9 are
  // refused too. Text after a leading number is ignored, so "5x" reads as 5. On failure out is
  // untouched, which lets callers keep their default.
  if (end == narrow.GetText() || !std::isfinite(value) || std::fabs(value) > 1.0e9) return false;
  out = static_cast<float>(value);
  return true;
}

// A duration in minutes: present but not a finite number of at least 0 reads as 0.
void WeatherMinutes(const BLXmlElement& element, const char* attribute, float& field) {
  if (element.Attribute(attribute) == nullptr) return;
  float value = 0.0f;
  field = WeatherNumber(element, attribute, value) && value > 0.0f ? value : 0.0f;
}

// The "intensity" (or other) attribute of the named child when both are there.
void WeatherChildNumber(const BLXmlElement& state, const char* child, const char* attribute, float& field) {
  const BLXmlElement* element = state.FirstChildElement(child);
  float value = 0.0f;
  if (element != nullptr && WeatherNumber(*element, attribute, value)) field = value;
}

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// "rrggbb" into the first three bytes; anything else leaves them.
void WeatherColor(const char16_t* text, uint8_t color[4]) {
  if (text == nullptr) return;
  int digits[6];
  for (int i = 0; i < 6; ++i) {
    // The end of the string is tested before the digit, so a short text stops here and nothing
    // past its terminator is read.
    if (text[i] == 0 || (digits[i] = HexDigit(text[i])) < 0) return;
  }
  if (text[6] != 0) return;
  // Runs once all six digits have parsed, so a bad text never leaves a half-changed colour.
  // "ff8000" gives 255, 128, 0; the fourth byte is not part of the text and keeps its value.
  for (int i = 0; i < 3; ++i) color[i] = static_cast<uint8_t>(digits[2 * i] * 16 + digits[2 * i + 1]);
}

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// The value modulo 360 in [0, 360).
float Wrap360(float degrees) {
  float wrapped = std::fmod(degrees, 360.0f);
  if (wrapped < 0.0f) wrapped += 360.0f;
  return wrapped;
}

bool SameName(const BLWString& a, const BLWString& b) { return BLWideCompareNoCase(a.GetText(), b.GetText()) == 0; }

// One state's text of a bounded length; false (the archive failed) when it is longer.
bool ReadBoundedName(BLArchive& archive, BLWString& text, int cap) {
  text = BLWString();
  archive.ReadWString(text);
  if (archive.HasFailed()) return false;
  if (text.GetLength() > cap) {
    // Failing the archive, not just this read, makes later HasFailed checks refuse the whole
    // record.
    archive.SetFailed();
    return false;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// WeatherValues

void WeatherValues::CopyFrom(const WeatherValues& other) {
  changeDuration = other.changeDuration;
  durationOverride = other.durationOverride;
  fogIntensity = other.fogIntensity;
  for (int i = 0; i < 4; ++i) fogColor[i] = other.fogColor[i];
  rain = other.rain;
  hail = other.hail;
  meteors = other.meteors;
  snow = other.snow;
  sandStorm = other.sandStorm;
  windIntensity = other.windIntensity;
  windDirection = other.windDirection;
  flashFrequency = other.flashFrequency;
}

// The order written here is the format: three floats, four colour bytes, eight floats, two
// strings. Read must take them in the same order.
bool WeatherValues::Write(BLArchive& archive) const {
  archive.WriteFloat(changeDuration);
  archive.WriteFloat(durationOverride);
  archive.WriteFloat(fogIntensity);
  for (const uint8_t channel : fogColor) archive.WriteUInt8(channel);
  for (const float value : {rain, hail, meteors, snow, sandStorm, windIntensity, windDirection, flashFrequency})
    archive.WriteFloat(value);
  archive.WriteWString(sound);
  archive.WriteWString(secondSound);
  return !archive.HasFailed();
}

bool WeatherValues::Read(BLArchive& archive) {
  // Everything is read into a local and assigned at the end, so a truncated or invalid record
  // leaves this object as it was.
  WeatherValues read;
  float* const leading[] = {&read.changeDuration, &read.durationOverride, &read.fogIntensity};
  float* const trailing[] = {&read.rain,      &read.hail,          &read.meteors,       &read.snow,
                             &read.sandStorm, &read.windIntensity, &read.windDirection, &read.flashFrequency};
  for (float* field : leading) archive.ReadFloat(*field);
  for (uint8_t& channel : read.fogColor) archive.ReadUInt8(channel);
  for (float* field : trailing) archive.ReadFloat(*field);
  if (archive.HasFailed()) return false;
  for (float* field : leading) {
    // A NaN or infinity let in here would spread through each later blend, as mRunning becomes the
    // next mStart.
    if (!std::isfinite(*field)) return archive.SetFailed(), false;
  }
  for (float* field : trailing) {
    if (!std::isfinite(*field)) return archive.SetFailed(), false;
  }
  if (!ReadBoundedName(archive, read.sound, kMaxSoundName) ||
      !ReadBoundedName(archive, read.secondSound, kMaxSoundName))
    return false;
  *this = read;
  return true;
}

WeatherState::~WeatherState() = default;

// ---------------------------------------------------------------------------------------------
// The service

EWeatherManager::EWeatherManager() { mRandom.Seed(); }

EWeatherManager::~EWeatherManager() {
  mSoundHandle = -1;
  if (gWeather == this) gWeather = nullptr;
}

EWeatherManager* EWeatherManager::Create() {
  if (gWeather != nullptr) return gWeather;
  // The pointer is set before the link is installed, because the link finds the manager through
  // Get. A file that fails to load does not stop creation: the state list is then empty and
  // ChooseInitialState falls back to mBuiltIn.
  gWeather = new EWeatherManager();
  InstallWeatherSessionLink(true);
  gWeather->LoadFile(kFreeplayParameterFile);
  return gWeather;
}

void EWeatherManager::Destroy() {
  if (gWeather == nullptr) return;
  // The link goes before the object, so the session no longer points at the weather when the
  // manager is deleted.
  InstallWeatherSessionLink(false);
  delete gWeather;
  gWeather = nullptr;
}

EWeatherManager* EWeatherManager::Get() { return gWeather; }

// ---------------------------------------------------------------------------------------------
// Loading

void EWeatherManager::ClearStates() {
  mStates.clear();
  mInitial = nullptr;
  mCurrent = nullptr;
  mSpecial = nullptr;
  mSaved = nullptr;
  mSpecialRecord = nullptr;
}

// Replaces the whole list, all or nothing: on any error the new list is cleared as well, the old
// one is already gone, and false is returned. A current state whose name is missing from the new
// list leaves mCurrent null, and Apply then blends towards mBuiltIn.
bool EWeatherManager::Load(const BLXmlElement& climate) {
  // What refers into the old list is found again by name in the new one.
  const BLWString current = mCurrent != nullptr && mCurrent != &mBuiltIn ? mCurrent->name : BLWString();
  const BLWString saved = mSaved != nullptr ? mSaved->name : BLWString();
  ClearStates();
  bool ok = true;
  for (const BLXmlElement* element = climate.FirstChildElement("weather"); ok && element != nullptr;
       element = element->NextSiblingElement("weather")) {
    const char16_t* name = element->Attribute("name");
    if (name == nullptr) {
      BLConsolePrintf("?missing name in weather state");
      ok = false;
      break;
    }
    auto state = std::make_unique<WeatherState>(BLWString(name));
    WeatherMinutes(*element, "minduration", state->minDuration);
    WeatherMinutes(*element, "maxduration", state->maxDuration);
    // Keeps the range ordered for DrawDurationTicks: a minimum of 10 with no larger maximum gives
    // exactly 10 minutes.
    if (state->maxDuration < state->minDuration) state->maxDuration = state->minDuration;
    WeatherValues& values = state->values;
    float change = values.changeDuration;
    if (WeatherNumber(*element, "changeduration", change)) values.changeDuration = change;
    if (values.changeDuration < WeatherValues::kMinChangeDuration) values.changeDuration = WeatherValues::kMinChangeDuration;
    WeatherChildNumber(*element, "fog", "intensity", values.fogIntensity);
    if (const BLXmlElement* fog = element->FirstChildElement("fog")) WeatherColor(fog->Attribute("color"), values.fogColor);
    WeatherChildNumber(*element, "rain", "intensity", values.rain);
    WeatherChildNumber(*element, "snow", "intensity", values.snow);
    WeatherChildNumber(*element, "storm", "intensity", values.sandStorm);
    WeatherChildNumber(*element, "wind", "intensity", values.windIntensity);
    WeatherChildNumber(*element, "flash", "frequencyfactor", values.flashFrequency);
    if (const BLXmlElement* sound = element->FirstChildElement("sound"))
      if (const char16_t* file = sound->Attribute("name")) values.sound = BLWString(file);
    if (const BLXmlElement* sound = element->FirstChildElement("sound2"))
      if (const char16_t* file = sound->Attribute("name")) values.secondSound = BLWString(file);
    for (const BLXmlElement* child = element->FirstChildElement("transition"); child != nullptr;
         child = child->NextSiblingElement("transition")) {
      const char16_t* target = child->Attribute("state");
      if (target == nullptr) {
        BLConsolePrintf("?missing state in weather transition");
        BLConsolePrintf("?failed loading transition in weather state '%s'", state->name.ToNarrow().GetText());
        ok = false;
        break;
      }
      WeatherTransition transition;
      transition.targetName = BLWString(target);
      // Without the attribute the transition keeps its default weight; 0 is used just for one that
      // is present but unreadable.
      if (child->Attribute("weight") != nullptr) {
        float weight = 0.0f;
        // A weight that is not a finite number can never be chosen.
        transition.weight = WeatherNumber(*child, "weight", weight) ? weight : 0.0f;
      }
      if (!(transition.weight > 0.0f))
        BLConsolePrintf("?weather transition from '%s' to '%s' has no positive weight and is never chosen",
                        state->name.ToNarrow().GetText(), transition.targetName.ToNarrow().GetText());
      state->transitions.push_back(transition);
    }
    if (ok) mStates.push_back(std::move(state));
  }
  // The targets by name.
  for (size_t i = 0; ok && i < mStates.size(); ++i) {
    WeatherState& state = *mStates[i];
    for (WeatherTransition& transition : state.transitions) {
      transition.target = FindState(transition.targetName);
      if (transition.target == nullptr) {
        BLConsolePrintf("?destination weather state '%s' not found", transition.targetName.ToNarrow().GetText());
        BLConsolePrintf("?in state '%s'", state.name.ToNarrow().GetText());
        ok = false;
        break;
      }
    }
  }
  if (!ok) {
    ClearStates();
    return false;
  }
  if (const char16_t* initial = climate.Attribute("initial")) mInitial = FindState(BLWString(initial));
  if (!current.IsEmpty()) mCurrent = FindState(current);
  if (!saved.IsEmpty()) mSaved = FindState(saved);
  return true;
}

// A missing file or a file without a climate element counts as success and leaves the states as
// they are; false means an unreadable document or a climate that Load refused.
bool EWeatherManager::LoadFile(const char16_t* url) {
  if (url == nullptr || !BLFileSystem::Exists(url)) return true;
  BLXmlDocument document;
  if (!document.LoadFile(url)) {
    BLConsolePrintf("?weather: %s cannot be read", BLWString(url).ToNarrow().GetText());
    return false;
  }
  const BLXmlElement* root = document.FirstChildElement();
  const BLXmlElement* climate = root != nullptr ? root->FirstChildElement("climate") : nullptr;
  return climate == nullptr || Load(*climate);
}

// Names are compared without case, and of two states with the same name the first one wins.
WeatherState* EWeatherManager::FindState(const BLWString& name) const {
  for (const auto& state : mStates) {
    if (SameName(state->name, name)) return state.get();
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Clock and ticks

int32_t EWeatherManager::CurrentTick() {
  // The mask keeps the tick within 0 to 2147483647. When the counter passes that end it starts
  // again at 0, which Update handles as a counter that went back.
  return static_cast<int32_t>(GetSceneGameSession().GetTicksSinceStart() & 0x7FFFFFFF);
}

int32_t EWeatherManager::ClockSpeed() {
  const EScene* scene = EScene::Get();
  return scene != nullptr ? scene->GetTimeSpeed() : kDefaultClockSpeed;
}

float EWeatherManager::TicksPerSecond() { return static_cast<float>(std::max(1, zq_tickspersecond.GetInt())); }

// The clock speed is game minutes per real minute, so one tick is worth speed / 60 /
// ticksPerSecond minutes. With speed 60 and 30 ticks per second, 2 minutes make 60 ticks. Speeds 0
// and 1 are replaced by the default, the result is rounded to the nearest tick and capped at the
// int32 limit, and a negative speed gives 0.
int32_t EWeatherManager::MinutesToTicks(float minutes, int32_t clockSpeed, float ticksPerSecond) {
  const int32_t speed = clockSpeed == 0 || clockSpeed == 1 ? kDefaultClockSpeed : clockSpeed;
  const double perTick = (static_cast<double>(speed) / 60.0) / std::max(1.0, static_cast<double>(ticksPerSecond));
  if (!std::isfinite(minutes) || minutes <= 0.0f || perTick <= 0.0) return 0;
  const double ticks = std::floor(static_cast<double>(minutes) / perTick + 0.5);
  return ticks >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(ticks);
}

int32_t EWeatherManager::DrawDurationTicks(const WeatherState& state) {
  const float minutes = state.minDuration + mRandom.NextFloat() * (state.maxDuration - state.minDuration);
  // A state lasts at least one tick.
  return std::max(1, MinutesToTicks(minutes, ClockSpeed(), TicksPerSecond()));
}

int32_t EWeatherManager::GetRemainingTicks() const {
  // Worked out in 64 bits so that the subtraction cannot overflow; a state past its end reports 0.
  const int64_t left = static_cast<int64_t>(mDuration) - (static_cast<int64_t>(CurrentTick()) - mStartTick);
  return static_cast<int32_t>(std::clamp<int64_t>(left, 0, 2147483647));
}

// ---------------------------------------------------------------------------------------------
// States

WeatherState* EWeatherManager::ChooseInitialState() {
  if (mInitial != nullptr) return mInitial;
  // The record events hold is no weather to start a game in.
  std::vector<WeatherState*> candidates;
  for (const auto& state : mStates) {
    if (state.get() != mSpecialRecord) candidates.push_back(state.get());
  }
  if (candidates.empty()) return &mBuiltIn;
  return candidates[mRandom.NextInt(static_cast<uint32_t>(candidates.size()))];
}

void EWeatherManager::Reset(uint32_t seed) {
  mSoundHandle = -1;
  mRandom.Seed(seed);
  // A game that ended while an event held the weather leaves nothing held for the next one.
  mSpecial = nullptr;
  mSaved = nullptr;
  WeatherState* initial = ChooseInitialState();
  // Start and running values are both set to the initial state in full, sounds included, so a new
  // game does not fade in from the last one's weather. SetState then draws a new wind direction,
  // so the wind alone may still turn.
  mStart = initial->values;
  mRunning = initial->values;
  SetState(initial, -1.0f);
}

// Enters a state and restarts its clock. A direction of -1, or one that is not finite, asks for a
// random one; the host's direction is passed in as it is. Peers are told the direction drawn here,
// so they turn the same way.
void EWeatherManager::SetState(WeatherState* state, float windDirection) {
  if (state == nullptr) return;
  if (!std::isfinite(windDirection)) windDirection = -1.0f;
  if (windDirection == -1.0f) {
    // The wind drifts by up to 60 degrees either way from the current state's.
    if (mCurrent != nullptr) {
      const float drift = static_cast<float>(BLRand15()) / static_cast<float>(kBLRand15Max) * 120.0f - 60.0f;
      // Adding 360 keeps the sum positive before the modulo: 10 with a drift of -40 gives 330, and
      // 350 with a drift of 20 gives 10. These draws use BLRand15 and so leave the sequence of
      // mRandom alone.
      windDirection = std::fmod(mCurrent->values.windDirection + drift + 360.0f, 360.0f);
    } else {
      windDirection = static_cast<float>(BLRand15()) / static_cast<float>(kBLRand15Max) * 360.0f;
    }
  }
  state->values.windDirection = windDirection;
  mCurrent = state;
  mStartTick = CurrentTick();
  // A state entered after loading replaces the restored one, so FinishRestore must no longer
  // overwrite its start and duration.
  mRestorePending = false;
  mStart.CopyFrom(mRunning);
  mDuration = DrawDurationTicks(*state);
  if (GetSceneGameSession().IsHostingPeers()) {
    if (Game* game = Game::Get()) game->QueueNetEvent(MakeChangeWeatherEvent(state->name, windDirection));
  }
}

void EWeatherManager::SetStateByName(const BLWString& name, float windDirection) {
  if (WeatherState* state = FindState(name)) SetState(state, windDirection);
}

BLWString EWeatherManager::GetCurrentStateName() const { return mCurrent != nullptr ? mCurrent->name : BLWString(); }

// Returns null when no transition can be taken. Update then stays in the state and asks again on
// its next call.
WeatherState* EWeatherManager::DrawNextState(const WeatherState& state) {
  // One pass: each transition replaces the choice with the chance weight / running sum, so each
  // is chosen with the chance weight / total. Transitions without a positive weight take no part.
  WeatherState* chosen = nullptr;
  double sum = 0.0;
  for (const WeatherTransition& transition : state.transitions) {
    if (!(transition.weight > 0.0f) || !std::isfinite(transition.weight) || transition.target == nullptr) continue;
    sum += transition.weight;
    // The first usable transition is taken without a draw. With weights 1 and 3 the second
    // replaces it with chance 3/4, which leaves the first its 1/4.
    if (chosen == nullptr || mRandom.Chance(transition.weight / sum)) chosen = transition.target;
  }
  return chosen;
}

void EWeatherManager::Update() {
  const int32_t tick = CurrentTick();
  // A tick counter that went back (a new session without a reset) starts the state again.
  if (tick < mStartTick) mStartTick = tick;
  const bool client = session_kind::IsClient(GetSceneGameSession().GetSessionKind());
  // Clients never advance by themselves and wait for the host's events. A special state also stops
  // the advance, from the moment PrepareSpecialState sets mSpecial, and lasts until
  // EndSpecialState however long it has run.
  if (!client && mSpecial == nullptr && mCurrent != nullptr && tick - mStartTick >= mDuration) {
    if (WeatherState* next = DrawNextState(*mCurrent)) SetState(next, -1.0f);
  }
  Apply(tick);
}

// Turns the shorter way round. From 350 to 10: 20 - 360 + 540 = 200, less 180 is a turn of +20, so
// t = 0.5 gives 360 and t = 1 gives 370. The result may leave 0 to 360, and Apply wraps it for the
// scene. Exactly opposite directions turn by -180.
float EWeatherManager::BlendDirection(float start, float target, float t) {
  float way = std::fmod(target - start + 540.0f, 360.0f);
  if (way < 0.0f) way += 360.0f;
  return start + t * (way - 180.0f);
}

WeatherValues EWeatherManager::Blend(const WeatherValues& start, const WeatherValues& target, float t) {
  WeatherValues out;
  out.CopyFrom(start);
  out.fogIntensity = Lerp(start.fogIntensity, target.fogIntensity, t);
  for (int i = 0; i < 4; ++i) {
    const float channel = Lerp(static_cast<float>(start.fogColor[i]), static_cast<float>(target.fogColor[i]), t);
    out.fogColor[i] = static_cast<uint8_t>(std::clamp(std::lround(channel), 0L, 255L));
  }
  out.rain = Lerp(start.rain, target.rain, t);
  out.hail = Lerp(start.hail, target.hail, t);
  out.meteors = Lerp(start.meteors, target.meteors, t);
  out.snow = Lerp(start.snow, target.snow, t);
  out.sandStorm = Lerp(start.sandStorm, target.sandStorm, t);
  out.windIntensity = Lerp(start.windIntensity, target.windIntensity, t);
  out.windDirection = BlendDirection(start.windDirection, target.windDirection, t);
  out.flashFrequency = Lerp(start.flashFrequency, target.flashFrequency, t);
  // Names cannot be blended, so the target's sounds take over at once, even at t = 0.
  out.sound = target.sound;
  out.secondSound = target.secondSound;
  return out;
}

void EWeatherManager::Apply(int32_t tick) {
  const WeatherState& target = mCurrent != nullptr ? *mCurrent : mBuiltIn;
  // The same conversion as in MinutesToTicks, including the replaced speeds 0 and 1, so fades and
  // durations run on one clock.
  const double minutesPerTick = (static_cast<double>(ClockSpeed() == 0 || ClockSpeed() == 1 ? kDefaultClockSpeed : ClockSpeed()) / 60.0) /
                                static_cast<double>(TicksPerSecond());
  const double elapsed = static_cast<double>(tick - mStartTick) * minutesPerTick;
  const float blendTime = mStart.durationOverride > 0.0f ? mStart.durationOverride : target.values.changeDuration;
  // The share of the fade that has passed. At speed 60 and 30 ticks per second a 15 minute fade
  // takes 450 ticks, so tick 225 gives t = 0.5. A fade time of 0 or less goes straight to the
  // target.
  float t = blendTime > 0.0f ? static_cast<float>(elapsed / blendTime) : 1.0f;
  t = std::clamp(std::isfinite(t) ? t : 1.0f, 0.0f, 1.0f);
  const float changeDuration = blendTime;
  // Done before the scene is looked up, so the weather keeps moving without a scene and the next
  // SetState starts from current values.
  mRunning = Blend(mStart, target.values, t);
  mRunning.changeDuration = changeDuration;
  mRunning.durationOverride = mStart.durationOverride;

  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  if (scene->mFog != nullptr) {
    for (int i = 0; i < 3; ++i) scene->mFog->SetColorComponent(i, mRunning.fogColor[i]);
    scene->mFog->SetIntensity(mRunning.fogIntensity);
  }
  if (scene->mRain != nullptr) scene->mRain->SetIntensity(mRunning.rain);
  if (scene->mHail != nullptr) scene->mHail->SetIntensity(mRunning.hail);
  if (scene->mMeteor != nullptr) scene->mMeteor->SetIntensity(mRunning.meteors);
  if (scene->mSnow != nullptr) scene->mSnow->SetIntensity(mRunning.snow);
  if (scene->mStorm != nullptr) scene->mStorm->SetIntensity(mRunning.sandStorm);
  if (scene->mWind != nullptr) {
    scene->mWind->SetStrength(mRunning.windIntensity);
    scene->mWind->SetDirection(Wrap360(mRunning.windDirection));
  }
  if (scene->mFlash != nullptr) scene->mFlash->SetIntensity(mRunning.flashFrequency);
}

// ---------------------------------------------------------------------------------------------
// The special state

WeatherState* EWeatherManager::EnsureSpecialRecord() {
  // Load clears the list before filling it and nothing else appends, so a record made here stays
  // last and is found again by looking at the back. Reusing it keeps pointers such as mCurrent
  // valid when events follow one another.
  if (mStates.empty() || mStates.back()->name != BLWString(kSpecialStateName))
    mStates.push_back(std::make_unique<WeatherState>(BLWString(kSpecialStateName)));
  mSpecialRecord = mStates.back().get();
  return mSpecialRecord;
}

// Returns the record's own values for the caller to change before StartSpecialState. They are
// first filled from what the scene shows now, so an effect read here that the caller leaves alone
// keeps its present look.
WeatherValues& EWeatherManager::PrepareSpecialState() {
  mSpecial = EnsureSpecialRecord();
  WeatherValues& values = mSpecial->values;
  values.changeDuration = 15.0f;
  values.durationOverride = 15.0f;
  if (const EScene* scene = EScene::Get()) {
    if (scene->mFog != nullptr) {
      values.fogIntensity = scene->mFog->GetIntensity();
      for (int i = 0; i < 3; ++i) values.fogColor[i] = scene->mFog->GetColorComponent(i);
    }
    values.fogColor[3] = 255;
    if (scene->mRain != nullptr) values.rain = scene->mRain->GetIntensity();
    if (scene->mHail != nullptr) values.hail = scene->mHail->GetIntensity();
    if (scene->mSnow != nullptr) values.snow = scene->mSnow->GetIntensity();
    if (scene->mStorm != nullptr) values.sandStorm = scene->mStorm->GetIntensity();
    if (scene->mWind != nullptr) {
      values.windIntensity = scene->mWind->GetStrength();
      values.windDirection = scene->mWind->GetDirection();
    }
    if (scene->mFlash != nullptr) values.flashFrequency = scene->mFlash->GetIntensity();
  }
  return values;
}

void EWeatherManager::StartSpecialState() {
  if (mSpecial == nullptr) return;
  // This event must be queued before SetState queues the change event with the special state's
  // name. A client finds that name once the first event has made its record, and the second then
  // brings the direction drawn by SetState.
  if (GetSceneGameSession().IsHostingPeers()) {
    if (Game* game = Game::Get()) game->QueueNetEvent(MakeSpecialWeatherEvent(mSpecial->values));
  }
  // Starting it again keeps the state to return to.
  if (mCurrent != mSpecial) mSaved = mCurrent;
  SetState(mSpecial, -1.0f);
}

// Clearing mSpecial lets Update advance again. The record stays in mStates, because SetState still
// reads the wind of the state being left. A second call finds mSaved null and changes nothing.
void EWeatherManager::EndSpecialState() {
  mSpecial = nullptr;
  if (mSaved != nullptr) {
    WeatherState* saved = mSaved;
    mSaved = nullptr;
    SetState(saved, -1.0f);
  }
}

// ---------------------------------------------------------------------------------------------
// The record

bool EWeatherManager::SerializeTo(BLArchive& archive) const {
  mStart.Write(archive);
  mRunning.Write(archive);
  archive.WriteWString(GetCurrentStateName());
  uint32_t state[4];
  mRandom.GetState(state);
  for (const uint32_t word : state) archive.WriteUInt32(word);
  archive.WriteInt32(mStartTick);
  if (archive.GetVersion() >= kHeldSpecialVersion) {
    archive.WriteBool(mSpecial != nullptr);
    const WeatherValues held = mSpecial != nullptr ? mSpecial->values : WeatherValues();
    held.Write(archive);
    archive.WriteWString(mSaved != nullptr ? mSaved->name : BLWString());
    archive.WriteInt32(GetRemainingTicks());
  }
  if (archive.GetVersion() >= kTargetWindVersion)
    archive.WriteFloat(mCurrent != nullptr ? mCurrent->values.windDirection : 0.0f);
  return !archive.HasFailed();
}

// Reading and applying are separate steps, so a record that fails to read leaves the running
// weather untouched.
bool EWeatherManager::SerializeFrom(BLArchive& archive) {
  Record record;
  if (!ReadRecord(archive, record)) return false;
  ApplyRecord(record);
  return true;
}

bool EWeatherManager::ReadRecord(BLArchive& archive, Record& record) {
  Record read;
  if (!read.start.Read(archive) || !read.running.Read(archive) ||
      !ReadBoundedName(archive, read.current, kMaxStateName)) {
    BLConsolePrintf("?weather record cannot be read");
    return false;
  }
  for (uint32_t& word : read.random) archive.ReadUInt32(word);
  archive.ReadInt32(read.startTick);
  if (archive.GetVersion() >= kHeldSpecialVersion) {
    archive.ReadBool(read.held);
    // The conditions run in order and stop at the first failure; the check after the last field
    // then reports it.
    if (!archive.HasFailed() && read.special.Read(archive) && ReadBoundedName(archive, read.saved, kMaxStateName))
      archive.ReadInt32(read.remaining);
  }
  if (archive.GetVersion() >= kTargetWindVersion && !archive.HasFailed()) {
    archive.ReadFloat(read.targetWind);
    if (!archive.HasFailed() && !std::isfinite(read.targetWind)) {
      BLConsolePrintf("?weather record: the wind direction is not a number");
      archive.SetFailed();
      return false;
    }
    read.hasTargetWind = true;
  }
  if (archive.HasFailed()) {
    BLConsolePrintf("?weather record cannot be read");
    return false;
  }
  record = read;
  return true;
}

// Does not go through SetState, which would restart the fade, draw a new wind and duration, and
// queue an event to peers.
void EWeatherManager::ApplyRecord(const Record& record) {
  mStart = record.start;
  mRunning = record.running;
  // Comes before the fallback choices below, so their draws continue the saved sequence.
  mRandom.SetState(record.random);
  mStartTick = record.startTick;
  mSpecial = nullptr;
  mSaved = nullptr;
  if (record.held) {
    // The held state comes back with its values, so that its end finds the way back.
    mSpecial = EnsureSpecialRecord();
    mSpecial->values = record.special;
  }
  mCurrent = FindState(record.current);
  if (mCurrent == nullptr) mCurrent = ChooseInitialState();
  // The direction drawn when the saved state began (the climate's state holds the one of the
  // running game that drew it last): the wind goes on turning towards it.
  if (record.hasTargetWind && mCurrent != nullptr) mCurrent->values.windDirection = Wrap360(record.targetWind);
  if (record.held) {
    mSaved = FindState(record.saved);
    // A return state that is unknown, or that is the special state itself, is replaced so that
    // EndSpecialState has somewhere else to go.
    if (mSaved == nullptr || mSaved == mSpecial) mSaved = ChooseInitialState();
  }
  // Older records keep no duration: one is drawn for the loaded state, counted from now.
  mRestoredStartTick = record.startTick;
  mRestoredRemaining = record.remaining >= 0 ? record.remaining : DrawDurationTicks(*mCurrent);
  mRestorePending = true;
  MeasureRestoredState();
}

// Measures the restored state again, against the tick counter as it is at this call, which may
// have moved or restarted since ApplyRecord. Runs once per restore.
void EWeatherManager::FinishRestore() {
  if (!mRestorePending) return;
  MeasureRestoredState();
  mRestorePending = false;
}

void EWeatherManager::MeasureRestoredState() {
  const int32_t tick = CurrentTick();
  // A saved start in the past is kept, so the fade goes on where it was; one ahead of the counter
  // is pulled back to now. With start 1000, 300 ticks left and tick 1200 the duration becomes 500;
  // at tick 50 the start becomes 50 and the duration 300. Either way 300 ticks remain.
  mStartTick = std::min(mRestoredStartTick, tick);
  mDuration = static_cast<int32_t>(
      std::min<int64_t>(static_cast<int64_t>(tick) - mStartTick + mRestoredRemaining, 2147483647));
}
