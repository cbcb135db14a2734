/*
 * Holds the default network and the routing of received events. Outgoing events are made as
 * records and written as an 8-bit type followed by their fields; incoming messages are read back
 * the same way, each type indexing a table of 256 receivers. The installed network and that table
 * are shared state, so receivers must be set before a message of their type is executed.
 */
#include "game/session/session_network.h"

#include <array>
#include <cstdio>

#include "baselib/console.h"
#include "game/session/game.h"
#include "net/netarchive.h"
#include "particles/particle_effect.h"

namespace {
SessionNetwork gDefaultNetwork;
// Never null, since SetSessionNetwork puts the default in place of null; callers need no check.
SessionNetwork* gNetwork = &gDefaultNetwork;
}  // namespace

std::unique_ptr<MPEvent> SessionNetwork::MakeEvent(const MPEventValues& values) {
  return std::make_unique<MPEvent>(values);
}

namespace {

// The object data the host collected for one message, sent as its own archive.
class ObjectDataEvent final : public MPEvent {
 public:
  ObjectDataEvent(const MPEventValues& values, std::unique_ptr<BLNetArchive> data)
      : MPEvent(values), mData(std::move(data)) {}
  void Write(BLArchive& archive) const override {
    // Without data the event is its type alone.
    if (mData) archive.WriteArchive(*mData);
  }

 private:
  std::unique_ptr<BLNetArchive> mData;
};

}  // namespace

void SessionNetwork::StartMatch() {
  if (Game* game = Game::Get()) game->StartMatch();
}

void SessionNetwork::WriteEvent(BLNetArchive& message, const MPEvent& event) {
  message.WriteUInt8(static_cast<uint8_t>(event.GetType()));
  event.Write(message);
}

std::unique_ptr<MPEvent> SessionNetwork::MakeObjectDataEvent(std::unique_ptr<BLNetArchive> data) {
  MPEventValues values;
  values.type = MPE_OBJECT_DATA;
  return std::make_unique<ObjectDataEvent>(values, std::move(data));
}

bool SessionNetwork::IsMirroredEffect(const ParticleEffect& effect) const { return effect.GetNetworkId() > 0; }

int32_t SessionNetwork::EffectNetworkId(const ParticleEffect& effect) const { return effect.GetNetworkId(); }

bool SessionNetwork::ExecuteMessage(BLNetArchive& message, int senderSlot) {
  return ExecuteNetEvents(message, senderSlot);
}

namespace {
// One entry for each value of a uint8_t, so ExecuteNetEvents can index it without a range check.
std::array<NetEventReceiver, 256> gNetEventReceivers{};
}  // namespace

void SetNetEventReceiver(int32_t type, NetEventReceiver receiver) {
  if (type < 0 || type >= static_cast<int32_t>(gNetEventReceivers.size())) return;
  gNetEventReceivers[static_cast<size_t>(type)] = receiver;
}

NetEventReceiver GetNetEventReceiver(int32_t type) {
  if (type < 0 || type >= static_cast<int32_t>(gNetEventReceivers.size())) return nullptr;
  return gNetEventReceivers[static_cast<size_t>(type)];
}

bool ExecuteNetEvents(BLNetArchive& message, int senderSlot) {
  // A type takes 8 bits; fewer bits left are the padding of the message's last byte.
  while (message.GetStream().GetUnreadBits() >= 8) {
    uint8_t type = 0;
    if (message.ReadUInt8(type) == 0) return false;
    const NetEventReceiver receiver = gNetEventReceivers[type];
    if (receiver == nullptr) {
      BLConsolePrintf("?no receiver for event type %d", static_cast<int>(type));
      // Fields carry no length, so the next event's start is unknown and reading cannot go on.
      return false;
    }
    // Events executed before a failure stay executed; nothing is rolled back.
    if (!receiver(message, senderSlot) || message.HasFailed()) return false;
  }
  return true;
}

void SetSessionNetwork(SessionNetwork* network) { gNetwork = network != nullptr ? network : &gDefaultNetwork; }
SessionNetwork& GetSessionNetwork() { return *gNetwork; }

bool ParseNetAddress(const BLString& text, int (&parts)[4], int& port) {
  // Parsed into locals, so the caller's values change only after every check has passed.
  int read[4] = {0, 0, 0, 0};
  int readPort = 0;
  int consumed = 0;
  // The %n is not counted in the result of 5; it stores how many characters were read.
  if (std::sscanf(text.GetText(), "%d.%d.%d.%d:%d%n", &read[0], &read[1], &read[2], &read[3], &readPort, &consumed) !=
      5)
    return false;
  if (text.GetText()[consumed] != '\0') return false;
  for (int value : read)
    if (value < 0 || value > 255) return false;
  if (readPort < 0 || readPort > 65535) return false;
  for (int i = 0; i < 4; ++i) parts[i] = read[i];
  port = readPort;
  return true;
}
