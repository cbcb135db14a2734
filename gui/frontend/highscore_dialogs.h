// The highscore dialogs of a finished game. Two show a local table: CTrvShowLocalCampaignHighscore
// the table of the campaign mission just played (next steps: main menu, next mission, or the
// campaign's end after its final mission), CTrvShowLocalHighscore the table of the freeplay map,
// mode and player count (main menu or a new freeplay game). Two ask for the name of a new entry:
// CTrvNewCampaignHighscore and CTrvNewHighscore, each able to publish the result online
// (score_publishing.h); the online ranking that comes back is shown in place of the local table.
// CTrvPublishScore asks whether a freeplay result shall be published.
//
// Each is modal (it takes every click while it shows), stands over the running game without the
// menu video, loads its layout on opening and is one instance for the whole run (Get). A table's
// ten rows show rank, name, the score grouped in thousands, the play time "%d:%02d:%02d" and the
// date "%d.%d.%d"; the highlighted rank (1 to 10) takes the layout's highlight colour. A name is
// blank when empty or made of blanks and underscores only. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "game/session/highscores.h"
#include "gui/frontend/menu_screen.h"
#include "gui/frontend/mission_result.h"

class UIGeneralButton;
class UIStaticBitmap;
class UIStaticText;
class UITextEdit;

// What the dialogs' buttons do to the running game, replaceable for tests; every entry may be
// null (then nothing happens).
struct TrvHighscoreActions {
  void (*leaveGame)() = nullptr;            // the campaign's main menu: leave the running game
  void (*loadMission)(int32_t index) = nullptr;  // a campaign mission with start parameter 0
  void (*playCampaignEnd)(int32_t index) = nullptr;  // the end of the final mission of that index
  void (*leaveFreeplayGame)() = nullptr;
  void (*leaveFreeplayToMenu)() = nullptr;
  void (*cleanUpResult)() = nullptr;  // the result screens' clean-up before a campaign step
};
// The program's actions.
TrvHighscoreActions TrvDefaultHighscoreActions();
void SetHighscoreActions(const TrvHighscoreActions& actions);
const TrvHighscoreActions& GetHighscoreActions();

namespace highscore_dialogs {

// The longest name the dialogs take where they limit it.
inline constexpr int kMaxNameLength = 17;
// Refused in a name: the double quote, ";", "=", "_" and the control characters 1 to 31.
BLWString RefusedNameCharacters();
bool IsBlankName(const BLWString& name);
// The name a name dialog starts with: slot 0's after a multiplayer game, else zq_playername,
// else s_username.
BLWString StartName(bool multiplayer);
// The score as "%d" grouped with ".", a blank and the text of "ID_CHALLENGE_HIGHSCORE_SCORE".
BLWString ScoreText(int32_t score);
// The ranking title's text id of the freeplay mode with the players (at least 2); empty for
// the campaign mode 2 and unknown modes.
BLString RankingTitleId(int32_t mode, int32_t players);
// The map title's text id of the freeplay map number 1 to 5; empty for any other.
BLString MapTitleId(int32_t mapNumber);

}  // namespace highscore_dialogs

// A value kept masked in memory (value XOR a mask drawn at every write).
class TrvMaskedValue {
 public:
  void Set(int32_t value);
  int32_t Get() const { return mValue ^ mMask; }

 private:
  int32_t mValue = 0;
  int32_t mMask = 0;
};

// What the highscore dialogs share: modal, no menu video, the table's rows.
class CTrvHighscoreDialog : public CTrvMenuScreen {
 public:
  static constexpr int kRows = 10;
  using CTrvMenuScreen::CTrvMenuScreen;

  // An open, awake dialog takes every point.
  bool HitTest(float x, float y, const UITransform& parent, UIElement** result) override;
  bool IsShowing() const { return IsOpen() && !IsSleeping(); }

  struct Row {
    UIStaticText* rank = nullptr;
    UIStaticText* name = nullptr;
    UIStaticText* score = nullptr;
    UIStaticText* time = nullptr;
    UIStaticText* date = nullptr;
  };
  const Row& GetRow(int index) const { return mRows[index]; }
  const BLColor& GetHighlightColour() const { return mHighlight; }
  const BLColor& GetNormalColour() const { return mNormal; }

