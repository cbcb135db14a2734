// The person's stored forms over the bundled person prototypes in a fake installation: the map
// record's bytes and every older version of it (from a test-only legacy writer that follows the
// version gates), the archive record of every registered role with the scene's copies, the
// network delta's rating and sent state, and damaged records of each form.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <bit>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "baselib/archive.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "baselib/mapstream.h"
#include "game/objects/fire_object.h"
#include "game/objects/house_prototype.h"
#include "game/objects/open_house.h"
#include "game/objects/person_prototype.h"
#include "game/objects/prototype_manager.h"
#include "game/persons/person.h"
#include "game/scene/map_file.h"
#include "game/scene/scene_seams.h"
#include "game/scene/terrain_class.h"
#include "net/bitstream.h"
#include "net/netarchive.h"
#include "tests/game/objects/object_records_support.h"
#include "tests/persons/person_world.h"
#include "tests/support/archive_bytes.h"
#include "tests/support/install_fixture.h"
#include "tests/support/record_files.h"

namespace {

namespace fs = std::filesystem;

const fs::path kPersonRecordsSourceMedia = ZUN_SOURCE_MEDIA;

// The person's fields of a map record as the test writes them, at any version.
struct LegacyFields {
  uint32_t equipment = 0;
  uint32_t injuryState = 0;
  float health = 1000.0f;
  float life = 1000.0f;
  uint32_t injuryReason = 0;
  // (index, flag) and (index, value) entries as listed.
  std::vector<std::pair<uint32_t, uint8_t>> contamination{{0, 0}, {1, 0}, {2, 0}};
  std::vector<std::pair<uint32_t, float>> resistances{{0, 0.0f}, {1, 0.0f}, {2, 0.0f}, {3, 0.0f},
                                                      {4, 0.0f}, {5, 0.0f}, {6, 0.0f}, {7, 0.0f}};
  float drains[3] = {2.0f, 2.0f, 10.0f};
  uint8_t blood = 0;
  std::string standardPath;  // Windows-1252 for the narrow versions
  std::u16string standardPathWide;
  std::string escapePath;
  std::u16string escapePathWide;
  uint32_t roleVersion = 257;
  int32_t roleType = PRT_CIVILIAN;
  std::string roleData{'\0'};  // the role's own bytes (the base: the escape byte)
  uint8_t defaultPool = 1;
  std::string pool;
  uint32_t mapValue = 0;
  uint32_t animalCounter = 0;
  uint8_t keepPlace = 0;
  int32_t openHouse = -1;
};

// The person part of a map record of the version, by the version gates of the reader.
std::string LegacyPersonPart(uint32_t version, const LegacyFields& f) {
  objrecords::Bytes b;
  b.U32(version);
  if (version == 256) {
    b.Str("dropped");
    return b.Take();
  }
  if (version == 257) return b.Take();
  if (version == 258) {
    b.U32(f.injuryState);
    b.F32(f.health);
    b.F32(f.life);
    b.U32(f.injuryReason);
    for (int k = 0; k < 3; ++k) b.Byte(f.contamination[static_cast<size_t>(k)].second);
    for (int k = 0; k < 3; ++k) b.Byte(0xAA);
    for (int k = 0; k < 8; ++k) b.F32(f.resistances[static_cast<size_t>(k)].second);
    for (float drain : f.drains) b.F32(drain);
    b.Byte(f.blood);
    b.Str(f.standardPath);
    b.Str(f.escapePath);
    b.I32(f.roleType);
    b.Raw(f.roleData);
    return b.Take();
  }
  if (version >= 260) b.U32(f.equipment);
  b.U32(f.injuryState);
  b.F32(f.health);
  b.F32(f.life);
  b.U32(f.injuryReason);
  b.U32(static_cast<uint32_t>(f.contamination.size()));
  for (const auto& [index, flag] : f.contamination) {
    b.U32(index);
    b.Byte(flag);
  }
  if (version < 268) {
    for (const auto& entry : f.contamination) {
      b.U32(entry.first);
      b.Byte(0x01);
    }
  }
  b.U32(static_cast<uint32_t>(f.resistances.size()));
  for (const auto& [index, value] : f.resistances) {
    b.U32(index);
    b.F32(value);
  }
  for (float drain : f.drains) b.F32(drain);
  b.Byte(f.blood);
  if (version >= 266) {
    b.WStr(f.standardPathWide);
    b.WStr(f.escapePathWide);
  } else {
    b.Str(f.standardPath);
    b.Str(f.escapePath);
  }
  if (version >= 263) b.U32(f.roleVersion);
  b.I32(f.roleType);
  b.Raw(f.roleData);
  if (version >= 261) {
    b.Byte(f.defaultPool);
    b.Str(f.pool);
  }
  if (version >= 264) b.U32(f.mapValue);
  if (version >= 265) b.U32(f.animalCounter);
  if (version >= 267) b.Byte(f.keepPlace);
  if (version >= 269) b.I32(f.openHouse);
  return b.Take();
}

// An animal role with a four-byte tail of its own in each form, as an animal's own work would
// register: it shows which records read an animal's full role data.
class TailedAnimalRole : public PersonRoleAnimal {
 public:
  explicit TailedAnimalRole(EPerson* owner) : PersonRoleAnimal(owner) {}
  bool WriteToStream(BLFile* file) override {
    return PersonRoleInfo::WriteToStream(file) && WriteStreamUInt32(file, tail);
  }
  bool ReadFromStream(BLFile* file, uint32_t version) override {
    return PersonRoleInfo::ReadFromStream(file, version) && ReadStreamUInt32(file, tail);
  }
  bool SerializeTo(BLArchive& archive) override {
    if (!PersonRoleInfo::SerializeTo(archive)) return false;
    archive.WriteUInt32(tail);
    return !archive.HasFailed();
  }
  bool SerializeFrom(BLArchive& archive) override {
    if (!PersonRoleInfo::SerializeFrom(archive)) return false;
    archive.ReadUInt32(tail);
    return !archive.HasFailed();
  }
  uint32_t tail = 0;
};
std::unique_ptr<PersonRoleInfo> MakeTailedAnimal(EPerson* owner) { return std::make_unique<TailedAnimalRole>(owner); }
std::unique_ptr<PersonRoleInfo> MakePlainAnimal(EPerson* owner) { return std::make_unique<PersonRoleAnimal>(owner); }

// Records contamination notices.
class NoticeMission : public personworld::Mission {
 public:
  void OnPersonContaminated(EPerson* person, int32_t kind) override {
    calls.push_back("contaminated:" + Id(person) + ":" + std::to_string(kind));
  }
};

// Counts the cries and samples an injured person would play.
class CountingSounds : public PersonSounds {
 public:
  int PlayReason(const EPerson&, const char16_t*) override { return ++played; }
  int PlaySample3D(const char16_t*, const eng::Vec3&) override { return ++played; }
  bool IsAudible(int) const override { return false; }
  int played = 0;
};

// The bytes and bit length of a network archive's stream.
std::vector<uint8_t> StreamBytes(const BLNetArchive& archive) {
  NetBitStream copy(archive.GetStream());
  copy.SetReadPosition(0);
  std::vector<uint8_t> bytes((copy.GetBitLength() + 7) / 8);
  const uint32_t whole = copy.GetBitLength() / 8;
  if (whole > 0) copy.ReadBytes(bytes.data(), whole);
  for (uint32_t bit = whole * 8; bit < copy.GetBitLength(); ++bit) {
    uint8_t value = 0;
    copy.ReadBits(&value, 1);
    bytes.back() |= static_cast<uint8_t>((value & 1) << (bit % 8));
  }
  bytes.push_back(static_cast<uint8_t>(copy.GetBitLength() & 0xFF));
  return bytes;
}

class PersonRecords : public testsupport::ModDeviceFixture, public testsupport::RecordFiles {
 protected:
  void SetUp() override {
    ModDeviceFixture::SetUp();
    if (HasFatalFailure()) return;
    SetRecordFolder(root_);
    personworld::PrepareBundledPersons(kPersonRecordsSourceMedia, media_);
    session_.mission = &mission_;
    session_.exists = false;
    SetSceneGameSession(&session_);
    SetPersonSounds(&sounds_);
    EFireObject::RegisterClass();
    EPerson::RegisterClass();
    scene_ = std::make_unique<EScene>(false);
    scene_->LoadMaterials();
    PrototypeManager::Create()->ScanFolders();
  }
  void TearDown() override {
    RegisterPersonRole(PRT_ANIMAL, &MakePlainAnimal);
    scene_.reset();
    PrototypeManager::Destroy();
    TerrainClassRegistry::Destroy();
    SetPersonSounds(nullptr);
    SetSceneGameSession(nullptr);
    ModDeviceFixture::TearDown();
  }

