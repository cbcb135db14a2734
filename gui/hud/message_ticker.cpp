/*
 * Runs a line of messages from right to left through a box in the objectives window or another
 * bound screen. Adding a message measures it and puts it in a queue; Update then steps a small
 * state machine that opens the window, waits for its slide, scrolls, and lets the window close
 * once the queue is empty. The text element holds the shown messages joined into one string, so
 * the shown entries at the front of the queue must match that string character for character. The
 * rest saves and restores this state and carries a host's messages to other players.
 */
#include "gui/hud/message_ticker.h"

#include <cmath>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "game/actions/return_actions.h"
#include "game/missions/game_camera.h"
#include "game/missions/mission.h"
#include "game/multiplayer/presentation_events.h"
#include "game/session/game.h"
#include "gui/hud/base_window.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/ingame_windows.h"
#include "gui/hud/interface.h"
#include "gui/hud/objectives.h"
#include "net/mp_events_presentation.h"
#include "net/netarchive.h"
#include "ui/static_elements.h"
#include "ui/text_format.h"
#include "ui/time.h"

namespace TRVInterface {
// Both start as null, which IsResultScreenAwake takes as a screen that is not up.
CTrvBaseWindow* gMissionSucceeded = nullptr;
CTrvBaseWindow* gMissionFailed = nullptr;
}  // namespace TRVInterface

namespace {

// The longest line a record may restore (the shown messages together).
constexpr int kTrvMaxStoredLine = 1 << 16;
// The smallest stored message: shown flag, an empty text's count, identifier, prefixed flag and
// width.
constexpr int64_t kTrvMinMessageBytes = 1 + 4 + 4 + 1 + 4;

float TrvNow() { return UIGetFrameTimes().runningTime; }

// Any missing link in the chain from game to mission to camera counts as no cut scene.
bool TrvCutsceneRunning() {
  const Game* game = Game::Get();
  const EMission* mission = game != nullptr ? game->GetMission() : nullptr;
  const GameCamera* camera = mission != nullptr ? mission->GetCameraController() : nullptr;
  return camera != nullptr && camera->IsActive();
}

// Maps 0..1 to 0..255 with rounding: 0.5 gives 127.5 and so 128. The negated comparison also sends
// NaN to 0, which keeps it away from lround.
uint8_t TrvColorByte(float value) {
  if (!(value > 0.0f)) return 0;
  if (value >= 1.0f) return 255;
  return static_cast<uint8_t>(std::lround(value * 255.0f));
}

bool TrvFiniteWithin(float value, float limit) { return std::isfinite(value) && std::fabs(value) <= limit; }

// Logs the reason and marks the archive as failed; the constant false lets ReadState refuse a
// record in a single return statement.
bool TickerRefuse(BLArchive& archive, const char* reason) {
  BLConsolePrintf("?CTrvMessageTicker::ReadState: %s", reason);
  archive.SetFailed();
  return false;
}

// The actions' messages reach the HUD's ticker.
class TrvActionTicker final : public ActionMessageTicker {
 public:
  // The pointer is looked up at each call, so this static object can stay installed while the
  // HUD's ticker is destroyed and made again; without a ticker the message is dropped.
  void AddMessageForPlayer(const BLWString& text, int player, float r, float g, float b) override {
    if (TRVInterface::gMessageTicker != nullptr) TRVInterface::gMessageTicker->AddMessageForPlayer(text, player, r, g, b);
  }
};
TrvActionTicker gTrvActionTicker;

}  // namespace

CTrvMessageTicker::CTrvMessageTicker() = default;
CTrvMessageTicker::~CTrvMessageTicker() = default;

// --- Adding ---

int CTrvMessageTicker::AddMessage(const BLWString& textId, float r, float g, float b) {
  return AddMessageForPlayer(textId, -1, r, g, b);
}

