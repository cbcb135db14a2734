// The fire hose: identifiers, the first update, laying and collapsing knots with the carrier's
// distance, the tanker's start point, curves above the ground, the questions movement actions
// ask, the shared texture counter, the savegame record and destruction.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "actors_test_support.h"
#include "game/actors/firehose.h"
#include "game/scene/camera_registry.h"
#include "tests/game/lights/light_test_support.h"

namespace {

using actorstest::StandInObject;
using actorstest::StandInPerson;

// A sloped ground with gentle waves.
float SlopedGround(float x, float y) { return 0.08f * x + 0.03f * y + 40.0f * std::sin(x / 300.0f) + 100.0f; }

// The hose's Hermite curve, written out once more for the expectations.
eng::Vec3 HermiteAt(const eng::Vec3& p0, const eng::Vec3& p1, const eng::Vec3& t0, const eng::Vec3& t1, float t) {
  const float h00 = 2 * t * t * t - 3 * t * t + 1, h10 = t * t * t - 2 * t * t + t;
  const float h01 = -2 * t * t * t + 3 * t * t, h11 = t * t * t - t * t;
  return p0 * h00 + t0 * h10 + p1 * h01 + t1 * h11;
}

class Firehose : public actorstest::SceneOverGround {
 protected:
  Firehose() : SceneOverGround(&SlopedGround) {}
  void SetUp() override {
    SceneOverGround::SetUp();
    connector_ = Add(new StandInObject());
    connector_->mPosition = {0.0f, 0.0f, Ground(0.0f, 0.0f)};
    connector_->SetBox(eng::Vec3{-20.0f, -20.0f, 0.0f}, eng::Vec3{20.0f, 20.0f, 100.0f});
    carrier_ = Add(new StandInPerson());
  }
  std::unique_ptr<EFirehose> MakeHose(int32_t id = -1) {
    auto hose = std::make_unique<EFirehose>(id);
    hose->SetCarrier(carrier_);
    hose->SetConnector(connector_);
    return hose;
  }
  // S of a hose at the test's connector: 0.85 of its 40-unit box ahead, 0.6 of its height up.
  eng::Vec3 Start() const { return connector_->mPosition + eng::Vec3{34.0f, 0.0f, 60.0f}; }
  // Puts the nozzle `distance` from S along x (same height) and updates.
  void NozzleAt(EFirehose& hose, float distance) {
    const eng::Vec3 s = Start();
    carrier_->HoldNozzleAt(eng::Vec3{s.x + distance, s.y, s.z});
    hose.Update();
    EXPECT_EQ(Xyz(hose.GetStartPoint()), s);
  }

  // The guide line through knot k: 100 behind and 150 ahead along its tangent, on the ground.
  void ExpectGuideLine(const EFirehose& hose, int k) {
    float ax, ay, az, bx, by, bz;
    ASSERT_TRUE(hose.GetGuideLine(k, ax, ay, az, bx, by, bz));
    const eng::Vec3 knot = Xyz(hose.GetKnot(k));
    const eng::Vec3 tangent = Xyz(hose.GetTangent(k));
    EXPECT_NEAR(ax, knot.x - 100.0f * tangent.x, 1e-3f) << k;
    EXPECT_NEAR(ay, knot.y - 100.0f * tangent.y, 1e-3f) << k;
    EXPECT_NEAR(bx, knot.x + 150.0f * tangent.x, 1e-3f) << k;
    EXPECT_NEAR(by, knot.y + 150.0f * tangent.y, 1e-3f) << k;
    EXPECT_NEAR(az, Ground(ax, ay) + 3.5f, 1e-2f) << k;
    EXPECT_NEAR(bz, Ground(bx, by) + 3.5f, 1e-2f) << k;
  }

