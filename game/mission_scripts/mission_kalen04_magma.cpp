// The magma phase of the current edition's fourth campaign mission: the eruption the magma
// cut-scene shows (the earth crack's animation, the magma effects coming up one list after the
// other, the sounds, the camera shake, the workers running away), the pool switching between
// calm and aggressive by the number of units cooling it, the damage an aggressive pool does in
// its zone, and the magma objects that ignite again while nobody cools them.
#include <algorithm>

#include "audio/music.h"
#include "audio/soundsystem.h"
#include "baselib/codepage.h"
#include "baselib/rand15.h"
#include "game/actions/action.h"
#include "game/actions/anim_actions.h"
#include "game/actions/small_actions.h"
#include "game/actors/ambient_polygon.h"
#include "game/actors/virtual_object.h"
#include "game/mission_scripts/mission_kalen04.h"
#include "game/missions/game_camera.h"
#include "game/missions/mission_host.h"
#include "game/objects/generic_object.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/camera_registry.h"
#include "game/scene/escene.h"
#include "game/session/session_cvars.h"
#include "game/vehicles/vehicle.h"

namespace {

// The kinds the aggressive pool collects in its zone: objects, vehicles and persons.
constexpr uint32_t kKalen04MagmaKinds = 2 + 8 + 16;
// The vehicle types the pool never hurts: the fire engines that cool it.
constexpr int kKalen04HeatProofTypes[] = {9, 11, 201, 411};
// Bounds the random search for an idle flare, so a list whose effects are all still running cannot
// hold up the tick.
constexpr int kKalen04FlareTries = 100;

// Gives null for -1, for a missing scene and for an object that no longer exists, so callers test
// one result.
EGenericObject* Kalen04MagmaObject(int32_t id) {
  EScene* scene = EScene::Get();
  return scene != nullptr && id != -1 ? scene->FindGenericObject(id) : nullptr;
}

// The cast also gives null when the identifier belongs to an actor that is no zone.
VirtualObject* Kalen04MagmaZone(int32_t id) {
  EScene* scene = EScene::Get();
  return scene != nullptr && id != -1 ? dynamic_cast<VirtualObject*>(scene->FindActor(id)) : nullptr;
}

bool Kalen04MagmaIsClass(const char* name, const char* wanted) {
  return name != nullptr && BLAnsiCompareNoCase(name, wanted) == 0;
}

// The target identifier of an action that fills slot 1 with it (-1 without an action).
int32_t Kalen04MagmaTarget(EAction* action) {
  // Slot 1 holds a target just for the action classes that put one there, so callers check the
  // class name before they trust the number.
  if (action == nullptr) return -1;
  EActionInfo info;
  action->GetInfo(info);
  return info.GetInt(1);
}

bool Kalen04MagmaCoolsTarget(EAction* action, int32_t target) {
  // The name is compared first: another action may keep something else in slot 1 that happens to
  // equal the pool's identifier.
  return action != nullptr && Kalen04MagmaIsClass(action->GetName(), "EActionCool") &&
         Kalen04MagmaTarget(action) == target;
}

// Shows the objects and starts their effects, or stops the effects and hides them.
void Kalen04MagmaSetActive(const std::vector<int32_t>& ids, bool active) {
  // Identifiers that no longer resolve are passed over, and the rest of the list is still
  // switched.
  for (int32_t id : ids) {
    EGenericObject* object = Kalen04MagmaObject(id);
    if (object == nullptr) continue;
    if (active) {
      // The two directions mirror each other: an object is visible before its effects start, and
      // its effects stop before it is hidden.
      object->Show();
      object->StartEffects();
    } else {
      object->StopEffects();
      object->Hide();
    }
  }
}

// Either sign of an ended effect is enough for a restart.
bool Kalen04MagmaEffectsEnded(const EGenericObject& object) { return object.IsEffectFinished() || object.HasEffectEnded(); }

// The floor of 1 keeps the divisions by this rate valid when the setting is 0 or negative.
float Kalen04MagmaTicksPerSecond() { return static_cast<float>(std::max(1, zq_tickspersecond.GetInt())); }

void Kalen04MagmaSample(const char* url) {
  if (ESoundSystem* sound = ESoundSystem::Get()) sound->PlaySample2D(BLString(url).ToWide().GetText(), false);
}

// The eruption's sounds by their timers.
constexpr const char* kKalen04EruptionSounds[4] = {
    "mod:Audio/FX/destruction/mission_tunnel_breakdown.wav",
    "mod:Audio/FX/misc/earthquake.wav",
    "mod:Audio/FX/destruction/magmapool_crash.wav",
    "mod:Audio/FX/destruction/cologne01.wav",
};

}  // namespace

