#include "game/session/session_network.h"

#include <cstdio>

#include "particles/particle_effect.h"

namespace {
SessionNetwork gDefaultNetwork;
SessionNetwork* gNetwork = &gDefaultNetwork;
}  // namespace

std::unique_ptr<MPEvent> SessionNetwork::MakeEvent(const MPEventValues& values) {
  return std::make_unique<MPEvent>(values);
}

bool SessionNetwork::IsMirroredEffect(const ParticleEffect& effect) const { return effect.GetNetworkId() > 0; }

int32_t SessionNetwork::EffectNetworkId(const ParticleEffect& effect) const { return effect.GetNetworkId(); }

void SetSessionNetwork(SessionNetwork* network) { gNetwork = network != nullptr ? network : &gDefaultNetwork; }
SessionNetwork& GetSessionNetwork() { return *gNetwork; }

bool ParseNetAddress(const BLString& text, int (&parts)[4], int& port) {
  int read[4] = {0, 0, 0, 0};
  int readPort = 0;
  int consumed = 0;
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
