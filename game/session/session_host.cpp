#include "game/session/session_host.h"

namespace {
SessionHost gDefaultHost;
SessionHost* gHost = &gDefaultHost;
}  // namespace

void SetSessionHost(SessionHost* host) { gHost = host != nullptr ? host : &gDefaultHost; }
SessionHost& GetSessionHost() { return *gHost; }