// =============================================================================================
// Eruption
// =============================================================================================

void EMissionKalen04::StartEruption() {
  State& s = mState;
  // 1.
  StartFlight(kFlightMagmaPool, false);
  // The phase is switched on while the cut-scene state is still set. Until EndMagmaCutscene clears
  // that state, UpdateMagmaPool does no damage and no cooling, but it already lets workers run
  // away.
  s.cutsceneState = kStateMagmaPool;
  s.magmaPhase = true;
  // 2. The crack opens after its wait and stays open.
  if (EGenericObject* crack = Kalen04MagmaObject(s.earthCrack)) {
    // The three actions are appended and so run in turn: the wait, then "action", then "after".
    crack->PushAction<EActionWait>(APM_APPEND, s.poolStartAction);
    crack->PushAction<EActionSwitchAnim>(APM_APPEND, "action", true);
    crack->PushAction<EActionSwitchAnim>(APM_APPEND, "after", true);
  }
  // 3.
  for (int i = 0; i < 5; ++i) mTimers.Restart(BLString::FromFormat("action%d", i + 1).GetText());
  // The timer is added anew because its length changes: the first release waits runawayStart,
  // later ones a random delay set by UpdateMagmaPool. The name must stay the same, as
  // OnEruptionTimer and the running test look for it.
  mTimers.Remove("runaway");
  mTimers.Add("runaway", 1, s.runawayStart);
  mTimers.Restart("runaway");
  mTimers.Restart("camerashaketimer");
  mTimers.Restart("CutsceneMagmapool_Startfountain");
  // These timers were given their lengths when the mission started; restarting them here sets each
  // sound's offset from the start of the eruption.
  for (int i = 0; i < 4; ++i) mTimers.Restart(BLString::FromFormat("actionsound%d", i + 1).GetText());
  // 4.
  if (MusicPlayer* music = MusicPlayer::Get()) music->SetLevel(0.1f);
}

void EMissionKalen04::EndMagmaCutscene() {
  State& s = mState;
  // 1.
  EndLetterbox(0.0f);
  if (GameCamera* camera = GetCameraController()) camera->EndCutscene(false, 0.0f);
  // UpdateMagmaPool and IsShowAllowed both wait for this state. From here on the pool can do
  // damage, cooling is counted and held-back vehicles may come in.
  s.cutsceneState = kStateNone;
  GetMissionHost().ShowMouseCursor();
  // 2.
  mTimers.Restart("M04_tvkalen_hint05");
  mTimers.Restart("M04_tvkalen_hint11");
  // 3. The pool is hit by clicks on its whole shape, the crack no longer at all.
  s.poolAggressive = true;
  if (EGenericObject* pool = Kalen04MagmaObject(s.magmaPool)) pool->mTraceAccuracy = 2;
  if (EGenericObject* crack = Kalen04MagmaObject(s.earthCrack)) crack->mTraceAccuracy = 0;
  // 4-5.
  SetMagmaPoolSound(true, true);
  PlaySupervisorMessage("M04_tvkalen_superv_obj03");
}

