/*
 * Runs a house with moving doors: its door, wall and ceiling parts, the state of each door, and
 * the points from which actors approach it. CreateChildObjects builds the parts from the house
 * prototype and gives doors that have a model a record with state and animator. Parts go with the
 * model, while the records outlast them and are bound to the new parts. Opening and closing run
 * through PlayDoorAnim, which takes the whole door group along; the route finder is told
 * afterwards. The tick moves the animators once the base object has had its turn.
 */
#include "game/objects/child_part.h"
#include "game/objects/open_house.h"

#include <cmath>
#include <memory>

#include "baselib/console.h"
#include "baselib/cvar.h"
#include "engine/profiling.h"
#include "engine/render/line_queue.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "game/objects/house.h"
#include "game/objects/house_prototype.h"
#include "game/objects/prototype_child.h"
#include "game/objects/prototype_models.h"
#include "game/scene/actor_classes.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"

namespace {

Actor* MakeEmptyOpenHouse() { return new EOpenHouse(); }
EGenericObject* MakeOpenHouseFrom(Prototype* prototype) { return new EOpenHouse(prototype); }

// The state a door starts in by its action type. Any other action type starts closed.
int32_t InitialDoorState(int32_t actionType) {
  switch (actionType) {
    case 16: return DS_OPEN;
    case 17: return DS_LOCKED;
    case 18: return DS_ALWAYS_OPEN;
    default: return DS_CLOSED;
  }
}

// The map holds plain pointers that belong to the house, so the parts are deleted before Clear
// drops the only way to reach them. Their entities must have been removed earlier.
void DeleteParts(BLMapTree<int32_t, EChildPart*>& parts) {
  for (auto* node = parts.First(); node != nullptr; node = parts.Next(node)) delete node->mValue;
  parts.Clear();
}

}  // namespace

// The cast picks the constructor that takes a create flag: a bare 0 is also a null pointer
// constant and could be meant for a Prototype pointer. The ceiling keeps id -1 until
// CreateChildObjects finds one in the prototype.
EOpenHouse::EOpenHouse() : EGenericObject(AK_OPEN_HOUSE, static_cast<uint8_t>(0)) {
  mCeilingPart.id = -1;
  mCeilingPart.visible = true;
}

EOpenHouse::EOpenHouse(Prototype* prototype) : EGenericObject(AK_OPEN_HOUSE, prototype, 0) {
  mCeilingPart.id = -1;
  mCeilingPart.visible = true;
}

EOpenHouse::~EOpenHouse() {
  // The parts go first, while the door records still exist, because this call also clears the part
  // and entity pointers in their animators. It has to happen here: once the base destructor runs,
  // overrides of this class are no longer reached.
  RemovePartEntities();
  delete mHouseLight2;
  delete mHouseLight;
  mHouseLight2 = nullptr;
  mHouseLight = nullptr;
  // Nobody may keep pointing at a house that is gone.
  EvictAll();
  for (auto* node = mDoorStates.First(); node != nullptr; node = mDoorStates.Next(node)) delete node->mValue;
  mDoorStates.Clear();
  mOpenSequences.clear();
  mCloseSequences.clear();
  mClosedSequences.clear();
}

void EOpenHouse::RegisterClass() {
  RegisterActorClass(AK_OPEN_HOUSE, &MakeEmptyOpenHouse, &MakeOpenHouseFrom);
  RegisterCommands();
  InstallOwnerHouseHook();
}

// Null both for a house without a prototype and for a prototype of another kind, so each caller
// tests the result before using it.
const HousePrototype* EOpenHouse::GetHousePrototype() const { return dynamic_cast<const HousePrototype*>(mPrototype); }

const EPrototypeDoor* EOpenHouse::FindDoorElement(int32_t id) const {
  const HousePrototype* house = GetHousePrototype();
  return house != nullptr ? house->FindDoor(id) : nullptr;
}

DoorStateRecord* EOpenHouse::FindRecord(int32_t id) {
  auto* node = mDoorStates.Find(id);
  return node != nullptr ? node->mValue : nullptr;
}

const DoorStateRecord* EOpenHouse::GetDoorRecord(int32_t id) const {
  const auto* node = mDoorStates.Find(id);
  return node != nullptr ? node->mValue : nullptr;
}

