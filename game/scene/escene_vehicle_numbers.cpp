// The squad vehicles' numbers and the fire hoses of the scene.
//
// Numbers: in the shared mode the vehicles take 1 to 50 from a counter and, once it has passed
// 50, the numbers returned to free list 0; in the per-type mode (a started game whose freeplay
// mode is not 2) every group of vehicle types reuses its own returned numbers and takes new ones
// from the counter without a bound. The vehicles ask through the VehicleNumbers interface that
// the scene installs.
//
// Hoses: the scene files each hose laid from a person to an object (a hydrant or a vehicle) under
// its identifier and owns it; laying and taking up a hose mark the object and equip the person,
// and a host tells its peers.
#include "baselib/console.h"
#include "game/actors/firehose.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"

namespace {

// A defect or wrecked tanker takes the hoses on its connectors out of the scene through here.
const struct HoseRemoverInstaller {
  HoseRemoverInstaller() {
    EVehicle::SetHoseRemover([](int32_t hoseId) {
      if (EScene* scene = EScene::Get()) scene->RemoveHose(hoseId);
    });
  }
} gHoseRemoverInstaller;

// The scene's numbering, as the vehicles ask for it.
class SceneVehicleNumbers final : public VehicleNumbers {
 public:
  bool Assign(EVehicle& vehicle) override {
    EScene* scene = EScene::Get();
    return scene != nullptr && scene->AssignVehicleNumber(&vehicle);
  }
  void Release(EVehicle& vehicle, bool discard) override {
    if (EScene* scene = EScene::Get()) scene->ReleaseVehicleNumber(&vehicle, discard);
  }
};
SceneVehicleNumbers gSceneVehicleNumbers;

// A person's equipment becomes the hose alone.
void EquipWithHose(EGenericObject* carrier) {
  auto* person = dynamic_cast<EPerson*>(carrier);
  if (person == nullptr) return;
  person->SetEquipment(EQUIP_NONE);
  person->SetEquipment(EQUIP_FIREHOSE);
}

}  // namespace

void EScene::InstallVehicleNumbers(bool install) { SetVehicleNumbers(install ? &gSceneVehicleNumbers : nullptr); }

int EScene::VehicleNumberGroup(int typeCode) {
  if ((typeCode >= 1 && typeCode <= 18) || (typeCode >= 20 && typeCode <= 24)) return typeCode - 1;
  switch (typeCode) {
    case 100:
      return 24;
    case 101:
      return 25;
    case 102:
      return 26;
    case 200:
      return 27;
    case 201:
      return 31;
    case 300:
      return 28;
    case 301:
      return 30;
    case 400:
      return 29;
    default:
      return -1;
  }
}

bool EScene::IsPerTypeNumbering(bool asking) {
  const SceneGameSession& session = GetSceneGameSession();
  const bool started = session.IsGameStarted() || (asking && session.IsMultiplayerSession());
  return started && GetSceneFreeplay().GetMode() != 2;
}

bool EScene::AssignVehicleNumber(EVehicle* vehicle) {
  if (!GetSceneGameSession().Exists() || vehicle == nullptr || vehicle->IsCivil() || !vehicle->mPlayerUnit) return false;
  if (mFreeVehicleNumbers == nullptr) return false;
  int32_t number = -1;
  if (!IsPerTypeNumbering(true)) {
    const int32_t next = mNextVehicleNumber;
    if (next <= kSharedVehicleNumbers) {
      mNextVehicleNumber = next + 1;
      number = next;
    } else {
      BLList<int32_t>& free = mFreeVehicleNumbers[0];
      auto* first = free.GetHead();
      if (first == nullptr) return false;
      number = first->mValue;
      free.RemoveNode(first);
    }
  } else {
    const int group = VehicleNumberGroup(vehicle->GetVehicleTypeCode());
    if (group < 0) return false;
    BLList<int32_t>& free = mFreeVehicleNumbers[group];
    if (auto* first = free.GetHead()) {
      number = first->mValue;
      free.RemoveNode(first);
    } else {
      number = mNextVehicleNumber++;
    }
  }
  vehicle->SetNumber(number);
  return true;
}

bool EScene::ReleaseVehicleNumber(EVehicle* vehicle, bool discard) {
  if (!GetSceneGameSession().Exists() || vehicle == nullptr || vehicle->IsCivil()) return false;
  const int32_t number = vehicle->GetNumber();
  if (number < 1 || number > kSharedVehicleNumbers || mFreeVehicleNumbers == nullptr) return false;
  if (IsPerTypeNumbering(false)) {
    const int group = VehicleNumberGroup(vehicle->GetVehicleTypeCode());
    if (group < 0) return false;
    mFreeVehicleNumbers[group].AddTail(number);
    vehicle->SetNumber(-1);
    // The per-type release answers false although the number was taken back; callers know it.
    return false;
  }
  // Discarding gives the last number handed out back to the counter; any other number would let
  // the counter hand out one still in use, so it joins the free list like a release.
  if (discard && number == mNextVehicleNumber - 1) {
    --mNextVehicleNumber;
  } else {
    mFreeVehicleNumbers[0].AddTail(number);
  }
  vehicle->SetNumber(-1);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Fire hoses

void EScene::AddHose(EGenericObject* person, EGenericObject* object, int32_t id) {
  int32_t hoseId = id;
  if (id >= 0 && mHoses.Find(id) != nullptr) {
    // The identifier is taken: the registered hose and its links stay, and no second hose is
    // made that nothing would own.
    BLConsolePrintf("?Fire hose %d exists already", id);
  } else {
    auto* hose = new EFirehose(id);
    hose->SetCarrier(person);
    hose->SetConnector(object);
    hoseId = hose->GetId();
    mHoses.Insert(hoseId, hose);
  }
  if (object != nullptr) object->mHoseCoupled = 1;
  EquipWithHose(person);
  if (GetSceneGameSession().IsHostingPeers())
    GetSceneNetEvents().QueueAddFirehose(person != nullptr ? person->mID : -1, object != nullptr ? object->mID : -1,
                                         hoseId);
}

void EScene::RemoveHose(int32_t id) {
  auto* node = mHoses.Find(id);
  if (node == nullptr) return;
  EFirehose* hose = node->mValue;
  if (EGenericObject* connector = hose->GetConnector()) connector->mHoseCoupled = 0;
  EGenericObject* person = hose->GetCarrier();
  delete hose;
  mHoses.Remove(id);
  // The person keeps the hose equipment: the hose actions take it off themselves.
  EquipWithHose(person);
  if (GetSceneGameSession().IsHostingPeers()) GetSceneNetEvents().QueueRemoveFirehose(id);
}
