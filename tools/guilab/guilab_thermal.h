// guilab's demonstrations of the drone's thermal camera and the supervisor window, each in the
// whole in-game HUD on a game session without a map:
// --demo thermal: a freeplay HUD over a small scene of generated models: a police drone filming
//   500 units above a street with civilians and a patrol car. The drone takes off on the tenth
//   frame; the thermal-view page then opens by itself at the right edge and shows the heat
//   picture, which fades in over a second.
// --demo supervisor: a mission HUD whose supervisor window plays the general message video
//   ("video/international_01.ogv") without a voice; the window slides in at the lower right.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GuilabThermalModels;
class EScene;
class Game;
class PersonPrototype;
class SessionHost;
class VehiclePrototype;

class GuilabThermalDemo {
 public:
  GuilabThermalDemo();
  ~GuilabThermalDemo();
  // "thermal" or "supervisor"; false for another kind or when the HUD cannot be made.
  bool Build(const std::string& kind);
  // Once per frame: the drone takes off and films a few frames after the start.
  void Update();
  // Ends the HUD, the scene and the session (after the manager was deactivated).
  void Destroy();

 private:
  bool BuildThermalScene();

  std::unique_ptr<SessionHost> mHost;
  std::unique_ptr<Game> mGame;
  std::unique_ptr<GuilabThermalModels> mModels;
  std::unique_ptr<EScene> mScene;
  std::vector<std::unique_ptr<PersonPrototype>> mPersons;
  std::vector<std::unique_ptr<VehiclePrototype>> mVehicles;
  int32_t mDroneId = -1;
  int mFrames = 0;
  bool mBuilt = false;
};
