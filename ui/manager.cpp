/*
 * Runs the GUI: it owns the tree of open elements, turns mouse, keyboard and action input into
 * focus changes and element calls, and draws the tree once per frame. Initialize registers the
 * element types and creates the manager, HUD group and action context held in the globals;
 * Activate and Deactivate switch cursor and actions over to the GUI and back. Update then handles
 * mouse, text input, element updates, drawing and cursor, in that order. Elements deleted
 * meanwhile leave the tree at once but are freed when the step ends, so a handler can delete the
 * element it runs in.
 */
#include "ui/manager.h"

#include <algorithm>
#include <cmath>
#include <climits>

#include "app/bitmap_manager.h"
#include "app/engine_app.h"
#include "app/text_manager.h"
#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/factory.h"
#include "baselib/stringtable.h"
#include "engine/overlay/overlay.h"
#include "engine/window.h"
#include "input/devices.h"
#include "input/inputmgr.h"
#include "ui/action_dispatcher.h"
#include "ui/bitmap_anim.h"  // frames and animations
#include "ui/cursor.h"
#include "ui/button.h"
#include "ui/define.h"
#include "ui/list.h"
#include "ui/multi_image.h"  // frames and animations
#include "ui/render_view.h"
#include "ui/slider.h"
#include "ui/static_elements.h"
#include "ui/static_video.h"
#include "ui/text_edit.h"
#include "ui/time.h"

namespace {

// The three globals own their objects: Initialize creates them and ShutdownUI deletes them. The
// free functions test for null because they can be called outside that span.
UIManager* gUIManager = nullptr;
UIHudGroup* gUIHudGroup = nullptr;
UIContext* gUIContext = nullptr;

bool UIManagerDefaultDrawSkip() {
  // Full screen without the keyboard focus: nothing of the GUI is drawn.
  if (gApp == nullptr || gApp->GetWindow() == nullptr) return false;
  const eng::Window* window = gApp->GetWindow();
  return !window->HasFocus() && window->IsFullscreen();
}
// Never null: SetDrawSkipQuery puts the default back when it is given null, so Update calls it
// without a test.
bool (*gUIDrawSkipQuery)() = &UIManagerDefaultDrawSkip;

bool UIHudVisibleChanged(BLCVar* var, int phase, const BLString& /*text*/) {
  if (phase != kBLCVarChanged || gUIHudGroup == nullptr) return true;
  if (var->GetBool())
    gUIHudGroup->ShowAll();
  else
    gUIHudGroup->HideAll();
  return true;
}

float UIManagerScreenVariable(const char* name, float fallback) {
  BLCVarManager* cvars = BLCVarManager::Peek();
  BLCVar* var = cvars != nullptr ? cvars->Find(name) : nullptr;
  const float value = var != nullptr ? var->GetFloat() : 0.0f;
  // A missing variable and a value of zero or less both give the fallback, so that GetWindowSize
  // does not report an empty window, from which the mapping's scale is derived.
  return value > 0.0f ? value : fallback;
}

// The navigation actions hand their own identifier to the active context.
void UINavigateNext(float value) {
  if (ActionDispatcher* d = ActionDispatcher::Get()) d->Execute(kUIActionNextControl, value);
}
void UINavigateClick(float value) {
  if (ActionDispatcher* d = ActionDispatcher::Get()) d->Execute(kUIActionClickControl, value);
}
void UINavigatePrevious(float value) {
  if (ActionDispatcher* d = ActionDispatcher::Get()) d->Execute(kUIActionPrevControl, value);
}

float UIManagerWrappedTextHeight(float width, void* user) {
  // The text comes from UpdateTooltip, which casts its const away to fit the void pointer; it is
  // just read here.
  auto* text = static_cast<const char16_t*>(user);
  TextManager* texts = TextManager::Get();
  float height = 0.0f;
  int lines = 0;
  if (texts != nullptr) texts->MeasureWrappedText(text, width, height, lines);
  return height;
}

}  // namespace

// Read when Activate creates the cursor. Deactivate deletes the cursor, so a change shows at the
// next activation.
BLCVar ui_hardwarecursor("ui_hardwarecursor", true);
BLCVar ui_novideostream("ui_novideostream", false, BLCVF_SAVE);
BLCVar ui_tooltips("ui_tooltips", true, BLCVF_SAVE);
BLCVar ui_tooltipfadetime("ui_tooltipfadetime", 0.8f);
BLCVar hud_visible("hud_visible", false, 0u, &UIHudVisibleChanged);

// ---------------------------------------------------------------------------------------------
// Free helpers

