/*
 * Takes a finished game's score through the name entry and an optional publish to a highscore
 * table. The campaign goes from CTrvNewCampaignHighscore to CTrvShowLocalCampaignHighscore.
 * Freeplay goes from CTrvNewHighscore to CTrvShowLocalHighscore, whose continue button leads to
 * CTrvPublishScore, and a yes there opens the name entry again without a list. Each dialog is one
 * static instance that is filled afresh by Show and closes before it opens the next. What then
 * happens to the game runs through the replaceable function pointers of TrvHighscoreActions.
 */
#include "gui/frontend/highscore_dialogs.h"

#include <cstring>
#include <random>
#include <string>

#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/stringtable.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/score_record.h"
#include "game/missions/mission.h"
#include "game/missions/mission_services.h"
#include "game/session/achievements.h"
#include "game/session/campaign_progress.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "gui/frontend/freeplay_steps.h"
#include "gui/frontend/score_publishing.h"
#include "ui/button.h"
#include "ui/define.h"
#include "ui/event.h"
#include "ui/static_elements.h"
#include "ui/text_edit.h"
#include "ui/text_format.h"
#include "ui/values.h"

namespace {

// Plain functions, so that they fit the action pointers; each does nothing when the game or the
// campaign it needs is missing.
void TrvLeaveGame() {
  if (Game* game = Game::Get()) game->LeaveGame(false);
}
void TrvLoadMission(int32_t index) {
  if (ECampaignProgress* progress = ECampaignProgress::Get()) progress->LoadMission(index, false);
}
void TrvPlayCampaignEnd(int32_t index) {
  ECampaignProgress* progress = ECampaignProgress::Get();
  // The index is looked up again here, so an unknown mission plays nothing.
  const ECampaignMissionEntry* entry = progress != nullptr ? progress->FindMission(index) : nullptr;
  if (entry != nullptr) progress->PlayEndSequenceFor(*entry);
}

TrvHighscoreActions& Actions() {
  // Starts with the default actions on first use; SetHighscoreActions later replaces the whole set
  // at once.
  static TrvHighscoreActions actions = TrvDefaultHighscoreActions();
  return actions;
}

// A null action is skipped, so a set of actions may leave some of them out.
template <class F, class... A>
void Run(F action, A... arguments) {
  if (action != nullptr) action(arguments...);
}

bool IsMultiplayerGame() {
  const Game* game = Game::Get();
  return game != nullptr && game->IsMultiplayerSession();
}

BLWString Wide(const std::string& text) { return BLWString(text.c_str()); }
BLWString Lookup(const char* id) { return UILookupText(BLWString(id)); }

// The running mission's campaign entry when it is the campaign's final one.
const ECampaignMissionEntry* FinalMissionEntry() {
  const Game* game = Game::Get();
  const ECampaignProgress* progress = ECampaignProgress::Get();
  // A campaign that still names a current mission is not enough: the game must have a mission
  // loaded as well.
  if (game == nullptr || game->GetMission() == nullptr || progress == nullptr) return nullptr;
  const ECampaignMissionEntry* entry = progress->GetCurrentMission();
  return entry != nullptr && entry->mFinal ? entry : nullptr;
}

}  // namespace

TrvHighscoreActions TrvDefaultHighscoreActions() {
  TrvHighscoreActions actions;
  actions.leaveGame = &TrvLeaveGame;
  actions.loadMission = &TrvLoadMission;
  actions.playCampaignEnd = &TrvPlayCampaignEnd;
  actions.leaveFreeplayGame = &LeaveFreeplayGame;
  actions.leaveFreeplayToMenu = &LeaveFreeplayToMenu;
  actions.cleanUpResult = &ResumeFreeplayGame;
  return actions;
}
void SetHighscoreActions(const TrvHighscoreActions& actions) { Actions() = actions; }
const TrvHighscoreActions& GetHighscoreActions() { return Actions(); }

// ---------------------------------------------------------------------------------------------
// Names, titles and texts

