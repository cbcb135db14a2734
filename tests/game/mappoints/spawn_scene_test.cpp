// A headless scene over a fake installation with the bundled trash can prototype: a path, a
// spawn point of trash cans on it and a bus stop, all read from their map records as a map load
// reads them, run for 60 seconds of the scene's ticks.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "baselib/console.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "baselib/rand15.h"
#include "game/actors/path.h"
#include "game/actors/spawn_point.h"
#include "game/actors/stopping_point.h"
#include "game/actors/waiting_point.h"
#include "game/objects/house.h"
#include "game/objects/object.h"
#include "game/objects/open_house.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_manager.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"
#include "game/routefinder/route_finder.h"
#include "game/scene/scene_seams.h"
#include "tests/support/install_fixture.h"
#include "tests/support/recording_console.h"

namespace {

namespace fs = std::filesystem;

constexpr const char16_t* kTrashCan = u"mod:Prototypes/Objects/Street/trashcan.zqp";

// A single player game ticking 20 times a second.
class Game : public SceneGameSession {
 public:
  bool Exists() const override { return true; }
  int GetSessionKind() const override { return 0; }  // single play: the scene runs its whole frame
  float GetTickLength() const override { return 0.05f; }
};

class SpawnScene : public testsupport::ModDeviceFixture {
 protected:
  void SetUp() override {
    ModDeviceFixture::SetUp();
    if (HasFatalFailure()) return;
    BLSetConsole(&console_);
    fs::create_directories(media_ / "Prototypes/Objects/Street");
    fs::copy_file(fs::path(ZUN_SOURCE_MEDIA) / "Prototypes/Objects/Street/trashcan.zqp",
                  media_ / "Prototypes/Objects/Street/trashcan.zqp");
    SetSceneGameSession(&game_);
    EPath::RegisterClass();
    WaitingPoint::RegisterClass();
    SpawnPoint::RegisterClass();
    StoppingPoint::RegisterClass();
    EObject::RegisterClass();
    EHouse::RegisterClass();
    EOpenHouse::RegisterClass();
    scene_ = std::make_unique<EScene>(false);
    prototypes_ = std::make_unique<PrototypeManager>();
    ASSERT_TRUE(prototypes_->ScanFolders());
    BLSeedRand15(2026);
    // The fake installation has no scene data files (materials, animation settings, mission
    // overview): the scene's own start-up lines about them come before the map.
    startLines_ = console_.Lines().size();
  }
  void TearDown() override {
    scene_.reset();
    prototypes_.reset();
    SetSceneGameSession(nullptr);
    BLSetConsole(nullptr);
    ModDeviceFixture::TearDown();
  }

  // Writes the actor's map record to a file of the installation and reads it into a new actor
  // of the kind, which then joins the scene: the map reader's steps.
  Actor* ThroughMapRecord(Actor& written, uint32_t kind) {
    const std::u16string file = (root_ / "record.bin").u16string();
    BLFile* out = BLFileSystem::Open(file.c_str(), BLFM_WRITE, false);
    EXPECT_NE(out, nullptr);
    if (out == nullptr) return nullptr;
    EXPECT_TRUE(written.WriteToStream(out));
    BLFileSystem::Close(out);
    std::unique_ptr<Actor> actor(scene_->CreateActor(kind, -1, false));
    BLFile* in = BLFileSystem::Open(file.c_str(), BLFM_READ, false);
    EXPECT_NE(in, nullptr);
    if (actor == nullptr || in == nullptr) return nullptr;
    const bool read = actor->ReadFromStream(in);
    BLFileSystem::Close(in);
    EXPECT_TRUE(read);
    return read ? scene_->AddActor(actor.release(), false) : nullptr;
  }

