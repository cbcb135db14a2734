// The vehicle class: construction and the set-up from a vehicle prototype, the fire object, the
// destructor that takes the persons inside along, the function module factory, hiding and
// showing with the parts, redeployment, and the small questions other subsystems ask.
#include "game/vehicles/vehicle.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "baselib/codepage.h"
#include "engine/render/model_entity.h"
#include "game/actions/small_actions.h"
#include "game/actions/action.h"
#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/actions/find_path.h"
#include "game/actions/fly_to.h"
#include "game/actions/return_actions.h"
#include "game/actions/anim_actions.h"
#include "game/actions/visibility_actions.h"
#include "game/actions/dog_actions.h"
#include "game/actions/unloading_actions.h"
#include "game/actions/technical_actions.h"
#include "game/actions/animal_actions.h"
#include "game/actors/screen_mask.h"
#include "game/missions/mission.h"
#include "game/objects/child_part.h"
#include "game/objects/fire_object.h"
#include "game/objects/generic_object_shaders.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/objects/prototype_models.h"
#include "game/objects/vehicle_prototype.h"
#include "game/persons/person.h"
#include "game/scene/actor_classes.h"
#include "game/scene/escene.h"
#include "game/scene/light.h"
#include "game/scene/light_description.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/function_cannon.h"
#include "game/vehicles/sliding_door_clips.h"
// Hose-connector tanker.
#include "game/vehicles/function_gtf.h"
#include "game/vehicles/function_heli.h"
#include "particles/particle_manager.h"

namespace {

// This default hands out no numbers. gNumbers starts at it and returns to it, so GetVehicleNumbers
// always has an object to refer to.
VehicleNumbers gNoNumbers;
VehicleNumbers* gNumbers = &gNoNumbers;

Actor* MakeEmptyVehicle() { return new EVehicle(); }
EGenericObject* MakeVehicleFrom(Prototype* prototype) { return new EVehicle(prototype); }

// Session kinds of a multiplayer client in a running match.
bool IsClientInMatch(const SceneGameSession& session) {
  // Only these three session kinds count. CreateOwnFireObject combines this with
  // IsMultiplayerSession, so that a machine mirroring a match makes no fire object of its own.
  const int kind = session.GetSessionKind();
  return kind == 6 || kind == 10 || kind == 11;
}

// True while the scene makes its shadow copy. SetFunctionType and CreateChildObjects ask this, so
// that a copy gets its module but no lights, number or part entities.
bool SceneCopiesActor() {
  const EScene* scene = EScene::Get();
  return scene != nullptr && scene->mMakingShadow;
}

// Takes the pointer by reference and clears it, so a second call on the same field deletes null,
// which does nothing.
template <class T>
void DestroyOwnedPart(T*& owned) {
  delete owned;
  owned = nullptr;
}

// The heading (radians about z) of a rotation whose first column is the forward axis.
float VehicleHeadingOf(const eng::Mat3& rotation) { return std::atan2(rotation(1, 0), rotation(0, 0)); }

// A part without an entity, or with one that is no model entity, fails the cast and is skipped.
// The mask is 1 to show and 0 to hide.
void SetPartShown(EChildPart& part, bool shown) {
  if (auto* entity = dynamic_cast<eng::ModelEntity*>(part.entity)) entity->SetVisibleBitmask(shown ? 1u : 0u);
}

void SetObjectShown(EGenericObject& object, bool shown) {
  if (auto* entity = dynamic_cast<eng::ModelEntity*>(object.mEntity)) entity->SetVisibleBitmask(shown ? 1u : 0u);
  // The trace accuracy goes with the visibility and is set even when the object has no model
  // entity.
  object.mTraceAccuracy = shown ? 7 : 0;
}

}  // namespace

// The numbering is borrowed: nothing here deletes it. Its owner must pass null, or another
// numbering, before it goes away.
void SetVehicleNumbers(VehicleNumbers* numbers) { gNumbers = numbers != nullptr ? numbers : &gNoNumbers; }
VehicleNumbers& GetVehicleNumbers() { return *gNumbers; }