  Prototype* Proto(const std::string& file) {
    return PrototypeManager::Get()->GetPrototype(BLWString(("mod:Prototypes/Persons/" + file).c_str()));
  }
  // A person of the bundled prototype in the scene.
  EPerson* Add(const std::string& file) {
    Prototype* prototype = Proto(file);
    EXPECT_NE(prototype, nullptr) << file;
    return prototype != nullptr ? ToPerson(scene_->AddObjectFromPrototype(prototype, -1)) : nullptr;
  }
  // The whole map record of the person.
  std::string MapRecord(EPerson& person) {
    return Write(person, "person.bin") ? FileBytes("person.bin") : std::string();
  }
  // The game object's part of the person's map record.
  std::string ObjectPart(EPerson& person) {
    BLFile* f = BLFileSystem::Open(Name("object.bin").GetText(), BLFM_WRITE, false);
    if (f == nullptr) return {};
    const bool ok = person.EGenericObject::WriteToStream(f);
    BLFileSystem::Close(f);
    return ok ? FileBytes("object.bin") : std::string();
  }
  // A person read from the bytes (entered in the scene), or null when the reader refused them;
  // `left` receives the bytes not read.
  EPerson* ReadMap(const std::string& bytes, int64_t* left = nullptr) {
    Store("read.bin", bytes);
    BLFile* f = BLFileSystem::Open(Name("read.bin").GetText(), BLFM_READ, false);
    if (f == nullptr) return nullptr;
    auto* person = new EPerson();
    const bool ok = person->ReadFromStream(f);
    if (left != nullptr) *left = static_cast<int64_t>(f->GetSize()) - f->GetPosition();
    BLFileSystem::Close(f);
    const bool entered = person->GetId() >= 0 && scene_->FindActor(person->GetId()) == person;
    if (!ok) {
      if (entered) {
        scene_->RemoveActor(person);
      } else {
        delete person;
      }
      return nullptr;
    }
    return person;
  }
  // The person part of a record of the version with the game object's part of a fresh person
  // of the prototype (whose identifier the scene no longer holds).
  std::string Legacy(uint32_t version, const LegacyFields& fields, const std::string& prototype = "Civil/man01.zqp") {
    EPerson* source = Add(prototype);
    if (source == nullptr) return {};
    const std::string object = ObjectPart(*source);
    scene_->RemoveActor(source);
    return object + LegacyPersonPart(version, fields);
  }

  // Archive round trips in memory, as the scene's copies make them.
  static std::unique_ptr<BLNetArchive> Archive(EPerson& person) {
    auto archive = std::make_unique<BLNetArchive>();
    archive->SetVersion(static_cast<int32_t>(RecordVersion::kSceneArchive));
    EXPECT_TRUE(person.SerializeTo(*archive));
    return archive;
  }
  static std::unique_ptr<BLNetArchive> Reading(const BLNetArchive& written) {
    auto archive = std::make_unique<BLNetArchive>(written.GetStream());
    archive->SetVersion(static_cast<int32_t>(RecordVersion::kSceneArchive));
    return archive;
  }
  // A person read from the archive as a savegame reads it (not entered in the scene).
  std::unique_ptr<EPerson> Restore(const BLNetArchive& written) {
    auto reading = Reading(written);
    auto person = std::make_unique<EPerson>();
    scene_->mLoadingArchive = true;
    const bool ok = person->SerializeFrom(*reading);
    scene_->mLoadingArchive = false;
    return ok ? std::move(person) : nullptr;
  }

