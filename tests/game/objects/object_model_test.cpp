// Model loading, burn states, techniques, children and set-up of game objects over models built
// in code: the ".MODEL" rule and the empty model, the half-burned and burned models driven by
// the fire objects' energy, the explosion's sound table and the mission's veto, the technique
// parameters, the child parts with their network event and the fast placement, the "FireSignal"
// children, animations by name and the static-object mark.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "baselib/cvar.h"
#include "engine/render/mesh_objects.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "game/objects/child_part.h"
#include "game/objects/fire_child_data.h"
#include "game/objects/generic_object_markers.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/objects/prototype_fire_child.h"
#include "game/objects/prototype_models.h"
#include "tests/support/model_host_stub.h"
#include "game/scene/scene_cvars.h"
#include "game/scene/scene_lighting.h"
#include "tests/game/objects/objservices_support.h"
#include "tests/support/skinned_model.h"

namespace {

using objservices::Fixture;
using objservices::Unit;

// The program's detail level and visibility-test switch (the application declares them; these
// tests stand in for it).
BLCVar zq_detaillevel_for_tests("zq_detaillevel", 2);
BLCVar zq_novistest_for_tests("zq_novistest", false);

// Makes entities of the models it knows by name and records what it was asked for.
class Host : public testsupport::ModelHostStub {
 public:
  // Forwarding here sends both creation calls through the same recording and model lookup. The
  // kind becomes the entity class, and an emitter request made this way would be recorded as an
  // empty string, because no parameters are passed on.
  eng::Entity* CreateModelEntity(int kind, const eng::Vec3& position, const char* modelFile) override {
    return CreateObjectEntity(kind, position, modelFile, nullptr, nullptr);
  }
  eng::Entity* CreateObjectEntity(int entityClass, const eng::Vec3& position, const char* modelFile,
                                  const char* parameters, const Prototype* prototype) override {
    (void)prototype;
    // The request is noted before the lookup, so a name the host does not know still counts as
    // asked. Class 1 is noted by its parameter string, every other class by its model file, which
    // is why a test looks for an emitter with text such as
    // EmitterFile="mod:Particles/firesignal.xml".
    asked.push_back(entityClass == 1 ? std::string(parameters != nullptr ? parameters : "")
                                     : std::string(modelFile != nullptr ? modelFile : ""));
    auto entity = std::make_unique<eng::ModelEntity>();
    // Only class 0 needs a known model. Any other class gets an entity without one, so emitters
    // succeed whatever file they name.
    if (entityClass == 0) {
      auto found = models.find(modelFile != nullptr ? modelFile : "");
      // A null result tells the caller that the model does not exist. The half-made entity is
      // freed by its unique_ptr and never enters the list.
      if (found == models.end()) return nullptr;
      entity->SetModel(found->second);
    }
    entity->SetPosition(position);
    entities.push_back(std::move(entity));
    // The host owns the entity and hands out a plain pointer. Each entity has its own allocation,
    // so the pointer stays valid while the vector grows.
    return entities.back().get();
  }
  void RemoveEntity(eng::Entity* entity) override {
    // The entity is counted and marked as removed but not freed. Tests can therefore still call
    // IsRemoved through a pointer they kept, even after the object that used it has gone.
    ++removed;
    entity->Remove();
  }
  // Names must match exactly, including case and ending, so "truck.MODEL" and "truck.model" are
  // counted apart.
  int Count(const std::string& name) const {
    int n = 0;
    for (const std::string& one : asked) n += one == name ? 1 : 0;
    return n;
  }

