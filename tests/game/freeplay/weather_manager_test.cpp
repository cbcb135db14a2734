// The freeplay weather on a scene and a game session built in code: loading the "climate"
// element with its failures and mends, the initial state, durations in ticks, the weighted draw,
// the blend into the scene's effects, the special state, messages 77 and 78 with who may send
// them, the save record with a held special state and its older form, the controller's tick
// step, and a long run of the shipped climate that repeats itself under a fixed seed.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/devices.h"
#include "baselib/filesystem.h"
#include "baselib/rand15.h"
#include "baselib/xml.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/weather_events.h"
#include "game/freeplay/weather_manager.h"
#include "game/multiplayer/multiplayer_network.h"
#include "game/scene/escene.h"
#include "game/scene/record_versions.h"
#include "game/scene/weather.h"
#include "game/session/game.h"
#include "game/session/net_event_record.h"
#include "game/session/session_cvars.h"
#include "game/session/session_freeplay.h"
#include "game/session/session_host.h"
#include "game/session/session_network.h"
#include "net/mp_event.h"
#include "net/mp_events_presentation.h"
#include "net/net_string_table.h"
#include "net/netarchive.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"

namespace {

// Three states: "clear" goes to "wet" (1) or "snowy" (3); "wet" back to "clear"; "snowy"'s only
// way out has weight 0.
constexpr const char16_t* kClimate =
    u"<climate initial=\"clear\">"
    u" <weather name=\"clear\" minduration=\"60\" maxduration=\"180\" changeduration=\"10\">"
    u"  <fog intensity=\"0.1\" color=\"102030\"/><wind intensity=\"0.2\"/>"
    u"  <transition state=\"wet\" weight=\"1\"/><transition state=\"snowy\" weight=\"3\"/>"
    u" </weather>"
    u" <weather name=\"wet\" minduration=\"30\" maxduration=\"30\" changeduration=\"10\">"
    u"  <fog intensity=\"0.5\" color=\"90a0b0\"/><rain intensity=\"0.8\"/><wind intensity=\"0.6\"/>"
    u"  <flash frequencyfactor=\"0.4\"/><sound name=\"rain.wav\"/><sound2 name=\"drops.wav\"/>"
    u"  <transition state=\"clear\"/>"
    u" </weather>"
    u" <weather name=\"snowy\" changeduration=\"0.05\"><snow intensity=\"1\"/><storm intensity=\"0.3\"/>"
    u"  <transition state=\"CLEAR\" weight=\"0\"/>"
    u" </weather>"
    u"</climate>";

class WtSessionHost final : public SessionHost {
 public:
  double GetTimerSeconds() const override { return 100.0; }
};

std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::string Narrow(const BLWString& text) { return text.ToNarrow().GetText(); }

// Degrees in [0, 360).
float Wrapped(float degrees) { return std::fmod(std::fmod(degrees, 360.0f) + 360.0f, 360.0f); }

class FreeplayWeather : public ::testing::Test {
 protected:
  void SetUp() override {
    BLSetConsole(&console);
    SetSessionHost(&host);
    scene = std::make_unique<EScene>(false);
    game = std::make_unique<Game>();
    scene->SetTimeSpeed(24);
    BLSeedRand15(1);
    folder = testsupport::MakeTempFolder("zun-weather");
    device = std::make_unique<FSDeviceLocal>();
    weather = EWeatherManager::Create();
    ASSERT_NE(weather, nullptr);
    ASSERT_TRUE(Load(kClimate));
  }
  void TearDown() override {
    EWeatherManager::Destroy();
    game.reset();
    scene.reset();
    device.reset();
    testsupport::RemoveTree(folder);
    SetSessionHost(nullptr);
    BLSetConsole(nullptr);
  }

  // Loads a climate element from text into the manager.
  bool Load(const char16_t* xml) { return Load(*weather, xml); }
  static bool Load(EWeatherManager& manager, const char16_t* xml) {
    BLXmlDocument document;
    document.Parse(xml);
    const BLXmlElement* root = document.FirstChildElement();
    return root != nullptr && manager.Load(*root);
  }
  void AtTick(int32_t tick) { game->SetTickCount(tick); }
  // The named state's values that no entering changes (the wind direction is drawn on entry).
  static std::vector<float> Fixed(const WeatherState& state) {
    const WeatherValues& v = state.values;
    return {v.changeDuration, v.durationOverride, v.fogIntensity, static_cast<float>(v.fogColor[0]), v.rain, v.hail,
            v.meteors, v.snow, v.sandStorm, v.windIntensity, v.flashFrequency, state.minDuration, state.maxDuration};
  }