UITooltipBox UILayoutTooltip(float cursorX, float cursorY, float offsetX, float offsetY, float margin,
                             float textWidth, float lineHeight, float (*wrappedHeight)(float width, void* user),
                             void* user) {
  UITooltipBox box;
  // The margin is taken off so that the text, not the box, starts at cursor plus offset: cursor
  // 100, offset 16 and margin 4 put the box at 112 and the text at 116.
  box.x = std::max(0.0f, cursorX + offsetX - margin);
  box.y = std::max(0.0f, cursorY + offsetY - margin);
  box.width = textWidth + 2.0f * margin;
  if (box.width <= kUITooltipMaxWidth) {
    box.height = lineHeight + 2.0f * margin;
  } else {
    box.width = kUITooltipMaxWidth;
    // Text too wide for one line is wrapped to the maximum width less both margins, and the
    // callback reports how high it becomes. Without a callback the box is just the two margins
    // high.
    const float height = wrappedHeight != nullptr ? wrappedHeight(kUITooltipMaxWidth - 2.0f * margin, user) : 0.0f;
    box.height = height + 2.0f * margin;
    box.wrapped = true;
  }
  // Back inside the screen.
  if (box.x + box.width > eng::kGuiScreenWidth) box.x = std::max(0.0f, eng::kGuiScreenWidth - box.width);
  // The box is moved, not shrunk. One larger than the screen starts at 0 and runs past the far
  // edge.
  if (box.y + box.height > eng::kGuiScreenHeight) box.y = std::max(0.0f, eng::kGuiScreenHeight - box.height);
  return box;
}

float UIStepTooltipFade(float fade, float target, float frameTime, float fadeTime) {
  // The fade time is that of a full change from 0 to 1: a frame of 0.02 with a fade time of 0.8
  // moves the fade by 0.025. The lower limit keeps the division defined for a fade time of 0, and
  // the min and max below stop the fade exactly at the target.
  const float step = frameTime / std::max(fadeTime, 0.01f);
  if (fade < target) return std::min(target, fade + step);
  if (fade > target) return std::max(target, fade - step);
  return fade;
}

void UIDeleteElement(UIBase* element) {
  if (element == nullptr) return;
  // The manager takes the element out of its container and may put the deletion off. Its
  // destructor clears gUIManager first, so elements deleted through here during the teardown are
  // deleted directly.
  if (gUIManager != nullptr)
    gUIManager->DeleteElement(element);
  else
    delete element;
}

bool UIIsElementDeletionPending(const UIBase* element) {
  return gUIManager != nullptr && gUIManager->IsDeletionPending(element);
}

// One factory object per type, alive until program exit; the registry keeps a pointer.
template <class T>
void UIRegisterElementType(const char* name) {
  // The static belongs to the template instance, so the name given at the first call for a type is
  // the one the factory keeps.
  static UIElementFactory<T> factory(name);
  if (BLFactoryRegistry::GetInstance()->Find(name) == nullptr) UIRegisterElementFactory(&factory);
}

void UIRegisterElementFactory(BLFactory* factory) {
  if (factory != nullptr) BLFactoryRegistry::GetInstance()->Register(factory);
}

UIContext* GetUIContext() { return gUIContext; }

bool UpdateUI() {
  if (gUIManager != nullptr) gUIManager->Update();
  if (gUIHudGroup != nullptr) gUIHudGroup->Update();
  return true;
}

void ShutdownUI() {
  // The manager goes first: its destructor clears the element tree while HUD group, context and
  // dispatcher still exist for elements that use them.
  delete gUIManager;
  gUIManager = nullptr;
  if (gUIHudGroup != nullptr) {
    gUIHudGroup->Clear();
    delete gUIHudGroup;
    gUIHudGroup = nullptr;
  }
  delete gUIContext;
  gUIContext = nullptr;
  if (ActionDispatcher* dispatcher = ActionDispatcher::Get()) {
    dispatcher->Clear();
    ActionDispatcher::Destroy();
  }
}

// ---------------------------------------------------------------------------------------------
// HUD group

UIHudGroup* UIHudGroup::Get() { return gUIHudGroup; }

void UIHudGroup::Add(UIHudItem* item) {
  // Null and items already present are ignored. The order of adding is the order in which Update
  // runs the items. Add and Remove change the vector that Update, ShowAll and HideAll walk, so an
  // item must not call them from its own Update, Show or Hide.
  if (item != nullptr && std::find(mItems.begin(), mItems.end(), item) == mItems.end()) mItems.push_back(item);
}

void UIHudGroup::Remove(UIHudItem* item) { mItems.erase(std::remove(mItems.begin(), mItems.end(), item), mItems.end()); }

void UIHudGroup::Update() {
  if (!mShown) return;
  // The draw order is handed along: each enabled item starts at the number the one before it
  // returned, and disabled items use up none.
  int order = kUIHudFirstOrder;
  for (UIHudItem* item : mItems)
    if (item->IsEnabled()) order = item->Update(order);
}

void UIHudGroup::ShowAll() {
  mShown = true;
  for (UIHudItem* item : mItems) item->Show();
}

void UIHudGroup::HideAll() {
  mShown = false;
  for (UIHudItem* item : mItems) item->Hide();
}

// ---------------------------------------------------------------------------------------------
// Life cycle

UIManager::UIManager() {
  // Holds until the first Update replaces it with the area of the whole window.
  mScreenTransform.mWidth = eng::kGuiScreenWidth;
  mScreenTransform.mHeight = eng::kGuiScreenHeight;
  mRoot.SetRect(0.0f, 0.0f, eng::kGuiScreenWidth, eng::kGuiScreenHeight);
}

