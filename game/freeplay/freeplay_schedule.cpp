// The freeplay controller's scheduler: the draw of the next incident, the trial of a candidate
// with the booking of its result, the announcement of an event (HUD entry, minimap mark, music,
// supervisor) and the recent-events ring that keeps a kind from coming twice in a row.
#include <cmath>

#include "audio/music.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/rand15.h"
#include "game/freeplay/events/freeplay_event.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_hud.h"
#include "game/freeplay/freeplay_observer_seam.h"
#include "game/missions/supervisor.h"
#include "game/objects/generic_object.h"
#include "game/scene/scene_seams.h"
#include "game/scene/session_kind.h"
#include "game/session/session_host.h"

// Freeplay's debug lines (the scheduler's trigger log among them) are written while this is on.
BLCVar zq_fp_debug("zq_fp_debug", 0);

namespace {

// The bag's storage grows by this many candidates.
constexpr int kScheduleBagGrowth = 16;
// A chance is the average frequency per this many seconds, spread over the ticks of a second.
constexpr float kScheduleFrequencySeconds = 600.0f;
// A cap of this many events or more means no cap.
constexpr int32_t kScheduleNoCap = 4;

float ScheduleTicksPerSecond() {
  BLCVarManager* manager = BLCVarManager::GetInstance();
  const BLCVar* variable = manager != nullptr ? manager->Find("zq_tickspersecond") : nullptr;
  const int32_t ticks = variable != nullptr ? variable->GetInt() : 20;
  return static_cast<float>(ticks > 0 ? ticks : 20);
}

bool ScheduleDebug() { return zq_fp_debug.GetInt() != 0; }

FreeplayHud gScheduleNoHud;
FreeplayHud* gScheduleHud = &gScheduleNoHud;
FreeplayObserver gScheduleNoObserver;
FreeplayObserver* gScheduleObserver = &gScheduleNoObserver;

// Whether an event's worth would push the level state above the upper limit.
bool ScheduleOverBudget(const EFreeplayEvent& event, float levelState, float upperLimit) {
  return event.GetWorth() >= 0.0f && levelState + event.GetWorth() > upperLimit;
}

}  // namespace

void SetFreeplayHud(FreeplayHud* hud) { gScheduleHud = hud != nullptr ? hud : &gScheduleNoHud; }
FreeplayHud& GetFreeplayHud() { return *gScheduleHud; }
void SetFreeplayObserver(FreeplayObserver* observer) {
  gScheduleObserver = observer != nullptr ? observer : &gScheduleNoObserver;
}
FreeplayObserver& GetFreeplayObserver() { return *gScheduleObserver; }

// ---------------------------------------------------------------------------------------------
// The bag

FreeplayEventBag::FreeplayEventBag() { mEvents.Grow(kScheduleBagGrowth); }

void FreeplayEventBag::Reset(uint32_t seed) {
  mEvents.Clear();
  mRandom.Seed(seed);
}

void FreeplayEventBag::Add(EFreeplayEvent* event) {
  if (event != nullptr) mEvents.Push(event);
}

EFreeplayEvent* FreeplayEventBag::Take() {
  const int32_t count = mEvents.GetCount();
  if (count == 0) return nullptr;
  const int32_t index = static_cast<int32_t>(mRandom.NextInt(static_cast<uint32_t>(count)));
  EFreeplayEvent* taken = mEvents[index];
  mEvents[index] = mEvents[count - 1];
  mEvents.RemoveAt(count - 1);
  return taken;
}

// ---------------------------------------------------------------------------------------------
// Recent events

void EFreeplay::SetScheduleSettings(const FreeplayScheduleSettings& settings) {
  mSchedule = settings;
  if (mSchedule.minEventRepeatDistance < 1) mSchedule.minEventRepeatDistance = 1;
  if (mRecentEvents.GetMaxSize() == mSchedule.minEventRepeatDistance) return;
  mRecentEvents.Clear();
  mRecentEvents.SetMaxSize(mSchedule.minEventRepeatDistance);
}

