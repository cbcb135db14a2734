// A unit's voice: the voice set and number its person or vehicle prototype gives, and its
// acknowledgements and cries through the game session's tables, with the game's own tables and
// generated voice sets on the loopback device.
#include "game/objects/unit_voice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "audio/soundsystem.h"
#include "audio/voice_responses.h"
#include "baselib/moddevice.h"
#include "game/objects/generic_object.h"
#include "game/objects/person_prototype.h"
#include "game/objects/vehicle_prototype.h"
#include "tests/audio/audio_test_support.h"

namespace {

// Checks which voice a prototype gives a unit and which recordings the unit then plays. The first
// test calls GetPrototypeVoice on bare prototypes; the second sends Unit objects through the
// command and reason calls and reads the outcome back from the sound registry. A fixed clock and
// random source make the chosen files predictable. The response tables are loaded in SetUp but
// answer nobody until the test passes them to SetSessionTables, because units speak through that
// shared static state.
class Unit final : public EGenericObject {
 public:
  explicit Unit(uint32_t kind, Prototype* prototype) : EGenericObject(kind, prototype) {}
};

class FakeVoiceHost final : public EVoiceResponseHost {
 public:
  float GetTime() const override { return time; }
  int GetTickNumber() const override { return tick; }
  // A constant 0 makes any random choice repeatable, which lets the tests name exact files such as
  // ack01.wav.
  int Random() override { return 0; }
  float time = 50.0f;
  // Differs from the 0 that SetUp stores as the last reason tick, so the first cry does not share
  // a tick with an earlier one.
  int tick = 3;
};

// The caller must keep the result alive as long as a Unit built on it, since the Unit receives
// only the bare pointer.
std::unique_ptr<PersonPrototype> Person(int gender, int voice) {
  auto prototype = std::make_unique<PersonPrototype>(BLWString(u"mod:Prototypes/Persons/"), BLWString(u"p"),
                                                     BLWString(u"p.zqp"));
  prototype->mGender = gender;
  prototype->mVoice = voice;
  return prototype;
}

TEST(UnitVoice, PrototypesGiveTheirGenderNameAndVoiceNumber) {
  struct Case {
    int gender;
    int voice;
    const char* set;  // null: no voice
  };
  // Genders 0 to 4 name a set, so 5 and -1 lie just outside both ends. The last case pairs the
  // valid gender 0 with voice -1: a negative number alone means no voice.
  const Case cases[] = {{0, 0, "Man"}, {1, 2, "Woman"}, {2, 1, "Kid"}, {3, 0, "Animal"}, {4, 0, "noGender"},
                        {5, 0, nullptr}, {-1, 0, nullptr}, {0, -1, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.gender) + " " + std::to_string(c.voice));
    const auto prototype = Person(c.gender, c.voice);
    UnitVoice voice;
    ASSERT_EQ(GetPrototypeVoice(prototype.get(), voice), c.set != nullptr);
    // A null set must not reach the std::string comparison below.
    if (c.set == nullptr) continue;
    EXPECT_EQ(std::string(voice.set.GetText()), c.set);
    EXPECT_EQ(voice.variant, c.voice);
  }
  // A vehicle speaks by its "Gender" and its "Sound" number.
  VehiclePrototype vehicle(BLWString(u"mod:Prototypes/Vehicles/"), BLWString(u"v"), BLWString(u"v.zqp"));
  vehicle.mGender = 1;
  vehicle.mSound = 2;
  UnitVoice voice;
  ASSERT_TRUE(GetPrototypeVoice(&vehicle, voice));
  EXPECT_EQ(std::string(voice.set.GetText()), "Woman");
  EXPECT_EQ(voice.variant, 2);
  // The gender still names a set here, so the refusal comes from the negative sound number alone.
  vehicle.mSound = -1;
  EXPECT_FALSE(GetPrototypeVoice(&vehicle, voice));
  // Other prototypes and none at all have no voice.
  Prototype plain(2, BLWString(u"mod:Prototypes/Objects/"), BLWString(u"o"), BLWString(u"o.zqp"));
  EXPECT_FALSE(GetPrototypeVoice(&plain, voice));
  EXPECT_FALSE(GetPrototypeVoice(nullptr, voice));
}

