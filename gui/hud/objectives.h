// CTrvObjectives: the slide-down window at the top centre of a running game. In a campaign
// mission it lists the mission's objectives with a tick for each solved one; in freeplay it lists
// the incidents the controller triggered, newest first, with the time of day each began and a
// colour for its state, and a press on one moves the camera there. In a multiplayer game two tabs
// switch between that list and the team chat (a five-row history and an input line). A replay
// button repeats the last spoken hint. The window also carries the message ticker's box and
// text (gui/hud/message_ticker.h), and opens partly ("peeks") for a new incident or a message.
//
// Window states: closed (y −194, only a 20-pixel strip shows), peeking (open position y −157)
// and open (y 0); the open and close buttons swap with each change. The incident list travels in
// savegames; the chat history and the last hint do not. Main thread only.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"
#include "baselib/color.h"
#include "baselib/ringbuffer.h"
#include "engine/math.h"
#include "gui/hud/base_window.h"

class BLArchive;
class UIGeneralButton;
class UIStaticText;
class UITextEdit;
class UIToggleButton;

class CTrvObjectives : public CTrvBaseWindow {
 public:
  static constexpr const char* kLayoutFile = "base:gui/Objectives/objectives.xml";
  static constexpr float kWidth = 676.0f;
  static constexpr float kHeight = 214.0f;
  // The strip of a closed window that stays on the screen.
  static constexpr float kVisibleStrip = 20.0f;
  // The open position's y while peeking: 57 of the 214 pixels show, enough for the newest row.
  static constexpr float kPeekY = -157.0f;
  static constexpr float kSlideSeconds = 0.3f;
  static constexpr int kMaxEntries = 20;
  static constexpr int kEntryGrowth = 16;
  static constexpr int kEventRows = 4;
  static constexpr int kLargeRows = 3;
  static constexpr int kSmallRows = 6;
  static constexpr int kHistoryRows = 5;
  // A stored text id longer than this is refused by ReadState.
  static constexpr int kMaxTextIdLength = 256;
  // A press on an incident: the camera looks from this far along its view.
  static constexpr float kJumpDistance = 2000.0f;
  // A camera already this close to the wanted place does not move.
  static constexpr float kJumpTolerance = 50.0f;
  // Targets this close to the map boundary are seen with the camera's border pitch.
  static constexpr float kBorderDistance = 500.0f;
  static constexpr float kJumpSeconds = 1.0f;

  enum EntryState : int32_t { kRunning = 0, kSolved = 1, kFailed = 2 };
  // The six entry colours, in the order of the layout's defines.
  enum ColorIndex : int {
    kRunningNormal,
    kRunningHighlighted,
    kFailedNormal,
    kFailedHighlighted,
    kSolvedNormal,
    kSolvedHighlighted,
    kColorCount
  };
  // The set-up the interface runs when a kind of game starts: freeplay (the event list),
  // freeplay under the campaign (the list, rows left as they are) and a campaign mission.
  enum SetupKind { kSetupNone, kSetupFreeplay, kSetupCampaign, kSetupMission };

  // One incident of the list.
  struct Entry {
    BLWString textId;
    int32_t hour = 0, minute = 0, second = 0;
    eng::Vec4 position{0.0f, 0.0f, 0.0f, 1.0f};
    int32_t objectId = -1;  // -1 or less: none
    int32_t key = 0;        // identifies the incident
    int32_t state = kRunning;
    int32_t value = 0;
    int32_t spare = 0;  // stored and restored, not used otherwise
  };

  CTrvObjectives();

