#include "game/freeplay/freeplay.h"

#include <cstring>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "baselib/filesystem.h"
#include "baselib/xml.h"
#include "game/actions/bomb_actions.h"
#include "game/freeplay/freeplay_event.h"
#include "game/freeplay/freeplay_observer.h"
#include "game/missions/mission_factory.h"
#include "game/scene/scene_seams.h"
#include "game/scene/session_kind.h"
#include "game/session/achievements.h"

namespace {

EMission* MakeFreeplayController() { return new EFreeplay(); }

}  // namespace

EFreeplay::EFreeplay() { LoadCleanupParameters(kFreeplayParameterFile, true); }

// The markers and the observers go first (the observers' destructors reset the fields of objects
// that still exist), then the events they may have reported to.
EFreeplay::~EFreeplay() {
  mMarkers.Clear();
  mObservers.Clear();
}

EFreeplay* EFreeplay::Running() { return dynamic_cast<EFreeplay*>(RunningMission()); }

namespace {
// A bomb that goes off sets the running controller's lose delay.
const bool gLoseDelayHookInstalled = [] {
  bombs::SetLoseDelayHook([](float seconds) {
    if (EFreeplay* freeplay = EFreeplay::Running()) freeplay->SetLoseDelay(seconds);
  });
  return true;
}();
}  // namespace

void EFreeplay::Tick() {
  EMission::Tick();
  if (mLoseDelay > 0.0f) mLoseDelay -= GetSceneGameSession().GetTickLength();
  // A multiplayer client follows its host's observers; only the host and a single player run them.
  if (session_kind::IsClient(GetSceneGameSession().GetSessionKind())) return;
  mMarkers.Update();
  mObservers.UpdateObservers();
}

void EFreeplay::OnGameStarted() {
  EMission::OnGameStarted();
  EnableDestructionMarkers();
}

bool EFreeplay::LoadCleanupParameters(const char16_t* url, bool reset) {
  if (reset) mCleanup = CleanupParameters();
  if (url == nullptr || !BLFileSystem::Exists(url)) return false;
  BLXmlDocument document;
  if (!document.LoadFile(url)) {
    BLConsolePrintf("?Freeplay: %s cannot be read", BLWString(url).ToNarrow().GetText());
    return false;
  }
  const BLXmlElement* root = document.FirstChildElement();
  const BLXmlElement* cleanup = root != nullptr ? root->FirstChildElement("cleanup") : nullptr;
  if (cleanup != nullptr) mCleanup.Read(*cleanup);
  return true;
}

int32_t EFreeplay::OnActionEnd(const char* className, EActionInfo* info) {
  const int32_t base = EMission::OnActionEnd(className, info);
  const int32_t answer = mObservers.OnActionEnd(className, info);
  return answer != 0 ? answer : base;
}

int32_t EFreeplay::OnActionStart(const char* className, EActionInfo* info) {
  const int32_t base = EMission::OnActionStart(className, info);
  const int32_t answer = mObservers.OnActionStart(className, info, mTutorial);
  return answer != 0 ? answer : base;
}

int32_t EFreeplay::OnActionAbort(const char* className, EActionInfo* info) {
  const int32_t base = EMission::OnActionAbort(className, info);
  const int32_t answer = mObservers.OnActionAbort(className, info);
  return answer != 0 ? answer : base;
}

int32_t EFreeplay::OnPathEnd(Actor* path, EGenericObject* object) {
  const int32_t base = EMission::OnPathEnd(path, object);
  const int32_t answer = mObservers.OnPathEnd(path, object);
  return answer != 0 ? answer : base;
}

void EFreeplay::OnBulldozed(EGenericObject* vehicle, EGenericObject* object) {
  EMission::OnBulldozed(vehicle, object);
  mObservers.OnBulldozed(vehicle, object);
}

bool EFreeplay::IsBulldozeAllowed(EGenericObject* vehicle, EGenericObject* object) {
  const bool base = EMission::IsBulldozeAllowed(vehicle, object);
  return mObservers.IsBulldozeAllowed(vehicle, object) && base;
}

