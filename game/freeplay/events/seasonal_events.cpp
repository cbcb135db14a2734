/*
 * Supplies three freeplay events: a zombie copied from a hidden person template, a timed fireworks
 * show with a looping sound, and the tutorial's opening cutscene. For the first two, Init scans
 * the scene by name prefix and keeps the identifiers found, Trigger checks the date unless told to
 * ignore it and starts the event, and Update ends it. Identifiers rather than pointers are kept
 * between calls, so each use looks the object up again and copes with one that has gone. The
 * cutscene takes nothing from the map: Trigger starts it and EndCutscene takes it back.
 */
#include "game/freeplay/events/seasonal_events.h"

#include <ctime>
#include <memory>
#include <string>

#include "audio/soundsystem.h"
#include "baselib/archive.h"
#include "baselib/rand15.h"
#include "baselib/codepage.h"
#include "game/freeplay/events/event_kinds.h"
#include "game/freeplay/events/freeplay_event_helpers.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_parameters.h"
#include "game/freeplay/freeplay_setup.h"
#include "game/freeplay/tutorial_observer.h"
#include "game/missions/game_camera.h"
#include "game/missions/mission_host.h"
#include "game/objects/generic_object.h"
#include "game/objects/prototype.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"
#include "particles/particle_effect.h"

namespace {

// Whether the actor's name begins with the prefix, case ignored.
bool SeasonalNameBegins(const Actor& actor, const char* prefix) {
  const BLString& name = actor.GetName();
  size_t length = 0;
  while (prefix[length] != '\0') ++length;
  // The length test keeps the loop below from reading past the end of a short name: a one-letter
  // name against a three-letter prefix stops here. An empty prefix matches every name.
  if (static_cast<size_t>(name.GetLength()) < length) return false;
  for (size_t i = 0; i < length; ++i) {
    if (BLAnsiToLower(name.GetText()[i]) != BLAnsiToLower(prefix[i])) return false;
  }
  return true;
}

// Saving and loading ask this same question, so an archive below that version neither receives nor
// is expected to hold the kind's own fields. Both sides have to keep the test, or the reads that
// follow would be out of step.
bool SeasonalOwnRecord(const BLArchive& archive) { return archive.GetVersion() >= fpevents::kKindRecordsVersion; }

// Drops the identifiers the scene no longer resolves (persons when `persons`, else game objects).
void SeasonalKeepResolved(std::vector<int32_t>& ids, bool persons) {
  const EScene* scene = EScene::Get();
  std::vector<int32_t> kept;
  for (int32_t id : ids) {
    // Persons and game objects are looked up through different calls, so the caller has to say
    // which sort its list holds. Without a scene nothing resolves and the list ends up empty.
    const bool found = scene != nullptr && (persons ? scene->FindPerson(id) != nullptr : scene->FindGenericObject(id) != nullptr);
    if (found) kept.push_back(id);
  }
  ids = std::move(kept);
}

// Gives -1 without a sound system, the same value mSoundHandle uses for "no loop", so callers can
// store the result unchecked.
int32_t SeasonalPlayLoop(const char16_t* url) {
  ESoundSystem* sound = ESoundSystem::Get();
  return sound != nullptr ? sound->PlaySample2D(url, true) : -1;
}

}  // namespace

namespace fpevents {

std::unique_ptr<EFreeplayEvent> MakeSeasonalKind(const char* typeName) {
  // Building a std::string from a null pointer is undefined, so null has to be answered first. The
  // names are then compared exactly, case included.
  if (typeName == nullptr) return nullptr;
  const std::string name(typeName);
  if (name == "EFPZombie") return std::make_unique<EFPZombie>();
  if (name == "EFPSylvester") return std::make_unique<EFPSylvester>();
  if (name == kTrainingKind) return std::make_unique<EFPTraining>();
  return nullptr;
}

}  // namespace fpevents

// ---------------------------------------------------------------------------------------------
// Halloween zombies

EFPZombie::EFPZombie() : EFreeplayEvent("EFPZombie") { mTextId = u"ID_FREEPLAYOSTREL_EVENT_HALLOWEEN"; }

bool EFPZombie::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (!SeasonalOwnRecord(archive)) return true;
  archive.WriteBool(mIgnoreDate);
  fpevents::WriteIdList(archive, mTemplates);
  return !archive.HasFailed();
}

