/*
 * Lists the stored scores of one map and lets the player switch between the two kinds of game.
 * Show stores the map, player count and kind, then opens the dialog, whose Bind fills the rows
 * from those values. Presses do not act at once: HandleEvent and Back record a pending action and
 * start an animation, and Update carries the action out when the right panel has stopped.
 * Switching the kind keeps the layout and swaps the list while the panel is out; leaving closes
 * the screen and opens the freeplay menu.
 */
#include "gui/frontend/freeplay_highscore.h"

#include <string>

#include "baselib/text_format.h"
#include "gui/frontend/freeplay_menus.h"
#include "gui/frontend/main_menu.h"
#include "gui/frontend/mission_result.h"
#include "ui/button.h"
#include "ui/define.h"
#include "ui/event.h"
#include "ui/static_elements.h"
#include "ui/values.h"

namespace {

// Indexed by map number minus 1, and the mode titles below by kind, so the order of both tables is
// fixed by those numbers.
constexpr const char* kTrvMapTitles[] = {"ID_FP_TITLE_MAP1", "ID_FP_TITLE_MAP2", "ID_FP_TITLE_MAP3",
                                         "ID_FP_TITLE_MAP_OSTREL_1", "ID_FP_TITLE_MAP_KALEN"};
constexpr const char* kTrvModeTitles[] = {"ID_SINGLEPLAYER_RANKING_FREEPLAY", "ID_SINGLEPLAYER_RANKING_CHALLENGE"};

void TrvHighscoreSetEnabled(UIGeneralButton* button, bool enabled) {
  if (button == nullptr) return;
  if (enabled)
    button->Enable();
  else
    button->Disable();
}

// The text of the id, empty for an empty id.
BLWString TrvTitleText(const char* id) { return id != nullptr ? BLLookupText(BLWString(id)) : BLWString(); }

}  // namespace

// The elements found in the current layout. It exists from Bind to Unbind, and a null mChildren is
// how the other methods tell that nothing is loaded. The raw pointers do not own the elements.
struct CTrvFreeplayHighscore::Children {
  UIStaticText* title = nullptr;
  TrvButtonPair mainMenu;
  TrvButtonPair challenge;
  TrvButtonPair endless;
  struct Row {
    UIElement* row = nullptr;
    UIStaticText* rank = nullptr;
    UIStaticText* name = nullptr;
    UIStaticText* score = nullptr;
  };
  std::array<Row, kRows> rows;
  UIElement* topLeft = nullptr;
  UIElement* downLeft = nullptr;
  UIElement* right = nullptr;
  UIElement* box = nullptr;
  UIStaticBitmap* bgImage = nullptr;
  UIStaticBitmap* downLeftImage = nullptr;
  UIStaticBitmap* topLeftImage = nullptr;
  UIStaticBitmap* rightImage = nullptr;

  static bool IsIn(const TrvButtonPair& pair, const UIElement* sender) {
    return sender != nullptr && (sender == pair.button || sender == pair.caption);
  }
};

CTrvFreeplayHighscore::CTrvFreeplayHighscore() : CTrvMenuScreen(kScreenName, kLayoutFile) {}
// Defined here because the unique_ptr needs the complete Children type to delete it, and the
// header only declares that type.
CTrvFreeplayHighscore::~CTrvFreeplayHighscore() = default;

BLWString CTrvFreeplayHighscore::MakeTitle(int32_t map, int32_t kind) {
  // Map 2 with kind 1 joins the texts of ID_FP_TITLE_MAP2 and ID_SINGLEPLAYER_RANKING_CHALLENGE
  // with " - " between them. Map 6 is out of range and leaves the part before the dash empty, so
  // neither table is read past its end.
  const char* mapId = map >= 1 && map <= 5 ? kTrvMapTitles[map - 1] : nullptr;
  const char* modeId = kind >= 0 && kind <= 1 ? kTrvModeTitles[kind] : nullptr;
  return TrvTitleText(mapId) + BLWString(u" - ") + TrvTitleText(modeId);
}

void CTrvFreeplayHighscore::Show(int32_t map, int32_t playerCount, int32_t kind) {
  // Stored before ShowDialog, because SetKindButtons and Fill read them while the layout is being
  // bound.
  mMap = map;
  mPlayers = playerCount;
  mKind = kind;
  // An open screen is closed first, so that the dialog is opened anew for the new map and kind.
  if (IsOpen()) Close();
  ShowDialog();
  if (IsOpen()) ApplyLook();
}

