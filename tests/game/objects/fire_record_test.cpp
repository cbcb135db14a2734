// The fire object's stored forms and editing: the map record (version 260 byte for byte, the
// older versions 256 to 259, a newer version, cut records and hostile counts), the typed archive
// (instances, frozen instances, shadow clones), the network delta (thresholds, modes, hostile
// input), and the editing operations with their undo steps, copies and radius gizmo.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "baselib/mapstream.h"
#include "engine/render/line_queue.h"
#include "game/objects/fire_object.h"
#include "game/objects/generic_object.h"
#include "game/objects/material.h"
#include "game/scene/escene.h"
#include "game/scene/record_versions.h"
#include "game/scene/scene_seams.h"
#include "net/net_string_registry.h"
#include "net/netarchive.h"
#include "particles/particle_effect.h"
#include "tests/particles/particles_test_support.h"
#include "tests/support/record_files.h"

namespace {

class FireRecordSession : public SceneGameSession {
 public:
  bool Exists() const override { return exists; }
  bool exists = true;
};

// An editor whose history keeps the steps; its gate can be closed.
class FireRecordEditor : public SceneEditor {
 public:
  bool Exists() const override { return exists; }
  // Separate from exists: an editor can be present and still refuse steps, and only some
  // operations ask this gate.
  bool RecordsUndo() const override { return gate; }
  void AddUndoStep(std::unique_ptr<UndoStep> step, bool clearRedo) override {
    (void)clearRedo;
    // The step passes into this list, which keeps it alive so that a test can call Undo and Redo
    // on it later.
    steps.push_back(std::move(step));
  }
  void OnFireObjectRead(Actor* fire) override { read.push_back(fire); }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const auto& step : steps) out.emplace_back(step->GetName().GetText());
    return out;
  }
  bool exists = false;
  bool gate = true;
  std::vector<std::unique_ptr<UndoStep>> steps;
  std::vector<Actor*> read;
};

// A running mission that lets every fire start.
class FireRecordMission : public SceneMission {
 public:
  bool Exists() const override { return true; }
};

// A person standing in as a fire object's owner.
class Person : public EGenericObject {
 public:
  Person() : EGenericObject(AK_PERSON) {}
};

// One emitter: births at 40 a second, at most 16 particles, half a second of life. With so short a
// life, a frozen effect dies out after few updates.
const char* const kFireRecordFlame =
    "<birthrate value=\"40\"/><maxparticles count=\"16\"/><lifetime time=\"0.5\" variation=\"0\"/>";

class FireRecords : public ptest::ParticleFixture, public testsupport::RecordFiles {
 protected:
  // The particle fixture comes first because it provides the folder the effect files go into. The
  // files are written before any fire object names them, and the class is registered before an
  // archive or a shadow needs to create one.
  void SetUp() override {
    ptest::ParticleFixture::SetUp();
    SetRecordFolder(root_);
    WriteEmitter("fire_small", ptest::EffectXml({kFireRecordFlame}));
    WriteEmitter("fire_large", ptest::EffectXml({kFireRecordFlame, kFireRecordFlame}));
    SetSceneGameSession(&session_);
    SetSceneEditor(&editor_);
    SetSceneMission(&mission_);
    EFireObject::RegisterClass();
    scene_ = std::make_unique<EScene>(false);
  }
  // Taken down roughly in reverse, with the scene first while its seams are still in place. The
  // string table is cleared here too, since derived tests install registries that live no longer
  // than the test.
  void TearDown() override {
    scene_.reset();
    SetSceneMission(nullptr);
    SetSceneEditor(nullptr);
    SetSceneGameSession(nullptr);
    SetNetStringTable(nullptr);
    ptest::ParticleFixture::TearDown();
  }

  // A fire object of "Standard" in the scene with two small slots and one large one.
  EFireObject* Fire() {
    auto* fire = new EFireObject(eng::Vec4{100.0f, -200.0f, 30.0f, 1.0f}, 40.0f, 150.0f, "Standard");
    scene_->AddActor(fire, false);
    fire->SetName(u"Kitchen");
    fire->AddSmallFireEffect("fire_small", {0, 0, 10, 1}, {0, 0, 0, 1});
    fire->AddSmallFireEffect("fire_small", {20, 0, 0, 1}, {90, 0, 0, 1});
    fire->AddLargeFireEffect("fire_large", {0, 5, 0, 1}, {0, 45, 0, 1});
    return fire;
  }

  // The archive form written to a file and read into a fresh fire object.
  std::unique_ptr<EFireObject> ArchiveRoundTrip(EFireObject& fire) {
    const std::string path = (root_ / "save.bin").string();
    {
      BLArchive out;
      EXPECT_TRUE(out.OpenWrite(path.c_str(), nullptr, 0, BLFM_WRITE));
      out.SetVersion(static_cast<int32_t>(RecordVersion::kSceneArchive));
      EXPECT_TRUE(fire.SerializeTo(out));
      EXPECT_TRUE(out.Close());
    }
    BLArchive in;
    EXPECT_TRUE(in.OpenRead(path.c_str(), nullptr, nullptr, BLFM_READ, false));
    in.SetVersion(static_cast<int32_t>(RecordVersion::kSceneArchive));
    auto copy = std::make_unique<EFireObject>();
    EXPECT_TRUE(copy->SerializeFrom(in));
    return copy;
  }

  FireRecordSession session_;
  FireRecordEditor editor_;
  FireRecordMission mission_;
  std::unique_ptr<EScene> scene_;
};

