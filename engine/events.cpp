/*
 * Queues window and input events and dispatches them from one shared state. PumpMessages counts
 * the frame, lets the source append its events, adds quit requests from a signal or the frame
 * limit, and then drains the queue. Each event updates the key and mouse state before the
 * listeners see it. The signal handler touches nothing but a flag, which the next pump turns into
 * an event.
 */
#include "engine/events.h"

#include <algorithm>
#include <bitset>
#include <csignal>
#include <cstring>
#include <deque>
#include <vector>

namespace eng {

namespace {

// Of this type because a signal handler may write it while the program is interrupted at an
// arbitrary point.
volatile std::sig_atomic_t gQuitSignal = 0;

extern "C" void OnQuitSignal(int) { gQuitSignal = 1; }

struct SignalHandlers {
  bool installed = false;
  struct sigaction previousInt {};
  struct sigaction previousTerm {};
};

struct EventState {
  std::deque<Event> queue;
  std::vector<EventListener*> listeners;
  std::bitset<kScancodeCount> keys;
  int mouseX = 0, mouseY = 0;
  long frameLimit = 0;
  long frames = 0;
  EventSource* source = nullptr;
  SignalHandlers signals;
};

// Built on first use, so listeners can be added even while other static objects are being
// initialised.
EventState& State() {
  static EventState state;
  return state;
}

// A plain function, so that its address fits the callback parameter of EventSource::Poll.
void Append(const Event& event) { State().queue.push_back(event); }

void Track(const Event& event) {
  EventState& s = State();
  const auto code = static_cast<std::size_t>(event.scancode);
  switch (event.type) {
    case EventType::KeyDown:
      // A 16-bit scancode can exceed the bitset, and std::bitset::set throws for an index out of
      // range.
      if (code < kScancodeCount) s.keys.set(code);
      break;
    case EventType::KeyUp:
      if (code < kScancodeCount) s.keys.reset(code);
      break;
    case EventType::MouseMotion:
    case EventType::MouseButtonDown:
    case EventType::MouseButtonUp:
      s.mouseX = event.x;
      s.mouseY = event.y;
      break;
    case EventType::FocusLost:
      // Keys released while another window has the focus never report their release here.
      s.keys.reset();
      break;
    default:
      break;
  }
}

}  // namespace

Event Event::Key(Scancode code, bool down, std::uint16_t modifiers, bool repeat) {
  Event e;
  e.type = down ? EventType::KeyDown : EventType::KeyUp;
  e.scancode = code;
  e.modifiers = modifiers;
  e.repeat = repeat;
  return e;
}

Event Event::Text(const char* utf8) {
  Event e;
  e.type = EventType::TextInput;
  if (utf8) {
    // Cut at a character boundary so that the text stays valid UTF-8.
    std::size_t n = std::min(std::strlen(utf8), sizeof(e.text) - 1);
    // At most 31 bytes fit. If a three-byte character starts at byte 30, n = 31 points at a
    // continuation byte and steps back to 30, dropping that character whole.
    if (n < std::strlen(utf8))
      while (n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
    std::memcpy(e.text, utf8, n);
    e.text[n] = '\0';
  }
  return e;
}

Event Event::Motion(int x, int y, int dx, int dy) {
  Event e;
  e.type = EventType::MouseMotion;
  e.x = x;
  e.y = y;
  e.dx = dx;
  e.dy = dy;
  return e;
}

Event Event::Button(MouseButton button, bool down, int x, int y, int clicks) {
  Event e;
  e.type = down ? EventType::MouseButtonDown : EventType::MouseButtonUp;
  e.button = button;
  e.x = x;
  e.y = y;
  e.clicks = clicks;
  return e;
}

Event Event::Wheel(float wheelX, float wheelY) {
  Event e;
  e.type = EventType::MouseWheel;
  e.wheelX = wheelX;
  e.wheelY = wheelY;
  return e;
}

Event Event::Resize(int width, int height) {
  Event e;
  e.type = EventType::Resized;
  e.width = width;
  e.height = height;
  return e;
}

Event Event::Of(EventType type) {
  Event e;
  e.type = type;
  return e;
}

void AddEventListener(EventListener* listener) {
  auto& listeners = State().listeners;
  if (listener && std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
    listeners.push_back(listener);
}

void RemoveEventListener(EventListener* listener) {
  auto& listeners = State().listeners;
  listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

void PostEvent(const Event& event) { Append(event); }

bool PumpMessages() {
  EventState& s = State();
  ++s.frames;
  // Events posted since the last pump are already queued and thus come before the ones polled
  // here.
  if (s.source) s.source->Poll(&Append);
  if (gQuitSignal) {
    // Clearing the flag makes one quit request out of however many signals arrived since the last
    // pump.
    gQuitSignal = 0;
    s.queue.push_back(Event::Of(EventType::Quit));
  }
  // With a limit of 3, the third call appends the quit behind that frame's other events, so they
  // are still dispatched first.
  if (s.frameLimit > 0 && s.frames >= s.frameLimit) s.queue.push_back(Event::Of(EventType::Quit));
  while (!s.queue.empty()) {
    // Copied because pop_front destroys the element. Listeners may also post events here, and
    // these are dispatched in the same pump unless a quit comes first.
    const Event event = s.queue.front();
    s.queue.pop_front();
    // Runs before the listeners so that IsKeyDown and GetMousePosition already reflect the event
    // inside OnEvent.
    Track(event);
    // A listener may remove itself or others while it is called; work on a copy.
    const std::vector<EventListener*> listeners = s.listeners;
    for (EventListener* listener : listeners)
      if (std::find(s.listeners.begin(), s.listeners.end(), listener) != s.listeners.end())
        listener->OnEvent(event);
    // Checked after the loop, so the listeners receive the quit event too.
    if (event.type == EventType::Quit) return false;
  }
  return true;
}

bool IsKeyDown(Scancode code) {
  const auto index = static_cast<std::size_t>(code);
  return index < kScancodeCount && State().keys.test(index);
}

void GetMousePosition(int& x, int& y) {
  x = State().mouseX;
  y = State().mouseY;
}

void ResetInputState() { State().keys.reset(); }

void SetFrameLimit(long frames) {
  EventState& s = State();
  // Negative limits count as 0, meaning no limit.
  s.frameLimit = frames > 0 ? frames : 0;
  s.frames = 0;
}

long GetPumpedFrames() { return State().frames; }

void InstallQuitSignalHandlers() {
  SignalHandlers& h = State().signals;
  // A second installation would save OnQuitSignal as the previous handler, and the original one
  // could no longer be restored.
  if (h.installed) return;
  struct sigaction action {};
  action.sa_handler = &OnQuitSignal;
  sigemptyset(&action.sa_mask);
  // Lets interrupted system calls that support it resume instead of failing with EINTR.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, &h.previousInt);
  sigaction(SIGTERM, &action, &h.previousTerm);
  h.installed = true;
}

void RemoveQuitSignalHandlers() {
  SignalHandlers& h = State().signals;
  if (!h.installed) return;
  sigaction(SIGINT, &h.previousInt, nullptr);
  sigaction(SIGTERM, &h.previousTerm, nullptr);
  h.installed = false;
}

// Listeners, the event source, the installed signal handlers and the frame limit stay; the limit
// counts again from zero.
void ClearEvents() {
  EventState& s = State();
  s.queue.clear();
  s.keys.reset();
  s.mouseX = s.mouseY = 0;
  s.frames = 0;
  gQuitSignal = 0;
}

// The source is borrowed and must be replaced or set to null before it is destroyed, as each pump
// polls it. With null, only posted events and quit requests arrive.
void SetEventSource(EventSource* source) { State().source = source; }

}  // namespace eng
