// The person class: construction and defaults, the set-up from a person prototype, the own fire
// object, model loading, hiding, the ragdoll entry and blasts, speed, removal, the held model,
// paths and houses, the role's replacement and the role record's head.
#include "game/persons/person.h"

#include "game/persons/person_damage.h"
#include "game/persons/role_squad.h"
#include "particles/waterjet.h"

#include "game/persons/person_internal.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/command.h"
#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/file.h"
#include "baselib/pathcheck.h"
#include "baselib/rand15.h"
#include "engine/render/model_entity.h"
#include "game/actions/small_actions.h"
#include "game/actors/force_field.h"
#include "game/actors/screen_mask.h"
#include "game/actors/stream_bytes.h"
#include "game/missions/mission.h"
#include "game/objects/fire_object.h"
#include "game/objects/generic_object_shaders.h"
#include "game/objects/material.h"
#include "game/objects/person_prototype.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/objects/prototype_models.h"
#include "game/persons/fire_heat_index.h"
#include "game/scene/actor_classes.h"
#include "game/scene/escene.h"
#include "game/scene/scene_cvars.h"
#include "game/scene/scene_seams.h"
#include "particles/particle_manager.h"

// Both switches act in EPerson::EnablePhysics and only in a multiplayer session. The first stops
// every machine; the second, on by default, is asked after the client's branch and so stops only
// the machine that is not a client.
BLCVar zq_mp_nophysics("zq_mp_nophysics", false);
BLCVar zq_mp_noragdolls("zq_mp_noragdolls", true);

// The index is the prototype's gender number, in the same order as the voice sets of
// unit_voice.cpp. Entry 4 is also the fallback for a person without a prototype or with a gender
// outside the table.
const char* const EPerson::kGenderNames[EPerson::kGenderCount] = {"Man", "Woman", "Kid", "Animal", "noGender"};

EPerson* personimpl::FindScenePerson(int32_t id) {
  EScene* scene = EScene::Get();
  return id < 0 || scene == nullptr ? nullptr : ToPerson(scene->FindPerson(id));
}

using personimpl::ConsoleFlag;
using personimpl::RandomFloat;
using personimpl::ReleaseEntity;

namespace {

Actor* MakeEmptyPerson() { return new EPerson(); }
EGenericObject* MakePersonFrom(Prototype* prototype) { return new EPerson(prototype); }

// Every person of the scene gets upgrade level 1 unless it has one.
bool CheatRunCommand(const BLString& args) {
  (void)args;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return true;
  for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node))
    if (EPerson* person = ToPerson(node->mValue); person != nullptr && person->mUpgradeLevel == 0)
      person->mUpgradeLevel = 1;
  return true;
}

template <class T>
void DestroyOwned(T*& owned) {
  // The pointer is taken by reference and cleared, so destroying twice does no harm: RemoveEntity
  // and the destructor both go over the same markers.
  delete owned;
  owned = nullptr;
}

}  // namespace

EPerson* ToPerson(Actor* actor) {
  // The null test must stay first, because typeid of a dereferenced null pointer throws.
  if (actor == nullptr || actor->GetKind() != AK_PERSON) return nullptr;
  // Nearly every actor of the person kind is exactly a person: its type is compared first (one
  // pointer comparison), and only another class walks the class tree.
  if (typeid(*actor) == typeid(EPerson)) return static_cast<EPerson*>(actor);
  return dynamic_cast<EPerson*>(actor);
}

void EPerson::RegisterClass() {
  RegisterActorClass(AK_PERSON, &MakeEmptyPerson, &MakePersonFrom);
  // The command is a static local: it is made at the first call, not again on later ones, and
  // lives until the program ends.
  static BLConsoleCommand cheatRun("cheat_run", &CheatRunCommand);
}

// ------------------------------------------------------------------------------------------
// Construction and defaults
// ------------------------------------------------------------------------------------------

EPerson::EPerson(Prototype* prototype, uint8_t value) : EGenericObject(AK_PERSON, prototype, value) {
  // The defaults come first, since ApplyPrototype overwrites part of them and works on the role
  // they create.
  Construct();
  ApplyPrototype(prototype);
}

EPerson::EPerson(uint8_t value) : EGenericObject(AK_PERSON, value) {
  Construct();
  mGender = kGenderNames[4];
}

void EPerson::Construct() {
  mStimuli.reserve(kStimulusRoom);
  mFleeDirection = {0.0f, 0.0f, 0.0f, 1.0f};
  InitDefaults();
}

