// Small services of a game object over a scene with a fake session and event queue: footprints
// and skid marks on track ground, attached sounds mirrored to peers, shader sets on the entity
// and its child parts, and the particle-effect control of particle objects with its events.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "engine/render/shader_set.h"
#include "engine/render/technique.h"
#include "game/actors/ground_spot.h"
#include "game/objects/child_part.h"
#include "game/objects/generic_object_shaders.h"
#include "game/objects/object_sounds.h"
#include "game/objects/prototype.h"
#include "game/scene/scene_cvars.h"
#include "game/scene/scene_grid.h"
#include "particles/effect_desc.h"
#include "particles/effect_template.h"
#include "particles/game_entities.h"
#include "particles/particle_effect.h"
#include "particles/particle_layer.h"
#include "particles/particle_manager.h"
#include "tests/game/scene/scene_test_support.h"

namespace {

using scenetest::FakeObject;

// A box model 40 deep (y from -20 to 20) with two surfaces.
std::shared_ptr<eng::Model> BoxModel() {
  // The three corners span x -50 to 50, y -20 to 20 and z 0 to 30. The tracks test relies on the y
  // range: half of 40 is the print half width of 20 it expects.
  auto model = std::make_shared<eng::Model>();
  eng::MeshData mesh;
  for (const eng::Vec3& p : {eng::Vec3{-50, -20, 0}, eng::Vec3{50, -20, 0}, eng::Vec3{50, 20, 30}}) {
    eng::Vertex v;
    v.position = p;
    mesh.vertices.push_back(v);
  }
  mesh.indices = {0, 1, 2};
  mesh.subMeshes.push_back(eng::SubMesh{0, 3, 0});
  // The mesh is copied into the model on the next line, so its bounds must be ready before that;
  // the model's bounds are then updated once the mesh is in place.
  mesh.ComputeBounds();
  model->GetMeshes().push_back(mesh);
  // Two materials although there is a single triangle: the technique test asks for surfaces 0 and
  // 1.
  model->GetMaterials().resize(2);
  model->UpdateBounds();
  return model;
}

// A walker that may be a crow.
class Walker : public FakeObject {
 public:
  Walker(uint32_t kind, int32_t id) : FakeObject(kind, nullptr, id) {
    entity.SetModel(BoxModel());
    // Points into this object's own member, so a Walker must not outlive or share that entity
    // through the base pointer.
    mEntity = &entity;
  }
  // Members are destroyed before the base class destructor runs, so without this the base would be
  // left with a pointer to a dead entity.
  ~Walker() override { mEntity = nullptr; }
  bool IsTracklessAnimal() const override { return bird; }
  // Steps to the point, as the motion update does, and reports it.
  void StepTo(const eng::Vec3& p, const eng::Vec3& direction) {
    // The position is set first, so the object already stands at the new point when the tracks are
    // updated. The direction goes in with w = 0 and the point with w = 1.
    mPosition = p;
    UpdateTracks({direction.x, direction.y, direction.z, 0.0f}, {p.x, p.y, p.z, 1.0f});
  }
  eng::ModelEntity entity;
  bool bird = false;
};

class ObjectServicesTest : public scenetest::SceneFixture {
 protected:
  void SetUp() override {
    // The base set-up comes first because MarkTrackGround writes to the grid of the scene it
    // provides.
    SceneFixture::SetUp();
    zq_footprints.SetBool(true);
    // The prints are expected to carry this value as their duration.
    zq_footprinttime.SetFloat(10.0f);
    MarkTrackGround(true);
  }
  void TearDown() override {
    // The switch is a global that outlives the fixture, and one test turns it off, so it is put
    // back on for whatever runs next.
    zq_footprints.SetBool(true);
    SceneFixture::TearDown();
  }
  // Sets or clears the footprint bit on every grid vertex and leaves the other marks of the vertex
  // alone.
  void MarkTrackGround(bool on) {
    for (int j = 0; j < SceneGrid::kVertexWidth; ++j)
      for (int i = 0; i < SceneGrid::kVertexWidth; ++i) {
        uint8_t& marks = scene_->mGrid.GetVertex(i, j).marks;
        marks = on ? static_cast<uint8_t>(marks | GV_FOOTPRINT) : static_cast<uint8_t>(marks & ~GV_FOOTPRINT);
      }
  }
  // Copies the pointers from head to tail, which is oldest first: the tests find the earlier print
  // at index 0. The marks themselves stay in the scene's list.
  std::vector<TrackMark*> Prints() const {
    std::vector<TrackMark*> out;
    for (auto* node = scene_->mPrints.GetHead(); node != nullptr; node = node->GetNext()) out.push_back(node->mValue);
    return out;
  }
};

// ---- tracks ----

TEST_F(ObjectServicesTest, PersonsLeaveAPrintEvery128UnitsOnAlternatingFeet) {
  Walker person(AK_PERSON, 7);
  // The track position is the point distances are measured from. With it at the origin, the
  // walker's x is the distance covered.
  person.mShadowEntityPosition = {0, 0, 0, 1};
  for (float x : {64.0f, 127.9f}) person.StepTo({x, 0, 0}, {1, 0, 0});
  EXPECT_TRUE(Prints().empty()) << "no print before 128 units";
  person.StepTo({128.0f, 0, 0}, {1, 0, 0});
  // Steps of one unit reach 256 exactly, where the second print falls due. A third would need 384,
  // so walking on to 300 adds nothing.
  for (float x = 129.0f; x <= 300.0f; x += 1.0f) person.StepTo({x, 0, 0}, {1, 0, 0});
  const std::vector<TrackMark*> prints = Prints();
  ASSERT_EQ(prints.size(), 2u);
  EXPECT_NE(prints[0]->mSecondHalf, prints[1]->mSecondHalf);
  // A print reaches 64 units to each side of the point that triggered it: 64 to 192 for the first,
  // 192 to 320 for the second.
  EXPECT_FLOAT_EQ(prints[0]->mStart.x, 128.0f - 64.0f);
  EXPECT_FLOAT_EQ(prints[0]->mEnd.x, 128.0f + 64.0f);
  EXPECT_FLOAT_EQ(prints[1]->mStart.x, 256.0f - 64.0f);
  EXPECT_FLOAT_EQ(prints[0]->mHalfWidth, 20.0f);  // half the model's depth
  EXPECT_EQ(std::string(prints[0]->mTexture.GetText()), "footsteps.dds");
  EXPECT_FLOAT_EQ(prints[0]->mDuration, 10.0f);
  // The track position moves when a print is laid, not with each step: the walker is at 300 but it
  // still holds 256.
  EXPECT_FLOAT_EQ(person.mShadowEntityPosition.x, 256.0f);
}

TEST_F(ObjectServicesTest, VehiclesLayASkidMarkAsLongAsTheDistanceCoveredCentredOnTheNewPoint) {
  Walker vehicle(AK_VEHICLE, 8);
  vehicle.mShadowEntityPosition = {0, 0, 0, 1};
  vehicle.StepTo({0, 300, 0}, {0, 1, 0});
  // Sets the start of the second stretch by hand, so the step from 300 to 600 covers 300 units
  // whatever the first step left here.
  vehicle.mShadowEntityPosition = {0, 300, 0, 1};
  vehicle.StepTo({0, 600, 0}, {0, 1, 0});
  const std::vector<TrackMark*> prints = Prints();
  ASSERT_EQ(prints.size(), 2u);
  for (TrackMark* mark : prints) {
    // Unlike footprints, which alternate, both skid marks carry the same half flag.
    EXPECT_TRUE(mark->mSecondHalf);
    EXPECT_EQ(std::string(mark->mTexture.GetText()), "skidmarks.dds");
  }
  // The stretch is 300 long and centred on y = 600, so it runs from 600 - 150 = 450 to 600 + 150 =
  // 750.
  EXPECT_FLOAT_EQ(prints[1]->mStart.y, 450.0f);
  EXPECT_FLOAT_EQ(prints[1]->mEnd.y, 750.0f);
}

TEST_F(ObjectServicesTest, NoPrintsOffTrackGroundInWaterWithTracksOffForBirdsOrOtherKinds) {
  struct Case {
    const char* what;
    uint32_t kind;
    bool trackGround, water, tracksOn, bird;
    bool positionFollows;  // the track position becomes the point
  };
  const Case cases[] = {
      {"off track ground", AK_PERSON, false, false, true, false, true},
      {"in water", AK_PERSON, true, true, true, false, false},
      {"tracks switched off", AK_PERSON, true, false, false, false, false},
      {"a crow", AK_PERSON, true, false, true, true, false},
      {"a plain object", AK_OBJECT, true, false, true, false, false},
  };
  for (const Case& c : cases) {
    // Ground marks and the switch carry over from one case to the next, so both are set again for
    // each.
    MarkTrackGround(c.trackGround);
    zq_footprints.SetBool(c.tracksOn);
    Walker walker(c.kind, 9);
    walker.bird = c.bird;
    walker.mInWater = c.water;
    walker.mShadowEntityPosition = {0, 0, 0, 1};
    // 500 units is far beyond the 128 a print needs, so a missing print comes from the case's
    // condition and not from too short a step.
    walker.StepTo({500, 0, 0}, {1, 0, 0});
    EXPECT_TRUE(Prints().empty()) << c.what;
    // Off track ground the position is carried along to 500; in the other cases it stays at 0.
    EXPECT_FLOAT_EQ(walker.mShadowEntityPosition.x, c.positionFollows ? 500.0f : 0.0f) << c.what;
  }
  // Back on track ground the first print comes 128 units from where the walker stepped onto it.
  MarkTrackGround(false);
  zq_footprints.SetBool(true);
  Walker person(AK_PERSON, 10);
  // Off track ground no print is laid, but the track position follows to 100.
  person.StepTo({100, 0, 0}, {1, 0, 0});
  MarkTrackGround(true);
  // 200 is 100 units from there, still short of 128.
  person.StepTo({200, 0, 0}, {1, 0, 0});
  EXPECT_TRUE(Prints().empty());
  // 228 - 100 = 128, just enough for the first print.
  person.StepTo({228, 0, 0}, {1, 0, 0});
  EXPECT_EQ(Prints().size(), 1u);
}

// ---- sounds ----

class FakeSounds : public ObjectSounds {
 public:
  // A handle that is not in the set counts as stopped, so a test stops a sound by leaving it out.
  bool IsPlaying(uint32_t handle) const override { return playing.count(handle) != 0; }
  void SetPosition(uint32_t handle, const eng::Vec3& position) override {
    // Records each handle in call order, while the position keeps just the latest value.
    moved.push_back(handle);
    last = position;
  }
  std::set<uint32_t> playing;
  std::vector<uint32_t> moved;
  eng::Vec3 last;
};

// Copies the handles in index order, so comparisons check the order as well as the content.
std::vector<uint32_t> Handles(const EGenericObject& object) {
  std::vector<uint32_t> out;
  for (int i = 0; i < object.mSounds.GetCount(); ++i) out.push_back(object.mSounds[i]);
  return out;
}

TEST_F(ObjectServicesTest, StoppedSoundsLeaveTheListAndPlayingOnesFollowTheObject) {
  FakeSounds sounds;
  SetObjectSounds(&sounds);
  FakeObject object(AK_VEHICLE, nullptr, 11);
  object.mPosition = {10, 20, 30};
  for (uint32_t handle : {1u, 3u, 5u, 7u, 9u}) object.AddSound(handle);
  sounds.playing = {1u, 7u};  // 3 and 5 stopped, one after the other; 9 stopped at the end
  // Removing entries while walking the list can skip the neighbour of a removed one; the adjacent
  // 3 and 5 would show that, and 9 covers the last entry.
  object.UpdateSounds();
  EXPECT_EQ(Handles(object), (std::vector<uint32_t>{1u, 7u}));
  EXPECT_EQ(sounds.moved, (std::vector<uint32_t>{1u, 7u}));
  EXPECT_EQ(sounds.last, (eng::Vec3{10, 20, 30}));
  // More handles than the ring buffer's growth step.
  for (uint32_t handle = 100; handle < 140; ++handle) object.AddSound(handle);
  // Two handles survived the first update and 40 were added, 100 to 139.
  EXPECT_EQ(object.mSounds.GetCount(), 42);
  // None of the new handles is in the playing set, so all 40 go and the two older ones remain in
  // order.
  object.UpdateSounds();
  EXPECT_EQ(Handles(object), (std::vector<uint32_t>{1u, 7u}));
  // The fake lives on this test's stack, so the global pointer to it has to be cleared before the
  // test returns.
  SetObjectSounds(nullptr);
}

TEST_F(ObjectServicesTest, HostsMirrorEvenHandlesOnlyAndDetachEvenWhenNotAttached) {
  struct Case {
    const char* what;
    bool hosting;
    uint32_t handle;
    bool attach;
    int events;
  };
  const Case cases[] = {
      {"even handle attached as host", true, 4u, true, 1},
      {"odd handle attached as host", true, 5u, true, 0},
      {"even handle attached without peers", false, 4u, true, 0},
      {"unattached even handle removed as host", true, 6u, false, 1},
      {"unattached odd handle removed as host", true, 7u, false, 0},
  };
  for (const Case& c : cases) {
    // The log is shared by the cases; clearing it makes the count belong to this one.
    log_.calls.clear();
    session_.hostingPeers = c.hosting;
    FakeObject object(AK_PERSON, nullptr, 12);
    if (c.attach) {
      object.AddSound(c.handle);
      // The local list takes the handle in every attach case, whether or not an event goes out.
      EXPECT_EQ(Handles(object), std::vector<uint32_t>{c.handle}) << c.what;
    } else {
      // Another handle is attached first, so the removal works on a list that does not hold the
      // requested one and must leave this one in place.
      object.AddSound(2u);
      object.RemoveSound(c.handle);
      EXPECT_EQ(Handles(object), std::vector<uint32_t>{2u}) << c.what;
    }
    // The log entry is built from the object's id, 12, and the handle, for example
    // "net.attachsound:12:4".
    const std::string event = std::string(c.attach ? "net.attachsound:12:" : "net.unattachsound:12:") + std::to_string(c.handle);
    EXPECT_EQ(log_.Count(event), c.events) << c.what;
  }
  // Removing keeps the order of the others.
  session_.hostingPeers = false;
  FakeObject object(AK_PERSON, nullptr, 13);
  for (uint32_t handle : {2u, 4u, 6u}) object.AddSound(handle);
  object.RemoveSound(4u);
  EXPECT_EQ(Handles(object), (std::vector<uint32_t>{2u, 6u}));
}

TEST_F(ObjectServicesTest, ClientsRunReceivedSoundEvents) {
  // Created with id -1; the events below ask for the id after Add, so they use the one the object
  // has in the scene.
  FakeObject* object = new FakeObject(AK_PERSON, nullptr, -1);
  ASSERT_NE(Add(object), nullptr);
  EXPECT_TRUE(ExecuteObjectNetEvent(kNetEventAttachSound, object->GetId(), 8u));
  EXPECT_EQ(Handles(*object), std::vector<uint32_t>{8u});
  EXPECT_TRUE(ExecuteObjectNetEvent(kNetEventUnattachSound, object->GetId(), 8u));
  EXPECT_TRUE(Handles(*object).empty());
  // An id that no object here has makes the call return false; the next line does the same with an
  // unknown event type on an existing object.
  EXPECT_FALSE(ExecuteObjectNetEvent(kNetEventAttachSound, 99999, 8u));
  EXPECT_FALSE(ExecuteObjectNetEvent(12345, object->GetId(), 8u));
}

// ---- shader sets ----

struct ShadedObject : FakeObject {
  explicit ShadedObject(int32_t id) : FakeObject(AK_OBJECT, nullptr, id) {
    own.SetModel(BoxModel());
    mEntity = &own;
    // Shown, hidden and emitter parts.
    const bool visible[3] = {true, false, true};
    const bool emitter[3] = {false, false, true};
    for (int i = 0; i < 3; ++i) {
      parts[i].SetModel(BoxModel());
      auto* part = new EChildPart();
      part->id = i;
      part->visible = visible[i];
      part->emitter = emitter[i];
      // The part borrows an element of the array below, which is why the destructor has to take it
      // back.
      part->entity = &parts[i];
      mChildren.Insert(i, part);
    }
  }
  // The entities are the test's own: the object lets go of them before it is destroyed.
  ~ShadedObject() override {
    mEntity = nullptr;
    // The parts stay in the map and just lose their entity pointers, which refer to members of
    // this struct.
    for (auto* node = mChildren.First(); node != nullptr; node = mChildren.Next(node)) node->mValue->entity = nullptr;
  }
  eng::ModelEntity own;
  eng::ModelEntity parts[3];
};

TEST_F(ObjectServicesTest, EmptyListResetsTheEntityAndItsShownNonEmitterChildren) {
  ShadedObject object(14);
  auto marker = std::make_shared<eng::ShaderSet>();
  // Every entity starts with the same non-null set, so one that was reset (null) can be told from
  // one that was left alone (marker).
  for (eng::ModelEntity* entity : {&object.own, &object.parts[0], &object.parts[1], &object.parts[2]}) entity->SetShaderSet(marker);
  object.ApplyShaderSet({}, false);
  EXPECT_EQ(object.own.GetShaderSet(), nullptr);
  EXPECT_EQ(object.parts[0].GetShaderSet(), nullptr);
  EXPECT_EQ(object.parts[1].GetShaderSet(), marker) << "hidden parts keep theirs";
  EXPECT_EQ(object.parts[2].GetShaderSet(), marker) << "emitters keep theirs";
}

TEST_F(ObjectServicesTest, TechniquesReplaceTheFirstAndAddTheRestOrAddAll) {
  auto first = std::make_shared<eng::Technique>("first");
  auto second = std::make_shared<eng::Technique>("second");
  struct Case {
    bool add;
    std::vector<const eng::Technique*> expected;
  };
  // The model's own technique is null here. Replacing puts "first" in its place; adding keeps the
  // null entry in front and appends both.
  const Case cases[] = {{false, {first.get(), second.get()}}, {true, {nullptr, first.get(), second.get()}}};
  for (const Case& c : cases) {
    // A new object for each case, so the sets made by the first cannot affect the second.
    ShadedObject object(15);
    object.ApplyShaderSet({first, second}, c.add);
    for (eng::ModelEntity* entity : {&object.own, &object.parts[0]}) {
      ASSERT_NE(entity->GetShaderSet(), nullptr);
      for (int surface : {0, 1}) EXPECT_EQ(entity->GetShaderSet()->GetTechniques(surface), c.expected) << c.add;
    }
    EXPECT_EQ(object.parts[1].GetShaderSet(), nullptr);
    // The model's own set stays as it was.
    EXPECT_EQ(eng::ShaderSet::FromModel(*object.own.GetModel())->GetTechniques(0), std::vector<const eng::Technique*>{nullptr});
  }
  // An entity without a model gets no set.
  eng::ModelEntity bare;
  // The entity gets a set beforehand, so the null expected below shows that the call removed it.
  bare.SetShaderSet(std::make_shared<eng::ShaderSet>());
  ApplyShaderSetToEntity(&bare, {first}, false);
  EXPECT_EQ(bare.GetShaderSet(), nullptr);
  ApplyShaderSetToEntity(nullptr, {first}, false);  // nothing happens
}

// ---- particle effects ----

class EffectObject : public FakeObject {
 public:
  // The base is built before the prototype member exists, so it is given null and mPrototype is
  // set in the body.
  EffectObject(bool particle, int32_t id)
      : FakeObject(AK_OBJECT, nullptr, id), prototype(Prototype::PT_OBJECT, "mod:Prototypes/Objects/smoke.zqp") {
    prototype.mIsParticle = particle;
    mPrototype = &prototype;
    effectTemplate = std::make_unique<ParticleEffectTemplate>("smoke");
    // The second layer has twice the values of the first: birth rate 20, speed 200 to 100, size 16
    // to 32.
    for (float scale : {1.0f, 2.0f}) {
      ParticleEffectDesc* desc = effectTemplate->AddLayer();
      desc->mBirthRate = 10.0f * scale;
      desc->mSpeedStart = 100.0f * scale;
      desc->mSpeedEnd = 50.0f * scale;
      desc->mSizeStart = 8.0f * scale;
      desc->mSizeEnd = 16.0f * scale;
      // One entry per layer in layer order; the scaling functions are expected to work from these
      // values.
      mEffectBaseValues.push_back({desc->mBirthRate, desc->mSpeedStart, desc->mSpeedEnd, desc->mSizeStart, desc->mSizeEnd});
    }
    // The template needs its layers before an effect is made from it, and the particle manager
    // must exist by now, which the fixture sees to.
    emitter.AdoptEffect(ParticleManager::Get()->CreateEffectFromTemplate(effectTemplate.get()));
    mEntity = &emitter;
  }
  ~EffectObject() override { mEntity = nullptr; }
  // Refers to the live effect's descriptor, so a reference shows later changes; copy it to keep a
  // snapshot.
  const ParticleEffectDesc& Layer(int i) const { return emitter.GetEffect()->GetLayer(i)->GetDescriptor(); }

