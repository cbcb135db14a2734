// EMissionD03's scripted scenes: the opening flight, the three danger scenes of the persons at
// risk, the cable car with its swaying, cutting and fall, the closed zones and the dives. Every
// named object is looked up again at each use; a missing one skips its step, and a danger scene
// still ends with its failure.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "audio/soundsystem.h"
#include "baselib/codepage.h"
#include "game/actions/action.h"
#include "game/actions/become_actions.h"
#include "game/actors/virtual_object.h"
#include "game/mission_scripts/mission_d03.h"
#include "game/missions/game_camera.h"
#include "game/missions/mission_host.h"
#include "game/objects/actor.h"
#include "game/objects/generic_object.h"
#include "game/persons/person.h"
#include "game/routefinder/route_finder.h"
#include "game/scene/camera_registry.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"
#include "particles/particle_effect.h"

namespace {

// CloseZones sets the lock bit and ReleaseZones clears both the lock and the blocked bit. The
// first bit is set by SetTramModel together with the link to the trapped person.
constexpr uint32_t kD03Enclosed = 0x1;
constexpr uint32_t kD03SceneLock = 0x40000000;
constexpr uint32_t kD03SceneBlocked = 0x80000000;
// The jaws of life, the equipment that cuts the cable car open.
constexpr uint32_t kD03Jaws = 2;
constexpr int32_t kD03UnitsPerMetre = 100;

constexpr const char16_t* kD03TramAlternative = u"mod:Prototypes/Vehicles/Wrecks_sliceable/m03d_tram_01d.zqp";
constexpr const char16_t* kD03TramNormal = u"mod:Prototypes/Vehicles/Wrecks_sliceable/m03d_tram01b.zqp";

// Null on either side never matches, so a nameless timer or command falls through the tests.
// Letter case is ignored.
bool D03SceneNamed(const char* a, const char* b) {
  return a != nullptr && b != nullptr && BLAnsiCompareNoCase(a, b) == 0;
}

// The identifiers in State start at -1 for "not found"; a negative one gives null without asking
// the scene.
EGenericObject* D03SceneFind(int32_t id) {
  EScene* scene = EScene::Get();
  return scene != nullptr && id >= 0 ? scene->FindGenericObject(id) : nullptr;
}

EPerson* D03ScenePerson(int32_t id) {
  EScene* scene = EScene::Get();
  return scene != nullptr && id >= 0 ? ToPerson(scene->FindPerson(id)) : nullptr;
}

// The static cast relies on AsKind having checked the kind first; a plain cast of the found actor
// would not notice a wrong one.
VirtualObject* D03SceneZone(int32_t id) {
  EScene* scene = EScene::Get();
  if (scene == nullptr || id < 0) return nullptr;
  return static_cast<VirtualObject*>(Actor::AsKind(scene->FindVirtualObject(id), AK_VIRTUAL_OBJECT));
}

void D03PlaySound(const char16_t* sample, const eng::Vec3& at) {
  if (ESoundSystem* sounds = ESoundSystem::Get()) sounds->PlaySample3DAtVector(sample, at);
}

// The object an action's first slot names: the object itself or its identifier.
EGenericObject* D03SceneSlot(const EActionInfo& info, int slot) {
  if (EGenericObject* object = info.GetObject(slot)) return object;
  return D03SceneFind(info.GetInt(slot));
}

// The kinds a zone holds that it closes: plain objects, houses, vehicles, enterable houses.
bool D03ZoneKind(const Actor& actor) {
  // Persons are left out on purpose: CloseZones then tests them against ropePersons, and
  // ReleaseZones leaves them to UpdateRopePersons.
  const int kind = actor.GetKind();
  return kind == AK_OBJECT || kind == AK_HOUSE || kind == AK_VEHICLE || kind == AK_OPEN_HOUSE;
}

// The first three letters of both names agree (case-blind) and the object's name ends in
// "Splash".
bool D03IsSplashOf(const char* marker, const char* person) {
  if (marker == nullptr || person == nullptr) return false;
  const size_t length = std::strlen(marker);
  // The length tests come first: without them marker + length - 6 could point before the text and
  // the loop below could read past a short name. For "W01_Splash" (10 letters) the ending is
  // compared from index 4, and the marker then fits a person whose name starts with "W01".
  if (length < 6 || std::strlen(person) < 3 || BLAnsiCompareNoCase(marker + length - 6, "Splash") != 0) return false;
  // The casts matter because tolower is undefined for negative char values, which letters beyond
  // ASCII can give.
  for (int i = 0; i < 3; ++i)
    if (std::tolower(static_cast<unsigned char>(marker[i])) != std::tolower(static_cast<unsigned char>(person[i])))
      return false;
  return true;
}

}  // namespace