// The fields are read into locals and assigned only once every read has worked, so a broken record
// leaves mIgnoreDate and mTemplates as they were. The base part has been loaded by then and is not
// rolled back.
bool EFPZombie::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (!SeasonalOwnRecord(archive)) return true;
  bool ignoreDate = false;
  archive.ReadBool(ignoreDate);
  std::vector<int32_t> templates;
  if (archive.HasFailed() || !fpevents::ReadIdList(archive, templates)) return false;
  // A template the loaded scene does not have is dropped.
  SeasonalKeepResolved(templates, true);
  mIgnoreDate = ignoreDate;
  mTemplates = std::move(templates);
  return true;
}

void EFPZombie::Init() {
  EFreeplayEvent::Init();
  // Cleared before the scene is checked, so a repeated Init neither doubles entries nor keeps
  // identifiers from an earlier scene.
  mTemplates.clear();
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
    auto* person = dynamic_cast<EGenericObject*>(node->mValue);
    if (person == nullptr || !SeasonalNameBegins(*person, kTemplatePrefix)) continue;
    mTemplates.push_back(person->GetId());
    person->SetFlag(OF_HIDDEN);
    person->Hide();
  }
}

// Returns 0 when refused and 2 when started. MarkActive, place and object come after the last
// refusal, so a refused call leaves the event inactive and the caller's variables untouched.
int32_t EFPZombie::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)overBudget;
  if (!mIgnoreDate) {
    const std::tm date = FreeplayLocalDate();
    // std::tm counts months from 0 while the check gets them from 1: for 31 October tm_mon is 9
    // and 10 is passed.
    if (!IsZombieDate(date.tm_mday, date.tm_mon + 1)) return 0;
  }
  EScene* scene = EScene::Get();
  if (scene == nullptr) return 0;
  // One template by reservoir choice over the whole list.
  EPerson* chosen = nullptr;
  int32_t seen = 0;
  for (int32_t id : mTemplates) {
    EPerson* candidate = fpevents::FindPersonById(id);
    if (candidate == nullptr) continue;
    ++seen;
    // The n-th template found replaces the choice with a chance of about 1 in n. The first is
    // always taken, since any number modulo 1 is 0; with three, the first survives with 1/2 times
    // 2/3, which is 1/3, the same as the others. Counting only resolved templates in seen keeps
    // missing ones from skewing this.
    if (BLRand15() % seen == 0) chosen = candidate;
  }
  if (chosen == nullptr || chosen->GetPrototype() == nullptr) return 0;
  auto* zombie = static_cast<EPerson*>(scene->AddActor(new EPerson(chosen->GetPrototype()), false));
  if (zombie == nullptr) return 0;
  // A hidden template keeps its place in its hidden position.
  const eng::Vec3 at{chosen->mHiddenPosition.x, chosen->mHiddenPosition.y, chosen->mHiddenPosition.z};
  fpevents::PlaceLikePlaceholder(*zombie, *chosen, at, chosen->mRotation);
  zombie->SetRole(PRT_CIVILIAN, false);
  zombie->SetBehaviour(kZombieBehaviour);
  zombie->ShowEscapeMarker(true);
  MarkActive();
  // Update counts persons by this number, so the zombie must carry it before the next Update, or a
  // count of 0 would end the event at once.
  zombie->mEventType = mEventId;
  place = eng::Point(zombie->mPosition);
  object = zombie;
  return 2;
}

bool EFPZombie::LoadParameters(const BLXmlElement& element, bool reset) {
  const bool base = EFreeplayEvent::LoadParameters(element, reset);
  const bool ignoreDate = ReadBoolParameter(element, "IgnoreDate", mIgnoreDate);
  return base && ignoreDate;
}

int32_t EFPZombie::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreZombie, 1); }

// The event ends as soon as no person counts under its number any more. Without a running
// controller there is no count to judge by, so it stays active.
void EFPZombie::Update() {
  if (!mActive) return;
  const EFreeplay* controller = EFreeplay::Running();
  if (controller != nullptr && controller->CountPersons(mEventId) == 0) Finish(true, true);
}

// ---------------------------------------------------------------------------------------------
// New Year fireworks

EFPSylvester::EFPSylvester() : EFreeplayEvent("EFPSylvester") { mTextId = u"ID_FREEPLAY_EVENT_SYLVESTER"; }

