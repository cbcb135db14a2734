// The results side of the freeplay controller: what an event's end books (money or points, the
// concurrency cap, the quest, the HUD, the streak, the sounds, the achievements), the rating with
// the challenge's loss and the game's end, the daily earnings, the rewards and penalties for what
// happens to innocent persons, and the points of the per-deed score kinds. Every money and point
// computation truncates towards zero. Translated texts are formats only through the typed
// formatter: a string table can never make them read arguments that are not there.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "audio/soundsystem.h"
#include "baselib/console.h"
#include "baselib/text_format.h"
#include "game/freeplay/events/freeplay_event.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_commands.h"
#include "game/freeplay/freeplay_hud.h"
#include "game/freeplay/freeplay_observer_seam.h"
#include "game/objects/prototype.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/scene/session_kind.h"
#include "game/session/achievements.h"
#include "game/session/game.h"
#include "game/session/unit_catalogue.h"
#include "game/vehicles/vehicle.h"

namespace {

// The stimulus of a shot.
constexpr int32_t kResultsShotCause = 2;
// The navigator's flash of a solved event and of a penalty: count and seconds.
constexpr int32_t kResultsFlashCount = 1;
constexpr float kResultsSolvedFlashSeconds = 10.0f;
constexpr float kResultsPenaltyFlashSeconds = 5.0f;
// The concurrency cap at which no limit holds, and the event number from which it is reached.
constexpr int32_t kResultsNoCap = 4;
constexpr int32_t kResultsUncapNumber = 3;

void ResultsPlaySound(const char16_t* url) {
  if (ESoundSystem* sounds = ESoundSystem::Get()) sounds->PlayLocalSample2D(url, false);
}

// Truncation towards zero of a money or point amount, kept within the int range.
int32_t ResultsTruncate(double amount) {
  if (!std::isfinite(amount)) return 0;
  if (amount >= 2147483647.0) return 2147483647;
  if (amount <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int32_t>(amount);
}

// The sum that cannot overflow an int.
int32_t ResultsAdd(int32_t value, int32_t amount) {
  return ResultsTruncate(static_cast<double>(value) + static_cast<double>(amount));
}

void ResultsShowWhite(const BLWString& text) { GetFreeplayHud().ShowMessage(text, 1.0f, 1.0f, 1.0f); }

// Whether the object is a person playing one of the squad's units.
bool ResultsIsSquad(const EGenericObject* object) {
  return object != nullptr && object->GetKind() == AK_PERSON && object->GetRoleType() == PRT_SQUAD;
}

// Neither a gangster nor a zombie.
bool ResultsIsInnocent(const EPerson& person) {
  if (person.GetRoleType() == PRT_GANGSTER) return false;
  const PersonRoleInfo* role = person.GetRole();
  return role == nullptr || !role->IsZombie();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// An event's end

int32_t EFreeplay::BookSolvedEvent(const EFreeplayEvent& event, bool announce) {
  const bool countdown = event.GetCountdown() > -1.0f;
  const BLWString eventText = BLLookupText(event.GetTextId());
  if (mMode == FPM_CAMPAIGN) {
    double amount = static_cast<double>(static_cast<float>(event.GetResolveValue()));
    if (countdown) amount *= 0.5;
    if (mCampaignFinalPhase) amount *= static_cast<double>(kFinalPhaseShare);
    const int32_t money = ResultsTruncate(amount);
    SetMoney(ResultsAdd(GetMoney(), money));
    if (announce) ResultsShowWhite(BLFormatText(BLLookupText(BLWString(kTextCredits)).GetText(), {money, eventText}));
    // The first event task of the kind that still counts goes one down.
    for (QuestTask& task : mQuestTasks) {
      if (task.type != QuestTask::kQuestTaskEvent || task.remaining <= 0 || task.eventName != event.GetTypeName())
        continue;
      --task.remaining;
      break;
    }
    return money;
  }
  double amount = static_cast<double>(static_cast<float>(event.GetPoints()));
  if (countdown) amount *= 0.5;
  const int32_t points = ResultsTruncate(amount);
  mScore = ResultsAdd(mScore, points);
  if (announce) ResultsShowWhite(BLFormatText(BLLookupText(BLWString(kTextPoints)).GetText(), {points, eventText}));
  ShowScore();
  return points;
}

void EFreeplay::RaiseEventCap(const EFreeplayEvent& event) {
  if (mMode == FPM_CAMPAIGN) {
    if (mQuestEventCap < mQuestFinalCap) ++mQuestEventCap;
    return;
  }
  if (mEventCap == 1 || mEventCap == 2) {
    ++mEventCap;
  } else if (mEventCap == kResultsUncapNumber && event.GetEventId() >= kResultsUncapNumber) {
    mEventCap = kResultsNoCap;
  }
}

void EFreeplay::ShowScore() {
  char text[16];
  std::snprintf(text, sizeof(text), "%d", mScore);
  GetFreeplayHud().SetPoints(BLString(text).ToWide());
}

void EFreeplay::OnEventFinished(EFreeplayEvent& event, bool success, bool announce) {
  for (EventSlot& slot : mEvents) {
    if (slot.event.get() == &event) slot.lastEnd = EventEnd{true, success, announce, event.GetEventId()};
  }
  const bool hostsPeers = GetSceneGameSession().IsHostingPeers();
  int32_t value = 0;
  if (success) {
    // 1 and 2. Money in the campaign, points otherwise; the cap grows.
    value = BookSolvedEvent(event, announce);
    RaiseEventCap(event);
    // 3. The peers learn the new score.
    if (hostsPeers) SendScore(value, event.GetTextId());
  } else {
    // 4. A failure shows its message and raises the cap alike.
    ShowEventFailed(event.GetTextId());
    RaiseEventCap(event);
  }
  // 5. The finish time and the HUD's entry of the event.
  mLastFinishTime = GetSceneGameSession().GetGameTime();
  GetFreeplayHud().SetEventEntryState(event.GetEventId(), success, value);
  GetFreeplayObserver().OnFreeplayEventFinished(event.GetTypeName().ToNarrow().GetText(), event.GetEventId(), success,
                                                value);
  if (success) {
    // 6. The streak, the sound, the achievements and the navigator's flash.
    ++mSuccessStreak;
    ResultsPlaySound(kSoundPoints);
    CountEventForAchievements(event.GetTypeName());
    GetFreeplayHud().FlashNavigator(mMode == FPM_CAMPAIGN ? FreeplayHud::kNavigatorBudget : FreeplayHud::kNavigatorCountdown,
                                    kResultsFlashCount, kResultsSolvedFlashSeconds);
  } else {
    // 7.
    mSuccessStreak = 0;
    ResultsPlaySound(kSoundFailed);
  }
  // 8. The peers learn of the end.
  if (hostsPeers) SendEventFinished(event.GetEventId(), success, value, event.GetTypeName());
}

void EFreeplay::ShowEventResultOnClient(int32_t eventNumber, bool solved, int32_t points, const BLWString& typeName) {
  GetFreeplayHud().SetEventEntryState(eventNumber, solved, points);
  GetFreeplayObserver().OnFreeplayEventFinished(typeName.ToNarrow().GetText(), eventNumber, solved, points);
  if (!solved) {
    ResultsPlaySound(kSoundFailed);
    return;
  }
  ResultsPlaySound(kSoundPoints);
  CountEventForAchievements(typeName);
  GetFreeplayHud().FlashNavigator(mMode == FPM_CAMPAIGN ? FreeplayHud::kNavigatorBudget : FreeplayHud::kNavigatorCountdown,
                                  kResultsFlashCount, kResultsSolvedFlashSeconds);
}

void EFreeplay::CountEventForAchievements(const BLWString& typeName) {
  EAchievements* achievements = EAchievements::Get();
  if (achievements == nullptr) return;
  const EAchievementUnlocks unlocks = achievements->CountSolvedEvent(mMode, typeName.ToNarrow().GetText());
  for (int32_t i = 0; i < unlocks.count; ++i) GetAchievementPopupHost().ShowAchievement(unlocks.indices[i]);
}

void EFreeplay::ShowEventFailed(const BLWString& textId) {
  ResultsShowWhite(BLFormatText(BLLookupText(BLWString(kTextEventFailed)).GetText(), {BLLookupText(textId)}));
  SendEventFailed(textId);
}

// ---------------------------------------------------------------------------------------------
// Rating, the challenge's loss and the game's end

void EFreeplay::ComputeLevelState() {
  float state = 0.0f;
  for (const EventSlot& slot : mEvents) {
    if (slot.event->HasHiddenWorth()) state += slot.event->GetWorth();
  }
  for (const auto& [name, factor] : mRating.factors) {
    // A counter that does not exist adds nothing.
    if (mCounterNames.find(name) == mCounterNames.end()) continue;
    state += static_cast<float>(GetCounter(name.GetText())) * factor;
  }
  mCurrentLevelState = state;
  mUpperRatingLimit += mRating.timeFactor;
}

// The lose delay runs down at the start of every tick (Tick).
void EFreeplay::CheckChallengeLost() {
  if (mMode != FPM_CHALLENGE && mMode != FPM_CHALLENGE_MP) return;
  if (mGameEnded) return;
  const float abortAt = mUpperRatingLimit + mRating.challengeAbortRatingDifference;
  if (mCurrentLevelState > abortAt) {
    if (zq_fp_debug.GetBool()) {
      BLConsolePrintf("lose freeplay: CurrentLevelState:%f UpperratingLimit:%f ChallengeAbortRating: %f",
                      static_cast<double>(mCurrentLevelState), static_cast<double>(mUpperRatingLimit),
                      static_cast<double>(mRating.challengeAbortRatingDifference));
    }
    if (mLoseDelay <= 0.0f) {
      FinishFreeplay(BLWString(kTextMissionFinished), BLWString(kTextLostControl));
      return;
    }
    mLosePending = true;
  }
  // A loss deferred by an event is not undone by a falling level state.
  if (mLosePending && mLoseDelay <= 0.0f) FinishFreeplay(BLWString(kTextMissionFinished), BLWString(kTextLostControl));
}

void EFreeplay::FinishFreeplay(const BLWString& reason, const BLWString& title) {
  // 1. The peers learn of the end at once.
  if (SendMatchFinished(reason, title)) {
    if (Game* game = Game::Get()) game->HostSend();
  }
  // 2. A client names no user who ended the game.
  BLWString shownReason = reason;
  if (IsClientSession(GetSceneGameSession()) && reason == BLWString(kTextFinishedByUser))
    shownReason = BLWString(kTextMissionFinished);
  // 3. The game stands still; the mission has ended.
  Game* game = Game::Get();
  if (game != nullptr && !game->IsPaused()) game->Pause(false, false);
  mGameEnded = true;
  mLosePending = false;
  // 4.
  GetFreeplayHud().ShowResultScreen(title == BLWString(kTextLostControl), shownReason, title);
  GetFreeplayObserver().OnFreeplayFinished(title == BLWString(kTextLostControl));
}

// ---------------------------------------------------------------------------------------------
// Daily earnings

void EFreeplay::PayAtNoon() {
  if (mMode == FPM_CAMPAIGN) return;
  const EScene* scene = EScene::Get();
  const bool morning = scene == nullptr || scene->GetTimeOfDay().hour < 12;
  if (mMorning && !morning) PayDailyEarnings();
  mMorning = morning;
}

void EFreeplay::PayDailyEarnings() {
  if (mMode == FPM_CAMPAIGN) return;
  const int64_t money = GetMoney();
  const int64_t wanted = std::min<int64_t>(mSettings.maxBudget, money + mSettings.earnings);
  const int64_t increase = wanted - money;
  if (increase < 1) return;
  if (!IsClientSession(GetSceneGameSession())) SetMoney(static_cast<int32_t>(wanted));
  const BLWString text =
      BLFormatText(BLLookupText(BLWString(kTextEarning)).GetText(), {static_cast<long long>(increase)});
  GetFreeplayHud().ShowEarnings(text);
  GetFreeplayObserver().OnFreeplayEarnings(static_cast<int32_t>(increase), text.ToNarrow().GetText());
  if (Game* game = Game::Get()) game->CancelOrderPlacement();
}

// ---------------------------------------------------------------------------------------------
// Rewards and penalties

void EFreeplay::OnObjectRemoved(EGenericObject* object) {
  EMission::OnObjectRemoved(object);
  if (object == nullptr) return;
  if (object->GetKind() == AK_PERSON) {
    const auto& person = static_cast<const EPerson&>(*object);
    const int injury = person.GetInjuryState();
    if (person.GetRoleType() != PRT_CIVILIAN || (injury != 1 && injury != 2) || person.mEventType != -1) return;
    if (mMode == FPM_CAMPAIGN) {
      SetMoney(ResultsAdd(GetMoney(), mQuestInjuredSavedReward));
    } else {
      mScore = ResultsAdd(mScore, mSettings.injuredSavedReward);
      ShowScore();
    }
    return;
  }
  if (object->GetKind() != AK_VEHICLE || mMode == FPM_CAMPAIGN) return;
  const EUnitCatalogue* catalogue = EUnitCatalogue::Get();
  const Prototype* prototype = object->GetPrototype();
  if (catalogue == nullptr || prototype == nullptr) return;
  const EVehicleUnit* unit = catalogue->FindVehicleByPrototype(prototype->GetFileName().ToWide());
  const EVehicleVariant* variant = unit != nullptr ? EUnitCatalogue::GetCurrentVariant(*unit) : nullptr;
  if (variant != nullptr) SetMoney(ResultsAdd(GetMoney(), variant->mPrice));
}

void EFreeplay::ApplyCivilInjuryPenalty() {
  if (mMode == FPM_CAMPAIGN) return;
  mScore = std::max(kMinPenaltyScore, ResultsAdd(mScore, -mSettings.civilInjuredPenalty));
  ShowScore();
  GetFreeplayHud().FlashNavigator(FreeplayHud::kNavigatorPoints, kResultsFlashCount, kResultsPenaltyFlashSeconds);
  // The failure tone comes with the harm itself (ScoreHarmByUnit plays it after this penalty).
}

void EFreeplay::OnPersonInjured(EPerson* person) {
  EMission::OnPersonInjured(person);
  SceneGameSession& session = GetSceneGameSession();
  if (person == nullptr || !session.IsHostSession() || person->GetRoleType() != PRT_SQUAD) return;
  session.AddPlayerScore(person->GetPlayer(), SceneGameSession::ECS_SQUAD_INJURED);
}

void EFreeplay::OnPersonHit(EPerson* person, EGenericObject* source, int32_t type) {
  EMission::OnPersonHit(person, source, type);
  OnPersonAttacked(person, source, type);
}

void EFreeplay::OnPersonAttacked(EPerson* person, EGenericObject* attacker, int32_t cause) {
  if (person == nullptr || cause != kResultsShotCause || attacker == nullptr || attacker->GetKind() != AK_PERSON ||
      !ResultsIsInnocent(*person))
    return;
  if (ResultsIsSquad(attacker))
    mPenaltyFactor *= 1.0f - mSettings.innocentPersonWoundedPermanentPenalty * 0.01f;
  person->SetBleeding(true);
}

void EFreeplay::OnVehicleAttacked(EGenericObject* vehicle, EGenericObject* attacker, int32_t cause) {
  if (vehicle == nullptr || vehicle->GetKind() != AK_VEHICLE || cause != kResultsShotCause || !ResultsIsSquad(attacker))
    return;
  const EScene* scene = EScene::Get();
  for (int32_t id : static_cast<const EVehicle*>(vehicle)->GetPassengers()) {
    const Actor* passenger = scene != nullptr ? scene->FindActor(id) : nullptr;
    const auto* object = dynamic_cast<const EGenericObject*>(passenger);
    if (object != nullptr && object->GetRoleType() == PRT_GANGSTER) return;
  }
  mPenaltyFactor *= 1.0f - mSettings.innocentVehicleShotPermanentPenalty * 0.01f;
}

void EFreeplay::OnPersonKilled(EGenericObject* person, int32_t killer, int32_t cause) {
  if (person == nullptr || person->GetKind() != AK_PERSON || cause != kResultsShotCause) return;
  if (!ResultsIsInnocent(static_cast<const EPerson&>(*person))) return;
  const EScene* scene = EScene::Get();
  const auto* attacker = dynamic_cast<const EGenericObject*>(scene != nullptr && killer >= 0 ? scene->FindActor(killer) : nullptr);
  if (!ResultsIsSquad(attacker)) return;
  mPenaltyFactor *= 1.0f - mSettings.innocentPersonKilledPermanentPenalty * 0.01f;
}

// ---------------------------------------------------------------------------------------------
// The per-deed score kinds

double EFreeplay::GetDeedPoints(int32_t kind) const {
  return kind >= 0 && kind < fpparams::kScoreKindCount ? static_cast<double>(mScoring.points[kind]) : 0.0;
}

double EFreeplay::GetStarThreshold(int32_t stars) const {
  return stars >= 0 && stars < fpparams::kScoreKindCount ? mScoring.starThresholds[stars] : HUGE_VAL;
}

// ---------------------------------------------------------------------------------------------
// Quests

bool EFreeplay::AddQuest(const Quest& quest) {
  if (GetQuestCount() >= kMaxQuests) return false;
  mQuests.push_back(quest);
  return true;
}

EFreeplay::Quest* EFreeplay::GetQuest(int index) {
  return index >= 0 && index < GetQuestCount() ? &mQuests[static_cast<size_t>(index)] : nullptr;
}
