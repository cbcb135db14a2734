// The three stored forms of an enterable house: the map record (the game object's record and a
// version word; the entrance door's lock follows the object flag 0x2), the typed archive of
// savegames and network shadow copies (parts, door records with their animators, the persons
// inside and the equipment markers), and the network delta the host sends to its clients.
//
// Readers take nothing on trust: every count is held to what the house can have and every value
// is read before the first one is stored, so a short or damaged record fails and leaves the
// house as it was.
#include <algorithm>
#include <vector>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "baselib/mapstream.h"
#include "engine/profiling.h"
#include "game/objects/child_part.h"
#include "game/objects/house_prototype.h"
#include "game/objects/generic_object_stored.h"
#include "game/objects/object.h"
#include "game/objects/open_house.h"
#include "game/objects/prototype_child.h"
#include "game/scene/escene.h"
#include "game/scene/record_versions.h"
#include "game/scene/scene_seams.h"

namespace {

// The largest number of persons an archive may list in one house.
constexpr int32_t kMaxStoredPersons = 1 << 12;

void WritePartRecord(BLArchive& archive, const EChildPart& part) {
  archive.WriteInt32(part.id);
  archive.WriteBool(part.visible);
  archive.WriteMat3(part.localRotation);
  archive.WriteVec4(part.offset);
  // The mask is stored as a signed word and cast back on reading: 0x80000000 goes out as
  // -2147483648 and returns with the same bits.
  archive.WriteInt32(static_cast<int32_t>(part.stateMask));
  archive.WriteBool(part.enabled);
  archive.WriteBool(part.emitter);
}

// The stored fields of a part (what the archive keeps of an EChildPart).
struct PartFields {
  int32_t id = -1;
  bool visible = true;
  eng::Mat3 localRotation;
  eng::Vec4 offset{0.0f, 0.0f, 0.0f, 1.0f};
  uint32_t stateMask = 0;
  bool enabled = false;
  bool emitter = false;
};

// Reports no failure itself; the caller asks HasFailed afterwards and must not use the part before
// that. Reading into PartFields rather than an EChildPart keeps the house's live parts untouched
// until the record is complete.
void ReadPartRecord(BLArchive& archive, PartFields& part) {
  int32_t mask = 0;
  archive.ReadInt32(part.id);
  archive.ReadBool(part.visible);
  archive.ReadMat3(part.localRotation);
  archive.ReadVec4(part.offset);
  archive.ReadInt32(mask);
  archive.ReadBool(part.enabled);
  archive.ReadBool(part.emitter);
  part.stateMask = static_cast<uint32_t>(mask);
}

void CopyPartRecord(const PartFields& from, EChildPart& to) {
  to.id = from.id;
  to.visible = from.visible;
  to.localRotation = from.localRotation;
  to.offset = from.offset;
  to.stateMask = from.stateMask;
  to.enabled = from.enabled;
  to.emitter = from.emitter;
}

void WriteParts(BLArchive& archive, const BLMapTree<int32_t, EChildPart*>& parts) {
  archive.WriteUInt32(static_cast<uint32_t>(parts.GetCount()));
  for (auto* node = parts.First(); node != nullptr; node = parts.Next(node)) {
    archive.WriteInt32(node->mKey);
    WritePartRecord(archive, *node->mValue);
  }
}

struct StoredPart {
  int32_t key = 0;
  PartFields part;
};

// A count above `limit` (the elements the house's prototype has) refuses the archive.
bool ReadParts(BLArchive& archive, size_t limit, std::vector<StoredPart>& out) {
  uint32_t count = 0;
  archive.ReadUInt32(count);
  if (archive.HasFailed()) return false;
  // Checked before the resize, so a damaged count cannot ask for a huge buffer. With four walls a
  // count of 4 is read and 5 fails the archive; a house without a prototype has the limit 0 and
  // accepts only an empty list.
  if (count > limit) {
    archive.SetFailed();
    return false;
  }
  out.resize(count);
  for (StoredPart& stored : out) {
    archive.ReadInt32(stored.key);
    ReadPartRecord(archive, stored.part);
    if (archive.HasFailed()) return false;
  }
  return true;
}

// A door record held outside the house while the archive is being read. Its animator is never
// bound to a part; ReadArchiveBody takes only the durations, the elapsed time and the state from
// it.
struct StoredDoor {
  int32_t id = 0;
  int32_t state = DS_CLOSED;
  eng::Vec4 offset;
  DoorAnimator animator;
};

bool ReadIds(BLArchive& archive, std::vector<int32_t>& out) {
  int32_t count = 0;
  archive.ReadInt32(count);
  if (archive.HasFailed()) return false;
  if (count < 0 || count > kMaxStoredPersons) {
    archive.SetFailed();
    return false;
  }
  // Grown one by one: a count the bytes cannot hold ends in a failed read, not a huge buffer.
  for (int32_t i = 0; i < count; ++i) {
    int32_t id = 0;
    archive.ReadInt32(id);
    if (archive.HasFailed()) return false;
    out.push_back(id);
  }
  return true;
}

// Persons are stored by object id in list order, since pointers mean nothing in another run or on
// another machine. ResolvePersons turns the ids back into persons and keeps that order.
void WriteIds(BLArchive& archive, const std::vector<HouseOccupant*>& persons) {
  archive.WriteInt32(static_cast<int32_t>(persons.size()));
  for (HouseOccupant* person : persons) archive.WriteInt32(person->GetOccupantObject().GetId());
}

// Looks each id up in the current scene, so the persons must already be there when this runs. The
// ids 7, 9, 7 give the persons 7 and 9 once each; without a scene the result is empty.
std::vector<HouseOccupant*> ResolvePersons(const std::vector<int32_t>& ids) {
  std::vector<HouseOccupant*> persons;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return persons;
  for (int32_t id : ids) {
    // A person the scene no longer has is dropped.
    HouseOccupant* person = AsHouseOccupant(scene->FindPerson(id));
    if (person != nullptr && std::find(persons.begin(), persons.end(), person) == persons.end())
      persons.push_back(person);
  }
  return persons;
}

EOpenHouse* ShadowHouse(Actor* actor) {
  return actor != nullptr && actor->GetKind() == AK_OPEN_HOUSE ? static_cast<EOpenHouse*>(actor) : nullptr;
}

}  // namespace

