// Game: multiplayer session control. Hosting and joining, the lobby, loading and match kinds,
// the per-tick receive and send with the send cadence, the host's choice of object data within
// the send budget, time-outs of silent peers, the ordering turn, a leaving player's units and
// the network status line. The transports are the installed SessionNetwork's.
#include <algorithm>
#include <cmath>

#include "baselib/command.h"
#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/moddevice.h"
#include "baselib/stringtable.h"
#include "baselib/text_format.h"
#include "game/objects/actor.h"
#include "game/objects/quaternion.h"
#include "game/persons/person.h"
#include "game/scene/actor_list.h"
#include "game/scene/escene.h"
#include "game/scene/session_kind.h"
#include "game/session/game.h"
#include "game/session/multiplayer_front_end.h"
#include "game/session/session_cvars.h"
#include "game/session/session_front_end.h"
#include "game/session/session_host.h"
#include "game/session/unit_catalogue.h"
#include "net/net_string_registry.h"
#include "net/netarchive.h"

namespace {

// Stands in whenever no other front end is installed, so gFrontEnd is never null and
// GetMultiplayerFrontEnd can return a reference.
MultiplayerFrontEnd gDefaultFrontEnd;
MultiplayerFrontEnd* gFrontEnd = &gDefaultFrontEnd;

// Entries of the object list beyond this count are not looked at by CollectObjectData.
constexpr int kMaxNetworkedObjects = 16384;
// Relevant objects (inside a player's view square) come before all others.
constexpr int32_t kRelevantKey = -1000;

// Falls back to the identifier itself when there is no string table.
BLWString MultiplayerText(const char* id) {
  const BLStringTable* strings = BLStringTable::GetInstance();
  return strings != nullptr ? strings->Lookup(id) : BLWString(id);
}

bool IsMessageEmpty(const BLNetArchive& message) { return message.GetStream().GetBitLength() == 0; }

// Rounds up to whole bytes: 9 bits count as 2.
int MessageBytes(const BLNetArchive& message) { return static_cast<int>((message.GetStream().GetBitLength() + 7) / 8); }

// A stopping send test: during a match at game speed 0.5 or more, only every divider-th tick
// sends, and a tick within `divider` of the last send never does.
bool IsSendDue(int kind, int32_t tick, int32_t lastSend) {
  // Outside a match and at low game speed each call may send, without regard to the tick.
  if (!session_kind::IsMatch(kind) || zq_gamespeed.GetFloat() < 0.5f) return true;
  // A divider of 0 or less becomes 1, which keeps the modulo below defined.
  const int32_t divider = std::max(1, zq_nettickdivider.GetInt());
  if (tick % divider == 0) return true;
  // With a divider of 4 and the last send at tick 8, ticks 9 to 11 wait and 12 sends as a
  // multiple. If 12 was skipped, 13 sends because the window has passed. A tick smaller than the
  // last send also sends, so a restarted tick count does not block sending.
  return !(tick >= lastSend && tick < lastSend + divider);
}

}  // namespace

void SetMultiplayerFrontEnd(MultiplayerFrontEnd* frontEnd) {
  // Null brings the default back. The pointer is not deleted here, so the installer must keep the
  // object alive while it is installed.
  gFrontEnd = frontEnd != nullptr ? frontEnd : &gDefaultFrontEnd;
}
MultiplayerFrontEnd& GetMultiplayerFrontEnd() { return *gFrontEnd; }

void MultiplayerFrontEnd::PauseWithPauseWindow() {
  if (Game* game = Game::Get()) game->Pause(true, true);
}

void MultiplayerFrontEnd::ResumeAndHidePauseWindow() {
  if (Game* game = Game::Get()) game->Resume();
}

// ---------------------------------------------------------------------------------------------
// Hosting and joining

void Game::TakeDataContentValues() {
  // The data digest's three values (the scan completes here when it has not yet).
  SetModeContent(static_cast<int32_t>(DataDigest::GetValue(0)), static_cast<int32_t>(DataDigest::GetValue(1)),
                 static_cast<int32_t>(DataDigest::GetValue(2)));
}

