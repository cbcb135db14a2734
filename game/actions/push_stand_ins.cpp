// The one stand-in of the push operations' action classes still to come.
#include "game/actions/push_stand_ins.h"

#include "baselib/codepage.h"
#include "game/actions/action_registry.h"

// Drop a name here when its class lands (and let its push operation push the class).
const char* const EActionPushStandIn::kPushStandInNames[] = {
    // --- police interaction: the questioning and the negotiation have landed ---
    "EActionDrop",
    "EActionPickUp",
    // --- throwing: the grenade and the molotov throws have landed ---
    "EActionWolfpackWait",
};
// Taken from the array itself, so adding or dropping a name needs no second edit.
const int EActionPushStandIn::kPushStandInCount =
    static_cast<int>(sizeof(kPushStandInNames) / sizeof(kPushStandInNames[0]));

// Returns the table's own string and not the caller's, so the result has static lifetime and an
// action may keep the pointer. It also restores the listed spelling when the caller's case
// differs.
const char* EActionPushStandIn::FindListedName(const char* className) {
  if (className == nullptr) return nullptr;
  for (int k = 0; k < kPushStandInCount; ++k)
    if (BLAnsiCompareNoCase(kPushStandInNames[k], className) == 0) return kPushStandInNames[k];
  return nullptr;
}

uint8_t EActionPushStandIn::GetTypeId() const { return EActionTypeRegistry::Get().FindByName(mClassName); }

// Goes over the arguments twice: the first pass only checks, so a refused list stores no argument
// at all. Old arguments are cleared and the owner is set even then.
bool EActionPushStandIn::Init(EGenericObject* owner, std::initializer_list<EPushStandInArg> args) {
  ClearArguments();
  SetOwner(owner);
  if (owner == nullptr || args.size() > static_cast<size_t>(EActionInfo::kSlots)) return false;
  int texts = 0;
  for (const EPushStandInArg& arg : args) {
    if (arg.kind == EPushStandInArg::kObject && arg.object == nullptr) return false;
    if (arg.kind == EPushStandInArg::kText && ++texts > 1) return false;
  }
  // Slots count from 1 and every argument takes one, even a null optional object. Object,
  // Optional(null), Int(7) thus puts the 7 in slot 3.
  int slot = 1;
  for (const EPushStandInArg& arg : args) {
    switch (arg.kind) {
      case EPushStandInArg::kObject:
      case EPushStandInArg::kOptionalObject: PutObject(slot, arg.object); break;
      case EPushStandInArg::kInt: PutInt(slot, arg.number); break;
      case EPushStandInArg::kFloat: PutFloat(slot, arg.value); break;
      case EPushStandInArg::kText: PutText(slot, arg.text != nullptr ? arg.text : ""); break;
    }
    ++slot;
  }
  return true;
}

EActionInfo& EActionPushStandIn::GetInfo(EActionInfo& out) {
  out = mArgs;
  // Must follow the copy, which overwrites the whole record including its owner.
  out.owner = mOwner;
  return out;
}

bool EActionPushStandIn::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  WriteArguments(archive);
  return true;
}

bool EActionPushStandIn::SerializeFrom(BLArchive& archive) {
  return EAction::SerializeFrom(archive) && ReadArguments(archive);
}

EAction* CreatePushStandIn(const char* className) {
  const char* listed = EActionPushStandIn::FindListedName(className);
  if (listed == nullptr) return nullptr;
  // The caller receives a plain new object and has to take ownership of it.
  auto* action = new EActionPushStandIn(listed);
  action->SetName(listed);
  return action;
}
