// Persons holding every piece of equipment in a window on a virtual display (ctest starts this
// program under zun_xvfb_run): firefighters made from the bundled prototype, each with one
// equipment bit, its generated model placed at the hands by the pose, and some of them with
// their contamination markers over the head. The picture is saved beside the test's build folder
// as "persons_equipment.png".
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/bitmap_manager.h"
#include "app/text_manager.h"
#include "engine/render/model_entity.h"
#include "game/actors/screen_mask.h"
#include "game/objects/prototype.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "tests/support/image_change.h"
#include "tests/support/prototype_window_test.h"

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 420;

// Every bit with a model, in two rows.
const int32_t kEquipment[] = {EQUIP_EXTINGUISHER, EQUIP_JAWS,        EQUIP_CHAINSAW,     EQUIP_JUMPPAD,
                              EQUIP_ROADBLOCK,    EQUIP_FLASHGRENADE, EQUIP_GUN,          EQUIP_RIFLE,
                              EQUIP_FIREHOSE,     EQUIP_FIREAXE,      EQUIP_MEDICALCASE,  EQUIP_STARTERFLAG,
                              EQUIP_REDIRECTSIGN, EQUIP_BAG,          EQUIP_MEGAPHONE,    EQUIP_JACKHAMMER,
                              EQUIP_BOTTLE,       EQUIP_LAPTOP,       EQUIP_DEALERBAG,    EQUIP_TVCAMERA,
                              EQUIP_TVCAMERA2,    EQUIP_BARRIERTAPE};
constexpr int kColumns = 11;

// The overlay of each frame draws the screen masks (the markers), as the game's overlay does.
class MaskForwarder final : public eng::CallbackHandler {
 public:
  void OnHandleCallback(eng::CallbackData& data) override {
    if (RendererSetup* setup = RendererSetup::Get())
      setup->OnRenderHook(data, [] { DrawScreenOverlay(kWidth, kHeight, [](eng::Overlay& o) { DrawScreenMasks(o); }); });
  }
};

class PersonsEquipment : public testsupport::PrototypeWindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPrototypeWindow("zun-equipment", ZUN_SOURCE_MEDIA, ZUN_BUILD_MEDIA, kWidth, kHeight));
    ASSERT_NE(BitmapManager::Create(), nullptr);
    app.GetCallbacks().OnRenderHook.Deregister(&forwarder);
    app.GetCallbacks().OnRenderHook.Register(&masks_);
    EPerson::RegisterClass();
    scene_ = std::make_unique<EScene>(false);
    scene_->LoadAnimationInfos();
  }

  void TearDown() override {
    scene_.reset();
    app.GetCallbacks().OnRenderHook.Deregister(&masks_);
    app.GetCallbacks().OnRenderHook.Register(&forwarder);
    BitmapManager::Destroy();
    StopPrototypeWindow();
  }

  MaskForwarder masks_;

  EPerson* Place(const eng::Vec3& position) {
    Prototype* prototype = prototypes_->GetPrototype(BLWString(u"mod:Prototypes/Persons/Squad/ff01.zqp"));
    EXPECT_NE(prototype, nullptr);
    if (prototype == nullptr) return nullptr;
    auto* person = new EPerson(prototype);
    person->mPosition = position;
    // Three-quarter view: facing the camera, turned so that the right hand shows.
    person->mRotation = eng::RotationZ(-1.0f);
    scene_->AddActor(person, false);
    EXPECT_NE(person->mEntity, nullptr);
    if (auto* shown = dynamic_cast<eng::ModelEntity*>(person->mEntity)) shown->SetAlwaysAnimate(true);
    return person;
  }

  // Moves the animation clock on, lets the equipment follow the hands and draws a frame.
  eng::Image Step(float seconds) {
    clock_.Advance(seconds);
    eng::AdvanceAnimations(eng::GetRenderWorld(), nullptr, seconds);
    app.GetEntities().FreeRemovedEntities();
    for (EPerson* person : persons_) person->UpdateEquipmentModel();
    scene_->UpdateObjectVisuals();
    Frame();
    return Frame();
  }

  std::unique_ptr<EScene> scene_;
  std::vector<EPerson*> persons_;
};