// Prepares slot 0 for the host itself, then opens the transport. The session kind changes after
// the port has opened; on failure slot 0 is cleared again and the kind stays as it was, but a
// server that ran before is already closed.
bool Game::StartServer(const BLString& playerName) {
  SessionNetwork& network = GetSessionNetwork();
  EnsureQueryChannel();
  AnnounceToMasterServer();
  mLeaving = 0;
  mLocalPlayer = 0;
  mPlayers[0].Reset();
  mPlayers[0].SetActive(true);
  mPlayers[0].SetName(CleanPlayerName(playerName.ToWide()));
  mPlayers[0].SetLastReceiveTime(Now());
  NetStringRegistry::Create().Clear();
  network.CloseServer();
  const int port = game_server_port.GetInt();
  if (!network.OpenServer(port)) {
    BLConsolePrintf("?could not start the server on port %i", port);
    mPlayers[0].Reset();
    return false;
  }
  SetSessionKind(session_kind::kHostLobby);
  mScriptFlag = false;
  return true;
}

// Success means that the transport accepted the attempt. The result of the connection comes later
// through OnConnectedToServer, which queues the hello for the host.
bool Game::StartClient(const BLString& address) {
  StopClient();
  mLeaving = 0;
  mLocalPlayer = 0;
  NetStringRegistry::Create().Clear();
  // Without a name from the join screens the player's saved name is the one the host sees.
  if (mLocalPlayerName.IsEmpty()) SetLocalPlayerName(zq_playername.GetString());
  const int port = game_server_port.GetInt();
  if (!GetSessionNetwork().OpenClient(address, port)) {
    BLConsolePrintf("?could not connect to %s:%i", address.GetText(), port);
    return false;
  }
  // Starts the measure of the host's silence for CheckHostTimeout, so a time left from an earlier
  // session does not count.
  mLastReceiveTime = Now();
  SetSessionKind(session_kind::kClientLobby);
  mScriptFlag = false;
  return true;
}

void Game::StopServer() {
  SessionNetwork& network = GetSessionNetwork();
  if (!network.HasServer()) return;
  // The clients are kicked while the server is still open, because the reason has to travel over
  // it.
  for (int slot = 1; slot < kPlayerSlots; ++slot)
    if (mPlayers[static_cast<size_t>(slot)].IsActive()) KickPlayer(slot, "ID_MULTIPLAYER_SERVERCLOSED");
  network.CloseServer();
  mSessionKind = session_kind::kSinglePlayer;
  ResetPlayers();
  ResetMasterServerClient();
  if (mRegisteredWithMaster) {
    // This farewell goes through the query channel, so it can still be sent after the master
    // server client has been reset.
    QueryMasterServer(BLString::FromFormat("game=%s;alive=0", kMasterGameId));
    mRegisteredWithMaster = false;
  }
  ResetPlayers();
  mLocalPlayer = 0;
}

// Does nothing without an open client, which lets StartClient call it unconditionally.
void Game::StopClient() {
  SessionNetwork& network = GetSessionNetwork();
  if (!network.HasClient()) return;
  network.CloseClient();
  mSessionKind = session_kind::kSinglePlayer;
  ResetPlayers();
}

void Game::StartMatch() {
  QueueEvent(mEventQueue, MPEventValues{.type = MPE_START_MATCH});
  // Sent before the kind becomes kHostMatch: in a match IsSendDue could hold the start event back
  // until a later tick.
  SendNetwork();
  StartGameTimers();
  mLastHostSendTick = 0;
  SetSessionKind(session_kind::kHostMatch);
  mScriptFlag = false;
  SetTurnPlayer(0);
}

// The client's side of StartMatch: it leaves the loading screen, restarts the timers and the send
// cadence and enters the match kind.
void Game::OnMatchStarted() {
  GetSessionFrontEnd().FinishLoadingScreen();
  GetSessionFrontEnd().BeginFromLoadingScreen();
  StartGameTimers();
  mLastClientSendTick = 0;
  // The time spent loading does not count as silence of the host.
  mLastReceiveTime = Now();
  SetSessionKind(session_kind::kClientMatch);
  mScriptFlag = false;
}

// ---------------------------------------------------------------------------------------------
// Receiving and sending

