// Fetching, putting down and handing over equipment, and using objects, over the vehicle tests'
// world: the door a fetch opens and how long it takes, what a fetch refuses and when it fails,
// the put-down animations and the object left lying, the object that follows the hidden
// equipment model, the phases of a use with and without the tool bag, its progress bar and what
// the mission hears, and the records of the four classes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "baselib/devices.h"
#include "engine/render/line_queue.h"
#include "engine/render/model_entity.h"
#include "game/actions/equipment_actions.h"
#include "game/actions/equipment_table.h"
#include "game/actions/small_actions.h"
#include "game/actions/unit_action_support.h"
#include "game/actions/use_action.h"
#include "game/actors/screen_mask.h"
#include "game/objects/prototype_manager.h"
#include "game/objects/prototype_models.h"
#include "game/objects/selection_highlight.h"
#include "net/netarchive.h"
#include "tests/game/actions/record_round_trip.h"
#include "tests/game/actions/unit_actions_test_support.h"
#include "tests/support/model_host_stub.h"
#include "tests/support/temp_tree.h"

namespace {

// Every model asked for becomes a model entity (equipment in hands and put-down objects).
class EquipmentModels : public testsupport::ModelHostStub {
 public:
  eng::Entity* CreateModelEntity(int kind, const eng::Vec3& position, const char* modelFile) override {
    (void)kind;
    asked.emplace_back(modelFile != nullptr ? modelFile : "");
    entities.push_back(std::make_unique<eng::ModelEntity>());
    entities.back()->SetPosition(position);
    return entities.back().get();
  }
  void RemoveEntity(eng::Entity* entity) override { entity->Remove(); }
  std::vector<std::string> asked;
  std::vector<std::unique_ptr<eng::ModelEntity>> entities;
};

// The doors the host tells its peers about (the door kind and the seconds of each call).
class EquipmentDoorEvents : public unitactiontest::DlkEvents {
 public:
  void QueueVehicleDoor(const VehicleDoor& event) override { doors.push_back(event); }
  std::vector<VehicleDoor> doors;
};

// Counts the objects taken out of the route finder.
class EquipmentRouteFinder : public unitactiontest::FreeRouteFinder {
 public:
  void RemoveObject(EGenericObject* object) override { removed.push_back(object != nullptr ? object->GetId() : -1); }
  std::vector<int32_t> removed;
};

// A mission that may ask for repeated use animations and keeps what was used.
class UseMission : public unitactiontest::HintMission {
 public:
  void OnObjectUsed(EGenericObject* user, EGenericObject* object) override { used.push_back({user, object}); }
  bool IsUseSpecial() override { return special; }
  struct Use {
    EGenericObject* user;
    EGenericObject* object;
  };
  std::vector<Use> used;
  bool special = false;
};

// Projects every point to a fixed screen place, or nowhere.
class UseView : public HighlightView {
 public:
  bool ProjectToScreen(const eng::Vec3& world, float& x, float& y) const override {
    (void)world;
    if (!visible) return false;
    x = 300.0f;
    y = 200.0f;
    return true;
  }
  bool visible = true;
};

class EquipmentKit : public unitactiontest::World {
 protected:
  void SetUp() override {
    World::SetUp();
    SetPrototypeModelHost(&models);
    SetSceneNetEvents(&doorEvents);
    SetSceneRouteFinder(&equipmentRoutes);
    cursorSession.mission = &useMission;
    SetHighlightView(&view);
    prototypes = PrototypeManager::Create();
    // The put-down objects' prototypes, as the data has them.
    int count = 0;
    const equipment_kinds::EquipmentKind* table = equipment_kinds::Table(count);
    for (int k = 0; k < count; ++k) {
      if (table[k].prototype == nullptr) continue;
      const std::string file = std::string(equipment_kinds::kPrototypeFolder) + table[k].prototype;
      prototypes->CreatePrototype(0, BLWString(u"Equipment"), BLString(file.c_str()).ToWide());
    }
  }
  void TearDown() override {
    scene.reset();
    PrototypeManager::Destroy();
    SetHighlightView(nullptr);
    SetSceneRouteFinder(nullptr);
    SetPrototypeModelHost(nullptr);
    eng::GetLineQueue().Clear();
    World::TearDown();
  }

