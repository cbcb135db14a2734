// The supervisor joined to the game session: the session's ESupervisorHost (the running mission
// and its cut-scene controller, the pause, hosting and the supervisor video event for the
// peers, the sound front end and registry for the voices, the HUD's supervisor window, ticker
// and replay through SessionHost). Installed while the session exists. Main thread only.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"

// The HUD's supervisor window as the session plays messages in it. The HUD installs it while
// its window exists; without it the session asks SessionHost.
class SupervisorWindowHud {
 public:
  virtual ~SupervisorWindowHud() = default;
  // Plays the video; a sound handle above 0 is the voice the video runs beside.
  virtual void Play(const BLWString& videoFile, int32_t soundHandle) = 0;
  virtual bool HasVideo() const = 0;
  // Sliding, or its video plays.
  virtual bool IsBusy() const = 0;
  virtual void PauseVideo(bool pause) = 0;
  // Stops the video and closes the window.
  virtual void Close() = 0;
};

// Installs the window (null: none).
void SetSupervisorWindowHud(SupervisorWindowHud* window);
SupervisorWindowHud* GetSupervisorWindowHud();

// Installs the session's supervisor host, or puts the default back when it is the one installed.
void InstallSessionSupervisorHost(bool install);
