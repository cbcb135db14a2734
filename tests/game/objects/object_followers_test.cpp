// Objects that follow a game object (the carried person, the pulled object, the companion),
// attaching and detaching, and the per-tick path following with the mission's path-end answers.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/actions/anim_actions.h"
#include "game/actions/fly_to.h"
#include "game/actions/move_action.h"
#include "game/objects/person_prototype.h"
#include "game/objects/prototype.h"
#include "tests/game/objects/route_plan_support.h"

namespace routeplan {
namespace {

// Each axis is compared on its own and a difference equal to the tolerance passes. Callers that
// don't want to check height pass z as 0 on both sides.
bool Near(const eng::Vec3& a, const eng::Vec3& b, float tolerance = 1e-3f) {
  return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}

// A quarter turn about z: local x points along world y.
const eng::Mat3 kQuarterTurn = eng::Mat3::FromColumns({0.0f, 1.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});

// ---------------------------------------------------------------------------------------------
// Attaching and detaching
// ---------------------------------------------------------------------------------------------

using Attaching = Fixture;

// A carried person is kept in its own link and not in the list of attached objects, so that list
// stays empty. Placement is switched off while the person is carried. Putting it down sets custom
// placement with a height offset of 0; the axis-aligned mode it had before doesn't come back.
TEST_F(Attaching, APersonCarriesAPersonAndPutsItDownOnTheGround) {
  Unit* carrier = Add(AK_PERSON);
  Unit* carried = Add(AK_PERSON);
  carried->SetPlacement(EGenericObject::kPlaceAxisAligned);
  carrier->AttachObject(carried);
  EXPECT_EQ(carrier->GetCarriedPersonID(), carried->GetId());
  EXPECT_EQ(carrier->GetCarriedPerson(), carried);
  EXPECT_EQ(carried->mPlacement, EGenericObject::kPlaceNone);
  EXPECT_TRUE(carrier->mAttachedObjects.empty());

  carrier->DetachObject(carried);
  // -1 is the id that stands for nobody carried.
  EXPECT_EQ(carrier->GetCarriedPersonID(), -1);
  EXPECT_EQ(carried->mPlacement, EGenericObject::kPlaceCustom);
  EXPECT_EQ(carried->mHeightOffset, 0.0f);
}

TEST_F(Attaching, ObjectsAreListedAndKnowTheirCarrier) {
  Unit* truck = Add(AK_VEHICLE);
  Unit* crate = Add(AK_OBJECT);
  Unit* barrel = Add(AK_OBJECT);
  truck->AttachObject(crate);
  truck->AttachObject(barrel);
  // The list holds ids in the order of attaching, so the comparison fails if the crate and the
  // barrel change places.
  EXPECT_EQ(truck->mAttachedObjects, (std::list<int32_t>{crate->GetId(), barrel->GetId()}));
  EXPECT_EQ(crate->GetAttachedTo(), truck);
  truck->DetachObject(crate);
  EXPECT_EQ(truck->mAttachedObjects, (std::list<int32_t>{barrel->GetId()}));
  EXPECT_EQ(crate->GetAttachedTo(), nullptr);
}

// A detach has to check that the object really belongs to the caller. Otherwise it could cut a
// link that another carrier holds, or change the placement of somebody who was never picked up.
TEST_F(Attaching, DetachingWhatIsNotAttachedChangesNothing) {
  Unit* truck = Add(AK_VEHICLE);
  Unit* trailer = Add(AK_VEHICLE);
  Unit* crate = Add(AK_OBJECT);
  Unit* loose = Add(AK_OBJECT);
  truck->AttachObject(crate);
  trailer->AttachObject(loose);
  // The loose object hangs on the trailer, so its own link is set but names another carrier. Both
  // the truck's list and that link must survive the call.
  truck->DetachObject(loose);
  EXPECT_EQ(truck->mAttachedObjects, (std::list<int32_t>{crate->GetId()}));
  EXPECT_EQ(loose->GetAttachedTo(), trailer);

  Unit* carrier = Add(AK_PERSON);
  Unit* carried = Add(AK_PERSON);
  Unit* bystander = Add(AK_PERSON);
  carrier->AttachObject(carried);
  bystander->SetPlacement(EGenericObject::kPlaceAxisAligned);
  // A detach that went through would leave the bystander on custom placement, as it does for a
  // person put down. Setting it to axis-aligned beforehand makes such a change visible.
  carrier->DetachObject(bystander);
  EXPECT_EQ(carrier->GetCarriedPersonID(), carried->GetId());
  EXPECT_EQ(bystander->mPlacement, EGenericObject::kPlaceAxisAligned);
}

// ---------------------------------------------------------------------------------------------
// The carried person
// ---------------------------------------------------------------------------------------------

struct CarryCase {
  const char* name;
  // In the table 0 gives the offset of 58 ahead and 2 the shorter one of 43, unless the carrier is
  // diving in water.
  int32_t gender;
  bool canDive;
  bool inWater;
  eng::Vec3 offset;  // in the carrier's frame
};

class CarriedOffsets : public Fixture, public ::testing::WithParamInterface<CarryCase> {};

// The offset is turned by the carrier's rotation and added to its position. For Adult, (58, 0, 0)
// becomes (0, 58, 0) and the person is held at (100, 258); for DiverInWater, (-30, 0, 0) becomes
// (0, -30, 0), which gives (100, 170). Height is checked through the height offset, which is the
// carrier's 40 in each case, so the offset's z takes no part in the comparison.
TEST_P(CarriedOffsets, TheCarriedPersonIsHeldAtItsOffsetTurnedWithTheCarrier) {
  const CarryCase& c = GetParam();
  PersonPrototype prototype(BLWString(u"Persons"), BLWString(u"mod:Prototypes/Persons/p.zqp"));
  prototype.mGender = c.gender;
  Unit* carrier = Add(AK_PERSON, {100.0f, 200.0f, 40.0f});
  Unit* carried = Add(AK_PERSON, {100.0f, 200.0f, 40.0f}, &prototype);
  carrier->mCanDive = c.canDive;
  carrier->mInWater = c.inWater;
  carrier->AttachObject(carried);
  // The turn comes after attaching and before the update, so the expected place can't be left over
  // from the moment of attaching.
  carrier->mRotation = kQuarterTurn;
  carrier->UpdateCarriedPerson(carrier->mPosition, carrier->mRotation);
  const eng::Vec3 turned = kQuarterTurn * c.offset;
  EXPECT_TRUE(Near({carried->mPosition.x, carried->mPosition.y, 0.0f}, {100.0f + turned.x, 200.0f + turned.y, 0.0f}))
      << carried->mPosition.x << ", " << carried->mPosition.y;
  EXPECT_FLOAT_EQ(carried->mHeightOffset, 40.0f);
  EXPECT_TRUE(Near(carried->mRotation.Column(0), kQuarterTurn.Column(0)));
}

// DiverInWater has gender 2 and still expects -30, so diving in water takes precedence over the
// gender. DiverOnLand shows that being able to dive changes nothing without the water.
INSTANTIATE_TEST_SUITE_P(Table, CarriedOffsets,
                         ::testing::Values(CarryCase{"Adult", 0, false, false, {58.0f, 0.0f, 0.0f}},
                                           CarryCase{"Child", 2, false, false, {43.0f, 0.0f, 35.0f}},
                                           CarryCase{"DiverInWater", 2, true, true, {-30.0f, 0.0f, 0.0f}},
                                           CarryCase{"DiverOnLand", 0, true, false, {58.0f, 0.0f, 0.0f}}),
                         [](const ::testing::TestParamInfo<CarryCase>& param) { return std::string(param.param.name); });

// The first call passes a height of 50 and the second 151, which is 101 further and just over the
// limit. Interpolating across such a jump would show the person sliding through the space between.
TEST_F(Attaching, ACarrierJumpingMoreThanAHundredPutsItsPersonWithoutInterpolation) {
  Unit* carrier = Add(AK_PERSON);
  Unit* carried = Add(AK_PERSON);
  carrier->AttachObject(carried);
  carrier->UpdateCarriedPerson({0.0f, 0.0f, 50.0f}, eng::Mat3{});
  EXPECT_TRUE(carried->mInterpolating);  // a movement step
  carrier->UpdateCarriedPerson({0.0f, 0.0f, 151.0f}, eng::Mat3{});
  EXPECT_FALSE(carried->mInterpolating);  // put there at once
  // With the default matrix the offset of 58 lands on x unchanged.
  EXPECT_FLOAT_EQ(carried->mPosition.x, 58.0f);
}

TEST_F(Attaching, AHiddenOrMissingCarriedPersonStaysWhereItIs) {
  Unit* carrier = Add(AK_PERSON);
  Unit* carried = Add(AK_PERSON, {5.0f, 5.0f, 0.0f});
  carrier->AttachObject(carried);
  carried->SetHidden(true);
  carrier->UpdateCarriedPerson({500.0f, 0.0f, 0.0f}, eng::Mat3{});
  EXPECT_FLOAT_EQ(carried->mPosition.x, 5.0f);
  // No object has this id, so the lookup yields null and the update has to get by without a
  // carried person.
  carrier->mLinkedID1 = 9999;
  carrier->UpdateCarriedPerson({500.0f, 0.0f, 0.0f}, eng::Mat3{});
  EXPECT_EQ(carrier->GetCarriedPerson(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// The pulled object
// ---------------------------------------------------------------------------------------------

class Pulling : public Fixture {
 protected:
  // The order matters: pulling records the trailer's offset from the vehicle at the moment it
  // begins, so the trailer needs its position, box and height offset before the last call.
  void SetUp() override {
    Fixture::SetUp();
    tow_ = Add(AK_VEHICLE, {0.0f, 0.0f, 0.0f});
    trailer_ = Add(AK_OBJECT, {-300.0f, 0.0f, 0.0f});
    // The box is given in world coordinates, 40 to each side of the trailer's centre at x = -300.
    // Its bottom at 0 is what the height offset is measured against.
    trailer_->SetBox({-340.0f, -40.0f, 0.0f}, {-260.0f, 40.0f, 60.0f});
    trailer_->mHeightOffset = 10.0f;  // placement mode 0: its z
    tow_->SetPulledObject(trailer_);
  }
  Unit* tow_ = nullptr;
  Unit* trailer_ = nullptr;
};

// The recorded offset is the trailer's position seen from the vehicle, here 300 behind it. Passing
// null ends the pull.
TEST_F(Pulling, ThePullKeepsTheOffsetAndRotationTakenWhenItBegan) {
  EXPECT_EQ(tow_->GetPulledObject(), trailer_);
  EXPECT_TRUE(Near({tow_->mAuxPosition.x, tow_->mAuxPosition.y, tow_->mAuxPosition.z}, {-300.0f, 0.0f, 0.0f}));
  tow_->SetPulledObject(nullptr);
  EXPECT_EQ(tow_->GetPulledObject(), nullptr);
}

struct PullCase {
  const char* name;
  float carrierZ;
  // Whether the route service reports a shape for the object. If it does, the shape's bottom takes
  // the place of the box's bottom in the lift.
  bool shape;
  // Expected both as the trailer's z and as its height offset, which have to agree after an
  // update.
  float expectedZ;
};

class PulledHeights : public Pulling, public ::testing::WithParamInterface<PullCase> {};

// The trailer's height is a base plus the lift. Near the ground the base is the ground: 0 + 10 =
// 10, or 0 + (10 - 4) = 6 with the shape. On a ramp the base is the carrier's height: 200 + 10 =
// 210 and -100 + 10 = -90. At 60 the carrier is exactly 50 above the trailer's 10, which still
// counts as the ground.
TEST_P(PulledHeights, ThePulledObjectStandsOnTheGroundBehindUnlessARampLiftsTheCarrier) {
  const PullCase& c = GetParam();
  routes_.hasShape = c.shape;
  routes_.shapeBottom = 4.0f;
  // The pull began without a turn, so the recorded offset (-300, 0, 0) has to be turned here into
  // (0, -300, 0).
  tow_->UpdatePulledObject({0.0f, 0.0f, c.carrierZ}, kQuarterTurn);
  // Behind the carrier along its forward axis (world +y after the quarter turn).
  EXPECT_TRUE(Near(trailer_->mPosition, {0.0f, -300.0f, c.expectedZ})) << trailer_->mPosition.x << ", "
                                                                           << trailer_->mPosition.y << ", "
                                                                           << trailer_->mPosition.z;
  EXPECT_FLOAT_EQ(trailer_->mHeightOffset, c.expectedZ);
  EXPECT_TRUE(Near(trailer_->mRotation.Column(0), kQuarterTurn.Column(0)));
}

// The flat ground lies at 0; the lift is the height offset 10 minus the box bottom 0 (or the
// shape's bottom 4).
INSTANTIATE_TEST_SUITE_P(Table, PulledHeights,
                         ::testing::Values(PullCase{"OnTheGround", 20.0f, false, 10.0f},
                                           PullCase{"ShapeBottom", 20.0f, true, 6.0f},
                                           PullCase{"RampAbove", 200.0f, false, 210.0f},
                                           PullCase{"RampBelow", -100.0f, false, -90.0f},
                                           PullCase{"JustWithinFifty", 60.0f, false, 10.0f}),
                         [](const ::testing::TestParamInfo<PullCase>& param) { return std::string(param.param.name); });

// ---------------------------------------------------------------------------------------------
// The companion
// ---------------------------------------------------------------------------------------------

using Companions = Fixture;

// Setting a companion moves the handler itself, from x = 100 to 110, because the test's route
// finder answers with a place shifted by 10.
TEST_F(Companions, ACompanionMovesToAFreePlaceAndTheInfoBarRefreshes) {
  Unit* handler = Add(AK_PERSON, {100.0f, 0.0f, 0.0f});
  Unit* dog = Add(AK_PERSON);
  handler->SetCompanion(dog->GetId());
  EXPECT_EQ(handler->GetCompanion(), dog);
  EXPECT_FLOAT_EQ(handler->mPosition.x, 110.0f);
  EXPECT_FLOAT_EQ(routes_.lastRadius, 100.0f);
  EXPECT_FLOAT_EQ(routes_.lastClearance, 0.5f);
  EXPECT_EQ(hud_.refreshed, (std::vector<int32_t>{handler->GetId()}));
  EXPECT_NE(std::find(routes_.calls.begin(), routes_.calls.end(), "update:" + std::to_string(handler->GetId())),
            routes_.calls.end());

  // With no free place to be found the handler has to stay at 110. The id -1 clears the companion.
  routes_.freeFound = false;
  handler->SetCompanion(-1);
  EXPECT_FLOAT_EQ(handler->mPosition.x, 110.0f);
  EXPECT_EQ(handler->GetCompanion(), nullptr);
}

TEST_F(Companions, TheCompanionWalksAtItsAnchorBesideTheHandler) {
  Unit* handler = Add(AK_PERSON, {100.0f, 0.0f, 0.0f});
  Unit* dog = Add(AK_PERSON);
  // The id is written directly because SetCompanion would also move the handler to a free place
  // and spoil the positions expected below.
  handler->mCompanionID = dog->GetId();
  handler->SetPlacement(EGenericObject::kPlaceNone);
  handler->SetHeightOffset(25.0f);
  dog->SetPlacement(EGenericObject::kPlaceAxisAligned);
  // The companion takes over the handler's placement mode and height offset. Its anchor is 35
  // along the handler's x axis; the quarter turn makes that (0, 35, 0), so it walks at (100, 35).
  handler->UpdateCompanion({100.0f, 0.0f, 25.0f}, kQuarterTurn);
  EXPECT_EQ(dog->mPlacement, EGenericObject::kPlaceNone);
  EXPECT_FLOAT_EQ(dog->mHeightOffset, 25.0f);
  EXPECT_TRUE(Near({dog->mPosition.x, dog->mPosition.y, 0.0f}, {100.0f, 35.0f, 0.0f}));
  EXPECT_TRUE(dog->mInterpolating);

  // A client puts the companion there at once.
  session_.kind = 4;
  handler->UpdateCompanion({300.0f, 0.0f, 0.0f}, eng::Mat3{});
  EXPECT_TRUE(Near(dog->mPosition, {335.0f, 0.0f, 0.0f}));
  EXPECT_FALSE(dog->mInterpolating);
}

// A hidden object stands parked far outside the map: its companion is not taken out there. (A
// barrier tape's end, hidden while its officer lays the tape, carried him off to the parking
// place, where he stayed.) Shown again, it leads its companion as before.
TEST_F(Companions, AHiddenObjectLeavesItsCompanionWhereItIs) {
  Unit* tape = Add(AK_OBJECT, {100.0f, 0.0f, 0.0f});
  Unit* officer = Add(AK_PERSON, {120.0f, 0.0f, 0.0f});
  tape->mCompanionID = officer->GetId();
  tape->SetHidden(true);
  tape->UpdateCompanion(EGenericObject::kParkingPosition, eng::Mat3{});
  EXPECT_TRUE(Near(officer->mPosition, {120.0f, 0.0f, 0.0f}));
  tape->SetHidden(false);
  tape->UpdateCompanion({300.0f, 0.0f, 0.0f}, eng::Mat3{});
  // The tolerance of 50 leaves the exact anchor open: what counts is that the officer came along
  // from 120 to the neighbourhood of 300.
  EXPECT_TRUE(Near({officer->mPosition.x, officer->mPosition.y, 0.0f}, {300.0f, 0.0f, 0.0f}, 50.0f));
}

// ---------------------------------------------------------------------------------------------
// Path following
// ---------------------------------------------------------------------------------------------

class Following : public Fixture {
 protected:
  // An object on a path from (0, 0) to (2000, 0) of the type, standing at the end of the lane
  // it follows (or at its start).
  Unit* OnPath(int32_t type, bool atEnd, bool deleteAtEnd = false, uint32_t kind = AK_OBJECT) {
    // Each call adds a new path and overwrites path_, so checks against path_ have to come before
    // the next call.
    path_ = AddPath(u"route", {{0, 0, 0}, {1000, 0, 0}, {2000, 0, 0}}, type);
    path_->mCollisionMode = EPath::kIgnore;
    path_->mDeleteAtEnd = deleteAtEnd;
    Unit* unit = Add(kind);
    EXPECT_TRUE(unit->SetPath(path_, true, 3.0f, false));
    const Polygon* lane = path_->GetPointList();
    // A missing lane gives a null point. gtest's ASSERT macros can't be used in a function that
    // returns a value, so the check below is an EXPECT and the position is set behind a guard.
    const PolygonPoint* point = lane != nullptr ? lane->GetPoint(atEnd ? lane->GetPointCount() - 1 : 0) : nullptr;
    EXPECT_NE(point, nullptr);
    if (point != nullptr) unit->mPosition = point->Position();
    return unit;
  }
  // The direction a queued movement along the path was given (its lane flag), -1 without one.
  static int32_t Direction(const EAction* action) {
    // A dynamic_cast of a null pointer gives null, so an empty queue ends at -1 just like an
    // action of another class.
    const auto* move = dynamic_cast<const EActionMove*>(action);
    const auto* fly = dynamic_cast<const EActionFlyTo*>(action);
    if (move != nullptr) return move->GetLaneFlag() ? 1 : 0;
    if (fly != nullptr) return fly->GetMapPathDirection() ? 1 : 0;
    return -1;
  }
  EPath* path_ = nullptr;
};

// The mission isn't asked anything on the way, since its answer is wanted at the path's end. A
// second call while the move is still queued must not add another one, or moves would pile up tick
// after tick.
TEST_F(Following, AnObjectOnItsWaySetsOffAlongThePathAndWaitsForItsMove) {
  Unit* unit = OnPath(EPath::kForward, false);
  EXPECT_FALSE(unit->FollowPath());
  ASSERT_EQ(ClassNames(*unit), (std::vector<std::string>{"EActionMove"}));
  EXPECT_EQ(Direction(unit->GetCurrentAction()), 1);
  EXPECT_TRUE(mission_.asked.empty());
  // While the move is queued only the speed ramp steps.
  unit->SetPathSpeed(4.0f, 1.0f);
  EXPECT_FALSE(unit->FollowPath());
  EXPECT_EQ(unit->GetActionCount(), 1);
  EXPECT_FLOAT_EQ(unit->mPathSpeed, 4.0f);
}

// The result tells the caller whether the object was removed. An object that stays loses its path,
// so it isn't treated as arriving again on later ticks; the mission is asked in this case too.
TEST_F(Following, AForwardPathStopsAtItsEndOrRemovesTheObjectWhenItDeletesAtTheEnd) {
  Unit* stays = OnPath(EPath::kForward, true, false);
  EXPECT_FALSE(stays->FollowPath());
  EXPECT_EQ(stays->mPath, nullptr);
  EXPECT_EQ(stays->GetActionCount(), 0);
  EXPECT_EQ(stays->removed, 0);
  EXPECT_EQ(mission_.asked.size(), 1u);

  Unit* leaves = OnPath(EPath::kForward, true, true);
  EXPECT_TRUE(leaves->FollowPath());
  EXPECT_EQ(leaves->removed, 1);
  EXPECT_EQ(leaves->GetActionCount(), 0);
}

// At the end of a ping-pong path the direction flag flips to false and the new move carries that
// direction. A loop keeps the flag at true. Both keep their path and go on with a new move.
TEST_F(Following, APingPongPathTurnsRoundAndALoopRunsOn) {
  Unit* pingPong = OnPath(EPath::kPingPong, true);
  EXPECT_FALSE(pingPong->FollowPath());
  EXPECT_FALSE(pingPong->mPathMode);
  EXPECT_EQ(Direction(pingPong->GetCurrentAction()), 0);
  EXPECT_EQ(pingPong->mPath, path_);

  Unit* loop = OnPath(EPath::kLoop, true);
  EXPECT_FALSE(loop->FollowPath());
  EXPECT_TRUE(loop->mPathMode);
  EXPECT_EQ(Direction(loop->GetCurrentAction()), 1);
  EXPECT_EQ(loop->mPath, path_);
}

struct AnswerCase {
  const char* name;
  int32_t answer;
  // Used twice: as the result expected from FollowPath and as the number of removals, 1 or 0.
  bool removedResult;
  // A removed object still holds its path pointer, so this is true for the removing answers as
  // well.
  bool keepsPath;
  int moves;
};

class PathEndAnswers : public Following, public ::testing::WithParamInterface<AnswerCase> {};

// The path deletes its objects at the end, so answers 2 and 3 have to override that removal, while
// 0 leaves it to the path and ends like answer 1.
TEST_P(PathEndAnswers, TheMissionDecidesWhatHappensAtThePathsEnd) {
  const AnswerCase& c = GetParam();
  mission_.pathEndAnswer = c.answer;
  Unit* unit = OnPath(EPath::kForward, true, true);
  const eng::Vec4 start = path_->GetStartPoint();
  EXPECT_EQ(unit->FollowPath(), c.removedResult);
  EXPECT_EQ(unit->removed, c.removedResult ? 1 : 0);
  EXPECT_EQ(unit->mPath != nullptr, c.keepsPath);
  EXPECT_EQ(unit->GetActionCount(), c.moves);
  ASSERT_EQ(mission_.asked.size(), 1u);
  // The fixture notes each question as path id, colon, object id.
  EXPECT_EQ(mission_.asked[0], std::to_string(path_->GetId()) + ":" + std::to_string(unit->GetId()));
  if (c.answer == 2) {
    // Back at a free place near the path's start (the route finder's shift of 10).
    EXPECT_TRUE(Near(unit->mPosition, {start.x + 10.0f, start.y, unit->mPosition.z}));
    EXPECT_FLOAT_EQ(routes_.lastRadius, 50.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, PathEndAnswers,
                         ::testing::Values(AnswerCase{"Remove", 1, true, true, 0},
                                           AnswerCase{"BackToTheStart", 2, false, true, 1},
                                           AnswerCase{"DropThePath", 3, false, false, 0},
                                           AnswerCase{"AsUsual", 0, true, true, 0}),
                         [](const ::testing::TestParamInfo<AnswerCase>& param) { return std::string(param.param.name); });

TEST_F(Following, HelicoptersFlyAndSittingPersonsStandUpFirst) {
  Unit* helicopter = OnPath(EPath::kLoop, false, false, AK_VEHICLE);
  // The type is set after the path but before following, as the choice between flying and driving
  // is made when the movement is queued.
  helicopter->vehicleType = 102;
  EXPECT_FALSE(helicopter->FollowPath());
  EXPECT_EQ(ClassNames(*helicopter), (std::vector<std::string>{"EActionFlyTo"}));

  Unit* person = OnPath(EPath::kLoop, false, false, AK_PERSON);
  AnimationSetting sitting;
  sitting.mName = "Sit";
  person->mCurrentAnimation = &sitting;
  EXPECT_FALSE(person->FollowPath());
  // Standing up has to come first in the queue, as the current action, with the move waiting
  // behind it.
  EXPECT_EQ(ClassNames(*person), (std::vector<std::string>{"EActionSwitchAnim", "EActionMove"}));
  auto* stand = dynamic_cast<EActionSwitchAnim*>(person->GetCurrentAction());
  ASSERT_NE(stand, nullptr);
  if (stand != nullptr) {
    EXPECT_EQ(std::string(stand->GetAnimation().GetText()), "standup2");
  }
  // The animation setting is a local variable and the person lives on in the scene, so the pointer
  // is cleared before the local goes out of scope.
  person->mCurrentAnimation = nullptr;
}

// Each of the three reasons is enough by itself to leave the action queue empty, and none of them
// counts as a removal.
TEST_F(Following, HiddenHeldOrPathlessObjectsDoNotFollow) {
  Unit* hidden = OnPath(EPath::kLoop, false);
  hidden->SetHidden(true);
  EXPECT_FALSE(hidden->FollowPath());
  EXPECT_EQ(hidden->GetActionCount(), 0);

  Unit* held = OnPath(EPath::kLoop, false, false, AK_PERSON);
  held->held = true;
  EXPECT_FALSE(held->FollowPath());
  EXPECT_EQ(held->GetActionCount(), 0);

  Unit* pathless = Add(AK_OBJECT);
  EXPECT_FALSE(pathless->FollowPath());
  EXPECT_EQ(pathless->GetActionCount(), 0);
}

// Tick passes on the result of the path following. The object is marked as removed at once but
// stays in the scene until the clean-up, so its id can still be looked up in between.
TEST_F(Following, TheHostTickEndsWhenThePathRemovesTheObject) {
  Unit* leaves = OnPath(EPath::kForward, true, true);
  const int32_t id = leaves->GetId();
  EXPECT_TRUE(leaves->Tick());
  EXPECT_EQ(leaves->removed, 1);
  // It leaves the scene after the tick, as the tick's callers clear what the tick removed.
  EXPECT_NE(scene_->FindGenericObject(id), nullptr);
  // This is the step that takes the object out of the scene; before it the lookup by id succeeds,
  // after it the lookup gives null.
  scene_->RemoveActorsAfterTick();
  EXPECT_EQ(scene_->FindGenericObject(id), nullptr);
  // A path that keeps its objects at the end leaves this one in the scene.
  Unit* stays = OnPath(EPath::kForward, true, false);
  EXPECT_FALSE(stays->Tick());
  scene_->RemoveActorsAfterTick();
  EXPECT_NE(scene_->FindGenericObject(stays->GetId()), nullptr);
  // A carrier's tick brings its carried person along.
  Unit* carrier = Add(AK_PERSON, {500.0f, 0.0f, 0.0f});
  Unit* carried = Add(AK_PERSON);
  carrier->AttachObject(carried);
  EXPECT_FALSE(carrier->Tick());
  // The tick itself places the carried person, without a separate update call: 500 plus the offset
  // of 58 gives 558.
  EXPECT_FLOAT_EQ(carried->mPosition.x, 558.0f);
}

}  // namespace
}  // namespace routeplan