void Game::ReceiveNetwork() {
  // While the network is paused nothing is received, and no time-out is checked either.
  if (!session_kind::IsMultiplayer(mSessionKind) || mNetworkPaused) return;
  SessionNetwork& network = GetSessionNetwork();
  const bool host = session_kind::IsHost(mSessionKind);
  // A client moves its interpolation on before the new messages are executed.
  if (!host) AdvanceInterpolation();
  // The transports report here; the messages they hand over are executed at once.
  network.ReceiveMessages();
  // A report of the transport or an executed event may have ended the session.
  if (!session_kind::IsMultiplayer(mSessionKind) || mNetworkPaused) return;
  if (host)
    CheckClientTimeouts();
  else
    CheckHostTimeout();
}

// The sender is a player slot, or -1 for the host. The packet handlers pass the result on to the
// transport, and false means that the message could not be read.
bool Game::ExecuteMessageFrom(int sender, BLNetArchive& message) {
  if (GetSessionNetwork().ExecuteMessage(message, sender)) return true;
  BLConsolePrintf("?unreadable message from player %i dropped", sender);
  return false;
}

// Events wait in their queues until a send is due; then HostSend or ClientSend packs them into one
// message. Everything after that choice runs on each call, whether or not a send was due.
void Game::SendNetwork() {
  if (!session_kind::IsMultiplayer(mSessionKind) || mNetworkPaused) return;
  SessionNetwork& network = GetSessionNetwork();
  if (session_kind::IsHost(mSessionKind)) {
    if (IsSendDue(mSessionKind, mTickCount, mLastHostSendTick)) {
      HostSend();
      mLastHostSendTick = mTickCount;
      if (network.HasMasterServerClient()) PollMasterServer();
    }
  } else if (IsSendDue(mSessionKind, mTickCount, mLastClientSendTick)) {
    ClientSend();
    mLastClientSendTick = mTickCount;
  }
  // Called even when no new message was written, so the transport can go on with what it still
  // holds.
  network.SendMessages();
  AnnounceToMasterServer();
  UpdateActivePlayerTimer();
}

// Receiving may end the session; SendNetwork tests the kind again for itself.
void Game::PumpNetwork() {
  if (!session_kind::IsMultiplayer(mSessionKind)) return;
  ReceiveNetwork();
  SendNetwork();
}

namespace {

// Writes the events in the order they were queued and then empties the queue. The events are gone
// afterwards even if the caller has nobody to send the message to.
void WriteQueue(SessionNetwork& network, Game::EventQueue& queue, BLNetArchive& message) {
  for (const std::unique_ptr<MPEvent>& event : queue)
    if (event) network.WriteEvent(message, *event);
  queue.clear();
}

}  // namespace

// Builds one message for all clients, with the queued events first and the object data last, so a
// peer reads the events before the object states. Without a server the queue is still emptied and
// the object changes are still collected, and then the message is dropped.
void Game::HostSend() {
  SessionNetwork& network = GetSessionNetwork();
  QueueSyncEvent();
  QueuePingEvent();
  BLNetArchive message;
  WriteQueue(network, mEventQueue, message);
  const bool hasServer = network.HasServer();
  const int budget = hasServer ? network.GetSendBudget() : SessionNetwork::kDefaultSendBudget;
  auto data = std::make_unique<BLNetArchive>();
  if (EScene* scene = EScene::Get()) CollectObjectData(scene->GetSyncQueue(), *data, budget);
  if (!IsMessageEmpty(*data)) {
    if (std::unique_ptr<MPEvent> event = network.MakeObjectDataEvent(std::move(data))) {
      // The first pass has emptied the queue, so this second one adds just the object data behind
      // the events already written.
      mEventQueue.push_back(std::move(event));
      WriteQueue(network, mEventQueue, message);
    }
  }
  if (!hasServer || IsMessageEmpty(message)) return;
  // Client index 0 is player slot 1. A client that has connected but has no name yet is left out.
  for (int client = 0; client < kPlayerSlots - 1; ++client)
    if (mPlayers[static_cast<size_t>(client + 1)].HasName()) network.SendToClient(client, message);
}

// Adds the current camera and command position to the waiting events and sends them to the host as
// one message.
void Game::ClientSend() {
  SessionNetwork& network = GetSessionNetwork();
  QueueCameraReport();
  QueueCommandPosition();
  BLNetArchive message;
  WriteQueue(network, mHostEventQueue, message);
  if (network.HasClient() && !IsMessageEmpty(message)) network.SendToHost(message);
}