EFPSylvester::~EFPSylvester() { StopSound(); }

// May be called at any time and repeatedly: the handle is reset to -1, so a second call does
// nothing. Handle 0 counts as a playing loop.
void EFPSylvester::StopSound() {
  if (mSoundHandle >= 0) {
    if (ESoundSystem* sound = ESoundSystem::Get()) sound->StopSample(mSoundHandle);
  }
  mSoundHandle = -1;
}

bool EFPSylvester::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (!SeasonalOwnRecord(archive)) return true;
  archive.WriteBool(mIgnoreDate);
  archive.WriteFloat(mDuration);
  fpevents::WriteIdList(archive, mFireworks);
  // On loading, only the sign of this handle matters: it tells whether the loop was playing at the
  // time of saving.
  archive.WriteInt32(mSoundHandle);
  archive.WriteVec3(mSoundPosition);
  return !archive.HasFailed();
}

bool EFPSylvester::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (!SeasonalOwnRecord(archive)) return true;
  bool ignoreDate = false;
  float duration = 180.0f;
  archive.ReadBool(ignoreDate);
  if (archive.HasFailed() || !fpevents::ReadFiniteFloats(archive, {&duration})) return false;
  std::vector<int32_t> fireworks;
  if (!fpevents::ReadIdList(archive, fireworks)) return false;
  int32_t handle = -1;
  eng::Vec3 position{0.0f, 0.0f, 0.0f};
  archive.ReadInt32(handle);
  archive.ReadVec3(position);
  if (archive.HasFailed()) return false;
  SeasonalKeepResolved(fireworks, false);
  mIgnoreDate = ignoreDate;
  mDuration = duration;
  mFireworks = std::move(fireworks);
  mSoundPosition = position;
  // The saved game's handle means nothing now: the loop starts anew.
  mSoundHandle = -1;
  if (handle >= 0) mSoundHandle = SeasonalPlayLoop(kSound);
  return true;
}

// Collects the fireworks from the scene's objects and switches their effects off until Trigger
// starts them. The place reported later comes from the first virtual object with the same prefix;
// if there is none, mSoundPosition keeps its earlier value.
void EFPSylvester::Init() {
  EFreeplayEvent::Init();
  mFireworks.clear();
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  for (auto* node = scene->mObjects.First(); node != nullptr; node = scene->mObjects.Next(node)) {
    auto* firework = dynamic_cast<EGenericObject*>(node->mValue);
    if (firework == nullptr || !SeasonalNameBegins(*firework, kFireworkPrefix)) continue;
    mFireworks.push_back(firework->GetId());
    firework->StopEffects();
  }
  for (auto* node = scene->mVirtualObjects.First(); node != nullptr; node = scene->mVirtualObjects.Next(node)) {
    const Actor* area = node->mValue;
    if (area == nullptr || !SeasonalNameBegins(*area, kFireworkPrefix)) continue;
    // Where the area lies: the mean of its outline's points, the actor's centre without one.
    const Polygon* outline = area->GetPolygon();
    if (outline != nullptr && outline->GetPointCount() > 0) {
      mSoundPosition = outline->GetCenter();
    } else {
      const eng::Vec4 centre = area->GetCenter();
      mSoundPosition = eng::Vec3{centre.x, centre.y, centre.z};
    }
    break;
  }
}

int32_t EFPSylvester::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)object;
  (void)overBudget;
  if (!mIgnoreDate) {
    const std::tm date = FreeplayLocalDate();
    if (!IsFireworkTime(date.tm_mday, date.tm_mon + 1, date.tm_hour, date.tm_min)) return 0;
  }
  EScene* scene = EScene::Get();
  for (int32_t id : mFireworks) {
    if (EGenericObject* firework = scene != nullptr ? scene->FindGenericObject(id) : nullptr) firework->StartEffects();
  }
  place = eng::Point(mSoundPosition);
  // Only one handle is kept, so a loop still playing must be stopped before the next line
  // overwrites it; otherwise nothing here could stop it any more.
  StopSound();
  mSoundHandle = SeasonalPlayLoop(kSound);
  MarkActive();
  // The show's time starts from 0 with each run, so every run gets the full mDuration.
  mElapsed = 0.0f;
  return 2;
}

