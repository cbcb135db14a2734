// The boat transporter's and the low loader's modules: the carried model from the prototype's
// children, the load and unload sequences, the aborts, the unloaded vehicle from the unit
// catalogue, the peers' events and the stored forms.
#include "game/vehicles/function_tfmb.h"

#include <algorithm>
#include <cmath>

#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/pathcheck.h"
#include "game/actions/small_actions.h"
#include "game/actors/waiting_point.h"
#include "game/missions/mission.h"
#include "game/objects/child_part.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_sounds.h"
#include "particles/game_entities.h"

namespace {

// Returns null for an empty name, for a path that BLUrlStaysInDevice refuses and while no lookup
// exists. Both callers take null as "no such vehicle" and make nothing.
Prototype* FindTfmbPrototype(const BLWString& fileName) {
  if (fileName.IsEmpty() || !BLUrlStaysInDevice(fileName.GetText())) return nullptr;
  PrototypeLookup* lookup = GetPrototypeLookup();
  return lookup != nullptr ? lookup->GetPrototype(fileName) : nullptr;
}

// The position and rotation the carrier is shown at (its entity's while it has one).
void CarrierFrame(const EVehicle& carrier, eng::Vec3& position, eng::Mat3& rotation) {
  // Following the entity keeps the carried model on the carrier as drawn, which may differ from
  // the carrier's own position and rotation.
  if (carrier.mEntity != nullptr) {
    position = carrier.mEntity->GetPosition();
    rotation = carrier.mEntity->GetRotationMatrix();
  } else {
    position = carrier.mPosition;
    rotation = carrier.mRotation;
  }
}

// A null entity, or one that is not a game entity, fails the cast and is passed over, so callers
// need not test it.
void LinkEntity(eng::Entity* entity, const EVehicle& carrier) {
  if (auto* game = dynamic_cast<BaseGameEntity_cl*>(entity)) game->SetOwnerEntity(carrier.mEntity);
}

}  // namespace

// ------------------------------------------------------------------------------------------
// The two kinds
// ------------------------------------------------------------------------------------------

const CarrierKind EVehicleFunctionTFMB::kKind = {
    13,  "FMB", "FMB1", "FMB2", EVehicleFunctionTFMB::kModelPrototype,
    "TFMB: No free position for boat found", 0.0f, 37, 38, 39, 40};

// The event numbers 41 to 44 directly follow the boat transporter's 37 to 40. ExecutePeerEvent
// tells the kinds apart by comparing with the first number of this block, so the two blocks must
// stay adjoining and ascending.
const CarrierKind EVehicleFunctionTRL::kKind = {
    101, "RL", "RL1", "RL2", EVehicleFunctionTRL::kModelPrototype,
    "TRL: No free position for wheel loader found", 2.0f, 41, 42, 43, 44};

// ------------------------------------------------------------------------------------------
// Install and release
// ------------------------------------------------------------------------------------------

EVehicleFunctionCarrier::EVehicleFunctionCarrier(EVehicle* owner, int32_t type, const CarrierKind& kind)
    : EVehicleFunction(owner, type), mKind(kind) {}

// The qualified call runs this class's release whatever a derived class does. The kind can still
// be asked at this point because it is told by address and not by a virtual method.
EVehicleFunctionCarrier::~EVehicleFunctionCarrier() { EVehicleFunctionCarrier::ReleaseModel(); }

// The kind is recognised by the address of the static record, not by its contents; a module built
// with a copy of kKind would count as a low loader.
bool EVehicleFunctionCarrier::IsBoatTransporter() const { return &mKind == &EVehicleFunctionTFMB::kKind; }

bool EVehicleFunctionCarrier::OnInstall() {
  if (mOwner == nullptr) return false;
  Prototype* prototype = mOwner->mPrototype;
  // The three children are taken by index and then checked by name: 0 is the carry place, 1 and 2
  // are the points on the ramp's way. With fewer than three, only mState is set and the module
  // carries nothing.
  if (prototype != nullptr && prototype->mChildren.size() > 2) {
    const PrototypeChild* c0 = prototype->mChildren[0];
    const PrototypeChild* c1 = prototype->mChildren[1];
    const PrototypeChild* c2 = prototype->mChildren[2];
    // 1.
    mUnitName = c0 != nullptr ? c0->mName : BLWString();
    // ReleaseModel finds the old model through mModelId, so it must run before the identifier is
    // reset.
    ReleaseModel();
    mModelId = -1;
    mLoaded = false;
    mUnloadedId = 0;
    mStageId = -1;
    // 2.
    if (c0 != nullptr && NameIs(c0->mName, mKind.placeChild)) {
      mCarryPos = c0->mPosition;
      mCarryRot = c0->mRotation;
      const EScene* scene = EScene::Get();
      const bool copy = scene != nullptr && scene->IsMakingShadow();
      // A savegame being read names its carried model itself (an object of the savegame).
      const bool reading = scene != nullptr && scene->mLoadingArchive;
      // Three cases make no model here: a client learns its identifier through ReadDelta, a
      // savegame names it in SerializeFrom, and a shadow copy only refers to the live carrier's
      // model.
      if (!GetSceneGameSession().IsNetworkClient() && !copy && !reading) {
        Prototype* modelPrototype = FindTfmbPrototype(BLWString(mKind.modelPrototype));
        // An ordinary carrier in a scene gets its model as a scene actor, known by identifier. If
        // the carrier has another create flag or there is no scene, the branch below keeps the
        // model in mOutsideModel.
        if (modelPrototype != nullptr && mOwner->mCreateFlag == 0 && EScene::Get() != nullptr) {
          auto* model = dynamic_cast<EVehicle*>(EScene::Get()->AddActor(new EVehicle(modelPrototype, 0), false));
          if (model != nullptr) {
            model->ReturnVehicleNumber();
            AttachModelSetup(*model);
            // The model rides on the carrier, so it is not to count as an object in the way when
            // routes and free places are sought.
            GetSceneRouteFinder().RemoveObject(model);
            mModelId = model->GetId();
          }
        } else if (modelPrototype != nullptr) {
          mOutsideModel = std::make_unique<EVehicle>(modelPrototype, 1);
          mOutsideModel->Initialize();
          AttachModelSetup(*mOutsideModel);
          // This marker is no scene identifier: GetModel tests it first and returns mOutsideModel
          // instead of searching the scene.
          mModelId = kModelOutsideScene;
        }
      }
      // Set even if no model was made, so a client or a savegame being read starts as loaded and
      // gets its model later.
      mLoaded = true;
    }
    // 3.
    if (c1 != nullptr && NameIs(c1->mName, mKind.point1Child)) {
      mPoint1Pos = c1->mPosition;
      mPoint1Rot = c1->mRotation;
    }
    if (c2 != nullptr && NameIs(c2->mName, mKind.point2Child)) {
      mPoint2Pos = c2->mPosition;
      mPoint2Rot = c2->mRotation;
    }
  }
  // 4.
  mState = kIdle;
  return true;
}

