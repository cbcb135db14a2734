// A switch of modification ("switchmod") while the scene holds objects: the prototypes and fire
// materials are read anew, and every holder afterwards points at the data read from the new
// modification, never at what was destroyed (the sanitizers stop a test that reads it).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "baselib/modmanager.h"
#include "game/actors/spawn_point.h"
#include "game/objects/fire_object.h"
#include "game/objects/object.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_manager.h"
#include "game/scene/escene.h"
#include "game/scene/scene_reload.h"
#include "tests/support/install_fixture.h"

namespace {

namespace fs = std::filesystem;
using testsupport::WriteBytes;

const fs::path kReloadFixtures = ZUN_TEST_FIXTURES;

constexpr char16_t kCrate[] = u"mod:Prototypes/Objects/Test/crate.zqp";
constexpr char16_t kBarrel[] = u"mod:Prototypes/Objects/Test/barrel.zqp";

// A plain object's prototype with one animation entry "sway" of the mode.
std::string CrateXml(const std::string& name, int swayMode) {
  return "<?xml version=\"1.0\" ?>\n<Prototype Version=\"258\" Name=\"" + name +
         "\" ModelName=\"mod:Models/Objects/Misc/empty.MODEL\" Placement=\"3\" Collision=\"1\" TerrainClass=\"0\">"
         "<animations><animation name=\"sway\" mode=\"" +
         std::to_string(swayMode) + "\" /></animations></Prototype>\n";
}

std::string MaterialsXml(const std::string& woodMaxTemp) {
  return "<Materials><material name=\"Wood\" maxtemp=\"" + woodMaxTemp + "\" />"
         "<material name=\"Straw\" maxtemp=\"150\" /></Materials>";
}

// The scene and the prototype manager over a fake installation whose test modification has its
// own crate prototype and its own materials; "switchmod testmod" runs the reloads the program
// installs for them.
class SceneReload : public testsupport::ModDeviceFixture {
 protected:
  void SetUp() override {
    ModDeviceFixture::SetUp();
    if (HasFatalFailure()) return;
    WriteFile(media_ / "Prototypes/Objects/Test/crate.zqp", CrateXml("Crate", 1));
    WriteFile(media_ / "Prototypes/Objects/Test/barrel.zqp", CrateXml("Barrel", 1));
    WriteFile(media_ / "Specs/materials.xml", MaterialsXml("300"));
    fs::copy(kReloadFixtures / "mods" / "testmod", mods_ / "testmod", fs::copy_options::recursive);
    WriteFile(mods_ / "testmod/Prototypes/Objects/Test/crate.zqp", CrateXml("Crate of the modification", 2));
    WriteFile(mods_ / "testmod/Specs/materials.xml", "<Materials><material name=\"Wood\" maxtemp=\"900\" /></Materials>");
    EObject::RegisterClass();
    EFireObject::RegisterClass();
    SpawnPoint::RegisterClass();
    scene_ = std::make_unique<EScene>(false);
    prototypes_ = std::make_unique<PrototypeManager>();
    ASSERT_TRUE(prototypes_->ScanFolders());
  }
  void TearDown() override {
    scene_.reset();
    prototypes_.reset();
    ModDeviceFixture::TearDown();
  }

  static void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    WriteBytes(path, text);
  }
  // "switchmod testmod" with the program's reloads of the prototypes and the materials.
  static bool SwitchToTheTestModification() {
    BLModReloadHooks hooks;
    hooks.rescanPrototypes = &ReloadScenePrototypes;
    hooks.reloadMaterials = &ReloadSceneMaterials;
    return testsupport::SwitchModWith(hooks, "testmod");
  }
  EGenericObject* AddObject(const char16_t* prototype) {
    return dynamic_cast<EGenericObject*>(scene_->AddObjectFromPrototype(prototypes_->GetPrototype(prototype), -1));
  }
  static std::string Name(const Prototype* prototype) {
    return prototype != nullptr ? prototype->mName.ToNarrow().GetText() : "(none)";
  }

  std::unique_ptr<EScene> scene_;
  std::unique_ptr<PrototypeManager> prototypes_;
};

