// The command panel's model and the session's command issue over a scene built in code, fake
// commands (their tests and pushes recorded), a recording mission, fake buttons, a fake picking
// world and a fake issue host: what a selection offers, the evaluation against the picked target,
// arming, the buttons, the swap of held persons for their holders, and IssueCommand with its
// own-target test, equipment redirection, pushes and messages by session kind, the one voice, the
// marker, the default command at a screen point, the minimap order and the host's replay.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "baselib/cvar.h"
#include "game/commands/command.h"
#include "game/commands/command_keys.h"
#include "game/commands/object_handle.h"
#include "game/scene/session_kind.h"
#include "game/session/command_issue.h"
#include "game/session/command_panel.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "game/session/session_host.h"
#include "tests/vehicles/vehicle_world.h"

namespace {

// Voice control's switch: the program's variable when it is linked in, else one of the test's.
BLCVar& VoiceControlVariable() {
  // The fallback is built only after the lookup has failed, so a program that already has the
  // variable never gets a second one under this name. It is a function static, so the returned
  // reference stays usable for every later test in the process.
  BLCVarManager* manager = BLCVarManager::GetInstance();
  if (BLCVar* found = manager != nullptr ? manager->Find("zq_voiceenabled") : nullptr) return *found;
  static BLCVar own("zq_voiceenabled", false);
  return own;
}

// What the fake commands saw: tests and pushes as "name:unit:target" (target -1 for none).
struct PanelLog {
  std::vector<std::string> pushes;
  // Filled by OnIssued and kept apart from the pushes, because the clean-up call also comes in
  // session kinds that push nothing. A test can then tell "issued without actions" from "not
  // issued at all".
  std::vector<std::string> issued;
};

// A command whose answers the test sets: the targets it accepts (by identifier, -1 the ground),
// its cursor priority, the units it is offered to and shown for.
class FakeCommand final : public ECommand {
 public:
  // The log is held by reference and belongs to the fixture. TearDown resets the registry, which
  // deletes the commands, while the fixture's members still exist, so no command outlives the log
  // it writes to.
  FakeCommand(const char* name, PanelLog& log) : ECommand(name), mLog(log) {}
  bool CheckTargetFiltered(EGenericObject* caller, EGenericObject* target, int32_t childId) override {
    (void)caller;
    (void)childId;
    // Recorded before either answer below is given, so a refused test leaves an entry as well. The
    // test about the host's keys reads this list to learn what the command saw while a peer's
    // order was being replayed.
    keysHeld.push_back(IsCommandKeyHeld(kCommandKeyE));
    if (acceptsAll) return true;
    // A missing target is looked up as -1. With accepted = {-1} the command takes the ground and
    // refuses every unit, and with accepted = {target id} it does the reverse. An empty set
    // refuses everything unless acceptsAll is set.
    return accepted.count(target != nullptr ? target->GetId() : -1) != 0;
  }
  void PushActionsDispatch(EGenericObject* caller, EGenericObject* target, int32_t childId) override {
    (void)childId;
    mLog.pushes.push_back(Line(caller, target));
  }
  void OnIssued(EGenericObject* caller, EGenericObject* target, int32_t childId) override {
    (void)childId;
    mLog.issued.push_back(Line(caller, target));
  }
  bool CheckGroupVisibility(const GameObject& caller) override {
    // Two switches feed one answer: groupVisible = false fails the check for every unit, while
    // hiddenFor fails it for chosen units. The second lets a test make just the first or just the
    // last of a selection fail.
    return groupVisible && hiddenFor.count(caller.GetId()) == 0;
  }
  bool CheckCallerDispatch(EGenericObject* caller) override { return refusedCallers.count(caller->GetId()) == 0; }
  int GetCursorPriority() const override { return priority; }
  // Builds the text that the log stores, and the tests call it again to build what they expect, so
  // both sides keep one format. For a command "Go", unit 4 and no target it gives "Go:4:-1". The
  // caller must not be null, the target may be.
  std::string Line(EGenericObject* caller, EGenericObject* target) const {
    return std::string(GetName().GetText()) + ":" + std::to_string(caller->GetId()) + ":" +
           std::to_string(target != nullptr ? target->GetId() : -1);
  }

  std::set<int32_t> accepted;
  std::set<int32_t> refusedCallers;
  std::vector<bool> keysHeld;  // whether E counted as held at each target test
  bool acceptsAll = false;
  bool groupVisible = true;
  std::set<int32_t> hiddenFor;  // units whose group check fails
  // At -1 the command is a button command: the cursor evaluation does not arm it even when it
  // accepts the target. Tests that need a cursor command pass 1 or more, and such a command has
  // its button hidden.
  int priority = -1;

 private:
  PanelLog& mLog;
};

// One refused command name serves two different questions. IsCommandOffered refuses that command
// for every unit, which shows as a disabled button, whereas IsCommandAllowed refuses it for
// refusedUnit alone, which stops the issue. A test of the second question therefore has to set
// both fields.
class PanelMission final : public EMission {
 public:
  bool IsCommandOffered(const char* command, EGenericObject* unit) override {
    (void)unit;
    return refusedCommand != command;
  }
  bool IsCommandAllowed(const char* command, EGenericObject* unit, EGenericObject* target) override {
    (void)target;
    return !(refusedCommand == command && unit != nullptr && unit->GetId() == refusedUnit);
  }
  void OnBeforeCommand(const char* command, EGenericObject* unit, EGenericObject* target) override {
    (void)target;
    // The unit is used without a null check, so this hook relies on being called for a concrete
    // unit. One unit that carries out a command leaves two entries here, "before:" and then
    // "after:", which is why tests expect two hooks for each push.
    hooks.push_back(std::string("before:") + command + ":" + std::to_string(unit->GetId()));
  }
  void OnAfterCommand(const char* command, EGenericObject* unit, EGenericObject* target) override {
    (void)target;
    hooks.push_back(std::string("after:") + command + ":" + std::to_string(unit->GetId()));
  }
  bool IsOrderPositionAllowed(const eng::Vec4& position) override {
    (void)position;
    return ordersAllowed;
  }
  std::string refusedCommand;
  int32_t refusedUnit = -1;
  bool ordersAllowed = true;
  std::vector<std::string> hooks;
};

// The picked point and object, and the ground under the point.
class PanelWorld final : public CommandPanelWorld {
 public:
  // The screen coordinates are ignored: a test steers the pick through the fields below, not
  // through the point it clicks. On a miss the three outputs are left untouched, so the caller may
  // read them only after a true result.
  bool TraceScreenPoint(float x, float y, eng::Vec3& point, EGenericObject*& object, int32_t& childId) override {
    (void)x;
    (void)y;
    if (!hits) return false;
    point = hit;
    object = hitObject;
    childId = hitChild;
    return true;
  }
  bool TerrainUnderScreenPoint(float x, float y, eng::Vec3& point) override {
    (void)x;
    (void)y;
    if (!hasTerrain) return false;
    point = terrain;
    return true;
  }
  // By default a pick succeeds at the origin without an object, which means bare ground. A test
  // that wants a unit under the cursor sets hitObject, and it sets it back to null to aim at the
  // ground again.
  bool hits = true;
  eng::Vec3 hit{0.0f, 0.0f, 0.0f};
  EGenericObject* hitObject = nullptr;
  int32_t hitChild = 0;
  // Off by default. A test has to switch this on before the panel can compare the height of a hit
  // with the ground, or before a pending order gets a point to be placed at.
  bool hasTerrain = false;
  eng::Vec3 terrain{0.0f, 0.0f, 0.0f};
};

// A stand-alone model of the button row: every setter stores its last value in a Button, and the
// tests read those values directly. The panel is thereby checked through what it tells the
// buttons, without any window. The command row and the equipment row are separate arrays, chosen
// by kind.
class PanelButtons final : public CommandPanelButtons {
 public:
  struct Button {
    bool awake = true;  // every button starts awake, so that hiding shows
    bool enabled = true;
    bool toggled = false;
    bool blinking = false;
    // A negative start value marks a button that was never placed, so a position that the panel
    // failed to set cannot pass for a real one.
    float left = -1.0f;
    std::string command;
  };
  bool Exists(Kind kind, int index) const override { return index >= 0 && index < Count(kind); }
  bool IsAwake(Kind kind, int index) const override { return At(kind, index).awake; }
  void SetAwake(Kind kind, int index, bool awake) override { At(kind, index).awake = awake; }
  // Access goes through at(), so an index outside the row throws and fails the test instead of
  // writing past the array. The same holds for the other accessors here except Exists, which
  // answers false for such an index.
  void SetEnabled(int index, bool enabled) override { commands.at(static_cast<size_t>(index)).enabled = enabled; }
  void SetImages(int index, const ECommand& command, const int (&looks)[4]) override {
    (void)looks;
    commands.at(static_cast<size_t>(index)).command = command.GetName().GetText();
  }
  void SetTooltipAndHeldImage(int index, const ECommand& command) override {
    commands.at(static_cast<size_t>(index)).command = command.GetName().GetText();
  }
  void SetPosition(Kind kind, int index, float left, float top) override {
    (void)top;
    At(kind, index).left = left;
  }
  bool IsToggled(int index) const override { return commands.at(static_cast<size_t>(index)).toggled; }
  void SetToggled(int index, bool toggled) override { commands.at(static_cast<size_t>(index)).toggled = toggled; }
  void SetBlinking(Kind kind, int index, bool blinking) override { At(kind, index).blinking = blinking; }
  void SetUnfiltered(int index) override { unfiltered.push_back(index); }
  // The box is half open, 0 to 100 across and 0 to 50 down. The point (10, 10) is inside it, while
  // (200, 10) is past its right edge and (100, 10) would already be outside.
  bool IsInsideBox(float x, float y) const override { return x >= 0.0f && x < 100.0f && y >= 0.0f && y < 50.0f; }

