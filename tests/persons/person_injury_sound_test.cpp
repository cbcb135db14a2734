// The injured persons' sounds through the program's own path: the sound registry on the
// loopback device, the game's cry table and the generated recordings. A dog that is shot yelps
// with "dog03.wav"; injured persons moan into the game session's three slots, and a fourth stays
// silent while three moans are still heard.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/registry.h"
#include "audio/manager.h"
#include "audio/soundsystem.h"
#include "audio/voice_responses.h"
#include "baselib/moddevice.h"
#include "baselib/rand15.h"
#include "game/objects/person_prototype.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "tests/audio/audio_test_support.h"

namespace {

class Session : public SceneGameSession {
 public:
  bool Exists() const override { return true; }
  int GetSessionKind() const override { return 1; }
  float GetTickLength() const override { return 0.05f; }
};

class FakeVoiceHost final : public EVoiceResponseHost {
 public:
  float GetTime() const override { return 50.0f; }
  int GetTickNumber() const override { return ++tick; }
  int Random() override { return 0; }
  mutable int tick = 3;
};

class PersonInjurySound : public audiotest::AudioFixture {
 protected:
  void SetUp() override {
    AudioFixture::SetUp();
    mod_ = std::make_unique<FSDeviceMod>();
    ESoundSystem::Create()->Reset();
    ESoundSystem::SetSessionLink(&link_);
    EVoiceResponses::SetHost(&host_);
    EVoiceResponses::SetLastReasonTick(0);
    ASSERT_TRUE(screams_.LoadReasons(EVoiceResponses::kReasonFile));
    EVoiceResponses::SetSessionTables(nullptr, &screams_);
    BLSeedRand15(3);
    SetSceneGameSession(&session_);
    EPerson::RegisterClass();
    scene_ = std::make_unique<EScene>(false);
    // The whole map is in view.
    const float h = 16000.0f;
    scene_->mGrid.UpdateVisibleArea({-h, -h, 0, 1}, {h, -h, 0, 1}, {h, h, 0, 1}, {-h, h, 0, 1});
  }
  void TearDown() override {
    scene_.reset();
    SetSceneGameSession(nullptr);
    EVoiceResponses::SetSessionTables(nullptr, nullptr);
    EVoiceResponses::SetHost(nullptr);
    ESoundSystem::SetSessionLink(nullptr);
    ESoundSystem::Destroy();
    mod_.reset();
    AudioFixture::TearDown();
  }
  EPerson* Add(PersonPrototype& prototype, const eng::Vec3& at) {
    auto* person = static_cast<EPerson*>(scene_->AddActor(new EPerson(&prototype), false));
    person->mPosition = at;
    return person;
  }
  std::vector<std::string> Playing() const {
    std::vector<std::string> urls;
    for (int i = 0; i < ASoundRegistry::kSlotCount; ++i)
      if (const ASample* sample = ASoundRegistry::Get()->GetSlot(i).sample)
        urls.emplace_back(sample->GetUrl().ToNarrow().GetText());
    return urls;
  }
  static std::unique_ptr<PersonPrototype> Prototype(int32_t role, int32_t gender, int32_t voice, int32_t kind) {
    auto prototype = std::make_unique<PersonPrototype>(BLWString(u"mod:Prototypes/Persons/"), BLWString(u"p"),
                                                       BLWString(u"p.zqp"));
    prototype->mRole = role;
    prototype->mGender = gender;
    prototype->mVoice = voice;
    prototype->mAnimalRole = kind;
    return prototype;
  }

  std::unique_ptr<FSDeviceMod> mod_;
  audiotest::FakeSoundSession link_;
  FakeVoiceHost host_;
  EVoiceResponses screams_;
  Session session_;
  std::unique_ptr<EScene> scene_;
};

TEST_F(PersonInjurySound, AShotDogYelpsFromTheGeneratedSample) {
  auto dog = Prototype(PRT_ANIMAL, 3, 0, EPerson::kDogAnimalKind);
  EPerson* person = Add(*dog, {100.0f, 0.0f, 0.0f});
  person->AddInjury(IR_SHOT, 50.0f, -1, true);
  EXPECT_EQ(person->mInjuryState, 0);
  EXPECT_EQ(Playing(), std::vector<std::string>{"mod:/Audio/FX/Animals/dog03.wav"});
}

TEST_F(PersonInjurySound, AFourthMoanWaitsWhileThreeAreHeard) {
  auto man = Prototype(PRT_CIVILIAN, 0, 0, 0);
  std::vector<EPerson*> injured;
  for (int i = 0; i < 4; ++i) {
    EPerson* person = Add(*man, {300.0f * static_cast<float>(i), 0.0f, 0.0f});
    person->AddInjury(IR_SHOT, 5000.0f, -1, true);
    injured.push_back(person);
  }
  ASSERT_TRUE(Playing().empty());  // shots make no cry of collapse
  for (EPerson* person : injured) {
    person->mVoiceInterval = 0.01f;
    person->mVoiceClock += 0.05f;  // the tick's step of the voice clock
    person->UpdateInjury();
  }
  // Three moans play, each in a slot of the session; the fourth person still waits.
  EXPECT_EQ(Playing().size(), 3u);
  for (int handle : session_.mMoanSlots) EXPECT_NE(handle, 0);
  EXPECT_GT(injured[3]->mVoiceClock, 0.0f);
  // Once the moans have ended the fourth is heard.
  Run(3.0);
  injured[3]->mVoiceClock += 0.05f;
  injured[3]->UpdateInjury();
  EXPECT_EQ(injured[3]->mVoiceClock, 0.0f);
  bool slotTaken = false;
  for (int handle : session_.mMoanSlots)
    if (handle != 0 && ASoundRegistry::Get()->IsSampleAudible(handle, 0.0f, 0.0f, 0.0f)) slotTaken = true;
  EXPECT_TRUE(slotTaken);
}

}  // namespace
