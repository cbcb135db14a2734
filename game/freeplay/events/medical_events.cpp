#include "game/freeplay/events/medical_events.h"

#include <cmath>
#include <cstring>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "baselib/xml.h"
#include "game/freeplay/events/event_kinds.h"
#include "game/freeplay/events/freeplay_event_helpers.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_parameters.h"
#include "game/objects/person_prototype.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"

namespace fpmedical {

// How a kind sets the victim's life, and which keys and record fields it has of its own.
enum class LifeRule : uint8_t {
  kShareOfMax,     // life = maximum life × share; the person keeps its own drain
  kLifeAndDrain,   // "Life" and "LifeDrain": life and drain are the kind's (drain 0 when not above 0)
};

struct KindRow {
  const char* typeName;
  const char16_t* textId;
  fpparams::ScoreKey score;
  LifeRule life;
  float share;
  // Only persons named "Unnamed" (case ignored) are struck.
  bool unnamedOnly;
  // Only men and women (the prototype's gender 0 or 1), never kids.
  bool adultsOnly;
  // With "MapType" (read and saved): the value 2 switches to these texts.
  bool mapType;
  const char16_t* drillTextId;
  const char16_t* drillSupervisor;
};

namespace {

constexpr KindRow kMedicalKinds[] = {
    {"EFPEventHeartAttack", u"ID_FREEPLAY_EVENT_HEARTATTACK", fpparams::kScoreHeartAttack, LifeRule::kLifeAndDrain,
     0.0f, true, true, false, nullptr, nullptr},
    {"EFPEventFall", u"ID_FREEPLAY_EVENT_FALL", fpparams::kScoreFall, LifeRule::kShareOfMax, 0.75f, false, false, true,
     u"ID_FREEPLAY_EVENT_FALL_MAP_DRILL", u"ID_SUPERV_EVENT_92"},
    // The shock carries the cramp's text: it is a kind of its own all the same.
    {"EFPEventShock", u"ID_FREEPLAY_EVENT_CRAMP", fpparams::kScoreShock, LifeRule::kShareOfMax, 0.75f, false, false,
     true, u"ID_FREEPLAY_EVENT_SHOCK_MAP_DRILL", u"ID_SUPERV_EVENT_93"},
    {"EFPEventCirculatoryCollapse", u"ID_FREEPLAY_EVENT_CIRCULATORY_COLLAPSE", fpparams::kScoreCirculatoryCollapse,
     LifeRule::kShareOfMax, 0.6f, false, true, true, u"ID_FREEPLAY_EVENT_CIRCULATORYCOLLAPSE_MAP_DRILL",
     u"ID_SUPERV_EVENT_94"},
    {"EFPEventFoodPoisoning", u"ID_FREEPLAY_EVENT_FOOD_POISONING", fpparams::kScoreFoodPoisoning,
     LifeRule::kShareOfMax, 0.5f, false, false, true, u"ID_FREEPLAY_EVENT_FOOD_POISONING_MAP_DRILL",
     u"ID_SUPERV_EVENT_95"},
    {"EFPEventStroke", u"ID_FREEPLAY_EVENT_STROKE", fpparams::kScoreStroke, LifeRule::kShareOfMax, 0.25f, false, true,
     false, nullptr, nullptr},
    {"EFPCramp", u"ID_FREEPLAY_EVENT_CRAMP", fpparams::kScoreCramp, LifeRule::kShareOfMax, 0.75f, false, false, false,
     nullptr, nullptr},
    {"EFPSunStroke", u"ID_FREEPLAY_EVENT_SUN_STROKE", fpparams::kScoreSunStroke, LifeRule::kShareOfMax, 0.6f, false,
     false, false, nullptr, nullptr},
    {"EFPHeatStroke", u"ID_FREEPLAY_EVENT_HEAT_STROKE", fpparams::kScoreHeatStroke, LifeRule::kShareOfMax, 0.6f,
     false, false, false, nullptr, nullptr},
    {"EFPSlippedPerson", u"ID_FREEPLAY_EVENT_SLIPPED_PERSON", fpparams::kScoreSlippedPerson, LifeRule::kShareOfMax,
     0.6f, false, false, false, nullptr, nullptr},
    {"EFPUnderCooling", u"ID_FREEPLAY_EVENT_UNDER_COOLING", fpparams::kScoreUnderCooling, LifeRule::kShareOfMax, 0.75f,
     false, false, false, nullptr, nullptr},
    {"EFPFrostbite", u"ID_FREEPLAY_EVENT_FROSTBITE", fpparams::kScoreFrostbite, LifeRule::kShareOfMax, 0.5f, false,
     false, false, nullptr, nullptr},
    {"EFPPneumonia", u"ID_FREEPLAY_EVENT_PNEUMONIA", fpparams::kScorePneumonia, LifeRule::kLifeAndDrain, 0.0f, false,
     false, false, nullptr, nullptr},
    {"EFPHitByDebris", u"ID_FREEPLAY_EVENT_HIT_BY_DEBRIS", fpparams::kScoreHitByDebris, LifeRule::kShareOfMax, 0.35f,
     false, false, false, nullptr, nullptr},
};

bool MedicalIsUnnamed(const EPerson& person) {
  BLWString name = person.GetWideName();
  name.MakeLower();
  return name == u"unnamed";
}

bool MedicalIsAdult(const EPerson& person) {
  const auto* prototype = dynamic_cast<const PersonPrototype*>(person.GetPrototype());
  return prototype != nullptr && (prototype->mGender == 0 || prototype->mGender == 1);
}

}  // namespace
}  // namespace fpmedical