bool EFreeplay::WasRecentlyTriggered(const BLWString& key) const {
  for (int i = 0; i < mRecentEvents.GetCount(); ++i) {
    if (BLWideCompareNoCase(mRecentEvents[i].GetText(), key.GetText()) == 0) return true;
  }
  return false;
}

void EFreeplay::AddRecentEvent(const BLWString& key) { mRecentEvents.PushFront(key); }

// ---------------------------------------------------------------------------------------------
// The draw

void EFreeplay::ChooseEvent() {
  const float ticksPerSecond = ScheduleTicksPerSecond();
  // 1. The start wait.
  if (mSchedule.initialEventWaitDuration > static_cast<float>(mTickCount) / ticksPerSecond) return;
  // 2. The pause since the last trigger.
  const float now = GetSceneGameSession().GetGameTime();
  if (mSchedule.minDurationBetweenEvents + mExtraEventDelay > now - mLastEventTime) return;
  // 3. The running events against the cap.
  const bool debug = ScheduleDebug();
  const bool campaign = mMode == FPM_CAMPAIGN;
  int32_t running = 0;
  for (const EventSlot& slot : mEvents) {
    if (!slot.event->IsActive()) continue;
    ++running;
    if (debug)
      BLConsolePrintf("Event %s is running, nr: %d", slot.event->GetTypeName().ToNarrow().GetText(), running);
    if (campaign ? running >= mQuestEventCap : (mEventCap < kScheduleNoCap && running >= mEventCap)) return;
  }
  // 4. The frequency factor with the boost of a game's start and of an idle map.
  float factor = mSchedule.globalEventFrequencyFactor / ticksPerSecond;
  if (mTriggerCount < 1 || (running == 0 && now - mLastFinishTime > mSchedule.maxIdleDuration))
    factor *= mSchedule.initialEventFrequencyBoost;
  // 5. The candidates.
  mBag.Reset(mRandom.Next());
  for (const EventSlot& slot : mEvents) {
    EFreeplayEvent* event = slot.event.get();
    if (!event->IsEnabled() || event->IsActive() || WasRecentlyTriggered(event->GetTypeName())) continue;
    if (mActivatedEventCount < 1 && !event->MayAppearAsFirstEvent()) continue;
    if (ScheduleOverBudget(*event, mCurrentLevelState, mUpperRatingLimit) && !event->IgnoresWorthLimit()) continue;
    double chance = static_cast<double>(event->GetAverageFrequency()) / kScheduleFrequencySeconds * factor;
    if (!(chance <= 1.0)) chance = chance > 1.0 ? 1.0 : 0.0;
    if (mRandom.Chance(chance)) mBag.Add(event);
  }
  // 6. The trials, until one starts.
  while (!mBag.IsEmpty()) {
    if (TryCandidate(mBag.Take()) != 0) return;
  }
}

int32_t EFreeplay::TryCandidate(EFreeplayEvent* event) {
  if (event == nullptr) return 0;
  const bool overBudget = ScheduleOverBudget(*event, mCurrentLevelState, mUpperRatingLimit);
  eng::Vec4 place{0.0f, 0.0f, 0.0f, 1.0f};
  EGenericObject* object = nullptr;
  const int32_t result = event->Trigger(place, object, overBudget);
  // A kind must not start over budget; whatever it answers then is not booked.
  if (overBudget) return 0;
  if (result != 0) {
    event->SetHiddenWorth(true);
    ++mTriggerCount;
  }
  if (result != 0 && result != 1) {
    OnEventTriggered(event, place, object);
    return result;
  }
  event->CountTrigger(false);
  if (result == 0) return 0;
  // A hidden (or self-announced) start: the pause restarts with the kind's extra delay.
  if (ScheduleDebug()) BLConsolePrintf("Event: %s triggered", event->GetTypeName().ToNarrow().GetText());
  mLastEventTime = GetSceneGameSession().GetGameTime();
  mExtraEventDelay = event->GetMinDurationBetweenEventsOffset();
  AddRecentEvent(event->GetTypeName());
  if (mMode == FPM_CAMPAIGN) ApplyQuestRecentExemption();
  return 1;
}

