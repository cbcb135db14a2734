// The highscore lists over a save folder in a temporary installation and a stepped clock: who
// qualifies, sorting in with ranks (also two results of one moment), the cut to ten, the files by
// mode, players, map and modification with their attributes and dates, incomplete entries,
// damaged files, failed writes, the formats, the online ranking replies, and the campaign
// progress's two tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "baselib/utility.h"
#include "baselib/xml.h"
#include "game/session/campaign_progress.h"
#include "game/session/highscores.h"
#include "tests/baselib/xml_test_util.h"
#include "tests/support/file_bytes.h"
#include "tests/support/install_fixture.h"

namespace {

namespace fs = std::filesystem;

// File time that the lists get as the current moment through SteppedHighscoreNow. It moves only
// when a test adds to it, so two results added without a step between them carry the same date.
// SetUp puts it back to noon of 7 March 2024 for each test.
uint64_t gHighscoreNow = 0;
uint64_t SteppedHighscoreNow() { return gHighscoreNow; }

// One second of file time.
constexpr uint64_t kHighscoreSecond = 10000000u;

class HighscoresTest : public testsupport::ModDeviceFixture {
 protected:
  void SetUp() override {
    ModDeviceFixture::SetUp();
    // An ASSERT that fails in the base class only returns from the base's own SetUp. Without this
    // check the code below would go on and work in a save folder that may not exist.
    if (HasFatalFailure()) return;
    fs::create_directories(SaveFolder());
    ASSERT_TRUE(BLDateToFileTime(2024, 3, 7, 12, 0, 0, 0, gHighscoreNow));
    highscores::SetClock(&SteppedHighscoreNow);
  }
  void TearDown() override {
    // The clock is a setting outside the fixture, so the stepped function is taken out again here
    // and does not stay installed for tests that run later in the same program.
    highscores::SetClock(nullptr);
    ModDeviceFixture::TearDown();
  }
  // The list of endless freeplay on map 1, with one entry per score, one second apart.
  static void Fill(EHighscoreList& list, const std::vector<int32_t>& scores) {
    for (size_t i = 0; i < scores.size(); ++i) {
      // The step comes before the add, so no two results of one Fill share a date and a later
      // score is also the newer one. The names start at p0 again in each call.
      gHighscoreNow += kHighscoreSecond;
      list.AddEntry(BLWString(("p" + std::to_string(i)).c_str()), scores[i], 60);
    }
  }
  // Names and scores in list order, "name:score".
  template <class List>
  static std::vector<std::string> Content(const List& list) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < list.GetCount(); ++i) {
      // The pointer type is deduced because the freeplay list and the campaign table have entry
      // types of their own. Both have the name and the score that are read here.
      const auto* entry = list.GetEntry(i);
      out.push_back(std::string(entry->mName.ToNarrow().GetText()) + ":" + std::to_string(entry->mScore));
    }
    return out;
  }
  // Ranks must run 1, 2, 3 and so on in list order without a gap. This holds for lists sorted by
  // this program; lists filled from a ranking reply keep the ranks they received and are not
  // checked with it.
  template <class List>
  static void ExpectRanked(const List& list) {
    for (int32_t i = 0; i < list.GetCount(); ++i) EXPECT_EQ(list.GetEntry(i)->mRank, i + 1) << i;
  }
  // The attributes of each entry of a saved file, "name=value ..." per entry.
  static std::vector<std::string> FileEntries(const char16_t* url) {
    std::vector<std::string> out;
    BLXmlDocument document;
    // A file that cannot be loaded, or one with another root element, answers an empty vector. The
    // callers assert the size before they index, so such a file shows up as a wrong count.
    if (!document.LoadFile(url)) return out;
    const BLXmlElement* root = document.FirstChildElement();
    if (root == nullptr || BLWString(root->Value().GetText()) != BLWString(u"highscores")) return out;
    for (const BLXmlElement* e = root->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
      std::string line = BLWString(e->Value().GetText()).ToNarrow().GetText();
      // The attributes are walked in the order they have in the file, so comparing the finished
      // line checks their order as well as their values.
      for (const BLXmlAttribute* a = e->FirstAttribute(); a != nullptr; a = a->Next())
        line += std::string(" ") + BLWString(a->Name()).ToNarrow().GetText() + "=" +
                BLWString(a->Value()).ToNarrow().GetText();
      out.push_back(line);
    }
    return out;
  }
};

