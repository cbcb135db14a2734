/*
 * Keeps an ordered list of child elements, index 0 on top, and passes updates, drawing, hit tests,
 * searches and events down it. Update and HandleEvent walk copies of the list, since a child may
 * change it meanwhile. Draw, HitTest and FindSensitiveArea take the children's space from
 * ChildTransform, so what is seen and what is hit agree. Windows add an owned controller. Dialogs
 * and pages tie their children to being open: LoadLayout builds them before the element opens, and
 * Clear deletes them after the closing event.
 */
#include "ui/container.h"

#include <strings.h>

#include <algorithm>

#include "ui/manager.h"

// ---------------------------------------------------------------------------------------------
// UIContainer

UIContainer::~UIContainer() { RemoveAllChildren(); }

void UIContainer::AddChild(UIElement* element) {
  if (element == nullptr) return;
  // Drops an earlier entry in this list, so adding a child again moves it instead of listing it
  // twice; a duplicate would reach UIDeleteElement twice in RemoveAllChildren.
  DetachChild(element);
  // Appended and turned to the front (an insert at the front trips GCC 12's optimiser warning
  // about std::vector's inlined copy).
  mChildren.push_back(element);
  // With A and B present and N appended, [A, B, N] becomes [N, A, B].
  std::rotate(mChildren.begin(), mChildren.end() - 1, mChildren.end());
  element->SetParent(this);
}

void UIContainer::AddChildBack(UIElement* element) {
  if (element == nullptr) return;
  DetachChild(element);
  mChildren.push_back(element);
  element->SetParent(this);
}

void UIContainer::DetachChild(UIElement* element) {
  const auto it = std::find(mChildren.begin(), mChildren.end(), element);
  if (it == mChildren.end()) return;
  mChildren.erase(it);
  element->SetParent(nullptr);
}

bool UIContainer::BringChildToFront(UIElement* element) {
  const auto it = std::find(mChildren.begin(), mChildren.end(), element);
  if (it == mChildren.end()) return false;
  // Only the entries up to the element shift: for C, [A, B, C, D] becomes [C, A, B, D]. The parent
  // stays the same, so SetParent is not called.
  std::rotate(mChildren.begin(), it, it + 1);
  return true;
}

void UIContainer::MoveChildBefore(UIElement* element, UIElement* reference) {
  if (element == reference) return;
  auto it = std::find(mChildren.begin(), mChildren.end(), element);
  // Both must be children before anything is erased; otherwise the list stays untouched.
  if (it == mChildren.end() || std::find(mChildren.begin(), mChildren.end(), reference) == mChildren.end()) return;
  mChildren.erase(it);
  // Looked up again after the erase, which shifts later entries, and kept as an index because
  // push_back may reallocate. Moving A before D in [A, B, C, D]: the erase leaves [B, C, D], the
  // index is 2, and the result is [B, C, A, D].
  const auto at = std::find(mChildren.begin(), mChildren.end(), reference) - mChildren.begin();
  mChildren.push_back(element);
  std::rotate(mChildren.begin() + at, mChildren.end() - 1, mChildren.end());
}

void UIContainer::MoveChildAfter(UIElement* element, UIElement* reference) {
  if (element == reference) return;
  auto it = std::find(mChildren.begin(), mChildren.end(), element);
  if (it == mChildren.end() || std::find(mChildren.begin(), mChildren.end(), reference) == mChildren.end()) return;
  mChildren.erase(it);
  // One past the reference. When the reference is last, this equals the position of the appended
  // element and the rotate changes nothing.
  const auto at = std::find(mChildren.begin(), mChildren.end(), reference) - mChildren.begin() + 1;
  mChildren.push_back(element);
  std::rotate(mChildren.begin() + at, mChildren.end() - 1, mChildren.end());
}

// Searches all depths by pointer comparison; the container does not count as containing itself.
bool UIContainer::ContainsElement(const UIElement* element) const {
  if (element == nullptr) return false;
  for (UIElement* child : mChildren) {
    if (child == element) return true;
    if (UIContainer* container = child->AsContainer(); container != nullptr && container->ContainsElement(element))
      return true;
  }
  return false;
}

UIPage* UIContainer::GetFirstPage() const {
  for (UIElement* child : mChildren)
    if (UIPage* page = child->AsPage()) return page;
  return nullptr;
}

void UIContainer::ReplacePages() {
  // A copy, because a page that closes itself in OnReplaced may alter mChildren during the walk.
  const std::vector<UIElement*> children = mChildren;
  for (UIElement* child : children)
    if (UIPage* page = child->AsPage()) page->OnReplaced();
}

void UIContainer::AddDefine(UIBase* define) {
  if (define != nullptr) mDefines.push_back(define);
}

