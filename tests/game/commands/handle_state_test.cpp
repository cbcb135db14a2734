// The state operations of the generic object handle over a scene built in code: the answers of
// empty, removed and reused handles (and that they change nothing), the console lines of the
// animation and path operations, equipment, fire counting and cooling, the nearest neighbour
// through the grid, ownership in and out of a multiplayer session, the client's action state,
// particle scaling from the loaded values, hose points, children, triggers and contamination.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/actions/action_registry.h"
#include "game/actions/small_actions.h"
#include "game/actors/firehose.h"
#include "game/actors/path.h"
#include "game/actors/trigger.h"
#include "game/commands/generic_object_handle.h"
#include "game/commands/handle_list.h"
#include "game/commands/path_handle.h"
#include "game/objects/fire_object.h"
#include "game/objects/prototype.h"
#include "game/persons/person.h"
#include "game/scene/scene_grid.h"
#include "particles/effect_desc.h"
#include "particles/effect_template.h"
#include "particles/game_entities.h"
#include "particles/particle_effect.h"
#include "particles/particle_layer.h"
#include "particles/particle_manager.h"
#include "tests/game/scene/scene_test_support.h"

namespace {

// A session with a player count and a kind the tests set.
class StateSession : public scenetest::FakeSession {
 public:
  explicit StateSession(scenetest::CallLog& log) : FakeSession(log) {}
  int CountPlayers() const override { return players; }
  int players = 0;
};

// A person that records what it is offered.
class StatePerson : public EPerson {
 public:
  // Takes the place of the real contamination: it notes the offer as "kind:origin", for example
  // "2:-1", and accepts it without calling the base class. A test can therefore read who was
  // asked, how often and in what order, while the person itself stays as it was.
  bool TryContaminate(int kind, int32_t origin) override {
    offered.push_back(std::to_string(kind) + ":" + std::to_string(origin));
    return true;
  }
  std::vector<std::string> offered;
};

class HandleState : public scenetest::SceneFixture {
 protected:
  // The base set-up runs first, then this fixture's session is made the scene's. Tests change its
  // public fields halfway through, and the next question to a handle is answered from the new
  // values.
  void SetUp() override {
    SceneFixture::SetUp();
    SetSceneGameSession(&stateSession_);
  }

  // Builds a cube of edge 2 * half around the position and keeps position, box and bounds in step,
  // since searches and distances depend on them. The two radii are the half diagonals of the cube
  // (half * root 3) and of its square base (half * root 2): a half of 10 gives about 17.32 and
  // 14.14. The position is set after the object has joined the scene, so the grid tests file their
  // objects again.
  scenetest::FakeObject* AddObject(const eng::Vec3& at, float half = 10.0f, uint32_t kind = AK_OBJECT) {
    auto* object = static_cast<scenetest::FakeObject*>(Add(MakeObject(kind)));
    object->mPosition = at;
    object->SetBox(at - eng::Vec3{half, half, half}, at + eng::Vec3{half, half, half});
    // The centre and radii the edge distances take.
    object->SetBounds({at.x, at.y, at.z, 1.0f}, half * 1.7320508f, half * 1.4142135f, 0.0f);
    return object;
  }
  // Adds a fire object to the scene and also enters it in the owner's list, which is where the
  // handle's fire questions find it. Burning state and temperature are written straight into the
  // fields, so pairs such as "burning at 0" or "not burning at -3000" can be set up without
  // igniting or cooling anything. The pointer is returned so that a test can go on to change
  // mActive or mInHouse.
  EFireObject* AddFireTo(EGenericObject& owner, const char* name, bool burning, float temperature) {
    auto* fire = static_cast<EFireObject*>(
        Add(new EFireObject(eng::Vec4{0, 0, 0, 1}, 50.0f, 100.0f, "Standard"), true));
    fire->SetName(BLString(name).ToWide());
    fire->mBurning = burning;
    fire->mTemperature = temperature;
    owner.mFireObjects.push_back(fire);
    return fire;
  }
  // The console lines since the mark.
  std::vector<std::string> LinesSince(size_t mark) {
    // The mark is the number of lines the console held earlier, so it must not exceed the present
    // number. With a mark of 3 and five lines now, the copy holds the lines at index 3 and 4.
    const auto& lines = console_.Lines();
    return std::vector<std::string>(lines.begin() + static_cast<long>(mark), lines.end());
  }