  Prototype prototype;
  std::unique_ptr<ParticleEffectTemplate> effectTemplate;
  // Declared after the template and therefore destroyed before it, while the template its effect
  // was made from still exists.
  Emitter_cl emitter;
};

class ParticleEffectControlTest : public ObjectServicesTest {
 protected:
  void SetUp() override {
    ObjectServicesTest::SetUp();
    ParticleManager::Create();
  }
  void TearDown() override {
    ParticleManager::Destroy();
    ObjectServicesTest::TearDown();
  }
};

TEST_F(ParticleEffectControlTest, ScalingStartsFromTheBaseValuesEveryTime) {
  EffectObject object(true, 16);
  object.ScaleEffectSpeed(0.5f);
  // Halving twice still gives 100 * 0.5 = 50 and not 25, because the factor applies to the base
  // value and not to the current one.
  object.ScaleEffectSpeed(0.5f);
  EXPECT_FLOAT_EQ(object.Layer(0).mSpeedStart, 50.0f);
  EXPECT_FLOAT_EQ(object.Layer(0).mSpeedEnd, 25.0f);
  EXPECT_FLOAT_EQ(object.Layer(1).mSpeedStart, 100.0f);
  object.ScaleEffectSize(3.0f);
  // A factor of 1 brings back the base sizes after the tripling: 8 for the first layer's start, 32
  // for the second layer's end.
  object.ScaleEffectSize(1.0f);
  EXPECT_FLOAT_EQ(object.Layer(0).mSizeStart, 8.0f);
  EXPECT_FLOAT_EQ(object.Layer(1).mSizeEnd, 32.0f);
  object.ScaleEffectBirthRate(2.0f);
  // The second layer's base rate is 20, doubled to 40.
  EXPECT_FLOAT_EQ(object.Layer(1).mBirthRate, 40.0f);
  EXPECT_FLOAT_EQ(object.Layer(0).mSpeedStart, 50.0f) << "other fields stay";
  object.SetEffectDirection({0, 0, 1, 0});
  EXPECT_EQ(object.Layer(1).mDirection, (eng::Vec3{0, 0, 1}));
}

TEST_F(ParticleEffectControlTest, NonParticleObjectsChangeAndSendNothing) {
  // With the session as host, a particle object would send events here, so the zero count below
  // says something about the object.
  session_.host = true;
  EffectObject object(false, 17);
  // A copy, not a reference: the comparison at the end needs the values from before the calls.
  const ParticleEffectDesc before = object.Layer(0);
  object.ScaleEffectSpeed(0.5f);
  object.ScaleEffectSize(2.0f);
  object.ScaleEffectBirthRate(3.0f);
  object.SetEffectDirection({1, 0, 0, 0});
  object.PauseEffects();
  object.StopEffects();
  object.StartEffects();
  object.ResumeEffects();
  EXPECT_TRUE(object.Layer(0) == before);
  EXPECT_FALSE(object.emitter.GetEffect()->IsFrozen());
  EXPECT_EQ(log_.Count("net.effect"), 0);
  // Without a particle effect the two queries differ: the effect counts as finished, but not as
  // having ended.
  EXPECT_TRUE(object.IsEffectFinished());
  EXPECT_FALSE(object.HasEffectEnded());
  EXPECT_EQ(object.GetParticleEffect(), nullptr);
}

TEST_F(ParticleEffectControlTest, HostsSendTheEventsAndClientsRunThemOnThatObject) {
  struct Case {
    void (EGenericObject::*operation)();
    int type;
  };
  // The event numbers are written out instead of using the constants, so a change in what is sent
  // fails the test.
  const Case cases[] = {{&EGenericObject::StartEffects, 34},
                        {&EGenericObject::StopEffects, 35},
                        {&EGenericObject::PauseEffects, 96},
                        {&EGenericObject::ResumeEffects, 97}};
  auto* object = new EffectObject(true, -1);
  ASSERT_NE(Add(object), nullptr);
  const int32_t id = object->GetId();
  session_.host = true;
  for (const Case& c : cases) {
    log_.calls.clear();
    (object->*c.operation)();
    // Compares the whole log, so each operation must send exactly one event and nothing else.
    EXPECT_EQ(log_.calls, std::vector<std::string>{"net.effect:" + std::to_string(c.type) + ":" + std::to_string(id)});
  }
  session_.host = true;
  log_.calls.clear();
  // The host also applies the operation to its own effect, besides sending it.
  object->PauseEffects();
  EXPECT_TRUE(object->emitter.GetEffect()->IsFrozen());
  // Leaves the effect running, so the freeze checked in the client half can come from the received
  // event.
  object->ResumeEffects();

  // A client receiving the pause freezes the same object's effect and sends nothing itself.
  session_.host = false;
  log_.calls.clear();
  EXPECT_TRUE(ExecuteObjectNetEvent(kNetEventPauseParticleEffect, id, 0));
  EXPECT_TRUE(object->emitter.GetEffect()->IsFrozen());
  EXPECT_TRUE(ExecuteObjectNetEvent(kNetEventResumeParticleEffect, id, 0));
  EXPECT_FALSE(object->emitter.GetEffect()->IsFrozen());
  EXPECT_EQ(log_.Count("net.effect"), 0);
}

TEST_F(ParticleEffectControlTest, FinishedQueriesFollowTheEffect) {
  EffectObject object(true, 18);
  object.StartEffects();
  EXPECT_FALSE(object.IsEffectFinished());
  // No child has the key 3 yet, and the query answers false for it.
  EXPECT_FALSE(object.GetChildPartState(3));
  auto* part = new EChildPart();
  part->enabled = true;
  part->emitter = true;
  // The part shares the object's own emitter, so pausing the child can be checked on the object's
  // effect.
  part->entity = &object.emitter;
  object.mChildren.Insert(3, part);
  EXPECT_TRUE(object.GetChildPartState(3));
  object.PauseChildEffects(3);
  EXPECT_TRUE(object.emitter.GetEffect()->IsFrozen());
  part->entity = nullptr;  // the emitter belongs to the object
}

}  // namespace
