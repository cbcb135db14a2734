// The query socket, the matchmaking service with a fake game and the master-server client against
// a fake master server, all on the test's own 127.0.0.x with an injected clock. Every wait has a
// deadline.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "baselib/cvar.h"
#include "net/bitstream.h"
#include "net/master_server_client.h"
#include "net/matchmaking.h"
#include "net/net_address.h"
#include "net/net_clock.h"
#include "net/net_startup.h"
#include "net/property_set.h"
#include "net/tcp_transport.h"
#include "net/udp_socket.h"
#include "tests/support/recording_console.h"
#include "tests/support/wait_for.h"

namespace matchmaking {
namespace {

using testsupport::WaitFor;

// Time stands still until a test writes `now`, so an elapsed time is exactly what the test added:
// 100.0 plus 0.25 reads as 0.25 seconds later.
class StepClock final : public NetClock {
 public:
  double Seconds() const override { return now; }
  double now = 100.0;
};

// A text that does not parse fails the test but still returns the set, since a helper with a
// return value cannot use ASSERT. Callers often pass `Set(...).get()` straight into a call; the
// temporary owner lives until that full statement ends.
NetPropertySetPtr Set(const char* text) {
  NetPropertySetPtr set = NetPropertySet::Acquire();
  EXPECT_TRUE(set->Parse(text)) << text;
  return set;
}

// The text form lists pairs in key order, not in the order they were written: "game=x;again=1"
// comes back as "again=1;game=x". Expected strings in these tests must be written sorted.
std::string Text(const NetPropertySet& set) { return set.ToString().GetText(); }

// Records what a socket hands its listener and answers queries with the texts it is given.
class Recorder final : public NetUdpListener {
 public:
  void OnReply(const char* sender, const NetPropertySet& answer, float seconds) override {
    replies.push_back(Text(answer));
    senders.emplace_back(sender);
    lastSeconds = seconds;
  }
  // Runs inside the socket's Receive, so `answers` must be filled before the answerer is pumped.
  // With no answers the query is recorded and no reply is produced.
  void OnQuery(const char* sender, const NetPropertySet& query, std::vector<NetPropertySetPtr>& out) override {
    queries.push_back(Text(query));
    senders.emplace_back(sender);
    for (const std::string& text : answers) out.push_back(Set(text.c_str()));
  }
  std::vector<std::string> replies;
  std::vector<std::string> queries;
  std::vector<std::string> senders;
  std::vector<std::string> answers;
  // Negative until the first reply, which tells "no reply yet" apart from a measured zero.
  float lastSeconds = -1.0f;
};

// A plain UDP socket on the test's address that sends hand-made datagrams.
class RawSender {
 public:
  explicit RawSender(const NetAddress& own) {
    mSocket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    NetAddress(own).ToSockAddr(address);
    EXPECT_EQ(bind(mSocket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
  }
  ~RawSender() { close(mSocket); }
  // The destructor closes the descriptor, so a copy would close the same number twice, possibly
  // hitting a descriptor opened in between.
  RawSender(const RawSender&) = delete;
  RawSender& operator=(const RawSender&) = delete;
  // `to` is taken by value because the port is written into it; the caller's address stays
  // unchanged.
  void Send(NetAddress to, uint16_t port, const std::string& bytes) const {
    to.SetPort(port);
    sockaddr_in address{};
    to.ToSockAddr(address);
    EXPECT_EQ(sendto(mSocket, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&address), sizeof(address)),
              static_cast<ssize_t>(bytes.size()));
  }

 private:
  int mSocket = -1;
};

// Builds the four-byte header by hand, high byte first: Datagram(7, 6, "next=1") starts with 00 07
// 00 06. The braces make a string from four chars, so zero bytes survive where a C string would
// end.
std::string Datagram(uint16_t id, uint16_t kind, const std::string& payload) {
  return std::string{static_cast<char>(id >> 8), static_cast<char>(id & 0xFF), static_cast<char>(kind >> 8),
                     static_cast<char>(kind & 0xFF)} +
         payload;
}

class OwnAddressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last number runs from 2 to 251, which avoids .0, .1 and .255. Process 1234 gives 1234 %
    // 250 = 234 and so 127.0.0.236. Test processes running side by side thus tend not to receive
    // each other's datagrams.
    own = "127.0.0." + std::to_string(2 + getpid() % 250);
    net_bindip.SetString(own.c_str());
    net_lanqueryaddr.SetString(own.c_str());
  }
  // The two cvars are global and outlive the fixture, so they are emptied for the tests that
  // follow in the same process.
  void TearDown() override {
    net_bindip.SetString("");
    net_lanqueryaddr.SetString("");
  }
  NetAddress OwnAddress() const { return NetAddress(own.c_str()); }
  std::string own;
};

// ---------------------------------------------------------------------------------------------
// The query socket

class UdpSocketTest : public OwnAddressTest {
 protected:
  void SetUp() override {
    OwnAddressTest::SetUp();
    asker = NetUdpSocket::Create();
    answerer = NetUdpSocket::Create();
    // The asker alone runs on the stepped clock, because it is the side whose reply times are
    // checked.
    asker->SetClock(&clock);
    ASSERT_TRUE(asker->OpenAnyPort(&askerLog, false));
    ASSERT_TRUE(answerer->OpenAnyPort(&answererLog, false));
  }
  void TearDown() override {
    asker.reset();
    answerer.reset();
    OwnAddressTest::TearDown();
  }
  // Receives on `socket` until `done` holds.
  static bool Pump(NetUdpSocket& socket, const std::function<bool()>& done) {
    // The two outcomes differ: a Receive that returns false fails the test at once, while a
    // condition that never holds makes this return false and leaves the verdict to the caller.
    return WaitFor([&] {
      EXPECT_TRUE(socket.Receive());
      return done();
    });
  }
  // One query from the asker answered by the answerer; true when the asker took the reply.
  bool Ask(const char* text, bool keepId) {
    // Both counts are taken before sending, so a second Ask in the same test waits for its own
    // query and reply and is not satisfied by the earlier ones.
    const size_t replies = askerLog.replies.size();
    const size_t queries = answererLog.queries.size();
    if (!asker->Send(answerer->GetPort(), Set(text).get(), own.c_str(), keepId)) return false;
    // The answerer has to run first, since its reply is produced while it receives the query.
    // Pumping the asker before that would wait for a reply nobody has sent.
    if (!Pump(*answerer, [&] { return answererLog.queries.size() > queries; })) return false;
    return Pump(*asker, [&] { return askerLog.replies.size() > replies; });
  }

