// The action list: insert modes, the step with the mission's start, end and abort hooks, the
// re-entrant replace and clear, removals, the push pattern, the savegame record and the recorded
// "action" record.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "game/actions/small_actions.h"
#include "net/netarchive.h"
#include "tests/game/actions/actions_test_support.h"

namespace {

using actiontest::ActionFixture;
using actiontest::IndexOf;
using actiontest::Log;
using actiontest::Logged;
using actiontest::TestAction;
using actiontest::Unit;

// The test class registers once for the program (after the table's rows).
const EActionRegistrar<TestAction> gTestActionRegistrar;

using Strings = std::vector<std::string>;

// --- Insert modes ----------------------------------------------------------------------------

struct InsertCase {
  // Also becomes the test's name suffix through the generator lambda, so it has to be unique
  // within the suite and hold just letters, digits and underscores.
  const char* name;
  // Labels queued with APM_APPEND before the insert, head first.
  Strings before;
  EActionPushMode mode;
  // The expected labels after the insert, again head first.
  Strings after;
  // Whether Insert hands back an entry. False means the list did not take the action and the
  // caller still owns it.
  bool queued;
};

// Parameters print as their case names.
template <class Case>
void PrintCaseName(const Case& c, std::ostream* os) {
  *os << c.name;
}
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of the struct. Without it a failing case would print as raw bytes.
void PrintTo(const InsertCase& c, std::ostream* os) { PrintCaseName(c, os); }

// Joins the scene and session fixture with GetParam, so that each table row runs with a new scene
// and a cleared log.
class InsertModeTest : public ActionFixture, public ::testing::WithParamInterface<InsertCase> {};

// Calls Insert directly instead of PushAction, so the list's own answer is visible without the
// checks that a push makes first.
TEST_P(InsertModeTest, GivesTheListOfTheMode) {
  const InsertCase& c = GetParam();
  Unit* unit = AddUnit();
  for (const std::string& label : c.before) Push(*unit, label.c_str());
  // Comes from the heap because the list destroys the actions it has taken. Init runs before the
  // insert here, whereas PushAction inserts first.
  auto* x = new TestAction();
  x->Init(unit, "X");
  EActionList& list = unit->GetActionList();
  EActionList::Entry* entry = list.Insert(c.mode, x);
  EXPECT_EQ(entry != nullptr, c.queued);
  // Ownership passes to the list just when an entry comes back. In EmptyAppendIfBusy the answer is
  // null, so x has to be freed here.
  if (entry == nullptr) delete x;
  EXPECT_EQ(Labels(list), c.after);
}

// Read the lists with the head on the left. APM_NEXT puts X in front of the head and APM_NOW right
// behind it. APM_APPEND_IF_BUSY puts it before the last entry: {A, B} becomes {A, X, B}, and with
// one entry {A} becomes {X, A}. On an empty list that mode refuses.
INSTANTIATE_TEST_SUITE_P(
    Modes, InsertModeTest,
    ::testing::Values(InsertCase{"EmptyAppend", {}, APM_APPEND, {"X"}, true},
                      InsertCase{"EmptyNext", {}, APM_NEXT, {"X"}, true},
                      InsertCase{"EmptyNow", {}, APM_NOW, {"X"}, true},
                      InsertCase{"EmptyAppendIfBusy", {}, APM_APPEND_IF_BUSY, {}, false},
                      InsertCase{"EmptyReplace", {}, APM_REPLACE, {"X"}, true},
                      InsertCase{"EmptyAbortCurrent", {}, APM_ABORT_CURRENT, {"X"}, true},
                      InsertCase{"Append", {"A", "B"}, APM_APPEND, {"A", "B", "X"}, true},
                      InsertCase{"NextBeforeCurrent", {"A"}, APM_NEXT, {"X", "A"}, true},
                      InsertCase{"NowAfterCurrent", {"A", "B"}, APM_NOW, {"A", "X", "B"}, true},
                      InsertCase{"AppendIfBusyBeforeLast", {"A", "B"}, APM_APPEND_IF_BUSY, {"A", "X", "B"}, true},
                      InsertCase{"AppendIfBusyOneQueued", {"A"}, APM_APPEND_IF_BUSY, {"X", "A"}, true},
                      InsertCase{"ReplaceEverything", {"A", "B"}, APM_REPLACE, {"X"}, true},
                      InsertCase{"AbortCurrent", {"A", "B"}, APM_ABORT_CURRENT, {"X", "B"}, true}),
    [](const ::testing::TestParamInfo<InsertCase>& p) { return std::string(p.param.name); });

// The action lives on the stack, which works because an unknown mode must not take ownership. If
// the list queued it, the list would later destroy an object it cannot free.
TEST_F(ActionFixture, UnknownModeQueuesNothing) {
  Unit* unit = AddUnit();
  TestAction x;
  EXPECT_EQ(unit->GetActionList().Insert(static_cast<EActionPushMode>(9), &x), nullptr);
  EXPECT_TRUE(unit->GetActionList().IsEmpty());
}

// The current action leaves through the end hook and is destroyed during the push itself. The log
// holds neither an abort question nor an OnEnd line for it, and X takes its place ahead of B.
TEST_F(ActionFixture, AbortCurrentTellsTheEndHookAndNotOnEndThenTheNewHeadStarts) {
  Unit* unit = AddUnit();
  Push(*unit, "A");
  Push(*unit, "B");
  unit->GetActionList().Update();  // A starts and runs
  Log().clear();
  Push(*unit, "X", {AR_RUNNING}, APM_ABORT_CURRENT);
  EXPECT_EQ(Log(), (Strings{"end:A", "A.destroy"}));
  EXPECT_EQ(Labels(unit->GetActionList()), (Strings{"X", "B"}));
  Log().clear();
  // The push did not start X. The start hook is asked about it in the next step, just before its
  // first Update.
  unit->GetActionList().Update();
  EXPECT_EQ(Log(), (Strings{"start:X", "X.update"}));
}

// A has already started when X is put in front of it. It gets no end, abort or OnEnd call, because
// it is still queued and will go on later.
TEST_F(ActionFixture, NextKeepsTheOldCurrentActionWaitingUntold) {
  Unit* unit = AddUnit();
  TestAction* a = Push(*unit, "A");
  unit->GetActionList().Update();
  Log().clear();
  Push(*unit, "X", {AR_FINISHED}, APM_NEXT);
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(unit->GetActionList().GetCurrent()->GetLabel(), BLString("X"));
  unit->GetActionList().Update();  // X runs and ends; A becomes current again
  EXPECT_EQ(unit->GetActionList().GetCurrent(), a);
  // Still the one run from the first step: the step in which X finished did not go on to A, so a
  // step runs one action here.
  EXPECT_EQ(a->updates, 1);
}

// --- The step and the mission's hooks ---------------------------------------------------------

TEST_F(ActionFixture, AnEmptyListFinishesAndAsksNothing) {
  Unit* unit = AddUnit();
  EXPECT_EQ(unit->GetActionList().Update(), AR_FINISHED);
  EXPECT_TRUE(Log().empty());
}

// One answer of the start hook for the head A, with what two steps in a row then do. B has no
// scripted answer and so gets 0.
struct StartCase {
  const char* name;
  // What OnActionStart returns for A: 0 starts it, 1 counts it as finished, 2 fails the list, and
  // 7 stands for an answer with no meaning of its own.
  int32_t answer;
  // What the first Update of the list returns.
  EActionResult result;
  Strings log;           // after the first step
  Strings left;          // the list after it
  Strings secondStep;    // the log of a second step
};

void PrintTo(const StartCase& c, std::ostream* os) { PrintCaseName(c, os); }

class StartHookTest : public ActionFixture, public ::testing::WithParamInterface<StartCase> {};

// The scripted answer stays in place for both steps. With 7 the hook is therefore asked about A
// twice, while after 0 the second step logs just A.update.
TEST_P(StartHookTest, TheAnswerSteersTheHead) {
  const StartCase& c = GetParam();
  Unit* unit = AddUnit();
  Push(*unit, "A");
  Push(*unit, "B");
  mission_.start["A"] = c.answer;
  EXPECT_EQ(unit->GetActionList().Update(), c.result);
  EXPECT_EQ(Log(), c.log);
  EXPECT_EQ(Labels(unit->GetActionList()), c.left);
  // Cleared so that the second step is compared alone. In FinishedWithoutRunning this shows that B
  // is asked about in the second step and not in the one that removed A.
  Log().clear();
  unit->GetActionList().Update();
  EXPECT_EQ(Log(), c.secondStep);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, StartHookTest,
    ::testing::Values(
        StartCase{"StartRuns", 0, AR_RUNNING, {"start:A", "A.update"}, {"A", "B"}, {"A.update"}},
        // Finished without running: removed with OnEnd(false) (it never ran, so its flag is not
        // set, yet the list's own removal always tells it) and without the end hook.
        StartCase{"FinishedWithoutRunning", 1, AR_FINISHED, {"start:A", "A.end(0)", "A.destroy"}, {"B"},
                  {"start:B", "B.update"}},
        // Failed: the list is stopped (nothing had started) and cleared.
        StartCase{"FailStopsAndClears", 2, AR_FAILED, {"start:A", "A.destroy", "B.destroy"}, {}, {}},
        // Any other answer lets it run this tick and asks again next tick.
        StartCase{"OtherRunsAndAsksAgain", 7, AR_RUNNING, {"start:A", "A.update"}, {"A", "B"},
                  {"start:A", "A.update"}}),
    [](const ::testing::TestParamInfo<StartCase>& p) { return std::string(p.param.name); });

// An end answer of 1 keeps the finished action at the head and drops its started state, so OnEnd
// is not called and the next step asks the start hook again. Update still returns AR_FINISHED, so
// that result does not prove that the action has left the list.
TEST_F(ActionFixture, EndHookAnsweringOneStartsTheActionAgain) {
  Unit* unit = AddUnit();
  // A single scripted result repeats, so A finishes in both steps.
  TestAction* a = Push(*unit, "A", {AR_FINISHED});
  mission_.end["A"] = 1;
  EXPECT_EQ(unit->GetActionList().Update(), AR_FINISHED);
  EXPECT_EQ(Log(), (Strings{"start:A", "A.update", "end:A"}));
  EXPECT_EQ(unit->GetActionList().GetCurrent(), a);
  Log().clear();
  // With the answer back at 0 the same action leaves the usual way: end hook, OnEnd(false), then
  // destruction.
  mission_.end["A"] = 0;
  unit->GetActionList().Update();
  EXPECT_EQ(Log(), (Strings{"start:A", "A.update", "end:A", "A.end(0)", "A.destroy"}));
  EXPECT_TRUE(unit->GetActionList().IsEmpty());
}

// One answer of the abort hook and what a failing step then leaves in the list.
struct FailCase {
  const char* name;
  // With 0 the stop walks on to the end of the list. With 1 it ends at the action asked about, and
  // the actions behind that one stay queued.
  int32_t abortAnswer;
  Strings left;
  Strings log;
};

void PrintTo(const FailCase& c, std::ostream* os) { PrintCaseName(c, os); }

class FailTest : public ActionFixture, public ::testing::WithParamInterface<FailCase> {};

// A fails in its first step while B and C have not started. A is asked about and gets OnEnd(true);
// B and C are at most destroyed, without a question or an OnEnd call.
TEST_P(FailTest, AFailureAsksAboutTheStartedActionsOnly) {
  const FailCase& c = GetParam();
  Unit* unit = AddUnit();
  Push(*unit, "A", {AR_FAILED});
  Push(*unit, "B");
  Push(*unit, "C");
  mission_.abort["A"] = c.abortAnswer;
  EXPECT_EQ(unit->GetActionList().Update(), AR_FAILED);
  EXPECT_EQ(Log(), c.log);
  EXPECT_EQ(Labels(unit->GetActionList()), c.left);
  // Applies to the StopAtTheFirst row: B is the new head and starts normally in the next step, so
  // a failure that was stopped does not block the rest of the list.
  if (!c.left.empty()) {
    Log().clear();
    unit->GetActionList().Update();
    EXPECT_EQ(Log(), (Strings{"start:B", "B.update"}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    AbortAnswers, FailTest,
    ::testing::Values(FailCase{"WalkToTheEnd", 0, {},
                               {"start:A", "A.update", "abort:A", "A.end(1)", "A.destroy", "B.destroy", "C.destroy"}},
                      FailCase{"StopAtTheFirst", 1, {"B", "C"}, {"start:A", "A.update", "abort:A", "A.end(1)", "A.destroy"}}),
    [](const ::testing::TestParamInfo<FailCase>& p) { return std::string(p.param.name); });

// AR_DONE differs from AR_FINISHED in two ways: the owner gets hidden, and an end answer of 1
// cannot keep the action in the list.
TEST_F(ActionFixture, DoneTellsTheEndHookAndHidesTheOwner) {
  Unit* unit = AddUnit();
  Push(*unit, "A", {AR_DONE});
  Push(*unit, "B");
  mission_.end["A"] = 1;  // ignored for a done action
  // True reports that an action answered AR_DONE in this tick. The next tick, with B at the head,
  // gives false again.
  EXPECT_TRUE(unit->TickActions());
  EXPECT_TRUE(unit->IsHidden());
  EXPECT_EQ(Log(), (Strings{"start:A", "A.update", "end:A", "A.end(0)", "A.destroy"}));
  EXPECT_EQ(Labels(unit->GetActionList()), (Strings{"B"}));
  EXPECT_FALSE(unit->TickActions());
}

TEST_F(ActionFixture, WithoutAMissionEveryActionRuns) {
  // The session hands out this pointer whenever it is asked, so changing it after SetUp takes
  // effect. With no mission there are no start or end questions, and the action still runs, ends
  // and is destroyed.
  session_.mission = nullptr;
  Unit* unit = AddUnit();
  Push(*unit, "A", {AR_FINISHED});
  EXPECT_EQ(unit->GetActionList().Update(), AR_FINISHED);
  EXPECT_EQ(Log(), (Strings{"A.update", "A.end(0)", "A.destroy"}));
}

// --- Re-entrancy -------------------------------------------------------------------------------

TEST_F(ActionFixture, ReplaceFromInsideUpdateEndsTheRunningActionAtOnceAndKeepsTheNewOne) {
  Unit* unit = AddUnit();
  TestAction* a = Push(*unit, "A");
  Push(*unit, "B");
  unit->GetActionList().Update();  // A has started
  // The callback runs inside A's Update, after A.update is logged and before the result is picked.
  // It is set after the first step, so it fires in the second one, when A counts as started.
  a->onUpdate = [this, unit](TestAction&) {
    // A is told of the abort here but must stay alive, since TestAction::Update goes on to read
    // its scripted results once the callback returns.
    Push(*unit, "X", {AR_RUNNING}, APM_REPLACE);
    Log().push_back("replaced");
    Push(*unit, "Y");  // appended after the new action: stays
  };
  Log().clear();
  EXPECT_EQ(unit->GetActionList().Update(), AR_RUNNING);
  // Told at once, inside its own step; destroyed by the deferred clear at the step's end.
  EXPECT_LT(IndexOf("A.end(1)"), IndexOf("replaced"));
  // A had started, so the replace asks the mission about it, just as a failure would.
  EXPECT_TRUE(Logged("abort:A"));
  EXPECT_FALSE(Logged("abort:B"));  // B never started
  EXPECT_TRUE(Logged("A.destroy"));
  EXPECT_TRUE(Logged("B.destroy"));
  // The deferred clear takes just the entries that were queued when the replace came, A and B. X
  // and the later Y survive it.
  EXPECT_EQ(Labels(unit->GetActionList()), (Strings{"X", "Y"}));
  // The clear is carried out before Update returns, so no pending mark reaches the next step.
  EXPECT_FALSE(unit->GetActionList().IsClearPending());
  Log().clear();
  unit->GetActionList().Update();
  EXPECT_EQ(Log(), (Strings{"start:X", "X.update"}));
}

// The action is replaced and then reports that it has finished. OnEnd reaches it twice, first with
// true from the replace and then with false as it leaves, so an OnEnd override has to cope with a
// second call.
TEST_F(ActionFixture, ReplaceFromInsideUpdateOfAFinishingAction) {
  Unit* unit = AddUnit();
  TestAction* a = Push(*unit, "A", {AR_FINISHED});
  a->onUpdate = [this, unit](TestAction&) { Push(*unit, "X", {AR_RUNNING}, APM_REPLACE); };
  unit->GetActionList().Update();
  // Its result is handled as usual: the end hook, then OnEnd(false) when it leaves.
  EXPECT_LT(IndexOf("A.end(1)"), IndexOf("end:A"));
  EXPECT_TRUE(Logged("A.end(0)"));
  EXPECT_EQ(Labels(unit->GetActionList()), (Strings{"X"}));
}

// The hook empties the list while the step is still deciding about A. The step must not touch the
// old head afterwards; it returns AR_FINISHED. A had not started, so it gets no OnEnd call.
TEST_F(ActionFixture, AStartHookThatClearsTheListEndsTheStep) {
  Unit* unit = AddUnit();
  Push(*unit, "A");
  Push(*unit, "B");
  // The test mission copied the label into a string before this callback, so it can still look up
  // its answer after A has been destroyed.
  mission_.onStart = [unit](const std::string& label) {
    if (label == "A") unit->GetActionList().Clear();
  };
  EXPECT_EQ(unit->GetActionList().Update(), AR_FINISHED);
  EXPECT_EQ(Log(), (Strings{"start:A", "A.destroy", "B.destroy"}));
  EXPECT_TRUE(unit->GetActionList().IsEmpty());
}

// X replaces A before A has run, so the step must neither update the old head nor lose the new
// one.
TEST_F(ActionFixture, AStartHookThatReplacesTheQueueEndsTheStep) {
  Unit* unit = AddUnit();
  Push(*unit, "A");
  mission_.onStart = [this, unit](const std::string& label) {
    // The check on the label keeps the hook from replacing the queue again when X is asked about
    // later.
    if (label == "A") Push(*unit, "X", {AR_RUNNING}, APM_REPLACE);
  };
  unit->GetActionList().Update();
  EXPECT_FALSE(Logged("A.update"));
  EXPECT_EQ(Labels(unit->GetActionList()), (Strings{"X"}));
}

// Clearing a different unit's list also cuts this step short, although its own queue is untouched.
// A stays at the head and runs one step later.
TEST_F(ActionFixture, AClearOfAnotherListDuringTheStartHookAlsoEndsTheStep) {
  Unit* unit = AddUnit();
  Unit* other = AddUnit();
  Push(*unit, "A");
  Push(*other, "O");
  mission_.onStart = [other](const std::string& label) {
    if (label == "A") other->GetActionList().Clear();
  };
  unit->GetActionList().Update();
  EXPECT_FALSE(Logged("A.update"));
  EXPECT_EQ(Labels(unit->GetActionList()), (Strings{"A"}));
  Log().clear();
  mission_.onStart = nullptr;
  unit->GetActionList().Update();
  // The start hook had answered 0: the head counts as started and is not asked again.
  EXPECT_EQ(Log(), (Strings{"A.update"}));
}

// Remove is called from inside the Update of the action being removed. The object has to outlive
// that call, because TestAction::Update still reads its members after the callback.
TEST_F(ActionFixture, ARunningActionThatRemovesItselfIsDestroyedAfterItsStep) {
  Unit* unit = AddUnit();
  TestAction* a = Push(*unit, "A", {AR_FINISHED});
  Push(*unit, "B");
  a->onUpdate = [unit](TestAction& self) {
    unit->GetActionList().Remove(&self);
    Log().push_back("removed");
  };
  unit->GetActionList().Update();
  // Not destroyed under its own Update; no end hook for an action already gone.
  EXPECT_LT(IndexOf("removed"), IndexOf("A.destroy"));
  EXPECT_FALSE(Logged("end:A"));
  EXPECT_EQ(Labels(unit->GetActionList()), (Strings{"B"}));
}

// In a failing step an answer of 1 leaves the later actions queued. Inside a replace it must not
// cut the deferral short: A lives until its Update has returned, and X is all that remains.
TEST_F(ActionFixture, AnAbortAnswerOfOneInsideAReplaceDoesNotDestroyTheRunningAction) {
  Unit* unit = AddUnit();
  TestAction* a = Push(*unit, "A");
  unit->GetActionList().Update();
  mission_.abort["A"] = 1;
  a->onUpdate = [this, unit](TestAction&) {
    Push(*unit, "X", {AR_RUNNING}, APM_REPLACE);
    Log().push_back("after");
  };
  unit->GetActionList().Update();
  EXPECT_LT(IndexOf("after"), IndexOf("A.destroy"));
  EXPECT_EQ(Labels(unit->GetActionList()), (Strings{"X"}));
}

// --- Stopping and removals ---------------------------------------------------------------------

TEST_F(ActionFixture, StopAllWithoutNotificationTellsStartedActionsOnly) {
  Unit* unit = AddUnit();
  Push(*unit, "A");
  Push(*unit, "B");
  unit->GetActionList().Update();
  Log().clear();
  // With false the mission is not asked, and the started A gets OnEnd(false). Nothing leaves the
  // list, so removing the entries is a separate step for the caller.
  EXPECT_TRUE(unit->GetActionList().StopAll(false));
  EXPECT_EQ(Log(), (Strings{"A.end(0)"}));
  EXPECT_EQ(unit->GetActionList().GetCount(), 2);
}

// One removal method, tried on the queue A, B, C of which A alone has started.
struct RemovalCase {
  const char* name;
  // A member pointer, so that one test body can serve all the rows. A method fits if it takes no
  // arguments and returns nothing.
  void (EActionList::*remove)();
  Strings left;
  Strings log;
};

void PrintTo(const RemovalCase& c, std::ostream* os) { PrintCaseName(c, os); }

class RemovalTest : public ActionFixture, public ::testing::WithParamInterface<RemovalCase> {};

// The log shows which removals tell a started action. B and C can at most log their destruction.
TEST_P(RemovalTest, RemovesAndTellsStartedActions) {
  const RemovalCase& c = GetParam();
  Unit* unit = AddUnit();
  Push(*unit, "A");
  Push(*unit, "B");
  Push(*unit, "C");
  unit->GetActionList().Update();  // A has started
  Log().clear();
  (unit->GetActionList().*c.remove)();
  EXPECT_EQ(Labels(unit->GetActionList()), c.left);
  EXPECT_EQ(Log(), c.log);
}

// RemoveCurrent calls OnEnd(false) on the started A, but Clear destroys it without an OnEnd call,
// so code that needs the call has to stop the actions first. RemoveAllButCurrent works from the
// tail, hence C before B.
INSTANTIATE_TEST_SUITE_P(
    Removals, RemovalTest,
    ::testing::Values(RemovalCase{"Current", &EActionList::RemoveCurrent, {"B", "C"}, {"A.end(0)", "A.destroy"}},
                      RemovalCase{"Second", &EActionList::RemoveSecond, {"A", "C"}, {"B.destroy"}},
                      RemovalCase{"Last", &EActionList::RemoveLast, {"A", "B"}, {"C.destroy"}},
                      RemovalCase{"AllButCurrent", &EActionList::RemoveAllButCurrent, {"A"}, {"C.destroy", "B.destroy"}},
                      RemovalCase{"Clear", &EActionList::Clear, {}, {"A.destroy", "B.destroy", "C.destroy"}}),
    [](const ::testing::TestParamInfo<RemovalCase>& p) { return std::string(p.param.name); });

TEST_F(ActionFixture, RemoveOfAnActionNotQueuedChangesNothing) {
  Unit* unit = AddUnit();
  Push(*unit, "A");
  // On the stack and not queued: Remove must leave it alone, as deleting it would be an error.
  TestAction stranger;
  unit->GetActionList().Remove(&stranger);
  EXPECT_EQ(unit->GetActionList().GetCount(), 1);
}

TEST_F(ActionFixture, FreedEntriesAreTakenAgainMostRecentFirst) {
  Unit* unit = AddUnit();
  Push(*unit, "A");
  Push(*unit, "B");
  // The pool is shared by the lists and may hold entries from earlier tests, so the checks are
  // relative. With n entries here, the clear of two gives n + 2, and the next push takes one back,
  // leaving n + 1.
  const int pooled = EActionList::GetPooledEntryCount();
  unit->GetActionList().Clear();
  EXPECT_EQ(EActionList::GetPooledEntryCount(), pooled + 2);
  Push(*unit, "C");
  EXPECT_EQ(EActionList::GetPooledEntryCount(), pooled + 1);
}

// An empty list answers 0. The id of EActionNOP is checked as a literal and against StaticTypeId,
// so a renumbering fails here even if both getters change together.
TEST_F(ActionFixture, TheCurrentTypeIdIsTheHeads) {
  Unit* unit = AddUnit();
  EXPECT_EQ(unit->GetActionList().GetCurrentTypeId(), 0);
  unit->PushAction<EActionNOP>(APM_APPEND);
  EXPECT_EQ(unit->GetActionList().GetCurrentTypeId(), 85);
  EXPECT_EQ(unit->GetActionList().GetCurrentTypeId(), EActionNOP::StaticTypeId());
}

// --- The push pattern --------------------------------------------------------------------------

TEST_F(ActionFixture, AppendIfBusyOnAnEmptyListDestroysTheActionAndAnswersNull) {
  Unit* unit = AddUnit();
  // PushAction makes the action itself and frees it when the list refuses it, so callers must be
  // ready for null.
  EXPECT_EQ(Push(*unit, "X", {AR_RUNNING}, APM_APPEND_IF_BUSY), nullptr);
  // Destroyed at once, before its Init (which would have labelled it) ran.
  EXPECT_EQ(Log(), (Strings{".destroy"}));
  EXPECT_TRUE(unit->GetActionList().IsEmpty());
}

TEST_F(ActionFixture, PushesRefuseRagdollsExceptTheWait) {
  Unit* unit = AddUnit();
  // The push checks this flag before it queues: the NOP is refused, while the wait is let through
  // and is the one entry left.
  unit->mRagdoll = true;
  EXPECT_EQ(unit->PushAction<EActionNOP>(APM_APPEND), nullptr);
  EXPECT_NE(unit->PushAction<EActionWait>(APM_APPEND, 1.0f), nullptr);
  EXPECT_EQ(unit->GetActionList().GetCount(), 1);
}

// Replacing or aborting needs the consent of the head, while appending does not disturb it and
// stays allowed. A refused push leaves the queue as it was.
TEST_F(ActionFixture, ReplaceAndAbortCurrentRespectAnUninterruptibleHead) {
  Unit* unit = AddUnit();
  EActionNOP* nop = unit->PushAction<EActionNOP>(APM_APPEND);
  ASSERT_NE(nop, nullptr);
  // Interruptible: a replace is allowed.
  EXPECT_NE(unit->PushAction<EActionWait>(APM_REPLACE, 1.0f), nullptr);
  EXPECT_EQ(Labels(unit->GetActionList()), (Strings{"EActionWait"}));
  EAction* head = unit->GetActionList().GetCurrent();
  ASSERT_NE(head, nullptr);
  head->SetInterruptible(false);
  EXPECT_EQ(unit->PushAction<EActionNOP>(APM_REPLACE), nullptr);
  EXPECT_EQ(unit->PushAction<EActionNOP>(APM_ABORT_CURRENT), nullptr);
  EXPECT_NE(unit->PushAction<EActionNOP>(APM_APPEND), nullptr);
  EXPECT_EQ(Labels(unit->GetActionList()), (Strings{"EActionWait", "EActionNOP"}));
}

// PushAction inserts before it calls Init. When Init fails, the new entry is taken out again, but
// what the insert mode did to the older entries is not undone: an append leaves A, a replace has
// already removed it.
TEST_F(ActionFixture, AFailedInitLeavesNoTraceButAReplaceStillClearedTheList) {
  Unit* unit = AddUnit();
  Unit* person = AddUnit(AK_PERSON);
  Push(*unit, "A");
  EXPECT_EQ(unit->PushAction<EActionEvade>(APM_APPEND, person), nullptr);
  EXPECT_EQ(Labels(unit->GetActionList()), (Strings{"A"}));
  EXPECT_EQ(unit->PushAction<EActionEvade>(APM_REPLACE, person), nullptr);
  EXPECT_TRUE(unit->GetActionList().IsEmpty());
}

// --- Savegame record ---------------------------------------------------------------------------

std::unique_ptr<BLNetArchive> Reader(const BLNetArchive& written) {
  return std::make_unique<BLNetArchive>(written.GetStream());
}

TEST_F(ActionFixture, AListWithAStartedHeadLoadsStartedWithFreshSerials) {
  Unit* unit = AddUnit();
  EActionWait* wait = unit->PushAction<EActionWait>(APM_APPEND, 2.0f);
  wait->SetLabel("hold");
  Push(*unit, "B");
  unit->GetActionList().Update();  // the wait has started
  // B was pushed last and has the newest serial. Both loaded actions must get higher ones, in list
  // order, so a load hands out new serials instead of restoring the old.
  const int32_t newestSerial = unit->GetActionList().GetAt(1)->GetSerial();
  BLNetArchive out;
  ASSERT_TRUE(unit->GetActionList().SerializeTo(out));

  Unit* loaded = AddUnit();
  auto in = Reader(out);
  ASSERT_TRUE(loaded->GetActionList().SerializeFrom(*in));
  const EActionList& list = loaded->GetActionList();
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_TRUE(list.IsHeadStarted());
  const auto* head = static_cast<const EActionWait*>(list.GetAt(0));
  EXPECT_EQ(head->GetTypeId(), EActionWait::StaticTypeId());
  EXPECT_EQ(head->GetLabel(), BLString("hold"));
  EXPECT_EQ(head->GetOwner(), loaded);  // the list's owner, not the one the record names
  EXPECT_FLOAT_EQ(head->GetDuration(), 2.0f);
  // One step ran before saving, and the session's tick length is 0.05, so that much of the wait's
  // 2.0 has passed.
  EXPECT_FLOAT_EQ(head->GetElapsed(), 0.05f);
  EXPECT_TRUE(head->IsStarted());
  EXPECT_GT(head->GetSerial(), newestSerial);
  EXPECT_GT(list.GetAt(1)->GetSerial(), head->GetSerial());
  // The start hook is not asked again.
  Log().clear();
  loaded->GetActionList().Update();
  EXPECT_FALSE(Logged("start:hold"));
}

// An action read into a list belongs to the list's owner whatever owner its record names:
// another object (a record copied from it, or a damaged one), an identifier no object has, or
// none. The object the record named may go while the action runs on.
TEST_F(ActionFixture, ALoadedActionBelongsToTheListsOwnerWhateverItsRecordNames) {
  struct Case {
    const char* name;
    bool namesAnother;  // the record names another object of the scene
    // Used when namesAnother is false: 987654 belongs to no object in the scene, and -1 is how a
    // record says that there is no owner.
    int32_t storedOwner;  // otherwise
  };
  const Case cases[] = {{"another object", true, 0}, {"an unknown identifier", false, 987654}, {"none", false, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Unit* other = AddUnit();
    Unit* unit = AddUnit();
    BLNetArchive out;
    // The record is written by hand: the count, then for the action its class name, label, owner
    // identifier and two flags, and last the list's started mark.
    out.WriteInt32(1);
    out.WriteString(TestAction::kClassName);
    out.WriteString("loaded");
    out.WriteInt32(c.namesAnother ? other->GetId() : c.storedOwner);
    out.WriteBool(true);
    out.WriteBool(false);
    out.WriteBool(false);
    auto in = Reader(out);
    ASSERT_TRUE(unit->GetActionList().SerializeFrom(*in));
    const EAction* action = unit->GetActionList().GetCurrent();
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->GetOwner(), unit);
    // The object that the record named goes away while the action is queued. An action that had
    // kept it as owner would now point to a destroyed object.
    scene_->RemoveActor(other);
    EActionInfo info;
    EXPECT_EQ(unit->GetActionList().GetCurrent()->GetInfo(info).owner, unit);
    unit->GetActionList().Update();
    EXPECT_TRUE(Logged("loaded.update"));
    // The log is shared by the three rounds. Without this, the line from the first round would
    // satisfy the check in the later ones.
    Log().clear();
  }
}

// The first of the two records is good and the second names a class that is not registered. The
// load must drop the good one too, keep A, and mark the archive as failed so that the reader
// around it can stop.
TEST_F(ActionFixture, AnUnknownClassFailsTheLoadAndLeavesTheListAsItWas) {
  Unit* unit = AddUnit();
  Push(*unit, "A");
  BLNetArchive out;
  out.WriteInt32(2);
  out.WriteString("EActionWait");
  EActionWait wait;
  wait.SerializeTo(out);
  out.WriteString("EActionNoSuchThing");
  // The rest of the record is complete, so the unknown class name is the one cause left for the
  // failure.
  out.WriteString("");
  out.WriteInt32(-1);
  out.WriteBool(true);
  out.WriteBool(false);
  out.WriteBool(false);
  auto in = Reader(out);
  EXPECT_FALSE(unit->GetActionList().SerializeFrom(*in));
  EXPECT_TRUE(in->HasFailed());
  EXPECT_TRUE(console_.Printed("unknown action class \"EActionNoSuchThing\""));
  EXPECT_EQ(Labels(unit->GetActionList()), (Strings{"A"}));
}

// A writer of one damaged list record. The lambdas capture nothing, so they convert to a plain
// function pointer.
struct BadListCase {
  const char* name;
  void (*write)(BLNetArchive&);
};

void PrintTo(const BadListCase& c, std::ostream* os) { PrintCaseName(c, os); }

class BadListTest : public ActionFixture, public ::testing::WithParamInterface<BadListCase> {};

// Loads into an empty list, so an action left over from a half-read record would show up at once.
TEST_P(BadListTest, IsRefusedWhole) {
  Unit* unit = AddUnit();
  BLNetArchive out;
  GetParam().write(out);
  auto in = Reader(out);
  EXPECT_FALSE(unit->GetActionList().SerializeFrom(*in));
  EXPECT_TRUE(unit->GetActionList().IsEmpty());
}

// The counts are tested without any records behind them: -3 is below the range, and 0x7FFFFFFF, or
// 2147483647, promises far more than the stream holds. Empty lacks even the count.
INSTANTIATE_TEST_SUITE_P(
    Damaged, BadListTest,
    ::testing::Values(BadListCase{"NegativeCount", [](BLNetArchive& a) { a.WriteInt32(-3); }},
                      BadListCase{"HugeCount", [](BLNetArchive& a) { a.WriteInt32(0x7FFFFFFF); }},
                      BadListCase{"Empty", [](BLNetArchive&) {}},
                      BadListCase{"CutInTheRecord",
                                  [](BLNetArchive& a) {
                                    a.WriteInt32(1);
                                    a.WriteString("EActionWait");
                                    a.WriteString("");
                                    // The record stops after the owner identifier, before the
                                    // flags.
                                    a.WriteInt32(-1);
                                  }},
                      BadListCase{"NotANumber",
                                  [](BLNetArchive& a) {
                                    a.WriteInt32(1);
                                    a.WriteString("EActionWait");
                                    EActionWait wait;
                                    // The qualified call writes just the base class part, so that
                                    // the wait's own two floats and flag can follow by hand, the
                                    // first of them not a number.
                                    wait.EAction::SerializeTo(a);
                                    a.WriteFloat(std::numeric_limits<float>::quiet_NaN());
                                    a.WriteFloat(0.0f);
                                    a.WriteBool(false);
                                  }},
                      BadListCase{"NoStartedMark",
                                  [](BLNetArchive& a) {
                                    a.WriteInt32(1);
                                    a.WriteString("EActionNOP");
                                    EActionNOP nop;
                                    // The action is whole, but the started mark that closes the
                                    // list is absent. The load must fail instead of assuming a
                                    // value.
                                    nop.SerializeTo(a);
                                  }}),
    [](const ::testing::TestParamInfo<BadListCase>& p) { return std::string(p.param.name); });

TEST_F(ActionFixture, AnOwnerOutsideTheSceneIsSavedAsNoneAndALoadedEmptyLabelKeepsTheLabel) {
  // Never added to the scene, so an identifier written for it could not be resolved on loading.
  // The owner is therefore saved as none.
  Unit outside(AK_VEHICLE);
  EActionNOP nop;
  nop.SetOwner(&outside);
  BLNetArchive out;
  ASSERT_TRUE(nop.SerializeTo(out));
  EActionNOP loaded;
  loaded.SetLabel("kept");
  auto in = Reader(out);
  // Loaded without a list, so no list owner is put in place and the stored none stays visible. The
  // empty label in the record does not overwrite the one set before.
  ASSERT_TRUE(loaded.SerializeFrom(*in));
  EXPECT_EQ(loaded.GetOwner(), nullptr);
  EXPECT_EQ(loaded.GetLabel(), BLString("kept"));
}

// --- Recording ---------------------------------------------------------------------------------

TEST_F(ActionFixture, ARecordedPushIsReplayedIntoTheSameObject) {
  Unit* unit = AddUnit();
  BLNetArchive recording;
  unit->mRecordActions = true;
  // The push writes its record into this local archive. The pointer is reset below because the
  // unit belongs to the scene and outlives the archive, and so that the replay is not recorded in
  // turn.
  unit->mRecordStream = &recording;
  ASSERT_NE(unit->PushAction<EActionWait>(APM_APPEND, 3.0f), nullptr);
  // This mode puts X in front of the wait. A replay that simply appended would give the opposite
  // order, which the label check below would catch.
  EXPECT_EQ(Push(*unit, "X", {AR_RUNNING}, static_cast<EActionPushMode>(3)) != nullptr, true);
  unit->mRecordStream = nullptr;
  // Empties the queue so that the two entries found later can come just from the replay.
  unit->GetActionList().Clear();

  auto in = Reader(recording);
  for (int k = 0; k < 2; ++k) {
    BLString tag;
    // The caller reads the tag in front of each record, and ReplayActionRecord expects to start
    // right after it. Two pushes made two records, hence two rounds.
    in->ReadString(tag);
    ASSERT_EQ(tag, BLString("action"));
    ASSERT_TRUE(EActionList::ReplayActionRecord(*in));
  }
  const EActionList& list = unit->GetActionList();
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_EQ(Labels(list), (Strings{"X", "EActionWait"}));  // the recorded mode again
  EXPECT_FLOAT_EQ(static_cast<const EActionWait*>(list.GetAt(1))->GetDuration(), 3.0f);
}

// A replayed action belongs to the object whose list it is queued in, even when its own record
// names another object that goes afterwards.
TEST_F(ActionFixture, AReplayedActionBelongsToTheObjectItIsQueuedFor) {
  Unit* other = AddUnit();
  Unit* unit = AddUnit();
  TestAction copied;
  copied.Init(other, "copied");
  BLNetArchive out;
  // The record now holds two identifiers: the header names the unit whose list takes the action,
  // while the action's own part names the other object. The header has to win.
  EActionList::WriteActionRecord(out, copied, APM_APPEND, unit->GetId());
  auto in = Reader(out);
  BLString tag;
  in->ReadString(tag);
  ASSERT_TRUE(EActionList::ReplayActionRecord(*in));
  scene_->RemoveActor(other);
  const EAction* action = unit->GetActionList().GetCurrent();
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->GetLabel(), BLString("copied"));
  EXPECT_EQ(action->GetOwner(), unit);
}

struct BadRecordCase {
  const char* name;
  // The id is that of a real unit in the scene, so each writer can damage one part and leave the
  // rest valid.
  void (*write)(BLNetArchive&, int32_t id);
  // The text the console must have printed, so that a refusal for the wrong reason also fails the
  // test.
  const char* message;
};

void PrintTo(const BadRecordCase& c, std::ostream* os) { PrintCaseName(c, os); }

class BadRecordTest : public ActionFixture, public ::testing::WithParamInterface<BadRecordCase> {};

// Besides the message, the unit's list must stay empty: a refused record must not leave an action
// behind.
TEST_P(BadRecordTest, StopsTheReplayWithAMessage) {
  Unit* unit = AddUnit();
  BLNetArchive out;
  GetParam().write(out, unit->GetId());
  auto in = Reader(out);
  EXPECT_FALSE(EActionList::ReplayActionRecord(*in));
  EXPECT_TRUE(console_.Printed(GetParam().message)) << GetParam().message;
  EXPECT_TRUE(unit->GetActionList().IsEmpty());
}

// Writes the start of a recorded action in the order the replay reads it: class name, insert mode,
// object identifier. The tag is left out because ReplayActionRecord is called with it already
// consumed.
void WriteHeader(BLNetArchive& a, const char* name, int32_t mode, int32_t id) {
  a.WriteString(name);
  a.WriteInt32(mode);
  a.WriteInt32(id);
}

// The first three rows have a complete action behind a header with one wrong value. The last two
// end early, one inside the action and one inside the header.
INSTANTIATE_TEST_SUITE_P(
    Records, BadRecordTest,
    ::testing::Values(BadRecordCase{"UnknownClass",
                                    [](BLNetArchive& a, int32_t id) {
                                      WriteHeader(a, "EActionBogus", 0, id);
                                      EActionNOP().SerializeTo(a);
                                    },
                                    "unknown action class \"EActionBogus\""},
                      BadRecordCase{"NoSuchObject",
                                    [](BLNetArchive& a, int32_t id) {
                                      // The fixture holds a single unit, so its identifier plus
                                      // 1000 names no object.
                                      WriteHeader(a, "EActionNOP", 0, id + 1000);
                                      EActionNOP().SerializeTo(a);
                                    },
                                    "no object"},
                      BadRecordCase{"BadMode",
                                    [](BLNetArchive& a, int32_t id) {
                                      WriteHeader(a, "EActionNOP", 6, id);
                                      EActionNOP().SerializeTo(a);
                                    },
                                    "unknown insert mode 6"},
                      BadRecordCase{"CutShort",
                                    [](BLNetArchive& a, int32_t id) {
                                      WriteHeader(a, "EActionWait", 0, id);
                                      // The label is all that follows the header; the owner, the
                                      // flags and the wait's own values are absent.
                                      a.WriteString("");
                                    },
                                    "the record is cut short"},
                      BadRecordCase{"NoHeader", [](BLNetArchive& a, int32_t) { a.WriteString("EActionNOP"); },
                                    "the record is cut short"}),
    [](const ::testing::TestParamInfo<BadRecordCase>& p) { return std::string(p.param.name); });

// --- The scene's tick --------------------------------------------------------------------------

TEST_F(ActionFixture, TheScenesTickStepsEveryObjectsList) {
  Unit* first = AddUnit();
  Unit* second = AddUnit(AK_PERSON);
  TestAction* a = Push(*first, "A");
  // The second unit's step is proven by its effect: AR_DONE hides the owner.
  Push(*second, "B", {AR_DONE});
  scene_->TickObjects();
  EXPECT_EQ(a->updates, 1);
  EXPECT_TRUE(second->IsHidden());
  scene_->Update();  // the frame's step ticks while the session runs
  EXPECT_EQ(a->updates, 2);
  // The scene's Update asks the session whether it exists before ticking. The count goes 1 after
  // TickObjects, 2 after the first Update, and stays at 2 here.
  session_.exists = false;
  scene_->Update();
  EXPECT_EQ(a->updates, 2);
}

// Idle depends on the queue being empty and not on an action having started: the push alone, with
// no step after it, ends the idle state.
TEST_F(ActionFixture, TheIdleRingFollowsTheList) {
  Unit* unit = AddUnit();
  EXPECT_TRUE(unit->IsIdle());
  Push(*unit, "A");
  EXPECT_FALSE(unit->IsIdle());
}

}  // namespace

namespace {

// A list whose started action waits behind one put before it is not stored as started: the new
// head has not been reported to the start hook yet.
TEST_F(ActionFixture, AHeadPutBeforeTheStartedActionIsNotSavedAsStarted) {
  Unit* unit = AddUnit();
  Push(*unit, "A");
  unit->GetActionList().Update();
  // X goes in front of A, which has started, so the new head and the started action are now
  // different entries.
  Push(*unit, "X", {AR_RUNNING}, APM_NEXT);
  BLNetArchive out;
  ASSERT_TRUE(unit->GetActionList().SerializeTo(out));
  Unit* loaded = AddUnit();
  BLNetArchive in(out.GetStream());
  ASSERT_TRUE(loaded->GetActionList().SerializeFrom(in));
  // The stored mark speaks for the head. Had it been saved as true because of A, the loaded X
  // would run without its start hook being asked.
  EXPECT_FALSE(loaded->GetActionList().IsHeadStarted());
  Log().clear();
  loaded->GetActionList().Update();
  EXPECT_EQ(Log(), (Strings{"start:X", "X.update"}));
}

}  // namespace
