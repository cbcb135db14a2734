// The game object's map record over a fake installation with prototypes and their dummies: a
// fully populated record written, read and written again byte for byte; records of every older
// version made by a writer that follows the version gates; newer, cut and hostile records
// refused; the illegal position; the dummy prototypes of missing ones.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "game/commands/command.h"
#include "game/objects/child_part.h"
#include "game/objects/generic_object_stored.h"
#include "game/objects/object.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_manager.h"
#include "game/scene/map_file.h"
#include "tests/game/objects/object_records_support.h"
#include "tests/support/temp_tree.h"

namespace {

using objrecords::Bytes;

class MapRecordTest : public objrecords::RecordFixture {};

// A plain object of the test prototype with every field of the record set.
void Populate(EGenericObject& object, EScene& scene) {
  object.mID = 500;
  object.SetName(u"Lamp at the gate");
  object.mTerrainClass = 3;
  object.mPosition = {1200.5f, -340.25f, 20012.0f};
  object.mRotation = eng::EulerToMatrix({30.0f, 5.0f, -2.0f});
  object.mPlacement = 2;
  object.mHeightOffset = 12.5f;
  auto* part = new EChildPart;
  part->id = 3;
  part->enabled = true;
  object.mChildren.Insert(3, part);
  object.mOwnerHouseID = 77;
  // Owned objects the scene knows are kept; an unknown one is dropped by the writer.
  for (int32_t id : {601, 602}) {
    auto* owned = new EObject();
    owned->mID = id;
    scene.AddActor(owned, false);
  }
  object.mOwnedObjectIDs = {601, 999, 602};
  object.mObjectState = 2;
  object.mLightStates.Insert(7, 0);
  object.mLightStates.Insert(8, 1);
  object.mPhysicsDriven = true;
  object.mFlags = OF_USABLE | OF_COOLABLE;
  object.mContainerID = 41;
  object.mPhysicsFlag = false;
  object.mTechniqueName = "chrome";
  object.mFireStates.Insert(801, 0x0001);  // not active, burning
  object.mFireStates.Insert(802, 0x0100);  // active, not burning: needs no entry
  object.mFireStates.Insert(803, 0x0000);  // not active
  object.mLinkFlag = true;
  object.mLinkEnabled = true;
  object.mLinkName = u"gate_sensor";
  object.mLinkEnabled2 = true;
  object.mLinkName2 = u"barrier";
  object.mTransportWreck = true;
}

TEST_F(MapRecordTest, FullyPopulatedRecordRoundTripsByteForByte) {
  EObject object(Lamp());
  Populate(object, *scene_);
  const std::string first = WriteRecord(object);
  ASSERT_FALSE(first.empty());

  EObject read;
  ASSERT_TRUE(ReadRecord(read, first)) << console_.Lines().back();
  EXPECT_EQ(read.GetPrototype(), Lamp());
  EXPECT_EQ(read.mID, 500);
  EXPECT_EQ(read.mTerrainClass, 3);
  EXPECT_EQ(read.mPosition.x, 1200.5f);
  EXPECT_EQ(read.mPlacement, 2);
  EXPECT_EQ(read.mHeightOffset, 12.5f);
  ASSERT_NE(read.mChildren.Find(3), nullptr);
  EXPECT_TRUE(read.mChildren.Find(3)->mValue->enabled);
  EXPECT_TRUE(read.mChildrenCreated);
  EXPECT_TRUE(read.HasCommand("Move"));
  EXPECT_TRUE(read.HasCommand("Extinguish"));
  EXPECT_EQ(read.mOwnedObjectIDs, (std::vector<int32_t>{601, 602}));
  EXPECT_EQ(read.mObjectState, 2);
  ASSERT_NE(read.mLightStates.Find(7), nullptr);
  EXPECT_EQ(read.mLightStates.Find(7)->mValue, 0);
  EXPECT_TRUE(read.mPhysicsDriven);
  EXPECT_EQ(read.mFlags, OF_USABLE | OF_COOLABLE);
  EXPECT_EQ(read.mContainerID, 41);
  EXPECT_FALSE(read.mPhysicsFlag);
  EXPECT_EQ(std::string(read.mTechniqueName.GetText()), "chrome");
  EXPECT_EQ(read.mFireStates.GetCount(), 2);
  ASSERT_NE(read.mFireStates.Find(801), nullptr);
  EXPECT_EQ(read.mFireStates.Find(801)->mValue, 0x0001);
  EXPECT_TRUE(read.mLinkName == BLWString(u"gate_sensor"));
  EXPECT_TRUE(read.mLinkName2 == BLWString(u"barrier"));
  EXPECT_TRUE(read.mTransportWreck);

  // The object read writes the same bytes again.
  EXPECT_EQ(WriteRecord(read), first);
}

// A record of an older version, written field by field by the gate table (the writer's own
// order), so that each gate is checked against a second reading of the table.
struct Legacy {
  uint32_t version;
  eng::Vec3 angles{10.0f, 0.0f, 0.0f};
  uint32_t flags = OF_USABLE;
  std::vector<int32_t> lightsOn{8};
};

std::string LegacyRecord(const std::string& actor, const Legacy& l) {
  const uint32_t v = l.version;
  Bytes b;
  b.Raw(actor);
  b.U32(v);
  const auto name = [&](const std::u16string& text) {
    if (v >= 280) {
      b.WStr(text);
    } else {
      b.Str(std::string(text.begin(), text.end()));
    }
  };
  if (v >= 258) {
    b.U32(0);
    name(u"Lamp");
    name(u"mod:Prototypes/Objects/Test/lamp.zqp");
  }
  if (v >= 266) b.I32(4);
  b.F32(100.0f);
  b.F32(200.0f);
  b.F32(300.0f);
  if (v >= 262) {
    const eng::Mat3 m = eng::EulerToMatrix(l.angles);
    for (float f : m.m) b.F32(f);
  } else {
    b.F32(l.angles.x);
    b.F32(l.angles.y);
    b.F32(l.angles.z);
  }
  b.I32(1);
  if (v >= 257) b.F32(7.0f);
  if (v >= 259) {
    b.U32(1);
    b.I32(3);
    b.U32(0);
  }
  if (v >= 260) b.Str("open");
  if (v >= 261) {
    b.U32(2);
    b.Str("Move");
    b.Str("Extinguish");
  }
  if (v >= 262 && v <= 264) {
    b.U32(static_cast<uint32_t>(l.lightsOn.size()));
    for (int32_t id : l.lightsOn) b.I32(id);
  }
  if (v >= 263) {
    b.I32(12);
    b.U32(1);
    b.I32(601);
  }
  if (v >= 264) b.I32(4);
  if (v >= 265) {
    b.U32(1);
    b.I32(7);
  }
  if (v >= 267) b.Byte(1);
  if (v >= 268 && v <= 276) b.Byte(0xAA);
  if (v >= 269) b.U32(l.flags);
  if (v >= 270 && v <= 275) {
    b.Byte(0xBB);
    b.Byte(0xCC);
  }
  if (v >= 272) b.I32(9);
  if (v >= 273) b.Byte(0);
  if (v >= 283) b.Str("glass");
  if (v == 274) {
    b.U32(3);
    b.U32(1);
    b.U32(2);
    b.U32(3);
  }
  if (v >= 277) {
    b.U32(1);
    b.I32(801);
    b.Byte(1);
    b.Byte(1);
  }
  if (v >= 278) b.Byte(1);
  if (v >= 279) {
    b.Byte(1);
    name(u"link_one");
  }
  if (v >= 281) {
    b.Byte(1);
    b.WStr(u"link_two");
  }
  if (v >= 282) b.Byte(1);
  return b.Take();
}

TEST_F(MapRecordTest, OlderVersionsReadByTheirGates) {
  EObject actorSource;
  actorSource.mID = 88;
  const std::string actor = ActorRecord(actorSource);
  for (uint32_t version = 257; version <= 283; ++version) {
    SCOPED_TRACE(version);
    Legacy legacy{version};
    const std::string bytes = LegacyRecord(actor, legacy);
    EObject read;
    size_t left = 1;
    ASSERT_TRUE(ReadRecord(read, bytes, &left)) << console_.Lines().back();
    // Every gate agrees with the writer: the record is read to its last byte.
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(read.GetPrototype(), version >= 258 ? Lamp() : nullptr);
    EXPECT_EQ(read.mTerrainClass, version >= 266 ? 4 : 0);
    // Below 262 the rotation is Euler angles; from 262 the matrix.
    const eng::Mat3 expected = eng::EulerToMatrix(legacy.angles);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(read.mRotation.m[i], expected.m[i], 1e-5f);
    EXPECT_EQ(read.mHeightOffset, 7.0f);
    EXPECT_EQ(read.mChildren.Find(3) != nullptr, version >= 259);
    // Below 260 the animation becomes "none".
    EXPECT_EQ(std::string(read.mAnimationName.GetText()), version >= 260 ? "open" : "none");
    EXPECT_EQ(read.HasCommand("Move"), version >= 261);
    // 262 to 264 switch the listed lights on.
    if (version >= 262 && version <= 264) {
      const auto* light8 = read.mLightStates.Find(8);
      ASSERT_NE(light8, nullptr);
      if (light8 != nullptr) {
        EXPECT_EQ(light8->mValue, 1);
      }
    }
    EXPECT_EQ(read.mOwnerHouseID, version >= 263 ? 12 : -1);
    EXPECT_EQ(read.mObjectState, version >= 264 ? 4 : 1);
    if (version >= 265) {
      const auto* light7 = read.mLightStates.Find(7);
      ASSERT_NE(light7, nullptr);
      if (light7 != nullptr) {
        EXPECT_EQ(light7->mValue, 0);
      }
    }
    // Flags read below 271 become 0 (270 among them, with its ignored bytes around them).
    EXPECT_EQ(read.mFlags, version >= 271 ? static_cast<uint32_t>(OF_USABLE) : 0u);
    EXPECT_EQ(read.mContainerID, version >= 272 ? 9 : -1);
    EXPECT_EQ(std::string(read.mTechniqueName.GetText()), version >= 283 ? "glass" : "");
    EXPECT_EQ(read.mFireStates.GetCount(), version >= 277 ? 1 : 0);
    EXPECT_EQ(read.mLinkFlag, version >= 278);
    // Narrow link names below 280.
    EXPECT_TRUE(read.mLinkName == BLWString(version >= 279 ? u"link_one" : u""));
    EXPECT_TRUE(read.mLinkName2 == BLWString(version >= 281 ? u"link_two" : u""));
    EXPECT_EQ(read.mTransportWreck, version >= 282);
  }
}

TEST_F(MapRecordTest, NewerVersionIsRefused) {
  EObject source;
  Bytes b;
  b.Raw(ActorRecord(source));
  b.U32(285);
  EObject read;
  EXPECT_FALSE(ReadRecord(read, b.Take()));
  EXPECT_TRUE(console_.Printed("?Invalid object version"));
}

// A record cut at any byte fails, with a line, and never reads past its end.
TEST_F(MapRecordTest, RecordCutAnywhereFails) {
  EObject object(Lamp());
  Populate(object, *scene_);
  const std::string whole = WriteRecord(object);
  const size_t actor = ActorRecord(object).size();
  for (size_t length = actor; length < whole.size(); ++length) {
    EObject read;
    EXPECT_FALSE(ReadRecord(read, whole.substr(0, length))) << length;
  }
}

TEST_F(MapRecordTest, IllegalPositionBecomesTheParkingPoint) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (const eng::Vec3& bad : {eng::Vec3{nan, 0.0f, 0.0f}, eng::Vec3{0.0f, inf, 0.0f}, eng::Vec3{1.0f, 2.0f, -inf}}) {
    EObject object(Lamp());
    object.mID = 31;
    object.mPosition = bad;
    const std::string bytes = WriteRecord(object);
    EObject read;
    ASSERT_TRUE(ReadRecord(read, bytes));
    EXPECT_EQ(read.mPosition.x, 0.0f);
    EXPECT_EQ(read.mPosition.y, 0.0f);
    EXPECT_EQ(read.mPosition.z, 800.0f);
    EXPECT_TRUE(console_.Printed("Object with illegal position found! ID: 31"));
  }
}

