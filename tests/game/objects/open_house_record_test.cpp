// The stored forms of enterable houses over the door fixture: the map record (versions, the
// entrance lock by the object flag 0x2, the inaccessible-house line), the typed archive (parts,
// door records with animators and poses, the persons inside resolved by the scene, a network
// client's others list) and the network delta (what mode 0 answers, what a client does with the
// received door states and flags, hostile deltas that change nothing).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "baselib/archive.h"
#include "baselib/devices.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "baselib/mapstream.h"
#include "game/objects/open_house.h"
#include "game/scene/record_versions.h"
#include "net/netarchive.h"
#include "tests/game/objects/open_house_support.h"
#include "tests/support/record_files.h"
#include "tests/support/temp_tree.h"

namespace {

using namespace openhouse_test;

class OpenHouseStored : public OpenHouseDoors, public testsupport::RecordFiles {
 protected:
  void SetUp() override {
    OpenHouseDoors::SetUp();
    SetSceneGameSession(&houseSession_);
    root_ = testsupport::MakeTempFolder("zun-openhouse");
    ASSERT_FALSE(root_.empty());
    SetRecordFolder(root_);
    FSCreateCoreDevices();
  }
  void TearDown() override {
    OpenHouseDoors::TearDown();
    FSDestroyCoreDevices();
    testsupport::RemoveTree(root_);
  }

  Resident* AddResident(int role, int injury = 0) {
    auto* person = new Resident();
    person->role = role;
    person->injury = injury;
    return static_cast<Resident*>(scene_->AddActor(person, false));
  }
  // A fresh house of the prototype with its parts built, outside the scene.
  std::unique_ptr<EOpenHouse> Fresh() {
    std::unique_ptr<EOpenHouse> house(static_cast<EOpenHouse*>(scene_->CreateObjectFromPrototype(prototype_.get(), -1)));
    house->LoadModel(nullptr);
    return house;
  }
  bool WriteRecord(EOpenHouse& house, uint32_t version) {
    BLFile* f = BLFileSystem::Open(Name("house.bin").GetText(), BLFM_WRITE, false);
    if (f == nullptr) return false;
    const bool ok = house.EGenericObject::WriteToStream(f) && WriteStreamUInt32(f, version);
    BLFileSystem::Close(f);
    return ok;
  }
  // The archive form of `from` read into `into`.
  bool ArchiveInto(EOpenHouse& from, EOpenHouse& into) {
    const std::string path = (root_ / "save.bin").string();
    {
      BLArchive out;
      EXPECT_TRUE(out.OpenWrite(path.c_str(), nullptr, 0, BLFM_WRITE));
      out.SetVersion(static_cast<int32_t>(RecordVersion::kSceneArchive));
      EXPECT_TRUE(from.SerializeTo(out));
      EXPECT_TRUE(out.Close());
    }
    BLArchive in;
    EXPECT_TRUE(in.OpenRead(path.c_str(), nullptr, nullptr, BLFM_READ, false));
    in.SetVersion(static_cast<int32_t>(RecordVersion::kSceneArchive));
    return into.SerializeFrom(in);
  }

