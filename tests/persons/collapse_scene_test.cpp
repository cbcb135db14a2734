// A person from the bundled prototypes with the generated models of the build's media folder
// (its body and the persons' clip set), run headless tick by tick: heat fells it, it plays its
// collapse once to the clip's end and then lies; the lying clip loops on.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/anim_config.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "engine/render/render_world.h"
#include "game/objects/person_prototype.h"
#include "game/objects/prototype_manager.h"
#include "game/scene/terrain_class.h"
#include "tests/persons/person_world.h"
#include "tests/support/file_bytes.h"
#include "tests/support/install_fixture.h"
#include "tests/support/model_host_stub.h"

namespace collapsetest {

namespace fs = std::filesystem;

const fs::path kSourceMedia = ZUN_SOURCE_MEDIA;
const fs::path kBuildMedia = ZUN_BUILD_MEDIA;

// The generated model a data name stands for ("mod:Models/x.model" or ".anim" is
// "<build media>/Models/x.glb"), loaded once; null when it cannot be read.
std::shared_ptr<eng::Model> GeneratedModel(const std::string& name) {
  static std::map<std::string, std::shared_ptr<eng::Model>> loaded;
  if (auto found = loaded.find(name); found != loaded.end()) return found->second;
  std::string relative = name.substr(name.find(':') + 1);
  relative = relative.substr(0, relative.rfind('.')) + ".glb";
  const auto bytes = testsupport::ReadFileBytes<std::vector<std::uint8_t>>(kBuildMedia / relative);
  auto model = std::make_shared<eng::Model>();
  std::string error;
  if (!bytes || !model->LoadGltf(bytes->data(), bytes->size(), name, error)) {
    ADD_FAILURE() << "cannot load " << (kBuildMedia / relative) << ": " << error;
    model = nullptr;
  }
  loaded[name] = model;
  return model;
}

// Entities of the render world showing the generated models.
class GeneratedModels : public testsupport::ModelHostStub {
 public:
  eng::Entity* CreateModelEntity(int kind, const eng::Vec3& position, const char* modelFile) override {
    (void)kind;
    std::shared_ptr<eng::Model> model = modelFile != nullptr ? GeneratedModel(modelFile) : nullptr;
    if (model == nullptr) return nullptr;
    auto entity = std::make_unique<eng::ModelEntity>();
    entity->SetModel(model);
    entity->SetPosition(position);
    entities.push_back(std::move(entity));
    return entities.back().get();
  }
  void RemoveEntity(eng::Entity* entity) override { entity->Remove(); }

  std::vector<std::unique_ptr<eng::ModelEntity>> entities;
};

class CollapseScene : public testsupport::ModDeviceFixture {
 protected:
  void SetUp() override {
    ModDeviceFixture::SetUp();
    if (HasFatalFailure()) return;
    personworld::PrepareBundledPersons(kSourceMedia, media_);
    fs::copy_file(kSourceMedia / "Tables" / "animationinfo.xml", media_ / "Specs" / "animationinfo.xml");
    eng::SetSequenceSetLoader(&GeneratedModel);
    SetPrototypeModelHost(&models_);
    session_.mission = &mission_;
    SetSceneGameSession(&session_);
    SetSceneEditor(&editor_);
    EPerson::RegisterClass();
    scene_ = std::make_unique<EScene>(false);
    ASSERT_TRUE(scene_->LoadAnimationInfos());
    scene_->LoadMaterials();
    scene_->mGrid.SetRayCaster(&ground_);
    manager_ = std::make_unique<PrototypeManager>();
    manager_->ScanFolders();
  }
  void TearDown() override {
    scene_.reset();
    manager_.reset();
    SetSceneEditor(nullptr);
    SetSceneGameSession(nullptr);
    SetPrototypeModelHost(nullptr);
    eng::SetSequenceSetLoader(nullptr);
    TerrainClassRegistry::Destroy();
    ModDeviceFixture::TearDown();
  }

