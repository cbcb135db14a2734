/*
 * Answers lobby queries with the host's description and turns replies into entries for the server
 * list. A search starts with Send, which forgets earlier hosts. A reply then either becomes a
 * direct query to the host it names, timed in mPending, or passes the mod check and goes to
 * AddServer. Text is cleaned both when a description is built and when one is received.
 */
#include "net/matchmaking.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "net/net_address.h"

namespace {

constexpr unsigned char kSection = 0xA7;  // "§" in the 8-bit code page: the text markup's mark

// A missing key and an empty value look the same to callers.
std::string Value(const NetPropertySet& set, const char* key) {
  BLString value;
  return set.Get(key, value) ? std::string(value.GetText()) : std::string();
}

// A missing or non-numeric value reads as 0, so flags such as "run" default to off.
int IntValue(const NetPropertySet& set, const char* key) { return std::atoi(Value(set, key).c_str()); }

// Folds ASCII letters only; other bytes of the 8-bit code page must match exactly, whatever the
// locale.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// Empty values are left out: the text form cannot carry them.
void Put(NetPropertySet& set, const char* key, const std::string& value) {
  if (!value.empty()) set.Set(key, value.c_str());
}

}  // namespace

// The limit counts kept characters, not input ones: "a§(10)b=c" with limit 2 gives "ab", as the
// markup and "=" cost nothing.
std::string MatchmakingService::CleanText(const std::string& text, size_t limit) {
  std::string clean;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    // A markup code goes with its argument: "§(10)" leaves nothing to show as text.
    if (byte == kSection) {
      // Moving i to the bracket lets the loop step past it. Without a closing bracket only the
      // mark is dropped, so "§(10" leaves "(10".
      if (i + 1 < text.size() && text[i + 1] == '(') {
        const size_t close = text.find(')', i + 2);
        if (close != std::string::npos) i = close;
      }
      continue;
    }
    // The unsigned byte matters here: as a signed char, code page letters from 0x80 up would be
    // negative and dropped as control characters.
    if (byte < 0x20 || byte == 0x7F || c == '=' || c == ';') continue;
    if (clean.size() >= limit) break;
    clean.push_back(c);
  }
  return clean;
}

// The socket is opened in the body, when all members that its callbacks use have been constructed.
MatchmakingService::MatchmakingService(MatchmakingHost& host, uint16_t port) : mHost(host), mSocket(NetUdpSocket::Create()) {
  if (port == 0)
    mSocket->OpenAnyPort(this, false);
  else
    mSocket->Open(port, this, false);
}

MatchmakingService::~MatchmakingService() {
  mSocket->Close();
  mPending.clear();
}

bool MatchmakingService::Send(uint16_t port, const NetPropertySet* properties, const char* address, bool keepQueryId) {
  if (!keepQueryId) {
    // Cleared before sending, so answers to the new query meet empty lists. mAnswered stays,
    // because the answer limit does not depend on searches.
    mPending.clear();
    mListed.clear();
  }
  return mSocket->Send(port, properties, address, keepQueryId);
}

NetPropertySetPtr MatchmakingService::BuildServerDescription() const {
  MatchmakingDescriptionInputs in;
  if (!mHost.GetDescriptionInputs(in)) return nullptr;
  // The host's name in the text renderer's colour markup, the others plain; names never carry
  // markup of their own.
  std::string players;
  // Names are cleaned before the markup is added, or the markup would be stripped too. The host's
  // entry is written even if its name cleans to nothing, while other empty names are skipped along
  // with their comma.
  for (size_t i = 0; i < in.playerNames.size(); ++i) {
    const std::string name = CleanText(in.playerNames[i], kMaxText);
    if (i == 0) {
      players = "\xA7(10)\x1b" + name + "\x1c\xA7(-1)\x1b";
    } else if (!name.empty()) {
      players += ", " + name;
    }
  }
  NetPropertySetPtr set = NetPropertySet::Acquire();
  Put(*set, "server_name", CleanText(in.serverName, kMaxText));
  Put(*set, "server_port", std::to_string(in.serverPort));
  Put(*set, "players", players);
  Put(*set, "password", in.password ? "1" : "0");
  Put(*set, "game_mode", std::to_string(in.gameMode));
  Put(*set, "mod", CleanText(in.mod, kMaxText));
  Put(*set, "nation", CleanText(in.nation, kMaxText));
  Put(*set, "vmaj", CleanText(in.versionMajor, kMaxText));
  Put(*set, "vmin", CleanText(in.versionMinor, kMaxText));
  Put(*set, "vtype", CleanText(in.versionType, kMaxText));
  Put(*set, "numpl", std::to_string(in.playerCount));
  Put(*set, "maxpl", std::to_string(in.maxPlayers));
  Put(*set, "map", CleanText(in.map, kMaxText));
  return set;
}