// A null id is treated as an empty one.
int CTrvMessageTicker::AddMessage(const char* textId, float r, float g, float b) {
  return AddMessage(BLWString(textId != nullptr ? textId : ""), r, g, b);
}

// Player -1 means everybody, 0 this machine alone and a positive number that one remote player. So
// -1 both queues here and sends, 0 only queues, and 2 only sends and returns -1, as no local
// message exists. Sending happens in a host session only.
int CTrvMessageTicker::AddMessageForPlayer(const BLWString& textId, int player, float r, float g, float b) {
  int id = -1;
  if (player <= 0) id = QueueText(UILookupText(textId), r, g, b);
  Game* game = Game::Get();
  // The event takes the text id, not the looked-up text, so the receiving machine does its own
  // lookup.
  if (game != nullptr && game->IsHostSession() && player != 0)
    game->QueueNetEvent(std::make_unique<MPGameMessageEvent>(textId, TrvColorByte(r), TrvColorByte(g), TrvColorByte(b),
                                                             255, player));
  return id;
}

// Takes finished text: there is no lookup, and nothing is sent to other players.
int CTrvMessageTicker::AddMessageText(const BLWString& text, float r, float g, float b) { return QueueText(text, r, g, b); }

// Looks the id up but stays on this machine, even in a host session.
int CTrvMessageTicker::AddLocalMessage(const BLWString& textId, float r, float g, float b) {
  return QueueText(UILookupText(textId), r, g, b);
}

// The common end of all the adding methods. The width is measured once here and kept with the
// message, because Scroll does its arithmetic on the stored widths.
int CTrvMessageTicker::QueueText(const BLWString& text, float r, float g, float b) {
  auto message = std::make_unique<Message>();
  message->text = text;
  message->width = MeasureText(text);
  message->id = mNextId++;
  message->r = r;
  message->g = g;
  message->b = b;
  const int id = message->id;
  const bool wasEmpty = mQueue.empty();
  mQueue.push_back(std::move(message));
  // Only a message that enters an empty queue moves the state. From idle it goes to kStateQueued,
  // which opens the window; from any other state, such as a window still closing, it goes straight
  // to kStateWaitOpen, which waits for the slide to end.
  if (wasEmpty) mState = mState == kStateIdle ? kStateQueued : kStateWaitOpen;
  return id;
}

bool CTrvMessageTicker::RemoveMessage(int id) {
  for (auto it = mQueue.begin(); it != mQueue.end(); ++it) {
    if ((*it)->id != id) continue;
    // A shown message cannot be withdrawn: its characters are already part of the line, and Scroll
    // later cuts exactly that many from the line's front.
    if ((*it)->shown) return false;
    mQueue.erase(it);
    return true;
  }
  return false;
}

// False also for an unknown id and for a message that has already scrolled out and left the queue.
bool CTrvMessageTicker::IsMessageShown(int id) const {
  for (const auto& message : mQueue)
    if (message->id == id) return message->shown;
  return false;
}

// Drops waiting and shown messages alike and returns to idle at once, without passing through the
// closing states. The pause flag and the identifier counter stay as they are.
void CTrvMessageTicker::Clear() {
  mQueue.clear();
  if (mText != nullptr) mText->SetText(BLWString());
  ResetPosition();
  mState = kStateIdle;
  mScrolling = false;
  if (TRVInterface::gObjectives != nullptr) TRVInterface::gObjectives->SlideOut();
}

// --- Binding ---

float CTrvMessageTicker::GetTextX() const {
  return mText != nullptr ? mText->GetTransform().mAnchorX + mText->GetTransform().mOffsetX : 0.0f;
}

void CTrvMessageTicker::SetTextX(float x) {
  if (mText != nullptr) mText->SetX(x, false, false);
}

float CTrvMessageTicker::BoxWidth() const { return mBox != nullptr ? mBox->GetWidth() : 0.0f; }