// The module keeps identifiers and looks the vehicle up at each use, so one that has left the
// scene comes back as null and not as a dangling pointer. A negative identifier, a missing scene
// or an object that is no vehicle gives null too.
EVehicle* EVehicleFunctionCarrier::FindVehicle(int32_t id) const {
  const EScene* scene = EScene::Get();
  if (scene == nullptr || id < 0) return nullptr;
  return dynamic_cast<EVehicle*>(scene->FindGenericObject(id));
}

EVehicle* EVehicleFunctionCarrier::GetModel() const {
  if (mModelId == kModelOutsideScene) return mOutsideModel.get();
  return FindVehicle(mModelId);
}

// A model outside the scene is owned here and deleted; one inside belongs to the scene and is
// removed through it. In both cases the bare pointer leaves mAttachedObjects first.
void EVehicleFunctionCarrier::ReleaseModel() {
  if (mOutsideModel != nullptr) {
    // The game forgets the model kept outside the scene, then it is deleted.
    mAttachedObjects.remove(mOutsideModel.get());
    if (EScene* scene = EScene::Get()) scene->mGrid.RemoveObject(mOutsideModel.get(), true);
    mOutsideModel.reset();
  } else if (EVehicle* model = FindVehicle(mModelId)) {
    mAttachedObjects.remove(model);
    // A network shadow copy only names the live carrier's model: it must stay in the scene.
    const bool shadow = mOwner != nullptr && mOwner->IsNetShadow();
    if (EScene* scene = EScene::Get(); scene != nullptr && !shadow) scene->RemoveActor(model);
  }
  // No model is named any more. (An identifier of 0 would name whatever actor has it after a
  // savegame is read, so neither carrier keeps one.)
  if (!IsBoatTransporter()) mModelId = -1;
}

// Makes a vehicle into mere cargo: linked to the carrier's entity, without collision and not
// controllable. mOwner must be set. OnInstall and ReadDelta both come here, possibly for the same
// model, hence the search before it is added to the list.
void EVehicleFunctionCarrier::AttachModelSetup(EVehicle& model) {
  LinkEntity(model.mEntity, *mOwner);
  model.SetCollision(false);
  model.SetControllable(false, false);
  if (IsBoatTransporter()) {
    model.DisablePhysics();
    model.SetBlueLights(false);
  } else {
    // The wheels have entities of their own, so linking the body alone would leave them without
    // the carrier as owner.
    for (auto* node = model.mWheelStates.First(); node != nullptr; node = model.mWheelStates.Next(node))
      LinkEntity(node->mValue->entity, *mOwner);
  }
  if (std::find(mAttachedObjects.begin(), mAttachedObjects.end(), &model) == mAttachedObjects.end())
    mAttachedObjects.push_back(&model);
}

// Turns a place given relative to the carrier into world values. With the carrier at (20, 0, 0)
// and unturned, a point at (-4, 0, 1) gives (16, 0, 1). mOwner must be set.
void EVehicleFunctionCarrier::WorldPoint(const eng::Vec4& pos, const eng::Mat3& rot, eng::Vec3& outPos,
                                         eng::Mat3& outRot) const {
  eng::Vec3 position;
  eng::Mat3 rotation;
  CarrierFrame(*mOwner, position, rotation);
  outPos = position + rotation * Xyz(pos);
  outRot = rotation * rot;
}

// Puts the model exactly on its carry place. It has to be repeated as the carrier moves, since the
// model is an object with a transform of its own.
void EVehicleFunctionCarrier::AttachModel() {
  if (mOwner == nullptr) return;
  EVehicle* model = GetModel();
  if (model == nullptr) {
    // The low loader's model left the scene: nothing rides on the trailer any more.
    if (!IsBoatTransporter() && mModelId != kModelOutsideScene && mModelId >= 0) {
      ReleaseModel();
      mAttachedObjects.clear();
    }
    return;
  }
  eng::Vec3 position;
  eng::Mat3 rotation;
  WorldPoint(mCarryPos, mCarryRot, position, rotation);
  // The model's transform and its entity get the same values, so what is shown agrees with where
  // the model is held to be.
  model->SetTransformNoGrid(position, rotation);
  if (model->mEntity != nullptr) {
    model->mEntity->SetPosition(position);
    model->mEntity->SetRotationMatrix(rotation);
  }
}