  testsupport::RecordingConsole console;
  WtSessionHost host;
  std::filesystem::path folder;
  std::unique_ptr<FSDeviceLocal> device;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<Game> game;
  EWeatherManager* weather = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Loading

TEST_F(FreeplayWeather, AFaultyClimateFailsWithItsMessagesAndLeavesNoStates) {
  struct Case {
    const char* what;
    const char16_t* xml;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"missing name", u"<climate><weather minduration=\"5\"/></climate>", {"?missing name in weather state"}},
      {"transition without state",
       u"<climate><weather name=\"a\"><transition weight=\"2\"/></weather></climate>",
       {"?missing state in weather transition", "?failed loading transition in weather state 'a'"}},
      {"unknown target",
       u"<climate><weather name=\"a\"><transition state=\"a\"/></weather>"
       u"<weather name=\"b\"><transition state=\"nowhere\"/></weather></climate>",
       {"?destination weather state 'nowhere' not found", "?in state 'b'"}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Load(kClimate));
    weather->Reset(3u);
    ASSERT_EQ(weather->GetStates().size(), 3u);
    console.Clear();
    EXPECT_FALSE(Load(c.xml)) << c.what;
    EXPECT_TRUE(weather->GetStates().empty()) << c.what;
    EXPECT_EQ(weather->GetCurrentState(), nullptr) << c.what << ": the current state went with the list";
    for (const std::string& message : c.messages) EXPECT_TRUE(console.Printed(message)) << c.what << ": " << message;
    // The game then runs in the built-in state.
    weather->Reset(3u);
    EXPECT_EQ(Narrow(weather->GetCurrentStateName()), "") << c.what;
    weather->Update();
  }
}

TEST_F(FreeplayWeather, ValuesDurationsAndWeightsAreReadWithTheirMends) {
  const WeatherState* clear = weather->FindState(u"Clear");
  const WeatherState* wet = weather->FindState(u"wet");
  const WeatherState* snowy = weather->FindState(u"snowy");
  ASSERT_TRUE(clear && wet && snowy);
  EXPECT_EQ(weather->GetInitialState(), clear);
  EXPECT_FLOAT_EQ(clear->values.fogIntensity, 0.1f);
  EXPECT_EQ(clear->values.fogColor[0], 0x10);
  EXPECT_EQ(clear->values.fogColor[1], 0x20);
  EXPECT_EQ(clear->values.fogColor[2], 0x30);
  EXPECT_EQ(clear->values.fogColor[3], 255);
  EXPECT_FLOAT_EQ(wet->values.rain, 0.8f);
  EXPECT_FLOAT_EQ(wet->values.flashFrequency, 0.4f);
  EXPECT_EQ(Narrow(wet->values.sound), "rain.wav");
  EXPECT_EQ(Narrow(wet->values.secondSound), "drops.wav");
  EXPECT_FLOAT_EQ(snowy->values.snow, 1.0f);
  EXPECT_FLOAT_EQ(snowy->values.sandStorm, 0.3f);
  EXPECT_FLOAT_EQ(snowy->values.changeDuration, 0.1f) << "0.05 reads as 0.1";
  EXPECT_EQ(snowy->values.fogColor[0], 255) << "the default colour is white";
  EXPECT_FLOAT_EQ(snowy->minDuration, 60.0f);
  EXPECT_FLOAT_EQ(snowy->maxDuration, 180.0f);
  ASSERT_EQ(clear->transitions.size(), 2u);
  EXPECT_EQ(clear->transitions[1].target, snowy);
  EXPECT_EQ(snowy->transitions[0].target, clear) << "targets are found ignoring case";

  // Durations that are not finite or negative read as 0, a maximum below the minimum as the
  // minimum; weights of 0 or less or not finite are reported once each at load.
  console.Clear();
  ASSERT_TRUE(Load(u"<climate>"
                   u"<weather name=\"a\" minduration=\"-5\" maxduration=\"nan\" changeduration=\"inf\"/>"
                   u"<weather name=\"b\" minduration=\"90\" maxduration=\"30\">"
                   u" <transition state=\"a\" weight=\"0\"/><transition state=\"a\" weight=\"-1\"/>"
                   u" <transition state=\"a\" weight=\"nan\"/><transition state=\"b\" weight=\"2\"/></weather>"
                   u"</climate>"));
  const WeatherState* a = weather->FindState(u"a");
  const WeatherState* b = weather->FindState(u"b");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(weather->GetInitialState(), nullptr);
  EXPECT_FLOAT_EQ(a->minDuration, 0.0f);
  EXPECT_FLOAT_EQ(a->maxDuration, 0.0f);
  EXPECT_FLOAT_EQ(a->values.changeDuration, 15.0f) << "a change duration that is no number keeps the default";
  EXPECT_FLOAT_EQ(b->maxDuration, 90.0f);
  EXPECT_EQ(console.Count("has no positive weight"), 3);
  // A state of no length lasts one tick.
  weather->SetState(weather->FindState(u"a"), 0.0f);
  EXPECT_EQ(weather->GetDuration(), 1);
}

TEST_F(FreeplayWeather, AFileWithoutTheElementKeepsTheStates) {
  const std::filesystem::path without = folder / "without.xml";
  const std::filesystem::path with = folder / "with.xml";
  std::ofstream(without) << "<freeplayparameters><cleanup/></freeplayparameters>";
  std::ofstream(with) << "<freeplayparameters><climate><weather name=\"only\"/></climate></freeplayparameters>";
  EXPECT_TRUE(weather->LoadFile(reinterpret_cast<const char16_t*>(Widen(without.string()).c_str())));
  EXPECT_EQ(weather->GetStates().size(), 3u);
  // The same reader replaces them from a file that has the element.
  EXPECT_TRUE(weather->LoadFile(reinterpret_cast<const char16_t*>(Widen(with.string()).c_str())));
  ASSERT_EQ(weather->GetStates().size(), 1u);
  EXPECT_EQ(Narrow(weather->GetStates()[0]->name), "only");
}

// ---------------------------------------------------------------------------------------------
// Initial state, durations and the draw

TEST_F(FreeplayWeather, TheInitialStateIsNamedDrawnOrBuiltIn) {
  weather->Reset(1u);
  EXPECT_EQ(Narrow(weather->GetCurrentStateName()), "clear");
  EXPECT_FLOAT_EQ(weather->GetRunningValues().fogIntensity, 0.1f) << "a reset starts from the initial values";

  // Without a named initial state each state is drawn; the record events hold never is.
  ASSERT_TRUE(Load(u"<climate initial=\"missing\"><weather name=\"a\"/><weather name=\"b\"/><weather name=\"c\"/></climate>"));
  weather->PrepareSpecialState();
  weather->EndSpecialState();
  std::set<std::string> drawn;
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    weather->Reset(seed);
    drawn.insert(Narrow(weather->GetCurrentStateName()));
  }
  EXPECT_EQ(drawn, (std::set<std::string>{"a", "b", "c"}));

  // Without states: the built-in state with every default.
  ASSERT_FALSE(Load(u"<climate><weather/></climate>"));
  weather->Reset(1u);
  EXPECT_EQ(Narrow(weather->GetCurrentStateName()), "");
  EXPECT_FLOAT_EQ(weather->GetRunningValues().changeDuration, 15.0f);
  EXPECT_FLOAT_EQ(weather->GetRunningValues().rain, 0.0f);
}