// Places the text just past the box's right edge, so a new line comes in from outside: with a box
// 300 wide and a start of 5 the text goes to 305.
void CTrvMessageTicker::ResetPosition() { SetTextX(BoxWidth() + mTextStartX); }

float CTrvMessageTicker::MeasureText(const BLWString& text) const {
  if (mText == nullptr || text.IsEmpty()) return 0.0f;
  // Measured as the element would draw it: its font, size and spacing.
  const BLWString shown = mText->GetText();
  mText->SetText(text);
  const float width = mText->GetTextWidth();
  // The visible line is only borrowed for measuring and must be put back, since Scroll calls this
  // in the middle of its work on that line.
  mText->SetText(shown);
  return width;
}

// Does nothing unless both elements are found. The text's present position becomes the start
// position, so it has to be read before the text is moved to the right edge.
void CTrvMessageTicker::BindToObjectivesWindow() {
  CTrvObjectives* objectives = TRVInterface::gObjectives;
  UIElement* box = objectives != nullptr ? objectives->FindElement(kBoxName) : nullptr;
  auto* text = dynamic_cast<UIStaticText*>(objectives != nullptr ? objectives->FindElement(kTextName) : nullptr);
  if (box == nullptr || text == nullptr) return;
  mBox = box;
  mText = text;
  mTextStartX = GetTextX();
  mState = kStateIdle;
  mScrolling = false;
  SetTextX(BoxWidth() + mTextStartX);
  mText->SetY(0.0f, false, false);
  mText->SetSingleLine(true);
}

void CTrvMessageTicker::BindToObjectivesWindowAgain() {
  CTrvObjectives* objectives = TRVInterface::gObjectives;
  auto* text = dynamic_cast<UIStaticText*>(objectives != nullptr ? objectives->FindElement(kTextName) : nullptr);
  // The earlier binding left the text at the right edge or somewhere along its scroll. Without
  // this reset that place would be taken as the new start: with a box of 300 and a start of 0, the
  // text at 300 would be read as the start and then moved to 600.
  if (text != nullptr) text->SetX(0.0f, false, false);
  BindToObjectivesWindow();
}

// Moves the ticker to another screen's elements. Unlike the objectives binding it keeps the start
// position and the state, so a queue in progress goes on there.
void CTrvMessageTicker::BindToScreen(UIElement* screen) {
  UIElement* box = screen != nullptr ? screen->FindElement(kBoxName) : nullptr;
  auto* text = dynamic_cast<UIStaticText*>(screen != nullptr ? screen->FindElement(kTextName) : nullptr);
  // A screen without the two keeps the previous binding.
  if (box == nullptr || text == nullptr) return;
  mBox = box;
  mText = text;
  ResetPosition();
}

// --- Per frame ---

void CTrvMessageTicker::Update() {
  // Scrolling comes before the state step, so a queue that Scroll finds empty is handled as
  // kStateEmptied in the same call. A line already moving also keeps moving during a cut scene,
  // which holds back only the start of a new one.
  if (mScrolling) Scroll();
  CTrvObjectives* objectives = TRVInterface::gObjectives;
  switch (mState) {
    case kStateQueued:
      // The state stays at kStateQueued, so the message waits and this is tried again at the next
      // update.
      if (TrvCutsceneRunning()) return;
      if (objectives != nullptr) {
        // Set before the window is opened and taken back when the queue has run empty.
        objectives->SetKeepOpen(true);
        if (!objectives->IsShown() && !TRVInterface::IsResultScreenAwake()) objectives->OpenForNewEntry();
      }
      mStateTime = TrvNow();
      mState = kStateWaitOpen;
      break;
    case kStateWaitOpen:
      // Without an objectives window there is no slide to wait for and the scrolling starts
      // directly.
      if (objectives == nullptr || !objectives->IsSliding()) {
        mState = kStateScrolling;
        mScrolling = true;
        mScrollStart = TrvNow();
      }
      break;
    case kStateEmptied:
      mState = kStateWaitClosed;
      mStateTime = TrvNow();
      if (objectives != nullptr) {
        objectives->SetKeepOpen(false);
        if (!objectives->IsShown() && !TRVInterface::IsResultScreenAwake()) objectives->SlideOut();
      }
      break;
    case kStateWaitClosed:
      if (objectives == nullptr || !objectives->IsSliding()) mState = kStateIdle;
      break;
    default:
      break;
  }
}