void EVehicleFunctionCarrier::SetModelVisible(bool visible, EVehicle* vehicle) {
  // Callers pass the result of a lookup straight in, and a peer's abort passes null, so a missing
  // vehicle is simply ignored.
  if (vehicle == nullptr) return;
  if (visible) {
    vehicle->ClearFlag(OF_HIDDEN);
  } else {
    vehicle->SetFlag(OF_HIDDEN);
  }
  vehicle->SetPartsShown(visible);
  vehicle->SetLightsDisabled(!visible);
}

void EVehicleFunctionCarrier::LinkModelEntity(EVehicle& model, bool visible) {
  LinkEntity(model.mEntity, *mOwner);
  SetModelVisible(visible, &model);
}

// Puts a model known only by identifier back into the attached list and links it to the carrier
// again. SerializeFrom sets the identifier without doing either.
void EVehicleFunctionCarrier::RelinkModel() {
  const EScene* scene = EScene::Get();
  if (mModelId < 0 || mOwner == nullptr || (scene != nullptr && scene->IsMakingShadow())) return;
  EVehicle* model = GetModel();
  if (model == nullptr) return;
  if (std::find(mAttachedObjects.begin(), mAttachedObjects.end(), model) == mAttachedObjects.end())
    mAttachedObjects.push_back(model);
  // An empty carrier still shows its model while a sequence runs, since the model then plays the
  // loaded vehicle. Not loaded and in kToPoint1 shows it; not loaded and in kIdle hides it.
  LinkModelEntity(*model, mLoaded || (mState != kIdle && mState != kFinish));
}

bool EVehicleFunctionCarrier::PlacePartsFromEntity(const eng::Vec4& movement) {
  (void)movement;
  EVehicle* model = GetModel();
  // Outside kIdle the glide moves the model, and placing it here would pull it back to the carry
  // place.
  if (model == nullptr || model->HasFlag(OF_HIDDEN) || mState != kIdle || mOwner == nullptr) return true;
  AttachModel();
  return true;
}

// ------------------------------------------------------------------------------------------
// Update and sequences
// ------------------------------------------------------------------------------------------

bool EVehicleFunctionCarrier::Update() {
  if (mOwner == nullptr || mOwner->mWreck) return true;
  // Only an idle, loaded carrier holds its model in place; during a sequence StepSequence alone
  // decides where it is.
  if (mLoaded && mState == kIdle && mModelId != -1) AttachModel();
  StepSequence();
  return true;
}

bool EVehicleFunctionCarrier::CanUpload(EVehicle* vehicle) const { return vehicle != nullptr && !mLoaded; }

// Only a host queues events. ExecutePeerEvent runs the same Start and abort methods, so on a peer
// that hosts nobody this check keeps the event from being queued again.
void EVehicleFunctionCarrier::QueueEvent(int32_t eventType, int32_t otherId) const {
  if (mOwner != nullptr && GetSceneGameSession().IsHostingPeers())
    GetSceneNetEvents().QueueCarrierEvent(eventType, mOwner->GetId(), otherId);
}

void EVehicleFunctionCarrier::OpenRamp() { mOwner->OpenDoor(kRampDoor, mKind.doorValue, nullptr); }
void EVehicleFunctionCarrier::CloseRamp() { mOwner->CloseDoor(kRampDoor, mKind.doorValue, nullptr); }

void EVehicleFunctionCarrier::PlayWinch() const {
  GetVehicleSounds().PlayLocal(kWinchSound, mOwner->mPosition, false);
}

// Begins a sequence that StepSequence then carries on tick by tick. Loading needs a vehicle and an
// empty carrier, unloading a loaded one. For unloading, `vehicle` is given when it exists already,
// as in a peer's event; with null it is created here.
bool EVehicleFunctionCarrier::Start(bool upload, EVehicle* vehicle, int32_t stageId) {
  if (mOwner == nullptr) return false;
  EScene* scene = EScene::Get();
  if (upload) {
    if (vehicle == nullptr || mLoaded) return false;
    QueueEvent(mKind.startUploadEvent, vehicle->GetId());
    mOwner->SetControllable(false, false);
    // For the low loader this may turn and move the vehicle, so it comes before the loading steps
    // copy the vehicle's transform to the model.
    PrepareUpload(*vehicle);
    // The carrier takes the vehicle's place in a selection that held the vehicle alone.
    if (scene != nullptr) {
      // Must be worked out before the selection is changed below. If the vehicle was one of
      // several selected, it just drops out and the carrier is not selected.
      const bool alone = vehicle->IsSelectedByPlayer(EScene::GetActivePlayer()) && scene->GetSelection().GetCount() == 1;
      if (alone) scene->Select(mOwner, false);
      scene->DeselectForAllPlayers(vehicle);
    }
    GetSceneHud().RebuildCommandPanel();
    mLoadId = vehicle->GetId();
    // mLoaded stays false until kFinish; that is what sends StepSequence into the loading branch.
    mState = kLoadOpen;
    return true;
  }
  if (!mLoaded) return false;
  // Stored before CreateUnloaded, because MayUnloadHere and UnloadPlace find the stage through
  // mStageId.
  if (IsBoatTransporter()) mStageId = stageId;
  int32_t unloaded = 0;
  if (vehicle != nullptr) {
    mUnloadedId = vehicle->GetId();
    SetModelVisible(false, vehicle);
  } else if (CreateUnloaded(unloaded)) {
    mUnloadedId = unloaded;
  } else {
    // No vehicle could be set down: mLoaded stays true, the model stays aboard and the carrier
    // remains controllable, as control is taken only further down.
    mState = kIdle;
    mOwner->ClearActions();
    return false;
  }
  // Queued only now because the event carries the identifier of the vehicle, which a newly created
  // one has not had before.
  QueueEvent(mKind.startUnloadEvent, mUnloadedId);
  mOwner->SetControllable(false, false);
  // kUnloadStart measures its wait with this timer, so time left from before must not count.
  mTimer = 0.0f;
  mState = kUnloadStart;
  return true;
}

