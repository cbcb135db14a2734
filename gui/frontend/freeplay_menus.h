// The freeplay menus of the two edition looks, from which the player starts a single-player
// freeplay game: CTrvFreeplayMenu (four maps, each with a button and a thumbnail) and
// CTrvFreeplayMenuKalen (its one map). Both offer the game mode (endless or challenge, shared by
// both menus in `tpelan_freeplay_endless`), a training switch of their own
// (`tpelan_freeplay_training`, `tkalen_freeplay_training`), the start, the map's highscores and
// the way back. A press slides the panels out and its action runs once the lower-left panel has
// stopped. Unlike the campaign menus they do not wake the menu video background; their close
// releases it. Durations and delays are milliseconds. One instance each for the run (static
// screens of the front end). Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "gui/frontend/menu_screen.h"

class UIGeneralButton;

class CTrvFreeplayMenu : public CTrvMenuScreen {
 public:
  static constexpr const char* kLayoutFile = "base:gui/MainMenu/Freeplay/freeplaymenu.xml";
  static constexpr const char* kScreenName = "CTrvFreeplayMenu";
  static constexpr const char* kCancel = "btnCancel";
  static constexpr const char* kOk = "btnOk";
  static constexpr const char* kHighscore = "btnHighscore";
  static constexpr int kMaps = 4;
  // The maps' buttons, thumbnails and files, maps 1 to 4 in this order.
  static constexpr const char* kMapButtons[kMaps] = {"mapButton1", "mapButton2", "mapButton3", "mapButtonOstrel1"};
  static constexpr const char* kMapThumbs[kMaps] = {"mapThumb1", "mapThumb2", "mapThumb3", "mapThumbOstrel1"};
  static constexpr const char16_t* kMapFiles[kMaps] = {u"Pelan_fp1.zqm", u"Pelan_fp2.zqm", u"Pelan_fp3.zqm",
                                                        u"Pelan_fpx.zqm"};
  static constexpr const char16_t* kKalenMapFile = u"Kalen_fp.zqm";
  // The Kalen map's number in the highscore lists.
  static constexpr int32_t kKalenMapNumber = 5;

  CTrvFreeplayMenu() : CTrvFreeplayMenu(kScreenName, kLayoutFile, false) {}
  ~CTrvFreeplayMenu() override;

  // Escape: like a click on "btnCancel", unless both left panels still move.
  void Back() override;
  void Update() override;
  bool HandleEvent(const UIEvent& event) override;

  // The enter choreography (only when forced or the top-left panel is not at rest).
  void PlayOpenAnimation(bool force);
  // The leave choreography (nothing when the top-left panel is already out of sight).
  void PlayCloseAnimation();
  // The panels, pairs and places the animations move.
  TrvThreePanelLook Look() const;

  // Whether the game the session starts plays with training: never in a multiplayer state,
  // else while the menu's switch is on.
  bool IsTrainingEnabled() const;
  // Closes the main menu and this screen and starts map 1 to 4 (the Kalen menu: its map) in the
  // challenge mode when `challenge`, else endless. False, with a line in the log, when there is
  // no session or no such map.
  bool StartFreeplayMap(int32_t map, bool challenge);

  bool IsKalen() const { return mKalen; }
  bool IsChallenge() const { return mChallenge; }
  bool IsTrainingOff() const { return mTrainingOff; }
  // The chosen map 1 to 4, 0 while none is chosen.
  int32_t GetChosenMap() const { return mChosen + 1; }

 protected:
  CTrvFreeplayMenu(const char* name, const char* layout, bool kalen);
  bool Bind(CTrvMenuBinder& bind) override;
  void Unbind() override;
  bool UsesBackground() const override { return false; }

 private:
  struct Children;
  void StartAction(const char* button);
  void RunAction(const std::string& button);
  // Chooses map index 0 to 3 (nothing when it is the chosen one already).
  void ChooseMap(int index);
  // The map index 0 to 3 whose button or thumbnail sent, or -1.
  int MapOf(const UIElement* sender) const;
  void ReadSettings();
  void SetToggleTexts();

  bool mKalen;
  std::unique_ptr<Children> mChildren;
  float mTopLeftRestX = 0.0f;
  float mRightRestX = 0.0f;
  float mButtonFullWidth = 0.0f;
  float mMenuWidth = 0.0f;
  bool mChallenge = false;
  bool mTrainingOff = true;
  int mChosen = -1;
  bool mEnablePending = false;
  std::array<bool, kMaps> mMapChosen{};
};

// The current edition's freeplay menu: its one map, "Kalen_fp.zqm".
class CTrvFreeplayMenuKalen final : public CTrvFreeplayMenu {
 public:
  static constexpr const char* kLayoutFile = "base:gui/MainMenu/Freeplay/freeplaymenuKalen.xml";
  static constexpr const char* kScreenName = "CTrvFreeplayMenuKalen";
  CTrvFreeplayMenuKalen() : CTrvFreeplayMenu(kScreenName, kLayoutFile, true) {}
};

namespace FrontEnd {
// The freeplay menu of the edition look (`tvkalen_mode_active`).
CTrvFreeplayMenu& GetFreeplayMenu(bool kalen);
// Asked by the session's freeplay start: the menu of the edition look's answer.
bool IsFreeplayTrainingEnabled();
}  // namespace FrontEnd
