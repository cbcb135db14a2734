// Light geometry: corona, fake light and lit polygon vertices, the batcher's interface, and
// the batcher's per-frame fill.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "light_fixture.h"

namespace {

using lighttest::LightScene;

// Takes just the position of a vertex, so the tests can compare and subtract corners without
// texture coordinates or colour.
eng::Vec3 At(const LightVertex& v) { return {v.x, v.y, v.z}; }

// Adds a midnight clock and room for 64 vertices to the shared scene. The largest single fill in
// these tests is 18 vertices, for the polygon of eight points; a test with a bigger shape needs a
// bigger buffer, as the fill gets a bare pointer without a size.
class LightGeometry : public LightScene {
 protected:
  void SetUp() override {
    // The base must run first: it installs the light context and sets the clock to noon, which the
    // next line then replaces.
    LightScene::SetUp();
    SetClock(0, 0, 0);  // night level 255, day level 81
  }
  std::vector<LightVertex> buffer = std::vector<LightVertex>(64);
};

TEST_F(LightGeometry, CoronaFacesTheCameraAndKeepsItsScreenSize) {
  PrototypeLight description;
  description.offset = {0.0f, 0.0f, 30.0f, 1.0f};
  ELight light(&owner, &description);
  light.SetPosition({1000.0f, 0.0f, 0.0f, 1.0f});
  light.Update();
  ASSERT_FLOAT_EQ(light.GetCoronaVisibility(), 1.0f);
  const eng::Vec3 center{1000.0f, 0.0f, 30.0f};
  float lastSize = 0.0f;
  // Each distance is twice the one before, so a corona that grows in step with distance doubles
  // its size and covers the same part of the screen.
  for (float distance : {1000.0f, 2000.0f, 4000.0f}) {
    context.cameraPosition = {1000.0f - distance, 0.0f, 0.0f};
    int primitives = 0;
    ASSERT_EQ(light.FillGeometry(buffer.data(), LPK_CORONA, -1, primitives), 6);
    EXPECT_EQ(primitives, 2);
    // The quad lies across the view (the camera looks along +x): no x extent.
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(buffer[k].x, center.x, 1e-2f);
    const float size = (At(buffer[0]) - At(buffer[1])).Length();
    // The corona size of 128 acts as a half width, hence the factor 2: at distance 1000 the edge
    // is 102.4 units, at 4000 it is 409.6. The 30 units of lift do not count as distance; the
    // straight line to the centre would give about 102.45, outside the tolerance.
    EXPECT_NEAR(size, 2.0f * 128.0f * distance * 0.0004f, 1e-2f);
    if (lastSize > 0.0f) {
      EXPECT_NEAR(size / lastSize, 2.0f, 1e-3f);
    }
    lastSize = size;
    // Triangles (0,0) (1,0) (0,1) and (1,1) (0,1) (1,0), white at the light's alpha.
    EXPECT_EQ(buffer[0].u, 0.0f);
    EXPECT_EQ(buffer[1].u, 1.0f);
    EXPECT_EQ(buffer[2].v, 1.0f);
    // With coordinates from 0 to 1, a sum of 2 is possible just at the corner (1,1).
    EXPECT_EQ(buffer[3].u + buffer[3].v, 2.0f);
    EXPECT_EQ(At(buffer[4]), At(buffer[2]));
    EXPECT_EQ(At(buffer[5]), At(buffer[1]));
    EXPECT_EQ(buffer[0].r, 255);
    EXPECT_EQ(buffer[0].a, 255);
  }
  EXPECT_GT(light.GetCoronaRadius(), 30.0f);
  // A corona that is not seen collapses to its centre.
  light.SetCoronaShown(false);
  int primitives = 0;
  // A hidden corona still yields six vertices, all at one point, so the count does not depend on
  // whether it is seen.
  ASSERT_EQ(light.FillGeometry(buffer.data(), LPK_CORONA, -1, primitives), 6);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(At(buffer[k]), center);
  // The radius is measured from the light's position, not from the corona's centre. With the quad
  // collapsed, what remains is the offset of 30.
  EXPECT_FLOAT_EQ(light.GetCoronaRadius(), 30.0f);
}

TEST_F(LightGeometry, CoronaHiddenWhenOccludedOrOutsideTheView) {
  PrototypeLight description;
  ELight light(&owner, &description);
  light.SetPosition({500.0f, 0.0f, 0.0f, 1.0f});
  bool hidden = true;
  // The callback reads the flag by reference, so changing hidden takes effect at the next Update
  // without installing a new callback.
  context.isOccluded = [&](const ELight&, const eng::Vec3&) { return hidden; };
  light.Update();
  EXPECT_TRUE(light.WasOccluded());
  EXPECT_FLOAT_EQ(light.GetCoronaVisibility(), 0.0f);
  hidden = false;
  light.Update();
  EXPECT_FLOAT_EQ(light.GetCoronaVisibility(), 1.0f);
  context.hasView = true;
  context.view.SetPerspective({0, 0, 0}, eng::Mat3{}, 90.0f, 60.0f, 10.0f, 10000.0f);
  light.Update();
  EXPECT_FLOAT_EQ(light.GetCoronaVisibility(), 1.0f);
  EXPECT_TRUE(light.IsVisible());
  // The distance of 5000 is within the far limit of 10000, so it is the direction that rules the
  // light out, not the range.
  light.SetPosition({-5000.0f, 0.0f, 0.0f, 1.0f});  // behind the camera
  light.Update();
  EXPECT_FLOAT_EQ(light.GetCoronaVisibility(), 0.0f);
  EXPECT_FALSE(light.IsVisible());
}

TEST_F(LightGeometry, FakeLightQuad) {
  PrototypeLight description;
  description.billboard = false;
  description.color = 0xFF8040FFu;
  ELight light(&owner, &description);
  light.SetPosition({100.0f, 200.0f, 0.0f, 1.0f});
  light.Update();
  int primitives = 0;
  ASSERT_EQ(light.FillGeometry(buffer.data(), LPK_FAKELIGHT, -1, primitives), 6);
  EXPECT_EQ(primitives, 2);
  // The bounds start far outside any real corner, so the first vertex sets them. The default
  // corners of -100 to 100 around (100, 200) then give x from 0 to 200 and y from 100 to 300.
  eng::Vec3 low{1e9f, 1e9f, 1e9f}, high{-1e9f, -1e9f, -1e9f};
  for (int k = 0; k < 6; ++k) {
    low = {std::min(low.x, buffer[k].x), std::min(low.y, buffer[k].y), std::min(low.z, buffer[k].z)};
    high = {std::max(high.x, buffer[k].x), std::max(high.y, buffer[k].y), std::max(high.z, buffer[k].z)};
  }
  EXPECT_EQ(low, (eng::Vec3{0.0f, 100.0f, 0.0f}));
  EXPECT_EQ(high, (eng::Vec3{200.0f, 300.0f, 0.0f}));
  // c1 (0,0), c0 (1,0), c2 (0,1), c2, c0, c3 (1,1).
  EXPECT_EQ(At(buffer[0]), (eng::Vec3{200.0f, 100.0f, 0.0f}));
  EXPECT_EQ(At(buffer[1]), (eng::Vec3{0.0f, 100.0f, 0.0f}));
  EXPECT_EQ(At(buffer[5]), (eng::Vec3{0.0f, 300.0f, 0.0f}));
  EXPECT_EQ(buffer[5].u + buffer[5].v, 2.0f);
  // Colour at the night level (255) with full alpha; by day the lamp dims to the night level.
  EXPECT_EQ(buffer[0].r, 0x80);
  EXPECT_EQ(buffer[0].g, 0x40);
  EXPECT_EQ(buffer[0].b, 0xFF);
  EXPECT_EQ(buffer[0].a, 255);
  // The distance from the centre to a corner, the square root of 100² + 100².
  EXPECT_NEAR(light.GetFakeLightRadius(), 141.42f, 0.01f);
  SetClock(12, 0, 0);  // night level 51
  // There is no Update after the clock change: the fill takes the level at the time of the call.
  // Red 128 at level 51 becomes 128 * 51 / 255, which is 25 in whole numbers.
  light.FillGeometry(buffer.data(), LPK_FAKELIGHT, -1, primitives);
  EXPECT_EQ(buffer[0].r, 0x80 * 51 / 255);
  EXPECT_EQ(buffer[0].b, 51);
  // The owner's offset lifts the quad.
  light.SetFakeLightOffset({0.0f, 0.0f, 50.0f, 1.0f});
  light.FillGeometry(buffer.data(), LPK_FAKELIGHT, -1, primitives);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(buffer[k].z, 50.0f);
}

TEST_F(LightGeometry, BillboardFakeLightFacesTheCameraFromEverySide) {
  PrototypeLight description;  // billboard by default
  ELight light(&owner, &description);
  light.SetPosition({0.0f, 0.0f, 0.0f, 1.0f});
  light.SetFakeLightOffset({0.0f, 0.0f, 500.0f, 1.0f});  // not used by billboards
  // The light stands at the origin, so the camera position is also the direction to the camera.
  // Two cameras lie on an axis and the third is oblique and raised, which a quad that turned about
  // z alone would not face.
  for (const eng::Vec3& camera : {eng::Vec3{-1000, 0, 0}, eng::Vec3{0, 1000, 0}, eng::Vec3{700, -700, 300}}) {
    context.cameraPosition = camera;
    light.Update();
    int primitives = 0;
    ASSERT_EQ(light.FillGeometry(buffer.data(), LPK_FAKELIGHT, -1, primitives), 6);
    const eng::Vec3 normal = (At(buffer[1]) - At(buffer[0])).Cross(At(buffer[2]) - At(buffer[0])).Normalized();
    const eng::Vec3 view = camera.Normalized();
    // The absolute value accepts either winding; just the plane of the quad is tested.
    EXPECT_NEAR(std::fabs(normal.Dot(view)), 1.0f, 1e-4f);
    eng::Vec3 mean;
    for (int k = 0; k < 6; ++k) mean += At(buffer[k]);
    // The two triangles share a diagonal, whose corners count twice in the mean. They lie opposite
    // each other, so the mean is still the centre. An applied fake light offset would move it by
    // 500.
    EXPECT_NEAR((mean / 6.0f).Length(), 0.0f, 1e-3f);
  }
}

TEST_F(LightGeometry, LitPolygonVertexCounts) {
  struct Case {
    int points;
    int vertices;
  };
  PrototypeLight description;
  description.polygon = true;
  description.darkLight = true;
  // A polygon of n points gives n - 2 triangles, so 8 points make 18 vertices; fewer than three
  // points give none.
  const Case cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 3}, {4, 6}, {5, 9}, {8, 18}};
  for (const Case& c : cases) {
    LitPolygon polygon;
    for (int k = 0; k < c.points; ++k) {
      const float a = 6.2831853f * static_cast<float>(k) / static_cast<float>(c.points);
      polygon.points.push_back({100.0f * std::cos(a), 100.0f * std::sin(a), 0.0f, 1.0f});
    }
    description.litPolygons.push_back(polygon);
  }
  ELight light(&owner, &description);
  int total = 0;
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Starting from -1 shows that the fill sets the count even when it writes nothing.
    int primitives = -1;
    EXPECT_EQ(light.FillGeometry(buffer.data(), LPK_POLYGON, static_cast<int>(i), primitives), cases[i].vertices)
        << cases[i].points;
    EXPECT_EQ(primitives, cases[i].vertices / 3);
    total += cases[i].vertices;
  }
  // The count for polygons covers the whole light, here 36, while a fill covers the one polygon
  // whose index is given.
  EXPECT_EQ(light.GetVertexCount(LPK_POLYGON), total);
  int primitives = 0;
  // For polygons the index is required: -1, which the other pieces use, and an index past the end
  // both give no vertices.
  EXPECT_EQ(light.FillGeometry(buffer.data(), LPK_POLYGON, -1, primitives), 0);
  EXPECT_EQ(light.FillGeometry(buffer.data(), LPK_POLYGON, 99, primitives), 0);
}

