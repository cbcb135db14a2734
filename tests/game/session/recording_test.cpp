// Recordings over a scene built in code and a save folder in a temporary home: marking, the
// start section's layout, the per-tick steps, playback of steps and of a person's orders, and
// the names and files playback refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/command.h"
#include "baselib/cvar.h"
#include "baselib/devices.h"
#include "baselib/filesystem.h"
#include "baselib/rand15.h"
#include "game/actions/small_actions.h"
#include "game/objects/fire_object.h"
#include "game/session/game.h"
#include "game/session/session_host.h"
#include "game/objects/prototype_manager.h"
#include "game/scene/terrain_class.h"
#include "tests/support/install_fixture.h"
#include "tests/support/temp_tree.h"
#include "tests/vehicles/vehicle_world.h"

namespace {

class RecordingMission final : public EMission {};

// A recording file's bytes after its header block, read as the stream's values.
class RecordingBytes {
 public:
  explicit RecordingBytes(std::string bytes) : mBytes(std::move(bytes)) {}
  int32_t HeaderSize() const { return Int(1); }
  int32_t HeaderValue() const { return Int(5); }
  size_t Start() const { return 5 + static_cast<size_t>(Game::kRecordingHeaderSize); }
  int32_t Int(size_t offset) const {
    int32_t value = 0;
    if (offset + 4 <= mBytes.size()) std::memcpy(&value, mBytes.data() + offset, 4);
    return value;
  }
  // The offset of the first occurrence of the 32-bit value from `from` on, or npos.
  size_t Find(int32_t value, size_t from) const {
    for (size_t at = from; at + 4 <= mBytes.size(); ++at)
      if (Int(at) == value) return at;
    return std::string::npos;
  }
  size_t Size() const { return mBytes.size(); }

 private:
  std::string mBytes;
};

const testsupport::fs::path kRecordingSourceMedia = ZUN_SOURCE_MEDIA;

// The bundled person prototypes in a temporary installation with its save folder, a scene and a
// session running a mission.
class SessionRecordingTest : public testsupport::ModDeviceFixture {
 protected:
  void SetUp() override {
    ModDeviceFixture::SetUp();
    if (HasFatalFailure()) return;
    BLSeedRand15(7);
    personworld::PrepareBundledPersons(kRecordingSourceMedia, media_);
    EFireObject::RegisterClass();
    EPerson::RegisterClass();
    EVehicle::RegisterClass();
    SetVehicleNumbers(&numbers);
    scene = std::make_unique<EScene>(false);
    scene->LoadMaterials();
    PrototypeManager::Create()->ScanFolders();
    saveFolder = testsupport::fs::path(fs_savepath.GetWString().ToNarrow().GetText());
    game = std::make_unique<Game>();
    game->SetMission(new RecordingMission());
    car = vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits());
  }
  void TearDown() override {
    game.reset();
    scene.reset();
    PrototypeManager::Destroy();
    TerrainClassRegistry::Destroy();
    SetVehicleNumbers(nullptr);
    ModDeviceFixture::TearDown();
  }
  static bool Run(const std::string& line) { return BLCommandRegistry::GetInstance()->Execute(line.c_str()); }
  // A bundled civilian of that name in the scene.
  EPerson* AddNamedPerson(const char* name) {
    Prototype* prototype = PrototypeManager::Get()->GetPrototype(BLWString(u"mod:Prototypes/Persons/Civil/man01.zqp"));
    EXPECT_NE(prototype, nullptr);
    if (prototype == nullptr) return nullptr;
    EPerson* person = ToPerson(scene->AddObjectFromPrototype(prototype, -1));
    if (person != nullptr) person->SetName(BLString(name).ToWide());
    return person;
  }
  EVehicle* AddVehicle() { return static_cast<EVehicle*>(scene->AddActor(new EVehicle(car.get()), false)); }
  RecordingBytes File(const std::string& name) const { return RecordingBytes(testsupport::ReadBytes(saveFolder / name)); }
  bool Exists(const std::string& name) const { return testsupport::fs::exists(saveFolder / name); }

  testsupport::fs::path saveFolder;
  vehicleworld::Numbers numbers;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<Game> game;
  std::unique_ptr<VehiclePrototype> car;
};

