// What the script functions ask of the services above the session: the freeplay controller's
// quest counter, points and parameters, the in-game HUD's objectives event list, navigator, help
// window and command popup, and the editor's map loading. The controller, the HUD and the editor
// install their view (SetScriptServices); the do-nothing default answers the parameters'
// defaults, accepts no event position and adds no entry. Main thread only.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"
#include "engine/math.h"

class ScriptServices {
 public:
  virtual ~ScriptServices() = default;

  // --- The freeplay controller ---
  // The parameter flag that enables the victim check ("CheckVictim").
  virtual bool IsVictimCheckEnabled() const { return false; }
  // The quest counter (0 at the start of a game) and the points the navigator shows.
  virtual int32_t GetQuestCounter() const { return 0; }
  virtual void SetQuestCounter(int32_t value) { (void)value; }
  virtual int32_t GetPoints() const { return 0; }
  virtual void SetPoints(int32_t value) { (void)value; }
  // The parameters "MaxParkingSpace", "GlobalEventFrequencyFactor", "TimeActivePlayerSwitchMP".
  virtual int32_t GetMaxParkingSpace() const { return 30; }
  virtual void SetMaxParkingSpace(int32_t value) { (void)value; }
  virtual float GetGlobalEventFrequencyFactor() const { return 1.0f; }
  virtual void SetGlobalEventFrequencyFactor(float value) { (void)value; }
  virtual float GetTimeActivePlayerSwitchMP() const { return 30.0f; }
  virtual void SetTimeActivePlayerSwitchMP(float value) { (void)value; }
  // The controller's event position test, without an extra area test.
  virtual bool IsValidEventPosition(const eng::Vec4& point) const {
    (void)point;
    return false;
  }

  // --- The in-game HUD ---
  // A new entry of the objectives window's event list under the key, with its point (and the
  // radar's marker there) and object identifier (-1 none).
  virtual void AddObjectiveEvent(int32_t key, const BLWString& text, const eng::Vec4& point, int32_t objectId) {
    (void)key;
    (void)text;
    (void)point;
    (void)objectId;
  }
  // Every entry of the key is marked succeeded (solved) or failed, with the points given.
  virtual void FinishObjectiveEvent(int32_t key, bool solved, int32_t points) {
    (void)key;
    (void)solved;
    (void)points;
  }
  // The navigator's points text.
  virtual void SetNavigatorPoints(const char* text) { (void)text; }
  virtual void HideHelpWindow() {}
  // While pinned, clicks and the HUD leave the command popup menu open; unpinning closes it.
  virtual void SetPopupMenuPinned(bool pinned) { (void)pinned; }

  // --- The editor ---
  // Loads the map as the editor does when no game session exists; its result.
  virtual bool LoadEditorMap(const char* name) {
    (void)name;
    return false;
  }
};

// Installs the services (null restores the do-nothing default).
void SetScriptServices(ScriptServices* services);
ScriptServices& GetScriptServices();
