/*
 * Logs each request for a campaign highscore dialog and appends it to one program-wide list, where
 * readers find the requests in order.
 */
#include "gui/frontend/highscore_dialog_calls.h"

#include "baselib/console.h"

namespace {

std::vector<TrvHighscoreDialogCall>& TrvHighscoreCalls() {
  // Grows with each request until TrvClearHighscoreDialogCalls empties it.
  static std::vector<TrvHighscoreDialogCall> calls;
  return calls;
}

}  // namespace

void TrvOpenNewCampaignHighscore() {
  BLConsolePrintf("Campaign highscore: the new-highscore dialog opens");
  // This dialog has no rank to highlight, hence -1.
  TrvHighscoreCalls().push_back({TrvHighscoreDialogCall::kNewHighscore, -1, false});
}

void TrvOpenLocalCampaignHighscore(int32_t rank, bool latestTable) {
  BLConsolePrintf("Campaign highscore: the local table opens (rank %d, latest %d)", rank, latestTable ? 1 : 0);
  TrvHighscoreCalls().push_back({TrvHighscoreDialogCall::kLocalTable, rank, latestTable});
}

const std::vector<TrvHighscoreDialogCall>& TrvGetHighscoreDialogCalls() { return TrvHighscoreCalls(); }

void TrvClearHighscoreDialogCalls() { TrvHighscoreCalls().clear(); }
