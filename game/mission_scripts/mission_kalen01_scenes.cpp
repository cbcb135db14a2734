// EMissionKalen01's cut-scenes and timers: the intro's end, the flight to the hotel once part
// one's fires are out, the hotel cut-scene (animations, effects, sounds and the camera shake),
// the start of part two, the black smoke plumes dying down and the platform cut-scene.
#include <cstdio>
#include <cstring>

#include "audio/music.h"
#include "audio/soundsystem.h"
#include "baselib/codepage.h"
#include "game/actions/anim_actions.h"
#include "game/mission_scripts/mission_kalen01.h"
#include "game/missions/game_camera.h"
#include "game/missions/mission_host.h"
#include "game/objects/generic_object_flags.h"
#include "game/persons/person.h"
#include "game/scene/camera_registry.h"
#include "game/scene/escene.h"

namespace {

void Kalen01SceneMusicLevel(float level) {
  if (MusicPlayer* music = MusicPlayer::Get()) music->SetLevel(level);
}

}  // namespace

// =============================================================================================
// Leaving a cut-scene
// =============================================================================================

void EMissionKalen01::LeaveCutscene() {
  // Shared way out of the cut-scenes: the end of the intro flight, the platform's wait timer and
  // StartPartTwo all come through here. OnCameraMoveFinished switches on the phase, so once it is
  // back at kPhaseNone a later camera move that ends starts nothing.
  EndLetterbox(0.0f);
  if (GameCamera* camera = GetCameraController()) camera->EndCutscene(false, 0.0f);
  mState.cutscenePhase = kPhaseNone;
}

// The phase tells which flight has ended and so what follows. The flight to the hotel leads
// straight into the next flight, while the platform view is held until kTimerPlatformWait fires
// and OnTimer leaves the cut-scene.
void EMissionKalen01::OnCameraMoveFinished() {
  switch (mState.cutscenePhase) {
    case kPhaseIntro:
      LeaveCutscene();
      mObjectives.Add(kObjective01);
      mObjectives.AddWithCounts(kObjective02, 0, 1);
      GetMissionHost().ShowMouseCursor();
      break;
    case kPhaseToHotel: StartHotelCutscene(); break;
    case kPhasePlatform: mTimers.Restart(kTimerNames[kTimerPlatformWait]); break;
    default: break;  // the hotel flight's end: the cut-scene runs until its timer
  }
}

// =============================================================================================
// The hotel
// =============================================================================================

void EMissionKalen01::StartHotelFlight() {
  // First link of the hotel chain: the end of this flight leads to StartHotelCutscene, and the
  // kTimerShowCutscene started there leads to StartPartTwo.
  State& s = mState;
  s.partTwoReached = true;
  if (GameCamera* camera = GetCameraController()) camera->BeginCutscene(true, true);
  s.flights[kFlightAction1].Start(true);
  s.cutscenePhase = kPhaseToHotel;
  // Units leave the zone before the hotel scene plays; StartPartTwo opens the same zone again with
  // ReopenZone.
  mLastZoneMoves = MoveUnitsOutOfZone(s.teleportAwayId, s.teleportToId, s.hotelAnimations[0]);
}

void EMissionKalen01::StartHotelCutscene() {
  // Start gets false here because StartHotelFlight has already opened the cut-scene that this
  // flight continues.
  mState.flights[kFlightAction].Start(false);
  // The timers below all start at the same moment, so their own delays set the order of
  // animations, effects, shake and sounds. kTimerShowCutscene is among them, and its delay decides
  // when StartPartTwo ends the scene.
  mState.cutscenePhase = kPhaseHotel;
  // The cut-scene's timers follow one another in the timer table.
  for (int i = kTimerShowCutscene; i <= kTimerSound4; ++i) mTimers.Restart(kTimerNames[i]);
  Kalen01SceneMusicLevel(0.3f);
}

