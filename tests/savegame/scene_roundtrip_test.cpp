// A savegame keeps the whole running game: "zun -game default" in this process, headless, inside
// a game session, with a unit of every person and vehicle prototype, hoses, traffic lights, a
// particle object, a crate falling under physics, the map's burning house and a burning car,
// walks and waits in the units' action lists (scene_roundtrip.h). After some ticks the game is
// saved, stepped on and its state taken; then the savegame is loaded into the cleared scene and
// saved again: the two savegames hold the same bytes, and the loaded game stepped on as far
// reaches the same state (positions, rotations, action lists, fire heat and energy, physics
// velocities). A damaged savegame loaded into the running game either loads or leaves the running
// game as it was: its first two parts here, the others two by two in scene_roundtrip_damage_test.cpp
// and scene_roundtrip_damage_late_test.cpp, groups of their own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "baselib/command.h"
#include "game/objects/fire_object.h"
#include "game/objects/generic_object.h"
#include "game/scene/escene.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_signals.h"
#include "tests/app/temp_home.h"
#include "tests/savegame/running_game.h"
#include "tests/savegame/scene_roundtrip.h"

namespace {

using runninggame::RunFrame;
using sceneroundtrip::ExpectSameRoundTripDigest;
using sceneroundtrip::FirstDifference;
using sceneroundtrip::PlayRoundTripGame;
using sceneroundtrip::RoundTripDigest;
using sceneroundtrip::RoundTripGridCells;
using sceneroundtrip::SaveLoadAndSaveAgain;
using sceneroundtrip::TakeRoundTripDigest;

// The identifiers of a list of the scene in its order.
std::vector<int32_t> ListOrder(const ActorList& list) {
  std::vector<int32_t> ids;
  for (int slot = 0; slot < list.GetCount(); ++slot) ids.push_back(list.Get(slot)->GetId());
  return ids;
}

// The loaded game holds the same actors under the same identifiers, with the same names, burning
// states and action lists, and fire objects of the same heat, energy and temperature; it makes
// no actor of its own (a carrier's module once made a second carried boat and dozer at every
// load, and the identifier counter moved on). Its actors are filed in the same cells of the
// scene grid (a loaded house, car or person was once in none until it moved, and no query for
// heat, sight or collisions found it). Its ticks and fire turns walk the update objects and the
// fire objects in play in the saved order (a load once put them in identifier order, and the
// loaded game's civilians drew one another's random walk targets).
TEST(SceneRoundTrip, ALoadedGameHoldsTheSavedActorsFiresAndActions) {
  PlayRoundTripGame(20, [](GameApp& app, const apptest::TempHome& home) {
    const RoundTripDigest saved = TakeRoundTripDigest(*EScene::Get(), false);
    const std::vector<int32_t> savedUpdates = ListOrder(EScene::Get()->GetUpdateObjects());
    const std::vector<int32_t> savedFires = ListOrder(EScene::Get()->GetActiveFireObjects());
    ASSERT_FALSE(std::is_sorted(savedUpdates.begin(), savedUpdates.end()))
        << "the game's removals have put the update objects out of identifier order";
    EXPECT_FALSE(savedFires.empty());
    const std::map<int32_t, std::array<int, 4>> savedCells = RoundTripGridCells(*EScene::Get());
    const int32_t lastId = EScene::Get()->mLastActorId;
    std::string first;
    std::string second;
    SaveLoadAndSaveAgain(home, first, second);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_NE(EScene::Get(), nullptr);
    EXPECT_EQ(EScene::Get()->mLastActorId, lastId);
    ExpectSameRoundTripDigest(saved, TakeRoundTripDigest(*EScene::Get(), false));
    EXPECT_EQ(ListOrder(EScene::Get()->GetUpdateObjects()), savedUpdates);
    EXPECT_EQ(ListOrder(EScene::Get()->GetActiveFireObjects()), savedFires);
    const std::map<int32_t, std::array<int, 4>> loadedCells = RoundTripGridCells(*EScene::Get());
    int filed = 0;
    for (const auto& [id, rect] : savedCells) {
      if (rect[0] >= 0) ++filed;
      const auto it = loadedCells.find(id);
      if (it != loadedCells.end()) {
        EXPECT_EQ(it->second, rect) << "grid cells of actor " << id;
      }
    }
    EXPECT_GT(filed, 50) << "the game files its houses, vehicles and persons in the grid";
    for (int frame = 0; frame < 10; ++frame) RunFrame(app);
  });
}

// A game saved after some frames, stepped on, loaded and saved again: the two savegames hold the
// same bytes.
TEST(SceneRoundTrip, ASavedGameLoadsAndSavesToTheSameBytes) {
  PlayRoundTripGame(20, [](GameApp& app, const apptest::TempHome& home) {
    BLCommandRegistry* commands = BLCommandRegistry::GetInstance();
    ASSERT_TRUE(commands->Execute("serto stepped"));
    for (int frame = 0; frame < 10; ++frame) RunFrame(app);
    ASSERT_TRUE(commands->Execute("serfrom stepped"));
    std::string first;
    std::string second;
    SaveLoadAndSaveAgain(home, first, second);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(first.size(), second.size());
    EXPECT_TRUE(first == second) << "the loaded game saves differently from byte " << FirstDifference(first, second)
                                 << " of " << first.size();
  });
}

// The whole round trip: the two savegames hold the same bytes, and the loaded game stepped on
// as far (the same ticks, the same random numbers, searches that run to their end in a frame)
// reaches the state the saved game reached.
TEST(SceneRoundTrip, ASavedGameLoadsAndSavesToTheSameBytesAndStepsOnAlike) {
  // A loaded object's lights go on with the descriptions of its prototype: built again in the
  // first frame, they drew new switching times, and every later draw of the game's random
  // numbers (the civilians' walk targets) went to someone else.
  PlayRoundTripGame(20, [](GameApp& app, const apptest::TempHome& home) {
    BLCommandRegistry* commands = BLCommandRegistry::GetInstance();
    ASSERT_TRUE(commands->Execute("serto stepped"));
    for (int frame = 0; frame < 10; ++frame) RunFrame(app);
    const RoundTripDigest stepped = TakeRoundTripDigest(*EScene::Get());
    ASSERT_TRUE(commands->Execute("serfrom stepped"));
    std::string first;
    std::string second;
    SaveLoadAndSaveAgain(home, first, second);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(first.size(), second.size());
    EXPECT_TRUE(first == second) << "the loaded game saves differently from byte " << FirstDifference(first, second)
                                 << " of " << first.size();
    for (int frame = 0; frame < 10; ++frame) RunFrame(app);
    ExpectSameRoundTripDigest(stepped, TakeRoundTripDigest(*EScene::Get()));
  });
}

// The game objects of the round trip's game that a case below may hand to one another.
struct OwnershipCast {
  std::vector<EGenericObject*> burning;   // objects with fire objects
  std::vector<EGenericObject*> persons;
  std::vector<EVehicle*> vehicles;
};

OwnershipCast FindOwnershipCast(EScene& scene) {
  OwnershipCast cast;
  for (auto* node = scene.mGenericObjects.First(); node != nullptr; node = scene.mGenericObjects.Next(node)) {
    auto* object = dynamic_cast<EGenericObject*>(node->mValue);
    if (object == nullptr) continue;
    if (!object->mFireObjects.empty() && object->mFireObjects.front() != nullptr) cast.burning.push_back(object);
    if (object->GetKind() == AK_PERSON) cast.persons.push_back(object);
    if (auto* vehicle = dynamic_cast<EVehicle*>(object)) cast.vehicles.push_back(vehicle);
  }
  return cast;
}

// A savegame whose records give one thing two owners: an object that takes over what another
// holds (the other's fire object, attached, seated, carried or pulled object), lists it twice,
// or lists an attached object that names another holder. Each is refused and the running game
// goes on whole (finishing the first owner once removed a fire object the second went on
// burning, and the next tick read freed memory).
TEST(SceneRoundTrip, ASavegameGivingOneThingTwoOwnersIsRefused) {
  // Each case changes the running game before it is saved and answers what puts it back.
  struct Case {
    const char* name;
    std::function<std::function<void()>(const OwnershipCast&)> give;
  };
  const std::vector<Case> cases = {
      {"a fire object of another object",
       [](const OwnershipCast& c) -> std::function<void()> {
         EGenericObject* taker = c.burning[1];
         taker->mFireObjects.push_back(c.burning[0]->mFireObjects.front());
         return [taker] { taker->mFireObjects.pop_back(); };
       }},
      {"a fire object listed twice",
       [](const OwnershipCast& c) -> std::function<void()> {
         EGenericObject* owner = c.burning[0];
         owner->mFireObjects.push_back(owner->mFireObjects.front());
         return [owner] { owner->mFireObjects.pop_back(); };
       }},
      {"an attached object of two holders",
       [](const OwnershipCast& c) -> std::function<void()> {
         EGenericObject* first = c.vehicles[0];
         EGenericObject* second = c.vehicles[1];
         const int32_t load = c.persons[0]->GetId();
         first->mAttachedObjects.push_back(load);
         second->mAttachedObjects.push_back(load);
         return [first, second] {
           first->mAttachedObjects.pop_back();
           second->mAttachedObjects.pop_back();
         };
       }},
      {"an attached object naming another holder",
       [](const OwnershipCast& c) -> std::function<void()> {
         EGenericObject* holder = c.vehicles[0];
         EGenericObject* load = c.persons[0];
         const int32_t named = load->mAttachedToID;
         holder->mAttachedObjects.push_back(load->GetId());
         load->mAttachedToID = c.vehicles[1]->GetId();
         return [holder, load, named] {
           holder->mAttachedObjects.pop_back();
           load->mAttachedToID = named;
         };
       }},
      {"a person seated in two vehicles",
       [](const OwnershipCast& c) -> std::function<void()> {
         EVehicle* first = c.vehicles[0];
         EVehicle* second = c.vehicles[1];
         const int32_t person = c.persons[0]->GetId();
         first->mPassengers.push_back(person);
         second->mTransported.push_back(person);
         return [first, second] {
           first->mPassengers.pop_back();
           second->mTransported.pop_back();
         };
       }},
      {"a person carried by two",
       [](const OwnershipCast& c) -> std::function<void()> {
         EGenericObject* first = c.persons[1];
         EGenericObject* second = c.persons[2];
         const int32_t before[2] = {first->mLinkedID1, second->mLinkedID1};
         first->mLinkedID1 = c.persons[0]->GetId();
         second->mLinkedID1 = c.persons[0]->GetId();
         return [first, second, before] {
           first->mLinkedID1 = before[0];
           second->mLinkedID1 = before[1];
         };
       }},
      {"an object pulled by two",
       [](const OwnershipCast& c) -> std::function<void()> {
         EGenericObject* first = c.vehicles[0];
         EGenericObject* second = c.vehicles[1];
         const int32_t before[2] = {first->mPulledObjectID, second->mPulledObjectID};
         first->mPulledObjectID = c.vehicles[2]->GetId();
         second->mPulledObjectID = c.vehicles[2]->GetId();
         return [first, second, before] {
           first->mPulledObjectID = before[0];
           second->mPulledObjectID = before[1];
         };
       }},
  };
  PlayRoundTripGame(10, [&cases](GameApp& app, const apptest::TempHome& home) {
    BLCommandRegistry* commands = BLCommandRegistry::GetInstance();
    const RoundTripDigest running = TakeRoundTripDigest(*EScene::Get(), false);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const OwnershipCast cast = FindOwnershipCast(*EScene::Get());
      ASSERT_GE(cast.burning.size(), 2u);
      ASSERT_GE(cast.persons.size(), 3u);
      ASSERT_GE(cast.vehicles.size(), 3u);
      const size_t logged = home.ReadLog("zun").size();
      const std::function<void()> putBack = c.give(cast);
      const bool saved = commands->Execute("serto claimed");
      putBack();
      ASSERT_TRUE(saved);
      EXPECT_FALSE(commands->Execute("serfrom claimed"));
      ASSERT_NE(EScene::Get(), nullptr);
      ExpectSameRoundTripDigest(running, TakeRoundTripDigest(*EScene::Get(), false));
      const std::vector<std::string> log = home.ReadLog("zun");
      bool told = false;
      for (size_t k = logged; k < log.size(); ++k)
        for (const char* words : {"twice", "is claimed by objects", "which names object"})
          told = told || (log[k].find("?Scene savegame: ") != std::string::npos &&
                          log[k].find(words) != std::string::npos);
      EXPECT_TRUE(told) << "the refusal names what was claimed twice";
      if (::testing::Test::HasFailure()) return;
    }
    // The fires and everything held tick on in the running game.
    for (int frame = 0; frame < 300 && !::testing::Test::HasFatalFailure(); ++frame) RunFrame(app);
  });
}

