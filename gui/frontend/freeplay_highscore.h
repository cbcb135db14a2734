// CTrvFreeplayHighscore: the local highscore list of one freeplay map, up to ten rows of rank,
// name and points, for the endless game (kind 0) or the challenge (kind 1), switched with two
// button pairs (the right panel slides out, the list is read again, the panel slides back). The
// freeplay menus open it for their map; its back pair returns to the freeplay menu of the
// edition look. It leaves the menu video background to the menu below it. Durations and delays
// are milliseconds. One instance for the run (a static screen of the front end). Main thread
// only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "baselib/color.h"
#include "game/session/highscores.h"
#include "gui/frontend/menu_screen.h"

class CTrvFreeplayHighscore final : public CTrvMenuScreen {
 public:
  static constexpr const char* kLayoutFile = "base:gui/MainMenu/Freeplay/FreeplayHighscore.xml";
  static constexpr const char* kScreenName = "CTrvFreeplayHighscore";
  static constexpr const char* kMainMenu = "btnMainMenu";
  static constexpr const char* kShowChallenge = "btnShowChallenge";
  static constexpr const char* kShowEndless = "btnShowEndless";
  static constexpr int kRows = 10;

  CTrvFreeplayHighscore();
  ~CTrvFreeplayHighscore() override;

  // Opens for the map number (1 to 5), the player count and the kind (0 endless, 1 challenge),
  // in the edition look.
  void Show(int32_t map, int32_t playerCount, int32_t kind);
  void Update() override;
  bool HandleEvent(const UIEvent& event) override;
  // Escape: like "btnMainMenu" while the panels do not both move.
  void Back() override;

  void PlayOpenAnimation(bool force);
  void PlayCloseAnimation();

  // The title of the map number and kind: "<map> - <mode>" (an unknown one gives an empty part).
  static BLWString MakeTitle(int32_t map, int32_t kind);

  int32_t GetKind() const { return mKind; }
  int32_t GetMap() const { return mMap; }
  const EHighscoreList& GetList() const { return mList; }
  // How often the list was read since the screen was made.
  int32_t GetFillCount() const { return mFillCount; }

 protected:
  bool Bind(CTrvMenuBinder& bind) override;
  void Unbind() override;
  bool UsesBackground() const override { return false; }

 private:
  struct Children;
  void Fill();
  void ApplyLook();
  void RightPanelOut();
  void RightPanelIn();
  void SetKindButtons();

  std::unique_ptr<Children> mChildren;
  BLColor mHighlightColor{255, 255, 255, 255};
  BLColor mNormalColor{255, 255, 255, 255};
  int32_t mKind = 0;
  EHighscoreList mList;
  float mTopLeftRestX = 0.0f;
  float mRightRestX = 0.0f;
  float mButtonFullWidth = 0.0f;
  float mBoxWidth = 0.0f;
  int32_t mMap = 1;
  int32_t mPlayers = 1;
  int32_t mFillCount = 0;
};

namespace FrontEnd {
CTrvFreeplayHighscore& GetFreeplayHighscore();
}  // namespace FrontEnd
