// The vehicle's stored forms over the vehicle world: the map record (its bytes worked out by
// hand, every older version through a legacy writer, a newer version refused), the typed archive
// (write, read, write gives the same bytes for every module with a record and every vehicle
// family; the wreck model; what the scene's shadow copy leaves alone), the network delta (its
// ratings, what a client does with it, hostile counts) and damaged records of each form.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/devices.h"
#include "baselib/file.h"
#include "baselib/mapstream.h"
#include "game/objects/child_part.h"
#include "game/objects/fire_object.h"
#include "game/objects/object_sounds.h"
#include "game/objects/prototype_child.h"
#include "game/objects/prototype_models.h"
#include "game/scene/record_versions.h"
#include "game/vehicles/function_blf.h"
#include "game/vehicles/function_cannon.h"
#include "game/vehicles/function_crane.h"
#include "game/vehicles/function_drones.h"
#include "game/vehicles/function_heli.h"
#include "game/vehicles/function_lf.h"
#include "game/vehicles/vehicle_signals.h"
#include "game/vehicles/vehicle_sounds.h"
#include "net/bitstream.h"
#include "net/netarchive.h"
#include "particles/particle_effect.h"
#include "particles/particle_manager.h"
#include "tests/support/model_host_stub.h"
#include "tests/support/record_files.h"
#include "tests/support/temp_tree.h"
#include "tests/vehicles/vehicle_world.h"

namespace {

using vehicleworld::MakeVehiclePrototype;
using vehicleworld::VehicleTraits;

constexpr int32_t kDoorId = 5;
constexpr int32_t kWheelId = 6;
constexpr int32_t kSuperstructureId = 7;

// Records the models asked for; makes no entities.
class ModelRecorder : public testsupport::ModelHostStub {
 public:
  eng::Entity* CreateModelEntity(int kind, const eng::Vec3& position, const char* modelFile) override {
    (void)kind;
    (void)position;
    models.emplace_back(modelFile != nullptr ? modelFile : "");
    return nullptr;
  }
  void RemoveEntity(eng::Entity* entity) override { (void)entity; }
  bool Asked(const std::string& model) const {
    for (const std::string& name : models)
      if (name == model) return true;
    return false;
  }
  std::vector<std::string> models;
};

// Records the samples played once.
class SoundRecorder : public ObjectSounds {
 public:
  bool IsPlaying(uint32_t handle) const override {
    (void)handle;
    return false;
  }
  void SetPosition(uint32_t handle, const eng::Vec3& position) override {
    (void)handle;
    (void)position;
  }
  void PlayOnce(const char* url, const eng::Vec3& position) override {
    (void)position;
    played.emplace_back(url);
  }
  std::vector<std::string> played;
};

// Records the vehicle's own sounds (the train) and hands out handles.
class VehicleSoundRecorder : public VehicleSounds {
 public:
  int PlayLocal(const char16_t* url, const eng::Vec3& position, bool loop) override {
    (void)position;
    (void)loop;
    std::string narrow;
    for (const char16_t* c = url; *c != 0; ++c) narrow += static_cast<char>(*c);
    played.push_back(narrow);
    return static_cast<int>(played.size()) + 6;
  }
  int PlayShared(const char16_t* url, const eng::Vec3& position) override { return PlayLocal(url, position, false); }
  bool IsAudible(int handle) const override { return handle > 0; }
  void StopLocal(int handle) override { (void)handle; }
  void Stop(int handle) override { (void)handle; }
  std::vector<std::string> played;
};

// The bits of a network stream as bytes.
std::vector<uint8_t> Bytes(const NetBitStream& stream) {
  NetBitStream copy(stream);
  copy.SetReadPosition(0);
  std::vector<uint8_t> out((copy.GetBitLength() + 7) / 8);
  if (!out.empty()) copy.ReadBits(out.data(), copy.GetBitLength());
  return out;
}

std::string Le32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}
std::string F32(float v) { return Le32(std::bit_cast<uint32_t>(v)); }
std::string Byte(uint8_t v) { return std::string(1, static_cast<char>(v)); }
std::string VehicleRecordsNarrow(const std::string& text) { return Le32(static_cast<uint32_t>(text.size())) + text + Byte(0); }
std::string Wide(const std::string& text) {
  std::string s = Le32(static_cast<uint32_t>(text.size()));
  for (char c : text) s += std::string{c, '\0'};
  return s + std::string(2, '\0');
}

class VehicleRecords : public vehicleworld::World, public testsupport::RecordFiles {
 protected:
  void SetUp() override {
    vehicleworld::World::SetUp();
    root = testsupport::MakeTempFolder("zun-vehicle-records");
    ASSERT_FALSE(root.empty());
    SetRecordFolder(root);
    FSCreateCoreDevices();
    SetPrototypeModelHost(&models);
    SetObjectSounds(&sounds);
    SetVehicleSounds(&vehicleSounds);
    ParticleManager::Create();
  }
  void TearDown() override {
    vehicleworld::World::TearDown();
    ParticleManager::Destroy();
    SetObjectSounds(nullptr);
    SetVehicleSounds(nullptr);
    SetPrototypeModelHost(nullptr);
    FSDestroyCoreDevices();
    testsupport::RemoveTree(root);
  }