// Chooses which objects go into this send. Each object is first asked with DM_ASK: 2 means that it
// is written whatever the budget says, 1 that it competes for the budget. Returns the bytes of
// object state written, without the identifiers.
int Game::CollectObjectData(const ActorList& objects, BLNetArchive& message, int budget) {
  struct Queued {
    int32_t key;
    int32_t order;
    Actor* actor;
  };
  // Smallest key first, the earlier entry of the table among equal keys.
  const auto later = [](const Queued& a, const Queued& b) { return a.key != b.key ? a.key > b.key : a.order > b.order; };
  std::vector<Actor*> urgent;
  std::vector<Queued> queue;
  BLNetArchive ask;
  const int count = std::min(objects.GetCount(), kMaxNetworkedObjects);
  for (int i = 0; i < count; ++i) {
    Actor* actor = objects.Get(i);
    // The first empty entry ends the list.
    if (actor == nullptr) break;
    const int replication = actor->WriteDelta(ask, DM_ASK);
    if (replication == 2) {
      urgent.push_back(actor);
    } else if (replication == 1) {
      // The smaller the key, the sooner the object is sent. A relevant object that has not waited
      // has -1000, another that has waited 5 sends has -5. After 1001 sends without its turn the
      // latter reaches -1001 and goes first, so nothing waits forever.
      const int32_t relevance = actor->mPlayerAreaBits != 0 ? kRelevantKey : 0;
      queue.push_back(Queued{relevance - actor->mSyncAge, i, actor});
    }
  }
  int written = 0;
  const auto write = [&](Actor* actor) {
    BLNetArchive delta;
    // An object that writes nothing costs no budget and keeps its age.
    if (actor->WriteDelta(delta, DM_WRITE) <= 0 || IsMessageEmpty(delta)) return;
    // The identifier comes before the state, and the reader needs it to find the object.
    message.WriteInt32(actor->mID);
    message.AppendArchive(delta);
    actor->mSyncAge = 0;
    actor->OnDeltaSent();
    // The budget counts bits of object state (the identifier not included).
    budget -= static_cast<int>(delta.GetStream().GetBitLength());
    written += MessageBytes(delta);
  };
  // Urgent objects also use up the budget; when they exhaust it, the queue gets nothing this time.
  for (Actor* actor : urgent) write(actor);
  // The standard heap keeps its greatest element in front; the reversed comparison puts the
  // smallest key there.
  std::make_heap(queue.begin(), queue.end(), later);
  // The budget is tested before each object, so the last one may overrun it: with 100 bits and
  // states of 80, two are written and the budget ends at -60.
  while (budget > 0 && !queue.empty()) {
    std::pop_heap(queue.begin(), queue.end(), later);
    Actor* actor = queue.back().actor;
    queue.pop_back();
    write(actor);
  }
  // Whatever is left over moves one step forward for the next send.
  for (const Queued& waiting : queue) ++waiting.actor->mSyncAge;
  return written;
}

// ---------------------------------------------------------------------------------------------
// The transports' reports

void Game::OnClientConnected(int clientIndex) {
  if (clientIndex < 0 || clientIndex >= kPlayerSlots - 1) return;
  SessionNetwork& network = GetSessionNetwork();
  BLString address("?");
  int port = 0;
  network.GetClientAddress(clientIndex, address, port);
  BLConsolePrintf("client[%i] from %s:%i connected", clientIndex, address.GetText(), port);
  MPPlayerInfo& player = mPlayers[static_cast<size_t>(clientIndex + 1)];
  // SetActive(true) clears nothing, so the data of the slot's previous player must go first.
  player.Reset();
  player.SetActive(true);
  player.SetLastReceiveTime(Now());
  // The new client learns its slot alone and at once.
  BLNetArchive message;
  // The event does not go through mEventQueue: HostSend skips players without a name, and this
  // slot has just lost its own.
  MPEventValues values;
  values.type = MPE_SET_CLIENT_ID;
  values.slot = clientIndex + 1;
  if (std::unique_ptr<MPEvent> event = network.MakeEvent(values)) {
    network.WriteEvent(message, *event);
    network.SendToClient(clientIndex, message);
  }
}

