/*
 * Sets up a game session with the in-game HUD and shows one of two things in it: a small scene
 * filmed by a drone, or the supervisor window playing a video. Build installs the session host,
 * the game with its mission and, for the scene, the model host before it makes the HUD. Update
 * counts frames and starts the drone's filming on one of them. Destroy takes all this down, the
 * HUD first and the session host last, and clears the global pointers before the objects behind
 * them are freed.
 */
#include "tools/guilab/guilab_thermal.h"

#include <cstdio>

#include "game/missions/mission.h"
#include "game/objects/prototype_models.h"
#include "game/objects/person_prototype.h"
#include "game/objects/vehicle_prototype.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/session_kind.h"
#include "game/session/game.h"
#include "game/session/session_host.h"
#include "game/vehicles/function_drones.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_function.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/interface.h"
#include "gui/hud/supervisor_window.h"
#include "gui/hud/thermal_page.h"
#include "engine/application.h"
#include "engine/entity.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "ui/render_view.h"

namespace {

// Where the drone films: civilians on a street around the origin, a patrol car among them.
struct GuilabThermalPlace {
  const char16_t* model;
  float x, y, yaw;
};
// Each row becomes a person with a prototype of its own, even where two rows name the same model.
constexpr GuilabThermalPlace kGuilabThermalPersons[] = {
    {u"base:Models/Persons/Civil/civilian01.MODEL", -120.0f, 60.0f, 0.0f},
    {u"base:Models/Persons/Civil/woman01.MODEL", -80.0f, -90.0f, 90.0f},
    {u"base:Models/Persons/Civil/kid01.MODEL", 40.0f, 110.0f, 45.0f},
    {u"base:Models/Persons/Civil/deliveryman01.MODEL", 130.0f, -40.0f, 180.0f},
    {u"base:Models/Persons/Civil/civilian01.MODEL", 90.0f, 150.0f, 270.0f},
    {u"base:Models/Persons/Civil/woman01.MODEL", -150.0f, -20.0f, 135.0f},
};
constexpr float kGuilabThermalDroneHeight = 300.0f;
// The frame on which the drone is launched and starts filming.
constexpr int kGuilabThermalLaunchFrame = 10;

}  // namespace

// The objects' models as game entities of guilab's application (the program's own host makes
// them in the game's application, which guilab has not).
class GuilabThermalModels final : public PrototypeModelHost {
 public:
  // Returns null without an application, without a file name or when the model does not load; the
  // scene builder sees that as an object whose mEntity is null. The application's entity list
  // takes the entity over, so the returned pointer does not own it.
  eng::Entity* CreateModelEntity(int /*kind*/, const eng::Vec3& position, const char* modelFile) override {
    eng::Application* app = UIRenderViewGetApplication();
    if (app == nullptr || modelFile == nullptr) return nullptr;
    std::shared_ptr<eng::Model> model = eng::LoadModel(modelFile);
    if (model == nullptr) return nullptr;
    auto entity = std::make_unique<eng::ModelEntity>();
    entity->SetModel(std::move(model));
    entity->SetPosition(position);
    return app->GetEntities().AddEntity(std::move(entity));
  }
  // The entity is asked to remove itself and is not deleted here, because the application's list
  // owns it.
  void RemoveEntity(eng::Entity* entity) override {
    if (entity != nullptr) entity->Remove();
  }
  void CacheParticleEffect(const char* /*name*/) override {}
  bool EditorExists() override { return false; }
  void ApplyPrototypeToEntity(eng::Entity* /*entity*/, const Prototype& /*prototype*/, bool /*force*/) override {}
};

namespace {

}  // namespace

GuilabThermalDemo::GuilabThermalDemo() = default;
GuilabThermalDemo::~GuilabThermalDemo() = default;

// An unknown kind is turned down before anything is made. A later failure leaves the parts made so
// far in the members, and Destroy copes with such a half-built state.
bool GuilabThermalDemo::Build(const std::string& kind) {
  const bool thermal = kind == "thermal";
  if (!thermal && kind != "supervisor") return false;
  mHost = std::make_unique<SessionHost>();
  SetSessionHost(mHost.get());
  mGame = std::make_unique<Game>();
  mGame->SetSessionKind(session_kind::kSinglePlayer);
  mGame->SetFreeplay(thermal);
  auto* running = new EMission();
  running->SetMoney(12345);
  mGame->SetMission(running);
  if (thermal) {
    EPerson::RegisterClass();
    EVehicle::RegisterClass();
    mScene = std::make_unique<EScene>(false);
    // The objects' models are made as the program makes them.
    mModels = std::make_unique<GuilabThermalModels>();
    // Has to be in place before BuildThermalScene loads the first model, since the entities come
    // from this host.
    SetPrototypeModelHost(mModels.get());
  }
  if (!TRVInterface::CreateIngameGui()) return false;
  // Set only once the HUD exists, so that Destroy does not take down a HUD that was never made.
  mBuilt = true;
  TRVInterface::InstallSupervisorWindow(true);
  if (thermal) {
    TRVInterface::StartFreeplayHud();
    // The page stands closed at the edge, as a freeplay start leaves it while the catalogue
    // offers the drone's carrier (guilab has no catalogue): the view opens it by itself.
    if (CTrvThermalViewWindow* page = TRVInterface::gThermalView) {
      page->WakeUp();
      page->SlideOut();
    }
    return BuildThermalScene();
  }
  TRVInterface::StartMissionHud();
  CTrvSupervisorWindow* supervisor = TRVInterface::gSupervisor;
  if (supervisor == nullptr || !supervisor->IsLoaded()) {
    std::fprintf(stderr, "guilab: the supervisor window is missing\n");
    return false;
  }
  supervisor->Play(BLWString(u"base:video/international_01.ogv"), 0);
  return true;
}