  // A prototype of the type with two seats of each kind and one revolving door.
  VehiclePrototype* Prototype(int32_t type) {
    prototypes.push_back(MakeVehiclePrototype(VehicleTraits().TaskType(type).Passengers(2).Transports(3)));
    VehiclePrototype* prototype = prototypes.back().get();
    auto* door = new EPrototypeDoor();
    door->mId = kDoorId;
    door->mOpenAngle = 80.0f;
    prototype->mDoors.push_back(door);
    return prototype;
  }
  // A vehicle outside the scene (the reader made from the same prototype).
  std::unique_ptr<EVehicle> Loose(VehiclePrototype* prototype, int32_t id) {
    auto vehicle = std::make_unique<EVehicle>(prototype);
    vehicle->mID = id;
    return vehicle;
  }
  static EChildPart* Part(int32_t id) {
    auto* part = new EChildPart();
    part->id = id;
    part->enabled = true;
    part->visible = true;
    part->offset = {1.0f * static_cast<float>(id), 2.0f, 3.0f, 1.0f};
    part->stateMask = 3;
    return part;
  }
  // A state unlike a new vehicle's in every stored field.
  static void Fill(EVehicle& v) {
    v.mEnergy = 3210.5f;
    v.mMaxEnergy = 6000.0f;
    v.mStandardPath = BLWString(u"Main Road");
    v.mEscapePath = BLWString(u"escape");
    v.mEnclosedPerson = BLWString(u"Hostage");
    v.SetFlag(OF_FLAG_0);
    v.mShotResistance = 0.25f;
    v.mSmokeLevelDuration = 3.5f;
    v.mStartEntryPointId = 4;
    v.mStartDelay = 1.5f;
    v.mRedeployDelay = 30.0f;
    v.mNoAutoDeploy = true;
    v.mTransportWreck = true;
    v.mPassengers = {11, 0};
    v.mTransported = {0, 12, 0};
    v.mDoorStates.Insert(kDoorId, Part(kDoorId));
    v.mWheelStates.Insert(kWheelId, Part(kWheelId));
    v.mSuperstructStates.Insert(kSuperstructureId, Part(kSuperstructureId));
    auto animator = std::make_unique<DoorAnimator>();
    animator->mOpenDuration = 2.0f;
    animator->mElapsed = 0.5f;
    animator->mState = DoorAnimator::kOpening;
    v.mDoorAnims[kDoorId] = std::move(animator);
    v.mRocking = true;
    v.mRockTime = 0.3f;
    v.mOnFire = true;
    v.mWreckBaseHeight = 12.0f;
    v.mSirenSound = 2;
    v.mSirenTime = 1.25f;
    v.mPendingDamage = 12.0f;
    v.mRecovering = true;
    v.mBrakeLight = 1.0f;
    v.mIdleLightsOn = true;
    v.mSmokeLevel = 2.5f;
    v.mSmokeLayerIntensity = {0.5f, 0.25f};
    v.mIncidentWreck = true;
    v.mAttachments = {EVehicle::Attachment{41, {1.0f, 2.0f, 3.0f, 1.0f}}};
    v.mSirenSoundFile = BLWString(u"mod:Audio/FX/Vehicles/siren2.wav");
    v.mNumber = 7;
    v.mTargetPosition = {100.0f, 200.0f, 0.0f, 1.0f};
  }
  // The vehicle's archive record as a network stream.
  static NetBitStream Archive(EVehicle& vehicle) {
    BLNetArchive out;
    out.SetVersion(static_cast<int32_t>(RecordVersion::kSceneArchive));
    EXPECT_TRUE(vehicle.SerializeTo(out));
    return out.GetStream();
  }
  static bool ReadArchive(EVehicle& vehicle, const NetBitStream& stream, int32_t version = RecordVersion::kSceneArchive) {
    BLNetArchive in(stream);
    in.SetVersion(version);
    return vehicle.SerializeFrom(in) && !in.HasFailed();
  }
  // Reads the file into a new vehicle of the prototype; the vehicle when it joined the scene.
  EVehicle* ReadRecord(VehiclePrototype* prototype, const std::string& file) {
    auto* reader = new EVehicle(prototype);
    const bool ok = Read(*reader, file);
    const bool entered = reader->GetId() >= 0 && scene->FindActor(reader->GetId()) == reader;
    if (!entered) delete reader;
    return ok && entered ? reader : nullptr;
  }

  std::filesystem::path root;
  ModelRecorder models;
  SoundRecorder sounds;
  VehicleSoundRecorder vehicleSounds;
  std::vector<std::unique_ptr<VehiclePrototype>> prototypes;
};

// ---------------------------------------------------------------------------------------------
// Map record

// The vehicle's part of the record of a chosen vehicle, byte by byte after the game object's.
TEST_F(VehicleRecords, MapRecordBytesOfAChosenVehicle) {
  auto vehicle = Loose(Prototype(VT_NONE), 30);
  vehicle->mEnergy = 5000.0f;
  vehicle->mMaxEnergy = 6000.0f;
  vehicle->mWreck = false;
  vehicle->SetLightsDisabled(true);
  vehicle->mStandardPath = BLWString(u"ab");
  vehicle->mShotResistance = 0.5f;
  vehicle->mSmokeLevelDuration = 2.5f;
  vehicle->mStartEntryPointId = 7;
  vehicle->mStartDelay = 1.0f;
  vehicle->mRedeployDelay = 2.0f;
  vehicle->mNoAutoDeploy = true;
  BLFile* f = BLFileSystem::Open(Name("object.bin").GetText(), BLFM_WRITE, false);
  ASSERT_NE(f, nullptr);
  if (f != nullptr) {
    EXPECT_TRUE(vehicle->EGenericObject::WriteToStream(f));
    BLFileSystem::Close(f);
  }
  ASSERT_TRUE(Write(*vehicle, "vehicle.bin"));
  const std::string object = FileBytes("object.bin");
  const std::string whole = FileBytes("vehicle.bin");
  ASSERT_GT(whole.size(), object.size());
  EXPECT_EQ(whole.substr(0, object.size()), object);
  const std::string expected =
      std::string("\x10\x01\x00\x00", 4) +           // version 272
      std::string("\x00\x40\x9C\x45", 4) +           // energy 5000
      std::string("\x00\x80\xBB\x45", 4) +           // maximum energy 6000
      std::string("\x00\x01", 2) +                   // not a wreck, parking
      std::string("\x02\x00\x00\x00" "a\0b\0\0\0", 10) +  // standard path "ab"
      std::string("\x00\x00\x00\x00\x00\x00", 6) +   // no escape path; the base module adds nothing
      std::string("\x00\x00\x00\x00\x00\x00", 6) +   // no enclosed person
      std::string("\x00\x00\x00\x3F", 4) +           // shot resistance 0.5
      std::string("\x00\x00\x20\x40", 4) +           // smoke level duration 2.5
      std::string("\x07\x00\x00\x00", 4) +           // start entry point 7
      std::string("\x00\x00\x80\x3F", 4) +           // start delay 1
      std::string("\x00\x00\x00\x40", 4) +           // redeploy delay 2
      std::string("\x01\x00", 2);                    // no auto deploy, not a transport wreck
  EXPECT_EQ(whole.substr(object.size()), expected);
}

