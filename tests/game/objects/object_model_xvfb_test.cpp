// Game objects made from the bundled prototypes in a window on a virtual display (ctest starts
// this program under zun_xvfb_run), with the program's model host, the generated models and the
// shipped shader library of the object techniques: the wooden crate burning down through its
// normal, half-burned and burned models with the charred darkening growing, the small house with
// its chimney part and the "FireSignal" smoke that its indoor fire switches on, the swaying tree,
// and the highlight techniques of the mouse, the fire drone, the tutorial and an object hidden
// behind the house. The pictures are saved next to the test's build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/app_cvars.h"
#include "app/app_hooks.h"
#include "app/particle_host_app.h"
#include "app/prototype_models_app.h"
#include "baselib/moddevice.h"
#include "engine/render/mesh_object_pass.h"
#include "engine/render/mesh_objects.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "engine/render/shader_set_pass.h"
#include "engine/render/technique.h"
#include "game/objects/child_part.h"
#include "game/objects/fire_object.h"
#include "game/objects/generic_object.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/objects/prototype_manager.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/scene/scene_cvars.h"
#include "particles/game_entities.h"
#include "particles/particle_manager.h"
#include "particles/particle_effect.h"
#include "particles/particle_layer.h"
#include "particles/effect_desc.h"
#include "particles/particle_random.h"
#include "particles/particle_render_gl.h"
#include "tests/support/particle_window_test.h"

