/*
 * Builds a scene object from an optional prototype and keeps its visibility, shader techniques,
 * player commands, selection ring, highlight and extinguishing bar in step with its state. Other
 * objects are mostly held by id and looked up through the scene when needed, so each lookup allows
 * for an object that is gone. Flag changes pass through StoreFlags to OnFlagsChanged, which turns
 * the hidden flag into an entity mask and a trace accuracy. Command modes come in pairs:
 * DisableOtherCommands records what it switches off and CancelCommandModes switches it on again.
 * The closing part gives neutral default answers for the operations of more special kinds.
 */
#include "game/objects/child_part.h"
#include "game/objects/generic_object.h"
#include "game/objects/generic_object_markers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/cvar.h"
#include "engine/overlay/texture_loader.h"
#include "engine/profiling.h"
#include "engine/render/mesh_objects.h"
#include "engine/render/model_entity.h"
#include "engine/render/technique.h"
#include "game/actors/screen_mask.h"
#include "game/commands/command.h"
#include "game/objects/prototype.h"
#include "game/objects/selection_highlight.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_annotations.h"
#include "game/scene/scene_seams.h"
#include "physics/physics_entity.h"

namespace {

// The named profiling elements of the object's update, registered the first time an object is
// made.
void RegisterProfilingElements() {
  // The flag lives as long as the process, so the names are registered once however many objects
  // are constructed.
  static bool registered = false;
  if (registered) return;
  registered = true;
  for (const char* name : {"Placement", "GenObjUpdate_PhysX", "GenObjUpdate_Placement", "GenObjUpdate_Sounds",
                           "GenObjUpdatePhysXActor_UpdateObject", "GenObjUpdatePhysXActor_UpdateActors"})
    eng::GetProfiler().AddElement(name);
}

bool SameNameNoCase(const char* a, const char* b) { return BLAnsiCompareNoCase(a, b) == 0; }

bool SameWideNameNoCase(const BLWString& a, const BLWString& b) {
  return BLWideCompareNoCase(a.GetText(), b.GetText()) == 0;
}

// The visible-mask bits of the engine entity: the main view and the sun's shadows.
constexpr uint32_t kEntityViewBit = eng::kVisibleInMainView;
// OnFlagsChanged, Show and UpdateShadowCasting set this bit by the prototype's mCastShadow; an
// object without a prototype gets no shadow bit from them.
constexpr uint32_t kEntityShadowBit = eng::kVisibleInShadows;

// Colours of the selection ring.
constexpr float kOwnRing[4] = {0.5f, 0.9f, 0.9f, 0.8f};
// Shown for the active player's own controllable units in a multiplayer session while they are not
// selected. SetRingColour truncates it to the bytes 255, 102, 76, 76.
constexpr float kOtherRing[4] = {1.0f, 0.4f, 0.3f, 0.3f};

// The "e_extinguish_bars" switch (on when the program has none).
bool ExtinguishBarsOn() {
  // Neither the manager nor the variable has to exist: if one is missing the answer is true, so
  // the bars can be turned off by an existing variable alone.
  BLCVarManager* manager = BLCVarManager::GetInstance();
  const BLCVar* bars = manager != nullptr ? manager->Find("e_extinguish_bars") : nullptr;
  return bars == nullptr || bars->GetBool();
}

}  // namespace

// True while a session runs outside the editor. Show uses it before undoing the parking of a
// hidden object, and UpdateHighlight before drawing on the screen.
bool EGenericObject::InGame() { return GetSceneGameSession().Exists() && !GetSceneEditor().Exists(); }

// ------------------------------------------------------------------------------------------
// Construction and destruction
// ------------------------------------------------------------------------------------------

EGenericObject::EGenericObject(uint32_t kind, Prototype* prototype, uint8_t createFlag) : Actor(kind) {
  mCreateFlag = createFlag;
  // The prototype is kept as a plain pointer and read again long after construction (shadow
  // casting, reference points, sync state), so it must outlive the object. It may be null, and the
  // methods here test for that.
  mPrototype = prototype;
  NoteLightBindingChanged();
  if (prototype != nullptr) {
    mPlacement = prototype->mPlacement;
    mTerrainClass = prototype->mTerrainClass;
    mFlags = prototype->mFlags;
    mCollision = prototype->mCollision;
    mPhysicsFlag = prototype->mPhysicsObject.enabled;
    mPhysicsDriven = !prototype->mPhysicsObject.isStatic;
    mTechniqueName = prototype->mSpecialShader;
    // Commands start enabled. A name the registry does not know is reported on the console and
    // skipped, so the object is still built.
    for (const BLString& name : prototype->mCommands) AddCommand(name.GetText(), true);
    // The lights as the prototype defines them.
    RebuildLights();
  } else {
    // Without a prototype the object has the physics flag set but is not driven by physics, as if
    // it had a static physics object.
    mPhysicsFlag = true;
    mPhysicsDriven = false;
  }
  mObjectState = 1;
  UpdateDefaultKindMarks();
  RegisterProfilingElements();
}

// Shares the full constructor with a null prototype, so both ways of construction end in the same
// state and the same marks.
EGenericObject::EGenericObject(uint32_t kind, uint8_t createFlag) : EGenericObject(kind, nullptr, createFlag) {}

// Links to other objects are cut first, while they can still be found by id; then the parts,
// lights, sounds, entities and screen masks are released. The scene may already be gone, so each
// step that uses it tests the pointer, while the object's own resources are freed in either case.
EGenericObject::~EGenericObject() {
  EScene* scene = EScene::Get();
  // Detached from what it hangs on, and what hangs on it let go.
  if (scene != nullptr) {
    // Both directions of the attachment are undone: the holder forgets this id, and each attached
    // object gets mAttachedToID 0, which counts as not attached. Otherwise they would keep the id
    // of a deleted object.
    if (mAttachedToID > 0) {
      if (EGenericObject* holder = scene->FindGenericObject(mAttachedToID)) holder->mAttachedObjects.remove(GetId());
    }
    for (int32_t id : mAttachedObjects)
      if (EGenericObject* attached = scene->FindGenericObject(id)) attached->mAttachedToID = 0;
  }
  mAttachedObjects.clear();
  // The engine entities go with the object: a deleted object must not stay drawn.
  for (auto* node = mChildren.First(); node != nullptr; node = mChildren.Next(node)) {
    // The entity is removed while the child still exists, since the call takes the child itself.
    // The table is cleared after the loop because the loop still needs its nodes to step on.
    RemoveChildEntity(*node->mValue);
    delete node->mValue;
  }
  mChildren.Clear();
  mLightChanges.clear();
  DestroyLights();
  LeaveTrafficLightGroup();
  if (mSelectionMask != 0 && scene != nullptr) scene->DeselectForAllPlayers(this);
  GetSceneHud().OnObjectDestroyed(this);
  // The sounds registered with the object (a siren, a motor loop) end with it rather than play
  // on where it was.
  StopAttachedSounds();
  mDroneTechnique.reset();
  // The two ring objects go before the mesh they were built on, the reverse of the order in
  // CreateSelectionRing.
  mRingObjects[0].reset();
  mRingObjects[1].reset();
  mRingMesh.reset();
  RemoveObjectEntity();
  ReleaseOwnPhysicsEntity();
  RemoveShadowEntity();
  if (scene != nullptr) {
    // Objects owned by this one are set back to -1, the value for no owner house, so that they do
    // not name a house that has gone.
    for (int32_t id : mOwnedObjectIDs)
      if (EGenericObject* owned = scene->FindGenericObject(id)) owned->mOwnerHouseID = -1;
  }
  delete mSelectionHighlight;
  mSelectionHighlight = nullptr;
  delete mBarFill;
  delete mBarFrame;
  delete mProgressFill;
  delete mProgressBack;
  // All four pointers are emptied together after the deletes, so nothing called later in the
  // destruction could use or delete a mask twice.
  mBarFill = mBarFrame = mProgressFill = mProgressBack = nullptr;
}