  int Count(Kind kind) const { return kind == kCommand ? CommandPanel::kButtons : CommandPanel::kEquipmentButtons; }
  Button& At(Kind kind, int index) {
    return kind == kCommand ? commands.at(static_cast<size_t>(index)) : equipment.at(static_cast<size_t>(index));
  }
  const Button& At(Kind kind, int index) const {
    return kind == kCommand ? commands.at(static_cast<size_t>(index)) : equipment.at(static_cast<size_t>(index));
  }
  std::array<Button, CommandPanel::kButtons> commands{};
  std::array<Button, CommandPanel::kEquipmentButtons> equipment{};
  std::vector<int> unfiltered;
};

// Records what issuing a command asks of the world around it: voices, markers, radar pings and
// searches for a free place. Only FindFreePosition has an answer that a test can steer; the other
// calls are merely noted, so an empty list proves that the call was not made.
class PanelIssueHost final : public CommandIssueHost {
 public:
  void PlayCommandVoice(const char* command, const char* voiceSet, int entry, const eng::Vec3& position) override {
    (void)position;
    voices.push_back(std::string(command) + ":" + voiceSet + ":" + std::to_string(entry));
  }
  void StartMarker(const char* effect, const eng::Vec4& position) override {
    markers.push_back(effect);
    markerPositions.push_back(position);
  }
  void PingRadar(const eng::Vec4& position) override { pings.push_back(position); }
  void ClearUnitInfoBar() override { ++infoBarCleared; }
  bool FindFreePosition(const EGenericObject& unit, eng::Vec3& point, float radius) override {
    (void)unit;
    // The radius is noted before the answer, so refused searches appear in the list too. With
    // freeWithin = 1000 a search at 200 fails and one at 1000 succeeds, because the comparison is
    // strict, and the list reads 200, 1000.
    radii.push_back(radius);
    if (radius < freeWithin) return false;
    point = freePoint;
    return true;
  }
  std::vector<std::string> voices;
  std::vector<std::string> markers;
  std::vector<eng::Vec4> markerPositions;
  std::vector<eng::Vec4> pings;
  std::vector<float> radii;
  int infoBarCleared = 0;
  float freeWithin = 0.0f;  // no free place within a smaller radius
  eng::Vec3 freePoint{0.0f, 0.0f, 0.0f};
};

// Joins the world of the base class with a game, a command registry and the fakes above. A test
// makes its commands first, then the units that name them, selects units in a meaningful order,
// sets what the pick returns, and drives the panel or the game. Results are read from the log, the
// issue host and the fake buttons.
class CommandPanelTest : public vehicleworld::World {
 protected:
  void SetUp() override {
    // The base class goes first here and last in TearDown, so the scene it provides surrounds
    // everything the fixture adds. The three fakes are installed as globals before the game is
    // made, and are therefore in place for whatever it asks of them.
    World::SetUp();
    SetSessionHost(&sessionHost);
    SetCommandPanelWorld(&world);
    SetCommandIssueHost(&issueHost);
    game = std::make_unique<Game>();
    mission = new PanelMission();
    // The game receives the mission and the fixture never deletes it. The raw pointer is kept just
    // to change the mission's answers during a test, and it must not be used after the game has
    // been reset.
    game->SetMission(mission);
    registry = std::make_unique<ECommandRegistry>();
    personPrototype = personworld::MakePrototype(personworld::PrototypeTraits());
    // The voice number of persons (3) and the sound number of vehicles (5) differ on purpose: the
    // entry at the end of a recorded voice line then tells which kind of unit answered.
    personPrototype->mVoice = 3;
    vehiclePrototype = vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits());
    vehiclePrototype->mSound = 5;
    // These variables are global to the process, so each test starts from set values and TearDown
    // puts the same values back. Without that, a test that changes the click scheme would alter
    // the tests that run after it.
    zq_autogetequipment.SetBool(true);
    zq_leftclicksystem.SetBool(false);
  }
  void TearDown() override {
    // The order matters: the units go with the scene while their prototypes, the game and the
    // commands still exist. The global pointers to the fakes are cleared after that, as the fakes
    // are members of this fixture and vanish with it.
    scene.reset();
    game.reset();
    registry.reset();
    SetCommandIssueHost(nullptr);
    SetCommandPanelWorld(nullptr);
    SetSessionHost(nullptr);
    zq_autogetequipment.SetBool(true);
    zq_leftclicksystem.SetBool(false);
    World::TearDown();
  }