// Makes the real vehicle that will replace the model, places it and leaves it hidden until
// kFinish. `id` stays 0 unless the last step is reached. A client creates nothing and reports
// success with 0.
bool EVehicleFunctionCarrier::CreateUnloaded(int32_t& id) {
  id = 0;
  if (GetSceneGameSession().IsNetworkClient()) return true;
  EScene* scene = EScene::Get();
  if (scene == nullptr || mOwner == nullptr) return false;
  // 1. and 2.
  if (!MayUnloadHere()) return false;
  // The place was checked first, so a refusal up to here, or a missing unit or prototype below,
  // leaves no new actor in the scene.
  SceneGameSession::VehicleUnitEntry entry;
  const BLString unit = mUnitName.ToNarrow();
  if (!GetSceneGameSession().FindVehicleUnit(unit, entry)) {
    // A null text must not reach the %s of the message, so it becomes an empty one.
    const char* name = unit.GetText() != nullptr ? unit.GetText() : "";
    if (IsBoatTransporter()) {
      BLConsolePrintf("TFMB: Cannot unload boat, wrong ID: %s", name);
    } else {
      BLConsolePrintf("TRL: Cannot unload wheel loader, wrong ID: %s", name);
    }
    return false;
  }
  Prototype* prototype = FindTfmbPrototype(entry.prototypeFile);
  if (prototype == nullptr) return false;
  // 3.
  auto* vehicle = dynamic_cast<EVehicle*>(scene->AddActor(new EVehicle(prototype, 0), false));
  if (vehicle == nullptr) return false;
  // Runs before player, capacities and place are set. The boat transporter reports to the mission
  // here, so the report is made even if no free place is found afterwards.
  OnUnloadedCreated(*vehicle);
  vehicle->SetPlayer(mOwner->GetPlayer());
  vehicle->SetPassengerCapacity(entry.passengers, true);
  vehicle->SetTransportCapacity(entry.transports, true);
  if (IsBoatTransporter()) vehicle->SetSpeed(entry.speed / EVehicle::kCatalogueSpeedDivisor);
  // 4.
  eng::Vec3 position;
  eng::Mat3 rotation;
  UnloadPlace(*vehicle, position, rotation);
  // The vehicle is first put on the wanted place, because the search below starts from its
  // position.
  vehicle->SetTransformAndPlace(position, rotation);
  // 5.
  eng::Vec3 free = vehicle->mPosition;
  // `free` goes in as the starting point and comes back as the place found; on success the vehicle
  // is moved there with its rotation kept.
  if (!GetSceneRouteFinder().FindFreePosition(vehicle, free, kFreeRadius, 0.0f, 0)) {
    BLConsolePrintf("%s", mKind.noFreePositionMessage);
    const EAction* current = vehicle->GetActionList().GetCurrent();
    // The vehicle is in the scene already, so it is removed through an action of its own. A
    // current action that may not be interrupted is not replaced.
    if (current == nullptr || current->IsInterruptible()) vehicle->PushAction<EActionDeleteOwner>(APM_REPLACE);
    return false;
  }
  // 6.
  vehicle->SetTransformAndPlace(free, vehicle->mRotation);
  // Hidden and without control until the model has finished the ride down; kFinish then swaps the
  // two.
  SetModelVisible(false, vehicle);
  vehicle->SetControllable(false, false);
  // The damage state travels with the cargo: kLoadStart copied the energy to the model, and here
  // it goes on to the new vehicle.
  if (EVehicle* model = GetModel()) vehicle->mEnergy = model->mEnergy;
  OnUnloadedPlaced(*vehicle);
  id = vehicle->GetId();
  return true;
}

void EVehicleFunctionCarrier::StartGlide(const eng::Vec3& position, const eng::Mat3& rotation, float speed) {
  mGlide.Init(position, rotation, speed, 0.0f);
}

// Prepares the model for its first glide: it stands at the carry place, its height offset is the
// world height of that place, and its placement is switched to kPlaceNone.
void EVehicleFunctionCarrier::PutModelAtPlace(EVehicle& model) {
  eng::Vec3 position;
  eng::Mat3 rotation;
  WorldPoint(mCarryPos, mCarryRot, position, rotation);
  model.SetSpeed(1.0f);
  model.mHeightOffset = position.z;
  model.SetTransformNoGrid(position, rotation);
  model.mPlacement = EGenericObject::kPlaceNone;
}

// The distance is the sum of both radii, so the two circles just touch. With radii 3 and 5 the
// point lies 8 behind the carrier's centre, against column 0, the forward axis.
eng::Vec3 EVehicleFunctionCarrier::PointBehind(const EVehicle& model) const {
  const eng::Vec3 forward = mOwner->mRotation.Column(0);
  return mOwner->mPosition - forward * (model.GetRadius2D() + mOwner->GetRadius2D());
}

