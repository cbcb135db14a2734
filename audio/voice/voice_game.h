// What voice control asks of the game: the scene (voice grid, voice locations, selection,
// vehicles, pause, camera), the game session (commands, vehicle order placement, the running
// mission, the unit catalogue), the HUD windows (order menu, vehicle information, trans-evac menu,
// navigator, radar, base window) and the speaker that plays the spoken acknowledgements.
//
// Voice control lives in the audio layer, below all of these, so each is one small interface with
// a do-nothing default installed from the start (`SetVoice...(nullptr)` brings it back). The
// application installs its own objects as the subsystems exist; tests install recording fakes.
// The default speaker plays through the sound front end (`ESoundSystem`) when it exists.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math.h"

// What the local selection is, as voice control sees it.
struct VoiceSelection {
  int count = 0;                 // objects selected
  bool singleVehicle = false;    // exactly one object, and it is a vehicle
  int32_t vehicleId = 0;         // that vehicle's identifier
  int vehicleNumber = 0;         // its vehicle number
  int gender = 0;                // its prototype's "Gender" (voice folder of its radio answers)
  bool localPlayerUnit = false;  // it belongs to the local player
};

// A vehicle of the scene: its identifier and its vehicle number.
struct VoiceVehicle {
  int32_t id = 0;
  int number = 0;
};

// The scene camera as a camera move needs it: its position and its four orientation values,
// with the alternative second value used near the map's edge.
struct VoiceCamera {
  eng::Vec3 position;
  float a = 0.0f;
  float b = 0.0f;
  float c = 0.0f;
  float d = 0.0f;
  float b2 = 0.0f;
};

class VoiceScene {
 public:
  virtual ~VoiceScene() = default;
  // The centre of the voice grid cell (column and row from 1) on the terrain, w left as given;
  // false outside the grid.
  virtual bool GetVoiceCellPosition(int column, int row, eng::Vec4& position);
  // The position of the first voice location in name order with the identifier; false when none.
  virtual bool FindVoiceLocation(int32_t identifier, eng::Vec4& position);
  virtual VoiceSelection GetSelection();
  // Every vehicle of the scene in ascending identifier order.
  virtual void GetVehicles(std::vector<VoiceVehicle>& vehicles);
  virtual void DeselectAll() {}
  virtual void SelectVehicle(int32_t id) { (void)id; }
  virtual bool IsPaused() { return false; }
  // False when there is no scene camera.
  virtual bool GetCamera(VoiceCamera& camera);
  // The distance from the point to the edges of the map's outer boundary.
  virtual float GetDistanceToOuterBoundary(const eng::Vec3& point);
  virtual void ClearCameraMoves() {}
  // Queues a camera move to `target` with the orientation values, the duration in seconds and
  // the two further values of a move.
  virtual void AddCameraMove(const eng::Vec3& target, const eng::Vec4& orientation, float duration, int flag1,
                             int flag2);
};

class VoiceSession {
 public:
  virtual ~VoiceSession() = default;
  // Finds the command by name in the command registry (false when it has none), makes the
  // position (when given) the command panel's target position and issues the command with the
  // target object (0 for none) and the flag.
  virtual bool IssueCommand(const char* name, int32_t targetId, const eng::Vec4* position, int flag);
  // Places the vehicle order that waits for its target position there.
  virtual bool PlaceOrder(const eng::Vec4& position);
  // Abandons a vehicle order that is waiting for its target position.
  virtual void CancelOrderPlacement() {}
  virtual bool IsOrderPlacementWaiting() { return false; }
  virtual bool IsOrderMenuLocked() { return false; }
  virtual bool IsCutScene() { return false; }
  virtual bool HasRunningMission() { return false; }
  virtual bool IsMissionInputLocked() { return false; }
  // A freeplay game, and its freeplay mode.
  virtual bool IsFreeplay() { return false; }
  virtual int GetFreeplayMode() { return 0; }
  // The unit catalogue knows a vehicle unit of that name and it is available in this game.
  virtual bool IsVehicleUnitAvailable(const char* unitName);
};

// The order menu's four vehicle browsers, by department.
enum VoiceDepartment { VD_FIRE = 0, VD_POLICE = 1, VD_AMBULANCE = 2, VD_THW = 3 };

class VoiceHud {
 public:
  virtual ~VoiceHud() = default;
  // The order menu's vehicle browser of the department.
  virtual bool IsBrowserShown(int department);
  virtual void SelectBrowserUnit(int department, const char* unitName);
  virtual void CloseBrowsers() {}
  // The vehicle information window (the vehicle being ordered: crew and equipment).
  virtual bool IsVehicleInfoShown() { return false; }
  virtual bool VehicleInfoAcceptsInput() { return true; }
  // Sends its order at once, or so that it waits for a target position.
  virtual bool SendVehicleOrder(bool waitForTarget);
  virtual void CloseVehicleInfo() {}
  virtual bool VehicleInfoHasCrewType(const char* crewName);
  virtual bool AddCrew(const char* crewName);
  virtual bool RemoveCrew(const char* crewName);
  // The trans-evac menu.
  virtual bool IsTransEvacShown() { return false; }
  virtual void TransEvacSelectDepartment(const char* tabLabel) { (void)tabLabel; }
  virtual bool TransEvacOffersUnit(const char* unitName);
  virtual bool TransEvacAddVehicle(const char* unitName);
  virtual bool TransEvacRemoveVehicle(const char* unitName);
  virtual bool TransEvacAddPersonnel(const char* unitName);
  virtual bool TransEvacRemovePersonnel(const char* unitName);
  virtual void TransEvacSendTeam() {}
  // The navigator.
  virtual void SetOrderPlacement(bool on) { (void)on; }
  virtual void OpenMenu() {}
  virtual void OpenOrderMenu(int department) { (void)department; }
  // The radar's stored camera positions (0 to 2).
  virtual bool RecallCameraPosition(int slot);
  virtual bool StoreCameraPosition(int slot);
  virtual bool DeleteCameraPosition(int slot);
  // The base HUD window: open (its open state 2), and sliding it closed.
  virtual bool IsBaseWindowOpen() { return false; }
  virtual void SlideBaseWindowClosed() {}
};

class VoiceSpeaker {
 public:
  virtual ~VoiceSpeaker() = default;
  // One sample, 2D, local, not looping.
  virtual void Play(const char16_t* url);
  // Two to four samples one after another, the first first (null ends the list).
  virtual void PlaySequence(const char16_t* first, const char16_t* second, const char16_t* third = nullptr,
                            const char16_t* fourth = nullptr);
};

void SetVoiceScene(VoiceScene* scene);
void SetVoiceSession(VoiceSession* session);
void SetVoiceHud(VoiceHud* hud);
void SetVoiceSpeaker(VoiceSpeaker* speaker);
VoiceScene& GetVoiceScene();
VoiceSession& GetVoiceSession();
VoiceHud& GetVoiceHud();
VoiceSpeaker& GetVoiceSpeaker();