  // The defaults are group 0 and a button command. The group decides which commands compete to
  // represent a unit, so tests that want several commands offered side by side give each one its
  // own group.
  FakeCommand* Command(const char* name, int group = 0, int priority = -1) {
    auto* command = new FakeCommand(name, log);  // the registry deletes it
    command->mGroup = group;
    command->priority = priority;
    return command;
  }
  // A controllable squad unit with the commands (name, enabled) in the order given.
  void Give(EGenericObject& unit, const std::vector<std::pair<const char*, bool>>& commands) {
    // The order of the pairs is part of the test data. Within a group the first enabled command
    // represents the unit, so {"Rinse" on, "Spray" off} is led by Rinse, and the order across
    // groups decides the order of the buttons.
    unit.mPlayerUnit = true;
    unit.SetControllable(true, false);
    for (const auto& [name, enabled] : commands) unit.AddCommand(name, enabled);
  }
  EPerson* Unit(const std::vector<std::pair<const char*, bool>>& commands, const eng::Vec3& at = {}) {
    EPerson* person = AddPerson(personPrototype.get(), at);
    Give(*person, commands);
    return person;
  }
  EVehicle* VehicleUnit(const std::vector<std::pair<const char*, bool>>& commands, const eng::Vec3& at = {}) {
    EVehicle* vehicle = AddVehicle(vehiclePrototype.get(), at);
    Give(*vehicle, commands);
    return vehicle;
  }
  void Select(std::initializer_list<EGenericObject*> units) {
    // Units enter the selection in the order listed, and the tests rely on it, since the first
    // selected unit supplies the group representatives and the answering voice. A refused
    // selection is a fatal failure, but it leaves only this helper and not the test that called
    // it.
    for (EGenericObject* unit : units) ASSERT_TRUE(scene->Select(unit, false));
  }
  CommandPanel& Panel() { return game->GetCommandPanel(); }
  std::vector<std::string> Names(const std::vector<ECommand*>& commands) const {
    std::vector<std::string> names;
    for (const ECommand* command : commands) names.emplace_back(command->GetName().GetText());
    return names;
  }
  std::vector<int32_t> SelectedIds() const {
    std::vector<int32_t> ids;
    for (auto* node = scene->GetSelection().GetHead(); node != nullptr; node = node->GetNext())
      ids.push_back(node->mValue->GetId());
    return ids;
  }

  class SteppedHost final : public SessionHost {
   public:
    // The clock stands still at ten seconds, so nothing that a test observes can depend on how
    // long it takes to run.
    double GetTimerSeconds() const override { return 10.0; }
  };
  SteppedHost sessionHost;
  PanelWorld world;
  PanelIssueHost issueHost;
  PanelButtons buttons;
  PanelLog log;
  std::unique_ptr<Game> game;
  PanelMission* mission = nullptr;
  std::unique_ptr<ECommandRegistry> registry;
  std::unique_ptr<PersonPrototype> personPrototype;
  std::unique_ptr<VehiclePrototype> vehiclePrototype;
};

// ---------------------------------------------------------------------------------------------
// Collection
// ---------------------------------------------------------------------------------------------

TEST_F(CommandPanelTest, NothingSelectedOffersNothingArmsNothingAndHidesEveryButton) {
  FakeCommand* go = Command("Go", 0, 2);
  go->acceptsAll = true;
  Unit({{"Go", true}});
  Panel().AttachButtons(&buttons);
  // Armed from an earlier selection.
  Panel().SetBlinkCommand(go);
  ASSERT_EQ(Panel().GetBlinkCommand(), go);

  // The scene does hold a unit with a usable command under the cursor, but that unit is not
  // selected. The empty answer thus comes from the empty selection, and the collection must also
  // drop the command that was armed before.
  EXPECT_TRUE(Panel().CollectCommands(5.0f, 5.0f, 0.0f, false).empty());
  EXPECT_TRUE(Panel().CollectCommands(5.0f, 5.0f, 1.0f, false).empty());
  EXPECT_EQ(Panel().GetCommandCount(), 0);
  EXPECT_EQ(Panel().GetBlinkCommand(), nullptr);
  for (int i = 0; i < CommandPanel::kButtons; ++i) {
    EXPECT_EQ(Panel().GetButtonState(i), CBS_HIDDEN) << i;
    EXPECT_FALSE(buttons.commands[static_cast<size_t>(i)].awake) << i;
    EXPECT_FALSE(buttons.commands[static_cast<size_t>(i)].toggled) << i;
  }
  for (const PanelButtons::Button& button : buttons.equipment) EXPECT_FALSE(button.awake);
}