namespace {

constexpr int kObjectModelWidth = 480;
constexpr int kObjectModelHeight = 270;

// A rectangle of the picture around a projected point.
struct Area {
  int x0, y0, x1, y1;
};

class ObjectModelWindow : public testsupport::ParticleWindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartParticleWindow("zun-objmodel", ZUN_SOURCE_MEDIA, ZUN_BUILD_MEDIA, kObjectModelWidth, kObjectModelHeight));
    ASSERT_NE(eng::GetShaderSetPass(), nullptr);
    // The program's entity classes: game entities show the models, emitters the effects.
    RegisterEngineClasses();
    EFireObject::RegisterClass();
    savedEntityHooks_ = GetAppHooks().entities;
    GetAppHooks().entities.createGameEntity = &BaseGameEntity_cl::Create;
    GetAppHooks().entities.createEmitter = &Emitter_cl::Create;
    // The blob shadows are mesh-buffer objects of the lit view.
    meshes_ = setup->GetRendererNode()->AddComponent(
        std::make_unique<eng::MeshObjectPass>(eng::MeshObjectPass::Kind::World));
    ASSERT_NE(meshes_, nullptr);
    SetPrototypeModelHost(&models_);
    prototypes_ = PrototypeManager::Create();
    ASSERT_NE(prototypes_, nullptr);
    prototypes_->ScanFolders();
    scene_ = std::make_unique<EScene>(false);
  }

  void TearDown() override {
    scene_.reset();
    PrototypeManager::Destroy();
    SetPrototypeModelHost(nullptr);
    GetAppHooks().entities = savedEntityHooks_;
    StopParticleWindow({meshes_});
  }

  void Stage(const eng::Vec3& eye, const eng::Vec3& target) { ASSERT_NO_FATAL_FAILURE(LookAt(eye, target)); }

  // An object of the bundled prototype, of the kind, placed and added to the scene (which loads
  // its model).
  EGenericObject* Place(const char16_t* file, uint32_t kind, const eng::Vec3& position) {
    Prototype* prototype = prototypes_->GetPrototype(BLWString(file));
    EXPECT_NE(prototype, nullptr);
    if (prototype == nullptr) return nullptr;
    auto* object = new EGenericObject(kind, prototype);
    object->mPosition = position;
    scene_->AddActor(object, false);
    EXPECT_NE(object->mEntity, nullptr);
    return object;
  }

  const eng::Model* ModelOf(const EGenericObject& object) {
    const auto* shown = dynamic_cast<const eng::ModelEntity*>(object.mEntity);
    return shown != nullptr ? shown->GetModel() : nullptr;
  }

  // Every fire object of the object active and burning with the energy left (indoor or not as
  // the prototype has it).
  static void Fuel(EGenericObject& object, float energy) {
    for (Actor* actor : object.mFireObjects) {
      EFireObject* fire = ToFireObject(actor);
      ASSERT_NE(fire, nullptr);
      fire->mActive = true;
      fire->mBurning = true;
      fire->mEnergy = energy;
    }
  }

  // Frames of the particles and the scene's visuals.
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) {
      manager_->Update();
      Draw();
    }
  }

  // A frame as the program's loop draws it: entities taken out of the game are freed first.
  eng::Image Draw() {
    app.GetEntities().FreeRemovedEntities();
    // The objects' per-frame step of the scene's update, then the visual pass.
    scene_->StepObjectFrames(GetSceneApplication().GetFrameTime());
    scene_->UpdateObjectVisuals();
    return Frame();
  }

  eng::Image Shot(const char* name) {
    Draw();
    eng::Image image = Draw();
    EXPECT_TRUE(image.SavePng(std::string(ZUN_TEST_OUTPUT "/") + name + ".png"));
    return image;
  }

  Area Around(const eng::Vec3& point, int half) {
    int x = 0, y = 0;
    Project(point, x, y);
    return {std::max(0, x - half), std::max(0, y - half), std::min(kObjectModelWidth, x + half), std::min(kObjectModelHeight, y + half)};
  }

  // Mean red, green and blue over the area.
  static eng::Vec3 Mean(const eng::Image& image, const Area& area) {
    eng::Vec3 sum;
    int count = 0;
    for (int y = area.y0; y < area.y1; ++y)
      for (int x = area.x0; x < area.x1; ++x) {
        const eng::Color c = image.GetPixel(x, y);
        sum = sum + eng::Vec3{static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b)};
        ++count;
      }
    return count > 0 ? sum * (1.0f / static_cast<float>(count)) : sum;
  }

  static float Brightness(const eng::Vec3& colour) { return colour.x + colour.y + colour.z; }

  // Pixels of the area that differ from the picture before by more than `limit` in a channel.
  static int Changed(const eng::Image& after, const eng::Image& before, const Area& area, int limit) {
    int count = 0;
    for (int y = area.y0; y < area.y1; ++y)
      for (int x = area.x0; x < area.x1; ++x) {
        const eng::Color a = after.GetPixel(x, y), b = before.GetPixel(x, y);
        if (std::abs(a.r - b.r) > limit || std::abs(a.g - b.g) > limit || std::abs(a.b - b.b) > limit) ++count;
      }
    return count;
  }

  eng::RendererComponent* meshes_ = nullptr;
  AppPrototypeModels models_;
  AppHooks::Entities savedEntityHooks_;
  PrototypeManager* prototypes_ = nullptr;
  std::unique_ptr<EScene> scene_;
};

