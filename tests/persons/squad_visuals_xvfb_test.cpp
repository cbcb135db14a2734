// The squad role's visuals in a window on a virtual display (ctest starts this program under
// zun_xvfb_run): a firefighter's hose jet on a burning crate, a firefighter's extinguisher spray, a
// doctor's defibrillator paddles and the rescue dog sniffing as it searches, all from the bundled
// prototypes. The picture is saved beside the test's build folder as "squad_visuals.png".
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/mesh_object_pass.h"
#include "engine/render/model.h"
#include "game/objects/fire_object.h"
#include "game/objects/object.h"
#include "game/objects/prototype.h"
#include "game/persons/person.h"
#include "game/persons/role_squad.h"
#include "game/scene/escene.h"
#include "game/scene/mesh_batcher.h"
#include "game/scene/scene_seams.h"
#include "particles/particle_render_gl.h"
#include "particles/waterjet.h"
#include "tests/support/flat_ground.h"
#include "tests/support/image_change.h"
#include "tests/support/prototype_window_test.h"

namespace {

// Draws four people and a burning crate before and after their equipment and effects have run,
// then checks that pixels changed where each effect should show. The fixture installs a session
// clock, a jet environment and a silent sound sink through global setters, and TearDown clears
// them again. Run moves that clock on together with animations, roles, fire and particles, while
// the jets read the same clock through a reference. Pixel checks need the reference picture to be
// taken before any equipment is handed out.
constexpr int kSquadVisualsWidth = 960;
constexpr int kSquadVisualsHeight = 480;

class SquadVisualsSession : public SceneGameSession {
 public:
  bool Exists() const override { return true; }
  int GetSessionKind() const override { return 1; }
  float GetTickLength() const override { return 0.05f; }
  float GetGameTime() const override { return time; }
  float time = 0.0f;
};

// The jets of this window: the session's clock, nothing in the way, streams drawn by the particle
// pass.
class JetWorld : public WaterJetEnvironment {
 public:
  explicit JetWorld(const SquadVisualsSession& session) : session_(session) {}
  float GetGameTime() override { return session_.time; }
  // Reports no hit and leaves the WaterJetHit as the caller passed it.
  bool FindNearestIntersection(const eng::Vec3&, const eng::Vec3&, WaterJetHit&) override { return false; }
  WaterJetMesh* CreateMesh() override { return new WaterJetStreamMesh(); }

 private:
  const SquadVisualsSession& session_;
};

// No sound on the virtual display.
class Silence : public SquadSounds {
 public:
  int Play(const char16_t*, const eng::Vec3&, bool) override { return 0; }
  void Stop(int) override {}
  bool IsPlaying(int) const override { return false; }
  bool IsMuted() const override { return true; }
};

class SquadVisuals : public testsupport::PrototypeWindowTest {
 protected:
  void SetUp() override {
    // An ASSERT inside the helper returns only from the helper, so its failure has to be passed on
    // here. Otherwise SetUp would carry on without a window.
    ASSERT_NO_FATAL_FAILURE(StartPrototypeWindow("zun-squad-visuals", ZUN_SOURCE_MEDIA, ZUN_BUILD_MEDIA, kSquadVisualsWidth, kSquadVisualsHeight));
    EPerson::RegisterClass();
    EObject::RegisterClass();
    EFireObject::RegisterClass();
    // The three setters receive plain addresses of fixture members. They are installed before the
    // scene is built, so whatever the scene does from here on finds them.
    SetSceneGameSession(&session_);
    SetSquadJetEnvironment(&jets_);
    SetSquadSounds(&silence_);
    scene_ = std::make_unique<EScene>(false);
    scene_->mGrid.SetRayCaster(&ground_);
    scene_->mMeshBatcher->SetEnabled(true);
    scene_->LoadAnimationInfos();
    world_ = AddWorldPass();
  }

  void TearDown() override {
    // The scene goes first, while the session, jets and sounds are still installed, so its actors
    // never outlive what they may call. The window is stopped only after the global pointers are
    // cleared.
    scene_.reset();
    SetSquadSounds(nullptr);
    SetSquadJetEnvironment(nullptr);
    SetSceneGameSession(nullptr);
    StopPrototypeWindow({world_});
    worldPass = nullptr;
  }