// =============================================================================================
// Scene start and end
// =============================================================================================

void EMissionD03::BeginScene(const char* cameraPoint, float transition, int32_t state) {
  if (GameCamera* camera = GetCameraController()) camera->BeginCutscene(true, false);
  BeginCutscene(0.0f);
  // StartW01Scene passes null here because it works out its own camera move; the other scenes name
  // a fixed camera point.
  if (cameraPoint != nullptr)
    if (EScene* scene = EScene::Get()) scene->PlayCameraPoint(BLString(cameraPoint), transition, true, false);
  // The state tells OnCameraMoveFinished which scene the arriving camera belongs to, so each
  // caller must pass the "Moving" state of its own scene.
  mState.cutscene = state;
  GetMissionHost().HideMouseCursor();
}

// Counterpart of BeginScene, also used after the opening flight. With the state back at
// kSceneNone, a later camera arrival is ignored by OnCameraMoveFinished.
void EMissionD03::EndScene() {
  EndLetterbox(0.0f);
  if (GameCamera* camera = GetCameraController()) camera->EndCutscene(false, 0.0f);
  mState.cutscene = kSceneNone;
  GetMissionHost().ShowMouseCursor();
}

// The speed is scaled by kD03UnitsPerMetre, so the default of 5.0 becomes 500. No hold timer
// follows this flight: its arrival ends the scene and adds the objectives.
void EMissionD03::StartOpeningFlight() {
  if (EScene* scene = EScene::Get())
    scene->StartCameraFlight("cutscene", mState.openingCamSpeed * kD03UnitsPerMetre, 0.0f);
  mState.cutscene = kSceneOpening;
  GetMissionHost().HideMouseCursor();
}

// =============================================================================================
// The danger scenes
// =============================================================================================

void EMissionD03::StartW01Scene() {
  EPerson* person = D03ScenePerson(mState.w01);
  EScene* scene = EScene::Get();
  if (person == nullptr || scene == nullptr) return;
  eng::Vec3 look = person->mPosition;
  // Held by a rescuer or carried by a vehicle: the camera looks at the holder, which stops.
  EGenericObject* holder = person->GetAttachedTo();
  if (holder != nullptr && holder != person) {
    look = holder->mPosition;
    holder->ClearActions();
  }
  BeginScene(nullptr, 0.0f, kSceneW01Moving);
  if (scene->mCamera != nullptr) {
    // The camera keeps its present angles and only moves: it is set back 2000 units along its
    // forward axis, which leaves the looked-at point straight ahead. With forward (1, 0, 0) and a
    // person at (5000, 0, 300) it goes to (3000, 0, 300).
    const eng::Vec3& angles = scene->mCamera->GetOrientation();
    const eng::Mat3 rotation = eng::EulerToMatrix(angles);
    const eng::Vec3 forward = rotation.Column(0);
    const eng::Vec3 at = look - forward * 2000.0f;
    scene->AddCameraMove(eng::Vec4{at.x, at.y, at.z, 1.0f}, eng::Vec4{angles.x, angles.y, angles.z, 1.0f},
                         mState.transition[kW01], true, false);
  }
}

void EMissionD03::StartW02Scene() {
  BeginScene("cutscene_W02", mState.transition[kW02], kSceneW02Moving);
}

void EMissionD03::StartW03Scene() {
  BeginScene("cutscene_W03", mState.transition[kW03], kSceneW03Moving);
}

// tramFallen is set as the scene begins, before the camera arrives. From then on the sway and
// creak timers do nothing, IsCommandAllowed refuses the jaws on the car and OnActionStart answers
// 2 for them.
void EMissionD03::StartTramFall() {
  BeginScene("cutscene_tram", mState.transition[kTram], kSceneTramMoving);
  mState.tramFallen = true;
}

// Only the opening and the "Moving" states react. The "Holding" states reach the default, so a
// second arrival during a hold cannot kill, injure or start timers again.
void EMissionD03::OnCameraMoveFinished() {
  State& s = mState;
  switch (s.cutscene) {
    case kSceneOpening:
      EndScene();
      AddObjectives();
      return;
    case kSceneW01Moving:
    case kSceneW02Moving:
    case kSceneW03Moving:
    case kSceneTramMoving:
      OnSceneArrival();
      return;
    default:
      return;
  }
}

