// The lifecycle of a game object: hiding with the parking place, clearing the change marks,
// removing the entity with or without the highlight, deselecting with the mission's veto, the
// clean-up before leaving the scene, the prototype change with its event and the check of a
// peer's prototype name; and, over Bullet, the sunk person lifted, a crate floating up in a water
// zone and drifting to its target, and an explosion pushing crates and stopping persons.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "baselib/cvar.h"
#include "game/actions/action.h"
#include "game/actors/force_field.h"
#include "game/commands/command.h"
#include "engine/render/model_entity.h"
#include "game/objects/child_part.h"
#include "game/objects/selection_highlight.h"
#include "physics/physics_entity.h"
#include "physics/physics_manager.h"
#include "physics/physics_object.h"
#include "tests/game/objects/lifecycle_support.h"
#include "tests/physics/physics_test_support.h"
#include "tests/support/morph_model.h"

namespace {

using objservices::Unit;

// Registered commands of a group.
class LifecycleCommand : public ECommand {
 public:
  LifecycleCommand(const char* name, int32_t group) : ECommand(name) { mGroup = group; }
};
struct LifecycleCommands {
  LifecycleCommand moveTo{"MoveTo", 1};
  LifecycleCommand pickUp{"PickUp", 1};
  LifecycleCommand extinguish{"Extinguish", 2};
};
LifecycleCommands& RegisteredCommands() {
  static LifecycleCommands commands;
  return commands;
}

// An action that runs until it is taken away.
class Busy : public EActionClass<Busy> {
 public:
  static constexpr const char* kClassName = "ELifecycleBusy";
  bool Init(EGenericObject* owner) {
    SetOwner(owner);
    return true;
  }
  EActionResult Update() override { return AR_RUNNING; }
};

// A unit that counts its physics switches and its removals.
class Tracked : public Unit {
 public:
  using Unit::Unit;
  void EnablePhysics() override {
    ++physicsOns;
    EGenericObject::EnablePhysics();
  }
  int physicsOns = 0;
};

class Lifecycle : public lifecycle::Fixture {
 protected:
  void SetUp() override {
    lifecycle::Fixture::SetUp();
    RegisteredCommands();
  }
};

// ------------------------------------------------------------------------------------------
// Hiding, change marks, entity

TEST_F(Lifecycle, SecondHideDoesNothingAndTheHiddenPositionIsTheFirst) {
  Prototype& colliding = prototypes_.Add("mod:Prototypes/Objects/crate.zqp");
  colliding.mCollision = true;
  Unit* unit = Add(AK_OBJECT, {100.0f, 200.0f, 30.0f}, 50.0f, &colliding);
  if (!scene_->mGrid.ContainsObject(unit)) scene_->mGrid.AddObject(unit);
  unit->Hide();
  // Out of the grid, and not filed again where it is parked.
  EXPECT_FALSE(scene_->mGrid.ContainsObject(unit));
  EXPECT_TRUE(unit->IsHidden());
  EXPECT_EQ(unit->mHiddenPosition.x, 100.0f);
  EXPECT_EQ(unit->mHiddenPosition.y, 200.0f);
  EXPECT_EQ(unit->mHiddenPosition.z, 30.0f);
  // Parked far away in a game.
  EXPECT_EQ(unit->mPosition.x, -EGenericObject::kUnplaced);
  EXPECT_EQ(unit->mPosition.y, EGenericObject::kUnplaced);
  EXPECT_EQ(unit->mPosition.z, -EGenericObject::kUnplaced);
  const size_t calls = routeFinder_.calls.size();
  unit->Hide();
  EXPECT_EQ(unit->mHiddenPosition.x, 100.0f) << "the parking place is not the hidden position";
  EXPECT_EQ(routeFinder_.calls.size(), calls);
  // Shown again it comes back.
  unit->Show();
  EXPECT_EQ(unit->mPosition.x, 100.0f);
  EXPECT_EQ(unit->mPosition.y, 200.0f);

  // Without a game session the object stays where it is.
  host_.exists = false;
  Unit* editorObject = Add(AK_OBJECT, {10.0f, 20.0f, 0.0f}, 50.0f);
  editorObject->Hide();
  EXPECT_TRUE(editorObject->IsHidden());
  EXPECT_EQ(editorObject->mPosition.x, 10.0f);
}

// An object with a model is shown again with its bounds back where it was hidden: a unit's
// reach (the edge distance) and the grid measure from them, and a time bomb shown after it had
// been hidden stayed out of every engineer's reach at the parking place.
TEST_F(Lifecycle, AShownObjectTakesItsBoundsBackFromTheParkingPlace) {
  eng::ModelEntity entity;
  entity.SetModel(testsupport::MorphQuadModel(5.0f));
  Unit* unit = Add(AK_OBJECT, {100.0f, 200.0f, 0.0f}, 10.0f);
  unit->mEntity = &entity;
  unit->Hide();
  EXPECT_LT(unit->mBoundsCentre.x, -60000.0f) << "parked together with the object";
  unit->Show();
  EXPECT_NEAR(unit->mBoundsCentre.x, 105.0f, 10.0f);
  EXPECT_NEAR(unit->mBoundsCentre.y, 205.0f, 10.0f);
  Unit* user = Add(AK_PERSON, {150.0f, 200.0f, 0.0f}, 10.0f);
  EXPECT_LT(user->GetEdgeDistance2D(*unit), 100.0f);
  unit->mEntity = nullptr;
}

TEST_F(Lifecycle, ClearChangesClearsTheMarksAndTheQueuedLights) {
  Unit* unit = Add(AK_OBJECT);
  unit->mCommandsChanged = unit->mCommandFlagsChanged = true;
  unit->mLightChanges.push_back({2, 1});
  unit->mAnimationBlend = false;
  unit->mAnimationImmediate = true;
  unit->ClearChanges();
  EXPECT_FALSE(unit->mCommandsChanged);
  EXPECT_FALSE(unit->mCommandFlagsChanged);
  EXPECT_TRUE(unit->mLightChanges.empty());
  EXPECT_TRUE(unit->mAnimationBlend);
  EXPECT_FALSE(unit->mAnimationImmediate);
}

TEST_F(Lifecycle, RemoveEntityKeepsTheHighlightOnlyWhenAsked) {
  for (bool keep : {true, false}) {
    Unit* unit = Add(AK_OBJECT);
    unit->mSelectionHighlight = new ESelectionHighlight();
    const int32_t fire = AddFire(*unit)->GetId();  // listed as the unit's fire object
    unit->RemoveEntity(keep);
    EXPECT_EQ(unit->mSelectionHighlight != nullptr, keep) << keep;
    EXPECT_EQ(unit->mEntity, nullptr);
    // The children went with it: the fire objects left the scene.
    EXPECT_TRUE(unit->mFireObjects.empty());
    EXPECT_EQ(scene_->FindActor(fire), nullptr);
  }
}

TEST_F(Lifecycle, ChildrenGoAndTheAnimationWaitEndsOnceDone) {
  Unit* unit = Add(AK_OBJECT);
  unit->mChildren.Insert(3, new EChildPart());
  unit->mChildren.Insert(5, new EChildPart());
  unit->mChildrenCreated = true;
  const int32_t fire = AddFire(*unit)->GetId();
  unit->RemoveChildEntities();
  EXPECT_EQ(unit->mChildren.GetCount(), 0);
  EXPECT_FALSE(unit->mChildrenCreated);
  EXPECT_EQ(unit->mFireObjects.size(), 1u) << "the fire objects stay";
  unit->RemoveChildren();
  EXPECT_TRUE(unit->mFireObjects.empty());
  EXPECT_EQ(scene_->FindActor(fire), nullptr);

  // No animation plays: the wait ends.
  unit->mWaitForAnimation = true;
  unit->ClearAnimationWait();
  EXPECT_FALSE(unit->mWaitForAnimation);
}

// ------------------------------------------------------------------------------------------
// Deselection

TEST_F(Lifecycle, DeselectingAClearBitStillEndsTheCommandModes) {
  Unit* unit = Add(AK_OBJECT);
  for (const char* name : {"MoveTo", "PickUp", "Extinguish"}) unit->AddCommand(name, true);
  unit->DisableOtherCommands("MoveTo");
  ASSERT_FALSE(unit->IsCommandEnabled("PickUp"));
  unit->SelectForPlayer(2);
  unit->DeselectForPlayer(1);  // not selected by player 1
  EXPECT_TRUE(unit->IsSelectedByPlayer(2));
  EXPECT_TRUE(unit->IsCommandEnabled("PickUp"));
  EXPECT_TRUE(unit->IsCommandEnabled("Extinguish"));
  EXPECT_TRUE(hooks_.asked.empty()) << "the mission is asked only for a set bit";
}

TEST_F(Lifecycle, ARefusingMissionKeepsTheSelection) {
  struct Case {
    bool allow;
    bool session;
    bool selectedAfter;
    size_t asked;
  };
  for (const Case c : {Case{false, true, true, 1}, Case{true, true, false, 1}, Case{false, false, false, 0}}) {
    hooks_.asked.clear();
    host_.exists = c.session;
    hooks_.allowDeselect = c.allow;
    Unit* unit = Add(AK_OBJECT);
    unit->SelectForPlayer(1);
    unit->DeselectForPlayer(1);
    EXPECT_EQ(unit->IsSelectedByPlayer(1), c.selectedAfter) << c.allow << c.session;
    ASSERT_EQ(hooks_.asked.size(), c.asked);
    if (c.asked == 1) {
      EXPECT_EQ(hooks_.asked[0].first, unit);
      EXPECT_EQ(hooks_.asked[0].second, 1);
    }
  }
  // Deselect and DeselectAll ask no mission.
  hooks_.asked.clear();
  host_.exists = true;
  hooks_.allowDeselect = false;
  Unit* unit = Add(AK_OBJECT);
  unit->SelectForPlayer(0);
  unit->SelectForPlayer(3);
  unit->Deselect();
  EXPECT_FALSE(unit->IsSelectedByPlayer(0));
  EXPECT_TRUE(unit->IsSelectedByPlayer(3));
  unit->DeselectAll();
  EXPECT_EQ(unit->mSelectionMask, 0u);
  EXPECT_TRUE(hooks_.asked.empty());
}

// ------------------------------------------------------------------------------------------
// Leaving the scene

TEST_F(Lifecycle, OnRemoveTakesAttachedObjectsAndTheCarriedPersonAndReturnsTheNumber) {
  host_.host = true;
  Unit* truck = Add(AK_VEHICLE, {0.0f, 0.0f, 0.0f});
  truck->SetPlayer(2);
  Unit* wreck = Add(AK_VEHICLE, {10.0f, 0.0f, 0.0f});
  Unit* crate = Add(AK_OBJECT, {20.0f, 0.0f, 0.0f});
  Unit* person = Add(AK_PERSON, {30.0f, 0.0f, 0.0f});
  const int32_t truckId = truck->GetId(), wreckId = wreck->GetId(), crateId = crate->GetId(),
                personId = person->GetId();
  for (Unit* unit : {truck, wreck, crate, person}) unit->returnedNumbers = &host_.released;
  for (Unit* attached : {wreck, crate}) {
    truck->mAttachedObjects.push_back(attached->GetId());
    attached->mAttachedToID = truckId;
  }
  truck->mLinkedID1 = personId;
  truck->OnRemove();
  EXPECT_EQ(scene_->FindGenericObject(wreckId), nullptr);
  EXPECT_EQ(scene_->FindGenericObject(crateId), nullptr);
  EXPECT_EQ(scene_->FindGenericObject(personId), nullptr);
  EXPECT_TRUE(truck->mAttachedObjects.empty());
  EXPECT_EQ(truck->GetCarriedPersonID(), -1);
  // The wreck scored for the truck's owner; both vehicles gave their numbers back.
  ASSERT_EQ(host_.scores.size(), 1u);
  EXPECT_EQ(host_.scores[0].first, 2);
  // The wreck transport's own score kind (9), not agility (0).
  EXPECT_EQ(host_.scores[0].second, 9);
  EXPECT_EQ(host_.released, (std::vector<int32_t>{wreckId, truckId}));
  // The mission heard of every object that leaves, the truck last.
  ASSERT_EQ(hooks_.removed.size(), 4u);
  EXPECT_EQ(hooks_.removed.back(), truck);
}

TEST_F(Lifecycle, APersonHeldByTheSameHolderStays) {
  Unit* carrier = Add(AK_OBJECT);
  Unit* person = Add(AK_PERSON);
  carrier->mContainerID = person->mContainerID = 42;
  carrier->mLinkedID1 = person->GetId();
  carrier->returnedNumbers = &host_.released;
  carrier->OnRemove();
  EXPECT_EQ(scene_->FindGenericObject(person->GetId()), person);
  EXPECT_EQ(carrier->GetCarriedPersonID(), -1);
  EXPECT_TRUE(host_.released.empty()) << "only vehicles have numbers";
}

// ------------------------------------------------------------------------------------------
// Prototype change

TEST_F(Lifecycle, PrototypeChangeByName) {
  Prototype& first = prototypes_.Add("mod:Prototypes/Objects/first.zqp", OF_USABLE);
  Prototype& second = prototypes_.Add("mod:Prototypes/Objects/second.zqp", OF_PULLABLE | OF_CUTABLE);
  second.mCommands.push_back("Extinguish");
  second.mPlacement = EGenericObject::kPlaceAxisAligned;
  Unit* unit = Add(AK_OBJECT, {}, 100.0f, &first);
  unit->AddCommand("MoveTo", true);
  host_.hosting = true;

  // Unknown: nothing changes and nothing is sent.
  unit->SetPrototype(u"mod:Prototypes/Objects/none.zqp");
  EXPECT_EQ(unit->GetPrototype(), &first);
  EXPECT_TRUE(unit->HasCommand("MoveTo"));
  EXPECT_TRUE(net_.changes.empty());

  // Known, as host: event 74 and the new prototype's values.
  unit->SetPrototype(u"mod:Prototypes/Objects/second.zqp");
  EXPECT_EQ(unit->GetPrototype(), &second);
  ASSERT_EQ(net_.changes.size(), 1u);
  EXPECT_EQ(net_.changes[0].first, unit->GetId());
  EXPECT_EQ(net_.changes[0].second, "mod:Prototypes/Objects/second.zqp");
  EXPECT_FALSE(unit->HasCommand("MoveTo"));
  EXPECT_TRUE(unit->HasCommand("Extinguish"));
  EXPECT_TRUE(unit->mCommandsChanged);
  EXPECT_EQ(unit->GetFlags(), static_cast<uint32_t>(OF_PULLABLE | OF_CUTABLE));
  EXPECT_EQ(unit->mPlacement, EGenericObject::kPlaceAxisAligned);

  // Not hosting, or an object outside the scene: no event.
  host_.hosting = false;
  unit->SetPrototype(u"mod:Prototypes/Objects/first.zqp");
  EXPECT_EQ(unit->GetPrototype(), &first);
  host_.hosting = true;
  Unit loose(AK_OBJECT, &first);
  loose.SetPrototype(u"mod:Prototypes/Objects/second.zqp");
  EXPECT_EQ(loose.GetPrototype(), &second);
  EXPECT_EQ(net_.changes.size(), 1u);
}

// A prototype change decides the static flag again, and the scene's update list follows it:
// an object that became static leaves the list, one that no longer is joins it.
TEST_F(Lifecycle, APrototypeChangeKeepsTheUpdateListInStepWithTheStaticFlag) {
  prototypes_.Add("mod:Prototypes/Objects/plain.zqp");
  prototypes_.Add("mod:Prototypes/Objects/usable.zqp", OF_USABLE);
  struct Case {
    const char* what;
    const char* from;
    const char16_t* to;
    bool staticAfter;
  };
  const Case cases[] = {
      {"becomes static", "mod:Prototypes/Objects/usable.zqp", u"mod:Prototypes/Objects/plain.zqp", true},
      {"stops being static", "mod:Prototypes/Objects/plain.zqp", u"mod:Prototypes/Objects/usable.zqp", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int listed = scene_->GetUpdateObjects().GetCount();
    Unit* unit = Add(AK_OBJECT, {}, 100.0f, prototypes_.byName.at(c.from).get());
    ASSERT_EQ(unit->IsStatic(), !c.staticAfter);
    ASSERT_EQ(scene_->IsUpdateObject(unit), c.staticAfter);
    unit->SetPrototype(c.to);
    EXPECT_EQ(unit->IsStatic(), c.staticAfter);
    EXPECT_EQ(scene_->IsUpdateObject(unit), !c.staticAfter);
    EXPECT_EQ(scene_->GetUpdateObjects().GetCount(), listed + (c.staticAfter ? 0 : 1));
    scene_->RemoveActor(unit);
    EXPECT_EQ(scene_->GetUpdateObjects().GetCount(), listed);
  }
}

TEST_F(Lifecycle, APeersPrototypeNameMustBeAPrototypeFile) {
  prototypes_.Add("mod:Prototypes/Objects/second.zqp");
  Prototype& first = prototypes_.Add("mod:Prototypes/Objects/first.zqp");
  // Names the lookup would answer for, outside the prototype folder, are refused all the same.
  prototypes_.Add("save:evil.zqp");
  prototypes_.Add("mod:Prototypes/../../secret.zqp");
  prototypes_.Add("C:/Windows/win.ini");
  struct Case {
    const char16_t* name;
    bool applied;
  };
  const Case cases[] = {
      {u"mod:Prototypes/Objects/second.zqp", true},
      {u"save:evil.zqp", false},
      {u"mod:Prototypes/../../secret.zqp", false},
      {u"C:/Windows/win.ini", false},
      {u"mod:Specs/materials.xml", false},
      {u"mod:Prototypes/", false},
      {nullptr, false},
  };
  for (const Case& c : cases) {
    Unit* unit = Add(AK_OBJECT, {}, 100.0f, &first);
    const int refusals = console_.Count("?Prototype change refused");
    EXPECT_EQ(unit->ApplyPeerPrototype(c.name), c.applied);
    EXPECT_EQ(unit->GetPrototype() != &first, c.applied);
    EXPECT_EQ(console_.Count("?Prototype change refused"), refusals + (c.applied ? 0 : 1));
  }
  // The device and the folder compare ignoring case.
  EXPECT_TRUE(EGenericObject::IsPeerPrototypeName(u"MOD:prototypes/Objects/second.zqp"));
}

// ------------------------------------------------------------------------------------------
// Physics on Bullet

class PhysicsLifecycle : public Lifecycle {
 protected:
  void SetUp() override {
    Lifecycle::SetUp();
    manager_ = std::make_unique<PhysicsManager>(nullptr);
    prototype_ = std::make_unique<Prototype>(Prototype::PT_OBJECT, "mod:Prototypes/Objects/crate.zqp");
    prototype_->mCollision = true;
    PhysicsBody& body = *prototype_->mPhysicsObject.AddBody();
    auto geom = std::make_unique<PhysicsGeom>();
    geom->size = {100, 100, 60, 1};
    geom->mass = 10.0f;
    body.geoms.push_back(std::move(geom));
    body.mass = 10.0f;
  }
  void TearDown() override {
    scene_.reset();
    bodies_.clear();
    ground_body_.reset();
    manager_.reset();
    Lifecycle::TearDown();
  }
  // An object of the kind with simulated bodies at the position.
  template <typename T = Unit>
  T* Body(uint32_t kind, const eng::Vec3& position) {
    auto* unit = new T(kind, prototype_.get());
    unit->Place(position, 60.0f);
    scene_->AddActor(unit, false);
    unit->Place(position, 60.0f);
    bodies_.push_back(std::make_unique<TvkPhysXEntity>(manager_.get()));
    unit->PhysXEntity(bodies_.back().get());
    unit->EnablePhysics();
    if (!scene_->mGrid.ContainsObject(unit)) scene_->mGrid.AddObject(unit);
    return unit;
  }
  void Step(EGenericObject& object, int frames) {
    for (int frame = 0; frame < frames; ++frame) {
      physicstest::RunFrames(*manager_, 1, 1.0f / 30.0f);
      object.SyncFromEntity();
    }
  }
  std::unique_ptr<PhysicsManager> manager_;
  std::unique_ptr<physicstest::SimBody> ground_body_;
  std::unique_ptr<Prototype> prototype_;
  std::vector<std::unique_ptr<TvkPhysXEntity>> bodies_;
};

TEST_F(PhysicsLifecycle, ASunkPersonIsLiftedAboveTheTerrain) {
  Unit* person = Body(AK_PERSON, {0.0f, 0.0f, 100.0f});
  ASSERT_NE(person->mPhysicsEntity, nullptr);
  ASSERT_TRUE(person->mPhysicsDriven);
  person->SyncFromEntity();  // the bodies move: the object follows from now on
  ASSERT_FALSE(person->mPhysicsResting);
  // Through the ground (the terrain is at 0) by more than 100.
  person->mPhysicsEntity->SetPosition({0.0f, 0.0f, -150.0f});
  person->SyncFromEntity();
  EXPECT_EQ(person->mPosition.z, 50.0f);
  EXPECT_NEAR(person->mPhysicsEntity->GetPosition().z, 50.0f, 1e-3f);
  // 100 below exactly is left alone, and so is a crate.
  person->mPhysicsEntity->SetPosition({0.0f, 0.0f, -100.0f});
  person->SyncFromEntity();
  EXPECT_NEAR(person->mPosition.z, -100.0f, 1e-3f);
  Unit* crate = Body(AK_OBJECT, {500.0f, 0.0f, 100.0f});
  crate->SyncFromEntity();
  crate->mPhysicsEntity->SetPosition({500.0f, 0.0f, -500.0f});
  crate->SyncFromEntity();
  EXPECT_NEAR(crate->mPosition.z, -500.0f, 1e-3f);
}

// The persons' switch; the game objects find it by name.
BLCVar zq_mp_noragdolls("zq_mp_noragdolls", false);

TEST_F(PhysicsLifecycle, TwoBodiesMakeARagdollAndMultiplayerPersonsGetAnUprightBox) {
  // A second body: the description binds a ragdoll.
  PhysicsBody& second = *prototype_->mPhysicsObject.AddBody();
  auto geom = std::make_unique<PhysicsGeom>();
  geom->size = {20, 20, 20, 1};
  geom->mass = 2.0f;
  second.geoms.push_back(std::move(geom));
  second.mass = 2.0f;
  struct Case {
    uint32_t kind;
    bool multiplayer;
    bool noRagdolls;
    bool ragdoll;
  };
  for (const Case c : {Case{AK_OBJECT, false, false, true}, Case{AK_PERSON, false, true, true},
                       Case{AK_PERSON, true, false, true}, Case{AK_PERSON, true, true, false}}) {
    host_.multiplayer = c.multiplayer;
    zq_mp_noragdolls.SetBool(c.noRagdolls);
    auto* unit = new Unit(c.kind, prototype_.get());
    unit->Place({0.0f, 0.0f, 100.0f}, 40.0f);
    scene_->AddActor(unit, false);
    bodies_.push_back(std::make_unique<TvkPhysXEntity>(manager_.get()));
    unit->PhysXEntity(bodies_.back().get());
    SCOPED_TRACE(std::to_string(c.kind) + (c.multiplayer ? " mp" : "") + (c.noRagdolls ? " noragdolls" : ""));
    EXPECT_EQ(unit->mRagdollBodies, c.ragdoll);
    ASSERT_NE(unit->mPhysicsDefinition, nullptr);
    if (unit->mPhysicsDefinition == nullptr) continue;
    if (c.ragdoll) {
      EXPECT_FALSE(unit->mPhysicsBodies);
      EXPECT_EQ(unit->mPhysicsDefinition->bodies.size(), 2u);
      // A ragdoll's bodies follow the skeleton: the object does not take their transform.
      unit->EnablePhysics();
      unit->mPhysicsResting = false;
      unit->mPhysicsEntity->SetPosition({0.0f, 0.0f, -900.0f});
      unit->SyncFromEntity();
      EXPECT_EQ(unit->mPosition.z, 100.0f);
    } else {
      ASSERT_EQ(unit->mPhysicsDefinition->bodies.size(), 1u);
      const PhysicsGeom& box = *unit->mPhysicsDefinition->bodies[0]->geoms[0];
      EXPECT_EQ(box.size.x, 14.0f);
      EXPECT_EQ(box.size.y, 14.0f);
      EXPECT_EQ(box.size.z, 55.0f);
      EXPECT_EQ(box.mass, 500.0f);
      // The prototype's own description is untouched.
      EXPECT_EQ(prototype_->mPhysicsObject.bodies.size(), 2u);
      EXPECT_EQ(prototype_->mPhysicsObject.bodies[0]->geoms[0]->size.x, 100.0f);
    }
  }
  zq_mp_noragdolls.SetBool(false);
}

TEST_F(PhysicsLifecycle, PhysicsModeMakesSimulatedBodiesFollowTheObject) {
  Unit* crate = Body(AK_OBJECT, {0.0f, 0.0f, 300.0f});
  crate->SyncFromEntity();
  ASSERT_FALSE(crate->mPhysicsResting);
  crate->SetPhysicsMode(true);
  EXPECT_TRUE(crate->mPhysicsMode);
  EXPECT_EQ(crate->mPhysicsEntity->GetMode(), kPhysXModeKinematic);
  EXPECT_TRUE(crate->mPhysicsResting);
  crate->SetPhysicsMode(true);  // the same value changes nothing
  crate->SetPhysicsMode(false);
  EXPECT_EQ(crate->mPhysicsEntity->GetMode(), kPhysXModeDynamic);
  // Bodies that are switched off keep their mode.
  crate->EGenericObject::DisablePhysics();
  const int mode = crate->mPhysicsEntity->GetMode();
  crate->SetPhysicsMode(true);
  crate->SetPhysicsMode(false);
  EXPECT_EQ(crate->mPhysicsEntity->GetMode(), mode);
}

TEST_F(PhysicsLifecycle, ACrateInAWaterZoneFloatsUpAndDriftsToItsTarget) {
  objservices::AddWaterZone(*scene_, 3000.0f, -2000.0f, 0.0f, 50.0f);
  // Deep under the surface (the ground at 0), with a target 800 along x.
  Unit* crate = Body(AK_OBJECT, {0.0f, 0.0f, -800.0f});
  crate->SetPhysicsTargetPosition({800.0f, 0.0f, 0.0f, 1.0f});
  for (int frame = 0; frame < 240; ++frame) {
    physicstest::RunFrames(*manager_, 1, 1.0f / 30.0f);
    crate->SyncFromEntity();
  }
  EXPECT_TRUE(crate->mInWater);
  EXPECT_GT(crate->mPosition.z, -300.0f) << "it rose toward the surface";
  EXPECT_GT(crate->mPosition.x, 100.0f) << "it drifted toward its target";
  EXPECT_LT(std::fabs(crate->mPosition.y), 50.0f);
}

TEST_F(PhysicsLifecycle, AnExplosionPushesCratesAndStopsThePersonsInReach) {
  ground_body_ = physicstest::MakeGround(manager_->GetWorld());
  Unit* tank = Add(AK_OBJECT, {0.0f, 0.0f, 0.0f}, 50.0f);
  Unit* nearCrate = Body(AK_OBJECT, {300.0f, 0.0f, 30.0f});
  Unit* farCrate = Body(AK_OBJECT, {3000.0f, 0.0f, 30.0f});
  for (Unit* crate : {nearCrate, farCrate}) {
    Step(*crate, 30);  // settled on the ground
    ASSERT_TRUE(scene_->mGrid.ContainsObject(crate));
  }
  auto* person = new Tracked(AK_PERSON, nullptr);
  person->Place({-200.0f, 0.0f, 0.0f}, 40.0f);
  scene_->AddActor(person, false);
  person->Place({-200.0f, 0.0f, 0.0f}, 40.0f);
  if (!scene_->mGrid.ContainsObject(person)) scene_->mGrid.AddObject(person);
  ASSERT_NE(person->PushAction<Busy>(APM_APPEND), nullptr);
  auto* bystander = new Tracked(AK_PERSON, nullptr);
  bystander->Place({-4000.0f, 0.0f, 0.0f}, 40.0f);
  scene_->AddActor(bystander, false);
  bystander->Place({-4000.0f, 0.0f, 0.0f}, 40.0f);
  if (!scene_->mGrid.ContainsObject(bystander)) scene_->mGrid.AddObject(bystander);
  ASSERT_NE(bystander->PushAction<Busy>(APM_APPEND), nullptr);

  const float nearBefore = nearCrate->mPosition.x;
  const float farBefore = farCrate->mPosition.x;
  tank->ApplyExplosionForce(100000.0f, 800.0f);
  for (int frame = 0; frame < 10; ++frame) {
    physicstest::RunFrames(*manager_, 1, 1.0f / 30.0f);
    nearCrate->SyncFromEntity();
    farCrate->SyncFromEntity();
  }
  EXPECT_GT(nearCrate->mPosition.x, nearBefore + 10.0f) << "thrown away from the blast";
  EXPECT_NEAR(farCrate->mPosition.x, farBefore, 1.0f);
  EXPECT_TRUE(person->GetActionList().IsEmpty());
  EXPECT_EQ(person->physicsOns, 1);
  EXPECT_FALSE(bystander->GetActionList().IsEmpty());
  EXPECT_EQ(bystander->physicsOns, 0);
}

}  // namespace
