// The map file: the scene block written and read back byte for byte with every identifier, the
// older versions a legacy writer makes, the refused files that must leave the scene whole or
// empty, the reader's clamps and defaults, the prototype list, and the frame around the block
// with its replacing save.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "game/actors/conditions.h"
#include "game/actors/entry_exit_point.h"
#include "game/scene/camera_registry.h"
#include "game/scene/polygon.h"
#include "game/scene/record_versions.h"
#include "game/scene/scene_cvars.h"
#include "game/scene/weather.h"
#include "tests/game/mapfile/legacy_map_writer.h"
#include "tests/game/mapfile/map_test_support.h"

namespace maptest {
namespace {

constexpr int64_t kHeightsAt = 17;  // version, flag, counter, width, height
constexpr size_t kAfterHeights = kHeightsAt + 513 * 513 * 2;
// In the filled scene: texture name (28 bytes), environment (41), the outer boundary of three
// points (72) and the inner of one (48).
constexpr size_t kObjectCountAt = kAfterHeights + 28 + 41 + 72 + 48;

class MapFile : public MapFixture {
 protected:
  // A scene holding something of every part of the format.
  void FillScene() {
    scene_->mHeights[0] = 0;
    scene_->mHeights[1] = 65535;  // read back unsigned
    scene_->mHeights[513 * 513 - 1] = 12345;
    scene_->mTerrainTextureFile = "mod:/maps/town/town.duz";
    scene_->mTerrainSpecExp = 8.0f;
    scene_->mGlowEnabled = true;
    scene_->mSunIntensity = 1.25f;
    for (const auto& [x, y] : {std::pair{-5000.0f, -5000.0f}, {5000.0f, -5000.0f}, {5000.0f, 5000.0f}})
      scene_->mMapOuterBoundaries.AddPoint(eng::Vec3{x, y, 0.0f}, false);
    scene_->mMapInnerBoundaries.AddPoint(eng::Vec3{1.0f, 2.0f, 3.0f}, false);
    tree1_ = AddObject(AK_OBJECT, "Prototypes/Objects/tree.zqp", "tree one");
    house_ = AddObject(AK_HOUSE, "Prototypes/Houses/house.zqp", "house");
    tree2_ = AddObject(AK_OBJECT, "Prototypes/Objects/tree.zqp", "tree two");
    person_ = AddObject(AK_PERSON, "Prototypes/Persons/man.zqp", "person");
    for (uint32_t kind : {AK_LIQUID, AK_LIQUID, AK_VIRTUAL_OBJECT, AK_PATH, AK_FIRE_OBJECT, AK_FORCE_FIELD,
                          AK_FORCE_VOLUME, AK_TRIGGER, AK_STREET, AK_SPAWN_POINT, AK_DETAIL_POLYGON, AK_WAITING_POINT,
                          AK_AMBIENT_POLYGON, AK_BRIDGE_INSTALL_POINT, AK_STOPPING_POINT, AK_DECAL,
                          AK_START_ENTRY_POINT})
      AddRecord(kind, "kind " + std::to_string(kind) + " #" + std::to_string(scene_->GetActorCount()));
    scene_->SetTimeOfDay(17, 45, 30);
    scene_->mRain->SetIntensity(0.5f);
    scene_->mHail->SetIntensity(0.25f);
    scene_->mFog->SetEnabled(true);
    scene_->mFog->SetStart(2.0f);
    scene_->mFog->SetRange(4.0f);
    scene_->mFog->SetColorComponent(1, 77);
    scene_->mStorm->SetIntensity(0.75f);
    scene_->mStorm->SetLayerSpeed(2.5f);
    scene_->mSnow->SetIntensity(0.125f);
    scene_->mWind->SetStrength(0.5f);
    scene_->mWind->SetDirection(270.0f);
    scene_->mFlash->SetIntensity(0.5f);
    scene_->SetAmbientGradient(BLString("evening.tga"));
    scene_->SetSunGradient(BLString("default.tga"));
    scene_->mCameraStartPos = eng::Vec4{100.0f, 200.0f, 2500.0f, 1.0f};
    scene_->AddCameraPoint(BLString("harbour"), eng::Vec4{1.0f, 2.0f, 3.0f, 1.0f}, eng::Vec4{10.0f, 20.0f, 0.0f, 1.0f});
    scene_->CreateMessageList(BLString("radio"))->mMessages.AddTail(BLWString(u"Fire in the harbour"));
    scene_->mDefaultMessageList = "radio";
    scene_->mWaypointBase = MapWaypoint{300.0f, 400.0f};
    scene_->mWaypointLists[1].AddTail(MapWaypoint{5.0f, 6.0f});
    scene_->mWaypointTargetName = "target";
    for (int k = 0; k < EScene::kScoringValues; ++k) scene_->mScoring[k] = 100 + k;
    scene_->mGrid.SetArea(3, 4, 17);
    scene_->mFlowDirection = eng::Vec4{0.0f, 1.0f, 0.0f, 1.0f};
    scene_->mFlowFactorAgainst = 0.5f;
    scene_->AddVoiceLocation(BLString("church"), eng::Vec4{7.0f, 8.0f, 9.0f, 1.0f}, 12);
  }

