// The state operations of the generic object handle, object-side: type and prototype,
// animations, commands, flags, particle effects, fire, lights, sounds, selection, paths and the
// action state. Each tests the handle first and then reads or forwards once; an invalid handle
// answers its fixed default (generic_object_handle.h). The operations that reach other objects
// (carrying, hoses, waiting points, children, neighbours, contamination) are in
// generic_object_state_world.cpp.
#include <cstdio>

#include "baselib/console.h"
#include "game/actions/action_registry.h"
#include "game/actors/path.h"
#include "game/commands/generic_object_handle.h"
#include "game/commands/path_handle.h"
#include "game/objects/fire_object.h"
#include "game/objects/material.h"
#include "game/objects/prototype.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"

namespace {

// Burn states of an object.
constexpr int32_t kStateNormal = 1;
// The values are 1, 2 and 4, not consecutive numbers, so a burn state cannot be used as an array
// index; StateTerrainIndex does the conversion.
constexpr int32_t kStateHalfburned = 2;
// CountFireObjects and IsCooledDown test for this state by equality and stop there, before they
// look at a single fire object.
constexpr int32_t kStateFullburned = 4;

// Answers null both for an index past the end and for an entry that is not a fire object. Callers
// therefore test the result of each lookup and go on to the next index, since a null does not mean
// the list has ended.
EFireObject* StateFireAt(const EGenericObject& object, size_t index) {
  return index < object.mFireObjects.size() ? static_cast<EFireObject*>(Actor::AsKind(object.mFireObjects[index], AK_FIRE_OBJECT))
                                            : nullptr;
}

// The first fire object of that name (case as stored), else null.
EFireObject* StateFireNamed(const EGenericObject& object, const char* name) {
  // GetFireObjectByName passes its argument on untested and relies on this line to turn a null
  // name into "not found".
  if (name == nullptr) return nullptr;
  for (size_t i = 0; i < object.mFireObjects.size(); ++i) {
    EFireObject* fire = StateFireAt(object, i);
    if (fire != nullptr && fire->GetName() == name) return fire;
  }
  return nullptr;
}

// An active fire object that burns with (inside) or without (outside) the "Inhouse" flag.
bool StateBurnsWhere(const EGenericObject& object, bool inside) {
  // One matching fire object is enough. With one fire burning inside and another outside, the
  // answer is true for both values of the parameter, so the two are not opposites.
  for (size_t i = 0; i < object.mFireObjects.size(); ++i) {
    const EFireObject* fire = StateFireAt(object, i);
    if (fire != nullptr && fire->mActive && fire->IsBurning() && fire->mInHouse == inside) return true;
  }
  return false;
}

// The action state on a multiplayer client comes from the synchronised action type.
bool StateOnClient() { return IsClientSession(GetSceneGameSession()); }

// Works on a bare object, so the handle must have been tested first. A client looks at whether an
// action identifier is present; any other session asks the object for its own actions.
bool StateHasActions(const EGenericObject& object) {
  return StateOnClient() ? object.HasCurrentActionId() : object.HasActions();
}

// Off the client the class name itself is compared. On a client it is first translated into the
// 8-bit type number of the registry, and that number is compared with the object's current one.
bool StateIsCurrentAction(const EGenericObject& object, const char* className) {
  if (className == nullptr) return false;
  if (!StateOnClient()) return object.IsCurrentAction(className);
  // A class the registry does not know has no type: it never matches "no action".
  const uint8_t id = EActionTypeRegistry::Get().FindByName(className);
  return id != 0 && object.IsCurrentActionId(id);
}

// Index of the terrain class of a burn state (N, HB, FB), -1 for another state.
int StateTerrainIndex(int32_t state) {
  // Only the exact values match: 4 gives 2, while 3 is no state of its own and gives -1. A caller
  // must stop the -1 before it indexes anything.
  switch (state) {
    case kStateNormal: return 0;
    case kStateHalfburned: return 1;
    case kStateFullburned: return 2;
    default: return -1;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Type and prototype

const char* GenericObject::GetPrototypeName() const {
  // Null means there is no object or no prototype; a prototype whose name has no text gives an
  // empty string instead, so the two cases can be told apart.
  const Prototype* prototype = IsValid() ? mGenericObject->GetPrototype() : nullptr;
  if (prototype == nullptr) return nullptr;
  // The returned pointer refers to text held in mNameBuffer, not to the prototype. It stays good
  // until the buffer is written again or the handle goes away.
  mNameBuffer = prototype->mName.ToNarrow();
  return mNameBuffer.GetText() != nullptr ? mNameBuffer.GetText() : "";
}

// Uses the same buffer as GetPrototypeName, GetModelName and GetChildName. A caller that needs two
// of these texts at once from one handle must copy the first before asking for the second.
const char* GenericObject::GetPrototypeFile() const {
  const Prototype* prototype = IsValid() ? mGenericObject->GetPrototype() : nullptr;
  if (prototype == nullptr) return nullptr;
  mNameBuffer = prototype->mFileName.ToNarrow();
  return mNameBuffer.GetText() != nullptr ? mNameBuffer.GetText() : "";
}

// The model name is a separate field of the prototype, converted to narrow text like the other
// two, with the same lifetime and the same difference between null and empty.
const char* GenericObject::GetModelName() const {
  const Prototype* prototype = IsValid() ? mGenericObject->GetPrototype() : nullptr;
  if (prototype == nullptr) return nullptr;
  mNameBuffer = prototype->mModelName.ToNarrow();
  return mNameBuffer.GetText() != nullptr ? mNameBuffer.GetText() : "";
}

void GenericObject::SetPrototype(const char* fileName) {
  if (!IsValid() || fileName == nullptr) return;
  // The wide text is kept in a named local so that the pointer handed to SetPrototype stays good
  // until that call returns.
  const BLWString wide = BLString(fileName).ToWide();
  mGenericObject->SetPrototype(wide.GetText());
}

// Takes the model name as narrow text, with no conversion as in SetPrototype. A null name changes
// nothing.
void GenericObject::ReplaceModel(const char* modelName) {
  if (IsValid() && modelName != nullptr) mGenericObject->ReloadModel(modelName);
}

bool GenericObject::IsRoadBlock() const { return IsValid() && mGenericObject->mIsRoadBlock; }
bool GenericObject::IsJumpPad() const { return IsValid() && mGenericObject->mIsJumpPad; }
bool GenericObject::IsHydrant() const { return IsValid() && mGenericObject->mIsHydrant; }
bool GenericObject::IsBarrierTape() const { return IsValid() && mGenericObject->mIsBarrierTape; }
// Asks for the object's container volume. The source that SetContaminationSource marks is not
// looked at here.
bool GenericObject::HasContaminationVolume() const { return IsValid() && mGenericObject->HasContainerVolume(); }

// ---------------------------------------------------------------------------------------------
// Animations

bool GenericObject::HasAnimation(const char* name) const {
  return IsValid() && name != nullptr && mGenericObject->HasAnimation(name);
}

// A null name is printed as "(null)" because a null pointer for %s is undefined in printf-style
// formatting. The call then ends without touching the object.
void GenericObject::SetAnimation(const char* name) {
  // The line (console and log) comes first and also for an invalid handle: scripts trace their
  // animation calls.
  BLConsolePrintf("set animation %s", name != nullptr ? name : "(null)");
  if (!IsValid() || name == nullptr) return;
  mGenericObject->SetAnimation(BLString(name), true, false, false);
}

// An invalid handle counts as done, so a script that waits for the end of an animation does not
// wait on for an object that is gone.
bool GenericObject::IsAnimationDone() const { return !IsValid() || mGenericObject->IsAnimationDone(); }

// Compares just the stored animation name, ignoring case, and does not ask whether that animation
// has finished; IsAnimationDone answers that. The IsEmpty test keeps an object without an
// animation from matching even an empty name.
bool GenericObject::IsPlayingAnimation(const char* name) const {
  if (!IsValid() || name == nullptr || mGenericObject->mAnimationName.IsEmpty()) return false;
  return BLAnsiCompareNoCase(mGenericObject->mAnimationName.GetText(), name) == 0;
}

void GenericObject::SetAnimationTime(float time, bool pause) {
  if (IsValid()) mGenericObject->SetAnimationTime(time, pause);
}

void GenericObject::FinishAnimations() {
  if (IsValid()) mGenericObject->FinishAnimations();
}

// ---------------------------------------------------------------------------------------------
// Commands

bool GenericObject::HasCommand(const char* name) const {
  return IsValid() && name != nullptr && mGenericObject->HasCommand(name);
}

bool GenericObject::IsCommandEnabled(const char* name) const {
  return IsValid() && name != nullptr && mGenericObject->IsCommandEnabled(name);
}

// True says that the request was passed on, not that the command is new: the outcome of the
// object's AddCommand is not looked at.
bool GenericObject::AddCommand(const char* name) {
  if (!IsValid() || name == nullptr) return false;
  mGenericObject->AddCommand(name, true);
  return true;
}

void GenericObject::RemoveCommand(const char* name) {
  if (IsValid() && name != nullptr) mGenericObject->RemoveCommand(name);
}

void GenericObject::EnableCommand(const char* name, bool on) {
  if (IsValid() && name != nullptr) mGenericObject->EnableCommand(name, on);
}

void GenericObject::DisableAllCommands() {
  if (IsValid()) mGenericObject->DisableAllCommands();
}

void GenericObject::SetControllable(bool on) {
  if (IsValid()) mGenericObject->SetControllable(on, false);
}

// ---------------------------------------------------------------------------------------------
// Flags (every change reports itself through the object's flag notification)

uint32_t GenericObject::GetFlags() const { return IsValid() ? mGenericObject->GetFlags() : 0; }
bool GenericObject::HasFlag(uint32_t mask) const { return IsValid() && mGenericObject->HasFlag(mask); }

void GenericObject::SetFlags(uint32_t word) {
  if (IsValid()) mGenericObject->SetFlags(word);
}
void GenericObject::SetFlag(uint32_t bits) {
  if (IsValid()) mGenericObject->SetFlag(bits);
}
void GenericObject::ClearFlag(uint32_t bits) {
  if (IsValid()) mGenericObject->ClearFlag(bits);
}
void GenericObject::ToggleFlag(uint32_t bits) {
  if (IsValid()) mGenericObject->ToggleFlag(bits);
}
void GenericObject::ClearAllFlags() {
  if (IsValid()) mGenericObject->ClearFlags();
}

// ---------------------------------------------------------------------------------------------
// Particle effects: the object layer acts only on particle-prototype objects and scales from the
// values every layer had when the model loaded.

void GenericObject::StartEffects() {
  if (IsValid()) mGenericObject->StartEffects();
}
void GenericObject::StopEffects() {
  if (IsValid()) mGenericObject->StopEffects();
}
void GenericObject::FreezeEffects() {
  if (IsValid()) mGenericObject->PauseEffects();
}
void GenericObject::UnfreezeEffects() {
  if (IsValid()) mGenericObject->ResumeEffects();
}

// False also for an invalid handle and for an object without a particle effect, so false alone
// does not prove that something is still being emitted.
bool GenericObject::AreEffectsFinished() const {
  // Only a particle object's effect can run out; a marked, empty or spent effect has.
  return IsValid() && mGenericObject->GetParticleEffect() != nullptr &&
         (mGenericObject->IsEffectFinished() || mGenericObject->HasEffectEnded());
}

// The direction is passed as given, without normalising, and the fourth component is fixed at 1.
void GenericObject::SetEmitDirection(float x, float y, float z) {
  if (IsValid()) mGenericObject->SetEffectDirection({x, y, z, 1.0f});
}
// Since scaling starts from the loaded values, factors do not build up: 2 followed by 0.5 leaves
// half the loaded rate, not the loaded rate itself.
void GenericObject::ScaleBirthRate(float factor) {
  if (IsValid()) mGenericObject->ScaleEffectBirthRate(factor);
}
void GenericObject::ScaleParticleSpeed(float factor) {
  if (IsValid()) mGenericObject->ScaleEffectSpeed(factor);
}
void GenericObject::ScaleParticleSize(float factor) {
  if (IsValid()) mGenericObject->ScaleEffectSize(factor);
}

// ---------------------------------------------------------------------------------------------
// Fire and destruction

bool GenericObject::IsBurning() const { return IsValid() && mGenericObject->IsBurning(); }
// IsBurning leaves the decision to the object, while this call and IsBurningOutside decide here by
// walking the fire objects and passing over inactive ones.
bool GenericObject::IsBurningInside() const { return IsValid() && StateBurnsWhere(*mGenericObject, true); }
bool GenericObject::IsBurningOutside() const { return IsValid() && StateBurnsWhere(*mGenericObject, false); }
bool GenericObject::HasFireObjects() const { return IsValid() && mGenericObject->HasFireObjects(); }

// Counts list entries as they stand, inactive ones included. It is the upper bound for
// GetFireObjectAt, whose indexes run from 0 to this count minus 1; for the number of active fires
// use CountFireObjects.
int GenericObject::GetFireObjectCount() const {
  return IsValid() ? static_cast<int>(mGenericObject->mFireObjects.size()) : 0;
}

FireObjectHandle GenericObject::GetFireObjectAt(int index) const {
  // The sign is tested before the conversion to size_t, where -1 would become the largest possible
  // index.
  if (!IsValid() || index < 0) return FireObjectHandle();
  EFireObject* fire = StateFireAt(*mGenericObject, static_cast<size_t>(index));
  return fire != nullptr ? FireObjectHandle(fire) : FireObjectHandle();
}

// The match is case-sensitive and the first hit wins, so a second fire object of the same name can
// be reached only by index.
FireObjectHandle GenericObject::GetFireObjectByName(const char* name) const {
  if (!IsValid()) return FireObjectHandle();
  EFireObject* fire = StateFireNamed(*mGenericObject, name);
  return fire != nullptr ? FireObjectHandle(fire) : FireObjectHandle();
}

// Reading the mark does not reset it, so asking twice gives the same answer unless the object has
// changed in between.
bool GenericObject::WasHit() const { return IsValid() && mGenericObject->mStruck; }

// For a vehicle, being wrecked or in state 4 gives 0 and anything else gives 1, so a half-burned
// vehicle that is not wrecked still counts. The || binds tighter than the ?:, so both tests
// together choose the 0.
int GenericObject::CountFireObjects() const {
  if (!IsValid()) return 0;
  // A vehicle counts as one fire while it stands, whatever its fire objects do.
  if (mGenericObject->GetKind() == AK_VEHICLE)
    return mGenericObject->IsWrecked() || mGenericObject->mObjectState == kStateFullburned ? 0 : 1;
  // Other kinds count active fire objects whether they burn or not. With three entries of which
  // one is inactive the answer is 2, even if nothing is alight.
  int count = 0;
  for (size_t i = 0; i < mGenericObject->mFireObjects.size(); ++i) {
    const EFireObject* fire = StateFireAt(*mGenericObject, i);
    if (fire != nullptr && fire->mActive) ++count;
  }
  return count;
}

void GenericObject::IgniteAll() {
  if (!IsValid()) return;
  // The size is read again on each pass and StateFireAt tests the index once more, so the walk
  // stays in bounds if Ignite changes the list. Inactive fire objects are ignited too.
  for (size_t i = 0; i < mGenericObject->mFireObjects.size(); ++i)
    if (EFireObject* fire = StateFireAt(*mGenericObject, i)) fire->Ignite();
}

void GenericObject::ExtinguishAll() {
  if (!IsValid()) return;
  // No test of mActive or IsBurning comes first: Extinguish is also called on fire objects that
  // are inactive or not alight.
  for (size_t i = 0; i < mGenericObject->mFireObjects.size(); ++i)
    if (EFireObject* fire = StateFireAt(*mGenericObject, i)) fire->Extinguish();
}

// The search by name is left to the object and does not go through StateFireNamed, so the
// exact-case, first-match rule of GetFireObjectByName must not be assumed here.
void GenericObject::IgniteFireObject(const char* name) {
  if (IsValid() && name != nullptr) mGenericObject->IgniteFireObjectsByName(name);
}

bool GenericObject::IsFireObjectBurning(const char* name) const {
  return IsValid() && name != nullptr && mGenericObject->IsFireObjectBurning(name);
}

bool GenericObject::IsCooledDown() const {
  // A fully burned object never counts as cooled down, whatever its temperatures, and neither does
  // an invalid handle. Waiting for true can therefore go on without end in these two cases.
  if (!IsValid() || mGenericObject->mObjectState == kStateFullburned) return false;
  // Burning fire objects do not count; a warm one that does not burn is not cooled down yet.
  for (size_t i = 0; i < mGenericObject->mFireObjects.size(); ++i) {
    const EFireObject* fire = StateFireAt(*mGenericObject, i);
    // With one fire object burning at 300 and another out at 5, the first is passed over and the
    // second gives false. mActive is not asked, so an inactive but warm one also holds the answer
    // back.
    if (fire != nullptr && !fire->IsBurning() && fire->mTemperature > 0.0f) return false;
  }
  // An object without fire objects arrives here directly and counts as cooled down.
  return true;
}

// Gives the raw state value (1, 2 or 4), not the 0 to 2 index used for terrain classes. An invalid
// handle reads as normal.
int GenericObject::GetBurnStatus() const { return IsValid() ? mGenericObject->mObjectState : kStateNormal; }

bool GenericObject::IsBarricade() const {
  if (!IsValid()) return false;
  const Prototype* prototype = mGenericObject->GetPrototype();
  // The terrain class is chosen by the current burn state, so one object can be a barricade while
  // intact and stop being one after it burns. State 2, for example, reads entry 1.
  const int index = StateTerrainIndex(mGenericObject->mObjectState);
  // An unknown state has index -1 and must be turned away before the array access below.
  if (prototype == nullptr || index < 0) return false;
  const BLString& name = prototype->mStateTerrainClasses[index].GetName();
  return !name.IsEmpty() && BLAnsiCompareNoCase(name.GetText(), "Barricade") == 0;
}

// The 0 returned for a missing or invalid partner looks the same as a computed factor of 0; a
// caller that must tell them apart tests both handles first.
float GenericObject::GetTerrainFactor(const GenericObject* other) const {
  if (!IsValid() || other == nullptr || !other->IsValid()) return 0.0f;
  return mGenericObject->GetTerrainFactorFor(other->mGenericObject);
}

// Plays the explosion sound and does nothing else here. The push on the surroundings is a separate
// call, ApplyExplosionForce.
void GenericObject::Explode() {
  if (IsValid()) mGenericObject->PlayExplosionSound();
}

// The argument has no effect; both overloads do the same.
void GenericObject::Explode(int /*ignored*/) { Explode(); }

void GenericObject::ApplyExplosionForce(const char* materialName) {
  if (!IsValid() || materialName == nullptr) return;
  const EScene* scene = EScene::Get();
  // Force and radius are not parameters but come from the scene's material of this name. Without a
  // scene, or with a name it does not find, the call does nothing.
  const Material* material = scene != nullptr ? scene->FindMaterial(materialName) : nullptr;
  if (material != nullptr) mGenericObject->ApplyExplosionForce(material->mForce, material->mForceRadius);
}

// ---------------------------------------------------------------------------------------------
// Lights

void GenericObject::SetBlueLights(bool on) {
  if (IsValid()) mGenericObject->SetBlueLights(on);
}
bool GenericObject::AreBlueLightsOn() const { return IsValid() && mGenericObject->IsBlueLightOn(); }
bool GenericObject::AreBrakeLightsOn() const { return IsValid() && mGenericObject->IsBrakeLightOn(); }
bool GenericObject::AreSpecialLightsOn() const { return IsValid() && mGenericObject->IsSpecialLightOn(); }
void GenericObject::SetHeadlights(bool on) {
  if (IsValid()) mGenericObject->SetHeadlights(on);
}
void GenericObject::SetBrakeLights(bool on) {
  if (IsValid()) mGenericObject->SetBrakeLights(on);
}
// A second name for SetBrakeLights, so a change made there covers both.
void GenericObject::SetBrakeLight(bool on) { SetBrakeLights(on); }
void GenericObject::SetSpecialLights(bool on) {
  if (IsValid()) mGenericObject->SetSpecialLights(on);
}
void GenericObject::SetTrafficLightPhase(int phase) {
  if (IsValid()) mGenericObject->SetTrafficLamps(phase);
}
void GenericObject::SetBlinkers(int state) {
  if (IsValid()) mGenericObject->SetBlinkers(state);
}
// An invalid handle also gives 0, so the value alone does not show that an object was read.
int GenericObject::GetBlinkers() const { return IsValid() ? mGenericObject->GetBlinkers() : 0; }
void GenericObject::SetLightStatus(int32_t lightId, bool on) {
  if (IsValid()) mGenericObject->SetLightStatus(lightId, on);
}

// ---------------------------------------------------------------------------------------------
// Sounds

void GenericObject::AddSound(uint32_t sound) {
  if (IsValid()) mGenericObject->AddSound(sound);
}
void GenericObject::RemoveSound(uint32_t sound) {
  if (IsValid()) mGenericObject->RemoveSound(sound);
}

// ---------------------------------------------------------------------------------------------
// Selection and ownership

bool GenericObject::IsSelected() const { return IsValid() && mGenericObject->IsSelected(); }

// True means that the handle was valid, not that the selection changed: an object already
// selected, or a missing scene, gives true as well.
bool GenericObject::Select() {
  if (!IsValid()) return false;
  EScene* scene = EScene::Get();
  // An object that is already selected is not handed to the scene a second time.
  if (scene != nullptr && !mGenericObject->IsSelected()) scene->Select(mGenericObject, false);
  return true;
}

bool GenericObject::Deselect() {
  if (!IsValid()) return false;
  EScene* scene = EScene::Get();
  if (scene != nullptr && mGenericObject->IsSelected()) {
    // Deselecting takes two steps, the scene first and then the object itself, whereas Select
    // makes only the scene call. Both steps are skipped if the object was not selected.
    scene->Deselect(mGenericObject);
    mGenericObject->Deselect();
  }
  return true;
}

bool GenericObject::IsLocalPlayerUnit() const { return IsValid() && mGenericObject->IsLocalPlayerUnit(); }

// Outside a multiplayer session the answer is -1 even for a valid object, so -1 does not prove
// that the handle is bad.
int GenericObject::GetPlayer() const {
  if (!IsValid() || !GetSceneGameSession().IsMultiplayerSession()) return -1;
  return mGenericObject->GetPlayer();
}

void GenericObject::SetPlayer(int player) {
  if (!IsValid()) return;
  const SceneGameSession& session = GetSceneGameSession();
  // Accepts 0 up to the player count minus 1: with four players, 3 is taken and 4 is ignored. The
  // -1 that GetPlayer can return is refused, so its result cannot be written back unchecked.
  if (!session.IsMultiplayerSession() || player < 0 || player >= session.CountPlayers()) return;
  mGenericObject->SetPlayer(player);
}

// ---------------------------------------------------------------------------------------------
// Path following

namespace {

void StatePrintPath(const char* name, const EPath* path, bool forward) {
  char line[512];
  // snprintf cuts an overlong name to fit the buffer and still ends the line with a terminator.
  // The null name is replaced because %s must not receive a null pointer.
  std::snprintf(line, sizeof(line), "setpath %s (%p) %s", name != nullptr ? name : "(none)",
                static_cast<const void*>(path), forward ? "forward" : "backward");
  // The finished line goes in as an argument, not as the format, so a percent sign in a path name
  // is printed and not interpreted.
  BLConsolePrintf("%s", line);
}

}  // namespace

void GenericObject::SetPathByName(const char* name, float speed, bool forward) {
  if (!IsValid()) return;
  const EScene* scene = EScene::Get();
  Actor* found = scene != nullptr && name != nullptr ? scene->FindPathByCString(name) : nullptr;
  auto* path = static_cast<EPath*>(Actor::AsKind(found, AK_PATH));
  StatePrintPath(name, path, forward);
  // A name that is not found does not leave the old path untouched by default: null is handed to
  // SetPath, as in ClearPath, but with the caller's speed and direction. The line printed before
  // it then shows "(none)" only if the name itself was null.
  mGenericObject->SetPath(path, forward, speed, false);
}

void GenericObject::SetPath(const Path* path, float speed, bool forward) {
  if (!IsValid()) return;
  // A null handle and a handle without a path are treated alike: both lead to SetPath with null.
  EPath* target = path != nullptr ? path->GetPath() : nullptr;
  StatePrintPath(target != nullptr ? target->GetName().GetText() : nullptr, target, forward);
  mGenericObject->SetPath(target, forward, speed, false);
}

void GenericObject::ClearPath() {
  // Clearing is an ordinary SetPath call with no path, the forward direction and speed 0. Unlike
  // the two setters above, it prints no line.
  if (IsValid()) mGenericObject->SetPath(nullptr, true, 0.0f, false);
}

Path GenericObject::GetPath() const {
  if (!IsValid() || mGenericObject->mPath == nullptr) return Path();
  return Path(mGenericObject->mPath);
}

bool GenericObject::HasPath(const char* name) const {
  if (!IsValid() || mGenericObject->mPath == nullptr) return false;
  // A null name asks whether there is a path at all.
  if (name == nullptr) return true;
  const BLString& own = mGenericObject->mPath->GetName();
  // A path whose name has no text is compared as an empty string, so it matches "" and no other
  // name.
  return BLAnsiCompareNoCase(own.GetText() != nullptr ? own.GetText() : "", name) == 0;
}

// The direction is held in mPathMode, while GetPathMode below reads mPathFlag; the two fields must
// not be swapped. An invalid handle answers true here but false there.
bool GenericObject::IsPathForward() const { return !IsValid() || mGenericObject->mPathMode; }

void GenericObject::SetPathMode(bool on) {
  if (IsValid()) mGenericObject->SetPathMode(on);
}
bool GenericObject::GetPathMode() const { return IsValid() && mGenericObject->mPathFlag; }
void GenericObject::SetPathSpeed(float speed, float step) {
  if (IsValid()) mGenericObject->SetPathSpeed(speed, step);
}
float GenericObject::GetPathSpeed() const { return IsValid() ? mGenericObject->mPathSpeed : 0.0f; }

void GenericObject::GetPathPoint(float& x, float& y, float& z) const {
  // Without an object or a current path point the three outputs keep what they held, so the caller
  // must set them beforehand if it wants a default.
  if (!IsValid() || mGenericObject->mPathPoint == nullptr) return;
  const auto* point = static_cast<const PolygonPoint*>(mGenericObject->mPathPoint);
  x = point->x;
  y = point->y;
  z = point->z;
}

// ---------------------------------------------------------------------------------------------
// Movement and action state

void GenericObject::SetRunning(bool on) {
  if (IsValid()) mGenericObject->SetRunning(on);
}
bool GenericObject::IsRunning() const { return IsValid() && mGenericObject->mRunning; }
void GenericObject::SetSpeed(float speed) {
  if (IsValid()) mGenericObject->SetSpeed(speed);
}
float GenericObject::GetSpeed() const { return IsValid() ? mGenericObject->GetSpeed() : 0.0f; }
// Looks at mCurrentSpeed, not at the value GetSpeed returns, and only a value above 0 counts as
// moving.
bool GenericObject::IsMoving() const { return IsValid() && mGenericObject->mCurrentSpeed > 0.0f; }
bool GenericObject::IsPhysicsActive() const { return IsValid() && mGenericObject->mPhysicsMode; }
void GenericObject::SetPhysicsActive(bool on) {
  if (IsValid()) mGenericObject->SetPhysicsActive(on, -1.0f);
}

void GenericObject::ApplyForce(int body, float fx, float fy, float fz, float px, float py, float pz) {
  if (IsValid()) mGenericObject->ApplyForce(static_cast<uint32_t>(body), {fx, fy, fz}, {px, py, pz});
}

// Takes the object out of the scene's route finder; nothing else about it is changed here. True
// says that the handle was valid.
bool GenericObject::RemoveFromRouter() {
  if (!IsValid()) return false;
  GetSceneRouteFinder().RemoveObject(mGenericObject);
  return true;
}

void GenericObject::ClearActions() {
  if (IsValid()) mGenericObject->ClearActions();
}
bool GenericObject::HasActions() const { return IsValid() && StateHasActions(*mGenericObject); }
// Not the plain opposite of HasActions: for an invalid handle both answer false.
bool GenericObject::IsIdle() const { return IsValid() && !StateHasActions(*mGenericObject); }
int GenericObject::GetActionCount() const {
  // On a client the count is 0 even while HasActions is true, since only the current action type
  // is consulted there. Use HasActions to test for work, not a count above 0.
  return IsValid() && !StateOnClient() ? mGenericObject->GetActionCount() : 0;
}
bool GenericObject::IsCurrentAction(const char* className) const {
  return IsValid() && StateIsCurrentAction(*mGenericObject, className);
}
// The class name must match the registered one, because on a client it is looked up in the
// registry and an unknown name never matches.
bool GenericObject::IsWaiting() const { return IsValid() && StateIsCurrentAction(*mGenericObject, "EActionWait"); }
bool GenericObject::IsPreparingAim() const {
  return IsValid() && StateIsCurrentAction(*mGenericObject, "EActionPrepareAim");
}
bool GenericObject::CanInterrupt() const {
  // An idle object answers false, because IsInterruptible is asked only when there is an action to
  // interrupt.
  return IsValid() && StateHasActions(*mGenericObject) && mGenericObject->IsInterruptible();
}
