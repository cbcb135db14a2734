// The game object's archive form (every group written, read and written again; the shadow copy
// the scene clones from it) and its network delta (the ask answers and thresholds, the held
// speed, the fields of free objects, the action type, the route sent in windows, hostile
// packets).
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "baselib/archive.h"
#include "game/actions/action_registry.h"
#include "game/actors/firehose.h"
#include "game/actors/path.h"
#include "game/objects/child_part.h"
#include "game/objects/generic_object_stored.h"
#include "game/routefinder/router_path.h"
#include "net/net_string_table.h"
#include "net/netarchive.h"
#include "particles/effect_desc.h"
#include "particles/effect_template.h"
#include "particles/game_entities.h"
#include "particles/particle_effect.h"
#include "particles/particle_manager.h"
#include "physics/physics_entity.h"
#include "physics/physics_manager.h"
#include "physics/physics_object.h"
#include "tests/game/objects/object_records_support.h"

namespace {

class ArchiveFormTest : public objrecords::RecordFixture {
 protected:
  // The archive form of the object as the bytes of a savegame file.
  std::string ArchiveBytes(EGenericObject& object, const std::string& file) {
    const std::u16string path = testsupport::U16((root_ / file).string());
    BLArchive out;
    EXPECT_TRUE(out.OpenWrite(path.c_str(), "Z", 1, BLFM_WRITE));
    out.SetVersion(static_cast<int32_t>(RecordVersion::kSceneArchive));
    const bool ok = object.SerializeTo(out);
    EXPECT_TRUE(out.Close());
    return ok ? FileBytes(file) : std::string();
  }
};

void PopulateArchive(EGenericObject& o) {
  o.mID = 321;
  o.SetName(u"Stored lamp");
  o.mBoundsCentre = {1.0f, 2.0f, 3.0f, 1.0f};
  o.mBoundsRadius = 40.0f;
  o.mBoundsRadius2D = 30.0f;
  o.mPosition = {10.0f, 20.0f, 30.0f};
  o.mHeightOffset = 4.0f;
  o.mRotation = eng::EulerToMatrix({45.0f, 0.0f, 0.0f});
  o.mAttachedToID = 12;
  o.mPlacement = 3;
  o.mCurrentSpeed = 7.5f;
  o.mSavedPosition = {5.0f, 6.0f, 7.0f, 1.0f};
  o.mPhysicsDropOffset = 2.0f;
  o.mSelectionMask = 0x5;
  o.mPlacementHold = o.mAuxByte2 = o.mControllable = true;
  o.mAuxValue1 = 17;
  o.mInWater = true;
  o.mHiddenPosition = {9.0f, 9.0f, 9.0f, 1.0f};
  o.mContactReport = true;
  o.mContainerID = 44;
  o.mAttachedObjects = {3, 4};
  auto* part = new EChildPart;
  part->id = 3;
  part->enabled = true;
  part->visible = true;
  part->stateMask = 6;
  part->offset = {1.0f, 0.0f, 0.0f, 1.0f};
  o.mChildren.Insert(3, part);
  o.mAuxString1 = "one";
  o.mAuxString2 = "two";
  o.mStruck = true;
  o.mFlags = OF_USABLE;
  o.mEffectBaseValues.push_back({1.0f, 2.0f, 3.0f, 4.0f, 5.0f});
  o.mInterpolation = 0.5f;
  // A step between two turned orientations (stored as quaternions).
  o.mStartOrientation = eng::EulerToMatrix({37.0f, 11.0f, 5.0f});
  o.mTargetOrientation = eng::EulerToMatrix({-123.0f, 2.5f, 71.0f});
  o.mMoveDistance = 12.0f;
  o.mMoveDirection = {0.0f, 1.0f, 0.0f};
  o.mPreviousPosition = {8.0f, 8.0f, 8.0f};
  o.mObjectState = 2;
  o.mAuxValue2 = 3;
  o.mTerrainClass = 5;
  o.mOwnerHouseID = 66;
  o.mLightStates.Insert(7, 0);
  o.mLightStates.Insert(9, 1);
  o.mLastFireEnergy = 55.0f;
  o.mLinkedID1 = 1;
  o.mLinkedID2 = 2;
  o.mCompanionID = 3;
  o.mPathMode = false;
  o.mPathSpeed = 9.0f;
  o.mPathFlag = true;
  o.mAuxString3 = "walk";
  o.mAuxList = {70, 71};
  o.mSteering = 0.25f;
  o.mTrafficState = 2;
  o.mTrafficLightGroup = 4;
  o.mTrafficLightPhase = 1;
  o.mTrafficTimer = 1.5f;
  o.mOcclusionLevel = 2;
  o.mAuxByte10 = true;
  o.mAuxValue4 = 8;
  o.mLinkFlag = true;
  o.mFireSignalOn = true;
  o.mSpeed = 33.0f;
  o.mLinkEnabled = true;
  o.mLinkName = u"first";
  o.mContaminating = true;
  o.mContaminationRadius = 120.0f;
  o.mContaminationKind = 2;
  o.mEventType = 5;
  o.mPlayerIndex = 1;
  o.mIsHydrant = true;
  o.mRouteRear = 10.0f;
  o.mRouteFront = 20.0f;
  o.mRouteExtent = 30.0f;
  o.mLinkEnabled2 = true;
  o.mLinkName2 = u"second";
  o.mTransportWreck = true;
  o.mTechniquesFrozen = true;
  o.mMeanTemperature = 40.0f;
  o.mTemperatureScale = 100.0f;
  o.mHeatCounter = 4;
  o.mDisabledCommands = {BLString("Move")};
}

// Every group is read into a fresh object that writes the same bytes again.
TEST_F(ArchiveFormTest, EveryGroupRoundTrips) {
  EObject object(Lamp());
  PopulateArchive(object);
  const std::string first = ArchiveBytes(object, "first.bin");
  ASSERT_FALSE(first.empty());

  const auto in = ArchiveOf([&](BLArchive& out) { EXPECT_TRUE(object.SerializeTo(out)); });
  EObject read;
  ASSERT_TRUE(read.SerializeFrom(*in)) << console_.Lines().back();
  EXPECT_EQ(read.GetPrototype(), Lamp());
  EXPECT_EQ(read.mAttachedToID, 12);
  EXPECT_EQ(read.mContainerID, 44);
  EXPECT_EQ(read.mAttachedObjects.size(), 2u);
  ASSERT_NE(read.mChildren.Find(3), nullptr);
  EXPECT_EQ(read.mChildren.Find(3)->mValue->stateMask, 6u);
  EXPECT_TRUE(read.HasCommand("Move"));
  EXPECT_EQ(read.mEffectBaseValues.size(), 1u);
  EXPECT_EQ(read.mAuxList.size(), 2u);
  EXPECT_TRUE(read.mLinkName2 == BLWString(u"second"));
  EXPECT_EQ(read.mHeatCounter, 4);
  ASSERT_EQ(read.mDisabledCommands.size(), 1u);
  EXPECT_EQ(ArchiveBytes(read, "second.bin"), first);
  // Written, read and written once more, the step's orientations stay the same quaternions.
  const auto again = ArchiveOf([&](BLArchive& out) { EXPECT_TRUE(read.SerializeTo(out)); });
  EObject third;
  ASSERT_TRUE(third.SerializeFrom(*again));
  EXPECT_EQ(ArchiveBytes(third, "third.bin"), first);
  for (int k = 0; k < 9; ++k) {
    EXPECT_NEAR(third.mStartOrientation.m[k], object.mStartOrientation.m[k], 1e-5f) << k;
    EXPECT_NEAR(third.mTargetOrientation.m[k], object.mTargetOrientation.m[k], 1e-5f) << k;
  }
}

// The pulled object is stored from version 293 on; a record of an older version reads as pulling
// nothing, whatever the object pulled before, and the rest of the record as before.
TEST_F(ArchiveFormTest, ThePulledObjectIsStoredFromItsVersionOn) {
  EObject object(Lamp());
  PopulateArchive(object);
  object.mPulledObjectID = 4711;
  struct Case {
    int32_t version;
    int32_t pulled;
  };
  for (const Case c : {Case{static_cast<int32_t>(RecordVersion::kSceneArchive), 4711},
                       Case{kPulledObjectArchiveVersion - 1, -1}}) {
    SCOPED_TRACE(c.version);
    const auto in = ArchiveOf([&](BLArchive& out) {
      out.SetVersion(c.version);
      EXPECT_TRUE(object.SerializeTo(out));
    });
    in->SetVersion(c.version);
    EObject read;
    read.mPulledObjectID = 99;
    ASSERT_TRUE(read.SerializeFrom(*in)) << console_.Lines().back();
    EXPECT_EQ(read.mPulledObjectID, c.pulled);
    EXPECT_EQ(read.mHeatCounter, 4);
    int32_t after = 0;
    EXPECT_EQ(in->ReadInt32(after), 0) << "the record was not read to its end";
  }
}

// A cut or damaged archive fails; counts beyond the caps fail before anything is made.
TEST_F(ArchiveFormTest, CutArchivesFail) {
  EObject object(Lamp());
  PopulateArchive(object);
  const std::string whole = ArchiveBytes(object, "whole.bin");
  ASSERT_FALSE(whole.empty());
  for (size_t cut : {whole.size() / 3, whole.size() / 2, whole.size() - 5}) {
    Store("cut.bin", whole.substr(0, cut));
    BLArchive in;
    const std::u16string path = testsupport::U16((root_ / "cut.bin").string());
    if (!in.OpenRead(path.c_str(), nullptr, nullptr, BLFM_READ, false)) continue;
    in.SetVersion(static_cast<int32_t>(RecordVersion::kSceneArchive));
    EObject read;
    EXPECT_FALSE(read.SerializeFrom(in)) << cut;
  }
}

// The scene's shadow copy: references stay null, the path is not restored, no lights. Outside
// a shadow copy the references come back by identifier, the hose from the scene's hoses.
TEST_F(ArchiveFormTest, ShadowCopyLeavesReferencesAndLightsOut) {
  auto* path = new EPath();
  scene_->AddActor(path, false);
  Actor* added = scene_->AddObjectFromPrototype(Lamp(), -1);
  auto* object = dynamic_cast<EGenericObject*>(added);
  ASSERT_NE(object, nullptr);
  object->mPath = path;
  object->mApproachTarget = path;
  scene_->AddHose(nullptr, object, 5);
  ASSERT_NE(object->mHose, nullptr);
  scene_->CreateNetShadow(object);
  auto* shadow = dynamic_cast<EGenericObject*>(object->mNetShadow);
  ASSERT_NE(shadow, nullptr) << console_.Lines().back();
  EXPECT_EQ(shadow->mPath, nullptr);
  EXPECT_EQ(shadow->mApproachTarget, nullptr);
  EXPECT_EQ(shadow->mHose, nullptr);
  EXPECT_TRUE(shadow->GetLights().empty());
  EXPECT_EQ(shadow->GetPrototype(), Lamp());

  // Outside a shadow copy the path and the approach target come back by identifier, and the
  // hose when the object read is one of its ends.
  EFirehose* hose = scene_->FindHose(5);
  ASSERT_NE(hose, nullptr);
  {
    const auto in = ArchiveOf([&](BLArchive& out) { EXPECT_TRUE(object->SerializeTo(out)); });
    EObject read;
    hose->SetConnector(&read);
    const bool readOk = read.SerializeFrom(*in);
    hose->SetConnector(object);
    ASSERT_TRUE(readOk);
    EXPECT_EQ(read.mPath, path);
    EXPECT_EQ(read.mApproachTarget, path);
    EXPECT_EQ(read.mHose, hose);
    read.mHose = nullptr;
  }
  // A record naming a hose the object is no end of links no hose: the hose would not unlink it
  // when it goes.
  const auto in = ArchiveOf([&](BLArchive& out) { EXPECT_TRUE(object->SerializeTo(out)); });
  EObject stranger;
  ASSERT_TRUE(stranger.SerializeFrom(*in));
  EXPECT_EQ(stranger.mHose, nullptr);
  scene_->RemoveHose(5);
  EXPECT_EQ(object->mHose, nullptr);
}

// A savegame's record is read before the object has its entities: a particle object's effect
// and a moving physics body are kept (and written again as read), every field after them comes
// back, and the entities made when the object is finished take the kept state over.
TEST_F(ArchiveFormTest, EntityStateWaitsForTheEntitiesOfTheFinishedObject) {
  ParticleManager::Create();
  PhysicsManager physics(nullptr);
  ParticleEffectTemplate smoke("smoke");
  ParticleEffectDesc* desc = smoke.AddLayer();
  desc->mBirthRate = 40.0f;
  desc->mSpeedStart = 100.0f;
  desc->mSpeedEnd = 50.0f;
  PhysicsObject definition;
  definition.isStatic = false;
  definition.enabled = true;
  PhysicsBody& body = *definition.AddBody();
  body.name = "box";
  auto geom = std::make_unique<PhysicsGeom>();
  geom->geomClass = kPhysicsGeomBox;
  geom->mass = 10.0f;
  geom->size = {20, 20, 20, 1};
  body.geoms.push_back(std::move(geom));
  body.mass = 10.0f;

  struct Case {
    const char* what;
    bool particle;
  };
  for (const Case& c : {Case{"particle effect", true}, Case{"physics body", false}}) {
    SCOPED_TRACE(c.what);
    DropRestoredEntityStates();
    Lamp()->mIsParticle = c.particle;
    Emitter_cl emitter;
    Emitter_cl restoredEmitter;
    TvkPhysXEntity entity(&physics);
    TvkPhysXEntity restoredEntity(&physics);
    EObject object(Lamp());
    PopulateArchive(object);
    if (c.particle) {
      emitter.AdoptEffect(ParticleManager::Get()->CreateEffectFromTemplate(&smoke));
      for (int frame = 0; frame < 5; ++frame) emitter.GetEffect()->Update();
      object.mEntity = &emitter;
    } else {
      ASSERT_TRUE(entity.Setup(definition, false, true, false, {0, 0, 500}, eng::Mat3::Identity()));
      entity.GetMainActorBody()->setLinearVelocity(btVector3(1.0f, -2.0f, 3.0f));
      object.mPhysicsEntity = &entity;
    }
    const std::string first = ArchiveBytes(object, "first.bin");
    ASSERT_FALSE(first.empty());

    const auto in = ArchiveOf([&](BLArchive& out) { EXPECT_TRUE(object.SerializeTo(out)); });
    EObject read;
    ASSERT_TRUE(read.SerializeFrom(*in)) << console_.Lines().back();
    EXPECT_TRUE(HasRestoredEntityState(read));
    EXPECT_EQ(read.mOwnerHouseID, 66);
    EXPECT_EQ(read.mTrafficLightGroup, 4);
    EXPECT_TRUE(read.mLinkName2 == BLWString(u"second"));
    EXPECT_EQ(read.mHeatCounter, 4);
    EXPECT_EQ(ArchiveBytes(read, "kept.bin"), first);

    // The finished object's entities.
    if (c.particle) {
      restoredEmitter.AdoptEffect(ParticleManager::Get()->CreateEffectFromTemplate(&smoke));
      read.mEntity = &restoredEmitter;
    } else {
      ASSERT_TRUE(restoredEntity.Setup(definition, false, true, false, {0, 0, 0}, eng::Mat3::Identity()));
      read.mPhysicsEntity = &restoredEntity;
    }
    ApplyRestoredEntityState(read);
    EXPECT_FALSE(HasRestoredEntityState(read));
    if (c.particle) {
      EXPECT_EQ(restoredEmitter.GetEffect()->CountLiveParticles(), emitter.GetEffect()->CountLiveParticles());
    } else {
      const btVector3 velocity = restoredEntity.GetMainActorBody()->getLinearVelocity();
      EXPECT_NEAR(velocity.x(), 1.0f, 1e-4f);
      EXPECT_NEAR(velocity.y(), -2.0f, 1e-4f);
      EXPECT_NEAR(velocity.z(), 3.0f, 1e-4f);
    }
    object.mEntity = read.mEntity = nullptr;
    object.mPhysicsEntity = read.mPhysicsEntity = nullptr;
  }
  Lamp()->mIsParticle = false;
  ParticleManager::Destroy();
}

// ---------------------------------------------------------------------------------------------
// Network delta

class DeltaTest : public objrecords::RecordFixture {
 protected:
  void SetUp() override {
    RecordFixture::SetUp();
    if (HasFatalFailure()) return;
    host_ = std::make_unique<EObject>(Lamp());
    host_->mID = 9;
    hostShadow_ = std::make_unique<EObject>();
    host_->mNetShadow = hostShadow_.get();
    client_ = std::make_unique<EObject>(Lamp());
    client_->mID = 9;
    clientShadow_ = std::make_unique<EObject>();
    client_->mNetShadow = clientShadow_.get();
    // The first round sends everything; from then on only changes count.
    Send();
  }
  void TearDown() override {
    host_.reset();
    client_.reset();
    hostShadow_.reset();
    clientShadow_.reset();
    RecordFixture::TearDown();
  }
  int Ask() {
    BLNetArchive out;
    return host_->WriteDelta(out, DM_ASK);
  }
  // One round: the host writes, the client reads.
  bool Send() {
    BLNetArchive out;
    host_->WriteDelta(out, DM_WRITE);
    BLNetArchive in(out.GetStream());
    return client_->ReadDelta(in);
  }

