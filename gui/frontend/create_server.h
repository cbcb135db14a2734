// CTrvCreateServer: the screen on which the player sets up a multiplayer game to host: the
// player's name, the server's name and password, public or private, the freeplay map, the game
// mode (endless or challenge) and the number of players (2 to 4). Create hands the settings to
// the lobby, which hosts the game; Back returns to the matchmaking screen. The settings but the
// player's name and the password live in console variables (only the map index is saved); the
// server's name reaches its variable in the frame after each change.
//
// Its panels slide in when it opens and out before the pressed button's screen comes (which
// waits only for the button's own animation). One instance for the run (a static screen of the
// front end). Durations and delays are milliseconds. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "baselib/blstring.h"
#include "gui/frontend/menu_screen.h"

class UITextEdit;

// What Create hands to the lobby, in the lobby's order.
struct TrvHostRequest {
  BLWString playerName;
  BLWString serverName;
  BLWString password;
  // 3 endless, 4 challenge: the lobby's start kind.
  int32_t gameMode = 3;
  // A private game (visibility 0) is offered on the local network only.
  bool lanOnly = false;
  uint32_t contentValues[3] = {0, 0, 0};
  int32_t maxPlayers = 4;
  std::string mapFile;
};

// What the screen asks of the rest of the program; the running program's answers are the
// default, tests install their own.
class CTrvCreateServerNeighbours {
 public:
  virtual ~CTrvCreateServerNeighbours() = default;
  // The data catalogue's three content values; a scan that has not finished completes first,
  // behind the notice "ID_MULTIPLAYER_PREPARINGLOBBY".
  virtual void GetContentValues(uint32_t (&values)[3]);
  // The lobby takes the game to host; ShowLobby then shows it.
  virtual void OpenLobbyAsHost(const TrvHostRequest& request);
  virtual void ShowLobby();
  virtual void ShowMatchmaking();
};

class CTrvCreateServer final : public CTrvMenuScreen {
 public:
  static constexpr const char* kLayoutFile = "base:gui/Multiplayer/createserver.xml";
  static constexpr const char* kScreenName = "CTrvCreateServer";
  static constexpr int kMapCount = 5;
  // The map offered only in the current edition's look.
  static constexpr int kKalenMap = 4;
  struct MapEntry {
    const char* titleId;
    const char* thumbnail;
    const char* file;
  };
  static const MapEntry kMaps[kMapCount];

  CTrvCreateServer();
  ~CTrvCreateServer() override;

  // The front end's one create-server screen.
  static CTrvCreateServer* Get();
  static void SetNeighbours(CTrvCreateServerNeighbours* neighbours);
  static CTrvCreateServerNeighbours& Neighbours();

  // Opens (the layout loaded, the settings from their variables), fills the names, applies the
  // edition look; the current edition's map in the predecessor's look becomes map 0.
  void ShowDialog() override;
  // Escape: unless both left panels animate, the back button's press.
  void Back() override;
  void Update() override;
  bool HandleEvent(const UIEvent& event) override;

  // Each clamps, shows its text and writes its variable.
  void SetVisibility(int visibility);
  void SetGameMode(int mode);
  void SetMap(int index);
  void SetPlayerCount(int count);
  // Hands the settings to the lobby (nothing while the player's name is blank).
  void CreateServer();
  void PlayOpenAnimation(bool force);
  void PlayCloseAnimation();
  void ApplyEditionLook();

  int GetVisibility() const { return mVisibility; }
  int GetGameMode() const { return mGameMode; }
  int GetMap() const { return mMap; }
  int GetPlayerCount() const { return mPlayerCount; }
  bool IsCreateEnabled() const;
  UITextEdit* GetEdit(const char* name) const;

 protected:
  bool Bind(CTrvMenuBinder& bind) override;
  void Unbind() override;

 private:
  struct Children;
  static bool IsAnimating(const UIElement* element);

  std::unique_ptr<Children> mChildren;
  int mVisibility = 1;
  int mGameMode = 3;
  int mMap = 0;
  int mPlayerCount = 4;
  float mTopLeftRestX = 0.0f;
  float mRightRestX = 0.0f;
  float mButtonFullWidth = 0.0f;
  float mPanelWidth = 0.0f;
};
