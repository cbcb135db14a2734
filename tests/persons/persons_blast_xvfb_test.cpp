// Persons of the bundled prototypes with physics, in a window on a virtual display (ctest starts
// this program under zun_xvfb_run): every humanoid prototype binds one body to each bone of its
// model's skeleton, and a blast throws the person standing near it as a ragdoll, which lands
// away from where it stood and gets up there, while a person beyond the blast's reach stands on.
// The pictures before and during the throw are saved beside the test's build folder as
// "persons_blast_before.png" and "persons_blast.png".
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/render/image.h"
#include "engine/render/mesh_object_pass.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "game/actors/force_field.h"
#include "game/objects/object.h"
#include "game/objects/prototype.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "physics/physics_entity.h"
#include "physics/physics_manager.h"
#include "tests/physics/physics_test_support.h"
#include "tests/support/image_change.h"
#include "tests/support/prototype_window_test.h"
#include "tools/modelgen/person_clips.h"

namespace persons_blast_xvfb_test {

namespace fs = std::filesystem;

constexpr int kBlastWidth = 800;
constexpr int kBlastHeight = 400;
constexpr float kStep = 1.0f / 50.0f;
// More physics steps than a ragdoll may twitch before it gets up.
constexpr int kStepLimit = EPerson::kRagdollMaxSteps + 100;

class Session : public SceneGameSession {
 public:
  bool Exists() const override { return true; }
  int GetSessionKind() const override { return 1; }
  float GetTickLength() const override { return 0.05f; }
};

class PersonsBlast : public testsupport::PrototypeWindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(
        StartPrototypeWindow("zun-blast", ZUN_SOURCE_MEDIA, ZUN_BUILD_MEDIA, kBlastWidth, kBlastHeight));
    world_ = AddWorldPass();
    GetAppHooks().entities.createPhysicsEntity = &TvkPhysXEntity::Create;
    PhysicsManager::CreateInstance();
    physics_ = PhysicsManager::GetInstance();
    ASSERT_NE(physics_, nullptr);
    ground_ = physicstest::MakeGround(physics_->GetWorld());
    SetSceneGameSession(&session_);
    EPerson::RegisterClass();
    EObject::RegisterClass();
    scene_ = std::make_unique<EScene>(false);
    scene_->LoadAnimationInfos();
  }

  void TearDown() override {
    scene_.reset();
    app.GetEntities().FreeRemovedEntities();
    ground_.reset();
    PhysicsManager::DestroyInstance();
    SetSceneGameSession(nullptr);
    StopPrototypeWindow({world_});
    worldPass = nullptr;
  }

  EPerson* Place(const std::string& file, const eng::Vec3& position) {
    Prototype* prototype = prototypes_->GetPrototype(BLWString(("mod:Prototypes/Persons/" + file).c_str()));
    EXPECT_NE(prototype, nullptr) << file;
    if (prototype == nullptr) return nullptr;
    auto* person = new EPerson(prototype);
    person->mPosition = position;
    person->mRotation = eng::RotationZ(-1.5707963f);
    scene_->AddActor(person, false);
    person->SetAnimation(BLString("idle"), false, true, false);
    if (auto* shown = dynamic_cast<eng::ModelEntity*>(person->mEntity)) shown->SetAlwaysAnimate(true);
    return person;
  }

  eng::Image Draw() {
    app.GetEntities().FreeRemovedEntities();
    Frame();
    return Frame();
  }

  Session session_;
  eng::MeshObjectPass* world_ = nullptr;
  PhysicsManager* physics_ = nullptr;
  std::unique_ptr<physicstest::SimBody> ground_;
  std::unique_ptr<EScene> scene_;
};

// The person prototypes of a humanoid: every one of the civilians, the squad and the gangsters
// but the paramedic pair, whose model carries two skeletons and a stretcher.
std::vector<std::string> HumanoidPrototypes() {
  std::vector<std::string> files;
  const fs::path persons = fs::path(ZUN_SOURCE_MEDIA) / "Prototypes" / "Persons";
  for (const char* folder : {"Civil", "Squad", "Gangsters"})
    for (const fs::directory_entry& entry : fs::directory_iterator(persons / folder)) {
      const std::string name = entry.path().filename().string();
      if (entry.path().extension() != ".zqp" || name == "paramedics01.zqp" || name == "paramedics01_injured.zqp")
        continue;
      files.push_back(std::string(folder) + "/" + name);
    }
  return files;
}

TEST_F(PersonsBlast, EveryHumanoidPrototypeBindsABodyToEachBone) {
  const std::vector<std::string> humanoids = HumanoidPrototypes();
  ASSERT_GT(humanoids.size(), 40u);
  const std::set<std::string> bones(std::begin(personclips::kBoneNames), std::end(personclips::kBoneNames));
  for (const std::string& file : humanoids) {
    SCOPED_TRACE(file);
    EPerson* person = Place(file, {0.0f, 0.0f, 0.0f});
    ASSERT_NE(person, nullptr);
    const PhysicsObject& description = person->GetPrototype()->mPhysicsObject;
    EXPECT_TRUE(description.enabled);
    // One body per bone, each named after its bone, every bone once.
    std::set<std::string> named;
    for (const auto& body : description.bodies) {
      EXPECT_FALSE(body->geoms.empty()) << body->name.GetText();
      named.insert(body->name.GetText());
    }
    EXPECT_EQ(description.bodies.size(), bones.size());
    EXPECT_EQ(named, bones);
    // The person's bodies are made on its model's skeleton: every body found its bone. They
    // follow the skeleton: the person walks (and follows its paths) until it falls.
    EXPECT_TRUE(person->mRagdollBodies);
    EXPECT_FALSE(person->mPhysicsDriven);
    ASSERT_NE(person->mPhysicsEntity, nullptr);
    EXPECT_EQ(person->mPhysicsEntity->GetActorCount(), personclips::kBoneCount);
    EXPECT_FALSE(person->mPhysicsEntity->IsBoneBindingFailed());
    scene_->RemoveActor(person);
  }
  EXPECT_FALSE(console_.Printed("Fehler bei Zuordnung"));
}

