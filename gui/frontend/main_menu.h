// CTrvMainMenu: the hub of the front end, from which every mode is reached. Its panels slide in
// and its buttons grow when it opens, and slide out before the pressed button's screen comes
// (the press waits for that); it plays the menu's music, switches between the two editions'
// looks, checks for a patch, asks before the program quits, and keeps the picture of the game
// it covered for the save's thumbnail.
//
// Other screens call its shared operations: the button pair's reveal and hide animations, the
// edition look of buttons and of the menu's frame, and which edition look is active. Durations
// and delays are milliseconds. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "baselib/blstring.h"
#include "gui/frontend/menu_screen.h"

class CTrvMainMenuNeighbours;
class UIElement;
class UIGeneralButton;
class UIButton;
class UIDualButton;
class UIStaticBitmap;
struct TrvSaveFacts;

namespace eng {
class Image;
}

class CTrvMainMenu final : public CTrvMenuScreen {
 public:
  static constexpr const char* kLayoutFile = "base:gui/MainMenu/mainmenu.xml";
  static constexpr const char16_t* kMusicFile = u"base:Audio/Soundtracks/01_maintheme.ogg";
  static constexpr const char* kFolder = "base:gui/MainMenu/";
  // The menu's states.
  static constexpr int kStateIdle = 0;
  static constexpr int kStateClosing = 1;
  static constexpr int kStateClosed = 2;
  static constexpr int kStateOpening = 3;
  // The save's thumbnail: 250 × 166 pixels of blue, green and red.
  static constexpr int kThumbnailWidth = 250;
  static constexpr int kThumbnailHeight = 166;
  static constexpr int kThumbnailBytes = kThumbnailWidth * kThumbnailHeight * 3;
  // The buttons of the upper and of the lower panel, each with its caption NAME2.
  static constexpr const char* kUpperPairs[4] = {"campaign", "multiplayer", "freeplay", "achievements"};
  static constexpr const char* kLowerPairs[5] = {"options", "checkpatch", "credits", "quit", "mods"};
  // The screens the buttons lead to (the classes' names).
  static constexpr const char* kCampaignMenu = "CTrvCampaignMenuKalen";
  static constexpr const char* kCampaignMenuPelan = "CTrvCampaignMenuOstrel";
  static constexpr const char* kMatchmaking = "CTrvMatchmaking";
  static constexpr const char* kFreeplayMenu = "CTrvFreeplayMenu";
  static constexpr const char* kFreeplayMenuKalen = "CTrvFreeplayMenuKalen";
  static constexpr const char* kAchievements = "CTrvAchievementsMenu";
  static constexpr const char* kCredits = "CTrvCredits";
  static constexpr const char* kOptions = "CTrvOptionsMenu";
  static constexpr const char* kModsMenu = "CTrvModsMenu";
  // The voice question: asked once in a player's home, the first time the menu settles where a
  // microphone exists and none was ever calibrated; its OK opens the microphone's calibration.
  static constexpr const char* kVoiceQuestionTextId = "ID_VOICE_FIRST_START";
  static constexpr const char* kVoiceQuestionOkTextId = "ID_OPTION_VOICE_CALIBRATE";

  // Starts in the predecessor edition's look; the first update with time plays the opening.
  CTrvMainMenu();
  ~CTrvMainMenu() override;

  // The main menu of the running program (null while the interface has none of this class).
  static CTrvMainMenu* Get();
  // The neighbours asked from now on (null: the running program's).
  static void SetNeighbours(CTrvMainMenuNeighbours* neighbours);
  static CTrvMainMenuNeighbours& Neighbours();

  // Shows the cursor, keeps the covered game's picture when it may be saved, pauses the music
  // player and the single-player game, switches the button filter off, opens and applies the
  // edition look; both campaign buttons blink while the campaign has no progress.
  void ShowDialog() override;
  // Resumes what ShowDialog paused (unless the program is quitting), stops the menu's music and
  // closes; the button filter comes back when it was on.
  void Close() override;
  // The Escape key: the quit question when the menu is idle.
  void Back() override;
  // The animations, the menu's state, the pending press, the patch check and the music.
  void Update() override;
  bool HandleEvent(const UIEvent& event) override;

  // The open choreography (only when forced or the upper panel is not at rest).
  void PlayOpenAnimation(bool force);
  // The close choreography (nothing when the upper panel is already parked).
  void PlayCloseAnimation();
  // Parks both left panels off the screen at once: closed, no opening pending.
  void HideImmediately();
  // The menu's music starts again two updates later; StopMusic ends it now.
  void RestartMusic() { mMusicCountdown = 2; }
  void StopMusic();
  // The quit question, unless the notice is open.
  void RequestQuit();
  // Whether the voice question is to be asked: never asked in this home (`ui_voicequestionasked`),
  // no microphone level ever stored (`zq_voicevolume` below 0) and a recording device present.
  static bool IsVoiceQuestionDue();
  // The voice question (a modal notice owned by the menu, OK captioned "Calibrate", the options
  // button recorded as the asker), stored as asked; false when the notice is open already.
  bool AskVoiceQuestion();
  // The images, tips and blinking of the current edition's look.
  void ApplyEditionLook();

