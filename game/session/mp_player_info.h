// MPPlayerInfo: the record of one of the four player slots of a multiplayer session (slot 0 the
// host), which the game session owns: whether the slot is in use, the connection figures (ping,
// when last heard, network pause), the aim position the player last reported, the name, whether
// the map is loaded, and the freeplay result: the score, the stars and one counter per score kind
// (SceneGameSession::ScoreKind). Every machine keeps the four records and fills what it learns;
// scores and counters are credited on the host alone.
#pragma once

#include <array>
#include <cstdint>

#include "baselib/blstring.h"
#include "engine/math.h"

class MPPlayerInfo {
 public:
  // One counter per score kind (SceneGameSession::ScoreKind, ECS_AGILITY 0 to
  // ECS_CIVIL_DESTROYED 20, in that order).
  static constexpr int kCounterCount = 21;
  // A player's name is cut to this many characters.
  static constexpr int kMaxNameLength = 32;
  // A credit may add a star while the record has this many or fewer.
  static constexpr int32_t kStarLimit = 20;
  // The most stars a record holds (the value a host reports is kept to 0 to kMaxStars).
  static constexpr int32_t kMaxStars = kStarLimit + 1;
  // An aim report counts as recent for this long (game-clock seconds).
  static constexpr double kRecentAimSeconds = 1.0;

  // The kind's name ("ECS_AGILITY" to "ECS_CIVIL_DESTROYED"); "" outside 0 to 20.
  static const char* GetScoreKindName(int kind);

  // The aim position (0, 0, 0, 1) and everything Reset clears.
  MPPlayerInfo() = default;

  // Not active, not paused, map not loaded, no name, the times and the ping 0, then ClearScore.
  void Reset();
  // Score and stars 0, every counter 0.
  void ClearScore();

  // Stores the flag; false also clears everything Reset clears.
  void SetActive(bool active);
  bool IsActive() const { return mActive; }

  const BLWString& GetName() const { return mName; }
  bool HasName() const { return !mName.IsEmpty(); }
  void SetName(const BLWString& name) { mName = name; }

  // Round trip in milliseconds (0 for the host's own record).
  float GetPing() const { return mPing; }
  void SetPing(float milliseconds) { mPing = milliseconds; }
  // Game-clock seconds of the last message from this player.
  double GetLastReceiveTime() const { return mLastReceiveTime; }
  void SetLastReceiveTime(double seconds) { mLastReceiveTime = seconds; }

  // The player's client paused its network traffic (a result screen): no time-out meanwhile.
  bool IsNetworkPaused() const { return mNetworkPaused; }
  void SetNetworkPaused(bool paused) { mNetworkPaused = paused; }

  // Stores the reported aim position and the game clock's time of the report.
  void SetAim(const eng::Vec4& position);
  const eng::Vec4& GetAimPosition() const { return mAimPosition; }
  double GetAimTime() const { return mAimTime; }
  // Less than kRecentAimSeconds of the game clock have passed since the last aim report.
  bool HasRecentAim() const;

  void SetMapLoaded(bool loaded) { mMapLoaded = loaded; }
  bool IsMapLoaded() const { return mMapLoaded; }

  double GetScore() const { return mScore; }
  int32_t GetStars() const { return mStars; }
  // Kept to 0 to kMaxStars (the count arrives from the host).
  void SetStars(int32_t stars);
  // The count of the score kind; 0 outside 0 to 20.
  int32_t GetCounter(int kind) const;

  // One deed of the score kind, by the freeplay controller's points and star thresholds
  // (UnitCatalogueFreeplay): nothing without a controller or for a kind outside 0 to 20; else the
  // counter grows by 1, the score by the kind's points, and while the record has at most
  // kStarLimit stars and the score now exceeds the threshold of its current star count, one star
  // is gained and the game is told (Game::NotifyStarGained). At most one star per credit.
  void AddScore(int kind);
  // One more star (kept to kMaxStars), told to the game like a star AddScore gains.
  void AddStar();

  // Prints "Player: NAME", "Score: %.f Stars: %d", then one "ECS_... %i" line per counter.
  void Dump() const;

 private:
  bool mActive = false;
  float mPing = 0.0f;
  double mLastReceiveTime = 0.0;
  bool mNetworkPaused = false;
  eng::Vec4 mAimPosition{0.0f, 0.0f, 0.0f, 1.0f};
  double mAimTime = 0.0;
  BLWString mName;
  bool mMapLoaded = false;
  double mScore = 0.0;
  int32_t mStars = 0;
  std::array<int32_t, kCounterCount> mCounters{};
};

// A name a peer gave: the codes 27 and 28 (the text markup's escapes) become "?", and the name
// is cut to MPPlayerInfo::kMaxNameLength characters.
BLWString CleanPlayerName(const BLWString& name);
