// The program's visibility collector with its bit sets, and the occlusion test table with a
// device that the test drives by hand.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "app/visibility.h"
#include "engine/application.h"
#include "engine/render/deferred_renderer.h"
#include "engine/render/light.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "engine/render/occlusion.h"
#include "engine/render/render_world.h"
#include "engine/render_context.h"

namespace {

TEST(VisibilityBitSet, GrowsOnlyUpwardsAndReadsTheBitAtItsCount) {
  VisibilityBitSet bits;
  EXPECT_EQ(bits.GetCount(), 0);
  EXPECT_EQ(bits.GetByteLength(), 1);
  EXPECT_FALSE(bits.Test(0));
  bits.Grow(16);
  EXPECT_EQ(bits.GetByteLength(), 3);  // 16 / 8 + 1
  bits.ClearAll();
  bits.Set(16);  // the index equal to the count still has its byte
  EXPECT_TRUE(bits.Test(16));
  EXPECT_FALSE(bits.Test(17));
  EXPECT_FALSE(bits.Test(-1));
  bits.Set(3);
  bits.Set(-4);
  bits.Set(1000);  // outside the bytes: ignored
  EXPECT_TRUE(bits.Test(3));
  bits.Grow(8);  // smaller: nothing changes
  EXPECT_EQ(bits.GetCount(), 16);
  EXPECT_TRUE(bits.Test(3));
  bits.ClearAll();
  EXPECT_FALSE(bits.Test(3));
}

// A world with a camera at the origin looking along +x.
class Collection : public ::testing::Test {
 protected:
  void SetUp() override {
    model = std::make_shared<eng::Model>();
    eng::MeshData mesh;
    for (const eng::Vec3& p : {eng::Vec3{-10, -10, 0}, eng::Vec3{10, -10, 0}, eng::Vec3{0, 10, 20}}) {
      eng::Vertex v;
      v.position = p;
      mesh.vertices.push_back(v);
    }
    mesh.indices = {0, 1, 2};
    mesh.subMeshes.push_back({0, 3, -1});
    model->GetMeshes().push_back(mesh);
    model->UpdateBounds();
    camera.Set(eng::Mat3::Identity(), {0, 0, 0});
    context.SetCamera(&camera);
    context.SetSize(400, 300);
    context.SetFieldOfView(90.0f, 0.0f);
    context.SetClipPlanes(1.0f, 1000.0f);
  }

  std::unique_ptr<eng::ModelEntity> Entity(const eng::Vec3& at, std::uint32_t mask = 0xFFFFFFFFu, bool withModel = true) {
    auto entity = std::make_unique<eng::ModelEntity>(world);
    if (withModel) entity->SetModel(model);
    entity->SetPosition(at);
    entity->SetVisibleBitmask(mask);
    return entity;
  }

  ProgramVisibilityCollector Collector(int kind) {
    return ProgramVisibilityCollector(kind, world, [this] { return worldActive; });
  }

