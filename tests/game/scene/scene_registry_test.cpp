// The scene's registries and identifiers: the identifier rule, adding and removing actors with
// their upward calls, creating actors through the class table, finding them, shadow copies,
// clearing, and the scene's construction and destruction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/scene/actor_id_index.h"
#include "game/scene/camera_registry.h"
#include "scene_test_support.h"

namespace {

using scenetest::FakeActor;
using scenetest::FakeObject;
using scenetest::LiveActors;
using scenetest::SceneFixture;

// --- Identifiers --------------------------------------------------------------------------

// The index behind FindActor against a plain map under random filing, refiling and erasing of
// identifiers that crowd a few home slots (the low counter range, the high one, negatives and
// multiples of the table size), checked after every step: no look-up meets a gap before its
// entry after the erasures' shifts, and the index grows past its first sizes.
TEST(ActorIdIndexTest, AgreesWithAMapUnderRandomChanges) {
  // Each k adds five identifiers, 1,500 in all. Some repeat: k = 0 gives 0 three times, and 64 *
  // 1024 equals 1 * 65536. Repeats do no harm, because the map and the index are both keyed by the
  // identifier.
  std::vector<int32_t> ids;
  for (int32_t k = 0; k < 300; ++k) ids.insert(ids.end(), {k, 1000000 + k, -k - 1, k * 1024, k * 65536});
  std::vector<FakeActor*> actors;
  std::vector<std::unique_ptr<FakeActor>> owned;
  // `owned` keeps the four actors alive for the whole test, and `actors` holds the raw pointers to
  // pick from. Both are declared before the index, so the index is destroyed first.
  for (int k = 0; k < 4; ++k) {
    owned.push_back(std::make_unique<FakeActor>(AK_TRIGGER));
    actors.push_back(owned.back().get());
  }
  ActorIdIndex index;
  std::unordered_map<int32_t, Actor*> expected;
  // The seed is fixed and the engine's output is reduced with %, not with a distribution, so every
  // standard library replays the same steps and a failure can be repeated.
  std::mt19937 random(17);
  for (int step = 0; step < 20000; ++step) {
    const int32_t id = ids[random() % ids.size()];
    // About one step in three erases, often an identifier that is not filed, which must change
    // nothing. The others file one, and filing a taken identifier replaces its actor without
    // raising the count.
    if (random() % 3 == 0) {
      index.Erase(id);
      expected.erase(id);
    } else {
      Actor* actor = actors[random() % actors.size()];
      index.Set(id, actor);
      expected[id] = actor;
    }
    // Probing all 1,500 identifiers is the costly part, so it runs on each 97th step and on the
    // last 99. The count is compared on every step.
    if (step % 97 == 0 || step > 19900) {
      for (int32_t probe : ids) {
        const auto found = expected.find(probe);
        ASSERT_EQ(index.Find(probe), found != expected.end() ? found->second : nullptr) << "step " << step << " id " << probe;
      }
    }
    ASSERT_EQ(index.GetCount(), expected.size());
  }
  // An identifier's last change decides whether it is filed, and two changes in three file it.
  // Roughly two thirds of the distinct identifiers are therefore left, well over the 500 asked
  // for.
  EXPECT_GT(index.GetCount(), 500u);
  // A null actor filed under an identifier reads back just like an identifier that was never
  // filed.
  index.Set(5, nullptr);
  EXPECT_EQ(index.Find(5), nullptr);
  index.Clear();
  EXPECT_EQ(index.GetCount(), 0u);
  EXPECT_EQ(index.Find(ids[0]), nullptr);
}

// Identifiers past the array's reach go to the table; once enough actors are filed for the array
// to reach them, the next one near them moves those of the table into the array, where they are
// found, replaced and erased as before.
TEST(ActorIdIndexTest, TableEntriesMoveIntoTheArrayWhenItReachesThem) {
  FakeActor a(AK_TRIGGER);
  FakeActor b(AK_TRIGGER);
  ActorIdIndex index;
  // These two are filed while the index is still empty, so they start out in the table. The 1,800
  // identifiers that follow bring the count to 1,802.
  index.Set(6000, &a);
  index.Set(7000, &b);
  for (int32_t id = 1; id <= 1800; ++id) index.Set(id, &a);
  EXPECT_EQ(index.GetCount(), 1802u);
  index.Set(6001, &b);  // the array grows to reach it, and takes 6,000 from the table
  // Only 6,001 is new. Had the move of 6,000 counted it again, or left a second entry behind, this
  // would not be 1,803.
  EXPECT_EQ(index.GetCount(), 1803u);
  EXPECT_EQ(index.Find(6000), &a);
  EXPECT_EQ(index.Find(7000), &b);
  EXPECT_EQ(index.Find(6001), &b);
  EXPECT_EQ(index.Find(6002), nullptr);
  // Replacing after the move must reach the moved entry: the new actor is found and the count
  // stays at 1,803.
  index.Set(6000, &b);
  EXPECT_EQ(index.Find(6000), &b);
  EXPECT_EQ(index.GetCount(), 1803u);
  // The second erase finds nothing and must not lower the count again: 1,803 becomes 1,802, not
  // 1,801.
  index.Erase(7000);
  index.Erase(7000);
  EXPECT_EQ(index.Find(7000), nullptr);
  EXPECT_EQ(index.GetCount(), 1802u);
  EXPECT_EQ(index.Find(-5), nullptr);
}

// Adds nothing to the fixture; it only gives the identifier tests a suite name of their own.
class SceneIds : public SceneFixture {};

// The second argument of Add asks for the high range, which lies 1,000,000 above the counter. The
// counter itself is shared by both ranges: the third actor takes 3 and becomes 1,000,003, and the
// next low one gets 4.
TEST_F(SceneIds, CounterHighRangeAndGivenIdentifiers) {
  EXPECT_EQ(Add(Make(AK_TRIGGER))->GetId(), 1);
  EXPECT_EQ(Add(Make(AK_PERSON))->GetId(), 2);
  EXPECT_EQ(Add(Make(AK_FIRE_OBJECT), true)->GetId(), 1000003);
  Actor* given = Make(AK_FIRE_OBJECT);
  // A given identifier that already lies in the high range is kept as it is, while the 77 below is
  // lifted by 1,000,000 to 1,000,077.
  given->SetId(1500000);
  EXPECT_EQ(Add(given, true)->GetId(), 1500000);
  Actor* low = Make(AK_DECAL);
  low->SetId(77);
  EXPECT_EQ(Add(low, true)->GetId(), 1000077);
  // Given identifiers do not raise the counter.
  EXPECT_EQ(scene_->mLastActorId, 3);
  EXPECT_EQ(Add(Make(AK_PATH))->GetId(), 4);
}

TEST_F(SceneIds, PrototypeIdentifierSetsTheCounterAndTakenOnesAreSkipped) {
  Prototype person(Prototype::PT_PERSON, "mod:Prototypes/Persons/a.zqp");
  struct Case {
    const char* name;
    bool take41;
    int32_t expected;
  } cases[] = {{"free", false, 41}, {"41 taken", true, 42}};
  // With 40 given, the counter drops from 100 to 40 and the next automatic identifier is 41. Where
  // an object already holds 41, it is passed over and the trigger gets 42.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The actors of the case before would still hold 40 and 41. Clear takes them away but leaves
    // the counter alone, so that is set by hand.
    scene_->Clear();
    scene_->mLastActorId = 100;
    if (c.take41) Add(MakeObject(AK_OBJECT, 41));
    EGenericObject* made = scene_->CreateObjectFromPrototype(&person, 40);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetId(), 40);
    EXPECT_EQ(scene_->mLastActorId, 40);  // set, not raised
    // CreateObjectFromPrototype only builds the object and sets the counter. It is this Add that
    // registers it, under the 40 it already carries.
    EXPECT_EQ(Add(made), made);
    Actor* next = Add(Make(AK_TRIGGER));
    EXPECT_EQ(next->GetId(), c.expected);
    EXPECT_EQ(scene_->FindTrigger(c.expected), next);
  }
}