// ------------------------------------------------------------------------------------------
// Map record
// ------------------------------------------------------------------------------------------

bool EOpenHouse::WriteToStream(BLFile* file) {
  if (!EGenericObject::WriteToStream(file)) return false;
  return WriteStreamUInt32(file, RecordVersion::kHouse);
}

bool EOpenHouse::ReadFromStream(BLFile* file) {
  eng::ProfileScope scope("OpenHouse");
  if (!EGenericObject::ReadFromStream(file)) return false;
  uint32_t version = 0;
  if (!ReadStreamUInt32(file, version)) {
    BLConsolePrintf("?OpenHouse record is cut short");
    return false;
  }
  // Only newer records are refused. Older versions pass and are read alike, since nothing else in
  // this method depends on the number.
  if (version > RecordVersion::kHouse) {
    BLConsolePrintf("?Invalid open house version");
    return false;
  }
  if (!AddReadObject(*this, "OpenHouse")) return false;

  // The object flag 0x2 locks the entrance; without it a locked entrance is merely closed.
  if (const HousePrototype* house = GetHousePrototype()) {
    // Only entrance doors take part; the others keep the state they have. The flag overrules
    // whatever state the entrance record holds, while a missing flag alters just DS_LOCKED, so an
    // open entrance stays open.
    for (const PrototypeChild* child : house->mDoors) {
      const auto* door = dynamic_cast<const EPrototypeDoor*>(child);
      DoorStateRecord* record = door != nullptr && door->mEntrance ? FindRecord(door->mId) : nullptr;
      if (record == nullptr) continue;
      if (HasFlag(OF_LOCKED)) {
        record->state = DS_LOCKED;
      } else if (record->state == DS_LOCKED) {
        record->state = DS_CLOSED;
      }
    }
  }

  SceneGameSession& session = GetSceneGameSession();
  if (session.Exists() && session.IsFreeplayStyle() && !HasFlag(OF_ACCESSIBLE) && !IsEntranceLocked())
    BLConsolePrintf("?Inaccessible open house at (%.0f / %.0f)", static_cast<double>(mPosition.x),
                    static_cast<double>(mPosition.y));
  return true;
}

