#include "gui/frontend/main_menu.h"

#include <cmath>
#include <string>

#include "gui/hud/ingame_menus.h"
#include "gui/hud/interface_cvars.h"
#include "ui/button.h"
#include "ui/static_elements.h"

namespace {

// The button's width from `from` to `to`; without a duration (or a number) it stands at `to`
// at once instead of keeping its first width forever.
void TrvMenuResize(UIElement* button, float from, float to, float duration, float delay) {
  if (button == nullptr) return;
  if (!(duration > 0.0f) || !std::isfinite(duration)) {
    button->SetWidth(to);
    return;
  }
  button->StartWidthChange(from, to, duration, std::isfinite(delay) ? delay : 0.0f, true);
}

void TrvMenuFade(UIElement* caption, float from, float to, float duration, float delay) {
  if (caption == nullptr) return;
  caption->StartFade(from, to, duration, std::isfinite(delay) ? delay : 0.0f);
}

}  // namespace

void CTrvMainMenu::RevealButtonPair(UIElement* button, UIElement* caption, float fullWidth, float duration,
                                    float delay) {
  TrvMenuResize(button, 0.0f, fullWidth, duration, delay);
  TrvMenuFade(caption, 0.0f, 1.0f, kRevealCaptionFadeMs, delay);
}

void CTrvMainMenu::HideButtonPair(UIElement* button, UIElement* caption, float fullWidth, float duration,
                                  float delay) {
  TrvMenuResize(button, fullWidth, 0.0f, duration, delay);
  TrvMenuFade(caption, 1.0f, 0.0f, kHideCaptionFadeMs, delay);
}

BLWString CTrvMainMenu::EditionStateImage(const BLWString& base, int state) {
  static const char16_t* const kSuffixes[4] = {u"_disabled.dds", u".dds", u"_over.dds", u"_down.dds"};
  if (state < 0 || state > 3) return BLWString();
  std::u16string name(base.GetText());
  name += kSuffixes[state];
  return BLWString(name.c_str());
}

void CTrvMainMenu::SetEditionImages(UIGeneralButton* button, const char* folder, const char* pelanName,
                                    const char* kalenName) {
  if (button == nullptr) return;
  const char* name = IsKalenMode() ? kalenName : pelanName;
  const std::string base = std::string(folder != nullptr ? folder : "") + (name != nullptr ? name : "");
  const BLWString wide(base.c_str());
  for (int state = kUIStateDisabled; state <= kUIStatePressed; ++state)
    button->SetStateImage(EditionStateImage(wide, state), state);
}

void CTrvMainMenu::SetEditionButtonImages(UIButton* button, const char* folder, const char* pelanName,
                                          const char* kalenName) {
  SetEditionImages(button, folder, pelanName, kalenName);
}

void CTrvMainMenu::SetEditionButtonImages(UIDualButton* button, const char* folder, const char* pelanName,
                                          const char* kalenName) {
  SetEditionImages(button, folder, pelanName, kalenName);
}

UIStaticBitmap* CTrvMainMenu::FindFrame() {
  CTrvBaseWindow* menu = TRVInterface::gMainMenu;
  if (menu == nullptr || !menu->IsOpen()) return nullptr;
  return dynamic_cast<UIStaticBitmap*>(menu->FindElement("bmpBackgroundFrame"));
}

void CTrvMainMenu::SetFrameLook(bool violet) {
  if (UIStaticBitmap* frame = FindFrame()) frame->SetBitmap(BLWString(violet ? kVioletFrameImage : kFrameImage), false);
}

bool CTrvMainMenu::IsKalenMode() { return tvkalen_mode_active.GetBool(); }
