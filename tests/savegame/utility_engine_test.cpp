// The engine-side utilities: traces through the world hook and the physics world, ground
// heights, camera hits, screen rays, the ground circle, entity creation by object kind, and
// opening documents and addresses (with a stand-in opener that records its argument).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/utility_engine.h"
#include "engine/entity.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "game/objects/prototype.h"
#include "tests/physics/physics_test_support.h"
#include "tests/support/file_bytes.h"

namespace {

using physicstest::SimBody;

// The hooks and the physics manager are global, so every test starts with empty hooks and leaves
// neither behind. A test that needs a physics world gets it from its first AddBlock.
class UtilityEngineTest : public ::testing::Test {
 protected:
  void SetUp() override { GetUtilityEngineHooks() = UtilityEngineHooks{}; }
  void TearDown() override {
    GetUtilityEngineHooks() = UtilityEngineHooks{};
    // The bodies belong to the manager's world and have to go before it is destroyed. Left to the
    // member's own destructor they would go only after TearDown, when the world no longer exists.
    bodies_.clear();
    PhysicsManager::DestroyInstance();
  }
  // A static box whose top face lies at `top` game units, 100 units on a side around (x, y).
  void AddBlock(float x, float y, float top) {
    // The manager is created on demand, so that a test can first check what happens without any
    // physics world.
    if (PhysicsManager::GetInstance() == nullptr) PhysicsManager::CreateInstance();
    const float half = 1.0f;  // physics units: 50 game units
    // One game unit is 0.02 physics units. For a top of 40 the face lies at 0.8, and the centre
    // one half side lower, at -0.2.
    bodies_.push_back(std::make_unique<SimBody>(
        PhysicsManager::GetInstance()->GetWorld(), std::make_unique<btBoxShape>(btVector3(half, half, half)), 0.0f,
        btVector3(x * 0.02f, y * 0.02f, top * 0.02f - half)));
  }
  std::vector<std::unique_ptr<SimBody>> bodies_;
};

int gWorldTraces = 0;
// Only the address matters: it is a value that no physics hit can return by chance, so a test can
// tell who answered.
const void* const kWorldObject = &gWorldTraces;

// This stands for a floor at z = 100 that only filter 7 can see and only from above. The hit point
// takes x and y from the start and the distance from z alone, so it is right for vertical lines
// only.
bool WorldHitsAtZ100(const eng::Vec3& start, const eng::Vec3& end, int filter, const eng::Entity*, TraceHit& hit) {
  ++gWorldTraces;
  if (filter != 7 || !(start.z > 100 && end.z < 100)) return false;
  hit.point = {start.x, start.y, 100};
  hit.normal = {0, 0, 1};
  hit.distance = start.z - 100;
  hit.hitObject = kWorldObject;
  return true;
}

TEST_F(UtilityEngineTest, TracesTryTheWorldThenThePhysics) {
  AddBlock(0, 0, 40);
  GetUtilityEngineHooks().traceWorld = WorldHitsAtZ100;
  gWorldTraces = 0;
  TraceHit hit;
  // The value -1 cannot be a real distance, so it shows that the refused trace did not write to
  // the hit.
  hit.distance = -1;
  // Flags 0 never hit, and look at nothing.
  EXPECT_FALSE(TraceLine({0, 0, 500}, {0, 0, -500}, 0, &hit, 7, nullptr));
  EXPECT_EQ(hit.distance, -1);
  EXPECT_EQ(gWorldTraces, 0);

  // Both the floor at 100 and the block's top at 40 lie on this line; the world's answer is the
  // one that is returned.
  ASSERT_TRUE(TraceLine({0, 0, 500}, {0, 0, -500}, kTraceWorldGeometry | kTracePhysics, &hit, 7, nullptr));
  EXPECT_EQ(hit.hitObject, kWorldObject);
  EXPECT_FLOAT_EQ(hit.point.z, 100);

  // The world misses with another filter: the physics answers.
  ASSERT_TRUE(TraceLine({0, 0, 500}, {0, 0, -500}, kTraceWorldGeometry | kTracePhysics, &hit, 3, nullptr));
  // The same hit still holds the world's object from the trace before, so a physics hit has to
  // clear this field and not just leave it alone.
  EXPECT_EQ(hit.hitObject, nullptr);
  EXPECT_NEAR(hit.point.z, 40, 0.01f);
  EXPECT_NEAR(hit.normal.z, 1, 1e-4f);
  // From the start at 500 down to the top at 40 are 460 game units, so physics distances are
  // converted back from physics units.
  EXPECT_NEAR(hit.distance, 460, 0.1f);

  // World only, and a physics line beside the block.
  EXPECT_FALSE(TraceLine({0, 0, 500}, {0, 0, -500}, kTraceWorldGeometry, &hit, 3, nullptr));
  EXPECT_FALSE(TraceLine({500, 0, 500}, {500, 0, -500}, kTracePhysics, &hit, -1, nullptr));
  // The hit is optional: with a null pointer the trace only answers yes or no.
  EXPECT_TRUE(TraceLine({0, 0, 500}, {0, 0, -500}, kTracePhysics, nullptr, -1, nullptr));
}

TEST_F(UtilityEngineTest, GroundHeightsAndCameraHits) {
  EXPECT_EQ(GetGroundHeight(0, 0), 0.0f);  // no physics world at all
  AddBlock(1000, 2000, 150);
  EXPECT_NEAR(GetGroundHeight(1000, 2000), 150, 0.5f);  // a ray of 64000 units in single precision
  // The given height of -400 lies below the block's top and still the top is found, so only x and
  // y of the position decide.
  EXPECT_NEAR(GetGroundHeightAt({1020, 1980, -400}), 150, 0.5f);
  EXPECT_EQ(GetGroundHeight(0, 0), 0.0f);

  const eng::Mat3 down = eng::LookAtRotation({0, 0, -1});
  const eng::Vec3 hit = GetCameraForwardHit({1000, 2000, 5000}, down);
  EXPECT_NEAR(hit.z, 150, 0.5f);
  // There is no separate flag for a miss; the zero vector is the answer when the ray finds
  // nothing.
  EXPECT_EQ(GetCameraForwardHit({0, 0, 5000}, down), eng::Vec3{});
  EXPECT_EQ(GetCameraForwardHit(), eng::Vec3{});  // no application
}

TEST_F(UtilityEngineTest, ViewRaysAndHeights) {
  eng::Vec3 out;
  // The centre of a 640 × 480 view looks straight along the camera's forward axis.
  ViewRayPoint({10, 20, 30}, eng::Mat3::Identity(), 1.0f, 640, 480, 320, 240, out);
  // The point lies 32000 units out along the ray and the camera's own position is added: 10 +
  // 32000 = 32010.
  EXPECT_NEAR(out.x, 32010, 0.01f);
  EXPECT_NEAR(out.y, 20, 1e-3f);
  EXPECT_NEAR(out.z, 30, 1e-3f);
  // Left of the centre leans to the camera's left (+y), above the centre upwards.
  ViewRayPoint({0, 0, 0}, eng::Mat3::Identity(), 1.0f, 640, 480, 0, 0, out);
  EXPECT_GT(out.y, 0);
  EXPECT_GT(out.z, 0);
  // A corner pixel's ray has the same length as the one through the centre, so the points of a
  // view lie on a sphere around the camera and not on a flat far plane.
  EXPECT_NEAR(out.Length(), 32000, 1.0f);

  const eng::Mat3 slanted = eng::LookAtRotation({1, 0, -1});
  ASSERT_TRUE(ViewPointAtHeight({0, 0, 1000}, slanted, 1.0f, 640, 480, 320, 240, 0, out));
  // The ray falls one unit for each unit forward, so from height 1000 it reaches height 0 at x =
  // 1000.
  EXPECT_NEAR(out.x, 1000, 0.5f);
  EXPECT_NEAR(out.z, 0, 1e-3f);
  const eng::Vec3 kept = out;
  // The identity camera looks level, so its centre ray never comes down to height 0; the call
  // fails and leaves the output as it was.
  EXPECT_FALSE(ViewPointAtHeight({0, 0, 1000}, eng::Mat3::Identity(), 1.0f, 640, 480, 320, 240, 0, out));
  EXPECT_EQ(out, kept);
}


TEST_F(UtilityEngineTest, ScreenPositionsThroughThePickRay) {
  eng::Vec3 out;
  float x = 0, y = 0;
  // Without a pick ray or projection hook, and with no application, all three calls have to fail
  // rather than work with an unset ray.
  EXPECT_FALSE(IntersectLineWithHeight(10, 10, 0, out));
  EXPECT_FALSE(TraceFromScreen(10, 10, kTracePhysics, nullptr, -1, nullptr));
  EXPECT_FALSE(ProjectToScreen({1, 2, 3}, x, y));

  GetUtilityEngineHooks().getPickRay = [](float sx, float sy, eng::Vec3& origin, eng::Vec3& direction) {
    origin = {sx, sy, 1000};
    direction = {0, 0, -3};  // not unit length: normalised by the callers
    return true;
  };
  ASSERT_TRUE(IntersectLineWithHeight(10, 20, 250, out));
  // The ray starts at 1000 and has to fall 750 to reach height 250. With the direction of length 3
  // used as it is, a step of 750 would overshoot to -1250.
  EXPECT_EQ(out, (eng::Vec3{10, 20, 250}));
  AddBlock(10, 20, 60);
  TraceHit hit;
  ASSERT_TRUE(TraceFromScreen(10, 20, kTracePhysics, &hit, -1, nullptr));
  EXPECT_NEAR(hit.point.z, 60, 0.01f);

  GetUtilityEngineHooks().getPickRay = [](float, float, eng::Vec3& origin, eng::Vec3& direction) {
    origin = {0, 0, 1000};
    direction = {1, 0, 0};
    return true;
  };
  // A level ray at height 1000 has no crossing with height 0.
  EXPECT_FALSE(IntersectLineWithHeight(0, 0, 0, out));

  GetUtilityEngineHooks().project2D = [](const eng::Vec3& p, float& px, float& py) {
    px = p.x * 2;
    py = p.y * 2;
    return true;
  };
  ASSERT_TRUE(ProjectToScreen({1, 2, 3}, x, y));
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, 4);
}

