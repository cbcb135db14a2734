// What the game session sends to its peers, and the network services it uses, behind one
// interface with a do-nothing default: the events are queued here as plain records of their type
// and values, and the multiplayer layer, once it exists, installs its own SessionNetwork that
// makes its event classes and drives its transports. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "baselib/blstring.h"
#include "engine/math.h"

class BLArchive;
class BLNetArchive;
class ParticleEffect;

// The type numbers of the events the session queues.
enum MPEventType : int32_t {
  MPE_SHOW_FREEPLAY_EVENT = 5,
  MPE_FREEPLAY_SCORE = 26,
  MPE_PLAY_SAMPLE_3D_BY_REF = 18,
  MPE_CAMERA_MOVED = 12,
  MPE_PING = 13,
  MPE_SET_ACTIVE_PLAYER = 51,
  MPE_MAP_LOADED = 72,
  MPE_CHANGE_SPEED = 53,
  MPE_REPORT_COMMAND_POS = 58,
  MPE_REMOVE_PARTICLE_EFFECT = 80,
  MPE_SYNC = 84,
  MPE_REPORT_AWARD_RECEPTION = 86,
  MPE_NETWORK_RESUMED = 90,
  // --- Chat ---
  // A client's chat line for the host (text), and the host's line for every peer (text, with
  // secondText the sender).
  MPE_REPORT_CHAT = 75,
  MPE_CHAT = 76,
  // The host's supervisor video: text the video file, secondText the voice file.
  MPE_PLAY_SUPERVISOR_VIDEO = 21,
  // The host's camera shake: number the duration, secondNumber the strength.
  MPE_START_CAM_SHAKE = 23,
  // --- Multiplayer session control ---
  // A new client's slot (slot); a client's hello to the host (text its name, secondText the
  // password, narrowText the modification, the first three numbers the content values of the
  // three game modes; the network adds the program's version texts); the host starts the match;
  // a client passes the ordering turn; the host's object data; a player left (slot, text the
  // identifier of the text shown); a client stops exchanging; a player's stars (slot, integer
  // the count).
  MPE_SET_CLIENT_ID = 0,
  MPE_OBJECT_DATA = 1,
  MPE_ON_PLAYER_DISCONNECTED = 27,
  MPE_NEXT_ACTIVE_PLAYER = 52,
  MPE_HELLO = 66,
  MPE_START_MATCH = 73,
  MPE_REPORT_AWARDS = 85,
  MPE_NETWORK_PAUSED = 89,
};

// The values an event is made with; each type reads the ones it needs.
struct MPEventValues {
  int32_t type = 0;
  int32_t slot = -1;        // a player slot
  int32_t integer = 0;      // a tick number, a network identifier
  float number = 0.0f;      // a game speed
  eng::Vec4 position{0.0f, 0.0f, 0.0f, 1.0f};
  int32_t second = 0;       // an object identifier, the points given, a loop flag
  BLWString text{};         // an event's text
  BLWString secondText{};   // a second text (the supervisor video's voice file)
  float secondNumber = 0.0f;  // a second float (a camera shake's strength)  --- game camera ---
  // --- Multiplayer session control ---
  // A narrow text (the hello's modification folder) and further numbers (the hello's three mode
  // values, then the major and minor version and the version type's first character).
  BLString narrowText{};
  std::array<int32_t, 6> numbers{};
};

// One outgoing event; the queue that holds it owns it.
class MPEvent {
 public:
  explicit MPEvent(const MPEventValues& values) : mValues(values) {}
  virtual ~MPEvent() = default;
  MPEvent(const MPEvent&) = delete;
  MPEvent& operator=(const MPEvent&) = delete;

  int32_t GetType() const { return mValues.type; }
  const MPEventValues& GetValues() const { return mValues; }
  // The event's fields in a message, after its type (the plain record has none).
  virtual void Write(BLArchive& archive) const { (void)archive; }

 private:
  MPEventValues mValues;
};

class SessionNetwork {
 public:
  virtual ~SessionNetwork() = default;
  // The event of values.type with its values; the default is the plain record.
  virtual std::unique_ptr<MPEvent> MakeEvent(const MPEventValues& values);
  // Whether the effect is one mirrored to the peers (the default: it has a network identifier).
  virtual bool IsMirroredEffect(const ParticleEffect& effect) const;
  // The identifier the peers know the effect by (the default: its network identifier).
  virtual int32_t EffectNetworkId(const ParticleEffect& effect) const;
  // Sends the disconnection reason (a text identifier) to the client of a server slot (1 to 3)
  // and drops its connection.
  virtual void KickClient(int clientIndex, const char* textId) {
    (void)clientIndex;
    (void)textId;
  }
  // The transports and master-server objects the session owns, closed and deleted (the
  // session's destruction).
  virtual void CloseTransports() {}
  // The query channel on the port, made when absent; its timer starts at 0 again.
  virtual void EnsureQueryChannel(int port) { (void)port; }
  // The master-server client deleted, the server description made anew.
  virtual void ResetMasterServerClient() {}
  // Polls the master-server client when there is one; a server description it returns goes to
  // the server description object.
  virtual void PollMasterServer() {}
  // The transports' step of the session's receive (they hand over what their threads received
  // and report connections, see below) and of its send (they put out what they were given).
  virtual void ReceiveMessages() {}
  virtual void SendMessages() {}
  // Every player of a host waiting for them has loaded the map: the match starts (the default
  // starts it through Game::StartMatch).
  virtual void StartMatch();

