// The loading page on the shipped layout with its neighbours replaced and the GUI's clock
// stepped by hand: the progress bar's steps and the pause at 100 %, the campaign briefing (map
// point, info box, info text, voice) and the freeplay backgrounds, the animated pictures, the
// start buttons and the begin, the multiplayer loading kinds, closing and showing again, and the
// savegame loader's and the session's ways to the page.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/savegame.h"
#include "baselib/stringtable.h"
#include "gui/frontend/loading_screen.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/ingame_menus.h"
#include "tests/ui/ui_layout_fixture.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/static_elements.h"

namespace loading_test {

namespace ti = TRVInterface;

std::string Narrow(const BLWString& text) { return text.ToNarrow().GetText(); }

// The page's neighbours: what it asked and what it is told.
class FakeNeighbours final : public CTrvLoadingNeighbours {
 public:
  bool IsCampaignMission(int32_t number) const override { return campaign.count(number) != 0; }
  BLWString LookupText(const BLWString& id) const override {
    const std::string key = Narrow(id);
    for (const auto& [name, text] : texts)
      if (name == key) return BLWString(text.c_str());
    return id;
  }
  int32_t PlayVoice(const BLWString& url) override {
    voices.push_back(Narrow(url));
    return voiceHandle;
  }
  bool IsVoicePlaying(int32_t handle) const override { return handle == voiceHandle && voicePlaying; }
  void StopVoice(int32_t handle) override { stopped.push_back(handle); }
  bool IsGamePaused() const override { return paused; }
  void PauseGame() override {
    paused = true;
    ++pauses;
  }
  void ResumeGame() override {
    paused = false;
    ++resumes;
  }
  bool IsFreeplayStart() const override { return freeplayStart; }
  int32_t GetSessionKind() const override { return kind; }
  bool IsLocalMapLoaded() const override { return localLoaded; }
  bool AllPlayersLoaded() const override { return allLoaded; }
  void RunNetworkStep() override { ++networkSteps; }
  void OnBegin() override { ++begins; }
  void RunFrame() override { ++frames; }
  void ShowCursor(bool shown) override { cursor = shown; }
  bool BeginsByItself() const override { return false; }

  std::set<int32_t> campaign{1, 2, 3, 4, 5, 6, 10, 20, 25};
  std::vector<std::pair<std::string, std::string>> texts;
  int32_t voiceHandle = 7;
  bool voicePlaying = true;
  std::vector<std::string> voices;
  std::vector<int32_t> stopped;
  bool paused = false;
  int pauses = 0, resumes = 0;
  bool freeplayStart = false;
  int32_t kind = 0;
  bool localLoaded = false, allLoaded = false;
  int networkSteps = 0, begins = 0, frames = 0;
  bool cursor = true;
};

class LoadingScreenTest : public UILayoutFixture {
 protected:
  void SetUp() override {
    UILayoutFixture::SetUp();
    ASSERT_TRUE(ti::InitElementTypes());
    CTrvLoadingScreen::SetNeighbours(&fake);
    page = new CTrvLoadingScreen();
    ti::gLoadingScreen = page;
    BLStringTable* strings = BLStringTable::CreateInstance();
    ASSERT_TRUE(strings->LoadFile("base:Specs/Strings/session.xml"));
    ASSERT_TRUE(strings->LoadFile("base:Specs/Strings/campaign.xml"));
  }
  void TearDown() override {
    FrontEnd::InstallLoadingScreenHooks(false);
    if (page != nullptr && page->IsOpen()) page->Close();
    ti::gLoadingScreen = nullptr;
    if (page != nullptr) UIDeleteElement(page);
    CTrvLoadingScreen::SetNeighbours(nullptr);
    UILayoutFixture::TearDown();
  }
  void Open() {
    page->ShowDialog();
    std::string lines;
    for (const std::string& line : console.Lines()) lines += line + "\n";
    ASSERT_TRUE(page->IsOpen()) << lines;
    ASSERT_TRUE(page->IsLayoutLoaded());
  }
  // One frame of the GUI: the clock moves on and the page updates.
  void Frame(float seconds) {
    clock.Advance(seconds);
    page->Update();
  }
  bool Press(const char* name) {
    UIEvent event;
    event.code = kUIEventPressed;
    event.sender = page->FindElement(name);
    EXPECT_NE(event.sender, nullptr) << name;
    return page->HandleEvent(event);
  }
  UIElement* Child(const char* name) { return page->FindElement(name); }
  static float X(const UIElement* e) { return e->GetTransform().mAnchorX + e->GetTransform().mOffsetX; }
  static float Y(const UIElement* e) { return e->GetTransform().mAnchorY + e->GetTransform().mOffsetY; }
  std::string Briefing() { return Narrow(page->GetBriefing()->GetTextId()); }