UIManager::~UIManager() {
  if (gUIManager == this) gUIManager = nullptr;
  // --- Text edit and cursors ---
  if (mCursor != nullptr) mCursor->Release();
  delete mCursor;
  mCursor = nullptr;
  // Deletions that were put off are no longer in the tree, so clearing the root does not reach
  // them and they are flushed separately.
  mRoot.Clear();
  FlushDeletions();
  if (mTooltipBackground != nullptr)
    if (BitmapManager* bitmaps = BitmapManager::Get()) bitmaps->ReleaseBitmap(mTooltipBackground);
  mTooltipBackground = nullptr;
}

UIManager* UIManager::Get() { return gUIManager; }

bool UIManager::Initialize() {
  // A dispatcher that already exists is kept together with the actions it holds.
  if (ActionDispatcher::Get() == nullptr) {
    ActionDispatcher::Create();
    ActionDispatcher::Get()->Init();
  }
  // The framework's element types register as their classes land; the factories live until
  // program exit, and a second start finds them registered.
  UIRegisterElementType<UIDefine>("UIDefine");
  UIRegisterElementType<UIStyleSheet>("UIStyleSheet");
  UIRegisterElementType<UIStaticBitmap>("UIStaticBitmap");
  UIRegisterElementType<UIStaticText>("UIStaticText");
  UIRegisterElementType<UIButton>("UIButton");
  UIRegisterElementType<UIToggleButton>("UIToggleButton");
  UIRegisterElementType<UIDualButton>("UIDualButton");
  UIRegisterElementType<UISlider>("UISlider");
  UIRegisterElementType<UIBox>("UIBox");  // boxes and lists (ui/list.h)
  // Multi-image frames and bitmap animations (ui/multi_image.h, ui/bitmap_anim.h).
  UIRegisterElementType<UIMultiImage>("UIMultiImage");
  UIRegisterElementType<UIMultiImageContents>("UIMultiImageContents");
  UIRegisterElementType<UIMultiImageCenterBitmap>("UIMultiImageCenterBitmap");
  UIRegisterElementType<UIMultiImageBitmap>("UIMultiImageBitmap");
  UIRegisterElementType<UIBitmapAnim>("UIBitmapAnim");
  UIRegisterElementType<UITextEdit>("UITextEdit");
  UIRegisterElementType<UIStaticVideo>("UIStaticVideo");
  UIRegisterElementType<UIRenderView>("UIRenderView");
  // The null tests let Initialize run again without replacing live objects.
  if (gUIContext == nullptr) gUIContext = new UIContext();
  if (gUIManager == nullptr) gUIManager = new UIManager();
  if (gUIHudGroup == nullptr) gUIHudGroup = new UIHudGroup();
  return true;
}

void UIManager::Activate() {
  mActive = true;
  // Text input left over from an earlier activation is dropped, together with the pointer to its
  // element.
  mTextInput = false;
  mTextInputElement = nullptr;
  // --- text edit and cursors ---: the system pointer or a bitmap that follows the mouse.
  if (mCursor == nullptr) {
    if (ui_hardwarecursor.GetBool())
      mCursor = new UIHardwareCursor();
    else
      mCursor = new UISoftwareCursor();
    mCursor->Init();
  }
  ShowCursorByRoot();
  ActionDispatcher* dispatcher = ActionDispatcher::Get();
  if (dispatcher != nullptr) {
    // Deactivate goes back to this context unless it is given another. Each Activate needs its
    // Deactivate: a second call in a row would remember gUIContext itself.
    mPreviousContext = dispatcher->GetActiveContext();
    if (gUIContext != nullptr) dispatcher->SetActiveContext(gUIContext);
  }
}

void UIManager::Deactivate(ActionContext* context) {
  if (!mActive) return;
  // Closes what was open when deactivation began: an element whose Close leaves it attached is
  // detached, so a stubborn element cannot keep this loop running.
  std::vector<UIElement*> open;
  // Close can take elements out of the root, so the loop below walks a copy of the child list.
  for (int i = 0; i < mRoot.GetChildCount(); ++i) open.push_back(mRoot.GetChild(i));
  for (UIElement* element : open) {
    if (element->GetParent() != &mRoot || IsDeletionPending(element)) continue;
    element->Close();
    if (element->GetParent() == &mRoot) mRoot.DetachChild(element);
  }
  ClearFocus();
  mCursorShown = false;
  // --- Text edit and cursors ---
  if (mCursor != nullptr) mCursor->Release();
  delete mCursor;
  mCursor = nullptr;
  mActive = false;
  ActionDispatcher* dispatcher = ActionDispatcher::Get();
  // The caller's context wins over the remembered one; with neither, the active context stays as
  // it is.
  ActionContext* next = context != nullptr ? context : mPreviousContext;
  if (dispatcher != nullptr && next != nullptr) dispatcher->SetActiveContext(next);
  mPreviousContext = nullptr;
  if (InputManager* input = InputManager::Get()) input->SetMode(0);
}

// ---------------------------------------------------------------------------------------------
// Elements

