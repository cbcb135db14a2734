// The game object's map-stream record: what the map writer stores for every object after the
// actor's record, and the reader that accepts every older version of it.
//
// The reader takes nothing on trust. Every count is held to the bytes left in the file and to a
// cap before anything is made, strings are bounded by the stream helpers, and a record cut short
// anywhere fails with a "?" line. Names of prototypes pass the device check before they are
// looked up.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "baselib/console.h"
#include "baselib/file.h"
#include "baselib/mapstream.h"
#include "baselib/pathcheck.h"
#include "engine/profiling.h"
#include "engine/render/mesh_objects.h"
#include "game/commands/command.h"
#include "game/objects/child_part.h"
#include "game/objects/fire_object.h"
#include "game/objects/generic_object.h"
#include "game/objects/generic_object_fire.h"
#include "game/objects/generic_object_stored.h"
#include "game/objects/stored_field_io.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/objects/prototype_manager.h"
#include "game/scene/escene.h"
#include "game/scene/record_versions.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"

namespace {

// The largest lists a record may hold. They are far above what any prototype or map has, and
// keep a damaged count from making the reader loop for long before the bytes run out.
constexpr uint32_t kObjectMaxListEntries = 1u << 16;

// The bounded reader of one record, with the name rule of this record's versions.
class RecordIn : public StoredRecordIn {
 public:
  explicit RecordIn(BLFile* file) : StoredRecordIn(file, kObjectMaxListEntries) {}
  // A name that is a wide string from version 280 on and a narrow one before.
  BLWString Name(uint32_t version) { return version >= 280 ? WStr() : Str().ToWide(); }
};

bool PutObjectByte(BLFile* file, uint8_t v) { return file->Write(&v, 1) == 1; }
bool PutObjectF32(BLFile* file, float v) { return WriteStreamUInt32(file, std::bit_cast<uint32_t>(v)); }

// The fire object behind an actor pointer of the object's list (another class may stand there).
EFireObject* FireObjectOf(Actor* actor) { return dynamic_cast<EFireObject*>(actor); }

}  // namespace

// ------------------------------------------------------------------------------------------
// Prototype names
// ------------------------------------------------------------------------------------------

BLWString StoredPrototypeFileName(const BLWString& stored) {
  // Records of the older text format name ".yqp" files; the binary files are ".zqp". The
  // extension is the last one of the file's own name, wherever letters of it occur earlier in
  // the path ("mod:Prototypes/..." holds a 'p' and a 'y').
  const char16_t* text = stored.GetText();
  const int length = stored.GetLength();
  int dot = -1;
  for (int i = length - 1; i >= 0 && dot < 0; --i) {
    if (text[i] == u'/' || text[i] == u'\\' || text[i] == u':') break;
    if (text[i] == u'.') dot = i;
  }
  if (dot < 0 || length - dot != 4) return stored;
  const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
  if (lower(text[dot + 1]) != u'y' || lower(text[dot + 2]) != u'q' || lower(text[dot + 3]) != u'p') return stored;
  BLWString result = stored.Left(dot);
  result += u".zqp";
  return result;
}

BLWString DummyPrototypeFileName(uint32_t kind) {
  const char16_t* folder = u"Objects";
  const char16_t* suffix = u"";
  switch (kind) {
    case 1:
      folder = u"Persons";
      break;
    case 2:
      folder = u"Houses";
      break;
    case 3:
      folder = u"Vehicles";
      break;
    case 5:
      folder = u"OpenHouses";
      suffix = u"_floor";
      break;
    default:
      break;
  }
  BLWString name(u"mod:Prototypes/");
  name += folder;
  name += u"/Dummy/missing";
  name += suffix;
  name += u".zqp";
  return name;
}

uint32_t PrototypeKindOfActor(uint32_t actorKind) {
  switch (actorKind) {
    case AK_PERSON:
      return 1;
    case AK_HOUSE:
      return 2;
    case AK_VEHICLE:
      return 3;
    case AK_OPEN_HOUSE:
      return 5;
    default:
      return 0;
  }
}