// A load writes the running game aside before it clears the scene. The copy is the game's own:
// symbolic links planted at the names it once took in the system's temporary folder, where any
// user may make one, lead to a file the load leaves as it was, and no copy is left in the save
// folder, whether the savegame loads or is refused (and the running game comes back from it).
TEST(SceneRoundTrip, ALoadWritesTheRunningGameAsideIntoNoPlantedLink) {
  PlayRoundTripGame(10, [](GameApp& app, const apptest::TempHome& home) {
    namespace fs = std::filesystem;
    BLCommandRegistry* commands = BLCommandRegistry::GetInstance();
    const fs::path target = home.SaveFolder().parent_path() / "victim.txt";
    const std::string kept = "a file of the player's that no load may write\n";
    {
      std::ofstream out(target, std::ios::binary | std::ios::trunc);
      out << kept;
    }
    std::error_code error;
    const fs::path temporary = fs::temp_directory_path(error);
    ASSERT_FALSE(error);
    std::vector<fs::path> links;
    for (int serial = 1; serial <= 256; ++serial) {
      const fs::path link =
          temporary / ("zun-running-" + std::to_string(::getpid()) + "-" + std::to_string(serial) + ".ksv");
      fs::remove(link, error);
      fs::create_symlink(target, link, error);
      ASSERT_FALSE(error) << link;
      links.push_back(link);
    }
    ASSERT_TRUE(commands->Execute("serto good"));
    const std::string good = sceneroundtrip::ReadRoundTripFile(home.SaveFolder() / "good.ksv");
    ASSERT_GT(good.size(), 1000u);
    {
      std::ofstream out(home.SaveFolder() / "cut.ksv", std::ios::binary | std::ios::trunc);
      out.write(good.data(), static_cast<std::streamsize>(good.size() / 2));
    }
    const RoundTripDigest running = TakeRoundTripDigest(*EScene::Get(), false);
    const struct {
      const char* savegame;
      bool loads;
    } cases[] = {{"good", true}, {"cut", false}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.savegame);
      EXPECT_EQ(commands->Execute((std::string("serfrom ") + c.savegame).c_str()), c.loads);
      ASSERT_NE(EScene::Get(), nullptr);
      ExpectSameRoundTripDigest(running, TakeRoundTripDigest(*EScene::Get(), false));
      EXPECT_EQ(sceneroundtrip::ReadRoundTripFile(target), kept) << "the load wrote through a planted link";
      for (const fs::path& link : links) EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link, error))) << link;
      std::vector<std::string> left;
      for (const auto& entry : fs::directory_iterator(home.SaveFolder(), error)) {
        const std::string name = entry.path().filename().string();
        if (name.find("running") != std::string::npos || name.find(".tmp.") != std::string::npos)
          left.push_back(name);
      }
      EXPECT_TRUE(left.empty()) << "the copy of the running game stayed: " << left.front();
    }
    for (const fs::path& link : links) fs::remove(link, error);
    for (int frame = 0; frame < 10; ++frame) RunFrame(app);
  });
}

