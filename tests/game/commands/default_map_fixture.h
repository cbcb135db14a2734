// The fixture of the headless handle tests on the default map: a fake installation with the
// bundled prototypes scanned and the map's actor classes registered.
#pragma once

#include "game/objects/prototype_manager.h"
#include "game/scene/map_actor_classes.h"
#include "tests/support/install_fixture.h"

namespace handlemap {

class DefaultMapFixture : public testsupport::ModDeviceFixture {
 protected:
  void SetUp() override {
    ModDeviceFixture::SetUp();
    if (HasFatalFailure()) return;
    InstallBundledPrototypes(ZUN_SOURCE_MEDIA, ZUN_BUILD_MEDIA);
    PrototypeManager::Create()->ScanFolders();
    RegisterMapActorClasses();
  }
  void TearDown() override {
    PrototypeManager::Destroy();
    ModDeviceFixture::TearDown();
  }
};

}  // namespace handlemap