void EGenericObject::UpdateDefaultKindMarks() {
  // Without a prototype the marks keep the values they had; they are not reset to false.
  if (mPrototype == nullptr) return;
  const BLString name = mPrototype->mName.ToNarrow();
  const char* text = name.GetText() != nullptr ? name.GetText() : "";
  const BLString& firstClass = mPrototype->mStateTerrainClasses[0].GetName();
  const char* classText = firstClass.GetText() != nullptr ? firstClass.GetText() : "";
  // The class decides, with one exception by name: "Barrier Tape 2" is never a road block even if
  // its first terrain class says so. It gets its own mark further down instead.
  mIsRoadBlock = SameNameNoCase(classText, "Road Block") && !SameNameNoCase(text, "Barrier Tape 2");
  mIsJumpPad = SameNameNoCase(text, "Jump Pad 02");
  // A prefix test without regard to case: "hydrant 03" is marked because its first seven
  // characters match, "Old Hydrant" is not. The length test spares names too short to match.
  mIsHydrant = std::strlen(text) >= 7 && BLAnsiCompareNoCase(BLString(text).Left(7).GetText(), "Hydrant") == 0;
  const char* file = mPrototype->GetFileName().GetText();
  // This mark goes by the prototype's file, not its name, so renaming the prototype keeps it while
  // moving the file loses it.
  mIsAreaLight = file != nullptr && SameNameNoCase(file, "mod:Prototypes/Objects/Dummy/arealight.zqp");
  mIsBarrierTape = SameNameNoCase(text, "Barrier Tape 2");
}

// ------------------------------------------------------------------------------------------
// Slots with base behaviour
// ------------------------------------------------------------------------------------------

bool EGenericObject::LoadModelW(const char16_t* name) {
  // A null name is passed on as null, so LoadModel alone decides what that means. Other names are
  // narrowed and cut to 1024 characters before they reach it.
  if (name == nullptr) return LoadModel(nullptr);
  BLString narrow = BLWString(name).ToNarrow();
  if (narrow.GetLength() > 1024) narrow = narrow.Left(1024);
  return LoadModel(narrow.GetText());
}

void EGenericObject::HideModel() {
  // Freezing makes RebuildTechniques return at once, so later changes of highlight or darkening do
  // not rebuild techniques for a model that is not drawn. Calls that go straight to
  // GetShaderTechnique are not held back by it.
  mTechniquesFrozen = true;
  SetEntityVisibleMask(0);
}

void EGenericObject::SetBounds(const eng::Vec4& centre, float radius, float radius2D, float extra) {
  (void)extra;
  mBoundsCentre = centre;
  mBoundsRadius = radius;
  mBoundsRadius2D = radius2D;
}

// The first reference point with the id is turned by the object's rotation and moved by its
// position. An unrotated object at (100, 50, 0) with a point at (10, 0, 5) gives (110, 50, 5, 1).
// Without a prototype or a matching id the answer is the world origin, not the object's position.
eng::Vec4 EGenericObject::GetPrototypePoint(int32_t id) const {
  if (mPrototype != nullptr) {
    for (const PrototypeReferencePoint& point : mPrototype->mReferencePoints) {
      if (point.mId != id) continue;
      const eng::Vec3 world = mRotation * point.mPosition + mPosition;
      return {world.x, world.y, world.z, 1.0f};
    }
  }
  return {0.0f, 0.0f, 0.0f, 1.0f};
}

bool EGenericObject::TickActions() {
  // The object hides itself in the same tick in which its action list reports that it is done; the
  // result tells the caller that this happened.
  if (mActionList.Update() != AR_DONE) return false;
  Hide();
  return true;
}

bool EGenericObject::IsWaiting() const { return IsCurrentAction("EActionWait"); }

// Compares the class name of the action now running, without regard to case. An empty list or a
// null name answers false.
bool EGenericObject::IsCurrentAction(const char* className) const {
  const EAction* current = mActionList.GetCurrent();
  return current != nullptr && className != nullptr && SameNameNoCase(current->GetName(), className);
}

// The tests run from the strongest reason to the weakest and the first match decides, so their
// order matters: lights are looked at once nothing else demands constant syncing.
NetSyncState EGenericObject::GetObjectSyncState() const {
  // Must stay first: a jump pad is not synced even when its flags, its name or its physics would
  // ask for it below.
  if (mIsJumpPad) return NSS_NONE;
  constexpr uint32_t kMoving = OF_CARRYABLE | OF_BULLDOZABLE | OF_USABLE | OF_TRANSPORTABLE | OF_PULLABLE | OF_CUTABLE |
                               OF_RECOVERABLE | OF_FLOTSAM | OF_FLAG_0;
  if ((mFlags & kMoving) != 0) return NSS_ALWAYS;
  if (mPhysicsDriven || HasFireObjects() || mOwnerHouseID != -1) return NSS_ALWAYS;
  // A name given to the object marks it as worth syncing; the placeholder "unnamed", in any case,
  // counts as no name.
  if (!mName.IsEmpty() && BLWideCompareNoCase(mName.GetText(), u"unnamed") != 0) return NSS_ALWAYS;
  if ((mPrototype != nullptr && !mPrototype->mAnimations.empty()) || mLinkFlag || mPath != nullptr) return NSS_ALWAYS;
  // Lights outside a traffic light group sync always, those of a group member get the idle state.
  // An object with lights but no group (-1) therefore gives NSS_ALWAYS.
  if (!mLights.empty()) return mTrafficLightGroup == -1 ? NSS_ALWAYS : NSS_IDLE;
  return NSS_NONE;
}

// ------------------------------------------------------------------------------------------
// Flags and visibility
// ------------------------------------------------------------------------------------------

void EGenericObject::StoreFlags(uint32_t word) {
  const uint32_t old = mFlags;
  // The new word is stored before the notification, so OnFlagsChanged and whatever it calls
  // already read the new flags, while the old ones are passed along for comparison.
  mFlags = word;
  OnFlagsChanged(word, old);
}