namespace highscore_dialogs {

BLWString RefusedNameCharacters() {
  std::u16string refused = u"\";=_";
  // Starts at 1 because a zero character would end the string built below. With the four
  // characters above, 35 are refused in all.
  for (char16_t c = 1; c < 32; ++c) refused.push_back(c);
  return BLWString(refused.c_str());
}

// An empty name is blank too, since the loop finds nothing in it. "_ _" is blank, "_a" is not.
bool IsBlankName(const BLWString& name) {
  for (int i = 0; i < name.GetLength(); ++i) {
    const char16_t c = name.GetText()[i];
    if (c != u' ' && c != u'_') return false;
  }
  return true;
}

// Multiplayer suggests the name of player 0. Otherwise the stored player name comes first and the
// user name second. The result can be empty, and the name dialogs then keep their buttons off
// until something is typed.
BLWString StartName(bool multiplayer) {
  if (multiplayer) {
    const Game* game = Game::Get();
    const MPPlayerInfo* host = game != nullptr ? game->GetPlayer(0) : nullptr;
    return host != nullptr ? host->GetName() : BLWString();
  }
  if (!zq_playername.GetWString().IsEmpty()) return zq_playername.GetWString();
  return s_username.GetWString();
}

BLWString ScoreText(int32_t score) {
  return Wide(FormatThousands(static_cast<int64_t>(score)) + " ") + Lookup("ID_CHALLENGE_HIGHSCORE_SCORE");
}

BLString RankingTitleId(int32_t mode, int32_t players) {
  // At least two players are assumed for the multiplayer titles: FPM_CHALLENGE_MP gives
  // ID_MULTIPLAYER_RANKING_CHALLENGE_2 for a count of 1 or 2, and the ending _3 for 3. An unknown
  // mode gives an empty id, which the caller must not look up.
  const int32_t count = players < 2 ? 2 : players;
  switch (mode) {
    case FPM_NEVERENDING: return BLString("ID_SINGLEPLAYER_RANKING_FREEPLAY");
    case FPM_CHALLENGE: return BLString("ID_SINGLEPLAYER_RANKING_CHALLENGE");
    case FPM_NEVERENDING_MP: return BLString::FromFormat("ID_MULTIPLAYER_RANKING_FREEPLAY_%d", count);
    case FPM_CHALLENGE_MP: return BLString::FromFormat("ID_MULTIPLAYER_RANKING_CHALLENGE_%d", count);
    default: return BLString();
  }
}

BLString MapTitleId(int32_t mapNumber) {
  static constexpr const char* kTitles[] = {"ID_FP_TITLE_MAP1", "ID_FP_TITLE_MAP2", "ID_FP_TITLE_MAP3",
                                            "ID_FP_TITLE_MAP_OSTREL_1", "ID_FP_TITLE_MAP_KALEN"};
  // Map numbers start at 1, so map 4 takes kTitles[3], ID_FP_TITLE_MAP_OSTREL_1. Map 0, used when
  // there is no game, gives an empty id. The limit 5 must change together with the table.
  return mapNumber >= 1 && mapNumber <= 5 ? BLString(kTitles[mapNumber - 1]) : BLString();
}

}  // namespace highscore_dialogs

void TrvMaskedValue::Set(int32_t value) {
  // Seeded once, on the first call; later calls draw a new mask from the same generator.
  static std::minstd_rand generator(std::random_device{}());
  mMask = static_cast<int32_t>(generator());
  // XOR with the same mask gives the value back: 100 with mask 7 is stored as 99, and 99 with 7 is
  // 100 again. The generator never yields 0, so the stored number always differs from the real
  // one.
  mValue = value ^ mMask;
}

// ---------------------------------------------------------------------------------------------
// The shared dialog

bool CTrvHighscoreDialog::HitTest(float x, float y, const UITransform& parent, UIElement** result) {
  if (CTrvMenuScreen::HitTest(x, y, parent, result)) return true;
  // A shown dialog claims every point that none of its elements took, and reports no element for
  // it, so the press does not go on to what lies behind.
  if (!IsShowing()) return false;
  if (result != nullptr) *result = nullptr;
  return true;
}

void CTrvHighscoreDialog::BindRows(CTrvMenuBinder& bind) {
  for (int i = 0; i < kRows; ++i) {
    UIElement* row = FindElement(BLString::FromFormat("player%d", i).GetText());
    Row& bound = mRows[i];
    // Cleared first, so that a row missing from the layout has null pointers, which FillRows
    // skips.
    bound = Row{};
    if (row == nullptr) {
      // The row was not found just above, so this lookup fails as well and makes the outer binder
      // report the layout as incomplete.
      bind.Required<UIElement>(BLString::FromFormat("player%d", i).GetText());
      continue;
    }
    // The five text names are the same in each row, so they are searched below the row's own
    // element.
    TrvLayoutBinder rowBind(*row, GetScreenName());
    rowBind.Required("textRank", bound.rank);
    rowBind.Required("textName", bound.name);
    rowBind.Required("textScore", bound.score);
    rowBind.Required("textTime", bound.time);
    rowBind.Required("textDate", bound.date);
    if (!rowBind.Ok()) bind.Required<UIElement>("textRank");
  }
  // The colour members are references, so writing to an entry sets mHighlight or mNormal itself.
  const struct {
    const char* define;
    BLColor& colour;
  } colours[] = {{"defHLColor", mHighlight}, {"defNormalColor", mNormal}};
  for (const auto& entry : colours) {
    // White stays when the layout lacks the define or its textcolor attribute.
    entry.colour = BLColor{255, 255, 255, 255};
    const UIDefine* define = FindDefine(entry.define, true);
    const BLWString* value = define != nullptr ? define->FindAttribute("textcolor") : nullptr;
    if (value != nullptr) entry.colour = UIParseColor(value->GetText());
  }
}