// ---------------------------------------------------------------------------------------------
// Map record

// Writes a record of an older version the way its program wrote it.
bool WriteLegacy(EFireObject& fire, BLFile* file, uint32_t version, const char* smallName, const char* largeName) {
  auto f = [&](float v) { return WriteStreamUInt32(file, std::bit_cast<uint32_t>(v)); };
  // The qualified call writes just the base class's part; the virtual one would append a complete
  // current fire record. The chain of && stops at the first write that fails.
  bool ok = fire.Actor::WriteToStream(file) && WriteStreamUInt32(file, version) &&
            WriteStreamVector(file, {1.0f, 2.0f, 3.0f}) && f(25.0f) && f(75.0f) &&
            WriteStreamString(file, BLString("Standard"));
  if (version >= 257) ok = ok && f(0.5f);
  if (version == 258 || version == 259) {
    ok = ok && WriteStreamString(file, BLString(smallName)) && WriteStreamVector(file, {1, 2, 3}) &&
         WriteStreamString(file, BLString(largeName)) && WriteStreamVector(file, {4, 5, 6});
    // Angles come after both effects and not beside their own, so the order of these writes is
    // part of the format.
    if (version == 259) ok = ok && WriteStreamVector(file, {10, 20, 30}) && WriteStreamVector(file, {40, 50, 60});
  }
  return ok;
}

TEST_F(FireRecords, Version260RoundTripIsByteIdentical) {
  EFireObject* fire = Fire();
  fire->mSmutShown = 0.4f;
  ASSERT_TRUE(Write(*fire, "fire.bin"));
  const std::string stored = FileBytes("fire.bin");

  // Switched on before the read, since the editor is told of an object at the moment it is read.
  editor_.exists = true;
  EFireObject copy;
  ASSERT_TRUE(Read(copy, "fire.bin"));
  EXPECT_EQ(copy.mPosition.x, 100.0f);
  EXPECT_EQ(copy.mInnerRadius, 40.0f);
  EXPECT_EQ(copy.mOuterRadius, 150.0f);
  ASSERT_NE(copy.mMaterial, nullptr);
  EXPECT_EQ(copy.mSmutShown, 0.4f);
  EXPECT_EQ(copy.mSmallFires.GetCount(), 2);
  EXPECT_EQ(copy.mLargeFires.GetCount(), 1);
  // The second small slot was given an angle of 90, so this also checks that the order of the
  // slots is kept.
  EXPECT_EQ(copy.mSmallFires.GetTail()->mValue->mAngles.x, 90.0f);
  EXPECT_EQ(copy.mSmallFires.GetTail()->mValue->mAngles.w, 1.0f);
  EXPECT_EQ(copy.GetBoxMin(), (eng::Vec3{60.0f, -240.0f, -10.0f}));
  // The editor lists what it read.
  ASSERT_EQ(editor_.read.size(), 1u);
  EXPECT_EQ(editor_.read[0], &copy);
  // Writing the copy again and comparing all bytes covers the fields that are not checked one by
  // one above.
  ASSERT_TRUE(Write(copy, "again.bin"));
  EXPECT_EQ(FileBytes("again.bin"), stored);
}

// Fields a version lacks must come out at their defaults: no smut for 256, no effects before 258,
// and angles of 0 for 258 although the same effect has an angle of 40 in 259.
TEST_F(FireRecords, OlderVersionsLoad) {
  struct Case {
    uint32_t version;
    const char* small;
    const char* large;
    float smut;
    int smallSlots;
    int largeSlots;
    float largeAngleX;
  };
  const Case cases[] = {
      {256, "", "", 0.0f, 0, 0, 0.0f},
      {257, "", "", 0.5f, 0, 0, 0.0f},
      {258, "", "fire_large", 0.5f, 0, 1, 0.0f},  // an empty name is no effect; 258 has no angles
      {258, "fire_small", "fire_large", 0.5f, 1, 1, 0.0f},
      {259, "fire_small", "", 0.5f, 1, 0, 0.0f},
      {259, "fire_small", "fire_large", 0.5f, 1, 1, 40.0f},
  };
  // Supplies only the actor's part of each record; everything after it comes from WriteLegacy.
  EFireObject writer;
  writer.SetName(u"Old");
  for (const Case& c : cases) {
    BLFile* file = BLFileSystem::Open(Name("old.bin").GetText(), BLFM_WRITE, false);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(WriteLegacy(writer, file, c.version, c.small, c.large));
    BLFileSystem::Close(file);
    EFireObject fire;
    ASSERT_TRUE(Read(fire, "old.bin")) << c.version;
    EXPECT_EQ(fire.mInnerRadius, 25.0f) << c.version;
    EXPECT_EQ(fire.mOuterRadius, 75.0f) << c.version;
    EXPECT_EQ(fire.mSmutShown, c.smut) << c.version;
    EXPECT_EQ(fire.mSmallFires.GetCount(), c.smallSlots) << c.version << c.small;
    EXPECT_EQ(fire.mLargeFires.GetCount(), c.largeSlots) << c.version << c.large;
    if (c.largeSlots == 1) {
      const FireEffectSlot& slot = *fire.mLargeFires.GetHead()->mValue;
      EXPECT_EQ(slot.mName, "fire_large");
      // The large effect's stored offset is (4, 5, 6). Only three numbers are in the record, so w
      // has to be filled in as 1 by the reader.
      EXPECT_EQ(slot.mOffset.x, 4.0f);
      EXPECT_EQ(slot.mOffset.w, 1.0f);
      EXPECT_EQ(slot.mAngles.x, c.largeAngleX) << c.version;
    }
  }
}