// Second stage of a danger scene: the hold timer is started, the state goes from "Moving" to
// "Holding", and then the event itself is staged. The timer is started before any person is looked
// up, so a missing person cannot keep the scene from ending through OnSceneTimer.
void EMissionD03::OnSceneArrival() {
  State& s = mState;
  switch (s.cutscene) {
    case kSceneW01Moving: {
      mTimers.Add("timer_cutscene_W01", 1, s.duration[kW01]);
      mTimers.Restart("timer_cutscene_W01");
      s.cutscene = kSceneW01Holding;
      if (EPerson* person = D03ScenePerson(s.w01)) {
        person->RemoveHighlight();
        person->Kill(4, -1);
      }
      return;
    }
    case kSceneW02Moving: {
      mTimers.Add("timer_cutscene_W02", 1, s.duration[kW02]);
      mTimers.Restart("timer_cutscene_W02");
      s.cutscene = kSceneW02Holding;
      EPerson* person = D03ScenePerson(s.w02);
      if (person == nullptr) return;
      person->RemoveHighlight();
      // The person has to be taken out of the house first: the house link, the placement and the
      // lock all go before the person is injured and a spot on the ground is sought.
      person->SetOpenHouse(nullptr);
      person->SetPlacement(EGenericObject::kPlaceCustom);
      person->ReleaseLock();
      person->mJumpState = 1;
      person->Injure(0, true, -1);
      const eng::Vec4 side = person->GetSideAxis();
      // The spot lies 100 units against the side axis, and the ground probe starts 150 units above
      // it. A person at (1000, 2000, 400) with side (1, 0, 0) gives (900, 2000, 400), probed from
      // height 550.
      const eng::Vec3 beside = person->mPosition - eng::Vec3{side.x, side.y, side.z} * 100.0f;
      eng::Vec3 ground = GetSceneRouteFinder().SnapPointToGround(beside + eng::Vec3{0.0f, 0.0f, 150.0f});
      GetSceneRouteFinder().FindFreePosition(person, ground, 100.0f, 1.0f, 0x2000);
      D03PlaySound(u"mod:Audio/FX/voices/man/2/flee01.wav", person->mPosition);
      return;
    }
    case kSceneW03Moving: {
      mTimers.Add("timer_cutscene_W03", 1, s.duration[kW03]);
      mTimers.Restart("timer_cutscene_W03");
      s.cutscene = kSceneW03Holding;
      // The person may already be gone (its death started the scene): its steps are skipped.
      EPerson* person = D03ScenePerson(s.w03);
      if (person == nullptr) return;
      person->RemoveHighlight();
      D03PlaySound(u"mod:Audio/FX/voices/man/2/flee02.wav", person->mPosition);
      // A person whose injury state is already 3 or more gets no second death. The action is
      // appended, so it comes after those already queued.
      if (person->GetInjuryState() < 3) person->PushAction<EActionBecomeDead>(APM_APPEND, 0u);
      return;
    }
    case kSceneTramMoving: {
      // The cutters let go of the car.
      if (EScene* scene = EScene::Get()) {
        // The identifiers are collected first and the persons changed in a second loop, so that
        // nothing set off by ClearActions can disturb the walk through the person list. Each one
        // is looked up again because an earlier step may have removed it.
        std::vector<int32_t> cutters;
        for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
          const EPerson* person = ToPerson(node->mValue);
          if (person != nullptr && person->IsFirefighter() && person->GetEquipment() == kD03Jaws &&
              person->HasAction("EActionUseEquipment"))
            cutters.push_back(person->GetId());
        }
        for (int32_t id : cutters) {
          EPerson* person = D03ScenePerson(id);
          if (person == nullptr) continue;
          person->ClearActions();
          person->PlayIdleAnim();
          person->SetControllable(true, false);
        }
      }
      mTimers.Add("timer_cutscene_tram", 1, s.duration[kTram]);
      mTimers.Restart("timer_cutscene_tram");
      // The two splash delays run independently of the hold. With the default values the hold ends
      // after 1.0 while the splashes come at 2.0 and 3.5, so the sounds may follow the end of the
      // scene.
      mTimers.Add("timer_cutscene_tram_sound", 1, mTramSound);
      mTimers.Restart("timer_cutscene_tram_sound");
      mTimers.Add("timer_cutscene_tram_sound2", 1, mTramSound2);
      mTimers.Restart("timer_cutscene_tram_sound2");
      s.cutscene = kSceneTramHolding;
      // The normal model goes back on before the fall animation is played on it. With the door
      // closed SetTramModel also renews the link, which FindLinkedObject below needs to find the
      // trapped person.
      if (s.tramAltModel) SetTramModel(false);
      EGenericObject* tram = FindTram();
      if (tram == nullptr) return;
      PlayTramAnimation(*tram, s.tramDoorOpen ? "dooropenfall" : "doorclosedfall");
      // Reached only while a person is still linked to the car. The link name is emptied because
      // the person it names is removed, and the loss is added to injuredNoted.
      if (EPerson* trapped = ToPerson(tram->FindLinkedObject())) {
        trapped->Kill(4, -1);
        if (EScene* scene = EScene::Get()) scene->RemoveActor(trapped);
        tram->mLinkName = BLWString();
        ++s.injuredNoted;
      }
      return;
    }
    default:
      return;
  }
}