  // The clock and the logs are declared before the sockets that point to them, so they are
  // destroyed after them.
  StepClock clock;
  Recorder askerLog;
  Recorder answererLog;
  NetUdpSocketPtr asker;
  NetUdpSocketPtr answerer;
};

TEST_F(UdpSocketTest, FreshAndKeptQueryIdsBothGetTheirRepliesAccepted) {
  answererLog.answers = {"name=host"};
  ASSERT_TRUE(Ask("game=x", false));
  const uint16_t id = asker->GetQueryId();
  // With `keepId` true the second query goes out under the first one's id, and its reply has to be
  // matched against that same id.
  ASSERT_TRUE(Ask("game=x;again=1", true));
  EXPECT_EQ(asker->GetQueryId(), id);
  EXPECT_EQ(answererLog.queries, (std::vector<std::string>{"game=x", "again=1;game=x"}));
  EXPECT_EQ(askerLog.replies, (std::vector<std::string>{"name=host", "name=host"}));
  EXPECT_EQ(askerLog.senders.front(), own);
}

TEST_F(UdpSocketTest, AnEmptyAddressGoesToTheLanQueryAddress) {
  // SetUp pointed net_lanqueryaddr at the test's own address, so the empty address reaches the
  // answerer and the query stays on the loopback.
  ASSERT_TRUE(asker->Send(answerer->GetPort(), Set("game=x").get(), "", false));
  EXPECT_TRUE(Pump(*answerer, [&] { return !answererLog.queries.empty(); }));
}

TEST_F(UdpSocketTest, TheSecondsOfAReplyCountFromTheLastSend) {
  answererLog.answers = {"a=1"};
  ASSERT_TRUE(asker->Send(answerer->GetPort(), Set("game=x").get(), own.c_str(), false));
  ASSERT_TRUE(Pump(*answerer, [&] { return !answererLog.queries.empty(); }));
  // The clock moves after the reply was sent but before the asker reads it, so the 0.25 covers
  // send to receipt. 100.25 - 100 is exact in binary.
  clock.now += 0.25;
  ASSERT_TRUE(Pump(*asker, [&] { return !askerLog.replies.empty(); }));
  EXPECT_FLOAT_EQ(askerLog.lastSeconds, 0.25f);
}

// Hand-made datagrams; each one is followed by a good query, which must still arrive: a bad
// datagram costs exactly itself.
TEST_F(UdpSocketTest, EachDatagramIsReadAsItsHeaderSays) {
  // `queries` and `replies` are what the datagram itself must produce; the good query sent after
  // it is removed before comparing.
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> queries;
    std::vector<std::string> replies;
  };
  const std::string fourteen = "game=x;abc=123";  // 14 bytes
  // The second header field holds the payload length, with the top bit 0x8000 marking a reply:
  // 0x8000 | 14 is 0x800E. The 3000-byte case has a truthful length (2 + 2998), so its size alone
  // is what gets it refused. Likewise "a=1", a NUL and "b=22" make the announced 8 bytes, leaving
  // the NUL as the sole reason.
  const std::vector<Case> cases = {
      {"reply kind", Datagram(0, 0x8000 | 14, fourteen), {}, {"abc=123;game=x"}},
      {"query kind", Datagram(0, 0x000E, fourteen), {"abc=123;game=x"}, {}},
      {"length 3000", Datagram(0, 3000, "a=" + std::string(2998, 'a')), {}, {}},
      {"two bytes", std::string("\x00\x01", 2), {}, {}},
      {"longer than announced", Datagram(0, 6, fourteen), {}, {}},
      {"shorter than announced", Datagram(0, 20, fourteen), {}, {}},
      {"not a property set", Datagram(0, 3, "abc"), {}, {}},
      {"a NUL inside", Datagram(0, 8, std::string("a=1\0b=22", 8)), {}, {}},
  };
  const RawSender raw(OwnAddress());
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Assigning a fresh value empties the log but keeps the object in place, which matters because
    // the socket holds a pointer to it.
    answererLog = Recorder();
    raw.Send(OwnAddress(), answerer->GetPort(), test.bytes);
    // Serves as an end marker: once "next=1" is recorded, the datagram before it has been handled,
    // so an empty log really means "refused" and not "not yet arrived".
    raw.Send(OwnAddress(), answerer->GetPort(), Datagram(7, 6, "next=1"));
    ASSERT_TRUE(Pump(*answerer, [&] { return !answererLog.queries.empty() && answererLog.queries.back() == "next=1"; }));
    answererLog.queries.pop_back();
    EXPECT_EQ(answererLog.queries, test.queries);
    EXPECT_EQ(answererLog.replies, test.replies);
  }
}

