// The host's side of a session test's connection without a network: a clock the test steps and a
// link that reads what the session sends and keeps nothing but a count (a test that looks at
// what arrived overrides OnClientMessage).
#pragma once

#include <memory>

#include "game/scene/session_kind.h"
#include "game/session/session_cvars.h"
#include "game/session/session_host.h"
#include "net/mp_session.h"
#include "net/netarchive.h"

namespace sessiontest {

class SteppedHost final : public SessionHost {
 public:
  double GetTimerSeconds() const override { return seconds; }
  double seconds = 500.0;
};

class RawHost : public MPSessionLink {
 public:
  explicit RawHost(const SteppedHost& clock) : mClock(clock) {}
  int GetBandwidthMethod() const override { return 2; }
  bool IsCompressionOn() const override { return zq_netcompression.GetBool(); }
  double GetTime() const override { return mClock.seconds; }
  int GetSessionKind() const override { return session_kind::kHostLobby; }
  int CountPlayers() const override { return 2; }
  int GetMaxPlayers() const override { return 4; }
  bool HasPlayerName(int) const override { return true; }
  void OnPlayerConnected(int) override {}
  void OnPlayerLeft(int) override {}
  bool OnClientMessage(int, std::unique_ptr<BLNetArchive>) override {
    ++messages;
    return true;
  }
  void OnConnectedToHost(bool) override {}
  bool OnHostMessage(std::unique_ptr<BLNetArchive>) override { return true; }
  bool IsLeaving() const override { return false; }
  void OnConnectionTerminated() override {}
  int messages = 0;

 private:
  const SteppedHost& mClock;
};

}  // namespace sessiontest