TEST_F(LightGeometry, LitPolygonTrianglesTextureAndColour) {
  PrototypeLight description;
  description.polygon = true;
  LitPolygon square;
  // Clockwise seen from above: used in reverse order.
  square.points = {{0, 0, 0, 1}, {0, 90, 0, 1}, {90, 90, 0, 1}, {90, 0, 0, 1}};
  square.color = 0x00FF8000u;
  description.litPolygons.push_back(square);
  ELight light(&owner, &description);
  light.SetPosition({1000.0f, 1000.0f, 10.0f, 1.0f});
  light.Update();
  int primitives = 0;
  ASSERT_EQ(light.FillGeometry(buffer.data(), LPK_POLYGON, 0, primitives), 6);
  // Reversed order p3 p2 p1 p0; triangles (p0, p3, p2) and (p2, p1, p0).
  EXPECT_EQ(At(buffer[0]), (eng::Vec3{1000, 1000, 10}));
  EXPECT_EQ(At(buffer[1]), (eng::Vec3{1090, 1000, 10}));
  EXPECT_EQ(At(buffer[2]), (eng::Vec3{1090, 1090, 10}));
  EXPECT_EQ(At(buffer[5]), (eng::Vec3{1000, 1000, 10}));
  // Counter-clockwise from above after reordering.
  const eng::Vec3 n = (At(buffer[1]) - At(buffer[0])).Cross(At(buffer[2]) - At(buffer[0]));
  EXPECT_GT(n.z, 0.0f);
  // The texture spans the polygon exactly.
  float uMin = 1, uMax = 0, vMin = 1, vMax = 0;
  for (int k = 0; k < 6; ++k) {
    uMin = std::min(uMin, buffer[k].u);
    uMax = std::max(uMax, buffer[k].u);
    vMin = std::min(vMin, buffer[k].v);
    vMax = std::max(vMax, buffer[k].v);
  }
  EXPECT_NEAR(uMin, 0.0f, 1e-5f);
  EXPECT_NEAR(uMax, 1.0f, 1e-5f);
  EXPECT_NEAR(vMin, 0.0f, 1e-5f);
  EXPECT_NEAR(vMax, 1.0f, 1e-5f);
  // Colour at the night level; alpha 255.
  EXPECT_EQ(buffer[0].r, 255);
  EXPECT_EQ(buffer[0].g, 128);
  EXPECT_EQ(buffer[0].a, 255);
  // Measured from the light's position at corner p0 to the far corner, 90 times the square root of
  // 2.
  EXPECT_NEAR(light.GetPolygonRadius(), 127.28f, 0.01f);
  ASSERT_EQ(light.GetPolygonBoxes().size(), 1u);

  // Textured without darkLight: 4/3 the size about its centre, scaled colour.
  description.litPolygons[0].textured = true;
  SetClock(12, 0, 0);
  light.FillGeometry(buffer.data(), LPK_POLYGON, 0, primitives);
  // The side grows from 90 to 120 about the centre at 45, so the corners move to -15 and 105,
  // which is 985 and 1105 in the world.
  EXPECT_EQ(At(buffer[0]), (eng::Vec3{985, 985, 10}));
  EXPECT_EQ(At(buffer[2]), (eng::Vec3{1105, 1105, 10}));
  EXPECT_EQ(buffer[0].r, 51);
  // darkLight: real size and the polygon's own colour.
  description.darkLight = true;
  light.FillGeometry(buffer.data(), LPK_POLYGON, 0, primitives);
  EXPECT_EQ(At(buffer[0]), (eng::Vec3{1000, 1000, 10}));
  // The clock still says noon, yet red stays at 255: with darkLight the level of 51 is not
  // applied.
  EXPECT_EQ(buffer[0].r, 255);
  EXPECT_EQ(buffer[0].g, 128);

  // A vertical window (area z of 0) still gives two triangles covering it.
  LitPolygon window;
  window.points = {{0, 0, 0, 1}, {0, 50, 0, 1}, {0, 50, 80, 1}, {0, 0, 80, 1}};
  description.litPolygons.push_back(window);
  ASSERT_EQ(light.FillGeometry(buffer.data(), LPK_POLYGON, 1, primitives), 6);
  for (int k = 0; k < 6; ++k) {
    // Texture coordinates worked out from the flat x and y extent would divide by the window's
    // zero width in x; such a result would be infinite or not a number.
    EXPECT_TRUE(std::isfinite(buffer[k].u) && std::isfinite(buffer[k].v));
    EXPECT_EQ(buffer[k].x, 1000.0f);
  }
}

