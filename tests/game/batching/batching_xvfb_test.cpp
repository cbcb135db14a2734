// The scene's mesh batcher drawn by the renderer in a window on a virtual display (ctest starts
// this program under zun_xvfb_run), with textures, techniques and the icon sheet loaded the way
// the game loads them (the data devices of the build tree's installation): a row of selection
// highlight icons of different numbers over the lit test ground, the cursor over one of them,
// and ground quads of two textures batched into one draw each. The picture is saved next to the
// test's build folder.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/mesh_object_pass.h"
#include "engine/render/technique.h"
#include "engine/render/texture.h"
#include "game/objects/selection_highlight.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/scene/mesh_batcher.h"
#include "tests/render/test_scene.h"
#include "tests/support/installed_data.h"
#include "tests/support/window_test.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;

class FixedView final : public HighlightView {
 public:
  void GetScreenSize(int& w, int& h) const override {
    w = kWidth;
    h = kHeight;
  }
  void GetCursorPosition(int& x, int& y) const override {
    x = cursorX;
    y = cursorY;
  }
  int cursorX = -1000, cursorY = -1000;
};

// A textured square lying on the ground: world positions, white, the whole picture.
class GroundQuad final : public MeshBatchItem {
 public:
  GroundQuad(const eng::Vec3& centre, float half) : mCentre(centre), mHalf(half) {}
  int WriteVertices(uint8_t* destination, int room, void*, int32_t, int& primitiveCount) override {
    primitiveCount = 0;
    if (room < 6) return 0;
    static constexpr float kCorners[6][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 0}, {0, 1}, {1, 1}};
    auto* out = reinterpret_cast<HighlightVertex*>(destination);
    for (int i = 0; i < 6; ++i) {
      const float u = kCorners[i][0], v = kCorners[i][1];
      out[i] = HighlightVertex{mCentre.x + (u * 2.0f - 1.0f) * mHalf, mCentre.y + (v * 2.0f - 1.0f) * mHalf,
                               mCentre.z + 2.0f, 255, 255, 255, 255, u, v};
    }
    primitiveCount = 2;
    return 6;
  }
  bool IsVisible() override { return visible; }
  void GetVertexDescriptor(eng::VertexDescriptor& descriptor) const override {
    descriptor = eng::VertexDescriptor{};
    descriptor.stride = static_cast<int>(sizeof(HighlightVertex));
    descriptor.positionOffset = static_cast<int>(offsetof(HighlightVertex, x));
    descriptor.colorOffset = static_cast<int>(offsetof(HighlightVertex, r));
    descriptor.texCoordOffset = static_cast<int>(offsetof(HighlightVertex, u));
  }
  int32_t GetRenderOrder() const override { return 100; }
  int32_t GetSortKey() const override { return 0; }
  bool OnBatchUpdated() override { return true; }
  const char* GetTechniqueParameters() const override { return nullptr; }
  int GetVertexCount(void*) const override { return 6; }
  bool visible = true;

 private:
  eng::Vec3 mCentre;
  float mHalf;
};

// Ground marks as this test draws them: alpha-blended over the lit scene, tested against its
// depth.
constexpr const char* kGroundLibrary =
    "technique test_groundmark\n"
    "  pass\n"
    "    vertex light_geometry_vs.glsl\n"
    "    fragment highlighting_fs.glsl\n"
    "    depthtest on\n    depthwrite off\n    blend alpha\n    cull none\n";

class BatchingWindow : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this test under zun_xvfb_run";
    ASSERT_TRUE(data_.Start("zun-batching", ZUN_SOURCE_MEDIA, ZUN_BUILD_MEDIA));
    UseWindow(kWidth, kHeight);
    r_gamma.SetFloat(1.0f);
    start_shadowdetail.SetInt(3);
    ASSERT_NO_FATAL_FAILURE(StartRenderer());
    scene_.Build(app, *setup);
    eng::DeferredRenderer& node = *setup->GetRendererNode();
    world_ = node.Add(std::make_unique<eng::MeshObjectPass>(eng::MeshObjectPass::Kind::World));
    screen_ = node.Add(std::make_unique<eng::MeshObjectPass>(eng::MeshObjectPass::Kind::Screen));
    if (eng::Techniques().FindLibrary("shaders/batching_ground") == nullptr) {
      auto library = std::make_unique<eng::ShaderLibrary>();
      std::string error;
      ASSERT_TRUE(library->Parse("shaders/batching_ground", "shaders/", kGroundLibrary, error)) << error;
      eng::Techniques().AddLibrary(std::move(library));
    }
    SetHighlightView(&view_);
    escene_ = std::make_unique<EScene>(false);
    escene_->mMeshBatcher->SetEnabled(true);
  }

  void TearDown() override {
    highlights_.clear();
    if (escene_) {
      for (auto& quad : quads_) escene_->mMeshBatcher->Unregister({quad.first.get(), quad.second, "", nullptr, -1});
    }
    quads_.clear();
    escene_.reset();
    SetHighlightView(nullptr);
    if (setup != nullptr && setup->GetRendererNode() != nullptr) {
      if (world_) setup->GetRendererNode()->RemoveComponent(world_);
      if (screen_) setup->GetRendererNode()->RemoveComponent(screen_);
    }
    scene_.Clear();
    CloseWindow();
    data_.Stop();
  }

  ESelectionHighlight& AddIcon(int icon, float x, float y) {
    highlights_.push_back(std::make_unique<ESelectionHighlight>());
    ESelectionHighlight& highlight = *highlights_.back();
    highlight.mIcon = icon;
    highlight.mScreenX = x;
    highlight.mScreenY = y;
    highlight.Show();
    highlight.mOpacity = 1.0f;
    return highlight;
  }

  void AddQuad(const char* texture, const eng::Vec3& at, float half) {
    quads_.emplace_back(std::make_unique<GroundQuad>(at, half), texture);
    escene_->mMeshBatcher->Register({quads_.back().first.get(), texture, "test_groundmark", nullptr, -1});
  }

  eng::Image Shot() {
    // The objects' per-frame step of the scene's update, then the visual pass.
    escene_->StepObjectFrames(GetSceneApplication().GetFrameTime());
    escene_->UpdateObjectVisuals();
    Frame();
    return Frame();
  }

  static int Diff(const eng::Color& a, const eng::Color& b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
  }

  testsupport::InstalledData data_;
  rendertest::TestScene scene_;
  eng::MeshObjectPass* world_ = nullptr;
  eng::MeshObjectPass* screen_ = nullptr;
  FixedView view_;
  std::unique_ptr<EScene> escene_;
  std::vector<std::unique_ptr<ESelectionHighlight>> highlights_;
  std::vector<std::pair<std::unique_ptr<GroundQuad>, BLString>> quads_;
};