void Game::OnConnectedToServer(bool ok) {
  // A failed attempt is reported on the console, and the session kind is left as it is.
  if (!ok) {
    BLConsolePrintf("failed connecting to server");
    return;
  }
  BLString address("?");
  int port = 0;
  GetSessionNetwork().GetHostAddress(address, port);
  BLConsolePrintf("connected to server at %s:%i", address.GetText(), port);
  mLastReceiveTime = Now();
  MPEventValues values;
  values.type = MPE_HELLO;
  values.text = mLocalPlayerName.ToWide();
  values.secondText = mPassword.ToWide();
  values.narrowText = zq_mod.GetWString().ToNarrow();
  // The program's version texts are added by the network when it writes the hello.
  values.numbers = {mModeContent[0], mModeContent[1], mModeContent[2], 0, 0, 0};
  // Waits in the host queue and leaves with the next ClientSend.
  QueueEvent(mHostEventQueue, values);
}

// The order of the steps matters: the name is read for the messages before Reset deletes it, and
// the units and the turn are handed on after the slot has become inactive.
void Game::OnClientLeft(int clientIndex) {
  if (clientIndex < 0 || clientIndex >= kPlayerSlots - 1) return;
  const int slot = clientIndex + 1;
  MPPlayerInfo& player = mPlayers[static_cast<size_t>(slot)];
  const bool match = session_kind::IsMatch(mSessionKind);
  // 1. The others read who left.
  if (player.HasName()) {
    // A match whose result is already decided is announced with the lobby's text.
    const bool running = match && !GetMultiplayerFrontEnd().HasForcedResult();
    const char* textId = running ? "ID_MULTIPLAY_LEAVE" : "ID_MULTIPLAYER_LEAVELOBBY";
    // The translated text is filled, never used as a format.
    GetSessionHost().AddChatSystemLine(BLFormatText(MultiplayerText(textId).GetText(), {player.GetName()}));
    // The peers are told the text's identifier and look it up in their own language.
    MPEventValues values;
    values.type = MPE_ON_PLAYER_DISCONNECTED;
    values.slot = slot;
    values.text = BLString(textId).ToWide();
    QueueEvent(mEventQueue, values);
  }
  // 2. The slot empties.
  BLConsolePrintf("client[%i] disconnected", clientIndex);
  if (EScene* scene = EScene::Get()) scene->DeselectAllForPlayer(slot, false);
  const bool hadTurn = mActivePlayer == slot;
  player.Reset();
  // 3. Its units and its turn go to the others.
  if (!match) return;
  ReassignUnits(slot);
  if (CountPlayers() < 2) GetMultiplayerFrontEnd().CloseAlarmWindow();
  if (hadTurn && GetSessionNetwork().HasServer()) SetTurnPlayer(NextPlayerSlot(slot));
}

void Game::OnConnectionTerminated() {
  BLConsolePrintf("multiplayer session terminated");
  // When this machine is leaving by itself the end is expected, and no notice is shown.
  if (mLeaving != 0) return;
  LeaveGame(false);
  MultiplayerFrontEnd& frontEnd = GetMultiplayerFrontEnd();
  // A notice already on the screen stays, so an earlier reason is not replaced by this general
  // one.
  if (!frontEnd.IsMenuNoticeShown()) frontEnd.ShowMenuNotice("ID_MULTIPLAYER_CONNECTION_BROKEN", 1);
}

// Ignored messages return true, like executed ones; false is kept for messages that could not be
// read.
bool Game::OnPacketFromClient(int clientIndex, std::unique_ptr<BLNetArchive> message) {
  // A host takes messages only from its occupied client slots.
  if (!session_kind::IsHost(mSessionKind)) return true;
  if (clientIndex < 0 || clientIndex >= kPlayerSlots - 1 || message == nullptr) return true;
  MPPlayerInfo& player = mPlayers[static_cast<size_t>(clientIndex + 1)];
  if (!player.IsActive() || IsMessageEmpty(*message)) return true;
  // Set before the message is executed, so even an unreadable one shows that the client is still
  // there.
  player.SetLastReceiveTime(Now());
  return ExecuteMessageFrom(clientIndex + 1, *message);
}

bool Game::OnPacketFromHost(std::unique_ptr<BLNetArchive> message) {
  // A client takes messages only from its host.
  if (!session_kind::IsMultiplayer(mSessionKind) || session_kind::IsHost(mSessionKind)) return true;
  if (message == nullptr || IsMessageEmpty(*message)) return true;
  mLastReceiveTime = Now();
  return ExecuteMessageFrom(-1, *message);
}

