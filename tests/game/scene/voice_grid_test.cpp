// The voice grid overlay: the strip's indices and the vertices with their heights and texture
// coordinates, the triangles handed to the engine's mesh buffer, grids that have no mesh, and the
// scene's overlay (made hidden, rebuilt from the scene's grid, hidden again when the scene clears).
#include "game/scene/voice_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "scene_test_support.h"
#include "tests/support/recording_console.h"

namespace {

// The two factors differ so that swapped coordinates show: (1200, 2200) gives 600 + 550 = 1150,
// the other way round 1100 + 300 = 1400.
float Slope(float x, float y) { return 0.5f * x + 0.25f * y; }

TEST(VoiceGrid, MeshCountsFollowTheGridSize) {
  struct Case {
    int columns, rows;
    size_t vertices, indices;
    int triangles;
  };
  // For 4 x 3 cells there are 5 * 4 = 20 vertices and 4 * 3 * 2 = 24 triangles.
  const Case cases[] = {{1, 1, 4, 4, 2}, {2, 2, 9, 14, 8}, {4, 3, 20, 34, 24}, {26, 26, 729, 1454, 1352}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.columns << " x " << c.rows);
    EVoiceGrid grid;
    grid.Rebuild(eng::Vec4{0.0f, 0.0f, 0.0f, 1.0f}, 100.0f, c.columns, c.rows, &Slope);
    EXPECT_EQ(grid.GetVertices().size(), c.vertices);
    EXPECT_EQ(grid.GetIndices().size(), c.indices);
    // Each row band takes 2 * (columns + 1) indices and each join between bands two more. For 4 x
    // 3 that is 3 * 10 + 2 * 2 = 34.
    EXPECT_EQ(grid.GetIndices().size(), static_cast<size_t>(2 * c.rows * (c.columns + 2) - 2));
    EXPECT_EQ(grid.GetMesh()->GetPrimitiveCount(), c.triangles);
    // The mesh holds separate triangles, three vertices each, without the flat ones of the joins:
    // 34 strip indices span 32 triangles, and two joins of four flat ones leave 24.
    EXPECT_EQ(grid.GetMesh()->GetVertexCount(), 3 * c.triangles);
  }
}

TEST(VoiceGrid, StripJoinsTheRowBandsAndVerticesFollowTheTerrain) {
  EVoiceGrid grid;
  grid.Rebuild(eng::Vec4{1000.0f, 2000.0f, 0.0f, 1.0f}, 100.0f, 2, 2, &Slope);
  // The pair 5, 3 in the middle repeats the first band's last index and the second band's first.
  // The triangles across it have two equal corners and so cover no area.
  EXPECT_EQ(grid.GetIndices(), (std::vector<uint16_t>{0, 3, 1, 4, 2, 5, 5, 3, 3, 6, 4, 7, 5, 8}));
  const std::vector<VoiceGridVertex>& vertices = grid.GetVertices();
  ASSERT_EQ(vertices.size(), 9u);
  const VoiceGridVertex& last = vertices[8];
  EXPECT_FLOAT_EQ(last.x, 1200.0f);
  EXPECT_FLOAT_EQ(last.y, 2200.0f);
  EXPECT_FLOAT_EQ(last.z, Slope(1200.0f, 2200.0f));
  // u flips from vertex to vertex starting at 0 in every row; v flips from row to row.
  const float u[] = {0, 1, 0, 0, 1, 0, 0, 1, 0};
  const float v[] = {0, 0, 0, 1, 1, 1, 0, 0, 0};
  for (size_t i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(vertices[i].u, u[i]);
    EXPECT_EQ(vertices[i].v, v[i]);
    // The four bytes joined by AND give 255 only if each of them is 255, which is opaque white.
    EXPECT_EQ(vertices[i].color[0] & vertices[i].color[1] & vertices[i].color[2] & vertices[i].color[3], 255);
  }
  // The mesh buffer holds the strip's triangles in the 24-byte layout.
  const eng::VertexDescriptor layout = grid.GetMesh()->GetDescriptor();
  EXPECT_EQ(layout.stride, 24);
  EXPECT_EQ(layout.positionOffset, 0);
  EXPECT_EQ(layout.colorOffset, 12);
  EXPECT_EQ(layout.texCoordOffset, 16);
  EXPECT_EQ(layout.normalOffset, -1);
  // Reading the bytes as VoiceGridVertex relies on the layout checked just above: 12 bytes of
  // position, 4 of colour and 8 of texture coordinates. The index counts mesh vertices here, not
  // grid vertices.
  const auto* first = reinterpret_cast<const VoiceGridVertex*>(grid.GetMesh()->GetVertexBytes());
  ASSERT_NE(first, nullptr);
  EXPECT_FLOAT_EQ(first[1].y, 2100.0f);  // the first triangle: vertices 0, 3, 1
  EXPECT_FLOAT_EQ(first[2].x, 1100.0f);
}

