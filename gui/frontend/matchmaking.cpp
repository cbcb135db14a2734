/*
 * Runs the multiplayer screen that lists game servers, shows the chosen one's details and joins
 * it. ShowDialog restores the stored connection type and player name; SetConnectionType then asks
 * the local network for servers or, for the internet, starts the version query that Update polls.
 * Servers arrive through AddServer, and Update keeps the details and the enter button in step with
 * the list's selection. Going back or to server creation takes two steps: an event records a
 * target, and RunPendingTarget closes the screen once the top left panel is still. Network
 * requests go through a replaceable neighbours object; mChildren is null while no layout is bound.
 */
#include "gui/frontend/matchmaking.h"

#include <algorithm>
#include <string>

#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/moddevice.h"
#include "baselib/stringtable.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "gui/frontend/frontend_screens.h"
#include "gui/frontend/main_menu.h"
#include "gui/frontend/main_menu_neighbours.h"
#include "gui/frontend/menu_notice.h"
#include "gui/hud/interface_cvars.h"
#include "gui/hud/server_list.h"
#include "net/matchmaking.h"
#include "net/version_query.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/static_elements.h"
#include "ui/text_edit.h"
#include "ui/time.h"

namespace {

CTrvMatchmakingNeighbours gDefaultNeighbours;
// Never null: SetNeighbours turns null into the default, so Neighbours can dereference it without
// a test. An installed object is not owned here and must stay alive until another one is set.
CTrvMatchmakingNeighbours* gNeighbours = &gDefaultNeighbours;
// A patch download was attempted from the screen in this run: the internet's version query
// does not run again.
bool gPatchAttempted = false;

float TrvMatchmakingX(const UIElement* element) {
  const UITransform& t = element->GetTransform();
  return t.mAnchorX + t.mOffsetX;
}

// Slides the element's x from `from` to `to` (positions relative to its parent).
void TrvMatchmakingSlide(UIElement* element, float from, float to, float duration, float delay) {
  if (element == nullptr) return;
  const float anchor = element->GetTransform().mAnchorX;
  // StartSlide takes offsets from the element's anchor while the callers pass positions, so the
  // anchor is subtracted from both ends. With an anchor of 100, a slide from -250 to 20 becomes
  // offsets -350 to -80.
  element->StartSlide(from - anchor, to - anchor, duration, delay);
}

BLWString TrvMatchmakingText(const char* id) {
  const BLStringTable* strings = BLStringTable::GetInstance();
  return strings != nullptr ? strings->Lookup(id) : BLWString(id);
}

// Whether the text has a character other than a space.
bool TrvHasNonSpace(const BLWString& text) {
  // A null or empty text ends the loop at once and gives false. A tab would count as a character
  // here, but the name field refuses the control codes.
  for (const char16_t* c = text.GetText(); c != nullptr && *c != 0; ++c)
    if (*c != u' ') return true;
  return false;
}

// `"`, `;`, `=`, `_` and the control codes 1 to 31.
BLWString TrvRefusedCharacters() {
  std::u16string refused(CTrvMatchmaking::kRefusedCharacters);
  // Starts at 1 because the result is built from a null-terminated pointer: a code 0 would end the
  // text there and drop the codes after it.
  for (char16_t c = 1; c < 32; ++c) refused.push_back(c);
  return BLWString(refused.c_str());
}

}  // namespace

// The index is shared: entry i is the column for the button kSortButtons[i], which Bind stores in
// sort[i] and ApplyEditionLook gives picture number i + 1. Reordering one list alone would make a
// button sort by the wrong column.
const int CTrvMatchmaking::kSortColumns[6] = {UITrvServerList::kPassword,   UITrvServerList::kServerName,
                                              UITrvServerList::kFreeSlots,  UITrvServerList::kMapTitle,
                                              UITrvServerList::kGameMode,   UITrvServerList::kPing};

// ---------------------------------------------------------------------------------------------
// The running program's answers

double CTrvMatchmakingNeighbours::GetTime() const { return UIGetFrameTimes().engineTime; }