bool CTrvFreeplayHighscore::Bind(CTrvMenuBinder& bind) {
  ClearPendingAction();
  mChildren = std::make_unique<Children>();
  Children& c = *mChildren;
  c.title = bind.Required<UIStaticText>("textTitle");
  c.mainMenu = bind.Pair(kMainMenu);
  c.challenge = bind.Pair(kShowChallenge);
  c.endless = bind.Pair(kShowEndless);
  // A missing define or attribute leaves the colour as it was, which is white after construction
  // or Unbind.
  const auto readColor = [this](const char* name, BLColor& color) {
    if (UIDefine* define = FindDefine(name, true))
      if (const BLWString* value = define->FindAttribute("textcolor")) color = UIParseColor(value->GetText());
  };
  readColor("defHLColor", mHighlightColor);
  readColor("defNormalColor", mNormalColor);
  for (int k = 0; k < kRows; ++k) {
    Children::Row& row = c.rows[static_cast<size_t>(k)];
    const std::string name = "player" + std::to_string(k);
    row.row = bind.Required<UIElement>(name.c_str());
    // A missing row is passed over here to avoid the dereference below; bind.Ok() after the loop
    // then refuses the layout. A row that lacks one of its texts ends the binding at once, because
    // its own binder keeps that result.
    if (row.row == nullptr) continue;
    TrvLayoutBinder rowBind(*row.row, name.c_str());
    row.rank = rowBind.Required<UIStaticText>("textRank");
    row.name = rowBind.Required<UIStaticText>("textName");
    row.score = rowBind.Required<UIStaticText>("textScore");
    if (!rowBind.Ok()) return false;
  }
  c.topLeft = bind.Required<UIElement>("OptionsSliderTopLeft");
  c.downLeft = bind.Required<UIElement>("FPHighScoreSliderDownLeft");
  c.right = bind.Required<UIElement>("FPHighScoreSliderRight");
  c.box = bind.Required<UIElement>("FPHighScore");
  c.bgImage = bind.Required<UIStaticBitmap>("bgImage");
  c.downLeftImage = bind.Required<UIStaticBitmap>("CampaignBmpSliderDownLeft");
  c.topLeftImage = bind.Required<UIStaticBitmap>("OptionsBmpSliderTopLeft");
  c.rightImage = bind.Required<UIStaticBitmap>("CampaignBmpSliderRight");
  if (!bind.Ok()) return false;
  mButtonFullWidth = c.mainMenu.button->GetWidth();
  // The rest positions are taken before PlayOpenAnimation starts to move the panels. The box width
  // serves as the x at which the right panel is out of view.
  mTopLeftRestX = TrvMenuX(c.topLeft);
  mRightRestX = TrvMenuX(c.right);
  Centre(c.box);
  mBoxWidth = c.box->GetWidth();
  SetKindButtons();
  Fill();
  PlayOpenAnimation(true);
  return true;
}

void CTrvFreeplayHighscore::Unbind() {
  // The map, player count, kind and fill count are left alone, so they outlive the layout; Show
  // depends on this when it closes an open screen after storing its values.
  mChildren.reset();
  mHighlightColor = mNormalColor = BLColor(255, 255, 255, 255);
  mTopLeftRestX = mRightRestX = mButtonFullWidth = mBoxWidth = 0.0f;
  ClearPendingAction();
}

void CTrvFreeplayHighscore::SetKindButtons() {
  if (mChildren == nullptr) return;
  // The button of the kind on show is disabled and the other enabled: with kind 1 the endless
  // button can be pressed and the challenge button cannot.
  TrvHighscoreSetEnabled(mChildren->endless.button, mKind == 1);
  TrvHighscoreSetEnabled(mChildren->challenge.button, mKind != 1);
}

void CTrvFreeplayHighscore::Fill() {
  // Read before the mChildren test, so the list and the fill count change even when no layout is
  // there to show them.
  mList.Load(mKind, mPlayers, mMap);
  ++mFillCount;
  if (mChildren == nullptr) return;
  Children& c = *mChildren;
  c.title->SetText(MakeTitle(mMap, mKind));
  for (int k = 0; k < kRows; ++k) {
    Children::Row& row = c.rows[static_cast<size_t>(k)];
    const EHighscoreEntry* entry = mList.GetEntry(k);
    for (UIStaticText* text : {row.rank, row.name, row.score}) {
      // Rows past the end of the list are put to sleep, and woken again when a later list reaches
      // them. With 3 entries, rows 0 to 2 show and rows 3 to 9 sleep. The rank text is not written
      // here, so it keeps what the layout gave it.
      text->SetAwake(entry != nullptr);
      text->SetTextColor(mNormalColor);
    }
    if (entry == nullptr) continue;
    row.name->SetText(entry->mName);
    row.score->SetText(BLWString(FormatThousands(static_cast<int64_t>(entry->mScore)).c_str()));
  }
}