// Each parameter is read into its own result before they are combined. Chaining the calls with &&
// would skip the later parameters once one had failed.
bool EFPSylvester::LoadParameters(const BLXmlElement& element, bool reset) {
  const bool base = EFreeplayEvent::LoadParameters(element, reset);
  const bool duration = ReadFloatParameter(element, "Duration", mDuration);
  const bool ignoreDate = ReadBoolParameter(element, "IgnoreDate", mIgnoreDate);
  return base && duration && ignoreDate;
}

int32_t EFPSylvester::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreSylvester, 1); }

void EFPSylvester::Update() {
  if (!mActive) return;
  EScene* scene = EScene::Get();
  for (int32_t id : mFireworks) {
    EGenericObject* firework = scene != nullptr ? scene->FindGenericObject(id) : nullptr;
    if (firework == nullptr || !firework->IsParticlePrototype()) continue;
    ParticleEffect* effect = firework->GetParticleEffect();
    // A burnt-out effect restarts at a random later tick, so the rockets don't go off in step. The
    // draw is made only for finished effects, and a lower kRestartBelow means longer pauses on
    // average.
    if (effect != nullptr && effect->IsFinished() && BLRand15() < kRestartBelow) effect->Reset();
  }
  // Time adds up tick by tick: with a duration of 180 and ticks of 0.5, the 360th update reaches
  // the limit and ends the show.
  mElapsed += GetSceneGameSession().GetTickLength();
  if (mElapsed < mDuration) return;
  mElapsed = 0.0f;
  for (int32_t id : mFireworks) {
    if (EGenericObject* firework = scene != nullptr ? scene->FindGenericObject(id) : nullptr) firework->StopEffects();
  }
  Finish(true, true);
  StopSound();
}

// ---------------------------------------------------------------------------------------------
// The tutorial's opening

EFPTraining::EFPTraining() : EFreeplayEvent(fpevents::kTrainingKind) {}

// Both flags are written for every archive version, without the test the other two kinds make, and
// SerializeFrom reads them back in the same order.
bool EFPTraining::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  archive.WriteBool(mCutsceneRunning);
  archive.WriteBool(mReserved);
  return !archive.HasFailed();
}

bool EFPTraining::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  bool running = false;
  bool reserved = false;
  archive.ReadBool(running);
  archive.ReadBool(reserved);
  if (archive.HasFailed()) return false;
  mCutsceneRunning = running;
  mReserved = reserved;
  return true;
}

int32_t EFPTraining::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)place;
  (void)object;
  (void)overBudget;
  EFreeplay* controller = EFreeplay::Running();
  // A number is taken only when the event has none yet, so a repeated trigger keeps the first. It
  // has to be settled before the observer below is built with it.
  if (mEventId < 0 && controller != nullptr) mEventId = controller->TakeEventNumber();
  if (GameCamera* camera = controller != nullptr ? controller->GetCameraController() : nullptr) {
    camera->BeginCutscene(true, false);
    camera->ShowLetterbox(0.0f);
  }
  // The front end leaves the cursor alone while input is switched off.
  GetMissionHost().CenterMouseCursor();
  // Set even when no camera was found. EndCutscene relies on this flag alone, and since it is
  // saved, a cutscene running at the time of saving can still be ended after loading.
  mCutsceneRunning = true;
  if (EScene* scene = EScene::Get()) scene->StartCameraFlight(kFlight, kFlightSpeed, 0.0f);
  if (controller != nullptr) controller->AddObserver(new EFPObserverTraining(mEventId));
  return 2;
}

// Neither reads the element nor calls the base, so settings given for this kind have no effect and
// loading them always succeeds.
bool EFPTraining::LoadParameters(const BLXmlElement& element, bool reset) {
  (void)element;
  (void)reset;
  return true;
}

// Undoes the letterbox and the camera's cutscene state begun by Trigger. The flag makes a second
// call harmless, and it is cleared even when there is no controller or camera left to reset.
void EFPTraining::EndCutscene() {
  if (!mCutsceneRunning) return;
  EFreeplay* controller = EFreeplay::Running();
  if (GameCamera* camera = controller != nullptr ? controller->GetCameraController() : nullptr) {
    camera->StartLetterbox(0.0f, false, kLetterboxHold);
    camera->EndCutscene(false, 0.0f);
  }
  mCutsceneRunning = false;
}
