#include "baselib/error.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/heap.h"

namespace {

const char kUnknown[] = "UNKNOWN";

std::atomic<BLErrorReportFn> gReport{nullptr};

// Copies a text to the engine heap. Null gives null, and so does an exhausted heap: the error
// is then reported with "UNKNOWN" rather than crashing while it reports a failed allocation.
char* CopyText(const char* text) {
  if (text == nullptr) return nullptr;
  const std::size_t size = std::strlen(text) + 1;
  char* copy = static_cast<char*>(eng::HeapAlloc(size));
  if (copy != nullptr) std::memcpy(copy, text, size);
  return copy;
}

// Copies a text, falling back to "UNKNOWN" for null or a failed copy.
char* CopyOrUnknown(const char* text) {
  char* copy = CopyText(text);
  return copy != nullptr ? copy : CopyText(kUnknown);
}

void Report(const char* line) {
  BLErrorReportFn report = gReport.load();
  if (report != nullptr) {
    report(line);
  } else {
    std::fprintf(stderr, "%s\n", line);
    std::fflush(stderr);
  }
}

// True when a debugger (a tracer) is attached to this process.
bool DebuggerAttached() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return false;
  char line[256];
  bool attached = false;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::strncmp(line, "TracerPid:", 10) == 0) {
      attached = std::atoi(line + 10) != 0;
      break;
    }
  }
  std::fclose(status);
  return attached;
}

}  // namespace

void BLSetErrorReport(BLErrorReportFn report) { gReport.store(report); }

BLError::BLError(const char* message, int code, const char* file, int line)
    : mMessage(CopyOrUnknown(message)), mCode(code), mFile(CopyOrUnknown(file)), mLine(line) {
  char text[1024];
  std::snprintf(text, sizeof text, "*** EXCEPTION %x at %s (%i): %s", static_cast<unsigned>(mCode),
                GetFile(), mLine, GetMessage());
  Report(text);
  // Stop in the debugger when one is attached; without one there is nothing to break into and
  // the exception itself ends the program.
  if (DebuggerAttached()) std::raise(SIGTRAP);
}

BLError::BLError(const BLError& other)
    : mMessage(CopyOrUnknown(other.mMessage)),
      mCode(other.mCode),
      mFile(CopyOrUnknown(other.mFile)),
      mLine(other.mLine) {}

BLError& BLError::operator=(const BLError& other) {
  if (this != &other) {
    char* message = CopyOrUnknown(other.mMessage);
    char* file = CopyOrUnknown(other.mFile);
    eng::HeapFree(mMessage);
    eng::HeapFree(mFile);
    mMessage = message;
    mFile = file;
    mCode = other.mCode;
    mLine = other.mLine;
  }
  return *this;
}

BLError::~BLError() {
  eng::HeapFree(mMessage);
  eng::HeapFree(mFile);
}

const char* BLError::GetMessage() const { return mMessage != nullptr ? mMessage : kUnknown; }
const char* BLError::GetFile() const { return mFile != nullptr ? mFile : kUnknown; }

void BLThrowError(const char* message, int code, const char* file, int line) {
  throw BLError(message, code, file, line);
}

void BLThrowOutOfMemory(const char* file, int line) {
  BLThrowError("Out of memory", kBLErrorOutOfMemory, file, line);
}

void BLThrowInvalidArraySize(const char* file, int line) {
  BLThrowError("Invalid array size", kBLErrorInvalidArraySize, file, line);
}
