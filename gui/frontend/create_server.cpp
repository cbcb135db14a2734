/*
 * Turns the player's choices into a host request and hands it to the lobby. Bind looks up the
 * layout's children and loads the stored settings; each opening refreshes most of them. A click in
 * HandleEvent either steps a setting or starts the leave animation and records a pending action,
 * which Update carries out once the pressed button is still. The setters keep the member, the
 * shown text and the console variable in step, so settings should change through them. Calls to
 * other screens go through the replaceable neighbours object.
 */
#include "gui/frontend/create_server.h"

#include <string>

#include "app/engine_app.h"
#include "baselib/cvar.h"
#include "baselib/moddevice.h"
#include "game/session/session_cvars.h"
#include "gui/frontend/frontend_screens.h"
#include "gui/frontend/main_menu.h"
#include "gui/frontend/matchmaking.h"
#include "gui/frontend/menu_notice.h"
#include "gui/hud/interface_cvars.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/static_elements.h"
#include "ui/text_edit.h"

namespace {

// The pointer below is never null: it starts at this default, and SetNeighbours puts the default
// back when given null. Installed objects are not owned and must outlive their use here.
CTrvCreateServerNeighbours gDefaultNeighbours;
CTrvCreateServerNeighbours* gNeighbours = &gDefaultNeighbours;

// The element's x as anchor plus offset, the scale in which the rest positions and the ends of the
// slides are kept. An anchor of 100 with an offset of -20 gives 80.
float TrvCreateServerX(const UIElement* element) {
  const UITransform& t = element->GetTransform();
  return t.mAnchorX + t.mOffsetX;
}

// Takes both ends on the scale of TrvCreateServerX and subtracts the anchor, because the slide
// moves the offset alone. With an anchor of 100, a slide from -300 to 80 is started as -400 to
// -20.
void TrvCreateServerSlide(UIElement* element, float from, float to, float duration, float delay) {
  if (element == nullptr) return;
  const float anchor = element->GetTransform().mAnchorX;
  element->StartSlide(from - anchor, to - anchor, duration, delay);
}

// Only space and tab count as blank. A null or empty text has no character to find and gives
// false.
bool TrvHasNonBlank(const BLWString& text) {
  for (const char16_t* c = text.GetText(); c != nullptr && *c != 0; ++c)
    if (*c != u' ' && *c != u'\t') return true;
  return false;
}

// Adds the control characters 1 to 31 to matchmaking's own list. 0 is left out because it would
// end the string early when it is copied through c_str().
BLWString TrvCreateServerRefused() {
  std::u16string refused(CTrvMatchmaking::kRefusedCharacters);
  for (char16_t c = 1; c < 32; ++c) refused.push_back(c);
  return BLWString(refused.c_str());
}

}  // namespace

// The position in this table is the value kept in the map variable, so reordering the rows changes
// what a stored index means. The row at kKalenMap has to stay last: the arrows wrap around it, and
// without the current edition's look they stop one row before it.
const CTrvCreateServer::MapEntry CTrvCreateServer::kMaps[kMapCount] = {
    {"ID_FP_TITLE_MAP1", "base:gui/MainMenu/Freeplay/tvpelan_fp01_thumb_server.dds", "Pelan_fp1.zqm"},
    {"ID_FP_TITLE_MAP2", "base:gui/MainMenu/Freeplay/tvpelan_fp02_thumb_server.dds", "Pelan_fp2.zqm"},
    {"ID_FP_TITLE_MAP3", "base:gui/MainMenu/Freeplay/tvpelan_fp03_thumb_server.dds", "Pelan_fp3.zqm"},
    {"ID_FP_TITLE_MAP_OSTREL_1", "base:gui/MainMenu/Freeplay/tvpelan_fp04_thumb_server.dds", "Pelan_fpx.zqm"},
    {"ID_FP_TITLE_MAP_KALEN", "base:gui/MainMenu/Freeplay/tvkalen_fp01_thumb_server.dds", "Kalen_fp.zqm"},
};

// ---------------------------------------------------------------------------------------------
// The running program's answers

