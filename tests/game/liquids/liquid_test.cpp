// Liquids headless: the sea and river surfaces with their borders, levels and texture
// coordinates, type, activity and visibility against the scene grid, the shader settings and
// paint order, the map record with its versions and the archive form, and the grid's questions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "baselib/devices.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "baselib/mapstream.h"
#include "engine/render/line_queue.h"
#include "engine/render/mesh_objects.h"
#include "engine/render/technique.h"
#include "tests/support/file_bytes.h"
#include "game/actors/liquid.h"
#include "game/actors/liquid_outline.h"
#include "game/actors/stream_bytes.h"
#include "game/objects/actor.h"
#include "game/objects/generic_object.h"
#include "game/scene/actor_classes.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"
#include "game/scene/record_versions.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"
#include "tests/support/record_files.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"

namespace {

class Editor : public SceneEditor {
 public:
  bool Exists() const override { return exists; }
  void OnLiquidRead(Actor* liquid) override { read.push_back(liquid); }
  bool exists = false;
  std::vector<Actor*> read;
};

class Application : public SceneApplication {
 public:
  float GetFrameTime() const override { return frameTime; }
  bool GetMainView(SceneMainView& view) const override {
    view.position = camera;
    return true;
  }
  bool IsSphereInMainView(const eng::Vec3& centre, float radius) const override {
    return centre.x + radius >= viewMinX;
  }
  float frameTime = 0.0f;
  eng::Vec3 camera{};
  float viewMinX = -1e30f;
};

class Session : public SceneGameSession {
 public:
  float GetGameSpeedFactor() const override { return speed; }
  float speed = 1.0f;
};

class Liquids : public ::testing::Test, public testsupport::RecordFiles {
 protected:
  void SetUp() override {
    dir_ = testsupport::MakeTempFolder("zun-liquids");
    ASSERT_FALSE(dir_.empty());
    SetRecordFolder(dir_);
    BLSetConsole(&console_);
    device_ = std::make_unique<FSDeviceLocal>();
    SetSceneEditor(&editor_);
    SetSceneApplication(&application_);
    SetSceneGameSession(&session_);
    scene_ = std::make_unique<EScene>(false);
  }
  void TearDown() override {
    scene_.reset();
    SetSceneGameSession(nullptr);
    SetSceneApplication(nullptr);
    SetSceneEditor(nullptr);
    device_.reset();
    BLSetConsole(nullptr);
    testsupport::RemoveTree(dir_);
  }

  static void SetPoints(Polygon& polygon, const std::vector<eng::Vec3>& points) {
    polygon.mRecordUndo = false;
    polygon.Clear();
    for (const eng::Vec3& p : points) polygon.AddPoint(p, false);
  }
  // Replaces the liquid's outline and rebuilds.
  static void Shape(Liquid& liquid, const std::vector<eng::Vec3>& points) {
    Polygon outline;
    SetPoints(outline, points);
    liquid.SetOutline(outline, true);
  }
  static std::vector<eng::Vec3> Triangle() { return {{0, 0, 0}, {1000, 0, 0}, {0, 1000, 0}}; }
  static std::vector<eng::Vec3> Square(float x0, float y0, float size, float z = 0.0f) {
    return {{x0, y0, z}, {x0 + size, y0, z}, {x0 + size, y0 + size, z}, {x0, y0 + size, z}};
  }
  static SceneGrid& Grid() { return *Actor::GetSceneGrid(); }
  static bool InGrid(const Liquid& liquid) { return Grid().ContainsObject(&liquid); }
  bool Printed(const std::string& part) {
    for (const std::string& line : console_.Lines())
      if (line.find(part) != std::string::npos) return true;
    return false;
  }

