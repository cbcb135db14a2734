// The freeplay weather: a state machine that moves between named weather states after random
// durations, chosen by weighted transitions, and blends the scene's weather effects from the
// values of one state to the next over the target's change duration. Events borrow it with a
// special state (hail, smog, a meteor shower) and give it back later.
//
// One EWeatherManager is the application's weather service: made with the game services at
// start-up (Create), which read the "climate" element of the freeplay parameters, and kept from
// game to game; every freeplay game outside the campaign restarts it (Reset) and ticks it
// (Update). The host decides the states and tells its peers (messages 77 and 78,
// weather_events.h); a multiplayer client takes them through the session's weather link and
// only blends.
//
// Durations are minutes of the freeplay clock, turned into game ticks with the scene clock's
// speed and zq_tickspersecond. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "baselib/blstring.h"
#include "baselib/random.h"

class BLArchive;
class BLXmlElement;

// The values of one weather: stored, sent and blended in this order.
struct WeatherValues {
  // Minutes the blend into a state takes (at least kMinChangeDuration when read from a file).
  float changeDuration = 15.0f;
  // When above 0 in the start values, the blend takes this many minutes instead.
  float durationOverride = 0.0f;
  float fogIntensity = 0.0f;
  // Red, green, blue, alpha.
  uint8_t fogColor[4] = {255, 255, 255, 255};
  float rain = 0.0f;
  float hail = 0.0f;
  float meteors = 0.0f;
  float snow = 0.0f;
  float sandStorm = 0.0f;
  float windIntensity = 0.0f;
  // Degrees.
  float windDirection = 0.0f;
  float flashFrequency = 0.0f;
  BLWString sound;
  BLWString secondSound;

  // Every field except the two sound names.
  void CopyFrom(const WeatherValues& other);
  // Every field in the order above: floats, the colour as four bytes, floats, the two strings.
  // False when the archive failed.
  bool Write(BLArchive& archive) const;
  // Reads what Write wrote. False (the archive failed, the values unchanged) when the record
  // ends early, a float is not finite or a sound name is longer than kMaxSoundName.
  bool Read(BLArchive& archive);

  static constexpr float kMinChangeDuration = 0.1f;
  static constexpr int kMaxSoundName = 260;
};

class WeatherState;

// A way out of a state: its target (resolved after loading) and its weight.
struct WeatherTransition {
  WeatherState* target = nullptr;
  float weight = 1.0f;
  BLWString targetName;
};

class WeatherState {
 public:
  WeatherState() = default;
  explicit WeatherState(const BLWString& stateName) : name(stateName) {}
  ~WeatherState();
  WeatherState(const WeatherState&) = delete;
  WeatherState& operator=(const WeatherState&) = delete;

  BLWString name;
  // Minutes of the freeplay clock; never negative, the maximum never below the minimum.
  float minDuration = 60.0f;
  float maxDuration = 180.0f;
  WeatherValues values;
  std::vector<WeatherTransition> transitions;
};

class EWeatherManager {
 public:
  // The name of the state events hold.
  static constexpr const char16_t* kSpecialStateName = u"SpecialState";
  // The clock speed used when the scene clock runs at 0 or 1 (before a game sets it).
  static constexpr int32_t kDefaultClockSpeed = 24;
  // The longest state name a record or a message may carry.
  static constexpr int kMaxStateName = 256;
  // The scene archive version from which the record keeps a held special state and the
  // remaining ticks of the current state.
  static constexpr int32_t kHeldSpecialVersion = 295;
  // The scene archive version from which the record keeps the wind direction the current state
  // blends towards (drawn when the state began).
  static constexpr int32_t kTargetWindVersion = 303;

  EWeatherManager();
  ~EWeatherManager();
  EWeatherManager(const EWeatherManager&) = delete;
  EWeatherManager& operator=(const EWeatherManager&) = delete;

  // The application's service: Create makes it (once), installs it as the session's weather
  // link (what a client does with messages 77 and 78) and reads the "climate" element of the freeplay parameters; Destroy undoes that.
  static EWeatherManager* Create();
  static void Destroy();
  static EWeatherManager* Get();

  // Replaces every state with those of the "climate" element: false (with the console's "?"
  // line, and no state left) when a state has no name, a transition no target or a target no
  // state. Transitions that can never be chosen (weight not finite or 0 or less) are kept but
  // reported once.
  bool Load(const BLXmlElement& climate);
  // Reads the "climate" element of the file's root; a file or element that is absent leaves the
  // states as they are (true), a failed load answers false.
  bool LoadFile(const char16_t* url);

  // The start of a freeplay game: the generator seeded with the seed (the freeplay draws it from
  // its own generator), a held special state released, the initial state's values made the
  // running ones, and the initial state entered.
  void Reset(uint32_t seed);
  // One tick: the transition when the current state is over (not on a multiplayer client, not
  // while a special state is held), then the blend applied to the scene.
  void Update();
  // Enters the state; a wind direction of -1 chooses one (drifting from the current state's).
  void SetState(WeatherState* state, float windDirection);
  // Enters the state of that name (any case); nothing when there is none.
  void SetStateByName(const BLWString& name, float windDirection);
  // The current state's name (empty before a start or in the built-in state).
  BLWString GetCurrentStateName() const;

