// The crew of a squad vehicle at mission start: its catalogue unit (by its prototype file, else
// by the unit its prototype names), the "_upgraded2" fallback of missing
// prototype files, the device check of the catalogue's file names, seats, equipment priority,
// the rescue dog, the drones, the mission's two hooks; and the entry of a vehicle from its start
// entry point after the map was loaded.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/actions/action.h"
#include "game/actors/start_entry_point.h"
#include "game/objects/prototype_child.h"
#include "tests/vehicles/vehicle_world.h"

namespace {

using vehicleworld::MakeVehiclePrototype;
using vehicleworld::VehicleTraits;

// Prototypes by file name; records what was asked for.
class VehicleCrewsLookup : public PrototypeLookup {
 public:
  // The name is recorded before the search, so a request that finds nothing also appears in
  // `asked`. A miss returns null, which is how a test plays a prototype file that does not exist.
  // The returned pointer stays owned by the map.
  Prototype* GetPrototype(const BLWString& fileName) override {
    const std::string name = fileName.ToNarrow().GetText();
    asked.push_back(name);
    auto found = prototypes.find(name);
    return found != prototypes.end() ? found->second.get() : nullptr;
  }
  std::map<std::string, std::unique_ptr<Prototype>> prototypes;
  std::vector<std::string> asked;
};

// The unit catalogue: vehicle units with their crews, personnel units with their prototypes.
class CrewSession : public vehicleworld::Session {
 public:
  // A file that is not in the map returns false and leaves `unitName` as it was, so a caller must
  // look at the result before it uses the name.
  bool FindVehicleUnitOfPrototype(const BLWString& prototypeFile, BLString& unitName) const override {
    auto found = unitsByFile.find(prototypeFile.ToNarrow().GetText());
    if (found == unitsByFile.end()) return false;
    unitName = BLString(found->second.c_str());
    return true;
  }
  // Names are appended to `crew` without clearing it first. A unit that is listed with no members
  // still returns true, which is different from a unit that is not in the map.
  bool GetVehicleUnitCrew(const BLString& unitName, std::vector<BLString>& crew) const override {
    auto found = crews.find(unitName.GetText());
    if (found == crews.end()) return false;
    for (const std::string& name : found->second) crew.emplace_back(name.c_str());
    return true;
  }
  // The file name is handed on exactly as the test wrote it, whatever device or path it names. A
  // refusal of such a name therefore has to happen between this answer and the prototype lookup.
  bool GetPersonnelPrototype(const BLString& unitName, BLWString& fileName) const override {
    auto found = personnel.find(unitName.GetText());
    if (found == personnel.end()) return false;
    fileName = BLString(found->second.c_str()).ToWide();
    return true;
  }
  bool IsMultiplayerSession() const override { return multiplayerGame; }
  bool IsFreeplayStyle() const override { return freeplay; }
  std::map<std::string, std::string> unitsByFile;  // the units that order these prototype files
  // The order of the names is the order in which the members take their seats, and a name that is
  // listed twice makes two persons.
  std::map<std::string, std::vector<std::string>> crews;
  std::map<std::string, std::string> personnel;
  bool multiplayerGame = false;
};

// Records the crew hooks; may drop the last name of the list.
class CrewMission : public vehicleworld::Mission {
 public:
  // The size is recorded before the last name is dropped, so the call tells the length of the full
  // list. The vehicle spawns from the same vector, and so a name removed here never becomes a
  // person: of two names, one passenger is left.
  void OnVehicleCreated(EGenericObject* vehicle, std::vector<BLString>& crew) override {
    calls.push_back("vehicle:" + std::to_string(vehicle->GetId()) + ":" + std::to_string(crew.size()));
    if (dropLast && !crew.empty()) crew.pop_back();
  }
  void OnVehicleCrewCreated(EPerson* person, EGenericObject* vehicle) override {
    calls.push_back("crew:" + std::to_string(person->GetId()) + ":" + std::to_string(vehicle->GetId()));
  }
  bool IsVehicleFunctionFlag() override { return true; }
  bool dropLast = false;
};

// GoogleTest builds a new fixture for each test, so the catalogue maps, the recorded calls and the
// prototypes start empty. A test fills in just the units, members and files it needs, and whatever
// it leaves out counts as missing.
class VehicleCrews : public vehicleworld::World {
 protected:
  void SetUp() override {
    vehicleworld::World::SetUp();
    // Being static, the commands are constructed at the first SetUp and stay until the program
    // ends, although SetUp runs again for each test. Nothing reads the array; it is there for the
    // construction of its elements.
    static personworld::Command extra[] = {personworld::Command("SendDrone"), personworld::Command("SendDroneFW"),
                                           personworld::Command("Repair")};
    (void)extra;
    // These follow the base SetUp, so that this fixture's session, mission and lookup are the ones
    // in force while the test runs.
    crewSession.mission = &crewMission;
    SetSceneGameSession(&crewSession);
    SetPrototypeLookup(&lookup);
    StartEntryPoint::RegisterClass();
  }
  void TearDown() override {
    // The scene goes first because its vehicles and persons were made from prototypes that
    // `lookup` and `vehiclePrototypes` own. Those members are destroyed after TearDown, when no
    // actor refers to them any longer. The global lookup pointer is cleared because it points into
    // this fixture.
    scene.reset();
    SetPrototypeLookup(nullptr);
    vehicleworld::World::TearDown();
  }
  // A person prototype of the file with the commands (and animations) in the lookup.
  void AddPersonPrototype(const std::string& file, std::vector<const char*> commands,
                          std::vector<const char*> animations = {}) {
    personworld::PrototypeTraits traits;
    traits.role = 2;
    traits.commands = std::move(commands);
    traits.animations = std::move(animations);
    std::unique_ptr<PersonPrototype> prototype = personworld::MakePrototype(traits);
    // Adding the same file again destroys the earlier prototype, so this must not be done once a
    // person has been made from it.
    lookup.prototypes[file] = std::move(prototype);
  }
  // A squad vehicle whose prototype names the unit (and has a display name that is none).
  EVehicle* AddSquadVehicle(const char16_t* unit, int passengers, int transports,
                            std::vector<const char*> commands = {}) {
    // The vector holds pointers, so its growth moves only these and not the prototypes. Vehicles
    // added earlier keep a valid prototype.
    vehiclePrototypes.push_back(MakeVehiclePrototype(VehicleTraits()
                                                         .TaskType(1)
                                                         .Name(u"Squad vehicle")
                                                         .Passengers(passengers)
                                                         .Transports(transports)
                                                         .Commands(commands)));
    // The unit is set before the vehicle is made from the prototype. The tests that use this
    // helper list no files in `unitsByFile`, so the unit named here is the one that decides the
    // crew.
    vehiclePrototypes.back()->mUnit = BLWString(unit);
    EVehicle* vehicle = AddVehicle(vehiclePrototypes.back().get(), {100.0f, 200.0f, 0.0f});
    vehicle->SetPlayer(2);
    return vehicle;
  }
  // A free seat is stored as 0 and is skipped here, so the result can be shorter than the seat
  // list. The order of the seats is kept. An entry may be null if its id leads to no person, so
  // callers check each one.
  std::vector<EPerson*> Passengers(const EVehicle& vehicle) const {
    std::vector<EPerson*> found;
    for (int32_t id : vehicle.GetPassengers())
      if (id > 0) found.push_back(ToPerson(scene->FindPerson(id)));
    return found;
  }