// What a record of an older version holds, written the way that version wrote it.
struct LegacyRow {
  uint32_t version;
};

std::string LegacyVehiclePart(uint32_t version, bool withEnclosed) {
  const auto name = [version](const std::string& text) { return version >= 263 ? Wide(text) : VehicleRecordsNarrow(text); };
  std::string s = Le32(version);
  if (version < 257) s += VehicleRecordsNarrow("dropped");
  if (version >= 258) {
    s += F32(1234.0f) + F32(4321.0f) + Byte(0);
    if (version <= 260) s += Le32(0xDEADBEEF);
    s += Byte(0) + name("Main Road") + name("Back Road");
  }
  if (version >= 260) s += name(withEnclosed ? "Anna" : "");
  if (version >= 262) s += F32(0.75f);
  if (version >= 264) s += F32(4.0f);
  if (version >= 265) s += Le32(3) + F32(1.5f) + F32(20.0f) + Byte(1);
  if (version >= 272) s += Byte(1);
  return s;
}

// Every version from 256 to 272 through a legacy writer: the fields of each version come back,
// the ones it lacks keep the set-up's values, and narrow names come back wide. An empty enclosed
// person clears the "PersonEnclosed" flag that the object record set; a name keeps it.
TEST_F(VehicleRecords, LegacyVersionsReadByTheirGates) {
  VehiclePrototype* prototype = Prototype(VT_NONE);
  int32_t id = 100;
  for (uint32_t version = 256; version <= 272; ++version) {
    for (bool withEnclosed : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "version " << version << (withEnclosed ? " with" : " without") << " person");
      auto writer = Loose(prototype, ++id);
      writer->SetFlag(OF_FLAG_0);
      BLFile* f = BLFileSystem::Open(Name("old.bin").GetText(), BLFM_WRITE, false);
      ASSERT_NE(f, nullptr);
      if (f != nullptr) {
        EXPECT_TRUE(writer->EGenericObject::WriteToStream(f));
        BLFileSystem::Close(f);
      }
      Store("old.bin", FileBytes("old.bin") + LegacyVehiclePart(version, withEnclosed));
      EVehicle* read = ReadRecord(prototype, "old.bin");
      ASSERT_NE(read, nullptr);
      if (read == nullptr) continue;
      const bool state = version >= 258;
      EXPECT_EQ(read->mEnergy, state ? 1234.0f : EVehicle::kDefaultEnergy);
      EXPECT_EQ(read->mMaxEnergy, state ? 4321.0f : EVehicle::kDefaultEnergy);
      EXPECT_EQ(read->mStandardPath, BLWString(state ? u"Main Road" : u""));
      EXPECT_EQ(read->mEscapePath, BLWString(state ? u"Back Road" : u""));
      const bool enclosed = version >= 260 && withEnclosed;
      EXPECT_EQ(read->mEnclosedPerson, BLWString(enclosed ? u"Anna" : u""));
      EXPECT_EQ(read->HasFlag(OF_FLAG_0), enclosed);
      EXPECT_EQ(read->mShotResistance, version >= 262 ? 0.75f : 0.0f);
      EXPECT_EQ(read->mSmokeLevelDuration, version >= 264 ? 4.0f : 2.5f);
      EXPECT_EQ(read->mStartEntryPointId, version >= 265 ? 3 : -1);
      EXPECT_EQ(read->mRedeployDelay, version >= 265 ? 20.0f : 0.0f);
      EXPECT_EQ(read->mNoAutoDeploy, version >= 265);
      EXPECT_EQ(read->mTransportWreck, version >= 272);
      // Seats from the prototype.
      EXPECT_EQ(read->mPassengerCapacity, 2);
      EXPECT_EQ(read->mTransportCapacity, 3);
      scene->RemoveActor(read);
    }
  }
}

// A record newer than this program writes is refused with its line and joins nothing.
TEST_F(VehicleRecords, NewerVersionIsRefused) {
  VehiclePrototype* prototype = Prototype(VT_NONE);
  auto writer = Loose(prototype, 77);
  ASSERT_TRUE(Write(*writer, "new.bin"));
  std::string bytes = FileBytes("new.bin");
  BLFile* f = BLFileSystem::Open(Name("object.bin").GetText(), BLFM_WRITE, false);
  ASSERT_NE(f, nullptr);
  if (f != nullptr) {
    EXPECT_TRUE(writer->EGenericObject::WriteToStream(f));
    BLFileSystem::Close(f);
  }
  const size_t at = FileBytes("object.bin").size();
  bytes.replace(at, 4, Le32(273));
  Store("new.bin", bytes);
  EXPECT_EQ(ReadRecord(prototype, "new.bin"), nullptr);
  EXPECT_TRUE(console.Printed("?Invalid vehicle version."));
  EXPECT_EQ(scene->FindActor(77), nullptr);
}

// The unit catalogue's seats for the prototype "testcar" in the current mission or quest.
class SeatSession : public vehicleworld::Session {
 public:
  bool FindUnitSeats(const BLString& prototypeName, int32_t& passengers, int32_t& transports) const override {
    if (prototypeName != BLString("testcar")) return false;
    passengers = 4;
    transports = 1;
    return true;
  }
};

