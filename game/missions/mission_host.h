// What a mission asks of the game around it: the session that keeps the running mission, the
// in-game interface (money display, navigator, game-speed window, derrick page), the sound
// registry (voice files), the clock's tick length and the vehicles that start with the map.
// The mission library stands below the game, so the game session installs its own host; the
// default does nothing, answers "no sound playing" and a tick of 1/20 s, so that a mission built
// without a session (tests, tools) still works. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "baselib/blstring.h"

class Actor;
class EGenericObject;
class EMission;
class EPerson;

class MissionHost {
 public:
  virtual ~MissionHost() = default;

  // --- The session ---
  // A new mission was constructed: the session makes it its running mission (deleting the one
  // it replaces) and forgets its cached result.
  virtual void OnMissionCreated(EMission* mission) { (void)mission; }
  // The session's running mission, null without one.
  virtual EMission* GetCurrentMission() const { return nullptr; }
  // The length of the current simulation tick in seconds (the named timers advance by it).
  virtual float GetTickLength() const { return 0.05f; }

  // --- The in-game interface ---
  // Shows the money; answers what the display answers (0 without one).
  virtual int32_t RefreshMoneyDisplay(int32_t money) {
    (void)money;
    return 0;
  }
  // The navigator's countdown text ("00:01:30").
  virtual void SetNavigatorCountdown(const char* text) { (void)text; }
  // The navigator's target (three values passed on as given).
  virtual void SetNavigatorTarget(float x, float y, float z) {
    (void)x;
    (void)y;
    (void)z;
  }
  virtual void RefreshGameSpeedWindow() {}
  // The derrick progress page: closed, or shown with the percentage.
  virtual void CloseDerrickPage() {}
  virtual void ShowDerrickProgress(int32_t percent) { (void)percent; }
  // The campaign progress windows of the current and of the extended edition, opened for the
  // story's stage (0 to 3, 0 to 2); their "btnContinue" calls the mission's hook of the window.
  virtual void ShowKalenProgress(int32_t stage) { (void)stage; }
  virtual void ShowOstrelProgress(int32_t stage) { (void)stage; }
  // The unit help text window opens on the vehicle prototype of the file (a new unit's page).
  virtual void ShowPrototypeHelp(const char* prototypeFile) { (void)prototypeFile; }

  // --- Sound ---
  // Plays a file as a 2D sample; answers its handle, 0 when nothing plays.
  virtual int32_t PlayVoice(const BLWString& file) {
    (void)file;
    return 0;
  }
  // Whether the sample of the handle is still audible.
  virtual bool IsVoiceAudible(int32_t handle) const {
    (void)handle;
    return false;
  }

  // --- The map's vehicles ---
  // The base start's vehicle step: every squad vehicle that is not civil gets the unit
  // catalogue's speed for its prototype divided by 9 and its command set-up; in a single-player
  // campaign game the command "GoHomeButton" goes from every vehicle that has it.
  virtual void PrepareSquadVehicles() {}
  // Sends the first waiting supply vehicle of the vehicle function type onto the map.
  virtual void DispatchVehicleOfType(int32_t vehicleType) { (void)vehicleType; }

  // --- The map, for the hooks' base answers ---
  // The base trigger report: for every enabled trigger of the scene, each collected object its
  // filter accepts goes to the mission's OnTrigger (mission_triggers.h decides).
  virtual void ReportTriggers(EMission& mission) { (void)mission; }
  // Whether an object that reached the end of the path is removed: the path has its end flag
  // and is of type 0 or 1.
  virtual bool RemovesAtPathEnd(Actor* path) const {
    (void)path;
    return false;
  }
  // The passengers of the vehicle that the scene finds as persons, in seat order.
  virtual void GetPassengerPersons(EGenericObject* vehicle, std::vector<EPerson*>& persons) const {
    (void)vehicle;
    persons.clear();
  }

  // --- Mission services ---
  // The supervisor's hint queue (text id and voice file; either may be empty) and whether it
  // has a current hint. Hints and messages show their text even without their voice file.
  virtual void PlaySupervisorHint(const BLWString& textId, const BLWString& voiceFile) {
    (void)textId;
    (void)voiceFile;
  }
  virtual bool IsSupervisorHintPlaying() const { return false; }
  // Queues a supervisor message by name; the supervisor's cut-scene form while one runs.
  virtual void QueueSupervisorMessage(const BLWString& name) { (void)name; }
  virtual void SetSupervisorCutsceneMode() {}
  // The in-game interface around cut-scenes and camera flights.
  virtual void HideHudForCutscene() {}
  virtual void ShowHudAfterCutscene() {}
  // Moves the cursor to the screen's centre unless the interface forbids it.
  virtual void CenterMouseCursor() {}
  virtual void HideMouseCursor() {}
  virtual void ShowMouseCursor() {}
  // The scene's camera flight through the points named after the base name (world units).
  virtual void StartCameraFlight(const char* baseName, float speed, float startSpeed) {
    (void)baseName;
    (void)speed;
    (void)startSpeed;
  }
  // The map's scoring record (26 values by the editor's index); false without a map.
  virtual bool GetScoringRecord(int32_t (&values)[26]) const {
    (void)values;
    return false;
  }
  // The game's simulation tick counter.
  virtual int32_t GetGameTicks() const { return 0; }
  // Seconds of the application clock.
  virtual double GetApplicationSeconds() const { return 0.0; }
  // Supply units: a hidden map vehicle marked as supply unit waits to be sent in.
  virtual void DispatchVehicle(EGenericObject* vehicle) { (void)vehicle; }
  virtual EGenericObject* FindVehicleById(int32_t id) const {
    (void)id;
    return nullptr;
  }
  virtual EGenericObject* FindVehicleByName(const char* name) const {
    (void)name;
    return nullptr;
  }
  virtual bool IsVehicleTypeWaiting(int32_t vehicleType) const {
    (void)vehicleType;
    return false;
  }
  // Sends loaded transports back (kind 0 ambulances, 1 police transports with gangsters).
  virtual void RedeployLoadedTransports(int32_t kind) { (void)kind; }
  // The traffic hold: a civil vehicle (false for every other object), its identifier, and a
  // wait of the seconds put next in its queue.
  virtual bool IsCivilVehicle(EGenericObject* object) const {
    (void)object;
    return false;
  }
  virtual int32_t GetObjectId(EGenericObject* object) const {
    (void)object;
    return -1;
  }
  virtual void HoldVehicle(EGenericObject* vehicle, float seconds) {
    (void)vehicle;
    (void)seconds;
  }
};

// Installs the host (null puts the do-nothing default back).
void SetMissionHost(MissionHost* host);
MissionHost& GetMissionHost();