  // The log belongs to the base class and so already exists when this member is built from it.
  StateSession stateSession_{log_};
};

// --- Invalid handles -------------------------------------------------------------------------

struct StateProbe {
  // Printed when a probe fails, together with the kind of handle it was run on.
  const char* name;
  std::function<std::string(GenericObject&)> run;
  // Answers are compared as text, so that numbers, truth values and null checks fit in one table.
  std::string answer;
};

std::string StateBool(bool b) { return b ? "true" : "false"; }

// The table of what a handle without an object must answer. Several answers may be joined in one
// entry, three refusals giving "falsefalsefalse", and floats go through std::to_string, which
// writes six decimals, hence "0.000000". Questions come first and the changing calls last.
std::vector<StateProbe> StateProbes() {
  using H = GenericObject;
  return {
      {"GetBurnStatus", [](H& h) { return std::to_string(h.GetBurnStatus()); }, "1"},
      {"IsAnimationDone", [](H& h) { return StateBool(h.IsAnimationDone()); }, "true"},
      {"IsPathForward", [](H& h) { return StateBool(h.IsPathForward()); }, "true"},
      {"IsHidden", [](H& h) { return StateBool(h.IsHidden()); }, "true"},
      {"GetPlayer", [](H& h) { return std::to_string(h.GetPlayer()); }, "-1"},
      {"GetTransporterId", [](H& h) { return std::to_string(h.GetTransporterId()); }, "-1"},
      {"GetTransporterBurnStatus", [](H& h) { return std::to_string(h.GetTransporterBurnStatus()); }, "1"},
      {"GetOpenHouseId", [](H& h) { return std::to_string(h.GetOpenHouseId()); }, "-1"},
      {"GetPrototypeName", [](H& h) { return StateBool(h.GetPrototypeName() == nullptr); }, "true"},
      {"GetChildName", [](H& h) { return StateBool(h.GetChildName(1) == nullptr); }, "true"},
      {"GetFlags", [](H& h) { return std::to_string(h.GetFlags()); }, "0"},
      {"HasFlag", [](H& h) { return StateBool(h.HasFlag(~0u)); }, "false"},
      {"GetFireObjectCount", [](H& h) { return std::to_string(h.GetFireObjectCount()); }, "0"},
      {"CountFireObjects", [](H& h) { return std::to_string(h.CountFireObjects()); }, "0"},
      {"IsCooledDown", [](H& h) { return StateBool(h.IsCooledDown()); }, "false"},
      {"GetTerrainFactor", [](H& h) { return std::to_string(h.GetTerrainFactor(&h)); }, "0.000000"},
      {"GetBlinkers", [](H& h) { return std::to_string(h.GetBlinkers()); }, "0"},
      {"AddCommand", [](H& h) { return StateBool(h.AddCommand("Move")); }, "false"},
      {"Select", [](H& h) { return StateBool(h.Select()); }, "false"},
      {"HasActions IsIdle CanInterrupt",
       [](H& h) { return StateBool(h.HasActions()) + StateBool(h.IsIdle()) + StateBool(h.CanInterrupt()); },
       "falsefalsefalse"},
      {"GetActionCount", [](H& h) { return std::to_string(h.GetActionCount()); }, "0"},
      {"GetPathSpeed", [](H& h) { return std::to_string(h.GetPathSpeed()); }, "0.000000"},
      {"GetHoseId", [](H& h) { return std::to_string(h.GetHoseId()); }, "0"},
      {"GetAttachedToId", [](H& h) { return std::to_string(h.GetAttachedToId()); }, "0"},
      {"RemoveFromRouter EnsureWaitingPoint SetWaitingPointRadius",
       [](H& h) {
         return StateBool(h.RemoveFromRouter()) + StateBool(h.EnsureWaitingPoint()) +
                StateBool(h.SetWaitingPointRadius(10, 20));
       },
       "falsefalsefalse"},
      {"EnableTrigger", [](H& h) { return StateBool(h.EnableTrigger()); }, "false"},
      {"empty handles",
       [](H& h) {
         return StateBool(h.GetFireObjectAt(0).IsValid()) + StateBool(h.GetFireObjectByName("a").IsValid()) +
                StateBool(h.GetHoseConnection().IsValid()) + StateBool(h.GetPath().IsValid()) +
                StateBool(h.GetNearestObject(1000, ~0u).IsValid()) +
                StateBool(h.GetNearestObjectBeyond(1000, 0, ~0u).IsValid());
       },
       "falsefalsefalsefalsefalsefalse"},
      {"emptied lists",
       [](H& h) {
         // An entry is put in before each call because the call has to leave an emptied list, even
         // though the handle has no object to search from. The three lengths are joined, so "000"
         // means that each call did so.
         GenericObjectList list;
         list.Add(GenericObject());
         const int attached = h.GetAttachedObjects(list).GetLength();
         list.Add(GenericObject());
         const int near = h.GetObjectsNear(list, 1000, ~0u).GetLength();
         list.Add(GenericObject());
         const int named = h.GetObjectsNearByName(list, 1000, nullptr, ~0u).GetLength();
         return std::to_string(attached) + std::to_string(near) + std::to_string(named);
       },
       "000"},
      {"changes",
       [](H& h) {
         // The answer "-" says nothing about these calls; their real check is in the test below,
         // which looks at the newcomer's fields and at the console afterwards. SetAnimation is
         // missing here because it prints even on an empty handle, which would break the check for
         // a silent console.
         h.SetFlag(0x40);
         h.ToggleFlag(0x80);
         h.ClearAllFlags();
         h.SetScriptFlag(true);
         h.SetSelectable(false);
         h.SetPathByName("any", 5, true);
         h.ClearPath();
         h.SetContaminationSource(1, 100);
         h.IgniteAll();
         h.ReleaseHoses();
         h.SetPlayer(0);
         h.SetTraceAccuracy7();
         return std::string("-");
       },
       "-"},
  };
}

// Three handles are put through the same table: one that never had an object, one whose object was
// removed, and one whose object was removed and its identifier given to another. The last is the
// dangerous one, since a lookup by identifier alone would find the newcomer and change it.
TEST_F(HandleState, EmptyRemovedAndReusedHandlesAnswerTheirDefaultsAndChangeNothing) {
  // With a multiplayer session of four players, SetPlayer(0) would be a permitted change, so it is
  // the invalid handle that stops it. In single player GetPlayer would answer -1 for a valid
  // handle too and prove nothing.
  stateSession_.multiplayer = true;
  stateSession_.players = 4;
  auto* removed = AddObject({0, 0, 0});
  GenericObject removedHandle(removed);
  ASSERT_TRUE(removedHandle.IsValid());
  scene_->RemoveActor(removed);
  // The editor flag is on just while this object is made and removed, and off again before the
  // newcomer is made with its identifier. The handle is taken before the removal, so it still
  // refers to the old object.
  editor_.exists = true;
  auto* replaced = AddObject({0, 0, 0});
  const int32_t reusedId = replaced->GetId();
  GenericObject reusedHandle(replaced);
  scene_->RemoveActor(replaced);
  editor_.exists = false;
  auto* newcomer = static_cast<scenetest::FakeObject*>(Add(new scenetest::FakeObject(AK_OBJECT, nullptr, reusedId)));
  // Without the same identifier the third case would merely repeat the second.
  ASSERT_EQ(newcomer->GetId(), reusedId);
  AddFireTo(*newcomer, "a", false, 10.0f);
  // The flags must not start at 0. Were the probes to reach this object, 0x5 would become 0x45,
  // then 0xC5, and ClearAllFlags would leave 0; starting from 0 the end value would be the same as
  // the start and the change would go unseen.
  newcomer->mFlags = 0x5;
  newcomer->mPlayerIndex = 2;
  // Taken after the set-up, so that lines printed while the objects were made do not count.
  const size_t mark = console_.Lines().size();

  GenericObject empty;
  struct Case {
    const char* name;
    GenericObject* handle;
  } cases[] = {{"empty", &empty}, {"removed", &removedHandle}, {"identifier reused", &reusedHandle}};
  for (const Case& c : cases)
    for (const StateProbe& probe : StateProbes()) EXPECT_EQ(probe.run(*c.handle), probe.answer) << c.name << ", " << probe.name;

  // Each value still being as set up shows that none of the changing probes reached the newcomer
  // through the reused identifier.
  EXPECT_EQ(newcomer->mFlags, 0x5u);
  EXPECT_EQ(newcomer->mScriptFlag, 0);
  EXPECT_TRUE(newcomer->mSelectable);
  EXPECT_FALSE(newcomer->mContaminating);
  EXPECT_EQ(newcomer->mPlayerIndex, 2);
  EXPECT_FALSE(newcomer->mFireObjects[0]->IsBurning());
  // The message is built only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(LinesSince(mark).empty()) << LinesSince(mark).front();
}

// --- Console lines ---------------------------------------------------------------------------

TEST_F(HandleState, SetAnimationPrintsEvenWhenInvalidAndAnUnknownPathPrintsANullPathAndClearsIt) {
  // An empty handle has nothing to animate, yet the line is printed: the report comes regardless
  // of the handle's validity.
  GenericObject empty;
  size_t mark = console_.Lines().size();
  empty.SetAnimation("wave");
  EXPECT_EQ(LinesSince(mark), std::vector<std::string>{"set animation wave"});

  auto* object = AddObject({0, 0, 0});
  auto* path = static_cast<EPath*>(Add(new EPath()));
  path->SetName(u"Patrol");
  object->mPath = path;
  GenericObject handle(object);
  // A null name asks whether there is a path at all; a given name is compared without regard to
  // case, so "PATROL" matches "Patrol".
  EXPECT_TRUE(handle.HasPath(nullptr));
  EXPECT_TRUE(handle.HasPath("PATROL"));
  EXPECT_FALSE(handle.HasPath("other"));
  EXPECT_EQ(handle.GetPath().GetPath(), path);

  mark = console_.Lines().size();
  // A name that finds no path is not ignored: the object loses the path it had. The line shows the
  // name asked for, the null pointer in the form glibc prints it, and the direction, "backward"
  // for false.
  handle.SetPathByName("nowhere", 5.0f, false);
  ASSERT_EQ(LinesSince(mark).size(), 1u);
  EXPECT_EQ(LinesSince(mark)[0], "setpath nowhere ((nil)) backward");
  EXPECT_EQ(object->mPath, nullptr);
  EXPECT_FALSE(handle.HasPath(nullptr));

  // The object has no path left at this point, and both calls still report. A null name and a null
  // path print the same "(none)".
  mark = console_.Lines().size();
  handle.SetPathByName(nullptr, 5.0f, true);
  handle.SetPath(nullptr, 5.0f, true);
  EXPECT_EQ(LinesSince(mark), (std::vector<std::string>{"setpath (none) ((nil)) forward", "setpath (none) ((nil)) forward"}));
}

// --- Equipment -------------------------------------------------------------------------------

TEST_F(HandleState, EquipmentCountsOnlyForPersonsAndNotForWornPieces) {
  auto* person = static_cast<EPerson*>(Add(new EPerson()));
  GenericObject handle(person);
  GenericObject plain(AddObject({0, 0, 0}));
  // The bits 4096 and 0x200000 do not count as equipment when they stand alone, but they do not
  // hide a piece that counts: 0x200000 | 1 answers true because of the 1. GetEquipment filters
  // nothing and returns the bits as stored, 0x200001 in that row.
  struct Row {
    int32_t equipment;
    bool has;
  } rows[] = {{0, false}, {4096, false}, {0x200000, false}, {1, true}, {2, true}, {0x200000 | 1, true}};
  for (const Row& row : rows) {
    person->mEquipment = row.equipment;
    EXPECT_EQ(handle.HasEquipment(), row.has) << row.equipment;
    EXPECT_EQ(handle.GetEquipment(), static_cast<uint32_t>(row.equipment));
  }
  // An object that is not a person has no equipment to read, so it gets the empty answers even
  // though its handle is valid.
  EXPECT_FALSE(plain.HasEquipment());
  EXPECT_EQ(plain.GetEquipment(), 0u);
}

// --- Fire ------------------------------------------------------------------------------------

TEST_F(HandleState, AStandingVehicleCountsOneFireAndOthersCountTheirActiveFireObjects) {
  // Two of the vehicle's three fire objects are active, so an answer of 1 cannot come from
  // counting them: a vehicle counts as a single fire. In state 4, the fully burnt one in the table
  // of the next test, it counts as none.
  auto* vehicle = AddObject({0, 0, 0}, 10.0f, AK_VEHICLE);
  AddFireTo(*vehicle, "a", true, 500)->mActive = false;
  AddFireTo(*vehicle, "b", false, 0);
  AddFireTo(*vehicle, "c", true, 500);
  GenericObject vehicleHandle(vehicle);
  EXPECT_EQ(vehicleHandle.CountFireObjects(), 1);
  vehicle->mObjectState = 4;
  EXPECT_EQ(vehicleHandle.CountFireObjects(), 0);

  auto* house = AddObject({500, 0, 0}, 10.0f, AK_HOUSE);
  // For the house the inactive "a" drops out, while "b" counts although it does not burn: being
  // active decides, not burning. That gives 2, whereas GetFireObjectCount takes the whole list and
  // gives 3.
  AddFireTo(*house, "a", true, 500)->mActive = false;
  AddFireTo(*house, "b", false, 0);
  AddFireTo(*house, "c", true, 500)->mInHouse = true;
  GenericObject houseHandle(house);
  EXPECT_EQ(houseHandle.CountFireObjects(), 2);
  EXPECT_EQ(houseHandle.GetFireObjectCount(), 3);
  EXPECT_TRUE(houseHandle.IsBurningInside());
  // The only burning one without "Inhouse" is inactive.
  EXPECT_FALSE(houseHandle.IsBurningOutside());
  // The index runs over the whole list, inactive entries included, so 1 is "b" and not the second
  // active one. An index of -1, or one equal to the list's length, gives an empty handle.
  EXPECT_EQ(houseHandle.GetFireObjectAt(1).GetFireObject(), house->mFireObjects[1]);
  EXPECT_FALSE(houseHandle.GetFireObjectAt(3).IsValid());
  EXPECT_FALSE(houseHandle.GetFireObjectAt(-1).IsValid());
  EXPECT_EQ(houseHandle.GetFireObjectByName("c").GetFireObject(), house->mFireObjects[2]);
  EXPECT_FALSE(houseHandle.GetFireObjectByName("d").IsValid());
}

// Fire objects that still burn are passed over, and each of the others has to be cold. A
// temperature of 0 is cold enough and 0.5 is not; with nothing left to look at the answer is true.
// State 4 overrides all this, so even -3000 does not count as cooled down.
TEST_F(HandleState, CooledDownIgnoresBurningFireObjectsAndNeverHoldsWhenFullyBurnt) {
  struct Row {
    const char* name;
    std::vector<std::pair<bool, float>> fires;  // burning, temperature
    int32_t state;
    bool cooled;
  } rows[] = {
      {"all burning", {{true, 800}, {true, 900}}, 1, true},
      {"no fire objects", {}, 1, true},
      {"a cold one", {{true, 800}, {false, 0}}, 2, true},
      {"a warm one that does not burn", {{true, 800}, {false, 0.5f}}, 1, false},
      {"fully burnt", {{false, -3000}}, 4, false},
  };
  for (const Row& row : rows) {
    // Each row gets an object of its own, so the fire objects of earlier rows, which stay in the
    // scene, are not in its list.
    auto* object = AddObject({0, 0, 0});
    for (const auto& fire : row.fires) AddFireTo(*object, "f", fire.first, fire.second);
    object->mObjectState = row.state;
    EXPECT_EQ(GenericObject(object).IsCooledDown(), row.cooled) << row.name;
  }
}

// --- Neighbours ------------------------------------------------------------------------------

TEST_F(HandleState, TheNearestObjectIsTheGridsFirstOfEqualEdgeDistances) {
  auto* centre = AddObject({0, 0, 0});
  auto* east = AddObject({100, 0, 0});
  auto* north = AddObject({0, 100, 0});
  auto* far = AddObject({300, 0, 0});
  // Nearer to the centre than the other objects, so a search that took fire objects into account
  // would return this one first.
  auto* fire = static_cast<Actor*>(Add(new EFireObject(eng::Vec4{30, 0, 0, 1}, 5.0f, 10.0f, "Standard"), true));
  SceneGrid& grid = scene_->mGrid;
  // The objects were given their places after joining the scene, so they are taken out of the grid
  // and put back with their final positions and boxes. Taking them out first keeps them from being
  // entered twice.
  for (Actor* actor : std::vector<Actor*>{centre, east, north, far}) {
    grid.RemoveObject(actor, true);
    grid.AddObject(actor);
  }
  (void)fire;
  // Which of the two equals the grid finds first decides.
  ASSERT_TRUE(grid.FindObjectsNearObject(centre, 400.0f, ~0u));
  // East and north are equally far, and which one the grid lists first is its own affair. The test
  // reads that order from the grid instead of assuming it, so a change in the grid's order does
  // not break it.
  Actor* first = nullptr;
  for (Actor* found : grid.GetResults())
    if (found == east || found == north) {
      first = found;
      break;
    }
  ASSERT_NE(first, nullptr);
  GenericObject handle(centre);
  EXPECT_EQ(handle.GetNearestObject(400.0f, ~0u).mObject, first);
  // Beyond the equal pair's edge distance (strictly) the far one remains; beyond that none.
  const float pair = centre->GetEdgeDistance2D(*east);
  // Compared exactly, not roughly: a tiny difference would make one of the two the true nearest,
  // and the tie the test is about would be gone.
  ASSERT_EQ(pair, centre->GetEdgeDistance2D(*north));
  // A bound just under the pair's distance still lets the pair through; the exact distance in the
  // next check shuts out both and leaves the far one.
  EXPECT_EQ(handle.GetNearestObjectBeyond(400.0f, pair - 1.0f, ~0u).mObject, first);
  EXPECT_EQ(handle.GetNearestObjectBeyond(400.0f, pair, ~0u).mObject, far);
  EXPECT_FALSE(handle.GetNearestObjectBeyond(400.0f, centre->GetEdgeDistance2D(*far), ~0u).IsValid());

  GenericObjectList list;
  handle.GetObjectsNear(list, 400.0f, ~0u);
  ASSERT_EQ(list.GetLength(), 3);  // never itself, never the fire object
  // The same list is used again and shrinks from 3 to 1, which shows that the search empties it
  // first. The name matches without regard to case.
  east->SetName(u"Hydrant");
  handle.GetObjectsNearByName(list, 400.0f, "hydrant", ~0u);
  ASSERT_EQ(list.GetLength(), 1);
  const auto* found = list.Get(0);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->mObject, east);
  // Get answers null on either side of the valid range, so callers have to check the pointer
  // before they use it.
  EXPECT_EQ(list.Get(1), nullptr);
  EXPECT_EQ(list.Get(-1), nullptr);
}