struct Line {
  eng::Vec3 from, to;
  int r, g, b, a;
  float width;
};
// The drawing hook below captures nothing, so the lines it receives are collected in a global that
// each use clears first.
std::vector<Line> gLines;

TEST_F(UtilityEngineTest, GroundCircleHugsTheGround) {
  gLines.clear();
  DrawGroundCircle({0, 0, 0}, 100, 8, 1, 2, 3, 2.0f);  // nothing to draw with
  EXPECT_TRUE(gLines.empty());
  GetUtilityEngineHooks().drawLine3D = [](const eng::Vec3& from, const eng::Vec3& to, uint8_t r, uint8_t g,
                                          uint8_t b, uint8_t a, float width) {
    gLines.push_back({from, to, r, g, b, a, width});
  };
  // The ground is a step at x = 0, so a circle across it shows whether the height is asked for at
  // each corner or only once at the centre.
  GetUtilityEngineHooks().groundHeight = [](float x, float) { return x > 0 ? 10.0f : -10.0f; };
  // The centre's own z of 999 must not appear in any line; only the ground height counts.
  DrawGroundCircle({50, 0, 999}, 100, 8, 1, 2, 3, 2.0f);
  ASSERT_EQ(gLines.size(), 8u);
  // The comparison is exact, so the last line has to end on the very point the first one starts
  // from; a corner recomputed with a slight rounding difference would fail.
  EXPECT_EQ(gLines.front().from, gLines.back().to);  // closed
  for (size_t i = 0; i < gLines.size(); ++i) {
    const Line& line = gLines[i];
    if (i > 0) {
      EXPECT_EQ(line.from, gLines[i - 1].to);
    }
    EXPECT_NEAR((eng::Vec3{line.from.x - 50, line.from.y, 0}).Length(), 100, 1e-3f);
    // Each corner floats 2.5 units above the ground below it: 10 becomes 12.5 and -10 becomes
    // -7.5.
    EXPECT_FLOAT_EQ(line.from.z, line.from.x > 0 ? 12.5f : -7.5f);
    EXPECT_EQ(line.a, 255);
    EXPECT_EQ(line.r, 1);
    EXPECT_EQ(line.b, 3);
    EXPECT_EQ(line.width, 2.0f);
  }
  // The first corner lies at angle 0, so its x is the centre's 50 plus the radius of 100.
  EXPECT_FLOAT_EQ(gLines[0].from.x, 150);
  gLines.clear();
  // With no segments nothing is drawn, although the hook is set.
  DrawGroundCircle({0, 0, 0}, 100, 0, 1, 2, 3, 2.0f);
  EXPECT_TRUE(gLines.empty());
}

