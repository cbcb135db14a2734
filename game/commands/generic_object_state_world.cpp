// The state operations of the generic object handle that reach other objects: carrying,
// containers and companions, equipment and hoses, visibility and waiting points, triggers,
// children, neighbours through the scene grid and contamination. Each tests the handle first; an
// invalid handle answers its fixed default (generic_object_handle.h).
#include <cmath>

#include "game/actors/firehose.h"
#include "game/actors/path.h"
#include "game/actors/trigger.h"
#include "game/actors/waiting_point.h"
#include "game/commands/generic_object_handle.h"
#include "game/commands/handle_list.h"
#include "game/commands/path_handle.h"
#include "game/objects/child_part.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/function_gtf.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_function.h"

namespace {

// Equipment values that count as holding nothing: none, and two pieces a person only wears.
constexpr uint32_t kWornEquipmentA = 4096;
// Both are compared as whole values and not as bits in HasEquipment, so a number that merely
// contains one of them still counts as something held.
constexpr uint32_t kWornEquipmentB = 0x200000;
// The neighbour searches count only these kinds.
constexpr uint32_t kNeighbourKinds = AK_OBJECT | AK_HOUSE | AK_VEHICLE | AK_PERSON | AK_OPEN_HOUSE;
// The vehicle function types read here.
constexpr int kHoseConnectorFunctionType = 200;

// The handle's own hose, held (as carrier) or coupled to it (as connector).
EFirehose* WorldHoseOf(const EGenericObject& object) { return object.mHose; }

// The first child of the prototype with that name (case ignored), else null.
const PrototypeChild* WorldChildNamed(const EGenericObject& object, const char* name) {
  // If several children share the name, the later ones are out of reach here. HasEnabledChild and
  // WorldSetChildTrace walk the list themselves for that reason.
  const Prototype* prototype = object.GetPrototype();
  if (prototype == nullptr || name == nullptr) return nullptr;
  for (const PrototypeChild* child : prototype->mChildren)
    if (child != nullptr && NameIs(*child, name)) return child;
  return nullptr;
}

// The child's mId ties the two sides together: the prototype describes the child, and the object
// keeps its own part for it in mChildren under the same number.
const PrototypeChild* WorldChildById(const EGenericObject& object, int32_t id) {
  const Prototype* prototype = object.GetPrototype();
  if (prototype == nullptr) return nullptr;
  for (const PrototypeChild* child : prototype->mChildren)
    if (child != nullptr && child->mId == id) return child;
  return nullptr;
}

// The object's part of that child, else null.
EChildPart* WorldPartOf(const EGenericObject& object, int32_t childId) {
  // FindValue gives a pointer to the stored pointer, so there are two ways to have no part: no
  // entry at all, or an entry that holds null. Both end as null.
  EChildPart* const* found = object.mChildren.FindValue(childId);
  return found != nullptr ? *found : nullptr;
}

// Walks the grid's objects of the kinds around the object (never the object itself, only the
// five game-object kinds), with the result list held while the walk runs.
template <class Visit>
void WorldVisitNear(EGenericObject& object, float margin, uint32_t kinds, Visit visit) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  SceneGrid& grid = scene->mGrid;
  // When the search reports false the result list is not read, and the flag below is not touched.
  if (!grid.FindObjectsNearObject(&object, margin, kinds)) return;
  // The results belong to the grid and are not copied, so the flag stays up for as long as they
  // are read. It is lowered only after the loop: leave the body with continue, since a return
  // would keep it raised.
  grid.mResultsInUse = true;
  for (Actor* found : grid.GetResults()) {
    // The caller's mask drives the search, but this second test limits what is passed on. A mask
    // that names other kinds as well still delivers only those in kNeighbourKinds.
    if (found == nullptr || found == &object || (found->GetKind() & kNeighbourKinds) == 0) continue;
    EGenericObject* other = AsGameObject(found);
    if (other != nullptr) visit(*other);
  }
  grid.mResultsInUse = false;
}