TEST_F(SceneReload, GameObjectsPointAtTheReloadedPrototypeAndItsAnimationEntry) {
  EGenericObject* crate = AddObject(kCrate);
  EGenericObject* still = AddObject(kCrate);
  ASSERT_NE(crate, nullptr);
  ASSERT_NE(still, nullptr);
  crate->mCurrentAnimation = crate->mPrototype->GetAnimationSetting("sway");
  ASSERT_NE(crate->mCurrentAnimation, nullptr);

  ASSERT_TRUE(SwitchToTheTestModification());

  Prototype* reloaded = prototypes_->GetPrototype(kCrate);
  ASSERT_NE(reloaded, nullptr);
  EXPECT_EQ(Name(reloaded), "Crate of the modification");
  for (EGenericObject* object : {crate, still}) {
    EXPECT_EQ(object->mPrototype, reloaded);
    EXPECT_EQ(Name(object->GetPrototype()), "Crate of the modification");
    EXPECT_TRUE(object->mMissingPrototypeName.IsEmpty());
  }
  const auto* sway = static_cast<const AnimationSetting*>(crate->mCurrentAnimation);
  ASSERT_EQ(sway, reloaded->GetAnimationSetting("sway"));
  EXPECT_EQ(sway->mMode, 2);
  EXPECT_EQ(still->mCurrentAnimation, nullptr);
  // The replaced prototypes live on only while objects made from them may still describe
  // themselves by them: the scene's next clearing destroys them.
  EXPECT_GT(prototypes_->GetRetiredCount(), 0u);
  scene_->Clear();
  EXPECT_EQ(prototypes_->GetRetiredCount(), 0u);
}

TEST_F(SceneReload, AnObjectWhosePrototypeIsGoneKeepsItsNameAsTheMissingOne) {
  EGenericObject* barrel = AddObject(kBarrel);
  ASSERT_NE(barrel, nullptr);
  fs::remove(media_ / "Prototypes/Objects/Test/barrel.zqp");

  ASSERT_TRUE(SwitchToTheTestModification());

  EXPECT_EQ(barrel->mPrototype, nullptr);
  EXPECT_EQ(barrel->mCurrentAnimation, nullptr);
  EXPECT_EQ(barrel->mMissingPrototypeName, BLWString(kBarrel));
}

TEST_F(SceneReload, SpawnPointEntriesPointAtTheReloadedPrototypesAndLoseTheGoneOnes) {
  auto* point = dynamic_cast<SpawnPoint*>(scene_->CreateSpawnPoint());
  ASSERT_NE(point, nullptr);
  point->AddEntry(prototypes_->GetPrototype(kBarrel), 2.0f);
  point->AddEntry(prototypes_->GetPrototype(kCrate), 1.0f);
  point->mLastPrototype = point->mEntries[1].prototype;
  fs::remove(media_ / "Prototypes/Objects/Test/barrel.zqp");

  ASSERT_TRUE(SwitchToTheTestModification());

  ASSERT_EQ(point->GetEntries().size(), 1u);
  EXPECT_EQ(point->GetEntries()[0].prototype, prototypes_->GetPrototype(kCrate));
  EXPECT_EQ(Name(point->GetEntries()[0].prototype), "Crate of the modification");
  EXPECT_EQ(point->GetEntries()[0].weight, 1.0f);
  EXPECT_EQ(point->mLastPrototype, point->GetEntries()[0].prototype);
}

TEST_F(SceneReload, FireObjectsPointAtTheReloadedMaterialOfTheirName) {
  // Wood is in both files (hotter in the modification's); Straw only in the game's, so its fire
  // object falls back to the modification's Standard.
  const struct {
    const char* material;
    const char* after;
    float maxTemp;
  } cases[] = {{"Wood", "Wood", 900.0f}, {"Straw", "Standard", 200.0f}};
  std::vector<EFireObject*> fires;
  for (const auto& c : cases) {
    EFireObject* fire = ToFireObject(scene_->CreateFireObject(true));
    ASSERT_NE(fire, nullptr);
    fire->SetMaterial(c.material);
    ASSERT_NE(fire->mMaterial, nullptr);
    fires.push_back(fire);
  }

  ASSERT_TRUE(SwitchToTheTestModification());

  for (size_t k = 0; k < fires.size(); ++k) {
    const Material* material = fires[k]->mMaterial;
    EXPECT_EQ(material, scene_->FindMaterial(cases[k].after)) << cases[k].material;
    ASSERT_NE(material, nullptr) << cases[k].material;
    EXPECT_EQ(material->mMaxTemp, cases[k].maxTemp) << cases[k].material;
  }
}

}  // namespace
