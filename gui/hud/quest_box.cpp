/*
 * Shows the quests of a running freeplay game as rows of tick, text and buy button, and carries
 * out purchases. Bind looks the elements up once by name and keeps bare pointers, so it has to run
 * before Refresh or HandleEvent can do anything useful. Refresh copies the controller's quests
 * into the rows and stacks them from the top. HandleEvent maps a pressed buy button back to its
 * row, charges the mission's money, marks the quest done and calls Refresh. No quest state is kept
 * here: the controller is fetched anew on each call.
 */
#include "gui/hud/quest_box.h"

#include <algorithm>

#include "audio/soundsystem.h"
#include "baselib/blstring.h"
#include "baselib/codepage.h"
#include "game/freeplay/freeplay.h"
#include "game/session/campaign_progress.h"
#include "game/session/game.h"
#include "game/session/unit_catalogue.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/vehicle_browser.h"
#include "ui/button.h"
#include "ui/define.h"
#include "ui/event.h"
#include "ui/static_elements.h"
#include "ui/text_format.h"
#include "ui/values.h"

namespace {

// The running freeplay controller, or null outside a freeplay game.
EFreeplay* QuestBoxFreeplay() {
  // The cast also gives null when the mission is absent or is not an EFreeplay, so callers have
  // one null test for every case.
  Game* game = Game::Get();
  if (game == nullptr || !game->IsFreeplayStyle()) return nullptr;
  return dynamic_cast<EFreeplay*>(game->GetMission());
}

// Each kind other than a vehicle purchase gets upgradePrice, so callers must check the kind before
// treating the result as a cost.
int32_t QuestBoxPrice(const EFreeplay::Quest& quest) {
  return quest.kind == EFreeplay::Quest::kKindBuyVehicle ? quest.vehiclePrice : quest.upgradePrice;
}

bool QuestBoxSameText(const BLWString& a, const BLWString& b) { return BLWideCompareNoCase(a.GetText(), b.GetText()) == 0; }

void QuestBoxPlaySound() {
  if (ESoundSystem* sounds = ESoundSystem::Get()) sounds->PlayLocalSample2D(CTrvQuestBox::kSound, false);
}

}  // namespace

// A null panel unbinds everything, and a missing or wrongly typed element leaves its pointer null;
// Refresh then hides what remains of that row. The text colour keeps its former value when the
// layout defines none.
bool CTrvQuestBox::Bind(UIElement* panel) {
  mBox = panel != nullptr ? panel->FindElement("boxQuests") : nullptr;
  mNoQuests = panel != nullptr ? panel->FindElement("q_none") : nullptr;
  for (int k = 0; k < kRows; ++k) {
    mToggles[k] = nullptr;
    mBuy[k] = nullptr;
    mTexts[k] = nullptr;
    if (panel == nullptr) continue;
    mToggles[k] = dynamic_cast<UIToggleButton*>(panel->FindElement(BLString::FromFormat("q_button%d", k).GetText()));
    mTexts[k] = dynamic_cast<UIStaticText*>(panel->FindElement(BLString::FromFormat("q_text%d", k).GetText()));
    mBuy[k] = dynamic_cast<UIGeneralButton*>(panel->FindElement(BLString::FromFormat("q_buy%d", k).GetText()));
    // The ticks only display quest->done, so the player must not be able to switch them.
    if (mToggles[k] != nullptr) mToggles[k]->Disable();
  }
  const UIDefine* define = panel != nullptr ? panel->FindDefine("defQuestColorNormal", true) : nullptr;
  const BLWString* color = define != nullptr ? define->FindAttribute("color") : nullptr;
  if (color != nullptr) mNormalColor = UIParseColor(color->GetText());
  mBoxHeight = mBox != nullptr ? mBox->GetHeight() : 0.0f;
  return true;
}