void CTrvMatchmakingNeighbours::QueryLanServers(const BLString& text) {
  if (Game* game = Game::Get()) game->QueryGameServer(text);
}

void CTrvMatchmakingNeighbours::SendToMasterServer(const BLString& text) {
  if (Game* game = Game::Get()) game->QueryMasterServer(text);
}

void CTrvMatchmakingNeighbours::RunMatchmakingStep() {
  if (Game* game = Game::Get()) game->AnnounceToMasterServer();
}

void CTrvMatchmakingNeighbours::StartVersionQuery() {
  if (VersionQuery* query = VersionQuery::Get()) query->Start();
}

void CTrvMatchmakingNeighbours::UpdateVersionQuery() {
  if (VersionQuery* query = VersionQuery::Get()) query->Update();
}

bool CTrvMatchmakingNeighbours::IsVersionQueryBusy() const {
  const VersionQuery* query = VersionQuery::Get();
  return query != nullptr && query->IsBusy();
}

bool CTrvMatchmakingNeighbours::HasPatch() const {
  const VersionQuery* query = VersionQuery::Get();
  return query != nullptr && query->HasPatch();
}

BLString CTrvMatchmakingNeighbours::GetPatchUrl() const {
  const VersionQuery* query = VersionQuery::Get();
  return query != nullptr ? query->GetPatchUrl() : BLString();
}

void CTrvMatchmakingNeighbours::DownloadPatch(const BLString& url) {
  if (Game* game = Game::Get()) game->DownloadPatch(url);
}

void CTrvMatchmakingNeighbours::ShowCursor(bool shown) { CTrvMainMenu::Neighbours().ShowCursor(shown); }

uint32_t CTrvMatchmakingNeighbours::GetContentValue(int group) { return DataDigest::GetValue(group); }

void CTrvMatchmakingNeighbours::OpenLobbyAsClient(const TrvJoinRequest& request) {
  FrontEnd::OpenLobbyAsClient(request);
}

void CTrvMatchmakingNeighbours::ShowCreateServer() {
  if (CTrvBaseWindow* screen = FrontEnd::FindScreen(FrontEnd::kCreateServer)) screen->ShowDialog();
}

// ---------------------------------------------------------------------------------------------
// The screen

struct CTrvMatchmaking::Children {
  TrvButtonPair enter, back, createServer, refresh;
  UIGeneralButton* typeLeft = nullptr;
  UIGeneralButton* typeRight = nullptr;
  UIStaticText* mode = nullptr;
  UITrvServerList* list = nullptr;
  UIElement* emptyList = nullptr;
  UIGeneralButton* scrollUp = nullptr;
  UIGeneralButton* scrollDown = nullptr;
  UIStaticText* players = nullptr;
  UIStaticText* nationality = nullptr;
  UITextEdit* playerName = nullptr;
  UITextEdit* password = nullptr;
  UIElement* passwordTitle = nullptr;
  UIElement* details = nullptr;
  UIStaticText* serverName = nullptr;
  UIGeneralButton* sort[6] = {};
  UIElement* topLeft = nullptr;
  UIElement* downLeft = nullptr;
  UIElement* serverBox = nullptr;
  UIElement* panel = nullptr;
  UIStaticBitmap* bmpTopLeft = nullptr;
  UIStaticBitmap* bmpDownLeft = nullptr;
  UIStaticBitmap* bmpRight = nullptr;
};

CTrvMatchmaking::CTrvMatchmaking() : CTrvMenuScreen(kScreenName, kLayoutFile) {}

CTrvMatchmaking::~CTrvMatchmaking() = default;

CTrvMatchmaking* CTrvMatchmaking::Get() { return dynamic_cast<CTrvMatchmaking*>(FrontEnd::FindScreen(kScreenName)); }

void CTrvMatchmaking::SetNeighbours(CTrvMatchmakingNeighbours* neighbours) {
  gNeighbours = neighbours != nullptr ? neighbours : &gDefaultNeighbours;
}

CTrvMatchmakingNeighbours& CTrvMatchmaking::Neighbours() { return *gNeighbours; }

bool CTrvMatchmaking::WasPatchAttempted() { return gPatchAttempted; }