void EVehicleFunctionCarrier::StepSequence() {
  if (mOwner == nullptr) return;
  const float tick = TickLength();
  mTimer += tick;
  // The branch is chosen by mLoaded, not by the state. Both branches use kToPoint1, kToPoint2 and
  // kToTarget, so the same stored state means a different leg depending on the flag.
  if (mLoaded) {
    StepUnloading(tick);
  } else {
    StepLoading(tick);
  }
}

// Moves the model from the carry place over point 1 and point 2 to the waiting vehicle's place,
// then swaps the two. A call makes at most one change of state. Without a model no glide is waited
// for, so the sequence still comes to its end.
void EVehicleFunctionCarrier::StepUnloading(float tick) {
  if (mState == kIdle) return;
  EVehicle* unloaded = FindVehicle(mUnloadedId);
  // Repeated at each step, so the real vehicle stays unseen while the model is on its way; kFinish
  // shows it after this line.
  if (unloaded != nullptr) SetModelVisible(false, unloaded);
  EVehicle* model = GetModel();
  eng::Vec3 position;
  eng::Mat3 rotation;
  switch (mState) {
    case kUnloadStart:
      // The wait is counted in ticks: mTimer grows by one tick length per step and is compared
      // with that many lengths, so the number of updates stays the same whatever the tick length.
      if (IsBoatTransporter() && kUnloadWaitTicks * tick > mTimer) {
        // Update places the model only in kIdle, so while waiting it must be held on the carrier
        // here.
        AttachModel();
        return;
      }
      OpenRamp();
      if (model != nullptr) {
        // The model must stand at the carry place before the glide begins, or the first leg would
        // start from wherever it was last left.
        PutModelAtPlace(*model);
        WorldPoint(mPoint1Pos, mPoint1Rot, position, rotation);
        StartGlide(position, rotation, kGlideSpeed);
      }
      mState = kToPoint1;
      return;
    case kToPoint1:
      // Step returns true as long as the glide is under way, so the state changes only on the call
      // that finds it finished.
      if (model != nullptr && mGlide.Step(*model)) return;
      // Each leg's goal is worked out when the leg begins, from the carrier's place at that
      // moment.
      WorldPoint(mPoint2Pos, mPoint2Rot, position, rotation);
      StartGlide(position, rotation, kGlideSpeed);
      mState = kToPoint2;
      return;
    case kToPoint2:
      if (model != nullptr && mGlide.Step(*model)) return;
      if (unloaded != nullptr) {
        // Ending on the real vehicle's exact position and rotation lets kFinish swap the two
        // without a jump.
        StartGlide(unloaded->mPosition, unloaded->mRotation, kGlideSpeed);
      } else if (model != nullptr && FallbackTarget(*model, position, rotation)) {
        StartGlide(position, rotation, kGlideSpeed);
      }
      mState = kToTarget;
      return;
    case kToTarget:
      if (model != nullptr && mGlide.Step(*model)) return;
      // Within this sequence only the low loader closes its ramp.
      if (!IsBoatTransporter()) CloseRamp();
      mState = kFinish;
      return;
    case kFinish:
      // From here the carrier counts as empty. The real vehicle appears and regains control, the
      // model is hidden but kept for the next loading, and the carrier gets back the control that
      // Start took.
      mLoaded = false;
      if (unloaded != nullptr) {
        unloaded->Show();
        SetModelVisible(true, unloaded);
        unloaded->SetControllable(true, false);
      }
      if (model != nullptr) {
        SetModelVisible(false, model);
        model->Hide();
      }
      mOwner->SetControllable(true, false);
      mState = kIdle;
      return;
    default:
      return;
  }
}

// Runs the way in reverse, from point 2 over point 1 to the carry place. The state names fit the
// unloading order: here kToPoint1 is the glide to point 2 and kToPoint2 the glide to point 1.
void EVehicleFunctionCarrier::StepLoading(float tick) {
  (void)tick;
  EVehicle* model = GetModel();
  eng::Vec3 position;
  eng::Mat3 rotation;
  switch (mState) {
    case kLoadOpen:
      OpenRamp();
      // Restarted so that the wait in kLoadStart counts from the opening of the ramp.
      mTimer = 0.0f;
      mState = kLoadStart;
      return;
    case kLoadStart: {
      // Only the low loader waits for its ramp; the boat transporter goes on at the next step.
      if (!IsBoatTransporter() && mTimer < kLoadWaitSeconds) return;
      mTimer = 0.0f;
      EVehicle* loaded = FindVehicle(mLoadId);
      if (model != nullptr) {
        model->Show();
        SetModelVisible(true, model);
        // The model takes over energy, height and transform of the real vehicle before that is
        // hidden, so the exchange happens on the spot.
        if (loaded != nullptr) {
          model->mEnergy = loaded->mEnergy;
          model->mHeightOffset = loaded->mHeightOffset;
          model->SetTransformNoGrid(loaded->mPosition, loaded->mRotation);
        }
        model->mPlacement = EGenericObject::kPlaceNone;
        model->SetSpeed(1.0f);
        WorldPoint(mPoint2Pos, mPoint2Rot, position, rotation);
        StartGlide(position, rotation, kLoadSpeed);
      }
      if (loaded != nullptr) loaded->Hide();
      mState = kToPoint1;
      return;
    }
    case kToPoint1:
      if (model != nullptr && mGlide.Step(*model)) return;
      PlayWinch();
      WorldPoint(mPoint1Pos, mPoint1Rot, position, rotation);
      StartGlide(position, rotation, kGlideSpeed);
      mState = kToPoint2;
      return;
    case kToPoint2:
      if (model != nullptr && mGlide.Step(*model)) return;
      WorldPoint(mCarryPos, mCarryRot, position, rotation);
      StartGlide(position, rotation, kGlideSpeed);
      mState = kToTarget;
      return;
    case kToTarget:
      if (model != nullptr && mGlide.Step(*model)) return;
      if (IsBoatTransporter()) {
        PlayWinch();
        // Sets the model exactly on its place after the last glide; once kFinish has set mLoaded,
        // Update repeats this each tick.
        AttachModel();
      } else {
        AttachModel();
        CloseRamp();
      }
      mState = kFinish;
      return;
    case kFinish:
      // The model was shown again for the ride, so it is taken out of the route finder as it was
      // at installation.
      if (model != nullptr) GetSceneRouteFinder().RemoveObject(model);
      mLoaded = true;
      mOwner->SetControllable(true, false);
      mState = kIdle;
      return;
    default:
      return;
  }
}