  eng::RenderWorld world;
  std::shared_ptr<eng::Model> model;
  eng::Camera camera;
  eng::RenderContext context{"view"};
  bool worldActive = true;
};

TEST_F(Collection, CollectsWhatTheViewSeesIntoBitsAndLists) {
  auto ahead = Entity({100, 0, 0});
  auto behind = Entity({-100, 0, 0});
  auto noMesh = Entity({100, 0, 0}, 0xFFFFFFFFu, false);
  auto hiddenFromView = Entity({100, 20, 0}, eng::kVisibleInShadows);
  auto shadowOnly = Entity({100, -20, 0}, eng::kVisibleInMainView);
  eng::Light nearLight(eng::LightType::Point, world), farLight(eng::LightType::Point, world),
      pointLight(eng::LightType::Point, world), offLight(eng::LightType::Point, world);
  nearLight.SetPosition({-30, 0, 0});  // behind the camera, but its sphere reaches in
  nearLight.SetRadius(40);
  farLight.SetPosition({-300, 0, 0});
  farLight.SetRadius(40);
  pointLight.SetPosition({50, 0, 0});
  pointLight.SetRadius(0);  // a radius of zero counts when the point is inside
  offLight.SetPosition({50, 0, 0});
  offLight.SetEnabled(false);
  eng::VisibilityObject boxless(world), boxed(world), inactive(world), untested(world), noData(world);
  boxed.SetBoundingBox({{-200, -5, -5}, {-150, 5, 5}});
  inactive.SetActive(false);
  untested.SetVisibilityFlags(2);
  noData.SetHasVisibilityData(false);

  ProgramVisibilityCollector full = Collector(ProgramVisibilityCollector::kFull);
  full.SetFromContext(context);
  full.PerformVisibilityDetermination();
  EXPECT_TRUE(full.IsEntityVisible(*ahead));
  EXPECT_FALSE(full.IsEntityVisible(*behind));
  EXPECT_FALSE(full.IsEntityVisible(*noMesh));
  EXPECT_FALSE(full.IsEntityVisible(*hiddenFromView));
  EXPECT_TRUE(full.IsEntityVisible(*shadowOnly));
  EXPECT_EQ(full.GetVisibleEntities().size(), 2u);
  EXPECT_TRUE(full.IsLightVisible(nearLight));
  EXPECT_FALSE(full.IsLightVisible(farLight));
  EXPECT_TRUE(full.IsLightVisible(pointLight));
  EXPECT_FALSE(full.IsLightVisible(offLight));
  EXPECT_EQ(full.GetVisibleLights().size(), 2u);
  EXPECT_TRUE(full.IsVisibilityObjectVisible(boxless));  // without a box: always
  EXPECT_FALSE(full.IsVisibilityObjectVisible(boxed));
  EXPECT_FALSE(full.IsVisibilityObjectVisible(inactive));
  EXPECT_FALSE(full.IsVisibilityObjectVisible(untested));
  EXPECT_FALSE(full.IsVisibilityObjectVisible(noData));
  EXPECT_EQ(full.GetVisibleVisibilityObjects().size(), 1u);
  EXPECT_EQ(full.GetEntityBits().GetCount(), world.GetEntities().GetCount());

  // Kind 1 looks at the shadow bit and collects entities only.
  ProgramVisibilityCollector shadows = Collector(ProgramVisibilityCollector::kEntitiesOnly);
  shadows.SetFromContext(context);
  shadows.PerformVisibilityDetermination();
  EXPECT_TRUE(shadows.IsEntityVisible(*ahead));
  EXPECT_TRUE(shadows.IsEntityVisible(*hiddenFromView));
  EXPECT_FALSE(shadows.IsEntityVisible(*shadowOnly));
  EXPECT_TRUE(shadows.GetVisibleLights().empty());
  EXPECT_FALSE(shadows.IsLightVisible(pointLight));
  EXPECT_FALSE(shadows.IsVisibilityObjectVisible(boxless));

  // The world stops: everything empty, every answer false, from the next determination on.
  worldActive = false;
  full.PerformVisibilityDetermination();
  EXPECT_TRUE(full.GetVisibleEntities().empty());
  EXPECT_TRUE(full.GetVisibleLights().empty());
  EXPECT_TRUE(full.GetVisibleVisibilityObjects().empty());
  EXPECT_FALSE(full.IsEntityVisible(*ahead));
  EXPECT_FALSE(full.IsLightVisible(pointLight));
  EXPECT_FALSE(full.IsVisibilityObjectVisible(boxless));
}

TEST_F(Collection, BitsFollowElementSlotsAsTheWorldChanges) {
  ProgramVisibilityCollector full = Collector(ProgramVisibilityCollector::kFull);
  full.SetFromContext(context);
  std::vector<std::unique_ptr<eng::ModelEntity>> many;
  for (int i = 0; i < 40; ++i) many.push_back(Entity({100.0f + static_cast<float>(i), 0, 0}));
  full.PerformVisibilityDetermination();
  EXPECT_EQ(full.GetVisibleEntities().size(), 40u);
  EXPECT_TRUE(full.IsEntityVisible(*many[39]));
  // An entity that goes frees its slot; the next one takes it and is judged on its own.
  many[5].reset();
  auto replacement = Entity({-100, 0, 0});
  EXPECT_EQ(replacement->GetElementIndex(), 5);
  full.PerformVisibilityDetermination();
  EXPECT_FALSE(full.IsEntityVisible(*replacement));
  EXPECT_EQ(full.GetVisibleEntities().size(), 39u);
  // Sorted by model after the post-process.
  full.PostProcess();
  EXPECT_TRUE(std::is_sorted(full.GetVisibleEntities().begin(), full.GetVisibleEntities().end(),
                             [](const eng::ModelEntity* a, const eng::ModelEntity* b) { return a->GetModel() < b->GetModel(); }));
}

// The element table hands out the lowest free slot, also after slots were dropped from its end
// and the table grew back over them, and a slot freed twice is handed out once.
TEST(ElementTable, ReusesTheLowestFreeSlotThroughShrinksAndRegrowth) {
  eng::ElementTable<int> table;
  std::vector<int> values(12);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(table.Add(&values[static_cast<size_t>(i)]), i);
  table.Remove(7);
  table.Remove(3);
  table.Remove(5);
  EXPECT_EQ(table.GetUsedCount(), 7);
  EXPECT_EQ(table.Add(&values[10]), 3);
  EXPECT_EQ(table.Get(3), &values[10]);
  // The last slots go, and the table shrinks to the highest used one (slots 7 and 8 free).
  table.Remove(9);
  table.Remove(8);
  EXPECT_EQ(table.GetCount(), 7);
  EXPECT_EQ(table.Add(&values[0]), 5);
  EXPECT_EQ(table.Add(&values[1]), 7);
  EXPECT_EQ(table.Add(&values[2]), 8);
  // Slot 7 freed again after the table grew back over it: handed out once, then the end.
  table.Remove(7);
  EXPECT_EQ(table.Add(&values[3]), 7);
  EXPECT_EQ(table.Add(&values[4]), 9);
  EXPECT_EQ(table.GetUsedCount(), 10);
  // Emptied from the top and filled again: the slots come in order.
  for (int i = 9; i >= 0; --i) table.Remove(i);
  EXPECT_EQ(table.GetCount(), 0);
  EXPECT_EQ(table.GetUsedCount(), 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(table.Add(&values[static_cast<size_t>(i)]), i);
  table.Remove(2);
  table.Remove(0);
  table.Remove(1);
  EXPECT_EQ(table.Add(&values[5]), 0);
  EXPECT_EQ(table.Add(&values[6]), 1);
  EXPECT_EQ(table.Add(&values[7]), 2);
  EXPECT_EQ(table.Add(&values[8]), 4);
}

// The sun's cascades with nothing in them are not drawn; the others are, each with its casters.
TEST_F(Collection, EmptyShadowCascadesAreSkipped) {
  eng::Application app;
  eng::Texture color, depth;
  color.Create2D(320, 180, eng::TextureFormat::RGBA8);
  depth.Create2D(320, 180, eng::TextureFormat::Depth24Stencil8);
  eng::RenderContext target{"target"};
  eng::Camera view;
  view.Set(eng::LookAtRotation({1, 0, -0.3f}), {0, 0, 300});
  target.SetCamera(&view);
  target.SetClipPlanes(5.0f, 32000.0f);
  target.SetFieldOfView(0.0f, 45.0f);
  VisibilityCollectorFactory factory(world);
  eng::DeferredRenderer node(app, target, color, depth, false, &factory, world);
  node.SetupSun(1.0f, 3000.0f, 2048, 6.0f);
  node.SetSunDirection({0.02f, 0.01f, -1.0f});  // from high above: each cascade reaches up
  node.ComputeCascades();
  const auto& cascades = node.GetCascades();

  const eng::Vec3 forward = view.GetRotation().Column(0);
  auto casterAt = [&](float distance) { return Entity(view.GetPosition() + forward * distance); };

  app.RenderContexts(node.GetContexts(), eng::kLowestPriority, eng::kGBufferContextPriority);
  EXPECT_EQ(node.GetStats().cascadesDrawn, 0) << "nothing in the world";
  for (int i = 0; i < eng::kShadowCascadeCount; ++i) EXPECT_TRUE(node.IsCascadeEmpty(i));

  {
    // A caster far ahead, beyond the near cascades' reach.
    auto farCaster = casterAt((cascades[1].splitFar + cascades[2].splitFar) * 0.5f);
    app.RenderContexts(node.GetContexts(), eng::kLowestPriority, eng::kGBufferContextPriority);
    EXPECT_TRUE(node.IsCascadeEmpty(0)) << "the near cascade is far from the caster";
    EXPECT_FALSE(node.IsCascadeEmpty(2)) << "the far cascade holds the caster";
    EXPECT_LT(node.GetStats().cascadesDrawn, eng::kShadowCascadeCount);
  }
  {
    std::vector<std::unique_ptr<eng::ModelEntity>> casters;
    casters.push_back(casterAt(cascades[0].splitFar * 0.5f));
    casters.push_back(casterAt((cascades[0].splitFar + cascades[1].splitFar) * 0.5f));
    casters.push_back(casterAt((cascades[1].splitFar + cascades[2].splitFar) * 0.5f));
    app.RenderContexts(node.GetContexts(), eng::kLowestPriority, eng::kGBufferContextPriority);
    EXPECT_EQ(node.GetStats().cascadesDrawn, eng::kShadowCascadeCount) << "a caster in every cascade";
  }
}

TEST(CollectorFactory, MakesOneOfEachKind) {
  eng::RenderWorld world;
  VisibilityCollectorFactory factory(world);
  auto main = factory.CreateMainCollector();
  auto shadow = factory.CreateShadowCollector();
  ASSERT_TRUE(main && shadow);
  EXPECT_EQ(static_cast<ProgramVisibilityCollector*>(main.get())->GetKind(), 0);
  EXPECT_EQ(static_cast<ProgramVisibilityCollector*>(shadow.get())->GetKind(), 1);
}

TEST(CollectorSetup, FilterMaskFromTheContextsRenderFlags) {
  eng::RenderWorld world;
  ProgramVisibilityCollector collector(0, world, nullptr);
  eng::RenderContext context;
  collector.SetFromContext(context, 0);
  EXPECT_EQ(collector.GetFilterMask(), 0xFFu);
  collector.SetFromContext(context, eng::kRenderFlagNoFilterBit0 | eng::kRenderFlagNoFilterBit2);
  EXPECT_EQ(collector.GetFilterMask(), 0xFAu);
  collector.SetFromContext(context, eng::kRenderFlagNoFilterBit1 | eng::kRenderFlagNoFilterBit3);
  EXPECT_EQ(collector.GetFilterMask(), 0xF5u);
  EXPECT_EQ(collector.GetContext(), &context);
  EXPECT_EQ(collector.GetLodReferenceContext(), &context);
}

// ---- occlusion tests ---------------------------------------------------------------------------------

// Queries whose answers the test sets: a query is "pending" until the test finishes it.
class ScriptedQueries : public eng::OcclusionQueryDevice {
 public:
  void BeginBatch() override { ++batches; }
  void EndBatch() override {}
  unsigned IssueBoxQuery(const eng::BoundingBox& box) override {
    const unsigned handle = ++next;
    queries[handle] = Query{box, false, false};
    issued.push_back(handle);
    return handle;
  }
  bool PollResult(unsigned handle, bool& anySamples) override {
    ++polls;
    auto it = queries.find(handle);
    if (it == queries.end() || !it->second.finished) return false;
    anySamples = it->second.seen;
    return true;
  }
  void ReleaseQuery(unsigned handle) override { queries.erase(handle); }

  // Finishes every outstanding query with the answer `seen`.
  void FinishAll(bool seen) {
    for (auto& [handle, query] : queries) {
      query.finished = true;
      query.seen = seen;
    }
  }

  struct Query {
    eng::BoundingBox box;
    bool finished;
    bool seen;
  };
  std::map<unsigned, Query> queries;
  std::vector<unsigned> issued;
  unsigned next = 0;
  int batches = 0;
  int polls = 0;
};

const eng::BoundingBox kBox{{0, 0, 0}, {10, 10, 10}};

TEST(OcclusionTests, AnswerWithTheLastFinishedQueryOfEarlierFrames) {
  OcclusionTestTable table;
  ScriptedQueries device;
  int lamp = 0;
  EXPECT_FALSE(table.Test(nullptr, kBox));
  EXPECT_TRUE(table.Test(&lamp, kBox));  // no answer yet: hidden
  table.IssueQueries(&device);
  ASSERT_EQ(device.issued.size(), 1u);
  table.FetchResults(&device);  // not finished: nothing waits, the answer stays
  EXPECT_TRUE(table.Test(&lamp, kBox));
  table.IssueQueries(&device);  // a second query in flight beside the first
  EXPECT_EQ(device.queries.size(), 2u);
  device.FinishAll(true);
  table.FetchResults(&device);
  EXPECT_FALSE(table.Test(&lamp, kBox));  // seen
  EXPECT_TRUE(device.queries.empty());    // both given back
  table.IssueQueries(&device);
  device.FinishAll(false);
  table.FetchResults(&device);
  EXPECT_TRUE(table.Test(&lamp, kBox));  // hidden again
  EXPECT_EQ(table.GetEntry(0).owner, &lamp);
}

TEST(OcclusionTests, AQueryThatNeverFinishesIsDroppedNotWaitedFor) {
  OcclusionTestTable table;
  ScriptedQueries device;
  int lamp = 0;
  for (int frame = 0; frame < 6; ++frame) {
    table.Test(&lamp, kBox);
    table.IssueQueries(&device);
    table.FetchResults(&device);
  }
  // Never more than the two frames' queries in flight.
  EXPECT_LE(device.queries.size(), 2u);
  EXPECT_EQ(device.issued.size(), 6u);
}

TEST(OcclusionTests, The513thOwnerIsRefused) {
  OcclusionTestTable table;
  ScriptedQueries device;
  std::vector<int> owners(513);
  for (int i = 0; i < 512; ++i) EXPECT_TRUE(table.Test(&owners[static_cast<std::size_t>(i)], kBox));
  EXPECT_EQ(table.GetUsedCount(), 512);
  EXPECT_FALSE(table.Test(&owners[512], kBox));
  table.IssueQueries(&device);
  EXPECT_EQ(device.issued.size(), 512u);  // no query for the refused owner
  // A known owner still gets its entry when the table is full.
  EXPECT_TRUE(table.Test(&owners[7], kBox));
}

TEST(OcclusionTests, AnOwnerThatSkipsAFrameLosesItsEntry) {
  OcclusionTestTable table;
  ScriptedQueries device;
  int lamp = 0, other = 0;
  table.Test(&lamp, kBox);
  table.IssueQueries(&device);
  device.FinishAll(true);
  table.FetchResults(&device);
  EXPECT_FALSE(table.Test(&lamp, kBox));
  table.IssueQueries(&device);
  device.FinishAll(true);
  table.FetchResults(&device);
  // A frame without asking: the entry is freed when the queries are issued.
  table.IssueQueries(&device);
  EXPECT_EQ(table.GetUsedCount(), 0);
  EXPECT_TRUE(device.queries.empty());
  table.FetchResults(&device);
  // Whoever takes the entry next (the same owner or another) starts without an answer.
  EXPECT_TRUE(table.Test(&other, kBox));
  EXPECT_EQ(table.GetEntry(0).owner, &other);
  EXPECT_TRUE(table.Test(&lamp, kBox));
}

TEST(OcclusionTests, BoxesOutsideTheCapturedViewTakeNoEntry) {
  CapturedCamera camera;
  camera.frustum.SetPerspective({0, 0, 0}, eng::Mat3::Identity(), 90.0f, 60.0f, 1.0f, 1000.0f);
  OcclusionTestTable table(&camera);
  int lamp = 0;
  const eng::BoundingBox behind{{-100, -5, -5}, {-90, 5, 5}};
  EXPECT_TRUE(table.Test(&lamp, behind));  // not captured: no view test
  EXPECT_EQ(table.GetUsedCount(), 1);
  camera.valid = true;
  int other = 0;
  EXPECT_FALSE(table.Test(&other, behind));
  EXPECT_EQ(table.GetUsedCount(), 1);
  EXPECT_TRUE(table.TestPoint(&other, {100, 0, 0}));
  EXPECT_EQ(table.GetEntry(1).box.min.x, 92.0f);
  EXPECT_EQ(table.GetEntry(1).box.max.z, 8.0f);
}

TEST(OcclusionTests, WithoutADeviceOnlyTheEntriesAreKept) {
  OcclusionTestTable table;
  int lamp = 0;
  table.Test(&lamp, kBox);
  table.IssueQueries(nullptr);
  table.FetchResults(nullptr);
  EXPECT_EQ(table.GetUsedCount(), 1);
  EXPECT_TRUE(table.Test(&lamp, kBox));
  table.IssueQueries(nullptr);
  table.FetchResults(nullptr);
  table.IssueQueries(nullptr);  // not asked since: freed
  EXPECT_EQ(table.GetUsedCount(), 0);
}

}  // namespace