EVehicle* ToVehicle(Actor* actor) {
  // The kind is tested before any cast, so null and actors of other kinds end here.
  if (actor == nullptr || actor->GetKind() != AK_VEHICLE) return nullptr;
  // Nearly every actor of the vehicle kind is exactly a vehicle: its type is compared first (one
  // pointer comparison), and only another class walks the class tree.
  if (typeid(*actor) == typeid(EVehicle)) return static_cast<EVehicle*>(actor);
  // The kind alone does not prove the class: an actor of this kind that is no EVehicle gives null.
  return dynamic_cast<EVehicle*>(actor);
}

void EVehicle::RegisterClass() { RegisterActorClass(AK_VEHICLE, &MakeEmptyVehicle, &MakeVehicleFrom); }

// ------------------------------------------------------------------------------------------
// Construction and set-up
// ------------------------------------------------------------------------------------------

EVehicle::EVehicle(Prototype* prototype, uint8_t value) : EGenericObject(AK_VEHICLE, prototype, value) {
  InitFromPrototype(prototype);
}

// With no prototype the set-up still fills every field it covers: default speed and energy, no
// seats unless a capacity is already set, and the base module of type 0.
EVehicle::EVehicle(uint8_t value) : EGenericObject(AK_VEHICLE, value) { InitFromPrototype(nullptr); }

const VehiclePrototype* EVehicle::GetVehiclePrototype() const {
  return mPrototype != nullptr && mPrototype->GetType() == Prototype::PT_VEHICLE
             ? static_cast<const VehiclePrototype*>(mPrototype)
             : nullptr;
}

// Works from the prototype passed in, while ApplyCatalogueSpeed further down reads mPrototype. A
// prototype of another type is treated like none. The order of the steps matters: number and light
// state are set before the module, controllability after it.
void EVehicle::InitFromPrototype(Prototype* prototype) {
  const VehiclePrototype* vehicle = prototype != nullptr && prototype->GetType() == Prototype::PT_VEHICLE
                                        ? static_cast<const VehiclePrototype*>(prototype)
                                        : nullptr;
  // 1-2.
  mSirenSoundFile = BLWString();
  mPlayerUnit = true;  // a unit
  mSpeed = kDefaultSpeed;
  mAuxValue1 = -1;
  // Must be negative before SetFunctionType below, which asks for a number only while mNumber is
  // below 0.
  mNumber = -1;
  // 3-4. Capacities set before keep their value.
  if (vehicle != nullptr) {
    // A capacity of 0 counts as not set. With a prototype of 6 seats, a capacity of 0 becomes 6,
    // while a capacity of 4 stays 4.
    if (mPassengerCapacity == 0) mPassengerCapacity = vehicle->mNumPassengers;
    if (mTransportCapacity == 0) mTransportCapacity = vehicle->mNumTransports;
    mSmokeLevelDuration = vehicle->mSmokeLevelDuration;
  }
  // A negative capacity becomes 0 before the cast to size_t below, which would otherwise turn it
  // into a huge seat count.
  mPassengerCapacity = std::max(mPassengerCapacity, 0);
  mTransportCapacity = std::max(mTransportCapacity, 0);
  // Every seat starts as 0, the mark of a free seat. The length of the list is the capacity, also
  // when nobody is seated.
  mPassengers.assign(static_cast<size_t>(mPassengerCapacity), 0);
  mTransported.assign(static_cast<size_t>(mTransportCapacity), 0);
  // 5.
  mEnergy = mMaxEnergy = kDefaultEnergy;
  mShotResistance = vehicle != nullptr ? vehicle->mResistanceShot : 0.0f;
  // 6. Every light off.
  mWreck = false;
  mTransportWreck = false;
  mRocking = false;
  // The field's own default is true, and SetLightsDisabled returns at once when the value does not
  // change. It is made false here so that the call below really switches the lights off.
  mParking = false;
  mFireObject = nullptr;
  mFireObjectId = -1;
  SetLightsDisabled(true);
  // 7.
  for (EScreenImage*& overlay : mNumberTextures) DestroyOwnedPart(overlay);
  // 8-10. The base module, then the module of the type.
  mFunction = std::make_unique<EVehicleFunction>(this, 0);
  // The base module above already has type 0, so a task type of 0 returns at once and keeps it.
  // Any other type replaces it.
  if (vehicle != nullptr) SetFunctionType(vehicle->mTaskType);
  // IsCivil reads the module's type, so this has to follow the module's installation. It also
  // covers type 0, for which SetFunctionType returned before it set controllability.
  SetControllable(!IsCivil(), false);
  // 11.
  mSmokeEffect = nullptr;
  mFireEffect = nullptr;
  mSmoking = mOnFire = mWreckHopping = false;
  // The value -1 means that no sound is held; 0 is not used for that.
  mSirenSound = -1;
  mSirenTime = 0.0f;
  mWheelSpinLeft = eng::Mat3::Identity();
  mWheelSpinRight = eng::Mat3::Identity();
  mPendingDamage = 0.0f;
  mRecovering = mRemoveAfterExplosion = mIncidentWreck = false;
  mBrakeLight = 0.0f;
  mIdleLightsOn = false;
  mSmokeLevel = 0.0f;
  mAuxByte2 = true;
  mLoopSound = -1;
  // 12.
  ApplyCatalogueSpeed();
  // 13-15.
  mStartEntryPoint = nullptr;
  mStartEntryPointId = -1;
  mNoAutoDeploy = false;
  mStartDelay = 0.0f;
  mRedeployDelay = 0.0f;
  // The deployment target starts as the vehicle's own pose. Redeploy sends the vehicle there
  // unless another target has been set since.
  mTargetPosition = {mPosition.x, mPosition.y, mPosition.z, 1.0f};
  mTargetRotation = mRotation;
  mVehicleValue = 0;
}

