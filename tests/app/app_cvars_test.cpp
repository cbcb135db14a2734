// The application's console variables and its engine class registrations.
#include "app/app_cvars.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/app_hooks.h"
#include "engine/entity.h"

namespace {

// A missing variable ends the test at that row, because the following checks dereference the
// pointer. A wrong type, text or flag is only recorded, so one run reports the mismatches of the
// remaining rows too.
TEST(AppVariables, ExistWithTheirTypesDefaultsAndFlags) {
  const struct {
    const char* name;
    // Compared with the text of the variable's type: "b", "i", "f" or "s". The default below is
    // also compared as text, so a float must print as exactly "0.3" and a bool as "0" or "1".
    const char* type;
    const char* text;
    uint32_t flags;
  } table[] = {
      {"zq_devmode", "b", "0", BLCVF_READONLY},
      {"zq_detaillevel", "i", "2", BLCVF_SAVE},
      {"zq_scrollspeed", "i", "1", BLCVF_SAVE},
      {"zq_tutorialenabled", "b", "1", BLCVF_SAVE},
      {"zq_novistest", "b", "0", 0},
      {"zq_ver_major", "i", "2", BLCVF_READONLY},
      {"zq_ver_minor", "i", "0", BLCVF_READONLY},
      {"zq_ver_type", "s", "f", BLCVF_READONLY},
      {"zq_voiceactive", "b", "0", 0},
      {"zq_voicevolume", "f", "-1", BLCVF_SAVE},
      {"zq_voiceenabled", "b", "0", 0},
      {"e_terrainthread", "b", "1", BLCVF_SAVE},
      {"e_extinguish_bars", "b", "1", BLCVF_SAVE},
      {"r_particlebounce", "f", "0.3", BLCVF_SAVE},
      {"r_fastparticles", "b", "1", 0},
  };
  for (const auto& row : table) {
    const BLCVar* var = BLCVarManager::GetInstance()->Find(row.name);
    ASSERT_NE(var, nullptr) << row.name;
    EXPECT_STREQ(var->GetType().GetText(), row.type) << row.name;
    EXPECT_STREQ(var->GetString().GetText(), row.text) << row.name;
    EXPECT_EQ(var->GetFlags(), row.flags) << row.name;
  }
}

// At namespace scope so that the hook lambdas below reach both without capturing anything.
bool gCvarsSceneExists = false;
int gCvarsDetailApplied = 0;

TEST(AppVariables, DetailLevelChangeReachesTheSceneWhenThereIsOne) {
  AppHooks& hooks = GetAppHooks();
  hooks.scene.exists = [] { return gCvarsSceneExists; };
  hooks.scene.applyDetailLevel = [] { ++gCvarsDetailApplied; };

  // Without a scene the new value is accepted but not applied, so the count stays 0. With a scene
  // each of the next two changes adds one, giving 1 and then 2.
  gCvarsSceneExists = false;
  EXPECT_TRUE(zq_detaillevel.SetInt(1));
  EXPECT_EQ(gCvarsDetailApplied, 0);

  gCvarsSceneExists = true;
  EXPECT_TRUE(zq_detaillevel.SetInt(0));  // every value is accepted
  EXPECT_EQ(gCvarsDetailApplied, 1);
  EXPECT_TRUE(zq_detaillevel.SetInt(7));
  EXPECT_EQ(zq_detaillevel.GetInt(), 7);
  EXPECT_EQ(gCvarsDetailApplied, 2);
  // Puts back the default that the table test expects, since the variable outlives this test.
  zq_detaillevel.SetInt(2);
  ResetAppHooks();
}

// Adds nothing to the base; its distinct type lets dynamic_cast tell which factory made an entity.
class PhysicsEntity : public eng::Entity {};

TEST(EngineClasses, RegisteredOnceAndMadeByTheOwningSubsystem) {
  eng::EntityClassRegistry& classes = eng::EntityClasses();
  // The registry is shared by the whole process. Clearing the three names first makes the
  // registration of "own" below the first under its name.
  for (const char* name : {kBaseGameEntityClass, kEmitterEntityClass, kPhysicsEntityClass})
    classes.Unregister(name);

  // A class the engine knows already keeps its registration.
  eng::EntityClass own;
  own.name = kEmitterEntityClass;
  own.description = "own";
  own.create = [] { return std::make_unique<eng::Entity>(); };
  ASSERT_TRUE(classes.Register(own));

  RegisterEngineClasses();
  RegisterEngineClasses();  // nothing changes the second time
  for (const char* name : {kBaseGameEntityClass, kEmitterEntityClass, kPhysicsEntityClass})
    EXPECT_TRUE(classes.IsRegistered(name)) << name;
  EXPECT_EQ(classes.Find(kEmitterEntityClass)->description, "own");
  EXPECT_EQ(classes.Find(kPhysicsEntityClass)->description, "");

  // Until the physics is wired in, a physics entity is a plain entity; afterwards the physics
  // makes it.
  eng::EntityManager entities(classes);
  // The class is already registered here, and the same manager creates both entities. The hook set
  // afterwards still takes effect, so it has to be looked up at each creation, not at
  // registration.
  eng::Entity* plain = entities.CreateEntity(kPhysicsEntityClass, {});
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(dynamic_cast<PhysicsEntity*>(plain), nullptr);
  GetAppHooks().entities.createPhysicsEntity = [] {
    return std::unique_ptr<eng::Entity>(new PhysicsEntity);
  };
  eng::Entity* physical = entities.CreateEntity(kPhysicsEntityClass, {});
  ASSERT_NE(physical, nullptr);
  EXPECT_NE(dynamic_cast<PhysicsEntity*>(physical), nullptr);
  // The hook returns a bare object; the class is attached to it during creation.
  EXPECT_EQ(physical->GetClass()->name, kPhysicsEntityClass);
  ResetAppHooks();
}

}  // namespace