  // --- The base window's operations ---
  // The slide; then, with a game session and the window shown, RefreshList.
  void Update() override;
  // Loads the layout and binds every element; false (the window stays empty) when the file
  // fails or a name is missing.
  bool LoadLayout() override;
  // Wakes up, then ApplyTeamMode.
  void WakeUp() override;
  // Unless it opens partly while hidden, first closes the first shown department vehicle list
  // (lists 1, 3, 2, 4); then the slide, and the close button replaces the open button.
  void SlideIn(float delay) override;
  void SlideOut() override;
  // The slide's end states at once; the open and close buttons follow them. A closed window no
  // longer peeks.
  void SetOpened() override;
  void SetClosed() override;
  // The incident list: count, then each entry from the front. The open state is not stored.
  bool WriteState(BLArchive& archive) override;
  // The list as WriteState stores it. A count or text beyond the bytes left or the caps, a
  // position that is not finite or a state outside 0..2 fails the read (and the load) with a
  // "?" line and leaves the list empty; of a longer list than the ring holds the newest 20 stay.
  bool ReadState(BLArchive& archive) override;
  bool HandleEvent(const UIEvent& event) override;

  // The top panel's per-frame call: RefreshList while a game runs and the window is shown.
  void UpdateFromPanel();

  // --- Incidents ---
  void AddEventEntry(const BLWString& textId, const eng::Vec4& position, int32_t objectId, int32_t key);
  // Every entry of the key becomes solved (1) or failed (2) with the value.
  void SetEventEntryState(int32_t key, bool solved, int32_t value);
  // The main text's id (null: unchanged).
  void SetMainText(const char* textId);
  // The hint the replay button repeats; `supervisorMessage` tells a supervisor message from a
  // spoken hint text.
  void SetLastHint(const BLWString& textId, bool supervisorMessage);
  // A chat message joins the history, broken into rows at spaces when it needs more than one.
  void AddChatLine(const BLWString& name, const BLWString& text);
  void ClearChatHistory();

  // --- Opening and closing ---
  void ToggleOpen();
  // Opens partly (peek) without conditions.
  void OpenPartly();
  // Opens partly for a new incident or message, unless shown or already peeking.
  void OpenForNewEntry();
  // Backgrounds, tabs and boxes for a single-player or a multiplayer game.
  void ApplyTeamMode();

  // --- Set-ups ---
  void SetupSlide();
  void SetObjectivesMode();
  void SetEventListMode();
  void ResetForEventList();
  // Runs the set-up of a kind of game (the interface's start operations call it).
  void Setup(SetupKind kind);
  SetupKind GetSetup() const { return mSetup; }
  // At the end of a mission: the chat history cleared and the objectives tab shown.
  void Reset();
  // The input action "Chat": with a positive value in a multiplayer game the input takes the
  // focus.
  void OnChatKey(float value);

  // --- Rows ---
  void RefreshList();
  void RefreshEventRows();
  void ArrangeEventRows();
  // A press on an event row: the camera flies to its incident. False for any other button.
  bool JumpToEntry(UIElement* button);

  // --- State read by the ticker, the hot key and the tests ---
  bool IsLoaded() const { return mLoaded; }
  bool IsEventListMode() const { return mEventList; }
  bool IsKeepOpen() const { return mKeepOpen; }
  void SetKeepOpen(bool on) { mKeepOpen = on; }
  bool IsPeeking() const { return mPeeking; }
  bool IsUsableUnderFilter() const { return mUsableUnderFilter; }
  void SetUsableUnderFilter(bool on) { mUsableUnderFilter = on; }
  int GetEntryCount() const { return mEntries.GetCount(); }
  // Entry i from the front (newest first); i must be below GetEntryCount.
  const Entry& GetEntry(int i) const { return mEntries[i]; }
  int GetFirstVisible() const { return mFirstVisible; }
  int GetChatMode() const { return mChatMode; }
  const BLWString& GetHistoryRow(int i) const { return mHistory[i]; }
  const BLWString& GetLastHint() const { return mLastHint; }
  bool IsLastHintSupervisorMessage() const { return mLastHintIsMessage; }
  const BLColor& GetEntryColor(int i) const { return mColors[i]; }
  float GetOpenY() const { return mOpenY; }
  // The camera's pitch for an incident near the map boundary, so that it looks onto the map;
  // until one is set the camera keeps its own pitch there too.
  void SetBorderPitch(float pitch) {
    mBorderPitch = pitch;
    mHasBorderPitch = true;
  }

