// Placement of game objects on a synthetic terrain (flat for x below 0, a gentle slope up to
// x 4096, a steep one beyond): the eight placement modes, the height offset between absolute
// and above the ground, the pending placement, the bounds from the turned model, the candidate
// placement, the transform push with the visual interpolation (a particle object's effect
// included), and the physics switching with its events, forces and contacts over Bullet, the
// bodies of houses' parts among them.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "baselib/cvar.h"
#include "baselib/geometry.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "game/actors/force_field.h"
#include "game/objects/child_part.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/objects/prototype_models.h"
#include "particles/effect_template.h"
#include "particles/game_entities.h"
#include "particles/particle_effect.h"
#include "particles/particle_manager.h"
#include "physics/physics_entity.h"
#include "physics/physics_object.h"
#include "tests/game/objects/objservices_support.h"
#include "tests/game/placement/hillside.h"
#include "tests/game/placement/part_host.h"
#include "tests/physics/physics_test_support.h"
#include "tests/support/box_model.h"

namespace {

using objservices::Fixture;
using objservices::Unit;
using placementtest::Hillside;
using placementtest::kGentle;
using placementtest::PartHost;
using placementtest::TerrainAt;

// A plain object whose model is a flat square floor at a height (the grid's floor index reads it).
class Slab : public Actor {
 public:
  Slab(const eng::Vec3& centre, float half) : Actor(AK_OBJECT), mCentre(centre), mHalf(half) {}
  bool GetFloorMesh(FloorMesh& mesh) const override {
    mesh.vertices = {{-mHalf, -mHalf, 0}, {mHalf, -mHalf, 0}, {mHalf, mHalf, 0}, {-mHalf, mHalf, 0}};
    mesh.indices = {0, 1, 2, 0, 2, 3};
    mesh.position = mCentre;
    return true;
  }

 private:
  eng::Vec3 mCentre;
  float mHalf;
};

// The events a host sends about physics.
class NetEvents : public SceneNetEvents {
 public:
  void QueueEnablePhysics(const PhysicsSwitch& event) override { Log("enable", event.objectId); }
  void QueueDisablePhysics(const PhysicsSwitch& event) override { Log("disable", event.objectId); }
  void QueueApplyForce(int32_t objectId, const eng::Vec4& impulse) override {
    Log("impulse", objectId);
    lastVector = impulse;
  }
  void QueueApplyBodyForce(int32_t objectId, uint32_t body, const eng::Vec4& force, const eng::Vec4& point) override {
    Log("force" + std::to_string(body), objectId);
    lastVector = force;
    (void)point;
  }
  void Log(const std::string& what, int32_t id) { events.push_back(what + ":" + std::to_string(id)); }
  std::vector<std::string> events;
  eng::Vec4 lastVector;
};

class HostSession : public objservices::Session {
 public:
  bool IsHostingPeers() const override { return hosting; }
  int GetSessionKind() const override { return kind; }
  bool hosting = false;
  int kind = 1;
};

class ContactMission : public objservices::Mission {
 public:
  void OnCollision(EGenericObject* first, EGenericObject* second, const eng::Vec4& point,
                        const eng::Vec4& normal, float force) override {
    (void)point;
    (void)normal;
    (void)force;
    contacts.push_back({first, second});
  }
  void OnPhysicsObjectWoken(EGenericObject* object) override { woken.push_back(object); }
  std::vector<std::pair<EGenericObject*, EGenericObject*>> contacts;
  std::vector<EGenericObject*> woken;
};

class ActiveEditor : public SceneEditor {
 public:
  bool Exists() const override { return exists; }
  const Actor* GetActiveObject() const override { return active; }
  bool exists = false;
  const Actor* active = nullptr;
};

// The crate: 100 × 100 on the ground, 60 high, its origin in the middle of its bottom.
const eng::Vec3 kCrateMin{-50.0f, -50.0f, 0.0f};
const eng::Vec3 kCrateMax{50.0f, 50.0f, 60.0f};

class Placement : public Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    SetSceneGameSession(&host_);
    host_.mission = &mission_;
    SetSceneEditor(&editor_);
    SetSceneNetEvents(&net_);
    scene_->mGrid.SetRayCaster(&hill_);
    crate_ = testsupport::BoxModel(kCrateMin, kCrateMax);
  }
  void TearDown() override {
    scene_.reset();
    SetSceneNetEvents(nullptr);
    Fixture::TearDown();
  }
  // An object of the mode showing the model (the crate by default) at the position.
  Unit* Crate(int32_t mode, const eng::Vec3& position, const eng::Mat3& rotation = {},
              std::shared_ptr<eng::Model> model = nullptr, Prototype* prototype = nullptr) {
    auto* unit = static_cast<Unit*>(scene_->AddActor(new Unit(AK_OBJECT, prototype), false));
    auto entity = std::make_unique<eng::ModelEntity>();
    entity->SetModel(model != nullptr ? model : crate_);
    unit->mEntity = entity.get();
    entities_.push_back(std::move(entity));
    unit->mPlacement = mode;
    unit->SetTransform(position, rotation);
    return unit;
  }
  float Ground(float x, float y) { return scene_->mGrid.GetTerrainHeight(x, y); }
  // The world corners of the crate's bottom and the smallest height above the terrain.
  float LowestAboveTerrain(const Unit& unit) {
    float lowest = 1e30f;
    for (float x : {kCrateMin.x, kCrateMax.x})
      for (float y : {kCrateMin.y, kCrateMax.y})
        for (float z : {kCrateMin.z, kCrateMax.z}) {
          const eng::Vec3 corner = unit.mRotation * eng::Vec3{x, y, z} + unit.mPosition;
          lowest = std::min(lowest, corner.z - Ground(corner.x, corner.y));
        }
    return lowest;
  }

  Hillside hill_;
  HostSession host_;
  ContactMission mission_;
  ActiveEditor editor_;
  NetEvents net_;
  std::shared_ptr<eng::Model> crate_;
  std::vector<std::unique_ptr<eng::ModelEntity>> entities_;
};