TEST_F(FireRecords, NewerCutShortAndHostileRecordsFail) {
  EFireObject* fire = Fire();
  ASSERT_TRUE(Write(*fire, "fire.bin"));
  const std::string stored = FileBytes("fire.bin");
  // The fire object's version word follows the actor's record.
  EFireObject probe;
  // Writing to a null file has to be answered with false.
  ASSERT_TRUE(probe.Actor::WriteToStream(nullptr) == false);
  BLFile* file = BLFileSystem::Open(Name("actor.bin").GetText(), BLFM_WRITE, false);
  ASSERT_TRUE(static_cast<Actor&>(*fire).Actor::WriteToStream(file));
  BLFileSystem::Close(file);
  // A fire record starts with the actor's record, so the length of that part alone is the position
  // of the version word.
  const size_t at = FileBytes("actor.bin").size();

  std::string newer = stored;
  // 261 is 0x0105 and is stored low byte first: 0x05, then 0x01. The upper two bytes are already
  // zero from version 260.
  newer[at] = static_cast<char>(261 & 0xFF);
  newer[at + 1] = static_cast<char>(261 >> 8);
  Store("newer.bin", newer);
  EFireObject a;
  EXPECT_FALSE(Read(a, "newer.bin"));
  EXPECT_TRUE(console.Printed("Invalid fire-object version"));

  // Cut anywhere after the version: refused, nothing kept.
  for (size_t cut : {at + 4, at + 10, at + 30, stored.size() - 1}) {
    Store("cut.bin", stored.substr(0, cut));
    EFireObject b;
    EXPECT_FALSE(Read(b, "cut.bin")) << cut;
    EXPECT_EQ(b.mSmallFires.GetCount(), 0) << cut;
    EXPECT_EQ(b.mInnerRadius, 50.0f) << cut;
  }
  // A huge slot count and a radius that is no number.
  const size_t smallCount = at + 4 + 12 + 8 + 4 + 9 + 4;  // version, position, radii, "Standard", smut
  std::string huge = stored;
  // Four bytes of 0x7F make a count of over two billion slots. The reader has to refuse it instead
  // of trying to make room for them.
  for (int k = 0; k < 4; ++k) huge[smallCount + static_cast<size_t>(k)] = static_cast<char>(0x7F);
  Store("huge.bin", huge);
  EFireObject c;
  EXPECT_FALSE(Read(c, "huge.bin"));
  std::string nan = stored;
  const uint32_t bits = std::bit_cast<uint32_t>(std::numeric_limits<float>::quiet_NaN());
  // Offset 16 is past the version (4 bytes) and the position (12 bytes), which makes it the inner
  // radius, again stored low byte first.
  for (int k = 0; k < 4; ++k) nan[at + 16 + static_cast<size_t>(k)] = static_cast<char>(bits >> (8 * k));
  Store("nan.bin", nan);
  EFireObject d;
  EXPECT_FALSE(Read(d, "nan.bin"));
  EXPECT_EQ(d.mInnerRadius, 50.0f);
}

// ---------------------------------------------------------------------------------------------
// Typed archive

TEST_F(FireRecords, ArchiveRoundTripKeepsInstancesAndState) {
  EFireObject* fire = Fire();
  fire->Ignite();
  ASSERT_TRUE(fire->IsBurning());
  // Lets the emitters run, so that there are living particles to store and the later comparison of
  // counts means something.
  for (int k = 0; k < 10; ++k) manager->Update();
  fire->mTemperature = 120.0f;
  fire->mEnergy = 0.75f;
  // The two smut values differ on purpose: a reader that derived one from the other could not
  // return both 0.31 and 0.3.
  fire->mSmut = 0.31f;
  fire->mSmutShown = 0.3f;
  fire->mFireChildId = 4;
  fire->mEventId = 9;
  fire->mSmutTextureName = "black.dds";
  const int live = fire->CountParticles();
  ASSERT_GT(live, 0);

  std::unique_ptr<EFireObject> copy = ArchiveRoundTrip(*fire);
  EXPECT_EQ(copy->mTemperature, 120.0f);
  EXPECT_EQ(copy->mEnergy, 0.75f);
  EXPECT_TRUE(copy->mBurning);
  // Both the exact level and the level shown are kept as stored: a loaded fire blackens on
  // from where the saved one stood.
  EXPECT_EQ(copy->mSmut, 0.31f);
  EXPECT_EQ(copy->mSmutShown, 0.3f);
  EXPECT_EQ(copy->mFireChildId, 4);
  EXPECT_EQ(copy->mEventId, 9);
  EXPECT_EQ(copy->mSmallFireState, EFireObject::kEffectsRunning);
  ASSERT_EQ(copy->mSmallFires.GetCount(), 2);
  EXPECT_NE(copy->mSmallFires.GetHead()->mValue->mInstance, nullptr);
  // Equal counts show that the archive carries the particles themselves and does not just restart
  // the effects.
  EXPECT_EQ(copy->CountParticles(), live);
  // The copy was never added to the scene; reading a burning object is enough to put it on the
  // list, or no turn would carry its fire on.
  EXPECT_TRUE(copy->mListed);
  EXPECT_TRUE(scene_->IsActiveFireObject(copy.get()));
}

