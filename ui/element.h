// UIBase, the root of every object a GUI layout creates, and UIElement, everything an on-screen
// element has: a parent, a transform, visibility and picking flags, alignment inside the parent
// and four timed animations (a horizontal slide, a width change, a height change, a fade).
//
// Coordinates are the GUI's logical 1024 × 768 units. Elements are deleted only through
// UIManager::DeleteElement, which clears the manager's pointers to them.
#pragma once

#include "baselib/blstring.h"
#include "baselib/color.h"
#include "baselib/factory.h"
#include "ui/event.h"
#include "ui/load_context.h"
#include "ui/transform.h"

class UIContainer;
class UIDefine;
class UIGeneralButton;
class UIPage;
class UISelectable;
class UISensitiveArea;
class UIStyleSheet;
class UITextEdit;
class UIToggleButton;
class UIWindow;

class BLXmlElement;

class UIBase : public BLNamedObject {
 public:
  UIBase() = default;
  ~UIBase() override = default;
  UIBase(const UIBase&) = delete;
  UIBase& operator=(const UIBase&) = delete;

  const BLString& GetId() const { return mId; }
  void SetId(const BLString& id) { mId = id; }
  // The registered type name the factory gave ("UIButton"); the class's own name without one.
  const char* GetTypeNameOrClass() const { return GetName().IsEmpty() ? GetTypeName() : GetName().GetText(); }

  virtual bool HandleAction(const UIEvent& event);
  // Layout attributes inside the context of accepted sub-tags (empty: the element's own tag);
  // "id" and "call" (the named defines' pairs, in order) here; anything unknown logs
  // "?Unknown attribute ..." with the context and is false.
  virtual bool ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value);

  // Layout reading (ui/layout.cpp). Load: LoadFromXml, SetDefaults, PostLoad; false as soon as
  // one fails.
  bool Load(const BLXmlElement* element);
  // The required "id", then ProcessElement with an empty context.
  virtual bool LoadFromXml(const BLXmlElement* element);
  // ProcessAttributes, then ProcessSubElements.
  virtual bool ProcessElement(UILoadContext& context, const BLXmlElement* element);
  // Every attribute in document order; stops at the first false.
  virtual bool ProcessAttributes(UILoadContext& context, const BLXmlElement* element);
  // Every child element in document order; stops at the first false.
  virtual bool ProcessSubElements(UILoadContext& context, const BLXmlElement* element);
  // The child's tag on the context, IsValidNode, ProcessElement, the tag off again.
  virtual bool ProcessSubElement(UILoadContext& context, const BLXmlElement* child);
  // Whether the innermost tag of the context is a sub-tag this object reads as attribute
  // context; here none is: logs "?Invalid node ..." with the outer tags and answers false.
  virtual bool IsValidNode(const UILoadContext& context);
  virtual bool PostLoad() { return true; }
  virtual const char* GetTypeName() const { return "UIBase"; }
  virtual bool IsElement() const { return false; }
  virtual UIElement* AsElement() { return nullptr; }
  virtual UISelectable* AsSelectable() { return nullptr; }
  virtual UISensitiveArea* AsSensitiveArea() { return nullptr; }
  virtual UIPage* AsPage() { return nullptr; }
  virtual UIDefine* AsDefine() { return nullptr; }
  virtual UIStyleSheet* AsStyleSheet() { return nullptr; }
  virtual UIGeneralButton* AsGeneralButton() { return nullptr; }
  virtual UIToggleButton* AsToggleButton() { return nullptr; }
  virtual UITextEdit* AsTextEdit() { return nullptr; }
  virtual UIWindow* AsWindow() { return nullptr; }
  virtual UIContainer* AsContainer() { return nullptr; }
  bool IsSelectable() { return AsSelectable() != nullptr; }
  bool IsSensitiveArea() { return AsSensitiveArea() != nullptr; }
  bool IsPage() { return AsPage() != nullptr; }
  bool IsWindow() { return AsWindow() != nullptr; }
  bool IsContainer() { return AsContainer() != nullptr; }
  bool IsGeneralButton() { return AsGeneralButton() != nullptr; }
  bool IsTextEdit() { return AsTextEdit() != nullptr; }

  virtual bool SetDefaults() { return true; }
  virtual void Update() {}
  // Empties the id; containers delete their children.
  virtual void Clear() { mId = BLString(); }
  virtual UIElement* FindElement(const char* /*id*/) { return nullptr; }
  virtual UIDefine* FindDefine(const char* /*name*/, bool /*searchParents*/) { return nullptr; }
  // Event listener: true consumes the event.
  virtual bool HandleEvent(const UIEvent& /*event*/) { return false; }

 private:
  BLString mId;
};

class UIElement : public UIBase {
 public:
  UIElement() = default;
  ~UIElement() override = default;

