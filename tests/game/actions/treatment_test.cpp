// Treatment, examination, standing up, waving for help and contamination over the unit actions'
// world: the paramedic's call for a doctor, the doctor's tables by the patient's state, the
// mission's hook, the next patient, lost contact, old records, the gas cloud's contamination and
// the records of every class (written, read and written again; cut records fail).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/devices.h"
#include "game/actions/become_actions.h"
#include "game/actions/rescue_actions.h"
#include "game/actions/return_actions.h"
#include "game/actions/small_actions.h"
#include "game/actions/treat_actions.h"
#include "game/actions/unit_action_support.h"
#include "game/persons/role_squad.h"
#include "net/netarchive.h"
#include "tests/game/actions/record_round_trip.h"
#include "tests/game/actions/unit_actions_test_support.h"
#include "tests/support/temp_tree.h"

namespace {

// Counts the treatment hook besides the hints.
class TreatMission : public unitactiontest::HintMission {
 public:
  // A null person is recorded as -1, so a call without one still shows in the list. The
  // contamination flag is read during the call itself: afterwards the patient may already be
  // cured, and a report that came too early could no longer be told from a timely one.
  void OnTreatmentProgress(EPerson* person) override {
    progress.push_back(person != nullptr ? person->GetId() : -1);
    if (person != nullptr && person->IsContaminated()) ++toldWhileContaminated;
  }
  std::vector<int32_t> progress;
  int toldWhileContaminated = 0;
};

// Keeps the texts the actions show.
class TreatTicker : public ActionMessageTicker {
 public:
  // Keeps only the text, turned into a narrow string so that the tests can compare it with plain
  // literals such as "NEED_DOCTOR". The list grows by one entry for each call, so its size also
  // shows whether a message was repeated.
  void AddMessageForPlayer(const BLWString& text, int player, float, float, float) override {
    (void)player;
    texts.push_back(BLString(text).GetText());
  }
  std::vector<std::string> texts;
};

// The unit actions' world with a doctor, a paramedic and a plain squad prototype added, plus a
// mission and a ticker that record what the treatment reports. Tests place a unit and a patient,
// queue the action with Treat, then advance the unit with Step or StepUntilPhase and look at the
// flags on both persons. The recorders keep their entries over a whole test, so tests with several
// cases clear them in between.
class Treatment : public unitactiontest::World {
 protected:
  void SetUp() override {
    World::SetUp();
    // Done after World::SetUp so that this fixture's mission is the one the session points to.
    // Hints and progress of the treatment then arrive in "mission", which is where the tests look
    // for them.
    cursorSession.mission = &mission;
    SetActionMessageTicker(&ticker);
    personworld::PrototypeTraits doctorTraits;
    doctorTraits.role = PRT_SQUAD;
    // The two kinds of unit share the squad role and differ only in their traits: the "Heal"
    // command for the doctor, the "paramedicput" animation for the paramedic. The plain squad
    // prototype has neither and serves as a patient.
    doctorTraits.commands = {"Heal"};
    doctorPrototype = personworld::MakePrototype(doctorTraits);
    personworld::PrototypeTraits paramedicTraits;
    paramedicTraits.role = PRT_SQUAD;
    paramedicTraits.animations = {"paramedicput"};
    paramedicPrototype = personworld::MakePrototype(paramedicTraits);
    personworld::PrototypeTraits squadTraits;
    squadTraits.role = PRT_SQUAD;
    squadPrototype = personworld::MakePrototype(squadTraits);
  }
  void TearDown() override {
    // The ticker is a member of this fixture while the pointer to it is set outside, so it is
    // taken back before the fixture is destroyed.
    SetActionMessageTicker(nullptr);
    // Members declared here are destroyed before those of the base class. Dropping the scene now
    // removes its persons while the three prototypes they were made from still exist.
    scene.reset();
    World::TearDown();
  }