TEST_F(CommandPanelTest, ACommandTwoOfThreeUnitsEnableIsOfferedOnlyAsTheFirstUnitsRepresentativeHeldByAll) {
  // In each case two of the three units enable Spray, so the count alone never gets it offered.
  // What decides is whether the first unit has it as the representative of its group and whether
  // every unit holds it. Walk, enabled by all three, is offered in every case and shows that the
  // selection itself worked.
  Command("Walk", 1);
  Command("Spray", 2);
  Command("Rinse", 2);
  const struct {
    const char* name;
    std::vector<std::pair<const char*, bool>> first, second, third;
    std::vector<std::string> offered;
  } cases[] = {
      // The first unit's group 2 has Spray first: it stands for the group although the third
      // unit disables it.
      {"representative held by all",
       {{"Walk", true}, {"Spray", true}},
       {{"Walk", true}, {"Spray", true}},
       {{"Walk", true}, {"Spray", false}},
       {"Walk", "Spray"}},
      // Disabled for the first unit: not its representative, and below the top level.
      {"disabled for the first",
       {{"Walk", true}, {"Spray", false}},
       {{"Walk", true}, {"Spray", true}},
       {{"Walk", true}, {"Spray", true}},
       {"Walk"}},
      // The third unit does not hold it at all.
      {"not held by the third",
       {{"Walk", true}, {"Spray", true}},
       {{"Walk", true}, {"Spray", true}},
       {{"Walk", true}},
       {"Walk"}},
      // Another member leads the first unit's group: Spray enabled by two stays below the top.
      {"another representative",
       {{"Walk", true}, {"Rinse", true}, {"Spray", false}},
       {{"Walk", true}, {"Spray", true}, {"Rinse", true}},
       {{"Walk", true}, {"Spray", true}, {"Rinse", true}},
       {"Walk", "Rinse"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case adds three new units, and those of the earlier cases stay in the scene. Clearing
    // the selection keeps them from being counted along.
    scene->DeselectAll(false);
    Select({Unit(c.first), Unit(c.second), Unit(c.third)});
    std::vector<std::string> offered = Names(Panel().CollectCommands(-1.0f, -1.0f, 0.0f, false));
    // Both lists are sorted because this test is about which commands are offered and not about
    // their order, which other tests fix.
    std::sort(offered.begin(), offered.end());
    std::vector<std::string> expected = c.offered;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(offered, expected);
    EXPECT_EQ(Panel().GetCommandCount(), static_cast<int32_t>(c.offered.size()));
  }
}

TEST_F(CommandPanelTest, TheFiftyFirstOfferedCommandGetsNoButtonAndNoState) {
  std::vector<std::pair<const char*, bool>> commands;
  std::vector<std::string> names;
  // All names are made before the first c_str() is taken. The command list stores bare pointers,
  // and a later push_back could move the strings and leave those pointers dangling.
  for (int i = 0; i < 51; ++i) names.push_back("Button" + std::to_string(i));
  for (int i = 0; i < 51; ++i) {
    Command(names[static_cast<size_t>(i)].c_str(), i);  // one group each: each represents its group
    commands.emplace_back(names[static_cast<size_t>(i)].c_str(), true);
  }
  Select({Unit(commands)});
  Panel().AttachButtons(&buttons);
  const std::vector<std::string> offered = Names(Panel().CollectCommands(-1.0f, -1.0f, 0.0f, false));
  ASSERT_EQ(offered.size(), 51u);
  EXPECT_EQ(Panel().GetCommandCount(), 51);
  const std::string last = offered[50];
  // The row has 50 places, 0 to 49. The offered list still holds all 51 commands and the count
  // says 51, so code that walks the offered commands must not use their number as a bound for
  // buttons: place 50 has neither a button nor a state.
  for (int i = 0; i < CommandPanel::kButtons; ++i) {
    const PanelButtons::Button& button = buttons.commands[static_cast<size_t>(i)];
    EXPECT_EQ(Panel().GetButtonState(i), CBS_NORMAL) << i;
    EXPECT_EQ(button.command, offered[static_cast<size_t>(i)]) << i;
    EXPECT_NE(button.command, last) << i;
    EXPECT_TRUE(button.awake && button.enabled) << i;
    EXPECT_FLOAT_EQ(button.left, CommandPanel::kRowStart + CommandPanel::kButtonStep * static_cast<float>(i)) << i;
  }
  EXPECT_EQ(Panel().GetButtonState(50), CBS_HIDDEN);
}

// One unit holds a command for each outcome, all evaluated against the same picked target. A
// command that accepts the target becomes CBS_TARGET, one that does not stays CBS_NORMAL, a
// refused caller gives CBS_DISABLED, and a failed group check gives CBS_HIDDEN.
TEST_F(CommandPanelTest, ButtonStatesFollowCallerTargetAndGroupChecks) {
  EPerson* target = Unit({});
  FakeCommand* usable = Command("Usable", 1);
  usable->accepted = {target->GetId()};
  FakeCommand* plain = Command("Plain", 2);
  FakeCommand* refused = Command("Refused", 3);
  FakeCommand* invisible = Command("Invisible", 4);
  invisible->acceptsAll = true;
  FakeCommand* click = Command("Click", 5, 2);
  click->acceptsAll = true;
  FakeCommand* hidden = Command("Hidden", 6);
  hidden->groupVisible = false;
  Command("Lead", 6)->mGroupLeader = true;  // stands for group 6, whose first member is not visible
  Command("Filler", 0);
  // The first entry's place is 0, which the group step takes for "none yet": it goes last.
  EPerson* unit = Unit({{"Filler", true},
                        {"Usable", true},
                        {"Plain", true},
                        {"Refused", true},
                        {"Invisible", true},
                        {"Click", true},
                        {"Hidden", true},
                        {"Lead", false}});
  refused->refusedCallers = {unit->GetId()};
  Select({unit});
  world.hitObject = target;
  const std::vector<std::string> offered = Names(Panel().CollectCommands(1.0f, 1.0f, 0.0f, false));
  ASSERT_EQ(offered, (std::vector<std::string>{"Usable", "Plain", "Refused", "Invisible", "Click", "Hidden", "Filler",
                                               "Lead"}));
  // Read in the order of the offered names. Click is hidden although it accepts the target,
  // because its cursor priority of 2 makes it a cursor command. It still counts among the target
  // commands and is the one armed below, so a hidden button does not mean an unusable command.
  const CommandButtonState expected[] = {CBS_TARGET, CBS_NORMAL, CBS_DISABLED, CBS_TARGET,
                                         CBS_HIDDEN, CBS_HIDDEN, CBS_NORMAL,   CBS_NORMAL};
  (void)invisible;
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Panel().GetButtonState(i), expected[i]) << offered[static_cast<size_t>(i)];
  EXPECT_EQ(Names(Panel().GetTargetCommands()), (std::vector<std::string>{"Usable", "Invisible", "Click"}));
  EXPECT_EQ(Panel().GetBlinkCommand(), click);
  // The mission's caller filter disables a command like a refused caller.
  mission->refusedCommand = "Plain";
  Panel().CollectCommands(1.0f, 1.0f, 0.0f, false);
  EXPECT_EQ(Panel().GetButtonState(1), CBS_DISABLED);
  (void)plain;
  (void)hidden;
}

// A button command shows only while every selected unit passes its group check, also when the
// first unit is already ready for the target under the cursor.
TEST_F(CommandPanelTest, AButtonCommandHidesWhenAnySelectedUnitFailsItsGroupCheck) {
  EPerson* target = Unit({});
  FakeCommand* button = Command("Button", 7);
  button->acceptsAll = true;
  // The command at place 0 of a unit's list moves to the end of the offer. Giving that place to
  // Filler lets Button come first, so its state can be read at index 0.
  Command("Filler", 0);
  const std::vector<std::pair<const char*, bool>> commands = {{"Filler", true}, {"Button", true}};
  EPerson* first = Unit(commands);
  EPerson* second = Unit(commands);
  EPerson* third = Unit(commands);
  Select({first, second, third});
  world.hitObject = target;
  const struct {
    const char* what;
    std::set<int32_t> hiddenFor;
    CommandButtonState state;
  } cases[] = {
      {"all pass", {}, CBS_TARGET},
      {"the first fails", {first->GetId()}, CBS_HIDDEN},
      {"the last fails", {third->GetId()}, CBS_HIDDEN},
  };
  // The button accepts every target, so with no failing unit it shows CBS_TARGET. Failing the
  // first and the last unit in turn proves that the whole selection is asked: a check that stopped
  // at the first unit would miss the third case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    button->hiddenFor = c.hiddenFor;
    const std::vector<std::string> offered = Names(Panel().CollectCommands(1.0f, 1.0f, 0.0f, false));
    ASSERT_FALSE(offered.empty());
    ASSERT_EQ(offered.front(), "Button");
    EXPECT_EQ(Panel().GetButtonState(0), c.state);
  }
}

// A later command replaces the armed candidate only with a strictly higher priority: 2 against 2
// keeps First, 1 against 3 gives Second. With -1 for both nothing is armed, even though both
// accept the target.
TEST_F(CommandPanelTest, TheHighestCursorPriorityIsArmedAndTheFirstOfEqualOnesWins) {
  const struct {
    const char* name;
    int first, second;
    const char* armed;
  } cases[] = {
      {"equal", 2, 2, "First"},
      {"second higher", 1, 3, "Second"},
      {"first higher", 4, 3, "First"},
      {"buttons only", -1, -1, nullptr},
  };
  Command("Filler", 0);
  FakeCommand* first = Command("First", 1);
  FakeCommand* second = Command("Second", 2);
  first->acceptsAll = second->acceptsAll = true;
  Select({Unit({{"Filler", true}, {"First", true}, {"Second", true}})});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    first->priority = c.first;
    second->priority = c.second;
    // A fresh panel for every case, so that a command armed by the case before cannot be mistaken
    // for the result of this one.
    CommandPanel panel;
    panel.CollectCommands(1.0f, 1.0f, 0.0f, false);
    ASSERT_EQ(Names(panel.GetOfferedCommands()), (std::vector<std::string>{"First", "Second", "Filler"}));
    if (c.armed == nullptr) {
      EXPECT_EQ(panel.GetBlinkCommand(), nullptr);
    } else {
      ASSERT_NE(panel.GetBlinkCommand(), nullptr);
      EXPECT_EQ(std::string(panel.GetBlinkCommand()->GetName().GetText()), c.armed);
    }
  }
}

// The hit lies at height 0. Ground at 51 is more than 50 above it, so the object and its part are
// dropped and the target point moves up to the ground. Ground at exactly 50 still keeps the
// object, and ground below the hit never drops it.
TEST_F(CommandPanelTest, AHitMoreThanFiftyBelowTheGroundUnderTheCursorGivesNoTargetObject) {
  EPerson* target = Unit({});
  FakeCommand* go = Command("Go", 0, 2);
  go->acceptsAll = true;
  Select({Unit({{"Go", true}})});
  world.hit = {10.0f, 20.0f, 0.0f};
  world.hitObject = target;
  world.hitChild = 4;
  world.hasTerrain = true;
  const struct {
    float terrainZ;
    bool keepsObject;
  } cases[] = {{51.0f, false}, {50.0f, true}, {-100.0f, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.terrainZ);
    world.terrain = {30.0f, 40.0f, c.terrainZ};
    Panel().CollectCommands(3.0f, 4.0f, 1.0f, false);
    EXPECT_EQ(Panel().GetTargetObject(), c.keepsObject ? target : nullptr);
    EXPECT_EQ(Panel().GetTargetChildId(), c.keepsObject ? 4 : 0);
    const eng::Vec4 point = Panel().GetTargetPosition();
    EXPECT_FLOAT_EQ(point.z, c.keepsObject ? 0.0f : c.terrainZ);
    EXPECT_FLOAT_EQ(point.w, 1.0f);
    // The handle layer's command target is the same point.
    eng::Vec4 commandTarget;
    ASSERT_TRUE(game->GetCommandTargetPosition(commandTarget));
    EXPECT_FLOAT_EQ(commandTarget.x, point.x);
  }
}