// An active fire object whose box was never measured (empty) keeps it empty, and one with a box
// keeps that box, whatever its place and radius would measure now.
TEST_F(FireRecords, ArchiveRoundTripKeepsTheStoredBox) {
  EFireObject* fire = Fire();
  fire->mActive = true;
  fire->ClearBox();
  ASSERT_TRUE(fire->IsBoxEmpty());
  std::unique_ptr<EFireObject> copy = ArchiveRoundTrip(*fire);
  EXPECT_TRUE(copy->IsBoxEmpty());

  // This box is nowhere near what place and radius would give, (60, -240, -10) to (140, -160, 70),
  // so a reader that measured afresh would be noticed.
  fire->SetBox({1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 6.0f});
  copy = ArchiveRoundTrip(*fire);
  EXPECT_FALSE(copy->IsBoxEmpty());
  EXPECT_EQ(copy->GetBoxMin().x, 1.0f);
  EXPECT_EQ(copy->GetBoxMax().z, 6.0f);
}

TEST_F(FireRecords, StoredFadingStateRestoresFrozenInstancesThatDieOut) {
  EFireObject* fire = Fire();
  fire->Ignite();
  for (int k = 0; k < 10; ++k) manager->Update();
  // The first call freezes the instances and sets the fading state. Later calls release them once
  // their particles are gone, so it has to be called again in every turn.
  fire->FadeOutSmallFire();
  ASSERT_EQ(fire->mSmallFireState, EFireObject::kEffectsFading);

  std::unique_ptr<EFireObject> copy = ArchiveRoundTrip(*fire);
  ASSERT_EQ(copy->mSmallFireState, EFireObject::kEffectsFading);
  for (auto* node = copy->mSmallFires.GetHead(); node != nullptr; node = node->GetNext()) {
    ASSERT_NE(node->mValue->mInstance, nullptr);
    // Restored frozen: a running instance would keep giving birth to particles, and the fade would
    // not come to an end.
    EXPECT_TRUE(node->mValue->mInstance->IsFrozen());
  }
  // The flames die out and the instances go at a later turn.
  const int before = manager->GetLiveCount();
  // Particles live for half a second, so the fade ends well before 200 rounds; the limit only
  // prevents an endless loop.
  for (int k = 0; k < 200 && copy->mSmallFireState != EFireObject::kEffectsNone; ++k) {
    manager->Update();
    copy->FadeOutSmallFire();
  }
  EXPECT_EQ(copy->mSmallFireState, EFireObject::kEffectsNone);
  EXPECT_EQ(copy->mSmallFires.GetHead()->mValue->mInstance, nullptr);
  // Two fewer, because only the copy's two small instances are released. The original is fading as
  // well, but nothing calls its fade here, so its instances stay.
  EXPECT_EQ(manager->GetLiveCount(), before - 2);
}

// A shadow is the record of what was last sent, against which a delta is worked out. It therefore
// copies state such as the burning flag and the material, but must neither draw flames nor take a
// turn in the list.
TEST_F(FireRecords, ShadowCloneHasNoInstancesAndIsNotListed) {
  EFireObject* fire = Fire();
  fire->Ignite();
  ASSERT_TRUE(fire->mListed);
  const int live = manager->GetLiveCount();
  scene_->CreateNetShadow(fire);
  auto* shadow = static_cast<EFireObject*>(fire->mNetShadow);
  ASSERT_NE(shadow, nullptr);
  EXPECT_TRUE(shadow->IsNetShadow());
  EXPECT_FALSE(shadow->mListed);
  EXPECT_FALSE(scene_->IsActiveFireObject(shadow));
  ASSERT_EQ(shadow->mSmallFires.GetCount(), 2);
  for (auto* node = shadow->mSmallFires.GetHead(); node != nullptr; node = node->GetNext())
    EXPECT_EQ(node->mValue->mInstance, nullptr);
  // The live count covers instances the shadow might have made and lost track of, which the null
  // pointers alone would not reveal.
  EXPECT_EQ(manager->GetLiveCount(), live);
  EXPECT_TRUE(shadow->mBurning);
  EXPECT_EQ(shadow->mMaterial, fire->mMaterial);
}

TEST_F(FireRecords, DamagedArchiveFailsAndReleasesWhatItMade) {
  EFireObject* fire = Fire();
  fire->Ignite();
  for (int k = 0; k < 5; ++k) manager->Update();
  const std::string path = (root_ / "save.bin").string();
  {
    BLArchive out;
    ASSERT_TRUE(out.OpenWrite(path.c_str(), nullptr, 0, BLFM_WRITE));
    ASSERT_TRUE(fire->SerializeTo(out));
    ASSERT_TRUE(out.Close());
  }
  const std::string whole = FileBytes("save.bin");
  const int live = manager->GetLiveCount();
  // The cuts remove one byte, six bytes and half of the file, so that the failure comes at
  // different stages of the read.
  for (size_t cut : {whole.size() - 1, whole.size() - 6, whole.size() / 2}) {
    Store("save.bin", whole.substr(0, cut));
    BLArchive in;
    ASSERT_TRUE(in.OpenRead(path.c_str(), nullptr, nullptr, BLFM_READ, false));
    EFireObject copy;
    EXPECT_FALSE(copy.SerializeFrom(in)) << cut;
    EXPECT_EQ(copy.mSmallFires.GetCount(), 0) << cut;
    // Instances created before the failure must be given back, otherwise every damaged save would
    // leave effects running without an owner.
    EXPECT_EQ(manager->GetLiveCount(), live) << cut;
  }
}