int EGenericObject::ShownTraceAccuracy() const {
  const bool collision = mPrototype != nullptr && mPrototype->mCollision;
  // The condition binds as a whole before the question mark. Accuracy 0 is left for a plain object
  // outside the editor whose prototype is missing or has no collision; everything else gets 7. The
  // collision flag is the prototype's, not the object's own copy.
  return GetSceneEditor().Exists() || mKind != AK_OBJECT || collision ? 7 : 0;
}

void EGenericObject::SetEntityVisibleMask(uint32_t mask) {
  // An entity that is null or not a model entity fails the cast and the call does nothing;
  // GetEntityVisibleMask answers 0 in the same cases.
  if (auto* entity = dynamic_cast<eng::ModelEntity*>(mEntity)) entity->SetVisibleBitmask(mask);
}

uint32_t EGenericObject::GetEntityVisibleMask() const {
  if (const auto* entity = dynamic_cast<const eng::ModelEntity*>(mEntity)) return entity->GetVisibleBitmask();
  return 0;
}

void EGenericObject::OnFlagsChanged(uint32_t newFlags, uint32_t oldFlags) {
  // Counts every notification, including those that leave the hidden flag as it was and return
  // just below.
  ++mFlagNotifications;
  const bool hidden = (newFlags & OF_HIDDEN) != 0;
  // Acts on a change of OF_HIDDEN alone. Other flag changes must not touch the mask, or they would
  // undo visibility set by other means such as HideModel.
  if (hidden == ((oldFlags & OF_HIDDEN) != 0)) return;
  if (hidden) {
    SetEntityVisibleMask(0);
    mTraceAccuracy = 0;
  } else {
    // Adds bits to the present mask instead of replacing it. After hiding the mask is 0, so the
    // object comes back with the main view bit, plus the shadow bit if its prototype casts one.
    // Show, in contrast, sets all bits but the shadow's.
    uint32_t mask = GetEntityVisibleMask() | kEntityViewBit;
    if (mPrototype != nullptr && mPrototype->mCastShadow) mask |= kEntityShadowBit;
    SetEntityVisibleMask(mask);
    mTraceAccuracy = ShownTraceAccuracy();
    if (!mTechniqueName.IsEmpty()) GetShaderTechnique(nullptr);
  }
}

void EGenericObject::ClearBlocked() {
  if (!HasFlag(OF_BLOCKED)) return;
  // The flag is cleared before OnUnblocked runs, so a person reacting to it already sees itself
  // free. Calling again does nothing, because the flag test returns first.
  ClearFlag(OF_BLOCKED);
  if (mKind == AK_PERSON) OnUnblocked();
}

void EGenericObject::Show() {
  // Works on mHidden, which is separate from the OF_HIDDEN flag handled by OnFlagsChanged. An
  // object that is not hidden this way is left alone.
  if (!mHidden) return;
  mHidden = false;
  // The object counts as parked when x is within 0.01 of -kUnplaced and y within 0.01 of
  // kUnplaced. If it was moved elsewhere while hidden, it keeps that new place and the remembered
  // position is not used.
  if (InGame() && std::fabs(mPosition.x - (-kUnplaced)) <= 0.01f && std::fabs(mPosition.y - kUnplaced) <= 0.01f) {
    // Back the way Hide parked it: the children and fire objects come along, not only the model.
    SetTransformNoGrid({mHiddenPosition.x, mHiddenPosition.y, mHiddenPosition.z}, mRotation);
    if (mEntity != nullptr) mEntity->SetPosition(mPosition);
  }
  uint32_t mask = 0xFFFFFFFFu;
  if (mPrototype == nullptr || !mPrototype->mCastShadow) mask &= ~kEntityShadowBit;
  SetEntityVisibleMask(mask);
  // Persons get their own accuracy of 2 here, whereas ShownTraceAccuracy would give them 7 as any
  // kind other than a plain object.
  mTraceAccuracy = mKind == AK_PERSON ? 2 : ShownTraceAccuracy();
  ShowLights();
  if (!mTechniqueName.IsEmpty()) GetShaderTechnique(nullptr);
  // The test keeps an object that stayed in the route finder from being added a second time.
  if (!mInRouteFinder) GetSceneRouteFinder().AddObject(this);
}

// ------------------------------------------------------------------------------------------
// Shader techniques
// ------------------------------------------------------------------------------------------

void EGenericObject::RebuildTechniques() {
  if (mTechniquesFrozen) return;
  ++mTechniqueRebuilds;
  // The call is made for the work done in collecting the techniques; the returned one is dropped.
  GetShaderTechnique(nullptr);
}

// Collects all techniques for the name and hands out the first. Null means that collecting failed
// or found none, so callers have to expect it. A null name is used in this file to refresh the
// object as a whole.
std::shared_ptr<eng::Technique> EGenericObject::GetShaderTechnique(const char* name) {
  std::vector<std::shared_ptr<eng::Technique>> techniques;
  if (!CollectTechniques(techniques, name) || techniques.empty()) return nullptr;
  return techniques.front();
}

void EGenericObject::UpdateShadowCasting() {
  if (mEntity != nullptr && mPrototype != nullptr) {
    uint32_t mask = GetEntityVisibleMask();
    // Changes the shadow bit and leaves the other bits as they are, so the main view is not
    // affected. The techniques are rebuilt afterwards even if there is no entity or prototype.
    mask = mPrototype->mCastShadow ? (mask | kEntityShadowBit) : (mask & ~kEntityShadowBit);
    SetEntityVisibleMask(mask);
  }
  RebuildTechniques();
}

void EGenericObject::SetTechniqueName(const BLString& name) {
  mTechniqueName = name;
  RebuildTechniques();
}

void EGenericObject::SetMouseOver(bool on) {
  // The mouse state may be reported again and again, so the rebuild is made for a real change
  // only. While the techniques are frozen the new state is still stored.
  const bool changed = mMouseOver != on;
  mMouseOver = on;
  if (changed && !mTechniquesFrozen) RebuildTechniques();
}

void EGenericObject::SetTutorialHighlight(bool on) {
  const bool changed = mTutorialHighlight != on;
  mTutorialHighlight = on;
  if (changed && !mTechniquesFrozen) RebuildTechniques();
}

void EGenericObject::SetDroneHighlight(bool on) {
  mDroneHighlight = on;
  // The cached drone technique is dropped on every call, even if the state stays the same, so the
  // rebuild cannot pick up an old one.
  mDroneTechnique.reset();
  RebuildTechniques();
}

void EGenericObject::SetDarken(float value) {
  // Stores four fifths of the value given: 0.5 becomes 0.4 and 1 becomes 0.8, so an input up to 1
  // never darkens fully.
  mDarken = value * 0.8f;
  RebuildTechniques();
}

// ------------------------------------------------------------------------------------------
// Small operations
// ------------------------------------------------------------------------------------------