  bool ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value) override;
  const char* GetTypeName() const override { return "UIElement"; }
  bool IsElement() const override { return true; }
  UIElement* AsElement() override { return this; }

  // Unset sizes become 3024 × 2768; with adjust to parent, AdjustToParent.
  bool SetDefaults() override;
  // The animations, by the frame time.
  void Update() override;
  UIElement* FindElement(const char* id) override;
  UIDefine* FindDefine(const char* name, bool searchParents) override;
  virtual void Relayout() {}
  virtual void ResetState() {}
  virtual void ResetAnimation() {}
  virtual void SetParent(UIElement* parent) { mParent = parent; }
  // Keyboard navigation (selectables and containers): 0 here.
  virtual int FindNextTabStop(int current, int& best, UISelectable*& result);
  virtual int FindPrevTabStop(int current, int& best, UISelectable*& result);
  // Draws with the orders from `order` on and returns the next free order.
  virtual int Draw(const UITransform& parent, int order) = 0;
  // Called when an element that was drawn stops being drawn, and by Sleep.
  virtual void OnHidden() {}
  // The topmost element under the point (x, y logical units); with `result` null, only whether
  // the point is inside.
  virtual bool HitTest(float x, float y, const UITransform& parent, UIElement** result);
  virtual bool FindSensitiveArea(float x, float y, const UITransform& parent, bool blocked,
                                 UISensitiveArea** result);
  // On top of the parent's children, or of the UI manager's root without a parent.
  virtual void Open(UIElement* parent);
  virtual void Close();
  virtual void OnOpen() {}
  virtual void OnClose() {}
  virtual void Sleep();
  virtual void WakeUp();
  // Wakes the element or puts it to sleep, only when it is not so already (each change runs the
  // element's own Sleep or WakeUp).
  void SetAwake(bool awake) {
    if (awake && mSleeping) WakeUp();
    if (!awake && !mSleeping) Sleep();
  }
  virtual void AdjustToParent();
  virtual bool ShowsMouseHint() { return false; }

  UIElement* GetParent() const { return mParent; }
  UITransform& GetTransform() { return mTransform; }
  // The window edges the element keeps to on a window of another shape than the logical
  // screen's (UIScreenEdge on each axis): a HUD window placed at a screen edge sits at the
  // window's edge, not at the edge of the pillarboxed logical screen.
  void SetScreenEdges(int horizontal, int vertical) {
    mTransform.mScreenEdgeX = horizontal;
    mTransform.mScreenEdgeY = vertical;
  }
  const UITransform& GetTransform() const { return mTransform; }
  void GetAbsoluteTransform(UITransform& out) const;
  void GetAbsolutePosition(float& x, float& y) const;
  // No parent, or a parent whose absolute transform is anchored at (0, 0) and 1024 × 768.
  bool HasScreenParent() const;

  void SetLeft(float x, float offsetX);
  void SetTop(float y, float offsetY);
  void SetWidth(float width);
  void SetHeight(float height);
  void SetSize(float width, float height);
  void SetX(float x, bool fromParentOffset, bool offsetOnly);
  void SetY(float y, bool fromParentOffset, bool offsetOnly);
  void SetPosition(float x, float y);
  void SetRect(float left, float top, float width, float height);
  void SetRotation(float degrees) { mTransform.SetRotation(degrees); }
  void SetColor(const BLColor& color) { mTransform.mColor = color; }
  const BLColor& GetColor() const { return mTransform.mColor; }
  float GetWidth() const { return mTransform.mWidth; }
  float GetHeight() const { return mTransform.mHeight; }
  // Centred on the logical screen.
  void CenterOnScreen();
  bool BringToFront();

  bool IsSleeping() const { return mSleeping; }
  bool IsPickable() const { return mPickable; }
  void SetPickable(bool pickable) { mPickable = pickable; }
  void SetAdjustToParent(bool adjust) { mAdjustToParent = adjust; }
  void SetAlignment(int horizontal, int vertical) {
    mAlignH = horizontal;
    mAlignV = vertical;
  }
  int GetAlignH() const { return mAlignH; }
  int GetAlignV() const { return mAlignV; }
  const BLString& GetPickMaskName() const { return mPickMaskName; }

  // Animations: durations and delays in milliseconds.
  void StartSlide(float from, float to, float duration, float delay);
  void StartWidthChange(float from, float to, float duration, float delay, bool keepOffset);
  void StartHeightChange(float from, float to, float duration, float delay, bool keepOffset);
  void StartFade(float from, float to, float duration, float delay);
  bool IsSliding() const { return mSlide.active; }
  bool IsFading() const { return mFade.active; }
  bool IsResizing() const { return mWidthChange.active || mHeightChange.active; }

 protected:
  // Whether the point lies in the element combined with the parent transform.
  bool PointInside(float x, float y, const UITransform& parent) const;

 private:
  struct Slide {
    bool active = false;
    float from = 0, to = 0, duration = 0, delay = 0, distance = 0;
  };
  struct SizeChange {
    bool active = false;
    float savedOffset = 0, from = 0, to = 0, duration = 0, delay = 0;
    bool keepOffset = true;
    float distance = 0;
  };
  struct Fade {
    bool active = false;
    float from = 0, to = 0, delay = 0, duration = 0, distance = 0, alpha = 1;
  };
  struct PickMask {
    const unsigned char* data = nullptr;
    float left = 0, top = 0, width = 0, height = 0;
  };
  void UpdateSizeChange(SizeChange& change, float dt, float& offset, float& size);
  void SetAxis(bool horizontal, float value, bool fromParentOffset, bool offsetOnly);

  UIElement* mParent = nullptr;
  UITransform mTransform;
  bool mSleeping = false;
  bool mPickable = true;
  bool mAdjustToParent = false;
  int mAlignH = kAlignFitDefault;
  int mAlignV = kAlignFitDefault;
  PickMask mPickMask;
  BLString mPickMaskName;
  Slide mSlide;
  SizeChange mHeightChange;
  SizeChange mWidthChange;
  Fade mFade;

  static constexpr int kAlignFitDefault = 3;
};