eng::Mat3 Yaw(float degrees) { return eng::EulerToMatrix({degrees, 0.0f, 0.0f}); }

// ---------------------------------------------------------------------------------------------
// The modes

TEST_F(Placement, ModesOnTheGentleSlope) {
  const float x = 1000.0f, y = 200.0f, offset = 10.0f;
  const eng::Mat3 leaning = eng::EulerToMatrix({30.0f, 20.0f, 10.0f});
  // 0: the offset is the height.
  Unit* none = Crate(EGenericObject::kPlaceNone, {x, y, 500.0f}, leaning);
  none->mHeightOffset = offset;
  none->ApplyPendingPlacement();
  EXPECT_EQ(none->mPosition.z, offset);
  EXPECT_FALSE(none->mPlacementPending);
  // 1: on the terrain, only the heading kept.
  Unit* axis = Crate(EGenericObject::kPlaceAxisAligned, {x, y, 500.0f}, leaning);
  axis->mHeightOffset = offset;
  axis->ApplyPendingPlacement();
  EXPECT_NEAR(axis->mPosition.z, Ground(x, y) + offset, 0.01f);
  EXPECT_NEAR(axis->mRotation.Column(2).z, 1.0f, 1e-5f);
  EXPECT_NEAR(eng::MatrixToEuler(axis->mRotation).x, 30.0f, 0.01f);
  // 2: the lowest corner the offset above the ground, rotation kept.
  Unit* edges = Crate(EGenericObject::kPlaceBoxEdges, {x, y, 500.0f}, leaning);
  edges->mHeightOffset = offset;
  edges->ApplyPendingPlacement();
  EXPECT_NEAR(LowestAboveTerrain(*edges), offset, 0.05f);
  EXPECT_NEAR(eng::MatrixToEuler(edges->mRotation).y, 20.0f, 0.01f);
  // 3: tilted 0.9 of the way onto the slope, the heading kept, standing on the corners' mean.
  Unit* corners = Crate(EGenericObject::kPlaceAlignedCorners, {x, y, 500.0f}, Yaw(30.0f));
  corners->mHeightOffset = offset;
  corners->ApplyPendingPlacement();
  const eng::Vec3 up = corners->mRotation.Column(2);
  const float slopeAngle = std::atan(kGentle);
  EXPECT_NEAR(std::acos(up.z), 0.9f * slopeAngle, 0.01f);
  EXPECT_LT(up.x, 0.0f);  // leans back against the rise in +x
  EXPECT_NEAR(eng::MatrixToEuler(corners->mRotation).x, 30.0f, 0.01f);
  float mean = 0.0f;
  for (float cx : {kCrateMin.x, kCrateMax.x})
    for (float cy : {kCrateMin.y, kCrateMax.y}) {
      const eng::Vec3 corner = corners->mRotation * eng::Vec3{cx, cy, 0.0f} + corners->mPosition;
      mean += Ground(corner.x, corner.y) / 4.0f;
    }
  EXPECT_NEAR(corners->mPosition.z, mean + offset, 0.05f);
  // 4: the highest sample, the offset ignored.
  Unit* sampled = Crate(EGenericObject::kPlaceSampled, {x, y, 500.0f});
  sampled->mHeightOffset = offset;
  sampled->ApplyPendingPlacement();
  // Samples 64 apart from the bottom's first corner: the higher one at x - 50 + 64.
  EXPECT_NEAR(sampled->mPosition.z, Ground(x + 14.0f, y), 0.01f);
  EXPECT_LT(sampled->mRotation.Column(2).x, 0.0f);
}

TEST_F(Placement, SteepGroundKeepsTheRotationAndRaisesTowardsTheHighestCorner) {
  const float x = 6000.0f, offset = 5.0f;
  for (int32_t mode : {EGenericObject::kPlaceAlignedCorners, EGenericObject::kPlaceGroundCorners}) {
    Unit* crate = Crate(mode, {x, 0.0f, 0.0f}, Yaw(0.0f));
    crate->mHeightOffset = offset;
    crate->ApplyPendingPlacement();
    EXPECT_NEAR(crate->mRotation.Column(2).z, 1.0f, 1e-6f) << mode;
    const float low = Ground(x - 50.0f, 0.0f), high = Ground(x + 50.0f, 0.0f);
    EXPECT_NEAR(crate->mPosition.z, offset + (2.0f * low + 2.0f * high + 4.0f * high) / 8.0f, 0.05f) << mode;
  }
}

TEST_F(Placement, TippedOverCrateRestsOnItsTopFace) {
  const eng::Mat3 upsideDown = eng::EulerToMatrix({0.0f, 0.0f, 180.0f});
  Unit* crate = Crate(EGenericObject::kPlaceAlignedCorners, {-1000.0f, 0.0f, 300.0f}, upsideDown);
  crate->mHeightOffset = 10.0f;
  crate->ApplyPendingPlacement();
  // Flat ground: the top face lies on it, the origin is the box's height above it.
  EXPECT_NEAR(crate->mPosition.z, 10.0f + kCrateMax.z, 0.01f);
  EXPECT_NEAR(crate->mRotation.Column(2).z, -1.0f, 1e-5f);
}

