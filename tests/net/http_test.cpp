// The HTTP request layer and the version query against a fake HTTP service on the test's own
// loopback address (net_bindip). The service answers a script of connections and ends by itself;
// the layer's deadlines run on a clock the test moves.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "baselib/cvar.h"
#include "net/http_request.h"
#include "net/net_address.h"
#include "net/net_startup.h"
#include "net/version_query.h"
#include "tests/support/fake_http_service.h"
#include "tests/support/recording_console.h"

namespace httptest {
namespace {

using Reply = testsupport::FakeHttpReply;
using FakeService = testsupport::FakeHttpService;

// Time for the layer stands still unless a test writes `now`, so its deadlines can't fire on a
// slow machine. The fixture hands the layer this object's address, so the clock has to outlive
// every Update.
class TestClock final : public NetClock {
 public:
  double Seconds() const override { return now; }
  double now = 1000.0;
};

// A resolver that knows one name; nothing is looked up for real.
class FakeResolver final : public NetResolver {
 public:
  // Compares the whole text, so the layer must have cut off any port first: "service.test:8080"
  // would fail here. A match yields the loopback address chosen in SetUp, where the fake service
  // listens; a miss leaves `address` untouched.
  bool Resolve(const char* host, uint32_t& address) override {
    if (std::string(host) != "service.test") return false;
    address = NetBindAddress(0).GetAddress();
    return true;
  }
  bool ReverseLookup(uint32_t, BLString&) override { return false; }
};

// Answer for the first of a request's two connections, the HEAD. The layer sends its GET only
// after a 200 here, so scripts put this in front of each body they want read.
const std::string kHeadOk = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n";

// Members are destroyed in reverse order of declaration, so `layer` goes before the `clock` and
// `resolver` it works with. Keep those two declared above it.
class HttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    own = "127.0.0." + std::to_string(2 + getpid() % 250);
    // Has to be set before a test calls Unreachable or resolves a name, since both ask
    // NetBindAddress for the address.
    net_bindip.SetString(own.c_str());
    NetSetResolver(&resolver);
    previousConsole = BLGetConsole();
    BLSetConsole(&console);
    layer.SetClock(&clock);
  }
  void TearDown() override {
    for (int held : heldSockets) close(held);
    // The console and the resolver are members of the fixture but installed globally. Both must be
    // taken out here, before the fixture is destroyed, or the globals would point to dead objects.
    BLSetConsole(previousConsole);
    NetSetResolver(nullptr);
    net_bindip.SetString("");
  }
  // Updates the layer, without moving the clock, until the request is done (or a generous number
  // of rounds for a loaded machine has passed).
  void Pump() {
    // With a sleep of 1 ms a round, this gives the service's thread at least 20 seconds of real
    // time. Giving up reports nothing, so callers check IsDone or the result themselves.
    for (int i = 0; i < 20000 && !layer.IsDone(); ++i) {
      layer.Update();
      if (!layer.IsDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // An address of the test's own on which nothing listens: a socket bound to it and not listening
  // keeps the port from every other socket until the test ends, and refuses connections.
  std::string Unreachable() {
    const int held = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    // The port stays 0 from the initialization, which lets the system pick a free one at bind;
    // getsockname then reads back which port it was.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = NetBindAddress(0).GetAddress();
    socklen_t length = sizeof address;
    // ASSERT macros need a function returning void, so a failed step is handed back as an address
    // with port 0 instead.
    if (held < 0) return "0.0.0.0:0";
    // Recorded before bind is tried, so TearDown closes the socket even when a later step fails.
    heldSockets.push_back(held);
    if (bind(held, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(held, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return "0.0.0.0:0";
    return own + ":" + std::to_string(ntohs(address.sin_port));
  }

  std::string own;
  std::vector<int> heldSockets;
  FakeResolver resolver;
  TestClock clock;
  GDurOzoLayer layer;
  testsupport::RecordingConsole console;
  BLConsole* previousConsole = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Requests and answers

struct BodyCase {
  const char* name;
  // The raw bytes sent on the GET connection, with or without a status line. A std::string is
  // needed because one case holds a NUL byte.
  std::string getReply;
  // True when the body has a known code and a colon, so NACK is valid too; `accepted` is true for
  // ACK alone.
  bool valid;
  bool accepted;
  // Expected text after the first colon, empty for an invalid body. Null skips the comparison, as
  // in the 1023-byte case.
  const char* answer;
  const char* line;  // printed with the host; null when none
};

TEST_F(HttpTest, BodiesAreReadAsCodeColonAndData) {
  // The size cases sit on both sides of the limit: "ACK:" plus 1019 characters is 1023 bytes and
  // is read, while one more makes 1024 and is a data error. The NUL case passes its length of 9
  // explicitly, because a plain literal would end at the NUL; the answer stops there, at "1".
  const BodyCase cases[] = {
      {"ack", "ACK:2,1", true, true, "2,1", nullptr},
      {"nack", "NACK:no", true, false, "no", nullptr},
      {"empty data", "ACK:", true, true, "", nullptr},
      {"colon in data", "ACK:host:28900", true, true, "host:28900", nullptr},
      {"other code", "OK:2", false, false, "", "transfer error (illegal return code)"},
      {"lower-case code", "ack:2", false, false, "", "transfer error (illegal return code)"},
      {"no colon", "ACK 2,1", false, false, "", "transfer error (illegal return data)"},
      {"no body", "", false, false, "", "transfer error (data)"},
      {"status line and headers", "HTTP/1.0 200 OK\r\nContent-Length: 7\r\n\r\nACK:3,4", true, true, "3,4", nullptr},
      {"status line with bare line feeds", "HTTP/1.1 200 OK\nServer: x\n\nNACK:old", true, false, "old", nullptr},
      {"status line not 200", "HTTP/1.0 500 Internal\r\n\r\nACK:2,1", false, false, "", "file not found"},
      {"status line without body", "HTTP/1.0 200 OK\r\nServer: x\r\n", false, false, "", "transfer error (data)"},
      {"text after a NUL", std::string("ACK:1\0ACK", 9), true, true, "1", nullptr},
      {"1023 bytes", "ACK:" + std::string(1019, 'x'), true, true, nullptr, nullptr},
      {"1024 bytes", "ACK:" + std::string(1020, 'x'), false, false, "", "transfer error (data)"},
      {"far too long", "ACK:" + std::string(5000, 'x'), false, false, "", "transfer error (data)"},
  };
  for (const BodyCase& test : cases) {
    SCOPED_TRACE(test.name);
    console.Clear();
    // The service is new for each case but the layer is the fixture's one, so the IsDone check
    // after MakeRequest also shows that a new request drops the previous case's result.
    FakeService service({{kHeadOk}, {test.getReply}});
    ASSERT_TRUE(service.IsValid());
    ASSERT_TRUE(layer.MakeRequest((service.Host() + "/durOzo.php?cmd=recentversion").c_str()));
    EXPECT_TRUE(layer.IsInProgress());
    EXPECT_FALSE(layer.IsDone());
    Pump();
    EXPECT_TRUE(layer.IsDone());
    EXPECT_FALSE(layer.IsInProgress());
    EXPECT_EQ(layer.IsValid(), test.valid);
    EXPECT_EQ(layer.IsAccepted(), test.accepted);
    if (test.answer != nullptr) {
      EXPECT_STREQ(layer.GetAnswer().GetText(), test.answer);
    }
    if (test.line != nullptr) {
      const std::string host = "'" + service.Host() + "'";
      // The error line may carry the name of either method, and the host follows "from" or "on"
      // depending on the message, so both forms are accepted.
      EXPECT_TRUE(console.Printed(std::string("?GDurOzoLayer::MakeRequest(): ") + test.line) ||
                  console.Printed(std::string("?GDurOzoLayer::Update(): ") + test.line));
      EXPECT_TRUE(console.Printed("from " + host) || console.Printed("on " + host));
    } else {
      // Error lines start with "?", so a count of zero means that a readable body, even a NACK,
      // prints no error.
      EXPECT_EQ(console.Count("?"), 0);
    }
  }
}

TEST_F(HttpTest, RequestsAreHeadThenGetWithHostLine) {
  FakeService service({{kHeadOk}, {"ACK:1"}});
  ASSERT_TRUE(service.IsValid());
  ASSERT_TRUE(layer.MakeRequest(("//" + service.Host() + "/patch/durOzo.php?ver=2,0,f").c_str()));
  Pump();
  ASSERT_TRUE(layer.IsValid());
  const std::vector<std::string> requests = service.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0], "HEAD http://" + service.Host() + "/patch/durOzo.php?ver=2,0,f HTTP/1.0\r\nHost: " +
                             service.Host() + "\r\n\r\n");
  EXPECT_EQ(requests[1], "GET http://" + service.Host() + "/patch/durOzo.php?ver=2,0,f HTTP/1.0\r\nHost: " +
                             service.Host() + "\r\n\r\n");
  EXPECT_TRUE(console.Printed("GDurOzoLayer::MakeRequest(): connecting to '" + service.Host() + "'"));
}

TEST_F(HttpTest, HostNamesGoThroughTheResolver) {
  FakeService service({{kHeadOk}, {"ACK:ok"}});
  ASSERT_TRUE(service.IsValid());
  // The port is part of the URL but not of the name the resolver knows, so this works only if the
  // layer splits them. The Host line still has to carry both.
  const std::string host = "service.test:" + std::to_string(service.Port());
  ASSERT_TRUE(layer.MakeRequest((host + "/q").c_str()));
  Pump();
  EXPECT_TRUE(layer.IsAccepted());
  ASSERT_EQ(service.Requests().size(), 2u);
  EXPECT_NE(service.Requests()[1].find("\r\nHost: " + host + "\r\n"), std::string::npos);

  EXPECT_FALSE(layer.MakeRequest("unknown.test/q"));
  EXPECT_TRUE(console.Printed("?GDurOzoLayer::MakeRequest(): connection refused by 'unknown.test'"));
  // The earlier request was done, so false here shows that a failed MakeRequest also clears the
  // old result. An unknown name is refused at once, unlike an address where nothing listens, which
  // ends as a done request.
  EXPECT_FALSE(layer.IsDone());
}

TEST_F(HttpTest, UnsafeOrHostlessUrlsAreRefusedBeforeAnythingIsSent) {
  FakeService service({{kHeadOk}, {"ACK:1"}});
  ASSERT_TRUE(service.IsValid());
  const std::string base = service.Host() + "/durOzo.php?cmd=";
  // Line breaks would let a URL add header lines of its own, and a blank would split the request
  // line; tab and DEL are refused as well. The last three entries have no host: a bare path,
  // slashes alone and empty text.
  const std::string urls[] = {base + "x\r\nHost: elsewhere", base + "a b", base + "tab\there", base + "\x7f",
                              "/durOzo.php", "//", ""};
  for (const std::string& url : urls) {
    SCOPED_TRACE(url);
    console.Clear();
    EXPECT_FALSE(layer.MakeRequest(url.c_str()));
    EXPECT_FALSE(layer.IsInProgress());
    EXPECT_FALSE(layer.IsDone());
    EXPECT_TRUE(console.Printed("?GDurOzoLayer::MakeRequest(): "));
    EXPECT_FALSE(console.Printed("connecting to"));
  }
  EXPECT_FALSE(layer.MakeRequest(nullptr));
  // The service saw no connection: the next request is its first.
  ASSERT_TRUE(layer.MakeRequest((base + "ok").c_str()));
  Pump();
  EXPECT_TRUE(layer.IsAccepted());
  // Two connections are the HEAD and GET of the one good request; a refused URL that had connected
  // would have raised this count.
  EXPECT_EQ(service.Accepted(), 2);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(service.Requests()[0].rfind("HEAD http://" + base + "ok HTTP/1.0\r\n", 0), 0u);
}

struct HeadCase {
  const char* name;
  Reply head;
  // Ends with the opening quote; the check appends the service's host and the closing quote, as
  // the port is known only at run time.
  const char* line;
};

TEST_F(HttpTest, HeadAnswersOtherThan200EndTheRequestWithoutGet) {
  // "2000" begins with the digits 200, so it catches a status check that compares only a prefix.
  // An answer without a number counts as file not found, while a connection closed with no bytes
  // has a message of its own.
  const HeadCase cases[] = {
      {"404", {"HTTP/1.0 404 Not Found\r\n\r\n"}, "?GDurOzoLayer::MakeRequest(): file not found on '"},
      {"no number", {"HTTP/1.0 OK\r\n\r\n"}, "?GDurOzoLayer::MakeRequest(): file not found on '"},
      {"2000", {"HTTP/1.0 2000 OK\r\n\r\n"}, "?GDurOzoLayer::MakeRequest(): file not found on '"},
      {"closed without answer", {""}, "?GDurOzoLayer::MakeRequest(): head request ignored by '"},
  };
  for (const HeadCase& test : cases) {
    SCOPED_TRACE(test.name);
    console.Clear();
    // The second reply is there to be served if a GET came; an Accepted count of 1 shows that none
    // did.
    FakeService service({test.head, {"ACK:1"}});
    ASSERT_TRUE(service.IsValid());
    ASSERT_TRUE(layer.MakeRequest((service.Host() + "/durOzo.php").c_str()));
    Pump();
    EXPECT_TRUE(layer.IsDone());
    EXPECT_FALSE(layer.IsValid());
    EXPECT_TRUE(console.Printed(test.line + service.Host() + "'"));
    EXPECT_EQ(service.Accepted(), 1);
  }
}

TEST_F(HttpTest, UnreachableServiceEndsDoneAndNotValid) {
  const std::string host = Unreachable();
  // MakeRequest returns true even though nothing listens. The refusal shows up as a request that
  // is done but not valid, so callers can't take the return value as proof of a connection.
  ASSERT_TRUE(layer.MakeRequest((host + "/durOzo.php").c_str()));
  Pump();
  EXPECT_TRUE(layer.IsDone());
  EXPECT_FALSE(layer.IsValid());
  EXPECT_TRUE(console.Printed("?GDurOzoLayer::MakeRequest(): connection refused by '" + host + "'"));
}

// A service that takes the connection and never answers: the request stays in progress, each
// Update returns at once, and the step ends 5 seconds of the clock after it began.
TEST_F(HttpTest, SilentServiceEndsTheRequestFiveSecondsLater) {
  struct SilentCase {
    const char* name;
    std::vector<Reply> script;
    // How many requests the service has read when it goes silent: 1 is the HEAD alone, 2 the HEAD
    // and the GET.
    size_t requestsBeforeSilence;
  };
  const SilentCase cases[] = {
      {"silent after HEAD", {{"", true}}, 1},
      {"silent after GET", {{kHeadOk}, {"", true}}, 2},
  };
  for (const SilentCase& test : cases) {
    SCOPED_TRACE(test.name);
    console.Clear();
    FakeService service(test.script);
    ASSERT_TRUE(service.IsValid());
    ASSERT_TRUE(layer.MakeRequest((service.Host() + "/durOzo.php").c_str()));
    // The service's thread waits for the request; the main thread only polls.
    for (int i = 0; i < 20000 && service.Requests().size() < test.requestsBeforeSilence; ++i) {
      // The layer advances only inside Update, so the wait has to keep calling it or the request
      // would not get through.
      layer.Update();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(service.Requests().size(), test.requestsBeforeSilence);
    // The clock has not moved since MakeRequest, so this is also the time at which the silent step
    // began.
    const double sent = clock.now;
    for (int i = 0; i < 50; ++i) layer.Update();
    EXPECT_TRUE(layer.IsInProgress());
    // In the first case the clock goes from 1000 to 1004.9, still waiting, then to 1005.1, past
    // the deadline. Staying off exactly 5 keeps rounding of doubles out of the result.
    clock.now = sent + 4.9;
    layer.Update();
    EXPECT_TRUE(layer.IsInProgress());
    EXPECT_FALSE(layer.IsDone());
    clock.now = sent + 5.1;
    layer.Update();
    EXPECT_FALSE(layer.IsInProgress());
    EXPECT_TRUE(layer.IsDone());
    EXPECT_FALSE(layer.IsValid());
    EXPECT_TRUE(console.Printed("?GDurOzoLayer::Update(): no answer from '" + service.Host() + "' within 5 seconds"));
    // The next case starts at 1105.1, so a deadline left over from this one would end it at once
    // and fail the check after the 50 updates.
    clock.now += 100.0;
  }
}

// A service whose connections wait in the backlog: MakeRequest has returned and Update keeps
// returning while nothing is answered.
TEST_F(HttpTest, MakeRequestAndUpdateNeverWaitForTheService) {
  FakeService service({{kHeadOk}, {"ACK:late"}});
  ASSERT_TRUE(service.IsValid());
  // Must precede MakeRequest, or the service could answer before the checks that nothing has been
  // read.
  service.Hold();
  ASSERT_TRUE(layer.MakeRequest((service.Host() + "/durOzo.php").c_str()));
  for (int i = 0; i < 20; ++i) layer.Update();
  EXPECT_TRUE(layer.IsInProgress());
  EXPECT_TRUE(service.Requests().empty());
  // A second request is turned down, not queued, and leaves the first untouched: the answer read
  // at the end is still "late".
  EXPECT_FALSE(layer.MakeRequest((service.Host() + "/other").c_str()));
  EXPECT_TRUE(console.Printed("?GDurOzoLayer::MakeRequest(): a request to '" + service.Host() + "' is in progress"));
  EXPECT_TRUE(layer.IsInProgress());
  service.Release();
  Pump();
  EXPECT_TRUE(layer.IsAccepted());
  EXPECT_STREQ(layer.GetAnswer().GetText(), "late");
}

TEST_F(HttpTest, TheShellMakesOneInstance) {
  EXPECT_EQ(GDurOzoLayer::Get(), nullptr);
  GDurOzoLayer* made = GDurOzoLayer::Create();
  EXPECT_EQ(GDurOzoLayer::Create(), made);
  EXPECT_EQ(GDurOzoLayer::Get(), made);
  // One Destroy undoes two Create calls, so the instance is not counted by reference.
  GDurOzoLayer::Destroy();
  EXPECT_EQ(GDurOzoLayer::Get(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Version query

// The application's version variables, as the program defines them.
BLCVar zq_ver_major("zq_ver_major", 2, BLCVF_READONLY);
// With major 2 and type "f" this makes the "ver=2,0,f" expected in the requests, and 2,0 is the
// version that answers are compared with.
BLCVar zq_ver_minor("zq_ver_minor", 0, BLCVF_READONLY);
BLCVar zq_ver_type("zq_ver_type", "f", BLCVF_READONLY);

// The address list file of a test: absent unless `gListFile` is set; every read is counted.
bool gHasListFile = false;
// Counts only while gHasListFile is true, so an empty file and an absent one are different cases.
std::string gListFile;
int gListReads = 0;
bool ReadFakeList(std::string& contents) {
  // Counted before the check for the file, so a failed attempt is a read too; the test without a
  // list file expects 1.
  ++gListReads;
  if (!gHasListFile) return false;
  contents = gListFile;
  return true;
}

class VersionQueryTest : public HttpTest {
 protected:
  void SetUp() override {
    HttpTest::SetUp();
    // These globals are shared by all tests of the process, so each test starts from an absent
    // file and a count of zero.
    gHasListFile = false;
    gListFile.clear();
    gListReads = 0;
  }
  void TearDown() override {
    zq_versionservices.SetString("");
    HttpTest::TearDown();
  }
  // Updates the query until it has finished (or a generous number of rounds has passed).
  void Run(VersionQuery& query) {
    // On a query that has already finished, Start does not make it busy again and the loop is
    // skipped. Each run therefore needs a new VersionQuery.
    query.Start();
    for (int i = 0; i < 40000 && query.IsBusy(); ++i) {
      query.Update();
      if (query.IsBusy()) std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  }
  // A service that answers the four commands in turn with these bodies (an empty one for a
  // command it is not asked).
  static std::vector<Reply> Answers(const std::vector<std::string>& bodies) {
    // Each command takes two connections, HEAD then GET, so four bodies become eight replies. The
    // bodies must follow the order of the questions: version, address list, matchmaking server,
    // redirect.
    std::vector<Reply> script;
    for (const std::string& body : bodies) {
      script.push_back({kHeadOk});
      script.push_back({body});
    }
    return script;
  }
};

TEST_F(VersionQueryTest, NoListFileAndNoAddressEndsWithoutASocket) {
  VersionQuery query(layer, &ReadFakeList);
  EXPECT_EQ(query.GetState(), VersionQuery::kNotStarted);
  EXPECT_FALSE(query.IsBusy());
  query.Update();  // not started: nothing happens
  EXPECT_EQ(gListReads, 0);
  // Start returns the state from before the call, so the first one reports kNotStarted although
  // the query is busy afterwards.
  EXPECT_EQ(query.Start(), VersionQuery::kNotStarted);
  EXPECT_TRUE(query.IsBusy());
  query.Update();
  query.Update();
  EXPECT_EQ(query.GetState(), VersionQuery::kFinished);
  EXPECT_EQ(gListReads, 1);
  EXPECT_FALSE(console.Printed("connecting to"));
  EXPECT_FALSE(query.HasPatch());
  EXPECT_FALSE(query.HasMatchmakingServer());
  // A finished query is not repeated; a dismissed one comes back as finished only.
  EXPECT_EQ(query.Start(), VersionQuery::kFinished);
  EXPECT_EQ(query.GetState(), VersionQuery::kFinished);
  query.Dismiss();
  EXPECT_TRUE(query.IsDismissed());
  // The dismissal shows only in what Start returns; GetState stays at kFinished and the list file
  // is not read again.
  EXPECT_EQ(query.Start(), VersionQuery::kDismissed);
  EXPECT_EQ(query.GetState(), VersionQuery::kFinished);
  EXPECT_EQ(gListReads, 1);
  EXPECT_STREQ(zq_versionservices.GetString().GetText(), "");
}

struct VersionCase {
  const char* answer;
  bool newer;
  const char* taken;  // the stored version answer; empty when it was not taken
};

TEST_F(VersionQueryTest, VersionAnswersSetTheNewerFlagAgainstTwoPointZero) {
  // Against 2,0: "2,0" is taken but not newer, "1,9" is older, and "2" without a minor number
  // counts as newer. A trailing line end is cut off. A NACK, a letter, a minus sign, 999999 and a
  // lone comma are not taken, which leaves the stored answer empty.
  const VersionCase cases[] = {
      {"ACK:2,1", true, "2,1"},   {"ACK:2,0", false, "2,0"},  {"ACK:2", true, "2"},
      {"ACK:1,9", false, "1,9"},  {"ACK:3,0", true, "3,0"},   {"ACK:2,1\r\n", true, "2,1"},
      {"NACK:3,0", false, ""},    {"ACK:2,x", false, ""},     {"ACK:-3,0", false, ""},
      {"ACK:999999,0", false, ""}, {"ACK:,", false, ""},
  };
  for (const VersionCase& test : cases) {
    std::string body = test.answer;
    SCOPED_TRACE(body);
    console.Clear();
    FakeService service(Answers({body, "NACK:no", "NACK:no", "ACK:patch.test/setup.exe"}));
    ASSERT_TRUE(service.IsValid());
    zq_versionservices.SetString((service.Host() + "/durOzo.php").c_str());
    VersionQuery query(layer, &ReadFakeList);
    Run(query);
    EXPECT_EQ(query.GetState(), VersionQuery::kFinished);
    EXPECT_EQ(query.HasNewerVersion(), test.newer);
    EXPECT_STREQ(query.GetVersionAnswer().GetText(), test.taken);
    // The redirect is asked for only after a newer version, so a patch is known in exactly those
    // cases.
    EXPECT_EQ(query.HasPatch(), test.newer);
    if (test.newer) {
      EXPECT_STREQ(query.GetPatchUrl().GetText(), "http://patch.test/setup.exe");
    }
    // A version not taken moves on to the next address (there is none): nothing else is asked.
    EXPECT_EQ(service.Requests().size(), std::string(test.taken).empty() ? 2u : test.newer ? 8u : 6u);
  }
}

TEST_F(VersionQueryTest, AFullRunAsksFourThingsAndKeepsTheAnswersForThisRunOnly) {
  FakeService service(Answers({"ACK:2,1", "ACK:a.test/durOzo.php b.test/durOzo.php c.test/x.php", "ACK:10.0.0.5:28900",
                               "ACK:http://patch.test/setup.exe"}));
  ASSERT_TRUE(service.IsValid());
  zq_versionservices.SetString((service.Host() + "/durOzo.php").c_str());
  // The blank is deliberate: it must arrive as "%20", since the layer refuses a URL with a blank
  // in it.
  s_language.SetString("de lu");
  VersionQuery query(layer, &ReadFakeList);
  Run(query);
  // Reset right after the run, ahead of the assertions that can leave the test early; TearDown
  // does not clear this variable.
  s_language.SetString("");
  EXPECT_EQ(query.GetState(), VersionQuery::kFinished);
  const std::vector<std::string> list = {"a.test/durOzo.php", "b.test/durOzo.php", "c.test/x.php"};
  // The data of the list answer is split at blanks and takes the place of the address the query
  // began with.
  EXPECT_EQ(query.GetServiceList(), list);
  EXPECT_EQ(gListReads, 1);  // read once, and the query has no way to write it
  EXPECT_STREQ(query.GetMatchmakingServer().GetText(), "10.0.0.5:28900");
  EXPECT_STREQ(query.GetPatchUrl().GetText(), "http://patch.test/setup.exe");  // the scheme is not doubled

  const std::vector<std::string> requests = service.Requests();
  ASSERT_EQ(requests.size(), 8u);
  const char* commands[] = {"recentversion", "durozolist", "matchmakingserver", "recentredirect"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(commands[i]);
    const std::string line = "GET http://" + service.Host() +
                             "/durOzo.php?guid={00000000-0000-0000-0000-000000000000}&product=torvekpelan&esd=no"
                             "&lang=de%20lu&ver=2,0,f&cmd=" + commands[i] + " HTTP/1.0\r\n";
    // Even entries are HEAD requests and odd ones the matching GET, so command i is at 2 * i + 1.
    // Only the start is compared because the Host line follows.
    EXPECT_EQ(requests[2 * i + 1].rfind(line, 0), 0u) << requests[2 * i + 1];
    EXPECT_EQ(requests[2 * i].rfind("HEAD ", 0), 0u);
  }

  query.ClearMatchmakingServer();
  EXPECT_FALSE(query.HasMatchmakingServer());
  EXPECT_TRUE(query.HasPatch());
  query.Dismiss();
  // Dismissing hides the patch from HasPatch but keeps the URL readable.
  EXPECT_FALSE(query.HasPatch());
  EXPECT_STREQ(query.GetPatchUrl().GetText(), "http://patch.test/setup.exe");
}

TEST_F(VersionQueryTest, AnswersBeyondTheBoundsAreNotTaken) {
  std::string seventeen;
  for (int i = 0; i < 17; ++i) seventeen += (i ? " s" : "s") + std::to_string(i) + ".test/q";
  // With its code this body has 261 bytes, well under the layer's limit of 1024, so the layer
  // delivers it and it is the query that turns it down. The 17 addresses fit as well.
  const std::string tooLong = "ACK:" + std::string(257, 'h');
  FakeService service(Answers({"ACK:2,1", "ACK:" + seventeen, tooLong, tooLong}));
  ASSERT_TRUE(service.IsValid());
  gHasListFile = true;
  gListFile = service.Host() + "/durOzo.php";
  VersionQuery query(layer, &ReadFakeList);
  Run(query);
  EXPECT_EQ(query.GetState(), VersionQuery::kFinished);
  // A list over the bound is dropped whole, not cut to fit: the address from the file remains the
  // only entry.
  EXPECT_EQ(query.GetServiceList(), std::vector<std::string>{service.Host() + "/durOzo.php"});
  EXPECT_TRUE(console.Printed("!VersionQuery: address list answer ignored"));
  EXPECT_FALSE(query.HasMatchmakingServer());
  EXPECT_FALSE(query.HasPatch());
}

TEST_F(VersionQueryTest, RedirectWithoutSchemeGetsHttp) {
  FakeService service(Answers({"ACK:3", "NACK:", "NACK:", "ACK:patch.test/p.exe"}));
  ASSERT_TRUE(service.IsValid());
  zq_versionservices.SetString((service.Host() + "/durOzo.php").c_str());
  VersionQuery query(layer, &ReadFakeList);
  Run(query);
  EXPECT_STREQ(query.GetPatchUrl().GetText(), "http://patch.test/p.exe");
  EXPECT_TRUE(query.GetServiceList().empty());  // a refused list answer leaves the list
}

// Addresses are tried in order, the list file's before the variable's, each once; an empty line
// of the file ends the search there.
TEST_F(VersionQueryTest, AddressesAreTriedOnceInOrderUntilAnEmptyOne) {
  const std::string first = Unreachable() + "/durOzo.php";
  // Both sockets stay open until TearDown, so the two addresses have different ports and their
  // refusals can be counted apart.
  const std::string second = Unreachable() + "/patch/durOzo.php";
  struct OrderCase {
    const char* name;
    bool hasFile;
    std::string file;
    std::string services;
    std::vector<std::string> tried;
  };
  FakeService never({{kHeadOk}});
  ASSERT_TRUE(never.IsValid());
  const std::string neverAddress = never.Host() + "/durOzo.php";
  // A line end after the last entry is not an empty line, so in the second case the search goes on
  // to the variable. A real empty line stops it for the variable too: in the fourth case
  // `neverAddress` stands in both places and is not tried.
  const OrderCase cases[] = {
      {"two unreachable built-in addresses", false, "", first + " " + second, {first, second}},
      {"file before built-in", true, second + "\n", first, {second, first}},
      {"file without last line end", true, first + "\n" + second, "", {first, second}},
      {"empty line ends the search", true, first + "\n\n" + neverAddress, neverAddress, {first}},
      {"empty file line first", true, "\n" + first, first, {}},
  };
  for (const OrderCase& test : cases) {
    SCOPED_TRACE(test.name);
    console.Clear();
    gHasListFile = test.hasFile;
    gListFile = test.file;
    zq_versionservices.SetString(test.services.c_str());
    VersionQuery query(layer, &ReadFakeList);
    Run(query);
    EXPECT_EQ(query.GetState(), VersionQuery::kFinished);
    EXPECT_EQ(console.Count("connecting to"), static_cast<int>(test.tried.size()));
    for (const std::string& address : test.tried) {
      // Cuts the path off but keeps the port, which is the form the layer prints.
      const std::string host = address.substr(0, address.find('/'));
      EXPECT_EQ(console.Count("?GDurOzoLayer::MakeRequest(): connection refused by '" + host + "'"), 1) << host;
    }
    EXPECT_FALSE(query.HasNewerVersion());
  }
  // Checked after all cases, so a single connection in any of them would show.
  EXPECT_EQ(never.Accepted(), 0);
}

TEST_F(VersionQueryTest, TheShellMakesOneQueryWithTheLayer) {
  VersionQuery* made = VersionQuery::Create();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(VersionQuery::Create(), made);
  EXPECT_EQ(VersionQuery::Get(), made);
  EXPECT_NE(GDurOzoLayer::Get(), nullptr);
  EXPECT_EQ(made->GetState(), VersionQuery::kNotStarted);
  VersionQuery::Destroy();
  EXPECT_EQ(VersionQuery::Get(), nullptr);
  // Create made the layer along with the query, and Destroy takes both away. The test of the
  // layer's own instance expects none at its start, so nothing may be left behind here.
  EXPECT_EQ(GDurOzoLayer::Get(), nullptr);
}

}  // namespace
}  // namespace httptest