  std::filesystem::path dir_;
  testsupport::RecordingConsole console_;
  std::unique_ptr<FSDeviceLocal> device_;
  Editor editor_;
  Application application_;
  Session session_;
  std::unique_ptr<EScene> scene_;
};

// ---------------------------------------------------------------------------------------------
// Surfaces

TEST_F(Liquids, StartWithTheirDefaultsAndRegisterForKind32) {
  Liquid::RegisterClass();
  std::unique_ptr<Actor> made(MakeActorOfKind(AK_LIQUID, false));
  auto* liquid = dynamic_cast<Liquid*>(made.get());
  ASSERT_NE(liquid, nullptr);
  EXPECT_EQ(liquid->GetKind(), 32u);
  EXPECT_EQ(liquid->GetType(), Liquid::kSea);
  EXPECT_TRUE(liquid->GetOutline().IsClosed());
  EXPECT_EQ(liquid->GetWidth(), 150.0f);
  EXPECT_EQ(liquid->GetBorderWidth(), 50.0f);
  EXPECT_EQ(liquid->mEffectName, BLString("water_forward_default"));
  EXPECT_TRUE(liquid->IsActive());
  EXPECT_EQ(liquid->mSpareValue, 1);
  EXPECT_TRUE(liquid->GetUpdateHeight());
  EXPECT_EQ(liquid->GetLevel(), 1.0f);
  EXPECT_EQ(liquid->GetShaderParameters(),
            BLString("gAttribs=0.02500000,1.0000,0.5500; gAttribs2=1.00000000,1.0000,1.0000;"));
  EXPECT_EQ(liquid->mBaseTextureFolder + liquid->mBaseTexture, BLString("base:textures/water/base/liquid6.dds"));
  EXPECT_EQ(liquid->mNormalMapFolder + liquid->mNormalMap, BLString("base:textures/water/normal/water_normal1.dds"));
  EXPECT_EQ(liquid->mCubeMapFolder + liquid->mCubeMap, BLString("base:textures/skyboxes/___japan_sky.dds"));
  // A shadow copy may be made of a liquid.
  std::unique_ptr<Actor> shadow(MakeActorOfKind(AK_LIQUID, true));
  EXPECT_NE(dynamic_cast<Liquid*>(shadow.get()), nullptr);
  // No surface yet: an empty mesh.
  EXPECT_TRUE(liquid->GetSurfaceVertices().empty());
}

TEST_F(Liquids, SeaSurfaceCountsWithAndWithoutBorder) {
  struct Case {
    std::vector<eng::Vec3> points;
    float border;
    int triangles;
    int vertices;
  };
  const std::vector<Case> cases = {
      {Triangle(), 0.0f, 1, 3},
      {Triangle(), 50.0f, 7, 21},
      {Square(0, 0, 1000), 0.0f, 2, 6},
      {Square(0, 0, 1000), 25.0f, 2 + 8, 6 + 24},
  };
  for (const Case& c : cases) {
    Liquid sea;
    sea.SetBorderWidth(c.border);
    Shape(sea, c.points);
    EXPECT_EQ(sea.GetMesh()->GetPrimitiveCount(), c.triangles) << c.points.size() << " " << c.border;
    EXPECT_EQ(sea.GetMesh()->GetVertexCount(), c.vertices) << c.points.size() << " " << c.border;
    EXPECT_EQ(static_cast<int>(sea.GetTriangles().size()), c.triangles - (c.border > 0 ? 2 * static_cast<int>(c.points.size()) : 0));
  }
}

TEST_F(Liquids, SeaVerticesAreWhiteLiftedFadingOutwardsInWorldTextureUnits) {
  Liquid sea;
  sea.SetLevel(0.5f);
  Shape(sea, {{0, 0, 100}, {2048, 0, 100}, {0, 2048, 100}});
  const std::vector<LiquidVertex> vertices = sea.GetSurfaceVertices();
  ASSERT_EQ(vertices.size(), 21u);
  for (const LiquidVertex& v : vertices) {
    EXPECT_EQ(v.color[0], 255);
    EXPECT_EQ(v.color[1], 255);
    EXPECT_EQ(v.color[2], 255);
    EXPECT_FLOAT_EQ(v.position[2], 110.0f);
    EXPECT_FLOAT_EQ(v.texCoord[0], v.position[0] / 2048.0f);
    EXPECT_FLOAT_EQ(v.texCoord[1], v.position[1] / 2048.0f);
    EXPECT_EQ(v.normal[2], 1.0f);
    EXPECT_EQ(v.tangent[0], -1.0f);
    // Inside the outline full (level) alpha, the outer border ring alpha 0.
    const bool inside = v.position[0] >= -0.01f && v.position[1] >= -0.01f && v.position[0] + v.position[1] <= 2048.01f;
    EXPECT_EQ(v.color[3], inside ? 127 : 0) << v.position[0] << "," << v.position[1];
  }
  // The outer ring lies the border width away from each corner, pointing out of the filled area
  // whichever way the outline runs.
  for (bool reversed : {false, true}) {
    std::vector<eng::Vec3> points = {{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}, {0, 1000, 0}};
    if (reversed) std::reverse(points.begin(), points.end());
    Liquid square;
    Shape(square, points);
    int outer = 0;
    for (const LiquidVertex& v : square.GetSurfaceVertices()) {
      if (v.color[3] != 0) continue;
      ++outer;
      const float dx = std::min(std::abs(v.position[0]), std::abs(v.position[0] - 1000));
      const float dy = std::min(std::abs(v.position[1]), std::abs(v.position[1] - 1000));
      EXPECT_NEAR(std::hypot(dx, dy), 50.0f, 0.01f) << reversed;
      EXPECT_FALSE(v.position[0] > 0 && v.position[0] < 1000 && v.position[1] > 0 && v.position[1] < 1000) << reversed;
    }
    EXPECT_EQ(outer, 12) << reversed;  // three outer corners in each corner's two border triangles
  }
}

TEST_F(Liquids, RiverSectionsCountLanesAndRunTheTextureAlongTheLine) {
  for (float border : {0.0f, 40.0f}) {
    Liquid river;
    river.SetType(Liquid::kRiver);
    river.SetWidth(100.0f);
    river.SetBorderWidth(border);
    Shape(river, {{0, 0, 5}, {3000, 4000, 5}});
    EXPECT_FALSE(river.GetOutline().IsClosed());
    EXPECT_EQ(river.GetMesh()->GetPrimitiveCount(), border > 0 ? 8 : 4);
    const std::vector<LiquidVertex> vertices = river.GetSurfaceVertices();
    ASSERT_EQ(vertices.size(), border > 0 ? 24u : 12u);
    float lowV = 1e9f, highV = -1e9f, lowU = 1e9f, highU = -1e9f;
    for (const LiquidVertex& v : vertices) {
      lowV = std::min(lowV, v.texCoord[1]);
      highV = std::max(highV, v.texCoord[1]);
      lowU = std::min(lowU, v.texCoord[0]);
      highU = std::max(highU, v.texCoord[0]);
      EXPECT_FLOAT_EQ(v.position[2], 15.0f);
      EXPECT_NEAR(v.normal[2], 1.0f, 1e-6f);
      // Alpha 0 only on the outer edge of the border.
      const float across = std::abs(v.texCoord[0]) * 2048.0f;
      EXPECT_EQ(v.color[3], across > 100.5f ? 0 : 255) << across;
    }
    EXPECT_FLOAT_EQ(lowV, 0.0f);
    EXPECT_FLOAT_EQ(highV, 5000.0f / 2048.0f);
    EXPECT_FLOAT_EQ(highU, (100.0f + border) / 2048.0f);
    EXPECT_FLOAT_EQ(lowU, -(100.0f + border) / 2048.0f);
  }
  // Three points: two segments, v keeps running from the first into the second.
  Liquid river;
  river.SetType(Liquid::kRiver);
  Shape(river, {{0, 0, 0}, {1024, 0, 0}, {1024, 2048, 0}});
  float highV = 0.0f;
  for (const LiquidVertex& v : river.GetSurfaceVertices()) highV = std::max(highV, v.texCoord[1]);
  EXPECT_FLOAT_EQ(highV, 1.5f);
  EXPECT_EQ(river.GetMesh()->GetPrimitiveCount(), 16);
}

TEST_F(Liquids, LevelIsClampedAndScalesTheAlpha) {
  struct Case {
    float level;
    float stored;
    int alpha;
  };
  for (const Case& c : {Case{0.5f, 0.5f, 127}, Case{1.5f, 1.0f, 255}, Case{-0.2f, 0.0f, 0}, Case{1.0f, 1.0f, 255},
                        Case{0.25f, 0.25f, 63}}) {
    Liquid sea;
    sea.SetBorderWidth(0.0f);
    Shape(sea, Triangle());
    sea.SetLevel(c.level);
    EXPECT_EQ(sea.GetLevel(), c.stored) << c.level;
    const std::vector<LiquidVertex> vertices = sea.GetSurfaceVertices();
    ASSERT_EQ(vertices.size(), 3u);
    EXPECT_EQ(vertices[0].color[3], c.alpha) << c.level;
  }
}

TEST_F(Liquids, TypeOneOpensTheOutlineAndOtherValuesChangeNothing) {
  Liquid liquid;
  Shape(liquid, Triangle());
  EXPECT_EQ(liquid.GetMesh()->GetPrimitiveCount(), 7);
  liquid.SetType(Liquid::kRiver);
  EXPECT_FALSE(liquid.GetOutline().IsClosed());
  EXPECT_EQ(liquid.GetMesh()->GetPrimitiveCount(), 2 * 8);  // two segments with a border
  liquid.SetType(7);
  EXPECT_EQ(liquid.GetType(), 7);
  EXPECT_FALSE(liquid.GetOutline().IsClosed());
  EXPECT_EQ(liquid.GetMesh()->GetPrimitiveCount(), 16);
  liquid.SetType(Liquid::kSea);
  EXPECT_TRUE(liquid.GetOutline().IsClosed());
  EXPECT_EQ(liquid.GetMesh()->GetPrimitiveCount(), 7);
}

TEST_F(Liquids, PaintOrderStopsAtFiftyAndMinusFortyNine) {
  Liquid liquid;
  for (int i = 0; i < 60; ++i) liquid.IncreasePaintOrder();
  EXPECT_EQ(liquid.GetPaintOrder(), 50);
  EXPECT_EQ(liquid.GetMeshObject().GetOrder(), 128);
  EXPECT_EQ(liquid.GetMeshObject().GetSortKey(), 6549 - 50);
  for (int i = 0; i < 200; ++i) liquid.DecreasePaintOrder();
  EXPECT_EQ(liquid.GetPaintOrder(), -49);
  EXPECT_EQ(liquid.GetMeshObject().GetSortKey(), 6549 + 49);
}

// The debug drawing: the outline in dark blue, every edge of the filled sea's triangles in white.
TEST_F(Liquids, DebugDrawShowsTheOutlineAndTheSeaTriangles) {
  eng::GetLineQueue().Clear();
  Liquid sea;
  sea.SetBorderWidth(0.0f);
  Shape(sea, Square(0, 0, 1000));
  sea.DebugDraw();
  int outline = 0, edges = 0;
  for (const eng::QueuedLine& line : eng::GetLineQueue().GetLines()) {
    if (line.color == eng::Color{0, 0, 128, 255}) ++outline;
    if (line.color == eng::Color{255, 255, 255, 255}) ++edges;
  }
  EXPECT_EQ(outline, 4);    // closed: the closing edge too
  EXPECT_EQ(edges, 2 * 3);  // two triangles
  eng::GetLineQueue().Clear();
  Liquid river;
  river.SetType(Liquid::kRiver);
  Shape(river, {{0, 0, 0}, {500, 0, 0}, {500, 500, 0}});
  river.DebugDraw();
  EXPECT_EQ(eng::GetLineQueue().GetLines().size(), 2u);  // an open line, no sea triangles
  eng::GetLineQueue().Clear();
}

TEST_F(Liquids, ShaderSettingsAreClampedIntoTheAttributeText) {
  Liquid liquid;
  liquid.SetFlowSpeed(3.0f);
  liquid.SetTextureScale(25.0f);
  liquid.SetReflectionIntensity(-1.0f);
  liquid.SetFlowDirectionX(-4.0f);
  liquid.SetFlowDirectionY(0.5f);
  liquid.SetFullbright(true);
  EXPECT_EQ(liquid.GetShaderParameters(),
            BLString("gAttribs=1.00000000,20.0000,0.0000; gAttribs2=-1.00000000,0.5000,0.0000;"));
  // Names that leave their folder are refused and the old one kept.
  for (const char* bad : {"../x.dds", "a/../../x.dds", "/etc/x.dds", "c:x.dds", "base:x.dds"}) {
    EXPECT_FALSE(liquid.SetBaseTexture(BLString(bad))) << bad;
    EXPECT_FALSE(liquid.SetCubeMap(BLString(bad))) << bad;
  }
  EXPECT_EQ(liquid.mBaseTexture, BLString("liquid6.dds"));
  EXPECT_TRUE(Printed("leaves its folder"));
  EXPECT_TRUE(liquid.SetNormalMap(BLString("sub/n.dds")));
  EXPECT_EQ(liquid.mNormalMap, BLString("sub/n.dds"));
  liquid.SetEffectName(BLString());
  EXPECT_EQ(liquid.mEffectName, BLString("water_forward_default"));
}

// ---------------------------------------------------------------------------------------------
// Activity, visibility and the grid

TEST_F(Liquids, ADeactivatedLiquidStaysOutOfTheGridUntilActivatedWithItsChanges) {
  Liquid sea;
  Shape(sea, Square(0, 0, 1000));
  EXPECT_TRUE(InGrid(sea));
  EXPECT_NE(sea.GetMeshObject().GetVisibleBitmask(), 0u);
  sea.SetActive(false);
  EXPECT_TRUE(sea.IsHidden());
  EXPECT_FALSE(InGrid(sea));
  EXPECT_EQ(sea.GetMeshObject().GetVisibleBitmask(), 0u);
  sea.SetLevel(0.5f);
  sea.SetWidth(300.0f);
  sea.SetBorderWidth(0.0f);
  EXPECT_FALSE(InGrid(sea));
  EXPECT_EQ(sea.GetMeshObject().GetVisibleBitmask(), 0u);
  EXPECT_EQ(sea.GetMesh()->GetPrimitiveCount(), 10);  // the old surface, not rebuilt
  sea.SetActive(true);
  EXPECT_FALSE(sea.IsHidden());
  EXPECT_TRUE(InGrid(sea));
  EXPECT_EQ(sea.GetMesh()->GetPrimitiveCount(), 2);
  EXPECT_EQ(sea.GetSurfaceVertices()[0].color[3], 127);
  EXPECT_EQ(sea.GetMeshObject().GetVisibleBitmask(), 1u);  // no deferred renderer here
  // Hidden and shown again.
  sea.Hide();
  EXPECT_FALSE(InGrid(sea));
  EXPECT_EQ(sea.GetMeshObject().GetVisibleBitmask(), 0u);
  sea.SetLevel(0.8f);  // a hidden liquid's rebuild stays out of the grid
  EXPECT_FALSE(InGrid(sea));
  sea.SetVisible(true);
  EXPECT_TRUE(InGrid(sea));
  // Fewer than three points take the sea out of the grid; the box goes with the surface.
  Shape(sea, {{0, 0, 0}, {100, 0, 0}});
  EXPECT_FALSE(InGrid(sea));
  EXPECT_EQ(sea.GetMesh()->GetVertexCount(), 0);
  EXPECT_TRUE(sea.IsBoxEmpty());
  sea.Hide();
  sea.Show();
  EXPECT_FALSE(InGrid(sea));
  // A river needs two.
  Liquid river;
  river.SetType(Liquid::kRiver);
  Shape(river, {{0, 0, 0}});
  EXPECT_FALSE(InGrid(river));
  Shape(river, {{0, 0, 0}, {500, 0, 0}});
  EXPECT_TRUE(InGrid(river));
}

// In the editor a changed surface puts the objects standing around its old and new box on the
// ground again (a hidden object keeps the placement pending, which shows it was asked).
TEST_F(Liquids, InTheEditorARebuildPlacesTheObjectsAroundAgain) {
  auto standing = [](float x, float y) {
    auto object = std::make_unique<EGenericObject>(AK_OBJECT);
    object->SetBox({x, y, 0}, {x + 40, y + 40, 100});
    object->mHidden = true;
    Grid().AddObject(object.get());
    return object;
  };
  auto nearOld = standing(100, 100);
  auto nearNew = standing(2400, 100);
  auto far = standing(9000, 9000);
  Liquid sea;
  Shape(sea, Square(0, 0, 1000));
  EXPECT_FALSE(nearOld->mPlacementPending);  // not in the editor
  editor_.exists = true;
  Shape(sea, Square(1500, 0, 1000));
  EXPECT_TRUE(nearOld->mPlacementPending);
  EXPECT_TRUE(nearNew->mPlacementPending);
  EXPECT_FALSE(far->mPlacementPending);
  for (auto* object : {nearOld.get(), nearNew.get(), far.get()}) Grid().RemoveObject(object, true);
}

TEST_F(Liquids, ContainsPointsOfTheSeaOutlineAndNearTheRiverLine) {
  Liquid sea;
  Shape(sea, Square(0, 0, 1000));
  struct Case {
    float x, y;
    bool inSea, inRiver;
  };
  Liquid river;
  river.SetType(Liquid::kRiver);
  river.SetWidth(100.0f);
  Shape(river, {{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}});
  const Case cases[] = {
      {500, 500, true, false},   // inside the square, far from the line
      {500, 150, true, true},    // 150 from the first segment: within 100 + 64
      {500, 170, true, false},   // just beyond
      {500, -160, false, true},  // the other side
      {1150, 500, false, true},  // beside the second segment
      {1200, 1200, false, false},
      {-2000, 0, false, false},
      {-100, -100, false, true},  // near the first point
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sea.ContainsPoint2D(c.x, c.y), c.inSea) << c.x << "," << c.y;
    EXPECT_EQ(river.ContainsPoint2D(c.x, c.y), c.inRiver) << c.x << "," << c.y;
    EXPECT_EQ(river.AreaContains(c.x, c.y), c.inRiver);
  }
}

