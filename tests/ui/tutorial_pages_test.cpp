// The tutorial's instruction box, message, notice and overlay, and the voice calibration window,
// in the whole HUD, headless on the build tree's media; the message's voice on the loopback
// sound device with a stepped audio clock; clicks through the hand-driven mouse.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "audio/microphone.h"
#include "audio/mixer.h"
#include "audio/registry.h"
#include "baselib/cvar.h"
#include "baselib/moddevice.h"
#include "baselib/stringtable.h"
#include "engine/timer.h"
#include "engine/overlay/overlay.h"
#include "game/missions/game_camera.h"
#include "game/missions/mission.h"
#include "game/missions/supervisor.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/session/game.h"
#include "game/session/script_hud.h"
#include "game/session/session_cvars.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/ingame_menus.h"
#include "gui/hud/interface.h"
#include "gui/hud/script_hud_windows.h"
#include "gui/hud/tutorial_pages.h"
#include "gui/hud/voice_calibration.h"
#include "tests/ui/ui_layout_fixture.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/static_elements.h"

namespace {

namespace ti = TRVInterface;

constexpr const char16_t* kTutorialTestVoice = u"base:Audio/Test/pulse_2s.wav";

// A mission whose number and cut-scene camera the test chooses.
class TutorialTestMission final : public EMission {};

// The map editor's side of loading the default map: it records what it was asked to load.
class TutorialTestEditor final : public SceneEditor {
 public:
  bool Exists() const override { return true; }
  bool LoadMap(const char16_t* url) override {
    loaded.push_back(BLWString(url).ToNarrow().GetText());
    return true;
  }
  std::vector<std::string> loaded;
};

// A selectable behind the tutorial windows that records how it was pressed.
class TutorialTestButton final : public UIGeneralButton {
 public:
  void Press(int button) override { presses.push_back(button); }
  int Draw(const UITransform& /*parent*/, int order) override { return order + 1; }
  std::vector<int> presses;
};

class TutorialPagesTest : public UILayoutFixture {
 protected:
  void SetUp() override {
    UILayoutFixture::SetUp();
    zq_gamespeed.SetFloat(1.0f);
    ASSERT_TRUE(ti::InitElementTypes());
    // "mod:" reads the build tree's data: the texts are the game's own.
    mod = std::make_unique<FSDeviceMod>();
    BLStringTable::CreateInstance()->LoadMetaList("mod:Specs/metastrings.xml");
    ASSERT_TRUE(ti::CreateIngameGui());
    ASSERT_TRUE(ti::CreateMenus());
    InstallScriptHud(true);
    ASSERT_NE(ti::gTutorialNotice, nullptr);
  }
  void TearDown() override {
    InstallScriptHud(false);
    for (TutorialTestButton*& button : behind) UIDeleteElementOpenOrNot(button);
    ti::DestroyMenus();
    ti::DestroyIngameGui();
    game.reset();
    if (audio) {
      DeInitAudio();
      ASetAudioClock(nullptr);
      AMixer::SetForceLoopback(false);
    }
    zq_gamespeed.SetFloat(1.0f);
    UILayoutFixture::TearDown();
    mod.reset();
  }
  static void UIDeleteElementOpenOrNot(TutorialTestButton*& button) {
    if (button == nullptr) return;
    if (button->GetParent() != nullptr) button->Close();
    UIDeleteElement(button);
    button = nullptr;
  }
  // The loopback sound device on a clock the frames step.
  void StartAudio() {
    AMixer::SetForceLoopback(true);
    ASetAudioClock(&audioClock);
    ASSERT_TRUE(InitAudio());
    audio = true;
    UpdateAudio();
  }
  // Frames of `step` seconds (the sound too) until `seconds` have passed.
  void Run(float seconds, float step = 0.05f) {
    for (float t = 0.0f; t < seconds - 1e-4f; t += step) {
      if (audio) {
        audioClock.Advance(step);
        UpdateAudio();
      }
      Frame(step);
    }
  }
  TutorialTestMission& StartMission(int number) {
    game = std::make_unique<Game>();
    auto* mission = new TutorialTestMission();
    if (mission->GetCameraController() == nullptr) mission->Reset();
    mission->SetMissionIndex(number);
    game->SetMission(mission);
    return *mission;
  }
  // A button at the root, under everything opened later, over the rectangle.
  TutorialTestButton* ButtonBehind(float x, float y, float width, float height) {
    auto* button = new TutorialTestButton();
    button->SetRect(0, 0, width, height);
    button->SetPosition(x, y);
    button->Open(nullptr);
    behind.push_back(button);
    return button;
  }
  // A click of the button (0 left, 1 right) at the logical point.
  void ClickAt(float x, float y, int button) {
    MoveTo(static_cast<int>(x), static_cast<int>(y));
    Frame();
    Button(button, true);
    Frame();
    Button(button, false);
    Frame();
  }
  static UIEvent EventFrom(int code, UIElement* sender) {
    UIEvent event;
    event.code = code;
    event.sender = sender;
    return event;
  }
  static void Centre(UIElement* element, float& x, float& y) {
    UITransform t;
    element->GetAbsoluteTransform(t);
    x = t.GetAbsoluteLeft() + element->GetWidth() * 0.5f;
    y = t.GetAbsoluteTop() + element->GetHeight() * 0.5f;
  }

