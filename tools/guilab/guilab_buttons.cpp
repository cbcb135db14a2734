/*
 * Builds a 1024 × 768 window of buttons and sliders by feeding each control attribute strings,
 * state by state. The demo's Build() fills the window before opening it, then keeps it in mWindows
 * for Destroy(). Clicks and slider changes arrive in the window's HandleEvent(), which logs them
 * and then opens or closes the modal dialog or switches the manager's button filter. The dialog is
 * not in mWindows: the window holds it through mModal, which is null while no dialog is open.
 */
#include "tools/guilab/guilab_buttons.h"

#include "tools/guilab/guilab_demo.h"
#include "ui/button.h"
#include "ui/dialogs.h"
#include "ui/manager.h"
#include "ui/slider.h"

namespace {

const char16_t* const kGuilabFont = u"base:/Fonts/label";

// A face per state from the demo's textures, a text per state and a tooltip.
template <class T>
T* GuilabButton(UIContainer& parent, const char* id, float x, float y, float width, float height,
                const char16_t* tooltip) {
  auto* button = new T();
  button->SetId(id);
  button->SetRect(0, 0, width, height);
  parent.AddChildBack(button);
  button->SetPosition(x, y);
  const char16_t* faces[4] = {u"base:gui/demo/face_disabled.dds", u"base:gui/demo/face_normal.dds",
                              u"base:gui/demo/face_highlighted.dds", u"base:gui/demo/face_pressed.dds"};
  const char16_t* texts[4] = {u"Disabled", u"Normal", u"Over", u"Down"};
  // The index ties faces and texts to UIStateName(), so both arrays must keep the order of the
  // state names: index 2 gives the highlighted face and the text "Over" to the state that
  // UIStateName(2) names.
  for (int state = 0; state < 4; ++state) {
    const UILoadContext context{UIStateName(state)};
    button->ProcessAttribute(context, "image", faces[state]);
    button->ProcessAttribute(context, "text", texts[state]);
    button->ProcessAttribute(context, "font", kGuilabFont);
    button->ProcessAttribute(context, "textColor", u"ffffff");
  }
  button->ProcessAttribute(UILoadContext{"highlighted"}, "sound", u"base:Audio/FX/gui/tick.wav");
  button->ProcessAttribute(UILoadContext{"pressed"}, "sound", u"base:Audio/FX/gui/click.wav");
  button->SetTooltip(tooltip);
  // Comes after the attributes. A caller that adds another image later calls it again, as Build()
  // does for "blinking" and "filter".
  button->SetDefaults();
  return button;
}

// A track of two end caps over a background that changes colour with the state, and a knob of
// 24 × 24.
UISlider* GuilabSlider(UIContainer& parent, const char* id, float x, float y, float width, float height, bool vertical) {
  auto* slider = new UISlider();
  slider->SetId(id);
  slider->SetRect(0, 0, width, height);
  parent.AddChildBack(slider);
  slider->SetPosition(x, y);
  // Set for vertical sliders only; a horizontal one relies on the slider's own default.
  if (vertical) slider->ProcessAttribute({}, "orientation", u"vertical");
  slider->ProcessAttribute({}, "knobWidth", u"24");
  slider->ProcessAttribute({}, "knobHeight", u"24");
  // The first two entries are the same on purpose of the index: the state at 0 shares the normal
  // track, and the knob looks the same in all four states.
  const char16_t* backgrounds[4] = {u"base:gui/demo/track_normal.dds", u"base:gui/demo/track_normal.dds",
                                    u"base:gui/demo/track_highlighted.dds", u"base:gui/demo/track_pressed.dds"};
  for (int state = 0; state < 4; ++state) {
    slider->ProcessAttribute({UIStateName(state)}, "background", backgrounds[state]);
    slider->ProcessAttribute({UIStateName(state)}, "image", u"base:gui/demo/knob.dds");
  }
  // The caps are 6 long and 24 across, so their sides swap with the direction: 6 × 24 at left and
  // right, 24 × 6 at top and bottom. The 24 matches the thickness of both tracks that Build()
  // makes.
  for (const char* end : {vertical ? "top" : "left", vertical ? "bottom" : "right"}) {
    slider->ProcessAttribute({"normal", end}, "image", u"base:gui/demo/track_end.dds");
    slider->ProcessAttribute({"normal", end}, "width", vertical ? u"24" : u"6");
    slider->ProcessAttribute({"normal", end}, "height", vertical ? u"6" : u"24");
  }
  slider->SetTooltip(vertical ? u"Vertical slider" : u"Horizontal slider");
  slider->SetDefaults();
  return slider;
}

// The modal dialog: a panel with a close button, dimming everything behind it.
class GuilabModal final : public UIModalDialog {
 public:
  bool LoadLayout() override {
    SetRect(0, 0, 240, 140);
    // Centred on the 1024 × 768 screen: (1024 - 240) / 2 = 392 and (768 - 140) / 2 = 314. A new
    // size needs a new position.
    SetPosition(392, 314);
    // If the background is refused, loading fails before the close button is made.
    if (!ProcessAttribute({}, "bgimage", u"base:gui/black4x4.dds")) return false;
    ProcessAttribute({}, "bgcolor", u"000000:80");
    // HandleEvent() recognises this button by the id "close". It is centred too: (240 - 160) / 2 =
    // 40 and (140 - 48) / 2 = 46.
    GuilabButton<UIButton>(*this, "close", 40, 46, 160, 48, u"Close the dialog");
    return true;
  }
};

// The demo's window: logs the events and acts on the clicks of its buttons.
class GuilabButtonsWindow final : public UIContainer {
 public:
  // The log is borrowed: the window writes to it but doesn't close it, and null turns logging off.
  explicit GuilabButtonsWindow(std::FILE* log) : mLog(log) { SetRect(0, 0, 1024, 768); }
  ~GuilabButtonsWindow() override {
    // Reached with a dialog only if it is still open; closing it by its button has already reset
    // mModal.
    if (mModal != nullptr) UIDeleteElement(mModal);
  }

