// The published score record under the freeplay controller in a game session, in a temporary
// installation: the board numbers, the two forms and their fields whatever the name holds, the
// random fields and the scrambled text that differ on every call, the decoder with its refusals
// and the check value, the data fingerprint and what changes it, the achievement store's
// freeplay counters with their popups and saves, and the ranking eligibility a cheat ends across
// a save and a load.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "baselib/cvar.h"
#include "baselib/stringtable.h"
#include "baselib/xml.h"
#include "game/actions/action_cvars.h"
#include "game/actors/trigger.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_hud.h"
#include "game/freeplay/score_record.h"
#include "game/scene/escene.h"
#include "game/scene/session_kind.h"
#include "game/session/achievements.h"
#include "game/session/game.h"
#include "game/session/session_host.h"
#include "tests/game/freeplay/freeplay_record_files.h"
#include "tests/game/freeplay/freeplay_test_support.h"
#include "tests/support/install_fixture.h"

namespace {

namespace fs = std::filesystem;

// The record's fields: the first count - 1 commas part them, the last field keeps the rest.
std::vector<std::string> Fields(const std::string& record, size_t count) {
  // The result holds at least one field, because the rest is pushed even when no comma is found,
  // so an empty record gives one empty field. With count 3, "1,2,a,b" becomes "1", "2" and "a,b".
  // Too few commas give fewer than count fields, which is why the callers check the size before
  // they index.
  std::vector<std::string> fields;
  size_t at = 0;
  // Adding one on the left instead of subtracting one from count keeps a count of 0 from wrapping
  // round to a huge unsigned number.
  while (fields.size() + 1 < count) {
    const size_t comma = record.find(',', at);
    if (comma == std::string::npos) break;
    fields.push_back(record.substr(at, comma - at));
    at = comma + 1;
  }
  fields.push_back(record.substr(at));
  return fields;
}

// Accepts an optional leading minus and decimal digits, with no limit on the length or the value.
bool IsNumber(const std::string& text) {
  if (text.empty()) return false;
  for (size_t i = text[0] == '-' ? 1 : 0; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  // A lone "-" gets through the loop, which starts behind the sign, and has to be refused here.
  return text != "-";
}

// The record of a published text; the test fails when it does not decode or its check value is
// not the record's.
std::string Decoded(const BLString& published) {
  // A function that returns a value can't use the ASSERT macros, so a failed decoding is noted and
  // whatever the record then holds is returned. The callers' size checks stop the test before a
  // missing field is read.
  BLString check;
  BLString record;
  EXPECT_TRUE(DecodeScoreRecord(published, check, record)) << published.GetText();
  EXPECT_STREQ(check.GetText(), ComputeScoreCheckValue(record).GetText()) << record.GetText();
  return record.GetText();
}

// Each test gets a fresh scene, game and controller, with the session host, the HUD and the popup
// host registered as pointers to the fixture's own members. The achievement store is not part of
// the set-up; tests that count events create it through Store().
class ScoreRecordTest : public testsupport::ModDeviceFixture {
 protected:
  void SetUp() override {
    ModDeviceFixture::SetUp();
    // An ASSERT that fails in the base class only leaves the base's SetUp, so it has to be looked
    // for here. TearDown still runs after this early return and then resets pointers that are
    // null, which does nothing.
    if (HasFatalFailure()) return;
    fs::create_directories(SaveFolder());
    fs::create_directories(data_ / "Specs");
    SetSessionHost(&host);
    SetFreeplayHud(&hud);
    SetAchievementPopupHost(&popup);
    Trigger::RegisterClass();
    scene = std::make_unique<EScene>(false);
    game = std::make_unique<Game>();
    controller = new EFreeplay(FPM_NEVERENDING);
  }
  void TearDown() override {
    // Both variables belong to the process and not to the fixture. A range left at 751 or a cheat
    // left on by a test that ended early would change the fingerprint or the eligibility in the
    // next test.
    zq_shooter_range.SetFloat(750.0f);
    if (BLCVar* cheat = BLCVarManager::GetInstance()->Find("cheat_endlessmoney")) cheat->SetBool(false);
    // The store, the game and the scene go in the reverse order of their creation, while the hosts
    // are still registered. The hosts are unregistered afterwards, before the members they point
    // to are destroyed.
    achievements.reset();
    game.reset();
    scene.reset();
    SetAchievementPopupHost(nullptr);
    SetFreeplayHud(nullptr);
    SetSessionHost(nullptr);
    ModDeviceFixture::TearDown();
  }
  // Replaces the controller of SetUp with one of the given mode; a test that needs the start-up
  // values calls Setup on it afterwards.
  void Make(int32_t mode) { controller = new EFreeplay(mode); }
  void HostPlayers(int count) {
    game->SetSessionKindValue(session_kind::kHostMatch);
    // All four slots are written, so a smaller count after a larger one leaves no player active
    // from before: a count of 2 activates slots 0 and 1 and clears 2 and 3.
    for (int slot = 0; slot < 4; ++slot) game->GetPlayer(slot)->SetActive(slot < count);
  }
  // Loads whatever the achievement file holds at this moment. A second call destroys the first
  // store, so a reference taken from an earlier call must not be used any more.
  EAchievements& Store() {
    achievements = std::make_unique<EAchievements>();
    achievements->Load();
    return *achievements;
  }
  // The counter as the saved file holds it ("valueN"); -1 without it.
  static int32_t SavedCounter(int32_t number) {
    // Reads the file anew instead of asking the store, so a counter that was only changed in
    // memory shows its old value here. A missing file, root, element or attribute all end in -1,
    // which no test expects as a count.
    BLXmlDocument document;
    if (!document.LoadFile(EAchievements::kFileUrl)) return -1;
    const BLXmlElement* root = document.FirstChildElement();
    const BLString name = BLString::FromFormat("value%d", number);
    const BLXmlElement* element = root != nullptr ? root->FirstChildElement(name.GetText()) : nullptr;
    const char16_t* value = element != nullptr ? element->Attribute("value") : nullptr;
    return value != nullptr ? BLXmlTextToInt(value) : -1;
  }

  fptest::SteppedHost host;
  FreeplayHud hud;
  fptest::RecordingPopup popup;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<Game> game;
  std::unique_ptr<EAchievements> achievements;
  // The controller made last, by SetUp or by Make; the fixture itself does not delete it.
  EFreeplay* controller = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Boards, forms and fields

TEST_F(ScoreRecordTest, TheBoardFollowsTheGameAndMultiplayerAddsFifteen) {
  // The number comes from the digits in the map's file name, and 3 is the number the first case
  // below passes on.
  EXPECT_EQ(EFreeplay::GetFreeplayMapNumber(u"Pelan_fp3.zqm"), 3);
  const struct Case {
    const char* name;
    bool freeplay;
    int players;  // 0: not multiplayer
    int32_t number;
    const char* board;
  } cases[] = {
      {"freeplay on the third map", true, 0, 3, "18"},
      {"campaign mission 17", false, 0, 17, "22"},
      {"campaign mission 4", false, 0, 4, "4"},
      {"campaign mission 15", false, 0, 15, "15"},
      {"multiplayer map 1", true, 2, 1, "16"},
      {"multiplayer number 17", false, 3, 17, "32"},
  };
  // Freeplay and multiplayer each lead to the same 15, added once: map 3 gives 18, and multiplayer
  // map 1 gives 16 although it is freeplay too. Campaign mission 17 moves up by 5 to 22, while 4
  // and 15 stay; in multiplayer 17 becomes 32, without those 5.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game->SetFreeplay(c.freeplay);
    // All cases share one game, so the session kind is set for each case and none depends on the
    // one before it.
    if (c.players > 0) HostPlayers(c.players);
    else game->SetSessionKindValue(session_kind::kSinglePlayer);
    const std::string record = Decoded(FormatScoreRecord(c.number, c.players > 0 ? c.players : 1, BLString("Ann"), 5, 6, 0));
    const std::vector<std::string> fields = Fields(record, c.players > 0 ? 12 : 11);
    // Field 6 is the highest one read below. The first seven fields have the same places in both
    // forms, so the checks need no distinction.
    ASSERT_GE(fields.size(), 7u) << record;
    EXPECT_EQ(fields[0], c.players > 0 ? "2" : "1") << record;
    EXPECT_EQ(fields[1], c.board) << record;
    EXPECT_EQ(fields[6], std::to_string(c.players > 0 ? c.players : 1)) << record;
  }
}

TEST_F(ScoreRecordTest, TheNameIsTheLastFieldWhateverCommasItHolds) {
  // The record carries the language as a field of its own, so it is fixed here to make field 9
  // predictable.
  s_language.SetWString(u"english");
  // The fourth name has more commas than the whole record has fields. The empty one makes the
  // record end in a comma, which still yields a last field, an empty one, so the count holds.
  for (const char* name : {"Zed", "a,b", ",,,", "x,1,2,3,4,5,6,7,8,9,10,11,12", ""}) {
    for (const bool multiplayer : {false, true}) {
      SCOPED_TRACE(std::string(name) + (multiplayer ? " in multiplayer" : " alone"));
      if (multiplayer) HostPlayers(4);
      else game->SetSessionKindValue(session_kind::kSinglePlayer);
      // The multiplayer form has one field more, between the language at index 9 and the name.
      // Split at 11, it would leave that field stuck to the front of the name.
      const size_t count = multiplayer ? 12 : 11;
      // Four players are passed even when alone: the form follows the game's session kind and not
      // this argument.
      const std::string record = Decoded(FormatScoreRecord(2, 4, BLString(name), 777, 3600, 0xABCDEF12u));
      const std::vector<std::string> fields = Fields(record, count);
      ASSERT_EQ(fields.size(), count) << record;
      EXPECT_EQ(fields.back(), name) << record;
      EXPECT_EQ(fields[2], "777");
      EXPECT_EQ(fields[3], "3600");
      // 0xABCDEF12 loses its top byte AB and leaves 0xCDEF12, written in decimal as 13496082.
      EXPECT_EQ(fields[4], std::to_string(0xCDEF12)) << "the fingerprint's low 24 bits";
      EXPECT_EQ(fields[9], "english");
      for (size_t i = 0; i < 9; ++i) EXPECT_TRUE(IsNumber(fields[i])) << i << ": " << record;
      // The random fields stay below 2^24, that is 16777216, the same width as the fingerprint
      // field.
      for (const size_t random : {7u, 8u}) EXPECT_LT(std::stoll(fields[random]), 1 << 24) << record;
    }
  }
}

TEST_F(ScoreRecordTest, TwoRecordsOfOneResultDifferInTheRandomFieldsAndTheText) {
  // The single-player round has to come first, since nothing in this loop sets the session back
  // from multiplayer.
  for (const bool multiplayer : {false, true}) {
    SCOPED_TRACE(multiplayer ? "multiplayer" : "alone");
    if (multiplayer) HostPlayers(2);
    const BLString first = FormatScoreRecord(1, 2, BLString("Bo"), 10, 20, 30);
    const BLString second = FormatScoreRecord(1, 2, BLString("Bo"), 10, 20, 30);
    EXPECT_STRNE(first.GetText(), second.GetText());
    const std::vector<std::string> a = Fields(Decoded(first), multiplayer ? 12 : 11);
    const std::vector<std::string> b = Fields(Decoded(second), multiplayer ? 12 : 11);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
      // The indices 7 and 8 are the record's eighth and ninth fields; the messages count from one.
      // Every other field must be equal, so the random values can't leak into the result itself.
      if (i == 7 || i == 8) EXPECT_NE(a[i], b[i]) << "field " << i + 1;
      else EXPECT_EQ(a[i], b[i]) << "field " << i + 1;
    }
    for (const char c : std::string(first.GetText())) EXPECT_TRUE(c >= 'a' && c <= 'z') << first.GetText();
  }
}

// ---------------------------------------------------------------------------------------------
// The check value and the decoder

TEST_F(ScoreRecordTest, TheDecoderGivesTheTextBackAndRefusesWhatNoScramblingGives) {
  // Four check numbers followed by a record, the layout DecodeScoreRecord splits. The name holds a
  // two-byte UTF-8 letter, so bytes above 127 have to survive the scrambling as well.
  const BLString joined("1,2,3,4,1,16,500,60,0,0,1,5,6,english,N\xC3\xA4me");
  const BLString scrambled = ScrambleScoreRecord(joined);
  BLString back;
  ASSERT_TRUE(UnscrambleScoreRecord(scrambled, back));
  EXPECT_STREQ(back.GetText(), joined.GetText());
  const std::string text = scrambled.GetText();
  // The cuts rest on the text's layout: eight letters of salt, then two letters from a to p for
  // each byte. Index 8 is thus the first letter of the body and index 9 its partner, and dropping
  // the last letter leaves a byte without its second half.
  const struct {
    const char* what;
    std::string text;
  } refused[] = {
      {"empty", ""},
      {"shorter than the salt", text.substr(0, 7)},
      {"half a byte", text.substr(0, text.size() - 1)},
      {"a letter past p", text.substr(0, 8) + "qa" + text.substr(10)},
      {"an upper-case letter", "A" + text.substr(1)},
      {"a digit", text.substr(0, 9) + "1" + text.substr(10)},
  };
  for (const auto& r : refused) {
    // The output starts filled, so a refusal that leaves it untouched is caught by the check for
    // an empty text.
    BLString out("kept?");
    EXPECT_FALSE(UnscrambleScoreRecord(BLString(r.text.c_str()), out)) << r.what;
    EXPECT_STREQ(out.GetText(), "") << r.what;
  }
  BLString check;
  BLString record;
  // The scrambling itself is valid here, so the refusal comes from the split: four check numbers
  // and a record need five fields, and this text has four.
  EXPECT_FALSE(DecodeScoreRecord(ScrambleScoreRecord(BLString("1,2,3,no record")), check, record))
      << "fewer than five fields";

  // The check value: four signed numbers, the same for the same record, another for a record
  // changed in one digit.
  const BLString plain("1,16,500,60,0,0,1,5,6,english,Ann");
  const std::string value = ComputeScoreCheckValue(plain).GetText();
  EXPECT_EQ(value, ComputeScoreCheckValue(plain).GetText());
  // A fifth number would stay in the last field together with its comma and fail IsNumber, so the
  // size and the loop together prove exactly four.
  const std::vector<std::string> numbers = Fields(value, 4);
  ASSERT_EQ(numbers.size(), 4u);
  for (const std::string& n : numbers) EXPECT_TRUE(IsNumber(n)) << value;
  EXPECT_NE(value, ComputeScoreCheckValue(BLString("1,16,900,60,0,0,1,5,6,english,Ann")).GetText());
  // A published text with one letter of its body changed still decodes, but its check value no
  // longer matches its record.
  std::string tampered = FormatScoreRecord(1, 1, BLString("Ann"), 500, 60, 0).GetText();
  // With two letters to a byte, this is the second letter of the last byte but one. The new letter
  // always differs from the old one and stays within a to p, so the alphabet check has no reason
  // to refuse it.
  char& letter = tampered[tampered.size() - 3];
  letter = letter == 'a' ? 'b' : 'a';
  // A refusal is accepted too; only a text that decodes has to show the mismatch.
  if (DecodeScoreRecord(BLString(tampered.c_str()), check, record)) {
    EXPECT_STRNE(check.GetText(), ComputeScoreCheckValue(record).GetText()) << record.GetText();
  }
}

// ---------------------------------------------------------------------------------------------
// The data fingerprint

TEST_F(ScoreRecordTest, TheFingerprintFollowsTheDataFilesAndTheShootingVariables) {
  testsupport::WriteBytes(data_ / "Specs" / "base.xml", "<base/>");
  const uint32_t before = EFreeplay::ComputeDataFingerprint();
  EXPECT_EQ(EFreeplay::ComputeDataFingerprint(), before) << "the same data, the same fingerprint";
  zq_shooter_range.SetFloat(751.0f);
  EXPECT_NE(EFreeplay::ComputeDataFingerprint(), before) << "zq_shooter_range";
  zq_shooter_range.SetFloat(750.0f);
  // Back at 750 the old fingerprint returns, so it depends on the variable's value and not on the
  // variable having been set.
  EXPECT_EQ(EFreeplay::ComputeDataFingerprint(), before);

  const struct Case {
    const char* file;
    bool changes;
  } cases[] = {
      {"Specs/added.xml", true},      {"Specs/Deeper/added.xml", false}, {"Specs/notes.txt", false},
      {"Units/unit.xml", true},       {"Units/Police/unit.xml", false},  {"Units/other.xml", false},
  };
  // Only .xml files directly in Specs count, and in Units only unit.xml itself, not the
  // subfolders. The folders made for a case stay behind, so the later cases also show that an
  // empty folder changes nothing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path file = data_ / c.file;
    fs::create_directories(file.parent_path());
    testsupport::WriteBytes(file, "<added/>");
    // The name cache is cleared after the file is added, so that the new file is seen, and again
    // after its removal, so that the next case is compared with the same data as before.
    FSClearNameCache();
    EXPECT_EQ(EFreeplay::ComputeDataFingerprint() != before, c.changes);
    fs::remove(file);
    FSClearNameCache();
  }
  // A changed byte of a file counts as well.
  testsupport::WriteBytes(data_ / "Specs" / "base.xml", "<bass/>");
  // The new content is as long as the old and the file's name is the same, so only the bytes
  // themselves can make the difference.
  EXPECT_NE(EFreeplay::ComputeDataFingerprint(), before);