  // Uses EXPECT and an explicit null return, because gtest's ASSERT macros need a void function.
  // The test therefore asserts each result itself.
  EPerson* PlacePerson(const char* file, const eng::Vec3& at, float heading) {
    Prototype* prototype = prototypes_->GetPrototype(BLWString(file));
    EXPECT_NE(prototype, nullptr) << file;
    if (prototype == nullptr) return nullptr;
    auto* person = new EPerson(prototype);
    person->mPosition = at;
    person->mRotation = eng::EulerToMatrix({heading, 0.0f, 0.0f});
    scene_->AddActor(person, false);
    person->SetRole(PRT_SQUAD, true);
    if (auto* shown = dynamic_cast<eng::ModelEntity*>(person->mEntity)) shown->SetAlwaysAnimate(true);
    // Plain pointers for Run to tick. The fixture never deletes them and only uses them while the
    // scene exists.
    persons_.push_back(person);
    return person;
  }

  // Gives null for a null person as well as for a role of another class, so callers need only one
  // check.
  static PersonRoleSquad* Squad(EPerson* person) {
    return person != nullptr ? dynamic_cast<PersonRoleSquad*>(person->GetRole()) : nullptr;
  }

  // Ticks of the roles (a twentieth of a second each) with animation and particle frames.
  void Run(int ticks) {
    for (int i = 0; i < ticks; ++i) {
      // The clock moves first, so the roles and jets of this round read the new time. Run(40)
      // covers 40 × 0.05 = 2 seconds.
      session_.time += 0.05f;
      eng::AdvanceAnimations(eng::GetRenderWorld(), nullptr, 0.05f);
      for (EPerson* person : persons_) {
        person->UpdateEquipmentModel();
        if (PersonRoleSquad* role = Squad(person)) role->Tick();
      }
      turn_.Tick(*scene_);
      manager_->Update();
    }
  }

  // Entities already removed are freed and the objects' visuals brought up to date before
  // rendering. Two frames are drawn and only the second one's image is returned.
  eng::Image Draw() {
    app.GetEntities().FreeRemovedEntities();
    scene_->UpdateObjectVisuals();
    Frame();
    return Frame();
  }

  // Takes two world points as opposite corners of a screen rectangle. The projected corners are
  // sorted with min and max, because the point with the larger world coordinate need not have the
  // larger pixel coordinate; callers may pass them in either order.
  int Changed(const eng::Image& before, const eng::Image& after, const eng::Vec3& a, const eng::Vec3& b) {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Project(a, x0, y0);
    Project(b, x1, y1);
    return testsupport::CountChangedPixels(before, after, std::min(x0, x1), std::min(y0, y1), std::max(x0, x1),
                                           std::max(y0, y1));
  }