// ------------------------------------------------------------------------------------------
// Typed archive
// ------------------------------------------------------------------------------------------

bool EOpenHouse::SerializeTo(BLArchive& archive) {
  if (!EGenericObject::SerializeTo(archive)) return false;
  WriteParts(archive, mWallParts);
  WriteParts(archive, mDoorParts);
  WritePartRecord(archive, mCeilingPart);
  archive.WriteBool(mCutawayOpen);
  archive.WriteUInt32(static_cast<uint32_t>(mDoorStates.GetCount()));
  for (auto* node = mDoorStates.First(); node != nullptr; node = mDoorStates.Next(node)) {
    const DoorStateRecord& record = *node->mValue;
    archive.WriteInt32(node->mKey);
    archive.WriteInt32(record.state);
    archive.WriteVec4(record.offset);
    if (!record.animator.SerializeTo(archive)) return false;
  }
  WriteIds(archive, mSquadInside);
  WriteIds(archive, mOthersInside);
  archive.WriteBool(mForcedOpen);
  archive.WriteBool(mLadderAttached);
  archive.WriteInt32(mJumppadPlaced);
  archive.WriteInt32(mJumppadId);
  archive.WriteBool(mBasketAtWindow);
  archive.WriteInt32(mLadderVehicleId);
  return !archive.HasFailed();
}

// Every refusal in ReadArchiveBody ends here, where the archive is marked as failed, so the body
// may return false without marking it. The base class reads first because the house's data lies
// behind its own.
bool EOpenHouse::SerializeFrom(BLArchive& archive) {
  if (!EGenericObject::SerializeFrom(archive)) return false;
  if (!ReadArchiveBody(archive)) {
    BLConsolePrintf("?Open house %d: the stored state is cut short or damaged", mID);
    archive.SetFailed();
    return false;
  }
  return true;
}

