// The input back end on the engine's window events. Keys are told apart by their position on
// the keyboard (the engine's scancodes), whatever layout the system uses; each position carries
// the name of the key at that place on a German keyboard (so the key left of "1" is "\", the key
// right of "0" is "ß", and "Z" sits between "T" and "U"). Bindings therefore stay with the
// position. Typed text is what the system's layout produces: the engine's text events.
//
// The keys' changes are seen in the order they came; each poll of the keyboard sees a key change
// at most once, and a modifier (Shift, Ctrl, Alt) let go after another key changed in the same
// poll waits for the next, so that the other key is seen with the modifier still held. A tool
// typing "shift+2" (Shift down, 2 down, 2 up, Shift up, all at once) is seen over three polls: 2
// goes down with Shift, 2 is let go while Shift is still held, as a player's slower fingers do,
// then Shift goes. A modifier pressed again right after its release, which still waits, stays
// held.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <deque>
#include <string>

#include "engine/events.h"
#include "input/backend.h"

class EngineInputBackend : public InputBackend, private eng::EventListener {
 public:
  EngineInputBackend() = default;
  ~EngineInputBackend() override;

  bool Init() override;
  void DeInit() override;
  bool IsInitialized() const override { return mInitialized; }

  bool IsKeyDown(int keyCode) const override;
  bool WasKeyPressed(int keyCode) const override;
  void KeyboardPolled() override;

  void GetCursorPosition(int& x, int& y) const override {
    x = mCursorX;
    y = mCursorY;
  }
  // The window reports no pointer position before the pointer's first motion or click in it.
  bool IsCursorKnown() const override { return mCursorKnown; }
  void TakeMouseMotion(int& dx, int& dy, float& wheel) override;

  uint32_t GetTickCount() const override;

  // The engine's text events carry what the player's keyboard layout typed.
  bool HasTypedText() const override { return true; }
  void TakeTypedText(std::u16string& text) override;

  // Typed text kept for the keyboard at most; more is dropped until it polls.
  static constexpr std::size_t kMaxTypedText = 256;

  // The game's key code of a scancode, or -1 for keys the game does not know.
  static int KeyCodeOf(eng::Scancode code);

  // Key changes that wait for a later poll at most; when more come, the oldest is taken at once.
  static constexpr std::size_t kMaxWaitingKeys = 64;

 private:
  struct KeyChange {
    eng::Scancode code;
    bool down;
  };
  void OnEvent(const eng::Event& event) override;
  // Whether the change may still be seen by the coming poll.
  static bool IsModifier(eng::Scancode code);
  bool FitsThisPoll(const KeyChange& change) const;
  void Apply(const KeyChange& change);

  bool mInitialized = false;
  std::bitset<eng::kScancodeCount> mScancodeDown;
  std::bitset<eng::kScancodeCount> mChangedThisPoll;
  bool mKeyChangedThisPoll = false;  // a key other than a modifier went down or up
  std::deque<KeyChange> mWaitingKeys;
  std::array<bool, 256> mTapped{};  // went down since the keyboard's last poll
  int mCursorX = 0;
  int mCursorY = 0;
  bool mCursorKnown = false;
  int mMotionX = 0;
  int mMotionY = 0;
  float mWheel = 0.0f;
  std::u16string mTyped;
};
