// The HUD's windows that the in-game interface creates before their own classes exist, and the
// small objects without a layout it keeps beside them.
//
// CTrvHudWindow is the stand-in of a window whose own class is not built yet: a base window of
// the window's layout (loaded when the file exists, empty while it is missing) that slides at
// once from and to where it stands, so that the interface's opening, closing and delays act on
// it as on the real window. Its operations beyond the base window's do nothing; the window's
// own class replaces it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "baselib/blstring.h"
#include "gui/hud/base_page.h"
#include "gui/hud/base_window.h"

class CTrvHudWindow : public CTrvBaseWindow {
 public:
  // How long a stand-in's slide lasts.
  static constexpr float kSlideSeconds = 0.5f;

  // A stand-in with a layout slides towards the nearer side edge of the screen, leaving a
  // strip this wide (where its open button sits) on the screen.
  static constexpr float kClosedStrip = 40.0f;

  // `name` names the window in the log; `layout` is its layout file ("" for none).
  CTrvHudWindow(const char* name, const char* layout);

  // Loads the layout when it exists; a window of some width then slides off the nearer side
  // edge but for its strip.
  bool LoadLayout() override;
  // A click from the layout's "btnClose" slides the window out, one from "btnOpen" slides it
  // in at once; anything else goes to the dialog.
  bool HandleEvent(const UIEvent& event) override;
  const char* GetWindowName() const { return mName.c_str(); }
  const std::string& GetLayoutFile() const { return mLayout; }

 private:
  std::string mName;
  std::string mLayout;
};

// The map icon list: told by the game session when a mission starts, is loaded and ends, when
// game time passes and when a unit order is placed. Its display switch is never set, so it
// shows nothing; it only has to accept the calls while the HUD exists.
class CTrvMapIconList {
 public:
  explicit CTrvMapIconList(int32_t display) : mDisplay(display != 0) {}
  void OnMissionStarted() {}
  void OnMissionLoaded() {}
  void OnMissionEnded() {}
  void OnGameTime(float seconds) { (void)seconds; }
  void OnUnitOrder() {}
  bool IsDisplayed() const { return mDisplay; }

 private:
  bool mDisplay = false;
};