  // Tests fill this map before they load an object. The keys are compared by case, and an unlisted
  // name makes CreateObjectEntity return null for class 0.
  std::map<std::string, std::shared_ptr<eng::Model>> models;
  std::vector<std::unique_ptr<eng::ModelEntity>> entities;
  std::vector<std::string> asked;
  int removed = 0;
};

// A model with a square of the size (four vertices) and the named clips.
std::shared_ptr<eng::Model> Square(float size, const std::vector<std::string>& clips = {}) {
  auto model = testsupport::SkinnedSquareModel(1, 0, size, 1.0f);
  // The skinned model brings a clip of its own. With no names given the list is emptied, so such a
  // model has nothing to animate.
  if (clips.empty()) {
    model->GetAnimations().clear();
  } else {
    std::vector<eng::AnimationClip> made;
    for (const std::string& name : clips) {
      // Each named clip is a copy of the model's first one, so all of them have the same length
      // and keys and differ only in name.
      eng::AnimationClip clip = model->GetAnimations().front();
      clip.name = name;
      made.push_back(clip);
    }
    // The new list is built aside and swapped in last, because the loop above reads its template
    // from the list being replaced.
    model->GetAnimations() = made;
  }
  return model;
}

// Objects here get their models through the fixture's own host, which must be registered before
// the first Load and must outlive the scene's actors. Each test adds the models it needs to the
// host and then loads objects from prototypes built in code.
class ObjectModel : public Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    SetPrototypeModelHost(&host_);
    // Fire child identifiers start at 1 again, so a test does not depend on how many the tests
    // before it used.
    FireChildData::ResetNextId(1);
    host_.models[EGenericObject::kEmptyModel] = std::make_shared<eng::Model>();
    // The three crate models are separate instances, so a test can tell which one is shown by
    // comparing pointers with ModelOf.
    host_.models["mod:Models/crate.MODEL"] = Square(100.0f);
    host_.models["mod:Models/crate_hbrnd.MODEL"] = Square(90.0f);
    host_.models["mod:Models/crate_fbrnd.MODEL"] = Square(80.0f);
  }
  void TearDown() override {
    // The scene goes first because deleting its objects asks the host to remove their entities.
    // With the host unregistered earlier, those requests would have nowhere to go.
    scene_.reset();
    SetPrototypeModelHost(nullptr);
    Fixture::TearDown();
  }
  // A crate prototype with half-burned and burned models and `fires` fire children.
  std::unique_ptr<Prototype> Crate(int fires) {
    auto prototype = std::make_unique<Prototype>(Prototype::PT_OBJECT, "mod:Prototypes/Objects/crate.zqp");
    prototype->mModelName = u"mod:Models/crate.MODEL";
    prototype->mHalfBurnedModelName = u"mod:Models/crate_hbrnd.MODEL";
    prototype->mFullBurnedModelName = u"mod:Models/crate_fbrnd.MODEL";
    for (int k = 0; k < fires; ++k) {
      // The fire children stand in a row along x at height 20: the first at 0, the second at 10,
      // the third at 20. With `fires` at 0 the prototype has none, and its objects get no fire
      // objects.
      auto* data = new FireChildData(u"Fire", {10.0f * static_cast<float>(k), 0.0f, 20.0f, 1.0f}, 20.0f, 60.0f,
                                     "Standard");
      prototype->mFireChildren.push_back(new PrototypeFireChild(data));
    }
    return prototype;
  }
  // An object of the prototype made at the position and added (its model is loaded then).
  Unit* Load(uint32_t kind, Prototype* prototype, const eng::Vec3& position = {}) {
    auto* unit = new Unit(kind, prototype);
    // The position must be set before AddActor, since adding loads the model and places the bounds
    // and the fire objects from it. A crate at x = 1000 gets its second fire object at 1010.
    unit->mPosition = position;
    return static_cast<Unit*>(scene_->AddActor(unit, false));
  }
  // A chimney part's prototype (its model known to the host) and its child description with the
  // identifier, at the top of the object.
  std::unique_ptr<Prototype> ChimneyPart() {
    auto part = std::make_unique<Prototype>(Prototype::PT_OBJECT, "mod:Prototypes/Objects/chimney.zqp");
    part->mModelName = u"mod:Models/chimney.MODEL";
    // The part's model is registered here, so a test has to call this before it enables a child
    // made from the part. Otherwise the lookup would fail.
    host_.models["mod:Models/chimney.MODEL"] = Square(20.0f);
    return part;
  }
  static PrototypeChild* ChildOf(Prototype& part, int32_t id) {
    auto* child = new PrototypeChild(&part);
    child->mId = id;
    // The offset is relative to the object. For an object at the origin the part's entity ends up
    // at z = 300.
    child->mPosition = {0.0f, 0.0f, 300.0f, 1.0f};
    return child;
  }
  const eng::Model* ModelOf(const EGenericObject& object) {
    // The result is null both for an object without an entity and for an entity that is not a
    // model entity, since dynamic_cast passes a null pointer through.
    const auto* shown = dynamic_cast<const eng::ModelEntity*>(object.mEntity);
    return shown != nullptr ? shown->GetModel() : nullptr;
  }
  EFireObject* FireOf(const EGenericObject& object, size_t k) {
    // Neither the index nor the type is checked, so k must be below the number of fire objects.
    // Call this again after a model change instead of keeping the pointer, because loading makes
    // new fire objects.
    return static_cast<EFireObject*>(object.mFireObjects[k]);
  }

  Host host_;
};

// --- Loading ---------------------------------------------------------------------------------

TEST_F(ObjectModel, NamesGetTheirEndingAndMissingModelsTheEmptyOne) {
  auto prototype = Crate(0);
  // Both spellings are registered, so the counts below show which one was requested. "truck" has
  // no ending and gets ".MODEL", while "truck.model" already has one in another case and is passed
  // on as it is.
  host_.models["truck.MODEL"] = Square(50.0f);
  host_.models["truck.model"] = Square(60.0f);
  Unit* object = Load(AK_OBJECT, prototype.get(), {100.0f, 200.0f, 0.0f});
  ASSERT_NE(object->mEntity, nullptr);
  EXPECT_EQ(ModelOf(*object), host_.models["mod:Models/crate.MODEL"].get());
  // The bounds follow the model at the object's position.
  const eng::BoundingBox& box = host_.models["mod:Models/crate.MODEL"]->GetBounds();
  // The flat radius is half the diagonal of the model's box. A box of 100 by 100 would give about
  // 70.7.
  EXPECT_FLOAT_EQ(object->GetRadius2D(), std::hypot(box.max.x - box.min.x, box.max.y - box.min.y) * 0.5f);
  EXPECT_GT(object->GetRadius2D(), 0.0f);
  EXPECT_FLOAT_EQ(object->GetCenter().x, 100.0f);

  object->LoadModel("truck");
  EXPECT_EQ(host_.Count("truck.MODEL"), 1);
  EXPECT_EQ(ModelOf(*object), host_.models["truck.MODEL"].get());
  object->LoadModel("truck.model");
  EXPECT_EQ(host_.Count("truck.model"), 1);
  EXPECT_EQ(ModelOf(*object), host_.models["truck.model"].get());

  // Missing: one line per attempt, the empty model, empty bounds.
  for (int attempt = 1; attempt <= 2; ++attempt) {
    object->LoadModel("nothing");
    // The line carries the model name of the prototype, not the name passed to LoadModel, so the
    // count is taken for the crate's file.
    EXPECT_EQ(console_.Count("!Model not found: mod:Models/crate.MODEL"), attempt);
    EXPECT_EQ(ModelOf(*object), host_.models[EGenericObject::kEmptyModel].get());
    EXPECT_EQ(object->GetRadius2D(), 0.0f);
  }
  // A name that leaves its device is never asked for.
  object->LoadModel("../../etc/secret");
  // The host notes every request before looking it up, so a count of 0 means the name was turned
  // down earlier. The name is checked with the ending that LoadModel would have added.
  EXPECT_EQ(host_.Count("../../etc/secret.MODEL"), 0);
  EXPECT_TRUE(console_.Printed("leaves its device"));
  EXPECT_EQ(ModelOf(*object), host_.models[EGenericObject::kEmptyModel].get());
}

TEST_F(ObjectModel, FireObjectsAreRebuiltAndPlacedWithTheModel) {
  auto prototype = Crate(2);
  Unit* crate = Load(AK_OBJECT, prototype.get(), {1000.0f, 0.0f, 0.0f});
  ASSERT_EQ(crate->mFireObjects.size(), 2u);
  EXPECT_FLOAT_EQ(FireOf(*crate, 1)->mPosition.x, 1010.0f);
  EXPECT_FLOAT_EQ(FireOf(*crate, 1)->mPosition.z, 20.0f);
  // The identifier is kept and not the pointer, because the next load destroys this fire object.
  // Looking it up afterwards must find nothing, which also shows that the rebuilt one has a
  // different identifier.
  const int32_t first = FireOf(*crate, 0)->GetId();
  // Loading again always makes them anew.
  crate->LoadModel(nullptr);
  EXPECT_EQ(scene_->FindFireObject(first), nullptr);
  EXPECT_EQ(crate->mFireObjects.size(), 2u);
}

