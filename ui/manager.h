// UIManager: the one object through which the GUI runs. It creates elements by type name, owns
// the root container of every opened window, page and dialog, tracks the focused selectable, the
// element under the mouse, the text-input element and the sensitive area under the mouse, draws
// the tooltip, and runs the GUI's frame step: mouse and keyboard become calls on elements, then
// the element tree is updated and drawn.
//
// Every coordinate is in the GUI's logical screen of 1024 × 768 units; the mouse is mapped back
// from window pixels through the same mapping that draws the GUI's layers into the window
// (eng::GuiScreenMapping). Main thread only.
#pragma once

#include <vector>

#include "baselib/blstring.h"
#include "baselib/color.h"
#include "ui/container.h"
#include "ui/selectable.h"
#include "ui/transform.h"

class ActionContext;
class ScreenBitmap;
class UICursor;
class UIContext;

// Draw orders: lower values are drawn over higher ones.
inline constexpr int kUIFirstOrder = -30000;
inline constexpr int kUITooltipTextOrder = -31000;
inline constexpr int kUITooltipBackgroundOrder = -30999;
inline constexpr int kUIHudFirstOrder = -20000;
inline constexpr float kUITooltipMaxWidth = 450.0f;
inline constexpr float kUIDoubleClickSeconds = 0.3f;

// Navigation actions of the UIContext.
inline constexpr int kUIActionNextControl = 4000;
inline constexpr int kUIActionClickControl = 4001;
inline constexpr int kUIActionPrevControl = 4002;

// The tooltip box for a text: its corner is the cursor plus the offset less the margin (at least
// 0); one line when the text and the margins fit the maximum width, else wrapped into it; moved
// left and up to end inside the logical screen.
struct UITooltipBox {
  float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
  bool wrapped = false;
};
// `wrappedHeight` measures the text wrapped to a width.
UITooltipBox UILayoutTooltip(float cursorX, float cursorY, float offsetX, float offsetY, float margin,
                             float textWidth, float lineHeight, float (*wrappedHeight)(float width, void* user),
                             void* user);
// One frame of the tooltip fade toward the target: step = frame time / max(fade time, 0.01).
float UIStepTooltipFade(float fade, float target, float frameTime, float fadeTime);

// An item of the HUD group, updated after the element tree with orders from -20000.
class UIHudItem {
 public:
  virtual ~UIHudItem() = default;
  virtual int Update(int order) = 0;
  virtual void Show() {}
  virtual void Hide() {}
  bool IsEnabled() const { return mEnabled; }
  void SetEnabled(bool enabled) { mEnabled = enabled; }

 private:
  bool mEnabled = true;
};

class UIHudGroup {
 public:
  static UIHudGroup* Get();
  void Add(UIHudItem* item);
  void Remove(UIHudItem* item);
  void Clear() { mItems.clear(); }
  void Update();
  void ShowAll();
  void HideAll();
  bool IsShown() const { return mShown; }

 private:
  friend bool UIManagerInitialize();
  friend void ShutdownUI();
  std::vector<UIHudItem*> mItems;
  bool mShown = false;
};

class UIManager {
 public:
  UIManager();
  ~UIManager();
  UIManager(const UIManager&) = delete;
  UIManager& operator=(const UIManager&) = delete;

  static UIManager* Get();
  // Creates the dispatcher, registers the element types, creates the UIContext, the manager and
  // the HUD group, each when missing; true.
  static bool Initialize();

  void Activate();
  // Closes the opened elements and makes `context` (the remembered one when null) active.
  void Deactivate(ActionContext* context = nullptr);
  bool IsActive() const { return mActive; }

  // A new element of the registered type name, or null (logged unless quiet).
  UIElement* CreateElement(const char* typeName, bool quiet = false);
  // Clears every pointer of the manager to the element and deletes it; during the frame step
  // the deletion waits for the step's end.
  void DeleteElement(UIBase* element);
  bool IsDeletionPending(const UIBase* element) const;

  void AddRootElement(UIElement* element);
  void RemoveRootElement(UIElement* element);
  UIContainer& GetRoot() { return mRoot; }

  void SetFocus(UISelectable* selectable);
  void ClearFocus();
  void RefreshHover();
  void NotifySelection(UISelectable* pressed);
  void EnableButtonFilter() { mButtonFilter = true; }
  void DisableButtonFilter() { mButtonFilter = false; }
  bool IsButtonFilterOn() const { return mButtonFilter; }
  void BeginTextInput(UISelectable* selectable);
  void EndTextInput(UISelectable* selectable);
  bool IsTextInputOn() const { return mTextInput; }
  UISelectable* GetFocus() const { return mFocus; }
  UIElement* GetElementUnderCursor() const { return mElementUnderCursor; }
  // Whether the GUI has the pointer: an element is under it, or a modal dialog takes the point
  // although none of its elements lies there. What the GUI has does not reach the world.
  bool HasPointer() const { return mElementUnderCursor != nullptr || mPointerTaken; }
  UISensitiveArea* GetSensitiveArea() const { return mSensitiveArea; }
  UISelectable* GetTextInputElement() const { return mTextInputElement; }
  // The cursor's visibility (shown while the root has children).
  bool IsCursorShown() const { return mCursorShown; }
  // --- text edit and cursors ---: the cursor made on activation (null while inactive).
  UICursor* GetCursor() const { return mCursor; }