  CrewSession crewSession;
  CrewMission crewMission;
  VehicleCrewsLookup lookup;
  std::vector<std::unique_ptr<VehiclePrototype>> vehiclePrototypes;
};

// The suffix goes in front of the extension, and also in front of a "_f" or "_m" that stands
// directly before it. The "_b" of "fire_b" is no such ending and stays where it is, and the "f" of
// "f.zqp" has no underscore, so it is the name itself. A name without the extension gives an empty
// result.
TEST_F(VehicleCrews, UpgradedNamesKeepAGenderEndingAtTheEnd) {
  struct Case {
    const char16_t* file;
    const char16_t* upgraded;
  };
  const Case cases[] = {
      {u"x_f.zqp", u"x_upgraded2_f.zqp"},
      {u"x_m.zqp", u"x_upgraded2_m.zqp"},
      {u"x.zqp", u"x_upgraded2.zqp"},
      {u"mod:Prototypes/Persons/Fire/fire_b.zqp", u"mod:Prototypes/Persons/Fire/fire_b_upgraded2.zqp"},
      {u"f.zqp", u"f_upgraded2.zqp"},
      {u"x_f", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EVehicle::UpgradedPrototypeName(BLWString(c.file)).ToNarrow(), BLWString(c.upgraded).ToNarrow())
        << BLWString(c.file).ToNarrow().GetText();
  }
}

TEST_F(VehicleCrews, TheUnitIsTheOneOrderingThePrototypeFileElseThePrototypesOwn) {
  crewSession.unitsByFile = {{"mod:V/lf01.zqp", "LF"}, {"mod:V/police01.zqp", "STW"}};
  struct Case {
    const char* file;
    const char16_t* displayName;
    const char16_t* unitField;
    const char* unit;
  };
  const Case cases[] = {
      // The catalogue's unit of the file wins over the display name and the prototype's field.
      {"mod:V/lf01.zqp", u"Fire engine LF", u"", "LF"},
      {"mod:V/lf01.zqp", u"RW 2", u"RW", "LF"},
      {"mod:V/police01.zqp", u"Police car", u"", "STW"},
      // A prototype no unit orders brings the crew of the unit it names.
      {"mod:V/rw02.zqp", u"RW", u"RW", "RW"},
      // Neither: no unit, whatever the display name's first word is.
      {"mod:V/rw01_spotlight.zqp", u"RW spotlight", u"", ""},
      {"mod:V/fireengine02.zqp", u"Fire engine with shears", u"", ""},
  };
  for (const Case& c : cases) {
    vehiclePrototypes.push_back(MakeVehiclePrototype(VehicleTraits().TaskType(7).Name(c.displayName)));
    // The file name is the key into `unitsByFile`, so it must be set before the unit is asked for.
    // "mod:V/lf01.zqp" gives "LF" even when the field says "RW", while "mod:V/rw02.zqp" is not in
    // the map and falls back to its field.
    vehiclePrototypes.back()->mFileName = BLWString(BLString(c.file).ToWide());
    vehiclePrototypes.back()->mUnit = BLWString(c.unitField);
    const EVehicle* vehicle = AddVehicle(vehiclePrototypes.back().get());
    EXPECT_EQ(vehicle->GetCatalogueUnitName(), BLString(c.unit)) << c.file;
  }
}

TEST_F(VehicleCrews, TheCrewTakesItsSeatsWithEquipmentAndTheMissionHearsOfEachMember) {
  // The doctor can both heal and extinguish. He is expected with the medical case, which shows
  // that healing comes first when the equipment is chosen.
  AddPersonPrototype("mod:P/doctor.zqp", {"Heal", "Extinguish"});
  // Only the upgraded file exists, while the catalogue below names "mod:P/ff_f.zqp". The first
  // lookup misses, and the firefighter can come only through the fallback name.
  AddPersonPrototype("mod:P/ff_upgraded2_f.zqp", {"Extinguish"});
  AddPersonPrototype("mod:P/handler.zqp", {"SendDog"});
  AddPersonPrototype("mod:P/engineer.zqp", {"Repair"});
  AddPersonPrototype(BLWString(EVehicle::kRescueDogPrototype).ToNarrow().GetText(), {}, {"bark"});
  // "Missing" has a catalogue entry but no prototype under its plain or its upgraded name. It must
  // be passed over without leaving an empty seat between the firefighter and the handler.
  crewSession.crews["LF"] = {"Doctor", "Firefighter", "Missing", "Handler", "Engineer"};
  crewSession.personnel = {{"Doctor", "mod:P/doctor.zqp"},
                           {"Firefighter", "mod:P/ff_f.zqp"},
                           {"Missing", "mod:P/missing.zqp"},
                           {"Handler", "mod:P/handler.zqp"},
                           {"Engineer", "mod:P/engineer.zqp"}};
  // Five names with one that fails fill the four seats exactly. The dog needs the single transport
  // place, since no passenger seat is left for it.
  EVehicle* vehicle = AddSquadVehicle(u"LF", 4, 1);
  EXPECT_FALSE(vehicle->CarriesRescueDog());
  vehicle->SpawnCrew();

  const std::vector<EPerson*> crew = Passengers(*vehicle);
  // The assertion also protects the loop below, which uses the same index for `expected` with its
  // four entries.
  ASSERT_EQ(crew.size(), 4u);
  struct Expected {
    int32_t equipment;
  };
  // Doctor before firefighter; the firefighter's missing file is replaced by its "_upgraded2"
  // variant; the missing unit is skipped; the engineer carries the bag.
  const Expected expected[] = {{EQUIP_MEDICALCASE}, {EQUIP_GLOVES}, {EQUIP_NONE}, {EQUIP_BAG}};
  for (size_t index = 0; index < crew.size(); ++index) {
    EPerson* person = crew[index];
    ASSERT_NE(person, nullptr);
    if (person == nullptr) continue;
    EXPECT_EQ(person->GetEquipment(), static_cast<uint32_t>(expected[index].equipment)) << index;
    EXPECT_FALSE(person->HasFlag(OF_SHOOTABLE)) << index;
    EXPECT_EQ(person->GetPlayer(), 2) << index;
    EXPECT_EQ(person->GetVehicleId(), vehicle->GetId()) << index;
    // A seated member stays in the scene as a hidden person and knows its vehicle by id, so the
    // link can be followed from both sides.
    EXPECT_TRUE(person->IsHidden()) << index;
  }
  // The handler's rescue dog rides in the transport seat.
  EXPECT_EQ(vehicle->GetTransportedCount(), 1);
  EXPECT_TRUE(vehicle->CarriesRescueDog());
  // The mission heard of the list first, then of each member in order.
  std::vector<std::string> expectedCalls{"vehicle:" + std::to_string(vehicle->GetId()) + ":5"};
  // The ids exist only after the spawn, so the expected calls are built from the persons found in
  // the seats. The equal order therefore shows that the hook ran in seat order.
  for (EPerson* person : crew)
    if (person != nullptr) expectedCalls.push_back("crew:" + std::to_string(person->GetId()) + ":" + std::to_string(vehicle->GetId()));
  // One call for the list and four for the members make five. The dog is not reported to the
  // mission as a crew member.
  EXPECT_EQ(crewMission.CallsStartingWith("vehicle:").size() + crewMission.CallsStartingWith("crew:").size(), 5u);
  std::vector<std::string> calls;
  // The mission writes its other hooks into the same list, so only the two kinds of crew calls are
  // compared.
  for (const std::string& call : crewMission.calls)
    if (call.rfind("vehicle:", 0) == 0 || call.rfind("crew:", 0) == 0) calls.push_back(call);
  EXPECT_EQ(calls, expectedCalls);
}

TEST_F(VehicleCrews, TheMissionMayShortenTheListAndAVehicleWithoutAUnitGetsNoCrew) {
  AddPersonPrototype("mod:P/doctor.zqp", {"Heal"});
  crewSession.crews["RTW"] = {"Doctor", "Doctor"};
  crewSession.personnel = {{"Doctor", "mod:P/doctor.zqp"}};
  crewMission.dropLast = true;
  EVehicle* ambulance = AddSquadVehicle(u"RTW", 2, 0);
  ambulance->SpawnCrew();
  // Two doctors were listed and the mission dropped one. There were seats for both, so the count
  // of 1 comes from the shortened list.
  EXPECT_EQ(ambulance->GetPassengerCount(), 1);
  EVehicle* unknown = AddSquadVehicle(u"XYZ", 2, 0);
  unknown->SpawnCrew();
  EXPECT_EQ(unknown->GetPassengerCount(), 0);
  // For a unit the catalogue does not know, the mission is not even asked: the hook comes after
  // the crew list was found.
  EXPECT_EQ(crewMission.CallsStartingWith("vehicle:" + std::to_string(unknown->GetId())).size(), 0u);
}

TEST_F(VehicleCrews, CatalogueFileNamesThatLeaveTheirDeviceAreNeverLookedFor) {
  AddPersonPrototype("mod:P/doctor.zqp", {"Heal"});
  crewSession.crews["LF"] = {"Escaper", "Drive", "Doctor"};
  // The first name climbs out of its device with "..", and the second names a different device.
  // Both have the right extension, so the extension cannot be what stops them.
  crewSession.personnel = {{"Escaper", "mod:../../secret_f.zqp"},
                           {"Drive", "C:/windows/x.zqp"},
                           {"Doctor", "mod:P/doctor.zqp"}};
  // With three seats for three names, a count of 1 can only come from the two refusals.
  EVehicle* vehicle = AddSquadVehicle(u"LF", 3, 0);
  vehicle->SpawnCrew();
  EXPECT_EQ(vehicle->GetPassengerCount(), 1);
  // The search is for a part of the name, so it would also catch an "_upgraded2" variant of a
  // refused name. The fallback must not ask for those either.
  for (const std::string& asked : lookup.asked) {
    EXPECT_EQ(asked.find(".."), std::string::npos) << asked;
    EXPECT_EQ(asked.find("C:"), std::string::npos) << asked;
  }
  // One message is expected for each refused name, with no second one for its fallback.
  EXPECT_EQ(console.Count("?Crew prototype name refused"), 2);
}

TEST_F(VehicleCrews, DronesRideAlongWhenTheVehicleCanSendThem) {
  lookup.prototypes[BLWString(EVehicle::kPoliceDronePrototype).ToNarrow().GetText()] =
      MakeVehiclePrototype(VehicleTraits().TaskType(303).Name(u"sekd"));
  // The unit exists but has no members. The drones depend on the vehicle's commands, so they come
  // without any crew.
  crewSession.crews["SEK"] = {};
  EVehicle* vehicle = AddSquadVehicle(u"SEK", 2, 0, {"SendDrone", "SendDroneFW"});
  vehicle->SpawnCrew();
  // The fire drone's prototype does not exist: only the police drone comes.
  ASSERT_EQ(vehicle->mAttachedObjects.size(), 1u);
  auto* drone = dynamic_cast<EVehicle*>(scene->FindGenericObject(vehicle->mAttachedObjects.front()));
  ASSERT_NE(drone, nullptr);
  if (drone != nullptr) {
    EXPECT_EQ(drone->GetFunctionType(), 303);
    // The attachment is kept on both sides: the vehicle lists the drone's id, and the drone holds
    // the vehicle's.
    EXPECT_EQ(drone->mAttachedToID, vehicle->GetId());
  }
}

TEST_F(VehicleCrews, AfterAMapIsReadTheHostsVehiclesBringTheirCrewsAndClientsMakeNone) {
  AddPersonPrototype("mod:P/doctor.zqp", {"Heal"});
  crewSession.crews["RTW"] = {"Doctor"};
  crewSession.personnel = {{"Doctor", "mod:P/doctor.zqp"}};
  EVehicle* ambulance = AddSquadVehicle(u"RTW", 2, 0);
  crewSession.multiplayerGame = true;
  // With the multiplayer flag set, this kind of session makes the machine a client, which must
  // leave the crew to the host.
  crewSession.kind = 6;
  scene->StartVehiclesOnMap();
  EXPECT_EQ(ambulance->GetPassengerCount(), 0);
  crewSession.multiplayerGame = false;
  crewSession.kind = 1;
  // The same vehicle is started a second time. It gets its doctor now, so the call as a client
  // must not have marked it as done.
  scene->StartVehiclesOnMap();
  EXPECT_EQ(ambulance->GetPassengerCount(), 1);
}

// ------------------------------------------------------------------------------------------
// Entering from the start entry point

class VehicleEntry : public VehicleCrews {
 protected:
  // Returns null if the scene did not make an entry point, so tests check the result before they
  // use its id.
  StartEntryPoint* AddEntryPoint(const eng::Vec3& at, const eng::Vec3& direction) {
    auto* point = dynamic_cast<StartEntryPoint*>(scene->CreateStartEntryPoint());
    if (point != nullptr) {
      point->mPosition = {at.x, at.y, at.z, 1.0f};
      point->mDirection = {direction.x, direction.y, direction.z, 1.0f};
    }
    return point;
  }
  // Lists the queued actions from first to last. No tick has run when the tests call it, so the
  // whole plan is still in the queue.
  static std::vector<std::string> ActionNames(const EVehicle& vehicle) {
    std::vector<std::string> names;
    for (int index = 0; index < vehicle.mActionList.GetCount(); ++index)
      if (const EAction* action = vehicle.mActionList.GetAt(index)) names.emplace_back(action->GetName());
    return names;
  }
};

TEST_F(VehicleEntry, AVehicleEntersAtItsPointAndDrivesToWhereTheMapPlacedIt) {
  StartEntryPoint* point = AddEntryPoint({-2000.0f, 500.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
  ASSERT_NE(point, nullptr);
  EVehicle* vehicle = AddSquadVehicle(u"LF", 0, 0);
  // The 30 degrees differ from the 90 degrees of the entry point's direction (0, 1, 0). The test
  // can thus tell the rotation to end with from the one to enter with.
  vehicle->mRotation = eng::EulerToMatrix({30.0f, 0.0f, 0.0f});
  vehicle->mStartEntryPointId = point != nullptr ? point->GetId() : -1;
  vehicle->mStartDelay = 4.0f;
  vehicle->EnterFromStartEntryPoint();
  EXPECT_EQ(vehicle->mStartEntryPoint, point);
  // The place on the map, (100, 200), becomes the target before the vehicle is moved to the entry
  // point. In the other order the target would be lost.
  EXPECT_FLOAT_EQ(vehicle->mTargetPosition.x, 100.0f);
  EXPECT_FLOAT_EQ(vehicle->mTargetPosition.y, 200.0f);
  EXPECT_NEAR(eng::MatrixToEuler(vehicle->mTargetRotation).x, 30.0f, 1e-3f);
  EXPECT_TRUE(vehicle->IsHidden());
  // While a vehicle is hidden its place is held in `mHiddenPosition`, so the entry point's
  // coordinates are looked for there.
  EXPECT_NEAR(vehicle->mHiddenPosition.x, -2000.0f, 1e-3f);
  EXPECT_NEAR(vehicle->mHiddenPosition.y, 500.0f, 1e-3f);
  EXPECT_NEAR(eng::MatrixToEuler(vehicle->mRotation).x, 90.0f, 1e-3f);
  const std::vector<std::string> names = ActionNames(*vehicle);
  // The wait of the start delay, showing up, the planned drive, the arrival.
  EXPECT_EQ(names, (std::vector<std::string>{"EActionWait", "EActionShowIfNotColliding", "EActionFindPath",
                                             "EActionUnitArrived"}));
}

TEST_F(VehicleEntry, AHelicopterFliesInFromHighAbove) {
  StartEntryPoint* point = AddEntryPoint({-2000.0f, 500.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
  ASSERT_NE(point, nullptr);
  vehiclePrototypes.push_back(MakeVehiclePrototype(VehicleTraits().TaskType(16).Name(u"Heli")));
  EVehicle* heli = AddVehicle(vehiclePrototypes.back().get(), {100.0f, 200.0f, 0.0f});
  heli->mStartEntryPointId = point != nullptr ? point->GetId() : -1;
  heli->EnterFromStartEntryPoint();
  // Without a placement mode the helicopter is not set on the ground, and the height offset of
  // 1000 can hold. Its plan has the flight in place of the path search. The wait is queued
  // although this test sets no delay.
  EXPECT_EQ(heli->mPlacement, EGenericObject::kPlaceNone);
  EXPECT_NEAR(heli->mHeightOffset, 1000.0f, 1e-3f);
  EXPECT_EQ(ActionNames(*heli), (std::vector<std::string>{"EActionWait", "EActionShowIfNotColliding", "EActionFlyTo",
                                                          "EActionUnitArrived"}));
}

TEST_F(VehicleEntry, FreeplayMultiplayerNoPointAndNoAutoDeployStopEarly) {
  StartEntryPoint* point = AddEntryPoint({-2000.0f, 500.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
  ASSERT_NE(point, nullptr);
  const int32_t pointId = point != nullptr ? point->GetId() : -1;
  struct Case {
    const char* name;
    bool freeplay;
    bool multiplayer;
    int32_t pointId;
    bool noAutoDeploy;
    bool hidden;
  };
  const Case cases[] = {{"freeplay", true, false, pointId, false, false},
                        {"multiplayer", false, true, pointId, false, false},
                        {"no point", false, false, -1, false, false},
                        {"no auto deploy", false, false, pointId, true, true}};
  // Both session flags and both vehicle fields are written in each case, so nothing carries over
  // from the case before. In all four the action list must stay empty, but only a vehicle without
  // auto deploy is hidden as well.
  for (const Case& c : cases) {
    crewSession.freeplay = c.freeplay;
    crewSession.multiplayerGame = c.multiplayer;
    EVehicle* vehicle = AddSquadVehicle(u"LF", 0, 0);
    vehicle->mStartEntryPointId = c.pointId;
    vehicle->mNoAutoDeploy = c.noAutoDeploy;
    vehicle->EnterFromStartEntryPoint();
    EXPECT_EQ(vehicle->IsHidden(), c.hidden) << c.name;
    EXPECT_EQ(vehicle->mActionList.GetCount(), 0) << c.name;
  }
}

TEST_F(VehicleEntry, AFireFightingPlaneIsHiddenAfterTheMapLoads) {
  vehiclePrototypes.push_back(MakeVehiclePrototype(VehicleTraits().TaskType(9).Name(u"Plane")));
  EVehicle* plane = AddVehicle(vehiclePrototypes.back().get(), {100.0f, 200.0f, 0.0f});
  // Freeplay ends the entry of other vehicles early and leaves them visible. The plane is hidden
  // all the same, so its hiding must not depend on the entry going through.
  crewSession.freeplay = true;
  plane->EnterFromStartEntryPoint();
  EXPECT_TRUE(plane->IsHidden());
}

}  // namespace
