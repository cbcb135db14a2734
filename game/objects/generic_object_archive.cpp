// The game object's archive form: savegames, and the network shadow copies the scene clones
// from it. While the scene builds a shadow copy (EScene::IsMakingShadow) the references stay
// null, no light, no particle state and no path position are written or read.
//
// The reader is bounded: every count is held to a cap before the first entry is read, entries
// are read one by one (never allocating for a count), and the archive's sticky failure ends the
// read with false.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "engine/math.h"
#include "game/actions/action_list.h"
#include "game/actors/firehose.h"
#include "game/actors/path.h"
#include "game/commands/command.h"
#include "game/objects/child_part.h"
#include "game/objects/fire_object.h"
#include "game/objects/generic_object.h"
#include "game/objects/generic_object_stored.h"
#include "game/objects/prototype.h"
#include "game/objects/quaternion.h"
#include "game/objects/stored_field_io.h"
#include "game/objects/stored_ownership.h"
#include "game/routefinder/router_path.h"
#include "game/scene/escene.h"
#include "game/scene/light.h"
#include "particles/particle_effect.h"
#include "particles/particle_snapshot.h"
#include "physics/physics_entity.h"

namespace {

// Caps of the stored lists: far above what an object has, low enough that a damaged count
// fails at once.
constexpr uint32_t kMaxGroups = 1u << 10;
constexpr uint32_t kMaxEntries = 1u << 12;
constexpr uint32_t kMaxIds = 1u << 16;
constexpr uint32_t kMaxBodies = 1u << 10;


// The stored state of a particle effect that has nowhere to go: read past and dropped.
class DroppedEffectState : public BLPackedState {
 public:
  int SaveState(uint8_t*, int) override { return 0; }
  bool LoadState(const uint8_t*, int) override { return true; }
};

// The stored bytes of a particle effect, kept as they were read (and written back as they are).
class KeptEffectBytes : public BLPackedState {
 public:
  explicit KeptEffectBytes(std::vector<uint8_t>& bytes) : mBytes(bytes) {}
  int SaveState(uint8_t* buffer, int capacity) override {
    const int size = static_cast<int>(mBytes.size());
    if (size > capacity) return -1;
    std::copy(mBytes.begin(), mBytes.end(), buffer);
    return size;
  }
  bool LoadState(const uint8_t* buffer, int size) override {
    mBytes.assign(buffer, buffer + size);
    return true;
  }

 private:
  std::vector<uint8_t>& mBytes;
};

// The physics entity of an object: its own, else the model entity when that is one.
TvkPhysXEntity* PhysicsEntityOf(const EGenericObject& object) {
  if (object.mPhysicsEntity != nullptr) return object.mPhysicsEntity;
  return dynamic_cast<TvkPhysXEntity*>(object.mEntity);
}

void WritePhysicsState(BLArchive& archive, const PhysXEntityState& state) {
  archive.WriteInt32(state.mode);
  archive.WriteVec3({state.shapeOffsetX, state.shapeOffsetY, state.shapeOffsetZ});
  archive.WriteBool(state.active);
  archive.WriteBool(state.isStatic);
  archive.WriteBool(state.meshSubstituted);
  archive.WriteBool(state.frozen);
  archive.WriteInt32(state.setupMark);
  archive.WriteBool(state.skeletonMode);
  archive.WriteBool(state.asleep);
  archive.WriteInt32(state.wakeGrace);
  archive.WriteInt32(state.stillCount);
  archive.WriteInt32(static_cast<int32_t>(state.actors.size()));
  for (const PhysXActorState& body : state.actors) {
    archive.WriteVec3(Xyz(body.position));
    archive.WriteVec4({body.rotation.x, body.rotation.y, body.rotation.z, body.rotation.w});
    archive.WriteVec3(Xyz(body.linearVelocity));
    archive.WriteVec3(Xyz(body.angularVelocity));
  }
}

bool ReadPhysicsState(BLArchive& archive, PhysXEntityState& state) {
  eng::Vec3 offset;
  archive.ReadInt32(state.mode);
  archive.ReadVec3(offset);
  archive.ReadBool(state.active);
  archive.ReadBool(state.isStatic);
  archive.ReadBool(state.meshSubstituted);
  archive.ReadBool(state.frozen);
  archive.ReadInt32(state.setupMark);
  archive.ReadBool(state.skeletonMode);
  archive.ReadBool(state.asleep);
  archive.ReadInt32(state.wakeGrace);
  archive.ReadInt32(state.stillCount);
  int32_t bodies = 0;
  archive.ReadInt32(bodies);
  if (archive.HasFailed()) return false;
  if (bodies < 0 || static_cast<uint32_t>(bodies) > kMaxBodies) {
    archive.SetFailed();
    return false;
  }
  state.shapeOffsetX = offset.x;
  state.shapeOffsetY = offset.y;
  state.shapeOffsetZ = offset.z;
  state.actors.clear();
  for (int32_t i = 0; i < bodies && !archive.HasFailed(); ++i) {
    eng::Vec3 position, linear, angular;
    eng::Vec4 rotation;
    archive.ReadVec3(position);
    archive.ReadVec4(rotation);
    archive.ReadVec3(linear);
    archive.ReadVec3(angular);
    PhysXActorState body;
    body.position = Point(position);
    body.rotation.x = rotation.x;
    body.rotation.y = rotation.y;
    body.rotation.z = rotation.z;
    body.rotation.w = rotation.w;
    body.linearVelocity = Point(linear);
    body.angularVelocity = Point(angular);
    state.actors.push_back(body);
  }
  return !archive.HasFailed();
}

int32_t PathPointIndex(const EPath* path, const void* point) {
  if (path == nullptr || point == nullptr) return -1;
  for (int i = 0; i < path->mPoints.GetPointCount(); ++i)
    if (path->mPoints.GetPoint(i) == point) return i;
  return -1;
}

// What a savegame's record held for entities the object did not have yet.
struct RestoredEntityState {
  bool hasPhysics = false;
  PhysXEntityState physics;
  bool hasEffect = false;
  std::vector<uint8_t> effect;
  BLString animation;  // the animation that was playing; empty for none
  std::vector<float> animationTimes;  // how far it had run (GetAnimationTimes); empty: from its start
};

// By the object's identifier; lives from the record's read to the object's finishing.
std::map<int32_t, RestoredEntityState>& RestoredEntityStates() {
  static std::map<int32_t, RestoredEntityState> states;
  return states;
}

const RestoredEntityState* FindRestoredEntityState(int32_t id) {
  const auto& states = RestoredEntityStates();
  const auto it = states.find(id);
  return it != states.end() ? &it->second : nullptr;
}

// The step orientations a savegame record held (quaternions), by object identifier, with the
// matrices the reader made of them. Turning a matrix into a quaternion and back is not exact in
// the last bits: while an object still turns between the matrices made of what it read, it
// writes the quaternions it read, so a loaded game saves as the saved one did. (An entry left
// from an object that is gone is only used for a matrix made of its quaternion, which that
// quaternion still stands for.)
struct StoredStepOrientations {
  eng::Vec4 start;
  eng::Vec4 target;
  eng::Mat3 startMatrix;
  eng::Mat3 targetMatrix;
};

std::map<int32_t, StoredStepOrientations>& StoredStepOrientationsById() {
  static std::map<int32_t, StoredStepOrientations> stored;
  return stored;
}

bool SameMatrix(const eng::Mat3& a, const eng::Mat3& b) { return std::memcmp(a.m, b.m, sizeof a.m) == 0; }

}  // namespace

