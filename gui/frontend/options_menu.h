// CTrvOptionsMenu: the settings screen of the front end, reached from the main menu and from the
// in-game menu. Four pages chosen by four tab pairs: game (tooltips, scroll speed, tutorial),
// graphics (screen resolution, brightness, five detail levels and antialiasing), sound (music,
// effects and video volume) and user (the four vehicle texts and their textures).
//
// Every option lives in a saved console variable. A page reads its variables when it is shown
// into a working copy; the game and sound pages write it back when they are left or the menu
// closes with Back. Graphics settings are read only at start-up, so they are written only by
// "Save settings" after the restart question, and the program then quits in order (the
// configuration is written at shut-down). Brightness and the volumes act at once while their
// sliders move; two test sounds (a siren for the effects, the supervisor's voice for speech) let
// the player hear them. Escape restores the sound and brightness values read at load.
//
// The detail levels are 1 to 5; a stored level outside that range is repaired to 3 (and
// antialiasing other than 1 or 2 to 2) and written back before it is shown. Durations and
// delays are milliseconds. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "audio/registry.h"
#include "baselib/blstring.h"
#include "gui/frontend/menu_screen.h"

class UIDualButton;
class UIGeneralButton;
class UISlider;
class UIStaticText;
class UITextEdit;

namespace eng {
struct DisplayMode;
}

// What the options menu asks of the rest of the program; tests install their own
// (CTrvOptionsMenu::SetNeighbours). The defaults are the running program's.
class CTrvOptionsNeighbours {
 public:
  virtual ~CTrvOptionsNeighbours() = default;
  // The display's modes at 32 bits per pixel with a height of at least `minHeight`, each size
  // once, in the display's order.
  virtual void GetDisplayModes(std::vector<eng::DisplayMode>& modes, int minHeight);
  // The display gamma now.
  virtual void ApplyGamma(float gamma);
  // The state of every input device is cleared.
  virtual void ClearInputStates();
  // The main menu's music takes the volume.
  virtual void SetMenuMusicVolume(float volume);
  virtual void ShowCursor(bool shown);
  // The GUI drawn and presented at once (a notice shown before a long operation).
  virtual void PresentFrame();
  // The vehicle textures built from the four texts (fire department, police, ambulance,
  // technical service), and deleted with their loaded textures.
  virtual void BuildVehicleTextures(const BLWString texts[4]);
  virtual void ClearVehicleTextures();
  // An orderly quit of the program.
  virtual void Quit();
};

class CTrvOptionsMenu final : public CTrvMenuScreen {
 public:
  static constexpr const char* kLayoutFile = "base:gui/MainMenu/Options/Optionsmenu.xml";
  static constexpr const char16_t* kSirenSound = u"mod:Audio/FX/sirens/tvksiren01.wav";
  static constexpr const char16_t* kVoiceSound = u"lang:Audio/FX/voices/Hints/SUPERV_TUTORIAL_03.wav";
  // The page show and hide animation.
  static constexpr float kPageAnimationMs = 150.0f;
  // Video modes lower than this are not offered.
  static constexpr int kMinModeHeight = 768;
  // Slider changes smaller than this count as none.
  static constexpr float kSliderEpsilon = 0.001f;
  // The repair values of out-of-range graphics levels and antialiasing.
  static constexpr int kDefaultLevel = 3;
  static constexpr int kDefaultAntialias = 2;

  // The graphics levels, in the order of their rows.
  enum Level { kLighting = 0, kGameRes = 1, kShadows = 2, kPost = 3, kEffects = 4, kLevelCount = 5 };
  enum Page { kPageGame = 0, kPageGfx = 1, kPageSound = 2, kPageUser = 3, kPageCount = 4, kPageNone = -1 };

  CTrvOptionsMenu();
  ~CTrvOptionsMenu() override;

  // The options menu of the running program (null while the interface has none of this class).
  static CTrvOptionsMenu* Get();
  static void SetNeighbours(CTrvOptionsNeighbours* neighbours);
  static CTrvOptionsNeighbours& Neighbours();

  void ShowDialog() override;
  // Forgets the bound children, resets the state, closes and releases the background.
  void Close() override;
  // The Escape key: Cancel.
  void Back() override;
  // The pending page switch or close, and the Build button's enabled state.
  void Update() override;
  bool HandleEvent(const UIEvent& event) override;

  // Escape: ignored while both side panels animate; otherwise the sound and brightness values
  // read at load are written back and the menu closes without applying the game page.
  void Cancel();