TEST_F(UdpSocketTest, TextLimitsOfQueriesAndReplies) {
  const std::string big(2048 - 2, 'v');  // "k=" + 2046 characters: 2048 bytes
  // A query of 2048 bytes is already too long, while the 2047 bytes further down (2 for "k=" plus
  // 2045) are accepted. The reply limit lies one byte higher.
  EXPECT_FALSE(asker->Send(answerer->GetPort(), Set(("k=" + big).c_str()).get(), own.c_str(), false));
  // An empty set, port 0 and a null query are each refused by the return value, with nothing sent.
  EXPECT_FALSE(asker->Send(answerer->GetPort(), NetPropertySet::Acquire().get(), own.c_str(), false));
  EXPECT_FALSE(asker->Send(0, Set("a=1").get(), own.c_str(), false));
  EXPECT_FALSE(asker->Send(answerer->GetPort(), nullptr, own.c_str(), false));
  // A reply of exactly 2048 bytes still goes out.
  answererLog.answers = {"k=" + big};
  ASSERT_TRUE(Ask(("k=" + big.substr(1)).c_str(), false));
  EXPECT_EQ(askerLog.replies.back().size(), 2048u);
}

TEST_F(UdpSocketTest, RepliesGoOutLastFirst) {
  // The listener hands over r=1 before r=2, yet the asker must see r=2 first, because the socket
  // sends the list from its end.
  answererLog.answers = {"r=1", "r=2"};
  ASSERT_TRUE(asker->Send(answerer->GetPort(), Set("game=x").get(), own.c_str(), false));
  ASSERT_TRUE(Pump(*answerer, [&] { return !answererLog.queries.empty(); }));
  ASSERT_TRUE(Pump(*asker, [&] { return askerLog.replies.size() == 2; }));
  EXPECT_EQ(askerLog.replies, (std::vector<std::string>{"r=2", "r=1"}));
}

TEST_F(UdpSocketTest, AReplyToAnOlderQueryIsIgnored) {
  answererLog.answers = {"r=old"};
  ASSERT_TRUE(asker->Send(answerer->GetPort(), Set("game=x").get(), own.c_str(), false));
  ASSERT_TRUE(Pump(*answerer, [&] { return answererLog.queries.size() == 1; }));
  // The old reply now waits at the asker. A new search draws until its id differs; every answer
  // but the one to the last draw carries a stale id.
  answererLog.answers = {"r=new"};
  // Ids are drawn, so a new one may equal the old by chance, and then the stale reply would be
  // accepted. If the old id is 5 and the draws are 5 and 9, the loop sends twice and `sent` ends
  // at 3, counting the first query.
  const uint16_t old = asker->GetQueryId();
  size_t sent = 1;
  do {
    ASSERT_TRUE(asker->Send(answerer->GetPort(), Set("game=y").get(), own.c_str(), false));
    ++sent;
  } while (asker->GetQueryId() == old);
  // All queries are answered before the asker reads anything, so the stale replies stand in its
  // queue ahead of the good one. Were one accepted, it would show up first in the list.
  ASSERT_TRUE(Pump(*answerer, [&] { return answererLog.queries.size() == sent; }));
  ASSERT_TRUE(Pump(*asker, [&] { return !askerLog.replies.empty(); }));
  EXPECT_EQ(askerLog.replies, (std::vector<std::string>{"r=new"}));
}

