// The doors of enterable houses over a house prototype and models built in code: the door and
// wall parts and the door records made at set-up, the initial states, opening and closing (by
// group, with their durations, ticked by the animator), breaking doors out, the poses after a
// savegame, the door positions and the approach points (entrance, window parking with its line
// traces, fire fighting by the house rule, which plain houses share), and the part questions.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "baselib/cvar.h"
#include "engine/render/line_queue.h"
#include "engine/render/mesh.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "game/objects/child_part.h"
#include "game/objects/door_animator.h"
#include "game/objects/house.h"
#include "game/objects/house_prototype.h"
#include "game/objects/object.h"
#include "game/objects/open_house.h"
#include "game/objects/prototype_child.h"
#include "game/objects/prototype_models.h"
#include "tests/game/objects/objservices_support.h"
#include "tests/support/skinned_model.h"

#include "tests/game/objects/open_house_support.h"

namespace {

using namespace openhouse_test;

// Each action type's first state; an always-open door stands open at once and stays open.
TEST_F(OpenHouseDoors, InitialStatesAndTheAlwaysOpenDoor) {
  const struct {
    int32_t actionType;
    int32_t state;
    bool open;
  } cases[] = {{0, DS_CLOSED, false}, {16, DS_OPEN, true}, {17, DS_LOCKED, false}, {18, DS_ALWAYS_OPEN, true},
               {5, DS_CLOSED, false}};
  std::vector<EPrototypeDoor*> doors;
  for (const auto& c : cases) doors.push_back(AddDoor({c.actionType}));
  EOpenHouse* house = Build();
  ASSERT_NE(house, nullptr);
  EXPECT_FALSE(house->mDoorsChanged);
  for (size_t i = 0; i < doors.size(); ++i) {
    const int32_t id = doors[i]->mId;
    EXPECT_EQ(house->GetDoorState(id), cases[i].state) << cases[i].actionType;
    EXPECT_EQ(house->IsDoorOpen(id), cases[i].open) << cases[i].actionType;
    const eng::Entity* entity = EntityOf(*house, id);
    ASSERT_NE(entity, nullptr);
    EXPECT_TRUE(Near(entity->GetRotationMatrix(), Turned(house->mRotation, *doors[i], cases[i].open ? 90.0f : 0.0f)))
        << cases[i].actionType;
    EXPECT_TRUE(house->IsDoorIdle(id));
  }
  EXPECT_TRUE(house->IsDoorLocked(doors[2]->mId));
  EXPECT_TRUE(house->IsDoorAlwaysOpen(doors[3]->mId));
  // The record's offset is the centre of the panel's box in x and y.
  const DoorStateRecord* record = house->GetDoorRecord(doors[0]->mId);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->offset.x, 0.0f);
  EXPECT_EQ(record->offset.y, -50.0f);
  EXPECT_EQ(record->offset.z, 0.0f);

  const int32_t always = doors[3]->mId;
  routes_.calls.clear();
  house->CloseDoor(always);
  house->PlayDoorAnim(always, false, 0.7f);
  EXPECT_EQ(house->GetDoorState(always), DS_ALWAYS_OPEN);
  EXPECT_TRUE(house->IsDoorOpen(always));
  EXPECT_TRUE(routes_.calls.empty());
  // Locked doors do not open by OpenDoor.
  house->OpenDoor(doors[2]->mId);
  EXPECT_EQ(house->GetDoorState(doors[2]->mId), DS_LOCKED);
}

