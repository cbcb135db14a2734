// Console commands, aliases, argument splitting and path splitting.
//
// A console command is a named function that the user runs by typing a command line in the
// editor's console window. Commands are usually static objects that register themselves with the
// command registry when constructed and unregister when destroyed; the registry is created on
// first use, so registration works from any file whatever the static initialisation order.
//
// The registry executes a command line: "$name" is replaced by the text of the console variable
// of that name, "$ " separates commands, "$$" stands for a literal "$"; each command runs through
// its command object or through an alias (a user-defined name for a command text).
//
// Main thread only; nothing is locked.
#pragma once

#include "baselib/array.h"
#include "baselib/blstring.h"
#include "baselib/singleton.h"

// Runs a command with its argument text; false stops the command sequence.
using BLCommandHandler = bool (*)(const BLString& args);

class BLConsoleCommand {
 public:
  // An empty, unregistered, enabled command.
  BLConsoleCommand();
  // Stores name and handler and registers the command (replacing an earlier one of that name).
  BLConsoleCommand(const char* name, BLCommandHandler handler);
  // Unregisters the command if the registry still holds it under its name.
  ~BLConsoleCommand();
  BLConsoleCommand(const BLConsoleCommand&) = delete;
  BLConsoleCommand& operator=(const BLConsoleCommand&) = delete;

  void SetHandler(BLCommandHandler handler) { mHandler = handler; }
  BLCommandHandler GetHandler() const { return mHandler; }
  // Renaming does not re-register: set the name before Add.
  void SetName(const BLString& name) { mName = name; }
  const BLString& GetName() const { return mName; }
  // A disabled command behaves as if it did not exist.
  void SetEnabled(bool enabled) { mEnabled = enabled; }
  bool IsEnabled() const { return mEnabled; }

  // A handler that does nothing and succeeds, for commands registered without an effect.
  static bool DoNothing(const BLString& args);

 private:
  BLCommandHandler mHandler = nullptr;
  BLString mName;
  bool mEnabled = true;
};

class BLCommandRegistry : private BLSingleton<BLCommandRegistry> {
 public:
  // Nested executions beyond this depth fail with "?Recursive command sequence".
  static constexpr int kMaxDepth = 128;

  // The one registry, created on first use. It lives until DestroyInstance or program exit.
  static BLCommandRegistry* GetInstance();
  // The same registry for callers that test for null: created empty on first use, null when it
  // cannot be allocated (the next call tries again).
  static BLCommandRegistry* Instance();
  // The registry if it exists, without creating it.
  static BLCommandRegistry* Peek();
  // Deletes the registry with its aliases (core shut-down); the exit guard then does nothing.
  static void DestroyInstance();

  // Registers the command under its name, replacing an earlier command of that name.
  void Add(BLConsoleCommand* command);
  // Unregisters a name; an unknown name prints "?Cannot unregister unknown command %s".
  void Remove(const char* name);
  // Unregisters the command's name if it is registered with this very command.
  void Remove(BLConsoleCommand* command);
  // An unknown name prints "?Cannot activate unknown command %s".
  void SetEnabled(const char* name, bool enabled);
  // The command if it exists and is enabled, else null.
  BLConsoleCommand* FindEnabled(const char* name) const;

  // Runs a command line; true when every command of it ran and succeeded (and for a null or
  // empty line).
  bool Execute(const char* line);
  bool Execute(const BLString& line) { return Execute(line.GetText()); }

  // Prints the name of every enabled command, in name order.
  void ListCommands();

  // Defines or replaces an alias. A name that is a registered command prints
  // "?Invalid alias identifier '%s'" and makes no alias; replacing one prints
  // "Note: alias '%s' has been redefined".
  void DefineAlias(const BLString& name, const BLString& body);
  // Removes an alias; false when there was none.
  bool RemoveAlias(const BLString& name);
  // The body of an alias, or null.
  const BLString* FindAlias(const BLString& name) const;
  // Prints "%s: %s" (name, body) for each alias, in name order.
  void ListAliases();

 private:
  friend class BLSingleton<BLCommandRegistry>;
  struct Impl;
  BLCommandRegistry();
  ~BLCommandRegistry();
  Impl* mImpl;
};

// Arguments of a command: split at blanks and commas outside double quotes. Quotes are kept, as
// are blanks and commas between them; empty arguments never arise.
class BLCmdArgs {
 public:
  enum class Mode {
    Arguments,        // the argument splitter
    CommandSequence,  // the command sequence of a line, with "$" substitution (see Execute)
  };

  explicit BLCmdArgs(const char* text, Mode mode = Mode::Arguments);
  explicit BLCmdArgs(const BLString& text, Mode mode = Mode::Arguments)
      : BLCmdArgs(text.GetText(), mode) {}

  int GetCount() const { return mArgs.GetUsed(); }
  // The argument, or a shared string "Error" for an index at or beyond the count (or below 0).
  const BLString& GetArg(int index) const;
  // Empties an existing argument.
  void ClearArg(int index);

 private:
  void SplitSequence(const char* text);
  BLGrowArray<BLString> mArgs;
};

// The wide form of the argument splitter; an index out of range gives L"Error".
class BLWCmdArgs {
 public:
  explicit BLWCmdArgs(const char16_t* text);
  explicit BLWCmdArgs(const BLWString& text) : BLWCmdArgs(text.GetText()) {}

  int GetCount() const { return mArgs.GetUsed(); }
  const BLWString& GetArg(int index) const;
  void ClearArg(int index);

 private:
  BLGrowArray<BLWString> mArgs;
};

// A path split into device ("base:"), directory ("Specs/"), name ("units") and extension
// (".xml"). The directory ends at the last "/" (or, without one, the last "\").
class BLPath {
 public:
  explicit BLPath(const BLString& path);
  const BLString& GetDevice() const { return mDevice; }
  const BLString& GetDirectory() const { return mDirectory; }
  const BLString& GetName() const { return mName; }
  const BLString& GetExtension() const { return mExtension; }

 private:
  BLString mDevice;
  BLString mDirectory;
  BLString mName;
  BLString mExtension;
};

class BLWPath {
 public:
  explicit BLWPath(const BLWString& path);
  const BLWString& GetDevice() const { return mDevice; }
  const BLWString& GetDirectory() const { return mDirectory; }
  const BLWString& GetName() const { return mName; }
  const BLWString& GetExtension() const { return mExtension; }

 private:
  BLWString mDevice;
  BLWString mDirectory;
  BLWString mName;
  BLWString mExtension;
};

// The "Error" texts GetArg gives for an index beyond the last argument.
const BLString& BLCmdArgsErrorText();
const BLWString& BLWCmdArgsErrorText();

// Hook of the command "reloadstrings": the string tables install their reload here. Without one
// the command does nothing and succeeds.
using BLReloadStringsFn = bool (*)();
void BLSetReloadStringsHook(BLReloadStringsFn reload);