TEST_F(CommandPanelTest, PressingTheArmedButtonDisarmsItAndAFailedPressArmsTheCommand) {
  FakeCommand* place = Command("Place", 1);
  place->accepted = {-1};  // the ground only: the press aims it at the unit and fails
  Select({Unit({{"Place", true}})});
  Panel().AttachButtons(&buttons);
  Panel().CollectCommands(-1.0f, -1.0f, 0.0f, false);
  ASSERT_EQ(Panel().GetCommandCount(), 1);
  // A press first tries to give the command to the selected unit itself. Only when that is refused
  // does it arm the command and toggle the button. The result is true both times, because it says
  // that the panel handled the press and not that an order was given.
  EXPECT_TRUE(Panel().OnButtonPressed(0));
  EXPECT_EQ(Panel().GetBlinkCommand(), place);
  EXPECT_TRUE(buttons.commands[0].toggled);
  EXPECT_TRUE(log.pushes.empty());
  EXPECT_TRUE(Panel().OnButtonPressed(0));
  EXPECT_EQ(Panel().GetBlinkCommand(), nullptr);
  EXPECT_FALSE(buttons.commands[0].toggled);
  // A button the panel does not offer is not handled.
  EXPECT_FALSE(Panel().OnButtonPressed(1));
  EXPECT_FALSE(Panel().OnButtonPressed(-1));
}

TEST_F(CommandPanelTest, PersonsInAVehicleAreSwappedForItAfterTheWalk) {
  Command("Drive", 1);
  Command("Walk", 1);
  EVehicle* car = VehicleUnit({{"Drive", true}});
  EPerson* inside = Unit({{"Walk", true}});
  EPerson* second = Unit({{"Walk", true}});
  Select({inside, second});
  // The person is put into the car after being selected, so the collection starts with the person
  // himself in the selection and has to make the swap. The other person is in no vehicle and must
  // stay selected.
  inside->mContainerID = car->GetId();
  Panel().CollectCommands(-1.0f, -1.0f, 0.0f, false);
  const std::vector<int32_t> selected = SelectedIds();
  EXPECT_EQ(std::count(selected.begin(), selected.end(), inside->GetId()), 0);
  EXPECT_EQ(std::count(selected.begin(), selected.end(), car->GetId()), 1);
  EXPECT_EQ(std::count(selected.begin(), selected.end(), second->GetId()), 1);
  // Both levels were counted in the walk: the car's Drive and the second person's Walk.
  EGenericObject* source = nullptr;
  // For a person who is in no vehicle the command source is the person himself.
  EXPECT_TRUE(CommandPanel::ResolveCommandSource(second, source, nullptr));
  EXPECT_EQ(source, second);
}

TEST_F(CommandPanelTest, BlinkingSettersAndNamesFollowTheOfferedList) {
  Command("Filler", 0);
  Command("Alpha", 1);
  Command("Beta", 2);
  Select({Unit({{"Filler", true}, {"Alpha", true}, {"Beta", true}})});
  Panel().AttachButtons(&buttons);
  // The name is turned into a button index at the moment of the call. Nothing has been offered
  // yet, so no index is found and the later collection does not catch up on it. The spelling also
  // shows that letter case is ignored.
  Panel().SetBlinkingButtonByName("BETA");
  Panel().CollectCommands(-1.0f, -1.0f, 0.0f, false);
  EXPECT_EQ(Panel().GetBlinkingButton(), -1);  // nothing was offered when the name was given
  Panel().SetBlinkingButtonByName("BETA");
  Panel().CollectCommands(-1.0f, -1.0f, 0.0f, false);
  // Filler sits at place 0 of the unit's list and goes last, so the offer reads Alpha, Beta,
  // Filler and Beta gets index 1. The trace at the end counts from 1 and therefore prints "pos 2"
  // for the same button.
  EXPECT_EQ(Panel().GetBlinkingButton(), 1);
  EXPECT_TRUE(buttons.commands[1].blinking);
  EXPECT_FALSE(buttons.commands[0].blinking);
  Panel().SetBlinkingButton(-1);
  Panel().SetBlinkingEquipmentButton(10);
  EXPECT_EQ(Panel().GetBlinkingEquipmentButton(), -1);
  Panel().SetBlinkCommandByName("alpha");
  ASSERT_NE(Panel().GetBlinkCommand(), nullptr);
  EXPECT_TRUE(buttons.commands[0].toggled);
  Panel().SetButtonUnfiltered(1);
  Panel().SetButtonUnfiltered(3);  // past the offered commands
  EXPECT_EQ(buttons.unfiltered, std::vector<int>{1});
  EXPECT_TRUE(Panel().IsOverCommandBox(10.0f, 10.0f));
  EXPECT_FALSE(Panel().IsOverCommandBox(200.0f, 10.0f));
  // A mission's end empties the panel and disarms.
  Panel().Reset();
  EXPECT_EQ(Panel().GetBlinkCommand(), nullptr);
  EXPECT_FALSE(buttons.commands[0].toggled);
  EXPECT_EQ(Panel().GetCommandCount(), 0);
  // "s_debug" traces the evaluation: name, top level and 1-based place.
  EXPECT_FALSE(console.Printed("Beta: level 1"));
  s_debug.SetBool(true);
  Panel().CollectCommands(-1.0f, -1.0f, 0.0f, false);
  // Switched off at once, because the variable is global and would otherwise fill the console of
  // the tests that follow.
  s_debug.SetBool(false);
  EXPECT_TRUE(console.Printed("Beta: level 1 (pos 2)"));
  EXPECT_TRUE(console.Printed("Filler: level 1 (pos 3)"));
}

// ---------------------------------------------------------------------------------------------
// Game::IssueCommand
// ---------------------------------------------------------------------------------------------

TEST_F(CommandPanelTest, ASelfTargetCommandAimedAtASelectedUnitIsArmedInsteadOfIssued) {
  // The target is one of the selected units, so for a command that needs a picked target the click
  // cannot be meant as the final aim. The call returns true, as the command was taken up, but it
  // waits armed and neither actions nor a voice follow.
  FakeCommand* use = Command("Use", 1);
  use->mNeedsPickedTarget = true;
  use->acceptsAll = true;
  EPerson* first = Unit({{"Use", true}});
  EPerson* second = Unit({{"Use", true}});
  Select({first, second});
  EXPECT_TRUE(game->IssueCommand(use, second, 0, true, false));
  EXPECT_EQ(Panel().GetBlinkCommand(), use);
  EXPECT_TRUE(log.pushes.empty());
  EXPECT_TRUE(issueHost.voices.empty());
}