void EVehicle::ApplyCatalogueSpeed() {
  const VehiclePrototype* vehicle = GetVehiclePrototype();
  // Outside a running game, without a vehicle prototype or for task type 0, the speed already set
  // is left alone.
  if (!InGame() || vehicle == nullptr || vehicle->mTaskType == 0) return;
  // A prototype no unit uses keeps the set-up's speed: the catalogue's own fallback (15) is
  // already a final speed, not one in the catalogue's scale.
  float speed = 0.0f;
  // The catalogue is searched by the prototype's name. A catalogue speed of 135, for example,
  // gives 135 / 9 = 15, the same as kDefaultSpeed.
  if (GetSceneGameSession().FindUnitSpeed(vehicle->mName.ToNarrow(), speed)) {
    SetSpeed(speed / kCatalogueSpeedDivisor);
  } else {
    SetSpeed(kDefaultSpeed);
  }
}

void EVehicle::Initialize() {
  EGenericObject::Initialize();
  const EScene* scene = EScene::Get();
  // While a map or an archive loads, no fire object is made here. CreateOwnFireObjectAfterLoad is
  // the separate way in for a vehicle read from a map.
  if (scene == nullptr || scene->mLoadingMap || scene->mLoadingArchive) return;
  CreateOwnFireObject();
}

void EVehicle::CreateOwnFireObjectAfterLoad() { CreateOwnFireObject(); }

// Calling this twice is harmless: once mFireObject is set, the test below returns. The fire object
// belongs to the scene, and the vehicle only keeps its pointer and identifier.
void EVehicle::CreateOwnFireObject() {
  EScene* scene = EScene::Get();
  const SceneGameSession& session = GetSceneGameSession();
  if (!InGame() || scene == nullptr || scene->mClearing || scene->mMakingShadow || mCreateFlag != 0 ||
      mFireObject != nullptr || (session.IsMultiplayerSession() && IsClientInMatch(session)))
    return;
  EFireObject* fire = ToFireObject(scene->CreateFireObject(true));
  if (fire == nullptr) return;
  mFireObject = fire;
  // The identifier is kept beside the pointer so that GetFireObject and the destructor can ask the
  // scene whether the object still exists before they use the pointer.
  mFireObjectId = fire->GetId();
  fire->mOwner = this;
  fire->mUnit = this;
  const VehiclePrototype* vehicle = GetVehiclePrototype();
  // Without a vehicle prototype there is no material to read, so the name "Standard" is used.
  fire->SetMaterial(vehicle != nullptr ? vehicle->mMaterial : BLString("Standard"));
  fire->SetTransform({mPosition.x, mPosition.y, mPosition.z, 1.0f}, mRotation);
  fire->SetInnerRadius(0.0f);
}

// ------------------------------------------------------------------------------------------
// Destruction
// ------------------------------------------------------------------------------------------

