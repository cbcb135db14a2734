/*
 * Makes a dialog modal by changing what the container searches report: each runs the normal search
 * over the dialog's content, then claims the result whether or not something was found. It also
 * owns one background bitmap, loaded from an attribute, placed behind the content by Draw and
 * released on reload, Clear or destruction.
 */
#include "ui/dialogs.h"

#include <strings.h>

#include "app/bitmap_manager.h"
#include "baselib/console.h"
#include "engine/overlay/overlay.h"
#include "ui/bitmaps.h"
#include "ui/selectable.h"
#include "ui/values.h"

UIModalDialog::~UIModalDialog() { ReleaseBackground(); }

void UIModalDialog::ReleaseBackground() { UIReleaseElementBitmap(mBackground); }

bool UIModalDialog::ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value) {
  if (context.IsEmpty() && strcasecmp(name, "bgimage") == 0) {
    // Released first, so a repeated attribute replaces the picture; if the new one fails, no
    // background is left.
    ReleaseBackground();
    mBackground = UICreateElementBitmap(BLWString(value));
    if (mBackground == nullptr) {
      BLConsolePrintf("?UIDialog: Could not create background image '%s'", BLWString(value).ToNarrow().GetText());
      return false;
    }
    return true;
  }
  if (context.IsEmpty() && strcasecmp(name, "bgcolor") == 0) {
    mBackgroundColor = UIParseColor(value);
    return true;
  }
  return UIDialog::ProcessAttribute(context, name, value);
}

void UIModalDialog::Clear() {
  ReleaseBackground();
  UIDialog::Clear();
}

int UIModalDialog::FindNextTabStop(int current, int& best, UISelectable*& result) {
  UIDialog::FindNextTabStop(current, best, result);
  // Returning 1 whatever the base found ends the search here; a hit is passed on through best and
  // result.
  return 1;
}

int UIModalDialog::FindPrevTabStop(int current, int& best, UISelectable*& result) {
  UIDialog::FindPrevTabStop(current, best, result);
  return 1;
}

int UIModalDialog::Draw(const UITransform& parent, int order) {
  // A sleeping dialog uses up no draw order.
  if (IsSleeping()) return order;
  order = UIDialog::Draw(parent, order);
  if (mBackground == nullptr) return order;
  // Higher orders lie further back, so the order after the children's puts the picture behind
  // them.
  mBackground->SetLayer(order);
  parent.DrawBitmap(mBackground, -parent.mOffsetX - parent.mAnchorX, -parent.mOffsetY - parent.mAnchorY,
                    eng::kGuiScreenWidth, eng::kGuiScreenHeight, mBackgroundColor, false);
  return order + 1;
}

void UIModalDialog::OnHidden() {
  // The background is not a child, so it is hidden here itself.
  if (mBackground != nullptr) mBackground->SetVisible(false);
  UIDialog::OnHidden();
}

bool UIModalDialog::HitTest(float x, float y, const UITransform& parent, UIElement** result) {
  if (!UIDialog::HitTest(x, y, parent, result) && result != nullptr) *result = nullptr;
  return true;
}

bool UIModalDialog::FindSensitiveArea(float x, float y, const UITransform& parent, bool blocked,
                                      UISensitiveArea** result) {
  UISensitiveArea* area = nullptr;
  // A miss is replaced by the plain area, so the caller gets a non-null area.
  if (!UIDialog::FindSensitiveArea(x, y, parent, blocked, &area) || area == nullptr) area = &UISensitiveArea::GetPlain();
  if (result != nullptr) *result = area;
  return true;
}