TEST_F(Placement, FloorsCountInModesTwoAndSevenNotInThree) {
  // A floor 200 above the flat ground.
  Slab slab({-1000.0f, 0.0f, 200.0f}, 300.0f);
  scene_->mGrid.GetFloors().AddObject(&slab);
  struct Case {
    int32_t mode;
    float expected;
  };
  const Case cases[] = {
      {EGenericObject::kPlaceAlignedCorners, 0.0f},
      {EGenericObject::kPlaceGroundCorners, 200.0f},
      {EGenericObject::kPlaceBoxEdges, 200.0f},
  };
  for (const Case& c : cases) {
    Unit* crate = Crate(c.mode, {-1000.0f, 0.0f, 250.0f});
    crate->ApplyPendingPlacement();
    EXPECT_NEAR(crate->mPosition.z, c.expected, 0.5f) << c.mode;
  }
  scene_->mGrid.GetFloors().RemoveObject(&slab);
}

TEST_F(Placement, OffsetConversionsEdgesHiddenAndPending) {
  // Beyond the map's edge the terrain lies at -780.
  Unit* outside = Crate(EGenericObject::kPlaceAxisAligned, {20000.0f, 0.0f, 0.0f});
  outside->mHeightOffset = 3.0f;
  outside->ApplyPendingPlacement();
  EXPECT_EQ(outside->mPosition.z, -777.0f);

  // 0 to 1 and back keeps the absolute height.
  Unit* crate = Crate(EGenericObject::kPlaceNone, {1000.0f, 0.0f, 0.0f});
  crate->mHeightOffset = 450.0f;
  crate->ApplyPendingPlacement();
  crate->SetPlacement(EGenericObject::kPlaceAxisAligned);
  EXPECT_NEAR(crate->mHeightOffset, 450.0f - Ground(1000.0f, 0.0f), 0.01f);
  EXPECT_NEAR(crate->mPosition.z, 450.0f, 0.01f);
  crate->SetPlacement(EGenericObject::kPlaceNone);
  EXPECT_NEAR(crate->mHeightOffset, 450.0f, 0.01f);
  EXPECT_NEAR(crate->mPosition.z, 450.0f, 0.01f);

  // A hidden object is never placed.
  Unit* hidden = Crate(EGenericObject::kPlaceNone, {0.0f, 0.0f, 77.0f});
  hidden->mHidden = true;
  hidden->mHeightOffset = 5.0f;
  hidden->SetTransformAndPlace({0.0f, 0.0f, 77.0f}, {});
  EXPECT_EQ(hidden->mPosition.z, 77.0f);
  EXPECT_TRUE(hidden->mPlacementPending);

  // Bounds not known yet (a point box): the placement stays pending.
  Unit* early = Crate(EGenericObject::kPlaceNone, {0.0f, 0.0f, 77.0f});
  early->SetBox({0.0f, 0.0f, 77.0f}, {0.0f, 0.0f, 77.0f});
  early->mPlacementPending = true;
  early->ApplyPlacement();
  EXPECT_EQ(early->mPosition.z, 77.0f);
  EXPECT_TRUE(early->mPlacementPending);

  // Setters leave the placement pending; the tick makes it.
  Unit* moved = Crate(EGenericObject::kPlaceAxisAligned, {0.0f, 0.0f, 0.0f});
  moved->ApplyPendingPlacement();
  moved->SetPosition(1000.0f, 0.0f, 999.0f);
  EXPECT_TRUE(moved->mPlacementPending);
  EXPECT_EQ(moved->mPosition.z, 999.0f);
  moved->Tick();
  EXPECT_FALSE(moved->mPlacementPending);
  EXPECT_NEAR(moved->mPosition.z, Ground(1000.0f, 0.0f), 0.01f);
}

TEST_F(Placement, PhysicsDropActsOnlyInTheEditor) {
  Prototype prototype(Prototype::PT_OBJECT, "mod:Prototypes/Objects/crate.zqp");
  PhysicsBody& body = *prototype.mPhysicsObject.AddBody();
  auto geom = std::make_unique<PhysicsGeom>();
  geom->size = {100, 100, 60, 1};
  geom->mass = 10.0f;
  body.geoms.push_back(std::move(geom));
  ASSERT_TRUE(prototype.HasPhysicsGeometry());
  // A running game: nothing.
  Unit* game = Crate(EGenericObject::kPlaceUsePhysics, {-500.0f, 0.0f, 40.0f}, {}, nullptr, &prototype);
  game->mHeightOffset = 25.0f;
  game->ApplyPendingPlacement();
  EXPECT_EQ(game->mPosition.z, 40.0f);
  EXPECT_EQ(game->mHeightOffset, 25.0f);
  // The editor: the offset goes into z once.
  host_.exists = false;
  editor_.exists = true;
  Unit* editor = Crate(EGenericObject::kPlaceUsePhysics, {-500.0f, 0.0f, 40.0f}, {}, nullptr, &prototype);
  editor->mHeightOffset = 25.0f;
  editor->mPhysicsDropStarted = true;
  editor->ApplyPendingPlacement();
  EXPECT_EQ(editor->mPosition.z, 65.0f);
  EXPECT_EQ(editor->mHeightOffset, 0.0f);
  EXPECT_EQ(editor->mPhysicsDropOffset, 25.0f);
}

// ---------------------------------------------------------------------------------------------
// Bounds and candidates

