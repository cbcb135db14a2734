/*
 * Turns a mission result into a filled reward screen and hands the score on when the player
 * continues. Bind resolves the layout's elements once; ShowReward then wakes the screen, keeps a
 * copy of the result and fills the elements by name, and the button click reads that copy again.
 * ShowReward takes over the message ticker and Sleep gives it back, so a showing has to end in
 * Sleep. The preview only borrows the medal entity that the screen owns, which fixes the order in
 * which the two are detached and destroyed.
 */
#include "gui/frontend/medal_reward.h"

#include "baselib/stringtable.h"
#include "engine/render/model.h"
#include "game/session/achievements.h"
#include "game/session/campaign_progress.h"
#include "gui/frontend/result_neighbours.h"
#include "gui/hud/entity_preview.h"
#include "gui/hud/ingame_interface.h"
#include "particles/game_entities.h"
#include "ui/event.h"
#include "ui/static_elements.h"
#include "ui/static_video.h"

namespace {

constexpr const char* kTrvScoreWord = "ID_CHALLENGE_HIGHSCORE_SCORE";

// Without a string table the id itself becomes the text, so a caption shows its id instead of
// staying empty.
BLWString TrvLookup(const char* id) {
  const BLStringTable* table = BLStringTable::GetInstance();
  return table != nullptr ? table->Lookup(id) : BLString(id).ToWide();
}

// A score grouped by thousands, a blank and the word for points.
BLWString TrvScoreText(int64_t score) {
  return BLString(FormatThousands(score).c_str()).ToWide() + BLWString(u" ") + TrvLookup(kTrvScoreWord);
}

}  // namespace

CTrvMedalReward::CTrvMedalReward() : CTrvResultScreen(kScreenName, kLayoutFile) {}

CTrvMedalReward::~CTrvMedalReward() = default;

// The cast yields null both for an unset pointer and for an object of another type, so callers
// have to test the result.
CTrvMedalReward* CTrvMedalReward::Get() { return dynamic_cast<CTrvMedalReward*>(TRVInterface::gMedalReward); }

bool CTrvMedalReward::Bind(CTrvMenuBinder& bind) {
  for (const char* name : {"bmpBackground", "btnContinue", "textRewardDesc"}) bind.Required<UIElement>(name);
  // The type matters here: SetText silently skips an element that is not a static text, so a
  // mismatch has to fail the binding instead.
  for (const char* name : {"textScore", "textRequiredScoreGold1", "textRequiredScoreSilver1", "textRequiredScoreBronze1",
                           "textRequiredScoreGold2", "textRequiredScoreSilver2", "textRequiredScoreBronze2",
                           "textRewardDesc"})
    bind.Required<UIStaticText>(name);
  mPreview = bind.Required<UIEntityPreview>("3DMedal");
  mVideo = bind.Required<UIStaticVideo>("video");
  UIElement* panel = bind.Required<UIElement>("MedalReward");
  // The bound pointers are dereferenced only below this check.
  if (!bind.Ok()) return false;
  mPreview->Sleep();
  mVideo->Sleep();
  Centre(panel);
  return true;
}

void CTrvMedalReward::Unbind() {
  // The preview must drop its raw pointer here, while mMedal keeps the entity alive until the next
  // ShowMedal or the screen's destruction.
  if (mPreview != nullptr) mPreview->SetModelObject(nullptr, false, 0);
  mPreview = nullptr;
  mVideo = nullptr;
}

void CTrvMedalReward::SetText(const char* name, const BLWString& text) {
  if (auto* element = dynamic_cast<UIStaticText*>(FindElement(name))) element->SetText(text);
}

void CTrvMedalReward::ShowMedal(const char* model) {
  if (mPreview == nullptr) return;
  // The preview forgets the old entity before it goes.
  mPreview->SetModelObject(nullptr, false, 0);
  mMedal.reset();
  auto medal = std::make_unique<BaseGameEntity_cl>();
  medal->SetModel(eng::LoadModel(model));
  medal->SetPosition(eng::Vec3{kParkedAt, kParkedAt, kParkedAt});
  mMedal = std::move(medal);
  // The preview receives a plain pointer; ownership stays with mMedal.
  mPreview->SetModelObject(mMedal.get(), true, 0);
  if (mPreview->IsSleeping()) mPreview->WakeUp();
}

void CTrvMedalReward::ShowReward(const EMissionResult& result) {
  if (!IsOpen()) Prepare();
  WakeUp();
  // The copy lets the later click read the score after the caller's result is gone.
  mResult = result;
  CTrvResultNeighbours& game = CTrvResultNeighbours::Get();
  ECampaignProgress* progress = ECampaignProgress::Get();
  if (progress != nullptr && progress->GetCurrentMission() != nullptr) {
    TakeOverTicker();
    SetText("textScore", TrvScoreText(result.score));
    // Null for a medal without a table row: the description is emptied, and no ticker line, model
    // or video follows.
    const TrvMedalRow* row = TrvFindMedalRow(result.medal);
    if (row != nullptr) {
      game.AddTickerMessage(BLString(row->awardMessage).ToWide());
      ShowMedal(row->model);
      SetText("textRewardDesc", TrvLookup(row->nameId));
    } else {
      SetText("textRewardDesc", BLWString());
    }
    // Names ending in 1 hold the captions, those ending in 2 the scores they belong to.
    SetText("textRequiredScoreBronze1", TrvLookup("ID_STATIC_BRONZE") + BLWString(u":"));
    SetText("textRequiredScoreSilver1", TrvLookup("ID_STATIC_SILVER") + BLWString(u":"));
    SetText("textRequiredScoreGold1", TrvLookup("ID_STATIC_GOLD") + BLWString(u":"));
    int32_t bronze = 0, silver = 0, gold = 0;
    game.GetMedalThresholds(bronze, silver, gold);
    SetText("textRequiredScoreBronze2", TrvScoreText(bronze));
    SetText("textRequiredScoreSilver2", TrvScoreText(silver));
    SetText("textRequiredScoreGold2", TrvScoreText(gold));
    game.SleepTopPanel();
    if (UIElement* button = FindElement("btnContinue")) button->WakeUp();
    if (row != nullptr) TrvPlaySupervisorOnVideo(mVideo, BLString(row->awardMessage).ToWide());
  }
  BringToFront();
  if (progress != nullptr)
    if (EAchievements* achievements = EAchievements::Get()) {
      // The counts come from the campaign progress and not from the result, so the new medal
      // counts here only if it was recorded before this call.
      const TrvMedalCounts counts{progress->GetGoldCount(), progress->GetSilverCount(), progress->GetBronzeCount(),
                                  progress->GetHighScoreCount()};
      TrvCheckMedalAchievements(counts, *achievements, GetAchievementPopupHost());
    }
}

void CTrvMedalReward::Sleep() {
  CTrvResultScreen::Sleep();
  StopVideo();
  if (mPreview != nullptr && !mPreview->IsSleeping()) mPreview->Sleep();
  GiveBackTicker();
}

bool CTrvMedalReward::HandleEvent(const UIEvent& event) {
  if (event.code == kUIEventClick && event.sender != nullptr && event.sender->GetId() == "btnContinue") {
    const int32_t score = mResult.score;
    // Sleeping first stops the video and returns the ticker before the highscore dialog opens.
    Sleep();
    TrvOpenCampaignHighscoreDialog(score);
    return true;
  }
  return CTrvResultScreen::HandleEvent(event);
}

void TrvShowMedalReward(const EMissionResult& result) {
  if (CTrvMedalReward* screen = CTrvMedalReward::Get()) screen->ShowReward(result);
}