  HouseSession houseSession_;
  std::filesystem::path root_;
};

// ---------------------------------------------------------------------------------------------
// Map record

// Versions 256 and 257 read and join the scene; 258 is refused with its line and adds nothing.
TEST_F(OpenHouseStored, RecordVersions) {
  AddDoor({0, 0, true});
  int32_t id = 60;
  for (const auto& [version, reads] : {std::pair{256u, true}, std::pair{257u, true}, std::pair{258u, false}}) {
    ++id;
    auto writer = Fresh();
    writer->mID = id;
    ASSERT_TRUE(WriteRecord(*writer, version));
    auto* read = static_cast<EOpenHouse*>(scene_->CreateObjectFromPrototype(prototype_.get(), -1));
    read->SetFlag(OF_ACCESSIBLE);
    const bool ok = Read(*read, "house.bin");
    EXPECT_EQ(ok, reads) << version;
    if (ok) {
      EXPECT_EQ(scene_->FindActor(id), read);
      EXPECT_EQ(read->mDoorStates.GetCount(), 1);
    } else {
      EXPECT_EQ(scene_->FindActor(id), nullptr);
      EXPECT_TRUE(console_.Printed("?Invalid open house version"));
      delete read;
    }
  }
}

// The flag 0x2 locks the entrance door at load (other doors keep theirs); read again without it
// a locked entrance is closed. A freeplay-style session names an inaccessible house unless its
// entrance is locked.
TEST_F(OpenHouseStored, EntranceLockAndTheInaccessibleLine) {
  EPrototypeDoor* entrance = AddDoor({17, 0, true});
  EPrototypeDoor* other = AddDoor({0, 0, false, {0.0f, 500.0f, 0.0f, 1.0f}});
  houseSession_.freeplay = true;
  auto writer = Fresh();
  writer->mID = 90;
  writer->mPosition = {1234.4f, -56.6f, 0.0f};
  ASSERT_TRUE(Write(*writer, "house.bin"));
  // The record carries the object's flags.
  writer->SetFlag(OF_LOCKED);
  ASSERT_TRUE(Write(*writer, "locked.bin"));
  writer->SetFlags(OF_ACCESSIBLE);
  ASSERT_TRUE(Write(*writer, "accessible.bin"));

  auto* locked = static_cast<EOpenHouse*>(scene_->CreateObjectFromPrototype(prototype_.get(), -1));
  ASSERT_TRUE(Read(*locked, "locked.bin"));
  EXPECT_EQ(locked->GetDoorState(entrance->mId), DS_LOCKED);
  EXPECT_EQ(locked->GetDoorState(other->mId), DS_CLOSED);
  EXPECT_FALSE(console_.Printed("Inaccessible open house"));
  scene_->RemoveActor(locked);

  // Flag cleared: the entrance (locked by its action type) is merely closed, and the house is
  // named since nobody can enter it.
  auto* open = static_cast<EOpenHouse*>(scene_->CreateObjectFromPrototype(prototype_.get(), -1));
  open->mPosition = writer->mPosition;
  ASSERT_TRUE(Read(*open, "house.bin"));
  EXPECT_EQ(open->GetDoorState(entrance->mId), DS_CLOSED);
  EXPECT_TRUE(console_.Printed("?Inaccessible open house at (1234 / -57)"));
  scene_->RemoveActor(open);

  // Campaign play or an accessible house: no line.
  const int lines = console_.Count("Inaccessible open house");
  for (const auto& [freeplay, accessible] : {std::pair{false, false}, std::pair{true, true}}) {
    houseSession_.freeplay = freeplay;
    auto* house = static_cast<EOpenHouse*>(scene_->CreateObjectFromPrototype(prototype_.get(), -1));
    ASSERT_TRUE(Read(*house, accessible ? "accessible.bin" : "house.bin"));
    scene_->RemoveActor(house);
  }
  EXPECT_EQ(console_.Count("Inaccessible open house"), lines);
}

// ---------------------------------------------------------------------------------------------
// Typed archive

// Parts, door states, animators and the open poses come back; persons are found again by the
// scene, an id it no longer has is dropped.
TEST_F(OpenHouseStored, ArchiveRoundTrip) {
  EPrototypeDoor* entrance = AddDoor({0, 0, true});
  EPrototypeDoor* back = AddDoor({0, 0, false, {0.0f, 500.0f, 0.0f, 1.0f}});
  EPrototypeDoor* broken = AddDoor({0, 0, false, {300.0f, 0.0f, 0.0f, 1.0f}});
  EOpenHouse* house = Build();
  house->OpenDoor(entrance->mId);
  Ticks(*house, 100);
  house->BreakDoor(broken->mId);
  Resident* squad = AddResident(EOpenHouse::kSquadRole);
  Resident* civilian = AddResident(0, 1);
  Resident* gone = AddResident(0);
  squad->SetOpenHouse(house);
  civilian->SetOpenHouse(house);
  gone->SetOpenHouse(house);
  house->mForcedOpen = true;
  house->mLadderAttached = true;
  house->mBasketAtWindow = true;
  house->mJumppadPlaced = 1;
  house->mJumppadId = 321;
  house->mLadderVehicleId = 44;
  house->mCutawayOpen = true;

  auto copy = Fresh();
  // The scene loses one person between writing and reading.
  const std::string path = (root_ / "save.bin").string();
  {
    BLArchive out;
    ASSERT_TRUE(out.OpenWrite(path.c_str(), nullptr, 0, BLFM_WRITE));
    out.SetVersion(static_cast<int32_t>(RecordVersion::kSceneArchive));
    ASSERT_TRUE(house->SerializeTo(out));
    ASSERT_TRUE(out.Close());
  }
  scene_->RemoveActor(gone);
  BLArchive in;
  ASSERT_TRUE(in.OpenRead(path.c_str(), nullptr, nullptr, BLFM_READ, false));
  in.SetVersion(static_cast<int32_t>(RecordVersion::kSceneArchive));
  ASSERT_TRUE(copy->SerializeFrom(in));

  EXPECT_EQ(copy->mDoorParts.GetCount(), house->mDoorParts.GetCount());
  EXPECT_EQ(copy->GetDoorState(entrance->mId), DS_OPEN);
  EXPECT_EQ(copy->GetDoorState(back->mId), DS_CLOSED);
  EXPECT_EQ(copy->GetDoorState(broken->mId), DS_ALWAYS_OPEN);
  EXPECT_EQ(Record(*copy, entrance->mId).animator.mState, DoorAnimator::kOpen);
  EXPECT_TRUE(copy->mForcedOpen);
  EXPECT_TRUE(copy->mLadderAttached);
  EXPECT_TRUE(copy->mBasketAtWindow);
  EXPECT_EQ(copy->mJumppadPlaced, 1);
  EXPECT_EQ(copy->mJumppadId, 321);
  EXPECT_EQ(copy->mLadderVehicleId, 44);
  EXPECT_TRUE(copy->mCutawayOpen);
  EXPECT_EQ(copy->mBurningOpenTicks, 0);
  ASSERT_EQ(copy->mSquadInside.size(), 1u);
  EXPECT_EQ(copy->mSquadInside[0], static_cast<HouseOccupant*>(squad));
  ASSERT_EQ(copy->mOthersInside.size(), 1u);
  EXPECT_EQ(copy->mOthersInside[0], static_cast<HouseOccupant*>(civilian));
  EXPECT_EQ(squad->GetOccupiedHouse(), copy.get());
  EXPECT_TRUE(house->mSquadInside.empty());

  // The entities come back with the model: the open door stands open at once.
  copy->mPosition = house->mPosition;
  copy->mRotation = house->mRotation;
  copy->LoadModel(nullptr);
  EXPECT_TRUE(Near(RotationOf(*copy, entrance->mId), Turned(house->mRotation, *entrance, entrance->mOpenAngle)));
  EXPECT_TRUE(Near(RotationOf(*copy, entrance->mId), RotationOf(*house, entrance->mId)));
  copy->EvictAll();
}

// A network client keeps its others list empty (the host tells who is inside).
TEST_F(OpenHouseStored, ClientKeepsOthersEmpty) {
  AddDoor({0, 0, true});
  EOpenHouse* house = Build();
  Resident* civilian = AddResident(0);
  civilian->SetOpenHouse(house);
  houseSession_.client = true;
  auto copy = Fresh();
  ASSERT_TRUE(ArchiveInto(*house, *copy));
  EXPECT_TRUE(copy->mOthersInside.empty());
  EXPECT_EQ(civilian->GetOccupiedHouse(), house);
}

// Counts beyond what the house can hold, states no door has and cut archives fail the read and
// leave the house as it was.
TEST_F(OpenHouseStored, DamagedArchivesChangeNothing) {
  EPrototypeDoor* entrance = AddDoor({0, 0, true});
  EOpenHouse* house = Build();
  house->OpenDoor(entrance->mId);
  const std::string path = (root_ / "save.bin").string();
  {
    BLArchive out;
    ASSERT_TRUE(out.OpenWrite(path.c_str(), nullptr, 0, BLFM_WRITE));
    out.SetVersion(static_cast<int32_t>(RecordVersion::kSceneArchive));
    ASSERT_TRUE(house->SerializeTo(out));
    ASSERT_TRUE(out.Close());
  }
  const std::string stored = FileBytes("save.bin");
  auto copy = Fresh();
  const size_t cuts[] = {stored.size() / 2, stored.size() - 3, stored.size() - 1};
  for (size_t cut : cuts) {
    Store("cut.bin", stored.substr(0, cut));
    BLArchive in;
    ASSERT_TRUE(in.OpenRead((root_ / "cut.bin").string().c_str(), nullptr, nullptr, BLFM_READ, false));
    in.SetVersion(static_cast<int32_t>(RecordVersion::kSceneArchive));
    EXPECT_FALSE(copy->SerializeFrom(in)) << cut;
    EXPECT_EQ(copy->GetDoorState(entrance->mId), DS_CLOSED) << cut;
    EXPECT_EQ(copy->mDoorParts.GetCount(), 1) << cut;
  }
  // A house with more door records than its prototype has doors.
  auto bigger = Fresh();
  bigger->mID = house->mID;
  for (int32_t id = 100; id < 105; ++id) {
    auto* record = new DoorStateRecord();
    record->id = id;
    bigger->mDoorStates.Insert(id, record);
  }
  auto target = Fresh();
  EXPECT_FALSE(ArchiveInto(*bigger, *target));
  EXPECT_EQ(target->mDoorStates.GetCount(), 1);
}

// ---------------------------------------------------------------------------------------------
// Network delta

class OpenHouseDelta : public OpenHouseStored {
 protected:
  void SetUp() override {
    OpenHouseStored::SetUp();
    entrance_ = AddDoor({0, 0, true});
    back_ = AddDoor({0, 0, false, {0.0f, 500.0f, 0.0f, 1.0f}});
    host_house_ = Build();
    shadow_ = Fresh();
    host_house_->mNetShadow = shadow_.get();
    // The shadow starts as the house: nothing to send.
    BLNetArchive sync;
    host_house_->mDoorsChanged = true;
    host_house_->WriteDelta(sync, DM_WRITE);
    client_ = Fresh();
    client_->mID = 5;
  }
  void TearDown() override {
    host_house_->mNetShadow = nullptr;
    shadow_.reset();
    client_.reset();
    OpenHouseStored::TearDown();
  }
  int Ask() {
    BLNetArchive ask;
    return host_house_->WriteDelta(ask, DM_ASK);
  }
  // The host's delta read by the client.
  bool Send() {
    BLNetArchive out;
    EXPECT_EQ(host_house_->WriteDelta(out, DM_WRITE), 1);
    BLNetArchive in(out.GetStream());
    return client_->ReadDelta(in);
  }