  FakeNeighbours fake;
  CTrvLoadingScreen* page = nullptr;
};

// --- Progress ---

TEST_F(LoadingScreenTest, ProgressDrawsOnlyStepsOfAHundredthAndAlwaysTheEndWhichPausesTheGame) {
  // Before the page shows nothing moves.
  page->SetProgress(0.5f);
  EXPECT_EQ(fake.frames, 0);
  ASSERT_NO_FATAL_FAILURE(Open());
  const float full = page->GetFullBarWidth();
  ASSERT_GT(full, 0.0f);
  EXPECT_FLOAT_EQ(page->GetLastProgress(), 0.0f);
  EXPECT_FALSE(fake.cursor) << "the cursor hides while the page loads";
  struct Step {
    float fraction;
    bool drawn;
  };
  const Step steps[] = {{0.004f, false}, {0.008f, false}, {0.011f, true}, {0.015f, false},
                        {0.5f, true},    {0.995f, true},  {1.0f, true},   {1.0f, true}};
  int frames = 0;
  float shown = 0.0f;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.fraction);
    page->SetProgress(step.fraction);
    if (step.drawn) {
      ++frames;
      shown = step.fraction;
    }
    EXPECT_EQ(fake.frames, frames);
    EXPECT_FLOAT_EQ(page->GetLastProgress(), shown);
    EXPECT_FLOAT_EQ(page->GetProgressBar()->GetWidth(), shown * full);
    EXPECT_EQ(fake.paused, shown == 1.0f) << "the game pauses at 100 % only";
  }
  EXPECT_EQ(fake.pauses, 1) << "a paused game is not paused again";
  // Without rendering the bar moves all the same; the bitmap is uncovered, at least a pixel.
  page->SetProgress(0.0f, true);
  EXPECT_EQ(fake.frames, frames);
  EXPECT_FLOAT_EQ(page->GetProgressBar()->GetImageWidth(), 1.0f);
}

TEST_F(LoadingScreenTest, APageClosedWithoutABeginGivesBackOnlyThePauseItMade) {
  // Another start takes over the full page (the console's "mission" after the map named at the
  // start): the game does not stay paused behind it.
  ASSERT_NO_FATAL_FAILURE(Open());
  page->SetProgress(1.0f);
  ASSERT_TRUE(fake.paused);
  page->Close();
  EXPECT_FALSE(fake.paused);
  EXPECT_EQ(fake.resumes, 1);
  // A game paused before the page (the player's own pause) stays paused.
  ASSERT_NO_FATAL_FAILURE(Open());
  fake.paused = true;
  page->SetProgress(1.0f);
  page->Close();
  EXPECT_TRUE(fake.paused);
  EXPECT_EQ(fake.resumes, 1);
}

// --- Set-up ---

