/*
 * Collects the program's text output: printed text is formatted, given to the installed console
 * and, for some kinds, written to the log. The global print functions end in Emit, which delivers
 * at once on the main thread and queues the line under gPendingLock on any other. Delivery goes
 * through the console's variadic methods to the virtual V forms, which share mLineBuffer and end
 * in AddLine, BLLogWriteText or both. BLSetConsole must run first, because it installs the console
 * and makes its caller the main thread.
 */
#include "baselib/console.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "baselib/command.h"
#include "baselib/cvar.h"
#include "baselib/error.h"
#include "baselib/log.h"
#include "baselib/ringbuffer.h"

namespace {

// Constant initialisation sets this to null before dynamic initialisers run, so a static object
// that prints during start-up finds no console instead of an unset pointer.
constinit std::atomic<BLConsole*> gConsole{nullptr};

BLString* NewLine() {
  BLString* line = new (std::nothrow) BLString();
  if (line == nullptr) BLThrowOutOfMemory(__FILE__, __LINE__);
  return line;
}

// Prints the whole argument text unchanged.
bool CmdEcho(const BLString& args) {
  if (BLGetConsole() != nullptr) BLConsolePrint("%s", args.GetText());
  return true;
}

bool CmdClear(const BLString& /*args*/) {
  if (BLConsole* console = BLGetConsole()) console->Clear();
  return true;
}

// Warnings of the ring buffers go to the console (or to standard error while there is none).
void PrintRingBufferWarning(const char* line) {
  if (gConsole.load() != nullptr) {
    BLConsolePrintf("%s", line);
  } else {
    std::fprintf(stderr, "%s\n", line);
  }
}

struct WarningPrinterInstaller {
  WarningPrinterInstaller() { BLSetRingBufferWarning(PrintRingBufferWarning); }
};
const WarningPrinterInstaller gWarningPrinterInstaller;

BLConsoleCommand gCmdClear("clear", CmdClear);
BLConsoleCommand gCmdEcho("echo", CmdEcho);

}  // namespace

BLMessageLevel BLGetMessageLevel(const char* text) {
  if (text == nullptr) return BLMessageLevel::Info;
  switch (text[0]) {
    case kBLLevelError: return BLMessageLevel::Error;
    case kBLLevelWarning: return BLMessageLevel::Warning;
    case kBLLevelCommand: return BLMessageLevel::Command;
    case kBLLevelGreen: return BLMessageLevel::Green;
    case kBLLevelCyan: return BLMessageLevel::Cyan;
    default: return BLMessageLevel::Info;
  }
}

uint32_t BLGetMessageLevelColor(BLMessageLevel level) {
  switch (level) {
    case BLMessageLevel::Error: return 0xFFFF0000u;
    case BLMessageLevel::Warning: return 0xFFFFFF00u;
    case BLMessageLevel::Command: return 0xFF00FF80u;
    case BLMessageLevel::Green: return 0xFF00FF00u;
    case BLMessageLevel::Cyan: return 0xFF00FFFFu;
    case BLMessageLevel::Info: break;
  }
  return 0;
}

const char* BLStripMessageLevel(const char* text) {
  if (text == nullptr) return "";
  // The result points into the given text and lives only as long as it does. One character at most
  // is skipped: "?!x" becomes "!x".
  return BLGetMessageLevel(text) == BLMessageLevel::Info ? text : text + 1;
}

// ---------------------------------------------------------------------------------------------
// BLConsole

BLConsole::BLConsole() {
  // All slots are null before the first allocation. If one fails, the destructor does not run for
  // the half-built object, so the catch block deletes every slot, and deleting a null one does
  // nothing.
  std::fill(std::begin(mLines), std::end(mLines), nullptr);
  std::fill(std::begin(mHistory), std::end(mHistory), nullptr);
  mLineBuffer[0] = '\0';
  try {
    for (BLString*& line : mLines) line = NewLine();
    for (BLString*& entry : mHistory) entry = NewLine();
  } catch (...) {
    for (BLString* line : mLines) delete line;
    for (BLString* entry : mHistory) delete entry;
    throw;
  }
}

BLConsole::~BLConsole() {
  for (BLString* line : mLines) delete line;
  for (BLString* entry : mHistory) delete entry;
  // The global pointer is cleared only if it still names this console, so deleting an old console
  // after its replacement was installed leaves the new one in place. On a mismatch the exchange
  // writes the value it found into self, hence the local copy.
  BLConsole* self = this;
  gConsole.compare_exchange_strong(self, nullptr);
}