void UIContainer::RemoveAllChildren() {
  std::vector<UIElement*> children;
  // The list is emptied before any child is touched, so code run by SetParent or the deletion
  // finds no children here and cannot disturb the loop.
  children.swap(mChildren);
  for (UIElement* child : children) {
    child->SetParent(nullptr);
    UIDeleteElement(child);
  }
  std::vector<UIBase*> defines;
  defines.swap(mDefines);
  for (UIBase* define : defines) UIDeleteElement(define);
}

void UIContainer::Clear() { RemoveAllChildren(); }

void UIContainer::Update() {
  UIElement::Update();
  // A snapshot: a child that opens or closes windows during its update does not disturb the
  // walk, and one deleted meanwhile is deleted only after the frame step.
  std::vector<UIElement*> list;
  // Takes the buffer kept from the last frame to save an allocation. Since it is held in a local,
  // a nested Update of this container works on its own list.
  list.swap(mUpdateList);
  list.assign(mChildren.begin(), mChildren.end());
  for (UIElement* child : list)
    if (!UIIsElementDeletionPending(child)) child->Update();
  list.clear();
  // Hands the buffer back for the next frame, unless a nested call has already left one at least
  // as large.
  if (mUpdateList.capacity() < list.capacity()) mUpdateList.swap(list);
}

UIElement* UIContainer::FindElement(const char* id) {
  if (UIElement* self = UIElement::FindElement(id)) return self;
  for (UIElement* child : mChildren)
    if (UIElement* found = child->FindElement(id)) return found;
  return nullptr;
}

// Own defines come first, ignoring case, then child style sheets, then the base class search.
// Sheets are asked with searchParents false so that their search does not climb back into this
// container.
UIDefine* UIContainer::FindDefine(const char* name, bool searchParents) {
  if (name != nullptr)
    for (UIBase* define : mDefines)
      if (strcasecmp(define->GetId().GetText(), name) == 0 && define->AsDefine() != nullptr) return define->AsDefine();
  for (UIElement* child : mChildren)
    if (child->AsStyleSheet() != nullptr)
      if (UIDefine* found = child->FindDefine(name, false)) return found;
  return UIElement::FindDefine(name, searchParents);
}

void UIContainer::Relayout() {
  for (UIElement* child : mChildren)
    if (!child->IsSleeping()) child->AdjustToParent();
}

void UIContainer::ResetAnimation() {
  for (UIElement* child : mChildren) child->ResetAnimation();
}

void UIContainer::OnOpen() {
  for (UIElement* child : mChildren) child->OnOpen();
}

void UIContainer::OnClose() {
  for (UIElement* child : mChildren) child->OnClose();
}

// A return of 1 ends the walk at once. Otherwise best and result carry the candidate from child to
// child, so a return of 0 may still leave a result set.
int UIContainer::FindNextTabStop(int current, int& best, UISelectable*& result) {
  for (UIElement* child : mChildren)
    if (!child->IsSleeping() && child->FindNextTabStop(current, best, result) == 1) return 1;
  return 0;
}

int UIContainer::FindPrevTabStop(int current, int& best, UISelectable*& result) {
  for (UIElement* child : mChildren)
    if (!child->IsSleeping() && child->FindPrevTabStop(current, best, result) == 1) return 1;
  return 0;
}

// The offset moves the children while left and top move the opposite way, leaving their sum
// unchanged: offset 100, left 0 and a child offset of 10 give 110 and -10, still 100.
UITransform UIContainer::ChildTransform(const UITransform& parent) const {
  UITransform combined = GetTransform();
  combined.Combine(parent);
  combined.mOffsetX += mChildOffsetX;
  combined.mOffsetY += mChildOffsetY;
  combined.mLeft -= mChildOffsetX;
  combined.mTop -= mChildOffsetY;
  return combined;
}

int UIContainer::Draw(const UITransform& parent, int order) {
  if (IsSleeping()) return order;
  UITransform combined = GetTransform();
  combined.Combine(parent);
  if (combined.IsEmpty()) {
    // Runs once per disappearance: OnHidden clears mDrawn, and only a later non-empty draw sets it
    // again. The flag starts true, so a container that is empty at its first draw is also told.
    if (mDrawn) OnHidden();
    return order;
  }
  mDrawn = true;
  const UITransform children = ChildTransform(parent);
  for (UIElement* child : mChildren)
    if (!child->IsSleeping()) order = child->Draw(children, order);
  return order;
}

void UIContainer::OnHidden() {
  for (UIElement* child : mChildren) child->OnHidden();
  mDrawn = false;
}

// A point outside the container never reaches the children, even those that extend beyond it. With
// a null result the rectangle alone decides; otherwise only a child can be hit, so empty space
// lets the search go on to siblings below.
bool UIContainer::HitTest(float x, float y, const UITransform& parent, UIElement** result) {
  UITransform combined = GetTransform();
  combined.Combine(parent);
  if (!combined.Contains(x, y)) return false;
  if (result == nullptr) return true;
  const UITransform children = ChildTransform(parent);
  for (UIElement* child : mChildren)
    if (!child->IsSleeping() && child->HitTest(x, y, children, result)) return true;
  return false;
}