UIElement* UIManager::CreateElement(const char* typeName, bool quiet) {
  // The caller owns the new element until it is added to a container, and gives up an unused one
  // through UIDeleteElement, as UIList::SetDefaults does with a row it cannot accept.
  BLNamedObject* object = typeName != nullptr ? BLFactoryRegistry::GetInstance()->Create(typeName) : nullptr;
  auto* base = dynamic_cast<UIBase*>(object);
  UIElement* element = base != nullptr ? base->AsElement() : nullptr;
  if (element == nullptr) {
    // Not an element type (another family's class of that name, or a define): not ours to hand out.
    delete object;
    if (!quiet) BLConsolePrintf("?UIManager::CreateElement(): Could not create '%s'", typeName != nullptr ? typeName : "");
  }
  return element;
}

void UIManager::ForgetElement(const UIBase* element) {
  // These pointers do not own what they point to and would dangle after the deletion.
  // FlushDeletions calls this a second time, since an element can become focus or text target
  // again between the request and the actual deletion.
  if (mSensitiveArea == element) mSensitiveArea = nullptr;
  if (mFocus == element) mFocus = nullptr;
  if (mTextInputElement == element) mTextInputElement = nullptr;
  if (mElementUnderCursor == element) mElementUnderCursor = nullptr;
}

void UIManager::DeleteElement(UIBase* element) {
  if (element == nullptr) return;
  ForgetElement(element);
  if (UIElement* e = element->AsElement()) {
    // Out of the tree first: no container keeps a pointer to a deleted child.
    UIElement* parent = e->GetParent();
    if (parent != nullptr && parent->AsContainer() != nullptr) parent->AsContainer()->DetachChild(e);
  }
  // During a frame step a caller further up the stack may still be inside a method of this
  // element, so it is queued. It is queued once, because a second entry would delete it twice.
  // Outside a step the pointer is invalid as soon as this method returns.
  if (mUpdating > 0) {
    if (!IsDeletionPending(element)) mPendingDeletions.push_back(element);
    return;
  }
  delete element;
}

bool UIManager::IsDeletionPending(const UIBase* element) const {
  return element != nullptr && std::find(mPendingDeletions.begin(), mPendingDeletions.end(), element) !=
                                    mPendingDeletions.end();
}

void UIManager::FlushDeletions() {
  while (!mPendingDeletions.empty()) {
    std::vector<UIBase*> pending;
    // The batch is swapped out first. A deletion queued meanwhile lands in the emptied member
    // instead of the vector being walked, and the outer loop picks it up.
    pending.swap(mPendingDeletions);
    for (UIBase* element : pending) {
      ForgetElement(element);
      delete element;
    }
  }
}

// --- Text edit and cursors ---
void UIManager::ShowCursorByRoot() {
  // Set even when there is no cursor object, because UpdateTooltip reads it to decide whether
  // tooltips may show.
  mCursorShown = mRoot.GetChildCount() > 0;
  if (mCursor == nullptr) return;
  if (mCursorShown)
    mCursor->Show();
  else
    mCursor->Hide();
}

void UIManager::AddRootElement(UIElement* element) {
  if (element == nullptr) return;
  if (mFocus != nullptr) mFocus->Unhighlight();
  mFocus = nullptr;
  if (UIPage* page = element->AsPage()) {
    // OnReplaced can take a page out of the root, so the open pages are collected first and each
    // is checked again before it is told.
    std::vector<UIPage*> pages;
    for (int i = 0; i < mRoot.GetChildCount(); ++i)
      if (UIPage* open = mRoot.GetChild(i)->AsPage(); open != nullptr && open != page) pages.push_back(open);
    for (UIPage* open : pages)
      if (open->GetParent() == &mRoot) open->OnReplaced();
    // Called before AddChild, so a newly added page has no parent yet while OnShown runs. The
    // replaced pages have been told by then.
    page->OnShown();
  }
  mRoot.AddChild(element);
  ShowCursorByRoot();
  // No longer matching the pointer, -1 makes the next ProcessMouse see a move, so the hover is
  // found again in the changed tree even when the mouse rests.
  mLastMouseX = mLastMouseY = -1;
}

void UIManager::RemoveRootElement(UIElement* element) {
  if (element == nullptr) return;
  if (mFocus != nullptr) mFocus->Unhighlight();
  mFocus = nullptr;
  UIElement* parent = element->GetParent();
  // The element may sit in any container, not just directly in the root. It is detached but not
  // deleted, so it still belongs to someone else afterwards.
  if (parent != nullptr && parent->AsContainer() != nullptr) parent->AsContainer()->DetachChild(element);
  ShowCursorByRoot();
  // Runs after detaching, so the element has no parent during the call.
  element->OnHidden();
  mLastMouseX = mLastMouseY = -1;
  mPointerTaken = false;
}

// ---------------------------------------------------------------------------------------------
// Focus

void UIManager::SetFocus(UISelectable* selectable) {
  // Setting the same focus again does not repeat the highlight.
  if (selectable == mFocus) return;
  UISelectable* old = mFocus;
  // Stored before Unhighlight runs, so the old element's handler already sees the new focus. Such
  // a handler can also move the focus itself, which is why it is compared again before the new
  // element is highlighted.
  mFocus = selectable;
  if (old != nullptr) old->Unhighlight();
  if (selectable != nullptr && mFocus == selectable) {
    selectable->Highlight();
    float x = 0.0f, y = 0.0f;
    selectable->GetAbsolutePosition(x, y);
    // Tested at the element's own position, so focus moved by the keyboard enters the sensitive
    // area there as the mouse would.
    UpdateSensitiveArea(x, y);
  }
}