// --- Ownership -------------------------------------------------------------------------------

TEST_F(HandleState, ThePlayerChangesOnlyInAMultiplayerSessionAndBelowThePlayerCount) {
  auto* object = AddObject({0, 0, 0});
  object->mPlayerIndex = 1;
  GenericObject handle(object);
  // The player count alone changes nothing. Outside a multiplayer session GetPlayer hides the
  // stored 1 behind -1, and SetPlayer leaves the field alone.
  stateSession_.players = 2;
  EXPECT_EQ(handle.GetPlayer(), -1);
  handle.SetPlayer(0);
  EXPECT_EQ(object->mPlayerIndex, 1) << "single player";

  stateSession_.multiplayer = true;
  EXPECT_EQ(handle.GetPlayer(), 1);
  // The rows run in order, each starting from the owner the one before left. With two players 0
  // and 1 are accepted; 2, the first number too high, is refused like -1 and 5, and the owner
  // stays 1.
  struct Row {
    int player;
    int result;
  } rows[] = {{2, 1}, {-1, 1}, {0, 0}, {1, 1}, {5, 1}};
  for (const Row& row : rows) {
    handle.SetPlayer(row.player);
    EXPECT_EQ(handle.GetPlayer(), row.result) << row.player;
  }
}

// --- Action state ----------------------------------------------------------------------------