TEST_F(LightGeometry, BatchInterfaceAndUnknownPieces) {
  PrototypeLight description;
  ELight light(&owner, &description);
  LightVertexDescriptor descriptor;
  light.GetVertexDescriptor(descriptor);
  // Position takes 12 bytes, texture coordinates 8 and colour 4, which makes 24. An offset of -1
  // marks a part that the vertex does not have.
  EXPECT_EQ(descriptor.stride, 24);
  EXPECT_EQ(descriptor.positionOffset, 0);
  EXPECT_EQ(descriptor.colorOffset, 20);
  EXPECT_EQ(descriptor.texCoordOffset[0], 12);
  EXPECT_EQ(descriptor.texCoordOffset[1], -1);
  EXPECT_EQ(descriptor.normalOffset, -1);
  EXPECT_EQ(light.GetSortOrder(), 32768);
  EXPECT_EQ(light.GetSecondOrder(), 0);
  EXPECT_TRUE(light.OnBatchBuilt());
  EXPECT_STREQ(light.GetTechniqueParameter(), "");
  EXPECT_EQ(light.GetVertexCount(LPK_FAKELIGHT), 6);
  EXPECT_EQ(light.GetVertexCount(LPK_CORONA), 6);
  EXPECT_EQ(light.GetVertexCount(LPK_POLYGON), 0);
  EXPECT_EQ(light.GetVertexCount(3), 0);
  int primitives = 5;
  EXPECT_EQ(light.FillGeometry(buffer.data(), 3, -1, primitives), 0);
  // The count of 5 set beforehand must be cleared, so an unknown piece cannot leave an old number
  // with the caller.
  EXPECT_EQ(primitives, 0);
  // Not lit: not visible.
  EXPECT_FALSE(light.IsVisible());
  light.Update();
  EXPECT_TRUE(light.IsVisible());
}

