/*
 * Holds a player slot's state and turns credited deeds into score and stars. AddScore raises the
 * counter and the score, compares the score with the threshold for the current star count and
 * passes a gained star through TellStarGained to Game::NotifyStarGained. SetStars stores a count
 * without telling anyone. Code that fills a slot anew calls Reset before SetActive(true), because
 * activation alone keeps the old values.
 */
#include "game/session/mp_player_info.h"

#include <algorithm>

#include "baselib/console_services.h"
#include "game/scene/scene_seams.h"
#include "game/session/game.h"
#include "game/session/session_host.h"
#include "game/session/unit_catalogue.h"

namespace {

// Indexed by score kind, so the order must follow the enumeration; the assertion below checks the
// count but not the order.
constexpr const char* kCounterNames[MPPlayerInfo::kCounterCount] = {
    "ECS_AGILITY",       "ECS_TREAT",       "ECS_TRANSPORT_ALIVE", "ECS_TRANSPORT_DEAD", "ECS_EXTINGUISH",
    "ECS_COOL",          "ECS_GANGSTER_ALIVE", "ECS_GANGSTER_DEAD", "ECS_REPAIR",        "ECS_TRANSPORT_WRECK",
    "ECS_CHAINSAW",      "ECS_AXE",         "ECS_SHEARS",          "ECS_FGRR",           "ECS_DECON",
    "ECS_LF",            "ECS_SQUAD_INJURED", "ECS_SQUAD_DEAD",    "ECS_VEHICLE_DEFECT", "ECS_CIVIL_HURT",
    "ECS_CIVIL_DESTROYED"};
static_assert(SceneGameSession::ECS_CIVIL_DESTROYED + 1 == MPPlayerInfo::kCounterCount,
              "one counter per score kind");

// Guards each access to the tables by a kind that comes from a caller.
bool IsScoreKind(int kind) { return kind >= 0 && kind < MPPlayerInfo::kCounterCount; }

// The record's star is told to every player.
void TellStarGained(const MPPlayerInfo& record) {
  if (Game* game = Game::Get()) game->NotifyStarGained(record);
}

}  // namespace

const char* MPPlayerInfo::GetScoreKindName(int kind) {
  return IsScoreKind(kind) ? kCounterNames[static_cast<size_t>(kind)] : "";
}

// The aim position is kept; only its time goes back to 0.
void MPPlayerInfo::Reset() {
  mActive = false;
  mNetworkPaused = false;
  mMapLoaded = false;
  mName = BLWString();
  mLastReceiveTime = 0.0;
  mAimTime = 0.0;
  mPing = 0.0f;
  ClearScore();
}

void MPPlayerInfo::ClearScore() {
  mScore = 0.0;
  mStars = 0;
  mCounters.fill(0);
}

void MPPlayerInfo::SetActive(bool active) {
  // Reset clears the flag too, so the flag is stored after it.
  if (!active) Reset();
  mActive = active;
}

void MPPlayerInfo::SetAim(const eng::Vec4& position) {
  mAimPosition = position;
  mAimTime = GetSessionHost().GetTimerSeconds();
}

bool MPPlayerInfo::HasRecentAim() const { return GetSessionHost().GetTimerSeconds() - mAimTime < kRecentAimSeconds; }

void MPPlayerInfo::SetStars(int32_t stars) { mStars = std::clamp(stars, 0, kMaxStars); }

int32_t MPPlayerInfo::GetCounter(int kind) const { return IsScoreKind(kind) ? mCounters[static_cast<size_t>(kind)] : 0; }

void MPPlayerInfo::AddScore(int kind) {
  const UnitCatalogueFreeplay* freeplay = GetUnitCatalogueFreeplay();
  if (freeplay == nullptr || !IsScoreKind(kind)) return;
  ++mCounters[static_cast<size_t>(kind)];
  mScore += freeplay->GetDeedPoints(kind);
  // The score must exceed the threshold: with a threshold of 100, a score of 100 gains nothing and
  // 101 gains a star. The star test comes first, so no threshold beyond that of 20 stars is asked
  // for.
  if (mStars > kStarLimit || !(mScore > freeplay->GetStarThreshold(mStars))) return;
  ++mStars;
  TellStarGained(*this);
}

void MPPlayerInfo::AddStar() {
  // The game is told even when the count was already at kMaxStars.
  mStars = std::min(mStars + 1, kMaxStars);
  TellStarGained(*this);
}

void MPPlayerInfo::Dump() const {
  PrintWarning("Player: %s", mName.ToNarrow().GetText());
  PrintWarning("Score: %.f Stars: %d", mScore, mStars);
  for (int i = 0; i < kCounterCount; ++i) BLConsolePrintf("%s %i", kCounterNames[i], mCounters[static_cast<size_t>(i)]);
}

BLWString CleanPlayerName(const BLWString& name) {
  // A name of 40 characters keeps its first 32.
  BLWString clean = name.GetLength() > MPPlayerInfo::kMaxNameLength ? name.Left(MPPlayerInfo::kMaxNameLength) : name;
  clean.ReplaceAny(u"\x1b\x1c", u'?');
  return clean;
}