EFirehose* StoredHoseOf(const EGenericObject& object, int32_t hoseId) {
  const EScene* scene = EScene::Get();
  EFirehose* hose = scene != nullptr && hoseId >= 0 ? scene->FindHose(hoseId) : nullptr;
  if (hose == nullptr || (hose->GetCarrier() != &object && hose->GetConnector() != &object)) return nullptr;
  return hose;
}

void ApplyRestoredEntityState(EGenericObject& object) {
  auto& states = RestoredEntityStates();
  const auto it = states.find(object.GetId());
  if (it == states.end()) return;
  const RestoredEntityState kept = std::move(it->second);
  states.erase(it);
  if (kept.hasPhysics) {
    TvkPhysXEntity* physics = PhysicsEntityOf(object);
    if (physics == nullptr || !physics->SetState(kept.physics))
      BLConsolePrintf("!Game object %d: its stored physics state has no bodies to go to", object.GetId());
  }
  object.RestoreAnimationTimes(kept.animationTimes);
  if (kept.hasEffect && !kept.effect.empty()) {
    ParticleEffect* effect = object.mEntity != nullptr ? object.GetParticleEffect() : nullptr;
    bool restored = false;
    if (effect != nullptr) {
      ParticleEffectState state(*effect);
      restored = state.LoadState(kept.effect.data(), static_cast<int>(kept.effect.size()));
    }
    if (!restored)
      BLConsolePrintf("!Game object %d: its stored particle effect cannot be restored", object.GetId());
  }
}

BLString RestoredAnimationOf(const EGenericObject& object) {
  const RestoredEntityState* kept = FindRestoredEntityState(object.GetId());
  return kept != nullptr ? kept->animation : BLString();
}


bool HasRestoredEntityState(const EGenericObject& object) {
  return FindRestoredEntityState(object.GetId()) != nullptr;
}

void DropRestoredEntityStates() { RestoredEntityStates().clear(); }

eng::Vec4 RotationToQuatVector(const eng::Mat3& rotation) {
  const objquat::Quat q = objquat::ToQuat(rotation);
  return {q.x, q.y, q.z, q.w};
}

eng::Mat3 QuatVectorToRotation(const eng::Vec4& v) {
  objquat::Quat q;
  q.x = v.x;
  q.y = v.y;
  q.z = v.z;
  q.w = v.w;
  return objquat::ToMatrix(q);
}