// Works in two halves. The first reads into locals and may return false at any point; from the
// scene lookup on, the house is changed and no failure is returned. A new stored field needs its
// read in the first half and its assignment in the second.
bool EOpenHouse::ReadArchiveBody(BLArchive& archive) {
  const HousePrototype* house = GetHousePrototype();
  const size_t wallLimit = house != nullptr ? house->mWalls.size() : 0;
  const size_t doorLimit = house != nullptr ? house->mDoors.size() : 0;

  // Everything is read first; the house changes only once the whole record is in.
  std::vector<StoredPart> walls, doors;
  PartFields ceiling;
  bool cutawayOpen = false;
  if (!ReadParts(archive, wallLimit, walls) || !ReadParts(archive, doorLimit, doors)) return false;
  ReadPartRecord(archive, ceiling);
  archive.ReadBool(cutawayOpen);
  uint32_t doorCount = 0;
  archive.ReadUInt32(doorCount);
  if (archive.HasFailed()) return false;
  if (doorCount > doorLimit) return false;
  std::vector<StoredDoor> records(doorCount);
  for (StoredDoor& stored : records) {
    archive.ReadInt32(stored.id);
    archive.ReadInt32(stored.state);
    archive.ReadVec4(stored.offset);
    if (archive.HasFailed() || !stored.animator.SerializeFrom(archive)) return false;
    // Relies on DS_CLOSED being the lowest door state and DS_LOCKED the highest; a state added
    // outside that range would be refused here and passed over in ReadDelta.
    if (stored.state < DS_CLOSED || stored.state > DS_LOCKED) return false;
  }
  std::vector<int32_t> squadIds, otherIds;
  if (!ReadIds(archive, squadIds) || !ReadIds(archive, otherIds)) return false;
  bool forcedOpen = false, ladderAttached = false, basketAtWindow = false;
  int32_t jumppadPlaced = 0, jumppadId = 0, ladderVehicleId = -1;
  archive.ReadBool(forcedOpen);
  archive.ReadBool(ladderAttached);
  archive.ReadInt32(jumppadPlaced);
  archive.ReadInt32(jumppadId);
  archive.ReadBool(basketAtWindow);
  archive.ReadInt32(ladderVehicleId);
  if (archive.HasFailed()) return false;

  EScene* scene = EScene::Get();
  // While the scene makes a shadow copy, the steps for part entities, the hidden model and shadow
  // casting are skipped; the lists and fields are restored in either case.
  const bool shadow = scene != nullptr && scene->IsMakingShadow();
  if (!shadow) RemovePartEntities();
  const auto keepParts = [](std::vector<StoredPart>& stored, BLMapTree<int32_t, EChildPart*>& parts) {
    for (StoredPart& part : stored) {
      // A key the map already holds keeps its part and the stored fields are dropped, so a part
      // already bound to a door animator is not replaced. If a record lists key 3 twice, the first
      // entry wins.
      if (parts.Find(part.key) != nullptr) continue;
      auto* kept = new EChildPart();
      CopyPartRecord(part.part, *kept);
      parts.Insert(part.key, kept);
    }
  };
  // The parts must be in the maps before the door loop, which looks up each new record's part in
  // mDoorParts to bind the animator.
  keepParts(walls, mWallParts);
  keepParts(doors, mDoorParts);
  CopyPartRecord(ceiling, mCeilingPart);
  mCutawayOpen = cutawayOpen;
  for (StoredDoor& stored : records) {
    DoorStateRecord* record = FindRecord(stored.id);
    if (record == nullptr) {
      record = new DoorStateRecord();
      record->id = stored.id;
      auto* part = mDoorParts.Find(stored.id);
      record->animator.Bind(this, FindDoorElement(stored.id), part != nullptr ? part->mValue : nullptr);
      mDoorStates.Insert(stored.id, record);
    }
    // A record the house already has (made with its parts) takes the stored state as well.
    record->state = stored.state;
    record->offset = stored.offset;
    // Copied field by field: assigning the whole animator would replace the binding to this house,
    // its door element and its part with the unbound one from the archive. ApplyPose comes last,
    // once all four values are in.
    record->animator.mOpenDuration = stored.animator.mOpenDuration;
    record->animator.mCloseDuration = stored.animator.mCloseDuration;
    record->animator.mElapsed = stored.animator.mElapsed;
    record->animator.mState = stored.animator.mState;
    record->animator.ApplyPose();
  }

  std::vector<HouseOccupant*> squad = ResolvePersons(squadIds);
  std::vector<HouseOccupant*> others;
  // On a network client the host's deltas tell who is inside.
  if (!GetSceneGameSession().IsNetworkClient()) others = ResolvePersons(otherIds);
  // The persons' own links follow the lists, so that removing a person still takes it out.
  for (auto* list : {&mSquadInside, &mOthersInside})
    for (HouseOccupant* person : *list)
      if (person->mOpenHouse == this) person->mOpenHouse = nullptr;
  // The links were cleared first because a person left out of the new lists would otherwise still
  // point here, and a later SetOpenHouse with this house would return at once without listing it.
  mSquadInside.clear();
  mOthersInside.clear();
  // The links are set directly and not with SetOpenHouse, which would sort the persons by role
  // through AddPerson; this way the order and the split of the lists stay as stored. A person
  // still linked to another house is taken out of that one's lists first.
  for (auto* list : {&squad, &others}) {
    for (HouseOccupant* person : *list) {
      if (person->mOpenHouse != nullptr && person->mOpenHouse != this) person->mOpenHouse->RemovePerson(person);
      person->mOpenHouse = this;
    }
  }
  mSquadInside = std::move(squad);
  mOthersInside = std::move(others);

  mForcedOpen = forcedOpen;
  mLadderAttached = ladderAttached;
  mJumppadPlaced = jumppadPlaced;
  mJumppadId = jumppadId;
  mBasketAtWindow = basketAtWindow;
  mLadderVehicleId = ladderVehicleId;
  if (!shadow) {
    if (HasFlag(OF_HIDDEN)) HideModel();
    UpdateShadowCasting();
  }
  RestoreDoorPoses();
  mBurningOpenTicks = 0;
  return true;
}

// ------------------------------------------------------------------------------------------
// Network delta
// ------------------------------------------------------------------------------------------