class KindEntity : public eng::Entity {};

TEST_F(UtilityEngineTest, EntitiesByObjectKind) {
  eng::EntityClassRegistry classes;
  // The manager can create only registered classes, so the three names that the object kinds map
  // to are registered first. They share one plain entity type, and the class name alone tells them
  // apart.
  for (const char* name : {"TvkPhysXEntity", "Emitter_cl", "BaseGameEntity_cl"}) {
    ASSERT_TRUE(classes.Register({name, "", [] { return std::make_unique<KindEntity>(); }, ""}));
  }
  eng::EntityManager entities(classes);
  const char* expected[] = {"TvkPhysXEntity", "Emitter_cl", "BaseGameEntity_cl"};
  // The kinds 0, 1 and 2 index the list of expected names in order.
  for (int kind = 0; kind < 3; ++kind) {
    eng::Entity* entity = CreateObjectEntity(entities, kind, {1, 2, 3});
    ASSERT_NE(entity, nullptr);
    ASSERT_NE(entity->GetClass(), nullptr);
    EXPECT_EQ(entity->GetClass()->name, expected[kind]);
    EXPECT_EQ(entity->GetPosition(), (eng::Vec3{1, 2, 3}));
  }
  // Values just past either end of the valid range give null, and the count of 3 below shows that
  // they leave no entity behind.
  EXPECT_EQ(CreateObjectEntity(entities, 3, {}), nullptr);
  EXPECT_EQ(CreateObjectEntity(entities, -1, {}), nullptr);
  EXPECT_EQ(entities.GetCount(), 3);
  EXPECT_EQ(CreateObjectEntity(0, {}), nullptr);  // no application
}

class OpenTargetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the generated name over the six X characters, so the pattern has to be a
    // writable array and not a pointer to a literal.
    char pattern[] = "/tmp/zun-open-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    std::ofstream(root_ / "manual.pdf") << "%PDF";
    std::ofstream(root_ / "tool.sh") << "#!/bin/sh\n";
    // The execute permission is what sets this file apart from the document beside it.
    chmod((root_ / "tool.sh").c_str(), 0755);
    std::ofstream(root_ / "app.desktop") << "[Desktop Entry]\n";
    std::ofstream(root_ / "-x.pdf") << "%PDF";
  }
  void TearDown() override {
    SetDocumentOpener(nullptr);
    std::error_code ignored;
    // With an error code a failed cleanup is ignored instead of throwing out of TearDown.
    std::filesystem::remove_all(root_, ignored);
  }
  std::filesystem::path root_;
};

TEST_F(OpenTargetTest, OnlyHttpsAddressesAndLocalDocuments) {
  struct Case {
    std::string file;
    bool ok;
  } cases[] = {
      {"https://example.org/manual", true},
      {(root_ / "manual.pdf").string(), true},
      {root_.string(), true},
      {"http://example.org/", false},
      {"file:///etc/passwd", false},
      {"ftp://example.org/x", false},
      {"https://", false},
      {"https://example.org/\nrm", false},
      {(root_ / "tool.sh").string(), false},
      {(root_ / "app.desktop").string(), false},
      {(root_ / "missing.pdf").string(), false},
      {"-x.pdf", false},
      {"", false},
      {"/dev/null", false},
  };
  for (const Case& c : cases) {
    // The marker text shows that a refused target is not written to the output; an accepted one
    // has to replace it.
    std::string target = "unchanged";
    EXPECT_EQ(CheckOpenTarget(c.file.c_str(), target), c.ok) << c.file;
    if (c.ok) {
      EXPECT_FALSE(target.empty());
    } else {
      EXPECT_EQ(target, "unchanged") << c.file;
    }
  }
  std::string target;
  EXPECT_FALSE(CheckOpenTarget(nullptr, target));

  // A relative document becomes absolute, so the opener never takes it for an option.
  const std::filesystem::path old = std::filesystem::current_path();
  // The current folder belongs to the whole process, so the old one is kept and put back for the
  // tests that follow.
  std::filesystem::current_path(root_);
  ASSERT_TRUE(CheckOpenTarget("./-x.pdf", target));
  EXPECT_EQ(target.front(), '/');
  std::filesystem::current_path(old);
}

