// A small world for the person tests: one scene over flat ground, a game session that steps
// simulation ticks and turns the fire-turn counter, a mission that records its counters and
// person hooks, the commands person prototypes name, person prototypes built in code, and a
// seeded random sequence. Later person tests build on it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "baselib/console.h"
#include "baselib/rand15.h"
#include "game/actions/action_list.h"
#include "game/actors/force_field.h"
#include "game/actors/waiting_point.h"
#include "game/commands/command.h"
#include "game/missions/mission.h"
#include "game/objects/fire_object.h"
#include "game/objects/person_prototype.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/terrain_class.h"
#include "game/scene/scene_seams.h"
#include "tests/support/recording_console.h"

namespace personworld {

// Records counters and the person hooks, in order.
class Mission : public EMission {
 public:
  void AddToCounterByName(const char* name, int amount) override {
    counters[name] += amount;
    calls.push_back(std::string("counter:") + name);
  }
  void OnPersonDied(EPerson* person) override {
    calls.push_back("killed:" + std::to_string(person != nullptr ? person->GetId() : -1));
  }
  void OnPersonInjured(EPerson* person) override { calls.push_back("injured:" + Id(person)); }
  void OnInjuryAdded(EPerson* person, int32_t cause) override {
    calls.push_back("damaged:" + Id(person) + ":" + std::to_string(cause));
  }
  void OnPersonHealthBelow20(EPerson* person) override { calls.push_back("below20:" + Id(person)); }
  void OnPersonHealthBelow15(EPerson* person) override { calls.push_back("below15:" + Id(person)); }
  void OnPersonHealthBelow10(EPerson* person) override { calls.push_back("below10:" + Id(person)); }
  void OnPersonFollow(EPerson* person, int32_t leaderId) override {
    calls.push_back("follow:" + Id(person) + ":" + std::to_string(leaderId));
  }
  void OnObjectPlaced(EGenericObject* object) override {
    calls.push_back("placed:" + std::to_string(object != nullptr ? object->GetId() : -1));
  }
  int32_t GetCounter(const char* name) override { return Counter(name); }
  void OnPersonHit(EPerson* person, EGenericObject* source, int32_t type) override {
    calls.push_back("hit:" + Id(person) + ":" + std::to_string(source != nullptr ? source->GetId() : -1) + ":" +
                    std::to_string(type));
  }
  bool HidesMarkers() const override { return hideMarkers; }
  bool hideMarkers = false;
  void RedeployLoadedTransports(int32_t kind) override { calls.push_back("redeploy:" + std::to_string(kind)); }
  static std::string Id(const EPerson* person) { return std::to_string(person != nullptr ? person->GetId() : -1); }
  // The recorded calls that start with the prefix.
  std::vector<std::string> CallsStartingWith(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& call : calls)
      if (call.rfind(prefix, 0) == 0) found.push_back(call);
    return found;
  }
  int Counter(const std::string& name) const {
    auto found = counters.find(name);
    return found == counters.end() ? 0 : found->second;
  }

  std::map<std::string, int> counters;
  std::vector<std::string> calls;
};

// A game session: ticks of 0.05 s and the fire turn of zq_firesteps (4) turns.
class Session : public SceneGameSession {
 public:
  bool Exists() const override { return exists; }
  int GetSessionKind() const override { return kind; }
  bool IsMultiplayerSession() const override { return multiplayer; }
  bool IsHostSession() const override { return host; }
  float GetTickLength() const override { return 0.05f; }
  float GetGameTime() const override { return gameTime; }
  EMission* GetMission() const override { return mission; }
  int GetFireTurnCounter() const override { return fireTurn; }

  bool exists = true;
  int kind = 1;
  bool multiplayer = false;
  bool host = false;
  EMission* mission = nullptr;
  float gameTime = 0.0f;
  int fireTurn = 0;
  static constexpr int kFireSteps = 4;
};

class Editor : public SceneEditor {
 public:
  bool Exists() const override { return exists; }
  bool exists = false;
};

// Flat ground at height 0.
class FlatGround : public GridRayCaster {
 public:
  bool CastRay(const eng::Vec3& from, const eng::Vec3& to, GridRayHit& hit) override {
    (void)to;
    hit.position = {from.x, from.y, 0.0f, 1.0f};
    hit.normal = {0.0f, 0.0f, 1.0f, 1.0f};
    return true;
  }
};

// A command of the panel, registered for the program's life.
class Command : public ECommand {
 public:
  explicit Command(const char* name) : ECommand(name) {}
};

// The commands that the person roles read from prototypes.
inline void RegisterPersonCommands() {
  static Command commands[] = {Command("Heal"),     Command("AimedShot"),       Command("Dive"),
                               Command("CallDog"),  Command("Negotiate"),       Command("GetFlashgrenade"),
                               Command("SendDog"),  Command("Extinguish")};
  (void)commands;
}