TEST_F(ObjectModelWindow, CrateBurnsDownThroughItsThreeModels) {
  ASSERT_NO_FATAL_FAILURE(Stage({40, -60, 190}, {300, 200, 40}));
  zq_fakeshadow.SetBool(true);
  EGenericObject* crate = Place(u"mod:Prototypes/Objects/Misc/crate.zqp", AK_OBJECT, {300, 200, 0});
  ASSERT_NE(crate, nullptr);
  ASSERT_EQ(crate->mFireObjects.size(), 4u);
  const eng::Model* normal = ModelOf(*crate);
  ASSERT_NE(normal, nullptr);

  Fuel(*crate, 1.0f);
  crate->BurnTick();
  EXPECT_EQ(crate->mObjectState, 1);
  EXPECT_FLOAT_EQ(crate->mDarken, 0.0f);
  const eng::Image intact = Shot("crate_normal");
  const Area body = Around({300, 200, 25}, 14);
  const Area top = Around({300, 200, 82}, 10);

  // Below half of its fuel the crate is half burned: a lower, darker model, charred further.
  Fuel(*crate, 0.4f);
  crate->BurnTick();
  EXPECT_EQ(crate->mObjectState, 2);
  const eng::Model* half = ModelOf(*crate);
  ASSERT_NE(half, nullptr);
  EXPECT_NE(half, normal);
  EXPECT_NEAR(crate->mDarken, 0.48f, 1e-4f);
  const std::vector<BLString>& techniques = crate->GetCollectedTechniques();
  ASSERT_EQ(techniques.size(), 1u);
  EXPECT_EQ(techniques[0], "model_darken:darken=0.48");
  const eng::Image halfBurned = Shot("crate_half_burned");
  EXPECT_GT(eng::GetShaderSetPass()->GetDrawnCount(), 0);
  EXPECT_LT(Brightness(Mean(halfBurned, body)), Brightness(Mean(intact, body)) * 0.7f);
  // The half-burned model is 20 units lower: the lid's place shows the ground behind it.
  EXPECT_GT(Changed(halfBurned, intact, top, 40), 40);

  // Spent: burned down to the flat black remains.
  Fuel(*crate, 0.0f);
  crate->BurnTick();
  EXPECT_EQ(crate->mObjectState, 4);
  const eng::Model* burned = ModelOf(*crate);
  ASSERT_NE(burned, nullptr);
  EXPECT_NE(burned, half);
  EXPECT_NEAR(crate->mDarken, 0.8f, 1e-4f);
  const eng::Image burnedDown = Shot("crate_burned");
  EXPECT_LT(Brightness(Mean(burnedDown, Around({300, 200, 12}, 8))),
            Brightness(Mean(halfBurned, Around({300, 200, 12}, 8))));
  EXPECT_GT(Changed(burnedDown, halfBurned, Around({300, 200, 50}, 12), 40), 40);

  // The blob shadow lies under the crate: hiding its objects lightens the ground around it.
  ASSERT_TRUE(crate->HasBlobShadow());
  for (auto& shadow : crate->mShadowObjects) shadow->SetVisibleBitmask(0);
  const eng::Image withoutShadow = Shot("crate_burned_without_blob_shadow");
  const Area ground = Around({300, 200, 0}, 45);
  EXPECT_GT(Changed(burnedDown, withoutShadow, ground, 6), 200);
  EXPECT_LT(Brightness(Mean(burnedDown, ground)), Brightness(Mean(withoutShadow, ground)));
  zq_fakeshadow.SetBool(false);
}