// ---------------------------------------------------------------------------------------------
// Network delta

class FireDelta : public FireRecords {
 protected:
  // The shadow is taken right after the fire is built, so both start out equal and a delta
  // contains nothing but what a test changes afterwards.
  void SetUp() override {
    FireRecords::SetUp();
    SetNetStringTable(&strings_);
    fire_ = Fire();
    scene_->CreateNetShadow(fire_);
    shadow_ = static_cast<EFireObject*>(fire_->mNetShadow);
    ASSERT_NE(shadow_, nullptr);
  }
  // Writes a delta; answers whether the temperature went out.
  bool SendsTemperature(float before, float now) {
    shadow_->mTemperature = before;
    fire_->mTemperature = now;
    BLNetArchive out;
    fire_->WriteDelta(out, DM_WRITE);
    return shadow_->mTemperature == now && before != now;
  }

  NetStringRegistry strings_;
  EFireObject* fire_ = nullptr;
  EFireObject* shadow_ = nullptr;
};

TEST_F(FireDelta, BurningTemperatureGoesOutWhenItCrossesAThreshold) {
  fire_->mBurning = shadow_->mBurning = true;
  EXPECT_TRUE(SendsTemperature(170.0f, 185.0f));  // crossed 180 = 0.9 × 200
  // Both values lie above 180 and below the maximum of 200, so no threshold is crossed and the
  // change is held back. The shadow keeps 185.
  EXPECT_FALSE(SendsTemperature(185.0f, 195.0f));
  EXPECT_TRUE(SendsTemperature(195.0f, 200.0f));  // reached maxtemp
  EXPECT_TRUE(SendsTemperature(10.0f, -5.0f));    // fell below 0
  EXPECT_TRUE(SendsTemperature(185.0f, 170.0f));  // back below 180
}

TEST_F(FireDelta, ColdTemperatureGoesOutAtAThirdAndTwoThirdsOfCombustion) {
  // With a combustion point of 1000, the thresholds lie at about 333 and 667. The material is
  // shared, so the change holds for the shadow as well.
  fire_->mMaterial->mCombustion = 1000.0f;
  struct Case {
    float before;
    float now;
    bool sent;
  };
  // 300 to 340 crosses 333 and 650 to 670 crosses 667, in either direction. 340 to 650 is the
  // larger step but stays between the two, and 0 to 320 stays below both, so neither goes out.
  const Case cases[] = {{300, 340, true}, {340, 300, true}, {650, 670, true},
                        {670, 650, true}, {340, 650, false}, {0, 320, false}};
  for (const Case& c : cases) EXPECT_EQ(SendsTemperature(c.before, c.now), c.sent) << c.before << " " << c.now;
  // A person's cold fire object never sends it.
  Person person;
  fire_->mOwner = &person;
  for (const Case& c : cases) EXPECT_FALSE(SendsTemperature(c.before, c.now)) << c.before << " " << c.now;
  // The person is local to this test while the fire lives on until TearDown, so the pointer must
  // not stay behind.
  fire_->mOwner = nullptr;
}

TEST_F(FireDelta, AskingAnswersUrgentForEnergyBurningActiveAndMaterial) {
  BLNetArchive ask;
  // Asking compares with the shadow and answers without writing or updating anything: 0 for no
  // change, 2 for an urgent one.
  EXPECT_EQ(fire_->WriteDelta(ask, DM_ASK), 0);
  shadow_->mEnergy = 0.01f;
  // The difference is only 0.01, but reaching zero energy counts as urgent.
  fire_->mEnergy = 0.0f;
  EXPECT_EQ(fire_->WriteDelta(ask, DM_ASK), 2);
  // Back to the shadow's value, so that the next answer is due to mActive alone. Each change below
  // is likewise undone before the following one.
  fire_->mEnergy = 0.01f;
  fire_->mActive = false;
  EXPECT_EQ(fire_->WriteDelta(ask, DM_ASK), 2);
  fire_->mActive = true;
  fire_->mMaterial = nullptr;
  EXPECT_EQ(fire_->WriteDelta(ask, DM_ASK), 2);
  // Finds the material again by its name, which restores the equality with the shadow.
  fire_->ResolveMaterial();
  EXPECT_EQ(fire_->WriteDelta(ask, DM_ASK), 0);
  // After five questions the archive is still empty, which confirms that asking writes no bits.
  EXPECT_EQ(ask.GetStream().GetBitLength(), 0u);
}