void CTrvMatchmaking::ResetPatchAttempt() { gPatchAttempted = false; }

bool CTrvMatchmaking::Bind(CTrvMenuBinder& bind) {
  mChildren = std::make_unique<Children>();
  Children& c = *mChildren;
  c.enter = bind.Pair("MatchmakingBtnEnter");
  c.back = bind.Pair("MatchmakingBtnBack");
  c.createServer = bind.Pair("btnCreateServer");
  c.refresh = bind.Pair("btnMatchmakingRefresh");
  c.typeLeft = bind.Required<UIGeneralButton>("MatchmakingBtnConnectionTypeLeft");
  c.typeRight = bind.Required<UIGeneralButton>("MatchmakingBtnConnectionTypeRight");
  c.mode = bind.Required<UIStaticText>("textMode");
  c.list = bind.Required<UITrvServerList>("listServers");
  c.emptyList = bind.Required<UIElement>("textEmptyList");
  c.scrollUp = bind.Required<UIGeneralButton>("MatchmakingBtnServerListUp");
  c.scrollDown = bind.Required<UIGeneralButton>("MatchmakingBtnServerListDown");
  c.players = bind.Required<UIStaticText>("textPlayers");
  c.nationality = bind.Required<UIStaticText>("textNationality");
  c.playerName = bind.Required<UITextEdit>("editPlayerName");
  c.password = bind.Required<UITextEdit>("editPassword");
  c.passwordTitle = bind.Required<UIElement>("MatchmakingPasswordTitle");
  c.details = bind.Required<UIElement>("boxServerDetails");
  c.serverName = bind.Required<UIStaticText>("textTitleServerName");
  for (int i = 0; i < 6; ++i) c.sort[i] = bind.Required<UIGeneralButton>(kSortButtons[i]);
  c.topLeft = bind.Required<UIElement>("MatchmakingLeftTopSlider");
  c.downLeft = bind.Required<UIElement>("MatchmakingLeftDownSlider");
  c.serverBox = bind.Required<UIElement>("boxServerList");
  c.panel = bind.Required<UIElement>("matchmaking");
  c.bmpTopLeft = bind.Required<UIStaticBitmap>("BmpMatchmakingLeftTopSlider");
  c.bmpDownLeft = bind.Required<UIStaticBitmap>("BmpMatchmakingLeftDownSlider");
  c.bmpRight = bind.Required<UIStaticBitmap>("BmpMatchmakingRightSlider");
  // No child is dereferenced above, so missing ones can be left to this single check; past it the
  // required pointers are used without tests.
  if (!bind.Ok()) return false;

  const BLWString refused = TrvRefusedCharacters();
  for (UITextEdit* edit : {c.playerName, c.password}) {
    edit->SetExcludedCharacters(refused);
    edit->ClearReplaceMark();
  }
  c.password->SetPasswordMode(true);

  // The layout's resting values, read before an animation moves or shrinks something, because the
  // animations return to them. A button that has been hidden would give a width of 0. The enter
  // button's width serves the four pairs alike.
  mButtonFullWidth = c.enter.button->GetWidth();
  mTopLeftRestX = TrvMatchmakingX(c.topLeft);
  mDownLeftRestX = TrvMatchmakingX(c.downLeft);
  mServerBoxRestX = TrvMatchmakingX(c.serverBox);
  mPanelWidth = c.panel->GetWidth();
  Centre(c.panel);
  return true;
}

void CTrvMatchmaking::Unbind() {
  mChildren.reset();
  // A press that has not run yet is dropped with the layout, and so is the wait for the version
  // query. The value -2 equals no result of GetSelectedIndex, so the first full Update after the
  // next binding redraws the details.
  mTarget = Target::kNone;
  mTargetPending = false;
  mWaiting = false;
  mShownSelection = -2;
  ClearPendingAction();
}

UITrvServerList* CTrvMatchmaking::GetList() const { return mChildren != nullptr ? mChildren->list : nullptr; }
UITextEdit* CTrvMatchmaking::GetPlayerNameEdit() const {
  return mChildren != nullptr ? mChildren->playerName : nullptr;
}
UITextEdit* CTrvMatchmaking::GetPasswordEdit() const { return mChildren != nullptr ? mChildren->password : nullptr; }