TEST_F(LoadingScreenTest, ACampaignMissionShowsItsPointInfoBoxPicturesBriefingAndVoice) {
  fake.texts = {{"ID_10a_INFO", "Airfield"}};
  struct Case {
    int32_t number;
    float pointX, pointY, infoX, infoY;
    const char* briefing;
    const char* picture;
    const char* info;
  };
  const Case cases[] = {{3, 209, 306, 229, 306, "ID_03", "bg_m03", "ID_03_INFO"},
                        {10, 252, 292, 272, 292, "ID_10", "bg_m10", "Airfield"},
                        {20, 246, 225, 266, 225, "ID_20", "bg_tutorial", "ID_20_INFO"}};
  size_t setups = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    fake.voices.clear();
    page->Setup(c.number, -1, false);
    // The voice of the set-up before, still playing, ends with this one.
    EXPECT_EQ(fake.stopped.size(), setups++);
    ASSERT_TRUE(page->IsOpen());
    EXPECT_TRUE(page->IsCampaignBriefing());
    EXPECT_EQ(Briefing(), c.briefing);
    char voice[64];
    std::snprintf(voice, sizeof(voice), "mod:/Audio/FX/Voices/Mission/ID_%02d.wav", static_cast<int>(c.number));
    EXPECT_EQ(fake.voices, std::vector<std::string>{voice});
    EXPECT_EQ(page->GetVoiceHandle(), fake.voiceHandle);
    UIElement* point = Child("loadingPoint");
    UIElement* info = Child("loadingInfo");
    UIElement* text = Child("loadingInfoText");
    EXPECT_FALSE(point->IsSleeping());
    EXPECT_FALSE(info->IsSleeping());
    EXPECT_FALSE(text->IsSleeping());
    EXPECT_FLOAT_EQ(X(point), c.pointX);
    EXPECT_FLOAT_EQ(Y(point), c.pointY);
    EXPECT_FLOAT_EQ(X(info), c.infoX);
    EXPECT_FLOAT_EQ(Y(info), c.infoY);
    EXPECT_FLOAT_EQ(X(text), c.infoX + 12.0f);
    EXPECT_FLOAT_EQ(Y(text), c.infoY + 21.0f);
    const std::string stem = std::string("base:gui/Loading/") + c.picture;
    EXPECT_EQ(Narrow(page->GetStaticBackground()), stem + ".dds");
    EXPECT_EQ(Narrow(page->GetMissionPicture()), stem + "_01.dds");
    EXPECT_EQ(Narrow(page->GetBackgroundPicture()), stem + "_01.dds");
    EXPECT_EQ(page->GetBackgroundFrame(), 1);
    // The shipped pictures are there (the names' case does not matter).
    EXPECT_NE(static_cast<UIStaticBitmap*>(Child("MissionBackground"))->GetBitmap(), nullptr);
    EXPECT_NE(static_cast<UIStaticBitmap*>(Child("bmpBackground"))->GetBitmap(), nullptr);
    // The fake's table knows mission 10's "ID_10a_INFO" only; the others show their ids.
    EXPECT_EQ(Narrow(static_cast<UIStaticText*>(text)->GetText()), c.info);
  }
}

TEST_F(LoadingScreenTest, ASavegameNeverPlaysTheVoiceAndAMissingVoiceStillShowsTheBriefing) {
  page->Setup(2, -1, true);
  EXPECT_TRUE(fake.voices.empty());
  EXPECT_EQ(page->GetVoiceHandle(), -1);
  EXPECT_EQ(Briefing(), "ID_02");
  page->Close();
  // The file is missing: the sound system gives no handle.
  fake.voiceHandle = -1;
  page->Setup(4, -1, false);
  EXPECT_EQ(fake.voices.size(), 1u);
  EXPECT_EQ(page->GetVoiceHandle(), -1);
  EXPECT_TRUE(page->IsOpen());
  EXPECT_EQ(Briefing(), "ID_04");
  EXPECT_FALSE(Child("loadingInfo")->IsSleeping());
}

