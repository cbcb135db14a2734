/*
 * Drives mission scripts by hand: the session clock, the keyboard and the recorded hints and
 * achievements belong to the test. SetUp installs the hosts and the input before it registers the
 * scripts, and TearDown drops the game before it takes them away. In between a test adds persons,
 * calls Start and runs frames through Hold, which calls BeginTicks once and Tick for each frame.
 */
#include "tests/game/missions/sandbox_fixture.h"

#include <utility>

#include "game/missions/mission_factory.h"
#include "game/mission_scripts/mission_sandbox.h"
#include "game/mission_scripts/mission_scripts.h"
#include "game/objects/person_prototype.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/weather.h"
#include "game/session/game.h"
#include "input/fake_backend.h"
#include "input/inputmgr.h"

namespace missiontest {

void SandboxSessionHost::PlaySupervisorHint(const BLWString& textId, const BLWString& voiceFile) {
  (void)voiceFile;
  hints.push_back(textId.ToNarrow().GetText());
}

void SandboxAchievements::Unlock(int32_t index) {
  calls.push_back("unlock:" + std::to_string(index));
  unlocked = true;
}

void SandboxAchievements::ShowPopup(int32_t index) { calls.push_back("popup:" + std::to_string(index)); }

void SandboxFixture::SetUp() {
  MissionFixture::SetUp();
  SetSessionHost(&sandboxHost);
  SetMissionAchievements(&achievements);
  EPerson::RegisterClass();
  auto backend = std::make_unique<FakeInputBackend>();
  // The pointer is taken before the move, because InitInput owns the backend afterwards and the
  // test still has to press keys.
  keys = backend.get();
  ASSERT_TRUE(InitInput(false, std::move(backend)));
  RegisterMissionScripts();
}

void SandboxFixture::TearDown() {
  game_.reset();
  RegisterMissionCreator(EMissionSandbox::kMissionNumber, nullptr);
  DeInitInput();
  SetMissionAchievements(nullptr);
  MissionFixture::TearDown();
}

EPerson* SandboxFixture::AddPerson(const char* name) {
  auto prototype = std::make_unique<PersonPrototype>(BLWString(u"Persons"), BLWString(u"test"), BLWString(u"test.zqp"));
  prototype->mRole = 1;
  auto* person = static_cast<EPerson*>(scene_->AddActor(new EPerson(prototype.get()), false));
  person->SetName(BLString(name).ToWide());
  // The person was built on a raw pointer, so the fixture keeps the prototype alive past this
  // call.
  prototypes.push_back(std::move(prototype));
  return person;
}

EMissionSandbox* SandboxFixture::Start() {
  auto* mission = static_cast<EMissionSandbox*>(CreateMission(EMissionSandbox::kMissionNumber));
  EXPECT_NE(mission, nullptr);
  EXPECT_EQ(game_->GetMission(), mission);
  if (mission != nullptr) mission->StartMission();
  return mission;
}

void SandboxFixture::BeginTicks() {
  game_->SetTickTime(0.0f);
  game_->Update(true);
}

void SandboxFixture::Tick() {
  UpdateInput();
  // The clock moves by one tick's length before the update: 10.0 becomes 10.05, and the update
  // runs one tick.
  sandboxHost.seconds += 0.05;
  game_->Update(true);
}

void SandboxFixture::Hold(std::initializer_list<int> codes, int ticks) {
  const int32_t before = game_->GetTickCount();
  BeginTicks();
  for (int code : codes) keys->SetKey(code, true);
  for (int i = 0; i < ticks; ++i) Tick();
  EXPECT_EQ(game_->GetTickCount() - before, ticks);
  for (int code : codes) keys->SetKey(code, false);
  // One more poll lets the input see the releases without running a tick.
  UpdateInput();
}

float SandboxFixture::Rain() const { return scene_->mRain->GetIntensity(); }

}  // namespace missiontest
