#include "game/session/mp_player_info.h"

#include "baselib/console_services.h"

namespace {

constexpr const char* kCounterNames[MPPlayerInfo::kCounterCount] = {
    "ECS_AGILITY",       "ECS_TREAT",       "ECS_TRANSPORT_ALIVE", "ECS_TRANSPORT_DEAD", "ECS_EXTINGUISH",
    "ECS_COOL",          "ECS_GANGSTER_ALIVE", "ECS_GANGSTER_DEAD", "ECS_REPAIR",        "ECS_TRANSPORT_WRECK",
    "ECS_CHAINSAW",      "ECS_AXE",         "ECS_SHEARS",          "ECS_FGRR",           "ECS_DECON",
    "ECS_LF",            "ECS_SQUAD_INJURED", "ECS_SQUAD_DEAD",    "ECS_VEHICLE_DEFECT", "ECS_CIVIL_HURT",
    "ECS_CIVIL_DESTROYED"};

}  // namespace

void MPPlayerInfo::Reset() { *this = MPPlayerInfo(); }

bool MPPlayerInfo::AddScore(int kind, double points, double nextStarThreshold) {
  if (kind >= 0 && kind < kCounterCount) ++mCounters[static_cast<size_t>(kind)];
  mScore += points;
  if (mStars > kStarLimit || !(mScore > nextStarThreshold)) return false;
  ++mStars;
  return true;
}

void MPPlayerInfo::Dump() const {
  PrintWarning("Player: %s", mName.ToNarrow().GetText());
  PrintWarning("Score: %.f Stars: %d", mScore, mStars);
  for (int i = 0; i < kCounterCount; ++i) BLConsolePrintf("%s %i", kCounterNames[i], mCounters[static_cast<size_t>(i)]);
}

BLWString CleanPlayerName(const BLWString& name) {
  BLWString clean = name.GetLength() > MPPlayerInfo::kMaxNameLength ? name.Left(MPPlayerInfo::kMaxNameLength) : name;
  clean.ReplaceAny(u"\x1b\x1c", u'?');
  return clean;
}