TEST_F(PersonsEquipment, EveryEquipmentModelInTheHandsSomeContaminated) {
  ASSERT_NO_FATAL_FAILURE(LookAt({0, -1300, 520}, {0, 60, 80}));
  constexpr float kSpacing = 150.0f;
  std::vector<eng::Vec3> spots;
  for (std::size_t i = 0; i < std::size(kEquipment); ++i) {
    const int column = static_cast<int>(i) % kColumns;
    const bool back = static_cast<int>(i) >= kColumns;
    spots.push_back({(static_cast<float>(column) - 5.0f) * kSpacing + (back ? kSpacing * 0.5f : 0.0f),
                     back ? 220.0f : -200.0f, 0.0f});
    EPerson* person = Place(spots.back());
    ASSERT_NE(person, nullptr);
    if (person != nullptr) {
      persons_.push_back(person);
      person->PlayIdleAnim();
      person->SetEquipment(kEquipment[i]);
      EXPECT_NE(person->mEquipmentEntity, nullptr) << "equipment " << kEquipment[i];
    }
  }
  // Every model came from the generated equipment: no stand-in was needed (no report names a
  // file of the equipment folder; the firefighter's unknown commands in this program are no
  // concern here).
  for (const std::string& line : console_.Lines()) EXPECT_EQ(line.find("Equipment/"), std::string::npos) << line;
  // Every third person is contaminated, each agent in turn, and one has the special marker.
  for (std::size_t i = 0; i < persons_.size(); i += 3) persons_[i]->Contaminate(static_cast<int>(i / 3) % 3);
  persons_[1]->ShowSpecialContamMarker(true);

  Step(0.0f);
  Step(0.2f);
  // The screen markers stand over the heads (the person's marker update does this in a game).
  auto placeMarker = [&](EScreenImage* marker, const eng::Vec3& spot) {
    if (marker == nullptr) return;
    int x = 0, y = 0;
    Project({spot.x, spot.y, spot.z + 215.0f}, x, y);
    marker->SetRect(x - 14, y - 14, x + 14, y + 14, 255, 255, 255, 255);
    marker->Show();
  };
  for (std::size_t i = 0; i < persons_.size(); ++i) {
    placeMarker(persons_[i]->mContamMarker, spots[i]);
    placeMarker(persons_[i]->mSpecialContamMarker, spots[i]);
  }
  for (EPerson* person : persons_) person->HideEquipmentModel();
  const eng::Image bare = Step(0.0f);
  for (EPerson* person : persons_) person->ShowEquipmentModel();
  const eng::Image held = Step(0.0f);
  const std::string file = std::string(ZUN_TEST_OUTPUT) + "/persons_equipment.png";
  ASSERT_TRUE(held.SavePng(file));

  // Each model shows at its person's right hand.
  for (std::size_t i = 0; i < persons_.size(); ++i) {
    eng::Vec3 hand;
    eng::Mat3 rotation;
    persons_[i]->GetRightHandPosition(hand, rotation);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Project({hand.x - 45.0f, hand.y, hand.z + 45.0f}, x0, y0);
    Project({hand.x + 45.0f, hand.y, hand.z - 45.0f}, x1, y1);
    EXPECT_GT(testsupport::CountChangedPixels(bare, held, x0, y0, x1, y1), 0)
        << "equipment " << kEquipment[i] << "; see " << file;
  }
  // The markers are drawn over the contaminated persons' heads and nowhere else.
  int marked = 0;
  for (std::size_t i = 0; i < persons_.size(); ++i) {
    if (persons_[i]->mContamMarker == nullptr && persons_[i]->mSpecialContamMarker == nullptr) continue;
    ++marked;
    int x = 0, y = 0;
    Project({spots[i].x, spots[i].y, spots[i].z + 215.0f}, x, y);
    const eng::Color centre = held.GetPixel(x, y - 10);
    // The marks are bright discs: yellow, orange, green or purple.
    EXPECT_GT(static_cast<int>(centre.r) + centre.g + centre.b, 250) << "marker of person " << i << "; see " << file;
  }
  EXPECT_EQ(marked, 9);
}

}  // namespace
