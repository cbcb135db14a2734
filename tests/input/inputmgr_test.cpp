/*
 * Drives the input manager through a hand-operated back end and checks what handlers and look-ups
 * return. A test registers actions, binds them to named controls, changes the fake device state
 * and runs frames; each frame polls the devices, which call the bound handlers. The recording
 * handlers append a letter and a value to one shared list, and TakeCalls empties it, so each
 * expectation covers only the calls since the previous one. Held keys, context, mode and bindings
 * persist within a test, so the order of its steps matters.
 */
#include "input/inputmgr.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

#include "baselib/command.h"
#include "baselib/cvar.h"
#include "baselib/stringtable.h"
#include "input/devices.h"
#include "input_test_util.h"

namespace {

using InputmgrCalls = std::vector<std::pair<std::string, float>>;

// A key press in one frame and its release in the next.
class InputManagerTest : public InputFixture {
 protected:
  // The devices see the fake's state only when a frame polls them, so press and release each need
  // a frame of their own to be reported as two changes. A key bound without invert then records
  // 1.0 followed by -1.0.
  void PressAndRelease(int code) {
    fake->SetKey(code, true);
    Frame();
    fake->SetKey(code, false);
    Frame();
  }
  // Goes through the same command registry as a typed console line, so the result is the command's
  // own success or failure.
  bool Run(const char* line) { return BLCommandRegistry::GetInstance()->Execute(line); }
};

TEST_F(InputManagerTest, StartUpMakesMouseThenKeyboardWithAllControls) {
  EXPECT_EQ(input->GetDevice(0), input->GetMouse());
  EXPECT_EQ(input->GetDevice(1), input->GetKeyboard());
  EXPECT_EQ(input->GetDevice(2), nullptr);
  EXPECT_EQ(input->GetMouseCount(), 1);
  EXPECT_EQ(input->GetKeyboardCount(), 1);
  EXPECT_EQ(input->GetMouse()->GetControlCount(), 9);
  EXPECT_EQ(input->GetKeyboard()->GetControlCount(), 95);
  EXPECT_EQ(input->GetKeyboard()->GetKeyCount(), 95);
  // The 9 mouse controls take indexes 0 to 8 and the 95 keys take 9 to 103, which is why Escape is
  // looked for at 9 and PrintScreen at 103.
  ASSERT_EQ(input->GetControls().size(), 104u);
  EXPECT_EQ(std::string(input->GetControls()[0]->GetName()), "Mouse0.X0-");
  EXPECT_EQ(std::string(input->GetControls()[9]->GetName()), "Keyboard0.Escape");
  EXPECT_EQ(std::string(input->GetControls()[103]->GetName()), "Keyboard0.PrintScreen");
  EXPECT_EQ(std::string(input->GetMouse()->GetName()), "Generic");

  // A second start keeps the one manager.
  EXPECT_TRUE(InitInput());
  EXPECT_EQ(InputManager::Get(), input);

  // The fixture's pointer still holds the old address after this, so the rest of the test uses
  // only Get() and the free functions.
  DeInitInput();
  EXPECT_EQ(InputManager::Get(), nullptr);
  EXPECT_TRUE(UpdateInput());  // nothing to poll, the frame goes on
  // The fixture's tear-down finds no manager.
}

// One expected control: the spelling used for the search, then what the control found must report.
// The lookup may differ in case from the name, which is always compared in the control's own
// spelling.
struct ControlCase {
  const char* lookup;
  const char* name;
  int type;
  int code;
  int maximum;
  const char16_t* displayId;
};

TEST_F(InputManagerTest, ControlsCarryNameTypeCodeAndDisplayIdentifier) {
  // Axes have no code (-1) and a maximum of INT_MAX, while keys and buttons have a maximum of 0.
  // Case is ignored beyond ASCII too: the Latin-1 byte FC (ü) finds the control named with DC (Ü),
  // and its display identifier carries the capital as U+00DC.
  const ControlCase cases[] = {
      {"Mouse0.X0-", "Mouse0.X0-", kInputAxisXNegative, -1, INT_MAX, u"ID_INPUTCODE_AXIS_X-"},
      {"mouse0.y0+", "Mouse0.Y0+", kInputAxisYPositive, -1, INT_MAX, u"ID_INPUTCODE_AXIS_Y+"},
      {"Mouse0.Z0+", "Mouse0.Z0+", kInputAxisZPositive, -1, INT_MAX, u"ID_INPUTCODE_AXIS_Z+"},
      {"Mouse0.Button1", "Mouse0.Button1", kInputMouseButton, 0, 0, u"ID_INPUTCODE_BUTTON_RIGHT"},
      {"keyboard0.pgup", "Keyboard0.PgUp", kInputKey, 87, 0, u"ID_INPUTCODE_KEY_PgUp"},
      {"Keyboard0.\xFC", "Keyboard0.\xDC", kInputKey, 204, 0, u"ID_INPUTCODE_KEY_\u00DC"},
      {"Keyboard0.\xDF", "Keyboard0.\xDF", kInputKey, 202, 0, u"ID_INPUTCODE_KEY_\u00DF"},
      {"Keyboard0.NP/", "Keyboard0.NP/", kInputKey, 153, 0, u"ID_INPUTCODE_KEY_NP/"},
      {"Keyboard0.,", "Keyboard0.,", kInputKey, 95, 0, u"ID_INPUTCODE_KEY_,"},
      {"Keyboard0.0", "Keyboard0.0", kInputKey, 110, 0, u"ID_INPUTCODE_KEY_0"},
  };
  for (const ControlCase& c : cases) {
    SCOPED_TRACE(c.lookup);
    InputControl* control = input->FindControl(c.lookup);
    ASSERT_NE(control, nullptr);
    // Both look-ups must lead to the same object, not merely to controls with equal names.
    EXPECT_EQ(control, input->FindControlInDevices(c.lookup));
    EXPECT_EQ(std::string(control->GetName()), c.name);
    EXPECT_EQ(control->GetType(), c.type);
    EXPECT_EQ(control->GetCode(), c.code);
    EXPECT_EQ(control->GetMaximum(), c.maximum);
    EXPECT_TRUE(control->GetDisplayId() == BLWString(c.displayId));
    EXPECT_TRUE(control->GetSerialName().IsEmpty());
  }
  EXPECT_EQ(input->FindControl("Keyboard0.CapsLock"), nullptr);
  EXPECT_EQ(input->FindControl("Mouse0.Button3"), nullptr);
}

TEST_F(InputManagerTest, ContextDecidesWhichBindingRuns) {
  input->RegisterAction("ZoomIn", &RecordAction<'Z'>);
  input->RegisterAction("Global", &RecordAction<'G'>);
  // The part before the point is the context and the rest is the action, so the action is
  // registered as plain "ZoomIn" and can be bound in several contexts.
  ASSERT_TRUE(input->Bind("Keyboard0.PgUp", "ui.ZoomIn"));

  input->SetContext("ui");
  PressAndRelease(keys::kPgUp);
  EXPECT_EQ(TakeCalls(), (InputmgrCalls{{"Z", 1.0f}, {"Z", -1.0f}}));

  // Another context without a binding: nothing runs.
  input->SetContext("game");
  PressAndRelease(keys::kPgUp);
  EXPECT_TRUE(TakeCalls().empty());

  // A binding in the global context serves every context that has none of its own.
  ASSERT_TRUE(input->Bind("Keyboard0.PgUp", "Global"));
  PressAndRelease(keys::kPgUp);
  EXPECT_EQ(TakeCalls(), (InputmgrCalls{{"G", 1.0f}, {"G", -1.0f}}));
  input->SetContext("UI");  // contexts match whatever their case
  PressAndRelease(keys::kPgUp);
  // Both bindings of PgUp exist by now. The one in the current context hides the global one
  // instead of running beside it, so no G is recorded.
  EXPECT_EQ(TakeCalls(), (InputmgrCalls{{"Z", 1.0f}, {"Z", -1.0f}}));
}

TEST_F(InputManagerTest, BindingAControlTwiceInOneContextKeepsTheFirst) {
  input->RegisterAction("A", &RecordAction<'A'>);
  input->RegisterAction("B", &RecordAction<'B'>);
  input->SetContext("ui");
  EXPECT_TRUE(input->Bind("Keyboard0.PgUp", "ui.A"));
  // Success here does not mean that the binding took effect: Bind also returns true when the
  // control is already taken in that context. Callers that want to replace a binding have to
  // remove the old one first.
  EXPECT_TRUE(input->Bind("Keyboard0.PgUp", "ui.B"));
  EXPECT_EQ(std::string(input->GetBinding(input->FindControl("Keyboard0.PgUp"), "ui")->action), "A");
  PressAndRelease(keys::kPgUp);
  EXPECT_EQ(TakeCalls(), (InputmgrCalls{{"A", 1.0f}, {"A", -1.0f}}));
  EXPECT_FALSE(input->IsActionBound("B"));

  // Unbinding first makes room for the new binding.
  EXPECT_TRUE(input->UnBind("ui.A"));
  EXPECT_TRUE(input->Bind("Keyboard0.PgUp", "ui.B"));
  PressAndRelease(keys::kPgUp);
  EXPECT_EQ(TakeCalls(), (InputmgrCalls{{"B", 1.0f}, {"B", -1.0f}}));
}

TEST_F(InputManagerTest, UnknownControlsAndActionsAreRefusedWithAMessage) {
  input->RegisterAction("ZoomIn", &RecordAction<'Z'>);
  EXPECT_FALSE(input->Bind("Keyboard0.Nothing", "ZoomIn"));
  // Printed takes all lines from the console while it searches, so each check sees only the
  // messages since the one before it.
  EXPECT_TRUE(console.Printed("?InputManager::Bind(): unknown control \"Keyboard0.Nothing\""));
  EXPECT_FALSE(input->Bind("Keyboard0.PgUp", "ui.ZoomOut"));
  // The message names the action without its context: "ui.ZoomOut" is split before the action is
  // looked up.
  EXPECT_TRUE(console.Printed("?InputManager::Bind(): unknown action \"ZoomOut\""));
  EXPECT_FALSE(input->UnBind("ui.ZoomOut"));
  EXPECT_TRUE(console.Printed("?InputManager::UnBind(): unknown action \"ZoomOut\""));
  EXPECT_FALSE(input->HardBind("Mouse0.Button7", [](float) {}));
  EXPECT_TRUE(console.Printed("?InputManager::HardBind(): unknown control \"Mouse0.Button7\""));
  input->HardUnbind("Mouse0.Button7");
  EXPECT_TRUE(console.Printed("?InputManager::HardUnbind(): unknown control \"Mouse0.Button7\""));
  EXPECT_FALSE(input->IsActionBound("ZoomIn"));
}

TEST_F(InputManagerTest, UnBindRemovesTheActionOfOneContextFromEveryControl) {
  input->RegisterAction("ZoomIn", &RecordAction<'Z'>);
  ASSERT_TRUE(input->Bind("Keyboard0.PgUp", "ui.ZoomIn"));
  ASSERT_TRUE(input->Bind("Mouse0.Z0+", "ui.ZoomIn"));
  ASSERT_TRUE(input->Bind("Keyboard0.Home", "game.ZoomIn"));
  // Context and action both match whatever their case. One call clears the key and the wheel,
  // although they belong to different devices, and leaves the "game" binding of Home alone.
  EXPECT_TRUE(input->UnBind("UI.zoomin"));
  EXPECT_EQ(input->GetBinding(input->FindControl("Keyboard0.PgUp"), "ui"), nullptr);
  EXPECT_EQ(input->GetBinding(input->FindControl("Mouse0.Z0+"), "ui"), nullptr);
  EXPECT_NE(input->GetBinding(input->FindControl("Keyboard0.Home"), "game"), nullptr);
  // IsActionBound takes no context and is true while a binding in any context remains, here the
  // one in "game". FindControlForAction, in contrast, looks only in the context it is given.
  EXPECT_TRUE(input->IsActionBound("ZoomIn"));
  EXPECT_EQ(input->FindControlForAction("ui.ZoomIn"), nullptr);
  EXPECT_EQ(input->FindControlForAction("game.ZoomIn"), input->FindControl("Keyboard0.Home"));
  // Nothing left to remove still succeeds.
  EXPECT_TRUE(input->UnBind("ui.ZoomIn"));

  input->SetContext("ui");
  PressAndRelease(keys::kPgUp);
  EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(InputManagerTest, AfterUnbindAllNothingRunsAndEverythingCanBeBoundAfresh) {
  input->RegisterAction("A", &RecordAction<'A'>);
  input->RegisterAction("B", &RecordAction<'B'>);
  ASSERT_TRUE(input->Bind("Keyboard0.PgUp", "A"));
  ASSERT_TRUE(input->Bind("Mouse0.Button0", "B"));
  input->UnbindAll();
  EXPECT_FALSE(input->IsActionBound("A"));
  PressAndRelease(keys::kPgUp);
  // The button stays down for the rest of the test. Its binding to B is gone, so the B calls
  // expected at the end can only come from PgUp.
  fake->SetButton(0, true);
  Frame();
  EXPECT_TRUE(TakeCalls().empty());

  ASSERT_TRUE(input->Bind("Keyboard0.PgUp", "B"));
  PressAndRelease(keys::kPgUp);
  EXPECT_EQ(TakeCalls(), (InputmgrCalls{{"B", 1.0f}, {"B", -1.0f}}));
}

TEST_F(InputManagerTest, InvertNegatesTheValueAndIsSharedByAnAction) {
  input->RegisterAction("A", &RecordAction<'A'>);
  InputControl* pgUp = input->FindControl("Keyboard0.PgUp");
  InputControl* home = input->FindControl("Keyboard0.Home");
  ASSERT_TRUE(input->Bind("Keyboard0.PgUp", "ui.A"));
  input->SetInvert(pgUp, "ui", true);
  EXPECT_TRUE(input->IsInverted(pgUp, "ui"));
  EXPECT_FALSE(input->IsInverted(pgUp, ""));  // no such binding
  // A second control bound to the action copies its invert flag.
  ASSERT_TRUE(input->Bind("Keyboard0.Home", "ui.A"));
  EXPECT_TRUE(input->IsInverted(home, "ui"));

  input->SetContext("ui");
  PressAndRelease(keys::kPgUp);
  // Invert flips both edges: the press turns from 1.0 into -1.0 and the release from -1.0 into
  // 1.0. A handler that tests the sign therefore sees the two swapped.
  EXPECT_EQ(TakeCalls(), (InputmgrCalls{{"A", -1.0f}, {"A", 1.0f}}));

  input->ToggleInvert(pgUp, "ui");
  EXPECT_FALSE(input->IsInverted(pgUp, "ui"));
  // This form takes context and action as separate arguments and reaches every control bound to
  // that action, where SetInvert and ToggleInvert are given a single control.
  input->SetInvertForAction("ui", "a", false);
  EXPECT_FALSE(input->IsInverted(home, "ui"));
  input->SetInvertForAction("ui", "A", true);
  EXPECT_TRUE(input->IsInverted(pgUp, "ui"));
  EXPECT_TRUE(input->IsInverted(home, "ui"));
}

// The handler look-up falls back to the global context but the invert look-up does not. The same
// inverted binding therefore gives 1.0 for a press made in "ui" and -1.0 for one made in the
// global context.
TEST_F(InputManagerTest, InvertIsLookedUpUnderTheCurrentContext) {
  input->RegisterAction("A", &RecordAction<'A'>);
  InputControl* pgUp = input->FindControl("Keyboard0.PgUp");
  ASSERT_TRUE(input->Bind("Keyboard0.PgUp", "A"));
  input->SetInvert(pgUp, "", true);
  // In "ui" the global binding's handler runs, but "ui" has no inverted binding.
  input->SetContext("ui");
  PressAndRelease(keys::kPgUp);
  EXPECT_EQ(TakeCalls(), (InputmgrCalls{{"A", 1.0f}, {"A", -1.0f}}));
  input->SetContext("");
  PressAndRelease(keys::kPgUp);
  EXPECT_EQ(TakeCalls(), (InputmgrCalls{{"A", -1.0f}, {"A", 1.0f}}));
}

TEST_F(InputManagerTest, BindingsKeepTheHandlerTheyCopied) {
  input->RegisterAction("A", &RecordAction<'A'>);
  ASSERT_TRUE(input->Bind("Keyboard0.PgUp", "A"));
  input->RegisterAction("a", &RecordAction<'B'>);  // same action, new handler
  EXPECT_EQ(input->GetActionHandler("A"), &RecordAction<'B'>);
  // Home is bound after the second registration and gets the new handler, while PgUp still runs
  // the one it copied earlier. Replacing a handler thus changes later bindings only; controls
  // bound before must be unbound and bound again.
  ASSERT_TRUE(input->Bind("Keyboard0.Home", "A"));
  PressAndRelease(keys::kPgUp);
  PressAndRelease(85);  // Home
  EXPECT_EQ(TakeCalls(), (InputmgrCalls{{"A", 1.0f}, {"A", -1.0f}, {"B", 1.0f}, {"B", -1.0f}}));

  // A null handler may be bound; it never runs.
  input->RegisterAction("Silent", nullptr);
  // Being registered is separate from having a handler, so a null handler does not make the action
  // unknown and Bind accepts it.
  EXPECT_TRUE(input->HasAction("silent"));
  ASSERT_TRUE(input->Bind("Keyboard0.End", "Silent"));
  PressAndRelease(86);
  EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(InputManagerTest, TextModeRunsOnlyHardHandlersAndMouseButtons) {
  input->RegisterAction("Key", &RecordAction<'K'>);
  input->RegisterAction("Axis", &RecordAction<'X'>);
  input->RegisterAction("Click", &RecordAction<'C'>);
  ASSERT_TRUE(input->Bind("Keyboard0.PrintScreen", "Key"));
  ASSERT_TRUE(input->Bind("Mouse0.X0+", "Axis"));
  ASSERT_TRUE(input->Bind("Mouse0.Button0", "Click"));
  ASSERT_TRUE(input->HardBind("Keyboard0.PrintScreen", [](float v) { RecordAction<'H'>(v); }));
  ASSERT_TRUE(input->HardBind("Mouse0.X0+", [](float v) { RecordAction<'M'>(v); }));
  Frame();  // the mouse takes its reference
  // At this speed a move of 4 arrives as 4.0, the number expected below. The fixture starts with
  // 60 and restores it in its tear-down.
  s_mousespeed.SetInt(96);

  input->SetMode(kInputModeText);
  EXPECT_EQ(input->GetMouse()->GetMode(), kInputModeText);
  EXPECT_EQ(input->GetKeyboard()->GetMode(), kInputModeText);
  fake->SetKey(keys::kPrintScreen, true);
  fake->MoveMouse(4, 0);
  fake->SetButton(0, true);
  Frame();
  // The mouse is polled before the keyboard, so M and C precede H. The soft bindings of the axis
  // and the key, X and K, are held back by text mode, but the click still gets through.
  EXPECT_EQ(TakeCalls(), (InputmgrCalls{{"M", 4.0f}, {"C", 1.0f}, {"H", 1.0f}}));

  input->SetMode(kInputModeBoth);
  fake->SetKey(keys::kPrintScreen, false);
  Frame();
  // The mouse stopped: the axis reports the change of movement on the opposite control.
  EXPECT_EQ(TakeCalls(), (InputmgrCalls{{"K", -1.0f}, {"H", -1.0f}}));

  input->SetMode(kInputModeActions);
  fake->SetKey(keys::kPrintScreen, true);
  Frame();
  EXPECT_EQ(TakeCalls(), (InputmgrCalls{{"K", 1.0f}, {"H", 1.0f}}));
  // Only hard handlers go; the action bound to PrintScreen stays and still receives the release.
  input->HardUnbindAll();
  fake->SetKey(keys::kPrintScreen, false);
  Frame();
  EXPECT_EQ(TakeCalls(), (InputmgrCalls{{"K", -1.0f}}));
}

// Handlers that change the bindings of the control that is running them.
void RebindingHandler(float value) {
  RecordAction<'R'>(value);
  InputManager* input = InputManager::Get();
  // The old binding has to go first, because Bind keeps an existing binding of the same control
  // and context and would ignore "Other". UnBind clears Home as well, which was bound to the same
  // action.
  input->UnBind("Rebind");
  input->Bind("Keyboard0.PgUp", "Other");
}

void UnbindAllHandler(float value) {
  RecordAction<'U'>(value);
  // This removes the very binding whose handler is running. The later release finds nothing bound,
  // so only U with 1.0 is recorded.
  InputManager::Get()->UnbindAll();
}

TEST_F(InputManagerTest, HandlersMayRebindTheirOwnControl) {
  input->RegisterAction("Rebind", &RebindingHandler);
  input->RegisterAction("Other", &RecordAction<'O'>);
  input->RegisterAction("Clear", &UnbindAllHandler);
  ASSERT_TRUE(input->Bind("Keyboard0.PgUp", "Rebind"));
  ASSERT_TRUE(input->Bind("Keyboard0.Home", "Rebind"));
  PressAndRelease(keys::kPgUp);
  // The press runs the old binding, which swaps in "Other", so the release of the same key already
  // goes to O with -1.0.
  EXPECT_EQ(TakeCalls(), (InputmgrCalls{{"R", 1.0f}, {"O", -1.0f}}));
  EXPECT_FALSE(input->IsActionBound("Rebind"));

  ASSERT_TRUE(input->Bind("Keyboard0.Home", "Clear"));
  PressAndRelease(85);
  EXPECT_EQ(TakeCalls(), (InputmgrCalls{{"U", 1.0f}}));
  EXPECT_FALSE(input->IsActionBound("Other"));

  // A hard handler that removes itself, and one that replaces itself, while running: the
  // captured state must outlive the call.
  std::string captured(64, 'x');
  // The captured string is read after the handler has removed itself. Its 64 characters exceed the
  // short-string buffers of the common standard libraries, so the text lives on the heap and a
  // closure freed too early is more likely to show. The size minus 64 is 0, leaving the recorded
  // value at 1.0.
  ASSERT_TRUE(input->HardBind("Keyboard0.PgUp", [captured](float v) {
    InputManager::Get()->HardUnbind("Keyboard0.PgUp");
    RecordAction<'S'>(v + static_cast<float>(captured.size() - 64));
  }));
  ASSERT_TRUE(input->HardBind("Keyboard0.Home", [captured](float v) {
    // Unlike Bind, HardBind replaces the handler already there. The press is finished by the old
    // handler as P, and the release goes to the new one as N with -1.0.
    InputManager::Get()->HardBind("Keyboard0.Home", [](float w) { RecordAction<'N'>(w); });
    RecordAction<'P'>(v + static_cast<float>(captured.size() - 64));
  }));
  PressAndRelease(keys::kPgUp);
  PressAndRelease(85);
  EXPECT_EQ(TakeCalls(), (InputmgrCalls{{"S", 1.0f}, {"P", 1.0f}, {"N", -1.0f}}));
}

TEST_F(InputManagerTest, BindingQueriesAndListing) {
  input->RegisterAction("ZoomIn", &RecordAction<'Z'>);
  input->RegisterAction("Select", &RecordAction<'S'>);
  input->RegisterAction("Unused", &RecordAction<'U'>);
  ASSERT_TRUE(input->Bind("Keyboard0.PgUp", "ui.ZoomIn"));
  ASSERT_TRUE(input->Bind("Mouse0.Z0+", "ui.ZoomIn"));
  ASSERT_TRUE(input->Bind("Mouse0.Button0", "Select"));

  // Bindings are visited in control order: mouse controls first.
  EXPECT_EQ(input->FindControlForAction("ui.zoomin"), input->FindControl("Mouse0.Z0+"));
  // A name without a point means the global context, where ZoomIn has no binding.
  EXPECT_EQ(input->FindControlForAction("ZoomIn"), nullptr);
  std::map<BLString, std::vector<BLString>> collected;
  input->CollectBindings("UI", collected);
  ASSERT_EQ(collected.size(), 1u);
  // The map's keys compare without regard to case, so "zoomin" and "ZoomIn" reach the same entry
  // and indexing with either adds no second one.
  ASSERT_EQ(collected[BLString("zoomin")].size(), 2u);
  EXPECT_EQ(std::string(collected[BLString("ZoomIn")][0]), "Mouse0.Z0+");
  EXPECT_EQ(std::string(collected[BLString("ZoomIn")][1]), "Keyboard0.PgUp");

  console.Take();
  input->ListBindings();
  // A global binding is listed without a prefix, as "Select" shows. An action bound to two
  // controls gets a line for each, and actions without a binding follow in a list of their own.
  EXPECT_EQ(console.Take(), (std::vector<std::string>{
                                "!Actions bound:\n", "ui.ZoomIn: Mouse0.Z0+", "Select: Mouse0.Button0",
                                "ui.ZoomIn: Keyboard0.PgUp", "--------", "!Actions unbound:\n", "Unused",
                                "--------"}));
  input->ListDevices();
  EXPECT_EQ(console.Take(), (std::vector<std::string>{"Input devices:\n", "0: Generic (9 controls)\n",
                                                      "1: Generic (95 controls)\n"}));
}

TEST_F(InputManagerTest, DisplayNamesOfControlsAndBoundActions) {
  input->RegisterAction("ZoomIn", &RecordAction<'Z'>);
  ASSERT_TRUE(input->Bind("Keyboard0.PgUp", "ui.ZoomIn"));

  // One function accepts either a control name or a bound "context.action" name, and both lead to
  // the same control here.
  auto byControl = input->LookupDisplayName("keyboard0.pgup");
  ASSERT_TRUE(byControl.has_value());
  EXPECT_EQ(byControl->control, input->FindControl("Keyboard0.PgUp"));
  EXPECT_TRUE(byControl->text == BLWString(u"ID_INPUTCODE_KEY_PgUp"));

  auto byAction = input->LookupDisplayName("ui.ZoomIn");
  ASSERT_TRUE(byAction.has_value());
  EXPECT_EQ(byAction->control, input->FindControl("Keyboard0.PgUp"));

  EXPECT_FALSE(input->LookupDisplayName("ZoomIn").has_value());  // not bound globally
  EXPECT_FALSE(input->LookupDisplayName("Keyboard0.Nothing").has_value());
  EXPECT_FALSE(input->LookupDisplayName("").has_value());

  // A string table without a text for the identifier shows the identifier.
  ASSERT_NE(BLStringTable::CreateInstance(), nullptr);
  auto shown = input->LookupDisplayName("ui.ZoomIn");
  ASSERT_TRUE(shown.has_value());
  EXPECT_TRUE(shown->text == BLWString(u"ID_INPUTCODE_KEY_PgUp"));
  // The table is reached through static calls and would outlast this test, so it is removed before
  // other tests look up names.
  BLStringTable::DestroyInstance();
}

// An action name may hold points of its own: every operation splits "context.action" at the
// first point, so what Bind stored is what the look-ups and UnBind find.
TEST_F(InputManagerTest, DottedActionNamesSplitAtTheFirstPointEverywhere) {
  input->RegisterAction("Camera.Zoom", &RecordAction<'C'>);
  // "Zoom" exists as well so that a split at the last point would show: "ui.Camera.Zoom" would
  // become context "ui.Camera" with the registered action "Zoom", and Bind would accept it.
  input->RegisterAction("Zoom", &RecordAction<'Z'>);
  ASSERT_TRUE(input->Bind("Keyboard0.PgUp", "ui.Camera.Zoom"));
  ASSERT_TRUE(input->Bind("Keyboard0.PgDown", "ui.Zoom"));
  const InputControl* pgUp = input->FindControl("Keyboard0.PgUp");
  EXPECT_EQ(std::string(input->GetBinding(pgUp, "ui")->action), "Camera.Zoom");

  struct Case {
    const char* name;
    const char* control;  // null: nothing found
  };
  const Case cases[] = {
      {"ui.Camera.Zoom", "Keyboard0.PgUp"},
      {"ui.Zoom", "Keyboard0.PgDown"},
      {"ui.Camera", nullptr},       // context "ui", action "Camera": not bound
      {"Camera.Zoom", nullptr},     // context "Camera", action "Zoom": not bound there
      {"ui.Camera.Zoom.", nullptr},  // action "Camera.Zoom."
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A null control means that both look-ups below must come back empty; otherwise both must lead
    // to this control.
    const InputControl* expected = c.control != nullptr ? input->FindControl(c.control) : nullptr;
    EXPECT_EQ(input->FindControlForAction(c.name), expected);
    const auto display = input->LookupDisplayName(c.name);
    EXPECT_EQ(display.has_value(), expected != nullptr);
    if (display.has_value()) {
      EXPECT_EQ(display->control, expected);
    }
  }

  input->SetContext("ui");
  PressAndRelease(keys::kPgUp);
  EXPECT_EQ(TakeCalls(), (InputmgrCalls{{"C", 1.0f}, {"C", -1.0f}}));

  EXPECT_TRUE(input->UnBind("ui.Camera.Zoom"));
  EXPECT_FALSE(input->LookupDisplayName("ui.Camera.Zoom").has_value());
  EXPECT_FALSE(input->IsActionBound("Camera.Zoom"));
}

TEST_F(InputManagerTest, PollingWaitsForTheBackEnd) {
  input->RegisterAction("A", &RecordAction<'A'>);
  ASSERT_TRUE(input->Bind("Keyboard0.PgUp", "A"));
  fake->SetInitialized(false);
  // The key goes down while the back end is not ready and is still held when it becomes ready. The
  // first poll after that reports the press, so it is delayed rather than lost.
  fake->SetKey(keys::kPgUp, true);
  Frame();
  EXPECT_TRUE(TakeCalls().empty());
  fake->SetInitialized(true);
  Frame();
  EXPECT_EQ(TakeCalls(), (InputmgrCalls{{"A", 1.0f}}));
  // ReleaseAll makes the held key report its release.
  input->ReleaseAll();
  // No frame lies between ReleaseAll and this check, so ReleaseAll itself runs the handler. The
  // keyboard then counts the key as up even though the fake still holds it down.
  EXPECT_EQ(TakeCalls(), (InputmgrCalls{{"A", -1.0f}}));
  EXPECT_EQ(input->GetKeyboard()->IsKeyDown(keys::kPgUp), 0);
}

TEST_F(InputManagerTest, BindAndUnbindCommands) {
  input->RegisterAction("ZoomIn", &RecordAction<'Z'>);
  input->RegisterAction("Select", &RecordAction<'S'>);

  EXPECT_TRUE(Run("bind ui.ZoomIn Keyboard0.PgUp Mouse0.Z0+"));
  // The command named the key first, but the mouse control is found first, as with separate Bind
  // calls.
  EXPECT_EQ(input->FindControlForAction("ui.ZoomIn"), input->FindControl("Mouse0.Z0+"));
  EXPECT_NE(input->GetBinding(input->FindControl("Keyboard0.PgUp"), "ui"), nullptr);
  console.Take();

  // A failed binding fails the command and says so; the good controls are still bound.
  EXPECT_FALSE(Run("bind Select Keyboard0.Nothing Mouse0.Button0"));
  std::vector<std::string> lines = console.Take();
  // The command adds its own line, naming action and control, to the message that Bind prints. The
  // output is taken once and searched, because the line wanted is not the only one.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "?Could not bind action Select to Keyboard0.Nothing"),
            lines.end());
  EXPECT_NE(input->GetBinding(input->FindControl("Mouse0.Button0"), ""), nullptr);
  EXPECT_FALSE(Run("bind Missing Keyboard0.Home"));
  EXPECT_TRUE(console.Printed("?Could not bind action Missing to Keyboard0.Home"));
  // Binding a control that is bound in that context already changes nothing and succeeds.
  EXPECT_TRUE(Run("bind ui.Select Keyboard0.PgUp"));
  EXPECT_EQ(std::string(input->GetBinding(input->FindControl("Keyboard0.PgUp"), "ui")->action), "ZoomIn");
  // Quotes let the comma key be named.
  EXPECT_TRUE(Run("bind Select \"Keyboard0.,\""));
  EXPECT_NE(input->GetBinding(input->FindControl("Keyboard0.,"), ""), nullptr);

  console.Take();
  // An action without a control is a usage error and fails, whereas "bind" with no arguments at
  // all lists the bindings and succeeds.
  EXPECT_FALSE(Run("bind ZoomIn"));
  EXPECT_EQ(console.Take(), (std::vector<std::string>{"Usage: bind <action> <control> [more controls]\n"}));
  EXPECT_TRUE(Run("bind"));
  EXPECT_EQ(console.Take().front(), "!Actions bound:\n");
  EXPECT_TRUE(Run("unbind"));
  EXPECT_EQ(console.Take().front(), "!Actions bound:\n");

  // Each argument is an action to clear, not a control as in "bind". "Select" loses both of its
  // controls, the left button and the comma key, yet is reported once.
  EXPECT_TRUE(Run("unbind ui.ZoomIn Select"));
  EXPECT_EQ(console.Take(), (std::vector<std::string>{"ui.ZoomIn unbound\n", "Select unbound\n"}));
  EXPECT_FALSE(input->IsActionBound("ZoomIn"));
  EXPECT_FALSE(input->IsActionBound("Select"));
  EXPECT_FALSE(Run("unbind Missing"));
  EXPECT_TRUE(console.Printed("?InputManager::UnBind(): unknown action \"Missing\""));
}

TEST(InputCommandsWithoutManager, FailQuietly) {
  // The manager is global, so this test depends on the earlier fixtures having shut theirs down.
  ASSERT_EQ(InputManager::Get(), nullptr);
  EXPECT_FALSE(BLCommandRegistry::GetInstance()->Execute("bind A Keyboard0.A"));
  EXPECT_FALSE(BLCommandRegistry::GetInstance()->Execute("unbind A"));
  EXPECT_TRUE(UpdateInput());
  // There is no result to check; the call only has to return when no manager exists.
  ResetOrClearDevices(true);
}

// The game-speed keys as the application binds them: plain functions, acting on presses only.
void SetGameSpeed(float value, float speed) {
  // A press sends 1.0 and passes; a repeat (0.5) and a release (-1.0) stop here. Without this
  // test, letting go of the key would set the speed again.
  if (value < 1.0f) return;
  if (BLCVar* gameSpeed = BLCVarManager::GetInstance()->Find("zq_gamespeed")) gameSpeed->SetFloat(speed);
}
void GameSpeed1(float value) { SetGameSpeed(value, 1.0f); }
void GameSpeed2(float value) { SetGameSpeed(value, 2.0f); }
void GameSpeed3(float value) { SetGameSpeed(value, 3.0f); }

TEST_F(InputManagerTest, GameSpeedKeysSetTheGameSpeedWhenPressed) {
  ASSERT_TRUE(input->HardBind("Keyboard0.1", &GameSpeed1));
  ASSERT_TRUE(input->HardBind("Keyboard0.2", &GameSpeed2));
  ASSERT_TRUE(input->HardBind("Keyboard0.3", &GameSpeed3));
  PressAndRelease(keys::k2);  // without the variable nothing happens

  // Constructing the variable makes it findable by name, so the same handlers that did nothing a
  // moment ago now have a target.
  BLCVar gameSpeed("zq_gamespeed", 1.0f);
  // The speed starts at 1.0, so key 1 comes last: pressed first, it would leave the value
  // unchanged and prove nothing.
  const std::pair<int, float> presses[] = {{keys::k2, 2.0f}, {keys::k3, 3.0f}, {keys::k1, 1.0f}};
  for (const auto& [key, speed] : presses) {
    fake->SetKey(key, true);
    Frame();
    EXPECT_FLOAT_EQ(gameSpeed.GetFloat(), speed);
    // None of the three keys sets 0.5, so a stray write by the repeat or the release would show up
    // in the checks that follow.
    gameSpeed.SetFloat(0.5f);
    Frame(0.5f);  // a repeat (0.5) changes nothing
    EXPECT_FLOAT_EQ(gameSpeed.GetFloat(), 0.5f);
    fake->SetKey(key, false);
    Frame();
    EXPECT_FLOAT_EQ(gameSpeed.GetFloat(), 0.5f);
  }
  // Hard handlers run while a text field has the keyboard, and whatever is bound.
  input->RegisterAction("A", &RecordAction<'A'>);
  ASSERT_TRUE(input->Bind("Keyboard0.3", "A"));
  input->SetMode(kInputModeText);
  PressAndRelease(keys::k3);
  // The loop left the speed at 0.5, so 3.0 shows that the hard handler ran in text mode, while the
  // action bound to the same key stayed silent.
  EXPECT_FLOAT_EQ(gameSpeed.GetFloat(), 3.0f);
  EXPECT_TRUE(TakeCalls().empty());
}

}  // namespace