  std::unique_ptr<FSDeviceMod> mod;
  std::unique_ptr<Game> game;
  eng::ManualClock audioClock{100.0};
  bool audio = false;
  std::vector<TutorialTestButton*> behind;
};

// --- Instruction ---

TEST_F(TutorialPagesTest, InstructionKeepsTheLayoutPositionForNegativeCoordinatesAndFollowsItsText) {
  CTrvTutorialInstruction& box = ti::GetTutorialInstruction();
  struct Case {
    const char16_t* text;
    float x, y;
    float wantX, wantY;  // -1: the layout's
  };
  // The layout stands at (24, 150).
  for (const Case& c : {Case{u"HINT_TUTORIAL_01", -1.0f, -1.0f, 24.0f, 150.0f},
                        Case{u"TUTORIAL_MESSAGE_01", 300.0f, -1.0f, 300.0f, 150.0f},
                        Case{u"HINT_TUTORIAL_02", -1.0f, 40.0f, 24.0f, 40.0f}}) {
    SCOPED_TRACE(BLWString(c.text).ToNarrow().GetText());
    box.Show(BLWString(c.text), c.x, c.y);
    ASSERT_NE(box.GetParent(), nullptr);
    ASSERT_NE(box.GetText(), nullptr);
    EXPECT_TRUE(box.IsActive());
    EXPECT_FALSE(box.HasSeenVoice());
    float x = 0.0f, y = 0.0f;
    box.GetAbsolutePosition(x, y);
    EXPECT_FLOAT_EQ(x, c.wantX);
    EXPECT_FLOAT_EQ(y, c.wantY);
    EXPECT_GT(box.GetText()->GetHeight(), 0.0f);
    EXPECT_FLOAT_EQ(box.GetHeight(), box.GetText()->GetHeight() + CTrvTutorialInstruction::kTextMargin);
    box.Hide();
    EXPECT_EQ(box.GetParent(), nullptr);
    EXPECT_FALSE(box.IsActive());
  }
  // A text of more lines makes a higher box.
  box.Show(BLWString(u"ID_VOICE_CALIBRATE1"), -1.0f, -1.0f);
  const float longer = box.GetHeight();
  box.Show(BLWString(u"ID_TUTORIAL_ABORT"), -1.0f, -1.0f);
  EXPECT_LT(box.GetHeight(), longer);
  box.Hide();
}

// The supervisor's side of a cut scene: his hint voice plays at once under handle 7 and stays
// audible until the test silences it.
class TutorialTestSupervisorHost final : public ESupervisorHost {
 public:
  bool HasMissionController() const override { return true; }
  bool IsCutsceneRunning() const override { return true; }
  int32_t PlaySample2D(const BLWString& /*file*/) override { return 7; }
  bool IsSampleAudible(int32_t handle) const override { return handle == 7 && audible; }
  bool audible = true;
};

TEST_F(TutorialPagesTest, InstructionFollowsTheCutSceneAndTheSupervisorsVoice) {
  CTrvTutorialInstruction& box = ti::GetTutorialInstruction();
  TutorialTestMission& mission = StartMission(3);
  ASSERT_NE(mission.GetCameraController(), nullptr);
  GameCamera& camera = *mission.GetCameraController();
  TutorialTestSupervisorHost host;
  SetSupervisorHost(&host);
  ESupervisor* supervisor = ESupervisor::Create();
  ASSERT_NE(supervisor, nullptr);

  // During a cut scene: nothing until the supervisor is heard, then it hides when he is silent.
  camera.SetActive(true);
  box.Show(BLWString(u"HINT_TUTORIAL_01"), -1.0f, -1.0f);
  Run(0.2f);
  EXPECT_NE(box.GetParent(), nullptr);
  EXPECT_FALSE(box.HasSeenVoice());
  supervisor->PlayHint(BLWString(u"HINT_TUTORIAL_01"), BLWString(u"base:Audio/Test/pulse_2s.wav"));
  ASSERT_EQ(supervisor->GetVoiceHandle(), 7);
  Run(0.2f);
  EXPECT_TRUE(box.HasSeenVoice());
  EXPECT_NE(box.GetParent(), nullptr);
  host.audible = false;
  supervisor->Update(0.02f);
  ASSERT_EQ(supervisor->GetVoiceHandle(), -1);
  Run(0.05f);
  EXPECT_EQ(box.GetParent(), nullptr);
  EXPECT_FALSE(box.IsActive());

  // Without a cut scene it closes at the next frame.
  camera.SetActive(false);
  box.Show(BLWString(u"HINT_TUTORIAL_01"), -1.0f, -1.0f);
  Run(0.05f);
  EXPECT_EQ(box.GetParent(), nullptr);
  EXPECT_FALSE(box.IsActive());

  // In the tutorial mission itself it stays until it is hidden.
  mission.SetMissionIndex(CTrvTutorialInstruction::kTutorialMission);
  box.Show(BLWString(u"HINT_TUTORIAL_01"), -1.0f, -1.0f);
  Run(0.5f);
  EXPECT_NE(box.GetParent(), nullptr);
  EXPECT_TRUE(box.IsActive());
  Game::CloseInstruction(-1);
  EXPECT_EQ(box.GetParent(), nullptr);
  ESupervisor::Destroy();
  SetSupervisorHost(nullptr);
}

// --- Message ---

TEST_F(TutorialPagesTest, MessageIsCentredAroundItsTextAndFadesWithinHalfASecondWithoutAVoice) {
  CTrvTutorialMessage& message = ti::GetTutorialMessage();
  message.Show(BLWString(u"TUTORIAL_MESSAGE_01"), BLWString(), -1.0f);
  ASSERT_NE(message.GetParent(), nullptr);
  ASSERT_NE(message.GetContents(), nullptr);
  EXPECT_FALSE(message.HasVoice());
  // The box: the text's offset on every side; centred on the logical screen.
  UIStaticText* text = message.GetText();
  const float width = 2.0f * 24.0f + text->GetWidth();
  const float height = 2.0f * 20.0f + text->GetHeight();
  EXPECT_GT(text->GetHeight(), 0.0f);
  EXPECT_FLOAT_EQ(message.GetContents()->GetWidth(), width);
  EXPECT_FLOAT_EQ(message.GetContents()->GetHeight(), height);
  EXPECT_FLOAT_EQ(message.GetBackground()->GetWidth(), width);
  EXPECT_FLOAT_EQ(message.GetBackground()->GetHeight(), height);
  float x = 0.0f, y = 0.0f;
  message.GetContents()->GetAbsolutePosition(x, y);
  EXPECT_FLOAT_EQ(x, (1024.0f - width) * 0.5f);
  EXPECT_FLOAT_EQ(y, (768.0f - height) * 0.5f);
  EXPECT_TRUE(message.GetAbortButton()->IsUnfiltered());
  EXPECT_FLOAT_EQ(message.GetAlpha(), 1.0f);

  // Half faded after a quarter of a second, gone by half a second.
  Run(0.25f);
  EXPECT_NE(message.GetParent(), nullptr);
  EXPECT_NEAR(message.GetAlpha(), 0.5f, 0.01f);
  EXPECT_NEAR(message.GetColor().a, 127, 2);
  Run(0.3f);
  EXPECT_EQ(message.GetParent(), nullptr);

  // A given y replaces the centred one.
  message.Show(BLWString(u"TUTORIAL_MESSAGE_01"), BLWString(), 100.0f);
  message.GetContents()->GetAbsolutePosition(x, y);
  EXPECT_FLOAT_EQ(y, 100.0f);
  message.Close();
}

TEST_F(TutorialPagesTest, MessageStaysWhileItsVoiceSpeaksAndWhileThePausedGameHoldsIt) {
  StartAudio();
  CTrvTutorialMessage& message = ti::GetTutorialMessage();
  StartMission(3);
  message.Show(BLWString(u"TUTORIAL_MESSAGE_01"), BLWString(kTutorialTestVoice), -1.0f);
  ASSERT_TRUE(message.HasVoice()) << ::testing::PrintToString(console.Lines());
  EXPECT_TRUE(message.IsVoicePlaying());
  Run(1.0f);
  EXPECT_NE(message.GetParent(), nullptr);
  EXPECT_FLOAT_EQ(message.GetAlpha(), 1.0f);
  // The paused game pauses the voice: the message waits far beyond the voice's length.
  game->Pause(true, false);
  EXPECT_TRUE(message.IsVoicePaused());
  EXPECT_FALSE(message.IsVoicePlaying());
  Run(3.0f);
  EXPECT_NE(message.GetParent(), nullptr);
  EXPECT_FLOAT_EQ(message.GetAlpha(), 1.0f);
  game->Resume();
  EXPECT_FALSE(message.IsVoicePaused());
  EXPECT_TRUE(message.IsVoicePlaying());
  // The voice's last second, then the half-second fade.
  Run(0.9f);
  EXPECT_NE(message.GetParent(), nullptr);
  Run(0.8f);
  EXPECT_EQ(message.GetParent(), nullptr);
  EXPECT_FALSE(message.HasVoice());
}

TEST_F(TutorialPagesTest, ScriptsShowTheWholeMessageWithItsVoiceAndOverlay) {
  StartAudio();
  StartMission(3);
  Game::ShowTutorialMessage("TUTORIAL_MESSAGE_01", "base:Audio/Test/pulse_2s.wav", -1.0f);
  CTrvTutorialMessage& message = ti::GetTutorialMessage();
  EXPECT_TRUE(Game::IsTutorialMessageOpen());
  EXPECT_TRUE(message.HasVoice());
  // The overlay dims the screen under the message.
  CTrvTutorialOverlay& overlay = ti::GetTutorialOverlay();
  ASSERT_NE(overlay.GetParent(), nullptr);
  ASSERT_NE(overlay.GetOverlayBitmap(), nullptr);
  EXPECT_FALSE(overlay.GetOverlayBitmap()->IsSleeping());
  Game::HideTutorialOverlay();
  EXPECT_TRUE(overlay.GetOverlayBitmap()->IsSleeping());
  Game::CloseTutorialOverlay();
  EXPECT_EQ(overlay.GetParent(), nullptr);
  // A voice that leaves its device is refused; the message shows without one.
  Game::ShowTutorialMessage("TUTORIAL_MESSAGE_01", "base:../../secret.wav", -1.0f);
  EXPECT_FALSE(message.HasVoice());
  EXPECT_TRUE(console.Printed("?Game::ShowTutorialMessage: refused sound 'base:../../secret.wav'"));
  message.Close();
  Game::CloseTutorialOverlay();
}

TEST_F(TutorialPagesTest, AbortPressClosesTheMessageAndPressesWhatLiesBehindWithTheSameButton) {
  CTrvTutorialMessage& message = ti::GetTutorialMessage();
  for (const int button : {1, 0}) {
    SCOPED_TRACE(button);
    message.Show(BLWString(u"TUTORIAL_MESSAGE_01"), BLWString(kTutorialTestVoice), -1.0f);
    ASSERT_NE(message.GetAbortButton(), nullptr);
    float x = 0.0f, y = 0.0f;
    Centre(message.GetAbortButton(), x, y);
    TutorialTestButton* under = ButtonBehind(x - 20.0f, y - 20.0f, 40.0f, 40.0f);
    // The message opened again lies over the button.
    message.Close();
    message.Show(BLWString(u"TUTORIAL_MESSAGE_01"), BLWString(), -1.0f);
    MoveTo(static_cast<int>(x), static_cast<int>(y));
    Frame();
    Button(button, true);
    Frame();
    EXPECT_EQ(message.GetParent(), nullptr);
    EXPECT_EQ(under->presses, std::vector<int>{button});
    Button(button, false);
    Frame();
  }
}

// --- Notice ---

TEST_F(TutorialPagesTest, ModalNoticeTakesEveryClickAndNonModalOnlyItsOwn) {
  CTrvTutorialNotice& notice = *ti::gTutorialNotice;
  TutorialTestButton* corner = ButtonBehind(10.0f, 700.0f, 40.0f, 40.0f);
  struct Case {
    bool modal;
    std::vector<int> presses;
  };
  for (const Case& c : {Case{true, {}}, Case{false, {0}}}) {
    SCOPED_TRACE(c.modal);
    corner->presses.clear();
    notice.Show(BLWString(u"ID_VOICE_CALIBRATE_RESTART"), c.modal);
    ASSERT_TRUE(notice.IsOpen());
    EXPECT_TRUE(notice.WasShown());
    EXPECT_FALSE(notice.IsAnswered());
    EXPECT_TRUE(notice.IsModal() == c.modal);
    ClickAt(30.0f, 720.0f, 0);
    EXPECT_EQ(corner->presses, c.presses);
    // Its own buttons work either way, under the button filter too.
    manager->EnableButtonFilter();
    float x = 0.0f, y = 0.0f;
    Centre(notice.FindElement("btnOk"), x, y);
    ClickAt(x, y, 0);
    manager->DisableButtonFilter();
    EXPECT_TRUE(notice.IsAnswered());
    EXPECT_TRUE(notice.IsAccepted());
    EXPECT_TRUE(notice.WasClosedByOk());
    EXPECT_FALSE(notice.IsOpen());
    EXPECT_TRUE(Game::GetTutorialNoticeResult());
    // The element reset clears the answer.
    notice.ResetAnimation();
    EXPECT_FALSE(notice.IsAccepted());
    EXPECT_FALSE(notice.WasClosedByOk());
    EXPECT_FALSE(notice.IsAnswered());
  }
}

TEST_F(TutorialPagesTest, CancelOnTheNoticeAbandonsTheTutorialForTheDefaultMap) {
  EScene scene(false);
  TutorialTestEditor editor;
  SetSceneEditor(&editor);
  StartMission(CTrvTutorialInstruction::kTutorialMission);
  ti::ResetHud();
  ASSERT_TRUE(ti::IsIngameGuiShown());
  CTrvTutorialNotice& notice = *ti::gTutorialNotice;
  Game::ShowTutorialNotice("ID_VOICE_CALIBRATE_RESTART");
  EXPECT_FALSE(Game::IsTutorialNoticeClosed());
  EXPECT_TRUE(notice.IsModal());
  notice.HandleEvent(EventFrom(kUIEventClick, notice.FindElement("btnCancel")));
  EXPECT_TRUE(notice.IsAnswered());
  EXPECT_FALSE(notice.IsAccepted());
  EXPECT_FALSE(notice.IsOpen());
  EXPECT_FALSE(ti::IsIngameGuiShown());
  EXPECT_EQ(game->GetMission(), nullptr);
  EXPECT_EQ(editor.loaded, std::vector<std::string>{BLWString(EScene::kDefaultMapUrl).ToNarrow().GetText()});
  EXPECT_EQ(game->GetPendingMission(), 1);
  EXPECT_EQ(game->GetPendingMissionArg(), 0);
  SetSceneEditor(nullptr);
}

// --- Voice calibration window ---

class VoiceCalibrationTest : public TutorialPagesTest {
 protected:
  CTrvVoiceCalibrationWindow& Open() {
    CTrvVoiceCalibrationWindow& window = ti::GetVoiceCalibrationWindow();
    window.ShowDialog();
    return window;
  }
};

TEST_F(VoiceCalibrationTest, OpeningBindsAnEmptyBarAndHoldsTheMenuBackgroundOnce) {
  CTrvVoiceCalibrationWindow& window = Open();
  ASSERT_TRUE(window.IsOpen()) << ::testing::PrintToString(console.Lines());
  for (const char* id : {"btnCancel", "btnOk", "btnStart", "btnYes", "btnNo"})
    EXPECT_NE(window.GetButton(id), nullptr) << id;
  ASSERT_NE(window.GetProgressBar(), nullptr);
  EXPECT_FLOAT_EQ(window.GetFullWidth(), 200.0f);
  EXPECT_FLOAT_EQ(window.GetProgressBar()->GetWidth(), 0.0f);
  EXPECT_FLOAT_EQ(window.GetProgressBar()->GetImageWidth(), 1.0f);
  EXPECT_FLOAT_EQ(window.GetShownProgress(), -1.0f);
  EXPECT_EQ(window.GetState(), 0);
  ASSERT_NE(ti::gMenuBackground, nullptr);
  EXPECT_EQ(ti::gMenuBackground->GetUserCount(), 1);
  EXPECT_FALSE(ti::gMenuBackground->IsSleeping());
  // Closing releases it; the state is 0 again at the next opening.
  window.SetState(3);
  window.Close();
  EXPECT_EQ(window.GetState(), 0);
  EXPECT_EQ(ti::gMenuBackground->GetUserCount(), 0);
  EXPECT_TRUE(ti::gMenuBackground->IsSleeping());
  window.SetState(4);
  Open();
  EXPECT_EQ(window.GetState(), 0);
  EXPECT_EQ(ti::gMenuBackground->GetUserCount(), 1);
  window.Close();
}

TEST_F(VoiceCalibrationTest, SetProgressShowsChangesOfAHundredthAndAlwaysAFullBar) {
  CTrvVoiceCalibrationWindow& window = Open();
  ASSERT_TRUE(window.IsOpen());
  UIStaticBitmap* bar = window.GetProgressBar();
  struct Step {
    float progress;
    float shown;  // the shown progress afterwards
    float width;  // the bar's width afterwards
    float image;  // the picture's width afterwards
  };
  // The first call applies (the shown progress is -1 after opening).
  const Step steps[] = {
      {0.0f, 0.0f, 0.0f, 1.0f},       {0.005f, 0.0f, 0.0f, 1.0f},    {0.02f, 0.02f, 4.0f, 4.0f},
      {0.995f, 0.995f, 199.0f, 199.0f}, {1.0f, 1.0f, 200.0f, 200.0f},  {0.5f, 0.5f, 100.0f, 100.0f},
      {1.7f, 1.0f, 200.0f, 200.0f},   {0.0f, 0.0f, 0.0f, 1.0f},      {-0.3f, 0.0f, 0.0f, 1.0f},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.progress);
    window.SetLevel(s.progress);
    EXPECT_FLOAT_EQ(window.GetShownProgress(), s.shown);
    EXPECT_NEAR(bar->GetWidth(), s.width, 1e-3f);
    EXPECT_NEAR(bar->GetImageWidth(), s.image, 1e-3f);
  }
  // A closed window changes nothing and keeps the shown progress.
  window.SetLevel(0.6f);
  window.Close();
  window.SetLevel(0.9f);
  EXPECT_FLOAT_EQ(window.GetShownProgress(), 0.6f);
}