// The scene grid asks a row of corners at a time: every answer is the point's own, for outlines
// on a coarse lattice (points on the rows, edges along them, points repeated and points at the
// same distance from a corner, where the first in outline order is the nearest) and for points
// that are not numbers.
TEST_F(Liquids, RowAnswersAreThoseOfEachPoint) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> lattice(-8, 8);
  const float nan = std::nanf("");
  int inside = 0, outside = 0;
  for (int shape = 0; shape < 40; ++shape) {
    std::vector<eng::Vec3> points;
    const int count = 3 + shape % 9;
    for (int k = 0; k < count; ++k)
      points.push_back({100.0f * lattice(random), 100.0f * lattice(random), 10.0f * (lattice(random) % 3)});
    if (shape % 4 == 0) points.push_back(points[0]);      // a repeated point
    if (shape % 5 == 0) points.push_back({-points[1].x, points[1].y, points[1].z});  // a mirrored one
    for (const int32_t type : {Liquid::kSea, Liquid::kRiver}) {
      SCOPED_TRACE(testing::Message() << "shape " << shape << " type " << type);
      Liquid liquid;
      liquid.SetType(type);
      liquid.SetWidth(type == Liquid::kRiver ? 20.0f : 100.0f);
      Shape(liquid, points);
      std::vector<float> xs;
      for (int k = -20; k <= 20; ++k) xs.push_back(50.0f * k);
      xs.push_back(nan);
      xs.push_back(0.5f);
      for (int row = -18; row <= 18; ++row) {
        const float y = 50.0f * row + (row % 7 == 0 ? 0.25f : 0.0f);
        std::vector<uint8_t> answers;
        liquid.AreaContainsRow(y, xs, answers);
        ASSERT_EQ(answers.size(), xs.size());
        for (size_t k = 0; k < xs.size(); ++k) {
          const bool want = liquid.ContainsPoint2D(xs[k], y);
          ASSERT_EQ(answers[k] != 0, want) << "x " << xs[k] << " y " << y;
          (want ? inside : outside) += 1;
        }
      }
    }
  }
  // Both answers are common.
  EXPECT_GT(inside, 5000);
  EXPECT_GT(outside, 5000);
  // A row below a point that is not a number: the river's own test answers.
  Liquid river;
  river.SetType(Liquid::kRiver);
  Shape(river, {{0, 0, 0}, {1000, 0, nan}, {1000, 1000, 0}});
  std::vector<uint8_t> answers;
  const std::vector<float> xs = {0.0f, 500.0f, 2000.0f};
  river.AreaContainsRow(0.0f, xs, answers);
  for (size_t k = 0; k < xs.size(); ++k) EXPECT_EQ(answers[k] != 0, river.ContainsPoint2D(xs[k], 0.0f)) << xs[k];
}

