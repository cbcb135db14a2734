// What starting a campaign mission and the campaign's end sequences ask of the application and
// the HUD beyond the session's front end: full-screen videos, the engine's single update, the HUD
// windows the start prepares, the loading screen of a campaign mission and the current edition's
// end screen. A do-nothing default is installed from the start; the application installs its
// own and tests install fakes. Main thread only.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"

class CampaignHost {
 public:
  virtual ~CampaignHost() = default;
  // Plays a full-screen video to its end (blocking); an empty name plays nothing.
  virtual void PlayVideo(const BLWString& url) { (void)url; }
  // The engine runs one update (after the default map was loaded).
  virtual void RunEngineUpdate() {}
  // A HUD window that hides itself after a countdown closes at once.
  virtual void CloseTimedHudWindow() {}
  virtual void StopSupervisorVideo() {}
  // The HUD windows open again without their slide or fade.
  virtual void ReopenHudWindows() {}
  // The info bar's update flag (cleared while the mission's video plays).
  virtual void SetInfoBarUpdate(bool on) { (void)on; }
  // The loading screen prepared for the mission index, with its title text.
  virtual void PrepareLoadingScreen(int32_t missionIndex, const BLWString& title) {
    (void)missionIndex;
    (void)title;
  }
  // The mission's map was read into the session: the ground takes its heights, floor and camera.
  virtual void LoadGround(const BLWString& mapUrl) { (void)mapUrl; }
  // The map window learns the scene's extent.
  virtual void SetMapExtent() {}
  // The objectives window is prepared, and the info bar too for the final-order entry.
  virtual void PrepareObjectives(bool withInfoBar) { (void)withInfoBar; }
  // The HUD flag of the campaign start goes to the four list windows.
  virtual void SetListWindowsFlag(bool flag) { (void)flag; }
  // Plays a sound once in 2D (the default plays it through the session's sound system).
  virtual void PlaySound2D(const char* url);
  // The current edition's end screen opens and fades in from 0 to 1 over the milliseconds (the
  // default: the front end's end screen, which has its own layout and fade).
  virtual void OpenEndScreen(const char16_t* layoutUrl, int32_t fadeMilliseconds);
};

// The installed host (null restores the do-nothing default).
void SetCampaignHost(CampaignHost* host);
CampaignHost& GetCampaignHost();
