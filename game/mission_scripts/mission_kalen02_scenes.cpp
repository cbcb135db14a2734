// The scripted scenes of the current edition's second campaign mission: the cut-scenes by their
// phase, the gas fountain with its clouds drifting along their paths and contaminating the persons
// near them, the magma fountains and their lava timers, the camera shakes and the named timers.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "audio/music.h"
#include "audio/soundsystem.h"
#include "baselib/codepage.h"
#include "game/actors/path.h"
#include "game/mission_scripts/mission_kalen02.h"
#include "game/missions/game_camera.h"
#include "game/missions/mission_host.h"
#include "game/missions/mission_services.h"
#include "game/objects/generic_object.h"
#include "game/persons/person.h"
#include "game/scene/camera_registry.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"

namespace {

// The scenes form a chain held together by cutscenePhase and named timers. StartGamePhaseOne
// begins a flight, each finished flight reaches OnCameraMoveFinished, which picks the next scene
// by the phase, and OnTimer carries on where a delay lies between two steps, as before
// StartMagmaSequence. The clouds are entries in mState.clouds that StartCloud sends off, the
// contamination reads, and OnPathEnd removes, so an entry's index changes during play and does not
// identify a cloud. Timer names written here must match those OnTimer compares.
constexpr const char* kEarthquakeSound = "mod:Audio/FX/misc/earthquake.wav";
constexpr const char* kGasFountainSound = "mod:Audio/FX/misc/gasfountain_noise01.wav";
constexpr const char* kMagmaFountainSound = "mod:Audio/FX/misc/magmafountain.wav";
constexpr const char* kTimerShakeToGasFountain = "ShakeGoToGasFountainCutScene";
constexpr const char* kTimerShakeGasFountain = "ShakeGasFountainCutScene";
constexpr const char* kTimerShakeLava = "ShakeStartCamChake";
constexpr const char* kTimerLava = "Shake2Lava";
constexpr const char* kTimerSecondSound = "StartSecoundMagmaFountainSFX";
constexpr const char* kTimerLavaStop = "Shake2LavaStop";
constexpr const char* kTimerFireEffect = "Shake2FireEffect";
constexpr const char* kTimerBurnObjects = "Shake2BurnObj";
constexpr const char* kTimerMagma = "Start3rdGamePhase";
constexpr const char* kCloudTimerPrefix = "gasfountain";

// Both names must be non-null; OnTimer turns a null name away before any comparison.
bool Kalen02TimerIs(const char* name, const char* timer) { return BLAnsiCompareNoCase(name, timer) == 0; }

void Kalen02Music(float level) {
  if (MusicPlayer* music = MusicPlayer::Get()) music->SetLevel(level);
}

// Shake starts and elapsed times are both taken from this one clock, so their difference is in
// seconds.
float Kalen02AppTime() { return static_cast<float>(GetMissionHost().GetApplicationSeconds()); }

// The number n of a cloud timer "gasfountain" + n (letters ignoring case, n of digits only);
// 0 for any other name.
int Kalen02CloudTimerNumber(const char* name) {
  const size_t prefix = std::strlen(kCloudTimerPrefix);
  // The bare prefix without a number is refused as well, hence the test for a longer name.
  if (std::strlen(name) <= prefix || BLAnsiCompareNoCase(BLString(name).Left(static_cast<int>(prefix)).GetText(),
                                                          kCloudTimerPrefix) != 0)
    return 0;
  int number = 0;
  for (const char* c = name + prefix; *c != 0; ++c) {
    // The bound is tested before the multiplication, so the value cannot pass 10009 and overflow.
    // "gasfountain12" goes through 1 to 12, while "gasfountain1x" gives 0.
    if (*c < '0' || *c > '9' || number > 1000) return 0;
    number = number * 10 + (*c - '0');
  }
  return number;
}

}  // namespace

template <class Visit>
void EMissionKalen02::ForObjectsNamed(std::initializer_list<const char*> names, Visit visit) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  const ActorRegistry& objects = scene->mGenericObjects;
  for (auto* node = objects.First(); node != nullptr; node = objects.Next(node)) {
    if (node->mValue == nullptr) continue;
    const BLString name = node->mValue->GetName();
    for (const char* wanted : names) {
      // The comparison is exact, case included. The break further down ends the search for this
      // object after a match, so it is visited once even if a name were listed twice.
      if (std::strcmp(name.GetText(), wanted) != 0) continue;
      if (EGenericObject* object = scene->FindGenericObject(node->mValue->GetId())) visit(*object);
      break;
    }
  }
}