  // Makes a person from the prototype and sets the squad role on the person too. Doctor, Paramedic
  // and the squad patient all come through here, while civilians are made by Patient.
  EPerson* Unit(Prototype* prototype, const eng::Vec3& at) {
    EPerson* person = AddPerson(prototype, at);
    person->SetRole(PRT_SQUAD, true);
    return person;
  }
  EPerson* Doctor(const eng::Vec3& at = {}) { return Unit(doctorPrototype.get(), at); }
  EPerson* Paramedic(const eng::Vec3& at = {}) { return Unit(paramedicPrototype.get(), at); }
  // A civilian in the injury state with the life.
  EPerson* Patient(int32_t state, float life, const eng::Vec3& at = {100, 0, 0}) {
    EPerson* person = AddPersonAt(at);
    person->mInjuryState = state;
    person->mLife = life;
    return person;
  }
  // Appends the treatment without running it. The patient is marked as being treated by this call
  // already, but the checks that can refuse the patient run in the first Step, so a non-null
  // result does not mean that the treatment will go ahead.
  EActionTreatPerson* Treat(EPerson* unit, EPerson* patient, bool basicCare = false, bool next = false) {
    return unit->PushAction<EActionTreatPerson>(APM_APPEND, static_cast<EGenericObject*>(patient), basicCare, next);
  }
  // Null when the current action is of another class, and also when there is no current action,
  // since dynamic_cast passes null through. PhaseOf and TargetOf turn that null into values which
  // no expected phase or patient matches.
  static EActionTreatPerson* TreatOf(EPerson* unit) {
    return dynamic_cast<EActionTreatPerson*>(unit->GetCurrentAction());
  }
  // The current treatment's phase and patient (kNone and -2 without a treatment).
  static constexpr uint32_t kNone = 999;
  static uint32_t PhaseOf(EPerson* unit) {
    const EActionTreatPerson* treat = TreatOf(unit);
    return treat != nullptr ? treat->GetPhase() : kNone;
  }
  static int32_t TargetOf(EPerson* unit) {
    const EActionTreatPerson* treat = TreatOf(unit);
    return treat != nullptr ? treat->GetTargetId() : -2;
  }
  // Steps until the treatment reaches the phase (or ends); the ticks it took, -1 when never.
  int StepUntilPhase(EPerson* unit, uint32_t phase, int limit = 2000) {
    // The phase is compared before each step, so a unit already in the phase gives 0 without
    // moving, and a result of 1 means that one step was taken. On return the phase has been
    // entered but has not had a tick from here: the caller's next Step is the one whose effect is
    // measured. A phase entered by the very last step allowed still gives -1.
    for (int tick = 0; tick < limit; ++tick) {
      EActionTreatPerson* treat = TreatOf(unit);
      if (treat == nullptr) return -1;
      if (treat->GetPhase() == phase) return tick;
      Step(*unit);
    }
    return -1;
  }