BLString* const* BLConsole::GetLines() { return mLines; }
BLString* const* BLConsole::GetLinesForDisplay() { return mLines; }
BLString* const* BLConsole::GetHistory() { return mHistory; }
int BLConsole::GetHistoryCount() const { return mHistoryCount; }
// AddHistory and CopyFrom index mHistory up to this count without a check, so the clamp keeps them
// inside the array: 70 becomes 50 and -3 becomes 0.
void BLConsole::SetHistoryCount(int count) { mHistoryCount = std::clamp(count, 0, kHistorySize); }
int BLConsole::GetHistoryCursor() const { return mHistoryCursor; }
void BLConsole::SetHistoryCursor(int cursor) { mHistoryCursor = cursor; }
int BLConsole::GetFirstVisibleLine() const { return mFirstVisibleLine; }
void BLConsole::SetFirstVisibleLine(int line) { mFirstVisibleLine = line; }
void BLConsole::SetFlag(uint8_t flag) { mFlag = flag; }
uint8_t BLConsole::GetFlag() const { return mFlag; }
void* BLConsole::GetReserved() { return nullptr; }
bool BLConsole::IsReservedA() { return false; }
bool BLConsole::IsReservedB() { return false; }
void BLConsole::SetVisible(bool /*visible*/) {}

void BLConsole::AddLine(const BLString& text) {
  // The oldest string object is reused for the newest line.
  BLString* oldest = mLines[0];
  // Slots 1 to 499 move to 0 to 498; the ranges overlap, so memmove is needed. Only pointers move,
  // and the string saved above fills the gap at 499.
  std::memmove(&mLines[0], &mLines[1], sizeof(mLines[0]) * (kLineCount - 1));
  mLines[kLineCount - 1] = oldest;
  *oldest = text;
}

void BLConsole::AddHistory(const BLString& text) {
  for (int i = 0; i < mHistoryCount; ++i) {
    if (*mHistory[i] != text) continue;
    if (i == mHistoryCount - 1) return;
    BLString* entry = mHistory[i];
    // Closes the gap at i and leaves the last used slot free for the entry. With a, b, c and a new
    // "a", i is 0, two pointers move and the order becomes b, c, a.
    std::memmove(&mHistory[i], &mHistory[i + 1], sizeof(mHistory[0]) * (mHistoryCount - 1 - i));
    mHistory[mHistoryCount - 1] = entry;
    return;
  }
  if (mHistoryCount < kHistorySize) {
    *mHistory[mHistoryCount++] = text;
    return;
  }
  BLString* oldest = mHistory[0];
  std::memmove(&mHistory[0], &mHistory[1], sizeof(mHistory[0]) * (kHistorySize - 1));
  mHistory[kHistorySize - 1] = oldest;
  *oldest = text;
}

void BLConsole::CopyFrom(BLConsole* other) {
  if (other == nullptr || other == this) return;
  // The count comes first because the history loop below runs to this console's own, clamped
  // count. Strings are copied into the existing objects, so the two consoles share none; the flag
  // and the scroll position are left alone.
  SetHistoryCount(other->GetHistoryCount());
  mHistoryCursor = other->GetHistoryCursor();
  BLString* const* lines = other->GetLines();
  for (int i = 0; i < kLineCount; ++i) *mLines[i] = *lines[i];
  BLString* const* history = other->GetHistory();
  for (int i = 0; i < mHistoryCount; ++i) *mHistory[i] = *history[i];
  Redraw();
}

void BLConsole::Clear() {
  // The string objects stay, since AddLine and the readers of GetLines expect no slot to be null.
  for (BLString* line : mLines) *line = "";
}

// Returns the shared line buffer, so the text holds only until the next call. Text beyond 2048
// characters is cut by vsnprintf, a null format counts as empty, and a formatting error gives an
// empty text.
const char* BLConsole::FormatLine(const char* format, va_list args) {
  if (format == nullptr) format = "";
  const int written = std::vsnprintf(mLineBuffer, sizeof(mLineBuffer), format, args);
  if (written < 0) mLineBuffer[0] = '\0';
  return mLineBuffer;
}

void BLConsole::Print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  PrintV(format, args);
  va_end(args);
}

