// The street-crime tests' scene: a map of 10000 units square under a running freeplay
// controller in a game session, with civilian, gangster and squad prototypes and the route
// finder's picture (the crime kinds' and the gangsters-in-a-house kinds' tests).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "baselib/devices.h"
#include "baselib/xml.h"
#include "game/actors/path.h"
#include "game/freeplay/events/freeplay_event.h"
#include "game/freeplay/freeplay.h"
#include "game/objects/open_house.h"
#include "game/objects/prototype.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/persons/role_gangster.h"
#include "game/routefinder/route_finder.h"
#include "game/routefinder/router_world.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_seams.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "game/session/session_host.h"
#include "game/vehicles/vehicle.h"
#include "tests/game/freeplay/freeplay_test_support.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"

namespace fptest {

// A clock that stands at 10 s. Code that compares two of its readings gets zero elapsed time, so a
// result cannot depend on how long the test machine takes; the tests move the game on by calling
// the updates themselves.
class CrimeSessionHost final : public SessionHost {
 public:
  double GetTimerSeconds() const override { return 10.0; }
};

// A map of 10000 units square (placement area −4000…4000) under a running controller, with
// civilian and gangster prototypes and the route finder's picture.
class CrimeScene : public ::testing::Test {
 protected:
  // The console and the session host are set before the scene, the game and the controller are
  // built, so both are in place for whatever those constructors ask of them. The assertion checks
  // that merely constructing the controller made it the running one, which is the instance the
  // tests then drive.
  void SetUp() override {
    BLSetConsole(&console);
    SetSessionHost(&host);
    zq_gamespeed.SetFloat(1.0f);
    scene = std::make_unique<EScene>(false);
    game = std::make_unique<Game>();
    controller = new EFreeplay();
    ASSERT_EQ(EFreeplay::Running(), controller);
    for (const eng::Vec3& p : {eng::Vec3{-5000, -5000, 0}, eng::Vec3{5000, -5000, 0}, eng::Vec3{5000, 5000, 0},
                               eng::Vec3{-5000, 5000, 0}})
      scene->mMapOuterBoundaries.AddPoint(p, false);
    Name(civilianModel, u"Civil Man 01");
    Name(gangsterModel, u"Gangster 02");
    Name(squadModel, u"Police Officer");
    router = std::make_unique<fptest::BoxRouterWorld>();
    finder = std::make_unique<ERouteFinder>();
  }
  static void Name(Prototype& prototype, const char16_t* name) { prototype.mName = BLWString(name); }
  // Takes the scene down in dependency order: the game before the scene, the route finder before
  // its world picture, and the host and the console last, after everything that may still use them
  // is gone. Tests with several cases call this and SetUp in a loop to get a fresh scene for each
  // case.
  void TearDown() override {
    if (!folder.empty()) testsupport::RemoveTree(folder);
    game.reset();
    scene.reset();
    finder.reset();
    router.reset();
    SetSessionHost(nullptr);
    BLSetConsole(nullptr);
  }
  // The bounds are written after AddObject so that they replace whatever the route finder set: a
  // point at the position with radius 0, so distances are measured between centres. A test that
  // moves a person must therefore move mPosition and mBoundsCentre together.
  EPerson* Person(int32_t role, Prototype* prototype, float x, float y, float z = 0.0f) {
    auto* person = new EPerson();
    person->mPosition = {x, y, z};
    scene->AddActor(person, false);
    person->SetRole(role, true);
    person->mPrototype = prototype;
    finder->AddObject(person);
    person->mBoundsCentre = eng::Vec4{x, y, z, 1.0f};
    person->mBoundsRadius2D = 0.0f;
    return person;
  }
  EPerson* Civilian(float x, float y) { return Person(PRT_CIVILIAN, &civilianModel, x, y); }
  EPath* Path(const char* name, float x0, float y0, float x1, float y1) {
    auto* path = new EPath();
    Polygon line;
    line.AddPoint(x0, y0, 0.0f, false);
    line.AddPoint(x1, y1, 0.0f, false);
    path->SetPoints(line);
    path->mCollisionMode = EPath::kIgnore;
    scene->AddActor(path, false);
    path->SetName(BLWString(name));
    return path;
  }
  bool Logged(const std::string& text) { return console.Printed(text); }