  FakeMapObject* tree1_ = nullptr;
  FakeMapObject* house_ = nullptr;
  FakeMapObject* tree2_ = nullptr;
  FakeMapObject* person_ = nullptr;
};

// Every part of the scene comes back with its identifiers, and writing it again gives the same
// bytes.
TEST_F(MapFile, RoundTripsByteForByteWithIdentifiers) {
  FillScene();
  const int32_t counter = scene_->mLastActorId;
  const int32_t tree2Id = tree2_->GetId();
  std::vector<std::pair<int32_t, std::string>> before;
  for (auto* node = scene_->mActors.First(); node != nullptr; node = scene_->mActors.Next(node)) {
    auto* record = dynamic_cast<FakeRecordActor*>(node->mValue);
    auto* object = dynamic_cast<FakeMapObject*>(node->mValue);
    before.emplace_back(node->mKey, record != nullptr ? record->payload : object->payload);
  }
  const std::string first = SceneBlock();
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.substr(0, 4), std::string("\x35\x01\x00\x00", 4));  // 309
  EXPECT_EQ(first[4], '\0');                                          // the flag byte
  EXPECT_EQ(first.substr(kHeightsAt + 2, 2), std::string("\xFF\xFF", 2));

  ASSERT_TRUE(ReadBlock(first));
  EXPECT_EQ(scene_->mLastActorId, counter);
  std::vector<std::pair<int32_t, std::string>> after;
  for (auto* node = scene_->mActors.First(); node != nullptr; node = scene_->mActors.Next(node)) {
    auto* record = dynamic_cast<FakeRecordActor*>(node->mValue);
    auto* object = dynamic_cast<FakeMapObject*>(node->mValue);
    ASSERT_TRUE(record != nullptr || object != nullptr);
    after.emplace_back(node->mKey, record != nullptr ? record->payload : object->payload);
  }
  EXPECT_EQ(after, before);
  EXPECT_EQ(scene_->mHeights[1], 65535);
  EXPECT_EQ(scene_->mLiquids.GetCount(), 2);
  EXPECT_EQ(scene_->mGenericObjects.GetCount(), 4);
  auto* tree = dynamic_cast<FakeMapObject*>(scene_->FindActor(tree2Id));
  ASSERT_NE(tree, nullptr);
  ASSERT_NE(tree->GetPrototype(), nullptr);
  EXPECT_STREQ(tree->GetPrototype()->GetFileName().GetText(), "Prototypes/Objects/tree.zqp");
  EXPECT_EQ(scene_->GetTimeOfDay(), (SceneTime{17, 45, 30}));
  EXPECT_FLOAT_EQ(scene_->mFog->GetStart(), 2.0f);
  EXPECT_EQ(scene_->mFog->GetColorComponent(1), 77);
  EXPECT_FLOAT_EQ(scene_->mStorm->GetLayerSpeed(), 2.5f);
  EXPECT_STREQ(scene_->mAmbientGradient.GetText(), "evening.tga");
  EXPECT_EQ(scene_->mMapOuterBoundaries.GetPointCount(), 3);
  EXPECT_NE(scene_->FindCameraPoint("harbour"), nullptr);
  EXPECT_EQ(scene_->mScoring[23], 123);
  EXPECT_EQ(scene_->mGrid.GetArea(3, 4), 17);
  EXPECT_EQ(SceneBlock(), first);
}

// Objects of one prototype follow each other and each prototype is listed once.
TEST_F(MapFile, GroupsObjectsByPrototype) {
  FillScene();
  const std::string block = SceneBlock();
  const size_t tree1 = block.find("tree one");
  const size_t tree2 = block.find("tree two");
  const size_t house = block.find("house");
  ASSERT_NE(tree1, std::string::npos);
  ASSERT_NE(tree2, std::string::npos);
  ASSERT_NE(house, std::string::npos);
  EXPECT_LT(tree1, tree2);
  // The house's identifier lies between the trees', its record does not.
  EXPECT_TRUE(house < tree1 || house > tree2);
  // Two prototypes of objects and the person's: three names in the list.
  const size_t listAt = kObjectCountAt + 4;
  EXPECT_EQ(block.substr(listAt, 4), std::string("\x03\x00\x00\x00", 4));
}

// Older scene blocks from the legacy writer read with the defaults of their version.
TEST_F(MapFile, ReadsOlderVersions) {
  Polygon empty;
  BLFile* file = BLFileSystem::Open(Url("polygon.bin").c_str(), BLFM_WRITE, false);
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(empty.WriteToStream(file));
  BLFileSystem::Close(file);
  const std::string polygon = FileBytes("polygon.bin");

  FakeMapObject vehicle(AK_VEHICLE);
  vehicle.SetId(5);
  vehicle.payload = "fire engine";
  const std::string vehicleRecord = RecordBytes(vehicle);
  FakeRecordActor detail(AK_DETAIL_POLYGON);
  detail.SetId(7);
  const std::string detailRecord = RecordBytes(detail);

  struct Case {
    uint32_t version;
    uint32_t kindWord;
  };
  for (const Case& c : {Case{291, AK_VEHICLE}, Case{282, AK_VEHICLE}, Case{263, 3}}) {
    SCOPED_TRACE(c.version);
    LegacyMap map;
    map.version = c.version;
    map.counter = 9;
    map.emptyPolygon = polygon;
    map.prototypes = {"Prototypes/Vehicles/engine.xml"};
    map.objects = {{c.kindWord, vehicleRecord}};
    map.detailPolygons = {detailRecord};
    map.rain = 0.5f;
    map.hail = 0.75f;  // not stored before 309
    map.fogDensity = 0.5f;
    map.storm = 0.3f;
    for (int k = 0; k < 26; ++k) map.scoring[k] = k + 1;
    map.lightning = 0.5f;
    ASSERT_TRUE(ReadBlock(WriteLegacyMap(map)));
    EXPECT_EQ(scene_->mLastActorId, 9);
    auto* read = dynamic_cast<FakeMapObject*>(scene_->FindVehicle(5));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->payload, "fire engine");
    EXPECT_FLOAT_EQ(scene_->mHail->GetIntensity(), 0.0f);
    if (c.version >= 266) {
      EXPECT_FLOAT_EQ(scene_->mRain->GetIntensity(), 0.5f);
      // The fog comes from its single density: on, from 0, over 0.5 / density.
      EXPECT_TRUE(scene_->mFog->IsEnabled());
      EXPECT_FLOAT_EQ(scene_->mFog->GetStart(), 0.0f);
      EXPECT_FLOAT_EQ(scene_->mFog->GetRange(), 1.0f);
      EXPECT_FLOAT_EQ(scene_->mStorm->GetLayerSpeed(), 2.0f);
      EXPECT_NE(scene_->FindDetailPolygon(7), nullptr);
    } else {
      // No weather before 266: everything off.
      EXPECT_FLOAT_EQ(scene_->mRain->GetIntensity(), 0.0f);
      EXPECT_FALSE(scene_->mFog->IsEnabled());
      EXPECT_FLOAT_EQ(scene_->mStorm->GetIntensity(), 0.0f);
      EXPECT_EQ(scene_->FindDetailPolygon(7), nullptr);
      EXPECT_EQ(scene_->mMapInnerBoundaries.GetPointCount(), 0);
    }
    EXPECT_EQ(scene_->mStartEntryPoints.GetCount(), 0);
    EXPECT_STREQ(scene_->mAmbientGradient.GetText(), "default.tga");
    if (c.version >= 282) {
      EXPECT_EQ(scene_->mScoring[0], 1);
      EXPECT_EQ(scene_->mScoring[25], 26);
      EXPECT_EQ(scene_->mScoring[21], 0);  // second part from 308
      EXPECT_EQ(prototypes_.loads["Prototypes/Vehicles/engine.zqp"], 1);
    } else {
      EXPECT_EQ(scene_->mScoring[0], 0);
    }
    EXPECT_FLOAT_EQ(scene_->mFlash->GetIntensity(), c.version >= 283 ? 0.5f : 0.0f);
    // Base point from the console variables below 280.
    EXPECT_FLOAT_EQ(scene_->mWaypointBase.x, 219.0f);
  }
}