void CTrvHighscoreDialog::UnbindRows() {
  for (Row& row : mRows) row = Row{};
}

// Serves the campaign and the freeplay tables, which share the entry fields and functions used
// here. Rows count from 0 and ranks from 1, so a highlight of 3 colours row 2. A highlight of 0 or
// -1 matches no row.
template <class Table>
void CTrvHighscoreDialog::FillRows(const Table& table, int32_t highlight) {
  for (int i = 0; i < kRows; ++i) {
    const Row& row = mRows[i];
    if (row.rank == nullptr || row.name == nullptr || row.score == nullptr || row.time == nullptr || row.date == nullptr)
      continue;
    UIStaticText* texts[] = {row.rank, row.name, row.score, row.time, row.date};
    const auto* entry = table.GetEntry(i);
    // Rows beyond the table's last entry sleep, and wake again when a later table reaches them.
    for (UIStaticText* text : texts) text->SetAwake(entry != nullptr);
    if (entry == nullptr) continue;
    const BLColor& colour = i + 1 == highlight ? mHighlight : mNormal;
    row.rank->SetText(BLWString::FromFormat(u"%d", entry->mRank));
    row.name->SetText(entry->mName);
    row.score->SetText(Wide(FormatThousands(static_cast<int64_t>(entry->mScore))));
    row.time->SetText(table.FormatPlayTime(*entry));
    row.date->SetText(table.FormatDate(*entry));
    for (UIStaticText* text : texts) text->SetTextColor(colour);
  }
}

// The tables call this once their texts are set, so they come to the front already filled. WakeUp
// covers a dialog that is open but asleep.
void CTrvHighscoreDialog::Present() {
  ShowDialog();
  WakeUp();
  // A dialog that could not open is neither raised nor logged as opened.
  if (!IsOpen()) return;
  BringToFront();
  BLConsolePrintf("%s: opened", GetScreenName());
}

// ---------------------------------------------------------------------------------------------
// The local campaign table

CTrvShowLocalCampaignHighscore& CTrvShowLocalCampaignHighscore::Get() {
  static CTrvShowLocalCampaignHighscore dialog;
  return dialog;
}

bool CTrvShowLocalCampaignHighscore::Bind(CTrvMenuBinder& bind) {
  UIElement* frame = nullptr;
  UIElement* box = nullptr;
  bind.Required("ShowLocalHighscore", frame);
  bind.Required("box", box);
  bind.Required("textTitle", mTitle);
  bind.Required("btnMainMenu", mMainMenu);
  bind.Required("btnRerun", mRerun);
  bind.Required("btnNextMission", mNextMission);
  bind.Required("btnContinue", mContinue);
  BindRows(bind);
  if (!bind.Ok()) return false;
  Centre(frame);
  return true;
}

void CTrvShowLocalCampaignHighscore::Unbind() {
  // Show takes a null mTitle, and HandleEvent a null mMainMenu, as the sign that the layout is not
  // bound.
  mTitle = nullptr;
  mMainMenu = mRerun = mNextMission = mContinue = nullptr;
  UnbindRows();
}

UIGeneralButton* CTrvShowLocalCampaignHighscore::GetButton(const char* name) const {
  const struct {
    const char* name;
    UIGeneralButton* button;
  } buttons[] = {{"btnMainMenu", mMainMenu}, {"btnRerun", mRerun}, {"btnNextMission", mNextMission}, {"btnContinue", mContinue}};
  // The name goes straight to strcmp, so it must not be null. An unknown name gives null.
  for (const auto& entry : buttons)
    if (std::strcmp(entry.name, name) == 0) return entry.button;
  return nullptr;
}