  EPrototypeDoor* entrance_ = nullptr;
  EPrototypeDoor* back_ = nullptr;
  EOpenHouse* host_house_ = nullptr;
  std::unique_ptr<EOpenHouse> shadow_, client_;
};

// Mode 0: 2 at once for the forced-open flag, the jump pad and the light mode; 1 for doors, the
// ladder or the basket alone; 0 when nothing differs.
TEST_F(OpenHouseDelta, AskAnswers) {
  EXPECT_EQ(Ask(), 0);
  struct Case {
    const char* what;
    void (*change)(EOpenHouse&);
    int answer;
  };
  const Case cases[] = {
      {"forced", [](EOpenHouse& h) { h.mForcedOpen = true; }, 2},
      {"jumppad placed", [](EOpenHouse& h) { h.mJumppadPlaced = 1; }, 2},
      {"jumppad id", [](EOpenHouse& h) { h.mJumppadId = 9; }, 2},
      {"light", [](EOpenHouse& h) { h.mHouseLightMode = 2; }, 2},
      {"doors", [](EOpenHouse& h) { h.mDoorsChanged = true; }, 1},
      {"ladder", [](EOpenHouse& h) { h.mLadderAttached = true; }, 1},
      {"basket", [](EOpenHouse& h) { h.mBasketAtWindow = true; }, 1},
  };
  for (const Case& c : cases) {
    c.change(*host_house_);
    EXPECT_EQ(Ask(), c.answer) << c.what;
    BLNetArchive sent;
    EXPECT_EQ(host_house_->WriteDelta(sent, DM_WRITE), 1) << c.what;
    EXPECT_EQ(Ask(), 0) << c.what;
  }
}

// Every field a written delta tests counts once in the network statistics: the base's three, the
// game object's and the house's six, as written or as unchanged; asking counts nothing.
TEST_F(OpenHouseDelta, WrittenDeltasCountTheirFields) {
  ResetDeltaFieldCounts();
  Ask();
  EXPECT_EQ(GetDeltaFieldCounts().written + GetDeltaFieldCounts().unchanged, 0u);
  host_house_->mForcedOpen = true;
  host_house_->mHouseLightMode = 1;
  BLNetArchive first;
  host_house_->WriteDelta(first, DM_WRITE);
  // The game object's own fields count too; only the house's two changed.
  const DeltaFieldCounts first_counts = GetDeltaFieldCounts();
  EXPECT_EQ(first_counts.written, 2u);
  EXPECT_GE(first_counts.unchanged, 7u);
  BLNetArchive second;
  EXPECT_EQ(host_house_->WriteDelta(second, DM_WRITE), 0);
  EXPECT_EQ(GetDeltaFieldCounts().written, 2u);
  EXPECT_EQ(GetDeltaFieldCounts().unchanged, first_counts.unchanged * 2 + 2);
  ResetDeltaFieldCounts();
  EXPECT_EQ(GetDeltaFieldCounts().unchanged, 0u);
}

// A client receiving state 2 opens the door over 1.0 s and tells the route finder; 1 closes it
// over 0.7 s; 3 breaks it out. The basket flag runs the cut-away update on the client.
TEST_F(OpenHouseDelta, ClientBringsDoorsIntoTheirStates) {
  host_house_->OpenDoor(entrance_->mId);
  routes_.calls.clear();
  ASSERT_TRUE(Send());
  EXPECT_EQ(client_->GetDoorState(entrance_->mId), DS_OPEN);
  EXPECT_EQ(Record(*client_, entrance_->mId).animator.mState, DoorAnimator::kOpening);
  EXPECT_FLOAT_EQ(Record(*client_, entrance_->mId).animator.mOpenDuration, 1.0f);
  EXPECT_EQ(std::count(routes_.calls.begin(), routes_.calls.end(), "update:5"), 1);

  host_house_->CloseDoor(entrance_->mId);
  ASSERT_TRUE(Send());
  EXPECT_EQ(client_->GetDoorState(entrance_->mId), DS_CLOSED);
  EXPECT_EQ(Record(*client_, entrance_->mId).animator.mState, DoorAnimator::kClosing);
  EXPECT_FLOAT_EQ(Record(*client_, entrance_->mId).animator.mCloseDuration, 0.7f);

  host_house_->BreakDoor(back_->mId);
  ASSERT_TRUE(Send());
  EXPECT_EQ(client_->GetDoorState(back_->mId), DS_ALWAYS_OPEN);
  EXPECT_EQ(EntityOf(*client_, back_->mId), nullptr);

  // The basket reaches a window: the client's cut-away opens.
  host_house_->mBasketAtWindow = true;
  ASSERT_TRUE(Send());
  EXPECT_TRUE(client_->mBasketAtWindow);
  EXPECT_TRUE(client_->mCutawayOpen);
  host_house_->mBasketAtWindow = false;
  ASSERT_TRUE(Send());
  EXPECT_FALSE(client_->mCutawayOpen);

  host_house_->mJumppadPlaced = 1;
  host_house_->mJumppadId = 77;
  ASSERT_TRUE(Send());
  EXPECT_EQ(client_->mJumppadPlaced, 1);
  EXPECT_EQ(client_->mJumppadId, 77);
}

// A thousand doors, a state no door has, an unknown door and a cut delta change nothing.
TEST_F(OpenHouseDelta, HostileDeltasChangeNothing) {
  const auto tail = [](BLNetArchive& out) {
    for (int i = 0; i < 5; ++i) out.WriteBool(false);
  };
  // The actor's three fields and the game object's 36 of a house (no position fields, no
  // temperature while its scale is 0), all unchanged.
  const auto base = [](BLNetArchive& out) {
    for (int i = 0; i < 3 + 36; ++i) out.WriteBool(false);
  };
  {
    BLNetArchive out;
    base(out);
    out.WriteBool(true);
    out.WriteInt32(1000);
    for (int i = 0; i < 1000; ++i) {
      out.WriteInt32(entrance_->mId);
      out.WriteInt32(DS_OPEN);
    }
    tail(out);
    BLNetArchive in(out.GetStream());
    EXPECT_FALSE(client_->ReadDelta(in));
  }
  for (const auto& [id, state] : {std::pair{entrance_->mId, 9}, std::pair{entrance_->mId, 0}, std::pair{999, 2}}) {
    BLNetArchive out;
    base(out);
    out.WriteBool(true);
    out.WriteInt32(1);
    out.WriteInt32(id);
    out.WriteInt32(state);
    tail(out);
    BLNetArchive in(out.GetStream());
    EXPECT_TRUE(client_->ReadDelta(in)) << state;
  }
  // Cut anywhere in a delta that opens a door and forces the cut-away open.
  host_house_->OpenDoor(entrance_->mId);
  host_house_->mForcedOpen = true;
  BLNetArchive out;
  ASSERT_EQ(host_house_->WriteDelta(out, DM_WRITE), 1);
  const uint32_t length = out.GetStream().GetBitLength();
  for (uint32_t bits : {4u, 20u, 70u, length - 1}) {
    NetBitStream cut;
    cut.AppendStream(out.GetStream(), bits);
    BLNetArchive in(cut);
    EXPECT_FALSE(client_->ReadDelta(in)) << bits;
  }
  EXPECT_EQ(client_->GetDoorState(entrance_->mId), DS_CLOSED);
  EXPECT_EQ(client_->GetDoorState(999), 0);
  EXPECT_FALSE(client_->mForcedOpen);
  EXPECT_FALSE(client_->mCutawayOpen);
}

}  // namespace