// Returns true for every timer name that belongs to the scenes, even when there was nothing left
// to do, and false for any other name so that the caller can go on looking.
bool EMissionD03::OnSceneTimer(const char* name) {
  State& s = mState;
  if (D03SceneNamed(name, "Timer_CutSceneMissionStartStart")) {
    StartOpeningFlight();
    return true;
  }
  // The three persons' scenes differ only in the timer name: each ends with the same failure
  // reason. The cable car's timer below sets no failure.
  for (const char* hold : {"timer_cutscene_W01", "timer_cutscene_W02", "timer_cutscene_W03"}) {
    if (!D03SceneNamed(name, hold)) continue;
    EndScene();
    s.failReason = kFailPersonAtRiskLost;
    return true;
  }
  if (D03SceneNamed(name, "timer_cutscene_tram")) {
    EndScene();
    // The whirl may not exist, for instance when the hold ended before the second splash, hence
    // the null test. It is stopped before its owner gives it up.
    if (ParticleEffect* whirl = mWhirl.Get()) whirl->Stop();
    mWhirl.Release();
    return true;
  }
  const bool splash = D03SceneNamed(name, "timer_cutscene_tram_sound");
  if (splash || D03SceneNamed(name, "timer_cutscene_tram_sound2")) {
    const Actor* point = D03SceneZone(s.tramSplash);
    if (point == nullptr) return true;
    const eng::Vec4 centre = point->GetCenter();
    const eng::Vec3 at{centre.x, centre.y, centre.z};
    if (splash) {
      D03PlaySound(u"mod:Audio/FX/misc/Watersplash02.wav", at);
      // The splash is a one-off: a local owner creates it and lets it go at once. The whirl below
      // stays in mWhirl instead, because the end of the scene has to reach it again to stop it.
      OwnedEffect effect("watersplash02");
      if (ParticleEffect* created = effect.Create()) created->SetPosition(at);
      effect.LetGo(false);
    } else {
      D03PlaySound(u"mod:Audio/FX/misc/Watersplash03.wav", at);
      // The whirl lasts until the scene ends; once it has ended (a hold shorter than the splash
      // delay) nothing would stop it any more, so none is made.
      if (s.cutscene == kSceneTramHolding)
        if (ParticleEffect* whirl = mWhirl.Create()) whirl->SetPosition(at);
    }
    return true;
  }
  if (D03SceneNamed(name, "tramFallsTimer")) {
    StartTramFall();
    return true;
  }
  if (D03SceneNamed(name, "tramAnimLoopsTimer")) {
    if (!s.tramFallen) TramSway();
    return true;
  }
  if (D03SceneNamed(name, "tramPlaySoundTimer")) {
    if (!s.tramFallen) TramCreak();
    return true;
  }
  return false;
}

// =============================================================================================
// The cable car
// =============================================================================================

EGenericObject* EMissionD03::FindTram() const { return D03SceneFind(mState.tram); }

void EMissionD03::PlayTramAnimation(EGenericObject& tram, const char* name) {
  tram.SetAnimation(BLString(name), true, false, false);
}

void EMissionD03::SetTramAnimationPosition(EGenericObject& tram, float position) {
  tram.SetAnimationPosition(position);
}

