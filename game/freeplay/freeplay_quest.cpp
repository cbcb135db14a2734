// The campaign's quest at run time: the quest's fixed weather and two ambient sounds in place of
// the weather state machine, the tasks worked off with the budget checks and their special
// messages, the final phase once every task is done, and the quest box's rows that show the
// tasks and take their purchases.
#include <cstdint>

#include "audio/manager.h"
#include "audio/registry.h"
#include "baselib/console.h"
#include "baselib/pathcheck.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_hud.h"
#include "game/missions/mission_observer.h"
#include "game/missions/supervisor.h"
#include "game/scene/escene.h"
#include "game/scene/weather.h"
#include "game/session/campaign_progress.h"

namespace {

// The quest panel's seconds while the quest is solved and while a task's budget is reached.
constexpr float kQuestPanelSolvedSeconds = 150.0f;
constexpr float kQuestPanelBudgetSeconds = 60.0f;
// An effect is switched on above this intensity.
constexpr float kQuestEffectThreshold = 0.01f;

// The supervisor's message, and the mission's watcher hears of it.
void QuestQueueSupervisor(const BLWString& name) {
  if (name.IsEmpty()) return;
  if (ESupervisor* supervisor = ESupervisor::Get()) supervisor->QueueMessage(name);
  GetMissionObserver().OnSupervisorMessage(name.ToNarrow().GetText());
}

// The device volume of a linear share of the sound volume setting.
int QuestAmbientVolume(float volume) {
  const ASoundRegistry* registry = ASoundRegistry::Get();
  const float setting = registry != nullptr ? registry->GetCategoryVolume(kASoundCategory2D) : 1.0f;
  return LinearToDSoundVolume(setting * volume);
}

}  // namespace

// The first tick of a new game (not the one after a load): the intro, unless the quest was
// solved before, and the vehicles still to be bought cannot be ordered yet.
void EFreeplay::StartCampaignQuest() {
  if (mMode != FPM_CAMPAIGN || mUnitCountersPending || IsNextMissionUnlocked()) return;
  QuestQueueSupervisor(mQuestIntroText);
  LockUnboughtQuestVehicles();
}

bool EFreeplay::IsNextMissionUnlocked() const {
  const ECampaignProgress* progress = ECampaignProgress::Get();
  return progress != nullptr && progress->IsMissionUnlocked(progress->GetNextMission());
}

// ---------------------------------------------------------------------------------------------
// Environment: weather and ambient sounds

void EFreeplay::UpdateCampaignEnvironment() {
  // 1. A changed name restarts both sounds.
  if (mQuestSoundNames[0].ToNarrow() != mAmbientSoundNames[0] || mQuestSoundNames[1].ToNarrow() != mAmbientSoundNames[1])
    RestartAmbientSounds();
  // 2. The volumes follow the sound volume setting.
  if (AManager* manager = AManager::Get()) {
    for (int i = 0; i < 2; ++i) {
      ASample* sample = mAmbientSampleIds[i] != 0 ? manager->FindSample(mAmbientSampleIds[i]) : nullptr;
      if (sample != nullptr) sample->SetVolume(QuestAmbientVolume(mQuestSoundVolumes[i]));
    }
  }
  // 3. The quest's weather straight into the scene's effects (no hail, meteors or lightning).
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  const FreeplayQuestWeather& weather = mQuestWeather;
  if (scene->mFog != nullptr) {
    scene->mFog->SetIntensity(weather.fogIntensity);
    for (int i = 0; i < 3; ++i) scene->mFog->SetColorComponent(i, weather.fogColor[i]);
    scene->mFog->SetEnabled(weather.fogIntensity > kQuestEffectThreshold);
  }
  if (scene->mRain != nullptr) scene->mRain->SetIntensity(weather.rain);
  if (scene->mSnow != nullptr) scene->mSnow->SetIntensity(weather.snow);
  if (scene->mStorm != nullptr) scene->mStorm->SetIntensity(weather.sandStorm);
  if (scene->mWind != nullptr) scene->mWind->SetStrength(weather.wind);
}