// --- Burn states -----------------------------------------------------------------------------

TEST_F(ObjectModel, BurnStatesChangeModelDarkeningAndEnergies) {
  auto prototype = Crate(2);
  Unit* crate = Load(AK_OBJECT, prototype.get(), {});
  // Only the difference from this count matters, so a request made during the first load would not
  // upset the test.
  const int made = host_.Count("mod:Models/crate_hbrnd.MODEL");
  crate->SetBurnState(2, false);
  // Setting the state it already has, with the flag false, is a no-op. One model request is
  // expected for the two calls.
  crate->SetBurnState(2, false);
  EXPECT_EQ(host_.Count("mod:Models/crate_hbrnd.MODEL"), made + 1);
  EXPECT_EQ(ModelOf(*crate), host_.models["mod:Models/crate_hbrnd.MODEL"].get());
  EXPECT_FLOAT_EQ(crate->mDarken, 0.4f);
  EXPECT_FLOAT_EQ(FireOf(*crate, 0)->mEnergy, 1.0f);
  // With the flag true the same state is applied again: the model is requested once more and the
  // energies are halved. The halving adds up over the calls, from 1.0 to 0.5 and then to 0.25, so
  // the energies have to survive the fire objects being made anew.
  crate->SetBurnState(2, true);
  EXPECT_EQ(host_.Count("mod:Models/crate_hbrnd.MODEL"), made + 2);
  EXPECT_FLOAT_EQ(FireOf(*crate, 0)->mEnergy, 0.5f);
  crate->SetBurnState(2, true);
  EXPECT_FLOAT_EQ(FireOf(*crate, 1)->mEnergy, 0.25f);
  // State 4 takes the burned model, twice the darkening of state 2 (0.8 against 0.4), and no
  // energy at all instead of a halved one.
  crate->SetBurnState(4, true);
  EXPECT_EQ(ModelOf(*crate), host_.models["mod:Models/crate_fbrnd.MODEL"].get());
  EXPECT_FLOAT_EQ(crate->mDarken, 0.8f);
  EXPECT_EQ(FireOf(*crate, 0)->mEnergy, 0.0f);

  // Without a half-burned model the model stays and only the darkening changes.
  prototype->mHalfBurnedModelName = BLWString();
  // Going back to state 1 first restores the ordinary model, so that the pointer read next is the
  // one state 2 has to leave in place.
  crate->SetBurnState(1, false);
  const eng::Model* normal = ModelOf(*crate);
  crate->SetBurnState(2, false);
  EXPECT_EQ(ModelOf(*crate), normal);
  EXPECT_FLOAT_EQ(crate->mDarken, 0.4f);

  // A particle prototype never changes.
  auto particle = Crate(0);
  // The flag has to be set before the object is loaded, and the crate is made without fire
  // children, so only the state is left to check.
  particle->mIsParticle = true;
  Unit* smoke = Load(AK_OBJECT, particle.get(), {});
  smoke->SetBurnState(4, true);
  EXPECT_EQ(smoke->mObjectState, 1);
}

TEST_F(ObjectModel, BurnTickFollowsTheEnergyOfTheActiveFireObjects) {
  auto prototype = Crate(4);
  Unit* crate = Load(AK_OBJECT, prototype.get(), {});
  // A value that no step here would produce, so the result of 0 proves that the tick wrote the
  // darkening and did not just leave it.
  crate->mDarken = 0.7f;
  // The first tick darkens by the energy left: all of it.
  crate->BurnTick();
  EXPECT_FLOAT_EQ(crate->mDarken, 0.0f);
  // The four energies add up to 1.9 out of a full 4, just under half, and the object moves to
  // state 2. They are set through FireOf each time, as the change of model replaces the fire
  // objects.
  for (size_t k = 0; k < 4; ++k) FireOf(*crate, k)->mEnergy = 1.9f / 4.0f;
  crate->BurnTick();
  EXPECT_EQ(crate->mObjectState, 2);
  EXPECT_EQ(mission_.calls.back(), "halfburned");
  // The sum is now 0.03, and the limit for four fire objects is 0.005 × 4 = 0.02, so the object is
  // not burnt down yet.
  for (size_t k = 0; k < 4; ++k) FireOf(*crate, k)->mEnergy = 0.03f / 4.0f;
  crate->BurnTick();
  EXPECT_EQ(crate->mObjectState, 2);  // 0.03 is above 0.005 × 4
  // At 0.01 the sum is under the limit of 0.02, and this tick takes the object to state 4.
  for (size_t k = 0; k < 4; ++k) FireOf(*crate, k)->mEnergy = 0.01f / 4.0f;
  crate->BurnTick();
  EXPECT_EQ(crate->mObjectState, 4);
  // Burnt down is heard as both: the freeplay's clean-up and the missions' collapses go by it.
  ASSERT_GE(mission_.calls.size(), 2u);
  // The order matters: the mission hears "burneddown" first and "exploded" last, and "exploded"
  // only once over all the ticks.
  EXPECT_EQ(mission_.calls[mission_.calls.size() - 2], "burneddown");
  EXPECT_EQ(mission_.calls.back(), "exploded");
  EXPECT_EQ(mission_.Count("exploded"), 1);
}

TEST_F(ObjectModel, BurnTickWithoutActiveFireObjectsKeepsTheDarkening) {
  auto prototype = Crate(2);
  Unit* crate = Load(AK_OBJECT, prototype.get(), {});
  // Inactive fire objects do not count toward the energy. If they did, the sum would still be full
  // and the tick would set the darkening to 0.
  for (size_t k = 0; k < 2; ++k) FireOf(*crate, k)->mActive = false;
  crate->mDarken = 0.3f;
  crate->mHeatCounter = 2;
  crate->BurnTick();
  EXPECT_FLOAT_EQ(crate->mDarken, 0.3f);
  // The heat counter goes down by one on each tick even when no fire object is active.
  EXPECT_EQ(crate->mHeatCounter, 1);
  EXPECT_EQ(crate->mObjectState, 1);
}

