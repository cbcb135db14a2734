#include "game/commands/command.h"

#include <array>
#include <bit>

#include "baselib/console.h"
#include "baselib/filesystem.h"
#include "game/commands/object_handle.h"
#include "game/objects/actor.h"
#include "game/persons/person.h"
#include "game/vehicles/vehicle.h"

namespace {

CommandBitmaps gNoBitmaps;
CommandBitmaps* gBitmaps = &gNoBitmaps;

// The vehicle type of the hose-connector tanker.
constexpr int kHoseConnectorVehicleType = 200;

bool IsModelObject(const EGenericObject* object) { return (object->GetKind() & kGameObjectKinds) != 0; }

// An object of the vehicle or person kind need not be of that class (tools and scenario scenes
// give plain objects those kinds), so the class is asked.
// The kind is tested here first, so that most objects need no call.
const EVehicle* AsVehicle(const EGenericObject* object) {
  return object->GetKind() == AK_VEHICLE ? ToVehicle(const_cast<EGenericObject*>(object)) : nullptr;
}
const EPerson* AsPerson(const EGenericObject* object) {
  return object->GetKind() == AK_PERSON ? ToPerson(const_cast<EGenericObject*>(object)) : nullptr;
}

bool IsHydrantOrConnectorVehicle(const EGenericObject* object) {
  if (object->mIsHydrant) return true;
  const EVehicle* vehicle = AsVehicle(object);
  return vehicle != nullptr && vehicle->GetFunctionType() == kHoseConnectorVehicleType;
}

// Something a unit can pick up (mTargetFlags2 0x4). A placed barrier tape is taken up again
// like a roadblock.
bool IsPickUpTarget(const EGenericObject* object) {
  if (const EPerson* person = AsPerson(object)) {
    if (person->IsAnimal()) return person->GetInjuryState() == 3 && object->HasFlag(OF_PULLABLE);
    return person->IsDrowning();
  }
  return object->mIsRoadBlock || object->mIsBarrierTape || object->mIsJumpPad || object->HasFlag(OF_FLOTSAM | OF_CARRYABLE);
}

// The mTargetFlags bits that ask one object flag of a model object.
struct FlagRequirement {
  uint32_t commandBit;
  uint32_t objectFlag;
};
constexpr FlagRequirement kFlagRequirements[] = {
    {CTF_LOCKED, OF_LOCKED},
    {CTF_USABLE, OF_USABLE},
    {CTF_BULLDOZABLE, OF_BULLDOZABLE},
    {CTF_TRANSPORTABLE, OF_TRANSPORTABLE},
    {CTF_ACCESSIBLE, OF_ACCESSIBLE},
    {CTF_COOLABLE, OF_COOLABLE},
    {CTF_SHOOTABLE, OF_SHOOTABLE},
    {CTF_CUTABLE, OF_CUTABLE},
    {CTF_MEGAPHONE, OF_MEGAPHONE},
    {CTF_RECOVERABLE, OF_RECOVERABLE},
    {CTF_FLOTSAM, OF_FLOTSAM},
    {CTF_CARRYABLE, OF_CARRYABLE},
    {CTF_WITH_FIREEXTINGUISHER, OF_WITH_FIREEXTINGUISHER},
    {CTF_WITH_SHEARS, OF_WITH_SHEARS},
    {CTF_WITH_CHAINSAW, OF_WITH_CHAINSAW},
    {CTF_WITH_JUMPPAD, OF_WITH_JUMPPAD},
    {CTF_WITH_ROADBLOCK, OF_WITH_ROADBLOCK},
    {CTF_WITH_FLASHGRENADE, OF_WITH_FLASHGRENADE},
    {CTF_WITH_FIREAXE, OF_WITH_FIREAXE},
    {CTF_PULLABLE, OF_PULLABLE},
};

// Each requirement asks one object flag of one command bit, so the requirements of a command's
// bits are one mask of object flags that a target must hold all of.
constexpr bool EachAsksOneFlag() {
  uint32_t commandBits = 0;
  for (const FlagRequirement& requirement : kFlagRequirements) {
    if (!std::has_single_bit(requirement.commandBit) || !std::has_single_bit(requirement.objectFlag)) return false;
    if ((commandBits & requirement.commandBit) != 0) return false;
    commandBits |= requirement.commandBit;
  }
  return true;
}
static_assert(EachAsksOneFlag());

// The object flag each command bit asks for (0: the bit asks none), by bit position.
constexpr std::array<uint32_t, 32> kObjectFlagOfBit = [] {
  std::array<uint32_t, 32> table{};
  for (const FlagRequirement& requirement : kFlagRequirements)
    table[static_cast<size_t>(std::countr_zero(requirement.commandBit))] = requirement.objectFlag;
  return table;
}();
constexpr uint32_t kRequirementBits = [] {
  uint32_t bits = 0;
  for (const FlagRequirement& requirement : kFlagRequirements) bits |= requirement.commandBit;
  return bits;
}();

// The object flags the command bits of each byte value ask for, by the byte's place: a command's
// whole requirement is four table reads, without a loop over its bits.
constexpr std::array<std::array<uint32_t, 256>, 4> kObjectFlagsOfByte = [] {
  std::array<std::array<uint32_t, 256>, 4> table{};
  for (size_t place = 0; place < 4; ++place) {
    for (uint32_t value = 0; value < 256; ++value) {
      uint32_t required = 0;
      for (uint32_t bit = 0; bit < 8; ++bit)
        if ((value & (1u << bit)) != 0) required |= kObjectFlagOfBit[8 * place + bit];
      table[place][value] = required;
    }
  }
  return table;
}();

// The object flags that the command bits in `flags` ask of a target.
uint32_t RequiredObjectFlags(uint32_t flags) {
  const uint32_t bits = flags & kRequirementBits;
  return kObjectFlagsOfByte[0][bits & 0xffu] | kObjectFlagsOfByte[1][(bits >> 8) & 0xffu] |
         kObjectFlagsOfByte[2][(bits >> 16) & 0xffu] | kObjectFlagsOfByte[3][bits >> 24];
}

bool IsBurningTarget(const EGenericObject* object) {
  // A vehicle asks its own fire; the other objects keep their burning flag.
  if (AsVehicle(object) != nullptr) return object->IsBurning();
  return object->mBurning;
}

BLWString IconFile(const BLWString& token, const char16_t* suffix) {
  return BLWString::FromFormat(u"base:/gui/Icons/Commands/btn_action-%ls%ls.dds", token.GetText(), suffix);
}

}  // namespace

