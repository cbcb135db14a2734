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
  // Adds the points of a score kind (0 to 20) and counts it; another kind adds only the points.
  void AddScore(int kind, double points);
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