// The version and the size are checked before the scene changes; a cut terrain leaves an empty
// scene.
TEST_F(MapFile, RefusedHeadersLeaveTheSceneAndCutTerrainEmptiesIt) {
  FillScene();
  const int actors = scene_->GetActorCount();
  std::string block = SceneBlock();
  ASSERT_FALSE(block.empty());

  std::string newer = block;
  newer[0] = static_cast<char>(310 & 0xFF);
  EXPECT_FALSE(ReadBlock(newer));
  EXPECT_TRUE(console_.Printed("?Invalid scene version"));
  EXPECT_EQ(scene_->GetActorCount(), actors);

  std::string smaller = block;
  smaller[9] = static_cast<char>(512 & 0xFF);
  smaller[10] = static_cast<char>(512 >> 8);
  EXPECT_FALSE(ReadBlock(smaller));
  EXPECT_TRUE(console_.Printed("?Invalid map size"));
  EXPECT_EQ(scene_->GetActorCount(), actors);

  EXPECT_FALSE(ReadBlock(block.substr(0, kHeightsAt + 1000)));
  EXPECT_TRUE(console_.Printed("?Error reading terrain data"));
  EXPECT_EQ(scene_->GetActorCount(), 0);
  EXPECT_FALSE(scene_->mLoadingMap);
}