TEST_F(Liquids, UpdateHeightRaisesTheGridGroundInsideTheWater) {
  // The lattice point at (640, 640) and one 20 cells further out.
  const int i = SceneGrid::CellIndex(640.0f);
  const float x = 640.0f;
  const float outside = x + 20.0f * SceneGrid::kCellSize;
  // Without a ray caster the traced ground lies at 0.
  Grid().UpdateVertices(i, i, i + 20, i + 20);
  const float before = Grid().GetVertex(i, i).terrainHeight;
  ASSERT_EQ(before, 0.0f);
  Liquid sea;
  sea.SetUpdateHeight(false);
  Shape(sea, {{0, 0, 20}, {2000, 0, 40}, {2000, 2000, 30}, {0, 2000, 20}});
  ASSERT_TRUE(sea.ContainsPoint2D(x, x));
  EXPECT_EQ(Grid().GetVertex(i, i).terrainHeight, before);
  sea.SetUpdateHeight(true);
  EXPECT_FLOAT_EQ(Grid().GetVertex(i, i).terrainHeight, 50.0f);  // the highest point + 10
  // A new level keeps the place in the grid and its raise.
  sea.SetLevel(0.3f);
  EXPECT_TRUE(InGrid(sea));
  EXPECT_FLOAT_EQ(Grid().GetVertex(i, i).terrainHeight, 50.0f);
  EXPECT_EQ(Grid().GetVertex(i + 20, i + 20).terrainHeight, before) << outside;
  sea.SetActive(false);
  EXPECT_FLOAT_EQ(Grid().GetVertex(i, i).terrainHeight, before);
}

