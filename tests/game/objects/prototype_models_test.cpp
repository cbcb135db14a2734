// A prototype's persistent model and animation settings over models built in code: the hidden
// entity, the stand-in for a missing model, the person's default animation set with its bone
// check, the merge of the scene's defaults and the file's settings, the accessors and the
// editor's surface setters.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_models.h"
#include "game/scene/escene.h"
#include "game/scene/scene_data_files.h"
#include "tests/support/install_fixture.h"
#include "tests/support/skinned_model.h"

namespace {

namespace fs = std::filesystem;

// A skinned model whose joints carry the names given, with one clip per name of `clips`.
std::shared_ptr<eng::Model> Skinned(const std::vector<std::string>& joints, const std::vector<std::string>& clips) {
  // One joint is made per name given, so the renaming loop below stays within the skeleton's joint
  // list.
  auto model = testsupport::SkinnedSquareModel(static_cast<int>(joints.size()), 0, 10.0f, 1.0f);
  for (std::size_t i = 0; i < joints.size(); ++i) model->GetSkeleton().joints[i].name = joints[i];
  std::vector<eng::AnimationClip> made;
  for (const std::string& name : clips) {
    // Each clip is a copy of the helper's first one, so the clips of a model differ by name alone.
    // The helper must supply at least one clip, because front() of an empty vector is undefined.
    eng::AnimationClip clip = model->GetAnimations().front();
    clip.name = name;
    made.push_back(clip);
  }
  // The list is replaced after the loop because the copies are taken from it. An empty `clips`
  // leaves a model without animations.
  model->GetAnimations() = made;
  return model;
}

// Builds a setting as the file or the scene's defaults would leave it. The set and sequence
// indices keep their initial values, since they are filled in when the settings are matched with a
// model.
AnimationSetting Setting(const char* name, int32_t mode, float speed, bool always, bool unique,
                         bool fromDefaults = false) {
  AnimationSetting setting;
  setting.mName = BLString(name);
  setting.mMode = mode;
  setting.mSpeed = speed;
  setting.mAnimateAlways = always;
  setting.mForceUnique = unique;
  setting.mFromDefaults = fromDefaults;
  setting.mSequenceType = 2;
  return setting;
}

// Makes entities of the models it knows by name and records what prototypes ask of it.
class FakeHost : public PrototypeModelHost {
 public:
  // The request is recorded before the lookup, so a failed one shows up in `created` too; the
  // missing-model test relies on the order of these entries. An entry reads as the model file, "@"
  // and the kind. The entity stays owned by `entities`, and the returned pointer survives growth
  // of that vector because the vector holds unique_ptrs.
  eng::Entity* CreateModelEntity(int kind, const eng::Vec3& position, const char* modelFile) override {
    created.push_back(std::string(modelFile) + "@" + std::to_string(kind));
    auto found = models.find(modelFile);
    if (found == models.end()) return nullptr;
    auto entity = std::make_unique<eng::ModelEntity>();
    entity->SetModel(found->second);
    entity->SetPosition(position);
    entities.push_back(std::move(entity));
    return entities.back().get();
  }
  // Removal is counted and passed on, but the object stays in `entities`, so a test may still
  // compare pointers to it afterwards.
  void RemoveEntity(eng::Entity* entity) override {
    ++removed;
    entity->Remove();
  }
  void CacheParticleEffect(const char* name) override { effects.push_back(name); }
  bool EditorExists() override { return editor; }
  void ApplyPrototypeToEntity(eng::Entity* entity, const Prototype& prototype, bool force) override {
    applied.push_back(entity);
    // Copies the exponent the prototype holds at the moment of the call, so that a test can
    // compare it with the value it set.
    appliedSpecExp = prototype.mSpecExp;
    EXPECT_TRUE(force);
  }