TEST_F(ObjectModelWindow, HouseShowsItsChimneyAndTheFireSignal) {
  // The upper storey and the roof, where the chimney stands and its smoke rises.
  ASSERT_NO_FATAL_FAILURE(Stage({-800, -900, 800}, {0, 0, 520}));
  EGenericObject* house = Place(u"mod:Prototypes/OpenHouses/Town/house02_floor.zqp", AK_OPEN_HOUSE, {0, 0, 0});
  ASSERT_NE(house, nullptr);
  ASSERT_EQ(house->mFireObjects.size(), 1u);
  const Area whole{0, 0, kObjectModelWidth, kObjectModelHeight};
  const eng::Image bare = Shot("house_bare");

  // The map's part record enables the chimney: a part entity on the roof.
  house->SetChildState(701, true);
  const auto* part = house->mChildren.Find(701);
  ASSERT_NE(part, nullptr);
  ASSERT_NE(part->mValue->entity, nullptr);
  EXPECT_FALSE(part->mValue->emitter);
  const eng::Image withChimney = Shot("house_chimney");
  EXPECT_GT(Changed(withChimney, bare, whole, 40), 300);

  // A fire inside switches the fire signal on: the smoke emitter above the chimney.
  Fuel(*house, 1.0f);
  ToFireObject(house->mFireObjects[0])->mInHouse = true;
  house->BurnTick();
  EXPECT_TRUE(house->mFireSignalOn);
  const auto* signal = house->mChildren.Find(702);
  ASSERT_NE(signal, nullptr);
  ASSERT_NE(signal->mValue->entity, nullptr);
  EXPECT_TRUE(signal->mValue->emitter);
  Run(90);
  // The emitter plays the fire signal's own effect (its first layer starts at size 60).
  const auto* emitter = dynamic_cast<const Emitter_cl*>(signal->mValue->entity);
  ASSERT_NE(emitter, nullptr);
  ASSERT_NE(emitter->GetEffect(), nullptr);
  ASSERT_GT(emitter->GetEffect()->GetLayerCount(), 0);
  ParticleEffectDesc layer;
  emitter->GetEffect()->GetLayer(0)->CopyDescriptor(layer);
  EXPECT_FLOAT_EQ(layer.mSizeStart, 60.0f);
  EXPECT_GT(emitter->GetEffect()->CountLiveParticles(), 20);
  const eng::Image smoking = Shot("house_fire_signal");
  EXPECT_GT(Changed(smoking, withChimney, whole, 12), 1500);

  // Moved, the house takes its parts along, the smoke's effect too.
  house->mPosition = {200.0f, 0.0f, 0.0f};
  house->RefreshChildren();
  EXPECT_FLOAT_EQ(emitter->GetEffect()->GetPosition().x, 80.0f);
  EXPECT_FLOAT_EQ(part->mValue->entity->GetPosition().x, 80.0f);

  // Put out: the signal goes off with the fire.
  ToFireObject(house->mFireObjects[0])->mBurning = false;
  house->BurnTick();
  EXPECT_FALSE(house->mFireSignalOn);
  EXPECT_EQ(signal->mValue->entity, nullptr);
}

// The rescue sites' models show where their prototypes stand: the balcony house's balcony, its
// slab and railing in front of the upstairs door, and the snow field, white on the meadow.
TEST_F(ObjectModelWindow, TheRescueSitesShowTheirBalconyAndSnow) {
  struct Site {
    const char16_t* prototype;
    uint32_t kind;
    eng::Vec3 eye, target, mark;
    bool white;
  };
  const Site sites[] = {
      {u"mod:Prototypes/OpenHouses/Town/house03_floor.zqp", AK_OPEN_HOUSE, {-700, -1300, 700}, {0, 0, 380}, {0, -400, 300}, false},
      {u"mod:Prototypes/Objects/Misc/snowfield01.zqp", AK_OBJECT, {-300, -700, 500}, {0, 0, 0}, {0, 0, 4}, true},
  };
  for (const Site& site : sites) {
    const std::string name = BLWString(site.prototype).ToNarrow().GetText();
    SCOPED_TRACE(name);
    ASSERT_NO_FATAL_FAILURE(Stage(site.eye, site.target));
    const std::string file = name.substr(name.rfind('/') + 1, name.rfind('.') - name.rfind('/') - 1);
    const eng::Image bare = Shot((file + "_bare").c_str());
    EGenericObject* object = Place(site.prototype, site.kind, {0, 0, 0});
    ASSERT_NE(object, nullptr);
    const eng::Image shown = Shot(file.c_str());
    const Area mark = Around(site.mark, 10);
    EXPECT_GT(Changed(shown, bare, mark, 30), 200);
    if (site.white) {
      EXPECT_GT(Brightness(Mean(shown, mark)), Brightness(Mean(bare, mark)) + 150.0f);
    }
    scene_->RemoveActor(object);
  }
}

TEST_F(ObjectModelWindow, EveryStateTechniqueIsBuilt) {
  for (const char* name : {"model_fade2cam", "model_alphablend", "highlite_mouseover", "highlite_fwdrone",
                           "highlite_tutorial", "model_darken", "model_occluded"}) {
    SCOPED_TRACE(name);
    std::shared_ptr<eng::Technique> technique = eng::Techniques().CreateTechnique(name);
    ASSERT_NE(technique, nullptr);
    EXPECT_TRUE(technique->IsUsable());
  }
}