// Uses the text element unchecked; Scroll, its caller, has returned already when none is bound.
// Marking the message and extending the line belong together, as the cutting at the front relies
// on both.
void CTrvMessageTicker::AppendToLine(Message& message) {
  message.shown = true;
  BLWString line = mText->GetText();
  line.Append(message.text);
  mText->SetText(line);
}

void CTrvMessageTicker::Scroll() {
  if (mPaused) {
    mScrollStart = TrvNow();
    return;
  }
  if (mText == nullptr || mBox == nullptr) return;
  // 2. The queue ran empty: the line goes back to its start and the window may close.
  if (mQueue.empty()) {
    mText->SetText(BLWString());
    ResetPosition();
    mState = kStateEmptied;
    mScrolling = false;
    CTrvObjectives* objectives = TRVInterface::gObjectives;
    if (objectives != nullptr && objectives->IsKeepOpen() && objectives->IsPeeking()) {
      objectives->SetKeepOpen(false);
      objectives->ToggleOpen();
    }
    return;
  }
  const float boxWidth = BoxWidth();
  // 3. The first message has left the box on the left: its characters leave the line.
  float x = GetTextX();
  const Message& first = *mQueue.front();
  // The distance travelled past the start is compared with the message's width. With a start of 5,
  // a width of 100 and x at -96, 101 exceeds 100: the characters go and x becomes 4, so the
  // following message stays where it was on the screen.
  if (first.shown && mTextStartX - x > first.width) {
    const BLWString line = mText->GetText();
    const int cut = first.text.GetLength();
    if (cut >= line.GetLength()) {
      mText->SetText(BLWString());
      // Nothing is left in the line, so the next message begins again at the right edge.
      x = boxWidth + mTextStartX;
    } else {
      mText->SetText(line.Mid(cut, line.GetLength() - cut));
      x += first.width;
    }
    // Last, because `first` refers to the element that is destroyed here.
    mQueue.pop_front();
  }
  // 4. The shown messages at the front and their width.
  size_t shown = 0;
  float lineWidth = 0.0f;
  while (shown < mQueue.size() && mQueue[shown]->shown) lineWidth += mQueue[shown++]->width;
  // 5. Messages waiting.
  if (shown < mQueue.size()) {
    const float elementWidth = mText->GetWidth();
    if (shown > 0) {
      // The next message follows once the last shown one has entered the box, while the line
      // reaches no further than the look-ahead beyond the box's right edge and the text element
      // has room left.
      Message& last = *mQueue[shown - 1];
      const float end = lineWidth + x - mTextStartX;
      const bool entered = end - last.width <= boxWidth;
      const bool near = end - boxWidth <= kLookAheadSeconds * mSpeed;
      float room = elementWidth - MeasureText(mText->GetText());
      if (entered && near && room > kMinRoom) {
        // A line that ends inside the box: pairs of spaces cover the gap, so that the next
        // message comes in at the box's right edge. Without room for them it follows at once.
        if (boxWidth > end) {
          const float pairWidth = MeasureText(BLWString(u"  "));
          // Rounded up so that the gap is covered completely: a gap of 50 with pairs 8 wide gives
          // 6.25 and so 7 pairs, 56 wide.
          const int pairs = pairWidth > 0.0f ? static_cast<int>(std::ceil((boxWidth - end) / pairWidth)) : 0;
          BLWString spaces;
          for (int i = 0; i < pairs; ++i) spaces.Append(u"  ");
          const float spacesWidth = MeasureText(spaces);
          if (pairs > 0 && spacesWidth + kMinRoom < room) {
            // The spaces become part of the last shown message, in text and in width, so that they
            // are cut from the line together with it.
            last.text.Append(spaces);
            last.width += spacesWidth;
            BLWString line = mText->GetText();
            line.Append(spaces);
            mText->SetText(line);
            room -= spacesWidth;
          }
        }
        Message& next = *mQueue[shown];
        // The flag keeps the separator from being added twice when a message that did not fit is
        // tried again in a later frame.
        if (!next.prefixed) {
          BLWString prefixed(kSeparator);
          prefixed.Append(next.text);
          next.text = prefixed;
          next.width = MeasureText(next.text);
          next.prefixed = true;
        }
        bool fits = next.width <= room;
        if (!fits) {
          // The part that fits now; the rest follows as its own record.
          if (std::unique_ptr<Message> rest = SplitMessage(next, room)) {
            // Inserted directly behind its first part to keep the reading order. `next` stays
            // valid although the deque changes, since the queue holds pointers and the message
            // itself does not move.
            mQueue.insert(mQueue.begin() + static_cast<std::ptrdiff_t>(shown) + 1, std::move(rest));
            fits = true;
          }
        }
        // A message that neither fits nor can be split stays in the queue until cutting at the
        // front has made room.
        if (fits) AppendToLine(next);
      }
    } else {
      // The first message of the line, without separator; a wide one in pieces.
      Message& next = *mQueue.front();
      // If no split is possible, the whole message is added despite its width.
      if (next.width > elementWidth)
        if (std::unique_ptr<Message> rest = SplitMessage(next, elementWidth)) mQueue.insert(mQueue.begin() + 1, std::move(rest));
      AppendToLine(next);
    }
  }
  // 6. The line moves left.
  x -= UIGetFrameTimes().frameTime * mSpeed;
  // x carries both the shift from a cut and this frame's movement, so the shortened text and its
  // new place take effect together and the line does not jump.
  SetTextX(x);
}