TEST_F(LoadingScreenTest, FreeplayOtherKindsAndCampaignNumbersWithoutARowShowNoPointOrInfo) {
  struct Case {
    const char* name;
    int32_t number, kind;
    const char* background;  // null: the layout's own stays
    const char* briefing;    // the page's own text, null: none set by it
  };
  const Case cases[] = {
      {"freeplay map 2", 2, 0, "base:gui/loading/bg_fp2", nullptr},
      {"challenge on map 5", 5, 1, "base:gui/loading/bg_fp5", nullptr},
      {"multiplayer on map 1", 1, 3, "base:gui/loading/bg_fp1", nullptr},
      {"an unknown map type", 9, 4, "base:gui/loading/bg_", nullptr},
      {"start kind 2", 3, 2, nullptr, nullptr},
      {"a campaign number the campaign lacks", 7, -1, nullptr, nullptr},
      {"a campaign number without a row", 25, -1, nullptr, "ID_LOADING_CAMPAIGN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A campaign briefing first, so that the point and the info box are awake.
    page->Setup(1, -1, true);
    ASSERT_FALSE(Child("loadingPoint")->IsSleeping());
    const std::string before = Narrow(page->GetStaticBackground());
    page->SetBriefingText("ID_LOADING_FREEPLAY_NEVERENDING");
    fake.voices.clear();
    page->Setup(c.number, c.kind, false);
    EXPECT_FALSE(page->IsCampaignBriefing());
    EXPECT_TRUE(fake.voices.empty());
    EXPECT_TRUE(Child("loadingPoint")->IsSleeping());
    EXPECT_TRUE(Child("loadingInfo")->IsSleeping());
    EXPECT_TRUE(Child("loadingInfoText")->IsSleeping());
    if (c.background != nullptr) {
      EXPECT_EQ(Narrow(page->GetStaticBackground()), std::string(c.background) + ".dds");
      EXPECT_EQ(Narrow(page->GetMissionPicture()), std::string(c.background) + "_01.dds");
    } else {
      EXPECT_EQ(Narrow(page->GetStaticBackground()), before);
    }
    EXPECT_EQ(Briefing(), c.briefing != nullptr ? c.briefing : "ID_LOADING_FREEPLAY_NEVERENDING");
  }
}

// --- The info text ---

TEST(LoadingInfoText, TheCharacterTwoAfterTheFirstBackslashGoesOnlyWhereItExists) {
  struct Case {
    std::u16string text, shown;
  };
  const Case cases[] = {
      {u"Harbour, east quay", u"Harbour, east quay"}, {u"ab\\cdef", u"ab\\cef"}, {u"ab\\c", u"ab\\c"},
      {u"ab\\cd", u"ab\\c"},                           {u"\\", u"\\"},            {u"a\\b\\cd", u"a\\bcd"},
      {u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(BLWString(c.text.c_str()).ToNarrow().GetText());
    EXPECT_EQ(CTrvLoadingScreen::FixInfoText(BLWString(c.text.c_str())), BLWString(c.shown.c_str()));
  }
  const std::pair<int32_t, float> spaces[] = {{80, -70.0f}, {65, -70.0f}, {64, -65.0f}, {55, -65.0f}, {54, -60.0f}, {0, -60.0f}};
  for (const auto& [length, space] : spaces) EXPECT_FLOAT_EQ(CTrvLoadingScreen::InfoCharSpace(length), space) << length;
}

TEST_F(LoadingScreenTest, TheInfoTextsSpacingFollowsItsLengthOnThePage) {
  const std::pair<int, float> cases[] = {{65, -70.0f}, {55, -65.0f}, {54, -60.0f}};
  for (const auto& [length, space] : cases) {
    SCOPED_TRACE(length);
    fake.texts = {{"ID_05_INFO", std::string(static_cast<size_t>(length), 'x')}};
    page->Setup(5, -1, true);
    auto* text = static_cast<UIStaticText*>(Child("loadingInfoText"));
    EXPECT_EQ(text->GetText().GetLength(), length);
    EXPECT_FLOAT_EQ(text->GetCharSpacing(), space);
  }
  // The backslash rule on the page: one character less, and the spacing of the shorter text.
  fake.texts = {{"ID_05_INFO", "ab\\c" + std::string(52, 'y')}};
  page->Setup(5, -1, true);
  auto* text = static_cast<UIStaticText*>(Child("loadingInfoText"));
  EXPECT_EQ(Narrow(text->GetText()), "ab\\c" + std::string(51, 'y'));
  EXPECT_FLOAT_EQ(text->GetCharSpacing(), -65.0f);
}

// --- The animated background ---

TEST_F(LoadingScreenTest, TheBackgroundShowsItsFourPicturesInTurnEveryFiveSeconds) {
  page->Setup(3, 0, false);
  const std::string stem = "base:gui/loading/bg_fp3_";
  EXPECT_EQ(Narrow(page->GetMissionPicture()), stem + "01.dds");
  Frame(4.9f);
  EXPECT_EQ(Narrow(page->GetMissionPicture()), stem + "01.dds") << "not before 5 seconds";
  const char* order[] = {"02", "03", "04", "01", "02"};
  Frame(0.2f);
  for (size_t i = 0; i < std::size(order); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Narrow(page->GetMissionPicture()), stem + order[i] + ".dds");
    EXPECT_NE(static_cast<UIStaticBitmap*>(Child("MissionBackground"))->GetBitmap(), nullptr);
    Frame(4.0f);
    EXPECT_EQ(Narrow(page->GetMissionPicture()), stem + order[i] + ".dds");
    Frame(1.01f);
  }
}

// The shipped pictures: every campaign entry, the tutorial and each freeplay map type find a
// still background and four animated pictures on the page.
TEST_F(LoadingScreenTest, EveryPictureThePageCanAskForIsShipped) {
  std::vector<int32_t> campaign;
  {
    std::ifstream in(std::string(ZUN_UI_BUILD_MEDIA) + "/Specs/campaignKalen.xml");
    ASSERT_TRUE(in) << "the campaign's table";
    std::stringstream text;
    text << in.rdbuf();
    const std::string xml = text.str();
    const std::regex index("<mission [^>]*index=\"([0-9]+)\"");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), index); it != std::sregex_iterator(); ++it)
      campaign.push_back(std::stoi((*it)[1].str()));
  }
  ASSERT_FALSE(campaign.empty());
  struct Start {
    int32_t number, kind;
  };
  std::vector<Start> starts;
  for (const int32_t number : campaign) {
    // Every campaign entry has its briefing row (the tutorial's is 20).
    EXPECT_NE(CTrvLoadingScreen::FindMissionRow(number), nullptr) << "campaign entry " << number;
    fake.campaign.insert(number);
    starts.push_back({number, -1});
  }
  for (int32_t number = 1; number <= 20; ++number)
    if (CTrvLoadingScreen::FindMissionRow(number) != nullptr && fake.campaign.insert(number).second) starts.push_back({number, -1});
  for (int32_t type = 1; type <= 5; ++type) starts.push_back({type, 0});
  for (const Start& start : starts) {
    SCOPED_TRACE(std::to_string(start.number) + (start.kind == -1 ? " campaign" : " freeplay"));
    page->Setup(start.number, start.kind, true);
    EXPECT_NE(static_cast<UIStaticBitmap*>(Child("bmpBackground"))->GetBitmap(), nullptr) << Narrow(page->GetStaticBackground());
    for (int frame = 1; frame <= 4; ++frame) {
      EXPECT_EQ(page->GetBackgroundFrame(), frame);
      EXPECT_NE(static_cast<UIStaticBitmap*>(Child("MissionBackground"))->GetBitmap(), nullptr) << Narrow(page->GetMissionPicture());
      Frame(5.01f);
    }
  }
}