int EOpenHouse::WriteDelta(BLArchive& archive, int mode) {
  EOpenHouse* shadow = ShadowHouse(mNetShadow);
  // Without a shadow copy every field counts as changed.
  const bool forcedChanged = shadow == nullptr || shadow->mForcedOpen != mForcedOpen;
  const bool ladderChanged = shadow == nullptr || shadow->mLadderAttached != mLadderAttached;
  const bool basketChanged = shadow == nullptr || shadow->mBasketAtWindow != mBasketAtWindow;
  const bool jumppadChanged =
      shadow == nullptr || shadow->mJumppadPlaced != mJumppadPlaced || shadow->mJumppadId != mJumppadId;
  const bool lightChanged = shadow == nullptr || shadow->mHouseLightMode != mHouseLightMode;

  if (mode == DM_ASK) {
    int answer = EGenericObject::WriteDelta(archive, mode);
    if (mDoorsChanged) answer = std::max(answer, 1);
    if (forcedChanged) return 2;
    if (ladderChanged || basketChanged) answer = std::max(answer, 1);
    if (jumppadChanged || lightChanged) return 2;
    return answer;
  }

  bool written = EGenericObject::WriteDelta(archive, mode) != 0;
  for (const bool changed : {mDoorsChanged, forcedChanged, ladderChanged, basketChanged, jumppadChanged, lightChanged})
    CountDeltaField(changed);
  archive.WriteBool(mDoorsChanged);
  if (mDoorsChanged) {
    std::vector<const DoorStateRecord*> changed;
    for (auto* node = mDoorStates.First(); node != nullptr; node = mDoorStates.Next(node)) {
      // mDoorsChanged says only that some door changed; comparing states with the shadow finds
      // which. The list can come out empty, and a count of 0 is still written because the reader
      // expects one after a true mark.
      const DoorStateRecord* theirs = shadow != nullptr ? shadow->GetDoorRecord(node->mKey) : nullptr;
      if (theirs == nullptr || theirs->state != node->mValue->state) changed.push_back(node->mValue);
    }
    archive.WriteInt32(static_cast<int32_t>(changed.size()));
    for (const DoorStateRecord* record : changed) {
      archive.WriteInt32(record->id);
      archive.WriteInt32(record->state);
      if (shadow == nullptr) continue;
      // The shadow takes over each state as it is written, so that the next delta compares with
      // what was last sent. A door the shadow lacks gets a new record there.
      DoorStateRecord* theirs = shadow->FindRecord(record->id);
      if (theirs == nullptr) {
        theirs = new DoorStateRecord();
        theirs->id = record->id;
        shadow->mDoorStates.Insert(record->id, theirs);
      }
      theirs->state = record->state;
    }
    mDoorsChanged = false;
    written = true;
  }
  // Writes a mark, and the value only behind a true mark. The value goes out as a byte, which
  // ReadDelta must take with ReadUInt8. The member pointer lets one lambda update the matching
  // field of the shadow.
  const auto flag = [&](bool changed, bool value, bool EOpenHouse::*field) {
    archive.WriteBool(changed);
    if (!changed) return;
    archive.WriteUInt8(value ? 1 : 0);
    if (shadow != nullptr) shadow->*field = value;
    written = true;
  };
  // The order forced, ladder, basket is the index order 0, 1, 2 of marked and values in ReadDelta.
  flag(forcedChanged, mForcedOpen, &EOpenHouse::mForcedOpen);
  flag(ladderChanged, mLadderAttached, &EOpenHouse::mLadderAttached);
  flag(basketChanged, mBasketAtWindow, &EOpenHouse::mBasketAtWindow);
  archive.WriteBool(jumppadChanged);
  if (jumppadChanged) {
    archive.WriteInt32(mJumppadPlaced);
    archive.WriteInt32(mJumppadId);
    if (shadow != nullptr) {
      shadow->mJumppadPlaced = mJumppadPlaced;
      shadow->mJumppadId = mJumppadId;
    }
    written = true;
  }
  archive.WriteBool(lightChanged);
  if (lightChanged) {
    archive.WriteInt32(mHouseLightMode);
    if (shadow != nullptr) shadow->mHouseLightMode = mHouseLightMode;
    written = true;
  }
  if (written) mSyncAge = 0;
  return written ? 1 : 0;
}