TEST_F(Liquids, RenderAdvancesTimeAtGameSpeedAndSkipsLiquidsOutOfView) {
  Liquid sea;
  Shape(sea, Square(0, 0, 1000));
  application_.frameTime = 0.5f;
  session_.speed = 2.0f;
  sea.Render();
  EXPECT_FLOAT_EQ(sea.GetTime(), 1.0f);
  EXPECT_TRUE(sea.UpdateCamera());
  // Without a deferred renderer nothing is collected and the main view's bit stays.
  EXPECT_FALSE(sea.Render());
  EXPECT_EQ(sea.GetMeshObject().GetVisibleBitmask(), 1u);
  EXPECT_FLOAT_EQ(sea.GetTime(), 2.0f);
  sea.Hide();
  sea.Render();
  EXPECT_FLOAT_EQ(sea.GetTime(), 3.0f);  // time runs on while hidden
  EXPECT_EQ(sea.GetMeshObject().GetVisibleBitmask(), 0u);
}

// The game's own technique file, read headless: the technique is made without programs and
// keeps the parameters the liquid passes.
TEST_F(Liquids, PassTheirSettingsTimeAndCameraToTheLiquidTechnique) {
  const auto text = testsupport::ReadFileBytes(ZUN_SOURCE_MEDIA "shaders/liquid.shaderlib");
  ASSERT_TRUE(text.has_value());
  auto library = std::make_unique<eng::ShaderLibrary>();
  std::string error;
  ASSERT_TRUE(library->Parse("shaders/liquid", "shaders/", std::string(text->begin(), text->end()), error)) << error;
  eng::ShaderLibrary* added = eng::Techniques().AddLibrary(std::move(library));
  {
    Liquid sea;
    ASSERT_NE(sea.GetTechnique(), nullptr);
    EXPECT_EQ(sea.GetMesh()->GetDefaultTechnique(), sea.GetTechnique());
    sea.SetFlowSpeed(0.5f);
    sea.SetFullbright(true);
    const eng::TechniqueParams* params = &sea.GetTechnique()->GetPass(0).GetParams();
    EXPECT_EQ(params->GetNumbers("gAttribs"), (std::vector<float>{0.5f, 1.0f, 0.55f}));
    EXPECT_EQ(params->GetNumbers("gAttribs2"), (std::vector<float>{1.0f, 1.0f, 0.0f}));
    application_.frameTime = 0.25f;
    application_.camera = {100, 200, 300};
    Shape(sea, Square(0, 0, 500));
    sea.Render();
    EXPECT_TRUE(sea.UpdateCamera());
    params = &sea.GetTechnique()->GetPass(0).GetParams();
    EXPECT_EQ(params->GetNumbers("gTime"), (std::vector<float>{0.25f}));
    EXPECT_EQ(params->GetNumbers("gCamWorldPos"), (std::vector<float>{100, 200, 300, 0}));
    // A new level keeps the technique (and what was passed to it); a new setting makes it again.
    const std::shared_ptr<eng::Technique> made = sea.GetTechnique();
    sea.SetLevel(0.4f);
    EXPECT_EQ(sea.GetTechnique(), made);
    sea.SetFlowSpeed(0.6f);
    EXPECT_NE(sea.GetTechnique(), made);
    EXPECT_EQ(sea.GetMesh()->GetDefaultTechnique(), sea.GetTechnique());
  }
  eng::Techniques().ReleaseLibrary(added);
}