void CTrvCreateServerNeighbours::GetContentValues(uint32_t (&values)[3]) {
  // The wait for the scan shows as the notice, drawn at once: the frame does not end before
  // the values are known.
  CTrvMenuNotice& notice = FrontEnd::GetMenuNotice();
  // Remembers whether this call opened the notice. One that is already up belongs to someone else,
  // so it is neither replaced here nor closed below.
  const bool showNotice = !notice.IsOpen();
  if (showNotice) {
    notice.Show(BLWString(u"ID_MULTIPLAYER_PREPARINGLOBBY"), true, true, nullptr);
    if (gApp != nullptr) gApp->PresentOverlayNow();
  }
  for (int group = 0; group < 3; ++group) values[group] = DataDigest::GetValue(group);
  // Asks again whether the notice is open, since it may have been closed while the values were
  // fetched.
  if (showNotice && notice.IsOpen()) notice.Close();
}

void CTrvCreateServerNeighbours::OpenLobbyAsHost(const TrvHostRequest& request) { FrontEnd::OpenLobbyAsHost(request); }

void CTrvCreateServerNeighbours::ShowLobby() { FrontEnd::ShowLobby(); }

void CTrvCreateServerNeighbours::ShowMatchmaking() {
  if (CTrvMatchmaking* screen = CTrvMatchmaking::Get(); screen != nullptr && !screen->IsOpen()) screen->ShowDialog();
}

// ---------------------------------------------------------------------------------------------
// The screen

struct CTrvCreateServer::Children {
  // The elements found by Bind, held until Unbind. The pointer to this struct doubles as the sign
  // that the layout is bound, which is why the screen's methods test it before touching an
  // element.
  TrvButtonPair create, back;
  UITextEdit* playerName = nullptr;
  UITextEdit* serverName = nullptr;
  UITextEdit* password = nullptr;
  UIGeneralButton* prevVisibility = nullptr;
  UIGeneralButton* nextVisibility = nullptr;
  UIStaticText* visibility = nullptr;
  UIGeneralButton* prevMap = nullptr;
  UIGeneralButton* nextMap = nullptr;
  UIStaticText* map = nullptr;
  UIStaticBitmap* mapThumb = nullptr;
  UIGeneralButton* prevMode = nullptr;
  UIGeneralButton* nextMode = nullptr;
  UIStaticText* mode = nullptr;
  UIGeneralButton* prevPlayers = nullptr;
  UIGeneralButton* nextPlayers = nullptr;
  UIStaticText* players = nullptr;
  UIElement* topLeft = nullptr;
  UIElement* downLeft = nullptr;
  UIElement* right = nullptr;
  UIElement* panel = nullptr;
  UIStaticBitmap* frame = nullptr;
  UIStaticBitmap* bmpTopLeft = nullptr;
  UIStaticBitmap* bmpDownLeft = nullptr;
  UIStaticBitmap* bmpRight = nullptr;
};

CTrvCreateServer::CTrvCreateServer() : CTrvMenuScreen(kScreenName, kLayoutFile) {}

CTrvCreateServer::~CTrvCreateServer() = default;

CTrvCreateServer* CTrvCreateServer::Get() {
  // Null when no screen has this name or when the one found is of another type.
  return dynamic_cast<CTrvCreateServer*>(FrontEnd::FindScreen(kScreenName));
}

void CTrvCreateServer::SetNeighbours(CTrvCreateServerNeighbours* neighbours) {
  gNeighbours = neighbours != nullptr ? neighbours : &gDefaultNeighbours;
}

CTrvCreateServerNeighbours& CTrvCreateServer::Neighbours() { return *gNeighbours; }