TEST_F(SceneIds, AutomaticIdentifierNeverSwapsInAnotherActor) {
  Actor* first = Add(Make(AK_PERSON));
  Actor* second = Add(Make(AK_PERSON));
  scene_->mLastActorId = 0;  // as after a prototype object with identifier 0
  // The counter proposes 1 and then 2, both taken, and settles on 3. Using 1 without looking would
  // have put the new person in place of the first one.
  Actor* third = Add(Make(AK_PERSON));
  EXPECT_EQ(third->GetId(), 3);
  EXPECT_EQ(scene_->FindPerson(1), first);
  EXPECT_EQ(scene_->FindPerson(2), second);
  EXPECT_EQ(scene_->FindPerson(3), third);
  EXPECT_EQ(LiveActors(), 3);
}

TEST_F(SceneIds, DuplicateAddAnswersTheRegisteredActorAndDeletesTheNewcomer) {
  Actor* registered = Add(MakeObject(AK_VEHICLE, 9));
  auto* newcomer = MakeObject(AK_PERSON, 9);
  // Add takes ownership even when it refuses the actor, so `newcomer` points to a deleted object
  // from here on. Callers have to go on with the returned pointer. The kind makes no difference: a
  // person cannot share identifier 9 with a vehicle.
  EXPECT_EQ(Add(newcomer), registered);
  EXPECT_EQ(LiveActors(), 1);
  EXPECT_EQ(scene_->FindPerson(9), nullptr);
  EXPECT_EQ(scene_->GetGenericObjectCount(), 1);
  EXPECT_EQ(scene_->GetUpdateObjects().GetCount(), 1);
  // Null is handed back as null and registers nothing.
  EXPECT_EQ(Add(nullptr), nullptr);
  // The registered actor itself added again is kept, not deleted.
  EXPECT_EQ(Add(registered), registered);
  EXPECT_EQ(LiveActors(), 1);
  EXPECT_EQ(scene_->FindVehicle(9), registered);
}

TEST_F(SceneIds, RestoringATakenIdentifierEntersNothing) {
  Actor* object = Add(MakeObject(AK_OBJECT, 5));
  auto* vehicle = MakeObject(AK_VEHICLE, 5);
  // Unlike Add, this call neither deletes the refused actor nor answers the registered one. It
  // returns null and leaves the vehicle with the caller.
  EXPECT_EQ(scene_->AddActorToRegistries(vehicle, false), nullptr);
  EXPECT_EQ(scene_->FindVehicle(5), nullptr);
  EXPECT_EQ(scene_->FindGenericObject(5), object);
  EXPECT_FALSE(scene_->IsUpdateObject(vehicle));
  delete vehicle;  // refused: the caller still owns it

  // A free identifier: registries only, no upward calls, squad vehicles only when finished.
  auto* restored = MakeObject(AK_VEHICLE, 6);
  // Drops what adding the first object logged, so that the log shows the calls of the restore
  // alone.
  log_.calls.clear();
  EXPECT_EQ(scene_->AddActorToRegistries(restored, false), restored);
  EXPECT_EQ(scene_->FindVehicle(6), restored);
  EXPECT_EQ(scene_->FindVehicleInSubset(6), nullptr);
  EXPECT_EQ(restored->initialized, 0);
  EXPECT_TRUE(log_.calls.empty());
  // With this flag set, FinishRestoredActor also reports the vehicle to the route finder. The
  // count below checks that this happens once.
  restored->mInRouteFinder = true;
  EXPECT_TRUE(scene_->FinishRestoredActor(restored));
  EXPECT_EQ(scene_->FindVehicleInSubset(6), restored);
  EXPECT_EQ(restored->initialized, 1);
  EXPECT_EQ(log_.Count("route.addobject:6"), 1);
}