TEST_F(HandleState, AClientAnswersFromTheSynchronisedActionTypeEvenWithAFullLocalList) {
  // Fills the registry in which the action names used below are looked up.
  EnsureActionClassesRegistered();
  auto* unit = AddObject({0, 0, 0}, 10.0f, AK_PERSON);
  // The two waiting actions stay in the local list to the end of the test. The answers that change
  // further down therefore cannot come from that list.
  ASSERT_NE(unit->PushAction<EActionWait>(APM_APPEND, 5.0f), nullptr);
  ASSERT_NE(unit->PushAction<EActionWait>(APM_APPEND, 5.0f), nullptr);
  GenericObject handle(unit);
  EXPECT_TRUE(handle.HasActions());
  EXPECT_EQ(handle.GetActionCount(), 2);
  EXPECT_TRUE(handle.IsWaiting());
  EXPECT_TRUE(handle.IsCurrentAction("EActionWait"));

  stateSession_.exists = true;
  stateSession_.kind = 4;  // a multiplayer client
  // Type 0 stands for no action: the client calls the unit idle although two actions are still
  // queued locally. CanInterrupt is false as well, so idle does not imply interruptible.
  unit->mCurrentActionType = 0;
  EXPECT_FALSE(handle.HasActions());
  EXPECT_TRUE(handle.IsIdle());
  EXPECT_FALSE(handle.CanInterrupt());
  EXPECT_FALSE(handle.IsWaiting());
  EXPECT_FALSE(handle.IsCurrentAction("EActionWait"));
  // Were an unknown name to be looked up as 0 and compared directly, it would equal the idle
  // unit's type and wrongly match.
  EXPECT_FALSE(handle.IsCurrentAction("NoSuchAction")) << "an unknown class is no match for no action";
  EXPECT_EQ(handle.GetActionCount(), 0);

  unit->mCurrentActionType = EActionTypeRegistry::Get().FindByName("EActionPrepareAim");
  EXPECT_TRUE(handle.HasActions());
  EXPECT_TRUE(handle.IsPreparingAim());
  EXPECT_FALSE(handle.IsWaiting());
  // On a client the count stays 0 while HasActions is true, so a count of 0 must not be read as
  // "nothing to do".
  EXPECT_EQ(handle.GetActionCount(), 0);
}

