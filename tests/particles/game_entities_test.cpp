// The game's engine entity classes: made by class name, the emitter's variables, its effect's
// life, the shadow bit and the switched-off think calls.
#include "engine/entity.h"
#include "particles/game_entities.h"
#include "particles_test_support.h"

using namespace ptest;

namespace {

// Adds to the particle fixture a registry with the two entity classes and two effect files:
// "default", which an emitter plays unless told otherwise, and "campfire", which tests ask for by
// name.
class GameEntityTest : public ParticleFixture {
 protected:
  void SetUp() override {
    ParticleFixture::SetUp();
    // The result is the number of classes newly added, 2 on a fresh registry. A repeated call
    // gives 0, as the first test checks.
    ASSERT_EQ(RegisterGameEntityClasses(registry), 2);
    WriteEmitter("default", EffectXml({"<birthrate value=\"5\"/><maxparticles count=\"6\"/>"}));
    WriteEmitter("campfire", EffectXml({"<birthrate value=\"9\"/><maxparticles count=\"8\"/>"}));
  }
  // An entity of a class with variables set before the engine initialises it.
  eng::Entity* Make(eng::EntityManager& entities, const char* className,
                    std::initializer_list<std::pair<const char*, const char*>> variables, const eng::Vec3& at) {
    // Builds the entity from its class entry instead of through CreateEntity, which would
    // initialise it at once and start the default effect before the variables were set. The class
    // must be registered.
    std::unique_ptr<eng::Entity> entity = registry.Find(className)->create();
    auto* game = dynamic_cast<BaseGameEntity_cl*>(entity.get());
    EXPECT_NE(game, nullptr);
    for (const auto& [name, value] : variables) EXPECT_TRUE(game->SetVariable(name, value)) << name;
    // Set before the entity is handed over, because the effect takes its position at
    // initialisation and does not follow later moves.
    entity->SetPosition(at);
    // The entity manager becomes the owner; the returned pointer is good until the entity is
    // removed and freed.
    return entities.AddEntity(std::move(entity));
  }