// A file cut anywhere after the terrain fails and leaves an empty scene (no actor leaks).
TEST_F(MapFile, CutFilesFailCleanly) {
  FillScene();
  const std::string block = SceneBlock();
  ASSERT_FALSE(block.empty());
  for (size_t cut : {kAfterHeights + 3, kAfterHeights + 60, block.find("tree two") + 2, block.find("kind 32") + 2,
                     block.size() - 30000, block.size() - 65544 - 10, block.size() - 70, block.size() - 1}) {
    SCOPED_TRACE(cut);
    ASSERT_TRUE(ReadBlock(block));
    EXPECT_FALSE(ReadBlock(block.substr(0, cut)));
    EXPECT_EQ(scene_->GetActorCount(), 0);
    EXPECT_FALSE(scene_->mLoadingMap);
  }
}

// A file refused after its ground was read leaves the ground, the texture set and the light of
// the map before, wherever it is cut.
TEST_F(MapFile, ARefusedFileLeavesTheGroundAndTheLightOfBefore) {
  FillScene();
  const std::string before = SceneBlock();
  ASSERT_FALSE(before.empty());
  // Another map: other heights, texture set, shading and light.
  scene_->mHeights[0] = 777;
  scene_->mHeights[513 * 256] = 4242;
  scene_->mTerrainTextureFile = "mod:/maps/other/other.duz";
  scene_->mTerrainSpecExp = 2.0f;
  scene_->mToneContrast = 0.5f;
  scene_->mGlowEnabled = false;
  scene_->mSunIntensity = 0.25f;
  const std::string other = SceneBlock();
  ASSERT_FALSE(other.empty());
  for (size_t cut : {kAfterHeights + 3, kAfterHeights + 60, other.find("tree two") + 2, other.size() - 1}) {
    SCOPED_TRACE(cut);
    ASSERT_TRUE(ReadBlock(before));
    const std::vector<uint16_t> heights(scene_->mHeights.get(), scene_->mHeights.get() + 513 * 513);
    EXPECT_FALSE(ReadBlock(other.substr(0, cut)));
    EXPECT_TRUE(std::equal(heights.begin(), heights.end(), scene_->mHeights.get()));
    EXPECT_EQ(scene_->mHeights[0], 0);
    EXPECT_EQ(scene_->mHeights[513 * 513 - 1], 12345);
    EXPECT_STREQ(scene_->mTerrainTextureFile.GetText(), "mod:/maps/town/town.duz");
    EXPECT_FLOAT_EQ(scene_->mTerrainSpecExp, 8.0f);
    EXPECT_FLOAT_EQ(scene_->mToneContrast, 1.4f);
    EXPECT_TRUE(scene_->mGlowEnabled);
    EXPECT_FLOAT_EQ(scene_->mSunIntensity, 1.25f);
    EXPECT_EQ(scene_->GetActorCount(), 0);
  }
}