// --- Particle effects ------------------------------------------------------------------------

class StateEffectObject : public scenetest::FakeObject {
 public:
  // Builds an object whose effect has two layers, the second with twice the values of the first,
  // and notes the loaded values on the object as the base for later scaling. The particle manager
  // has to exist already, since it creates the effect. Only the flag on the prototype differs
  // between a particle object and a plain one.
  explicit StateEffectObject(bool particle)
      : FakeObject(AK_OBJECT), prototype(Prototype::PT_OBJECT, "mod:Prototypes/Objects/smoke.zqp") {
    prototype.mIsParticle = particle;
    mPrototype = &prototype;
    effectTemplate = std::make_unique<ParticleEffectTemplate>("smoke");
    for (float scale : {1.0f, 2.0f}) {
      ParticleEffectDesc* desc = effectTemplate->AddLayer();
      desc->mBirthRate = 10.0f * scale;
      desc->mSpeedStart = 100.0f * scale;
      desc->mSpeedEnd = 50.0f * scale;
      desc->mSizeStart = 8.0f * scale;
      desc->mSizeEnd = 16.0f * scale;
      // Each curve agrees with the plain start and end values: for the first layer the speed runs
      // from 100 * 1 to 100 * 0.5 = 50, and the size from 16 * 0.5 = 8 to 16 * 1 = 16.
      desc->mSpeedCurve.Set(100.0f * scale, {1.0f, 0.5f});
      desc->mSizeCurve.Set(16.0f * scale, {0.5f, 1.0f});
      // One entry per layer, in layer order. Both lists have to grow together with the template's
      // layers, or a layer would be scaled from another one's values.
      mEffectBaseValues.push_back({desc->mBirthRate, desc->mSpeedStart, desc->mSpeedEnd, desc->mSizeStart, desc->mSizeEnd});
      mEffectCurveScales.push_back({desc->mSpeedCurve.mScale, desc->mSizeCurve.mScale});
    }
    emitter.AdoptEffect(ParticleManager::Get()->CreateEffectFromTemplate(effectTemplate.get()));
    mEntity = &emitter;
  }
  // The emitter is a member and is destroyed before the base class's destructor runs, so the base
  // pointer to it is cleared here first.
  ~StateEffectObject() override { mEntity = nullptr; }
  // Reads the running effect's layer, not the template it was made from, so the tests see what
  // scaling really changed.
  const ParticleEffectDesc& Layer(int i) const { return emitter.GetEffect()->GetLayer(i)->GetDescriptor(); }

