// The mesh batcher: batches by texture name, the refill of every frame, the vertex storage and
// the notifications around a renderer reset; draws counted by the renderer's recording back end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/device.h"
#include "engine/render/technique.h"
#include "game/scene/escene.h"
#include "game/scene/mesh_batcher.h"
#include "tests/game/batching/batching_test_support.h"

namespace {

using batchtest::CallLog;
using batchtest::Draw;
using batchtest::Entry;
using batchtest::QuadItem;
using batchtest::Tags;

// Registers stub items with a MeshBatcher, runs Update, and compares what the stubs logged with
// what Draw collects from the engine's mesh objects. Register files an entry under its texture,
// and Update has the visible items write their vertices into that batch's buffer. The mesh object
// list and the techniques are shared by the whole process, while each test gets a fresh batcher. A
// batch holds plain pointers to its items, so no Update may follow once a test's local items are
// gone.
class MeshBatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A batch takes its technique at registration, before any Update, so the library has to be
    // present before the first Register.
    batchtest::AddTestTechniques();
    batcher.SetEnabled(true);
  }

  // ASSERT_NE cannot be used in a function that returns a value. A missing batch is therefore
  // reported as a failure, and an empty static one keeps the returned reference valid.
  const MeshBatch& Batch(const char* texture) {
    const MeshBatch* batch = batcher.FindBatch(texture);
    EXPECT_NE(batch, nullptr) << texture;
    static const MeshBatch kNone;
    return batch != nullptr ? *batch : kNone;
  }

  CallLog log;
  MeshBatcher batcher;
};

TEST_F(MeshBatcherTest, ItemsOfOneTextureShareOneBatchAndOneDraw) {
  QuadItem a("a", &log, 1.0f), b("b", &log, 2.0f), c("c", &log, 3.0f), d("d", &log, 4.0f);
  batcher.Register(Entry(&a, "marks/blood.dds"));
  batcher.Register(Entry(&b, "marks/blood.dds"));
  batcher.Register(Entry(&c, "marks/dirt.dds"));
  // A name differing only in case is the same texture.
  batcher.Register(Entry(&d, "MARKS/Blood.DDS"));
  ASSERT_EQ(batcher.GetBatchCount(), 2);
  EXPECT_EQ(Batch("marks/blood.dds").items.size(), 3u);
  batcher.Update();

  const auto draws = Draw();
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].primitives, 6);  // three quads in one draw
  // Each item writes six vertices carrying its own tag. Item 4 follows 2 directly, although 3 was
  // registered between them, because 3 went to the other texture's batch.
  EXPECT_EQ(Tags(draws[0]), (std::vector<float>{1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 4, 4, 4, 4, 4, 4}));
  EXPECT_EQ(draws[1].primitives, 2);
  // Searching backwards from position 0 is a test for a prefix. The mesh keeps the spelling of the
  // name that was registered first, and the rest of its name is left out of the comparison.
  EXPECT_EQ(draws[0].mesh.rfind("<marks/blood.dds_mesh_0x", 0), 0u) << draws[0].mesh;
  EXPECT_EQ(draws[1].mesh.rfind("<marks/dirt.dds_mesh_", 0), 0u) << draws[1].mesh;
  EXPECT_EQ(draws[0].technique, "batch_a");
}

TEST_F(MeshBatcherTest, BatchesRefillInCaseBlindNameOrderAndItemsInRegistrationOrder) {
  QuadItem b1("b1", &log), a1("a1", &log), c1("c1", &log), b2("b2", &log);
  batcher.Register(Entry(&b1, "b.dds"));
  batcher.Register(Entry(&a1, "A.dds"));
  batcher.Register(Entry(&c1, "c.dds"));
  batcher.Register(Entry(&b2, "B.dds"));
  batcher.Update();
  // The batch for b.dds was made first, yet A.dds is filled first. The update notice goes once to
  // each batch, to its first item, so b2 writes but is not notified.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"a1:write", "a1:updated", "b1:write", "b2:write", "b1:updated",
                                                 "c1:write", "c1:updated"}));
}

