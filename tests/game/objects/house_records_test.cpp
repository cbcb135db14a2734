// The map records of plain objects and houses (the version word after the game object's record,
// the older record's extra string, newer and damaged records refused with nothing added, a taken
// identifier refused) and the plain object's grenade smoke after a savegame load, with the
// shipped "SmokeGrenade" emitter.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "baselib/mapstream.h"
#include "game/actions/action.h"
#include "game/actions/action_list.h"
#include "game/actions/action_registry.h"
#include "game/objects/house.h"
#include "game/objects/object.h"
#include "game/objects/open_house.h"
#include "game/objects/prototype.h"
#include "game/scene/actor_classes.h"
#include "game/scene/escene.h"
#include "game/scene/record_versions.h"
#include "particles/particle_effect.h"
#include "tests/particles/particles_test_support.h"
#include "tests/support/file_bytes.h"
#include "tests/support/record_files.h"

namespace {

class HouseRecords : public ptest::ParticleFixture, public testsupport::RecordFiles {
 protected:
  void SetUp() override {
    ptest::ParticleFixture::SetUp();
    SetRecordFolder(root_);
    const auto shipped = testsupport::ReadFileBytes<std::string>(ZUN_SOURCE_MEDIA "/Emitters/SmokeGrenade.xml");
    ASSERT_TRUE(shipped.has_value());
    WriteEmitter("SmokeGrenade", *shipped);
    EObject::RegisterClass();
    EHouse::RegisterClass();
    EOpenHouse::RegisterClass();
    scene_ = std::make_unique<EScene>(false);
  }
  void TearDown() override {
    scene_.reset();
    ptest::ParticleFixture::TearDown();
  }

  // The game object's record of `object` followed by the version word (and the older record's
  // string below 257).
  bool WriteRecord(EGenericObject& object, const std::string& file, uint32_t version) {
    BLFile* f = BLFileSystem::Open(Name(file).GetText(), BLFM_WRITE, false);
    if (f == nullptr) return false;
    bool ok = object.EGenericObject::WriteToStream(f) && WriteStreamUInt32(f, version);
    if (version < 257) ok = ok && WriteStreamString(f, BLString("old shape"));
    BLFileSystem::Close(f);
    return ok;
  }

