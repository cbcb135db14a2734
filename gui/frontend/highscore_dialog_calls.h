// The two campaign highscore dialogs a won mission leads to: the new-highscore dialog, where a
// qualifying score is entered into the mission's table, and the local table of the mission with
// a rank highlighted (-1: none) and the latest table's flag. The result and medal reward screens
// open them only through these calls. Until the dialogs' screens are built a call is written to
// the log and recorded (the last calls are kept for their readers). Main thread only.
#pragma once

#include <cstdint>
#include <vector>

struct TrvHighscoreDialogCall {
  enum Kind { kNewHighscore, kLocalTable };
  Kind kind = kNewHighscore;
  int32_t rank = -1;
  bool latest = false;
};

void TrvOpenNewCampaignHighscore();
void TrvOpenLocalCampaignHighscore(int32_t rank, bool latestTable);

// The calls made so far, oldest first, and their clearing.
const std::vector<TrvHighscoreDialogCall>& TrvGetHighscoreDialogCalls();
void TrvClearHighscoreDialogCalls();
