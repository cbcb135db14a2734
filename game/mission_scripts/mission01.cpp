/*
 * Runs a scripted mission that teaches by hints: the player puts out a burning car, gets an
 * injured person to the ambulance, watches a staged crash and then cuts its victim out of the
 * wreck. StartMission looks up the map's persons and vehicles by name and keeps their ids in
 * mState; from then on callbacks for actions, commands, timers and camera moves set flags there.
 * Tick starts the crossing scene when the flags allow it, and UpdateObjectives turns them into
 * progress, success or failure. The cut-scenes advance through cutsceneState, with timers holding
 * the pictures in between. State::Visit fixes what a savegame keeps of mState; fields outside it,
 * such as mShearsPhase, are not part of that record.
 */
#include "game/mission_scripts/mission01.h"

#include <cstring>

#include "audio/music.h"
#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "game/actions/action.h"
#include "game/actions/small_actions.h"
#include "game/actions/turn_actions.h"
#include "game/actions/unit_action_support.h"
#include "game/objects/generic_object_flags.h"
#include "game/objects/unit_voice.h"
#include "particles/particle_effect.h"
#include "game/missions/game_camera.h"
#include "game/missions/mission_achievements.h"
#include "game/missions/mission_host.h"
#include "game/missions/mission_record.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/weather.h"
#include "game/session/command_panel.h"
#include "game/session/game.h"
#include "game/vehicles/vehicle.h"