// ---------------------------------------------------------------------------------------------
// Time-outs

void Game::CheckHostTimeout() {
  const double now = Now();
  if (now - mSessionStartTime < kTimeoutGrace || mNetworkPaused) {
    // The time keeps moving during the grace, so the full time-out starts to count when the grace
    // ends.
    mLastReceiveTime = now;
    return;
  }
  if (now - mLastReceiveTime >= static_cast<double>(GetNetTimeout())) ReportConnectionBroken(-1);
}

void Game::CheckClientTimeouts() {
  const double now = Now();
  const bool grace = now - mSessionStartTime < kTimeoutGrace;
  for (int slot = 0; slot < kPlayerSlots; ++slot) {
    MPPlayerInfo& player = mPlayers[static_cast<size_t>(slot)];
    // The host's own record receives no messages and would otherwise time out.
    if (slot == mLocalPlayer || !player.IsActive()) continue;
    if (grace || player.IsNetworkPaused()) {
      // Silence during the grace or a network pause is not counted; the full time-out is available
      // again afterwards.
      player.SetLastReceiveTime(now);
    } else if (now - player.GetLastReceiveTime() >= static_cast<double>(GetNetTimeout())) {
      ReportConnectionBroken(slot);
      // The transport reports the slot's end; until then it is not dropped again.
      player.SetLastReceiveTime(now);
    }
  }
}

// On a host the slot is the silent client, which is kicked while the session goes on. On a client
// the slot is unused: the host is lost and the client leaves the game.
void Game::ReportConnectionBroken(int slot) {
  if (session_kind::IsHost(mSessionKind)) {
    KickPlayer(slot, "ID_MULTIPLAYER_CONNECTION_BROKEN");
    return;
  }
  LeaveGame(false);
  MultiplayerFrontEnd& frontEnd = GetMultiplayerFrontEnd();
  if (!frontEnd.IsMenuNoticeShown()) frontEnd.ShowMenuNotice("ID_MULTIPLAYER_CONNECTION_BROKEN", 1);
}

// ---------------------------------------------------------------------------------------------
// A leaving player's units and the ordering turn

void Game::ReassignUnits(int slot) {
  // Shares the units out in turn, starting with the player after the one who left. Vehicles come
  // first because the persons inside them follow the vehicle's new owner.
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  int next = NextPlayerSlot(slot);
  for (auto* node = scene->mVehicles.First(); node != nullptr; node = scene->mVehicles.Next(node)) {
    auto* vehicle = dynamic_cast<EGenericObject*>(node->mValue);
    if (vehicle == nullptr || vehicle->GetPlayer() != slot) continue;
    vehicle->SetPlayer(next);
    next = NextPlayerSlot(next);
  }
  for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
    auto* person = dynamic_cast<EPerson*>(node->mValue);
    if (person == nullptr || person->GetPlayer() != slot) continue;
    // The next player in turn gets the person unless its vehicle is found below; a vehicle
    // identifier that finds nothing changes nothing.
    int given = next;
    const int32_t vehicleId = person->GetVehicleId();
    if (vehicleId >= 0) {
      if (auto* vehicle = dynamic_cast<EGenericObject*>(scene->FindVehicle(vehicleId))) given = vehicle->GetPlayer();
    }
    person->SetPlayer(given);
    // The round goes on from whoever received this person. If 3 was next but the vehicle belongs
    // to 2, the person goes to 2 and the round continues with the player after 2.
    next = NextPlayerSlot(given);
  }
}

void Game::UpdateActivePlayerTimer() {
  const double now = Now();
  // A negative stored time marks the first call, which counts as 0 seconds, as does a clock that
  // went backwards.
  const double elapsed = mLastTurnTimerUpdate >= 0.0 ? std::max(0.0, now - mLastTurnTimerUpdate) : 0.0;
  // Stored before the returns below, so time spent paused or with the alarm window closed is not
  // taken from the turn later.
  mLastTurnTimerUpdate = now;
  if (!session_kind::IsMatch(mSessionKind) || mPaused) return;
  if (!GetMultiplayerFrontEnd().IsAlarmWindowShown()) return;
  // The turn's time stands still while an order is being placed.
  if (!mOrderPlacement) mActivePlayerTime -= static_cast<float>(elapsed);
  if (mActivePlayerTime <= 0.0f) NextActivePlayer();
}