EVehicle::~EVehicle() {
  // 1-2.
  mFunction.reset();
  if (mSmokeEffect != nullptr || mFireEffect != nullptr) {
    // Effects are given back through the manager. When it no longer exists, the pointers are just
    // dropped below.
    if (ParticleManager* particles = ParticleManager::Get()) {
      if (mSmokeEffect != nullptr) particles->ReleaseEffect(mSmokeEffect);
      if (mFireEffect != nullptr) particles->ReleaseEffect(mFireEffect);
    }
  }
  mSmokeEffect = mFireEffect = nullptr;
  DestroyOwnedPart(mEnergyBar);
  DestroyOwnedPart(mEnergyBarBackground);
  for (EScreenImage*& overlay : mNumberTextures) DestroyOwnedPart(overlay);
  // 3. Unless the whole scene goes (it removes everything itself) or this is a shadow copy
  // (which shares the live vehicle's fire object and persons).
  EScene* scene = EScene::Get();
  if (scene != nullptr && !scene->mClearing && !mIsNetShadow) {
    // The scene is asked by identifier and only the pointers are compared, so a fire object that
    // has already left the scene is never touched.
    if (mFireObject != nullptr && scene->FindFireObject(mFireObjectId) == mFireObject) {
      // Both links back to the vehicle are cut before the removal, so the fire object does not
      // refer to a vehicle that is being destroyed.
      mFireObject->mOwner = nullptr;
      mFireObject->mUnit = nullptr;
      scene->RemoveFireObject(mFireObject);
    }
    if (HasEnclosedPerson()) {
      // The person is found by the name in mEnclosedPerson and by the flag, so this lookup must
      // come before the two lines below clear them.
      if (EGenericObject* enclosed = FindLinkedObjectInScene()) scene->RemoveActor(enclosed);
      mEnclosedPerson = BLWString();
      ClearFlag(OF_FLAG_0);
    }
    RemoveSeatedPersons();
  }
  mFireObject = nullptr;
  // 4.
  RemovePartEntities();
  mAttachments.clear();
}

void EVehicle::RemoveSeatedPersons() {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  // The lists are copied: removing a person must not change what is walked.
  std::vector<int32_t> seated = mPassengers;
  seated.insert(seated.end(), mTransported.begin(), mTransported.end());
  // Every seat is freed before the first person is removed, so the vehicle names none of them
  // while they leave. The capacity stays as it was.
  mPassengers.assign(mPassengers.size(), 0);
  mTransported.assign(mTransported.size(), 0);
  for (int32_t id : seated) {
    // Free seats hold 0 and are passed over. A person who left the scene earlier is not found by
    // the lookup below and is skipped too.
    if (id <= 0) continue;
    if (Actor* person = scene->FindPerson(id)) scene->RemoveActor(person);
  }
}

// ------------------------------------------------------------------------------------------
// The function module factory
// ------------------------------------------------------------------------------------------

void EVehicle::SetFunctionType(int32_t type) {
  // 1.
  if (mFunction != nullptr && mFunction->mType == type) return;
  // A copy only needs the module. Lights, OnInstall, controllability and the number are all left
  // out for it.
  const bool copying = SceneCopiesActor();
  // 2. Type 29 counts as a squad type for the lights.
  if (!copying) {
    // The range includes both its ends, so it depends on the order of the type values. A type
    // added between them would count as one without blue lights.
    if (type == VT_NONE || (type >= VT_TAXI && type <= VT_GETAWAY_CAR)) {
      SetBlueLights(false);
    } else {
      SetBlueLights(true);
      SetLightsDisabled(false);
    }
  }
  // 3. A type without a class of its own gets a fresh base module: the old module's class
  // would go on acting (and storing itself) under the new type.
  if (std::unique_ptr<EVehicleFunction> made = EVehicleFunction::Create(this, type)) {
    // The new module is built while the old one is still installed, and this assignment destroys
    // the old one. OnInstall therefore runs with mFunction already pointing to the new module.
    mFunction = std::move(made);
    if (InGame() && !copying) mFunction->OnInstall();
  } else {
    mFunction = std::make_unique<EVehicleFunction>(this, type);
  }
  // 4.
  if (copying) return;
  // Civil vehicles cannot be controlled by the player and return before the numbering is asked.
  if (IsCivilVehicleType(type)) {
    SetControllable(false, false);
    return;
  }
  SetControllable(true, false);
  // A vehicle that already has a number keeps it when its type changes. One with a create flag
  // other than 0 asks for none.
  if (mNumber < 0 && mCreateFlag == 0) GetVehicleNumbers().Assign(*this);
}

// The false means that the number is not discarded and may be offered to another vehicle.
void EVehicle::ReturnVehicleNumber() { GetVehicleNumbers().Release(*this, false); }