// ------------------------------------------------------------------------------------------
// Aborts
// ------------------------------------------------------------------------------------------

void EVehicleFunctionCarrier::AbortUpload(EVehicle* vehicle) {
  // An idle carrier has nothing to abort, and in kFinish the next step completes the exchange
  // anyway.
  if (mState == kIdle || mState == kFinish || mOwner == nullptr) return;
  // The boat transporter shows the boat again; its step finds nothing to do in the loading
  // branch. The low loader's step runs the opening of its ramp before it closes.
  if (IsBoatTransporter()) SetModelVisible(true, vehicle);
  // An abort concerns the carrier alone, so -1 stands in place of a second vehicle.
  QueueEvent(mKind.abortUploadEvent, -1);
  mTimer = kAbortTimer;
  mState = IsBoatTransporter() ? kUnloadStart : kLoadOpen;
  StepSequence();
  mState = kIdle;
  mOwner->CloseDoor(kRampDoor, 0.0f, nullptr);
}

void EVehicleFunctionCarrier::AbortUnload() {
  if (mState == kIdle || mState == kFinish || mOwner == nullptr) return;
  QueueEvent(mKind.abortUnloadEvent, -1);
  mTimer = kAbortTimer;
  mState = kUnloadStart;
  StepSequence();
  // mLoaded is still true, as only kFinish clears it, so the next Update finds a loaded, idle
  // carrier and puts the model back on its place.
  mState = kIdle;
  mOwner->CloseDoor(kRampDoor, 0.0f, nullptr);
}

// ------------------------------------------------------------------------------------------
// Peer events
// ------------------------------------------------------------------------------------------

bool EVehicleFunctionCarrier::ExecutePeerEvent(int32_t eventType, int32_t carrierId, int32_t otherId) {
  // Replays a host's event on this machine's copy of the carrier. False means refused: no scene or
  // carrier, a number outside both blocks, a carrier of the other kind, or a start whose second
  // vehicle is not found.
  const EScene* scene = EScene::Get();
  if (scene == nullptr || carrierId < 0) return false;
  auto* carrier = dynamic_cast<EVehicle*>(scene->FindGenericObject(carrierId));
  // The number alone decides the kind expected: 40 means the boat transporter, 41 the low loader.
  // The module's own kind must then agree, so event 42 for a boat transporter is refused.
  const CarrierKind& kind = eventType >= EVehicleFunctionTRL::kKind.startUploadEvent ? EVehicleFunctionTRL::kKind
                                                                                     : EVehicleFunctionTFMB::kKind;
  if (eventType < EVehicleFunctionTFMB::kKind.startUploadEvent || eventType > EVehicleFunctionTRL::kKind.abortUnloadEvent)
    return false;
  auto* module = carrier != nullptr ? dynamic_cast<EVehicleFunctionCarrier*>(carrier->GetFunction()) : nullptr;
  if (module == nullptr || &module->GetKind() != &kind) return false;
  if (eventType == kind.abortUploadEvent) {
    module->AbortUpload(nullptr);
    return true;
  }
  if (eventType == kind.abortUnloadEvent) {
    module->AbortUnload();
    return true;
  }
  // Both starts need the second vehicle. With it given, Start does not create one for an unload,
  // so the peer uses the host's vehicle.
  auto* other = otherId >= 0 ? dynamic_cast<EVehicle*>(scene->FindGenericObject(otherId)) : nullptr;
  if (other == nullptr) return false;
  // The module's own stage identifier is passed back in, so Start leaves it unchanged.
  return module->Start(eventType == kind.startUploadEvent, other, module->mStageId);
}

// ------------------------------------------------------------------------------------------
// Stored forms
// ------------------------------------------------------------------------------------------

float EVehicleFunctionCarrier::GetOwnerAnimationTime() const {
  return mOwner != nullptr ? mOwner->GetAnimationTime() : 0.0f;
}

void EVehicleFunctionCarrier::SetOwnerAnimationTime(float time) {
  if (mOwner != nullptr) mOwner->SetAnimationTime(time, false);
}

// SerializeFrom reads the fields in exactly this order. The stage identifier is in the record only
// for the boat transporter, so the two kinds' records differ in length and cannot be exchanged.
bool EVehicleFunctionCarrier::SerializeTo(BLArchive& archive) {
  archive.WriteBool(mLoaded);
  archive.WriteInt32(mLoadId);
  archive.WriteInt32(mUnloadedId);
  archive.WriteInt32(mModelId);
  archive.WriteInt32(mState);
  archive.WriteFloat(mTimer);
  if (IsBoatTransporter()) archive.WriteInt32(mStageId);
  archive.WriteFloat(GetOwnerAnimationTime());
  if (!mGlide.SerializeTo(archive)) return false;
  return !archive.HasFailed();
}

