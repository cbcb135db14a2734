// CTrvMatchmaking: the multiplayer screen that lists the games found on the local network or
// through the master server (its UITrvServerList), shows the selected game's details, and leads
// to joining a game, to the create-server screen and back to the main menu. A switch to the
// internet first runs the version query behind a wait notice (until a patch offer was made once
// in this run); a switch to the local network broadcasts the query at once. Refresh asks again
// at most every two seconds. The game session's query channel hands every answering game to
// AddServer while the screen runs the session's matchmaking step.
//
// Its panels slide in when it opens; Back and Escape slide them out and, once the upper left
// panel has stopped, close the screen and play the main menu's opening. One instance for the run
// (a static screen of the front end). Durations and delays are milliseconds. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "baselib/blstring.h"
#include "gui/frontend/menu_screen.h"

struct MatchmakingServer;
class UITrvServerList;
class UITextEdit;

// What a join hands to the lobby, in the lobby's order.
struct TrvJoinRequest {
  BLWString playerName;
  BLWString password;
  std::string address;
  uint32_t contentValues[3] = {0, 0, 0};
  bool internet = false;
  int32_t maxPlayers = 0;
  BLWString serverName;
  BLWString gameModeText;
};

// What the screen asks of the rest of the program; the running program's answers are the
// default, tests install their own.
class CTrvMatchmakingNeighbours {
 public:
  virtual ~CTrvMatchmakingNeighbours() = default;
  // The application's time in seconds.
  virtual double GetTime() const;
  // The query text broadcast on the local network / sent to the master server.
  virtual void QueryLanServers(const BLString& text);
  virtual void SendToMasterServer(const BLString& text);
  // The session's matchmaking step: the query channel's answers reach AddServer here.
  virtual void RunMatchmakingStep();
  // The version and matchmaking-server query.
  virtual void StartVersionQuery();
  virtual void UpdateVersionQuery();
  virtual bool IsVersionQueryBusy() const;
  // A newer version with a download address was reported.
  virtual bool HasPatch() const;
  virtual BLString GetPatchUrl() const;
  // The session's patch offer; nothing is downloaded or run.
  virtual void DownloadPatch(const BLString& url);
  virtual void ShowCursor(bool shown);
  // The data catalogue's content value of group 0, 1 or 2 (its scan completes first).
  virtual uint32_t GetContentValue(int group);
  // The lobby opens as a client of the request's game.
  virtual void OpenLobbyAsClient(const TrvJoinRequest& request);
  // The create-server screen opens.
  virtual void ShowCreateServer();
};

class CTrvMatchmaking final : public CTrvMenuScreen {
 public:
  static constexpr const char* kLayoutFile = "base:gui/Multiplayer/matchmaking.xml";
  static constexpr const char* kScreenName = "CTrvMatchmaking";
  // The game's token in the queries.
  static constexpr const char* kGameToken = "TVPELAN";
  // A refresh within this many seconds of the last request is ignored.
  static constexpr double kRefreshInterval = 2.0;
  static constexpr int kLan = 0;
  static constexpr int kInternet = 1;
  // The characters both edits refuse besides the codes 1 to 31.
  static constexpr const char16_t* kRefusedCharacters = u"\";=_";
  // The sort buttons in the list's column order of their images (protected, server name, slots,
  // mission, game type, latency) and the column each sorts by.
  static constexpr const char* kSortButtons[6] = {"MatchmakingBtnSortProtected", "MatchmakingBtnSortServerName",
                                                  "MatchmakingBtnSortSlots",     "MatchmakingBtnSortMission",
                                                  "MatchmakingBtnSortGametype",  "MatchmakingBtnSortLatency"};
  static const int kSortColumns[6];

  enum class Target { kNone, kCreateServer, kBack };

  CTrvMatchmaking();
  ~CTrvMatchmaking() override;

  // The front end's one matchmaking screen.
  static CTrvMatchmaking* Get();
  // The neighbours asked from now on (null: the running program's).
  static void SetNeighbours(CTrvMatchmakingNeighbours* neighbours);
  static CTrvMatchmakingNeighbours& Neighbours();
  // Whether a patch download was attempted from this screen in this run; tests reset it.
  static bool WasPatchAttempted();
  static void ResetPatchAttempt();

  // Opens (the layout loaded), sets the connection type from zq_matchmakingmode (below 0 the
  // local network, above 1 the internet), fills the player name, applies the edition look.
  void ShowDialog() override;
  // Escape: ignored while both left panels animate; otherwise back to the main menu.
  void Back() override;
  void Update() override;
  bool HandleEvent(const UIEvent& event) override;

  // A game that answered: into the list, then the details.
  void AddServer(const MatchmakingServer& server);
  void SetConnectionType(int type);
  void RequestServerList();
  // Asks again unless the last request is less than kRefreshInterval old.
  void Refresh();
  void ShowServerDetails();
  void JoinServer();
  void PlayOpenAnimation(bool force);
  void PlayCloseAnimation();
  void ApplyEditionLook();

  int GetConnectionType() const { return mConnectionType; }
  bool IsWaitingForVersion() const { return mWaiting; }
  int GetShownSelection() const { return mShownSelection; }
  Target GetPendingTarget() const { return mTarget; }
  double GetLastRequestTime() const { return mLastRequest; }
  // The list and the two edits (null while closed).
  UITrvServerList* GetList() const;
  UITextEdit* GetPlayerNameEdit() const;
  UITextEdit* GetPasswordEdit() const;
  // Whether the Enter button is enabled.
  bool IsEnterEnabled() const;
  // The selected entry's index, -1 without one.
  int GetSelectedIndex() const;

 protected:
  bool Bind(CTrvMenuBinder& bind) override;
  void Unbind() override;

 private:
  struct Children;
  // Runs the pending target once the upper left panel stands still; true when one ran.
  bool RunPendingTarget();
  // The version query's step; true when it ended this frame.
  bool UpdateVersionQuery();
  void UpdateEnter();
  bool CanJoin() const;
  void SortBy(int column);
  static bool IsAnimating(const UIElement* element);

  std::unique_ptr<Children> mChildren;
  int mConnectionType = kInternet;
  int mShownSelection = -2;
  double mLastRequest = -1.0e9;
  bool mWaiting = false;
  bool mDownloadRunning = false;
  Target mTarget = Target::kNone;
  bool mTargetPending = false;
  float mTopLeftRestX = 0.0f;
  float mDownLeftRestX = 0.0f;
  float mServerBoxRestX = 0.0f;
  float mPanelWidth = 0.0f;
  float mButtonFullWidth = 0.0f;
};
