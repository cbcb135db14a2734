#include "game/session/campaign_progress.h"

namespace {

ECampaignProgress* gCampaignProgress = nullptr;

}  // namespace

ECampaignProgress::ECampaignProgress() { gCampaignProgress = this; }

ECampaignProgress::~ECampaignProgress() {
  if (gCampaignProgress == this) gCampaignProgress = nullptr;
}

ECampaignProgress* ECampaignProgress::Get() { return gCampaignProgress; }

void ECampaignProgress::SetUnitUpgradeLevel(const BLWString& unitName, int32_t level) {
  if (int32_t* stored = mUnitUpgrades.FindValue(unitName)) {
    if (*stored < level) *stored = level;
    return;
  }
  mUnitUpgrades.Insert(unitName, level);
}

int32_t ECampaignProgress::GetUnitUpgradeLevel(const BLWString& unitName) const {
  const int32_t* stored = mUnitUpgrades.FindValue(unitName);
  return stored != nullptr ? *stored : 0;
}

bool ECampaignProgress::IsUnplayed(int32_t missionIndex) const {
  (void)missionIndex;
  return true;
}

int32_t ECampaignProgress::GetNextMission() const { return -1; }
