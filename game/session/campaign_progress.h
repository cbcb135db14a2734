// Campaign progress: the player's lasting record of the campaign. This is the part the unit
// catalogue asks for: the unit upgrade levels reached, whether a mission has a stored score,
// and the quest the campaign of quests is at. Reading the campaign data, the progress and score
// files, results and medals join it with the campaign's own work.
//
// One instance for the program, reached through Get while it lives. Main thread only.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"
#include "baselib/maptree.h"

class ECampaignProgress {
 public:
  // Becomes the global instance while it lives.
  ECampaignProgress();
  ~ECampaignProgress();
  ECampaignProgress(const ECampaignProgress&) = delete;
  ECampaignProgress& operator=(const ECampaignProgress&) = delete;
  static ECampaignProgress* Get();

  // Raises the stored level of a unit (names ignore case); a stored level at least as high stays.
  void SetUnitUpgradeLevel(const BLWString& unitName, int32_t level);
  // The stored level of the unit, 0 when none is stored.
  int32_t GetUnitUpgradeLevel(const BLWString& unitName) const;
  // Whether the mission of the index has no stored score (no mission has one yet).
  bool IsUnplayed(int32_t missionIndex) const;
  // The mission to offer next in the main sequence; -1 while no campaign data is read.
  int32_t GetNextMission() const;

 private:
  BLMapTree<BLWString, int32_t> mUnitUpgrades;
};