void EVehicle::ChangePrototype(const char16_t* fileName) {
  // When the switch fails, the module, controllability and speed stay as they were.
  if (!SwitchPrototype(fileName)) return;
  const VehiclePrototype* vehicle = GetVehiclePrototype();
  SetFunctionType(vehicle != nullptr ? vehicle->mTaskType : 0);
  // Not redundant: SetFunctionType returns early when the new prototype has the same type, and
  // then it has not set controllability.
  SetControllable(!IsCivil(), false);
  ApplyCatalogueSpeed();
}

// ------------------------------------------------------------------------------------------
// Questions
// ------------------------------------------------------------------------------------------

bool EVehicle::IsCivil() const { return mFunction != nullptr && IsCivilVehicleType(mFunction->mType); }

bool EVehicle::IsHelicopter() const { return mFunction != nullptr && IsHelicopterType(mFunction->mType); }

// Both the name and the flag are required; a name left behind without the flag counts as nobody.
bool EVehicle::HasEnclosedPerson() const { return !mEnclosedPerson.IsEmpty() && HasFlag(OF_FLAG_0); }

EGenericObject* EVehicle::FindLinkedObjectInScene() const {
  const EScene* scene = EScene::Get();
  if (!HasEnclosedPerson() || scene == nullptr) return nullptr;
  // The stored name is wide and actor names are narrow, so it is converted once before the walk.
  // The first person whose name matches is taken, so names need to be unique to find the right
  // one.
  const BLString wanted = mEnclosedPerson.ToNarrow();
  for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
    Actor* person = node->mValue;
    if (person != nullptr && BLAnsiCompareNoCase(person->GetName().GetText(), wanted.GetText()) == 0)
      return dynamic_cast<EGenericObject*>(person);
  }
  return nullptr;
}

// Walks the maps by entity, since they are keyed by child id. The cost grows with the number of
// parts.
int32_t EVehicle::GetPartIdOfEntity(const eng::Entity* entity) const {
  if (const int32_t id = GetChildIdOfEntity(entity); id != 0) return id;
  if (entity == nullptr) return 0;
  for (const auto* parts : {&mDoorStates, &mWheelStates})
    for (auto* node = parts->First(); node != nullptr; node = parts->Next(node))
      if (node->mValue->entity == entity) return node->mKey;
  // Superstructure parts are only searched in the editor; in a game their entities give 0.
  if (GetSceneEditor().Exists())
    for (auto* node = mSuperstructStates.First(); node != nullptr; node = mSuperstructStates.Next(node))
      if (node->mValue->entity == entity) return node->mKey;
  return 0;
}

bool EVehicle::HasFreeHoseConnector() const {
  // Only the hose-connector tanker has connectors; unlike the module's own question a missing
  // connector does not count as free here.
  const auto* tanker = dynamic_cast<const EVehicleFunctionGTF*>(mFunction.get());
  if (tanker == nullptr || tanker->mType != VT_GTF) return false;
  for (int i = 0; i < EVehicleFunctionGTF::kConnectorCount; ++i)
    if (tanker->GetConnector(i) != nullptr && !tanker->IsConnectorUsed(i)) return true;
  return false;
}

int32_t EVehicle::CountUsedHoseConnectors() const {
  const auto* tanker = dynamic_cast<const EVehicleFunctionGTF*>(mFunction.get());
  if (tanker == nullptr || tanker->mType != VT_GTF) return 0;
  int32_t used = 0;
  for (int i = 0; i < EVehicleFunctionGTF::kConnectorCount; ++i)
    if (tanker->IsConnectorUsed(i)) ++used;
  return used;
}

EFireObject* EVehicle::GetFireObject() const {
  EScene* scene = EScene::Get();
  // A negative identifier means that no other fire object is named, so the vehicle answers with
  // its own.
  if (mNamedFireObjectId < 0) {
    // Its own; one that left the scene since (a wreck lets go of its fire object, so the
    // removal does not tell the vehicle) is none.
    if (mFireObject == nullptr || scene == nullptr || mFireObjectId < 0) return mFireObject;
    return scene->FindFireObject(mFireObjectId) == mFireObject ? mFireObject : nullptr;
  }
  return scene != nullptr ? ToFireObject(scene->FindFireObject(mNamedFireObjectId)) : nullptr;
}