void EMissionKalen02::PlaySample2D(const char* url) {
  if (ESoundSystem* sound = ESoundSystem::Get()) sound->PlaySample2D(BLString(url).ToWide().GetText(), false);
}

void EMissionKalen02::StartShake(int shake, const char* timer) {
  CameraShake& record = mState.shakes[shake];
  // The start time belongs with the active flag, as OnCameraUpdate measures from it. The timer
  // runs for the same duration and has OnTimer clear the flag.
  record.start = Kalen02AppTime();
  record.active = true;
  mTimers.Add(timer, 1, record.duration);
  mTimers.Restart(timer);
}

// =============================================================================================
// Cut-scenes
// =============================================================================================

void EMissionKalen02::OnCameraMoveFinished() {
  State& s = mState;
  switch (s.cutscenePhase) {
    case kPhaseIntro:
      LeaveCutscene();
      mObjectives.Add(kObjective01);
      GetMissionHost().ShowMouseCursor();
      break;
    case kPhaseToGasFountain:
      StartGasFountain();
      break;
    case kPhaseGasFountain:
      LeaveCutscene();
      PlaySupervisorMessage("M02_tvkalen_superv_obj01");
      GetMissionHost().ShowMouseCursor();
      // The wait for the magma counts from the end of the gas fountain flight, not from the start
      // of game phase 1.
      mTimers.Add(kTimerMagma, 1, s.magmaStartTime);
      mTimers.Restart(kTimerMagma);
      break;
    case kPhaseToFountains:
      // Game phase 2 begins on arrival at the fountains, not when StartMagmaSequence runs, so
      // fires starting during the flight do not yet set ignitionInGamePhase2.
      if (s.gamePhase == 1) s.gamePhase = 2;
      s.cutscenePhase = kPhaseFountains;
      StartFlight(kFlightFountains, false);
      // These three timers run side by side from this moment. The stop and the second sound are
      // added only when kTimerLava fires: with kLavaStart 2 and kLavaStop 6, the lava calms down
      // at 8.
      mTimers.Add(kTimerLava, 1, s.lavaTimes[kLavaStart]);
      mTimers.Restart(kTimerLava);
      mTimers.Add(kTimerFireEffect, 1, s.lavaTimes[kLavaFireEffect]);
      mTimers.Restart(kTimerFireEffect);
      mTimers.Add(kTimerBurnObjects, 1, s.lavaTimes[kLavaBurnObjects]);
      mTimers.Restart(kTimerBurnObjects);
      StartShake(kShakeLava, kTimerShakeLava);
      PlaySample2D(kEarthquakeSound);
      break;
    case kPhaseFountains:
      LeaveCutscene();
      // The shake ends with the flight even if its timer is still due; when that fires later, it
      // only clears the flag again.
      s.shakes[kShakeLava].active = false;
      GetMissionHost().ShowMouseCursor();
      PlaySupervisorMessage("M02_tvkalen_superv_obj06");
      break;
    default:
      break;
  }
}

void EMissionKalen02::StartGamePhaseOne() {
  State& s = mState;
  // Set before anything else, since IsDestructionAllowed tests for game phase 0 and must not start
  // this scene twice.
  s.gamePhase = 1;
  const CameraShake& shake = s.shakes[kShakeToGasFountain];
  // Without a camera controller only its shake and cut-scene opening are skipped; the phase, the
  // timer and the progress still move on.
  if (GameCamera* camera = GetCameraController()) {
    camera->Shake(shake.duration, shake.strength, false);
    camera->BeginCutscene(true, false);
  }
  StartFlight(kFlightToGasFountain, true);
  s.cutscenePhase = kPhaseToGasFountain;
  StartShake(kShakeToGasFountain, kTimerShakeToGasFountain);
  PlaySample2D(kEarthquakeSound);
  Kalen02Music(0.1f);
  SetProgress(30);
}