 protected:
  bool UsesBackground() const override { return false; }
  // The rows "player0" to "player9" and the two colour defines.
  void BindRows(CTrvMenuBinder& bind);
  void UnbindRows();
  template <class Table>
  void FillRows(const Table& table, int32_t highlight);
  // Shows, wakes and moves the dialog in front of its siblings.
  void Present();

 private:
  Row mRows[kRows];
  BLColor mHighlight{255, 255, 255, 255};
  BLColor mNormal{255, 255, 255, 255};
};

class CTrvShowLocalCampaignHighscore final : public CTrvHighscoreDialog {
 public:
  static constexpr const char* kLayoutFile = "base:gui/MissionResult/ShowLocalCampaignHighscore.xml";
  CTrvShowLocalCampaignHighscore() : CTrvHighscoreDialog("CTrvShowLocalCampaignHighscore", kLayoutFile) {}
  static CTrvShowLocalCampaignHighscore& Get();

  // The table of the campaign's current mission (the last online ranking instead when
  // `latestTable` and one is held), the rank to highlight (1 to 10, others none).
  void Show(int32_t rank, bool latestTable);
  bool HandleEvent(const UIEvent& event) override;

  UIStaticText* GetTitle() const { return mTitle; }
  UIGeneralButton* GetButton(const char* name) const;

 protected:
  bool Bind(CTrvMenuBinder& bind) override;
  void Unbind() override;

 private:
  UIStaticText* mTitle = nullptr;
  UIGeneralButton* mMainMenu = nullptr;
  UIGeneralButton* mRerun = nullptr;
  UIGeneralButton* mNextMission = nullptr;
  UIGeneralButton* mContinue = nullptr;
};

class CTrvShowLocalHighscore final : public CTrvHighscoreDialog {
 public:
  static constexpr const char* kLayoutFile = "base:gui/MissionResult/ShowLocalHighscore.xml";
  static constexpr const char* kBackgroundSingle = "base:gui/MissionResult/ui_mission-success06.dds";
  static constexpr const char* kBackgroundMultiplayer = "base:gui/MissionResult/ui_mission-success07.dds";
  CTrvShowLocalHighscore() : CTrvHighscoreDialog("CTrvShowLocalHighscore", kLayoutFile) {}
  static CTrvShowLocalHighscore& Get();

  // The table of the freeplay game just played, titled by map and mode; first place in a
  // single-player game unlocks achievement 19 (endless) or 22 once.
  void Show(const EHighscoreList& table, int32_t rank, int32_t score, int32_t seconds);
  bool HandleEvent(const UIEvent& event) override;

  UIStaticText* GetTitle() const { return mTitle; }
  UIStaticBitmap* GetBackground() const { return mBackground; }
  UIGeneralButton* GetButton(const char* name) const;

 protected:
  bool Bind(CTrvMenuBinder& bind) override;
  void Unbind() override;

 private:
  UIStaticText* mTitle = nullptr;
  UIStaticBitmap* mBackground = nullptr;
  UIGeneralButton* mMainMenu = nullptr;
  UIGeneralButton* mNewGame = nullptr;
  UIGeneralButton* mContinue = nullptr;
  TrvMaskedValue mScore;
  TrvMaskedValue mSeconds;
};

// The name entry both new-highscore dialogs share.
class CTrvNameDialog : public CTrvHighscoreDialog {
 public:
  using CTrvHighscoreDialog::CTrvHighscoreDialog;

  // Next, Publish, or Enter in the name (Publish when its button is awake and enabled).
  bool HandleEvent(const UIEvent& event) override;

  UITextEdit* GetNameEdit() const { return mName; }
  UIGeneralButton* GetNext() const { return mNext; }
  UIGeneralButton* GetPublish() const { return mPublish; }
  UIStaticText* GetScoreText() const { return mScoreText; }
  UIStaticText* GetMessage() const { return mMessage; }
  UIStaticText* GetEnterName() const { return mEnterName; }
  // The name as typed; empty while closed.
  BLWString GetName() const;
  bool IsPublishOffered() const;