  StandInObject* connector_ = nullptr;
  StandInPerson* carrier_ = nullptr;
};

TEST_F(Firehose, IdentifiersComeFromOneCounterUnlessGiven) {
  EFirehose first(-1);
  EFirehose second(-5);
  EXPECT_EQ(second.GetId(), first.GetId() + 1);
  EFirehose given(77);
  EXPECT_EQ(given.GetId(), 77);
  EXPECT_EQ(EFirehose::GetIdCounter(), second.GetId());
  EXPECT_EQ(entities_.names.size(), 9u);
  EXPECT_EQ(entities_.names[0], kHoseCouplingModel);
  EXPECT_EQ(entities_.names[2], kHoseConnectorModel);
}

TEST_F(Firehose, ANewHoseShowsSegmentZeroOnlyWithHiddenCouplings) {
  auto hose = MakeHose();
  EXPECT_EQ(connector_->mHose, hose.get());
  EXPECT_EQ(carrier_->mHose, hose.get());
  EXPECT_TRUE(hose->GetAuxFlag());
  // Far away at once: the reset of the first update still keeps the count at 0.
  carrier_->HoldNozzleAt(eng::Vec3{900.0f, 0.0f, Ground(900.0f, 0.0f)});
  hose->Update();
  EXPECT_FALSE(hose->GetAuxFlag());
  EXPECT_EQ(hose->GetKnotCount(), 0);
  EXPECT_TRUE(hose->GetStrip(0).visible);
  EXPECT_FALSE(hose->GetStrip(1).visible);
  EXPECT_FALSE(hose->GetStrip(2).visible);
  for (int j = 0; j < 2; ++j) {
    EXPECT_FALSE(hose->IsCouplingVisible(j));
    EXPECT_EQ(static_cast<eng::ModelEntity*>(hose->GetCoupling(j))->GetVisibleBitmask(), 0u);
  }
  EXPECT_EQ(static_cast<eng::ModelEntity*>(hose->GetConnectorModel())->GetVisibleBitmask(), 1u);
  // S: 0.85 of the box's x extent ahead, lifted by 0.6 of its height.
  EXPECT_FLOAT_EQ(hose->GetStartPoint().x, 34.0f);
  EXPECT_FLOAT_EQ(hose->GetStartPoint().z, connector_->mPosition.z + 60.0f);
  // The connector model stands 19 ahead and 45 up; the segment runs from S to the nozzle.
  EXPECT_EQ(hose->GetConnectorModel()->GetPosition(), (eng::Vec3{19.0f, 0.0f, connector_->mPosition.z + 45.0f}));
  EXPECT_EQ(Xyz(hose->GetCurvePoint(0, 19)).x, 900.0f);
  EXPECT_EQ(hose->GetCurvePoint(0, 0).x, hose->GetStartPoint().x);
  // The strip is 7 wide around the curve, white, u 0 and 1 on its two edges.
  const HoseStrip& strip = hose->GetStrip(0);
  const HoseVertex& a = strip.vertices[10];
  const HoseVertex& b = strip.vertices[11];
  EXPECT_NEAR(std::hypot(a.x - b.x, a.y - b.y, a.z - b.z), 7.0f, 1e-3f);
  EXPECT_EQ(a.u, 0.0f);
  EXPECT_EQ(b.u, 1.0f);
  EXPECT_EQ(a.v, b.v);
  EXPECT_EQ(a.color[0], 255);
  EXPECT_EQ(strip.vertices[39].color[3], 255);
}

TEST_F(Firehose, WalkingPast600LaysKnotOneAndComingBackTakesItUp) {
  auto hose = MakeHose();
  NozzleAt(*hose, 590.0f);
  EXPECT_EQ(hose->GetKnotCount(), 0);
  const eng::Vec3 s = Xyz(hose->GetStartPoint());
  NozzleAt(*hose, 610.0f);
  ASSERT_EQ(hose->GetKnotCount(), 1);
  // Knot 1 at 80 % of the Hermite curve from S (connector forward) to the nozzle (its forward).
  const eng::Vec3 e{s.x + 610.0f, s.y, s.z};
  const eng::Vec3 expected = HermiteAt(s, e, eng::Vec3{400, 0, 0}, eng::Vec3{400, 0, 0}, 0.8f);
  const eng::Vec3 knot = Xyz(hose->GetKnot(1));
  EXPECT_NEAR(knot.x, expected.x, 1e-2f);
  EXPECT_NEAR(knot.y, expected.y, 1e-2f);
  EXPECT_NEAR(knot.z, Ground(knot.x, knot.y) + 3.5f, 1e-2f);
  EXPECT_EQ(hose->GetKnot(2).x, e.x);
  EXPECT_TRUE(hose->GetStrip(1).visible);
  EXPECT_TRUE(hose->IsCouplingVisible(0));
  EXPECT_FALSE(hose->IsCouplingVisible(1));
  // The coupling sits 5 past the knot along its tangent.
  EXPECT_NEAR(hose->GetCoupling(0)->GetPosition().x, knot.x + 5.0f * hose->GetTangent(1).x, 1e-3f);

  // Back below 600 from S: no knot, knot 1 collapses onto the nozzle.
  NozzleAt(*hose, 590.0f);
  EXPECT_EQ(hose->GetKnotCount(), 0);
  EXPECT_EQ(Xyz(hose->GetKnot(1)), Xyz(hose->GetEnd()));
  EXPECT_FALSE(hose->GetStrip(1).visible);
  EXPECT_FALSE(hose->IsCouplingVisible(0));
}

TEST_F(Firehose, ExactlySixHundredKeepsTheCount) {
  struct Case {
    float before;
    int count;
  };
  for (const Case& c : {Case{590.0f, 0}, Case{610.0f, 1}}) {
    auto hose = MakeHose();
    NozzleAt(*hose, 100.0f);  // the first update only resets
    NozzleAt(*hose, c.before);
    ASSERT_EQ(hose->GetKnotCount(), c.count);
    NozzleAt(*hose, 600.0f);
    EXPECT_FLOAT_EQ((Xyz(hose->GetEnd()) - Xyz(hose->GetStartPoint())).Length(), 600.0f);
    EXPECT_EQ(hose->GetKnotCount(), c.count) << c.before;
  }
}

TEST_F(Firehose, AJumpToTwoKnotsPlacesKnotOneOnly) {
  auto hose = MakeHose();
  NozzleAt(*hose, 300.0f);
  NozzleAt(*hose, 300.0f);
  const eng::Vec3 previousEnd = Xyz(hose->GetEnd());
  NozzleAt(*hose, 1500.0f);
  ASSERT_EQ(hose->GetKnotCount(), 2);
  // Knot 1 lies on the ground between S and the nozzle; knot 2 stays where the nozzle was.
  EXPECT_GT(hose->GetKnot(1).x, hose->GetStartPoint().x);
  EXPECT_LT(hose->GetKnot(1).x, hose->GetEnd().x);
  EXPECT_EQ(Xyz(hose->GetKnot(2)), previousEnd);
  EXPECT_EQ(Xyz(hose->GetKnot(3)), Xyz(hose->GetEnd()));
  EXPECT_TRUE(hose->GetStrip(2).visible);
  EXPECT_TRUE(hose->IsCouplingVisible(1));
  ExpectGuideLine(*hose, 2);
  float ax, ay, az, bx, by, bz;
  EXPECT_FALSE(hose->GetGuideLine(3, ax, ay, az, bx, by, bz));
}

TEST_F(Firehose, GuideLinesFollowTheKnots) {
  auto hose = MakeHose();
  NozzleAt(*hose, 100.0f);
  float ax, ay, az, bx, by, bz;
  ASSERT_TRUE(hose->GetGuideLine(1, ax, ay, az, bx, by, bz));
  EXPECT_EQ(ax, hose->GetStartPoint().x);  // no knot: every guide point is S
  EXPECT_EQ(bz, hose->GetStartPoint().z);
  NozzleAt(*hose, 700.0f);
  ASSERT_EQ(hose->GetKnotCount(), 1);
  ExpectGuideLine(*hose, 1);
  EXPECT_EQ(hose->GetGuide(2).x, hose->GetGuide(1).x);
  EXPECT_EQ(hose->GetGuide(3).z, hose->GetGuide(1).z);
}

TEST_F(Firehose, ATankerCouplingStartsOneBoxLengthAlongItsAxisWithoutLift) {
  auto* tanker = Add(new StandInObject(AK_VEHICLE, 200));
  tanker->mPosition = {1000.0f, 500.0f, 300.0f};
  tanker->mRotation = eng::EulerToMatrix(eng::Vec3{30.0f, 0.0f, 0.0f});
  tanker->SetBox(eng::Vec3{900.0f, 400.0f, 300.0f}, eng::Vec3{1120.0f, 600.0f, 480.0f});
  auto hose = std::make_unique<EFirehose>(-1);
  hose->SetCarrier(carrier_);
  hose->SetConnector(tanker);
  carrier_->HoldNozzleAt(eng::Vec3{1300.0f, 500.0f, 300.0f});
  hose->Update();
  const eng::Vec3 axis = tanker->mRotation.Column(0);
  const eng::Vec3 s = tanker->mPosition + axis * 220.0f;
  EXPECT_NEAR(hose->GetStartPoint().x, s.x, 1e-3f);
  EXPECT_NEAR(hose->GetStartPoint().y, s.y, 1e-3f);
  EXPECT_EQ(hose->GetStartPoint().z, 300.0f);
  const eng::Vec3 model = hose->GetConnectorModel()->GetPosition();
  EXPECT_NEAR(model.x, s.x - 4.0f * axis.x, 1e-3f);
  EXPECT_NEAR(model.y, s.y - 4.0f * axis.y, 1e-3f);
  EXPECT_NEAR(hose->GetConnectorModel()->GetOrientation().x, 30.0f, 1e-3f);
  // The tanker's entity turns to the pure yaw.
  EXPECT_NEAR(tanker->entity.GetRotationMatrix().Column(0).y, std::sin(30.0f * eng::kDegToRad), 1e-5f);

  // Another vehicle type: the plain rule (85 % of the x extent, lifted).
  auto* engine = Add(new StandInObject(AK_VEHICLE, 5));
  engine->mPosition = {0.0f, 1000.0f, 50.0f};
  engine->SetBox(eng::Vec3{-50.0f, 950.0f, 50.0f}, eng::Vec3{50.0f, 1050.0f, 150.0f});
  hose->SetConnector(engine);
  hose->Update();
  EXPECT_FLOAT_EQ(hose->GetStartPoint().x, 85.0f);
  EXPECT_FLOAT_EQ(hose->GetStartPoint().z, 110.0f);
}

TEST_F(Firehose, AConnectorFacingStraightUpGivesYawZeroNotANumber) {
  connector_->mRotation = eng::Mat3::FromColumns({0, 0, 1}, {0, 1, 0}, {-1, 0, 0});  // forward is exactly up
  auto hose = MakeHose();
  carrier_->HoldNozzleAt(eng::Vec3{200.0f, 0.0f, connector_->mPosition.z});
  hose->Update();
  EXPECT_EQ(hose->GetConnectorModel()->GetOrientation().x, 0.0f);
  EXPECT_TRUE(std::isfinite(hose->GetConnectorModel()->GetPosition().x));
  for (int j = 0; j < EFirehose::kPointsPerSegment; ++j) EXPECT_TRUE(std::isfinite(hose->GetCurvePoint(0, j).z)) << j;
}

TEST_F(Firehose, CurvePointsNeverLieBelowTheGroundPlusClearance) {
  auto hose = MakeHose();
  scene_->mCamera->SetPosition(300.0f, -800.0f, 2500.0f);
  const eng::Vec3 path[] = {{200, 0, 0}, {650, 120, 0}, {900, -200, 0}, {1300, -100, 0}, {1700, 300, 0}};
  for (const eng::Vec3& p : path) {
    carrier_->HoldNozzleAt(eng::Vec3{p.x, p.y, Ground(p.x, p.y) + 90.0f}, 20.0f);
    hose->Update();
    for (int i = 0; i <= hose->GetKnotCount(); ++i) {
      for (int j = 0; j < EFirehose::kPointsPerSegment; ++j) {
        const eng::Vec4& q = hose->GetCurvePoint(i, j);
        EXPECT_GE(q.z, Ground(q.x, q.y) + 3.5f - 1e-3f) << i << "," << j;
      }
    }
  }
  EXPECT_EQ(hose->GetKnotCount(), 2);
}

// A carrier walks from the hydrant east along a house's south wall, past its south-east corner
// and north along its east wall. The knots the walk lays keep the hose on the walked side of the
// corner at every step: no point of a shown segment lies inside the house, which the straight
// line from the hydrant to the carrier's end point would cross.
TEST_F(Firehose, AHoseWalkedRoundAHouseCornerStaysOutOfTheHouse) {
  auto hose = MakeHose();
  scene_->mCamera->SetPosition(300.0f, -800.0f, 2500.0f);
  const float houseMinX = -300.0f, houseMaxX = 500.0f, houseMinY = 80.0f, houseMaxY = 900.0f;
  const auto inHouse = [&](const eng::Vec4& q) {
    return q.x > houseMinX && q.x < houseMaxX && q.y > houseMinY && q.y < houseMaxY;
  };
  const eng::Vec3 s = Start();
  const eng::Vec3 last{650.0f, 1000.0f, 0.0f};
  // The straight hose would pass through the house.
  bool straightCrosses = false;
  for (float t = 0.0f; t <= 1.0f; t += 0.01f)
    straightCrosses = straightCrosses || inHouse(eng::Vec4{s.x + t * (last.x - s.x), s.y + t * (last.y - s.y), 0, 1});
  ASSERT_TRUE(straightCrosses);
  std::vector<eng::Vec3> walk;
  for (float x = 100.0f; x <= 650.0f; x += 10.0f) walk.push_back({x, 0.0f, 0.0f});
  for (float y = 10.0f; y <= last.y; y += 10.0f) walk.push_back({650.0f, y, 90.0f});  // z: the yaw
  for (const eng::Vec3& at : walk) {
    carrier_->HoldNozzleAt(eng::Vec3{at.x, at.y, Ground(at.x, at.y) + 90.0f}, at.z);
    hose->Update();
    for (int i = 0; i < EFirehose::kSegments; ++i) {
      if (!hose->GetStrip(i).visible) continue;
      for (int j = 0; j < EFirehose::kPointsPerSegment; ++j) {
        const eng::Vec4& q = hose->GetCurvePoint(i, j);
        ASSERT_FALSE(inHouse(q)) << "carrier at " << at.x << "," << at.y << ": segment " << i << " point " << j
                                 << " at " << q.x << "," << q.y;
      }
    }
  }
  // Both knots are laid along the walk: the first before the corner, the second along the east wall.
  ASSERT_EQ(hose->GetKnotCount(), 2);
  EXPECT_LT(std::fabs(hose->GetKnot(1).y), 50.0f);
  EXPECT_GT(hose->GetKnot(2).x, houseMaxX);
  EXPECT_GT(hose->GetKnot(2).y, houseMinY);
}

TEST_F(Firehose, FindSegmentAndReachAnswerFromTheKnots) {
  auto hose = MakeHose();
  NozzleAt(*hose, 300.0f);
  for (float x : {-500.0f, 0.0f, 100.0f, 5000.0f}) EXPECT_EQ(hose->FindSegment(x, 0.0f), 0);
  EXPECT_FALSE(hose->IsOutOfReach(eng::Vec3{5000.0f, 0.0f, 0.0f}));

  NozzleAt(*hose, 700.0f);
  ASSERT_EQ(hose->GetKnotCount(), 1);
  const eng::Vec4 k1 = hose->GetKnot(1);
  EXPECT_EQ(hose->FindSegment(0.5f * (hose->GetStartPoint().x + k1.x), 0.0f), 1);
  EXPECT_EQ(hose->FindSegment(k1.x + 200.0f, 0.0f), 0);  // beyond knot 1 on a one-knot hose
  // Knot 2 is the nozzle while one knot is laid.
  EXPECT_FALSE(hose->IsOutOfReach(Xyz(hose->GetEnd()) + eng::Vec3{0.0f, 599.0f, 0.0f}));
  EXPECT_TRUE(hose->IsOutOfReach(Xyz(hose->GetEnd()) + eng::Vec3{0.0f, 601.0f, 0.0f}));

  NozzleAt(*hose, 1400.0f);
  ASSERT_EQ(hose->GetKnotCount(), 2);
  const eng::Vec4 k2 = hose->GetKnot(2);
  EXPECT_EQ(hose->FindSegment(0.5f * (k1.x + k2.x), 0.0f), 2);
  EXPECT_EQ(hose->FindSegment(k2.x + 300.0f, 0.0f), 0);
}

TEST_F(Firehose, ACarrierWithoutEquipmentHidesTheHoseAndMissingEndsDoNothing) {
  auto hose = MakeHose();
  NozzleAt(*hose, 300.0f);
  ASSERT_TRUE(hose->GetStrip(0).visible);
  carrier_->holding = false;
  hose->Update();
  EXPECT_FALSE(hose->GetStrip(0).visible);

  EFirehose loose(-1);
  loose.Update();
  EXPECT_FALSE(loose.GetAuxFlag());
  EXPECT_FALSE(loose.GetStrip(0).visible);
}

TEST_F(Firehose, TheSharedTextureCounterStaysBelowOneAndStripsStayEven) {
  EFirehose::SetTextureCounter(16777216.0f);  // where adding 0.1 no longer changes a float
  std::vector<std::unique_ptr<EFirehose>> hoses;
  for (int k = 0; k < 4; ++k) hoses.push_back(MakeHose());
  for (int frame = 0; frame < 30; ++frame) {
    for (auto& hose : hoses) {
      NozzleAt(*hose, 200.0f + 40.0f * static_cast<float>(frame));
      const float counter = EFirehose::GetTextureCounter();
      EXPECT_GE(counter, 0.0f);
      EXPECT_LT(counter, 1.0f);
      const HoseStrip& strip = hose->GetStrip(0);
      for (int j = 1; j < 20; ++j) EXPECT_NEAR(strip.vertices[2 * j].v - strip.vertices[2 * j - 2].v, 0.1f, 1e-4f);
    }
  }
}

TEST_F(Firehose, DestructionClearsTheLinksAndRemovesTheEntities) {
  const size_t before = GetLiveHoseStrips().size();
  auto hose = MakeHose();
  EXPECT_EQ(GetLiveHoseStrips().size(), before + 3);
  eng::Entity* coupling = hose->GetCoupling(0);
  eng::Entity* model = hose->GetConnectorModel();
  hose.reset();
  EXPECT_EQ(carrier_->mHose, nullptr);
  EXPECT_EQ(connector_->mHose, nullptr);
  EXPECT_TRUE(coupling->IsRemoved());
  EXPECT_TRUE(model->IsRemoved());
  EXPECT_EQ(GetLiveHoseStrips().size(), before);
  EXPECT_EQ(entities_.manager.FreeRemovedEntities(), 3);
}

// Removing the carrier or the connector from the scene takes the scene's hose away with it, also
// when the objects do not link back to the hose (as a savegame read leaves them); the other end
// keeps no link and no coupling, and nothing of the hose stays on show.
TEST_F(Firehose, RemovingEitherEndTakesTheScenesHoseAway) {
  struct Case {
    const char* what;
    bool removeCarrier;
    bool linkedBack;
  };
  const Case cases[] = {
      {"carrier", true, true},
      {"connector", false, true},
      {"carrier, no links back", true, false},
      {"connector, no links back", false, false},
  };
  int32_t id = 500;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++id;
    const size_t strips = GetLiveHoseStrips().size();
    auto* person = Add(new StandInPerson());
    auto* object = Add(new StandInObject());
    object->mPosition = {0.0f, 0.0f, Ground(0.0f, 0.0f)};
    object->SetBox(eng::Vec3{-20.0f, -20.0f, 0.0f}, eng::Vec3{20.0f, 20.0f, 100.0f});
    scene_->AddHose(person, object, id);
    EFirehose* hose = scene_->FindHose(id);
    ASSERT_NE(hose, nullptr);
    if (hose == nullptr) return;
    person->HoldNozzleAt(eng::Vec3{300.0f, 0.0f, Ground(300.0f, 0.0f) + 90.0f});
    hose->Update();
    ASSERT_TRUE(hose->GetStrip(0).visible);
    if (!c.linkedBack) person->mHose = object->mHose = nullptr;
    EGenericObject* survivor = c.removeCarrier ? static_cast<EGenericObject*>(object) : person;
    scene_->RemoveActor(c.removeCarrier ? static_cast<EGenericObject*>(person) : object);
    EXPECT_EQ(scene_->FindHose(id), nullptr);
    EXPECT_EQ(survivor->mHose, nullptr);
    EXPECT_EQ(survivor->mHoseCoupled, 0);
    EXPECT_EQ(GetLiveHoseStrips().size(), strips);
    scene_->RemoveActor(survivor);
  }
}

