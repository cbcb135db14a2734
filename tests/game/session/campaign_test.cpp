// The campaign progress over campaign files written into a temporary installation with its save
// folder: the campaign data and its defaults, the mission-list queries, the progress file's round
// trip and its damaged elements, resets, unit upgrades, ranks and the career score file; then
// campaign mission starts and the end sequences over a recording front end and campaign host,
// fake missions and empty maps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "baselib/xml.h"
#include "game/missions/mission.h"
#include "game/missions/mission_factory.h"
#include "game/scene/escene.h"
#include "game/scene/map_file.h"
#include "game/session/campaign_host.h"
#include "game/session/campaign_progress.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "game/session/session_front_end.h"
#include "game/session/unit_catalogue.h"
#include "tests/support/file_bytes.h"
#include "tests/support/install_fixture.h"

namespace {

namespace fs = std::filesystem;

// A campaign of the missions' elements.
std::string CampaignXml(const std::string& missions) { return "<campaign>" + missions + "</campaign>"; }

// The main line 1 to 3 (3 final), the tutorial 20, special missions 10 and 11 (orders 10, 11)
// and the current edition's 12 (order 12).
const char* const kSampleCampaign =
    "<mission name=\"Tutorial\" index=\"20\" order=\"-1\" tutorial=\"1\"/>"
    "<mission name=\"One\" index=\"1\" order=\"0\" budget=\"5000\"/>"
    "<mission name=\"Two\" index=\"2\" order=\"1\"/>"
    "<mission name=\"Three\" index=\"3\" order=\"2\" final=\"1\"/>"
    "<mission name=\"Special A\" index=\"10\" order=\"10\" specialMission=\"1\"/>"
    "<mission name=\"Special B\" index=\"11\" order=\"11\" specialMission=\"1\"/>"
    "<mission name=\"Kalen\" index=\"12\" order=\"12\" specialMissionKalen=\"1\"/>";

// The base for the tests below. It makes an ECampaignProgress but loads nothing: a test writes its
// campaign file first and then calls LoadCampaign, which also reads the progress file if there is
// one. The scene and the game stay null until RunMission makes them, so a test can also ask its
// questions without a game.
class CampaignTest : public testsupport::ModDeviceFixture {
 protected:
  void SetUp() override {
    ModDeviceFixture::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so the check is repeated
    // here; without it the lines below would go on with a half-made installation.
    if (HasFatalFailure()) return;
    fs::create_directories(media_ / "Specs");
    progress = std::make_unique<ECampaignProgress>();
  }
  void TearDown() override {
    // The reverse of the order in which they were made: the game goes before the scene it was
    // built on, and all three go before the base fixture takes its installation down.
    game.reset();
    scene.reset();
    progress.reset();
    ModDeviceFixture::TearDown();
  }
  // Writes the whole file again, wrapped in its root element. A loaded progress does not notice;
  // the new text counts from the next LoadCampaign.
  void WriteCampaign(const std::string& missions) const {
    testsupport::WriteBytes(media_ / "Specs" / "campaignKalen.xml", CampaignXml(missions));
  }
  // The place for the standard game. With zq_mod set the file lies in a folder of that name below
  // the save folder.
  fs::path ProgressFile() const { return SaveFolder() / "campaignprogress.xml"; }
  // A session running a base mission of the index.
  void RunMission(int32_t index) {
    // The scene comes before the game, and both are kept for later calls, so a test can go through
    // several running missions by calling this in a loop.
    if (!scene) scene = std::make_unique<EScene>(false);
    if (!game) game = std::make_unique<Game>();
    // The mission is handed to the game with SetMission; the fixture keeps no pointer to it and
    // does not delete it.
    auto* mission = new EMission();
    mission->SetMissionIndex(index);
    game->SetMission(mission);
  }

  std::unique_ptr<ECampaignProgress> progress;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<Game> game;
};

// ---------------------------------------------------------------------------------------------
// Campaign data

TEST_F(CampaignTest, EntriesTakeTheirDefaultsFromTheEntryBefore) {
  // Index and order go on from the entry before, starting at 1 and 0. The budget does not: left
  // out or given as -1 it becomes 999999, while the third entry's 7 stays.
  WriteCampaign("<mission name=\"A\"/><mission budget=\"-1\" final=\"1\"/><mission budget=\"7\" transevac=\"1\"/>");
  ASSERT_TRUE(progress->LoadCampaign());
  const auto& missions = progress->GetMissions();
  ASSERT_EQ(missions.size(), 3u);
  const int32_t indices[] = {1, 2, 3};
  const int32_t orders[] = {0, 1, 2};
  const int32_t budgets[] = {999999, 999999, 7};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(missions[i].mIndex, indices[i]) << i;
    EXPECT_EQ(missions[i].mOrder, orders[i]) << i;
    EXPECT_EQ(missions[i].mBudget, budgets[i]) << i;
  }
  EXPECT_EQ(missions[0].mName, BLWString(u"A"));
  EXPECT_EQ(missions[1].mName, BLWString(u"UNKNOWN"));
  EXPECT_EQ(missions[1].mMap, BLWString(u"mod:/Maps/default/default.zqm"));
  EXPECT_EQ(missions[1].mScript, BLWString(u"mod:/Scripts/Game/Mission/empty.script"));
  // The third entry sets transevac but no budget for it, so it gets the default of 10000.
  EXPECT_EQ(missions[2].mTransEvacBudget, 10000);
  EXPECT_TRUE(missions[2].mTransEvac);
  // The arrays are indexed by mission index, not by position: the highest index is 3, and with
  // slot 0 that makes 4.
  EXPECT_EQ(progress->GetArrayLength(), 4);
  EXPECT_EQ(progress->GetFinalMissionIndex(), 2);
  // The final mission closes the main line. The third entry has order 2, behind the final one's
  // order 1, and is not counted.
  EXPECT_EQ(progress->GetMainMissionCount(), 2);
  EXPECT_TRUE(console_.Printed("Campaign: 3 entries loaded"));
  // Every slot starts unplayed.
  for (int32_t i = 0; i < 4; ++i) EXPECT_TRUE(progress->IsUnplayed(i)) << i;
}