bool EGenericObject::SerializeTo(BLArchive& archive) {
  if (!Actor::SerializeTo(archive)) return false;
  const EScene* scene = EScene::Get();
  const bool shadow = scene != nullptr && scene->IsMakingShadow();

  // 1-4.
  archive.WriteVec3(Xyz(mBoundsCentre));
  archive.WriteFloat(mBoundsRadius);
  archive.WriteFloat(mBoundsRadius2D);
  archive.WriteVec3(mPosition);
  archive.WriteFloat(mHeightOffset);
  archive.WriteMat3(mRotation);
  archive.WriteInt32(mAttachedToID);
  archive.WriteInt32(mPlacement);
  archive.WriteFloat(mCurrentSpeed);
  archive.WriteWString(mPrototype != nullptr ? mPrototype->mFileName : BLWString());
  archive.WriteWString(mMissingPrototypeName);
  archive.WriteVec3(Xyz(mSavedPosition));
  archive.WriteMat3(mSavedRotation);
  archive.WriteFloat(mPhysicsDropOffset);
  archive.WriteInt32(static_cast<int32_t>(mSelectionMask));

  // 5-7.
  for (bool b : {mPlacementHold, mPhysicsMode, mAuxByte2, mAuxByte5, mPlayerUnit, mControllable}) archive.WriteBool(b);
  archive.WriteInt32(mAuxValue1);
  archive.WriteBool(mInWater);
  archive.WriteBool(mAuxByte4);
  archive.WriteVec3(Xyz(mHiddenPosition));
  archive.WriteInt32(mHose != nullptr ? mHose->GetId() : -1);
  for (bool b : {mCollision, mChildrenCreated, mPhysicsDriven, mPhysicsResting, mPhysicsBodies, mContactReport,
                 mContactOccurred, mPhysicsFlag})
    archive.WriteBool(b);

  // 8: the physics state; one that cannot be had fails the write.
  // An object not finished since its own read writes the state it keeps for its entities.
  TvkPhysXEntity* physics = PhysicsEntityOf(*this);
  const RestoredEntityState* kept = shadow ? nullptr : FindRestoredEntityState(mID);
  const bool keptPhysics = physics == nullptr && kept != nullptr && kept->hasPhysics;
  const bool withPhysics = (physics != nullptr && !IsParticlePrototype()) || keptPhysics;
  archive.WriteBool(withPhysics);
  if (keptPhysics) {
    WritePhysicsState(archive, kept->physics);
  } else if (withPhysics) {
    PhysXEntityState state;
    if (!physics->GetState(state)) {
      BLConsolePrintf("?Game object %d: its physics state cannot be saved", mID);
      return false;
    }
    WritePhysicsState(archive, state);
  }

  // 9: the action list.
  if (!mActionList.SerializeTo(archive)) return false;

  // 10: commands by group.
  archive.WriteUInt32(static_cast<uint32_t>(mCommands.GetCount()));
  for (auto* node = mCommands.First(); node != nullptr; node = mCommands.Next(node)) {
    archive.WriteUInt32(static_cast<uint32_t>(node->mValue.size()));
    archive.WriteInt32(node->mKey);
    for (const CommandEntry& entry : node->mValue) {
      archive.WriteString(entry.mCommand != nullptr ? entry.mCommand->GetName() : BLString());
      archive.WriteBool(entry.mEnabled);
    }
  }

  // 11-13: container, attached objects, fire objects, child parts.
  archive.WriteInt32(mContainerID);
  archive.WriteUInt32(static_cast<uint32_t>(mAttachedObjects.size()));
  for (int32_t id : mAttachedObjects) archive.WriteInt32(id);
  archive.WriteUInt32(static_cast<uint32_t>(mFireObjects.size()));
  for (Actor* actor : mFireObjects) {
    const auto* fire = dynamic_cast<const EFireObject*>(actor);
    archive.WriteInt32(actor != nullptr ? actor->GetId() : -1);
    archive.WriteInt32(fire != nullptr ? fire->mFireChildId : -1);
  }
  archive.WriteUInt32(static_cast<uint32_t>(mChildren.GetCount()));
  for (auto* node = mChildren.First(); node != nullptr; node = mChildren.Next(node)) {
    const EChildPart& part = *node->mValue;
    archive.WriteInt32(node->mKey);
    archive.WriteInt32(part.id);
    archive.WriteBool(part.enabled);
    archive.WriteMat3(part.localRotation);
    archive.WriteVec3(Xyz(part.offset));
    archive.WriteInt32(static_cast<int32_t>(part.stateMask));
    archive.WriteBool(part.emitter);
    archive.WriteBool(part.visible);
  }

  // 14: lights (not in a shadow copy).
  archive.WriteUInt32(static_cast<uint32_t>(mLights.size()));
  if (!shadow)
    for (const ELight* light : mLights)
      if (!light->SerializeTo(archive)) return false;

  // 15-18.
  archive.WriteString(mAuxString1);
  archive.WriteString(mAuxString2);
  archive.WriteBool(mPlacementPending);
  archive.WriteString(mAnimationName);
  archive.WriteBool(mStruck);
  archive.WriteInt32(static_cast<int32_t>(mFlags));
  archive.WriteInt32(static_cast<int32_t>(mEffectBaseValues.size()));
  for (const auto& values : mEffectBaseValues)
    for (float v : values) archive.WriteFloat(v);
  const auto* animation = static_cast<const AnimationSetting*>(mCurrentAnimation);
  archive.WriteString(animation != nullptr ? animation->mName : BLString("none"));
  if (archive.GetVersion() >= kAnimationTimeArchiveVersion) {
    // How far it has run: a loaded game that started it again would end it later (an action
    // waiting for it, and all that follows) than the saved game does.
    const std::vector<float> times = kept != nullptr && !kept->animationTimes.empty() ? kept->animationTimes
                                                                                      : GetAnimationTimes();
    archive.WriteUInt32(static_cast<uint32_t>(times.size()));
    for (float t : times) archive.WriteFloat(t);
  }
  archive.WriteBool(mPathMoving);
  archive.WriteBool(mInterpolating);
  archive.WriteVec3(Xyz(mSavedPosition));
  archive.WriteMat3(mSavedRotation);
  archive.WriteFloat(mInterpolation);
  archive.WriteFloat(mMoveDistance);
  archive.WriteVec3(mMoveDirection);
  eng::Vec4 startOrientation = RotationToQuatVector(mStartOrientation);
  eng::Vec4 targetOrientation = RotationToQuatVector(mTargetOrientation);
  if (!shadow) {
    const auto& stored = StoredStepOrientationsById();
    if (const auto it = stored.find(mID); it != stored.end()) {
      if (SameMatrix(it->second.startMatrix, mStartOrientation)) startOrientation = it->second.start;
      if (SameMatrix(it->second.targetMatrix, mTargetOrientation)) targetOrientation = it->second.target;
    }
  }
  archive.WriteVec4(startOrientation);
  archive.WriteVec4(targetOrientation);
  archive.WriteVec3(mPreviousPosition);
  archive.WriteVec3(Xyz(mShadowEntityPosition));
  archive.WriteInt32(mObjectState);
  archive.WriteInt32(mAuxValue2);
  archive.WriteInt32(mTerrainClass);

  // 19: a particle object's effect (not in a shadow copy). Every object of a particle prototype
  // writes the block, empty without an effect, as the reader knows only the prototype: the
  // record is read before the object has its model.
  if (IsParticlePrototype() && !shadow) {
    ParticleEffect* effect = mEntity != nullptr ? GetParticleEffect() : nullptr;
    if (effect != nullptr) {
      ParticleEffectState state(*effect);
      archive.WriteParticleEffect(state);
    } else if (kept != nullptr && kept->hasEffect) {
      std::vector<uint8_t> bytes = kept->effect;
      KeptEffectBytes state(bytes);
      archive.WriteParticleEffect(state);
    } else {
      DroppedEffectState none;
      archive.WriteParticleEffect(none);
    }
  }

  // 20-22.
  archive.WriteInt32(mOwnerHouseID);
  std::vector<int32_t> owned;
  for (int32_t id : mOwnedObjectIDs)
    if (scene != nullptr && scene->FindGenericObject(id) != nullptr) owned.push_back(id);
  archive.WriteUInt32(static_cast<uint32_t>(owned.size()));
  for (int32_t id : owned) archive.WriteInt32(id);
  archive.WriteUInt32(static_cast<uint32_t>(mLightStates.GetCount()));
  for (auto* node = mLightStates.First(); node != nullptr; node = mLightStates.Next(node)) {
    archive.WriteInt32(node->mKey);
    archive.WriteBool(node->mValue != 0);
  }
  archive.WriteFloat(mLastFireEnergy);
  archive.WriteInt32(mLinkedID1);
  archive.WriteInt32(mLinkedID2);
  archive.WriteInt32(mCompanionID);

  // 23: the path, as its identifier and the point's index; a single -1 otherwise.
  if (mPath != nullptr && !shadow) {
    archive.WriteInt32(mPath->GetId());
    archive.WriteInt32(PathPointIndex(mPath, mPathPoint));
  } else {
    archive.WriteInt32(-1);
  }

  // 24-29.
  archive.WriteBool(mPathMode);
  archive.WriteFloat(mPathSpeed);
  archive.WriteFloat(mPathSpeedStep);
  archive.WriteFloat(mPathSpeedTarget);
  archive.WriteBool(mPathFlag);
  archive.WriteString(mAuxString3);
  archive.WriteUInt32(static_cast<uint32_t>(mAuxList.size()));
  for (int32_t id : mAuxList) archive.WriteInt32(id);
  archive.WriteFloat(mSteering);
  archive.WriteBool(mAuxByte3);
  archive.WriteInt32(mTrafficState);
  archive.WriteBool(mTrafficBlink);
  archive.WriteFloat(mTrafficTimer);
  archive.WriteInt32(mTrafficLightGroup);
  archive.WriteInt32(mTrafficLightPhase);
  archive.WriteFloat(mTrafficPhaseDuration);
  archive.WriteInt32(mTrafficStopLineId);
  archive.WriteInt32(mOcclusionLevel);
  archive.WriteVec3(Xyz(mAuxVector2));
  archive.WriteVec3(Xyz(mAuxPosition));
  archive.WriteMat3(mAuxRotation);
  archive.WriteBool(mAuxByte10);
  archive.WriteInt32(mApproachTarget != nullptr ? mApproachTarget->GetId() : -1);
  archive.WriteInt32(mAuxValue4);
  archive.WriteVec3(Xyz(mAuxVector1));
  archive.WriteBool(mLinkFlag);
  archive.WriteInt32(mWaitingPoint != nullptr ? mWaitingPoint->GetId() : -1);
  for (bool b : {mFireSignalOn, mAuxByte8, mAuxByte9, mAuxByte6}) archive.WriteBool(b);
  archive.WriteFloat(mSpeed);
  archive.WriteFloat(mAuxFloat1);
  archive.WriteBool(mLinkEnabled);
  archive.WriteWString(mLinkName);
  archive.WriteBool(mWaitForAnimation);
  archive.WriteBool(mContaminating);
  archive.WriteFloat(mContaminationRadius);
  archive.WriteInt32(mContaminationKind);
  archive.WriteInt32(mEventType);
  archive.WriteInt32(mPlayerIndex);
  for (bool b : {mIsBarrierTape, mIsRoadBlock, mIsJumpPad, mIsHydrant, mMouseOver, mTutorialHighlight})
    archive.WriteBool(b);

  // 30: the route.
  const ERouterPath empty;
  const auto* route = static_cast<const ERouterPath*>(mRoute);
  if (!(route != nullptr ? route : &empty)->SerializeTo(archive)) return false;
  archive.WriteFloat(mRouteRear);
  archive.WriteFloat(mRouteFront);
  archive.WriteFloat(mRouteExtent);

  // 31-32.
  archive.WriteBool(mAuxByte13);
  archive.WriteBool(mLinkEnabled2);
  archive.WriteWString(mLinkName2);
  archive.WriteBool(mTransportWreck);
  archive.WriteBool(mIsAreaLight);
  archive.WriteBool(mTechniquesFrozen);
  archive.WriteFloat(mMeanTemperature);
  archive.WriteFloat(mTemperatureScale);
  archive.WriteInt32(mHeatCounter);
  archive.WriteUInt32(static_cast<uint32_t>(mDisabledCommands.size()));
  for (const BLString& name : mDisabledCommands) archive.WriteString(name);

  // 33: the pulled object (its offset and rotation are the aux position and rotation above).
  if (archive.GetVersion() >= kPulledObjectArchiveVersion) archive.WriteInt32(mPulledObjectID);
  return !archive.HasFailed();
}

