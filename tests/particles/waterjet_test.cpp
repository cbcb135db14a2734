// The water jet: the arc's points, its growth, the cut at obstacles and at 100 points, the
// owner's own shapes, the effects along the stream and the ribbon mesh.
#include <cmath>
#include <vector>

#include "particles/waterjet.h"
#include "particles_test_support.h"

using namespace ptest;

namespace {

class RecordingMesh : public WaterJetMesh {
 public:
  void Upload(const WaterJetVertex*, int vertexCount, int primitiveCount) override {
    vertices = vertexCount;
    primitives = primitiveCount;
    ++uploads;
  }
  void SetVisibleBitmask(uint32_t m) override { mask = m; }
  int vertices = 0, primitives = 0, uploads = 0;
  uint32_t mask = 12345;
};

// Vertical walls across the x axis, each belonging to an object.
struct Wall {
  float x;
  WaterJetHit hit;  // object fields of the wall
};

class FakeEnvironment : public WaterJetEnvironment {
 public:
  float GetGameTime() override { return time; }
  bool FindNearestIntersection(const eng::Vec3& from, const eng::Vec3& to, WaterJetHit& hit) override {
    ++tests;
    for (const Wall& wall : walls) {
      if ((from.x - wall.x) * (to.x - wall.x) > 0.0f || from.x == to.x) continue;
      const float f = (wall.x - from.x) / (to.x - from.x);
      hit = wall.hit;
      hit.point = from + (to - from) * f;
      return true;
    }
    return false;
  }
  void DrawDebugLine(const eng::Vec3&, const eng::Vec3&) override { ++debugLines; }
  WaterJetMesh* CreateMesh() override {
    mesh = new RecordingMesh();
    return mesh;
  }

  float time = 10.0f;
  std::vector<Wall> walls;
  int tests = 0;
  int debugLines = 0;
  RecordingMesh* mesh = nullptr;  // owned by the jet
};

int gOwner;  // the owner object's identity
int gWall;
int gOther;

class WaterJetTest : public ParticleFixture {
 protected:
  void SetUp() override {
    ParticleFixture::SetUp();
    WriteEmitter("splash", EffectXml({"<birthrate value=\"20\"/><maxparticles count=\"10\"/>"}));
    WriteEmitter("waterjet01", EffectXml({"<birthrate value=\"20\"/><maxparticles count=\"10\"/>"}));
  }
  // A jet aimed and switched on; the clock then runs past the growth.
  std::unique_ptr<WaterJetRenderer> Aim(const eng::Vec3& from, const eng::Vec3& to, float elevation, bool grown = true) {
    auto jet = std::make_unique<WaterJetRenderer>(&gOwner, 7, &env);
    jet->SetStart(from);
    jet->SetTarget(to);
    jet->SetElevation(elevation);
    jet->SetActive(true);
    if (grown) env.time += 1.0f;
    jet->Update();
    return jet;
  }
  static float Horizontal(const eng::Vec4& p, const eng::Vec3& from) {
    return std::hypot(p.x - from.x, p.y - from.y);
  }
  static bool Stopped(ParticleEffect* effect) { return effect->GetLayer(0)->IsStopped(); }