  UIGeneralButton* GetOpenButton() const { return mOpenButton; }
  UIGeneralButton* GetCloseButton() const { return mCloseButton; }
  UIGeneralButton* GetChatTab() const { return mChatTab; }
  UIGeneralButton* GetObjectivesTab() const { return mObjectivesTab; }
  UIGeneralButton* GetAgainButton() const { return mAgainButton; }
  UIElement* GetObjectivesBox() const { return mObjectivesBox; }
  UIElement* GetChatBox() const { return mChatBox; }
  UIStaticText* GetHistoryText() const { return mHistoryText; }
  UITextEdit* GetInput() const { return mInput; }
  UIStaticText* GetMainText() const { return mMainText; }
  UIStaticText* GetHeadline() const { return mHeadline; }
  UIElement* GetSingleBackground() const { return mBackgroundSingle; }
  UIElement* GetTeamBackground() const { return mBackgroundTeam; }
  UIToggleButton* GetTick(int i) const { return i >= 0 && i < kSmallRows ? mTicks[i] : nullptr; }
  UIStaticText* GetLargeText(int i) const { return i >= 0 && i < kLargeRows ? mLargeTexts[i] : nullptr; }
  UIStaticText* GetSmallText(int i) const { return i >= 0 && i < kSmallRows ? mSmallTexts[i] : nullptr; }
  UIStaticText* GetEventText(int i) const { return i >= 0 && i < kEventRows ? mEventTexts[i] : nullptr; }
  UIGeneralButton* GetEventButton(int i) const { return i >= 0 && i < kEventRows ? mEventButtons[i] : nullptr; }

 private:
  void Unbind();
  void ShowOpenButton(bool open);
  void ClearEventRows(bool enableButtons);
  void ReadColors();
  void RefreshObjectives();
  // Moves the slide's open position (the closed one stays at y −194).
  void SetOpenY(float y);

  bool mLoaded = false;
  SetupKind mSetup = kSetupNone;
  UIStaticText* mMainText = nullptr;
  UIStaticText* mHeadline = nullptr;
  bool mEventList = false;
  bool mKeepOpen = false;
  UIToggleButton* mTicks[kSmallRows] = {};
  UIStaticText* mLargeTexts[kLargeRows] = {};
  UIStaticText* mSmallTexts[kSmallRows] = {};
  UIStaticText* mEventTexts[kEventRows] = {};
  UIGeneralButton* mLargeButtons[kLargeRows] = {};
  UIGeneralButton* mSmallButtons[kSmallRows] = {};
  UIGeneralButton* mEventButtons[kEventRows] = {};
  BLColor mColors[kColorCount];
  UIGeneralButton* mOpenButton = nullptr;
  UIGeneralButton* mCloseButton = nullptr;
  UIGeneralButton* mChatTab = nullptr;
  UIGeneralButton* mObjectivesTab = nullptr;
  UIGeneralButton* mAgainButton = nullptr;
  BLWString mLastHint;
  bool mLastHintIsMessage = false;
  UIElement* mObjectivesBox = nullptr;
  UIElement* mChatBox = nullptr;
  int mChatMode = 0;
  UIStaticText* mHistoryText = nullptr;
  UITextEdit* mInput = nullptr;
  UIElement* mBackgroundSingle = nullptr;
  UIElement* mBackgroundTeam = nullptr;
  BLRingBuffer<Entry> mEntries;
  bool mPeeking = false;
  float mOpenX = 0.0f;
  float mOpenY = 0.0f;
  BLWString mHistory[kHistoryRows];
  int mFirstVisible = 0;
  bool mUsableUnderFilter = false;
  float mBorderPitch = 0.0f;
  bool mHasBorderPitch = false;
};
