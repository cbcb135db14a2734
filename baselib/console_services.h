// Plain functions that reach the console, the log, the console variables and the console
// commands by name, for code that prints reports or reads settings without holding the console's
// own objects: the units' actions, the vehicle modules, debug dumps and the built-in commands.
//
// The printers put the level character in front ("!" warning, "?" error) and hand the formatted
// message on as text, never as a format, so a per-cent sign in it is printed unchanged. They
// format into a buffer of their own call, not a shared one, so any thread may print (the
// console's thread rules apply to the line itself: see baselib/console.h).
#pragma once

#include <cstdint>

#include "baselib/console.h"

// "!" + message to the console only; not logged.
void PrintConsoleWarning(const char* format, ...) BL_PRINTF_FORMAT(1, 2);
// "?" + message to the console and the log.
void PrintError(const char* format, ...) BL_PRINTF_FORMAT(1, 2);
// "!" + message to the console and the log.
void PrintWarning(const char* format, ...) BL_PRINTF_FORMAT(1, 2);
// "!" + message to the log only; needs no console.
void LogWarning(const char* format, ...) BL_PRINTF_FORMAT(1, 2);

// Suspends the calling thread for that many milliseconds (nothing for 0 or less).
void SleepMilliseconds(int32_t milliseconds);

// A console variable's value by name (the name as given, case ignored by the manager): 0, null
// and 0.0 when no variable has that name. The text belongs to the variable.
int GetCVarInt(const char* name);
const char* GetCVarString(const char* name);
float GetCVarFloat(const char* name);

// Sets a console variable by name: the setter's answer (false when the variable refuses the
// change). For a name no variable has, the line "name value" goes to the variable manager's
// console handler, which reports the unknown name and lists similar ones; the answer is false.
bool SetCVarInt(const char* name, int32_t value);
bool SetCVarString(const char* name, const char* value);
bool SetCVarFloat(const char* name, float value);

// Runs a console command line on the command registry: true when every command of it ran (and
// for an empty line).
bool ExecuteConsoleCommand(const char* line);