  // Offers the event to the open elements, top first, until one consumes it.
  bool SendEvent(const UIEvent& event);
  void OnAction(int actionId, float value);
  void RegisterNavigationActions();
  void FocusNext();
  void FocusPrevious();

  void ResetAnimations() { mRoot.ResetAnimation(); }
  void SetTooltipStyle(const BLWString& font, const BLColor& textColor, float textSize, float charSpacing,
                       float offsetX, float offsetY, const BLWString& backgroundTexture, const BLColor& backgroundColor,
                       float margin, float lineSpacing);
  void ResetTooltipFade() { mTooltipFade = 0.0f; }
  float GetTooltipFade() const { return mTooltipFade; }

  // The window's size in pixels (0: the r_xres and r_yres console variables).
  void SetWindowSize(int width, int height) {
    mWindowWidth = width;
    mWindowHeight = height;
  }
  void GetWindowSize(float& width, float& height) const;
  // A window pixel in logical units.
  void WindowToVirtual(float px, float py, float& x, float& y) const;
  // The transform the root draws and hit tests its windows in.
  const UITransform& GetScreenTransform() const { return mScreenTransform; }
  // A logical point in window pixels (the inverse).
  void VirtualToWindow(float x, float y, float& px, float& py) const;
  // The mouse in logical units; (0, 0) without a mouse.
  void GetMousePosition(float& x, float& y) const;
  // The GUI's coordinates are logical already: these keep the layout's numbers.
  static float ScreenToVirtualX(float x, int = 0) { return x; }
  static float ScreenToVirtualY(float y, int = 0) { return y; }
  static float VirtualToScreenX(float x, int = 0) { return x; }
  static float VirtualToScreenY(float y, int = 0) { return y; }

  // The frame step (only while active).
  void Update();
  // Whether the frame's drawing is skipped: the window is full screen and lacks the keyboard
  // focus. Tests replace the question.
  static void SetDrawSkipQuery(bool (*query)());

  // Parts of the frame step.
  void ProcessMouse();
  void ProcessTextInput();
  void UpdateHover(float x, float y);
  void UpdateSensitiveArea(float x, float y);
  void UpdateTooltip(float x, float y);

 private:
  void ShowCursorByRoot();
  void FocusStep(bool next);
  void FlushDeletions();
  void ForgetElement(const UIBase* element);

  bool mActive = false;
  ActionContext* mPreviousContext = nullptr;
  UITransform mScreenTransform;
  UIContainer mRoot;
  UISensitiveArea* mSensitiveArea = nullptr;
  UISelectable* mFocus = nullptr;
  bool mCursorShown = false;
  UICursor* mCursor = nullptr;
  int mLastMouseX = -1, mLastMouseY = -1;
  double mLastClickTime = -1e9;
  bool mLeftDown = false, mMiddleDown = false, mRightDown = false;
  bool mTextInput = false;
  UISelectable* mTextInputElement = nullptr;
  UIElement* mElementUnderCursor = nullptr;
  bool mPointerTaken = false;
  bool mButtonFilter = false;
  int mMouseNavigation = 1;
  BLWString mTooltipFont;
  float mTooltipCharSpacing = 0.0f, mTooltipLineSpacing = 0.0f;
  BLColor mTooltipTextColor{255, 255, 255, 255};
  float mTooltipOffsetX = 0.0f, mTooltipOffsetY = 0.0f;
  ScreenBitmap* mTooltipBackground = nullptr;
  float mTooltipBackgroundAlpha = 0.0f;
  float mTooltipFade = 0.0f;
  float mTooltipMargin = 0.0f;
  BLWString mTooltipText;
  BLWString mTooltipLaidOutText;
  UITooltipBox mTooltipBox;
  int mWindowWidth = 0, mWindowHeight = 0;
  int mUpdating = 0;
  std::vector<UIBase*> mPendingDeletions;
};

// Deletes through the UI manager (plain delete without one).
void UIDeleteElement(UIBase* element);
bool UIIsElementDeletionPending(const UIBase* element);

// The GUI step of the frame chain: UIManager::Update, then the HUD group; always true.
bool UpdateUI();
// Deletes the UI manager, the HUD group, the UIContext and the dispatcher, each when it exists.
void ShutdownUI();
UIContext* GetUIContext();

// Registers an element type by name in the factory registry; the factory names each element it
// makes with the type name. The factory object lives until program exit.
template <class T>
class UIElementFactory final : public BLFactory {
 public:
  explicit UIElementFactory(const char* name) : BLFactory(name) {}
  BLNamedObject* Create() override {
    T* element = new T();
    element->SetName(GetName());
    return element;
  }
};
void UIRegisterElementFactory(BLFactory* factory);
