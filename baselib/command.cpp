/*
 * Runs console command lines and keeps the registry of commands and aliases behind them. Execute
 * cuts a line into commands, substituting variables on the way, then looks up each first word
 * among the enabled commands and after that among the aliases. A command's handler gets the raw
 * text after the first blank and splits it itself if it needs arguments; an alias is expanded and
 * goes back through Execute. A program-wide depth counter bounds that recursion. Command objects
 * enter and leave the registry through their constructor and destructor, so the registry only
 * borrows them.
 */
#include "baselib/command.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/maptree.h"
#include "baselib/redraw_suspension.h"

namespace {

// Executions in progress, for the whole program.
constinit int gDepth = 0;
// Constant initialisation happens before any constructor runs, so a hook installed during static
// initialisation is not overwritten later.
constinit BLReloadStringsFn gReloadStrings = nullptr;

// Ties the count to a scope, so each early return in Execute lowers it again.
class DepthScope {
 public:
  DepthScope() { ++gDepth; }
  ~DepthScope() { --gDepth; }
  DepthScope(const DepthScope&) = delete;
  DepthScope& operator=(const DepthScope&) = delete;
};

// Separators of the argument splitter.
template <class C>
bool IsSeparator(C c) {
  // A tab is not a separator: it stays inside the argument.
  return c == C(' ') || c == C(',');
}

// Splits at blanks and commas outside double quotes; quotes are kept.
template <class S, class C>
void SplitArguments(const C* text, BLGrowArray<S>& out) {
  if (text == nullptr) return;
  bool quoted = false;
  const C* start = nullptr;
  for (const C* p = text;; ++p) {
    const C c = *p;
    // The terminator ends an argument even when a quote is still open. `say "a b",c` gives `say`,
    // `"a b"` and `c`.
    const bool ends = c == C(0) || (!quoted && IsSeparator(c));
    if (ends) {
      if (start != nullptr) {
        const int count = static_cast<int>(p - start);
        S argument(count);
        std::memcpy(argument.GetBuffer(), start, sizeof(C) * static_cast<std::size_t>(count));
        argument.GetBuffer()[count] = C(0);
        out.Add(argument);
        start = nullptr;
      }
      // In a run of separators `start` stays null after the first, which is why no empty argument
      // is added.
      if (c == C(0)) break;
      continue;
    }
    if (c == C('"')) quoted = !quoted;
    if (start == nullptr) start = p;
  }
}

// Splits a path into device, directory, name and extension.
template <class S, class C>
void SplitPath(const S& path, S& device, S& directory, S& name, S& extension) {
  // For "base:Specs/units.xml" the device ends at 5, the name starts at 11 and the dot is at 16.
  // The four parts joined in order give the path again. `path` must not be one of the outputs, as
  // it is still read after the first of them is assigned.
  const int length = path.GetLength();
  const int colon = path.Find(C(':'));
  const int deviceEnd = colon >= 0 ? colon + 1 : 0;
  device = path.Left(deviceEnd);
  int separator = path.ReverseFind(C('/'));
  // Backslashes count only when the path has no "/" at all: "a/b\c" has the name "b\c".
  if (separator < 0) separator = path.ReverseFind(C('\\'));
  int nameStart = deviceEnd;
  if (separator >= deviceEnd) {
    directory = path.Mid(deviceEnd, separator + 1 - deviceEnd);
    nameStart = separator + 1;
  } else {
    directory = S();
  }
  // A dot before the name belongs to a directory, so "a.b/c" has no extension. A dot that starts
  // the name leaves the name empty: ".cfg" is all extension.
  const int dot = path.ReverseFind(C('.'));
  const int nameEnd = dot >= nameStart ? dot : length;
  extension = dot >= nameStart ? path.Mid(dot, length - dot) : S();
  name = path.Mid(nameStart, nameEnd - nameStart);
}

bool CmdList(const BLString& /*args*/) {
  BLCommandRegistry::GetInstance()->ListCommands();
  return true;
}

bool CmdAlias(const BLString& text) {
  BLCommandRegistry* registry = BLCommandRegistry::GetInstance();
  const BLCmdArgs args(text);
  if (args.GetCount() == 0) {
    registry->ListAliases();
    return true;
  }
  const BLString& name = args.GetArg(0);
  if (args.GetCount() == 1) {
    if (registry->RemoveAlias(name)) return true;
    BLConsolePrint("?alias: unknown alias '%s'", name.GetText());
    return false;
  }
  // The body is the raw text after the name and the character that ends it.
  const char* rest = text.GetText();
  while (IsSeparator(*rest)) ++rest;
  // The splitter keeps quotes, so the argument's length is also its length in the raw text. Only
  // one character after it is dropped: "go,run a, b" defines `go` as "run a, b", with its commas
  // kept.
  rest += name.GetLength();
  if (*rest != '\0') ++rest;
  registry->DefineAlias(name, BLString(rest));
  return true;
}

bool CmdReloadStrings(const BLString& /*args*/) {
  // The hook's result is ignored: the command succeeds whatever the reload returns.
  if (gReloadStrings != nullptr) gReloadStrings();
  return true;
}

BLConsoleCommand gCmdList("cmdlist", CmdList);
BLConsoleCommand gCmdAlias("alias", CmdAlias);
BLConsoleCommand gCmdReloadStrings("reloadstrings", CmdReloadStrings);

}  // namespace