TEST_F(PersonsBlast, APersonNearABlastIsThrownAsARagdollAndGetsUpWhereItLanded) {
  ASSERT_NO_FATAL_FAILURE(LookAt({0, -1400, 700}, {250, 0, 60}));
  EPerson* nearPerson = Place("Civil/man01.zqp", {0.0f, 0.0f, 0.0f});
  EPerson* farPerson = Place("Squad/ff01.zqp", {700.0f, 300.0f, 0.0f});
  ASSERT_NE(nearPerson, nullptr);
  ASSERT_NE(farPerson, nullptr);
  for (EPerson* person : {nearPerson, farPerson}) person->PushTransform();
  const eng::Image before = Draw();
  ASSERT_TRUE(before.SavePng(std::string(ZUN_TEST_OUTPUT) + "/persons_blast_before.png"));
  // Standing, the bodies only follow the skeleton: a ray through the near person's chest (or
  // anything thrown past it) finds nothing.
  const auto chestHit = [&]() {
    const btVector3 from(0.0f, -200.0f * kPhysicsScale, 120.0f * kPhysicsScale);
    const btVector3 to(0.0f, 200.0f * kPhysicsScale, 120.0f * kPhysicsScale);
    btCollisionWorld::ClosestRayResultCallback ray(from, to);
    physics_->GetWorld()->rayTest(from, to, ray);
    return ray.hasHit();
  };
  EXPECT_FALSE(chestHit());
  const eng::Vec3 nearStood = nearPerson->mPosition;
  const eng::Vec3 farStood = farPerson->mPosition;
  const float nearHealth = nearPerson->mHealth;

  // The blast 300 to the near person's west: its push there is well above the least force and
  // capped; the far person stands beyond its radius.
  ForceField blast;
  blast.mDisplay = false;
  blast.mType = ForceField::kRadial;
  blast.mForceType = ForceField::kLinear;
  blast.mForce = 100000.0f;
  blast.mForceFactor = 1.0f;
  blast.mRadius = 800.0f;
  blast.mPosition = {-300.0f, 0.0f, 0.0f, 1.0f};
  for (EPerson* person : {nearPerson, farPerson}) person->ApplyForceFieldPush(&blast);
  EXPECT_TRUE(nearPerson->IsRagdoll());
  EXPECT_TRUE(nearPerson->mPhysicsDriven);
  EXPECT_FALSE(farPerson->mPhysicsDriven);
  // Falling, they are solid: the ray finds the ragdoll where it stood.
  EXPECT_TRUE(chestHit());
  EXPECT_FALSE(farPerson->IsRagdoll());
  EXPECT_LT(nearPerson->mHealth, nearHealth);

  // The ragdoll flies: its drawn model follows the bodies east, away from the blast.
  float farthest = 0.0f;
  int steps = 0;
  eng::Image during;
  for (; steps < kStepLimit && nearPerson->IsRagdoll(); ++steps) {
    physicstest::RunFrames(*physics_, 1, kStep);
    for (EPerson* person : {nearPerson, farPerson}) person->SyncFromEntity();
    if (nearPerson->mEntity != nullptr) farthest = std::max(farthest, nearPerson->mEntity->GetPosition().x - nearStood.x);
    if (steps == 15) during = Draw();
  }
  ASSERT_GT(during.GetWidth(), 0);
  const std::string file = std::string(ZUN_TEST_OUTPUT) + "/persons_blast.png";
  ASSERT_TRUE(during.SavePng(file));
  EXPECT_FALSE(nearPerson->IsRagdoll()) << "the ragdoll still flies after " << steps << " steps";
  EXPECT_GT(farthest, 60.0f) << "the ragdoll was not thrown";
  // It gets up where it landed, not where it stood; the far person never moved.
  EXPECT_GT(nearPerson->mPosition.x - nearStood.x, 40.0f);
  EXPECT_NEAR(nearPerson->mPosition.y, nearStood.y, 60.0f);
  EXPECT_EQ(farPerson->mPosition, farStood);
  // The thrown person's bones lost the ragdoll's pose again.
  if (auto* shown = dynamic_cast<eng::ModelEntity*>(nearPerson->mEntity)) {
    EXPECT_FALSE(shown->HasCustomBoneTransforms());
  }

  // Mid-flight the picture changed where the near person stood (it left), not where the far one
  // stands.
  const auto changedAround = [&](const eng::Vec3& at) {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Project({at.x - 40.0f, at.y, at.z + 180.0f}, x0, y0);
    Project({at.x + 40.0f, at.y, at.z}, x1, y1);
    return testsupport::CountChangedPixels(before, during, x0, y0, x1, y1);
  };
  EXPECT_GT(changedAround(nearStood), 200) << "see " << file;
  EXPECT_LT(changedAround(farStood), 100) << "see " << file;
}

}  // namespace persons_blast_xvfb_test
