/*
 * Gives callers plain functions for prefixed messages, console variables by name and command
 * lines. A printer builds its whole line first and then passes it to BLConsoleWriteText or the
 * log; a setter looks the variable up and sends an unknown name to the manager's Set for the
 * report.
 */
#include "baselib/console_services.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <thread>

#include "baselib/command.h"
#include "baselib/cvar.h"
#include "baselib/log.h"

namespace {

// The level character followed by the whole formatted message (no length limit).
[[gnu::format(printf, 2, 0)]] std::string FormatServiceLine(char level, const char* format, va_list args) {
  std::string line(1, level);
  if (format == nullptr) return line;
  // Measuring uses up a va_list, so it works on a copy and args stays fresh for the second pass.
  va_list measure;
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length <= 0) return line;
  // Makes room for the level character and the message; the closing zero of vsnprintf lands on the
  // string's own terminator. For "!" and "x=5", length is 3, the size is 4 and the text is "!x=5".
  line.resize(static_cast<size_t>(length) + 1);
  std::vsnprintf(line.data() + 1, static_cast<size_t>(length) + 1, format, args);
  return line;
}

BLCVar* FindServiceCVar(const char* name) {
  if (name == nullptr) return nullptr;
  BLCVarManager* manager = BLCVarManager::GetInstance();
  return manager != nullptr ? manager->Find(name) : nullptr;
}

// The unknown name goes to the manager's console handler, which reports it and lists the
// variables whose names contain it.
bool ReportUnknownServiceCVar(const BLString& line) {
  // Set answers true even for an unknown name, so its answer is ignored and the caller gets a
  // fixed false.
  if (BLCVarManager* manager = BLCVarManager::GetInstance()) manager->Set(line);
  return false;
}

}  // namespace

#define ZUN_SERVICE_PRINTER(function, level, target)              \
  void function(const char* format, ...) {                         \
    va_list args;                                                  \
    va_start(args, format);                                        \
    const std::string line = FormatServiceLine(level, format, args); \
    va_end(args);                                                  \
    BLConsoleWriteText(target, line.c_str());                      \
  }

ZUN_SERVICE_PRINTER(PrintConsoleWarning, kBLLevelWarning, BLTextTarget::kConsole)
ZUN_SERVICE_PRINTER(PrintError, kBLLevelError, BLTextTarget::kConsoleAndLog)
ZUN_SERVICE_PRINTER(PrintWarning, kBLLevelWarning, BLTextTarget::kConsoleAndLog)

#undef ZUN_SERVICE_PRINTER

void LogWarning(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string line = FormatServiceLine(kBLLevelWarning, format, args);
  va_end(args);
  // The log is locked for any thread; without a console the line still reaches it.
  BLLogWriteText(line.c_str());
}

void SleepMilliseconds(int32_t milliseconds) {
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

int GetCVarInt(const char* name) {
  const BLCVar* var = FindServiceCVar(name);
  return var != nullptr ? var->GetInt() : 0;
}

// The pointer leads into the variable's own text and is good only until its next change, so copy
// the text to keep it.
const char* GetCVarString(const char* name) {
  const BLCVar* var = FindServiceCVar(name);
  return var != nullptr ? var->GetString().GetText() : nullptr;
}

float GetCVarFloat(const char* name) {
  const BLCVar* var = FindServiceCVar(name);
  return var != nullptr ? var->GetFloat() : 0.0f;
}

// The setters do not test BLCVF_READONLY; that flag stops only the console's set command. For a
// variable that was found, false means that an override or the change handler refused.
bool SetCVarInt(const char* name, int32_t value) {
  if (BLCVar* var = FindServiceCVar(name)) return var->SetInt(value);
  return ReportUnknownServiceCVar(BLString::FromFormat("%s %i", name != nullptr ? name : "", value));
}

bool SetCVarString(const char* name, const char* value) {
  if (BLCVar* var = FindServiceCVar(name)) return var->SetString(BLString(value != nullptr ? value : ""));
  return ReportUnknownServiceCVar(
      BLString::FromFormat("%s %s", name != nullptr ? name : "", value != nullptr ? value : ""));
}

bool SetCVarFloat(const char* name, float value) {
  if (BLCVar* var = FindServiceCVar(name)) return var->SetFloat(value);
  // This text serves only the report about the unknown name, where 0.5 reads "0.500000"; a
  // variable that was found gets the float itself.
  return ReportUnknownServiceCVar(BLString::FromFormat("%s %f", name != nullptr ? name : "", static_cast<double>(value)));
}

bool ExecuteConsoleCommand(const char* line) {
  BLCommandRegistry* registry = BLCommandRegistry::Instance();
  return registry != nullptr && registry->Execute(line);
}