// Opening a door of group 5 opens the whole group over 1.0 s; closing takes 0.7 s; the route
// finder refreshes the house each time. The animator runs on the session's ticks.
TEST_F(OpenHouseDoors, GroupsOpenTogetherWithTheirDurations) {
  EPrototypeDoor* a = AddDoor({0, 5});
  EPrototypeDoor* b = AddDoor({0, 5, false, {100.0f, -500.0f, 0.0f, 1.0f}});
  EPrototypeDoor* single = AddDoor({0, 0, false, {0.0f, 500.0f, 0.0f, 1.0f}});
  EOpenHouse* house = Build();
  session_.tickLength = 0.25f;
  routes_.calls.clear();

  house->OpenDoor(b->mId);
  EXPECT_EQ(house->GetDoorState(a->mId), DS_OPEN);
  EXPECT_EQ(house->GetDoorState(b->mId), DS_OPEN);
  EXPECT_EQ(house->GetDoorState(single->mId), DS_CLOSED);
  EXPECT_TRUE(house->mDoorsChanged);
  EXPECT_EQ(routes_.calls, std::vector<std::string>{"update:" + std::to_string(house->GetId())});
  EXPECT_EQ(Record(*house, a->mId).animator.mOpenDuration, 1.0f);
  EXPECT_FALSE(house->IsDoorIdle(a->mId));
  EXPECT_FALSE(house->IsDoorIdle(b->mId));
  EXPECT_TRUE(house->IsDoorIdle(single->mId));

  // Half way (0.5 s of 1.0 s) the eased angle is 45 degrees.
  Ticks(*house, 2);
  EXPECT_TRUE(Near(RotationOf(*house, a->mId), Turned(house->mRotation, *a, 45.0f)));
  Ticks(*house, 1);
  EXPECT_EQ(Record(*house, a->mId).animator.mState, DoorAnimator::kOpening);
  // The house's own tick drives the animators.
  EXPECT_FALSE(house->Tick());
  EXPECT_EQ(Record(*house, a->mId).animator.mState, DoorAnimator::kOpen);
  EXPECT_EQ(Record(*house, b->mId).animator.mState, DoorAnimator::kOpen);
  EXPECT_TRUE(Near(RotationOf(*house, b->mId), Turned(house->mRotation, *b, 90.0f)));
  EXPECT_TRUE(house->IsDoorIdle(a->mId));

  house->CloseDoor(a->mId);
  EXPECT_EQ(house->GetDoorState(a->mId), DS_CLOSED);
  EXPECT_EQ(house->GetDoorState(b->mId), DS_CLOSED);
  EXPECT_EQ(Record(*house, b->mId).animator.mCloseDuration, 0.7f);
  Ticks(*house, 2);  // 0.5 s of 0.7 s
  EXPECT_EQ(Record(*house, b->mId).animator.mState, DoorAnimator::kClosing);
  Ticks(*house, 1);
  EXPECT_EQ(Record(*house, b->mId).animator.mState, DoorAnimator::kClosed);
  EXPECT_TRUE(Near(RotationOf(*house, b->mId), Turned(house->mRotation, *b, 0.0f)));
  EXPECT_EQ(routes_.calls.size(), 2u);

  // Without a session nothing moves.
  session_.exists = false;
  house->OpenDoor(a->mId);
  Ticks(*house, 8);
  EXPECT_EQ(Record(*house, a->mId).animator.mState, DoorAnimator::kOpening);
}

TEST_F(OpenHouseDoors, AnimatorAngleAndPoseInATurnedHouse) {
  EXPECT_FLOAT_EQ(DoorAnimator::EasedAngle(90.0f, 0.0f, true), 0.0f);
  EXPECT_FLOAT_EQ(DoorAnimator::EasedAngle(90.0f, 0.5f, true), 45.0f);
  EXPECT_FLOAT_EQ(DoorAnimator::EasedAngle(90.0f, 1.0f, true), 90.0f);
  EXPECT_FLOAT_EQ(DoorAnimator::EasedAngle(90.0f, 0.25f, true), 90.0f * 0.15625f);
  EXPECT_FLOAT_EQ(DoorAnimator::EasedAngle(90.0f, 0.0f, false), 90.0f);
  EXPECT_FLOAT_EQ(DoorAnimator::EasedAngle(90.0f, 0.5f, false), 45.0f);
  EXPECT_FLOAT_EQ(DoorAnimator::EasedAngle(90.0f, 1.0f, false), 0.0f);
  EXPECT_FLOAT_EQ(DoorAnimator::EasedAngle(90.0f, 3.0f, true), 90.0f);

  // A door turning about its x axis, in a house turned by 90 degrees, with its own rotation.
  EPrototypeDoor* door = AddDoor({});
  door->mAxis = {1.0f, 0.0f, 0.0f, 1.0f};
  door->mOpenAngle = 60.0f;
  door->mRotation = eng::EulerToMatrix({-90.0f, 0.0f, 0.0f});
  const eng::Mat3 turned = eng::EulerToMatrix({90.0f, 0.0f, 0.0f});
  EOpenHouse* house = Build({0.0f, 0.0f, 0.0f}, turned);
  session_.tickLength = 0.25f;
  house->OpenDoor(door->mId);
  Ticks(*house, 2);
  const eng::Mat3 expected = turned * door->mRotation * eng::EulerToMatrix({0.0f, 0.0f, 30.0f});
  EXPECT_TRUE(Near(RotationOf(*house, door->mId), expected));
}