// A missing prototype loads the dummy of its kind and keeps its own name for the next write; a
// dummy that is missing too fails the record with its line.
TEST_F(MapRecordTest, MissingPrototypesLoadTheDummyOfTheirKind) {
  struct Case {
    uint32_t kind;
    const char* dummy;  // null: no dummy installed
  };
  const Case cases[] = {
      {0, "mod:Prototypes/Objects/Dummy/missing.zqp"},
      {4, "mod:Prototypes/Objects/Dummy/missing.zqp"},
      {5, "mod:Prototypes/OpenHouses/Dummy/missing_floor.zqp"},
      {1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EObject source;
    Bytes b;
    b.Raw(ActorRecord(source));
    b.U32(258);
    b.U32(c.kind);
    b.Str("Gone");
    b.Str("mod:Prototypes/Objects/Gone/gone.zqp");
    const std::string head = b.Take();
    // The rest of a version 258 record.
    Bytes rest;
    for (int i = 0; i < 3; ++i) rest.F32(0.0f);
    rest.F32(0.0f);
    rest.F32(0.0f);
    rest.F32(0.0f);
    rest.I32(0);
    rest.F32(0.0f);
    EObject read;
    const bool ok = ReadRecord(read, head + rest.Take());
    if (c.dummy == nullptr) {
      EXPECT_FALSE(ok);
      EXPECT_TRUE(console_.Printed(
          "Couldn't load dummy prototype mod:Prototypes/Persons/Dummy/missing.zqp. Missing directories?"));
      continue;
    }
    ASSERT_TRUE(ok);
    ASSERT_NE(read.GetPrototype(), nullptr);
    EXPECT_EQ(std::string(read.GetPrototype()->mFileName.ToNarrow().GetText()), c.dummy);
    EXPECT_TRUE(read.mMissingPrototypeName == BLWString(u"mod:Prototypes/Objects/Gone/gone.zqp"));
    EXPECT_EQ(DummyPrototypeFileName(c.kind).ToNarrow(), BLString(c.dummy));
  }
}

TEST_F(MapRecordTest, PrototypeNamesAreCheckedAndConverted) {
  // The older text format's extension is read as the binary one, whatever letters the path holds.
  EXPECT_TRUE(StoredPrototypeFileName(u"mod:Prototypes/Objects/Test/lamp.yqp") ==
              BLWString(u"mod:Prototypes/Objects/Test/lamp.zqp"));
  EXPECT_TRUE(StoredPrototypeFileName(u"lamp.YQP") == BLWString(u"lamp.zqp"));
  EXPECT_TRUE(StoredPrototypeFileName(u"a.yqp.old") == BLWString(u"a.yqp.old"));
  EXPECT_TRUE(StoredPrototypeFileName(u"dir.yqp/file") == BLWString(u"dir.yqp/file"));

  EObject source;
  const auto record = [&](const std::u16string& file) {
    Bytes b;
    b.Raw(ActorRecord(source));
    b.U32(284);
    b.U32(0);
    b.WStr(u"x");
    b.WStr(file);
    return b.Take();
  };
  EObject read;
  // The rest does not matter: the prototype is chosen before it is read.
  (void)ReadRecord(read, record(u"mod:Prototypes/Objects/Test/lamp.yqp"));
  EXPECT_EQ(read.GetPrototype(), Lamp());
  EObject escaping;
  (void)ReadRecord(escaping, record(u"mod:../../../etc/lamp.zqp"));
  EXPECT_TRUE(console_.Printed("?Prototype name leaves its folder"));
  EXPECT_NE(escaping.GetPrototype(), Lamp());
}

// Counts the rest of the record cannot hold fail at once, before anything is made.
TEST_F(MapRecordTest, HostileCountsFailCleanly) {
  Prototype* lamp = Lamp();
  ASSERT_NE(lamp, nullptr);
  EObject object(lamp);
  const std::string whole = WriteRecord(object);
  // The child count follows the height offset.
  const auto wide = [](const BLWString& text) { return 4 + 2 * (static_cast<size_t>(text.GetLength()) + 1); };
  const size_t childCount = ActorRecord(object).size() + 4 + 4 + wide(lamp->mName) + wide(lamp->mFileName) + 4 +
                            12 + 36 + 4 + 4;
  for (uint32_t count : {0x7FFFFFFFu, 0xFFFFFFFFu, 100000u}) {
    std::string bad = whole;
    std::memcpy(bad.data() + childCount, &count, 4);
    EObject read;
    EXPECT_FALSE(ReadRecord(read, bad)) << count;
    EXPECT_EQ(read.mChildren.GetCount(), 0);
  }
}

}  // namespace

