/*
 * Connects the session to the network transports. MultiplayerNetwork holds the current server and
 * client, which report back to the Game through a SessionLink. A received message goes through
 * ExecuteMessage, which notes the sender, to Dispatch, which runs the handler of the event's type
 * or a receiver installed by a session layer. Outgoing events go through WriteEvent, which
 * converts plain records and checks that other classes read back in their network form. Install
 * has to hook the handlers before messages are executed, and owners closed during ReceiveMessages
 * are deleted only after the updates return.
 */
#include "game/multiplayer/multiplayer_network.h"

#include <array>
#include <typeinfo>

#include "baselib/console.h"
#include "baselib/cvar.h"
#include "game/multiplayer/freeplay_events.h"
#include "game/multiplayer/join_check.h"
#include "game/multiplayer/join_digest.h"
#include "game/multiplayer/join_events.h"
#include "game/multiplayer/lobby.h"
#include "game/multiplayer/match_test_commands.h"
#include "game/session/net_event_record.h"
#include "game/multiplayer/replication_events.h"
#include "game/multiplayer/presentation_events.h"
#include "game/multiplayer/query_channel.h"
#include "game/multiplayer/request_events.h"
#include "game/multiplayer/scene_net_events.h"
#include "game/multiplayer/timing_events.h"
#include "game/multiplayer/vehicle_events.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "game/session/session_host.h"
#include "net/mp_event.h"
#include "net/mp_events_freeplay.h"
#include "net/mp_events_objects.h"
#include "net/mp_events_presentation.h"
#include "net/mp_events_requests.h"
#include "net/mp_events_session.h"
#include "net/mp_session.h"
#include "net/net_string_registry.h"
#include "net/netarchive.h"