void EPerson::InitDefaults() {
  mInjuryState = 0;
  mHealth = mMaxHealth = 1000.0f;
  mFleeHealth = 700.0f;
  mLife = mMaxLife = 1000.0f;
  mInjuryReason = IR_UNKNOWN;
  for (bool& flag : mContaminated) flag = false;
  for (float& resistance : mResistance) resistance = 0.0f;
  mInjuredLifeDrain = 2.0f;
  mContamLifeDrain = 2.0f;
  mMedicateLifeGain = 10.0f;
  mBloodPuddle = false;
  // The role is put in directly and not through SetRole, so none of that method's side effects run
  // here. A civilian prototype keeps this very object, because SetRole returns at once for a type
  // the person already has.
  mRole = MakePersonRole(PRT_CIVILIAN, this);
  mUseDefaultMessagePool = true;
  mMessagePool = BLString();
  mEquipment = EQUIP_NONE;
  mAttachedModel = BLWString();
  mStandardPath = BLWString();
  mEscapePath = BLWString();
  mLinked = mTreated = mBeingTreated = mTreatMark = false;
  mTreatedById = -1;
  mVoiceClock = 0.0f;
  // Drawn in this order: the voice interval, then the idle clock.
  mVoiceInterval = 5.0f + 30.0f * RandomFloat();
  // A draw of 0.5 for each gives an interval of 20 and an idle clock of -2.5. The clock can start
  // below zero, and the random starts keep persons made together from acting in step.
  mIdleClock = 15.0f * RandomFloat() - 10.0f;
  mIdleTime = 0.0f;
  mRunClock = -1.0f;
  mVehicleId = -1;
  mOpenHouseId = -1;
  mRagdollBloodPlaced = false;
  mLyingPending = false;
  mAimTarget = -1;
  mGender = kGenderNames[4];
  mSquadFlag = false;
  mFleeDirection = {0.0f, 0.0f, 0.0f, 1.0f};
  mFleeDistance = 0.0f;
  mStimuli.clear();
  mFleeLevel = 0;
  mReactionMode = 2;
  mTimedFlag = false;
  mTimedFlagEnd = 0.0f;
  mLinkedPersonId = -1;
  // The cheat is read once, when the person gets its defaults; switching it later does not reach
  // this person through here. A squad role sets the flag in any case, except while an archive
  // loads.
  mClassified = cheat_alwaysclassified.GetBool();
  mMapValue = 0;
  mSquadFlag2 = false;
  mAnimalCounter = 0;
  mNeedsIdleAnim = false;
  mKeepPlace = false;
  mUpgradeLevel = 0;
  mWantEscapeMarker = false;
  mAiming = false;
  mAssignedIdA = mAssignedIdB = -1;
  mVictimSearchRange = 1333.0f;
  mSavedFlag = false;
  mTraceBoxLying = false;
  mTableFlag = false;
  mFollowLeaderId = -1;
  mOwnSpeed = kWalkingSpeed;
  mSavedKeepPlace = false;
  // The game object's values a person has.
  mSpeed = kWalkingSpeed;
  mTerrainClass = kPersonTerrainClass;
  mInjurerID = -1;
}

void EPerson::ApplyPrototype(Prototype* prototype) {
  // A null prototype or one of another kind changes nothing, so the static cast below is valid.
  if (prototype == nullptr || prototype->GetType() != Prototype::PT_PERSON) return;
  const auto* person = static_cast<const PersonPrototype*>(prototype);
  if (person->mRole == PRT_GANGSTER) {
    SetFlag(OF_SHOOTABLE);
  } else {
    // SetRole only sets this flag, for gangsters, and never clears it. A person changed from a
    // gangster prototype to another one loses it here.
    ClearFlag(OF_SHOOTABLE);
  }
  // PRT_NONE keeps the role the person has. The role has to be in place before the lines below,
  // which store a behaviour in it.
  if (person->mRole != PRT_NONE) SetRole(person->mRole, false);
  // The person's actual role is asked as well, because SetRole keeps the old one when no role can
  // be made for the type.
  if (person->mRole == PRT_SQUAD && GetRoleType() == PRT_SQUAD) {
    mRole->StoreBehaviour(person->mSquadType);
  } else if (person->mRole == PRT_ANIMAL && GetRoleType() == PRT_ANIMAL) {
    if (mRole->UsesFlightTerrain()) ClearFlag(OF_SHOOTABLE);
    // The highest behaviour is itself allowed: with a maximum of 3 the values 0 to 3 are stored,
    // and -1 or 4 leave the role's own choice.
    if (person->mAnimalRole >= 0 && person->mAnimalRole <= mRole->GetMaxBehaviour())
      mRole->StoreBehaviour(person->mAnimalRole);
  }
  if (person->mRole != PRT_CIVILIAN) mUseDefaultMessagePool = false;
  for (int index = 0; index < kResistanceCount; ++index) mResistance[index] = person->mResistances[index];
  mGender = person->mGender >= 0 && person->mGender < kGenderCount ? kGenderNames[person->mGender] : kGenderNames[4];
  mCanDive = HasCommand("Dive");
  // During construction there is no fire object yet, and Initialize gives it the material when it
  // makes one. This line serves a later change of prototype.
  if (mFireObject != nullptr) mFireObject->SetMaterial(person->mMaterial);
}

