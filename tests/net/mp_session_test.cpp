// The owners of a multiplayer session's connections on 127.0.0.1 with a stand-in session and a
// stepped clock: refusals (busy, full, a maximum of two before the first hello, a maximum above
// the slots), the lowest free slot, one host message compressed once for three slots while
// clients send uncompressed, the send budget by method, peers dropped for what they send, the
// join deadline, and the client's side of a lost or unreadable host. Every wait has a deadline.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "baselib/cvar.h"
#include "net/bitstream.h"
#include "net/mp_event.h"
#include "net/mp_events_requests.h"
#include "net/mp_events_session.h"
#include "net/mp_session.h"
#include "net/net_startup.h"
#include "net/netarchive.h"
#include "net/tcp_pools.h"
#include "tests/net/mp_session_fake.h"
#include "tests/support/wait_for.h"

namespace mpsession {
namespace {

using mpfake::FakeSession;
using mpfake::Has;
using testsupport::WaitFor;

// A client with its own stand-in session.
struct Peer {
  // Declared before the client and therefore destroyed after it, because the client is built with
  // this session and reports into it.
  FakeSession session;
  std::unique_ptr<MPClient> client;
};

class MPSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    net_bindip.SetString("127.0.0.1");
    FakeSession::InstallJournalHandlers(true);
    // The pool use before the test is the baseline that TearDown compares with, so use left by
    // something earlier in the process does not count against this test.
    mPools = NetTcpPoolsInUse();
  }
  // Clients go first, then the server, and the pools are compared last, since connections still
  // open would hold their entries. The journal handlers stay in until no owner is left that could
  // run a message.
  void TearDown() override {
    peers.clear();
    server.reset();
    FakeSession::InstallJournalHandlers(false);
    net_bindip.SetString("");
    const NetTcpPoolUse pools = NetTcpPoolsInUse();
    EXPECT_EQ(pools.servers, mPools.servers);
    EXPECT_EQ(pools.links, mPools.links);
    EXPECT_EQ(pools.clients, mPools.clients);
  }

  void StartServer() {
    // Port 0 asks the system for a free port, which is why the tests read the real one back
    // through GetPort. The server works on the fixture's host session, so a test steers it by
    // changing the fields of host.
    server = std::make_unique<MPServer>(0, host);
    ASSERT_TRUE(server->IsListening());
    ASSERT_NE(server->GetPort(), 0);
  }
  // Returns as soon as the client exists, before any connection is made; the caller has to Pump
  // until the outcome shows. Peers are held by pointer, so a returned reference stays valid when
  // later calls grow the vector.
  Peer& Connect() {
    peers.push_back(std::make_unique<Peer>());
    Peer& peer = *peers.back();
    peer.client = std::make_unique<MPClient>(BLString("127.0.0.1"), server->GetPort(), peer.session);
    return peer;
  }
  // Updates the server and every client until `done` holds.
  bool Pump(const std::function<bool()>& done) {
    // The updates run before the condition is asked, so a condition that is simply true still
    // gives one full round. Server and clients are checked for null because tests reset them
    // midway. The result is false when the deadline passes first.
    return WaitFor([&] {
      if (server) server->Update();
      for (auto& peer : peers)
        if (peer->client) peer->client->Update();
      return done();
    });
  }
  // A client that connected and was given a slot; with `join` its player has a name.
  Peer& Join(bool join) {
    // The journal may already hold lines from earlier joins, so a new line is recognised by
    // growth. Waiting for the client's own state as well means both ends have finished connecting.
    const size_t before = host.journal.size();
    Peer& peer = Connect();
    EXPECT_TRUE(Pump([&] { return peer.client->IsConnected() && host.journal.size() > before; }));
    const std::string line = host.journal.back();
    EXPECT_EQ(line.rfind("connected ", 0), 0u) << line;
    // Slots count from 0 and players from 1, since player 0 is the host. The prefix has ten
    // characters, so "connected 2" gives slot 2 and names player 3. Checking the prefix again
    // keeps stoi away from other text after a failed expectation.
    if (join && line.rfind("connected ", 0) == 0) host.named[static_cast<size_t>(std::stoi(line.substr(10)) + 1)] = true;
    return peer;
  }
  static bool Terminated(const Peer& peer) { return Has(peer.session.journal, "terminated"); }