// The names come from parameter files, which modifications supply: one that leaves its device
// is not opened, its slot stays silent. The names are remembered either way, so that a refused
// one is told once.
void EFreeplay::RestartAmbientSounds() {
  StopAmbientSamples();
  AManager* manager = AManager::Get();
  for (int i = 0; i < 2; ++i) {
    const BLWString& name = mQuestSoundNames[i];
    mAmbientSoundNames[i] = name.ToNarrow();
    if (name.IsEmpty()) continue;
    if (!BLUrlStaysInDevice(name.GetText())) {
      BLConsolePrintf("?Ambient sound refused, it leaves its device: %s", mAmbientSoundNames[i].GetText());
      continue;
    }
    ASample* sample = manager != nullptr ? manager->CreateSample(name.GetText(), ASC_VOLUME) : nullptr;
    if (sample == nullptr) continue;
    sample->SetVolume(QuestAmbientVolume(mQuestSoundVolumes[i]));
    if (!mAmbientPaused) sample->Play(true);
    mAmbientSampleIds[i] = sample->GetId();
  }
}

// ---------------------------------------------------------------------------------------------
// Tasks and the final phase

void EFreeplay::SyncQuestRows() {
  const size_t rows = mQuestTasks.size() < static_cast<size_t>(kMaxQuests) ? mQuestTasks.size() : kMaxQuests;
  if (mQuests.size() != rows) {
    mQuests.clear();
    for (size_t i = 0; i < rows; ++i) {
      const QuestTask& task = mQuestTasks[i];
      Quest row;
      row.textId = task.textId;
      if (task.type == QuestTask::kQuestTaskVehicle) {
        row.kind = Quest::kKindBuyVehicle;
        row.unitName = task.vehicleId;
        row.vehiclePrice = task.vehiclePrice;
      } else if (task.type == QuestTask::kQuestTaskUpgrade) {
        row.kind = Quest::kKindUpgrade;
        row.unitName = task.upgradeId;
        row.upgradePrice = task.upgradePrice;
        row.upgradeLevel = task.upgradeLevel;
      }
      mQuests.push_back(row);
    }
  }
  for (size_t i = 0; i < rows; ++i) {
    QuestTask& task = mQuestTasks[i];
    Quest& row = mQuests[i];
    // A purchase in the quest box does the vehicle and upgrade tasks.
    if (row.done && (task.type == QuestTask::kQuestTaskVehicle || task.type == QuestTask::kQuestTaskUpgrade))
      task.done = true;
    if (task.type == QuestTask::kQuestTaskEvent) row.value = task.remaining > 0 ? task.remaining : 0;
    row.done = task.done;
  }
}

void EFreeplay::UpdateCampaignQuests() {
  if (mMode != FPM_CAMPAIGN) return;
  FreeplayHud& hud = GetFreeplayHud();
  // An event task is done once its events are solved.
  for (QuestTask& task : mQuestTasks)
    if (task.type == QuestTask::kQuestTaskEvent && !task.done && task.remaining <= 0) task.done = true;
  SyncQuestRows();
  if (mCampaignFinalPhase) return;
  // 1. A replay of a solved quest starts in its final phase.
  if (mTickCount <= 2 && IsNextMissionUnlocked()) {
    mCampaignFinalPhase = true;
    for (QuestTask& task : mQuestTasks) {
      task.done = true;
      if (task.type == QuestTask::kQuestTaskVehicle && !task.vehicleId.IsEmpty())
        hud.SetOrderUnitLocked(task.vehicleId, false);
    }
    SyncQuestRows();
    hud.SetQuestPanelState(FreeplayHud::kQuestPanelSolved, kQuestPanelSolvedSeconds);
    return;
  }
  // 2. The first task not done decides.
  QuestTask* open = nullptr;
  for (QuestTask& task : mQuestTasks) {
    if (!task.done) {
      open = &task;
      break;
    }
  }
  if (open == nullptr) {
    mCampaignFinalPhase = true;
    QuestQueueSupervisor(mQuestSolvedText);
    if (ECampaignProgress* progress = ECampaignProgress::Get()) progress->SetQuestSolved(progress->GetNextMission());
    hud.ShowQuestCompleted();
    hud.SetQuestPanelState(FreeplayHud::kQuestPanelSolved, kQuestPanelSolvedSeconds);
    return;
  }
  if (open->type != QuestTask::kQuestTaskEvent && open->checkSpecialMessage && GetMoney() >= open->checkBudget) {
    open->specialMessageShown = true;
    if (!open->specialMessageId.IsEmpty()) {
      QuestQueueSupervisor(open->specialMessageId);
      open->specialMessageId = BLWString();
    }
    hud.SetQuestPanelState(FreeplayHud::kQuestPanelBudget, kQuestPanelBudgetSeconds);
    return;
  }
  hud.SetQuestPanelState(FreeplayHud::kQuestPanelIdle, 0.0f);
}