namespace {

// A map holding game objects of several kinds reads back with their prototypes and writes the
// same bytes again.
TEST_F(MapRecordTest, MapWithGameObjectsRoundTripsThroughTheMapFile) {
  for (int k = 0; k < 3; ++k) {
    Actor* added = scene_->AddObjectFromPrototype(Lamp(), -1);
    auto* object = dynamic_cast<EGenericObject*>(added);
    ASSERT_NE(object, nullptr);
    object->SetName(BLWString(u"lamp"));
    object->mPosition = {100.0f * static_cast<float>(k), 50.0f, 1280.0f};
    object->mHeightOffset = 1280.0f;
    object->mFlags = OF_USABLE;
    object->mLinkName = u"next";
  }
  const std::u16string first = testsupport::U16((root_ / "objects.zqm").string());
  const std::u16string second = testsupport::U16((root_ / "again.zqm").string());
  ASSERT_TRUE(SaveMapFile(*scene_, first.c_str()));
  ASSERT_TRUE(LoadMapFile(*scene_, first.c_str())) << console_.Lines().back();
  EXPECT_EQ(scene_->GetGenericObjectCount(), 3);
  int lamps = 0;
  for (int32_t id = 0; id < 200; ++id) {
    const EGenericObject* object = scene_->FindGenericObject(id);
    if (object == nullptr) continue;
    EXPECT_EQ(object->GetPrototype(), Lamp());
    EXPECT_EQ(object->mFlags, static_cast<uint32_t>(OF_USABLE));
    EXPECT_TRUE(object->mLinkName == BLWString(u"next"));
    ++lamps;
  }
  EXPECT_EQ(lamps, 3);
  ASSERT_TRUE(SaveMapFile(*scene_, second.c_str()));
  EXPECT_EQ(FileBytes("objects.zqm"), FileBytes("again.zqm"));
}

}  // namespace