// ------------------------------------------------------------------------------------------
// Destruction
// ------------------------------------------------------------------------------------------

EPerson::~EPerson() {
  // A shadow copy shares the live person's fire object and removes nothing.
  EScene* scene = EScene::Get();
  if (!mIsNetShadow) persondamage::Forget(GetId());
  // The stored pointer is trusted only if the scene still knows the same object under its ID. The
  // test compares pointers without following them, so a fire object the scene has already removed
  // is not touched.
  if (!mIsNetShadow && mFireObject != nullptr && scene != nullptr && scene->FindFireObject(mFireObjectId) == mFireObject) {
    // The links back are cut before the removal, so that nothing reaches this half-destroyed
    // person through the fire object.
    mFireObject->mOwner = nullptr;
    mFireObject->mUnit = nullptr;
    scene->RemoveFireObject(mFireObject);
  }
  mFireObject = nullptr;
  // Roles are made with a pointer to their person, so the role goes while the person's other
  // members still exist.
  mRole.reset();
  ReleaseEntity(mEquipmentEntity);
  DestroyOwned(mContamMarker);
  DestroyOwned(mEscapeMarker);
  DestroyOwned(mSpecialContamMarker);
  DestroyOwned(mScreenMaskA);
  DestroyOwned(mScreenMaskB);
  RemoveAttachedEntity();
  if (mWaterEffect != nullptr) {
    // The effect belongs to the particle manager and is handed back, not deleted; once the manager
    // is gone only the pointer is dropped.
    if (ParticleManager* particles = ParticleManager::Get()) particles->ReleaseEffect(mWaterEffect);
    mWaterEffect = nullptr;
  }
  mStimuli.clear();
  SetOpenHouse(nullptr);
}

// ------------------------------------------------------------------------------------------
// Set-up in the scene
// ------------------------------------------------------------------------------------------

void EPerson::Initialize() {
  EGenericObject::Initialize();
  EScene* scene = EScene::Get();
  // A fire object is made only in a running game and only for a person that is new: one read from
  // an archive or made as a shadow copy gets none here. The last test keeps a second call from
  // making another.
  if (InGame() && scene != nullptr && !scene->mLoadingArchive && !scene->mMakingShadow && mCreateFlag == 0 &&
      mFireObject == nullptr) {
    EFireObject* fire = ToFireObject(scene->CreateFireObject(true));
    if (fire != nullptr) {
      mFireObject = fire;
      mFireObjectId = fire->GetId();
      fire->mOwner = this;
      fire->mUnit = this;
      const auto* person = mPrototype != nullptr && mPrototype->GetType() == Prototype::PT_PERSON
                               ? static_cast<const PersonPrototype*>(mPrototype)
                               : nullptr;
      fire->SetMaterial(person != nullptr ? person->mMaterial : BLString("Standard"));
      // This replaces the fire resistance that ApplyPrototype copied from the prototype: from here
      // on the fire material's value counts, or 0 without a material.
      mResistance[IR_FIRE] = fire->mMaterial != nullptr ? fire->mMaterial->mHeatRes : 0.0f;
      // This places the fire object once; RefreshChildren then keeps it with the person.
      fire->SetTransform({mPosition.x, mPosition.y, mPosition.z, 1.0f}, mRotation);
      fire->SetOuterRadius(kFireRadius);
      fire->SetInnerRadius(kFireRadius);
    }
  }
  mSavedValue = 0;
}

