// CTrvLoadingScreen: the full-screen page shown while a map or a savegame loads and, for a
// campaign mission, while the player reads the briefing before the mission begins. Whoever
// starts a game drives it: the session's start of freeplay and multiplayer games, the campaign's
// mission loader, the savegame loader and the map named on the command line. It shows a
// background picture (four animated pictures that change every 5 seconds), for a campaign
// mission a map point with its info box and the briefing text, a progress bar that the map and
// savegame readers advance (each step of a hundredth draws one frame at once, since the load
// holds the frame loop), and two start buttons that come on and blink when loading is done.
// The player presses one of them (or a start key) to begin; a multiplayer host's come on only
// once every active player has a name and has loaded the map, and a client begins when the host
// starts the match. At 100 % the session is paused, so the game does not run behind the
// briefing; beginning resumes it. The interface's start-up makes the one instance. Main thread
// only.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"
#include "gui/frontend/menu_screen.h"

class UIStaticBitmap;
class UIStaticText;

// What the page asks of the rest of the program: the campaign, the string table, the briefing
// voice, the session, the network step, one frame of the whole program and the cursor. The
// running program's answers are the default (loading_screen_neighbours.cpp); tests install
// their own.
class CTrvLoadingNeighbours {
 public:
  virtual ~CTrvLoadingNeighbours() = default;
  // --- Campaign and texts ---
  // The number is one of the campaign's missions.
  virtual bool IsCampaignMission(int32_t number) const;
  virtual BLWString LookupText(const BLWString& id) const;
  // --- Briefing voice ---
  // Plays the file once as a local 2D sound in volume category 2; its handle, or -1 when it
  // cannot play (a missing file).
  virtual int32_t PlayVoice(const BLWString& url);
  virtual bool IsVoicePlaying(int32_t handle) const;
  virtual void StopVoice(int32_t handle);
  // --- The session ---
  virtual bool IsGamePaused() const;
  // Pauses without the sounds and the scene; resumes.
  virtual void PauseGame();
  virtual void ResumeGame();
  // The session was started through the freeplay start (freeplay and multiplayer games).
  virtual bool IsFreeplayStart() const;
  virtual int32_t GetSessionKind() const;
  // The local player's record has its map-loaded flag.
  virtual bool IsLocalMapLoaded() const;
  // Every active player has a name and has loaded the map.
  virtual bool AllPlayersLoaded() const;
  // The session's network step: receive, then send.
  virtual void RunNetworkStep();
  // The game begins: the music player's paused slots resume, the listener follows the camera,
  // the session keeps the start time and the scene counts as started.
  virtual void OnBegin();
  // --- The program ---
  // One update and render of the whole program while the load holds the frame loop (none in a
  // run without a window).
  virtual void RunFrame();
  virtual void ShowCursor(bool shown);
  // Nobody can press a start button (a run without a window): the game begins by itself once
  // the start is enabled.
  virtual bool BeginsByItself() const;
};

class CTrvLoadingScreen final : public CTrvMenuScreen {
 public:
  static constexpr const char* kLayoutFile = "base:gui/loading/loading.xml";
  static constexpr const char* kStartButton = "LoadingMissionBtnStart";
  static constexpr const char* kStartCaption = "LoadingMissionBtnStart2";
  // The smallest change of the progress that is drawn.
  static constexpr float kProgressStep = 0.01f;
  // Seconds each of the four background pictures shows.
  static constexpr float kBackgroundSeconds = 5.0f;
  // The session kinds in which the page runs the network step: host and client loading.
  static constexpr int32_t kHostLoading = 1;
  static constexpr int32_t kClientLoading = 4;
  // The loading text of a campaign number without a briefing of its own.
  static constexpr const char* kPlainCampaignText = "ID_LOADING_CAMPAIGN";

  // A campaign mission's row: the map point, the info box, its texts and its pictures.
  struct MissionRow {
    int32_t number;
    float pointX, pointY;
    float infoX, infoY;
    const char* briefingId;
    const char* infoId;
    const char* picture;
  };
  // The row of a mission number 1 to 20; null for any other.
  static const MissionRow* FindMissionRow(int32_t number);
  // The freeplay map type's loading background ("base:gui/loading/bg_fp1" ... "bg_fp5"); the
  // bare prefix for another type.
  static BLWString FreeplayBackground(int32_t mapType);
  // The info text as shown: the character two after the first backslash goes, when there is
  // one.
  static BLWString FixInfoText(const BLWString& text);
  // The info text's character spacing by its length: -70 from 65 characters, -65 from 55, else
  // -60.
  static float InfoCharSpace(int32_t length);
  // The animated background's next picture after `current` with the frame (1 to 4, advanced):
  // its last six characters ("01.dds") become the next frame's. A name too short for that (or
  // empty) gives the first picture and frame 1.
  static BLWString NextBackgroundPicture(const BLWString& current, const BLWString& first, int32_t& frame);

  CTrvLoadingScreen();
  ~CTrvLoadingScreen() override;