// In a running game with a mission the catalogue's variant gives the seats; without a mission
// the prototype's counts stay.
TEST_F(VehicleRecords, SeatsFromTheCatalogueVariant) {
  VehiclePrototype* prototype = Prototype(VT_NONE);
  SeatSession seats;
  seats.mission = &vehicleMission;
  SetSceneGameSession(&seats);
  int32_t id = 90;
  for (bool withMission : {true, false}) {
    SCOPED_TRACE(withMission ? "with a mission" : "without a mission");
    seats.mission = withMission ? &vehicleMission : nullptr;
    auto writer = Loose(prototype, ++id);
    ASSERT_TRUE(Write(*writer, "seats.bin"));
    EVehicle* read = ReadRecord(prototype, "seats.bin");
    ASSERT_NE(read, nullptr);
    if (read != nullptr) {
      EXPECT_EQ(read->mPassengerCapacity, withMission ? 4 : 2);
      EXPECT_EQ(read->mTransportCapacity, withMission ? 1 : 3);
      EXPECT_EQ(read->mPassengers.size(), withMission ? 4u : 2u);
      scene->RemoveActor(read);
    }
  }
  SetSceneGameSession(&vehicleSession);
}

// A record cut anywhere in the vehicle's part, a name longer than the cap and a float that is
// not a number fail without joining the scene.
TEST_F(VehicleRecords, DamagedMapRecordsFail) {
  VehiclePrototype* prototype = Prototype(VT_FMB);
  auto writer = Loose(prototype, 80);
  Fill(*writer);
  ASSERT_TRUE(Write(*writer, "whole.bin"));
  BLFile* f = BLFileSystem::Open(Name("object.bin").GetText(), BLFM_WRITE, false);
  ASSERT_NE(f, nullptr);
  if (f != nullptr) {
    EXPECT_TRUE(writer->EGenericObject::WriteToStream(f));
    BLFileSystem::Close(f);
  }
  const std::string object = FileBytes("object.bin");
  const std::string whole = FileBytes("whole.bin");
  for (size_t cut = object.size(); cut < whole.size(); ++cut) {
    Store("cut.bin", whole.substr(0, cut));
    EXPECT_EQ(ReadRecord(prototype, "cut.bin"), nullptr) << cut;
  }
  const std::string longName(EVehicle::kMaxStoredNameLength + 1, 'x');
  const std::string tail = F32(1.0f) + F32(2.0f) + Byte(0) + Byte(0);
  for (const std::string& part :
       {Le32(272) + F32(std::bit_cast<float>(0x7FC00000u)) + F32(1.0f) + Byte(0) + Byte(0) + Wide("") + Wide(""),
        Le32(272) + tail + Wide(longName) + Wide(""), Le32(272) + tail + Le32(0x7FFFFFFF)}) {
    Store("bad.bin", object + part + std::string(64, '\0'));
    EXPECT_EQ(ReadRecord(prototype, "bad.bin"), nullptr);
  }
  EXPECT_EQ(scene->FindActor(80), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Round trips over every module with a record and every vehicle family

struct Family {
  int32_t type;
  const char* name;
};

std::vector<Family> Families() {
  std::vector<Family> families;
  for (const EVehicle::ModuleRecordSample& sample : EVehicle::GetModuleRecordSamples())
    families.push_back({sample.type, sample.moduleClass});
  for (const Family& family : {Family{VT_TAXI, "taxi"}, Family{VT_BUS, "bus"}, Family{VT_POLICE_SW, "police"},
                               Family{VT_PHC, "helicopter"}, Family{24, "ambulance"}, Family{4, "fire engine"}})
    families.push_back(family);
  return families;
}

void FillModule(EVehicle& vehicle) {
  for (const EVehicle::ModuleRecordSample& sample : EVehicle::GetModuleRecordSamples())
    if (sample.type == vehicle.GetFunctionType() && sample.fill != nullptr && vehicle.GetFunction() != nullptr)
      sample.fill(*vehicle.GetFunction());
}

// Write, read, write gives the same archive bytes; the module is of the stored type and keeps
// its state; the door animation is bound to the prototype's door.
TEST_F(VehicleRecords, ArchiveRoundTripOfEveryFamily) {
  int32_t id = 200;
  for (const Family& family : Families()) {
    SCOPED_TRACE(family.name);
    VehiclePrototype* prototype = Prototype(family.type);
    auto writer = Loose(prototype, ++id);
    Fill(*writer);
    FillModule(*writer);
    NetBitStream first = Archive(*writer);
    auto reader = Loose(Prototype(VT_NONE), id);
    reader->mPrototype = prototype;
    ASSERT_TRUE(ReadArchive(*reader, first));
    EXPECT_EQ(reader->GetFunctionType(), family.type);
    EXPECT_EQ(reader->mPassengers, writer->mPassengers);
    EXPECT_EQ(reader->mSirenSoundFile, writer->mSirenSoundFile);
    EXPECT_EQ(reader->mNumber, 7);
    ASSERT_EQ(reader->mDoorAnims.size(), 1u);
    const DoorAnimator* animator = reader->mDoorAnims.begin()->second.get();
    EXPECT_EQ(animator->mDoor, prototype->mDoors[0]);
    EXPECT_EQ(animator->mState, DoorAnimator::kOpening);
    if (family.type == VT_FMB) {
      auto* boat = dynamic_cast<EVehicleFunctionFMB*>(reader->GetFunction());
      ASSERT_NE(boat, nullptr);
      if (boat != nullptr) {
        EXPECT_TRUE(boat->mFlag);
      }
    }
    NetBitStream second = Archive(*reader);
    EXPECT_EQ(Bytes(first), Bytes(second));
  }
}

// The map record of every family written, read and written again gives the same bytes.
TEST_F(VehicleRecords, MapRecordRoundTripOfEveryFamily) {
  int32_t id = 300;
  for (const Family& family : Families()) {
    SCOPED_TRACE(family.name);
    VehiclePrototype* prototype = Prototype(family.type);
    auto writer = Loose(prototype, ++id);
    Fill(*writer);
    FillModule(*writer);
    ASSERT_TRUE(Write(*writer, "first.bin"));
    EVehicle* read = ReadRecord(prototype, "first.bin");
    ASSERT_NE(read, nullptr);
    if (read == nullptr) continue;
    EXPECT_EQ(read->GetFunctionType(), family.type);
    ASSERT_TRUE(Write(*read, "second.bin"));
    EXPECT_EQ(FileBytes("first.bin"), FileBytes("second.bin"));
    scene->RemoveActor(read);
  }
}

// A door animation stored for a child id that is no door of the prototype is read past; parts
// of doors and wheels come once per id; an archive older than 279 has no siren file.
TEST_F(VehicleRecords, ArchiveSkipsForeignDoorsAndOldSirenFiles) {
  VehiclePrototype* prototype = Prototype(VT_NONE);
  auto writer = Loose(prototype, 400);
  Fill(*writer);
  writer->mDoorAnims[99] = std::make_unique<DoorAnimator>();
  NetBitStream stored = Archive(*writer);
  auto reader = Loose(prototype, 400);
  ASSERT_TRUE(ReadArchive(*reader, stored));
  EXPECT_EQ(reader->mDoorAnims.size(), 1u);
  EXPECT_EQ(reader->mDoorAnims.count(99), 0u);
  EXPECT_EQ(reader->mDoorStates.GetCount(), 1);
  EXPECT_EQ(reader->mSuperstructStates.GetCount(), 1);

  // An archive of version 278 holds no siren file; the fields after it come back all the same.
  BLNetArchive older;
  older.SetVersion(278);
  ASSERT_TRUE(writer->SerializeTo(older));
  auto old = Loose(prototype, 400);
  ASSERT_TRUE(ReadArchive(*old, older.GetStream(), 278));
  EXPECT_TRUE(old->mSirenSoundFile.IsEmpty());
  EXPECT_EQ(old->mNumber, 7);
  EXPECT_EQ(old->mTargetPosition.y, 200.0f);
  EXPECT_TRUE(old->mTransportWreck);
  EXPECT_LT(older.GetStream().GetBitLength(), stored.GetBitLength());
}

// A savegame holds no sound handle: the siren's and the train's places come out the same
// whatever handles the writer had, and the reader leaves the siren it has alone (a stored number
// would name whatever this run plays under it).
TEST_F(VehicleRecords, ArchiveHoldsNoSoundHandles) {
  VehiclePrototype* prototype = Prototype(VT_NONE);
  std::vector<std::vector<uint8_t>> records;
  for (const int32_t handle : {2, 40, 1000}) {
    auto writer = Loose(prototype, 440);
    Fill(*writer);
    writer->mSirenSound = handle;
    writer->mLoopSound = handle;
    records.push_back(Bytes(Archive(*writer)));
  }
  EXPECT_EQ(records[1], records[0]);
  EXPECT_EQ(records[2], records[0]);

  auto writer = Loose(prototype, 441);
  Fill(*writer);
  writer->mSirenSound = 2;
  const NetBitStream stored = Archive(*writer);
  for (const int32_t own : {-1, 9}) {
    SCOPED_TRACE(own);
    auto reader = Loose(prototype, 441);
    reader->mSirenSound = own;
    ASSERT_TRUE(ReadArchive(*reader, stored));
    EXPECT_EQ(reader->mSirenSound, own);
    EXPECT_FLOAT_EQ(reader->mSirenTime, writer->mSirenTime);
  }
}

// The modules' records hold no sound handle either: each comes out the same whatever handle its
// playing loop has (every handle is heard here), so that a loaded game never names a sound of
// the run that saved it.
TEST_F(VehicleRecords, ModuleRecordsHoldNoSoundHandles) {
  // Every handle is heard (the helicopter stores only a sound still heard).
  class HeardSounds : public VehicleSignalSounds {
   public:
    bool IsAudible(int handle) const override { return handle > 0; }
    void Stop(int handle) override { (void)handle; }
  } heard;
  SetVehicleSignalSounds(&heard);
  struct Case {
    const char* name;
    std::function<std::unique_ptr<EVehicleFunction>(int32_t handle)> make;
  };
  const Case cases[] = {
      {"crane motor",
       [](int32_t handle) {
         auto module = std::make_unique<EVehicleFunctionBKF>(nullptr, VT_BKF);
         module->mMotorSound = handle;
         return std::unique_ptr<EVehicleFunction>(std::move(module));
       }},
      {"bridge layer motor",
       [](int32_t handle) {
         auto module = std::make_unique<EVehicleFunctionBLF>(nullptr, VT_BLF);
         module->mMotorSound = handle;
         return std::unique_ptr<EVehicleFunction>(std::move(module));
       }},
      {"aircraft engine",
       [](int32_t handle) {
         auto module = std::make_unique<EVehicleFunctionLF>(nullptr, VT_LF);
         module->mEngineSound = handle;
         return std::unique_ptr<EVehicleFunction>(std::move(module));
       }},
      {"water cannon",
       [](int32_t handle) {
         auto module = std::make_unique<EVehicleFunctionWaW>(nullptr, VT_WAW);
         module->mSound = handle;
         return std::unique_ptr<EVehicleFunction>(std::move(module));
       }},
      {"police drone",
       [](int32_t handle) {
         auto module = std::make_unique<EVehicleFunctionSEKD>(nullptr, VT_SEKD);
         module->mFlyingSound = handle;
         return std::unique_ptr<EVehicleFunction>(std::move(module));
       }},
      {"fire drone",
       [](int32_t handle) {
         auto module = std::make_unique<EVehicleFunctionFWD>(nullptr, VT_FWD);
         module->mFlyingSound = handle;
         return std::unique_ptr<EVehicleFunction>(std::move(module));
       }},
      {"helicopter rotor",
       [](int32_t handle) {
         auto module = std::make_unique<EVehicleFunctionHeli>(nullptr, VT_PHC);
         module->mSoundName = "rotor.wav";
         module->mSoundLoop = true;
         module->mSoundHandle = handle;
         return std::unique_ptr<EVehicleFunction>(std::move(module));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::vector<uint8_t>> records;
    for (const int32_t handle : {2, 40, 1000}) {
      std::unique_ptr<EVehicleFunction> module = c.make(handle);
      BLNetArchive out;
      out.SetVersion(static_cast<int32_t>(RecordVersion::kSceneArchive));
      ASSERT_TRUE(module->SerializeTo(out));
      records.push_back(Bytes(out.GetStream()));
    }
    EXPECT_EQ(records[1], records[0]);
    EXPECT_EQ(records[2], records[0]);
  }
  SetVehicleSignalSounds(nullptr);
}

// A siren file that leaves its device is not kept.
TEST_F(VehicleRecords, SirenFileThatLeavesItsDeviceIsDropped) {
  VehiclePrototype* prototype = Prototype(VT_NONE);
  auto writer = Loose(prototype, 410);
  Fill(*writer);
  writer->mSirenSoundFile = BLWString(u"mod:../../etc/passwd");
  NetBitStream stored = Archive(*writer);
  auto reader = Loose(prototype, 410);
  ASSERT_TRUE(ReadArchive(*reader, stored));
  EXPECT_TRUE(reader->mSirenSoundFile.IsEmpty());
  EXPECT_TRUE(console.Printed("?Vehicle 410: siren file leaves its folder"));
}

// A restored wreck whose prototype names no wreck prototype shows "wreck01", without door and
// wheel parts.
TEST_F(VehicleRecords, RestoredWreckShowsTheStandardWreck) {
  VehiclePrototype* prototype = Prototype(VT_NONE);
  auto writer = Loose(prototype, 420);
  Fill(*writer);
  writer->mWreck = true;
  NetBitStream stored = Archive(*writer);
  models.models.clear();
  auto reader = Loose(prototype, 420);
  ASSERT_TRUE(ReadArchive(*reader, stored));
  EXPECT_TRUE(reader->mWreck);
  EXPECT_TRUE(models.Asked(EVehicle::kWreckModel));
  EXPECT_TRUE(reader->mDoorAnims.empty());
  EXPECT_EQ(reader->mDoorStates.GetCount(), 0);
  EXPECT_EQ(reader->mWheelStates.GetCount(), 0);
}

// The scene's shadow copy names the vehicle's fire object by identifier without owning it or
// holding a pointer to it (none in a multiplayer match), leaves the number overlays alone, starts no sound and pauses its effects;
// a savegame read of the same record takes the fire object and restarts the train sound.
TEST_F(VehicleRecords, ShadowCopyOwnsNothing) {
  VehiclePrototype* prototype = Prototype(VT_POLICE_SW);
  EVehicle* live = AddVehicle(prototype);
  ASSERT_NE(live, nullptr);
  EFireObject* fire = live->mFireObject;
  ASSERT_NE(fire, nullptr);
  if (fire == nullptr) return;
  live->mLoopSound = 3;
  live->mSmokeEffectName = "carburns01";
  live->mSmokeEffect = ParticleManager::Get()->CreateEffect("carburns01");
  live->SetNumber(9);
  sounds.played.clear();

  scene->CreateNetShadow(live);
  auto* copy = dynamic_cast<EVehicle*>(live->mNetShadow);
  ASSERT_NE(copy, nullptr);
  if (copy != nullptr) {
    EXPECT_EQ(copy->GetFireObject(), fire);
    EXPECT_EQ(copy->mFireObject, nullptr);
    EXPECT_EQ(fire->mOwner, live);
    EXPECT_EQ(copy->mNumber, 9);
    for (EScreenImage* overlay : copy->mNumberTextures) EXPECT_EQ(overlay, nullptr);
    ASSERT_NE(copy->mSmokeEffect, nullptr);
    if (copy->mSmokeEffect != nullptr) {
      EXPECT_TRUE(copy->mSmokeEffect->IsFrozen());
    }
    EXPECT_EQ(copy->mLoopSound, -1);
  }
  EXPECT_TRUE(sounds.played.empty());
  EXPECT_TRUE(vehicleSounds.played.empty());
  EXPECT_FALSE(live->mSmokeEffect->IsFrozen());
  scene->DropNetShadow(live);
  EXPECT_EQ(scene->FindFireObject(fire->GetId()), fire);

  vehicleSession.multiplayer = true;
  scene->CreateNetShadow(live);
  auto* matchCopy = dynamic_cast<EVehicle*>(live->mNetShadow);
  ASSERT_NE(matchCopy, nullptr);
  if (matchCopy != nullptr) {
    EXPECT_EQ(matchCopy->GetFireObject(), nullptr);
    EXPECT_EQ(matchCopy->mFireObject, nullptr);
  }
  scene->DropNetShadow(live);
  vehicleSession.multiplayer = false;

  // A savegame read: the reader takes the fire object and starts the train sound again, kept
  // as its loop handle.
  NetBitStream stored = Archive(*live);
  auto reader = Loose(prototype, live->GetId());
  ASSERT_TRUE(ReadArchive(*reader, stored));
  EXPECT_EQ(reader->mFireObject, fire);
  EXPECT_EQ(fire->mOwner, reader.get());
  EXPECT_TRUE(sounds.played.empty());
  EXPECT_EQ(vehicleSounds.played, std::vector<std::string>{"mod:Audio/FX/Vehicles/Train06.wav"});
  EXPECT_EQ(reader->mLoopSound, 7);
  ASSERT_NE(reader->mSmokeEffect, nullptr);
  if (reader->mSmokeEffect != nullptr) {
    EXPECT_FALSE(reader->mSmokeEffect->IsFrozen());
  }
}

// Archives cut short anywhere and counts above their caps fail cleanly.
TEST_F(VehicleRecords, DamagedArchivesFail) {
  VehiclePrototype* prototype = Prototype(VT_FMB);
  auto writer = Loose(prototype, 430);
  Fill(*writer);
  NetBitStream stored = Archive(*writer);
  NetBitStream whole(stored);
  const uint32_t bits = whole.GetBitLength();
  for (uint32_t cut = 0; cut < bits; cut += 7) {
    NetBitStream part;
    part.AppendStream(whole, cut);
    auto reader = Loose(prototype, 430);
    EXPECT_FALSE(ReadArchive(*reader, part)) << cut;
  }
  // A value the vehicle computes with that is not a number.
  int readBack = 0;
  for (float EVehicle::*field : {&EVehicle::mEnergy, &EVehicle::mSmokeLevel, &EVehicle::mRedeployDelay}) {
    auto bad = Loose(prototype, 432);
    bad.get()->*field = std::bit_cast<float>(0x7FC00000u);
    BLNetArchive out;
    out.SetVersion(static_cast<int32_t>(RecordVersion::kSceneArchive));
    if (!bad->SerializeTo(out)) continue;  // a writer that refuses it is as good
    ++readBack;
    auto reader = Loose(prototype, 432);
    EXPECT_FALSE(ReadArchive(*reader, out.GetStream()));
  }
  EXPECT_GT(readBack, 0);
  // Seat counts beyond 256 and a negative capacity.
  for (int32_t seats : {257, -1, 1 << 30}) {
    auto vehicle = Loose(prototype, 431);
    BLNetArchive out;
    out.SetVersion(static_cast<int32_t>(RecordVersion::kSceneArchive));
    ASSERT_TRUE(vehicle->EGenericObject::SerializeTo(out));
    for (int k = 0; k < 3; ++k) out.WriteUInt32(0);
    out.WriteInt32(seats);
    auto reader = Loose(prototype, 431);
    EXPECT_FALSE(ReadArchive(*reader, out.GetStream())) << seats;
  }
}

// ---------------------------------------------------------------------------------------------
// Network delta

struct RatingRow {
  const char* change;
  void (*apply)(EVehicle& vehicle);
  int rating;
};

// Against a fresh shadow copy: an energy change of 40 rates 1 and one of 60 rates 2; a smoke
// level change of exactly 0.5 is no change and 0.6 rates 1; the siren rates 1; the number,
// the parking lights and a seat rate 2.
TEST_F(VehicleRecords, DeltaRatings) {
  const RatingRow rows[] = {
      {"nothing", [](EVehicle&) {}, 0},
      {"energy 40", [](EVehicle& v) { v.mEnergy -= 40.0f; }, 1},
      {"energy 60", [](EVehicle& v) { v.mEnergy -= 60.0f; }, 2},
      {"smoke 0.5", [](EVehicle& v) { v.mSmokeLevel += 0.5f; }, 0},
      {"smoke 0.6", [](EVehicle& v) { v.mSmokeLevel += 0.6f; }, 1},
      {"siren", [](EVehicle& v) { v.mSirenSound = 1; }, 1},
      {"number", [](EVehicle& v) { v.mNumber = 42; }, 2},
      {"parking", [](EVehicle& v) { v.SetLightsDisabled(!v.mParking); }, 2},
      {"seat", [](EVehicle& v) { v.mPassengers[0] = 55; }, 2},
  };
  VehiclePrototype* prototype = Prototype(VT_POLICE_SW);
  for (const RatingRow& row : rows) {
    SCOPED_TRACE(row.change);
    EVehicle* vehicle = AddVehicle(prototype);
    scene->CreateNetShadow(vehicle);
    ASSERT_NE(vehicle->mNetShadow, nullptr);
    row.apply(*vehicle);
    BLNetArchive ask;
    EXPECT_EQ(vehicle->WriteDelta(ask, DM_ASK), row.rating);
    scene->DropNetShadow(vehicle);
    scene->RemoveActor(vehicle);
  }
}

// A written delta brings the client the seats, the attached objects and the number, but not a
// smoke level change of 0.5; the host's shadow copy then holds what was sent.
TEST_F(VehicleRecords, ClientFollowsTheDelta) {
  VehiclePrototype* prototype = Prototype(VT_POLICE_SW);
  EVehicle* host = AddVehicle(prototype);
  EVehicle* client = AddVehicle(prototype);
  scene->CreateNetShadow(host);
  ASSERT_NE(host->mNetShadow, nullptr);
  host->mPassengers = {21, 22};
  host->mTransported = {0, 0, 23};
  host->mAttachments = {EVehicle::Attachment{31, {5.0f, 6.0f, 7.0f, 1.0f}}, EVehicle::Attachment{32, {}}};
  host->mNumber = 12;
  host->mEnergy -= 60.0f;
  host->mSmokeLevel += 0.5f;
  const float clientSmoke = client->mSmokeLevel;
  BLNetArchive delta;
  EXPECT_EQ(host->WriteDelta(delta, DM_WRITE), 1);
  BLNetArchive received(delta.GetStream());
  ASSERT_TRUE(client->ReadDelta(received));
  EXPECT_EQ(client->mPassengers, host->mPassengers);
  EXPECT_EQ(client->mTransported, host->mTransported);
  ASSERT_EQ(client->mAttachments.size(), 2u);
  EXPECT_EQ(client->mAttachments.front().id, 31);
  EXPECT_EQ(client->mAttachments.front().offset.y, 6.0f);
  EXPECT_EQ(client->mNumber, 12);
  EXPECT_EQ(client->mEnergy, host->mEnergy);
  EXPECT_EQ(client->mSmokeLevel, clientSmoke);
  BLNetArchive ask;
  EXPECT_EQ(host->WriteDelta(ask, DM_ASK), 0);

  // A wreck sent to the client turns it into one; its door animations go with its door parts.
  client->mDoorStates.Insert(kDoorId, Part(kDoorId));
  client->mDoorAnims[kDoorId] = std::make_unique<DoorAnimator>();
  client->mDoorAnims[kDoorId]->Bind(client, nullptr, client->mDoorStates.Find(kDoorId)->mValue);
  host->mWreck = true;
  BLNetArchive wreck;
  EXPECT_EQ(host->WriteDelta(wreck, DM_WRITE), 1);
  BLNetArchive wreckReceived(wreck.GetStream());
  ASSERT_TRUE(client->ReadDelta(wreckReceived));
  EXPECT_TRUE(client->mWreck);
  EXPECT_TRUE(client->mDoorAnims.empty());
  EXPECT_EQ(client->mDoorStates.GetCount(), 0);
  scene->DropNetShadow(host);
}

// A client's vehicle only names the fire object the host's delta sends: it finds it by
// identifier when it uses it, none once it left the scene, and leaves it in the scene when the
// vehicle goes.
TEST_F(VehicleRecords, ClientNamesTheHostsFireObjectNeverHoldsIt) {
  VehiclePrototype* prototype = Prototype(VT_POLICE_SW);
  EVehicle* host = AddVehicle(prototype);
  EFireObject* fire = host->GetFireObject();  // the host's own
  ASSERT_NE(fire, nullptr);
  if (fire == nullptr) return;
  const int32_t fireId = fire->GetId();
  BLNetArchive delta;
  ASSERT_EQ(host->WriteDelta(delta, DM_WRITE), 1);

  // The vehicle goes: the fire object stays.
  EVehicle* client = AddVehicle(prototype);
  BLNetArchive received(delta.GetStream());
  ASSERT_TRUE(client->ReadDelta(received));
  EXPECT_EQ(client->GetFireObject(), fire);
  scene->RemoveActor(client);
  EXPECT_EQ(scene->FindFireObject(fireId), fire);

  // The fire object goes first: the vehicle's uses find none.
  client = AddVehicle(prototype);
  BLNetArchive again(delta.GetStream());
  ASSERT_TRUE(client->ReadDelta(again));
  scene->RemoveFireObject(fire);
  EXPECT_EQ(client->GetFireObject(), nullptr);
  client->CreateChildObjects();
  EXPECT_FALSE(client->HasHotFire());
  EXPECT_EQ(client->GetFireLevel(), 0.0f);
  scene->RemoveActor(client);
  EXPECT_EQ(host->GetFireObject(), nullptr);
}

// Removing a fire object from the scene leaves no reference to it behind: the vehicle it belongs
// to lets go of it, as its own and in its list of fire objects, also when a wreck let go of it
// first (the fire object then no longer names the vehicle).
TEST_F(VehicleRecords, RemovingAFireObjectLeavesNoReferenceToIt) {
  VehiclePrototype* prototype = Prototype(VT_POLICE_SW);
  const struct {
    const char* name;
    bool listed;
    bool letGo;
  } cases[] = {{"its own", false, false}, {"listed", true, false}, {"its own, let go by a wreck", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EVehicle* vehicle = AddVehicle(prototype);
    EFireObject* own = vehicle->GetFireObject();
    ASSERT_NE(own, nullptr);
    if (own == nullptr) return;
    EFireObject* fire = own;
    if (c.listed) {
      fire = ToFireObject(scene->CreateFireObject(true));
      ASSERT_NE(fire, nullptr);
      if (fire == nullptr) return;
      vehicle->mFireObjects.push_back(fire);
      fire->mOwner = vehicle;
    }
    if (c.letGo) fire->mOwner = fire->mUnit = nullptr;
    const Actor* gone = fire;
    scene->RemoveFireObject(fire);
    EXPECT_EQ(vehicle->GetFireObject(), c.listed ? own : nullptr);
    EXPECT_EQ(std::count(vehicle->mFireObjects.begin(), vehicle->mFireObjects.end(), gone), 0);
    (void)vehicle->GetFireLevel();
    (void)vehicle->HasHotFire();
    vehicle->CreateChildObjects();
    (void)Archive(*vehicle);
    scene->RemoveActor(vehicle);
  }
}

// Counts from the host above their caps fail the delta and leave the client's seats alone.
TEST_F(VehicleRecords, HostileDeltaCountsFail) {
  VehiclePrototype* prototype = Prototype(VT_POLICE_SW);
  EVehicle* host = AddVehicle(prototype);
  EVehicle* client = AddVehicle(prototype);
  for (int item : {0, 1, 13}) {
    SCOPED_TRACE(item);
    BLNetArchive delta;
    ASSERT_GE(host->EGenericObject::WriteDelta(delta, DM_WRITE), 0);
    delta.WriteBool(false);  // wreck
    for (int k = 0; k < item; ++k) delta.WriteBool(false);
    delta.WriteBool(true);
    delta.WriteInt32(item == 0 ? 257 : 100000);
    BLNetArchive received(delta.GetStream());
    EXPECT_FALSE(client->ReadDelta(received));
    EXPECT_EQ(client->mPassengerCapacity, 2);
    EXPECT_EQ(client->mPassengers.size(), 2u);
  }
  // A delta cut short anywhere.
  host->mPassengers = {1, 2};
  BLNetArchive full;
  host->WriteDelta(full, DM_WRITE);
  NetBitStream whole(full.GetStream());
  for (uint32_t cut = 0; cut < whole.GetBitLength(); cut += 5) {
    NetBitStream part;
    part.AppendStream(whole, cut);
    BLNetArchive received(part);
    EXPECT_FALSE(client->ReadDelta(received)) << cut;
  }
}

}  // namespace