  // Declared before the server, which refers to it, so that it is destroyed later.
  FakeSession host;
  std::unique_ptr<MPServer> server;
  std::vector<std::unique_ptr<Peer>> peers;

 private:
  NetTcpPoolUse mPools;
};

NetBitStream Bytes(size_t count, uint8_t seed) {
  std::vector<uint8_t> bytes(count);
  // A small linear congruential generator with a fixed seed, so a failing run repeats with the
  // same bytes. The unsigned arithmetic wraps by definition, and the top byte is taken because the
  // low bits of such a generator repeat after short periods.
  uint32_t state = seed * 2654435761u + 1;
  for (uint8_t& byte : bytes) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<uint8_t>(state >> 24);
  }
  NetBitStream stream;
  stream.WriteBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return stream;
}

// ---------------------------------------------------------------------------------------------
// Refusals and slots

TEST_F(MPSessionTest, ConnectionsThatMayNotJoinAreRefusedWithTheirReason) {
  struct Row {
    const char* what;
    int kind;
    int maxPlayers;
    int joinedBefore;  // clients connected before (all named unless `helloBefore` is false)
    bool helloBefore;
    const char* reason;
  };
  // The fake's player count includes the host. Three joined clients make 4 of 4, and one client
  // without a name already makes 2 of 2. In the last row 4 players are below the maximum of 6, but
  // the three slots are taken.
  const Row rows[] = {
      {"a fourth client with three joined", 7, 4, 3, true, "ID_MULTIPLAYER_GAMEFULL"},
      {"a client once the match started", 3, 4, 0, true, "ID_MULTIPLAYER_GAMEBUSY"},
      {"a second client at a maximum of 2, before the first said hello", 7, 2, 1, false, "ID_MULTIPLAYER_GAMEFULL"},
      {"a client the player count admits but no slot holds", 7, 6, 3, true, "ID_MULTIPLAYER_GAMEFULL"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The old server must be gone before its session is overwritten, and the clients before that,
    // so that each row starts with fresh connections and default settings.
    peers.clear();
    server.reset();
    host = FakeSession{};
    StartServer();
    for (int i = 0; i < row.joinedBefore; ++i) Join(row.helloBefore);
    // Set only after the earlier clients are in; they join under the default kind and maximum, and
    // the row's values apply to the late one alone.
    host.kind = row.kind;
    host.maxPlayers = row.maxPlayers;
    // Emptied so that a single new line would show that the late client had been given a slot.
    host.journal.clear();
    Peer& late = Connect();
    ASSERT_TRUE(Pump([&] { return Terminated(late); }));
    // Looked up without further waiting, so the reason has to be run by the time the client
    // reports its termination.
    EXPECT_TRUE(Has(late.session.journal, std::string("reason ") + row.reason)) << late.session.journal.size();
    EXPECT_FALSE(late.client->IsConnected());
    // The refused connection never had a slot; the others keep theirs.
    EXPECT_TRUE(host.journal.empty()) << host.journal.front();
    EXPECT_EQ(server->GetPlayerCount(), row.joinedBefore);
    // The bound leaves out the last peer, which is the refused one. With nobody joined before, the
    // loop does not run.
    for (size_t i = 0; i + 1 < peers.size(); ++i) EXPECT_TRUE(peers[i]->client->IsConnected());
  }
}

TEST_F(MPSessionTest, ALeavingPlayersSlotGoesToTheNextClientLowestFirst) {
  StartServer();
  Peer& first = Join(true);
  Peer& second = Join(true);
  Join(true);
  EXPECT_EQ(host.journal, (mpfake::Journal{"connected 0", "connected 1", "connected 2"}));
  // Each client learns its address's peer: the slot's remote port is the client's local one.
  BLString address;
  int port = 0;
  ASSERT_TRUE(server->GetPeerAddress(0, address, port));
  EXPECT_STREQ(address.GetText(), "127.0.0.1");
  EXPECT_GT(port, 0);
  EXPECT_FALSE(server->GetPeerAddress(3, address, port));
  // Players 2 and 1 leave; the next clients take slot 0, then slot 1.
  second.client.reset();
  // The Peer stays in the list with an empty client, which Pump skips. The slots are freed in the
  // order 1, 0, so the expectation below tells lowest first from first freed.
  first.client.reset();
  // The server notices a closed connection during Update, hence the wait. The count drops to 1
  // because the third client keeps slot 2.
  ASSERT_TRUE(Pump([&] { return server->GetPlayerCount() == 1; }));
  EXPECT_FALSE(server->GetPeerAddress(0, address, port)) << "an empty slot has no address";
  host.journal.clear();
  Join(true);
  Join(true);
  EXPECT_EQ(host.journal, (mpfake::Journal{"connected 0", "connected 1"}));
  EXPECT_EQ(server->GetPlayerCount(), 3);
}

// ---------------------------------------------------------------------------------------------
// Compression and the send budget

TEST_F(MPSessionTest, OneHostMessageIsCompressedOnceForEverySlotAndClientsSendPlainMessages) {
  StartServer();
  for (int i = 0; i < 3; ++i) Join(true);
  BLNetArchive message;
  for (int i = 0; i < 40; ++i) {
    auto sync = std::make_unique<Net::MPSyncEvent>();
    // Small, regular values make 40 events of 64 bits each, 2560 bits that compress well.
    sync->mValue = 3 * i;
    Net::WriteSingleEvent(message, std::move(sync));
  }
  // Taken before sending, because SendToSlot compresses the archive itself and the plain bits
  // could not be read from it afterwards.
  const std::string plain = FakeSession::BitsOf(message);
  for (auto& peer : peers) peer->session.received.clear();
  // The same archive goes out three times. The later calls get it already compressed and must send
  // it as it is; a second compression would leave those clients with bits that differ from the
  // plain text.
  for (int slot = 0; slot < 3; ++slot) ASSERT_TRUE(server->SendToSlot(slot, message));
  EXPECT_TRUE(message.IsCompressed());
  EXPECT_LT(message.GetStream().GetBitLength(), plain.size()) << "compressed in place";
  EXPECT_FALSE(server->SendToSlot(-1, message));
  // Every client expands the same message once and reads the host's events.
  ASSERT_TRUE(Pump([&] {
    for (auto& peer : peers)
      if (peer->session.received.empty()) return false;
    return true;
  }));
  for (auto& peer : peers) {
    ASSERT_EQ(peer->session.received.size(), 1u);
    EXPECT_EQ(peer->session.received[0], plain);
    EXPECT_FALSE(Terminated(*peer));
  }
  // A client's message reaches the host exactly as written, compression on or not.
  BLNetArchive request;
  auto chat = std::make_unique<Net::MPReportChatEvent>();
  chat->mText = BLWString(u"hello there");
  Net::WriteSingleEvent(request, std::move(chat));
  ASSERT_TRUE(peers[1]->client->Send(request));
  EXPECT_FALSE(request.IsCompressed());
  ASSERT_TRUE(Pump([&] { return !host.received.empty(); }));
  EXPECT_EQ(host.received[0], FakeSession::BitsOf(request));
  // The second peer sits in slot 1 and is therefore player 2.
  EXPECT_EQ(host.receivedFrom[0], 2);
}

TEST(MPSendBudget, ByMethodInBitsThroughout) {
  using Load = MPServer::LinkLoad;
  struct Row {
    const char* what;
    int method;
    std::vector<Load> links;
    int32_t budget;
  };
  // A load is the link's rate and its pending bytes. Method 1 starts from 64000 bits and takes off
  // eight per pending byte: 9000 bytes give 64000 - 72000 = -8000, and 3000 + 2000 bytes give
  // 64000 - 40000 = 24000. The budget is signed because it can fall below zero.
  const Row rows[] = {
      {"method 0: the smallest rate", 0, {{600000, 0}, {8192, 900}, {524288, 0}}, 8192},
      {"method 0 without a client", 0, {}, 0},
      {"method 1: 9000 bytes pending on one link", 1, {{524288, 9000}, {524288, 0}}, -8000},
      {"method 1: pending bytes of every link", 1, {{524288, 3000}, {524288, 2000}}, 24000},
      {"method 1 without a client", 1, {}, 64000},
      {"method 2", 2, {{4096, 99999}}, 1000000},
      {"an unknown method", 9, {}, 1000000},
  };
  for (const Row& row : rows) EXPECT_EQ(MPServer::ComputeSendBudget(row.method, row.links), row.budget) << row.what;
}

TEST_F(MPSessionTest, TheBudgetReadsTheOccupiedLinks) {
  // Started without probing, so the links keep the transport's default rate.
  host.method = 2;
  StartServer();
  // The method is read again at each budget call, so changing it on the running server is enough
  // to compare the methods on the same links.
  host.method = 0;
  EXPECT_EQ(server->GetSendBudget(), 0) << "no slot occupied";
  Join(true);
  Join(true);
  EXPECT_EQ(server->GetSlot(0)->GetLink()->GetRate(), NetTcpConnection::kDefaultRate);
  EXPECT_EQ(server->GetSendBudget(), static_cast<int32_t>(NetTcpConnection::kDefaultRate));
  host.method = 1;
  EXPECT_EQ(server->GetSendBudget(), 64000) << "nothing pending";
  host.method = 2;
  EXPECT_EQ(server->GetSendBudget(), 1000000);
}

// ---------------------------------------------------------------------------------------------
// Peers dropped for what they send, and the join deadline

TEST_F(MPSessionTest, AClientSendingWhatItMayNotIsDroppedAndTheOtherGoesOn) {
  struct Row {
    const char* what;
    std::function<void(MPClient&)> send;
    bool reasonArrives;  // the transport itself cuts an oversized frame before any reply
  };
  const Row rows[] = {
      {"a host-only event",
       [](MPClient& client) {
         BLNetArchive message;
         auto sync = std::make_unique<Net::MPSyncEvent>();
         sync->mValue = 7;
         Net::WriteSingleEvent(message, std::move(sync));
         client.Send(message);
       },
       true},
      {"random bytes", [](MPClient& client) { client.Send(BLNetArchive(Bytes(300, 5))); }, true},
      {"a frame of 100 KiB", [](MPClient& client) { client.Send(BLNetArchive(Bytes(100u << 10, 9))); }, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    peers.clear();
    server.reset();
    host = FakeSession{};
    StartServer();
    Peer& bad = Join(true);
    Peer& good = Join(true);
    host.journal.clear();
    row.send(*bad.client);
    // Both ends are awaited, since the client may see the cut in a different round from the one in
    // which the host frees slot 0.
    ASSERT_TRUE(Pump([&] { return Terminated(bad) && Has(host.journal, "left 0"); }));
    EXPECT_EQ(Has(bad.session.journal, "reason ID_MULTIPLAYER_CONNECTION_BROKEN"), row.reasonArrives);
    // The other client's messages still arrive and are run.
    BLNetArchive request;
    auto chat = std::make_unique<Net::MPReportChatEvent>();
    chat->mText = BLWString(u"still here");
    Net::WriteSingleEvent(request, std::move(chat));
    // The fake stores a message before running it, so the rejected one may be in this list;
    // without the clear the wait below could end on it.
    host.received.clear();
    ASSERT_TRUE(good.client->Send(request));
    ASSERT_TRUE(Pump([&] { return !host.received.empty(); }));
    EXPECT_EQ(host.receivedFrom.back(), 2);
    EXPECT_FALSE(Terminated(good));
    EXPECT_EQ(server->GetPlayerCount(), 1);
  }
}

TEST_F(MPSessionTest, AConnectionWhosePlayerNeverJoinsIsClosedAfterTenSeconds) {
  StartServer();
  Peer& silent = Join(false);
  Peer& joined = Join(true);
  // The clock moves only when the test sets it, so both clients were accepted at this same time,
  // 100.0.
  const double accepted = host.now;
  host.now = accepted + 9.9;
  ASSERT_TRUE(Pump([&] { return true; }));
  EXPECT_FALSE(Terminated(silent));
  // The server's own count is the firm evidence here, as a client might not have heard of a
  // closure after one round.
  EXPECT_EQ(server->GetPlayerCount(), 2);
  // Exactly ten seconds is already too late: 109.9 still passes, 110.0 closes the slot.
  host.now = accepted + 10.0;
  ASSERT_TRUE(Pump([&] { return Terminated(silent) && server->GetPlayerCount() == 1; }));
  EXPECT_TRUE(Has(silent.session.journal, "reason ID_MULTIPLAYER_CONNECTION_BROKEN"));
  EXPECT_TRUE(Has(host.journal, "left 0"));
  // The joined player's time never runs out.
  host.now = accepted + 1000.0;
  ASSERT_TRUE(Pump([&] { return true; }));
  EXPECT_FALSE(Terminated(joined));
  EXPECT_EQ(server->GetPlayerCount(), 1);
}

// ---------------------------------------------------------------------------------------------
// The client's side

TEST_F(MPSessionTest, AClientLeavesWhenItsHostIsLostUnlessItIsLeavingAlready) {
  for (const bool leaving : {false, true}) {
    SCOPED_TRACE(leaving ? "leaving already" : "playing");
    peers.clear();
    server.reset();
    host = FakeSession{};
    StartServer();
    Peer& peer = Join(true);
    // Set after joining, so the connection itself is made in the normal way and just the loss
    // differs between the two passes.
    peer.session.leaving = leaving;
    server->CloseSlot(0);
    ASSERT_TRUE(Pump([&] { return !peer.client->IsConnected(); }));
    EXPECT_EQ(Terminated(peer), !leaving);
  }
}

TEST_F(MPSessionTest, AClientLeavesOnAHostMessageItCannotReadOrThatItRefuses) {
  struct Row {
    const char* what;
    bool hostCompresses;
    bool clientExpands;
    bool clientRefuses;
    size_t extraBytes;  // bytes after the event
  };
  const Row rows[] = {
      {"a message that does not expand", false, true, false, 0},
      {"a message the session refuses", true, true, true, 0},
      {"a frame above 1 MiB", false, false, false, (1u << 20) + 16},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    peers.clear();
    server.reset();
    host = FakeSession{};
    StartServer();
    Peer& peer = Join(true);
    // Changed once the client is in, so the mismatch touches this message and nothing exchanged
    // while connecting.
    host.compression = row.hostCompresses;
    peer.session.compression = row.clientExpands;
    peer.session.refuse = row.clientRefuses;
    BLNetArchive message;
    auto id = std::make_unique<Net::MPSetClientIdEvent>();
    id->mPlayer = 2;
    Net::WriteSingleEvent(message, std::move(id));
    if (row.extraBytes > 0) {
      const std::vector<uint8_t> bytes(row.extraBytes, 0x5a);
      // The length is given in bits: 1,048,592 bytes become 8,388,736 bits, which still fits an
      // int.
      message.WriteBits(bytes.data(), static_cast<int>(bytes.size() * 8));
    }
    // Sending succeeds in the oversized case too; it is the client's side that gives up on the
    // frame.
    ASSERT_TRUE(server->SendToSlot(0, message));
    ASSERT_TRUE(Pump([&] { return Terminated(peer); }));
    // Only the refused message reached the session; the others never got that far.
    EXPECT_EQ(peer.session.received.size(), row.clientRefuses ? 1u : 0u);
  }
}

TEST_F(MPSessionTest, AClientThatCannotConnectReportsTheFailure) {
  StartServer();
  const uint16_t port = server->GetPort();
  // The port was free a moment ago and now has no listener, so the connection attempt is turned
  // down.
  server.reset();
  // Connect cannot be used here, because it asks the server for its port and the server is gone.
  peers.push_back(std::make_unique<Peer>());
  Peer& peer = *peers.back();
  peer.client = std::make_unique<MPClient>(BLString("127.0.0.1"), port, peer.session);
  ASSERT_TRUE(Pump([&] { return !peer.session.journal.empty(); }));
  EXPECT_EQ(peer.session.journal, (mpfake::Journal{"connect failed"}));
  EXPECT_FALSE(peer.client->IsConnected());
  BLNetArchive message;
  message.WriteInt32(1);
  EXPECT_FALSE(peer.client->Send(message));
}

}  // namespace
}  // namespace mpsession