// The index is the distance of the fired timer from kTimerHotelAction1, 0 to 3. An id of -1, no
// scene or an object that is not found leaves the call without effect.
void EMissionKalen01::OnHotelAnimation(int index) {
  EScene* scene = EScene::Get();
  const int32_t id = mState.hotelAnimations[index];
  EGenericObject* object = scene != nullptr && id != -1 ? scene->FindGenericObject(id) : nullptr;
  if (object == nullptr) return;
  object->SetAnimation(BLString("action"), true, false, true);
  object->PushAction<EActionSwitchAnim>(APM_NEXT, "after");
}

// Starting again during a shake moves its start to now. ShakeOffsetAt measures from this time,
// with the same duration and strength that are handed to the camera here.
void EMissionKalen01::StartShake() {
  mShakeStart = GetMissionHost().GetApplicationSeconds();
  mShakeStarted = true;
  if (GameCamera* camera = GetCameraController()) camera->Shake(mShakeDuration, mShakeStrength, false);
}

// Gives no offset before the first shake or once its time is up. With a start at 10.0 and a
// duration of 2.0, a call at 11.5 works with 1.5 elapsed seconds and one at 12.0 returns zero.
eng::Vec3 EMissionKalen01::ShakeOffsetAt(double now) const {
  if (!mShakeStarted) return {};
  const double elapsed = now - mShakeStart;
  // A negated less-than, so that a NaN also ends in the zero offset.
  if (!(elapsed < static_cast<double>(mShakeDuration))) return {};
  return CameraShakeOffset(static_cast<float>(elapsed), mShakeDuration, mShakeStrength);
}

void EMissionKalen01::OnCameraUpdate(ESceneCamera* camera) {
  if (camera == nullptr) return;
  const eng::Vec3 offset = ShakeOffsetAt(GetMissionHost().GetApplicationSeconds());
  if (offset.x == 0.0f && offset.y == 0.0f && offset.z == 0.0f) return;
  const eng::Vec3& at = camera->GetPositionRef();
  camera->SetPosition(eng::Vec3{at.x + offset.x, at.y + offset.y, at.z + offset.z});
}

// Returns the index of the first entry for the person, or -1 if there is none; StartPartTwo tests
// for that before it uses the index.
int32_t EMissionKalen01::FindFrozenGuest(int32_t personId) const {
  const std::vector<FrozenGuest>& guests = mState.frozenGuests;
  for (size_t i = 0; i < guests.size(); ++i)
    if (guests[i].personId == personId) return static_cast<int32_t>(i);
  return -1;
}

// Runs when kTimerShowCutscene fires. Without a scene the work on objects is skipped, but the
// objective, the zone, the timers and the message are still handled.
void EMissionKalen01::StartPartTwo() {
  State& s = mState;
  LeaveCutscene();
  EScene* scene = EScene::Get();
  if (scene != nullptr) {
    scene->SetObjectsVisible(s.sceneOne, false);
    for (int32_t id : s.sceneTwo) {
      EGenericObject* object = scene->FindGenericObject(id);
      if (object == nullptr) continue;
      object->Show();
      if (EPerson* person = ToPerson(object)) {
        person->ClearFlag(OF_HIDDEN);
        const int32_t guest = FindFrozenGuest(id);
        if (guest >= 0) {
          const float rate = s.frozenGuests[static_cast<size_t>(guest)].lifeLossRate;
          // A negative rate is cut to 0: -0.5 gives no drain, while 0.5 is taken as it is.
          person->mInjuredLifeDrain = rate < 0.0f ? 0.0f : rate;
        }
      }
    }
  }
  mObjectives.SetSolved(kObjective02, false);
  if (scene != nullptr) {
    for (int32_t id : s.sceneTwoFires)
      if (EGenericObject* object = scene->FindGenericObject(id)) object->IgniteHeatedFireObjects();
  }
  ReopenZone(s.teleportAwayId);
  // The plumes' own timers do not start here: kTimerStopBlackSmoke has to fire first, and OnTimer
  // then starts them.
  for (int i : {kTimerHint07, kTimerHint08, kTimerStopBlackSmoke}) mTimers.Restart(kTimerNames[i]);
  PlaySupervisorMessage("M01_tvkalen_superv_obj03");
}

// =============================================================================================
// The black smoke and the platform
// =============================================================================================