  std::unique_ptr<EObject> host_, hostShadow_, client_, clientShadow_;
};

TEST_F(DeltaTest, MovesAskByDistance) {
  struct Case {
    float move;
    int answer;
  };
  for (const Case& c : {Case{1.5f, 0}, Case{3.0f, 1}, Case{600.0f, 2}}) {
    host_->mPosition.x += c.move;
    EXPECT_EQ(Ask(), c.answer) << c.move;
    ASSERT_TRUE(Send());
    EXPECT_EQ(Ask(), 0) << c.move;
  }
  // What was sent arrived: the client drives towards it.
  EXPECT_FLOAT_EQ(clientShadow_->mPosition.x, host_->mPosition.x);
  // Turning by a little is no change; by more it is.
  host_->mRotation = eng::EulerToMatrix({0.1f, 0.0f, 0.0f});
  EXPECT_EQ(Ask(), 0);
  host_->mRotation = eng::EulerToMatrix({10.0f, 0.0f, 0.0f});
  EXPECT_EQ(Ask(), 1);
}

TEST_F(DeltaTest, SpeedDropToZeroIsHeldOneRound) {
  host_->mCurrentSpeed = 5.0f;
  ASSERT_TRUE(Send());
  EXPECT_EQ(client_->mCurrentSpeed, 5.0f);
  host_->mCurrentSpeed = 0.0f;
  ASSERT_TRUE(Send());
  EXPECT_EQ(client_->mCurrentSpeed, 5.0f);
  EXPECT_EQ(hostShadow_->mCurrentSpeed, -5.0f);
  ASSERT_TRUE(Send());
  EXPECT_EQ(client_->mCurrentSpeed, 0.0f);
}

TEST_F(DeltaTest, TemperatureThresholds) {
  host_->mTemperatureScale = 100.0f;
  client_->mTemperatureScale = 100.0f;
  host_->mMeanTemperature = 50.0f;
  ASSERT_TRUE(Send());
  struct Case {
    float temperature;
    int answer;
  };
  for (const Case& c : {Case{51.0f, 0}, Case{53.0f, 1}, Case{61.0f, 2}, Case{0.5f, 2}}) {
    host_->mMeanTemperature = c.temperature;
    EXPECT_EQ(Ask(), c.answer) << c.temperature;
  }
  host_->mMeanTemperature = 61.0f;
  ASSERT_TRUE(Send());
  EXPECT_EQ(client_->mMeanTemperature, 61.0f);
}

// Fields 3 to 9 travel only while the object is free, on both sides.
TEST_F(DeltaTest, PositionFieldsOnlyWhileFree) {
  host_->mContainerID = 5;
  ASSERT_TRUE(Send());
  EXPECT_EQ(client_->mContainerID, 5);
  host_->mPosition.x += 600.0f;
  host_->mCurrentSpeed = 40.0f;
  EXPECT_EQ(Ask(), 0);
  ASSERT_TRUE(Send());
  EXPECT_NE(clientShadow_->mPosition.x, host_->mPosition.x);
  host_->mContainerID = -1;
  EXPECT_EQ(Ask(), 2);
  ASSERT_TRUE(Send());
  EXPECT_EQ(clientShadow_->mPosition.x, host_->mPosition.x);
  EXPECT_EQ(client_->mCurrentSpeed, 40.0f);
}

TEST_F(DeltaTest, ActionTypeSetsTheMovementBytes) {
  const uint8_t findPath = EActionTypeRegistry::Get().FindByName("EActionFindPath");
  ASSERT_NE(findPath, 0);
  // A hand-made delta of a free object whose only change is the action type.
  BLNetArchive out;
  for (int i = 0; i < 3 + 34; ++i) out.WriteBool(false);
  out.WriteBool(true);
  out.WriteUInt8(findPath);
  for (int i = 0; i < 8; ++i) out.WriteBool(false);
  BLNetArchive in(out.GetStream());
  ASSERT_TRUE(client_->ReadDelta(in));
  EXPECT_EQ(client_->mCurrentActionType, findPath);
  EXPECT_TRUE(client_->mAuxByte5);
  EXPECT_TRUE(client_->mAuxByte2);
}

// The pulled object goes to the client with its offset and relative rotation, so that the
// client moves it along; letting go goes too, and a turn of the pulled object is a change.
TEST_F(DeltaTest, ThePulledObjectTravelsWithItsOffsetAndRotation) {
  EXPECT_EQ(client_->mPulledObjectID, -1);
  host_->mPulledObjectID = 31;
  host_->mAuxPosition = {-420.0f, 0.0f, 5.0f, 1.0f};
  host_->mAuxRotation = eng::EulerToMatrix({30.0f, 0.0f, 0.0f});
  EXPECT_EQ(Ask(), 2);
  ASSERT_TRUE(Send());
  EXPECT_EQ(client_->mPulledObjectID, 31);
  EXPECT_FLOAT_EQ(client_->mAuxPosition.x, -420.0f);
  EXPECT_FLOAT_EQ(client_->mAuxPosition.z, 5.0f);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(client_->mAuxRotation.m[i], host_->mAuxRotation.m[i], 1e-5f) << i;
  EXPECT_EQ(Ask(), 0);
  host_->mAuxRotation = eng::EulerToMatrix({60.0f, 0.0f, 0.0f});
  EXPECT_EQ(Ask(), 2);
  ASSERT_TRUE(Send());
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(client_->mAuxRotation.m[i], host_->mAuxRotation.m[i], 1e-5f) << i;
  host_->mPulledObjectID = -1;
  ASSERT_TRUE(Send());
  EXPECT_EQ(client_->mPulledObjectID, -1);
  EXPECT_EQ(Ask(), 0);

  // A hostile offset that is no number is refused and changes nothing.
  BLNetArchive out;
  for (int i = 0; i < 3 + 42; ++i) out.WriteBool(false);
  out.WriteBool(true);
  out.WriteInt32(31);
  out.WriteVec3({std::nanf(""), 0.0f, 0.0f});
  out.WriteVec4({0.0f, 0.0f, 0.0f, 1.0f});
  BLNetArchive in(out.GetStream());
  EXPECT_FALSE(client_->ReadDelta(in));
  EXPECT_EQ(client_->mPulledObjectID, -1);
}

// The hose comes back by its identifier from the client's hoses, when the object is one of its
// ends; a hose it is no end of links nothing.
TEST_F(DeltaTest, TheHoseIsFoundByItsIdentifierWhenTheObjectIsAnEnd) {
  scene_->AddHose(nullptr, client_.get(), 6);
  scene_->AddHose(nullptr, nullptr, 7);
  EFirehose* coupled = scene_->FindHose(6);
  EFirehose* other = scene_->FindHose(7);
  ASSERT_NE(coupled, nullptr);
  ASSERT_NE(other, nullptr);
  client_->mHose = nullptr;
  host_->mHose = coupled;
  ASSERT_TRUE(Send());
  EXPECT_EQ(client_->mHose, coupled);
  host_->mHose = other;
  ASSERT_TRUE(Send());
  EXPECT_EQ(client_->mHose, nullptr);
  host_->mHose = nullptr;
  ASSERT_TRUE(Send());
  scene_->RemoveHose(7);
  scene_->RemoveHose(6);
  EXPECT_EQ(client_->mHose, nullptr);
}

// A route of 30 nodes 300 apart goes out in windows as the object drives along it.
TEST_F(DeltaTest, RouteGoesOutInPieces) {
  ERouterPath route(ERouterPath::kPolyline);
  for (int i = 0; i < 30; ++i) route.AddNode({0.0f, 300.0f * static_cast<float>(i), 0.0f, 1.0f}, 0.0f, 1);
  host_->mRoute = &route;
  host_->mPosition = {0.0f, 0.0f, 0.0f};
  ASSERT_TRUE(Send());
  EXPECT_EQ(client_->GetNetRoute()->GetNodeCount(), 14);
  EXPECT_FLOAT_EQ(host_->mRouteExtent, 3900.0f);
  ASSERT_TRUE(Send());
  EXPECT_EQ(client_->GetNetRoute()->GetNodeCount(), 14);
  host_->mPosition = {0.0f, 2100.0f, 0.0f};
  ASSERT_TRUE(Send());
  EXPECT_EQ(client_->GetNetRoute()->GetNodeCount(), 27);
  host_->mPosition = {0.0f, 6000.0f, 0.0f};
  ASSERT_TRUE(Send());
  ASSERT_EQ(client_->GetNetRoute()->GetNodeCount(), 30);
  for (int i = 0; i < 30; ++i)
    EXPECT_NEAR(client_->GetNetRoute()->GetNode(i).position.y, route.GetNode(i).position.y, 1.0f) << i;
  EXPECT_EQ(Ask(), 0);
  host_->mRoute = nullptr;
}

// Hostile deltas fail cleanly: a count far beyond any list, a route piece past the route, and
// an unknown command (skipped, the delta read).
TEST_F(DeltaTest, HostilePacketsFailCleanly) {
  {
    BLNetArchive out;
    for (int i = 0; i < 3 + 2 + 7 + 4; ++i) out.WriteBool(false);
    out.WriteBool(true);
    out.WriteInt32(1 << 30);
    BLNetArchive in(out.GetStream());
    EXPECT_FALSE(client_->ReadDelta(in));
  }
  {
    ERouterPath piece(ERouterPath::kPolyline);
    piece.AddNode({0.0f, 0.0f, 0.0f, 1.0f}, 0.0f, 1);
    piece.AddNode({0.0f, 100.0f, 0.0f, 1.0f}, 0.0f, 1);
    BLNetArchive out;
    for (int i = 0; i < 3 + 2 + 1; ++i) out.WriteBool(false);
    out.WriteBool(true);
    out.WriteInt32(50);
    piece.SerializeTo(out);
    BLNetArchive in(out.GetStream());
    EXPECT_FALSE(client_->ReadDelta(in));
    EXPECT_TRUE(console_.Printed("starts at node 50 past its 0 nodes"));
  }
  {
    BLNetArchive out;
    for (int i = 0; i < 3 + 16; ++i) out.WriteBool(false);
    out.WriteBool(true);
    out.WriteInt32(1);
    out.WriteInt32(0);
    out.WriteInt32(2);
    out.WriteString("NoSuchCommand");
    out.WriteBool(true);
    out.WriteString("Move");
    out.WriteBool(false);
    for (int i = 0; i < 26; ++i) out.WriteBool(false);
    BLNetArchive in(out.GetStream());
    ASSERT_TRUE(client_->ReadDelta(in));
    const std::vector<CommandEntry> entries = client_->GetCommandEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].mCommand, &move_);
    EXPECT_FALSE(entries[0].mEnabled);
  }
}

}  // namespace