TEST_F(ObjectModel, ExplosionSoundTableAndTheMissionsVeto) {
  // The draws sit at the edges of the table. For the small force the results fit the whole part of
  // draw × 3 / 32767: 10923 gives 32769 / 32767, so 1 and the second file, 32766 stays just below
  // 3 and gives the third, and only 32767 reaches the fourth. For the large force the file is the
  // sixth for every draw but the highest, which gives the fifth.
  struct Case {
    float force;
    int draw;
    const char* file;
  } cases[] = {{100.0f, 0, "mod:Audio/FX/destruction/explosion01.wav"},
               {100.0f, 10923, "mod:Audio/FX/destruction/explosion02.wav"},
               {100.0f, 32766, "mod:Audio/FX/destruction/explosion03.wav"},
               {100.0f, 32767, "mod:Audio/FX/destruction/explosion04.wav"},
               {9000.0f, 0, "mod:Audio/FX/destruction/explosion06.wav"},
               {9000.0f, 32766, "mod:Audio/FX/destruction/explosion06.wav"},
               {9000.0f, 32767, "mod:Audio/FX/destruction/explosion05.wav"}};
  for (const Case& c : cases)
    EXPECT_EQ(std::string(EGenericObject::ExplosionSoundFile(c.force, c.draw).GetText()), c.file) << c.draw;

  auto prototype = Crate(2);
  Unit* crate = Load(AK_OBJECT, prototype.get(), {});
  // A refusal has to stop the whole explosion and not just its sound: the call returns false, and
  // the state and the energies stay as they were.
  mission_.allowExplosion = false;
  EXPECT_FALSE(crate->PlayExplosionSound());
  EXPECT_EQ(crate->mObjectState, 1);
  EXPECT_FLOAT_EQ(FireOf(*crate, 0)->mEnergy, 1.0f);
  mission_.allowExplosion = true;
  // Once allowed, the call leaves the object as a complete burn-down does: state 4, no energy, and
  // the same two mission calls in the same order.
  EXPECT_TRUE(crate->PlayExplosionSound());
  EXPECT_EQ(crate->mObjectState, 4);
  EXPECT_EQ(FireOf(*crate, 0)->mEnergy, 0.0f);
  ASSERT_GE(mission_.calls.size(), 2u);
  EXPECT_EQ(mission_.calls[mission_.calls.size() - 2], "burneddown");
  EXPECT_EQ(mission_.calls.back(), "exploded");
}

// --- Techniques ------------------------------------------------------------------------------

TEST_F(ObjectModel, TechniquesOfTheObjectsState) {
  EXPECT_EQ(std::string(EGenericObject::TutorialGlowParameters().GetText()), "glowcolor=0.51,1.00,0.75,0.39");
  EXPECT_EQ(std::string(EGenericObject::OccludedGlowParameters().GetText()), "glowcolor=0.20,1.00,0.20,0.40");
  auto prototype = Crate(0);
  Unit* crate = Load(AK_OBJECT, prototype.get(), {});
  std::vector<std::shared_ptr<eng::Technique>> list;
  // Highlights are added up in a fixed order, drone before tutorial. In the last row the occlusion
  // level of 4 replaces both the mouse highlight and the darkening with a single technique.
  struct Case {
    bool mouse, drone, tutorial;
    float darken;
    int occlusion;
    std::vector<std::string> expected;
  } cases[] = {
      {false, false, false, 0.0f, 0, {}},
      {true, false, false, 0.0f, 0, {"highlite_mouseover"}},
      {false, true, true, 0.0f, 0,
       {"highlite_fwdrone:GlowColor=1.0,1.0,1.0,1.0", "highlite_tutorial:glowcolor=0.51,1.00,0.75,0.39"}},
      {false, false, false, 0.4f, 0, {"model_darken:darken=0.40"}},
      {true, false, false, 0.4f, 4, {"model_occluded:glowcolor=0.20,1.00,0.20,0.40"}},
  };
  // Every row sets all five fields, so no row inherits anything from the one before. The names are
  // compared as a whole list, which also catches a technique left over from an earlier call.
  for (const Case& c : cases) {
    crate->mMouseOver = c.mouse;
    crate->mDroneHighlight = c.drone;
    crate->mTutorialHighlight = c.tutorial;
    crate->mDarken = c.darken;
    crate->mOcclusionLevel = c.occlusion;
    list.clear();
    EXPECT_TRUE(crate->CollectTechniques(list, nullptr));
    std::vector<std::string> names;
    for (const BLString& name : crate->GetCollectedTechniques()) names.emplace_back(name.GetText());
    EXPECT_EQ(names, c.expected);
  }
  // The object still has the mouse, darkening and occlusion values of the last row, yet its own
  // technique comes first. The name is matched in capitals here and comes out as "model_fade2cam",
  // and the object is marked transparent.
  crate->mTechniqueName = "FADE2CAM";
  EXPECT_TRUE(crate->CollectTechniques(list, nullptr));
  EXPECT_TRUE(crate->mTransparent);
  EXPECT_EQ(std::string(crate->GetCollectedTechniques().front().GetText()), "model_fade2cam");
  crate->SetFlag(OF_HIDDEN);
  // The list is emptied first, so that finding it empty afterwards means a hidden object added
  // nothing.
  list.clear();
  EXPECT_FALSE(crate->CollectTechniques(list, nullptr));
  EXPECT_TRUE(list.empty());
}

// --- Children --------------------------------------------------------------------------------

class Peers : public SceneNetEvents {
 public:
  void QueueChildEnabled(int32_t objectId, int32_t childId, bool enabled) override {
    // Each event becomes one string, such as "12:7:on" for part 7 of object 12, so that order and
    // content are compared in one step.
    events.push_back(std::to_string(objectId) + ":" + std::to_string(childId) + ":" + (enabled ? "on" : "off"));
  }
  std::vector<std::string> events;
};

class Hosting : public objservices::Session {
 public:
  // Child events go out only from a session that hosts peers, so the test puts this one in place
  // of the fixture's session.
  bool IsHostingPeers() const override { return true; }
};

