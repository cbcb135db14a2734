/*
 * Runs the campaign menu in two variants, chosen by the kalen flag, from mission list to mission
 * start. ShowDialog opens the screen, resets the shown part and fills the list, whose result also
 * decides whether continue is enabled. Presses do not act at once: HandleEvent records the
 * button's name and starts a slide, and Update calls RunAction once the panels concerned are at
 * rest. RunAction then closes the menu, switches the listed part or starts a mission. Starts go
 * through StartMission, which hands the mission index to the game session; a start that fails
 * slides the panels back in.
 */
#include "gui/frontend/campaign_menus.h"

#include <string>

#include "app/app_cvars.h"
#include "baselib/console.h"
#include "baselib/cvar.h"
#include "game/missions/mission_services.h"
#include "game/session/campaign_progress.h"
#include "game/session/game.h"
#include "gui/frontend/campaign_highscore.h"
#include "gui/frontend/frontend_screens.h"
#include "gui/frontend/loadsave_menu.h"
#include "gui/frontend/main_menu.h"
#include "gui/frontend/menu_notice.h"
#include "gui/hud/mission_list.h"
#include "ui/button.h"
#include "ui/event.h"

namespace {

// A null element counts as at rest, so it never holds up a pending action.
bool TrvCampaignSlidesOrFades(const UIElement* element) {
  return element != nullptr && (element->IsSliding() || element->IsFading());
}

void TrvCampaignSetEnabled(UIDualButton* button, bool enabled) {
  if (button == nullptr) return;
  if (enabled)
    button->Enable();
  else
    button->Disable();
}

void TrvCampaignSetAwake(UIElement* element, bool awake) {
  if (element != nullptr) element->SetAwake(awake);
}

// The first entry of the part in campaign order (the lowest order among its entries), or null.
const ECampaignMissionEntry* TrvFirstOfPart(const ECampaignProgress& progress, bool kalen) {
  // The strict comparison keeps the earlier entry on a tie: orders 7, 3, 3 give the second entry.
  // The result points into the progress's missions, so callers copy the entry or take its index
  // before they go on.
  const ECampaignMissionEntry* first = nullptr;
  for (const ECampaignMissionEntry& entry : progress.GetMissions()) {
    if (!(kalen ? entry.mSpecialMissionKalen : entry.mSpecialMission)) continue;
    if (first == nullptr || entry.mOrder < first->mOrder) first = &entry;
  }
  return first;
}

}  // namespace

// Widgets of the loaded layout, created in Bind and dropped in Unbind. A null block therefore
// means that there is nothing to animate or compare with.
struct CTrvCampaignMenu::Children {
  TrvButtonPair back;
  TrvButtonPair resume;
  TrvButtonPair newCampaign;
  TrvButtonPair start;
  TrvButtonPair extended;  // the extended edition's menu only
  TrvButtonPair base;      // the extended edition's menu only
  TrvButtonPair load;
  TrvButtonPair highscores;
  UIElement* topLeft = nullptr;
  UIElement* downLeft = nullptr;
  UIElement* missionSelect = nullptr;
  UIElement* box = nullptr;

  // The null test on the sender matters because the pairs for the extended and base missions stay
  // empty in the kalen menu; a null sender would otherwise match them.
  static bool IsIn(const TrvButtonPair& pair, const UIElement* sender) {
    return sender != nullptr && (sender == pair.button || sender == pair.caption);
  }
};

CTrvCampaignMenu::CTrvCampaignMenu(const char* name, const char* layout, bool kalen)
    : CTrvMenuScreen(name, layout), mKalen(kalen) {}

CTrvCampaignMenu::~CTrvCampaignMenu() = default;