  TreatMission mission;
  TreatTicker ticker;
  std::unique_ptr<PersonPrototype> doctorPrototype;
  std::unique_ptr<PersonPrototype> paramedicPrototype;
  std::unique_ptr<PersonPrototype> squadPrototype;
};

// ---------------------------------------------------------------------------------------------
// Paramedic

// At half life or below the paramedic calls for a doctor once, heals that tick, stands up and
// finishes; above it stabilises at 1.2 x the bleed rate and stays.
TEST_F(Treatment, AParamedicCallsForADoctorAtHalfLifeAndStabilisesAboveIt) {
  struct Case {
    float life;
    bool callsDoctor;
  };
  // The two lives lie on either side of half of the full 1000: 500 still calls for the doctor, 501
  // does not.
  for (const Case& c : {Case{500.0f, true}, Case{501.0f, false}}) {
    SCOPED_TRACE(c.life);
    ticker.texts.clear();
    EPerson* paramedic = Paramedic();
    ASSERT_TRUE(paramedic->IsParamedic());
    EPerson* patient = Patient(1, c.life);
    // Gives the patient something to do, so that the empty list checked after the first step
    // proves that the treatment stopped it.
    patient->PushAction<EActionNOP>(APM_APPEND);
    ASSERT_NE(Treat(paramedic, patient), nullptr);
    // Two flags with different spans: mBeingTreated is set as soon as the treatment is queued and
    // reserves the patient for this unit, while mTreated follows only with the first step. At the
    // end mTreated goes first, when the paramedic stands up, and the reservation goes when the
    // action finishes.
    EXPECT_TRUE(patient->mBeingTreated);
    EXPECT_EQ(patient->GetTreatedBy(), paramedic);
    EXPECT_EQ(Step(*paramedic), AR_RUNNING);
    EXPECT_TRUE(patient->mTreated);
    EXPECT_TRUE(patient->GetActionList().IsEmpty()) << "a patient under treatment stops its own actions";
    EXPECT_EQ(paramedic->GetTreatTarget(), patient->GetId());
    ASSERT_EQ(StepUntilPhase(paramedic, EActionTreatPerson::kHeal), 1);
    Step(*paramedic);
    // A bleed rate of 2 a second times 1.2 over a tick of 0.05 seconds gives 0.12, so 500 becomes
    // 500.12. The case that calls for the doctor must show the same gain, which proves that the
    // call does not replace that tick's healing.
    EXPECT_NEAR(patient->mLife, c.life + 2.0f * 1.2f * 0.05f, 1e-3f) << "heals in the tick it calls";
    if (c.callsDoctor) {
      EXPECT_EQ(ticker.texts, std::vector<std::string>{"NEED_DOCTOR"});
      EXPECT_EQ(PhaseOf(paramedic), EActionTreatPerson::kParamedicUp);
      EXPECT_EQ(Step(*paramedic), AR_RUNNING);
      EXPECT_FALSE(patient->mTreated);
      EXPECT_EQ(Step(*paramedic), AR_FINISHED);
      EXPECT_EQ(ticker.texts.size(), 1u);
      EXPECT_FALSE(patient->mBeingTreated) << "released at the end";
      EXPECT_FALSE(paramedic->HasTreatTarget());
    } else {
      // Life only rises from 501.12 here, so it never comes down to the half that would bring the
      // call. The paramedic has no end of its own in this phase and is stopped by ClearActions
      // below.
      Step(*paramedic, 20);
      EXPECT_TRUE(ticker.texts.empty());
      EXPECT_EQ(PhaseOf(paramedic), EActionTreatPerson::kHeal);
    }
    paramedic->ClearActions();
  }
}

// A patient already under treatment, or a dog, fails the treatment at once.
TEST_F(Treatment, ATreatedPatientOrADogFailsAtOnce) {
  personworld::PrototypeTraits dogTraits;
  // The "bark" animation is the only trait that sets this prototype apart, and it is what makes
  // the treatment refuse the patient. The injury state is set as well, so that the refusal cannot
  // come from the dog being unhurt.
  dogTraits.animations = {"bark"};
  auto dogPrototype = personworld::MakePrototype(dogTraits);
  for (bool paramedicUnit : {true, false}) {
    EPerson* unit = paramedicUnit ? Paramedic() : Doctor();
    EPerson* treated = Patient(1, 500.0f);
    // Set by hand in place of a second unit at work. The treatment is still accepted into the list
    // and fails only when it is stepped.
    treated->mTreated = true;
    ASSERT_NE(Treat(unit, treated), nullptr);
    EXPECT_EQ(Step(*unit), AR_FAILED);
    EPerson* dog = AddPerson(dogPrototype.get(), {100, 0, 0});
    dog->mInjuryState = 1;
    ASSERT_NE(Treat(unit, dog), nullptr);
    EXPECT_EQ(Step(*unit), AR_FAILED);
  }
}

// ---------------------------------------------------------------------------------------------
// Doctor

// Injured: the case goes down and opens, healing at the heal rate; the mission hears once at 75 %.
TEST_F(Treatment, ADoctorHealsAnInjuredPatientAndTellsTheMissionOnce) {
  EPerson* doctor = Doctor();
  EPerson* patient = Patient(1, 700.0f);
  ASSERT_NE(Treat(doctor, patient), nullptr);
  Step(*doctor);
  EXPECT_EQ(PhaseOf(doctor), EActionTreatPerson::kPutCase);
  EXPECT_TRUE(patient->mTreated);
  EXPECT_TRUE(patient->mClassified);
  EXPECT_TRUE(patient->mTreatMark);
  ASSERT_GE(StepUntilPhase(doctor, EActionTreatPerson::kHeal), 0);
  EXPECT_EQ(doctor->mEquipment, 0) << "the case lies on the ground";
  Step(*doctor);
  // Healing gives 0.5 a tick, which is 10 a second at 20 ticks.
  EXPECT_NEAR(patient->mLife, 700.5f, 1e-3f);
  EXPECT_TRUE(mission.progress.empty());
  // From 700.5 the 75 % mark at 750 comes after 99 more ticks and the full 1000 after 599. The
  // remaining ticks run with a healed patient, so a hook that fired again on later ticks would
  // show as a second entry.
  Step(*doctor, 700);
  EXPECT_EQ(mission.progress, std::vector<int32_t>{patient->GetId()});
  EXPECT_EQ(patient->mLife, patient->mMaxLife);
  EXPECT_EQ(Step(*doctor), AR_RUNNING) << "the doctor stays with a healed patient";
  // Stopping the treatment from outside must tidy up just as a normal end does: both flags on the
  // patient are cleared and the case lying on the ground returns to the doctor's hand. It must not
  // report progress a second time either.
  doctor->ClearActions();
  EXPECT_FALSE(patient->mTreated);
  EXPECT_FALSE(patient->mBeingTreated);
  EXPECT_EQ(doctor->mEquipment, treat_actions::kMedicalCase) << "the case back in the hand";
  EXPECT_EQ(mission.progress.size(), 1u);
}

// Dying: defibrillation at 3 a second until the patient is injured again, then healing. Dead: 20
// seconds, then the hint and the end. Basic care: no defibrillation.
TEST_F(Treatment, ADoctorDefibrillatesTheDyingAndGivesUpOnTheDead) {
  {
    SCOPED_TRACE("dying");
    EPerson* doctor = Doctor();
    EPerson* patient = Patient(2, -10.0f);
    ASSERT_NE(Treat(doctor, patient), nullptr);
    ASSERT_GE(StepUntilPhase(doctor, EActionTreatPerson::kDefib), 0);
    Step(*doctor);
    // 3 a second over a tick of 0.05 seconds is 0.15, so -10 becomes -9.85.
    EXPECT_NEAR(patient->mLife, -10.0f + 0.15f, 1e-4f);
    ASSERT_GE(StepUntilPhase(doctor, EActionTreatPerson::kHeal, 200), 0);
    EXPECT_EQ(patient->mInjuryState, 1);
    EXPECT_GT(patient->mLife, patient->mInjuredLifeDrain);
    // One defibrillation tick adds 0.15, so the life just past the limit lies less than 0.2 above
    // it. A healing tick of 0.5 on top would leave this window, which shows that the phase changed
    // before any healing was added.
    EXPECT_LT(patient->mLife, patient->mInjuredLifeDrain + 0.2f) << "healing replaces defibrillation at once";
    doctor->ClearActions();
  }
  {
    SCOPED_TRACE("dead");
    // The recorders still hold what the dying patient caused, and the checks below compare whole
    // lists.
    hintMission.hints.clear();
    mission.hints.clear();
    mission.progress.clear();
    EPerson* doctor = Doctor({0, 1000, 0});
    EPerson* patient = Patient(3, -30.0f, {100, 1000, 0});
    ASSERT_NE(Treat(doctor, patient), nullptr);
    ASSERT_GE(StepUntilPhase(doctor, EActionTreatPerson::kDefib), 0);
    int ticks = 0;
    // Waits for the list to run empty instead of for a result, with 1000 ticks as a bound so that
    // a treatment which never gives up fails the count below instead of hanging the test.
    while (!doctor->GetActionList().IsEmpty() && ticks < 1000) {
      Step(*doctor);
      ++ticks;
    }
    EXPECT_EQ(ticks, 401) << "20 seconds of 20 ticks, then the step below 0";
    EXPECT_EQ(patient->mLife, -30.0f);
    EXPECT_EQ(mission.hints, std::vector<std::string>{"HINT_DEFIB_DEAD"});
    EXPECT_TRUE(mission.progress.empty()) << "never for the dead";
  }
  {
    SCOPED_TRACE("basic care");
    EPerson* doctor = Doctor({0, 2000, 0});
    EPerson* patient = Patient(2, -10.0f, {100, 2000, 0});
    ASSERT_NE(Treat(doctor, patient, true), nullptr);
    EActionResult result = AR_RUNNING;
    // Stops at the first result other than running, so "result" holds how the action ended. Ten
    // ticks are far fewer than the 20 seconds of defibrillation, and the unchanged life confirms
    // that none took place.
    for (int tick = 0; tick < 10 && result == AR_RUNNING; ++tick) result = Step(*doctor);
    EXPECT_EQ(result, AR_FINISHED);
    EXPECT_EQ(doctor->mEquipment, treat_actions::kMedicalCase);
    EXPECT_EQ(patient->mLife, -10.0f);
  }
}

// Not injured: a squad member below full health and a biologically contaminated civilian (held by
// EActionNOP) are healed to the full and released; the civilian is cured with resistance 1.0.
TEST_F(Treatment, ADoctorCaresForASquadMemberAndCuresAContaminatedCivilian) {
  struct Case {
    const char* what;
    bool squad;
  };
  for (const Case& c : {Case{"squad member", true}, Case{"contaminated civilian", false}}) {
    SCOPED_TRACE(c.what);
    mission.progress.clear();
    EPerson* doctor = Doctor();
    EPerson* patient = c.squad ? Unit(squadPrototype.get(), {100, 0, 0}) : Patient(0, 1000.0f);
    // The caring phases work on mHealth, not on the mLife that the injured cases use. The civilian
    // therefore has full life and state 0 and lacks only 100 health.
    patient->mHealth = 900.0f;
    // Slot 2 is the biological kind, the one whose resistance is IR_BIOLOGICAL. The tests below
    // use slot 1 with IR_CHEMICAL and slot 0 with IR_ATOMIC.
    if (!c.squad) patient->mContaminated[2] = true;
    ASSERT_NE(Treat(doctor, patient), nullptr);
    Step(*doctor);
    EXPECT_EQ(PhaseOf(doctor), EActionTreatPerson::kPutCaseCare);
    EXPECT_TRUE(patient->mTreated);
    const std::vector<std::string> held =
        c.squad ? std::vector<std::string>{"EActionTurnTo"} : std::vector<std::string>{"EActionTurnTo", "EActionNOP"};
    // The first step makes the patient turn, and a civilian is then held in place by a waiting
    // action behind the turn. A squad member gets the turn alone.
    EXPECT_EQ(Names(*patient), held);
    // Empties the patient's list early: the doctor must still finish the care, so the treatment
    // may not depend on those actions staying there.
    patient->ClearActions();
    EActionResult result = AR_RUNNING;
    int ticks = 0;
    for (; ticks < 1000 && result == AR_RUNNING; ++ticks) result = Step(*doctor);
    EXPECT_EQ(result, AR_FINISHED);
    EXPECT_EQ(patient->mHealth, patient->mMaxHealth);
    EXPECT_FALSE(patient->mTreated);
    EXPECT_FALSE(patient->mContaminated[2]);
    if (!c.squad) {
      EXPECT_EQ(patient->mResistance[IR_BIOLOGICAL], 1.0f);
      EXPECT_FALSE(patient->TryContaminate(2, -1)) << "immune after the cure";
    }
    // The hook belongs to the injured: a person who was merely cared for is never reported, even
    // when cured.
    EXPECT_TRUE(mission.progress.empty());
  }
}

// A biologically contaminated injured patient is healed and cured; the mission hears of it only
// once it is no longer contaminated.
TEST_F(Treatment, AContaminatedInjuredPatientIsCuredBeforeTheHook) {
  EPerson* doctor = Doctor();
  // 900 is already beyond the 75 % mark, so contamination is all that holds the hook back from the
  // first healing tick. After 150 ticks the life is about 975, and the next 100 take it past the
  // point where it is full and the cure has happened.
  EPerson* patient = Patient(1, 900.0f);
  patient->mContaminated[2] = true;
  ASSERT_NE(Treat(doctor, patient), nullptr);
  ASSERT_GE(StepUntilPhase(doctor, EActionTreatPerson::kHeal), 0);
  Step(*doctor, 150);
  EXPECT_TRUE(mission.progress.empty()) << "not while contaminated";
  Step(*doctor, 100);
  EXPECT_EQ(patient->mLife, patient->mMaxLife);
  EXPECT_FALSE(patient->mContaminated[2]);
  EXPECT_EQ(patient->mResistance[IR_BIOLOGICAL], 1.0f);
  EXPECT_EQ(mission.progress.size(), 1u);
  // Looks at the order within the tick: the contamination has to be cleared before the hook is
  // called, not merely by the end of the step.
  EXPECT_EQ(mission.toldWhileContaminated, 0);
}

// With the continue flag: no further patient keeps the doctor at the healed one; with one, it
// moves on with a new treatment and the old one finishes.
TEST_F(Treatment, ADoctorGoesOnToTheNextPatient) {
  mission.counters["Injured Persons"] = 1;
  EPerson* doctor = Doctor();
  EPerson* patient = Patient(1, 990.0f);
  ASSERT_NE(Treat(doctor, patient, false, true), nullptr);
  ASSERT_GE(StepUntilPhase(doctor, EActionTreatPerson::kHeal), 0);
  // 990 needs 20 ticks at 0.5 to reach 1000, so the other 20 pass with a healed patient and nobody
  // else in need. The doctor must neither finish nor lose its target in that time.
  Step(*doctor, 40);
  ASSERT_NE(TreatOf(doctor), nullptr) << "nobody else to treat";
  EXPECT_EQ(TargetOf(doctor), patient->GetId());
  // The new patient appears only now, 400 away and well out of treating reach. A single step has
  // to be enough for the doctor to notice, end the old treatment and queue the new one.
  EPerson* next = Patient(1, 400.0f, {400, 0, 0});
  Step(*doctor);
  EXPECT_FALSE(patient->mBeingTreated) << "the old treatment ended";
  const EActionList& list = doctor->GetActionList();
  ASSERT_GT(list.GetCount(), 0);
  // Taken from the end of the list, because the new treatment need not be the current action:
  // others may stand before it.
  const auto* queued = dynamic_cast<const EActionTreatPerson*>(list.GetAt(list.GetCount() - 1));
  ASSERT_NE(queued, nullptr);
  EXPECT_EQ(queued->GetTargetId(), next->GetId());
  // The continue flag has to be handed on, or the doctor would stop after the second patient. The
  // new patient is also reserved at once, as with any queued treatment, although the doctor has
  // not reached it yet.
  EXPECT_TRUE(queued->ContinuesWithNext());
  EXPECT_TRUE(next->mBeingTreated);
  EXPECT_EQ(doctor->mEquipment, treat_actions::kMedicalCase);
  doctor->ClearActions();
}

// Out of contact (beyond 50 edge distance, hidden, in a container) the doctor stands up and fails;
// the paramedic stands up and finishes. Within 50 nothing happens.
TEST_F(Treatment, LostContactEndsTheTreatment) {
  struct Case {
    const char* what;
    std::function<void(EPerson&)> move;
    bool lost;
  };
  // The edge distance here is the centre distance less 60: standing at 100 gives 40, which is
  // within reach, and standing at 150 gives 90, which is not. The last two cases leave the patient
  // where it is, so distance plays no part in them.
  const Case cases[] = {
      {"edge 40", [&](EPerson& p) { Stand(p, {100, 0, 0}); }, false},
      {"edge 90", [&](EPerson& p) { Stand(p, {150, 0, 0}); }, true},
      {"hidden", [](EPerson& p) { p.SetHidden(true); }, true},
      {"in a container", [](EPerson& p) { p.mContainerID = 4711; }, true},
  };
  for (const Case& c : cases) {
    for (bool paramedicUnit : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (paramedicUnit ? " paramedic" : " doctor"));
      EPerson* unit = paramedicUnit ? Paramedic() : Doctor();
      // 800 lies above half life, so a paramedic would stay in the healing phase by itself.
      // Standing up can then only come from the lost contact and not from the call for a doctor.
      EPerson* patient = Patient(1, 800.0f);
      ASSERT_NE(Treat(unit, patient), nullptr);
      ASSERT_GE(StepUntilPhase(unit, EActionTreatPerson::kHeal), 0);
      // Changed only once healing has begun, so this tests the check made during treatment and not
      // the one at its start.
      c.move(*patient);
      const EActionResult result = Step(*unit);
      if (!c.lost) {
        EXPECT_EQ(result, AR_RUNNING);
      } else if (paramedicUnit) {
        EXPECT_EQ(PhaseOf(unit), EActionTreatPerson::kParamedicUp);
        EXPECT_EQ(Step(*unit, 3), AR_FINISHED);
      } else {
        EXPECT_EQ(result, AR_FAILED);
        EXPECT_TRUE(unit_actions::IsPlaying(*unit, "standup"));
      }
      unit->ClearActions();
      EXPECT_FALSE(patient->mTreated);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Records

// Records of versions below 258 and 264 load with the defaults of what they do not hold.
TEST_F(Treatment, OldRecordsLoadWithDefaults) {
  struct Case {
    int32_t version;
    float defib;
    bool flags;
  };
  // Each version sits next to a limit: 257 holds neither optional part, 263 has the defibrillation
  // time but no flags, and 264 has both. The expected 20.0 is the reader's default, while 7.5 can
  // only come from the record.
  for (const Case& c : {Case{257, 20.0f, false}, Case{263, 7.5f, false}, Case{264, 7.5f, true}}) {
    SCOPED_TRACE(c.version);
    EActionTreatPerson stored;
    BLNetArchive out;
    // The qualified call writes the base action's part alone instead of the whole treatment. The
    // treatment's own fields follow by hand, in the order in which the reader takes them.
    static_cast<EAction&>(stored).EAction::SerializeTo(out);
    out.WriteInt32(42);
    out.WriteUInt32(EActionTreatPerson::kDefib);
    out.WriteInt32(-1);
    if (c.version >= 258) out.WriteFloat(7.5f);
    if (c.version >= 264) {
      out.WriteBool(true);
      out.WriteBool(true);
    }
    // This last field is present in every version. A reader that took too much or too little of
    // the optional part would meet the wrong bytes here, so the final check also guards the layout
    // before it.
    out.WriteBool(true);
    BLNetArchive in(out.GetStream());
    // Has to precede SerializeFrom, which chooses the optional fields by the archive's version.
    in.SetVersion(c.version);
    EActionTreatPerson read;
    ASSERT_TRUE(read.SerializeFrom(in));
    EXPECT_EQ(read.GetTargetId(), 42);
    EXPECT_EQ(read.GetPhase(), EActionTreatPerson::kDefib);
    EXPECT_EQ(read.GetDefibTimeLeft(), c.defib);
    EXPECT_EQ(read.IsBasicCareOnly(), c.flags);
    EXPECT_EQ(read.ContinuesWithNext(), c.flags);
    EXPECT_TRUE(read.IsStabilisedReported());
  }
}

TEST_F(Treatment, RecordsRoundTripInEveryArchive) {
  EPerson* doctor = Doctor();
  EPerson* patient = Patient(1, 500.0f);
  EObject* cloud = AddObjectAt({0, 500, 0});
  EObject* source = AddObjectAt({0, 600, 0});
  EVehicle* truck = AddVehicle(nullptr, {0, 900, 0});
  // Each row pairs a class name with a function that queues an action of that class on an actor
  // suited to it. The arguments are mostly distinct values, and both treatment flags are set, so a
  // field lost on the way would not pass as its default.
  recordtest::ExpectRecordRows({
      {"EActionTreatPerson", [&] { return Treat(doctor, patient, true, true); }},
      {"EActionCheckVictim",
       [&] { return doctor->PushAction<EActionCheckVictim>(APM_APPEND, static_cast<EGenericObject*>(patient), 5.0f); }},
      {"EActionStandUp", [&] { return patient->PushAction<EActionStandUp>(APM_APPEND, 3.0f); }},
      {"EActionWaveHelp", [&] { return patient->PushAction<EActionWaveHelp>(APM_APPEND, 4.0f); }},
      {"EActionContaminationByObject",
       [&] {
         return cloud->PushAction<EActionContaminationByObject>(APM_APPEND, static_cast<EGenericObject*>(source), 1u,
                                                                150.0f);
       }},
      {"EActionContaminationByVehicle",
       [&] {
         return cloud->PushAction<EActionContaminationByVehicle>(APM_APPEND, static_cast<EGenericObject*>(truck), 2u,
                                                                 200.0f);
       }},
  }, true);

  // The registry's injury action keeps cause 0 and factor 0.5.
  std::unique_ptr<EAction> injured(CreateActionByName("EActionBecomeInjured"));
  ASSERT_NE(injured, nullptr);
  BLNetArchive out;
  ASSERT_TRUE(injured->SerializeTo(out));
  BLNetArchive in(out.GetStream());
  EActionBecomeInjured base;
  // Reads just the base part, which leaves the archive at the first field of the injury action
  // itself. The cause and then the factor can so be read raw.
  ASSERT_TRUE(static_cast<EAction&>(base).EAction::SerializeFrom(in));
  // Both start with values other than the expected ones, so a read that leaves them untouched
  // fails the checks.
  uint32_t cause = 99;
  float factor = 0.0f;
  in.ReadUInt32(cause);
  in.ReadFloat(factor);
  EXPECT_EQ(cause, 0u);
  EXPECT_EQ(factor, 0.5f);
}

// ---------------------------------------------------------------------------------------------
// Examination, standing up, waving

TEST_F(Treatment, CheckVictimKneelsExaminesAndFailsBeyondReach) {
  EPerson* doctor = Doctor();
  EPerson* victim = Patient(1, 500.0f);
  ASSERT_NE(doctor->PushAction<EActionCheckVictim>(APM_APPEND, static_cast<EGenericObject*>(victim), 1.0f), nullptr);
  EXPECT_FALSE(doctor->GetCurrentAction()->IsInterruptible());
  EActionResult result = AR_RUNNING;
  int ticks = 0;
  for (; ticks < 100 && result == AR_RUNNING; ++ticks) result = Step(*doctor);
  EXPECT_EQ(result, AR_FINISHED);
  EXPECT_EQ(ticks, 23) << "kneel, start, 20 ticks of one second, stand";
  EXPECT_EQ(victim->mLife, 500.0f) << "the victim is not changed";
  // Beyond 100 (edge distance 170).
  Stand(*victim, {230, 0, 0});
  // The action is accepted for a victim out of reach as well. The distance of 230 less 60, which
  // is 170, is looked at only in the first step.
  ASSERT_NE(doctor->PushAction<EActionCheckVictim>(APM_APPEND, static_cast<EGenericObject*>(victim), 1.0f), nullptr);
  EXPECT_EQ(Step(*doctor), AR_FAILED);
}

TEST_F(Treatment, StandingUpFindsAFreePlaceOrSaysSo) {
  for (bool found : {true, false}) {
    SCOPED_TRACE(found);
    // The route finder of the test world answers as told: "found" decides whether there is a free
    // place, "step" is how far it lies from the person, and "radii" records the search radius of
    // each query. The single entry checked below shows one search of radius 100.
    routeFinder.found = found;
    routeFinder.step = {20.0f, 0.0f, 0.0f};
    routeFinder.radii.clear();
    EPerson* person = AddPersonAt({0, 0, 0});
    person->SetName(BLWString(u"Lying"));
    ASSERT_NE(person->PushAction<EActionStandUp>(APM_NEXT, 3.0f), nullptr);
    EXPECT_EQ(Step(*person), AR_RUNNING);
    EXPECT_TRUE(unit_actions::IsPlaying(*person, "standup3"));
    EXPECT_EQ(routeFinder.radii, std::vector<float>{100.0f});
    if (found) {
      EXPECT_EQ(person->mPosition.x, 20.0f);
      EXPECT_EQ(person->mPlacement, 6);
    } else {
      // Without a free place the person stays where it is and a message names it, but the action
      // goes on: the animation and the timing below are the same in both rounds.
      EXPECT_EQ(person->mPosition.x, 0.0f);
      EXPECT_TRUE(Printed("?Could not find free position in action 'StandUp' for person Lying"));
    }
    // 3 seconds are 60 ticks. With the first step above this makes 58, still running, and the end
    // must come within the next three.
    EXPECT_EQ(Step(*person, 57), AR_RUNNING);
    EXPECT_EQ(Step(*person, 3), AR_FINISHED) << "idle after 3 seconds";
  }
}

TEST_F(Treatment, WavingForHelpEndsInTheIdlePose) {
  EPerson* person = AddPersonAt({0, 0, 0});
  ASSERT_NE(person->PushAction<EActionWaveHelp>(APM_APPEND, 0.5f), nullptr);
  EXPECT_EQ(Step(*person), AR_RUNNING);
  EXPECT_TRUE(unit_actions::IsPlaying(*person, "wavehelp"));
  // Half a second is 10 ticks: nine have passed after this line and the waving still runs.
  EXPECT_EQ(Step(*person, 8), AR_RUNNING);
  EXPECT_EQ(Step(*person, 3), AR_FINISHED) << "after half a second";
  EObject* object = AddObjectAt({0, 500, 0});
  // A plain object may queue the action, but its first step ends it without waiting for the 5
  // seconds.
  ASSERT_NE(object->PushAction<EActionWaveHelp>(APM_APPEND, 5.0f), nullptr);
  EXPECT_EQ(Step(*object), AR_FINISHED) << "only persons wave";
}

// ---------------------------------------------------------------------------------------------
// Contamination

// A gas cloud over a vehicle contaminates the persons within its radius who are not contaminated
// yet; the vehicle in a container switches the effects off and contaminates nobody; a vanished
// source ends the action.
TEST_F(Treatment, AGasCloudFollowsItsSourceAndContaminatesAround) {
  EVehicle* truck = AddVehicle(nullptr, {0, 0, 0});
  EObject* cloud = AddObjectAt({500, 500, 0});
  // The persons stand at height 50, where the cloud will float, so their distance to it is purely
  // horizontal. With a radius of 150 they test 100 inside, exactly 150 still included and 151 left
  // out. The fourth is within reach at 100 but already contaminated.
  EPerson* inside = Patient(0, 1000.0f, {100, 0, 50});
  EPerson* edge = Patient(0, 1000.0f, {0, 150, 50});
  EPerson* outside = Patient(0, 1000.0f, {151, 0, 50});
  EPerson* already = Patient(0, 1000.0f, {0, -100, 50});
  already->mContaminated[0] = true;
  // Resistance decides whether contamination takes hold, and at 1.0 it is refused, as after a
  // cure. With 0 for all four, only distance and earlier contamination can make a difference.
  for (EPerson* person : {inside, edge, outside, already}) person->mResistance[IR_CHEMICAL] = 0.0f;
  auto* action = cloud->PushAction<EActionContaminationByVehicle>(APM_APPEND, static_cast<EGenericObject*>(truck), 1u,
                                                                   150.0f);
  ASSERT_NE(action, nullptr);
  EXPECT_TRUE(action->AreEffectsOn());
  // In a container first: nobody, effects off.
  truck->mContainerID = 4711;
  // The cloud moves to its source even while the effects are off: it started at 500, 500 and must
  // now stand over the truck. Only the effects and the contamination wait until the truck has left
  // the container.
  EXPECT_EQ(Step(*cloud), AR_RUNNING);
  EXPECT_EQ(cloud->mPosition.x, 0.0f);
  EXPECT_EQ(cloud->mPosition.z, 50.0f) << "the cloud floats 50 above its source";
  EXPECT_FALSE(action->AreEffectsOn());
  EXPECT_FALSE(inside->IsContaminated());
  truck->mContainerID = -1;
  EXPECT_EQ(Step(*cloud), AR_RUNNING);
  EXPECT_TRUE(action->AreEffectsOn());
  EXPECT_TRUE(inside->mContaminated[1]);
  EXPECT_TRUE(edge->mContaminated[1]);
  EXPECT_FALSE(outside->IsContaminated());
  EXPECT_FALSE(already->mContaminated[1]) << "never a second contamination";
  // The action must notice that its source has left the scene and end with AR_DONE instead of
  // following it further.
  scene->RemoveActor(truck);
  EXPECT_EQ(Step(*cloud), AR_DONE);
}

// The object form: a source given must be an object; a source in a container switches off.
TEST_F(Treatment, ContaminationByObjectSwitchesOffInAContainer) {
  EObject* cloud = AddObjectAt({0, 0, 0});
  EObject* source = AddObjectAt({0, 0, 0});
  EVehicle* truck = AddVehicle(nullptr, {0, 0, 0});
  // A vehicle as source is refused when the action is queued, so nothing is left in the cloud's
  // list and the action queued below is the one that Step runs.
  EXPECT_EQ(cloud->PushAction<EActionContaminationByObject>(APM_APPEND, static_cast<EGenericObject*>(truck), 0u, 100.0f),
            nullptr);
  // The source is at the origin and the cloud 50 above it, so this person is 50 away, well within
  // the radius of 100. Only the container can keep the contamination off.
  EPerson* person = Patient(0, 1000.0f, {50, 0, 50});
  person->mResistance[IR_ATOMIC] = 0.0f;
  auto* action =
      cloud->PushAction<EActionContaminationByObject>(APM_APPEND, static_cast<EGenericObject*>(source), 0u, 100.0f);
  ASSERT_NE(action, nullptr);
  source->mContainerID = 4711;
  Step(*cloud);
  EXPECT_FALSE(action->AreEffectsOn());
  EXPECT_FALSE(person->IsContaminated());
  source->mContainerID = -1;
  Step(*cloud);
  EXPECT_TRUE(action->AreEffectsOn());
  EXPECT_TRUE(person->mContaminated[0]);
}

}  // namespace