// Shortens `message` to what fits into `width` and returns the remainder, or returns null and
// leaves it untouched when it fits whole or not even one character does.
std::unique_ptr<CTrvMessageTicker::Message> CTrvMessageTicker::SplitMessage(Message& message, float width) {
  if (message.text.IsEmpty() || !(width > 0.0f) || !(message.width > 0.0f) || width / message.width > 1.0f)
    return nullptr;
  const int length = message.text.GetLength();
  // A first guess from the average character width: 40 characters 200 wide in a room of 90 give
  // 18. The loop below then drops characters until the measured width really fits, as the leading
  // ones may be wider than average.
  int n = static_cast<int>(std::floor(static_cast<float>(length) * width / message.width));
  if (n > length) n = length;
  float measured = MeasureText(message.text.Left(n));
  while (n > 0 && measured > width) {
    --n;
    measured = MeasureText(message.text.Left(n));
  }
  if (n <= 0 || n >= length) return nullptr;
  auto rest = std::make_unique<Message>();
  rest->text = message.text.Mid(n, length - n);
  rest->width = MeasureText(rest->text);
  // Marked as prefixed so that no separator appears in the middle of the split text.
  rest->prefixed = true;
  // The remainder has its own identifier; the one returned to the caller goes on naming the first
  // part only.
  rest->id = mNextId++;
  rest->r = message.r;
  rest->g = message.g;
  rest->b = message.b;
  message.text = message.text.Left(n);
  message.width = measured;
  return rest;
}

// --- Savegame ---

