// MPPlayerInfo: the record of one of the four player slots of a multiplayer session (slot 0 the
// host), which the game session owns: occupied, ping, when last heard, the command cursor, the
// name, whether the map is loaded, and the score with its stars and 21 counters (one per score
// kind, SceneGameSession::ECS_AGILITY to ECS_CIVIL_DESTROYED).
#pragma once

#include <array>
#include <cstdint>

#include "baselib/blstring.h"
#include "engine/math.h"

class MPPlayerInfo {
 public:
  static constexpr int kCounterCount = 21;
  // A player's name is cut to this many characters.
  static constexpr int kMaxNameLength = 32;

  // Clears the flags, the name, the times, the score, the stars and the counters.
  void Reset();
  bool IsActive() const { return mActive; }
  bool HasName() const { return !mName.IsEmpty(); }
  const BLWString& GetName() const { return mName; }
  int32_t GetStars() const { return mStars; }
  // The most stars a record gains: a credit may add one while it has this many or fewer.
  static constexpr int32_t kStarLimit = 20;
  // One deed: counts the score kind (0 to 20; another kind only adds the points), adds the
  // points and, while the record has at most kStarLimit stars, gains one star when the new score
  // exceeds `nextStarThreshold` (the score the next star needs). Answers whether a star was
  // gained: at most one per credit, however many thresholds the score passed.
  bool AddScore(int kind, double points, double nextStarThreshold);
  // Prints the name and the score with the stars as warnings, then one line per counter.
  void Dump() const;

  bool mActive = false;
  float mPing = 0.0f;
  double mLastHeard = 0.0;
  eng::Vec4 mCommandPosition{0.0f, 0.0f, 0.0f, 1.0f};
  double mCommandPositionTime = 0.0;
  BLWString mName;
  bool mMapLoaded = false;
  double mScore = 0.0;
  int32_t mStars = 0;
  std::array<int32_t, kCounterCount> mCounters{};
  // The player's client paused its network traffic (a result screen): no time-out meanwhile.
  bool mNetworkPaused = false;
};

// A name a peer gave: the codes 27 and 28 (the text markup's escapes) become "?", and the name
// is cut to MPPlayerInfo::kMaxNameLength characters.
BLWString CleanPlayerName(const BLWString& name);