  EVehicle* AddTruck(int32_t type, const eng::Vec3& at) {
    trucks.push_back(vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits().TaskType(type)));
    EVehicle* truck = AddVehicle(trucks.back().get(), at);
    truck->SetFunctionType(VT_NONE);
    truck->SetFunctionType(type);
    return truck;
  }
  // A plain object whose box stands `height` high on the ground at the point.
  EObject* AddUsable(const eng::Vec3& at, float height) {
    EObject* object = AddObjectAt(at);
    object->SetBox(at - eng::Vec3{20, 20, 0}, at + eng::Vec3{20, 20, height});
    return object;
  }
  int ObjectCount() const { return scene->mObjects.GetCount(); }
  EGenericObject* FindNamed(const char* name) const {
    for (auto* node = scene->mObjects.First(); node != nullptr; node = scene->mObjects.Next(node)) {
      auto* object = dynamic_cast<EGenericObject*>(node->mValue);
      if (object != nullptr && std::string(object->GetName().GetText()) == name) return object;
    }
    return nullptr;
  }
  // Updates until the action list is empty; the number of updates (at most `limit`).
  static int UpdatesToFinish(EGenericObject& unit, int limit = 400) {
    int updates = 0;
    while (!unit.GetActionList().IsEmpty() && updates < limit) {
      unit.GetActionList().Update();
      ++updates;
    }
    return updates;
  }

  EquipmentModels models;
  EquipmentDoorEvents doorEvents;
  EquipmentRouteFinder equipmentRoutes;
  UseMission useMission;
  UseView view;
  PrototypeManager* prototypes = nullptr;
  std::vector<std::unique_ptr<VehiclePrototype>> trucks;
};

// ---------------------------------------------------------------------------------------------
// Fetching