// The lookups run to the end and are judged once by Ok, so no child may be used before that test.
// The struct is created first because the setters called further down write their texts through
// it.
bool CTrvCreateServer::Bind(CTrvMenuBinder& bind) {
  mChildren = std::make_unique<Children>();
  Children& c = *mChildren;
  c.create = bind.Pair("CreateServerBtnCreate");
  c.back = bind.Pair("CreateServerBtnBack");
  c.playerName = bind.Required<UITextEdit>("editPlayerName");
  c.serverName = bind.Required<UITextEdit>("editServerName");
  c.password = bind.Required<UITextEdit>("editPassword");
  c.prevVisibility = bind.Required<UIGeneralButton>("btnPrevVisibility");
  c.nextVisibility = bind.Required<UIGeneralButton>("btnNextVisibility");
  c.visibility = bind.Required<UIStaticText>("textVisibility");
  c.prevMap = bind.Required<UIGeneralButton>("btnPrevMap");
  c.nextMap = bind.Required<UIGeneralButton>("btnNextMap");
  c.map = bind.Required<UIStaticText>("textMap");
  c.mapThumb = bind.Required<UIStaticBitmap>("picMapThumb");
  c.prevMode = bind.Required<UIGeneralButton>("btnPrevMode");
  c.nextMode = bind.Required<UIGeneralButton>("btnNextMode");
  c.mode = bind.Required<UIStaticText>("textMode");
  c.prevPlayers = bind.Required<UIGeneralButton>("btnPrevNumPlayers");
  c.nextPlayers = bind.Required<UIGeneralButton>("btnNextNumPlayers");
  c.players = bind.Required<UIStaticText>("textNumPlayers");
  c.topLeft = bind.Required<UIElement>("CreateServerSliderTopLeft");
  c.downLeft = bind.Required<UIElement>("CreateServerLeftDownSlider");
  c.right = bind.Required<UIElement>("CreateServerRightSlider");
  c.panel = bind.Required<UIElement>("createserver");
  c.frame = bind.Required<UIStaticBitmap>("bmpBackgroundFrame");
  c.bmpTopLeft = bind.Required<UIStaticBitmap>("BmpCreateServerSliderTopLeft");
  c.bmpDownLeft = bind.Required<UIStaticBitmap>("BmpCreateServerLeftDownSlider");
  c.bmpRight = bind.Required<UIStaticBitmap>("BmpCreateServerRightSlider");
  if (!bind.Ok()) return false;

  // Measured before the open animation starts, as the reveal and hide of both button pairs take
  // this as the full width.
  mButtonFullWidth = c.create.button->GetWidth();
  const BLWString refused = TrvCreateServerRefused();
  for (UITextEdit* edit : {c.playerName, c.serverName, c.password}) {
    edit->ClearReplaceMark();
    edit->SetExcludedCharacters(refused);
  }
  c.password->SetPasswordMode(true);
  // The stored values pass through the setters, which also write the corrected value back: a
  // stored player count of 7 becomes 4 in the variable too.
  SetGameMode(zq_createserver_gamemode.GetInt());
  SetMap(tpelan_multiplay_map.GetInt());
  SetPlayerCount(zq_createserver_numplayers.GetInt());
  SetVisibility(zq_createserver_visibility.GetInt());
  // The rest positions are read before PlayOpenAnimation moves the panels; read later, they would
  // be positions in mid-slide. The lower-left panel has no value of its own and shares the upper
  // one's.
  mTopLeftRestX = TrvCreateServerX(c.topLeft);
  mRightRestX = TrvCreateServerX(c.right);
  Centre(c.panel);
  mPanelWidth = c.panel->GetWidth();
  // Forced, because the panels still stand at their rest positions and an unforced call would
  // return without playing.
  PlayOpenAnimation(true);
  return true;
}

void CTrvCreateServer::Unbind() {
  mChildren.reset();
  mTopLeftRestX = mRightRestX = mButtonFullWidth = mPanelWidth = 0.0f;
  // A pending action left over from this layout could otherwise run in an update after the next
  // Bind.
  ClearPendingAction();
}

UITextEdit* CTrvCreateServer::GetEdit(const char* name) const {
  if (mChildren == nullptr || name == nullptr) return nullptr;
  const std::string which(name);
  if (which == "editPlayerName") return mChildren->playerName;
  if (which == "editServerName") return mChildren->serverName;
  if (which == "editPassword") return mChildren->password;
  return nullptr;
}

bool CTrvCreateServer::IsCreateEnabled() const {
  return mChildren != nullptr && !mChildren->create.button->IsDisabled();
}

void CTrvCreateServer::ShowDialog() {
  const bool wasOpen = IsOpen();
  CTrvMenuScreen::ShowDialog();
  // A repeated call on an open screen stops here, so text the player has already typed is not
  // overwritten. The second test covers an opening that did not succeed.
  if (wasOpen || !IsOpen() || mChildren == nullptr) return;
  Children& c = *mChildren;
  const BLWString& saved = zq_playername.GetWString();
  // The name used for an earlier game comes first; the user name fills in while none is stored.
  c.playerName->SetText(saved.IsEmpty() ? s_username.GetWString() : saved);
  SetVisibility(zq_createserver_visibility.GetInt());
  SetGameMode(zq_createserver_gamemode.GetInt());
  SetPlayerCount(zq_createserver_numplayers.GetInt());
  c.serverName->SetText(zq_createserver_servername.GetWString());
  ApplyEditionLook();
  // Without the current edition's look the arrows do not offer this map, so a choice made under
  // that look must not stay selected.
  if (mMap == kKalenMap && !CTrvMainMenu::IsKalenMode()) SetMap(0);
}