TEST_F(SessionRecordingTest, BeginningWithoutMarksFailsAndAFailedStartLeavesTheRunningRecording) {
  AddNamedPerson("Walker");
  EXPECT_FALSE(Run("zq_beginrecord one"));
  EXPECT_FALSE(game->IsRecording());
  EXPECT_FALSE(Exists("one.rec"));
  ASSERT_TRUE(Run("zq_recordobj walker"));
  ASSERT_TRUE(Run("zq_beginrecord one"));
  game->RecordStep();
  // A name that leaves the save folder is refused before anything stops.
  for (const char* line : {"zq_beginrecord ../x", "zq_play ../x", "zq_beginrecord /tmp/x", "zq_beginrecord"}) {
    EXPECT_FALSE(Run(line)) << line;
    EXPECT_TRUE(game->IsRecording()) << line;
  }
  game->RecordStep();
  EXPECT_EQ(game->GetRecordStep(), 2);
  ASSERT_TRUE(Run("zq_endrecord"));
  EXPECT_FALSE(game->IsRecording());
  EXPECT_TRUE(game->GetRecordObjects().empty());
  EXPECT_FALSE(testsupport::fs::exists(root_ / "x.rec"));
  EXPECT_FALSE(testsupport::fs::exists(saveFolder.parent_path() / "x.rec"));
  // Both files carry the recordings' header block holding 1.
  for (const char* name : {"one.rec", "one.reca"}) {
    const RecordingBytes file = File(name);
    EXPECT_EQ(file.HeaderSize(), Game::kRecordingHeaderSize) << name;
    EXPECT_EQ(file.HeaderValue(), 1) << name;
  }
}

TEST_F(SessionRecordingTest, ANameMarkedTwiceIsRecordedTwice) {
  EPerson* walker = AddNamedPerson("Walker");
  AddNamedPerson("Other");
  ASSERT_TRUE(Run("zq_recordobj WALKER"));
  ASSERT_TRUE(Run("zq_recordobj walker"));
  EXPECT_EQ(game->GetRecordObjects(), (std::vector<int32_t>{walker->GetId(), walker->GetId()}));
  ASSERT_TRUE(Run("zq_beginrecord twice"));
  ASSERT_TRUE(Run("zq_endrecord"));
  const RecordingBytes file = File("twice.rec");
  EXPECT_EQ(file.Int(file.Start()), 2);
  EXPECT_EQ(file.Int(file.Start() + 4), walker->GetId());
  EXPECT_EQ(file.Int(file.Start() + 8), static_cast<int32_t>(AK_PERSON));
  // The second copy of the same object follows the first one's records.
  EXPECT_NE(file.Find(walker->GetId(), file.Start() + 12), std::string::npos);
}

TEST_F(SessionRecordingTest, AVehicleWritesItsOwnFireObjectBeforeItself) {
  EVehicle* vehicle = AddVehicle();
  vehicle->SetName(BLWString(u"Engine"));
  EFireObject* own = vehicle->GetFireObject();
  ASSERT_NE(own, nullptr) << "a vehicle in a game has its own fire object";
  ASSERT_TRUE(Run("zq_recordobj engine"));
  ASSERT_TRUE(Run("zq_beginrecord engine"));
  ASSERT_TRUE(Run("zq_endrecord"));
  const RecordingBytes file = File("engine.rec");
  const size_t start = file.Start();
  EXPECT_EQ(file.Int(start), 1);
  EXPECT_EQ(file.Int(start + 4), vehicle->GetId());
  EXPECT_EQ(file.Int(start + 8), static_cast<int32_t>(AK_VEHICLE));
  const int32_t children = file.Int(start + 12);
  EXPECT_EQ(children, static_cast<int32_t>(vehicle->mFireObjects.size()));
  if (children == 0) {
    // No children: the unit's own fire object follows at once, its record after it.
    EXPECT_EQ(file.Int(start + 16), own->GetId());
  }
  // The fire object's identifier comes before the vehicle's record, which names it again.
  const size_t fireAt = file.Find(own->GetId(), start + 16);
  ASSERT_NE(fireAt, std::string::npos);
  EXPECT_LT(fireAt, file.Size());
}

TEST_F(SessionRecordingTest, PlaybackWithoutActionsAdvancesOneStepPerTick) {
  EPerson* walker = AddNamedPerson("Walker");
  const int32_t id = walker->GetId();
  ASSERT_TRUE(Run("zq_recordobj Walker"));
  ASSERT_TRUE(Run("zq_beginrecord steps"));
  for (int i = 0; i < 3; ++i) game->RecordStep();
  ASSERT_TRUE(Run("zq_endrecord"));
  ASSERT_TRUE(Run("zq_play steps")) << testing::PrintToString(console_.Lines());
  EXPECT_TRUE(game->IsPlaying());
  // The object was rebuilt under its identifier.
  EPerson* rebuilt = dynamic_cast<EPerson*>(scene->FindGenericObject(id));
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_EQ(std::string(rebuilt->GetName().GetText()), "Walker");
  for (int step = 0; step < 3; ++step) {
    game->PlaybackStep();
    EXPECT_TRUE(game->IsPlaying()) << step;
    EXPECT_EQ(game->GetRecordStep(), step);
    EXPECT_EQ(rebuilt->GetActionList().GetCount(), 0);
  }
  game->PlaybackStep();
  EXPECT_FALSE(game->IsPlaying()) << "the object stream has ended";
  EXPECT_TRUE(console_.Printed("Recording played back: 3 steps"));
  // A recording started during a playback takes the tick: the playback ends.
  ASSERT_TRUE(Run("zq_play steps"));
  ASSERT_TRUE(Run("zq_beginrecord again"));
  EXPECT_TRUE(game->IsRecording());
  EXPECT_FALSE(game->IsPlaying());
  game->StepRecording();
  EXPECT_EQ(game->GetRecordStep(), 1);
  ASSERT_TRUE(Run("zq_endrecord"));
}

