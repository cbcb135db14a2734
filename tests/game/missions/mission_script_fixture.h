// The set-up the campaign missions' tests share on top of MissionFixture: the unit and zone
// classes registered, the commands the units offer named, the missions' creators registered, the
// music player made and savegames written to plain files; persons and vehicles made from
// prototypes of their own; a mission's record written to and read from a file.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "game/missions/mission_achievements.h"
#include "game/missions/mission_host.h"
#include "game/session/session_host.h"
#include "tests/game/missions/mission_fixture.h"

class ECommandRegistry;
class EPerson;
class EVehicle;
class FSDeviceLocal;
class PersonPrototype;
class VehiclePrototype;

namespace missiontest {

// Records the achievements a mission unlocks and the popups it shows; `popup` is the answer to
// whether one still shows.
class RecordingAchievements final : public MissionAchievements {
 public:
  bool IsAchieved(int32_t index) const override;
  void Unlock(int32_t index) override { unlocked.push_back(index); }
  void ShowPopup(int32_t index) override { popups.push_back(index); }
  bool IsPopupShown() const override { return popup; }
  std::vector<int32_t> unlocked;
  std::vector<int32_t> popups;
  bool popup = false;
};

// A session host for the tests: ten seconds on its clock, and the supervisor's hints and queued
// messages recorded by their text names.
class RecordingHintHost final : public SessionHost {
 public:
  double GetTimerSeconds() const override { return 10.0; }
  void PlaySupervisorHint(const BLWString& textId, const BLWString& voiceFile) override;
  void QueueSupervisorMessage(const BLWString& name) override;
  std::vector<std::string> hints;
  std::vector<std::string> messages;
};

// A mission host for the tests: the mission made is the game's, and the vehicles it dispatches,
// the supervisor messages it queues and the progress pages it shows are recorded.
class RecordingProgressHost final : public MissionHost {
 public:
  void OnMissionCreated(EMission* mission) override;
  EMission* GetCurrentMission() const override;
  void DispatchVehicleOfType(int32_t vehicleType) override { dispatched.push_back(vehicleType); }
  void QueueSupervisorMessage(const BLWString& name) override;
  void ShowOstrelProgress(int32_t stage) override { progressPages.push_back(stage); }
  int Dispatched(int32_t type) const;
  int Messages(const char* name) const;
  std::vector<int32_t> dispatched;
  std::vector<std::string> messages;
  std::vector<int32_t> progressPages;
};

class MissionScriptFixture : public MissionFixture {
 protected:
  MissionScriptFixture();
  ~MissionScriptFixture() override;

  // After MissionFixture::SetUp (and the test's own session host): the classes, the commands of
  // the names, the missions' creators, the music player and the plain-file device.
  void SetUpScripts(std::initializer_list<const char*> commandNames);
  // Before MissionFixture::TearDown: the game and the scene go, the creators of the mission
  // number and of the freeplay controller are taken back, and what SetUpScripts made is gone.
  void TearDownScripts(int32_t missionNumber);

  // A person of the role (PRT_...) named `name`.
  EPerson* AddPerson(const char* name, int32_t role);
  // A vehicle of the function type named `name`, with seats for passengers and transports.
  EVehicle* AddVehicle(const char* name, int32_t type, int32_t passengers = 0, int32_t transports = 0);

  // The mission's record in the current archive version, written to or read from the file.
  static bool Save(EMission& mission, const std::string& file);
  static bool Load(EMission& mission, const std::string& file);

  std::unique_ptr<FSDeviceLocal> device;
  std::unique_ptr<ECommandRegistry> commands;
  std::vector<std::unique_ptr<PersonPrototype>> prototypes;
  std::vector<std::unique_ptr<VehiclePrototype>> vehiclePrototypes;
};

}  // namespace missiontest