// --- Registries ---------------------------------------------------------------------------

TEST_F(SceneFixture, EachKindEntersItsRegistries) {
  using Finder = Actor* (EScene::*)(int32_t) const;
  // The finders share one signature, so pointers to members let a single loop check each kind
  // against its own finder and against all the others.
  struct Case {
    uint32_t kind;
    Finder find;
  } cases[] = {
      {AK_HOUSE, &EScene::FindHouse},
      {AK_OPEN_HOUSE, &EScene::FindOpenHouse},
      {AK_PERSON, &EScene::FindPerson},
      {AK_VEHICLE, &EScene::FindVehicle},
      {AK_DECAL, &EScene::FindDecal},
      {AK_LIQUID, &EScene::FindLiquid},
      {AK_DETAIL_POLYGON, &EScene::FindDetailPolygon},
      {AK_AMBIENT_POLYGON, &EScene::FindAmbientPolygon},
      {AK_BRIDGE_INSTALL_POINT, &EScene::FindBridgeInstallPoint},
      {AK_STOPPING_POINT, &EScene::FindStoppingPoint},
      {AK_VIRTUAL_OBJECT, &EScene::FindVirtualObject},
      {AK_TRIGGER, &EScene::FindTrigger},
      {AK_FIRE_OBJECT, &EScene::FindFireObject},
      {AK_PATH, &EScene::FindPath},
      {AK_FORCE_FIELD, &EScene::FindForceField},
      {AK_FORCE_VOLUME, &EScene::FindForceVolume},
      {AK_STREET, &EScene::FindStreet},
      {AK_SPAWN_POINT, &EScene::FindSpawnPoint},
      {AK_WAITING_POINT, &EScene::FindWaitingPoint},
      {AK_START_ENTRY_POINT, &EScene::FindStartEntryPoint},
  };
  // Nothing is removed between rows, so the registries fill up as the loop goes on. The final
  // count of 22 is these 20 actors plus the plain object and the unknown one.
  for (const Case& c : cases) {
    SCOPED_TRACE(GetActorKindName(c.kind));
    Actor* actor = Add(Make(c.kind));
    const int32_t id = actor->GetId();
    EXPECT_EQ((scene_.get()->*c.find)(id), actor);
    EXPECT_EQ(scene_->FindActor(id), actor);
    // Besides its own registry, an actor enters the generic registry and the update list exactly
    // when its kind is a game object kind; a trigger or a path is in neither.
    EXPECT_EQ(scene_->FindGenericObject(id) != nullptr, IsGameObjectKind(c.kind));
    EXPECT_EQ(scene_->IsUpdateObject(actor), IsGameObjectKind(c.kind));
    // Exactly one per-kind finder answers.
    int answering = 0;
    for (const Case& other : cases) answering += (scene_.get()->*other.find)(id) != nullptr ? 1 : 0;
    EXPECT_EQ(answering, 1);
  }
  // A plain object has no finder of its own; an unknown kind enters only the owning registry.
  Actor* object = Add(Make(AK_OBJECT));
  EXPECT_EQ(scene_->FindGenericObject(object->GetId()), object);
  // Built directly, because the class table of the tests has no row for the unknown kind.
  Actor* unknown = Add(new FakeActor(AK_UNKNOWN));
  EXPECT_EQ(scene_->FindActor(unknown->GetId()), unknown);
  EXPECT_EQ(scene_->GetActorCount(), 22);
}

TEST_F(SceneFixture, CivilVehiclesStayOutOfTheSquadSubset) {
  auto* civil = MakeObject(AK_VEHICLE);
  // Set before Add, so that the flag is already there when the registries are chosen.
  civil->civil = true;
  Actor* squad = Add(MakeObject(AK_VEHICLE));
  Add(civil);
  EXPECT_EQ(scene_->FindVehicle(civil->GetId()), civil);
  EXPECT_EQ(scene_->FindVehicleInSubset(civil->GetId()), nullptr);
  EXPECT_EQ(scene_->FindVehicle(squad->GetId()), squad);
  EXPECT_EQ(scene_->FindVehicleInSubset(squad->GetId()), squad);
  // RemoveActor deletes the vehicle, so its identifier has to be read first.
  const int32_t id = squad->GetId();
  scene_->RemoveActor(squad);
  EXPECT_EQ(scene_->FindVehicleInSubset(id), nullptr);
  EXPECT_EQ(scene_->FindVehicle(id), nullptr);
}

TEST_F(SceneFixture, RemovalDuringIterationLeavesTheWalkIntact) {
  std::vector<int32_t> ids;
  for (int k = 0; k < 5; ++k) ids.push_back(Add(Make(AK_PERSON))->GetId());
  std::vector<int32_t> seen;
  // While the list is marked as iterating, a removed node must stay usable for Next, because the
  // loop steps on from the very node it has just removed. The mark has to be taken off again after
  // the walk.
  scene_->mPersons.SetIterating(true);
  for (auto* node = scene_->mPersons.First(); node != nullptr; node = scene_->mPersons.Next(node)) {
    seen.push_back(node->mKey);
    if (node->mKey == ids[1]) {
      // This deletes the actor but not the node. The walk then goes from the second person to the
      // third, passes over the removed fourth and ends at the fifth.
      scene_->RemoveActor(node->mValue);              // the current one
      scene_->RemoveActor(scene_->FindPerson(ids[3]));  // one still ahead
    }
  }
  scene_->mPersons.SetIterating(false);
  EXPECT_EQ(seen, (std::vector<int32_t>{ids[0], ids[1], ids[2], ids[4]}));
  EXPECT_EQ(scene_->mPersons.GetCount(), 3);
  EXPECT_EQ(scene_->FindActor(ids[1]), nullptr);
  EXPECT_EQ(LiveActors(), 3);
}

