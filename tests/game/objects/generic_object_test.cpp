// The game object: construction from a prototype, destruction, flags and visibility, shader
// technique rebuilds, selection and ownership, commands and command modes, links, the
// selection ring and the extinguishing bar, with fake prototypes, commands, session and HUD.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/profiling.h"
#include "engine/render/mesh_objects.h"
#include "engine/render/model_entity.h"
#include "game/actors/screen_mask.h"
#include "game/commands/command.h"
#include "game/objects/generic_object_markers.h"
#include "game/objects/prototype.h"
#include "game/objects/selection_highlight.h"
#include "tests/game/scene/scene_test_support.h"

namespace {

using scenetest::FakeObject;

// A registered command of a group that counts the placements it cancelled.
class TestCommand : public ECommand {
 public:
  // The group is set in the body, after the base constructor has taken the name. An object lists
  // its commands by ascending group, so this number decides where a command appears.
  TestCommand(const char* name, int32_t group) : ECommand(name) { mGroup = group; }
  void CancelPlacement() override { ++cancelled; }
  int cancelled = 0;
};

// Every command name the tests use, registered for the test program's life.
struct Commands {
  // Commands that share a number share one group in an object's command table. MoveTo and PickUp
  // therefore count as a single group, which the group-count checks below depend on.
  TestCommand moveTo{"MoveTo", 1};
  TestCommand pickUp{"PickUp", 1};
  TestCommand extinguish{"Extinguish", 2};
  TestCommand roadblock{"PickUseRoadblockPosition", 3};
  TestCommand halt{"PickHaltPosition", 3};
  TestCommand megaphone{"GetMegaphone", 4};
  TestCommand catchPerson{"CatchPerson", 5};
  TestCommand uncatchPerson{"UncatchPerson", 5};
  TestCommand sendDrone{"SendDrone", 6};
  TestCommand callDrone{"CallDrone", 6};
};
// The function-local static is built on the first call and then kept until the program ends. Its
// cancelled counters thus carry over from one test to the next, so a test must compare them with a
// value read beforehand, not with zero.
Commands& TheCommands() {
  static Commands commands;
  return commands;
}

// The defaults describe no running session: single play, player 0, no cut scene, highlight opacity
// 0. Each test changes only the fields it depends on, and as a fixture member the fake starts
// afresh for every test.
class FakeGameSession : public SceneGameSession {
 public:
  bool Exists() const override { return exists; }
  bool IsMultiplayerSession() const override { return multiplayer; }
  int GetActivePlayer() const override { return activePlayer; }
  bool IsCutSceneCamera() const override { return cutScene; }
  float GetHighlightOpacity() const override { return opacity; }
  bool exists = false;
  bool multiplayer = false;
  int activePlayer = 0;
  bool cutScene = false;
  float opacity = 0.0f;
};

class FakeHud : public SceneHud {
 public:
  void RebuildCommandPanel() override { ++rebuilds; }
  // Only the pointer value is recorded. The object is being destroyed, so the tests may compare
  // the stored pointer but must not follow it.
  void OnObjectDestroyed(EGenericObject* object) override { destroyed.push_back(object); }
  int rebuilds = 0;
  std::vector<EGenericObject*> destroyed;
};

// Projects every world point to (400 + x / 10, 300) so that the bar's place is known.
class FakeView : public HighlightView {
 public:
  void GetScreenSize(int& width, int& height) const override {
    width = 800;
    height = 600;
  }
  // The coordinates are written even when the result is false, so a caller has to look at the
  // return value to learn that the point is off screen. A world x of 100 gives a screen x of 410.
  bool ProjectToScreen(const eng::Vec3& world, float& x, float& y) const override {
    x = 400.0f + world.x / 10.0f;
    y = 300.0f;
    return projects;
  }
  bool projects = true;
};

// A unit whose idleness the test sets.
class GenericUnit : public FakeObject {
 public:
  explicit GenericUnit(uint32_t kind = AK_VEHICLE, Prototype* prototype = nullptr) : FakeObject(kind, prototype) {}
  // Idleness picks the ring colour of a selected unit: state 0 when idle, state 1 when busy.
  bool IsIdle() const override { return idle; }
  bool idle = true;
};

class GenericObjectTest : public scenetest::SceneFixture {
 protected:
  // The base fixture goes first, then the shared commands are created so that names can be
  // resolved when objects are built, and finally the fakes are installed. Units made before the
  // commands exist would get none of them.
  void SetUp() override {
    SceneFixture::SetUp();
    TheCommands();
    SetSceneGameSession(&game_);
    SetSceneHud(&hud_);
    SetHighlightView(&view_);
  }
  // The view and HUD pointers are cleared before the base fixture tears down, so whatever it
  // destroys no longer reports to this HUD and no pointer to these members outlives them.
  void TearDown() override {
    SetHighlightView(nullptr);
    SetSceneHud(nullptr);
    SceneFixture::TearDown();
  }
  // A unit offering the commands, all enabled, held by the test.
  std::unique_ptr<GenericUnit> UnitWith(std::initializer_list<const char*> names) {
    // Adding commands raises mCommandsChanged, so it is lowered again and a test sees only the
    // changes it makes itself. mCommandFlagsChanged is left as it is; tests that check it clear it
    // themselves.
    auto unit = std::make_unique<GenericUnit>();
    for (const char* name : names) unit->AddCommand(name, true);
    unit->mCommandsChanged = false;
    return unit;
  }
  // Returns the names as the commands were registered, in the object's own entry order, so a
  // comparison checks spelling and order together.
  static std::vector<std::string> Names(const EGenericObject& object) {
    std::vector<std::string> names;
    for (const CommandEntry& entry : object.GetCommandEntries()) names.emplace_back(entry.mCommand->GetName().GetText());
    return names;
  }