void CTrvCreateServer::ApplyEditionLook() {
  if (mChildren == nullptr) return;
  Children& c = *mChildren;
  const bool kalen = CTrvMainMenu::IsKalenMode();
  CTrvMainMenu::SetEditionButtonImages(c.create.button, CTrvMainMenu::kFolder, "btn_mainmenu", "btn_mainmenu_Kalen");
  CTrvMainMenu::SetEditionButtonImages(c.create.caption, "base:gui/Multiplayer/", "btn_mainmenu-create-server",
                                       "btn_mainmenu-create-server_Kalen");
  CTrvMainMenu::SetEditionButtonImages(c.back.button, CTrvMainMenu::kFolder, "btn_mainmenu", "btn_mainmenu_Kalen");
  CTrvMainMenu::SetEditionButtonImages(c.back.caption, "base:gui/MainMenu/Campaign/", "btn_mainmenu-back",
                                       "btn_mainmenu-back_Kalen");
  const std::string suffix = kalen ? "_violet" : "";
  // Builds the file name from stem, edition suffix and extension: "sm_mainmenu-frame" becomes
  // "sm_mainmenu-frame_violet.dds" in the current edition's look and "sm_mainmenu-frame.dds"
  // otherwise. Each picture used below therefore needs both files.
  const auto picture = [&suffix](const char* stem) { return BLWString((stem + suffix + ".dds").c_str()); };
  for (UIGeneralButton* prev : {c.prevVisibility, c.prevMap, c.prevMode, c.prevPlayers})
    prev->SetStateImage(picture("base:gui/ui_standard/btn_arrow-left"), kUIStateNormal);
  for (UIGeneralButton* next : {c.nextVisibility, c.nextMap, c.nextMode, c.nextPlayers})
    next->SetStateImage(picture("base:gui/ui_standard/btn_arrow-right"), kUIStateNormal);
  c.bmpTopLeft->SetBitmap(picture("base:gui/MainMenu/sm_menubtn-frame01-01"), false);
  c.bmpDownLeft->SetBitmap(picture("base:gui/MainMenu/sm_menubtn-frame02-01"), false);
  c.bmpRight->SetBitmap(picture("base:gui/Multiplayer/sm_teamplay-server"), false);
  c.frame->SetBitmap(picture("base:gui/MainMenu/sm_mainmenu-frame"), false);
}

// ---------------------------------------------------------------------------------------------
// The settings

void CTrvCreateServer::SetVisibility(int visibility) {
  // Limits to 0 (private) or 1 (public): -3 gives 0 and 5 gives 1.
  mVisibility = visibility < 0 ? 0 : (visibility > 1 ? 1 : visibility);
  zq_createserver_visibility.SetInt(mVisibility);
  if (mChildren != nullptr)
    mChildren->visibility->SetTextId(
        BLWString(mVisibility == 1 ? u"ID_MULTIPLAYER_PUBLICSERVER" : u"ID_MULTIPLAYER_PRIVATSERVER"));
}

void CTrvCreateServer::SetGameMode(int mode) {
  // Whatever is not 4 becomes 3, so a stray value in the variable ends up as the endless mode.
  mGameMode = mode == 4 ? 4 : 3;
  if (mChildren != nullptr)
    mChildren->mode->SetTextId(BLWString(mGameMode == 4 ? u"ID_FREEPLAY_CHALLENGE" : u"ID_FREEPLAY_NEVERENDING"));
  zq_createserver_gamemode.SetInt(mGameMode);
}

void CTrvCreateServer::SetMap(int index) {
  mMap = index;
  if (mChildren != nullptr && index >= 0 && index < kMapCount) {
    mChildren->map->SetTextId(BLWString(kMaps[index].titleId));
    mChildren->mapThumb->SetBitmap(BLWString(kMaps[index].thumbnail), false);
  }
  tpelan_multiplay_map.SetInt(index);
}

void CTrvCreateServer::SetPlayerCount(int count) {
  // Limits to 2 to 4 before the text id is built from the number, so only the ids ending in _2, _3
  // and _4 are ever asked for.
  mPlayerCount = count < 2 ? 2 : (count > 4 ? 4 : count);
  zq_createserver_numplayers.SetInt(mPlayerCount);
  if (mChildren != nullptr)
    mChildren->players->SetTextId(BLString::FromFormat("ID_MULTIPLAYER_NUMBER_OF_PLAYERS_%d", mPlayerCount).ToWide());
}

