/*
 * Shows the achievement icons for the active edition look and returns to the main menu through a
 * delayed close. Bind finds the layout's elements, records the panels' rest positions, hides icons
 * not earned and starts the opening slide; ShowDialog then sets the edition's images. A back press
 * or Escape only records a pending action and starts the closing slide. Update carries the action
 * out once the left panel has stopped. The widgets live in one Children block, created by Bind and
 * dropped by Unbind, and most methods test it for null before touching the screen.
 */
#include "gui/frontend/achievements_menu.h"

#include <string>

#include "game/session/achievements.h"
#include "gui/frontend/main_menu.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/static_elements.h"

namespace {

// A missing store counts as nothing earned, so Bind then hides each icon it finds.
bool TrvAchieved(int index) {
  const EAchievements* store = EAchievements::Get();
  return store != nullptr && store->IsAchieved(index);
}

}  // namespace

struct CTrvAchievementsMenu::Children {
  TrvButtonPair back;
  UIGeneralButton* scrollDown = nullptr;
  UIGeneralButton* scrollUp = nullptr;
  UIElement* visibleBox = nullptr;
  UIElement* inside = nullptr;
  UIElement* sliderLeft = nullptr;
  UIElement* sliderRight = nullptr;
  UIElement* menu = nullptr;
  UIElement* pelanGroup = nullptr;
  UIElement* kalenGroup = nullptr;
  UIStaticBitmap* bmpSliderDownLeft = nullptr;
  UIStaticBitmap* frame = nullptr;
  // By store index; null outside the look and where the layout has no icon.
  UISelectable* icons[kCount] = {};
  // Edition look as it was at Bind. HandleEvent reads this copy instead of asking the main menu
  // again, so scrolling matches the icon set that was bound.
  bool kalen = false;
};

CTrvAchievementsMenu::CTrvAchievementsMenu() : CTrvMenuScreen("CTrvAchievementsMenu", kLayoutFile) {}

CTrvAchievementsMenu::~CTrvAchievementsMenu() = default;

BLString CTrvAchievementsMenu::TooltipId(int index, bool kalen) {
  std::string id = "tooltip_achievement_";
  // The test is on the index, not on the printed number, and applies only without kalen: index 4
  // gives tooltip_achievement_05, while index 30 with kalen gives tooltip_achievement_31.
  if (!kalen && index < 10) id += "0";
  id += std::to_string(index + 1);
  return BLString(id.c_str());
}

UISelectable* CTrvAchievementsMenu::GetIcon(int index) const {
  if (mChildren == nullptr || index < 0 || index >= kCount) return nullptr;
  return mChildren->icons[index];
}

bool CTrvAchievementsMenu::Bind(CTrvMenuBinder& bind) {
  mChildren = std::make_unique<Children>();
  Children& c = *mChildren;
  c.back = bind.Pair("btnAchievementsBack");
  c.scrollDown = bind.Required<UIGeneralButton>("btnScrollDown");
  c.scrollUp = bind.Required<UIGeneralButton>("btnScrollUp");
  c.visibleBox = bind.Required<UIElement>("AchievementsVisibleBox");
  c.inside = bind.Required<UIElement>("AchievementsInside");
  c.sliderLeft = bind.Required<UIElement>("AchievementsSliderLeft");
  c.sliderRight = bind.Required<UIElement>("AchievementsSliderRight");
  c.menu = bind.Required<UIElement>("AchievementsMenu");
  c.pelanGroup = bind.Required<UIElement>("tvpelanAchievments");
  c.kalenGroup = bind.Required<UIElement>("tvkalenAchievments");
  c.bmpSliderDownLeft = bind.Required<UIStaticBitmap>("AchievementsBmpSliderDownLeft");
  c.frame = bind.Required<UIStaticBitmap>("AchievementsFrame");
  if (!bind.Ok()) return false;

  // Widths and rest positions are read before PlayOpenAnimation starts moving the panels. Both
  // animations use them as end points, so a value taken in mid-slide would leave a panel in the
  // wrong place.
  mButtonFullWidth = c.back.button->GetWidth();
  mLeftRestX = TrvMenuX(c.sliderLeft);
  mRightRestX = TrvMenuX(c.sliderRight);
  mMenuWidth = c.menu->GetWidth();
  Centre(c.menu);

  c.kalen = CTrvMainMenu::IsKalenMode();
  // With kalen the loop covers indices 30 to 37, named Achievement_31 to Achievement_38 in the
  // layout; the entries below 30 stay null.
  const int first = c.kalen ? kKalenFirst : 0;
  for (int i = first; i < kCount; ++i) {
    const std::string name = "Achievement_" + std::to_string(i + 1);
    // An icon the layout lacks is skipped.
    UISelectable* icon = bind.Optional<UISelectable>(name.c_str());
    if (icon == nullptr) continue;
    c.icons[i] = icon;
    icon->SetTooltip(TooltipId(i, c.kalen).ToWide());
    // A sleeping icon keeps its entry and tool tip, so GetIcon returns it whether or not it is
    // earned.
    if (!TrvAchieved(i)) icon->Sleep();
  }
  if (c.kalen) {
    c.pelanGroup->Sleep();
    c.scrollDown->Sleep();
    c.scrollUp->Sleep();
  } else {
    c.kalenGroup->Sleep();
  }
  PlayOpenAnimation();
  return true;
}

void CTrvAchievementsMenu::Unbind() {
  mChildren.reset();
  mLeftRestX = mRightRestX = mButtonFullWidth = mMenuWidth = 0.0f;
  ClearPendingAction();
}