class FirehoseRecord : public Firehose {
 protected:
  // Writes the hose at the archive version.
  lighttest::Bytes Save(EFirehose& hose, int32_t version) {
    return files_.Write("hose.bin", [&](BLArchive& out) {
      out.SetVersion(version);
      EXPECT_TRUE(hose.SerializeTo(out));
    });
  }
  std::unique_ptr<BLArchive> Open(const lighttest::Bytes& bytes, int32_t version) {
    auto in = files_.Open("hose.bin", bytes);
    in->SetVersion(version);
    return in;
  }
  lighttest::ArchiveFiles files_;
};

TEST_F(FirehoseRecord, RoundTripRestoresGeometryEndsAndEntities) {
  auto hose = MakeHose();
  NozzleAt(*hose, 100.0f);
  NozzleAt(*hose, 690.0f);
  ASSERT_EQ(hose->GetKnotCount(), 1);
  hose->SetAuxFlag(true);
  const auto bytes = Save(*hose, 291);

  EFirehose loaded(-1);
  auto in = Open(bytes, 291);
  ASSERT_TRUE(loaded.SerializeFrom(*in));
  EXPECT_EQ(loaded.GetId(), hose->GetId());
  EXPECT_EQ(loaded.GetKnotCount(), 1);
  EXPECT_TRUE(loaded.GetAuxFlag());
  EXPECT_EQ(loaded.GetConnector(), connector_);
  EXPECT_EQ(loaded.GetCarrier(), carrier_);
  EXPECT_EQ(carrier_->mHose, hose.get());  // the objects restore their links themselves
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(Xyz(loaded.GetKnot(k)), Xyz(hose->GetKnot(k))) << k;
    EXPECT_EQ(Xyz(loaded.GetGuide(k)), Xyz(hose->GetGuide(k))) << k;
  }
  EXPECT_EQ(Xyz(loaded.GetCurvePoint(1, 7)), Xyz(hose->GetCurvePoint(1, 7)));
  EXPECT_EQ(loaded.GetCoupling(0)->GetPosition(), hose->GetCoupling(0)->GetPosition());
  EXPECT_EQ(loaded.GetConnectorModel()->GetPosition(), hose->GetConnectorModel()->GetPosition());
}

