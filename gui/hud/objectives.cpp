/*
 * Runs the sliding window at the top of the screen that lists a mission's objectives or the
 * incidents of an event game, with a chat page beside them in multiplayer. LoadLayout binds the
 * elements and sets mLoaded, without which the list, the tabs and the buttons stay untouched.
 * Setup chooses the list through mEventList; incidents then collect in mEntries, newest first, and
 * Update copies the current data into the rows while the window is shown. mPeeking and mOpenY tell
 * a partly opened window from a fully opened one. HandleEvent serves the buttons, the chat input,
 * the wheel and the camera jump, and a savegame carries the incidents alone.
 */
#include "gui/hud/objectives.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "game/missions/mission.h"
#include "game/missions/objective_list.h"
#include "game/missions/supervisor.h"
#include "game/persons/person.h"
#include "game/scene/camera_registry.h"
#include "game/scene/escene.h"
#include "game/session/game.h"
#include "game/session/unit_catalogue.h"
#include "gui/hud/hud_bind.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/ingame_windows.h"
#include "gui/hud/vehicle_browser.h"
#include "gui/hud/interface.h"
#include "gui/hud/top_panel.h"
#include "ui/button.h"
#include "ui/define.h"
#include "ui/event.h"
#include "ui/manager.h"
#include "ui/static_elements.h"
#include "ui/text_edit.h"
#include "ui/text_format.h"
#include "ui/values.h"