Prototype* EGenericObject::ResolveStoredPrototype(uint32_t kind, const BLWString& storedFileName) {
  PrototypeManager* manager = PrototypeManager::Get();
  const BLWString fileName = StoredPrototypeFileName(storedFileName);
  // An object made from the named prototype before its record is read keeps it.
  if (mPrototype != nullptr && mPrototype->mFileName == fileName) {
    mMissingPrototypeName = BLWString();
    return mPrototype;
  }
  Prototype* prototype = nullptr;
  // A name from a map, a savegame or a peer never leaves its device.
  if (BLUrlStaysInDevice(fileName.GetText())) {
    if (manager != nullptr && !fileName.IsEmpty()) prototype = manager->GetPrototype(fileName);
  } else {
    BLConsolePrintf("?Prototype name leaves its folder: %s", fileName.ToNarrow().GetText());
  }
  mMissingPrototypeName = BLWString();
  if (prototype != nullptr) return prototype;
  const BLWString dummy = DummyPrototypeFileName(kind);
  prototype = manager != nullptr ? manager->GetPrototype(dummy) : nullptr;
  if (prototype == nullptr) {
    BLConsolePrintf("Couldn't load dummy prototype %s. Missing directories?", dummy.ToNarrow().GetText());
    return nullptr;
  }
  // The map keeps naming the prototype it asked for, so that writing it again loses nothing.
  mMissingPrototypeName = storedFileName;
  return prototype;
}

// ------------------------------------------------------------------------------------------
// Writer
// ------------------------------------------------------------------------------------------

