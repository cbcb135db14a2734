// A unit treats an injured or contaminated person (EActionTreatPerson). A paramedic (its squad
// role has the paramedic flag) stabilises the patient and calls for a doctor below half its
// maximum life; every other unit is a doctor: it puts the medical case down, defibrillates a dying
// or dead patient, heals, cures a biological contamination and may go on to the next patient by
// itself. The unit stays with its patient until it gets another order, the patient is taken away
// or the doctor moves on.
//
// The patient and the case on the ground are held by identifier and looked up on every use.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "game/actions/action.h"

class EGenericObject;
class EPerson;

namespace treat_actions {

// The patient is out of contact beyond this 2D edge distance.
inline constexpr float kContactDistance = 50.0f;
// A paramedic calls for a doctor at or below this share of the patient's maximum life.
inline constexpr float kDoctorShare = 0.5f;
// A paramedic heals at this multiple of the patient's bleed rate.
inline constexpr float kParamedicHealFactor = 1.2f;
// Life per second a defibrillator gives.
inline constexpr float kDefibLifePerSecond = 3.0f;
// Seconds a doctor tries on a dead patient.
inline constexpr float kDefibSeconds = 20.0f;
// The mission hears of a patient once it reaches this share of its maximum life.
inline constexpr float kStabilisedShare = 0.75f;
// The equipment bit of the medical case in the doctor's hand.
inline constexpr int32_t kMedicalCase = 1024;
// The case's object flag.
inline constexpr uint32_t kCaseFlag = 0x80000000u;
inline constexpr const char16_t* kCasePrototype = u"mod:Prototypes/Objects/Equipment/tvkcase.zqp";
// Where the case lies from the doctor: ahead, along the side axis, up.
inline constexpr float kCaseAhead = 8.0f;
inline constexpr float kCaseSide = -30.0f;
inline constexpr float kCaseUp = 35.0f;
// The doctor turns to the point this far ahead of the patient.
inline constexpr float kKneelAhead = 30.0f;
inline constexpr const char* kNeedDoctorText = "NEED_DOCTOR";
inline constexpr const char16_t* kNeedDoctorVoice = u"mod:Audio/FX/Voices/Hints/NEED_DOCTOR.wav";
inline constexpr const char* kDefibDeadHint = "HINT_DEFIB_DEAD";
// The record versions from which the defibrillation time and the two flags are stored.
inline constexpr int32_t kDefibTimeVersion = 258;
inline constexpr int32_t kFlagsVersion = 264;

// The person by identifier (null when none or not a person).
EPerson* FindPerson(int32_t id);
// Marks the person under treatment or not; a change to under treatment stops and clears its
// actions (their end hooks told).
void SetUnderTreatment(EPerson& person, bool on);

}  // namespace treat_actions

class EActionTreatPerson : public EActionClass<EActionTreatPerson> {
 public:
  static constexpr const char* kClassName = "EActionTreatPerson";
  // The steps of the two sequences (a paramedic uses 0, 10, 12, 13 and 14).
  enum Phase : uint32_t {
    kStart = 0,
    kPutCase = 1,
    kOpenCase = 2,
    kPutCaseCare = 3,
    kOpenCaseCare = 4,
    kKneel = 5,
    kCareStand = 6,
    kDone = 7,
    kCareTreat = 8,
    kCare = 9,
    kHeal = 10,
    kDefib = 11,
    kParamedicDown = 12,
    kParamedicUp = 13,
    kFinished = 14,
  };

  EActionTreatPerson() = default;
  ~EActionTreatPerson() override;

  // False for an owner that is not a person or without a patient; the owner becomes the
  // patient's treating unit and the patient is reserved.
  bool Init(EGenericObject* owner, EGenericObject* patient, bool basicCareOnly = false,
            bool continueWithNext = false);
  EActionResult Update() override;
  void OnEnd(bool aborted) override;
  // Owner, slot 1 the patient id, slot 2 the phase.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  int32_t GetTargetId() const { return mTargetId; }
  uint32_t GetPhase() const { return mPhase; }
  int32_t GetCaseId() const { return mCaseId; }
  float GetDefibTimeLeft() const { return mDefibTimeLeft; }
  bool IsBasicCareOnly() const { return mBasicCareOnly; }
  bool ContinuesWithNext() const { return mContinueWithNext; }
  bool IsStabilisedReported() const { return mStabilisedReported; }

 private:
  EActionResult UpdateParamedic(EPerson& owner, EPerson& patient);
  EActionResult UpdateDoctor(EPerson& owner, EPerson& patient);
  EActionResult Heal(EPerson& owner, EPerson& patient);
  EActionResult Defibrillate(EPerson& owner, EPerson& patient);
  void PutCaseDown(EPerson& owner);
  void RemoveCase();
  // The case leaves the ground and goes back into the doctor's hand.
  void TakeCaseBack(EPerson& owner);
  void PlayCase(const char* animation) const;

  int32_t mTargetId = 0;
  uint32_t mPhase = kStart;
  int32_t mCaseId = -1;
  float mDefibTimeLeft = treat_actions::kDefibSeconds;
  bool mBasicCareOnly = false;
  bool mContinueWithNext = false;
  bool mStabilisedReported = false;
};