bool EPerson::LoadModel(const char* name) {
  if (!EGenericObject::LoadModel(name)) return false;
  if (GetSceneEditor().Exists() && mEquipment != EQUIP_NONE) {
    // The kind is kept in a local while the equipment goes to none and back, which sets it up
    // again on the newly loaded model.
    const int32_t equipment = mEquipment;
    SetEquipment(EQUIP_NONE);
    SetEquipment(equipment);
  }
  if (mBloodPuddle) SetBleeding(true);
  return true;
}

void EPerson::RefreshChildren() {
  EGenericObject::RefreshChildren();
  // GetFireObject is asked instead of the member, so a fire object named by ID follows the person
  // too.
  if (EFireObject* fire = GetFireObject()) fire->SetTransform({mPosition.x, mPosition.y, mPosition.z, 1.0f}, mRotation);
}

void EPerson::ChangePrototype(const char16_t* fileName) {
  // The prototype's values are applied only after a successful switch. InitDefaults does not run
  // again, so health, life and contamination stay as they are.
  if (SwitchPrototype(fileName)) ApplyPrototype(mPrototype);
}

// ------------------------------------------------------------------------------------------
// Visibility and entities
// ------------------------------------------------------------------------------------------

void EPerson::Hide() {
  EGenericObject::Hide();
  if (!GetSceneGameSession().Exists()) return;
  for (EScreenMask* mask : {mScreenMaskA, mScreenMaskB})
    if (mask != nullptr && mask->IsShown()) mask->Hide();
}

void EPerson::RemoveEntity(bool keep) {
  EGenericObject::RemoveEntity(keep);
  // With keep set, the equipment model and the markers survive the call; otherwise they go along
  // with the body's entity.
  if (keep) return;
  ReleaseEntity(mEquipmentEntity);
  DestroyOwned(mContamMarker);
  DestroyOwned(mEscapeMarker);
  DestroyOwned(mSpecialContamMarker);
}

void EPerson::HideEquipmentModel() {
  // The entity stays and only its mask is cleared, so ShowEquipmentModel can bring it back without
  // loading. The cast also covers a person without equipment, as null stays null.
  if (auto* shown = dynamic_cast<eng::ModelEntity*>(mEquipmentEntity)) shown->SetVisibleBitmask(0);
}

void EPerson::ShowEquipmentModel() {
  if (auto* shown = dynamic_cast<eng::ModelEntity*>(mEquipmentEntity)) shown->SetVisibleBitmask(1);
}

void EPerson::RemoveAttachedEntity() { ReleaseEntity(mAttachedEntity); }

bool EPerson::CollectTechniques(std::vector<std::shared_ptr<eng::Technique>>& out, const char* name) {
  if (!EGenericObject::CollectTechniques(out, name)) return false;
  // Frozen techniques count as success, but the held models keep their present look.
  if (mTechniquesFrozen) return true;
  for (eng::Entity* held : {mEquipmentEntity, mAttachedEntity}) {
    auto* model = dynamic_cast<eng::ModelEntity*>(held);
    if (model == nullptr) continue;
    // A held model has three cases: a fading person passes its techniques on to it, a model still
    // carrying the transparent mask after the fade is put back, and otherwise nothing is touched.
    // The mask thus serves as the memory that a fade took place.
    if (mTransparent) {
      ApplyShaderSetToEntity(held, out, false);
      SetPartEntityTransparent(held, true);
    } else if (model->GetVisibleBitmask() == kTransparentEntityMask) {
      // Back from a fade: its own look and its place in the main view again.
      ApplyShaderSetToEntity(held, {}, false);
      SetPartEntityTransparent(held, false);
    }
  }
  return true;
}

void EPerson::CollectTransparent() {
  EGenericObject::CollectTransparent();
  if (!mTransparent) return;
  CollectTransparentPart(mEquipmentEntity);
  CollectTransparentPart(mAttachedEntity);
}

void EPerson::SetAttachedModel(const char16_t* name) {
  // The old model and its name go first, so each early return below leaves the person holding
  // nothing, with an empty name.
  RemoveAttachedEntity();
  mAttachedModel = BLWString();
  if (name == nullptr || *name == 0) return;
  // The name comes from savegames and peers: it must stay inside the held models' folder.
  if (!BLPathStaysInDevice(name)) {
    BLConsolePrintf("?Held model name leaves its folder: %s", BLWString(name).ToNarrow().GetText());
    return;
  }
  mAttachedModel = BLWString(name);
  BLWString path(kAttachedModelFolder);
  path += mAttachedModel;
  PrototypeModelHost* host = GetPrototypeModelHost();
  mAttachedEntity = host != nullptr ? host->CreateModelEntity(0, eng::Vec3{0.0f, 0.0f, 0.0f}, path.ToNarrow().GetText())
                                    : nullptr;
  if (mAttachedEntity == nullptr) {
    // The name is taken back when no entity could be made, so that name and entity agree when this
    // method returns.
    mAttachedModel = BLWString();
    return;
  }
  if (ConsoleFlag("zq_novistest"))
    if (auto* shown = dynamic_cast<eng::ModelEntity*>(mAttachedEntity)) shown->SetVisibilityTested(false);
  UpdateAttachedModel();
}

