// What the main menu asks of the rest of the program: the campaign's progress, the music, the
// running game, the screen's picture, the patch check, the screens it leads to and the
// program's end. The running program's answers are the default (main_menu_neighbours.cpp);
// tests install their own. Main thread only.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"

namespace eng {
class Image;
}

// The facts IsSaveAllowed decides on.
struct TrvSaveFacts {
  bool session = false;      // a game session exists
  bool mission = false;      // it runs a mission
  int32_t missionResult = 0;  // 0 still running
  bool inputLocked = false;  // the mission locks the player's input
  bool multiplayer = false;
  bool freeplay = false;     // a freeplay controller exists
  int32_t startKind = 0;     // its start kind
};

class CTrvMainMenuNeighbours {
 public:
  virtual ~CTrvMainMenuNeighbours() = default;

  // --- Campaign ---
  virtual bool HasCampaignProgress() const;

  // --- Music ---
  // The music player's slots pause and resume around the menu.
  virtual void PauseMusicPlayer();
  virtual void ResumeMusicPlayer();
  // The menu's own music: the file looped at the music volume; false when it cannot play.
  virtual bool StartMenuMusic(const char16_t* url);
  virtual void StopMenuMusic();
  // The menu's music, when it plays, takes the linear volume.
  virtual void SetMenuMusicVolume(float volume);
  virtual bool IsMenuMusicPlaying() const;

  // --- Mouse cursor ---
  virtual bool IsCursorShown() const;
  virtual void ShowCursor(bool shown);

  // --- The running game ---
  // A single-player game runs (a session with a mission, not multiplayer).
  virtual bool IsSinglePlayerGameRunning() const;
  virtual bool IsGamePaused() const;
  // Pauses with the sounds and the scene; resumes.
  virtual void PauseGame();
  virtual void ResumeGame();
  // The player's own pause page is up.
  virtual bool IsPausePageShown() const;
  virtual TrvSaveFacts GetSaveFacts() const;

  // --- Windows of the running game the menu covers ---
  // The supervisor window's video pauses while the menu covers a window that slides or plays,
  // and goes on afterwards.
  virtual void PauseSupervisorVideo();
  virtual void ResumeSupervisorVideo();
  // The tutorial's instruction box, when it is up, sleeps under the menu and wakes after it.
  virtual void SleepTutorialInstruction();
  virtual void WakeTutorialInstruction();

  // --- The screen's picture ---
  // The last drawn frame, RGBA rows from the top; false when none can be read.
  virtual bool CaptureScreen(eng::Image& picture);

  // --- Patch check ---
  virtual void StartPatchQuery();
  virtual void UpdatePatchQuery();
  virtual bool IsPatchQueryBusy() const;
  virtual bool HasPatch() const;
  virtual BLString GetPatchUrl() const;
  // The session's patch offer on the download screen; nothing is downloaded or run.
  virtual void DownloadPatch(const BLString& url);

  // --- Where the buttons lead ---
  // A freeplay game of the start kind (0 endless, 1 challenge) on the map file.
  virtual void StartFreeplay(int32_t startKind, const BLWString& map);
  // The screen of that class name opens; false when there is none. IsScreenOpen tells whether
  // it is open now.
  virtual bool ShowScreen(const char* screen);
  virtual bool IsScreenOpen(const char* screen) const;
  // The new campaign of the campaign menu of that class name (false when there is none).
  virtual bool StartNewCampaign(const char* screen);

  // --- Voice control ---
  // A recording device can be opened (the microphone's question is asked only then).
  virtual bool HasCaptureDevice() const;
  // The microphone's calibration window opens.
  virtual void ShowVoiceCalibration();

  // --- Full-screen videos ---
  // A drawing device shows them (none in a headless program, which plays no video).
  virtual bool CanShowVideos() const;
  // The application's last frame lasted 0 s, and its next frame measures from now.
  virtual void ClearFrameTime();

  // --- The program ---
  // False once the program is told to quit.
  virtual bool IsProgramRunning() const;
  virtual void Quit();
};
