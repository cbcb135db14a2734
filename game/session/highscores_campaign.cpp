// The campaign progress's two highscore tables: the current mission's and the last online
// reply's.
#include "game/session/campaign_progress.h"
#include "game/session/highscores.h"

ECampaignHighscoreTable& ECampaignProgress::GetMissionHighscores() {
  if (mCurrentMission < 0) mMissionHighscores->Reset();
  else mMissionHighscores->Load(mCurrentMission);
  return *mMissionHighscores;
}

bool ECampaignProgress::ParseOnlineHighscores(const char* reply) {
  // No reply (nothing sent, no answer, a refused one) leaves no online table to show.
  if (reply == nullptr || reply[0] == '\0') {
    mOnlineHighscores->Clear();
    mOnlineHighscoresValid = false;
    return false;
  }
  mOnlineHighscoresValid = mOnlineHighscores->ParseRanking(reply);
  return mOnlineHighscoresValid;
}

const ECampaignHighscoreTable* ECampaignProgress::GetOnlineHighscores() const {
  return mOnlineHighscoresValid ? mOnlineHighscores.get() : nullptr;
}