  FakeGameSession game_;
  FakeHud hud_;
  FakeView view_;
};

// --- Construction and destruction ---

TEST_F(GenericObjectTest, ConstructionCopiesThePrototypeAndAddsItsCommands) {
  Prototype prototype(Prototype::PT_VEHICLE, "mod:Prototypes/Vehicles/pumper.zqp");
  prototype.mFlags = OF_USABLE | OF_COOLABLE;
  prototype.mPlacement = Prototype::PM_SAMPLED;
  prototype.mTerrainClass = 3;
  prototype.mCollision = false;
  prototype.mSpecialShader = "glass";
  // The list covers three paths at once: Extinguish comes before MoveTo although its group is
  // higher, one name is not registered, and the last entry repeats MoveTo in another case.
  prototype.mCommands = {"Extinguish", "NoSuchCommand", "MoveTo", "moveto"};
  FakeObject object(AK_VEHICLE, &prototype);

  EXPECT_EQ(object.mPrototype, &prototype);
  // The cast makes both sides of the comparison unsigned, since combining the flag constants with
  // | need not give a uint32_t.
  EXPECT_EQ(object.GetFlags(), static_cast<uint32_t>(OF_USABLE | OF_COOLABLE));
  EXPECT_EQ(object.mPlacement, Prototype::PM_SAMPLED);
  EXPECT_EQ(object.mTerrainClass, 3);
  EXPECT_FALSE(object.mCollision);
  EXPECT_STREQ(object.mTechniqueName.GetText(), "glass");
  EXPECT_EQ(object.mObjectState, 1);
  // A new object starts at a parking place far off the map at (-65500, 65500), not at the origin.
  // Show() later depends on the object still being there.
  EXPECT_FLOAT_EQ(object.mPosition.x, -65500.0f);
  EXPECT_FLOAT_EQ(object.mPosition.y, 65500.0f);
  // Ascending group: MoveTo (1) before Extinguish (2); the unknown one and the second spelling
  // of MoveTo add nothing.
  EXPECT_EQ(Names(object), (std::vector<std::string>{"MoveTo", "Extinguish"}));
  EXPECT_TRUE(object.IsCommandEnabled("extinguish"));
  EXPECT_TRUE(console_.Printed("?Tried to assign unknown command 'NoSuchCommand' to object"));
}

TEST_F(GenericObjectTest, ConstructionWithoutPrototypeUsesTheDefaults) {
  FakeObject object(AK_OBJECT);
  EXPECT_EQ(object.mPrototype, nullptr);
  EXPECT_EQ(object.GetFlags(), 0u);
  EXPECT_EQ(object.GetCommandGroupCount(), 0);
  EXPECT_EQ(object.mPlacement, 0);
  EXPECT_EQ(object.mTerrainClass, 0);
  EXPECT_TRUE(object.mCollision);
  EXPECT_TRUE(object.mPhysicsFlag);
  EXPECT_FALSE(object.mPhysicsDriven);
  // For these fields -1 means none, because 0 could be a real value. The attachment ID differs: it
  // is reset to 0 when the parent goes.
  EXPECT_EQ(object.mHighlightState, -1);
  EXPECT_EQ(object.mContainerID, -1);
  EXPECT_EQ(object.mOwnerHouseID, -1);
  EXPECT_FLOAT_EQ(object.GetSpeed(), 10.0f);
  EXPECT_FALSE(console_.Printed("?Tried"));
}

TEST_F(GenericObjectTest, ProfilingElementsAreRegisteredOnce) {
  FakeObject first(AK_OBJECT);
  FakeObject second(AK_PERSON);
  int placements = 0;
  // Sections are counted by walking the whole list, since a lookup by name would succeed just as
  // well if the second object had registered a duplicate.
  for (const eng::Profiler::Section& section : eng::GetProfiler().GetSections())
    placements += section.name == "Placement" ? 1 : 0;
  EXPECT_EQ(placements, 1);
  EXPECT_NE(eng::GetProfiler().Find("GenObjUpdatePhysXActor_UpdateActors"), nullptr);
}

TEST_F(GenericObjectTest, DefaultKindMarksFollowThePrototypeName) {
  struct Case {
    const char16_t* name;
    const char* firstClass;
    bool roadBlock, barrierTape, jumpPad, hydrant;
  };
  // The first row has both a tape name and the road block class and ends up as tape only, so the
  // tape name takes precedence. The second row shows the class matched regardless of case. "Hydr"
  // checks that part of the word hydrant is not enough.
  const Case cases[] = {
      {u"Barrier Tape 2", "Road Block", false, true, false, false},
      {u"cone", "road block", true, false, false, false},
      {u"JUMP PAD 02", "", false, false, true, false},
      {u"hydrant_red", "", false, false, false, true},
      {u"Hydr", "", false, false, false, false},
  };
  for (const Case& c : cases) {
    Prototype prototype(Prototype::PT_OBJECT, "mod:Prototypes/Objects/x.zqp");
    prototype.mName = c.name;
    // The road block mark depends on the name of the first state's terrain class; the other marks
    // come from the prototype's name. An empty class name gives no road block.
    prototype.mStateTerrainClasses[0].SetName(BLString(c.firstClass));
    FakeObject object(AK_OBJECT, &prototype);
    SCOPED_TRACE(BLWString(c.name).ToNarrow().GetText());
    EXPECT_EQ(object.mIsRoadBlock, c.roadBlock);
    EXPECT_EQ(object.mIsBarrierTape, c.barrierTape);
    EXPECT_EQ(object.mIsJumpPad, c.jumpPad);
    EXPECT_EQ(object.mIsHydrant, c.hydrant);
  }
}

TEST_F(GenericObjectTest, DestructorReleasesOwnedAndAttachedObjectsAndLeavesTheSelection) {
  auto* house = static_cast<FakeObject*>(Add(MakeObject(AK_HOUSE)));
  auto* owned = static_cast<FakeObject*>(Add(MakeObject(AK_OBJECT)));
  auto* attached = static_cast<FakeObject*>(Add(MakeObject(AK_OBJECT)));
  // Ownership and attachment are each recorded on both sides: an ID in the child and a list entry
  // in the house. Both halves are set here so that the house can find its children by ID and reset
  // them.
  owned->mOwnerHouseID = house->GetId();
  house->mOwnedObjectIDs.push_back(owned->GetId());
  attached->mAttachedToID = house->GetId();
  house->mAttachedObjects.push_back(attached->GetId());
  // Selection also has two halves, the bit in the object's mask and the entry in the scene's list
  // for that player. The test fills both, then expects the list entry to be gone.
  house->SelectForPlayer(0);
  scene_->mSelections[0].AddTail(house);

  // This destroys the house, so from here on the pointer is only good for comparing with what the
  // HUD recorded. The owned and attached objects stay in the scene and can still be read.
  scene_->RemoveActor(house);

  EXPECT_EQ(owned->mOwnerHouseID, -1);
  EXPECT_EQ(attached->mAttachedToID, 0);
  EXPECT_EQ(scene_->mSelections[0].GetCount(), 0);
  ASSERT_EQ(hud_.destroyed.size(), 1u);
  EXPECT_EQ(hud_.destroyed[0], house);
}

// --- Flags and visibility ---

TEST_F(GenericObjectTest, HiddenFlagChangesTheEntityOnlyWhenTheBitChanges) {
  eng::ModelEntity entity;
  FakeObject object(AK_OBJECT);
  object.mEntity = &entity;

  object.SetFlag(OF_HIDDEN);
  EXPECT_EQ(entity.GetVisibleBitmask(), 0u);
  // Hiding also drops the trace accuracy to 0, in addition to emptying the entity's visibility
  // mask.
  EXPECT_EQ(object.mTraceAccuracy, 0);
  entity.SetVisibleBitmask(0x55u);  // a second set must leave the entity alone
  object.SetFlag(OF_HIDDEN);
  EXPECT_EQ(entity.GetVisibleBitmask(), 0x55u);
  // Two calls give two notifications although the second changed no bit. The entity update depends
  // on a change; the notification does not.
  EXPECT_EQ(object.GetFlagNotificationCount(), 2);

  object.ClearFlag(OF_HIDDEN);
  // Only the main view bit is checked, so showing the object may set other visibility bits without
  // failing this test.
  EXPECT_EQ(entity.GetVisibleBitmask() & eng::kVisibleInMainView, eng::kVisibleInMainView);
  // The entity is a local of the test, so it is detached before the object's destructor runs.
  object.mEntity = nullptr;
}

TEST_F(GenericObjectTest, FlagOperationsStoreTheWordAndAlwaysNotify) {
  FakeObject object(AK_OBJECT);
  object.SetFlags(OF_USABLE | OF_LOCKED);
  object.ClearFlag(OF_CUTABLE);  // not set: unchanged, still notified
  EXPECT_EQ(object.GetFlags(), static_cast<uint32_t>(OF_USABLE | OF_LOCKED));
  // Toggling works on each bit separately: OF_LOCKED was set and goes out, OF_FLOTSAM was clear
  // and comes in, while OF_USABLE is not in the argument and stays.
  object.ToggleFlag(OF_LOCKED | OF_FLOTSAM);
  EXPECT_EQ(object.GetFlags(), static_cast<uint32_t>(OF_USABLE | OF_FLOTSAM));
  object.ClearFlags();
  EXPECT_EQ(object.GetFlags(), 0u);
  // One notification for each of the four calls above, including the ClearFlag that had nothing to
  // clear.
  EXPECT_EQ(object.GetFlagNotificationCount(), 4);
}

TEST_F(GenericObjectTest, ClearBlockedNotifiesOnlyWhenBlocked) {
  FakeObject object(AK_PERSON);
  // Unlike ClearFlag, this call returns without a notification when the bit is not set.
  object.ClearBlocked();
  EXPECT_EQ(object.GetFlagNotificationCount(), 0);
  object.SetFlag(OF_BLOCKED | OF_USABLE);
  object.ClearBlocked();
  // Only OF_BLOCKED is removed; the other bit set in the same call survives.
  EXPECT_EQ(object.GetFlags(), static_cast<uint32_t>(OF_USABLE));
}

TEST_F(GenericObjectTest, ShowReturnsAParkedObjectToItsSavedPlaceAndIgnoresAShownOne) {
  game_.exists = true;
  FakeObject shown(AK_OBJECT);
  shown.mPosition = {1.0f, 2.0f, 3.0f};
  shown.Show();
  // An object that was never hidden must not be added to the route data again, and its position
  // must stay as set.
  EXPECT_EQ(log_.Count("route.addobject"), 0);
  EXPECT_FLOAT_EQ(shown.mPosition.x, 1.0f);

  FakeObject parked(AK_OBJECT);
  // Show() needs both the hidden mark and a saved place. The position itself is not set here, so
  // it is still the one from construction, and the saved x and y replace it.
  parked.mHidden = true;
  parked.mHiddenPosition = {100.0f, 200.0f, 5.0f, 1.0f};
  parked.Show();  // still at the parking place (-65500, 65500)
  EXPECT_FALSE(parked.IsHidden());
  EXPECT_FLOAT_EQ(parked.mPosition.x, 100.0f);
  EXPECT_FLOAT_EQ(parked.mPosition.y, 200.0f);
  EXPECT_EQ(log_.Count("route.addobject"), 1);
}

TEST_F(GenericObjectTest, TechniqueSettersRebuildOnlyOnChange) {
  FakeObject object(AK_OBJECT);
  // Both setters are first called with the value the object already has, which must cost no
  // rebuild.
  object.SetMouseOver(false);
  object.SetTutorialHighlight(false);
  EXPECT_EQ(object.GetTechniqueRebuildCount(), 0);
  object.SetMouseOver(true);
  object.SetTutorialHighlight(true);
  EXPECT_EQ(object.GetTechniqueRebuildCount(), 2);
  object.SetDarken(0.5f);
  // The value is not stored as given: an argument of 0.5 ends up as 0.4.
  EXPECT_FLOAT_EQ(object.mDarken, 0.4f);
  object.mTechniquesFrozen = true;
  object.SetMouseOver(false);
  // The count stood at 2 before SetDarken and is 3 now, so the last SetMouseOver added nothing
  // although its value changed. Frozen techniques hold back the rebuild.
  EXPECT_EQ(object.GetTechniqueRebuildCount(), 3);
}

TEST_F(GenericObjectTest, SyncStateOfAPlainObject) {
  struct Case {
    const char* what;
    void (*setUp)(FakeObject&);
    NetSyncState expected;
  };
  // Any one of usable, owned, named or link flag is enough for NSS_ALWAYS. A jump pad overrides
  // even the usable flag, and the name "Unnamed" counts as having no name. Each case gets a fresh
  // object, so no reason carries over to the next.
  const Case cases[] = {
      {"nothing", [](FakeObject&) {}, NSS_NONE},
      {"usable", [](FakeObject& o) { o.mFlags = OF_USABLE; }, NSS_ALWAYS},
      {"jump pad wins", [](FakeObject& o) { o.mFlags = OF_USABLE; o.mIsJumpPad = true; }, NSS_NONE},
      {"owned", [](FakeObject& o) { o.mOwnerHouseID = 4; }, NSS_ALWAYS},
      {"named", [](FakeObject& o) { o.SetName(u"gate"); }, NSS_ALWAYS},
      {"unnamed", [](FakeObject& o) { o.SetName(u"Unnamed"); }, NSS_NONE},
      {"link flag", [](FakeObject& o) { o.mLinkFlag = true; }, NSS_ALWAYS},
  };
  for (const Case& c : cases) {
    FakeObject object(AK_OBJECT);
    c.setUp(object);
    object.InitSyncState();
    EXPECT_EQ(object.mSyncState, static_cast<uint32_t>(c.expected)) << c.what;
  }
}

// --- Selection and ownership ---

TEST_F(GenericObjectTest, SelectionMaskBits) {
  FakeObject object(AK_PERSON);
  // The mask has 32 bits and the player number wraps around it: 33 modulo 32 is 1, which sets bit
  // 1, value 0x2.
  object.SelectForPlayer(33);
  EXPECT_EQ(object.mSelectionMask, 0x2u);

  game_.activePlayer = 2;  // no session: bit 0 regardless of players
  FakeObject alone(AK_PERSON);
  alone.Select();
  EXPECT_EQ(alone.mSelectionMask, 0x1u);
  EXPECT_TRUE(alone.IsSelected());

  game_.exists = true;
  // The mask is still 0x1, but with a session the bit looked at is that of active player 2. Bit 2
  // is clear, so the same object no longer counts as selected.
  EXPECT_FALSE(alone.IsSelected());
  alone.Select();
  // Selecting adds bit 2 (0x4) to the 0x1 already there. Deselect then takes away only bit 2, and
  // DeselectAll is needed to drop the bit left from before the session.
  EXPECT_EQ(alone.mSelectionMask, 0x5u);
  alone.Deselect();
  EXPECT_EQ(alone.mSelectionMask, 0x1u);
  alone.DeselectAll();
  EXPECT_EQ(alone.mSelectionMask, 0u);
}

TEST_F(GenericObjectTest, SetControllableTable) {
  struct Case {
    bool before, on, keepRing;
    bool commandsEnabled, flagChanged, ring;
  };
  // mControllable2 starts true and survives only when control is taken away with keepRing set.
  // Commands are touched only on a real change: the fourth row stays uncontrollable, so its
  // commands remain off and the change flag stays down.
  const Case cases[] = {
      {false, true, true, true, true, false},
      {true, true, true, true, false, false},  // already controllable: only the keep-ring flag clears
      {true, false, true, false, true, true},
      {false, false, true, false, false, true},
      {true, false, false, false, true, false},
  };
  for (const Case& c : cases) {
    auto unit = UnitWith({"MoveTo", "Extinguish"});
    unit->mControllable = c.before;
    unit->mControllable2 = true;
    // A unit that starts uncontrollable must also start with its commands off, or the first row
    // could not show that gaining control switches them on.
    if (!c.before) unit->DisableAllCommands();
    // The setup may have raised the flag, so it is lowered directly before the call under test.
    unit->mCommandFlagsChanged = false;
    unit->SetControllable(c.on, c.keepRing);
    SCOPED_TRACE(::testing::Message() << c.before << c.on << c.keepRing);
    EXPECT_EQ(unit->IsControllable(), c.on);
    EXPECT_EQ(unit->IsCommandEnabled("MoveTo"), c.commandsEnabled);
    EXPECT_EQ(unit->IsCommandEnabled("Extinguish"), c.commandsEnabled);
    EXPECT_EQ(unit->mCommandFlagsChanged, c.flagChanged);
    EXPECT_EQ(unit->mControllable2, c.ring);
  }
}

TEST_F(GenericObjectTest, IsLocalPlayerUnitBySessionKind) {
  struct Case {
    bool controllable, exists, multiplayer;
    int owner;
    bool expected;
  };
  // The owner matters only when a multiplayer session exists. Player 3's controllable unit counts
  // as local in single play although the active player is 1, while in multiplayer only owner 1
  // passes.
  const Case cases[] = {
      {false, false, false, 0, false}, {true, false, false, 3, true}, {true, true, false, 3, true},
      {true, true, true, 1, true},     {true, true, true, 2, false},
  };
  game_.activePlayer = 1;
  for (const Case& c : cases) {
    game_.exists = c.exists;
    game_.multiplayer = c.multiplayer;
    FakeObject unit(AK_PERSON);
    unit.mControllable = c.controllable;
    unit.SetPlayer(c.owner);
    EXPECT_EQ(unit.IsLocalPlayerUnit(), c.expected) << c.controllable << c.exists << c.multiplayer << c.owner;
  }
}

TEST_F(GenericObjectTest, EnableCommandSetsTheChangeFlagOnlyOnChange) {
  auto unit = UnitWith({"MoveTo"});
  unit->mCommandFlagsChanged = false;
  unit->EnableCommand("moveto", true);
  EXPECT_FALSE(unit->mCommandFlagsChanged);
  // Disabling a command the unit does not have must leave the flag down, since nothing changed.
  unit->EnableCommand("NoSuch", false);
  EXPECT_FALSE(unit->mCommandFlagsChanged);
  unit->EnableCommand("MOVETO", false);
  EXPECT_TRUE(unit->mCommandFlagsChanged);
  // Possession and enabled state are separate: a disabled command is still held by the unit, and
  // only one that was never added is reported as missing.
  EXPECT_FALSE(unit->IsCommandObjectEnabled(&TheCommands().moveTo));
  EXPECT_TRUE(unit->HasCommandObject(&TheCommands().moveTo));
  EXPECT_FALSE(unit->HasCommandObject(&TheCommands().pickUp));
}

TEST_F(GenericObjectTest, LinkLookupsNeedTheirFlag) {
  auto* partner = static_cast<FakeObject*>(Add(MakeObject(AK_OBJECT)));
  partner->SetName(u"Gate North");
  FakeObject object(AK_OBJECT);
  object.mLinkName = u"gate north";
  object.mLinkName2 = u"GATE NORTH";
  // Both names already match the partner, so the null results come from the enable flags alone.
  // Once these are set, the names are matched regardless of case.
  EXPECT_EQ(object.FindLinkedObject(), nullptr);
  EXPECT_EQ(object.FindSecondLinkedObject(), nullptr);
  object.mLinkEnabled = true;
  object.mLinkEnabled2 = true;
  EXPECT_EQ(object.FindLinkedObject(), partner);
  EXPECT_EQ(object.FindSecondLinkedObject(), partner);
  object.mLinkName = u"nobody";
  EXPECT_EQ(object.FindLinkedObject(), nullptr);
}

// --- Commands ---

TEST_F(GenericObjectTest, AddCommandRefusesUnknownAndRepeatedNames) {
  auto unit = UnitWith({"MoveTo"});
  unit->AddCommand("Teleport", true);
  EXPECT_TRUE(console_.Printed("?Tried to assign unknown command 'Teleport' to object"));
  // The repeated add is dropped as a whole: neither the entry nor its enabled state changes, so
  // MoveTo stays enabled although this call passes false.
  unit->AddCommand("MOVETO", false);
  EXPECT_FALSE(unit->mCommandsChanged);
  EXPECT_EQ(Names(*unit), std::vector<std::string>{"MoveTo"});
  EXPECT_TRUE(unit->IsCommandEnabled("MoveTo"));
  unit->AddCommand("PickUp", false);
  EXPECT_TRUE(unit->mCommandsChanged);
  EXPECT_FALSE(unit->IsCommandEnabled("PickUp"));
}

TEST_F(GenericObjectTest, RemovingTheLastCommandOfAGroupErasesTheGroup) {
  auto unit = UnitWith({"MoveTo", "PickUp", "Extinguish"});
  EXPECT_EQ(unit->GetCommandGroupCount(), 2);
  unit->RemoveCommand("extinguish");
  EXPECT_EQ(unit->GetCommandGroupCount(), 1);
  EXPECT_TRUE(unit->mCommandsChanged);
  // PickUp is still in group 1, so the group stays. Removing Extinguish above emptied group 2,
  // which is why the count fell there and does not fall here.
  unit->RemoveCommand("MoveTo");
  EXPECT_EQ(unit->GetCommandGroupCount(), 1);
  unit->RemoveCommand("Extinguish");
  EXPECT_TRUE(console_.Printed("?Tried to remove unassigned command 'Extinguish' from object"));
  EXPECT_EQ(Names(*unit), std::vector<std::string>{"PickUp"});

  // Inside an iteration the group is only marked and freed when the iteration ends.
  unit->mCommands.SetIterating(true);
  unit->RemoveCommand("PickUp");
  // The count already leaves out a group that is only marked for removal, so callers see it as
  // gone before its entry is really freed.
  EXPECT_EQ(unit->GetCommandGroupCount(), 0);
  EXPECT_TRUE(unit->mCommands.HasPendingRemovals());
  unit->mCommands.SetIterating(false);
  EXPECT_FALSE(unit->mCommands.HasPendingRemovals());
  EXPECT_TRUE(unit->GetCommandEntries().empty());

  unit->AddCommand("MoveTo", true);
  unit->RemoveAllCommands();
  EXPECT_EQ(unit->GetCommandGroupCount(), 0);
}

TEST_F(GenericObjectTest, DisableOtherCommandsListsEachNameOnce) {
  auto unit = UnitWith({"MoveTo", "PickUp", "Extinguish", "PickUseRoadblockPosition"});
  // The second name differs in case from MoveTo, so it spares nothing and MoveTo is disabled with
  // the rest. Only the first argument keeps a command enabled here.
  unit->DisableOtherCommands("PickUseRoadblockPosition", "moveto");  // compared exactly
  unit->DisableOtherCommands("PickUseRoadblockPosition", "moveto");
  std::vector<std::string> listed;
  for (const BLString& name : unit->mDisabledCommands) listed.emplace_back(name.GetText());
  EXPECT_EQ(listed, (std::vector<std::string>{"MoveTo", "PickUp", "Extinguish"}));
  EXPECT_TRUE(unit->IsCommandEnabled("PickUseRoadblockPosition"));
  // The panel is rebuilt on each call, even on the second one, which adds no name to the list.
  EXPECT_EQ(hud_.rebuilds, 2);
}

TEST_F(GenericObjectTest, CancelCommandModesOwningTests) {
  // Deselection (no force) ends every mode but the three lasting ones: equipment placed (PickUp
  // on, MoveTo off), catching (UncatchPerson on, CatchPerson off) and drone out (CallDrone on,
  // SendDrone off), each only for a unit that owns the mode's command.
  struct Case {
    const char* what;
    std::vector<const char*> commands;
    std::vector<const char*> disabled;  // before the deselection
    bool drained;
  };
  const Case cases[] = {
      {"no owning command", {"MoveTo", "Extinguish"}, {"Extinguish"}, true},
      {"roadblock owner picking", {"PickUseRoadblockPosition", "PickUp", "MoveTo", "Extinguish"},
       {"PickUp", "MoveTo", "Extinguish"}, true},
      {"roadblock owner with its equipment placed", {"PickUseRoadblockPosition", "PickUp", "MoveTo", "Extinguish"},
       {"MoveTo", "Extinguish"}, false},
      {"placed mode without the roadblock command", {"PickHaltPosition", "PickUp", "MoveTo"}, {"MoveTo"}, true},
      {"megaphone owner not catching", {"GetMegaphone", "CatchPerson", "UncatchPerson", "MoveTo"}, {"MoveTo"},
       true},
      {"megaphone owner catching", {"GetMegaphone", "CatchPerson", "UncatchPerson", "MoveTo"}, {"CatchPerson"},
       false},
      {"drone owner with the drone home", {"SendDrone", "CallDrone", "MoveTo"}, {"MoveTo"}, true},
      // The drone mode disables SendDrone itself and keeps CallDrone.
      {"drone owner with the drone out", {"SendDrone", "CallDrone", "MoveTo"}, {"SendDrone", "MoveTo"}, false},
  };
  for (const Case& c : cases) {
    auto unit = std::make_unique<GenericUnit>();
    for (const char* name : c.commands) unit->AddCommand(name, true);
    // The state of a mode is built by hand: each command is switched off and its name recorded in
    // mDisabledCommands, the list from which ending the mode switches commands on again.
    for (const char* name : c.disabled) {
      unit->EnableCommand(name, false);
      unit->mDisabledCommands.emplace_back(name);
    }
    // The unit is selected first so that the deselection is a real one. Deselecting then decides
    // whether to end the mode.
    unit->SelectForPlayer(0);
    unit->DeselectForPlayer(0);
    SCOPED_TRACE(c.what);
    EXPECT_EQ(unit->mDisabledCommands.empty(), c.drained);
    // Both outcomes are checked by the same line: after a drained list every recorded command is
    // enabled again, and for a lasting mode every one is still disabled.
    for (const char* name : c.disabled) EXPECT_EQ(unit->IsCommandEnabled(name), c.drained) << name;
  }
}

TEST_F(GenericObjectTest, CancelCommandModesCancelsThePlacementsWhenForced) {
  auto unit = UnitWith({"PickUseRoadblockPosition", "PickHaltPosition", "PickUp", "MoveTo", "Extinguish"});
  // The commands are shared by all tests, so their current counts are the starting point.
  const int roadblock = TheCommands().roadblock.cancelled;
  const int halt = TheCommands().halt.cancelled;
  // This disables PickUp along with the others. A placed roadblock would have PickUp enabled and
  // MoveTo off, so the unit counts as still picking a position, and the unforced cancel below may
  // end the mode.
  unit->DisableOtherCommands("PickUseRoadblockPosition");
  unit->CancelCommandModes(false);  // in its mode (PickUp disabled): ends it
  EXPECT_EQ(TheCommands().roadblock.cancelled, roadblock + 1);
  EXPECT_EQ(TheCommands().halt.cancelled, halt + 1);
  EXPECT_TRUE(unit->mDisabledCommands.empty());
  EXPECT_TRUE(unit->IsCommandEnabled("PickUp"));
  EXPECT_TRUE(unit->IsCommandEnabled("Extinguish"));
  // The list is already empty here, so without the force argument there would be no mode to end.
  // The roadblock command's counter still goes up by one.
  unit->CancelCommandModes(true);  // not in a mode, but forced
  EXPECT_EQ(TheCommands().roadblock.cancelled, roadblock + 2);
}

// --- Selection ring ---

TEST_F(GenericObjectTest, SelectionRingMeshAndColourStates) {
  game_.exists = true;
  GenericUnit unit(AK_VEHICLE);
  unit.CreateSelectionRing();
  ASSERT_TRUE(unit.HasSelectionRing());
  // The mesh stores raw bytes, so they are read through the vertex layout. The square is six
  // vertices in two triangles, and vertices 2 and 3 have the same x where the second triangle
  // begins.
  const auto* vertices = reinterpret_cast<const RingVertex*>(unit.mRingMesh->GetVertexBytes());
  EXPECT_FLOAT_EQ(vertices[0].x, -128.0f);
  EXPECT_FLOAT_EQ(vertices[5].x, 128.0f);  // the last corner (h, h) ends the second triangle
  EXPECT_FLOAT_EQ(vertices[5].y, 128.0f);
  EXPECT_FLOAT_EQ(vertices[3].x, vertices[2].x);
  EXPECT_FLOAT_EQ(vertices[0].u, 1.0f);
  EXPECT_EQ(vertices[0].r, 127);
  EXPECT_EQ(vertices[0].b, 229);
  EXPECT_EQ(vertices[0].a, 204);
  // A new ring is invisible until a tick has worked out its state.
  EXPECT_EQ(unit.mRingObjects[0]->GetVisibleBitmask(), 0u);

  GenericUnit person(AK_PERSON);
  person.CreateSelectionRing();
  // A person's square has a half size of 64, half of the 128 used for a vehicle.
  EXPECT_FLOAT_EQ(reinterpret_cast<const RingVertex*>(person.mRingMesh->GetVertexBytes())[1].x, 64.0f);

  struct Case {
    const char* what;
    bool multiplayer, selected, controllable, idle;
    int owner;
    bool shown;
    int colour;
    uint8_t red;
  };
  // A ring needs a controllable unit. In single play it must also be selected; in multiplayer the
  // player's own unselected unit shows one too, in colour state 2. Another player's unit shows
  // none even when selected. In hidden rows the colour columns are fillers.
  const Case cases[] = {
      {"own selected idle", false, true, true, true, 0, true, 0, 127},
      {"own selected busy", false, true, true, false, 0, true, 1, 127},
      {"not controllable", false, true, false, true, 0, false, -1, 0},
      {"single play unselected", false, false, true, true, 0, false, -1, 0},
      {"multiplayer own unselected", true, false, true, true, 0, true, 2, 255},
      {"multiplayer other's selected", true, true, true, true, 1, false, -1, 0},
  };
  for (const Case& c : cases) {
    game_.multiplayer = c.multiplayer;
    GenericUnit ring(AK_VEHICLE);
    ring.CreateSelectionRing();
    ring.mPosition = {10.0f, 20.0f, 30.0f};
    ring.mControllable = c.controllable;
    ring.idle = c.idle;
    ring.SetPlayer(c.owner);
    ring.mRingColour = 5;  // so that every state writes its colour
    if (c.selected) ring.Select();
    // The tick evaluates selection, control, owner and idleness together, so all of them must be
    // set before it.
    ring.ClientTick();
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ring.mRingObjects[0]->GetVisibleBitmask() != 0, c.shown);
    EXPECT_EQ(ring.mRingObjects[1]->GetVisibleBitmask() != 0, c.shown);
    // Colour and position are checked only for a visible ring.
    if (!c.shown) continue;
    EXPECT_EQ(ring.mRingColour, c.colour);
    const auto* ringVertices = reinterpret_cast<const RingVertex*>(ring.mRingMesh->GetVertexBytes());
    ASSERT_NE(ringVertices, nullptr);
    EXPECT_EQ(ringVertices[2].r, c.red);
    // The ring floats 15 units above the unit: 30 + 15 = 45.
    EXPECT_FLOAT_EQ(ring.mRingObjects[0]->GetPosition().z, 45.0f);
  }
}