TEST_F(MeshBatcherTest, RefillPassesEachItemItsReferenceValueAndTheRoomLeft) {
  // Only the addresses of these two matter; they serve as references that can be told apart.
  int first = 0, second = 0;
  QuadItem a("a"), b("b"), hidden("hidden");
  hidden.visible = false;
  batcher.Register(Entry(&a, "t.dds", "batch_a", &first, 7));
  batcher.Register(Entry(&hidden, "t.dds", "batch_a", nullptr, 8));
  batcher.Register(Entry(&b, "t.dds", "batch_a", &second, 9));
  batcher.Update();
  EXPECT_EQ(a.references, (std::vector<void*>{&first}));
  EXPECT_EQ(a.dataValues, (std::vector<int32_t>{7}));
  EXPECT_EQ(b.references, (std::vector<void*>{&second}));
  EXPECT_EQ(b.dataValues, (std::vector<int32_t>{9}));
  EXPECT_TRUE(hidden.rooms.empty());
  EXPECT_EQ(a.rooms, (std::vector<int>{MeshBatcher::kInitialVertices}));
  // The room shrinks by the six vertices that the first item wrote. The hidden item between them
  // is not asked to write and uses up none.
  EXPECT_EQ(b.rooms, (std::vector<int>{MeshBatcher::kInitialVertices - 6}));
  EXPECT_EQ(Batch("t.dds").referenceObject, &first);
}

TEST_F(MeshBatcherTest, RenderOrderAndSortKeyComeFromTheFirstRegisteredItem) {
  QuadItem first("first"), second("second");
  first.order = 8388608;
  first.sortKey = -1;
  first.visible = false;  // still the batch's first item
  second.order = 5;
  second.sortKey = 3;
  batcher.Register(Entry(&first, "t.dds"));
  batcher.Register(Entry(&second, "t.dds"));
  batcher.Update();
  const auto draws = Draw();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].order, 8388608);
  EXPECT_EQ(draws[0].sortKey, -1);
  // The notice goes to the first registered item even though it is hidden and wrote nothing,
  // because the second item gave the batch something to draw.
  EXPECT_EQ(first.batchUpdates, 1);
  EXPECT_EQ(second.batchUpdates, 0);
}

TEST_F(MeshBatcherTest, ABatchWithNothingVisibleIsHiddenWithNoTriangles) {
  QuadItem a("a"), b("b"), other("other");
  batcher.Register(Entry(&a, "t.dds"));
  batcher.Register(Entry(&b, "t.dds"));
  batcher.Register(Entry(&other, "u.dds"));
  batcher.Update();
  ASSERT_EQ(Draw().size(), 2u);

  a.visible = b.visible = false;
  batcher.Update();
  // This reference is used again after the next Update, which relies on a refill keeping the batch
  // and its mesh objects in place.
  const MeshBatch& batch = Batch("t.dds");
  EXPECT_EQ(batch.meshObject->GetVisibleBitmask(), 0u);
  EXPECT_EQ(batch.meshBuffer->GetPrimitiveCount(), 0);
  // The count is still the 1 from the first Update.
  EXPECT_EQ(a.batchUpdates, 1);  // not told about the empty refill
  const auto draws = Draw();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].mesh.rfind("<u.dds", 0), 0u);

  // Visible again: shown again.
  b.visible = true;
  batcher.Update();
  EXPECT_EQ(batch.meshObject->GetVisibleBitmask(), 0xFFFFFFFFu);
  EXPECT_EQ(Draw().size(), 2u);
}

TEST_F(MeshBatcherTest, ASecondEffectForATextureKeepsTheFirstTechnique) {
  QuadItem a("a"), b("b");
  batcher.Register(Entry(&a, "t.dds", "batch_a"));
  // The name matches the existing batch apart from case, so the item joins it and its own effect
  // name has no influence on the technique.
  batcher.Register(Entry(&b, "T.DDS", "batch_b"));
  ASSERT_EQ(batcher.GetBatchCount(), 1);
  ASSERT_NE(Batch("t.dds").meshBuffer->GetDefaultTechnique(), nullptr);
  EXPECT_EQ(Batch("t.dds").meshBuffer->GetDefaultTechnique()->GetName(), "batch_a");
}

