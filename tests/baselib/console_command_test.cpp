/*
 * Drives the console's command layer from a typed line to the handler that runs. A line is first
 * split into commands, with variable references replaced, then each command is looked up by name
 * without regard to case and gets the rest of its text; an alias feeds its body back through the
 * same path. Table tests cover the splitting of sequences, arguments and paths without running
 * anything. The execution tests share the global registry and a recording command, so each one has
 * to start with an empty record and leave no alias behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/command.h"
#include "baselib/cvar.h"
#include "console_test_util.h"

namespace {

// Records the argument texts it is called with.
std::vector<std::string> gCalls;
bool gResult = true;

// The call is recorded before the result is returned, so a command told to fail through gResult
// still shows up in gCalls.
bool Record(const BLString& args) {
  gCalls.emplace_back(args.GetText());
  return gResult;
}

class Commands : public ConsoleFixture {
 protected:
  void SetUp() override {
    ConsoleFixture::SetUp();
    gCalls.clear();
    gResult = true;
  }
  // Aliases live in the global registry and would outlast the test. The list holds each name that
  // a test here tries to define; a new alias name has to be added to it.
  void TearDown() override {
    BLCommandRegistry* registry = BLCommandRegistry::GetInstance();
    for (const char* alias : {"loop", "twice", "say", "clear", "pair"}) registry->RemoveAlias(BLString(alias));
    ConsoleFixture::TearDown();
  }
  bool Run(const char* line) { return BLCommandRegistry::GetInstance()->Execute(line); }

  // Constructing the command registers it and destroying it unregisters it. GoogleTest builds a
  // new fixture for each test, so each starts with its own "rec".
  BLConsoleCommand rec{"rec", Record};
};

// ---------------------------------------------------------------------------------------------
// Command sequences

struct SequenceCase {
  const char* name;
  const char* line;
  std::vector<std::string> commands;
};

// GoogleTest finds this overload by argument type and prints the case's name instead of its raw
// bytes.
void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

class CommandSequence : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(CommandSequence, SplitsAndSubstitutes) {
  // Both variables must exist before the sequence is built, since the constructor already puts
  // their values in place of the references.
  BLCVar x("x", "7");
  BLCVar spaced("spaced", "a b");
  const SequenceCase& c = GetParam();
  const BLCmdArgs sequence(c.line, BLCmdArgs::Mode::CommandSequence);
  std::vector<std::string> commands;
  for (int i = 0; i < sequence.GetCount(); ++i) commands.emplace_back(sequence.GetArg(i).GetText());
  EXPECT_EQ(commands, c.commands);
}

// A dollar followed by a blank separates commands, a double dollar stands for one, and any other
// starts a reference that runs to the next blank or dollar. So "<$nothing>" loses its ">" too, as
// part of the unknown name. A dollar that ends a reference is used up by it: "$spaced$ echo c"
// stays one command.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandSequence,
    ::testing::Values(
        SequenceCase{"Single", "echo a", {"echo a"}},
        SequenceCase{"DollarBlankSeparates", "echo a $ echo b", {"echo a ", "echo b"}},
        SequenceCase{"SeparatorWithoutTextChangesNothing", "$ $ echo a$ ", {"echo a"}},
        SequenceCase{"LeadingBlanksDropped", "   echo  a  $    echo b", {"echo  a  ", "echo b"}},
        SequenceCase{"DoubleDollarIsLiteral", "echo $$5", {"echo $5"}},
        SequenceCase{"ReferenceEndedByBlankKeepsIt", "echo $x y", {"echo 7 y"}},
        SequenceCase{"ReferenceEndedByDollarDropsIt", "echo $x$y", {"echo 7y"}},
        SequenceCase{"ReferenceAtTheEnd", "echo $X", {"echo 7"}},
        SequenceCase{"ReferenceToNothingVanishes", "echo <$nothing>", {"echo <"}},
        SequenceCase{"ReferenceTextIsNotSplit", "echo $spaced $ echo c", {"echo a b ", "echo c"}},
        SequenceCase{"DollarEndingAReferenceIsNoSeparator", "echo $spaced$ echo c", {"echo a b echo c"}},
        SequenceCase{"QuotedTextIsKept", "echo \"$x $ $$\" $ echo b", {"echo \"$x $ $$\" ", "echo b"}},
        SequenceCase{"LoneDollarAtTheEndDropped", "echo a$", {"echo a"}},
        SequenceCase{"CommasAreNoSeparators", "echo a,b", {"echo a,b"}},
        SequenceCase{"Empty", "", {}},
        SequenceCase{"OnlySeparators", "  $ ", {}}));

// ---------------------------------------------------------------------------------------------
// Argument splitting

struct SplitCase {
  const char* name;
  const char* text;
  std::vector<std::string> args;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class ArgumentSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(ArgumentSplit, NarrowAndWideAgree) {
  const SplitCase& c = GetParam();
  const BLCmdArgs narrow(c.text);
  const BLWCmdArgs wide(BLString(c.text).ToWide());
  // The counts are asserted first because the loop below indexes both lists by the expected size.
  ASSERT_EQ(narrow.GetCount(), static_cast<int>(c.args.size()));
  ASSERT_EQ(wide.GetCount(), static_cast<int>(c.args.size()));
  for (size_t i = 0; i < c.args.size(); ++i) {
    EXPECT_EQ(narrow.GetArg(static_cast<int>(i)).GetText(), c.args[i]);
    EXPECT_EQ(std::string(wide.GetArg(static_cast<int>(i)).ToNarrow().GetText()), c.args[i]);
  }
}

// Blanks and commas separate alike, and a run of them counts once, so ",," makes no empty
// argument. Quotes shield separators even inside a word and stay part of the argument.
INSTANTIATE_TEST_SUITE_P(
    Table, ArgumentSplit,
    ::testing::Values(SplitCase{"QuotesKeepBlanksAndCommas", "a, \"b c\",,d", {"a", "\"b c\"", "d"}},
                      SplitCase{"LeadingAndRepeatedSeparators", " ,, x  y ,", {"x", "y"}},
                      SplitCase{"QuoteInsideAWord", "ab\"c d\"e f", {"ab\"c d\"e", "f"}},
                      SplitCase{"UnclosedQuoteRunsToTheEnd", "a \"b, c", {"a", "\"b, c"}},
                      SplitCase{"Empty", "", {}},
                      SplitCase{"OnlySeparators", " , ", {}}));

// An index out of range yields the text "Error", so GetCount tells whether an argument exists, not
// the text. ClearArg empties an entry without moving the others: "two" keeps index 1.
TEST(CmdArgs, OutOfRangeGivesErrorAndClearArgEmptiesOne) {
  BLCmdArgs args("one two");
  EXPECT_STREQ(args.GetArg(2).GetText(), "Error");
  EXPECT_STREQ(args.GetArg(-1).GetText(), "Error");
  args.ClearArg(0);
  args.ClearArg(5);
  EXPECT_TRUE(args.GetArg(0).IsEmpty());
  EXPECT_STREQ(args.GetArg(1).GetText(), "two");
  BLWCmdArgs wide(u"x");
  EXPECT_EQ(wide.GetArg(1), BLWString(u"Error"));
  BLCmdArgs none(static_cast<const char*>(nullptr));
  EXPECT_EQ(none.GetCount(), 0);
}

// ---------------------------------------------------------------------------------------------
// Paths

struct PathCase {
  // The delimiters stay with their parts, the colon with the device, the last slash with the
  // directory and the dot with the extension, so the four parts joined in this order give the path
  // back.
  const char* path;
  const char* device;
  const char* directory;
  const char* name;
  const char* extension;
};

class PathSplit : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathSplit, NarrowAndWideAgree) {
  const PathCase& c = GetParam();
  const BLPath path{BLString(c.path)};
  EXPECT_STREQ(path.GetDevice().GetText(), c.device);
  EXPECT_STREQ(path.GetDirectory().GetText(), c.directory);
  EXPECT_STREQ(path.GetName().GetText(), c.name);
  EXPECT_STREQ(path.GetExtension().GetText(), c.extension);
  const BLWPath wide{BLString(c.path).ToWide()};
  EXPECT_STREQ(wide.GetDevice().ToNarrow().GetText(), c.device);
  EXPECT_STREQ(wide.GetDirectory().ToNarrow().GetText(), c.directory);
  EXPECT_STREQ(wide.GetName().ToNarrow().GetText(), c.name);
  EXPECT_STREQ(wide.GetExtension().ToNarrow().GetText(), c.extension);
}

// The device is cut off first, so "x/y:" keeps its slash. The extension starts at the last dot of
// the file name: "c.tar.gz" gives ".gz", and the dot in "dir.v2/" does not count.
INSTANTIATE_TEST_SUITE_P(
    Table, PathSplit,
    ::testing::Values(PathCase{"file", "", "", "file", ""},
                      PathCase{"../media/file", "", "../media/", "file", ""},
                      PathCase{"base:file.xml", "base:", "", "file", ".xml"},
                      PathCase{"base:Specs/units.xml", "base:", "Specs/", "units", ".xml"},
                      PathCase{"a\\b/c.d", "", "a\\b/", "c", ".d"},
                      PathCase{"a\\b\\c.tar.gz", "", "a\\b\\", "c.tar", ".gz"},
                      PathCase{"dir.v2/name", "", "dir.v2/", "name", ""},
                      PathCase{"x/y:z.e", "x/y:", "", "z", ".e"},
                      PathCase{"", "", "", "", ""}));

// ---------------------------------------------------------------------------------------------
// Execution

TEST_F(Commands, RunsEachCommandWithItsArgumentText) {
  // Just one blank after the command name is dropped: "REC  b c" passes " b c" on. The blank
  // before a separator stays, hence "a ".
  EXPECT_TRUE(Run("rec a $ REC  b c$ rec"));
  EXPECT_EQ(gCalls, (std::vector<std::string>{"a ", " b c", ""}));
  EXPECT_TRUE(Run(""));
  EXPECT_TRUE(BLCommandRegistry::GetInstance()->Execute(static_cast<const char*>(nullptr)));
}

TEST_F(Commands, FailureStopsTheSequence) {
  gResult = false;
  EXPECT_FALSE(Run("rec 1 $ rec 2"));
  EXPECT_EQ(gCalls, (std::vector<std::string>{"1 "}));
}

TEST_F(Commands, UnknownAndDisabledCommandsAreReported) {
  // An unknown command stops the sequence as a failing one does, so the valid "rec y" behind it is
  // not run.
  EXPECT_FALSE(Run("nosuchcommand x $ rec y"));
  EXPECT_EQ(console.Last(), "?unknown command 'nosuchcommand'");
  EXPECT_TRUE(gCalls.empty());

  BLCommandRegistry* registry = BLCommandRegistry::GetInstance();
  registry->SetEnabled("rec", false);
  EXPECT_EQ(registry->FindEnabled("rec"), nullptr);
  EXPECT_FALSE(Run("rec y"));
  EXPECT_EQ(console.Last(), "?unknown command 'rec'");
  registry->SetEnabled("REC", true);
  EXPECT_EQ(registry->FindEnabled("Rec"), &rec);

  registry->SetEnabled("nosuchcommand", true);
  EXPECT_EQ(console.Last(), "?Cannot activate unknown command nosuchcommand");
  registry->Remove("nosuchcommand");
  EXPECT_EQ(console.Last(), "?Cannot unregister unknown command nosuchcommand");
}

TEST_F(Commands, CommandWithoutHandlerFails) {
  BLConsoleCommand empty;
  // The default constructor gives no name, and the registry looks commands up by name, so the name
  // is set before Add.
  empty.SetName(BLString("emptycmd"));
  BLCommandRegistry::GetInstance()->Add(&empty);
  EXPECT_FALSE(Run("emptycmd"));
  empty.SetHandler(BLConsoleCommand::DoNothing);
  EXPECT_TRUE(Run("emptycmd x"));
}

TEST_F(Commands, LaterCommandReplacesAnEarlierOneAndDestructionUnregisters) {
  BLCommandRegistry* registry = BLCommandRegistry::GetInstance();
  {
    // A name belongs to one command at a time, whatever its case. Removing the newcomer does not
    // bring the earlier command back; it has to be added again, as below.
    BLConsoleCommand other("REC", BLConsoleCommand::DoNothing);
    EXPECT_EQ(registry->FindEnabled("rec"), &other);
  }
  // The replacement is gone and the replaced one is no longer registered.
  EXPECT_EQ(registry->FindEnabled("rec"), nullptr);
  registry->Add(&rec);
  EXPECT_EQ(registry->FindEnabled("rec"), &rec);
}

TEST_F(Commands, EchoPrintsUserTextAsItStands) {
  TempLog log("echo");
  // The percent signs must come out unchanged, which they would not if the user's text were used
  // as a format string.
  EXPECT_TRUE(Run("echo 100% %n %s %d%%"));
  EXPECT_EQ(console.Last(), "100% %n %s %d%%");
  EXPECT_TRUE(Run("echo"));
  EXPECT_EQ(console.Last(), "");
  // echo prints to the console window only.
  EXPECT_EQ(log.Read(), "");
}

TEST_F(Commands, ClearAndCmdlist) {
  console.Print("old");
  EXPECT_TRUE(Run("Clear"));
  EXPECT_TRUE(console.Last().empty());
  EXPECT_TRUE(Run("cmdlist"));
  std::vector<std::string> lines;
  for (int i = 0; i < BLConsole::kLineCount; ++i)
    if (!console.GetLines()[i]->IsEmpty()) lines.emplace_back(console.GetLines()[i]->GetText());
  // The list is in name order and includes the fixture's own "rec". A new built-in command has to
  // be entered here.
  const std::vector<std::string> expected{"alias\n", "clear\n", "cmdlist\n", "echo\n", "rec\n", "reloadstrings\n", "set\n"};
  EXPECT_EQ(lines, expected);
}

bool gReloaded = false;

TEST_F(Commands, ReloadStringsRunsItsHook) {
  EXPECT_TRUE(Run("reloadstrings"));
  BLSetReloadStringsHook([] { return gReloaded = true; });
  EXPECT_TRUE(Run("reloadstrings"));
  EXPECT_TRUE(gReloaded);
  // The hook is global, so it is taken out again before other tests run.
  BLSetReloadStringsHook(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Aliases

TEST_F(Commands, AliasRunsItsBodyFollowedByTheArguments) {
  // The arguments are joined to the body with a blank, giving "rec hello 1 2"; without arguments
  // no blank is added.
  EXPECT_TRUE(Run("alias say rec hello"));
  EXPECT_TRUE(Run("say 1 2"));
  EXPECT_TRUE(Run("SAY"));
  EXPECT_EQ(gCalls, (std::vector<std::string>{"hello 1 2", "hello"}));
  const BLString* body = BLCommandRegistry::GetInstance()->FindAlias(BLString("say"));
  ASSERT_NE(body, nullptr);
  EXPECT_STREQ(body->GetText(), "rec hello");
}

TEST_F(Commands, AliasBodyMayHoldASequence) {
  // "$$ " in the alias line becomes the "$ " separator inside the body.
  EXPECT_TRUE(Run("alias pair rec a $$ rec b"));
  EXPECT_TRUE(Run("pair"));
  EXPECT_EQ(gCalls, (std::vector<std::string>{"a ", "b"}));
}

TEST_F(Commands, RecursiveAliasStopsAt128AndTheNextLineRuns) {
  // The stored body is "rec x $ loop", so each level records one call and then enters the next.
  // The count expected below is one less than kMaxDepth: 127 if the limit is the 128 of the test's
  // name.
  EXPECT_TRUE(Run("alias loop rec x $$ loop"));
  // Clearing the console leaves the messages of this run alone to be counted. One report means
  // that the outer levels pass the failure on without repeating it.
  console.Clear();
  EXPECT_FALSE(Run("loop"));
  EXPECT_EQ(gCalls.size(), static_cast<size_t>(BLCommandRegistry::kMaxDepth - 1));
  int reports = 0;
  for (int i = 0; i < BLConsole::kLineCount; ++i)
    if (std::string(console.GetLines()[i]->GetText()) == "?Recursive command sequence") ++reports;
  EXPECT_EQ(reports, 1);
  gCalls.clear();
  // This line runs only if the depth count has gone back down after the failure.
  EXPECT_TRUE(Run("rec after"));
  EXPECT_EQ(gCalls, (std::vector<std::string>{"after"}));
}

TEST_F(Commands, AliasListingRedefinitionRemovalAndMisuse) {
  EXPECT_TRUE(Run("alias twice rec 1"));
  EXPECT_TRUE(Run("alias twice rec 2"));
  EXPECT_EQ(console.Last(), "Note: alias 'twice' has been redefined");
  EXPECT_TRUE(Run("alias say rec s"));
  // Counting from zero shows that the whole listing costs a single redraw, not one for each alias.
  console.redraws = 0;
  EXPECT_TRUE(Run("alias"));
  EXPECT_EQ(console.Tail(2), (std::vector<std::string>{"say: rec s", "twice: rec 2"}));
  EXPECT_EQ(console.redraws, 1);

  // The name of an existing command is refused as an alias, yet the line counts as successful; the
  // message is the sign of the refusal.
  EXPECT_TRUE(Run("alias clear rec no"));
  EXPECT_EQ(console.Last(), "?Invalid alias identifier 'clear'");
  EXPECT_EQ(BLCommandRegistry::GetInstance()->FindAlias(BLString("clear")), nullptr);

  // A name without a body removes the alias. Doing it twice fails, as the second call finds
  // nothing to remove.
  EXPECT_TRUE(Run("alias twice"));
  EXPECT_FALSE(Run("twice"));
  EXPECT_FALSE(Run("alias twice"));
  EXPECT_EQ(console.Last(), "?alias: unknown alias 'twice'");
}

TEST_F(Commands, CommandTakesPrecedenceOverAnAliasDefinedBeforeIt) {
  // The alias is accepted because no command is called "say" yet. The command registered
  // afterwards wins the lookup, and the empty record proves that the alias body did not run.
  EXPECT_TRUE(Run("alias say rec alias"));
  BLConsoleCommand say("say", BLConsoleCommand::DoNothing);
  EXPECT_TRUE(Run("say x"));
  EXPECT_TRUE(gCalls.empty());
}

}  // namespace