namespace {

// A stored list longer than this is refused before anything is read.
constexpr int32_t kTrvMaxStoredEntries = 4096;
// The smallest stored entry: five int32, a 4-vector, the state, an empty text's count, the
// value and the further int32.
constexpr int64_t kTrvMinEntryBytes = 5 * 4 + 16 + 4 + 4 + 4 + 4;

// This and the three helpers below accept null and act only on a real change of state, so the
// refresh may call them on every update without waking or disabling an element twice.
void TrvWake(UIElement* element) {
  if (element != nullptr && element->IsSleeping()) element->WakeUp();
}
void TrvSleep(UIElement* element) {
  if (element != nullptr && !element->IsSleeping()) element->Sleep();
}
void TrvEnable(UISelectable* element) {
  if (element != nullptr && element->IsDisabled()) element->Enable();
}
void TrvDisable(UISelectable* element) {
  if (element != nullptr && !element->IsDisabled()) element->Disable();
}

// Without a running game the answer is false, so the window then takes its single player look.
bool TrvMultiplayer() {
  const Game* game = Game::Get();
  return game != nullptr && game->IsMultiplayerSession();
}

// The input gives up the keyboard focus.
void TrvDropFocus(UITextEdit* input) {
  if (input == nullptr) return;
  if (UIManager* manager = UIManager::Get())
    if (manager->GetFocus() == input) manager->ClearFocus();
  // The input is told as well, even when the manager's focus was elsewhere or there is no manager.
  input->KillFocus();
}

// Collects the mission's objectives in key order.
class TrvObjectiveRows final : public EObjectiveList::Visitor {
 public:
  bool Visit(EObjective& objective) override {
    rows.push_back(&objective);
    return true;
  }
  // Borrowed pointers: the mission keeps the objectives, so a collector is filled and used within
  // one call and not stored.
  std::vector<const EObjective*> rows;
};

// A NaN or an infinity from a savegame would otherwise reach the camera arithmetic in JumpToEntry.
bool TrvFinite(const eng::Vec4& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

// A refused record: one "?" line, and the archive fails the whole load.
bool ObjectivesRefuse(BLArchive& archive, const char* reason) {
  BLConsolePrintf("?CTrvObjectives::ReadState: %s", reason);
  archive.SetFailed();
  // Returned so that a caller can refuse and leave in one statement.
  return false;
}

}  // namespace

// The size limit makes the list a ring: an incident added to a full list pushes out the oldest.
// The colours are white until ReadColors finds better ones.
CTrvObjectives::CTrvObjectives() {
  mEntries.SetMaxSize(kMaxEntries);
  for (BLColor& color : mColors) color = BLColor(255, 255, 255, 255);
}

// Forgets the elements without destroying them. Clearing mLoaded turns the guarded methods into
// no-ops; incidents, chat history and the chosen set-up survive a reload of the layout.
void CTrvObjectives::Unbind() {
  mMainText = mHeadline = mHistoryText = nullptr;
  for (UIToggleButton*& tick : mTicks) tick = nullptr;
  for (UIStaticText*& text : mLargeTexts) text = nullptr;
  for (UIStaticText*& text : mSmallTexts) text = nullptr;
  for (UIStaticText*& text : mEventTexts) text = nullptr;
  for (UIGeneralButton*& button : mLargeButtons) button = nullptr;
  for (UIGeneralButton*& button : mSmallButtons) button = nullptr;
  for (UIGeneralButton*& button : mEventButtons) button = nullptr;
  mOpenButton = mCloseButton = mChatTab = mObjectivesTab = mAgainButton = nullptr;
  mObjectivesBox = mChatBox = mBackgroundSingle = mBackgroundTeam = nullptr;
  mInput = nullptr;
  mLoaded = false;
}

bool CTrvObjectives::LoadLayout() {
  Unbind();
  if (!LoadFromFile(kLayoutFile)) return false;
  TrvLayoutBinder bind(*this, "CTrvObjectives");
  mObjectivesBox = bind.Required<UIElement>("boxObjectives");
  mChatBox = bind.Required<UIElement>("chatBox");
  bind.Required("btnOpen", mOpenButton);
  bind.Required("btnClose", mCloseButton);
  bind.Required("BtnChat", mChatTab);
  bind.Required("BtnObjectives", mObjectivesTab);
  bind.Required("textBox", mHistoryText);
  bind.Required("input", mInput);
  bind.Required("BtnAgain", mAgainButton);
  bind.Required("text", mHeadline);
  mBackgroundSingle = bind.Required<UIElement>("backgroundSingle");
  mBackgroundTeam = bind.Required<UIElement>("backgroundTeam");
  bind.Required("ob_maintext", mMainText);
  // Large enough for the longest name with any int: "btnFPSelect_vis3_" has 17 characters, a
  // number at most 11, and then the closing zero.
  char name[40];
  for (int i = 0; i < kSmallRows; ++i) {
    std::snprintf(name, sizeof(name), "ob_text_vis6_%d", i);
    bind.Required(name, mSmallTexts[i]);
    std::snprintf(name, sizeof(name), "btnSelect_vis6_%d", i);
    bind.Required(name, mSmallButtons[i]);
    std::snprintf(name, sizeof(name), "ob_button%d", i);
    bind.Required(name, mTicks[i]);
  }
  for (int i = 0; i < kLargeRows; ++i) {
    std::snprintf(name, sizeof(name), "ob_text_vis3_%d", i);
    bind.Required(name, mLargeTexts[i]);
    std::snprintf(name, sizeof(name), "btnSelect_vis3_%d", i);
    bind.Required(name, mLargeButtons[i]);
  }
  for (int i = 0; i < kEventRows; ++i) {
    std::snprintf(name, sizeof(name), "obFP_text_vis3_%d", i);
    bind.Required(name, mEventTexts[i]);
    std::snprintf(name, sizeof(name), "btnFPSelect_vis3_%d", i);
    bind.Required(name, mEventButtons[i]);
  }
  if (!bind.Ok()) {
    // A half-bound layout is not used: every operation below reaches its elements.
    Unbind();
    // Cleared only after Unbind, so no member is left pointing at an element of the layout that
    // goes.
    Clear();
    return false;
  }
  // Set before the calls below, because ShowOpenButton does nothing while it is false.
  mLoaded = true;
  mHeadline->SetTextId(BLWString(u"ID_HEADLINE_OBJECTIVES"));
  mChatMode = 0;
  SetupSlide();
  mMainText->Sleep();
  // The ticks only display whether an objective is solved; disabled, they cannot be toggled by the
  // player. They sleep until a refresh finds an objective for their row.
  for (UIToggleButton* tick : mTicks) {
    TrvDisable(tick);
    TrvSleep(tick);
  }
  ReadColors();
  // A running mission shows its first three objectives at once.
  const Game* game = Game::Get();
  if (EMission* mission = game != nullptr ? game->GetMission() : nullptr) {
    TrvObjectiveRows rows;
    mission->GetObjectives().ForEach(rows);
    for (int i = 0; i < kLargeRows && i < static_cast<int>(rows.rows.size()); ++i) {
      mLargeTexts[i]->SetText(rows.rows[i]->text);
      mTicks[i]->SetToggled(rows.rows[i]->solved);
    }
  }
  ShowOpenButton(false);
  return true;
}

// The colours come from defines of the top panel, so that panel has to exist before this layout is
// loaded. A missing panel, define or "color" attribute gives white. The names stand in the order
// of the colour indexes by which RefreshEventRows picks from mColors.
void CTrvObjectives::ReadColors() {
  static constexpr const char* kNames[kColorCount] = {
      "defRunningColorNormal", "defRunningColorHighlighted", "defFailedColorNormal",
      "defFailedColorHighlighted", "defSolvedColorNormal", "defSolvedColorHighlighted"};
  UIElement* panel = TRVInterface::gTopPanel;
  for (int i = 0; i < kColorCount; ++i) {
    const UIDefine* define = panel != nullptr ? panel->FindDefine(kNames[i], true) : nullptr;
    const BLWString* value = define != nullptr ? define->FindAttribute("color") : nullptr;
    mColors[i] = value != nullptr ? UIParseColor(value->GetText()) : BLColor(255, 255, 255, 255);
  }
}

// `open` is the state of the window, not the button to show: an open window offers the close
// button, a closed one the open button. One of the two is awake at a time.
void CTrvObjectives::ShowOpenButton(bool open) {
  if (!mLoaded) return;
  if (open) {
    TrvSleep(mOpenButton);
    TrvWake(mCloseButton);
  } else {
    TrvSleep(mCloseButton);
    TrvWake(mOpenButton);
  }
}

void CTrvObjectives::SetupSlide() {
  float x = 0.0f, y = 0.0f;
  CentreOnScreen(kWidth, kHeight, x, y);
  mOpenX = x;
  mOpenY = 0.0f;
  if (GetMode() == kModeSlide) {
    // Set up again: the window stays where its progress puts it.
    const float progress = GetProgress();
    // The closed position leaves the lowest kVisibleStrip of the window on the screen, where the
    // open button can still be reached. A window 400 high with a strip of 30 would close at y =
    // -370.
    SetSlide(x, 0.0f, x, kVisibleStrip - kHeight, kSlideSeconds, true);
    SetSlideProgress(progress);
  } else {
    SetSlide(x, 0.0f, x, kVisibleStrip - kHeight, kSlideSeconds, false);
  }
  mPeeking = false;
  // Kept to the top of the window (a tall window's, not the logical screen's).
  SetScreenEdges(kUIEdgeNone, kUIEdgeMin);
}

void CTrvObjectives::SetOpenY(float y) {
  // Kept beside the slide's own open position because ToggleOpen recognises a partly opened window
  // by a value other than 0.
  mOpenY = y;
  MoveOpenPosition(mOpenX, y);
}

void CTrvObjectives::Update() {
  CTrvBaseWindow::Update();
  UpdateFromPanel();
}

void CTrvObjectives::UpdateFromPanel() {
  // The rows are filled again on every update while the window is shown. Code that changes an
  // incident or an objective therefore only changes the data and need not touch the elements.
  if (Game::Get() != nullptr && IsShown()) RefreshList();
}

void CTrvObjectives::WakeUp() {
  CTrvBaseWindow::WakeUp();
  ApplyTeamMode();
}

void CTrvObjectives::SlideIn(float delay) {
  // A window that peeks out from its closed state leaves the vehicle lists alone; any other call
  // closes the first list found open. OpenPartly has to set mPeeking before it calls this.
  // ToggleOpen's full opening goes to the base class directly and so moves no vehicle list.
  if (!(mPeeking && !IsShown())) {
    // The department vehicle lists in the order 1, 3, 2, 4: the first shown one makes room.
    static constexpr int kOrder[TRVInterface::kVehicleBrowsers] = {0, 2, 1, 3};
    for (int index : kOrder) {
      CTrvVehicleBrowser* browser = TRVInterface::gVehicleBrowsers[index];
      if (browser != nullptr && browser->IsShown()) {
        browser->SlideOut();
        break;
      }
    }
  }
  CTrvBaseWindow::SlideIn(delay);
  ShowOpenButton(true);
}

void CTrvObjectives::SlideOut() {
  CTrvBaseWindow::SlideOut();
  ShowOpenButton(false);
}

void CTrvObjectives::SetOpened() {
  CTrvBaseWindow::SetOpened();
  // A peeking window keeps its open button.
  ShowOpenButton(!mPeeking);
}

void CTrvObjectives::SetClosed() {
  CTrvBaseWindow::SetClosed();
  ShowOpenButton(false);
  // Without this OpenForNewEntry would take the closed window for one still peeking and not open
  // it for the next incident.
  mPeeking = false;
}

// --- Incidents ---

void CTrvObjectives::AddEventEntry(const BLWString& textId, const eng::Vec4& position, int32_t objectId,
                                   int32_t key) {
  // Without a scene the entry keeps its default time. The text is stored as an id and looked up on
  // each refresh, not here.
  Entry entry;
  entry.textId = textId;
  if (const EScene* scene = EScene::Get()) {
    const SceneTime& time = scene->GetTimeOfDay();
    entry.hour = time.hour;
    entry.minute = time.minute;
    entry.second = time.second;
  }
  entry.position = position;
  entry.objectId = objectId;
  entry.key = key;
  mEntries.PushFront(entry);
  // Back to the top, where the new incident stands, even if the player had scrolled down. A window
  // already shown needs no more, as its next update draws the row.
  mFirstVisible = 0;
  if (!IsShown()) {
    ApplyTeamMode();
    OpenForNewEntry();
  }
}

void CTrvObjectives::SetEventEntryState(int32_t key, bool solved, int32_t value) {
  // The search does not stop at the first match: if several entries share the key, all of them
  // take the new state and value. An unknown key changes nothing.
  for (int i = 0; i < mEntries.GetCount(); ++i) {
    Entry& entry = mEntries[i];
    if (entry.key != key) continue;
    entry.state = solved ? kSolved : kFailed;
    entry.value = value;
  }
}

void CTrvObjectives::SetMainText(const char* textId) {
  if (textId != nullptr && mMainText != nullptr) mMainText->SetTextId(BLWString(textId));
}

// Remembered for "BtnAgain"; the flag decides whether it is repeated as a supervisor message or as
// a hint with its voice.
void CTrvObjectives::SetLastHint(const BLWString& textId, bool supervisorMessage) {
  mLastHint = textId;
  mLastHintIsMessage = supervisorMessage;
}

void CTrvObjectives::AddChatLine(const BLWString& name, const BLWString& text) {
  const BLWString line = TRVInterface::FormatChatLine(name, text);
  std::vector<BLWString> rows;
  // The text box does the measuring, so the breaks follow its real width. Without a layout the
  // line goes into the history unbroken.
  if (mHistoryText != nullptr && mHistoryText->SetWrappedTextCount(line) > 1) {
    // Broken at spaces: a row takes words while it still fits in one row of the box.
    BLWString row;
    int start = 0;
    const int length = line.GetLength();
    const char16_t* chars = line.GetText();
    while (start <= length) {
      int end = start;
      while (end < length && chars[end] != u' ') ++end;
      const BLWString word = line.Mid(start, end - start);
      start = end + 1;
      // Doubled, leading or trailing spaces give empty words, which are skipped; the rows are
      // joined again with single spaces.
      if (word.IsEmpty()) continue;
      if (row.IsEmpty()) {
        // The first word is taken without measuring, so a word wider than the box gets a row of
        // its own instead of being cut.
        row = word;
        continue;
      }
      BLWString longer = row;
      longer.Append(u" ");
      longer.Append(word);
      if (mHistoryText->SetWrappedTextCount(longer) <= 1) {
        row = longer;
      } else {
        rows.push_back(row);
        row = word;
      }
    }
    if (!row.IsEmpty()) rows.push_back(row);
    if (!rows.empty()) {
      // Only the last row of a broken message gets this prefix; a message that fits in one row is
      // stored without it.
      BLWString last(u"\u00a7(6)");
      last.Append(rows.back());
      rows.back() = last;
    }
  }
  if (rows.empty()) rows.push_back(line);
  // A message of more than five rows keeps its last five.
  const int added = static_cast<int>(rows.size()) < kHistoryRows ? static_cast<int>(rows.size()) : kHistoryRows;
  // Older rows move up and the new ones fill the bottom. Of five rows, two new ones move rows 2 to
  // 4 to 0 to 2 and land in 3 and 4. With seven new rows nothing is moved, and rows 2 to 6 of the
  // message fill the history.
  for (int i = 0; i + added < kHistoryRows; ++i) mHistory[i] = mHistory[i + added];
  for (int i = 0; i < added; ++i) mHistory[kHistoryRows - added + i] = rows[rows.size() - added + i];
  if (mHistoryText != nullptr) {
    BLWString shown;
    for (const BLWString& row : mHistory) {
      shown.Append(row);
      shown.Append(u" \n");
    }
    mHistoryText->SetText(shown);
  }
}

void CTrvObjectives::ClearChatHistory() {
  for (BLWString& row : mHistory) row = BLWString();
  if (mHistoryText != nullptr) mHistoryText->SetText(BLWString());
}

// --- Opening and closing ---

void CTrvObjectives::ToggleOpen() {
  if (mOpenY != 0.0f) {
    // Opened partly: the open position goes back to the top, and the slide goes on from about
    // where the window stands.
    SetOpenY(0.0f);
    // Progress 1 is the open position at y = 0, so the part of the height still above the screen
    // is taken off. A window 400 high standing at -100 would continue from 1 - 100 / 400 = 0.75.
    SetSlideProgress(1.0f - (-kPeekY) / kHeight);
  }
  // Three outcomes: a shown window closes; one that is to be kept open shrinks to the peeking
  // position instead; a closed window, or a peeking one that is kept open, opens fully. The
  // elements put to sleep here are woken by ApplyTeamMode at the next opening.
  if (IsShown() && !mKeepOpen) {
    SlideOut();
    for (UIElement* element : {static_cast<UIElement*>(mObjectivesBox), mChatBox, static_cast<UIElement*>(mHeadline),
                               static_cast<UIElement*>(mChatTab), static_cast<UIElement*>(mObjectivesTab)})
      TrvSleep(element);
    mPeeking = false;
  } else if (IsShown() && mKeepOpen && !mPeeking) {
    OpenPartly();
  } else {
    mFirstVisible = 0;
    CTrvBaseWindow::SlideIn(0.0f);
    ShowOpenButton(true);
    ApplyTeamMode();
    mPeeking = false;
  }
}

void CTrvObjectives::OpenPartly() {
  // Set first, since SlideIn and SetOpened both read it.
  mPeeking = true;
  ApplyTeamMode();
  SetOpenY(kPeekY);
  mFirstVisible = 0;
  SlideIn(0.0f);
  // SlideIn has just shown the close button; a peeking window offers the open button, so this has
  // to come after it.
  ShowOpenButton(false);
}

void CTrvObjectives::OpenForNewEntry() {
  // Several incidents in a row open the window once, and a window the player has opened is not
  // pulled back to the peeking position.
  if (IsShown() || mPeeking) return;
  OpenPartly();
}

void CTrvObjectives::ApplyTeamMode() {
  if (!mLoaded) return;
  // A single player game shows the objectives page with its headline and no tabs, whatever
  // mChatMode says.
  if (!TrvMultiplayer()) {
    TrvWake(mBackgroundSingle);
    TrvSleep(mBackgroundTeam);
    TrvSleep(mChatTab);
    TrvSleep(mObjectivesTab);
    TrvSleep(mChatBox);
    TrvWake(mHeadline);
    TrvWake(mObjectivesBox);
    return;
  }
  // In multiplayer mChatMode picks the page, and the tab of the page shown is disabled, so only
  // the other one can be clicked. Opening on the chat page also gives the input the keyboard.
  if (mChatMode == 0) {
    TrvWake(mObjectivesBox);
    TrvSleep(mChatBox);
    TrvWake(mChatTab);
    TrvEnable(mChatTab);
    TrvWake(mObjectivesTab);
    TrvDisable(mObjectivesTab);
  } else {
    TrvSleep(mObjectivesBox);
    TrvWake(mChatBox);
    TrvWake(mObjectivesTab);
    TrvEnable(mObjectivesTab);
    TrvWake(mChatTab);
    TrvDisable(mChatTab);
    TrvWake(mInput);
    mInput->SetFocus();
  }
  TrvSleep(mHeadline);
  TrvSleep(mBackgroundSingle);
  TrvWake(mBackgroundTeam);
}

// --- Set-ups ---

void CTrvObjectives::ClearEventRows(bool enableButtons) {
  // Empties the incident rows in either set-up. The flag says whether their buttons are then
  // usable (event list) or out of the way (objectives); the text elements are emptied but not put
  // to sleep.
  for (int i = 0; i < kEventRows; ++i) {
    if (mEventTexts[i] != nullptr) mEventTexts[i]->SetText(BLWString());
    if (UIGeneralButton* button = mEventButtons[i]) {
      button->SetTooltip(BLWString());
      if (enableButtons) {
        TrvEnable(button);
        TrvWake(button);
      } else {
        TrvDisable(button);
        TrvSleep(button);
      }
    }
  }
}

void CTrvObjectives::SetObjectivesMode() {
  // From here on the rows come from the mission; the incidents, the last hint and the chat of the
  // previous game are dropped. The buttons of both row sizes are woken, while RefreshObjectives
  // decides which texts and ticks are seen.
  mEventList = false;
  mEntries.Clear();
  mFirstVisible = 0;
  ShowOpenButton(false);
  const BLColor white(255, 255, 255, 255);
  for (UIStaticText* text : mLargeTexts)
    if (text != nullptr) text->SetTextColor(white);
  for (UIStaticText* text : mSmallTexts)
    if (text != nullptr) text->SetTextColor(white);
  for (UIGeneralButton* button : mLargeButtons) {
    TrvEnable(button);
    TrvWake(button);
  }
  for (UIGeneralButton* button : mSmallButtons) {
    TrvEnable(button);
    TrvWake(button);
  }
  for (UIToggleButton* tick : mTicks) TrvWake(tick);
  ClearEventRows(false);
  mLastHint = BLWString();
  mLastHintIsMessage = false;
  ClearChatHistory();
}

void CTrvObjectives::SetEventListMode() {
  // The counterpart of SetObjectivesMode: texts, ticks and buttons of the objective rows go, so
  // that they do not lie over the incident rows.
  mEventList = true;
  mEntries.Clear();
  for (int i = 0; i < kSmallRows; ++i) {
    if (mSmallTexts[i] != nullptr) mSmallTexts[i]->SetText(BLWString());
    TrvSleep(mSmallButtons[i]);
    TrvSleep(mTicks[i]);
    TrvDisable(mTicks[i]);
  }
  for (int i = 0; i < kLargeRows; ++i) {
    if (mLargeTexts[i] != nullptr) mLargeTexts[i]->SetText(BLWString());
    TrvDisable(mLargeButtons[i]);
    TrvSleep(mLargeButtons[i]);
  }
  ClearEventRows(true);
  mLastHint = BLWString();
  mLastHintIsMessage = false;
  ClearChatHistory();
}

void CTrvObjectives::ResetForEventList() {
  // Resets the data for an event list but leaves the row elements as they are, unlike
  // SetEventListMode.
  mEventList = true;
  mEntries.Clear();
  mFirstVisible = 0;
  ShowOpenButton(false);
  mLastHint = BLWString();
  mLastHintIsMessage = false;
  ClearChatHistory();
}

void CTrvObjectives::Setup(SetupKind kind) {
  // The kind is remembered in every case; kSetupNone changes nothing else.
  mSetup = kind;
  switch (kind) {
    case kSetupFreeplay:
      SetEventListMode();
      break;
    case kSetupCampaign:
      ResetForEventList();
      break;
    case kSetupMission:
      SetObjectivesMode();
      break;
    case kSetupNone:
      break;
  }
}

void CTrvObjectives::Reset() {
  // The history and the page are reset even without a layout; what follows needs the elements.
  ClearChatHistory();
  mChatMode = 0;
  if (!mLoaded) return;
  TrvWake(mObjectivesBox);
  TrvSleep(mChatBox);
  // The focus goes before the input sleeps, so the keyboard is not left with a field that is no
  // longer shown.
  TrvDropFocus(mInput);
  TrvSleep(mInput);
  TrvWake(mChatTab);
  TrvEnable(mChatTab);
  TrvDisable(mObjectivesTab);
}

void CTrvObjectives::OnChatKey(float value) {
  // Written as a negated comparison so that a NaN is refused along with 0 and negative values. The
  // key does nothing in a single player game.
  if (!(value > 0.0f) || !mLoaded || !TrvMultiplayer()) return;
  TrvWake(mInput);
  mInput->SetFocus();
}

// --- Rows ---

void CTrvObjectives::RefreshList() {
  if (!mLoaded) return;
  if (mEventList) {
    // Incident rows are refreshed only while a freeplay catalogue exists; otherwise they stay as
    // they were last filled.
    if (GetUnitCatalogueFreeplay() != nullptr) {
      RefreshEventRows();
      ArrangeEventRows();
    }
    return;
  }
  RefreshObjectives();
  ArrangeEventRows();
}

void CTrvObjectives::RefreshObjectives() {
  const Game* game = Game::Get();
  EMission* mission = game != nullptr ? game->GetMission() : nullptr;
  if (mission == nullptr) return;
  TrvObjectiveRows visitor;
  mission->GetObjectives().ForEach(visitor);
  // Rows for six objectives; a mission with more shows its first six.
  const int count = static_cast<int>(visitor.rows.size());
  const int shown = count < kSmallRows ? count : kSmallRows;
  // Up to three objectives use the large rows, more use the small ones, and the texts of the other
  // size sleep. The ticks are shared by both sizes.
  if (count <= kLargeRows) {
    for (int i = kLargeRows; i < kSmallRows; ++i) {
      TrvSleep(mTicks[i]);
      TrvSleep(mSmallTexts[i]);
    }
    for (int i = 0; i < shown; ++i) {
      mLargeTexts[i]->SetText(visitor.rows[i]->text);
      TrvSleep(mSmallTexts[i]);
      mTicks[i]->SetToggled(visitor.rows[i]->solved);
      TrvWake(mTicks[i]);
      TrvWake(mLargeTexts[i]);
    }
  } else {
    for (int i = 0; i < kLargeRows; ++i) TrvSleep(mLargeTexts[i]);
    for (int i = 0; i < shown; ++i) {
      mSmallTexts[i]->SetText(visitor.rows[i]->text);
      mTicks[i]->SetToggled(visitor.rows[i]->solved);
      TrvWake(mSmallTexts[i]);
      TrvWake(mTicks[i]);
    }
  }
  // Puts the unused rows to sleep. With two objectives rows 2 to 5 lose their ticks and texts, the
  // large text of row 2 included; with five only row 5 is left to clear.
  for (int i = shown; i < kSmallRows; ++i) {
    TrvSleep(mTicks[i]);
    if (i < kLargeRows) TrvSleep(mLargeTexts[i]);
    TrvSleep(mSmallTexts[i]);
  }
}

void CTrvObjectives::RefreshEventRows() {
  const int count = mEntries.GetCount();
  if (count == 0) return;
  const UnitCatalogueFreeplay* freeplay = GetUnitCatalogueFreeplay();
  // For this start kind a row is the text alone; otherwise the stored time stands before it,
  // padded to two digits, as in "07:05 ".
  const bool campaignStart = freeplay != nullptr && freeplay->GetStartKind() == 2;
  const UIManager* manager = UIManager::Get();
  const UIElement* hovered = manager != nullptr ? manager->GetElementUnderCursor() : nullptr;
  const int rows = count < kEventRows ? count : kEventRows;
  for (int i = 0; i < rows; ++i) {
    // The rows are a window onto the list that begins at mFirstVisible: scrolled to 2, rows 0, 1
    // and 2 show entries 2, 3 and 4. A row past the end sleeps.
    const int index = mFirstVisible + i;
    UIStaticText* text = mEventTexts[i];
    UIGeneralButton* button = mEventButtons[i];
    if (index < 0 || index >= count) {
      TrvSleep(text);
      TrvSleep(button);
      continue;
    }
    const Entry& entry = mEntries[index];
    const BLWString localised = UILookupText(entry.textId);
    if (campaignStart) {
      text->SetText(localised);
    } else {
      BLWString row = BLWString::FromFormat(u"%02d:%02d ", entry.hour, entry.minute);
      row.Append(localised);
      text->SetText(row);
    }
    // Only a running incident has a tooltip, its id being the text's with "_TOOLTIP" added:
    // ID_FIRE would give ID_FIRE_TOOLTIP.
    if (entry.state == kRunning) {
      BLWString tooltip = entry.textId;
      tooltip.Append(u"_TOOLTIP");
      button->SetTooltip(tooltip);
    } else {
      button->SetTooltip(BLWString());
    }
    const bool highlighted = hovered != nullptr && hovered == button;
    int color = highlighted ? kRunningHighlighted : kRunningNormal;
    if (entry.state == kSolved) color = highlighted ? kSolvedHighlighted : kSolvedNormal;
    if (entry.state == kFailed) color = highlighted ? kFailedHighlighted : kFailedNormal;
    text->SetTextColor(mColors[color]);
    TrvWake(text);
    // A solved incident has no button, so it can no longer be clicked for a camera jump; a failed
    // one still can.
    if (entry.state == kSolved)
      TrvSleep(button);
    else
      TrvWake(button);
  }
}

void CTrvObjectives::ArrangeEventRows() {
  if (!mEventList || !mLoaded) return;
  // Stacks the awake rows by their wrapped height, so the texts must be set before this runs. If
  // the first text is 24 high, its row stands at 5 and the next at 24 + 3 + 5 = 32. A sleeping row
  // takes no space.
  float y = 0.0f;
  for (int i = 0; i < kEventRows; ++i) {
    UIStaticText* text = mEventTexts[i];
    if (text->IsSleeping()) continue;
    UIGeneralButton* button = mEventButtons[i];
    text->SetX(10.0f, false, false);
    text->SetY(y + 5.0f, false, false);
    button->SetX(10.0f, false, false);
    button->SetY(y + 5.0f, false, false);
    // The row's button is drawn in its highlighted face; a pressed or disabled one keeps its state.
    if (button->GetState() == kUIStateNormal) button->Highlight();
    y += text->GetWrappedHeight() + 3.0f;
  }
}

bool CTrvObjectives::JumpToEntry(UIElement* button) {
  // False means that the button belongs to no incident row and the event may go on to others; true
  // means that the click is taken, even when no camera move follows.
  if (!mEventList || button == nullptr) return false;
  int row = -1;
  for (int i = 0; i < kEventRows; ++i)
    if (mEventButtons[i] == button) row = i;
  const int index = mFirstVisible + row;
  if (row < 0 || index < 0 || index >= mEntries.GetCount()) return false;
  const Entry& entry = mEntries[index];
  EScene* scene = EScene::Get();
  if (scene == nullptr || scene->mCamera == nullptr) return true;
  // 1. The target: the stored position, or where the incident's object stands now (a person in
  // a vehicle: the vehicle).
  eng::Vec3 target{entry.position.x, entry.position.y, entry.position.z};
  if (entry.objectId >= 0) {
    // An object that no longer exists or stands outside the map area leaves the stored position as
    // the target, and so does a person whose vehicle is outside it. A negative id means that no
    // object belongs to the incident.
    EGenericObject* object = scene->FindGenericObject(entry.objectId);
    if (object != nullptr && object->IsInMapArea()) {
      target = object->mPosition;
      if (object->GetKind() == AK_PERSON) {
        const EPerson* person = dynamic_cast<const EPerson*>(object);
        const EGenericObject* vehicle = person != nullptr ? person->GetVehicle() : nullptr;
        if (vehicle != nullptr) target = vehicle->IsInMapArea() ? vehicle->mPosition : eng::Vec3{entry.position.x, entry.position.y, entry.position.z};
      }
    }
  }
  // 2. The angles: the camera's, with its border pitch near the map boundary.
  const ESceneCamera& camera = *scene->mCamera;
  eng::Vec3 angles = camera.GetOrientation();
  // The inner boundary counts only if it has the three points of an area; otherwise the outer one
  // is used. With fewer than two points there is no edge to measure, and the camera keeps its own
  // pitch.
  const Polygon& boundary =
      scene->mMapInnerBoundaries.GetPointCount() >= 3 ? scene->mMapInnerBoundaries : scene->mMapOuterBoundaries;
  if (boundary.GetPointCount() >= 2 && boundary.GetDistance(target, true) < kBorderDistance)
    angles.y = mHasBorderPitch ? mBorderPitch : angles.y;
  // 3. A camera already near the wanted place stays.
  const eng::Vec3 forward = eng::EulerToMatrix(angles).Column(0);
  // The camera is to stand kJumpDistance behind the target along its own line of sight, so the
  // jump keeps the direction the player is looking in.
  const eng::Vec3 wanted = target - forward * kJumpDistance;
  if ((camera.GetPositionRef() - wanted).Length() < kJumpTolerance) return true;
  eng::Vec4 position, turned;
  GetSceneGameSession().ComputeCameraPosition(eng::Point(target), eng::Vec4{angles.x, angles.y, angles.z, 1.0f},
                                              position, turned, kJumpDistance, true);
  // Earlier moves are cleared before the new one is added, so of two quick clicks the later target
  // counts.
  scene->ClearCameraMoves();
  scene->AddCameraMove(position, turned, kJumpSeconds, false, true);
  return true;
}

// --- Events ---

bool CTrvObjectives::HandleEvent(const UIEvent& event) {
  // Events without a sender, and all events before the layout is loaded, go straight to the
  // container.
  UIElement* sender = event.sender;
  if (mLoaded && sender != nullptr) {
    if (event.code == kUIEventClick) {
      if (sender == mOpenButton || sender == mCloseButton) {
        ToggleOpen();
        return true;
      }
      // The page is changed here only from the other page, in step with the tabs that
      // ApplyTeamMode disables.
      if (sender == mChatTab && mChatMode == 0) {
        mChatMode = 1;
        TrvSleep(mObjectivesBox);
        TrvWake(mChatBox);
        TrvWake(mInput);
        mInput->SetFocus();
        TrvDisable(mChatTab);
        TrvWake(mObjectivesTab);
        TrvEnable(mObjectivesTab);
        return true;
      }
      if (sender == mObjectivesTab && mChatMode == 1) {
        mChatMode = 0;
        TrvWake(mObjectivesBox);
        TrvSleep(mChatBox);
        TrvDropFocus(mInput);
        TrvSleep(mInput);
        TrvWake(mChatTab);
        TrvEnable(mChatTab);
        TrvDisable(mObjectivesTab);
        return UIContainer::HandleEvent(event);
      }
      if (sender == mAgainButton) {
        ESupervisor* supervisor = ESupervisor::Get();
        // Repeated only when there is a hint and the supervisor has nothing queued, so repeated
        // clicks do not pile up the same message.
        if (!mLastHint.IsEmpty() && supervisor != nullptr && supervisor->GetQueuedCount() == 0) {
          if (mLastHintIsMessage) {
            supervisor->QueueMessage(mLastHint);
          } else {
            BLWString path(u"lang:Audio/FX/Voices/Hints/");
            path.Append(mLastHint);
            path.Append(u".wav");
            // The hint text with its voice, queued for the presentation (nothing without a mission).
            supervisor->PlayHint(mLastHint, path);
          }
        }
        return UIContainer::HandleEvent(event);
      }
      if (sender == mInput) {
        mInput->SetFocus();
        return UIContainer::HandleEvent(event);
      }
    }
    // Rows react only when the window rests at its open position, not while they slide under the
    // cursor. A peeking window qualifies too, because its open position itself was moved.
    if (event.code == kUIEventPressed && GetProgress() == 1.0f && !IsSliding()) {
      if (JumpToEntry(sender)) return true;
    }
    if (event.code == kUIEventReturn && sender == mInput) {
      // Return on an empty input sends nothing but is still taken. After sending, the input is
      // emptied for the next line.
      if (!mInput->GetText().IsEmpty()) {
        const Game* game = Game::Get();
        const BLWString name = game != nullptr ? BLWString(game->GetLocalPlayerName().GetText()) : BLWString();
        TRVInterface::SendChatLine(name, mInput->GetText());
        mInput->SetText(BLWString());
      }
      return true;
    }
    // Scrolling moves one entry at a time and stops when the last entry is in the last row: with
    // three rows and five entries mFirstVisible runs from 0 to 2. A list that fits is not
    // scrolled, and the event goes on to the container.
    if ((event.code == kUIEventWheelUp || event.code == kUIEventWheelDown) && ContainsElement(sender) && mEventList &&
        mEntries.GetCount() > kEventRows) {
      if (event.code == kUIEventWheelUp) {
        if (mFirstVisible > 0) --mFirstVisible;
      } else if (mFirstVisible + kEventRows < mEntries.GetCount()) {
        ++mFirstVisible;
      }
      return true;
    }
  }
  return UIContainer::HandleEvent(event);
}

// --- Savegame ---

bool CTrvObjectives::WriteState(BLArchive& archive) {
  // The order of the fields is the savegame format, and ReadState must read the same sequence.
  // Entries go out newest first; the scroll position and the chat are not stored.
  archive.WriteInt32(mEntries.GetCount());
  for (int i = 0; i < mEntries.GetCount(); ++i) {
    const Entry& entry = mEntries[i];
    archive.WriteInt32(entry.hour);
    archive.WriteInt32(entry.minute);
    archive.WriteInt32(entry.second);
    archive.WriteInt32(entry.objectId);
    archive.WriteInt32(entry.key);
    archive.WriteVec4(entry.position);
    archive.WriteInt32(entry.state);
    archive.WriteWString(entry.textId);
    archive.WriteInt32(entry.value);
    archive.WriteInt32(entry.spare);
  }
  return !archive.HasFailed();
}

bool CTrvObjectives::ReadState(BLArchive& archive) {
  mEntries.Clear();
  mFirstVisible = 0;
  int32_t count = 0;
  archive.ReadInt32(count);
  if (archive.HasFailed()) return ObjectivesRefuse(archive, "the incident count could not be read");
  // Checked before the loop, so a damaged count cannot start a long read. An entry takes at least
  // 52 bytes, so a count of 3 needs 156 bytes left. The product is 64 bits wide and cannot
  // overflow.
  if (count < 0 || count > kTrvMaxStoredEntries || count * kTrvMinEntryBytes > archive.GetBytesLeft())
    return ObjectivesRefuse(archive, "the incident count does not fit the record");
  for (int32_t i = 0; i < count; ++i) {
    Entry entry;
    archive.ReadInt32(entry.hour);
    archive.ReadInt32(entry.minute);
    archive.ReadInt32(entry.second);
    archive.ReadInt32(entry.objectId);
    archive.ReadInt32(entry.key);
    archive.ReadVec4(entry.position);
    archive.ReadInt32(entry.state);
    archive.ReadWString(entry.textId);
    archive.ReadInt32(entry.value);
    archive.ReadInt32(entry.spare);
    // The first failed check names the reason. The read failure is tested first, since the fields
    // of a cut entry mean nothing.
    const char* refused = nullptr;
    if (archive.HasFailed())
      refused = "an incident is cut short";
    else if (entry.textId.GetLength() > kMaxTextIdLength)
      refused = "an incident's text id is too long";
    else if (!TrvFinite(entry.position))
      refused = "an incident's position is not finite";
    else if (entry.state < kRunning || entry.state > kFailed)
      refused = "an incident's state is unknown";
    else if (entry.hour < 0 || entry.hour > 23 || entry.minute < 0 || entry.minute > 59 || entry.second < 0 ||
             entry.second > 59)
      refused = "an incident's time of day is out of range";
    if (refused != nullptr) {
      // Entries already accepted go as well: a refused record leaves an empty list, never half of
      // one.
      mEntries.Clear();
      return ObjectivesRefuse(archive, refused);
    }
    // Written newest first: of a longer list the newest 20 stay, as the ring keeps them.
    if (mEntries.GetCount() < kMaxEntries) mEntries.Push(entry);
  }
  // Entries beyond the limit were still read and checked, so the archive stands behind the whole
  // record for whatever is read next.
  return true;
}