TEST_F(LightGeometry, BatcherFillsVisibleLightsAndGrows) {
  PrototypeLight lamp;  // fake light and corona
  PrototypeLight window;
  window.radiate = false;
  window.corona = false;
  window.polygon = true;
  LitPolygon pane;
  pane.points = {{0, 0, 0, 1}, {10, 0, 0, 1}, {10, 10, 0, 1}, {0, 10, 0, 1}};
  window.litPolygons.push_back(pane);
  LitPolygon broken;  // one point: draws nothing and takes no room
  broken.points = {{0, 0, 0, 1}};
  window.litPolygons.push_back(broken);
  PrototypeLight night;
  night.visibility = LV_AT_NIGHT;

  SetClock(12, 0, 0);
  // The lights are held by pointer because the batcher keeps their addresses, which must not move
  // when the vector grows. The vector is declared after the descriptions, so the lights are
  // destroyed before them.
  std::vector<std::unique_ptr<ELight>> lights;
  for (int k = 0; k < 3000; ++k) {
    lights.push_back(std::make_unique<ELight>(&owner, &lamp));
    lights.back()->SetPosition({static_cast<float>(k), 0.0f, 0.0f, 1.0f});
  }
  lights.push_back(std::make_unique<ELight>(&owner, &window));
  lights.push_back(std::make_unique<ELight>(&owner, &night));
  // Update has to come before Build, since a light that was never updated is not visible and would
  // be left out.
  for (auto& light : lights) light->Update();
  batcher.Build();
  const LightBatcher::Batch* fake = batcher.FindBatch("Lightmaps/lightmap0_nos3tc.tga");
  const LightBatcher::Batch* corona = batcher.FindBatch("Coronas/corona0.tga");
  const LightBatcher::Batch* pane4 = batcher.FindBatch("Lightmaps/rectangle2.tga");
  ASSERT_TRUE(fake != nullptr && corona != nullptr && pane4 != nullptr);
  // 3000 lamps lit by day; the night lamp is dark.
  EXPECT_EQ(fake->vertexCount, 3000 * 6);
  EXPECT_EQ(fake->primitiveCount, 3000 * 2);
  // Growing takes twice what is needed, 2 * 18000 = 36000 vertices, rather than twice the old
  // size.
  EXPECT_EQ(static_cast<int>(fake->vertices.size()), 2 * 3000 * 6);  // grown past 16000
  EXPECT_EQ(corona->vertexCount, 3000 * 6);
  EXPECT_EQ(pane4->vertexCount, 6);
  EXPECT_EQ(pane4->primitiveCount, 2);
  EXPECT_EQ(static_cast<int>(pane4->vertices.size()), LightBatcher::kInitialVertices);
  // At night the night lamp joins in.
  SetClock(22, 0, 0);
  for (auto& light : lights) light->Update();
  batcher.Build();
  EXPECT_EQ(batcher.FindBatch("Lightmaps/lightmap0_nos3tc.tga")->vertexCount, 3001 * 6);
  // Removing lights empties their batches.
  lights.clear();
  // Destroying a light withdraws its registrations, and a batch without entries goes away
  // altogether.
  EXPECT_EQ(batcher.GetBatchCount(), 0);
}