// Everything is read into locals and checked before the first field changes, so a refused record
// leaves the module as it was.
bool EVehicleFunctionCarrier::SerializeFrom(BLArchive& archive) {
  bool loaded = false;
  int32_t loadId = -1, unloadedId = 0, modelId = -1, state = 0, stageId = -1;
  float timer = 0.0f, animation = 0.0f;
  archive.ReadBool(loaded);
  archive.ReadInt32(loadId);
  archive.ReadInt32(unloadedId);
  archive.ReadInt32(modelId);
  archive.ReadInt32(state);
  archive.ReadFloat(timer);
  if (IsBoatTransporter()) archive.ReadInt32(stageId);
  archive.ReadFloat(animation);
  if (archive.HasFailed()) return false;
  // A state outside the sequence would never end; a damaged record is refused.
  if (state < kIdle || state > kFinish || !std::isfinite(timer)) return false;
  EGlideMotion glide;
  if (!glide.SerializeFrom(archive)) return false;
  // The model the module made for itself gives way to the stored one.
  if (modelId != kModelOutsideScene && mOutsideModel != nullptr) {
    // The list entry goes first, since the reset deletes the object it points to.
    mAttachedObjects.remove(mOutsideModel.get());
    mOutsideModel.reset();
  }
  mLoaded = loaded;
  mLoadId = loadId;
  mUnloadedId = unloadedId;
  // Has to happen while mModelId still holds the old identifier, because the old model is found
  // through it.
  if (modelId != mModelId && mModelId >= 0) mAttachedObjects.remove(FindVehicle(mModelId));
  mModelId = modelId;
  mState = state;
  mTimer = timer;
  mStageId = stageId;
  mGlide = glide;
  SetOwnerAnimationTime(animation);
  return true;
}

bool EVehicleFunctionTFMB::SerializeTo(BLArchive& archive) { return EVehicleFunctionCarrier::SerializeTo(archive); }
bool EVehicleFunctionTFMB::SerializeFrom(BLArchive& archive) { return EVehicleFunctionCarrier::SerializeFrom(archive); }
bool EVehicleFunctionTRL::SerializeTo(BLArchive& archive) { return EVehicleFunctionCarrier::SerializeTo(archive); }
bool EVehicleFunctionTRL::SerializeFrom(BLArchive& archive) { return EVehicleFunctionCarrier::SerializeFrom(archive); }

// Sends the model's identifier once. In a mode other than DM_WRITE nothing is written, and the
// result only tells whether something is due: 2 if so, 0 if not.
int EVehicleFunctionCarrier::WriteDelta(BLArchive& archive, int mode) {
  if (mode != DM_WRITE) return mModelSent ? 0 : 2;
  const bool send = !mModelSent;
  CountDeltaField(send);
  // Written even when nothing follows, because ReadDelta begins by reading this flag.
  archive.WriteBool(send);
  if (!send) return 0;
  if (mOwner != nullptr) mOwner->mSyncAge = 0;
  EVehicle* model = GetModel();
  // A model kept outside the scene has no identifier a peer could look up, so -1 is sent and the
  // receiver attaches nothing.
  archive.WriteInt32(model != nullptr && mModelId >= 0 ? mModelId : -1);
  if (model != nullptr && mOwner != nullptr) model->SetAttachedTo(mOwner);
  mModelSent = true;
  return 2;
}

bool EVehicleFunctionCarrier::ReadDelta(BLArchive& archive) {
  bool changed = false;
  archive.ReadBool(changed);
  if (!changed) return !archive.HasFailed();
  int32_t id = -1;
  archive.ReadInt32(id);
  if (archive.HasFailed()) return false;
  EVehicle* model = FindVehicle(id);
  // An unknown identifier, or that of the carrier itself, is ignored without being an error: the
  // data has been read in full, so reading can go on behind it.
  if (model == nullptr || model == mOwner) return true;
  mModelId = id;
  if (mOwner != nullptr) model->SetAttachedTo(mOwner);
  AttachModelSetup(*model);
  return true;
}

// ------------------------------------------------------------------------------------------
// Boat transporter
// ------------------------------------------------------------------------------------------

WaitingPoint* EVehicleFunctionTFMB::FindLandingStage() const {
  SceneGrid* grid = Actor::GetSceneGrid();
  // The grid has one result list for everybody; a new search while another caller walks through it
  // would change it under that caller.
  if (mOwner == nullptr || grid == nullptr || grid->mResultsInUse) return nullptr;
  if (!grid->FindObjectsNearObject(mOwner, 0.0f, AK_WAITING_POINT)) return nullptr;
  grid->mResultsInUse = true;
  WaitingPoint* found = nullptr;
  for (Actor* actor : grid->GetResults()) {
    auto* point = dynamic_cast<WaitingPoint*>(actor);
    if (point == nullptr || !point->mActive || point->mType != WaitingPoint::WT_TFMB_LANDING) continue;
    // The carrier's centre must lie within the stage's radius, the border included. The first
    // match ends the loop with break, not return, so that mResultsInUse is cleared below.
    if ((Xyz(point->mPosition) - mOwner->mPosition).Length() <= point->mRadius) {
      found = point;
      break;
    }
  }
  grid->mResultsInUse = false;
  return found;
}

bool EVehicleFunctionTFMB::CanUpload(EVehicle* vehicle) const {
  if (vehicle == nullptr || mLoaded) return false;
  const WaitingPoint* stage = FindLandingStage();
  // Being near the carrier is not enough: the boat itself must also lie within the radius of the
  // stage where the carrier stands.
  return stage != nullptr && (vehicle->mPosition - Xyz(stage->mPosition)).Length() <= stage->mRadius;
}