  // The document stays in `documents`, so the returned reference remains valid for the rest of the
  // test, also after further calls. The text must have a root element.
  const BLXmlElement& Parse(const std::u16string& text) {
    documents.push_back(std::make_unique<BLXmlDocument>());
    documents.back()->Parse(text.c_str());
    const BLXmlElement* element = documents.back()->FirstChildElement();
    EXPECT_NE(element, nullptr);
    return *element;
  }
  // The first call makes the temporary folder and the file device; tests that touch no files
  // create neither. The same name gives the same path again, so a later write replaces the earlier
  // file.
  std::string File(const char* name) {
    if (folder.empty()) {
      folder = testsupport::MakeTempFolder("zun-fpcrime");
      device = std::make_unique<FSDeviceLocal>();
    }
    return (folder / name).string();
  }
  // The record written at the archive version, read back into `into`.
  bool RoundTrip(EFreeplayEvent& from, EFreeplayEvent& into, int32_t version) {
    const std::string file = File("record.bin");
    {
      BLArchive out;
      out.SetVersion(version);
      if (!out.OpenWrite(file.c_str(), nullptr, 0, BLFM_WRITE)) return false;
      const bool saved = from.SerializeTo(out);
      // Close runs before `saved` is looked at, so the file is closed even when the record refused
      // to be written, and a failure of either one fails the round trip.
      if (!out.Close() || !saved) return false;
    }
    BLArchive in;
    in.SetVersion(version);
    if (!in.OpenRead(file.c_str(), nullptr, nullptr, BLFM_READ, false)) return false;
    return into.SerializeFrom(in);
  }
  // A kind the controller keeps, so that it books the kind's ends.
  template <class Kind>
  Kind& Own() {
    auto* kind = new Kind();
    controller->AddEvent(kind);
    return *kind;
  }
  EOpenHouse* House(const char16_t* name, float x, float y) {
    auto* house = static_cast<EOpenHouse*>(scene->AddActor(new EOpenHouse(), false));
    house->mPosition = {x, y, 0.0f};
    house->SetName(BLWString(name));
    return house;
  }
  EVehicle* Car(const char16_t* name, float x, float y) {
    auto* car = static_cast<EVehicle*>(scene->AddActor(new EVehicle(), false));
    car->mPosition = {x, y, 0.0f};
    car->SetName(BLWString(name));
    car->SetLightsDisabled(true);
    // Measured from their positions without a size: the edge distance is the centres' distance.
    finder->AddObject(car);
    car->mBoundsCentre = eng::Vec4{x, y, 0.0f, 1.0f};
    car->mBoundsRadius2D = 0.0f;
    return car;
  }

  testsupport::RecordingConsole console;
  CrimeSessionHost host;
  std::vector<std::unique_ptr<BLXmlDocument>> documents;
  std::filesystem::path folder;
  std::unique_ptr<FSDeviceLocal> device;
  // Persons hold plain pointers to these three prototypes. As members of the fixture they outlive
  // each scene, including those rebuilt within one test.
  Prototype civilianModel{Prototype::PT_PERSON, "Civil Man 01"};
  Prototype gangsterModel{Prototype::PT_PERSON, "Gangster 02"};
  Prototype squadModel{Prototype::PT_PERSON, "Police Officer"};
  std::unique_ptr<EScene> scene;
  std::unique_ptr<Game> game;
  std::unique_ptr<fptest::BoxRouterWorld> router;
  std::unique_ptr<ERouteFinder> finder;
  EFreeplay* controller = nullptr;
};

}  // namespace fptest