TEST_F(UdpSocketTest, OpeningAndClosing) {
  NetUdpSocketPtr socket = NetUdpSocket::Create();
  // Before a successful open each call reports failure by returning false: port 0, a missing
  // listener, receiving and sending.
  EXPECT_FALSE(socket->Open(0, &askerLog, false));
  EXPECT_FALSE(socket->OpenAnyPort(nullptr, false));
  EXPECT_FALSE(socket->Receive());
  EXPECT_FALSE(socket->Send(1234, Set("a=1").get(), own.c_str(), false));
  ASSERT_TRUE(socket->OpenAnyPort(&askerLog, false));
  const uint16_t port = socket->GetPort();
  // Opening an open socket succeeds and changes nothing; the port must stay, since peers may
  // already know it.
  EXPECT_TRUE(socket->OpenAnyPort(&askerLog, false));
  EXPECT_EQ(socket->GetPort(), port);
  // Sending draws a query id, which gives the check for id 0 after Close something to reset.
  ASSERT_TRUE(socket->Send(answerer->GetPort(), Set("a=1").get(), own.c_str(), false));
  socket->Close();
  EXPECT_EQ(socket->GetSocket(), -1);
  EXPECT_EQ(socket->GetQueryId(), 0);
  EXPECT_EQ(socket->GetPort(), 0);
}

// ---------------------------------------------------------------------------------------------
// The matchmaking service

// The game as the service sees it: a host lobby with its screen open, a master server at
// 127.0.0.200.
class FakeHost final : public MatchmakingHost {
 public:
  FakeHost() {
    inputs.serverName = "Station";
    inputs.serverPort = 4321;
    inputs.playerNames = {"Anna", "Ben"};
    inputs.gameMode = 2;
    inputs.mod = "mymod";
    inputs.nation = "de";
    inputs.versionMajor = "1";
    inputs.versionMinor = "3";
    inputs.versionType = "r";
    inputs.playerCount = 2;
    inputs.maxPlayers = 4;
    inputs.map = "Harbour";
  }
  int GetSessionKind() const override { return kind; }
  bool IsLobbyScreenOpen() const override { return lobbyOpen; }
  // Fills `out` even when it returns false, so the caller has to go by the return value and not by
  // the contents.
  bool GetDescriptionInputs(MatchmakingDescriptionInputs& out) const override {
    out = inputs;
    return hasTcpHost;
  }
  std::string GetLocalMod() const override { return inputs.mod; }
  std::string GetMasterServerAddress() const override { return master; }
  void AddServer(const MatchmakingServer& server) override { servers.push_back(server); }
  double GetGameTime() const override { return now; }
  // Joins address and query into one string and reports success without sending, so a test can
  // compare whole calls.
  bool SendDirectQuery(const char* address, const NetPropertySet& query) override {
    directQueries.push_back(std::string(address) + " " + Text(query));
    return true;
  }

  int kind = kHostLobby;
  bool lobbyOpen = true;
  bool hasTcpHost = true;
  MatchmakingDescriptionInputs inputs;
  std::string master = "127.0.0.200";
  std::vector<MatchmakingServer> servers;
  std::vector<std::string> directQueries;
  double now = 50.0;
};

// The services built in the tests keep using `host`, so a test can change its fields between calls
// and the next call sees them.
class MatchmakingTest : public OwnAddressTest {
 protected:
  // The number of answers to one query from `sender`.
  size_t Answers(MatchmakingService& service, const char* sender, const char* query = "game=TVPELAN") {
    std::vector<NetPropertySetPtr> replies;
    service.OnQuery(sender, *Set(query), replies);
    return replies.size();
  }
  FakeHost host;
};

TEST_F(MatchmakingTest, TheDescriptionCarriesTheThirteenKeys) {
  MatchmakingService service(host, 0);
  NetPropertySetPtr description = service.BuildServerDescription();
  ASSERT_NE(description, nullptr);
  // The literal is split before "Anna" because a hex escape takes in every hex digit that follows:
  // \x1bA would be read as one larger number. The pairs stand in key order.
  EXPECT_EQ(Text(*description),
            "game_mode=2;map=Harbour;maxpl=4;mod=mymod;nation=de;numpl=2;password=0;"
            "players=\xA7(10)\x1b"
            "Anna\x1c\xA7(-1)\x1b, Ben;server_name=Station;server_port=4321;vmaj=1;vmin=3;vtype=r");
  // Names cannot carry markup or break the text form; without a TCP host there is none.
  host.inputs.playerNames = {"A\xA7(3)n\x1bna", "B;e=n"};
  host.inputs.password = true;
  // The description is built anew from the host on each call, so the changed names and password
  // show without a new service.
  description = service.BuildServerDescription();
  BLString value;
  // Markup and the separators ';' and '=' are dropped from names, not escaped: "B;e=n" becomes
  // "Ben". Left in, they would split the value into false pairs when the text is parsed.
  ASSERT_TRUE(description->Get("players", value));
  EXPECT_STREQ(value.GetText(), "\xA7(10)\x1b"
                                "Anna\x1c\xA7(-1)\x1b, Ben");
  ASSERT_TRUE(description->Get("password", value));
  EXPECT_STREQ(value.GetText(), "1");
  host.hasTcpHost = false;
  EXPECT_EQ(service.BuildServerDescription(), nullptr);
}