// A count beyond the bytes left, an unknown game object kind and a taken identifier fail before
// anything is made for them.
TEST_F(MapFile, BadCountsKindsAndIdentifiersFail) {
  FillScene();
  const std::string block = SceneBlock();
  const size_t objectCountAt = kObjectCountAt;
  ASSERT_EQ(block.substr(objectCountAt, 4), std::string("\x04\x00\x00\x00", 4));

  std::string huge = block;
  huge.replace(objectCountAt, 4, std::string("\xFF\xFF\xFF\x0F", 4));
  EXPECT_FALSE(ReadBlock(huge));
  EXPECT_EQ(scene_->GetActorCount(), 0);

  // The first object's kind word (after the prototype list) made a liquid's kind.
  const size_t firstKind = block.find(std::string("\x02\x00\x00\x00\x03\x01\x00\x00", 8), objectCountAt);
  ASSERT_NE(firstKind, std::string::npos);
  std::string unknown = block;
  unknown[firstKind] = 0x20;
  EXPECT_FALSE(ReadBlock(unknown));
  EXPECT_TRUE(console_.Printed("?Unknown game object kind 32"));
  EXPECT_EQ(scene_->GetActorCount(), 0);

  // Two liquids under one identifier.
  ASSERT_TRUE(ReadBlock(block));
  auto* first = scene_->mLiquids.First();
  ASSERT_NE(first, nullptr);
  const int32_t id = first->mKey;
  const int32_t other = scene_->mLiquids.Next(first)->mKey;
  std::string twice = block;
  std::string idBytes(4, '\0'), otherBytes(4, '\0');
  for (int k = 0; k < 4; ++k) {
    idBytes[k] = static_cast<char>((id >> (8 * k)) & 0xFF);
    otherBytes[k] = static_cast<char>((other >> (8 * k)) & 0xFF);
  }
  const size_t liquid2 = twice.find("kind 32 #", twice.find("kind 32 #") + 1);
  const size_t otherAt = twice.rfind(otherBytes, liquid2);
  ASSERT_NE(otherAt, std::string::npos);
  twice.replace(otherAt, 4, idBytes);
  EXPECT_FALSE(ReadBlock(twice));
  EXPECT_TRUE(console_.Printed("identifier " + std::to_string(id) + " is taken"));
  EXPECT_EQ(scene_->GetActorCount(), 0);
}

