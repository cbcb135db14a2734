/*
 * Checks console variables: how one value is kept as narrow text, wide text, integer, float and
 * boolean at once, who may refuse a change, and how variables are found, listed, loaded and saved.
 * A named BLCVar registers itself with the single BLCVarManager when constructed and leaves it
 * when destroyed, so the tests use names of their own and let the variables die before they end. A
 * change asks the narrow handler first, then stores the forms, then tells the handler. The tests
 * of "set" run whole command lines and read the answer from the console, and the configuration
 * tests put a store in memory behind the manager.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "baselib/command.h"
#include "baselib/cvar.h"
#include "console_test_util.h"
#include "tests/support/memory_config_store.h"

namespace {

// The std::string copies the characters before the temporary from ToNarrow is destroyed.
std::string Narrow(const BLWString& text) { return text.ToNarrow().GetText(); }

// ---------------------------------------------------------------------------------------------
// Setters: every form of the value after one change.

enum class Kind { Float, Int, Bool, Text };

// `text` is expected from GetString and `wide` from GetWString. They are separate fields because
// the two forms of a boolean can differ after a text setter.
struct SetterCase {
  const char* name;
  Kind kind;
  std::function<bool(BLCVar&)> set;
  const char* text;
  const char* wide;
  int intValue;
  float floatValue;
  bool boolValue;
};

// GoogleTest finds this function through the argument's namespace and prints the row's name in
// failures instead of the raw bytes of the struct.
void PrintTo(const SetterCase& c, std::ostream* os) { *os << c.name; }

class CVarSetters : public ::testing::TestWithParam<SetterCase> {};

TEST_P(CVarSetters, StoreAllFiveForms) {
  const SetterCase& c = GetParam();
  BLCVar* var = nullptr;
  // The constructor overload fixes the variable's type, and the type decides how a text is read
  // later: "on" means 1 for a boolean but is a plain word for a text variable.
  switch (c.kind) {
    case Kind::Float: var = new BLCVar("test_setter", 1.5f); break;
    case Kind::Int: var = new BLCVar("test_setter", 7); break;
    case Kind::Bool: var = new BLCVar("test_setter", false); break;
    case Kind::Text: var = new BLCVar("test_setter", "start"); break;
  }
  EXPECT_TRUE(c.set(*var));
  EXPECT_STREQ(var->GetString().GetText(), c.text);
  EXPECT_EQ(Narrow(var->GetWString()), c.wide);
  EXPECT_EQ(var->GetInt(), c.intValue);
  EXPECT_EQ(var->GetFloat(), c.floatValue);
  EXPECT_EQ(var->GetBool(), c.boolValue);
  // Each row uses the same name, so the variable must be unregistered before the next row creates
  // its own.
  delete var;
  EXPECT_EQ(BLCVarManager::GetInstance()->Find("test_setter"), nullptr);
}

// On a boolean, the form that was set keeps the given text and the other is normalised:
// SetString("on") gives "1" and "on", SetWString(u"Yes") gives "Yes" and "1". SetString("2") is no
// word for true and gives "0". For the other types the boolean follows the integer, which drops
// the fraction: 0.5 gives 0 and false, -2.75 gives -2 and true. Integers too large stop at
// INT_MAX. Text is read up to the first character that does not fit, so " 12.5abc" is 12.5 while
// the text itself stays as given.
INSTANTIATE_TEST_SUITE_P(
    Table, CVarSetters,
    ::testing::Values(
        SetterCase{"OnOnBoolean", Kind::Bool, [](BLCVar& v) { return v.SetString("on"); }, "1", "on", 1, 1.0f, true},
        SetterCase{"EnabledAnyCase", Kind::Bool, [](BLCVar& v) { return v.SetString("EnAbLeD"); }, "1", "EnAbLeD", 1, 1.0f, true},
        SetterCase{"TwoOnBoolean", Kind::Bool, [](BLCVar& v) { return v.SetString("2"); }, "0", "2", 0, 0.0f, false},
        SetterCase{"WideYesOnBoolean", Kind::Bool, [](BLCVar& v) { return v.SetWString(u"Yes"); }, "Yes", "1", 1, 1.0f, true},
        SetterCase{"WideOffOnBoolean", Kind::Bool, [](BLCVar& v) { return v.SetWString(u"off"); }, "off", "0", 0, 0.0f, false},
        SetterCase{"SetBool", Kind::Bool, [](BLCVar& v) { return v.SetBool(true); }, "1", "1", 1, 1.0f, true},
        SetterCase{"NegativeTextOnInteger", Kind::Int, [](BLCVar& v) { return v.SetString("-2.75"); }, "-2.75", "-2.75", -2, -2.75f, true},
        SetterCase{"NegativeFloatOnInteger", Kind::Int, [](BLCVar& v) { return v.SetFloat(-2.75f); }, "-2.75", "-2.75", -2, -2.75f, true},
        SetterCase{"SetInt", Kind::Int, [](BLCVar& v) { return v.SetInt(-42); }, "-42", "-42", -42, -42.0f, true},
        SetterCase{"IntegerTextTooLarge", Kind::Int, [](BLCVar& v) { return v.SetString("99999999999"); }, "99999999999", "99999999999", INT_MAX, 99999999999.0f, true},
        SetterCase{"FloatTwoPointSevenFive", Kind::Float, [](BLCVar& v) { return v.SetFloat(2.75f); }, "2.75", "2.75", 2, 2.75f, true},
        SetterCase{"FloatHalf", Kind::Float, [](BLCVar& v) { return v.SetFloat(0.5f); }, "0.5", "0.5", 0, 0.5f, false},
        SetterCase{"FloatTenth", Kind::Float, [](BLCVar& v) { return v.SetFloat(0.1f); }, "0.1", "0.1", 0, 0.1f, false},
        SetterCase{"FloatThird", Kind::Float, [](BLCVar& v) { return v.SetFloat(1.0f / 3.0f); }, "0.33333334", "0.33333334", 0, 1.0f / 3.0f, false},
        SetterCase{"FloatWhole", Kind::Float, [](BLCVar& v) { return v.SetFloat(3.0f); }, "3", "3", 3, 3.0f, true},
        SetterCase{"FloatHuge", Kind::Float, [](BLCVar& v) { return v.SetFloat(3e9f); }, "3e+09", "3e+09", INT_MAX, 3e9f, true},
        SetterCase{"FloatText", Kind::Float, [](BLCVar& v) { return v.SetString(" 12.5abc"); }, " 12.5abc", " 12.5abc", 12, 12.5f, true},
        SetterCase{"WordOnText", Kind::Text, [](BLCVar& v) { return v.SetString("on"); }, "on", "on", 0, 0.0f, false},
        SetterCase{"WideAccentsOnText", Kind::Text, [](BLCVar& v) { return v.SetWString(u"M\u00fcnchen"); }, "M\xfcnchen", "M\xfcnchen", 0, 0.0f, false}));

TEST(CVar, FloatTextReadsBackAsTheSameFloat) {
  // The list mixes values without an exact decimal form, the largest finite float and the smallest
  // denormal. 16777217 is one past 2^24 and already rounds to 16777216 in the literal. The sign of
  // -0.0f is not checked, since -0.0f equals 0.0f.
  const float values[] = {0.1f, 1.0f / 3.0f, 1e-7f, 123456.789f, -0.0f, 16777217.0f, 3.40282347e38f,
                          std::numeric_limits<float>::denorm_min(), 0.3f, 2.5e-3f};
  for (float value : values) {
    const BLString text = BLCVar::FloatToText(value);
    // The comparison is exact on purpose: a text with too few digits would read back as a
    // neighbouring float.
    EXPECT_EQ(std::strtof(text.GetText(), nullptr), value) << text.GetText();
  }
}

TEST(CVar, NotANumberGivesZeroInteger) {
  BLCVar var("test_nan", 1.0f);
  // Converting NaN to an integer is undefined in C++, so the variable has to choose 0 itself. The
  // setter still reports success.
  EXPECT_TRUE(var.SetFloat(std::numeric_limits<float>::quiet_NaN()));
  EXPECT_EQ(var.GetInt(), 0);
  EXPECT_FALSE(var.GetBool());
}

TEST(CVar, DefaultsAreSetWithoutHandlersAndGiveTheType) {
  static int calls = 0;
  // The initialiser of a static runs only once per process, so the counter is reset here for
  // repeated runs.
  calls = 0;
  // A static needs no capture, so the lambda can still convert to a plain function pointer. Any
  // call during construction would raise `calls` above 0.
  BLCVar f("test_default_f", 1.25f, 0, [](BLCVar*, int, const BLString&) { return ++calls > 0; });
  BLCVar i("test_default_i", 3, BLCVF_SAVE);
  // The read-only flag does not keep the constructor from storing the default.
  BLCVar b("test_default_b", true, BLCVF_READONLY);
  BLCVar s("test_default_s", "text");
  BLCVar w("test_default_w", u"wide");
  // The tag leaves the type as "?" although the value 5 is stored and the variable is registered
  // like the others.
  BLCVar u("test_default_u", 5, BLCVarUntyped{});
  BLCVar unnamed;
  EXPECT_EQ(calls, 0);
  EXPECT_STREQ(f.GetType().GetText(), "f");
  EXPECT_STREQ(i.GetType().GetText(), "i");
  EXPECT_STREQ(b.GetType().GetText(), "b");
  EXPECT_STREQ(s.GetType().GetText(), "s");
  EXPECT_STREQ(w.GetType().GetText(), "s");
  EXPECT_STREQ(u.GetType().GetText(), "?");
  EXPECT_STREQ(unnamed.GetType().GetText(), "?");
  EXPECT_EQ(u.GetInt(), 5);
  EXPECT_STREQ(f.GetString().GetText(), "1.25");
  EXPECT_EQ(i.GetFlags(), BLCVF_SAVE);
  EXPECT_EQ(BLCVarManager::GetInstance()->Find("TEST_DEFAULT_W"), &w);
  EXPECT_EQ(BLCVarManager::GetInstance()->Find("test_default_u"), &u);
  EXPECT_EQ(unnamed.GetName(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Change handlers

struct HandlerLog {
  // Each entry reads "phase:given text:text held at that moment", for example "1:on:0". The last
  // part shows whether the old value was still in place during the call.
  std::vector<std::string> calls;
  // The answer RecordingHandler gives; false refuses the change.
  bool accept = true;
};
// The handlers are plain functions with no object of their own, so they record here. Tests that
// use them reset it first, otherwise calls from an earlier test would be compared too.
HandlerLog gHandlerLog;

// Phase 1 asks before the change and its result decides; phase 0 tells about the change once it is
// stored.
bool RecordingHandler(BLCVar* var, int phase, const BLString& text) {
  gHandlerLog.calls.push_back(std::to_string(phase) + ":" + text.GetText() + ":" + var->GetString().GetText());
  return gHandlerLog.accept;
}

bool RecordingWideHandler(BLCVar* var, int phase, const BLWString& text) {
  gHandlerLog.calls.push_back("w" + std::to_string(phase) + ":" + Narrow(text) + ":" + var->GetString().GetText());
  return false;  // ignored
}

TEST(CVarHandler, IsAskedBeforeAndToldAfterEachChange) {
  gHandlerLog = {};
  BLCVar var("test_handler", false, 0, RecordingHandler);
  EXPECT_TRUE(var.SetString("on"));
  // Asked with the given text while the old value still stands, then told with the stored text.
  EXPECT_EQ(gHandlerLog.calls, (std::vector<std::string>{"1:on:0", "0:1:1"}));
}

struct VetoCase {
  const char* name;
  std::function<bool(BLCVar&)> set;
};

void PrintTo(const VetoCase& c, std::ostream* os) { *os << c.name; }

class CVarVeto : public ::testing::TestWithParam<VetoCase> {};

// The rows all try to store zero, which differs from 4 in each form, even the boolean. A form
// written before the handler was asked would therefore show up below.
TEST_P(CVarVeto, LeavesAllFormsUnchangedAndIsNotToldAfterwards) {
  gHandlerLog = {};
  gHandlerLog.accept = false;
  BLCVar var("test_veto", 4, 0, RecordingHandler);
  EXPECT_FALSE(GetParam().set(var));
  // A single call with phase 1 means the handler was asked but never told of a completed change.
  EXPECT_EQ(gHandlerLog.calls.size(), 1u);
  EXPECT_EQ(gHandlerLog.calls[0].substr(0, 2), "1:");
  EXPECT_STREQ(var.GetString().GetText(), "4");
  EXPECT_EQ(Narrow(var.GetWString()), "4");
  EXPECT_EQ(var.GetInt(), 4);
  EXPECT_EQ(var.GetFloat(), 4.0f);
  EXPECT_TRUE(var.GetBool());
  gHandlerLog.accept = true;
}

// Override is listed with the setters because it has to ask the handler as well.
INSTANTIATE_TEST_SUITE_P(
    EverySetter, CVarVeto,
    ::testing::Values(VetoCase{"Float", [](BLCVar& v) { return v.SetFloat(0.0f); }},
                      VetoCase{"Int", [](BLCVar& v) { return v.SetInt(0); }},
                      VetoCase{"Bool", [](BLCVar& v) { return v.SetBool(false); }},
                      VetoCase{"String", [](BLCVar& v) { return v.SetString("0"); }},
                      VetoCase{"WString", [](BLCVar& v) { return v.SetWString(u"0"); }},
                      VetoCase{"Override", [](BLCVar& v) { return v.Override(BLString("0")); }}));

TEST(CVarHandler, WideHandlerIsOnlyToldAfterwards) {
  gHandlerLog = {};
  BLCVar var("test_wide_handler", u"a", 0, RecordingWideHandler);
  // The setter succeeds although the wide handler returns false, so this kind of handler cannot
  // refuse a change. The narrow text is already "b" when it is called.
  EXPECT_TRUE(var.SetWString(u"b"));
  EXPECT_TRUE(var.SetInt(3));
  EXPECT_EQ(gHandlerLog.calls, (std::vector<std::string>{"w0:b:b", "w0:3:3"}));
}

TEST(CVarListener, IsToldAboutEveryCompletedChange) {
  struct Listener : BLCVarListener {
    void OnCVarChanged(BLCVar* var) override { changed.push_back(var->GetName()); }
    std::vector<std::string> changed;
  } listener;
  BLCVarManager* manager = BLCVarManager::GetInstance();
  BLCVar var("test_listened", 1);
  // Added after the variable is constructed, so the default value is not among the recorded
  // changes.
  manager->AddListener(&listener);
  var.SetInt(2);
  var.Override(BLString("3"));
  var.SetInt(4);  // refused: overridden
  // Removing the listener keeps Restore out of the record, and the manager outlives this local
  // object, so it must not go on pointing to it.
  manager->RemoveListener(&listener);
  var.Restore();
  EXPECT_EQ(listener.changed, (std::vector<std::string>{"test_listened", "test_listened"}));
}

// ---------------------------------------------------------------------------------------------
// Override and restore

TEST(CVarOverride, RefusesSettersUntilRestoredAndKeepsTheValueBefore) {
  // The value goes from 10 to 20 to 25 and back to 10. While the override lasts, all five setters
  // return false and change nothing.
  BLCVar var("test_override", 10, BLCVF_SAVE);
  EXPECT_TRUE(var.Override(BLString("20")));
  EXPECT_TRUE(var.HasFlags(BLCVF_OVERRIDDEN));
  EXPECT_EQ(var.GetInt(), 20);
  EXPECT_FALSE(var.SetInt(30));
  EXPECT_FALSE(var.SetString("30"));
  EXPECT_FALSE(var.SetWString(u"30"));
  EXPECT_FALSE(var.SetFloat(30.0f));
  EXPECT_FALSE(var.SetBool(false));
  // A second override keeps the value from before the first.
  EXPECT_TRUE(var.Override(BLWString(u"25")));
  EXPECT_EQ(var.GetInt(), 25);
  // Still 10 and not 20: the second override must not save the first one as the value to return
  // to.
  EXPECT_STREQ(var.GetSavedString().GetText(), "10");

  // The configuration entry carries the saved 10 instead of the override 25, so a temporary value
  // never ends up in the stored configuration.
  BLList<BLConfigEntry> entries;
  BLCVarManager::GetInstance()->GetConfigEntries(entries);
  // The list holds other variables too. Without this flag the test would pass even if the variable
  // were missing from it.
  bool found = false;
  for (auto* node = entries.GetHead(); node != nullptr; node = node->GetNext()) {
    if (Narrow(node->mValue.name) != "test_override") continue;
    found = true;
    EXPECT_EQ(Narrow(node->mValue.value), "10");
  }
  EXPECT_TRUE(found);

  EXPECT_TRUE(var.Restore());
  EXPECT_FALSE(var.HasFlags(BLCVF_OVERRIDDEN));
  EXPECT_EQ(var.GetInt(), 10);
  // Nothing is overridden any more, so a second Restore has nothing to do and says so.
  EXPECT_FALSE(var.Restore());
  EXPECT_TRUE(var.SetInt(30));
}

TEST(CVarOverride, RestoreAllAndTheWideRestore) {
  BLCVar a("test_restore_a", u"one");
  BLCVar b("test_restore_b", "two");
  a.Override(BLWString(u"x"));
  b.Override(BLString("y"));
  EXPECT_TRUE(a.RestoreWide());
  EXPECT_EQ(Narrow(a.GetWString()), "one");
  // Overridden again so that RestoreAll meets two variables, one overridden by wide text and one
  // by narrow text.
  a.Override(BLWString(u"x"));
  BLCVarManager::GetInstance()->RestoreAll();
  EXPECT_STREQ(a.GetString().GetText(), "one");
  EXPECT_STREQ(b.GetString().GetText(), "two");
}

// ---------------------------------------------------------------------------------------------
// Registration

TEST(CVarRegistry, FirstOfANameKeepsItAndDestructionUnregistersOnlyItself) {
  BLCVarManager* manager = BLCVarManager::GetInstance();
  auto* first = new BLCVar("test_twice", 1);
  {
    // This name differs only in case and is already taken. The object is a usable variable, but
    // Find goes on returning the first one.
    BLCVar second("TEST_TWICE", 2);
    EXPECT_EQ(manager->Find("test_twice"), first);
  }
  // The destructor of `second` must not remove the entry just because the name matches, since the
  // entry belongs to `first`.
  EXPECT_EQ(manager->Find("test_twice"), first);
  delete first;
  EXPECT_EQ(manager->Find("test_twice"), nullptr);
}

// A variable is found by its name in any case, by a text or a string, and only while it is
// registered: names that differ in a letter, are a part of it or go past it find nothing.
TEST(CVarRegistry, FindIgnoresCaseAndFollowsRegistration) {
  BLCVarManager* manager = BLCVarManager::GetInstance();
  {
    BLCVar mixed("Test_Find_Mixed", 1);
    for (const char* name : {"Test_Find_Mixed", "test_find_mixed", "TEST_FIND_MIXED", "tEST_fIND_mIXED"}) {
      EXPECT_EQ(manager->Find(name), &mixed) << name;
      EXPECT_EQ(manager->Find(BLString(name)), &mixed) << name;
    }
    for (const char* name : {"Test_Find_Mixe", "Test_Find_Mixedd", "Test_Find_Mixes", "", "Test Find Mixed"}) {
      EXPECT_EQ(manager->Find(name), nullptr) << name;
      EXPECT_EQ(manager->Find(BLString(name)), nullptr) << name;
    }
    // The cast selects the overload for plain text. A null name is allowed and finds nothing.
    EXPECT_EQ(manager->Find(static_cast<const char*>(nullptr)), nullptr);
  }
  EXPECT_EQ(manager->Find("test_find_mixed"), nullptr);
  // A new variable of the name takes its place.
  BLCVar again("TEST_FIND_MIXED", 2);
  EXPECT_EQ(manager->Find("Test_Find_Mixed"), &again);
}

// Find answers for the text asked, not for its address: a buffer that holds another name the
// next time finds that name's variable, a name found missing is found once it is registered and
// missing again once it is gone, and a name too long to be remembered is found all the same.
TEST(CVarRegistry, FindAnswersForTheTextAskedNotItsPlace) {
  BLCVarManager* manager = BLCVarManager::GetInstance();
  BLCVar one("test_place_one", 1);
  BLCVar two("test_place_two", 2);
  // Long enough for the 60 character name used at the end. The buffer stays at one address while
  // its text changes, so an answer remembered by pointer would be wrong.
  char name[80] = "test_place_one";
  EXPECT_EQ(manager->Find(name), &one);
  std::snprintf(name, sizeof(name), "%s", "TEST_PLACE_TWO");
  EXPECT_EQ(manager->Find(name), &two);
  std::snprintf(name, sizeof(name), "%s", "test_place_new");
  // Asking before the variable exists gives the manager a miss to remember, which the registration
  // below has to undo.
  EXPECT_EQ(manager->Find(name), nullptr);
  {
    BLCVar added("test_place_new", 3);
    EXPECT_EQ(manager->Find(name), &added);
    // The second question can be answered from memory and must give the same result as the first.
    EXPECT_EQ(manager->Find(name), &added);
  }
  // An answer that outlived the variable would be a pointer to a destroyed object.
  EXPECT_EQ(manager->Find(name), nullptr);
  const std::string longName(60, 'q');
  std::snprintf(name, sizeof(name), "%s", longName.c_str());
  EXPECT_EQ(manager->Find(name), nullptr);
  BLCVar long_(longName.c_str(), 4);
  EXPECT_EQ(manager->Find(name), &long_);
  EXPECT_EQ(manager->Find(name), &long_);
}

TEST(CVarRegistry, GetVariablesFiltersByRequiredAndExcludedFlags) {
  BLCVar a("test_flags_a", 1, BLCVF_SAVE);
  BLCVar b("test_flags_b", 1, BLCVF_SAVE | BLCVF_READONLY);
  BLCVar c("test_flags_c", 1, BLCVF_READONLY);
  BLList<BLCVar*> found;
  found.AddTail(&c);  // emptied first
  // Both conditions apply: `a` is saved and not read only, so it is listed; `b` is saved but
  // excluded as read only; `c` lacks the required flag. Finding `c` in the result would also mean
  // that the list was not emptied first.
  BLCVarManager::GetInstance()->GetVariables(found, BLCVF_SAVE, BLCVF_READONLY);
  std::vector<std::string> names;
  for (auto* node = found.GetHead(); node != nullptr; node = node->GetNext()) names.push_back(node->mValue->GetName());
  // Other registered variables can match as well, so the test looks for single names and does not
  // compare the whole list.
  EXPECT_NE(std::find(names.begin(), names.end(), "test_flags_a"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "test_flags_b"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "test_flags_c"), names.end());
  // The order is checked with BLString's own comparison, because std::string would sort upper and
  // lower case apart.
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end(),
                             [](const std::string& x, const std::string& y) { return BLString(x.c_str()) < BLString(y.c_str()); }));
}

TEST(CVar, ComparisonsUseTheirOwnForm) {
  BLCVar a("test_cmp_a", "Hello");
  BLCVar b("test_cmp_b", "hello");
  BLCVar n("test_cmp_n", 2.5f);
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(a == "HELLO");
  EXPECT_TRUE(a == u"hELLo");
  EXPECT_TRUE(a != "world");
  // The type of the right side picks the form: 2.5 equals the integer 2 because its integer form
  // drops the fraction, equals 2.5f as a float, and equals true as a boolean.
  EXPECT_TRUE(n == 2);
  EXPECT_TRUE(n == 2.5f);
  EXPECT_TRUE(n == true);
  a = b;
  // Assignment takes over the value but not the name. The check respects case because `==` would
  // call "Hello" and "hello" equal even if nothing had been copied.
  EXPECT_STREQ(a.GetString().GetText(), "hello");
}

// ---------------------------------------------------------------------------------------------
// The command "set"

class SetCommand : public ConsoleFixture {
 protected:
  void SetUp() override {
    ConsoleFixture::SetUp();
    // The prefix puts these variables at the end of a listing in name order, so the tests can find
    // them with Tail, Last and back().
    mReadOnly = new BLCVar("zz_set_readonly", u"fixed", BLCVF_READONLY);
    mToggle = new BLCVar("zz_set_toggle", true, BLCVF_SAVE);
    mNumber = new BLCVar("zz_set_number", 0.25f);
  }
  void TearDown() override {
    // The variables have to leave the registry here, since the next test creates new ones with the
    // same names.
    delete mReadOnly;
    delete mToggle;
    delete mNumber;
    ConsoleFixture::TearDown();
  }
  bool Run(const char* line) { return BLCommandRegistry::GetInstance()->Execute(line); }

  BLCVar* mReadOnly = nullptr;
  BLCVar* mToggle = nullptr;
  BLCVar* mNumber = nullptr;
};

struct ListingCase {
  const char* line;
  const char* expected;
};

// SetCommand already derives from testing::Test through its fixture, so only the parameter
// interface is added. TestWithParam would bring in a second Test base.
class SetListing : public SetCommand, public ::testing::WithParamInterface<ListingCase> {};

TEST_P(SetListing, NameWithoutValuePrintsItsListingLine) {
  // True means that the command was found and run, not that a value changed: the row that is
  // refused as read only returns true as well.
  EXPECT_TRUE(Run(GetParam().line));
  EXPECT_EQ(console.Last(), GetParam().expected);
}

// A listing line shows the type letter, then the flags, with r for read only and p for a saved
// variable. The name appears as registered, not as typed, and a boolean is shown as on or off
// without quotes.
INSTANTIATE_TEST_SUITE_P(
    Lines, SetListing,
    ::testing::Values(ListingCase{"set zz_set_readonly", "[s][r--] zz_set_readonly = \"fixed\""},
                      ListingCase{"set ZZ_SET_TOGGLE", "[b][-p-] zz_set_toggle = on"},
                      ListingCase{"set zz_set_number", "[f][---] zz_set_number = \"0.25\""},
                      ListingCase{"set s_debuglevel", "[i][-p-] s_debuglevel = \"2\""},
                      ListingCase{"set zz_set_readonly other", "?zz_set_readonly is read only."}));

TEST_F(SetCommand, SetsTheRawRestOfTheLine) {
  EXPECT_TRUE(Run("set zz_set_number 1.5"));
  EXPECT_EQ(mNumber->GetFloat(), 1.5f);
  EXPECT_TRUE(Run("set zz_set_toggle off"));
  EXPECT_FALSE(mToggle->GetBool());
  // Quotes, comma and double blank must all survive, so the value is the raw rest of the line and
  // not rebuilt from split arguments. The text is no word for true, so the boolean is false, while
  // the wide form keeps it as given.
  EXPECT_TRUE(Run("set zz_set_toggle \"a b\",  c"));
  EXPECT_FALSE(mToggle->GetBool());
  EXPECT_STREQ(mToggle->GetWString().ToNarrow().GetText(), "\"a b\",  c");
  // Two blanks before the name still give the value after the name.
  EXPECT_TRUE(Run("set  zz_set_number 3"));
  EXPECT_EQ(mNumber->GetInt(), 3);
  EXPECT_STREQ(mNumber->GetString().GetText(), "3");
}

TEST_F(SetCommand, ReadOnlyVariableIsNotChanged) {
  EXPECT_TRUE(Run("set zz_set_readonly other"));
  EXPECT_EQ(Narrow(mReadOnly->GetWString()), "fixed");
}

TEST_F(SetCommand, PartOfANameListsEveryVariableContainingIt) {
  // No variable has exactly this name, so it is used as a search text, in any case, and the
  // matches come in name order.
  EXPECT_TRUE(Run("set ZZ_SET_"));
  EXPECT_EQ(console.Tail(3), (std::vector<std::string>{"[f][---] zz_set_number = \"0.25\"",
                                                       "[s][r--] zz_set_readonly = \"fixed\"",
                                                       "[b][-p-] zz_set_toggle = on"}));
  // A listing that left redraws suspended would keep later lines from showing.
  EXPECT_FALSE(console.IsRedrawSuspended());
}

TEST_F(SetCommand, UnknownNameWithValueIsReportedThenSearched) {
  EXPECT_TRUE(Run("set zz_set_nothing 5"));
  EXPECT_EQ(console.Tail(2), (std::vector<std::string>{"?variable zz_set_nothing not found", "!no matches found"}));
  // The value 5 is dropped when the name is unknown: the search finds zz_set_toggle, but it is
  // listed as still on.
  EXPECT_TRUE(Run("set zz_set_tog 5"));
  EXPECT_EQ(console.Tail(2), (std::vector<std::string>{"?variable zz_set_tog not found", "[b][-p-] zz_set_toggle = on"}));
}

TEST_F(SetCommand, WithoutArgumentsListsEveryVariableInNameOrderAndRedrawsOnce) {
  TempLog log("set");
  // Start from zero so that only the listing itself is counted.
  console.redraws = 0;
  EXPECT_TRUE(Run("set"));
  EXPECT_EQ(console.redraws, 1);
  // The listing is not logged.
  EXPECT_EQ(log.Read(), "");
  std::vector<std::string> lines;
  // Unused slots of the line array hold empty strings, so only printed lines are collected.
  for (int i = 0; i < BLConsole::kLineCount; ++i)
    if (!console.GetLines()[i]->IsEmpty()) lines.emplace_back(console.GetLines()[i]->GetText());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "[s][r--] fs_execdir = \"./\""), lines.end());
  // This expects s_debug at its default, so a test that turns it on has to turn it off again.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "[b][-p-] s_debug = off"), lines.end());
  EXPECT_EQ(lines.back(), "[b][-p-] zz_set_toggle = on");
}

// ---------------------------------------------------------------------------------------------
// Configuration entries

using FakeStore = testsupport::MemoryConfigStore;

class Config : public ConsoleFixture {
 protected:
  void SetUp() override {
    ConsoleFixture::SetUp();
    BLCVarManager::SetConfigStore(&store);
  }
  void TearDown() override {
    // The store is a member of this fixture and the manager keeps only its address, so it is
    // detached before the fixture is destroyed.
    BLCVarManager::SetConfigStore(nullptr);
    ConsoleFixture::TearDown();
  }
  void Add(const char16_t* name, const char16_t* value) { store.stored.AddTail(BLConfigEntry{BLWString(name), BLWString(value)}); }

  FakeStore store;
};

TEST_F(Config, LoadAppliesOnlyPersistentVariablesAndNeverTheResolution) {
  BLCVar saved("test_cfg_saved", 1, BLCVF_SAVE);
  // Read only stops the command "set" but not the configuration, so this variable takes the stored
  // 6.
  BLCVar readOnlySaved("test_cfg_rosaved", 1, BLCVF_SAVE | BLCVF_READONLY);
  BLCVar notSaved("test_cfg_plain", 1);
  // Carries the save flag, so it is the name that keeps it at 800 when 1920 is loaded.
  BLCVar xres("r_xres", 800, BLCVF_SAVE);
  Add(u"TEST_CFG_SAVED", u"5");
  Add(u"test_cfg_rosaved", u"6");
  Add(u"test_cfg_plain", u"7");
  Add(u"R_XRES", u"1920");
  Add(u"test_cfg_unknown", u"8");
  BLCVarManager::GetInstance()->LoadConfig();
  EXPECT_EQ(saved.GetInt(), 5);
  EXPECT_EQ(readOnlySaved.GetInt(), 6);
  EXPECT_EQ(notSaved.GetInt(), 1);
  EXPECT_EQ(xres.GetInt(), 800);
  // Every variable's value is printed (and logged) in name order.
  EXPECT_EQ(console.Last(), "cfg: test_cfg_saved = 5");
}

TEST_F(Config, MissingFileChangesNothingButStillDumps) {
  BLCVar saved("test_cfg_missing", 1, BLCVF_SAVE);
  // The entry with 9 is still in the store, so a load that ignored the failed read would change
  // the variable.
  store.readable = false;
  Add(u"test_cfg_missing", u"9");
  BLCVarManager::GetInstance()->LoadConfig();
  EXPECT_EQ(saved.GetInt(), 1);
  EXPECT_EQ(console.Last(), "cfg: test_cfg_missing = 1");
}

TEST_F(Config, SaveWritesPersistentVariablesInNameOrder) {
  // Created before `a`, so the order in the store can only come from sorting by name, not from the
  // order of registration.
  BLCVar b("test_cfg_b", u"bee", BLCVF_SAVE);
  BLCVar a("test_cfg_a", 2.5f, BLCVF_SAVE);
  BLCVar plain("test_cfg_c", 3);
  EXPECT_TRUE(BLCVarManager::GetInstance()->SaveConfig());
  std::vector<std::string> names;
  std::vector<std::string> values;
  for (auto* node = store.stored.GetHead(); node != nullptr; node = node->GetNext()) {
    names.push_back(Narrow(node->mValue.name));
    values.push_back(Narrow(node->mValue.value));
  }
  auto at = std::find(names.begin(), names.end(), "test_cfg_a");
  ASSERT_NE(at, names.end());
  // The next line reads the entry after `at`, so the test must stop here if there is none.
  ASSERT_NE(at + 1, names.end());
  EXPECT_EQ(*(at + 1), "test_cfg_b");
  // Both vectors are filled in the same loop, so the position of a name is also the position of
  // its value.
  EXPECT_EQ(values[at - names.begin()], "2.5");
  EXPECT_EQ(std::find(names.begin(), names.end(), "test_cfg_c"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "s_debug"), names.end());

  BLCVarManager::SetConfigStore(nullptr);
  // With no store to write to, saving reports failure.
  EXPECT_FALSE(BLCVarManager::GetInstance()->SaveConfig());
}

}  // namespace