TEST_F(HighscoresTest, NineEntriesTakeAnyScoreTenOnlyAHigherOne) {
  EHighscoreList list;
  // With free places even a negative score gets in, so there is no lower bound at 0.
  EXPECT_TRUE(list.Qualifies(-5)) << "an empty list";
  Fill(list, {50, 60, 70, 80, 90, 100, 110, 120, 130});
  EXPECT_TRUE(list.Qualifies(0));
  EXPECT_TRUE(list.Qualifies(-1000));
  // This tenth entry makes the list full with 40 as its lowest score. From here a result has to
  // beat 40: 40 itself is refused and 41 is taken.
  Fill(list, {40});
  ASSERT_EQ(list.GetCount(), 10);
  EXPECT_FALSE(list.Qualifies(40)) << "equal to the lowest";
  EXPECT_FALSE(list.Qualifies(10));
  EXPECT_TRUE(list.Qualifies(41));
}

TEST_F(HighscoresTest, ResultsSortInByScoreThenOlderFirstAndAnswerTheirOwnRank) {
  EHighscoreList list;
  gHighscoreNow += kHighscoreSecond;
  EXPECT_EQ(list.AddEntry(BLWString(u"old"), 100, 10), 1);
  gHighscoreNow += kHighscoreSecond;
  EXPECT_EQ(list.AddEntry(BLWString(u"top"), 300, 10), 1);
  gHighscoreNow += kHighscoreSecond;
  // The list holds top with 300 and old with 100. The new 100 is beaten by the first and ties with
  // the second, which has the earlier date, so it lands on place 3.
  EXPECT_EQ(list.AddEntry(BLWString(u"new"), 100, 10), 3) << "an equal score goes below the older one";
  EXPECT_EQ(Content(list), (std::vector<std::string>{"top:300", "old:100", "new:100"}));
  ExpectRanked(list);

  // Two results of one moment: each answers the place it went to, not the first of that time.
  EHighscoreList same;
  // The clock is not stepped between these four adds, so a and b tie in score and in date. The
  // order of adding then decides, and b must answer 2. A rank found again by searching for score
  // and date would answer 1.
  EXPECT_EQ(same.AddEntry(BLWString(u"a"), 500, 1), 1);
  EXPECT_EQ(same.AddEntry(BLWString(u"b"), 500, 1), 2);
  EXPECT_EQ(same.AddEntry(BLWString(u"c"), 200, 1), 3);
  EXPECT_EQ(same.AddEntry(BLWString(u"d"), 900, 1), 1);
  EXPECT_EQ(Content(same), (std::vector<std::string>{"d:900", "a:500", "b:500", "c:200"}));
  ExpectRanked(same);
  EXPECT_EQ(same.GetEntry(0)->GetDate(), gHighscoreNow);
  // Both ends of the index range answer null: with four entries the last valid index is 3.
  EXPECT_EQ(same.GetEntry(4), nullptr);
  EXPECT_EQ(same.GetEntry(-1), nullptr);
}