TEST_F(MatchmakingTest, OnlyAnOpenLobbyAnswersThisGamesQuery) {
  struct Case {
    const char* name;
    int kind;
    bool lobbyOpen;
    bool hasTcpHost;
    const char* query;
    size_t answers;
  };
  const Case cases[] = {
      {"host lobby", MatchmakingHost::kHostLobby, true, true, "game=TVPELAN", 1},
      {"client lobby", MatchmakingHost::kClientLobby, true, true, "game=TVPELAN", 1},
      {"more pairs", MatchmakingHost::kHostLobby, true, true, "game=TVPELAN;mod=x;lang=de", 1},
      {"lobby screen closed", MatchmakingHost::kHostLobby, false, true, "game=TVPELAN", 0},
      {"game running", 3, true, true, "game=TVPELAN", 0},
      {"other letter case", MatchmakingHost::kHostLobby, true, true, "game=tvpelan", 0},
      {"no game key", MatchmakingHost::kHostLobby, true, true, "mod=x", 0},
      {"no TCP host", MatchmakingHost::kHostLobby, true, false, "game=TVPELAN", 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Each case needs its own service: all use the same sender at the same game time, so a shared
    // one would refuse later cases by its one-second limit.
    MatchmakingService service(host, 0);
    host.kind = test.kind;
    host.lobbyOpen = test.lobbyOpen;
    host.hasTcpHost = test.hasTcpHost;
    EXPECT_EQ(Answers(service, "127.0.0.9", test.query), test.answers);
  }
}

TEST_F(MatchmakingTest, EachSourceIsAnsweredAtMostOnceASecond) {
  MatchmakingService service(host, 0);
  size_t answers = 0;
  for (int i = 0; i < 1000; ++i) answers += Answers(service, "127.0.0.9");
  EXPECT_EQ(answers, 1u);
  EXPECT_EQ(Answers(service, "127.0.0.10"), 1u);
  // The limit opens at a full second: at 50.999 the source is still refused, at 51.0 it is
  // answered. The refused query at 50.999 does not restart the wait, and another address has a
  // limit of its own.
  host.now += 0.999;
  EXPECT_EQ(Answers(service, "127.0.0.9"), 0u);
  host.now += 0.001;
  EXPECT_EQ(Answers(service, "127.0.0.9"), 1u);
}

TEST_F(MatchmakingTest, AHostAnswersASearchOverTheSocket) {
  MatchmakingService hosting(host, 0);
  // A second host object keeps the two sides apart. Both have the mod "mymod", without which the
  // searcher would not list the answer.
  FakeHost searcher;
  MatchmakingService searching(searcher, 0);
  ASSERT_TRUE(hosting.IsOpen());
  ASSERT_TRUE(searching.Send(hosting.GetSocket().GetPort(), Set("game=TVPELAN").get(), "", false));
  // Both services are updated in each round because neither runs on its own: one reads the query
  // and answers, the other reads that answer and lists it.
  ASSERT_TRUE(WaitFor([&] {
    hosting.Update();
    searching.Update();
    return !searcher.servers.empty();
  }));
  const MatchmakingServer& server = searcher.servers.front();
  EXPECT_EQ(server.address, own);
  EXPECT_EQ(server.serverName, "Station");
  EXPECT_EQ(server.gameMode, 2);
  EXPECT_EQ(server.players, "Anna, Ben") << "the host's name markup shows as nothing";
  EXPECT_EQ(server.nation, "de");
  EXPECT_EQ(server.playerCount, 2);
  EXPECT_EQ(server.maxPlayers, 4);
  EXPECT_EQ(server.map, "Harbour");
  EXPECT_FALSE(server.password);
  EXPECT_FALSE(server.running);
}

TEST_F(MatchmakingTest, AnswersAreListedByModificationWithTheirPing) {
  struct Case {
    const char* name;
    const char* answer;
    const char* localMod;
    float seconds;
    bool listed;
    int ping;
  };
  // The ping is the reply time in whole milliseconds, rounded to the nearest: 0.0234 s gives 23
  // and 0.0236 s gives 24. A running game gets -1 whatever the time. An answer without "mod"
  // counts as the base game and matches an empty local mod.
  const Case cases[] = {
      {"mod in other letter case", "mod=MyMod;server_name=a", "mymod", 0.01f, true, 10},
      {"other mod", "mod=other;server_name=a", "mymod", 0.01f, false, 0},
      {"base game against a mod", "server_name=a", "mymod", 0.01f, false, 0},
      {"base game", "server_name=a", "", 0.01f, true, 10},
      {"running", "run=1;server_name=a", "", 0.01f, true, -1},
      {"rounded down", "server_name=a", "", 0.0234f, true, 23},
      {"rounded up", "server_name=a", "", 0.0236f, true, 24},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    host.servers.clear();
    host.inputs.mod = test.localMod;
    MatchmakingService service(host, 0);
    service.OnReply("127.0.0.9", *Set(test.answer), test.seconds);
    ASSERT_EQ(host.servers.size(), test.listed ? 1u : 0u);
    if (test.listed) {
      EXPECT_EQ(host.servers.front().ping, test.ping);
    }
  }
}

TEST_F(MatchmakingTest, OnlyTheMasterServerNamesOtherHosts) {
  MatchmakingService service(host, 0);
  host.inputs.mod = "";
  // A list entry of the master server becomes a direct query; the host's own answer counts its
  // ping from that query.
  service.OnReply("127.0.0.200", *Set("inet=1;server_addr=127.0.0.77"), 0.5f);
  EXPECT_EQ(host.directQueries, (std::vector<std::string>{"127.0.0.77 game=TVPELAN"}));
  EXPECT_EQ(service.GetPendingCount(), 1u);
  // The repeated entry is queried again, which is why two direct queries are counted below, but
  // the host remains a single pending entry.
  service.OnReply("127.0.0.200", *Set("inet=1;server_addr=127.0.0.77"), 0.5f);
  EXPECT_EQ(service.GetPendingCount(), 1u);
  // The ping comes from game time since the direct query, 0.042 s or 42 ms. The 0.9 s passed by
  // the socket must not be used, as it counts from another send.
  host.now += 0.042;
  service.OnReply("127.0.0.77", *Set("server_name=far"), 0.9f);
  ASSERT_EQ(host.servers.size(), 1u);
  EXPECT_EQ(host.servers.back().address, "127.0.0.77");
  EXPECT_EQ(host.servers.back().ping, 42);
  // From anyone else "inet" is ignored and the sender's own address is listed.
  service.OnReply("127.0.0.66", *Set("inet=1;server_addr=10.1.2.3;server_name=forged"), 0.01f);
  EXPECT_EQ(host.directQueries.size(), 2u);
  ASSERT_EQ(host.servers.size(), 2u);
  EXPECT_EQ(host.servers.back().address, "127.0.0.66");
  // A new search forgets the pending hosts.
  ASSERT_TRUE(service.Send(9, Set("game=TVPELAN").get(), own.c_str(), false));
  EXPECT_EQ(service.GetPendingCount(), 0u);
  // Without a configured master server nobody names other hosts.
  host.master = "";
  service.OnReply("127.0.0.200", *Set("inet=1;server_addr=127.0.0.78"), 0.5f);
  EXPECT_EQ(service.GetPendingCount(), 0u);
  EXPECT_EQ(host.servers.back().address, "127.0.0.200");
}

// Names the master server "master.test" and counts the look-ups.
class CountingResolver final : public NetResolver {
 public:
  bool Resolve(const char* name, uint32_t& address) override {
    // Counted before the name is checked, so a look-up that fails shows in the total as well.
    ++lookups;
    if (std::string(name) != "master.test") return false;
    address = NetAddress("127.0.0.200").GetAddress();
    return true;
  }
  bool ReverseLookup(uint32_t, BLString&) override { return false; }
  int lookups = 0;
};

TEST_F(MatchmakingTest, AMasterServerNameIsLookedUpOnceAndServerAddressesMustBeDotted) {
  CountingResolver resolver;
  NetSetResolver(&resolver);
  host.master = "master.test";
  MatchmakingService service(host, 0);
  for (int i = 0; i < 50; ++i) service.OnReply("127.0.0.200", *Set("inet=1;server_addr=127.0.0.77"), 0.5f);
  // A name in "server_addr" is never looked up: the master server's own address is queried.
  service.OnReply("127.0.0.200", *Set("inet=1;server_addr=far.test"), 0.5f);
  // The resolver is installed globally but lives on this test's stack, so it is taken out before
  // the function ends, and ahead of the checks.
  NetSetResolver(nullptr);
  // One look-up covers two rules: the master's name is resolved once for 51 messages, and
  // "far.test" is not resolved at all, which would have made it two.
  EXPECT_EQ(resolver.lookups, 1);
  EXPECT_EQ(host.directQueries.size(), 51u);
  EXPECT_EQ(host.directQueries.back(), "127.0.0.200 game=TVPELAN");
}

TEST_F(MatchmakingTest, AnswersAreCleanedAndTheListsBounded) {
  host.inputs.mod = "";
  MatchmakingService service(host, 0);
  const std::string longName(100, 'n');
  const std::string longPlayers(300, 'p');
  // Control characters, DEL and markup are removed from inside the values. "\x7f" and "e" are
  // separate literals because e is a hex digit and would join the escape.
  service.OnReply("127.0.0.9",
                  *Set(("server_name=" + longName + ";players=" + longPlayers + ";map=Ha\x01rb\xA7(5)our;nation=d\x7f" "e").c_str()),
                  0.01f);
  ASSERT_EQ(host.servers.size(), 1u);
  EXPECT_EQ(host.servers.front().serverName, longName.substr(0, 64));
  EXPECT_EQ(host.servers.front().players, longPlayers.substr(0, 256));
  EXPECT_EQ(host.servers.front().map, "Harbour");
  EXPECT_EQ(host.servers.front().nation, "de");
  // 256 hosts are listed and 256 queried directly per search; the listed ones still update.
  for (int i = 0; i < 300; ++i) {
    const std::string address = "10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250);
    service.OnReply(address.c_str(), *Set("server_name=x"), 0.01f);
    service.OnReply("127.0.0.200", *Set(("inet=1;server_addr=" + address).c_str()), 0.01f);
  }
  EXPECT_EQ(host.servers.size(), 256u);
  EXPECT_EQ(service.GetPendingCount(), 256u);
  // The list is full, but this sender is already in it, so its answer still goes through. The fake
  // host appends each call, hence the update appears as the last entry.
  service.OnReply("127.0.0.9", *Set("server_name=again"), 0.01f);
  EXPECT_EQ(host.servers.back().serverName, "again");
}

// ---------------------------------------------------------------------------------------------
// The master-server client

int gNotices = 0;
// Kept at file level because the notice hook is a plain function pointer and cannot carry a
// fixture with it.
std::string gNoticeText;
void CountNotice(const char* textId) {
  ++gNotices;
  gNoticeText = textId;
}

// Keeps every frame a link receives as bytes.
class FrameLog final : public NetTcpLinkListener {
 public:
  void OnReceive(NetBitStream& message, uint32_t) override {
    // The length is counted in bits, so it is divided by 8 to size the buffer; a 44-byte payload
    // reports 352 bits.
    std::string bytes(message.GetBitLength() / 8, '\0');
    message.ReadBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    frames.push_back(bytes);
  }
  std::vector<std::string> frames;
};

class FakeMaster final : public NetTcpServerListener {
 public:
  void OnAccept(NetTcpLink* link) override {
    // Every link writes into the same log, so frame numbers continue across a reconnect: the first
    // frame of a second connection can be frames[1].
    link->SetListener(&log, 0);
    links.push_back(link);
  }
  // Dropping the link here keeps `links` free of pointers to closed links and lets a test wait for
  // exactly one live connection.
  void OnLinkClosed(NetTcpLink* link) override { std::erase(links, link); }
  FrameLog log;
  std::vector<NetTcpLink*> links;
};

class MasterServerTest : public OwnAddressTest {
 protected:
  void SetUp() override {
    OwnAddressTest::SetUp();
    previousConsole = BLGetConsole();
    BLSetConsole(&console);
    // The counter is global, so notices from an earlier test would otherwise be counted in this
    // one.
    gNotices = 0;
    MasterServerClient::SetNoticeHook(&CountNotice);
  }
  // The hook and the console are put back while the fixture's own console still exists, so nothing
  // global is left pointing into a destroyed object.
  void TearDown() override {
    MasterServerClient::SetNoticeHook(nullptr);
    BLSetConsole(previousConsole);
    OwnAddressTest::TearDown();
  }
  uint16_t StartMaster() {
    server = NetTcpServer::Create();
    EXPECT_TRUE(server->Start(0, &master, false, 0));
    return server->GetPort();
  }
  // Updates both sides until `done` holds.
  bool Pump(MasterServerClient& client, const std::function<bool()>& done) {
    return WaitFor([&] {
      // `server` is null once a test has shut the master down; then the client alone is updated.
      if (server) server->Update(0.0f);
      client.Update();
      return done();
    });
  }

  testsupport::RecordingConsole console;
  BLConsole* previousConsole = nullptr;
  StepClock clock;
  // Declared before `server`, which holds a pointer to it as listener, so the server is destroyed
  // first.
  FakeMaster master;
  NetTcpServerPtr server;
};

TEST_F(MasterServerTest, TheFirstMessageCarriesTheWholeDescriptionLaterOnlyChanges) {
  MasterServerClient client(own, StartMaster(), clock);
  // Both sides are awaited because a TCP client can be connected before the server has accepted
  // the link.
  ASSERT_TRUE(Pump(client, [&] { return client.IsConnected() && !master.links.empty(); }));
  EXPECT_TRUE(console.Printed("connected to master server"));
  // 40 bytes of text: a 44-byte payload led by its length, low byte first.
  NetPropertySetPtr description = Set("map=Harbour;numpl=1;server_name=Station1");
  ASSERT_EQ(description->ToString().GetLength(), 40);
  client.AdvertiseChanges(*description);
  ASSERT_TRUE(Pump(client, [&] { return master.log.frames.size() == 1; }));
  const std::string first = master.log.frames[0];
  ASSERT_EQ(first.size(), 44u);
  // The 40 text bytes are 0x28. The explicit size 4 keeps the three zero bytes, at the first of
  // which a C string would end.
  EXPECT_EQ(first.substr(0, 4), std::string("\x28\0\0\0", 4));
  EXPECT_EQ(first.substr(4), "map=Harbour;numpl=1;server_name=Station1");
  EXPECT_TRUE(console.Printed("advertising game info: map=Harbour;numpl=1;server_name=Station1"));
  // Nothing changed: nothing is sent. One pair changed: only it.
  client.AdvertiseChanges(*description);
  description->Set("numpl", "2");
  client.AdvertiseChanges(*description);
  // Frames arrive in order on one connection, so had the unchanged description been sent, it would
  // stand here as the second frame and fail the comparison below.
  ASSERT_TRUE(Pump(client, [&] { return master.log.frames.size() == 2; }));
  EXPECT_EQ(master.log.frames[1].substr(4), "numpl=2");
  // Whatever the master server sends is ignored.
  NetBitStream noise;
  noise.WriteBytes("garbage", 7);
  ASSERT_EQ(master.links.size(), 1u);
  ASSERT_TRUE(master.links.front()->Send(&noise));
  description->Set("map", "Dock");
  client.AdvertiseChanges(*description);
  ASSERT_TRUE(Pump(client, [&] { return master.log.frames.size() == 3; }));
  EXPECT_EQ(master.log.frames[2].substr(4), "map=Dock");
  EXPECT_TRUE(client.IsConnected());
  EXPECT_EQ(gNotices, 0);
}

TEST_F(MasterServerTest, AnUnreachableMasterIsNoticedOnceAndTriedEvery15Seconds) {
  // A port on the test's address that nothing listens on any more.
  const uint16_t port = StartMaster();
  server.reset();
  MasterServerClient client(own, port, clock);
  for (int attempt = 1; attempt <= 3; ++attempt) {
    SCOPED_TRACE(attempt);
    // The clock stands still while pumping, so no further attempt comes due and the count stops at
    // exactly one failure per round.
    ASSERT_TRUE(Pump(client, [&] { return console.Count("failed connecting to master server") == attempt; }));
    EXPECT_TRUE(client.IsReconnectPending());
    EXPECT_EQ(gNotices, 1);
    EXPECT_EQ(gNoticeText, MasterServerClient::kCannotConnect);
    EXPECT_FALSE(client.Advertise(*Set("a=1")));
    // Checks both sides of the wait: after 14.9 s the retry is still pending, after 15.0 s the
    // update starts a new attempt and clears the flag. That attempt's failure is what the next
    // round waits for.
    clock.now += 14.9;
    client.Update();
    EXPECT_TRUE(client.IsReconnectPending());
    clock.now += 0.1;
    client.Update();
    EXPECT_FALSE(client.IsReconnectPending());
  }
}

TEST_F(MasterServerTest, ALostConnectionIsTriedAgainAndStartsAfresh) {
  const uint16_t port = StartMaster();
  MasterServerClient client(own, port, clock);
  ASSERT_TRUE(Pump(client, [&] { return client.IsConnected() && !master.links.empty(); }));
  NetPropertySetPtr description = Set("numpl=1;server_name=Station");
  client.AdvertiseChanges(*description);
  ASSERT_TRUE(Pump(client, [&] { return master.log.frames.size() == 1; }));
  master.links.front()->Close();
  ASSERT_TRUE(Pump(client, [&] { return console.Printed("connection to master server closed"); }));
  EXPECT_FALSE(client.IsConnected());
  // Changes made meanwhile wait; the new connection gets the whole description.
  description->Set("numpl", "2");
  // Offered while disconnected, this change must not be noted as sent; otherwise the next
  // connection would leave out pairs the master has never received.
  client.AdvertiseChanges(*description);
  clock.now += 15.0;
  ASSERT_TRUE(Pump(client, [&] { return client.IsConnected() && master.links.size() == 1; }));
  client.AdvertiseChanges(*description);
  ASSERT_TRUE(Pump(client, [&] { return master.log.frames.size() == 2; }));
  // "server_name" did not change but is sent again, since the new connection knows nothing of what
  // the old one carried.
  EXPECT_EQ(master.log.frames[1].substr(4), "numpl=2;server_name=Station");
  EXPECT_EQ(gNotices, 0);
}

TEST_F(MasterServerTest, WithoutAMasterServerNothingIsSent) {
  // An empty address switches the client off: Update starts no attempt and schedules no retry, and
  // the console stays silent.
  MasterServerClient client("", 54322, clock);
  client.Update();
  EXPECT_FALSE(client.IsConnected());
  EXPECT_FALSE(client.IsReconnectPending());
  EXPECT_FALSE(client.Advertise(*Set("a=1")));
  EXPECT_FALSE(console.PrintedAnything());
}

}  // namespace
}  // namespace matchmaking