// A load that fails must leave the entries and the array length of the last good one. The length
// of 21 comes from the tutorial's index 20 in the sample, plus slot 0.
TEST_F(CampaignTest, ABadCampaignFileIsRefusedAndTheOldOneStays) {
  WriteCampaign(kSampleCampaign);
  ASSERT_TRUE(progress->LoadCampaign());
  const size_t before = progress->GetMissions().size();
  struct BadFile {
    const char* text;  // null: no file
    const char* line;
  };
  // The highest index allowed is 9999. In the last case the second entry names no index, takes
  // 9999 + 1 = 10000 from the entry before and is refused like a written one, so the limit is
  // checked after the defaults are filled in.
  const BadFile cases[] = {
      {nullptr, "?Could not load campaign data"},
      {"<?xml version=\"1.0\" ?>", "?Error in campaign data"},
      {"<c><mission index=\"10000\"/></c>", "?Error in campaign data: index 10000"},
      {"<c><mission index=\"-3\"/></c>", "?Error in campaign data: index -3"},
      {"<c><mission index=\"9999\"/><mission/></c>", "?Error in campaign data: index 10000"},
  };
  for (const BadFile& c : cases) {
    // Removed first so that the case with null text really finds no file, and not the one left by
    // the sample or by an earlier case.
    fs::remove(media_ / "Specs" / "campaignKalen.xml");
    if (c.text != nullptr) testsupport::WriteBytes(media_ / "Specs" / "campaignKalen.xml", c.text);
    // Two cases expect the same line, "index 10000". Without the clearing, the later one could
    // pass on what the earlier one printed.
    console_.Clear();
    EXPECT_FALSE(progress->LoadCampaign()) << c.line;
    EXPECT_TRUE(console_.Printed(c.line)) << c.line;
    EXPECT_EQ(progress->GetMissions().size(), before) << c.line;
    EXPECT_EQ(progress->GetArrayLength(), 21) << c.line;
  }
}

TEST_F(CampaignTest, MissionListQueries) {
  // The added entry has hasCampaign set, which makes it a quest mission: it is locked until its
  // quest is solved.
  WriteCampaign(std::string(kSampleCampaign) + "<mission index=\"14\" order=\"30\" hasCampaign=\"1\"/>");
  ASSERT_TRUE(progress->LoadCampaign());
  EXPECT_EQ(progress->FindMission(-1), nullptr);
  // Slot 4 lies inside the arrays, whose length is 21 here, but no entry has that index. A valid
  // slot is not yet a mission.
  EXPECT_EQ(progress->FindMission(4), nullptr);
  EXPECT_EQ(progress->FindMissionByOrder(1)->mIndex, 2);
  // The tutorial has the order -1, yet a search for -1 finds nothing: a negative order means no
  // place in the sequence. The tutorial is found through GetTutorialMission instead.
  EXPECT_EQ(progress->FindMissionByOrder(-1), nullptr);
  EXPECT_EQ(progress->GetTutorialMission(), 20);
  EXPECT_EQ(progress->GetMainMissionCount(), 3);
  EXPECT_EQ(progress->CountSpecialMissions(), 2);
  EXPECT_EQ(progress->CountKalenMissions(), 1);
  EXPECT_EQ(progress->GetFirstSpecialOrder(), 10);
  EXPECT_EQ(progress->GetFirstKalenOrder(), 12);
  // Nothing has been won yet, so a mission without a quest is unlocked whatever the results of
  // those before it.
  EXPECT_TRUE(progress->IsMissionUnlocked(2));
  EXPECT_FALSE(progress->IsMissionUnlocked(-1));
  EXPECT_FALSE(progress->IsMissionUnlocked(4));
  EXPECT_FALSE(progress->IsMissionUnlocked(14)) << "a quest mission waits for its quest";
  progress->SetQuestSolved(14);
  EXPECT_TRUE(progress->IsMissionUnlocked(14));
  EXPECT_TRUE(fs::exists(ProgressFile())) << "a solved quest is saved at once";
}

TEST_F(CampaignTest, NextMissionFollowsTheMainLine) {
  WriteCampaign(kSampleCampaign);
  ASSERT_TRUE(progress->LoadCampaign());
  EXPECT_EQ(progress->GetNextMission(), 1) << "nothing won: order 0";
  // RecordScore writes into the slot of the current mission, so the index has to be set before
  // each result.
  progress->SetCurrentMissionIndex(1);
  progress->RecordScore(500);
  EXPECT_EQ(progress->GetNextMission(), 2);
  progress->SetCurrentMissionIndex(2);
  // A score of 0 counts as won, because an unplayed slot holds -1. A test for "greater than 0"
  // would keep the player at mission 2.
  progress->RecordScore(0);
  EXPECT_EQ(progress->GetNextMission(), 3);
  progress->SetCurrentMissionIndex(3);
  progress->RecordScore(10);
  EXPECT_EQ(progress->GetNextMission(), ECampaignProgress::kCampaignComplete);
  // Without an entry of order 0 there is no first mission.
  WriteCampaign("<mission index=\"1\" order=\"5\"/>");
  ASSERT_TRUE(progress->LoadCampaign());
  // Not the same as kCampaignComplete: -1 says that there is nothing to begin with, the constant
  // that the final mission is won.
  EXPECT_EQ(progress->GetNextMission(), -1);
}

TEST_F(CampaignTest, FollowingMissionByTheRunningMission) {
  // Special missions 10 and 11 lie in the special range [10, 12), the current edition's 12 in
  // [12, 13); the range rule compares indices with orders.
  WriteCampaign(kSampleCampaign);
  ASSERT_TRUE(progress->LoadCampaign());
  // This has to come before the first RunMission, which makes the game and leaves it in place for
  // the rest of the test.
  EXPECT_EQ(progress->GetFollowingMission(), -1) << "no game";
  struct Case {
    int32_t running;
    int32_t following;
  };
  const Case cases[] = {
      {20, 1},   // the tutorial goes on with order 0
      {1, 2},    {2, 3},
      {3, -1},   // the final mission: nothing follows on the main line
      {10, 11},  // the special range
      {11, 12},  // a later order of any kind
      {12, -1},  // the last order
      {7, -1},   // no entry
  };
  for (const Case& c : cases) {
    // The answer depends on the mission that the game is running, not on recorded scores: no
    // result is recorded in this test.
    RunMission(c.running);
    EXPECT_EQ(progress->GetFollowingMission(), c.following) << "running " << c.running;
  }
  // Without an order-0 entry the tutorial has nothing to go on with.
  WriteCampaign("<mission index=\"20\" order=\"-1\" tutorial=\"1\"/><mission index=\"1\" order=\"4\"/>");
  ASSERT_TRUE(progress->LoadCampaign());
  RunMission(20);
  EXPECT_EQ(progress->GetFollowingMission(), -1);
}