bool EMissionKalen04::OnEruptionTimer(const char* name) {
  // The result tells the caller whether the name was one of the eruption's timers; false leaves
  // the name to other handling.
  State& s = mState;
  if (name == nullptr) return false;
  if (Kalen04MagmaIsClass(name, "CutsceneMagmapool_Startfountain")) {
    if (EGenericObject* pool = Kalen04MagmaObject(s.magmaPool)) {
      // The fountain is set directly and the switch to "idle" is queued behind it, so the pool
      // does not stay in its eruption pose.
      pool->SetAnimation(BLString("fountain"), true, false, true);
      pool->PushAction<EActionSwitchAnim>(APM_APPEND, "idle");
    }
    // The timer counts as handled even if the pool is gone.
    return true;
  }
  // Timer names count from 1 and the lists from 0: "action3" shows the objects of eruption[2].
  for (int i = 0; i < 5; ++i) {
    if (!Kalen04MagmaIsClass(name, BLString::FromFormat("action%d", i + 1).GetText())) continue;
    Kalen04MagmaSetActive(s.eruption[i], true);
    return true;
  }
  for (int i = 0; i < 4; ++i) {
    if (!Kalen04MagmaIsClass(name, BLString::FromFormat("actionsound%d", i + 1).GetText())) continue;
    Kalen04MagmaSample(kKalen04EruptionSounds[i]);
    return true;
  }
  if (Kalen04MagmaIsClass(name, "camerashaketimer")) {
    // This replaces the delay that shakeStart held until now with the application time, from which
    // ShakeOffsetAt measures. A shake that has not begun is therefore recognised by a time before
    // the start.
    s.shakeStart = static_cast<float>(GetMissionHost().GetApplicationSeconds());
    if (GameCamera* camera = GetCameraController()) camera->Shake(s.shakeDuration, s.shakePower, false);
    return true;
  }
  if (Kalen04MagmaIsClass(name, "runaway")) {
    // One worker is released per firing; UpdateMagmaPool sets the timer again while the list still
    // has entries.
    ReleaseRunaway();
    return true;
  }
  if (Kalen04MagmaIsClass(name, "startparticlehigh")) {
    StartHighEffect();
    return true;
  }
  return false;
}

void EMissionKalen04::ReleaseRunaway() {
  std::vector<int32_t>& runaway = mState.runaway;
  // Must come before the draw, which needs a range of at least one.
  if (runaway.empty()) return;
  const size_t pick = mRandom.NextInt(static_cast<uint32_t>(runaway.size()));
  EScene* scene = EScene::Get();
  EPerson* person = scene != nullptr ? ToPerson(scene->FindPerson(runaway[pick])) : nullptr;
  // A worker who is gone stays listed.
  if (person == nullptr) return;
  person->SetEscaping(true, true, true);
  // Erased after the escape has begun, so each worker is released once. A pick that finds nobody
  // uses up this firing, and the next one draws again from the whole list.
  runaway.erase(runaway.begin() + static_cast<std::ptrdiff_t>(pick));
}

int32_t EMissionKalen04::PickHighEffect() {
  const std::vector<int32_t>& high = mState.highEffects;
  // An empty list returns without a draw, which leaves the generator's sequence untouched.
  if (high.empty()) return -1;
  // Every try draws anew from the one generator, so the tries of one tick differ.
  for (int i = 0; i < kKalen04FlareTries; ++i) {
    // Entries are drawn with replacement, so one may be tried several times and a finished effect
    // can be missed. The result -1 therefore means none was hit, not that none had ended. The
    // number of draws varies with the effects' state.
    const int32_t id = high[mRandom.NextInt(static_cast<uint32_t>(high.size()))];
    const EGenericObject* object = Kalen04MagmaObject(id);
    if (object != nullptr && Kalen04MagmaEffectsEnded(*object)) return id;
  }
  return -1;
}

void EMissionKalen04::StartHighEffect() {
  // A pick of -1 resolves to no object, so nothing starts and the flare is left out this time.
  if (EGenericObject* object = Kalen04MagmaObject(PickHighEffect())) object->StartEffects();
}

// =============================================================================================
// The pool's tick
// =============================================================================================