  Prototype prototype;
  // Declared before the emitter and thus destroyed after it, so the template outlives the emitter
  // holding the effect made from it.
  std::unique_ptr<ParticleEffectTemplate> effectTemplate;
  Emitter_cl emitter;
};

TEST_F(HandleState, ParticleScalingStartsFromTheLoadedValuesEveryTime) {
  ParticleManager::Create();
  {
    auto* smoke = static_cast<StateEffectObject*>(Add(new StateEffectObject(true)));
    auto* plain = static_cast<StateEffectObject*>(Add(new StateEffectObject(false)));
    GenericObject handle(smoke);
    handle.ScaleParticleSize(2.0f);
    // The second call must change nothing: 8 * 2 stays 16, where scaling the current value again
    // would give 32.
    handle.ScaleParticleSize(2.0f);
    EXPECT_FLOAT_EQ(smoke->Layer(0).mSizeStart, 16.0f);
    EXPECT_FLOAT_EQ(smoke->Layer(0).mSizeEnd, 32.0f);
    EXPECT_FLOAT_EQ(smoke->Layer(1).mSizeStart, 32.0f);
    // The layer draws its sizes from its curve: the curve follows, twice its loaded scale too.
    EXPECT_FLOAT_EQ(smoke->Layer(0).mSizeCurve.Evaluate(0.0f), 16.0f);
    // The second layer's curve was loaded with scale 32, so twice that times its last point 1.0
    // gives 64.
    EXPECT_FLOAT_EQ(smoke->Layer(1).mSizeCurve.Evaluate(1.0f), 64.0f);
    handle.ScaleParticleSpeed(0.5f);
    handle.ScaleParticleSpeed(0.5f);
    // Loaded at 200, so half is 100; halving twice would have left 50. The size scaling before it
    // has not touched the speed.
    EXPECT_FLOAT_EQ(smoke->Layer(1).mSpeedStart, 100.0f);
    EXPECT_FLOAT_EQ(smoke->Layer(1).mSpeedEnd, 50.0f);
    EXPECT_FLOAT_EQ(smoke->Layer(1).mSpeedCurve.Evaluate(0.0f), 100.0f);
    handle.ScaleBirthRate(3.0f);
    handle.ScaleBirthRate(3.0f);
    EXPECT_FLOAT_EQ(smoke->Layer(0).mBirthRate, 30.0f);
    EXPECT_FALSE(handle.AreEffectsFinished());
    // An object of another prototype keeps its effect as it is and never counts as finished.
    GenericObject other(plain);
    other.ScaleParticleSize(3.0f);
    EXPECT_FLOAT_EQ(plain->Layer(0).mSizeStart, 8.0f);
    EXPECT_FALSE(other.AreEffectsFinished());
    // Both objects leave the scene while the particle manager that created their effects still
    // exists; it is destroyed last.
    scene_->RemoveActor(smoke);
    scene_->RemoveActor(plain);
  }
  ParticleManager::Destroy();
}