int CTrvMatchmaking::GetSelectedIndex() const {
  const UITrvServerList* list = GetList();
  if (list == nullptr) return -1;
  const int selected = list->GetSelected();
  return list->GetEntry(selected) != nullptr ? selected : -1;
}

bool CTrvMatchmaking::IsEnterEnabled() const {
  return mChildren != nullptr && !mChildren->enter.button->IsDisabled();
}

void CTrvMatchmaking::ShowDialog() {
  const bool wasOpen = IsOpen();
  CTrvMenuScreen::ShowDialog();
  // The screen may have been open already, or the base class may not have opened it; in both cases
  // the set-up below must not run. A screen that was open thus keeps its server list and
  // connection type.
  if (wasOpen || !IsOpen() || mChildren == nullptr) return;
  // The stored number may lie outside the two types; the clamp turns 3 into 1 and -1 into 0.
  const int mode = std::clamp(zq_matchmakingmode.GetInt(), 0, 1);
  SetConnectionType(mode);
  const BLWString& saved = zq_playername.GetWString();
  mChildren->playerName->SetText(saved.IsEmpty() ? s_username.GetWString() : saved);
  ApplyEditionLook();
  // Forced, because a freshly bound top left panel already stands at mTopLeftRestX, and an
  // unforced call would return without animating.
  PlayOpenAnimation(true);
}

void CTrvMatchmaking::ApplyEditionLook() {
  if (mChildren == nullptr) return;
  Children& c = *mChildren;
  const bool kalen = CTrvMainMenu::IsKalenMode();
  const char* menu = CTrvMainMenu::kFolder;
  const char* multiplayer = "base:gui/Multiplayer/";
  for (const TrvButtonPair* pair : {&c.enter, &c.createServer, &c.refresh, &c.back})
    CTrvMainMenu::SetEditionButtonImages(pair->button, menu, "btn_mainmenu", "btn_mainmenu_Kalen");
  CTrvMainMenu::SetEditionButtonImages(c.enter.caption, multiplayer, "btn_mainmenu-join", "btn_mainmenu-join_Kalen");
  CTrvMainMenu::SetEditionButtonImages(c.createServer.caption, multiplayer, "btn_mainmenu-create-server",
                                       "btn_mainmenu-create-server_Kalen");
  CTrvMainMenu::SetEditionButtonImages(c.refresh.caption, multiplayer, "btn_mainmenu-reload",
                                       "btn_mainmenu-reload_Kalen");
  CTrvMainMenu::SetEditionButtonImages(c.back.caption, "base:gui/MainMenu/Campaign/", "btn_mainmenu-back",
                                       "btn_mainmenu-back_Kalen");
  const char* suffix = kalen ? "_violet" : "";
  // The picture's name with the look's suffix before ".dds".
  const auto picture = [suffix](const char* stem) {
    return BLWString((std::string(stem) + suffix + ".dds").c_str());
  };
  c.bmpTopLeft->SetBitmap(picture("base:gui/MainMenu/sm_menubtn-frame01-03"), false);
  c.bmpDownLeft->SetBitmap(picture("base:gui/MainMenu/sm_menubtn-frame02-01"), false);
  c.bmpRight->SetBitmap(picture("base:gui/Multiplayer/sm_teamplay"), false);
  for (int i = 0; i < 6; ++i) {
    // The pictures are numbered from 01 while the array starts at 0: the sixth button, i = 5,
    // takes btn_teamplay06_violet.dds in the violet look.
    const BLString name = BLString::FromFormat("base:gui/Multiplayer/btn_teamplay%02d%s.dds", i + 1, suffix);
    c.sort[i]->SetStateImage(name.ToWide(), kUIStateNormal);
  }
  c.typeLeft->SetStateImage(picture("base:gui/ui_standard/btn_arrow-left"), kUIStateNormal);
  c.typeRight->SetStateImage(picture("base:gui/ui_standard/btn_arrow-right"), kUIStateNormal);
  c.scrollUp->SetStateImage(picture("base:gui/ui_standard/btn_scrollbar-up"), kUIStateNormal);
  c.scrollDown->SetStateImage(picture("base:gui/ui_standard/btn_scrollbar-down"), kUIStateNormal);
  CTrvMainMenu::SetFrameLook(kalen);
}