TEST_F(HighscoresTest, AFullListKeepsTheBestTen) {
  EHighscoreList list;
  // Enough adds that the buffer's start moves around.
  Fill(list, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100});
  const std::vector<std::string> before = Content(list);
  gHighscoreNow += kHighscoreSecond;
  // The answer 0 means that the result did not stay in the list; places count from 1.
  EXPECT_EQ(list.AddEntry(BLWString(u"low"), 5, 1), 0);
  EXPECT_EQ(Content(list), before) << "a lower score leaves the list as it was";
  ExpectRanked(list);
  gHighscoreNow += kHighscoreSecond;
  EXPECT_EQ(list.AddEntry(BLWString(u"eq"), 10, 1), 0) << "equal to the lowest goes below it and off";
  EXPECT_EQ(Content(list), before);
  // Each score beats all before it, so each add answers place 1 and pushes the lowest entry off.
  // After ten rounds none of the first entries is left, and at the end the list holds 1029 down to
  // 1020.
  for (int32_t i = 0; i < 30; ++i) {
    gHighscoreNow += kHighscoreSecond;
    EXPECT_EQ(list.AddEntry(BLWString(u"up"), 1000 + i, 1), 1) << i;
    ASSERT_EQ(list.GetCount(), 10);
    ExpectRanked(list);
  }
  for (int32_t i = 1; i < list.GetCount(); ++i) EXPECT_GT(list.GetEntry(i - 1)->mScore, list.GetEntry(i)->mScore);
}

TEST_F(HighscoresTest, FileNamesFollowModePlayersMapAndModification) {
  // Modes 0 and 3 give "fp", modes 1 and 4 give "ch". Modes 3 and 4 add the number of players,
  // kept between 2 and 4: one player gives fp2 and seven give fp4. A modification uses its own
  // folder and drops the map number. The other modes tried, 2, 5 and -1, give an empty name.
  struct Case {
    int32_t mode;
    int32_t players;
    int32_t map;
    const char16_t* mod;
    const char16_t* file;
  };
  const Case cases[] = {
      {0, 1, 3, u"", u"save:highscores3fp.xml"},       {1, 1, 3, u"", u"save:highscores3ch.xml"},
      {3, 1, 0, u"", u"save:highscores0fp2.xml"},      {3, 2, 1, u"", u"save:highscores1fp2.xml"},
      {4, 3, 2, u"", u"save:highscores2ch3.xml"},      {4, 4, 2, u"", u"save:highscores2ch4.xml"},
      {3, 7, 2, u"", u"save:highscores2fp4.xml"},      {0, 1, 9, u"mymod", u"save:mymod/highscoresfp.xml"},
      {4, 3, 9, u"mymod", u"save:mymod/highscoresch3.xml"}, {2, 1, 1, u"", u""},
      {5, 1, 1, u"", u""},                             {-1, 1, 1, u"", u""},
  };
  for (const Case& c : cases) {
    // FileNameFor takes the modification from this global setting and not from an argument, so it
    // has to be set before each call.
    zq_mod.SetWString(c.mod);
    EXPECT_EQ(EHighscoreList::FileNameFor(c.mode, c.players, c.map), BLWString(c.file))
        << c.mode << " " << c.players << " " << c.map;
  }
  zq_mod.SetWString(u"");
  EXPECT_EQ(ECampaignHighscoreTable::FileNameFor(7), BLWString(u"save:highscores7.xml"));

  // A list read for mode 2 stays empty and keeps the file it had.
  EHighscoreList list;
  // There is no such file yet. Load still remembers the name, which is what a later Save writes
  // to.
  list.Load(4, 3, 2);
  EXPECT_EQ(list.GetFileName(), BLWString(u"save:highscores2ch3.xml"));
  list.AddEntry(BLWString(u"x"), 1, 1);
  // This load drops the entry x but leaves the name alone, so the Save below writes the emptied
  // list to the file of the earlier load.
  list.Load(2, 1, 2);
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetFileName(), BLWString(u"save:highscores2ch3.xml"));
  ASSERT_TRUE(list.Save());
  EXPECT_TRUE(fs::exists(SaveFolder() / "highscores2ch3.xml"));

  // A modification's lists go to its folder, made on the first save.
  zq_mod.SetWString(u"mymod");
  EHighscoreList modList;
  modList.Load(0, 1, 5);
  modList.AddEntry(BLWString(u"m"), 3, 1);
  ASSERT_TRUE(modList.Save());
  EXPECT_TRUE(fs::exists(SaveFolder() / "mymod" / "highscoresfp.xml"));
  EXPECT_FALSE(fs::exists(SaveFolder() / "highscores5fp.xml"));
  // The setting is global, so it is emptied again and later tests find their files directly in the
  // save folder.
  zq_mod.SetWString(u"");
}