TEST_F(FireDelta, ReceiverTakesTheChangesAndSmutNeedsAMesh) {
  EFireObject* mirror = new EFireObject(eng::Vec4{0, 0, 0, 1}, 40.0f, 150.0f, "Nothing");
  scene_->AddActor(mirror, false);
  // The unknown material fell back to "Standard" when the object was built. Overwriting the name
  // makes it visible whether the delta really brings the material's name.
  mirror->mMaterialName = "Other";
  NetStringRegistry receiver;

  fire_->mBurning = true;
  fire_->mMaterial->mCombustion = 1000.0f;
  // The shadow stands at 0, so for a burning fire 190 crosses the threshold of 180 and goes out.
  fire_->mTemperature = 190.0f;
  fire_->mEnergy = 0.0f;
  fire_->mActive = false;
  fire_->mSmutShown = 0.5f;  // no mesh: not sent
  fire_->SetName(u"Kitchen");
  // Makes the material differ from the shadow's, which forces its name into the delta.
  shadow_->mMaterial = nullptr;
  BLNetArchive out;
  EXPECT_EQ(fire_->WriteDelta(out, DM_WRITE), 1);
  // Since the smut level was not sent, the shadow must not claim that it was; otherwise the change
  // would be lost for later deltas.
  EXPECT_EQ(shadow_->mSmutShown, 0.0f);
  BLNetArchive in(out.GetStream());
  // The receiver has its own table, empty at first, as on another machine. It learns strings from
  // the delta in the order they arrive: the object's name gets 0 and the material's name 1.
  SetNetStringTable(&receiver);
  ASSERT_TRUE(mirror->ReadDelta(in));
  EXPECT_EQ(mirror->mTemperature, 190.0f);
  EXPECT_EQ(mirror->mEnergy, 0.0f);
  EXPECT_TRUE(mirror->mBurning);
  // A mirror that learns it is burning joins the list, so that its turns can run the effects.
  EXPECT_TRUE(mirror->mListed);
  EXPECT_FALSE(mirror->mActive);
  EXPECT_EQ(mirror->mSmutShown, 0.0f);
  EXPECT_TRUE(mirror->GetWideName() == u"Kitchen");
  // The name and the material went in full: nothing changed since, so the next delta is empty.
  EXPECT_EQ(receiver.Find("Kitchen"), 0);
  EXPECT_EQ(receiver.Find("Standard"), 1);
  EXPECT_EQ(mirror->mMaterialName, "Standard");
  BLNetArchive ask;
  EXPECT_EQ(fire_->WriteDelta(ask, DM_ASK), 0);
}

