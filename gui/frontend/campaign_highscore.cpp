/*
 * Fills a fixed set of ten rows with the stored results of one campaign mission and leads back to
 * the campaign menu. Show records the mission before it opens the screen, because Bind already
 * fills the rows from it. Bind also reads the text colours and rest positions, sets the edition's
 * images and starts the opening slide. Leaving takes two stages: a click or Escape sets the
 * pending action and starts the closing slide, and Update closes the screen and opens the campaign
 * menu when the right panel is still.
 */
#include "gui/frontend/campaign_highscore.h"

#include <cstdio>
#include <cstring>

#include "baselib/stringtable.h"
#include "game/session/campaign_progress.h"
#include "game/session/highscores.h"
#include "gui/frontend/frontend_screens.h"
#include "gui/frontend/main_menu.h"
#include "gui/frontend/mission_result.h"
#include "ui/button.h"
#include "ui/define.h"
#include "ui/event.h"
#include "ui/static_elements.h"

namespace {

const BLColor kTrvWhite(255, 255, 255, 255);

void TrvHighscoreShow(UIElement* element, bool shown) {
  if (element != nullptr) element->SetAwake(shown);
}

// Falls back to white when the layout has no such define or the define has no textcolor attribute.
BLColor TrvDefineColor(UIElement& screen, const char* define) {
  BLColor color = kTrvWhite;
  const UIDefine* found = screen.FindDefine(define, false);
  const BLWString* text = found != nullptr ? found->FindAttribute("textcolor") : nullptr;
  if (text != nullptr) color.FromHexString(text->GetText());
  return color;
}

}  // namespace

CTrvCampaignHighscore::CTrvCampaignHighscore()
    : CTrvMenuScreen(kScreenName, kLayoutFile), mHighlight(kTrvWhite), mNormal(kTrvWhite) {}

CTrvCampaignHighscore::~CTrvCampaignHighscore() = default;

void CTrvCampaignHighscore::Show(int32_t mission) {
  mMission = mission;
  // An open screen is not bound again, so its rows are refilled and its opening replayed here;
  // otherwise ShowDialog leads to the same two steps through Bind.
  if (IsOpen()) {
    FillRows();
    PlayOpenAnimation(true);
    WakeUp();
    return;
  }
  ShowDialog();
}

bool CTrvCampaignHighscore::Bind(CTrvMenuBinder& bind) {
  mBack = bind.Pair(kBack);
  mTitle = bind.Required<UIStaticText>("textTitle");
  for (int k = 0; k < kRows; ++k) {
    char name[16];
    std::snprintf(name, sizeof(name), "player%d", k);
    Row& row = mRows[k];
    row.row = bind.Required<UIElement>(name);
    // A missing row is skipped so the loop does not dereference it; the Ok check after the loop
    // decides whether the binding fails.
    if (row.row == nullptr) continue;
    // The ten rows use the same child names, so each search has to start at its own row rather
    // than at the screen.
    TrvLayoutBinder inRow(*row.row, kScreenName);
    row.rank = inRow.Required<UIStaticText>("textRank");
    row.name = inRow.Required<UIStaticText>("textName");
    row.percent = inRow.Required<UIStaticText>("textScoreInPercent");
    row.score = inRow.Required<UIStaticText>("textScore");
    row.medal = inRow.Required<UIStaticBitmap>("bitmapMissionMedal");
    row.bronze = inRow.Required<UIStaticBitmap>("bitmapMissionMedalBronze");
    row.silver = inRow.Required<UIStaticBitmap>("bitmapMissionMedalSilver");
    row.gold = inRow.Required<UIStaticBitmap>("bitmapMissionMedalGold");
    // This check must come before the medals are put to sleep, since that loop dereferences them
    // without a null test.
    if (!inRow.Ok()) return false;
    // FillRows returns early for a negative mission, so the medals are hidden here as well and do
    // not depend on it.
    for (UIStaticBitmap* medal : {row.bronze, row.silver, row.gold}) medal->Sleep();
  }
  mDownLeft = bind.Required<UIElement>("CampaignHighScoreSliderDownLeft");
  mRight = bind.Required<UIElement>("CampaignHighScoreRight");
  mBox = bind.Required<UIElement>("campaignhighscore");
  mDownLeftBitmap = bind.Required<UIStaticBitmap>("BmpCampaignHighScoreSliderDownLeft");
  mMissionSelectBitmap = bind.Required<UIStaticBitmap>("BmpCampaignHighScoreMissionSelect");
  if (!bind.Ok()) return false;
  mButtonFullWidth = mBack.button->GetWidth();
  mHighlight = TrvDefineColor(*this, "defHLColor");
  mNormal = TrvDefineColor(*this, "defNormalColor");
  // Both rest positions have to be taken before PlayOpenAnimation moves the panels, and the box
  // width before it serves as the right panel's starting point.
  mDownLeftRestX = TrvMenuX(mDownLeft);
  mRightRestX = TrvMenuX(mRight);
  Centre(mBox);
  mBoxWidth = mBox->GetWidth();
  FillRows();
  ApplyEditionLook();
  PlayOpenAnimation(true);
  return true;
}