void EMissionKalen02::StartGasFountain() {
  State& s = mState;
  s.cutscenePhase = kPhaseGasFountain;
  // The cut-scene opened for the flight to the fountain goes on, so this flight passes false and
  // does not open another.
  StartFlight(kFlightGasFountain, false);
  StartShake(kShakeGasFountain, kTimerShakeGasFountain);
  PlaySample2D(kEarthquakeSound);
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  const ActorRegistry& objects = scene->mGenericObjects;
  // One walk serves both the fountain's effect and the clouds. A cloud whose object is not in the
  // registry gets neither a start nor a timer.
  for (auto* node = objects.First(); node != nullptr; node = objects.Next(node)) {
    Actor* actor = node->mValue;
    if (actor == nullptr) continue;
    EGenericObject* object = scene->FindGenericObject(actor->GetId());
    if (object == nullptr) continue;
    if (std::strcmp(actor->GetName().GetText(), kGasFountainEffect) == 0) {
      object->StartEffects();
      if (ESoundSystem* sound = ESoundSystem::Get())
        sound->PlaySample3DAtVector(BLString(kGasFountainSound).ToWide().GetText(), object->mPosition);
    }
    for (size_t i = 0; i < s.clouds.size(); ++i) {
      if (s.clouds[i].objectId != actor->GetId()) continue;
      // The first cloud leaves at once, the others one delay apart: with a cloudDelay of 10, the
      // entry at index 2 starts after 20 through the timer "gasfountain3".
      if (i == 0) {
        StartCloud(0);
      } else {
        // The timer carries the cloud's number (without a leading zero).
        const BLString timer = BLString::FromFormat("%s%d", kCloudTimerPrefix, static_cast<int>(i) + 1);
        mTimers.Add(timer.GetText(), 1, s.cloudDelay * static_cast<float>(i));
        mTimers.Restart(timer.GetText());
      }
      break;
    }
  }
}

void EMissionKalen02::StartCloud(size_t entry) {
  EScene* scene = EScene::Get();
  if (scene == nullptr || entry >= mState.clouds.size()) return;
  const CloudEntry& cloud = mState.clouds[entry];
  EGenericObject* object = scene->FindGenericObject(cloud.objectId);
  if (object == nullptr) return;
  // The effect starts before the path is looked up, so a cloud without a usable path still appears
  // but is given no route. The cast yields null for a missing path and for an actor of another
  // type.
  object->StartEffects();
  if (auto* path = dynamic_cast<EPath*>(scene->FindPath(cloud.pathId))) object->SetPath(path, true, 0.0f, false);
}

int EMissionKalen02::FindCloudEntryByNumber(int number) const {
  EScene* scene = EScene::Get();
  if (scene == nullptr || number < 1) return -1;
  // Timers count from 1 and CloudName from 0, hence the subtraction. The search goes by the
  // object's name because OnPathEnd shifts the list: once the first cloud has left, the second
  // stands at index 0 and is still found under number 2.
  const BLString name = CloudName(number - 1);
  for (size_t i = 0; i < mState.clouds.size(); ++i) {
    const EGenericObject* object = scene->FindGenericObject(mState.clouds[i].objectId);
    if (object != nullptr && std::strcmp(object->GetName().GetText(), name.GetText()) == 0)
      return static_cast<int>(i);
  }
  return -1;
}

int32_t EMissionKalen02::OnPathEnd(Actor* path, EGenericObject* object) {
  (void)path;
  if (object == nullptr) return 0;
  std::vector<CloudEntry>& clouds = mState.clouds;
  for (size_t i = 0; i < clouds.size(); ++i) {
    // Other objects follow paths too; whatever is not in the cloud list is answered with 0 and
    // left as it is.
    if (clouds[i].objectId != object->GetId()) continue;
    object->StopEffects();
    object->Hide();
    // Erasing the entry also ends the contamination, since CollectCloudContacts walks this list.
    // The return right after is needed, as the erase moves the later entries down under the
    // running index.
    clouds.erase(clouds.begin() + static_cast<std::ptrdiff_t>(i));
    return 1;
  }
  return 0;
}

void EMissionKalen02::StartMagmaSequence() {
  if (GameCamera* camera = GetCameraController()) camera->BeginCutscene(true, false);
  // This flight opens a cut-scene of its own, because the one at the gas fountain was left before
  // the magma timer started. The game phase stays 1 until the flight arrives.
  StartFlight(kFlightToFountains, true);
  mState.cutscenePhase = kPhaseToFountains;
  Kalen02Music(0.4f);
  SetProgress(70);
  // The lava is made visible and idle while the camera is on its way; the switch to "fountain"
  // follows with kTimerLava.
  ForObjectsNamed({"fountain01_lava", "fountain02_lava"}, [](EGenericObject& lava) {
    lava.Show();
    lava.SetAnimation(BLString("idle"), true, false, false);
  });
}