TEST_F(FirehoseRecord, OlderArchivesLeaveTheFlagSetAndUnknownEndsStayNull) {
  auto hose = MakeHose();
  NozzleAt(*hose, 100.0f);
  NozzleAt(*hose, 100.0f);
  ASSERT_FALSE(hose->GetAuxFlag());
  {
    // Version 262 has no flag at the end.
    const auto old = Save(*hose, 262);
    EFirehose loaded(-1);
    auto in = Open(old, 262);
    ASSERT_TRUE(loaded.SerializeFrom(*in));
    EXPECT_TRUE(loaded.GetAuxFlag());
    // From 263 on the flag is read.
    EFirehose current(-1);
    auto in263 = Open(Save(*hose, 263), 263);
    ASSERT_TRUE(current.SerializeFrom(*in263));
    EXPECT_FALSE(current.GetAuxFlag());
  }

  // Ends that no longer exist stay null; the hose stays inert. The removal itself takes the
  // carrier out of the hose that still names it.
  const auto saved = Save(*hose, 291);
  scene_->RemoveActor(carrier_);
  carrier_ = nullptr;
  EXPECT_EQ(hose->GetCarrier(), nullptr);
  EXPECT_EQ(hose->GetConnector(), connector_);
  hose->Update();
  EFirehose orphan(-1);
  auto in2 = Open(saved, 291);
  ASSERT_TRUE(orphan.SerializeFrom(*in2));
  EXPECT_EQ(orphan.GetCarrier(), nullptr);
  EXPECT_EQ(orphan.GetConnector(), connector_);
  orphan.Update();
  EXPECT_FALSE(orphan.GetStrip(0).visible);
}

