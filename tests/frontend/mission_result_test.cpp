// The evaluation shared by the mission result screens and the medal reward screen: the score
// grouping, the bars and their icons, the time and efficiency texts, the campaign store rules,
// the medal table and the medal achievements.
#include "gui/frontend/mission_result.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "game/missions/mission_services.h"
#include "game/session/achievements.h"
#include "game/session/campaign_progress.h"

namespace {

// Runs the evaluation functions on tables of inputs and expected outputs, without screens or a
// running game. The later tests chain them: the scoring numbers of a map and the counted losses go
// through Compute into end statistics, TrvMissionResultFrom makes an EMissionResult of these, and
// the formatters give the shown texts. Ratings and efficiency are fractions with 1.0 as full,
// while the stored efficiency is in percent. Medal 1 is gold, 2 silver, 3 bronze and 0 none, so
// among real medals the smaller number is the better one.
TEST(FormatThousands, GroupsEveryThreeDigitsAndKeepsTheSign) {
  const struct {
    int64_t number;
    const char* text;
  } cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1.000"},
      {100000, "100.000"},
      {1234567, "1.234.567"},
      {12345678, "12.345.678"},
      {1234567890, "1.234.567.890"},
      {-123, "-123"},
      {-1234, "-1.234"},
      {-1234567, "-1.234.567"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatThousands(c.number), c.text) << c.number;
  // Text that is not a whole number is left as it is.
  for (const char* text : {"", "-", "12a456", "1.000", "abcdef"}) EXPECT_EQ(FormatThousands(std::string_view(text)), text);
}

// Both limits belong to the lower icon: 0.3 is still bad and 0.7 still medium. The width is the
// rating times 200, so 0.31 gives 62. Ratings below 0 or above 1 are held to that range, and a
// width of 0 is still drawn one pixel wide.
TEST(EvaluationBar, IconsByThresholdAndTheBarDrawnAtLeastOnePixel) {
  const struct {
    float rating;
    float width;
    float drawn;
    const char* icon;
  } cases[] = {
      {0.0f, 0.0f, 1.0f, kTrvEvaluationIconBad},
      {-0.5f, 0.0f, 1.0f, kTrvEvaluationIconBad},
      {0.3f, 60.0f, 60.0f, kTrvEvaluationIconBad},
      {0.31f, 62.0f, 62.0f, kTrvEvaluationIconMedium},
      {0.7f, 140.0f, 140.0f, kTrvEvaluationIconMedium},
      {0.71f, 142.0f, 142.0f, kTrvEvaluationIconGood},
      {1.0f, 200.0f, 200.0f, kTrvEvaluationIconGood},
      {3.0f, 200.0f, 200.0f, kTrvEvaluationIconGood},
  };
  for (const auto& c : cases) {
    const TrvEvaluationBar bar = TrvMakeEvaluationBar(c.rating, 200.0f);
    EXPECT_FLOAT_EQ(bar.width, c.width) << c.rating;
    EXPECT_FLOAT_EQ(bar.drawnWidth, c.drawn) << c.rating;
    EXPECT_STREQ(bar.icon, c.icon) << c.rating;
  }
  // NaN compares false with any number, so a plain range check could let it through. It has to end
  // as an empty bar with the bad icon.
  const TrvEvaluationBar nan = TrvMakeEvaluationBar(std::nanf(""), 200.0f);
  EXPECT_FLOAT_EQ(nan.width, 0.0f);
  EXPECT_STREQ(nan.icon, kTrvEvaluationIconBad);
}

TEST(EvaluationTexts, PlayTimeAndEfficiency) {
  EXPECT_EQ(TrvFormatPlayTime(3725), "01:02:05");
  EXPECT_EQ(TrvFormatPlayTime(0), "00:00:00");
  EXPECT_EQ(TrvFormatPlayTime(59), "00:00:59");
  // 360000 seconds are 100 hours. The hours grow to three digits and do not wrap, and the other 61
  // seconds give "01:01".
  EXPECT_EQ(TrvFormatPlayTime(360000 + 61), "100:01:01");
  // A negative time is shown as zero.
  EXPECT_EQ(TrvFormatPlayTime(-5), "00:00:00");
  // Below 1.0 there are two places, cut and not rounded: 0.12345 gives "12.34%". From 1.0 on the
  // cases are whole percents without places. Zero reads "0.00%" here.
  const struct {
    float efficiency;
    const char* text;
  } cases[] = {{0.5f, "50.00%"}, {1.0f, "100%"},    {0.0f, "0.00%"},     {0.12345f, "12.34%"},
               {1.5f, "150%"},    {0.65f, "65.00%"}, {0.9445f, "94.45%"}, {1.23f, "123%"}};
  for (const auto& c : cases) EXPECT_EQ(TrvFormatEfficiency(c.efficiency), c.text) << c.efficiency;
}

TEST(CampaignStore, OnlyABetterScoreStoresAndTheBetterMedalStays) {
  // Sets the three values the merge is checked on. The efficiency 0.75 is stored as 75 percent.
  auto result = [](int32_t score, int32_t medal) {
    EMissionResult r;
    r.efficiency = 0.75f;
    r.score = score;
    r.medal = medal;
    return r;
  };
  const struct {
    const char* what;
    // What the campaign holds before the merge. A score of -1 means nothing is stored yet, so a
    // first result is better even with few points.
    TrvStoredMissionResult before;
    EMissionResult result;
    bool stored;
    int32_t score;
    float efficiency;
    int32_t medal;
  } cases[] = {
      {"first result", {-1, -1.0f, 0}, result(500, 2), true, 500, 75.0f, 2},
      {"equal score", {500, 40.0f, 2}, result(500, 1), false, 500, 40.0f, 2},
      {"lower score", {500, 40.0f, 2}, result(400, 1), false, 500, 40.0f, 2},
      {"silver after gold", {500, 40.0f, 1}, result(600, 2), true, 600, 75.0f, 1},
      {"gold after silver", {500, 40.0f, 2}, result(600, 1), true, 600, 75.0f, 1},
      {"same medal", {500, 40.0f, 3}, result(600, 3), true, 600, 75.0f, 3},
      {"no medal keeps the stored one", {500, 40.0f, 2}, result(600, 0), true, 600, 75.0f, 2},
      {"no medal over none", {500, 40.0f, 0}, result(600, 0), true, 600, 75.0f, 0},
      {"a medal over none", {500, 40.0f, 0}, result(600, 3), true, 600, 75.0f, 3},
      {"an unknown medal keeps the stored one", {500, 40.0f, 2}, result(600, 7), true, 600, 75.0f, 2},
  };
  for (const auto& c : cases) {
    // A copy, because the merge changes the stored record in place and the table is constant.
    TrvStoredMissionResult stored = c.before;
    // Returns whether the score was better. If not, efficiency and medal stay as well, even when
    // the new medal is the better one, as with gold at an equal score. With 600 against 500 the
    // score is stored, but silver does not replace gold, and the values 0 and 7 leave the stored
    // medal alone.
    EXPECT_EQ(TrvMergeMissionResult(stored, c.result), c.stored) << c.what;
    EXPECT_EQ(stored.score, c.score) << c.what;
    EXPECT_FLOAT_EQ(stored.efficiencyPercent, c.efficiency) << c.what;
    EXPECT_EQ(stored.medal, c.medal) << c.what;
  }
}

// The values differ from one another, so two fields swapped in the conversion would show.
// totalRating becomes the efficiency and damageRating the property rating.
TEST(CampaignStore, TheEndStatisticsGiveTheSevenValuesInOrder) {
  EMissionEndStatistics statistics;
  statistics.personsRating = 0.2f;
  statistics.damageRating = 0.5f;
  statistics.timeRating = 0.9f;
  statistics.totalRating = 0.75f;
  statistics.minutes = 62.5f;
  statistics.points = 123456;
  statistics.medal = 2;
  const EMissionResult result = TrvMissionResultFrom(statistics);
  EXPECT_FLOAT_EQ(result.personRating, 0.2f);
  EXPECT_FLOAT_EQ(result.propertyRating, 0.5f);
  EXPECT_FLOAT_EQ(result.timeRating, 0.9f);
  EXPECT_FLOAT_EQ(result.efficiency, 0.75f);
  EXPECT_FLOAT_EQ(result.playMinutes, 62.5f);
  EXPECT_EQ(result.score, 123456);
  EXPECT_EQ(result.medal, 2);
}

// The scoring record of a mission map's source ("<Scoring values="26 numbers"/>"); false when the
// map has none.
bool ReadShippedScoring(const std::filesystem::path& map, int32_t (&scoring)[mission_scoring::kValues]) {
  // A file that cannot be opened gives an empty text, finds no record and so returns false like a
  // map without one.
  std::ifstream in(map);
  std::stringstream text;
  text << in.rdbuf();
  const std::string source = text.str();
  std::smatch match;
  if (!std::regex_search(source, match, std::regex("<Scoring values=\"([^\"]*)\""))) return false;
  std::istringstream values(match[1].str());
  // The parameter is a reference to an array of fixed size, so the loop asks for exactly kValues
  // numbers.
  for (int32_t& value : scoring) {
    // A short record fails the test without ending the function. The loop goes on and true is
    // returned, with the missing numbers left at the 0 the callers start from.
    if (!(values >> value)) ADD_FAILURE() << map << ": fewer than " << mission_scoring::kValues << " values";
  }
  return true;
}

// Every shipped mission map rates on one scale: its weights make 100 percent, so a flawless
// mission has the efficiency 1.0 and 100000 points, and its medal thresholds lie in those points,
// bronze at most silver at most gold, gold reachable without the time bonus.
TEST(ShippedScoring, WeightsMakeAHundredPercentAndTheMedalsLieOnThePointScale) {
  using namespace mission_scoring;
  int maps = 0;
  for (const auto& entry : std::filesystem::directory_iterator(ZUN_SOURCE_DIR "/tools/maps/missions")) {
    int32_t scoring[kValues] = {};
    // Skips other files as well as maps without a scoring record, so `maps` counts only those
    // really checked.
    if (entry.path().extension() != ".xml" || !ReadShippedScoring(entry.path(), scoring)) continue;
    SCOPED_TRACE(entry.path().filename().string());
    ++maps;
    EXPECT_EQ(scoring[kInjFac] + scoring[kDeathFac] + scoring[kBurntHFac] + scoring[kBurntVFac] + scoring[kBurntOFac] +
                  scoring[kTimeFac],
              100);
    // Bronze must be above 0, because a result of 0 points would otherwise reach it.
    EXPECT_GT(scoring[kMedalBr], 0);
    EXPECT_LE(scoring[kMedalBr], scoring[kMedalSi]);
    EXPECT_LE(scoring[kMedalSi], scoring[kMedalGo]);
    EXPECT_LE(scoring[kMedalGo], 100000);
    // The worst result earns nothing.
    Counts worst;
    // Takes the losses and the time at the maximum the record itself names, so the check follows
    // each map's own limits.
    worst.injuries = scoring[kInjMax];
    worst.deaths = scoring[kDeathMax];
    worst.burntHouses = scoring[kBurntHMax];
    worst.burntVehicles = scoring[kBurntVMax];
    worst.burntObjects = scoring[kBurntOMax];
    worst.minutes = static_cast<float>(scoring[kTimeMax]);
    EXPECT_EQ(Compute(scoring, worst, 1.0f).medal, 0);
  }
  // Without this the test would pass on a folder where the loop checked nothing.
  EXPECT_GE(maps, 1) << "no shipped mission map has a scoring record";
}

// The first mission's record from score to shown efficiency to medal: the points are the
// efficiency times 100000, the text shows the same number in percent, and the medal follows the
// points (gold 90000, silver 75000, bronze 60000).
TEST(ShippedScoring, FirstMissionScoreEfficiencyAndMedal) {
  using namespace mission_scoring;
  int32_t scoring[kValues] = {};
  ASSERT_TRUE(ReadShippedScoring(ZUN_SOURCE_DIR "/tools/maps/missions/mission01.xml", scoring));
  // The rows can be traced by what each loss costs: an injury 5 percent, a death 35, the house 15,
  // a car 5, and a minute past the fifth 1. A death and a car at 12.5 minutes cost 35 + 5 + 7.5,
  // which leaves 52.5 percent or 52.500 points, below bronze. Finishing two minutes early adds
  // 120000 points but leaves the efficiency at 100 percent.
  const struct {
    const char* name;
    int32_t injuries, deaths, houses, vehicles, objects;
    float minutes;
    const char* score;
    const char* efficiency;
    int32_t medal;
  } cases[] = {
      {"flawless in the time", 0, 0, 0, 0, 0, 5.0f, "100.000", "100%", 1},
      {"flawless, two minutes early", 0, 0, 0, 0, 0, 3.0f, "220.000", "100%", 1},
      {"one injury", 1, 0, 0, 0, 0, 5.0f, "95.000", "95.00%", 1},
      {"one injury, a few minutes late", 1, 0, 0, 0, 0, 7.1f, "92.900", "92.90%", 1},
      {"a burnt house", 0, 0, 1, 0, 0, 5.0f, "85.000", "85.00%", 2},
      {"at the time limit", 0, 0, 0, 0, 0, 20.0f, "85.000", "85.00%", 2},
      {"a burnt car and two injuries", 2, 0, 0, 1, 0, 5.0f, "85.000", "85.00%", 2},
      {"a death", 0, 1, 0, 0, 0, 5.0f, "65.000", "65.00%", 3},
      {"a death and a burnt car, late", 0, 1, 0, 1, 0, 12.5f, "52.500", "52.50%", 0},
      {"everything lost", 3, 1, 1, 2, 5, 20.0f, "0", "0.00%", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Counts counts;
    counts.injuries = c.injuries;
    counts.deaths = c.deaths;
    counts.burntHouses = c.houses;
    counts.burntVehicles = c.vehicles;
    counts.burntObjects = c.objects;
    counts.minutes = c.minutes;
    const EMissionResult result = TrvMissionResultFrom(Compute(scoring, counts, 1.0f));
    EXPECT_EQ(FormatThousands(result.score), c.score);
    EXPECT_EQ(TrvFormatEfficiency(result.efficiency), c.efficiency);
    EXPECT_EQ(result.medal, c.medal);
    // Below the time bonus the points are the efficiency's percent times 1000.
    if (result.efficiency < 1.0f) {
      // Allows one point for the error of float arithmetic.
      EXPECT_NEAR(result.score, result.efficiency * 100000.0f, 1.0f);
    }
  }
}

TEST(CampaignStore, WithoutACurrentMissionNothingIsStored) {
  ECampaignProgress progress;
  // The progress has no campaign loaded and no current mission. The result itself, with 1000
  // points and gold, would be worth storing, so the refusal comes from the missing mission.
  EXPECT_FALSE(TrvStoreCampaignResult(progress, EMissionResult{0.5f, 0.5f, 0.5f, 1.0f, 3.0f, 1000, 1}));
}

TEST(MedalTable, ThreeMedalsAndNothingElse) {
  const struct {
    int32_t medal;
    const char* name;
    const char* award;
  } cases[] = {{1, "ID_STATIC_GOLD", "ID_SUPERV_AWARD_GOLD"},
               {2, "ID_STATIC_SILVER", "ID_SUPERV_AWARD_SILVER"},
               {3, "ID_STATIC_BRONZE", "ID_SUPERV_AWARD_BRONZE"}};
  for (const auto& c : cases) {
    const TrvMedalRow* row = TrvFindMedalRow(c.medal);
    ASSERT_NE(row, nullptr) << c.medal;
    EXPECT_STREQ(row->nameId, c.name);
    EXPECT_STREQ(row->awardMessage, c.award);
    EXPECT_NE(std::string(row->model).find("Models/Objects/Misc/medal_"), std::string::npos);
  }
  // Values outside 1 to 3 give null, so callers must check the row before using it.
  for (int32_t medal : {0, -1, 4, 100}) EXPECT_EQ(TrvFindMedalRow(medal), nullptr) << medal;
}

// Records the announced achievements in order, so they can be compared with the list the check
// returns.
class RecordingPopup final : public AchievementPopupHost {
 public:
  void ShowAchievement(int32_t index) override { shown.push_back(index); }
  std::vector<int32_t> shown;
};

TEST(MedalAchievements, EachRuleUnlocksOnceAtItsCount) {
  // The counts are gold, silver, bronze and high scores. One set can meet several rules: twelve
  // golds are also six golds, twelve medals and twelve of gold or silver, so 13 to 16 unlock
  // together. In the last row 1 + 5 + 6 medals make twelve and unlock 14, while eleven high scores
  // stay one short of 17.
  const struct {
    const char* what;
    TrvMedalCounts counts;
    std::vector<int32_t> unlocked;
  } cases[] = {
      {"five golds", {5, 0, 0, 0}, {}},
      {"the sixth gold", {6, 0, 0, 0}, {13}},
      {"twelve medals of all kinds", {0, 4, 8, 0}, {14}},
      {"twelve gold or silver", {5, 7, 0, 0}, {14, 15}},
      {"twelve golds", {12, 0, 0, 0}, {13, 14, 15, 16}},
      {"twelve high scores", {0, 0, 0, 12}, {17}},
      {"eleven high scores", {1, 5, 6, 11}, {14}},
  };
  for (const auto& c : cases) {
    // New for each case, so an achievement unlocked by one row cannot hide a missing unlock in the
    // next.
    EAchievements achievements;
    RecordingPopup popup;
    EXPECT_EQ(TrvCheckMedalAchievements(c.counts, achievements, popup), c.unlocked) << c.what;
    EXPECT_EQ(popup.shown, c.unlocked) << c.what;
    for (int32_t index : c.unlocked) EXPECT_TRUE(achievements.IsAchieved(index)) << c.what;
    // A second showing unlocks and shows nothing again.
    EXPECT_TRUE(TrvCheckMedalAchievements(c.counts, achievements, popup).empty()) << c.what;
    // The popup list is not cleared in between, so an announcement repeated by the second check
    // would make it longer.
    EXPECT_EQ(popup.shown, c.unlocked) << c.what;
  }
}

}  // namespace
