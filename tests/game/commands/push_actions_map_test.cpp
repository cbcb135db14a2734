// The mission push operations on the default map, headless: a man, a wolf and a car from the
// bundled prototypes (and a dog the man calls) get each operation while they record, then 100 ticks run; the "action"
// records as the replay reads them and the classes that ran are printed.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/actions/action.h"
#include "game/actions/action_registry.h"
#include "game/actions/become_actions.h"
#include "game/actions/dog_actions.h"
#include "game/actions/placement_actions.h"
#include "game/actions/use_action.h"
#include "game/actions/visibility_actions.h"
#include "game/objects/generic_object.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_manager.h"
#include "game/scene/escene.h"
#include "game/scene/map_file.h"
#include "net/netarchive.h"
#include "tests/game/commands/default_map_fixture.h"
#include "tests/support/temp_tree.h"

namespace {

using PushActionsMap = handlemap::DefaultMapFixture;

TEST_F(PushActionsMap, EveryMissionPushOnTheDefaultMapRecordsAndRuns) {
  EScene scene(false);
  const std::u16string map = testsupport::U16(ZUN_BUILD_MEDIA "/Maps/default/default.zqm");
  ASSERT_TRUE(LoadMapFile(scene, map.c_str())) << console_.Lines().back();
  auto add = [&](const char* file, const eng::Vec3& at) -> EGenericObject* {
    Prototype* prototype = PrototypeManager::Get()->GetPrototype(BLWString(file));
    EXPECT_NE(prototype, nullptr) << file;
    if (prototype == nullptr) return nullptr;
    auto* object = dynamic_cast<EGenericObject*>(scene.AddObjectFromPrototype(prototype, -1));
    EXPECT_NE(object, nullptr) << file;
    if (object != nullptr) object->mPosition = at;
    return object;
  };
  EGenericObject* man = add("mod:Prototypes/Persons/Civil/man01.zqp", {1000.0f, 1000.0f, 0.0f});
  EGenericObject* wolf = add("mod:Prototypes/Persons/Animals/wolf01.zqp", {1100.0f, 1000.0f, 0.0f});
  EGenericObject* car = add("mod:Prototypes/Vehicles/Civil/civilcar01.zqp", {1000.0f, 1400.0f, 0.0f});
  // The dog the man calls.
  EGenericObject* dog = add("mod:Prototypes/Persons/Animals/dog01.zqp", {900.0f, 1000.0f, 0.0f});
  ASSERT_TRUE(man != nullptr && wolf != nullptr && car != nullptr && dog != nullptr);
  EXPECT_EQ(man->GetKind(), AK_PERSON);
  EXPECT_EQ(wolf->GetKind(), AK_PERSON);

  BLNetArchive recording;
  for (EGenericObject* object : {man, wolf, car}) {
    object->mRecordActions = true;
    object->mRecordStream = &recording;
  }
  const eng::Vec4 carAt{car->mPosition.x, car->mPosition.y, car->mPosition.z, 1.0f};
  struct Pushed {
    const char* what;
    EAction* action;
  } pushed[] = {
      {"wolf attack", wolf->PushActionWolfAttack(APM_APPEND, man)},
      {"wolf turns", wolf->PushActionTurnToPosition(APM_APPEND, carAt.x, carAt.y, carAt.z)},
      {"wolf fades", wolf->PushAction<EActionDisappear>(APM_APPEND, 1.0f, 0.5f, true)},
      {"man calls the dog", man->PushAction<EActionCallDog>(APM_APPEND, dog)},
      {"man uses the car", man->PushAction<EActionUse>(APM_APPEND, car, 0.5f)},
      {"man throws", man->PushActionThrowMolotov(APM_APPEND, carAt, 20.0f)},
      {"man's placement", man->PushAction<EActionSetPlacement>(APM_APPEND, 0u)},
      {"man dies", man->PushAction<EActionBecomeDead>(APM_APPEND, 0u)},
      {"car's physics", car->PushAction<EActionEnablePhysXActor>(APM_APPEND)},
  };
  for (const Pushed& p : pushed) EXPECT_NE(p.action, nullptr) << p.what;
  // A wolf attack on the car is refused by its initialisation and records nothing.
  const uint32_t bits = recording.GetStream().GetBitLength();
  EXPECT_EQ(wolf->PushActionWolfAttack(APM_APPEND, car), nullptr);
  EXPECT_EQ(recording.GetStream().GetBitLength(), bits);

  BLNetArchive in(recording.GetStream());
  int records = 0;
  for (;;) {
    BLString tag, className;
    int32_t mode = -1, id = -1;
    in.ReadString(tag);
    if (in.HasFailed()) break;
    in.ReadString(className);
    in.ReadInt32(mode);
    in.ReadInt32(id);
    std::unique_ptr<EAction> read(CreateActionByName(className.GetText()));
    ASSERT_NE(read, nullptr) << className.GetText();
    ASSERT_TRUE(read->SerializeFrom(in));
    EXPECT_STREQ(tag.GetText(), "action");
    std::printf("record %s %s mode %d object %d\n", tag.GetText(), className.GetText(), mode, id);
    ++records;
  }
  EXPECT_EQ(records, 9);

  // The heads seen while ticking, by object; objects are looked up by identifier each tick.
  const int32_t ids[] = {man->GetId(), wolf->GetId(), car->GetId(), dog->GetId()};
  std::map<int32_t, std::vector<std::string>> ran;
  for (int tick = 0; tick < 100; ++tick) {
    for (int32_t id : ids) {
      auto* object = dynamic_cast<EGenericObject*>(scene.FindActor(id));
      if (object == nullptr) continue;
      if (EAction* head = object->GetCurrentAction()) {
        std::vector<std::string>& seen = ran[id];
        if (seen.empty() || seen.back() != head->GetName()) seen.emplace_back(head->GetName());
      }
      object->TickActions();
    }
  }
  for (const auto& [id, classes] : ran)
    for (const std::string& name : classes) std::printf("ran object %d %s\n", id, name.c_str());
  // Each object's first action started.
  EXPECT_EQ(ran[wolf->GetId()].front(), "EActionWolfAttack");
  EXPECT_EQ(ran[man->GetId()].front(), "EActionCallDog");
  EXPECT_EQ(ran[car->GetId()].front(), "EActionEnablePhysXActor");
}

}  // namespace
