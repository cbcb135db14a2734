// Fetching, putting down and handing over equipment.
#include "game/actions/equipment_actions.h"

#include <string>

#include "audio/soundsystem.h"
#include "baselib/archive.h"
#include "engine/entity.h"
#include "engine/render/line_queue.h"
#include "game/actions/action_reading.h"
#include "game/actions/equipment_table.h"
#include "game/actions/small_actions.h"
#include "game/actions/unit_action_support.h"
#include "game/objects/object.h"
#include "game/objects/prototype_manager.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"

namespace {

// A negative id, such as the -1 that stands for no source, answers null without asking the scene.
// An object may be gone by the next update, so callers look it up again and test for null.
EGenericObject* FindEquipmentObject(int32_t id) {
  const EScene* scene = EScene::Get();
  return id >= 0 && scene != nullptr ? scene->FindGenericObject(id) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// EActionGetEquipment

void EActionGetEquipment::Start(uint32_t kind) {
  // Common start of both Init ways, which refuse kind 0 before calling it. The first-update flag
  // makes Update empty the person's hands before the new kind is set.
  mKind = kind;
  mTimer = 0.0f;
  mFirstUpdate = true;
  SetInterruptible(false);
}

bool EActionGetEquipment::Init(EGenericObject* owner, EGenericObject* source, uint32_t kind, bool direct) {
  SetOwner(owner);
  if (kind == 0) return false;
  Start(kind);
  // Kind 2 (jaws of life), not direct, begins at phase 0 with its source. Kind 512 (fire axe), or
  // kind 2 with the direct flag, begins at phase 2 and ignores any source passed in.
  mFromVehicle = !direct && equipment_kinds::IsFromVehicle(kind);
  if (mFromVehicle) {
    if (source == nullptr) return false;
    mSourceId = source->GetId();
    mPhase = 0;
  } else {
    mSourceId = -1;
    mPhase = 2;
  }
  return true;
}

bool EActionGetEquipment::InitDirect(EGenericObject* owner, uint32_t kind) {
  SetOwner(owner);
  // Stricter than Init with the direct flag set: kind 1 is accepted there but refused here.
  if (kind == 0 || equipment_kinds::IsFromVehicle(kind)) return false;
  Start(kind);
  mFromVehicle = false;
  mSourceId = -1;
  mPhase = 2;
  return true;
}

bool EActionGetEquipment::InitWithArgs(EGenericObject* owner, const EActionInfo& args) {
  return Init(owner, args.GetObject(1), static_cast<uint32_t>(args.GetInt(2)), args.GetInt(3) != 0);
}

int32_t EActionGetEquipment::DoorKindOf(const EVehicle& vehicle) {
  const int32_t type = vehicle.GetFunctionType();
  return type == 14 || type == 15 ? 2 : 1;
}

EActionResult EActionGetEquipment::Update() {
  EPerson* person = ToPerson(mOwner);
  if (person == nullptr) return AR_FAILED;
  // 1. The source must still be there and near.
  EGenericObject* source = nullptr;
  // Checked on every update, also while the door closes. If the person moves beyond kReach in
  // phase 3, the action fails but the person keeps the kind, which was set in phase 2. A distance
  // of exactly 200 still counts as near.
  if (mFromVehicle) {
    source = FindEquipmentObject(mSourceId);
    if (source == nullptr || person->GetEdgeDistance2D(*source) > kReach) return AR_FAILED;
  }
  // 2. What the person carried goes first, leaving nothing behind.
  if (mFirstUpdate) {
    // Done once, and before the phases below: a direct fetch sets the new kind in this same
    // update, and clearing later would take it away again.
    mFirstUpdate = false;
    if (person->mEquipment != 0) {
      person->ClearEquipment();
      person->PlayIdleAnim();
    }
  }
  // 3.
  EVehicle* vehicle = ToVehicle(source);
  // A source that is not a vehicle leaves this null: the phases and their waits then run the same,
  // but without door or sound.
  if (vehicle != nullptr && vehicle->mWreck) return AR_FAILED;
  // The door is not stored but worked out anew on each update, so opening and closing match as
  // long as the vehicle's function type stays the same.
  const int32_t door = vehicle != nullptr ? DoorKindOf(*vehicle) : 1;
  // 4.
  mTimer += TickLength();
  switch (mPhase) {
    case 0:
      if (source == nullptr) return AR_FAILED;
      if (vehicle != nullptr) vehicle->OpenDoor(door, kDoorOpenSeconds, person);
      mTimer = 0.0f;
      mPhase = 1;
      return AR_RUNNING;
    case 1:
      if (source == nullptr) return AR_FAILED;
      // The timer restarts at 0 when the door begins to open. With ticks of 0.25 seconds it passes
      // 0.9 on the fourth update after that, and the kind changes hands on the fifth.
      if (mTimer > kDoorOpenSeconds) mPhase = 2;
      return AR_RUNNING;
    case 2:
      // Setting the kind refreshes the unit panel when it shows this person.
      person->SetEquipment(static_cast<int32_t>(mKind));
      // A fetch without a source ends here, so it takes a single update.
      if (source == nullptr) return AR_FINISHED;
      if (vehicle != nullptr) vehicle->CloseDoor(door, kDoorCloseSeconds, person);
      mTimer = 0.0f;
      mPhase = 3;
      return AR_RUNNING;
    case 3:
      if (source == nullptr) return AR_FAILED;
      // The sound waits until the door has had its closing time, so it is heard at the end of the
      // movement. A missing sound system does not hold up the finish.
      if (mTimer > kDoorCloseSeconds) {
        if (vehicle != nullptr) {
          if (ESoundSystem* sounds = ESoundSystem::Get())
            sounds->PlaySample3D(kDoorCloseSound, vehicle->mPosition.x, vehicle->mPosition.y, vehicle->mPosition.z, false);
        }
        return AR_FINISHED;
      }
      return AR_RUNNING;
    // SerializeFrom does not check the phase range, so a stored phase outside 0 to 3 ends up here
    // and fails the action.
    default: return AR_FAILED;
  }
}

EActionInfo& EActionGetEquipment::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mSourceId);
  out.SetInt(2, static_cast<int32_t>(mKind));
  return out;
}