void UIManager::ClearFocus() {
  UISelectable* old = mFocus;
  // Cleared before the call, so a handler that asks for the focus finds none.
  mFocus = nullptr;
  if (old != nullptr) old->Unhighlight();
  mLastMouseX = mLastMouseY = -1;
}

void UIManager::RefreshHover() {
  // Without clearing first, SetFocus would return early when the same element is hit again and its
  // highlight would not be renewed. UIList::ScrollByWheelTurn needs this after its rows have moved
  // under a resting pointer.
  ClearFocus();
  float x = 0.0f, y = 0.0f;
  GetMousePosition(x, y);
  UpdateHover(x, y);
}

void UIManager::NotifySelection(UISelectable* pressed) {
  if (mTextInputElement != nullptr && mTextInputElement != pressed) mTextInputElement->OnOtherPressed(pressed);
  // The text input's element can differ from the focus, so both are told; the last test keeps one
  // element that is both from being told twice.
  if (mFocus != nullptr && mFocus != pressed && mFocus != mTextInputElement) mFocus->OnOtherPressed(pressed);
}

void UIManager::BeginTextInput(UISelectable* selectable) {
  mTextInput = true;
  mTextInputElement = selectable;
  InputManager* input = InputManager::Get();
  if (KeyboardDevice* keyboard = input != nullptr ? input->GetKeyboard() : nullptr) {
    // Key events from before this point are dropped, so they are not typed into the field.
    keyboard->FlushEvents();
    keyboard->SetMode(1);
  }
}

void UIManager::EndTextInput(UISelectable* selectable) {
  // Another element's text input is left alone: when field B has begun input, a late call from
  // field A changes nothing.
  if (mTextInputElement != nullptr && mTextInputElement != selectable) return;
  mTextInput = false;
  mTextInputElement = nullptr;
  InputManager* input = InputManager::Get();
  if (KeyboardDevice* keyboard = input != nullptr ? input->GetKeyboard() : nullptr) keyboard->SetMode(2);
}

// ---------------------------------------------------------------------------------------------
// Events and actions

bool UIManager::SendEvent(const UIEvent& event) { return mRoot.HandleEvent(event); }

void UIManager::OnAction(int actionId, float value) {
  if (!mActive) return;
  // The focused element sees each action first and can take it, even a navigation action. What it
  // leaves goes to the navigation below or, for other actions, to the root as an event.
  if (mFocus != nullptr) {
    UIEvent event;
    event.code = kUIEventPressed;
    event.sender = mFocus;
    event.actionId = actionId;
    event.value = value;
    if (mFocus->HandleAction(event)) return;
  }
  switch (actionId) {
    case kUIActionNextControl:
      // Stops ProcessMouse from hovering at the resting pointer, which would take the focus away
      // from the element chosen by key. The next mouse move or button change sets it back to 1.
      mMouseNavigation = 0;
      // A value above 0 is the press. Stepping ignores the release, while the click action passes
      // both halves on.
      if (value > 0.0f) FocusNext();
      return;
    case kUIActionClickControl:
      mMouseNavigation = 0;
      // Tested again, since HandleAction may have cleared the focus before it returned false.
      if (mFocus != nullptr) {
        if (value > 0.0f)
          mFocus->DoPress(0);
        else
          mFocus->DoRelease(0);
      }
      return;
    case kUIActionPrevControl:
      mMouseNavigation = 0;
      if (value > 0.0f) FocusPrevious();
      return;
    default: {
      UIEvent event;
      event.code = kUIEventActionNotHandled;
      event.actionId = actionId;
      event.value = value;
      SendEvent(event);
    }
  }
}

void UIManager::RegisterNavigationActions() {
  ActionDispatcher* dispatcher = ActionDispatcher::Get();
  // Nothing is registered before a dispatcher exists, so this belongs after Initialize.
  if (dispatcher == nullptr) return;
  dispatcher->Add(kUIActionNextControl, "next_control", &UINavigateNext);
  dispatcher->Add(kUIActionClickControl, "click_control", &UINavigateClick);
  dispatcher->Add(kUIActionPrevControl, "prev_control", &UINavigatePrevious);
}

void UIManager::FocusNext() { FocusStep(true); }

void UIManager::FocusPrevious() { FocusStep(false); }

void UIManager::FocusStep(bool next) {
  // Next: the lowest priority above the focus's, wrapping to the lowest; previous: the highest
  // below it, wrapping to the highest.
  const int none = next ? INT_MIN : INT_MAX;
  const int current = mFocus != nullptr ? mFocus->GetSelectionPriority() : none;
  UISelectable* result = nullptr;
  // The second pass does the wrapping. With priorities 10, 20 and 30 and the focus on 30, next
  // finds nothing above 30, starts again from INT_MIN and finds 10. Without a focus both passes
  // start from the same end.
  for (int from : {current, none}) {
    int best = next ? INT_MAX : INT_MIN;
    if (next)
      mRoot.FindNextTabStop(from, best, result);
    else
      mRoot.FindPrevTabStop(from, best, result);
    if (result != nullptr) break;
  }
  SetFocus(result);
  // A text edit reached by stepping gets the press and release a click would send. The focus is
  // compared first, because handlers run by SetFocus may have moved it on.
  if (result != nullptr && mFocus == result && result->IsTextEdit()) {
    result->DoPress(0);
    result->DoRelease(0);
  }
}

