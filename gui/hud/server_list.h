// UITrvServerList: the matchmaking screen's list of the multiplayer games found on the local
// network or through the master server, one UITrvServerListElement row per game. The list is
// sorted by the sort keys that every server list of the program shares (so a chosen column and
// direction outlive the screen), with the fixed rule that open games come before running ones.
// A game is keyed by its address, compared without regard to case. A double press on a row
// sends kUITrvServerListJoin with the list as its sender. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "baselib/blstring.h"
#include "baselib/color.h"
#include "ui/list.h"

struct MatchmakingServer;
class UIGeneralButton;
class UIStaticBitmap;
class UIStaticText;

// The event a double press on a row sends (the screen joins the selected game).
inline constexpr int kUITrvServerListJoin = 10;

struct ServerListEntry {
  std::string address;
  BLWString serverName;
  int32_t ping = 0;  // milliseconds; -1 while the game is running
  int32_t gameMode = 0;  // 3 endless freeplay, 4 freeplay challenge
  uint8_t password = 0;
  BLWString players;
  BLWString nation;  // upper case
  BLWString mapTitle;  // empty for a map other than the five freeplay maps
  int32_t playerCount = 0;
  int32_t maxPlayers = 0;
  uint8_t running = 0;
};

class UITrvServerList final : public UIList {
 public:
  static constexpr const char* kTypeName = "UITrvServerList";
  static constexpr const char* kRowType = "UITrvServerListElement";
  // The list refuses further games once it holds this many.
  static constexpr int kMaxEntries = 256;

  // The sort columns.
  enum Column : int { kPing = 0, kFreeSlots = 1, kPassword = 2, kGameMode = 3, kServerName = 4, kMapTitle = 5 };
  // A column and its direction (0 ascending, 1 descending).
  using SortKey = std::pair<int, int>;

  UITrvServerList() { mEntries.reserve(16); }

  const char* GetTypeName() const override { return kTypeName; }
  const char* GetElementType() override { return kRowType; }
  int GetItemCount() override { return GetCount(); }
  // A wheel notch over the list or one of its rows moves the first visible row by one.
  bool HandleEvent(const UIEvent& event) override;
  // The normal update; a dirty list refreshes all its rows.
  void Update() override;
  void Clear() override;

  // Updates the game of that address in place (it keeps its place until the next sort) or
  // inserts it at its sorted place; false when a new game would exceed kMaxEntries.
  bool AddOrUpdateServer(const MatchmakingServer& server);
  // Deletes every game.
  void ClearServers();
  // The index of the game with that address (case ignored), or -1.
  int FindServer(const char* address) const;
  // The game of that index, or null outside the list.
  const ServerListEntry* GetEntry(int index) const;
  int GetCount() const { return static_cast<int>(mEntries.size()); }
  bool IsDirty() const { return mDirty; }

  // Makes the column primary (the other keys keep their order), then sorts; the primary column
  // again changes nothing.
  void SortBy(int column);
  // Sets the primary key's direction (0 or 1), then sorts; the same direction changes nothing.
  void SetSortDirection(int direction);
  static int GetSortColumn();
  static int GetSortDirection();
  // The shared keys, primary first.
  static const std::vector<SortKey>& GetSortKeys();
  // Back to (0,0) ... (5,0).
  static void ResetSortKeys();

  // Below 0 when `a` sorts before `b`: open games first, then the keys from the primary one.
  static int Compare(const ServerListEntry& a, const ServerListEntry& b);
  // The title text of one of the five freeplay maps (case ignored), or empty.
  static BLWString MapTitle(const std::string& mapFile);

 private:
  void Sort();

  std::vector<std::unique_ptr<ServerListEntry>> mEntries;
  bool mDirty = false;
};

class UITrvServerListElement final : public UIListElement {
 public:
  const char* GetTypeName() const override { return UITrvServerList::kRowType; }
  bool PostLoad() override;
  // Binds the ten children by name and reads "colorOpen" and "colorRunning"; false when a
  // child is missing.
  bool BindElements();
  void SetItem(UIList* list, int index, int row, bool selected) override;
  // A press on "btnSelect" selects the row's game; a second press on either select button
  // within 0.3 s sends kUITrvServerListJoin.
  bool HandleEvent(const UIEvent& event) override;

  const BLColor& GetOpenColor() const { return mColorOpen; }
  const BLColor& GetRunningColor() const { return mColorRunning; }

 private:
  UIGeneralButton* mSelect = nullptr;
  UIGeneralButton* mDoubleSelect = nullptr;
  UIStaticBitmap* mLock = nullptr;
  UIGeneralButton* mLockHelp = nullptr;
  UIStaticText* mServerName = nullptr;
  UIStaticText* mSlots = nullptr;
  UIStaticText* mGameMode = nullptr;
  UIStaticText* mMap = nullptr;
  UIStaticText* mPing = nullptr;
  UIStaticBitmap* mHighlight = nullptr;
  BLColor mColorOpen{255, 255, 255, 255};
  BLColor mColorRunning{255, 255, 255, 255};
  double mLastPress = -1.0e9;
};