// ---------------------------------------------------------------------------------------------
// The connection type and the requests

void CTrvMatchmaking::SetConnectionType(int type) {
  if (mChildren == nullptr) return;
  CTrvMatchmakingNeighbours& n = Neighbours();
  mConnectionType = type;
  zq_createserver_visibility.SetInt(type);
  // The servers found over the other connection must not stay in the list. The -2 makes Update
  // redraw the details even when the selection was -1 and stays -1.
  mChildren->list->ClearServers();
  mShownSelection = -2;
  const char* modeText = "ID_MULTIPLAYER_LAN";
  if (type == kLan) {
    RequestServerList();
  } else if (type == kInternet) {
    modeText = "ID_MULTIPLAYER_INTERNET";
    if (!gPatchAttempted) {
      // Nothing blocks here: the notice goes up, the cursor is hidden, and mWaiting tells Update
      // to poll the query frame by frame. UpdateVersionQuery takes the notice and the hidden
      // cursor back once the query is idle.
      FrontEnd::GetMenuNotice().Show(BLWString(u"ID_WAIT_WHILE_UPDATING"), true, true, nullptr);
      n.ShowCursor(false);
      n.StartVersionQuery();
      mWaiting = true;
    }
  }
  mChildren->mode->SetTextId(BLWString(modeText));
  zq_matchmakingmode.SetInt(type);
}

void CTrvMatchmaking::RequestServerList() {
  CTrvMatchmakingNeighbours& n = Neighbours();
  // Taken for each request, also for the one that a change to the local network sends, so Refresh
  // counts its interval from whichever came last.
  mLastRequest = n.GetTime();
  if (mConnectionType == kLan) {
    n.QueryLanServers(BLString::FromFormat("game=%s", kGameToken));
  } else if (mConnectionType == kInternet) {
    n.SendToMasterServer(BLString::FromFormat("game=%s;mod=%s;lang=%s", kGameToken, zq_mod.GetString().GetText(),
                                              s_language.GetString().GetText()));
  }
}

void CTrvMatchmaking::Refresh() {
  // A press too soon after the last request is ignored and the list stays as it is. Emptying the
  // list before this test would lose the servers with no new request to bring them back.
  if (mChildren == nullptr || Neighbours().GetTime() - mLastRequest < kRefreshInterval) return;
  mChildren->list->ClearServers();
  mShownSelection = -2;
  RequestServerList();
}

void CTrvMatchmaking::AddServer(const MatchmakingServer& server) {
  if (mChildren == nullptr) return;
  mChildren->list->AddOrUpdateServer(server);
  // Redrawn directly, because Update compares the selected index alone and would miss new data for
  // the row that is already shown.
  ShowServerDetails();
}

// ---------------------------------------------------------------------------------------------
// Details, sorting and joining

void CTrvMatchmaking::ShowServerDetails() {
  if (mChildren == nullptr) return;
  Children& c = *mChildren;
  const int selected = GetSelectedIndex();
  const ServerListEntry* entry = c.list->GetEntry(selected);
  if (entry == nullptr) {
    // The same value GetSelectedIndex gives without a selection, so Update sees no difference and
    // stops asking for a redraw; leaving -2 here would cause one each frame.
    mShownSelection = -1;
    c.details->Sleep();
  } else {
    c.details->WakeUp();
    mShownSelection = selected;
    c.serverName->SetText(entry->serverName);
    BLWString players = TrvMatchmakingText("ID_MULTIPLAYER_PLAYERNAME");
    players += u" ";
    players += entry->players;
    c.players->SetText(players);
    BLWString nation = TrvMatchmakingText("ID_MULTIPLAYER_NATIONALITY");
    nation += u" ";
    nation += entry->nation;
    c.nationality->SetText(nation);
  }
  // The password field opens for a protected server whose game is not running. In the other cases
  // the text is wiped as well, because JoinServer sends whatever the field holds, and a password
  // typed for one server should not go to another that needs none.
  if (entry != nullptr && entry->password != 0 && entry->running == 0) {
    c.passwordTitle->WakeUp();
    c.password->Enable();
  } else {
    c.passwordTitle->Sleep();
    c.password->Disable();
    c.password->SetText(BLWString());
  }
}

