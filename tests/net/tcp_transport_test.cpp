// The TCP server, its links and the client on the test's own 127.0.0.x: connecting by address
// and by name, messages both ways, the link limit, refusals, closure order, stopping with live
// links, a port held by another server, a closed port, and many connections in a row. Every wait
// has a deadline.
#include <dirent.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "baselib/cvar.h"
#include "net/bitstream.h"
#include "net/net_address.h"
#include "net/net_startup.h"
#include "net/tcp_pools.h"
#include "net/tcp_transport.h"
#include "tests/support/wait_for.h"

namespace nettcpserver {
namespace {

using testsupport::WaitFor;

// The threads of this process.
int ThreadCount() {
  int count = 0;
  // On Linux this directory holds one entry per thread of the process, and the dot test leaves out
  // "." and "..". If it cannot be opened the count stays 0.
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (const dirent* entry = readdir(tasks)) count += entry->d_name[0] != '.' ? 1 : 0;
    closedir(tasks);
  }
  return count;
}

// The bytes go in with no length and no terminator, so "hello" makes a stream of 40 bits and an
// empty text makes an empty message.
NetBitStream Text(const std::string& text) {
  NetBitStream message;
  message.WriteBytes(text.data(), static_cast<uint32_t>(text.size()));
  return message;
}

// The length comes from the stream itself, since Text writes none: 40 bits give 5 characters.
std::string TextOf(NetBitStream& message) {
  std::string text(message.GetBitLength() / 8, '\0');
  message.ReadBytes(text.data(), static_cast<uint32_t>(text.size()));
  return text;
}

// What happened, in order, as short lines ("link 2: hello", "closed 2").
using Journal = std::vector<std::string>;

// Writes what one accepted link receives into the shared journal, under the number ServerRecorder
// gave that link. It holds the journal by reference, so the journal must outlive it.
class LinkRecorder final : public NetTcpLinkListener {
 public:
  LinkRecorder(Journal& journal, int number) : mJournal(journal), mNumber(number) {}
  void OnReceive(NetBitStream& message, uint32_t sequence) override {
    // The tests compare these lines as exact text: the first message on link 1, "hello", reads
    // "link 1 #0: hello". A change of format here has to be made in the expected journals too.
    mJournal.push_back("link " + std::to_string(mNumber) + " #" + std::to_string(sequence) + ": " + TextOf(message));
  }

 private:
  Journal& mJournal;
  int mNumber;
};

// Numbers the links it accepts from 1; refuses them, with a message, when asked to.
class ServerRecorder final : public NetTcpServerListener {
 public:
  explicit ServerRecorder(Journal& journal) : mJournal(journal) {}
  void OnAccept(NetTcpLink* link) override {
    const int number = ++accepted;
    // The id leads back to the number when the link closes. The entry stays after the closure; if
    // an id comes round again, the next accept overwrites it.
    numbers[link->GetId()] = number;
    links[number] = link;
    mJournal.push_back("accept " + std::to_string(number));
    // A refused link gets its message first and is closed after it, with no listener set. It is
    // still in `links` at this point and leaves through OnLinkClosed like an accepted one.
    if (refuse) {
      const NetBitStream refusal = Text("full");
      link->Send(&refusal);
      link->Close();
      return;
    }
    // The recorder is owned here and stays until this object goes, even after its link has closed.
    // Holding it by unique_ptr keeps its address fixed while the vector grows, which matters
    // because the link is given the raw pointer.
    recorders.push_back(std::make_unique<LinkRecorder>(mJournal, number));
    link->SetListener(recorders.back().get(), rate);
  }
  void OnLinkClosed(NetTcpLink* link) override {
    const int number = numbers[link->GetId()];
    // Drops the pointer as the closure is reported, so `links` lists live links and a test can
    // check that it is empty after a stop.
    links.erase(number);
    ++closed;
    mJournal.push_back("closed " + std::to_string(number));
  }
  // This and `rate` are read inside OnAccept, so a test sets them before the connection it wants
  // them to affect. A rate of 0 leaves the link at its default rate.
  bool refuse = false;
  uint32_t rate = 0;
  int accepted = 0;
  int closed = 0;
  std::map<int64_t, int> numbers;
  std::map<int, NetTcpLink*> links;  // the live ones by number
  std::vector<std::unique_ptr<LinkRecorder>> recorders;