  // The start-up takes it, and a record carries its low 24 bits.
  controller->Setup(FPM_CHALLENGE, u"Pelan_fp1.zqm");
  const uint32_t taken = controller->GetDataFingerprint();
  EXPECT_EQ(taken, EFreeplay::ComputeDataFingerprint());
  testsupport::WriteBytes(data_ / "Specs" / "later.xml", "<later/>");
  EXPECT_EQ(controller->GetDataFingerprint(), taken) << "kept until the next start";
  // The score and the fingerprint come from the controller, the name and the 9 seconds from the
  // arguments. With later.xml already written, field 4 shows that the stored fingerprint is used
  // and not a newly computed one.
  const std::vector<std::string> fields = Fields(Decoded(BuildScoreRecord(*controller, BLString("Ann"), 9)), 11);
  ASSERT_EQ(fields.size(), 11u);
  EXPECT_EQ(fields[4], std::to_string(taken & 0xFFFFFFu));
  EXPECT_EQ(fields[3], "9");
  EXPECT_EQ(fields[2], std::to_string(controller->GetScore()));
}

// ---------------------------------------------------------------------------------------------
// Achievements

TEST_F(ScoreRecordTest, TheHundredthSingleEventUnlocksOnceAndTheCountStays) {
  EAchievements& store = Store();
  // The three modes share one store, and an unlocked achievement stays unlocked. Only the first
  // mode therefore goes through the unlocking; the other two take the branch below, where 98 and
  // two events give 100 without a popup.
  for (const int32_t mode : {FPM_NEVERENDING, FPM_CHALLENGE, FPM_CAMPAIGN}) {
    SCOPED_TRACE(mode);
    Make(mode);
    store.SetCounter(1, 98);
    store.SetCounter(2, 0);
    popup.shown.clear();
    if (store.IsAchieved(EAchievements::kSinglePlayerEvents)) {
      // Already achieved by the first mode: the 100th of another shows nothing.
      controller->CountEventForAchievements(u"EFPArsonist");
      controller->CountEventForAchievements(u"EFPArsonist");
      EXPECT_TRUE(popup.shown.empty());
      EXPECT_EQ(store.GetCounter(1), 100);
      continue;
    }
    controller->CountEventForAchievements(u"EFPArsonist");
    EXPECT_EQ(SavedCounter(1), 99) << "saved at once";
    EXPECT_FALSE(store.IsAchieved(EAchievements::kSinglePlayerEvents));
    controller->CountEventForAchievements(u"EFPSmog");
    EXPECT_TRUE(store.IsAchieved(EAchievements::kSinglePlayerEvents));
    EXPECT_EQ(popup.shown, std::vector<int32_t>{EAchievements::kSinglePlayerEvents});
    // A third event after 98 would make 101, but the counter stops at 100.
    controller->CountEventForAchievements(u"EFPSmog");
    EXPECT_EQ(store.GetCounter(1), 100);
    EXPECT_EQ(SavedCounter(1), 100);
    EXPECT_EQ(popup.shown.size(), 1u) << "unlocked once";
    EXPECT_EQ(store.GetCounter(2), 0) << "alone is not multiplayer";
    EXPECT_EQ(store.GetCounter(3), 0) << "no kind bits alone";
  }
}

