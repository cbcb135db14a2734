// The scene script queries on the default map, headless: a trigger named "Engine Yard" laid around
// the fire engine and its crew lists them, and the objects along the map's "main street" path are
// collected; one line per object ("in trigger ..." and "along path ...").
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "game/actors/trigger.h"
#include "game/actors/zone_prism.h"
#include "game/commands/game_script.h"
#include "game/commands/generic_object_handle.h"
#include "game/commands/handle_list.h"
#include "game/objects/generic_object.h"
#include "game/scene/escene.h"
#include "game/scene/map_file.h"
#include "game/scene/polygon.h"
#include "tests/game/commands/default_map_fixture.h"
#include "tests/support/temp_tree.h"

namespace {

using ScriptQueriesMap = handlemap::DefaultMapFixture;

std::string ScriptQueriesMapLine(const char* where, const GenericObject& object) {
  const EGenericObject* found = object.GetGenericObject();
  if (found == nullptr) return std::string(where) + " (gone)";
  const eng::Vec3 at = found->mPosition;
  char line[256];
  std::snprintf(line, sizeof(line), "%s %s \"%s\" at %.0f %.0f", where, GetActorKindName(found->GetKind()),
                found->GetName().GetText(), at.x, at.y);
  return line;
}

TEST_F(ScriptQueriesMap, TheObjectsInANamedTriggerAndAlongANamedPath) {
  EScene scene(false);
  const std::u16string map = testsupport::U16(ZUN_BUILD_MEDIA "/Maps/default/default.zqm");
  ASSERT_TRUE(LoadMapFile(scene, map.c_str())) << console_.Lines().back();
  // Without a model host (no renderer) the objects get no boxes from their models: each gets a
  // box around where it stands, in its grid cells, as its model would give it.
  for (auto* node = scene.mGenericObjects.First(); node != nullptr; node = scene.mGenericObjects.Next(node)) {
    EGenericObject* object = AsGameObject(node->mValue);
    if (object == nullptr) continue;
    const float half = object->GetKind() == AK_PERSON ? 30.0f : object->GetKind() == AK_VEHICLE ? 150.0f : 60.0f;
    scene.mGrid.RemoveObject(object, true);
    object->SetBox(object->mPosition - eng::Vec3{half, half, 0.0f}, object->mPosition + eng::Vec3{half, half, 2 * half});
    scene.mGrid.AddObject(object);
  }

  // The yard around the fire engine (-2300, -50) and the firefighter in front of it (-2300, -350).
  auto* yard = static_cast<Trigger*>(scene.AddActor(new Trigger(), false));
  yard->SetName(u"Engine Yard");
  yard->mPolygon->mRecordUndo = false;
  for (const eng::Vec3& p : {eng::Vec3{-2800, -600, 1200}, eng::Vec3{-1900, -600, 1200}, eng::Vec3{-1900, 200, 1200},
                             eng::Vec3{-2800, 200, 1200}})
    yard->mPolygon->AddPoint(p, false);
  scene.mGrid.RemoveObject(yard, true);
  SetBoxFromPrism(*yard, *yard->mPolygon, yard->mHeight);
  scene.mGrid.AddObject(yard);

  GenericObjectList inYard;
  ASSERT_TRUE(GameScript::GetObjectsInTrigger("engine yard", inYard, GameScript::kQueryKinds));
  std::set<std::string> names;
  for (int32_t i = 0; i < inYard.GetLength(); ++i) {
    const std::string line = ScriptQueriesMapLine("in trigger Engine Yard:", *inYard.Get(i));
    std::printf("%s\n", line.c_str());
    names.insert(inYard.Get(i)->GetGenericObject()->GetName().GetText());
  }
  EXPECT_TRUE(names.count("fire engine") == 1 && names.count("firefighter") == 1) << inYard.GetLength();

  GenericObjectList alongStreet;
  ASSERT_TRUE(GameScript::GetObjectsAlongPath("Main Street", alongStreet));
  ASSERT_GT(alongStreet.GetLength(), 0);
  std::set<int32_t> ids;
  for (int32_t i = 0; i < alongStreet.GetLength(); ++i) {
    const GenericObject& object = *alongStreet.Get(i);
    ASSERT_TRUE(object.IsValid());
    std::printf("%s\n", ScriptQueriesMapLine("along path main street:", object).c_str());
    EXPECT_TRUE(ids.insert(object.GetId()).second) << "listed once";
    const EGenericObject* found = object.GetGenericObject();
    EXPECT_NE(found->GetKind() & GameScript::kQueryKinds, 0u);
    EXPECT_FALSE(found->GetKind() == AK_OBJECT && !found->mPhysicsMode) << "resting plain objects are left out";
  }
  EXPECT_FALSE(GameScript::GetObjectsAlongPath("no such street", alongStreet));
}

}  // namespace