// After a savegame every open door stands open at once; a moving animator is not waited for.
TEST_F(OpenHouseDoors, RestoredDoorsArePosedOpenAtOnce) {
  EPrototypeDoor* open = AddDoor({16});
  EPrototypeDoor* shut = AddDoor({0});
  EOpenHouse* house = Build();
  session_.exists = false;  // no tick runs
  // As read from a savegame: the state says open, the entity is still shut.
  auto* record = const_cast<DoorStateRecord*>(house->GetDoorRecord(open->mId));
  ASSERT_NE(record, nullptr);
  record->animator.mState = DoorAnimator::kClosed;
  auto* entity = const_cast<eng::Entity*>(EntityOf(*house, open->mId));
  ASSERT_NE(entity, nullptr);
  entity->SetRotationMatrix(house->mRotation);
  house->RestoreDoorPoses();
  EXPECT_EQ(house->GetDoorState(open->mId), DS_OPEN);
  EXPECT_EQ(record->animator.mState, DoorAnimator::kOpen);
  EXPECT_TRUE(Near(RotationOf(*house, open->mId), Turned(house->mRotation, *open, 90.0f)));
  EXPECT_EQ(house->GetDoorState(shut->mId), DS_CLOSED);
  EXPECT_TRUE(Near(RotationOf(*house, shut->mId), Turned(house->mRotation, *shut, 0.0f)));
}

// A restored hinged door whose animator is on its way to the door's state keeps the animator as
// stored: an open one its move durations (a load once set them to 0, and the loaded game saved
// other bytes), one still opening the time it has run, with the pose of that time.
TEST_F(OpenHouseDoors, RestoredDoorsOnTheirWayKeepTheirAnimators) {
  EPrototypeDoor* open = AddDoor({16});
  EPrototypeDoor* opening = AddDoor({16});
  EOpenHouse* house = Build();
  session_.exists = false;  // no tick runs
  auto* stood = const_cast<DoorStateRecord*>(house->GetDoorRecord(open->mId));
  auto* moving = const_cast<DoorStateRecord*>(house->GetDoorRecord(opening->mId));
  ASSERT_NE(stood, nullptr);
  ASSERT_NE(moving, nullptr);
  stood->animator.mOpenDuration = 0.4f;
  stood->animator.mCloseDuration = 0.7f;
  moving->animator.mState = DoorAnimator::kOpening;
  moving->animator.mOpenDuration = 1.0f;
  moving->animator.mElapsed = 0.5f;
  house->RestoreDoorPoses();
  EXPECT_EQ(stood->animator.mState, DoorAnimator::kOpen);
  EXPECT_FLOAT_EQ(stood->animator.mOpenDuration, 0.4f);
  EXPECT_FLOAT_EQ(stood->animator.mCloseDuration, 0.7f);
  EXPECT_TRUE(Near(RotationOf(*house, open->mId), Turned(house->mRotation, *open, 90.0f)));
  EXPECT_EQ(moving->animator.mState, DoorAnimator::kOpening);
  EXPECT_FLOAT_EQ(moving->animator.mElapsed, 0.5f);
  EXPECT_TRUE(Near(RotationOf(*house, opening->mId), Turned(house->mRotation, *opening, 45.0f)));
}

