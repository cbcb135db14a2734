// EMissionSandbox: the mission of factory number 0, a test bed for the mission framework. It
// never ends by itself, shows fixed objectives and texts, passes every open-house target check,
// always has the fire-fighting plane ready, and gives developers hot keys, polled every tick
// while held:
//   F1 / F2              the rain's intensity down / up by 0.02 (between 0 and 1)
//   F3                   every object named "ToExplode" explodes
//   Shift+Ctrl+F1 to F5  a cut scene to the camera point "cam1" to "cam5"
//   Shift+Ctrl+Space     ends the cut scene
//   Shift+Ctrl+F6        plays the hint "HINT_M01_04"
// The plain keys act only without Shift+Ctrl held, so that a camera key does not also change the
// weather. Issuing "GetShears" unlocks achievement 0 with its popup. It keeps no save data of its
// own. Main thread only.
#pragma once

#include <cstdint>

#include "game/missions/mission.h"

class EMissionSandbox : public EMission {
 public:
  static constexpr int32_t kMissionNumber = 0;
  static constexpr const char* kTuningFile = "missionSandbox.xml";
  static constexpr const char* kObjectives[5] = {"M03_OBJECTIVE_01", "M03_OBJECTIVE_02", "M03_OBJECTIVE_03",
                                                 "M03_OBJECTIVE_04", "M03_OBJECTIVE_05"};
  static constexpr const char* kExplodeName = "ToExplode";
  static constexpr const char* kCameraPoints[5] = {"cam1", "cam2", "cam3", "cam4", "cam5"};
  static constexpr const char* kTestHint = "HINT_M01_04";
  static constexpr const char* kShearsCommand = "GetShears";
  static constexpr int32_t kShearsAchievement = 0;
  // The change of the rain's intensity per tick that F1 or F2 is held.
  static constexpr float kRainStep = 0.02f;
  // The game key codes of the hot keys.
  static constexpr int kKeyF1 = 172;
  static constexpr int kKeySpace = 94;

  EMissionSandbox();

  void StartMission() override;
  void Tick() override;
  int32_t UpdateObjectives() override { return 0; }
  BLWString GetFailReasonText() override;
  BLWString GetSupervisorFailText() override;
  BLWString GetSupervisorResultText(float personsRating, float damageRating, float timeRating, float totalRating,
                                    float minutes, int32_t points, int32_t medal) override;
  bool OverrideCommandCheck(bool& result, EGenericObject* target) override;
  void OnAfterCommand(const char* command, EGenericObject* unit, EGenericObject* target) override;
  bool IsFirePlaneReady() override { return true; }

 private:
  // One tick's hot keys: the weather, the explosions, the camera points and the hint.
  void PollKeys();
  void StepRain(float delta);
  void ExplodeMarkedObjects();
  void PlayCameraPoint(int index);

  // Set to 0 by the constructor and read by nothing.
  int32_t mReserved = 0;
};