void EPerson::ClearAttachedModel() {
  RemoveAttachedEntity();
  mAttachedModel = BLWString();
}

// ------------------------------------------------------------------------------------------
// Physics: the ragdoll state and blasts
// ------------------------------------------------------------------------------------------

void EPerson::SetPhysicsMode(bool on) {
  if (on == mPhysicsMode) return;
  EGenericObject::SetPhysicsMode(on);
  // The trace box is set after the base class has switched, and only on a real change, as the
  // first line returns for an unchanged state.
  SetStandingTraceBox();
}

void EPerson::EnablePhysics() {
  const SceneGameSession& session = GetSceneGameSession();
  if (session.IsMultiplayerSession() && zq_mp_nophysics.GetBool()) return;
  if (IsAnimal()) return;
  // A rescue dog gets no ragdoll; it is hidden instead.
  if (IsRescueDog()) {
    Hide();
    return;
  }
  // Without a session, or on a client, the person only goes limp. Splitting a stretcher team,
  // dropping things and injuring are done further down, on the machine that is not a client.
  if (!session.Exists() || IsClientSession(session)) {
    EGenericObject::EnablePhysics();
    mRagdoll = true;
    PauseAnimations();
    return;
  }
  if (session.IsMultiplayerSession() && zq_mp_noragdolls.GetBool()) return;
  EPerson* partner = nullptr;
  // The team is split before the hands are emptied, and this call also supplies the partner needed
  // below.
  const bool split = SplitStretcherTeam(&partner, nullptr);
  DropEverything();
  if (split) {
    SetAnimation("idle", true, false, false);
    mNeedsIdleAnim = true;
  }
  EGenericObject::EnablePhysics();
  mRagdoll = true;
  if (split) {
    // Both bearers are injured here and not in the partner's own EnablePhysics call, because that
    // call finds no team left to split. For the same reason it does not come back to this person.
    Injure(IR_ENERGY, true, -1);
    if (partner != nullptr) {
      partner->SetAnimation("idle", true, false, false);
      partner->mNeedsIdleAnim = true;
      partner->EnablePhysics();
      partner->Injure(IR_ENERGY, true, -1);
    }
  }
  // Pausing comes last, since the idle animation of a split team has to be set before it is
  // stopped.
  PauseAnimations();
}

void EPerson::ApplyBlast(Actor* forceField) {
  if (IsAnimal()) return;
  // An actor that is not a force field gives null here and the blast is ignored.
  const auto* field = static_cast<const ForceField*>(Actor::AsKind(forceField, AK_FORCE_FIELD));
  if (field == nullptr) return;
  eng::Vec4 force{0.0f, 0.0f, 0.0f, 1.0f};
  field->GetForceAt({mPosition.x, mPosition.y, mPosition.z, 1.0f}, force);
  eng::Vec3 push{force.x, force.y, force.z};
  float length = push.Length();
  // Written this way round, the test also turns away a length that is not a number, which a plain
  // "less than" would let through.
  if (!(length >= kBlastThreshold)) return;
  // EnablePhysics may decline, for instance in a multiplayer game with ragdolls off. The push and
  // the injury below are applied all the same.
  if (!IsRagdoll()) EnablePhysics();
  if (length > kBlastMaxPush) {
    // Scaling the whole vector keeps its direction: a push of twice the maximum is halved in each
    // component. The length is cut as well because the injury is reckoned from it, so one blast
    // injures by at most kBlastMaxPush times kBlastInjuryFactor.
    push = push * (kBlastMaxPush / length);
    length = kBlastMaxPush;
  }
  ApplyImpulse(push);
  AddInjury(IR_ENERGY, length * kBlastInjuryFactor, -1, true);
}

// ------------------------------------------------------------------------------------------
// Per tick and per frame
// ------------------------------------------------------------------------------------------

