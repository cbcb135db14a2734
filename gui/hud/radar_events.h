// The radar's two network events. A client reports a ping of its player to the host
// (MPReportRadarPingEvent, type 92: x and y); the host shows it and sends every client the ping
// with the player who made it (MPAddRadarPingEvent, type 93: x, y and the player). Both come
// from peers: a short message fails the read, points that are not finite fail it too, the report
// is taken only by a host and carries the player of the sender's connection (never a number the
// client wrote), and the add event only by a client that did not make the ping. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "game/session/session_network.h"

class BLArchive;

inline constexpr int32_t MPE_REPORT_RADAR_PING = 92;
inline constexpr int32_t MPE_ADD_RADAR_PING = 93;
// The host relays at most this many pings of one player per second.
inline constexpr int kRadarPingsPerSecond = 2;

// Installs the receivers of both events (SetNetEventReceiver); false takes them out.
void InstallRadarPingReceivers(bool install);

class MPReportRadarPingEvent final : public MPEvent {
 public:
  MPReportRadarPingEvent(float x, float y);
  float GetX() const { return GetValues().position.x; }
  float GetY() const { return GetValues().position.y; }

  void Write(BLArchive& archive) const override;
  // Null when the message is short or a coordinate is not finite.
  static std::unique_ptr<MPReportRadarPingEvent> Read(BLArchive& archive);
  // On the host: the radar's SendPing with the point and the sender's slot (set by the receive
  // loop). A sender outside the player slots, the host's own slot, a point outside the map, a
  // sender's third ping within a second or a machine that is not the host drops it; answers
  // whether it was taken.
  bool Execute(int32_t senderSlot) const;
};

class MPAddRadarPingEvent final : public MPEvent {
 public:
  MPAddRadarPingEvent(int32_t player, float x, float y);
  int32_t GetPlayer() const { return GetValues().slot; }
  float GetX() const { return GetValues().position.x; }
  float GetY() const { return GetValues().position.y; }

  // x, y, then the player.
  void Write(BLArchive& archive) const override;
  static std::unique_ptr<MPAddRadarPingEvent> Read(BLArchive& archive);
  // On a client: the radar shows the ping unless the local player made it; answers whether it
  // was shown.
  bool Execute() const;
};