  // --- Multiplayer session control ---
  // The host's transport: a server listening on the port with three client slots (indices 0 to
  // 2 for the player slots 1 to 3). It reports through Game::OnClientConnected,
  // Game::OnPacketFromClient and Game::OnClientLeft from ReceiveMessages.
  virtual bool OpenServer(int port) {
    (void)port;
    return false;
  }
  virtual void CloseServer() {}
  virtual bool HasServer() const { return false; }
  // The client's connection to the host; it reports through Game::OnConnectedToServer,
  // Game::OnPacketFromHost and Game::OnConnectionTerminated from ReceiveMessages.
  virtual bool OpenClient(const BLString& address, int port) {
    (void)address;
    (void)port;
    return false;
  }
  virtual void CloseClient() {}
  virtual bool HasClient() const { return false; }
  virtual bool IsClientConnected() const { return false; }
  // The bytes of object data one message of the server may carry.
  virtual int GetSendBudget() const { return kDefaultSendBudget; }
  // The host's message for a client; the network may compress it in place, so that one message
  // sent to several clients is compressed once.
  virtual void SendToClient(int clientIndex, BLNetArchive& message) {
    (void)clientIndex;
    (void)message;
  }
  virtual void SendToHost(const BLNetArchive& message) { (void)message; }
  // The peer's address ("a.b.c.d") and port; false without one.
  virtual bool GetClientAddress(int clientIndex, BLString& address, int& port) const {
    (void)clientIndex;
    (void)address;
    (void)port;
    return false;
  }
  virtual bool GetHostAddress(BLString& address, int& port) const {
    (void)address;
    (void)port;
    return false;
  }
  // Writes the event into a message: its type (8 bits), then its fields.
  virtual void WriteEvent(BLNetArchive& message, const MPEvent& event);
  // Executes the events of a message received from the player slot (-1 the host); false when
  // the message cannot be read (its remaining events are dropped). The default executes them
  // through the installed event receivers (ExecuteNetEvents).
  virtual bool ExecuteMessage(BLNetArchive& message, int senderSlot);
  // The object data event (type 1) carrying a filled message of object deltas.
  virtual std::unique_ptr<MPEvent> MakeObjectDataEvent(std::unique_ptr<BLNetArchive> data);
  // The connection to the master server at the address and port (ResetMasterServerClient
  // deletes it).
  virtual bool OpenMasterServerClient(const BLString& address, int port) {
    (void)address;
    (void)port;
    return false;
  }
  virtual bool HasMasterServerClient() const { return false; }
  // Polls the query channel when it exists (answers to other games' queries go out from here
  // through Game::SendMasterServerMessage).
  virtual void PollQueryChannel() {}
  // Sends the server description through the query channel to the address (empty: the local
  // network) and port, as a reply or as a query.
  virtual bool SendServerDescription(const std::vector<std::pair<BLString, BLString>>& description,
                                     const BLString& address, int port, bool reply) {
    (void)description;
    (void)address;
    (void)port;
    (void)reply;
    return false;
  }

  // The object data of one message without a server.
  static constexpr int kDefaultSendBudget = 524288;
};

// The installed network (null restores the do-nothing default).
void SetSessionNetwork(SessionNetwork* network);
SessionNetwork& GetSessionNetwork();

// The receiving side of an event type: reads the event's fields from the message and executes
// it for the sender's player slot (-1 the host). It answers false only when the fields cannot be
// read; an event that is read and then refused (a sender without the right, an object that is
// gone) is no failure. The layer that owns an event class installs its receiver, so the session
// routes what it cannot know.
using NetEventReceiver = bool (*)(BLNetArchive& message, int senderSlot);
// Installs the receiver of an event type 0 to 255 (null removes it; other types are ignored).
void SetNetEventReceiver(int32_t type, NetEventReceiver receiver);
NetEventReceiver GetNetEventReceiver(int32_t type);
// Reads a message's events one after another (an 8-bit type, then the type's fields) and hands
// each to its type's receiver; false at the first event of a type without a receiver or whose
// fields cannot be read (the rest of the message is dropped, since its events cannot be found).
bool ExecuteNetEvents(BLNetArchive& message, int senderSlot);

// "a.b.c.d:port" with four numbers 0 to 255 and a port 0 to 65535; false (outputs untouched)
// for any other text.
bool ParseNetAddress(const BLString& text, int (&parts)[4], int& port);