// Breaking one door of a group takes out every entity of the group, leaves them open for good and
// registers the house anew with the route finder.
TEST_F(OpenHouseDoors, BreakingAGroupedDoor) {
  EPrototypeDoor* a = AddDoor({0, 3});
  EPrototypeDoor* b = AddDoor({17, 3});
  EPrototypeDoor* other = AddDoor({0, 0});
  EOpenHouse* house = Build();
  routes_.calls.clear();
  const int removedBefore = host_.removed;
  house->BreakDoor(a->mId);
  const std::string id = std::to_string(house->GetId());
  EXPECT_EQ(routes_.calls, (std::vector<std::string>{"remove:" + id, "add:" + id}));
  EXPECT_EQ(host_.removed, removedBefore + 2);
  for (const EPrototypeDoor* door : {a, b}) {
    ASSERT_TRUE(house->HasDoorPart(door->mId));
    EXPECT_EQ(EntityOf(*house, door->mId), nullptr);
    EXPECT_FALSE(PartOf(house->mDoorParts, door->mId).visible);
    EXPECT_EQ(house->GetDoorState(door->mId), DS_ALWAYS_OPEN);
    EXPECT_EQ(Record(*house, door->mId).animator.mEntity, nullptr);
    EXPECT_TRUE(house->IsDoorIdle(door->mId));
  }
  EXPECT_NE(EntityOf(*house, other->mId), nullptr);
  EXPECT_EQ(house->GetDoorState(other->mId), DS_CLOSED);
  EXPECT_TRUE(house->mDoorsChanged);
  // A broken door stays open.
  house->CloseDoor(a->mId);
  EXPECT_TRUE(house->IsDoorOpen(a->mId));
  house->BreakDoor(9999);
  EXPECT_EQ(routes_.calls.size(), 2u);
}

// A door whose model cannot be made has no part and no record: never open, always idle.
TEST_F(OpenHouseDoors, DoorWithoutPart) {
  DoorSpec spec;
  spec.actionType = 16;
  spec.withModel = false;
  EPrototypeDoor* door = AddDoor(spec);
  EOpenHouse* house = Build();
  EXPECT_FALSE(house->HasDoorPart(door->mId));
  EXPECT_EQ(house->GetDoorRecord(door->mId), nullptr);
  EXPECT_FALSE(house->IsDoorOpen(door->mId));
  EXPECT_TRUE(house->IsDoorIdle(door->mId));
  house->OpenDoor(door->mId);
  EXPECT_FALSE(house->IsDoorOpen(door->mId));
}

// Unknown ids give neutral answers; the two that log say so.
TEST_F(OpenHouseDoors, UnknownDoorsAndTheMissingEntrance) {
  EPrototypeDoor* door = AddDoor({0, 4});
  EOpenHouse* house = Build({1234.4f, -56.0f, 0.0f});
  EXPECT_FALSE(house->IsDoorOpen(77));
  EXPECT_TRUE(house->IsDoorIdle(77));
  EXPECT_FALSE(house->IsEntranceDoor(77));
  EXPECT_EQ(house->GetEntranceDoorId(), 0);
  EXPECT_FALSE(house->IsEntranceLocked());
  EXPECT_EQ(house->GetDoorIdOfGroup(4), door->mId);
  EXPECT_EQ(house->GetDoorIdOfGroup(9), -1);
  EXPECT_FALSE(house->HasEntranceDoorPart());
  EXPECT_TRUE(house->HasGroundEntrance());

  house->PlayDoorAnim(77, true, 1.0f);
  EXPECT_TRUE(console_.Printed("?EOpenHouse::PlayDoorAnim() door not found 77"));
  EXPECT_TRUE(Same(house->GetDoorPosition(77, {0, 0, 0, 1}), (eng::Vec4{0.0f, 0.0f, 0.0f, 1.0f})));
  EXPECT_TRUE(console_.Printed("?door not found in EOpenHouse::GetDoorPosition()"));
  const eng::Vec4 entrance = house->GetEntrancePosition(true);
  EXPECT_TRUE(Same(entrance, (eng::Vec4{1234.4f, -56.0f, 0.0f, 1.0f})));
  EXPECT_TRUE(console_.Printed("?open house has NO entrance door! (1234 / -56)"));
  eng::Vec4 out;
  house->GetApproachPoint(out, nullptr, EOpenHouse::kApproachWindowParking, nullptr);
  EXPECT_TRUE(Same(out, entrance));
  EXPECT_TRUE(console_.Printed("?door not found for ETP_ENTRY_WINDOW_PARKING"));
}

