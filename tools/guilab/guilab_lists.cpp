/*
 * Runs the demonstration of lists and scroll text on top of GuilabLayout. Build opens the layout,
 * attaches a controller that compares what is shown with what it logged last, and binds the space
 * bar to AddNote. The controller does not know about the key: it notices a new note by the changed
 * line count, just as it notices scrolling. GuilabSendWheelEvents stands apart and passes the
 * mouse wheel on to the UI.
 */
#include "tools/guilab/guilab_lists.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "gui/scroll_text.h"
#include "input/devices.h"
#include "input/inputmgr.h"
#include "tools/guilab/guilab_list.h"
#include "ui/manager.h"
#include "ui/slider.h"

namespace {

constexpr const char* kGuilabListsLayout = "base:gui/test/lists.xml";
constexpr const char* kGuilabNoteKey = "Keyboard0.Space";

// Writes what the lists and the scroll text show whenever it changes; the elements are looked
// up by id every frame.
class GuilabListsWatch final : public UIWindowController {
 public:
  GuilabListsWatch(UIWindow& window, std::FILE* log) : mWindow(window), mLog(log) {}
  void Update() override {
    if (mLog == nullptr) return;
    const char* ids[2] = {"long", "short"};
    for (int i = 0; i < 2; ++i) {
      auto* list = dynamic_cast<UIList*>(mWindow.FindElement(ids[i]));
      // The remembered position starts at -1, so a list standing at item 0 is logged on the first
      // frame too.
      if (list == nullptr || list->GetFirstVisible() == mFirst[i]) continue;
      mFirst[i] = list->GetFirstVisible();
      std::fprintf(mLog, "list '%s' first %d\n", ids[i], mFirst[i]);
      std::fflush(mLog);
    }
    // Whether the long list's slider is held, so that a drag can wait for the press to be taken.
    auto* longList = dynamic_cast<UIList*>(mWindow.FindElement("long"));
    UISlider* slider = longList != nullptr ? longList->GetSlider() : nullptr;
    // A missing list or slider counts as not held, so one that disappears during a drag still logs
    // "held 0".
    const bool held = slider != nullptr && slider->IsPressed();
    if (held != mSliderHeld) {
      mSliderHeld = held;
      std::fprintf(mLog, "slider 'long' held %d\n", held ? 1 : 0);
      std::fflush(mLog);
    }
    auto* notes = dynamic_cast<UITrvScrollText*>(mWindow.FindElement("notes"));
    // The count starts at 0, so an empty scroll text logs nothing until its first line arrives.
    if (notes != nullptr && notes->GetLineCount() != mLines) {
      mLines = notes->GetLineCount();
      std::fprintf(mLog, "notes lines %d\n", mLines);
      std::fflush(mLog);
    }
  }

 private:
  UIWindow& mWindow;
  std::FILE* mLog = nullptr;
  int mFirst[2] = {-1, -1};
  int mLines = 0;
  bool mSliderHeld = false;
};

}  // namespace

bool GuilabListsDemo::Build(std::FILE* log) {
  if (!mLayout.Open(kGuilabListsLayout)) return false;
  mLayout.GetWindow()->SetAttachment(new GuilabListsWatch(*mLayout.GetWindow(), log));
  if (InputManager* input = InputManager::Get())
    mBound = input->HardBind(kGuilabNoteKey, [this](float value) {
      // One line per press: the key's repeats while held add none.
      if (value > 0.0f && !mKeyDown) AddNote();
      // Stored after the test, so that the test sees the previous value: key values 1, 1, 0, 1 add
      // two notes.
      mKeyDown = value > 0.0f;
    });
  return true;
}

void GuilabListsDemo::AddNote() {
  UIWindow* window = mLayout.GetWindow();
  auto* notes = window != nullptr ? dynamic_cast<UITrvScrollText*>(window->FindElement("notes")) : nullptr;
  if (notes == nullptr) return;
  // Counted only once the scroll text is found, so the numbers on screen have no gaps.
  ++mNotes;
  const std::string text = "Note " + std::to_string(mNotes) + ": the newest line stays in view";
  notes->AddLine(BLWString(text.c_str()), BLColor(255, 230, 64, 255));
}

void GuilabListsDemo::Destroy() {
  // The bound function holds a pointer to this demo, so it has to be removed before the demo goes
  // away. mBound limits this to a binding made by Build.
  if (mBound)
    if (InputManager* input = InputManager::Get()) input->HardUnbind(kGuilabNoteKey);
  mBound = false;
  mLayout.Destroy();
}

void GuilabSendWheelEvents() {
  InputManager* input = InputManager::Get();
  MouseDevice* mouse = input != nullptr ? input->GetMouse() : nullptr;
  UIManager* manager = UIManager::Get();
  if (mouse == nullptr || manager == nullptr || mouse->GetWheelStep() == 0) return;
  // 120 per notch of the wheel.
  const int step = mouse->GetWheelStep();
  // The division rounds down, but one event is the minimum: a step of 240 sends two, 300 also two,
  // and 40 still one.
  const int count = std::max(1, std::abs(step) / 120);
  for (int i = 0; i < count; ++i) {
    UIEvent event;
    event.code = step > 0 ? kUIEventWheelUp : kUIEventWheelDown;
    // Looked up again for each notch, because handling the previous event may have changed what
    // lies under the cursor; with nothing there, the remaining notches are dropped.
    event.sender = manager->GetElementUnderCursor();
    event.value = 1.0f;  // a notch, as the game's scroll actions send it
    if (event.sender == nullptr) return;
    manager->SendEvent(event);
  }
}