  void LoadGameOptions();
  void LoadSoundOptions();
  void LoadGraphicsOptions();
  // Disables the tab pair and enables the three others.
  void SelectTab(Page page);
  void ApplyGameOptions();
  void ApplySoundOptions();
  bool HasGraphicsChanges() const;
  // Writes the changed graphics variables and quits; nothing without changes.
  void SaveGraphicsOptions();
  void RevertGraphicsOptions();
  void BuildVehicleTextures();
  void ClearVehicleTextures();
  void PlayOpenAnimation();
  void PlayCloseAnimation();

  // The working values, for the tests and the rows.
  Page GetCurrentPage() const { return mCurrentPage; }
  bool IsSwitchPending() const { return mPending; }
  int GetResolution() const { return mResolution; }
  int GetResolutionAtLoad() const { return mResolutionAtLoad; }
  int GetLevel(Level level) const { return mLevels[level]; }
  int GetAntialias() const { return mAntialias; }
  int GetScrollSpeed() const { return mScrollSpeed; }
  bool GetTooltips() const { return mTooltips; }
  bool GetTutorial() const { return mTutorial; }
  const std::vector<eng::DisplayMode>& GetModes() const;
  // A bound child by its name (null while closed or when the layout has none).
  UIElement* Child(const char* name) { return IsOpen() ? FindElement(name) : nullptr; }
  UIElement* GetPageBox(Page page) const;
  UIDualButton* GetTab(Page page) const;
  const ASoundSlot& GetSirenSlot() const { return mSiren; }
  const ASoundSlot& GetVoiceSlot() const { return mVoice; }

  // The scroll speed choice of a stored value, and the value written for a choice.
  static int ScrollSpeedChoice(float value);
  static float ScrollSpeedValue(int choice);
  // The row text of a level 1..5 or of antialiasing 1..2.
  static const char16_t* LevelTextId(int level);
  static const char16_t* AntialiasTextId(int value);

 protected:
  bool Bind(CTrvMenuBinder& bind) override;
  void Unbind() override;

 private:
  struct Elements;
  struct TabPair {
    UIDualButton* button = nullptr;
    UIDualButton* caption = nullptr;
  };

  // The state between openings: the test sounds are made when missing.
  void ResetMenuState();
  void ShowPage(Page page, float delay);
  void HidePage(Page page, float delay);
  void ShowResolution();
  void ShowLevel(Level level);
  void ShowAntialias();
  void ShowGameRows();
  void SetMusicVolume(float volume);
  static void SetEffectsVolume(float volume);
  void OnTabClicked(Page target);
  void OnBackClicked();
  // False when the element is none of the rows' buttons.
  bool OnRowClicked(const UIElement* sender);
  void OnSliderChanged(const UIElement* sender);
  bool IsBusy(const UIElement* element) const;
  // The slot's sound takes the category's volume; with `start` it plays once unless it plays.
  void PlayTestSound(ASoundSlot& slot, int category, bool start);
  static void StopSound(ASoundSlot& slot);
  static bool IsPlaying(const ASoundSlot& slot);
  // The tab or Back pair the element belongs to: 0..3 a tab, 4 Back, -1 none.
  int PairIndexOf(const UIElement* sender) const;

  std::unique_ptr<Elements> mElements;
  std::unique_ptr<std::vector<eng::DisplayMode>> mModes;
  bool mTooltipsAtLoad = true, mTooltips = true;
  int mScrollSpeedAtLoad = 1, mScrollSpeed = 1;
  bool mTutorialAtLoad = true, mTutorial = true;
  float mMusicAtLoad = 0.3f, mEffectsAtLoad = 1.0f, mVideoAtLoad = 1.0f;
  int mResolutionAtLoad = -1, mResolution = -1;
  float mGammaAtLoad = 1.0f;
  int mLevelsAtLoad[kLevelCount] = {3, 3, 3, 3, 3};
  int mLevels[kLevelCount] = {3, 3, 3, 3, 3};
  int mAntialiasAtLoad = 2, mAntialias = 2;
  Page mCurrentPage = kPageNone;
  // The pending target: a page, or kPageCount for Back; kPageNone for none.
  int mPendingTarget = kPageNone;
  bool mPending = false;
  float mTopLeftX = 0.0f;
  float mTabWidth = 0.0f;
  float mPanelWidth = 0.0f;
  float mPageX = 0.0f;
  ASoundSlot mSiren;
  ASoundSlot mVoice;
};