// Door positions, the entrance sides (±60 along the door's x) and approach types 14 and 22.
TEST_F(OpenHouseDoors, DoorPositionsAndTheEntrance) {
  DoorSpec spec;
  spec.entrance = true;
  spec.position = {50.0f, -500.0f, 0.0f, 1.0f};
  EPrototypeDoor* entrance = AddDoor(spec);
  entrance->mRotation = eng::EulerToMatrix({-90.0f, 0.0f, 0.0f});  // the door's x looks along -y
  EPrototypeDoor* g1 = AddDoor({0, 2, false, {300.0f, 0.0f, 0.0f, 1.0f}});
  EPrototypeDoor* g2 = AddDoor({0, 2, false, {500.0f, 0.0f, 0.0f, 1.0f}});
  EOpenHouse* house = Build({1000.0f, 2000.0f, 0.0f});
  auto near = [](const eng::Vec4& a, const eng::Vec4& b) {
    return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f && std::fabs(a.z - b.z) < 1e-3f;
  };
  // The door's centre: hinge at (50, -500), the panel's centre 50 along the door's -y (world -x).
  EXPECT_TRUE(near(house->GetDoorPosition(entrance->mId, {0, 0, 0, 1}), {1000.0f, 1500.0f, 0.0f, 1.0f}));
  EXPECT_TRUE(near(house->GetEntrancePosition(true), {1000.0f, 1440.0f, 0.0f, 1.0f}));
  EXPECT_TRUE(near(house->GetEntrancePosition(false), {1000.0f, 1560.0f, 0.0f, 1.0f}));
  eng::Vec4 out;
  house->GetApproachPoint(out, nullptr, EOpenHouse::kApproachEntranceOutside, nullptr);
  EXPECT_TRUE(near(out, {1000.0f, 1440.0f, 0.0f, 1.0f}));
  // A group's position is the mean of its doors'.
  EXPECT_TRUE(near(house->GetDoorPosition(g1->mId, {0, 0, 0, 1}), {1400.0f, 1950.0f, 0.0f, 1.0f}));
  EXPECT_EQ(house->GetEntranceDoorId(), entrance->mId);
  EXPECT_TRUE(house->IsEntranceDoor(entrance->mId));
  EXPECT_TRUE(house->HasEntranceDoorPart());
  (void)g2;

  // Type 14: the entrance door's centre on the ground, the direction from the unit to it.
  Unit* unit = Add(AK_PERSON, {1000.0f, 1000.0f, 0.0f}, 30.0f);
  eng::Vec4 direction;
  house->GetApproachPoint(out, unit, EOpenHouse::kApproachEntrance, &direction);
  EXPECT_NEAR(out.x, 1000.0f, 1e-3f);
  EXPECT_NEAR(out.y, 1500.0f, 1e-3f);
  EXPECT_NEAR(direction.x, 0.0f, 1e-3f);
  EXPECT_GT(direction.y, 0.9f);
}

// The window parking place: candidates at 450 before the entrance, 0, 0, -128, 128 ... -512,
// 512 to the side, each traced to the door; the first with a free line wins, else the tenth.
TEST_F(OpenHouseDoors, WindowParkingCandidates) {
  DoorSpec spec;
  spec.entrance = true;
  spec.position = {0.0f, 0.0f, 0.0f, 1.0f};
  AddDoor(spec);
  EOpenHouse* house = Build({0.0f, 0.0f, 0.0f});
  world_.hits = 1000;
  eng::Vec4 out;
  house->GetApproachPoint(out, nullptr, EOpenHouse::kApproachWindowParking, nullptr);
  ASSERT_EQ(world_.starts.size(), 10u);
  const float lateral[10] = {0, 0, -128, 128, -256, 256, -384, 384, -512, 512};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(world_.starts[static_cast<size_t>(i)].x, 450.0f) << i;
    EXPECT_EQ(world_.starts[static_cast<size_t>(i)].y, lateral[i]) << i;
    // The target is the door's centre moved out by the radius (50 without a unit).
    EXPECT_EQ(world_.ends[static_cast<size_t>(i)].x, 50.0f) << i;
    EXPECT_EQ(world_.ends[static_cast<size_t>(i)].y, -50.0f) << i;
  }
  EXPECT_EQ(out.x, 450.0f);
  EXPECT_EQ(out.y, 512.0f);

  world_.starts.clear();
  world_.ends.clear();
  world_.hits = 2;  // the third candidate has a free line
  Unit* truck = Add(AK_VEHICLE, {1000.0f, -128.0f, 0.0f}, 120.0f);
  eng::Vec4 direction;
  house->GetApproachPoint(out, truck, EOpenHouse::kApproachWindowParking, &direction);
  ASSERT_EQ(world_.starts.size(), 3u);
  EXPECT_EQ(world_.ends[0].x, 120.0f);
  EXPECT_EQ(out.x, 450.0f);
  EXPECT_EQ(out.y, -128.0f);
  EXPECT_NEAR(direction.x, -1.0f, 1e-4f);
  EXPECT_NEAR(direction.y, 0.0f, 1e-4f);
}

