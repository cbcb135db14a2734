// BLError: the one exception type of the game's own code. It is raised only when an
// allocation fails ("Out of memory", code 1) or an array is given a negative size
// ("Invalid array size", code 2). Constructing one writes the report line
// "*** EXCEPTION %x at %s (%i): %s" to the error report (the log), so the cause is on
// record before the exception leaves the program.
#pragma once

// Codes carried by BLError.
inline constexpr int kBLErrorOutOfMemory = 1;
inline constexpr int kBLErrorInvalidArraySize = 2;

class BLError {
 public:
  // Copies both texts (null becomes "UNKNOWN"), stores code and line, writes the report line
  // and breaks into an attached debugger.
  BLError(const char* message, int code, const char* file, int line);
  BLError(const BLError& other);
  BLError& operator=(const BLError& other);
  ~BLError();

  const char* GetMessage() const;
  int GetCode() const { return mCode; }
  const char* GetFile() const;
  int GetLine() const { return mLine; }

 private:
  char* mMessage;
  int mCode;
  char* mFile;
  int mLine;
};

// Receives each report line (without line end). The log installs its writer here; until
// then, and after BLSetErrorReport(nullptr), lines go to standard error.
using BLErrorReportFn = void (*)(const char* line);
void BLSetErrorReport(BLErrorReportFn report);

// Raise points: build the error (which reports it) and throw it by value.
[[noreturn]] void BLThrowError(const char* message, int code, const char* file, int line);
[[noreturn]] void BLThrowOutOfMemory(const char* file, int line);        // "Out of memory", 1
[[noreturn]] void BLThrowInvalidArraySize(const char* file, int line);   // "Invalid array size", 2
