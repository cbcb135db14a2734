// The evaluation shared by the mission result screens and the medal reward screen.
#include "gui/frontend/mission_result.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/missions/mission_services.h"
#include "game/session/achievements.h"
#include "game/session/campaign_progress.h"

// The values are matched by position, not by name. Five of the seven are floats, so a swapped pair
// would still compile and show the wrong rating.
EMissionResult TrvMissionResultFrom(const EMissionEndStatistics& statistics) {
  return EMissionResult{statistics.personsRating, statistics.damageRating, statistics.timeRating, statistics.totalRating,
                        statistics.minutes,       statistics.points,       statistics.medal};
}

// ---------------------------------------------------------------------------------------------
// Score grouping

std::string FormatThousands(std::string_view number) {
  const bool negative = !number.empty() && number.front() == '-';
  const std::string_view digits = negative ? number.substr(1) : number;
  // An empty text, a lone "-" and a text already grouped such as "1.000" all leave here unchanged,
  // so grouping twice does no harm.
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::string(number);
  std::string out;
  out.reserve(number.size() + digits.size() / 3);
  if (negative) out.push_back('-');
  for (size_t i = 0; i < digits.size(); ++i) {
    // A dot goes in where the digits left are a multiple of three. For "1234567" that is before
    // index 1 (six left) and index 4 (three left), giving "1.234.567"; the test for i > 0 keeps
    // "123" from starting with a dot.
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back('.');
    out.push_back(digits[i]);
  }
  return out;
}

std::string FormatThousands(int64_t number) {
  // The longest 64-bit number takes 20 characters with its sign. Working on the text also spares
  // negating the smallest value, which would overflow.
  char text[32];
  std::snprintf(text, sizeof(text), "%lld", static_cast<long long>(number));
  return FormatThousands(std::string_view(text));
}

// ---------------------------------------------------------------------------------------------
// Evaluation texts and bars

TrvEvaluationBar TrvMakeEvaluationBar(float rating, float fullWidth) {
  TrvEvaluationBar bar;
  // NaN is caught first, because its comparisons are all false and clamp would pass it on.
  bar.rating = std::isnan(rating) ? 0.0f : std::clamp(rating, 0.0f, 1.0f);
  bar.width = fullWidth * bar.rating;
  // With a full width of 200, a rating of 0 gives width 0 but is drawn 1 wide; a rating of 0.5
  // gives 100 for both and the medium icon.
  bar.drawnWidth = std::max(bar.width, 1.0f);
  bar.icon = bar.rating < 0.31f ? kTrvEvaluationIconBad : bar.rating < 0.71f ? kTrvEvaluationIconMedium : kTrvEvaluationIconGood;
  return bar;
}

std::string TrvFormatPlayTime(int64_t seconds) {
  seconds = std::max<int64_t>(seconds, 0);
  char text[48];
  // 3725 seconds become "01:02:05". Hours are not wrapped into days, so 360000 seconds show as
  // "100:00:00".
  std::snprintf(text, sizeof(text), "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  return text;
}

std::string TrvFormatEfficiency(float efficiency) {
  char text[400];
  // Four places before the text is cut after two: they absorb the float's error, so that a rating
  // stored just below its value (0.65 is 0.6499999...) does not show the next lower hundredth.
  std::snprintf(text, sizeof(text), "%.4f", static_cast<double>(efficiency) * 100.0);
  if (char* point = std::strchr(text, '.')) {
    // The text is cut, not rounded: 0.12345 prints as "12.3450" and shows "12.34%", while 1.239
    // prints as "123.9000" and shows "123%".
    if (efficiency < 1.0f) {
      if (std::strlen(point) > 3) point[3] = '\0';
    } else {
      *point = '\0';
    }
  }
  return std::string(text) + "%";
}

// ---------------------------------------------------------------------------------------------
// Campaign progress

bool TrvMergeMissionResult(TrvStoredMissionResult& stored, const EMissionResult& result) {
  // An equal score stores nothing, even with a better medal or efficiency. The stored score starts
  // at -1, so a first result of 0 points is still taken.
  if (result.score <= stored.score) return false;
  stored.score = result.score;
  // The efficiency belongs to the stored score and replaces the old one even when it is lower.
  stored.efficiencyPercent = result.efficiency * 100.0f;
  // A result without a medal leaves a stored medal alone: the medal follows the score only
  // through the map's thresholds, which may have changed between two plays.
  const bool medal = result.medal >= 1 && result.medal <= 3;
  // A lower number is the better medal: silver (2) replaces bronze (3), but bronze leaves a stored
  // gold (1) in place although the score was raised. The 0 for no medal needs its own test, since
  // 2 <= 0 would fail.
  if (medal && (stored.medal == 0 || result.medal <= stored.medal)) stored.medal = result.medal;
  return true;
}

bool TrvStoreCampaignResult(ECampaignProgress& progress, const EMissionResult& result) {
  const int32_t index = progress.GetCurrentMissionIndex();
  if (progress.GetCurrentMission() == nullptr) return false;
  TrvStoredMissionResult stored{progress.GetScore(index), progress.GetEfficiency(index), progress.GetMedal(index)};
  if (!TrvMergeMissionResult(stored, result)) return false;
  // These setters take no index and write to the current mission, the same one whose values were
  // read by index above. The save comes after all three, so that they are stored together.
  progress.RecordScore(stored.score);
  progress.RecordEfficiency(stored.efficiencyPercent);
  progress.SetMedal(stored.medal);
  progress.SaveProgress();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Medals

namespace {

constexpr TrvMedalRow kTrvMedalRows[] = {
    {1, "mod:Models/Objects/Misc/medal_gold.glb", "ID_STATIC_GOLD", "ID_SUPERV_AWARD_GOLD"},
    {2, "mod:Models/Objects/Misc/medal_silver.glb", "ID_STATIC_SILVER", "ID_SUPERV_AWARD_SILVER"},
    {3, "mod:Models/Objects/Misc/medal_bronze.glb", "ID_STATIC_BRONZE", "ID_SUPERV_AWARD_BRONZE"},
};

}  // namespace

// The row lies in a constant table that lasts for the whole run, so the caller may keep the
// pointer.
const TrvMedalRow* TrvFindMedalRow(int32_t medal) {
  for (const TrvMedalRow& row : kTrvMedalRows)
    if (row.medal == medal) return &row;
  return nullptr;
}

std::vector<int32_t> TrvMedalAchievementsDue(const TrvMedalCounts& counts, const EAchievements& achievements) {
  // The rules overlap and are tested independently. Six gold, five silver and one bronze meet 13
  // and 14 but not 15, which counts only 11; twelve gold meet 13 to 16 at once.
  const struct {
    int32_t index;
    bool holds;
  } rules[] = {
      {13, counts.gold >= 6},
      {14, counts.gold + counts.silver + counts.bronze >= 12},
      {15, counts.gold + counts.silver >= 12},
      {16, counts.gold >= 12},
      {17, counts.highScores >= 12},
  };
  std::vector<int32_t> due;
  for (const auto& rule : rules)
    if (rule.holds && !achievements.IsAchieved(rule.index)) due.push_back(rule.index);
  return due;
}

std::vector<int32_t> TrvCheckMedalAchievements(const TrvMedalCounts& counts, EAchievements& achievements,
                                               AchievementPopupHost& popup) {
  // The list is complete before the first unlock. Achievements already held are left out of it, so
  // they bring up no second popup.
  std::vector<int32_t> due = TrvMedalAchievementsDue(counts, achievements);
  for (int32_t index : due) {
    achievements.Unlock(index);
    popup.ShowAchievement(index);
  }
  return due;
}