// The reader's defaults and clamps.
TEST_F(MapFile, ClampsAndDefaults) {
  LegacyMap map;
  map.baseX = 0.0f;
  map.baseY = 0.0f;
  map.waypointLists = {{{1.0f, 2.0f}}, {}, {{3.0f, 4.0f}}, {{5.0f, 6.0f}, {7.0f, 8.0f}}};
  map.fogEnabled = true;
  map.fogStart = 12.5f;
  map.stormValue = 0.5f;
  map.lightning = 0.005f;
  map.emptyPolygon = std::string("\x02\x01\x00\x00\x00\x00\x00\x00", 8) + std::string(4, '\0') + std::string(24, '\0');
  ASSERT_TRUE(ReadBlock(WriteLegacyMap(map)));
  EXPECT_FLOAT_EQ(scene_->mWaypointBase.x, 219.0f);
  EXPECT_FLOAT_EQ(scene_->mWaypointBase.y, 70.0f);
  EXPECT_EQ(scene_->mWaypointLists[0].GetCount(), 1);
  EXPECT_EQ(scene_->mWaypointLists[2].GetCount(), 1);
  EXPECT_FLOAT_EQ(scene_->mFog->GetStart(), 10.0f);
  EXPECT_FLOAT_EQ(scene_->mStorm->GetLayerSpeed(), 1.0f);
  EXPECT_FLOAT_EQ(scene_->mFlash->GetIntensity(), 0.005f);
  EXPECT_FALSE(scene_->mFlash->IsEnabled());
  // The empty texture name is kept as stored.
  EXPECT_TRUE(scene_->mTerrainTextureFile.IsEmpty());
  EXPECT_EQ(scene_->GetTimeOfDay(), (SceneTime{12, 0, 0}));
  // A time of day outside the clock is refused.
  map.hour = 24;
  EXPECT_FALSE(ReadBlock(WriteLegacyMap(map)));
  EXPECT_TRUE(console_.Printed("?Map file is cut short or damaged: time of day"));
}

// Each prototype is loaded once, under its binary name; only the last extension changes.
TEST_F(MapFile, PrototypeListLoadsEachNameOnce) {
  LegacyMap map;
  map.emptyPolygon = std::string("\x02\x01\x00\x00\x00\x00\x00\x00", 8) + std::string(28, '\0');
  map.prototypes = {"Prototypes/Objects/bench.xml", "prototypes/objects/BENCH.xml", "a.b.yqp"};
  ASSERT_TRUE(ReadBlock(WriteLegacyMap(map)));
  EXPECT_EQ(prototypes_.loads.size(), 2u);
  EXPECT_EQ(prototypes_.loads["Prototypes/Objects/bench.zqp"], 1);
  EXPECT_EQ(prototypes_.loads["a.b.zqp"], 1);
}

// In a game session the detail polygons and decals of a sized section are skipped by length;
// outside it they are read and entered.
TEST_F(MapFile, GameSkipsSizedSections) {
  FakeRecordActor detail(AK_DETAIL_POLYGON);
  detail.SetId(3);
  FakeRecordActor decal(AK_DECAL);
  decal.SetId(4);
  LegacyMap map;
  map.version = 294;
  map.emptyPolygon = std::string("\x02\x01\x00\x00\x00\x00\x00\x00", 8) + std::string(28, '\0');
  map.detailPolygons = {RecordBytes(detail)};
  map.decals = {RecordBytes(decal)};
  const std::string bytes = WriteLegacyMap(map);
  ASSERT_TRUE(ReadBlock(bytes));
  EXPECT_NE(scene_->FindDetailPolygon(3), nullptr);
  EXPECT_NE(scene_->FindDecal(4), nullptr);
  ExistingSession session;
  SetSceneGameSession(&session);
  ASSERT_TRUE(ReadBlock(bytes));
  EXPECT_EQ(scene_->FindDetailPolygon(3), nullptr);
  EXPECT_EQ(scene_->FindDecal(4), nullptr);
  SetSceneGameSession(nullptr);
  ASSERT_FALSE(session.progress_.empty());
  EXPECT_FLOAT_EQ(session.progress_.back(), 1.0f);
}

// --- The frame ---------------------------------------------------------------------------------

std::string Frame(const std::string& magic, uint32_t version, const std::string& block, const std::string& tail) {
  Bytes out;
  out.Raw(magic).U32(version).Raw(block).Raw(tail);
  return out.data;
}