CommandBitmaps& GetCommandBitmaps() { return *gBitmaps; }
void SetCommandBitmaps(CommandBitmaps* bitmaps) { gBitmaps = bitmaps != nullptr ? bitmaps : &gNoBitmaps; }

ECommand::ECommand(const char* name) : mName(name != nullptr ? name : "") { ECommand::Init(); }

ECommand::~ECommand() {
  for (ScreenBitmap*& bitmap : mIconBitmaps) {
    if (bitmap != nullptr) GetCommandBitmaps().ReleaseBitmap(bitmap);
    bitmap = nullptr;
  }
  if (mRegistered) {
    mRegistered = false;
    ECommandRegistry::Unregister(this);
  }
}

void ECommand::Init() {
  mId = ECommandRegistry::NextId();
  ECommandRegistry::Register(this);
  mRegistered = true;
  mPreferredByClickScheme = false;
  mTargetKinds = -1;
  const BLWString token(mName.GetText());
  SetIcon(token);
  SetCursor(token);
}

void ECommand::SetIcon(const BLWString& token) {
  static constexpr const char16_t* kSuffixes[kIconStates] = {u"_disabled", u"", u"_over", u"_down"};
  if (BLFileSystem::Exists(IconFile(token, u"").GetText())) {
    for (int state = 0; state < kIconStates; ++state) mIconFiles[state] = IconFile(token, kSuffixes[state]);
  }
  for (int state = 0; state < kIconStates; ++state) {
    BLWString& file = mIconFiles[state];
    if (!file.IsEmpty() && BLFileSystem::Exists(file.GetText())) {
      CommandBitmaps& bitmaps = GetCommandBitmaps();
      if (mIconBitmaps[state] != nullptr) bitmaps.ReleaseBitmap(mIconBitmaps[state]);
      mIconBitmaps[state] = bitmaps.CreateBitmap(file);
      continue;
    }
    // The name is data, never a format; a state never named reports the file it would be.
    const BLWString wanted = file.IsEmpty() ? IconFile(token, kSuffixes[state]) : file;
    BLConsolePrintf("command icon %s not found", wanted.ToNarrow().GetText());
    file = kMissingIcon;
  }
}

void ECommand::SetCursor(const BLWString& token) {
  mCursorFile = BLWString::FromFormat(u"base:/gui/Icons/Cursor/cur_%ls.dds", token.GetText());
  if (BLFileSystem::Exists(mCursorFile.GetText())) return;
  mCursorFile = BLWString::FromFormat(u"base:/gui/Icons/Cursor/%ls.dds", token.GetText());
  if (BLFileSystem::Exists(mCursorFile.GetText())) return;
  BLConsolePrintf("cursor %s not found", mCursorFile.ToNarrow().GetText());
  mCursorFile = kMissingCursor;
}

bool ECommand::CheckTarget(const GameObject& caller, const GameObject& target, int32_t childId) {
  (void)caller;
  (void)target;
  (void)childId;
  return false;
}