  // Keys are complete names with the device prefix and match by exact case. A name that is not a
  // key plays the part of a missing file.
  std::map<std::string, std::shared_ptr<eng::Model>> models;
  std::vector<std::unique_ptr<eng::ModelEntity>> entities;
  std::vector<std::string> created;
  std::vector<std::string> effects;
  std::vector<eng::Entity*> applied;
  float appliedSpecExp = 0.0f;
  int removed = 0;
  bool editor = false;
};

// The civilian, the flag and the default set share these joint names. The dog has three joints as
// well but under other names, so a bone check that went by the joint count alone would wrongly
// accept it.
const std::vector<std::string> kBones = {"hips", "spine", "head"};

// Installs the fake host and a loader for the default animation set, and writes the scene's
// default settings, so that a prototype can build its model and settings without any model file on
// disk.
class PrototypeModels : public testsupport::ModDeviceFixture {
 protected:
  void SetUp() override {
    ModDeviceFixture::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone, so it has to be asked
    // for here before the directories are used.
    if (HasFatalFailure()) return;
    fs::create_directories(media_ / "Specs");
    // Defaults exist for walk and idle but not for run, which the default set also contains, so
    // the tests cover sequences with and without a default. The file is written before the scene
    // is made.
    testsupport::WriteBytes(media_ / "Specs" / "animationinfo.xml",
                            "<animationinfo><adultset>"
                            "<animation name=\"walk\" mode=\"2\" speed=\"1.0\" animatealways=\"0\" forceunique=\"1\" />"
                            "<animation name=\"idle\" mode=\"1\" speed=\"0.5\" animatealways=\"1\" forceunique=\"0\" />"
                            "</adultset></animationinfo>");
    scene_ = std::make_unique<EScene>(false);
    host_.models["mod:Models/Objects/Misc/empty.MODEL"] = std::make_shared<eng::Model>();
    host_.models["mod:Models/Persons/Civil/civilian01.MODEL"] = Skinned(kBones, {"wave"});
    host_.models["mod:Models/Persons/Animals/dog.MODEL"] = Skinned({"a", "b", "c"}, {"bark"});
    // The name flap stands at indices 0 and 2 with wave at 1 between them, which lets a test tell
    // whether the first or the last duplicate wins.
    host_.models["mod:Models/Objects/Misc/flag.MODEL"] = Skinned(kBones, {"flap", "wave", "flap"});
    SetPrototypeModelHost(&host_);
    // The loader captures the fixture and reads `defaultSet_` when it is called, so the assignment
    // further down still takes effect. Names other than the adult set's yield null.
    eng::SetSequenceSetLoader([this](const std::string& name) -> std::shared_ptr<eng::Model> {
      return name == "mod:Models/Persons/adult_anim.anim" ? defaultSet_ : nullptr;
    });
    // The order fixes the sequence indices the tests expect: idle 0, walk 1, run 2.
    defaultSet_ = Skinned(kBones, {"idle", "walk", "run"});
  }
  // The loader and the host both refer to members of the fixture, so they are unset before those
  // members go. Prototypes made in a test body are destroyed earlier, while the host is still
  // installed.
  void TearDown() override {
    eng::SetSequenceSetLoader(nullptr);
    SetPrototypeModelHost(nullptr);
    scene_.reset();
    ModDeviceFixture::TearDown();
  }

  // Gives a prototype whose fields are set by hand; no prototype file of that name is written.
  // Kind 0 is used for plain objects and kind 1 for persons.
  std::unique_ptr<Prototype> Make(int kind, const char16_t* model) {
    auto prototype = std::make_unique<Prototype>(kind, BLWString(u"F"), BLWString(u"mod:Prototypes/x.zqp"), false);
    prototype->mName = BLWString(u"Subject");
    prototype->mModelName = BLWString(model);
    return prototype;
  }