namespace {

using namespace openhouse_test;

// A person's owner house arriving in the game object's delta moves the person into that house
// and out again with a negative identifier.
TEST_F(OpenHouseStored, OwnerHouseFromTheDeltaMovesThePerson) {
  EOpenHouse::RegisterClass();
  auto house = Fresh();
  house->mID = 70;
  EOpenHouse* entered = house.get();
  scene_->AddActor(house.release(), false);
  Resident* person = AddResident(1);
  // The actor's three fields and the game object's fields 1 to 35 unchanged, then the owner
  // house, then the rest unchanged (no temperature while its scale is 0).
  const auto read = [&](int32_t houseId) {
    BLNetArchive out;
    for (int i = 0; i < 3 + 35; ++i) out.WriteBool(false);
    out.WriteBool(true);
    out.WriteInt32(houseId);
    for (int i = 0; i < 7; ++i) out.WriteBool(false);
    BLNetArchive in(out.GetStream());
    return person->ReadDelta(in);
  };
  ASSERT_TRUE(read(70));
  EXPECT_EQ(person->mOwnerHouseID, 70);
  EXPECT_EQ(person->GetOccupiedHouse(), entered);
  ASSERT_TRUE(read(-1));
  EXPECT_EQ(person->GetOccupiedHouse(), nullptr);
}

}  // namespace