void EMissionKalen04::UpdateMagmaPool() {
  // Damage comes before cooling, so on the tick that calms the pool its zone is still hurt once.
  // Outside the aggressive phase the flare timer is stopped, which also covers the cut-scenes.
  State& s = mState;
  // 1.
  if (s.magmaPhase && s.poolAggressive && s.cutsceneState == kStateNone)
    UpdateAggressivePool();
  else if (mTimers.IsRunning("startparticlehigh"))
    mTimers.Stop("startparticlehigh");
  // 2.
  if (!s.magmaPhase) return;
  if (s.cutsceneState == kStateNone) UpdateCooling();
  // Stands outside the cut-scene test, so workers keep fleeing while the eruption is shown. An
  // empty list ends the chain of timers.
  if (!mTimers.IsRunning("runaway") && !s.runaway.empty()) {
    const float r = static_cast<float>(BLRand15());
    // Spreads the delay evenly between the two bounds. With runawayMin 2, runawayMax 6 and r at a
    // quarter of its maximum, it is 2 + 4 * 0.25 = 3 seconds.
    const float delay = s.runawayMin + (s.runawayMax - s.runawayMin) * r / static_cast<float>(kBLRand15Max);
    // The old timer is removed first because the new delay differs from the one it was added with.
    mTimers.Remove("runaway");
    mTimers.Add("runaway", 1, delay);
    mTimers.Restart("runaway");
  }
}

void EMissionKalen04::UpdateCooling() {
  State& s = mState;
  // Seconds per tick, so the two clocks below can be compared with tuned times in seconds. At 20
  // ticks per second each step is 0.05, and a limit of 10 seconds takes about 200 ticks.
  const float tick = 1.0f / Kalen04MagmaTicksPerSecond();
  // 1. A unit that stopped cooling the pool leaves (one a tick); one that is gone stays. The
  // cooling action stands at the head of the list while it runs, or second behind what the
  // unit does first.
  for (auto unit = s.coolingUnits.begin(); unit != s.coolingUnits.end(); ++unit) {
    EGenericObject* object = Kalen04MagmaObject(*unit);
    if (object == nullptr) continue;
    if (Kalen04MagmaCoolsTarget(object->GetCurrentAction(), s.magmaPool) ||
        Kalen04MagmaCoolsTarget(object->GetNextAction(), s.magmaPool))
      continue;
    s.coolingUnits.erase(unit);
    // The erase invalidates the iterator, so the walk has to end here. If three units stop
    // together, they leave over three ticks.
    break;
  }
  // Counted after the removal, so a unit that left on this tick no longer helps.
  const size_t cooling = s.coolingUnits.size();
  // 2-3.
  if (cooling < 2) {
    // At most one of the two clocks runs. Falling below two units sets coolingTime back to zero,
    // so an aggressive pool needs an unbroken stretch; for a calm pool, a second unit clears
    // unattendedTime in the same way.
    s.unattendedTime = s.poolAggressive ? 0.0f : s.unattendedTime + tick;
    s.coolingTime = 0.0f;
  } else if (s.poolAggressive) {
    s.unattendedTime = 0.0f;
    s.coolingTime += tick;
  } else {
    s.unattendedTime = 0.0f;
    s.coolingTime = 0.0f;
  }
  // 4.
  const bool reminderRuns = mTimers.IsRunning("M04_tvkalen_hint05");
  // The reminder follows a different limit from the clocks: it runs while no unit cools, so a
  // single unit silences it although the pool needs two. Starting it just when it is stopped keeps
  // it from being pushed back on each tick.
  if (!reminderRuns && cooling == 0) {
    mTimers.Restart("M04_tvkalen_hint05");
  } else if (reminderRuns && cooling > 0) {
    s.flags[kFlagCoolingReminder] = false;
    mTimers.Stop("M04_tvkalen_hint05");
  }
  // 5-6.
  if (s.poolAggressive && s.coolingTime >= s.aggressiveToWeak) {
    s.coolingTime = 0.0f;
    s.unattendedTime = 0.0f;
    s.poolAggressive = false;
    PlayHint("M04_tvkalen_hint09");
    Kalen04MagmaSetActive(s.lowEffects, false);
    // Stopped at once, so no flare comes up between this switch and the next tick.
    mTimers.Stop("startparticlehigh");
    SetMagmaPoolSound(false, true);
  } else if (!s.poolAggressive && s.unattendedTime >= s.weakToAggressive) {
    s.coolingTime = 0.0f;
    s.unattendedTime = 0.0f;
    s.poolAggressive = true;
    PlayHint("M04_tvkalen_hint10");
    // Shown again here because calming hid them; RestartLowEffects restarts effects but does not
    // show an object.
    Kalen04MagmaSetActive(s.lowEffects, true);
    mTimers.Restart("startparticlehigh");
    SetMagmaPoolSound(true, true);
  }
}