void EPerson::UpdateVisuals(float frameTime) {
  // A firefighter holding only the hose moves its jet's shader time on with the frame.
  if (IsFirefighter() && mEquipment == EQUIP_FIREHOSE && GetRoleType() == PRT_SQUAD) {
    const auto* squad = dynamic_cast<const PersonRoleSquad*>(mRole.get());
    if (squad != nullptr && squad->GetJet() != nullptr) squad->GetJet()->AdvanceShaderTime(frameTime);
  }
  // In the editor the equipment follows the hands every frame (nothing ticks there).
  if (GetSceneEditor().Exists()) UpdateEquipmentModel();
}

float EPerson::GetSpeed() const {
  float factor = 1.0f;
  // The place changes the speed only for a diver in water; everyone else keeps the factor 1. The
  // role's speed goes before mSpeed, which counts only while there is no role.
  if (IsDiver() && mInWater) factor = GetSpeedFactorAt(mPosition);
  return (mRole != nullptr ? mRole->GetSpeed() : mSpeed) * factor;
}

// ------------------------------------------------------------------------------------------
// Leaving the scene
// ------------------------------------------------------------------------------------------

void EPerson::OnRemove() {
  EGenericObject::OnRemove();
  // A contaminated person taken out of a running game counts as a death. The count is made before
  // the mission hears of it, and without a mission neither happens.
  if (!IsContaminated() || !InGame()) return;
  EMission* mission = GetSceneGameSession().GetMission();
  if (mission == nullptr) return;
  CountDeath();
  mission->OnPersonDied(this);
}

// ------------------------------------------------------------------------------------------
// Paths, houses, vehicle and treatment
// ------------------------------------------------------------------------------------------

void EPerson::StartOnPath() {
  // An injured person does not set off, with one exception: a drowning person, whose role sets the
  // injury state to 1, may still follow its path.
  if (mLinked || (mInjuryState > 0 && !IsDrowning()) || mVehicleId >= 0 || IsInContainer() || IsRagdoll()) return;
  if (mStandardPath.IsEmpty() && mEscapePath.IsEmpty()) return;
  // The random wait spreads the departures of persons started together: a draw of 0.25 makes this
  // one wait 1.
  PushAction<EActionWait>(APM_APPEND, 4.0f * RandomFloat());
  const bool escaping = mRole != nullptr && mRole->IsEscaping();
  SetPathByNameW((escaping ? mEscapePath : mStandardPath).GetText(), true, 0.0f);
}

void EPerson::ResolveOpenHouse() {
  const int32_t id = mOpenHouseId;
  // The stored ID is used up before the search, so a second call does nothing and a house that no
  // longer exists leaves the person outside.
  mOpenHouseId = -1;
  EScene* scene = EScene::Get();
  if (id < 0 || scene == nullptr) return;
  auto* house = static_cast<EOpenHouse*>(scene->FindOpenHouse(id));
  if (house == nullptr) return;
  SetOpenHouse(house);
  if (GetSceneEditor().Exists()) mOwnerHouseID = id;
}

EGenericObject* EPerson::GetOpenHouse() const { return GetOccupiedHouse(); }

EFireObject* EPerson::GetFireObject() const {
  // A fire object named by ID goes before the person's own. It is looked up on each call and gives
  // null once it is gone, with no return to the own one.
  if (mNamedFireObjectId < 0) return mFireObject;
  EScene* scene = EScene::Get();
  return scene != nullptr ? ToFireObject(scene->FindFireObject(mNamedFireObjectId)) : nullptr;
}

EGenericObject* EPerson::GetVehicle() const {
  EScene* scene = EScene::Get();
  // The vehicle is kept as an ID and searched each time, so one that has left the scene gives null
  // and no stale pointer.
  if (mVehicleId < 0 || scene == nullptr) return nullptr;
  return dynamic_cast<EGenericObject*>(scene->FindVehicle(mVehicleId));
}