// ---------------------------------------------------------------------------------------------
// BLConsoleCommand

BLConsoleCommand::BLConsoleCommand() = default;

BLConsoleCommand::BLConsoleCommand(const char* name, BLCommandHandler handler) : mHandler(handler), mName(name) {
  BLCommandRegistry::GetInstance()->Add(this);
}

BLConsoleCommand::~BLConsoleCommand() {
  // Peek, not GetInstance: a command destroyed after the registry must not bring a new one to
  // life.
  if (BLCommandRegistry* registry = BLCommandRegistry::Peek()) registry->Remove(this);
}

bool BLConsoleCommand::DoNothing(const BLString& /*args*/) { return true; }

// ---------------------------------------------------------------------------------------------
// BLCommandRegistry

struct BLCommandRegistry::Impl {
  BLMapTree<BLString, BLConsoleCommand*> commands;
  BLMapTree<BLString, BLString> aliases;
};

BLCommandRegistry::BLCommandRegistry() : mImpl(new Impl) {}
BLCommandRegistry::~BLCommandRegistry() { delete mImpl; }

BLCommandRegistry* BLCommandRegistry::GetInstance() { return Obtain(); }
BLCommandRegistry* BLCommandRegistry::Instance() { return Create(); }

BLCommandRegistry* BLCommandRegistry::Peek() { return Get(); }

void BLCommandRegistry::DestroyInstance() { Destroy(); }

void BLCommandRegistry::Add(BLConsoleCommand* command) {
  if (command == nullptr) return;
  auto* node = mImpl->commands.Find(command->GetName());
  if (node != nullptr) {
    // The replaced object is left as it is, and it does not come back when the newer command is
    // removed.
    node->mValue = command;
    return;
  }
  mImpl->commands.Insert(command->GetName(), command);
}

void BLCommandRegistry::Remove(const char* name) {
  if (!mImpl->commands.Remove(BLString(name))) BLConsolePrint("?Cannot unregister unknown command %s", name != nullptr ? name : "");
}

void BLCommandRegistry::Remove(BLConsoleCommand* command) {
  if (command == nullptr) return;
  auto* node = mImpl->commands.Find(command->GetName());
  // The pointer is compared because a later command may have taken the name; destroying the older
  // one must not unregister its successor. The lookup needs the name the command had when it was
  // added.
  if (node != nullptr && node->mValue == command) mImpl->commands.RemoveNode(node);
}

void BLCommandRegistry::SetEnabled(const char* name, bool enabled) {
  BLConsoleCommand** command = mImpl->commands.FindValue(BLString(name));
  if (command == nullptr) {
    BLConsolePrint("?Cannot activate unknown command %s", name != nullptr ? name : "");
    return;
  }
  (*command)->SetEnabled(enabled);
}