TEST_F(Placement, BoundsFromTheTurnedModel) {
  // A model that is a single point: a cube of 128 around it.
  Unit* point = Crate(EGenericObject::kPlaceNone, {100.0f, 200.0f, 300.0f}, {},
                      testsupport::BoxModel({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(point->GetBoxMin(), (eng::Vec3{36.0f, 136.0f, 236.0f}));
  EXPECT_EQ(point->GetBoxMax(), (eng::Vec3{164.0f, 264.0f, 364.0f}));
  EXPECT_NEAR(point->GetRadius(), 64.0f * std::sqrt(3.0f), 0.01f);

  // A long box turned by 45 degrees: the box covers the whole turned model (two opposite
  // corners alone would reach only 100 cos 45 - 10 sin 45 in x).
  Unit* beam = Crate(EGenericObject::kPlaceNone, {0.0f, 0.0f, 0.0f}, Yaw(45.0f),
                     testsupport::BoxModel({-100.0f, -10.0f, 0.0f}, {100.0f, 10.0f, 20.0f}));
  const float reach = 110.0f * std::sqrt(0.5f);
  EXPECT_NEAR(beam->GetBoxMin().x, -reach, 0.01f);
  EXPECT_NEAR(beam->GetBoxMax().x, reach, 0.01f);
  EXPECT_NEAR(beam->GetBoxMax().y, reach, 0.01f);

  // The route finder's sphere survives a move; the box follows.
  beam->mAuxByte9 = true;
  beam->SetBounds({1.0f, 2.0f, 3.0f, 1.0f}, 7.0f, 5.0f, 0.0f);
  beam->SetPosition(500.0f, 0.0f, 0.0f);
  EXPECT_EQ(beam->GetRadius(), 7.0f);
  EXPECT_NEAR(beam->GetBoxMin().x, 500.0f - reach, 0.01f);
}

TEST_F(Placement, CandidatesArePlacedWithoutMovingTheObject) {
  struct Case {
    int32_t mode;
    bool moves;
  };
  const Case cases[] = {
      {EGenericObject::kPlaceNone, false},         {EGenericObject::kPlaceAxisAligned, true},
      {EGenericObject::kPlaceAlignedCorners, true}, {EGenericObject::kPlaceUsePhysics, false},
      {EGenericObject::kPlaceGroundCorners, false},
  };
  for (const Case& c : cases) {
    Unit* crate = Crate(c.mode, {-2000.0f, 0.0f, 0.0f});
    crate->ApplyPendingPlacement();
    const eng::Vec3 before = crate->mPosition;
    eng::Vec3 position{1000.0f, 0.0f, 999.0f};
    eng::Mat3 rotation;
    crate->PlaceCandidate(position, rotation);
    EXPECT_EQ(position.z != 999.0f, c.moves) << c.mode;
    if (c.moves) {
      EXPECT_NEAR(position.z, Ground(1000.0f, 0.0f), 0.5f) << c.mode;
    }
    EXPECT_EQ(crate->mPosition, before) << c.mode;
  }
}

TEST_F(Placement, OwnedObjectsFollowTheirEnterableHouseInTheEditor) {
  host_.exists = false;
  editor_.exists = true;
  auto* house = static_cast<Unit*>(scene_->AddActor(new Unit(AK_OPEN_HOUSE), false));
  Unit* inside = Crate(EGenericObject::kPlaceNone, {-1100.0f, 0.0f, 0.0f});
  Unit* held = Crate(EGenericObject::kPlaceNone, {-900.0f, 0.0f, 0.0f});
  house->mPosition = {-1000.0f, 0.0f, 0.0f};
  house->mOwnedObjectIDs = {inside->GetId(), held->GetId()};
  held->Select();  // what the player holds stays where the player puts it
  house->SetPosition(-1000.0f, 300.0f, 0.0f);
  EXPECT_NEAR(inside->mPosition.y, 300.0f, 1e-3f);
  EXPECT_NEAR(held->mPosition.y, 0.0f, 1e-3f);
  // Turned by 90 degrees about the house: the follower's offset and heading turn with it.
  house->SetRotation(Yaw(90.0f));
  EXPECT_NEAR(inside->mPosition.x, -1000.0f, 1e-3f);
  EXPECT_NEAR(inside->mPosition.y, 200.0f, 1e-3f);
  EXPECT_NEAR(eng::MatrixToEuler(inside->mRotation).x, 90.0f, 1e-3f);
  // A change of the house's offset raises the follower by as much.
  house->SetHeightOffset(40.0f);
  EXPECT_NEAR(inside->mHeightOffset, 40.0f, 1e-3f);
  EXPECT_NEAR(inside->mPosition.z, 40.0f, 1e-3f);
}

// The debug box goes to the box drawer in blue, width 2, only while "r_debug" is on.
TEST_F(Placement, DebugBoxWhileDebugging) {
  struct Drawer : ActorBoxDrawer {
    void DrawBox(const eng::Vec3& min, const eng::Vec3& max, uint32_t argb, float lineWidth) override {
      boxes.push_back({min, max});
      colour = argb;
      width = lineWidth;
    }
    std::vector<std::pair<eng::Vec3, eng::Vec3>> boxes;
    uint32_t colour = 0;
    float width = 0.0f;
  } drawer;
  SetActorBoxDrawer(&drawer);
  BLCVar debug("r_debug", false);
  Unit* crate = Crate(EGenericObject::kPlaceNone, {0.0f, 0.0f, 0.0f});
  crate->DrawDebugBox();
  EXPECT_TRUE(drawer.boxes.empty());
  debug.SetBool(true);
  crate->Tick();
  ASSERT_EQ(drawer.boxes.size(), 1u);
  EXPECT_EQ(drawer.boxes[0].first, crate->GetBoxMin());
  EXPECT_EQ(drawer.colour, 0xFF0000FFu);
  EXPECT_EQ(drawer.width, 2.0f);
  SetActorBoxDrawer(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Push and interpolation

TEST_F(Placement, SimulatedObjectsAreNotMovedBySetters) {
  Unit* crate = Crate(EGenericObject::kPlaceNone, {0.0f, 0.0f, 0.0f});
  crate->mPhysicsBodies = false;
  crate->mPhysicsDriven = true;
  crate->mPhysicsResting = false;
  crate->SetPosition(300.0f, 0.0f, 0.0f);
  EXPECT_EQ(crate->mEntity->GetPosition().x, 0.0f);
  crate->mPhysicsResting = true;  // resting bodies follow the object again
  crate->SetPosition(400.0f, 0.0f, 0.0f);
  EXPECT_EQ(crate->mEntity->GetPosition().x, 400.0f);
}

TEST_F(Placement, InterpolationCarriesTheEntityOverOneOrTwoTicks) {
  host_.tickLength = 0.05f;
  Unit* crate = Crate(EGenericObject::kPlaceNone, {0.0f, 0.0f, 0.0f});
  crate->ApplyPendingPlacement();
  // A step that only turns ends after one tick length.
  crate->MoveStep({0.0f, 0.0f, 0.0f}, Yaw(90.0f), false);
  EXPECT_NEAR(eng::MatrixToEuler(crate->mEntity->GetRotationMatrix()).x, 0.0f, 1e-3f);
  crate->Interpolate(0.025f);
  EXPECT_NEAR(eng::MatrixToEuler(crate->mEntity->GetRotationMatrix()).x, 45.0f, 0.01f);
  EXPECT_TRUE(crate->mInterpolating);
  crate->Interpolate(0.025f);
  EXPECT_FALSE(crate->mInterpolating);
  EXPECT_NEAR(eng::MatrixToEuler(crate->mEntity->GetRotationMatrix()).x, 90.0f, 0.01f);

  // A step that moves runs on to one step beyond and ends after two tick lengths.
  crate->MoveStep({100.0f, 0.0f, 0.0f}, Yaw(90.0f), false);
  EXPECT_EQ(crate->mEntity->GetPosition().x, 0.0f);
  crate->Interpolate(0.025f);
  EXPECT_NEAR(crate->mEntity->GetPosition().x, 50.0f, 0.01f);
  crate->Interpolate(0.025f);
  EXPECT_NEAR(crate->mEntity->GetPosition().x, 100.0f, 0.01f);
  crate->Interpolate(0.05f);
  EXPECT_TRUE(crate->mInterpolating);  // at 2 tick lengths the step still runs
  crate->Interpolate(0.01f);
  EXPECT_FALSE(crate->mInterpolating);
  EXPECT_EQ(crate->mEntity->GetPosition().x, 100.0f);
}

// A particle object's emitter leaves its effect where it was started: the effect goes with the
// pushed transform, and a movement step gives it back the shown place with the entity.
TEST_F(Placement, ParticleObjectsCarryTheirEffect) {
  ParticleManager::Create();
  Prototype prototype(Prototype::PT_OBJECT, "mod:Prototypes/Objects/smoke.zqp");
  ParticleEffectTemplate smoke("smoke");
  smoke.AddLayer();
  auto emitter = std::make_unique<Emitter_cl>();
  emitter->AdoptEffect(ParticleManager::Get()->CreateEffectFromTemplate(&smoke));
  ASSERT_NE(emitter->GetEffect(), nullptr);
  ParticleEffect& effect = *emitter->GetEffect();
  struct Case {
    bool particle;
    bool carried;
  };
  for (const Case c : {Case{true, true}, Case{false, false}}) {
    prototype.mIsParticle = c.particle;
    effect.SetPosition({});
    effect.SetRotationMatrix({});
    auto* unit = static_cast<Unit*>(scene_->AddActor(new Unit(AK_OBJECT, &prototype), false));
    unit->mEntity = emitter.get();
    unit->SetBox({-30.0f, -30.0f, -30.0f}, {30.0f, 30.0f, 30.0f});  // an effect has no model box
    unit->mPlacement = EGenericObject::kPlaceNone;
    unit->SetTransform({100.0f, 200.0f, 30.0f}, Yaw(90.0f));
    EXPECT_EQ(effect.GetPosition() == (eng::Vec3{100.0f, 200.0f, 30.0f}), c.carried) << c.particle;
    EXPECT_EQ(std::fabs(effect.GetRotationMatrix()(1, 0) - 1.0f) < 1e-5f, c.carried) << c.particle;
    if (c.particle) {
      unit->ApplyPendingPlacement();
      unit->MoveStep({400.0f, 200.0f, 30.0f}, Yaw(90.0f), true);
      EXPECT_EQ(unit->mPosition.x, 400.0f);
      EXPECT_EQ(effect.GetPosition().x, 100.0f) << "shown where the entity is shown";
      EXPECT_EQ(emitter->GetPosition().x, 100.0f);
    }
    unit->mEntity = nullptr;
  }
  emitter.reset();  // the effect goes back to the manager while it exists
  ParticleManager::Destroy();
}

// ---------------------------------------------------------------------------------------------
// Physics

class PhysicsPlacement : public Placement {
 protected:
  void SetUp() override {
    Placement::SetUp();
    manager_ = std::make_unique<PhysicsManager>(nullptr);
    ground_ = physicstest::MakeGround(manager_->GetWorld());
    prototype_ = std::make_unique<Prototype>(Prototype::PT_OBJECT, "mod:Prototypes/Objects/crate.zqp");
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
    ground_.reset();
    manager_.reset();
    Placement::TearDown();
  }
  // A crate on flat ground with its bodies built static (kinematic).
  Unit* PhysicsCrate(const eng::Vec3& position) {
    Unit* crate = Crate(EGenericObject::kPlaceNone, position, {}, nullptr, prototype_.get());
    bodies_.push_back(std::make_unique<TvkPhysXEntity>(manager_.get()));
    crate->PhysXEntity(bodies_.back().get());
    return crate;
  }
  std::unique_ptr<PhysicsManager> manager_;
  std::unique_ptr<physicstest::SimBody> ground_;
  std::unique_ptr<Prototype> prototype_;
  std::vector<std::unique_ptr<TvkPhysXEntity>> bodies_;
};

TEST_F(PhysicsPlacement, EnableDropsTheCrateAndDisableMakesItKinematic) {
  Unit* crate = PhysicsCrate({-1000.0f, 0.0f, 400.0f});
  ASSERT_NE(crate->mPhysicsEntity, nullptr);
  EXPECT_TRUE(crate->mPhysicsEntity->IsStatic());
  EXPECT_FALSE(crate->mPhysicsDriven);
  host_.hosting = true;
  crate->EnablePhysics();
  EXPECT_TRUE(crate->mPhysicsDriven);
  EXPECT_FALSE(crate->mPhysicsEntity->IsStatic());
  EXPECT_EQ(crate->GetPhysicsMass(), 10.0f);
  for (int frame = 0; frame < 90; ++frame) {
    physicstest::RunFrames(*manager_, 1, 1.0f / 30.0f);
    crate->SyncFromEntity();
  }
  // Down on the ground (the box's centre 30 above it), the model entity with it.
  EXPECT_NEAR(crate->mPhysicsEntity->GetPosition().z, 30.0f, 3.0f);
  EXPECT_LT(crate->mPosition.z, 100.0f);
  EXPECT_EQ(crate->mEntity->GetPosition().z, crate->mPosition.z);
  EXPECT_GT(crate->GetPhysicsStepCount(), 0);

  crate->EGenericObject::DisablePhysics();  // the stand-in only counts its own
  EXPECT_FALSE(crate->mPhysicsDriven);
  EXPECT_EQ(crate->mPhysicsEntity->GetMode(), kPhysXModeKinematic);
  const std::vector<std::string> expected = {"enable:" + std::to_string(crate->GetId()),
                                             "disable:" + std::to_string(crate->GetId())};
  EXPECT_EQ(net_.events, expected);
}

TEST_F(PhysicsPlacement, ForcesImpulsesAndFieldsReachTheBodies) {
  Unit* crate = PhysicsCrate({-1000.0f, 0.0f, 30.0f});
  crate->EnablePhysics();
  ASSERT_TRUE(crate->mPhysicsDriven);
  host_.hosting = true;
  const std::string id = std::to_string(crate->GetId());

  // A field of 999 at the crate does nothing; 1000 pushes (with an impulse event).
  ForceField field;
  field.mPosition = {-1000.0f, 0.0f, 30.0f, 1.0f};
  field.mRadius = 500.0f;
  field.mType = ForceField::kDirectional;
  field.mForceType = ForceField::kConstant;
  field.mDirection = {1.0f, 0.0f, 0.0f, 1.0f};
  field.mForce = 999.0f;
  crate->ApplyForceFieldPush(&field);
  EXPECT_TRUE(net_.events.empty());
  field.mForce = 1000.0f;
  crate->ApplyForceFieldPush(&field);
  ASSERT_EQ(net_.events, std::vector<std::string>{"impulse:" + id});
  EXPECT_EQ(net_.lastVector.x, 1000.0f);
  physicstest::RunFrames(*manager_, 1, 1.0f / 30.0f);
  EXPECT_GT(crate->mPhysicsEntity->GetMainActorBody()->getLinearVelocity().x(), 0.0f);

  // A body index equal to the count warns, still tells the peers and moves nothing.
  net_.events.clear();
  const btVector3 before = crate->mPhysicsEntity->GetMainActorBody()->getLinearVelocity();
  crate->ApplyForce(1, {0.0f, 50000.0f, 0.0f}, {-1000.0f, 0.0f, 30.0f});
  EXPECT_TRUE(console_.Printed("?EGenericObject::ApplyForce: Parameter bodyNum out of range."));
  EXPECT_EQ(net_.events, std::vector<std::string>{"force1:" + id});
  physicstest::RunFrames(*manager_, 1, 1.0f / 30.0f);
  EXPECT_NEAR(crate->mPhysicsEntity->GetMainActorBody()->getLinearVelocity().y(), before.y(), 0.05f);

  // Nothing is sent without peers.
  host_.hosting = false;
  net_.events.clear();
  crate->ApplyImpulse({0.0f, 0.0f, 5000.0f});
  crate->ApplyForce(0, {0.0f, 0.0f, 5000.0f}, {-1000.0f, 0.0f, 30.0f});
  EXPECT_TRUE(net_.events.empty());
}

TEST_F(PhysicsPlacement, ContactsMarkTheObjectAndReachTheMission) {
  Unit* crate = PhysicsCrate({-1000.0f, 0.0f, 200.0f});
  crate->SetPhysicsActive(true, -1.0f);
  EXPECT_TRUE(crate->mContactReport);
  crate->EnablePhysics();
  for (int frame = 0; frame < 60 && mission_.contacts.empty(); ++frame) physicstest::RunFrames(*manager_, 1, 1.0f / 30.0f);
  ASSERT_FALSE(mission_.contacts.empty());
  EXPECT_TRUE(crate->mContactOccurred);
  const auto& [first, second] = mission_.contacts.front();
  EXPECT_TRUE(first == crate || second == crate);
}

TEST_F(PhysicsPlacement, SwitchingOffKeepsTheBodiesOfAFrozenDescription) {
  struct Case {
    bool frozen;
    bool kept;
  };
  for (const Case c : {Case{false, false}, Case{true, true}}) {
    prototype_->mPhysicsObject.frozen = c.frozen;
    Unit* crate = PhysicsCrate({-1000.0f, 0.0f, 400.0f});
    crate->EnablePhysics();
    ASSERT_TRUE(crate->mPhysicsDriven);
    const btRigidBody* simulated = crate->mPhysicsEntity->GetMainActorBody();
    crate->EGenericObject::DisablePhysics();
    EXPECT_FALSE(crate->mPhysicsDriven) << c.frozen;
    EXPECT_EQ(crate->mPhysicsEntity->GetMode(), kPhysXModeKinematic) << c.frozen;
    // Made again the bodies are static; kept they are the simulated ones, held still.
    EXPECT_EQ(crate->mPhysicsEntity->IsStatic(), !c.kept) << c.frozen;
    EXPECT_EQ(crate->mPhysicsEntity->GetMainActorBody() == simulated, c.kept) << c.frozen;
    // Either way the object can fall again.
    crate->EnablePhysics();
    EXPECT_TRUE(crate->mPhysicsDriven) << c.frozen;
    EXPECT_EQ(crate->mPhysicsEntity->GetMode(), kPhysXModeDynamic) << c.frozen;
  }
}

TEST_F(PhysicsPlacement, TheMissionHearsWhenRestingBodiesMoveAgain) {
  Unit* crate = PhysicsCrate({-1000.0f, 0.0f, 200.0f});
  crate->EnablePhysics();
  EXPECT_TRUE(crate->mPhysicsResting);
  // Switched on, the bodies move at once: told once, and the object follows from then on.
  crate->SyncFromEntity();
  ASSERT_EQ(mission_.woken, std::vector<EGenericObject*>{crate});
  EXPECT_FALSE(crate->mPhysicsResting);
  for (int frame = 0; frame < 600 && !crate->mPhysicsResting; ++frame) {
    physicstest::RunFrames(*manager_, 1, 1.0f / 30.0f);
    crate->SyncFromEntity();
  }
  ASSERT_TRUE(crate->mPhysicsResting) << "the crate comes to rest on the ground";
  EXPECT_EQ(mission_.woken.size(), 1u);
  // Resting, nothing is told; a push sets it moving again.
  physicstest::RunFrames(*manager_, 1, 1.0f / 30.0f);
  crate->SyncFromEntity();
  EXPECT_EQ(mission_.woken.size(), 1u);
  crate->ApplyImpulse({0.0f, 0.0f, 20000.0f});
  physicstest::RunFrames(*manager_, 1, 1.0f / 30.0f);
  crate->SyncFromEntity();
  EXPECT_EQ(mission_.woken.size(), 2u);
  // Without a running mission the object still follows its bodies.
  host_.mission = nullptr;
  for (int frame = 0; frame < 600 && !crate->mPhysicsResting; ++frame) {
    physicstest::RunFrames(*manager_, 1, 1.0f / 30.0f);
    crate->SyncFromEntity();
  }
  crate->ApplyImpulse({0.0f, 0.0f, 20000.0f});
  physicstest::RunFrames(*manager_, 1, 1.0f / 30.0f);
  crate->SyncFromEntity();
  EXPECT_FALSE(crate->mPhysicsResting);
  EXPECT_EQ(mission_.woken.size(), 2u);
}

// A wall part 300 to the side of its house: 200 long, 20 thick, 100 high.
class HouseParts : public PhysicsPlacement {
 protected:
  void SetUp() override {
    PhysicsPlacement::SetUp();
    partHost_ = PartHost(manager_.get(), crate_);
    SetPrototypeModelHost(&partHost_);
    wall_.mModelName = u"mod:Models/Objects/Misc/wall.MODEL";
    PhysicsBody& body = *wall_.mPhysicsObject.AddBody();
    auto geom = std::make_unique<PhysicsGeom>();
    geom->size = {200, 20, 100, 1};
    geom->position = {0, 0, 50, 1};
    geom->mass = 10.0f;
    body.geoms.push_back(std::move(geom));
    wall_.mPhysicsObject.isStatic = false;  // the part's body is static whatever its description says
    for (Prototype* house : {&house_, &object_}) house->AddChild(&wall_)->SetPosition({300.0f, 0.0f, 0.0f, 1.0f});
    // The house at (-1000, 0, 0) with its wall part.
    shed_ = WithWall(AK_HOUSE, house_, {-1000.0f, 0.0f, 0.0f});
    wallPart_ = Part(*shed_);
    ASSERT_NE(wallPart_, nullptr);
    ASSERT_NE(wallPart_->entity, nullptr);
    ASSERT_NE(wallPart_->physics, nullptr);
    ASSERT_NE(wallPart_->physics->entity, nullptr);
  }
  void TearDown() override {
    scene_.reset();  // the parts' bodies go with their houses
    SetPrototypeModelHost(nullptr);
    partHost_.bodies.clear();
    PhysicsPlacement::TearDown();
  }
  // An object of the kind with the wall part switched on, at the position.
  Unit* WithWall(uint32_t kind, Prototype& prototype, const eng::Vec3& position) {
    auto* unit = static_cast<Unit*>(scene_->AddActor(new Unit(kind, &prototype), false));
    unit->mPosition = position;
    unit->SetChildState(prototype.mChildren.front()->mId, true);
    return unit;
  }
  // The object's one part, or null.
  static EChildPart* Part(Unit& unit) {
    auto* node = unit.mChildren.First();
    return node != nullptr ? node->mValue : nullptr;
  }
  // The world position of the part's body, in game units.
  static eng::Vec3 BodyAt(const EChildPart& part) {
    const btVector3 origin = part.physics->entity->GetMainActorBody()->getWorldTransform().getOrigin();
    return eng::Vec3{origin.x(), origin.y(), origin.z()} * 50.0f;
  }

  PartHost partHost_{nullptr, crate_};
  Unit* shed_ = nullptr;
  EChildPart* wallPart_ = nullptr;
  Prototype wall_{Prototype::PT_OBJECT, "mod:Prototypes/Objects/wall.zqp"};
  Prototype house_{Prototype::PT_HOUSE, "mod:Prototypes/Houses/shed.zqp"};
  Prototype object_{Prototype::PT_OBJECT, "mod:Prototypes/Objects/shelf.zqp"};
};

TEST_F(HouseParts, PartsOfHousesGetStaticBodiesThatFollowThemAndGoWithThem) {
  // A house's colliding part gets a static body at the part's place; a plain object's does not,
  // nor does a part whose prototype has no "Collision".
  Unit* house = shed_;
  EChildPart& part = *wallPart_;
  EXPECT_TRUE(part.physics->entity->IsStatic());
  EXPECT_EQ(part.physics->entity->GetMode(), kPhysXModeKinematic);
  EXPECT_NEAR((BodyAt(part) - eng::Vec3{-700.0f, 0.0f, 0.0f}).Length(), 0.0f, 0.5f);
  Unit* shelf = WithWall(AK_OBJECT, object_, {-1000.0f, 1000.0f, 0.0f});
  EChildPart* shelfPart = Part(*shelf);
  ASSERT_NE(shelfPart, nullptr);
  ASSERT_NE(shelfPart->entity, nullptr);
  EXPECT_EQ(shelfPart->physics, nullptr);
  wall_.mCollision = false;
  Unit* open = WithWall(AK_OPEN_HOUSE, house_, {-1000.0f, -1000.0f, 0.0f});
  EChildPart* openPart = Part(*open);
  ASSERT_NE(openPart, nullptr);
  EXPECT_EQ(openPart->physics, nullptr);
  wall_.mCollision = true;

  // The body follows the house; switching the house's physics on leaves it static.
  house->SetPosition(-1000.0f, 500.0f, 0.0f);
  EXPECT_NEAR((BodyAt(part) - eng::Vec3{-700.0f, 500.0f, 0.0f}).Length(), 0.0f, 0.5f);
  house->EnablePhysics();
  EXPECT_EQ(part.physics->entity->GetMode(), kPhysXModeKinematic);
  house->EGenericObject::DisablePhysics();
  EXPECT_EQ(part.physics->entity->GetMode(), kPhysXModeKinematic);

  // Switched off, the part loses its body with its entity.
  const int objects = manager_->GetWorld()->getNumCollisionObjects();
  TvkPhysXEntity* bodies = part.physics->entity;
  house->SetChildState(house_.mChildren.front()->mId, false);
  EXPECT_EQ(part.physics, nullptr);
  EXPECT_EQ(manager_->GetWorld()->getNumCollisionObjects(), objects - 1);
  EXPECT_NE(std::find(partHost_.removed.begin(), partHost_.removed.end(), bodies), partHost_.removed.end());
}

TEST_F(HouseParts, CratesLandOnThePartsAndTheirContactsAreReported) {
  Unit* house = shed_;
  EChildPart& part = *wallPart_;
  // The house's reporting reaches its parts with the threshold (physics units).
  house->SetPhysicsActive(true, 5.0f);
  const btRigidBody* body = part.physics->entity->GetMainActorBody();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(static_cast<uint32_t>(body->getUserIndex2()), kContactReportForces | kContactReportStartTouchForceThreshold);
  house->SetPhysicsActive(true, -1.0f);
  EXPECT_EQ(static_cast<uint32_t>(body->getUserIndex2()), kContactReportStartTouch | kContactReportForces);
  EXPECT_TRUE(part.physics->entity->HasContactCallback());

  // A crate dropped over the wall comes to rest on its top; the contact reaches the mission
  // with the crate and, for the part's body, no object.
  Unit* crate = PhysicsCrate({-700.0f, 0.0f, 400.0f});
  crate->EnablePhysics();
  for (int frame = 0; frame < 120; ++frame) {
    physicstest::RunFrames(*manager_, 1, 1.0f / 30.0f);
    crate->SyncFromEntity();
  }
  EXPECT_NEAR(crate->mPhysicsEntity->GetPosition().z, 130.0f, 5.0f);
  ASSERT_FALSE(mission_.contacts.empty());
  const auto& [first, second] = mission_.contacts.front();
  EXPECT_TRUE((first == nullptr && second == crate) || (first == crate && second == nullptr));
  EXPECT_FALSE(crate->mContactOccurred) << "the crate does not report";
  EXPECT_FALSE(house->mContactOccurred) << "a part's body is not the house's own";
}

}  // namespace