bool EActionGetEquipment::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mSourceId);
  archive.WriteUInt32(mKind);
  archive.WriteFloat(mTimer);
  archive.WriteInt32(mPhase);
  archive.WriteBool(mFirstUpdate);
  return !archive.HasFailed();
}

bool EActionGetEquipment::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t sourceId = -1, phase = 0;
  uint32_t kind = 0;
  float timer = 0.0f;
  bool first = true;
  // Read in the order SerializeTo writes, into locals, so that a failed read leaves this action's
  // own fields as they were.
  archive.ReadInt32(sourceId);
  archive.ReadUInt32(kind);
  if (!action_reading::ReadFinite(archive, timer)) return false;
  archive.ReadInt32(phase);
  archive.ReadBool(first);
  if (archive.HasFailed()) return false;
  mSourceId = sourceId;
  mKind = kind;
  mTimer = timer;
  mPhase = phase;
  mFirstUpdate = first;
  // The record keeps no from-vehicle flag: only a fetch from a source stores its id.
  mFromVehicle = sourceId != -1;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionRemoveEquipment

bool EActionRemoveEquipment::Init(EGenericObject* owner) {
  SetOwner(owner);
  mPhase = 0;
  // The kind is not known yet: the first update reads it from the person, so what counts is what
  // is carried when the action begins to run, not when it was set up.
  mKind = 0;
  mPutDownId = -1;
  return true;
}

void EActionRemoveEquipment::PutDown(EPerson& person) {
  // The pose is copied before ClearEquipment, because the model it comes from belongs to the
  // equipment being cleared.
  const eng::Entity* model = person.GetEquipmentEntity();
  const bool hadModel = model != nullptr;
  const eng::Vec3 position = hadModel ? model->GetPosition() : eng::Vec3{};
  const eng::Mat3 rotation = hadModel ? model->GetRotationMatrix() : eng::Mat3::Identity();
  person.ClearEquipment();
  const equipment_kinds::EquipmentKind* row = equipment_kinds::Find(mKind);
  EScene* scene = EScene::Get();
  PrototypeManager* prototypes = PrototypeManager::Get();
  // The hand is empty by now in any case. Kind 0x4000, for example, has no prototype, so it
  // vanishes without leaving an object.
  if (!hadModel || row == nullptr || row->prototype == nullptr || scene == nullptr || prototypes == nullptr) return;
  // For kind 8 this gives "mod:Prototypes/Objects/Equipment/jumppad01.zqp".
  const std::string file = std::string(equipment_kinds::kPrototypeFolder) + row->prototype;
  Prototype* prototype = prototypes->GetPrototype(BLString(file.c_str()).ToWide());
  if (prototype == nullptr) return;
  auto* object = new EObject(prototype);
  object->SetName(BLString(row->objectName).ToWide());
  scene->AddActor(object, false);
  object->SetPlacement(EGenericObject::kPlaceNone);
  // A jump pad on the ground is no obstacle.
  if (mKind == equipment_kinds::kJumpPad) GetSceneRouteFinder().RemoveObject(object);
  object->SetTransform(position, rotation);
  object->SetHeightOffset(position.z);
  // It lies for a while, then removes itself.
  const EAction* current = object->GetCurrentAction();
  if (current == nullptr || current->IsInterruptible()) object->PushAction<EActionWait>(APM_REPLACE, kLyingSeconds);
  object->PushAction<EActionDeleteOwner>(APM_APPEND);
  mPutDownId = object->GetId();
}