// ---------------------------------------------------------------------------------------------
// Stored forms

// Writes a liquid record of any version the way the writer of that version did.
void WriteLegacy(BLFile* file, uint32_t version, Liquid& source) {
  ASSERT_TRUE(source.Actor::WriteToStream(file));
  ASSERT_TRUE(WriteStreamUInt32(file, version));
  Polygon outline;
  outline.mRecordUndo = false;
  outline.CopyFrom(source.GetOutline());
  outline.mClosed = source.GetOutline().IsClosed();
  ASSERT_TRUE(outline.WriteToStream(file));
  auto f = [&](float v) { ASSERT_TRUE(WriteStreamBytes(file, &v, 4)); };
  auto b = [&](bool v) {
    const uint8_t byte = v ? 1 : 0;
    ASSERT_TRUE(WriteStreamBytes(file, &byte, 1));
  };
  if (version >= 257) {
    f(source.mWidth);
    f(source.mBorderWidth);
    ASSERT_TRUE(WriteStreamUInt32(file, static_cast<uint32_t>(source.mType)));
  }
  if (version >= 258) {
    ASSERT_TRUE(WriteStreamString(file, source.mEffectName));
  }
  if (version >= 259) b(source.mActive);
  if (version >= 260) {
    ASSERT_TRUE(WriteStreamInt32(file, source.mSpareValue));
  }
  if (version >= 261) b(source.mUpdateHeight);
  if (version >= 262) {
    ASSERT_TRUE(WriteStreamString(file, BLString("propset")));
  }
  if (version >= 263) {
    f(source.mFlowSpeed);
    f(source.mTextureScale);
    f(source.mSkyboxReflection);
    ASSERT_TRUE(WriteStreamString(file, source.mBaseTexture));
    ASSERT_TRUE(WriteStreamString(file, source.mNormalMap));
    ASSERT_TRUE(WriteStreamString(file, source.mCubeMap));
  }
  if (version >= 264) f(source.mLevel);
  if (version >= 265) {
    ASSERT_TRUE(WriteStreamInt32(file, source.mPaintOrder));
  }
  if (version >= 272) {
    f(source.mFlowDirectionX);
    f(source.mFlowDirectionY);
  }
  if (version >= 273) b(source.mFullbright);
}

class LiquidRecords : public Liquids {
 protected:
  // A river with every setting off its default.
  static void Fill(Liquid& liquid) {
    liquid.SetId(7);
    liquid.SetType(Liquid::kRiver);
    Shape(liquid, {{0, 0, 5}, {1000, 0, 5}, {1000, 900, 8}});
    liquid.SetWidth(210.0f);
    liquid.SetBorderWidth(30.0f);
    liquid.mEffectName = BLString("water_custom");
    liquid.mSpareValue = 9;
    liquid.SetUpdateHeight(false);
    liquid.SetFlowSpeed(0.5f);
    liquid.SetTextureScale(3.0f);
    liquid.SetReflectionIntensity(0.25f);
    ASSERT_TRUE(liquid.SetBaseTexture(BLString("mud.dds")));
    ASSERT_TRUE(liquid.SetNormalMap(BLString("ripple.dds")));
    ASSERT_TRUE(liquid.SetCubeMap(BLString("dusk.dds")));
    liquid.SetLevel(0.75f);
    liquid.IncreasePaintOrder();
    liquid.IncreasePaintOrder();
    liquid.SetFlowDirectionX(-0.5f);
    liquid.SetFlowDirectionY(0.25f);
    liquid.SetFullbright(true);
    liquid.SetLiquidFactor(0.3f);
  }
  bool WriteVersion(uint32_t version, Liquid& source, const std::string& name) {
    BLFile* file = BLFileSystem::Open(Name(name).GetText(), BLFM_WRITE, false);
    if (file == nullptr) return false;
    WriteLegacy(file, version, source);
    BLFileSystem::Close(file);
    return !::testing::Test::HasFatalFailure();
  }
};