bool EGenericObject::IsPlaceFreeOfUnits(const eng::Vec3& position, const eng::Mat3& rotation) const {
  // Asks the route finder what the object would touch at the given place and then looks for units
  // that count as obstacles. Scenery, other kinds and physics-driven units do not block the place.
  std::vector<EGenericObject*> hits;
  GetSceneRouteFinder().CollectCollisions(this, position, rotation, hits);
  const SceneGameSession& session = GetSceneGameSession();
  for (EGenericObject* other : hits) {
    if (other == nullptr || other == this) continue;
    if (other->GetKind() != AK_VEHICLE && other->GetKind() != AK_PERSON) continue;
    if (other->mPhysicsDriven) continue;
    if (other->IsControllable()) {
      // In single player every controllable unit blocks. In multiplayer the active player's units
      // do; another player's unit standing still does not, but it blocks through the next test
      // while it moves along a path.
      if (!session.IsMultiplayerSession() || other->GetPlayer() == session.GetActivePlayer()) return false;
    }
    if (other->IsFollowingPath()) return false;
  }
  return true;
}

void EGenericObject::SwitchTrafficLightGroup(bool on, bool usable) {
  EScene* scene = EScene::Get();
  // A group of -1 means that the object belongs to no crossing. Otherwise the call acts on all
  // members of the group, not just on this object.
  if (scene == nullptr || mTrafficLightGroup == -1) return;
  TrafficLightGroup* group = scene->mTrafficLightGroups.FindValue(mTrafficLightGroup);
  if (group == nullptr) return;
  for (auto* node = group->mPhases.First(); node != nullptr; node = group->mPhases.Next(node)) {
    EGenericObject* member = node->mValue;
    if (member == nullptr) continue;
    // On: the crossing's lights blink; off: all red until the first phase gets green below.
    if (on) {
      member->SwitchTrafficBlinking();
    } else {
      member->SwitchTrafficRed();
    }
    // The parameter tells whether OF_USABLE is changed along with the lights: set when switching
    // on, cleared when switching off. With false the members keep the flag they have.
    if (usable) {
      if (on)
        member->SetFlag(OF_USABLE);
      else
        member->ClearFlag(OF_USABLE);
    }
  }
  if (!on) {
    // Runs after the loop because the loop sets every member to red; done earlier, the green of
    // phase 1 would be overwritten. The group is then marked as changed and starts from phase 1,
    // even if no object holds that phase.
    if (auto* first = group->mPhases.Find(1); first != nullptr && first->mValue != nullptr) first->mValue->SwitchTrafficGreen();
    group->mActivePhase = 1;
    group->mChanged = true;
  }
}

namespace {
// The observer type of a radioactive cloud's source and the share of health its victims keep.
constexpr int32_t kRadioactiveCloudObserverType = 27;
// With a maximum of 100, a victim at 90 drops to 75, while one at 50 stays at 50.
constexpr float kRadioactiveHealthShare = 0.75f;
}  // namespace

void EGenericObject::ContaminateNearbyPersons() {
  if (!mContaminating) return;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  // A source inside a container spreads only if that container is a person. A container that
  // cannot be found, or one of another kind, keeps the contamination in.
  if (mContainerID != -1) {
    const EGenericObject* container = scene->FindGenericObject(mContainerID);
    if (container == nullptr || container->GetKind() != AK_PERSON) return;
  }
  const float radius = mContaminationRadius;
  std::vector<EGenericObject*> nearby;
  // The square is a quick first choice that ignores height; the exact distance is tested further
  // down.
  GetSceneRouteFinder().CollectObjectsInSquare(mPosition.x - radius, mPosition.y - radius, mPosition.x + radius,
                                               mPosition.y + radius, nearby);
  for (EGenericObject* person : nearby) {
    if (person == this || person->GetKind() != AK_PERSON || !person->CanBeContaminated()) continue;
    // Both must have the same owner house: either in the same one or, with -1 on both sides, in
    // none. Walls thus stop the spread even within the radius.
    if (person->mOwnerHouseID != mOwnerHouseID) continue;
    const float dx = person->mPosition.x - mPosition.x;
    const float dy = person->mPosition.y - mPosition.y;
    const float dz = person->mPosition.z - mPosition.z;
    // Squared distances in all three axes cut the square's corners and other heights. With a
    // radius of 100, a person 80 away in both x and y lies in the square but is skipped, as 12800
    // exceeds 10000.
    if (dx * dx + dy * dy + dz * dz > radius * radius) continue;
    // The person may refuse, and then neither the health limit nor the origin below is applied.
    if (!person->TryContaminate(mContaminationKind, mContaminationOrigin)) continue;
    // The source of a radioactive cloud carries its observer's type while the cloud's incident
    // runs (the incident removes the observer at its end): whom it contaminates keeps at most
    // three quarters of its health.
    if (auto* victim = dynamic_cast<EPerson*>(person); victim != nullptr && mObserverType == kRadioactiveCloudObserverType) {
      victim->mHealth = std::min(victim->mHealth, kRadioactiveHealthShare * victim->mMaxHealth);
    }
    // A contaminated person passes on the origin of its own contamination, so a chain of victims
    // leads back to the first source. An origin the victim already has is kept.
    if (mKind == AK_PERSON && mContaminationOrigin != -1 && person->mContaminationOrigin == -1)
      person->mContaminationOrigin = mContaminationOrigin;
  }
}

// ------------------------------------------------------------------------------------------
// Selection and ownership
// ------------------------------------------------------------------------------------------

namespace {
int ActivePlayerBit() {
  const SceneGameSession& session = GetSceneGameSession();
  // The result lies between 0 and 31, so the shift by it is always defined. Without a session bit
  // 0 is used, which lets selection work there too.
  return session.Exists() ? (session.GetActivePlayer() & 31) : 0;
}
}  // namespace

// Each player has one bit of the mask, so several can select the same object at once. Numbers wrap
// at 32: player 33 would share bit 1 with player 1.
void EGenericObject::SelectForPlayer(int player) { mSelectionMask |= 1u << (static_cast<unsigned>(player) & 31u); }

void EGenericObject::Select() { mSelectionMask |= 1u << ActivePlayerBit(); }

bool EGenericObject::IsSelected() const { return (mSelectionMask & (1u << ActivePlayerBit())) != 0; }

bool EGenericObject::IsLocalPlayerUnit() const {
  if (!mControllable) return false;
  const SceneGameSession& session = GetSceneGameSession();
  // Outside a multiplayer session there is one player, so every controllable unit counts as local.
  if (!session.Exists() || !session.IsMultiplayerSession()) return true;
  return mPlayerIndex == session.GetActivePlayer();
}

void EGenericObject::SetControllable(bool on, bool keepRing) {
  // Set before the early return, so a unit that is already uncontrollable can still gain or lose
  // its ring. UpdateSelectionRing accepts either of the two marks; switching control on clears
  // this one.
  mControllable2 = on ? false : keepRing;
  if (mControllable == on) return;
  mControllable = on;
  // Every command follows the new state, so one that had been disabled singly is enabled again
  // when control is given back.
  for (auto* node = mCommands.First(); node != nullptr; node = mCommands.Next(node))
    for (CommandEntry& entry : node->mValue) entry.mEnabled = on;
  mCommandFlagsChanged = true;
}

