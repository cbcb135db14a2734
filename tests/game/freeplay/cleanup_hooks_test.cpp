// The freeplay controller's clean-up hooks on a scene built in code: which marker each hook
// makes for what and with which arguments, the civil-car names, one restore marker per object
// and none for what is going to be removed, nothing on a multiplayer client, a squad death
// scored on the host, and the getaway car caught by the police helicopter with its gangsters
// taking the nearest escape path.
#include <gtest/gtest.h>

#include <functional>
#include <type_traits>
#include <string>
#include <vector>

#include "game/actions/small_actions.h"
#include "game/freeplay/destruction_marker.h"
#include "game/freeplay/destruction_marker_queue.h"
#include "game/freeplay/destruction_marker_types.h"
#include "game/objects/object.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_manager.h"
#include "game/scene/session_kind.h"
#include "game/session/mp_player_info.h"
#include "game/vehicles/function_getaway.h"
#include "game/vehicles/vehicle_function.h"
#include "tests/game/freeplay/crime_scene.h"

namespace {

// Calls the controller's hooks directly on objects placed by hand and reads the result back from
// the controller's marker queue, without running the game in between. The objects come from small
// builders that set just what the hooks decide by: the name, the lights, the function type and the
// place. The queue is turned into a list of strings, so one comparison checks the number, type,
// object and order of the markers together. Tests that go through a table either empty the queue
// between cases or, where the session or the score matters too, rebuild the whole scene.
class CleanupHooks : public fptest::CrimeScene {
 protected:
  // The base has to run first, because it provides the controller on which the markers are then
  // switched on. Some tests call TearDown and SetUp themselves between cases, so the pair must
  // work more than once within a test.
  void SetUp() override {
    fptest::CrimeScene::SetUp();
    controller->EnableDestructionMarkers();
  }
  // The prototypes go last, after the scene whose objects may point to them. This runs after each
  // test, including those that never call Create themselves.
  void TearDown() override {
    fptest::CrimeScene::TearDown();
    PrototypeManager::Destroy();
  }
  EDestructionMarkerQueue& Queue() { return controller->GetDestructionMarkers(); }
  // Puts a plain object on the ground (z = 0) and enters it in both the scene and the finder. The
  // name is more than a label: hooks tell a molotov, a grenade or a stone from an ordinary object
  // by it.
  EGenericObject* Thing(const char16_t* name, float x, float y) {
    auto* object = static_cast<EGenericObject*>(scene->AddActor(new EGenericObject(AK_OBJECT), false));
    object->mPosition = {x, y, 0.0f};
    object->SetName(BLWString(name));
    finder->AddObject(object);
    return object;
  }
  // A car with its lights on (one that drives about).
  EVehicle* MovingCar(const char16_t* name, float x, float y) {
    EVehicle* car = Car(name, x, y);
    // The lights are what tells the two sorts of car apart here: a wreck with lights on is cleared
    // away (type 3), while one straight from Car() counts as parked and is put back (type 5).
    car->SetLightsDisabled(false);
    return car;
  }
  EVehicle* Getaway(float x, float y) {
    EVehicle* car = Car(u"getaway", x, y);
    // The function type makes it a getaway car. The two seats are needed by the tests that put a
    // gangster inside with AddPassenger.
    car->SetFunctionType(VT_GETAWAY_CAR);
    car->SetPassengerCapacity(2, true);
    return car;
  }
  // "TYPE ID" of each queued marker, oldest first.
  std::vector<std::string> Markers() {
    // A hut that was moved and then burnt out reads as {"5 ID", "4 ID"} with the hut's id, so a
    // marker too many, a missing one or a swapped order all fail the comparison.
    std::vector<std::string> list;
    for (int i = 0; i < Queue().GetCount(); ++i)
      list.push_back(std::to_string(Queue().Get(i)->GetType()) + " " + std::to_string(Queue().Get(i)->GetObjectId()));
    return list;
  }
  static std::string Marker(int32_t type, const EGenericObject* object) {
    // Null gives the id -1, which is what a marker carries when it no longer refers to an object,
    // as for a parked car that was carried off: "5 -1".
    return std::to_string(type) + " " + std::to_string(object != nullptr ? object->GetId() : -1);
  }
  // Every hook once, each with an object that would get a marker alone.
  void CallEveryHook(EPerson* gangster, EVehicle* helicopter, EVehicle* getaway) {
    // Each one-object hook gets an object of its own. With a shared one, the rule of one marker
    // per object could keep a hook silent and hide that it ignores the session.
    EGenericObject* tree = Thing(u"tree", 100, 100);
    controller->OnTreeChopped(tree, eng::Vec4{100.0f, 100.0f, 0.0f, 1.0f}, eng::Mat3());
    controller->OnTreeFallen(Thing(u"log", 120, 100));
    controller->OnObjectPlaced(Thing(u"stretcher", 140, 100));
    controller->OnPersonDied(Civilian(160, 100));
    controller->OnVehicleWrecked(Car(u"ccar01", 180, 100));
    controller->OnCarLifted(Car(u"parked", 200, 100));
    controller->OnObjectBurnedDown(House(u"house", 220, 100));
    controller->OnLoadedUp(Car(u"parked2", 240, 100));
    controller->OnPhysicsObjectWoken(Thing(u"crate", 260, 100));
    controller->OnPulled(Thing(u"barrel", 280, 100));
    controller->OnLiftedWithCrane(Thing(u"beam", 300, 100));
    // These two need the caller's set-up: a helicopter of the pursuer type, a getaway car with the
    // gangster inside and an escape path, or they would do nothing in any session.
    controller->OnHeliFollow(helicopter, getaway);
    controller->OnGangsterLeftCar(gangster, getaway);
  }
};

// ---------------------------------------------------------------------------------------------
// Which marker for what

TEST_F(CleanupHooks, EachHookMakesItsMarkerForWhatItWasToldOf) {
  // The test's own class: its lambdas reach the fixture's members through it.
  using Self = std::remove_reference_t<decltype(*this)>;
  // The object is made inside the call and not in the table, so that it comes into being only
  // after the queue was emptied for its case. The lambdas capture nothing and therefore get the
  // fixture as an argument.
  struct Case {
    const char* what;
    // Makes the object and calls the hook; answers the object the marker is expected for (null:
    // no marker at all).
    std::function<EGenericObject*(Self&)> call;
    // The number GetType() answers for the expected marker. A negative value means that the queue
    // must stay empty, and the loop then ignores the returned object.
    int32_t type;
    // True where the marker must hold the id -1 in place of the object's own id.
    bool forgetsObject = false;
  };
  using T = Self;
  // The types used: 0 sets a felled tree up again, 1 is for a body, 2 clears away an object that
  // was added, 3 clears away a wreck, 4 undoes a fire and 5 puts an object back where it stood.
  // Cases that differ in one property stand next to each other, so a failing pair points at the
  // condition that broke.
  const Case cases[] = {
      {"a felled tree", [](T& t) { EGenericObject* tree = t.Thing(u"tree", 0, 0);
         t.controller->OnTreeChopped(tree, eng::Vec4{10.0f, 20.0f, 0.0f, 1.0f}, eng::Mat3()); return tree; }, 0},
      {"the log the tree left", [](T& t) { EGenericObject* log = t.Thing(u"log", 0, 0);
         t.controller->OnTreeFallen(log); return log; }, 2},
      {"a stretcher set down", [](T& t) { EGenericObject* s = t.Thing(u"stretcher", 0, 0);
         t.controller->OnObjectPlaced(s); return s; }, 2},
      {"a dead person", [](T& t) { EPerson* p = t.Civilian(0, 0); t.controller->OnPersonDied(p); return p; }, 1},
      {"a wrecked civil car", [](T& t) { EVehicle* c = t.Car(u"CCAR07", 0, 0);
         // The lights are off as on a parked car, which would mean type 5. The civil name comes
         // first and gives 3, and its capitals show that case does not count.
         t.controller->OnVehicleWrecked(c); return c; }, 3},
      {"a wrecked getaway car with its lights off", [](T& t) { EVehicle* c = t.Getaway(0, 0);
         // The same for the function type: a getaway car is cleared away even with its lights off,
         // though its name is not a civil one.
         c->SetLightsDisabled(true); t.controller->OnVehicleWrecked(c); return c; }, 3},
      {"a wrecked parked car", [](T& t) { EVehicle* c = t.Car(u"parked", 0, 0);
         t.controller->OnVehicleWrecked(c); return c; }, 5},
      {"a wrecked car that drove about", [](T& t) { EVehicle* c = t.MovingCar(u"moving", 0, 0);
         t.controller->OnVehicleWrecked(c); return c; }, 3},
      {"a wrecked contamination vehicle", [](T& t) { EVehicle* c = t.Car(u"Vehicle_Contam", 0, 0);
         t.controller->OnVehicleWrecked(c); return static_cast<EGenericObject*>(nullptr); }, -1},
      {"a parked car carried off", [](T& t) { EVehicle* c = t.Car(u"parked", 0, 0);
         // The marker lets go of the car and keeps its name and kind, from which it can be made
         // anew. Hence the id -1, while the name is still checked below.
         t.controller->OnCarLifted(c); return c; }, 5, true},
      {"a car that drove about carried off", [](T& t) { EVehicle* c = t.MovingCar(u"moving", 0, 0);
         t.controller->OnCarLifted(c); return static_cast<EGenericObject*>(nullptr); }, -1},
      {"a house burnt out", [](T& t) { EOpenHouse* h = t.House(u"house", 0, 0);
         t.controller->OnObjectBurnedDown(h); return h; }, 4},
      {"an intact parked car loaded up", [](T& t) { EVehicle* c = t.Car(u"parked", 0, 0);
         t.controller->OnLoadedUp(c); return c; }, 5},
      {"a burnt parked car loaded up", [](T& t) { EVehicle* c = t.Car(u"parked", 0, 0); c->mObjectState = 4;
         // State 4 is the burnt state. Together with the case before, it shows that a parked car
         // is put back after loading only if it was intact.
         t.controller->OnLoadedUp(c); return static_cast<EGenericObject*>(nullptr); }, -1},
      {"a car that drove about loaded up", [](T& t) { EVehicle* c = t.MovingCar(u"moving", 0, 0);
         t.controller->OnLoadedUp(c); return static_cast<EGenericObject*>(nullptr); }, -1},
      {"a civil car loaded up", [](T& t) { EVehicle* c = t.Car(u"xccar3", 0, 0);
         t.controller->OnLoadedUp(c); return static_cast<EGenericObject*>(nullptr); }, -1},
      {"a plain object loaded up", [](T& t) { EGenericObject* o = t.Thing(u"container", 0, 0);
         // The conditions on lights, state and civil name concern vehicles only, so a container
         // loaded up simply gets its restore marker.
         t.controller->OnLoadedUp(o); return o; }, 5},
      {"a crate set moving", [](T& t) { EGenericObject* o = t.Thing(u"crate", 0, 0);
         t.controller->OnPhysicsObjectWoken(o); return o; }, 5},
      {"a molotov set moving", [](T& t) { t.controller->OnPhysicsObjectWoken(t.Thing(u"molotov", 0, 0));
         return static_cast<EGenericObject*>(nullptr); }, -1},
      {"a grenade set moving", [](T& t) { t.controller->OnPhysicsObjectWoken(t.Thing(u"Grenade", 0, 0));
         return static_cast<EGenericObject*>(nullptr); }, -1},
      {"a stone set moving", [](T& t) { t.controller->OnPhysicsObjectWoken(t.Thing(u"STONE", 0, 0));
         return static_cast<EGenericObject*>(nullptr); }, -1},
      {"a stone thrower's pile of stones set moving", [](T& t) { EGenericObject* o = t.Thing(u"stones", 0, 0);
         // The whole name is compared, not its beginning: "stone" is left out, "stones" is one
         // letter longer and gets its marker.
         t.controller->OnPhysicsObjectWoken(o); return o; }, 5},
      {"a civil car set moving", [](T& t) { t.controller->OnPhysicsObjectWoken(t.Car(u"ccar1", 0, 0));
         return static_cast<EGenericObject*>(nullptr); }, -1},
      {"a civil car pulled", [](T& t) { EVehicle* c = t.Car(u"ccar1", 0, 0);
         // The same car gets no marker when physics sets it moving, but does when it is pulled:
         // the exception for civil cars belongs to the single hook, not to all restoring hooks.
         // Getaway cars differ likewise between pulling and the crane.
         t.controller->OnPulled(c); return c; }, 5},
      {"a getaway car pulled", [](T& t) { EVehicle* c = t.Getaway(0, 0); t.controller->OnPulled(c); return c; }, 5},
      {"a beam lifted by the crane", [](T& t) { EGenericObject* o = t.Thing(u"beam", 0, 0);
         t.controller->OnLiftedWithCrane(o); return o; }, 5},
      {"a getaway car lifted by the crane", [](T& t) { t.controller->OnLiftedWithCrane(t.Getaway(0, 0));
         return static_cast<EGenericObject*>(nullptr); }, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the queue is emptied. The objects of earlier cases stay in the scene at the same spot,
    // which does no harm because each hook is told its object.
    controller->DeleteDestructionMarkers();
    EGenericObject* object = c.call(*this);
    if (c.type < 0) {
      EXPECT_TRUE(Markers().empty()) << ::testing::PrintToString(Markers());
      continue;
    }
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(Markers(), (std::vector<std::string>{Marker(c.type, c.forgetsObject ? nullptr : object)}));
    // The comparison above does not stop the test, so this keeps Get(0) away from an empty queue
    // and lets the remaining cases run.
    if (Queue().GetCount() != 1) continue;
    EDestructionMarker* marker = Queue().Get(0);
    // The position must come from the matrix and vector handed to the hook: the tree object itself
    // stands at 0, 0, so a marker that read the object would show 0 instead of 10 and 20.
    if (c.type == EDestructionMarkerChoppedTree::kType) {
      EXPECT_FLOAT_EQ(marker->GetPosition().x, 10.0f) << "where the tree stood";
      EXPECT_FLOAT_EQ(marker->GetPosition().y, 20.0f);
    }
    if (auto* wreck = dynamic_cast<EDestructionMarkerDeleteWreck*>(marker)) {
      EXPECT_FALSE(wreck->GetKeepWhenEnclosed());
    }
    // The class of the marker, not the table, selects this check, so it covers each hook that
    // makes a restore marker. The carried-off car is still in the scene here, which is why its
    // name can be read.
    if (auto* restore = dynamic_cast<EDestructionMarkerRestorePosition*>(marker)) {
      EXPECT_EQ(restore->GetObjectName(), object->GetName()) << "made anew under its name";
      EXPECT_EQ(restore->GetKindStored(), static_cast<int32_t>(object->GetKind()));
    }
  }
}

// The contamination vehicle's wreck lets its gas out, 50 units above it, and gets no marker.
TEST_F(CleanupHooks, AWreckedContaminationVehicleReleasesItsGasInPlaceOfAMarker) {
  // The cloud is an object made from a prototype, so the class and the prototype must be there
  // before the hook is called.
  EObject::RegisterClass();
  PrototypeManager* prototypes = PrototypeManager::Create();
  ASSERT_NE(prototypes->CreatePrototype(0, BLWString(u"Particles"), BLWString(u"mod:Prototypes/Objects/Particles/gas01.zqp")),
            nullptr);
  EVehicle* vehicle = Car(u"vehicle_contam", 300, 400);
  // Counted after the vehicle was added, so that the difference of one is the cloud alone.
  const int before = scene->mGenericObjects.GetCount();
  controller->OnVehicleWrecked(vehicle);
  EXPECT_EQ(scene->mGenericObjects.GetCount(), before + 1) << "the gas cloud";
  EGenericObject* cloud = nullptr;
  for (auto* node = scene->mGenericObjects.First(); node != nullptr; node = scene->mGenericObjects.Next(node)) {
    auto* object = static_cast<EGenericObject*>(node->mValue);
    // The cloud is recognised by having a prototype, which objects built directly in code lack.
    if (object->GetPrototype() != nullptr && object != vehicle) cloud = object;
  }
  ASSERT_NE(cloud, nullptr);
  EXPECT_FLOAT_EQ(cloud->mPosition.z, vehicle->mPosition.z + 50.0f);
  EXPECT_TRUE(Markers().empty());
}

TEST_F(CleanupHooks, CivilCarNamesHoldCcarFromCharacterZeroOneThreeOrFour) {
  struct Case {
    const char* name;
    bool civil;
  };
  // "xxccar" has the four letters at position 2 and "xxxxxccar" at 5, so both are refused, while
  // 0, 1, 3 and 4 are accepted. "cca" and "xxxcca" end before four letters fit, and the empty name
  // must be answered too.
  const Case cases[] = {
      {"ccar1", true},     {"CCar", true},       {"xccar", true},    {"xxxccar", true}, {"xxxxccar", true},
      {"xxxxCCAR12", true}, {"xxccar", false},   {"xxxxxccar", false}, {"cca", false}, {"xxxcca", false},
      {"", false},         {"car01", false},     {"ccbr", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EFreeplay::IsCivilCarName(BLString(c.name)), c.civil);
  }
  // Only vehicles are civil cars.
  EXPECT_FALSE(EFreeplay::IsCivilCar(*Thing(u"ccar1", 0, 0)));
  EXPECT_TRUE(EFreeplay::IsCivilCar(*Car(u"ccar1", 0, 0)));
}

// ---------------------------------------------------------------------------------------------
// One marker per object

TEST_F(CleanupHooks, AnObjectMovedAgainOrGoingToBeRemovedGetsNoSecondMarker) {
  // Pushed twice, then lifted by the crane: it goes back once.
  EGenericObject* crate = Thing(u"crate", 0, 0);
  controller->OnPulled(crate);
  // Moved between the two pushes on purpose: a marker replaced or updated by the second call would
  // hold x = 300 instead of 0.
  crate->mPosition = {300.0f, 0.0f, 0.0f};
  controller->OnPulled(crate);
  controller->OnLiftedWithCrane(crate);
  EXPECT_EQ(Markers(), (std::vector<std::string>{Marker(5, crate)}));
  auto* restore = static_cast<EDestructionMarkerRestorePosition*>(Queue().Get(0));
  EXPECT_FLOAT_EQ(restore->GetPosition().x, 0.0f) << "back to where it stood first";

  // A log waiting to be cleared away burns out: no unburn marker, and no restore marker when it
  // is pushed.
  controller->DeleteDestructionMarkers();
  EGenericObject* log = Thing(u"log", 100, 0);
  // This has to come first. Its removing marker is what keeps the two following hooks silent; in
  // another order they would leave markers of their own.
  controller->OnTreeFallen(log);
  controller->OnObjectBurnedDown(log);
  controller->OnPulled(log);
  EXPECT_EQ(Markers(), (std::vector<std::string>{Marker(2, log)}));

  // A moved object that burns out is unburnt too: a restore marker removes nothing.
  controller->DeleteDestructionMarkers();
  EGenericObject* hut = Thing(u"hut", 200, 0);
  // Contrast with the log: the restore marker leaves the object in being, so the fire still has to
  // be undone and both markers are queued, in the order of the calls.
  controller->OnPhysicsObjectWoken(hut);
  controller->OnObjectBurnedDown(hut);
  EXPECT_EQ(Markers(), (std::vector<std::string>{Marker(5, hut), Marker(4, hut)}));

  // The queue's questions, for each kind of marker that is there.
  EXPECT_TRUE(Queue().HasRestoringOrRemovingMarker(hut->GetId()));
  EXPECT_FALSE(Queue().HasRemovingMarker(hut->GetId()));
  EXPECT_FALSE(Queue().HasRestoringOrRemovingMarker(log->GetId()));
  EXPECT_FALSE(Queue().HasRemovingMarker(-1));
}

// ---------------------------------------------------------------------------------------------
// Sessions

TEST_F(CleanupHooks, OnAMultiplayerClientNoHookChangesAnything) {
  // Everything below is arranged so that the catch would succeed outside a client session: right
  // helicopter, gangster aboard, escape path near. What stays unchanged is therefore due to the
  // session alone.
  game->SetSessionKindValue(session_kind::kClientMatch);
  ASSERT_TRUE(IsClientSession(GetSceneGameSession()));
  EVehicle* helicopter = Car(u"phc", 0, 500);
  helicopter->SetFunctionType(EFreeplay::kPursuerFunctionType);
  EVehicle* getaway = Getaway(0, 0);
  EPerson* gangster = Person(PRT_GANGSTER, &gangsterModel, 0, 0);
  ASSERT_TRUE(getaway->AddPassenger(gangster));
  // The waiting actions are witnesses: a catch would take them away and bring the counts from 1 to
  // 0.
  helicopter->PushAction<EActionWait>(APM_APPEND, 50.0f);
  getaway->PushAction<EActionWait>(APM_APPEND, 50.0f);
  Path("escapepath01", 0, 200, 500, 200);
  CallEveryHook(gangster, helicopter, getaway);
  EXPECT_TRUE(Markers().empty()) << ::testing::PrintToString(Markers());
  EXPECT_TRUE(gangster->mEscapePath.IsEmpty());
  EXPECT_EQ(helicopter->GetActionCount(), 1);
  EXPECT_EQ(getaway->GetActionCount(), 1);
  EXPECT_EQ(getaway->GetPassengerCount(), 1);
  EXPECT_TRUE(controller->RecordPersonDeath(Civilian(0, 0))) << "a client answers true";
  // The session is asked before the person, so even null is answered with true here, whereas the
  // same call gives false outside a client session.
  EXPECT_TRUE(controller->RecordPersonDeath(nullptr));
  EXPECT_TRUE(Markers().empty());
}

TEST_F(CleanupHooks, OnAHostASquadDeathIsScoredOnceToItsOwner) {
  struct Case {
    const char* what;
    int session;
    int32_t role;
    int owner;
    // What RecordPersonDeath returns. It is not the same as scored: a civilian's death on the host
    // is answered with true but counts for nobody.
    bool answer;
    bool scored;
  };
  const Case cases[] = {
      {"a squad member on the host", session_kind::kHostMatch, PRT_SQUAD, 1, true, true},
      {"a civilian on the host", session_kind::kHostMatch, PRT_CIVILIAN, 1, true, false},
      {"a squad member of a slot outside the players", session_kind::kHostMatch, PRT_SQUAD, 7, false, false},
      {"a squad member of a negative slot", session_kind::kHostMatch, PRT_SQUAD, -3, false, false},
      {"a squad member alone", session_kind::kSinglePlayer, PRT_SQUAD, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new scene for each case, so that the counters start from zero and the queue is empty. The
    // test framework's own SetUp and TearDown around the test keep the calls in pairs.
    TearDown();
    SetUp();
    game->SetSessionKindValue(c.session);
    EPerson* person = Person(c.role, &squadModel, 0, 0);
    person->SetPlayer(c.owner);
    EXPECT_EQ(controller->RecordPersonDeath(person), c.answer);
    // Every death is marked; the score goes to the owner's record only.
    EXPECT_EQ(Markers(), (std::vector<std::string>{Marker(1, person)}));
    // All four records are read, not just the owner's, so a point given to the wrong player shows
    // as well.
    for (int slot = 0; slot < 4; ++slot) {
      const MPPlayerInfo* record = game->GetPlayer(slot);
      ASSERT_NE(record, nullptr);
      EXPECT_EQ(record->GetCounter(SceneGameSession::ECS_SQUAD_DEAD), c.scored && slot == c.owner ? 1 : 0) << slot;
    }
    // A death told twice leaves one marker on the body.
    controller->RecordPersonDeath(person);
    EXPECT_EQ(Markers(), (std::vector<std::string>{Marker(1, person)}));
  }
  EXPECT_FALSE(controller->RecordPersonDeath(nullptr)) << "without a person";
}

// ---------------------------------------------------------------------------------------------
// The getaway car

TEST_F(CleanupHooks, APoliceHelicopterCatchingAGetawayCarStopsBothAndTheGangstersGetOut) {
  struct Case {
    const char* what;
    int32_t pursuerType;
    bool getaway;
    bool caught;
  };
  // One condition is changed at a time: first both hold, then the pursuer has another function
  // type, then the pursued car is no getaway car. Either change alone must leave both vehicles as
  // they were.
  const Case cases[] = {
      {"the police helicopter and a getaway car", EFreeplay::kPursuerFunctionType, true, true},
      {"another pursuer", 1, true, false},
      {"an ordinary car pursued", EFreeplay::kPursuerFunctionType, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    EVehicle* helicopter = Car(u"phc", 0, 500);
    helicopter->SetFunctionType(c.pursuerType);
    EVehicle* car = c.getaway ? Getaway(0, 0) : MovingCar(u"car", 0, 0);
    // The ordinary car needs seats too, or the gangster could not be put in and the case would
    // stop before the hook.
    car->SetPassengerCapacity(2, true);
    EPerson* gangster = Person(PRT_GANGSTER, &gangsterModel, 0, 0);
    ASSERT_TRUE(car->AddPassenger(gangster));
    // Needed before the hook: without an escape path the gangster gets none and the car stays
    // unmarked.
    Path("escapepath01", 0, 200, 500, 200);
    helicopter->PushAction<EActionWait>(APM_APPEND, 50.0f);
    car->PushAction<EActionWait>(APM_APPEND, 50.0f);
    controller->OnHeliFollow(helicopter, car);
    EXPECT_EQ(helicopter->GetActionCount(), c.caught ? 0 : 1);
    EXPECT_EQ(car->GetActionCount(), c.caught ? 0 : 1);
    const EAction* leaving = gangster->GetCurrentAction();
    // A gangster who was not told to leave may have no action at all, so null is tested before the
    // name is read.
    EXPECT_EQ(leaving != nullptr && std::string(leaving->GetName()) == "EActionLeaveCar", c.caught);
    // The leaving gangster takes the escape path and the car is to be cleared away.
    EXPECT_EQ(gangster->mEscapePath == BLWString(u"escapepath01"), c.caught);
    // The marker is for the car only, and it is already there when the hook returns, before the
    // leaving action has run.
    EXPECT_EQ(Markers(), c.caught ? std::vector<std::string>{Marker(3, car)} : std::vector<std::string>{});
  }
}

TEST_F(CleanupHooks, AGangsterOutOfTheGetawayCarTakesTheNearestEscapePathAndTheCarIsMarkedOnce) {
  EVehicle* car = Getaway(0, 0);
  Path("EscapePath_far", 0, 3000, 500, 3000);
  Path("escapepath_near", 0, 400, 500, 400);
  // At y = 50 this is nearer to the car than the escape path at 400, so it would win if the name
  // were not looked at. The path at 3000 then shows that distance decides among the escape paths.
  Path("street", 0, 50, 500, 50);
  EPerson* gangster = Person(PRT_GANGSTER, &gangsterModel, 0, 0);
  controller->OnGangsterLeftCar(gangster, car);
  EXPECT_EQ(gangster->mEscapePath, BLWString(u"escapepath_near")) << "the nearest of the escape paths";
  EXPECT_EQ(Markers(), (std::vector<std::string>{Marker(3, car)}));

  // A second gangster keeps his own path, and the car is not marked again.
  EPerson* second = Person(PRT_GANGSTER, &gangsterModel, 0, 0);
  // A path already set must survive. Choosing again would give "escapepath_near" in its place.
  second->mEscapePath = BLWString(u"home");
  controller->OnGangsterLeftCar(second, car);
  EXPECT_EQ(second->mEscapePath, BLWString(u"home"));
  EXPECT_EQ(Markers(), (std::vector<std::string>{Marker(3, car)}));

  // Not a gangster: nothing at all.
  controller->DeleteDestructionMarkers();
  EPerson* civilian = Civilian(0, 0);
  controller->OnGangsterLeftCar(civilian, car);
  EXPECT_TRUE(civilian->mEscapePath.IsEmpty());
  EXPECT_TRUE(Markers().empty());
  // Without a car the gangster still gets his path.
  EPerson* third = Person(PRT_GANGSTER, &gangsterModel, 0, 0);
  // The path and the marker are separate results: the null car rules out only the marker.
  controller->OnGangsterLeftCar(third, nullptr);
  EXPECT_EQ(third->mEscapePath, BLWString(u"escapepath_near"));
  EXPECT_TRUE(Markers().empty());
}

// The reverse of the case with a null car: here the car is present, but the failed search for a
// path ends the hook before the car is marked.
TEST_F(CleanupHooks, WithoutAnEscapePathTheGangsterIsLeftAsHeIsAndTheCarUnmarked) {
  EVehicle* car = Getaway(0, 0);
  Path("street", 0, 50, 500, 50);
  EPerson* gangster = Person(PRT_GANGSTER, &gangsterModel, 0, 0);
  controller->OnGangsterLeftCar(gangster, car);
  EXPECT_TRUE(gangster->mEscapePath.IsEmpty());
  // The text is looked for as the controller logs it, so its spelling has to follow the message
  // there.
  EXPECT_TRUE(Logged("?OnGangsterLeaveGetwayCar: No nearest path found."));
  EXPECT_TRUE(Markers().empty());
}

// Null objects are accepted everywhere and change nothing.
TEST_F(CleanupHooks, EveryHookAcceptsAMissingObject) {
  controller->OnTreeChopped(nullptr, eng::Vec4{0.0f, 0.0f, 0.0f, 1.0f}, eng::Mat3());
  controller->OnTreeFallen(nullptr);
  controller->OnObjectPlaced(nullptr);
  controller->OnPersonDied(nullptr);
  controller->OnVehicleWrecked(nullptr);
  controller->OnCarLifted(nullptr);
  controller->OnObjectBurnedDown(nullptr);
  controller->OnLoadedUp(nullptr);
  controller->OnPhysicsObjectWoken(nullptr);
  controller->OnPulled(nullptr);
  controller->OnLiftedWithCrane(nullptr);
  controller->OnHeliFollow(nullptr, nullptr);
  // Hooks with two arguments are tried with one of them missing as well, since a check of only the
  // first would let the second through. In the next call a real getaway car stays unmarked because
  // there is no gangster.
  controller->OnHeliFollow(Car(u"phc", 0, 0), nullptr);
  controller->OnGangsterLeftCar(nullptr, Getaway(0, 0));
  EXPECT_TRUE(Markers().empty());
}

}  // namespace