// --- Hoses -----------------------------------------------------------------------------------

TEST_F(HandleState, AHosePointOutsideTheKnotsLeavesItsOutputs) {
  auto* carrier = AddObject({0, 0, 0}, 10.0f, AK_PERSON);
  auto* hydrant = AddObject({500, 0, 0});
  // The test owns this hose, not the scene, so it can destroy it at a chosen moment and look at
  // the carrier afterwards.
  auto hose = std::make_unique<EFirehose>(-1);
  hose->SetConnector(hydrant);
  hose->SetCarrier(carrier);
  GenericObject handle(carrier);
  EXPECT_EQ(handle.GetHoseId(), hose->GetId());
  // Asked from either end, the hose connection is the object at the other end: the hydrant for the
  // carrier, the carrier for the hydrant.
  EXPECT_EQ(handle.GetHoseConnection().mObject, hydrant);
  EXPECT_EQ(GenericObject(hydrant).GetHoseConnection().mObject, carrier);
  for (int index : {99, -1, 0}) {
    // Six different values, set afresh for each index, so that an output overwritten with zero
    // would show as well. Even index 0 leaves them alone here, so callers must set the outputs
    // before the call if they rely on them.
    float v[6] = {1, 2, 3, 4, 5, 6};
    handle.GetHosePoint(index, v[0], v[1], v[2], v[3], v[4], v[5]);
    EXPECT_EQ(std::vector<float>(v, v + 6), (std::vector<float>{1, 2, 3, 4, 5, 6})) << index;
  }
  hose.reset();
  // Destroying the hose lets go of the carrier too: the handle answers 0 and an empty connection
  // instead of following a pointer to a hose that is gone.
  EXPECT_EQ(handle.GetHoseId(), 0);
  EXPECT_FALSE(handle.GetHoseConnection().IsValid());
}