void EMissionKalen04::UpdateAggressivePool() {
  State& s = mState;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  // 1. What stands in the zone.
  if (VirtualObject* zone = Kalen04MagmaZone(s.magmaZone)) {
    // Refreshes what the zone holds; GetFoundObjects returns the result of this call.
    zone->CheckObjects(kKalen04MagmaKinds);
    // A copy: what the damage sets off may ask the zone again.
    std::vector<Actor*>& found = mZoneContents;
    found.assign(zone->GetFoundObjects().begin(), zone->GetFoundObjects().end());
    const float ticks = Kalen04MagmaTicksPerSecond();
    for (Actor* actor : found) {
      // Persons are dealt with first and leave the loop body here, so the vehicle rules below do
      // not see them.
      if (EPerson* person = ToPerson(actor)) {
        // Someone already injured is left alone. Without this test a person lying in the zone
        // would be injured again on each tick.
        if (person->GetInjuryState() >= 1 || person->IsRescueDog()) continue;
        person->Injure(1, true, -1);
        const float r = static_cast<float>(BLRand15());
        // Written after Injure, so this value is the one that stands. It lies between 50 and 70
        // percent of the maximum: with mMaxLife 200 and r at half its maximum it is 200 * 60 / 100
        // = 120.
        person->mLife = person->mMaxLife * (50.0f + 20.0f * r / static_cast<float>(kBLRand15Max)) / 100.0f;
        if (person->GetRoleType() == PRT_SQUAD) PlayHintOnce(kFlagMagmaInjuryHint, "M04_tvkalen_hint08");
        continue;
      }
      EVehicle* vehicle = ToVehicle(actor);
      if (vehicle == nullptr || vehicle->IsWrecked()) continue;
      // A helicopter only while it stands or hovers low.
      if (vehicle->IsHelicopter()) {
        if (!vehicle->IsHelicopterOnGround()) continue;
      } else {
        // The type list applies to ground vehicles; a helicopter on the ground is hurt whatever
        // its type.
        const int type = vehicle->GetVehicleFunctionType();
        if (std::find(std::begin(kKalen04HeatProofTypes), std::end(kKalen04HeatProofTypes), type) !=
            std::end(kKalen04HeatProofTypes))
          continue;
      }
      // Kept to recognise the tick on which the energy crosses zero.
      const float before = vehicle->GetEnergy();
      // A tenth of the full energy per second, whatever the tick rate. With 500 energy and 20
      // ticks per second each tick takes 2.5, so an undamaged vehicle lasts about ten seconds.
      vehicle->Damage(vehicle->GetMaxEnergy() * 0.1f / ticks);
      // Once, on the tick its energy runs out (a vehicle left at 0 would explode every tick).
      if (vehicle->IsWrecked() || vehicle->GetEnergy() > 0.0f || !(before > 0.0f)) continue;
      // A vehicle that started to smoke was counted for its supply then.
      if (!vehicle->IsSmokingVehicle()) GetVehicleLabel(vehicle);
      // Reached by a vehicle that had energy before this tick's damage, has none after it and is
      // not marked as wrecked.
      vehicle->PlayExplosionSound();
      PlayHintOnce(kFlagMagmaVehicleHint, "M04_tvkalen_hint07");
    }
  }
  // 2. What every unit cools or extinguishes now.
  std::vector<int32_t>& targets = mTendedTargets;
  // Emptied on each tick, as targets change; the storage is kept.
  targets.clear();
  const auto collect = [&targets](EGenericObject* unit) {
    // Just the current action counts here, unlike in UpdateCooling: a unit whose cooling is still
    // second in its list does not yet hold back the fire.
    EAction* action = unit != nullptr ? unit->GetCurrentAction() : nullptr;
    if (action == nullptr) return;
    if (Kalen04MagmaIsClass(action->GetName(), "EActionCool") || Kalen04MagmaIsClass(action->GetName(), "EActionExtinguish"))
      targets.push_back(Kalen04MagmaTarget(action));
  };
  for (auto* node = scene->mVehicles.First(); node != nullptr; node = scene->mVehicles.Next(node))
    collect(ToVehicle(node->mValue));
  for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node))
    collect(ToPerson(node->mValue));
  // 3. A magma object nobody tends ignites again once its cooldown ran out.
  const float step = GetMissionHost().GetTickLength();
  // New entries start at 0, so a magma object without a stored countdown ignites on the first tick
  // that finds it neither burning nor tended. Both lists share their index, so their order must
  // stay in step.
  if (s.magmaCooldowns.size() < s.magmaObjects.size()) s.magmaCooldowns.resize(s.magmaObjects.size(), 0.0f);
  for (size_t i = 0; i < s.magmaObjects.size(); ++i) {
    EGenericObject* object = Kalen04MagmaObject(s.magmaObjects[i]);
    // While the object burns its countdown stands still and goes on after the fire is out.
    if (object == nullptr || object->IsBurning()) continue;
    float& cooldown = s.magmaCooldowns[i];
    if (std::find(targets.begin(), targets.end(), s.magmaObjects[i]) != targets.end()) {
      // Tending winds the countdown back to its full length, so with 10 seconds the object ignites
      // about ten seconds after the last unit stopped.
      cooldown = mIgniteCooldown;
    } else if (cooldown > 0.0f) {
      cooldown -= step;
    } else {
      object->IgniteHeatedFireObjects();
      // Reset whether or not the object caught fire, so a failed ignition is tried again after a
      // full countdown and not on the next tick.
      cooldown = mIgniteCooldown;
    }
  }
  // 4.
  if (!mTimers.IsRunning("startparticlehigh")) {
    mTimers.Stop("startparticlehigh");
    mTimers.Restart("startparticlehigh");
  }
  // 5.
  RestartLowEffects();
}