namespace {

// World units in a metre (the camera flight's speed is tuned in metres).
constexpr float kMission01UnitsPerMetre = 50.0f;

// Map names, commands and timer names are compared without regard to case. A null on either side
// is no match, so an object without a name falls through the name checks.
bool Mission01SameName(const char* a, const char* b) { return a != nullptr && b != nullptr && BLAnsiCompareNoCase(a, b) == 0; }

// Folds ASCII letters alone. The length is checked first so that the loop cannot read past the end
// of a shorter text; neither argument may be null, since both go straight to strlen.
bool Mission01HasPrefix(const char* text, const char* prefix) {
  const size_t length = std::strlen(prefix);
  if (std::strlen(text) < length) return false;
  for (size_t i = 0; i < length; ++i) {
    char a = text[i];
    char b = prefix[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

// Action class names must match exactly, case included, unlike the map names above.
bool Mission01IsClass(const char* className, const char* name) { return className != nullptr && std::strcmp(className, name) == 0; }

// The health ratio the mission measures care by.
float Mission01HealthRatio(const EPerson& person) { return person.mMaxLife > 0.0f ? person.mLife / person.mMaxLife : 0.0f; }

// A person of the start list counts as cared for when it is no longer in the scene, or when it
// has been treated and its health ratio is above the mark.
bool Mission01IsCaredFor(const EPerson& person) { return Mission01HealthRatio(person) > EMission01::kCaredForRatio && person.mTreated; }

}  // namespace

// The order of these calls is the layout of the record: a field that is added, dropped or moved
// shifts everything behind it, and older records no longer line up.
void EMission01::State::Visit(MissionRecord& record) {
  // 1.
  record.Bool(objectivesPhase);
  // 2.
  for (Fade& fade : fades) {
    // The start and the elapsed time are kept beside the current value because FadeWeather
    // computes each step from those two and never from the previous current value.
    record.Bool(fade.done);
    record.Float(fade.start);
    record.Float(fade.current);
    record.Float(fade.duration);
    record.Float(fade.elapsed);
  }
  // 3.
  for (int32_t* id : {&burningCarId, &enterCarId, &smashCarId, &sliceCarId, &ambulanceSmallId, &ambulanceId,
                      &fireEngineId, &injuredId, &crossSoundId})
    record.Int(*id);
  // 4.
  record.IntVector(panicIds);
  // 5.
  for (float* time : {&hint04Time, &hint05Time, &hint07Time, &reservedTime, &achievementTime}) record.Float(*time);
  // 6.
  for (bool* flag : {&extinguishGiven, &shearsHintDone, &hint07Played, &spareFlag, &failTimerRanOut, &firstHintsGiven,
                     &tutorial02, &tutorial03, &extinguisherTaken, &tutorial05, &tutorial06, &tutorial07, &tutorial08,
                     &tutorial09})
    record.Bool(*flag);
  // 7.
  record.Int(failureReason);
  // The tuned times are part of the state like the progress flags, so the record carries the
  // values the mission was started with.
  record.Float(failTime);
  record.Bool(achievementPossible);
  // 8.
  record.Int(cutsceneState);
  record.Bool(introRunning);
  // 9.
  for (float* time : {&introActivateTime, &introCameraSpeed, &introWaitingTime, &explosionTime, &explosionTransitionTime})
    record.Float(*time);
  // 10.
  record.Bool(explosionStarted);
  // 11.
  for (float& time : crossTransitionTimes) record.Float(time);
  // Index i of both arrays belongs to crossing step i: the flight to the point and the hold there.
  for (float& time : crossDurations) record.Float(time);
  record.Float(dustEffectsTime);
  record.Float(carReplaceTime);
  // 12.
  record.Bool(crossingStarted);
  record.Bool(crossingEnded);
  // 13.
  record.Int(injuredAtObjective01);
  // 14.
  for (bool* flag : {&objective01Solved, &emptied[0], &emptied[1], &emptied[2], &objective03Added, &objective06Added,
                     &objective07Added, &objective08Added, &shearsUsed, &treatmentStarted, &paramedicHighlightPending})
    record.Bool(*flag);
  // 15.
  record.Int(squadToArrive);
  // 16.
  record.Int(victimId);
  // -1 stands for a map without the path; OnCrossingArrived and OnPathEnd test for it.
  record.Int(victimPathId);
  // 17.
  record.Bool(carReplaced);
  record.Bool(panicStarted);
  // 18.
  for (float& coordinate : wreckPosition) record.Float(coordinate);
  // 19.
  record.Float(stopPanicAfter);
  // 20.
  record.Bool(panicEscapePending);
  record.Bool(injuredDelivered);
  record.Bool(fireOut);
  // The start list, so that a loaded game still waits for the same persons.
  record.IntVector(startInjuredIds);
}

// Seconds for rain, storm and flash, in that order. StartMission and FadeWeather use the same
// indexes, so the three places must stay in step.
EMission01::EMission01() {
  mState.fades[0].duration = 90.0f;
  mState.fades[1].duration = 60.0f;
  mState.fades[2].duration = 40.0f;
}

// =============================================================================================
// Start
// =============================================================================================

void EMission01::StartMission() {
  EMission::StartMission();
  if (MusicPlayer* music = MusicPlayer::Get()) music->PlaySoundtrack("1", 0.0f);
  State& s = mState;
  // Read before the timers are added below, which take their seconds from these fields.
  ReadMissionTuning(mInfo, kTuningFile,
                    {MissionTuning::Float("AchievementTime", s.achievementTime),
                     MissionTuning::Float("Hint04Time", s.hint04Time),
                     MissionTuning::Float("Hint05Time", s.hint05Time),
                     MissionTuning::Float("Hint07Time", s.hint07Time),
                     MissionTuning::Float("TimeCutscene01ActivateTime", s.introActivateTime),
                     MissionTuning::Float("TimeCutscene01WaitingTime", s.introWaitingTime),
                     MissionTuning::Float("TimeMissionFail01Time", s.failTime),
                     MissionTuning::Float("Cutscene01_CameraSpeedinMeters", s.introCameraSpeed),
                     MissionTuning::Float("mCutsceneExplosion_transition_time", s.explosionTransitionTime),
                     MissionTuning::Float("mCutsceneExplosionTime", s.explosionTime),
                     MissionTuning::Float("mCutsceneCross_transition_time_1", s.crossTransitionTimes[0]),
                     MissionTuning::Float("mCutsceneCross_transition_time_2", s.crossTransitionTimes[1]),
                     MissionTuning::Float("mCutsceneCross_transition_time_3", s.crossTransitionTimes[2]),
                     MissionTuning::Float("mCutsceneCross_transition_time_4", s.crossTransitionTimes[3]),
                     MissionTuning::Float("mCutsceneCross_transition_time_5", s.crossTransitionTimes[4]),
                     MissionTuning::Float("mCutsceneCross_transition_time_6", s.crossTransitionTimes[5]),
                     MissionTuning::Float("mCutsceneCross_duration1", s.crossDurations[0]),
                     MissionTuning::Float("mCutsceneCross_duration2", s.crossDurations[1]),
                     MissionTuning::Float("mCutsceneCross_duration3", s.crossDurations[2]),
                     MissionTuning::Float("mCutsceneCross_duration4", s.crossDurations[3]),
                     MissionTuning::Float("mCutsceneCross_duration5", s.crossDurations[4]),
                     MissionTuning::Float("mCutsceneCross_duration6", s.crossDurations[5]),
                     MissionTuning::Float("mCutsceneCross_dusteffects_time", s.dustEffectsTime),
                     MissionTuning::Float("mCutsceneCross_carreplace_time", s.carReplaceTime),
                     MissionTuning::Float("TimeRainDuration", s.fades[0].duration),
                     MissionTuning::Float("TimeStormDuration", s.fades[1].duration),
                     MissionTuning::Float("TimeFlashDuration", s.fades[2].duration),
                     MissionTuning::Float("mStopPanicAfter", s.stopPanicAfter)});
  // Ids are kept instead of pointers: a person or vehicle that has left the scene is then simply
  // not found by FindPerson or FindVehicle, and the step that needed it is skipped.
  BindPersons();
  BindVehicles();
  if (EScene* scene = EScene::Get()) {
    if (Actor* sound = scene->FindVirtualObjectByName(kCrossSound)) s.crossSoundId = sound->GetId();
    // A map without the path keeps -1: the steps that walk it are skipped.
    Actor* path = scene->FindPathByNonEmptyName(u"tv_guy");
    s.victimPathId = path != nullptr ? path->GetId() : -1;
  }
  // These three count from the start of the mission. The intro timer leads to the camera flight,
  // whose end opens the objectives; the hint 05, crash, explosion and failure timers are added by
  // the events they follow.
  for (const auto& [name, seconds] : {std::pair{kTimerHint04, s.hint04Time}, std::pair{kTimerAchievement, s.achievementTime},
                                      std::pair{kTimerIntro, s.introActivateTime}}) {
    mTimers.Add(name, 1, seconds);
    mTimers.Restart(name);
  }
  if (EScene* scene = EScene::Get()) {
    // An effect the scene does not have starts at 0, and a fade from 0 is finished on its first
    // step.
    s.fades[0].start = scene->mRain != nullptr ? scene->mRain->GetIntensity() : 0.0f;
    s.fades[1].start = scene->mStorm != nullptr ? scene->mStorm->GetIntensity() : 0.0f;
    s.fades[2].start = scene->mFlash != nullptr ? scene->mFlash->GetIntensity() : 0.0f;
  }
  // Until a fade has run, the weather stands at its start (a save applies the current values).
  for (Fade& fade : s.fades) fade.current = fade.start;
}

// Fills the start list and the roles the script addresses by id. Both lists are emptied first, so
// a second call does not enter anyone twice.
void EMission01::BindPersons() {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  State& s = mState;
  s.startInjuredIds.clear();
  s.panicIds.clear();
  const ActorRegistry& persons = scene->mPersons;
  for (auto* node = persons.First(); node != nullptr; node = persons.Next(node)) {
    EPerson* person = ToPerson(node->mValue);
    if (person == nullptr) continue;
    // Tested apart from the names, because the person named kInjured has to be in the start list
    // as well: UpdateObjectives looks for his id while it walks that list. Persons hurt later are
    // not added.
    if (person->GetInjuryState() >= 1) s.startInjuredIds.push_back(person->GetId());
    const char* name = person->GetName().GetText();
    // The full names are tested before the prefix, so a person gets one role at most, even if a
    // full name happened to begin with the panic prefix.
    if (Mission01SameName(name, kInjured))
      s.injuredId = person->GetId();
    else if (Mission01SameName(name, kVictim))
      s.victimId = person->GetId();
    else if (Mission01HasPrefix(name, kPanicPrefix))
      s.panicIds.push_back(person->GetId());
  }
}

// Finds the cars of the script and counts the squad. Three cars share the crash: the one the
// victim enters, the one shown being hit and the one he is cut from, of which the last two stay
// hidden until their moment.
void EMission01::BindVehicles() {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  State& s = mState;
  s.squadToArrive = 0;
  const ActorRegistry& vehicles = scene->mVehicles;
  for (auto* node = vehicles.First(); node != nullptr; node = vehicles.Next(node)) {
    EVehicle* vehicle = ToVehicle(node->mValue);
    if (vehicle == nullptr) continue;
    const char* name = vehicle->GetName().GetText();
    const int32_t id = vehicle->GetId();
    // The burning car is marked destroyed from the start; IsBurningCar recognises it by this id
    // afterwards.
    if (Mission01SameName(name, kBurningCar)) {
      s.burningCarId = id;
      vehicle->SetDestroyed(true);
    }
    if (Mission01SameName(name, kEnterCar)) s.enterCarId = id;
    // Hidden until Crash shows it in place of the car the victim entered.
    if (Mission01SameName(name, kSmashCar)) {
      s.smashCarId = id;
      vehicle->Hide();
    }
    // Hidden until ReplaceCar. Its place on the map is remembered because ReplaceCar puts it back
    // there, and the dust, the impact sound and the turning of the panicking persons are aimed at
    // the same point.
    if (Mission01SameName(name, kSliceCar)) {
      s.sliceCarId = id;
      s.wreckPosition[0] = vehicle->mPosition.x;
      s.wreckPosition[1] = vehicle->mPosition.y;
      s.wreckPosition[2] = vehicle->mPosition.z;
      mWreckW = 1.0f;
      vehicle->Hide();
    }
    if (Mission01SameName(name, kAmbulanceSmall)) s.ambulanceSmallId = id;
    if (Mission01SameName(name, kAmbulance)) s.ambulanceId = id;
    if (Mission01SameName(name, kFireEngine)) s.fireEngineId = id;
    // Every vehicle that is not civil is one arrival OnUnitArrived waits for.
    if (!vehicle->IsCivil()) ++s.squadToArrive;
  }
}

// =============================================================================================
// Tick and the scripted scenes
// =============================================================================================

void EMission01::Tick() {
  EMission::Tick();
  // OnActionEnd merely raises this flag. The queues are cleared here, one tick step later, and not
  // inside the callback that is still reporting the end of one of their actions.
  if (mState.panicEscapePending) EscapePanic();
  Game* game = Game::Get();
  // The command-button blinking follows a selection.
  CommandPanel* panel = game != nullptr ? &game->GetCommandPanel() : nullptr;
  // The flag stays up while there is no panel, so a selection is not lost but handled on the first
  // tick that has one.
  if (mSelectionHappened && panel != nullptr) {
    mSelectionHappened = false;
    UpdateBlinking(*panel);
  }
  // Without a game no time passes for the fades.
  FadeWeather(game != nullptr ? game->GetTickLength() : 0.0f);
  // Tried on every tick, because the fire, the delivery and an open popup end in no fixed order
  // and none of them starts the scene by itself.
  TryStartCrossing();
}

// Turns the requests raised by IsSelectionAllowed into blinking buttons. The extinguisher goes
// first; if both were requested, the shears request stays up for the next selection. With no
// request, whatever still blinks is stopped.
void EMission01::UpdateBlinking(CommandPanel& panel) {
  CommandPanel* panelPointer = &panel;
  const char* blink = nullptr;
  if (mBlinkExtinguisher) {
    mBlinkExtinguisher = false;
    blink = "GetExtinguisher";
  } else if (mBlinkShears) {
    mBlinkShears = false;
    blink = "GetShears";
  }
  // The same command name is given to the command, its button and the equipment button, so that
  // the way to the item blinks wherever it is shown.
  if (blink != nullptr) {
    panelPointer->SetBlinkCommandByName(blink);
    panelPointer->SetBlinkingButtonByName(blink);
    panelPointer->SetBlinkingEquipmentButtonByName(blink);
  } else if (panelPointer->GetBlinkingButton() != -1 || panelPointer->GetBlinkingEquipmentButton() != -1) {
    StopBlinking();
  }
}

void EMission01::StartIntroFlight() {
  mState.introRunning = true;
  if (GameCamera* camera = GetCameraController()) camera->BeginCutscene(true, true);
  BeginCutscene(0.0f);
  // The tuned speed is in metres and the flight wants world units: 4 becomes 4 x 50 = 200.
  if (EScene* scene = EScene::Get()) scene->StartCameraFlight(kIntroFlight, mState.introCameraSpeed * kMission01UnitsPerMetre, 0.0f);
  // Marks the intro as running: while the state is not 0, UpdateObjectives returns at once, and
  // OnCameraMoveFinished needs it to know which flight has ended.
  mState.cutsceneState = 1;
}

// The arrival of the camera is routed by cutsceneState, since the call itself does not say which
// move ended. MoveCamera also calls this directly when its point is missing. A move that ends in
// any other state is ignored.
void EMission01::OnCameraMoveFinished() {
  const int32_t state = mState.cutsceneState;
  if (state >= kSceneCrossFirst && state <= kSceneCrossLast) {
    OnCrossingArrived(state);
    return;
  }
  if (state == kSceneExplosionMoving) {
    // Set before Explode: in this state IsExplosionAllowed answers true for the burning car, while
    // in the moving state it would refuse the explosion.
    mState.cutsceneState = kSceneExplosionShown;
    if (EVehicle* car = FindVehicle(mState.burningCarId)) car->Explode();
    // The picture is held for the tuned time; OnTimer then calls EndExplosionScene.
    mTimers.Add(kTimerExplosion, 1, mState.explosionTime);
    mTimers.Restart(kTimerExplosion);
    return;
  }
  if (state != kSceneIntro) return;
  EndLetterbox(0.0f);
  if (GameCamera* camera = GetCameraController()) camera->EndCutscene(false, 0.0f);
  // Back to 0 before the objectives open, so that UpdateObjectives can start judging them.
  mState.cutsceneState = 0;
  mState.introRunning = false;
  OpenObjectives();
}

void EMission01::OpenObjectives() {
  mObjectives.Add(kObjective01);
  // The injured present at this moment are the base of objective 06's target; UpdateObjectives
  // adds the injuries counted since.
  mState.injuredAtObjective01 = GetCounter("Injured Persons");
  mState.objectivesPhase = true;
}

// Opens the rescue part after the crossing. EndCrossing raises crossingEnded and it is taken back
// here, so the ends of the other scenes pass straight through and the follow-up happens once.
bool EMission01::OnCutsceneEnd() {
  if (!mState.crossingEnded) return true;
  mState.crossingEnded = false;
  bool jawsCarried = false;
  if (EScene* scene = EScene::Get()) {
    const ActorRegistry& persons = scene->mPersons;
    // One carrier is enough, so the walk stops at the first person found with the jaws.
    for (auto* node = persons.First(); node != nullptr && !jawsCarried; node = persons.Next(node)) {
      const EPerson* person = ToPerson(node->mValue);
      jawsCarried = person != nullptr && person->GetEquipment() == kJaws;
    }
  }
  // Nobody has the tool yet: objective 04 asks for it, and mShearsPhase makes the button blink on
  // the following selections. OnEquipmentTaken moves on to objective 05 when it is fetched.
  if (!jawsCarried && !mState.tutorial09) {
    PlayTutorial(mState.tutorial09, "HINT_M01_TUTORIAL_09");
    mObjectives.Add(kObjective04);
    mShearsPhase = true;
    HighlightPersons([](const EPerson& person) { return person.IsFirefighter(); }, true);
  } else {
    // The tool is already at hand, so the fetching step is skipped. Its tutorial counts as played,
    // and mObjective05Reached keeps OnEquipmentTaken from adding objective 05 again.
    mState.tutorial09 = true;
    PlayHint("HINT_M01_TUTORIAL_10");
    mObjective05Reached = true;
    mObjectives.Add(kObjective05);
    Highlight(mState.sliceCarId, true);
  }
  // The reminder counts from here in both cases; it stays silent if "UseShears" was ordered or the
  // wreck was cut in the meantime.
  mTimers.Add(kTimerHint05, 1, mState.hint05Time);
  mTimers.Restart(kTimerHint05);
  return true;
}

// =============================================================================================
// The crossing cut-scene
// =============================================================================================

BLString EMission01::CrossingPoint(int32_t state) {
  // Counts from 1: kSceneCrossFirst gives "cutscene_cross_1" and the state after it
  // "cutscene_cross_2". The same text names the camera point and the hold timer of a step.
  return BLString::FromFormat("cutscene_cross_%d", static_cast<int>(state - kSceneCrossFirst + 1));
}

// The way back from a timer's name to its step. The output is written on a match alone, so the
// caller's value survives a false answer.
bool EMission01::IsCrossingHoldTimer(const char* name, int32_t& state) {
  for (int32_t s = kSceneCrossFirst; s <= kSceneCrossLast; ++s) {
    if (!Mission01SameName(name, CrossingPoint(s).GetText())) continue;
    state = s;
    return true;
  }
  return false;
}

// Needs the fire out, the injured person delivered and no other scene running. The checks change
// nothing, so a refused try can be repeated on the next tick.
bool EMission01::TryStartCrossing() {
  State& s = mState;
  if (s.crossingStarted || !s.fireOut || !s.injuredDelivered || s.cutsceneState != kSceneNone) return false;
  // Putting the fire out in time opens an achievement popup; the scene waits until it is closed.
  if (GetMissionAchievements().IsPopupShown()) return false;
  // Raised before anything else happens and kept in the record, so the crossing is played once per
  // mission, also after a load.
  s.crossingStarted = true;
  if (GameCamera* camera = GetCameraController()) camera->BeginCutscene(false, false);
  BeginCutscene(0.0f);
  s.cutsceneState = kSceneCrossFirst;
  MoveCamera(CrossingPoint(kSceneCrossFirst), s.crossTransitionTimes[0]);
  // The player watches: the cursor is away until the scene ends.
  GetMissionHost().HideMouseCursor();
  return true;
}

// What happens when the camera reaches a point: sound and debris at the first, the victim's walk
// at the third, the crash at the fifth. Each point then gets its hold timer. For the fifth, step
// is 4, so crossDurations[4] is used under the name "cutscene_cross_5".
void EMission01::OnCrossingArrived(int32_t state) {
  State& s = mState;
  EScene* scene = EScene::Get();
  const int32_t step = state - kSceneCrossFirst;
  if (state == kSceneCrossFirst) {
    Actor* point = scene != nullptr ? scene->FindVirtualObjectByName(kCrossSound) : nullptr;
    if (point != nullptr) {
      const eng::Vec4 centre = point->GetCenter();
      const eng::Vec3 at{centre.x, centre.y, centre.z};
      unit_actions::PlaySoundAt(kCrossSoundFile, at);
      PlayEffect(mDebris, at);
    }
  } else if (state == kSceneCrossFirst + 2) {
    // Without the path the victim stays where he is. The scene does not depend on his walk, as
    // Crash moves him into the wreck from any place.
    if (EPerson* victim = FindPerson(s.victimId); victim != nullptr && s.victimPathId != -1) {
      victim->SetEscapePathNameW(BLWString(u"tv_guy"));
      victim->StartEscape();
    }
  } else if (state == kSceneCrossFirst + 4) {
    Crash();
    // Both count from the crash and run beside the hold timer, so the tuned times decide whether
    // the dust and the new wreck appear before the camera moves on.
    for (const auto& [name, seconds] : {std::pair{kTimerDust, s.dustEffectsTime}, std::pair{kTimerReplaceCar, s.carReplaceTime}}) {
      mTimers.Add(name, 1, seconds);
      mTimers.Restart(name);
    }
  }
  const BLString hold = CrossingPoint(state);
  mTimers.Add(hold.GetText(), 1, s.crossDurations[step]);
  // The hold goes through a timer instead of moving on directly; with several points missing, the
  // steps still follow one after another and do not nest in one call.
  mTimers.Restart(hold.GetText());
}

// The end of a hold leads to the next point or, after the last one, out of the scene.
void EMission01::OnCrossingHoldEnded(int32_t state) {
  State& s = mState;
  // A timer that belongs to a step the scene has already left is ignored; otherwise it would push
  // the camera on a second time.
  if (s.cutsceneState != state) return;
  if (state == kSceneCrossLast) {
    EndCrossing();
    return;
  }
  const int32_t next = state + 1;
  // The level changes while the camera sets off from the fourth point to the fifth, where the
  // crash happens.
  if (state == kSceneCrossFirst + 3) SetMusicLevel(0.5f);
  // The new state comes before the move, because MoveCamera may report the arrival at once.
  s.cutsceneState = next;
  MoveCamera(CrossingPoint(next), s.crossTransitionTimes[next - kSceneCrossFirst]);
}

// Swaps the entered car for the animated one and puts the victim into the wreck, which is still
// hidden and is brought into view later by ReplaceCar. With one of the three cars gone nothing is
// changed at all, so no half-done swap remains.
void EMission01::Crash() {
  State& s = mState;
  EVehicle* enter = FindVehicle(s.enterCarId);
  EVehicle* smash = FindVehicle(s.smashCarId);
  EVehicle* slice = FindVehicle(s.sliceCarId);
  if (enter == nullptr || smash == nullptr || slice == nullptr) return;
  enter->Hide();
  smash->Show();
  smash->PlayAnimation(kCrashAnimation);
  EPerson* victim = FindPerson(s.victimId);
  if (victim == nullptr) return;
  victim->Injure(0, true, -1);
  // He may sit in either kind of seat, so he is taken out of both; otherwise the hidden car would
  // still list a person who now belongs to the wreck.
  if (enter->GetTransportedCount() > 0) enter->RemoveTransported(victim);
  // A civilian who got in sits in the car's passenger seats.
  enter->RemovePassenger(victim);
  // The wreck holds him as its trapped person, out of sight inside it until the jaws of life
  // free him (wherever his walk had got to when the car was hit).
  slice->mEnclosedPerson = victim->GetName().ToWide();
  // Ties him to the wreck by id as well as by the name stored above, and he is no longer drawn on
  // his own.
  victim->SetVehicleId(slice->GetId());
  victim->Hide();
  slice->SetFlag(OF_FLAG_0);
}

// Shows the car that can be cut open where the animated one stood. Runs from its own timer after
// the crash, so both cars are looked up again and either may be gone by then.
void EMission01::ReplaceCar() {
  State& s = mState;
  EVehicle* smash = FindVehicle(s.smashCarId);
  EVehicle* slice = FindVehicle(s.sliceCarId);
  if (smash == nullptr || slice == nullptr) return;
  smash->Hide();
  slice->SetPosition(s.wreckPosition[0], s.wreckPosition[1], s.wreckPosition[2]);
  slice->Show();
  // From now on OnEquipmentTaken accepts the jaws as the answer to objective 04. Jaws fetched
  // earlier are noticed by OnCutsceneEnd instead.
  s.carReplaced = true;
}

void EMission01::DustEffects() {
  const eng::Vec3 at{mState.wreckPosition[0], mState.wreckPosition[1], mState.wreckPosition[2]};
  PlayEffect(mDust, at);
  PlayEffect(mImpact, at);
  unit_actions::PlaySoundAt(kImpactSoundFile, at);
  // The bystanders react to the impact, so the panic begins with it and not with the crash
  // animation.
  StartPanic();
}

// Undoes what TryStartCrossing set up: letterbox, camera and cursor. The state goes back to none,
// which lets UpdateObjectives work again.
void EMission01::EndCrossing() {
  EndLetterbox(0.0f);
  if (GameCamera* camera = GetCameraController()) camera->EndCutscene(false, 0.0f);
  mState.cutsceneState = kSceneNone;
  Game::HideInfoBar();
  Game::HideNavigator();
  GetMissionHost().ShowMouseCursor();
  if (EScene* scene = EScene::Get()) {
    // The object stays in the scene until the crossing is over; a map without it is passed over.
    if (Actor* blocker = scene->FindVirtualObjectByName(kSquadBlocker)) scene->RemoveVirtualObject(blocker);
  }
  mState.crossingEnded = true;
}

// When the walk along the victim's path ends, he is ordered into the car that Crash later
// replaces. The base class still gets the event and its answer is returned.
int32_t EMission01::OnPathEnd(Actor* path, EGenericObject* object) {
  if (path != nullptr && mState.victimPathId != -1 && path->GetId() == mState.victimPathId) {
    EPerson* victim = FindPerson(mState.victimId);
    EVehicle* car = FindVehicle(mState.enterCarId);
    if (victim != nullptr && car != nullptr) victim->PushActionEnterCar(static_cast<EActionPushMode>(0), car);
  }
  return EMission::OnPathEnd(path, object);
}

// The caller must have set cutsceneState already: without the named point OnCameraMoveFinished is
// called from inside this function and reads that state to decide what comes next.
void EMission01::MoveCamera(const BLString& point, float seconds) {
  EScene* scene = EScene::Get();
  if (scene != nullptr && scene->FindCameraPoint(point.GetText()) != nullptr) {
    scene->PlayCameraPoint(point, seconds, true, false);
    return;
  }
  // Without the point the camera stays, and the scene goes on as if it had arrived: the player
  // is never left inside the cut-scene.
  OnCameraMoveFinished();
}

// The slot supplies the effect; nothing is shown when it has none to give. The position is set
// before the effect is started and broadcast.
void EMission01::PlayEffect(OwnedEffect& slot, const eng::Vec3& at) {
  ParticleEffect* effect = slot.Create();
  if (effect == nullptr) return;
  effect->SetPosition(at);
  effect->Restart();
  EAction::BroadcastParticleEffect(*effect);
}

// =============================================================================================
// The panic
// =============================================================================================

void EMission01::StartPanic() {
  State& s = mState;
  // Raised before the waits are queued, since OnActionEnd takes no notice of a finished wait
  // without it.
  s.panicStarted = true;
  for (const int32_t id : s.panicIds) {
    EPerson* person = FindPerson(id);
    if (person == nullptr) continue;
    // Someone who cannot be interrupted keeps the current actions and does not turn, but still
    // gets the wait behind them.
    if (person->IsInterruptible())
      person->PushAction<EActionTurnTo>(APM_REPLACE, s.wreckPosition[0], s.wreckPosition[1], s.wreckPosition[2], 1.0f);
    person->PushAction<EActionWait>(APM_APPEND, 1.0f);
    PlayUnitReasonResponse(*person, u"flee");
  }
}

// The first wait to end sends the whole list off, not just the person it belonged to. Each one
// follows the path that bears their own name, and clearing the queues drops the waits still
// outstanding.
void EMission01::EscapePanic() {
  for (const int32_t id : mState.panicIds) {
    EPerson* person = FindPerson(id);
    if (person == nullptr) continue;
    person->ClearActions();
    person->SetEscapePathNameW(person->GetName().ToWide());
    person->StartEscape();
  }
  // Lowered after the loop, so that a request raised while the queues are being cleared is dropped
  // as well.
  mState.panicEscapePending = false;
}

// =============================================================================================
// The explosion cut-scene
// =============================================================================================

bool EMission01::IsExplosionAllowed(EGenericObject* object) {
  // The first explosion of the burning car is refused and becomes the cue for the scene: the
  // camera flies there, and OnCameraMoveFinished sets the car off once the state allows it. While
  // the camera is under way, and after the scene, further tries are refused without starting it
  // again. Other objects may explode freely.
  if (!IsBurningCar(object) || mState.cutsceneState == kSceneExplosionShown) return true;
  if (!mState.explosionStarted) StartExplosionScene();
  return false;
}

void EMission01::StartExplosionScene() {
  State& s = mState;
  s.explosionStarted = true;
  if (GameCamera* camera = GetCameraController()) camera->BeginCutscene(false, false);
  BeginCutscene(0.0f);
  // Set before MoveCamera, which may finish at once when the point is missing and would then find
  // the wrong state.
  s.cutsceneState = kSceneExplosionMoving;
  MoveCamera(BLString(kExplosionPoint), s.explosionTransitionTime);
  GetMissionHost().HideMouseCursor();
}

void EMission01::EndExplosionScene() {
  EndLetterbox(0.0f);
  if (GameCamera* camera = GetCameraController()) camera->EndCutscene(false, 0.0f);
  // Frees the crossing, which cannot start while another scene holds the state.
  mState.cutsceneState = kSceneNone;
  Game::HideInfoBar();
  Game::HideNavigator();
  GetMissionHost().ShowMouseCursor();
}

// =============================================================================================
// The weather fade
// =============================================================================================

void EMission01::FadeWeather(float seconds) {
  EScene* scene = EScene::Get();
  // Each effect falls in a straight line from its start value to 0. With a duration of 90, a start
  // of 0.8 and 45 seconds elapsed, 45 remain, which is 50 percent, so the current value is 0.4.
  for (int i = 0; i < 3; ++i) {
    Fade& fade = mState.fades[i];
    if (fade.done) continue;
    // A fade without a duration ends at once and leaves its effect as it is.
    if (!(fade.duration > 0.0f)) {
      // The negated comparison also brings a duration that is not a number here, which keeps it
      // out of the division below.
      fade.done = true;
      continue;
    }
    fade.elapsed += seconds;
    // Held at 0, so a long tick that overshoots the end gives exactly 0 and not a negative
    // intensity.
    const float remaining = fade.duration - fade.elapsed > 0.0f ? fade.duration - fade.elapsed : 0.0f;
    const float percent = remaining * 100.0f / fade.duration;
    fade.current = percent * fade.start / 100.0f;
    // A value below 0 or not a number is not handed to the scene.
    if (!(fade.current >= 0.0f)) continue;
    if (scene != nullptr) {
      if (i == 0 && scene->mRain != nullptr) scene->mRain->SetIntensity(fade.current);
      if (i == 1 && scene->mStorm != nullptr) scene->mStorm->SetIntensity(fade.current);
      if (i == 2 && scene->mFlash != nullptr) scene->mFlash->SetIntensity(fade.current);
    }
    // Once done, the fade no longer writes to its effect on each tick, and other code can set the
    // intensity.
    if (fade.current <= 0.0f) fade.done = true;
  }
}

// =============================================================================================
// The tutorial flow
// =============================================================================================

int32_t EMission01::OnActionEnd(const char* className, EActionInfo* info) {
  // Routes finished actions by class name. The values in the info are read by position, and the
  // positions differ by class: the equipment is at 2 for taking it and at 3 for using it, where 1
  // is the target's id.
  if (info == nullptr) return 0;
  EGenericObject* unit = info->owner;
  if (Mission01IsClass(className, "EActionUnitArrived")) {
    OnUnitArrived();
  } else if (Mission01IsClass(className, "EActionLeaveCar")) {
    OnLeftCar(unit);
  } else if (Mission01IsClass(className, "EActionGetEquipment")) {
    OnEquipmentTaken(unit, static_cast<uint32_t>(info->GetInt(2)));
  } else if (Mission01IsClass(className, "EActionUseEquipment")) {
    // The test against -1 matters when the map has no such car: a use without a target could
    // otherwise match the unset id.
    if (!mState.shearsUsed && info->GetInt(1) == mState.sliceCarId && mState.sliceCarId != -1 &&
        static_cast<uint32_t>(info->GetInt(3)) == kJaws)
      OnWreckCut();
  } else if (Mission01IsClass(className, "EActionLiftPerson")) {
    OnPersonLifted(unit, info->GetInt(1));
  } else if (Mission01IsClass(className, "EActionReturnToBase")) {
    OnReturnedToBase(unit);
  } else if (Mission01IsClass(className, "EActionWait") && mState.panicStarted && unit != nullptr) {
    const int32_t id = unit->GetId();
    // Other people wait too; a finished wait counts if it belongs to someone on the panic list.
    for (const int32_t panicId : mState.panicIds) {
      if (panicId != id) continue;
      PlayUnitReasonResponse(*unit, u"flee");
      mState.panicEscapePending = true;
    }
  }
  return 0;
}

// The flag is a field of the state, passed by reference, so a hint that was played stays played in
// a savegame.
void EMission01::PlayTutorial(bool& played, const char* textId) {
  if (played) return;
  played = true;
  PlayHint(textId);
}

// Counts the squad in: with three vehicles the count goes 2, 1, 0, and the third arrival plays the
// first two hints. Later arrivals stop at firstHintsGiven and no longer change the count.
void EMission01::OnUnitArrived() {
  State& s = mState;
  if (s.firstHintsGiven) return;
  --s.squadToArrive;
  if (s.squadToArrive != 0) return;
  PlayHint("HINT_M01_TUTORIAL_01");
  s.firstHintsGiven = true;
  PlayTutorial(s.tutorial02, "HINT_M01_TUTORIAL_02");
  // They stay highlighted until OnLeftCar finds them empty.
  for (int32_t id : {s.ambulanceSmallId, s.ambulanceId, s.fireEngineId}) Highlight(id, true);
}

void EMission01::OnLeftCar(EGenericObject* unit) {
  State& s = mState;
  if (s.objective01Solved || unit == nullptr) return;
  const EPerson* person = ToPerson(unit);
  // The first firefighter to get out opens objective 02. From then on mExtinguisherPhase makes the
  // extinguisher button blink on each selection, until one is taken.
  if (person != nullptr && person->IsFirefighter() && !s.tutorial03) {
    PlayTutorial(s.tutorial03, "HINT_M01_TUTORIAL_03");
    mObjectives.Add(kObjective02);
    HighlightPersons([](const EPerson& p) { return p.IsFirefighter(); }, true);
    mExtinguisherPhase = true;
  }
  if (unit->GetRoleType() != PRT_SQUAD) return;
  const int32_t ids[3] = {s.ambulanceSmallId, s.ambulanceId, s.fireEngineId};
  for (int i = 0; i < 3; ++i) {
    EVehicle* vehicle = FindVehicle(ids[i]);
    // An entry stays true once set: a vehicle that was empty one time counts, even if somebody
    // gets back in before the others are cleared.
    if (vehicle == nullptr || vehicle->GetPassengerCount() != 0) continue;
    vehicle->SetTutorialHighlight(false);
    s.emptied[i] = true;
  }
  // Solved first, then taken off the list; the flag ends all further work in this method.
  if (s.emptied[0] && s.emptied[1] && s.emptied[2]) {
    mObjectives.SetSolved(kObjective01, true);
    mObjectives.Remove(kObjective01);
    s.objective01Solved = true;
  }
}

// Follows the three tools the lessons are about: hose and extinguisher for the fire, jaws for the
// wreck.
void EMission01::OnEquipmentTaken(EGenericObject* unit, uint32_t equipment) {
  State& s = mState;
  const EPerson* person = ToPerson(unit);
  if (person == nullptr) return;
  const bool firefighter = person->IsFirefighter();
  // A hose answers the fire as well, so it opens objective 03 without an extinguisher. Objective
  // 02 stays open in that case.
  if (firefighter && equipment == kHose && !s.objective03Added) {
    mObjectives.Add(kObjective03);
    s.objective03Added = true;
    PlayHint("HINT_M01_TUTORIAL_04");
  }
  // Ends the extinguisher lesson with its highlights and blinking. Objective 03 is added here
  // unless the hose has already done so.
  if (firefighter && equipment == kExtinguisher && !s.extinguisherTaken) {
    s.extinguisherTaken = true;
    mObjectives.SetSolved(kObjective02, true);
    mObjectives.Remove(kObjective02);
    HighlightPersons([](const EPerson& p) { return p.IsFirefighter(); }, false);
    mExtinguisherPhase = false;
    StopBlinking();
    if (!s.objective03Added) {
      mObjectives.Add(kObjective03);
      s.objective03Added = true;
      PlayHint("HINT_M01_TUTORIAL_04");
    }
  }
  // Applies to any squad member, not just firefighters. Without carReplaced, jaws picked up before
  // the crash would solve an objective that has not been given yet.
  if (s.carReplaced && !mObjective05Reached && person->GetRoleType() == PRT_SQUAD && equipment == kJaws) {
    mObjectives.SetSolved(kObjective04, true);
    PlayHint("HINT_M01_TUTORIAL_10");
    mObjective05Reached = true;
    mShearsPhase = false;
    StopBlinking();
    mObjectives.Add(kObjective05);
    Highlight(s.sliceCarId, true);
  }
}

// Runs once, since its caller tests shearsUsed. From here on objective08Added gives an ambulance's
// return to base a new meaning: see OnReturnedToBase.
void EMission01::OnWreckCut() {
  mState.shearsUsed = true;
  mObjectives.SetSolved(kObjective05, true);
  PlayHint("HINT_M01_TUTORIAL_11");
  mObjectives.AddWithCounts(kObjective08, 0, GetCounter("Injured Persons"));
  mState.objective08Added = true;
}

void EMission01::OnPersonLifted(EGenericObject* unit, int32_t personId) {
  const EPerson* paramedic = ToPerson(unit);
  // The first lift by a paramedic points the player to the ambulance; the person lifted loses the
  // highlight whoever lifts him.
  if (paramedic != nullptr && paramedic->IsParamedic() && !mState.tutorial07) {
    PlayTutorial(mState.tutorial07, "HINT_M01_TUTORIAL_07");
    Highlight(mState.ambulanceId, true);
  }
  Highlight(personId, false);
}

void EMission01::OnReturnedToBase(EGenericObject* unit) {
  EVehicle* vehicle = ToVehicle(unit);
  if (vehicle == nullptr || vehicle->GetFunctionType() != kAmbulanceType) return;
  // After the wreck has been cut, the return of an ambulance solves objective 08, which
  // UpdateObjectives takes as success.
  if (mState.objective08Added) {
    mObjectives.SetCurrent(kObjective08, 1);
    mObjectives.SetSolved(kObjective08, true);
    return;
  }
  // The first person in the transport seats (an empty seat holds 0).
  int32_t first = -1;
  for (const int32_t id : vehicle->GetTransported()) {
    if (id <= 0) continue;
    first = id;
    break;
  }
  // An ambulance without a patient leaves first at -1. The test of injuredId comes first so that
  // this cannot match an injured person who was never found on the map.
  if (mState.injuredId == -1 || first != mState.injuredId) return;
  mObjectives.SetCurrent(kObjective07, 1);
  mObjectives.SetSolved(kObjective07, true);
  mObjectives.Remove(kObjective07);
  mObjectives.Remove(kObjective06);
  // The second of the two conditions for the crossing; the other is fireOut.
  mState.injuredDelivered = true;
}

int32_t EMission01::OnActionStart(const char* className, EActionInfo* info) {
  if (info == nullptr) return 0;
  if (Mission01IsClass(className, "EActionExtinguish")) {
    OnExtinguishStarted(info->GetInt(1));
  } else if (Mission01IsClass(className, "EActionTreatPerson")) {
    mState.treatmentStarted = true;
  } else if (Mission01IsClass(className, "EActionUseEquipment")) {
    // The highlight goes out when the cutting begins, while shearsUsed waits for the end of the
    // action, so a cut that is broken off does not count.
    if (!mState.shearsUsed && mState.sliceCarId != -1 && info->GetInt(1) == mState.sliceCarId &&
        static_cast<uint32_t>(info->GetInt(3)) == kJaws)
      Highlight(mState.sliceCarId, false);
  }
  return 0;
}

void EMission01::OnExtinguishStarted(int32_t targetId) {
  State& s = mState;
  // The lesson about treatment hangs on the first work at the burning car. It is dropped once it
  // was given or once the injured person is at the base.
  if (targetId == -1 || targetId != s.burningCarId || s.tutorial05 || s.injuredDelivered) return;
  EPerson* injured = FindPerson(s.injuredId);
  if (injured == nullptr) return;
  // Repeated on each start of extinguishing until tutorial 05 has been played, so an untreated
  // person is pointed out again.
  if (!injured->mTreated) {
    HighlightPersons([](const EPerson& person) { return person.IsDoctor(); }, true);
    injured->SetTutorialHighlight(true);
  }
  // A life of 30 out of 100 gives a ratio of 0.3. A ratio exactly at the mark brings no hint here
  // and does not count as cared for either, since that test asks for more than the mark.
  if (Mission01HealthRatio(*injured) < kCaredForRatio) {
    PlayTutorial(s.tutorial05, "HINT_M01_TUTORIAL_05");
    mObjectives.AddWithCounts(kObjective06, 0, GetCounter("Injured Persons"));
    s.objective06Added = true;
  }
}

// =============================================================================================
// Commands, selection and crews
// =============================================================================================

void EMission01::OnAfterCommand(const char* command, EGenericObject* unit, EGenericObject* target) {
  (void)unit;
  if (command == nullptr) return;
  // An order already given silences the matching reminder in OnTimer, even if it has not been
  // carried out yet.
  if (Mission01SameName(command, "UseShears")) mState.shearsHintDone = true;
  if (Mission01SameName(command, "Extinguish")) mState.extinguishGiven = true;
  if (Mission01SameName(command, "Heal") && target != nullptr && target->GetId() == mState.injuredId)
    target->SetTutorialHighlight(false);
  // The blinking ends with the order and does not wait until the tool is in hand.
  if (Mission01SameName(command, "GetShears")) {
    mShearsPhase = false;
    StopBlinking();
  }
}

// Selection is always allowed; the question is used to learn that one takes place. The flags
// raised here are worked off by Tick, which does the blinking.
bool EMission01::IsSelectionAllowed(EGenericObject* unit) {
  mSelectionHappened = true;
  if (unit == nullptr) return true;
  EPerson* person = ToPerson(unit);
  if (person != nullptr) {
    if (person->IsDoctor())
      person->SetTutorialHighlight(false);
    else if (person->IsFirefighter() && mShearsPhase)
      HighlightPersons([](const EPerson& p) { return p.IsFirefighter(); }, false);
    // The first paramedic selected settles this, and the highlight goes out for that person alone.
    if (mState.paramedicHighlightPending && person->IsParamedic()) {
      person->SetTutorialHighlight(false);
      mState.paramedicHighlightPending = false;
    }
  }
  // The phase lasts until the tool is fetched, while the blink request is used up by one tick.
  // Raising it on each selection makes the button blink for the unit selected last.
  if (mExtinguisherPhase) mBlinkExtinguisher = true;
  if (mShearsPhase) mBlinkShears = true;
  return true;
}

// Adjusts each crew member as it is made: firefighters lose two commands, if they have them, and
// doctors get the mission's search range.
void EMission01::OnVehicleCrewCreated(EPerson* person, EGenericObject* vehicle) {
  (void)vehicle;
  if (person == nullptr) return;
  if (person->IsFirefighter()) {
    for (const char* command : {"LeadAway", "Cool"})
      if (person->HasCommand(command)) person->RemoveCommand(command);
  }
  if (person->IsDoctor()) person->mVictimSearchRange = kDoctorSearchRadius;
}

BLString EMission01::GetVehicleLabel(EGenericObject* vehicle) {
  (void)vehicle;
  return BLString(kVehicleLabel);
}

// =============================================================================================
// The burning car, transports and timers
// =============================================================================================

bool EMission01::IsDestructionAllowed(EGenericObject* object) {
  // The answer is always yes. The question serves as a signal: if the burning car is not a wreck
  // at this point, its fire counts as put out.
  if (IsBurningCar(object) && !object->IsWrecked()) OnBurningCarPutOut();
  return true;
}

void EMission01::OnVehicleExtinguished(EGenericObject* vehicle) {
  // The burning car is a defect car: its fire ends when it is cooled until its smoke is gone.
  if (IsBurningCar(vehicle) && !vehicle->IsWrecked()) OnBurningCarPutOut();
}

// Can be reached by two ways, destruction and cooling. A second call does no harm:
// achievementPossible is already false, and the rest sets the same values again.
void EMission01::OnBurningCarPutOut() {
  MissionAchievements& achievements = GetMissionAchievements();
  // The achievement timer clears achievementPossible, so the unlock is possible during that time
  // alone.
  if (mState.achievementPossible && !achievements.IsAchieved(kFireAchievement)) {
    mState.achievementPossible = false;
    achievements.Unlock(kFireAchievement);
    achievements.ShowPopup(kFireAchievement);
  }
  mObjectives.SetSolved(kObjective03, true);
  mState.fireOut = true;
}

// A wrecked burning car does not fail the mission at once: the timer leaves failTime seconds,
// after which UpdateObjectives reports the failure.
void EMission01::OnVehicleWrecked(EGenericObject* vehicle) {
  if (!IsBurningCar(vehicle) || mState.failTimerRanOut) return;
  mTimers.Add(kTimerFail, 1, mState.failTime);
  mTimers.Restart(kTimerFail);
}

void EMission01::OnPersonTransported(EGenericObject* vehicle, EPerson* person) {
  // People who are not hurt, and vehicles other than ambulances, do not count as a patient's
  // transport.
  if (vehicle == nullptr || person == nullptr || person->GetInjuryState() < 1) return;
  const EVehicle* ambulance = ToVehicle(vehicle);
  if (ambulance == nullptr || ambulance->GetFunctionType() != kAmbulanceType) return;
  vehicle->SetTutorialHighlight(false);
  PlayTutorial(mState.tutorial08, "HINT_M01_TUTORIAL_08");
}

// Timers come back by name, so a name used with mTimers.Add needs a branch here to have an effect.
void EMission01::OnTimer(const char* name, float seconds) {
  (void)seconds;
  if (name == nullptr) return;
  State& s = mState;
  if (Mission01SameName(name, kTimerHint04)) {
    // An objective never added counts as solved, so nothing plays before objective 03. The hint
    // plays once; afterwards it counts as an "Extinguish" given.
    if (!mObjectives.IsSolved(kObjective03) && !s.extinguishGiven) {
      s.extinguishGiven = true;
      PlayHint("HINT_M01_04");
      SetMusicLevel(0.1f);
    }
  } else if (Mission01SameName(name, kTimerHint05)) {
    if (!s.shearsUsed && !s.shearsHintDone) {
      s.shearsHintDone = true;
      PlayHint("HINT_M01_05");
    }
  } else if (Mission01SameName(name, kTimerHint07)) {
    if (!s.hint07Played && GetCounter("Injured Persons") > 0) {
      s.hint07Played = true;
      PlayHint("HINT_M01_07");
    }
  } else if (Mission01SameName(name, kTimerAchievement)) {
    // The fire can still be put out afterwards, but without the achievement.
    s.achievementPossible = false;
  } else if (Mission01SameName(name, kTimerIntro)) {
    StartIntroFlight();
  } else if (Mission01SameName(name, kTimerFail)) {
    s.failTimerRanOut = true;
  } else if (Mission01SameName(name, kTimerExplosion)) {
    EndExplosionScene();
  } else if (Mission01SameName(name, kTimerDust)) {
    DustEffects();
  } else if (Mission01SameName(name, kTimerReplaceCar)) {
    // The names of the hold timers are built from numbers and cannot be compared with one
    // constant, so they are looked up after all the others.
    ReplaceCar();
  } else if (int32_t state = 0; IsCrossingHoldTimer(name, state)) {
    OnCrossingHoldEnded(state);
  }
}

// =============================================================================================
// Result
// =============================================================================================

int32_t EMission01::UpdateObjectives() {
  // Answers 0 to go on, 1 for success and 2 for failure. Nothing is judged before the intro has
  // ended or during a scene, so a death in a cut-scene is reported when it is over.
  State& s = mState;
  if (!s.objectivesPhase || s.cutsceneState != 0) return 0;
  // 2. The persons of the start list who are cared for.
  int32_t counted = 0;
  bool injuredCounted = false;
  for (const int32_t id : s.startInjuredIds) {
    const EPerson* person = FindPerson(id);
    // Of three persons at the start, one gone, one treated above the mark and one untreated give a
    // count of 2, and objective 06 stays open. A person who is gone does not set injuredCounted,
    // as he can no longer be carried.
    if (person == nullptr) {
      ++counted;
      continue;
    }
    if (!Mission01IsCaredFor(*person)) continue;
    ++counted;
    if (id == s.injuredId) injuredCounted = true;
  }
  const int32_t injured = GetCounter("Injured Persons");
  // 3. "o1" is cared for: he is to be carried to the ambulance.
  if (counted > 0 && injuredCounted && !s.tutorial06) {
    // OnExtinguishStarted may have added objective 06 already; the flag keeps it from appearing
    // twice.
    if (!s.objective06Added) {
      mObjectives.AddWithCounts(kObjective06, 0, injured);
      s.objective06Added = true;
    }
    PlayTutorial(s.tutorial06, "HINT_M01_TUTORIAL_06");
    mObjectives.AddWithCounts(kObjective07, 0, injured);
    s.objective07Added = true;
    HighlightPersons([](const EPerson& person) { return person.IsParamedic(); }, true);
    HighlightPersons(
        [](const EPerson& person) { return person.GetInjuryState() >= 1 && Mission01IsCaredFor(person); }, true);
    // Lets the next selected paramedic lose the highlight in IsSelectionAllowed.
    s.paramedicHighlightPending = true;
  }
  // 4.
  mObjectives.SetCurrent(kObjective06, counted);
  // The target shown grows with new injuries: 2 hurt when the objectives opened and 1 injury
  // counted give 3. Solving goes by the size of the start list instead, so an empty list is solved
  // at once.
  mObjectives.SetTarget(kObjective06, GetCounter("Person injuries") + s.injuredAtObjective01);
  if (!mObjectives.IsSolved(kObjective06) && counted >= static_cast<int32_t>(s.startInjuredIds.size()))
    mObjectives.SetSolved(kObjective06, true);
  // 5-6. Failures.
  if (GetCounter("Dead Persons") >= 1) {
    // Failures are tested before success: a death counted on the same call as the ambulance's
    // return loses the mission.
    s.failureReason = kFailDeath;
    SetMusicLevel(0.3f);
    return 2;
  }
  if (s.failTimerRanOut) {
    s.failureReason = kFailTimer;
    SetMusicLevel(0.3f);
    return 2;
  }
  // 7. Success, once the achievement popup is free.
  if (s.objective08Added && mObjectives.IsSolved(kObjective08)) {
    MissionAchievements& achievements = GetMissionAchievements();
    // Asked again on each call while the popup is open; the achievement is then already held, so
    // it is shown once.
    if (!achievements.IsAchieved(kMissionAchievement)) {
      achievements.Unlock(kMissionAchievement);
      achievements.ShowPopup(kMissionAchievement);
    }
    // Success is held back until the popup is closed. As the failures above are still tested
    // meanwhile, the mission can be lost in that time.
    if (achievements.IsPopupShown()) return 0;
    SetMusicLevel(0.4f);
    return 1;
  }
  return 0;
}

// Returns text keys. The reason was set by UpdateObjectives together with its answer 2; before
// that neither value matches and the key is "UNKNOWN".
BLWString EMission01::GetFailReasonText() {
  if (mState.failureReason == kFailTimer) return BLWString(u"FAIL_M01_01");
  if (mState.failureReason == kFailDeath) return BLWString(u"TOO_MANY_DIED");
  return BLWString(u"UNKNOWN");
}

// Must know the same reasons as GetFailReasonText; a new one needs a line in both.
BLWString EMission01::GetSupervisorFailText() {
  if (mState.failureReason == kFailTimer) return BLWString(u"SUPERV_M01_FAIL01");
  if (mState.failureReason == kFailDeath) return BLWString(u"SUPERV_M01_FAIL02");
  return BLWString(u"UNKNOWN");
}

BLWString EMission01::GetSupervisorResultText(float personsRating, float damageRating, float timeRating,
                                              float totalRating, float minutes, int32_t points, int32_t medal) {
  (void)personsRating;
  (void)damageRating;
  (void)timeRating;
  (void)minutes;
  (void)points;
  (void)medal;
  // A rating of 0.9 or more gets the mission's own praise; 0.85 gets the comment GetResultComment
  // chooses.
  if (totalRating >= 0.9f) return BLWString(u"SUPERV_M01_RES01");
  return GetResultComment(totalRating);
}

// =============================================================================================
// Save data
// =============================================================================================

bool EMission01::SerializeTo(BLArchive& archive) {
  // The base class writes its part first and the mission's state follows, so a reader has to take
  // them in that order.
  if (!EMission::SerializeTo(archive)) return false;
  // The scene's weather takes the fades' current intensities again.
  if (EScene* scene = EScene::Get()) {
    if (scene->mRain != nullptr) scene->mRain->SetIntensity(mState.fades[0].current);
    if (scene->mStorm != nullptr) scene->mStorm->SetIntensity(mState.fades[1].current);
    if (scene->mFlash != nullptr) scene->mFlash->SetIntensity(mState.fades[2].current);
  }
  MissionRecord record(archive, false);
  mState.Visit(record);
  return record.IsGood();
}

bool EMission01::SerializeFrom(BLArchive& archive) { return ReadMissionStateAside(*this, archive, mState); }

// =============================================================================================
// Helpers
// =============================================================================================

void EMission01::Highlight(int32_t id, bool on) {
  // Callers pass ids that may never have been bound, and -1 is skipped before the scene is asked.
  if (id == -1) return;
  EScene* scene = EScene::Get();
  if (EGenericObject* object = scene != nullptr ? scene->FindGenericObject(id) : nullptr)
    object->SetTutorialHighlight(on);
}

// The template's body stands in this source file, so it can be used with new predicates here but
// not from other sources.
template <class Predicate>
void EMission01::HighlightPersons(Predicate predicate, bool on) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  const ActorRegistry& persons = scene->mPersons;
  for (auto* node = persons.First(); node != nullptr; node = persons.Next(node)) {
    EPerson* person = ToPerson(node->mValue);
    if (person != nullptr && predicate(*person)) person->SetTutorialHighlight(on);
  }
}

// -1 clears a button; both kinds are cleared together because UpdateBlinking sets them together.
void EMission01::StopBlinking() {
  Game* game = Game::Get();
  if (game == nullptr) return;
  CommandPanel& panel = game->GetCommandPanel();
  panel.SetBlinkingButton(-1);
  panel.SetBlinkingEquipmentButton(-1);
}

void EMission01::SetMusicLevel(float level) {
  if (MusicPlayer* music = MusicPlayer::Get()) music->SetLevel(level);
}

// An unbound id is ruled out first, so an object whose id is -1 cannot pass for the burning car.
bool EMission01::IsBurningCar(const EGenericObject* object) const {
  return object != nullptr && mState.burningCarId != -1 && object->GetId() == mState.burningCarId;
}

// Looked up anew on each call, and null is an ordinary answer: for an unbound id, without a scene,
// or when the vehicle is gone. Callers have to test it.
EVehicle* EMission01::FindVehicle(int32_t id) const {
  EScene* scene = EScene::Get();
  return id != -1 && scene != nullptr ? ToVehicle(scene->FindVehicle(id)) : nullptr;
}

EPerson* EMission01::FindPerson(int32_t id) const {
  EScene* scene = EScene::Get();
  return id != -1 && scene != nullptr ? ToPerson(scene->FindPerson(id)) : nullptr;
}