// The recording device of a test: a tone that arrives at the recording rate of the test's
// clock, so the real capture's progress path runs as with a microphone.
class VoiceCalibrationFakeCapture final : public AMicrophoneCapture {
 public:
  explicit VoiceCalibrationFakeCapture(const eng::Clock& clock) : mClock(clock) {}
  bool Open(int frequency, int /*samples*/) override {
    mFrequency = frequency;
    return true;
  }
  bool Start() override {
    mStart = mClock.Now();
    return true;
  }
  int Available() override {
    return static_cast<int>((mClock.Now() - mStart) * mFrequency) - mDelivered;
  }
  void Read(uint8_t* out, int samples) override {
    for (int i = 0; i < samples; ++i, ++mDelivered) out[i] = static_cast<uint8_t>(128 + ((mDelivered / 10) % 2 ? 60 : -60));
  }
  void Stop() override {}
  bool Close() override { return true; }

 private:
  const eng::Clock& mClock;
  double mStart = 0.0;
  int mFrequency = 0;
  int mDelivered = 0;
};

bool VoiceCalibrationSpaceHeld() { return true; }

TEST_F(VoiceCalibrationTest, TheCapturesProgressFillsAboutHalfTheBar) {
  CTrvVoiceCalibrationWindow& window = Open();
  ASSERT_TRUE(window.IsOpen());
  window.SetLevel(0.0f);
  AMicrophone* microphone = AMicrophone::Create();
  ASSERT_NE(microphone, nullptr);
  eng::ManualClock micClock{10.0};
  microphone->SetClock(&micClock);
  microphone->SetCaptureFactory([&micClock] { return std::make_unique<VoiceCalibrationFakeCapture>(micClock); });
  AMicrophone::SetKeyHeldFunc(&VoiceCalibrationSpaceHeld);
  ASSERT_TRUE(microphone->StartCapture(2.0f, &CTrvVoiceCalibrationWindow::OnCaptureProgress, nullptr));
  for (int i = 0; i < 60 && microphone->IsCapturing(); ++i) {
    micClock.Advance(0.05);
    microphone->Update();
    if (i == 19) {
      EXPECT_NEAR(window.GetShownProgress(), 0.25f, 0.02f);
    }
  }
  EXPECT_NEAR(window.GetShownProgress(), 0.5f, 0.02f);
  EXPECT_NEAR(window.GetProgressBar()->GetWidth(), 100.0f, 4.0f);
  AMicrophone::SetKeyHeldFunc(nullptr);
  AMicrophone::Destroy();
  window.Close();
}