// Gathers the request and gives it to the lobby, then starts the leave animation. The lobby is not
// shown here: Update does that when the pending action runs, by which time the lobby already holds
// the request.
void CTrvCreateServer::CreateServer() {
  if (mChildren == nullptr || !TrvHasNonBlank(mChildren->playerName->GetText())) return;
  Children& c = *mChildren;
  CTrvCreateServerNeighbours& n = Neighbours();
  TrvHostRequest request;
  n.GetContentValues(request.contentValues);
  // An index outside the table hosts the first map instead of reading past the array.
  const int map = mMap >= 0 && mMap < kMapCount ? mMap : 0;
  request.mapFile = kMaps[map].file;
  request.playerName = c.playerName->GetText();
  request.serverName = c.serverName->GetText();
  request.password = c.password->GetText();
  request.gameMode = mGameMode;
  request.lanOnly = mVisibility == 0;
  request.maxPlayers = mPlayerCount;
  n.OpenLobbyAsHost(request);
  PlayCloseAnimation();
}

// ---------------------------------------------------------------------------------------------
// Events and the frame's update

bool CTrvCreateServer::HandleEvent(const UIEvent& event) {
  // Only clicks that name a sender are handled here; other events, and clicks on unknown elements,
  // go to the base class.
  if (mChildren == nullptr || event.sender == nullptr || event.code != kUIEventClick)
    return CTrvMenuScreen::HandleEvent(event);
  Children& c = *mChildren;
  const UIElement* s = event.sender;
  const bool kalen = CTrvMainMenu::IsKalenMode();
  if (s == c.create.button || s == c.create.caption) {
    // The name is stored only when Create is pressed, so leaving by Back forgets an edit. An empty
    // field does not erase the stored name.
    if (!c.playerName->GetText().IsEmpty()) zq_playername.SetWString(c.playerName->GetText());
    CreateServer();
    SetPendingAction("CreateServerBtnCreate");
  } else if (s == c.back.button || s == c.back.caption) {
    PlayCloseAnimation();
    SetPendingAction("CreateServerBtnBack");
  } else if (s == c.prevVisibility) {
    // With just two values both arrows have the same effect: 0 becomes 1 and 1 becomes 0.
    SetVisibility(mVisibility + 1 > 1 ? 0 : mVisibility + 1);
  } else if (s == c.nextVisibility) {
    SetVisibility(mVisibility - 1 < 0 ? 1 : mVisibility - 1);
  } else if (s == c.nextMap) {
    // In the current edition's look the steps run 0, 1, 2, 3, 4 and back to 0; otherwise 3 is
    // followed by 0.
    SetMap(mMap >= kKalenMap ? 0 : (mMap == kKalenMap - 1 ? (kalen ? kKalenMap : 0) : mMap + 1));
  } else if (s == c.prevMap) {
    // The same ring backwards: from 0 it goes to 4 in the current edition's look and to 3
    // otherwise.
    SetMap(mMap <= 0 ? (kalen ? kKalenMap : kKalenMap - 1) : mMap - 1);
  } else if (s == c.prevMode || s == c.nextMode) {
    SetGameMode(mGameMode == 3 ? 4 : 3);
  } else if (s == c.nextPlayers) {
    // The count wraps inside 2 to 4: 4 is followed by 2 here, and 2 by 4 for the other arrow.
    SetPlayerCount(mPlayerCount >= 4 ? 2 : mPlayerCount + 1);
  } else if (s == c.prevPlayers) {
    SetPlayerCount(mPlayerCount <= 2 ? 4 : mPlayerCount - 1);
  } else {
    return CTrvMenuScreen::HandleEvent(event);
  }
  return true;
}

void CTrvCreateServer::Back() {
  if (!IsOpen() || mChildren == nullptr) return;
  if (IsAnimating(mChildren->topLeft) && IsAnimating(mChildren->downLeft)) return;
  SetPendingAction("CreateServerBtnBack");
  PlayCloseAnimation();
}

// A slide, a resize or a fade each counts as moving, since the animations combine them. A null
// element counts as still.
bool CTrvCreateServer::IsAnimating(const UIElement* element) {
  return element != nullptr && (element->IsSliding() || element->IsResizing() || element->IsFading());
}