// ---------------------------------------------------------------------------------------------
// Coordinates

void UIManager::GetWindowSize(float& width, float& height) const {
  // A size stored in the manager goes before the screen variables; both dimensions must be set for
  // it to count.
  if (mWindowWidth > 0 && mWindowHeight > 0) {
    width = static_cast<float>(mWindowWidth);
    height = static_cast<float>(mWindowHeight);
    return;
  }
  width = UIManagerScreenVariable("r_xres", eng::kGuiScreenWidth);
  height = UIManagerScreenVariable("r_yres", eng::kGuiScreenHeight);
}

void UIManager::WindowToVirtual(float px, float py, float& x, float& y) const {
  float width = 0.0f, height = 0.0f;
  GetWindowSize(width, height);
  const eng::OverlayTransform mapping = eng::GuiScreenMapping(width, height);
  // Exact inverse of VirtualToWindow: with offset 100 and scale 2, window position 300 is virtual
  // position 100, and 100 maps back to 300.
  x = (px - mapping.offsetX) / mapping.scale;
  y = (py - mapping.offsetY) / mapping.scale;
}

void UIManager::VirtualToWindow(float x, float y, float& px, float& py) const {
  float width = 0.0f, height = 0.0f;
  GetWindowSize(width, height);
  const eng::OverlayTransform mapping = eng::GuiScreenMapping(width, height);
  px = x * mapping.scale + mapping.offsetX;
  py = y * mapping.scale + mapping.offsetY;
}

void UIManager::GetMousePosition(float& x, float& y) const {
  // Callers get the origin when there is no mouse.
  x = y = 0.0f;
  InputManager* input = InputManager::Get();
  MouseDevice* mouse = input != nullptr ? input->GetMouse() : nullptr;
  if (mouse == nullptr) return;
  WindowToVirtual(static_cast<float>(mouse->GetCursorX()), static_cast<float>(mouse->GetCursorY()), x, y);
}

void UIManager::SetDrawSkipQuery(bool (*query)()) {
  gUIDrawSkipQuery = query != nullptr ? query : &UIManagerDefaultDrawSkip;
}

// ---------------------------------------------------------------------------------------------
// The frame step

void UIManager::Update() {
  if (!mActive) return;
  // A counter instead of a flag, so that an Update nested inside a handler does not flush
  // deletions while the outer one still walks the tree.
  ++mUpdating;
  // The screen spans the whole window: veils and click catchers (what covers the logical
  // screen) reach into the bands beside it, and points there are tested like any other.
  float width = 0.0f, height = 0.0f;
  GetWindowSize(width, height);
  const eng::OverlayTransform mapping = eng::GuiScreenMapping(width, height);
  UIWindowArea area;
  // The window's edges in virtual units: an offset of 100 at scale 2 in a window 1800 wide gives
  // left -50 and width 900, so a logical screen 800 wide would have 50 units on either side.
  area.left = -mapping.offsetX / mapping.scale;
  area.top = -mapping.offsetY / mapping.scale;
  area.width = width / mapping.scale;
  area.height = height / mapping.scale;
  // Written as negated comparisons so that a NaN from the division fails them too and the default
  // area is used.
  if (!(area.width >= eng::kGuiScreenWidth) || !(area.height >= eng::kGuiScreenHeight)) area = UIWindowArea{};
  // Must precede ProcessMouse, whose hit tests read this area.
  UISetWindowArea(area);
  mScreenTransform.mLeft = area.left;
  mScreenTransform.mTop = area.top;
  mScreenTransform.mWidth = area.width;
  mScreenTransform.mHeight = area.height;
  // Input comes before the elements' update and the drawing, so its effects appear in the same
  // frame.
  ProcessMouse();
  ProcessTextInput();
  mRoot.Update();
  // Cleared after ProcessMouse, whose tooltip lookup still uses the links of the previous frame,
  // and before this frame's drawing.
  if (TextManager* texts = TextManager::Get()) texts->ClearLinks();
  if (!gUIDrawSkipQuery()) mRoot.Draw(mScreenTransform, kUIFirstOrder);
  if (mCursor != nullptr) mCursor->Update();
  if (--mUpdating == 0) FlushDeletions();
}