TEST_F(LiquidRecords, CurrentVersionRoundTripsByteForByte) {
  Liquid source;
  Fill(source);
  ASSERT_TRUE(Write(source, "liquid.bin"));
  const std::string bytes = FileBytes("liquid.bin");
  uint32_t version = 0;
  // The version word follows the actor record.
  BLFile* file = BLFileSystem::Open(Name("liquid.bin").GetText(), BLFM_READ, false);
  ASSERT_NE(file, nullptr);
  Actor actor(AK_LIQUID);
  ASSERT_TRUE(actor.ReadFromStream(file));
  ASSERT_TRUE(ReadStreamUInt32(file, version));
  BLFileSystem::Close(file);
  EXPECT_EQ(version, 273u);
  // The legacy writer of version 273 is the same bytes.
  ASSERT_TRUE(WriteVersion(273, source, "legacy.bin"));
  EXPECT_EQ(FileBytes("legacy.bin"), bytes);

  editor_.exists = true;
  Liquid copy;
  ASSERT_TRUE(Read(copy, "liquid.bin"));
  EXPECT_EQ(editor_.read, std::vector<Actor*>{&copy});
  ASSERT_TRUE(Write(copy, "again.bin"));
  EXPECT_EQ(FileBytes("again.bin"), bytes);
  EXPECT_EQ(copy.GetType(), Liquid::kRiver);
  EXPECT_FALSE(copy.GetOutline().IsClosed());
  EXPECT_EQ(copy.GetOutline().GetPointCount(), 3);
  EXPECT_EQ(copy.mEffectName, BLString("water_custom"));
  EXPECT_EQ(copy.mCubeMap, BLString("dusk.dds"));
  EXPECT_EQ(copy.GetPaintOrder(), 2);
  EXPECT_TRUE(copy.mFullbright);
  // The surface was built from what was read.
  EXPECT_EQ(copy.GetMesh()->GetPrimitiveCount(), 16);
  EXPECT_EQ(copy.GetSurfaceVertices()[1].color[3], 191);
}

TEST_F(LiquidRecords, OlderVersionsTakeDefaultsForWhatTheyLack) {
  Liquid source;
  Fill(source);
  // Version 256: nothing beyond the outline; defaults and an empty effect name.
  ASSERT_TRUE(WriteVersion(256, source, "v256.bin"));
  Liquid old;
  ASSERT_TRUE(Read(old, "v256.bin"));
  EXPECT_EQ(old.GetWidth(), 150.0f);
  EXPECT_EQ(old.GetBorderWidth(), 50.0f);
  EXPECT_EQ(old.GetType(), Liquid::kSea);
  EXPECT_TRUE(old.GetOutline().IsClosed());
  EXPECT_TRUE(old.IsActive());
  EXPECT_EQ(old.mEffectName, BLString());
  EXPECT_EQ(old.mBaseTexture, BLString("liquid6.dds"));
  EXPECT_EQ(old.GetLevel(), 1.0f);
  EXPECT_EQ(old.GetMesh()->GetPrimitiveCount(), 1 + 6);  // a sea of the three points

  // Versions 266 to 271 carry what 265 carries.
  ASSERT_TRUE(WriteVersion(265, source, "v265.bin"));
  const std::string as265 = [&] {
    Liquid l;
    EXPECT_TRUE(Read(l, "v265.bin"));
    EXPECT_TRUE(Write(l, "v265-out.bin"));
    EXPECT_EQ(l.GetLevel(), 0.75f);
    EXPECT_EQ(l.GetPaintOrder(), 2);
    EXPECT_EQ(l.mFlowDirectionX, 1.0f);  // brought by 272
    EXPECT_FALSE(l.mFullbright);         // brought by 273
    return FileBytes("v265-out.bin");
  }();
  for (uint32_t version = 266; version <= 271; ++version) {
    const std::string name = "v" + std::to_string(version) + ".bin";
    ASSERT_TRUE(WriteVersion(version, source, name));
    Liquid l;
    ASSERT_TRUE(Read(l, name)) << version;
    ASSERT_TRUE(Write(l, name + ".out"));
    EXPECT_EQ(FileBytes(name + ".out"), as265) << version;
  }
}

TEST_F(LiquidRecords, NewerCutAndDamagedRecordsAreRefusedAndChangeNothing) {
  Liquid source;
  Fill(source);
  ASSERT_TRUE(WriteVersion(274, source, "v274.bin"));
  Liquid target;
  EXPECT_FALSE(Read(target, "v274.bin"));
  EXPECT_TRUE(Printed("newer than this program reads"));
  EXPECT_EQ(target.GetOutline().GetPointCount(), 0);

  ASSERT_TRUE(Write(source, "whole.bin"));
  const std::string whole = FileBytes("whole.bin");
  for (size_t cut : {whole.size() - 1, whole.size() - 9, whole.size() / 2, size_t{90}}) {
    Store("cut.bin", whole.substr(0, cut));
    Liquid l;
    EXPECT_FALSE(Read(l, "cut.bin")) << cut;
    EXPECT_EQ(l.GetOutline().GetPointCount(), 0) << cut;
    EXPECT_EQ(l.GetWidth(), 150.0f) << cut;
  }

  // A width that is not a number, and texture names that leave their folder.
  Liquid bad;
  Fill(bad);
  bad.mWidth = std::nanf("");
  ASSERT_TRUE(WriteVersion(273, bad, "nan.bin"));
  Liquid l;
  EXPECT_FALSE(Read(l, "nan.bin"));
  for (const char* name : {"../../../etc/passwd", "c:/x.dds", "base:x.dds"}) {
    Liquid escape;
    Fill(escape);
    escape.mCubeMap = BLString(name);
    ASSERT_TRUE(WriteVersion(273, escape, "escape.bin"));
    Liquid r;
    EXPECT_FALSE(Read(r, "escape.bin")) << name;
    EXPECT_EQ(r.mCubeMap, BLString("___japan_sky.dds")) << name;
  }
  // An oversized name fails too.
  Liquid longName;
  Fill(longName);
  longName.mEffectName = BLString(std::string(2000, 'w').c_str());
  ASSERT_TRUE(WriteVersion(273, longName, "long.bin"));
  EXPECT_FALSE(Read(l, "long.bin"));
}