TEST_F(BatchingWindow, HighlightIconsAndGroundQuadsOverTheLitGround) {
  // Ground quads of two textures, three and two of them.
  const char* kCrosses = "../zun_icon.png";
  const char* kPuffs = "../textures/particles/smoke01.dds";
  const eng::Vec3 crossesAt[] = {{-420, 60, 0}, {-300, 200, 0}, {-180, 340, 0}};
  const eng::Vec3 puffsAt[] = {{150, -120, 0}, {330, -40, 0}};
  for (const eng::Vec3& at : crossesAt) AddQuad(kCrosses, at, 55.0f);
  for (const eng::Vec3& at : puffsAt) AddQuad(kPuffs, at, 70.0f);
  // A row of icons; the cursor sits on the third.
  const int icons[] = {0, 7, 19, 35, 42, 63};
  for (int i = 0; i < 6; ++i) AddIcon(icons[i], 48.0f + 108.0f * static_cast<float>(i), 64.0f);
  for (auto& highlight : highlights_) highlight->Hide();
  for (auto& quad : quads_) quad.first->visible = false;
  const eng::Image plain = Shot();

  for (auto& highlight : highlights_) {
    highlight->Show();
    highlight->mOpacity = 1.0f;
  }
  for (auto& quad : quads_) quad.first->visible = true;
  view_.cursorX = 48 + 108 * 2;
  view_.cursorY = 64;
  const eng::Image shot = Shot();
  ASSERT_TRUE(shot.SavePng(ZUN_TEST_OUTPUT "/batching_icons_and_quads.png"));

  // One draw per texture: the icon sheet on the screen, the two ground textures in the view.
  ASSERT_EQ(escene_->mMeshBatcher->GetBatchCount(), 3);
  EXPECT_EQ(screen_->GetDrawnCount(), 1);
  EXPECT_EQ(world_->GetDrawnCount(), 2);
  const MeshBatch* sheet = escene_->mMeshBatcher->FindBatch(ESelectionHighlight::kTextureName);
  ASSERT_NE(sheet, nullptr);
  const std::shared_ptr<eng::Texture> picture = sheet->meshBuffer->GetChannelTexture(0);
  ASSERT_NE(picture, nullptr) << "the icon sheet was not found through base:Textures/..";
  EXPECT_EQ(picture->GetWidth(), 1024);
  EXPECT_EQ(picture->GetHeight(), 256);

  // The same row with the cursor away from every icon.
  view_.cursorX = view_.cursorY = -1000;
  const eng::Image away = Shot();
  ASSERT_TRUE(away.SavePng(ZUN_TEST_OUTPUT "/batching_icons_cursor_away.png"));

  // Every icon shows over the plain picture (its badge's fill above the number); the one under
  // the cursor shows at a quarter, its rim still visible.
  for (int i = 0; i < 6; ++i) {
    const int x = 48 + 108 * i, y = 64 - 22;
    const int full = Diff(away.GetPixel(x, y), plain.GetPixel(x, y));
    const int seen = Diff(shot.GetPixel(x, y), plain.GetPixel(x, y));
    EXPECT_GT(full, 60) << "icon " << icons[i];
    if (i == 2) {
      EXPECT_LT(seen * 2, full) << "icon " << icons[i] << " under the cursor";
    } else {
      EXPECT_EQ(seen, full) << "icon " << icons[i];
    }
  }
  EXPECT_GT(Diff(shot.GetPixel(48 + 108 * 2, 64 - 29), plain.GetPixel(48 + 108 * 2, 64 - 29)), 10);
  // The ground quads cover the ground where they lie.
  std::vector<eng::Vec3> quadsAt(std::begin(crossesAt), std::end(crossesAt));
  quadsAt.insert(quadsAt.end(), std::begin(puffsAt), std::end(puffsAt));
  for (const eng::Vec3& at : quadsAt) {
    int x = 0, y = 0;
    // Off the cross's centre: its red arm.
    Project(at + eng::Vec3{0.0f, 25.0f, 0.0f}, x, y);
    EXPECT_GT(Diff(shot.GetPixel(x, y), plain.GetPixel(x, y)), 30) << at.x << "," << at.y;
  }
}

}  // namespace