// Resets what belongs to the loaded layout. The mission index stays, and the score table and
// colours are dropped in Close instead.
void CTrvCampaignHighscore::Unbind() {
  mBack = TrvButtonPair{};
  mTitle = nullptr;
  for (Row& row : mRows) row = Row{};
  mDownLeft = mRight = mBox = nullptr;
  mDownLeftBitmap = mMissionSelectBitmap = nullptr;
  mDownLeftRestX = mRightRestX = mButtonFullWidth = mBoxWidth = 0.0f;
  ClearPendingAction();
}

void CTrvCampaignHighscore::Close() {
  mTable.reset();
  mHighlight = mNormal = kTrvWhite;
  CTrvMenuScreen::Close();
}

// Prints four places, then cuts instead of rounding to two. 64.99999 prints as 65.0000 and ends as
// 65%, 87.456 gives 87.45%, 12.5 gives 12.50% and 123.9 gives 123%. A text without a point, such
// as that of an infinite value, only gets the percent sign.
std::string CTrvCampaignHighscore::PercentText(float percent) {
  char text[400];
  // Four places before the text is cut after two: they absorb the float's error (65 % of a
  // rating is stored as 64.99999...), which a cut after six places would show as 64.99.
  std::snprintf(text, sizeof(text), "%.4f", static_cast<double>(percent));
  std::string out = text;
  const size_t point = out.find('.');
  if (point != std::string::npos) {
    // The test uses the number, not the printed text. 99.99996 prints as 100.0000 but takes the
    // two-place path to 100.00, and the next step still turns it into 100%.
    if (percent >= 100.0f)
      out.resize(point);
    else if (out.size() > point + 3)
      out.resize(point + 3);
  }
  if (out.size() >= 3 && out.compare(out.size() - 3, 3, ".00") == 0) out.resize(out.size() - 3);
  return out + "%";
}

void CTrvCampaignHighscore::FillRows() {
  // A negative mission leaves the title and rows as they are; nothing is cleared.
  if (mMission < 0) return;
  // The table object is created on first use and kept until Close, but its content is loaded anew
  // at each fill.
  if (mTable == nullptr) mTable = std::make_unique<ECampaignHighscoreTable>();
  mTable->Load(mMission);
  if (mTitle != nullptr) {
    const BLStringTable* table = BLStringTable::GetInstance();
    const ECampaignProgress* progress = ECampaignProgress::Get();
    const ECampaignMissionEntry* entry = progress != nullptr ? progress->FindMission(mMission) : nullptr;
    // Without a string table the text id itself is shown. A mission the progress does not know
    // leaves the title as the caption and a space.
    const BLWString caption = table != nullptr ? BLWString(table->Lookup(u"ID_STATIC_ADDINFO")) : BLWString(u"ID_STATIC_ADDINFO");
    BLWString title = caption + BLWString(u" ");
    if (entry != nullptr) title = title + (table != nullptr ? BLWString(table->Lookup(entry->mName.GetText())) : entry->mName);
    mTitle->SetText(title);
  }
  for (int k = 0; k < kRows; ++k) {
    Row& row = mRows[k];
    if (row.row == nullptr) continue;
    const ECampaignHighscoreEntry* entry = mTable->GetEntry(k);
    // Medals are hidden first because a refill may give this row another medal or none.
    for (UIStaticBitmap* medal : {row.bronze, row.silver, row.gold}) TrvHighscoreShow(medal, false);
    // Past the end of the list the row element itself stays awake and only its contents are
    // hidden. The rank text is not set in this method, so a filled row shows the one it already
    // has.
    if (entry == nullptr) {
      for (UIElement* element : std::initializer_list<UIElement*>{row.rank, row.name, row.score, row.percent, row.medal})
        TrvHighscoreShow(element, false);
      continue;
    }
    row.rank->SetTextColor(mNormal);
    row.name->SetText(entry->mName);
    row.name->SetTextColor(mNormal);
    row.score->SetText(BLString(FormatThousands(static_cast<int64_t>(entry->mScore)).c_str()).ToWide());
    row.score->SetTextColor(mNormal);
    row.percent->SetText(BLString(PercentText(entry->mScorePercent).c_str()).ToWide());
    for (UIElement* element : std::initializer_list<UIElement*>{row.rank, row.name, row.score, row.percent, row.medal})
      TrvHighscoreShow(element, true);
    // At most one of the three medals wakes: 1 is gold, 2 silver, 3 bronze, and another value
    // shows none of them.
    if (entry->mMedal == 1) TrvHighscoreShow(row.gold, true);
    if (entry->mMedal == 2) TrvHighscoreShow(row.silver, true);
    if (entry->mMedal == 3) TrvHighscoreShow(row.bronze, true);
  }
}

