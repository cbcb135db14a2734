// The smut patch mesh: the strip's vertex order and count, the tangents, the 48-byte vertex, the
// smut level's clamp and 0.02 step, the mesh's hand-over (order, mask, technique, texture), and
// grids too small to make a strip.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/render/mesh_objects.h"
#include "game/objects/fire_object.h"
#include "game/objects/smut_patch.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"

namespace {

// A grid whose point (r, c) sits at (c, 0, r) with u = c, v = r and the normal -y.
std::vector<SmutGridPoint> Grid(int width, int height) {
  std::vector<SmutGridPoint> grid(static_cast<size_t>(width * height));
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c) {
      SmutGridPoint& p = grid[static_cast<size_t>(r * width + c)];
      p.position = {static_cast<float>(c), 0.0f, static_cast<float>(r), 1.0f};
      p.normal = {0.0f, -1.0f, 0.0f, 1.0f};
      p.u = static_cast<float>(c);
      p.v = static_cast<float>(r);
    }
  return grid;
}

// The (row, column) of each strip vertex, read back from its u and v.
std::vector<std::pair<int, int>> Order(const std::vector<SmutVertex>& strip) {
  std::vector<std::pair<int, int>> out;
  for (const SmutVertex& v : strip) out.emplace_back(static_cast<int>(v.uv[1]), static_cast<int>(v.uv[0]));
  return out;
}

TEST(SmutStrip, RowPairsAreJoinedByRepeatedVertices) {
  using P = std::pair<int, int>;
  EXPECT_EQ(SmutStripVertexCount(3, 2), 7);
  std::vector<SmutGridPoint> grid = Grid(3, 2);
  std::vector<SmutVertex> strip(7);
  EXPECT_EQ(BuildSmutStrip(grid.data(), 3, 2, 77, strip.data()), 7);
  EXPECT_EQ(Order(strip), (std::vector<P>{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}, {1, 2}}));

  EXPECT_EQ(SmutStripVertexCount(3, 3), 15);
  grid = Grid(3, 3);
  strip.assign(15, SmutVertex{});
  EXPECT_EQ(BuildSmutStrip(grid.data(), 3, 3, 77, strip.data()), 15);
  const std::vector<P> order = Order(strip);
  EXPECT_EQ(order[7], (P{1, 0}));  // the eighth starts the second row pair
  EXPECT_EQ(order[14], (P{2, 2}));
  for (const SmutVertex& v : strip) {
    EXPECT_EQ(v.color[0], 255);
    EXPECT_EQ(v.color[3], 77);
    EXPECT_EQ(v.normal[1], -1.0f);
  }
  // Bytes 32 to 43 hold the tangent, 44 to 47 the colour.
  uint8_t bytes[48];
  std::memcpy(bytes, &strip[0], sizeof bytes);
  EXPECT_EQ(bytes[47], 77);
  float tangentX = 0.0f;
  std::memcpy(&tangentX, bytes + 32, 4);
  EXPECT_EQ(tangentX, strip[0].tangent[0]);
  const eng::VertexDescriptor layout = SmutVertexLayout();
  EXPECT_EQ(layout.stride, 48);
  EXPECT_EQ(layout.colorOffset, 44);
  EXPECT_EQ(layout.normalOffset, 12);
  EXPECT_EQ(layout.texCoordOffset, 24);
}

TEST(SmutStrip, GridsTooSmallForAStripMakeNone) {
  for (auto [w, h] : {std::pair{0, 3}, std::pair{3, 1}, std::pair{-2, 4}, std::pair{3, 0}, std::pair{1, -5}})
    EXPECT_EQ(SmutStripVertexCount(w, h), 0) << w << " x " << h;
  EXPECT_EQ(SmutStripVertexCount(1, 2), 3);
}

TEST(SmutStrip, TangentTakesTheLongerCandidate) {
  // Straight up: n × (0, 0, 1) is zero, so the second candidate.
  const eng::Vec3 up = SmutTangent({0.0f, 0.0f, 1.0f});
  EXPECT_NEAR(up.x, -1.0f, 1e-6f);
  EXPECT_NEAR(up.y, 0.0f, 1e-6f);
  // Facing -y: n × (0, 0, 1) = (-1, 0, 0) is the longer one.
  const eng::Vec3 wall = SmutTangent({0.0f, -2.0f, 0.0f});
  EXPECT_NEAR(wall.x, -1.0f, 1e-6f);
  EXPECT_NEAR(wall.Length(), 1.0f, 1e-6f);
}

class SmutFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    scene_ = std::make_unique<EScene>(false);
    fire_ = new EFireObject(eng::Vec4{0.0f, -500.0f, 100.0f, 1.0f}, 50.0f, 100.0f, "Standard");
    scene_->AddActor(fire_, false);
  }
  void TearDown() override { scene_.reset(); }
  // The alpha byte of the mesh's first vertex.
  int Alpha() const {
    const auto* mesh = fire_->mSmutMesh.get();
    if (mesh == nullptr || mesh->GetVertexBytes() == nullptr) {
      ADD_FAILURE() << "the fire object has no smut mesh";
      return -1;
    }
    return mesh->GetVertexBytes()[44 + 3];
  }

  std::unique_ptr<EScene> scene_;
  EFireObject* fire_ = nullptr;
  std::vector<SmutGridPoint> grid_ = Grid(4, 3);
};

TEST_F(SmutFixture, LevelIsClampedAndReachesTheMeshInStepsOfTwoHundredths) {
  fire_->SetSmut(1.3f);
  EXPECT_EQ(fire_->mSmut, 1.0f);
  fire_->SetSmut(-0.2f);
  EXPECT_EQ(fire_->mSmut, 0.0f);
  EXPECT_EQ(fire_->mSmutShown, 0.0f);
  // Without a grid there is no mesh.
  EXPECT_EQ(fire_->mSmutMeshObject, nullptr);

  fire_->SetSmutGrid(grid_.data(), 4, 3);
  fire_->SetSmutOrigin({10.0f, 20.0f, 30.0f, 1.0f});
  fire_->SetSmut(0.30f);
  ASSERT_NE(fire_->mSmutMeshObject, nullptr);
  EXPECT_EQ(fire_->mSmutMesh->GetVertexCount(), 19);
  EXPECT_EQ(fire_->mSmutMesh->GetTopology(), eng::MeshTopology::TriangleStrip);
  EXPECT_EQ(fire_->mSmutMesh->GetDrawnPrimitiveCount(), 17);
  EXPECT_EQ(Alpha(), 76);
  const uint64_t revision = fire_->mSmutMesh->GetRevision();
  fire_->SetSmut(0.31f);
  EXPECT_EQ(fire_->mSmutMesh->GetRevision(), revision);
  EXPECT_EQ(fire_->mSmutShown, 0.30f);
  EXPECT_EQ(fire_->mSmut, 0.31f);
  fire_->SetSmut(0.33f);
  EXPECT_GT(fire_->mSmutMesh->GetRevision(), revision);
  EXPECT_EQ(Alpha(), 84);

  // Placed at the origin, drawn in order (128, -4) by the main view without a deferred
  // collection.
  const eng::MeshBufferObject& object = *fire_->mSmutMeshObject;
  EXPECT_EQ(object.GetPosition(), (eng::Vec3{10.0f, 20.0f, 30.0f}));
  EXPECT_EQ(object.GetOrder(), 128);
  EXPECT_EQ(object.GetSortKey(), -4);
  EXPECT_EQ(object.GetVisibleBitmask(), 1u);
  EXPECT_EQ(fire_->mSmutMesh->GetName().rfind("<fireobject_smut_mesh_", 0), 0u);
  // The box: the grid spans 3 × 0 × 2 around (1.5, 0, 1), so ± 3 around its centre.
  EXPECT_EQ(fire_->mSmutBox[0].x, -1.5f);
  EXPECT_EQ(fire_->mSmutBox[1].z, 4.0f);

  // Outside the editor a fire object starts hidden; the owner's Show and Hide reach the mesh.
  fire_->SetShown(true);
  EXPECT_EQ(object.GetVisibleBitmask(), 1u);
  fire_->SetShown(false);
  EXPECT_EQ(object.GetVisibleBitmask(), 0u);
  fire_->SetShown(true);
  EXPECT_EQ(object.GetVisibleBitmask(), 1u);
}

TEST_F(SmutFixture, GridsTooSmallBuildNoMeshAndRefusedTexturesLoadNothing) {
  fire_->SetSmutGrid(grid_.data(), 4, 1);
  fire_->SetSmut(0.5f);
  EXPECT_EQ(fire_->mSmutMeshObject, nullptr);
  fire_->SetSmutGrid(grid_.data(), 0, 3);
  fire_->SetSmut(1.0f);
  EXPECT_EQ(fire_->mSmutMeshObject, nullptr);

  fire_->SetSmutTexture("../../secret.tga");
  EXPECT_EQ(fire_->mSmutTexture, nullptr);
  EXPECT_EQ(fire_->mSmutTextureName, "../../secret.tga");
}

}  // namespace