namespace {

// An object that stands in for a missing prototype keeps naming it: in its record and in the
// map's list of prototypes, so that a map saved where the prototype is missing still names it.
TEST_F(MapRecordTest, MapKeepsNamingAMissingPrototype) {
  Prototype* dummy = PrototypeManager::Get()->GetPrototype(u"mod:Prototypes/Objects/Dummy/missing.zqp");
  ASSERT_NE(dummy, nullptr);
  auto* object = dynamic_cast<EGenericObject*>(scene_->AddObjectFromPrototype(dummy, -1));
  ASSERT_NE(object, nullptr);
  object->mMissingPrototypeName = u"mod:Prototypes/Objects/Gone/gone.zqp";
  const std::u16string url = testsupport::U16((root_ / "missing.zqm").string());
  ASSERT_TRUE(SaveMapFile(*scene_, url.c_str()));
  const std::string bytes = FileBytes("missing.zqm");
  const std::u16string wide = u"mod:Prototypes/Objects/Gone/gone.zqp";
  const std::string needle(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
  size_t count = 0;
  for (size_t at = bytes.find(needle); at != std::string::npos; at = bytes.find(needle, at + 1)) ++count;
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(bytes.find("D\0u\0m\0m\0y\0", 0, 10), std::string::npos);
}

}  // namespace