  EPerson* Place(const char* file, const eng::Vec3& at) {
    auto* prototype = dynamic_cast<PersonPrototype*>(
        manager_->GetPrototype(BLWString((std::string("mod:Prototypes/Persons/") + file).c_str())));
    EXPECT_NE(prototype, nullptr) << file;
    if (prototype == nullptr) return nullptr;
    auto* person = static_cast<EPerson*>(scene_->AddActor(new EPerson(prototype), false));
    constexpr float kHalf = 30.0f;
    person->mPosition = at;
    person->SetBounds({at.x, at.y, at.z, 1.0f}, kHalf, kHalf, 0.0f);
    scene_->mGrid.RemoveObject(person, true);
    person->SetBox(at - eng::Vec3{kHalf, kHalf, kHalf}, at + eng::Vec3{kHalf, kHalf, kHalf});
    scene_->mGrid.AddObject(person);
    return person;
  }

  // One tick of the game, then the animations of the entities that play out of view move on by
  // the tick's length, as the frames between two ticks would move them.
  void Tick() {
    scene_->TickObjects();
    session_.gameTime += session_.GetTickLength();
    eng::AdvanceAnimations(eng::GetRenderWorld(), nullptr, session_.GetTickLength());
  }

  static std::string Playing(const EPerson& person) {
    return person.mAnimationName.GetText() != nullptr ? person.mAnimationName.GetText() : "";
  }

  // The control of the slot that plays the named clip, or null.
  static const eng::AnimControl* ControlOf(const EPerson& person, const std::string& clip) {
    for (const EAnimControl::Slot& slot : person.mAnimControl.GetSlots()) {
      const auto* setting = static_cast<const AnimationSetting*>(slot.entry);
      if (setting != nullptr && clip == setting->mName.GetText()) return slot.control;
    }
    return nullptr;
  }

  GeneratedModels models_;
  personworld::Session session_;
  personworld::Mission mission_;
  personworld::Editor editor_;
  personworld::FlatGround ground_;
  std::unique_ptr<EScene> scene_;
  std::unique_ptr<PrototypeManager> manager_;
};

TEST_F(CollapseScene, APersonFelledByHeatPlaysItsCollapseOnceToTheEndAndThenLies) {
  EPerson* person = Place("Civil/man01.zqp", {0.0f, 0.0f, 0.0f});
  ASSERT_NE(person, nullptr);
  auto* shown = dynamic_cast<eng::ModelEntity*>(person->mEntity);
  ASSERT_NE(shown, nullptr) << "the person shows the generated model";
  ASSERT_TRUE(shown->HasAnimationConfig());
  ASSERT_TRUE(person->HasAnimation("becomeunconsc"));
  Tick();
  ASSERT_EQ(person->mInjuryState, 0);

  // Heat far above its fire resistance, felt on the fire turn: it collapses where it stands.
  person->ApplyDamage(1, 2000.0f, nullptr);
  Tick();
  ASSERT_EQ(person->mInjuryState, 1);
  const std::string collapse = Playing(*person);
  ASSERT_TRUE(collapse == "becomeunconsc" || collapse == "becomeunconsc2") << collapse;
  EXPECT_TRUE(person->mLyingPending);
  EXPECT_FALSE(person->IsAnimationDone());
  const eng::AnimControl* control = ControlOf(*person, collapse);
  ASSERT_NE(control, nullptr);
  EXPECT_FALSE(control->IsLooping());
  const float length = control->GetLength();
  ASSERT_GT(length, 1.0f);

  // It lies once the clip has played to its end, not before, and within the deadline.
  const float tick = session_.GetTickLength();
  int ticks = 0;
  while (person->mLyingPending && ticks * tick < 10.0f) {
    Tick();
    ++ticks;
    if (person->mLyingPending) {
      EXPECT_EQ(Playing(*person), collapse);
    }
  }
  ASSERT_FALSE(person->mLyingPending) << "still collapsing after " << ticks << " ticks";
  EXPECT_GE(static_cast<float>(ticks) * tick, length - tick);
  EXPECT_LE(static_cast<float>(ticks) * tick, length + 2.0f * tick);
  EXPECT_FLOAT_EQ(control->GetCurrentSequenceTime(), length) << "the collapse holds its last pose";
  EXPECT_EQ(Playing(*person).rfind("layingwounded0", 0), 0u) << Playing(*person);
  EXPECT_TRUE(person->mTraceBoxLying);
  EXPECT_EQ(person->mInjuryState, 1);

  // The lying clip loops: long after its own length it still plays.
  for (int more = 0; more < 60; ++more) Tick();
  EXPECT_FALSE(person->IsAnimationDone());
  EXPECT_EQ(Playing(*person).rfind("layingwounded0", 0), 0u) << Playing(*person);
}

}  // namespace collapsetest