// ---------------------------------------------------------------------------------------------
// Progress file

TEST_F(CampaignTest, ProgressRoundTripKeepsEveryField) {
  // Results are recorded for two main missions and a special one, written to disk and read by a
  // new object. The table is used twice, once to record and once to compare, so a changed value
  // needs no second edit.
  WriteCampaign(kSampleCampaign);
  ASSERT_TRUE(progress->LoadCampaign());
  const struct {
    int32_t index, score;
    float efficiency;
    int32_t medal;
  } results[] = {{1, 120000, 87.5f, 1}, {2, 100, 10.25f, 2}, {10, 300, 50.0f, 3}};
  for (const auto& r : results) {
    progress->SetCurrentMissionIndex(r.index);
    progress->RecordScore(r.score);
    progress->RecordEfficiency(r.efficiency);
    progress->SetMedal(r.medal);
  }
  // Mission 2 again with worse results. The 100 points and the efficiency of 10.25 from the table
  // must still stand after the reload, so a later and poorer game does not replace the best one.
  progress->SetCurrentMissionIndex(2);
  progress->RecordScore(50);  // lower: the best stays
  progress->RecordEfficiency(5.0f);
  // Mission 11 is solved but never played. Its quest must survive the round trip while its score
  // stays -1, so a slot has to be written for its quest as well as for its score.
  progress->SetQuestSolved(11);
  progress->SetTutorialDone(true);
  progress->SetExtensionStarted(true);
  progress->SetUnitUpgradeLevel(u"Doctor", 2);
  progress->SetUnitUpgradeLevel(u"Firefighter", 1);
  ASSERT_TRUE(progress->SaveProgress());
  // Medal 1 is gold, 2 silver and 3 bronze. The one bronze belongs to mission 10, a special
  // mission, and so the count for the main line is 0.
  EXPECT_EQ(progress->GetGoldCount(), 1);
  EXPECT_EQ(progress->GetSilverCount(), 1);
  EXPECT_EQ(progress->GetBronzeCount(), 0) << "special missions do not count";
  EXPECT_EQ(progress->GetHighScoreCount(), 1);

  // The file: root "progress", its children in order, "%f" efficiencies.
  BLXmlDocument document;
  ASSERT_TRUE(document.LoadFile(testsupport::U16(ProgressFile().string()).c_str()));
  BLXmlElement* root = document.FirstChildElement();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(BLWString(root->GetValueText()), BLWString(u"progress"));
  std::vector<std::string> children;
  for (BLXmlElement* child = root->FirstChildElement(); child != nullptr; child = child->NextSiblingElement())
    children.emplace_back(BLWString(child->GetValueText()).ToNarrow().GetText());
  EXPECT_EQ(children, (std::vector<std::string>{"missions", "medals", "TutorialDone", "OstrelStarted", "UnitUpgrades"}));
  // The first element is the one of mission 1, although the tutorial stands first in the campaign
  // file. "%f" writes six decimals, so 87.5 becomes "87.500000".
  BLXmlElement* first = root->FirstChildElement("missions")->FirstChildElement("mission");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(BLWString(first->Attribute("efficiency")), BLWString(u"87.500000"));
  EXPECT_EQ(BLWString(first->Attribute("missionmedal")), BLWString(u"1"));

  // The old object is destroyed before the new one is made. A plain assignment would construct the
  // new one first and have both alive for a moment. What the new object knows can only come from
  // the files.
  progress.reset();
  progress = std::make_unique<ECampaignProgress>();
  ASSERT_TRUE(progress->LoadCampaign());
  for (const auto& r : results) {
    EXPECT_EQ(progress->GetScore(r.index), r.score) << r.index;
    EXPECT_FLOAT_EQ(progress->GetEfficiency(r.index), r.efficiency) << r.index;
    EXPECT_EQ(progress->GetMedal(r.index), r.medal) << r.index;
  }
  EXPECT_TRUE(progress->IsQuestSolved(11));
  EXPECT_EQ(progress->GetScore(11), -1);
  EXPECT_TRUE(progress->IsTutorialDone());
  EXPECT_TRUE(progress->IsExtensionStarted());
  // Kind 3 is present through the special mission's medal: HasMedalKind looks at more missions
  // than GetBronzeCount, which gave 0 above.
  for (int32_t kind : {1, 2, 3}) EXPECT_TRUE(progress->HasMedalKind(kind)) << kind;
  // Written as "UnitUpgrades"/"UnitUpgrade", read as "unitupgrades"/"unitupgrade".
  EXPECT_EQ(progress->GetStoredUpgradeLevel(u"DOCTOR"), 2);
  EXPECT_EQ(progress->GetStoredUpgradeLevel(u"firefighter"), 1);
}

// A mission of the main sequence may have an index above the number of main missions: its
// results and its quest are kept like the others'.
TEST_F(CampaignTest, AMainMissionWithAHighIndexKeepsItsProgress) {
  // There are three main missions, and one has the index 7. Arrays sized by the number of main
  // missions, or a loop that stops there, would lose slot 7; it is the highest index that counts.
  WriteCampaign("<mission name=\"One\" index=\"1\" order=\"0\"/>"
                "<mission name=\"Quest\" index=\"7\" order=\"1\" hasCampaign=\"1\"/>"
                "<mission name=\"Two\" index=\"2\" order=\"2\" final=\"1\"/>");
  ASSERT_TRUE(progress->LoadCampaign());
  ASSERT_EQ(progress->GetMainMissionCount(), 3);
  progress->SetCurrentMissionIndex(7);
  progress->RecordScore(400);
  progress->SetQuestSolved(7);
  ASSERT_TRUE(progress->SaveProgress());
  progress.reset();
  progress = std::make_unique<ECampaignProgress>();
  ASSERT_TRUE(progress->LoadCampaign());
  EXPECT_EQ(progress->GetScore(7), 400);
  EXPECT_TRUE(progress->IsQuestSolved(7));
  // Mission 1 was never won. The next mission follows the won one that is furthest along the main
  // line: order 1 is won, so order 2 comes next, which is index 2.
  EXPECT_EQ(progress->GetNextMission(), 2);
}