EActionResult EActionRemoveEquipment::Update() {
  if (mOwner == nullptr) return AR_FINISHED;
  EPerson* person = ToPerson(mOwner);
  switch (mPhase) {
    case 0:
      // Kept for the whole action: PutDown clears the person's equipment, yet the closing
      // animation after it still depends on the kind. An owner that is not a person gets kind 0,
      // so it plays the animations and puts nothing down.
      mKind = person != nullptr ? static_cast<uint32_t>(person->mEquipment) : 0;
      unit_actions::PlayAnimation(*mOwner, equipment_kinds::PutDownAnimation(mKind));
      mPhase = 1;
      return AR_RUNNING;
    case 1:
      if (mOwner->IsAnimationDone()) mPhase = 2;
      return AR_RUNNING;
    case 2:
      if (person != nullptr) PutDown(*person);
      unit_actions::PlayAnimation(*mOwner, equipment_kinds::PutDownEndAnimation(mKind));
      mPhase = 3;
      return AR_RUNNING;
    default: return mOwner->IsAnimationDone() ? AR_FINISHED : AR_RUNNING;
  }
}

EActionInfo& EActionRemoveEquipment::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, static_cast<int32_t>(mKind));
  out.SetInt(2, mPhase);
  return out;
}

bool EActionRemoveEquipment::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mPhase);
  archive.WriteUInt32(mKind);
  return !archive.HasFailed();
}

bool EActionRemoveEquipment::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t phase = 0;
  uint32_t kind = 0;
  archive.ReadInt32(phase);
  archive.ReadUInt32(kind);
  if (archive.HasFailed()) return false;
  // Update treats any phase it does not know like phase 3, so a bad value would skip the putting
  // down unnoticed; it is refused here instead.
  if (phase < 0 || phase > 3) {
    archive.SetFailed();
    return false;
  }
  mPhase = phase;
  mKind = kind;
  mPutDownId = -1;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionEquipmentToObject

bool EActionEquipmentToObject::Init(EGenericObject* owner, EGenericObject* object) {
  SetOwner(owner);
  if (ToPerson(owner) == nullptr || object == nullptr) return false;
  mPhase = 0;
  mObjectId = object->GetId();
  mTimer = 0.0f;
  object->SetPlacement(EGenericObject::kPlaceNone);
  object->SetHeightOffset(0.0f);
  return true;
}

void EActionEquipmentToObject::DrawMarkerCross(const eng::Vec3& at) {
  // Takes the packed colour apart byte by byte, with the top byte last: 0xFFFF6464 becomes 255,
  // 100, 100, 255.
  const eng::Color colour{static_cast<uint8_t>(kCrossColour >> 16), static_cast<uint8_t>(kCrossColour >> 8),
                          static_cast<uint8_t>(kCrossColour), static_cast<uint8_t>(kCrossColour >> 24)};
  // Each line reaches 250 units to either side of the point.
  const float half = kCrossLength * 0.5f;
  eng::LineQueue& lines = eng::GetLineQueue();
  lines.Add({at.x - half, at.y, at.z}, {at.x + half, at.y, at.z}, colour, kCrossWidth);
  lines.Add({at.x, at.y - half, at.z}, {at.x, at.y + half, at.z}, colour, kCrossWidth);
  lines.Add({at.x, at.y, at.z - half}, {at.x, at.y, at.z + half}, colour, kCrossWidth);
}

EActionResult EActionEquipmentToObject::Update() {
  const float tick = TickLength();
  mTimer += tick;
  EPerson* person = ToPerson(mOwner);
  if (mPhase == 0) {
    // Hides the model but does not clear the equipment, since the updates below still read the
    // model's position and rotation to move the object.
    if (person != nullptr) person->HideEquipmentModel();
    mPhase = 1;
    mTimer = tick;
  }
  if (mPhase != 1) return AR_RUNNING;
  EGenericObject* object = FindEquipmentObject(mObjectId);
  const eng::Entity* model = person != nullptr ? person->GetEquipmentEntity() : nullptr;
  // If the object or the model is missing, this update moves nothing and the action keeps running;
  // it picks up again once both are found.
  if (object != nullptr && model != nullptr) {
    const eng::Vec3 at = model->GetPosition();
    object->SetPositionVector(at);
    object->SetHeightOffset(at.z);
    DrawMarkerCross(at);
    object->SetRotation(model->GetRotationMatrix());
  }
  return AR_RUNNING;
}

bool EActionEquipmentToObject::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mPhase);
  archive.WriteInt32(mObjectId);
  return !archive.HasFailed();
}

bool EActionEquipmentToObject::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t phase = 0, objectId = -1;
  archive.ReadInt32(phase);
  archive.ReadInt32(objectId);
  if (archive.HasFailed()) return false;
  mPhase = phase;
  mObjectId = objectId;
  mTimer = 0.0f;
  return true;
}