bool WorldNameMatches(const EGenericObject& object, const char* name) {
  // This is what lets GetObjectsNear reuse the search by name: with a null name no object is
  // filtered out.
  if (name == nullptr) return true;
  const BLString& own = object.GetName();
  // An object without name text is compared as an empty string, so it is found by "".
  return BLAnsiCompareNoCase(own.GetText() != nullptr ? own.GetText() : "", name) == 0;
}

void WorldSetChildTrace(EGenericObject& object, const char* name, int accuracy) {
  const Prototype* prototype = object.GetPrototype();
  if (prototype == nullptr || name == nullptr) return;
  for (const PrototypeChild* child : prototype->mChildren) {
    // The loop goes on after a match, so all children of that name are set, not just the first.
    if (child == nullptr || !NameIs(*child, name)) continue;
    EChildPart* part = WorldPartOf(object, child->mId);
    // A part that is disabled at this moment keeps its old accuracy, and enabling it later does
    // not bring the change back. Enable the child first, then set the accuracy.
    if (part != nullptr && part->enabled) part->traceAccuracy = accuracy;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Carrying, pulling, containers and companions

bool GenericObject::IsPulling() const { return IsValid() && mGenericObject->mPulledObjectID != -1; }
// Here and in IsPulling -1 means none, whereas GetAttachedToId and IsAccompanied accept only
// numbers above 0. Keep to the test that belongs to the field.
bool GenericObject::IsInContainer() const { return IsValid() && mGenericObject->mContainerID != -1; }

int32_t GenericObject::GetOpenHouseId() const {
  if (!IsValid()) return -1;
  const EGenericObject* house = mGenericObject->GetOpenHouse();
  return house != nullptr ? house->GetId() : -1;
}

bool GenericObject::IsCarrying() const {
  // Either a linked object or an entry in the attached list is enough; HasAttachedObjects looks at
  // the list alone and can be false while this is true.
  return IsValid() && (mGenericObject->mLinkedID1 != -1 || !mGenericObject->mAttachedObjects.empty());
}

bool GenericObject::HasAttachedObjects() const { return IsValid() && !mGenericObject->mAttachedObjects.empty(); }

GenericObjectList& GenericObject::GetAttachedObjects(GenericObjectList& list) const {
  // Emptied before the handle is tested, so a reused list never keeps entries from an earlier
  // call.
  list.Clear();
  if (!IsValid()) return list;
  const EScene* scene = EScene::Get();
  for (int32_t id : mGenericObject->mAttachedObjects) {
    EGenericObject* attached = scene != nullptr ? scene->FindGenericObject(id) : nullptr;
    // An identifier the scene cannot resolve still adds an empty handle, which keeps the positions
    // in step with the stored identifiers. With three of them and the second gone, the list has
    // three entries and the middle one is empty.
    list.Add(attached != nullptr ? GenericObject(attached) : GenericObject());
  }
  return list;
}

int32_t GenericObject::GetAttachedToId() const {
  // Anything not above 0, such as -1, is reported as 0, so callers have one value to test for "not
  // attached".
  return IsValid() && mGenericObject->mAttachedToID > 0 ? mGenericObject->mAttachedToID : 0;
}

// Only the stored number is tested; whether the scene still has the companion is not looked up.
bool GenericObject::IsAccompanied() const { return IsValid() && mGenericObject->mCompanionID > 0; }

void GenericObject::SetCompanion(int32_t id) {
  if (IsValid()) mGenericObject->SetCompanion(id);
}

bool GenericObject::HasLinkedObject() const {
  // A link name and the link flag (object flag 1).
  return IsValid() && !mGenericObject->mLinkName.IsEmpty() && mGenericObject->HasFlag(1u);
}

bool GenericObject::IsLoaded() const { return IsValid() && mGenericObject->mOnTransporter; }

namespace {

// The transporter the object rides on, looked up by identifier.
EGenericObject* WorldTransporterOf(const EGenericObject& object) {
  const EScene* scene = EScene::Get();
  // Identifiers from 0 upwards count as set. The lookup is done anew on each call, so a
  // transporter the scene no longer finds is treated like none.
  return scene != nullptr && object.mTransporterID >= 0 ? scene->FindGenericObject(object.mTransporterID) : nullptr;
}

}  // namespace

bool GenericObject::GetTransporterFlag() const {
  if (!IsValid()) return false;
  const EGenericObject* transporter = WorldTransporterOf(*mGenericObject);
  // Reads the flag one step up: not whether this object is loaded, which IsLoaded tells, but
  // whether its transporter is itself marked as loaded.
  return transporter != nullptr && transporter->mOnTransporter;
}

// Three cases stay distinct: 1 for an invalid handle, 0 for an object without a transporter, and
// otherwise the transporter's own state.
int GenericObject::GetTransporterBurnStatus() const {
  if (!IsValid()) return 1;
  const EGenericObject* transporter = WorldTransporterOf(*mGenericObject);
  return transporter != nullptr ? transporter->mObjectState : 0;
}

int32_t GenericObject::GetTransporterId() const {
  if (!IsValid()) return -1;
  const EGenericObject* transporter = WorldTransporterOf(*mGenericObject);
  // The number is taken from the object that was found, so a stored identifier that no longer
  // leads anywhere gives -1.
  return transporter != nullptr ? transporter->GetId() : -1;
}

// ---------------------------------------------------------------------------------------------
// Equipment and hoses

uint32_t GenericObject::GetEquipment() const {
  return IsValid() && mGenericObject->GetKind() == AK_PERSON ? mGenericObject->GetEquipment() : 0;
}

bool GenericObject::HasEquipment() const {
  if (!IsValid() || mGenericObject->GetKind() != AK_PERSON) return false;
  const uint32_t equipment = mGenericObject->GetEquipment();
  // For example 0 and 4096 give false, while 4097 gives true.
  return equipment != 0 && equipment != kWornEquipmentA && equipment != kWornEquipmentB;
}

// An object that ToPerson does not accept as a person is left alone without any report.
void GenericObject::SetEquipment(int32_t equipment) {
  if (!IsValid()) return;
  if (EPerson* person = ToPerson(mGenericObject)) person->SetEquipment(equipment);
}

int32_t GenericObject::GetHoseId() const {
  const EFirehose* hose = IsValid() ? WorldHoseOf(*mGenericObject) : nullptr;
  // No hose is reported as 0, unlike GetOpenHouseId and GetTransporterId, which use -1.
  return hose != nullptr ? hose->GetId() : 0;
}

GenericObject GenericObject::GetHoseConnection() const {
  const EFirehose* hose = IsValid() ? WorldHoseOf(*mGenericObject) : nullptr;
  if (hose == nullptr) return GenericObject();
  // The other end: the connector for the carrier, the carrier for the connector.
  EGenericObject* other = hose->GetCarrier() == mGenericObject ? hose->GetConnector() : hose->GetCarrier();
  // A hose can have an empty other end; the answer is then an empty handle, the same as with no
  // hose at all.
  if (other == nullptr) return GenericObject();
  // The end may be a part of another object (a tanker's connector attached to the tanker).
  const EScene* scene = EScene::Get();
  if (scene != nullptr && other->mAttachedToID > 0) {
    // Goes up one step only and does not follow an attachment of the owner. If the owner is not
    // found, the part itself is returned.
    if (EGenericObject* owner = scene->FindGenericObject(other->mAttachedToID)) other = owner;
  }
  return GenericObject(other);
}

void GenericObject::GetHosePoint(int index, float& x, float& y, float& z, float& vx, float& vy, float& vz) const {
  const EFirehose* hose = IsValid() ? WorldHoseOf(*mGenericObject) : nullptr;
  // Only a laid knot has a record: any other index leaves the outputs as they were.
  if (hose == nullptr || index < 0 || index >= hose->GetKnotCount()) return;
  // Position and tangent are read with the same index, tested just above: a hose with five knots
  // accepts 0 to 4.
  const eng::Vec4& knot = hose->GetKnot(index);
  const eng::Vec4& tangent = hose->GetTangent(index);
  x = knot.x;
  y = knot.y;
  z = knot.z;
  vx = tangent.x;
  vy = tangent.y;
  vz = tangent.z;
}

bool GenericObject::IsOnHose(float x, float y) const {
  const EFirehose* hose = IsValid() ? WorldHoseOf(*mGenericObject) : nullptr;
  // FindSegment answers with a number, and here 0 stands for no segment at that point.
  return hose != nullptr && hose->FindSegment(x, y) != 0;
}

bool GenericObject::HasConnectedHoses() const { return IsValid() && mGenericObject->mHoseCoupled > 0; }

// Clears hoses in three steps: those on the connectors of a vehicle module, then the object's own,
// then a person's equipment. Without a scene it returns early, so the equipment stays as well.
void GenericObject::ReleaseHoses() {
  if (!IsValid()) return;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  // The function type is tested first because the static_cast to EVehicle performs no check of its
  // own.
  if (mGenericObject->GetVehicleFunctionType() == kHoseConnectorFunctionType) {
    auto* vehicle = static_cast<EVehicle*>(mGenericObject);
    // The dynamic_cast gives null if the function is of another class, and the connectors are then
    // skipped.
    if (auto* module = dynamic_cast<EVehicleFunctionGTF*>(vehicle->GetFunction())) {
      for (int i = 0; i < EVehicleFunctionGTF::kConnectorCount; ++i) {
        if (!module->IsConnectorUsed(i)) continue;
        const EGenericObject* connector = module->GetConnector(i);
        // The hose hangs on the connector object and not on the vehicle, so it is looked up there.
        // A used connector without a connector object or a hose is passed over.
        if (connector != nullptr && connector->mHose != nullptr) scene->RemoveHose(connector->mHose->GetId());
      }
    }
  }
  // RemoveHose unlinks both ends, so the object's own link is read afresh.
  if (mGenericObject->mHose != nullptr) scene->RemoveHose(mGenericObject->mHose->GetId());
  // Runs for a person whether or not a hose was found, so other equipment is cleared too.
  if (EPerson* person = ToPerson(mGenericObject)) person->ClearEquipment();
}

bool GenericObject::GetCannonModuleState() const {
  // No module of the cannon function type (18) keeps a state byte yet: false for every object.
  return false;
}

// ---------------------------------------------------------------------------------------------
// Visibility, collision and waiting points

bool GenericObject::IsGridVisible() const { return IsValid() && mGenericObject->IsGridVisible(); }

// The four setters differ only in the number they store (0, 1, 2 or 7). They set the object's own
// value; children carry a separate one, set by name through the calls below.
void GenericObject::SetTraceAccuracy0() {
  if (IsValid()) mGenericObject->mTraceAccuracy = 0;
}
void GenericObject::SetTraceAccuracy1() {
  if (IsValid()) mGenericObject->mTraceAccuracy = 1;
}
void GenericObject::SetTraceAccuracy2() {
  if (IsValid()) mGenericObject->mTraceAccuracy = 2;
}
void GenericObject::SetTraceAccuracy7() {
  if (IsValid()) mGenericObject->mTraceAccuracy = 7;
}
void GenericObject::SetChildTraceAccuracy0(const char* child) {
  if (IsValid()) WorldSetChildTrace(*mGenericObject, child, 0);
}
void GenericObject::SetChildTraceAccuracy1(const char* child) {
  if (IsValid()) WorldSetChildTrace(*mGenericObject, child, 1);
}
void GenericObject::SetChildTraceAccuracy2(const char* child) {
  if (IsValid()) WorldSetChildTrace(*mGenericObject, child, 2);
}
void GenericObject::SetChildTraceAccuracy7(const char* child) {
  if (IsValid()) WorldSetChildTrace(*mGenericObject, child, 7);
}

bool GenericObject::HasWaitingPoint() const { return IsValid() && mGenericObject->mWaitingPoint != nullptr; }

// Goes through GetWaitingPoint() where HasWaitingPoint merely reads the field. Use HasWaitingPoint
// when the question must not involve that call.
bool GenericObject::EnsureWaitingPoint() { return IsValid() && mGenericObject->GetWaitingPoint() != nullptr; }

bool GenericObject::SetWaitingPointRadius(float radius, float catchmentRadius) {
  if (!IsValid()) return false;
  auto* point = static_cast<WaitingPoint*>(Actor::AsKind(mGenericObject->GetWaitingPoint(), AK_WAITING_POINT));
  // The radii are set only if a waiting point was obtained, yet the method answers true either
  // way; true speaks for the handle alone.
  if (point != nullptr) {
    point->SetRadius(radius);
    point->SetCatchmentRadius(catchmentRadius);
  }
  return true;
}

bool GenericObject::RemoveWaitingPoint() { return IsValid() && mGenericObject->ReleaseWaitingPoint(); }

void GenericObject::SetSelectable(bool on) {
  if (IsValid()) mGenericObject->mSelectable = on;
}
void GenericObject::SetScriptFlag(bool on) {
  if (IsValid()) mGenericObject->mScriptFlag = on ? 1 : 0;
}
bool GenericObject::GetScriptFlag() const { return IsValid() && mGenericObject->mScriptFlag != 0; }

namespace {

// The handle's actor as a trigger while the scene still has it, else null.
Trigger* WorldTriggerOf(const GameObject& handle) {
  // The qualified call asks the base handle's own test. Together with mObject below it keeps
  // mGenericObject out of the matter, so the trigger need not be a generic object.
  if (!handle.GameObject::IsValid()) return nullptr;
  return static_cast<Trigger*>(Actor::AsKind(handle.mObject, AK_TRIGGER));
}

}  // namespace

bool GenericObject::EnableTrigger() {
  Trigger* trigger = WorldTriggerOf(*this);
  // No IsValid test is needed first, because WorldTriggerOf covers it. False means the handle has
  // no trigger; enabling one that is already active gives true.
  if (trigger == nullptr) return false;
  trigger->mActive = true;
  return true;
}

bool GenericObject::DisableTrigger() {
  Trigger* trigger = WorldTriggerOf(*this);
  if (trigger == nullptr) return false;
  trigger->mActive = false;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Children

bool GenericObject::HasEnabledChild(const char* name) const {
  if (!IsValid() || name == nullptr) return false;
  const Prototype* prototype = mGenericObject->GetPrototype();
  if (prototype == nullptr) return false;
  for (const PrototypeChild* child : prototype->mChildren) {
    // Any enabled child of that name is enough. If the first of two namesakes is disabled and the
    // second enabled, this gives true while IsChildEnabled, which looks only at the first, gives
    // false.
    if (child != nullptr && NameIs(*child, name) && mGenericObject->GetChildPartState(child->mId)) return true;
  }
  return false;
}

bool GenericObject::IsChildEnabled(const char* name) const {
  if (!IsValid()) return false;
  const PrototypeChild* child = WorldChildNamed(*mGenericObject, name);
  return child != nullptr && mGenericObject->GetChildPartState(child->mId);
}

// The number goes straight to the object and is not checked against the prototype's children.
bool GenericObject::IsChildEnabledById(int32_t childId) const {
  return IsValid() && mGenericObject->GetChildPartState(childId);
}

const char* GenericObject::GetChildName(int32_t childId) const {
  const PrototypeChild* child = IsValid() ? WorldChildById(*mGenericObject, childId) : nullptr;
  if (child == nullptr) return nullptr;
  // Overwrites the buffer shared with the prototype and model name calls, so a pointer obtained
  // earlier from this handle is no longer to be used.
  mNameBuffer = child->mName.ToNarrow();
  return mNameBuffer.GetText() != nullptr ? mNameBuffer.GetText() : "";
}

void GenericObject::SetChildState(const char* name, bool enabled) {
  if (!IsValid()) return;
  const PrototypeChild* child = WorldChildNamed(*mGenericObject, name);
  if (child == nullptr) return;
  mGenericObject->SetChildStateFrom(child, enabled);
  // Reaches the effects of the whole object, not just those of the child, and does so whether the
  // child was switched on or off.
  mGenericObject->StopEffects();
}

void GenericObject::FreezeChildEffect(const char* name) {
  if (!IsValid()) return;
  const PrototypeChild* child = WorldChildNamed(*mGenericObject, name);
  // The effects are addressed by the child's number, so the name is resolved first; an unknown or
  // null name does nothing.
  if (child != nullptr) mGenericObject->PauseChildEffects(child->mId);
}

// ---------------------------------------------------------------------------------------------
// Neighbours

GenericObjectList& GenericObject::GetObjectsNear(GenericObjectList& list, float margin, uint32_t kinds) const {
  return GetObjectsNearByName(list, margin, nullptr, kinds);
}

GenericObjectList& GenericObject::GetObjectsNearByName(GenericObjectList& list, float margin, const char* name,
                                                       uint32_t kinds) const {
  // An invalid handle thus returns an empty list and not the previous contents.
  list.Clear();
  if (!IsValid()) return list;
  WorldVisitNear(*mGenericObject, margin, kinds, [&](EGenericObject& other) {
    if (WorldNameMatches(other, name)) list.Add(GenericObject(&other));
  });
  return list;
}

GenericObject GenericObject::GetNearestObject(float margin, uint32_t kinds) const {
  // Any edge distance is beyond minus infinity.
  return GetNearestObjectBeyond(margin, -INFINITY, kinds);
}

GenericObject GenericObject::GetNearestObjectBeyond(float margin, float minimum, uint32_t kinds) const {
  if (!IsValid()) return GenericObject();
  // Null doubles as "nothing found yet", so the starting value of best is never compared.
  EGenericObject* nearest = nullptr;
  float best = 0.0f;
  WorldVisitNear(*mGenericObject, margin, kinds, [&](EGenericObject& other) {
    // Distance is measured between edges in the plane, so a large object can be nearer than a
    // small one whose centre is closer, and height plays no part.
    const float distance = mGenericObject->GetEdgeDistance2D(other);
    // Strictly nearer replaces: of equal distances the first found stays.
    if (distance > minimum && (nearest == nullptr || distance < best)) {
      nearest = &other;
      best = distance;
    }
  });
  return nearest != nullptr ? GenericObject(nearest) : GenericObject();
}

// ---------------------------------------------------------------------------------------------
// Contamination

void GenericObject::SetContaminationSource(int kind, float radius) {
  if (!IsValid()) return;
  // The object's player index stays as it is.
  mGenericObject->mContaminationKind = kind;
  // Only stores the values on the object; nobody is contaminated by this call itself, unlike
  // ContaminateNearby, which acts at once.
  mGenericObject->mContaminationRadius = radius;
  mGenericObject->mContaminating = true;
}

// Kind and radius stay stored; only the flag is taken back.
void GenericObject::ClearContaminationSource() {
  if (IsValid()) mGenericObject->mContaminating = false;
}

void GenericObject::ContaminateNearby(int kind, float radius) {
  if (!IsValid()) return;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  // A copy of the position, so all persons are measured against the same point even if the object
  // moves during the loop.
  const eng::Vec3 centre = mGenericObject->mPosition;
  SceneGrid& grid = scene->mGrid;
  if (!grid.FindObjects(centre.x, centre.y, centre.z, radius, AK_PERSON)) return;
  // Same rule as in WorldVisitNear: raised while the grid's own list is read and lowered after the
  // loop, which is why the body uses continue and not return.
  grid.mResultsInUse = true;
  for (Actor* found : grid.GetResults()) {
    EGenericObject* person = AsGameObject(found);
    if (person == nullptr || person->GetKind() != AK_PERSON) continue;
    const eng::Vec3 d = person->mPosition - centre;
    // The grid result is narrowed to a true sphere, edge included. With radius 5 an offset of (3,
    // 4, 0) is hit at exactly 5, while (3, 4, 1) lies at about 5.1 and is not. The handle's own
    // object is not excluded, so a person can be affected by its own call.
    if (std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) <= radius) person->TryContaminate(kind, -1);
  }
  grid.mResultsInUse = false;
}