// The texels of a shipped loading picture (its file below the build's gui/loading, without the
// header); empty when it cannot be read.
std::string LoadingPictureTexels(const std::string& name) {
  std::ifstream in(std::string(ZUN_UI_BUILD_MEDIA) + "/gui/loading/" + name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string file = bytes.str();
  constexpr size_t kHeader = 128;
  return file.size() > kHeader ? file.substr(kHeader) : std::string();
}

// Each mission's animated pictures show a scene of its own, drawn (many colours, not a name on a
// plain field), its four frames moving.
TEST(LoadingPictures, EachMissionShowsAPictureOfItsOwnWhoseFourFramesDiffer) {
  std::vector<std::string> names = {"tutorial"};
  for (int number = 1; number <= 19; ++number) {
    char name[8];
    std::snprintf(name, sizeof(name), "m%02d", number);
    names.emplace_back(name);
  }
  for (int type = 1; type <= 5; ++type) names.push_back("fp" + std::to_string(type));
  std::vector<std::string> firsts;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    std::vector<std::string> frames;
    for (int frame = 1; frame <= 4; ++frame) {
      frames.push_back(LoadingPictureTexels("bg_" + name + "_0" + std::to_string(frame) + ".dds"));
      ASSERT_FALSE(frames.back().empty()) << "frame " << frame;
    }
    for (size_t a = 0; a < frames.size(); ++a)
      for (size_t b = a + 1; b < frames.size(); ++b) EXPECT_NE(frames[a], frames[b]) << "frames " << a + 1 << " and " << b + 1;
    std::set<uint32_t> colours;
    for (size_t at = 0; at + 4 <= frames[0].size(); at += 4) {
      uint32_t texel = 0;
      std::memcpy(&texel, frames[0].data() + at, 4);
      colours.insert(texel);
    }
    EXPECT_GE(colours.size(), 500u) << "a drawn scene has many colours";
    for (size_t other = 0; other < firsts.size(); ++other) EXPECT_NE(frames[0], firsts[other]) << "the same as " << names[other];
    firsts.push_back(frames[0]);
  }
}