  SquadVisualsSession session_;
  // Must stay below session_: jets_ binds a reference to it, and members are built in the order of
  // declaration and destroyed in reverse.
  JetWorld jets_{session_};
  Silence silence_;
  FireTurn turn_;
  testsupport::FlatGround ground_;
  std::unique_ptr<EScene> scene_;
  std::vector<EPerson*> persons_;
  eng::MeshObjectPass* world_ = nullptr;
};

TEST_F(SquadVisuals, JetSprayPaddlesAndTheSearchingDog) {
  ASSERT_NO_FATAL_FAILURE(LookAt({0, -1700, 700}, {0, 150, 80}));
  // A burning crate on the left with a hose firefighter before it; an extinguisher firefighter,
  // a doctor and the rescue dog to the right.
  Prototype* cratePrototype = prototypes_->GetPrototype(BLWString(u"mod:Prototypes/Objects/Misc/crate.zqp"));
  ASSERT_NE(cratePrototype, nullptr);
  Actor* added = scene_->AddObjectFromPrototype(cratePrototype, -1);
  ASSERT_NE(added, nullptr);
  auto* crate = dynamic_cast<EGenericObject*>(added);
  ASSERT_NE(crate, nullptr);
  if (crate == nullptr) return;
  crate->SetTransform({-650, 350, 0}, eng::Mat3{});
  crate->PushTransform();
  // Shares the crate's x and y but lies 40 up. The hose is later aimed at this same point, (-650,
  // 350, 40).
  auto* fire = new EFireObject(eng::Vec4{-650.0f, 350.0f, 40.0f, 1.0f}, 100.0f, 300.0f, "Standard");
  scene_->AddActor(fire, false);
  fire->AddLargeFireEffect("fire", {0, 0, 10, 1}, {0, 0, 0, 1});
  fire->Ignite();

  EPerson* hose = PlacePerson("mod:Prototypes/Persons/Squad/ff01.zqp", {-650, -250, 0}, 90.0f);
  EPerson* spray = PlacePerson("mod:Prototypes/Persons/Squad/ff01.zqp", {-50, -150, 0}, 60.0f);
  EPerson* doctor = PlacePerson("mod:Prototypes/Persons/Squad/doctor01.zqp", {350, -100, 0}, -90.0f);
  EPerson* dog = PlacePerson("mod:Prototypes/Persons/Ambulance/rescuedog.zqp", {700, -150, 0}, 200.0f);
  ASSERT_NE(hose, nullptr);
  ASSERT_NE(spray, nullptr);
  ASSERT_NE(doctor, nullptr);
  ASSERT_NE(dog, nullptr);
  for (EPerson* person : persons_) person->PlayIdleAnim();
  // Two ticks, 0.1 seconds, let the idle poses take hold before the reference picture, so the
  // start of the animation does not count as a change.
  Run(2);
  const eng::Image before = Draw();

  hose->SetEquipment(EQUIP_FIREHOSE);
  spray->SetEquipment(EQUIP_EXTINGUISHER);
  PersonRoleSquad* hoseRole = Squad(hose);
  PersonRoleSquad* sprayRole = Squad(spray);
  PersonRoleSquad* doctorRole = Squad(doctor);
  PersonRoleSquad* dogRole = Squad(dog);
  ASSERT_NE(hoseRole, nullptr);
  ASSERT_NE(sprayRole, nullptr);
  ASSERT_NE(doctorRole, nullptr);
  ASSERT_NE(dogRole, nullptr);
  if (hoseRole == nullptr || sprayRole == nullptr || doctorRole == nullptr || dogRole == nullptr) return;
  EXPECT_TRUE(dog->IsRescueDog());
  hoseRole->SetJet({-650, 350, 40, 1}, crate->GetId());
  sprayRole->StartExtinguisherEffect();
  doctorRole->StartDefib();
  // The state is set directly instead of through a search order, so UpdateMoveAnim has to pick the
  // animation from it. The name is checked only after 40 ticks, so the roles' ticks must not
  // replace it.
  dogRole->mDogState = PersonRoleSquad::kDogSearching;
  dog->UpdateMoveAnim(false);
  Run(40);
  ASSERT_NE(hoseRole->GetJet(), nullptr);
  EXPECT_GT(hoseRole->GetJet()->GetPrimitiveCount(), 0);
  EXPECT_NE(sprayRole->GetExtinguishEffect(), nullptr);
  EXPECT_NE(doctorRole->GetDefibRight(), nullptr);
  EXPECT_NE(doctorRole->GetDefibLeft(), nullptr);
  EXPECT_EQ(dog->mAnimationName, "snif");

  const eng::Image picture = Draw();
  const std::string file = std::string(ZUN_TEST_OUTPUT) + "/squad_visuals.png";
  // Saved ahead of the pixel checks, so that a failing one leaves behind the picture its message
  // points to.
  ASSERT_TRUE(picture.SavePng(file));
  const std::string see = "see " + file;
  // The stream between the hose and the crate, the spray before the second firefighter, the
  // paddles at the doctor's hands.
  EXPECT_GT(Changed(before, picture, {-700, -150, 250}, {-600, 300, 0}), 150) << see;
  EXPECT_GT(Changed(before, picture, {-40, -140, 200}, {250, 100, 0}), 30) << see;
  // The paddles cover few pixels, hence a floor of 5 against 30 for the spray and 150 for the
  // stream.
  EXPECT_GT(Changed(before, picture, {300, -150, 150}, {400, -50, 50}), 5) << see;
}

}  // namespace