void CTrvQuestBox::Refresh() {
  if (mBox == nullptr || mBox->IsSleeping()) return;
  EFreeplay* freeplay = QuestBoxFreeplay();
  const EMission* mission = freeplay;
  if (mNoQuests != nullptr) {
    if (freeplay != nullptr && freeplay->GetQuestCount() > 0)
      mNoQuests->Sleep();
    else
      mNoQuests->WakeUp();
  }
  // Rows are stacked by their real heights. With a text 30 high and a tick 20 high, the first row
  // lies at 5 and the second at 5 + 30 + 4 = 39.
  float y = 5.0f;
  for (int k = 0; k < kRows; ++k) {
    UIToggleButton* toggle = mToggles[k];
    UIStaticText* text = mTexts[k];
    UIGeneralButton* buy = mBuy[k];
    const EFreeplay::Quest* quest = freeplay != nullptr ? freeplay->GetQuest(k) : nullptr;
    // A row without a quest or with an unbound element is put to sleep as a whole and does not
    // advance y, so it leaves no gap.
    if (quest == nullptr || toggle == nullptr || text == nullptr || buy == nullptr) {
      for (UIElement* element : {static_cast<UIElement*>(toggle), static_cast<UIElement*>(text), static_cast<UIElement*>(buy)})
        if (element != nullptr) element->Sleep();
      continue;
    }
    // The translation is a format with one number; the formatter takes nothing else from it.
    const int32_t number = quest->kind == EFreeplay::Quest::kKindInformation ? quest->value : QuestBoxPrice(*quest);
    text->SetText(UIFormatText(UILookupText(quest->textId).GetText(), {number}));
    text->SetTextColor(mNormalColor);
    text->WakeUp();
    toggle->SetToggled(quest->done);
    toggle->WakeUp();
    buy->SetBlinking(!quest->done && quest->blink);
    if (quest->kind == EFreeplay::Quest::kKindBuyVehicle || quest->kind == EFreeplay::Quest::kKindUpgrade) {
      if (quest->done) {
        buy->Sleep();
      } else {
        buy->WakeUp();
        // The mission pointer is null without a freeplay game, but a quest was found here, so the
        // controller exists. Money equal to the price is enough.
        if (mission->GetMoney() < QuestBoxPrice(*quest)) {
          buy->Disable();
          buy->SetTooltip(BLWString(kTooBigTooltip));
        } else {
          buy->Enable();
          buy->SetTooltip(BLWString());
        }
      }
    } else {
      buy->Sleep();
    }
    toggle->SetY(y, false, false);
    text->SetY(y, false, false);
    buy->SetY(y, false, false);
    // The wrapped height depends on the text set above, so this step has to follow SetText.
    y += std::max(text->GetWrappedHeight(), toggle->GetHeight()) + 4.0f;
  }
}

bool CTrvQuestBox::HandleEvent(const UIEvent& event) {
  if (event.code != kUIEventPressed || event.sender == nullptr) return false;
  int row = -1;
  // The loop ends at the first match. Unbound buttons are skipped.
  for (int k = 0; k < kRows && row < 0; ++k)
    if (mBuy[k] != nullptr && event.sender == mBuy[k]) row = k;
  if (row < 0) return false;
  EFreeplay* freeplay = QuestBoxFreeplay();
  EFreeplay::Quest* quest = freeplay != nullptr ? freeplay->GetQuest(row) : nullptr;
  // From here on the press belongs to the box, so true is returned even when nothing can be
  // bought.
  if (quest == nullptr || quest->done) return true;
  const int32_t price = QuestBoxPrice(*quest);
  if (quest->kind == EFreeplay::Quest::kKindBuyVehicle) {
    // The budget is tested again at the moment of the press, because the button's state dates from
    // the last Refresh.
    if (freeplay->GetMoney() < price) return true;
    for (CTrvVehicleBrowser* browser : TRVInterface::gVehicleBrowsers)
      if (browser != nullptr) browser->SetUnitAvailable(quest->unitName, true);
    freeplay->SetMoney(freeplay->GetMoney() - price);
    QuestBoxPlaySound();
    quest->done = true;
  } else if (quest->kind == EFreeplay::Quest::kKindUpgrade) {
    // The button is disabled while the budget does not cover the price.
    if (freeplay->GetMoney() < price) return true;
    freeplay->SetMoney(freeplay->GetMoney() - price);
    QuestBoxPlaySound();
    quest->done = true;
    const int32_t level = quest->upgradeLevel;
    ECampaignProgress* progress = ECampaignProgress::Get();
    const EUnitCatalogue* catalogue = EUnitCatalogue::Get();
    if (catalogue != nullptr) {
      for (const auto& unit : catalogue->GetPersonnel()) {
        // Ids are compared without regard to case, and the loop runs on after a match because
        // several personnel entries may carry the same id.
        if (!QuestBoxSameText(unit->mId, quest->unitName)) continue;
        if (progress != nullptr) progress->SetUnitUpgradeLevel(unit->mId, level);
      }
      EFreeplay::ApplyUnitUpgrade(quest->unitName, level);
      if (const EVehicleUnit* vehicle = catalogue->FindVehicle(quest->unitName); vehicle != nullptr && progress != nullptr)
        progress->SetUnitUpgradeLevel(vehicle->mId, level);
    }
  }
  // Shows the tick and hides the buy button at once, and greys out other rows that the reduced
  // budget no longer covers.
  Refresh();
  return true;
}