  void Build() {
    GuilabButton<UIButton>(*this, "ok", 64, 64, 160, 48, u"Press the button");
    auto* blinking = GuilabButton<UIButton>(*this, "blinking", 64, 144, 160, 48, u"A blinking button");
    blinking->ProcessAttribute(UILoadContext{"blinking"}, "image", u"base:gui/demo/face_blink.dds");
    blinking->SetDefaults();
    blinking->SetBlinking(true);
    // One text for every state: the pulsing face shows over the normal one.
    blinking->SetTextAll(u"Blinking");
    // Kept in a member because HandleEvent() compares the sender with this pointer, not with an
    // id.
    mFilter = GuilabButton<UIToggleButton>(*this, "filter", 64, 224, 160, 48, u"The button filter on or off");
    mFilter->GetImageSet(true).SetImage(u"base:gui/demo/face_blink.dds");
    mFilter->SetDefaults();
    // It must stay usable to switch the filter off again.
    mFilter->SetUnfiltered(true);
    auto* unfiltered = GuilabButton<UIButton>(*this, "unfiltered", 240, 224, 160, 48, u"Works under the filter");
    unfiltered->SetUnfiltered(true);
    auto* left = GuilabButton<UIDualButton>(*this, "dual_left", 64, 304, 160, 48, u"One of a pair");
    auto* right = GuilabButton<UIDualButton>(*this, "dual_right", 240, 304, 160, 48, u"The other of the pair");
    left->SetPartner(right);
    GuilabSlider(*this, "volume", 480, 64, 320, 24, false);
    GuilabSlider(*this, "level", 480, 128, 24, 240, true);
    GuilabButton<UIButton>(*this, "open", 64, 384, 160, 48, u"Opens a modal dialog");
    // A grey backdrop under the controls, so that the tooltip's and the dialog's dimming show.
    auto* backdrop = new GuilabQuad(BLColor(100, 100, 100, 255));
    backdrop->SetRect(0, 0, 1024, 768);
    // Added last because AddChildBack() puts a child behind those already there; added earlier,
    // the quad would cover the controls that follow.
    AddChildBack(backdrop);
  }

  // Returns false on every path, even after acting on a click.
  bool HandleEvent(const UIEvent& event) override {
    UIElement* sender = event.sender;
    const char* id = sender != nullptr ? sender->GetId().GetText() : "";
    if (mLog != nullptr) {
      if (event.code == kUIEventValueChanged) {
        // The cast relies on a slider being the sender; another kind of control sending this code
        // would need its own branch.
        const UISlider* slider = static_cast<const UISlider*>(sender);
        std::fprintf(mLog, "event 4 from '%s' value %.3f\n", id, static_cast<double>(slider->GetValue()));
      } else if (event.code == kUIEventClick) {
        std::fprintf(mLog, "event 2 from '%s' button %d\n", id, event.button);
      } else {
        std::fprintf(mLog, "event %d from '%s'\n", event.code, id);
      }
      std::fflush(mLog);
    }
    // Comes after the logging, so a click with another mouse button is written to the log but has
    // no effect.
    if (event.code != kUIEventClick || event.button != 0 || sender == nullptr) return false;
    // The null test keeps a second click from replacing a dialog that is still open.
    if (sender->GetId() == "open" && mModal == nullptr) {
      mModal = new GuilabModal();
      mModal->Open(nullptr);
    } else if (sender->GetId() == "close" && mModal != nullptr) {
      mModal->Close();
      UIDeleteElement(mModal);
      // Lets the next click on "open" make a new dialog and keeps the destructor from deleting
      // this one again.
      mModal = nullptr;
    } else if (sender == mFilter) {
      UIManager* manager = UIManager::Get();
      if (mFilter->IsToggled())
        manager->EnableButtonFilter();
      else
        manager->DisableButtonFilter();
    }
    return false;
  }

 private:
  std::FILE* mLog = nullptr;
  UIToggleButton* mFilter = nullptr;
  GuilabModal* mModal = nullptr;
};

}  // namespace

void GuilabButtonsDemo::Build(std::FILE* log) {
  auto* window = new GuilabButtonsWindow(log);
  window->Build();
  window->Open(nullptr);
  mWindows.push_back(window);
}

// Also empties the list, so a second call does nothing. A dialog still open goes with the window,
// through its destructor.
void GuilabButtonsDemo::Destroy() { GuilabDestroyWindows(mWindows); }