float EVehicle::GetFireLevel() const {
  const EFireObject* fire = GetFireObject();
  // The test of the maximum energy also protects the division below from a zero divisor.
  if (fire == nullptr || !fire->mActive || mMaxEnergy <= 0.0f) return 0.0f;
  // The level is the share of energy lost: 2000 left of 5000 gives 1 - 0.4 = 0.6. Full energy
  // gives 0 even while the fire is active.
  return 1.0f - mEnergy / mMaxEnergy;
}

bool EVehicle::HasHotFire() {
  const SceneGameSession& session = GetSceneGameSession();
  // A client returns the stored flag and does not look at its fire object. Every other machine
  // works the flag out below and stores it on each call.
  if (session.IsMultiplayerSession() && IsClientSession(session)) return mBurningSynced;
  const EFireObject* fire = GetFireObject();
  mBurningSynced = fire != nullptr && fire->mActive && fire->mTemperature > 0.0f;
  return mBurningSynced;
}

bool EVehicle::IsBurning() const { return mOnFire || EGenericObject::IsBurning(); }

// ------------------------------------------------------------------------------------------
// Animations
// ------------------------------------------------------------------------------------------

BLString EVehicle::GetPlayingAnimation() const {
  const auto* current = static_cast<const AnimationSetting*>(mCurrentAnimation);
  return current != nullptr ? current->mName : BLString();
}

void EVehicle::PlayAnimation(const char* name) { SetAnimation(BLString(name), true, false, false); }

void EVehicle::PlayDoorAnimation(const char* name) {
  const BLString animation(name);
  for (auto* node = mDoorStates.First(); node != nullptr; node = mDoorStates.Next(node))
    SetChildAnimation(*node->mValue, animation);
}

// ------------------------------------------------------------------------------------------
// Lights
// ------------------------------------------------------------------------------------------

void EVehicle::SetLightsDisabled(bool disabled) {
  if (mParking == disabled) return;
  mParking = disabled;
  // The new choice is already stored in mParking, but the lights of a hidden vehicle are not
  // switched.
  if (IsHidden()) return;
  for (ELight* light : mLights) {
    bool on = false;
    // When lights are enabled again, each returns to its remembered state. A light without a
    // description, or without an entry in mLightStates, stays off.
    if (!disabled && light->GetDescription() != nullptr) {
      const auto* node = mLightStates.Find(light->GetDescription()->id);
      on = node != nullptr && node->mValue != 0;
    }
    light->SetOn(on);
  }
  SetHeadlights(!disabled);
}

void EVehicle::SetBrakeLights(bool on) {
  EGenericObject::SetBrakeLights(on);
  // Starts the one second that UpdateBrakeLight counts down; switching the lights off clears it.
  mBrakeLight = on ? 1.0f : 0.0f;
}

void EVehicle::RefreshLights(bool force) {
  EGenericObject::RefreshLights(force);
  if (mFunction == nullptr) return;
  // The list of attached objects may hold null entries, so each one is tested.
  for (EGenericObject* object : mFunction->mAttachedObjects)
    if (object != nullptr) object->RefreshLights(force);
}

// ------------------------------------------------------------------------------------------
// Parts, visibility and techniques
// ------------------------------------------------------------------------------------------

void EVehicle::CreateChildObjects() {
  EGenericObject::CreateChildObjects();
  const VehiclePrototype* vehicle = GetVehiclePrototype();
  // Without a vehicle prototype there are no part lists, and a shadow copy makes no part entities;
  // the base class's children are made in both cases.
  if (vehicle == nullptr || SceneCopiesActor()) return;
  CreatePartEntities(vehicle->mDoors, mDoorStates);
  // Needs the door entities made by the line above, because it reads the clips of their models.
  SetUpSlidingDoorClips(*this);
  CreatePartEntities(vehicle->mWheels, mWheelStates);
  // In a game the wheels get their kinds (front or rear, which side) for steering and rolling.
  if (InGame()) RegisterWheels();
  CreatePartEntities(vehicle->mSuperstructures, mSuperstructStates);
  // The fire object is moved to the vehicle's present pose together with the newly made parts.
  if (EFireObject* fire = GetFireObject()) fire->SetTransform({mPosition.x, mPosition.y, mPosition.z, 1.0f}, mRotation);
}

