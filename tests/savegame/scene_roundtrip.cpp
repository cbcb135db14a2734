// The running default map of the savegame round trips (scene_roundtrip.h): "zun -game default" in
// this process, headless, inside a game session, with a unit of every person and vehicle
// prototype, hoses, traffic lights, a particle object, a crate falling under physics, the map's
// burning house and a burning car, walks and waits in the units' action lists; the digest of its
// state, and the damaged savegames loaded into it.
#include "tests/savegame/scene_roundtrip.h"

#include <gtest/gtest.h>


#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/savegame.h"
#include "baselib/command.h"
#include "baselib/rand15.h"
#include "game/actions/action.h"
#include "game/actions/action_list.h"
#include "game/actions/small_actions.h"
#include "game/missions/mission.h"
#include "game/objects/fire_object.h"
#include "game/objects/generic_object.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_manager.h"
#include "game/scene/escene.h"
#include "game/scene/escene_savegame.h"
#include "game/scene/scene_seams.h"
#include "game/routefinder/local_search.h"
#include "game/routefinder/route_finder.h"
#include "game/session/game.h"
#include "physics/physics_entity.h"
#include "tests/app/temp_home.h"
#include "tests/savegame/running_game.h"

namespace sceneroundtrip {

using runninggame::kGroundZ;
using runninggame::RunFrame;

void AddRoundTripPhysics(const EGenericObject& object, RoundTripActorState& state) {
  TvkPhysXEntity* physics = object.mPhysicsEntity != nullptr ? object.mPhysicsEntity
                                                              : dynamic_cast<TvkPhysXEntity*>(object.mEntity);
  PhysXEntityState stored;
  if (physics == nullptr || !physics->GetState(stored)) return;
  state.words += " bodies " + std::to_string(stored.actors.size());
  for (const PhysXActorState& body : stored.actors) {
    for (float v : {body.position.x, body.position.y, body.position.z, body.linearVelocity.x, body.linearVelocity.y,
                    body.linearVelocity.z, body.angularVelocity.x, body.angularVelocity.y, body.angularVelocity.z})
      state.numbers.push_back(v);
  }
}

// The state of every game object and fire object of the scene; without `motion` the game
// objects' places, speeds and physics bodies are left out (words and fire values only).
RoundTripDigest TakeRoundTripDigest(const EScene& scene, bool motion) {
  RoundTripDigest digest;
  for (auto* node = scene.mActors.First(); node != nullptr; node = scene.mActors.Next(node)) {
    const Actor* actor = node->mValue;
    RoundTripActorState state;
    state.words = "kind " + std::to_string(actor->GetKind()) + " " + actor->GetName().GetText();
    if (const auto* fire = dynamic_cast<const EFireObject*>(actor)) {
      state.numbers = {fire->mHeat, fire->mEnergy, fire->mTemperature};
      state.words += fire->IsBurning() ? " burning" : " cold";
    } else if (const auto* object = dynamic_cast<const EGenericObject*>(actor)) {
      if (motion) {
        state.place = {object->mPosition.x, object->mPosition.y, object->mPosition.z};
        state.numbers = {object->mCurrentSpeed};
        state.turn.assign(std::begin(object->mRotation.m), std::end(object->mRotation.m));
      }
      state.words += object->IsBurning() ? " burning" : " cold";
      const EActionList& actions = object->GetActionList();
      for (int i = 0; i < actions.GetCount(); ++i) {
        const EAction* action = actions.GetAt(i);
        state.words += std::string(" ") + (action != nullptr ? action->GetName() : "(none)");
      }
      if (motion) AddRoundTripPhysics(*object, state);
    } else {
      continue;
    }
    digest[node->mKey] = state;
  }
  return digest;
}

// The two digests name the same actors in the same words, with numbers that agree within a
// small part of their size.
void ExpectSameRoundTripDigest(const RoundTripDigest& before, const RoundTripDigest& after) {
  EXPECT_EQ(before.size(), after.size());
  for (const auto& [id, state] : after)
    if (before.count(id) == 0) ADD_FAILURE() << "actor " << id << " (" << state.words << ") is new after the load";
  int reported = 0;
  for (const auto& entry : before) {
    // Named references, not a structured binding: the comparing lambda below captures them.
    const auto& id = entry.first;
    const RoundTripActorState& state = entry.second;
    const auto found = after.find(id);
    if (found == after.end()) {
      ADD_FAILURE() << "actor " << id << " (" << state.words << ") is gone after the load";
      continue;
    }
    const RoundTripActorState& other = found->second;
    EXPECT_EQ(state.words, other.words) << "actor " << id;
    if (state.numbers.size() != other.numbers.size() || state.place.size() != other.place.size() ||
        state.turn.size() != other.turn.size()) {
      ADD_FAILURE() << "actor " << id << " (" << state.words << "): " << state.numbers.size() << " numbers against "
                    << other.numbers.size();
      continue;
    }
    // A place may be up to a unit off (savegames before exact route nodes kept a route's nodes
    // in whole units).
    const auto compare = [&](const std::vector<float>& mine, const std::vector<float>& theirs, float slack,
                             const char* what) {
      for (size_t k = 0; k < mine.size() && reported < 40; ++k) {
        const float a = mine[k];
        const float b = theirs[k];
        if (std::fabs(a - b) > slack + 0.001f * std::max(std::fabs(a), std::fabs(b))) {
          ADD_FAILURE() << "actor " << id << " (" << state.words << ") " << what << " " << k << ": " << a << " against "
                        << b;
          ++reported;
        }
      }
    };
    compare(state.place, other.place, 1.0f, "place");
    // The physics engine's contact cache is no part of a savegame: a body settling on the ground
    // after a load may turn a few hundredths otherwise.
    compare(state.turn, other.turn, 0.05f, "turn");
    compare(state.numbers, other.numbers, 0.01f, "number");
  }
}

std::string ReadRoundTripFile(const std::filesystem::path& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error) return std::string();
  std::string bytes(static_cast<size_t>(size), '\0');
  std::ifstream in(path, std::ios::binary);
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return std::string();
  return bytes;
}