void EMissionKalen01::OnSmokerTimer(int index) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  scene->SetObjectsVisibleWithEffects(mState.smokers[index], false);
  if (index != 3) return;
  // The last plume takes its ambient sound with it.
  for (auto* node = scene->mAmbientPolygons.First(); node != nullptr; node = scene->mAmbientPolygons.Next(node)) {
    Actor* polygon = node->mValue;
    if (polygon != nullptr && BLAnsiCompareNoCase(polygon->GetName().GetText(), kSmokerAmbient) == 0) {
      scene->RemoveActor(polygon);
      scene->RebuildAmbientPolygons();
      // The walk has to stop here, since the removal and the rebuild may have changed the list
      // that `node` belongs to.
      break;
    }
  }
}

void EMissionKalen01::StartPlatformCutscene() {
  if (GameCamera* camera = GetCameraController()) camera->BeginCutscene(true, true);
  mState.flights[kFlightPlatform].Start(true);
  mState.cutscenePhase = kPhasePlatform;
  // The failure is noted as the scene opens, so it already stands while the flight and the wait
  // timer are running.
  mState.failed[kFailPlatform] = true;
}

// =============================================================================================
// Timers
// =============================================================================================

void EMissionKalen01::OnTimer(const char* name, float seconds) {
  (void)seconds;
  if (name == nullptr) return;
  // kTimerCount stands for "no match": the search goes on only while it is still set, and an
  // unknown name ends in the default case.
  int timer = kTimerCount;
  for (int i = 0; i < kTimerCount && timer == kTimerCount; ++i)
    if (std::strcmp(name, kTimerNames[i]) == 0) timer = i;
  State& s = mState;
  EScene* scene = EScene::Get();
  switch (timer) {
    case kTimerNewUnit: PlayFlaggedHint(s.newUnitHintPlayed, "M01_tvkalen_hint_new_unit_00"); break;
    case kTimerHint02: PlayHintOnce(kHintExtinguish); break;
    case kTimerHint05: PlayHintOnce(kHintShipDropWater); break;
    case kTimerPlatformBurning: StartPlatformCutscene(); break;
    case kTimerPlatformWait: LeaveCutscene(); break;
    case kTimerHint07: PlayHintOnce(kHintLiftWithCrane); break;
    case kTimerHint08: PlayHintOnce(kHintPull); break;
    case kTimerStopBlackSmoke:
      // The flag lets the smoke timers start once only, even if this timer fires again.
      if (!s.smokeTimersStarted) {
        s.smokeTimersStarted = true;
        // Relies on the enum's order: everything from kTimerHint11 to kTimerSmoker4 is restarted,
        // so a timer inserted between them would start too.
        for (int i = kTimerHint11; i <= kTimerSmoker4; ++i) mTimers.Restart(kTimerNames[i]);
      }
      break;
    case kTimerShowCutscene: StartPartTwo(); break;
    // Consecutive enum values become array indices by subtraction, here and in the groups below:
    // kTimerHotelAction3 gives 2.
    case kTimerHotelAction1:
    case kTimerHotelAction2:
    case kTimerHotelAction3:
    case kTimerHotelAction4: OnHotelAnimation(timer - kTimerHotelAction1); break;
    case kTimerAction01:
    case kTimerAction02:
    case kTimerAction03:
    case kTimerAction04:
    case kTimerAction05:
      if (scene != nullptr) scene->SetObjectsVisibleWithEffects(s.effects[timer - kTimerAction01], true);
      break;
    case kTimerCameraShake: StartShake(); break;
    case kTimerSound1:
    case kTimerSound2:
    case kTimerSound3:
    case kTimerSound4:
      if (ESoundSystem* sound = ESoundSystem::Get())
        sound->PlaySample2D(s.soundFiles[timer - kTimerSound1].ToWide(), false);
      break;
    case kTimerHint11: PlayHintOnce(kHintBlackSmoke); break;
    case kTimerSmoker1:
    case kTimerSmoker2:
    case kTimerSmoker3:
    case kTimerSmoker4: OnSmokerTimer(timer - kTimerSmoker1); break;
    default: break;
  }
}