  personworld::Session session_;
  NoticeMission mission_;
  CountingSounds sounds_;
  std::unique_ptr<EScene> scene_;
};

// ------------------------------------------------------------------------------------------
// Map record
// ------------------------------------------------------------------------------------------

TEST_F(PersonRecords, MapRecordHasTheBytesOfTheTable) {
  EPerson* person = Add("Squad/ff01.zqp");
  ASSERT_NE(person, nullptr);
  if (person == nullptr) return;
  person->mEquipment = EQUIP_GUN;
  person->mInjuryState = 1;
  person->mHealth = 500.0f;
  person->mLife = 250.5f;
  person->mInjuryReason = IR_SHOT;
  person->mContaminated[1] = true;
  for (int k = 0; k < EPerson::kResistanceCount; ++k) person->mResistance[k] = 1.5f * static_cast<float>(k);
  person->mInjuredLifeDrain = 3.0f;
  person->mContamLifeDrain = 4.0f;
  person->mMedicateLifeGain = 5.0f;
  person->mBloodPuddle = true;
  person->mStandardPath = BLWString(u"walk");
  person->mEscapePath = BLWString(u"Stra\u00dfe");
  person->GetRole()->SetEscaping(true);
  person->mUseDefaultMessagePool = false;
  person->mMessagePool = BLString("pool");
  person->mMapValue = 7;
  person->mAnimalCounter = 2;
  person->mKeepPlace = true;

  objrecords::Bytes b;
  b.U32(269);
  b.U32(64);
  b.U32(1);
  b.F32(500.0f);
  b.F32(250.5f);
  b.U32(2);
  b.U32(3);
  for (uint32_t k = 0; k < 3; ++k) {
    b.U32(k);
    b.Byte(k == 1 ? 1 : 0);
  }
  b.U32(8);
  for (uint32_t k = 0; k < 8; ++k) {
    b.U32(k);
    b.F32(1.5f * static_cast<float>(k));
  }
  b.F32(3.0f);
  b.F32(4.0f);
  b.F32(5.0f);
  b.Byte(1);
  b.WStr(u"walk");
  b.WStr(u"Stra\u00dfe");
  b.U32(257);
  b.U32(PRT_SQUAD);
  b.Byte(1);
  b.U32(1);  // the squad role's department
  b.Byte(0);
  b.Str("pool");
  b.U32(7);
  b.U32(2);
  b.Byte(1);
  b.I32(-1);
  const std::string expected = ObjectPart(*person) + b.Take();
  EXPECT_EQ(MapRecord(*person), expected);
}

TEST_F(PersonRecords, MapRecordReadsBackEveryRegisteredRole) {
  for (int32_t type = PRT_CIVILIAN; type <= PRT_ANIMAL; ++type) {
    SCOPED_TRACE(type);
    EPerson* person = Add("Civil/man01.zqp");
    ASSERT_NE(person, nullptr);
    if (person == nullptr) continue;
    person->SetRole(type, true);
    person->mStandardPath = BLWString(u"street");
    person->mMapValue = 40 + type;
    const std::string first = MapRecord(*person);
    scene_->RemoveActor(person);
    int64_t left = -1;
    EPerson* read = ReadMap(first, &left);
    ASSERT_NE(read, nullptr);
    if (read == nullptr) continue;
    EXPECT_EQ(left, 0);
    EXPECT_EQ(read->GetRoleType(), type);
    EXPECT_EQ(read->mMapValue, 40 + type);
    EXPECT_EQ(read->HasFlag(OF_SHOOTABLE), type == PRT_GANGSTER);
    EXPECT_EQ(MapRecord(*read), first);
    scene_->RemoveActor(read);
  }
}

TEST_F(PersonRecords, OlderMapRecordsFollowTheVersionGates) {
  struct Case {
    const char* name;
    uint32_t version;
    LegacyFields fields;
    // What the person holds afterwards.
    int32_t role;
    int32_t injuryState;
    float health;
    bool contaminatedChemical;
    float resistanceShot;
    std::u16string standardPath;
  };
  // The escape byte and a gangster's own fields: four ranges and values, the firing interval,
  // the sight angle, the behaviour.
  const auto gangsterTail = [](LegacyFields& f) {
    f.roleData = std::string(1, '\0');
    const float ranges[4] = {20.0f, 18.0f, 10.0f, 190.0f};
    const int32_t freq = 2000;
    const float sight = 360.0f;
    const int32_t behaviour = 1;
    f.roleData.append(reinterpret_cast<const char*>(ranges), sizeof(ranges));
    f.roleData.append(reinterpret_cast<const char*>(&freq), 4);
    f.roleData.append(reinterpret_cast<const char*>(&sight), 4);
    f.roleData.append(reinterpret_cast<const char*>(&behaviour), 4);
    // Records before version 263 carry no role version: their gangster has no flee range, and
    // the newer ones here are written with role version 256 to match.
    f.roleVersion = 256;
  };
  const auto fields = [&](auto change) {
    LegacyFields f;
    f.injuryState = 1;
    f.health = 321.0f;
    f.life = 123.0f;
    f.injuryReason = IR_SHOT;
    f.contamination = {{0, 0}, {1, 1}, {2, 0}};
    f.resistances[2].second = 0.75f;
    f.standardPath = "Stra\xdf" "e";
    f.standardPathWide = u"Stra\u00dfe";
    f.roleType = PRT_GANGSTER;
    gangsterTail(f);
    change(f);
    return f;
  };
  const auto same = [](LegacyFields&) {};
  const Case cases[] = {
      {"256 drops its string", 256, fields(same), PRT_CIVILIAN, 0, 1000.0f, false, 0.0f, u""},
      {"257 has no fields", 257, fields(same), PRT_CIVILIAN, 0, 1000.0f, false, 0.0f, u""},
      {"258 skips 40 bytes of a gangster", 258,
       fields([](LegacyFields& f) { f.roleData = std::string(40, '\x7f'); }), PRT_CIVILIAN, 1, 321.0f, true, 0.75f,
       u"Stra\u00dfe"},
      {"258 skips 16 bytes of a squad member", 258,
       fields([](LegacyFields& f) {
         f.roleType = PRT_SQUAD;
         f.roleData = std::string(16, '\x7f');
       }),
       PRT_CIVILIAN, 1, 321.0f, true, 0.75f, u"Stra\u00dfe"},
      {"258 skips 12 bytes of an animal", 258,
       fields([](LegacyFields& f) {
         f.roleType = PRT_ANIMAL;
         f.roleData = std::string(12, '\x7f');
       }),
       PRT_CIVILIAN, 1, 321.0f, true, 0.75f, u"Stra\u00dfe"},
      {"259 takes its role", 259, fields(same), PRT_GANGSTER, 1, 321.0f, true, 0.75f, u"Stra\u00dfe"},
      {"265 narrow paths come back wide", 265, fields(same), PRT_GANGSTER, 1, 321.0f, true, 0.75f,
       u"Stra\u00dfe"},
      {"267 drops the second flag list", 267, fields(same), PRT_GANGSTER, 1, 321.0f, true, 0.75f, u"Stra\u00dfe"},
      {"268 wide paths", 268, fields(same), PRT_GANGSTER, 1, 321.0f, true, 0.75f, u"Stra\u00dfe"},
      {"269 drops entries outside the arrays", 269,
       fields([](LegacyFields& f) {
         f.contamination.push_back({3, 1});
         f.contamination.push_back({0xFFFFFFFFu, 1});
         f.resistances.push_back({8, 99.0f});
       }),
       PRT_GANGSTER, 1, 321.0f, true, 0.75f, u"Stra\u00dfe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int64_t left = -1;
    EPerson* person = ReadMap(Legacy(c.version, c.fields), &left);
    ASSERT_NE(person, nullptr);
    if (person != nullptr) {
      EXPECT_EQ(left, 0);
      EXPECT_EQ(person->GetRoleType(), c.role);
      EXPECT_EQ(person->mInjuryState, c.injuryState);
      EXPECT_FLOAT_EQ(person->mHealth, c.health);
      EXPECT_EQ(person->mContaminated[1], c.contaminatedChemical);
      EXPECT_FALSE(person->mContaminated[0]);
      EXPECT_FLOAT_EQ(person->mResistance[IR_SHOT], c.resistanceShot);
      EXPECT_EQ(std::u16string(person->mStandardPath.GetText()), c.standardPath);
      EXPECT_EQ(person->mEquipment, EQUIP_NONE);
      scene_->RemoveActor(person);
    }
  }
}

TEST_F(PersonRecords, EquipmentMessagePoolAndLaterFieldsComeWithTheirVersions) {
  LegacyFields f;
  f.equipment = EQUIP_GUN;
  f.defaultPool = 0;
  f.pool = "harbour";
  f.mapValue = 12;
  f.animalCounter = 3;
  f.keepPlace = 1;
  f.openHouse = 4711;
  // A civilian's role record: the escape byte and the behaviour.
  f.roleData = std::string("\0\0\0\0\0", 5);
  struct Case {
    uint32_t version;
    int32_t equipment;
    const char* pool;
    int32_t mapValue, animalCounter;
    bool keepPlace;
  };
  const Case cases[] = {{259, EQUIP_NONE, "", 0, 0, false},   {260, EQUIP_GUN, "", 0, 0, false},
                        {261, EQUIP_GUN, "harbour", 0, 0, false}, {264, EQUIP_GUN, "harbour", 12, 0, false},
                        {265, EQUIP_GUN, "harbour", 12, 3, false}, {267, EQUIP_GUN, "harbour", 12, 3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    int64_t left = -1;
    EPerson* person = ReadMap(Legacy(c.version, f), &left);
    ASSERT_NE(person, nullptr);
    if (person != nullptr) {
      EXPECT_EQ(left, 0);
      EXPECT_EQ(person->mEquipment, c.equipment);
      EXPECT_STREQ(person->mMessagePool.GetText(), c.pool);
      EXPECT_EQ(person->mMapValue, c.mapValue);
      EXPECT_EQ(person->mAnimalCounter, c.animalCounter);
      EXPECT_EQ(person->mKeepPlace, c.keepPlace);
      scene_->RemoveActor(person);
    }
  }
  // The house's identifier waits for the house; the record written again keeps it.
  EPerson* person = ReadMap(Legacy(269, f));
  ASSERT_NE(person, nullptr);
  if (person != nullptr) {
    const std::string again = MapRecord(*person);
    ASSERT_GE(again.size(), 4u);
    int32_t house = 0;
    std::memcpy(&house, again.data() + again.size() - 4, 4);
    EXPECT_EQ(house, 4711);
  }
}

TEST_F(PersonRecords, AnAnimalReadsOneRoleByteBefore262AndItsWholeRoleFromThen) {
  RegisterPersonRole(PRT_ANIMAL, &MakeTailedAnimal);
  LegacyFields f;
  f.roleType = PRT_ANIMAL;
  f.mapValue = 5;
  f.roleData = std::string(1, '\x01');
  int64_t left = -1;
  EPerson* old = ReadMap(Legacy(261, f), &left);
  ASSERT_NE(old, nullptr);
  if (old != nullptr) {
    EXPECT_EQ(left, 0);
    EXPECT_EQ(old->GetRoleType(), PRT_ANIMAL);
    EXPECT_TRUE(old->GetRole()->IsEscaping());
    scene_->RemoveActor(old);
  }
  f.roleData = std::string("\x01\x2a\x00\x00\x00", 5);
  EPerson* whole = ReadMap(Legacy(264, f), &left);
  ASSERT_NE(whole, nullptr);
  if (whole != nullptr) {
    EXPECT_EQ(left, 0);
    EXPECT_EQ(whole->mMapValue, 5);
    auto* role = dynamic_cast<TailedAnimalRole*>(whole->GetRole());
    ASSERT_NE(role, nullptr);
    if (role != nullptr) {
      EXPECT_EQ(role->tail, 42u);
    }
    scene_->RemoveActor(whole);
  }
}

TEST_F(PersonRecords, RefusedVersionsFailWithTheirMessage) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  };
  LegacyFields role258;
  role258.roleVersion = 258;
  LegacyFields badType;
  badType.roleType = 9;
  const Case cases[] = {
      {"person 270", Legacy(270, LegacyFields()), "?Invalid person version."},
      // Below the first person record: refused as newer ones are, not taken as an empty record.
      {"person 255", Legacy(255, LegacyFields()), "?Invalid person version."},
      {"person 0", Legacy(0, LegacyFields()), "?Invalid person version."},
      {"role 258", Legacy(269, role258), "?Invalid person RoleInfo version."},
      {"role type 9", Legacy(269, badType), "?Invalid person role type 9."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadMap(c.bytes), nullptr);
    EXPECT_TRUE(console_.Printed(c.message));
  }
}

TEST_F(PersonRecords, DamagedMapRecordsFailCleanly) {
  LegacyFields f;
  f.standardPathWide = u"path";
  f.pool = "pool";
  const std::string whole = Legacy(269, f);
  EPerson* probe = Add("Civil/man01.zqp");
  ASSERT_NE(probe, nullptr);
  const size_t objectSize = ObjectPart(*probe).size();
  // Every cut inside the person's part fails.
  for (size_t length = objectSize; length < whole.size(); ++length) {
    SCOPED_TRACE(length);
    EXPECT_EQ(ReadMap(whole.substr(0, length)), nullptr);
  }
  // Counts and lengths the rest of the file cannot hold fail before anything is made.
  const size_t contamCount = objectSize + 4 * 6;
  const size_t pathLength = contamCount + 4 + 3 * 5 + 4 + 8 * 8 + 3 * 4 + 1;
  for (size_t at : {contamCount, contamCount + 4 + 3 * 5, pathLength}) {
    SCOPED_TRACE(at);
    std::string bytes = whole;
    bytes.replace(at, 4, std::string("\xff\xff\xff\x7f", 4));
    testsupport::AllocationWatch watch;
    EXPECT_EQ(ReadMap(bytes), nullptr);
    if (testsupport::AllocationWatch::Available()) {
      EXPECT_LT(watch.Peak(), 1u << 20);
    }
  }
  // A float that is not a number fails.
  std::string nan = whole;
  nan.replace(objectSize + 12, 4, std::string("\x00\x00\xc0\x7f", 4));
  EXPECT_EQ(ReadMap(nan), nullptr);
}

// ------------------------------------------------------------------------------------------
// Archive record
// ------------------------------------------------------------------------------------------

TEST_F(PersonRecords, ArchiveWriteReadWriteIsIdenticalForEveryRegisteredRole) {
  RegisterPersonRole(PRT_ANIMAL, &MakeTailedAnimal);
  session_.exists = true;
  const char* const prototypes[] = {"Civil/man01.zqp", "Squad/ff01.zqp", "Gangsters/gangster01.zqp",
                                    "Civil/drowning01.zqp", "Civil/kid01.zqp"};
  for (int32_t type = PRT_CIVILIAN; type <= PRT_ANIMAL; ++type) {
    SCOPED_TRACE(type);
    EPerson* person = Add(prototypes[type - 1]);
    ASSERT_NE(person, nullptr);
    if (person == nullptr) continue;
    person->SetRole(type, true);
    if (auto* animal = dynamic_cast<TailedAnimalRole*>(person->GetRole())) animal->tail = 77;
    person->GetRole()->mLastWaitingPointId = 3;
    person->mHealth = 400.0f + static_cast<float>(type);
    person->mContaminated[2] = true;
    person->mStandardPath = BLWString(u"walk");
    person->mFleeLevel = 1;
    person->mMessagePool = BLString("pool");
    person->mUseDefaultMessagePool = false;
    EPersonStimulus stimulus;
    stimulus.mStrength = 2.5f;
    stimulus.mType = 4;
    stimulus.mSourceId = 17;
    person->mStimuli.push_back(stimulus);
    person->mStimuli.push_back(stimulus);
    person->mFollowLeaderId = 9;
    person->mVehicleId = 31;
    const auto first = Archive(*person);
    const std::vector<uint8_t> firstBytes = StreamBytes(*first);
    mission_.calls.clear();
    std::unique_ptr<EPerson> restored = Restore(*first);
    ASSERT_NE(restored, nullptr);
    if (restored == nullptr) continue;
    EXPECT_EQ(restored->GetRoleType(), type);
    EXPECT_EQ(restored->GetRole()->mLastWaitingPointId, 3);
    EXPECT_FLOAT_EQ(restored->mHealth, 400.0f + static_cast<float>(type));
    // The contamination comes back with its mark, and the mission, which heard of it when it
    // happened, hears nothing of the load.
    EXPECT_TRUE(restored->mContaminated[2]);
    EXPECT_NE(restored->mContamMarker, nullptr);
    for (const std::string& call : mission_.calls) EXPECT_NE(call.rfind("contaminated:", 0), 0u) << call;
    EXPECT_EQ(restored->GetStimulusCount(), 2);
    EXPECT_EQ(restored->mVehicleId, 31);
    if (type == PRT_ANIMAL) {
      auto* animal = dynamic_cast<TailedAnimalRole*>(restored->GetRole());
      ASSERT_NE(animal, nullptr);
      if (animal != nullptr) {
        EXPECT_EQ(animal->tail, 77u);
      }
    }
    // The restored person's own fire object is the scene's one it names.
    EXPECT_EQ(restored->mFireObject, person->mFireObject);
    const auto second = Archive(*restored);
    EXPECT_EQ(StreamBytes(*second), firstBytes);
    // The restored person gives its fire object back before it goes.
    if (restored->mFireObject != nullptr) {
      restored->mFireObject->mOwner = person;
      restored->mFireObject->mUnit = person;
      restored->mFireObject = nullptr;
    }
  }
}

// The rescues and jumps in progress on a person are stored from their archive version on (a
// record of the version before reads as none in progress); values no rescue can leave are refused.
TEST_F(PersonRecords, RescuesInProgressAreStoredFromTheirVersion) {
  // The archive version from which the person's record stores them.
  constexpr int32_t kRescueArchiveVersion = 294;
  EPerson* person = Add("Civil/man01.zqp");
  ASSERT_NE(person, nullptr);
  if (person == nullptr) return;
  const auto roundTrip = [&](int32_t version) -> std::unique_ptr<EPerson> {
    BLNetArchive out;
    out.SetVersion(version);
    EXPECT_TRUE(person->SerializeTo(out));
    BLNetArchive in(out.GetStream());
    in.SetVersion(version);
    auto restored = std::make_unique<EPerson>();
    scene_->mLoadingArchive = true;
    const bool ok = restored->SerializeFrom(in);
    scene_->mLoadingArchive = false;
    // Nothing of the record is left over.
    int32_t extra = 0;
    in.ReadInt32(extra);
    EXPECT_TRUE(in.HasFailed());
    return ok ? std::move(restored) : nullptr;
  };
  struct Case {
    int32_t version, rescue, air, jumps;
    bool kept;
  };
  const Case cases[] = {
      {kRescueArchiveVersion, 2, 1, 1, true},
      {kRescueArchiveVersion, 0, 2, 0, true},
      {kRescueArchiveVersion - 1, 2, 1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    person->mRescueCount = c.rescue;
    person->mAirRescueState = c.air;
    person->mJumpCount = c.jumps;
    std::unique_ptr<EPerson> restored = roundTrip(c.version);
    ASSERT_NE(restored, nullptr);
    if (restored == nullptr) continue;
    EXPECT_EQ(restored->mRescueCount, c.kept ? c.rescue : 0);
    EXPECT_EQ(restored->mAirRescueState, c.kept ? c.air : 0);
    EXPECT_EQ(restored->mJumpCount, c.kept ? c.jumps : 0);
  }
  // A count below zero or an air-rescue state beyond "aboard" fails the load.
  for (const auto& [rescue, air, jumps] : {std::tuple{-1, 0, 0}, std::tuple{0, 3, 0}, std::tuple{0, 0, -2}}) {
    SCOPED_TRACE(testing::Message() << rescue << " " << air << " " << jumps);
    person->mRescueCount = rescue;
    person->mAirRescueState = air;
    person->mJumpCount = jumps;
    EXPECT_EQ(roundTrip(kRescueArchiveVersion), nullptr);
  }
  person->mRescueCount = person->mAirRescueState = person->mJumpCount = 0;
}

// The equipment a person put away when it drew its gun is stored from its archive version on; a
// record of the version before reads as nothing put away, and a record cut short fails the load.
TEST_F(PersonRecords, HolsteredEquipmentIsStoredFromItsVersion) {
  EPerson* person = Add("Squad/police01.zqp");
  ASSERT_NE(person, nullptr);
  if (person == nullptr) return;
  const auto write = [&](int32_t version) {
    auto out = std::make_unique<BLNetArchive>();
    out->SetVersion(version);
    EXPECT_TRUE(person->SerializeTo(*out));
    return out;
  };
  const auto read = [&](const BLNetArchive& out, int32_t version, uint32_t cut, bool& rest) {
    // The record's first bits, all but the last `cut` of them.
    NetBitStream whole(out.GetStream());
    NetBitStream bits;
    bits.AppendStream(whole, whole.GetBitLength() - static_cast<uint32_t>(cut));
    BLNetArchive in(bits);
    in.SetVersion(version);
    auto restored = std::make_unique<EPerson>();
    scene_->mLoadingArchive = true;
    const bool ok = restored->SerializeFrom(in);
    scene_->mLoadingArchive = false;
    int32_t extra = 0;
    in.ReadInt32(extra);
    rest = !in.HasFailed();
    return ok ? std::move(restored) : nullptr;
  };
  struct Case {
    int32_t version, held, expected;
  };
  const Case cases[] = {
      {EPerson::kHolsteredEquipmentVersion, 4096, 4096},
      {EPerson::kHolsteredEquipmentVersion, 0x800000, 0x800000},
      {EPerson::kHolsteredEquipmentVersion, 0, 0},
      {EPerson::kHolsteredEquipmentVersion - 1, 4096, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.version << " " << c.held);
    person->mHolsteredEquipment = c.held;
    const auto out = write(c.version);
    bool rest = true;
    std::unique_ptr<EPerson> restored = read(*out, c.version, 0, rest);
    ASSERT_NE(restored, nullptr);
    if (restored == nullptr) continue;
    EXPECT_EQ(restored->mHolsteredEquipment, c.expected);
    EXPECT_FALSE(rest);  // nothing of the record is left over
  }
  // The stored value cut off: the load fails rather than guessing.
  person->mHolsteredEquipment = 4096;
  const auto out = write(EPerson::kHolsteredEquipmentVersion);
  bool rest = true;
  EXPECT_EQ(read(*out, EPerson::kHolsteredEquipmentVersion, 16, rest), nullptr);
  person->mHolsteredEquipment = 0;
}

// A scripted rescue's lock count and jump state are stored from their archive version on; an older
// record reads as no rescue in progress, and a stored state out of its range fails the load.
TEST_F(PersonRecords, TheRescueLockAndJumpStateAreStoredFromTheirVersion) {
  EPerson* person = Add("Civil/man01.zqp");
  ASSERT_NE(person, nullptr);
  if (person == nullptr) return;
  const auto roundTrip = [&](int32_t version) -> std::unique_ptr<EPerson> {
    BLNetArchive out;
    out.SetVersion(version);
    EXPECT_TRUE(person->SerializeTo(out));
    BLNetArchive in(out.GetStream());
    in.SetVersion(version);
    auto restored = std::make_unique<EPerson>();
    scene_->mLoadingArchive = true;
    const bool ok = restored->SerializeFrom(in);
    scene_->mLoadingArchive = false;
    return ok ? std::move(restored) : nullptr;
  };
  struct Case {
    int32_t version, lock, jump, expectedLock, expectedJump;
  };
  const Case cases[] = {
      {EPerson::kScriptedRescueVersion, 2, 1, 2, 1},
      {EPerson::kScriptedRescueVersion, 0, 2, 0, 2},
      {EPerson::kScriptedRescueVersion - 1, 2, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.version << " " << c.lock << " " << c.jump);
    person->mLockCount = c.lock;
    person->mJumpState = c.jump;
    const std::unique_ptr<EPerson> restored = roundTrip(c.version);
    ASSERT_NE(restored, nullptr);
    if (restored == nullptr) continue;
    EXPECT_EQ(restored->mLockCount, c.expectedLock);
    EXPECT_EQ(restored->mJumpState, c.expectedJump);
  }
  for (const auto& [lock, jump] : {std::pair{-1, 0}, std::pair{0, 3}}) {
    person->mLockCount = lock;
    person->mJumpState = jump;
    EXPECT_EQ(roundTrip(EPerson::kScriptedRescueVersion), nullptr) << lock << " " << jump;
  }
  person->mLockCount = person->mJumpState = 0;
  // Releasing the lock stops at 0.
  person->mLockCount = 1;
  person->ReleaseLock();
  person->ReleaseLock();
  EXPECT_EQ(person->mLockCount, 0);
}

TEST_F(PersonRecords, TheScenesCopyStartsNothingAndOwnsNoFireObject) {
  session_.exists = true;
  EPerson* person = Add("Squad/ff01.zqp");
  ASSERT_NE(person, nullptr);
  if (person == nullptr) return;
  ASSERT_NE(person->mFireObject, nullptr);
  person->Contaminate(0);
  person->mAttachedModel = BLWString(u"box.model");
  person->SetEquipment(EQUIP_GUN);
  mission_.calls.clear();
  sounds_.played = 0;
  struct Case {
    bool multiplayer;
    bool sharesFire;
  };
  for (const Case c : {Case{false, true}, Case{true, false}}) {
    SCOPED_TRACE(c.multiplayer);
    session_.multiplayer = c.multiplayer;
    const int fires = scene_->mFireObjects.GetCount();
    scene_->CreateNetShadow(person);
    EPerson* copy = ToPerson(person->mNetShadow);
    ASSERT_NE(copy, nullptr);
    if (copy == nullptr) continue;
    EXPECT_EQ(copy->mFireObject, c.sharesFire ? person->mFireObject : nullptr);
    EXPECT_EQ(person->mFireObject->mOwner, person);
    EXPECT_TRUE(copy->mContaminated[0]);
    EXPECT_EQ(copy->mContamMarker, nullptr);
    EXPECT_EQ(copy->mEquipment, EQUIP_GUN);
    EXPECT_EQ(copy->mEquipmentEntity, nullptr);
    EXPECT_TRUE(mission_.calls.empty());
    EXPECT_EQ(sounds_.played, 0);
    EXPECT_EQ(scene_->mFireObjects.GetCount(), fires);
    scene_->DropNetShadow(person);
    // The live person's fire object outlives the copy.
    EXPECT_EQ(scene_->mFireObjects.GetCount(), fires);
    EXPECT_NE(scene_->FindFireObject(person->mFireObject->GetId()), nullptr);
  }
}

TEST_F(PersonRecords, APairCarryingAPatientComesBackWithItsInjuredPrototype) {
  struct Case {
    const char* file;
    int32_t carried;
    const char* expected;
  };
  const Case cases[] = {
      {"Squad/paramedics01.zqp", 55, "mod:Prototypes/Persons/Squad/paramedics01_injured.zqp"},
      {"Squad/paramedics01.zqp", -1, "mod:Prototypes/Persons/Squad/paramedics01.zqp"},
      {"Squad/paramedics01_injured.zqp", 55, "mod:Prototypes/Persons/Squad/paramedics01_injured.zqp"},
      {"Squad/ff01.zqp", 55, "mod:Prototypes/Persons/Squad/ff01.zqp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.carried));
    EPerson* pair = Add(c.file);
    ASSERT_NE(pair, nullptr);
    if (pair == nullptr) continue;
    pair->mLinkedID1 = c.carried;
    const auto written = Archive(*pair);
    std::unique_ptr<EPerson> restored = Restore(*written);
    ASSERT_NE(restored, nullptr);
    if (restored != nullptr && restored->GetPrototype() != nullptr) {
      EXPECT_STREQ(restored->GetPrototype()->GetFileName().GetText(), c.expected);
    }
    scene_->RemoveActor(pair);
  }
  EXPECT_EQ(EPerson::InjuredPairFileName(BLWString(u"mod:P/Squad/pair_.zqp")),
            BLWString(u"mod:P/Squad/pair_injured.zqp"));
  EXPECT_TRUE(EPerson::InjuredPairFileName(BLWString(u"mod:P/pairINJURED.zqp")).IsEmpty());
}

TEST_F(PersonRecords, DamagedArchiveRecordsFailCleanly) {
  EPerson* person = Add("Squad/ff01.zqp");
  ASSERT_NE(person, nullptr);
  if (person == nullptr) return;
  EPersonStimulus stimulus;
  person->mStimuli.push_back(stimulus);
  person->mAttachedModel = BLWString(u"box.model");
  const auto written = Archive(*person);
  const uint32_t bits = written->GetStream().GetBitLength();
  // Every cut fails (in steps of a byte).
  for (uint32_t length = 0; length + 8 < bits; length += 8) {
    SCOPED_TRACE(length);
    NetBitStream cut(written->GetStream());
    NetBitStream shorter;
    shorter.AppendStream(cut, length);
    BLNetArchive reading(shorter);
    reading.SetVersion(static_cast<int32_t>(RecordVersion::kSceneArchive));
    auto restored = std::make_unique<EPerson>();
    scene_->mLoadingArchive = true;
    EXPECT_FALSE(restored->SerializeFrom(reading));
    scene_->mLoadingArchive = false;
  }
  // More stimuli than a person keeps: refused at the count.
  person->mStimuli.resize(EPerson::kMaxStoredStimuli + 1);
  EXPECT_EQ(Restore(*Archive(*person)), nullptr);
  person->mStimuli.resize(1);
  // Garbage: the same bytes turned about fail or read, never crash.
  std::vector<uint8_t> bytes = StreamBytes(*written);
  for (size_t at = 0; at + 1 < bytes.size(); at += 7) {
    std::vector<uint8_t> garbage = bytes;
    garbage[at] ^= 0xFF;
    auto stream = std::make_unique<NetBitStream>();
    stream->WriteBytes(garbage.data(), static_cast<uint32_t>(garbage.size()));
    BLNetArchive reading(std::move(stream));
    auto restored = std::make_unique<EPerson>();
    scene_->mLoadingArchive = true;
    (void)restored->SerializeFrom(reading);
    scene_->mLoadingArchive = false;
  }
}

// ------------------------------------------------------------------------------------------
// Network delta
// ------------------------------------------------------------------------------------------

class PersonRecordsDelta : public PersonRecords {
 protected:
  void SetUp() override {
    PersonRecords::SetUp();
    if (HasFatalFailure()) return;
    person_ = Add("Squad/ff01.zqp");
    ASSERT_NE(person_, nullptr);
    scene_->CreateNetShadow(person_);
    sent_ = person_ != nullptr ? ToPerson(person_->mNetShadow) : nullptr;
    ASSERT_NE(sent_, nullptr);
  }
  int Ask() {
    BLNetArchive archive;
    return person_->WriteDelta(archive, DM_ASK);
  }
  // Writes a delta and lets a client person of the same kind read it.
  std::unique_ptr<BLNetArchive> WriteOut() {
    auto archive = std::make_unique<BLNetArchive>();
    EXPECT_EQ(person_->WriteDelta(*archive, DM_WRITE) >= 0, true);
    return archive;
  }
  // A delta as a peer could send it: items 1 and 2 with the vehicle, an unchanged game object
  // part, items 4 to 22 with the held model, role type and fire object, and an unchanged squad
  // role.
  std::unique_ptr<BLNetArchive> PeerDelta(int32_t vehicleId, int roleType, int32_t fireId,
                                          const std::u16string& heldModel) {
    auto archive = std::make_unique<BLNetArchive>();
    archive->WriteBool(true);
    archive->WriteInt32(vehicleId);
    archive->WriteBool(false);
    person_->EGenericObject::WriteDelta(*archive, DM_WRITE);
    for (int item = 4; item <= 10; ++item) archive->WriteBool(false);
    archive->WriteBool(true);
    archive->WriteWString(BLWString(heldModel.c_str()));
    for (int item = 12; item <= 16; ++item) archive->WriteBool(false);
    archive->WriteBool(true);
    archive->WriteUInt8(static_cast<uint8_t>(roleType));
    archive->WriteBool(false);
    archive->WriteBool(false);
    archive->WriteBool(true);
    archive->WriteInt32(fireId);
    archive->WriteBool(false);
    archive->WriteBool(false);
    archive->WriteBool(false);
    for (int item = 0; item < 6; ++item) archive->WriteBool(false);
    return archive;
  }
  EPerson* person_ = nullptr;
  EPerson* sent_ = nullptr;
};

TEST_F(PersonRecordsDelta, HealthAndLifeAreRatedByTheSizeOfTheirChange) {
  if (person_ == nullptr || sent_ == nullptr) return;
  ASSERT_EQ(Ask(), 0);
  struct Case {
    float from, to;
    int rating;
  };
  const Case cases[] = {{1000.0f, 996.0f, 0}, {1000.0f, 994.0f, 1}, {1000.0f, 979.0f, 2},
                        {0.5f, 0.05f, 2},     {1000.0f, 1000.0f, 0}, {50.0f, 71.0f, 2}};
  for (float EPerson::*field : {&EPerson::mHealth, &EPerson::mLife}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
      EXPECT_EQ(EPerson::RateVitalChange(c.to, c.from), c.rating);
      person_->*field = c.from;
      sent_->*field = c.from;
      person_->*field = c.to;
      EXPECT_EQ(Ask(), c.rating);
      // Written, the sent state follows what went out and the delta age starts again.
      person_->mSyncAge = 9;
      WriteOut();
      EXPECT_FLOAT_EQ(sent_->*field, c.rating > 0 ? c.to : c.from);
      EXPECT_EQ(person_->mSyncAge, c.rating > 0 ? 0 : 9);
      person_->*field = c.from;
      sent_->*field = c.from;
    }
  }
}

TEST_F(PersonRecordsDelta, EachItemIsRatedAndFollowsIntoTheSentState) {
  if (person_ == nullptr || sent_ == nullptr) return;
  struct Case {
    const char* name;
    void (*change)(EPerson&);
    // The item's value is the same in both persons.
    bool (*same)(const EPerson&, const EPerson&);
    int rating;
    bool clientTakes;  // a client without models holds no held model
  };
  const Case cases[] = {
      {"linked", [](EPerson& p) { p.mLinked = !p.mLinked; },
       [](const EPerson& a, const EPerson& b) { return a.mLinked == b.mLinked; }, 2, true},
      {"injury state", [](EPerson& p) { p.mInjuryState = 2; },
       [](const EPerson& a, const EPerson& b) { return a.mInjuryState == b.mInjuryState; }, 2, true},
      {"classified", [](EPerson& p) { p.mClassified = !p.mClassified; },
       [](const EPerson& a, const EPerson& b) { return a.mClassified == b.mClassified; }, 2, true},
      {"idle animation", [](EPerson& p) { p.mNeedsIdleAnim = !p.mNeedsIdleAnim; },
       [](const EPerson& a, const EPerson& b) { return a.mNeedsIdleAnim == b.mNeedsIdleAnim; }, 1, true},
      {"held model", [](EPerson& p) { p.mAttachedModel = BLWString(u"box"); },
       [](const EPerson& a, const EPerson& b) { return a.mAttachedModel == b.mAttachedModel; }, 1, false},
      {"contamination", [](EPerson& p) { p.mContaminated[1] = !p.mContaminated[1]; },
       [](const EPerson& a, const EPerson& b) { return a.mContaminated[1] == b.mContaminated[1]; }, 1, true},
      {"flee level", [](EPerson& p) { p.mFleeLevel = 2; },
       [](const EPerson& a, const EPerson& b) { return a.mFleeLevel == b.mFleeLevel; }, 2, true},
      {"role type", [](EPerson& p) { p.SetRole(PRT_GANGSTER, true); },
       [](const EPerson& a, const EPerson& b) { return a.GetRoleType() == b.GetRoleType(); }, 2, true},
      {"assigned A", [](EPerson& p) { p.mAssignedIdA = 8; },
       [](const EPerson& a, const EPerson& b) { return a.mAssignedIdA == b.mAssignedIdA; }, 2, true},
      {"follow leader", [](EPerson& p) { p.mFollowLeaderId = 3; },
       [](const EPerson& a, const EPerson& b) { return a.mFollowLeaderId == b.mFollowLeaderId; }, 2, true},
      {"escaping", [](EPerson& p) { p.GetRole()->SetEscaping(true); },
       [](const EPerson& a, const EPerson& b) {
         return a.GetRole() != nullptr && b.GetRole() != nullptr && a.GetRole()->IsEscaping() == b.GetRole()->IsEscaping();
       },
       2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The values the archive does not hold (the assigned identifiers) go out with the first
    // delta after a new copy; after it nothing is left to send.
    scene_->CreateNetShadow(person_);
    sent_ = ToPerson(person_->mNetShadow);
    ASSERT_NE(sent_, nullptr);
    if (sent_ == nullptr) continue;
    WriteOut();
    ASSERT_EQ(Ask(), 0);
    // A client's person in the state sent so far.
    EPerson* client = Add("Squad/ff01.zqp");
    ASSERT_NE(client, nullptr);
    if (client == nullptr) continue;
    {
      BLNetArchive everything;
      scene_->DropNetShadow(person_);
      EXPECT_GT(person_->WriteDelta(everything, DM_WRITE), 0);
      auto reading = Reading(everything);
      EXPECT_TRUE(client->ReadDelta(*reading));
      scene_->CreateNetShadow(person_);
      sent_ = ToPerson(person_->mNetShadow);
      ASSERT_NE(sent_, nullptr);
      if (sent_ == nullptr) continue;
      WriteOut();
    }
    c.change(*person_);
    EXPECT_FALSE(c.same(*person_, *sent_));
    EXPECT_EQ(Ask(), c.rating);
    const auto written = WriteOut();
    EXPECT_TRUE(c.same(*person_, *sent_));
    EXPECT_EQ(Ask(), 0);
    auto reading = Reading(*written);
    EXPECT_TRUE(client->ReadDelta(*reading));
    if (c.clientTakes) {
      EXPECT_TRUE(c.same(*person_, *client));
    }
    scene_->RemoveActor(client);
  }
}

TEST_F(PersonRecordsDelta, APeersValuesAreCheckedBeforeUse) {
  if (person_ == nullptr || sent_ == nullptr) return;
  EPerson* other = Add("Civil/man01.zqp");
  ASSERT_NE(other, nullptr);
  if (other == nullptr) return;
  struct Case {
    const char* name;
    int32_t vehicleId;
    int roleType;
    int32_t fireId;
    std::u16string heldModel;
    bool accepted;
  };
  const int32_t personId = other->GetId();
  const Case cases[] = {
      {"a person's identifier as vehicle and fire object", personId, PRT_SQUAD, personId, u"", true},
      {"identifiers nothing has", 12345, PRT_SQUAD, 12345, u"", true},
      {"a role type no role has", -1, 9, -1, u"", true},
      {"role type 0", -1, 0, -1, u"", true},
      {"a held model leaving its folder", -1, PRT_SQUAD, -1, u"../../../etc/passwd", true},
      {"a held model name too long", -1, PRT_SQUAD, -1, std::u16string(EPerson::kMaxAttachedModelName + 1, u'a'),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto archive = PeerDelta(c.vehicleId, c.roleType, c.fireId, c.heldModel);
    EPerson* client = Add("Squad/ff01.zqp");
    ASSERT_NE(client, nullptr);
    if (client == nullptr) continue;
    client->SetVehicleId(77);
    auto reading = Reading(*archive);
    EXPECT_EQ(client->ReadDelta(*reading), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(client->GetVehicleId(), -1);
      EXPECT_EQ(client->GetFireObject(), nullptr);
      EXPECT_EQ(client->mFireObject, nullptr);
      EXPECT_EQ(client->GetRoleType(), PRT_SQUAD);
      EXPECT_TRUE(client->mAttachedModel.IsEmpty());
    }
    scene_->RemoveActor(client);
  }
}

// A client's person only names the fire object a peer's delta sends: it finds it by identifier
// when it uses it, none once it left the scene, and leaves it in the scene when the person goes.
TEST_F(PersonRecordsDelta, APeersFireObjectIsNamedNeverOwned) {
  if (person_ == nullptr || sent_ == nullptr) return;
  EFireObject* fire = ToFireObject(scene_->CreateFireObject(true));
  ASSERT_NE(fire, nullptr);
  if (fire == nullptr) return;
  fire->SetOuterRadius(50.0f);
  const int32_t fireId = fire->GetId();
  const auto named = PeerDelta(-1, PRT_SQUAD, fireId, u"");

  // The person goes: the fire object stays.
  EPerson* client = Add("Squad/ff01.zqp");
  ASSERT_NE(client, nullptr);
  if (client == nullptr) return;
  ASSERT_TRUE(client->ReadDelta(*Reading(*named)));
  EXPECT_EQ(client->GetFireObject(), fire);
  scene_->RemoveActor(client);
  EXPECT_EQ(scene_->FindFireObject(fireId), fire);

  // The fire object goes first: the person's uses find none.
  client = Add("Squad/ff01.zqp");
  ASSERT_NE(client, nullptr);
  if (client == nullptr) return;
  ASSERT_TRUE(client->ReadDelta(*Reading(*named)));
  scene_->RemoveFireObject(fire);
  EXPECT_EQ(client->GetFireObject(), nullptr);
  client->RefreshChildren();
  EXPECT_EQ(client->GetHeatAt({0.0f, 0.0f, 0.0f}), 0.0f);
  scene_->RemoveActor(client);
}

TEST_F(PersonRecordsDelta, TruncatedAndGarbageDeltasFailCleanly) {
  if (person_ == nullptr || sent_ == nullptr) return;
  person_->mHealth = 10.0f;
  person_->mAttachedModel = BLWString(u"box");
  person_->mContaminated[0] = true;
  const auto written = WriteOut();
  const uint32_t bits = written->GetStream().GetBitLength();
  EPerson* client = Add("Squad/ff01.zqp");
  ASSERT_NE(client, nullptr);
  if (client == nullptr) return;
  for (uint32_t length = 0; length + 1 < bits; length += 3) {
    SCOPED_TRACE(length);
    NetBitStream whole(written->GetStream());
    NetBitStream shorter;
    shorter.AppendStream(whole, length);
    BLNetArchive reading(shorter);
    EXPECT_FALSE(client->ReadDelta(reading));
  }
  std::vector<uint8_t> bytes = StreamBytes(*written);
  for (size_t at = 0; at + 1 < bytes.size(); ++at) {
    std::vector<uint8_t> garbage = bytes;
    garbage[at] ^= 0xA5;
    auto stream = std::make_unique<NetBitStream>();
    stream->WriteBytes(garbage.data(), static_cast<uint32_t>(garbage.size()));
    BLNetArchive reading(std::move(stream));
    (void)client->ReadDelta(reading);
  }
}

// ------------------------------------------------------------------------------------------
// Maps of the map tool
// ------------------------------------------------------------------------------------------

// Runs the map tool with the arguments; its exit status and standard output.
int RunMapTool(const std::string& arguments, std::string* output = nullptr) {
  const std::string command = std::string(ZUN_ZQMTOOL) + " " + arguments + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[512];
  while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr) {
    if (output != nullptr) *output += buffer;
  }
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A map of persons of the bundled prototypes (civilians, squad members, a gangster and a
// drowning person), written by the map tool, reads back and writes again byte for byte.
TEST_F(PersonRecords, MapToolMapOfPersonsReadsBackByteForByte) {
  const char* const prototypes[] = {"Civil/man01.zqp",          "Civil/woman01.zqp",    "Squad/ff01.zqp",
                                    "Squad/paramedics01.zqp",   "Squad/doctor01.zqp",   "Squad/police01.zqp",
                                    "Gangsters/gangster01.zqp", "Civil/drowning01.zqp"};
  std::string source = "<Map><Terrain height=\"20000\" floor=\"\"/>";
  int x = 0;
  for (const char* prototype : prototypes) {
    source += "<Object prototype=\"mod:Prototypes/Persons/" + std::string(prototype) + "\" name=\"p\" x=\"" +
              std::to_string(x) + "\" y=\"50\" z=\"1280\"/>";
    x += 100;
  }
  source += "</Map>";
  testsupport::WriteBytes(root_ / "persons.xml", source);
  const std::string map = (root_ / "persons.zqm").string();
  ASSERT_EQ(RunMapTool("build " + (root_ / "persons.xml").string() + " " + map), 0);
  std::string listing;
  EXPECT_EQ(RunMapTool("info " + map, &listing), 0);
  EXPECT_NE(listing.find("game objects 8"), std::string::npos) << listing;
  std::string checked;
  EXPECT_EQ(RunMapTool("check " + map, &checked), 0) << checked;
}

// A person's role attribute takes the place of its prototype's role: a walker of a gangster's
// model marked role="1" is read from the map as a civilian that cannot be shot at, beside one of
// the same model keeping the gangster's role; the map reads back byte for byte. A role given to
// a plain object, or a number that is no role, is refused.
TEST_F(PersonRecords, MapToolGivesAPersonTheRoleOfItsRoleAttribute) {
  const std::string walker = "<Object prototype=\"mod:Prototypes/Persons/Gangsters/gangster04a.zqp\" z=\"1280\" ";
  testsupport::WriteBytes(root_ / "roles.xml", "<Map><Terrain height=\"20000\" floor=\"\"/>" + walker +
                                                   "name=\"thief\" x=\"0\" y=\"0\" role=\"1\" behaviour=\"6\"/>" + walker +
                                                   "name=\"gangster\" x=\"300\" y=\"0\"/></Map>");
  const std::string map = (root_ / "roles.zqm").string();
  ASSERT_EQ(RunMapTool("build " + (root_ / "roles.xml").string() + " " + map), 0);
  std::string checked;
  EXPECT_EQ(RunMapTool("check " + map, &checked), 0) << checked;
  ASSERT_TRUE(LoadMapFile(*scene_, BLString(map.c_str()).ToWide().GetText()));
  auto* thief = dynamic_cast<EPerson*>(scene_->FindPersonByName("thief"));
  auto* gangster = dynamic_cast<EPerson*>(scene_->FindPersonByName("gangster"));
  ASSERT_NE(thief, nullptr);
  ASSERT_NE(gangster, nullptr);
  if (thief == nullptr || gangster == nullptr) return;
  EXPECT_EQ(thief->GetRoleType(), PRT_CIVILIAN);
  EXPECT_FALSE(thief->HasFlag(OF_SHOOTABLE));
  EXPECT_EQ(gangster->GetRoleType(), PRT_GANGSTER);
  EXPECT_TRUE(gangster->HasFlag(OF_SHOOTABLE));
  const std::string refused[] = {
      "<Map><Object prototype=\"mod:Prototypes/Objects/Misc/crate.zqp\" role=\"1\"/></Map>",
      "<Map>" + walker + "role=\"0\"/></Map>",
      "<Map>" + walker + "role=\"9\"/></Map>",
  };
  for (const std::string& source : refused) {
    testsupport::WriteBytes(root_ / "refused.xml", source);
    EXPECT_EQ(RunMapTool("build " + (root_ / "refused.xml").string() + " " + (root_ / "refused.zqm").string()), 1)
        << source;
  }
}

// An injured person's life attribute is the share of his maximum life he starts with: read
// from the map he is that much worse off than a fresh injury, beside one without the attribute
// at full life. A share on a person who is not injured, on a plain object, or outside (0, 1] is
// refused.
TEST_F(PersonRecords, MapToolStartsAnInjuredPersonWithTheShareOfLifeOfItsLifeAttribute) {
  const std::string man = "<Object prototype=\"mod:Prototypes/Persons/Civil/man01.zqp\" z=\"1280\" ";
  testsupport::WriteBytes(root_ / "life.xml", "<Map><Terrain height=\"20000\" floor=\"\"/>" + man +
                                                  "name=\"weak\" x=\"0\" y=\"0\" injured=\"1\" life=\"0.7\"/>" + man +
                                                  "name=\"fresh\" x=\"300\" y=\"0\" injured=\"1\"/></Map>");
  const std::string map = (root_ / "life.zqm").string();
  ASSERT_EQ(RunMapTool("build " + (root_ / "life.xml").string() + " " + map), 0);
  std::string checked;
  EXPECT_EQ(RunMapTool("check " + map, &checked), 0) << checked;
  ASSERT_TRUE(LoadMapFile(*scene_, BLString(map.c_str()).ToWide().GetText()));
  auto* weak = dynamic_cast<EPerson*>(scene_->FindPersonByName("weak"));
  auto* fresh = dynamic_cast<EPerson*>(scene_->FindPersonByName("fresh"));
  ASSERT_NE(weak, nullptr);
  ASSERT_NE(fresh, nullptr);
  if (weak == nullptr || fresh == nullptr) return;
  EXPECT_EQ(weak->GetInjuryState(), 1);
  EXPECT_FLOAT_EQ(weak->mLife, 0.7f * weak->mMaxLife);
  EXPECT_FLOAT_EQ(fresh->mLife, fresh->mMaxLife);
  const std::string refused[] = {
      "<Map>" + man + "life=\"0.5\"/></Map>",
      "<Map><Object prototype=\"mod:Prototypes/Objects/Misc/crate.zqp\" life=\"0.5\"/></Map>",
      "<Map>" + man + "injured=\"1\" life=\"0\"/></Map>",
      "<Map>" + man + "injured=\"1\" life=\"1.5\"/></Map>",
      "<Map>" + man + "injured=\"1\" life=\"many\"/></Map>",
  };
  for (const std::string& source : refused) {
    testsupport::WriteBytes(root_ / "refused.xml", source);
    EXPECT_EQ(RunMapTool("build " + (root_ / "refused.xml").string() + " " + (root_ / "refused.zqm").string()), 1)
        << source;
  }
}

TEST_F(PersonRecordsDelta, EveryItemIsCountedForTheNetworkStatistics) {
  if (person_ == nullptr || sent_ == nullptr) return;
  WriteOut();
  // What the game object's part and the role's part count on their own, with nothing changed.
  ResetDeltaFieldCounts();
  {
    BLNetArchive archive;
    person_->EGenericObject::WriteDelta(archive, DM_WRITE);
    person_->GetRole()->WriteDelta(archive, DM_WRITE);
  }
  const DeltaFieldCounts parts = GetDeltaFieldCounts();
  person_->mLife = 900.0f;
  ResetDeltaFieldCounts();
  WriteOut();
  const DeltaFieldCounts all = GetDeltaFieldCounts();
  // The person's own 21 items, one of them written.
  EXPECT_EQ(all.written, parts.written + 1);
  EXPECT_EQ(all.unchanged, parts.unchanged + 20);
}

// The enterable house a map record names is entered once the map's game objects are all read.
TEST_F(PersonRecords, TheRecordsHouseIsEnteredWhenTheMapsLinksAreResolved) {
  EOpenHouse::RegisterClass();
  HousePrototype shop(BLWString(u"OpenHouses"), BLWString(u"Shop"), BLWString(u"mod:Prototypes/OpenHouses/shop.zqp"));
  auto* house = static_cast<EOpenHouse*>(scene_->CreateObjectFromPrototype(&shop, -1));
  ASSERT_NE(house, nullptr);
  if (house == nullptr) return;
  scene_->AddActor(house, false);
  LegacyFields f;
  f.openHouse = house->GetId();
  f.roleData = std::string("\0\0\0\0\0", 5);
  EPerson* person = ReadMap(Legacy(269, f));
  ASSERT_NE(person, nullptr);
  if (person == nullptr) return;
  EXPECT_EQ(person->GetOpenHouse(), nullptr);
  person->ResolveLinks();
  EXPECT_EQ(person->GetOpenHouse(), house);
  // A record naming a house the map does not have enters none.
  f.openHouse = 9999;
  EPerson* homeless = ReadMap(Legacy(269, f));
  ASSERT_NE(homeless, nullptr);
  if (homeless != nullptr) {
    homeless->ResolveLinks();
    EXPECT_EQ(homeless->GetOpenHouse(), nullptr);
  }
  scene_->RemoveActor(person);
}

// A live person reading its own record again keeps its fire object; an archive naming a role
// type no role has fails.
TEST_F(PersonRecords, ReadingAPersonsOwnRecordKeepsItsFireObjectAndRefusesUnknownRoles) {
  session_.exists = true;
  EPerson* person = Add("Squad/ff01.zqp");
  ASSERT_NE(person, nullptr);
  if (person == nullptr) return;
  EFireObject* fire = person->mFireObject;
  ASSERT_NE(fire, nullptr);
  if (fire == nullptr) return;
  const int fires = scene_->mFireObjects.GetCount();
  const auto written = Archive(*person);
  auto reading = Reading(*written);
  scene_->mLoadingArchive = true;
  EXPECT_TRUE(person->SerializeFrom(*reading));
  scene_->mLoadingArchive = false;
  EXPECT_EQ(person->mFireObject, fire);
  EXPECT_EQ(fire->mOwner, person);
  EXPECT_EQ(scene_->mFireObjects.GetCount(), fires);

  // A role object of a type no role class has writes that type.
  EPerson* other = Add("Civil/man01.zqp");
  ASSERT_NE(other, nullptr);
  if (other == nullptr) return;
  other->mRole = std::make_unique<PersonRoleInfo>(9, other);
  EXPECT_EQ(Restore(*Archive(*other)), nullptr);
  EXPECT_TRUE(console_.Printed("stored role type is cut short or damaged"));
}

}  // namespace