TEST_F(OpenHouseDoors, GroundEntranceHeight) {
  DoorSpec spec;
  spec.entrance = true;
  spec.position = {0.0f, 0.0f, 99.9f, 1.0f};
  EPrototypeDoor* door = AddDoor(spec);
  EOpenHouse* house = Build();
  EXPECT_TRUE(house->HasGroundEntrance());
  door->mPosition.z = 100.0f;
  EXPECT_FALSE(house->HasGroundEntrance());
}

// Parts by entity and their world centres; sliding doors play the house's "open" and "close".
TEST_F(OpenHouseDoors, PartsAndSlidingDoors) {
  EPrototypeDoor* door = AddDoor({});
  DoorSpec slide;
  slide.doorType = 1;
  EPrototypeDoor* sliding = AddDoor(slide);
  PrototypeChild* wall = prototype_->AddWall(doorPart_.get());
  wall->mPosition = {0.0f, 300.0f, 0.0f, 1.0f};
  EOpenHouse* house = Build({100.0f, 0.0f, 0.0f});
  ASSERT_TRUE(house->HasWallPart(wall->mId));
  const eng::Entity* wallEntity = PartOf(house->mWallParts, wall->mId).entity;
  ASSERT_NE(wallEntity, nullptr);
  EXPECT_EQ(house->GetPartIdOfEntity(wallEntity), wall->mId);
  EXPECT_EQ(house->GetPartIdOfEntity(EntityOf(*house, door->mId)), door->mId);
  EXPECT_EQ(house->GetPartIdOfEntity(nullptr), 0);
  // The world centre of the panel's box: hinge at (100, -500) plus (0, -50, 110).
  const eng::Vec4 centre = house->GetChildPosition(door->mId);
  EXPECT_NEAR(centre.x, 100.0f, 1e-3f);
  EXPECT_NEAR(centre.y, -550.0f, 1e-3f);
  EXPECT_NEAR(centre.z, 110.0f, 1e-3f);
  EXPECT_TRUE(Same(house->GetChildPosition(4242), (eng::Vec4{100.0f, 0.0f, 0.0f, 1.0f})));

  ASSERT_EQ(house->mOpenSequences.count("open"), 1u);
  ASSERT_EQ(house->mCloseSequences.count("close"), 1u);
  ASSERT_EQ(house->mClosedSequences.count("closed"), 1u);
  EXPECT_EQ(house->mOpenSequences["open"].mSequenceIndex, 1);
  house->OpenDoor(sliding->mId);
  EXPECT_EQ(house->GetDoorState(sliding->mId), DS_OPEN);
  const EChildPart& part = PartOf(house->mDoorParts, sliding->mId);
  ASSERT_FALSE(part.animControl.GetSlots().empty());
  EXPECT_EQ(part.animControl.GetSlots()[static_cast<size_t>(part.animControl.GetCurrentSlot())].entry,
            &house->mOpenSequences["open"]);
  // A sliding door has no revolving move in progress.
  EXPECT_TRUE(house->IsDoorIdle(sliding->mId));
  house->CloseDoor(sliding->mId);
  EXPECT_EQ(part.animControl.GetSlots()[static_cast<size_t>(part.animControl.GetCurrentSlot())].entry,
            &house->mCloseSequences["close"]);
}

