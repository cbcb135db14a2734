/*
 * Provides a list whose rows show nothing but their item's number, a colour derived from it and
 * the selection, so that scrolling and row reuse can be checked by eye or by test. The list
 * supplies the item count and the row type's name, and the rows are filled through SetItem.
 * GuilabRegisterTestList has to run before a layout that uses these types is loaded.
 */
#include "tools/guilab/guilab_list.h"

#include <strings.h>

#include <algorithm>
#include <string>

#include "baselib/factory.h"
#include "tools/guilab/guilab_cube_view.h"
#include "ui/manager.h"
#include "ui/static_elements.h"
#include "ui/values.h"

BLColor GuilabTestListItemColour(int index) {
  // Clamping keeps red within a colour byte: item 23 gives 250, item 24 would give 260. Negative
  // indexes give 20.
  const int red = 20 + 10 * std::clamp(index, 0, 23);
  return BLColor(red, 200, 60, 255);
}

void GuilabTestListRow::SetItem(UIList* list, int index, int row, bool selected) {
  UIListElement::SetItem(list, index, row, selected);
  ++mFills;
  if (auto* label = dynamic_cast<UIStaticText*>(FindElement("label")))
    label->SetText(BLWString(("Item " + std::to_string(index)).c_str()));
  if (auto* swatch = dynamic_cast<UIStaticBitmap*>(FindElement("swatch")))
    swatch->SetImageColor(GuilabTestListItemColour(index));
  if (UIElement* mark = FindElement("selection")) {
    if (selected)
      mark->WakeUp();
    else if (!mark->IsSleeping())
      mark->Sleep();
  }
}

bool GuilabTestList::ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value) {
  // Only an attribute with an empty context is taken as the item count; anything else goes to
  // UIList.
  if (context.IsEmpty() && strcasecmp(name, "items") == 0) {
    mItems = UIParseInt(value);
    return true;
  }
  return UIList::ProcessAttribute(context, name, value);
}

bool GuilabTestList::HandleEvent(const UIEvent& event) {
  if (ScrollByWheel(event)) return true;
  return UIList::HandleEvent(event);
}

void GuilabRegisterTestList() {
  // The factories are static because the registry is given their addresses, which must stay valid
  // after this function returns.
  static UIElementFactory<GuilabTestList> list("UITestList");
  static UIElementFactory<GuilabTestListRow> row("UITestListElement");
  BLFactoryRegistry* registry = BLFactoryRegistry::GetInstance();
  for (BLFactory* factory : {static_cast<BLFactory*>(&list), static_cast<BLFactory*>(&row)})
    if (registry->Find(factory->GetName().GetText()) == nullptr) registry->Register(factory);
  GuilabRegisterCubeView();
}