namespace {

// The sender of the message being executed (-1 the host), for the session's receivers.
int gExecutingSender = -1;

// Events from a client whose player has no accepted name are not executed, the hello excepted:
// until its hello passes the join checks a connection is nobody's.
bool MayExecute(int32_t type) {
  // Only senders from 1 up are checked, so the host's messages (-1) pass. While client 2 has no
  // accepted name, its chat is dropped but its hello runs.
  if (gExecutingSender < 1 || type == Net::MPHelloEvent::kType) return true;
  const Game* game = Game::Get();
  const MPPlayerInfo* player = game != nullptr ? game->GetPlayer(gExecutingSender) : nullptr;
  return player != nullptr && player->HasName();
}

// Any other type: the receiver a layer of the session installed reads the event's fields.
void ToSessionReceiver(Net::MPEvent& event) {
  // A type with neither a handler in the table below nor a receiver is ignored without a console
  // line.
  const NetEventReceiver receiver = GetNetEventReceiver(event.GetType());
  if (receiver == nullptr) return;
  // Receivers read an archive and not the event class, so the event is written out again and
  // handed over through a second archive made from the first one's stream.
  BLNetArchive fields;
  if (!event.Write(fields)) return;
  BLNetArchive reader(fields.GetStream());
  if (!receiver(reader, gExecutingSender))
    BLConsolePrintf("?%s from player %i not executed", Net::GetMPEventName(event.GetType()), gExecutingSender);
}

// One row of the table below: an event type and the function that carries out its effect on this
// machine.
struct OwnHandler {
  int32_t type;
  Net::MPEventHandler handler;
};
// Dispatch searches this from the top and stops at the first match, so a type listed twice would
// run only its first handler, and a type listed here does not reach a session receiver. Several
// types may share a handler, such as opening and closing a door; it receives the event itself and
// can tell them apart by the type. A new event type needs a row here or an installed receiver,
// otherwise it has no effect.
constexpr std::array kOwnHandlers{
    OwnHandler{Net::MPSetClientIdEvent::kType, &join_events::OnSetClientId},
    OwnHandler{Net::MPHelloEvent::kType, &join_events::OnHello},
    OwnHandler{Net::MPDisconnectionReasonEvent::kType, &join_events::OnDisconnectionReason},
    OwnHandler{Net::MPLobbyAnnouncementEvent::kType, &join_events::OnLobbyAnnouncement},
    OwnHandler{Net::MPLobbyServerNameEvent::kType, &join_events::OnLobbyServerName},
    OwnHandler{Net::MPLobbyReadyStateEvent::kType, &join_events::OnLobbyReadyState},
    OwnHandler{Net::MPLoadMapEvent::kType, &join_events::OnLoadMap},
    OwnHandler{Net::MPMapLoadedEvent::kType, &join_events::OnMapLoaded},
    OwnHandler{Net::MPStartMatchEvent::kType, &join_events::OnStartMatch},
    OwnHandler{Net::MPOnPlayerDisconnectedEvent::kType, &join_events::OnPlayerDisconnected},
    OwnHandler{Net::MPPingEvent::kType, &timing_events::OnPing},
    OwnHandler{Net::MPAckPingEvent::kType, &timing_events::OnAckPing},
    OwnHandler{Net::MPUpdateSceneTimeEvent::kType, &timing_events::OnUpdateSceneTime},
    OwnHandler{Net::MPSetActivePlayerEvent::kType, &timing_events::OnSetActivePlayer},
    OwnHandler{Net::MPNextActivePlayerEvent::kType, &timing_events::OnNextActivePlayer},
    OwnHandler{Net::MPChangeSpeedEvent::kType, &timing_events::OnChangeSpeed},
    OwnHandler{Net::MPSyncEvent::kType, &timing_events::OnSync},
    OwnHandler{Net::MPNetworkPausedEvent::kType, &timing_events::OnNetworkPaused},
    OwnHandler{Net::MPNetworkResumedEvent::kType, &timing_events::OnNetworkResumed},
    OwnHandler{Net::MPCommandEvent::kType, &request_events::OnCommand},
    OwnHandler{Net::MPSelectionChangedEvent::kType, &request_events::OnSelectionChanged},
    OwnHandler{Net::MPOrderEvent::kType, &request_events::OnOrder},
    OwnHandler{Net::MPCameraMovedEvent::kType, &request_events::OnCameraMoved},
    OwnHandler{Net::MPReportCommandPosEvent::kType, &request_events::OnReportCommandPos},
    OwnHandler{Net::MPLeaveCarEvent::kType, &request_events::OnLeaveCar},
    OwnHandler{Net::MPAckOrderEvent::kType, &request_events::OnAckOrder},
    OwnHandler{Net::MPRemoveFromSelectionEvent::kType, &request_events::OnRemoveFromSelection},
    OwnHandler{Net::MPAddToSelectionHintEvent::kType, &request_events::OnAddToSelectionHint},
    OwnHandler{Net::MPReportChatEvent::kType, &request_events::OnReportChat},
    OwnHandler{Net::MPChatEvent::kType, &request_events::OnChat},
    OwnHandler{Net::MPObjectDataEvent::kType, &replication_events::OnObjectData},
    OwnHandler{Net::MPCreateObjectEvent::kType, &replication_events::OnCreateObject},
    OwnHandler{Net::MPCreateActorEvent::kType, &replication_events::OnCreateActor},
    OwnHandler{Net::MPRemoveObjectEvent::kType, &replication_events::OnRemoveObject},
    OwnHandler{Net::MPEnablePhysicsEvent::kType, &replication_events::OnEnablePhysics},
    OwnHandler{Net::MPDisablePhysicsEvent::kType, &replication_events::OnDisablePhysics},
    OwnHandler{Net::MPFreezePhysicsEvent::kType, &replication_events::OnPhysicsNoEffect},
    OwnHandler{Net::MPUnfreezePhysicsEvent::kType, &replication_events::OnPhysicsNoEffect},
    OwnHandler{Net::MPApplyForceEvent::kType, &replication_events::OnApplyForce},
    OwnHandler{Net::MPApplyBodyForceEvent::kType, &replication_events::OnApplyBodyForce},
    OwnHandler{Net::MPExplodeVehicleEvent::kType, &replication_events::OnExplodeVehicle},
    OwnHandler{Net::MPAddFirehoseEvent::kType, &replication_events::OnAddFirehose},
    OwnHandler{Net::MPRemoveFirehoseEvent::kType, &replication_events::OnRemoveFirehose},
    OwnHandler{Net::MPChangePrototypeEvent::kType, &replication_events::OnChangePrototype},
    OwnHandler{Net::MPAddBloodspotEvent::kType, &replication_events::OnAddBloodspot},
    OwnHandler{Net::MPChildEnabledEvent::kType, &replication_events::OnChildEnabled},
    OwnHandler{Net::MPPlayDLKBasketAnimEvent::kType, &vehicle_events::OnBasketAnimation},
    OwnHandler{Net::MPStartTFMBUploadEvent::kType, &vehicle_events::OnCarrierTransfer},
    OwnHandler{Net::MPStartTFMBUnloadEvent::kType, &vehicle_events::OnCarrierTransfer},
    OwnHandler{Net::MPAbortTFMBUploadEvent::kType, &vehicle_events::OnCarrierAbort},
    OwnHandler{Net::MPAbortTFMBUnloadEvent::kType, &vehicle_events::OnCarrierAbort},
    OwnHandler{Net::MPStartTRLUploadEvent::kType, &vehicle_events::OnCarrierTransfer},
    OwnHandler{Net::MPStartTRLUnloadEvent::kType, &vehicle_events::OnCarrierTransfer},
    OwnHandler{Net::MPAbortTRLUploadEvent::kType, &vehicle_events::OnCarrierAbort},
    OwnHandler{Net::MPAbortTRLUnloadEvent::kType, &vehicle_events::OnCarrierAbort},
    OwnHandler{Net::MPChangeModelAsfEvent::kType, &vehicle_events::OnChangeModel},
    OwnHandler{Net::MPStartHeliDustEffectEvent::kType, &vehicle_events::OnHeliDust},
    OwnHandler{Net::MPPlayAnimOpenDoorEvent::kType, &vehicle_events::OnDoor},
    OwnHandler{Net::MPPlayAnimCloseDoorEvent::kType, &vehicle_events::OnDoor},
    OwnHandler{Net::MPPlayAnimOpenDoorByNameEvent::kType, &vehicle_events::OnDoorByName},
    OwnHandler{Net::MPPlayAnimCloseDoorByNameEvent::kType, &vehicle_events::OnDoorByName},
    OwnHandler{Net::MPAddRifleToGetawayCarEvent::kType, &vehicle_events::OnAddRifle},
    OwnHandler{Net::MPPlayRwLightAnimationEvent::kType, &vehicle_events::OnLightAnimation},
    OwnHandler{Net::MPPlaySample2dEvent::kType, &presentation_events::OnSound},
    OwnHandler{Net::MPPlaySample3dEvent::kType, &presentation_events::OnSound},
    OwnHandler{Net::MPPlaySample3dByRefEvent::kType, &presentation_events::OnSound},
    OwnHandler{Net::MPPlaySample3dAndReplaceEvent::kType, &presentation_events::OnSound},
    OwnHandler{Net::MPStopSampleEvent::kType, &presentation_events::OnSound},
    OwnHandler{Net::MPPlaySupervisorVideo::kType, &presentation_events::OnSupervisorVideo},
    OwnHandler{Net::MPStartCamShakeEvent::kType, &presentation_events::OnCameraShake},
    OwnHandler{Net::MPStartParticleEffectEvent::kType, &presentation_events::OnObjectEffects},
    OwnHandler{Net::MPStopParticleEffectEvent::kType, &presentation_events::OnObjectEffects},
    OwnHandler{Net::MPPauseParticleEffectEvent::kType, &presentation_events::OnObjectEffects},
    OwnHandler{Net::MPResumeParticleEffectEvent::kType, &presentation_events::OnObjectEffects},
    OwnHandler{Net::MPRunParticleEffectEvent::kType, &presentation_events::OnRunParticleEffect},
    OwnHandler{Net::MPRemoveParticleEffectEvent::kType, &presentation_events::OnRemoveParticleEffect},
    OwnHandler{Net::MPAttachSoundEvent::kType, &presentation_events::OnAttachSound},
    OwnHandler{Net::MPUnattachSoundEvent::kType, &presentation_events::OnUnattachSound},
    OwnHandler{Net::MPGameMessageEvent::kType, &presentation_events::OnGameMessage},
    OwnHandler{Net::MPChangeWeatherEvent::kType, &presentation_events::OnChangeWeather},
    OwnHandler{Net::MPEnableSpecialWeatherEvent::kType, &presentation_events::OnEnableSpecialWeather},
    OwnHandler{Net::MPShowFreeplayEvent::kType, &freeplay_events::OnShowEvent},
    OwnHandler{Net::MPShowFreeplayEventFailedEvent::kType, &freeplay_events::OnEventFailed},
    OwnHandler{Net::MPFinishFreeplayEvent::kType, &freeplay_events::OnEventFinished},
    OwnHandler{Net::MPFreeplayMusicLevel::kType, &freeplay_events::OnMusicLevel},
    OwnHandler{Net::MPFreeplayMoneyLeft::kType, &freeplay_events::OnMoneyLeft},
    OwnHandler{Net::MPFreeplayScore::kType, &freeplay_events::OnScore},
    OwnHandler{Net::MPMatchFinishedEvent::kType, &freeplay_events::OnMatchFinished},
    OwnHandler{Net::MPVehicleOrderedEvent::kType, &freeplay_events::OnVehicleList},
    OwnHandler{Net::MPVehicleReturnedEvent::kType, &freeplay_events::OnVehicleList},
    OwnHandler{Net::MPVehicleRemoveDestroyedEvent::kType, &freeplay_events::OnVehicleList},
    OwnHandler{Net::MPVehicleBoughtEvent::kType, &freeplay_events::OnVehicleList},
    OwnHandler{Net::MPVehicleSoldEvent::kType, &freeplay_events::OnVehicleList},
    OwnHandler{Net::MPReportAwardsEvent::kType, &freeplay_events::OnReportAwards},
    OwnHandler{Net::MPReportAwardReceptionEvent::kType, &freeplay_events::OnReportAwardReception},
    OwnHandler{Net::MPPublishScoreEvent::kType, &freeplay_events::OnScorePublished},
    OwnHandler{Net::MPScoreNotPublished::kType, &freeplay_events::OnScoreNotPublished},
    OwnHandler{Net::MPDummyEvent::kType, &timing_events::OnDummy},
    OwnHandler{Net::MPDummyEvent2::kType, &timing_events::OnDummy},
};

// The one handler of every type: the sender's right, then the type's own effect or receiver.
void Dispatch(Net::MPEvent& event) {
  const int32_t type = event.GetType();
  // The right is checked for each event and not once for the message; a refused event is dropped
  // without a console line.
  if (!MayExecute(type)) return;
  for (const OwnHandler& own : kOwnHandlers) {
    if (own.type != type) continue;
    own.handler(event);
    return;
  }
  ToSessionReceiver(event);
}

// Every event type gets the same function, those without a row in the table included, since
// Dispatch also serves the session receivers. Removing clears only the entries that still hold
// Dispatch, so a handler set by other code in the meantime stays.
void InstallHandlers(bool install) {
  for (int32_t type = 0; type < Net::kMPEventTypes; ++type) {
    if (install) {
      Net::SetMPEventHandler(type, &Dispatch);
    } else if (Net::GetMPEventHandler(type) == &Dispatch) {
      Net::SetMPEventHandler(type, nullptr);
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The owners and the session link each of them reports through

namespace multiplayer_owners {

// What a server or client owner asks and tells the session. It keeps no Game pointer but fetches
// the current one on each call, so a game that has ended is seen as null. Once silenced, its
// reports stop here and it answers kind 0 and leaving, while the settings, the clock and the
// player counts are still answered.
class SessionLink final : public MPSessionLink {
 public:
  int GetBandwidthMethod() const override { return zq_bandwidthadaptionmethod.GetInt(); }
  bool IsCompressionOn() const override { return zq_netcompression.GetBool(); }
  double GetTime() const override { return GetSessionHost().GetTimerSeconds(); }

  int GetSessionKind() const override { return mLive && Game::Get() ? Game::Get()->GetSessionKind() : 0; }
  int CountPlayers() const override { return Game::Get() ? Game::Get()->CountPlayers() : 0; }
  int GetMaxPlayers() const override { return Game::Get() ? Game::Get()->GetMaxPlayers() : 0; }
  // False for a slot without a record as well as for a player without an accepted name.
  bool HasPlayerName(int player) const override {
    const MPPlayerInfo* record = Game::Get() ? Game::Get()->GetPlayer(player) : nullptr;
    return record != nullptr && record->HasName();
  }
  void OnPlayerConnected(int slot) override {
    if (Game* game = Live()) game->OnClientConnected(slot);
  }
  void OnPlayerLeft(int slot) override {
    if (Game* game = Live()) game->OnClientLeft(slot);
  }
  bool OnClientMessage(int player, std::unique_ptr<BLNetArchive> message) override {
    Game* game = Live();
    // The owner's player numbers start at 1, slot 0 being the host, while the game's call counts
    // clients from 0: player 3 is passed on as 2. With no live game the message is dropped and the
    // answer is true.
    return game == nullptr || game->OnPacketFromClient(player - 1, std::move(message));
  }
  void OnConnectedToHost(bool success) override {
    if (Game* game = Live()) game->OnConnectedToServer(success);
  }
  bool OnHostMessage(std::unique_ptr<BLNetArchive> message) override {
    Game* game = Live();
    // Without a live game the answer is true here as well, and the message is dropped.
    return game == nullptr || game->OnPacketFromHost(std::move(message));
  }
  // A silenced link or a missing game counts as leaving, so an owner is not told that a session
  // goes on which nobody runs.
  bool IsLeaving() const override { return !mLive || Game::Get() == nullptr || Game::Get()->IsLeaving(); }
  void OnConnectionTerminated() override {
    if (Game* game = Live()) game->OnConnectionTerminated();
  }

  // A closed owner's last reports (its links closing) reach nobody.
  void Silence() { mLive = false; }

 private:
  // The gate for the reports: null once the link is silenced or when no game exists, and the
  // callers then pass nothing on.
  Game* Live() const { return mLive ? Game::Get() : nullptr; }
  // Goes from true to false once and is not set back; each newly opened owner gets a new link.
  bool mLive = true;
};

// An owner with the link it reports through (declared first, so it outlives the owner).
template <class Owner>
struct Owned {
  std::unique_ptr<SessionLink> link;
  std::unique_ptr<Owner> owner;
};

}  // namespace multiplayer_owners

using multiplayer_owners::Owned;
using multiplayer_owners::SessionLink;

// The open server and client, plus the ones closed while an update was running. HasServer and
// HasClient look only at the first two, so a retired owner counts as gone at once although its
// object still exists.
struct MultiplayerNetwork::Owners {
  Owned<MPServer> server;
  Owned<MPClient> client;
  // Owners closed from inside their own callbacks, deleted once those have returned.
  std::vector<Owned<MPServer>> retiredServers;
  std::vector<Owned<MPClient>> retiredClients;
  // How many ReceiveMessages calls are in progress. Above 0 no owner may be deleted, since its
  // Update may be on the call stack. It is a counter and not a flag, so a nested call does not
  // release owners the outer one still uses.
  int updating = 0;

  // Closes the owner; a silent one reports nothing more (its links closing included).
  template <class Owner>
  void Close(Owned<Owner>& owned, std::vector<Owned<Owner>>& retired, bool silent) {
    // Closing twice, or closing what was never open, does nothing.
    if (owned.owner == nullptr) return;
    if (silent) owned.link->Silence();
    // Inside an update the owner that is calling back may be the one being closed, so it is moved
    // aside and not deleted. It is silenced even when silent is false, because its deletion comes
    // later, when a new owner may already have taken its place and late reports would be mistaken
    // for the new one's.
    if (updating > 0) {
      owned.link->Silence();
      retired.push_back(std::move(owned));
    } else {
      // Unless silent was asked for, the link is still live here, so the closing of the owner's
      // links can be reported. The reset empties the pointer before it runs the destructor, so a
      // Close called from such a report returns at the first check.
      owned.owner.reset();
    }
    // The assignment replaces the link before the owner, so the owner has to be gone by now (reset
    // or moved away), or it would outlive the link it reports through.
    owned = Owned<Owner>{};
  }
  void ReleaseRetired() {
    // A nested update leaves the lists alone; the outermost one, back at 0, empties them.
    if (updating > 0) return;
    retiredServers.clear();
    retiredClients.clear();
  }
};

// The Owners object exists from the start and is only filled later, so the other methods use
// mOwners without a null check.
MultiplayerNetwork::MultiplayerNetwork() : mOwners(std::make_unique<Owners>()) {}

MultiplayerNetwork::~MultiplayerNetwork() {
  // Uninstalls only while this is the installed network, so that one which has taken its place
  // keeps its handlers. The hooks go before the transports close.
  if (&GetSessionNetwork() == this) Install(nullptr);
  CloseTransports();
}

// The event handlers, the scene's network events and the vehicle senders are not tied to one
// object, so they are switched together with the session's network: a network turns them on, null
// turns them off.
void MultiplayerNetwork::Install(MultiplayerNetwork* network) {
  SetSessionNetwork(network);
  InstallHandlers(network != nullptr);
  SessionSceneNetEvents::Install(network != nullptr);
  vehicle_events::InstallSenders(network != nullptr);
}

bool MultiplayerNetwork::OpenServer(int port) {
  // The old server goes first, even when the port then turns out to be invalid or the new server
  // does not listen, so after false no server is open.
  CloseServer();
  // Keeps the cast to 16 bits exact. 0 is let through here, unlike in OpenClient, and the console
  // line below prints the port the server reports, not the argument.
  if (port < 0 || port > 65535) return false;
  Owned<MPServer> owned;
  owned.link = std::make_unique<SessionLink>();
  owned.owner = std::make_unique<MPServer>(static_cast<uint16_t>(port), *owned.link);
  // Owner and link are still local at this point, so a failed listen destroys both and leaves the
  // member empty.
  if (!owned.owner->IsListening()) return false;
  BLConsolePrintf("server listening on port %i", owned.owner->GetPort());
  // What is left of an earlier game is cleared only once the new server listens; a failed attempt
  // leaves these three untouched.
  join_events::ResetPasswordGuard();
  timing_events::ResetSentPing();
  GetOwnLobby().Reset();
  mOwners->server = std::move(owned);
  return true;
}

// Not silent: outside an update, the links that close with the server can still be reported to the
// game.
void MultiplayerNetwork::CloseServer() { mOwners->Close(mOwners->server, mOwners->retiredServers, false); }

bool MultiplayerNetwork::HasServer() const { return mOwners->server.owner != nullptr; }

bool MultiplayerNetwork::OpenClient(const BLString& address, int port) {
  CloseClient();
  // The old client is already closed at this point, so bad arguments leave none open.
  if (port < 1 || port > 65535 || address.IsEmpty()) return false;
  Owned<MPClient> owned;
  owned.link = std::make_unique<SessionLink>();
  owned.owner = std::make_unique<MPClient>(address, static_cast<uint16_t>(port), *owned.link);
  mOwners->client = std::move(owned);
  // A new game's lobby knows nothing of the last one's.
  GetOwnLobby().Reset();
  // True says that the client object exists, not that it is connected: the outcome arrives through
  // OnConnectedToHost, and IsClientConnected tells the present state.
  return true;
}

void MultiplayerNetwork::CloseClient() { mOwners->Close(mOwners->client, mOwners->retiredClients, false); }

bool MultiplayerNetwork::HasClient() const { return mOwners->client.owner != nullptr; }

bool MultiplayerNetwork::IsClientConnected() const { return HasClient() && mOwners->client.owner->IsConnected(); }

void MultiplayerNetwork::CloseTransports() {
  // The session is going (or going back to a single player's): nobody hears the links close.
  mOwners->Close(mOwners->server, mOwners->retiredServers, true);
  mOwners->Close(mOwners->client, mOwners->retiredClients, true);
  mQueryChannel.reset();
}

void MultiplayerNetwork::EnsureQueryChannel(int port) {
  // An open channel on the same port is kept; one on another port, or one that is no longer open,
  // is replaced.
  if (mQueryChannel != nullptr && mQueryChannel->GetPort() == port && mQueryChannel->IsOpen()) return;
  // The old channel has to go before the new one is made. The assignment alone would build the new
  // one while the old one still existed and could hold the port.
  mQueryChannel.reset();
  mQueryChannel = std::make_unique<SessionQueryChannel>(port);
}

void MultiplayerNetwork::PollQueryChannel() {
  if (mQueryChannel != nullptr) mQueryChannel->Poll();
}

bool MultiplayerNetwork::SendServerDescription(const std::vector<std::pair<BLString, BLString>>& description,
                                               const BLString& address, int port, bool reply) {
  // False without a channel, so EnsureQueryChannel has to come first.
  return mQueryChannel != nullptr && mQueryChannel->Send(description, address, port, reply);
}

SessionQueryChannel* MultiplayerNetwork::GetQueryChannel() const { return mQueryChannel.get(); }

void MultiplayerNetwork::ReceiveMessages() {
  // Raised before either update, so an owner closed from inside a callback stays allocated until
  // both updates have returned.
  ++mOwners->updating;
  if (MPServer* server = mOwners->server.owner.get()) server->Update();
  // The pointer is read after the server's update, so a client that a server callback has closed
  // is already null here.
  if (MPClient* client = mOwners->client.owner.get()) client->Update();
  --mOwners->updating;
  // Once the count is back at 0 no update is on the call stack and the retired owners can be
  // deleted. The lobby and the test polls follow, and so see the joins and leaves of this very
  // step.
  mOwners->ReleaseRetired();
  // Without a lobby screen the lobby's own state follows the joins, leaves and ready flags.
  if (&GetLobbyLink() == &GetOwnLobby()) GetOwnLobby().Update();
  // A test's armed start of the host's lobby (test_lobbystart).
  PollTestLobbyStart();
  // A test's armed door watch (test_watch_door).
  PollTestDoorWatch();
}

int MultiplayerNetwork::GetSendBudget() const {
  return HasServer() ? mOwners->server.owner->GetSendBudget() : kMPNoServerSendBudget;
}

void MultiplayerNetwork::SendToClient(int clientIndex, BLNetArchive& message) {
  // The sends and the kick do nothing when their owner is missing, and the caller is not told. The
  // address queries answer false in that case and write nothing.
  if (MPServer* server = mOwners->server.owner.get()) server->SendToSlot(clientIndex, message);
}

void MultiplayerNetwork::SendToHost(const BLNetArchive& message) {
  if (MPClient* client = mOwners->client.owner.get()) client->Send(message);
}

bool MultiplayerNetwork::GetClientAddress(int clientIndex, BLString& address, int& port) const {
  const MPServer* server = mOwners->server.owner.get();
  return server != nullptr && server->GetPeerAddress(clientIndex, address, port);
}

bool MultiplayerNetwork::GetHostAddress(BLString& address, int& port) const {
  const MPClient* client = mOwners->client.owner.get();
  return client != nullptr && client->GetServerAddress(address, port);
}

void MultiplayerNetwork::KickClient(int clientIndex, const char* textId) {
  if (MPServer* server = mOwners->server.owner.get()) server->DropSlot(clientIndex, textId);
}

int MultiplayerNetwork::GetServerPort() const { return HasServer() ? mOwners->server.owner->GetPort() : 0; }

// Null while no server is open. Do not keep the pointer across a close or a ReceiveMessages call,
// since the owner may be deleted there.
MPServer* MultiplayerNetwork::GetServer() const { return mOwners->server.owner.get(); }

MPClient* MultiplayerNetwork::GetClient() const { return mOwners->client.owner.get(); }

// ---------------------------------------------------------------------------------------------
// Writing and reading events

void MultiplayerNetwork::WriteEvent(BLNetArchive& message, const MPEvent& event) {
  // The exact class is compared, so a class derived from MPEvent takes the second way below, the
  // NetEventRecord from MakeObjectDataEvent for one.
  if (typeid(event) == typeid(MPEvent)) {
    // A plain record: its event class, filled from its values.
    if (std::unique_ptr<Net::MPEvent> converted = ToNetEvent(event.GetValues()))
      Net::WriteSingleEvent(message, std::move(converted));
    // A type that ToNetEvent has no form for adds nothing to the message and prints nothing.
    return;
  }
  // A session layer's own class: sent only when its fields read back as the network layer's class
  // of its type, since a receiver would refuse anything else and drop this side.
  BLNetArchive fields;
  // Written into an archive of its own, so that an event refused below leaves the message as it
  // was.
  event.Write(fields);
  BLNetArchive check(fields.GetStream());
  std::unique_ptr<Net::MPEvent> form = Net::CreateMPEvent(event.GetType());
  bool readsBack = false;
  if (form != nullptr && !fields.HasFailed()) {
    // The texts the write registered stay registered once, as the receivers will hold them.
    const NetStringReadBack readBack;
    // Reading without an error is not enough, all bits must be used up. A form with fewer fields
    // than were written would read well and leave a rest, which in a message would stand where the
    // next event's type is expected.
    readsBack = form->Read(check) && check.GetStream().GetUnreadBits() == 0;
  }
  if (!readsBack) {
    // The flags last as long as the program, so a type that is sent on every step is reported
    // once. The mask keeps the index in range for any number: type 5 uses slot 5, and a type 261
    // would share it.
    static std::array<bool, 256> reported{};
    const size_t index = static_cast<size_t>(event.GetType()) & 255u;
    if (!reported[index]) {
      reported[index] = true;
      BLConsolePrintf("?event type %i does not match its network form; not sent", event.GetType());
    }
    return;
  }
  // The type number goes first and the checked fields follow directly, with no length between
  // them.
  message.WriteInt32(event.GetType());
  message.AppendArchive(fields);
}

bool MultiplayerNetwork::ExecuteMessage(BLNetArchive& message, int senderSlot) {
  // The sender is saved and put back, so a message executed from inside another one leaves the
  // outer sender right for the events that follow.
  const int previous = gExecutingSender;
  // Has to be set before the receive call, since MayExecute and ToSessionReceiver read it while
  // the events run.
  gExecutingSender = senderSlot;
  request_events::BeginMessage(senderSlot);
  const Net::MPReceiveResult result = Net::MPReceivePacket(message, senderSlot);
  gExecutingSender = previous;
  if (result.Clean()) return true;
  BLConsolePrintf("?message from player %i refused at event %i: %s", senderSlot, result.type,
                  Net::DescribeMPReceiveStop(result.stop));
  // False means that the receive did not end clean; nothing here takes back the effects of events
  // that ran before the stop.
  return false;
}

// Wraps raw object data for WriteEvent: the bytes go into the network event's block, and the
// NetEventRecord around it lets the session handle it as its own event. Null data gives an event
// with an empty block.
std::unique_ptr<MPEvent> MultiplayerNetwork::MakeObjectDataEvent(std::unique_ptr<BLNetArchive> data) {
  auto event = std::make_unique<Net::MPObjectDataEvent>();
  if (data != nullptr) {
    // Rounded up to whole bytes, so the last bits are not lost: 17 bits give (17 + 7) / 8 = 3.
    const uint32_t bytes = (data->GetStream().GetBitLength() + 7) / 8;
    event->mBlock.resize(bytes);
    // With no bytes there is nothing to copy, and the data pointer of an empty block may be null.
    if (bytes > 0) data->CopyBytes(event->mBlock.data(), static_cast<int>(bytes));
  }
  return std::make_unique<NetEventRecord>(std::move(event));
}

// Turns the session's general record of values into the network class of its type. The fields have
// general names and each case decides what they hold, so the code that fills a record has to agree
// with the case here. Only slot is uniform: wherever it is used it goes into mPlayer. Null means
// that the type has no form here, and WriteEvent then sends nothing.
std::unique_ptr<Net::MPEvent> MultiplayerNetwork::ToNetEvent(const MPEventValues& v) {
  using namespace Net;
  switch (v.type) {
    case MPE_SET_CLIENT_ID: {
      auto e = std::make_unique<MPSetClientIdEvent>();
      e->mPlayer = v.slot;
      return e;
    }
    // text is the player's name, secondText the password before its digest is made, narrowText the
    // mod's name and numbers the three content values. The version comes from the running program
    // and not from the record.
    case MPE_HELLO: {
      auto e = std::make_unique<MPHelloEvent>();
      e->mPlayerName = v.text;
      // The password never travels in the clear: the host compares digests.
      e->mPassword = JoinPasswordDigest(v.secondText).ToWide();
      e->mModName = v.narrowText.ToWide();
      for (size_t i = 0; i < 3; ++i) e->mContentValues[i] = static_cast<uint32_t>(v.numbers[i]);
      const JoinVersion version = JoinVersion::OfProgram();
      e->mVersionMajor = version.major;
      e->mVersionMinor = version.minor;
      e->mVersionType = version.type;
      return e;
    }
    // text holds a text id in this case and not a readable message, so it is narrowed.
    case MPE_ON_PLAYER_DISCONNECTED: {
      auto e = std::make_unique<MPOnPlayerDisconnectedEvent>();
      e->mTextId = v.text.ToNarrow();
      e->mPlayer = v.slot;
      return e;
    }
    case MPE_PING: {
      // Stamped with the time the session queued it, which the acknowledgement must bring back.
      auto e = std::make_unique<MPPingEvent>();
      const Game* game = Game::Get();
      e->mTimeStamp = game != nullptr ? game->GetLastPingTime() : GetSessionHost().GetTimerSeconds();
      // The noted value must be the very one written into the event, as an acknowledgement is
      // matched by it. OpenServer clears the note.
      timing_events::NoteSentPing(e->mTimeStamp);
      if (game != nullptr) {
        // The pings of all four slots go along, and a slot without a record sends 0. Without a
        // game the event's pings keep their initial values.
        for (int slot = 0; slot < 4; ++slot) {
          const MPPlayerInfo* player = game->GetPlayer(slot);
          e->mPings[slot] = timing_events::PingToWire(player != nullptr ? player->GetPing() : 0.0f);
        }
      }
      return e;
    }
    case MPE_SYNC: {
      auto e = std::make_unique<MPSyncEvent>();
      e->mValue = v.integer;
      return e;
    }
    case MPE_SET_ACTIVE_PLAYER: {
      auto e = std::make_unique<MPSetActivePlayerEvent>();
      e->mPlayer = v.slot;
      return e;
    }
    case MPE_CHANGE_SPEED: {
      auto e = std::make_unique<MPChangeSpeedEvent>();
      e->mSpeed = v.number;
      return e;
    }
    case MPE_CAMERA_MOVED: {
      auto e = std::make_unique<MPCameraMovedEvent>();
      e->mPosition = eng::Xyz(v.position);
      return e;
    }
    case MPE_REPORT_COMMAND_POS: {
      auto e = std::make_unique<MPReportCommandPosEvent>();
      e->mPosition = eng::Xyz(v.position);
      return e;
    }
    // slot is the player the award is for, and integer the number of stars.
    case MPE_REPORT_AWARDS: {
      auto e = std::make_unique<MPReportAwardsEvent>();
      e->mPlayer = v.slot;
      e->mStars = v.integer;
      return e;
    }
    case MPE_REPORT_AWARD_RECEPTION: {
      auto e = std::make_unique<MPReportAwardReceptionEvent>();
      e->mPlayer = v.slot;
      return e;
    }
    case MPE_REPORT_CHAT: {
      auto e = std::make_unique<MPReportChatEvent>();
      e->mText = v.text;
      return e;
    }
    // secondText is the sender's name here and text the words. MPE_REPORT_CHAT above carries the
    // words alone.
    case MPE_CHAT: {
      auto e = std::make_unique<MPChatEvent>();
      e->mSenderName = v.secondText;
      e->mText = v.text;
      return e;
    }
    // text names the video and secondText the voice, both narrowed for the network class.
    case MPE_PLAY_SUPERVISOR_VIDEO: {
      auto e = std::make_unique<MPPlaySupervisorVideo>();
      e->mVideo = v.text.ToNarrow();
      e->mVoice = v.secondText.ToNarrow();
      return e;
    }
    // number is the duration and secondNumber the strength; swapping them would still compile.
    case MPE_START_CAM_SHAKE: {
      auto e = std::make_unique<MPStartCamShakeEvent>();
      e->mDuration = v.number;
      e->mStrength = v.secondNumber;
      return e;
    }
    case MPE_REMOVE_PARTICLE_EFFECT: {
      auto e = std::make_unique<MPRemoveParticleEffectEvent>();
      e->mId = v.integer;
      return e;
    }
    // integer is the handle, and second serves as a flag: anything but 0 loops the sample.
    case MPE_PLAY_SAMPLE_3D_BY_REF: {
      auto e = std::make_unique<MPPlaySample3dByRefEvent>();
      e->mHandle = v.integer;
      e->mPosition = eng::Xyz(v.position);
      e->mLoop = v.second != 0;
      return e;
    }
    // integer is the event's number and second the object's id. The position gets 1 as its fourth
    // component.
    case MPE_SHOW_FREEPLAY_EVENT: {
      auto e = std::make_unique<MPShowFreeplayEvent>();
      e->mEventNumber = v.integer;
      e->mObjectId = v.second;
      e->mPlace = eng::Vec4{v.position.x, v.position.y, v.position.z, 1.0f};
      e->mTextId = v.text;
      return e;
    }
    // integer is the total and second the points.
    case MPE_FREEPLAY_SCORE: {
      auto e = std::make_unique<MPFreeplayScore>();
      e->mTotal = v.integer;
      e->mPoints = v.second;
      e->mTextId = v.text;
      return e;
    }
    // This case and the next three are labelled with the network class's own type constant and not
    // with an MPE_ name. Both number the same types, since one field of the record selects among
    // them.
    case MPRemoveFromSelectionEvent::kType: {
      auto e = std::make_unique<MPRemoveFromSelectionEvent>();
      e->mId = v.integer;
      return e;
    }
    // integer is the object's id and second goes out as the second id, so the order of the two
    // matters.
    case MPAddToSelectionHintEvent::kType: {
      auto e = std::make_unique<MPAddToSelectionHintEvent>();
      e->mObjectId = v.integer;
      e->mSecondId = v.second;
      return e;
    }
    case MPAckOrderEvent::kType: {
      auto e = std::make_unique<MPAckOrderEvent>();
      e->mValue = v.integer;
      return e;
    }
    // The person's id is in second and not in integer, which this case leaves unused; number is
    // the waiting time in seconds.
    case MPLeaveCarEvent::kType: {
      auto e = std::make_unique<MPLeaveCarEvent>();
      e->mPersonId = v.second;
      e->mWaitSeconds = v.number;
      return e;
    }
    // Nothing is copied from the record for these types, so creating the class by its number is
    // enough.
    case MPE_START_MATCH:
    case MPE_MAP_LOADED:
    case MPE_NEXT_ACTIVE_PLAYER:
    case MPE_NETWORK_PAUSED:
    case MPE_NETWORK_RESUMED:
      return CreateMPEvent(v.type);
    // Also reached by types that do have a network class but are sent another way, such as object
    // data, which MakeObjectDataEvent wraps.
    default:
      return nullptr;
  }
}
