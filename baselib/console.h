// The console: the game's one text output channel. Every subsystem reports progress, warnings
// and errors by printing a line to the global console; lines printed with the Printf family also
// go to the log file. In the game the global console is a BLGameConsole, which stores nothing
// and has no display; the editor swaps in its console window (derived from BLConsole) and back.
//
// Message levels: the first character of a printed text gives its level ("?" error, "!" warning,
// ">" an entered command line, "&" and "|" two further levels); a text without one of them is
// plain information. The console stores and logs the text unchanged, level character included.
//
// Main thread only: all print operations share one formatting buffer and nothing is locked.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "baselib/blstring.h"

#if defined(__GNUC__)
#define BL_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define BL_PRINTF_FORMAT(fmt, args)
#endif

// Level characters of printed texts.
inline constexpr char kBLLevelError = '?';
inline constexpr char kBLLevelWarning = '!';
inline constexpr char kBLLevelCommand = '>';
inline constexpr char kBLLevelGreen = '&';
inline constexpr char kBLLevelCyan = '|';

enum class BLMessageLevel { Info, Error, Warning, Command, Green, Cyan };

// The level of a text by its first character; Info for null, empty or unmarked texts.
BLMessageLevel BLGetMessageLevel(const char* text);
// Screen colour (ARGB) of a level; 0 for Info, which a window draws in its normal text colour.
uint32_t BLGetMessageLevelColor(BLMessageLevel level);
// The text as a window draws it: without its level character, if it has one.
const char* BLStripMessageLevel(const char* text);

class BLConsole {
 public:
  static constexpr int kLineCount = 500;       // output lines kept; index 499 is the newest
  static constexpr int kHistorySize = 50;      // entered command lines kept
  static constexpr int kLineBufferSize = 2048; // longest formatted text; longer ones are cut

  BLConsole();
  virtual ~BLConsole();
  BLConsole(const BLConsole&) = delete;
  BLConsole& operator=(const BLConsole&) = delete;

  // The 500 output lines, oldest first. Never null; the array never changes size.
  virtual BLString* const* GetLines();
  // The same array; the console window reads its lines through this one.
  virtual BLString* const* GetLinesForDisplay();
  // The 50 history entries; the first GetHistoryCount() are in use.
  virtual BLString* const* GetHistory();
  virtual int GetHistoryCount() const;
  virtual void SetHistoryCount(int count);
  // History entry recalled into the input line; -1 means none.
  virtual int GetHistoryCursor() const;
  virtual void SetHistoryCursor(int cursor);
  // Scroll position of the display: index of the topmost line shown.
  virtual int GetFirstVisibleLine() const;
  virtual void SetFirstVisibleLine(int line);
  virtual void SetFlag(uint8_t flag);
  virtual uint8_t GetFlag() const;

  // Drops the oldest line and appends a copy of the text as the newest.
  virtual void AddLine(const BLString& text);
  // Records an entered command line: an entry equal to it (without regard to case) moves to the
  // end keeping its own letter case; otherwise the text is appended, dropping the oldest entry
  // when all 50 are in use.
  virtual void AddHistory(const BLString& text);
  virtual void* GetReserved();

  // Copies history count and cursor, all 500 lines and the used history entries of another
  // console, then redraws. Nothing happens for null or for this console itself.
  virtual void CopyFrom(BLConsole* other);
  // Empties all 500 lines; the history stays.
  virtual void Clear();

  // Formats and stores a line; not logged (console window only). A trailing line feed is kept.
  void Print(const char* format, ...) BL_PRINTF_FORMAT(2, 3);
  // Formats, drops one trailing line feed, writes the text to the log and stores it.
  void Printf(const char* format, ...) BL_PRINTF_FORMAT(2, 3);
  // Formats and writes to the log only.
  void LogPrintf(const char* format, ...) BL_PRINTF_FORMAT(2, 3);
  // The same three, only while s_debug is on.
  void DebugPrint(const char* format, ...) BL_PRINTF_FORMAT(2, 3);
  void DebugPrintf(const char* format, ...) BL_PRINTF_FORMAT(2, 3);
  void DebugLogPrintf(const char* format, ...) BL_PRINTF_FORMAT(2, 3);

  // The va_list forms behind the six operations above.
  virtual void PrintV(const char* format, va_list args) BL_PRINTF_FORMAT(2, 0);
  virtual void PrintfV(const char* format, va_list args) BL_PRINTF_FORMAT(2, 0);
  virtual void LogPrintfV(const char* format, va_list args) BL_PRINTF_FORMAT(2, 0);
  virtual void DebugPrintV(const char* format, va_list args) BL_PRINTF_FORMAT(2, 0);
  virtual void DebugPrintfV(const char* format, va_list args) BL_PRINTF_FORMAT(2, 0);
  virtual void DebugLogPrintfV(const char* format, va_list args) BL_PRINTF_FORMAT(2, 0);