TEST_F(VoiceCalibrationTest, HideLeadsToTheOptionsMenuAndTheRestartQuestionAsksAgain) {
  CTrvVoiceCalibrationWindow& window = Open();
  ASSERT_TRUE(window.IsOpen());
  window.ShowRestartQuestion();
  EXPECT_EQ(window.GetState(), CTrvVoiceCalibrationWindow::kStateRestartQuestion);
  EXPECT_EQ(window.GetText()->GetTextId().ToNarrow(), BLString("ID_VOICE_CALIBRATE_RESTART"));
  struct Awake {
    const char* id;
    bool awake;
  };
  for (const Awake& a : {Awake{"btnOk", false}, Awake{"btnStart", false}, Awake{"btnCancel", false},
                         Awake{"btnYes", true}, Awake{"btnNo", true}})
    EXPECT_EQ(!window.GetButton(a.id)->IsSleeping(), a.awake) << a.id;
  // The menu's music is asked for and starts two frames later.
  EXPECT_EQ(ti::GetMenuMusicCountdown(), 2);
  Frame();
  EXPECT_EQ(ti::GetMenuMusicCountdown(), 1);
  Frame();
  EXPECT_EQ(ti::GetMenuMusicCountdown(), 0);

  ASSERT_NE(ti::gOptionsMenu, nullptr);
  EXPECT_FALSE(ti::gOptionsMenu->IsOpen());
  window.HideDialog();
  EXPECT_FALSE(window.IsOpen());
  EXPECT_EQ(window.GetState(), 0);
  EXPECT_TRUE(ti::gOptionsMenu->IsOpen());
}

}  // namespace