void EMissionKalen04::RestartLowEffects() {
  // Goes through the whole list, so these effects burn without a pause, whereas a flare starts one
  // high effect at a time.
  for (int32_t id : mState.lowEffects) {
    EGenericObject* object = Kalen04MagmaObject(id);
    if (object != nullptr && Kalen04MagmaEffectsEnded(*object)) object->StartEffects();
  }
}

void EMissionKalen04::SetMagmaPoolSound(bool hot, bool visible) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  for (auto* node = scene->mAmbientPolygons.First(); node != nullptr; node = scene->mAmbientPolygons.Next(node)) {
    auto* polygon = dynamic_cast<AmbientPolygon*>(node->mValue);
    // The polygon is found by its name, without regard to case; the first match is changed and the
    // walk ends there.
    if (polygon == nullptr || BLAnsiCompareNoCase(polygon->GetName().GetText(), "ambient_magmapool") != 0) continue;
    if (visible) {
      polygon->Show();
      // The loop is chosen just when the polygon is shown; hiding it leaves the sound name as it
      // was.
      polygon->mSoundName = BLWString(hot ? u"magmapool_hot.wav" : u"magmapool_cold.wav");
    } else {
      polygon->Hide();
    }
    // Comes after the change, so the scene rebuilds with the new sound and visibility.
    scene->RebuildAmbientPolygons();
    return;
  }
}

// =============================================================================================
// Camera shake
// =============================================================================================

eng::Vec3 EMissionKalen04::ShakeOffsetAt(double now) const {
  // shakeStart is an application time once the timer has fired, so the caller must pass a time
  // from the same clock.
  const double elapsed = now - static_cast<double>(mState.shakeStart);
  // Before the shake's timer fired the start holds its delay: an earlier time shakes nothing.
  if (elapsed < 0.0) return {};
  return CameraShakeOffset(static_cast<float>(elapsed), mState.shakeDuration, mState.shakePower);
}

void EMissionKalen04::OnCameraUpdate(ESceneCamera* camera) {
  if (camera == nullptr) return;
  const eng::Vec3 offset = ShakeOffsetAt(GetMissionHost().GetApplicationSeconds());
  // Without an offset the camera is left untouched, which is the case on each update before the
  // shake begins.
  if (offset.x == 0.0f && offset.y == 0.0f && offset.z == 0.0f) return;
  camera->MoveLocal(offset);
}

// =============================================================================================
// Hooks
// =============================================================================================