TEST_F(OpenTargetTest, TheOpenerGetsOneArgumentWithoutAShell) {
  const std::filesystem::path log = root_ / "opened.txt";
  const std::filesystem::path opener = root_ / "opener";
  // The script writes the number of its arguments and the first of them to a temporary name and
  // renames that when done. The log therefore appears complete, and the waiting loop below cannot
  // read half of it.
  std::ofstream(opener) << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > " << log.string() << ".tmp\nmv "
                        << log.string() << ".tmp " << log.string() << "\n";
  chmod(opener.c_str(), 0755);
  SetDocumentOpener(opener.c_str());
  int pumps = 0;
  // The callback is a lambda without captures. It can still reach a static local, so it counts
  // through this pointer.
  static int* pumpCount = nullptr;
  pumpCount = &pumps;
  // A shell would split this address at the space and the semicolon and run the touch command.
  // Passed on as one plain argument it stays whole, and the file "pwned" is never made.
  const std::string address = "https://example.org/a b;$(touch " + (root_ / "pwned").string() + ")";
  ASSERT_TRUE(RunExternalProgram(address.c_str(), [] { ++*pumpCount; }));
  // The callback runs exactly ten times before the call returns, however long the opener takes.
  EXPECT_EQ(pumps, 10);
  // The opener runs detached: wait for its log with a deadline, not a count of tries.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!std::filesystem::exists(log) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const std::string text = testsupport::ReadFileBytes(log).value_or(std::string());
  EXPECT_EQ(text, "1|" + address);
  EXPECT_FALSE(std::filesystem::exists(root_ / "pwned"));

  // The refusal comes from the check of the address, since the opener set at this point is a
  // working one.
  EXPECT_FALSE(RunExternalProgram("http://example.org/"));
  SetDocumentOpener((root_ / "no-such-opener").c_str());
  // An opener that cannot be started is reported to the caller as a failure, even though the
  // program runs detached.
  EXPECT_FALSE(RunExternalProgram("https://example.org/"));
}

}  // namespace