// From a vehicle the person opens the door of the vehicle's kind for 0.9 s, takes the piece and
// closes it for 0.5 s: just over 1.4 s of game time. The police transports (14, 15) have door
// kind 2, every other vehicle door kind 1.
TEST_F(EquipmentKit, FetchingFromAVehicleUsesTheDoorOfItsTypeForJustOverOnePointFourSeconds) {
  cursorSession.hosting = true;
  struct Case {
    int32_t type;
    int32_t door;
  };
  const Case cases[] = {{14, 2}, {15, 2}, {6, 1}, {17, 1}, {0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    doorEvents.doors.clear();
    EVehicle* truck = AddTruck(c.type, {0, 0, 0});
    EPerson* person = AddPersonAt({0, 150, 0});
    auto* fetch = person->PushAction<EActionGetEquipment>(APM_APPEND, static_cast<EGenericObject*>(truck),
                                                          static_cast<uint32_t>(EQUIP_CHAINSAW), false);
    ASSERT_NE(fetch, nullptr);
    EXPECT_FALSE(fetch->IsInterruptible());
    EXPECT_TRUE(fetch->IsFromVehicle());
    const int updates = UpdatesToFinish(*person);
    EXPECT_GT(updates * 0.05f, 1.4f);
    EXPECT_LE(updates * 0.05f, 1.55f);
    EXPECT_EQ(person->mEquipment, EQUIP_CHAINSAW);
    ASSERT_EQ(doorEvents.doors.size(), 2u);
    EXPECT_EQ(doorEvents.doors[0].doorType, c.door);
    EXPECT_FLOAT_EQ(doorEvents.doors[0].seconds, EActionGetEquipment::kDoorOpenSeconds);
    EXPECT_EQ(doorEvents.doors[1].doorType, c.door);
    EXPECT_FLOAT_EQ(doorEvents.doors[1].seconds, EActionGetEquipment::kDoorCloseSeconds);
    EXPECT_EQ(doorEvents.doors[0].personId, person->GetId());
    scene->RemoveActor(person);
    scene->RemoveActor(truck);
  }
}

// Kinds that are not taken from a vehicle, and any kind taken directly, are in the hand in the
// first update (the megaphone, the jump pad by Init with direct). InitDirect refuses the vehicle
// kinds; kind 0 is refused by both; a vehicle kind without a source is refused.
TEST_F(EquipmentKit, DirectKindsAreTakenInTheFirstUpdateAndTheStartsRefuseWhatTheyMust) {
  EPerson* person = AddPersonAt({0, 0, 0});
  struct Case {
    const char* name;
    std::function<EActionGetEquipment*()> push;
    int32_t expected;  // the kind in hand after one update; -1: the push is refused
  };
  const Case cases[] = {
      {"megaphone", [&] { return person->PushAction<EActionGetEquipment>(APM_APPEND, nullptr, 0x4000u, false); }, 0x4000},
      {"jump pad, direct", [&] { return person->PushAction<EActionGetEquipment>(APM_APPEND, nullptr, 8u, true); }, 8},
      {"gloves by class name",
       [&] {
         EActionInfo args;
         args.SetInt(2, 0x200000);
         args.SetInt(3, 0);
         return dynamic_cast<EActionGetEquipment*>(
             unit_actions::PushActionByName(*person, "EActionGetEquipment", APM_APPEND, args));
       },
       0x200000},
      {"jump pad from no vehicle", [&] { return person->PushAction<EActionGetEquipment>(APM_APPEND, nullptr, 8u, false); }, -1},
      {"kind 0", [&] { return person->PushAction<EActionGetEquipment>(APM_APPEND, nullptr, 0u, true); }, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    person->ClearEquipment();
    EActionGetEquipment* action = c.push();
    if (c.expected < 0) {
      EXPECT_EQ(action, nullptr);
      EXPECT_TRUE(person->GetActionList().IsEmpty());
      continue;
    }
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->GetSourceId(), -1);
    EXPECT_EQ(person->GetActionList().Update(), AR_FINISHED);
    EXPECT_EQ(person->mEquipment, c.expected);
    person->ClearActions();
  }
  EActionGetEquipment direct;
  for (uint32_t kind : {0u, 1u, 2u, 4u, 8u, 16u, 256u}) EXPECT_FALSE(direct.InitDirect(person, kind)) << kind;
  EXPECT_TRUE(direct.InitDirect(person, 0x4000u));
  EXPECT_EQ(direct.GetPhase(), 2);
}

// What the person carried leaves its hand without an object being left behind.
TEST_F(EquipmentKit, CarriedEquipmentIsDroppedWithoutAnObject) {
  EVehicle* truck = AddTruck(6, {0, 0, 0});
  EPerson* person = AddPersonAt({0, 150, 0});
  person->SetEquipment(EQUIP_EXTINGUISHER);
  ASSERT_NE(person->GetEquipmentEntity(), nullptr);
  const int objects = ObjectCount();
  ASSERT_NE(person->PushAction<EActionGetEquipment>(APM_APPEND, static_cast<EGenericObject*>(truck), 16u, false), nullptr);
  EXPECT_EQ(person->GetActionList().Update(), AR_RUNNING);
  EXPECT_EQ(person->mEquipment, EQUIP_NONE);
  EXPECT_EQ(person->GetEquipmentEntity(), nullptr);
  EXPECT_EQ(ObjectCount(), objects);
  UpdatesToFinish(*person);
  EXPECT_EQ(person->mEquipment, EQUIP_ROADBLOCK);
  EXPECT_EQ(ObjectCount(), objects);
}

// A source that moves beyond 200, vanishes or explodes fails the fetch and clears the list.
TEST_F(EquipmentKit, ASourceThatMovesAwayVanishesOrExplodesFailsTheFetch) {
  struct Case {
    const char* name;
    std::function<void(EVehicle&)> change;
  };
  const Case cases[] = {
      {"moved beyond 200", [](EVehicle& truck) { truck.SetBounds({0, 800, 0, 1}, 100.0f, 100.0f, 0.0f); }},
      {"exploded", [](EVehicle& truck) { truck.mWreck = true; }},
      {"removed", [this](EVehicle& truck) { scene->RemoveActor(&truck); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EVehicle* truck = AddTruck(6, {0, 0, 0});
    EPerson* person = AddPersonAt({0, 200, 0});
    ASSERT_NE(person->PushAction<EActionGetEquipment>(APM_APPEND, static_cast<EGenericObject*>(truck), 1u, false), nullptr);
    person->PushAction<EActionWait>(APM_APPEND, 5.0f);
    EXPECT_EQ(person->GetActionList().Update(), AR_RUNNING);
    EXPECT_EQ(person->GetActionList().Update(), AR_RUNNING);
    const int32_t truckId = truck->GetId();
    c.change(*truck);
    EXPECT_EQ(person->GetActionList().Update(), AR_FAILED);
    EXPECT_TRUE(person->GetActionList().IsEmpty()) << "the whole list is cleared";
    EXPECT_EQ(person->mEquipment, EQUIP_NONE);
    scene->RemoveActor(person);
    if (Actor* left = scene->FindActor(truckId)) scene->RemoveActor(left);
  }
}

// The record has no from-vehicle flag: a loaded fetch with a source id goes on fetching from
// it; one without takes its kind at once.
TEST_F(EquipmentKit, ALoadedFetchKnowsFromItsSourceIdWhetherItFetchesFromAVehicle) {
  EVehicle* truck = AddTruck(6, {0, 0, 0});
  EPerson* person = AddPersonAt({0, 150, 0});
  for (bool fromVehicle : {true, false}) {
    SCOPED_TRACE(fromVehicle ? "from the vehicle" : "direct");
    auto* fetch = person->PushAction<EActionGetEquipment>(APM_APPEND, static_cast<EGenericObject*>(truck),
                                                          static_cast<uint32_t>(EQUIP_JAWS), !fromVehicle);
    ASSERT_NE(fetch, nullptr);
    if (fromVehicle) {
      person->GetActionList().Update();
      person->GetActionList().Update();
    }
    BLNetArchive record;
    ASSERT_TRUE(fetch->SerializeTo(record));
    EActionGetEquipment loaded;
    BLNetArchive in(record.GetStream());
    ASSERT_TRUE(loaded.SerializeFrom(in));
    EXPECT_EQ(loaded.IsFromVehicle(), fromVehicle);
    EXPECT_EQ(loaded.GetPhase(), fetch->GetPhase());
    EXPECT_FLOAT_EQ(loaded.GetTimer(), fetch->GetTimer());
    person->ClearActions();
  }
}

// ---------------------------------------------------------------------------------------------
// Putting down

// The animations by kind, and the object left where the model was: named by the table, its
// placement 0 and its height offset the model's height; the jump pad leaves the route finder.
// Kinds without a prototype, and a person without a model, leave nothing.
TEST_F(EquipmentKit, PuttingDownPlaysTheKindsAnimationsAndLeavesItsObject) {
  struct Case {
    uint32_t kind;
    const char* first;
    const char* last;
    const char* object;  // null: nothing left
  };
  const Case cases[] = {
      {1, "putobj", "putobj_b", "fireextinguisher"},
      {8, "putobj2", "putobj2_b", "jumppad"},
      {16, "putobj2", "putobj2_b", "roadblock"},
      {128, "putobj2", "putobj2_b", "rifle"},
      {512, "putobj2", "putobj2_b", "fireaxe"},
      {1024, "putobj", "putobj_b", "tvkcase"},
      {0x1000000, "putobj", "putobj2_b", "barriertape"},
      {2048, "putobj", "putobj_b", nullptr},
      {0x4000, "putobj", "putobj_b", nullptr},
      {0x200000, "putobj", "putobj_b", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EPerson* person = AddPersonAt({100, 100, 0});
    person->SetEquipment(static_cast<int32_t>(c.kind));
    eng::Entity* model = person->GetEquipmentEntity();
    if (model != nullptr) model->SetPosition({110.0f, 95.0f, 42.0f});
    const size_t routesBefore = equipmentRoutes.removed.size();
    auto* put = person->PushAction<EActionRemoveEquipment>(APM_APPEND);
    ASSERT_NE(put, nullptr);
    EXPECT_EQ(person->GetActionList().Update(), AR_RUNNING);
    EXPECT_STREQ(unit_actions::CurrentAnimation(*person), c.first);
    person->GetActionList().Update();
    person->GetActionList().Update();
    EXPECT_STREQ(unit_actions::CurrentAnimation(*person), c.last);
    EXPECT_EQ(put->GetKind(), c.kind);
    EXPECT_EQ(person->mEquipment, EQUIP_NONE);
    EGenericObject* left = scene->FindGenericObject(put->GetPutDownId());
    if (c.object == nullptr) {
      EXPECT_EQ(left, nullptr);
    } else {
      ASSERT_NE(left, nullptr);
      EXPECT_EQ(std::string(left->GetName().GetText()), c.object);
      EXPECT_EQ(left->mPlacement, 0);
      EXPECT_FLOAT_EQ(left->mPosition.x, 110.0f);
      EXPECT_FLOAT_EQ(left->mHeightOffset, 42.0f);
      EXPECT_EQ(left->GetNextAction() != nullptr ? std::string(left->GetNextAction()->GetName()) : "", "EActionDeleteOwner");
    }
    const std::vector<int32_t> removed(equipmentRoutes.removed.begin() + static_cast<std::ptrdiff_t>(routesBefore),
                                       equipmentRoutes.removed.end());
    const bool leftTheRoutes = left != nullptr && std::find(removed.begin(), removed.end(), left->GetId()) != removed.end();
    EXPECT_EQ(leftTheRoutes, c.kind == 8u);
    EXPECT_EQ(person->GetActionList().Update(), AR_FINISHED);
    if (left != nullptr) scene->RemoveActor(left);
    scene->RemoveActor(person);
  }
  // Without a model in the hand nothing is put down.
  EPerson* bare = AddPersonAt({0, 0, 0});
  bare->mEquipment = EQUIP_ROADBLOCK;
  const int objects = ObjectCount();
  auto* put = bare->PushAction<EActionRemoveEquipment>(APM_APPEND);
  ASSERT_NE(put, nullptr);
  UpdatesToFinish(*bare);
  EXPECT_EQ(ObjectCount(), objects);
  EXPECT_EQ(bare->mEquipment, EQUIP_NONE);
}

// A put-down roadblock lies for 6 seconds of game time and then removes itself.
TEST_F(EquipmentKit, APutDownRoadblockLiesSixSecondsAndVanishes) {
  EPerson* person = AddPersonAt({0, 0, 0});
  person->SetEquipment(EQUIP_ROADBLOCK);
  auto* put = person->PushAction<EActionRemoveEquipment>(APM_APPEND);
  ASSERT_NE(put, nullptr);
  UpdatesToFinish(*person);
  EGenericObject* roadblock = FindNamed("roadblock");
  ASSERT_NE(roadblock, nullptr);
  const int32_t roadblockId = roadblock->GetId();
  int ticks = 0;
  while (scene->FindActor(roadblockId) != nullptr && ticks < 400) {
    roadblock->TickActions();
    scene->RemoveActorsAfterTick();
    ++ticks;
  }
  EXPECT_EQ(scene->FindActor(roadblockId), nullptr);
  // 120 ticks of waiting, then the removal.
  EXPECT_GE(ticks * 0.05f, 6.0f);
  EXPECT_LE(ticks * 0.05f, 6.15f);
}

// ---------------------------------------------------------------------------------------------
// The object in the hand

// The equipment model is hidden and the object takes its place and rotation on every update,
// with the marker cross drawn there; the action never ends by itself. Only a person may start it,
// and only with an object.
TEST_F(EquipmentKit, TheObjectFollowsTheHiddenEquipmentModel) {
  EPerson* person = AddPersonAt({0, 0, 0});
  person->SetEquipment(EQUIP_ROADBLOCK);
  auto* model = dynamic_cast<eng::ModelEntity*>(person->GetEquipmentEntity());
  ASSERT_NE(model, nullptr);
  EObject* object = AddObjectAt({500, 500, 0});
  object->mPlacement = EGenericObject::kPlaceAxisAligned;
  EVehicle* truck = AddTruck(6, {-500, 0, 0});
  EXPECT_EQ(truck->PushAction<EActionEquipmentToObject>(APM_APPEND, static_cast<EGenericObject*>(object)), nullptr);
  EXPECT_EQ(person->PushAction<EActionEquipmentToObject>(APM_APPEND, static_cast<EGenericObject*>(nullptr)), nullptr);
  ASSERT_NE(person->PushAction<EActionEquipmentToObject>(APM_APPEND, static_cast<EGenericObject*>(object)), nullptr);
  EXPECT_EQ(object->mPlacement, 0);
  const eng::Mat3 turned = eng::RotationZ(0.5f);
  for (const eng::Vec3& at : {eng::Vec3{10, 20, 60}, eng::Vec3{-30, 5, 80}}) {
    eng::GetLineQueue().Clear();
    model->SetPosition(at);
    model->SetRotationMatrix(turned);
    EXPECT_EQ(person->GetActionList().Update(), AR_RUNNING);
    EXPECT_EQ(model->GetVisibleBitmask(), 0u);
    EXPECT_FLOAT_EQ(object->mPosition.x, at.x);
    EXPECT_FLOAT_EQ(object->mPosition.y, at.y);
    EXPECT_FLOAT_EQ(object->mHeightOffset, at.z);
    EXPECT_FLOAT_EQ(object->mRotation.m[1], turned.m[1]);
    const auto& lines = eng::GetLineQueue().GetLines();
    ASSERT_EQ(lines.size(), 3u);
    for (const eng::QueuedLine& line : lines) {
      EXPECT_FLOAT_EQ((line.from.x + line.to.x) * 0.5f, at.x);
      EXPECT_EQ(line.color, (eng::Color{255, 100, 100, 255}));
      EXPECT_FLOAT_EQ(line.width, 2.0f);
    }
    EXPECT_FLOAT_EQ(lines[0].to.x - lines[0].from.x, 500.0f);
  }
}

// ---------------------------------------------------------------------------------------------
// Using objects

// Without the tool bag the use goes straight to its use animation; "disarm_mine" for a plain
// object whose top lies below the person's middle, "useobjmidloop" for taller ones and for
// anything that is not a plain object. A use of no time ends on the second update.
TEST_F(EquipmentKit, AUseWithoutTheBagStartsItsAnimationAtOnceAndAUseOfNoTimeEndsOnTheSecondUpdate) {
  EPerson* person = AddPersonAt({0, 0, 0});
  person->SetBox({-20, -20, 0}, {20, 20, 180});
  EObject* low = AddUsable({60, 0, 0}, 40.0f);
  EObject* tall = AddUsable({0, 60, 0}, 150.0f);
  EPerson* other = AddPersonAt({0, -60, 0});
  struct Case {
    const char* name;
    EGenericObject* target;
    const char* animation;
  };
  const Case cases[] = {{"low object", low, "disarm_mine"}, {"tall object", tall, "useobjmidloop"}, {"person", other, "useobjmidloop"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* use = person->PushAction<EActionUse>(APM_APPEND, c.target, 0.0f);
    ASSERT_NE(use, nullptr);
    EXPECT_EQ(person->GetActionList().Update(), AR_RUNNING);
    EXPECT_EQ(use->GetPhase(), 3);
    EXPECT_STREQ(unit_actions::CurrentAnimation(*person), c.animation);
    EXPECT_EQ(person->GetActionList().Update(), AR_FINISHED);
    EXPECT_TRUE(person->GetActionList().IsEmpty());
    EXPECT_TRUE(useMission.used.empty()) << "a use of no time tells the mission nothing";
  }
}

// A target out of reach, or none, fails the use.
TEST_F(EquipmentKit, AUseFailsWithoutATargetWithinReach) {
  EPerson* person = AddPersonAt({0, 0, 0});
  EObject* far = AddUsable({400, 0, 0}, 40.0f);
  ASSERT_NE(person->PushAction<EActionUse>(APM_APPEND, static_cast<EGenericObject*>(far), 1.0f), nullptr);
  EXPECT_EQ(person->GetActionList().Update(), AR_FAILED);
  EXPECT_EQ(person->PushAction<EActionUse>(APM_APPEND, static_cast<EGenericObject*>(nullptr), 1.0f), nullptr);
  EObject* near = AddUsable({60, 0, 0}, 40.0f);
  ASSERT_NE(person->PushAction<EActionUse>(APM_APPEND, static_cast<EGenericObject*>(near), 1.0f), nullptr);
  scene->RemoveActor(near);
  EXPECT_EQ(person->GetActionList().Update(), AR_FAILED);
}

// With the tool bag: "putobj", the bag down beside the person (in the grid, not in the scene's
// registries, pinned), the use, "putobj" again, the bag taken up and given back. The mission
// hears of the use once; the object records its user.
TEST_F(EquipmentKit, TheToolBagGoesDownForTheUseAndComesBack) {
  EPerson* person = AddPersonAt({0, 0, 0});
  person->SetBox({-20, -20, 0}, {20, 20, 180});
  person->SetRotation(eng::RotationZ(1.5707964f));
  person->SetEquipment(EQUIP_BAG);
  EObject* target = AddUsable({60, 0, 0}, 40.0f);
  const int objects = ObjectCount();
  auto* use = person->PushAction<EActionUse>(APM_APPEND, static_cast<EGenericObject*>(target), 0.5f);
  ASSERT_NE(use, nullptr);
  std::vector<std::string> animations;
  bool bagSeen = false;
  EActionResult result = AR_RUNNING;
  for (int k = 0; k < 100 && result == AR_RUNNING; ++k) {
    result = person->GetActionList().Update();
    const std::string now = unit_actions::CurrentAnimation(*person);
    if (animations.empty() || animations.back() != now) animations.push_back(now);
    if (result != AR_RUNNING) break;
    EXPECT_LE(use->GetProgress(), 1.0f);
    if (const EObject* bag = use->GetBagObject()) {
      if (!bagSeen) {
        bagSeen = true;
        EXPECT_EQ(person->mEquipment, EQUIP_NONE);
        EXPECT_TRUE(bag->HasFlag(0x80000000u));
        EXPECT_NEAR(bag->mPosition.x, 30.0f, 0.01f);
        EXPECT_NEAR(bag->mPosition.y, 8.0f, 0.01f);
        EXPECT_NEAR(bag->mPosition.z, 35.0f, 0.01f);
        EXPECT_EQ(ObjectCount(), objects) << "the bag is in no registry";
      }
    }
  }
  EXPECT_EQ(result, AR_FINISHED);
  EXPECT_TRUE(bagSeen);
  // The idle animation at the end of the use gives way to "putobj" in the same update.
  EXPECT_EQ(animations, (std::vector<std::string>{"putobj", "putobj_b", "disarm_mine", "putobj", "putobj_b"}));
  EXPECT_EQ(person->mEquipment, EQUIP_BAG);
  ASSERT_EQ(useMission.used.size(), 1u);
  EXPECT_EQ(useMission.used[0].user, person);
  EXPECT_EQ(useMission.used[0].object, target);
  EXPECT_EQ(target->mUseTargetID, person->GetId());
}

// The bar spans 42 × 10 pixels over the target's projection and fills 40 × progress; off
// screen both rectangles hide, and they come back when the target is seen again.
TEST_F(EquipmentKit, TheProgressBarHidesOffScreenAndReturnsOnScreen) {
  EPerson* person = AddPersonAt({0, 0, 0});
  EObject* target = AddUsable({60, 0, 0}, 150.0f);
  auto* use = person->PushAction<EActionUse>(APM_APPEND, static_cast<EGenericObject*>(target), 1.0f);
  ASSERT_NE(use, nullptr);
  for (int k = 0; k < 10; ++k) person->GetActionList().Update();
  ASSERT_NE(use->GetBar(), nullptr);
  ASSERT_NE(use->GetBarFrame(), nullptr);
  EXPECT_TRUE(use->GetBar()->IsShown());
  EXPECT_EQ(use->GetBarFrame()->GetX(), 279);
  EXPECT_EQ(use->GetBarFrame()->GetWidth(), 42);
  EXPECT_EQ(use->GetBarFrame()->GetHeight(), 10);
  EXPECT_EQ(use->GetBarFrame()->GetColor(), (eng::Color{130, 130, 235, 255}));
  EXPECT_EQ(use->GetBar()->GetWidth(), static_cast<int>(40.0f * use->GetProgress()));
  EXPECT_EQ(use->GetBar()->GetColor(), (eng::Color{0, 0, 220, 255}));
  view.visible = false;
  person->GetActionList().Update();
  EXPECT_FALSE(use->GetBar()->IsShown());
  EXPECT_FALSE(use->GetBarFrame()->IsShown());
  view.visible = true;
  person->GetActionList().Update();
  EXPECT_TRUE(use->GetBar()->IsShown());
  EXPECT_TRUE(use->GetBarFrame()->IsShown());
}

// A mission that asks for it sees "disarm_mine" started again whenever the animation is done,
// even where the use animation is another; without it the use animation stays.
TEST_F(EquipmentKit, IsUseSpecialReplaysTheDisarmAnimation) {
  for (bool special : {true, false}) {
    SCOPED_TRACE(special);
    useMission.special = special;
    EPerson* person = AddPersonAt({0, 0, 0});
    EObject* tall = AddUsable({60, 0, 0}, 150.0f);
    ASSERT_NE(person->PushAction<EActionUse>(APM_APPEND, static_cast<EGenericObject*>(tall), 1.0f), nullptr);
    for (int k = 0; k < 5; ++k) {
      person->GetActionList().Update();
      EXPECT_STREQ(unit_actions::CurrentAnimation(*person), special ? "disarm_mine" : "useobjmidloop") << k;
      unit_actions::PlayAnimation(*person, "useobjmidloop");
    }
    person->ClearActions();
  }
}

// The used object's clients are sent the user's progress: elapsed over duration, never above
// 1, and 1 (not a division by zero) for a use of no time or less; -1 when the user's current
// action is no use.
TEST_F(EquipmentKit, TheProgressIsFiniteForEveryDuration) {
  EPerson* person = AddPersonAt({0, 0, 0});
  EObject* target = AddUsable({60, 0, 0}, 40.0f);
  EXPECT_FLOAT_EQ(EActionUse::ProgressOf(*person), -1.0f);
  struct Case {
    float duration;
    int updates;
    float progress;
  };
  const Case cases[] = {{0.0f, 0, 1.0f}, {-2.0f, 0, 1.0f}, {1.0f, 0, 0.0f}, {1.0f, 10, 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.duration);
    auto* use = person->PushAction<EActionUse>(APM_APPEND, static_cast<EGenericObject*>(target), c.duration);
    ASSERT_NE(use, nullptr);
    for (int k = 0; k < c.updates && !person->GetActionList().IsEmpty(); ++k) person->GetActionList().Update();
    if (c.updates == 0 || !person->GetActionList().IsEmpty()) {
      EXPECT_NEAR(use->GetProgress(), c.progress, 1e-4f);
      EXPECT_NEAR(EActionUse::ProgressOf(*person), c.progress, 1e-4f);
    }
    person->ClearActions();
  }
}

// Stopped with notification, a person that put its bag down gets it back, and the bag object
// goes with the action.
TEST_F(EquipmentKit, AnAbortedUseGivesTheBagBack) {
  EPerson* person = AddPersonAt({0, 0, 0});
  person->SetEquipment(EQUIP_BAG);
  EObject* target = AddUsable({60, 0, 0}, 40.0f);
  auto* use = person->PushAction<EActionUse>(APM_APPEND, static_cast<EGenericObject*>(target), 5.0f);
  ASSERT_NE(use, nullptr);
  for (int k = 0; k < 4; ++k) person->GetActionList().Update();
  ASSERT_NE(use->GetBagObject(), nullptr);
  ASSERT_EQ(person->mEquipment, EQUIP_NONE);
  person->GetActionList().StopAll(true);
  EXPECT_EQ(person->mEquipment, EQUIP_BAG);
  person->ClearActions();
  EXPECT_EQ(person->mEquipment, EQUIP_BAG);
}

// ---------------------------------------------------------------------------------------------
// Records

// One row per class: written, read into a fresh one and written again, every archive gives the
// same bytes and every cut fails. A loaded use whose bag was down puts a new bag down.
TEST_F(EquipmentKit, RecordsRoundTripAndALoadedUsePutsItsBagDownAgain) {
  EVehicle* truck = AddTruck(6, {0, 0, 0});
  EPerson* person = AddPersonAt({0, 150, 0});
  person->SetEquipment(EQUIP_BAG);
  EObject* target = AddUsable({60, 150, 0}, 40.0f);
  struct Row {
    const char* name;
    std::function<EAction*()> push;
    int updates;
  };
  const Row rows[] = {
      {"EActionGetEquipment",
       [&] { return person->PushAction<EActionGetEquipment>(APM_APPEND, static_cast<EGenericObject*>(truck), 4u, false); }, 3},
      {"EActionRemoveEquipment", [&] { return person->PushAction<EActionRemoveEquipment>(APM_APPEND); }, 1},
      {"EActionEquipmentToObject",
       [&] { return person->PushAction<EActionEquipmentToObject>(APM_APPEND, static_cast<EGenericObject*>(target)); }, 1},
      {"EActionUse", [&] { return person->PushAction<EActionUse>(APM_APPEND, static_cast<EGenericObject*>(target), 2.0f); }, 4},
  };
  const std::filesystem::path folder = testsupport::MakeTempFolder("zun-equipment");
  ASSERT_FALSE(folder.empty());
  FSCreateCoreDevices();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    person->SetEquipment(EQUIP_BAG);
    EAction* action = row.push();
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->GetTypeId(), EActionTypeRegistry::Get().FindByName(row.name)) << "its row of the type table";
    for (int k = 0; k < row.updates; ++k) person->GetActionList().Update();
    recordtest::ExpectRecordRoundTrip(*action, folder);
    person->ClearActions();
  }
  FSDestroyCoreDevices();
  testsupport::RemoveTree(folder);

  // The bag of a loaded use.
  person->SetEquipment(EQUIP_BAG);
  auto* use = person->PushAction<EActionUse>(APM_APPEND, static_cast<EGenericObject*>(target), 2.0f);
  ASSERT_NE(use, nullptr);
  for (int k = 0; k < 4; ++k) person->GetActionList().Update();
  ASSERT_TRUE(use->IsBagDown());
  BLNetArchive record;
  ASSERT_TRUE(use->SerializeTo(record));
  person->ClearActions();
  auto* loaded = person->PushAction<EActionUse>(APM_APPEND, static_cast<EGenericObject*>(target), 0.0f);
  ASSERT_NE(loaded, nullptr);
  BLNetArchive in(record.GetStream());
  ASSERT_TRUE(loaded->SerializeFrom(in));
  EXPECT_EQ(loaded->GetBagObject(), nullptr);
  person->GetActionList().Update();
  EXPECT_NE(loaded->GetBagObject(), nullptr);
  EXPECT_EQ(loaded->GetPhase(), 3);
  // A phase beyond the table fails the read.
  BLNetArchive odd;
  static_cast<EAction&>(*loaded).EAction::SerializeTo(odd);
  odd.WriteInt32(target->GetId());
  odd.WriteBool(false);
  odd.WriteFloat(0.0f);
  odd.WriteFloat(1.0f);
  odd.WriteBool(false);
  odd.WriteInt32(9);
  odd.WriteBool(false);
  EActionUse refused;
  BLNetArchive oddIn(odd.GetStream());
  EXPECT_FALSE(refused.SerializeFrom(oddIn));
}

}  // namespace