  // The running program's screen (null while the interface has none of this class).
  static CTrvLoadingScreen* Get();
  // The neighbours the page asks (null: the running program's).
  static void SetNeighbours(CTrvLoadingNeighbours* neighbours);
  static CTrvLoadingNeighbours& Neighbours();

  // Shows the page and prepares it for a game: `number` is the campaign mission (1 to 20) or the
  // freeplay map type (1 to 5), `startKind` the session's start kind (0 to 4) or -1 for a
  // campaign mission; `silent` keeps the briefing voice ("mod:/Audio/FX/Voices/Mission/ID_NN.wav",
  // the two-digit mission number) quiet (a savegame).
  void Setup(int32_t number, int32_t startKind, bool silent);
  // The briefing or loading text by its identifier (null or empty: none).
  void SetBriefingText(const char* textId);
  // Progress from 0 to 1. Nothing before the layout is bound or while the page is not shown,
  // nor for a change below kProgressStep (1 is always shown); at 100 % the session is paused;
  // unless `noRender`, one frame is drawn.
  void SetProgress(float fraction, bool noRender = false);
  // The start buttons come on (the cursor shows, both blink; a freeplay or multiplayer game's
  // loading text goes) or off.
  void EnableStart(bool on);
  // The game begins: music, listener, start time, the session resumed, the page closed.
  void Begin();
  // Begin when the page is open and its start buttons are on (the start keys).
  bool StartIfReady();
  void ShowCursor();

  // Opens (or wakes) the page with progress 0, the cursor hidden; a GUI that is off comes on
  // for it.
  void ShowDialog() override;
  // Showing the page again starts its bar from nothing, the cursor hidden.
  void WakeUp() override;
  // Stops the briefing voice and closes the page; a pause the page made and no begin took back
  // ends with it.
  void Close() override;
  // The background pictures and, in the multiplayer loading kinds, the network step and the
  // host's start buttons.
  void Update() override;
  // A press of either start button begins the game.
  bool HandleEvent(const UIEvent& event) override;
  // The Escape key does nothing on the loading page.
  void Back() override {}

  bool IsLayoutLoaded() const { return mLayoutLoaded; }
  bool IsStartEnabled() const;
  bool IsCampaignBriefing() const { return mCampaign; }
  float GetLastProgress() const { return mLastProgress; }
  float GetFullBarWidth() const { return mFullBarWidth; }
  int32_t GetBackgroundFrame() const { return mBackgroundFrame; }
  float GetBackgroundTimer() const { return mBackgroundTimer; }
  const BLWString& GetBackgroundPicture() const { return mBackgroundPicture; }
  const BLWString& GetMissionPicture() const { return mMissionPicture; }
  const BLWString& GetStaticBackground() const { return mStaticBackground; }
  int32_t GetVoiceHandle() const { return mVoiceHandle; }
  UIStaticText* GetBriefing() const { return mBriefing; }
  UIStaticBitmap* GetProgressBar() const { return mProgressBar; }
  const TrvButtonPair& GetStartButtons() const { return mStart; }

 protected:
  bool Bind(CTrvMenuBinder& bind) override;
  void Unbind() override;
  bool UsesBackground() const override { return false; }

 private:
  void SetMissionPicture(const BLWString& name);
  void SetStaticBackground(const BLWString& name);
  void SleepInfo();

  bool mLayoutLoaded = false;
  UIStaticText* mBriefing = nullptr;
  UIStaticBitmap* mProgressBar = nullptr;
  TrvButtonPair mStart;
  UIStaticBitmap* mMissionBackground = nullptr;
  UIElement* mInfo = nullptr;
  UIStaticText* mInfoText = nullptr;
  UIElement* mPoint = nullptr;
  float mFullBarWidth = 0.0f;
  float mLastProgress = -1.0f;
  int32_t mBackgroundFrame = 1;
  float mBackgroundTimer = kBackgroundSeconds;
  UIStaticBitmap* mStaticBitmap = nullptr;
  BLWString mBackgroundPicture;
  int32_t mVoiceHandle = -1;
  UIElement* mSliderTopLeft = nullptr;
  UIElement* mSliderDownLeft = nullptr;
  UIElement* mMissionSelect = nullptr;
  // The pictures set on "MissionBackground" and "bmpBackground" (the bitmaps keep no name).
  BLWString mMissionPicture;
  BLWString mStaticBackground;
  // The page was set up for a campaign mission (its briefing stays when the start comes on).
  bool mCampaign = false;
  // The page paused the game at 100 % and no begin has resumed it yet.
  bool mPausedGame = false;
};

namespace FrontEnd {

// The loading page in the running program: the session's starts, the campaign's missions, the
// savegame loader (silent, its mission values from the file; "ID_GAME_IS_LOADING" while it
// reads) and the start keys drive it. Installs (or takes back) those answers.
void InstallLoadingScreenHooks(bool install);
// The interface's start-up's maker of the page.
CTrvBaseWindow* MakeLoadingScreen();

}  // namespace FrontEnd