void CTrvMatchmaking::SortBy(int column) {
  UITrvServerList* list = GetList();
  if (list == nullptr) return;
  // The first press on a heading sorts by its column, and a further press flips the direction
  // between 0 and 1. The details are redrawn afterwards, as the selected row may then hold another
  // server.
  if (UITrvServerList::GetSortColumn() == column)
    list->SetSortDirection(UITrvServerList::GetSortDirection() == 0 ? 1 : 0);
  else
    list->SortBy(column);
  ShowServerDetails();
}

bool CTrvMatchmaking::CanJoin() const {
  if (mChildren == nullptr || (mConnectionType != kLan && mConnectionType != kInternet)) return false;
  // A missing selection needs no test of its own: GetSelectedIndex then gives -1, for which
  // GetEntry returns null. A player name made of spaces alone does not count as a name.
  const ServerListEntry* entry = mChildren->list->GetEntry(GetSelectedIndex());
  return entry != nullptr && entry->running == 0 && TrvHasNonSpace(mChildren->playerName->GetText());
}

void CTrvMatchmaking::UpdateEnter() {
  Children& c = *mChildren;
  for (UIDualButton* button : {c.enter.button, c.enter.caption}) {
    if (button == nullptr) continue;
    // The state is compared first, so a button that is already right is left untouched although
    // this runs frame after frame.
    if (CanJoin()) {
      if (button->IsDisabled()) button->Enable();
    } else if (!button->IsDisabled()) {
      button->Disable();
    }
  }
}

void CTrvMatchmaking::JoinServer() {
  // Tested again although the enter button is disabled when joining is impossible: the list's join
  // event does not pass through that button, and the selection may have changed since the last
  // Update. It also ensures that the entry read below is not null.
  if (!CanJoin()) return;
  Children& c = *mChildren;
  CTrvMatchmakingNeighbours& n = Neighbours();
  zq_matchmakingmode.SetInt(mConnectionType);
  // A copy, and the whole request is filled before Close, because the list and the edit fields are
  // reached through mChildren, which Unbind releases.
  const ServerListEntry entry = *c.list->GetEntry(GetSelectedIndex());
  TrvJoinRequest request;
  if (entry.gameMode == 4)
    request.gameModeText = TrvMatchmakingText("ID_GAMEMODE_CHALLENGE");
  else if (entry.gameMode == 3)
    request.gameModeText = TrvMatchmakingText("ID_GAMEMODE_FREEPLAY");
  for (int group = 0; group < 3; ++group) request.contentValues[group] = n.GetContentValue(group);
  request.playerName = c.playerName->GetText();
  request.password = c.password->GetText();
  request.address = entry.address;
  request.internet = mConnectionType == kInternet;
  request.maxPlayers = entry.maxPlayers;
  request.serverName = entry.serverName;
  Close();
  n.OpenLobbyAsClient(request);
}

// ---------------------------------------------------------------------------------------------
// Events and the frame's update

