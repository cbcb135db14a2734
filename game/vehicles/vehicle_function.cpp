// The base of the vehicle function modules, the table of vehicle types, the part objects the
// modules make of their prototypes' children, and the modules of the fire boat and the LFKF.
#include "game/vehicles/vehicle_function.h"

#include <cmath>

#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "game/actors/waiting_point.h"
#include "game/objects/actor.h"
#include "game/objects/object.h"
#include "game/objects/prototype_rebind.h"
#include "game/scene/scene_grid.h"
#include "game/vehicles/function_cannon.h"
#include "game/vehicles/function_heli.h"
#include "game/scene/escene.h"
#include "game/vehicles/function_drones.h"
#include "game/vehicles/function_lf.h"
#include "game/vehicles/vehicle.h"
// Turntable ladder.
#include "game/vehicles/function_dlk.h"
// Crane.
#include "game/vehicles/function_crane.h"
// Bridge layer and lighting vehicle.
#include "game/vehicles/function_blf.h"
#include "game/vehicles/function_rw.h"
// Decontamination, evacuation transport, hose-connector tanker.
#include "game/vehicles/function_dekon.h"
#include "game/vehicles/function_gtf.h"
#include "game/vehicles/function_transevac.h"
// Getaway car.
#include "game/vehicles/function_getaway.h"
// Boat transporter, low loader and wheel loader.
#include "game/vehicles/function_rl.h"
#include "game/vehicles/function_tfmb.h"
#include "particles/game_entities.h"

// The editor offers the types under these labels, in this order. A class named here whose work
// has not landed yet builds the base module with the type (Create answers null for it).
const VehicleTypeInfo kVehicleTypes[kVehicleTypeCount] = {
    {0, "No Squad Vehicle", nullptr},
    {1, "TEC FGrR BKF", "EVehicleFunctionBKF"},
    {2, "TEC FGrB BLF", "EVehicleFunctionBLF"},
    {3, "TEC FGrI EKW", nullptr},
    {4, "FireFighters ASF", nullptr},
    {5, "FireFighters DeKon-P", "EVehicleFunctionDeKon"},
    {6, "FireFighters DLK", "EVehicleFunctionDLK"},
    {7, "FireFigthers RW", "EVehicleFunctionRW"},
    {8, "FireFighters TLF", "EVehicleFunctionTLF"},
    {9, "FireFighters LF", "EVehicleFunctionLF"},
    {10, "FireFighters FLB", "EVehicleFunctionFLB"},
    {11, "FireFighters LPF", "EVehicleFunctionLPF"},
    {12, "FireFighters FMB", "EVehicleFunctionFMB"},
    {13, "FireFighters TFMB", "EVehicleFunctionTFMB"},
    {14, "Police SW", nullptr},
    {15, "Police MTW", nullptr},
    {16, "Police PHC", "EVehicleFunctionHeli"},
    {17, "Police StW", nullptr},
    {18, "Police WaW", "EVehicleFunctionWaW"},
    {29, "TV Heli", "EVehicleFunctionHeli"},
    {20, "Ambulance ITW", nullptr},
    {21, "Ambulance NEF", nullptr},
    {22, "Ambulance RHC", "EVehicleFunctionHeli"},
    {23, "Ambulance RHF", nullptr},
    {24, "Ambulance RTW", nullptr},
    {25, "Taxi", "EVehicleFunctionTaxi"},
    {26, "Bus", "EVehicleFunctionBus"},
    {27, "Driver Car", "EVehicleFunctionDriverCar"},
    {28, "Gangster Getaway Car", "EVehicleFunctionGetawayCar"},
    {100, "TEC FGrR RL", "EVehicleFunctionRL"},
    {101, "TEC FGrR TRL", "EVehicleFunctionTRL"},
    {102, "TEC FGrT BH", "EVehicleFunctionBH"},
    {200, "FireFighters GTF", "EVehicleFunctionGTF"},
    {201, "FireFigthers LFKF", "EVehicleFunctionLFKF"},
    {300, "Police GTW", nullptr},
    {301, "Police SEKHC", "EVehicleFunctionSEKHC"},
    {400, "Ambulance TransEvac", "EVehicleFunctionTransEvac"},
    {302, "Police SEKDF", nullptr},
    {303, "Police SEKD", "EVehicleFunctionSEKD"},
    {410, "FireFighters FWDF", nullptr},
    {411, "FireFighters FWD", "EVehicleFunctionFWD"},
};