TEST_F(SceneFixture, EditorKeepsRemovedActorsAlive) {
  struct Case {
    bool editor;
    int liveAfter;
  } cases[] = {{false, 0}, {true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.editor ? "editor" : "game");
    editor_.exists = c.editor;
    Actor* actor = Add(Make(AK_TRIGGER));
    // Read before the removal, since without an editor the actor no longer exists afterwards.
    const int32_t id = actor->GetId();
    scene_->RemoveActor(actor);
    EXPECT_EQ(scene_->FindActor(id), nullptr);
    EXPECT_EQ(scene_->FindTrigger(id), nullptr);
    // The editor case comes last, so its one kept actor is still alive in the checks after the
    // loop, where `exists` is also still true.
    EXPECT_EQ(LiveActors(), c.liveAfter);
    EXPECT_EQ(log_.Count("editor.removed:" + std::to_string(id)), c.editor ? 1 : 0);
  }
  // Clearing with an editor deletes what the editor would otherwise keep.
  Add(Make(AK_PATH));
  scene_->Clear();
  EXPECT_EQ(LiveActors(), 1);  // only the actor kept by the earlier removal
  editor_.kept.pop_back();     // deleted by Clear
}

TEST_F(SceneFixture, ClearEmptiesEveryLookupButKeepsTheCounter) {
  for (uint32_t kind : scenetest::AllKinds()) Add(kind == AK_UNKNOWN ? new FakeActor(kind) : Make(kind));
  // From here each structure that Clear must reset is given something to lose: the active fire
  // list, a selection group, the vehicle numbers and the grid.
  Actor* burning = Add(Make(AK_FIRE_OBJECT));
  scene_->AddActiveFireObject(burning);
  scene_->mSelectionGroups[2].AddTail(3);
  scene_->mNextVehicleNumber = 9;
  scene_->mFreeVehicleNumbers[4].AddTail(2);
  scene_->mGrid.AddObject(burning);
  const int32_t last = scene_->mLastActorId;
  // Switched on only after the actors are added, so they are added without a session and just
  // Clear deals with one.
  session_.exists = true;
  ASSERT_TRUE(scene_->Clear());
  EXPECT_EQ(LiveActors(), 0);
  EXPECT_EQ(scene_->mLastActorId, last);
  // All actors were added in the low range, so 1 to `last` covers every identifier handed out.
  for (int32_t id = 1; id <= last; ++id) {
    EXPECT_EQ(scene_->FindActor(id), nullptr);
    EXPECT_EQ(scene_->FindGenericObject(id), nullptr);
    EXPECT_EQ(scene_->FindVehicle(id), nullptr);
    EXPECT_EQ(scene_->FindFireObject(id), nullptr);
  }
  EXPECT_EQ(scene_->GetActorCount(), 0);
  EXPECT_EQ(scene_->GetUpdateObjects().GetCount(), 0);
  EXPECT_EQ(scene_->GetActiveFireObjects().GetCount(), 0);
  EXPECT_EQ(scene_->mLastRecalledGroup, -1);
  EXPECT_EQ(scene_->mSelectionGroups[2].GetCount(), 0);
  EXPECT_EQ(scene_->mNextVehicleNumber, 1);
  EXPECT_EQ(scene_->mFreeVehicleNumbers[4].GetCount(), 0);
  EXPECT_EQ(log_.Count("session.clearfirecursor"), 1);
  EXPECT_EQ(log_.Count("route.reset"), 1);
  // The next automatic identifier continues after the last one.
  EXPECT_EQ(Add(Make(AK_PATH))->GetId(), last + 1);
}

TEST_F(SceneFixture, RemoveGenericObjectsByIdSkipsOtherActorsAndEmptiesTheList) {
  Actor* trigger = Add(Make(AK_TRIGGER));
  Actor* person = Add(Make(AK_PERSON));
  Actor* house = Add(Make(AK_HOUSE));
  // The list mixes the three cases: an actor that is no generic object, one that is, and an
  // identifier nobody has. Only the person is removed, yet all three entries leave the list. The
  // house was not listed and stays.
  BLList<int32_t> ids;
  ids.AddTail(trigger->GetId());
  ids.AddTail(person->GetId());
  ids.AddTail(999);
  scene_->RemoveGenericObjectsById(ids);
  EXPECT_EQ(ids.GetCount(), 0);
  EXPECT_EQ(scene_->FindTrigger(trigger->GetId()), trigger);
  EXPECT_EQ(scene_->FindHouse(house->GetId()), house);
  EXPECT_EQ(scene_->GetGenericObjectCount(), 1);
  EXPECT_EQ(LiveActors(), 2);
}

// --- Upward calls -------------------------------------------------------------------------