void CTrvAchievementsMenu::ShowDialog() {
  const bool wasOpen = IsOpen();
  CTrvMenuScreen::ShowDialog();
  // The images are set only by a call that really opened the screen, not by one on an open screen
  // or by an opening that failed.
  if (!wasOpen && IsOpen()) ApplyEditionLook();
}

void CTrvAchievementsMenu::ApplyEditionLook() {
  if (mChildren == nullptr) return;
  Children& c = *mChildren;
  const bool kalen = CTrvMainMenu::IsKalenMode();
  CTrvMainMenu::SetEditionButtonImages(c.back.button, CTrvMainMenu::kFolder, "btn_mainmenu", "btn_mainmenu_Kalen");
  CTrvMainMenu::SetEditionButtonImages(c.back.caption, "base:gui/MainMenu/Campaign/", "btn_mainmenu-back",
                                       "btn_mainmenu-back_Kalen");
  const char* suffix = kalen ? "_violet" : "";
  c.bmpSliderDownLeft->SetBitmap(
      BLString::FromFormat("base:gui/MainMenu/sm_menubtn-frame02-01%s.dds", suffix).ToWide(), false);
  c.frame->SetBitmap(BLString::FromFormat("base:gui/MainMenu/Achievements/sm_achievements%s.dds", suffix).ToWide(),
                     false);
  CTrvMainMenu::SetFrameLook(kalen);
}

bool CTrvAchievementsMenu::IsAnimating(const UIElement* element) {
  return TrvMenuAnimating(element);
}

void CTrvAchievementsMenu::PlayOpenAnimation() {
  if (mChildren == nullptr) return;
  Children& c = *mChildren;
  c.sliderLeft->StartFade(0.0f, 1.0f, 150.0f, 0.0f);
  TrvMenuSlide(c.sliderLeft, -c.sliderLeft->GetWidth(), mLeftRestX, 150.0f, 0.0f);
  CTrvMainMenu::RevealButtonPair(c.back.button, c.back.caption, mButtonFullWidth, 100.0f, 140.0f);
  c.sliderRight->StartFade(0.0f, 1.0f, 150.0f, 50.0f);
  TrvMenuSlide(c.sliderRight, mMenuWidth, mRightRestX, 150.0f, 50.0f);
}

void CTrvAchievementsMenu::PlayCloseAnimation() {
  if (mChildren == nullptr) return;
  Children& c = *mChildren;
  // The left panel stops last: 250 ms of delay plus 150 ms of motion end at 400 ms, against 300 ms
  // for the right panel. Update can therefore wait for the left one alone.
  c.sliderLeft->StartFade(1.0f, 0.0f, 150.0f, 250.0f);
  TrvMenuSlide(c.sliderLeft, mLeftRestX, -c.sliderLeft->GetWidth(), 150.0f, 250.0f);
  CTrvMainMenu::HideButtonPair(c.back.button, c.back.caption, mButtonFullWidth, 50.0f, 40.0f);
  c.sliderRight->StartFade(1.0f, 0.0f, 150.0f, 150.0f);
  TrvMenuSlide(c.sliderRight, mRightRestX, mMenuWidth, 150.0f, 150.0f);
}

void CTrvAchievementsMenu::Scroll(float step) {
  Children& c = *mChildren;
  const UITransform& t = c.inside->GetTransform();
  // A step is taken whole or not at all. With a content height of 1500 and a window of 500, two
  // down steps reach -486 and -972 (1014 and 528 remain, both above 500); a third would leave 42
  // and is refused. Going up, -486 may return to 0, but 486 is refused.
  const float top = t.mAnchorY + step;
  // Down: only while the box's bottom stays below the window's; up: never above the start.
  const bool fits = step < 0.0f ? c.inside->GetHeight() + top > c.visibleBox->GetHeight() : top <= 0.0f;
  if (fits) c.inside->SetTop(top, t.mOffsetY);
}

bool CTrvAchievementsMenu::HandleEvent(const UIEvent& event) {
  if (mChildren != nullptr && event.sender != nullptr && event.code == kUIEventPressed) {
    Children& c = *mChildren;
    if (event.sender == c.back.button || event.sender == c.back.caption) {
      // A further press while the first one waits is swallowed, so it cannot restart the closing
      // slide.
      if (!IsActionPending()) {
        SetPendingAction("btnAchievementsBack");
        PlayCloseAnimation();
      }
      return true;
    }
    if (!c.kalen && event.sender == c.scrollDown) {
      Scroll(-kScrollStep);
      return true;
    }
    if (!c.kalen && event.sender == c.scrollUp) {
      Scroll(kScrollStep);
      return true;
    }
  }
  return CTrvMenuScreen::HandleEvent(event);
}

void CTrvAchievementsMenu::Back() {
  // Unlike a press on the back button, Escape is dropped while the left panel is still sliding in.
  if (!IsOpen() || mChildren == nullptr || IsAnimating(mChildren->sliderLeft) || IsActionPending()) return;
  SetPendingAction("btnAchievementsBack");
  PlayCloseAnimation();
}

void CTrvAchievementsMenu::Update() {
  CTrvMenuScreen::Update();
  if (!IsOpen() || mChildren == nullptr || !IsActionPending() || IsAnimating(mChildren->sliderLeft)) return;
  FinishPendingAction();
  Close();
  if (CTrvMainMenu* mainMenu = CTrvMainMenu::Get()) mainMenu->PlayOpenAnimation(true);
}
