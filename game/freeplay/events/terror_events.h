// The terror kinds of freeplay, both built on hidden placeholders the map designer laid out:
// EFPTerroristAttack sets off a blast at a prepared site (a plain object whose only fire object
// is of the material "bombexplosionterrorattack"): the site burns, the persons around it are
// injured and contaminated, the fire objects around it catch fire, and terrorists hide at the
// "terroristspawn" places. EFPTerrorists is a bomb threat: terrorists hide at the spawn places,
// bombs copied from the hidden "terroristbomb" places are planted in view, and a countdown runs
// on the navigator; bombs still in place when it expires go off. Both kinds hold every object by
// identifier and look it up on each use. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "game/freeplay/events/freeplay_event.h"

namespace fpevents {
// The maker of the group: the kind of one of the two type names, null for any other.
std::unique_ptr<EFreeplayEvent> MakeTerrorKind(const char* typeName);
}  // namespace fpevents

namespace fpterror {
// The names and the material the kinds look for on the map (case ignored).
inline constexpr const char16_t* kSpawnPrefix = u"terroristspawn";
inline constexpr const char16_t* kBombPlaceName = u"terroristbomb";
inline constexpr const char* kSiteMaterial = "bombexplosionterrorattack";
inline constexpr const char* kSitePrototype = "EXPLOSIONTERRORATTACK";
// The blast's sounds, one drawn per attack.
inline constexpr const char* kBlastSoundA = "mod:Audio/FX/destruction/explosion03.wav";
inline constexpr const char* kBlastSoundB = "mod:Audio/FX/destruction/explosion04.wav";
// The attack's terrorists: at most this many per run.
inline constexpr int32_t kAttackTerrorists = 3;
// The terrorists' gangster behaviour.
inline constexpr int32_t kTerroristBehaviour = 1;
// The countdown's value once it was stopped with the bombs cleared.
inline constexpr float kStoppedCountdown = -0.1f;
// The most identifiers a list of the records may hold; a longer count fails the load.
inline constexpr uint32_t kMaxRecordIds = 65536;

// The navigator's text of a countdown: whole minutes and the seconds left over, "%02d:%02d";
// a countdown below zero shows 00:00.
void FormatCountdown(float secondsLeft, char (&text)[16]);
// Up to `count` distinct entries of the list chosen at random (rand15 modulo the length, drawn
// again on a repeat); every entry, in order, when the list holds no more than `count`.
std::vector<int32_t> ChooseDistinct(const std::vector<int32_t>& ids, int32_t count);
}  // namespace fpterror

// A bomb has gone off at a prepared site; terrorists hide near their spawn places.
class EFPTerroristAttack final : public EFreeplayEvent {
 public:
  EFPTerroristAttack();
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  // Hides the spawn placeholders and collects them and the blast sites (whose models hide).
  void Init() override;
  float GetAverageFrequency() const override { return mAverageFrequency; }
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  // Solved once nothing of the event burns, nobody of it is injured, contaminated or dead and
  // no terrorist is free (present, alive, neither linked to a unit nor contained); lost once a
  // person of the event is dead.
  void Update() override;

  const std::vector<int32_t>& GetExplosionSites() const { return mExplosionSites; }
  const std::vector<int32_t>& GetSpawnPoints() const { return mSpawnPoints; }
  const std::vector<int32_t>& GetTerrorists() const { return mTerrorists; }
  float GetRadiusInjuredPersons() const { return mRadiusInjuredPersons; }
  float GetRadiusBurningHouses() const { return mRadiusBurningHouses; }

 private:
  bool HasFreeTerrorist() const;

  std::vector<int32_t> mExplosionSites;
  std::vector<int32_t> mSpawnPoints;
  std::vector<int32_t> mTerrorists;
  float mRadiusInjuredPersons = 500.0f;
  float mRadiusBurningHouses = 500.0f;
};

// A bomb threat: hidden terrorists, planted bombs and a countdown on the navigator.
class EFPTerrorists final : public EFreeplayEvent {
 public:
  EFPTerrorists();
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  // Hides and collects the bomb places and the spawn placeholders.
  void Init() override;
  float GetAverageFrequency() const override { return mAverageFrequency; }
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  // The bombs' and terrorists' state, the countdown (whole seconds), then the ends.
  void Update() override;
  // The bomb goes off: its sound and fire, the persons within "ExplosionRadius" tagged and
  // injured, the fire objects there ignited; the bomb is taken off the map.
  void ExplodeBomb(EGenericObject& bomb);
  // Finishes the run (announced); destroyed bombs and dead terrorists are handed to destruction
  // markers, hidden ones removed; the countdown is set back for the next run.
  void FinishAndRelease(bool solved);

  const std::vector<int32_t>& GetSpawnPoints() const { return mSpawnPoints; }
  const std::vector<int32_t>& GetTerrorists() const { return mTerrorists; }
  const std::vector<int32_t>& GetBombPlaces() const { return mBombPlaces; }
  const std::vector<int32_t>& GetBombs() const { return mBombs; }
  float GetBombTime() const { return mBombTime; }
  int32_t GetNumOfBombs() const { return mNumOfBombs; }
  int32_t GetNumOfTerrorists() const { return mNumOfTerrorists; }
  float GetBombTimeLeft() const { return mBombTimeLeft; }
  float GetSecondAccumulator() const { return mSecondAccumulator; }
  bool IsBombTimerRunning() const { return mBombTimerRunning; }
  bool AreBombsCleared() const { return mBombsCleared; }
  bool AreTerroristsCleared() const { return mTerroristsCleared; }
  float GetExplosionRadius() const { return mExplosionRadius; }

 private:
  void CountDown();

  std::vector<int32_t> mSpawnPoints;
  std::vector<int32_t> mTerrorists;
  std::vector<int32_t> mBombPlaces;
  std::vector<int32_t> mBombs;
  float mBombTime = 180.0f;
  int32_t mNumOfBombs = 4;
  int32_t mNumOfTerrorists = 5;
  float mBombTimeLeft = 0.0f;
  float mSecondAccumulator = 0.0f;
  bool mBombTimerRunning = true;
  bool mBombsCleared = false;
  bool mTerroristsCleared = false;
  float mExplosionRadius = 500.0f;
};