// The kinds a quest asks for may come again at once: the first quest kind found in the ring
// leaves it.
void EFreeplay::ApplyQuestRecentExemption() {
  for (const BLWString& kind : mQuestEventKinds) {
    int index = -1;
    for (int i = 0; i < mRecentEvents.GetCount() && index < 0; ++i) {
      if (BLWideCompareNoCase(mRecentEvents[i].GetText(), kind.GetText()) == 0) index = i;
    }
    if (index < 0) continue;
    mRecentEvents.RemoveAt(index);
    return;
  }
}

bool EFreeplay::OnEventTriggered(EFreeplayEvent* event, const eng::Vec4& place, EGenericObject* object) {
  if (event == nullptr) return false;
  if (ScheduleDebug()) BLConsolePrintf("Event: %s triggered", event->GetTypeName().ToNarrow().GetText());
  ActivateEvent(event, place, object);
  mExtraEventDelay = 0.0f;
  ForceStatistics();
  BLWString key = event->GetTypeName();
  if (event->IsTextIdInRecentKey()) key.Append(event->GetTextId());
  AddRecentEvent(key);
  if (mMode == FPM_CAMPAIGN) ApplyQuestRecentExemption();
  return true;
}

void EFreeplay::ActivateEvent(EFreeplayEvent* event, const eng::Vec4& place, EGenericObject* object) {
  if (event == nullptr) return;
  SceneGameSession& session = GetSceneGameSession();
  // 1. The pause restarts without extra delay; the worth is no longer hidden.
  mLastEventTime = session.GetGameTime();
  mExtraEventDelay = 0.0f;
  ForceStatistics();
  event->SetHiddenWorth(false);
  const bool training = event == mTrainingEvent.get();
  // 2. The mark, the number and the HUD's entry (a client only hears of it from its host).
  if (!IsClientSession(session)) {
    event->CountTrigger(true);
    FreeplayHud& hud = GetFreeplayHud();
    if (!training) hud.MarkEventOnMinimap(place);
    event->MarkActive();
    if (!training) hud.AddEventEntry(event->GetTextId(), place, object != nullptr ? object->GetId() : -1,
                                     event->GetEventId());
  }
  GetFreeplayObserver().OnFreeplayEventStarted(event->GetTypeName().ToNarrow().GetText(), event->GetEventId());
  // 3. The peers hear of it (not of the training).
  if (!training) SendShowEvent(*event, place, object);
  // 4. The count and the music.
  ++mActivatedEventCount;
  ChooseMusicLevel();
  // 5. The supervisor's start message (an empty name queues nothing).
  if (ESupervisor* supervisor = ESupervisor::Get()) {
    const BLWString start = event->GetSupervisorStart();
    if (start.GetLength() > 0) supervisor->QueueMessage(start);
  }
}

void EFreeplay::AnnounceEvent(EFreeplayEvent& event, const eng::Vec4& position, EGenericObject* object) {
  ActivateEvent(&event, position, object);
}

void EFreeplay::StartTraining() {
  if (mTrainingStarted || !mTrainingEvent) return;
  mTrainingStarted = true;
  mTrainingRunning = true;
  eng::Vec4 place{0.0f, 0.0f, 0.0f, 1.0f};
  EGenericObject* object = nullptr;
  mTrainingEvent->Trigger(place, object, true);
  OnEventTriggered(mTrainingEvent.get(), place, nullptr);
}

void EFreeplay::ChooseMusicLevel() {
  mPendingMusicLevel = 0.1f * static_cast<float>(BLRand15() % 8) + 0.1f;
  mMusicLevelTime = static_cast<float>(GetSessionHost().GetTimerSeconds());
  if (zq_musiclevel.GetFloat() != 0.0f) return;
  if (MusicPlayer* music = MusicPlayer::Get()) music->SetLevel(mPendingMusicLevel);
}