TEST(VoiceGrid, MadeHiddenOnItsOwnMeshAndShownOnRequest) {
  EVoiceGrid grid(true);
  EXPECT_EQ(grid.GetMesh()->GetName(), "<EVoiceGrid_mesh>");
  EXPECT_EQ(grid.GetMeshObject().GetOrder(), 8);
  EXPECT_EQ(grid.GetMeshObject().GetSortKey(), 1998);
  EXPECT_FALSE(grid.IsVisible());
  EXPECT_TRUE(grid.IsEditorMesh());
  grid.SetVisible(true);
  // Visibility is a mask of 32 bits, and the overlay sets either all of them or none.
  EXPECT_EQ(grid.GetMeshObject().GetVisibleBitmask(), 0xFFFFFFFFu);
  grid.SetVisible(false);
  EXPECT_EQ(grid.GetMeshObject().GetVisibleBitmask(), 0u);
  EXPECT_TRUE(grid.Update(true));
}

TEST(VoiceGrid, GridsWithoutCellsOrTooLargeHaveNoMesh) {
  testsupport::RecordingConsole console;
  BLSetConsole(&console);
  struct Case {
    float spacing;
    int columns, rows;
  };
  // The last case needs 301 * 301 = 90601 vertices, more than the 65536 that a 16-bit index can
  // address.
  const Case cases[] = {{100.0f, 0, 3}, {100.0f, 3, 0}, {100.0f, -2, 3}, {std::nanf(""), 2, 2}, {100.0f, 300, 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.columns << " x " << c.rows);
    EVoiceGrid grid;
    // A valid grid is built first, so the empty lists afterwards show that a refused rebuild also
    // clears the old mesh.
    grid.Rebuild(eng::Vec4{0.0f, 0.0f, 0.0f, 1.0f}, 100.0f, 2, 2, &Slope);
    grid.Rebuild(eng::Vec4{0.0f, 0.0f, 0.0f, 1.0f}, c.spacing, c.columns, c.rows, &Slope);
    EXPECT_TRUE(grid.GetIndices().empty());
    EXPECT_TRUE(grid.GetVertices().empty());
    EXPECT_EQ(grid.GetMesh()->GetPrimitiveCount(), 0);
  }
  // Just one of the five refused rebuilds writes this message; the others end silently.
  EXPECT_EQ(console.Count("!EVoiceGrid::Rebuild"), 1);
  // The console is a local object, so it is unset before it goes. The checks above are EXPECTs, as
  // an ASSERT could return early and leave the pointer behind.
  BLSetConsole(nullptr);
}

class SceneVoiceGrid : public scenetest::SceneFixture {};

TEST_F(SceneVoiceGrid, SceneMakesItHiddenRebuildsItAndHidesItWhenCleared) {
  ASSERT_NE(scene_->mVoiceGrid, nullptr);
  EXPECT_FALSE(scene_->mVoiceGrid->IsVisible());
  EXPECT_TRUE(scene_->mVoiceGrid->GetVertices().empty());
  scene_->mVoiceGridOrigin = eng::Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  scene_->mVoiceGridCellSize = 100.0f;
  scene_->mVoiceGridColumns = 4;
  scene_->mVoiceGridRows = 3;
  scene_->RebuildVoiceGrid();
  EXPECT_EQ(scene_->mVoiceGrid->GetVertices().size(), 20u);
  // With five vertices to a row, vertex 7 is column 2 of row 1, which lies at (200, 100).
  EXPECT_EQ(scene_->mVoiceGrid->GetVertices()[7].z, scene_->mGrid.GetTerrainHeight(200.0f, 100.0f));
  // The cells voice control addresses lie in the middle of the overlay's squares.
  eng::Vec4 centre{0.0f, 0.0f, 0.0f, 1.0f};
  // Voice cells are counted from 1, so column 4 has its centre at 3.5 * 100 = 350 and row 3 at
  // 250. Column 5 and row 0 lie outside the grid.
  ASSERT_TRUE(scene_->GetVoiceCellCentre(4, 3, centre));
  EXPECT_FLOAT_EQ(centre.x, 350.0f);
  EXPECT_FLOAT_EQ(centre.y, 250.0f);
  EXPECT_FALSE(scene_->GetVoiceCellCentre(5, 1, centre));
  EXPECT_FALSE(scene_->GetVoiceCellCentre(1, 0, centre));
  scene_->mVoiceGrid->SetVisible(true);
  scene_->Clear();
  EXPECT_FALSE(scene_->mVoiceGrid->IsVisible());
}

}  // namespace