void CTrvCampaignHighscore::ApplyEditionLook() {
  const bool kalen = CTrvMainMenu::IsKalenMode();
  CTrvMainMenu::SetEditionButtonImages(mBack.button, "base:gui/MainMenu/", "btn_mainmenu", "btn_mainmenu_Kalen");
  CTrvMainMenu::SetEditionButtonImages(mBack.caption, "base:gui/MainMenu/Campaign/", "btn_mainmenu-back",
                                       "btn_mainmenu-back_Kalen");
  const char* suffix = kalen ? "_violet" : "";
  if (mDownLeftBitmap != nullptr)
    mDownLeftBitmap->SetBitmap(BLString::FromFormat("base:gui/MainMenu/sm_menubtn-frame02-01%s.dds", suffix).ToWide(), false);
  if (mMissionSelectBitmap != nullptr)
    mMissionSelectBitmap->SetBitmap(BLString::FromFormat("base:gui/MainMenu/Campaign/sm_campaign%s.dds", suffix).ToWide(),
                                    false);
  CTrvMainMenu::SetFrameLook(kalen);
}

void CTrvCampaignHighscore::PlayOpenAnimation(bool force) {
  if (mDownLeft == nullptr) return;
  if (!force && TrvMenuX(mDownLeft) == mDownLeftRestX) return;
  mDownLeft->StartFade(0.0f, 1.0f, 150.0f, 50.0f);
  TrvMenuSlide(mDownLeft, 0.0f, TrvMenuX(mDownLeft), 150.0f, 50.0f);
  CTrvMainMenu::RevealButtonPair(mBack.button, mBack.caption, mButtonFullWidth, 15.0f, 160.0f);
  mRight->StartFade(0.0f, 1.0f, 150.0f, 100.0f);
  TrvMenuSlide(mRight, mBoxWidth, mRightRestX, 150.0f, 100.0f);
}

void CTrvCampaignHighscore::PlayCloseAnimation() {
  if (mDownLeft == nullptr) return;
  // A panel already at its closed position is not slid out again, so a repeated call after the
  // slide has ended does nothing.
  if (TrvMenuX(mDownLeft) == -mDownLeft->GetWidth()) return;
  mDownLeft->StartFade(1.0f, 0.0f, 150.0f, 150.0f);
  TrvMenuSlide(mDownLeft, mDownLeftRestX, -mDownLeft->GetWidth(), 150.0f, 150.0f);
  CTrvMainMenu::HideButtonPair(mBack.button, mBack.caption, mButtonFullWidth, 50.0f, 40.0f);
  mRight->StartFade(1.0f, 0.0f, 150.0f, 50.0f);
  TrvMenuSlide(mRight, mRightRestX, mBoxWidth, 150.0f, 50.0f);
}

bool CTrvCampaignHighscore::HandleEvent(const UIEvent& event) {
  // The sender must be tested for null: while unbound the back pair's pointers are null too, and a
  // null sender would match them.
  if (event.code == kUIEventClick && event.sender != nullptr &&
      (event.sender == mBack.button || event.sender == mBack.caption)) {
    SetPendingAction(kBack);
    PlayCloseAnimation();
    return true;
  }
  return CTrvMenuScreen::HandleEvent(event);
}

void CTrvCampaignHighscore::Back() {
  if (!IsOpen() || TrvMenuAnimating(mDownLeft)) return;
  SetPendingAction(kBack);
  PlayCloseAnimation();
}

void CTrvCampaignHighscore::Update() {
  CTrvMenuScreen::Update();
  if (!IsOpen() || !IsActionPending() || TrvMenuAnimating(mRight)) return;
  // The action's name is read after the finish, so finishing must end the wait without losing the
  // name.
  FinishPendingAction();
  if (!GetPendingAction().Is(kBack)) return;
  Close();
  // The return target follows the edition look at this moment, not the menu that called Show. If
  // the registry has no such screen, this one closes and nothing else opens.
  const char* campaign = CTrvMainMenu::IsKalenMode() ? CTrvMainMenu::kCampaignMenu : CTrvMainMenu::kCampaignMenuPelan;
  if (CTrvBaseWindow* screen = FrontEnd::FindScreen(campaign)) screen->ShowDialog();
}