TEST(LoadingBackground, ANameTooShortForItsFramePartFallsBackToTheFirstPicture) {
  const BLWString first(u"base:gui/loading/bg_fp1_01.dds");
  struct Case {
    const char16_t* current;
    int32_t frame;
    const char16_t* next;
    int32_t nextFrame;
  };
  const Case cases[] = {
      {u"base:gui/loading/bg_fp1_01.dds", 1, u"base:gui/loading/bg_fp1_02.dds", 2},
      {u"base:gui/loading/bg_fp1_03.dds", 3, u"base:gui/loading/bg_fp1_04.dds", 4},
      {u"base:gui/loading/bg_fp1_04.dds", 4, u"base:gui/loading/bg_fp1_01.dds", 1},
      {u"x01.dds", 9, u"x01.dds", 1},
      {u"01.dds", 2, u"base:gui/loading/bg_fp1_01.dds", 1},
      {u"a.dds", 3, u"base:gui/loading/bg_fp1_01.dds", 1},
      {u"", 1, u"base:gui/loading/bg_fp1_01.dds", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(BLWString(c.current).ToNarrow().GetText());
    int32_t frame = c.frame;
    EXPECT_EQ(CTrvLoadingScreen::NextBackgroundPicture(BLWString(c.current), first, frame), BLWString(c.next));
    EXPECT_EQ(frame, c.nextFrame);
  }
}

// --- Start buttons and the begin ---

TEST_F(LoadingScreenTest, TheStartButtonsComeOnBlinkingAndASecondPressDoesNothing) {
  fake.freeplayStart = true;
  page->Setup(1, 0, false);
  page->SetBriefingText("ID_LOADING_FREEPLAY_NEVERENDING");
  page->SetProgress(1.0f);
  ASSERT_TRUE(fake.paused);
  const TrvButtonPair& start = page->GetStartButtons();
  EXPECT_FALSE(page->IsStartEnabled());
  EXPECT_FALSE(page->StartIfReady()) << "the start keys wait for the buttons";
  EXPECT_TRUE(page->IsOpen());
  page->EnableStart(true);
  EXPECT_TRUE(fake.cursor);
  EXPECT_FALSE(start.button->IsDisabled());
  EXPECT_FALSE(start.caption->IsDisabled());
  EXPECT_TRUE(start.button->IsBlinking());
  EXPECT_TRUE(start.caption->IsBlinking());
  EXPECT_EQ(Narrow(page->GetBriefing()->GetText()), "") << "the loading text goes when the start comes on";
  EXPECT_TRUE(Press(CTrvLoadingScreen::kStartCaption));
  EXPECT_EQ(fake.begins, 1);
  EXPECT_EQ(fake.resumes, 1);
  EXPECT_FALSE(fake.paused);
  EXPECT_FALSE(page->IsOpen());
  EXPECT_TRUE(fake.cursor);
  // The page is gone with its buttons: a second press finds nothing to press, and a start key
  // or another begin does nothing more.
  EXPECT_EQ(page->FindElement(CTrvLoadingScreen::kStartButton), nullptr);
  EXPECT_FALSE(page->StartIfReady());
  page->Begin();
  EXPECT_EQ(fake.begins, 1);
  EXPECT_EQ(fake.resumes, 1);
}

TEST_F(LoadingScreenTest, ACampaignBriefingStaysWhenTheStartComesOnAndTheStartKeysBegin) {
  page->Setup(6, -1, false);
  page->EnableStart(false);
  EXPECT_TRUE(Press(CTrvLoadingScreen::kStartButton));
  EXPECT_EQ(fake.begins, 0) << "a disabled button begins nothing";
  page->EnableStart(true);
  EXPECT_EQ(Briefing(), "ID_06");
  EXPECT_TRUE(page->StartIfReady());
  EXPECT_EQ(fake.begins, 1);
  EXPECT_EQ(fake.resumes, 0) << "a game that was not paused is not resumed";
  EXPECT_FALSE(page->IsOpen());
  EXPECT_EQ(fake.stopped, std::vector<int32_t>{fake.voiceHandle}) << "closing stops the playing voice";
  EXPECT_EQ(page->GetVoiceHandle(), -1);
}

TEST_F(LoadingScreenTest, ShowingAgainStartsFromNothingWithTheButtonsOff) {
  page->Setup(1, 0, false);
  page->SetProgress(0.6f);
  page->EnableStart(true);
  fake.voicePlaying = false;
  page->Close();
  EXPECT_TRUE(fake.stopped.empty()) << "a voice that has ended is not stopped";
  page->Setup(2, 0, false);
  EXPECT_FLOAT_EQ(page->GetLastProgress(), 0.0f);
  EXPECT_FLOAT_EQ(page->GetProgressBar()->GetWidth(), 0.0f);
  EXPECT_FALSE(page->IsStartEnabled());
  EXPECT_FALSE(fake.cursor);
  // A show of the open page starts the bar over too, and so does a wake of the page put to
  // sleep, which hides the cursor again.
  page->SetProgress(0.4f);
  page->ShowDialog();
  EXPECT_FLOAT_EQ(page->GetLastProgress(), 0.0f);
  page->SetProgress(0.5f);
  page->Sleep();
  page->ShowCursor();
  page->WakeUp();
  EXPECT_FLOAT_EQ(page->GetLastProgress(), 0.0f);
  EXPECT_FLOAT_EQ(page->GetProgressBar()->GetWidth(), 0.0f);
  EXPECT_FALSE(fake.cursor);
  // The Escape key does nothing here.
  page->Back();
  EXPECT_TRUE(page->IsOpen());
}

// --- Multiplayer loading ---

// One frame as the program runs it: the GUI (this page) first, then the session's step, which
// starts the host's match (kind 3) once every player has loaded.
TEST_F(LoadingScreenTest, AHostsButtonsComeOnOnlyOnceEveryPlayerHasLoadedAndBeforeTheMatchStarts) {
  fake.kind = CTrvLoadingScreen::kHostLoading;
  page->Setup(1, 3, false);
  bool buttonsBeforeMatch = false;
  const auto frame = [&] {
    Frame(0.05f);
    if (fake.kind == CTrvLoadingScreen::kHostLoading && fake.allLoaded) {
      buttonsBeforeMatch = page->IsStartEnabled();
      fake.kind = 3;
    }
  };
  frame();
  EXPECT_EQ(fake.networkSteps, 0) << "the network waits for the local map";
  fake.localLoaded = true;
  frame();
  frame();
  EXPECT_EQ(fake.networkSteps, 2);
  EXPECT_FALSE(page->IsStartEnabled()) << "a player without a name or the map keeps the buttons off";
  fake.allLoaded = true;
  frame();
  EXPECT_TRUE(buttonsBeforeMatch);
  EXPECT_EQ(fake.kind, 3);
  EXPECT_TRUE(page->IsStartEnabled());
  EXPECT_EQ(fake.begins, 0) << "the host begins with a press";
  // In the running match the page runs no network step of its own.
  frame();
  EXPECT_EQ(fake.networkSteps, 3);
}

TEST_F(LoadingScreenTest, AClientRunsTheNetworkButNeverTurnsTheButtonsOnItself) {
  fake.kind = CTrvLoadingScreen::kClientLoading;
  fake.localLoaded = true;
  fake.allLoaded = true;
  page->Setup(2, 4, false);
  page->SetBriefingText("ID_MULTIPLAYER_WAITINGFORPLAYERS");
  for (int i = 0; i < 3; ++i) Frame(0.05f);
  EXPECT_EQ(fake.networkSteps, 3);
  EXPECT_FALSE(page->IsStartEnabled());
  EXPECT_EQ(Briefing(), "ID_MULTIPLAYER_WAITINGFORPLAYERS");
  // The host's match start: the buttons, then the begin at once.
  page->EnableStart(true);
  EXPECT_EQ(Narrow(page->GetBriefing()->GetText()), "") << "a multiplayer game's waiting text goes";
  page->Begin();
  EXPECT_EQ(fake.begins, 1);
  EXPECT_FALSE(page->IsOpen());
}

// --- The ways to the page ---

TEST_F(LoadingScreenTest, TheSavegameLoaderAndTheSessionReachThePageThroughTheirHooks) {
  FrontEnd::InstallLoadingScreenHooks(true);
  SaveGameHooks& save = GetSaveGameHooks();
  ASSERT_NE(save.showLoadingScreen, nullptr);
  // A campaign savegame: the briefing, silent.
  save.showLoadingScreen(3, -1, true, "ID_GAME_IS_LOADING");
  EXPECT_TRUE(page->IsOpen());
  EXPECT_TRUE(fake.voices.empty());
  EXPECT_EQ(Briefing(), "ID_03");
  save.loadingFinished();
  EXPECT_TRUE(page->IsStartEnabled());
  save.closeLoadingScreen();
  EXPECT_FALSE(page->IsOpen());
  // A freeplay savegame: its map's background and the loading text.
  save.showLoadingScreen(4, 1, true, "ID_GAME_IS_LOADING");
  EXPECT_EQ(Briefing(), "ID_GAME_IS_LOADING");
  EXPECT_EQ(Narrow(page->GetStaticBackground()), "base:gui/loading/bg_fp4.dds");
  // The session's front end through the port: progress and its end.
  ti::LoadingScreenPort* port = ti::GetLoadingScreenPort();
  ASSERT_NE(port, nullptr);
  EXPECT_TRUE(port->IsShown());
  port->SetProgress(0.3f, false);
  EXPECT_EQ(fake.frames, 1);
  port->EnableStart();
  EXPECT_TRUE(page->IsStartEnabled());
  // A client's match start begins at once.
  port->Begin();
  EXPECT_EQ(fake.begins, 1);
  EXPECT_FALSE(port->IsShown());
  port->Setup(2, 0, false);
  port->SetText("ID_MULTIPLAYER_WAITINGFORPLAYERS");
  fake.cursor = false;
  port->ShowCursor();
  EXPECT_TRUE(fake.cursor);
  EXPECT_EQ(Briefing(), "ID_MULTIPLAYER_WAITINGFORPLAYERS");
  port->Close();
  EXPECT_FALSE(port->IsShown());
  EXPECT_EQ(fake.begins, 1);
  FrontEnd::InstallLoadingScreenHooks(false);
  EXPECT_EQ(ti::GetLoadingScreenPort(), nullptr);
  EXPECT_EQ(save.showLoadingScreen, nullptr);
}

}  // namespace loading_test