int32_t EFreeplay::OnMoveCollision(EGenericObject* mover, EGenericObject* obstacle, int32_t step) {
  const int32_t base = EMission::OnMoveCollision(mover, obstacle, step);
  const int32_t answer = mObservers.OnMoveCollision(mover, obstacle, step);
  return answer != 0 ? answer : base;
}

void EFreeplay::OnCollision(EGenericObject* first, EGenericObject* second, const eng::Vec4& point,
                            const eng::Vec4& normal, float force) {
  EMission::OnCollision(first, second, point, normal, force);
  mObservers.OnCollision(first, second, point, normal, force);
}

bool EFreeplay::IsShotAllowed(EGenericObject* shooter, EGenericObject* target, const eng::Vec4* position) {
  const bool base = EMission::IsShotAllowed(shooter, target, position);
  return mObservers.IsShotAllowed(shooter, target, position) && base;
}

void EFreeplay::OnTrigger(const char* triggerName, EGenericObject* object) {
  EMission::OnTrigger(triggerName, object);
  mObservers.OnTrigger(triggerName, object);
}

bool EFreeplay::IsCommandAllowed(const char* command, EGenericObject* unit, EGenericObject* target) {
  const bool base = EMission::IsCommandAllowed(command, unit, target);
  return mObservers.IsCommandAllowed(command, unit, target) && base;
}

void EFreeplay::OnObjectUsed(EGenericObject* user, EGenericObject* object) {
  EMission::OnObjectUsed(user, object);
  mObservers.OnObjectUsed(user, object);
}

bool EFreeplay::SerializeTo(BLArchive& archive) {
  if (!EMission::SerializeTo(archive)) return false;
  if (!mMarkers.SerializeTo(archive)) return false;
  return mObservers.SerializeTo(archive);
}

// The markers read are kept whatever the controller accepted before (a controller made for the
// load would otherwise drop the map's pending repairs); the load ends with markers accepted.
bool EFreeplay::SerializeFrom(BLArchive& archive) {
  if (!EMission::SerializeFrom(archive)) return false;
  const bool loaded = mMarkers.SerializeFrom(archive) && mObservers.SerializeFrom(archive);
  EnableDestructionMarkers();
  return loaded;
}

void EFreeplay::AddEvent(EFreeplayEvent* event) {
  if (event != nullptr) mEvents.push_back(EventSlot{std::unique_ptr<EFreeplayEvent>(event), EventEnd{}});
}

EFreeplayEvent* EFreeplay::FindEventByType(const char* typeName) const {
  if (typeName == nullptr) return nullptr;
  for (const EventSlot& slot : mEvents) {
    if (std::strcmp(slot.event->GetTypeName().GetText(), typeName) == 0) return slot.event.get();
  }
  return nullptr;
}

EFreeplayEvent* EFreeplay::FindEventById(int32_t eventId) const {
  if (eventId < 0) return nullptr;
  for (const EventSlot& slot : mEvents) {
    if (slot.event->GetEventId() == eventId) return slot.event.get();
  }
  return nullptr;
}

void EFreeplay::AnnounceEvent(EFreeplayEvent& event, const eng::Vec4& position, EGenericObject* object) {
  (void)position;
  (void)object;
  event.Activate();
}

void EFreeplay::OnEventFinished(EFreeplayEvent& event, bool success, bool announce) {
  for (EventSlot& slot : mEvents) {
    if (slot.event.get() == &event) slot.lastEnd = EventEnd{true, success, announce};
  }
  // A solved event counts towards the achievements; what it unlocks is announced at once.
  if (!success) return;
  if (EAchievements* achievements = EAchievements::Get()) {
    const EAchievementUnlocks unlocks =
        achievements->CountSolvedEvent(GetSceneFreeplay().GetMode(), event.GetTypeName().GetText());
    for (int32_t i = 0; i < unlocks.count; ++i) GetAchievementPopupHost().ShowAchievement(unlocks.indices[i]);
  }
}

EFreeplay::EventEnd EFreeplay::GetLastEnd(const EFreeplayEvent& event) const {
  for (const EventSlot& slot : mEvents) {
    if (slot.event.get() == &event) return slot.lastEnd;
  }
  return EventEnd{};
}

void RegisterFreeplayController() { RegisterFreeplayCreator(&MakeFreeplayController); }