void Game::NextActivePlayer() {
  // In multiplayer each machine ends its own turn and no other, so a time that runs out for
  // another player has no effect here.
  if (session_kind::IsMultiplayer(mSessionKind) && mActivePlayer != mLocalPlayer) return;
  const int kind = mSessionKind;
  const bool hostKind = kind == 3 || kind == 7 || kind == 9 || kind == 12;
  if (hostKind) {
    if (GetSessionNetwork().HasServer()) SetTurnPlayer(NextPlayerSlot(mActivePlayer));
  } else if (kind == 6 || kind == 11) {
    // With -1 the test at the top stops further calls, so a client whose time stays at 0 asks the
    // host once and not at each update.
    mActivePlayer = -1;
    QueueEvent(mHostEventQueue, MPEventValues{.type = MPE_NEXT_ACTIVE_PLAYER});
  }
}

void Game::OnNextActivePlayerRequest(int senderSlot) {
  // Just the player whose turn it is may pass it on. A second request from the same player arrives
  // after the turn has moved and is ignored.
  if (!session_kind::IsHost(mSessionKind) || senderSlot != mActivePlayer) return;
  if (GetSessionNetwork().HasServer()) SetTurnPlayer(NextPlayerSlot(mActivePlayer));
}

void Game::PauseNetwork() {
  QueueEvent(mHostEventQueue, MPEventValues{.type = MPE_NETWORK_PAUSED});
  // Sends directly, since SendNetwork might hold the event back for the cadence. The flag is set
  // afterwards because it stops SendNetwork altogether; the event has to be on its way by then.
  ClientSend();
  mNetworkPaused = true;
}

void Game::AddPlayerScore(int player, int scoreKind) {
  // A slot without a record is ignored.
  if (MPPlayerInfo* record = GetPlayer(player)) record->AddScore(scoreKind);
}

// Reports the star counts of all active players, not just the one that changed; a host with peers
// also queues them for the clients.
void Game::NotifyStarGained(const MPPlayerInfo& record) {
  for (int slot = 0; slot < kPlayerSlots; ++slot) {
    const MPPlayerInfo& player = mPlayers[static_cast<size_t>(slot)];
    if (!player.IsActive()) continue;
    if (session_kind::IsHostingPeers(mSessionKind)) {
      MPEventValues values;
      values.type = MPE_REPORT_AWARDS;
      values.slot = slot;
      values.integer = player.GetStars();
      QueueEvent(mEventQueue, values);
    }
    ReportAwardState(slot);
    // Compares addresses, so the record must be the one in mPlayers; a copy would never match.
    if (&player == &record) ReportAward(slot);
  }
}

eng::Mat3 Game::InterpolateRotation(const eng::Mat3& from, const eng::Mat3& to) const {
  const float f = GetInterpolationFactor();
  // From a factor of 1 on, the target is returned as it is, without the detour through
  // quaternions.
  if (f >= 1.0f) return to;
  return objquat::ToMatrix(objquat::Slerp(objquat::ToQuat(from), objquat::ToQuat(to), f));
}

// An open server is reported in preference to a client, and client indices without an address are
// left out.
void Game::PrintNetStatus() const {
  const SessionNetwork& network = GetSessionNetwork();
  if (network.HasServer()) {
    BLConsolePrintf("server started");
    BLConsolePrintf("%i players connected:", CountPlayers());
    for (int client = 0; client < kPlayerSlots - 1; ++client) {
      BLString address;
      int port = 0;
      if (network.GetClientAddress(client, address, port))
        BLConsolePrintf("client[%i] from %s:%i", client, address.GetText(), port);
    }
  } else if (network.HasClient()) {
    BLConsolePrintf("client started");
    BLString address;
    int port = 0;
    if (network.IsClientConnected() && network.GetHostAddress(address, port))
      BLConsolePrintf("connected to server at %s:%i", address.GetText(), port);
    else
      BLConsolePrintf("client not connected");
  } else {
    BLConsolePrintf("networking not active");
  }
}

// ---------------------------------------------------------------------------------------------
// Console commands: each prints its usage text and fails on a wrong argument count.