 private:
  Journal& mJournal;
};

class ClientRecorder final : public NetTcpClientListener {
 public:
  ClientRecorder(Journal& journal, std::string name) : mJournal(journal), mName(std::move(name)) {}
  void OnConnected(bool success) override {
    mJournal.push_back(mName + (success ? " connected" : " failed"));
    connected = success;
    // Set on success and on failure alike, so a test can wait for the outcome itself when it
    // expects the connection to fail.
    answered = true;
  }
  void OnReceive(NetBitStream& message, uint32_t sequence) override {
    mJournal.push_back(mName + " #" + std::to_string(sequence) + ": " + TextOf(message));
  }
  void OnDisconnected() override {
    mJournal.push_back(mName + " disconnected");
    disconnected = true;
  }
  bool answered = false;
  bool connected = false;
  bool disconnected = false;

 private:
  Journal& mJournal;
  std::string mName;
};

// A resolver that knows one name, the test's own address.
class OwnNameResolver final : public NetResolver {
 public:
  explicit OwnNameResolver(uint32_t own) : mOwn(own) {}
  bool Resolve(const char* host, uint32_t& address) override {
    // An unknown name returns false and leaves `address` as it was; Connect is expected to fail on
    // it and leave the client idle.
    if (std::string(host) != "host.test") return false;
    address = mOwn;
    return true;
  }
  bool ReverseLookup(uint32_t, BLString&) override { return false; }

 private:
  uint32_t mOwn;
};

class TcpTransportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Gives a last part from 2 to 251: process 1003 has remainder 3 and uses 127.0.0.5. Test
    // processes running side by side thus mostly get different loopback addresses.
    own = "127.0.0." + std::to_string(2 + getpid() % 250);
    net_bindip.SetString(own.c_str());
    resolver = std::make_unique<OwnNameResolver>(NetAddress(own.c_str()).GetAddress());
    NetSetResolver(resolver.get());
    // The counts before the test takes anything. TearDown compares with these and not with zero,
    // so what was already in use does not fail the test.
    mPools = NetTcpPoolsInUse();
    mBlocks = BLNetBlockPool::InUse();
  }
  void TearDown() override {
    // Clients and server must be gone before the pools are counted, or they would still show as in
    // use.
    clients.clear();
    server.reset();
    // The resolver object dies with the fixture, after TearDown, so the global pointer to it is
    // withdrawn first.
    NetSetResolver(nullptr);
    net_bindip.SetString("");
    // Everything taken went back.
    const NetTcpPoolUse pools = NetTcpPoolsInUse();
    EXPECT_EQ(pools.servers, mPools.servers);
    EXPECT_EQ(pools.links, mPools.links);
    EXPECT_EQ(pools.clients, mPools.clients);
    EXPECT_EQ(pools.sendTasks, mPools.sendTasks);
    EXPECT_EQ(pools.sendRequests, mPools.sendRequests);
    EXPECT_EQ(pools.receivedItems, mPools.receivedItems);
    EXPECT_EQ(BLNetBlockPool::InUse(), mBlocks);
  }

  // A started server on a port of the system's choice.
  void StartServer(bool probe, size_t maxLinks) {
    server = NetTcpServer::Create();
    // A failed ASSERT here leaves this helper and not the test that called it.
    ASSERT_TRUE(server->Start(0, &serverListener, probe, maxLinks));
    port = server->GetPort();
    ASSERT_NE(port, 0);
  }

  // Uses the fixture's `port`, so that must be set first, normally by StartServer. The reference
  // stays good while more clients are added, because the vector holds owning pointers; it ends
  // when `clients` is cleared.
  NetTcpClient& AddClient(const char* host, ClientRecorder& listener, bool probe = false) {
    clients.push_back(NetTcpClient::Create());
    // True means that the attempt has begun. Whether it succeeds is told to the listener later,
    // while Pump polls.
    EXPECT_TRUE(clients.back()->Connect(host, port, &listener, probe, 0));
    return *clients.back();
  }

  // Updates the server and polls every client until `done` holds.
  bool Pump(const std::function<bool()>& done) {
    // The condition is tested after a full round of server and clients. The results of Update and
    // Poll are ignored, so pumping goes on with a stopped server or an idle client, as several
    // tests need.
    return WaitFor([&] {
      if (server) server->Update(0.0f);
      for (auto& client : clients) client->Poll(0.0f);
      return done();
    });
  }

  std::string own;
  std::unique_ptr<OwnNameResolver> resolver;
  // Declared before `serverListener`, which binds a reference to it: members are built in this
  // order and destroyed in reverse.
  Journal journal;
  ServerRecorder serverListener{journal};
  NetTcpServerPtr server;
  std::vector<NetTcpClientPtr> clients;
  uint16_t port = 0;

 private:
  NetTcpPoolUse mPools;
  size_t mBlocks = 0;
};

