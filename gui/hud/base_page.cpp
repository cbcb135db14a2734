#include "gui/hud/base_page.h"

void CTrvBasePage::ShowPage() {
  // An open page keeps its elements: opening it again would rebuild them.
  if (GetParent() == nullptr) Open(nullptr);
  WakeUp();
}