  std::unique_ptr<EScene> scene_;
  FakeHost host_;
  std::shared_ptr<eng::Model> defaultSet_;
};

// The setters run first with values that match no expected result, mode 7 and speed 3, so the
// getters show that both were ignored. The name none, in either case, answers true for the two
// flags, while an unknown name answers false.
TEST_F(PrototypeModels, AccessorsOfNoneAndUnknownNames) {
  auto prototype = Make(0, u"mod:Models/Objects/Misc/flag.MODEL");
  struct Case {
    const char* name;
    int32_t mode;
    float speed;
    bool always;
    bool unique;
  };
  const Case cases[] = {{"none", 0, 1.0f, true, true}, {"NONE", 0, 1.0f, true, true}, {"unknown", 0, 1.0f, false, false}};
  for (const Case& c : cases) {
    prototype->SetAnimationMode(BLString(c.name), 7);
    prototype->SetAnimationSpeed(BLString(c.name), 3.0f);
    EXPECT_EQ(prototype->GetAnimationMode(BLString(c.name)), c.mode) << c.name;
    EXPECT_EQ(prototype->GetAnimationSpeed(BLString(c.name)), c.speed) << c.name;
    EXPECT_EQ(prototype->GetAnimateAlways(BLString(c.name)), c.always) << c.name;
    EXPECT_EQ(prototype->GetForceUnique(BLString(c.name)), c.unique) << c.name;
  }
  // Neither setters nor getters may insert an entry for a name they do not find, as the subscript
  // operator of a map would.
  EXPECT_TRUE(prototype->mAnimations.empty());
}

TEST_F(PrototypeModels, PersistentModelIsHiddenAndKeptOnce) {
  auto prototype = Make(0, u"mod:Models/Objects/Misc/flag.MODEL");
  prototype->CreatePersistentModel();
  auto* entity = dynamic_cast<eng::ModelEntity*>(prototype->mPersistentEntity);
  ASSERT_NE(entity, nullptr);
  // A mask of zero leaves the entity out of every view, and its position lies far off the map, so
  // it can hold the model without being seen.
  EXPECT_EQ(entity->GetVisibleBitmask(), 0u);
  EXPECT_FALSE(entity->GetThinkFunctionStatus());
  EXPECT_EQ(entity->GetPosition().x, -65500.0f);
  // The second call has to find the existing entity; the host's record stays at one request.
  prototype->CreatePersistentModel();
  EXPECT_EQ(host_.created.size(), 1u);
  EXPECT_FALSE(prototype->mAnimationsBuilt);  // only persons build their settings at once

  // A copy without an entity removes the copy's own.
  auto plain = Make(0, u"mod:Models/Objects/Misc/flag.MODEL");
  prototype->CopyFrom(*plain);
  EXPECT_EQ(prototype->mPersistentEntity, nullptr);
  EXPECT_EQ(host_.removed, 1);
  // A copy of one with an entity makes its own.
  plain->CreatePersistentModel();
  // Sharing the source's pointer would leave one prototype with a dangling entity once the other
  // removed it, so the copy must ask the host for another one.
  prototype->CopyFrom(*plain);
  EXPECT_NE(prototype->mPersistentEntity, nullptr);
  EXPECT_NE(prototype->mPersistentEntity, plain->mPersistentEntity);
}

// The first request fails, the console names the missing file, and a second request for the empty
// model supplies the entity. Callers therefore still get a persistent entity for a bad model name.
TEST_F(PrototypeModels, MissingModelIsReplacedByTheEmptyOne) {
  auto prototype = Make(0, u"mod:Models/Objects/None/none.MODEL");
  prototype->CreatePersistentModel();
  EXPECT_TRUE(console_.Printed("!Model not found: mod:Models/Objects/None/none.MODEL"));
  ASSERT_NE(prototype->mPersistentEntity, nullptr);
  EXPECT_EQ(host_.created.back(), "mod:Models/Objects/Misc/empty.MODEL@2");
}

// For a particle prototype the model name is the name of an effect. It goes to the host's effect
// cache and no entity is requested, which also means there are no sequences to build settings
// from.
TEST_F(PrototypeModels, ParticlePrototypeGetsNoEntity) {
  auto prototype = Make(0, u"fire_small");
  prototype->mIsParticle = true;
  prototype->CreatePersistentModel();
  EXPECT_EQ(prototype->mPersistentEntity, nullptr);
  EXPECT_TRUE(prototype->mAnimations.empty());
  EXPECT_TRUE(host_.created.empty());
  EXPECT_EQ(host_.effects, std::vector<std::string>{"fire_small"});
}

TEST_F(PrototypeModels, PersonGetsTheDefaultSetAndItsSettings) {
  auto person = Make(1, u"mod:Models/Persons/Civil/civilian01.MODEL");
  // The file's setting has to be there before the persistent model is made, since for a person
  // that call already builds the settings.
  person->mAnimations[BLString("walk")] = Setting("walk", 0, 2.0f, false, false);
  person->CreatePersistentModel();
  ASSERT_TRUE(person->mAnimationsBuilt);
  // One sequence of the model itself, wave, plus idle, walk and run of the default set.
  ASSERT_EQ(person->mAnimations.size(), 4u);
  const AnimationSetting* wave = person->GetAnimationSetting("wave");
  ASSERT_NE(wave, nullptr);
  // Set 0 is the model's own and set 1 the added default set. The scene has no default for wave,
  // so it gets the values used for persons: mode 1 with both flags on.
  EXPECT_EQ(wave->mSetIndex, 0);
  EXPECT_EQ(wave->mMode, 1);
  EXPECT_TRUE(wave->mAnimateAlways);
  EXPECT_TRUE(wave->mForceUnique);
  EXPECT_FALSE(wave->mFromDefaults);
  EXPECT_EQ(wave->mSequenceType, 2);
  // From the scene's defaults.
  const AnimationSetting* idle = person->GetAnimationSetting("idle");
  ASSERT_NE(idle, nullptr);
  EXPECT_EQ(idle->mSetIndex, 1);
  EXPECT_EQ(idle->mSequenceIndex, 0);
  EXPECT_TRUE(idle->mFromDefaults);
  EXPECT_EQ(idle->mSpeed, 0.5f);
  EXPECT_FALSE(idle->mForceUnique);
  EXPECT_FALSE(person->AnimationDiffersFromDefault(idle));
  // The file's own values override the defaults.
  const AnimationSetting* walk = person->GetAnimationSetting("walk");
  ASSERT_NE(walk, nullptr);
  // The index comes from the default set, where walk is second, while mode 0 and speed 2 come from
  // the file instead of the scene's 2 and 1.
  EXPECT_EQ(walk->mSequenceIndex, 1);
  EXPECT_EQ(walk->mMode, 0);
  EXPECT_EQ(walk->mSpeed, 2.0f);
  EXPECT_TRUE(person->AnimationDiffersFromDefault(walk));
  EXPECT_TRUE(person->HasAnimationOfType(2));
  EXPECT_FALSE(person->HasAnimationOfType(1));
  EXPECT_FALSE(console_.Printed("incompatible bone structure"));
}

TEST_F(PrototypeModels, EveryEntityOfAPersonPrototypeGetsTheDefaultSet) {
  auto person = Make(1, u"mod:Models/Persons/Civil/civilian01.MODEL");
  person->CreatePersistentModel();
  ASSERT_TRUE(person->mAnimationsBuilt);
  const AnimationSetting* walk = person->GetAnimationSetting("walk");
  ASSERT_NE(walk, nullptr);
  ASSERT_EQ(walk->mSetIndex, 1);
  // Two more entities of the prototype, as two persons' models: the settings' set 1 exists on
  // both (the engine keeps added sets per entity), and each gets it once.
  for (int copy = 0; copy < 2; ++copy) {
    SCOPED_TRACE(copy);
    eng::Entity* entity = host_.CreateModelEntity(0, {}, "mod:Models/Persons/Civil/civilian01.MODEL");
    auto* shown = dynamic_cast<eng::ModelEntity*>(entity);
    ASSERT_NE(shown, nullptr);
    // The settings are already built and the call is not forced, yet it must still add the default
    // set to an entity that lacks it. The repeated call must not add it again, so the count is 2:
    // the model's own set and the default one.
    person->PrototypeAnimations(entity, false);
    person->PrototypeAnimations(entity, false);
    ASSERT_EQ(shown->GetSequenceSetCount(), 2);
    EXPECT_EQ(shown->GetSequenceSet(walk->mSetIndex), defaultSet_.get());
  }
  // A prototype whose model keeps its own bones adds nothing to later entities.
  auto dog = Make(1, u"mod:Models/Persons/Animals/dog.MODEL");
  dog->CreatePersistentModel();
  auto* dogEntity = dynamic_cast<eng::ModelEntity*>(host_.CreateModelEntity(0, {}, "mod:Models/Persons/Animals/dog.MODEL"));
  ASSERT_NE(dogEntity, nullptr);
  dog->PrototypeAnimations(dogEntity, false);
  EXPECT_EQ(dogEntity->GetSequenceSetCount(), 1);
}

// This dog names no clips of its own, and the mismatch is still reported. The default set is left
// out, so bark remains the single setting.
TEST_F(PrototypeModels, PersonWithOtherBonesKeepsItsOwnSequences) {
  auto dog = Make(1, u"mod:Models/Persons/Animals/dog.MODEL");
  dog->CreatePersistentModel();
  EXPECT_TRUE(console_.Printed("?Cannot add default animation set to Subject: incompatible bone structure?"));
  ASSERT_EQ(dog->mAnimations.size(), 1u);
  EXPECT_NE(dog->GetAnimationSetting("bark"), nullptr);
}

// A person of a rig of its own whose model brings every clip its prototype names (the rescue
// dog, the stretcher pair) keeps its clips without a fault line; one that names a clip its model
// lacks is reported.
TEST_F(PrototypeModels, PersonWithOtherBonesIsReportedOnlyWhenItsOwnClipsFallShort) {
  struct Case {
    const char* named;
    bool reported;
  } const cases[] = {{"bark", false}, {"BARK", false}, {"walk", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    // The console keeps the lines of earlier rounds, so each case is judged by the increase and
    // not by the total.
    const int before = console_.Count("incompatible bone structure");
    auto dog = Make(1, u"mod:Models/Persons/Animals/dog.MODEL");
    dog->mAnimations[BLString(c.named)] = Setting(c.named, 1, 1.0f, false, false);
    dog->CreatePersistentModel();
    EXPECT_EQ(console_.Count("incompatible bone structure") - before, c.reported ? 1 : 0);
    EXPECT_NE(dog->GetAnimationSetting("bark"), nullptr);
  }
}

TEST_F(PrototypeModels, SameNameKeepsTheLastSequenceAndStaleSettingsGo) {
  auto flag = Make(0, u"mod:Models/Objects/Misc/flag.MODEL");
  flag->mAnimations[BLString("flap")] = Setting("flap", 2, 1.5f, true, false);
  flag->mAnimations[BLString("gone")] = Setting("gone", 2, 1.5f, true, false);
  // Without an entity the method has the host make one, reads its sequences and removes it again.
  flag->PrototypeAnimations(nullptr, false);
  EXPECT_EQ(host_.removed, 1);  // the temporary entity
  EXPECT_TRUE(console_.Printed("!Animation gone is no longer valid"));
  // The result holds one entry per distinct name: flap and wave. The setting gone matches no
  // sequence and is dropped with a message.
  ASSERT_EQ(flag->mAnimations.size(), 2u);
  const AnimationSetting* flap = flag->GetAnimationSetting("flap");
  ASSERT_NE(flap, nullptr);
  // The later flap overwrites the index of the earlier one, while mode, speed and flags still come
  // from the file's setting.
  EXPECT_EQ(flap->mSequenceIndex, 2);
  EXPECT_EQ(flap->mMode, 2);
  EXPECT_EQ(flap->mSpeed, 1.5f);
  EXPECT_TRUE(flap->mAnimateAlways);
  const AnimationSetting* wave = flag->GetAnimationSetting("wave");
  ASSERT_NE(wave, nullptr);
  EXPECT_FALSE(wave->mAnimateAlways);  // plain objects do not animate out of view by default

  // Built once unless forced.
  flag->mAnimations.clear();
  // Clearing the map does not clear the built flag, so the unforced call returns without filling
  // it; forcing ignores the flag.
  flag->PrototypeAnimations(nullptr, false);
  EXPECT_TRUE(flag->mAnimations.empty());
  flag->PrototypeAnimations(nullptr, true);
  EXPECT_EQ(flag->mAnimations.size(), 2u);
}

TEST_F(PrototypeModels, WithoutAModelEverySettingGoes) {
  auto prototype = Make(0, u"mod:Models/Objects/None/none.MODEL");
  prototype->mAnimations[BLString("walk")] = Setting("walk", 1, 1.0f, false, false);
  prototype->PrototypeAnimations(nullptr, false);
  EXPECT_TRUE(prototype->mAnimations.empty());
  EXPECT_TRUE(console_.Printed("!Animation walk is no longer valid"));
}

TEST_F(PrototypeModels, DifferenceFromTheDefaultSetting) {
  auto prototype = Make(1, u"m");
  struct Case {
    const char* name;
    float speed;
    bool fromDefaults;
    bool differs;
  };
  // The scene's walk has mode 2 and speed 1.0. Speeds 0.95 and 1.05 still count as equal, 1.06
  // does not. A setting not marked as coming from the defaults differs even with identical values,
  // and so does a name without a default.
  const Case cases[] = {
      {"walk", 1.0f, true, false},  {"walk", 1.05f, true, false}, {"walk", 1.06f, true, true},
      {"walk", 0.95f, true, false}, {"walk", 1.0f, false, true},  {"other", 1.0f, true, true},
  };
  for (const Case& c : cases) {
    AnimationSetting setting = Setting(c.name, 2, c.speed, false, true, c.fromDefaults);
    EXPECT_EQ(prototype->AnimationDiffersFromDefault(&setting), c.differs) << c.name << " " << c.speed;
  }
  AnimationSetting otherMode = Setting("walk", 1, 1.0f, false, true, true);
  EXPECT_TRUE(prototype->AnimationDiffersFromDefault(&otherMode));
  // Null counts as differing, so a caller may pass the result of a failed lookup.
  EXPECT_TRUE(prototype->AnimationDiffersFromDefault(nullptr));
}

TEST_F(PrototypeModels, EditorSettersRefreshThePreview) {
  auto prototype = Make(0, u"mod:Models/Objects/Misc/flag.MODEL");
  // Neither an entity nor an editor exists yet, so the value is stored without a refresh.
  prototype->SetSpecExp(20.0f);
  EXPECT_TRUE(host_.applied.empty());
  prototype->CreatePersistentModel();
  prototype->SetSpecMul(2.0f);
  EXPECT_TRUE(host_.applied.empty());  // no editor
  host_.editor = true;
  prototype->SetSpecExp(30.0f);
  prototype->SetUseCustomThreshold(true);
  prototype->SetCustomThreshold(0.25f);
  // One refresh for each of the three setters called while both the entity and the editor exist.
  // The multiplier set earlier was stored all the same, as checked below.
  EXPECT_EQ(host_.applied.size(), 3u);
  EXPECT_EQ(host_.appliedSpecExp, 30.0f);
  EXPECT_EQ(prototype->mSpecMul, 2.0f);
  EXPECT_TRUE(prototype->mUseCustomThreshold);
  EXPECT_EQ(prototype->mCustomThreshold, 0.25f);
}

}  // namespace