TEST_F(ObjectModel, ChildPartsAndTheirEvent) {
  auto part = ChimneyPart();
  auto house = Crate(0);
  house->mChildren.push_back(ChildOf(*part, 7));

  // Nothing is made from an empty part map while the object has no fire objects.
  Unit* object = Load(AK_OBJECT, house.get(), {});
  EXPECT_EQ(object->mChildren.GetCount(), 0);
  EXPECT_EQ(host_.Count("mod:Models/chimney.MODEL"), 0);

  // Enabling an unknown identifier adds its part; a host tells its peers.
  Peers peers;
  // The receiver and the session are locals that the scene reaches through global pointers. Both
  // are put back before the first ASSERT, because a failed ASSERT leaves the function and would
  // leave those pointers aimed at dead objects.
  SetSceneNetEvents(&peers);
  Hosting hosting;
  SetSceneGameSession(&hosting);
  object->SetChildState(7, true);
  // The prototype has no child 99. An entry is still made for it and the event is still sent, just
  // as for a known identifier.
  object->SetChildState(99, true);
  SetSceneGameSession(&session_);
  SetSceneNetEvents(nullptr);
  const std::string id = std::to_string(object->GetId());
  EXPECT_EQ(peers.events, (std::vector<std::string>{id + ":7:on", id + ":99:on"}));
  const auto* madeNode = object->mChildren.Find(7);
  ASSERT_NE(madeNode, nullptr);
  ASSERT_NE(madeNode->mValue, nullptr);
  EChildPart& made = *madeNode->mValue;
  ASSERT_NE(made.entity, nullptr);
  EXPECT_FLOAT_EQ(made.entity->GetPosition().z, 300.0f);
  EXPECT_NE(object->mChildren.Find(99), nullptr);
  // Disabling a part drops its entity, but the entry stays in the map, so the reference taken
  // above can still be read.
  object->SetChildState(7, false);
  EXPECT_EQ(made.entity, nullptr);
}

// A removed object takes its model, its child parts and its marker out of the engine: the host
// is asked to remove each of them once.
TEST_F(ObjectModel, RemovedObjectTakesItsEntitiesOutOfTheEngine) {
  auto part = ChimneyPart();
  auto house = Crate(0);
  house->mChildren.push_back(ChildOf(*part, 7));
  Unit* object = Load(AK_OBJECT, house.get(), {100.0f, 0.0f, 0.0f});
  object->SetChildState(7, true);
  object->CreateShadowEntity(house.get());
  ASSERT_NE(object->mEntity, nullptr);
  ASSERT_NE(object->mShadowEntity, nullptr);
  // The pointers are collected now because RemoveActor deletes the object and its parts. The
  // entities themselves stay in the host's list, so their removed marks can be read afterwards.
  std::vector<const eng::Entity*> made = {object->mEntity, object->mShadowEntity};
  const auto* childNode = object->mChildren.Find(7);
  ASSERT_NE(childNode, nullptr);
  made.push_back(childNode->mValue->entity);
  // The host's counter is compared before and after, so only removals caused by RemoveActor count:
  // the model, the part and the marker make 3.
  const int before = host_.removed;
  scene_->RemoveActor(object);
  EXPECT_EQ(host_.removed - before, 3);
  for (const eng::Entity* entity : made) {
    ASSERT_NE(entity, nullptr);
    EXPECT_TRUE(entity->IsRemoved());
  }
}

TEST_F(ObjectModel, FastPlacementMovesEveryPartThatShows) {
  Unit* object = Add(AK_OBJECT);
  // The host keeps the parts' entities: the object removes them when the scene deletes it.
  auto& entities = host_.entities;
  for (int32_t id = 1; id <= 3; ++id) {
    auto* part = new EChildPart();
    part->id = id;
    // The middle part is the disabled one, so the test can see whether the walk over the parts
    // goes on after it has dropped an entity.
    part->enabled = id != 2;
    part->visible = true;
    part->stateMask = 7;
    part->offset = {static_cast<float>(id) * 100.0f, 0.0f, 0.0f, 1.0f};
    entities.push_back(std::make_unique<eng::ModelEntity>());
    part->entity = entities.back().get();
    object->mChildren.Insert(id, part);
  }
  // The position is written directly, so nothing but PlaceChildEntities can move the parts. Each
  // lands at 5000 plus its own offset: 5100 for the first and 5300 for the third.
  object->mPosition = {5000.0f, 0.0f, 0.0f};
  object->PlaceChildEntities(object->mChildren);
  const auto* first = object->mChildren.Find(1);
  const auto* disabled = object->mChildren.Find(2);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(disabled, nullptr);
  ASSERT_NE(first->mValue->entity, nullptr);
  EXPECT_FLOAT_EQ(first->mValue->entity->GetPosition().x, 5100.0f);
  EXPECT_EQ(disabled->mValue->entity, nullptr);
  // The part after the disabled one moves too.
  const auto* third = object->mChildren.Find(3);
  ASSERT_NE(third, nullptr);
  ASSERT_NE(third->mValue->entity, nullptr);
  EXPECT_FLOAT_EQ(third->mValue->entity->GetPosition().x, 5300.0f);
}

TEST_F(ObjectModel, FireSignalSwitchesTheSignalChildrenOnce) {
  auto signal = std::make_unique<Prototype>(Prototype::PT_OBJECT, "mod:Prototypes/Effects/signal.zqp");
  signal->mIsParticle = true;
  signal->mModelName = u"mod:Particles/firesignal.xml";
  auto house = Crate(0);
  house->mKind = Prototype::PT_OPEN_HOUSE;
  auto* child = new PrototypeChild(signal.get());
  child->mId = 3;
  // FireSignal picks the children by this name, so it must be spelled just like this.
  child->mName = u"FireSignal";
  house->mChildren.push_back(child);

  Unit* open = Load(AK_OPEN_HOUSE, house.get(), {});
  open->FireSignal(true);
  // The second call finds the signal already on and must not make a second emitter, hence the
  // count of 1.
  open->FireSignal(true);
  EXPECT_TRUE(open->mFireSignalOn);
  EXPECT_EQ(host_.Count("EmitterFile=\"mod:Particles/firesignal.xml\""), 1);
  const auto* signalPart = open->mChildren.Find(3);
  ASSERT_NE(signalPart, nullptr);
  EXPECT_TRUE(signalPart->mValue->emitter);
  open->FireSignal(false);
  EXPECT_FALSE(signalPart->mValue->enabled);

  // The prototype is the same as before and only the object's kind differs. An object that is not
  // an open house ignores the signal, and no part is made.
  Unit* plain = Load(AK_HOUSE, house.get(), {});
  plain->FireSignal(true);
  EXPECT_FALSE(plain->mFireSignalOn);
  EXPECT_EQ(plain->mChildren.GetCount(), 0);
}