BLConsoleCommand* BLCommandRegistry::FindEnabled(const char* name) const {
  BLConsoleCommand** command = mImpl->commands.FindValue(BLString(name));
  return command != nullptr && (*command)->IsEnabled() ? *command : nullptr;
}

bool BLCommandRegistry::Execute(const char* line) {
  // Tested before counting, so 128 nested calls run and the next fails. An alias that names itself
  // ends here, and the failure passes up through all its callers.
  if (gDepth + 1 > kMaxDepth) {
    BLConsolePrint("?Recursive command sequence");
    return false;
  }
  DepthScope depth;
  if (line == nullptr || *line == '\0') return true;

  // The whole line is split and substituted before its first command runs: a variable changed by
  // one command still shows its old text in the later ones.
  const BLCmdArgs sequence(line, BLCmdArgs::Mode::CommandSequence);
  for (int i = 0; i < sequence.GetCount(); ++i) {
    const BLString& command = sequence.GetArg(i);
    // Only a blank ends the name here; "list,1" is looked up whole.
    const int blank = command.Find(' ');
    const BLString name = blank < 0 ? command : command.Left(blank);

    if (BLConsoleCommand* found = FindEnabled(name)) {
      const BLCommandHandler handler = found->GetHandler();
      const BLString args = blank < 0 ? BLString() : command.Mid(blank + 1, command.GetLength());
      // A missing handler counts as failure. The first failure skips the rest of the line, but
      // what earlier commands did remains.
      if (handler == nullptr || !handler(args)) return false;
      continue;
    }
    // A disabled command falls through to here, while an enabled one hides an alias of the same
    // name. The body is copied before it runs, since the nested line may redefine or remove this
    // alias.
    if (const BLString* body = mImpl->aliases.FindValue(name)) {
      // The alias body followed by the command's text from its first blank on.
      BLString expanded(*body);
      if (blank >= 0) expanded += command.GetText() + blank;
      // The expansion is parsed as a new line, so dollar signs are handled a second time: `alias
      // go a$$ b` stores "a$ b", and `go` then runs `a` and `b`.
      if (!Execute(expanded)) return false;
      continue;
    }
    BLConsolePrint("?unknown command '%s'", name.GetText());
    return false;
  }
  return true;
}

void BLCommandRegistry::ListCommands() {
  auto& commands = mImpl->commands;
  // The mark must be cleared again after the walk, so the loop has no early exit.
  commands.SetIterating(true);
  for (auto* node = commands.First(); node != nullptr; node = commands.Next(node))
    if (node->mValue->IsEnabled()) BLConsolePrint("%s\n", node->mKey.GetText());
  commands.SetIterating(false);
}

void BLCommandRegistry::DefineAlias(const BLString& name, const BLString& body) {
  // Disabled commands block the name too, because this lookup ignores the enabled flag.
  if (mImpl->commands.Find(name) != nullptr) {
    BLConsolePrint("?Invalid alias identifier '%s'", name.GetText());
    return;
  }
  if (BLString* existing = mImpl->aliases.FindValue(name)) {
    BLConsolePrint("Note: alias '%s' has been redefined", name.GetText());
    *existing = body;
    return;
  }
  mImpl->aliases.Insert(name, body);
}

bool BLCommandRegistry::RemoveAlias(const BLString& name) { return mImpl->aliases.Remove(name); }

const BLString* BLCommandRegistry::FindAlias(const BLString& name) const { return mImpl->aliases.FindValue(name); }

void BLCommandRegistry::ListAliases() {
  BLRedrawSuspension suspension;
  auto& aliases = mImpl->aliases;
  aliases.SetIterating(true);
  for (auto* node = aliases.First(); node != nullptr; node = aliases.Next(node))
    BLConsolePrint("%s: %s", node->mKey.GetText(), node->mValue.GetText());
  aliases.SetIterating(false);
}

// ---------------------------------------------------------------------------------------------
// Argument splitting

const BLString& BLCmdArgsErrorText() {
  // Never destroyed, so that it stays valid for code running during program exit.
  static const BLString* text = new BLString("Error");
  return *text;
}