bool CTrvMatchmaking::HandleEvent(const UIEvent& event) {
  if (mChildren == nullptr || event.sender == nullptr) return CTrvMenuScreen::HandleEvent(event);
  Children& c = *mChildren;
  // The list reports a join with a code of its own, so this has to come before the line that hands
  // on everything but clicks.
  if (event.code == kUITrvServerListJoin && event.sender == c.list) {
    JoinServer();
    return true;
  }
  if (event.code != kUIEventClick) return CTrvMenuScreen::HandleEvent(event);
  const auto is = [&](const TrvButtonPair& pair) {
    return event.sender == pair.button || event.sender == pair.caption;
  };
  const auto writeName = [&] {
    // An empty field keeps the stored name, which ShowDialog offers again next time.
    if (!c.playerName->GetText().IsEmpty()) zq_playername.SetWString(c.playerName->GetText());
  };
  if (is(c.enter)) {
    writeName();
    JoinServer();
  } else if (is(c.createServer)) {
    writeName();
    mTarget = Target::kCreateServer;
    mTargetPending = true;
  } else if (is(c.back)) {
    mTarget = Target::kBack;
    mTargetPending = true;
    PlayCloseAnimation();
  } else if (is(c.refresh)) {
    Refresh();
  } else if (event.sender == c.typeLeft) {
    // The two types wrap round: left from 0 gives 1 and right from 1 gives 0, so either arrow
    // switches to the other type.
    SetConnectionType(mConnectionType <= 0 ? 1 : mConnectionType - 1);
  } else if (event.sender == c.typeRight) {
    SetConnectionType(mConnectionType >= 1 ? 0 : mConnectionType + 1);
  } else if (event.sender == c.scrollUp) {
    c.list->Scroll(-1);
  } else if (event.sender == c.scrollDown) {
    c.list->Scroll(1);
  } else {
    for (int i = 0; i < 6; ++i)
      if (event.sender == c.sort[i]) {
        SortBy(kSortColumns[i]);
        return true;
      }
    return CTrvMenuScreen::HandleEvent(event);
  }
  return true;
}

void CTrvMatchmaking::Back() {
  if (!IsOpen() || mChildren == nullptr) return;
  if (IsAnimating(mChildren->topLeft) && IsAnimating(mChildren->downLeft)) return;
  mTarget = Target::kBack;
  mTargetPending = true;
  PlayCloseAnimation();
}

bool CTrvMatchmaking::IsAnimating(const UIElement* element) {
  return element != nullptr && (element->IsSliding() || element->IsResizing() || element->IsFading());
}

bool CTrvMatchmaking::RunPendingTarget() {
  // The top left panel is the clock for leaving: as long as it slides, resizes or fades, the
  // target stays pending and Update goes on with the rest of the frame.
  if (!mTargetPending || mTarget == Target::kNone || IsAnimating(mChildren->topLeft)) return false;
  // Copied and cleared before Close, since Unbind resets mTarget too: the copy still tells where
  // to go, and a later Update cannot run the same target twice.
  const Target target = mTarget;
  mTarget = Target::kNone;
  mTargetPending = false;
  Close();
  if (target == Target::kCreateServer) {
    Neighbours().ShowCreateServer();
  } else if (CTrvMainMenu* mainMenu = CTrvMainMenu::Get()) {
    mainMenu->PlayOpenAnimation(true);
  }
  return true;
}

bool CTrvMatchmaking::UpdateVersionQuery() {
  // mDownloadRunning turns away a nested call while DownloadPatch is at work, so the offer is not
  // started twice.
  if (!mWaiting || mDownloadRunning || gPatchAttempted) return false;
  CTrvMatchmakingNeighbours& n = Neighbours();
  n.UpdateVersionQuery();
  if (n.IsVersionQueryBusy()) return false;
  CTrvMenuNotice& notice = FrontEnd::GetMenuNotice();
  if (notice.IsOpen()) notice.Close();
  n.ShowCursor(true);
  // Without a patch gPatchAttempted stays false, and the next switch to the internet asks again.
  // After an offer the query is skipped until ResetPatchAttempt.
  if (n.HasPatch()) {
    // The offer is shown only: nothing is downloaded or started.
    mDownloadRunning = true;
    n.DownloadPatch(n.GetPatchUrl());
    mDownloadRunning = false;
    gPatchAttempted = true;
  }
  mWaiting = false;
  return true;
}

void CTrvMatchmaking::Update() {
  CTrvMenuScreen::Update();
  if (!IsOpen() || IsSleeping() || mChildren == nullptr) return;
  // The screen has been closed when this is true, so the frame ends here: after Unbind mChildren
  // is null, and the lines below use it.
  if (RunPendingTarget()) return;
  if (UpdateVersionQuery()) return;
  Children& c = *mChildren;
  if (GetSelectedIndex() != mShownSelection) ShowServerDetails();
  if (c.list->GetCount() == 0)
    c.emptyList->WakeUp();
  else
    c.emptyList->Sleep();
  UpdateEnter();
  Neighbours().RunMatchmakingStep();
}