TEST_F(FirehoseRecord, ABadFloatOrKnotCountOrACutRecordFailsTheLoad) {
  auto hose = MakeHose();
  NozzleAt(*hose, 100.0f);
  NozzleAt(*hose, 700.0f);
  const auto good = Save(*hose, 291);
  const size_t header = files_.HeaderSize();
  // Knot 0's x sits after the identifier and the flag (4 + 1 bytes); the count after 74 vectors.
  const size_t knotX = header + 5;
  const size_t countAt = header + 5 + 12 * 4 + 8 + 12 + 12 * 60 + 12 + 12 * 4 + 12 * 4;
  struct Case {
    const char* what;
    size_t at;
    std::vector<uint8_t> bytes;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<uint8_t> nanBytes(4);
  std::memcpy(nanBytes.data(), &nan, 4);
  for (const Case& c : {Case{"not a number", knotX, nanBytes}, Case{"knot count 7", countAt, {7, 0, 0, 0}},
                        Case{"knot count -1", countAt, {0xFF, 0xFF, 0xFF, 0xFF}}}) {
    lighttest::Bytes bad = good;
    for (size_t k = 0; k < c.bytes.size(); ++k) bad[c.at + k] = static_cast<char>(c.bytes[k]);
    EFirehose loaded(4242);
    auto in = Open(bad, 291);
    EXPECT_FALSE(loaded.SerializeFrom(*in)) << c.what;
    EXPECT_TRUE(in->HasFailed()) << c.what;
    EXPECT_EQ(loaded.GetId(), 4242) << c.what;
    EXPECT_EQ(loaded.GetKnotCount(), 0) << c.what;
  }
  for (size_t cut : lighttest::CutLengths(header, good.size())) {
    EFirehose loaded(4242);
    auto in = Open(lighttest::Bytes(good.begin(), good.begin() + static_cast<long>(cut)), 291);
    EXPECT_FALSE(loaded.SerializeFrom(*in)) << cut;
    EXPECT_EQ(loaded.GetId(), 4242);
  }
}

}  // namespace