void MatchmakingService::OnQuery(const char* sender, const NetPropertySet& query, std::vector<NetPropertySetPtr>& replies) {
  const int kind = mHost.GetSessionKind();
  if ((kind != MatchmakingHost::kHostLobby && kind != MatchmakingHost::kClientLobby) || !mHost.IsLobbyScreenOpen()) return;
  if (Value(query, "game") != kGameId) return;
  // Each source gets at most one answer a second, so a forged sender cannot turn the host into
  // a flood towards a third party.
  const double now = mHost.GetGameTime();
  // Dropping old entries first means that presence in the map alone marks a recent answer. After
  // an answer at 10.0, a query at 10.6 is ignored and one at 11.0 is answered. With 256 recent
  // sources, new ones wait.
  std::erase_if(mAnswered, [now](const auto& entry) { return now - entry.second >= kAnswerInterval; });
  if (mAnswered.contains(sender) || mAnswered.size() >= kMaxEntries) return;
  NetPropertySetPtr description = BuildServerDescription();
  if (description == nullptr) return;
  // Recorded only once there is a description, so a failed build does not use up the sender's
  // turn.
  mAnswered.emplace(sender, now);
  replies.push_back(std::move(description));
}

bool MatchmakingService::IsFromMasterServer(const char* sender) {
  // A name is looked up once per configured text, not once per answer.
  const std::string master = mHost.GetMasterServerAddress();
  if (master != mMasterText) {
    // Stored before the lookup, so a name that fails to resolve is not tried again until the
    // configured text changes.
    mMasterText = master;
    NetAddress address;
    mMasterAddress = !master.empty() && address.Set(master.c_str()) ? address.ToStringNoPort().GetText() : "";
  }
  return !mMasterAddress.empty() && mMasterAddress == sender;
}

void MatchmakingService::OnReply(const char* sender, const NetPropertySet& answer, float seconds) {
  // Only the master server may name another host; anyone else is listed at its own address.
  const bool fromMaster = IsFromMasterServer(sender);
  std::string address = fromMaster ? Value(answer, "server_addr") : std::string();
  in_addr dotted{};
  // Only a dotted IPv4 address is accepted from the master server; a host name or malformed text
  // falls back to the sender.
  if (address.empty() || inet_pton(AF_INET, address.c_str(), &dotted) != 1) address = sender;
  const double now = mHost.GetGameTime();
  const bool running = IntValue(answer, "run") != 0;
  BLString unused;
  // A waiting internet host is not listed from the master server's word: it is queried directly
  // and listed when it answers itself. The direct query must keep the query id, since a fresh
  // search would clear mPending.
  if (fromMaster && !running && answer.Get("inet", unused)) {
    if (!mPending.contains(address) && mPending.size() >= kMaxEntries) return;
    NetPropertySetPtr query = NetPropertySet::Acquire();
    query->Set("game", kGameId);
    mHost.SendDirectQuery(address.c_str(), *query);
    mPending.emplace(address, now);
    return;
  }
  if (!SameIgnoringCase(Value(answer, "mod"), mHost.GetLocalMod())) return;
  // A repeated answer skips the limit and still reaches AddServer, so a full list keeps updating
  // its known hosts.
  if (std::find(mListed.begin(), mListed.end(), address) == mListed.end()) {
    if (mListed.size() >= kMaxEntries) return;
    mListed.push_back(address);
  }
  MatchmakingServer server;
  server.address = address;
  server.serverName = CleanText(Value(answer, "server_name"), kMaxText);
  server.gameMode = IntValue(answer, "game_mode");
  server.password = IntValue(answer, "password") != 0;
  // Cleaning also removes the colour markup that BuildServerDescription puts around the host's
  // name, leaving plain text such as "Ann, Bob".
  server.players = CleanText(Value(answer, "players"), kMaxPlayersText);
  server.nation = CleanText(Value(answer, "nation"), kMaxText);
  server.playerCount = IntValue(answer, "numpl");
  server.maxPlayers = IntValue(answer, "maxpl");
  server.map = CleanText(Value(answer, "map"), kMaxText);
  server.running = running;
  const auto pending = mPending.find(address);
  // A directly queried host is timed from its own query, any other by the time the socket passes
  // in. An elapsed 0.0426 s gives 42.6 + 0.5, floored to 43 ms.
  const double elapsed = pending != mPending.end() ? now - pending->second : static_cast<double>(seconds);
  server.ping = running ? -1 : static_cast<int>(std::floor(elapsed * 1000.0 + 0.5));
  mHost.AddServer(server);
}