// Of two savegames, where they first differ (or their common length).
size_t FirstDifference(const std::string& a, const std::string& b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i)
    if (a[i] != b[i]) return i;
  return common;
}

// Everything the round trip needs beside the map's own objects.
void PopulateRoundTripGame(EScene& scene) {
  std::vector<EGenericObject*> units = runninggame::AddEveryUnit(scene);
  ASSERT_GE(units.size(), 20u) << "too few prototypes";
  EGenericObject* carrier = nullptr;
  EGenericObject* engine = nullptr;
  EGenericObject* car = nullptr;
  for (auto* node = scene.mGenericObjects.First(); node != nullptr; node = scene.mGenericObjects.Next(node)) {
    auto* object = dynamic_cast<EGenericObject*>(node->mValue);
    if (object == nullptr) continue;
    if (carrier == nullptr && object->GetName() == "firefighter") carrier = object;
    if (engine == nullptr && object->GetName() == "fire engine") engine = object;
    if (car == nullptr && object->GetKind() == AK_VEHICLE && !object->mFireObjects.empty() && object != engine)
      car = object;
  }
  ASSERT_NE(carrier, nullptr);
  ASSERT_NE(engine, nullptr);
  scene.AddHose(carrier, engine, 9001);
  ASSERT_NE(scene.FindHose(9001), nullptr);
  // A car burns beside the map's burning house.
  if (car != nullptr) {
    for (Actor* actor : car->mFireObjects)
      if (auto* fire = dynamic_cast<EFireObject*>(actor)) fire->Ignite();
  }
  // Walks, waits and selections.
  for (size_t i = 0; i < units.size(); ++i) {
    EGenericObject* unit = units[i];
    if (i % 3 == 0) {
      const float x = -2500.0f + 4000.0f * static_cast<float>(i) / static_cast<float>(units.size());
      unit->MoveToPoint(APM_APPEND, eng::Vec4{x, -600.0f, kGroundZ, 1.0f}, false);
    } else if (i % 3 == 1) {
      unit->PushAction<EActionWait>(APM_APPEND, 30.0f);
    }
    if (i % 4 == 0) scene.Select(unit, false);
  }
  PrototypeManager* prototypes = PrototypeManager::Get();
  ASSERT_NE(prototypes, nullptr);
  // Two traffic lights of one group.
  Prototype* light = prototypes->GetPrototype(BLWString(u"mod:Prototypes/Objects/Street/trafficlight01.zqp"));
  ASSERT_NE(light, nullptr);
  for (int phase = 1; phase <= 2; ++phase) {
    auto* object = dynamic_cast<EGenericObject*>(scene.AddObjectFromPrototype(light, -1));
    ASSERT_NE(object, nullptr);
    object->SetName(phase == 1 ? BLWString(u"traffic_7_1_3") : BLWString(u"traffic_7_2_3"));
    object->SetPosition(-200.0f + 400.0f * static_cast<float>(phase), -650.0f, kGroundZ);
    object->SetupTrafficLight();
  }
  // A particle object.
  Prototype* signal = prototypes->GetPrototype(BLWString(u"mod:Prototypes/Objects/Effects/firesignal.zqp"));
  ASSERT_NE(signal, nullptr);
  auto* particle = dynamic_cast<EGenericObject*>(scene.AddObjectFromPrototype(signal, -1));
  ASSERT_NE(particle, nullptr);
  particle->SetPosition(600.0f, -900.0f, kGroundZ);
  // A crate dropped from above, falling under physics.
  Prototype* crate = prototypes->GetPrototype(BLWString(u"mod:Prototypes/Objects/Misc/crate.zqp"));
  ASSERT_NE(crate, nullptr);
  auto* falling = dynamic_cast<EGenericObject*>(scene.AddObjectFromPrototype(crate, -1));
  ASSERT_NE(falling, nullptr);
  falling->SetPosition(900.0f, -900.0f, kGroundZ + 2000.0f);
  falling->EnablePhysics();
}