TEST_F(TcpTransportTest, AClientConnectsByNameAndBothSidesExchangeMessages) {
  serverListener.rate = 1000000;
  StartServer(false, 0);
  ClientRecorder listener(journal, "client");
  NetTcpClient& client = AddClient("host.test", listener);
  // Waits for both sides, since the client's success and the server's accept are separate events
  // and may come in either order.
  ASSERT_TRUE(Pump([&] { return listener.connected && serverListener.accepted == 1; }));
  NetTcpLink* link = serverListener.links.at(1);
  EXPECT_EQ(link->GetServer(), server.get());
  EXPECT_GE(link->GetId(), 0);
  EXPECT_EQ(link->GetRate(), 1000000u);  // the rate SetListener gave
  EXPECT_EQ(client.GetRate(), NetTcpConnection::kDefaultRate);
  EXPECT_EQ(client.GetState(), NetTcpClient::kConnected);

  // The link sees the client's end, and the client the link's.
  NetTcpAddressInfo atLink;
  NetTcpAddressInfo atClient;
  ASSERT_TRUE(link->GetAddress(atLink));
  ASSERT_TRUE(client.GetAddress(atClient));
  EXPECT_STREQ(atLink.localAddress.GetText(), own.c_str());
  EXPECT_EQ(atLink.localPort, port);
  EXPECT_STREQ(atLink.remoteAddress.GetText(), atClient.localAddress.GetText());
  EXPECT_EQ(atLink.remotePort, atClient.localPort);
  EXPECT_STREQ(atClient.remoteAddress.GetText(), own.c_str());
  EXPECT_EQ(atClient.remotePort, port);

  const NetBitStream hello = Text("hello");
  const NetBitStream again = Text("again");
  const NetBitStream welcome = Text("welcome");
  ASSERT_TRUE(client.Send(&hello));
  ASSERT_TRUE(client.Send(&again));
  ASSERT_TRUE(link->Send(&welcome));
  // Five lines: the accept, the client's connection and the three messages.
  ASSERT_TRUE(Pump([&] { return journal.size() == 5; }));
  // Skips the accept and connection lines. The two directions are independent, so the messages are
  // looked for by count and not at fixed places.
  const Journal heard(journal.begin() + 2, journal.end());
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "link 1 #0: hello"), 1);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "link 1 #1: again"), 1);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "client #0: welcome"), 1);
}

TEST_F(TcpTransportTest, EachProbingSideMeasuresItsRoundTrip) {
  StartServer(true, 0);
  ClientRecorder listener(journal, "client");
  NetTcpClient& client = AddClient(own.c_str(), listener, true);
  ASSERT_TRUE(Pump([&] { return listener.connected && serverListener.accepted == 1; }));
  NetTcpLink* link = serverListener.links.at(1);
  // Both ends were started with probing on, and the wait lasts until the two have a value above
  // zero.
  EXPECT_TRUE(Pump([&] { return link->GetRoundTrip() > 0.0f && client.GetRoundTrip() > 0.0f; }));
}