EGenericObject* EPerson::FindRepairTarget() const {
  EScene* scene = EScene::Get();
  if (scene == nullptr || GetOpenHouse() != nullptr || mVehicleId >= 0) return nullptr;
  SceneGrid& grid = scene->mGrid;
  if (!grid.FindObjects(mPosition.x, mPosition.y, mPosition.z, kRepairSearchRange, AK_VEHICLE)) return nullptr;
  // The mark covers the whole walk over the grid's shared result list and is taken off after the
  // loop. A return added inside the loop would leave it set.
  grid.mResultsInUse = true;
  // Every candidate asks the heat at its place: the scope answers from one index of the fires.
  FireHeatScope heat;
  EGenericObject* best = nullptr;
  float bestDistance = kRepairSearchRange;
  for (Actor* actor : grid.GetResults()) {
    auto* vehicle = dynamic_cast<EGenericObject*>(actor);
    if (vehicle == nullptr || vehicle->GetKind() != AK_VEHICLE || vehicle->IsHidden() ||
        vehicle->HasFlag(OF_HIDDEN | OF_BLOCKED | OF_FLAG_30) || vehicle->IsWrecked() || vehicle->IsRecovering() ||
        vehicle->IsCivil())
      continue;
    const float energy = vehicle->GetEnergy();
    // Only a damaged vehicle with more than a tenth of its energy qualifies: of a maximum of 1000,
    // 500 is accepted, while 100 and 1000 are not.
    if (!(energy < vehicle->GetMaxEnergy()) || !(energy > 0.1f * vehicle->GetMaxEnergy())) continue;
    const float distance = (vehicle->mPosition - mPosition).Length();
    // The best distance starts at the search range and shrinks with each find, so the heat is
    // asked only for candidates at least as near as the best so far. Of two equally near ones the
    // later wins.
    if (distance > bestDistance || GetHeatAt(vehicle->mPosition) > 0.0f) continue;
    best = vehicle;
    bestDistance = distance;
  }
  grid.mResultsInUse = false;
  return best;
}

EGenericObject* EPerson::GetTreatedBy() const {
  EScene* scene = EScene::Get();
  return mTreatedById < 0 || scene == nullptr ? nullptr : scene->FindGenericObject(mTreatedById);
}

// ------------------------------------------------------------------------------------------
// Roles
// ------------------------------------------------------------------------------------------

void EPerson::SetRole(int32_t type, bool quiet) {
  // Asking for the role the person already has keeps the role object with all its state.
  if (type == PRT_NONE || (mRole != nullptr && mRole->GetType() == type)) return;
  mReactionMode = 2;
  std::unique_ptr<PersonRoleInfo> role = MakePersonRole(type, this);
  if (role == nullptr) return;
  const EScene* scene = EScene::Get();
  const bool loading = scene != nullptr && scene->mLoadingArchive;
  // While an archive loads, the values in this switch and the controllable flag are left alone;
  // the role object, the reaction mode and the shootable flag still change.
  if (!loading) {
    switch (type) {
      case PRT_CIVILIAN: mTerrainClass = 9; break;
      case PRT_SQUAD:
        mTerrainClass = 10;
        mReactionMode = 1;
        mClassified = true;
        mPlayerUnit = true;  // the squad's persons are the player's units
        break;
      case PRT_GANGSTER:
        mTerrainClass = 9;
        mReactionMode = 1;
        break;
      case PRT_DROWNING:
        // The quiet way writes the injured state straight into the fields; the other goes through
        // Injure with all that it sets off. Reading a record uses the quiet way.
        if (quiet) {
          mInjuryState = 1;
          mHealth = 0.0f;
          mInjuryReason = IR_DROWN;
          DestroyOwned(mEscapeMarker);
        } else {
          Injure(IR_DROWN, true, -1);
        }
        mTerrainClass = 9;
        SetStandingTraceBox();
        break;
      // The new role is asked through the local pointer, because mRole still holds the old one
      // until the move below.
      case PRT_ANIMAL: mTerrainClass = role->UsesFlightTerrain() ? 8 : 13; break;
      default: break;
    }
  }
  if (type == PRT_GANGSTER) SetFlag(OF_SHOOTABLE);
  mRole = std::move(role);
  // This must follow the move: IsCommandable asks for the role type, and before it would answer
  // for the old role.
  if (!loading) SetControllable(IsCommandable(), false);
}

bool EPerson::SetBehaviour(int32_t behaviour) {
  // A role without behaviours refuses every number, and the maximum itself is still allowed.
  if (mRole == nullptr || !mRole->HasBehaviour() || behaviour < 0 || behaviour > mRole->GetMaxBehaviour()) return false;
  mRole->StoreBehaviour(behaviour);
  return true;
}

void EPerson::LeaveWaitingPoint() {
  if (mRole != nullptr && GetRoleType() == PRT_CIVILIAN) mRole->LeaveWaitingPoint();
}

int32_t EPerson::GetAnimalBehaviour() const {
  // The 0 for a person that is no animal is also a valid animal behaviour, so a caller that must
  // tell them apart has to ask the role type.
  return mRole != nullptr && GetRoleType() == PRT_ANIMAL ? mRole->GetBehaviour() : 0;
}