TEST_F(SceneFixture, AddingTellsPeersRouteFinderAndEditorInOrder) {
  // Adding from a prototype with identifier -1 leaves the choice to the counter, so the truck
  // becomes 1.
  Prototype truck(Prototype::PT_VEHICLE, "mod:Prototypes/Vehicles/truck.zqp");
  session_.exists = session_.hostingPeers = session_.multiplayer = session_.host = true;
  session_.kind = 2;
  editor_.exists = true;
  Actor* vehicle = scene_->AddObjectFromPrototype(&truck, -1);
  ASSERT_NE(vehicle, nullptr);
  Actor* street = Add(Make(AK_STREET));
  Actor* fire = Add(Make(AK_FIRE_OBJECT), true);
  Add(Make(AK_VIRTUAL_OBJECT));
  // For each actor the network is told first, then the route finder, then the editor. The truck is
  // announced by its prototype path, the others as plain actors, and the fire object makes no
  // route finder call.
  EXPECT_EQ(log_.calls, (std::vector<std::string>{
                            "net.object:1:mod:Prototypes/Vehicles/truck.zqp", "route.addobject:1", "editor.added:1",
                            "net.actor:4096:2:low", "route.addstreet:2:1", "editor.added:2",
                            "net.actor:128:1000003:high", "editor.added:1000003",
                            "net.actor:64:4:low", "route.addvirtual:4", "editor.added:4"}));
  EXPECT_EQ(static_cast<FakeObject*>(vehicle)->initialized, 1);
  // A replicating session: shadow copies, sync states and the host's queue.
  EXPECT_NE(vehicle->mNetShadow, nullptr);
  EXPECT_EQ(vehicle->mSyncState, NSS_ALWAYS);
  EXPECT_TRUE(scene_->IsInSyncQueue(vehicle));
  // The street is sent to the peers when it is added but is not kept in sync afterwards, so it has
  // no place in the queue and none among the three shadows.
  EXPECT_EQ(street->mSyncState, NSS_NONE);
  EXPECT_FALSE(scene_->IsInSyncQueue(street));
  EXPECT_EQ(fire->mSyncState, NSS_THRESHOLD_IDLE);
  EXPECT_NE(fire->mNetShadow, nullptr);
  EXPECT_EQ(scene_->mNetShadows.GetCount(), 3);  // vehicle, fire object, virtual object

  log_.calls.clear();
  const int32_t id = vehicle->GetId();
  // With the editor gone, the removal really deletes the vehicle and logs no editor call. That is
  // also why the identifier is read beforehand.
  editor_.exists = false;
  scene_->RemoveActor(vehicle);
  // On removal the session hears of it first, then the network, and the route finder last.
  EXPECT_EQ(log_.calls, (std::vector<std::string>{"session.removed:1", "net.removed:1", "route.removeobject:1"}));
  EXPECT_EQ(scene_->mNetShadows.Find(id), nullptr);
  EXPECT_EQ(scene_->GetSyncQueue().GetCount(), 0);
}

TEST_F(SceneFixture, SessionKindsWithoutReplicationMakeNoShadows) {
  // The session flags stay on for both kinds, so it is the kind that keeps the person without a
  // shadow and out of the queue.
  for (int kind : {1, 4}) {
    SCOPED_TRACE(kind);
    session_.exists = session_.multiplayer = session_.host = true;
    session_.kind = kind;
    Actor* person = Add(Make(AK_PERSON));
    EXPECT_EQ(person->mNetShadow, nullptr);
    EXPECT_FALSE(scene_->IsInSyncQueue(person));
  }
}

// Hidden objects left the route finder's environment when they were hidden; their removal only
// cancels the search they may have started since.
TEST_F(SceneFixture, HiddenObjectsAreNotTakenFromTheRouteFinderButLoseTheirSearch) {
  Actor* hidden = Add(Make(AK_OBJECT));
  Actor* hiddenVirtual = Add(Make(AK_VIRTUAL_OBJECT));
  hidden->Hide();
  hiddenVirtual->Hide();
  auto* resident = static_cast<FakeObject*>(Add(Make(AK_PERSON)));
  // Cleared after the third actor is added, so the list compared below holds nothing but the calls
  // of the two removals.
  log_.calls.clear();
  const int32_t hiddenId = hidden->GetId();
  scene_->RemoveActor(hidden);
  scene_->RemoveActor(hiddenVirtual);
  // One entry for two removals: the hidden virtual object causes no call at all.
  EXPECT_EQ(log_.calls, (std::vector<std::string>{"route.cancelsearch:" + std::to_string(hiddenId)}));
  const int32_t id = resident->GetId();
  scene_->RemoveActor(resident);
  // The visible person is the counterpart: it is still in the route finder's environment and must
  // be taken out.
  EXPECT_EQ(log_.Count("route.removeobject:" + std::to_string(id)), 1);
}

TEST_F(SceneFixture, RemovalTakesObjectsOutOfSelectionsGroupsAndLists) {
  auto* object = static_cast<FakeObject*>(Add(Make(AK_OPEN_HOUSE)));
  Actor* fire = Add(Make(AK_FIRE_OBJECT));
  scene_->AddActiveFireObject(fire);
  // The object is entered everywhere a pointer or identifier of it can be held. An entry left
  // behind after RemoveActor would point to a deleted object or name one that is gone.
  for (auto& selection : scene_->mSelections) selection.AddTail(object);
  scene_->mSelectionGroups[0].AddTail(object->GetId());
  scene_->mSelectionGroups[5].AddTail(object->GetId());
  object->mSyncState = NSS_QUEUED;
  scene_->AddToSyncQueue(object);
  scene_->mGrid.AddObject(object);
  scene_->RemoveActor(object);
  for (auto& selection : scene_->mSelections) EXPECT_EQ(selection.GetCount(), 0);
  EXPECT_EQ(scene_->mSelectionGroups[0].GetCount(), 0);
  EXPECT_EQ(scene_->mSelectionGroups[5].GetCount(), 0);
  EXPECT_EQ(scene_->GetSyncQueue().GetCount(), 0);
  // The fire object is still registered here, but fire objects are never on the update list, so it
  // is empty.
  EXPECT_EQ(scene_->GetUpdateObjects().GetCount(), 0);
  scene_->RemoveActor(fire);
  EXPECT_EQ(scene_->GetActiveFireObjects().GetCount(), 0);
  scene_->RemoveActor(nullptr);
}