// --- Set-up ----------------------------------------------------------------------------------

TEST_F(ObjectModel, AnimationsByNameKeepTheStepPhase) {
  host_.models["mod:Models/walker.MODEL"] = Square(40.0f, {"idle", "walk", "run"});
  auto prototype = std::make_unique<Prototype>(Prototype::PT_OBJECT, "mod:Prototypes/Objects/walker.zqp");
  prototype->mModelName = u"mod:Models/walker.MODEL";
  prototype->mDefaultAnimation = "idle";
  Unit* walker = Load(AK_VEHICLE, prototype.get(), {});
  ASSERT_NE(walker->mCurrentAnimation, nullptr);
  EXPECT_EQ(std::string(static_cast<const AnimationSetting*>(walker->mCurrentAnimation)->mName.GetText()), "idle");

  walker->SetAnimation("walk", false, false, false);
  const void* walk = walker->mCurrentAnimation;
  // The sequence is moved away from its start, so a restart would show up as a position other than
  // 0.25.
  walker->mAnimControl.SetSequencePosition(0.25f);
  // The same name again restarts nothing.
  walker->SetAnimation("walk", false, false, false);
  EXPECT_EQ(walker->mCurrentAnimation, walk);
  EXPECT_NEAR(walker->mAnimControl.GetSequencePosition(), 0.25f, 1e-3f);
  // Walk to run carries the phase over.
  walker->SetAnimation("run", false, false, false);
  EXPECT_NEAR(walker->mAnimationValue, 0.25f, 1e-3f);
  EXPECT_NEAR(walker->mAnimControl.GetSequencePosition(), 0.25f, 1e-3f);
  walker->SetAnimation("none", false, false, false);
  EXPECT_EQ(walker->mCurrentAnimation, nullptr);
  // A name without a clip ends like "none": there is no current animation and no fallback to the
  // default one.
  walker->SetAnimation("fly", false, false, false);
  EXPECT_EQ(walker->mCurrentAnimation, nullptr);
}

TEST_F(ObjectModel, TreesStandStillAtLowDetail) {
  host_.models["mod:Models/tree.MODEL"] = Square(40.0f, {"sway"});
  auto prototype = std::make_unique<Prototype>(Prototype::PT_OBJECT, "mod:Prototypes/Objects/tree.zqp");
  prototype->mModelName = u"mod:Models/tree.MODEL";
  prototype->mDefaultAnimation = "sway";
  // Only objects whose prototype is in this folder are meant by the rule. The model has a clip and
  // the prototype names it, so nothing but the detail level can keep it from playing.
  prototype->mFolder = u"Trees";
  for (int detail : {2, 1}) {
    // The level has to be set before Load, as the default animation is started while the object is
    // loaded. Level 2 plays it and level 1 leaves the tree without a current animation.
    zq_detaillevel_for_tests.SetInt(detail);
    Unit* tree = Load(AK_OBJECT, prototype.get(), {});
    EXPECT_EQ(tree->mCurrentAnimation != nullptr, detail == 2) << detail;
  }
  zq_detaillevel_for_tests.SetInt(2);
}

