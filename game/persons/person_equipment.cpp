// The one piece of equipment a person carries in its hands: its model at the right hand, turned
// by the class of the equipment, and the unit panel that shows it; and the patients idle doctors
// find on their own.
#include <string>
#include <vector>

#include "engine/profiling.h"
#include "engine/render/model_entity.h"
#include "game/actions/equipment_table.h"
#include "game/missions/mission.h"
#include "game/persons/fire_heat_index.h"
#include "game/persons/person.h"
#include "game/persons/person_internal.h"
#include "game/scene/escene.h"

using personimpl::ConsoleFlag;
using personimpl::ReleaseEntity;

// ------------------------------------------------------------------------------------------
// The equipment table
// ------------------------------------------------------------------------------------------

const char* EPerson::EquipmentModelName(int32_t equipment, bool holdingHose) {
  // A person holding a laid hose shows the hose's other model.
  if (equipment == EQUIP_FIREHOSE && holdingHose) return "firehose02.MODEL";
  // Gloves, handcuffs and unknown bits: empty hands.
  const equipment_kinds::EquipmentKind* kind = equipment_kinds::Find(static_cast<uint32_t>(equipment));
  // A null name tells SetEquipment that there is nothing to show: it stores the equipment but
  // creates no entity.
  return kind != nullptr ? kind->model : nullptr;
}

// The result picks the branch in UpdateEquipmentModel: along the line between both hands, or by
// the right hand's rotation with up to two extra turns. Equipment missing from this list falls to
// EO_HAND and takes the right hand's rotation unchanged.
EPerson::EquipmentOrientation EPerson::GetEquipmentOrientation(int32_t equipment) {
  switch (equipment) {
    case EQUIP_EXTINGUISHER:
    case EQUIP_JAWS:
    case EQUIP_CHAINSAW:
    case EQUIP_RIFLE:
    case EQUIP_FIREAXE:
    case EQUIP_JACKHAMMER: return EO_HAND_LINE;
    case EQUIP_FIREHOSE:
    case EQUIP_MEDICALCASE:
    case EQUIP_STARTERFLAG:
    case EQUIP_BAG:
    case EQUIP_BOTTLE:
    case EQUIP_LAPTOP: return EO_HAND_TILTED;
    case EQUIP_DEALERBAG: return EO_HAND_TILTED_TURNED;
    default: return EO_HAND;
  }
}

// ------------------------------------------------------------------------------------------
// Taking and dropping equipment
// ------------------------------------------------------------------------------------------

void EPerson::RemoveEquipmentEntity() { ReleaseEntity(mEquipmentEntity); }

void EPerson::RefreshUnitPanel() {
  EScene* scene = EScene::Get();
  const int player = GetSceneGameSession().GetLocalPlayer();
  // The player number indexes mSelections below, so the range check has to come first.
  if (scene == nullptr || player < 0 || player >= EScene::kPlayerSlots) return;
  if (!IsSelectedByPlayer(player) || scene->mSelections[player].GetCount() != 1) return;
  GetSceneHud().RefreshUnitInfo(this);
}

// Setting the equipment already held returns at once, so a change of mHeldObjectID alone does not
// swap the hose model here; the equipment has to change for the name to be looked up again.
void EPerson::SetEquipment(int32_t equipment) {
  if (equipment == mEquipment) return;
  mEquipment = equipment;
  // The old entity goes first, because the creation below overwrites mEquipmentEntity.
  RemoveEquipmentEntity();
  const char* model = EquipmentModelName(equipment, mHeldObjectID != -1);
  PrototypeModelHost* host = GetPrototypeModelHost();
  if (model != nullptr && host != nullptr) {
    const std::string path = std::string(kEquipmentFolder) + model;
    {
      eng::ProfileScope scope("CreateEntity");
      mEquipmentEntity = host->CreateModelEntity(0, eng::Vec3{0.0f, 0.0f, 0.0f}, path.c_str());
    }
    // The cast also yields null when the host returned no entity, so both cases skip the settings.
    if (auto* shown = dynamic_cast<eng::ModelEntity*>(mEquipmentEntity)) {
      if (ConsoleFlag("zq_novistest")) shown->SetVisibilityTested(false);
      shown->SetAnimation(equipment == EQUIP_MEDICALCASE ? "closed" : "default");
    }
  }
  RefreshUnitPanel();
  // The entity was created at the origin; this moves it to the hand within the same call.
  UpdateEquipmentModel();
}