TEST_F(MapFile, FrameVersionsAndParts) {
  FillScene();
  const int actors = scene_->GetActorCount();
  ASSERT_TRUE(SaveMapFile(*scene_, Url("map.zqm").c_str()));
  const std::string file = FileBytes("map.zqm");
  const std::string block = SceneBlock();
  const std::string conditions("\x00\x01\x00\x00\x00\x00\x00\x00", 8);
  EXPECT_EQ(file, Frame("TRVM", 259, block, conditions + Bytes().I32(64).I32(128).data));

  zq_shadow_object.SetInt(10);
  zq_shadow_terrain.SetInt(20);
  // Any magic is taken; 257 has neither conditions nor shadow strengths.
  ASSERT_TRUE(ReadFrame(Frame("XXXX", 257, block, "")));
  EXPECT_EQ(scene_->GetActorCount(), actors);
  EXPECT_EQ(zq_shadow_object.GetInt(), 10);
  ASSERT_TRUE(ReadFrame(Frame("TRVM", 259, block, conditions + Bytes().I32(30).I32(40).data)));
  EXPECT_EQ(zq_shadow_object.GetInt(), 30);
  EXPECT_EQ(zq_shadow_terrain.GetInt(), 40);
  zq_shadow_object.SetInt(64);
  zq_shadow_terrain.SetInt(128);

  EXPECT_FALSE(ReadFrame(Frame("TRVM", 260, block, conditions)));
  EXPECT_TRUE(console_.Printed("?Invalid map version"));
  EXPECT_EQ(scene_->GetActorCount(), actors);

  EXPECT_FALSE(ReadFrame(Frame("TRVM", 259, block.substr(0, 1000), "")));
  EXPECT_TRUE(console_.Printed("?Load scene failed"));

  // Conditions with records cannot be read yet, nor a newer block.
  EXPECT_FALSE(ReadFrame(Frame("TRVM", 258, block, std::string("\x00\x01\x00\x00\x01\x00\x00\x00", 8))));
  EXPECT_TRUE(console_.Printed("?Load conditions failed"));
  EXPECT_FALSE(ReadFrame(Frame("TRVM", 258, block, std::string("\x01\x01\x00\x00\x00\x00\x00\x00", 8))));
}

// A save whose write fails answers false and keeps the old file byte for byte.
TEST_F(MapFile, FailedSaveKeepsTheOldFile) {
  FillScene();
  ASSERT_TRUE(SaveMapFile(*scene_, Url("map.zqm").c_str()));
  const std::string old = FileBytes("map.zqm");
  AddRecord(AK_PATH, "new path")->failWrite = true;
  EXPECT_FALSE(SaveMapFile(*scene_, Url("map.zqm").c_str()));
  EXPECT_EQ(FileBytes("map.zqm"), old);
  std::vector<std::string> left;
  for (const auto& entry : testsupport::fs::directory_iterator(dir_)) left.push_back(entry.path().filename().string());
  for (const std::string& name : left) EXPECT_EQ(name.find(".tmp."), std::string::npos) << name;
}

// The reader lists where each section began.
TEST_F(MapFile, ListsSections) {
  FillScene();
  ASSERT_TRUE(SaveMapFile(*scene_, Url("map.zqm").c_str()));
  BLFile* file = BLFileSystem::Open(Url("map.zqm").c_str(), BLFM_READ, false);
  ASSERT_NE(file, nullptr);
  std::vector<EScene::MapSection> sections;
  EXPECT_TRUE(ReadMapFrame(*scene_, file, &sections));
  const int size = file->GetSize();
  BLFileSystem::Close(file);
  ASSERT_GE(sections.size(), 40u);
  EXPECT_STREQ(sections.front().name, "frame");
  EXPECT_STREQ(sections[1].name, "version");
  EXPECT_EQ(sections[1].offset, 8);
  EXPECT_STREQ(sections.back().name, "end");
  EXPECT_EQ(sections.back().offset, size);
  for (size_t k = 1; k < sections.size(); ++k) EXPECT_LE(sections[k - 1].offset, sections[k].offset);
}

}  // namespace
}  // namespace maptest