  FakeEnvironment env;
};

TEST_F(WaterJetTest, ArcTable) {
  struct Case {
    const char* what;
    eng::Vec3 target;
    float elevation;
    int points;
    bool outOfReach;
  };
  const eng::Vec3 nozzle(0.0f, 0.0f, 100.0f);
  const Case cases[] = {
      {"1000 ahead at nozzle height, 0.1 degrees", {1000.0f, 0.0f, 100.0f}, 0.1f, 21, false},
      {"1000 at an angle, below the nozzle", {600.0f, -800.0f, 0.0f}, 30.0f, 21, false},
      {"above the arc", {1000.0f, 0.0f, 600.0f}, 5.0f, 21, true},
      {"elevation below the least", {1000.0f, 0.0f, 100.0f}, -20.0f, 21, false},
      {"4950 away", {4950.0f, 0.0f, 100.0f}, 1.0f, 100, false},
      {"more than 4950 away", {9000.0f, 0.0f, 100.0f}, 1.0f, 100, false},
      {"a million away", {1.0e6f, 0.0f, 100.0f}, 1.0f, 100, false},
      {"straight above the nozzle", {0.0f, 0.0f, 900.0f}, 45.0f, 0, true},
  };
  for (const Case& c : cases) {
    const int testsBefore = env.tests;
    auto jet = Aim(nozzle, c.target, c.elevation);
    SCOPED_TRACE(c.what);
    ASSERT_EQ(jet->GetPointCount(), c.points);
    // One obstacle test per stored point: the walk ends at the last point the stream keeps.
    EXPECT_EQ(env.tests - testsBefore, c.points);
    EXPECT_EQ(jet->IsTargetOutOfReach(), c.outOfReach);
    EXPECT_EQ(jet->GetHitObject(), nullptr);
    const float distance = std::hypot(c.target.x - nozzle.x, c.target.y - nozzle.y);
    const float slope = std::tan(std::max(c.elevation, 0.1f) * eng::kDegToRad);
    for (int i = 0; i < c.points; ++i) {
      const eng::Vec4& p = jet->GetPoint(i);
      const float d = Horizontal(p, nozzle);
      ASSERT_TRUE(std::isfinite(p.z));
      EXPECT_EQ(p.w, 1.0f);
      // Every 50 units; the last point of a stream that reaches its end lies at the target's
      // distance.
      EXPECT_NEAR(d, std::min(50.0f * static_cast<float>(i + 1), distance), 0.05f) << i;
      if (c.outOfReach && i < c.points - 1) {
        EXPECT_NEAR(p.z, nozzle.z + 50.0f * static_cast<float>(i + 1) * slope, 0.05f) << i;
      }
    }
    if (c.points == 21 && !c.outOfReach) {
      // The arc reaches the target's height at the target.
      EXPECT_NEAR(jet->GetPoint(19).z, c.target.z, 0.05f);
    }
  }
}

TEST_F(WaterJetTest, StreamGrowsFromOneHundredFiftyUnitsAndRegrowsAfterSwitchingOff) {
  const eng::Vec3 nozzle(0.0f, 0.0f, 100.0f);
  auto jet = Aim(nozzle, {1000.0f, 0.0f, 100.0f}, 0.1f, false);
  // 50, 100, 150 and the last step moved back to 150.
  ASSERT_EQ(jet->GetPointCount(), 4);
  EXPECT_NEAR(Horizontal(jet->GetPoint(3), nozzle), 150.0f, 0.01f);
  env.time += 0.1f;  // 6 x 1000 x 0.1 + 150 = 750
  jet->Update();
  EXPECT_NEAR(Horizontal(jet->GetPoint(jet->GetPointCount() - 1), nozzle), 750.0f, 0.05f);
  env.time += 0.1f;
  jet->Update();
  EXPECT_EQ(jet->GetPointCount(), 21);

  // Off hides the mesh and stops every effect.
  ASSERT_NE(env.mesh, nullptr);
  EXPECT_EQ(env.mesh->mask, 0xFFFFFFFFu);
  jet->SetActive(false);
  EXPECT_EQ(env.mesh->mask, 0u);
  EXPECT_TRUE(Stopped(jet->GetSplashEffect()));
  for (int i = 0; i < jet->GetStreamEffectCount(); ++i) EXPECT_TRUE(Stopped(jet->GetStreamEffect(i))) << i;
  // On again: growth starts over.
  jet->SetActive(true);
  EXPECT_EQ(env.mesh->mask, 0xFFFFFFFFu);
  jet->Update();
  EXPECT_EQ(jet->GetPointCount(), 4);
}

TEST_F(WaterJetTest, FullyGrownJetRecomputesOnlyAfterAChange) {
  auto jet = Aim({0.0f, 0.0f, 100.0f}, {1000.0f, 0.0f, 100.0f}, 0.1f);
  const int tests = env.tests;
  const int uploads = env.mesh->uploads;
  EXPECT_FALSE(jet->IsChanged());
  jet->Update();
  jet->SetTarget({1000.0f, 0.0f, 100.0f});  // the same point
  jet->SetRotation(eng::RotationZ(1.0f));   // turning reports no change
  jet->Update();
  EXPECT_EQ(env.tests, tests);
  EXPECT_EQ(env.mesh->uploads, uploads);
  jet->SetElevation(10.0f);
  jet->Update();
  EXPECT_GT(env.tests, tests);
  EXPECT_EQ(env.mesh->uploads, uploads + 1);
}

TEST_F(WaterJetTest, WallStopsTheStreamUnlessItIsTheOwners) {
  struct Case {
    const char* what;
    WaterJetHit wall;
    bool stops;
  };
  WaterJetHit other;
  other.object = &gWall;
  WaterJetHit owner;
  owner.object = &gOwner;
  WaterJetHit child;  // a part whose parent is the owner
  child.object = &gOther;
  child.parentId = 7;
  WaterJetHit carried;  // an object whose entity belongs to the owner
  carried.object = &gOther;
  carried.entityOwner = &gOwner;
  WaterJetHit nothing;  // a shape of no object
  const Case cases[] = {
      {"another object's wall", other, true},
      {"the owner's own body", owner, false},
      {"a part of the owner", child, false},
      {"an entity the owner carries", carried, false},
      {"a shape of no object", nothing, false},
  };
  const eng::Vec3 nozzle(0.0f, 0.0f, 100.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    env.walls = {Wall{520.0f, c.wall}};
    auto jet = Aim(nozzle, {1000.0f, 0.0f, 100.0f}, 0.1f);
    if (c.stops) {
      // 50 .. 500 and the hit point on the wall.
      ASSERT_EQ(jet->GetPointCount(), 11);
      EXPECT_EQ(jet->GetHitObject(), &gWall);
      const eng::Vec4& end = jet->GetPoint(10);
      EXPECT_FLOAT_EQ(end.x, 520.0f);
      EXPECT_EQ(jet->GetSplashEffect()->GetPosition(), eng::Vec3(end.x, end.y, end.z));
      // Effects on points 0, 3, 6, 9.
      int running = 0;
      for (int i = 0; i < jet->GetStreamEffectCount(); ++i)
        if (jet->GetStreamEffect(i) != nullptr && !Stopped(jet->GetStreamEffect(i))) ++running;
      EXPECT_EQ(running, 4);
    } else {
      EXPECT_EQ(jet->GetPointCount(), 21);
      EXPECT_EQ(jet->GetHitObject(), nullptr);
    }
  }

  // A wall that moves away frees the stream and clears the hit.
  env.walls = {Wall{520.0f, other}};
  auto jet = Aim(nozzle, {1000.0f, 0.0f, 100.0f}, 0.1f);
  ASSERT_EQ(jet->GetHitObject(), &gWall);
  env.walls.clear();
  jet->SetTarget({1000.0f, 1.0f, 100.0f});
  jet->Update();
  EXPECT_EQ(jet->GetHitObject(), nullptr);
  EXPECT_EQ(jet->GetPointCount(), 21);

  // Without the collision test nothing is asked.
  env.walls = {Wall{520.0f, other}};
  auto blind = std::make_unique<WaterJetRenderer>(&gOwner, 7, &env);
  blind->SetCollisionTest(false);
  blind->SetStart(nozzle);
  blind->SetTarget({1000.0f, 0.0f, 100.0f});
  blind->SetActive(true);
  env.time += 1.0f;
  const int tests = env.tests;
  blind->Update();
  EXPECT_EQ(env.tests, tests);
  EXPECT_EQ(blind->GetPointCount(), 21);
}

TEST_F(WaterJetTest, StreamEffectsSitOnEveryThirdPointAlongTheStream) {
  auto jet = Aim({0.0f, 0.0f, 100.0f}, {0.0f, 1000.0f, 100.0f}, 0.1f);
  ASSERT_EQ(jet->GetPointCount(), 21);
  ASSERT_EQ(jet->GetStreamEffectCount(), 7);  // ceil(0.33 x 21)
  for (int j = 0; j < 7; ++j) {
    ParticleEffect* effect = jet->GetStreamEffect(j);
    ASSERT_NE(effect, nullptr);
    EXPECT_STREQ(effect->GetName().GetText(), "waterjet01");
    const eng::Vec4& p = jet->GetPoint(3 * j);
    EXPECT_EQ(effect->GetPosition(), eng::Vec3(p.x, p.y, p.z));
    // Turned to look along +y, the stream's direction.
    EXPECT_NEAR(effect->GetRotationMatrix().Column(0).y, 1.0f, 1e-3f);
  }
  EXPECT_STREQ(jet->GetSplashEffect()->GetName().GetText(), "splash");
  EXPECT_EQ(manager->GetLiveCount(), 8);
  jet.reset();
  EXPECT_EQ(manager->GetLiveCount(), 0);  // every effect given back
}

TEST_F(WaterJetTest, RibbonMeshHasEightFinsPerSegment) {
  const eng::Vec3 nozzle(0.0f, 0.0f, 100.0f);
  auto jet = Aim(nozzle, {1000.0f, 0.0f, 100.0f}, 0.1f);
  const int count = jet->GetPointCount();
  ASSERT_EQ(count, 21);
  const auto& v = jet->GetVertices();
  ASSERT_EQ(static_cast<int>(v.size()), 48 * count);
  EXPECT_EQ(jet->GetPrimitiveCount(), 16 * count);
  ASSERT_NE(env.mesh, nullptr);
  EXPECT_EQ(env.mesh->vertices, 48 * count);
  EXPECT_EQ(env.mesh->primitives, 16 * count);

  // The side vector is the rotation's y axis (identity: +y); the first fin points up.
  // Vertex order per fin: near axis, far axis, near edge, near edge, far axis, far edge.
  const WaterJetVertex& axis0 = v[0];
  const WaterJetVertex& edge0 = v[2];
  const WaterJetVertex& edge1 = v[5];
  EXPECT_EQ(axis0.x, nozzle.x);
  EXPECT_EQ(axis0.z, nozzle.z);
  EXPECT_EQ(axis0.color[3], 255);
  EXPECT_EQ(axis0.v, 0.5f);
  EXPECT_EQ(axis0.u, 0.0f);
  EXPECT_NEAR(edge0.z - nozzle.z, 7.5f, 1e-4f);                      // the least radius
  EXPECT_NEAR(edge1.z - jet->GetPoint(0).z, 200.0f / 21.0f, 1e-3f);  // growth x 1 / count
  EXPECT_EQ(edge0.color[3], 0);
  EXPECT_EQ(edge0.v, 1.0f);           // +u takes v = 1
  EXPECT_NEAR(edge1.u, 1.0f / 21.0f, 1e-6f);
  EXPECT_EQ(v[6 + 2].v, 0.0f);        // -s takes v = 0
  EXPECT_NEAR(v[6 + 2].y, -7.5f, 1e-4f);
  EXPECT_EQ(v[18 + 2].v, 1.0f);       // +s
  EXPECT_NEAR(v[24 + 2].y, 7.5f * 0.7071f, 1e-3f);  // the diagonal s + u
  for (const WaterJetVertex& x : v) {
    EXPECT_EQ(x.color[0], 255);
    EXPECT_EQ(x.nx, 0.0f);
  }
  // Only the far axis vertex of the last segment fades out.
  const size_t last = static_cast<size_t>(48 * (count - 1));
  EXPECT_EQ(v[last + 1].color[3], 0);
  EXPECT_EQ(v[last - 48 + 1].color[3], 255);
  EXPECT_EQ(v[last].color[3], 255);

  // A turned nozzle turns the side fins.
  jet->SetRotation(eng::RotationZ(eng::kPi / 2.0f));
  jet->SetElevation(0.2f);
  jet->Update();
  EXPECT_NEAR(jet->GetVertices()[6 + 2].x, 7.5f, 1e-3f);  // -s is now +x
}

TEST_F(WaterJetTest, NoPointsFreezeTheSplashAndHideTheMesh) {
  const eng::Vec3 nozzle(0.0f, 0.0f, 100.0f);
  auto jet = Aim(nozzle, {1000.0f, 0.0f, 100.0f}, 0.1f);
  ASSERT_NE(env.mesh, nullptr);
  jet->SetTarget(nozzle + eng::Vec3(0.0f, 0.0f, 500.0f));
  jet->Update();
  EXPECT_EQ(jet->GetPointCount(), 0);
  EXPECT_EQ(env.mesh->mask, 0u);
  EXPECT_TRUE(jet->GetSplashEffect()->IsFrozen());
  for (int i = 0; i < jet->GetStreamEffectCount(); ++i) EXPECT_TRUE(Stopped(jet->GetStreamEffect(i)));
  // Aimed away again, the splash plays and the stream shows again, on this update and the
  // following ones.
  jet->SetTarget({1000.0f, 0.0f, 100.0f});
  jet->Update();
  EXPECT_FALSE(jet->GetSplashEffect()->IsFrozen());
  EXPECT_EQ(env.mesh->mask, 0xFFFFFFFFu);
  EXPECT_GT(env.mesh->primitives, 0);
  jet->SetTarget({900.0f, 0.0f, 100.0f});
  jet->Update();
  EXPECT_EQ(env.mesh->mask, 0xFFFFFFFFu);
  // Switched off, an update only stops the splash.
  jet->SetActive(false);
  jet->Update();
  EXPECT_TRUE(Stopped(jet->GetSplashEffect()));
}

TEST(WaterJetDrawing, TechniqueParameterText) {
  EXPECT_EQ(WaterJetTechniqueParams(1024, 768), "GlobalAmbientMultiplier=0;gScreenResolution=1024,768;");
}

TEST_F(WaterJetTest, DebugLinesFollowTheArcWhileDebugging) {
  s_debug.SetBool(true);
  auto jet = Aim({0.0f, 0.0f, 100.0f}, {1000.0f, 0.0f, 100.0f}, 0.1f);
  EXPECT_EQ(env.debugLines, 21);
  s_debug.SetBool(false);
}

}  // namespace