void EVehicle::CreatePartEntities(const std::vector<PrototypeChild*>& list, BLMapTree<int32_t, EChildPart*>& parts) {
  // Doors, wheels and superstructures are parts of the vehicle's model, whatever their object
  // flag says: they never become objects of their own.
  for (const PrototypeChild* child : list) {
    if (child == nullptr || child->mPrototype == nullptr) continue;
    EChildPart* part = nullptr;
    // A part already in the map is reused, so its enabled and visible states survive when its
    // entity is made again. Only a new part gets the defaults below.
    if (auto* node = parts.Find(child->mId)) {
      part = node->mValue;
    } else {
      part = new EChildPart();
      part->id = child->mId;
      part->enabled = true;
      part->visible = true;
      parts.Insert(child->mId, part);
    }
    CreateChildEntity(*child, *part);
    // Making the entity can leave the part without one; its state then stays in the map and there
    // is nothing to place.
    if (part->entity != nullptr) PlaceChildEntity(*child, *part);
  }
}

// Only moves entities that exist. A child without a part or an entity is skipped, never created.
void EVehicle::PlacePartEntities(const std::vector<PrototypeChild*>& list, BLMapTree<int32_t, EChildPart*>& parts) {
  for (const PrototypeChild* child : list) {
    if (child == nullptr) continue;
    auto* node = parts.Find(child->mId);
    if (node != nullptr && node->mValue->entity != nullptr) PlaceChildEntity(*child, *node->mValue);
  }
}

void EVehicle::RefreshChildren() {
  EGenericObject::RefreshChildren();
  const VehiclePrototype* vehicle = GetVehiclePrototype();
  if (vehicle == nullptr) return;
  PlacePartEntities(vehicle->mDoors, mDoorStates);
  PlacePartEntities(vehicle->mWheels, mWheelStates);
  PlacePartEntities(vehicle->mSuperstructures, mSuperstructStates);
}

void EVehicle::RemovePartEntities() {
  for (auto* parts : {&mDoorStates, &mWheelStates, &mSuperstructStates}) ClearPartMap(*parts);
  // This map is keyed by the wheels' entity pointers, so it must be emptied together with the
  // parts or it would keep keys to entities that are gone.
  mWheelEntities.clear();
}

void EVehicle::RemoveEntity(bool keepHighlight) {
  EGenericObject::RemoveEntity(keepHighlight);
  RemovePartEntities();
}

void EVehicle::ShowParts(bool shown) {
  for (auto* parts : {&mDoorStates, &mWheelStates})
    for (auto* node = parts->First(); node != nullptr; node = parts->Next(node)) SetPartShown(*node->mValue, shown);
  // The editor shows superstructures as part entities, while in a game the module's attached
  // objects are switched instead.
  if (GetSceneEditor().Exists()) {
    for (auto* node = mSuperstructStates.First(); node != nullptr; node = mSuperstructStates.Next(node))
      SetPartShown(*node->mValue, shown);
  } else if (mFunction != nullptr) {
    for (EGenericObject* object : mFunction->mAttachedObjects)
      if (object != nullptr) SetObjectShown(*object, shown);
  }
}

void EVehicle::Hide() {
  if (IsHidden()) return;
  HideVisuals();
}

void EVehicle::HideVisuals() {
  EGenericObject::Hide();
  ShowParts(false);
  // The energy bar's masks are only touched in a game, and only those that exist and are shown.
  if (!InGame()) return;
  for (EScreenMask* mask : {mEnergyBar, mEnergyBarBackground})
    if (mask != nullptr && mask->IsShown()) mask->Hide();
}

// The counterpart of Hide for the body and the parts. The energy bar's masks are not shown again
// here.
void EVehicle::Show() {
  if (!IsHidden()) return;
  EGenericObject::Show();
  ShowParts(true);
}

