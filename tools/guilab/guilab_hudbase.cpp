/*
 * Shows the top panel without a running game. Build creates a panel subclass, opens it, fills in
 * fixed quest rows and a tip, and then puts it into the requested state. From there the panel
 * reacts by itself: HandleEvent turns clicks on its two buttons into page and slide calls, and
 * Update logs the end of a slide. The log may be null, and each line is flushed at once so that
 * another process can follow it.
 */
#include "tools/guilab/guilab_hudbase.h"

#include "gui/hud/interface.h"
#include "gui/hud/top_panel.h"
#include "gui/scroll_text.h"
#include "ui/button.h"
#include "ui/manager.h"
#include "ui/static_elements.h"

namespace {

// The top panel with the demo's reactions to its buttons, which the game leaves to the
// windows that own the pages.
class GuilabHudPanel final : public CTrvTopPanel {
 public:
  explicit GuilabHudPanel(std::FILE* log) : mLog(log) {}

  bool HandleEvent(const UIEvent& event) override {
    if (event.code == kUIEventClick && event.sender != nullptr) {
      if (event.sender == GetOpenButton()) {
        Log("event 2 from 'btnOpen'");
        OpenPage(1);
        return true;
      }
      if (event.sender == GetCloseButton()) {
        Log("event 2 from 'btnClose'");
        // Returning true after the slide keeps the click from the base class, as for the open
        // button.
        Slide(true);
        return true;
      }
    }
    return CTrvTopPanel::HandleEvent(event);
  }

  void Update() override {
    // Read before the base class moves the panel: a slide that ends in this very call is seen as
    // true before and false after, which gives one line per slide.
    const bool wasSliding = IsSlidingPanel();
    CTrvTopPanel::Update();
    if (wasSliding && !IsSlidingPanel() && mLog != nullptr) {
      std::fprintf(mLog, "panel state %d y %d\n", GetState(), static_cast<int>(GetPanelY()));
      std::fflush(mLog);
    }
  }

 private:
  void Log(const char* line) {
    if (mLog == nullptr) return;
    std::fprintf(mLog, "%s\n", line);
    std::fflush(mLog);
  }
  std::FILE* mLog;
};

// What a freeplay game puts into the panel: quest rows and a tip.
void GuilabHudFill(CTrvTopPanel& panel) {
  static const char16_t* const kQuests[] = {u"Extinguish three burning houses", u"Rescue five injured persons",
                                            u"Buy a second turntable ladder", u"Arrest the getaway driver"};
  for (int k = 0; k < 4; ++k) {
    char id[32];
    std::snprintf(id, sizeof id, "q_text%d", k);
    if (auto* text = dynamic_cast<UIStaticText*>(panel.FindElement(id))) {
      text->SetText(BLWString(kQuests[k]));
      text->WakeUp();
    }
    std::snprintf(id, sizeof id, "q_button%d", k);
    if (auto* tick = dynamic_cast<UIToggleButton*>(panel.FindElement(id))) {
      tick->SetToggled(k == 0);
      tick->WakeUp();
    }
  }
  if (auto* tips = dynamic_cast<UITrvScrollText*>(panel.FindElement("scrollTipps")))
    for (const char16_t* line : {u"Send the fire engines first;", u"the ambulances follow once", u"the fire is under control."})
      tips->AddLine(BLWString(line), BLColor(255, 255, 255, 255));
  if (auto* tab = dynamic_cast<UIGeneralButton*>(panel.FindElement("btn1"))) tab->Enable();
}

}  // namespace

bool GuilabHudBaseDemo::Build(std::FILE* log, int state) {
  TRVInterface::InitElementTypes();
  mPanel = new GuilabHudPanel(log);
  if (!mPanel->OpenDialog(nullptr)) {
    // OpenDialog failed, so the panel is deleted here and the pointer cleared; a later Destroy
    // then does nothing.
    UIDeleteElement(mPanel);
    mPanel = nullptr;
    return false;
  }
  GuilabHudFill(*mPanel);
  if (state == CTrvTopPanel::kOpen) {
    mPanel->OpenPage(1);
  } else {
    // A state that is none of the three constants passes false to both calls.
    mPanel->SetScriptHalfOpen(state == CTrvTopPanel::kHalfOpen);
    mPanel->ResetPosition(state == CTrvTopPanel::kClosed);
  }
  return true;
}

void GuilabHudBaseDemo::Destroy() {
  if (mPanel == nullptr) return;
  // Only a panel that still has a parent is closed; deleting follows in either case.
  if (mPanel->GetParent() != nullptr) mPanel->Close();
  UIDeleteElement(mPanel);
  mPanel = nullptr;
}