TEST_F(TcpTransportTest, SendRefusesEmptyMessagesAndAClientStillConnecting) {
  StartServer(false, 0);
  ClientRecorder listener(journal, "client");
  NetTcpClient& client = AddClient(own.c_str(), listener);
  const NetBitStream empty;
  const NetBitStream one = Text("x");
  // Not polled yet: still connecting.
  EXPECT_EQ(client.GetState(), NetTcpClient::kConnecting);
  EXPECT_FALSE(client.Send(&one));
  ASSERT_TRUE(Pump([&] { return listener.connected && serverListener.accepted == 1; }));
  NetTcpLink* link = serverListener.links.at(1);
  EXPECT_EQ(link->GetRate(), NetTcpConnection::kDefaultRate);  // SetListener with rate 0
  // A null listener is refused as a whole: the 5000 that came with it must not change the rate
  // either.
  EXPECT_FALSE(link->SetListener(nullptr, 5000));
  EXPECT_EQ(link->GetRate(), NetTcpConnection::kDefaultRate);
  EXPECT_FALSE(client.Send(&empty));
  EXPECT_FALSE(client.Send(nullptr));
  EXPECT_FALSE(link->Send(&empty));
  EXPECT_FALSE(link->Send(nullptr));
  // Nothing went out: the first message to arrive on either side is numbered 0.
  ASSERT_TRUE(client.Send(&one));
  ASSERT_TRUE(link->Send(&one));
  // Four lines: accept, connection and one message each way. Both messages must carry #0, which
  // shows that the refused sends used up no sequence number.
  ASSERT_TRUE(Pump([&] { return journal.size() == 4; }));
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "link 1 #0: x"), 1);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "client #0: x"), 1);
}

TEST_F(TcpTransportTest, StartAndConnectRefuseWhatTheyCannotDo) {
  NetTcpServerPtr idle = NetTcpServer::Create();
  EXPECT_FALSE(idle->Start(0, nullptr, false, 0));
  EXPECT_FALSE(idle->IsStarted());
  EXPECT_FALSE(idle->Update(0.0f));
  StartServer(false, 0);
  // Starting a running server again reports success, and the tests below go on using it.
  EXPECT_TRUE(server->Start(port, &serverListener, false, 0));  // already started
  NetTcpClientPtr client = NetTcpClient::Create();
  ClientRecorder listener(journal, "client");
  EXPECT_FALSE(client->Connect(own.c_str(), port, nullptr, false, 0));
  EXPECT_FALSE(client->Connect("unknown.test", port, &listener, false, 0));
  EXPECT_EQ(client->GetState(), NetTcpClient::kIdle);
  EXPECT_FALSE(client->Poll(0.0f));
  ASSERT_TRUE(client->Connect(own.c_str(), port, &listener, false, 0));
  EXPECT_FALSE(client->Connect(own.c_str(), port, &listener, false, 0));  // not idle
  client.reset();
  // Neither the refused calls nor dropping a client that was still connecting may reach a
  // listener. The server was not updated here, so it has no accept to report.
  EXPECT_TRUE(journal.empty());
}

TEST_F(TcpTransportTest, WithOneLinkAllowedTheSecondClientWaitsUntilTheFirstCloses) {
  StartServer(false, 1);
  ClientRecorder first(journal, "first");
  ClientRecorder second(journal, "second");
  AddClient(own.c_str(), first);
  ASSERT_TRUE(Pump([&] { return first.connected && serverListener.accepted == 1; }));
  AddClient(own.c_str(), second);
  // The system completes the connection from its backlog; the server does not take it.
  ASSERT_TRUE(Pump([&] { return second.connected; }));
  const NetBitStream early = Text("early");
  ASSERT_TRUE(clients[1]->Send(&early));
  // Updates the server without polling the clients, fifty chances to take the waiting connection.
  // With one link allowed and in use, the count has to stay at 1.
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(server->Update(0.0f));
  EXPECT_EQ(serverListener.accepted, 1);
  journal.clear();
  clients[0]->Close();
  // The count is tested first, so back() is not reached until the journal has lines again after
  // the clear.
  ASSERT_TRUE(Pump([&] { return serverListener.accepted == 2 && journal.back() == "link 2 #0: early"; }));
  // The whole order is fixed: Close reports to the first client before the server is pumped, and
  // link 1 has to be reported closed before its place goes to the second. The early message waited
  // in the connection and arrives as #0.
  EXPECT_EQ(journal, (Journal{"first disconnected", "closed 1", "accept 2", "link 2 #0: early"}));
}