namespace maptest {
namespace {

// Without a route finder the street data's route test points are checked and dropped; an empty
// list is written.
TEST_F(MapFile, StreetDataWithoutRouteFinder) {
  Bytes points;
  points.U32(2);
  // A point with a start pose (16 + 36 bytes) and two targets, then one without.
  points.Str("first").Byte(1).Zeros(52).U32(2).Zeros(32).I32(-1);
  points.Str("second").Byte(0).U32(0).I32(0);
  const std::string tail = "after";
  const auto read = [&](const std::string& bytes, int* position) {
    Store("street.bin", bytes);
    BLFile* file = BLFileSystem::Open(Url("street.bin").c_str(), BLFM_READ, false);
    EXPECT_NE(file, nullptr);
    if (file == nullptr) return false;
    const bool ok = GetSceneRouteFinder().ReadStreetData(file);
    *position = file->GetPosition();
    BLFileSystem::Close(file);
    return ok;
  };
  int position = 0;
  EXPECT_TRUE(read(points.data + tail, &position));
  EXPECT_EQ(position, static_cast<int>(points.data.size()));
  EXPECT_FALSE(read(points.data.substr(0, points.data.size() - 3), &position));
  EXPECT_FALSE(read(Bytes().U32(1000000).data, &position));
  // A target count beyond the bytes left.
  EXPECT_FALSE(read(Bytes().U32(1).Str("p").Byte(0).U32(1000).I32(0).data, &position));

  BLFile* file = BLFileSystem::Open(Url("written.bin").c_str(), BLFM_WRITE, false);
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(GetSceneRouteFinder().WriteStreetData(file));
  BLFileSystem::Close(file);
  EXPECT_EQ(FileBytes("written.bin"), std::string(4, '\0'));
}

// With the program's conditions list, the map carries its conditions; entry and exit points go
// with the scene block. Both come back from the file, and a later map of an older version starts
// the conditions empty.
TEST_F(MapFile, ConditionsAndEntryExitPointsTravelWithTheMap) {
  struct ConditionsList {
    ConditionsList() { Conditions::Create(); }
    ~ConditionsList() { Conditions::Destroy(); }
  } list;
  auto condition = std::make_unique<Condition>();
  condition->mName = "enough saved";
  condition->mSubject = u"Saved";
  condition->mOperator = 2;
  condition->mReference = 7;
  condition->mGroup = Condition::kAnyOf;
  Conditions::Get()->Add(std::move(condition));
  auto* exit = new EntryExitPoint();
  exit->mExit = EntryExitPoint::kExit;
  exit->mMedium = EntryExitPoint::kMediumSea;
  exit->mPosition = {1500.0f, -250.0f, 0.0f, 1.0f};
  exit->mLength = 900.0f;
  scene_->mEntryExitPoints.AddTail(exit);
  ASSERT_TRUE(SaveMapFile(*scene_, Url("map.zqm").c_str()));
  const std::string saved = FileBytes("map.zqm");

  Conditions::Get()->Clear();
  ASSERT_TRUE(LoadMapFile(*scene_, Url("map.zqm").c_str()));
  ASSERT_EQ(Conditions::Get()->GetAnyOf().size(), 1u);
  EXPECT_STREQ(Conditions::Get()->GetAnyOf()[0]->mName.GetText(), "enough saved");
  EXPECT_EQ(Conditions::Get()->GetAnyOf()[0]->mReference, 7);
  ASSERT_EQ(scene_->mEntryExitPoints.GetCount(), 1);
  const EntryExitPoint& read = *scene_->mEntryExitPoints.GetHead()->mValue;
  EXPECT_EQ(read.mExit, EntryExitPoint::kExit);
  EXPECT_EQ(read.mMedium, EntryExitPoint::kMediumSea);
  EXPECT_FLOAT_EQ(read.mPosition.x, 1500.0f);
  EXPECT_FLOAT_EQ(read.mLength, 900.0f);
  // Written again, the map is the same bytes.
  ASSERT_TRUE(SaveMapFile(*scene_, Url("again.zqm").c_str()));
  EXPECT_EQ(FileBytes("again.zqm"), saved);

  // A frame older than the conditions leaves none behind from the map before.
  const std::string block = SceneBlock();
  ASSERT_TRUE(ReadFrame(Frame("TRVM", 257, block, "")));
  EXPECT_TRUE(Conditions::Get()->GetAnyOf().empty());
  EXPECT_TRUE(Conditions::Get()->GetAllOf().empty());
}

}  // namespace
}  // namespace maptest