// A burned object's fire objects keep the energy they burned down to through saves and loads
// (a load once set the burn state again, halving a half-burned house's energies at every load
// and putting out a burned-down object's last fire).
TEST(SceneRoundTrip, ALoadKeepsTheFireEnergiesOfABurnedObject) {
  PlayRoundTripGame(10, [](GameApp& app, const apptest::TempHome&) {
    BLCommandRegistry* commands = BLCommandRegistry::GetInstance();
    // Houses and objects that burn (a vehicle's burn state is its wreck's).
    std::vector<EGenericObject*> burnable;
    for (EGenericObject* object : FindOwnershipCast(*EScene::Get()).burning)
      if (object->GetKind() == AK_HOUSE || object->GetKind() == AK_OBJECT) burnable.push_back(object);
    ASSERT_GE(burnable.size(), 2u);
    // Each object's burn state and the energy its fire objects then hold.
    const struct {
      int32_t state;
      float energy;
    } cases[] = {{2, 0.8f}, {4, 0.16f}};
    std::vector<int32_t> ids;
    for (size_t k = 0; k < std::size(cases); ++k) {
      EGenericObject* object = burnable[k];
      object->SetBurnState(cases[k].state, true);
      for (Actor* actor : object->mFireObjects)
        if (auto* fire = dynamic_cast<EFireObject*>(actor)) fire->mEnergy = cases[k].energy;
      ids.push_back(object->GetId());
    }
    for (int cycle = 1; cycle <= 3; ++cycle) {
      SCOPED_TRACE(testing::Message() << "load " << cycle);
      ASSERT_TRUE(commands->Execute("serto burned"));
      ASSERT_TRUE(commands->Execute("serfrom burned"));
      for (size_t k = 0; k < std::size(cases); ++k) {
        // The objects of the cast went with the loads; they are found by their identifiers.
        const auto* object = EScene::Get()->FindGenericObject(ids[k]);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->mObjectState, cases[k].state);
        int fires = 0;
        for (const Actor* actor : object->mFireObjects) {
          const auto* fire = dynamic_cast<const EFireObject*>(actor);
          if (fire == nullptr) continue;
          ++fires;
          EXPECT_FLOAT_EQ(fire->mEnergy, cases[k].energy) << "fire object " << fire->GetId() << " of object "
                                                           << object->GetId() << " in burn state " << cases[k].state;
        }
        EXPECT_GT(fires, 0);
      }
    }
    for (int frame = 0; frame < 10; ++frame) RunFrame(app);
  });
}

