// The fixture of the sandbox and player tests: the mission fixture's scene and session with a
// session host that records hints and result screens, recording achievements, the hand-driven
// keyboard, and the mission scripts registered with the factory.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "game/missions/mission_achievements.h"
#include "game/objects/person_prototype.h"
#include "tests/game/missions/mission_fixture.h"

class EMissionSandbox;
class EPerson;
class FakeInputBackend;

namespace missiontest {

class SandboxSessionHost final : public SessionHost {
 public:
  double GetTimerSeconds() const override { return seconds; }
  void ShowMissionResult(int result) override { results.push_back(result); }
  void PlaySupervisorHint(const BLWString& textId, const BLWString& voiceFile) override;
  double seconds = 10.0;
  std::vector<int> results;
  std::vector<std::string> hints;
};

class SandboxAchievements final : public MissionAchievements {
 public:
  bool IsAchieved(int32_t index) const override { return index == 0 && unlocked; }
  void Unlock(int32_t index) override;
  void ShowPopup(int32_t index) override;
  std::vector<std::string> calls;
  bool unlocked = false;
};

class SandboxFixture : public MissionFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A person of a civilian prototype named as given.
  EPerson* AddPerson(const char* name);
  // The sandbox made by the factory as the session's running mission, started.
  EMissionSandbox* Start();
  // The first update of a run of ticks: it takes the clock's start and runs no tick.
  void BeginTicks();
  // One frame: the keyboard polls, then one simulation tick.
  void Tick();
  // Simulation ticks with the keys held, released after them.
  void Hold(std::initializer_list<int> codes, int ticks);
  float Rain() const;

  SandboxSessionHost sandboxHost;
  SandboxAchievements achievements;
  FakeInputBackend* keys = nullptr;
  std::vector<std::unique_ptr<PersonPrototype>> prototypes;
};

}  // namespace missiontest