namespace {

// True means that the usage text has been printed and the command must stop.
bool WrongCount(const BLCmdArgs& args, int wanted, const char* usage) {
  if (args.GetCount() == wanted) return false;
  BLConsolePrintf("%s", usage);
  return true;
}

bool MultiplayerCmdStartServer(const BLString& text) {
  const BLCmdArgs args(text);
  if (WrongCount(args, 1, "?usage: startserver [name]")) return false;
  Game* game = Game::Get();
  if (game == nullptr) return false;
  // Without the lobby the content values a joining client must match are those of this data.
  game->TakeDataContentValues();
  if (!game->StartServer(args.GetArg(0))) return false;
  BLConsolePrintf("server started");
  return true;
}

bool MultiplayerCmdStartClient(const BLString& text) {
  const BLCmdArgs args(text);
  if (WrongCount(args, 1, "?usage: startclient [server_addr]")) return false;
  Game* game = Game::Get();
  if (game == nullptr) return false;
  // The hello carries these values to the host, so they are taken before the connection is opened.
  game->TakeDataContentValues();
  if (!game->StartClient(args.GetArg(0))) return false;
  BLConsolePrintf("client started");
  return true;
}

bool MultiplayerCmdStopServer(const BLString& text) {
  const BLCmdArgs args(text);
  if (WrongCount(args, 0, "?usage: stopserver")) return false;
  // Without a game there is nothing to stop, and the command still reports success.
  if (Game* game = Game::Get()) game->StopServer();
  BLConsolePrintf("server stopped");
  return true;
}

bool MultiplayerCmdStopClient(const BLString& text) {
  const BLCmdArgs args(text);
  if (WrongCount(args, 0, "?usage: stopclient")) return false;
  if (Game* game = Game::Get()) game->StopClient();
  BLConsolePrintf("client stopped");
  return true;
}

bool MultiplayerCmdStartMatch(const BLString& /*text*/) {
  Game* game = Game::Get();
  if (game == nullptr) {
    BLConsolePrintf("!game not started");
    return false;
  }
  const int kind = game->GetSessionKind();
  // These kinds differ from the other refused ones in the message alone; StartMatch is reached
  // from kHostLobby and nowhere else.
  if (kind == 1 || kind == 2 || kind == 3 || kind == 9 || kind == 12) {
    BLConsolePrintf("!lobby not running");
    return false;
  }
  if (kind != session_kind::kHostLobby) {
    BLConsolePrintf("!server not running");
    return false;
  }
  game->StartMatch();
  return true;
}

bool MultiplayerCmdNetStat(const BLString& text) {
  const BLCmdArgs args(text);
  if (WrongCount(args, 0, "?usage: netstat")) return false;
  if (Game* game = Game::Get()) {
    game->PrintNetStatus();
  } else {
    BLConsolePrintf("networking not active");
  }
  return true;
}

bool MultiplayerCmdServerName(const BLString& text) {
  const BLCmdArgs args(text);
  Game* game = Game::Get();
  // Without an argument the command prints the name, so the usage text appears for two or more
  // arguments.
  if (args.GetCount() == 0) {
    BLConsolePrintf("server_name=%s", game != nullptr ? game->GetServerName().GetText() : "");
    return true;
  }
  if (WrongCount(args, 1, "?usage: server_name [servername]")) return false;
  if (game != nullptr) game->SetServerName(args.GetArg(0));
  return true;
}

// Static objects that tie each command word to its handler. The handlers ask for the game when
// they run, since there may be none.
BLConsoleCommand gMultiplayerCmdStartServer("startserver", MultiplayerCmdStartServer);
BLConsoleCommand gMultiplayerCmdStartClient("startclient", MultiplayerCmdStartClient);
BLConsoleCommand gMultiplayerCmdStopServer("stopserver", MultiplayerCmdStopServer);
BLConsoleCommand gMultiplayerCmdStopClient("stopclient", MultiplayerCmdStopClient);
BLConsoleCommand gMultiplayerCmdStartMatch("startmatch", MultiplayerCmdStartMatch);
BLConsoleCommand gMultiplayerCmdNetStat("netstat", MultiplayerCmdNetStat);
BLConsoleCommand gMultiplayerCmdServerName("server_name", MultiplayerCmdServerName);

}  // namespace