// A removed object always leaves the update list, whatever its static flag says by then.
TEST_F(SceneFixture, RemovalAlwaysTakesTheObjectOffTheUpdateList) {
  // `enteredStatic` decides whether the object goes on the update list when added, and
  // `staticAtRemoval` is what its flag says later. In the second case the two differ: a removal
  // that trusted the flag would leave a deleted object on the list.
  struct Case {
    const char* what;
    bool enteredStatic;
    bool staticAtRemoval;
  };
  const Case cases[] = {
      {"moving", false, false},
      {"moving, flag set since", false, true},
      {"static", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeObject* object = MakeObject(AK_OBJECT);
    object->isStatic = c.enteredStatic;
    Add(object);
    EXPECT_EQ(scene_->IsUpdateObject(object), !c.enteredStatic);
    object->mStaticObject = c.staticAtRemoval;
    scene_->RemoveActor(object);
    EXPECT_EQ(scene_->GetUpdateObjects().GetCount(), 0);
  }
}

// --- Creation through the class table ------------------------------------------------------

TEST_F(SceneFixture, CreateActorFollowsTheClassTableAndTheShadowRows) {
  // CreateActor only builds. Both actors can carry 12 because neither is registered, and the test
  // has to delete them itself, as the actor count of 0 after the loop confirms.
  for (uint32_t kind : scenetest::AllKinds()) {
    SCOPED_TRACE(GetActorKindName(kind));
    Actor* plain = scene_->CreateActor(kind, 12, false);
    EXPECT_EQ(plain != nullptr, kind != AK_UNKNOWN);  // the fake table has no unknown class
    if (plain != nullptr) {
      EXPECT_EQ(plain->GetKind(), kind);
      EXPECT_EQ(plain->GetId(), 12);
      EXPECT_FALSE(plain->IsNetShadow());
    }
    Actor* shadow = scene_->CreateActor(kind, 12, true);
    const bool shadowRow = (kind & (kGameObjectKinds | AK_LIQUID | AK_VIRTUAL_OBJECT | AK_FIRE_OBJECT | AK_PATH)) != 0;
    EXPECT_EQ(shadow != nullptr, shadowRow);
    if (shadow != nullptr) {
      EXPECT_TRUE(shadow->IsNetShadow());
    }
    delete plain;
    delete shadow;
  }
  EXPECT_EQ(scene_->GetActorCount(), 0);
  // A null creator empties the row. CreateActor and CreateTrigger must then answer null and not
  // call through it.
  RegisterActorClass(AK_TRIGGER, nullptr);
  EXPECT_EQ(scene_->CreateActor(AK_TRIGGER, 1, false), nullptr);
  EXPECT_EQ(scene_->CreateTrigger(), nullptr);
}

TEST_F(SceneFixture, PrototypeTypesPickTheClass) {
  // Types 0, 4 and 6 all give a plain object. The values just outside the range, 7 and -1, build
  // nothing.
  struct Case {
    int type;
    uint32_t kind;  // 0: nothing built
  } cases[] = {{0, AK_OBJECT}, {1, AK_PERSON}, {2, AK_HOUSE}, {3, AK_VEHICLE},
               {4, AK_OBJECT}, {5, AK_OPEN_HOUSE}, {6, AK_OBJECT}, {7, 0}, {-1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Prototype prototype(c.type, "p.zqp");
    scene_->mLastActorId = 100;
    EGenericObject* object = scene_->CreateObjectFromPrototype(&prototype, -1);
    EXPECT_EQ(object != nullptr ? object->GetKind() : 0u, c.kind);
    if (object != nullptr) {
      EXPECT_EQ(object->GetPrototype(), &prototype);
      // The object keeps -1 until it is added; only then does it get an identifier from the
      // counter.
      EXPECT_EQ(object->GetId(), -1);
    }
    EXPECT_EQ(scene_->mLastActorId, 100);  // a negative identifier leaves the counter
    delete object;
  }
  EXPECT_EQ(scene_->CreateObjectFromPrototype(nullptr, 3), nullptr);
  EXPECT_EQ(scene_->AddObjectFromPrototype(nullptr, 3), nullptr);
}

TEST_F(SceneFixture, CreationOperationsAddInTheirRange) {
  EXPECT_EQ(scene_->CreateDecal()->GetKind(), AK_DECAL);
  EXPECT_EQ(scene_->CreateStartEntryPoint()->GetKind(), AK_START_ENTRY_POINT);
  // The decal and the entry point have used 1 and 2, so the counter is at 3 and the high range
  // gives 1,000,003. The next fire object, in the low range, gets 4.
  Actor* fire = scene_->CreateFireObject(true);
  EXPECT_EQ(fire->GetId(), 1000003);
  EXPECT_EQ(scene_->FindFireObject(1000003), fire);
  EXPECT_EQ(scene_->CreateFireObject(false)->GetId(), 4);
}

// --- Finding --------------------------------------------------------------------------------

TEST_F(SceneFixture, FindsByNameEntityAndPointer) {
  Actor* first = Add(Make(AK_PERSON));
  Actor* second = Add(Make(AK_PERSON));
  Actor* path = Add(Make(AK_PATH));
  first->SetName(u"Anna");
  second->SetName(u"anna");
  // The capital letter outside ASCII checks that case is ignored for such letters too, and that
  // the single byte C4 in the narrow string is read as the same letter.
  path->SetName(u"Route \u00C4");
  EXPECT_EQ(scene_->FindPersonByName("ANNA"), first);  // first in identifier order, any case
  EXPECT_EQ(scene_->FindObjectByName("anna"), first);
  EXPECT_EQ(scene_->FindPersonByName("Bert"), nullptr);
  EXPECT_EQ(scene_->FindPersonByName(nullptr), nullptr);
  EXPECT_EQ(scene_->FindVehicleByName("anna"), nullptr);
  EXPECT_EQ(scene_->FindPathByName(u"route \u00E4"), path);
  EXPECT_EQ(scene_->FindPathByCString("ROUTE \xC4"), path);
  EXPECT_EQ(scene_->FindPathByName(nullptr), nullptr);
  EXPECT_EQ(scene_->FindPathByCString(nullptr), nullptr);
  path->SetName(u"");
  // The two look-ups differ only for an empty name: this one takes it as a name like any other,
  // the next one refuses it.
  EXPECT_EQ(scene_->FindPathByName(u""), path);
  EXPECT_EQ(scene_->FindPathByNonEmptyName(u""), nullptr);

  auto* withEntity = static_cast<FakeObject*>(second);
  auto* entity = reinterpret_cast<eng::Entity*>(&log_);  // only compared, never used
  withEntity->mEntity = entity;
  EXPECT_EQ(scene_->FindObjectByEntity(entity), second);
  EXPECT_EQ(scene_->FindObjectByEntity(nullptr), nullptr);
  withEntity->mEntity = nullptr;  // not an entity the object may remove

  EXPECT_EQ(scene_->GetActorId(path), path->GetId());
  // The path has an identifier but is no generic object, so this answers -1, the same as for null.
  EXPECT_EQ(scene_->GetGenericObjectId(path), -1);
  EXPECT_EQ(scene_->GetGenericObjectId(second), second->GetId());
  EXPECT_EQ(scene_->GetActorId(nullptr), -1);
}

TEST_F(SceneFixture, CountsObjectsAndReadySquadVehiclesOfAPrototype) {
  // Lets each vehicle state its energy and whether it is wrecked. The maximum is fixed at 100, so
  // the energies below read as percentages.
  class Vehicle : public FakeObject {
   public:
    Vehicle(Prototype* prototype, float energy, bool wrecked)
        : FakeObject(AK_VEHICLE, prototype), energy_(energy), wrecked_(wrecked) {}
    bool IsWrecked() const override { return wrecked_; }
    float GetEnergy() const override { return energy_; }
    float GetMaxEnergy() const override { return 100.0f; }

   private:
    float energy_;
    bool wrecked_;
  };
  Prototype engine(Prototype::PT_VEHICLE, "mod:Prototypes/Engine.zqp");
  Prototype other(Prototype::PT_VEHICLE, "mod:Prototypes/Other.zqp");
  Add(new Vehicle(&engine, 50.0f, false));   // ready
  Add(new Vehicle(&engine, 10.0f, false));   // exactly a tenth: not ready
  Add(new Vehicle(&engine, 90.0f, true));    // wrecked
  Add(new Vehicle(&other, 90.0f, false));
  auto* civil = new Vehicle(&engine, 90.0f, false);
  civil->civil = true;
  Add(civil);
  // Four vehicles share the prototype, wrecked and civil ones included, and its path matches in
  // any case. Of these only the one at 50 is ready: 10 is not above a tenth of 100, one is wrecked
  // and one is civil.
  EXPECT_EQ(scene_->CountObjectsOfPrototype("MOD:prototypes/engine.zqp"), 4);
  EXPECT_EQ(scene_->CountReadySquadVehicles("mod:Prototypes/Engine.zqp"), 1);
}

// --- Shadow copies --------------------------------------------------------------------------

TEST_F(SceneFixture, ShadowCopiesFollowTheArchiveFormAndAreRebuiltInPlace) {
  Actor* liquid = Add(Make(AK_LIQUID));
  liquid->SetName(u"River");
  liquid->SetBox({1, 2, 3}, {4, 5, 6});
  liquid->Hide();
  scene_->CreateNetShadow(liquid);
  Actor* shadow = liquid->mNetShadow;
  ASSERT_NE(shadow, nullptr);
  EXPECT_TRUE(shadow->IsNetShadow());
  EXPECT_EQ(std::u16string(shadow->GetWideName().GetText()), u"River");
  EXPECT_TRUE(shadow->IsHidden());
  EXPECT_EQ(shadow->GetBoxMax().z, 6.0f);
  EXPECT_FALSE(liquid->mNameChanged);  // ClearChanges ran
  // Both flags are up only while a copy is being made. Left on, they would make later work on
  // actors look like part of loading or copying.
  EXPECT_FALSE(scene_->mMakingShadow || scene_->mLoadingArchive);

  scene_->CreateNetShadow(liquid);  // rebuilt: the registry holds the new copy
  ASSERT_NE(liquid->mNetShadow, nullptr);
  // Checked with ASSERT because the next line dereferences the node. That line compares pointers,
  // since a registry still holding the first copy would keep a deleted one.
  ASSERT_NE(scene_->mNetShadows.Find(liquid->GetId()), nullptr);
  EXPECT_EQ(scene_->mNetShadows.Find(liquid->GetId())->mValue, liquid->mNetShadow);
  EXPECT_EQ(scene_->mNetShadows.GetCount(), 1);

  Actor* trigger = Add(Make(AK_TRIGGER));
  scene_->CreateNetShadow(trigger);  // a kind without shadows
  EXPECT_EQ(trigger->mNetShadow, nullptr);
  EXPECT_FALSE(scene_->mMakingShadow || scene_->mLoadingArchive);

  // Removal without a session still drops the copy (the leak check of the fixture sees it).
  scene_->RemoveActor(liquid);
  EXPECT_EQ(scene_->mNetShadows.GetCount(), 0);
}

TEST_F(SceneFixture, AllShadowsAtMatchStart) {
  Actor* person = Add(Make(AK_PERSON));
  Actor* decal = Add(Make(AK_DECAL));
  Actor* fire = Add(Make(AK_FIRE_OBJECT));
  // The session starts after the actors are added, so they have no shadows yet and
  // CreateAllNetShadows has to make up for it.
  session_.exists = session_.host = session_.multiplayer = true;
  session_.kind = 2;
  scene_->CreateAllNetShadows();
  EXPECT_NE(person->mNetShadow, nullptr);
  EXPECT_EQ(decal->mNetShadow, nullptr);
  EXPECT_NE(fire->mNetShadow, nullptr);
  EXPECT_TRUE(scene_->IsInSyncQueue(person));
  EXPECT_FALSE(scene_->IsInSyncQueue(decal));
  EXPECT_FALSE(scene_->IsInSyncQueue(fire));  // threshold-idle waits for a change
  // The change moves the idle fire object into the queue at once, without waiting for an update.
  fire->MarkChanged();
  EXPECT_TRUE(scene_->IsInSyncQueue(fire));
}

// --- Lists, grid, camera, lifetime ------------------------------------------------------------

TEST(SceneActorList, GrowsPastItsReservedSizeAndKeepsNoOrder) {
  ActorList list;
  // Only the addresses matter: the list never touches its entries.
  std::vector<char> storage(ActorList::kReserved + 10);
  std::vector<Actor*> actors;
  for (char& slot : storage) actors.push_back(reinterpret_cast<Actor*>(&slot));
  for (Actor* actor : actors) list.Add(actor);
  EXPECT_EQ(list.GetCount(), ActorList::kReserved + 10);
  EXPECT_TRUE(list.Contains(actors.back()));
  EXPECT_TRUE(list.Remove(actors[0]));
  EXPECT_EQ(list.Get(0), actors.back());  // the last entry moved into the gap
  EXPECT_FALSE(list.Contains(actors[0]));
  EXPECT_FALSE(list.Remove(actors[0]));
  // Add answers the index of the new entry. The removal left kReserved + 9 entries, so the entry
  // added again lands at that index.
  EXPECT_EQ(list.Add(actors[0]), ActorList::kReserved + 9);
  list.Clear();
  EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(SceneFixture, DestroyedActorLeavesTheSceneGrid) {
  // Never added to the scene, so no RemoveActor is involved: destroying the actor must by itself
  // take it out of the grid, or the cells would keep a dangling pointer.
  auto* loose = new FakeActor(AK_DECAL);
  loose->SetBox({100, 100, 0}, {300, 300, 10});
  scene_->mGrid.AddObject(loose);
  ASSERT_TRUE(scene_->mGrid.ContainsObject(loose));
  const Actor* address = loose;
  delete loose;
  EXPECT_FALSE(scene_->mGrid.ContainsObject(address));
}

TEST_F(SceneFixture, SceneCameraStartsAtTheCameraStart) {
  ESceneCamera* camera = scene_->mCamera;
  ASSERT_NE(camera, nullptr);
  EXPECT_STREQ(camera->GetName().GetText(), "SceneCamera");
  EXPECT_EQ(camera->GetPosition().z, 1800.0f);
  EXPECT_EQ(camera->GetOrientation().x, 90.0f);
  EXPECT_EQ(camera->GetOrientation().y, 50.0f);
  // A taken name still gives a new camera, but the name keeps finding the first one.
  ESceneCamera* named = CameraRegistry::CreateCamera("UnitTestCamera");
  ESceneCamera* again = CameraRegistry::CreateCamera("unittestcamera");
  EXPECT_NE(again, named);
  EXPECT_EQ(CameraRegistry::FindCamera("UNITTESTCAMERA"), named);
}

TEST_F(SceneFixture, ConstructionAndDestructionFollowTheirOrder) {
  EXPECT_EQ(EScene::Get(), scene_.get());
  EXPECT_EQ(scene_->mDefaultMessageList, "Default");
  EXPECT_EQ(scene_->mTerrainWidth, 513);
  // The last cell of the 513 x 513 map, so the fill must have reached the end.
  EXPECT_EQ(scene_->mHeights[513 * 513 - 1], 20000);
  EXPECT_EQ(scene_->mFlowDirection.x, 1.0f);
  EXPECT_EQ(scene_->mCameraStartAngles.y, 50.0f);
  // Left registered on purpose of the next step: destroying the scene must delete the actors it
  // still owns.
  Add(Make(AK_PERSON));
  scene_.reset();
  EXPECT_EQ(EScene::Get(), nullptr);
  EXPECT_EQ(LiveActors(), 0);
  const std::vector<std::string> expected = {
      "Scene: create", "Scene: lighting and terrain texture streamer", "Scene: camera \"SceneCamera\"",
      "Scene: ambient sounds", "Scene: actor lists and vehicle numbers", "Scene: height map 513 x 513", "Scene: weather", "Scene: created",
      "Scene: destroy", "Scene: terrain texture streamer and lighting deleted", "Scene: height map freed",
      "Scene: cleared", "Scene: vehicle number lists freed", "Scene: destroyed"};
  std::vector<std::string> seen;
  // The console also receives other lines. rfind with position 0 matches only at the start of a
  // line, so just those beginning with the prefix are compared, eight from construction and six
  // from destruction.
  for (const std::string& line : console_.logLines)
    if (line.rfind("Scene:", 0) == 0) seen.push_back(line);
  EXPECT_EQ(seen, expected);
}

}  // namespace