bool EVehicle::CollectTechniques(std::vector<std::shared_ptr<eng::Technique>>& out, const char* name) {
  // When the body yields no techniques, the attached objects and parts are left unchanged as well.
  if (!EGenericObject::CollectTechniques(out, name)) return false;
  if (mFunction != nullptr) {
    for (EGenericObject* object : mFunction->mAttachedObjects) {
      if (object == nullptr || !object->IsGridVisible()) continue;
      // Each attached object collects its own techniques into a fresh list, so they do not mix
      // with the body's list in `out`, which the parts use below.
      std::vector<std::shared_ptr<eng::Technique>> own;
      if (object->CollectTechniques(own, name)) ApplyShaderSetToEntity(object->mEntity, own, false);
    }
  }
  // The parts look like the body; drawn transparently, they fade with it.
  for (auto* parts : {&mWheelStates, &mDoorStates, &mSuperstructStates})
    for (auto* node = parts->First(); node != nullptr; node = parts->Next(node))
      if (node->mValue->entity != nullptr && !node->mValue->emitter) {
        // Emitter parts are excluded by the test above and keep their own look.
        ApplyShaderSetToEntity(node->mValue->entity, out, false);
        if (!mTechniquesFrozen) SetPartEntityTransparent(node->mValue->entity, mTransparent);
      }
  return true;
}

void EVehicle::CollectTransparent() {
  EGenericObject::CollectTransparent();
  // Parts follow the body's transparency, so an opaque body adds none of them.
  if (!mTransparent) return;
  for (auto* parts : {&mWheelStates, &mDoorStates, &mSuperstructStates})
    for (auto* node = parts->First(); node != nullptr; node = parts->Next(node))
      if (!node->mValue->emitter) CollectTransparentPart(node->mValue->entity);
}

void EVehicle::UpdateVisuals(float frameTime) {
  // The turntable ladder's jet comes with its module.
  if (auto* cannon = dynamic_cast<EVehicleFunctionCannon*>(mFunction.get())) cannon->UpdateVisuals(frameTime);
  if (auto* waw = dynamic_cast<EVehicleFunctionWaW*>(mFunction.get())) waw->UpdateVisuals(frameTime);
}

// ------------------------------------------------------------------------------------------
// Redeployment
// ------------------------------------------------------------------------------------------

void EVehicle::Redeploy() {
  // The old actions go first; the return to base then replaces the list, and every later step is
  // appended behind it.
  mActionList.Clear();
  SetControllable(false, false);
  if (EScene* scene = EScene::Get()) scene->DeselectForAllPlayers(this);
  PushAction<EActionReturnToBase>(APM_REPLACE);
  const SceneGameSession& session = GetSceneGameSession();
  // In freeplay and multiplayer the order ends with the return to base, and no journey back is
  // queued.
  if (session.IsFreeplayStyle() || session.IsMultiplayerSession()) return;
  const float heading = VehicleHeadingOf(mTargetRotation);
  // The appended actions run in this order: wait at base, appear once nothing is in the way,
  // travel to the target, report the arrival. Travelling before the vehicle is shown would move it
  // unseen.
  PushAction<EActionWait>(APM_APPEND, mRedeployDelay);
  PushAction<EActionShowIfNotColliding>(APM_APPEND);
  // Helicopters fly to the target, all others look for a path. Both end with the heading of
  // mTargetRotation.
  if (IsHelicopter()) {
    PushAction<EActionFlyTo>(APM_APPEND, mTargetPosition, true, heading);
  } else {
    PushAction<EActionFindPath>(APM_APPEND, mTargetPosition, heading);
  }
  PushAction<EActionUnitArrived>(APM_APPEND, 1);
}

// ---------------------------------------------------------------------------------------------
// Movement actions

void EVehicle::SettleOnGround() {
  mPlacementPending = true;
  ApplyPlacement();
}

// --- Fly-to action ---
namespace {
// The module answers for its own class, which is what makes the static cast valid. Any other
// module, or none, gives null, so the three operations below do nothing or answer false for
// vehicles that are not helicopters.
EVehicleFunctionHeli* HeliModule(const EVehicle& vehicle) {
  EVehicleFunction* function = vehicle.GetFunction();
  return function != nullptr && function->IsHeliModule() ? static_cast<EVehicleFunctionHeli*>(function) : nullptr;
}
}  // namespace

bool EVehicle::IsHelicopterOnGround() const {
  const EVehicleFunctionHeli* heli = HeliModule(*this);
  return heli != nullptr && heli->IsOnGround();
}

void EVehicle::PlayRotorSound(bool landing) {
  if (EVehicleFunctionHeli* heli = HeliModule(*this)) heli->PlaySound(landing ? heli->GetLandingSound() : heli->GetLiftOffSound(), false);
}

void EVehicle::StartRotorDust(const eng::Vec3& offset) {
  if (EVehicleFunctionHeli* heli = HeliModule(*this)) heli->StartDust(offset.x, offset.y, offset.z);
}
