// CTrvMessageTicker: short game messages (localised texts given by text id) that scroll from
// right to left as one line through a narrow box. It is not a window of its own: it drives the
// box "boxMessageTicker" and the single-line text "messagetext" of the objectives window
// (gui/hud/objectives.h), which it opens partly while messages run, and of the mission result
// screens while one of them is up. Missions, freeplay events, actions and the host's game-message
// event add messages. The top panel runs its Update once per frame. Main thread only.
//
// States: 4 idle, 2 a first message waits, 3 waiting for the objectives window to finish
// opening, 5 scrolling, 1 the queue ran empty, 0 waiting for the window to finish closing.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "baselib/blstring.h"
#include "game/session/session_network.h"

class BLArchive;
class CTrvBaseWindow;
class UIElement;
class UIStaticText;

class CTrvMessageTicker {
 public:
  static constexpr int kStateWaitClosed = 0;
  static constexpr int kStateEmptied = 1;
  static constexpr int kStateQueued = 2;
  static constexpr int kStateWaitOpen = 3;
  static constexpr int kStateIdle = 4;
  static constexpr int kStateScrolling = 5;
  // Pixels per second.
  static constexpr float kDefaultSpeed = 70.0f;
  // The next message is appended while the line reaches no further than this many seconds of
  // scrolling beyond the box's right edge.
  static constexpr float kLookAheadSeconds = 4.0f;
  // The room the text element must have left before a following message is appended.
  static constexpr float kMinRoom = 50.0f;
  static constexpr const char16_t* kSeparator = u"   +++   ";
  static constexpr const char* kBoxName = "boxMessageTicker";
  static constexpr const char* kTextName = "messagetext";
  // ReadState's caps: messages in a record, characters of one message.
  static constexpr int32_t kMaxStoredMessages = 1024;
  static constexpr int kMaxStoredText = 4096;
  // The widest a stored width or position may be.
  static constexpr float kMaxStoredExtent = 1.0e6f;

  struct Message {
    BLWString text;
    float width = 0.0f;
    bool shown = false;     // its text is part of the scrolling line
    bool prefixed = false;  // the separator stands in front of it
    int32_t id = 0;
    float r = 1.0f, g = 1.0f, b = 1.0f;
  };

  CTrvMessageTicker();
  virtual ~CTrvMessageTicker();
  CTrvMessageTicker(const CTrvMessageTicker&) = delete;
  CTrvMessageTicker& operator=(const CTrvMessageTicker&) = delete;

  // The text id looked up and shown on every machine.
  int AddMessage(const BLWString& textId, float r, float g, float b);
  int AddMessage(const char* textId, float r, float g, float b);
  // Player 0 or less: queued here, its identifier answered; otherwise −1. A multiplayer host
  // also sends the message to the peers for any player but 0 (−1 every player, n player n's
  // machine only).
  int AddMessageForPlayer(const BLWString& textId, int player, float r, float g, float b);
  // An already localised text, or a looked-up id, here only.
  int AddMessageText(const BLWString& text, float r, float g, float b);
  int AddLocalMessage(const BLWString& textId, float r, float g, float b);
  // Queues the text (width measured) and answers its identifier; a first message starts the
  // state machine.
  int QueueText(const BLWString& text, float r, float g, float b);
  // Removes a message that is not shown yet; false for a shown or unknown one.
  bool RemoveMessage(int id);
  // False for an identifier not in the queue.
  bool IsMessageShown(int id) const;
  // Drops every message, empties the text, idle, and closes the objectives window.
  void Clear();

  // Binds the objectives window's box and text: the text waits just right of the box.
  void BindToObjectivesWindow();
  // The same after the text's x is set to 0 (used when a result screen is left).
  void BindToObjectivesWindowAgain();
  // Binds a result screen's box and text when the screen has both; else the binding stays.
  void BindToScreen(UIElement* screen);

  // Per frame: the scroll, then the state machine.
  void Update();
  // The top panel's per-frame call.
  void UpdateTicker() { Update(); }
  // The scroll step alone.
  void Scroll();
  // Splits the message so that its first part fits the width: answers the rest (shown false,
  // prefixed true, a new identifier), or null when nothing is to split.
  std::unique_ptr<Message> SplitMessage(Message& message, float width);

  bool WriteState(BLArchive& archive);
  // As WriteState stores it; a count, text, width or position beyond the bytes left, the caps or
  // the finite numbers fails the read (and the load) with a "?" line and leaves the ticker clear.
  bool ReadState(BLArchive& archive);

  void SetPaused(bool paused) { mPaused = paused; }
  bool IsPaused() const { return mPaused; }
  int GetState() const { return mState; }
  bool IsScrolling() const { return mScrolling; }
  float GetSpeed() const { return mSpeed; }
  float GetTextStartX() const { return mTextStartX; }
  int GetMessageCount() const { return static_cast<int>(mQueue.size()); }
  const Message& GetMessage(int i) const { return *mQueue[i]; }
  UIElement* GetBox() const { return mBox; }
  UIStaticText* GetText() const { return mText; }
  // The text element's x.
  float GetTextX() const;
  // The width of a text in the text element's font (0 without a text element).
  float MeasureText(const BLWString& text) const;

 private:
  void SetTextX(float x);
  float BoxWidth() const;
  void ResetPosition();
  void AppendToLine(Message& message);

  bool mPaused = false;
  UIElement* mBox = nullptr;
  UIStaticText* mText = nullptr;
  std::deque<std::unique_ptr<Message>> mQueue;
  bool mScrolling = false;
  float mSpeed = kDefaultSpeed;
  float mScrollStart = 0.0f;
  float mTextStartX = 0.0f;
  int mState = kStateIdle;
  float mStateTime = 0.0f;
  int32_t mNextId = 0;
};

// The host's game message for the peers (type 15): the text id, the colour bytes (alpha 255)
// and the target player (−1 every player, else 0 to 3), in the network layer's form of the
// event. A client takes it through the network link's handler of the type
// (presentation_events::OnGameMessage), which shows it with the ticker installed here.
inline constexpr int32_t kMPEGameMessage = 15;
class MPGameMessageEvent final : public MPEvent {
 public:
  MPGameMessageEvent(const BLWString& textId, uint8_t r, uint8_t g, uint8_t b, uint8_t a, int32_t player);
  const BLWString& GetTextId() const { return GetValues().text; }
  int32_t GetPlayer() const { return GetValues().slot; }
  void GetColor(uint8_t& r, uint8_t& g, uint8_t& b, uint8_t& a) const;

  void Write(BLArchive& archive) const override;
};

namespace TRVInterface {

// The mission result screens (mission succeeded, mission failed); null until the front end makes
// them. While one of them or the medal reward is awake the ticker leaves the objectives window
// alone.
extern CTrvBaseWindow* gMissionSucceeded;
extern CTrvBaseWindow* gMissionFailed;
// Whether one of the three result screens is awake.
bool IsResultScreenAwake();
// The actions' messages go to the HUD's ticker while `on`.
void InstallMessageTicker(bool on);

}  // namespace TRVInterface
