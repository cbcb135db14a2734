/*
 * Runs the lobby in which a host gathers players and a client waits for the game to start.
 * OpenAsHost or OpenAsClient clears the previous session and stores names, titles and a pending
 * flag, which binding, showing and updating the screen then use. Update does the connecting: when
 * the version query is idle and a countdown has run out, it starts the server or the client, and
 * it redraws the slots from the shared model. Events change that model or go out through the
 * replaceable neighbours object. Leave ends the session and returns to the create server screen or
 * matchmaking, while the start button closes the lobby without calling LeaveSession.
 */
#include "gui/frontend/lobby_screen.h"

#include <algorithm>
#include <string>

#include "baselib/console.h"
#include "baselib/stringtable.h"
#include "game/session/net_event_record.h"
#include "game/scene/session_kind.h"
#include "game/session/game.h"
#include "game/session/mp_player_info.h"
#include "game/session/session_front_end.h"
#include "game/session/session_network.h"
#include "gui/frontend/create_server.h"
#include "gui/frontend/frontend_screens.h"
#include "gui/frontend/main_menu.h"
#include "gui/frontend/matchmaking.h"
#include "gui/frontend/menu_notice.h"
#include "gui/hud/ingame_interface.h"
#include "net/mp_events_session.h"
#include "net/version_query.h"
#include "ui/button.h"
#include "ui/define.h"
#include "ui/event.h"
#include "ui/static_elements.h"
#include "ui/text_edit.h"
#include "ui/time.h"
#include "ui/values.h"