using fpmedical::LifeRule;

EFPMedicalEmergency::EFPMedicalEmergency(const fpmedical::KindRow& row) : EFreeplayEvent(row.typeName), mRow(row) {
  mTextId = BLWString(row.textId);
}

bool EFPMedicalEmergency::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  // An archive of an older version holds the base record only, so it is written as one: the
  // reader of that version skips nothing.
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  archive.WriteInt32(mVictimId);
  if (mRow.life == LifeRule::kLifeAndDrain) {
    archive.WriteFloat(mLife);
    archive.WriteFloat(mLifeDrain);
  }
  if (mRow.mapType) archive.WriteInt32(mMapType);
  return !archive.HasFailed();
}

bool EFPMedicalEmergency::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  // Older savegames held the base record only: the kind keeps its state after Init.
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  int32_t victim = -1;
  float life = mLife, drain = mLifeDrain;
  int32_t mapType = mMapType;
  archive.ReadInt32(victim);
  if (mRow.life == LifeRule::kLifeAndDrain) {
    archive.ReadFloat(life);
    archive.ReadFloat(drain);
  }
  if (mRow.mapType) archive.ReadInt32(mapType);
  if (archive.HasFailed()) return false;
  if (!std::isfinite(life) || !std::isfinite(drain)) {
    BLConsolePrintf("?%s: the record holds a life that is not finite", mRow.typeName);
    archive.SetFailed();
    return false;
  }
  mVictimId = victim;
  mLife = life;
  mLifeDrain = drain;
  mMapType = mapType;
  return true;
}

void EFPMedicalEmergency::Init() {
  EFreeplayEvent::Init();
  mVictimId = -1;
}

bool EFPMedicalEmergency::AcceptsVictim(const EPerson& person) const {
  if (person.GetInjuryState() > 0 || person.IsInContainer() || person.GetVehicleId() >= 0) return false;
  if (person.GetRoleType() != PRT_CIVILIAN || person.mEventType >= 0) return false;
  const eng::Vec4 position{person.mPosition.x, person.mPosition.y, person.mPosition.z, 1.0f};
  if (!IsValidPosition(position, false)) return false;
  if (mRow.unnamedOnly && !fpmedical::MedicalIsUnnamed(person)) return false;
  return !mRow.adultsOnly || fpmedical::MedicalIsAdult(person);
}

int32_t EFPMedicalEmergency::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)object;
  // The controller books no start over budget: striking someone then would leave an
  // unannounced patient behind.
  if (overBudget) return 0;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return 0;
  auto* victim = static_cast<EPerson*>(fpevents::ChooseInRegistry(scene->mPersons, [this](Actor& actor) {
    const auto* person = dynamic_cast<const EPerson*>(&actor);
    return person != nullptr && AcceptsVictim(*person);
  }));
  if (victim == nullptr) return 0;
  victim->Injure(0, true, -1);
  if (mRow.life == LifeRule::kLifeAndDrain) {
    victim->mLife = mLife;
    victim->mInjuredLifeDrain = mLifeDrain > 0.0f ? mLifeDrain : 0.0f;
  } else {
    victim->mLife = victim->mMaxLife * mRow.share;
  }
  place = eng::Vec4{victim->mPosition.x, victim->mPosition.y, victim->mPosition.z, 1.0f};
  mVictimId = victim->GetId();
  MarkActive();
  victim->mEventType = mEventId;
  return 2;
}

bool EFPMedicalEmergency::LoadParameters(const BLXmlElement& element, bool reset) {
  bool loaded = EFreeplayEvent::LoadParameters(element, reset);
  if (mRow.life == LifeRule::kLifeAndDrain) {
    if (reset) {
      mLife = kDefaultLife;
      mLifeDrain = kDefaultLifeDrain;
    }
    const bool life = ReadFloatParameter(element, "Life", mLife);
    const bool drain = ReadFloatParameter(element, "LifeDrain", mLifeDrain);
    loaded = loaded && life && drain;
  }
  if (mRow.mapType) {
    // A reset brings the plain text back (the base reset cleared the supervisor message), so a
    // drill map's texts do not stay for the next map.
    if (reset) mTextId = BLWString(mRow.textId);
    const bool found = ReadIntParameter(element, "MapType", mMapType);
    if (found && mMapType == 2) {
      mTextId = BLWString(mRow.drillTextId);
      mSupervisorStart = BLWString(mRow.drillSupervisor);
    }
    loaded = loaded && found;
  }
  return loaded;
}

int32_t EFPMedicalEmergency::GetPoints() const {
  const EFreeplay* controller = EFreeplay::Running();
  return controller != nullptr ? controller->GetScoreSetting(mRow.score) : 0;
}

void EFPMedicalEmergency::Update() { fpevents::CheckTrackedPerson(*this, mVictimId); }

namespace fpevents {

std::unique_ptr<EFreeplayEvent> MakeMedicalKind(const char* typeName) {
  if (typeName == nullptr) return nullptr;
  for (const fpmedical::KindRow& row : fpmedical::kMedicalKinds) {
    if (std::strcmp(row.typeName, typeName) == 0) return std::make_unique<EFPMedicalEmergency>(row);
  }
  return nullptr;
}

}  // namespace fpevents