TEST_F(CampaignTest, DamagedProgressElementsAreSkipped) {
  WriteCampaign(kSampleCampaign);
  // A department's name gives its personnel units the level; the first entry of a name wins.
  EUnitCatalogue catalogue;
  // The catalogue must hold the units before LoadCampaign below, because a department's entry is
  // spread over the units known at that time.
  for (const char* id : {"FF", "DIVER"}) {
    BLXmlDocument unit;
    // Parse takes wide text, so the formatted narrow text is converted first. Both temporaries
    // live until the end of this statement, long enough for the call; a pointer from GetText kept
    // beyond it would dangle.
    unit.Parse(BLWString(BLString::FromFormat("<unit id=\"%s\"/>", id).GetText()).GetText());
    ASSERT_TRUE(catalogue.LoadPersonnel(unit, u"mod:/Units/Personnel/Fire Department/X/unit.xml", 0));
  }
  testsupport::WriteBytes(
      ProgressFile(),
      "<progress><missions>"
      "<mission index=\"1\" score=\"7\" efficiency=\"0.5\" missionmedal=\"2\" questSolved=\"1\"/>"
      "<mission index=\"2\" score=\"8\"/>"                           // no efficiency: the score stays
      "<mission index=\"3\" efficiency=\"9\" missionmedal=\"1\"/>"   // no score: skipped
      "<mission index=\"21\" score=\"9\" efficiency=\"1\"/>"         // outside the arrays
      "<mission index=\"-1\" score=\"9\" efficiency=\"1\"/>"
      "</missions><medals><medal type=\"0\"/><medal type=\"4\"/><medal type=\"3\"/></medals>"
      "<tutorialdone value=\"1\"/>"
      "<unitupgrades><unitupgrade id=\"DIVER\" level=\"3\"/><unitupgrade id=\"Fire Dept\" level=\"2\"/>"
      "<unitupgrade id=\"NOLEVEL\"/><unitupgrade level=\"1\"/></unitupgrades></progress>");
  // Reads the campaign first and the progress after it. The damaged elements are dropped one by
  // one, and the load as a whole still succeeds.
  ASSERT_TRUE(progress->LoadCampaign());
  EXPECT_EQ(progress->GetScore(1), 7);
  EXPECT_FLOAT_EQ(progress->GetEfficiency(1), 0.5f);
  EXPECT_EQ(progress->GetMedal(1), 2);
  EXPECT_TRUE(progress->IsQuestSolved(1));
  EXPECT_EQ(progress->GetScore(2), 8);
  // Without an efficiency the element ends after its score: the efficiency keeps the unplayed
  // value -1 and the medal stays 0.
  EXPECT_EQ(progress->GetEfficiency(2), -1.0f);
  EXPECT_EQ(progress->GetMedal(2), 0);
  EXPECT_EQ(progress->GetScore(3), -1);
  // The score is the one attribute an element cannot do without. Mission 3 has an efficiency and a
  // medal in the file, but without a score neither is taken.
  EXPECT_EQ(progress->GetMedal(3), 0);
  EXPECT_FALSE(progress->HasMedalKind(0));
  EXPECT_FALSE(progress->HasMedalKind(1));
  // Mission 1 has medal 2 in its own slot, yet kind 2 is not held. On loading, the kinds come from
  // the "medals" list alone, where the types 0 and 4 are out of range and 3 remains.
  EXPECT_FALSE(progress->HasMedalKind(2));
  EXPECT_TRUE(progress->HasMedalKind(3));
  EXPECT_TRUE(progress->IsTutorialDone()) << "element names ignore case";
  EXPECT_FALSE(progress->IsExtensionStarted()) << "a missing element is false";
  EXPECT_EQ(progress->GetStoredUpgradeLevel(u"DIVER"), 3);
  // FF is not named in the file: it gets level 2 through "Fire Dept". DIVER belongs to the same
  // department but had its own entry earlier, and so keeps 3.
  EXPECT_EQ(progress->GetStoredUpgradeLevel(u"FF"), 2);
  EXPECT_EQ(progress->GetStoredUpgradeLevel(u"Fire Dept"), 2);
  // DIVER, "Fire Dept" itself and FF. The entry without a level and the one without an id add
  // nothing.
  EXPECT_EQ(progress->GetUnitUpgradeCount(), 3);
}

TEST_F(CampaignTest, AnUnreadableProgressFileStartsAfreshAndIsKept) {
  WriteCampaign(kSampleCampaign);
  const std::string broken = "<progress><missions><mission index=\"1\" score=";
  testsupport::WriteBytes(ProgressFile(), broken);
  // Still true: the result speaks for the campaign data, and a progress file that cannot be read
  // does not keep the game from starting.
  EXPECT_TRUE(progress->LoadCampaign());
  EXPECT_TRUE(console_.Printed("!Could not read the campaign progress \"save:campaignprogress.xml\""));
  EXPECT_FALSE(progress->HasProgress());
  // Saving writes a new file over the broken one. The copy has to exist by then, and the save must
  // not touch it, or the player's old bytes would be gone.
  ASSERT_TRUE(progress->SaveProgress());
  EXPECT_EQ(testsupport::ReadBytes(SaveFolder() / "campaignprogress.xml.damaged"), broken);
}

TEST_F(CampaignTest, AModificationKeepsItsProgressInItsOwnFolder) {
  WriteCampaign(kSampleCampaign);
  ASSERT_TRUE(progress->LoadCampaign());
  // The address follows this variable at the time of each call. Changing it after the campaign was
  // loaded is enough to send the next save elsewhere.
  zq_mod.SetWString(u"mymod");
  EXPECT_EQ(ECampaignProgress::GetProgressUrl(), BLWString(u"save:mymod/campaignprogress.xml"));
  progress->SetTutorialDone(true);
  ASSERT_TRUE(progress->SaveProgress());
  EXPECT_TRUE(fs::exists(SaveFolder() / "mymod" / "campaignprogress.xml"));
  EXPECT_FALSE(fs::exists(ProgressFile()));
  // Back to the standard game, for the check below and also for the tests that follow, since the
  // variable outlives the fixture.
  zq_mod.SetWString(u"");
  EXPECT_FALSE(progress->LoadProgress()) << "the standard game has no progress yet";
  // The flag was true in memory a moment ago. A load that finds no file clears the progress, so
  // that of the modification does not leak into the standard game.
  EXPECT_FALSE(progress->IsTutorialDone());
}

