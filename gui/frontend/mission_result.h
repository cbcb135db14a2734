// The evaluation shared by the mission result screens and the medal reward screen: the seven
// values of a campaign mission's result, the thousands grouping of every front-end score, the
// evaluation bars with their icons, the play time and efficiency texts, the rules by which a won
// mission's result enters the stored campaign progress, the medal table and the achievements
// that count medals. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class EAchievements;
class ECampaignProgress;
class AchievementPopupHost;
struct EMissionEndStatistics;

// A campaign mission's result, in this order: the three ratings 0..1, the efficiency (1.0 is
// 100 %), the play time in minutes, the score and the medal (0 none, 1 gold, 2 silver, 3 bronze).
struct EMissionResult {
  float personRating = 0.0f;
  float propertyRating = 0.0f;
  float timeRating = 0.0f;
  float efficiency = 0.0f;
  float playMinutes = 0.0f;
  int32_t score = 0;
  int32_t medal = 0;
};
// The result of a mission's end statistics (the total rating is the efficiency).
EMissionResult TrvMissionResultFrom(const EMissionEndStatistics& statistics);

// The text of a whole number with a "." before every group of three digits from the right; a
// leading minus stays in front: "999", "1.000", "1.234.567.890", "-123", "-1.234". Text that is
// not a plain (optionally negative) number comes back unchanged.
std::string FormatThousands(std::string_view number);
// The number written with "%d" and grouped.
std::string FormatThousands(int64_t number);

// An evaluation bar for a rating: the rating clamped to 0..1, the bar's width (full width times
// the rating), the width its bitmap is drawn with (at least one pixel) and the icon's file.
struct TrvEvaluationBar {
  float rating = 0.0f;
  float width = 0.0f;
  float drawnWidth = 1.0f;
  const char* icon = nullptr;
};
inline constexpr const char* kTrvEvaluationIconBad = "base:gui/MissionResult/ui_ico-mission-bad.dds";
inline constexpr const char* kTrvEvaluationIconMedium = "base:gui/MissionResult/ui_ico-mission-medium.dds";
inline constexpr const char* kTrvEvaluationIconGood = "base:gui/MissionResult/ui_ico-mission-good.dds";
// Bad below 0.31, medium below 0.71, good from there (a rating that is not a number counts as 0).
TrvEvaluationBar TrvMakeEvaluationBar(float rating, float fullWidth);

// The play time as "%02d:%02d:%02d" (whole hours, minutes and seconds); a negative time shows 0.
std::string TrvFormatPlayTime(int64_t seconds);
// The efficiency in percent: below 1.0 with two places ("50.00%"), from 1.0 whole ("100%").
std::string TrvFormatEfficiency(float efficiency);

// What the campaign progress keeps of one mission.
struct TrvStoredMissionResult {
  int32_t score = -1;
  float efficiencyPercent = -1.0f;
  int32_t medal = 0;
};
// A won mission's result against the stored one: only a higher score is stored, with its
// efficiency in percent; its medal then replaces the stored one when none is stored or when it
// is at least as good (gold 1 beats silver 2 beats bronze 3). A result without a medal keeps a
// stored medal. Answers whether anything was stored.
bool TrvMergeMissionResult(TrvStoredMissionResult& stored, const EMissionResult& result);
// The same for the current campaign mission of the progress, which is saved when it changed.
// False without a current mission or when nothing changed.
bool TrvStoreCampaignResult(ECampaignProgress& progress, const EMissionResult& result);

// A row of the medal table (medals 1 to 3): the model, the medal's name and the award message.
struct TrvMedalRow {
  int32_t medal = 0;
  const char* model = nullptr;
  const char* nameId = nullptr;
  const char* awardMessage = nullptr;
};
// The row of a medal value; null outside 1 to 3.
const TrvMedalRow* TrvFindMedalRow(int32_t medal);

// The medal counts of the campaign: missions with gold, silver, bronze, and with a stored score
// above 110000.
struct TrvMedalCounts {
  int32_t gold = 0;
  int32_t silver = 0;
  int32_t bronze = 0;
  int32_t highScores = 0;
};
// The medal achievements (13 to 17) whose condition holds and which are not achieved yet.
std::vector<int32_t> TrvMedalAchievementsDue(const TrvMedalCounts& counts, const EAchievements& achievements);
// Unlocks each due achievement (the store saves itself) and shows it in the popup; answers the
// unlocked ones.
std::vector<int32_t> TrvCheckMedalAchievements(const TrvMedalCounts& counts, EAchievements& achievements,
                                               AchievementPopupHost& popup);