// --- Flags, script state, triggers and contamination -----------------------------------------

TEST_F(HandleState, FlagChangesReportThemselvesAndScriptStateStaysWithTheObject) {
  auto* object = AddObject({0, 0, 0});
  GenericObject handle(object);
  const int before = object->GetFlagNotificationCount();
  handle.SetFlags(0x3);
  // Toggling flips each given bit on its own: 0x3 with 0x6 gives 0x5, the shared bit 0x2 going off
  // and 0x4 coming on.
  handle.ToggleFlag(0x6);
  EXPECT_EQ(handle.GetFlags(), 0x5u);
  EXPECT_TRUE(handle.HasFlag(0x4));
  handle.ClearAllFlags();
  EXPECT_EQ(handle.GetFlags(), 0u);
  // One notification for each of the three changes; the questions in between add none.
  EXPECT_EQ(object->GetFlagNotificationCount(), before + 3);

  handle.SetScriptFlag(true);
  EXPECT_TRUE(handle.GetScriptFlag());
  // A fresh object gives the same answers to these three as a handle without an object does, so
  // they cannot be used to tell whether a handle is valid.
  EXPECT_TRUE(handle.IsPathForward());
  EXPECT_EQ(handle.GetBurnStatus(), 1);
  EXPECT_TRUE(handle.IsAnimationDone());
  EXPECT_FALSE(handle.IsPlayingAnimation("walk"));
  object->mAnimationName = "Walk";
  EXPECT_TRUE(handle.IsPlayingAnimation("WALK"));
}

TEST_F(HandleState, OnlyATriggerIsEnabledOrDisabled) {
  auto* trigger = static_cast<Trigger*>(Add(new Trigger()));
  // The braces matter: with round ones the line would declare a function. A trigger is no generic
  // object, so the handle counts as invalid, and yet the two trigger calls work through it.
  // Checking IsValid first would wrongly skip them.
  GenericObject handle{GameObject(trigger)};
  EXPECT_FALSE(handle.IsValid());
  // The result says that there was a trigger to switch, not which state it now has, so disabling
  // returns true as well.
  EXPECT_TRUE(handle.DisableTrigger());
  EXPECT_FALSE(trigger->mActive);
  EXPECT_TRUE(handle.EnableTrigger());
  EXPECT_TRUE(trigger->mActive);
  EXPECT_FALSE(GenericObject(AddObject({0, 0, 0})).EnableTrigger());
}

TEST_F(HandleState, ContaminationReachesPersonsWithinTheRadiusOnly) {
  auto* source = AddObject({0, 0, 0});
  auto* near = static_cast<StatePerson*>(Add(new StatePerson()));
  auto* edge = static_cast<StatePerson*>(Add(new StatePerson()));
  auto* corner = static_cast<StatePerson*>(Add(new StatePerson()));
  // With a radius of 100, the person at exactly 100 is still reached. The one at (90, 90) lies
  // within 100 on each axis, but about 127 away in a straight line.
  struct Placed {
    StatePerson* person;
    eng::Vec3 at;
  } placed[] = {{near, {50, 0, 0}}, {edge, {0, 100, 0}}, {corner, {90, 90, 0}}};
  SceneGrid& grid = scene_->mGrid;
  for (const Placed& p : placed) {
    p.person->mPosition = p.at;
    p.person->SetBox(p.at - eng::Vec3{5, 5, 5}, p.at + eng::Vec3{5, 5, 5});
    grid.RemoveObject(p.person, true);
    grid.AddObject(p.person);
  }
  GenericObject handle(source);
  handle.ContaminateNearby(2, 100.0f);
  EXPECT_EQ(near->offered, std::vector<std::string>{"2:-1"});
  EXPECT_EQ(edge->offered, std::vector<std::string>{"2:-1"});
  EXPECT_TRUE(corner->offered.empty()) << "inside the square, outside the radius";

  // A player index set beforehand, to show that becoming a contamination source does not change
  // who owns the object.
  source->mPlayerIndex = 3;
  handle.SetContaminationSource(1, 250.0f);
  EXPECT_TRUE(source->mContaminating);
  EXPECT_EQ(source->mContaminationKind, 1);
  EXPECT_FLOAT_EQ(source->mContaminationRadius, 250.0f);
  EXPECT_EQ(source->mPlayerIndex, 3);
  handle.ClearContaminationSource();
  EXPECT_FALSE(source->mContaminating);
  // Clearing switches the source off but leaves the kind stored, so mContaminating has to be
  // checked before the kind means anything.
  EXPECT_EQ(source->mContaminationKind, 1);
}

}  // namespace