class UnitVoicePlay : public audiotest::AudioFixture {
 protected:
  void SetUp() override {
    AudioFixture::SetUp();
    mod_ = std::make_unique<FSDeviceMod>();  // "mod:" reads the data tree, as in the game
    ESoundSystem::Create()->Reset();
    ESoundSystem::SetSessionLink(&link_);
    EVoiceResponses::SetHost(&host_);
    EVoiceResponses::SetLastReasonTick(0);
    ASSERT_TRUE(commands_.LoadCommands(EVoiceResponses::kCommandFile));
    ASSERT_TRUE(screams_.LoadReasons(EVoiceResponses::kReasonFile));
  }
  void TearDown() override {
    // The tables, host and link are members registered by address, so they are unregistered before
    // the fixture dies. The sound system goes before the "mod:" device and the base fixture, the
    // reverse of SetUp.
    EVoiceResponses::SetSessionTables(nullptr, nullptr);
    EVoiceResponses::SetHost(nullptr);
    ESoundSystem::SetSessionLink(nullptr);
    ESoundSystem::Destroy();
    mod_.reset();
    AudioFixture::TearDown();
  }
  std::string Url(int handle) const {
    const ASample* sample = handle != 0 ? ASoundRegistry::Get()->GetSample(handle) : nullptr;
    // The narrow text belongs to a temporary that lives until the returned string has copied it.
    // Handle 0 or a missing sample gives an empty string.
    return sample != nullptr ? sample->GetUrl().ToNarrow().GetText() : "";
  }
  // The files the registry holds, in slot order.
  std::vector<std::string> Playing() const {
    std::vector<std::string> urls;
    for (int i = 0; i < ASoundRegistry::kSlotCount; ++i)
      if (const ASample* sample = ASoundRegistry::Get()->GetSlot(i).sample) urls.emplace_back(sample->GetUrl().ToNarrow().GetText());
    return urls;
  }

  std::unique_ptr<FSDeviceMod> mod_;
  audiotest::FakeSoundSession link_;
  FakeVoiceHost host_;
  EVoiceResponses commands_;
  EVoiceResponses screams_;
};

TEST_F(UnitVoicePlay, UnitsSpeakThroughTheSessionsTablesInTheirVoiceSet) {
  const auto woman = Person(1, 0);
  const auto kid = Person(2, 3);  // recordings only in folder 0
  const auto mute = Person(0, -1);
  Unit speaker(AK_PERSON, woman.get());
  Unit child(AK_PERSON, kid.get());
  Unit silent(AK_PERSON, mute.get());
  // Away from the origin, so that the position check on the cry cannot pass on a zero default.
  child.mPosition = eng::Vec3{100.0f, 200.0f, 0.0f};

  // Without the session's tables nobody speaks.
  EXPECT_FALSE(PlayUnitCommandResponse(speaker, u"select"));
  EXPECT_EQ(PlayUnitReasonResponse(child, u"injured"), 0);
  EXPECT_TRUE(Playing().empty());

  EVoiceResponses::SetSessionTables(&commands_, &screams_);
  EXPECT_TRUE(PlayUnitCommandResponse(speaker, u"select"));
  EXPECT_EQ(Playing(), (std::vector<std::string>{"mod:/Audio/fx/voices/Woman/0/ack01.wav"}));
  // The tables are set by now, so only the voice number -1 can silence this unit; the unchanged
  // count of 1 shows that no sample was added.
  EXPECT_FALSE(PlayUnitCommandResponse(silent, u"Move"));
  EXPECT_EQ(Playing().size(), 1u);

  const int cry = PlayUnitReasonResponse(child, u"INJURED");
  ASSERT_GT(cry, 0);
  // The prototype asks for number 3, yet the file comes from folder 0, the only one with
  // recordings for this set.
  EXPECT_EQ(Url(cry), "mod:/Audio/fx/voices/Kid/0/scream01.wav");
  const ASample* sample = ASoundRegistry::Get()->GetSample(cry);
  ASSERT_NE(sample, nullptr);
  eng::Vec3 at;
  ASSERT_TRUE(sample->GetPosition(at));
  EXPECT_EQ(at, child.mPosition);

  // A table going away is no longer the session's.
  {
    // One table takes both roles, so the end of this scope must clear both static pointers, or
    // they would point at a destroyed object.
    EVoiceResponses temporary;
    EVoiceResponses::SetSessionTables(&temporary, &temporary);
  }
  EXPECT_EQ(EVoiceResponses::GetCommandVoices(), nullptr);
  EXPECT_EQ(EVoiceResponses::GetScreamVoices(), nullptr);
}

}  // namespace