void EMissionKalen02::OnLavaTimer(const char* name) {
  const State& s = mState;
  if (Kalen02TimerIs(name, kTimerLava)) {
    ForObjectsNamed({"fountain01_lava", "fountain02_lava"}, [](EGenericObject& lava) {
      lava.Show();
      lava.SetAnimation(BLString("fountain"), true, false, false);
    });
    // Added here and not together with the other lava timers, so that the time to the stop counts
    // from the eruption itself.
    mTimers.Add(kTimerLavaStop, 1, s.lavaTimes[kLavaStop]);
    mTimers.Restart(kTimerLavaStop);
    PlaySample2D(kMagmaFountainSound);
    mTimers.Add(kTimerSecondSound, 1, s.lavaTimes[kLavaSecondSound]);
    mTimers.Restart(kTimerSecondSound);
  } else if (Kalen02TimerIs(name, kTimerSecondSound)) {
    PlaySample2D(kMagmaFountainSound);
  } else if (Kalen02TimerIs(name, kTimerLavaStop)) {
    // Only the animation goes back to idle; the lava stays visible, and effects and fires already
    // started are not touched.
    ForObjectsNamed({"fountain01_lava", "fountain02_lava"},
                    [](EGenericObject& lava) { lava.SetAnimation(BLString("idle"), true, false, false); });
  } else if (Kalen02TimerIs(name, kTimerFireEffect)) {
    ForObjectsNamed({"fountain01_pfx", "fountain02_pfx"}, [](EGenericObject& effect) { effect.StartEffects(); });
  } else if (Kalen02TimerIs(name, kTimerBurnObjects)) {
    ForObjectsNamed({"fountain01", "fountain02"}, [](EGenericObject& fountain) { fountain.IgniteHeatedFireObjects(); });
  }
}

// =============================================================================================
// Camera shake
// =============================================================================================

void EMissionKalen02::OnCameraUpdate(ESceneCamera* camera) {
  if (camera == nullptr) return;
  const CameraShake* shake = nullptr;
  for (const CameraShake& candidate : mState.shakes) {
    // The first active record in the order of the Shake values wins. Shakes that overlap are not
    // added up; a later one moves the camera only once the earlier one is inactive.
    if (candidate.active) {
      shake = &candidate;
      break;
    }
  }
  // A value of -1 in any of the three fields switches the shake off.
  if (shake == nullptr || shake->duration == -1.0f || shake->strength == -1.0f || shake->start == -1.0f) return;
  const float elapsed = Kalen02AppTime() - shake->start;
  // The flag may stay up for a moment after the time has run out, until the timer clears it, so
  // the duration is checked here as well.
  if (elapsed >= shake->duration) return;
  const eng::Vec3 offset = CameraShakeOffset(elapsed, shake->duration, shake->strength);
  camera->SetPosition(camera->GetPositionRef() + offset);
}

// =============================================================================================
// Contamination
// =============================================================================================

void EMissionKalen02::CollectCloudContacts(std::vector<int32_t>& persons) const {
  persons.clear();
  EScene* scene = EScene::Get();
  SceneGrid* grid = Actor::GetSceneGrid();
  if (scene == nullptr || grid == nullptr) return;
  for (const CloudEntry& entry : mState.clouds) {
    const EGenericObject* cloud = scene->FindGenericObject(entry.objectId);
    if (cloud == nullptr) continue;
    const eng::Vec3& at = cloud->mPosition;
    // Identifiers are collected instead of pointers, so ContaminateNearClouds can look each person
    // up again and pass over one that no longer exists.
    if (grid->FindObjects(at.x, at.y, at.z, mState.cloudDistance, AK_PERSON))
      for (Actor* actor : grid->GetResults()) persons.push_back(actor->GetId());
  }
}