// A door without a record, for instance one whose model could not be made, answers 0.
int32_t EOpenHouse::GetDoorState(int32_t id) const {
  const DoorStateRecord* record = GetDoorRecord(id);
  return record != nullptr ? record->state : 0;
}

// Group 0 means that the door moves alone. Otherwise the doors of the same group come back in
// prototype order, the asked one among them: with doors 5 and 6 both in group 2, asking for either
// gives 5 and 6.
std::vector<const EPrototypeDoor*> EOpenHouse::DoorsMovingWith(const EPrototypeDoor& door) const {
  std::vector<const EPrototypeDoor*> doors;
  const HousePrototype* house = GetHousePrototype();
  if (door.mGroupId == 0 || house == nullptr) {
    doors.push_back(&door);
    return doors;
  }
  for (const PrototypeChild* child : house->mDoors) {
    const auto* other = dynamic_cast<const EPrototypeDoor*>(child);
    if (other != nullptr && other->mGroupId == door.mGroupId) doors.push_back(other);
  }
  return doors;
}

// Turns first and shifts afterwards, so the local point is measured from the house's origin along
// the house's own axes.
eng::Vec3 EOpenHouse::ToWorld(const eng::Vec3& local) const { return mPosition + mRotation * local; }

// ------------------------------------------------------------------------------------------
// Parts
// ------------------------------------------------------------------------------------------

void EOpenHouse::BuildParts(const std::vector<PrototypeChild*>& list, BLMapTree<int32_t, EChildPart*>& parts) {
  for (const PrototypeChild* child : list) {
    if (child == nullptr || child->mPrototype == nullptr) continue;
    // A part that is already there is kept and only gets its entity made, so pointers to the part,
    // such as an animator's, stay valid.
    if (auto* node = parts.Find(child->mId)) {
      CreateChildEntity(*child, *node->mValue);
      continue;
    }
    // An element whose model cannot be made gets no part.
    auto part = std::make_unique<EChildPart>();
    part->id = child->mId;
    part->enabled = true;
    part->visible = true;
    CreateChildEntity(*child, *part);
    // The map takes ownership only here. A part without an entity is freed with the unique_ptr, so
    // a part just inserted has an entity; BreakDoor can take it away later.
    if (part->entity != nullptr) parts.Insert(child->mId, part.release());
  }
}

// Fills the tables shared by the sliding doors of the house. The first clip of a name wins, so if
// two doors both bring "open", the set and sequence index found on the first are used to play
// either of them. Names must match exactly.
void EOpenHouse::CollectDoorSequences(const EChildPart& part) {
  const auto* entity = dynamic_cast<const eng::ModelEntity*>(part.entity);
  if (entity == nullptr) return;
  for (int set = 0; set < entity->GetSequenceSetCount(); ++set) {
    const eng::Model* model = entity->GetSequenceSet(set);
    if (model == nullptr) continue;
    const auto& clips = model->GetAnimations();
    for (int index = 0; index < static_cast<int>(clips.size()); ++index) {
      const std::string& name = clips[static_cast<size_t>(index)].name;
      std::map<std::string, AnimationInfo>* table = nullptr;
      if (name == "open") table = &mOpenSequences;
      if (name == "close") table = &mCloseSequences;
      if (name == "closed") table = &mClosedSequences;
      if (table == nullptr || table->count(name) != 0) continue;
      AnimationInfo info{BLString(name.c_str())};
      // The two indices belong together: the sequence is counted within its set, not across the
      // whole entity.
      info.mSetIndex = set;
      info.mSequenceIndex = index;
      info.mSequenceType = model->GetSequenceType();
      info.mMode = 0;
      (*table)[name] = info;
    }
  }
}