TEST_F(CampaignTest, ResetClearsEachEntrysOwnSlot) {
  // Sparse indices: the entries' positions (0, 1, 2) are not their slots (2, 7, 9).
  WriteCampaign(
      "<mission index=\"2\" order=\"0\" hasCampaign=\"1\"/>"
      "<mission index=\"7\" order=\"5\" hasCampaign=\"1\" specialMission=\"1\"/>"
      "<mission index=\"9\" order=\"6\" hasCampaign=\"1\" specialMissionKalen=\"1\"/>"
      "<mission index=\"1\" order=\"7\"/>");
  ASSERT_TRUE(progress->LoadCampaign());
  struct Case {
    // In the order of ResetProgress's parameters. Three bools in a row can be swapped without a
    // complaint from the compiler; the cases with a single flag set would show it.
    bool kalen, special, main;
    std::vector<int32_t> cleared;
  };
  const Case cases[] = {
      {false, true, false, {7}},
      {true, false, false, {9}},
      {false, false, true, {2}},
      {true, true, true, {2, 7, 9}},
  };
  for (const Case& c : cases) {
    // Slot 0 has no entry and slot 1 has one without a quest; both must survive all the cases. The
    // score carries the slot's number (107 for slot 7), so a value in the wrong slot shows up at
    // once.
    for (int32_t index : {0, 1, 2, 7, 9}) {
      progress->SetCurrentMissionIndex(index);
      progress->RecordScore(100 + index);
      progress->SetMedal(2);
    }
    progress->SetUnitUpgradeLevel(u"FF", 2);
    progress->SetTutorialDone(true);
    progress->ResetProgress(c.kalen, c.special, c.main);
    for (int32_t index : {0, 1, 2, 7, 9}) {
      const bool cleared = std::count(c.cleared.begin(), c.cleared.end(), index) > 0;
      EXPECT_EQ(progress->GetScore(index), cleared ? -1 : 100 + index) << "slot " << index;
      EXPECT_EQ(progress->GetMedal(index), cleared ? 0 : 2) << "slot " << index;
    }
    EXPECT_TRUE(progress->HasMedalKind(2)) << "medals of the slots left";
    // The upgrades and the tutorial flag are cleared in all four cases, whichever group of
    // missions was asked for.
    EXPECT_EQ(progress->GetUnitUpgradeCount(), 0);
    EXPECT_FALSE(progress->IsTutorialDone());
  }
}

TEST_F(CampaignTest, HasProgressAfterResetTutorialAndMissions) {
  WriteCampaign(kSampleCampaign);
  ASSERT_TRUE(progress->LoadCampaign());
  progress->ResetProgress(true, true, true);
  EXPECT_FALSE(progress->HasProgress());
  progress->SetTutorialDone(true);
  EXPECT_TRUE(progress->HasProgress());
  // The tutorial flag alone already counts as progress, so it has to be cleared before the
  // missions can be looked at by themselves.
  progress->ResetProgress(true, true, true);
  progress->SetCurrentMissionIndex(10);
  progress->RecordScore(5);
  EXPECT_FALSE(progress->HasProgress()) << "special missions do not count";
  // Index 12 belongs to the current edition's missions, which do count, unlike the special mission
  // 10 just above.
  progress->SetCurrentMissionIndex(12);
  progress->RecordScore(5);
  EXPECT_TRUE(progress->HasProgress());
}

TEST_F(CampaignTest, UnlockAllWinsEverything) {
  WriteCampaign(kSampleCampaign);
  ASSERT_TRUE(progress->LoadCampaign());
  progress->UnlockAll();
  // The tutorial is among them: UnlockAll is not limited to the main line.
  for (int32_t index : {1, 3, 20}) {
    EXPECT_EQ(progress->GetScore(index), 100);
    EXPECT_EQ(progress->GetEfficiency(index), 100.0f);
    EXPECT_TRUE(progress->IsQuestSolved(index));
  }
  // Here kind 0 is held too, while a medal of type 0 in a progress file is ignored on loading.
  for (int32_t kind = 0; kind < 4; ++kind) EXPECT_TRUE(progress->HasMedalKind(kind));
  EXPECT_TRUE(progress->IsTutorialDone());
}

// ---------------------------------------------------------------------------------------------
// Unit upgrades and ranks

TEST_F(CampaignTest, UpgradeLevelsRiseAndSpecialMissionsUseTheUnitsData) {
  WriteCampaign(kSampleCampaign);
  ASSERT_TRUE(progress->LoadCampaign());
  // Levels only rise: the second call names the same unit in small letters and with a lower level,
  // and changes nothing.
  progress->SetUnitUpgradeLevel(u"FF", 2);
  progress->SetUnitUpgradeLevel(u"ff", 1);
  EXPECT_EQ(progress->GetUnitUpgradeLevel(u"FF"), 2) << "a lower level keeps the stored one";
  progress->SetUnitUpgradeLevel(u"SHARP SHOOTER", 1);

  EUnitCatalogue catalogue;
  // Two levels for one mission, 2 and 3. The second stands in an element named "p" and is used all
  // the same, so it is the position inside "prototypes" that matters and not the child's name.
  const char* levels =
      "<campaign><missions value=\"0\"><prototypes><prototype name=\"a.zqp\" level=\"2\"/><p name=\"b.zqp\" level=\"3\"/>"
      "</prototypes></missions></campaign>";
  for (const char* id : {"SHARP SHOOTER", "FF"}) {
    BLXmlDocument unit;
    const BLString text = BLString::FromFormat("<unit id=\"%s\">%s</unit>", id, levels);
    unit.Parse(BLWString(text.GetText()).GetText());
    ASSERT_TRUE(catalogue.LoadPersonnel(unit, u"mod:/Units/Personnel/Police/X/unit.xml", 1));
  }
  // The running mission decides where the level comes from. Mission 1 takes the stored levels,
  // mission 10 is a special one and takes those in the unit's data.
  RunMission(1);
  EXPECT_EQ(progress->GetUnitUpgradeLevel(u"SHARP SHOOTER"), 1) << "a main mission: the stored level";
  RunMission(10);
  // The stored level is 1 and the unit's data allow 3. This unit is held at 2, while FF, with the
  // same data, gets 3.
  EXPECT_EQ(progress->GetUnitUpgradeLevel(u"Sharp Shooter"), 2) << "levels 2 and 3: never 3";
  EXPECT_EQ(progress->GetUnitUpgradeLevel(u"FF"), 3);
  EXPECT_EQ(progress->GetUnitUpgradeLevel(u"NOBODY"), 0);
}