bool CTrvMessageTicker::WriteState(BLArchive& archive) {
  archive.WriteBool(mPaused);
  archive.WriteInt32(mNextId);
  archive.WriteBool(mScrolling);
  archive.WriteFloat(mSpeed);
  archive.WriteFloat(mTextStartX);
  archive.WriteInt32(mState);
  archive.WriteFloat(mStateTime);
  archive.WriteInt32(static_cast<int32_t>(mQueue.size()));
  for (const auto& message : mQueue) {
    archive.WriteBool(message->shown);
    archive.WriteWString(message->text);
    archive.WriteInt32(message->id);
    archive.WriteBool(message->prefixed);
    archive.WriteFloat(message->width);
  }
  // Tells the reader whether the position and the line follow.
  archive.WriteBool(mText != nullptr);
  if (mText != nullptr) {
    archive.WriteFloat(GetTextX());
    archive.WriteFloat(mText->GetTransform().mAnchorY + mText->GetTransform().mOffsetY);
    archive.WriteWString(mText->GetText());
  }
  return !archive.HasFailed();
}

// Empties the ticker first, then reads into local variables and takes them over only after all
// checks have passed. A refused record therefore leaves an idle ticker with no messages, never a
// half-filled one.
bool CTrvMessageTicker::ReadState(BLArchive& archive) {
  mQueue.clear();
  if (mText != nullptr) mText->SetText(BLWString());
  ResetPosition();
  mState = kStateIdle;
  mScrolling = false;
  bool paused = false, scrolling = false;
  int32_t nextId = 0, state = kStateIdle, count = 0;
  float speed = 0.0f, startX = 0.0f, stateTime = 0.0f;
  archive.ReadBool(paused);
  archive.ReadInt32(nextId);
  archive.ReadBool(scrolling);
  archive.ReadFloat(speed);
  archive.ReadFloat(startX);
  archive.ReadInt32(state);
  archive.ReadFloat(stateTime);
  archive.ReadInt32(count);
  if (archive.HasFailed()) return TickerRefuse(archive, "the record is cut short");
  // Relies on kStateWaitClosed being the lowest and kStateScrolling the highest state value; a
  // state added outside that range would be refused here.
  if (state < kStateWaitClosed || state > kStateScrolling) return TickerRefuse(archive, "the state is unknown");
  if (!TrvFiniteWithin(speed, kMaxStoredExtent) || speed < 0.0f || !TrvFiniteWithin(startX, kMaxStoredExtent) ||
      !std::isfinite(stateTime))
    return TickerRefuse(archive, "a number is not finite or out of range");
  // Checked before anything is read for the messages, so a damaged count cannot start a huge loop.
  // Each message needs at least 14 bytes, so 10 messages need 140 bytes left; the 64-bit constant
  // keeps the product from overflowing.
  if (count < 0 || count > kMaxStoredMessages || count * kTrvMinMessageBytes > archive.GetBytesLeft())
    return TickerRefuse(archive, "the message count does not fit the record");
  std::deque<std::unique_ptr<Message>> queue;
  for (int32_t i = 0; i < count; ++i) {
    auto message = std::make_unique<Message>();
    archive.ReadBool(message->shown);
    archive.ReadWString(message->text);
    archive.ReadInt32(message->id);
    archive.ReadBool(message->prefixed);
    archive.ReadFloat(message->width);
    if (archive.HasFailed()) return TickerRefuse(archive, "a message is cut short");
    if (message->text.GetLength() > kMaxStoredText) return TickerRefuse(archive, "a message is too long");
    if (!TrvFiniteWithin(message->width, kMaxStoredExtent) || message->width < 0.0f)
      return TickerRefuse(archive, "a message's width is not finite or out of range");
    queue.push_back(std::move(message));
  }
  bool bound = false;
  archive.ReadBool(bound);
  float x = 0.0f, y = 0.0f;
  BLWString line;
  if (bound) {
    archive.ReadFloat(x);
    archive.ReadFloat(y);
    archive.ReadWString(line);
  }
  if (archive.HasFailed()) return TickerRefuse(archive, "the text's record is cut short");
  if (bound && (!TrvFiniteWithin(x, kMaxStoredExtent) || !TrvFiniteWithin(y, kMaxStoredExtent)))
    return TickerRefuse(archive, "the text's position is not finite or out of range");
  if (line.GetLength() > kTrvMaxStoredLine) return TickerRefuse(archive, "the text is too long");
  mPaused = paused;
  mNextId = nextId;
  mScrolling = scrolling;
  mSpeed = speed;
  mTextStartX = startX;
  mState = state;
  mStateTime = stateTime;
  mQueue = std::move(queue);
  // The position and line have been read in any case, so the archive stands behind the record even
  // when no text element is bound now.
  if (bound && mText != nullptr) {
    mText->SetX(x, false, false);
    mText->SetY(y, false, false);
    mText->SetText(line);
  }
  mScrollStart = TrvNow();
  return true;
}

