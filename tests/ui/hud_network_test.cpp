// The in-game HUD's chat lines and radar pings through the host, in one process on the test's own
// loopback address with a stepped clock: the session hosts a running match of three raw clients
// (Anna 1, Ben 2, Cleo 3) with its HUD's windows on their layouts. A chat line from a client goes
// to every client under the name its player joined with, cleaned of the characters that would
// forge another line; a radar ping from player 2 shows on the host once and reaches every client
// once with the pinging player, and a third ping within a second is not relayed.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "baselib/cvar.h"
#include "game/missions/mission.h"
#include "game/multiplayer/join_check.h"
#include "game/multiplayer/multiplayer_network.h"
#include "game/scene/escene.h"
#include "game/scene/session_kind.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "game/session/session_host.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/ingame_menus.h"
#include "gui/hud/radar.h"
#include "gui/hud/radar_world.h"
#include "net/mp_event.h"
#include "net/mp_events_requests.h"
#include "net/mp_events_session.h"
#include "net/mp_session.h"
#include "net/net_startup.h"
#include "net/netarchive.h"
#include "tests/support/wait_for.h"
#include "tests/ui/ui_layout_fixture.h"
#include "ui/time.h"

namespace hud_network_test {
namespace {

namespace ti = TRVInterface;
using testsupport::WaitFor;

class SteppedHost final : public SessionHost {
 public:
  double GetTimerSeconds() const override { return seconds; }
  double seconds = 500.0;
};

class PlainMission final : public EMission {};

// The session's radar world, its ping sounds counted.
class CountingRadarWorld final : public ti::RadarWorld {
 public:
  void PlayPingSound() override { ++pings; }
  int pings = 0;
};

// A raw client: the chat lines and pings it was sent, as text.
class Peer final : public MPSessionLink {
 public:
  explicit Peer(const SteppedHost& clock) : mClock(clock) {}
  int GetBandwidthMethod() const override { return 2; }
  bool IsCompressionOn() const override { return zq_netcompression.GetBool(); }
  double GetTime() const override { return mClock.seconds; }
  int GetSessionKind() const override { return kind; }
  int CountPlayers() const override { return 1; }
  int GetMaxPlayers() const override { return 4; }
  bool HasPlayerName(int) const override { return true; }
  void OnPlayerConnected(int) override {}
  void OnPlayerLeft(int) override {}
  bool OnClientMessage(int, std::unique_ptr<BLNetArchive> message) override { return OnHostMessage(std::move(message)); }
  void OnConnectedToHost(bool) override {}
  bool IsLeaving() const override { return false; }
  void OnConnectionTerminated() override {}
  bool OnHostMessage(std::unique_ptr<BLNetArchive> message) override {
    while (message->GetStream().GetUnreadBits() >= 32) {
      int32_t type = -1;
      if (message->ReadInt32(type) == 0) return false;
      std::unique_ptr<Net::MPEvent> event = Net::CreateMPEvent(type);
      if (event == nullptr || !event->Read(*message)) return false;
      if (type == Net::MPSetClientIdEvent::kType) clientId = static_cast<const Net::MPSetClientIdEvent&>(*event).mPlayer;
      if (type == Net::MPChatEvent::kType) {
        const auto& chat = static_cast<const Net::MPChatEvent&>(*event);
        lines.push_back(chat.mSenderName.ToNarrow().GetText() + std::string(": ") + chat.mText.ToNarrow().GetText());
      }
      if (type == Net::MPAddRadarPingEvent::kType) {
        const auto& ping = static_cast<const Net::MPAddRadarPingEvent&>(*event);
        pings.push_back(std::to_string(ping.mPlayer) + "@" + std::to_string(static_cast<int>(ping.mX)) + "," +
                        std::to_string(static_cast<int>(ping.mY)));
      }
    }
    return true;
  }

  int kind = session_kind::kClientLobby;
  int clientId = -1;
  std::vector<std::string> lines;
  std::vector<std::string> pings;
  std::unique_ptr<MPClient> client;

 private:
  const SteppedHost& mClock;
};

class HudNetworkTest : public UILayoutFixture {
 protected:
  void SetUp() override {
    UILayoutFixture::SetUp();
    ASSERT_TRUE(ti::InitElementTypes());
    UISetTimeSource(&time);
    time.Set(UIFrameTimes{1.0f, 1.0f});
    net_bindip.SetString("127.0.0.1");
    game_server_port.SetInt(0);
    SetSessionHost(&host);
    MultiplayerNetwork::Install(&network);
    game = std::make_unique<Game>();
    game->SetMission(new PlainMission());  // the session deletes it
    scene = std::make_unique<EScene>(false);
    ti::SetRadarWorld(&radarWorld);
    ASSERT_TRUE(ti::CreateIngameGui());
    ASSERT_NE(ti::gRadar, nullptr);
    ti::gRadar->SetWorldBounds(2000.0f, 2000.0f, 0.0f, 0.0f);
    ASSERT_TRUE(game->StartServer("Host"));
    Join(1, u"Anna");
    Join(2, u"Ben");
    Join(3, u"Cleo");
    game->StartMatch();
    ASSERT_EQ(game->GetSessionKind(), session_kind::kHostMatch);
  }
  void TearDown() override {
    peers.clear();
    ti::DestroyIngameGui();
    ti::DestroyMenus();
    ti::DestroyEndScreen();
    ti::SetRadarWorld(nullptr);
    game.reset();
    network.CloseTransports();
    MultiplayerNetwork::Install(nullptr);
    scene.reset();
    SetSessionHost(nullptr);
    game_server_port.SetInt(58282);
    net_bindip.SetString("");
    UISetTimeSource(nullptr);
    UILayoutFixture::TearDown();
  }