// ------------------------------------------------------------------------------------------
// Commands
// ------------------------------------------------------------------------------------------

namespace {
bool EntryNamed(const CommandEntry& entry, const char* name) {
  // Command names are compared without regard to case here, unlike in DisableOtherCommands and
  // CancelCommandModes. An entry without a command or a null name matches nothing.
  return entry.mCommand != nullptr && name != nullptr && SameNameNoCase(entry.mCommand->GetName().GetText(), name);
}
}  // namespace

bool EGenericObject::HasCommand(const char* name) const {
  // The table maps a command group to its list of entries, so finding a command by name means
  // walking all groups.
  for (auto* node = mCommands.First(); node != nullptr; node = mCommands.Next(node))
    for (const CommandEntry& entry : node->mValue)
      if (EntryNamed(entry, name)) return true;
  return false;
}

bool EGenericObject::HasCommandObject(const ECommand* command) const {
  for (auto* node = mCommands.First(); node != nullptr; node = mCommands.Next(node))
    for (const CommandEntry& entry : node->mValue)
      if (entry.mCommand == command) return true;
  return false;
}

// False means either that the command is disabled or that the object does not have it; HasCommand
// tells the two apart.
bool EGenericObject::IsCommandEnabled(const char* name) const {
  for (auto* node = mCommands.First(); node != nullptr; node = mCommands.Next(node))
    for (const CommandEntry& entry : node->mValue)
      if (EntryNamed(entry, name)) return entry.mEnabled;
  return false;
}

bool EGenericObject::IsCommandObjectEnabled(const ECommand* command) const {
  for (auto* node = mCommands.First(); node != nullptr; node = mCommands.Next(node))
    for (const CommandEntry& entry : node->mValue)
      if (entry.mCommand == command) return entry.mEnabled;
  return false;
}

void EGenericObject::EnableCommand(const char* name, bool on) {
  for (auto* node = mCommands.First(); node != nullptr; node = mCommands.Next(node)) {
    for (CommandEntry& entry : node->mValue) {
      if (!EntryNamed(entry, name)) continue;
      // The change mark is set for a real change only, so enabling an enabled command causes no
      // update. An unknown name is ignored without a message.
      if (entry.mEnabled != on) {
        entry.mEnabled = on;
        mCommandFlagsChanged = true;
      }
      // Stopping at the first match is enough, since AddCommand refuses a name that the object
      // already has in any group.
      return;
    }
  }
}

void EGenericObject::DisableAllCommands() {
  for (auto* node = mCommands.First(); node != nullptr; node = mCommands.Next(node))
    for (CommandEntry& entry : node->mValue) entry.mEnabled = false;
  mCommandFlagsChanged = true;
}

void EGenericObject::AddCommand(const char* name, bool enabled) {
  ECommand* command = ECommandRegistry::Find(name);
  if (command == nullptr) {
    BLConsolePrintf("?Tried to assign unknown command '%s' to object %s", name != nullptr ? name : "",
                    GetName().GetText() != nullptr ? GetName().GetText() : "");
    return;
  }
  // Tests the name of the command found, not the text passed in. A command that is already there
  // keeps its enabled state, whatever the parameter says.
  if (HasCommand(command->GetName().GetText())) return;
  const int32_t group = command->GetGroup();
  std::vector<CommandEntry>* list = mCommands.FindValue(group);
  // A group gets its list with its first command, and RemoveCommand takes the list away with its
  // last one, so these two leave no empty group.
  if (list == nullptr) list = &mCommands.Insert(group, {})->mValue;
  list->push_back({command, enabled});
  mCommandsChanged = true;
}

void EGenericObject::RemoveCommand(const char* name) {
  for (auto* node = mCommands.First(); node != nullptr; node = mCommands.Next(node)) {
    std::vector<CommandEntry>& list = node->mValue;
    for (auto entry = list.begin(); entry != list.end(); ++entry) {
      if (!EntryNamed(*entry, name)) continue;
      list.erase(entry);
      // Inside an iteration of the table the map only marks the node; it is freed later.
      if (list.empty()) mCommands.RemoveNode(node);
      // Two marks are kept apart: this one for commands gained or lost, mCommandFlagsChanged for
      // entries that were enabled or disabled.
      mCommandsChanged = true;
      // Leaving at once is needed: the erase has made the iterator invalid, and the node itself
      // may have been removed.
      return;
    }
  }
  const BLString& objectName = GetName();
  BLConsolePrintf("?Tried to remove unassigned command '%s' from object %s", name != nullptr ? name : "",
                  objectName.GetText() != nullptr ? objectName.GetText() : "");
}

void EGenericObject::RemoveAllCommands() {
  mCommands.Clear();
  mCommandsChanged = true;
}

void EGenericObject::DisableOtherCommands(const char* first, const char* second, const char* third) {
  // Null names become empty strings so that they can be compared. A command without a name then
  // matches an unused place and stays enabled.
  const char* keep[3] = {first != nullptr ? first : "", second != nullptr ? second : "", third != nullptr ? third : ""};
  for (auto* node = mCommands.First(); node != nullptr; node = mCommands.Next(node)) {
    for (CommandEntry& entry : node->mValue) {
      // Commands that are already off are passed over and not recorded. With A and B on, C off and
      // A kept, B alone is recorded, so CancelCommandModes later enables B and leaves C off.
      if (entry.mCommand == nullptr || !entry.mEnabled) continue;
      const char* commandName = entry.mCommand->GetName().GetText();
      if (commandName == nullptr) commandName = "";
      if (std::strcmp(commandName, keep[0]) == 0 || std::strcmp(commandName, keep[1]) == 0 ||
          std::strcmp(commandName, keep[2]) == 0)
        continue;
      entry.mEnabled = false;
      mCommandFlagsChanged = true;
      // The name is stored rather than the entry, so the record stays usable if the command lists
      // change before it is restored.
      mDisabledCommands.push_back(entry.mCommand->GetName());
    }
  }
  GetSceneHud().RebuildCommandPanel();
}