void EMissionKalen02::ContaminateNearClouds() {
  State& s = mState;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  // The injuries call back into the mission: the grid's lists are copied first. A person whose
  // cloud came earlier is injured by then and left alone by the later ones.
  std::vector<int32_t> found;
  CollectCloudContacts(found);
  for (int32_t id : found) {
    EPerson* person = ToPerson(scene->FindGenericObject(id));
    // Any injury protects from a second one, whatever its cause, so a person already hurt by
    // something else does not enter the contaminated list.
    if (person == nullptr || person->GetInjuryState() >= 1 || person->IsHazmatFirefighter()) continue;
    // Entered before Injure runs, so that a health callback raised by the injury already finds the
    // person in the list.
    s.contaminated.push_back(id);
    // The warning comes once per wave: the first victim uses it up, and OnUnloaded arms it again
    // when the last contaminated person has been delivered.
    if (s.contaminationMessageArmed) PlaySupervisorMessage("M02_tvkalen_superv_obj03");
    s.contaminationMessageArmed = false;
    person->Injure(7, true, -1);
    // Set after Injure, so this product is the life that remains: a factor of 0.5 with a maximum
    // of 100 leaves 50, while the default of 1 leaves full life.
    person->mLife = s.contaminatedLifeFactor * person->mMaxLife;
    // A running total that deliveries do not lower, unlike the list, which shrinks with each one.
    ++s.contaminatedCount;
  }
}

void EMissionKalen02::OnUnloaded(EGenericObject* vehicle, EGenericObject* unloaded) {
  if (vehicle == nullptr || unloaded == nullptr) return;
  EPerson* person = ToPerson(unloaded);
  if (person == nullptr) return;
  State& s = mState;
  // Delivering a person hurt by another cause takes the flag back, so it reflects the latest
  // delivery.
  if (person->mInjuryReason != 7) {
    s.contaminatedDelivered = false;
    return;
  }
  auto entry = std::find(s.contaminated.begin(), s.contaminated.end(), person->GetId());
  // A person with cause 7 who is not in the list, for example one already delivered, changes
  // nothing.
  if (entry == s.contaminated.end()) return;
  s.contaminated.erase(entry);
  s.contaminatedDelivered = true;
  // With two persons listed, the first delivery leaves one and stays silent; the second empties
  // the list, plays the message and arms the next warning.
  if (s.contaminated.empty()) {
    s.contaminationMessageArmed = true;
    PlaySupervisorMessage("M02_tvkalen_superv_obj02");
  }
}

void EMissionKalen02::OnPersonHealthBelow15(EPerson* person) {
  if (person == nullptr) return;
  const std::vector<int32_t>& list = mState.contaminated;
  // The hint is meant for the contaminated only; low health from another cause does not use it up.
  if (std::find(list.begin(), list.end(), person->GetId()) != list.end()) PlayHintOnce(5);
}

// =============================================================================================
// Named timers
// =============================================================================================

void EMissionKalen02::OnTimer(const char* name, float seconds) {
  (void)seconds;
  if (name == nullptr) return;
  State& s = mState;
  if (Kalen02TimerIs(name, kTimerFirePlane)) {
    s.firePlaneReady = true;
    PlayHint("HINT_FIREFIGHTINGPLANE_ON");
  } else if (Kalen02TimerIs(name, kTimerShakeToGasFountain)) {
    s.shakes[kShakeToGasFountain].active = false;
  } else if (Kalen02TimerIs(name, kTimerShakeGasFountain)) {
    s.shakes[kShakeGasFountain].active = false;
  } else if (Kalen02TimerIs(name, kTimerShakeLava)) {
    s.shakes[kShakeLava].active = false;
  } else if (Kalen02TimerIs(name, kTimerLava) || Kalen02TimerIs(name, kTimerSecondSound) ||
             Kalen02TimerIs(name, kTimerLavaStop) || Kalen02TimerIs(name, kTimerFireEffect) ||
             Kalen02TimerIs(name, kTimerBurnObjects)) {
    OnLavaTimer(name);
  } else if (Kalen02TimerIs(name, kTimerMagma)) {
    StartMagmaSequence();
  } else if (Kalen02TimerIs(name, kTimerHint04)) {
    PlayHintOnce(4);
  } else if (Kalen02TimerIs(name, kTimerHint08)) {
    PlayHintOnce(8);
  } else if (!OnSparkTimer(name)) {
    // The cloud whose name carries the timer's number, wherever its entry stands now.
    const int entry = FindCloudEntryByNumber(Kalen02CloudTimerNumber(name));
    if (entry >= 0) StartCloud(static_cast<size_t>(entry));
  }
}