 protected:
  bool Bind(CTrvMenuBinder& bind) override;
  void Unbind() override;
  virtual void Next() = 0;
  virtual void Publish() = 0;
  // After each of the three events, with the name as it was typed.
  virtual void AfterEvent(const BLWString& name) { (void)name; }
  static void StoreName(const BLWString& name);
  // The name field's set-up at opening: refused characters, the text, the limit, focus.
  void PrepareName(const BLWString& text, bool limit);

  UIElement* mBox = nullptr;
  UIStaticText* mMessage = nullptr;
  UIStaticText* mEnterName = nullptr;
  UIStaticText* mScoreText = nullptr;
  UITextEdit* mName = nullptr;
  UIGeneralButton* mNext = nullptr;
  UIGeneralButton* mPublish = nullptr;
  int mLayoutMaxLength = 0;
};

class CTrvNewCampaignHighscore final : public CTrvNameDialog {
 public:
  static constexpr const char* kLayoutFile = "base:gui/MissionResult/NewCampaignHighscore.xml";
  CTrvNewCampaignHighscore() : CTrvNameDialog("CTrvNewCampaignHighscore", kLayoutFile) {}
  static CTrvNewCampaignHighscore& Get();

  // For the running mission: its result and the current mission's table.
  void Show();
  // For a result given.
  void Show(const EMissionResult& result);
  // Next and Publish follow the name: both off while it is blank; Publish also while a cheat is
  // set.
  void Update() override;
  bool WasPublished() const { return mPublished; }

 protected:
  void Next() override;
  void Publish() override;

 private:
  // Adds the entry to the table and saves it when it entered; its rank.
  int32_t AddEntry();

  ECampaignHighscoreTable mTable;
  EMissionResult mResult;
  bool mPublished = false;
};

class CTrvNewHighscore final : public CTrvNameDialog {
 public:
  static constexpr const char* kLayoutFile = "base:gui/MissionResult/NewHighscore.xml";
  CTrvNewHighscore() : CTrvNameDialog("CTrvNewHighscore", kLayoutFile) {}
  static CTrvNewHighscore& Get();

  // The name entry for a freeplay result: with the table it may enter (a copy is kept), or with
  // none and `publishOnly` to publish only.
  void Show(const EHighscoreList* list, int32_t score, int32_t seconds, bool publishOnly);
  // Next follows the name; Publish shows, blinking, while the result may be published.
  void Update() override;
  bool IsPublishable() const { return mPublishable; }
  bool WasPublished() const { return mPublished; }
  const EHighscoreList* GetList() const { return mList.get(); }

 protected:
  void Next() override;
  void Publish() override;
  void AfterEvent(const BLWString& name) override;

 private:
  std::unique_ptr<EHighscoreList> mList;
  // The name of the last opening (the layout is read anew at each).
  BLWString mLastName;
  int32_t mScore = 0;
  int32_t mSeconds = 0;
  bool mPublishOnly = false;
  bool mLastMultiplayer = false;
  bool mOpenedBefore = false;
  bool mPublishable = false;
  bool mPublished = false;
};

class CTrvPublishScore final : public CTrvHighscoreDialog {
 public:
  static constexpr const char* kLayoutFile = "base:gui/MissionResult/PublishScore.xml";
  CTrvPublishScore() : CTrvHighscoreDialog("CTrvPublishScore", kLayoutFile) {}
  static CTrvPublishScore& Get();

  void Show(int32_t score, int32_t seconds);
  // Yes: the name entry to publish only; No: the game is left (a single-player game).
  bool HandleEvent(const UIEvent& event) override;

 protected:
  bool Bind(CTrvMenuBinder& bind) override;
  void Unbind() override;

 private:
  UIGeneralButton* mYes = nullptr;
  UIGeneralButton* mNo = nullptr;
  TrvMaskedValue mScore;
  TrvMaskedValue mSeconds;
};

namespace FrontEnd {
// Closes the highscore dialogs that are open (the interface's shut-down).
void CloseHighscoreDialogs();
// One of the two name entries or the two local tables shows (the in-game menu stays shut then).
bool IsHighscoreDialogShown();
}  // namespace FrontEnd
