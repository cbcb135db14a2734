// A spawn point on the default map, reached through a SpawnPointList, switched off and on through
// its handle and made to spawn ten named objects of two bundled prototypes, headless; one line per
// object ("spawned <name> <prototype>").
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "baselib/rand15.h"
#include "game/actors/spawn_point.h"
#include "game/commands/handle_list.h"
#include "game/commands/spawn_point_handle.h"
#include "game/objects/generic_object.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_manager.h"
#include "game/scene/escene.h"
#include "game/scene/map_actor_classes.h"
#include "game/scene/map_file.h"
#include "tests/game/commands/default_map_fixture.h"
#include "tests/support/temp_tree.h"

namespace {

using MapHandlesMap = handlemap::DefaultMapFixture;

// Loads a map into a scene, adds one spawn point with two equally weighted entries, and then works
// on it through the handle that a name lookup returns. The lookup uses "market" for a point named
// "Market", so it must ignore case. Each change made through the handle is read back from the
// spawn point itself, which shows that the handle writes through and holds no copy.
TEST_F(MapHandlesMap, ASpawnPointSwitchedOffAndOnSpawnsTenNamedObjects) {
  EScene scene(false);
  const std::u16string map = testsupport::U16(ZUN_BUILD_MEDIA "/Maps/default/default.zqm");
  ASSERT_TRUE(LoadMapFile(scene, map.c_str())) << console_.Lines().back();
  const std::string files[] = {"mod:Prototypes/Objects/Street/trashcan.zqp",
                               "mod:Prototypes/Vehicles/Civil/civilcar01.zqp"};
  auto* point = static_cast<SpawnPoint*>(scene.AddActor(new SpawnPoint(), false));
  point->SetName(u"Market");
  point->mPosition = {500.0f, 500.0f, 0.0f, 1.0f};
  // Both prototypes must resolve before any spawning; a null one ends the test here with its file
  // name.
  for (const std::string& file : files) {
    Prototype* prototype = PrototypeManager::Get()->GetPrototype(BLWString(file.c_str()));
    ASSERT_NE(prototype, nullptr) << file;
    point->AddEntry(prototype, 1.0f);
  }

  SpawnPointList points("market");
  ASSERT_EQ(points.GetLength(), 1);
  SpawnPointHandle* handle = points.Get(0);
  ASSERT_TRUE(handle->IsValid());
  handle->SetActive(false);
  EXPECT_FALSE(point->mActive);
  // A countdown other than zero is planted while the point is off, so the zero read after
  // switching on can only come from SetActive(true).
  point->mCountdown = 8.0f;
  handle->SetActive(true);
  EXPECT_TRUE(point->mActive);
  EXPECT_EQ(point->mCountdown, 0.0f);

  // The fixed seed makes the draws repeatable. The loop still accepts either prototype for each
  // object, so it does not depend on the order of the draws.
  BLSeedRand15(10);
  int made = 0;
  for (int i = 1; i <= 10; ++i) {
    const std::string name = "visitor " + std::to_string(i);
    GenericObject object = handle->Spawn(name.c_str());
    ASSERT_TRUE(object.IsValid()) << name;
    EXPECT_EQ(object.GetName(), BLWString(name.c_str()));
    const Prototype* prototype = object.mGenericObject->GetPrototype();
    ASSERT_NE(prototype, nullptr);
    const std::string file = prototype->mFileName.ToNarrow().GetText();
    EXPECT_TRUE(file == files[0] || file == files[1]) << file;
    std::printf("spawned %s %s\n", name.c_str(), file.c_str());
    ++made;
  }
  EXPECT_EQ(made, 10);
  EXPECT_EQ(point->mCountdown, 0.0f) << "spawning through the handle leaves the point's countdown";
}

}  // namespace