TEST_F(CommandPanelTest, AnEquipmentCommandOnAnOwnUnitGoesToTheNearestMatchingVehicleAndPingsIt) {
  FakeCommand* get = Command("GetShears", 100);
  get->mEquipmentSource = OF_WITH_SHEARS;
  get->acceptsAll = true;
  EPerson* person = Unit({{"GetShears", true}}, {0.0f, 0.0f, 0.0f});
  EVehicle* near = VehicleUnit({}, {500.0f, 0.0f, 0.0f});
  EVehicle* far = VehicleUnit({}, {2000.0f, 0.0f, 0.0f});
  // Three distances separate the two conditions: the vehicle at 300 is closest but lacks the flag,
  // and those at 500 and 2000 both have it. The order must go to the one at 500, which rules out
  // both "nearest of all" and "any that matches".
  EVehicle* nearest = VehicleUnit({}, {300.0f, 0.0f, 0.0f});  // nearest, but hands out no shears
  near->mFlags |= OF_WITH_SHEARS;
  far->mFlags |= OF_WITH_SHEARS;
  (void)nearest;
  Select({person});
  EXPECT_TRUE(game->IssueCommand(get, person, 0, false, false));
  EXPECT_EQ(log.pushes, std::vector<std::string>{"GetShears:" + std::to_string(person->GetId()) + ":" +
                                                 std::to_string(near->GetId())});
  ASSERT_EQ(issueHost.pings.size(), 1u);
  EXPECT_FLOAT_EQ(issueHost.pings[0].x, 500.0f);
  // Switched off, the own unit stays the target.
  zq_autogetequipment.SetBool(false);
  log.pushes.clear();
  EXPECT_TRUE(game->IssueCommand(get, person, 0, false, false));
  EXPECT_EQ(log.pushes, std::vector<std::string>{"GetShears:" + std::to_string(person->GetId()) + ":" +
                                                 std::to_string(person->GetId())});
  // Still the one ping from the first order: without the redirection no vehicle is looked for, so
  // nothing new is pinged.
  EXPECT_EQ(issueHost.pings.size(), 1u);
}

TEST_F(CommandPanelTest, SessionKindsDecideBetweenPushesAndTheMessageToTheHost) {
  FakeCommand* go = Command("Go", 1, 2);
  EPerson* target = Unit({}, {100.0f, 200.0f, 0.0f});
  go->accepted = {target->GetId()};
  EPerson* unit = Unit({{"Go", true}});
  Select({unit});
  // The target stands at (100, 200, 0) and the picked point is (110, 230, 5). The message carries
  // the difference (10, 30, 5), so the receiver can put the point back relative to where the
  // target stands on its side.
  Panel().SetTargetPosition({110.0f, 230.0f, 5.0f, 1.0f});
  const struct {
    int kind;
    bool pushes;
    bool sends;
  } cases[] = {{0, true, false}, {1, true, false}, {3, true, false}, {9, true, false}, {12, true, false},
               {6, false, true}, {11, true, true},  {4, false, false}, {8, false, false}};
  // The kinds fall into four groups: push only, send only (6), both (11) and neither (4 and 8).
  // IssueCommand returns true in all of them, so its result does not tell whether this process has
  // queued any action.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    log.pushes.clear();
    mission->hooks.clear();
    game->GetHostEventQueue().clear();
    game->SetSessionKindValue(c.kind);
    EXPECT_TRUE(game->IssueCommand(go, target, 7, false, false));
    EXPECT_EQ(log.pushes.size(), c.pushes ? 1u : 0u);
    EXPECT_EQ(mission->hooks.size(), c.pushes ? 2u : 0u);
    EXPECT_EQ(log.issued.back(), go->Line(unit, target));  // the clean-up runs in every kind
    ASSERT_EQ(game->GetHostEventQueue().size(), c.sends ? 1u : 0u);
    if (!c.sends) continue;
    const auto* event = dynamic_cast<const MPCommandEvent*>(game->GetHostEventQueue().front().get());
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->GetType(), MPE_COMMAND);
    EXPECT_EQ(std::string(event->GetCommand().GetText()), "Go");
    EXPECT_EQ(event->GetTargetId(), target->GetId());
    EXPECT_FLOAT_EQ(event->GetOffset().x, 10.0f);
    EXPECT_FLOAT_EQ(event->GetOffset().y, 30.0f);
    EXPECT_FLOAT_EQ(event->GetOffset().z, 5.0f);
    EXPECT_FLOAT_EQ(event->GetOffset().w, 1.0f);
    EXPECT_EQ(event->GetChildId(), 7);
  }
  EXPECT_TRUE(game->WasCommandIssued());
}

TEST_F(CommandPanelTest, RefusalsReturnFalseWithoutPushes) {
  FakeCommand* go = Command("Go", 1, 2);
  EPerson* target = Unit({});
  go->accepted = {target->GetId()};
  EPerson* first = Unit({{"Go", true}});
  EPerson* busy = Unit({{"Go", false}});
  Select({first, busy});
  EXPECT_FALSE(game->IssueCommand(nullptr, target, 0, true, false));
  // The group check: the second unit has the command disabled.
  EXPECT_FALSE(game->IssueCommand(go, target, 0, true, false));
  EXPECT_TRUE(log.pushes.empty());
  // Without it, the unit that has the command disabled is passed over.
  EXPECT_TRUE(game->IssueCommand(go, target, 0, true, true));
  EXPECT_EQ(log.pushes, std::vector<std::string>{go->Line(first, target)});
  EXPECT_EQ(issueHost.voices.size(), 1u);
  // The mission's permission, then the command's own target test.
  log.pushes.clear();
  issueHost.voices.clear();
  mission->refusedCommand = "Go";
  mission->refusedUnit = first->GetId();
  EXPECT_FALSE(game->IssueCommand(go, target, 0, true, true));
  // No unit has this identifier, so the mission's permission passes again. The refusal that
  // follows can then come only from the command, whose accepted targets are emptied next.
  mission->refusedUnit = -1;
  go->accepted.clear();
  EXPECT_FALSE(game->IssueCommand(go, target, 0, true, true));
  EXPECT_TRUE(log.pushes.empty());
  EXPECT_TRUE(issueHost.voices.empty());
}

TEST_F(CommandPanelTest, OneUnitAnswersAndAVehicleUnderVoiceControlUsesEntrySixteenForMoves) {
  FakeCommand* move = Command("MoveTo", 1, 1);
  FakeCommand* tow = Command("Tow", 2, 2);
  move->acceptsAll = tow->acceptsAll = true;
  // The special voice entry belongs to the registry's default move command, so the test first
  // makes sure that this fake really is that command.
  ASSERT_EQ(ECommandRegistry::Get().GetDefaultMoveTo(), move);
  EVehicle* car = VehicleUnit({{"MoveTo", true}, {"Tow", true}});
  EPerson* person = Unit({{"MoveTo", true}, {"Tow", true}});
  const struct {
    const char* name;
    bool vehicleFirst;
    bool voiceControl;
    FakeCommand* command;
    std::string voice;
  } cases[] = {
      {"vehicle, voice control, move", true, true, move, "MoveTo:Man:16"},
      {"vehicle, voice control, other", true, true, tow, "Tow:Man:5"},
      {"vehicle, move", true, false, move, "MoveTo:Man:5"},
      {"person, voice control, move", false, true, move, "MoveTo:Man:3"},
  };
  // The first selected unit answers for all: the vehicle with its 5, the person with his 3. Entry
  // 16 replaces the number only when a vehicle answers, voice control is on and the command is the
  // move. Both units still receive their actions, hence two pushes beside a single voice.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scene->DeselectAll(false);
    issueHost.voices.clear();
    issueHost.markers.clear();
    log.pushes.clear();
    if (c.vehicleFirst) {
      Select({car, person});
    } else {
      Select({person, car});
    }
    VoiceControlVariable().SetBool(c.voiceControl);
    EXPECT_TRUE(game->IssueCommand(c.command, nullptr, 0, true, false));
    EXPECT_EQ(log.pushes.size(), 2u);
    EXPECT_EQ(issueHost.voices, std::vector<std::string>{c.voice});
    // "MoveTo" places the marker of a selection with a vehicle.
    EXPECT_EQ(issueHost.markers, c.command == move ? std::vector<std::string>{"unitmove_b"} : std::vector<std::string>{});
  }
  // TearDown does not restore this variable, so the test itself has to switch it off again for the
  // tests after it.
  VoiceControlVariable().SetBool(false);
  // Without a vehicle the plain marker; without the voice flag no voice.
  scene->DeselectAll(false);
  Select({person});
  issueHost.voices.clear();
  issueHost.markers.clear();
  EXPECT_TRUE(game->IssueCommand(move, nullptr, 0, false, false));
  EXPECT_TRUE(issueHost.voices.empty());
  EXPECT_EQ(issueHost.markers, std::vector<std::string>{"unitmove"});
}