// The game's complaints, after a failure.
void PrintRoundTripComplaints(const apptest::TempHome& home) {
  const std::vector<std::string> log = home.ReadLog("zun");
  for (size_t i = 0; i < log.size(); ++i) {
    const bool complaint = !log[i].empty() && (log[i][0] == '?' || log[i][0] == '!');
    if (complaint || getenv("ZUN_SHAKE_LOG") != nullptr) std::cout << log[i] << "\n";
  }
}

// The route searches measure their slices of a frame on this clock, which stands still: every
// search gets as far in a frame as its own limits let it, however busy the machine is, so that
// two runs of the same game search alike.
eng::ManualClock gRoundTripSearchClock;

// Starts "zun -game default" in this process inside a game session with a mission, fills it
// (PopulateRoundTripGame) and runs `frames` frames; false (with a failure) when it could not.
bool StartRoundTripGame(GameApp& app, int frames) {
  const bool started = app.Init(LaunchMode::Game, "default");
  EXPECT_TRUE(started) << app.GetLastError();
  Game* game = Game::Get();
  EXPECT_NE(game, nullptr) << "the program made no game session";
  if (!started || game == nullptr) return false;
  game->SetMission(new EMission());
  EScene* scene = EScene::Get();
  EXPECT_NE(scene, nullptr);
  if (scene == nullptr) return false;
  EXPECT_GT(scene->GetGenericObjectCount(), 0) << "the default map was not loaded";
  ERouteFinder* routeFinder = ERouteFinder::Get();
  EXPECT_NE(routeFinder, nullptr);
  if (routeFinder != nullptr) routeFinder->SetClock(&gRoundTripSearchClock);
  PopulateRoundTripGame(*scene);
  for (int frame = 0; frame < frames && !::testing::Test::HasFatalFailure(); ++frame) RunFrame(app);
  return !::testing::Test::HasFatalFailure();
}

