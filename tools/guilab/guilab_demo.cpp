#include "tools/guilab/guilab_demo.h"

#include "app/bitmap_manager.h"
#include "ui/container.h"
#include "ui/manager.h"
#include "ui/selectable.h"

GuilabQuad::GuilabQuad(const BLColor& color) : mColor(color) {
  if (BitmapManager* bitmaps = BitmapManager::Get()) mBitmap = bitmaps->CreateBitmap(u"base:gui/white4x4.dds", 1, 2);
  SetPickable(false);
}

GuilabQuad::~GuilabQuad() {
  if (BitmapManager* bitmaps = BitmapManager::Get()) bitmaps->ReleaseBitmap(mBitmap);
}

int GuilabQuad::Draw(const UITransform& parent, int order) {
  if (mBitmap == nullptr) return order;
  UITransform t = GetTransform();
  t.Combine(parent);
  t.DrawBitmap(mBitmap, t.mLeft, t.mTop, GetWidth(), GetHeight(), mColor, true);
  mBitmap->SetLayer(order);
  return order + 1;
}

void GuilabQuad::OnHidden() {
  if (mBitmap != nullptr) mBitmap->SetVisible(false);
}

namespace {

// The whole screen, under everything, with a tooltip.
class GuilabTooltipArea final : public UISelectable {
 public:
  GuilabTooltipArea() {
    SetRect(0, 0, 1024, 768);
    SetTooltip(u"tooltip");
  }
};

GuilabQuad* GuilabAddQuad(UIContainer& parent, float x, float y, float width, float height, const BLColor& color) {
  auto* quad = new GuilabQuad(color);
  parent.AddChildBack(quad);
  quad->SetRect(0, 0, width, height);
  quad->SetX(x, false, true);
  quad->SetY(y, false, true);
  return quad;
}

UIContainer* GuilabOpenContainer(float x, float y, float width, float height) {
  auto* container = new UIContainer();
  container->SetRect(0, 0, width, height);
  container->SetPosition(x, y);
  return container;
}

}  // namespace

void GuilabDemo::Build() {
  // Opened last on top: the tooltip area first, so that it lies under the quads.
  auto* tooltip = new GuilabTooltipArea();
  tooltip->Open(nullptr);
  mWindows.push_back(tooltip);

  // A blue panel holding a red box, which clips the green quad that reaches out of it.
  UIContainer* panel = GuilabOpenContainer(64, 64, 448, 320);
  auto* box = new UIContainer();
  panel->AddChildBack(box);
  box->SetRect(0, 0, 192, 128);
  box->SetX(32, false, true);
  box->SetY(32, false, true);
  GuilabAddQuad(*box, 160, 96, 96, 96, BLColor(0, 255, 0, 255));
  GuilabAddQuad(*box, 0, 0, 192, 128, BLColor(255, 0, 0, 255));
  GuilabAddQuad(*panel, 0, 0, 448, 320, BLColor(40, 80, 200, 255));
  panel->Open(nullptr);
  mWindows.push_back(panel);

  // A yellow container sliding in from the left over half a second.
  UIContainer* slider = GuilabOpenContainer(600, 64, 320, 200);
  GuilabAddQuad(*slider, 0, 0, 320, 200, BLColor(255, 255, 0, 255));
  slider->StartSlide(-300, 0, 500, 0);
  slider->Open(nullptr);
  mWindows.push_back(slider);

  // A magenta quad fading in to half opacity after a delay.
  UIContainer* fader = GuilabOpenContainer(600, 400, 200, 200);
  GuilabQuad* faded = GuilabAddQuad(*fader, 0, 0, 200, 200, BLColor(255, 0, 255, 255));
  faded->StartFade(0, 0.5f, 400, 100);
  fader->Open(nullptr);
  mWindows.push_back(fader);
}

void GuilabDemo::Destroy() { GuilabDestroyWindows(mWindows); }

void GuilabDestroyWindows(std::vector<UIElement*>& windows) {
  for (UIElement* window : windows) {
    if (UIElement* parent = window->GetParent(); parent != nullptr && parent->AsContainer() != nullptr)
      parent->AsContainer()->DetachChild(window);
    UIDeleteElement(window);
  }
  windows.clear();
}