// ---------------------------------------------------------------------------------------------
// Clicks, the minimap and the host's replay
// ---------------------------------------------------------------------------------------------

TEST_F(CommandPanelTest, AtAScreenPointTheHighestClickPriorityWinsAndTheFirstOfEqualOnes) {
  EPerson* target = Unit({});
  const struct {
    const char* name;
    int32_t first, second, third;
    const char* given;
  } cases[] = {
      {"equal", 5, 5, 1, "First"},
      {"third", 5, 5, 9, "Third"},
      {"second", 1, 7, 7, "Second"},
      {"very low", -100000, -100000, -100000, "First"},
  };
  Command("Filler", 0);
  FakeCommand* first = Command("First", 1, 2);
  FakeCommand* second = Command("Second", 2, 2);
  FakeCommand* third = Command("Third", 3, 2);
  first->accepted = second->accepted = third->accepted = {target->GetId()};
  EPerson* unit = Unit({{"Filler", true}, {"First", true}, {"Second", true}, {"Third", true}});
  Select({unit});
  world.hitObject = target;
  // A later command wins only with a strictly higher click priority: 5, 5, 1 gives First and 1, 7,
  // 7 gives Second. The case of -100000 shows that the search has no lowest accepted value, so
  // some usable command is given however low its priority.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    first->mClickPriority = c.first;
    second->mClickPriority = c.second;
    third->mClickPriority = c.third;
    // Disarms whatever the last case left behind. An armed command that applies to the target is
    // given ahead of any choice by priority and would hide the result of this case.
    Panel().Reset();
    log.pushes.clear();
    EXPECT_TRUE(game->IssueCommandAtScreenPoint(1.0f, 1.0f, true));
    EXPECT_EQ(log.pushes, std::vector<std::string>{std::string(c.given) + ":" + std::to_string(unit->GetId()) + ":" +
                                                   std::to_string(target->GetId())});
  }
  // Without a usable command nothing is given.
  world.hitObject = nullptr;
  Panel().Reset();
  log.pushes.clear();
  EXPECT_FALSE(game->IssueCommandAtScreenPoint(1.0f, 1.0f, true));
  EXPECT_TRUE(log.pushes.empty());
}

TEST_F(CommandPanelTest, TheLeftClickSchemeTakesTheFirstPreferredCommandAndARightClickDeselects) {
  zq_leftclicksystem.SetBool(true);
  EPerson* target = Unit({});
  Command("Filler", 0);
  FakeCommand* plain = Command("Plain", 1, 2);
  FakeCommand* preferred = Command("Preferred", 2, 2);
  plain->accepted = preferred->accepted = {target->GetId()};
  plain->mClickPriority = 9;  // the click priority does not count in this scheme
  preferred->mPreferredByClickScheme = true;
  EPerson* unit = Unit({{"Filler", true}, {"Plain", true}, {"Preferred", true}});
  Select({unit});
  world.hitObject = target;
  const struct {
    bool primary;
    FakeCommand* given;
  } cases[] = {{true, preferred}, {false, plain}};
  // The same scene is clicked twice and only the primary flag changes. With it the preferred
  // command is given, and without it the plain one, so the preference counts for the primary click
  // alone.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.primary);
    Panel().Reset();
    log.pushes.clear();
    EXPECT_TRUE(game->IssueCommandAtScreenPoint(1.0f, 1.0f, c.primary));
    EXPECT_EQ(log.pushes, std::vector<std::string>{c.given->Line(unit, target)});
  }
  // A right click in this scheme deselects and clears the unit information bar; with nothing
  // armed and no order waiting it gives nothing.
  Panel().Reset();
  log.pushes.clear();
  game->OnRightClick(1.0f, 1.0f);
  EXPECT_TRUE(SelectedIds().empty());
  EXPECT_EQ(issueHost.infoBarCleared, 1);
  EXPECT_TRUE(log.pushes.empty());
}

// Arming is a one-time state. A click where the command does not apply ends it without an order,
// and a click where it applies gives the order and ends it too, unless mStaysArmed is set.
TEST_F(CommandPanelTest, AnArmedCommandIsGivenWhereItAppliesAndDroppedWhereItDoesNot) {
  EPerson* target = Unit({});
  FakeCommand* cut = Command("Cut", 1);
  cut->accepted = {target->GetId()};
  FakeCommand* sticky = Command("Sticky", 2);
  sticky->accepted = {target->GetId()};
  sticky->mStaysArmed = true;
  EPerson* unit = Unit({{"Cut", true}, {"Sticky", true}});
  Select({unit});
  Panel().CollectCommands(-1.0f, -1.0f, 0.0f, false);
  // On the ground the armed command does not apply: dropped, nothing given.
  Panel().SetBlinkCommand(cut);
  world.hitObject = nullptr;
  EXPECT_FALSE(game->IssueCommandAtScreenPoint(1.0f, 1.0f, true));
  EXPECT_EQ(Panel().GetBlinkCommand(), nullptr);
  EXPECT_TRUE(log.pushes.empty());
  // On the target it is given once and disarmed; a keep-armed command stays.
  world.hitObject = target;
  Panel().SetBlinkCommand(cut);
  EXPECT_TRUE(game->IssueCommandAtScreenPoint(1.0f, 1.0f, true));
  EXPECT_EQ(Panel().GetBlinkCommand(), nullptr);
  Panel().SetBlinkCommand(sticky);
  EXPECT_TRUE(game->IssueCommandAtScreenPoint(1.0f, 1.0f, true));
  EXPECT_EQ(Panel().GetBlinkCommand(), sticky);
  EXPECT_EQ(log.pushes.size(), 2u);
  // The classic right click disarms after giving.
  game->OnRightClick(1.0f, 1.0f);
  EXPECT_EQ(Panel().GetBlinkCommand(), nullptr);
  EXPECT_EQ(log.pushes.size(), 3u);
}

