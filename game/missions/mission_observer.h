// What a watcher of the running mission hears: hints played, supervisor messages queued and the
// cut-scene mode switched. The scripted mission player installs one to write its transcript; the
// game has none (the default hears nothing). Main thread only.
#pragma once

class MissionObserver {
 public:
  virtual ~MissionObserver() = default;
  virtual void OnHint(const char* textId) { (void)textId; }
  virtual void OnSupervisorMessage(const char* name) { (void)name; }
  virtual void OnCutscene(bool active) { (void)active; }
};

// Installs the observer (null puts the deaf default back).
void SetMissionObserver(MissionObserver* observer);
MissionObserver& GetMissionObserver();