void BLConsole::Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  PrintfV(format, args);
  va_end(args);
}

void BLConsole::LogPrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  LogPrintfV(format, args);
  va_end(args);
}

void BLConsole::DebugPrint(const char* format, ...) {
  va_list args;
  va_start(args, format);
  DebugPrintV(format, args);
  va_end(args);
}

void BLConsole::DebugPrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  DebugPrintfV(format, args);
  va_end(args);
}

void BLConsole::DebugLogPrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  DebugLogPrintfV(format, args);
  va_end(args);
}

void BLConsole::PrintV(const char* format, va_list args) {
  AddLine(BLString(FormatLine(format, args)));
  if (!mRedrawSuspended) Redraw();
}

void BLConsole::PrintfV(const char* format, va_list args) {
  FormatLine(format, args);
  const size_t length = std::strlen(mLineBuffer);
  // Stored lines need no line feed, and just one is dropped: "done\n\n" is logged and stored as
  // "done\n".
  if (length > 0 && mLineBuffer[length - 1] == '\n') mLineBuffer[length - 1] = '\0';
  BLLogWriteText(mLineBuffer);
  AddLine(BLString(mLineBuffer));
  if (!mRedrawSuspended) Redraw();
}

void BLConsole::LogPrintfV(const char* format, va_list args) { BLLogWriteText(FormatLine(format, args)); }

void BLConsole::DebugPrintV(const char* format, va_list args) {
  // The variable is read at the moment of delivery, so a line queued by another thread while
  // s_debug was on is still dropped if it is off by then.
  if (s_debug.GetBool()) PrintV(format, args);
}

void BLConsole::DebugPrintfV(const char* format, va_list args) {
  if (s_debug.GetBool()) PrintfV(format, args);
}

void BLConsole::DebugLogPrintfV(const char* format, va_list args) {
  if (s_debug.GetBool()) LogPrintfV(format, args);
}

void BLConsole::SetRedrawSuspended(bool suspended) {
  mRedrawSuspended = suspended;
  // Suspension is a flag and not a counter: the first call with false ends it and redraws, however
  // many calls with true came before.
  if (!suspended) Redraw();
}

// ---------------------------------------------------------------------------------------------
// BLGameConsole

void BLGameConsole::AddLine(const BLString& /*text*/) {}
void BLGameConsole::Redraw() {}
void BLGameConsole::SetInputLine(const BLString& /*text*/) {}
BLString BLGameConsole::GetInputLine() { return BLString(); }
void BLGameConsole::ScrollUp(int /*n*/) {}
void BLGameConsole::ScrollDown(int /*n*/) {}
void BLGameConsole::InputHook(int /*value*/) {}
void BLGameConsole::Activate() {}

// ---------------------------------------------------------------------------------------------
// The global console and its print functions

BLConsole* BLGetConsole() { return gConsole.load(std::memory_order_acquire); }

namespace {

// Which console operation a queued line goes to.
enum class PrintKind { kPrint, kPrintf, kLogPrintf, kDebugPrint, kDebugPrintf, kDebugLogPrintf };

// Holds its own copy of the text, because the printing thread's buffer may be gone by the time the
// line is delivered.
struct PendingLine {
  PrintKind kind;
  std::string text;
};

// Lines printed on other threads wait here until the main thread (the one that installed the
// console) writes them, in the order they were printed: the console's lines, its line buffer
// and the log file are only ever touched by the main thread.
std::mutex gPendingLock;
std::vector<PendingLine> gPending;  // guarded by gPendingLock
// Until BLSetConsole stores an id, this is the id of no thread, and BLConsoleFlushPending does
// nothing on any thread.
std::thread::id gMainThread;        // guarded by gPendingLock

constexpr int kPrintBufferSize = 1024;

// The text travels as an argument of "%s", never as the format, so per-cent signs in it are not
// interpreted a second time.
void Deliver(BLConsole* console, PrintKind kind, const char* text) {
  switch (kind) {
    case PrintKind::kPrint: console->Print("%s", text); break;
    case PrintKind::kPrintf: console->Printf("%s", text); break;
    case PrintKind::kLogPrintf: console->LogPrintf("%s", text); break;
    case PrintKind::kDebugPrint: console->DebugPrint("%s", text); break;
    case PrintKind::kDebugPrintf: console->DebugPrintf("%s", text); break;
    case PrintKind::kDebugLogPrintf: console->DebugLogPrintf("%s", text); break;
  }
}

// Hands the text to the console on the main thread, or queues it on any other.
void Emit(PrintKind kind, const char* text) {
  if (BLGetConsole() == nullptr) return;
  {
    // The guard covers only the thread test and the queue. It must end before the flush below,
    // which locks the same non-recursive mutex and would otherwise deadlock.
    std::lock_guard<std::mutex> guard(gPendingLock);
    if (std::this_thread::get_id() != gMainThread) {
      gPending.push_back(PendingLine{kind, std::string(text)});
      return;
    }
  }
  BLConsoleFlushPending();
  if (BLConsole* console = BLGetConsole()) Deliver(console, kind, text);
}

[[gnu::format(printf, 2, 0)]] void EmitFormatted(PrintKind kind, const char* format, va_list args) {
  if (BLGetConsole() == nullptr) return;
  char buffer[kPrintBufferSize];
  if (format == nullptr) format = "";
  if (std::vsnprintf(buffer, sizeof(buffer), format, args) < 0) buffer[0] = '\0';
  Emit(kind, buffer);
}

}  // namespace