TEST_F(SessionRecordingTest, APersonsRecordedOrdersArePushedAgainInTheirTicks) {
  EPerson* walker = AddNamedPerson("Walker");
  const int32_t id = walker->GetId();
  ASSERT_TRUE(Run("zq_recordobj Walker"));
  ASSERT_TRUE(Run("zq_beginrecord orders"));
  game->RecordStep();
  game->RecordStep();
  // Pushed in the tick after step 1: replayed at step 2.
  ASSERT_NE(walker->PushAction<EActionWait>(APM_APPEND, 2.5f), nullptr);
  game->RecordStep();
  game->RecordStep();
  ASSERT_TRUE(Run("zq_endrecord"));
  // Not recorded any more.
  ASSERT_NE(walker->PushAction<EActionWait>(APM_APPEND, 1.0f), nullptr);
  ASSERT_TRUE(Run("zq_play orders"));
  EGenericObject* rebuilt = scene->FindGenericObject(id);
  ASSERT_NE(rebuilt, nullptr);
  const int before = rebuilt->GetActionList().GetCount();
  game->PlaybackStep();
  game->PlaybackStep();
  EXPECT_EQ(rebuilt->GetActionList().GetCount(), before);
  game->PlaybackStep();
  EXPECT_EQ(game->GetRecordStep(), 2);
  ASSERT_EQ(rebuilt->GetActionList().GetCount(), before + 1);
  EXPECT_EQ(std::string(rebuilt->GetActionList().GetAt(before)->GetName()), "EActionWait");
  game->PlaybackStep();
  EXPECT_EQ(rebuilt->GetActionList().GetCount(), before + 1);
  game->PlaybackStep();
  EXPECT_FALSE(game->IsPlaying());
}

TEST_F(SessionRecordingTest, PlaybackRefusesForeignAndDamagedFiles) {
  EPerson* walker = AddNamedPerson("Walker");
  ASSERT_TRUE(Run("zq_recordobj Walker"));
  ASSERT_TRUE(Run("zq_beginrecord good"));
  game->RecordStep();
  game->RecordStep();
  ASSERT_TRUE(Run("zq_endrecord"));
  const std::string rec = testsupport::ReadBytes(saveFolder / "good.rec");
  const std::string reca = testsupport::ReadBytes(saveFolder / "good.reca");
  const auto store = [&](const std::string& objects, const std::string& actions) {
    testsupport::WriteBytes(saveFolder / "bad.rec", objects);
    testsupport::WriteBytes(saveFolder / "bad.reca", actions);
  };
  const size_t start = 5 + static_cast<size_t>(Game::kRecordingHeaderSize);
  const auto patched = [&](size_t offset, int32_t value) {
    std::string bytes = rec;
    std::memcpy(bytes.data() + offset, &value, 4);
    return bytes;
  };
  // A header block of another size.
  std::string smallHeader = rec;
  smallHeader.erase(5, 4);
  const int32_t shorter = Game::kRecordingHeaderSize - 4;
  std::memcpy(smallHeader.data() + 1, &shorter, 4);
  struct Row {
    const char* what;
    std::string objects;
    std::string actions;
    bool plays;
  };
  const Row rows[] = {
      {"header size", smallHeader, reca, false},
      {"identifier 0", patched(start + 4, 0), reca, false},
      {"kind of a path", patched(start + 8, static_cast<int32_t>(AK_PATH)), reca, false},
      {"object record cut", rec.substr(0, start + 20), reca, false},
      // The start section is whole; the first step stops at the cut action stream.
      {"actions cut", rec, reca.substr(0, start + 4), true},
  };
  for (const Row& row : rows) {
    store(row.objects, row.actions);
    EXPECT_EQ(Run("zq_play bad"), row.plays) << row.what;
    if (row.plays) {
      game->PlaybackStep();
      EXPECT_FALSE(game->IsPlaying()) << row.what;
    }
    EXPECT_FALSE(game->IsPlaying()) << row.what;
  }
  // A step whose mark is not "---" stops the playback.
  std::string badMark = rec;
  const size_t mark = badMark.rfind("---");
  ASSERT_NE(mark, std::string::npos);
  badMark[mark] = 'x';
  store(badMark, reca);
  ASSERT_TRUE(Run("zq_play bad"));
  game->PlaybackStep();
  EXPECT_TRUE(game->IsPlaying());
  game->PlaybackStep();
  EXPECT_FALSE(game->IsPlaying());
  (void)walker;
}

}  // namespace