TEST_F(TcpTransportTest, APeerThatSendsThreeAndClosesIsHeardOutBeforeTheClosure) {
  StartServer(false, 0);
  ClientRecorder listener(journal, "client");
  NetTcpClient& client = AddClient(own.c_str(), listener);
  ASSERT_TRUE(Pump([&] { return listener.connected && serverListener.accepted == 1; }));
  // The client sends three and closes: Close drains to its own closure.
  journal.clear();
  for (const char* text : {"one", "two", "three"}) {
    const NetBitStream message = Text(text);
    ASSERT_TRUE(client.Send(&message));
  }
  client.Close();
  EXPECT_EQ(client.GetState(), NetTcpClient::kIdle);
  ASSERT_TRUE(Pump([&] { return serverListener.closed == 1; }));
  // The client's line stands first because Close reports before it returns, while the server hears
  // the three messages in the pumping that follows.
  EXPECT_EQ(journal, (Journal{"client disconnected", "link 1 #0: one", "link 1 #1: two", "link 1 #2: three",
                              "closed 1"}));

  // A link sends three and closes.
  journal.clear();
  // The same recorder serves the second connection, and the wait below would end too early on the
  // old flag.
  listener.disconnected = false;
  ASSERT_TRUE(client.Connect(own.c_str(), port, &listener, false, 0));
  // Asks the client for its state, because `listener.connected` is still true from the first
  // connection.
  ASSERT_TRUE(Pump([&] { return serverListener.accepted == 2 && client.GetState() == NetTcpClient::kConnected; }));
  NetTcpLink* link = serverListener.links.at(2);
  for (const char* text : {"one", "two", "three"}) {
    const NetBitStream message = Text(text);
    ASSERT_TRUE(link->Send(&message));
  }
  link->Close();
  ASSERT_TRUE(Pump([&] { return listener.disconnected && serverListener.closed == 2; }));
  const Journal heard(journal.begin() + 2, journal.end());
  const Journal atClient = [&] {
    Journal lines;
    for (const std::string& line : heard) {
      // rfind with position 0 tests for a prefix. Sorting out the client's lines is needed because
      // "closed 2" may fall anywhere among them.
      if (line.rfind("client", 0) == 0) lines.push_back(line);
    }
    return lines;
  }();
  EXPECT_EQ(atClient, (Journal{"client #0: one", "client #1: two", "client #2: three", "client disconnected"}));
  EXPECT_EQ(client.GetState(), NetTcpClient::kIdle);
}

TEST_F(TcpTransportTest, StopWithTwoLiveLinksReportsBothAndEndsTheWorker) {
  StartServer(true, 0);
  ClientRecorder first(journal, "first");
  ClientRecorder second(journal, "second");
  AddClient(own.c_str(), first);
  AddClient(own.c_str(), second);
  ASSERT_TRUE(Pump([&] { return first.connected && second.connected && serverListener.accepted == 2; }));
  // Taken with both links live. One thread fewer after Stop means that one worker served the two
  // links and that it has ended by the time Stop returns.
  const int threads = ThreadCount();
  server->Stop();
  // Nothing is pumped in between: Stop itself must report the closures before it returns.
  EXPECT_EQ(serverListener.closed, 2);
  EXPECT_TRUE(serverListener.links.empty());
  EXPECT_EQ(ThreadCount(), threads - 1);
  EXPECT_FALSE(server->IsStarted());
  EXPECT_EQ(server->GetSocket(), -1);
  server->Stop();  // nothing more
  ASSERT_TRUE(Pump([&] { return first.disconnected && second.disconnected; }));
}

