// Game: session kind, players, turn, the outgoing event queues and the reports queued on them,
// the client's clock catch-up and the master-server services.
#include <cmath>
#include <string_view>

#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/stringtable.h"
#include "baselib/text_format.h"
#include "game/objects/actor.h"
#include "game/scene/actor_list.h"
#include "game/scene/escene.h"
#include "game/scene/scene_names.h"
#include "game/scene/session_kind.h"
#include "game/session/command_panel.h"
#include "game/session/game.h"
#include "game/session/multiplayer_front_end.h"
#include "game/session/session_cvars.h"
#include "game/session/session_host.h"

namespace {

// Slots run from 0 to kPlayerSlots - 1. The turn code also uses -1 for "nobody", which fails this
// test, so SetTurnPlayer has to let it through separately.
bool IsSlot(int slot) { return slot >= 0 && slot < Game::kPlayerSlots; }

// Without a string table the id itself comes back as the text, so a report still shows something
// instead of failing.
BLWString LookupText(const char* id) {
  const BLStringTable* strings = BLStringTable::GetInstance();
  return strings != nullptr ? strings->Lookup(id) : BLWString(id);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Session kind

void Game::SetSessionKind(int kind) {
  if (kind == session_kind::kHostRestart || kind == session_kind::kClientRestart) {
    // While the scene is reset, code that asks for the session kind sees the matching loading
    // kind, not the restart. The kind must therefore be set before ResetSceneForRestart runs.
    mSessionKind = kind == session_kind::kHostRestart ? session_kind::kHostLoading : session_kind::kClientLoading;
    GetSessionHost().ResetSceneForRestart();
  }
  // The log follows the session through the lobby, the loading and the match.
  if (kind != mSessionKind) BLConsolePrintf("session kind %d", kind);
  // For a restart this overwrites the temporary loading kind, so the session leaves this method
  // with the restart kind that was asked for.
  mSessionKind = kind;
}

// ---------------------------------------------------------------------------------------------
// Players

MPPlayerInfo* Game::GetPlayer(int slot) { return IsSlot(slot) ? &mPlayers[static_cast<size_t>(slot)] : nullptr; }

const MPPlayerInfo* Game::GetPlayer(int slot) const {
  return IsSlot(slot) ? &mPlayers[static_cast<size_t>(slot)] : nullptr;
}

int Game::CountPlayers() const {
  int count = 0;
  for (const MPPlayerInfo& player : mPlayers) count += player.IsActive() ? 1 : 0;
  return count;
}

// The local player goes back to slot 0 along with the slots, so a client has to be given its own
// index again through SetLocalPlayer.
void Game::ResetPlayers() {
  for (MPPlayerInfo& player : mPlayers) player.Reset();
  mLocalPlayer = 0;
}

bool Game::SetLocalPlayer(int slot) {
  if (!IsSlot(slot)) {
    BLConsolePrintf("?Refusing local player index %d", slot);
    return false;
  }
  mLocalPlayer = slot;
  BLConsolePrintf("Local player index is now set to %d", slot);
  return true;
}

// A stored remote position wins over the command panel for as long as mRemoteCommand is set. The
// result is true in both cases, so it tells the caller nothing about where the position came from.
bool Game::GetCommandTargetPosition(eng::Vec4& position) const {
  // --- Command panel ---
  position = mRemoteCommand ? mRemoteCommandPosition : mCommandPanel->GetTargetPosition();
  return true;
}

// The flag is set after the position and player are stored. From then on GetCommandTargetPosition
// answers with this position instead of the local panel's target.
void Game::OnRemoteCommand(const eng::Vec4& position, int slot) {
  mRemoteCommandPosition = position;
  mRemoteCommandPlayer = slot;
  mRemoteCommand = true;
}

// NaN and infinite values are refused along with bad slots, and the player's previous ping stays
// in place.
bool Game::SetPlayerPing(float value, int slot) {
  MPPlayerInfo* player = GetPlayer(slot);
  if (player == nullptr || !std::isfinite(value)) return false;
  player->SetPing(value);
  return true;
}

float Game::GetPlayerPing(int slot) const {
  const MPPlayerInfo* player = GetPlayer(slot);
  return player != nullptr ? player->GetPing() : 0.0f;
}

bool Game::SetPlayerCommandPosition(int slot, const eng::Vec4& position) {
  MPPlayerInfo* player = GetPlayer(slot);
  if (player == nullptr) return false;
  player->SetAim(position);
  return true;
}

bool Game::IsPlayerCommandPositionFresh(int slot) const {
  const MPPlayerInfo* player = GetPlayer(slot);
  return player != nullptr && player->HasRecentAim();
}

// A bad slot gives the origin with w = 1, which looks like a real position.
// IsPlayerCommandPositionFresh tells whether the aim is recent and is false for a bad slot.
eng::Vec4 Game::GetPlayerCommandPosition(int slot) const {
  const MPPlayerInfo* player = GetPlayer(slot);
  return player != nullptr ? player->GetAimPosition() : eng::Vec4{0.0f, 0.0f, 0.0f, 1.0f};
}

bool Game::SetPlayerName(int slot, const BLWString& name) {
  MPPlayerInfo* player = GetPlayer(slot);
  if (player == nullptr) return false;
  player->SetName(CleanPlayerName(name));
  return true;
}

// The comparison is exact, so "Anna" and "anna" count as different names. Inactive slots don't
// block a name. The name is compared as passed, while SetPlayerName stores the result of
// CleanPlayerName, so pass a cleaned name here.
bool Game::IsPlayerNameTaken(const BLWString& name) const {
  const std::u16string_view wanted(name.GetText());
  for (const MPPlayerInfo& player : mPlayers)
    if (player.IsActive() && player.HasName() && std::u16string_view(player.GetName().GetText()) == wanted) return true;
  return false;
}

bool Game::SetPlayerMapLoaded(int slot) {
  MPPlayerInfo* player = GetPlayer(slot);
  if (player == nullptr) return false;
  player->SetMapLoaded(true);
  return true;
}

// An active player who has no name yet holds the others up just like one whose map is still
// loading. With no active player at all the answer is true.
bool Game::AllPlayersMapLoaded() const {
  for (const MPPlayerInfo& player : mPlayers)
    if (player.IsActive() && (!player.HasName() || !player.IsMapLoaded())) return false;
  return true;
}

int Game::NextPlayerSlot(int slot) const {
  if (!IsSlot(slot)) return slot;
  // Starting at step 1 and stopping before kPlayerSlots visits each other slot once and never the
  // starting one. The modulo wraps from the last slot to slot 0. If nobody else is active the
  // caller gets its own slot back.
  for (int step = 1; step < kPlayerSlots; ++step) {
    const int next = (slot + step) % kPlayerSlots;
    if (mPlayers[static_cast<size_t>(next)].IsActive()) return next;
  }
  return slot;
}

// The test is a square of 4000 units to each side of a player's view, with height ignored. A point
// 3900 away in both x and y is near, although its straight distance is about 5515.
bool Game::IsNearPlayerView(const eng::Vec4& point) const {
  constexpr float kNear = 4000.0f;
  for (size_t slot = 0; slot < mPlayers.size(); ++slot) {
    if (!mPlayers[slot].IsActive()) continue;
    const eng::Vec4& view = mPlayerViews[slot];
    if (std::fabs(view.x - point.x) <= kNear && std::fabs(view.y - point.y) <= kNear) return true;
  }
  return false;
}

bool Game::SetPlayerViewPosition(int slot, const eng::Vec4& position) {
  if (!IsSlot(slot)) return false;
  mPlayerViews[static_cast<size_t>(slot)] = position;
  // --- Multiplayer session control ---
  // The networked objects inside the player's view square count as relevant for that player.
  if (const EScene* scene = EScene::Get()) {
    // The box is flat, with z = 0 in both corners; its x and y reach kPlayerViewHalfSize to each
    // side of the view. Objects outside it are passed through as well, so that their bit for this
    // slot can be updated too.
    const eng::Vec3 low{position.x - kPlayerViewHalfSize, position.y - kPlayerViewHalfSize, 0.0f};
    const eng::Vec3 high{position.x + kPlayerViewHalfSize, position.y + kPlayerViewHalfSize, 0.0f};
    const ActorList& objects = scene->GetSyncQueue();
    for (int i = 0; i < objects.GetCount(); ++i)
      if (Actor* actor = objects.Get(i)) actor->UpdatePlayerBoxBit(slot, low, high);
  }
  return true;
}

BLWString Game::GetPlayerNames(bool colored) const {
  BLWString names(colored ? u"\u00a7(10)" : u"");
  // Slot 0 is listed first without an activity or name check, which lets each later name put its
  // own comma in front.
  names += mPlayers[0].GetName();
  for (size_t slot = 1; slot < mPlayers.size(); ++slot) {
    const MPPlayerInfo& player = mPlayers[slot];
    if (!player.IsActive() || !player.HasName()) continue;
    names += u", ";
    names += player.GetName();
  }
  return names;
}

bool Game::KickPlayer(int slot, const char* textId) {
  // Slot 0 is the host itself; the server numbers its clients from slot 1.
  if (slot < 1 || slot >= kPlayerSlots) return false;
  // Client numbers are one below slot numbers: slot 3 is client 2.
  GetSessionNetwork().KickClient(slot - 1, textId);
  return true;
}

void Game::SetLocalPlayerName(const BLString& name) {
  mLocalPlayerName = name.GetLength() > MPPlayerInfo::kMaxNameLength ? name.Left(MPPlayerInfo::kMaxNameLength) : name;
}

void Game::SetModeContent(int32_t mode0, int32_t mode1, int32_t mode2) { mModeContent = {mode0, mode1, mode2}; }

int32_t Game::GetModeContent(int mode) const {
  return mode >= 0 && mode < static_cast<int>(mModeContent.size()) ? mModeContent[static_cast<size_t>(mode)] : 0;
}

// Only the plain space counts as blank, so a tab or another kind of space makes the text visible.
// An empty text gives false.
bool Game::HasVisibleText(const BLWString& text) {
  for (const char16_t* c = text.GetText(); *c != u'\0'; ++c)
    if (*c != u' ') return true;
  return false;
}

const char* Game::GetVoiceSetName(int gender) {
  return gender >= 0 && gender < scenenames::kGenderCount ? scenenames::kGenderNames[gender] : "";
}

// ---------------------------------------------------------------------------------------------
// Turn

int Game::GetTurnSeconds() const { return static_cast<int>(std::floor(mActivePlayerTime + 0.5f)); }

// A slot of -1 means that nobody has the turn. Naming the player who already has it restarts the
// turn time but refreshes nothing and sends no event.
bool Game::SetTurnPlayer(int slot) {
  if (slot != -1 && !IsSlot(slot)) return false;
  mActivePlayerTime = GetSessionHost().GetTurnDuration();
  if (slot == mActivePlayer) return true;
  mActivePlayer = slot;
  GetSessionHost().RefreshPlayerDisplay();
  GetMultiplayerFrontEnd().OnActivePlayerChanged();
  // Peers are told by the host alone; a client that changes its active player here updates just
  // its own display.
  if (session_kind::IsHostingPeers(mSessionKind)) {
    MPEventValues values;
    values.type = MPE_SET_ACTIVE_PLAYER;
    values.slot = slot;
    QueueEvent(mEventQueue, values);
  }
  return true;
}

// With no active player (-1) this is false in multiplayer, whereas MayLocalPlayerAct is true.
// Outside multiplayer both are true.
bool Game::IsLocalPlayersTurn() const {
  return !session_kind::IsMultiplayer(mSessionKind) || mActivePlayer == mLocalPlayer;
}

bool Game::MayLocalPlayerAct() const {
  return !session_kind::IsMultiplayer(mSessionKind) || mActivePlayer < 0 || mActivePlayer == mLocalPlayer;
}

// Orders are refused when all three conditions hold: an order push is counted, the session is
// multiplayer and the turn is not the local player's. A turn of -1 also refuses here, unlike in
// MayLocalPlayerAct.
bool Game::MayPlaceOrders() const {
  return !(mOrderPushCount > 0 && session_kind::IsMultiplayer(mSessionKind) && mActivePlayer != mLocalPlayer);
}

// ---------------------------------------------------------------------------------------------
// Outgoing event queues

void Game::QueueNetEvent(std::unique_ptr<MPEvent> event) {
  if (event) mEventQueue.push_back(std::move(event));
}

void Game::QueueNetEventSecondary(std::unique_ptr<MPEvent> event) {
  if (event) mHostEventQueue.push_back(std::move(event));
}

void Game::QueueEvent(EventQueue& queue, const MPEventValues& values) {
  // When the network makes no event for these values, nothing is queued, so the queues hold no
  // null entries from here.
  if (std::unique_ptr<MPEvent> event = GetSessionNetwork().MakeEvent(values)) queue.push_back(std::move(event));
}

// ---------------------------------------------------------------------------------------------
// Reports

void Game::OnGameSpeedChanged(float speed) {
  // Only a match's host with peers has anyone to tell.
  if (!session_kind::IsMatch(mSessionKind) || !session_kind::IsHostingPeers(mSessionKind)) return;
  MPEventValues values;
  values.type = MPE_CHANGE_SPEED;
  values.number = speed;
  QueueEvent(mEventQueue, values);
}

void Game::QueueSyncEvent() {
  // No sync goes out before the first tick, nor while the game speed is below 0.1.
  if (mTickCount < 1 || zq_gamespeed.GetFloat() < 0.1f) return;
  MPEventValues values;
  values.type = MPE_SYNC;
  values.integer = mTickCount;
  QueueEvent(mEventQueue, values);
}

void Game::QueuePingEvent() {
  const double now = Now();
  if (now - mLastPing < 1.0) return;
  // The event is stamped with this time when it is written (GetLastPingTime).
  mLastPing = now;
  MPEventValues values;
  values.type = MPE_PING;
  QueueEvent(mEventQueue, values);
}

void Game::QueueCameraReport() {
  if (!session_kind::IsMatch(mSessionKind)) return;
  eng::Vec4 camera;
  if (!GetSessionHost().GetCameraPosition(camera)) return;
  const double now = Now();
  const float dx = camera.x - mLastCameraReport.x, dy = camera.y - mLastCameraReport.y,
              dz = camera.z - mLastCameraReport.z;
  // Both limits must be passed: at least 1000 units from the last reported position and at least
  // one second since that report. Measuring from the last report rather than the last call lets a
  // slow drift add up until it is sent.
  if (std::sqrt(dx * dx + dy * dy + dz * dz) < 1000.0f || now - mLastCameraReportTime < 1.0) return;
  MPEventValues values;
  values.type = MPE_CAMERA_MOVED;
  values.position = camera;
  QueueEvent(mHostEventQueue, values);
  mLastCameraReport = camera;
  mLastCameraReportTime = now;
}

void Game::QueueCommandPosition() {
  if (!session_kind::IsMatch(mSessionKind) || !GetSessionHost().IsSelectionAiming()) return;
  const double now = Now();
  if (now - mLastCommandPosReport < 0.1) return;
  MPEventValues values;
  values.type = MPE_REPORT_COMMAND_POS;
  // The time stamp is set after this check, so a cursor without a position does not use up the 0.1
  // second interval and the next call may try again.
  if (!GetSessionHost().GetCommandCursorPosition(values.position)) return;
  QueueEvent(mHostEventQueue, values);
  mLastCommandPosReport = now;
}

void Game::ResumeNetwork() {
  mNetworkPaused = false;
  // The host's silence while the exchange stood still is no time-out.
  mLastReceiveTime = Now();
  MPEventValues values;
  values.type = MPE_NETWORK_RESUMED;
  QueueEvent(mHostEventQueue, values);
}

bool Game::ReportAwardState(int slot) {
  const MPPlayerInfo* player = GetPlayer(slot);
  if (player == nullptr) return false;
  // The translated texts are formats of typed arguments only: a string table must not drive printf.
  const BLWString text =
      player->GetStars() == 1
          ? BLFormatText(LookupText("ID_MULTIPLAY_REPORTAWARDSTATE_1").GetText(), {player->GetName()})
          : BLFormatText(LookupText("ID_MULTIPLAY_REPORTAWARDSTATE_MORE").GetText(),
                         {player->GetName(), static_cast<int>(player->GetStars())});
  GetSessionHost().ShowTickerMessage(text);
  return true;
}

bool Game::ReportAward(int slot) {
  const MPPlayerInfo* player = GetPlayer(slot);
  if (player == nullptr) return false;
  GetSessionHost().AddChatSystemLine(BLFormatText(LookupText("ID_MULTIPLAY_REPORTAWARD").GetText(), {player->GetName()}));
  // The host passes the award on to its peers, while the chat line is written on whichever machine
  // runs this. The award window opens just for the player who received the award.
  if (session_kind::IsHostingPeers(mSessionKind)) {
    MPEventValues values;
    values.type = MPE_REPORT_AWARD_RECEPTION;
    values.slot = slot;
    QueueEvent(mEventQueue, values);
  }
  if (slot == mLocalPlayer) GetSessionHost().OpenAwardWindow();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Client clock catch-up

void Game::SetSyncTick(int32_t tick) {
  mSyncTick = tick;
  // A client more than five ticks behind jumps forward to five behind the host. With tick 100, a
  // count of 90 becomes 95, while 95 or more is left alone. The count is never moved back here;
  // GetClientSpeedFactor slows a client that is ahead.
  if (mTickCount + 5 < tick) mTickCount = tick - 5;
}

// A negative mSyncTick means no sync is known, so nothing counts as too far ahead. The limit of 20
// ticks is also where GetClientSpeedFactor reaches its lowest speed.
bool Game::IsTooFarAhead() const { return mSyncTick >= 0 && mTickCount >= mSyncTick + 20; }

float Game::GetClientSpeedFactor() const {
  if (!session_kind::IsClient(mSessionKind) || mSyncTick < 0 || mSyncTick >= mTickCount) return 1.0f;
  // The first five ticks of lead cost nothing, then the speed falls evenly over the next fifteen.
  // A lead of 11 gives x = 0.4 and a factor of 0.7; a lead of 20 gives x = 1 and 0.25.
  const float x = static_cast<float>(mTickCount - mSyncTick - 5) / 15.0f;
  if (x < 0.0f) return 1.0f;
  return x > 1.0f ? 0.25f : 1.0f - 0.75f * x;
}

// Moving the previous tick time to now keeps the time that passed before this call from being
// counted as time to catch up on.
void Game::ResyncClock() { mClock.previousTickTime = Now(); }

void Game::AdvanceInterpolation() {
  mInterpolationStep += 1.0f / static_cast<float>(std::max(1, SessionCVarInt("zq_nettickdivider", 3)));
  // Sums of fractions such as 1/3 may end just short of 1, so a value above 0.99 is set to exactly
  // 1. GetInterpolationFactor relies on that to finish the move.
  if (mInterpolationStep > 0.99f) mInterpolationStep = 1.0f;
}

float Game::GetInterpolationFactor() const {
  if (mInterpolationStep >= 1.0f) return 1.0f;
  const float s = 1.0f / static_cast<float>(std::max(1, SessionCVarInt("zq_nettickdivider", 3)));
  // The result is a share of the distance still left, not of the whole. With a divider of 3 the
  // steps give 1/3, then 1/2, then 1, so each covers an equal third of the full distance. The
  // divider must match the one AdvanceInterpolation used.
  return s / (1.0f - (mInterpolationStep - s));
}

// Two seconds is the lower bound as well as the default: a setting of 0.5 gives 2, a setting of 5
// gives 5.
float Game::GetNetTimeout() const { return std::max(SessionCVarFloat("zq_mptimeout", 2.0f), 2.0f); }

// ---------------------------------------------------------------------------------------------
// Master server

void Game::EnsureQueryChannel() { GetSessionNetwork().EnsureQueryChannel(SessionCVarInt("match_making_port", 0)); }

void Game::ResetMasterServerClient() { GetSessionNetwork().ResetMasterServerClient(); }

void Game::PollMasterServer() { GetSessionNetwork().PollMasterServer(); }

void Game::OnVersionReply(const BLString& text) {
  int parts[4] = {0, 0, 0, 0};
  int port = 0;
  if (!ParseNetAddress(text, parts, port)) return;
  BLCVarManager* manager = BLCVarManager::GetInstance();
  BLCVar* address = manager != nullptr ? manager->Find("master_server_addr") : nullptr;
  if (address == nullptr) return;
  // The address is written from the parsed numbers, not copied from the reply, so extra text in
  // the reply does not reach the setting. A reply that can't be parsed leaves the old address in
  // place.
  address->SetString(BLString::FromFormat("%d.%d.%d.%d:%d", parts[0], parts[1], parts[2], parts[3], port));
}