TEST_F(FireDelta, HostileDeltasFailAndChangeNothing) {
  // With a combustion point of 10000 the first threshold is about 3333, so going from 0 to 5000
  // puts the temperature into the delta.
  fire_->mTemperature = 5000.0f;
  fire_->mEnergy = 0.0f;
  BLNetArchive out;
  fire_->WriteDelta(out, DM_WRITE);
  const uint32_t length = out.GetStream().GetBitLength();
  EFireObject mirror;
  // Cut after a few bits: the read fails and the fields stay.
  for (uint32_t bits : {3u, 10u, 40u, length - 1}) {
    NetBitStream cut;
    cut.AppendStream(out.GetStream(), bits);
    BLNetArchive in(cut);
    // A new table for each round, so that strings taken in by one cut delta cannot help the next.
    NetStringRegistry receiver;
    SetNetStringTable(&receiver);
    EXPECT_FALSE(mirror.ReadDelta(in)) << bits;
    EXPECT_EQ(mirror.mTemperature, 0.0f) << bits;
    EXPECT_EQ(mirror.mEnergy, 1.0f) << bits;
  }
  // A temperature that is no number.
  BLNetArchive nan;
  // A delta built by hand: three flags for unchanged fields, then a set flag with an infinite
  // temperature, then five more unset flags. The stream is complete, so the refusal must come from
  // the value itself.
  nan.WriteBool(false);
  nan.WriteBool(false);
  nan.WriteBool(false);
  nan.WriteBool(true);
  nan.WriteFloat(std::numeric_limits<float>::infinity());
  for (int k = 0; k < 5; ++k) nan.WriteBool(false);
  BLNetArchive in(nan.GetStream());
  EXPECT_FALSE(mirror.ReadDelta(in));
  EXPECT_EQ(mirror.mTemperature, 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Editing

TEST_F(FireRecords, RadiiStayOrdered) {
  EFireObject* fire = Fire();
  fire->SetInnerRadius(-5.0f);
  EXPECT_EQ(fire->mInnerRadius, 0.0f);
  fire->SetInnerRadius(500.0f);
  // The inner radius is capped by the outer one, 500 becoming 150. The other way round, an outer
  // radius of 10 is raised to the inner 60 below.
  EXPECT_EQ(fire->mInnerRadius, 150.0f);
  fire->SetInnerRadius(60.0f);
  fire->SetOuterRadius(10.0f);
  EXPECT_EQ(fire->mOuterRadius, 60.0f);
  // The box follows the inner radius of 60: (100, -200, 30) plus 60 on each axis.
  EXPECT_EQ(fire->GetBoxMax(), (eng::Vec3{160.0f, -140.0f, 90.0f}));
}

// Radii a stored record may bring in any order (a hand-edited map, a damaged savegame) are
// ordered as the editor keeps them, and a fire object without an outer radius heats only what it
// stands in: the fall-off divides by the outer radius and must never give NaN heat.
TEST_F(FireRecords, StoredRadiiAreOrderedAndAZeroOuterRadiusHeatsNoNumberless) {
  const struct {
    const char* name;
    float inner, outer;
    float wantInner, wantOuter;
  } cases[] = {
      {"zero radii", 0.0f, 0.0f, 0.0f, 0.0f},
      {"negative inner", -5.0f, 0.0f, 0.0f, 0.0f},
      {"outer inside inner", 30.0f, 10.0f, 30.0f, 30.0f},
      {"ordered", 20.0f, 80.0f, 20.0f, 80.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EFireObject* fire = Fire();
    // Written to the fields directly, because the setters would put the radii in order before they
    // are stored.
    fire->mInnerRadius = c.inner;
    fire->mOuterRadius = c.outer;
    ASSERT_TRUE(Write(*fire, "radii.bin"));
    EFireObject fromMap;
    ASSERT_TRUE(Read(fromMap, "radii.bin"));
    std::unique_ptr<EFireObject> fromArchive = ArchiveRoundTrip(*fire);
    for (const EFireObject* read : {&fromMap, fromArchive.get()}) {
      EXPECT_EQ(read->mInnerRadius, c.wantInner);
      // For the pair 30 and 10 the outer radius is the one that gives way and becomes 30; the
      // inner radius keeps its value.
      EXPECT_EQ(read->mOuterRadius, c.wantOuter);
      // The same spot and a neighbour 10 units away: a number between 0 and 1 each.
      for (const float x : {0.0f, 10.0f}) {
        // The neighbour has no radii of its own, so the result rests on the radii that were read.
        // At x = 0 the distance is zero too, which together with an outer radius of zero is the
        // case most likely to divide zero by zero.
        EFireObject other(eng::Vec4{100.0f + x, -200.0f, 30.0f, 1.0f}, 0.0f, 0.0f, "Standard");
        const float f = read->FallOff(other);
        EXPECT_TRUE(std::isfinite(f)) << x;
        EXPECT_LE(f, 1.0f) << x;
      }
    }
  }
}

TEST_F(FireRecords, AnInactiveFireObjectInAGameIgnoresSetTransform) {
  EFireObject* fire = Fire();
  fire->mActive = false;
  eng::Mat3 turned = eng::EulerToMatrix({90.0f, 0.0f, 0.0f});
  fire->SetTransform({0, 0, 0, 1}, turned);
  EXPECT_EQ(fire->mPosition.x, 100.0f);
  // The first element of the unturned rotation is 1, and a turn by 90 degrees would have made it
  // about 0.
  EXPECT_EQ(fire->mRotation.m[0], 1.0f);
  fire->mActive = true;
  // Starts the instances without lighting the fire, so that there is something for SetTransform to
  // place.
  fire->StartSmallFire();
  fire->SetTransform({0, 0, 0, 1}, turned);
  EXPECT_EQ(fire->mPosition.x, 0.0f);
  // The running instances are placed by the new rotation: offset (20, 0, 0) turned to +y.
  const ParticleEffect* second = fire->mSmallFires.GetTail()->mValue->mInstance;
  ASSERT_NE(second, nullptr);
  EXPECT_NEAR(second->GetPosition().y, 20.0f, 1e-4f);
  // Move leaves them where they are.
  fire->Move({50, 0, 0, 0});
  EXPECT_EQ(fire->mPosition.x, 50.0f);
  // Still at 0 and not 50: unlike SetTransform, Move changes only the object's own position.
  EXPECT_NEAR(second->GetPosition().x, 0.0f, 1e-4f);
}

TEST_F(FireRecords, StepsAreLabelledAndRespectTheGate) {
  EXPECT_EQ(FireObjectUndoStep::MakeLabel(nullptr), "Edit Fire-Object");
  EXPECT_STREQ(FireObjectUndoStep::MakeLabel("Move").GetText(), "Edit Fire-Object: Move");
  EFireObject* fire = Fire();
  // No editor: no steps.
  fire->Move({1, 0, 0, 0});
  EXPECT_TRUE(editor_.steps.empty());
  editor_.exists = true;
  session_.exists = false;
  // A step is recorded although the fire already has this material.
  fire->SetMaterial("Standard");
  fire->SetTransform({0, 0, 0, 1}, eng::Mat3{});
  fire->SetInnerRadius(10.0f);
  fire->SetOuterRadius(100.0f);
  fire->Move({1, 0, 0, 0});
  fire->MoveToFloor();
  fire->MoveCenterToFloor();
  fire->SetDefaultSize();
  // The names also fix the number of steps: one per operation, in the order of the calls, even
  // where an operation changes several values at once.
  EXPECT_EQ(editor_.Names(), (std::vector<std::string>{
                                 "Edit Fire-Object: Material", "Edit Fire-Object: Position",
                                 "Edit Fire-Object: Inner-Radius", "Edit Fire-Object: Outer-Radius",
                                 "Edit Fire-Object: Move", "Edit Fire-Object: Move To Floor",
                                 "Edit Fire-Object: Move Center To Floor", "Edit Fire-Object: Default Size"}));
  EXPECT_EQ(fire->mOuterRadius, 20.0f);
  EXPECT_EQ(editor_.steps[0]->GetSize(), 68);
  // A closed gate: only the editor-only operations record.
  editor_.steps.clear();
  editor_.gate = false;
  // Move asks the gate and leaves no step, while SetDefaultSize records one regardless.
  fire->Move({1, 0, 0, 0});
  fire->SetDefaultSize();
  EXPECT_EQ(editor_.Names(), (std::vector<std::string>{"Edit Fire-Object: Default Size"}));
}

TEST_F(FireRecords, UndoAndRedoExchangeOnlyPlacementRadiiAndMaterial) {
  editor_.exists = true;
  session_.exists = false;
  EFireObject* fire = Fire();
  Person owner;
  fire->Move({10, 0, 0, 0});
  fire->SetOuterRadius(300.0f);
  ASSERT_EQ(editor_.steps.size(), 2u);
  // Changed after the steps were recorded. A step that put back the whole object would wipe out
  // these three values.
  fire->mOwner = &owner;
  fire->mEnergy = 0.4f;
  fire->mSmut = 0.7f;
  // Undo the radius, then the move.
  ASSERT_TRUE(editor_.steps[1]->Undo());
  EXPECT_EQ(fire->mOuterRadius, 150.0f);
  ASSERT_TRUE(editor_.steps[0]->Undo());
  EXPECT_EQ(fire->mPosition.x, 100.0f);
  EXPECT_EQ(fire->mOwner, &owner);
  EXPECT_EQ(fire->mEnergy, 0.4f);
  EXPECT_EQ(fire->mSmut, 0.7f);
  EXPECT_EQ(fire->mSmallFires.GetCount(), 2);
  // Redo brings them back.
  ASSERT_TRUE(editor_.steps[0]->Redo());
  ASSERT_TRUE(editor_.steps[1]->Redo());
  EXPECT_EQ(fire->mPosition.x, 110.0f);
  EXPECT_EQ(fire->mOuterRadius, 300.0f);
  ASSERT_NE(fire->mGizmo, nullptr);
  // The gizmo keeps radii of its own, so a step that restores the radius has to update it too.
  EXPECT_EQ(fire->mGizmo->GetOuterRadius(), 300.0f);
}

// A copy takes over what the object is, such as place, material, slots and smut grid, and starts
// afresh in what it is doing: temperature 0, full energy, no flames.
TEST_F(FireRecords, CopiesAreColdWithTheirOwnGridAndNoInstances) {
  EFireObject* fire = Fire();
  // Six points for a grid of 3 by 2. The mark sits in the last one, so a copy that came out too
  // short would be noticed.
  std::vector<SmutGridPoint> grid(6);
  grid[5].u = 7.0f;
  fire->SetSmutGrid(grid.data(), 3, 2);
  fire->Ignite();
  fire->mTemperature = 150.0f;
  fire->mEnergy = 0.5f;
  fire->mFireChildId = 3;

  auto* copy = new EFireObject(*fire);
  scene_->AddActor(copy, false);
  EXPECT_EQ(copy->mPosition.y, -200.0f);
  EXPECT_EQ(copy->mTemperature, 0.0f);
  EXPECT_EQ(copy->mEnergy, 1.0f);
  EXPECT_FALSE(copy->mBurning);
  // The copy is listed even though it is cold and not burning.
  EXPECT_TRUE(copy->mListed);
  EXPECT_EQ(copy->mFireChildId, 3);
  EXPECT_EQ(copy->mSmallFires.GetCount(), 2);
  EXPECT_EQ(copy->mSmallFires.GetHead()->mValue->mInstance, nullptr);
  EXPECT_EQ(copy->mSmallFireState, EFireObject::kEffectsNone);
  ASSERT_NE(copy->mSmutGrid, grid.data());
  EXPECT_EQ(copy->mSmutGrid[5].u, 7.0f);
  grid.clear();  // the copy's grid is its own
  EXPECT_EQ(copy->mSmutGrid[5].u, 7.0f);

  EFireObject target;
  target.CopyFrom(*copy);
  EXPECT_EQ(target.mMaterial, copy->mMaterial);
  EXPECT_EQ(target.mSmallFires.GetCount(), 2);
  EXPECT_EQ(target.mSmutGridWidth, 3);
  // No editor exists here, and the gizmo and the shown flag are not carried over by CopyFrom in
  // any case.
  EXPECT_EQ(target.mGizmo, nullptr);
  EXPECT_FALSE(target.mShown);
}

TEST_F(FireRecords, TheGizmoFollowsTheRadiiInTheEditor) {
  // Set before the fire is built, because the gizmo is made while the object is being set up in an
  // editor.
  editor_.exists = true;
  session_.exists = false;
  EFireObject* fire = Fire();
  ASSERT_NE(fire->mGizmo, nullptr);
  EXPECT_EQ(fire->mGizmo->GetSegments(), 10);
  fire->SetInnerRadius(30.0f);
  EXPECT_EQ(fire->mGizmo->GetInnerRadius(), 30.0f);
  EXPECT_EQ(fire->mGizmo->GetCenter().x, 100.0f);
  fire->SetGizmoVisible(false);
  // Hiding removes the gizmo altogether, so pointers to it must not be kept across this call;
  // showing it again makes a new one.
  EXPECT_EQ(fire->mGizmo, nullptr);
  fire->SetGizmoVisible(true);
  ASSERT_NE(fire->mGizmo, nullptr);
  // The fire-object tool's drawing: 3 + 20 + 20 + 3 lines and the gizmo's 10.
  eng::GetLineQueue().Clear();
  fire->DrawDebug();
  EXPECT_EQ(eng::GetLineQueue().GetLines().size(), 56u);
  eng::GetLineQueue().Clear();
  // The editor's frame: option bit 1 hides every gizmo.
  FireFrameDriver driver;
  editor_.exists = true;
  // Derives from the recording editor only to answer with the option bit. It has its own exists
  // flag, which starts as false and has to be set.
  struct Options : FireRecordEditor {
    uint32_t GetOptionBits() const override { return EFireObject::kHideGizmosOption; }
  };
  Options options;
  options.exists = true;
  SetSceneEditor(&options);
  driver.Update(*scene_, 0.1f);
  // The driver applies the option on every frame: the gizmo goes while the bit is set and comes
  // back with the first frame without it.
  EXPECT_EQ(fire->mGizmo, nullptr);
  // `options` is local, so the fixture's editor is put back before it goes out of scope.
  SetSceneEditor(&editor_);
  driver.Update(*scene_, 0.1f);
  EXPECT_NE(fire->mGizmo, nullptr);
  eng::GetLineQueue().Clear();
}

}  // namespace