TEST_F(CommandPanelTest, AMinimapMoveSearchesThreeRadiiAndDoesNothingWithoutAFreePlace) {
  FakeCommand* move = Command("MoveTo", 1, 1);
  move->acceptsAll = true;
  EPerson* unit = Unit({{"MoveTo", true}});
  Select({unit});
  // Nothing armed: not handled.
  EXPECT_FALSE(game->IssueCommandAtPosition({1000.0f, 0.0f, 0.0f, 1.0f}));
  EXPECT_TRUE(issueHost.radii.empty());
  Panel().CollectCommands(-1.0f, -1.0f, 0.0f, false);
  Panel().SetBlinkCommand(move);
  // Larger than every radius tried, so all three searches fail. The order is then dropped as a
  // whole: no push, no marker and a false result, rather than a move to the clicked spot.
  issueHost.freeWithin = 1.0e9f;  // no free place at all
  EXPECT_FALSE(game->IssueCommandAtPosition({1000.0f, 0.0f, 0.0f, 1.0f}));
  EXPECT_EQ(issueHost.radii, (std::vector<float>{200.0f, 1000.0f, 5000.0f}));
  EXPECT_TRUE(log.pushes.empty());
  EXPECT_TRUE(issueHost.markers.empty());
  // Free within 1000: given there, without a target.
  issueHost.radii.clear();
  issueHost.freeWithin = 1000.0f;
  issueHost.freePoint = {900.0f, 10.0f, 0.0f};
  EXPECT_TRUE(game->IssueCommandAtPosition({1000.0f, 0.0f, 0.0f, 1.0f}));
  EXPECT_EQ(issueHost.radii, (std::vector<float>{200.0f, 1000.0f}));
  EXPECT_EQ(log.pushes, std::vector<std::string>{move->Line(unit, nullptr)});
  // The free place at 900 replaces the clicked point at 1000 as the target position. The marker is
  // checked for its lift alone, since the free place lies at height 0.
  EXPECT_FLOAT_EQ(Panel().GetTargetPosition().x, 900.0f);
  ASSERT_EQ(issueHost.markerPositions.size(), 1u);
  EXPECT_FLOAT_EQ(issueHost.markerPositions[0].z, Game::kMarkerLift);
}

TEST_F(CommandPanelTest, TheHostReplaysAClientsCommandOnTheClientsSelectionWithoutVoiceOrMarker) {
  FakeCommand* move = Command("MoveTo", 1, 1);
  EPerson* target = Unit({}, {100.0f, 0.0f, 0.0f});
  // The ground (-1) is accepted as well, so the dropped events without a target further down fail
  // because of their part number or their point, and not because the command refuses the ground.
  move->accepted = {target->GetId(), -1};
  EPerson* own = Unit({{"MoveTo", true}});
  EPerson* clients = Unit({{"MoveTo", true}});
  clients->SetPlayer(2);
  game->SetSessionKindValue(session_kind::kHostMatch);
  game->GetPlayer(2)->SetActive(true);
  // The host's own selection holds a different unit with the same command. The single expected
  // push for the client's unit shows that the replay uses the selection of player 2 and leaves the
  // host's unit alone.
  Select({own});
  ASSERT_TRUE(scene->SelectForPlayer(2, clients, false));
  const MPCommandEvent event(BLString("MoveTo"), target->GetId(), {5.0f, 6.0f, 7.0f, 1.0f}, 0);
  EXPECT_TRUE(event.Execute(2));
  EXPECT_EQ(log.pushes, std::vector<std::string>{move->Line(clients, target)});
  EXPECT_TRUE(issueHost.voices.empty());
  EXPECT_TRUE(issueHost.markers.empty());
  // The remote state and the active player apply only during the replay. Both must be back
  // afterwards, or the host's next own order would run as the client's.
  EXPECT_FALSE(game->IsRemoteCommand());
  EXPECT_EQ(game->GetActivePlayer(), 0);

  // Dropped: an unknown command, a missing target, a part the target lacks, a point that is not
  // finite.
  log.pushes.clear();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const MPCommandEvent dropped[] = {
      MPCommandEvent(BLString("NoSuchCommand"), target->GetId(), {0.0f, 0.0f, 0.0f, 1.0f}, 0),
      MPCommandEvent(BLString("MoveTo"), 99999, {0.0f, 0.0f, 0.0f, 1.0f}, 0),
      MPCommandEvent(BLString("MoveTo"), target->GetId(), {0.0f, 0.0f, 0.0f, 1.0f}, 3),
      MPCommandEvent(BLString("MoveTo"), -1, {0.0f, 0.0f, 0.0f, 1.0f}, 3),
      MPCommandEvent(BLString("MoveTo"), target->GetId(), {nan, 0.0f, 0.0f, 1.0f}, 0),
      MPCommandEvent(BLString("MoveTo"), -1, {0.0f, std::numeric_limits<float>::infinity(), 0.0f, 1.0f}, 0),
  };
  // Each event must be refused before any action is queued. Not-a-number and infinity are tried
  // once with a target and once on the ground, so both ways of reading the point are covered.
  for (const MPCommandEvent& e : dropped) EXPECT_FALSE(e.Execute(2));
  EXPECT_TRUE(log.pushes.empty());
  EXPECT_FALSE(game->IsRemoteCommand());
}

TEST_F(CommandPanelTest, ARightClickPlacesPendingOrdersWhereTheMissionAllows) {
  game->SetOrderPlacement(true);
  world.hasTerrain = true;
  world.terrain = {300.0f, 400.0f, 10.0f};
  // The first click is refused by the mission: the order stays pending and no marker appears, so
  // the player can try another spot. Only the allowed click ends the placement and marks it.
  mission->ordersAllowed = false;
  game->OnRightClick(1.0f, 1.0f);
  EXPECT_TRUE(game->IsOrderPlacement());
  EXPECT_TRUE(issueHost.markers.empty());
  mission->ordersAllowed = true;
  game->OnRightClick(1.0f, 1.0f);
  EXPECT_FALSE(game->IsOrderPlacement());
  EXPECT_EQ(issueHost.markers, std::vector<std::string>{"unitmove_b"});
  // The ground under the cursor is at height 10 and the marker stands 5 above it.
  EXPECT_FLOAT_EQ(issueHost.markerPositions[0].z, 15.0f);
}

// The host's held E counts for its own orders only: a peer's command event carries no keys.
class PanelKeys final : public SceneApplication {
 public:
  // E counts as held for the whole test and no other key does, so any difference between the two
  // orders comes from who gives them and not from the keyboard.
  bool IsKeyDown(int keyCode) const override { return keyCode == kCommandKeyE; }
};

TEST_F(CommandPanelTest, TheHostsKeysDoNotCountForAClientsCommand) {
  PanelKeys keys;
  SetSceneApplication(&keys);
  FakeCommand* enter = Command("EnterCar", 0, 1);
  EPerson* target = Unit({}, {100.0f, 0.0f, 0.0f});
  enter->accepted = {target->GetId()};
  EPerson* own = Unit({{"EnterCar", true}});
  EPerson* clients = Unit({{"EnterCar", true}});
  clients->SetPlayer(2);
  game->SetSessionKindValue(session_kind::kHostMatch);
  game->GetPlayer(2)->SetActive(true);
  Select({own});
  ASSERT_TRUE(scene->SelectForPlayer(2, clients, false));
  const MPCommandEvent event(BLString("EnterCar"), target->GetId(), {0.0f, 0.0f, 0.0f, 1.0f}, 0);
  EXPECT_TRUE(event.Execute(2));
  // The list must hold at least one entry, otherwise the count of zero below would pass without
  // the command ever having been asked.
  ASSERT_FALSE(enter->keysHeld.empty());
  EXPECT_EQ(std::count(enter->keysHeld.begin(), enter->keysHeld.end(), true), 0);
  EXPECT_FALSE(IsIssuingPeerCommand());
  enter->keysHeld.clear();
  // The counter-check: the same command, target and held key, but given by the host itself. Now
  // every target test must see E as held, which proves that the key was masked for the client's
  // order rather than never read.
  EXPECT_TRUE(game->IssueCommand(enter, target, 0, false, false));
  ASSERT_FALSE(enter->keysHeld.empty());
  EXPECT_EQ(std::count(enter->keysHeld.begin(), enter->keysHeld.end(), false), 0);
  SetSceneApplication(nullptr);
}

}  // namespace