TEST_F(HighscoresTest, ListsAreWrittenInTheirAttributeOrderAndReadBack) {
  ASSERT_TRUE(BLDateToFileTime(2023, 12, 24, 18, 30, 15, 0, gHighscoreNow));
  EHighscoreList list;
  list.Load(0, 1, 4);
  EXPECT_EQ(list.GetCount(), 0) << "no file yet";
  list.AddEntry(BLWString(u"Anna \u00e9"), 1500, 3725);
  gHighscoreNow += kHighscoreSecond;
  list.AddEntry(BLWString(u"Ben"), 900, 61);
  ASSERT_TRUE(list.Save());
  // The date is stored as the upper and lower half of the 64-bit file time, each as eight hex
  // digits with a colon between them: 8 + 1 + 8 = 17 characters. The expected text is built from
  // the entry itself.
  const BLString date = BLString::FromFormat("%08x:%08x", static_cast<unsigned>(list.GetEntry(0)->mDateHigh),
                                             static_cast<unsigned>(list.GetEntry(0)->mDateLow));
  ASSERT_EQ(date.GetLength(), 17);
  const std::vector<std::string> entries = FileEntries(u"save:highscores4fp.xml");
  ASSERT_EQ(entries.size(), 2u);
  // In narrow text the accented letter is the single byte E9, so the expected string has that byte
  // and not a two-byte UTF-8 sequence.
  EXPECT_EQ(entries[0], "entry00 score=1500 name=Anna \xe9 playtime=3725 date=" + std::string(date.GetText()));
  // rfind with position 0 answers 0 only when the line starts with this text. The date is left out
  // of the comparison because Ben's result is one second later than the first.
  EXPECT_EQ(entries[1].rfind("entry01 score=900 name=Ben playtime=61 date=", 0), 0u) << entries[1];

  EHighscoreList read;
  read.Load(0, 1, 4);
  EXPECT_EQ(Content(read), Content(list));
  ExpectRanked(read);
  EXPECT_EQ(read.GetEntry(0)->GetDate(), list.GetEntry(0)->GetDate());
  EXPECT_EQ(read.GetEntry(0)->mPlayTime, 3725);
  EXPECT_EQ(read.FormatDate(*read.GetEntry(0)), BLWString(u"24.12.2023"));
  // 3725 seconds are 1 x 3600 + 2 x 60 + 5.
  EXPECT_EQ(read.FormatPlayTime(*read.GetEntry(0)), BLWString(u"1:02:05"));

  // The campaign table: percentage with six decimals, medal, play time from minutes.
  ECampaignHighscoreTable table;
  table.Load(3);
  EXPECT_EQ(table.AddEntry(BLWString(u"C"), 700, 0.75f, 2, 1.51f), 1);
  // 1.51 minutes are 90.6 seconds; the fraction is cut and not rounded up to 91. The share 0.75
  // likewise becomes the percentage 75 seen in the file below.
  EXPECT_EQ(table.GetEntry(0)->mPlayTime, 90);
  ASSERT_TRUE(table.Save());
  const std::vector<std::string> campaign = FileEntries(u"save:highscores3.xml");
  ASSERT_EQ(campaign.size(), 1u);
  EXPECT_EQ(campaign[0].rfind("entry00 score=700 scoreperc=75.000000 medal=2 name=C playtime=90 date=", 0), 0u)
      << campaign[0];
  ECampaignHighscoreTable readTable;
  readTable.Load(3);
  ASSERT_EQ(readTable.GetCount(), 1);
  EXPECT_EQ(readTable.GetEntry(0)->mScorePercent, 75.0f);
  EXPECT_EQ(readTable.GetEntry(0)->mMedal, 2);
}