// Counter 2 counts the events and counter 3 is a mask with one bit for each kind in the table. The
// names match regardless of case but only as a whole: "efpsmog" sets bit 14, "EFPSmogX" sets none.
TEST_F(ScoreRecordTest, MultiplayerEventsCountTowardsTheirAchievementAndFillTheKindBits) {
  EAchievements& store = Store();
  const struct Case {
    const char16_t* kind;
    int32_t bits;  // the mask after it, from 0
  } cases[] = {
      {u"EFPSmog", 1 << 14},         {u"efpsmog", 1 << 14},   {u"EFPHail", 0},
      {u"EFPBombExplosion", 1},      {u"EFPChristmastreeBurn", 1 << 17},
      {u"EFPSmogX", 0},              {u"", 0},
  };
  for (const int32_t mode : {FPM_NEVERENDING_MP, FPM_CHALLENGE_MP}) {
    Make(mode);
    for (const Case& c : cases) {
      SCOPED_TRACE(BLWString(c.kind).ToNarrow().GetText());
      // Starting from 5 and an empty mask for each case keeps both achievements far from their
      // goals, so the cases show the counting alone.
      store.SetCounter(2, 5);
      store.SetCounter(3, 0);
      controller->CountEventForAchievements(c.kind);
      EXPECT_EQ(store.GetCounter(3), c.bits);
      EXPECT_EQ(store.GetCounter(2), 6) << "every kind counts towards 37";
      EXPECT_EQ(SavedCounter(3), c.bits) << "saved";
      EXPECT_EQ(SavedCounter(2), 6) << "saved";
    }
  }
  // The 100th multiplayer event, of a kind outside the table.
  popup.shown.clear();
  store.SetCounter(2, 99);
  controller->CountEventForAchievements(u"EFPHail");
  EXPECT_EQ(popup.shown, std::vector<int32_t>{EAchievements::kMultiplayerEvents});
  // The 18th kind; a kind already counted does not complete the mask.
  store.SetCounter(3, EAchievements::kAllKindBits & ~(1 << 9));
  // Bit 9 is the only one missing, and this kind sets bit 14, which is already there, so the mask
  // stays incomplete. EFPBlackout then supplies bit 9.
  controller->CountEventForAchievements(u"EFPSmog");
  EXPECT_FALSE(store.IsAchieved(EAchievements::kAllMultiplayerKinds));
  popup.shown.clear();
  controller->CountEventForAchievements(u"EFPBlackout");
  EXPECT_TRUE(store.IsAchieved(EAchievements::kAllMultiplayerKinds));
  EXPECT_EQ(popup.shown, std::vector<int32_t>{EAchievements::kAllMultiplayerKinds});
  EXPECT_EQ(SavedCounter(3), EAchievements::kAllKindBits);

  // A client counts the host's solved result, not a failed one.
  store.SetCounter(2, 10);
  store.SetCounter(3, 0);
  // The second argument tells whether the event was solved: the failed one leaves the counter at
  // 10, the solved one below takes it to 11.
  controller->ShowEventResultOnClient(4, false, 0, u"EFPSmog");
  EXPECT_EQ(store.GetCounter(2), 10);
  controller->ShowEventResultOnClient(5, true, 30, u"EFPSmog");
  EXPECT_EQ(store.GetCounter(2), 11);
  EXPECT_EQ(SavedCounter(2), 11);
}

