// The main menu's neighbours for front-end screen tests that open a screen over the main menu:
// no music, no game, no picture; the campaign progress is there and the program runs.
#pragma once

#include "engine/render/image.h"
#include "gui/frontend/main_menu_neighbours.h"

namespace frontendtest {

class QuietMenuNeighbours final : public CTrvMainMenuNeighbours {
 public:
  bool HasCampaignProgress() const override { return true; }
  void PauseMusicPlayer() override {}
  void ResumeMusicPlayer() override {}
  bool StartMenuMusic(const char16_t* /*url*/) override { return true; }
  void StopMenuMusic() override {}
  bool IsMenuMusicPlaying() const override { return false; }
  bool IsCursorShown() const override { return true; }
  void ShowCursor(bool /*shown*/) override {}
  bool IsSinglePlayerGameRunning() const override { return false; }
  bool IsGamePaused() const override { return false; }
  bool IsPausePageShown() const override { return false; }
  void PauseSupervisorVideo() override {}
  void ResumeSupervisorVideo() override {}
  void SleepTutorialInstruction() override {}
  void WakeTutorialInstruction() override {}
  TrvSaveFacts GetSaveFacts() const override { return {}; }
  bool CaptureScreen(eng::Image& /*picture*/) override { return false; }
  bool IsProgramRunning() const override { return true; }
};

}  // namespace frontendtest