  // Display operations: only a console with a window implements them.
  virtual void Redraw() = 0;
  // Replaces the input line's text and puts the cursor at its end.
  virtual void SetInputLine(const BLString& text) = 0;
  virtual BLString GetInputLine() = 0;
  // Moves firstVisibleLine up by n (not below 0), then redraws.
  virtual void ScrollUp(int n) = 0;
  // Moves firstVisibleLine down by n (not beyond 500 minus the visible rows), then redraws.
  virtual void ScrollDown(int n) = 0;
  virtual void InputHook(int value) = 0;
  // Shows the window and gives its input line the keyboard focus.
  virtual void Activate() = 0;

  // While set, printing does not redraw; clearing it redraws once.
  virtual void SetRedrawSuspended(bool suspended);
  bool IsRedrawSuspended() const { return mRedrawSuspended; }
  // Shows or hides a console window; the base does nothing.
  virtual void SetVisible(bool visible);
  virtual bool IsReservedA();
  virtual bool IsReservedB();

 protected:
  // Formats into the line buffer (cut at 2048 characters) and returns it.
  const char* FormatLine(const char* format, va_list args) BL_PRINTF_FORMAT(2, 0);

 private:
  BLString* mLines[kLineCount];
  BLString* mHistory[kHistorySize];
  int mHistoryCount = 0;
  int mHistoryCursor = -1;
  uint8_t mFlag = 1;
  bool mRedrawSuspended = false;
  int mFirstVisibleLine = 0;
  char mLineBuffer[kLineBufferSize + 1];
};

// The console of the game: it keeps no lines and has no display, so printed lines reach only
// the log.
class BLGameConsole : public BLConsole {
 public:
  BLGameConsole() = default;
  ~BLGameConsole() override = default;

  void AddLine(const BLString& text) override;
  void Redraw() override;
  void SetInputLine(const BLString& text) override;
  BLString GetInputLine() override;
  void ScrollUp(int n) override;
  void ScrollDown(int n) override;
  void InputHook(int value) override;
  void Activate() override;
};

// The global console, or null before the core start-up created one (and after shut-down).
BLConsole* BLGetConsole();
// Makes `console` the global console (null allowed). The caller keeps ownership: whoever
// replaces a console deletes the old one.
void BLSetConsole(BLConsole* console);
// On the main thread: writes the lines other threads printed since, in order (the frame loop
// calls it every frame). Elsewhere it does nothing.
void BLConsoleFlushPending();

// Print through the global console. Each formats into a buffer of 1024 bytes (the text is cut
// to 1023 characters) and hands the result to the console unchanged, so a per-cent sign in the
// result stays a per-cent sign. Without a global console nothing is printed. They may be called
// from any thread: the main thread (the one that installed the console) writes at once, after
// the lines that other threads printed before; those wait, in order, for the main thread's
// next print or BLConsoleFlushPending.
void BLConsolePrint(const char* format, ...) BL_PRINTF_FORMAT(1, 2);
void BLConsolePrintf(const char* format, ...) BL_PRINTF_FORMAT(1, 2);
void BLConsoleLogPrintf(const char* format, ...) BL_PRINTF_FORMAT(1, 2);
void BLConsoleDebugPrint(const char* format, ...) BL_PRINTF_FORMAT(1, 2);
void BLConsoleDebugPrintf(const char* format, ...) BL_PRINTF_FORMAT(1, 2);
void BLConsoleDebugLogPrintf(const char* format, ...) BL_PRINTF_FORMAT(1, 2);

// Where BLConsoleWriteText hands a text.
enum class BLTextTarget { kConsole, kConsoleAndLog, kLog };
// Hands an already formatted text to the global console unchanged and uncut, as Print (console
// only), Printf (console and log) or LogPrintf (log only) with "%s" would; the console's and the
// log's own line limits still apply there. The same thread rules as the print functions above.
void BLConsoleWriteText(BLTextTarget target, const char* text);

// Engine message reporters: print "?Vision fatal error: %s", "?Vision warning: %s" or
// "?Vision sysmsg: %s" with the engine's text through DebugPrintf; return 0.
int OnEngineFatalError(const char* text);
int OnEngineWarning(const char* text);
int OnEngineSysMessage(const char* text);