// Fire fighting (type 26): the nearest burning fire object within 1400 first, else the nearest
// cold one; the first of equal distances; the base rule for other askers and without fire
// objects. Plain and enterable houses share the rule.
TEST_F(OpenHouseDoors, FireFightingApproach) {
  auto* house = new EHouse();
  house->mPosition = {0.0f, 0.0f, 0.0f};
  scene_->AddActor(house, false);
  Unit* truck = Add(AK_VEHICLE, {0.0f, 0.0f, 0.0f}, 100.0f);
  eng::Vec4 base;
  house->EGenericObject::GetApproachPoint(base, truck, kApproachFireFighting, nullptr);
  eng::Vec4 out;
  house->GetApproachPoint(out, truck, kApproachFireFighting, nullptr);
  EXPECT_TRUE(Same(out, base));  // no fire objects

  auto fireAt = [&](EGenericObject& owner, float x, bool burning, bool indoor = false) {
    auto* fire = new EFireObject(eng::Vec4{x, 0.0f, 0.0f, 1.0f}, 50.0f, 100.0f, "Standard");
    scene_->AddActor(fire, true);
    fire->mInHouse = indoor;
    fire->mBurning = burning;
    owner.mFireObjects.push_back(fire);
    return fire;
  };
  fireAt(*house, 300.0f, true, true);  // indoor: left out
  fireAt(*house, 1500.0f, true);
  EFireObject* cold = fireAt(*house, 900.0f, false);
  house->GetApproachPoint(out, truck, kApproachFireFighting, nullptr);
  EXPECT_TRUE(Same(out, cold->mPosition));
  EFireObject* near = fireAt(*house, -1300.0f, true);
  house->GetApproachPoint(out, truck, kApproachFireFighting, nullptr);
  EXPECT_TRUE(Same(out, near->mPosition));

  // Equal distances: the first in the list.
  auto* other = new EHouse();
  scene_->AddActor(other, false);
  EFireObject* first = fireAt(*other, 700.0f, false);
  fireAt(*other, -700.0f, false);
  other->GetApproachPoint(out, truck, kApproachFireFighting, nullptr);
  EXPECT_TRUE(Same(out, first->mPosition));

  // Asked by a fire object or a house, or by nobody: the base rule.
  eng::Vec4 expected;
  other->EGenericObject::GetApproachPoint(expected, house, kApproachFireFighting, nullptr);
  other->GetApproachPoint(out, house, kApproachFireFighting, nullptr);
  EXPECT_TRUE(Same(out, expected));
  other->EGenericObject::GetApproachPoint(expected, first, kApproachFireFighting, nullptr);
  other->GetApproachPoint(out, first, kApproachFireFighting, nullptr);
  EXPECT_TRUE(Same(out, expected));

  // An enterable house answers by the same rule.
  AddDoor({});
  EOpenHouse* open = Build({0.0f, 0.0f, 0.0f});
  EFireObject* shopFire = fireAt(*open, 200.0f, true);
  open->GetApproachPoint(out, truck, kApproachFireFighting, nullptr);
  EXPECT_TRUE(Same(out, shopFire->mPosition));
}

// The scene's debug pass draws each door's axes (blue x, green y, red z, 50 long) and a cyan
// cross at the window parking place, only in the editor while "s_debug" is on.
TEST_F(OpenHouseDoors, DoorDebugLines) {
  DoorSpec spec;
  spec.entrance = true;
  spec.position = {0.0f, 0.0f, 0.0f, 1.0f};
  AddDoor(spec);
  AddDoor({});
  Build({0.0f, 0.0f, 0.0f});
  eng::LineQueue& lines = eng::GetLineQueue();
  lines.Clear();
  const bool debug = s_debug.GetBool();
  s_debug.SetBool(true);
  scene_->DrawDebugPass();
  EXPECT_TRUE(lines.GetLines().empty());  // no editor
  editor_.exists = true;
  scene_->DrawDebugPass();
  ASSERT_EQ(lines.GetLines().size(), 8u);
  const eng::QueuedLine& x = lines.GetLines()[0];
  EXPECT_EQ(x.color, (eng::Color{0, 0, 255, 255}));
  EXPECT_FLOAT_EQ((x.to - x.from).Length(), 50.0f);
  EXPECT_EQ(lines.GetLines()[6].color, (eng::Color{0, 255, 255, 255}));
  EXPECT_FLOAT_EQ(lines.GetLines()[6].from.x + 50.0f, lines.GetLines()[6].to.x - 50.0f);
  lines.Clear();
  s_debug.SetBool(false);
  scene_->DrawDebugPass();
  EXPECT_TRUE(lines.GetLines().empty());
  s_debug.SetBool(debug);
  editor_.exists = false;
}

}  // namespace