void UIManager::ProcessMouse() {
  InputManager* input = InputManager::Get();
  MouseDevice* mouse = input != nullptr ? input->GetMouse() : nullptr;
  if (mouse == nullptr) return;
  float x = 0.0f, y = 0.0f;
  GetMousePosition(x, y);
  bool changed = false;
  // Left, middle, right (device buttons 0, 2, 1).
  struct Button {
    int device;
    bool* stored;
  };
  // Each entry pairs a device button with the state stored from the last frame; only a difference
  // between the two counts as a press or release.
  const Button buttons[3] = {{0, &mLeftDown}, {2, &mMiddleDown}, {1, &mRightDown}};
  for (const Button& button : buttons) {
    const bool down = mouse->IsButtonDown(button.device);
    if (down == *button.stored) continue;
    *button.stored = down;
    changed = true;
    // A press looks for its target anew, so it goes to what lies under the pointer even when the
    // keyboard had moved the focus elsewhere. A release keeps the focus, so the element that was
    // pressed also gets the release.
    if (down) UpdateHover(x, y);
    if (mFocus == nullptr) continue;
    switch (button.device) {
      case 0:
        if (down) {
          mFocus->OnLeftDown(x, y);
          // OnLeftDown can remove the focus, for instance by closing the page it is on.
          if (mFocus != nullptr) {
            const double now = UIGetFrameTimes().engineTime;
            // The time is stored after a double click as well, so three presses, each within the
            // limit of the one before, report two double clicks.
            if (now - mLastClickTime < kUIDoubleClickSeconds && mFocus != nullptr) mFocus->OnDoubleClick(x, y);
            mLastClickTime = now;
          }
        } else {
          mFocus->OnLeftUp(x, y);
        }
        break;
      case 2:
        if (down)
          mFocus->OnMiddleDown(x, y);
        else
          mFocus->OnMiddleUp(x, y);
        break;
      default:
        if (down)
          mFocus->OnRightDown(x, y);
        else
          mFocus->OnRightUp(x, y);
        break;
    }
  }
  const bool moved = mouse->GetCursorX() != mLastMouseX || mouse->GetCursorY() != mLastMouseY;
  mLastMouseX = mouse->GetCursorX();
  mLastMouseY = mouse->GetCursorY();
  if (moved || changed) mMouseNavigation = 1;
  const bool anyDown = mLeftDown || mMiddleDown || mRightDown;
  // While a button is held or the focused element is pressed the hover stays as it is, so a drag
  // keeps its element when the pointer leaves it.
  if (mMouseNavigation == 1 && !anyDown && (mFocus == nullptr || !mFocus->IsPressed())) UpdateHover(x, y);
  if (moved) {
    if (mFocus != nullptr && mFocus->IsPressed()) mFocus->Drag(x, y);
    // Sensitive areas follow each move, during a drag too, unlike the hover.
    UpdateSensitiveArea(x, y);
  }
  UpdateTooltip(x, y);
}

void UIManager::UpdateHover(float x, float y) {
  UIElement* hit = nullptr;
  const UIWindowArea& area = UIGetWindowArea();
  mPointerTaken = false;
  if (x >= area.left && x < area.Right() && y >= area.top && y < area.Bottom())
    mPointerTaken = mRoot.HitTest(x, y, mScreenTransform, &hit);
  mElementUnderCursor = hit;
  UISelectable* candidate = hit != nullptr ? hit->AsSelectable() : nullptr;
  // With the filter on, a general button that is neither blinking nor exempt cannot gain the focus
  // from the pointer, so mouse presses do not reach it.
  if (candidate != nullptr && mButtonFilter && candidate->IsGeneralButton() && !candidate->IsBlinking() &&
      !candidate->IsUnfiltered())
    candidate = nullptr;
  // Passing null is intended: it removes the highlight when the pointer is over nothing
  // selectable.
  SetFocus(candidate);
}

void UIManager::UpdateSensitiveArea(float x, float y) {
  UISensitiveArea* area = nullptr;
  const UIWindowArea& window = UIGetWindowArea();
  if (x >= window.left && x < window.Right() && y >= window.top && y < window.Bottom())
    mRoot.FindSensitiveArea(x, y, mScreenTransform, false, &area);
  if (area != mSensitiveArea) {
    UISensitiveArea* old = mSensitiveArea;
    // Stored before the callbacks run. OnMouseLeave may delete or change the new area, and
    // ForgetElement then clears the member, so the comparison below skips OnMouseEnter.
    mSensitiveArea = area;
    if (old != nullptr) old->OnMouseLeave();
    if (area != nullptr && mSensitiveArea == area) area->OnMouseEnter(x, y);
  } else if (area != nullptr) {
    area->OnMouseMove(x, y);
  }
}

void UIManager::ProcessTextInput() {
  if (!mActive || !mTextInput) return;
  InputManager* input = InputManager::Get();
  KeyboardDevice* keyboard = input != nullptr ? input->GetKeyboard() : nullptr;
  if (keyboard == nullptr) return;
  KeyEvent event;
  while (keyboard->PopEvent(event)) {
    // Looked up for each event, since a handler can change the text target or the focus. Without a
    // target the events are still taken off the queue and do not pile up.
    UISelectable* target = mTextInputElement != nullptr ? mTextInputElement : mFocus;
    if (target == nullptr) continue;
    // Kind 0 carries key codes, reported for down and up; other kinds carry characters, which
    // count on the down half alone.
    if (event.kind == 0) {
      if (event.keyCode == 0) continue;
      if (event.down != 0)
        target->OnKeyDown(event.keyCode);
      else
        target->OnKeyUp(event.keyCode);
    } else if (event.character != 0 && event.down != 0) {
      target->OnChar(event.character);
    }
  }
}