// The vehicles' sirens as a fake sound output that plays whatever it is given.
class SirenSounds : public VehicleSignalSounds {
 public:
  bool Exists(const char16_t*) const override { return true; }
  int Play(const char16_t*, const eng::Vec3&, bool loop) override {
    ++plays;
    if (loop) ++loops;
    playing.insert(next);
    return next++;
  }
  bool IsAudible(int handle) const override { return playing.count(handle) != 0; }
  void Stop(int handle) override { playing.erase(handle); }
  void SetVolume(int, float) override {}
  void SetPosition(int, const eng::Vec3&) override {}
  bool AreSoundsSuppressed() const override { return false; }
  int plays = 0;
  int loops = 0;
  std::set<int> playing;
  int next = 1;
};

// A siren that sounds when the game is saved sounds after the load, for the time it had left;
// a silent one stays silent (the load once read the siren's place past, and every siren was
// silent afterwards).
TEST(SceneRoundTrip, ASirenSoundingWhenSavedSoundsAfterTheLoad) {
  SirenSounds sounds;
  PlayRoundTripGame(10, [&sounds](GameApp& app, const apptest::TempHome&) {
    SetVehicleSignalSounds(&sounds);
    BLCommandRegistry* commands = BLCommandRegistry::GetInstance();
    // Vehicles with blue lights and a siren: the first sounds for a while, the second stays
    // silent with its lights on.
    std::vector<EVehicle*> sirens;
    for (EVehicle* vehicle : FindOwnershipCast(*EScene::Get()).vehicles) {
      vehicle->SetBlueLights(true);
      if (!vehicle->IsBlueLightOn()) continue;
      vehicle->Siren(40.0f);
      if (vehicle->mSirenSound > 0) sirens.push_back(vehicle);
    }
    ASSERT_GE(sirens.size(), 2u) << "vehicles with blue lights and a siren";
    for (size_t k = 1; k < sirens.size(); ++k) sirens[k]->ApplyPeerSiren(false);
    const float left = sirens[0]->mSirenTime;
    const int32_t sounding = sirens[0]->GetId();
    const int32_t silent = sirens[1]->GetId();
    ASSERT_LT(sirens[1]->mSirenSound, 1);
    for (int cycle = 1; cycle <= 2; ++cycle) {
      SCOPED_TRACE(testing::Message() << "load " << cycle);
      const int loops = sounds.loops;
      ASSERT_TRUE(commands->Execute("serto siren"));
      ASSERT_TRUE(commands->Execute("serfrom siren"));
      const auto* loud = dynamic_cast<const EVehicle*>(EScene::Get()->FindGenericObject(sounding));
      const auto* quiet = dynamic_cast<const EVehicle*>(EScene::Get()->FindGenericObject(silent));
      ASSERT_NE(loud, nullptr);
      ASSERT_NE(quiet, nullptr);
      EXPECT_GT(loud->mSirenSound, 0) << "the siren sounds after the load";
      EXPECT_TRUE(sounds.IsAudible(loud->mSirenSound));
      EXPECT_FLOAT_EQ(loud->mSirenTime, left);
      EXPECT_EQ(sounds.loops, loops + 1) << "one looping siren started by the load";
      EXPECT_LT(quiet->mSirenSound, 1) << "a silent siren stays silent";
    }
    for (int frame = 0; frame < 10; ++frame) RunFrame(app);
    SetVehicleSignalSounds(nullptr);
  });
  SetVehicleSignalSounds(nullptr);
}

// The damaged savegames' first two parts.
[[maybe_unused]] const bool gFirstDamagePartsRegistered = sceneroundtrip::RegisterDamageParts(0, 2, __FILE__, __LINE__);

}  // namespace