void CTrvFreeplayHighscore::ApplyLook() {
  if (mChildren == nullptr) return;
  Children& c = *mChildren;
  const bool kalen = CTrvMainMenu::IsKalenMode();
  const char* mainFolder = CTrvMainMenu::kFolder;
  // The three buttons share one pair of images, while each caption below has a pair of its own.
  for (UIDualButton* button : {c.challenge.button, c.endless.button, c.mainMenu.button})
    CTrvMainMenu::SetEditionButtonImages(button, mainFolder, "btn_mainmenu", "btn_mainmenu_Kalen");
  CTrvMainMenu::SetEditionButtonImages(c.challenge.caption, "base:gui/MainMenu/Freeplay/", "btn_mainmenu-challenge",
                                       "btn_mainmenu-challenge_Kalen");
  CTrvMainMenu::SetEditionButtonImages(c.endless.caption, "base:gui/MainMenu/Freeplay/", "btn_mainmenu-endless",
                                       "btn_mainmenu-endless_Kalen");
  CTrvMainMenu::SetEditionButtonImages(c.mainMenu.caption, "base:gui/MainMenu/Campaign/", "btn_mainmenu-back",
                                       "btn_mainmenu-back_Kalen");
  const std::u16string suffix = kalen ? u"_violet" : u"";
  // Builds the file name from stem, suffix and extension: sm_mainmenu-frame becomes
  // sm_mainmenu-frame_violet.dds in the Kalen look and sm_mainmenu-frame.dds otherwise.
  const auto picture = [&suffix](UIStaticBitmap* bitmap, const char16_t* stem) {
    bitmap->SetBitmap(BLWString(stem) + BLWString(suffix.c_str()) + BLWString(u".dds"), false);
  };
  picture(c.topLeftImage, u"base:gui/MainMenu/sm_menubtn-frame01-02");
  picture(c.downLeftImage, u"base:gui/MainMenu/sm_menubtn-frame02-01");
  picture(c.rightImage, u"base:gui/MainMenu/Freeplay/sm_freeplay-highscore");
  picture(c.bgImage, u"base:gui/MainMenu/sm_mainmenu-frame");
  CTrvMainMenu::SetFrameLook(kalen);
}

// ---------------------------------------------------------------------------------------------
// Animations

void CTrvFreeplayHighscore::PlayOpenAnimation(bool force) {
  if (mChildren == nullptr) return;
  Children& c = *mChildren;
  // Unless forced, a top left panel exactly at its rest position means the screen is already in,
  // and nothing is replayed.
  if (!force && TrvMenuX(c.topLeft) == mTopLeftRestX) return;
  const float topX = TrvMenuX(c.topLeft);
  c.topLeft->StartFade(0.0f, 1.0f, 150.0f, 0.0f);
  TrvMenuSlide(c.topLeft, 0.0f, topX, 150.0f, 0.0f);
  CTrvMainMenu::RevealButtonPair(c.challenge.button, c.challenge.caption, mButtonFullWidth, 100.0f, 140.0f);
  CTrvMainMenu::RevealButtonPair(c.endless.button, c.endless.caption, mButtonFullWidth, 100.0f, 180.0f);
  const float downX = TrvMenuX(c.downLeft);
  c.downLeft->StartFade(0.0f, 1.0f, 150.0f, 50.0f);
  TrvMenuSlide(c.downLeft, 0.0f, downX, 150.0f, 50.0f);
  // The back pair shows almost at once.
  CTrvMainMenu::RevealButtonPair(c.mainMenu.button, c.mainMenu.caption, mButtonFullWidth, 15.0f, 160.0f);
  c.right->StartFade(0.0f, 1.0f, 150.0f, 100.0f);
  TrvMenuSlide(c.right, mBoxWidth, mRightRestX, 150.0f, 100.0f);
}