bool CTrvCampaignMenu::Bind(CTrvMenuBinder& bind) {
  mChildren = std::make_unique<Children>();
  Children& c = *mChildren;
  c.back = bind.Pair(kBack);
  c.resume = bind.Pair(kContinue);
  c.newCampaign = bind.Pair(kNewCampaign);
  c.start = bind.Pair(kStartMission);
  // The kalen menu has no switch between parts, so these two pairs are not asked of its layout,
  // where a missing one would make the binding fail.
  if (!mKalen) {
    c.extended = bind.Pair(kExtendedMissions);
    c.base = bind.Pair(kBaseMissions);
  }
  c.load = bind.Pair(kLoadGame);
  c.highscores = bind.Pair(kHighscores);
  mList = bind.Required<UITrvMissionList>("listMissions");
  c.topLeft = bind.Required<UIElement>("CampaignSliderTopLeft");
  c.downLeft = bind.Required<UIElement>("CampaignSliderDownLeft");
  c.missionSelect = bind.Required<UIElement>("CampaignMissionselect");
  c.box = bind.Required<UIElement>("campaignmenu");
  if (!bind.Ok()) return false;
  // Rest positions and widths are captured before PlayOpenAnimation, which moves these panels and
  // needs the values as targets.
  mTopLeftRestX = TrvMenuX(c.topLeft);
  mDownLeftRestX = TrvMenuX(c.downLeft);
  mMissionSelectRestX = TrvMenuX(c.missionSelect);
  mButtonFullWidth = c.resume.button->GetWidth();
  mMenuWidth = c.box->GetWidth();
  Centre(c.box);
  // The base list is shown first, so only the button leading to the extended missions is awake at
  // the start.
  if (!mKalen) ShowPartButtons(false);
  PlayOpenAnimation(true);
  return true;
}

void CTrvCampaignMenu::Unbind() {
  mChildren.reset();
  mList = nullptr;
  mTopLeftRestX = mDownLeftRestX = mMissionSelectRestX = mButtonFullWidth = mMenuWidth = 0.0f;
  // With -1 the continue button stays disabled until FillList stores a new result.
  mFillResult = -1;
  ClearPendingAction();
  // A question still waiting for its answer is forgotten with the layout, so a late answer cannot
  // start a new campaign from a closed menu.
  NoticePending().Clear();
}

void CTrvCampaignMenu::Close() {
  // Each opening starts with the base missions again. Code that needs to know the shown part must
  // read it before closing.
  mShowExtended = false;
  CTrvMenuScreen::Close();
}

void CTrvCampaignMenu::ShowDialog() {
  const bool wasOpen = IsOpen();
  CTrvMenuScreen::ShowDialog();
  // A call on an open menu keeps the current list and part; a failed opening has no widgets to set
  // up.
  if (wasOpen || !IsOpen() || mChildren == nullptr) return;
  Children& c = *mChildren;
  if (!mKalen) {
    mShowExtended = false;
    ShowPartButtons(false);
    TrvCampaignSetEnabled(c.extended.button, true);
    const ECampaignProgress* progress = ECampaignProgress::Get();
    // The new campaign pair blinks to draw the eye while there is nothing to continue, which
    // includes the case of no progress object.
    const bool blink = progress == nullptr || !progress->HasProgress();
    for (UIDualButton* button : {c.newCampaign.button, c.newCampaign.caption})
      if (button != nullptr) button->SetBlinking(blink);
  }
  FillList();
}

void CTrvCampaignMenu::FillList() {
  if (mList == nullptr) return;
  // The kalen menu uses the same two flags at each fill, whereas the other menu passes the part
  // chosen by its switch buttons. The result is kept because SetContinueState depends on it.
  mFillResult = mKalen ? mList->FillMissions(true, true) : mList->FillMissions(mShowExtended, false);
  SetContinueState();
}

void CTrvCampaignMenu::SetContinueState() {
  if (mChildren == nullptr) return;
  const ECampaignProgress* progress = ECampaignProgress::Get();
  // Continue needs saved progress and a fill result above 1, and the kalen menu keeps it disabled
  // in any case. Only the button is changed here, not its caption.
  const bool enabled = !mKalen && mFillResult > 1 && progress != nullptr && progress->HasProgress();
  TrvCampaignSetEnabled(mChildren->resume.button, enabled);
}