TEST(CampaignRank, ThresholdsGiveTitleAndLevel) {
  struct Case {
    uint32_t score;
    const char16_t* title;
    int32_t level;
  };
  // The lower bound belongs to the new title: 149999 is still a deputy, 150000 no longer. Within a
  // title the level climbs to 3 and stays there, as from 450000 to 599999. The last score is above
  // the largest signed 32-bit number, so the score has to stay unsigned all the way.
  const Case cases[] = {
      {0, u"Deputy Group Leader", 0},          {149999, u"Deputy Group Leader", 0},
      {150000, u"Group Leader", 0},            {449999, u"Group Leader", 2},
      {450000, u"Group Leader", 3},            {599999, u"Group Leader", 3},
      {2900000, u"Commander", 3},              {29999999, u"Chief of State", 3},
      {30000000, u"Minister of Torvek Management", 0}, {4000000000u, u"Minister of Torvek Management", 0},
  };
  for (const Case& c : cases) {
    BLWString title;
    // None of the cases expects -1, so a call that left the level unset would fail.
    int32_t level = -1;
    ECampaignProgress::GetCareerRankFor(c.score, title, level);
    EXPECT_EQ(title, BLWString(c.title)) << c.score;
    EXPECT_EQ(level, c.level) << c.score;
  }
}

// ---------------------------------------------------------------------------------------------
// Career score file

TEST_F(CampaignTest, CareerScoreFileRoundTripAndBrokenFiles) {
  const fs::path file = SaveFolder() / "score.sav";
  // SetScore writes the file at once; the bytes are read back below without a save in between.
  progress->SetScore(1234567);
  EXPECT_EQ(progress->GetCareerScore(), 1234567u);
  const std::string good = testsupport::ReadBytes(file);
  // The size is fixed. As the broken copies below show, the file begins with a four-byte mark, the
  // version is at byte 4 and the score at byte 8, with a checksum to guard it.
  ASSERT_EQ(good.size(), 16u);
  BLWString title;
  int32_t level = 0;
  EXPECT_TRUE(progress->GetCareerRank(title, level));
  EXPECT_EQ(title, BLWString(u"Incident Commander"));
  EXPECT_EQ(level, 0);

  progress.reset();
  progress = std::make_unique<ECampaignProgress>();
  // A new object does not read the file by itself; the score is 0 until LoadScore is called.
  EXPECT_EQ(progress->GetCareerScore(), 0u);
  EXPECT_TRUE(progress->LoadScore());
  EXPECT_EQ(progress->GetCareerScore(), 1234567u);

  std::string otherVersion = good;
  otherVersion[4] = 2;
  std::string wrongSum = good;
  wrongSum[8] ^= 0x01;  // the score changed, the checksum not
  const struct {
    std::string bytes;
    const char* reason;
  } broken[] = {{good.substr(0, 12), "not a score file"},
                {good + "x", "not a score file"},
                {"XXXX" + good.substr(4), "not a score file"},
                {otherVersion, "another version"},
                {wrongSum, "wrong checksum"}};
  for (const auto& c : broken) {
    // This must come before the broken bytes are written, since it writes a good file itself. The
    // 99 in memory then shows that a refused file sets the score to 0 and does not leave the old
    // one standing.
    progress->SetScore(99);
    testsupport::WriteBytes(file, c.bytes);
    console_.Clear();
    EXPECT_FALSE(progress->LoadScore()) << c.reason;
    EXPECT_EQ(progress->GetCareerScore(), 0u) << c.reason;
    // The text stops after the reason, so what the line says behind it is not checked.
    EXPECT_TRUE(console_.Printed(std::string("!Career score file \"save:score.sav\" refused (") + c.reason)) << c.reason;
    EXPECT_EQ(testsupport::ReadBytes(file), c.bytes) << "a refused file is left as it was";
    EXPECT_EQ(testsupport::ReadBytes(SaveFolder() / "score.sav.damaged"), c.bytes) << "and a copy kept";
  }
  // A missing file changes nothing.
  fs::remove(file);
  progress->SetScore(5);
  // SetScore has just written the file again, so it is removed once more. Unlike a refused file, a
  // missing one leaves the score in memory as it is.
  fs::remove(file);
  EXPECT_FALSE(progress->LoadScore());
  EXPECT_EQ(progress->GetCareerScore(), 5u);
}

TEST_F(CampaignTest, SavingTheProgressWritesTheScoreToo) {
  WriteCampaign(kSampleCampaign);
  ASSERT_TRUE(progress->LoadCampaign());
  progress->SetScore(77);
  // SetScore already wrote this file. It is removed so that its return can only come from
  // SaveProgress.
  fs::remove(SaveFolder() / "score.sav");
  ASSERT_TRUE(progress->SaveProgress());
  EXPECT_TRUE(fs::exists(SaveFolder() / "score.sav"));
  // Made while the fixture's own object is still alive: Get gives the one constructed last.
  ECampaignProgress other;
  EXPECT_EQ(ECampaignProgress::Get(), &other);
  // No LoadScore is called here. LoadCampaign brings the career score in along with the progress.
  ASSERT_TRUE(other.LoadCampaign());
  EXPECT_EQ(other.GetCareerScore(), 77u);
}

// ---------------------------------------------------------------------------------------------
// Campaign mission start and the end sequences

// Records the front end's calls in order.
class CampaignFrontEnd final : public SessionFrontEnd {
 public:
  void ShowMainMenu() override { calls.emplace_back("ShowMainMenu"); }
  void ShowCredits() override { calls.emplace_back("ShowCredits"); }
  // The flag becomes part of the name, so a test can look for showing and hiding as two different
  // calls.
  void ShowMouseCursor(bool shown) override { calls.emplace_back(shown ? "ShowCursor" : "HideCursor"); }
  void HideHud() override { calls.emplace_back("HideHud"); }
  void StopSceneSounds() override { calls.emplace_back("StopSceneSounds"); }
  void FinishLoadingScreen() override { calls.emplace_back("FinishLoadingScreen"); }
  void SetMapIconPoints() override { calls.emplace_back("SetMapIconPoints"); }
  void SetMissionTitle(const BLWString& title, const BLWString& tips) override {
    calls.emplace_back("SetMissionTitle " + std::string(title.ToNarrow().GetText()) + " " +
                       std::string(tips.ToNarrow().GetText()));
  }
  // Open to the tests, which clear it between two starts, and to the campaign host, which appends
  // to the same list.
  std::vector<std::string> calls;
};

