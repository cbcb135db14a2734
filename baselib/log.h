// The log file: every line printed with the console's logging operations and every error report,
// one line per message, in the order they were produced. The file is named by the console
// variable fs_logfile, read at every write; while it is empty nothing is written. The first
// instance deletes the file it names, so every run of the program starts a new log.
//
// The file is kept open between lines and flushed after each one, so every line written is on
// disk even when the program ends abruptly. A change of fs_logfile switches to the new file.
//
// Main thread only.
#pragma once

#include <cstdarg>
#include <cstdio>

#include "baselib/blstring.h"
#include "baselib/console.h"

class BLLog {
 public:
  // Longest line written; longer messages are cut.
  static constexpr int kMaxLine = 1023;

  // The one log, created on first use. Null only while the program exits after the exit guard
  // deleted it (lines written then are dropped).
  static BLLog* Instance();
  // Deletes the log (core shut-down). A later Instance starts a new one.
  static void DestroyInstance();

  // Appends one formatted line (cut to 1023 characters) and a line feed.
  void Write(const char* format, ...) BL_PRINTF_FORMAT(2, 3);
  void WriteV(const char* format, va_list args) BL_PRINTF_FORMAT(2, 0);

  virtual ~BLLog();

 private:
  friend void BLLogWriteText(const char* text);
  BLLog();
  void WriteText(const char* text);

  std::FILE* mFile = nullptr;
  BLWString mOpenName;  // the name mFile was opened with
  char mBuffer[kMaxLine + 1];
};

// Writes a text as one log line, unchanged (no formatting); nothing when there is no log.
void BLLogWriteText(const char* text);