// ---------------------------------------------------------------------------------------------
// Ranking eligibility

TEST_F(ScoreRecordTest, OneTickOfACheatKeepsAChallengeIneligibleAcrossASaveAndALoad) {
  BLCVar* cheat = BLCVarManager::GetInstance()->Find("cheat_endlessmoney");
  ASSERT_NE(cheat, nullptr);
  const std::string file = (root_ / "challenge.sav").string();
  // The round without the cheat shows that the ticks, the save and the load alone cost no
  // eligibility, so the loss in the second round comes from the cheat.
  for (const bool cheated : {false, true}) {
    SCOPED_TRACE(cheated ? "cheated" : "clean");
    Make(FPM_CHALLENGE);
    controller->Setup(FPM_CHALLENGE, u"Pelan_fp1.zqm");
    ASSERT_TRUE(controller->IsRankingEligible());
    cheat->SetBool(cheated);
    controller->Tick();
    // The cheat is off again for the second tick, which must not give the eligibility back.
    cheat->SetBool(false);
    controller->Tick();
    EXPECT_EQ(controller->IsRankingEligible(), !cheated);
    ASSERT_TRUE(freeplaytest::SaveFreeplayRecord(*controller, file));
    // The game lets go of the saved controller before a new one is made, so the loaded value can't
    // come from the old one.
    game->SetMission(nullptr);
    Make(FPM_CHALLENGE);
    // The load's start-up sets it, the record then gives the stored value back.
    controller->Setup(FPM_CHALLENGE, u"Pelan_fp1.zqm");
    ASSERT_TRUE(freeplaytest::LoadFreeplayRecord(*controller, file));
    EXPECT_EQ(controller->IsRankingEligible(), !cheated);
    // A tick without the cheat after the load must leave the restored value alone in both rounds.
    controller->Tick();
    EXPECT_EQ(controller->IsRankingEligible(), !cheated);
  }
}

}  // namespace