// ---------------------------------------------------------------------------------------------
// The animations

void CTrvMatchmaking::PlayOpenAnimation(bool force) {
  if (mChildren == nullptr) return;
  Children& c = *mChildren;
  if (!force && TrvMatchmakingX(c.topLeft) == mTopLeftRestX) return;
  const float topWidth = c.topLeft->GetWidth();
  c.topLeft->StartFade(0.0f, 1.0f, 150.0f, 0.0f);
  TrvMatchmakingSlide(c.topLeft, -topWidth, mTopLeftRestX, 150.0f, 0.0f);
  // The delays are 40 ms apart so that the buttons follow one another, growing from 140 to 240,
  // 180 to 280 and 220 to 320 ms. The captions fade for 400 ms from the same delays, so the last
  // one is complete at 620 ms.
  CTrvMainMenu::RevealButtonPair(c.enter.button, c.enter.caption, mButtonFullWidth, 100.0f, 140.0f);
  CTrvMainMenu::RevealButtonPair(c.createServer.button, c.createServer.caption, mButtonFullWidth, 100.0f, 180.0f);
  CTrvMainMenu::RevealButtonPair(c.refresh.button, c.refresh.caption, mButtonFullWidth, 100.0f, 220.0f);
  c.downLeft->StartFade(0.0f, 1.0f, 150.0f, 50.0f);
  TrvMatchmakingSlide(c.downLeft, -topWidth, mTopLeftRestX, 150.0f, 50.0f);
  CTrvMainMenu::RevealButtonPair(c.back.button, c.back.caption, mButtonFullWidth, 100.0f, 190.0f);
  c.serverBox->StartFade(0.0f, 1.0f, 150.0f, 100.0f);
  // The server box comes in from the right: it starts at the panel's full width and reaches its
  // resting place 250 ms after the call.
  TrvMatchmakingSlide(c.serverBox, mPanelWidth, mServerBoxRestX, 150.0f, 100.0f);
}

void CTrvMatchmaking::PlayCloseAnimation() {
  if (mChildren == nullptr) return;
  Children& c = *mChildren;
  const float topWidth = c.topLeft->GetWidth();
  if (TrvMatchmakingX(c.topLeft) == -topWidth) return;
  // The delay lets the button pairs go first: the last button is gone at 120 + 50 = 170 ms and its
  // caption at 220 ms, while this panel leaves from 250 to 400 ms. RunPendingTarget waits for this
  // panel, so a shorter delay would also close the screen sooner.
  c.topLeft->StartFade(1.0f, 0.0f, 150.0f, 250.0f);
  TrvMatchmakingSlide(c.topLeft, TrvMatchmakingX(c.topLeft), -topWidth, 150.0f, 250.0f);
  CTrvMainMenu::HideButtonPair(c.enter.button, c.enter.caption, mButtonFullWidth, 50.0f, 40.0f);
  CTrvMainMenu::HideButtonPair(c.createServer.button, c.createServer.caption, mButtonFullWidth, 50.0f, 80.0f);
  CTrvMainMenu::HideButtonPair(c.refresh.button, c.refresh.caption, mButtonFullWidth, 50.0f, 120.0f);
  c.downLeft->StartFade(1.0f, 0.0f, 150.0f, 150.0f);
  TrvMatchmakingSlide(c.downLeft, TrvMatchmakingX(c.downLeft), -topWidth, 1650.0f, 150.0f);
  CTrvMainMenu::HideButtonPair(c.back.button, c.back.caption, mButtonFullWidth, 50.0f, 40.0f);
  c.serverBox->StartFade(1.0f, 0.0f, 150.0f, 50.0f);
  TrvMatchmakingSlide(c.serverBox, mServerBoxRestX, mPanelWidth, 150.0f, 50.0f);
}