// Walks the table by id because its order is the editor's and a row's index is not its id: index
// 19 holds id 29, and id 302 stands after 400. An id without a row, such as 19, gives null. The
// pointer leads into the static table, so the caller does not own it.
const VehicleTypeInfo* FindVehicleType(int32_t id) {
  for (const VehicleTypeInfo& info : kVehicleTypes)
    if (info.id == id) return &info;
  return nullptr;
}

// The range is closed at both ends and also takes in the getaway car (28), which lies between the
// taxi (25) and the TV helicopter (29). KillOccupant relies on this answer when a gangster dies
// inside a vehicle.
bool IsCivilVehicleType(int32_t id) { return id == VT_NONE || (id >= VT_TAXI && id <= VT_TV_HELI); }

// Breaks the build if the shared helper stops recognising one of these five types. It checks one
// direction: a further type the helper accepts would pass unnoticed.
static_assert(IsHelicopterType(VT_PHC) && IsHelicopterType(VT_RHC) && IsHelicopterType(VT_TV_HELI) &&
                  IsHelicopterType(VT_BH) && IsHelicopterType(VT_SEKHC),
              "the helicopter types of the objects' helper are the helicopter modules' types");

// ------------------------------------------------------------------------------------------
// The base module
// ------------------------------------------------------------------------------------------

EVehicleFunction::EVehicleFunction(EVehicle* owner, int32_t type) : mType(type), mOwner(owner) {}

// When this body runs, the derived module is already destroyed, so a derived class has to give
// back its own parts in its own destructor.
EVehicleFunction::~EVehicleFunction() { mAttachedObjects.clear(); }

// The type is handed on to the module because one class may serve several ids: the police,
// ambulance and TV helicopters share a class and differ by mType. A new module needs its case here
// as well as its row in kVehicleTypes, since the class name in the table is not consulted. The
// owner is passed as a plain pointer and stays owned elsewhere.
std::unique_ptr<EVehicleFunction> EVehicleFunction::Create(EVehicle* owner, int32_t type) {
  switch (type) {
    case VT_FMB: return std::make_unique<EVehicleFunctionFMB>(owner, type);
    case VT_LFKF: return std::make_unique<EVehicleFunctionLFKF>(owner, type);
    // Cannon vehicles and the police water cannon.
    case VT_TLF: return std::make_unique<EVehicleFunctionTLF>(owner, type);
    case VT_FLB: return std::make_unique<EVehicleFunctionFLB>(owner, type);
    case VT_LPF: return std::make_unique<EVehicleFunctionLPF>(owner, type);
    case VT_WAW: return std::make_unique<EVehicleFunctionWaW>(owner, type);
    // Turntable ladder.
    case VT_DLK: return std::make_unique<EVehicleFunctionDLK>(owner, type);
    // Helicopters.
    case VT_PHC:
    case VT_RHC:
    case VT_TV_HELI: return std::make_unique<EVehicleFunctionHeli>(owner, type);
    case VT_BH: return std::make_unique<EVehicleFunctionBH>(owner, type);
    case VT_SEKHC: return std::make_unique<EVehicleFunctionSEKHC>(owner, type);
    case VT_LF: return std::make_unique<EVehicleFunctionLF>(owner, type);
    case VT_SEKD: return std::make_unique<EVehicleFunctionSEKD>(owner, type);
    case VT_FWD: return std::make_unique<EVehicleFunctionFWD>(owner, type);
    // Civil traffic.
    case VT_TAXI: return std::make_unique<EVehicleFunctionTaxi>(owner, type);
    case VT_BUS: return std::make_unique<EVehicleFunctionBus>(owner, type);
    case VT_DRIVER_CAR: return std::make_unique<EVehicleFunctionDriverCar>(owner, type);
    // Crane.
    case VT_BKF: return std::make_unique<EVehicleFunctionBKF>(owner, type);
    // Bridge layer and lighting vehicle.
    case VT_BLF: return std::make_unique<EVehicleFunctionBLF>(owner, type);
    case VT_RW: return std::make_unique<EVehicleFunctionRW>(owner, type);
    // Decontamination, evacuation transport, hose-connector tanker.
    case VT_DEKON: return std::make_unique<EVehicleFunctionDeKon>(owner, type);
    case VT_TRANS_EVAC: return std::make_unique<EVehicleFunctionTransEvac>(owner, type);
    case VT_GTF: return std::make_unique<EVehicleFunctionGTF>(owner, type);
    // Getaway car.
    case VT_GETAWAY_CAR: return std::make_unique<EVehicleFunctionGetawayCar>(owner, type);
    // Boat transporter, low loader and wheel loader.
    case VT_TFMB: return std::make_unique<EVehicleFunctionTFMB>(owner, type);
    case VT_TRL: return std::make_unique<EVehicleFunctionTRL>(owner, type);
    case VT_RL: return std::make_unique<EVehicleFunctionRL>(owner, type);
    default: return nullptr;
  }
}