  eng::EntityClassRegistry registry;
};

TEST_F(GameEntityTest, ClassesAreKnownByNameOnce) {
  EXPECT_TRUE(registry.IsRegistered("BaseGameEntity_cl"));
  EXPECT_TRUE(registry.IsRegistered("Emitter_cl"));
  EXPECT_TRUE(registry.IsDerivedFrom("Emitter_cl", "BaseGameEntity_cl"));
  EXPECT_FALSE(registry.IsDerivedFrom("BaseGameEntity_cl", "Emitter_cl"));
  EXPECT_EQ(RegisterGameEntityClasses(registry), 0);

  const auto& table = Emitter_cl::GetVariableTable();
  ASSERT_EQ(table.size(), 2u);
  EXPECT_STREQ(table[0].name, "EmitterFile");
  EXPECT_STREQ(table[0].defaultValue, "default");
  // The limit counts characters: a later test has 260 accepted and 261 refused.
  EXPECT_EQ(table[0].maxLength, 260);
  EXPECT_STREQ(table[1].name, "Active");
  EXPECT_STREQ(table[1].defaultValue, "TRUE");
  EXPECT_TRUE(BaseGameEntity_cl::GetVariableTable().empty());
}

TEST_F(GameEntityTest, EmitterMadeByClassNameStartsTheDefaultEffectWhereItStands) {
  eng::EntityManager entities(registry);
  eng::Entity* entity = entities.CreateEntity("Emitter_cl", {10.0f, 20.0f, 30.0f});
  auto* emitter = dynamic_cast<Emitter_cl*>(entity);
  ASSERT_NE(emitter, nullptr);
  EXPECT_STREQ(emitter->GetClassName(), "Emitter_cl");
  ASSERT_NE(emitter->GetEffect(), nullptr);
  EXPECT_TRUE(manager->IsLive(emitter->GetEffect()));
  EXPECT_STREQ(emitter->GetEffect()->GetName().GetText(), "default");
  EXPECT_EQ(emitter->GetEffect()->GetPosition(), eng::Vec3(10.0f, 20.0f, 30.0f));

  // Moving the entity leaves the effect where it was.
  emitter->SetPosition({500.0f, 0.0f, 0.0f});
  EXPECT_EQ(emitter->GetEffect()->GetPosition(), eng::Vec3(10.0f, 20.0f, 30.0f));

  // Removing the entity gives the effect back.
  EXPECT_EQ(manager->GetLiveCount(), 1);
  // Removal takes two steps: Remove marks the entity, and FreeRemovedEntities destroys it and
  // returns how many it freed. The effect is given back with the entity, so the live count falls
  // from 1 to 0.
  entity->Remove();
  EXPECT_EQ(entities.FreeRemovedEntities(), 1);
  EXPECT_EQ(manager->GetLiveCount(), 0);
}

TEST_F(GameEntityTest, EmitterVariablesChooseTheEffectOrNone) {
  eng::EntityManager entities(registry);
  auto* fire = dynamic_cast<Emitter_cl*>(Make(entities, "Emitter_cl", {{"EmitterFile", "campfire"}}, {1, 2, 3}));
  ASSERT_NE(fire, nullptr);
  ASSERT_NE(fire->GetEffect(), nullptr);
  EXPECT_STREQ(fire->GetEffect()->GetName().GetText(), "campfire");

  auto* off = dynamic_cast<Emitter_cl*>(Make(entities, "Emitter_cl", {{"Active", "FALSE"}}, {}));
  ASSERT_NE(off, nullptr);
  EXPECT_FALSE(off->IsActive());
  EXPECT_EQ(off->GetEffect(), nullptr);
  // The one live effect is the campfire. An inactive emitter starts none, even though the default
  // file exists.
  EXPECT_EQ(manager->GetLiveCount(), 1);
  off->Remove();
  entities.FreeRemovedEntities();
  EXPECT_EQ(manager->GetLiveCount(), 1);  // released nothing

  // Values the variables cannot take are refused and change nothing.
  Emitter_cl probe;
  EXPECT_FALSE(probe.SetVariable("Active", "maybe"));
  EXPECT_TRUE(probe.IsActive());
  EXPECT_FALSE(probe.SetVariable("EmitterFile", std::string(261, 'x').c_str()));
  EXPECT_TRUE(probe.SetVariable("EmitterFile", std::string(260, 'x').c_str()));
  EXPECT_FALSE(probe.SetVariable("Colour", "red"));
  // Lower case is taken as well as the "FALSE" used above, while "maybe" is refused and leaves the
  // emitter active.
  EXPECT_TRUE(probe.SetVariable("Active", "false"));
  EXPECT_FALSE(probe.IsActive());
}

// Made by class name the emitter starts the default effect at once; naming its file afterwards
// (as the program's model host does) gives the default effect back, and the next initialisation
// starts the named one. The same name again keeps the running effect.
TEST_F(GameEntityTest, EmitterNamedAfterItStartedPlaysTheNamedEffect) {
  eng::EntityManager entities(registry);
  auto* emitter = dynamic_cast<Emitter_cl*>(entities.CreateEntity("Emitter_cl", {4.0f, 5.0f, 6.0f}));
  ASSERT_NE(emitter, nullptr);
  ASSERT_NE(emitter->GetEffect(), nullptr);
  EXPECT_TRUE(emitter->SetVariable("EmitterFile", "campfire"));
  // Naming another file releases the old effect but starts nothing, so the emitter has none until
  // InitFunction runs again.
  EXPECT_EQ(emitter->GetEffect(), nullptr);
  EXPECT_EQ(manager->GetLiveCount(), 0);
  emitter->InitFunction();
  ASSERT_NE(emitter->GetEffect(), nullptr);
  EXPECT_STREQ(emitter->GetEffect()->GetName().GetText(), "campfire");
  EXPECT_EQ(emitter->GetEffect()->GetPosition(), eng::Vec3(4.0f, 5.0f, 6.0f));
  const ParticleEffect* running = emitter->GetEffect();
  EXPECT_TRUE(emitter->SetVariable("EmitterFile", "campfire"));
  // Compares the pointers: setting the name it already has must keep the very same effect and not
  // start a fresh one.
  EXPECT_EQ(emitter->GetEffect(), running);
  EXPECT_EQ(manager->GetLiveCount(), 1);
}

TEST_F(GameEntityTest, EmitterOutlivingTheManagerReleasesNothing) {
  auto emitter = std::make_unique<Emitter_cl>();
  emitter->InitFunction();
  ASSERT_NE(emitter->GetEffect(), nullptr);
  // Destroys the manager while the emitter still holds its effect, so the emitter's destructor has
  // to cope with finding no manager.
  ParticleManager::Destroy();
  manager = nullptr;
  emitter.reset();  // no manager: nothing to give back to
  // Gives the fixture a working manager again, with the same host, in place of the one destroyed
  // above.
  manager = ParticleManager::Create();
  manager->SetHost(&host);
  manager->Init();
}

TEST_F(GameEntityTest, ShadowsSwitchBitThirtyOneAndTheFlag) {
  BaseGameEntity_cl entity;
  // Bits 31 and 0 are set. Switching shadows off must clear bit 31 alone, leaving 0x1, and
  // switching them on must bring it back without touching bit 0.
  entity.SetVisibleBitmask(0x80000001u);
  entity.EnableShadows(false);
  EXPECT_EQ(entity.GetVisibleBitmask(), 0x1u);
  EXPECT_FALSE(entity.GetCastShadows());
  entity.EnableShadows(true);
  EXPECT_EQ(entity.GetVisibleBitmask(), 0x80000001u);
  EXPECT_TRUE(entity.GetCastShadows());

  BaseGameEntity_cl owner;
  EXPECT_EQ(entity.GetOwnerEntity(), nullptr);
  entity.SetOwnerEntity(&owner);
  EXPECT_EQ(entity.GetOwnerEntity(), &owner);
}

TEST_F(GameEntityTest, ThinkCallsSwitchThemselvesOff) {
  eng::EntityManager entities(registry);
  eng::Entity* plain = entities.CreateEntity("BaseGameEntity_cl", {});
  eng::Entity* emitter = entities.CreateEntity("Emitter_cl", {});
  ASSERT_NE(dynamic_cast<BaseGameEntity_cl*>(plain), nullptr);
  // Thinking is on when the entity is made, so the false values below come from the two runs and
  // not from the start state.
  EXPECT_TRUE(plain->GetThinkFunctionStatus());
  entities.RunPreThink();
  entities.RunThink();
  EXPECT_FALSE(plain->GetThinkFunctionStatus());
  EXPECT_FALSE(emitter->GetThinkFunctionStatus());
}

}  // namespace