void EPerson::ClearEquipment() {
  if (mEquipment == EQUIP_NONE) return;
  RemoveEquipmentEntity();
  mEquipment = EQUIP_NONE;
  RefreshUnitPanel();
}

void EPerson::UpdateEquipmentModel() {
  if (mEquipmentEntity == nullptr) return;
  eng::Vec3 right;
  eng::Vec3 left;
  eng::Mat3 rightRotation;
  eng::Mat3 leftRotation;
  GetRightHandPosition(right, rightRotation);
  GetLeftHandPosition(left, leftRotation);
  mEquipmentEntity->SetPosition(right);
  switch (GetEquipmentOrientation(mEquipment)) {
    case EO_HAND_LINE: mEquipmentEntity->SetRotationMatrix(HandLineBasis(right, left)); break;
    case EO_HAND: mEquipmentEntity->SetRotationMatrix(rightRotation); break;
    // The turn stands to the right of the hand's rotation, so it acts in the hand's own frame and
    // the model keeps its tilt however the hand moves.
    case EO_HAND_TILTED: mEquipmentEntity->SetRotationMatrix(rightRotation * eng::EulerToMatrix({0.0f, -90.0f, 0.0f})); break;
    case EO_HAND_TILTED_TURNED:
      // The two quarter turns do not commute: swapping the factors would point the model another
      // way.
      mEquipmentEntity->SetRotationMatrix(rightRotation * eng::EulerToMatrix({0.0f, -90.0f, 0.0f}) *
                                          eng::EulerToMatrix({0.0f, 0.0f, 90.0f}));
      break;
  }
}

// ------------------------------------------------------------------------------------------
// Patients of idle doctors
// ------------------------------------------------------------------------------------------

EPerson* EPerson::FindPatient(bool includeMarked) const {
  EMission* mission = RunningMission();
  if (mission == nullptr ||
      !(mission->GetCounter("Injured Persons") > 0 || mission->GetCounter("Contaminated Persons") > 0))
    return nullptr;
  EScene* scene = EScene::Get();
  // The grid holds the results of a search itself, so none is started while they are in use; the
  // caller gets null, as if nobody needed help.
  if (scene == nullptr || scene->mGrid.mResultsInUse) return nullptr;
  SceneGrid& grid = scene->mGrid;
  std::vector<EPerson*> candidates;
  if (grid.FindObjects(mPosition.x, mPosition.y, mPosition.z, mVictimSearchRange, AK_PERSON)) {
    // Copied out, so the choice below no longer reads the grid's own result list.
    for (Actor* actor : grid.GetResults())
      if (EPerson* person = ToPerson(actor); person != nullptr && person != this) candidates.push_back(person);
  }
  const EGenericObject* house = GetOpenHouse();
  // Every candidate asks the heat at its place: the scope answers from one index of the fires.
  FireHeatScope heat;
  EPerson* best = nullptr;
  float bestDistance = 0.0f;
  for (EPerson* person : candidates) {
    if (person->mInjuryState <= 0 && !person->mContaminated[2]) continue;
    // UpdateDying sets state 3 at death: a dead person stays a candidate until classified.
    if ((person->mInjuryState == 3 && person->mClassified) || person->IsDrowning()) continue;
    if (person->mTreated || person->mBeingTreated || (includeMarked && person->mTreatMark)) continue;
    if (person->IsAnimal() || person->IsRescueDog() || person->IsInContainer()) continue;
    if (person->HasFlag(OF_BLOCKED | OF_FLAG_30 | OF_HIDDEN) || person->GetOpenHouse() != house) continue;
    if (person->mLinked || person->mVehicleId >= 0) continue;
    const float distance = (person->mPosition - mPosition).Length();
    if (best != nullptr) {
      // A classified candidate wins over one without; among equals the nearer one.
      if (best->mClassified && !person->mClassified) continue;
      // For example, a classified person at 600 replaces an unclassified one at 200, and a later
      // classified one at 500 replaces that; at equal distance the earlier find stays.
      if (best->mClassified == person->mClassified && !(distance < bestDistance)) continue;
    }
    // Asked last, so just those who would win the place cost a heat query. A person lying in heat
    // leaves the earlier best untouched.
    if (GetHeatAt(person->mPosition) > 0.0f) continue;
    best = person;
    bestDistance = distance;
  }
  // The range is checked against the winner alone; a distance equal to it still counts.
  if (best != nullptr && bestDistance > mVictimSearchRange) return nullptr;
  return best;
}
