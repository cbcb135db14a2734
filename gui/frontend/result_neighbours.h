// What the mission result screens, the medal reward screen and the campaign highscore screen ask
// of the running program: the mission and its texts, the HUD's top panel and message ticker, the
// game's pause, and the steps that leave a finished mission (repeat, the main menu, the next
// mission). The program's answers are the defaults; tests install their own. Main thread only.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"
#include "gui/frontend/mission_result.h"

class CTrvBaseWindow;
class UIElement;

class CTrvResultNeighbours {
 public:
  virtual ~CTrvResultNeighbours() = default;

  // The installed answers (null puts the program's back).
  static void Set(CTrvResultNeighbours* neighbours);
  static CTrvResultNeighbours& Get();

  // --- The running mission ---
  // A game with a running mission.
  virtual bool HasRunningMission() const;
  // The running mission's campaign number (-1 without one).
  virtual int32_t GetRunningMissionNumber() const;
  // The failed mission's reason text id and its supervisor message ("UNKNOWN": none).
  virtual BLWString GetFailReason();
  virtual BLWString GetFailMessage();
  // The won mission's result and its debriefing message for it ("UNKNOWN": none).
  virtual EMissionResult EvaluateMission();
  virtual BLWString GetDebriefingMessage(const EMissionResult& result);
  // The game's ticks so far (20 a second).
  virtual int64_t GetGameTicks() const;
  // A vehicle order waiting for its target position is dropped.
  virtual void CancelOrderPlacement();
  // The map's bronze, silver and gold score thresholds (0 without a map's scoring record).
  virtual void GetMedalThresholds(int32_t& bronze, int32_t& silver, int32_t& gold) const;

  // --- The HUD ---
  // The top panel slides closed; whether it still slides.
  virtual void SlideTopPanelClosed();
  virtual bool IsTopPanelSliding() const;
  // The ticker runs in the screen's "boxMessageTicker" and "messagetext": the supervisor's queue
  // and its playing sound and video stop, the ticker is cleared and runs, the top panel sleeps.
  virtual void TakeOverTicker(UIElement* screen);
  // The ticker goes back to the HUD and is cleared, the supervisor stops.
  virtual void GiveBackTicker();
  // The text id's line on the ticker.
  virtual void AddTickerMessage(const BLWString& textId);
  // The mouse cursor is the plain arrow again.
  virtual void ResetCursor();
  // The top panel sleeps (the medal reward's showing).
  virtual void SleepTopPanel();

  // --- Pause and the ways on ---
  virtual void PauseGame(CTrvBaseWindow* screen);
  virtual void ResumeGame();
  // The campaign mission of the number starts again.
  virtual void LoadMission(int32_t number);
  // Whether repeating the mission of the number opens the transport menu's unit selection (its
  // campaign entry has the unit selection and is not one of the extended edition's); opening it.
  virtual bool RepeatSelectsUnits(int32_t number) const;
  virtual void OpenUnitSelection(int32_t number);
  // All music stops and the main menu opens over the game (the game is not left).
  virtual void OpenMainMenu();
  // The game is left for the menus.
  virtual void LeaveGame();
  // The next mission: the supervisor's video and the HUD go, music and scene sounds stop, the
  // mission ends, the scene is reset, and the main menu opens with its panels hidden under the
  // extended edition's campaign menu.
  virtual void GoToNextMission();
};
