// What a watcher of the running mission hears: hints played, supervisor messages queued, the
// cut-scene mode switched and achievement popups shown. The scripted mission player installs one
// to write its transcript; the game has none (the default hears nothing). Main thread only.
#pragma once

#include <cstdint>

class MissionObserver {
 public:
  virtual ~MissionObserver() = default;
  virtual void OnHint(const char* textId) { (void)textId; }
  virtual void OnSupervisorMessage(const char* name) { (void)name; }
  virtual void OnCutscene(bool active) { (void)active; }
  virtual void OnAchievementPopup(int32_t index) { (void)index; }
};

// Installs the observer (null puts the deaf default back).
void SetMissionObserver(MissionObserver* observer);
MissionObserver& GetMissionObserver();