// Fifteen seconds of application time.
class FifteenSeconds : public SceneApplication {
 public:
  uint32_t GetTickCount() const override { return 15000; }
};

TEST_F(GenericObjectTest, SelectionRingTurnsTwelveDegreesPerSecondAndHidesDuringCutScenes) {
  FifteenSeconds clock;
  SetSceneApplication(&clock);
  game_.exists = true;
  GenericUnit unit(AK_VEHICLE);
  unit.CreateSelectionRing();
  unit.mControllable = true;
  unit.Select();
  unit.Tick();
  ASSERT_NE(unit.mRingObjects[0]->GetVisibleBitmask(), 0u);
  // The angle comes from the clock: 15 seconds at 12 degrees per second give 180.
  EXPECT_FLOAT_EQ(unit.GetRingYaw(), 180.0f);
  // The x axis is turned by the ring object's rotation. After half a turn it points the other way,
  // so its x is -1 within rounding.
  const eng::Vec3 turned = unit.mRingObjects[1]->GetRotation() * eng::Vec3{1.0f, 0.0f, 0.0f};
  EXPECT_NEAR(turned.x, -1.0f, 1e-5f);
  // The clock is a local, so the scene must let go of it before the test ends.
  SetSceneApplication(nullptr);
  game_.cutScene = true;
  // The unit is still selected and controllable, so the cut scene alone hides both ring objects.
  unit.Tick();
  EXPECT_EQ(unit.mRingObjects[0]->GetVisibleBitmask(), 0u);
  EXPECT_EQ(unit.mRingObjects[1]->GetVisibleBitmask(), 0u);
}