void CTrvCreateServer::Update() {
  CTrvMenuScreen::Update();
  if (!IsOpen() || mChildren == nullptr) return;
  Children& c = *mChildren;
  const bool create = GetPendingAction().Is("CreateServerBtnCreate");
  // The pending action decides which button is watched: the create button for Create, the back
  // button otherwise.
  if (IsActionPending() && !IsAnimating(create ? c.create.button : c.back.button)) {
    // The action is cleared and this screen closed before the next one is shown, so the action
    // runs once. The return matters too: closing may release the children that the code below
    // still uses.
    ClearPendingAction();
    Close();
    if (create)
      Neighbours().ShowLobby();
    else
      Neighbours().ShowMatchmaking();
    return;
  }
  // Checked in each frame with the same test as CreateServer, so the button is enabled just when a
  // press would be accepted. Button and caption are switched separately, and only when their state
  // differs.
  const bool enabled = TrvHasNonBlank(c.playerName->GetText());
  for (UIDualButton* button : {c.create.button, c.create.caption}) {
    if (enabled && button->IsDisabled())
      button->Enable();
    else if (!enabled && !button->IsDisabled())
      button->Disable();
  }
  // The field is polled instead of waiting for a change event, so the variable follows the typing
  // while the screen is open.
  zq_createserver_servername.SetWString(c.serverName->GetText());
}

// ---------------------------------------------------------------------------------------------
// The animations

void CTrvCreateServer::PlayOpenAnimation(bool force) {
  if (mChildren == nullptr) return;
  Children& c = *mChildren;
  // An unforced call does nothing while the top-left panel stands at its rest position, which
  // keeps a visible screen from sliding in again.
  if (!force && TrvCreateServerX(c.topLeft) == mTopLeftRestX) return;
  // The left panels start one panel width left of x 0, just out of sight: a width of 300 starts
  // them at -300.
  const float topWidth = c.topLeft->GetWidth();
  c.topLeft->StartFade(0.0f, 1.0f, 150.0f, 0.0f);
  TrvCreateServerSlide(c.topLeft, -topWidth, mTopLeftRestX, 150.0f, 0.0f);
  CTrvMainMenu::RevealButtonPair(c.create.button, c.create.caption, mButtonFullWidth, 100.0f, 140.0f);
  // The panels follow each other 50 ms apart: upper left from 0 to 150 ms, lower left from 50 to
  // 200, right from 100 to 250.
  c.downLeft->StartFade(0.0f, 1.0f, 150.0f, 50.0f);
  // The upper panel's width and rest position are used on purpose of the shared path: both left
  // panels cover the same distance in the same time.
  TrvCreateServerSlide(c.downLeft, -topWidth, mTopLeftRestX, 150.0f, 50.0f);
  CTrvMainMenu::RevealButtonPair(c.back.button, c.back.caption, mButtonFullWidth, 100.0f, 190.0f);
  c.right->StartFade(0.0f, 1.0f, 150.0f, 100.0f);
  // Comes from the other side: it starts at the panel's full width, its right edge, and moves left
  // to its rest position.
  TrvCreateServerSlide(c.right, mPanelWidth, mRightRestX, 150.0f, 100.0f);
}

void CTrvCreateServer::PlayCloseAnimation() {
  if (mChildren == nullptr) return;
  Children& c = *mChildren;
  const float topWidth = c.topLeft->GetWidth();
  // When the top-left panel is already at its hidden position, the leave animation is not played a
  // second time.
  if (TrvCreateServerX(c.topLeft) == -topWidth) return;
  // The panels leave in reverse order of their entry: the lower left one starts at 150 ms, this
  // one at 250, and it is gone at 400.
  c.topLeft->StartFade(1.0f, 0.0f, 150.0f, 250.0f);
  TrvCreateServerSlide(c.topLeft, mTopLeftRestX, -topWidth, 150.0f, 250.0f);
  CTrvMainMenu::HideButtonPair(c.create.button, c.create.caption, mButtonFullWidth, 50.0f, 40.0f);
  c.downLeft->StartFade(1.0f, 0.0f, 150.0f, 150.0f);
  TrvCreateServerSlide(c.downLeft, mTopLeftRestX, -c.downLeft->GetWidth(), 1650.0f, 150.0f);
  CTrvMainMenu::HideButtonPair(c.back.button, c.back.caption, mButtonFullWidth, 50.0f, 40.0f);
}