void UIManager::SetTooltipStyle(const BLWString& font, const BLColor& textColor, float /*textSize*/,
                                float charSpacing, float offsetX, float offsetY, const BLWString& backgroundTexture,
                                const BLColor& backgroundColor, float margin, float lineSpacing) {
  mTooltipFont = font;
  mTooltipTextColor = textColor;
  mTooltipCharSpacing = charSpacing;
  mTooltipOffsetX = offsetX;
  mTooltipOffsetY = offsetY;
  mTooltipMargin = margin;
  mTooltipLineSpacing = lineSpacing;
  BitmapManager* bitmaps = BitmapManager::Get();
  if (bitmaps != nullptr) {
    // The background of an earlier style is given back before the new one is created.
    bitmaps->ReleaseBitmap(mTooltipBackground);
    mTooltipBackground = bitmaps->CreateBitmap(backgroundTexture, 1, 2);
    if (mTooltipBackground != nullptr) {
      mTooltipBackground->SetColor(backgroundColor.r, backgroundColor.g, backgroundColor.b);
      mTooltipBackground->SetVisible(false);
    }
  }
  // Kept apart from the colour because the fade multiplies it: alpha 128 is about 0.5, and halfway
  // through the fade the background is drawn at about 0.25.
  mTooltipBackgroundAlpha = static_cast<float>(backgroundColor.a) / 255.0f;
  mTooltipFade = 0.0f;
  mTooltipLaidOutText = BLWString();
}

void UIManager::UpdateTooltip(float x, float y) {
  // No tooltip is drawn until SetTooltipStyle has created the background.
  if (mTooltipBackground == nullptr) return;
  float target = 0.0f;
  const BLStringTable* strings = BLStringTable::GetInstance();
  // Without a string table the identifier itself is shown as the text.
  auto lookup = [strings](const char16_t* id) { return BLWString(strings != nullptr ? strings->Lookup(id) : id); };
  TextManager* texts = TextManager::Get();
  if (!mCursorShown) {
    mTooltipFade = 0.0f;
  } else {
    // The text is looked up anew each frame. Once nothing offers one, the box disappears at once,
    // while the fade value runs down unseen: after 0.2 of a fade time of 0.8 it is still 0.75, and
    // the next tooltip starts from there.
    mTooltipText = BLWString();
    // The focused element's tooltip goes before a text link under the pointer.
    if (ui_tooltips.GetBool() && mFocus != nullptr && !mFocus->GetTooltip().IsEmpty()) {
      mTooltipText = lookup(mFocus->GetTooltip().GetText());
    } else if (texts != nullptr) {
      if (const char16_t* id = texts->FindLink(x, y, 0)) mTooltipText = lookup(id);
    }
    target = mTooltipText.IsEmpty() ? 0.0f : 1.0f;
    mTooltipFade = UIStepTooltipFade(mTooltipFade, target, UIGetFrameTimes().frameTime, ui_tooltipfadetime.GetFloat());
  }
  if (mTooltipFade < 0.001f || texts == nullptr || mTooltipText.IsEmpty()) {
    mTooltipBackground->SetVisible(false);
    return;
  }
  texts->SetFont(mTooltipFont);
  BLColor color = mTooltipTextColor;
  // The colour's own alpha is scaled, so 200 at a fade of 0.5 is drawn as 100. The fade stays
  // between 0 and 1, which keeps the result within a byte.
  color.a = static_cast<std::uint8_t>(std::lround(static_cast<float>(color.a) * mTooltipFade));
  texts->SetColor(color);
  // The font's own line height, whatever height the text drawn before it left set.
  texts->SetTextHeight(1.0f);
  texts->SetCharSpacing(mTooltipCharSpacing);
  texts->SetLineSpacing(mTooltipLineSpacing);
  const float lineHeight = texts->GetTextHeight();
  if (!(mTooltipText == mTooltipLaidOutText)) mTooltipLaidOutText = mTooltipText;
  // Measured after font, height and spacings are set, because the width and the wrapped height
  // come from the text manager's current settings.
  mTooltipBox = UILayoutTooltip(x, y, mTooltipOffsetX, mTooltipOffsetY, mTooltipMargin,
                                texts->GetTextWidth(mTooltipText.GetText()), lineHeight, &UIManagerWrappedTextHeight,
                                const_cast<char16_t*>(mTooltipText.GetText()));
  const float textX = mTooltipBox.x + mTooltipMargin, textY = mTooltipBox.y + mTooltipMargin;
  if (mTooltipBox.wrapped)
    texts->DrawWrappedText(mTooltipText.GetText(), kUITooltipTextOrder, textX, textY,
                           mTooltipBox.width - 2.0f * mTooltipMargin, mTooltipBox.x, mTooltipBox.y, mTooltipBox.width,
                           mTooltipBox.height);
  else
    texts->DrawText(textX, textY, kUITooltipTextOrder, 0.0f, mTooltipBox.x, mTooltipBox.y, mTooltipBox.width,
                    mTooltipBox.height, mTooltipText.GetText());
  mTooltipBackground->SetPosition(mTooltipBox.x, mTooltipBox.y);
  mTooltipBackground->SetDrawSize(mTooltipBox.width, mTooltipBox.height);
  // Background and text use the same fade, so they appear together.
  mTooltipBackground->SetTransparency(2, mTooltipBackgroundAlpha * mTooltipFade);
  mTooltipBackground->SetLayer(kUITooltipBackgroundOrder);
  mTooltipBackground->SetVisible(true);
}