bool GuilabThermalDemo::BuildThermalScene() {
  // Loads the object's model and then sets its place; the yaw goes in as the first Euler angle. An
  // object left without an entity counts as a failure.
  auto place = [](EGenericObject& object, const eng::Vec3& at, float yaw) {
    object.LoadModel(nullptr);
    object.SetTransformNoGrid(at, eng::EulerToMatrix(eng::Vec3{yaw, 0.0f, 0.0f}));
    return object.mEntity != nullptr;
  };
  // Failures are gathered instead of returned at once, so one run names each person without a
  // model and still places the rest.
  bool ok = true;
  for (const GuilabThermalPlace& p : kGuilabThermalPersons) {
    mPersons.push_back(
        std::make_unique<PersonPrototype>(BLWString(u"Persons"), BLWString(u"Civilian"), BLWString(u"civil.zqp")));
    mPersons.back()->mModelName = BLWString(p.model);
    mPersons.back()->mMaterial = "Person";
    // The actor gets the prototype's address. It stays valid while mPersons grows, because the
    // vector moves its unique_ptrs and not the prototypes they hold.
    auto* person = static_cast<EPerson*>(mScene->AddActor(new EPerson(mPersons.back().get()), false));
    if (!place(*person, eng::Vec3{p.x, p.y, 0.0f}, p.yaw)) {
      std::fprintf(stderr, "guilab: no model for a person\n");
      ok = false;
    }
  }
  auto vehicle = [this](const char16_t* model) {
    mVehicles.push_back(
        std::make_unique<VehiclePrototype>(BLWString(u"Vehicles"), BLWString(u"Police"), BLWString(u"police.zqp")));
    mVehicles.back()->mModelName = BLWString(model);
    mVehicles.back()->mMaterial = "Car";
    return static_cast<EVehicle*>(mScene->AddActor(new EVehicle(mVehicles.back().get()), false));
  };
  EVehicle* car = vehicle(u"base:Models/Vehicles/Police/police01.MODEL");
  // The call to place stands before "&& ok" so that the car is placed even after an earlier
  // failure; the other way round it would be skipped.
  ok = place(*car, eng::Vec3{20.0f, -10.0f, 0.0f}, 30.0f) && ok;
  // The drone, out of its carrier and filming.
  EVehicle* drone = vehicle(u"base:Models/Vehicles/Police/sekd.MODEL");
  // The type has to be set before the check below, which asks the vehicle for the function module
  // belonging to it.
  drone->SetFunctionType(VT_SEKD);
  ok = place(*drone, eng::Vec3{0.0f, 0.0f, kGuilabThermalDroneHeight}, 0.0f) && ok;
  if (dynamic_cast<EVehicleFunctionSEKD*>(drone->GetFunction()) == nullptr) ok = false;
  // Update finds the drone again by this id, so no pointer to an actor is kept between frames.
  mDroneId = drone->GetId();
  if (!ok) std::fprintf(stderr, "guilab: the thermal scene is incomplete\n");
  return ok;
}

void GuilabThermalDemo::Update() {
  // Without a scene, as in the supervisor demo, no frames are counted. The count rises before the
  // comparison, so the tenth call passes and the ninth and eleventh return: the launch happens
  // once.
  if (mScene == nullptr || ++mFrames != kGuilabThermalLaunchFrame) return;
  // The drone leaves its carrier and its camera turns on: the view opens its page.
  EVehicle* drone = ToVehicle(mScene->FindVehicle(mDroneId));
  if (auto* module = drone != nullptr ? dynamic_cast<EVehicleFunctionSEKD*>(drone->GetFunction()) : nullptr) {
    module->mLaunched = true;
    module->mSearching = true;
  }
}

void GuilabThermalDemo::Destroy() {
  if (mBuilt) {
    TRVInterface::InstallSupervisorWindow(false);
    TRVInterface::DestroyIngameGui();
  }
  mBuilt = false;
  // The scene goes before the model host and the prototypes, because its actors were made with
  // both and still point at the prototypes.
  mScene.reset();
  if (mModels != nullptr) SetPrototypeModelHost(nullptr);
  mModels.reset();
  mPersons.clear();
  mVehicles.clear();
  mGame.reset();
  // Skipped when Build turned the kind down, so a host set by someone else is left alone.
  if (mHost != nullptr) SetSessionHost(nullptr);
  mHost.reset();
}