bool EVehicleFunctionTFMB::CanUnload() const { return mLoaded && FindLandingStage() != nullptr; }

WaitingPoint* EVehicleFunctionTFMB::GetStage() const {
  const EScene* scene = EScene::Get();
  return scene != nullptr && mStageId >= 0 ? dynamic_cast<WaitingPoint*>(scene->FindActor(mStageId)) : nullptr;
}

bool EVehicleFunctionTFMB::MayUnloadHere() const {
  const WaitingPoint* stage = GetStage();
  // Column 1 is the carrier's side axis. If it is (0, 1, 0), a stage direction of (0, 1, 0) gives
  // 1 and is refused, while (0, -1, 0) gives -1 and (1, 0, 0) gives 0, which both pass.
  if (stage == nullptr || mOwner == nullptr) return false;
  // A stage facing the carrier's side refuses, without a word.
  return mOwner->mRotation.Column(1).Dot(Xyz(stage->mDirection)) <= 0.0f;
}

void EVehicleFunctionTFMB::UnloadPlace(EVehicle& vehicle, eng::Vec3& position, eng::Mat3& rotation) {
  (void)vehicle;
  const WaitingPoint* stage = GetStage();
  // Leaves both results unset; CreateUnloaded gets here only after MayUnloadHere has found the
  // stage.
  if (stage == nullptr) return;
  const eng::Vec3 direction = Xyz(stage->mDirection);
  // The boat is set down along the stage's direction, at the radius times kStageReach from its
  // centre, and looks along that same line.
  position = Xyz(stage->mPosition) + direction * (stage->mRadius * kStageReach);
  rotation = eng::LookAtRotation(position - Xyz(stage->mPosition));
}

void EVehicleFunctionTFMB::OnUnloadedCreated(EVehicle& vehicle) {
  if (EMission* mission = RunningMission()) mission->OnBoatUnloaded(&vehicle);
}

void EVehicleFunctionTFMB::OnUnloadedPlaced(EVehicle& vehicle) {
  vehicle.ApplyPlacement();
  vehicle.UpdateFrame(0.0f);
}

bool EVehicleFunctionTFMB::FallbackTarget(EVehicle& model, eng::Vec3& position, eng::Mat3& rotation) {
  const WaitingPoint* stage = FindLandingStage();
  // The stage only decides whether there is a target at all; the position itself is taken behind
  // the carrier.
  if (stage == nullptr) return false;
  position = PointBehind(model);
  rotation = eng::LookAtRotation(eng::Vec3{0.0f, 0.0f, 1.0f});
  return true;
}

// ------------------------------------------------------------------------------------------
// Low loader
// ------------------------------------------------------------------------------------------

void EVehicleFunctionTRL::UnloadPlace(EVehicle& vehicle, eng::Vec3& position, eng::Mat3& rotation) {
  // Directly behind the carrier, with the circles touching and facing the same way; CreateUnloaded
  // then searches for a free place from there.
  position = mOwner->mPosition - mOwner->mRotation.Column(0) * (vehicle.GetRadius2D() + mOwner->GetRadius2D());
  rotation = mOwner->mRotation;
}

void EVehicleFunctionTRL::OnUnloadedPlaced(EVehicle& vehicle) {
  if (EMission* mission = RunningMission()) mission->OnLowLoaderUnloaded(&vehicle);
}

// Used when the vehicle to be unloaded cannot be found. On false the results stay unset and
// StepUnloading starts no new glide.
bool EVehicleFunctionTRL::FallbackTarget(EVehicle& model, eng::Vec3& position, eng::Mat3& rotation) {
  const eng::Vec3 oldPosition = model.mPosition;
  const eng::Mat3 oldRotation = model.mRotation;
  // The model is turned like the carrier only for the search, so that it is tested in the
  // direction it would stand in; its old transform is put back whether or not a place is found.
  model.SetTransformNoGrid(model.mPosition, mOwner->mRotation);
  eng::Vec3 free = PointBehind(model);
  const bool found = GetSceneRouteFinder().FindFreePosition(&model, free, kFreeRadius, 0.0f, 0);
  model.SetTransformNoGrid(oldPosition, oldRotation);
  if (!found) return false;
  position = free;
  rotation = mOwner->mRotation;
  return true;
}

// Turns the vehicle into the carrier's direction and moves it to a free place nearby, so that it
// enters the ramp straight. If none is found, it gets its old rotation back and has not moved.
void EVehicleFunctionTRL::PrepareUpload(EVehicle& vehicle) {
  const eng::Mat3 oldRotation = vehicle.mRotation;
  vehicle.SetTransformAndPlace(vehicle.mPosition, mOwner->mRotation);
  eng::Vec3 free = vehicle.mPosition;
  if (GetSceneRouteFinder().FindFreePosition(&vehicle, free, kLoadFreeRadius, 0.0f, 0)) {
    vehicle.SetTransformAndPlace(free, vehicle.mRotation);
  } else {
    vehicle.SetTransformAndPlace(vehicle.mPosition, oldRotation);
  }
}

void EVehicleFunctionTRL::LinkModelEntity(EVehicle& model, bool visible) {
  LinkEntity(model.mEntity, *mOwner);
  // The model's visibility follows its wheels, once per wheel.
  for (auto* node = model.mWheelStates.First(); node != nullptr; node = model.mWheelStates.Next(node)) {
    LinkEntity(node->mValue->entity, *mOwner);
    SetModelVisible(visible, &model);
  }
}