void CTrvFreeplayHighscore::PlayCloseAnimation() {
  if (mChildren == nullptr) return;
  Children& c = *mChildren;
  const float topWidth = c.topLeft->GetWidth();
  // A top left panel already at its outer position means the close slide has run, so it is not
  // started from the rest position again.
  if (TrvMenuX(c.topLeft) == -topWidth) return;
  c.topLeft->StartFade(1.0f, 0.0f, 150.0f, 250.0f);
  TrvMenuSlide(c.topLeft, mTopLeftRestX, -topWidth, 150.0f, 250.0f);
  CTrvMainMenu::HideButtonPair(c.challenge.button, c.challenge.caption, mButtonFullWidth, 50.0f, 40.0f);
  CTrvMainMenu::HideButtonPair(c.endless.button, c.endless.caption, mButtonFullWidth, 50.0f, 80.0f);
  c.downLeft->StartFade(1.0f, 0.0f, 150.0f, 150.0f);
  TrvMenuSlide(c.downLeft, mTopLeftRestX, -c.downLeft->GetWidth(), 150.0f, 150.0f);
  CTrvMainMenu::HideButtonPair(c.mainMenu.button, c.mainMenu.caption, mButtonFullWidth, 50.0f, 40.0f);
  c.right->StartFade(1.0f, 0.0f, 150.0f, 50.0f);
  TrvMenuSlide(c.right, mRightRestX, mBoxWidth, 150.0f, 50.0f);
}

void CTrvFreeplayHighscore::RightPanelOut() {
  if (mChildren == nullptr) return;
  // Moves just the right panel; the left panels and the buttons stay while the list is exchanged.
  // The slide ends after 250 + 150 = 400 ms, and Update swaps the list then.
  mChildren->right->StartFade(1.0f, 0.0f, 150.0f, 250.0f);
  TrvMenuSlide(mChildren->right, mRightRestX, mBoxWidth, 150.0f, 250.0f);
}

void CTrvFreeplayHighscore::RightPanelIn() {
  if (mChildren == nullptr) return;
  mChildren->right->StartFade(0.0f, 1.0f, 150.0f, 150.0f);
  TrvMenuSlide(mChildren->right, mBoxWidth, mRightRestX, 150.0f, 150.0f);
}

// ---------------------------------------------------------------------------------------------
// Presses and their actions

bool CTrvFreeplayHighscore::HandleEvent(const UIEvent& event) {
  if (mChildren == nullptr || event.sender == nullptr || event.code != kUIEventClick)
    return CTrvMenuScreen::HandleEvent(event);
  Children& c = *mChildren;
  if (Children::IsIn(c.mainMenu, event.sender)) {
    SetPendingAction(kMainMenu);
    PlayCloseAnimation();
    return true;
  }
  if (Children::IsIn(c.challenge, event.sender)) {
    // A press for the kind already on show is consumed without an action. The test is needed
    // beside the disabled button because its caption counts as the pair too.
    if (mKind == 0) {
      SetPendingAction(kShowChallenge);
      RightPanelOut();
    }
    return true;
  }
  if (Children::IsIn(c.endless, event.sender)) {
    if (mKind == 1) {
      SetPendingAction(kShowEndless);
      RightPanelOut();
    }
    return true;
  }
  return CTrvMenuScreen::HandleEvent(event);
}

void CTrvFreeplayHighscore::Back() {
  if (!IsOpen() || mChildren == nullptr) return;
  // Escape is dropped only while both left panels move; with one of them at rest it is accepted.
  if (TrvMenuAnimating(mChildren->topLeft) && TrvMenuAnimating(mChildren->downLeft)) return;
  SetPendingAction(kMainMenu);
  PlayCloseAnimation();
}

void CTrvFreeplayHighscore::Update() {
  CTrvMenuScreen::Update();
  if (!IsOpen() || mChildren == nullptr) return;
  // The right panel is the one that both the close animation and RightPanelOut move, so waiting
  // for it serves all three actions.
  if (!IsActionPending() || TrvMenuAnimating(mChildren->right)) return;
  FinishPendingAction();
  // A copy of the name, so it does not depend on the pending action that Close may clear.
  const std::string button = GetPendingAction().GetName();
  if (button == kMainMenu) {
    Close();
    FrontEnd::GetFreeplayMenu(CTrvMainMenu::IsKalenMode()).ShowDialog();
  } else if (button == kShowChallenge || button == kShowEndless) {
    // The kind has to change before the next two calls, which read it for the buttons and the
    // list. The panel comes back last, already showing the new rows.
    mKind = button == kShowChallenge ? 1 : 0;
    SetKindButtons();
    Fill();
    RightPanelIn();
  }
}