  bool Pump(const std::function<bool()>& done) {
    return WaitFor([&] {
      game->ReceiveNetwork();
      game->SendNetwork();
      for (auto& peer : peers) peer->client->Update();
      return done();
    });
  }
  static void Send(Peer& peer, std::unique_ptr<Net::MPEvent> event) {
    BLNetArchive message;
    Net::WriteSingleEvent(message, std::move(event));
    EXPECT_TRUE(peer.client->Send(message));
  }
  void Join(int player, const char16_t* name) {
    peers.push_back(std::make_unique<Peer>(host));
    Peer& peer = *peers.back();
    peer.client =
        std::make_unique<MPClient>(BLString("127.0.0.1"), static_cast<uint16_t>(network.GetServerPort()), peer);
    ASSERT_TRUE(Pump([&] { return peer.clientId == player; }));
    auto hello = std::make_unique<Net::MPHelloEvent>();
    hello->mPlayerName = BLWString(name);
    const JoinVersion version = JoinVersion::OfProgram();
    hello->mVersionMajor = version.major;
    hello->mVersionMinor = version.minor;
    hello->mVersionType = version.type;
    Send(peer, std::move(hello));
    ASSERT_TRUE(Pump([&] { return game->GetPlayer(player)->HasName(); })) << "player " << player << " joins";
    peer.kind = session_kind::kClientMatch;
  }
  bool EveryPeerHas(size_t lines, size_t pings) const {
    for (const auto& peer : peers)
      if (peer->lines.size() < lines || peer->pings.size() < pings) return false;
    return true;
  }

  UIManualTimeSource time;
  SteppedHost host;
  MultiplayerNetwork network;
  CountingRadarWorld radarWorld;
  std::unique_ptr<Game> game;
  std::unique_ptr<EScene> scene;
  std::vector<std::unique_ptr<Peer>> peers;
};

TEST_F(HudNetworkTest, AChatLineReachesEveryClientUnderItsSendersNameAsPlainText) {
  auto report = std::make_unique<Net::MPReportChatEvent>();
  report->mText = BLWString(u"hi \x1b" u"all\x1c \u00a7(3)x");
  Send(*peers[1], std::move(report));
  ASSERT_TRUE(Pump([&] { return EveryPeerHas(1, 0); }));
  for (const auto& peer : peers) EXPECT_EQ(peer->lines, std::vector<std::string>{"Ben: hi all (3)x"});
}

TEST_F(HudNetworkTest, ARadarPingOfPlayerTwoShowsOnTheHostOnceAndReachesEveryClientOnceWithItsPlayer) {
  const auto ping = [](float x, float y) {
    auto event = std::make_unique<Net::MPReportRadarPingEvent>();
    event->mX = x;
    event->mY = y;
    return event;
  };
  Send(*peers[1], ping(100.0f, 200.0f));
  ASSERT_TRUE(Pump([&] { return EveryPeerHas(0, 1); }));
  EXPECT_EQ(radarWorld.pings, 1) << "shown on the host";
  // A second later: one outside the map is dropped, and of two more the second is the third
  // request within that second, not relayed.
  host.seconds += 1.5;
  Send(*peers[1], ping(5000.0f, 200.0f));
  Send(*peers[1], ping(300.0f, 400.0f));
  Send(*peers[1], ping(500.0f, 600.0f));
  // Ben's aim report afterwards shows that his pings were executed; what the host relays then
  // goes out with its next message.
  auto aim = std::make_unique<Net::MPReportCommandPosEvent>();
  aim->mPosition = {9.0f, 0.0f, 0.0f};
  Send(*peers[1], std::move(aim));
  ASSERT_TRUE(Pump([&] { return game->GetPlayerCommandPosition(2).x == 9.0f && EveryPeerHas(0, 2); }));
  int rounds = 0;
  ASSERT_TRUE(Pump([&] { return ++rounds == 3; }));
  for (const auto& peer : peers) EXPECT_EQ(peer->pings, (std::vector<std::string>{"2@100,200", "2@300,400"}));
  EXPECT_EQ(radarWorld.pings, 2);
}

}  // namespace
}  // namespace hud_network_test