bool EGenericObject::ClaimStoredHoldings(StoredOwnership& owners) const {
  using Hold = StoredOwnership::Hold;
  for (const Actor* fire : mFireObjects)
    if (fire != nullptr && !owners.Claim(Hold::kFireObject, fire->GetId(), mID)) return false;
  const EScene* scene = EScene::Get();
  for (int32_t id : mAttachedObjects) {
    if (!owners.Claim(Hold::kAttached, id, mID)) return false;
    // An attached object names its holder, or none while it is set down.
    const EGenericObject* attached = scene != nullptr ? scene->FindGenericObject(id) : nullptr;
    if (attached != nullptr && attached->mAttachedToID > 0 && attached->mAttachedToID != mID) {
      BLConsolePrintf("?Scene savegame: object %d lists attached object %d, which names object %d", mID, id,
                      attached->mAttachedToID);
      return false;
    }
  }
  if (mKind == AK_PERSON && !owners.Claim(Hold::kCarriedPerson, mLinkedID1, mID)) return false;
  return owners.Claim(Hold::kPulledObject, mPulledObjectID, mID);
}

bool EGenericObject::SerializeFrom(BLArchive& archive) {
  if (!Actor::SerializeFrom(archive)) return false;
  EScene* scene = EScene::Get();
  const bool shadow = scene != nullptr && scene->IsMakingShadow();
  const auto resolve = [&](int32_t id) -> Actor* {
    return shadow || scene == nullptr || id < 0 ? nullptr : scene->FindActor(id);
  };
  // What the record holds for entities the object does not have yet (a shadow copy keeps none),
  // under the identifier the record names (the scene refuses a record naming another one).
  if (!shadow) RestoredEntityStates().erase(mID);
  const auto keep = [this]() -> RestoredEntityState& { return RestoredEntityStates()[mID]; };

  // 1-4.
  eng::Vec3 v;
  archive.ReadVec3(v);
  mBoundsCentre = Point(v);
  archive.ReadFloat(mBoundsRadius);
  archive.ReadFloat(mBoundsRadius2D);
  archive.ReadVec3(mPosition);
  archive.ReadFloat(mHeightOffset);
  archive.ReadMat3(mRotation);
  archive.ReadInt32(mAttachedToID);
  archive.ReadInt32(mPlacement);
  archive.ReadFloat(mCurrentSpeed);
  BLWString fileName;
  BLWString missing;
  archive.ReadWString(fileName);
  archive.ReadWString(missing);
  if (archive.HasFailed()) return false;
  if (!fileName.IsEmpty() || !missing.IsEmpty()) {
    // The prototype the object had, or its dummy; a missing one keeps its name for the map.
    Prototype* prototype = ResolveStoredPrototype(PrototypeKindOfActor(mKind), missing.IsEmpty() ? fileName : missing);
    if (prototype == nullptr) {
      archive.SetFailed();
      return false;
    }
    mPrototype = prototype;
    NoteLightBindingChanged();
  }
  archive.ReadVec3(v);
  mSavedPosition = Point(v);
  archive.ReadMat3(mSavedRotation);
  archive.ReadFloat(mPhysicsDropOffset);
  int32_t mask = 0;
  archive.ReadInt32(mask);
  mSelectionMask = static_cast<uint32_t>(mask);

  // 5-7.
  for (bool* b : {&mPlacementHold, &mPhysicsMode, &mAuxByte2, &mAuxByte5, &mPlayerUnit, &mControllable})
    archive.ReadBool(*b);
  archive.ReadInt32(mAuxValue1);
  archive.ReadBool(mInWater);
  archive.ReadBool(mAuxByte4);
  archive.ReadVec3(v);
  mHiddenPosition = Point(v);
  int32_t hose = -1;
  archive.ReadInt32(hose);
  // The scene reads its hoses before the actors' records: the hose is found by its identifier.
  mHose = shadow ? nullptr : StoredHoseOf(*this, hose);
  for (bool* b : {&mCollision, &mChildrenCreated, &mPhysicsDriven, &mPhysicsResting, &mPhysicsBodies, &mContactReport,
                  &mContactOccurred, &mPhysicsFlag})
    archive.ReadBool(*b);

  // 8: the physics state goes to the physics entity when the object has one.
  bool withPhysics = false;
  archive.ReadBool(withPhysics);
  if (withPhysics) {
    PhysXEntityState state;
    if (!ReadPhysicsState(archive, state)) return false;
    if (TvkPhysXEntity* physics = PhysicsEntityOf(*this)) {
      physics->SetState(state);
    } else if (!shadow) {
      keep().hasPhysics = true;
      keep().physics = std::move(state);
    }
  }

  // 9. The current action's type is what the action list's head is (asked by the object's
  // queries between two network deltas, and after a load).
  if (archive.HasFailed() || !mActionList.SerializeFrom(archive)) return false;
  mCurrentActionType = mActionList.GetCurrentTypeId();

  // 10: commands; a name the registry does not know is skipped.
  const uint32_t groups = ReadCappedCount(archive, kMaxGroups);
  BLMapTree<int32_t, std::vector<CommandEntry>> commands;
  for (uint32_t g = 0; g < groups && !archive.HasFailed(); ++g) {
    const uint32_t entries = ReadCappedCount(archive, kMaxEntries);
    int32_t key = 0;
    archive.ReadInt32(key);
    std::vector<CommandEntry> list;
    for (uint32_t e = 0; e < entries && !archive.HasFailed(); ++e) {
      BLString name;
      bool enabled = false;
      archive.ReadString(name);
      archive.ReadBool(enabled);
      ECommand* command = ECommandRegistry::Find(name);
      if (command != nullptr) list.push_back({command, enabled});
    }
    if (!list.empty() && commands.Find(key) == nullptr) commands.Insert(key, list);
  }
  if (archive.HasFailed()) return false;
  mCommands.Clear();
  for (auto* node = commands.First(); node != nullptr; node = commands.Next(node)) mCommands.Insert(node->mKey, node->mValue);

  // 11-13.
  archive.ReadInt32(mContainerID);
  uint32_t count = ReadCappedCount(archive, kMaxIds);
  mAttachedObjects.clear();
  for (uint32_t i = 0; i < count && !archive.HasFailed(); ++i) {
    int32_t id = 0;
    archive.ReadInt32(id);
    mAttachedObjects.push_back(id);
  }
  count = ReadCappedCount(archive, kMaxIds);
  std::vector<Actor*> fires;
  for (uint32_t i = 0; i < count && !archive.HasFailed(); ++i) {
    int32_t id = 0;
    int32_t child = 0;
    archive.ReadInt32(id);
    archive.ReadInt32(child);
    Actor* fire = resolve(id);
    if (fire != nullptr && fire->GetKind() == AK_FIRE_OBJECT) fires.push_back(fire);
  }
  if (!shadow && scene != nullptr) mFireObjects = fires;
  count = ReadCappedCount(archive, kMaxIds);
  for (uint32_t i = 0; i < count && !archive.HasFailed(); ++i) {
    int32_t key = 0;
    EChildPart read;
    archive.ReadInt32(key);
    archive.ReadInt32(read.id);
    archive.ReadBool(read.enabled);
    archive.ReadMat3(read.localRotation);
    archive.ReadVec3(v);
    read.offset = Point(v);
    int32_t stateMask = 0;
    archive.ReadInt32(stateMask);
    read.stateMask = static_cast<uint32_t>(stateMask);
    archive.ReadBool(read.emitter);
    archive.ReadBool(read.visible);
    if (archive.HasFailed()) return false;
    EChildPart* part = nullptr;
    if (auto* node = mChildren.Find(key)) {
      part = node->mValue;
    } else {
      part = new EChildPart;
      mChildren.Insert(key, part);
    }
    part->id = read.id;
    part->enabled = read.enabled;
    part->localRotation = read.localRotation;
    part->offset = read.offset;
    part->stateMask = read.stateMask;
    part->emitter = read.emitter;
    part->visible = read.visible;
  }

  // 14: lights.
  count = ReadCappedCount(archive, kMaxEntries);
  if (archive.HasFailed()) return false;
  if (!shadow) {
    DestroyLights();
    for (uint32_t i = 0; i < count; ++i) {
      auto* light = new ELight(this);
      mLights.push_back(light);
      if (!light->SerializeFrom(archive) || archive.HasFailed()) return false;
      // A light saved with its prototype's description goes on with that description.
      if (mPrototype != nullptr)
        for (const PrototypeLight* definition : mPrototype->mLights)
          if (light->ShareDescription(definition)) break;
    }
    mHasLights = !mLights.empty();
  }

  // 15-18.
  archive.ReadString(mAuxString1);
  archive.ReadString(mAuxString2);
  archive.ReadBool(mPlacementPending);
  archive.ReadString(mAnimationName);
  archive.ReadBool(mStruck);
  int32_t flags = 0;
  archive.ReadInt32(flags);
  mFlags = static_cast<uint32_t>(flags);
  int32_t effects = 0;
  archive.ReadInt32(effects);
  if (archive.HasFailed()) return false;
  if (effects < 0 || static_cast<uint32_t>(effects) > kMaxEntries) {
    archive.SetFailed();
    return false;
  }
  mEffectBaseValues.clear();
  for (int32_t i = 0; i < effects && !archive.HasFailed(); ++i) {
    std::array<float, 5> values{};
    for (float& f : values) archive.ReadFloat(f);
    mEffectBaseValues.push_back(values);
  }
  BLString animation;
  archive.ReadString(animation);
  std::vector<float> animationTimes;
  if (archive.GetVersion() >= kAnimationTimeArchiveVersion) {
    const uint32_t times = ReadCappedCount(archive, kMaxEntries);
    for (uint32_t i = 0; i < times && !archive.HasFailed(); ++i) {
      float t = 0.0f;
      archive.ReadFloat(t);
      if (!archive.HasFailed() && !(std::isfinite(t) && t >= 0.0f)) {
        BLConsolePrintf("?Game object %d: its animation time is not a time", mID);
        archive.SetFailed();
      }
      animationTimes.push_back(t);
    }
    if (archive.HasFailed()) return false;
  }
  // The set-up starts the animation that was playing again, and the finished object's goes on
  // from how far it had run; the animation name to play stays as stored. One that played none
  // plays none again: its map or an action had stopped the prototype's default animation (a
  // map's tree kept still), which the set-up would otherwise start.
  if (!shadow && !animation.IsEmpty()) {
    keep().animation = animation;
    keep().animationTimes = std::move(animationTimes);
  }
  archive.ReadBool(mPathMoving);
  archive.ReadBool(mInterpolating);
  archive.ReadVec3(v);
  mSavedPosition = Point(v);
  archive.ReadMat3(mSavedRotation);
  archive.ReadFloat(mInterpolation);
  archive.ReadFloat(mMoveDistance);
  archive.ReadVec3(mMoveDirection);
  eng::Vec4 startOrientation;
  eng::Vec4 targetOrientation;
  archive.ReadVec4(startOrientation);
  archive.ReadVec4(targetOrientation);
  mStartOrientation = QuatVectorToRotation(startOrientation);
  mTargetOrientation = QuatVectorToRotation(targetOrientation);
  if (!shadow)
    StoredStepOrientationsById()[mID] = {startOrientation, targetOrientation, mStartOrientation, mTargetOrientation};
  archive.ReadVec3(mPreviousPosition);
  archive.ReadVec3(v);
  mShadowEntityPosition = Point(v);
  archive.ReadInt32(mObjectState);
  archive.ReadInt32(mAuxValue2);
  archive.ReadInt32(mTerrainClass);
  if (archive.HasFailed()) return false;

  // 19: the effect goes to the object's effect when it has one, else it is kept.
  if (IsParticlePrototype() && !shadow) {
    std::vector<uint8_t> bytes;
    KeptEffectBytes read(bytes);
    archive.ReadParticleEffect(read);
    if (archive.HasFailed()) return false;
    ParticleEffect* effect = mEntity != nullptr ? GetParticleEffect() : nullptr;
    if (effect != nullptr) {
      ParticleEffectState state(*effect);
      if (!bytes.empty() && !state.LoadState(bytes.data(), static_cast<int>(bytes.size()))) {
        archive.SetFailed();
        return false;
      }
    } else if (!bytes.empty()) {
      keep().hasEffect = true;
      keep().effect = std::move(bytes);
    }
  }

  // 20-22.
  archive.ReadInt32(mOwnerHouseID);
  count = ReadCappedCount(archive, kMaxIds);
  mOwnedObjectIDs.clear();
  for (uint32_t i = 0; i < count && !archive.HasFailed(); ++i) {
    int32_t id = 0;
    archive.ReadInt32(id);
    mOwnedObjectIDs.push_back(id);
  }
  count = ReadCappedCount(archive, kMaxIds);
  mLightStates.Clear();
  for (uint32_t i = 0; i < count && !archive.HasFailed(); ++i) {
    int32_t key = 0;
    bool on = false;
    archive.ReadInt32(key);
    archive.ReadBool(on);
    if (mLightStates.Find(key) == nullptr) mLightStates.Insert(key, on ? 1 : 0);
  }
  archive.ReadFloat(mLastFireEnergy);
  archive.ReadInt32(mLinkedID1);
  archive.ReadInt32(mLinkedID2);
  archive.ReadInt32(mCompanionID);

  // 23.
  int32_t pathId = -1;
  archive.ReadInt32(pathId);
  mPath = nullptr;
  mPathPoint = nullptr;
  if (pathId >= 0 && !shadow) {
    int32_t pointIndex = -1;
    archive.ReadInt32(pointIndex);
    Actor* path = resolve(pathId);
    mPath = path != nullptr && path->GetKind() == AK_PATH ? static_cast<EPath*>(path) : nullptr;
    if (mPath != nullptr && pointIndex >= 0) mPathPoint = mPath->mPoints.GetPoint(pointIndex);
  }

  // 24-29.
  archive.ReadBool(mPathMode);
  archive.ReadFloat(mPathSpeed);
  archive.ReadFloat(mPathSpeedStep);
  archive.ReadFloat(mPathSpeedTarget);
  archive.ReadBool(mPathFlag);
  archive.ReadString(mAuxString3);
  count = ReadCappedCount(archive, kMaxIds);
  mAuxList.clear();
  for (uint32_t i = 0; i < count && !archive.HasFailed(); ++i) {
    int32_t id = 0;
    archive.ReadInt32(id);
    mAuxList.push_back(id);
  }
  archive.ReadFloat(mSteering);
  archive.ReadBool(mAuxByte3);
  archive.ReadInt32(mTrafficState);
  archive.ReadBool(mTrafficBlink);
  archive.ReadFloat(mTrafficTimer);
  archive.ReadInt32(mTrafficLightGroup);
  archive.ReadInt32(mTrafficLightPhase);
  archive.ReadFloat(mTrafficPhaseDuration);
  archive.ReadInt32(mTrafficStopLineId);
  archive.ReadInt32(mOcclusionLevel);
  archive.ReadVec3(v);
  mAuxVector2 = Point(v);
  archive.ReadVec3(v);
  mAuxPosition = Point(v);
  archive.ReadMat3(mAuxRotation);
  archive.ReadBool(mAuxByte10);
  int32_t approach = -1;
  archive.ReadInt32(approach);
  mApproachTarget = resolve(approach);
  archive.ReadInt32(mAuxValue4);
  archive.ReadVec3(v);
  mAuxVector1 = Point(v);
  archive.ReadBool(mLinkFlag);
  int32_t waiting = -1;
  archive.ReadInt32(waiting);
  mWaitingPoint = resolve(waiting);
  for (bool* b : {&mFireSignalOn, &mAuxByte8, &mAuxByte9, &mAuxByte6}) archive.ReadBool(*b);
  archive.ReadFloat(mSpeed);
  archive.ReadFloat(mAuxFloat1);
  archive.ReadBool(mLinkEnabled);
  archive.ReadWString(mLinkName);
  archive.ReadBool(mWaitForAnimation);
  archive.ReadBool(mContaminating);
  archive.ReadFloat(mContaminationRadius);
  archive.ReadInt32(mContaminationKind);
  archive.ReadInt32(mEventType);
  archive.ReadInt32(mPlayerIndex);
  for (bool* b : {&mIsBarrierTape, &mIsRoadBlock, &mIsJumpPad, &mIsHydrant, &mMouseOver, &mTutorialHighlight})
    archive.ReadBool(*b);
  if (archive.HasFailed()) return false;

  // 30: the route goes into the object's route when it has one.
  ERouterPath route;
  if (!route.SerializeFrom(archive)) return false;
  if (mRoute != nullptr) static_cast<ERouterPath*>(mRoute)->Assign(route);
  archive.ReadFloat(mRouteRear);
  archive.ReadFloat(mRouteFront);
  archive.ReadFloat(mRouteExtent);

  // 31-32.
  archive.ReadBool(mAuxByte13);
  archive.ReadBool(mLinkEnabled2);
  archive.ReadWString(mLinkName2);
  archive.ReadBool(mTransportWreck);
  archive.ReadBool(mIsAreaLight);
  archive.ReadBool(mTechniquesFrozen);
  archive.ReadFloat(mMeanTemperature);
  archive.ReadFloat(mTemperatureScale);
  archive.ReadInt32(mHeatCounter);
  count = ReadCappedCount(archive, kMaxEntries);
  mDisabledCommands.clear();
  for (uint32_t i = 0; i < count && !archive.HasFailed(); ++i) {
    BLString name;
    archive.ReadString(name);
    mDisabledCommands.push_back(name);
  }

  // 33: the pulled object, looked up by its identifier whenever it is moved.
  int32_t pulled = -1;
  if (archive.GetVersion() >= kPulledObjectArchiveVersion) archive.ReadInt32(pulled);
  if (archive.HasFailed()) return false;
  mPulledObjectID = pulled < 0 ? -1 : pulled;
  return true;
}
