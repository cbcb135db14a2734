// What the game session sends to its peers, and the network services it uses, behind one
// interface with a do-nothing default: the events are queued here as plain records of their type
// and values, and the multiplayer layer, once it exists, installs its own SessionNetwork that
// makes its event classes and drives its transports. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "baselib/blstring.h"
#include "engine/math.h"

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
  // --- chat ---
  // A client's chat line for the host (text), and the host's line for every peer (text, with
  // secondText the sender).
  MPE_REPORT_CHAT = 75,
  MPE_CHAT = 76,
  // --- end of chat ---
  // --- supervisor ---
  // The host's supervisor video: text the video file, secondText the voice file.
  MPE_PLAY_SUPERVISOR_VIDEO = 21,
  // --- end of supervisor ---
  // --- game camera ---
  // The host's camera shake: number the duration, secondNumber the strength.
  MPE_START_CAM_SHAKE = 23,
  // --- end of game camera ---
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
  // --- supervisor ---
  BLWString secondText{};   // a second text (the supervisor video's voice file)
  // --- end of supervisor ---
  float secondNumber = 0.0f;  // a second float (a camera shake's strength)  --- game camera ---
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
  // The session's message pump: received messages are executed, queued events are sent.
  virtual void ReceiveMessages() {}
  virtual void SendMessages() {}
  // Every player of a host waiting for them has loaded the map: the match starts.
  virtual void StartMatch() {}
};

// The installed network (null restores the do-nothing default).
void SetSessionNetwork(SessionNetwork* network);
SessionNetwork& GetSessionNetwork();

// "a.b.c.d:port" with four numbers 0 to 255 and a port 0 to 65535; false (outputs untouched)
// for any other text.
bool ParseNetAddress(const BLString& text, int (&parts)[4], int& port);
