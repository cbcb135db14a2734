// The mouse cursor and the highlight icons: what the session asks of the HUD to show the cursor
// (the GUI's pointer with its image, hotspot, mode, not-allowed mark and pulse), the GUI and
// minimap tests under the mouse and the unit info bar's hint text. The session's steps
// (Game::UpdateDirectionCursor every frame, Game::UpdateMouseCursor every tick,
// Game::ResetHighlightIcons on every selection change) live in session_cursor.cpp.
//
// The default HUD has no cursor (HasCursor false: the steps do nothing); the in-game HUD installs
// its own, tests install a recording fake. Main thread only.
#pragma once

#include <cstdint>

class ECommand;

namespace session_cursor {
// Cursor modes: plain, over a selectable unit (with its identifier), a command cursor.
inline constexpr int kModePlain = 0;
inline constexpr int kModeUnit = 1;
inline constexpr int kModeCommand = 3;
// The edge arrow pulses after the mouse scrolled this long at an edge.
inline constexpr float kDirectionPulseDelay = 1.5f;
// Icons come back this long after the selection changed; they fade in and out at this rate.
inline constexpr float kHighlightDelay = 1.5f;
inline constexpr float kHighlightFadeRate = 3.0f;
// Ticks between two rebuilds of the icons; the square around the look-at point they cover.
inline constexpr int32_t kHighlightRebuildTicks = 5;
inline constexpr float kHighlightSquare = 6000.0f;
// A rectangle drag counts once its corners lie this many pixels apart.
inline constexpr float kDragPixels = 2.0f;
inline constexpr const char* kDefaultCursor = "base:gui/icons/cursor/cursor_default01.dds";
inline constexpr const char* kPausedCursor = "base:gui/Icons/cursor/default.dds";
inline constexpr const char* kSendToCursor = "base:gui/icons/cursor/cur_sendto.dds";
inline constexpr const char* kSelectSingleCursor = "base:gui/Icons/cursor/cursor_selectionsingle01.dds";
inline constexpr const char* kSelectGroupCursor = "base:gui/Icons/cursor/cursor_selectiongroup01.dds";
inline constexpr const char* kSendTargetHint = "ID_TOOLTIP_SEND_TARGET";

// The edge arrow for the edge-scroll flags (0x1 right, 0x2 left, 0x4 forward, 0x8 back).
struct DirectionArrow {
  const char* image;
  int hotX;
  int hotY;
};
DirectionArrow GetDirectionArrow(uint8_t flags);
}  // namespace session_cursor

class SessionCursorHud {
 public:
  virtual ~SessionCursorHud() = default;
  // Whether the GUI has a cursor at all.
  virtual bool HasCursor() const { return false; }
  virtual bool IsMainMenuShown() const { return false; }
  // Shows the image with its hotspot; mode and unit identifier as in session_cursor (mode -1
  // keeps the mode the cursor has).
  virtual void SetImage(const char* image, int hotX, int hotY, int mode, int32_t unitId) {
    (void)image;
    (void)hotX;
    (void)hotY;
    (void)mode;
    (void)unitId;
  }
  // Only the mode changes (the image stays).
  virtual void SetMode(int mode, int32_t unitId) {
    (void)mode;
    (void)unitId;
  }
  // Whether modes other than 0 are shown (a match, or a mission that uses them).
  virtual void SetUsesModes(bool on) { (void)on; }
  virtual void SetNotAllowedMark(bool on) { (void)on; }
  virtual void SetPulse(bool on) { (void)on; }
  // The command popup menu's default and no-command images.
  virtual const char* GetPopupDefaultImage() const { return "base:gui/icons/cursor/cursor_default01.dds"; }
  virtual const char* GetPopupNoCommandImage() const { return "base:gui/icons/cursor/cursor_default01.dds"; }
  // The element under the mouse can be clicked (only asked while the mouse is over the GUI).
  virtual bool IsElementUnderMouseClickable() const { return false; }
  // The minimap window is shown and the mouse lies over its map.
  virtual bool IsMouseOverMinimap() const { return false; }
  // The navigator (the command panel's box) is shown.
  virtual bool IsNavigatorShown() const { return false; }
  // The unit info bar: the hint text by id, a command's hint, cleared; the object it shows.
  virtual void ShowHintText(const char* textId) { (void)textId; }
  virtual void ShowCommandHint(const ECommand& command) { (void)command; }
  virtual void ClearHintText() {}
  virtual void ClearInfoObject() {}
};
// The installed HUD (null restores the default).
void SetSessionCursorHud(SessionCursorHud* hud);
SessionCursorHud& GetSessionCursorHud();