const BLWString& BLWCmdArgsErrorText() {
  // Left undestroyed for the same reason as the narrow text.
  static const BLWString* text = new BLWString(u"Error");
  return *text;
}

BLCmdArgs::BLCmdArgs(const char* text, Mode mode) {
  if (mode == Mode::CommandSequence) {
    SplitSequence(text);
  } else {
    SplitArguments<BLString>(text, mArgs);
  }
}

// The reference points into this object or to the shared text, so it must not be used after the
// object is gone. Compare the index with GetCount to tell a missing argument from one that reads
// "Error".
const BLString& BLCmdArgs::GetArg(int index) const {
  if (index < 0 || index >= GetCount()) return BLCmdArgsErrorText();
  return mArgs[index];
}

void BLCmdArgs::ClearArg(int index) {
  // The slot stays, so the count and the later indices do not move.
  if (index >= 0 && index < GetCount()) mArgs[index] = "";
}

// With x holding "5", the text `a  b$ c $x` gives "a  b" and "c 5".
void BLCmdArgs::SplitSequence(const char* text) {
  if (text == nullptr) return;
  constexpr std::size_t kMaxName = 127;
  std::string current;
  const auto finish = [this, &current]() {
    // Empty commands are dropped, so repeated separators add nothing.
    if (!current.empty()) mArgs.Add(BLString(current.c_str()));
    current.clear();
  };

  bool quoted = false;
  const char* p = text;
  while (*p != '\0') {
    const char c = *p;
    // Between quotes a dollar sign is plain text, so `"a$ b"` stays one command.
    if (quoted || c != '$') {
      if (c == '"') quoted = !quoted;
      // Blanks at the start of a command are dropped.
      if (c != ' ' || !current.empty() || quoted) current += c;
      ++p;
      continue;
    }
    // A dollar sign outside quotes.
    const char next = p[1];
    if (next == ' ') {
      finish();
      p += 2;
    } else if (next == '$') {
      current += '$';
      p += 2;
    } else if (next == '\0') {
      // A lone dollar sign at the end of the text is dropped.
      ++p;
    } else {
      // A variable reference: the name runs to the next blank, dollar sign or the end.
      const char* start = p + 1;
      // `$x$y` gives the value of x followed by the letter y, as the second dollar sign is used
      // up; `$x$$y` joins both values.
      const char* end = start;
      while (*end != '\0' && *end != ' ' && *end != '$') ++end;
      // A longer name is cut for the lookup only; scanning still resumes after the whole name.
      const std::string name(start, std::min(static_cast<std::size_t>(end - start), kMaxName));
      // An unknown variable, or no manager yet, substitutes nothing. The value is appended without
      // being scanned, so quotes and dollar signs in it have no effect in this pass.
      if (BLCVarManager* manager = BLCVarManager::Peek())
        if (const BLCVar* var = manager->Find(name.c_str())) current += var->GetString().GetText();
      // A blank that ends the name stays; a dollar sign that ends it is dropped.
      p = *end == '$' ? end + 1 : end;
    }
  }
  finish();
}

BLWCmdArgs::BLWCmdArgs(const char16_t* text) { SplitArguments<BLWString>(text, mArgs); }

const BLWString& BLWCmdArgs::GetArg(int index) const {
  if (index < 0 || index >= GetCount()) return BLWCmdArgsErrorText();
  return mArgs[index];
}

void BLWCmdArgs::ClearArg(int index) {
  if (index >= 0 && index < GetCount()) mArgs[index] = u"";
}

// ---------------------------------------------------------------------------------------------
// Paths

BLPath::BLPath(const BLString& path) { SplitPath<BLString, char>(path, mDevice, mDirectory, mName, mExtension); }

// The character type appears in none of SplitPath's parameters, so it cannot be deduced and is
// named here.
BLWPath::BLWPath(const BLWString& path) {
  SplitPath<BLWString, char16_t>(path, mDevice, mDirectory, mName, mExtension);
}

// Replaces the earlier hook; null takes it out.
void BLSetReloadStringsHook(BLReloadStringsFn reload) { gReloadStrings = reload; }