// --- Target highlight and extinguishing bar ---

TEST_F(GenericObjectTest, HighlightFollowsTheObjectAndGoesWhenRemoved) {
  game_.exists = true;
  game_.opacity = 0.75f;
  FakeObject object(AK_OBJECT);
  object.mBoundsCentre = {100.0f, 0.0f, 10.0f, 1.0f};
  // Passing -1 picks icon 35. The call creates the highlight, while its place, opacity and
  // visibility are checked only after UpdateHighlight.
  object.SetHighlight(-1);
  ASSERT_NE(object.mSelectionHighlight, nullptr);
  EXPECT_EQ(object.mSelectionHighlight->mIcon, 35);
  object.UpdateHighlight();
  EXPECT_TRUE(object.mSelectionHighlight->mShown);
  // The bounds centre at x 100 is projected to 400 + 100 / 10 = 410.
  EXPECT_FLOAT_EQ(object.mSelectionHighlight->mScreenX, 410.0f);
  EXPECT_FLOAT_EQ(object.mSelectionHighlight->mOpacity, 0.75f);
  object.SetFlag(OF_HIDDEN);
  object.UpdateHighlight();
  // Hiding the object only turns the highlight off; the highlight itself exists until
  // RemoveHighlight, which also returns the state to -1.
  EXPECT_FALSE(object.mSelectionHighlight->mShown);
  object.RemoveHighlight();
  EXPECT_EQ(object.mSelectionHighlight, nullptr);
  EXPECT_EQ(object.mHighlightState, -1);
}

