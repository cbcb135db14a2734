// How games find each other: the matchmaking service owns the query socket (net/udp_socket.h) and
// is its listener. A host waiting in its lobby answers every query for this game with its server
// description; a searching side lists the hosts that answer, with their ping, and turns the
// master server's list entries into direct queries. The service reaches the game only through
// MatchmakingHost.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "net/property_set.h"
#include "net/udp_socket.h"

// What the server description is built from; texts are in the game's 8-bit code page.
struct MatchmakingDescriptionInputs {
  std::string serverName;
  uint16_t serverPort = 0;
  // Player record 0 (the host) first, then each active, named record of 1 to 3 in order.
  std::vector<std::string> playerNames;
  bool password = false;
  int gameMode = 0;
  std::string mod;
  std::string nation;
  std::string versionMajor;
  std::string versionMinor;
  std::string versionType;
  int playerCount = 0;
  int maxPlayers = 0;
  std::string map;
};

// One answering host as the matchmaking screen lists it.
struct MatchmakingServer {
  std::string address;
  std::string serverName;
  int gameMode = 0;
  int ping = 0;  // milliseconds; -1 when the game is running
  bool password = false;
  std::string players;
  std::string nation;
  int playerCount = 0;
  int maxPlayers = 0;
  bool running = false;
  std::string map;
};

class MatchmakingHost {
 public:
  static constexpr int kHostLobby = 7;
  static constexpr int kClientLobby = 8;

  virtual ~MatchmakingHost() = default;
  virtual int GetSessionKind() const = 0;
  virtual bool IsLobbyScreenOpen() const = 0;
  // False when the game has no TCP host.
  virtual bool GetDescriptionInputs(MatchmakingDescriptionInputs& inputs) const = 0;
  // The active modification (zq_mod); "" for the base game.
  virtual std::string GetLocalMod() const = 0;
  // The configured master server (master_server_addr); "" for none.
  virtual std::string GetMasterServerAddress() const = 0;
  // Adds or updates the entry of the matchmaking screen's server list.
  virtual void AddServer(const MatchmakingServer& server) = 0;
  // Game-clock seconds.
  virtual double GetGameTime() const = 0;
  // Sends `query` to `address` on match_making_port keeping the query id.
  virtual bool SendDirectQuery(const char* address, const NetPropertySet& query) = 0;
};

class MatchmakingService final : public NetUdpListener {
 public:
  // The game's identifier in queries, compared exactly.
  static constexpr const char* kGameId = "TVPELAN";
  // At most this many internet hosts queried directly, and listed servers, per search.
  static constexpr size_t kMaxEntries = 256;
  // A host answers one source address at most once per this many seconds.
  static constexpr double kAnswerInterval = 1.0;
  // Longest texts taken from an answer.
  static constexpr size_t kMaxText = 64;
  static constexpr size_t kMaxPlayersText = 256;

  // Opens the socket on `port` with this service as listener (any port for 0).
  MatchmakingService(MatchmakingHost& host, uint16_t port);
  ~MatchmakingService() override;
  MatchmakingService(const MatchmakingService&) = delete;
  MatchmakingService& operator=(const MatchmakingService&) = delete;

  bool IsOpen() const { return mSocket->IsOpen(); }
  NetUdpSocket& GetSocket() { return *mSocket; }
  // One datagram.
  void Update() { mSocket->Receive(); }
  // A fresh query (keepQueryId false) starts a new search: the pending and listed hosts are
  // forgotten. Empty address: the LAN query address.
  bool Send(uint16_t port, const NetPropertySet* properties, const char* address, bool keepQueryId);
  // The server description, or null when the game has no TCP host.
  NetPropertySetPtr BuildServerDescription() const;

  void OnQuery(const char* sender, const NetPropertySet& query, std::vector<NetPropertySetPtr>& replies) override;
  void OnReply(const char* sender, const NetPropertySet& answer, float seconds) override;

  size_t GetPendingCount() const { return mPending.size(); }

  // Drops control characters, markup codes ("§" with its bracketed argument, as in "§(10)"), "="
  // and ";" and cuts to `limit` characters.
  static std::string CleanText(const std::string& text, size_t limit);

 private:
  bool IsFromMasterServer(const char* sender);

  MatchmakingHost& mHost;
  NetUdpSocketPtr mSocket;
  // Internet hosts queried directly, with the game-clock time of the query.
  std::map<std::string, double> mPending;
  std::vector<std::string> mListed;
  // The configured master server's text and its dotted address ("" when it names none).
  std::string mMasterText;
  std::string mMasterAddress;
  // The sources answered lately, with the time of the answer.
  std::map<std::string, double> mAnswered;
};