TEST_F(ObjectModel, StaticFlagTable) {
  // Each row after the first two changes one property of the plain object, and any one of them is
  // enough to stop it being static. The name "unnamed" counts as no name, whatever its case.
  struct Case {
    const char* what;
    uint32_t kind;
    const char16_t* name;
    uint32_t flags;
    bool editor;
    bool fire;
    bool expected;
  } cases[] = {
      {"plain unnamed", AK_OBJECT, u"", 0, false, false, true},
      {"named Unnamed", AK_OBJECT, u"unnamed", 0, false, false, true},
      {"named", AK_OBJECT, u"Gate", 0, false, false, false},
      {"house", AK_HOUSE, u"", 0, false, false, false},
      {"flagged", AK_OBJECT, u"", OF_USABLE, false, false, false},
      {"in the editor", AK_OBJECT, u"", 0, true, false, false},
      {"with fire", AK_OBJECT, u"", 0, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    editor_.exists = c.editor;
    Unit object(c.kind);
    object.SetName(c.name);
    object.mFlags = c.flags;
    EFireObject fire;
    if (c.fire) object.mFireObjects.push_back(&fire);
    // The fields are written directly, so the mark has to be worked out again before it is read.
    object.UpdateStaticFlag();
    EXPECT_EQ(object.IsStatic(), c.expected);
    // The fire object lives on the stack and is destroyed before the object, so its pointer must
    // be out of the list by then.
    object.mFireObjects.clear();
  }
  editor_.exists = false;
}

// --- What the object shows besides its model -------------------------------------------------

// The half size of the blob shadow's quad (its first corner is at (-d, -d)).
float ShadowHalfSize(const EGenericObject& object) {
  // The mesh's raw bytes are read as RingVertex, and only the first corner is looked at. The
  // object must have a shadow mesh. If the mesh has no bytes the result is -1, which cannot match
  // an expected half size.
  const auto* corners = reinterpret_cast<const RingVertex*>(object.mShadowMesh->GetVertexBytes());
  return corners != nullptr ? -corners[0].x : -1.0f;
}

TEST_F(ObjectModel, BlobShadowBySizeStrengthAndPlace) {
  zq_fakeshadow.SetBool(true);
  // The night level thins the shadow: 100 gives an alpha of 255 - 0.5 × 100 = 205.
  scene_->mSun->nightLevel = 100;
  host_.models["mod:Models/wide.MODEL"] = Square(1500.0f);
  // The share is 0.7 times the strength, and the strength is capped at 1: 0.5 gives 0.35, and 3.0
  // gives 0.7 again. At (0, 0) the shadow is built but not shown, while a model that is too wide
  // gets none at all.
  struct Case {
    const char* what;
    const char16_t* model;
    eng::Vec3 position;
    float strength;
    bool built;
    bool shown;
    float share;  // of the model's larger extent
  } cases[] = {
      {"placed", u"mod:Models/crate.MODEL", {500.0f, 300.0f, 10.0f}, 1.0f, true, true, 0.7f},
      {"half strength", u"mod:Models/crate.MODEL", {500.0f, 300.0f, 10.0f}, 0.5f, true, true, 0.35f},
      {"strength above 1", u"mod:Models/crate.MODEL", {500.0f, 300.0f, 10.0f}, 3.0f, true, true, 0.7f},
      {"at (0, 0)", u"mod:Models/crate.MODEL", {0.0f, 0.0f, 10.0f}, 1.0f, true, false, 0.7f},
      {"wider than 1000", u"mod:Models/wide.MODEL", {500.0f, 300.0f, 0.0f}, 1.0f, false, false, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto prototype = Crate(0);
    prototype->mModelName = c.model;
    Unit* object = Load(AK_OBJECT, prototype.get(), c.position);
    object->SetBlobShadow(c.strength);
    ASSERT_EQ(object->HasBlobShadow(), c.built);
    // Without a shadow there is no mesh to read, so the remaining checks would go through a null
    // pointer.
    if (!c.built) continue;
    const eng::Model* model = ModelOf(*object);
    ASSERT_NE(model, nullptr);
    const eng::BoundingBox& box = model->GetBounds();
    // The longer side of the box counts. A model 100 wide at full strength gives a half size of
    // 70.
    const float extent = std::max(box.max.x - box.min.x, box.max.y - box.min.y);
    ASSERT_GT(extent, 0.0f);
    EXPECT_NEAR(ShadowHalfSize(*object), extent * c.share, 1e-3f);
    const auto* corner = reinterpret_cast<const RingVertex*>(object->mShadowMesh->GetVertexBytes());
    EXPECT_FLOAT_EQ(corner->z, 0.3f);
    EXPECT_EQ(corner->a, 205);  // 255 - 0.5 x the night level
    for (const auto& shadow : object->mShadowObjects) {
      ASSERT_NE(shadow, nullptr);
      // The shadow is lifted twice: its corners are at 0.3 within the mesh, and the entity is
      // placed 0.2 above the object's own height.
      EXPECT_FLOAT_EQ(shadow->GetPosition().z, c.position.z + 0.2f);
      EXPECT_EQ(shadow->GetVisibleBitmask(), c.shown ? 0xFFFFFFFFu : 0u);
    }
  }
  scene_->mSun->nightLevel = 0;
  zq_fakeshadow.SetBool(false);
}

// The shadow stays under the object as it moves, and goes when it is moved back to (0, 0).
TEST_F(ObjectModel, BlobShadowFollowsTheObject) {
  zq_fakeshadow.SetBool(true);
  auto prototype = Crate(0);
  Unit* object = Load(AK_OBJECT, prototype.get(), {500.0f, 300.0f, 10.0f});
  object->SetBlobShadow(1.0f);
  ASSERT_TRUE(object->HasBlobShadow());
  const struct {
    eng::Vec3 to;
    bool shown;
  } moves[] = {{{800.0f, 200.0f, 40.0f}, true}, {{-50.0f, 75.0f, 0.0f}, true}, {{0.0f, 0.0f, 5.0f}, false}};
  for (const auto& move : moves) {
    object->SetPosition(move.to.x, move.to.y, move.to.z);
    // SetPosition leaves the placement pending. The shadow is compared after it has been applied,
    // and with the object's resulting position, not with the one asked for.
    object->ApplyPendingPlacement();
    for (const auto& shadow : object->mShadowObjects) {
      ASSERT_NE(shadow, nullptr);
      EXPECT_FLOAT_EQ(shadow->GetPosition().x, object->mPosition.x);
      EXPECT_FLOAT_EQ(shadow->GetPosition().y, object->mPosition.y);
      EXPECT_FLOAT_EQ(shadow->GetPosition().z, object->mPosition.z + 0.2f);
      EXPECT_EQ(shadow->GetVisibleBitmask(), move.shown ? 0xFFFFFFFFu : 0u);
    }
  }
  zq_fakeshadow.SetBool(false);
}

TEST_F(ObjectModel, MarkerEntitySitsOnTopOfTheObject) {
  auto prototype = Crate(0);
  Unit* crate = Load(AK_OBJECT, prototype.get(), {300.0f, 0.0f, 0.0f});
  // The marker uses the prototype's own model, so it shows up as one more request for the crate's
  // file. The second CreateShadowEntity call must not add another.
  const int made = host_.Count("mod:Models/crate.MODEL");
  crate->CreateShadowEntity(prototype.get());
  ASSERT_NE(crate->mShadowEntity, nullptr);
  eng::Entity* marker = crate->mShadowEntity;
  EXPECT_FLOAT_EQ(marker->GetPosition().x, crate->GetCenter().x);
  // The marker stands at the middle of the object's box in x and at its upper edge in z.
  EXPECT_FLOAT_EQ(marker->GetPosition().z, crate->GetBoxMax().z);
  const auto* shown = dynamic_cast<const eng::ModelEntity*>(marker);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->GetVisibleBitmask() & 4u, 0u);
  // One marker at a time.
  crate->CreateShadowEntity(prototype.get());
  EXPECT_EQ(crate->mShadowEntity, marker);
  EXPECT_EQ(host_.Count("mod:Models/crate.MODEL"), made + 1);
  crate->RemoveShadowEntity();
  EXPECT_EQ(crate->mShadowEntity, nullptr);
  // The host keeps removed entities, so the marker can still be asked after the object has let go
  // of it.
  EXPECT_TRUE(marker->IsRemoved());
}

TEST_F(ObjectModel, HideAllHidesEverythingThatHangsOnTheObject) {
  zq_fakeshadow.SetBool(true);
  auto part = ChimneyPart();
  auto prototype = Crate(2);
  prototype->mChildren.push_back(ChildOf(*part, 7));
  Unit* crate = Load(AK_OBJECT, prototype.get(), {400.0f, 400.0f, 0.0f});
  crate->SetChildState(7, true);
  // The fire objects are switched on by hand first, otherwise finding them not shown afterwards
  // would prove nothing.
  for (Actor* fire : crate->mFireObjects) static_cast<EFireObject*>(fire)->SetShown(true);
  // Nothing here calls SetBlobShadow: with zq_fakeshadow on, loading the object has already made
  // the shadow.
  ASSERT_TRUE(crate->HasBlobShadow());
  const auto* node = crate->mChildren.Find(7);
  ASSERT_NE(node, nullptr);
  const auto* partEntity = dynamic_cast<const eng::ModelEntity*>(node->mValue->entity);
  ASSERT_NE(partEntity, nullptr);

  crate->HideAll();
  EXPECT_TRUE(crate->IsHidden());
  const auto* shown = dynamic_cast<const eng::ModelEntity*>(crate->mEntity);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->GetVisibleBitmask(), 0u);
  EXPECT_EQ(crate->mTraceAccuracy, 0);
  // Hiding only clears the part's visible mark and its entity's mask. The entity is kept, unlike
  // with SetChildState(7, false), which drops it, so the pointer taken above stays good.
  EXPECT_FALSE(node->mValue->visible);
  EXPECT_EQ(partEntity->GetVisibleBitmask(), 0u);
  for (Actor* fire : crate->mFireObjects) EXPECT_FALSE(static_cast<EFireObject*>(fire)->mShown);
  for (const auto& shadow : crate->mShadowObjects) EXPECT_EQ(shadow->GetVisibleBitmask(), 0u);
  zq_fakeshadow.SetBool(false);
}