void EGenericObject::CancelCommandModes(bool force) {
  if (!force) {
    // The three lasting modes outlive deselection and the picking pushes: equipment placed
    // (PickUp on, MoveTo off), catching (UncatchPerson on, CatchPerson off) and drone out
    // (CallDrone on, SendDrone off), each only for a unit that owns the mode's command.
    struct LastingMode {
      const char* owner;
      const char* enabled;
      const char* disabled;
    };
    static constexpr LastingMode kLastingModes[] = {
        {"PickUseRoadblockPosition", "PickUp", "MoveTo"},
        {"GetMegaphone", "UncatchPerson", "CatchPerson"},
        {"SendDrone", "CallDrone", "SendDrone"},
    };
    // If a lasting mode is active, the whole call ends here: no placement is cancelled and the
    // recorded commands stay disabled. The command flags themselves show the mode. A unit owning
    // "SendDrone" with "CallDrone" on and "SendDrone" off has its drone out. Forcing skips this
    // test.
    for (const LastingMode& mode : kLastingModes)
      if (HasCommand(mode.owner) && IsCommandEnabled(mode.enabled) && !IsCommandEnabled(mode.disabled)) return;
  }
  for (auto* node = mCommands.First(); node != nullptr; node = mCommands.Next(node)) {
    for (CommandEntry& entry : node->mValue) {
      if (entry.mCommand == nullptr) continue;
      const char* commandName = entry.mCommand->GetName().GetText();
      if (commandName == nullptr) continue;
      if (std::strcmp(commandName, "PickUseRoadblockPosition") == 0 || std::strcmp(commandName, "PickHaltPosition") == 0)
        entry.mCommand->CancelPlacement();
    }
  }
  // Restores the commands in the order they were disabled and leaves the record empty, so a second
  // call restores nothing. A command removed in the meantime is not found by EnableCommand and is
  // simply dropped from the record.
  while (!mDisabledCommands.empty()) {
    const BLString name = mDisabledCommands.front();
    EnableCommand(name.GetText(), true);
    mDisabledCommands.erase(mDisabledCommands.begin());
  }
}

// Returns copies of the entries in the table's group order; changing them does not change the
// object. The command pointers in them are the shared ones.
std::vector<CommandEntry> EGenericObject::GetCommandEntries() const {
  std::vector<CommandEntry> entries;
  for (auto* node = mCommands.First(); node != nullptr; node = mCommands.Next(node))
    entries.insert(entries.end(), node->mValue.begin(), node->mValue.end());
  return entries;
}

// ------------------------------------------------------------------------------------------
// Links
// ------------------------------------------------------------------------------------------

namespace {
// Walks the scene's objects and returns the first whose name matches without regard to case. With
// duplicate names the order of the table decides, and each call costs a full search if nothing
// matches.
EGenericObject* FindObjectNamed(const BLWString& name) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return nullptr;
  for (auto* node = scene->mGenericObjects.First(); node != nullptr; node = scene->mGenericObjects.Next(node)) {
    auto* object = dynamic_cast<EGenericObject*>(node->mValue);
    if (object != nullptr && SameWideNameNoCase(object->GetWideName(), name)) return object;
  }
  return nullptr;
}
}  // namespace

EGenericObject* EGenericObject::FindLinkedObject() const {
  // An empty name must be stopped here, since the search would otherwise match it with the first
  // unnamed object. A disabled link answers null as if it had no target.
  if (mLinkName.IsEmpty() || !mLinkEnabled) return nullptr;
  return FindObjectNamed(mLinkName);
}

EGenericObject* EGenericObject::FindSecondLinkedObject() const {
  if (mLinkName2.IsEmpty() || !mLinkEnabled2) return nullptr;
  return FindObjectNamed(mLinkName2);
}

// ------------------------------------------------------------------------------------------
// Selection ring
// ------------------------------------------------------------------------------------------

void EGenericObject::CreateSelectionRing() {
  // An existing mesh ends the call, so it can be repeated without building a second ring. Without
  // a session no ring is made.
  if (mRingMesh != nullptr || !GetSceneGameSession().Exists()) return;
  std::shared_ptr<eng::VertexMeshBuffer> mesh = MakeQuadMesh("<SelectionRing>");
  if (mesh == nullptr) return;
  const float h = mKind == AK_PERSON ? kPersonRingHalfSize : kRingHalfSize;
  // A flat square around the origin with side 2h. The colour bytes start at zero and are filled in
  // by SetRingColour below.
  const RingVertex corners[4] = {
      {-h, -h, 0.0f, 1.0f, 1.0f, 0, 0, 0, 0},
      {h, -h, 0.0f, 0.0f, 1.0f, 0, 0, 0, 0},
      {-h, h, 0.0f, 1.0f, 0.0f, 0, 0, 0, 0},
      {h, h, 0.0f, 0.0f, 0.0f, 0, 0, 0, 0},
  };
  WriteQuad(*mesh, corners);
  mesh->SetChannelTexture(0, eng::LoadTexture2D(kRingTexture));
  int width = 0;
  int height = 0;
  GetHighlightView().GetScreenSize(width, height);
  char parameters[64];
  // The effect receives the screen size as text, for example "gScreenResolution=1920,1080;" for a
  // screen of that size. It is read once, when the ring is created.
  std::snprintf(parameters, sizeof(parameters), "gScreenResolution=%d,%d;", width, height);
  mesh->SetDefaultTechnique(eng::Techniques().CreateTechnique(kRingEffect, parameters));
  // Must be stored before SetRingColour, which returns without a mesh, and before the ring objects
  // that are built on it.
  mRingMesh = mesh;
  SetRingColour(kOwnRing[0], kOwnRing[1], kOwnRing[2], kOwnRing[3]);
  for (auto& ring : mRingObjects) {
    ring = std::make_unique<eng::MeshBufferObject>(mRingMesh, mPosition);
    ring->SetOrder(kRingRenderOrder, 0);
    // Both objects start invisible; UpdateSelectionRing places and turns them before it shows
    // them.
    ring->SetVisibleBitmask(0);
  }
}

void EGenericObject::SetRingColour(float r, float g, float b, float a) {
  if (mRingMesh == nullptr) return;
  uint8_t* bytes = mRingMesh->LockVertices();
  if (bytes == nullptr) return;
  auto* vertices = reinterpret_cast<RingVertex*>(bytes);
  // Each component is scaled to a byte and cut off, so 0.5 becomes 127 and 0.9 becomes 229.
  // Components must lie between 0 and 1, as the conversion of larger or negative results is not
  // defined. Both ring objects use this mesh, so one write colours both.
  for (int i = 0; i < kRingVertexCount; ++i) {
    vertices[i].b = static_cast<uint8_t>(b * 255.0f);
    vertices[i].g = static_cast<uint8_t>(g * 255.0f);
    vertices[i].r = static_cast<uint8_t>(r * 255.0f);
    vertices[i].a = static_cast<uint8_t>(a * 255.0f);
  }
  mRingMesh->UnlockVertices();
}

void EGenericObject::PlaceSelectionRing(const eng::Vec3& position) {
  const eng::Vec3 lifted{position.x, position.y, position.z + kRingLift};
  for (auto& ring : mRingObjects)
    if (ring != nullptr) ring->SetPosition(lifted);
}

void EGenericObject::HideRing() {
  for (auto& ring : mRingObjects)
    if (ring != nullptr) ring->SetVisibleBitmask(0);
}

