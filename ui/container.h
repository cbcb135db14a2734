// UIContainer holds, orders, updates, draws, hit-tests and clips its children; UIWindow is a
// container that may carry a controller; UIDialog and UIPage are windows loaded from their own
// layout files, the bases of every screen. In every container the first child is on top: drawn
// over the others, hit and offered events first.
#pragma once

#include <vector>

#include "ui/element.h"

class UIContainer : public UIElement {
 public:
  UIContainer() = default;
  // Deletes the children and defines.
  ~UIContainer() override;

  const char* GetTypeName() const override { return "UIContainer"; }
  UIContainer* AsContainer() override { return this; }
  void Update() override;
  // Deletes every child and define through UIManager::DeleteElement.
  void Clear() override;
  UIElement* FindElement(const char* id) override;
  UIDefine* FindDefine(const char* name, bool searchParents) override;
  void Relayout() override;
  void ResetAnimation() override;
  int FindNextTabStop(int current, int& best, UISelectable*& result) override;
  int FindPrevTabStop(int current, int& best, UISelectable*& result) override;
  int Draw(const UITransform& parent, int order) override;
  void OnHidden() override;
  bool HitTest(float x, float y, const UITransform& parent, UIElement** result) override;
  bool FindSensitiveArea(float x, float y, const UITransform& parent, bool blocked,
                         UISensitiveArea** result) override;
  void OnOpen() override;
  void OnClose() override;
  bool HandleEvent(const UIEvent& event) override;
  // Child tags of a layout: "if" with its "platform", an element type "UI" + tag created
  // through the registry (defines, style sheets, elements); a child that fails is dropped.
  bool ProcessSubElement(UILoadContext& context, const BLXmlElement* child) override;
  // A style sheet of that file among the children of this container or of an ancestor.
  UIStyleSheet* FindStyleSheet(const BLString& file);
  // Union of the children's rectangles (anchor + left/top, size); sizes at least 0.
  virtual void GetContentBounds(float& x, float& y, float& width, float& height);

  // On top (first).
  void AddChild(UIElement* element);
  // At the bottom (last): the layout loader keeps the file's order, first on top.
  void AddChildBack(UIElement* element);
  // Removed without deletion; nothing when it is not a child.
  void DetachChild(UIElement* element);
  bool BringChildToFront(UIElement* element);
  void MoveChildBefore(UIElement* element, UIElement* reference);
  void MoveChildAfter(UIElement* element, UIElement* reference);
  bool ContainsElement(const UIElement* element) const;
  UIElement* GetFirstChild() const { return mChildren.empty() ? nullptr : mChildren.front(); }
  UIPage* GetFirstPage() const;
  void ReplacePages();
  int GetChildCount() const { return static_cast<int>(mChildren.size()); }
  UIElement* GetChild(int index) const { return mChildren[static_cast<std::size_t>(index)]; }
  // Defines belong to the container (the layout loader adds them).
  void AddDefine(UIBase* define);
  void SetChildOffset(float x, float y) {
    mChildOffsetX = x;
    mChildOffsetY = y;
  }
  bool WasDrawn() const { return mDrawn; }
  // The combined transform translated by the child offset: what the children are drawn and hit
  // tested in.
  UITransform ChildTransform(const UITransform& parent) const;

 protected:
  void RemoveAllChildren();

 private:
  std::vector<UIElement*> mChildren;
  std::vector<UIBase*> mDefines;
  float mChildOffsetX = 0.0f, mChildOffsetY = 0.0f;
  bool mDrawn = true;
  std::vector<UIElement*> mUpdateList;
};

// An object a window may carry: updated before the window, told page states, able to block
// input. The window owns it.
class UIWindowController {
 public:
  virtual ~UIWindowController() = default;
  virtual void Update() {}
  // 1 shown, 2 replaced.
  virtual void OnPageState(int /*code*/) {}
  virtual bool BlocksInput() { return false; }
};

class UIWindow : public UIContainer {
 public:
  UIWindow() = default;
  ~UIWindow() override;
  const char* GetTypeName() const override { return "UIWindow"; }
  UIWindow* AsWindow() override { return this; }
  void Update() override;
  bool HitTest(float x, float y, const UITransform& parent, UIElement** result) override;
  // Deletes the previous controller.
  void SetAttachment(UIWindowController* controller);
  UIWindowController* GetAttachment() const { return mController; }
  // 2 closes the window.
  virtual void OnWindowCommand(int code);

 private:
  UIWindowController* mController = nullptr;
};

class UIDialog : public UIWindow {
 public:
  const char* GetTypeName() const override { return "UIDialog"; }
  // Builds the children from a layout file with the root "dialog" (version 1); on failure the
  // dialog is left empty and the answer is false.
  bool LoadFromFile(const char* fileName);
  // Requires "version" on the root.
  bool LoadFromXml(const BLXmlElement* element) override;
  // "version" (1) at depth 0.
  bool ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value) override;
  // LoadLayout; on success the dialog opens, event 5 is sent and the focus cleared.
  virtual bool OpenDialog(UIElement* parent);
  void Open(UIElement* parent) override { OpenDialog(parent); }
  // Closes, sends event 6 and deletes the children (rebuilt by the next Open).
  void Close() override;
  // Each screen builds its children here (from its layout file) and binds them by id.
  virtual bool LoadLayout() = 0;
};

class UIPage : public UIWindow {
 public:
  const char* GetTypeName() const override { return "UIPage"; }
  // As UIDialog::LoadFromFile with the root "page".
  bool LoadFromFile(const char* fileName);
  bool LoadFromXml(const BLXmlElement* element) override;
  bool ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value) override;
  UIPage* AsPage() override { return this; }
  // LoadLayout; on success the page opens and the focus is cleared (no event).
  void Open(UIElement* parent) override;
  // Closes, sends event 14 and deletes the children.
  void Close() override;
  virtual bool LoadLayout() = 0;
  // With a controller: page state 2; without: Close.
  virtual void OnReplaced();
  // With a controller: page state 1.
  virtual void OnShown();
};