  // The special state's values preset from the scene's weather, for the caller to change; the
  // record named "SpecialState" at the end of the list is reused, else one is appended.
  WeatherValues& PrepareSpecialState();
  // Enters the prepared special state, remembering the current state; nothing without one.
  void StartSpecialState();
  // Releases the special state and returns to the remembered state when there is one.
  void EndSpecialState();
  bool IsSpecialStateHeld() const { return mSpecial != nullptr; }

  // The record of a savegame: start and running values, the current state's name, the
  // generator, the start tick; from kHeldSpecialVersion on also the held flag with the special
  // values, the saved state's name and the current state's remaining ticks. A load of an older
  // record draws the current state's duration afresh.
  bool SerializeTo(BLArchive& archive) const;
  // ReadRecord, then ApplyRecord.
  bool SerializeFrom(BLArchive& archive);
  // The record as read, before it changes anything.
  struct Record {
    WeatherValues start;
    WeatherValues running;
    BLWString current;
    uint32_t random[4] = {0, 0, 0, 0};
    int32_t startTick = 0;
    bool held = false;
    WeatherValues special;
    BLWString saved;
    // -1: the record keeps no remaining ticks (older versions).
    int32_t remaining = -1;
    // The current state's wind direction; false: the record keeps none (older versions).
    bool hasTargetWind = false;
    float targetWind = 0.0f;
  };
  // Reads the record aside: false (with the console's "?" line, the archive failed) when it ends
  // early or a value is refused. A reader that reads more after it applies the record only once
  // all of it was read, so that a failed load leaves the weather as it was.
  static bool ReadRecord(BLArchive& archive, Record& record);
  // Makes a record read by ReadRecord the running weather. The current state's start and
  // remaining ticks are measured against the session's tick count, which a savegame restores
  // after the freeplay record: FinishRestore measures them again once the whole savegame is read.
  void ApplyRecord(const Record& record);
  // The whole savegame has been read: the current state's start and duration taken from the
  // applied record are set against the session's restored tick count (nothing without an
  // applied record since the last call).
  void FinishRestore();

  // --- What the controller, the events and the tests read ---
  // The initial state by the rule: the named one, else one drawn from the list, else the built-in.
  WeatherState* ChooseInitialState();
  // The next state drawn from the state's transitions (null: it stays).
  WeatherState* DrawNextState(const WeatherState& state);
  // Minutes of the freeplay clock as ticks at the clock speed (24 for 0 or 1) and tick rate.
  static int32_t MinutesToTicks(float minutes, int32_t clockSpeed, float ticksPerSecond);
  // The wind direction `t` of the way from start to target, turning the short way.
  static float BlendDirection(float start, float target, float t);
  // start + (target - start) x t for every field, the colour per channel, the sounds of the
  // target, the change duration and override of `start`.
  static WeatherValues Blend(const WeatherValues& start, const WeatherValues& target, float t);

  const std::vector<std::unique_ptr<WeatherState>>& GetStates() const { return mStates; }
  WeatherState* FindState(const BLWString& name) const;
  WeatherState* GetCurrentState() const { return mCurrent; }
  WeatherState* GetSavedState() const { return mSaved; }
  WeatherState* GetInitialState() const { return mInitial; }
  const WeatherValues& GetRunningValues() const { return mRunning; }
  const WeatherValues& GetStartValues() const { return mStart; }
  int32_t GetStartTick() const { return mStartTick; }
  int32_t GetDuration() const { return mDuration; }
  // Ticks left of the current state (0 when over).
  int32_t GetRemainingTicks() const;
  BLRandom& GetRandom() { return mRandom; }

 private:
  void ClearStates();
  void Apply(int32_t tick);
  int32_t DrawDurationTicks(const WeatherState& state);
  WeatherState* EnsureSpecialRecord();
  static int32_t CurrentTick();
  static int32_t ClockSpeed();
  static float TicksPerSecond();
  // The current state's start and duration from the applied record's, at the tick count now.
  void MeasureRestoredState();

  std::vector<std::unique_ptr<WeatherState>> mStates;
  WeatherState mBuiltIn;
  WeatherState* mInitial = nullptr;
  BLRandom mRandom;
  WeatherState* mCurrent = nullptr;
  WeatherState* mSpecial = nullptr;
  WeatherState* mSaved = nullptr;
  // The "SpecialState" record the manager made or reused; never drawn as the initial state.
  WeatherState* mSpecialRecord = nullptr;
  int32_t mStartTick = 0;
  int32_t mDuration = 1;
  // The applied record's start tick and remaining ticks, until FinishRestore measures them
  // against the restored tick count.
  bool mRestorePending = false;
  int32_t mRestoredStartTick = 0;
  int32_t mRestoredRemaining = 0;
  WeatherValues mStart;
  WeatherValues mRunning;
  // -1: no sound. Nothing sets it yet; a reset and the destructor stop it when set.
  int mSoundHandle = -1;
};