// tramAltModel changes only when the car was found, so the record does not claim a model that was
// never set.
void EMissionD03::SetTramModel(bool alternative) {
  State& s = mState;
  EGenericObject* tram = FindTram();
  if (tram == nullptr) return;
  tram->SetPrototype(alternative ? kD03TramAlternative : kD03TramNormal);
  s.tramAltModel = alternative;
  // The new prototype brings its own flags: the trapped person is linked again.
  if (!s.tramDoorOpen) {
    tram->mLinkName = BLWString(u"tram_person");
    tram->mLinkEnabled = true;
    tram->SetFlag(kD03Enclosed);
  }
}

// While the cutting runs, neither the model nor the animation is touched. Otherwise the sway also
// tidies up: if the shears command brought the alternative model but the cutting never began or
// was aborted, the next sway puts the normal one back.
void EMissionD03::TramSway() {
  State& s = mState;
  if (s.tramCutting) return;
  if (s.tramAltModel) SetTramModel(false);
  if (EGenericObject* tram = FindTram())
    PlayTramAnimation(*tram, s.tramDoorOpen ? "dooropensway" : "doorclosedsway");
}

void EMissionD03::TramCreak() {
  if (const EGenericObject* tram = FindTram()) D03PlaySound(u"mod:Audio/FX/misc/cablecar_m15.wav", tram->mPosition);
}

// First step of the cutting: the command swaps in the alternative model before the action exists.
// OnActionStart then sets tramCutting, which keeps TramSway from undoing the swap, and
// OnActionAbort clears it.
void EMissionD03::OnBeforeCommand(const char* command, EGenericObject* unit, EGenericObject* target) {
  (void)unit;
  const State& s = mState;
  if (D03SceneNamed(command, "UseShears") && target != nullptr && s.tram >= 0 && target->GetId() == s.tram &&
      !s.tramAltModel)
    SetTramModel(true);
}

// Whatever the command is, it is refused only when the car has fallen, the person holds the jaws
// and the target is the car itself. The test for a negative identifier keeps an unfound car from
// matching.
bool EMissionD03::IsCommandAllowed(const char* command, EGenericObject* unit, EGenericObject* target) {
  (void)command;
  const State& s = mState;
  const EPerson* person = ToPerson(unit);
  return !(s.tramFallen && person != nullptr && person->GetEquipment() == kD03Jaws && target != nullptr &&
           s.tram >= 0 && target->GetId() == s.tram);
}

int32_t EMissionD03::OnActionStart(const char* className, EActionInfo* info) {
  if (className == nullptr || info == nullptr || std::strcmp(className, "EActionUseEquipment") != 0) return 0;
  State& s = mState;
  const EPerson* person = ToPerson(info->owner);
  const EGenericObject* target = D03SceneSlot(*info, 1);
  if (person == nullptr || !person->IsFirefighter() || target == nullptr || s.tram < 0 || target->GetId() != s.tram)
    return 0;
  // IsCommandAllowed tests only when the command is given; this covers an action that begins after
  // the fall although its command was accepted before. tramCutting is then left alone.
  if (s.tramFallen) return 2;
  s.tramCutting = true;
  return 0;
}

// Clears tramCutting only for jaws used on the car itself, so an equipment action aborted
// elsewhere does not let the sway interrupt a cut that is still running.
int32_t EMissionD03::OnActionAbort(const char* className, EActionInfo* info) {
  if (className == nullptr || info == nullptr || std::strcmp(className, "EActionUseEquipment") != 0) return 0;
  State& s = mState;
  const EPerson* person = ToPerson(info->owner);
  const EGenericObject* target = D03SceneSlot(*info, 1);
  if (person != nullptr && person->GetEquipment() == kD03Jaws && target != nullptr && s.tram >= 0 &&
      target->GetId() == s.tram)
    s.tramCutting = false;
  return 0;
}

// =============================================================================================
// Zones and dives
// =============================================================================================