TEST_F(HighscoresTest, ReadingTakesShortDatesAndStopsAtTheFirstIncompleteEntry) {
  testsupport::WriteBytes(SaveFolder() / "highscores1fp.xml",
                          "<highscores>"
                          "<entry00 score=\"9\" name=\"a\" playtime=\"5\" date=\"1d9:abc\"/>"
                          "<entry01 score=\"8\" name=\"b\" playtime=\"5\" date=\"0x1:FFFFFFFF\"/>"
                          "<entry02 score=\"7\" name=\"c\" playtime=\"5\"/>"
                          "<entry03 score=\"6\" name=\"d\" playtime=\"5\" date=\"1:1\"/>"
                          "</highscores>");
  EHighscoreList list;
  list.Load(0, 1, 1);
  // The third entry has no date, so reading stops there. The fourth is complete but is never
  // reached, which shows that reading ends and does not just skip the bad one.
  ASSERT_EQ(list.GetCount(), 2) << "the entry without a date ends the reading";
  EXPECT_EQ(list.GetEntry(0)->mDateHigh, 0x1d9u);
  EXPECT_EQ(list.GetEntry(0)->mDateLow, 0xabcu);
  // The hex halves may be shorter than eight digits, may start with 0x and may use capital
  // letters.
  EXPECT_EQ(list.GetEntry(1)->mDateHigh, 1u);
  EXPECT_EQ(list.GetEntry(1)->mDateLow, 0xFFFFFFFFu);

  // A gap in the numbering ends it too, and at most ten entries are read.
  std::string many = "<highscores>";
  // Twelve entries with the scores 100 down to 89, numbered 00 to 11 with two digits as the
  // element names need.
  for (int i = 0; i < 12; ++i)
    many += "<entry" + std::string(i < 10 ? "0" : "") + std::to_string(i) + " score=\"" + std::to_string(100 - i) +
            "\" name=\"n\" playtime=\"1\" date=\"0:0\"/>";
  testsupport::WriteBytes(SaveFolder() / "highscores2fp.xml", many + "</highscores>");
  list.Load(0, 1, 2);
  EXPECT_EQ(list.GetCount(), 10);
  testsupport::WriteBytes(SaveFolder() / "highscores3fp.xml",
                          "<highscores><entry01 score=\"1\" name=\"n\" playtime=\"1\" date=\"0:0\"/></highscores>");
  list.Load(0, 1, 3);
  // Reading begins at entry00. The file has only entry01, so nothing is read although that entry
  // is complete.
  EXPECT_EQ(list.GetCount(), 0);

  // The campaign table needs its percentage and medal as well.
  testsupport::WriteBytes(SaveFolder() / "highscores4.xml",
                          "<highscores><entry00 score=\"1\" scoreperc=\"50\" medal=\"1\" name=\"n\" playtime=\"1\" "
                          "date=\"0:0\"/><entry01 score=\"1\" scoreperc=\"50\" name=\"n\" playtime=\"1\" "
                          "date=\"0:0\"/></highscores>");
  ECampaignHighscoreTable table;
  table.Load(4);
  // The second entry has its percentage but no medal, so it ends the reading.
  EXPECT_EQ(table.GetCount(), 1);
}

TEST_F(HighscoresTest, ADamagedFileIsKeptAsideAndAFailedWriteKeepsTheOldFile) {
  // The elements are never closed, so the text is not well-formed XML and the load must fail.
  const std::string broken = "<highscores><entry00 score=\"1\"";
  testsupport::WriteBytes(SaveFolder() / "highscores1ch.xml", broken);
  EHighscoreList list;
  list.Load(1, 1, 1);
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(testsupport::ReadBytes(SaveFolder() / "highscores1ch.xml.damaged"), broken);
  EXPECT_TRUE(console_.Printed("!Could not read the highscores"));

  list.AddEntry(BLWString(u"first"), 10, 1);
  ASSERT_TRUE(list.Save());
  const std::string saved = testsupport::ReadBytes(SaveFolder() / "highscores1ch.xml");
  gHighscoreNow += kHighscoreSecond;
  list.AddEntry(BLWString(u"second with a long name to pass the limit"), 20, 1);
  {
    // The block confines the limit to this one Save. The comparison after it needs the bytes of
    // the first, successful Save to be unchanged.
    xmltest::FileSizeLimit limit(16);
    EXPECT_FALSE(list.Save());
  }
  EXPECT_EQ(testsupport::ReadBytes(SaveFolder() / "highscores1ch.xml"), saved);

  // This list never went through Load, which is where a list gets its file name.
  EHighscoreList unnamed;
  unnamed.AddEntry(BLWString(u"x"), 1, 1);
  EXPECT_FALSE(unnamed.Save()) << "no file named";
}