bool EGenericObject::WriteToStream(BLFile* file) {
  if (!Actor::WriteToStream(file)) return false;
  const uint32_t kind = mPrototype != nullptr ? static_cast<uint32_t>(mPrototype->GetType()) : 0u;
  const BLWString name = mPrototype != nullptr ? mPrototype->mName : BLWString();
  BLWString fileName = mPrototype != nullptr ? mPrototype->mFileName : BLWString();
  if (!mMissingPrototypeName.IsEmpty()) fileName = mMissingPrototypeName;
  bool ok = WriteStreamUInt32(file, RecordVersion::kGameObject) && WriteStreamUInt32(file, kind) &&
            WriteStreamWString(file, name) && WriteStreamWString(file, fileName) &&
            WriteStreamInt32(file, mTerrainClass) && PutObjectF32(file, mPosition.x) && PutObjectF32(file, mPosition.y) &&
            PutObjectF32(file, mPosition.z) && WriteStreamMatrix(file, mRotation) && WriteStreamInt32(file, mPlacement) &&
            PutObjectF32(file, mHeightOffset);
  if (!ok) return false;

  // 11-12: the enabled child parts, then the reserved word.
  std::vector<int32_t> children;
  for (auto* node = mChildren.First(); node != nullptr; node = mChildren.Next(node))
    if (node->mValue != nullptr && node->mValue->enabled) children.push_back(node->mValue->id);
  ok = WriteStreamUInt32(file, static_cast<uint32_t>(children.size()));
  for (int32_t id : children) ok = ok && WriteStreamInt32(file, id);
  ok = ok && WriteStreamUInt32(file, 0);

  // 13-14: the current animation and every command of every group.
  const auto* animation = static_cast<const AnimationSetting*>(mCurrentAnimation);
  ok = ok && WriteStreamString(file, animation != nullptr ? animation->mName : BLString("none"));
  const std::vector<CommandEntry> commands = GetCommandEntries();
  ok = ok && WriteStreamUInt32(file, static_cast<uint32_t>(commands.size()));
  for (const CommandEntry& entry : commands)
    ok = ok && WriteStreamString(file, entry.mCommand != nullptr ? entry.mCommand->GetName() : BLString());

  // 16-19: owner house, the owned objects the scene knows, burn state, lights switched off.
  ok = ok && WriteStreamInt32(file, mOwnerHouseID);
  std::vector<int32_t> owned;
  const EScene* scene = EScene::Get();
  for (int32_t id : mOwnedObjectIDs)
    if (scene != nullptr && scene->FindGenericObject(id) != nullptr) owned.push_back(id);
  ok = ok && WriteStreamUInt32(file, static_cast<uint32_t>(owned.size()));
  for (int32_t id : owned) ok = ok && WriteStreamInt32(file, id);
  ok = ok && WriteStreamInt32(file, mObjectState);
  std::vector<int32_t> lightsOff;
  for (auto* node = mLightStates.First(); node != nullptr; node = mLightStates.Next(node))
    if (node->mValue == 0) lightsOff.push_back(node->mKey);
  ok = ok && WriteStreamUInt32(file, static_cast<uint32_t>(lightsOff.size()));
  for (int32_t id : lightsOff) ok = ok && WriteStreamInt32(file, id);

  // 20-26.
  ok = ok && PutObjectByte(file, mPhysicsDriven ? 1 : 0) && WriteStreamUInt32(file, mFlags) &&
       WriteStreamInt32(file, mContainerID) && PutObjectByte(file, mPhysicsFlag ? 1 : 0) &&
       WriteStreamString(file, mTechniqueName);

  // 28: the fire objects that differ from "active and not burning".
  struct FireState {
    int32_t id;
    bool active;
    bool burning;
  };
  std::vector<FireState> fires;
  for (Actor* actor : mFireObjects) {
    const EFireObject* fire = FireObjectOf(actor);
    if (fire == nullptr) continue;
    if (!fire->mActive || fire->IsBurning()) fires.push_back({fire->mFireChildId, fire->mActive, fire->IsBurning()});
  }
  // An object whose fire objects are not made yet keeps the states it read.
  if (mFireObjects.empty()) {
    for (auto* node = mFireStates.First(); node != nullptr; node = mFireStates.Next(node)) {
      const bool burning = FireChildStateBurning(node->mValue);
      const bool active = FireChildStateActive(node->mValue);
      if (!active || burning) fires.push_back({node->mKey, active, burning});
    }
  }
  ok = ok && WriteStreamUInt32(file, static_cast<uint32_t>(fires.size()));
  for (const FireState& fire : fires)
    ok = ok && WriteStreamInt32(file, fire.id) && PutObjectByte(file, fire.active ? 1 : 0) &&
         PutObjectByte(file, fire.burning ? 1 : 0);

  // 29-33: links and the transport wreck.
  ok = ok && PutObjectByte(file, mLinkFlag ? 1 : 0) && PutObjectByte(file, mLinkEnabled ? 1 : 0) &&
       WriteStreamWString(file, mLinkName) && PutObjectByte(file, mLinkEnabled2 ? 1 : 0) &&
       WriteStreamWString(file, mLinkName2) && PutObjectByte(file, mTransportWreck ? 1 : 0);
  return ok;
}

// ------------------------------------------------------------------------------------------
// Reader
// ------------------------------------------------------------------------------------------

