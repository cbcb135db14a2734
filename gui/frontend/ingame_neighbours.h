// What the in-game menu and the game files screen ask of the running game besides what the main
// menu asks (CTrvMainMenuNeighbours: music, cursor, pause, pause page, supervisor video,
// tutorial instruction, the program's end): the mission the menu covers, the result screens it
// must not cover, leaving and restarting the mission, and the game files screen's pause with the
// plain pause page. The running program's answers are the default (ingame_neighbours.cpp); tests
// install their own. Main thread only.
#pragma once

#include <cstdint>

class CTrvInGameNeighbours {
 public:
  virtual ~CTrvInGameNeighbours() = default;

  // The neighbours asked from now on (null: the running program's).
  static void Set(CTrvInGameNeighbours* neighbours);
  static CTrvInGameNeighbours& Get();

  // --- The screens the menu does not open over ---
  // Whether a mission result, medal reward or freeplay result screen is up.
  virtual bool IsResultOrHighscoreScreenShown() const;
  // Those screens hide (the save and load entries leave them).
  virtual void HideResultScreens();

  // --- The mission the menu covers ---
  virtual bool IsMultiplayer() const;
  // Whether the session has a mission; its number (-1 without one) and end state (0 running).
  virtual bool HasMission() const;
  virtual int32_t GetMissionNumber() const;
  virtual int32_t GetMissionEndState() const;
  // Whether the campaign has a mission of the number (the restart loads it).
  virtual bool HasCampaignMission(int32_t number) const;
  // The session's game time in seconds (0 without a session).
  virtual float GetGameTime() const;

  // --- Leaving and restarting ---
  // Stops every music slot; stops the scene's sounds.
  virtual void StopAllMusic();
  virtual void StopSceneSounds();
  // Hides the in-game interface (remembering nothing), ends the mission and empties the scene
  // to the default map.
  virtual void EndMissionToDefaultMap();
  // The session loads this campaign mission on its next update.
  virtual void SetPendingCampaignMission(int32_t number);
  // The campaign loads the mission of the number (with the loading screen).
  virtual void LoadCampaignMission(int32_t number);
  // The shared freeplay step: resume the session, the pause page, the video and the music.
  virtual void ResumeFreeplayGame();
  // The main menu shows (opened when closed, woken when asleep); one application update runs
  // at once so that it is drawn.
  virtual void ShowMainMenu();
  virtual void RunApplicationUpdate();
  // The game files screen in save or load mode.
  virtual void ShowGameFiles(bool saveMode);

  // --- The game files screen's pause ---
  // Pauses the game with the pause page in its plain form (its own buttons hidden); resumes
  // the game and hides the pause page.
  virtual void PauseWithPlainPausePage();
  virtual void ResumeFromPausePage();
  virtual bool IsGamePaused() const;
  // Loads a savegame; false when nothing was loaded.
  virtual bool LoadSavegame(const char16_t* url);
};