TEST_F(HighscoresTest, PlayTimesAndDatesFormat) {
  struct Time {
    int32_t seconds;
    const char16_t* text;
  };
  // Hours are not padded and may grow past one digit, minutes and seconds always have two, and a
  // negative time is shown as zero.
  const Time times[] = {{3725, u"1:02:05"}, {0, u"0:00:00"}, {59, u"0:00:59"}, {36000, u"10:00:00"}, {-5, u"0:00:00"}};
  for (const Time& t : times) EXPECT_EQ(highscores::FormatPlayTime(t.seconds), BLWString(t.text)) << t.seconds;
  struct Date {
    int year, month, day;
    const char16_t* text;
  };
  // The dates cover the first day of file time, the leap day of 2000, the last day of a year, and
  // 1 March 2100, which directly follows 28 February because 2100 is no leap year.
  const Date dates[] = {{1601, 1, 1, u"1.1.1601"}, {2000, 2, 29, u"29.2.2000"}, {2024, 12, 31, u"31.12.2024"},
                        {1970, 1, 1, u"1.1.1970"}, {2100, 3, 1, u"1.3.2100"}};
  for (const Date& d : dates) {
    uint64_t fileTime = 0;
    // One second before midnight, so a conversion that adds even a little time would show the next
    // day.
    ASSERT_TRUE(BLDateToFileTime(d.year, d.month, d.day, 23, 59, 59, 0, fileTime));
    EXPECT_EQ(highscores::FormatDate(fileTime), BLWString(d.text)) << d.year;
  }
}