void CTrvShowLocalCampaignHighscore::Show(int32_t rank, bool latestTable) {
  ShowDialog();
  // The layout did not open, so there is nothing to fill.
  if (mTitle == nullptr) return;
  ECampaignProgress* progress = ECampaignProgress::Get();
  const ECampaignMissionEntry* current = progress != nullptr ? progress->GetCurrentMission() : nullptr;
  BLWString title = Lookup("ID_STATIC_HIGHSCORE") + BLWString(u": ");
  // Without a current mission the title is only the label and its colon.
  if (current != nullptr) title = title + UILookupText(current->mName);
  mTitle->SetText(title);
  // The instance is used again and again, so every button is set each time: a final mission shown
  // earlier has left btnNextMission asleep and btnContinue awake.
  mMainMenu->WakeUp();
  mNextMission->WakeUp();
  mRerun->Sleep();
  mContinue->Sleep();
  // A final mission has no next one, so continue, which plays the campaign's end, takes that
  // place.
  if (FinalMissionEntry() != nullptr) {
    mNextMission->Sleep();
    mRerun->Sleep();
    mContinue->WakeUp();
  }
  const ECampaignHighscoreTable* online = progress != nullptr ? progress->GetOnlineHighscores() : nullptr;
  // The online table needs both the flag and a table that has arrived. Otherwise the mission's own
  // table is shown; the rank 0 that comes with a publish highlights nothing in either.
  if (latestTable && online != nullptr) {
    FillRows(*online, rank);
  } else if (progress != nullptr) {
    FillRows(progress->GetMissionHighscores(), rank);
  } else {
    // Without a campaign the rows are still written, so they do not keep the texts of an earlier
    // showing.
    FillRows(ECampaignHighscoreTable(), rank);
  }
  Present();
}