// A mod data tree at `media` with the bundled terrain and material tables and the bundled person
// prototypes copied from `sourceMedia`, the person commands registered and the terrain classes
// loaded (the caller destroys the terrain class registry).
inline void PrepareBundledPersons(const std::filesystem::path& sourceMedia, const std::filesystem::path& media) {
  namespace fs = std::filesystem;
  fs::create_directories(media / "Specs");
  for (const char* table : {"terrain.xml", "materials.xml"})
    fs::copy_file(sourceMedia / "Tables" / table, media / "Specs" / table);
  fs::create_directories(media / "Prototypes");
  fs::copy(sourceMedia / "Prototypes" / "Persons", media / "Prototypes" / "Persons", fs::copy_options::recursive);
  RegisterPersonCommands();
  TerrainClassRegistry::Create()->Load();
}

// A person prototype made in code: role, gender, commands and animations.
struct PrototypeTraits {
  int32_t role = 1;
  int32_t gender = 0;
  int32_t squadType = 0;
  int32_t animalRole = 0;
  std::vector<const char*> commands;
  std::vector<const char*> animations;
  BLString material{"Person"};
};

inline std::unique_ptr<PersonPrototype> MakePrototype(const PrototypeTraits& traits) {
  auto prototype = std::make_unique<PersonPrototype>(BLWString(u"Persons"), BLWString(u"test"), BLWString(u"test.zqp"));
  prototype->mRole = traits.role;
  prototype->mGender = traits.gender;
  prototype->mSquadType = traits.squadType;
  prototype->mAnimalRole = traits.animalRole;
  prototype->mMaterial = traits.material;
  for (int index = 0; index < PersonPrototype::kResistanceCount; ++index)
    prototype->mResistances[index] = 0.1f * static_cast<float>(index);
  for (const char* command : traits.commands) prototype->mCommands.emplace_back(command);
  for (const char* animation : traits.animations) {
    AnimationSetting setting;
    setting.mName = animation;
    prototype->mAnimations[BLString(animation)] = setting;
  }
  return prototype;
}

class World : public ::testing::Test {
 protected:
  void SetUp() override {
    BLSetConsole(&console);
    BLSeedRand15(7);
    RegisterPersonCommands();
    session.mission = &mission;
    SetSceneGameSession(&session);
    SetSceneEditor(&editor);
    EFireObject::RegisterClass();
    WaitingPoint::RegisterClass();
    ForceField::RegisterClass();
    EPerson::RegisterClass();
    scene = std::make_unique<EScene>(false);
    scene->mGrid.SetRayCaster(&ground);
  }
  void TearDown() override {
    scene.reset();
    SetSceneEditor(nullptr);
    SetSceneGameSession(nullptr);
    BLSetConsole(nullptr);
  }

  // A person of the prototype (or none) added to the scene and stood at the position with a
  // box of the half size.
  EPerson* AddPerson(Prototype* prototype, const eng::Vec3& position = {}, float halfSize = 30.0f) {
    auto* person = static_cast<EPerson*>(scene->AddActor(new EPerson(prototype), false));
    Stand(*person, position, halfSize);
    return person;
  }
  // Puts the person at the position with its box and grid cells there.
  void Stand(EPerson& person, const eng::Vec3& position, float halfSize = 30.0f) {
    person.mPosition = position;
    person.SetBounds({position.x, position.y, position.z, 1.0f}, halfSize, halfSize, 0.0f);
    scene->mGrid.RemoveObject(&person, true);
    person.SetBox(position - eng::Vec3{halfSize, halfSize, halfSize}, position + eng::Vec3{halfSize, halfSize, halfSize});
    scene->mGrid.AddObject(&person);
  }
  // A waiting point of the type at the centre, facing +x.
  WaitingPoint* AddWaitingPoint(int32_t type, const eng::Vec3& centre, float radius = 100.0f, float probability = 1.0f) {
    // The point keeps its own grid entry up to date as its settings change.
    auto* point = static_cast<WaitingPoint*>(scene->CreateWaitingPoint());
    point->SetType(type);
    point->SetRadius(radius);
    point->SetCatchmentRadius(radius);
    point->SetProbability(probability);
    point->SetPosition({centre.x, centre.y, centre.z, 1.0f});
    return point;
  }
  // One simulation tick: every object's tick, the fire turn on its own turn.
  void Tick() {
    scene->TickObjects();
    session.gameTime += session.GetTickLength();
    session.fireTurn = (session.fireTurn + 1) % Session::kFireSteps;
  }
  // The class names of the person's queued actions, head first.
  static std::vector<std::string> ActionNames(const EPerson& person) {
    std::vector<std::string> names;
    const EActionList& list = person.GetActionList();
    for (int index = 0; index < list.GetCount(); ++index)
      if (const EAction* action = list.GetAt(index)) names.emplace_back(action->GetName());
    return names;
  }

  testsupport::RecordingConsole console;
  Session session;
  Mission mission;
  Editor editor;
  FlatGround ground;
  std::unique_ptr<EScene> scene;
};

}  // namespace personworld