// The base has nothing to save and reports success. A module that writes something here must read
// exactly the same amount in SerializeFrom, or whatever follows in the archive is read from the
// wrong place.
bool EVehicleFunction::SerializeTo(BLArchive& archive) {
  (void)archive;
  return true;
}

bool EVehicleFunction::SerializeFrom(BLArchive& archive) {
  (void)archive;
  return true;
}

bool EVehicleFunction::WriteToStream(BLFile* file) {
  (void)file;
  return true;
}

bool EVehicleFunction::ReadFromStream(BLFile* file) {
  (void)file;
  return true;
}

// Release runs first, while the list still holds its entries; the clear then drops whatever is
// left. A client's ShowExplosion takes this way, whereas Explode and TurnIntoWreck call OnWrecked.
void EVehicleFunction::Reset() {
  Release();
  mAttachedObjects.clear();
}

void EVehicleFunction::RebindPrototypes(PrototypeLookup& lookup) { (void)lookup; }

float EVehicleFunction::GetSpeed() const { return mOwner != nullptr ? mOwner->mSpeed : 0.0f; }

// Writes nothing and returns 0, and ReadDelta consumes nothing in turn. A module that overrides
// one of the two needs the other to match.
int EVehicleFunction::WriteDelta(BLArchive& archive, int mode) {
  (void)archive;
  (void)mode;
  return 0;
}

bool EVehicleFunction::ReadDelta(BLArchive& archive) {
  (void)archive;
  return true;
}

void EVehicleFunction::OnPhysicsEnabled() {
  // A vehicle that is not a wreck passes over its attached objects and changes nothing.
}

void EVehicleFunction::OnPhysicsDisabled() {}

// Answers with the first landing point in the grid's result order whose radius reaches the owner,
// which need not be the nearest one.
Actor* EVehicleFunction::FindLandingPoint() const {
  SceneGrid* grid = Actor::GetSceneGrid();
  // The grid's result list is shared, so a search during somebody else's walk gives up. Null can
  // therefore mean "busy" as well as "no landing point here".
  if (mOwner == nullptr || grid == nullptr || grid->mResultsInUse) return nullptr;
  if (!grid->FindObjectsNearObject(mOwner, 0.0f, AK_WAITING_POINT)) return nullptr;
  // The result list is kept from other queries while it is walked.
  grid->mResultsInUse = true;
  Actor* found = nullptr;
  const eng::Vec3 at = mOwner->mPosition;
  for (Actor* actor : grid->GetResults()) {
    const auto* point = dynamic_cast<const WaitingPoint*>(actor);
    if (point == nullptr) continue;
    // An FMB landing counts while it is active; a TFMB landing counts whatever its mActive says.
    const bool landing = (point->mType == WaitingPoint::WT_FMB_LANDING && point->mActive) ||
                         point->mType == WaitingPoint::WT_TFMB_LANDING;
    if (!landing) continue;
    const eng::Vec3 d{point->mPosition.x - at.x, point->mPosition.y - at.y, point->mPosition.z - at.z};
    // The distance includes height and the edge belongs to the circle. With a radius of 5, an
    // offset of (3, 4, 0) gives exactly 5 and is accepted; (3, 4, 1) gives about 5.1 and is
    // refused.
    if (std::sqrt(d.Dot(d)) <= point->mRadius) {
      found = const_cast<WaitingPoint*>(point);
      // Leaves the loop instead of returning, so that the flag below is cleared. If it stayed set,
      // later calls would give up at the check at the top.
      break;
    }
  }
  grid->mResultsInUse = false;
  return found;
}

// Null covers several cases: no owner, no shadow, a shadow that is not a vehicle, or a shadow
// vehicle without a module. Callers have to test the result.
EVehicleFunction* EVehicleFunction::GetShadowFunction() const {
  if (mOwner == nullptr || mOwner->mNetShadow == nullptr || mOwner->mNetShadow->GetKind() != AK_VEHICLE) return nullptr;
  auto* shadow = dynamic_cast<EVehicle*>(mOwner->mNetShadow);
  return shadow != nullptr ? shadow->GetFunction() : nullptr;
}