// Records the campaign host's calls into the front end's list, so that their order shows.
class RecordingCampaignHost final : public CampaignHost {
 public:
  // Keeps a reference, not a copy: the list must live longer than the host.
  explicit RecordingCampaignHost(std::vector<std::string>& calls) : calls_(calls) {}
  void PlayVideo(const BLWString& url) override { calls_.push_back("PlayVideo " + Narrow(url)); }
  void PrepareLoadingScreen(int32_t index, const BLWString& title) override {
    calls_.push_back("PrepareLoadingScreen " + std::to_string(index) + " " + Narrow(title));
  }
  void SetListWindowsFlag(bool flag) override { calls_.push_back(flag ? "ListWindows 1" : "ListWindows 0"); }
  void LoadGround(const BLWString& url) override { calls_.push_back("LoadGround " + Narrow(url)); }
  void OpenEndScreen(const char16_t* layout, int32_t fade) override {
    calls_.push_back("OpenEndScreen " + Narrow(BLWString(layout)) + " " + std::to_string(fade));
  }
  void PlaySound2D(const char* url) override { calls_.push_back(std::string("PlaySound2D ") + url); }

 private:
  // The std::string is built from the temporary's text before that temporary is destroyed, so
  // nothing points into freed memory.
  static std::string Narrow(const BLWString& text) { return text.ToNarrow().GetText(); }
  std::vector<std::string>& calls_;
};

// The number of fake missions alive now: up in the constructor, down in the destructor.
// CampaignStartTest sets it to 0 at the start and expects 0 at the end.
int gLiveCampaignMissions = 0;

class CampaignFakeMission : public EMission {
 public:
  CampaignFakeMission() { ++gLiveCampaignMissions; }
  ~CampaignFakeMission() override { --gLiveCampaignMissions; }
};

// A plain function, as RegisterMissionCreator wants its address. The new mission belongs to
// whoever asked for it.
EMission* MakeCampaignFakeMission() { return new CampaignFakeMission(); }

// Adds what LoadMission needs to the base fixture: recorders in place of the front end and the
// host, a scene and a game from the start, fake mission classes for some indices, and real but
// empty map files.
class CampaignStartTest : public CampaignTest {
 protected:
  void SetUp() override {
    CampaignTest::SetUp();
    if (HasFatalFailure()) return;
    gLiveCampaignMissions = 0;
    SetSessionFrontEnd(&frontEnd);
    SetCampaignHost(&host);
    scene = std::make_unique<EScene>(false);
    game = std::make_unique<Game>();
    // The mission classes of these indices are replaced by the counting fake. Index 5 is left out
    // on purpose: a test needs an entry that has no class.
    for (int32_t index : {1, 3, 12}) RegisterMissionCreator(index, &MakeCampaignFakeMission);
    fs::create_directories(media_ / "Maps" / "default");
    // The scene is still empty, so these are valid maps without objects. Entries that name no map
    // use default.zqm; m3.zqm is for entry 5 alone.
    ASSERT_TRUE(SaveMapFile(*scene, testsupport::U16((media_ / "Maps" / "default" / "default.zqm").string()).c_str()));
    ASSERT_TRUE(SaveMapFile(*scene, testsupport::U16((media_ / "Maps" / "m3.zqm").string()).c_str()));
    WriteCampaign(std::string(kSampleCampaign) +
                  "<mission index=\"5\" order=\"40\" map=\"mod:Maps/m3.zqm\" video=\"base:video/m5.ogv\"/>");
    ASSERT_TRUE(progress->LoadCampaign());
    zq_difficulty.SetInt(1);
  }
  void TearDown() override {
    // The game goes first, while the front end, the host and the mission creators are still in
    // place for whatever ending it may call.
    game.reset();
    scene.reset();
    for (int32_t index : {1, 3, 12}) RegisterMissionCreator(index, nullptr);
    // The host and the front end are members of this fixture and die with it. The global pointers
    // must be cleared before that, or the next test would call into dead objects.
    SetCampaignHost(nullptr);
    SetSessionFrontEnd(nullptr);
    zq_difficulty.SetInt(1);
    zq_gamespeed.SetFloat(1.0f);
    CampaignTest::TearDown();
    // Checked last, when the game is gone. More than 0 means a mission was never deleted, less
    // than 0 that one was deleted twice.
    EXPECT_EQ(gLiveCampaignMissions, 0) << "missions leaked or deleted twice";
  }
  bool Called(const std::string& call) const {
    return std::find(frontEnd.calls.begin(), frontEnd.calls.end(), call) != frontEnd.calls.end();
  }
  // Of repeated calls the first one counts. A call that was not made gives the list's size, so as
  // the earlier side of an EXPECT_LT it fails.
  ptrdiff_t Position(const std::string& call) const {
    return std::find(frontEnd.calls.begin(), frontEnd.calls.end(), call) - frontEnd.calls.begin();
  }

  CampaignFrontEnd frontEnd;
  // Declared after frontEnd: members are made in this order and destroyed in reverse, so the list
  // is there for as long as the host refers to it.
  RecordingCampaignHost host{frontEnd.calls};
};

TEST_F(CampaignStartTest, TheBudgetIsDoubledAtTheEasiestDifficulty) {
  struct Case {
    int difficulty;
    int32_t index;
    int32_t money;
  };
  // Difficulty 0 doubles the entry's budget, 5000 to 10000; 1 and 2 leave it. Mission 3 names no
  // budget, and its default of 999999 is doubled just the same, to 1999998.
  const Case cases[] = {{0, 1, 10000}, {1, 1, 5000}, {2, 1, 5000}, {0, 3, 1999998}, {1, 3, 999999}};
  for (const Case& c : cases) {
    zq_difficulty.SetInt(c.difficulty);
    // A speed left over from an earlier game; the start must bring it back to 1.
    zq_gamespeed.SetFloat(3.0f);
    ASSERT_TRUE(progress->LoadMission(c.index, true));
    ASSERT_NE(game->GetMission(), nullptr);
    EXPECT_EQ(game->GetMission()->GetMoney(), c.money) << c.difficulty << " " << c.index;
    EXPECT_EQ(game->GetMission()->GetMissionIndex(), c.index);
    EXPECT_EQ(zq_gamespeed.GetFloat(), 1.0f);
    EXPECT_EQ(progress->GetCurrentMissionIndex(), c.index);
    EXPECT_FALSE(game->IsFreeplayStyle());
  }
  EXPECT_EQ(gLiveCampaignMissions, 1) << "each start ends the mission before";
}