  testsupport::RecordingConsole console_;
  Game game_;
  std::unique_ptr<EScene> scene_;
  std::unique_ptr<PrototypeManager> prototypes_;
  size_t startLines_ = 0;
};

TEST_F(SpawnScene, TrashCansAppearOnThePathAboutEveryTenSecondsBesideABusStop) {
  // The path: a street along x whose collisions are ignored (the cans stay where they appear).
  EPath street;
  street.SetName(BLWString(u"street"));
  street.mCollisionMode = EPath::kIgnore;
  Polygon points;
  points.mRecordUndo = false;
  for (float x : {0.0f, 2000.0f, 4000.0f}) points.AddPoint(x, 0.0f, 0.0f, false);
  street.SetPoints(points);
  auto* path = static_cast<EPath*>(ThroughMapRecord(street, AK_PATH));
  ASSERT_NE(path, nullptr);

  // The spawn point of trash cans beside the street's start.
  Prototype* can = prototypes_->GetPrototype(BLWString(kTrashCan));
  ASSERT_NE(can, nullptr);
  SpawnPoint spawner;
  spawner.SetName(BLWString(u"cans"));
  spawner.mPath = path;
  spawner.mInterval = 10.0f;
  spawner.mIntervalVariation = 2.0f;
  spawner.mPosition = {-100.0f, 300.0f, 0.0f, 1.0f};
  spawner.AddEntry(can, 1.0f);
  ASSERT_NE(ThroughMapRecord(spawner, AK_SPAWN_POINT), nullptr);

  // The bus stop at the street's far end, dropped onto the ground by the game's route finder.
  ERouteFinder routeFinder;
  SetSceneRouteFinder(&routeFinder);
  StoppingPoint stop;
  stop.SetName(BLWString(u"stop"));
  stop.SetPosition({3000.0f, -400.0f, 900.0f, 1.0f});
  SetSceneRouteFinder(nullptr);
  EXPECT_EQ(stop.mPosition.z, scene_->mGrid.GetGroundHeight({3000.0f, -400.0f, 1050.0f}));
  EXPECT_LT(stop.mPosition.z, 900.0f);
  auto* busStop = static_cast<StoppingPoint*>(ThroughMapRecord(stop, AK_STOPPING_POINT));
  ASSERT_NE(busStop, nullptr);
  ASSERT_NE(busStop->mWaitingPoint, nullptr);
  EXPECT_EQ(busStop->mWaitingPoint->mType, WaitingPoint::WT_BUS_STOP);
  EXPECT_EQ(scene_->FindWaitingPoint(busStop->mWaitingPoint->GetId()), busStop->mWaitingPoint);
  EXPECT_EQ(busStop->mWaitingPoint->mPosition.y, -150.0f);

  // 60 seconds of the scene's frame, one tick each.
  const Polygon* lane = path->GetPointList();
  ASSERT_NE(lane, nullptr);
  ASSERT_GT(lane->GetPointCount(), 0);
  std::vector<int> appeared;
  for (int tick = 0; tick < 1200; ++tick) {
    const int before = scene_->mObjects.GetCount();
    scene_->Update();
    if (scene_->mObjects.GetCount() > before) appeared.push_back(tick);
  }
  ASSERT_GE(appeared.size(), 5u);
  ASSERT_LE(appeared.size(), 7u);
  for (size_t k = 1; k < appeared.size(); ++k) {
    const float gap = static_cast<float>(appeared[k] - appeared[k - 1]) * 0.05f;
    EXPECT_GE(gap, 7.9f);
    EXPECT_LE(gap, 12.1f);
  }
  // Every can stands on the path's nearest node, named after its spawn point.
  int cans = 0;
  for (auto* node = scene_->mObjects.First(); node != nullptr; node = scene_->mObjects.Next(node)) {
    auto* object = static_cast<EGenericObject*>(node->mValue);
    ASSERT_EQ(object->GetPrototype(), can);
    EXPECT_EQ(std::string(object->GetName().GetText()), "cans");
    EXPECT_NEAR(object->mPosition.x, lane->GetPoint(0)->Position().x, 0.5f);
    EXPECT_NEAR(object->mPosition.y, lane->GetPoint(0)->Position().y, 0.5f);
    EXPECT_EQ(object->mPath, path);
    ++cans;
  }
  EXPECT_EQ(static_cast<size_t>(cans), appeared.size());
  const std::vector<std::string> lines = console_.Lines();
  ASSERT_GE(lines.size(), startLines_);
  for (size_t k = startLines_; k < lines.size(); ++k) EXPECT_NE(lines[k][0], '?') << lines[k];
}

}  // namespace