TEST_F(MeshBatcherTest, UnregisterTakesOutTheItemWithItsValueAndIgnoresWhatIsUnknown) {
  QuadItem a("a"), b("b"), c("c"), stranger("stranger");
  batcher.Register(Entry(&a, "t.dds", "batch_a", nullptr, 1));
  batcher.Register(Entry(&b, "t.dds", "batch_a", &b, 2));
  batcher.Register(Entry(&c, "t.dds", "batch_a", nullptr, 3));

  // Unknown item, unknown texture: nothing changes.
  batcher.Unregister(Entry(&stranger, "t.dds"));
  batcher.Unregister(Entry(&a, "nothing.dds"));
  EXPECT_EQ(Batch("t.dds").items, (std::vector<MeshBatchItem*>{&a, &b, &c}));
  EXPECT_EQ(Batch("t.dds").dataValues, (std::vector<int32_t>{1, 2, 3}));

  // This entry carries neither the reference nor the value given at registration, so the item and
  // the case-blind texture name are enough to find it. Items, values and references are parallel
  // lists and must lose the same index. Only the removed item had a non-null reference, so two
  // nulls show that the right one went.
  batcher.Unregister(Entry(&b, "T.dds"));
  EXPECT_EQ(Batch("t.dds").items, (std::vector<MeshBatchItem*>{&a, &c}));
  EXPECT_EQ(Batch("t.dds").dataValues, (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(Batch("t.dds").references, (std::vector<void*>{nullptr, nullptr}));

  // An emptied batch stays, hidden.
  batcher.Unregister(Entry(&a, "t.dds"));
  batcher.Unregister(Entry(&c, "t.dds"));
  EXPECT_EQ(batcher.GetBatchCount(), 1);
  // The refill has to cope with a batch that has no first item to ask for render order or sort
  // key.
  batcher.Update();
  EXPECT_TRUE(Draw().empty());
}

TEST_F(MeshBatcherTest, NothingIsRefilledWhileDisabled) {
  QuadItem a("a", &log);
  batcher.Register(Entry(&a, "t.dds"));
  batcher.SetEnabled(false);
  batcher.Update();
  EXPECT_TRUE(log.calls.empty());
  batcher.SetEnabled(true);
  batcher.Update();
  // The item stayed registered while the batcher was off; the two calls are its write and its
  // update notice.
  EXPECT_EQ(log.calls.size(), 2u);
}

TEST_F(MeshBatcherTest, StorageGrowsToTwiceTheNeedAndIsReusedWhileLargeEnough) {
  std::vector<std::unique_ptr<QuadItem>> items;
  for (int i = 0; i < 3000; ++i) {
    items.push_back(std::make_unique<QuadItem>("q"));
    batcher.Register(Entry(items.back().get(), "t.dds"));
  }
  // The buffer object stays the same when the storage grows, so this reference can be kept across
  // all the updates below.
  const eng::VertexMeshBuffer& mesh = *Batch("t.dds").meshBuffer;
  // Registering 3000 items does not enlarge the storage. The need is worked out in Update: 3000 *
  // 6 = 18000 vertices, doubled to 36000.
  EXPECT_EQ(mesh.GetVertexCount(), MeshBatcher::kInitialVertices);
  const int made = mesh.GetAllocationCount();

  batcher.Update();  // 18000 vertices needed
  EXPECT_EQ(mesh.GetVertexCount(), 36000);
  EXPECT_EQ(mesh.GetAllocationCount(), made + 1);
  EXPECT_EQ(mesh.GetPrimitiveCount(), 6000);

  // Steady frames, fewer items, more items within the room: no new storage.
  batcher.Update();
  for (int i = 0; i < 1000; ++i) items[static_cast<size_t>(i)]->visible = false;
  batcher.Update();
  // With 1000 items hidden, 2000 quads of two triangles remain. The storage keeps its larger size.
  EXPECT_EQ(mesh.GetPrimitiveCount(), 4000);
  for (int i = 0; i < 2000; ++i) {
    items.push_back(std::make_unique<QuadItem>("q"));
    batcher.Register(Entry(items.back().get(), "t.dds"));
  }
  batcher.Update();  // 24000
  EXPECT_EQ(mesh.GetVertexCount(), 36000);
  EXPECT_EQ(mesh.GetAllocationCount(), made + 1);
  // The items are destroyed before the fixture's batcher, so they are taken out while their
  // pointers still hold.
  for (auto& item : items) batcher.Unregister(Entry(item.get(), "t.dds"));
}

TEST_F(MeshBatcherTest, ReleaseLeavesNoStorageAndRestoreBringsBackTheRememberedRoomRefilled) {
  std::vector<std::unique_ptr<QuadItem>> items;
  for (int i = 0; i < 3000; ++i) {
    items.push_back(std::make_unique<QuadItem>("q"));
    batcher.Register(Entry(items.back().get(), "big.dds"));
  }
  QuadItem small("small");
  batcher.Register(Entry(&small, "small.dds"));
  batcher.Update();

  eng::TriggerReleaseResources();
  for (const auto& [name, batch] : batcher.GetBatches()) {
    EXPECT_EQ(batch->meshBuffer->GetVertexCount(), 0) << name.GetText();
    EXPECT_EQ(batch->meshBuffer->GetVertexBytes(), nullptr) << name.GetText();
  }
  EXPECT_TRUE(Draw().empty());

  eng::TriggerRestoreResources();
  // No Update runs between the restore and the draw below. The restore itself must allocate the
  // remembered 36000 vertices and refill them, or the draw would not show 6000 primitives.
  EXPECT_EQ(Batch("big.dds").meshBuffer->GetVertexCount(), 36000);
  EXPECT_EQ(Batch("small.dds").meshBuffer->GetVertexCount(), MeshBatcher::kInitialVertices);
  const auto draws = Draw();
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].primitives, 6000);
  EXPECT_EQ(draws[1].primitives, 2);
  for (auto& item : items) batcher.Unregister(Entry(item.get(), "big.dds"));
}