void EGenericObject::UpdateSelectionRing() {
  if (!HasSelectionRing()) return;
  const SceneGameSession& session = GetSceneGameSession();
  if (session.IsCutSceneCamera()) {
    HideRing();
    return;
  }
  const bool multiplayer = session.Exists() && session.IsMultiplayerSession();
  // In single player every unit counts as owned; in multiplayer the player index has to match.
  const bool owned = !multiplayer || mPlayerIndex == session.GetActivePlayer();
  if (IsSelected() && owned && (mControllable || mControllable2)) {
    const int32_t state = IsIdle() ? 0 : 1;
    // The vertices are written again only when the state differs from the last one. States 0 and
    // 1, idle and busy, use the same colour; coming back from state 2 is what makes the rewrite
    // visible.
    if (state != mRingColour) {
      mRingColour = state;
      SetRingColour(kOwnRing[0], kOwnRing[1], kOwnRing[2], kOwnRing[3]);
    }
  } else if (IsLocalPlayerUnit() && multiplayer && mPlayerIndex == session.GetActivePlayer()) {
    // Reached by the active player's own controllable unit that is not selected, so in multiplayer
    // the player can pick out their units among the others.
    mRingColour = 2;
    SetRingColour(kOtherRing[0], kOtherRing[1], kOtherRing[2], kOtherRing[3]);
  } else {
    HideRing();
    return;
  }
  PlaceSelectionRing(mPosition);
  const float seconds = GetSceneApplication().GetTickCount() / 1000.0f;
  // The angle comes from the clock and not from a step per frame, so the ring turns equally fast
  // at any frame rate: 2500 ticks count as 2.5 seconds. The remainder keeps it below 360 degrees.
  mRingYaw = std::fmod(seconds * kRingDegreesPerSecond, 360.0f);
  const eng::Mat3 turn = eng::EulerToMatrix(eng::Vec3{mRingYaw, 0.0f, 0.0f});
  for (auto& ring : mRingObjects) {
    ring->SetRotation(turn);
    // The mask is set after position and rotation, so a ring coming back is not shown at its old
    // place.
    if (ring->GetVisibleBitmask() == 0) ring->SetVisibleBitmask(0xFFFFFFFFu);
  }
}

// ------------------------------------------------------------------------------------------
// Target highlight
// ------------------------------------------------------------------------------------------

void EGenericObject::SetHighlight(int32_t type) {
  mHighlightState = type;
  if (mSelectionHighlight == nullptr) mSelectionHighlight = new ESelectionHighlight();
  mSelectionHighlight->mActive = true;
  // Type -1 selects the default icon, while mHighlightState keeps the -1 as given. A highlight
  // that is already there is reused and made active again.
  mSelectionHighlight->mIcon = type == -1 ? kDefaultHighlightIcon : type;
}

void EGenericObject::RemoveHighlight() {
  mHighlightState = -1;
  delete mSelectionHighlight;
  mSelectionHighlight = nullptr;
}

void EGenericObject::UpdateHighlight() {
  if (!InGame() || mSelectionHighlight == nullptr) return;
  const SceneGameSession& session = GetSceneGameSession();
  if (session.IsCutSceneCamera()) return;
  eng::Vec3 point{mBoundsCentre.x, mBoundsCentre.y, mBoundsCentre.z};
  // The entity's position follows the model in x and y, while the height stays that of the bounds
  // centre. Without an entity the bounds centre is used whole.
  if (mEntity != nullptr) point = {mEntity->GetPosition().x, mEntity->GetPosition().y, mBoundsCentre.z};
  const float opacity = session.GetHighlightOpacity();
  float x = 0.0f;
  float y = 0.0f;
  // Hiding applies to an object flagged hidden, to an opacity of zero and to a point that cannot
  // be projected; x and y are used after a successful projection only.
  if (!HasFlag(OF_HIDDEN) && opacity > 0.0f && GetHighlightView().ProjectToScreen(point, x, y)) {
    if (!mSelectionHighlight->mShown) mSelectionHighlight->Show();
    mSelectionHighlight->mScreenX = x;
    mSelectionHighlight->mScreenY = y;
    mSelectionHighlight->mOpacity = opacity;
  } else {
    mSelectionHighlight->Hide();
  }
  // A highlight that is no longer active is kept until its opacity has reached zero, then freed.
  // Afterwards the null test at the top ends the call early.
  if (!mSelectionHighlight->mActive && mSelectionHighlight->mOpacity <= 0.0f) {
    delete mSelectionHighlight;
    mSelectionHighlight = nullptr;
  }
}

// ------------------------------------------------------------------------------------------
// Extinguishing bar
// ------------------------------------------------------------------------------------------

float EGenericObject::ExtinguishBarFraction(float value, float maximum) {
  // A maximum of 0 (no fire material gives one) shows a full bar; the fill never leaves the
  // frame.
  if (!(maximum > 0.0f)) return 1.0f;
  const float fraction = value / maximum;
  if (!(fraction > 0.0f)) return 0.0f;
  return std::min(fraction, 1.0f);
}

void EGenericObject::UpdateExtinguishBar() {
  // Comes first so that the highlight is updated even on the early returns below, when there is no
  // bar to draw.
  UpdateHighlight();
  const SceneGameSession& session = GetSceneGameSession();
  auto hideBar = [this] {
    if (mBarFrame != nullptr) mBarFrame->Hide();
    if (mBarFill != nullptr) mBarFill->Hide();
  };
  // No bar without heat, with a mean temperature below 1 or during a cut scene. Existing masks are
  // hidden and kept for the next time.
  if (mHeatCounter == 0 || mMeanTemperature < 1.0f || session.IsCutSceneCamera()) {
    hideBar();
    return;
  }
  if (mBarFrame == nullptr || mBarFill == nullptr) {
    // The switch is asked while a mask is missing, that is before the bar is made; masks that
    // already exist are used without asking again.
    if (!ExtinguishBarsOn()) return;
    if (mBarFrame == nullptr) {
      mBarFrame = new EScreenMask(true);
      mBarFrame->SetLayer(1);
      mBarFrame->SetMaskFlags(0x200000);
    }
    if (mBarFill == nullptr) {
      mBarFill = new EScreenMask(false);
      mBarFill->SetLayer(0);
      mBarFill->SetMaskFlags(0x200000);
    }
  }
  const eng::Vec3 centre{mBoundsCentre.x, mBoundsCentre.y, mBoundsCentre.z};
  const eng::Vec3 anchor = GetSceneRouteFinder().SnapPointToGround({centre.x, centre.y, centre.z + 150.0f});
  float sx = 0.0f;
  float sy = 0.0f;
  if (!GetHighlightView().ProjectToScreen(anchor, sx, sy)) {
    hideBar();
    return;
  }
  const int x = static_cast<int>(sx);
  const int y = static_cast<int>(sy);
  // The fill is up to 40 pixels wide. A fraction of 0.5 gives 20, so the fill runs from x - 20 to
  // x, the middle of the bar.
  const int fill = static_cast<int>(40.0f * ExtinguishBarFraction(mMeanTemperature, mTemperatureScale));
  // The frame is 42 by 10 pixels around the projected point and the full fill 40 by 8, which
  // leaves a border of one pixel on each side.
  mBarFrame->SetRect(x - 21, y - 5, x + 21, y + 5, 255, 201, 205, 255);
  mBarFill->SetRect(x - 20, y - 4, x - 20 + fill, y + 4, 255, 0, 0, 255);
  mBarFrame->Show();
  mBarFill->Show();
}