namespace {

CTrvLobbyNeighbours gDefaultNeighbours;
CTrvLobbyNeighbours* gNeighbours = &gDefaultNeighbours;

// Without a string table the identifier itself is shown, so the caller still gets a usable text.
BLWString TrvLobbyText(const char* id) {
  const BLStringTable* strings = BLStringTable::GetInstance();
  return strings != nullptr ? strings->Lookup(id) : BLWString(id);
}

float TrvLobbyX(const UIElement* element) {
  const UITransform& t = element->GetTransform();
  return t.mAnchorX + t.mOffsetX;
}

// Callers give positions in the same terms as TrvLobbyX, anchor plus offset, while StartSlide
// takes offsets. With an anchor of 10, a slide from -400 to 30 is passed on as -410 to 20.
void TrvLobbySlide(UIElement* element, float from, float to, float duration, float delay) {
  if (element == nullptr) return;
  const float anchor = element->GetTransform().mAnchorX;
  element->StartSlide(from - anchor, to - anchor, duration, delay);
}

// The text without its leading (and, with `both`, trailing) blanks.
BLWString TrvTrim(const BLWString& text, bool both) {
  // A null text is read as an empty one, because a std::u16string must not be built from a null
  // pointer.
  std::u16string value(text.GetText() != nullptr ? text.GetText() : u"");
  const size_t first = value.find_first_not_of(u' ');
  if (first == std::u16string::npos) return BLWString();
  value = value.substr(first);
  // The value now starts with a character that is not a blank, so the search always finds one. For
  // "  ab  " the first cut leaves "ab  ", the last such index is 1 and two characters remain.
  if (both) value = value.substr(0, value.find_last_not_of(u' ') + 1);
  return BLWString(value.c_str());
}

// The lobby is looked up for each line, so the registered function holds no pointer to a screen
// that may be gone.
void TrvLobbyChatLine(const BLWString& sender, const BLWString& text) {
  CTrvLobby* lobby = CTrvLobby::Get();
  if (lobby != nullptr && lobby->IsOpen()) lobby->AddChatLine(sender, text);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The running program's answers

double CTrvLobbyNeighbours::GetTime() const { return UIGetFrameTimes().engineTime; }

void CTrvLobbyNeighbours::StartVersionQuery() {
  if (VersionQuery* query = VersionQuery::Get()) query->Start();
}

void CTrvLobbyNeighbours::UpdateVersionQuery() {
  if (VersionQuery* query = VersionQuery::Get()) query->Update();
}

bool CTrvLobbyNeighbours::IsVersionQueryBusy() const {
  const VersionQuery* query = VersionQuery::Get();
  return query != nullptr && query->IsBusy();
}

// A dismissed query blocks as much as a found patch does; in both cases Update leaves the lobby
// instead of connecting.
bool CTrvLobbyNeighbours::IsPatchBlocking() const {
  const VersionQuery* query = VersionQuery::Get();
  return query != nullptr && (query->HasPatch() || query->IsDismissed());
}

bool CTrvLobbyNeighbours::IsLoadingScreenOpen() const { return GetSessionFrontEnd().IsLoadingScreenShown(); }

// An empty server name and a player limit of 0 mean "leave as it is"; OpenAsClient passes both,
// since these values belong to the host.
void CTrvLobbyNeighbours::PrepareSession(const BLWString& playerName, const BLWString& password,
                                         const BLWString& serverName, const uint32_t (&contentValues)[3],
                                         int maxPlayers) {
  Game* game = Game::Get();
  if (game == nullptr) return;
  game->SetLocalPlayerName(playerName.ToNarrow());
  game->SetPassword(password.ToNarrow());
  if (!serverName.IsEmpty()) game->SetServerName(serverName.ToNarrow());
  game->SetModeContent(static_cast<int32_t>(contentValues[0]), static_cast<int32_t>(contentValues[1]),
                       static_cast<int32_t>(contentValues[2]));
  if (maxPlayers > 0) game->SetMaxPlayers(maxPlayers);
}

// The master server is joined only after the server has started and never for a LAN game. The
// result speaks of the server alone, not of the master server.
bool CTrvLobbyNeighbours::HostGame(const BLWString& playerName, bool lanOnly) {
  Game* game = Game::Get();
  if (game == nullptr || !game->StartServer(playerName.ToNarrow())) return false;
  if (!lanOnly) game->JoinMasterServer();
  return true;
}

bool CTrvLobbyNeighbours::JoinGame(const std::string& address) {
  Game* game = Game::Get();
  return game != nullptr && game->StartClient(BLString(address.c_str()));
}

// The game is marked as leaving before the server and client stop. The session kind is reset at
// the end, so a caller that needs to know who was hosting must read it before this call.
void CTrvLobbyNeighbours::LeaveSession() {
  Game* game = Game::Get();
  if (game == nullptr) return;
  game->SetLeaving();
  game->StopServer();
  game->StopClient();
  game->SetSessionKind(session_kind::kSinglePlayer);
}

int CTrvLobbyNeighbours::GetSessionKind() const {
  const Game* game = Game::Get();
  return game != nullptr ? game->GetSessionKind() : 0;
}

// Without a game the count is 0, which keeps the start button disabled in UpdateStart.
int CTrvLobbyNeighbours::CountPlayers() const {
  const Game* game = Game::Get();
  return game != nullptr ? game->CountPlayers() : 0;
}

bool CTrvLobbyNeighbours::HasServer() const { return GetSessionNetwork().HasServer(); }

bool CTrvLobbyNeighbours::IsPlayerActive(int slot) const {
  const Game* game = Game::Get();
  const MPPlayerInfo* player = game != nullptr ? game->GetPlayer(slot) : nullptr;
  return player != nullptr && player->IsActive();
}

void CTrvLobbyNeighbours::RunNetworkStep() {
  if (Game* game = Game::Get()) game->PumpNetwork();
}

void CTrvLobbyNeighbours::SendReady(bool ready) {
  Game* game = Game::Get();
  if (game == nullptr) return;
  auto event = std::make_unique<Net::MPLobbyReadyStateEvent>();
  event->mReady = ready;
  game->QueueNetEventSecondary(std::make_unique<NetEventRecord>(std::move(event)));
}

void CTrvLobbyNeighbours::KickPlayer(int slot) {
  if (Game* game = Game::Get()) game->KickPlayer(slot, "ID_MULTIPLAYER_KICKED");
}

// The master server is left before the model starts the game, whether or not this session was LAN
// only.
bool CTrvLobbyNeighbours::StartGame(int32_t startKind, const BLWString& mapName) {
  if (Game* game = Game::Get()) game->LeaveMasterServer();
  return CTrvLobby::Model().StartGame(startKind, mapName);
}

void CTrvLobbyNeighbours::SendChat(const BLWString& sender, const BLWString& text) {
  TRVInterface::SendChatLine(sender, text);
}

void CTrvLobbyNeighbours::ShowCreateServer() {
  if (CTrvCreateServer* screen = CTrvCreateServer::Get(); screen != nullptr && !screen->IsOpen()) screen->ShowDialog();
}

void CTrvLobbyNeighbours::ShowMatchmaking() {
  if (CTrvMatchmaking* screen = CTrvMatchmaking::Get(); screen != nullptr && !screen->IsOpen()) screen->ShowDialog();
}

void CTrvLobbyNeighbours::ShowNotice(const char* textId) {
  FrontEnd::GetMenuNotice().Show(BLWString(textId), true, false, nullptr);
}

// ---------------------------------------------------------------------------------------------
// The screen

struct CTrvLobby::Children {
  TrvButtonPair back, start, kick;
  UIGeneralButton* ready = nullptr;
  UIElement* highlight[kSlots] = {};
  UIStaticText* name[kSlots] = {};
  UIElement* red[kSlots] = {};
  UIElement* green[kSlots] = {};
  UIGeneralButton* player[kSlots] = {};
  UIElement* noOthers = nullptr;
  UITextEdit* chat = nullptr;
  UIStaticText* textBox = nullptr;
  UIStaticText* titles[4] = {};
  UIElement* connecting = nullptr;
  UIElement* topLeft = nullptr;
  UIElement* downLeft = nullptr;
  UIElement* right = nullptr;
  UIElement* panel = nullptr;
  UIStaticBitmap* bmpTopLeft = nullptr;
  UIStaticBitmap* bmpDownLeft = nullptr;
  UIStaticBitmap* bmpRight = nullptr;
  UIStaticBitmap* background = nullptr;
  BLColor colorReady{255, 255, 255, 255};
  BLColor colorNotReady{255, 255, 255, 255};
  BLColor colorHighlight{255, 255, 255, 255};
};

CTrvLobby::CTrvLobby() : CTrvMenuScreen(kScreenName, kLayoutFile) {}

CTrvLobby::~CTrvLobby() {
  TRVInterface::SetChatLineListener(nullptr);
}

CTrvLobby* CTrvLobby::Get() { return dynamic_cast<CTrvLobby*>(FrontEnd::FindScreen(kScreenName)); }

void CTrvLobby::SetNeighbours(CTrvLobbyNeighbours* neighbours) {
  gNeighbours = neighbours != nullptr ? neighbours : &gDefaultNeighbours;
}

CTrvLobbyNeighbours& CTrvLobby::Neighbours() { return *gNeighbours; }

MultiplayerLobby& CTrvLobby::Model() { return GetOwnLobby(); }

// The host sits in slot 0. A client gets -1 until Update has found its row, so callers have to
// allow for a negative slot.
int CTrvLobby::GetLocalSlot() const { return mHost ? 0 : mLocalSlot; }

const LobbyEntry& CTrvLobby::GetShownEntry(int slot) const {
  // A static empty entry lets the function return a reference that stays valid for a slot out of
  // range.
  static const LobbyEntry kNone;
  return slot >= 0 && slot < kSlots ? mShown[static_cast<size_t>(slot)] : kNone;
}

bool CTrvLobby::IsStartEnabled() const { return mChildren != nullptr && !mChildren->start.button->IsDisabled(); }
bool CTrvLobby::IsKickEnabled() const { return mChildren != nullptr && !mChildren->kick.button->IsDisabled(); }
bool CTrvLobby::IsLocalReady() const { return Model().GetEntry(GetLocalSlot()).ready; }

// Both ways of opening the lobby start here. It must run before PrepareSession and before the
// host's own entry is written, since it ends the old session and empties the model. A local slot
// of -1 makes Update search for the client's row again.
void CTrvLobby::ResetSlots() {
  mShown = {};
  Model().Reset();
  Neighbours().LeaveSession();
  mHostPending = false;
  mJoinPending = false;
  mCountdown = kStartCountdown;
  mSelectedSlot = -1;
  mLocalSlot = -1;
}

void CTrvLobby::OpenAsHost(const TrvHostRequest& request) {
  ResetSlots();
  CTrvLobbyNeighbours& n = Neighbours();
  mHost = true;
  // Game mode 4 keeps its number as the start kind and every other mode becomes 3; a request with
  // mode 1, for instance, starts as 3.
  mStartKind = request.gameMode == 4 ? 4 : 3;
  const BLWString mode = TrvLobbyText(mStartKind == 4 ? "ID_GAMEMODE_CHALLENGE" : "ID_GAMEMODE_FREEPLAY");
  mPlayerName = TrvTrim(request.playerName, false);
  mMapName = BLWString(request.mapFile.c_str());
  BLWString server = TrvTrim(request.serverName, true);
  // A server name made only of blanks is trimmed to nothing and replaced by the player's name.
  if (server.IsEmpty()) server = mPlayerName;
  n.PrepareSession(mPlayerName, request.password, server, request.contentValues, request.maxPlayers);
  LobbyEntry own;
  own.occupied = true;
  // The host has no ready button, so its entry is ready from the start; otherwise UpdateStart
  // would never see all occupied slots ready.
  own.ready = true;
  own.name = mPlayerName;
  Model().SetPlayerEntry(0, own);
  mLanOnly = request.lanOnly;
  if (!mLanOnly) n.StartVersionQuery();
  // Nothing is started yet: Update calls HostGame once the version query and the countdown allow
  // it.
  mHostPending = true;
  mTitles[0] = mPlayerName;
  mTitles[1] = server;
  mTitles[2] = mode;
  mTitles[3] = BLString::FromFormat(" %d", request.maxPlayers).ToWide();
  BLConsolePrintf("lobby: hosting \"%s\" on %s", TRVInterface::CleanChatText(server).ToNarrow().GetText(),
                  request.mapFile.c_str());
}

void CTrvLobby::OpenAsClient(const TrvJoinRequest& request) {
  ResetSlots();
  CTrvLobbyNeighbours& n = Neighbours();
  mHost = false;
  // A client has no start kind of its own, and the start button acts only for the host.
  mStartKind = -1;
  mPlayerName = TrvTrim(request.playerName, false);
  n.PrepareSession(mPlayerName, request.password, BLWString(), request.contentValues, 0);
  if (request.internet) n.StartVersionQuery();
  mAddress = request.address;
  // As with hosting, the join itself is left to Update, which uses the address stored here.
  mJoinPending = true;
  mLanOnly = !request.internet;
  mTitles[0] = mPlayerName;
  mTitles[1] = request.serverName;
  mTitles[2] = request.gameModeText;
  mTitles[3] = BLString::FromFormat(" %d", request.maxPlayers).ToWide();
  BLConsolePrintf("lobby: joining %s", mAddress.c_str());
}

bool CTrvLobby::Bind(CTrvMenuBinder& bind) {
  mChildren = std::make_unique<Children>();
  Children& c = *mChildren;
  c.back = bind.Pair("LobbyBtnBack");
  c.start = bind.Pair("LobbyBtnStart");
  c.kick = bind.Pair("LobbyBtnKick");
  c.ready = bind.Required<UIGeneralButton>("LobbyBtnPlayerReady");
  for (int i = 0; i < kSlots; ++i) {
    c.highlight[i] = bind.Required<UIElement>(BLString::FromFormat("bmpHighlight%d", i).GetText());
    c.name[i] = bind.Required<UIStaticText>(BLString::FromFormat("textPlayerName%d", i).GetText());
    c.red[i] = bind.Required<UIElement>(BLString::FromFormat("bmpReadyRed%d", i).GetText());
    c.green[i] = bind.Required<UIElement>(BLString::FromFormat("bmpReadyGreen%d", i).GetText());
    // Slot 0 is the host and cannot be selected for a kick, so it has no player button to look up.
    if (i > 0) c.player[i] = bind.Required<UIGeneralButton>(BLString::FromFormat("btnPlayer%d", i).GetText());
  }
  c.noOthers = bind.Required<UIElement>("textNoOtherPlayers");
  c.chat = bind.Required<UITextEdit>("editChat");
  c.textBox = bind.Required<UIStaticText>("textBox");
  const char* titles[4] = {"mp_text_playername", "mp_text_servername", "mp_text_gamemode", "mp_text_countPlayers"};
  for (int i = 0; i < 4; ++i) c.titles[i] = bind.Required<UIStaticText>(titles[i]);
  c.connecting = bind.Required<UIElement>("boxConnecting");
  c.topLeft = bind.Required<UIElement>("LobbySliderTopLeft");
  c.downLeft = bind.Required<UIElement>("LobbyLeftDownSlider");
  c.right = bind.Required<UIElement>("LobbySliderRight");
  c.panel = bind.Required<UIElement>("lobby");
  c.bmpTopLeft = bind.Required<UIStaticBitmap>("BmpCreateServerSliderTopLeft");
  c.bmpDownLeft = bind.Required<UIStaticBitmap>("BmpCreateServerLeftDownSlider");
  c.bmpRight = bind.Required<UIStaticBitmap>("BmpSliderRight");
  c.background = bind.Required<UIStaticBitmap>("bmpBackground");
  // A required widget may be missing, so no pointer is used before this test.
  if (!bind.Ok()) return false;

  // The full width is measured before the opening animation changes it. The start button's width
  // then serves for all three button pairs.
  mButtonFullWidth = c.start.button->GetWidth();
  for (UIDualButton* b : {c.kick.button, c.kick.caption}) b->Disable();
  FillTitles();
  for (int i = 0; i < kSlots; ++i) {
    // The rows are put to sleep to agree with the empty entries in mShown. DrawChangedSlots skips
    // equal entries, so a row left awake here would stay visible for an empty slot.
    for (UIElement* e : {c.highlight[i], static_cast<UIElement*>(c.name[i]), c.red[i], c.green[i]}) e->Sleep();
  }
  c.noOthers->Sleep();
  // The rest positions must be read before the animation below moves the panels, as they are where
  // the slides end.
  mTopLeftRestX = TrvLobbyX(c.topLeft);
  mRightRestX = TrvLobbyX(c.right);
  // A define that is missing, or that has no value attribute, leaves the color as it was.
  const auto readColor = [&c](const char* name, BLColor& color) {
    if (UIDefine* define = c.right->FindDefine(name, false))
      if (const BLWString* value = define->FindAttribute("value")) color = UIParseColor(value->GetText());
  };
  readColor("colorReady", c.colorReady);
  readColor("colorNotReady", c.colorNotReady);
  readColor("colorHighLight", c.colorHighlight);
  Centre(c.panel);
  mPanelWidth = c.panel->GetWidth();
  c.connecting->WakeUp();
  for (UIDualButton* b : {c.start.button, c.start.caption}) b->Disable();
  mConnectionTime = Neighbours().GetTime();
  // Forced, because the panels are at rest here and the function would otherwise take the
  // animation as already done.
  PlayOpenAnimation(true);
  return true;
}

void CTrvLobby::Unbind() {
  mChildren.reset();
  ClearPendingAction();
}

// The texts come from mTitles, which the opening functions set beforehand. Player and server names
// can come from others, so they go through CleanChatText first.
void CTrvLobby::FillTitles() {
  if (mChildren == nullptr) return;
  const char* ids[4] = {"ID_STATIC_PLAYERNAME", "ID_MP_SERVERNAME", "ID_MP_GAMEMODE", "ID_MP_PLAYERCOUNT"};
  for (int i = 0; i < 4; ++i) {
    BLWString text = TrvLobbyText(ids[i]);
    text += u"  ";
    text += TRVInterface::CleanChatText(mTitles[i]);
    mChildren->titles[i]->SetText(text);
  }
}

void CTrvLobby::ShowDialog() {
  const bool wasOpen = IsOpen();
  CTrvMenuScreen::ShowDialog();
  // The rest is for a fresh opening only; a second call on an open lobby must not clear the chat
  // or the text being typed.
  if (wasOpen || !IsOpen() || mChildren == nullptr) return;
  Children& c = *mChildren;
  if (mHost) {
    c.ready->Sleep();
    for (UIDualButton* b : {c.start.button, c.start.caption}) {
      b->WakeUp();
      // The host sees the button at once, but it stays disabled until UpdateStart finds its
      // conditions met.
      b->Disable();
    }
  } else {
    c.ready->WakeUp();
    for (UIDualButton* b : {c.start.button, c.start.caption}) b->Sleep();
  }
  c.chat->SetMaxLength(kChatLength);
  c.chat->SetText(BLWString());
  c.chat->SetFocus();
  c.textBox->SetText(BLWString());
  mChat = {};
  ApplyEditionLook();
  TRVInterface::SetChatLineListener(&TrvLobbyChatLine);
}

// Needs bound widgets. The picture names differ only by a suffix: the background is
// "sm_mainmenu-frame.dds" in the normal look and "sm_mainmenu-frame_violet.dds" in the other.
void CTrvLobby::ApplyEditionLook() {
  Children& c = *mChildren;
  const bool kalen = CTrvMainMenu::IsKalenMode();
  for (const TrvButtonPair* pair : {&c.start, &c.kick, &c.back})
    CTrvMainMenu::SetEditionButtonImages(pair->button, CTrvMainMenu::kFolder, "btn_mainmenu", "btn_mainmenu_Kalen");
  CTrvMainMenu::SetEditionButtonImages(c.start.caption, "base:gui/Multiplayer/", "btn_mainmenu-tp-start-mission",
                                       "btn_mainmenu-tp-start-mission_Kalen");
  CTrvMainMenu::SetEditionButtonImages(c.kick.caption, "base:gui/Multiplayer/", "btn_mainmenu-kickplayer",
                                       "btn_mainmenu-kickplayer_Kalen");
  CTrvMainMenu::SetEditionButtonImages(c.back.caption, "base:gui/MainMenu/Campaign/", "btn_mainmenu-back",
                                       "btn_mainmenu-back_Kalen");
  const std::string suffix = kalen ? "_violet" : "";
  const auto picture = [&suffix](const char* stem) { return BLWString((stem + suffix + ".dds").c_str()); };
  c.bmpTopLeft->SetBitmap(picture("base:gui/MainMenu/sm_menubtn-frame01-02"), false);
  c.bmpDownLeft->SetBitmap(picture("base:gui/MainMenu/sm_menubtn-frame02-01"), false);
  c.bmpRight->SetBitmap(picture("base:gui/Multiplayer/sm_teamplay-lobby"), false);
  c.background->SetBitmap(picture("base:gui/MainMenu/sm_mainmenu-frame"), false);
  c.ready->SetStateImage(picture("base:gui/Multiplayer/btn_lobby"), kUIStateNormal);
}

void CTrvLobby::Close() {
  TRVInterface::SetChatLineListener(nullptr);
  // The drawn state is forgotten along with the selection, so occupied slots count as changed at
  // the next drawing.
  mShown = {};
  mSelectedSlot = -1;
  CTrvMenuScreen::Close();
}

void CTrvLobby::PlayOpenAnimation(bool force) {
  Children& c = *mChildren;
  // Without `force` a top left panel that is already at its rest position means there is nothing
  // to play.
  if (!force && TrvLobbyX(c.topLeft) == mTopLeftRestX) return;
  const float topWidth = c.topLeft->GetWidth();
  c.topLeft->StartFade(0.0f, 1.0f, 150.0f, 0.0f);
  // The panel starts its own width to the left of zero: 400 wide, it slides from -400 to its rest
  // position. The lower left panel uses the same two positions with a delay of 50, and the right
  // one comes from the panel's width on the other side.
  TrvLobbySlide(c.topLeft, -topWidth, mTopLeftRestX, 150.0f, 0.0f);
  CTrvMainMenu::RevealButtonPair(c.start.button, c.start.caption, mButtonFullWidth, 100.0f, 140.0f);
  CTrvMainMenu::RevealButtonPair(c.kick.button, c.kick.caption, mButtonFullWidth, 100.0f, 180.0f);
  c.downLeft->StartFade(0.0f, 1.0f, 150.0f, 50.0f);
  TrvLobbySlide(c.downLeft, -topWidth, mTopLeftRestX, 150.0f, 50.0f);
  CTrvMainMenu::RevealButtonPair(c.back.button, c.back.caption, mButtonFullWidth, 100.0f, 190.0f);
  c.right->StartFade(0.0f, 1.0f, 150.0f, 100.0f);
  TrvLobbySlide(c.right, mPanelWidth, mRightRestX, 150.0f, 100.0f);
}

// ---------------------------------------------------------------------------------------------
// The frame's update

void CTrvLobby::DrawChangedSlots() {
  Children& c = *mChildren;
  for (int i = 0; i < kSlots; ++i) {
    const LobbyEntry& entry = Model().GetEntry(i);
    LobbyEntry& shown = mShown[static_cast<size_t>(i)];
    if (entry == shown) continue;
    shown = entry;
    if (entry.occupied) {
      // The names come from peers: shown as literal text, the host's marked.
      BLWString text(i == 0 ? u"\xA7(10)\x1b" : u"\x1b");
      text += TRVInterface::CleanChatText(entry.name);
      c.name[i]->SetText(text);
      c.name[i]->WakeUp();
      if (i > 0) {
        c.player[i]->WakeUp();
        // Slot 0 has neither a button nor this color: its text carries its own marking, and it
        // cannot be selected.
        c.name[i]->SetTextColor(c.colorNotReady);
      }
      if (entry.ready) {
        c.green[i]->WakeUp();
        c.red[i]->Sleep();
      } else {
        c.red[i]->WakeUp();
        c.green[i]->Sleep();
      }
    } else {
      c.name[i]->Sleep();
      c.red[i]->Sleep();
      c.green[i]->Sleep();
      if (i > 0) c.player[i]->Sleep();
    }
  }
}

void CTrvLobby::UpdateStart() {
  Children& c = *mChildren;
  CTrvLobbyNeighbours& n = Neighbours();
  bool allReady = true;
  for (int i = 0; i < kSlots; ++i) {
    const LobbyEntry& entry = Model().GetEntry(i);
    // Empty slots do not hold up the start. With slots 0 and 2 occupied, only those two have to be
    // ready.
    if (entry.occupied && !entry.ready) allReady = false;
  }
  const bool enabled = n.CountPlayers() > 1 && n.HasServer() && allReady;
  for (UIDualButton* b : {c.start.button, c.start.caption}) {
    // The buttons are switched only when their state has to change, not again in every frame.
    if (enabled && b->IsDisabled())
      b->Enable();
    else if (!enabled && !b->IsDisabled())
      b->Disable();
  }
}

void CTrvLobby::Update() {
  CTrvMenuScreen::Update();
  if (!IsOpen() || IsSleeping() || mChildren == nullptr) return;
  CTrvLobbyNeighbours& n = Neighbours();
  Children& c = *mChildren;
  // A client's map started loading: the lobby closes.
  if (!Model().IsShown()) {
    // The update ends here, because drawing on would fill mShown again right after Close emptied
    // it.
    Close();
    return;
  }
  if (mHost) {
    bool others = false;
    for (int i = 1; i < kSlots; ++i) {
      const LobbyEntry& entry = Model().GetEntry(i);
      if (entry.occupied && !entry.name.IsEmpty()) others = true;
    }
    if (others)
      c.noOthers->Sleep();
    else
      c.noOthers->WakeUp();
  }
  // A client's own row is the first that carries exactly its name.
  for (int i = 0; i < kSlots && !mHost && mLocalSlot < 0; ++i) {
    const LobbyEntry& entry = Model().GetEntry(i);
    if (entry.occupied && !mPlayerName.IsEmpty() && std::u16string(entry.name.GetText()) == mPlayerName.GetText())
      mLocalSlot = i;
  }
  const int local = GetLocalSlot();
  // A client whose row is not known yet has a slot of -1 and gets no highlight.
  if (local >= 0 && local < kSlots && c.highlight[local]->IsSleeping()) c.highlight[local]->WakeUp();
  DrawChangedSlots();
  if (mHost) UpdateStart();
  // A client is accepted once the host's server name came.
  if (!mHost && !mJoinPending && !Model().GetServerName().IsEmpty()) c.connecting->Sleep();
  const double now = n.GetTime();
  // While an attempt is still pending the clock is moved along, so time spent on the version query
  // or the countdown does not count towards the timeout. It runs from the update in which the
  // attempt was made.
  if (mHostPending || mJoinPending) {
    mConnectionTime = now;
  } else if (!c.connecting->IsSleeping() && !n.IsPatchBlocking() && now - mConnectionTime >= kConnectionTimeout) {
    Leave();
    n.ShowNotice("ID_MULTIPLAYER_SERVERNOTFOUND");
    return;
  }

  n.UpdateVersionQuery();
  // While the query is busy the countdown stands still and this screen does not run the network;
  // the pending attempt simply waits.
  if (n.IsVersionQueryBusy()) return;
  if (n.IsPatchBlocking()) {
    // With the loading screen open the lobby stays, but the return below still keeps it from
    // connecting.
    if (!n.IsLoadingScreenOpen()) Leave();
    return;
  }
  // The countdown is tested before it is lowered. From 2, two updates pass this point and bring it
  // to 0, and the third starts the server.
  if (mHostPending && mCountdown <= 0) {
    mHostPending = false;
    // If the server does not start, the connecting box stays awake and the timeout above ends the
    // lobby.
    if (n.HostGame(mPlayerName, mLanOnly)) c.connecting->Sleep();
  }
  if (mJoinPending && mCountdown <= 0) {
    // The flag is cleared before the call, so the join is tried once. A failed attempt is not
    // reported here; it shows as a server name that never arrives, and the timeout follows.
    mJoinPending = false;
    n.JoinGame(mAddress);
  }
  if (mCountdown > 0) --mCountdown;
  n.RunNetworkStep();
}

// ---------------------------------------------------------------------------------------------
// Events

void CTrvLobby::ToggleReady() {
  const int local = GetLocalSlot();
  const LobbyEntry& entry = Model().GetEntry(local);
  if (local < 0 || !entry.occupied) return;
  const bool ready = !entry.ready;
  // GetEntry gives a const reference into the model, so the change is made on a copy and written
  // back. The new ready value is kept apart because the entry may change when the model is
  // written.
  LobbyEntry changed = entry;
  changed.ready = ready;
  Model().SetPlayerEntry(local, changed);
  // The color is set for each state from disabled to pressed, so the caption does not fall back to
  // the old color when the button is hovered or pressed.
  for (int state = kUIStateDisabled; state <= kUIStatePressed; ++state)
    mChildren->ready->GetRecord(state).textColor = ready ? mChildren->colorReady : mChildren->colorNotReady;
  Neighbours().SendReady(ready);
}

void CTrvLobby::SendChat() {
  UITextEdit* chat = mChildren->chat;
  const BLWString text = chat->GetText();
  if (text.IsEmpty()) return;
  // The name sent is the trimmed one given at opening, the same that stands in the player's own
  // entry.
  Neighbours().SendChat(mPlayerName, text);
  chat->SetText(BLWString());
  chat->SetFocus();
}

void CTrvLobby::AddChatLine(const BLWString& sender, const BLWString& text) {
  // The lines move up by one and the oldest is lost: with three lines a, b, c, adding d leaves b,
  // c, d.
  for (int i = 0; i + 1 < kChatLines; ++i) mChat[static_cast<size_t>(i)] = mChat[static_cast<size_t>(i + 1)];
  mChat[kChatLines - 1] = TRVInterface::FormatChatLine(sender, text);
  // The line is already stored at this point, so only the drawing is skipped when no widgets are
  // bound.
  if (mChildren == nullptr) return;
  BLWString all;
  for (const BLWString& line : mChat) {
    all += line;
    all += u" \n";
  }
  mChildren->textBox->SetText(all);
}

bool CTrvLobby::HandleEvent(const UIEvent& event) {
  // The player buttons include a null at index 0, and no widget can be compared without mChildren,
  // so such events go straight to the base screen.
  if (mChildren == nullptr || event.sender == nullptr) return CTrvMenuScreen::HandleEvent(event);
  Children& c = *mChildren;
  if (event.sender == c.chat && event.code == kUIEventReturn) {
    SendChat();
    return true;
  }
  // Escape typed in the chat field leaves the lobby directly, as the back button does.
  if (event.sender == c.chat && event.code == kUIEventEscape) {
    Leave();
    return true;
  }
  if (event.code != kUIEventClick) return CTrvMenuScreen::HandleEvent(event);
  const UIElement* s = event.sender;
  // A button pair consists of two widgets, and either of them can be the sender of the click.
  if (s == c.back.button || s == c.back.caption) {
    Leave();
  } else if (s == c.ready) {
    if (!mHost) ToggleReady();
  } else if (s == c.start.button || s == c.start.caption) {
    if (mHost && IsStartEnabled()) {
      // Kind and map are copied first, so that StartGame works with values that do not depend on
      // the closed screen.
      const int kind = mStartKind;
      const BLWString map = mMapName;
      Close();
      Neighbours().StartGame(kind, map);
    }
  } else if (s == c.kick.button || s == c.kick.caption) {
    // Slot 0 is excluded, so the host cannot kick itself. The selection is cleared even if the
    // player is no longer active, and the next kick needs a new choice.
    if (mHost && mSelectedSlot > 0 && mSelectedSlot < kSlots) {
      if (Neighbours().IsPlayerActive(mSelectedSlot)) Neighbours().KickPlayer(mSelectedSlot);
      mSelectedSlot = -1;
      for (UIDualButton* b : {c.kick.button, c.kick.caption}) b->Disable();
    }
  } else {
    for (int i = 1; i < kSlots; ++i) {
      if (s != c.player[i]) continue;
      // A client's click on a row, or a click on an empty one, changes nothing but still counts as
      // handled.
      if (mHost && Model().GetEntry(i).occupied) {
        c.name[i]->SetTextColor(c.colorHighlight);
        mSelectedSlot = i;
        for (UIDualButton* b : {c.kick.button, c.kick.caption}) b->Enable();
      }
      return true;
    }
    return CTrvMenuScreen::HandleEvent(event);
  }
  return true;
}

void CTrvLobby::Leave() {
  CTrvLobbyNeighbours& n = Neighbours();
  // Has to be worked out first: the lines below clear the pending flag, and LeaveSession sets the
  // session kind to single player. The flags cover a host whose server has not started yet, when
  // the session kind does not show it.
  const bool host = session_kind::IsHost(n.GetSessionKind()) || mHostPending || mHost;
  mHostPending = false;
  mJoinPending = false;
  // The lobby closes before the session ends and before the next screen opens, so its chat
  // listener is already gone by then.
  if (IsOpen()) Close();
  n.LeaveSession();
  if (host)
    n.ShowCreateServer();
  else
    n.ShowMatchmaking();
}