bool CTrvShowLocalCampaignHighscore::HandleEvent(const UIEvent& event) {
  if (event.code != kUIEventClick || event.sender == nullptr || mMainMenu == nullptr) return CTrvMenuScreen::HandleEvent(event);
  UIElement* sender = event.sender;
  // Clicks from other elements go to the base class and leave the dialog open.
  if (sender != mMainMenu && sender != mNextMission && sender != mContinue && sender != mRerun)
    return CTrvMenuScreen::HandleEvent(event);
  const TrvHighscoreActions& actions = Actions();
  const ECampaignProgress* progress = ECampaignProgress::Get();
  // What the press leads to is taken before the dialog closes.
  const int32_t current = progress != nullptr ? progress->GetCurrentMissionIndex() : -1;
  const int32_t following = progress != nullptr ? progress->GetFollowingMission() : -1;
  const ECampaignMissionEntry* final = FinalMissionEntry();
  const int32_t finalIndex = final != nullptr ? final->mIndex : -1;
  // Compared now because closing may unbind the layout and null the button members; after that no
  // comparison would match.
  const bool mainMenu = sender == mMainMenu;
  const bool nextMission = sender == mNextMission;
  const bool rerun = sender == mRerun;
  // The result is cleaned up before the dialog closes and before the game is left or another
  // mission loads.
  Run(actions.cleanUpResult);
  Close();
  if (mainMenu) {
    Run(actions.leaveGame);
  } else if (nextMission) {
    // An index of -1 means the campaign has no such mission: the dialog has closed, but nothing is
    // loaded.
    if (following >= 0) Run(actions.loadMission, following);
  } else if (rerun) {
    if (current >= 0) Run(actions.loadMission, current);
  } else if (finalIndex >= 0) {
    Run(actions.playCampaignEnd, finalIndex);
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// The local freeplay table

CTrvShowLocalHighscore& CTrvShowLocalHighscore::Get() {
  static CTrvShowLocalHighscore dialog;
  return dialog;
}

bool CTrvShowLocalHighscore::Bind(CTrvMenuBinder& bind) {
  UIElement* frame = nullptr;
  UIElement* box = nullptr;
  bind.Required("ShowLocalHighscore", frame);
  bind.Required("box", box);
  bind.Required("textTitle", mTitle);
  bind.Required("btnMainMenu", mMainMenu);
  bind.Required("btnNewFPGame", mNewGame);
  bind.Required("btnContinue", mContinue);
  bind.Required("bmpBackground", mBackground);
  BindRows(bind);
  if (!bind.Ok()) return false;
  Centre(frame);
  return true;
}

void CTrvShowLocalHighscore::Unbind() {
  mTitle = nullptr;
  mBackground = nullptr;
  mMainMenu = mNewGame = mContinue = nullptr;
  UnbindRows();
}

UIGeneralButton* CTrvShowLocalHighscore::GetButton(const char* name) const {
  const struct {
    const char* name;
    UIGeneralButton* button;
  } buttons[] = {{"btnMainMenu", mMainMenu}, {"btnNewFPGame", mNewGame}, {"btnContinue", mContinue}};
  for (const auto& entry : buttons)
    if (std::strcmp(entry.name, name) == 0) return entry.button;
  return nullptr;
}

// The table is only read during this call, so the caller keeps it. Score and seconds are stored
// masked, because continue hands them to the publish question later.
void CTrvShowLocalHighscore::Show(const EHighscoreList& table, int32_t rank, int32_t score, int32_t seconds) {
  mScore.Set(score);
  mSeconds.Set(seconds);
  ShowDialog();
  if (mTitle == nullptr) return;
  Game* game = Game::Get();
  const EFreeplay* freeplay = EFreeplay::Running();
  // Without a running freeplay game the title uses the mode FPM_NEVERENDING.
  const int32_t mode = freeplay != nullptr ? freeplay->GetMode() : FPM_NEVERENDING;
  const int32_t players = game != nullptr ? game->CountPlayers() : 1;
  // Without a game the map number is 0, whose title id is empty, so that part of the title stays
  // blank.
  const int32_t map = game != nullptr ? EFreeplay::GetFreeplayMapNumber(game->GetMapName()) : 0;
  const BLString mapTitle = highscore_dialogs::MapTitleId(map);
  const BLString rankingTitle = highscore_dialogs::RankingTitleId(mode, players);
  const BLWString mapText = mapTitle.IsEmpty() ? BLWString() : Lookup(mapTitle.GetText());
  const BLWString rankingText = rankingTitle.IsEmpty() ? BLWString() : Lookup(rankingTitle.GetText());
  mTitle->SetText(mapText + BLWString(u" ") + rankingText);
  const bool multiplayer = mode == FPM_NEVERENDING_MP || mode == FPM_CHALLENGE_MP;
  mMainMenu->WakeUp();
  mContinue->Sleep();
  // A new freeplay game is offered only in single player.
  mNewGame->SetAwake(!multiplayer);
  mBackground->SetBitmap(BLWString(multiplayer ? kBackgroundMultiplayer : kBackgroundSingle), false);
  FillRows(table, rank);
  Present();
  if (game != nullptr) game->CancelOrderPlacement();
  // Only a first place in single player counts. A ranking shown after a publish comes with rank 0
  // and so unlocks nothing.
  if (rank == 1 && !multiplayer) {
    const int32_t achievement = mode == FPM_NEVERENDING ? 19 : 22;
    EAchievements* achievements = EAchievements::Get();
    // Tested before the unlock, so that a further first place does not bring up the popup again.
    if (achievements != nullptr && !achievements->IsAchieved(achievement)) {
      achievements->Unlock(achievement);
      GetAchievementPopupHost().ShowAchievement(achievement);
    }
  }
}

bool CTrvShowLocalHighscore::HandleEvent(const UIEvent& event) {
  if (event.code != kUIEventClick || event.sender == nullptr || mMainMenu == nullptr) return CTrvMenuScreen::HandleEvent(event);
  UIElement* sender = event.sender;
  if (sender != mMainMenu && sender != mNewGame && sender != mContinue) return CTrvMenuScreen::HandleEvent(event);
  // Taken before Close for the same reason as in the campaign table.
  const bool mainMenu = sender == mMainMenu;
  const bool newGame = sender == mNewGame;
  Close();
  // With the other two buttons ruled out, the last branch is continue. The masked values belong to
  // the dialog object and outlast Close.
  if (mainMenu) Run(Actions().leaveFreeplayGame);
  else if (newGame) Run(Actions().leaveFreeplayToMenu);
  else CTrvPublishScore::Get().Show(mScore.Get(), mSeconds.Get());
  return true;
}

// ---------------------------------------------------------------------------------------------
// The name entry

bool CTrvNameDialog::Bind(CTrvMenuBinder& bind) {
  bind.Required("NewHighscore", mBox);
  bind.Required("textMessage", mMessage);
  bind.Required("textEnterName", mEnterName);
  bind.Required("textScore", mScoreText);
  bind.Required("editName", mName);
  bind.Required("btnNext", mNext);
  bind.Required("btnPublishHighscore", mPublish);
  if (!bind.Ok()) return false;
  // Remembered because PrepareName may set a shorter limit on the field and must be able to put
  // the layout's own back.
  mLayoutMaxLength = mName->GetMaxLength();
  // A first restriction from binding on; PrepareName replaces it with the full set of refused
  // characters.
  mName->SetExcludedCharacters(BLWString(u"\""));
  Centre(mBox);
  return true;
}

void CTrvNameDialog::Unbind() {
  mBox = nullptr;
  mMessage = mEnterName = mScoreText = nullptr;
  mName = nullptr;
  mNext = mPublish = nullptr;
}

BLWString CTrvNameDialog::GetName() const { return mName != nullptr ? mName->GetText() : BLWString(); }

bool CTrvNameDialog::IsPublishOffered() const {
  // A missing, hidden or disabled button all count as not offered. The freeplay dialog hides it
  // and the campaign dialog disables it, so both states are tested.
  return mPublish != nullptr && !mPublish->IsSleeping() && !mPublish->IsDisabled();
}

void CTrvNameDialog::StoreName(const BLWString& name) {
  // An empty name does not replace the stored one, which StartName suggests the next time.
  if (!name.IsEmpty()) zq_playername.SetWString(name);
}

// Needs a bound field. The refused characters are set before the text, and the caret goes behind
// the text as the field now holds it, so that typing adds to the end.
void CTrvNameDialog::PrepareName(const BLWString& text, bool limit) {
  mName->SetExcludedCharacters(highscore_dialogs::RefusedNameCharacters());
  mName->SetText(text);
  mName->SetMaxLength(limit ? highscore_dialogs::kMaxNameLength : mLayoutMaxLength);
  mName->SetFocus();
  mName->SetCaret(mName->GetText().GetLength());
}

bool CTrvNameDialog::HandleEvent(const UIEvent& event) {
  // Without a bound field or a sender the event cannot belong to the three cases below.
  if (mName == nullptr || event.sender == nullptr) return CTrvMenuScreen::HandleEvent(event);
  // Next and Publish close the dialog, and its field with it.
  const BLWString name = GetName();
  // A button that is off does nothing, whoever sends its click.
  if (event.code == kUIEventClick && event.sender == mNext) {
    if (!mNext->IsDisabled()) Next();
  } else if (event.code == kUIEventClick && event.sender == mPublish) {
    if (IsPublishOffered()) Publish();
  } else if (event.code == kUIEventReturn && event.sender == mName) {
    // Enter does what the publish button would: nothing while it is hidden or disabled.
    if (IsPublishOffered()) Publish();
  } else {
    return CTrvMenuScreen::HandleEvent(event);
  }
  // Gets the copy taken above, because the field may be gone by now. It runs for all three events,
  // even when the button was off and nothing else happened.
  AfterEvent(name);
  return true;
}

// ---------------------------------------------------------------------------------------------
// The campaign's name entry

CTrvNewCampaignHighscore& CTrvNewCampaignHighscore::Get() {
  static CTrvNewCampaignHighscore dialog;
  return dialog;
}

void CTrvNewCampaignHighscore::Show() {
  EMissionResult result;
  const Game* game = Game::Get();
  // Without a mission the result keeps its default values, and the dialog opens all the same.
  if (EMission* mission = game != nullptr ? game->GetMission() : nullptr) {
    EMissionEndStatistics statistics;
    mission->GetEndStatistics(statistics);
    result = TrvMissionResultFrom(statistics);
  }
  Show(result);
}

void CTrvNewCampaignHighscore::Show(const EMissionResult& result) {
  ECampaignProgress* progress = ECampaignProgress::Get();
  // Set anew on each showing, so that an entry never goes into the table of a mission shown
  // earlier.
  if (progress != nullptr) mTable = progress->GetMissionHighscores();
  else mTable.Reset();
  mResult = result;
  mPublished = false;
  ShowDialog();
  // The table and the result are already stored, but without a bound layout there is nothing to
  // show.
  if (mName == nullptr) return;
  mScoreText->SetText(highscore_dialogs::ScoreText(result.score));
  mMessage->WakeUp();
  mMessage->SetTextId(BLWString(u"ID_CHALLENGE_NEWHIGHSCORE_MESSAGE"));
  mEnterName->SetTextId(BLWString(u"ID_CHALLENGE_NEWHIGHSCORE_ENTERNAME"));
  Present();
  // Comes after Present, so that the focus goes to a dialog that is open and in front.
  PrepareName(highscore_dialogs::StartName(false), true);
  mPublish->WakeUp();
  // Sets the buttons to match the suggested name at once, without waiting for the next frame.
  Update();
}

void CTrvNewCampaignHighscore::Update() {
  CTrvNameDialog::Update();
  if (mName == nullptr || !IsShowing()) return;
  // Checked in every frame, so the buttons follow the typing: "_" keeps both off, and "_a" turns
  // Next on while Publish also needs CanPublishScore.
  if (highscore_dialogs::IsBlankName(GetName())) {
    mPublish->Disable();
    mNext->Disable();
    return;
  }
  mNext->Enable();
  if (CanPublishScore()) mPublish->Enable();
  else mPublish->Disable();
}

// Gives the rank in the table, or a value not above 0 when the score did not get in. The file is
// written only for a new entry.
int32_t CTrvNewCampaignHighscore::AddEntry() {
  const int32_t rank = mTable.AddEntry(GetName(), mResult.score, mResult.efficiency, mResult.medal, mResult.playMinutes);
  if (rank > 0) mTable.Save();
  return rank;
}

void CTrvNewCampaignHighscore::Next() {
  const int32_t rank = AddEntry();
  // The name is read and stored before Close, while the field still exists.
  StoreName(GetName());
  Close();
  CTrvShowLocalCampaignHighscore::Get().Show(rank, false);
}

void CTrvNewCampaignHighscore::Publish() {
  mPublished = true;
  // The cleaned name goes only into the published record; the local entry made below keeps the
  // name as typed.
  const BLString name = score_publishing::CleanName(GetName());
  const ECampaignProgress* progress = ECampaignProgress::Get();
  const int32_t mission = progress != nullptr ? progress->GetCurrentMissionIndex() : 0;
  // Minutes become whole seconds and the fraction is cut off: 12.51 minutes are 750.6 seconds,
  // stored as 750.
  const auto seconds = static_cast<int32_t>(mResult.playMinutes * 60.0f);
  PublishCampaignScore(FormatScoreRecord(mission, 1, name, mResult.score, seconds, EFreeplay::ComputeDataFingerprint()));
  // The score enters the local table as well, since this path does not go through Next.
  AddEntry();
  Close();
  // Asks for the online table. No rank is known for it here, so 0 is passed and no row is
  // highlighted.
  CTrvShowLocalCampaignHighscore::Get().Show(0, true);
}

// ---------------------------------------------------------------------------------------------
// The freeplay name entry

CTrvNewHighscore& CTrvNewHighscore::Get() {
  static CTrvNewHighscore dialog;
  return dialog;
}

// Enters a result into a list, or only publishes it when the list is null, as after a yes to the
// publish question. The list is copied, so the caller's own may change or go while the dialog is
// open.
void CTrvNewHighscore::Show(const EHighscoreList* list, int32_t score, int32_t seconds, bool publishOnly) {
  mList = list != nullptr ? std::make_unique<EHighscoreList>(*list) : nullptr;
  mScore = score;
  mSeconds = seconds;
  mPublishOnly = publishOnly;
  const EFreeplay* freeplay = EFreeplay::Running();
  const int32_t mode = freeplay != nullptr ? freeplay->GetMode() : -1;
  // Only the two challenge modes can be published. Without a running freeplay game the mode is -1,
  // which is neither.
  mPublishable = mode == FPM_CHALLENGE || mode == FPM_CHALLENGE_MP;
  ShowDialog();
  if (mName == nullptr) return;
  mPublish->SetAwake(mPublishable);
  mPublish->SetBlinking(mPublishable);
  mScoreText->SetText(highscore_dialogs::ScoreText(score));
  const bool multiplayer = IsMultiplayerGame();
  if (mPublishable && publishOnly) {
    // The message announces a new highscore, which does not fit when the dialog only publishes.
    mMessage->Sleep();
  } else {
    mMessage->WakeUp();
    mMessage->SetTextId(BLWString(multiplayer ? u"ID_MULTIPLAYER_NEWHIGHSCORE_MESSAGE" : u"ID_CHALLENGE_NEWHIGHSCORE_MESSAGE"));
    mEnterName->SetTextId(
        BLWString(multiplayer ? u"ID_MULTIPLAYER_NEWHIGHSCORE_ENTERNAME" : u"ID_CHALLENGE_NEWHIGHSCORE_ENTERNAME"));
  }
  Present();
  // A name typed before stays while the kind of game is the same.
  const bool keep = mOpenedBefore && !mLastName.IsEmpty() && multiplayer == mLastMultiplayer;
  // The shorter name limit applies only to a pure publish; otherwise the layout's own limit is put
  // back. A name typed in single player is not offered in multiplayer, which starts with player
  // 0's name.
  PrepareName(keep ? mLastName : highscore_dialogs::StartName(multiplayer), mPublishable && publishOnly);
  mOpenedBefore = true;
  // Written after the comparison above, which needs the value from the previous showing.
  mLastMultiplayer = multiplayer;
  // Must be cleared before Update, which leaves the publish button alone once a score has been
  // sent.
  mPublished = false;
  Update();
}

void CTrvNewHighscore::Update() {
  CTrvNameDialog::Update();
  if (mName == nullptr || !IsShowing()) return;
  const bool blank = highscore_dialogs::IsBlankName(GetName());
  if (!mPublished) {
    // The button is hidden, not only disabled, when the mode, a blank name or
    // CanPublishFreeplayScore rules it out. This also stops Enter, through IsPublishOffered.
    const bool offer = mPublishable && !blank && CanPublishFreeplayScore();
    mPublish->SetAwake(offer);
    mPublish->SetBlinking(offer);
  }
  if (blank) mNext->Disable();
  else mNext->Enable();
}

void CTrvNewHighscore::AfterEvent(const BLWString& name) {
  // Kept for the next showing. This runs after Next or Publish has finished, when another dialog
  // may already be open.
  mLastName = name;
  StoreName(name);
}

void CTrvNewHighscore::Next() {
  // Read first, because the field may be gone after Close.
  const BLWString name = GetName();
  Close();
  if (mList == nullptr) {
    // Publishing only, nothing to enter the result in: the game ends as after a publish without
    // an answer.
    if (!IsMultiplayerGame()) Run(Actions().leaveFreeplayGame);
    return;
  }
  const int32_t rank = mList->AddEntry(name, mScore, mSeconds);
  // A score that did not reach the list changes nothing, so nothing is written.
  if (rank > 0) mList->Save();
  // The list stays owned by this dialog; the table dialog only reads it during the call.
  CTrvShowLocalHighscore::Get().Show(*mList, rank, mScore, mSeconds);
}

void CTrvNewHighscore::Publish() {
  mPublishOnly = true;
  if (!mPublishable) return;
  const BLWString typed = GetName();
  const EFreeplay* freeplay = EFreeplay::Running();
  // A ranking of an earlier result is no answer to this one (a request that cannot start leaves
  // the online ranking as it was).
  ClearOnlineFreeplayRanking();
  // Without a running freeplay game nothing is sent. The ranking then stays empty, and the result
  // goes through Next like any unpublished one.
  if (freeplay != nullptr) PublishFreeplayScore(BuildScoreRecord(*freeplay, score_publishing::CleanName(typed), mSeconds));
  mPublished = true;
  const EHighscoreList* online = GetOnlineFreeplayRanking();
  // No ranking has come back: Next enters the result in the local list and shows that, or ends the
  // game when there is no list.
  if (online == nullptr) {
    Next();
    return;
  }
  // Entered here only because this path skips Next, which adds the entry itself; doing both would
  // enter the score twice.
  if (mList != nullptr && mList->AddEntry(typed, mScore, mSeconds) > 0) mList->Save();
  Close();
  // The player's place in the online ranking is not looked up, so rank 0 highlights nothing.
  CTrvShowLocalHighscore::Get().Show(*online, 0, mScore, mSeconds);
}

// ---------------------------------------------------------------------------------------------
// The publish question

CTrvPublishScore& CTrvPublishScore::Get() {
  static CTrvPublishScore dialog;
  return dialog;
}

bool CTrvPublishScore::Bind(CTrvMenuBinder& bind) {
  bind.Required("btnYes", mYes);
  bind.Required("btnNo", mNo);
  if (!bind.Ok()) return false;
  Centre(FindElement("PublishScore"));
  return true;
}

void CTrvPublishScore::Unbind() { mYes = mNo = nullptr; }

void CTrvPublishScore::Show(int32_t score, int32_t seconds) {
  // Held masked until yes passes them on to the name entry.
  mScore.Set(score);
  mSeconds.Set(seconds);
  Present();
}

bool CTrvPublishScore::HandleEvent(const UIEvent& event) {
  // These two buttons answer to kUIEventPressed, while the other dialogs wait for kUIEventClick.
  if (event.code != kUIEventPressed || event.sender == nullptr || mYes == nullptr) return CTrvMenuScreen::HandleEvent(event);
  if (event.sender == mYes) {
    Close();
    // The null list and the true flag make the name entry publish only: the result has already
    // been through its local list.
    CTrvNewHighscore::Get().Show(nullptr, mScore.Get(), mSeconds.Get(), true);
    return true;
  }
  if (event.sender == mNo) {
    Close();
    // After a no, a single-player game is left, while a multiplayer game goes on with just the
    // dialog closed.
    if (!IsMultiplayerGame()) Run(Actions().leaveFreeplayGame);
    return true;
  }
  return CTrvMenuScreen::HandleEvent(event);
}

namespace FrontEnd {

void CloseHighscoreDialogs() {
  // Get builds a dialog that was never used; such a one is not open and is passed over below.
  CTrvMenuScreen* dialogs[] = {&CTrvPublishScore::Get(), &CTrvNewHighscore::Get(), &CTrvNewCampaignHighscore::Get(),
                               &CTrvShowLocalHighscore::Get(), &CTrvShowLocalCampaignHighscore::Get()};
  for (CTrvMenuScreen* dialog : dialogs)
    if (dialog->IsOpen()) dialog->Close();
}

bool IsHighscoreDialogShown() {
  // The publish question is not in this list, so on its own it does not count as a shown highscore
  // dialog.
  const CTrvHighscoreDialog* dialogs[] = {&CTrvNewHighscore::Get(), &CTrvNewCampaignHighscore::Get(),
                                          &CTrvShowLocalHighscore::Get(), &CTrvShowLocalCampaignHighscore::Get()};
  for (const CTrvHighscoreDialog* dialog : dialogs)
    if (dialog->IsShowing()) return true;
  return false;
}

}  // namespace FrontEnd