void EMissionD03::CloseZones(int list) {
  State& s = mState;
  if (list < 0 || list > 2) return;
  for (int32_t id : s.zones[list]) {
    VirtualObject* zone = D03SceneZone(id);
    if (zone == nullptr) continue;
    // CheckObjects has to run before GetFoundObjects, which hands out what the check found. The
    // identifiers are copied out, and each object is looked up again before its flags change.
    zone->CheckObjects(AK_OBJECT | AK_VEHICLE | AK_PERSON);
    std::vector<int32_t> inside;
    for (Actor* actor : zone->GetFoundObjects())
      if (actor != nullptr) inside.push_back(actor->GetId());
    for (int32_t found : inside) {
      EGenericObject* object = D03SceneFind(found);
      if (object == nullptr) continue;
      if (D03ZoneKind(*object)) {
        object->SetFlag(kD03SceneLock);
      } else if (std::find(s.ropePersons.begin(), s.ropePersons.end(), found) != s.ropePersons.end()) {
        object->SetFlag(kD03SceneLock);
        object->ClearFlag(kD03SceneBlocked);
      }
    }
  }
}

void EMissionD03::ReleaseZones(int list) {
  State& s = mState;
  if (list < 0 || list > 2) return;
  EScene* scene = EScene::Get();
  // The loop runs over a copy, so it stays valid whatever the removal of a zone sets off. The
  // stored list is emptied at the end, which makes a second call for the same list do nothing.
  const std::vector<int32_t> zones = s.zones[list];
  for (int32_t id : zones) {
    VirtualObject* zone = D03SceneZone(id);
    if (zone == nullptr) continue;
    zone->CheckObjects(AK_OBJECT | AK_VEHICLE | AK_PERSON);
    std::vector<int32_t> inside;
    for (Actor* actor : zone->GetFoundObjects())
      if (actor != nullptr) inside.push_back(actor->GetId());
    for (int32_t found : inside) {
      EGenericObject* object = D03SceneFind(found);
      if (object == nullptr || !D03ZoneKind(*object)) continue;
      object->ClearFlag(kD03SceneLock);
      object->ClearFlag(kD03SceneBlocked);
    }
    // The persons are brought up to date separately: the loop above skips them, and their lock bit
    // depends on the rope zones, not on the zone being released.
    UpdateRopePersons();
    if (scene != nullptr) scene->RemoveVirtualObject(zone);
  }
  s.zones[list].clear();
}

// Works in two passes: all rope zones are gathered first and then each person is decided once.
// Deciding zone by zone would let a later zone take the lock from a person standing in an earlier
// one.
void EMissionD03::UpdateRopePersons() {
  State& s = mState;
  std::vector<int32_t> roped;
  for (int32_t id : s.ropeZones) {
    VirtualObject* zone = D03SceneZone(id);
    if (zone == nullptr) continue;
    zone->CheckObjects(AK_OBJECT | AK_VEHICLE | AK_PERSON);
    for (Actor* actor : zone->GetFoundObjects())
      if (actor != nullptr) roped.push_back(actor->GetId());
  }
  for (int32_t id : s.ropePersons) {
    EGenericObject* person = D03SceneFind(id);
    if (person == nullptr) continue;
    if (std::find(roped.begin(), roped.end(), id) != roped.end())
      person->SetFlag(kD03SceneLock);
    else
      person->ClearFlag(kD03SceneLock);
  }
}

// This query also acts: asking about the dummy opens the first and third zone lists. Asking again
// is harmless because ReleaseZones has emptied both by then, and the answer is always true.
bool EMissionD03::IsBulldozeAllowed(EGenericObject* vehicle, EGenericObject* object) {
  (void)vehicle;
  if (object != nullptr && mState.dummy >= 0 && object->GetId() == mState.dummy) {
    ReleaseZones(0);
    ReleaseZones(2);
  }
  return true;
}

void EMissionD03::OnDiveEnd(const EActionInfo& info) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  // The aimed point: the third value of the action's record.
  if (Actor* aimed = scene->FindVirtualObject(info.GetInt(3))) scene->RemoveVirtualObject(aimed);
  const EGenericObject* brought = D03SceneSlot(info, 1);
  if (brought == nullptr) return;
  // The names pair the diver's find with its marker: "W01_Splash" goes when a person whose name
  // begins with "W01" is brought up.
  const BLString personName = brought->GetName();
  for (auto* node = scene->mObjects.First(); node != nullptr; node = scene->mObjects.Next(node)) {
    auto* marker = dynamic_cast<EGenericObject*>(node->mValue);
    if (marker == nullptr) continue;
    const BLString markerName = marker->GetName();
    if (!D03IsSplashOf(markerName.GetText(), personName.GetText())) continue;
    // The walk must end here, since the removal may take the current node out of the list. At most
    // one marker goes per dive.
    scene->RemoveActor(marker);
    return;
  }
}