// Exactly one of the two pairs is awake: the one that leads to the part not shown now.
void CTrvCampaignMenu::ShowPartButtons(bool extended) {
  if (mChildren == nullptr || mKalen) return;
  Children& c = *mChildren;
  TrvCampaignSetAwake(c.extended.button, !extended);
  TrvCampaignSetAwake(c.extended.caption, !extended);
  TrvCampaignSetAwake(c.base.button, extended);
  TrvCampaignSetAwake(c.base.caption, extended);
}

// The pointer leads into the selected list item, so it must not be used after the list is refilled
// or the menu closed. Null means no selection or no bound list.
const ECampaignMissionEntry* CTrvCampaignMenu::SelectedEntry() const {
  const TrvMissionListItem* item = mList != nullptr ? mList->GetSelectedItem() : nullptr;
  return item != nullptr ? &item->entry : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Animations

void CTrvCampaignMenu::PlayOpenAnimation(bool force) {
  if (mChildren == nullptr) return;
  Children& c = *mChildren;
  // Without force, a top panel at its rest position is taken as already open and nothing is
  // replayed.
  if (!force && TrvMenuX(c.topLeft) == mTopLeftRestX) return;
  c.topLeft->StartFade(0.0f, 1.0f, 150.0f, 0.0f);
  TrvMenuSlide(c.topLeft, 0.0f, mTopLeftRestX, 150.0f, 0.0f);
  // The button pairs appear one after another, each 40 ms later than the one before: 140, 180, 220
  // and so on. The kalen menu has two pairs fewer, so its last one starts at 300 ms instead of 380
  // ms.
  CTrvMainMenu::RevealButtonPair(c.resume.button, c.resume.caption, mButtonFullWidth, 100.0f, 140.0f);
  CTrvMainMenu::RevealButtonPair(c.newCampaign.button, c.newCampaign.caption, mButtonFullWidth, 100.0f, 180.0f);
  CTrvMainMenu::RevealButtonPair(c.start.button, c.start.caption, mButtonFullWidth, 100.0f, 220.0f);
  if (mKalen) {
    CTrvMainMenu::RevealButtonPair(c.load.button, c.load.caption, mButtonFullWidth, 100.0f, 260.0f);
    CTrvMainMenu::RevealButtonPair(c.highscores.button, c.highscores.caption, mButtonFullWidth, 100.0f, 300.0f);
  } else {
    CTrvMainMenu::RevealButtonPair(c.extended.button, c.extended.caption, mButtonFullWidth, 100.0f, 260.0f);
    CTrvMainMenu::RevealButtonPair(c.base.button, c.base.caption, mButtonFullWidth, 100.0f, 300.0f);
    CTrvMainMenu::RevealButtonPair(c.load.button, c.load.caption, mButtonFullWidth, 100.0f, 340.0f);
    CTrvMainMenu::RevealButtonPair(c.highscores.button, c.highscores.caption, mButtonFullWidth, 100.0f, 380.0f);
  }
  c.downLeft->StartFade(0.0f, 1.0f, 150.0f, 50.0f);
  TrvMenuSlide(c.downLeft, 0.0f, mDownLeftRestX, 150.0f, 50.0f);
  CTrvMainMenu::RevealButtonPair(c.back.button, c.back.caption, mButtonFullWidth, 15.0f, 160.0f);
  c.missionSelect->StartFade(0.0f, 1.0f, 150.0f, 100.0f);
  TrvMenuSlide(c.missionSelect, mMenuWidth, mMissionSelectRestX, 150.0f, 100.0f);
}

void CTrvCampaignMenu::PlayCloseAnimation() {
  if (mChildren == nullptr) return;
  Children& c = *mChildren;
  const float topWidth = c.topLeft->GetWidth();
  // A top panel already at its closed position means the menu has slid out, so the animation is
  // not started twice.
  if (TrvMenuX(c.topLeft) == -topWidth) return;
  c.topLeft->StartFade(1.0f, 0.0f, 150.0f, 250.0f);
  TrvMenuSlide(c.topLeft, mTopLeftRestX, -topWidth, 150.0f, 250.0f);
  CTrvMainMenu::HideButtonPair(c.resume.button, c.resume.caption, mButtonFullWidth, 50.0f, 40.0f);
  CTrvMainMenu::HideButtonPair(c.newCampaign.button, c.newCampaign.caption, mButtonFullWidth, 50.0f, 80.0f);
  CTrvMainMenu::HideButtonPair(c.start.button, c.start.caption, mButtonFullWidth, 50.0f, 120.0f);
  if (mKalen) {
    CTrvMainMenu::HideButtonPair(c.load.button, c.load.caption, mButtonFullWidth, 50.0f, 160.0f);
    CTrvMainMenu::HideButtonPair(c.highscores.button, c.highscores.caption, mButtonFullWidth, 50.0f, 200.0f);
  } else {
    CTrvMainMenu::HideButtonPair(c.extended.button, c.extended.caption, mButtonFullWidth, 50.0f, 160.0f);
    CTrvMainMenu::HideButtonPair(c.load.button, c.load.caption, mButtonFullWidth, 50.0f, 200.0f);
    CTrvMainMenu::HideButtonPair(c.highscores.button, c.highscores.caption, mButtonFullWidth, 50.0f, 240.0f);
  }
  c.downLeft->StartFade(1.0f, 0.0f, 150.0f, 150.0f);
  TrvMenuSlide(c.downLeft, mTopLeftRestX, -c.downLeft->GetWidth(), 150.0f, 150.0f);
  CTrvMainMenu::HideButtonPair(c.back.button, c.back.caption, mButtonFullWidth, 50.0f, 40.0f);
  c.missionSelect->StartFade(1.0f, 0.0f, 150.0f, 50.0f);
  TrvMenuSlide(c.missionSelect, mMissionSelectRestX, mMenuWidth, 150.0f, 50.0f);
}

// First half of a switch between parts: only the list panel leaves, while the buttons stay. Its
// 250 ms delay and 150 ms of motion end at 400 ms, and Update refills the list after that, out of
// sight.
void CTrvCampaignMenu::PlayMissionSelectLeave() {
  if (mChildren == nullptr) return;
  mChildren->missionSelect->StartFade(1.0f, 0.0f, 150.0f, 250.0f);
  TrvMenuSlide(mChildren->missionSelect, mMissionSelectRestX, mMenuWidth, 150.0f, 250.0f);
}

// Second half of the switch, started by RunAction after the refill. The panel enters from the same
// position at which the leaving slide ended.
void CTrvCampaignMenu::PlayMissionSelectEnter() {
  if (mChildren == nullptr) return;
  mChildren->missionSelect->StartFade(0.0f, 1.0f, 150.0f, 150.0f);
  TrvMenuSlide(mChildren->missionSelect, mMenuWidth, mMissionSelectRestX, 150.0f, 150.0f);
}

// ---------------------------------------------------------------------------------------------
// Presses and their actions

void CTrvCampaignMenu::StartAction(const char* button) {
  // The name is recorded first and acted on later: Update finds it once the closing slide is over
  // and passes it to RunAction.
  SetPendingAction(button);
  PlayCloseAnimation();
}

void CTrvCampaignMenu::Back() {
  if (!IsOpen() || mChildren == nullptr) return;
  // Escape is ignored while either left panel moves, so it cannot interrupt the opening or restart
  // the closing.
  if (TrvMenuAnimating(mChildren->topLeft) || TrvMenuAnimating(mChildren->downLeft)) return;
  StartAction(kBack);
}

bool CTrvCampaignMenu::HandleEvent(const UIEvent& event) {
  std::string button;
  bool confirmed = false;
  // Answers from the notice come through the same handler and must be taken out before the sender
  // is compared with the menu's own buttons. A refusal is consumed too and leaves the menu as it
  // was.
  if (TakeNoticeAnswer(event, button, confirmed)) {
    if (confirmed && button == kNewCampaign) StartAction(kNewCampaign);
    return true;
  }
  if (mChildren == nullptr || mList == nullptr || event.sender == nullptr) return CTrvMenuScreen::HandleEvent(event);
  Children& c = *mChildren;
  const UIElement* parent = event.sender->GetParent();
  // The sender of a double click is a child of the list row, so the row is recognised by the type
  // of the sender's parent. Such a double click acts like the start button.
  if (event.code == kUIEventDoubleClick && parent != nullptr &&
      dynamic_cast<const UITrvMissionListElement*>(parent) != nullptr) {
    if (SelectedEntry() != nullptr) StartAction(kStartMission);
    return true;
  }
  if (event.code != kUIEventClick) return CTrvMenuScreen::HandleEvent(event);
  if (Children::IsIn(c.back, event.sender)) {
    StartAction(kBack);
    return true;
  }
  if (Children::IsIn(c.resume, event.sender)) {
    // The caption stays enabled beside its disabled button: a disabled continue starts nothing.
    if (!c.resume.button->IsDisabled()) StartAction(kContinue);
    return true;
  }
  if (Children::IsIn(c.start, event.sender) || Children::IsIn(c.highscores, event.sender)) {
    // Without a selected mission neither starts nor shows anything.
    if (SelectedEntry() != nullptr) StartAction(Children::IsIn(c.start, event.sender) ? kStartMission : kHighscores);
    return true;
  }
  if (Children::IsIn(c.load, event.sender)) {
    // Loading is refused only while both left panels move; one of them at rest is enough to accept
    // the press.
    if (!(TrvCampaignSlidesOrFades(c.topLeft) && TrvCampaignSlidesOrFades(c.downLeft))) StartAction(kLoadGame);
    return true;
  }
  if (Children::IsIn(c.newCampaign, event.sender)) {
    // The hint is switched on at the press itself, before a question about existing progress has
    // been answered.
    if (mKalen) zq_showFireDroneHint.SetBool(true);
    const ECampaignProgress* progress = ECampaignProgress::Get();
    if (progress != nullptr && progress->HasProgress()) {
      // The pending name is set before the question is asked, because HandleEvent matches the
      // later answer against it. Without progress there is nothing to lose, so the action starts
      // at once.
      NoticePending().Set(kNewCampaign);
      FrontEnd::GetMenuNotice().Ask(BLWString(kNewCampaignQuestion), true, this, BLWString(kNewCampaignHeader));
    } else {
      StartAction(kNewCampaign);
    }
    return true;
  }
  if (!mKalen && (Children::IsIn(c.extended, event.sender) || Children::IsIn(c.base, event.sender))) {
    const bool extended = Children::IsIn(c.extended, event.sender);
    // A switch does not close the menu. Only the list panel leaves, and the button pairs and the
    // list change in RunAction when it is gone. The event also goes on to the base class, unlike
    // the other presses handled here.
    mShowExtended = extended;
    PlayMissionSelectLeave();
    SetPendingAction(extended ? kExtendedMissions : kBaseMissions);
    return CTrvMenuScreen::HandleEvent(event);
  }
  return CTrvMenuScreen::HandleEvent(event);
}

void CTrvCampaignMenu::Update() {
  CTrvMenuScreen::Update();
  if (!IsOpen() || mChildren == nullptr) return;
  Children& c = *mChildren;
  // The two buttons that need a mission follow the selection at each update, so no separate
  // selection event is needed. The press handler checks the selection again, since a caption is
  // not disabled with its button.
  const bool selected = SelectedEntry() != nullptr;
  TrvCampaignSetEnabled(c.start.button, selected);
  TrvCampaignSetEnabled(c.highscores.button, selected);
  if (!IsActionPending() || TrvCampaignSlidesOrFades(c.downLeft)) return;
  // The mission-select slide of a switch ends later than the lower panel's rest.
  if (GetPendingAction().Is(kExtendedMissions) || GetPendingAction().Is(kBaseMissions)) {
    if (TrvCampaignSlidesOrFades(c.missionSelect)) return;
  }
  // RunAction receives the name after the wait has been ended, so finishing must leave the name
  // readable.
  FinishPendingAction();
  RunAction(GetPendingAction().GetName());
}

void CTrvCampaignMenu::RunAction(const std::string& button) {
  ECampaignProgress* progress = ECampaignProgress::Get();
  if (button == kBack) {
    if (CTrvMainMenu* mainMenu = CTrvMainMenu::Get()) mainMenu->PlayOpenAnimation(true);
    Close();
  } else if (button == kStartMission) {
    const ECampaignMissionEntry* entry = SelectedEntry();
    if (entry != nullptr) {
      // A copy is needed because the entry belongs to the list, and StartMission closes the menu
      // before it reads the entry's fields.
      const ECampaignMissionEntry chosen = *entry;
      StartMission(chosen, 0);
    } else {
      // The panels have already slid out by now. If the selection vanished meanwhile, they have to
      // come back, or the menu would stay open without them.
      PlayOpenAnimation(true);
    }
  } else if (button == kContinue) {
    // Continue takes the progress's next mission, or the first of the part in the kalen variant.
    // Without a first entry, -1 is passed on and ends in the error path of StartMissionIndex.
    if (progress == nullptr) {
      PlayOpenAnimation(true);
    } else if (mKalen) {
      const ECampaignMissionEntry* first = TrvFirstOfPart(*progress, true);
      StartMissionIndex(first != nullptr ? first->mIndex : -1);
    } else {
      StartMissionIndex(progress->GetNextMission());
    }
  } else if (button == kNewCampaign) {
    NewCampaign();
  } else if (button == kHighscores) {
    const ECampaignMissionEntry* entry = SelectedEntry();
    if (entry == nullptr) {
      PlayOpenAnimation(true);
      return;
    }
    // The selected entry's own mission, whatever its place in the list.
    const int32_t mission = entry->mIndex;
    // The mission index was copied above because closing releases the list that holds the entry.
    // The score screen is shown only after this menu has closed.
    Close();
    CTrvCampaignHighscore::Get().Show(mission);
  } else if (button == kLoadGame) {
    Close();
    if (CTrvBaseWindow* screen = FrontEnd::FindScreen(CTrvLoadSaveMenu::kScreenName)) screen->ShowDialog();
  } else if (button == kExtendedMissions || button == kBaseMissions) {
    const bool extended = button == kExtendedMissions;
    mShowExtended = extended;
    // The order matters: the part is set before FillList reads it, and the list is filled before
    // the panel slides back in, so the old missions are not seen again.
    ShowPartButtons(extended);
    FillList();
    if (mList != nullptr) mList->Refresh(true);
    PlayMissionSelectEnter();
  }
}

void CTrvCampaignMenu::StartMissionIndex(int32_t index) {
  const ECampaignProgress* progress = ECampaignProgress::Get();
  const ECampaignMissionEntry* entry = progress != nullptr ? progress->FindMission(index) : nullptr;
  // An unknown index, such as the -1 used for no mission, starts nothing. StartAction has already
  // slid the panels out, so they are brought back here.
  if (entry == nullptr) {
    BLConsolePrintf("?%s: the campaign has no mission %d to start", GetScreenName(), static_cast<int>(index));
    ClearPendingAction();
    PlayOpenAnimation(true);
    return;
  }
  // StartMission may change and save the progress this entry comes from, so it works on a copy.
  const ECampaignMissionEntry chosen = *entry;
  StartMission(chosen, 0);
}

bool CTrvCampaignMenu::StartMission(const ECampaignMissionEntry& entry, uint8_t parameter) {
  Game* game = Game::Get();
  // The session is checked before a window closes or the progress changes, so a failure leaves the
  // menu usable.
  if (game == nullptr) {
    BLConsolePrintf("?%s: no game session to start mission %d", GetScreenName(), static_cast<int>(entry.mIndex));
    // Nothing starts: the menu stays, its panels come back.
    ClearPendingAction();
    PlayOpenAnimation(true);
    return false;
  }
  if (IsOpen()) Close();
  if (CTrvMainMenu* mainMenu = CTrvMainMenu::Get())
    if (mainMenu->IsOpen()) mainMenu->Close();
  if (ECampaignProgress* progress = ECampaignProgress::Get()) {
    // The first start of an entry marked as special records that the extension was begun. The flag
    // is saved right away and only once, as later starts find it set.
    if (entry.mSpecialMission && !progress->IsExtensionStarted()) {
      progress->SetExtensionStarted(true);
      progress->SaveProgress();
    }
  }
  // The mission is only registered with the session here, after the menus are closed; the
  // parameter is passed through unchanged.
  game->SetPendingMission(entry.mIndex, parameter);
  return true;
}

// ---------------------------------------------------------------------------------------------
// New campaigns

void CTrvCampaignMenuKalen::NewCampaign() {
  ECampaignProgress* progress = ECampaignProgress::Get();
  if (progress == nullptr) return;
  // Across the new campaign methods exactly one of the three flags is true: the first here, and in
  // the other variant the second for the extended missions or the third for the base ones.
  progress->ResetProgress(true, false, false);
  const ECampaignMissionEntry* first = TrvFirstOfPart(*progress, true);
  if (first != nullptr)
    StartMissionIndex(first->mIndex);
  else
    StartMissionIndex(-1);
  // StartMission saves only when it sets the extension flag, so this save is what stores the reset
  // in the other cases, even if no mission could be started.
  progress->SaveProgress();
}

void CTrvCampaignMenuOstrel::NewCampaign() {
  ECampaignProgress* progress = ECampaignProgress::Get();
  if (progress == nullptr) return;
  // Read before anything closes the menu, because Close sets the shown part back to the base
  // missions.
  const bool extended = IsShowingExtended();
  progress->ResetProgress(false, extended, !extended);
  const int32_t tutorial = progress->GetTutorialMission();
  Game* game = Game::Get();
  // The tutorial comes first if it is not done, is enabled and exists. Without a session this
  // branch is skipped, so that StartMissionIndex below can report the failure and bring the panels
  // back.
  if (!progress->IsTutorialDone() && zq_tutorialenabled.GetBool() && tutorial >= 0 && game != nullptr) {
    if (CTrvMainMenu* mainMenu = CTrvMainMenu::Get())
      if (mainMenu->IsOpen()) mainMenu->Close();
    if (IsOpen()) Close();
    game->SetPendingMission(tutorial, 0);
    // The tutorial counts as done once it is handed to the session, not when it is completed, so
    // the next new campaign goes straight to its first mission unless the flag is cleared again.
    progress->SetTutorialDone(true);
    progress->SaveProgress();
    return;
  }
  // A new extended campaign starts at the extended edition's first mission; the base campaign
  // at its next one, its first after the reset.
  const ECampaignMissionEntry* first = extended ? TrvFirstOfPart(*progress, false) : nullptr;
  // The next mission is asked for after the reset, since before it the answer would still follow
  // the old campaign. An extended part without entries gives -1, which StartMissionIndex handles
  // as no mission.
  StartMissionIndex(extended ? (first != nullptr ? first->mIndex : -1) : progress->GetNextMission());
  progress->SaveProgress();
}