bool EGenericObject::ReadFromStream(BLFile* file) {
  if (!Actor::ReadFromStream(file)) return false;
  RecordIn in(file);
  const uint32_t version = in.U32();
  if (!in.Ok()) {
    BLConsolePrintf("?Game object record is cut short");
    return false;
  }
  if (version > RecordVersion::kGameObject) {
    BLConsolePrintf("?Invalid object version");
    return false;
  }
  eng::ProfileScope scope("GenericObject");
  const auto cut = [this] {
    BLConsolePrintf("?Game object record %d is cut short or damaged", mID);
    return false;
  };

  // 3-5: the prototype, or the dummy of its kind.
  if (version >= 258) {
    const uint32_t kind = in.U32();
    (void)in.Name(version);
    const BLWString fileName = in.Name(version);
    if (!in.Ok()) return cut();
    // An object stored without a prototype (made in code) reads back without one.
    if (!fileName.IsEmpty()) {
      Prototype* prototype = ResolveStoredPrototype(kind, fileName);
      if (prototype == nullptr) return false;
      mPrototype = prototype;
      NoteLightBindingChanged();
      mCollision = prototype->mCollision;
      UpdateDefaultKindMarks();
    }
  }

  // 6-10: terrain class, position, rotation, placement, height offset.
  if (version >= 266) mTerrainClass = in.I32();
  eng::Vec3 position{in.RawF32(), in.RawF32(), in.RawF32()};
  eng::Mat3 rotation;
  if (version >= 262) {
    rotation = in.Matrix();
  } else {
    const eng::Vec3 angles{in.F32(), in.F32(), in.F32()};
    rotation = eng::EulerToMatrix(angles);
  }
  const int32_t placement = in.I32();
  const float heightOffset = version >= 257 ? in.F32() : mHeightOffset;
  if (!in.Ok()) return cut();
  if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z)) {
    BLConsolePrintf("Object with illegal position found! ID: %d", mID);
    position = {0.0f, 0.0f, 800.0f};
    if (GetSceneEditor().Exists()) Select();
  }
  mPosition = position;
  mRotation = rotation;
  mPlacement = placement;
  mHeightOffset = heightOffset;

  // 11-12: the enabled child parts; the child objects are made once after the reserved word.
  mPlacementPending = true;
  mFireStates.Clear();
  if (version >= 259) {
    const uint32_t count = in.Count(4);
    for (uint32_t i = 0; i < count && in.Ok(); ++i) {
      const int32_t id = in.I32();
      if (!in.Ok() || mPrototype == nullptr || mPrototype->FindChild(id) == nullptr) continue;
      if (mChildren.Find(id) != nullptr) continue;
      auto* part = new EChildPart;
      part->id = id;
      part->enabled = true;
      part->visible = true;
      mChildren.Insert(id, part);
    }
    (void)in.U32();
    if (!in.Ok()) return cut();
    mChildrenCreated = false;
    CreateChildObjects();
    mChildrenCreated = true;
  }

  // 13: the animation the set-up starts.
  mAnimationName = version >= 260 ? in.Str() : BLString("none");

  // 14: the commands, then the lights of the prototype.
  if (version >= 261) {
    const uint32_t count = in.Count(5);
    if (!in.Ok()) return cut();
    RemoveAllCommands();
    for (uint32_t i = 0; i < count && in.Ok(); ++i) {
      const BLString name = in.Str();
      if (in.Ok()) AddCommand(name.GetText(), true);
    }
    if (!in.Ok()) return cut();
    {
      eng::ProfileScope lights("RebuildLights");
      RebuildLights();
    }
    if (mPrototype != nullptr && count != mPrototype->mCommands.size())
      BLConsolePrintf("assert(numCommands == GetPrototype()->GetCommands().GetSize())");
  }

  // 15: the lights that were on (262 to 264).
  if (version >= 262 && version <= 264) {
    const uint32_t count = in.Count(4);
    std::vector<int32_t> on;
    for (uint32_t i = 0; i < count && in.Ok(); ++i) on.push_back(in.I32());
    if (!in.Ok()) return cut();
    SwitchAllLightsOff();
    for (int32_t id : on) SetLightStatus(id, true);
  }

  // 16-17: owner house and owned objects.
  if (version >= 263) {
    mOwnerHouseID = in.I32();
    const uint32_t count = in.Count(4);
    for (uint32_t i = 0; i < count && in.Ok(); ++i) {
      const int32_t id = in.I32();
      if (in.Ok() && std::find(mOwnedObjectIDs.begin(), mOwnedObjectIDs.end(), id) == mOwnedObjectIDs.end())
        mOwnedObjectIDs.push_back(id);
    }
  }
  // 18-19: burn state and the lights switched off.
  if (version >= 264) mObjectState = in.I32();
  if (version >= 265) {
    const uint32_t count = in.Count(4);
    for (uint32_t i = 0; i < count && in.Ok(); ++i) {
      const int32_t id = in.I32();
      if (in.Ok()) SetLightStatus(id, false);
    }
  }
  if (!in.Ok()) return cut();

  // 20-23.
  if (version >= 267) mPhysicsDriven = in.Byte() != 0;
  if (version >= 268 && version <= 276) (void)in.Byte();
  if (version >= 269) {
    const uint32_t flags = in.U32();
    mFlags = version >= 271 ? flags : 0u;
  }
  if (version >= 270 && version <= 275) {
    (void)in.Byte();
    (void)in.Byte();
  }
  if (!in.Ok()) return cut();
  if (GetSceneEditor().Exists() && mPhysicsDriven && mPlacement == kPlaceNone) mPlacement = kPlaceUsePhysics;
  UpdateRecordShadow();

  // 24-27.
  if (version >= 272) mContainerID = in.I32();
  if (version >= 273) mPhysicsFlag = in.Byte() != 0;
  if (version >= 283) mTechniqueName = in.Str();
  if (version == 274) {
    const uint32_t count = in.Count(4);
    for (uint32_t i = 0; i < count && in.Ok(); ++i) (void)in.U32();
  }
  if (!in.Ok()) return cut();

  // 28: fire states.
  if (version >= 277) {
    const uint32_t count = in.Count(6);
    for (uint32_t i = 0; i < count && in.Ok(); ++i) {
      const int32_t id = in.I32();
      const uint8_t active = in.Byte();
      const uint8_t burning = in.Byte();
      if (in.Ok() && mFireStates.Find(id) == nullptr)
        mFireStates.Insert(id, PackFireChildState(active != 0, burning != 0));
    }
  }
  // 29-33: links and the transport wreck.
  if (version >= 278) mLinkFlag = in.Byte() != 0;
  if (version >= 279) {
    mLinkEnabled = in.Byte() != 0;
    mLinkName = in.Name(version);
  }
  if (version >= 281) {
    mLinkEnabled2 = in.Byte() != 0;
    mLinkName2 = in.WStr();
  }
  if (version >= 282) mTransportWreck = in.Byte() != 0;
  if (!in.Ok()) return cut();

  // The fire objects made so far stand at the object and take their stored states.
  for (size_t k = 0; k < mFireObjects.size(); ++k) {
    EFireObject* fire = FireObjectOf(mFireObjects[k]);
    if (fire == nullptr) continue;
    if (const auto* saved = mFireStates.Find(fire->mFireChildId)) ApplyFireChildState(*fire, saved->mValue);
  }
  PlaceFireObjects();
  return true;
}

void EGenericObject::UpdateRecordShadow() {
  if (!WantsBlobShadow()) return;
  SceneGrid* grid = Actor::GetSceneGrid();
  if (grid == nullptr) return;
  const float ground = grid->GetGroundHeight({mPosition.x, mPosition.y, mPosition.z + 10.0f});
  const float height = mPosition.z - ground;
  SetBlobShadow(1.0f - height * 0.0078125f);
  if (!HasBlobShadow()) return;
  // Deeper under the ground than the object is high: nothing of it shows, nor its shadow.
  const float boxHeight = GetBoxMax().z - GetBoxMin().z;
  const bool shows = -height <= boxHeight;
  for (auto& object : mShadowObjects) {
    object->SetPosition({mPosition.x, mPosition.y, mPosition.z + 0.2f});
    if (!shows) object->SetVisibleBitmask(0u);
  }
}

// ------------------------------------------------------------------------------------------
// Action recording
// ------------------------------------------------------------------------------------------

void EGenericObject::RecordInsertedAction(EAction& action, int32_t mode) {
  if (!mRecordActions || mRecordStream == nullptr) return;
  EActionList::WriteActionRecord(*mRecordStream, action, static_cast<EActionPushMode>(mode), mID);
}