// A game of the default map in this process, filled and run `frames` frames, handed to `body`;
// shut down afterwards, with the game's complaints printed after a failure.
void PlayRoundTripGame(int frames, const std::function<void(GameApp&, const apptest::TempHome&)>& body) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  runninggame::PrepareRunningGame(home, ZUN_BINARY);
  GameApp app;
  // A seeded game: every run plays the same scene, whatever ran before in this process.
  BLSeedRand15(1);
  ERouterLocalSearch::SetClock(&gRoundTripSearchClock);
  if (StartRoundTripGame(app, frames)) body(app, home);
  app.Shutdown();
  ERouterLocalSearch::SetClock(nullptr);
  if (::testing::Test::HasFailure()) PrintRoundTripComplaints(home);
}

// The savegame and the saved-and-loaded game's savegame, each without its header block (time of
// saving, thumbnail).
void SaveLoadAndSaveAgain(const apptest::TempHome& home, std::string& first, std::string& second) {
  BLCommandRegistry* commands = BLCommandRegistry::GetInstance();
  ASSERT_TRUE(commands->Execute("serto first"));
  ASSERT_TRUE(commands->Execute("serfrom first"));
  ASSERT_TRUE(commands->Execute("serto second"));
  const size_t header = 1 + 4 + static_cast<size_t>(kSaveGameHeaderSize);
  first = ReadRoundTripFile(home.SaveFolder() / "first.ksv");
  second = ReadRoundTripFile(home.SaveFolder() / "second.ksv");
  ASSERT_GT(first.size(), header);
  ASSERT_GT(second.size(), header);
  first.erase(0, header);
  second.erase(0, header);
}

// Every actor's cells in the scene grid, by identifier (-1s: filed in none).
std::map<int32_t, std::array<int, 4>> RoundTripGridCells(const EScene& scene) {
  std::map<int32_t, std::array<int, 4>> cells;
  for (auto* node = scene.mActors.First(); node != nullptr; node = scene.mActors.Next(node)) {
    const Actor* actor = node->mValue;
    cells[node->mKey] = {actor->mGridRect[0], actor->mGridRect[1], actor->mGridRect[2], actor->mGridRect[3]};
  }
  return cells;
}


// Where a damaged savegame is cut or changed: the first bytes of the file and of the game after
// the header, points spread evenly over the file, and the start, middle and last byte of each
// section the scene's writer reports. Sorted, each once.
std::vector<size_t> DamagePoints(size_t fileSize, const std::vector<SavegameSectionMarks::Mark>& sections) {
  const size_t header = 1 + 4 + static_cast<size_t>(kSaveGameHeaderSize);
  std::vector<size_t> points;
  for (size_t at = 0; at < 64; at += 7) points.push_back(at);
  for (size_t at = header; at < header + 64; at += 7) points.push_back(at);
  constexpr int kSpread = 16;
  for (int k = 1; k < kSpread; ++k) points.push_back(fileSize * static_cast<size_t>(k) / kSpread);
  points.push_back(fileSize - 1);
  for (size_t k = 0; k < sections.size(); ++k) {
    const size_t begin = static_cast<size_t>(sections[k].second);
    const size_t end = k + 1 < sections.size() ? static_cast<size_t>(sections[k + 1].second) : fileSize;
    if (begin >= end) continue;
    points.push_back(begin);
    points.push_back(begin + (end - begin) / 2);
    points.push_back(end - 1);
  }
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
  points.erase(std::remove_if(points.begin(), points.end(), [&](size_t at) { return at >= fileSize; }), points.end());
  return points;
}

// The section of the savegame that holds byte `at`, by name.
std::string DamagedSection(size_t at, const std::vector<SavegameSectionMarks::Mark>& sections) {
  std::string name = "header";
  for (const auto& [section, begin] : sections)
    if (static_cast<size_t>(begin) <= at) name = section;
  return name;
}