TEST_F(ObjectModel, AnimationTimeAndPositionOfTheCurrentSequence) {
  host_.models["mod:Models/walker.MODEL"] = Square(40.0f, {"idle", "walk"});
  auto prototype = std::make_unique<Prototype>(Prototype::PT_OBJECT, "mod:Prototypes/Objects/walker.zqp");
  prototype->mModelName = u"mod:Models/walker.MODEL";
  // The model has clips, but the prototype names no default animation, so the object starts
  // without a current sequence.
  Unit* walker = Load(AK_VEHICLE, prototype.get(), {});
  // Without a current sequence: time 0, length 1, and jumps change nothing.
  ASSERT_EQ(walker->mCurrentAnimation, nullptr);
  walker->SetAnimationTime(0.5f, true);
  walker->SetAnimationPosition(0.5f);
  EXPECT_EQ(walker->GetAnimationTime(), 0.0f);
  EXPECT_EQ(walker->GetAnimationLength(), 1.0f);

  walker->SetAnimation("walk", false, false, false);
  const float length = walker->GetAnimationLength();
  ASSERT_GT(length, 0.0f);
  // SetAnimationTime takes a time on the scale of GetAnimationLength, while SetAnimationPosition
  // takes a share of the whole. A position of 0.25 therefore reads back as a quarter of the
  // length.
  walker->SetAnimationTime(length * 0.5f, true);
  EXPECT_NEAR(walker->GetAnimationTime(), length * 0.5f, 1e-3f);
  walker->SetAnimationPosition(0.25f);
  EXPECT_NEAR(walker->GetAnimationTime(), length * 0.25f, 1e-3f);
}

TEST_F(ObjectModel, EntitiesStayOutOfTheVisibilityTestWhileAsked) {
  auto prototype = Crate(0);
  for (bool off : {false, true}) {
    SCOPED_TRACE(off);
    // The switch is read while the entity is made, so it is set before Load, and each pass loads a
    // new crate.
    zq_novistest_for_tests.SetBool(off);
    Unit* crate = Load(AK_OBJECT, prototype.get(), {});
    const auto* shown = dynamic_cast<const eng::ModelEntity*>(crate->mEntity);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->IsVisibilityTested(), !off);
  }
  zq_novistest_for_tests.SetBool(false);
}

TEST_F(ObjectModel, ChildModelAndEmitterNamesThatLeaveTheirDeviceAreRefused) {
  struct Case {
    const char* what;
    const char16_t* name;
    bool particle;
  } cases[] = {
      {"model above the device root", u"mod:../../etc/passwd.MODEL", false},
      {"absolute model path", u"/etc/passwd.MODEL", false},
      {"model on a drive", u"C:\\secret.MODEL", false},
      {"emitter above the device root", u"../../secret", true},
      {"absolute emitter path", u"/tmp/secret", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = console_.Count("?Could not load child model");
    auto part = std::make_unique<Prototype>(Prototype::PT_OBJECT, "mod:Prototypes/Objects/part.zqp");
    part->mModelName = c.name;
    part->mIsParticle = c.particle;
    auto prototype = Crate(0);
    auto* child = new PrototypeChild(part.get());
    child->mId = 5;
    prototype->mChildren.push_back(child);
    Unit* object = Load(AK_OBJECT, prototype.get(), {});
    // Counted after Load, so that the request for the crate's own model is left out and only the
    // child's remains.
    const size_t asked = host_.asked.size();
    object->SetChildState(5, true);
    // The host notes a request before anything else, so an unchanged count means the name was
    // refused before it reached the host.
    EXPECT_EQ(host_.asked.size(), asked);
    const auto* node = object->mChildren.Find(5);
    // A refused name still leaves an entry for the part, but one that is disabled and has no
    // entity, and each attempt prints one line.
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->mValue->entity, nullptr);
    EXPECT_FALSE(node->mValue->enabled);
    EXPECT_EQ(console_.Count("?Could not load child model"), before + 1);

    // The object's own emitter of a particle prototype likewise.
    if (!c.particle) continue;
    auto effect = std::make_unique<Prototype>(Prototype::PT_OBJECT, "mod:Prototypes/Objects/effect.zqp");
    effect->mIsParticle = true;
    effect->mModelName = c.name;
    const size_t beforeEffect = host_.asked.size();
    Load(AK_OBJECT, effect.get(), {});
    // Here the number of requests is not fixed. Loading the object may ask for other things, so
    // only a request that mentions an emitter file counts as a failure.
    for (size_t k = beforeEffect; k < host_.asked.size(); ++k)
      EXPECT_EQ(host_.asked[k].find("EmitterFile"), std::string::npos) << host_.asked[k];
    EXPECT_TRUE(console_.Printed("?Emitter name leaves its device"));
  }
}

}  // namespace