TEST_F(LightGeometry, ManyPolygonsOfOneLightTakeRoomForThemOnce) {
  PrototypeLight description;
  description.radiate = false;
  description.corona = false;
  description.polygon = true;
  LitPolygon pane;
  pane.points = {{0, 0, 0, 1}, {10, 0, 0, 1}, {10, 10, 0, 1}, {0, 10, 0, 1}};
  description.litPolygons.assign(4000, pane);  // 24,000 vertices in one batch
  ELight light(&owner, &description);
  light.Update();
  batcher.Build();
  const LightBatcher::Batch* batch = batcher.FindBatch("Lightmaps/rectangle2.tga");
  ASSERT_NE(batch, nullptr);
  EXPECT_EQ(batch->vertexCount, 24000);
  EXPECT_EQ(batch->primitiveCount, 8000);
  // Twice the 24,000 vertices needed. GetVertexCount gives the total of all the light's polygons,
  // so adding it once for each of the 4000 entries would ask for 96 million vertices.
  EXPECT_EQ(static_cast<int>(batch->vertices.size()), 48000);
}

TEST(LightBatcherTest, RemoveTakesOneRegistrationAtATime) {
  class Stub : public LightBatchClient {
   public:
    // Clears the primitive count and returns 0 vertices in one step, so the stub takes part in
    // Build without drawing.
    int FillGeometry(LightVertex*, int, int, int& primitives) override { return primitives = 0; }
    bool IsVisible() override { return true; }
    void GetVertexDescriptor(LightVertexDescriptor&) const override {}
    int GetSortOrder() const override { return 5; }
    int GetSecondOrder() const override { return 0; }
    bool OnBatchBuilt() override { return true; }
    const char* GetTechniqueParameter() const override { return ""; }
    int GetVertexCount(int) const override { return 0; }
  };
  Stub a, b;
  LightBatcher batcher;
  batcher.Add(&a, "Lightmaps/x.tga", "fakelight", LPK_POLYGON, 0);
  batcher.Add(&a, "lightmaps/X.TGA", "fakelight_window", LPK_POLYGON, 1);
  batcher.Add(&b, "Lightmaps/x.tga", "fakelight", LPK_FAKELIGHT, -1);
  // The three registrations share one batch although the second path differs in case and effect;
  // the batch keeps the effect of the first.
  ASSERT_EQ(batcher.GetBatchCount(), 1);
  EXPECT_STREQ(batcher.GetBatch(0).effect.GetText(), "fakelight");
  EXPECT_EQ(batcher.GetBatch(0).sortOrder, 5);
  EXPECT_EQ(batcher.CountEntries(&a, "Lightmaps/x.tga"), 2);
  batcher.Remove(&a, "Lightmaps/x.tga");
  EXPECT_EQ(batcher.CountEntries(&a, "Lightmaps/x.tga"), 1);
  // The earliest entry goes first: index 0 was removed and index 1 is left.
  EXPECT_EQ(batcher.GetBatch(0).entries[0].index, 1);
  batcher.Remove(&a, "Lightmaps/x.tga");
  batcher.Remove(&a, "Lightmaps/x.tga");  // nothing left of a
  EXPECT_EQ(batcher.CountEntries(&b, "Lightmaps/x.tga"), 1);
  batcher.Build();
  EXPECT_EQ(batcher.GetBatch(0).vertexCount, 0);
  batcher.Remove(&b, "Lightmaps/x.tga");
  EXPECT_EQ(batcher.GetBatchCount(), 0);
}

}  // namespace