bool EOpenHouse::ReadDelta(BLArchive& archive) {
  if (!EGenericObject::ReadDelta(archive)) return false;

  // The whole delta is read before the house changes.
  struct ReceivedDoor {
    int32_t id;
    int32_t state;
  };
  std::vector<ReceivedDoor> doors;
  bool doorsChanged = false;
  archive.ReadBool(doorsChanged);
  if (doorsChanged) {
    int32_t count = 0;
    archive.ReadInt32(count);
    if (archive.HasFailed()) return false;
    // No host sends more doors than the house has.
    if (count < 0 || count > mDoorStates.GetCount()) {
      BLConsolePrintf("?Open house %d: a delta lists %d doors", mID, count);
      archive.SetFailed();
      return false;
    }
    for (int32_t i = 0; i < count; ++i) {
      ReceivedDoor door{0, 0};
      archive.ReadInt32(door.id);
      archive.ReadInt32(door.state);
      if (archive.HasFailed()) return false;
      doors.push_back(door);
    }
  }
  bool marked[3] = {false, false, false};
  uint8_t values[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    archive.ReadBool(marked[i]);
    if (marked[i]) archive.ReadUInt8(values[i]);
  }
  bool jumppadMarked = false, lightMarked = false;
  int32_t jumppadPlaced = 0, jumppadId = 0, lightMode = 0;
  archive.ReadBool(jumppadMarked);
  if (jumppadMarked) {
    archive.ReadInt32(jumppadPlaced);
    archive.ReadInt32(jumppadId);
  }
  archive.ReadBool(lightMarked);
  if (lightMarked) archive.ReadInt32(lightMode);
  if (archive.HasFailed()) return false;

  for (const ReceivedDoor& door : doors) {
    DoorStateRecord* record = FindRecord(door.id);
    // Unknown doors and states no door has are passed over.
    if (record == nullptr || door.state < DS_CLOSED || door.state > DS_LOCKED) continue;
    // The state is stored first, then shown: open and closed play their animation and update the
    // route finder, always open goes through BreakDoor. For a locked door only the state is
    // stored.
    record->state = door.state;
    if (door.state == DS_OPEN) {
      PlayDoorAnim(door.id, true, kOpenDuration);
      GetSceneRouteFinder().UpdateObject(this);
    } else if (door.state == DS_CLOSED) {
      PlayDoorAnim(door.id, false, kCloseDuration);
      GetSceneRouteFinder().UpdateObject(this);
    } else if (door.state == DS_ALWAYS_OPEN) {
      BreakDoor(door.id);
    }
  }
  if (marked[0]) mForcedOpen = values[0] != 0;
  if (marked[1]) mLadderAttached = values[1] != 0;
  if (marked[2]) mBasketAtWindow = values[2] != 0;
  // With a shadow the new values are compared with it, so a flag sent again unchanged does not
  // refresh the cutaway; after a difference the shadow is brought up to date. Without one, a mark
  // for forced open or the basket is enough. The ladder flag plays no part.
  EOpenHouse* shadow = ShadowHouse(mNetShadow);
  const bool cutawayMarked = marked[0] || marked[2];
  if (shadow != nullptr ? (shadow->mForcedOpen != mForcedOpen || shadow->mBasketAtWindow != mBasketAtWindow)
                        : cutawayMarked) {
    if (shadow != nullptr) {
      shadow->mForcedOpen = mForcedOpen;
      shadow->mBasketAtWindow = mBasketAtWindow;
    }
    UpdateCutaway();
  }
  if (jumppadMarked) {
    mJumppadPlaced = jumppadPlaced;
    mJumppadId = jumppadId;
  }
  if (lightMarked) SetHouseLight(lightMode);
  return true;
}

// ------------------------------------------------------------------------------------------
// A client's owner-house change from the game object's delta
// ------------------------------------------------------------------------------------------

void InstallOwnerHouseHook() {
  // A negative id, an id without a house or a missing scene gives null, and SetOpenHouse then
  // takes the person out of the house it is in. Going through SetOpenHouse keeps the person's link
  // and both houses' lists in step; only the entered house gets UpdateCutaway here.
  SetOwnerHouseHook([](EGenericObject& object, int32_t houseId) {
    HouseOccupant* person = object.GetKind() == AK_PERSON ? AsHouseOccupant(&object) : nullptr;
    if (person == nullptr) return;
    EScene* scene = EScene::Get();
    Actor* found = houseId >= 0 && scene != nullptr ? scene->FindOpenHouse(houseId) : nullptr;
    auto* house = dynamic_cast<EOpenHouse*>(found);
    person->SetOpenHouse(house);
    if (house != nullptr) house->UpdateCutaway();
  });
}
