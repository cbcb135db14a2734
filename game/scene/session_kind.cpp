/*
 * Each test turns its list of kinds into a bit mask and looks up the kind's bit, keeping no state
 * between calls.
 */
#include "game/scene/session_kind.h"

#include <cstdint>
#include <initializer_list>

namespace session_kind {

namespace {

// Bit k set: kind k passes. Kinds outside 0 to 12 pass no mask.
constexpr uint32_t Kinds(std::initializer_list<int> kinds) {
  uint32_t mask = 0;
  for (int kind : kinds) mask |= 1u << kind;
  return mask;
}

// The range test has to come first, since shifting by a negative count or by 32 or more is
// undefined. Kind 3 against the list {3, 6} tests 8 & 72 and passes.
bool In(int kind, uint32_t mask) { return kind >= 0 && kind <= kLastKind && (mask & (1u << kind)) != 0; }

}  // namespace

bool IsClient(int kind) { return In(kind, Kinds({4, 5, 6, 8, 10, 11})); }
bool IsClientMatch(int kind) { return In(kind, Kinds({6, 10, 11})); }
bool IsMatch(int kind) { return In(kind, Kinds({3, 6, 9, 10, 11, 12})); }
bool IsHost(int kind) { return In(kind, Kinds({1, 2, 3, 7, 9, 12})); }
bool IsMultiplayer(int kind) { return kind >= 1 && kind <= kLastKind; }
bool IsLoading(int kind) { return In(kind, Kinds({1, 4})); }
bool IsLobby(int kind) { return In(kind, Kinds({7, 8})); }
bool AllowsScriptCommands(int kind) { return In(kind, Kinds({0, 1, 3, 9, 11, 12})); }
bool IsGameRunning(int kind) { return In(kind, Kinds({0, 3, 6, 9, 10, 11, 12})); }
// In answers false out of range, so that case is tested separately. Kind 11 is a client but no
// replica.
bool IsReplica(int kind) { return kind < 0 || kind > kLastKind || In(kind, Kinds({4, 5, 6, 8, 10})); }
bool IsHostingPeers(int kind) { return In(kind, Kinds({3, 7, 9, 12})); }
bool IsConnectedClient(int kind) { return In(kind, Kinds({6, 8, 10, 11})); }
bool IsPlayingClient(int kind) { return In(kind, Kinds({6, 11})); }

}  // namespace session_kind