// This is a state of the whole scene, not of one object; without a scene the answer is false.
bool IsReadingShadowCopy() {
  const EScene* scene = EScene::Get();
  return scene != nullptr && scene->IsMakingShadow();
}

// Measures the model's own bounds along x, without the part's position or rotation: bounds from
// -1.5 to 4 give 5.5. A missing part, an entity of another kind and an entity without a model all
// give 0, so test the result before dividing by it.
float ModulePartLength(const EObject* part) {
  if (part == nullptr) return 0.0f;
  const auto* model = dynamic_cast<const eng::ModelEntity*>(part->mEntity);
  if (model == nullptr || model->GetModel() == nullptr) return 0.0f;
  const eng::BoundingBox box = model->GetModel()->GetBounds();
  return box.max.x - box.min.x;
}

// Object and entity each keep a transform, and both are set here so that they agree. The grid is
// left out of the move. A part without an entity still gets its object transform.
void PlaceModulePart(EObject& part, const eng::Vec3& position, const eng::Mat3& rotation, eng::Entity* vehicleEntity) {
  part.SetTransformNoGrid(position, rotation);
  // The cast yields null for a missing entity and for one of another class; the latter goes
  // without an owner but is still placed below.
  if (auto* entity = dynamic_cast<BaseGameEntity_cl*>(part.mEntity)) entity->SetOwnerEntity(vehicleEntity);
  if (part.mEntity != nullptr) {
    part.mEntity->SetPosition(position);
    part.mEntity->SetRotationMatrix(rotation);
  }
}

// Destroys the parts but keeps the slots, which are null afterwards, so a second call passes over
// them.
void ReleaseModuleParts(std::span<std::unique_ptr<EObject>> parts, std::list<EGenericObject*>& attached) {
  EScene* scene = EScene::Get();
  for (auto& part : parts) {
    if (part == nullptr) continue;
    // The list and the grid must forget the part before reset() deletes it, or they would be left
    // with a dangling pointer. Without a scene the grid step is skipped and the part is deleted
    // all the same.
    attached.remove(part.get());
    if (scene != nullptr) scene->mGrid.RemoveObject(part.get(), true);
    part.reset();
  }
}

// ------------------------------------------------------------------------------------------
// Fire boat
// ------------------------------------------------------------------------------------------

bool EVehicleFunctionFMB::SerializeTo(BLArchive& archive) {
  archive.WriteBool(mFlag);
  return !archive.HasFailed();
}

bool EVehicleFunctionFMB::SerializeFrom(BLArchive& archive) {
  // Read into a local first, so that a failed read leaves mFlag with its previous value.
  bool flag = false;
  archive.ReadBool(flag);
  if (archive.HasFailed()) return false;
  mFlag = flag;
  return true;
}

// Explode and TurnIntoWreck call this once mWreck is set and before the wreck model is loaded, so
// physics is enabled ahead of the model swap. The list is emptied without deleting the objects in
// it.
void EVehicleFunctionFMB::OnWrecked() {
  if (mOwner != nullptr) mOwner->EnablePhysics();
  mAttachedObjects.clear();
}

// ------------------------------------------------------------------------------------------
// LFKF
// ------------------------------------------------------------------------------------------

bool EVehicleFunctionLFKF::Update() {
  // A wreck's animation is left alone; the result is true on this path as on the others.
  if (mOwner == nullptr || mOwner->mWreck) return true;
  // The local string has to outlive name, which points into its text.
  const BLString current = mOwner->GetPlayingAnimation();
  const char* name = current.GetText() != nullptr ? current.GetText() : "";
  // Takes at most one step per update: a finished "up" turns into "idle", and "idle" turns into
  // "down" once MoveTo is enabled. An unfinished "up", an empty name or another animation, "down"
  // included, changes nothing. The start of "up" is not made here.
  if (BLAnsiCompareNoCase(name, "up") == 0) {
    if (mOwner->IsPlayingAnimationDone()) mOwner->PlayAnimation("idle");
  } else if (BLAnsiCompareNoCase(name, "idle") == 0) {
    // "idle" is held for as long as MoveTo stays disabled; whether that animation has finished
    // plays no part.
    if (mOwner->IsCommandEnabled("MoveTo")) mOwner->PlayAnimation("down");
  }
  return true;
}