// A map may ask for an outline of up to a million points: beyond the liquid's cap the record is
// refused before any surface is built, and at the cap a sea and a river are built in bounded
// work (the outline is walked once, and the triangulation gives up on an outline it cannot cut).
TEST_F(LiquidRecords, OutlinesBeyondTheCapAreRefusedAndAtTheCapBuilt) {
  const struct {
    const char* name;
    int points;
    int32_t type;
    bool read;
  } cases[] = {
      {"sea of 2^20 points", 1 << 20, Liquid::kSea, false},
      {"sea at the cap", kLiquidMaxOutlinePoints, Liquid::kSea, true},
      {"river at the cap", kLiquidMaxOutlinePoints, Liquid::kRiver, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Liquid source;
    Fill(source);
    source.SetType(c.type);
    Polygon outline;
    outline.mRecordUndo = false;
    for (int i = 0; i < c.points; ++i) {
      const double angle = 6.283185307179586 * i / c.points;
      outline.AddPoint(static_cast<float>(1.5e4 * std::cos(angle)), static_cast<float>(1.5e4 * std::sin(angle)), 0.0f,
                       false);
    }
    source.SetOutline(outline, false);
    ASSERT_TRUE(WriteVersion(273, source, "outline.bin"));
    Liquid target;
    EXPECT_EQ(Read(target, "outline.bin"), c.read);
    EXPECT_EQ(target.GetOutline().GetPointCount(), c.read ? c.points : 0);
    if (!c.read) {
      EXPECT_TRUE(Printed("more than"));
    }
  }
}

TEST_F(LiquidRecords, ArchiveRoundTripsAndGatesFullbrightAt289) {
  Liquid source;
  Fill(source);
  auto in = ArchiveOf([&](BLArchive& out) { ASSERT_TRUE(source.SerializeTo(out)); });
  Liquid copy;
  ASSERT_TRUE(copy.SerializeFrom(*in));
  EXPECT_EQ(copy.GetType(), Liquid::kRiver);
  EXPECT_FALSE(copy.GetOutline().IsClosed());
  EXPECT_EQ(copy.GetOutline().GetPointCount(), 3);
  EXPECT_EQ(copy.mLiquidFactor, 0.3f);
  EXPECT_TRUE(copy.mFullbright);
  EXPECT_EQ(copy.GetShaderParameters(), source.GetShaderParameters());
  EXPECT_EQ(copy.GetTime(), 0.0f);
  EXPECT_EQ(copy.GetMesh()->GetPrimitiveCount(), 16);

  // An archive older than 289 has no fullbright flag: the rest still lines up.
  struct Gate {
    int32_t version;
    bool fullbright;
  };
  for (const Gate& g : {Gate{288, false}, Gate{289, true}}) {
    auto old = ArchiveOf([&](BLArchive& out) {
      out.SetVersion(g.version);
      ASSERT_TRUE(source.SerializeTo(out));
      // Write as an archive of that version would: without the flag before 289.
    });
    if (g.version < 289) {
      // Build the older layout by hand: the same values without the flag.
      old = ArchiveOf([&](BLArchive& out) {
        Actor actor(AK_LIQUID, source.GetId());
        ASSERT_TRUE(actor.SerializeTo(out));
        Polygon outline;
        outline.mRecordUndo = false;
        outline.CopyFrom(source.GetOutline());
        outline.mClosed = false;
        ASSERT_TRUE(outline.SerializeTo(out));
        out.WriteFloat(source.mWidth);
        out.WriteFloat(source.mBorderWidth);
        out.WriteInt32(source.mType);
        out.WriteString(source.mEffectName);
        out.WriteBool(source.mActive);
        out.WriteInt32(source.mSpareValue);
        out.WriteBool(source.mUpdateHeight);
        for (float v : {source.mLevel, source.mFlowSpeed, source.mFlowDirectionX, source.mFlowDirectionY,
                        source.mTextureScale, source.mSkyboxReflection, source.mLiquidFactor})
          out.WriteFloat(v);
        out.WriteInt32(source.mPaintOrder);
        for (const BLString* s : {&source.mBaseTexture, &source.mNormalMap, &source.mCubeMap, &source.mBaseTextureFolder,
                                  &source.mNormalMapFolder, &source.mCubeMapFolder})
          out.WriteString(*s);
      });
    }
    old->SetVersion(g.version);
    Liquid l;
    ASSERT_TRUE(l.SerializeFrom(*old)) << g.version;
    EXPECT_EQ(l.mFullbright, g.fullbright) << g.version;
    EXPECT_EQ(l.mCubeMap, BLString("dusk.dds")) << g.version;
    EXPECT_EQ(l.mPaintOrder, 2) << g.version;
  }

  // A shadow copy is not rebuilt.
  auto again = ArchiveOf([&](BLArchive& out) { ASSERT_TRUE(source.SerializeTo(out)); });
  Liquid shadow;
  shadow.MarkAsNetShadow();
  ASSERT_TRUE(shadow.SerializeFrom(*again));
  EXPECT_EQ(shadow.GetMesh()->GetVertexCount(), 0);
  EXPECT_FALSE(InGrid(shadow));

  // A folder other than the fixed one, and a cut archive, fail.
  Liquid moved;
  Fill(moved);
  moved.mCubeMapFolder = BLString("save:");
  auto elsewhere = ArchiveOf([&](BLArchive& out) { ASSERT_TRUE(moved.SerializeTo(out)); });
  Liquid refused;
  EXPECT_FALSE(refused.SerializeFrom(*elsewhere));
  EXPECT_EQ(refused.GetOutline().GetPointCount(), 0);
}

}  // namespace
