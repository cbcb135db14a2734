// Publishing a result to the online ranking service: the score record goes as one web query
// through the HTTP request layer, and the service answers with its current ranking, which the
// highscore dialogs then show. The service's host and its two request paths are the saved
// console variable zq_rankingservice: "HOST[:PORT] CAMPAIGN_PATH FREEPLAY_PATH" separated by
// blanks (a missing campaign path is "/tvkalen_highscores/requesthighscore.php"; without a
// freeplay path no freeplay result is sent). While it is empty nothing is sent at all.
//
// A publish blocks the main thread: it polls the layer at most 100 times, 50 ms apart, and then
// gives the request up. Only an accepted ("ACK") answer is read as a ranking. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "baselib/blstring.h"

class BLCVar;
class EHighscoreList;

extern BLCVar zq_rankingservice;

namespace score_publishing {

inline constexpr int kMaxPolls = 100;
inline constexpr int kPollMilliseconds = 50;
inline constexpr const char* kDefaultCampaignPath = "/tvkalen_highscores/requesthighscore.php";
inline constexpr const char* kQuery = "?highscore=";

// The service as zq_rankingservice names it; empty parts where it names none.
struct Service {
  std::string host;
  std::string campaignPath;
  std::string freeplayPath;
};
Service ParseService(const BLString& text);

// The text with every byte outside A-Z, a-z, 0-9 and "-._~" written as "%XX".
std::string PercentEncode(const std::string& text);

// The wait between two polls (tests count the polls instead of waiting); null puts the real
// sleep back.
using Sleeper = void (*)(int milliseconds);
void SetSleeper(Sleeper sleeper);

// The name as it is sent: "," becomes ".", "{" "(" and "}" ")", other control characters go.
BLString CleanName(const BLWString& name);

}  // namespace score_publishing

// No cheat console variable is set.
bool CanPublishScore();
// A freeplay controller runs, its run is eligible and it is a challenge (kind 1 or 4).
bool CanPublishFreeplayScore();
// Sends a campaign record and hands the reply to the campaign progress: an empty one, which marks
// its online table invalid, when nothing acceptable came back or nothing could be sent.
void PublishCampaignScore(const BLString& record);
// Sends a freeplay record and keeps an accepted, readable answer as the online freeplay ranking;
// any other outcome of a sent request leaves none. A request that cannot start changes nothing.
void PublishFreeplayScore(const BLString& record);
// The online freeplay ranking of the last publish, or null.
EHighscoreList* GetOnlineFreeplayRanking();
void ClearOnlineFreeplayRanking();
