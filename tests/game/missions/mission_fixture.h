// The fixture the mission tests share: a scene built in code with named game objects and
// triggers, the game session over it (20 ticks a second) with a recording session host and
// console, and a mission that records the hooks it hears of.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/missions/mission.h"
#include "game/objects/generic_object.h"
#include "game/session/session_host.h"
#include "tests/support/recording_console.h"

class EScene;
class Game;
class Trigger;

namespace missiontest {

// A named game object of a kind that answers the civil and role questions from its fields.
class NamedUnit : public EGenericObject {
 public:
  explicit NamedUnit(uint32_t kind) : EGenericObject(kind) {}
  bool IsCivil() const override { return civil; }
  int GetRoleType() const override { return role; }
  bool civil = false;
  int role = 0;
};

// Records the result screens and the campaign switches the session asks for.
class RecordingSessionHost final : public SessionHost {
 public:
  double GetTimerSeconds() const override { return seconds; }
  void ShowMissionResult(int result) override { results.push_back(result); }
  void LoadCampaignMission(int mission, bool hudFlag) override {
    (void)hudFlag;
    campaignLoads.push_back(mission);
  }
  double seconds = 10.0;
  std::vector<int> results;
  std::vector<int> campaignLoads;
};

// A mission that logs the hooks the tests reach ("trigger:T:name", "ignited:name", ...).
class RecordingMission : public EMission {
 public:
  ~RecordingMission() override;
  void OnTrigger(const char* triggerName, EGenericObject* object) override;
  bool OnObjectIgnited(EGenericObject* object) override;
  bool OnObjectExtinguished(EGenericObject* object) override;
  bool IsDeselectionAllowed(EGenericObject* unit, int player) override;
  void OnCollision(EGenericObject* first, EGenericObject* second, const eng::Vec4& point, const eng::Vec4& normal,
                   float force) override;
  void UpdateTriggers() override;
  int32_t UpdateObjectives() override;
  void OnPersonArrived(EPerson* person) override;
  void UpdateCutscene() override { ++cutsceneFrames; }

  // The objectives' answer; a request to end made from inside UpdateObjectives when set.
  int32_t objectives = 0;
  bool endFromObjectives = false;
  bool endLoadsMap = false;
  int objectiveCalls = 0;
  int triggerUpdates = 0;
  int cutsceneFrames = 0;
  std::vector<std::string> calls;
  // Set false by the destructor when given.
  bool* alive = nullptr;
};

class MissionFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A game object of the kind standing at the point with a 20-unit box, added to the scene.
  NamedUnit* AddUnit(uint32_t kind, const char* name, float x, float y);
  // An enabled trigger of the scene over the square (x, y, size) with the filter bits.
  Trigger* AddTrigger(const char* name, int32_t filterBits, float x, float y, float size);
  // Makes a recording mission the session's running mission (the session owns it).
  RecordingMission* StartRecordingMission();
  // Runs simulation ticks of the session (one 1/20 s frame each); answers how many ran.
  int RunTicks(int ticks);
  // Whether a console line contains the text.
  bool Printed(const std::string& text);

  testsupport::RecordingConsole console_;
  RecordingSessionHost host_;
  std::unique_ptr<EScene> scene_;
  std::unique_ptr<Game> game_;
};

}  // namespace missiontest
