// CTrvCampaignHighscore: the local highscore list of one campaign mission, up to ten rows with
// rank, player name, score, score in percent and medal. The campaign menus open it for their
// selected mission (Show); its back pair closes it and shows the campaign menu of the edition
// look again. A front-end screen: one instance, its layout loaded at each opening (so an entry
// made meanwhile is listed), its panels sliding in and out. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "baselib/color.h"
#include "gui/frontend/menu_screen.h"

class ECampaignHighscoreTable;
class UIStaticBitmap;
class UIStaticText;

class CTrvCampaignHighscore final : public CTrvMenuScreen {
 public:
  static constexpr const char* kLayoutFile = "base:gui/MainMenu/Campaign/campaignhighscore.xml";
  static constexpr const char* kScreenName = "CTrvCampaignHighscore";
  static constexpr const char* kBack = "campaignHighScoreBack";
  static constexpr int kRows = 10;

  // One row's children.
  struct Row {
    UIElement* row = nullptr;
    UIStaticText* rank = nullptr;
    UIStaticText* name = nullptr;
    UIStaticText* percent = nullptr;
    UIStaticText* score = nullptr;
    UIStaticBitmap* medal = nullptr;
    UIStaticBitmap* bronze = nullptr;
    UIStaticBitmap* silver = nullptr;
    UIStaticBitmap* gold = nullptr;
  };

  CTrvCampaignHighscore();
  ~CTrvCampaignHighscore() override;
  // The one instance (a static screen of the front end's registry).
  static CTrvCampaignHighscore& Get();

  // Opens the screen for the mission index (below 0: no list).
  void Show(int32_t mission);
  // The back pair's action once the close animation has ended.
  void Update() override;
  bool HandleEvent(const UIEvent& event) override;
  // Escape: as the back pair, unless the lower panel still moves.
  void Back() override;
  void Close() override;

  void PlayOpenAnimation(bool force);
  void PlayCloseAnimation();

  // The percent text of a score in percent: two places below 100, whole from 100; ".00" cut.
  static std::string PercentText(float percent);

  int32_t GetMission() const { return mMission; }
  const Row& GetRow(int index) const { return mRows[index]; }
  UIStaticText* GetTitle() const { return mTitle; }
  const BLColor& GetHighlightColor() const { return mHighlight; }
  const BLColor& GetNormalColor() const { return mNormal; }
  UIElement* GetChild(const char* name) { return IsOpen() ? FindElement(name) : nullptr; }

 protected:
  bool Bind(CTrvMenuBinder& bind) override;
  void Unbind() override;

 private:
  void FillRows();
  void ApplyEditionLook();

  std::unique_ptr<ECampaignHighscoreTable> mTable;
  BLColor mHighlight;
  BLColor mNormal;
  Row mRows[kRows];
  TrvButtonPair mBack;
  UIStaticText* mTitle = nullptr;
  UIElement* mDownLeft = nullptr;
  UIElement* mRight = nullptr;
  UIElement* mBox = nullptr;
  UIStaticBitmap* mDownLeftBitmap = nullptr;
  UIStaticBitmap* mMissionSelectBitmap = nullptr;
  float mDownLeftRestX = 0.0f;
  float mRightRestX = 0.0f;
  float mButtonFullWidth = 0.0f;
  float mBoxWidth = 0.0f;
  int32_t mMission = -1;
};
