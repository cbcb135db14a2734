// CTrvLobby: the room of a multiplayer game: the host waits for players, the players declare
// themselves ready, everybody chats, and the host starts the game. The create-server screen
// opens it as host, the matchmaking screen as client; opening it is where the session starts
// hosting or connects, once the version query has finished and three updates have passed.
//
// The lobby's state is the network link's own lobby (game/multiplayer/lobby.h), which follows
// the lobby events in the session's receive step; the screen draws its rows, announces nothing
// itself, and closes when that lobby is hidden (a client's map starts loading). A client that
// hears no server name within 5 s of joining leaves with "ID_MULTIPLAYER_SERVERNOTFOUND".
// Leaving returns the host to the create-server screen and a client to the matchmaking screen.
// Chat lines and names reach the text boxes through the chat formatting, which removes control
// characters and "§". One instance for the run. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "baselib/blstring.h"
#include "game/multiplayer/lobby.h"
#include "gui/frontend/menu_screen.h"

struct TrvHostRequest;
struct TrvJoinRequest;

// What the lobby asks of the rest of the program; the running program's answers are the
// default, tests install their own.
class CTrvLobbyNeighbours {
 public:
  virtual ~CTrvLobbyNeighbours() = default;
  virtual double GetTime() const;
  // The version query.
  virtual void StartVersionQuery();
  virtual void UpdateVersionQuery();
  virtual bool IsVersionQueryBusy() const;
  // A patch is offered, or its offer was dismissed by a download earlier in the run.
  virtual bool IsPatchBlocking() const;
  virtual bool IsLoadingScreenOpen() const;
  // The session's name, password, server name, content values and maximum players.
  virtual void PrepareSession(const BLWString& playerName, const BLWString& password, const BLWString& serverName,
                              const uint32_t (&contentValues)[3], int maxPlayers);
  // Hosting (advertised on the master server unless LAN only) and joining; false on failure.
  virtual bool HostGame(const BLWString& playerName, bool lanOnly);
  virtual bool JoinGame(const std::string& address);
  // The session is left: marked leaving, both sides closed, single player again.
  virtual void LeaveSession();
  virtual int GetSessionKind() const;
  virtual int CountPlayers() const;
  virtual bool HasServer() const;
  virtual bool IsPlayerActive(int slot) const;
  // The session's network step (receive, then send).
  virtual void RunNetworkStep();
  // A client's ready flag for the host.
  virtual void SendReady(bool ready);
  virtual void KickPlayer(int slot);
  // The host's start: advertising stops, the clients load, the host loads.
  virtual bool StartGame(int32_t startKind, const BLWString& mapName);
  virtual void SendChat(const BLWString& sender, const BLWString& text);
  virtual void ShowCreateServer();
  virtual void ShowMatchmaking();
  virtual void ShowNotice(const char* textId);
};

class CTrvLobby final : public CTrvMenuScreen {
 public:
  static constexpr const char* kLayoutFile = "base:gui/Multiplayer/lobby.xml";
  static constexpr const char* kScreenName = "CTrvLobby";
  static constexpr int kSlots = 4;
  static constexpr int kChatLines = 11;
  static constexpr int kChatLength = 55;
  static constexpr double kConnectionTimeout = 5.0;
  static constexpr int kStartCountdown = 3;

  CTrvLobby();
  ~CTrvLobby() override;

  static CTrvLobby* Get();
  static void SetNeighbours(CTrvLobbyNeighbours* neighbours);
  static CTrvLobbyNeighbours& Neighbours();

  void OpenAsHost(const TrvHostRequest& request);
  void OpenAsClient(const TrvJoinRequest& request);
  void ShowDialog() override;
  void Close() override;
  // Escape: leaves.
  void Back() override { Leave(); }
  void Update() override;
  bool HandleEvent(const UIEvent& event) override;
  void Leave();
  // A chat line shown while the lobby is open.
  void AddChatLine(const BLWString& sender, const BLWString& text);
  int GetStartKind() const { return mStartKind; }
  const BLWString& GetMapName() const { return mMapName; }

  bool IsHost() const { return mHost; }
  bool IsHostStartPending() const { return mHostPending; }
  bool IsJoinPending() const { return mJoinPending; }
  int GetLocalSlot() const;
  int GetSelectedSlot() const { return mSelectedSlot; }
  const std::array<BLWString, kChatLines>& GetChatLines() const { return mChat; }
  const LobbyEntry& GetShownEntry(int slot) const;
  bool IsStartEnabled() const;
  bool IsKickEnabled() const;
  bool IsLocalReady() const;
  // The lobby's state (the network link's own lobby).
  static MultiplayerLobby& Model();

 protected:
  bool Bind(CTrvMenuBinder& bind) override;
  void Unbind() override;

 private:
  struct Children;
  void ResetSlots();
  void DrawChangedSlots();
  void UpdateStart();
  void SendChat();
  void ToggleReady();
  void PlayOpenAnimation(bool force);
  void ApplyEditionLook();
  void FillTitles();

  std::unique_ptr<Children> mChildren;
  std::array<LobbyEntry, kSlots> mShown{};
  std::array<BLWString, kChatLines> mChat{};
  BLWString mTitles[4];
  BLWString mPlayerName;
  BLWString mMapName;
  std::string mAddress;
  int mStartKind = -1;
  int mSelectedSlot = -1;
  int mLocalSlot = -1;
  int mCountdown = kStartCountdown;
  double mConnectionTime = 0.0;
  bool mHost = false;
  bool mHostPending = false;
  bool mJoinPending = false;
  bool mLanOnly = false;
  float mTopLeftRestX = 0.0f;
  float mRightRestX = 0.0f;
  float mButtonFullWidth = 0.0f;
  float mPanelWidth = 0.0f;
};
