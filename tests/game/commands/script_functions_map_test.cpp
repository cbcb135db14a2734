// The script functions' lists on the default map, headless: the names of the game's commands and
// every actor of the map, printed one per line; objects made by scripts from the bundled
// prototypes, and an unknown prototype that adds nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "baselib/codepage.h"
#include "game/commands/command.h"
#include "game/commands/generic_object_handle.h"
#include "game/commands/handle_list.h"
#include "game/commands/person_handle.h"
#include "game/commands/vehicle_handle.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/map_file.h"
#include "game/session/game.h"
#include "tests/game/commands/default_map_fixture.h"
#include "tests/support/temp_tree.h"

namespace {

using ScriptFunctionsMap = handlemap::DefaultMapFixture;

TEST_F(ScriptFunctionsMap, CommandNamesAndTheDefaultMapsActors) {
  ECommandRegistry registry;
  ECommandRegistry::CreateAllCommands();
  std::vector<BLString> names;
  ASSERT_EQ(Game::GetCommandNames(names), ECommandRegistry::GetCount());
  ASSERT_GT(names.size(), 100u);
  for (size_t i = 0; i < names.size(); ++i) {
    std::printf("command %s\n", names[i].GetText());
    if (i > 0) {
      EXPECT_LT(BLAnsiCompareNoCase(names[i - 1].GetText(), names[i].GetText()), 0) << "name order";
    }
  }
  EXPECT_NE(std::find(names.begin(), names.end(), BLString("EnterCar")), names.end());

  EScene scene(false);
  const std::u16string map = testsupport::U16(ZUN_BUILD_MEDIA "/Maps/default/default.zqm");
  ASSERT_TRUE(LoadMapFile(scene, map.c_str())) << console_.Lines().back();
  GameObjectList actors;
  Game::GetAllActors(actors);
  ASSERT_EQ(actors.GetLength(), scene.GetActorCount());
  int32_t previous = -1;
  for (int32_t i = 0; i < actors.GetLength(); ++i) {
    const GameObject& actor = *actors.Get(i);
    ASSERT_TRUE(actor.IsValid());
    std::printf("actor %d %s \"%s\"\n", actor.GetId(), GetActorKindName(actor.GetObject()->GetKind()),
                actor.GetObject()->GetName().GetText());
    EXPECT_GT(actor.GetId(), previous) << "identifier order";
    previous = actor.GetId();
  }

  // The kinds' lists and counts agree.
  GameObjectList persons;
  Game::GetActorsByKind(persons, AK_PERSON);
  EXPECT_EQ(persons.GetLength(), GameScript::CountActors(AK_PERSON));
  EXPECT_GT(persons.GetLength(), 0);
}

// A script's person from a bundled prototype joins the scene with its name; an unknown
// prototype, or a prototype of another class, gives an invalid handle and adds nothing.
TEST_F(ScriptFunctionsMap, ScriptObjectsComeFromPrototypesOrNotAtAll) {
  EScene scene(false);
  const int actors = scene.GetActorCount();
  Person none = Game::CreatePerson("mod:Prototypes/Persons/NoSuchPerson.zqp", "ghost");
  EXPECT_FALSE(none.IsValid());
  EXPECT_EQ(none.GetId(), 0);
  EXPECT_EQ(scene.GetActorCount(), actors);
  EXPECT_FALSE(Game::CreateVehicle("mod:Prototypes/Persons/Civil/hostage01.zqp", "car").IsValid());
  EXPECT_FALSE(Game::CreatePerson(nullptr, "x").IsValid());
  EXPECT_EQ(scene.GetActorCount(), actors);

  Person hostage = Game::CreatePerson("mod:Prototypes/Persons/Civil/hostage01.zqp", "Hostage Anna");
  ASSERT_TRUE(hostage.IsValid());
  EXPECT_EQ(GameScript::CountActors(AK_PERSON), 1);
  EXPECT_STREQ(hostage.GetPerson()->GetName().GetText(), "Hostage Anna");
  GenericObjectList named;
  Game::GetGameObjectsByName(named, "hostage anna");
  ASSERT_EQ(named.GetLength(), 1);
  EXPECT_EQ(named.Get(0)->GetId(), hostage.GetId());
  Game::GetGameObjectsByNamePrefix(named, "Hostage");
  EXPECT_EQ(named.GetLength(), 1);
  Game::GetGameObjectsByNamePrefix(named, "hostage");
  EXPECT_EQ(named.GetLength(), 0) << "the prefix keeps its case";

  Game::AddToObjectGroup(hostage, 5);
  Game::AddToObjectGroup(hostage, 6);
  EXPECT_TRUE(Game::IsInObjectGroup(hostage, 5));
  EXPECT_FALSE(Game::IsInObjectGroup(hostage, 6));
  Game::RemoveFromObjectGroup(hostage, 5);
  EXPECT_FALSE(Game::IsInObjectGroup(hostage, 5));

  Game::RemoveObject(hostage);
  EXPECT_FALSE(hostage.IsValid());
  EXPECT_EQ(GameScript::CountActors(AK_PERSON), 0);
}

}  // namespace