namespace {

// The prototype's surface settings on every surface of an entity's model.
TEST(PrototypeSurfaces, ApplyPrototypeToEntityCopiesTheSurfaceSettings) {
  auto model = std::make_shared<eng::Model>();
  model->GetMaterials().resize(2);
  model->GetMaterials()[1].transparencyMode = 1;  // a surface that already has a transparency mode
  eng::ModelEntity entity;
  // The entity shares this model, so the settings it receives can be read back through the local
  // pointer.
  entity.SetModel(model);
  Prototype prototype(0, "mod:Prototypes/Objects/A/a.zqp");
  prototype.mSpecExp = 20.0f;
  prototype.mSpecMul = 0.5f;

  EXPECT_TRUE(ApplyPrototypeToEntity(&entity, &prototype, false));
  for (const eng::Material& surface : model->GetMaterials()) {
    EXPECT_EQ(surface.specExponent, 20.0f);
    EXPECT_EQ(surface.specMultiplier, 0.5f);
  }
  // Without a custom threshold an opaque surface stays opaque, and only a surface that already has
  // a transparency mode is switched to the alpha test.
  EXPECT_EQ(model->GetMaterials()[0].transparencyMode, 0);
  EXPECT_EQ(model->GetMaterials()[1].transparencyMode, eng::Material::kAlphaTest);
  // A stored threshold of -1 means that none was chosen, and the effective value then falls back
  // to 0.5.
  EXPECT_EQ(model->GetMaterials()[1].alphaThreshold, -1.0f);
  EXPECT_EQ(model->GetMaterials()[1].EffectiveAlphaThreshold(), 0.5f);
  // Nothing changes a second time unless forced.
  EXPECT_FALSE(ApplyPrototypeToEntity(&entity, &prototype, false));
  EXPECT_TRUE(ApplyPrototypeToEntity(&entity, &prototype, true));

  prototype.mUseCustomThreshold = true;
  prototype.mCustomThreshold = 0.2f;
  // The changed prototype is noticed without force. A custom threshold turns the alpha test on for
  // both surfaces, including the first, which was opaque until now.
  EXPECT_TRUE(ApplyPrototypeToEntity(&entity, &prototype, false));
  for (const eng::Material& surface : model->GetMaterials()) {
    EXPECT_EQ(surface.transparencyMode, eng::Material::kAlphaTest);
    EXPECT_EQ(surface.EffectiveAlphaThreshold(), 0.2f);
  }
  // What the renderer uploads: the multiplied intensity and the gloss of exponent 20.
  const eng::Material& surface = model->GetMaterials()[0];
  EXPECT_FLOAT_EQ(surface.EffectiveSpecular(), surface.specular * 0.5f);
  // The exponent is 2 to the power of 1 + 9 × gloss. For 20 the power is about 4.32, which makes
  // the gloss about 0.369.
  EXPECT_NEAR(std::exp2(1.0f + 9.0f * surface.EffectiveGloss()), 20.0f, 0.01f);

  eng::ModelEntity bare;
  // Force does not help when there is no model whose surfaces could be set.
  EXPECT_FALSE(ApplyPrototypeToEntity(&bare, &prototype, true));
  EXPECT_FALSE(ApplyPrototypeToEntity(nullptr, &prototype, true));
}

TEST(PrototypeSurfaces, CreateObjectEntityWithAModelThatCannotLoadLeavesNoEntity) {
  eng::EntityClassRegistry classes;
  ASSERT_TRUE(classes.Register({"BaseGameEntity_cl", "", [] { return std::make_unique<eng::ModelEntity>(); }, ""}));
  eng::EntityManager entities(classes);
  Prototype prototype(0, "mod:Prototypes/Objects/A/a.zqp");
  // The entity has to be removed again when its model fails to load, so the caller gets null and
  // the manager's count stays at 0.
  EXPECT_EQ(CreateObjectEntity(entities, 2, {}, "mod:Models/None/none.MODEL", nullptr, &prototype), nullptr);
  EXPECT_EQ(entities.GetCount(), 0);
  // An empty model name means that no model is wanted, so nothing is loaded and the entity is
  // kept.
  eng::Entity* plain = CreateObjectEntity(entities, 2, {4, 5, 6}, "", nullptr, &prototype);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->GetPosition(), (eng::Vec3{4, 5, 6}));
}

}  // namespace
