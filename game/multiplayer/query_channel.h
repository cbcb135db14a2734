// The session's query channel: the matchmaking service (net/matchmaking.h) that the session
// network opens on match_making_port when the game first queries or hosts, polls every frame
// and closes with its transports. The channel is the service's MatchmakingHost: it reads the
// server description from the game session and hands every game that answers a search to the
// server list sink the front end installs (the matchmaking screen's list). Whether the lobby
// screen is open, and the game mode and map the host offers, are the lobby screen's answers;
// without one the link's own lobby stands for the screen, offering endless freeplay. Main
// thread only.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "baselib/blstring.h"
#include "net/matchmaking.h"

// What the screens above the session tell the query channel.
struct QueryChannelScreens {
  // Every game that answered the current search (null: answers go nowhere).
  void (*addServer)(const MatchmakingServer& server) = nullptr;
  // The lobby screen is open (null: the link's own lobby is shown).
  bool (*isLobbyScreenOpen)() = nullptr;
  // The game mode (3 endless, 4 challenge) and the map file the hosted lobby offers (null: 3
  // and no map).
  int (*getGameMode)() = nullptr;
  std::string (*getMapFile)() = nullptr;
};

// Installs the screens' answers (a default-constructed record takes them back).
void SetQueryChannelScreens(const QueryChannelScreens& screens);
const QueryChannelScreens& GetQueryChannelScreens();

class SessionQueryChannel final : public MatchmakingHost {
 public:
  // Answers handled per poll at most, so that a flood cannot hold a frame.
  static constexpr int kMaxDatagramsPerPoll = 64;

  // Opens the service on the port (any port for 0); IsOpen tells whether the socket is bound.
  explicit SessionQueryChannel(int port);
  ~SessionQueryChannel() override;
  SessionQueryChannel(const SessionQueryChannel&) = delete;
  SessionQueryChannel& operator=(const SessionQueryChannel&) = delete;

  bool IsOpen() const;
  int GetPort() const { return mPort; }
  MatchmakingService& GetService() { return *mService; }
  // Handles the datagrams that wait (at most kMaxDatagramsPerPoll).
  void Poll();
  // The pairs as a query to the address ("" the local network) on the port; a reply keeps the
  // query id of the last query, a query starts a new search.
  bool Send(const std::vector<std::pair<BLString, BLString>>& description, const BLString& address, int port,
            bool reply);

  int GetSessionKind() const override;
  bool IsLobbyScreenOpen() const override;
  bool GetDescriptionInputs(MatchmakingDescriptionInputs& inputs) const override;
  std::string GetLocalMod() const override;
  std::string GetMasterServerAddress() const override;
  void AddServer(const MatchmakingServer& server) override;
  double GetGameTime() const override;
  bool SendDirectQuery(const char* address, const NetPropertySet& query) override;

 private:
  int mPort = 0;
  std::unique_ptr<MatchmakingService> mService;
};