TEST_F(MeshBatcherTest, ClearDestroysEveryBatchAndItsMesh) {
  QuadItem a("a"), b("b");
  batcher.Register(Entry(&a, "t.dds"));
  batcher.Register(Entry(&b, "u.dds"));
  const int objects = eng::GetMeshObjects().GetCount();
  batcher.Clear();
  EXPECT_EQ(batcher.GetBatchCount(), 0);
  // Each batch owns one mesh object. The count is compared with the earlier one because the list
  // is shared and may hold objects from elsewhere.
  EXPECT_EQ(eng::GetMeshObjects().GetCount(), objects - 2);
  // Registering again makes a new batch.
  batcher.Register(Entry(&a, "t.dds"));
  EXPECT_EQ(batcher.GetBatchCount(), 1);
}

// Faults mended: an item that writes more than it announced stops its batch (an assertion in
// debug builds) instead of running past the storage.
TEST_F(MeshBatcherTest, AnItemWritingMoreThanItAnnouncedStopsItsBatch) {
  QuadItem honest("honest", nullptr, 1.0f), greedy("greedy", nullptr, 2.0f), later("later", nullptr, 3.0f);
  // There is plenty of storage for 12 vertices here, so what is tested is the comparison with the
  // announced six, not the room left.
  greedy.writes = 12;  // announces 6
  batcher.Register(Entry(&honest, "t.dds"));
  batcher.Register(Entry(&greedy, "t.dds"));
  batcher.Register(Entry(&later, "t.dds"));
  // In a debug build the statement dies in a child process, so the parent's batcher is never
  // updated. The checks that follow therefore apply only with NDEBUG, where the call runs in
  // place.
  EXPECT_DEBUG_DEATH(batcher.Update(), "wrote more vertices than it announced");
#ifdef NDEBUG
  const auto draws = Draw();
  ASSERT_EQ(draws.size(), 1u);
  // The quad written before the fault is still drawn. The greedy item's vertices are dropped, and
  // the item after it is not asked at all.
  EXPECT_EQ(Tags(draws[0]), (std::vector<float>{1, 1, 1, 1, 1, 1}));
  EXPECT_TRUE(later.rooms.empty());
#endif
}

TEST_F(MeshBatcherTest, AnItemAnsweringMoreThanTheRoomLeftStopsItsBatch) {
  // The storage is exactly full after the first item's room: the second would run past it.
  QuadItem big("big"), liar("liar");
  // The announced counts add up to exactly kInitialVertices, so the storage does not grow and the
  // second item is left with room for 3.
  big.announced = big.writes = MeshBatcher::kInitialVertices - 3;
  liar.announced = 3;
  liar.writes = 0;
  // The stub writes nothing and only answers 6, so the wrong count is tested without touching
  // memory past the storage.
  liar.answers = 6;  // claims more than the 3 it was given room for
  batcher.Register(Entry(&big, "t.dds"));
  batcher.Register(Entry(&liar, "t.dds"));
  EXPECT_DEBUG_DEATH(batcher.Update(), "wrote more vertices than it announced");
#ifdef NDEBUG
  EXPECT_EQ(liar.rooms, (std::vector<int>{3}));
  EXPECT_EQ(Batch("t.dds").meshBuffer->GetPrimitiveCount(), big.writes / 3);
#endif
}

// The scene owns one batcher from its construction; its Clear releases the batches and its
// visual step refills them.
TEST(SceneMeshBatcher, TheSceneMakesClearsAndRefillsItsBatcher) {
  batchtest::AddTestTechniques();
  EScene scene(false);
  ASSERT_NE(scene.mMeshBatcher, nullptr);
  EXPECT_FALSE(scene.mMeshBatcher->IsEnabled());
  CallLog log;
  QuadItem item("item", &log);
  scene.mMeshBatcher->Register(Entry(&item, "t.dds"));
  // The scene's batcher starts disabled, and without this call the visual step would leave the log
  // empty.
  scene.mMeshBatcher->SetEnabled(true);
  scene.UpdateObjectVisuals();
  EXPECT_EQ(log.calls, (std::vector<std::string>{"item:write", "item:updated"}));
  scene.Clear();
  EXPECT_EQ(scene.mMeshBatcher->GetBatchCount(), 0);
  scene.UpdateObjectVisuals();
  // The log still holds the two earlier calls: Clear dropped the entry with its batch, so the
  // second visual step has no item to ask.
  EXPECT_EQ(log.calls.size(), 2u);
}

}  // namespace