TEST_F(GenericObjectTest, ExtinguishBarShowsTheShareOfTheFire) {
  struct Case {
    float value, maximum;
    int heat;
    bool shown;
    int fillWidth;
  };
  // The fill is 40 pixels wide at full heat, so 50 of 100 gives 20. A share above 1 is held at 40,
  // and a maximum of 0 also gives 40 instead of a division by zero.
  const Case cases[] = {
      {0.5f, 100.0f, 10, false, 0},   // below a mean of 1.0
      {100.0f, 100.0f, 0, false, 0},  // heat counter run out
      {100.0f, 100.0f, 10, true, 40},
      {50.0f, 100.0f, 10, true, 20},
      {300.0f, 100.0f, 10, true, 40},  // hotter than the maximum: the fill stays in its frame
      {50.0f, 0.0f, 10, true, 40},     // no maximum: a full bar
  };
  for (const Case& c : cases) {
    FakeObject object(AK_OBJECT);
    object.mBoundsCentre = {0.0f, 0.0f, 0.0f, 1.0f};
    object.mMeanTemperature = c.value;
    object.mTemperatureScale = c.maximum;
    object.mHeatCounter = c.heat;
    object.UpdateExtinguishBar();
    SCOPED_TRACE(::testing::Message() << c.value << "/" << c.maximum << " heat " << c.heat);
    if (!c.shown) {
      // A bar that was never needed may not have been created at all, so a missing mask counts as
      // hidden.
      EXPECT_TRUE(object.mBarFill == nullptr || !object.mBarFill->IsShown());
      continue;
    }
    ASSERT_NE(object.mBarFrame, nullptr);
    ASSERT_NE(object.mBarFill, nullptr);
    EXPECT_TRUE(object.mBarFrame->IsShown());
    // The frame is one pixel wider than the fill on each side, 40 + 2 = 42. Centred on screen x
    // 400 it starts at 379 and the fill at 380.
    EXPECT_EQ(object.mBarFrame->GetWidth(), 42);
    EXPECT_EQ(object.mBarFrame->GetX(), 400 - 21);
    EXPECT_EQ(object.mBarFill->GetX(), 400 - 20);
    EXPECT_EQ(object.mBarFill->GetWidth(), c.fillWidth);
    EXPECT_EQ(object.mBarFill->GetColor(), (eng::Color{255, 0, 0, 255}));
    EXPECT_EQ(object.mBarFrame->GetLayer(), 1);
  }
}