  std::unique_ptr<EScene> scene_;
};

TEST_F(HouseRecords, WritersAppendVersion257) {
  EObject object;
  EHouse house;
  object.SetName(u"Bench");
  ASSERT_TRUE(Write(object, "object.bin"));
  ASSERT_TRUE(Write(house, "house.bin"));
  BLFile* f = BLFileSystem::Open(Name("base.bin").GetText(), BLFM_WRITE, false);
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(object.EGenericObject::WriteToStream(f));
  BLFileSystem::Close(f);
  const std::string bytes = FileBytes("object.bin");
  const std::string base = FileBytes("base.bin");
  ASSERT_EQ(bytes.size(), base.size() + 4);
  EXPECT_EQ(bytes.substr(0, base.size()), base);
  EXPECT_EQ(bytes.substr(base.size()), std::string("\x01\x01\x00\x00", 4));
  EXPECT_EQ(FileBytes("house.bin").substr(FileBytes("house.bin").size() - 4), std::string("\x01\x01\x00\x00", 4));
}

// Versions 256 (with the older string) and 257 read, joining the scene under their identifiers;
// 258 is refused with a line and the scene stays as it was.
TEST_F(HouseRecords, VersionsOfTheRecord) {
  struct Case {
    uint32_t kind;
    uint32_t version;
    bool reads;
  };
  const Case cases[] = {
      {AK_OBJECT, 256, true}, {AK_OBJECT, 257, true}, {AK_OBJECT, 258, false},
      {AK_HOUSE, 256, true},  {AK_HOUSE, 257, true},  {AK_HOUSE, 258, false},
  };
  int32_t id = 40;
  for (const Case& c : cases) {
    ++id;
    std::unique_ptr<EGenericObject> writer(static_cast<EGenericObject*>(MakeActorOfKind(c.kind, false)));
    ASSERT_NE(writer, nullptr);
    writer->mID = id;
    writer->SetName(u"Stored");
    ASSERT_TRUE(WriteRecord(*writer, "record.bin", c.version));
    auto* read = static_cast<EGenericObject*>(MakeActorOfKind(c.kind, false));
    ASSERT_NE(read, nullptr);
    const bool ok = Read(*read, "record.bin");
    EXPECT_EQ(ok, c.reads) << c.kind << " " << c.version;
    if (ok) {
      EXPECT_EQ(scene_->FindActor(id), read);
      EXPECT_TRUE(read->mName == BLWString(u"Stored"));
    } else {
      EXPECT_EQ(scene_->FindActor(id), nullptr);
      EXPECT_TRUE(console.Printed("record version 258 is newer than 257")) << c.kind;
      delete read;
    }
  }
}

// A record cut anywhere (in the game object's part, before or inside the older string) fails and
// adds nothing; a record whose identifier another actor has is refused (the scene would delete the
// object its reader still holds).
TEST_F(HouseRecords, DamagedRecordsAndTakenIdentifiersAddNothing) {
  EObject writer;
  writer.mID = 7;
  ASSERT_TRUE(WriteRecord(writer, "old.bin", 256));
  const std::string stored = FileBytes("old.bin");
  for (size_t cut : {size_t{3}, size_t{10}, stored.size() - 14, stored.size() - 12, stored.size() - 1}) {
    Store("cut.bin", stored.substr(0, cut));
    EObject read;
    EXPECT_FALSE(Read(read, "cut.bin")) << cut;
    EXPECT_EQ(scene_->FindActor(7), nullptr) << cut;
  }

  auto* first = new EObject();
  ASSERT_TRUE(Read(*first, "old.bin"));
  ASSERT_EQ(scene_->FindActor(7), first);
  EHouse second;
  EXPECT_FALSE(Read(second, "old.bin"));
  EXPECT_TRUE(console.Printed("identifier 7 is taken"));
  EXPECT_EQ(scene_->FindActor(7), first);
}

// The grenade's action, for a program without a class of that name.
class HouseRecordsGrenade : public EActionClass<HouseRecordsGrenade> {
 public:
  static constexpr const char* kClassName = EObject::kGrenadeAction;
  EActionResult Update() override { return AR_RUNNING; }
};

// After a savegame load an object whose current action is the grenade shows the smoke at its
// position; another object has none, and an effect left over from before is released. The
// object's record carries the action list, whose head names the current action.
TEST_F(HouseRecords, GrenadeSmokeAfterLoad) {
  const uint8_t grenade = EActionTypeRegistry::Get().FindByName(EObject::kGrenadeAction);
  ASSERT_NE(grenade, 0);
  if (GetActionFactory().Find(EObject::kGrenadeAction) == nullptr) {
    static EActionRegistrar<HouseRecordsGrenade> registrar;
  }
  auto* smoking = new EObject();
  scene_->AddActor(smoking, false);
  {
    EObject saved;
    saved.mID = smoking->GetId();
    saved.mPosition = {300.0f, -40.0f, 5.0f};
    EAction* action = CreateActionByName(EObject::kGrenadeAction);
    ASSERT_NE(action, nullptr);
    action->SetOwner(&saved);
    saved.mActionList.Insert(APM_APPEND, action);
    const auto in = ArchiveOf([&](BLArchive& out) { EXPECT_TRUE(saved.SerializeTo(out)); });
    ASSERT_TRUE(smoking->SerializeFrom(*in));
  }
  EXPECT_EQ(smoking->mPosition, (eng::Vec3{300.0f, -40.0f, 5.0f}));
  ASSERT_TRUE(smoking->IsCurrentActionId(grenade));
  auto* plain = new EObject();
  plain->mPosition = {10.0f, 10.0f, 0.0f};
  scene_->AddActor(plain, false);
  plain->StartSmokeEffect();
  ASSERT_NE(plain->mSmokeEffect, nullptr);
  const int before = manager->GetLiveCount();

  EXPECT_FALSE(smoking->OnLoaded());
  EXPECT_FALSE(plain->OnLoaded());
  ASSERT_NE(smoking->mSmokeEffect, nullptr);
  EXPECT_EQ(smoking->mSmokeEffect->GetPosition(), smoking->mPosition);
  EXPECT_EQ(plain->mSmokeEffect, nullptr);
  EXPECT_EQ(manager->GetLiveCount(), before);  // one made, one released

  // While the grenade stays current the smoke follows the object; one effect only.
  smoking->mPosition = {320.0f, -40.0f, 5.0f};
  ParticleEffect* effect = smoking->mSmokeEffect;
  smoking->UpdateSmokeEffect();
  EXPECT_EQ(smoking->mSmokeEffect, effect);
  EXPECT_EQ(effect->GetPosition(), smoking->mPosition);
  smoking->mCurrentActionType = 0;
  smoking->UpdateSmokeEffect();
  EXPECT_EQ(smoking->mSmokeEffect, nullptr);
  EXPECT_EQ(manager->GetLiveCount(), before - 1);
}

// The scene's factory makes the three classes by prototype type.
TEST_F(HouseRecords, PrototypeTypesMakeTheirClasses) {
  const struct {
    int type;
    uint32_t kind;
  } cases[] = {{Prototype::PT_OBJECT, AK_OBJECT},     {Prototype::PT_OBJECT_4, AK_OBJECT},
               {Prototype::PT_OBJECT_6, AK_OBJECT},   {Prototype::PT_HOUSE, AK_HOUSE},
               {Prototype::PT_OPEN_HOUSE, AK_OPEN_HOUSE}};
  for (const auto& c : cases) {
    Prototype prototype(c.type, "mod:Prototypes/x.zqp");
    std::unique_ptr<EGenericObject> made(scene_->CreateObjectFromPrototype(&prototype, -1));
    ASSERT_NE(made, nullptr) << c.type;
    EXPECT_EQ(made->GetKind(), c.kind) << c.type;
    EXPECT_EQ(made->GetPrototype(), &prototype);
  }
  std::unique_ptr<Actor> empty(MakeActorOfKind(AK_OBJECT, false));
  EXPECT_NE(dynamic_cast<EObject*>(empty.get()), nullptr);
}

}  // namespace