// Only the filter below asks it: inlined there.
[[gnu::always_inline]] inline bool ECommand::PassesFlagTables(EGenericObject* target) const {
  const uint32_t flags = mTargetFlags & ~CTF_SELF;
  const uint32_t flags2 = mTargetFlags2 & (CTF2_HYDRANT | CTF2_PICKUP);
  if (flags == 0 && flags2 == 0) return true;
  if (!IsModelObject(target)) return true;  // every remaining bit asks a model object
  if (const uint32_t required = RequiredObjectFlags(flags); (target->GetFlags() & required) != required) return false;
  if ((flags & CTF_VEHICLE_INTACT) != 0) {
    if (const EVehicle* vehicle = AsVehicle(target); vehicle != nullptr && (vehicle->IsWrecked() || vehicle->IsShowingFire()))
      return false;
  }
  if ((flags & CTF_BURNING) != 0 && !IsBurningTarget(target)) return false;
  if ((flags & CTF_NOT_BURNING) != 0 && IsBurningTarget(target)) return false;
  if ((flags & CTF_HAS_COMPANION) != 0 && target->mCompanionID <= 0) return false;
  if ((flags & CTF_NO_COMPANION) != 0 && target->mCompanionID > 0) return false;
  if (const EPerson* person = AsPerson(target)) {
    if ((flags & CTF_INJURED) != 0 && person->GetInjuryState() < 1) return false;
    if ((flags & CTF_NOT_INJURED) != 0 && person->GetInjuryState() >= 1) return false;
    if ((flags & CTF_LINKED) != 0 && !person->IsLinked()) return false;
    if ((flags & CTF_NOT_LINKED) != 0 && person->IsLinked()) return false;
  }
  if ((flags & CTF_IDLE) != 0 && !target->IsIdle()) return false;
  if ((flags2 & CTF2_HYDRANT) != 0 && !IsHydrantOrConnectorVehicle(target)) return false;
  if ((flags2 & CTF2_PICKUP) != 0 && !IsPickUpTarget(target)) return false;
  return true;
}

bool ECommand::CheckTargetFiltered(EGenericObject* caller, EGenericObject* target, int32_t childId) {
  // The kind mask first, in a function that saves no registers: most candidates end here, and
  // the frame of the tests after it cost more than the test.
  if (target != nullptr && (static_cast<uint32_t>(mTargetKinds) & target->GetKind()) == 0) return false;
  return CheckTargetPastKinds(caller, target, childId);
}

bool ECommand::CheckTargetPastKinds(EGenericObject* caller, EGenericObject* target, int32_t childId) {
  const uint32_t kinds = static_cast<uint32_t>(mTargetKinds);
  if (target == nullptr) {
    if ((kinds & AK_UNKNOWN) == 0) return false;
  } else {
    // The cheap flag tests next: most candidates that pass the mask end here without a handle.
    const bool model = IsModelObject(target);
    if (model) {
      if (target->HasFlag(OF_BLOCKED)) return false;
      if (target->HasFlag(OF_FLAG_30)) {
        const EVehicle* helicopter = caller != nullptr ? AsVehicle(caller) : nullptr;
        if (helicopter == nullptr || !helicopter->IsHelicopter()) return false;
      }
    }
    if ((mTargetFlags & CTF_SELF) != 0 && target != caller) return false;
    if ((mTargetFlags2 & CTF2_SELF_OR_HYDRANT) != 0 &&
        (!model || (target != caller && !IsHydrantOrConnectorVehicle(target))))
      return false;
    if (!PassesFlagTables(target)) return false;
  }
  // No profiling scope here: this runs once per candidate, and a scope's section look-up and two
  // clock reads cost several times the tests above.
  return CheckTarget(GameObject(caller), GameObject(target), childId);
}

bool ECommand::CheckTargetForMarker(EGenericObject* caller, EGenericObject* target, int32_t childId) {
  return CheckTargetFiltered(caller, target, childId);
}

void ECommand::PushActions(const GameObject& caller, const GameObject& target, int32_t childId) {
  (void)caller;
  (void)target;
  (void)childId;
}

void ECommand::PushActionsDispatch(EGenericObject* caller, EGenericObject* target, int32_t childId) {
  PushActions(GameObject(caller), GameObject(target), childId);
}

void ECommand::PushActionsAt(const GameObject& caller, float x, float y, float z) {
  (void)caller;
  (void)x;
  (void)y;
  (void)z;
}

void ECommand::PushActionsAtDispatch(EGenericObject* caller, const eng::Vec4& position) {
  PushActionsAt(GameObject(caller), position.x, position.y, position.z);
}

void ECommand::OnIssued(EGenericObject* caller, EGenericObject* target, int32_t childId) {
  (void)caller;
  (void)target;
  (void)childId;
}

bool ECommand::CheckGroupVisibility(const GameObject& caller) {
  (void)caller;
  return true;
}

// No profiling scope here either: the command panel asks this of every unit for every command
// of its groups each frame.
bool ECommand::CheckGroupVisibilityDispatch(EGenericObject* caller) {
  return CheckGroupVisibility(GameObject(caller));
}

bool ECommand::CheckCaller(const GameObject& caller) {
  (void)caller;
  return true;
}

bool ECommand::CheckCallerDispatch(EGenericObject* caller) { return CheckCaller(GameObject(caller)); }

int ECommand::GetCursorPriorityOn(EGenericObject* caller, EGenericObject* target) const {
  (void)caller;
  (void)target;
  return GetCursorPriority();
}