  // Keeps the screen's picture; false when none can be read.
  bool CaptureScreen();
  // The kept picture (a capture now when none is kept); false when none can be made.
  bool GetCapture(eng::Image& picture);
  // The save's thumbnail into `out` (kThumbnailBytes): rows from the top, blue, green, red, each
  // pixel the mean of its cell of the picture. The byte count, or -1 without a picture.
  int GetSaveThumbnail(uint8_t* out, int& width, int& height, int& bytesPerPixel);
  // A running single-player mission that may be saved now.
  static bool IsSaveAllowed();
  static bool IsSaveAllowed(const TrvSaveFacts& facts);

  int GetState() const { return mState; }
  int GetMusicCountdown() const { return mMusicCountdown; }
  bool IsOpenAnimationPending() const { return mOpenAnimationPending; }
  bool IsPatchCheckPending() const { return mPatchCheckPending; }
  bool IsCaptureValid() const { return mCaptureValid; }
  // The next save's picture is captured afresh (a menu over the game closed).
  void InvalidateCapture() { mCaptureValid = false; }
  int GetCaptureWidth() const { return mCaptureWidth; }
  int GetCaptureHeight() const { return mCaptureHeight; }
  float GetButtonFullWidth() const { return mButtonFullWidth; }
  // A bound child by its name (null when the layout has none or the menu is closed).
  UIElement* Child(const char* name) { return IsOpen() ? FindElement(name) : nullptr; }

  // How long a caption fades in when its pair is revealed, and out when it is hidden.
  static constexpr float kRevealCaptionFadeMs = 400.0f;
  static constexpr float kHideCaptionFadeMs = 100.0f;
  static constexpr const char* kFrameImage = "base:gui/MainMenu/sm_mainmenu-frame.dds";
  static constexpr const char* kVioletFrameImage = "base:gui/MainMenu/sm_mainmenu-frame_violet.dds";

  // The button grows from 0 to `fullWidth` over `duration` after `delay`, its left edge kept;
  // the caption fades in over 400 ms after the same delay. Either may be null.
  static void RevealButtonPair(UIElement* button, UIElement* caption, float fullWidth, float duration, float delay);
  // The button shrinks from `fullWidth` to 0 over `duration` after `delay`, its left edge kept;
  // the caption fades out over 100 ms after the delay. Either may be null.
  static void HideButtonPair(UIElement* button, UIElement* caption, float fullWidth, float duration, float delay);
  // The four state pictures "FOLDER NAME.dds", "_over", "_down" and "_disabled" of the button,
  // NAME by the edition look (`kalenName` in the current edition's). A null button is skipped.
  static void SetEditionButtonImages(UIButton* button, const char* folder, const char* pelanName,
                                     const char* kalenName);
  static void SetEditionButtonImages(UIDualButton* button, const char* folder, const char* pelanName,
                                     const char* kalenName);
  // The main menu's "bmpBackgroundFrame" in the violet or the plain frame (nothing while the
  // main menu has no such child).
  static void SetFrameLook(bool violet);
  // Whether the current edition's look is active (`tvkalen_mode_active`).
  static bool IsKalenMode();

  // The picture name SetEditionButtonImages gives the state (0 disabled, 1 normal,
  // 2 highlighted, 3 pressed) of the base name.
  static BLWString EditionStateImage(const BLWString& base, int state);
  // The main menu's frame picture, or null.
  static UIStaticBitmap* FindFrame();


 protected:
  bool Bind(CTrvMenuBinder& bind) override;
  void Unbind() override;

 private:
  struct Panels;
  // The press's screen or look once the close animation has ended.
  void RunPendingAction(const std::string& button);
  void UpdateState();
  void UpdatePatchCheck();
  void UpdateMusic();
  // On the run's first settling: the voice question when it is due.
  void CheckVoiceQuestion();
  void StartPatchCheck();
  // Whether the element slides, resizes or fades.
  static bool IsAnimating(const UIElement* element);
  // Either element of a pair: the pair's button name ("tvkalen" for itself), else null.
  const char* PairOf(const UIElement* sender) const;
  // A sub-screen closed: wakes the menu (and the plain frame for some).
  bool OnSubScreenClosed(const UIElement* screen);

  std::unique_ptr<Panels> mPanels;
  float mButtonFullWidth = 0.0f;
  float mTopLeftRestX = 0.0f;
  float mDownRightRestX = 0.0f;
  bool mOpenAnimationPending = true;
  bool mPatchCheckPending = false;
  bool mDownloadRunning = false;
  bool mFilterWasOn = false;
  // The first settling of this run has checked for the voice question.
  bool mVoiceQuestionChecked = false;
  int mMusicCountdown = -1;
  int mState = kStateClosed;
  bool mCaptureValid = false;
  int mCaptureWidth = -1;
  int mCaptureHeight = -1;
  std::unique_ptr<eng::Image> mCapture;

  static void SetEditionImages(UIGeneralButton* button, const char* folder, const char* pelanName,
                               const char* kalenName);
};