TEST_F(TcpTransportTest, APortHeldByAnotherServerRefusesStartUntilItStops) {
  StartServer(false, 0);
  // Declared before `other`, so it outlives the server that holds a pointer to it.
  ServerRecorder otherListener(journal);
  NetTcpServerPtr other = NetTcpServer::Create();
  // Both servers bind to the address in net_bindip, so the same port collides.
  EXPECT_FALSE(other->Start(port, &otherListener, false, 0));
  EXPECT_FALSE(other->IsStarted());
  EXPECT_EQ(other->GetSocket(), -1);
  // With a connection made, the port's old connection lingers after the stop; the new server
  // binds all the same.
  ClientRecorder listener(journal, "client");
  AddClient(own.c_str(), listener);
  ASSERT_TRUE(Pump([&] { return listener.connected && serverListener.accepted == 1; }));
  server->Stop();
  ASSERT_TRUE(Pump([&] { return listener.disconnected; }));
  ASSERT_TRUE(other->Start(port, &otherListener, false, 0));
  EXPECT_EQ(other->GetPort(), port);
}

TEST_F(TcpTransportTest, AClosedPortAndARefusingListenerAreReported) {
  // A port nobody listens on.
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  NetBindAddress(0).ToSockAddr(address);
  socklen_t size = sizeof(address);
  ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ASSERT_EQ(getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size), 0);
  close(probe);
  port = NetAddress(address).GetPort();
  ClientRecorder lonely(journal, "lonely");
  NetTcpClient& client = AddClient(own.c_str(), lonely);
  // Waits for an answer of either kind, as `connected` is expected to stay false.
  ASSERT_TRUE(Pump([&] { return lonely.answered; }));
  EXPECT_FALSE(lonely.connected);
  EXPECT_EQ(client.GetState(), NetTcpClient::kIdle);
  EXPECT_FALSE(client.Poll(0.0f));

  // A listener that refuses: the client hears the refusal, then the end; the link is reported.
  journal.clear();
  // Set before the server starts, so that the first accept already refuses.
  serverListener.refuse = true;
  StartServer(false, 0);
  ClientRecorder refused(journal, "refused");
  AddClient(own.c_str(), refused);
  ASSERT_TRUE(Pump([&] { return refused.disconnected && serverListener.closed == 1; }));
  const Journal atClient = [&] {
    Journal lines;
    for (const std::string& line : journal) {
      if (line.rfind("refused", 0) == 0) lines.push_back(line);
    }
    return lines;
  }();
  EXPECT_EQ(atClient, (Journal{"refused connected", "refused #0: full", "refused disconnected"}));
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "closed 1"), 1);
}

TEST_F(TcpTransportTest, ManyConnectionsInARowLeaveNothingHandedOut) {
  StartServer(true, 0);
  // Counted with the server's worker running. The same number after 200 connections shows that
  // none of them left a thread behind.
  const int threads = ThreadCount();
  const NetBitStream message = Text("cycle");
  // The index doubles as the number of accepts and closures expected so far. Even rounds connect
  // with probing, odd ones without.
  for (int i = 1; i <= 200; ++i) {
    ClientRecorder listener(journal, "client");
    AddClient(own.c_str(), listener, i % 2 == 0);
    ASSERT_TRUE(Pump([&] { return listener.connected && serverListener.accepted == i; })) << i;
    ASSERT_TRUE(clients.back()->Send(&message));
    // Must happen inside the round, since the client holds a pointer to `listener`, which ends
    // with it.
    clients.clear();  // closes and gives the client back
    ASSERT_TRUE(Pump([&] { return serverListener.closed == i; })) << i;
  }
  EXPECT_EQ(ThreadCount(), threads);
  EXPECT_EQ(NetTcpPoolsInUse().clients, 0u);
  EXPECT_EQ(server->GetLinkCount(), 0u);
  // The links went back to their pool as their sockets closed.
  EXPECT_TRUE(Pump([&] { return NetTcpPoolsInUse().links == 0; }));
}

}  // namespace
}  // namespace nettcpserver