namespace {


// A damaged savegame loaded into the running default map: cut at each point, or with one byte
// changed there, it either loads or leaves the running game as it was (the same actors under the
// same identifiers, names, burning states, action lists and fire values). The game then runs 300
void LoadDamagedSavegames(int part) {
  PlayRoundTripGame(10, [part](GameApp& app, const apptest::TempHome& home) {
    BLCommandRegistry* commands = BLCommandRegistry::GetInstance();
    std::vector<SavegameSectionMarks::Mark> sections;
    {
      SavegameSectionMarks marks;
      ASSERT_TRUE(commands->Execute("serto good"));
      sections = marks.GetMarks();
    }
    const std::string good = ReadRoundTripFile(home.SaveFolder() / "good.ksv");
    ASSERT_GT(good.size(), 1000u);
    // The writer reports its sections in the file's order, the first behind the header block.
    ASSERT_GE(sections.size(), 40u);
    EXPECT_GT(static_cast<size_t>(sections.front().second), 1 + 4 + static_cast<size_t>(kSaveGameHeaderSize));
    for (size_t k = 1; k < sections.size(); ++k) EXPECT_LE(sections[k - 1].second, sections[k].second) << k;
    EXPECT_LT(static_cast<size_t>(sections.back().second), good.size());
    // The running game goes on a little, so that a load that happens shows.
    for (int frame = 0; frame < 5; ++frame) RunFrame(app);
    ASSERT_TRUE(commands->Execute("serto running"));
    const RoundTripDigest running = TakeRoundTripDigest(*EScene::Get(), false);
    const int32_t runningLastId = EScene::Get()->mLastActorId;
    const std::vector<size_t> all = DamagePoints(good.size(), sections);
    std::vector<size_t> points;
    for (size_t k = static_cast<size_t>(part); k < all.size(); k += kDamageParts) points.push_back(all[k]);
    int refused = 0;
    for (const size_t at : points) {
      for (const bool flip : {false, true}) {
        SCOPED_TRACE(testing::Message() << (flip ? "byte changed at " : "cut at ") << at << " ("
                                        << DamagedSection(at, sections) << ")");
        std::string damaged = flip ? good : good.substr(0, at);
        if (flip) damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
        {
          std::ofstream out(home.SaveFolder() / "damaged.ksv", std::ios::binary | std::ios::trunc);
          out.write(damaged.data(), static_cast<std::streamsize>(damaged.size()));
        }
        const bool loaded = commands->Execute("serfrom damaged");
        ASSERT_NE(EScene::Get(), nullptr);
        EXPECT_FALSE(EScene::Get()->mLoadingArchive);
        if (loaded) {
          // Whatever loaded is a game that saves; the running game comes back from its save.
          EXPECT_TRUE(commands->Execute("serto loaded"));
          ASSERT_TRUE(commands->Execute("serfrom running"));
        } else {
          ++refused;
        }
        ASSERT_NE(EScene::Get(), nullptr);
        EXPECT_EQ(EScene::Get()->mLastActorId, runningLastId);
        ExpectSameRoundTripDigest(running, TakeRoundTripDigest(*EScene::Get(), false));
        if (::testing::Test::HasFailure()) return;
      }
    }
    EXPECT_GE(refused, static_cast<int>(points.size()));  // every cut at least
    for (int frame = 0; frame < 300; ++frame) {
      RunFrame(app);
      if (::testing::Test::HasFatalFailure()) return;
    }
  });
}

// One part of the damage points as a test of its own.
class SceneRoundTripDamagePart : public testing::Test {
 public:
  explicit SceneRoundTripDamagePart(int part) : mPart(part) {}
  void TestBody() override { LoadDamagedSavegames(mPart); }

 private:
  int mPart;
};

}  // namespace

bool RegisterDamageParts(int first, int end, const char* file, int line) {
  for (int part = first; part < end; ++part) {
    const std::string name = "ADamagedSavegameLoadsOrLeavesTheRunningGameWhole/" + std::to_string(part);
    testing::RegisterTest("SceneRoundTrip/SceneRoundTripDamage", name.c_str(), nullptr, std::to_string(part).c_str(),
                          file, line, [part]() -> testing::Test* { return new SceneRoundTripDamagePart(part); });
  }
  return true;
}

}  // namespace sceneroundtrip