void EPerson::MarkSpawnedAnimal() {
  ++mAnimalCounter;
  mReactionMode = 1;
}

bool EPerson::IsCommandable() const {
  // SetRole takes the controllable flag from this answer, but a later injury, link, vehicle or
  // ragdoll changes only the answer; the flag is not updated here.
  return GetRoleType() == PRT_SQUAD && mInjuryState <= 0 && !mLinked && mVehicleId < 0 && !IsInContainer() &&
         !IsRagdoll();
}


bool EPerson::CanRun() const {
  // Outside the squad running depends on the situation: escaping, the flee level 2 or following a
  // leader.
  if (GetRoleType() != PRT_SQUAD)
    return (mRole != nullptr && mRole->IsEscaping()) || mFleeLevel == 2 || mFollowLeaderId != -1;
  // A squad member is held back by its load first: carrying someone it needs the "paramedicget"
  // animation, and with a companion the "SendDog" command. Only then does having a "run" animation
  // decide.
  if (GetCarriedPersonID() != -1 && !HasAnimation("paramedicget")) return false;
  if (mCompanionID != -1 && !HasCommand("SendDog")) return false;
  return HasAnimation("run");
}

// ------------------------------------------------------------------------------------------
// The role's part of the map-stream record
// ------------------------------------------------------------------------------------------

bool EPerson::WriteRoleRecord(BLFile* file) {
  const uint32_t version = PersonRoleInfo::kStreamVersion;
  const int32_t type = GetRoleType();
  // The record is the role version, the type and then the role's own data, in the order
  // ReadRoleRecord expects. The first failure ends the writing, and a person without a role
  // reports failure too.
  return WriteStreamBytes(file, &version, 4) && WriteStreamBytes(file, &type, 4) && mRole != nullptr &&
         mRole->WriteToStream(file);
}

bool EPerson::ReadRoleRecord(BLFile* file, uint32_t personVersion) {
  uint32_t roleVersion = 0;
  // Person versions up to 262 have no role version, which then stays 0: a record of version 262
  // starts directly with the type, one of 263 with four bytes of role version.
  if (personVersion > 262 && !ReadStreamBytes(file, &roleVersion, 4)) return false;
  int32_t type = 0;
  if (!ReadStreamBytes(file, &type, 4)) return false;
  // The data that follows belongs to the stored type: a type no role has cannot be read past.
  if (type < PRT_CIVILIAN || type > PRT_ANIMAL) {
    BLConsolePrintf("?Invalid person role type %d.", type);
    return false;
  }
  // The quiet form keeps a stored drowning role from injuring the person anew. If the type is the
  // one the person already has, the existing role object is filled in.
  SetRole(type, true);
  if (mRole == nullptr) return false;
  // Before version 262 an animal's role data is this single byte, so the role's own reader must
  // not run on it.
  if (personVersion < 262 && type == PRT_ANIMAL) {
    uint8_t escaping = 0;
    if (!ReadStreamBytes(file, &escaping, 1)) return false;
    mRole->mEscaping = escaping;
    return true;
  }
  return mRole->ReadFromStream(file, roleVersion);
}

// ------------------------------------------------------------------------------------------
// Stimuli
// ------------------------------------------------------------------------------------------

bool EPersonStimulus::SerializeTo(BLArchive& archive) {
  // SerializeFrom reads in this same order. The direction's fourth component is not stored; the
  // reader sets it to 1.
  archive.WriteFloat(mStrength);
  archive.WriteFloat(mDirection.x);
  archive.WriteFloat(mDirection.y);
  archive.WriteFloat(mDirection.z);
  archive.WriteInt32(mType);
  archive.WriteInt32(mSourceId);
  return !archive.HasFailed();
}

bool EPersonStimulus::SerializeFrom(BLArchive& archive) {
  float values[4] = {};
  int32_t type = 0;
  int32_t source = -1;
  for (float& value : values) archive.ReadFloat(value);
  archive.ReadInt32(type);
  archive.ReadInt32(source);
  // The archive is asked once, after all reads. The values sit in locals until every test has
  // passed, so a short record or one with an infinite or undefined number leaves the stimulus
  // unchanged.
  if (archive.HasFailed()) return false;
  for (float value : values)
    if (!std::isfinite(value)) return false;
  mStrength = values[0];
  mDirection = {values[1], values[2], values[3], 1.0f};
  mType = type;
  mSourceId = source;
  return true;
}