int32_t EMissionKalen04::OnActionStart(const char* className, EActionInfo* info) {
  State& s = mState;
  // Without a pool the identifier is -1, which a cooling action without a target could match; the
  // test rules that out.
  if (info == nullptr || info->owner == nullptr || s.magmaPool == -1) return 0;
  if (!Kalen04MagmaIsClass(className, "EActionCool") || info->GetInt(1) != s.magmaPool) return 0;
  const int32_t unit = info->owner->GetId();
  // One unit may start to cool several times, yet it must be listed once. A double entry would let
  // a single unit pass for the two that calm the pool. UpdateCooling takes units out again.
  if (std::find(s.coolingUnits.begin(), s.coolingUnits.end(), unit) == s.coolingUnits.end())
    s.coolingUnits.push_back(unit);
  return 0;
}

bool EMissionKalen04::IsDestructionAllowed(EGenericObject* object) {
  State& s = mState;
  // Destruction is allowed in any case; this skips the search when the hint has played or the pool
  // is calm.
  if (object == nullptr || !s.poolAggressive || s.flags[kFlagMagmaDestroyedHint]) return true;
  if (std::find(s.magmaObjects.begin(), s.magmaObjects.end(), object->GetId()) != s.magmaObjects.end())
    PlayHintOnce(kFlagMagmaDestroyedHint, "M04_tvkalen_hint06");
  return true;
}

bool EMissionKalen04::IsShowAllowed(int32_t objectId) {
  State& s = mState;
  // Objects outside the held-back list may be shown at any time.
  const auto held = std::find(s.heldBack.begin(), s.heldBack.end(), objectId);
  if (held == s.heldBack.end()) return true;
  // During the magma cut-scene the phase is already set, so the state has to be tested as well.
  if (s.magmaPhase && s.cutsceneState == kStateNone) {
    // Its own dispatch delay first; the next request shows it.
    if (EGenericObject* vehicle = Kalen04MagmaObject(objectId)) {
      const EVehicle* asVehicle = ToVehicle(vehicle);
      vehicle->PushAction<EActionWait>(APM_NEXT, asVehicle != nullptr ? asVehicle->mStartDelay : 0.0f);
    }
    // The request that releases the vehicle is still refused. Once it is off the list, the next
    // request passes the test above. An entry whose object is gone is dropped in the same way.
    s.heldBack.erase(held);
  }
  return false;
}

int32_t EMissionKalen04::GetEntryPointState(int32_t id) {
  const State& s = mState;
  if (id == -1) return 0;
  // Magma objects are answered first and need not stand in the zone. A burning or missing one
  // falls through to the zone test, which answers 0 for it.
  for (int32_t magma : s.magmaObjects) {
    if (magma != id) continue;
    EGenericObject* object = Kalen04MagmaObject(magma);
    if (object == nullptr || object->IsBurning()) continue;
    if (!s.poolAggressive) return 1;
    return ToPerson(object) != nullptr ? 0 : 3;
  }
  VirtualObject* zone = Kalen04MagmaZone(s.magmaZone);
  EGenericObject* object = Kalen04MagmaObject(id);
  // Burning objects give 0 even inside the zone.
  if (zone == nullptr || object == nullptr || object->IsBurning() || !zone->ContainsObject(id)) return 0;
  if (!s.poolAggressive) return 1;
  // While the pool is calm, a vehicle and a person in the zone both give 1; once it is aggressive,
  // the vehicle gives 3 and the person 0.
  return ToPerson(object) != nullptr ? 0 : 3;
}

bool EMissionKalen04::OverrideFlightTarget(EGenericObject* object, float& tolerance) {
  // Any other target keeps its own tolerance, which is left unwritten when the result is false.
  if (object == nullptr || mState.magmaPool == -1 || object->GetId() != mState.magmaPool) return false;
  tolerance = 1200.0f;
  return true;
}

bool EMissionKalen04::IsCommandTargetAllowed(EGenericObject* unit, EGenericObject* target, int32_t value) {
  (void)unit;
  (void)value;
  // The unit and the value play no part: whoever gives the command, the pool is accepted and other
  // targets get false.
  return target != nullptr && mState.magmaPool != -1 && target->GetId() == mState.magmaPool;
}
