#include "baselib/log.h"

#include <cstdio>
#include <mutex>
#include <new>
#include <string>

#include "baselib/checked_number.h"
#include "baselib/cvar.h"
#include "baselib/error.h"
#include "baselib/fsnative.h"

namespace {

constinit BLLog* gLog = nullptr;
// Set once the exit guard has run: from then on no new log is started, so a line printed late
// during program exit cannot wipe the finished log.
constinit bool gLogExited = false;
// One writer at a time: error reports may come from any thread.
std::recursive_mutex gLogLock;

struct LogExitGuard {
  LogExitGuard() = default;
  LogExitGuard(const LogExitGuard&) = delete;
  LogExitGuard& operator=(const LogExitGuard&) = delete;
  ~LogExitGuard() {
    BLLog::DestroyInstance();
    gLogExited = true;
  }
};

// Error reports go to the log once it has a file name, else to standard error, so that they are
// never lost.
void ReportError(const char* line) {
  BLLog* log = fs_logfile.GetWString().IsEmpty() ? nullptr : BLLog::Instance();
  if (log != nullptr) {
    BLLogWriteText(line);
  } else {
    std::fprintf(stderr, "%s\n", line);
  }
}

struct ErrorReportInstaller {
  ErrorReportInstaller() { BLSetErrorReport(ReportError); }
};
const ErrorReportInstaller gErrorReportInstaller;

}  // namespace

BLLog* BLLog::Instance() {
  if (gLog == nullptr && !gLogExited) {
    static LogExitGuard guard;
    gLog = new (std::nothrow) BLLog();
  }
  return gLog;
}

void BLLog::DestroyInstance() {
  BLLog* log = gLog;
  gLog = nullptr;
  delete log;
}

BLLog::BLLog() {
  mBuffer[0] = '\0';
  // Every run starts a new log.
  const BLWString& name = fs_logfile.GetWString();
  if (!name.IsEmpty()) std::remove(FSUtf8FromWide(name.GetText()).c_str());
}

BLLog::~BLLog() {
  if (mFile != nullptr) std::fclose(mFile);
}

void BLLog::Write(const char* format, ...) {
  va_list args;
  va_start(args, format);
  WriteV(format, args);
  va_end(args);
}

void BLLog::WriteV(const char* format, va_list args) {
  std::lock_guard<std::recursive_mutex> guard(gLogLock);
  if (fs_logfile.GetWString().IsEmpty()) return;
  if (format == nullptr) format = "";
  if (std::vsnprintf(mBuffer, sizeof(mBuffer), format, args) < 0) mBuffer[0] = '\0';
  WriteText(mBuffer);
}

void BLLog::WriteText(const char* text) {
  std::lock_guard<std::recursive_mutex> guard(gLogLock);
  const BLWString& name = fs_logfile.GetWString();
  if (name.IsEmpty()) return;
  // File names are compared exactly: on this system case matters.
  const size_t length = static_cast<size_t>(name.GetLength());
  if (mFile == nullptr || static_cast<size_t>(mOpenName.GetLength()) != length ||
      std::char_traits<char16_t>::compare(mOpenName.GetText(), name.GetText(), length) != 0) {
    if (mFile != nullptr) std::fclose(mFile);
    mOpenName = name;
    mFile = std::fopen(FSUtf8FromWide(name.GetText()).c_str(), "a");
    if (mFile == nullptr) return;
  }
  // One line of at most kMaxLine characters, then the line end. Names and texts from damaged
  // files may hold control characters: they are written escaped, so every entry stays one line.
  // Line feeds the caller put at the very end are its own line ends and are kept as they are.
  if (BLNeedsLogEscape(text)) {
    std::string body(text);
    size_t ends = 0;
    while (ends < body.size() && body[body.size() - 1 - ends] == '\n') ++ends;
    body.resize(body.size() - ends);
    BLString safe = BLLogSafe(body.c_str());
    std::string line(safe.GetText());
    line.append(ends, '\n');
    std::fprintf(mFile, "%.*s\n", kMaxLine, line.c_str());
  } else {
    std::fprintf(mFile, "%.*s\n", kMaxLine, text);
  }
  std::fflush(mFile);
}

void BLLogWriteText(const char* text) {
  if (BLLog* log = BLLog::Instance()) log->WriteText(text != nullptr ? text : "");
}
