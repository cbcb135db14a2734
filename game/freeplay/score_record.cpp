#include "game/freeplay/score_record.h"

#include "baselib/cvar.h"
#include "baselib/random.h"
#include "game/freeplay/freeplay.h"
#include "game/scene/scene_seams.h"
#include "game/session/campaign_progress.h"
#include "game/session/game.h"

namespace {

constexpr uint32_t kLow24 = 0xFFFFFFu;

}  // namespace

int32_t ScoreRecordBoard(int32_t number, bool freeplayGame) {
  if (freeplayGame) return number + 15;
  return number > 15 ? number + 5 : number;
}

BLString FormatScoreRecord(int32_t number, int32_t players, const BLString& name, int32_t points, int32_t seconds,
                           uint32_t fingerprint) {
  BLRandom random;
  random.Seed();
  const int32_t first = static_cast<int32_t>(random.Next() & kLow24);
  const int32_t second = static_cast<int32_t>(random.Next() & kLow24);
  const int32_t frameMs = static_cast<int32_t>(GetSceneApplication().GetFrameTime() * 1000.0f);
  const int32_t print = static_cast<int32_t>(fingerprint & kLow24);
  const BLString language = s_language.GetWString().ToNarrow();
  const Game* game = Game::Get();
  if (game != nullptr && game->IsMultiplayerSession()) {
    BLWString rank;
    int32_t level = 0;
    if (const ECampaignProgress* progress = ECampaignProgress::Get()) progress->GetCareerRank(rank, level);
    return BLString::FromFormat("2,%d,%d,%d,%d,%d,%d,%d,%d,%s,%s,%s", number + 15, points, seconds, print, frameMs,
                                players, first, second, language.GetText(), rank.ToNarrow().GetText(), name.GetText());
  }
  const int32_t board = ScoreRecordBoard(number, game != nullptr && game->IsFreeplayStyle());
  return BLString::FromFormat("1,%d,%d,%d,%d,%d,%d,%d,%d,%s,%s", board, points, seconds, print, frameMs, 1, first, second,
                              language.GetText(), name.GetText());
}

BLString BuildScoreRecord(const EFreeplay& freeplay, const BLString& name, int32_t seconds) {
  const Game* game = Game::Get();
  const int32_t map = game != nullptr ? EFreeplay::GetFreeplayMapNumber(game->GetMapName()) : 0;
  const int32_t players = game != nullptr && game->IsMultiplayerSession() ? game->CountPlayers() : 1;
  // The data fingerprint is 0 until the controller computes one.
  return FormatScoreRecord(map, players, name, freeplay.GetScore(), seconds, 0u);
}