TEST_F(HighscoresTest, RankingRepliesAreReadWithinTheirRecords) {
  EHighscoreList list;
  EXPECT_TRUE(list.ParseRanking("no records at all"));
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_TRUE(list.ParseRanking(nullptr));

  // The fields of a record are rank, name, score, play time and date. Text between the braces of
  // two records is skipped, a sixth field is ignored, and the spaces around a name are kept.
  ASSERT_TRUE(list.ParseRanking("head{3,Zoe,1200,3725,2024-03-07 12:34:56}x{1, Al ,900,60,2023-01-02 03:04:05,extra}"));
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.GetEntry(0)->mRank, 3) << "ranks stay as received";
  EXPECT_EQ(list.GetEntry(0)->mName, BLWString(u"Zoe"));
  EXPECT_EQ(list.GetEntry(0)->mScore, 1200);
  EXPECT_EQ(list.GetEntry(0)->mPlayTime, 3725);
  EXPECT_EQ(list.FormatDate(*list.GetEntry(0)), BLWString(u"7.3.2024"));
  uint64_t expected = 0;
  ASSERT_TRUE(BLDateToFileTime(2023, 1, 2, 3, 4, 5, 0, expected));
  EXPECT_EQ(list.GetEntry(1)->GetDate(), expected);
  EXPECT_EQ(list.GetEntry(1)->mName, BLWString(u" Al "));

  // A record of four fields fails the reply; the records before it stay. Its fields are not
  // looked for in the record after it.
  EXPECT_FALSE(list.ParseRanking("{1,a,10,5,2024-01-01 00:00:00}{2,b,20,6}{3,c,30,7,2024-01-01 00:00:00}"));
  // The two entries of the reply before are gone: each parse starts with an empty list, also when
  // it fails.
  ASSERT_EQ(list.GetCount(), 1);
  EXPECT_EQ(list.GetEntry(0)->mName, BLWString(u"a"));

  // A short or impossible date is 0; a long name is cut; at most ten records; numbers saturate.
  const std::string longName(500, 'n');
  // The first date has no time of day and the second names 30 February, so both become 0. The
  // second record's score and play time lie beyond 32 bits and stop at the largest and smallest
  // value.
  std::string reply = "{1," + longName + ",5,5,2024-01-01}{2,b,99999999999,-99999999999,2024-02-30 00:00:00}";
  for (int i = 0; i < 12; ++i) reply += "{9,x,1,1,}";
  ASSERT_TRUE(list.ParseRanking(reply.c_str()));
  ASSERT_EQ(list.GetCount(), 10);
  EXPECT_EQ(list.GetEntry(0)->GetDate(), 0u);
  EXPECT_EQ(list.GetEntry(0)->mName.GetLength(), highscores::kMaxReplyName);
  EXPECT_EQ(list.GetEntry(1)->GetDate(), 0u);
  EXPECT_EQ(list.GetEntry(1)->mScore, 2147483647);
  EXPECT_EQ(list.GetEntry(1)->mPlayTime, -2147483647 - 1);

  // An unclosed record ends the reply.
  EXPECT_TRUE(list.ParseRanking("{1,a,1,1,2024-01-01 00:00:00}{2,b,2,2,2024"));
  EXPECT_EQ(list.GetCount(), 1);

  ECampaignHighscoreTable table;
  ASSERT_TRUE(table.ParseRanking("{1,a,10,5,2024-01-01 00:00:00}"));
  ASSERT_EQ(table.GetCount(), 1);
  // A reply has no fields for percentage and medal, so the campaign table leaves both at 0.
  EXPECT_EQ(table.GetEntry(0)->mScorePercent, 0.0f);
  EXPECT_EQ(table.GetEntry(0)->mMedal, 0);
}

TEST_F(HighscoresTest, TheCampaignProgressKeepsTheMissionAndTheOnlineTables) {
  ECampaignProgress progress;
  ECampaignHighscoreTable& none = progress.GetMissionHighscores();
  EXPECT_EQ(none.GetCount(), 0);
  EXPECT_TRUE(none.GetFileName().IsEmpty()) << "no current mission, no file";
  EXPECT_FALSE(none.Save());

  progress.SetCurrentMissionIndex(5);
  ECampaignHighscoreTable& table = progress.GetMissionHighscores();
  EXPECT_EQ(table.GetFileName(), BLWString(u"save:highscores5.xml"));
  table.AddEntry(BLWString(u"me"), 100, 0.5f, 1, 2.0f);
  ASSERT_TRUE(table.Save());
  // This empties only the table in memory. The next GetMissionHighscores reads the file again, so
  // the entry saved above is back.
  table.Clear();
  EXPECT_EQ(progress.GetMissionHighscores().GetCount(), 1) << "read again from its file";

  EXPECT_EQ(progress.GetOnlineHighscores(), nullptr);
  EXPECT_TRUE(progress.ParseOnlineHighscores("{1,a,10,5,2024-01-01 00:00:00}"));
  ASSERT_NE(progress.GetOnlineHighscores(), nullptr);
  EXPECT_EQ(progress.GetOnlineHighscores()->GetCount(), 1);
  EXPECT_FALSE(progress.ParseOnlineHighscores("{1,a}"));
  // A reply that fails also drops the table that was accepted before it; the old ranking is not
  // kept.
  EXPECT_EQ(progress.GetOnlineHighscores(), nullptr);
  // An empty reply (nothing sent or nothing accepted) is no online table either.
  ASSERT_TRUE(progress.ParseOnlineHighscores("{1,a,10,5,2024-01-01 00:00:00}"));
  EXPECT_FALSE(progress.ParseOnlineHighscores(""));
  EXPECT_EQ(progress.GetOnlineHighscores(), nullptr);
}

}  // namespace
