// Force fields and force volumes: the force and its falloffs (and the faults of a zero radius
// and the centre), the objects a field or volume reaches, expiry, the stored forms, the editing
// with its undo steps, and the displays that only the editor builds.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/devices.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "baselib/mapstream.h"
#include "engine/render/mesh_objects.h"
#include "game/actors/force_field.h"
#include "game/actors/force_volume.h"
#include "game/actors/position_color_mesh.h"
#include "game/scene/escene.h"
#include "game/scene/record_versions.h"
#include "game/scene/scene_seams.h"
#include "tests/support/record_files.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"

namespace {

class Editor : public SceneEditor {
 public:
  bool Exists() const override { return exists; }
  void AddUndoStep(std::unique_ptr<UndoStep> step, bool clearRedo) override {
    (void)clearRedo;
    steps.push_back(std::move(step));
  }
  bool exists = true;
  std::vector<std::unique_ptr<UndoStep>> steps;
};

// A plain actor with a box, of a kind the fields reach.
class Box : public Actor {
 public:
  Box(const eng::Vec3& min, const eng::Vec3& max, uint32_t kind = AK_OBJECT) : Actor(kind) { SetBox(min, max); }
};

class Forces : public ::testing::Test, public testsupport::RecordFiles {
 protected:
  void SetUp() override {
    dir_ = testsupport::MakeTempFolder("zun-forces");
    ASSERT_FALSE(dir_.empty());
    SetRecordFolder(dir_);
    BLSetConsole(&console_);
    device_ = std::make_unique<FSDeviceLocal>();
    SetSceneEditor(&editor_);
    ForceField::RegisterClass();
    ForceVolume::RegisterClass();
    scene_ = std::make_unique<EScene>(false);
  }
  void TearDown() override {
    scene_.reset();
    SetSceneEditor(nullptr);
    device_.reset();
    BLSetConsole(nullptr);
    testsupport::RemoveTree(dir_);
  }
  // A radial field at the origin.
  static void Radial(ForceField& field, float radius, float force, int32_t forceType, float factor) {
    field.mRadius = radius;
    field.mForce = force;
    field.mType = ForceField::kRadial;
    field.mForceType = forceType;
    field.mForceFactor = factor;
  }
  static eng::Vec4 At(const ForceField& field, const eng::Vec4& p) {
    eng::Vec4 out{7.0f, 7.0f, 7.0f, 7.0f};
    field.GetForceAt(p, out);
    return out;
  }
  // The actor's archive form written to a file of the folder and read back into `into`.
  template <class A>
  bool ArchiveRoundTrip(A& from, A& into) {
    const std::string path = (dir_ / "save.bin").string();
    {
      BLArchive out;
      if (!out.OpenWrite(path.c_str(), "Z", 1, BLFM_WRITE)) return false;
      out.SetVersion(static_cast<int32_t>(RecordVersion::kSceneArchive));
      if (!from.SerializeTo(out) || !out.Close()) return false;
    }
    BLArchive in;
    if (!in.OpenRead(path.c_str(), nullptr, nullptr, BLFM_READ, false)) return false;
    in.SetVersion(static_cast<int32_t>(RecordVersion::kSceneArchive));
    return into.SerializeFrom(in);
  }
  static float Length(const eng::Vec4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
  static std::unique_ptr<Polygon> Triangle(float z) {
    auto polygon = std::make_unique<Polygon>();
    polygon->mRecordUndo = false;
    polygon->AddPoint({0.0f, 0.0f, z}, false);
    polygon->AddPoint({100.0f, 0.0f, z}, false);
    polygon->AddPoint({0.0f, 100.0f, z}, false);
    return polygon;
  }

  std::filesystem::path dir_;
  testsupport::RecordingConsole console_;
  std::unique_ptr<FSDeviceLocal> device_;
  Editor editor_;
  std::unique_ptr<EScene> scene_;
};

// ---------------------------------------------------------------------------------------------
// The force

TEST_F(Forces, FalloffsOfARadialField) {
  ForceField field;  // on the stack, without display
  EXPECT_EQ(field.mSphereMesh, nullptr);
  Radial(field, 800.0f, 100000.0f, ForceField::kLinear, 1.0f);
  eng::Vec4 f = At(field, {400.0f, 0.0f, 0.0f, 1.0f});
  EXPECT_NEAR(f.x, 50000.0f, 0.5f);
  EXPECT_EQ(f.w, 1.0f);
  f = At(field, {0.0f, -400.0f, 0.0f, 1.0f});
  EXPECT_NEAR(f.y, -50000.0f, 0.5f);  // away from the centre
  field.mForceType = ForceField::kQuadratic;
  EXPECT_NEAR(At(field, {400.0f, 0.0f, 0.0f, 1.0f}).x, 25000.0f, 0.5f);
  const float edge = At(field, {799.0f, 0.0f, 0.0f, 1.0f}).x;
  EXPECT_GT(edge, 0.0f);
  EXPECT_LT(edge, 1.0f);

  struct Case {
    int32_t forceType;
    float factor;
    float at;
    float expected;
  };
  const float t = 0.25f;
  const Case cases[] = {
      {ForceField::kLinear, 1.0f, 800.0f, 0.0f},
      {ForceField::kQuadratic, 1.0f, 800.0f, 0.0f},
      {ForceField::kConstant, 1.0f, 800.0f, 100000.0f},
      {7, 1.0f, 200.0f, 100000.0f},  // unknown falloffs are constant
      {ForceField::kLinear, 0.0f, 200.0f, 100000.0f * (1 - t) * (1 - t)},
      {ForceField::kQuadratic, 0.0f, 200.0f, 100000.0f * (1 - t) * (1 - t) * (1 - t)},
  };
  for (const Case& c : cases) {
    field.mForceType = c.forceType;
    field.mForceFactor = c.factor;
    EXPECT_NEAR(At(field, {c.at, 0.0f, 0.0f, 1.0f}).x, c.expected, 0.5f) << c.forceType << " " << c.factor;
  }
  // Beyond the radius: nothing, w left alone.
  f = At(field, {801.0f, 0.0f, 0.0f, 1.0f});
  EXPECT_EQ(Length(f), 0.0f);
  EXPECT_EQ(f.w, 7.0f);
}

TEST_F(Forces, DirectionalFieldKeepsItsDirectionsLengthAndFaultsGiveNothing) {
  ForceField field;
  field.mRadius = 500.0f;
  field.mForce = 10.0f;
  field.mType = ForceField::kDirectional;
  field.mForceType = ForceField::kConstant;
  field.mDirection = {0.0f, 2.0f, 0.0f, 1.0f};
  const eng::Vec4 f = At(field, {100.0f, 100.0f, 0.0f, 1.0f});
  EXPECT_EQ(f.y, 20.0f);
  EXPECT_EQ(f.x, 0.0f);
  // A radius of 0 (or less) and the centre of a radial field push nothing instead of NaN.
  field.mRadius = 0.0f;
  EXPECT_EQ(Length(At(field, {0.0f, 0.0f, 0.0f, 1.0f})), 0.0f);
  field.mRadius = -5.0f;
  EXPECT_EQ(Length(At(field, {0.0f, 0.0f, 0.0f, 1.0f})), 0.0f);
  Radial(field, 800.0f, 100000.0f, ForceField::kLinear, 1.0f);
  const eng::Vec4 centre = At(field, {0.0f, 0.0f, 0.0f, 1.0f});
  EXPECT_TRUE(std::isfinite(centre.x) && std::isfinite(centre.y) && std::isfinite(centre.z));
  EXPECT_EQ(Length(centre), 0.0f);
}

TEST_F(Forces, ExpiryCountsTicks) {
  ForceField field;
  for (int k = 0; k < 100; ++k) field.Tick();
  EXPECT_FALSE(field.IsExpired());  // duration 0: never
  field.mDuration = 3;
  field.ResetElapsed();
  for (int k = 0; k < 3; ++k) {
    field.Tick();
    EXPECT_FALSE(field.IsExpired()) << k;
  }
  field.Tick();
  EXPECT_TRUE(field.IsExpired());
}

// ---------------------------------------------------------------------------------------------
// Objects in reach

TEST_F(Forces, FieldTakesBoxesReachingIntoItsSphere) {
  ForceField field;
  field.mDisplay = false;
  Radial(field, 100.0f, 1.0f, ForceField::kConstant, 1.0f);
  field.mPosition = {1000.0f, 1000.0f, 100.0f, 1.0f};
  struct Case {
    eng::Vec3 min, max;
    bool taken;
  };
  const Case cases[] = {
      {{1080, 990, 90}, {1200, 1010, 110}, true},   // from +x
      {{800, 990, 90}, {920, 1010, 110}, true},     // from -x
      {{990, 1080, 90}, {1010, 1200, 110}, true},   // from +y
      {{990, 990, 190}, {1010, 1010, 300}, true},   // from +z
      {{1060, 1060, 160}, {1200, 1200, 300}, false},  // nearest corner 104 away
      {{1050, 1050, 150}, {1200, 1200, 300}, true},  // a corner 86.6 away
      {{1090, 1090, 190}, {1200, 1200, 300}, false},  // inside the cube, corner 156 away
      {{1101, 990, 90}, {1200, 1010, 110}, false},  // outside the cube
  };
  std::vector<std::unique_ptr<Box>> boxes;
  for (const Case& c : cases) {
    boxes.push_back(std::make_unique<Box>(c.min, c.max));
    scene_->mGrid.AddObject(boxes.back().get());
  }
  field.CollectObjects();
  for (size_t k = 0; k < boxes.size(); ++k) {
    const bool taken = std::find(field.mAffected.begin(), field.mAffected.end(), boxes[k].get()) != field.mAffected.end();
    EXPECT_EQ(taken, cases[k].taken) << k;
  }
  for (auto& box : boxes) scene_->mGrid.RemoveObject(box.get(), true);
}

TEST_F(Forces, VolumeNeedsHeightOverlapAndAnEdgeCrossingOrOneShapeInsideTheOther) {
  auto* volume = new ForceVolume();
  scene_->AddActor(volume, false);
  volume->SetPolygon(*Triangle(10.0f));
  struct Case {
    eng::Vec3 min, max;
    bool taken;
  };
  const Case cases[] = {
      {{10, 10, 0}, {20, 20, 30}, true},       // first corner inside
      {{-10, 40, 0}, {10, 50, 30}, true},      // an edge crosses
      {{10, 10, 70}, {20, 20, 90}, false},     // above the prism
      {{200, 200, 0}, {300, 300, 30}, false},  // away
      {{-10, -10, 0}, {50, 10, 30}, true},     // across the first edge
      {{-50, -50, 0}, {300, 300, 30}, true},   // encloses the whole volume
      {{-50, -50, 70}, {300, 300, 90}, false}, // encloses it, but above
  };
  std::vector<std::unique_ptr<Box>> boxes;
  for (const Case& c : cases) {
    boxes.push_back(std::make_unique<Box>(c.min, c.max, AK_PERSON));
    scene_->mGrid.AddObject(boxes.back().get());
  }
  volume->CollectObjects();
  for (size_t k = 0; k < boxes.size(); ++k) {
    const bool taken =
        std::find(volume->mAffected.begin(), volume->mAffected.end(), boxes[k].get()) != volume->mAffected.end();
    EXPECT_EQ(taken, cases[k].taken) << k;
  }
  for (auto& box : boxes) scene_->mGrid.RemoveObject(box.get(), true);
}

// ---------------------------------------------------------------------------------------------
// Stored forms

bool WriteOldField(ForceField& field, BLFile* file, uint32_t version, const char* name) {
  auto f = [&](float v) { return WriteStreamUInt32(file, std::bit_cast<uint32_t>(v)); };
  return field.Actor::WriteToStream(file) && WriteStreamUInt32(file, version) &&
         WriteStreamVector(file, {1, 2, 3}) && f(800.0f) && WriteStreamUInt32(file, 1) &&
         WriteStreamVector(file, {0, 0, 1}) && f(0.1f) && f(100000.0f) && f(0.2f) && WriteStreamUInt32(file, 2) &&
         f(1.0f) && WriteStreamUInt32(file, 4) && WriteStreamString(file, BLString(name));
}

TEST_F(Forces, FieldRecordsOldNewerAndArchive) {
  ForceField writer;
  writer.SetName(u"Blast");
  BLFile* file = BLFileSystem::Open(Name("old.bin").GetText(), BLFM_WRITE, false);
  ASSERT_TRUE(WriteOldField(writer, file, 256, "Vol\xe9"));
  BLFileSystem::Close(file);
  ForceField read;
  ASSERT_TRUE(Read(read, "old.bin"));
  EXPECT_EQ(read.mRadius, 800.0f);
  EXPECT_EQ(read.mForceType, 2);
  EXPECT_EQ(read.mDuration, 4u);
  EXPECT_TRUE(read.mForceVolumeName == u"Vol\u00e9");
  ASSERT_TRUE(Write(read, "new.bin"));
  ForceField again;
  ASSERT_TRUE(Read(again, "new.bin"));
  EXPECT_TRUE(again.mForceVolumeName == u"Vol\u00e9");
  // Written as 257: the version word follows the actor's record.
  BLFile* actorOnly = BLFileSystem::Open(Name("actor.bin").GetText(), BLFM_WRITE, false);
  ASSERT_TRUE(read.Actor::WriteToStream(actorOnly));
  BLFileSystem::Close(actorOnly);
  const size_t at = FileBytes("actor.bin").size();
  std::string bytes = FileBytes("new.bin");
  EXPECT_EQ(static_cast<unsigned char>(bytes[at]), 1u);  // 257 = 0x101
  EXPECT_EQ(static_cast<unsigned char>(bytes[at + 1]), 1u);
  // 258 fails without a message.
  bytes[at] = 2;
  Store("newer.bin", bytes);
  const int lines = static_cast<int>(console_.Lines().size());
  ForceField newer;
  EXPECT_FALSE(Read(newer, "newer.bin"));
  EXPECT_EQ(static_cast<int>(console_.Lines().size()), lines);

  // The archive.
  read.mElapsed = 3;
  read.mDisplay = false;
  ForceField restored;
  ASSERT_TRUE(ArchiveRoundTrip(read, restored));
  EXPECT_EQ(restored.mElapsed, 3u);
  EXPECT_FALSE(restored.mDisplay);
  EXPECT_EQ(restored.mForce, 100000.0f);
  EXPECT_TRUE(restored.mForceVolumeName == u"Vol\u00e9");
}

TEST_F(Forces, PlacedFieldsBuildADisplayOnlyInTheEditor) {
  // In the editor: a sphere of 600 vertices, an arrow only for a directional field, and a grid
  // entry.
  auto* field = new ForceField({100.0f, 100.0f, 0.0f, 1.0f}, 300.0f, 500.0f);
  scene_->AddActor(field, false);
  ASSERT_NE(field->mSphereMesh, nullptr);
  EXPECT_EQ(field->mSphereMesh->GetVertexCount(), ForceField::kSphereVertices);
  EXPECT_EQ(field->mArrowMesh->GetVertexCount(), 60);
  EXPECT_EQ(field->mArrowObject->GetVisibleBitmask(), 0xFFFFFFFFu);
  EXPECT_TRUE(scene_->mGrid.ContainsObject(field));
  EXPECT_EQ(field->GetBoxMin(), (eng::Vec3{-200.0f, -200.0f, -300.0f}));
  field->SetType(ForceField::kRadial);
  field->SetRadius(200.0f);
  EXPECT_EQ(field->mArrowObject->GetVisibleBitmask(), 0u);
  field->SetDisplay(false);
  EXPECT_EQ(field->mSphereMesh, nullptr);
  EXPECT_FALSE(scene_->mGrid.ContainsObject(field));

  // A running game: read from a record, no mesh and no grid entry.
  ASSERT_TRUE(Write(*field, "field.bin"));
  editor_.exists = false;
  auto* placed = new ForceField();
  ASSERT_TRUE(Read(*placed, "field.bin"));
  placed->SetId(-1);  // the record carries the identifier of the field still in the scene
  ASSERT_EQ(scene_->AddActor(placed, false), placed);
  EXPECT_EQ(placed->mSphereMesh, nullptr);
  EXPECT_EQ(placed->mArrowMesh, nullptr);
  EXPECT_FALSE(scene_->mGrid.ContainsObject(placed));
}

TEST_F(Forces, SceneMakesBothKindsThroughTheClassTable) {
  // The scene's AddForceField says that placed fields push nothing, then adds a field of radius
  // and force 100 at the position.
  Actor* added = scene_->AddForceField({50.0f, 60.0f, 70.0f, 1.0f});
  ASSERT_NE(added, nullptr);
  EXPECT_TRUE(console_.Printed("!EScene::AddForceField aufgerufen, aber ForceFields nicht unterst\xfctzt!"));
  EXPECT_EQ(scene_->FindForceField(added->GetId()), added);
  auto* field = static_cast<ForceField*>(added);
  EXPECT_EQ(field->mRadius, 100.0f);
  EXPECT_EQ(field->mForce, 100.0f);
  EXPECT_EQ(field->mPosition.x, 50.0f);
  // The map reader's path: an empty actor of each kind.
  std::unique_ptr<Actor> empty(scene_->CreateActor(AK_FORCE_FIELD, -1, false));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(static_cast<ForceField*>(empty.get())->mSphereMesh, nullptr);
  Actor* volume = scene_->CreateForceVolume();
  ASSERT_NE(volume, nullptr);
  EXPECT_EQ(scene_->FindForceVolume(volume->GetId()), volume);
  EXPECT_EQ(static_cast<ForceVolume*>(volume)->mHeight, 50.0f);
}

TEST_F(Forces, FieldEditStepsSwapTheSnapshot) {
  EXPECT_STREQ(ForceFieldEditStep::MakeLabel("Radius").GetText(), "Edit ForceField: Radius");
  EXPECT_EQ(ForceFieldEditStep::MakeLabel(nullptr), "Edit ForceField");
  auto* field = new ForceField({0.0f, 0.0f, 0.0f, 1.0f}, 300.0f, 500.0f);
  scene_->AddActor(field, false);
  field->SetRadius(400.0f);
  field->SetForce(900.0f);
  ASSERT_EQ(editor_.steps.size(), 2u);
  EXPECT_STREQ(editor_.steps[0]->GetName().GetText(), "Edit ForceField: Radius");
  EXPECT_GT(editor_.steps[0]->GetSize(), 0);
  ASSERT_TRUE(editor_.steps[1]->Undo());
  EXPECT_EQ(field->mForce, 500.0f);
  ASSERT_TRUE(editor_.steps[0]->Undo());
  EXPECT_EQ(field->mRadius, 300.0f);
  EXPECT_EQ(field->GetBoxMax().x, 300.0f);
  ASSERT_TRUE(editor_.steps[0]->Redo());
  ASSERT_TRUE(editor_.steps[1]->Redo());
  EXPECT_EQ(field->mRadius, 400.0f);
  EXPECT_EQ(field->mForce, 900.0f);
}

TEST_F(Forces, VolumePrismBoxRecordsAndEditing) {
  auto* volume = new ForceVolume();
  scene_->AddActor(volume, false);
  volume->SetPolygon(*Triangle(10.0f));
  ASSERT_NE(volume->mPrismMesh, nullptr);
  EXPECT_EQ(volume->mPrismMesh->GetVertexCount(), 24);
  EXPECT_EQ(volume->GetBoxMin().z, 10.0f);
  EXPECT_EQ(volume->GetBoxMax().z, 60.0f);
  EXPECT_TRUE(scene_->mGrid.ContainsObject(volume));
  // The walls face outwards: the first wall triangle is (point 0 raised, point 0, point 1 raised).
  const auto* vertices = reinterpret_cast<const PositionColorVertex*>(volume->mPrismMesh->GetVertexBytes());
  EXPECT_EQ(vertices[6].z, 60.0f);
  EXPECT_EQ(vertices[7].z, 10.0f);
  EXPECT_EQ(vertices[0].color[3], 64);

  // A zero direction keeps the old one; others are normalised.
  volume->SetDirection({0.0f, 0.0f, 0.0f, 1.0f});
  EXPECT_EQ(volume->mDirection.z, 1.0f);
  volume->SetDirection({3.0f, 0.0f, 4.0f, 1.0f});
  EXPECT_NEAR(volume->mDirection.x, 0.6f, 1e-6f);
  EXPECT_STREQ(editor_.steps.back()->GetName().GetText(), "Edit ForceVolume: Direction");
  volume->SetHeight(80.0f);
  EXPECT_EQ(volume->GetBoxMax().z, 90.0f);
  ASSERT_TRUE(editor_.steps.back()->Undo());
  EXPECT_EQ(volume->mHeight, 50.0f);
  EXPECT_EQ(volume->GetBoxMax().z, 60.0f);

  // Records: the map record rebuilds, the savegame does not.
  ASSERT_TRUE(Write(*volume, "volume.bin"));
  ForceVolume read;
  ASSERT_TRUE(Read(read, "volume.bin"));
  EXPECT_EQ(read.mPolygon->GetPointCount(), 3);
  EXPECT_NE(read.mPrismMesh, nullptr);
  ForceVolume restored;
  ASSERT_TRUE(ArchiveRoundTrip(*volume, restored));
  EXPECT_EQ(restored.mPolygon->GetPointCount(), 3);
  EXPECT_EQ(restored.mPrismMesh, nullptr);
  EXPECT_NEAR(restored.mDirection.x, 0.6f, 1e-6f);
  // The next change of the outline rebuilds.
  restored.mPolygon->mRecordUndo = false;
  restored.mPolygon->AddPoint({50.0f, -50.0f, 10.0f}, false);
  restored.Rebuild();
  EXPECT_NE(restored.mPrismMesh, nullptr);

  // In a running game: read from a record, no mesh and no grid entry.
  editor_.exists = false;
  auto* placed = new ForceVolume();
  ASSERT_TRUE(Read(*placed, "volume.bin"));
  placed->SetId(-1);  // the record carries the identifier of the volume still in the scene
  ASSERT_EQ(scene_->AddActor(placed, false), placed);
  EXPECT_EQ(placed->mPrismMesh, nullptr);
  EXPECT_FALSE(scene_->mGrid.ContainsObject(placed));
}

}  // namespace