TEST_F(ObjectModelWindow, HighlightTechniquesShowOnTheirObjects) {
  ASSERT_NO_FATAL_FAILURE(Stage({-700, -1100, 350}, {0, 0, 150}));
  EGenericObject* house = Place(u"mod:Prototypes/OpenHouses/Town/house02_floor.zqp", AK_OPEN_HOUSE, {0, 0, 0});
  EGenericObject* mouse = Place(u"mod:Prototypes/Objects/Misc/crate.zqp", AK_OBJECT, {-420, -300, 0});
  EGenericObject* drone = Place(u"mod:Prototypes/Objects/Misc/crate.zqp", AK_OBJECT, {-200, -420, 0});
  EGenericObject* tutorial = Place(u"mod:Prototypes/Objects/Misc/crate.zqp", AK_OBJECT, {120, -480, 0});
  EGenericObject* hidden = Place(u"mod:Prototypes/Objects/Trees/tree02.zqp", AK_OBJECT, {60, 420, 0});
  EGenericObject* faded = Place(u"mod:Prototypes/Objects/Misc/crate.zqp", AK_OBJECT, {-600, -420, 0});
  ASSERT_TRUE(house != nullptr && mouse != nullptr && drone != nullptr && tutorial != nullptr && hidden != nullptr &&
              faded != nullptr);
  // The swaying tree plays its default animation.
  ASSERT_NE(hidden->mCurrentAnimation, nullptr);
  const eng::Image plain = Shot("highlights_off");

  mouse->SetMouseOver(true);
  drone->SetDroneHighlight(true);
  tutorial->SetTutorialHighlight(true);
  faded->SetTechniqueName("alphablend");
  EXPECT_TRUE(faded->mTransparent);
  hidden->mOcclusionLevel = 4;
  hidden->GetShaderTechnique(nullptr);
  EXPECT_EQ(hidden->GetCollectedTechniques().front(), "model_occluded:glowcolor=0.20,1.00,0.20,0.40");
  const eng::Image lit = Shot("highlights_on");

  const Area mouseArea = Around({-420, -300, 45}, 10);
  const Area droneArea = Around({-200, -420, 45}, 10);
  const Area tutorialArea = Around({120, -480, 45}, 10);
  EXPECT_GT(Brightness(Mean(lit, mouseArea)), Brightness(Mean(plain, mouseArea)) + 30.0f);
  EXPECT_GT(Brightness(Mean(lit, droneArea)), Brightness(Mean(plain, droneArea)) + 30.0f);
  // The tutorial's colour is green-blue: green rises most.
  const eng::Vec3 before = Mean(plain, tutorialArea), after = Mean(lit, tutorialArea);
  EXPECT_GT(after.y - before.y, 25.0f);
  EXPECT_GT(after.y - before.y, after.x - before.x);
  // The half-transparent crate lets the ground through: between its own colour and the ground's.
  const Area fadedArea = Around({-600, -420, 45}, 8);
  const eng::Vec3 opaque = Mean(plain, fadedArea), blended = Mean(lit, fadedArea);
  EXPECT_GT(Changed(lit, plain, fadedArea, 12), 80);
  EXPECT_GT(blended.y, opaque.y + 10.0f);  // the pale green ground shows through the brown crate
  // The tree behind the house shows through it in green.
  const Area behind = Around({60, 420, 220}, 8);
  const eng::Vec3 wallBefore = Mean(plain, behind), wallAfter = Mean(lit, behind);
  EXPECT_GT(wallAfter.y - wallBefore.y, 20.0f);
  EXPECT_GT(wallAfter.y - wallBefore.y, 2.0f * (wallAfter.x - wallBefore.x));
}

}  // namespace