TEST_F(CampaignStartTest, AStartNamesTheMissionsTextsAndRunsItsSteps) {
  ASSERT_TRUE(progress->LoadMission(3, false));
  // Mission 3 has no texts of its own in the sample, so their names are made from its index, with
  // two digits.
  EXPECT_TRUE(Called("PrepareLoadingScreen 3 ID_03"));
  EXPECT_TRUE(Called("SetMissionTitle ID_03 M03_TIPS"));
  EXPECT_TRUE(Called("ListWindows 0"));
  EXPECT_TRUE(console_.Printed("Load mission mod:/Scripts/Game/Mission/empty.script"));
  EXPECT_LT(Position("StopSceneSounds"), Position("PrepareLoadingScreen 3 ID_03"));
  EXPECT_LT(Position("SetMissionTitle ID_03 M03_TIPS"), Position("SetMapIconPoints"));
  EXPECT_EQ(frontEnd.calls.back(), "FinishLoadingScreen");
  // The entry's own map and video.
  frontEnd.calls.clear();
  console_.Clear();
  ASSERT_TRUE(progress->LoadMission(5, true));
  EXPECT_TRUE(Called("PlayVideo base:video/m5.ogv"));
  EXPECT_TRUE(console_.Printed("Loading Map 'mod:Maps/m3.zqm'"));
  EXPECT_TRUE(Called("LoadGround mod:Maps/m3.zqm")) << "the map's ground comes with it";
  EXPECT_LT(Position("LoadGround mod:Maps/m3.zqm"), Position("FinishLoadingScreen"));
  // The start still succeeds: the map is loaded and the game is left without a mission, not with
  // the one of index 3 that ran before.
  EXPECT_EQ(game->GetMission(), nullptr) << "index 5 has no mission class";
}

TEST_F(CampaignStartTest, AnIndexWithoutEntryStartsNothing) {
  ASSERT_TRUE(progress->LoadMission(1, true));
  EMission* running = game->GetMission();
  frontEnd.calls.clear();
  // Below the arrays, inside them but without an entry, and beyond them. The check has to come
  // before the first step of a start, or the running mission would already be ended.
  for (int32_t index : {-1, 4, 99}) {
    EXPECT_FALSE(progress->LoadMission(index, true)) << index;
    EXPECT_EQ(game->GetMission(), running) << index;
    EXPECT_EQ(progress->GetCurrentMissionIndex(), 1) << index;
  }
  EXPECT_TRUE(frontEnd.calls.empty());
}

TEST_F(CampaignStartTest, EndSequences) {
  // The main campaign's end: the outro, then the main menu and the credits over it.
  progress->PlayEndSequenceFor(*progress->FindMission(3));
  EXPECT_TRUE(Called("PlayVideo base:video/outro_720p.ogg"));
  EXPECT_LT(Position("ShowMainMenu"), Position("ShowCredits"));
  EXPECT_LT(Position("HideCursor"), Position("PlayVideo base:video/outro_720p.ogg"));
  EXPECT_LT(Position("PlayVideo base:video/outro_720p.ogg"), Position("ShowMainMenu"));
  EXPECT_LT(Position("PlayVideo base:video/outro_720p.ogg"), Position("ShowCursor"));
  // A special campaign's end: no video, no cursor change.
  frontEnd.calls.clear();
  progress->PlayEndSequenceFor(*progress->FindMission(10));
  // The whole list is compared, so an additional call such as a video would fail as well.
  EXPECT_EQ(frontEnd.calls, (std::vector<std::string>{"HideHud", "StopSceneSounds", "ShowMainMenu", "ShowCredits"}));
  // The current edition's end: the end screen fades in, the running game pauses, its sound plays.
  ASSERT_TRUE(progress->LoadMission(12, true));
  frontEnd.calls.clear();
  progress->PlayEndSequenceFor(*progress->FindMission(12));
  EXPECT_TRUE(Called("OpenEndScreen base:gui/KalenEndScreen/KalenEndScreen.xml 3000"));
  EXPECT_TRUE(Called("PlaySound2D mod:Audio/FX/misc/Kalen_campaign_endscreen_stereo.wav"));
  EXPECT_FALSE(Called("ShowMainMenu"));
  EXPECT_TRUE(game->IsPaused());
  EXPECT_FALSE(Called("ShowCredits"));
  // The way out of the end screen. The menu and the credits, held back until now, come here and in
  // the same order as in the other endings.
  progress->ReturnToMainMenu();
  EXPECT_EQ(frontEnd.calls.back(), "ShowCredits");
  EXPECT_EQ(frontEnd.calls[frontEnd.calls.size() - 2], "ShowMainMenu");
}

TEST_F(CampaignStartTest, TheMissionCommandStartsACampaignMission) {
  ASSERT_TRUE(game->RunMissionCommand("3"));
  EXPECT_TRUE(console_.Printed("Starting campaign mission 3 (Three)"));
  ASSERT_NE(game->GetMission(), nullptr);
  EXPECT_EQ(game->GetMission()->GetMissionIndex(), 3);
  EXPECT_EQ(progress->GetCurrentMissionIndex(), 3);
  // Ending the mission also clears the campaign's current index, so a result recorded later does
  // not go to mission 3.
  game->EndMission();
  EXPECT_EQ(progress->GetCurrentMissionIndex(), -1);
}

TEST_F(CampaignStartTest, ASwitchOfModificationReadsTheCampaignAgain) {
  ASSERT_TRUE(progress->LoadMission(1, true));
  WriteCampaign("<mission name=\"Only\" index=\"8\" order=\"0\"/>");
  // zq_mod is not changed here: the call by itself leaves the running game and reads the campaign
  // from disk again.
  game->ReloadAfterModChange();
  ASSERT_EQ(progress->GetMissions().size(), 1u);
  EXPECT_EQ(progress->GetMissions()[0].mName, BLWString(u"Only"));
  // The arrays are sized anew for the highest index 8, plus slot 0, and do not keep the 21 slots
  // of the sample.
  EXPECT_EQ(progress->GetArrayLength(), 9);
  EXPECT_EQ(progress->GetCurrentMissionIndex(), -1) << "the running game was left";
}

}  // namespace
