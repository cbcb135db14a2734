// The observers of a gangster holding a house: EFPObserverHostageTaking (type 7, started by
// EFPHostageTaking) and EFPObserverBankRobbery (type 14, started by EFPBankRobbery). Both watch
// the gangster the event sent into the house with an EActionTag behind his way in; when that tag
// ends he takes the house over: the others inside become hostages, he draws a pistol, the
// house's active spawn points are switched off (and listed, to be switched on again), the house
// takes the megaphone and the event is announced.
//
// The hostage taker demands a flight car: a negotiation shows "ID_FLIGHT_CAR" and gives him the
// event's "TimeFlightCar" afresh; when his time runs out he attacks his hostages and the event is
// lost. A vehicle of type 19 brought within 1250 units becomes his getaway car (type 28, a rifle,
// one seat, out of the player's hands); he walks to it, gets in, and it follows the nearest
// "carescapepath". The bank robber stays the event's "TimeInBank" and then leaves the bank for
// the nearest "escapepath". Both end, without an event result, once the gangster is arrested,
// hurt, gone or seated. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "game/freeplay/freeplay_observer.h"

class EOpenHouse;
class EPerson;
class EVehicle;

// What the two share: the fields up to the spawn points, the take-over and the release.
class EFPGangsterHouseObserver : public EFreeplayObserver {
 public:
  bool IsDone() const { return mDone; }
  int32_t GetHouseId() const { return mHouseId; }
  float GetTimer() const { return mTimer; }
  // The identifiers of the spawn points switched off at the take-over, in that order.
  const std::vector<int32_t>& GetSpawnPoints() const { return mSpawnPoints; }

 protected:
  EFPGangsterHouseObserver(int32_t type, int32_t gangsterId, float timer);
  explicit EFPGangsterHouseObserver(int32_t type) : EFreeplayObserver(type) {}

  // The take-over at the end of the gangster's tag (`bank` chooses the kind's differences);
  // false when there was nothing to take over (done is then the kind's).
  bool TakeOver(EPerson& gangster, bool bank);
  // A gangster who took nothing over (nobody inside) goes his way again: the event had him
  // stand still (civilian behaviour 2) and keep his place.
  static void ReleaseUnheld(EPerson* gangster);
  // The listed spawn points on again (the list is emptied).
  void RestoreSpawnPoints();
  // The house's civilian hostages (behaviour 2) but `gangster` calm down (behaviour 0, state
  // word 2).
  void CalmHostages(const EPerson* gangster) const;
  // Reads the spawn-point list: a count checked against the bytes left, then the identifiers.
  bool ReadSpawnPoints(BLArchive& archive);
  void WriteSpawnPoints(BLArchive& archive) const;
  // The record of both behind the base fields: in the older layout the event's number (of the
  // kind `eventType`), whether he held the house and his time; else done, the house, the flight
  // car (`car`, null for a kind without one), the spawn points and the time.
  bool WriteHouseRecord(BLArchive& archive, const char* eventType, const int32_t* car);
  bool ReadHouseRecord(BLArchive& archive, int32_t* car);
  // Whether the gangster can no longer hold anyone: gone, hurt, arrested (linked), seated or in
  // a container.
  static bool IsOutOfAction(const EPerson* gangster);
  // The gangster as a person, null when gone.
  EPerson* Gangster() const;

  bool mDone = false;
  int32_t mHouseId = 0;
  std::vector<int32_t> mSpawnPoints;
  float mTimer = 0.0f;
};

class EFPObserverHostageTaking final : public EFPGangsterHouseObserver {
 public:
  static constexpr int32_t kType = 7;
  static constexpr float kStartTime = 300.0f;
  static constexpr int32_t kFlightCarType = 19;
  static constexpr float kFlightCarReach = 1250.0f;
  static constexpr float kAttackReach = 5000.0f;
  static constexpr const char* kFlightCarMessage = "ID_FLIGHT_CAR";
  static constexpr const char* kCarEscapePrefix = "carescapepath";

  explicit EFPObserverHostageTaking(int32_t gangsterId);
  // The load form.
  EFPObserverHostageTaking() : EFPGangsterHouseObserver(kType) {}

  int32_t Update() override;
  // The tag's end takes the house over; a negotiation about him restarts his time; his entering
  // the getaway car sends it along the nearest "carescapepath".
  int32_t OnActionEnd(const char* className, EActionInfo* info) override;
  // A negotiation through the megaphone is aimed at the house he holds.
  int32_t GetNegotiationPersonId() const override { return mHouseId != 0 ? mHouseId : -1; }
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  int32_t GetCarId() const { return mCarId; }
  // Whether the car stands outside the map's outer boundary, or at the last point of the
  // "carescapepath" it follows (a forward path leaves it standing at the map's edge there).
  static bool HasLeftMap(const EVehicle& car);

 private:
  // The first vehicle of type 19 with its body within reach of him, null for none.
  static EVehicle* FindFlightCar(EPerson& gangster);
  void TakeCar(EPerson& gangster, EVehicle& car);
  static void SendToCar(EPerson& gangster, EVehicle& car);
  void End(EPerson* gangster);
  // Seated in the getaway car: the car follows the nearest "carescapepath" (once).
  void DriveOff(EPerson& gangster) const;

  int32_t mCarId = 0;
};

class EFPObserverBankRobbery final : public EFPGangsterHouseObserver {
 public:
  static constexpr int32_t kType = 14;

  explicit EFPObserverBankRobbery(int32_t robberId);
  EFPObserverBankRobbery() : EFPGangsterHouseObserver(kType) {}

  int32_t Update() override;
  // The tag's end takes the bank over and starts his time in it.
  int32_t OnActionEnd(const char* className, EActionInfo* info) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

 private:
  // He leaves: the bank free again, he out along the nearest "escapepath".
  void Leave(EPerson& robber);
};

namespace fphostage {
// The gangster role's tuning values the take-over and the leaving set: his sight all round
// while he holds hostages (hostage taking); his reaction range (metres) short while he holds the
// house (3: no alarm at police outside his shooting range) and the street's again (20) once he
// leaves it.
inline constexpr float kHoldingSightAngle = 400.0f;
inline constexpr float kHoldingReactionRange = 3.0f;
inline constexpr float kLeavingReactionRange = 20.0f;
// The record layout with the spawn-point lists.
inline constexpr int32_t kHouseObserverRecordVersion = 315;
// Enters both observers in the load-creator table and the play's "observer" step.
void RegisterHouseObservers();
}  // namespace fphostage