// --- The host's game message ---

MPGameMessageEvent::MPGameMessageEvent(const BLWString& textId, uint8_t r, uint8_t g, uint8_t b, uint8_t a,
                                       int32_t player)
    : MPEvent([&] {
        MPEventValues values;
        values.type = kMPEGameMessage;
        values.text = textId;
        values.slot = player;
        // GetColor reads the first four numbers back in this order.
        values.numbers = {r, g, b, a, 0, 0};
        return values;
      }()) {}

void MPGameMessageEvent::GetColor(uint8_t& r, uint8_t& g, uint8_t& b, uint8_t& a) const {
  r = static_cast<uint8_t>(GetValues().numbers[0]);
  g = static_cast<uint8_t>(GetValues().numbers[1]);
  b = static_cast<uint8_t>(GetValues().numbers[2]);
  a = static_cast<uint8_t>(GetValues().numbers[3]);
}

// The event travels in the network layer's form (a player -1 to 3, the colour, the text id as
// a registry string); only a network archive carries it.
void MPGameMessageEvent::Write(BLArchive& archive) const {
  auto* message = dynamic_cast<BLNetArchive*>(&archive);
  // The range is tested before the player is narrowed to eight bits. On refusal the archive is
  // marked as failed and nothing is written.
  if (message == nullptr || GetPlayer() < -1 || GetPlayer() > 3) {
    archive.SetFailed();
    return;
  }
  Net::MPGameMessageEvent form;
  form.mPlayer = static_cast<int8_t>(GetPlayer());
  uint8_t r = 0, g = 0, b = 0, a = 0;
  GetColor(r, g, b, a);
  form.mColor = BLColor{r, g, b, a};
  form.mTextId = GetTextId().ToNarrow();
  form.Write(*message);
}

namespace {

// A game message of the host, for this machine: the ticker adds it in its colour.
void ShowHostGameMessage(const BLWString& textId, float red, float green, float blue) {
  if (TRVInterface::gMessageTicker != nullptr) TRVInterface::gMessageTicker->AddMessage(textId, red, green, blue);
}

}  // namespace

namespace TRVInterface {

// Update asks this before it slides the objectives window, so the ticker does not move that window
// while one of these screens is open and awake.
bool IsResultScreenAwake() {
  for (const CTrvBaseWindow* screen : {gMissionSucceeded, gMissionFailed, static_cast<CTrvBaseWindow*>(gMedalReward)})
    if (screen != nullptr && screen->IsOpen() && !screen->IsSleeping()) return true;
  return false;
}

// Connects or disconnects both sources of messages: the actions, and the host's messages arriving
// through presentation events.
void InstallMessageTicker(bool on) {
  SetActionMessageTicker(on ? &gTrvActionTicker : nullptr);
  if (on) {
    presentation_events::SetGameMessageShow(&ShowHostGameMessage);
  } else if (presentation_events::GetGameMessageShow() == &ShowHostGameMessage) {
    // Reached only while the installed function is still this file's own, so another one set in
    // the meantime stays in place.
    presentation_events::SetGameMessageShow(nullptr);
  }
}

}  // namespace TRVInterface