TEST_F(FreeplayWeather, DurationsTurnClockMinutesIntoTicks) {
  struct Row {
    float minutes;
    int32_t speed;
    float ticksPerSecond;
    int32_t ticks;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Row rows[] = {{60.0f, 24, 20.0f, 3000}, {180.0f, 24, 20.0f, 9000}, {60.0f, 0, 20.0f, 3000},
                      {60.0f, 1, 20.0f, 3000},  {60.0f, 48, 20.0f, 1500},  {0.011f, 24, 20.0f, 1},
                      {0.009f, 24, 20.0f, 0},   {-3.0f, 24, 20.0f, 0},     {nan, 24, 20.0f, 0}};
  for (const Row& row : rows)
    EXPECT_EQ(EWeatherManager::MinutesToTicks(row.minutes, row.speed, row.ticksPerSecond), row.ticks)
        << row.minutes << " minutes at " << row.speed;

  // 60 to 180 minutes at speed 24 and 20 ticks per second: 3000 to 9000 ticks, both ends reached.
  WeatherState* clear = weather->FindState(u"clear");
  int32_t shortest = 1 << 30;
  int32_t longest = 0;
  for (int i = 0; i < 2000; ++i) {
    weather->SetState(clear, 0.0f);
    shortest = std::min(shortest, weather->GetDuration());
    longest = std::max(longest, weather->GetDuration());
  }
  EXPECT_GE(shortest, 3000);
  EXPECT_LE(longest, 9000);
  EXPECT_LT(shortest, 3300);
  EXPECT_GT(longest, 8700);
}

TEST_F(FreeplayWeather, TheDrawFollowsTheWeightsAndNeverTakesAWeightOfZero) {
  weather->GetRandom().Seed(99u);
  const WeatherState* clear = weather->FindState(u"clear");
  int wet = 0;
  int snowy = 0;
  for (int i = 0; i < 10000; ++i) {
    const WeatherState* next = weather->DrawNextState(*clear);
    ASSERT_NE(next, nullptr);
    (next->name == BLWString(u"wet") ? wet : snowy) += 1;
  }
  EXPECT_NEAR(wet, 2500, 200) << "weights 1 and 3";
  EXPECT_EQ(wet + snowy, 10000);
  // "snowy" has only a transition of weight 0: it stays, also through the tick.
  EXPECT_EQ(weather->DrawNextState(*weather->FindState(u"snowy")), nullptr);
  AtTick(0);
  weather->SetStateByName(u"snowy", 0.0f);
  AtTick(50000);
  weather->Update();
  EXPECT_EQ(Narrow(weather->GetCurrentStateName()), "snowy");
  // Among transitions of weight 0 and 2 the first is never chosen.
  ASSERT_TRUE(Load(u"<climate><weather name=\"a\"><transition state=\"b\" weight=\"0\"/>"
                   u"<transition state=\"c\" weight=\"2\"/></weather><weather name=\"b\"/><weather name=\"c\"/></climate>"));
  for (int i = 0; i < 500; ++i) ASSERT_EQ(Narrow(weather->DrawNextState(*weather->FindState(u"a"))->name), "c");
}

TEST_F(FreeplayWeather, AnOverStateMovesOnAtItsTickOnlyOnTheHostOrAlone) {
  for (const int kind : {0, 3, 6}) {
    AtTick(0);
    game->SetSessionKindValue(0);
    weather->Reset(5u);
    game->SetSessionKindValue(kind);
    const int32_t duration = weather->GetDuration();
    AtTick(duration - 1);
    weather->Update();
    EXPECT_EQ(Narrow(weather->GetCurrentStateName()), "clear") << kind;
    AtTick(duration);
    weather->Update();
    EXPECT_EQ(weather->GetCurrentStateName() != BLWString(u"clear"), kind != 6) << "session kind " << kind;
  }
}

// ---------------------------------------------------------------------------------------------
// Blending

TEST_F(FreeplayWeather, TheBlendMovesEachFieldHalfwayAndTheWindTheShortWay) {
  AtTick(0);
  weather->Reset(1u);
  weather->SetStateByName(u"clear", 350.0f);
  AtTick(1000);
  weather->Update();  // fully clear, within the 3000 ticks "clear" lasts at least
  ASSERT_NEAR(Wrapped(weather->GetRunningValues().windDirection), 350.0f, 1e-3f);
  weather->SetStateByName(u"WET", 10.0f);
  // "wet" blends in over 10 minutes: 500 ticks at speed 24.
  AtTick(1250);
  weather->Update();
  const WeatherValues& running = weather->GetRunningValues();
  EXPECT_NEAR(running.rain, 0.4f, 1e-5f);
  EXPECT_NEAR(running.fogIntensity, 0.3f, 1e-5f);
  EXPECT_NEAR(running.windIntensity, 0.4f, 1e-5f);
  EXPECT_NEAR(running.flashFrequency, 0.2f, 1e-5f);
  EXPECT_NEAR(std::fabs(Wrapped(running.windDirection + 180.0f) - 180.0f), 0.0f, 1e-3f) << "350 towards 10 passes 0";
  EXPECT_FLOAT_EQ(running.changeDuration, 10.0f);
  EXPECT_EQ(Narrow(running.sound), "rain.wav") << "the sounds come from the target";
  EXPECT_EQ(Narrow(running.secondSound), "drops.wav");
  // The colour per channel: (16, 32, 48) towards (144, 160, 176).
  EXPECT_EQ(running.fogColor[0], 80);
  EXPECT_EQ(running.fogColor[1], 96);
  EXPECT_EQ(running.fogColor[2], 112);
  // The scene's effects take the values.
  EXPECT_NEAR(scene->mRain->GetIntensity(), 0.4f, 1e-5f);
  EXPECT_NEAR(scene->mFog->GetIntensity(), 0.3f, 1e-5f);
  EXPECT_EQ(scene->mFog->GetColorComponent(0), 80);
  EXPECT_EQ(scene->mFog->GetColorComponent(2), 112);
  EXPECT_NEAR(scene->mWind->GetStrength(), 0.4f, 1e-5f);
  EXPECT_NEAR(std::fmod(scene->mWind->GetDirection() + 180.0f, 360.0f), 180.0f, 1e-3f);
  EXPECT_NEAR(scene->mFlash->GetIntensity(), 0.2f, 1e-5f);
  // Past the change duration the target's values stand.
  AtTick(1600);
  weather->Update();
  EXPECT_FLOAT_EQ(weather->GetRunningValues().rain, 0.8f);
  EXPECT_EQ(weather->GetRunningValues().fogColor[1], 160);

  struct Row {
    float start, target, t, expected;
  };
  const Row rows[] = {{350.0f, 10.0f, 0.5f, 360.0f}, {10.0f, 350.0f, 0.5f, 0.0f},  {0.0f, 180.0f, 1.0f, -180.0f},
                      {90.0f, 270.0f, 0.5f, 0.0f},   {30.0f, 60.0f, 1.0f, 60.0f}, {-20.0f, 20.0f, 0.25f, -10.0f}};
  for (const Row& row : rows)
    EXPECT_NEAR(EWeatherManager::BlendDirection(row.start, row.target, row.t), row.expected, 1e-3f)
        << row.start << " to " << row.target;
}

// ---------------------------------------------------------------------------------------------
// The special state

TEST_F(FreeplayWeather, TheSpecialStateIsOneRecordHeldUntilItsEndAndLeavesTheNamedStates) {
  AtTick(0);
  weather->Reset(2u);
  weather->SetStateByName(u"wet", 0.0f);
  std::vector<std::vector<float>> named;
  for (const auto& state : weather->GetStates()) named.push_back(Fixed(*state));
  scene->mRain->SetIntensity(0.6f);
  scene->mSnow->SetIntensity(0.2f);
  scene->mFog->SetColorComponent(1, 77);

  WeatherValues& first = weather->PrepareSpecialState();
  EXPECT_TRUE(weather->IsSpecialStateHeld());
  EXPECT_FLOAT_EQ(first.rain, 0.6f);
  EXPECT_FLOAT_EQ(first.snow, 0.2f);
  EXPECT_EQ(first.fogColor[1], 77);
  EXPECT_EQ(first.fogColor[3], 255);
  EXPECT_FLOAT_EQ(first.changeDuration, 15.0f);
  EXPECT_FLOAT_EQ(first.durationOverride, 15.0f);
  first.meteors = 1.0f;
  WeatherValues& second = weather->PrepareSpecialState();
  EXPECT_EQ(&first, &second) << "prepared twice, one record";
  EXPECT_FLOAT_EQ(second.meteors, 1.0f) << "the meteors keep what they had";
  ASSERT_EQ(weather->GetStates().size(), 4u);
  EXPECT_EQ(Narrow(weather->GetStates().back()->name), "SpecialState");

  AtTick(100);
  weather->StartSpecialState();
  EXPECT_EQ(Narrow(weather->GetCurrentStateName()), "SpecialState");
  EXPECT_EQ(Narrow(weather->GetSavedState()->name), "wet");
  // No transition while it is held, however long.
  AtTick(1000000);
  weather->Update();
  EXPECT_EQ(Narrow(weather->GetCurrentStateName()), "SpecialState");
  EXPECT_FLOAT_EQ(scene->mMeteor->GetIntensity(), 1.0f);

  weather->EndSpecialState();
  EXPECT_FALSE(weather->IsSpecialStateHeld());
  EXPECT_EQ(Narrow(weather->GetCurrentStateName()), "wet") << "back to the remembered state";
  EXPECT_EQ(weather->GetSavedState(), nullptr);
  // Without a prepared state a start does nothing, and an end only releases.
  weather->StartSpecialState();
  EXPECT_EQ(Narrow(weather->GetCurrentStateName()), "wet");
  weather->EndSpecialState();
  EXPECT_EQ(Narrow(weather->GetCurrentStateName()), "wet");
  // A second event reuses the record; the named states were never touched.
  weather->PrepareSpecialState();
  weather->StartSpecialState();
  weather->EndSpecialState();
  ASSERT_EQ(weather->GetStates().size(), 4u);
  for (size_t i = 0; i < named.size(); ++i) EXPECT_EQ(Fixed(*weather->GetStates()[i]), named[i]) << i;
  // The next game starts with nothing held.
  weather->PrepareSpecialState();
  weather->StartSpecialState();
  weather->Reset(4u);
  EXPECT_FALSE(weather->IsSpecialStateHeld());
  EXPECT_EQ(Narrow(weather->GetCurrentStateName()), "clear");
}

// ---------------------------------------------------------------------------------------------
// Messages 77 and 78

WeatherValues DistinctValues() {
  WeatherValues v;
  v.changeDuration = 1.5f;
  v.durationOverride = 2.5f;
  v.fogIntensity = 0.25f;
  v.fogColor[0] = 1, v.fogColor[1] = 2, v.fogColor[2] = 3, v.fogColor[3] = 4;
  v.rain = 0.7f;
  v.hail = 0.8f;
  v.meteors = 1.0f;
  v.snow = 0.1f;
  v.sandStorm = 0.2f;
  v.windIntensity = 0.3f;
  v.windDirection = 123.0f;
  v.flashFrequency = 0.9f;
  v.sound = u"hail.wav";
  v.secondSound = u"thunder.wav";
  return v;
}

// The host's queued events written as their network form (type and fields).
std::unique_ptr<BLNetArchive> Written(const std::vector<const MPEvent*>& events) {
  auto message = std::make_unique<BLNetArchive>();
  for (const MPEvent* event : events) {
    message->WriteInt32(event->GetType());
    event->Write(*message);
  }
  return message;
}

TEST_F(FreeplayWeather, BothMessagesTravelInFieldOrder) {
  BLNetArchive change;
  MakeChangeWeatherEvent(u"light rain", 123.5f)->Write(change);
  {
    BLNetArchive in(change.GetStream());
    BLString name;
    float wind = 0.0f;
    ASSERT_TRUE(GetNetStringTable().ReadString(in, name));
    in.ReadFloat(wind);
    EXPECT_EQ(std::string(name.GetText()), "light rain");
    EXPECT_FLOAT_EQ(wind, 123.5f);
  }
  BLNetArchive changeIn(change.GetStream());
  Net::MPChangeWeatherEvent read;
  ASSERT_TRUE(read.Read(changeIn));
  EXPECT_EQ(read.GetType(), 77);
  EXPECT_EQ(std::string(read.mState.GetText()), "light rain");
  EXPECT_FLOAT_EQ(read.mWindDirection, 123.5f);

  const WeatherValues sent = DistinctValues();
  BLNetArchive special;
  MakeSpecialWeatherEvent(sent)->Write(special);
  {
    // Floats, the colour as four bytes, floats, the two strings.
    BLNetArchive in(special.GetStream());
    float head[3];
    uint8_t color[4];
    float tail[8];
    for (float& f : head) in.ReadFloat(f);
    for (uint8_t& c : color) in.ReadUInt8(c);
    for (float& f : tail) in.ReadFloat(f);
    BLWString sound;
    BLWString second;
    in.ReadWString(sound);
    in.ReadWString(second);
    ASSERT_FALSE(in.HasFailed());
    EXPECT_EQ(std::vector<float>(head, head + 3), (std::vector<float>{1.5f, 2.5f, 0.25f}));
    EXPECT_EQ(std::vector<int>(color, color + 4), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(std::vector<float>(tail, tail + 8), (std::vector<float>{0.7f, 0.8f, 1.0f, 0.1f, 0.2f, 0.3f, 123.0f, 0.9f}));
    EXPECT_EQ(Narrow(sound), "hail.wav");
    EXPECT_EQ(Narrow(second), "thunder.wav");
  }
  BLNetArchive specialIn(special.GetStream());
  Net::MPEnableSpecialWeatherEvent values;
  ASSERT_TRUE(values.Read(specialIn));
  EXPECT_EQ(values.GetType(), 78);
  const WeatherValues back = WeatherValuesFromEvent(values);
  EXPECT_FLOAT_EQ(back.hail, 0.8f);
  EXPECT_FLOAT_EQ(back.durationOverride, 2.5f);
  EXPECT_EQ(back.fogColor[2], 3);
  EXPECT_EQ(Narrow(back.secondSound), "thunder.wav");
}

// A damaged message is refused whole: the event keeps its defaults, so nothing half read is
// ever taken.
TEST_F(FreeplayWeather, DamagedMessagesAreRefusedWithTheirDefaults) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const auto change = [](const std::unique_ptr<BLNetArchive>& bytes) {
    auto event = std::make_unique<Net::MPChangeWeatherEvent>();
    BLNetArchive in(bytes->GetStream());
    EXPECT_FALSE(event->Read(in));
    EXPECT_EQ(event->mState.GetLength(), 0);
    EXPECT_EQ(event->mWindDirection, 0.0f);
  };
  const auto fields = [](const MPEvent& event) {
    auto out = std::make_unique<BLNetArchive>();
    event.Write(*out);
    return out;
  };
  {
    SCOPED_TRACE("a wind that is no number");
    change(fields(*MakeChangeWeatherEvent(u"fair", nan)));
  }
  {
    SCOPED_TRACE("a name longer than a state's");
    change(fields(*MakeChangeWeatherEvent(BLWString(std::string(300, 'x').c_str()), 1.0f)));
  }
  {
    SCOPED_TRACE("no wind");
    auto out = std::make_unique<BLNetArchive>();
    GetNetStringTable().WriteString(*out, BLString("fair"));
    change(out);
  }
  const auto special = [](const std::unique_ptr<BLNetArchive>& bytes) {
    Net::MPEnableSpecialWeatherEvent event;
    BLNetArchive in(bytes->GetStream());
    EXPECT_FALSE(event.Read(in));
    EXPECT_EQ(event.mChangeTime, 0.0f);
    EXPECT_EQ(event.mValues[0], 0.0f);
    EXPECT_EQ(event.mEffects[0], 0.0f);
    EXPECT_EQ(event.mColor.r, 255);
    EXPECT_EQ(event.mSound.GetLength(), 0);
  };
  {
    SCOPED_TRACE("an infinite rain");
    WeatherValues values = DistinctValues();
    values.rain = std::numeric_limits<float>::infinity();
    special(fields(*MakeSpecialWeatherEvent(values)));
  }
  {
    SCOPED_TRACE("cut short after its colour");
    auto out = std::make_unique<BLNetArchive>();
    for (int i = 0; i < 3; ++i) out->WriteFloat(1.0f);
    for (int i = 0; i < 4; ++i) out->WriteUInt8(7);
    special(out);
  }
}

// The host's message to this machine, through the network link's receive loop and handlers.
Net::MPReceiveResult Receive(const std::vector<const MPEvent*>& events, int senderSlot) {
  const std::unique_ptr<BLNetArchive> message = Written(events);
  BLNetArchive in(message->GetStream());
  return Net::MPReceivePacket(in, senderSlot);
}

// The network link's handlers installed while it lives.
struct InstalledLink {
  InstalledLink() { MultiplayerNetwork::Install(&link); }
  ~InstalledLink() { MultiplayerNetwork::Install(nullptr); }
  MultiplayerNetwork link;
};

TEST_F(FreeplayWeather, AClientFollowsTheHostAndNoOneElse) {
  const InstalledLink link;
  AtTick(0);
  weather->Reset(1u);
  const std::unique_ptr<MPEvent> special = MakeSpecialWeatherEvent(DistinctValues());
  const std::unique_ptr<MPEvent> toSpecial = MakeChangeWeatherEvent(u"SpecialState", 77.0f);
  const std::unique_ptr<MPEvent> toWet = MakeChangeWeatherEvent(u"wet", 12.0f);
  // Not a client, or not from the host: dropped. A client's message of a host's type stops the
  // receive loop; a host or a single player reads the host's and does nothing with it.
  struct Case {
    int kind;
    int sender;
    bool clean;
  };
  for (const Case c : {Case{0, -1, true}, Case{3, -1, true}, Case{6, 1, false}, Case{11, 2, false}}) {
    game->SetSessionKindValue(c.kind);
    EXPECT_EQ(Receive({special.get(), toSpecial.get(), toWet.get()}, c.sender).Clean(), c.clean) << c.kind;
    EXPECT_FALSE(weather->IsSpecialStateHeld()) << "kind " << c.kind << " from " << c.sender;
    EXPECT_EQ(Narrow(weather->GetCurrentStateName()), "clear") << "kind " << c.kind << " from " << c.sender;
  }
  // The handlers themselves drop what a client's slot claims, whatever let it through.
  game->SetSessionKindValue(6);
  for (const std::unique_ptr<MPEvent>* event : {&special, &toWet}) {
    const std::unique_ptr<BLNetArchive> message = Written({event->get()});
    BLNetArchive in(message->GetStream());
    int32_t type = 0;
    in.ReadInt32(type);
    std::unique_ptr<Net::MPEvent> read = Net::CreateMPEvent(type);
    ASSERT_TRUE(read->Read(in));
    read->SetSender(1);
    read->Execute();
  }
  EXPECT_FALSE(weather->IsSpecialStateHeld());
  EXPECT_EQ(Narrow(weather->GetCurrentStateName()), "clear");
  // A client in a match, from the host: the special state with the host's values (not its sound
  // names), found by name afterwards with the host's wind.
  ASSERT_TRUE(Receive({special.get(), toSpecial.get()}, -1).Clean());
  EXPECT_TRUE(weather->IsSpecialStateHeld());
  const WeatherState* current = weather->GetCurrentState();
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(Narrow(current->name), "SpecialState");
  EXPECT_FLOAT_EQ(current->values.windDirection, 77.0f);
  EXPECT_FLOAT_EQ(current->values.hail, 0.8f);
  EXPECT_FLOAT_EQ(current->values.durationOverride, 2.5f);
  EXPECT_EQ(Narrow(current->values.sound), "");
  EXPECT_EQ(weather->GetStates().size(), 4u);
  EXPECT_TRUE(game->GetEventQueue().empty()) << "a client sends nothing";
  ASSERT_TRUE(Receive({toWet.get()}, -1).Clean());
  EXPECT_EQ(Narrow(weather->GetCurrentStateName()), "wet");
  EXPECT_FLOAT_EQ(weather->GetCurrentState()->values.windDirection, 12.0f);
  // A name no state has changes nothing.
  ASSERT_TRUE(Receive({MakeChangeWeatherEvent(u"hurricane", 1.0f).get()}, -1).Clean());
  EXPECT_EQ(Narrow(weather->GetCurrentStateName()), "wet");
  // Without the weather manager the link is gone: the host's messages change nothing.
  EWeatherManager::Destroy();
  EXPECT_EQ(GetSessionWeather(), nullptr);
  EXPECT_TRUE(Receive({toSpecial.get()}, -1).Clean());
  weather = EWeatherManager::Create();
  EXPECT_NE(GetSessionWeather(), nullptr);
}

TEST_F(FreeplayWeather, AHostWithPeersTellsThemEveryChange) {
  AtTick(0);
  weather->Reset(1u);
  game->SetSessionKindValue(3);
  weather->SetStateByName(u"wet", 45.0f);
  WeatherValues& values = weather->PrepareSpecialState();
  values.hail = 0.5f;
  weather->StartSpecialState();
  std::vector<std::string> sent;
  float firstWind = 0.0f;
  for (const auto& event : game->GetEventQueue()) {
    const auto* record = dynamic_cast<const NetEventRecord*>(event.get());
    ASSERT_NE(record, nullptr);
    if (const auto* change = dynamic_cast<const Net::MPChangeWeatherEvent*>(&record->GetEvent())) {
      if (sent.empty()) firstWind = change->mWindDirection;
      sent.push_back("77 " + std::string(change->mState.GetText()));
    } else if (const auto* special = dynamic_cast<const Net::MPEnableSpecialWeatherEvent*>(&record->GetEvent())) {
      sent.push_back("78 " + std::to_string(WeatherValuesFromEvent(*special).hail));
    }
  }
  EXPECT_EQ(sent, (std::vector<std::string>{"77 wet", "78 0.500000", "77 SpecialState"}));
  EXPECT_FLOAT_EQ(firstWind, 45.0f);
}

// ---------------------------------------------------------------------------------------------
// The save record

// Writes the manager's record at the version into a file and reads it into the other manager.
class WeatherRecordFile {
 public:
  explicit WeatherRecordFile(const std::filesystem::path& folder) : mPath((folder / "weather.ksv").string()) {}
  ~WeatherRecordFile() { std::filesystem::remove(mPath); }
  bool Save(const EWeatherManager& from, int32_t version) {
    BLArchive out;
    if (!out.OpenWrite(mPath.c_str(), nullptr, 0, BLFM_WRITE)) return false;
    out.SetVersion(version);
    const bool saved = from.SerializeTo(out);
    return out.Close() && saved;
  }
  bool Load(EWeatherManager& into, int32_t version) {
    BLArchive in;
    if (!in.OpenRead(mPath.c_str(), nullptr, nullptr, BLFM_READ, false)) return false;
    in.SetVersion(version);
    return into.SerializeFrom(in);
  }
  // Keeps the first `bytes` bytes of the file.
  void Cut(std::uintmax_t bytes) { std::filesystem::resize_file(mPath, bytes); }
  std::uintmax_t Size() const { return std::filesystem::file_size(mPath); }
  const std::string& GetPath() const { return mPath; }

 private:
  std::string mPath;
};

TEST_F(FreeplayWeather, AGameSavedDuringTheSpecialStateFindsItsWayBack) {
  AtTick(0);
  weather->Reset(6u);
  AtTick(100);
  weather->SetStateByName(u"wet", 0.0f);
  AtTick(200);
  weather->PrepareSpecialState().hail = 0.9f;
  weather->StartSpecialState();
  AtTick(400);
  weather->Update();
  const int32_t remaining = weather->GetRemainingTicks();
  ASSERT_GT(remaining, 0);
  WeatherRecordFile file(folder);
  ASSERT_TRUE(file.Save(*weather, 295));

  // Another program: the same climate, no special record yet.
  EWeatherManager loaded;
  ASSERT_TRUE(Load(loaded, kClimate));
  ASSERT_TRUE(file.Load(loaded, 295));
  EXPECT_TRUE(loaded.IsSpecialStateHeld());
  EXPECT_EQ(Narrow(loaded.GetCurrentStateName()), "SpecialState");
  EXPECT_FLOAT_EQ(loaded.GetCurrentState()->values.hail, 0.9f);
  EXPECT_EQ(loaded.GetRemainingTicks(), remaining) << "the remaining ticks are kept";
  EXPECT_EQ(loaded.GetStartTick(), 200);
  EXPECT_FLOAT_EQ(loaded.GetRunningValues().hail, weather->GetRunningValues().hail);
  AtTick(1000000);
  loaded.Update();
  EXPECT_EQ(Narrow(loaded.GetCurrentStateName()), "SpecialState") << "still held";
  loaded.EndSpecialState();
  EXPECT_EQ(Narrow(loaded.GetCurrentStateName()), "wet") << "back to the saved state";

  // Saved without a special state: the current state's remaining ticks are kept as well.
  AtTick(500);
  weather->EndSpecialState();
  AtTick(700);
  const int32_t left = weather->GetRemainingTicks();
  ASSERT_TRUE(file.Save(*weather, 295));
  EWeatherManager plain;
  ASSERT_TRUE(Load(plain, kClimate));
  ASSERT_TRUE(file.Load(plain, 295));
  EXPECT_FALSE(plain.IsSpecialStateHeld());
  EXPECT_EQ(Narrow(plain.GetCurrentStateName()), "wet");
  EXPECT_EQ(plain.GetRemainingTicks(), left);
}

// A savegame restores the session's tick count after the freeplay record: the record is read
// while the tick count is still that of the game running before the load (later or earlier than
// the saved one), and the restore's finish measures the state against the restored count.
TEST_F(FreeplayWeather, ALoadMeasuresTheStateAgainstTheRestoredTickCount) {
  AtTick(0);
  weather->Reset(6u);
  AtTick(100);
  weather->SetStateByName(u"wet", 0.0f);
  AtTick(400);
  weather->Update();
  const int32_t remaining = weather->GetRemainingTicks();
  ASSERT_GT(remaining, 0);
  WeatherRecordFile file(folder);
  ASSERT_TRUE(file.Save(*weather, static_cast<int32_t>(RecordVersion::kSceneArchive)));
  for (const int32_t runningTick : {401, 7, 90000}) {
    SCOPED_TRACE(runningTick);
    EWeatherManager loaded;
    ASSERT_TRUE(Load(loaded, kClimate));
    AtTick(runningTick);
    ASSERT_TRUE(file.Load(loaded, static_cast<int32_t>(RecordVersion::kSceneArchive)));
    AtTick(400);
    loaded.FinishRestore();
    EXPECT_EQ(loaded.GetStartTick(), 100);
    EXPECT_EQ(loaded.GetRemainingTicks(), remaining);
    // A second finish changes nothing.
    AtTick(450);
    loaded.FinishRestore();
    EXPECT_EQ(loaded.GetRemainingTicks(), remaining - 50);
  }
}

TEST_F(FreeplayWeather, AnOlderRecordLoadsByNameWithADurationDrawnAfresh) {
  AtTick(0);
  weather->Reset(6u);
  AtTick(300);
  weather->SetStateByName(u"wet", 0.0f);
  WeatherRecordFile file(folder);
  ASSERT_TRUE(file.Save(*weather, 295));
  const std::uintmax_t newer = file.Size();
  ASSERT_TRUE(file.Save(*weather, 294));
  EXPECT_LT(file.Size(), newer) << "no held-state fields before 295";

  EWeatherManager loaded;
  ASSERT_TRUE(Load(loaded, kClimate));
  AtTick(1000);
  ASSERT_TRUE(file.Load(loaded, 294));
  EXPECT_EQ(Narrow(loaded.GetCurrentStateName()), "wet");
  EXPECT_EQ(loaded.GetStartTick(), 300);
  EXPECT_EQ(loaded.GetRemainingTicks(), 1500) << "\"wet\" lasts 30 minutes, drawn from the load on";

  // Saved in the special state by an older program: the name is unknown here, the initial state
  // takes its place.
  weather->PrepareSpecialState();
  weather->StartSpecialState();
  ASSERT_TRUE(file.Save(*weather, 294));
  EWeatherManager older;
  ASSERT_TRUE(Load(older, kClimate));
  ASSERT_TRUE(file.Load(older, 294));
  EXPECT_EQ(Narrow(older.GetCurrentStateName()), "clear");
  EXPECT_FALSE(older.IsSpecialStateHeld());
  const int32_t drawn = older.GetRemainingTicks();
  EXPECT_GE(drawn, 3000);
  EXPECT_LE(drawn, 9000);
}

// The wind direction drawn when the current state began goes with the record from 303: a load
// turns the wind towards it, not towards the climate's direction of the state (a loaded game's
// wind once blew elsewhere than the saved one's); an older record keeps the climate's. A
// direction that is no number is refused.
TEST_F(FreeplayWeather, TheRecordKeepsTheWindDirectionTheStateWasDrawnWith) {
  AtTick(0);
  weather->Reset(6u);
  AtTick(100);
  weather->SetStateByName(u"wet", 123.0f);
  WeatherRecordFile file(folder);
  const struct {
    int32_t version;
    bool kept;
  } cases[] = {{EWeatherManager::kTargetWindVersion, true}, {EWeatherManager::kTargetWindVersion - 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    ASSERT_TRUE(file.Save(*weather, c.version));
    EWeatherManager loaded;
    ASSERT_TRUE(Load(loaded, kClimate));
    const float climate = loaded.FindState(u"wet")->values.windDirection;
    ASSERT_NE(climate, 123.0f);
    ASSERT_TRUE(file.Load(loaded, c.version));
    EXPECT_EQ(Narrow(loaded.GetCurrentStateName()), "wet");
    EXPECT_FLOAT_EQ(loaded.GetCurrentState()->values.windDirection, c.kept ? 123.0f : climate);
  }
  // The direction is the record's last value.
  ASSERT_TRUE(file.Save(*weather, EWeatherManager::kTargetWindVersion - 1));
  const std::uintmax_t older = file.Size();
  ASSERT_TRUE(file.Save(*weather, EWeatherManager::kTargetWindVersion));
  ASSERT_EQ(file.Size(), older + 4);
  {
    std::fstream bytes(file.GetPath(), std::ios::in | std::ios::out | std::ios::binary);
    bytes.seekp(static_cast<std::streamoff>(older));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    bytes.write(reinterpret_cast<const char*>(&nan), sizeof nan);
  }
  EWeatherManager loaded;
  ASSERT_TRUE(Load(loaded, kClimate));
  console.Clear();
  EXPECT_FALSE(file.Load(loaded, EWeatherManager::kTargetWindVersion));
  EXPECT_TRUE(console.Printed("?weather record: the wind direction is not a number"));
}

TEST_F(FreeplayWeather, ADamagedRecordFailsAndChangesNothing) {
  AtTick(0);
  weather->Reset(6u);
  weather->SetStateByName(u"wet", 0.0f);
  WeatherRecordFile file(folder);
  ASSERT_TRUE(file.Save(*weather, 295));
  const std::uintmax_t size = file.Size();
  for (const std::uintmax_t keep : {size / 4, size / 2, size - 2}) {
    ASSERT_TRUE(file.Save(*weather, 295));
    file.Cut(keep);
    EWeatherManager loaded;
    ASSERT_TRUE(Load(loaded, kClimate));
    loaded.Reset(1u);
    console.Clear();
    EXPECT_FALSE(file.Load(loaded, 295)) << keep << " of " << size << " bytes";
    EXPECT_TRUE(console.Printed("?weather record cannot be read")) << keep;
    EXPECT_EQ(Narrow(loaded.GetCurrentStateName()), "clear") << keep;
  }
  // A value that is no number.
  {
    BLArchive out;
    ASSERT_TRUE(out.OpenWrite(file.GetPath().c_str(), nullptr, 0, BLFM_WRITE));
    out.WriteFloat(std::numeric_limits<float>::quiet_NaN());
    for (int i = 0; i < 40; ++i) out.WriteInt32(0);
    ASSERT_TRUE(out.Close());
    EWeatherManager loaded;
    EXPECT_FALSE(file.Load(loaded, 295));
  }
}

// ---------------------------------------------------------------------------------------------
// The controller's tick and record

TEST_F(FreeplayWeather, TheControllersTickRunsTheWeatherOutsideTheCampaign) {
  auto* campaign = new EFreeplay(FPM_CAMPAIGN);
  campaign->Tick();
  EXPECT_EQ(weather->GetCurrentState(), nullptr) << "the campaign sets its own weather";

  auto* controller = new EFreeplay(FPM_NEVERENDING);  // the session deletes the one before
  controller->Tick();
  EXPECT_EQ(Narrow(weather->GetCurrentStateName()), "clear") << "the first tick restarts the weather";
  EXPECT_NEAR(scene->mFog->GetIntensity(), 0.1f, 1e-5f) << "and applies it";
  weather->SetStateByName(u"wet", 0.0f);
  AtTick(600);  // past the blend of 500 ticks, within the 1500 ticks "wet" lasts
  controller->Tick();
  EXPECT_EQ(Narrow(weather->GetCurrentStateName()), "wet") << "no restart after the first tick";
  EXPECT_NEAR(scene->mRain->GetIntensity(), 0.8f, 1e-5f);

  // The controller's record carries the weather from 295 on, and not before.
  for (const int32_t version : {295, 293}) {
    AtTick(200000);
    weather->SetStateByName(u"snowy", 0.0f);
    WeatherRecordFile file(folder);
    BLArchive out;
    ASSERT_TRUE(out.OpenWrite(file.GetPath().c_str(), nullptr, 0, BLFM_WRITE));
    out.SetVersion(version);
    ASSERT_TRUE(controller->SerializeTo(out));
    ASSERT_TRUE(out.Close());
    weather->SetStateByName(u"clear", 0.0f);
    auto* loaded = new EFreeplay(FPM_NEVERENDING);
    BLArchive in;
    ASSERT_TRUE(in.OpenRead(file.GetPath().c_str(), nullptr, nullptr, BLFM_READ, false));
    in.SetVersion(version);
    ASSERT_TRUE(loaded->SerializeFrom(in)) << version;
    loaded->Tick();
    EXPECT_EQ(Narrow(weather->GetCurrentStateName()), version >= 295 ? "snowy" : "clear") << version;
    controller = loaded;
  }
}

TEST_F(FreeplayWeather, AClientsTickOnlyBlends) {
  auto* controller = new EFreeplay(FPM_NEVERENDING_MP);
  game->SetSessionKindValue(6);
  AtTick(0);
  controller->Tick();
  weather->SetStateByName(u"wet", 0.0f);
  AtTick(1000000);
  controller->Tick();
  EXPECT_EQ(Narrow(weather->GetCurrentStateName()), "wet");
  EXPECT_NEAR(scene->mRain->GetIntensity(), 0.8f, 1e-5f);
}

// ---------------------------------------------------------------------------------------------
// The shipped climate

std::u16string ShippedParameters() {
  std::ifstream file(ZUN_SOURCE_MEDIA "Tables/freeplayparameters.xml");
  std::stringstream text;
  text << file.rdbuf();
  return Widen(text.str());
}

TEST_F(FreeplayWeather, TheShippedClimateRunsTheSameWayTwiceUnderAFixedSeed) {
  const std::u16string shipped = ShippedParameters();
  BLXmlDocument document;
  document.Parse(shipped.c_str());
  const BLXmlElement* root = document.FirstChildElement();
  ASSERT_NE(root, nullptr);
  const BLXmlElement* climate = root->FirstChildElement("climate");
  ASSERT_NE(climate, nullptr);
  ASSERT_TRUE(weather->Load(*climate));
  for (const char16_t* name : {u"fair", u"light rain", u"heavy rain", u"thunderstorm", u"storm", u"snowstorm"})
    EXPECT_NE(weather->FindState(name), nullptr) << Narrow(name);
  EXPECT_EQ(Narrow(weather->GetInitialState()->name), "fair");

  // 20,000 ticks by night (clock speed 48), twice from the same seeds, each in a weather service
  // of its own (a service kept from game to game lets the wind drift on from its last state).
  scene->SetTimeSpeed(48);
  const auto run = [&] {
    EWeatherManager service;
    EXPECT_TRUE(service.Load(*climate));
    std::vector<std::string> log;
    BLSeedRand15(11);
    AtTick(0);
    service.Reset(20261217u);
    log.push_back("0 " + Narrow(service.GetCurrentStateName()));
    for (int32_t tick = 1; tick <= 20000; ++tick) {
      AtTick(tick);
      const WeatherState* before = service.GetCurrentState();
      service.Update();
      if (service.GetCurrentState() != before)
        log.push_back(std::to_string(tick) + " " + Narrow(service.GetCurrentStateName()) + " " +
                      std::to_string(static_cast<int>(service.GetCurrentState()->values.windDirection)));
    }
    return log;
  };
  const std::vector<std::string> first = run();
  const std::vector<std::string> second = run();
  EXPECT_EQ(first, second);
  EXPECT_GE(first.size(), 4u) << "the weather changed a few times";
}

}  // namespace