void EOpenHouse::CreateChildObjects() {
  EGenericObject::CreateChildObjects();
  const HousePrototype* house = GetHousePrototype();
  if (house == nullptr) return;
  BuildParts(house->mDoors, mDoorParts);
  BuildParts(house->mWalls, mWallParts);
  if (house->mCeiling != nullptr && house->mCeiling->mPrototype != nullptr) {
    mCeilingPart.id = house->mCeiling->mId;
    mCeilingPart.enabled = true;
    // The ceiling is a member rather than a map entry, so a rebuild that still finds an entity
    // leaves it as it is.
    if (mCeilingPart.entity == nullptr) CreateChildEntity(*house->mCeiling, mCeilingPart);
  }

  EScene* scene = EScene::Get();
  const bool shadow = scene != nullptr && scene->mMakingShadow;
  for (const PrototypeChild* child : house->mDoors) {
    const auto* door = dynamic_cast<const EPrototypeDoor*>(child);
    if (door == nullptr) continue;
    const int32_t state = InitialDoorState(door->mActionType);
    auto* partNode = mDoorParts.Find(door->mId);
    EChildPart* part = partNode != nullptr ? partNode->mValue : nullptr;
    if (door->mDoorType == 1 && part != nullptr && part->entity != nullptr) CollectDoorSequences(*part);
    // While a shadow is being made the house gets its parts and sequences but no door records, so
    // nothing there can open or close. A door without an entity gets no record either.
    if (shadow || part == nullptr || part->entity == nullptr) continue;
    // A record kept from a savegame turns the door's new entity and stands in its stored pose.
    if (DoorStateRecord* kept = FindRecord(door->mId)) {
      // RemovePartEntities left the kept animator without part and entity, so it is bound before
      // its pose is applied. The stored state is used as it is; the starting state worked out
      // above counts only for new records.
      kept->animator.Bind(this, door, part);
      kept->animator.ApplyPose();
      continue;
    }
    auto* record = new DoorStateRecord();
    record->id = door->mId;
    record->state = state;
    if (const auto* entity = dynamic_cast<const eng::ModelEntity*>(part->entity);
        entity != nullptr && entity->GetModel() != nullptr) {
      // The middle of the model's box in the door's own plane, which GetDoorPosition uses as the
      // door's centre. A box from (-10, 0) to (90, 20) gives (40, 10); the height stays 0.
      const eng::BoundingBox& box = entity->GetModel()->GetBounds();
      record->offset = {(box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f, 0.0f, 1.0f};
    }
    record->animator.Bind(this, door, part);
    // The record must be in the map before PlayDoorAnim runs, since that looks it up by id. Doors
    // of the same group further down the list have no record yet and are passed over by that call.
    mDoorStates.Insert(door->mId, record);
    if (state == DS_OPEN || state == DS_ALWAYS_OPEN) PlayDoorAnim(door->mId, true, 0.0f);
  }
  // PlayDoorAnim has set this flag for doors that start open. Clearing it after the loop keeps the
  // starting poses from counting as a change.
  mDoorsChanged = false;
  // Lights built anew (a new model or burn state) come on by their choices: the open cut-away
  // keeps its upper ones off.
  if (mCutawayOpen) SwitchUpperLights(false);
}

// The door animators come last, after the entities have been placed from the prototype, so the
// swing is added to the new place. The ceiling has no map to walk and is placed by itself.
void EOpenHouse::RefreshChildren() {
  EGenericObject::RefreshChildren();
  const HousePrototype* house = GetHousePrototype();
  if (house == nullptr) return;
  SyncChildren(house->mWalls, mWallParts, true);
  SyncChildren(house->mDoors, mDoorParts, true);
  if (house->mCeiling != nullptr && mCeilingPart.entity != nullptr) PlaceChildEntity(*house->mCeiling, mCeilingPart);
  // The doors keep their swing when the house moves.
  for (auto* node = mDoorStates.First(); node != nullptr; node = mDoorStates.Next(node))
    node->mValue->animator.ApplyPose();
}

void EOpenHouse::HideModel() {
  EGenericObject::HideModel();
  // Only the visibility mask is set to 0; entities, parts and door states stay. The cast gives
  // null for a missing entity, such as that of a broken door, and for one that is not a model.
  for (auto* parts : {&mChildren, &mWallParts, &mDoorParts})
    for (auto* node = parts->First(); node != nullptr; node = parts->Next(node))
      if (auto* entity = dynamic_cast<eng::ModelEntity*>(node->mValue->entity)) entity->SetVisibleBitmask(0);
  if (auto* entity = dynamic_cast<eng::ModelEntity*>(mCeilingPart.entity)) entity->SetVisibleBitmask(0);
}

// Entities are removed before the parts that hold them are deleted. The ceiling part itself stays,
// being a member.
void EOpenHouse::RemovePartEntities() {
  for (auto* parts : {&mDoorParts, &mWallParts}) {
    for (auto* node = parts->First(); node != nullptr; node = parts->Next(node)) RemoveChildEntity(*node->mValue);
    DeleteParts(*parts);
  }
  RemoveChildEntity(mCeilingPart);
  // The records survive with their states, but their animators pointed into the parts just
  // deleted. CreateChildObjects binds them again.
  for (auto* node = mDoorStates.First(); node != nullptr; node = mDoorStates.Next(node)) {
    node->mValue->animator.mPart = nullptr;
    node->mValue->animator.mEntity = nullptr;
  }
}

void EOpenHouse::RemoveEntity(bool keepHighlight) {
  EGenericObject::RemoveEntity(keepHighlight);
  RemovePartEntities();
}

// The centre of the model's box is turned and shifted with the entity, so a door that has swung
// open answers with where its leaf is now. Doors are searched before walls, and an id in neither,
// or one whose part has no entity, goes to the base.
eng::Vec4 EOpenHouse::GetChildPosition(int32_t id) const {
  const auto* node = mDoorParts.Find(id);
  if (node == nullptr) node = mWallParts.Find(id);
  if (node != nullptr && node->mValue->entity != nullptr) {
    const eng::Entity* entity = node->mValue->entity;
    eng::Vec3 centre;
    if (const auto* model = dynamic_cast<const eng::ModelEntity*>(entity); model != nullptr && model->GetModel() != nullptr) {
      const eng::BoundingBox& box = model->GetModel()->GetBounds();
      centre = (box.min + box.max) * 0.5f;
    }
    return Point(entity->GetRotationMatrix() * centre + entity->GetPosition());
  }
  return EGenericObject::GetChildPosition(id);
}

int32_t EOpenHouse::GetPartIdOfEntity(const eng::Entity* entity) const {
  if (const int32_t id = GetChildIdOfEntity(entity); id != 0) return id;
  // Without this test a null entity would match the first part that has none, such as a broken
  // door or a ceiling not yet built. 0 stands for no part.
  if (entity == nullptr) return 0;
  for (const auto* parts : {&mDoorParts, &mWallParts})
    for (auto* node = parts->First(); node != nullptr; node = parts->Next(node))
      if (node->mValue->entity == entity) return node->mKey;
  if (mCeilingPart.entity == entity) return mCeilingPart.id;
  return 0;
}

bool EOpenHouse::Tick() {
  eng::ProfileScope scope("Openhouse update");
  // Counted down before the base tick, so the count also drops in a tick that the base ends early.
  if (mBurningOpenTicks > 0) --mBurningOpenTicks;
  // When the base answers true the tick stops there: the doors and the cut-away are not touched
  // any more.
  if (EGenericObject::Tick()) return true;
  UpdateDoorAnimators();
  if (IsCutawayOpen()) UpdateCutaway();
  return false;
}

// Takes the same steps as Tick in the same order, without the countdown, so doors and cut-away are
// up to date before the first tick after a load.
bool EOpenHouse::OnLoaded() {
  if (EGenericObject::OnLoaded()) return true;
  UpdateDoorAnimators();
  if (IsCutawayOpen()) UpdateCutaway();
  return false;
}

void EOpenHouse::UpdateDoorAnimators() {
  for (auto* node = mDoorStates.First(); node != nullptr; node = mDoorStates.Next(node)) node->mValue->animator.Update();
}

// ------------------------------------------------------------------------------------------
// Moving doors
// ------------------------------------------------------------------------------------------

void EOpenHouse::PlaySlidingSequence(EChildPart& part, bool open) {
  auto& table = open ? mOpenSequences : mCloseSequences;
  const auto found = table.find(open ? "open" : "close");
  auto* entity = dynamic_cast<eng::ModelEntity*>(part.entity);
  if (found == table.end() || entity == nullptr) return;
  // Set up once for each part, at its first move. Sequence type 2 selects the skeletal mode, any
  // other type the second one.
  if (!part.animControl.IsBound()) {
    const bool skeletal = found->second.mSequenceType == 2;
    part.animControl.Setup(entity, !skeletal, skeletal);
  }
  // The address is that of a map entry, which stays where it is when further names are added to
  // the table.
  part.animControl.Play(&found->second, false, 0.0f);
}

// Moves the asked door and its group; a duration of 0 puts them straight at the end. Callers may
// have set the asked door's state already, as OpenDoor does, because the state changes below then
// have no effect on it. The route finder is left to the caller.
void EOpenHouse::PlayDoorAnim(int32_t id, bool open, float duration) {
  const EPrototypeDoor* asked = FindDoorElement(id);
  if (asked == nullptr) {
    BLConsolePrintf("?EOpenHouse::PlayDoorAnim() door not found %d", id);
    return;
  }
  for (const EPrototypeDoor* door : DoorsMovingWith(*asked)) {
    DoorStateRecord* record = FindRecord(door->mId);
    if (record == nullptr) continue;
    // Only closed and open swap places. A locked or always open door of the group keeps its state,
    // although its animation plays along with the others.
    if (open && record->state == DS_CLOSED) record->state = DS_OPEN;
    if (!open && record->state == DS_OPEN) record->state = DS_CLOSED;
    // Every door of the group moves the way the asked door does.
    if (asked->mDoorType == 0) {
      if (open) {
        record->animator.Open(duration);
      } else {
        record->animator.Close(duration);
      }
      // A move without duration is over at once: the door stands at its end now, also where no
      // session ticks the animator (the editor).
      if (!(duration > 0.0f)) {
        // The negated comparison sends 0, negative durations and NaN here alike.
        record->animator.ApplyPose();
        record->animator.mState = open ? DoorAnimator::kOpen : DoorAnimator::kClosed;
      }
    } else if (auto* part = mDoorParts.Find(door->mId); part != nullptr) {
      PlaySlidingSequence(*part->mValue, open);
    }
  }
  mDoorsChanged = true;
}

// Acts only on a closed door: a locked, open or always open one, or an unknown id, is left alone.
// CloseDoor mirrors this and asks for an open one, so always open doors never close through it.
void EOpenHouse::OpenDoor(int32_t id) {
  const DoorStateRecord* record = GetDoorRecord(id);
  if (record == nullptr || record->state != DS_CLOSED) return;
  FindRecord(id)->state = DS_OPEN;
  PlayDoorAnim(id, true, kOpenDuration);
  // Comes after PlayDoorAnim, when every door of the group that has a record carries its new
  // state. The leaves themselves are still moving then.
  GetSceneRouteFinder().UpdateObject(this);
}

void EOpenHouse::CloseDoor(int32_t id) {
  const DoorStateRecord* record = GetDoorRecord(id);
  if (record == nullptr || record->state != DS_OPEN) return;
  FindRecord(id)->state = DS_CLOSED;
  PlayDoorAnim(id, false, kCloseDuration);
  GetSceneRouteFinder().UpdateObject(this);
}

// Breaks the whole group whatever its state, locked doors included. The parts stay in the map
// without an entity, so later searches still find the id.
void EOpenHouse::BreakDoor(int32_t id) {
  const EPrototypeDoor* asked = FindDoorElement(id);
  if (asked == nullptr) return;
  for (const EPrototypeDoor* door : DoorsMovingWith(*asked)) {
    if (auto* node = mDoorParts.Find(door->mId)) {
      EChildPart& part = *node->mValue;
      RemoveChildEntity(part);
      part.visible = false;
    }
    if (DoorStateRecord* record = FindRecord(door->mId)) {
      // This state is final for OpenDoor and CloseDoor: the first asks for a closed door, the
      // second for an open one, so neither acts on a broken door again.
      record->state = DS_ALWAYS_OPEN;
      record->animator.mEntity = nullptr;
    }
  }
  // The collision shapes are built again without the door.
  SceneRouteFinder& routeFinder = GetSceneRouteFinder();
  routeFinder.RemoveObject(this);
  routeFinder.AddObject(this);
  mDoorsChanged = true;
}

void EOpenHouse::RestoreDoorPoses() {
  // The open cut-away hides its floors and upper lights again.
  if (mCutawayOpen) SetUpperFloorsVisible(false);
  // The ids are gathered first and the doors moved after the walk. PlayDoorAnim changes the states
  // of the whole group, so moving doors during the walk would alter states it has yet to read.
  std::vector<int32_t> open;
  for (auto* node = mDoorStates.First(); node != nullptr; node = mDoorStates.Next(node)) {
    const DoorStateRecord& record = *node->mValue;
    const bool stateOpen = record.state == DS_OPEN || record.state == DS_ALWAYS_OPEN;
    // A hinged door's animator that took a stored state on the way to its door's state (open or
    // opening for an open door) keeps it with the durations of its moves: moving it closed and
    // open again would forget them, and one still opening goes on from where it was.
    const EPrototypeDoor* door = FindDoorElement(node->mKey);
    const bool opens = record.animator.mState == DoorAnimator::kOpen || record.animator.mState == DoorAnimator::kOpening;
    if (door != nullptr && door->mDoorType == 0 && (!stateOpen || opens)) {
      node->mValue->animator.ApplyPose();
      continue;
    }
    if (stateOpen) open.push_back(node->mKey);
  }
  // Every other open door stands open at once (a sliding door plays its sequence to the end).
  for (int32_t id : open) {
    // Closing first makes the opening a full move from the start. An open door goes to closed and
    // back to open, taking its group along, and an always open one keeps its state through both
    // calls.
    PlayDoorAnim(id, false, 0.0f);
    PlayDoorAnim(id, true, 0.0f);
  }
}

// ------------------------------------------------------------------------------------------
// Door questions
// ------------------------------------------------------------------------------------------

bool EOpenHouse::IsDoorOpen(int32_t id) const {
  const int32_t state = GetDoorState(id);
  return state == DS_OPEN || state == DS_ALWAYS_OPEN;
}

bool EOpenHouse::IsDoorAlwaysOpen(int32_t id) const { return GetDoorState(id) == DS_ALWAYS_OPEN; }

bool EOpenHouse::IsDoorLocked(int32_t id) const { return GetDoorState(id) == DS_LOCKED; }

// A house without an entrance, id 0, counts as not locked.
bool EOpenHouse::IsEntranceLocked() const {
  const int32_t entrance = GetEntranceDoorId();
  return entrance != 0 && IsDoorLocked(entrance);
}

// The whole group must stand still. An unknown door answers true, so nobody waits for it. Only the
// animators of the records are asked; the sequence of a sliding door runs on its part's own
// control and does not count here.
bool EOpenHouse::IsDoorIdle(int32_t id) const {
  const EPrototypeDoor* asked = FindDoorElement(id);
  if (asked == nullptr) return true;
  for (const EPrototypeDoor* door : DoorsMovingWith(*asked)) {
    const DoorStateRecord* record = GetDoorRecord(door->mId);
    if (record != nullptr && record->animator.IsMoving()) return false;
  }
  return true;
}

// Reads the flag of the door itself, so more than one door can answer true, while
// GetEntranceDoorId names a single one.
bool EOpenHouse::IsEntranceDoor(int32_t id) const {
  const EPrototypeDoor* door = FindDoorElement(id);
  return door != nullptr && door->mEntrance;
}

int32_t EOpenHouse::GetEntranceDoorId() const {
  const HousePrototype* house = GetHousePrototype();
  const EPrototypeDoor* entrance = house != nullptr ? house->GetEntranceDoor() : nullptr;
  return entrance != nullptr ? entrance->mId : 0;
}

// The first door of the group in prototype order stands for it. Here -1 means none, unlike the 0
// of GetEntranceDoorId, and group 0 finds the first door that moves alone.
int32_t EOpenHouse::GetDoorIdOfGroup(int32_t group) const {
  const HousePrototype* house = GetHousePrototype();
  if (house == nullptr) return -1;
  for (const PrototypeChild* child : house->mDoors) {
    const auto* door = dynamic_cast<const EPrototypeDoor*>(child);
    if (door != nullptr && door->mGroupId == group) return door->mId;
  }
  return -1;
}

// Compares the height of the door within the house, not in the world. A house without an entrance
// answers true.
bool EOpenHouse::HasGroundEntrance() const {
  const HousePrototype* house = GetHousePrototype();
  const EPrototypeDoor* entrance = house != nullptr ? house->GetEntranceDoor() : nullptr;
  return entrance == nullptr || entrance->mPosition.z < kGroundEntranceHeight;
}

// ------------------------------------------------------------------------------------------
// Door positions and approach points
// ------------------------------------------------------------------------------------------

eng::Vec4 EOpenHouse::GetDoorPosition(int32_t id, const eng::Vec4& local) const {
  // Averages the points of the door's group, so a double door answers with its middle: unturned
  // leaves centred at x 100 and 300 give 200 for a local point of 0. The local point is counted
  // from each door's centre along that door's axes.
  const EPrototypeDoor* asked = FindDoorElement(id);
  if (asked == nullptr) {
    BLConsolePrintf("?door not found in EOpenHouse::GetDoorPosition()");
    return {0.0f, 0.0f, 0.0f, 1.0f};
  }
  eng::Vec3 sum;
  int count = 0;
  for (const EPrototypeDoor* door : DoorsMovingWith(*asked)) {
    const DoorStateRecord* record = GetDoorRecord(door->mId);
    // A single door counts also without a record (its centre offset is then 0).
    if (record == nullptr && asked->mGroupId != 0) continue;
    const eng::Vec3 offset = record != nullptr ? Xyz(record->offset) : eng::Vec3{};
    // Uses the prototype's rotation and not the animator's, so the answer is the same whether the
    // door is open or closed.
    sum = sum + door->mRotation * (offset + Xyz(local)) + Xyz(door->mPosition);
    ++count;
  }
  // If no door of the group has a record, the sum is left out and the house's own position
  // results.
  const eng::Vec3 p = count > 0 ? sum * (1.0f / static_cast<float>(count)) : eng::Vec3{};
  return Point(ToWorld(p));
}

// The two sides lie along the door's local x axis, at the same distance from its centre.
eng::Vec4 EOpenHouse::GetDoorSidePosition(int32_t id, bool plusSide) const {
  return GetDoorPosition(id, {plusSide ? kDoorSide : -kDoorSide, 0.0f, 0.0f, 1.0f});
}

eng::Vec4 EOpenHouse::GetEntrancePosition(bool plusSide) const {
  const int32_t entrance = GetEntranceDoorId();
  if (entrance == 0) {
    BLConsolePrintf("?open house has NO entrance door! (%.0f / %.0f)", static_cast<double>(mPosition.x),
                    static_cast<double>(mPosition.y));
    return Point(mPosition);
  }
  return GetDoorSidePosition(entrance, plusSide);
}

// The ground is looked up from 100 above the point. Without a grid the result keeps that raised
// height.
eng::Vec4 EOpenHouse::OnGround(const eng::Vec3& point) const {
  eng::Vec3 raised = point + eng::Vec3{0.0f, 0.0f, 100.0f};
  if (SceneGrid* grid = GetSceneGrid()) raised.z = grid->GetGroundHeight(raised);
  return Point(raised);
}

// Tries places in a row in front of the entrance, side by side along the door's y axis. The trace
// aims not at the door itself but at a point the actor's radius away from it, or 50 when no actor
// is given.
eng::Vec4 EOpenHouse::WindowParkingPlace(const Actor* other, eng::Vec4* direction) const {
  const HousePrototype* house = GetHousePrototype();
  const EPrototypeDoor* entrance = house != nullptr ? house->GetEntranceDoor() : nullptr;
  if (entrance == nullptr) {
    BLConsolePrintf("?door not found for ETP_ENTRY_WINDOW_PARKING");
    return Point(mPosition);
  }
  const float radius = other != nullptr ? other->GetRadius2D() : 50.0f;
  const eng::Vec3 target = Xyz(GetDoorPosition(entrance->mId, {radius, 0.0f, 0.0f, 1.0f}));
  SceneWorld& world = GetSceneWorld();
  eng::Vec3 candidate;
  for (int i = 0; i < kParkingCandidates; ++i) {
    // Alternates around the middle: i from 0 to 5 gives k 0, 0, -1, 1, -2, 2, so places near the
    // door's axis are tried before those further out. If none has a free line, the last one tried
    // is used.
    const int k = (i % 2 == 0) ? -(i / 2) : i / 2;
    const eng::Vec3 local{kParkingDistance, kParkingStep * static_cast<float>(k), 0.0f};
    candidate = ToWorld(entrance->mRotation * local + Xyz(entrance->mPosition));
    // The first place with a free line to the door is taken.
    eng::Vec3 hit;
    if (!world.TraceLine(candidate, target, hit)) break;
  }
  // The direction is written only on request and runs from the actor's centre to the chosen place,
  // before that place is put on the ground.
  if (direction != nullptr) {
    const eng::Vec3 from = other != nullptr ? Xyz(other->GetCenter()) : candidate;
    *direction = Point((candidate - from).Normalized());
  }
  return OnGround(candidate);
}

// The point is both stored in out and returned. Only the entrance and the window parking cases
// here set the direction; for the outside of the entrance it is left as the caller had it.
eng::Vec4 EOpenHouse::GetApproachPoint(eng::Vec4& out, const Actor* other, int actionType,
                                       eng::Vec4* direction) const {
  switch (actionType) {
    case kApproachEntrance: {
      const eng::Vec4 door = GetDoorPosition(GetEntranceDoorId(), {0.0f, 0.0f, 0.0f, 1.0f});
      out = OnGround(Xyz(door));
      if (direction != nullptr && other != nullptr) *direction = Point((Xyz(out) - Xyz(other->GetCenter())).Normalized());
      return out;
    }
    case kApproachWindowParking:
      out = WindowParkingPlace(other, direction);
      return out;
    case kApproachEntranceOutside:
      out = GetEntrancePosition(true);
      return out;
    case kApproachFireFighting:
      // When no fire approach is found the switch is left, and the base picks the point as for any
      // unlisted type.
      if (HouseFireApproach(*this, other, out)) return out;
      break;
    default:
      break;
  }
  return EGenericObject::GetApproachPoint(out, other, actionType, direction);
}

// ------------------------------------------------------------------------------------------
// Debug drawing
// ------------------------------------------------------------------------------------------

void EOpenHouse::DrawDoorDebug() const {
  // Draws only with the debug variable on and the editor present, so the parking search below does
  // not run in normal play.
  if (!s_debug.GetBool() || !GetSceneEditor().Exists()) return;
  const HousePrototype* house = GetHousePrototype();
  if (house == nullptr) return;
  eng::LineQueue& lines = eng::GetLineQueue();
  const eng::Color axes[3] = {{0, 0, 255, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}};
  for (const PrototypeChild* child : house->mDoors) {
    if (child == nullptr) continue;
    const eng::Vec3 origin = Xyz(child->mPosition);
    for (int axis = 0; axis < 3; ++axis) {
      eng::Vec3 step;
      (axis == 0 ? step.x : axis == 1 ? step.y : step.z) = 50.0f;
      lines.Add(ToWorld(origin), ToWorld(origin + child->mRotation * step), axes[axis]);
    }
  }
  // Runs the real search without an actor, so the cross marks the place found for the default
  // radius of 50. It is drawn 10 above the snapped ground point to stay clear of the surface.
  const eng::Vec4 parking = WindowParkingPlace(nullptr, nullptr);
  const eng::Vec3 snapped = GetSceneRouteFinder().SnapPointToGround(Xyz(parking) + eng::Vec3{0.0f, 0.0f, 150.0f}) +
                            eng::Vec3{0.0f, 0.0f, 10.0f};
  const eng::Color cyan{0, 255, 255, 255};
  lines.Add(snapped - eng::Vec3{50.0f, 0.0f, 0.0f}, snapped + eng::Vec3{50.0f, 0.0f, 0.0f}, cyan);
  lines.Add(snapped - eng::Vec3{0.0f, 50.0f, 0.0f}, snapped + eng::Vec3{0.0f, 50.0f, 0.0f}, cyan);
}