void EGenericObject::RemoveExtinguishBar() {
  // With the counter at 0 the next UpdateExtinguishBar returns before it would create the masks
  // again.
  mHeatCounter = 0;
  delete mBarFill;
  delete mBarFrame;
  mBarFill = nullptr;
  mBarFrame = nullptr;
}

// ------------------------------------------------------------------------------------------
// The base answers of the virtual operations and the small operations declared with the class
// ------------------------------------------------------------------------------------------

float EGenericObject::GetRadius() const { return mBoundsRadius; }
float EGenericObject::GetRadius2D() const { return mBoundsRadius2D; }
eng::Vec4 EGenericObject::GetCenter() const { return mBoundsCentre; }
void EGenericObject::SetInWater(bool inWater) { mInWater = inWater; }
eng::Vec4 EGenericObject::GetAnchorOffset() const { return {35.0f, 0.0f, 0.0f, 1.0f}; }
void EGenericObject::PlaceCustom(eng::Vec3& position, eng::Mat3& rotation) {
  (void)position;
  (void)rotation;
}

void EGenericObject::PauseAnimations() {}
void EGenericObject::ResumeAnimations() {}
void EGenericObject::EmptyOperation() {}
bool EGenericObject::QueryFalse() const { return false; }
bool EGenericObject::HasFireObjects() const { return !mFireObjects.empty(); }
void EGenericObject::StartPathMotion() { mPathMoving = true; }
void EGenericObject::StopPathMotion() { mPathMoving = false; }
void EGenericObject::UpdateEditorDisplay() {}
float EGenericObject::GetSpeed() const { return mSpeed; }
void EGenericObject::SetSpeed(float speed) { mSpeed = speed; }
void EGenericObject::UpdateVisuals(float frameTime) { (void)frameTime; }
void EGenericObject::UpdateMarkers() {}
bool EGenericObject::OnLoaded() { return false; }
bool EGenericObject::KeepsDoorsTurning() const { return false; }
void EGenericObject::DrawDebug() const {}
void EGenericObject::DrawMarkers() {}
void EGenericObject::UpdateHouseFrame() {}
bool EGenericObject::IsCivil() const { return false; }
void EGenericObject::LeaveOpenHouses() {}
void EGenericObject::ResolveLinks() {}
bool EGenericObject::IsWrecked() const { return false; }
bool EGenericObject::IsRecovering() const { return false; }
float EGenericObject::GetEnergy() const { return 0.0f; }
float EGenericObject::GetMaxEnergy() const { return 0.0f; }
eng::Entity* EGenericObject::GetEquipmentEntity() const { return nullptr; }
int EGenericObject::GetVehicleTypeCode() const { return 0; }
int EGenericObject::GetVehicleModuleNumber() const { return 0; }
int32_t EGenericObject::GetVehicleNumber() const { return -1; }
void EGenericObject::OnUnblocked() {}
// The base refuses contamination twice, here and in TryContaminate, so ContaminateNearbyPersons
// passes over every object whose class does not answer otherwise.
bool EGenericObject::CanBeContaminated() const { return false; }
bool EGenericObject::TryContaminate(int kind, int32_t origin) {
  (void)kind;
  (void)origin;
  return false;
}

// Needs both a path and motion: after StopPathMotion the path is kept but the object no longer
// counts as following it.
bool EGenericObject::IsFollowingPath() const { return mPath != nullptr && mPathMoving; }
bool EGenericObject::IsTracklessAnimal() const { return false; }
int EGenericObject::GetRoleType() const { return 0; }
uint32_t EGenericObject::GetEquipment() const { return 0; }
EGenericObject* EGenericObject::FindObjectBelow(const eng::Vec3& point, bool wide) const {
  return FindOpenHouseBelow(point, wide);
}

void EGenericObject::SetRunning(bool on) { mRunning = on; }
// Kinematic: a vehicle whose physics bodies follow it (a car driving along a path), not the other
// way round. Other kinds answer false (the scene interpolates such plain objects every frame).
bool EGenericObject::IsKinematic() const { return GetKind() == AK_VEHICLE && !mPhysicsDriven; }
bool EGenericObject::HasMissionMark() const { return false; }
int EGenericObject::GetVehicleFunctionType() const { return 0; }
bool EGenericObject::IsSmokingVehicle() const { return false; }
EPath* EGenericObject::GetServedStopPath() const { return nullptr; }
bool EGenericObject::IsHeldInPlace() const { return false; }
void EGenericObject::ApplyPendingPlacement() {
  // Applies a placement that was put off; with none pending the call does nothing, so it can be
  // made at any time.
  if (mPlacementPending) ApplyPlacement();
}

void EGenericObject::ReturnVehicleNumber() {}
void EGenericObject::ApplyDamage(int type, float amount, Actor* source) {
  (void)type;
  (void)amount;
  (void)source;
}

int EGenericObject::GetInjuryState() const { return 0; }
EGenericObject* EGenericObject::GetOpenHouse() const { return nullptr; }
bool EGenericObject::IsBurnedOut() const { return false; }
int EGenericObject::GetVehicleTypeId() const { return 0; }
bool EGenericObject::IsAtFlightHeight() const { return false; }
bool EGenericObject::CanRun() const { return false; }
int32_t EGenericObject::GetPartnerId() const { return -1; }
void EGenericObject::UpdateMoveAnim(bool walking) { (void)walking; }
void EGenericObject::PlayIdleAnim() {}
void EGenericObject::EndGroundAlignment() {}
void EGenericObject::SettleOnGround() {}
void EGenericObject::StartSiren() {}
bool EGenericObject::IsHelicopterOnGround() const { return false; }
void EGenericObject::PlayRotorSound(bool landing) { (void)landing; }
void EGenericObject::StartRotorDust(const eng::Vec3& offset) { (void)offset; }
bool EGenericObject::PlacesOnGroundItself() const { return false; }
void EGenericObject::SpawnCrew() {}
void EGenericObject::EnterFromStartEntryPoint() {}
bool EGenericObject::Explode() { return false; }
void EGenericObject::OnStimulus(int kind, float value, int32_t sourceId) {
  (void)kind;
  (void)value;
  (void)sourceId;
}

void EGenericObject::RaiseOcclusionLevel() {
  // The level stops at kMaxOcclusionLevel and a raise beyond it is not counted. At the maximum,
  // one raise followed by one lowering therefore ends one below the maximum.
  if (mOcclusionLevel < kMaxOcclusionLevel) ++mOcclusionLevel;
}

void EGenericObject::LowerOcclusionLevel() {
  if (mOcclusionLevel > 0) --mOcclusionLevel;
}

bool EGenericObject::HasTrafficStopLine() const { return GetTrafficStopLine() != nullptr; }