TEST_F(GenericObjectTest, ExtinguishBarHidesInCutScenesAndOffScreen) {
  FakeObject object(AK_OBJECT);
  object.mMeanTemperature = 80.0f;
  object.mTemperatureScale = 100.0f;
  object.mHeatCounter = 10;
  // This first update creates the bar and shows it, so the checks below see an existing bar being
  // hidden, not one that was never made.
  object.UpdateExtinguishBar();
  ASSERT_TRUE(object.mBarFill->IsShown());
  game_.cutScene = true;
  object.UpdateExtinguishBar();
  EXPECT_FALSE(object.mBarFill->IsShown());
  EXPECT_FALSE(object.mBarFrame->IsShown());
  game_.cutScene = false;
  // The cut scene is switched off first, so only the failed projection can be what hides the bar
  // now.
  view_.projects = false;
  object.UpdateExtinguishBar();
  EXPECT_FALSE(object.mBarFill->IsShown());
  object.RemoveExtinguishBar();
  EXPECT_EQ(object.mBarFill, nullptr);
  // Removal also clears the heat counter. With a counter of 0 an update shows no bar, so it does
  // not come straight back.
  EXPECT_EQ(object.mHeatCounter, 0);
}

TEST(ScreenMaskTest, RectangleColourAndVisibility) {
  EScreenMask mask(false);
  EXPECT_FALSE(mask.IsShown());
  EXPECT_EQ(mask.GetVisibleMask(), 0u);
  // The corners come as right, bottom, left, top: width is 100 - 20 = 80 and height 50 - 10 = 40.
  // The red value 0x1FF does not fit a byte and ends up as 0xFF.
  mask.SetRect(100, 50, 20, 10, 0x1FF, 2, 3, 4);
  EXPECT_EQ(mask.GetX(), 20);
  EXPECT_EQ(mask.GetY(), 10);
  EXPECT_EQ(mask.GetWidth(), 80);
  EXPECT_EQ(mask.GetHeight(), 40);
  EXPECT_EQ(mask.GetColor().r, 0xFF);
  // Showing twice and hiding once leaves the mask hidden, so the calls set a state and are not
  // counted.
  mask.Show();
  mask.Show();
  mask.Hide();
  EXPECT_FALSE(mask.IsShown());
}

TEST(CommandRegistryTest, FindsByNameIgnoringCaseAndForgetsDestroyedCommands) {
  // The count is compared with its starting value because this test runs without the fixture, and
  // other commands may or may not be registered by then.
  const int before = ECommandRegistry::GetCount();
  {
    // The inner scopes control when each command is destroyed, and with it when its name leaves
    // the registry.
    TestCommand command("ZzTestOnly", 9);
    EXPECT_EQ(ECommandRegistry::Find("zztestONLY"), &command);
    {
      TestCommand twin("ZZTESTONLY", 9);  // a later command of the name displaces the first
      EXPECT_EQ(ECommandRegistry::Find("ZzTestOnly"), &twin);
    }
    EXPECT_EQ(ECommandRegistry::Find("ZzTestOnly"), &command);  // which returns when it goes
  }
  EXPECT_EQ(ECommandRegistry::Find("ZzTestOnly"), nullptr);
  EXPECT_EQ(ECommandRegistry::GetCount(), before);
}

}  // namespace
