/*
 * Opens one dialog from a layout file and hands its preview element a vehicle prototype built in
 * memory, so no game session is needed. The preview gets a plain pointer while the demo owns the
 * prototype, so Destroy takes the windows down before it frees it.
 */
#include "tools/guilab/guilab_preview.h"

#include <cstdio>

#include "game/objects/vehicle_prototype.h"
#include "gui/hud/entity_preview.h"
#include "tools/guilab/guilab_demo.h"
#include "ui/dialogs.h"
#include "ui/manager.h"

namespace {

class GuilabPreviewDialog final : public UIDialog {
 public:
  bool LoadLayout() override { return LoadFromFile("base:gui/test/preview.xml"); }
};

}  // namespace

GuilabPreviewDemo::GuilabPreviewDemo() = default;
GuilabPreviewDemo::~GuilabPreviewDemo() = default;

bool GuilabPreviewDemo::Build() {
  auto* dialog = new GuilabPreviewDialog();
  // A dialog that did not open is deleted here, since it is not yet in mWindows and Destroy would
  // not find it.
  if (!dialog->OpenDialog(nullptr)) {
    std::fprintf(stderr, "guilab: the preview layout does not open\n");
    UIDeleteElement(dialog);
    return false;
  }
  mWindows.push_back(dialog);
  auto* preview = dynamic_cast<UIEntityPreview*>(dialog->FindElement("preview"));
  if (preview == nullptr) {
    std::fprintf(stderr, "guilab: the preview is missing\n");
    return false;
  }
  // A vehicle prototype of the generated fire engine, shown as the unit help window shows one.
  mPrototype = std::make_unique<VehiclePrototype>(BLWString(u"Prototypes/Vehicles/Fire"), BLWString(u"lf01.zqp"));
  mPrototype->mModelName = BLWString(u"base:Models/Vehicles/Fire/lf01.MODEL");
  preview->SetPrototype(mPrototype.get(), true, true);
  // Zero entities after SetPrototype means no model came up; the open dialog is left to Destroy.
  if (preview->GetEntityCount() == 0) {
    std::fprintf(stderr, "guilab: the preview's vehicle is missing\n");
    return false;
  }
  return true;
}

void GuilabPreviewDemo::Destroy() {
  GuilabDestroyWindows(mWindows);
  mPrototype.reset();
}