void BLSetConsole(BLConsole* console) {
  // Lines still waiting go to the console they were printed for.
  BLConsoleFlushPending();
  {
    std::lock_guard<std::mutex> guard(gPendingLock);
    if (console != nullptr) gMainThread = std::this_thread::get_id();
  }
  // The release store pairs with the acquire load in BLGetConsole, so a thread that sees the
  // pointer also sees the fully constructed console.
  gConsole.store(console, std::memory_order_release);
}

void BLConsoleFlushPending() {
  std::vector<PendingLine> lines;
  {
    std::lock_guard<std::mutex> guard(gPendingLock);
    if (std::this_thread::get_id() != gMainThread || gPending.empty()) return;
    // Taking the whole queue by swap keeps the lock short, and delivery runs after it is released,
    // so console code that prints again can take the lock.
    lines.swap(gPending);
  }
  BLConsole* console = BLGetConsole();
  if (console == nullptr) return;
  for (const PendingLine& line : lines) Deliver(console, line.kind, line.text.c_str());
}

#define BL_GLOBAL_PRINT(function, kind)        \
  void function(const char* format, ...) {     \
    va_list args;                              \
    va_start(args, format);                    \
    EmitFormatted(PrintKind::kind, format, args); \
    va_end(args);                              \
  }

BL_GLOBAL_PRINT(BLConsolePrint, kPrint)
BL_GLOBAL_PRINT(BLConsolePrintf, kPrintf)
BL_GLOBAL_PRINT(BLConsoleLogPrintf, kLogPrintf)
BL_GLOBAL_PRINT(BLConsoleDebugPrint, kDebugPrint)
BL_GLOBAL_PRINT(BLConsoleDebugPrintf, kDebugPrintf)
BL_GLOBAL_PRINT(BLConsoleDebugLogPrintf, kDebugLogPrintf)

#undef BL_GLOBAL_PRINT

void BLConsoleWriteText(BLTextTarget target, const char* text) {
  if (text == nullptr) text = "";
  switch (target) {
    case BLTextTarget::kConsole: Emit(PrintKind::kPrint, text); break;
    case BLTextTarget::kConsoleAndLog: Emit(PrintKind::kPrintf, text); break;
    case BLTextTarget::kLog: Emit(PrintKind::kLogPrintf, text); break;
  }
}

int OnEngineFatalError(const char* text) {
  const std::string line = std::string("?Vision fatal error: ") + (text != nullptr ? text : "");
  Emit(PrintKind::kDebugPrintf, line.c_str());
  return 0;
}

// All three reporters put "?" first, so BLGetMessageLevel rates warnings and system messages as
// Error too. The line is built in a std::string and given to Emit directly, so the 1024-byte
// buffer does not cut it.
int OnEngineWarning(const char* text) {
  const std::string line = std::string("?Vision warning: ") + (text != nullptr ? text : "");
  Emit(PrintKind::kDebugPrintf, line.c_str());
  return 0;
}

int OnEngineSysMessage(const char* text) {
  const std::string line = std::string("?Vision sysmsg: ") + (text != nullptr ? text : "");
  Emit(PrintKind::kDebugPrintf, line.c_str());
  return 0;
}