bool UIContainer::FindSensitiveArea(float x, float y, const UITransform& parent, bool blocked,
                                    UISensitiveArea** result) {
  UITransform combined = GetTransform();
  combined.Combine(parent);
  if (!combined.Contains(x, y)) return false;
  const UITransform children = ChildTransform(parent);
  // A child that answers true without an area covers the point: the children below are then asked
  // with blocked set, and the caller learns of the cover through the return value.
  bool covered = false;
  for (UIElement* child : mChildren) {
    if (child->IsSleeping()) continue;
    UISensitiveArea* area = nullptr;
    if (!child->FindSensitiveArea(x, y, children, blocked || covered, &area)) continue;
    if (area != nullptr) {
      if (result != nullptr) *result = area;
      return true;
    }
    covered = true;
  }
  return covered;
}

bool UIContainer::HandleEvent(const UIEvent& event) {
  const std::vector<UIElement*> children = mChildren;
  for (UIElement* child : children)
    if (!UIIsElementDeletionPending(child) && child->HandleEvent(event)) return true;
  return false;
}

void UIContainer::GetContentBounds(float& x, float& y, float& width, float& height) {
  // Without children these bounds stay inverted: the sizes clamp to 0, but x and y come out as
  // 1e8, so check the child count before using them. Children at 10 (width 50) and 40 (width 100)
  // give x 10 and width 130. Sleeping children count too.
  float minX = 1e8f, minY = 1e8f, maxX = -1e8f, maxY = -1e8f;
  for (UIElement* child : mChildren) {
    const UITransform& t = child->GetTransform();
    minX = std::min(minX, t.mAnchorX + t.mLeft);
    minY = std::min(minY, t.mAnchorY + t.mTop);
    maxX = std::max(maxX, t.mAnchorX + t.mLeft + t.mWidth);
    maxY = std::max(maxY, t.mAnchorY + t.mTop + t.mHeight);
  }
  x = minX;
  y = minY;
  width = std::max(0.0f, maxX - minX);
  height = std::max(0.0f, maxY - minY);
}

// ---------------------------------------------------------------------------------------------
// UIWindow

UIWindow::~UIWindow() { delete mController; }

void UIWindow::SetAttachment(UIWindowController* controller) {
  // Setting the current controller again must not delete it; null just removes it.
  if (controller == mController) return;
  delete mController;
  mController = controller;
}

void UIWindow::OnWindowCommand(int code) {
  if (code == 2) Close();
}

void UIWindow::Update() {
  if (mController != nullptr) mController->Update();
  UIContainer::Update();
}

bool UIWindow::HitTest(float x, float y, const UITransform& parent, UIElement** result) {
  // The whole window then counts as missed, so elements below can be hit. Only hit testing is
  // affected here; HandleEvent and FindSensitiveArea do not ask the controller.
  if (mController != nullptr && mController->BlocksInput()) return false;
  return UIContainer::HitTest(x, y, parent, result);
}

// ---------------------------------------------------------------------------------------------
// UIDialog and UIPage

namespace {

// A dialog's or page's own event through the UI manager.
void UIContainerSendScreenEvent(int code, UIElement* sender) {
  UIManager* manager = UIManager::Get();
  if (manager == nullptr) return;
  UIEvent event;
  event.code = code;
  event.sender = sender;
  manager->SendEvent(event);
}

}  // namespace

bool UIDialog::OpenDialog(UIElement* parent) {
  // A failed load returns before opening, so no event is sent and the focus stays.
  if (!LoadLayout()) return false;
  UIElement::Open(parent);
  UIContainerSendScreenEvent(kUIEventDialogOpened, this);
  if (UIManager* manager = UIManager::Get()) manager->ClearFocus();
  return true;
}

void UIDialog::Close() {
  UIElement::Close();
  // Sent before Clear, so handlers run by SendEvent can still find the children.
  UIContainerSendScreenEvent(kUIEventDialogClosed, this);
  Clear();
}

void UIPage::Open(UIElement* parent) {
  if (!LoadLayout()) return;
  UIElement::Open(parent);
  if (UIManager* manager = UIManager::Get()) manager->ClearFocus();
}

void UIPage::Close() {
  UIElement::Close();
  UIContainerSendScreenEvent(kUIEventPageClosed, this);
  Clear();
}

void UIPage::OnReplaced() {
  // With a controller the page is not closed here; what happens next is left to OnPageState.
  if (GetAttachment() != nullptr)
    GetAttachment()->OnPageState(2);
  else
    Close();
}

void UIPage::OnShown() {
  if (GetAttachment() != nullptr) GetAttachment()->OnPageState(1);
}
