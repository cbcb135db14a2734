// Start entry points: the map record and its refused version, the archive, placing on the ground,
// the box, the editor sphere, undo and redo of the edits, and the editor's lines.
#include <gtest/gtest.h>

#include "baselib/archive.h"
#include "engine/render/mesh_objects.h"
#include "game/actors/start_entry_point.h"
#include "game/scene/actor_classes.h"
#include "tests/game/maplogic/maplogic_test_support.h"

namespace {

using maplogictest::Bytes;
using maplogictest::RecordingSink;

// Follows a start entry point through its map record, archive form, ground placement, undo steps
// and display. Cases that need the scene get their point from Add, which makes it through the
// actor class table; copies, the archive and the line drawing use points on the stack. The class
// is registered after the base fixture is up and taken out once the scene is gone. The fake editor
// is switched on for every case, so edits leave undo steps until a case turns it off.
class StartEntryTest : public maplogictest::MapLogicFixture {
 protected:
  void SetUp() override {
    MapLogicFixture::SetUp();
    StartEntryPoint::RegisterClass();
    editor_.exists = true;
  }
  void TearDown() override {
    MapLogicFixture::TearDown();
    // The class table outlives a single test, so the entry is cleared, and only after the base has
    // destroyed the scene.
    RegisterActorClass(AK_START_ENTRY_POINT, nullptr);
  }
  StartEntryPoint* Add() {
    // Needs the registration done in SetUp. The cast is unchecked, and a null from AddActor passes
    // through, which is why callers assert on the result.
    return static_cast<StartEntryPoint*>(scene_->AddActor(MakeActorOfKind(AK_START_ENTRY_POINT, false), false));
  }
};

TEST_F(StartEntryTest, MapRecordRoundTripsAndRefusesNewerVersions) {
  StartEntryPoint* point = Add();
  ASSERT_NE(point, nullptr);
  point->mDirection = {0, 1, 0, 1};
  point->mPosition = {300, 400, 5, 1};
  ASSERT_TRUE(Write(*point, "start.bin"));
  StartEntryPoint copy;
  ASSERT_TRUE(Read(copy, "start.bin"));
  EXPECT_FLOAT_EQ(copy.mDirection.y, 1.0f);
  EXPECT_FLOAT_EQ(copy.mPosition.x, 300.0f);
  EXPECT_EQ(copy.GetName(), point->GetName());
  // One entry, though a point was written and another read: only reading reports to the editor.
  ASSERT_EQ(editor_.readStartPoints.size(), 1u);
  EXPECT_EQ(editor_.readStartPoints[0], &copy);

  // The version word follows the actor record: raise it to 257.
  std::string bytes = FileBytes("start.bin");
  // Counted from the end, so the length of the actor part in front need not be known: 24 bytes of
  // the point's own fields, and the 4-byte version before them.
  const size_t at = bytes.size() - 4 - 24;
  // Makes sure the offset really hits the version word before it is overwritten.
  ASSERT_EQ(bytes.substr(at, 4), Bytes().U32(256).Text());
  bytes.replace(at, 4, Bytes().U32(257).Text());
  Store("newer.bin", bytes);
  StartEntryPoint refused;
  EXPECT_FALSE(Read(refused, "newer.bin"));
  EXPECT_TRUE(Printed("?Invalid startentry point version"));
  EXPECT_FLOAT_EQ(refused.mPosition.x, 0.0f);
}

TEST_F(StartEntryTest, ArchiveKeepsDirectionAndPosition) {
  StartEntryPoint point;
  point.mDirection = {0, -1, 0, 1};
  point.mPosition = {-50, 60, 70, 1};
  auto in = ArchiveOf([&](BLArchive& out) { EXPECT_TRUE(point.SerializeTo(out)); });
  StartEntryPoint copy;
  ASSERT_TRUE(copy.SerializeFrom(*in));
  EXPECT_FLOAT_EQ(copy.mDirection.y, -1.0f);
  EXPECT_FLOAT_EQ(copy.mPosition.z, 70.0f);
  EXPECT_TRUE(copy.HasDisplay());
}

TEST_F(StartEntryTest, SetPositionLandsOnTheGroundAndBoxesTheSphere) {
  StartEntryPoint* point = Add();
  ASSERT_NE(point, nullptr);
  // Below, on and above the ground: all three heights end at 0, so a point under the ground is
  // lifted as well.
  for (float z : {-300.0f, 0.0f, 75.0f}) {
    point->SetPosition({1000, -2000, z, 1});
    EXPECT_FLOAT_EQ(point->mPosition.z, 0.0f) << z;
  }
  EXPECT_FLOAT_EQ(point->mPosition.x, 1000.0f);
  // The box reaches 100 from the point on each axis, measured from the grounded height.
  EXPECT_EQ(point->GetBoxMin(), (eng::Vec3{900, -2100, -100}));
  EXPECT_EQ(point->GetBoxMax(), (eng::Vec3{1100, -1900, 100}));
  ASSERT_TRUE(point->HasDisplay());
  EXPECT_EQ(point->GetSphereMesh()->GetVertexCount(), 600);
  // The grid finds it by its box.
  ASSERT_TRUE(scene_->mGrid.FindObjects(1000, -2000, 0, 10, AK_START_ENTRY_POINT));
  EXPECT_EQ(scene_->mGrid.GetResults().size(), 1u);
}

TEST_F(StartEntryTest, UndoOfAMoveRestoresPositionAndDirectionAndRedoMovesAgain) {
  StartEntryPoint* point = Add();
  ASSERT_NE(point, nullptr);
  point->mPosition = {100, 100, 0, 1};
  point->mDirection = {1, 0, 0, 1};
  point->Move({50, -20, 0, 0});
  ASSERT_EQ(editor_.steps.size(), 1u);
  EXPECT_EQ(editor_.steps[0]->GetName(), BLString("Edit StartEntryPoint : Move"));
  EXPECT_EQ(editor_.steps[0]->GetSize(), 236);
  // Undo has to bring back x = 1 from the step. The later redo gives y = 1 again, so the step
  // takes in the current state when it is undone instead of replaying the move's own result.
  point->mDirection = {0, 1, 0, 1};  // changed behind the step's back
  ASSERT_TRUE(editor_.steps[0]->Undo());
  EXPECT_FLOAT_EQ(point->mPosition.x, 100.0f);
  EXPECT_FLOAT_EQ(point->mDirection.x, 1.0f);
  // The box follows the restored position: 100 - 100 = 0, and 150 - 100 = 50 after the redo.
  EXPECT_FLOAT_EQ(point->GetBoxMin().x, 0.0f);
  ASSERT_TRUE(editor_.steps[0]->Redo());
  EXPECT_FLOAT_EQ(point->mPosition.x, 150.0f);
  EXPECT_FLOAT_EQ(point->mPosition.y, 80.0f);
  EXPECT_FLOAT_EQ(point->mDirection.y, 1.0f);
  EXPECT_FLOAT_EQ(point->GetBoxMin().x, 50.0f);

  point->SetDirection({0, -1, 0, 1});
  point->SetPosition({0, 0, 0, 1});
  ASSERT_EQ(editor_.steps.size(), 3u);
  EXPECT_EQ(editor_.steps[1]->GetName(), BLString("Edit StartEntryPoint : Direction"));
  EXPECT_EQ(editor_.steps[2]->GetName(), BLString("Edit StartEntryPoint : Position"));
  // Without an editor nothing is recorded.
  editor_.exists = false;
  point->Move({1, 0, 0, 0});
  EXPECT_EQ(editor_.steps.size(), 3u);
}

TEST_F(StartEntryTest, ShownFlagBuildsAndReleasesTheSphereOnlyInTheEditor) {
  StartEntryPoint* point = Add();
  ASSERT_NE(point, nullptr);
  point->Rebuild();
  ASSERT_TRUE(point->HasDisplay());
  point->SetShown(false);
  EXPECT_FALSE(point->HasDisplay());
  UpdateSceneStartEntryPoints();  // the editor's frame shows every point
  EXPECT_TRUE(point->IsShown());
  EXPECT_TRUE(point->HasDisplay());
  session_.exists = true;  // in a game no sphere is built
  // Hiding first releases the sphere built above; otherwise the last check would find that one
  // still there.
  point->SetShown(false);
  point->SetShown(true);
  EXPECT_FALSE(point->HasDisplay());
}

TEST_F(StartEntryTest, EditorLinesShowArrowRingAndCrossesWhenHighlighted) {
  StartEntryPoint point;
  point.mPosition = {0, 0, 40, 1};
  point.mDirection = {1, 0, 0, 1};
  RecordingSink plain;
  point.Draw(false, plain);
  // Three arrow lines come first, then the 20 of the ring, so index 3 is the first ring line.
  ASSERT_EQ(plain.lines.size(), 3u + 20u);
  // The arrow lies 2 above the ground, not at the point's own height of 40.
  EXPECT_EQ(plain.lines[0].from, (eng::Vec3{0, 0, 2}));  // the ground is at 0
  EXPECT_EQ(plain.lines[0].to, (eng::Vec3{120, 0, 2}));
  EXPECT_EQ(plain.lines[0].color, (eng::Color{128, 128, 0, 128}));
  EXPECT_EQ(plain.lines[3].color, (eng::Color{128, 128, 0, 255}));
  RecordingSink lit;
  point.Draw(true, lit);
  // Highlighting adds six lines, 29 against 23, and shifts the later indices.
  ASSERT_EQ(lit.lines.size(), 3u + 3u + 20u + 3u);
  EXPECT_EQ(lit.lines[0].color, (eng::Color{255, 255, 0, 255}));
  EXPECT_EQ(lit.lines[3].color, (eng::Color{255, 255, 0, 255}));
  EXPECT_EQ(lit.lines[6].color, (eng::Color{64, 64, 0, 255}));
  EXPECT_EQ(lit.lines.back().color, (eng::Color{255, 255, 255, 255}));
  // This stroke starts 30 below the point's height: 40 - 30.
  EXPECT_FLOAT_EQ(lit.lines.back().from.z, 10.0f);  // the white cross stands at the point itself
}

}  // namespace
