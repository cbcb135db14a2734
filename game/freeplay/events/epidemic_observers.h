// The observers of the epidemic kinds (epidemic_events.h): the hail storm's damage over ten
// seconds, the radioactive cloud's source mark, the two infection observers that spread a flu
// from person to person, the smog's fog period and the cadavers' hold on contaminated civilians.
// Each holds identifiers only and finds its objects on use; each registers its load creator
// (RegisterEpidemicObservers). Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math.h"
#include "game/freeplay/freeplay_observer.h"

class EPerson;

namespace fpevents {
// Registers the load creators of the observers below (idempotent).
void RegisterEpidemicObservers();
}  // namespace fpevents

// Type 20: the hail storm takes the weather's special state, wrecks parked civil cars out of view
// and injures civilians spread over ten seconds, announces the event at the first wreck (or at
// the end) and gives the weather back.
class EFPObserverHail final : public EFreeplayObserver {
 public:
  static constexpr int32_t kType = 20;
  static constexpr float kStormSeconds = 10.0f;
  EFPObserverHail(int32_t persons, int32_t cars, const eng::Vec3& centre, int32_t eventId);
  EFPObserverHail() : EFreeplayObserver(kType) {}
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t Update() override;

  int32_t GetCarsLeft() const { return mCarsLeft; }
  bool HoldsWeather() const { return mHoldsWeather; }
  int32_t GetPersonsLeft() const { return mPersonsLeft; }
  float GetNextCarTime() const { return mNextCarTime; }
  float GetEndTime() const { return mEndTime; }

 private:
  bool WreckCar();
  bool InjurePerson();
  void Announce();

  float mElapsed = 0.0f;
  float mEndTime = 0.0f;
  float mNextCarTime = 0.0f;
  float mNextPersonTime = 0.0f;
  int32_t mCarsLeft = 0;
  int32_t mPersonsLeft = 0;
  eng::Vec3 mAnnouncePosition{0.0f, 0.0f, 0.0f};
  bool mAnnouncePending = true;
  int32_t mEventId = -1;
  // Whether this storm holds the weather's special state (unsaved; a loaded storm counts a held
  // state as its own): only the holder gives the weather back.
  bool mHoldsWeather = false;
};

// Type 27: marks the radioactive cloud; the event removes it by type when it ends.
class EFPObserverRadioactiveCloud final : public EFreeplayObserver {
 public:
  static constexpr int32_t kType = 27;
  explicit EFPObserverRadioactiveCloud(int32_t cloudId) : EFreeplayObserver(kType, cloudId) {}
  EFPObserverRadioactiveCloud() : EFreeplayObserver(kType) {}
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t Update() override { return mDone ? 1 : 0; }

 private:
  bool mDone = false;
};

// The two infection observers share their rule: while the infected person stays contaminated,
// every person near it within the radius that passes the kind's test is tested once, and
// infected (contaminated biologically, tagged, with an observer of its own) when its identifier
// modulo 100 is below the chance.
class EFPInfectionObserver : public EFreeplayObserver {
 public:
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t GetPersonId() const { return mPersonId; }
  int32_t GetEventId() const { return mEventId; }
  float GetRadius() const { return mRadius; }
  int32_t GetChance() const { return mChance; }

 protected:
  EFPInfectionObserver(int32_t type, int32_t personId, int32_t eventId, float radius, int32_t chance)
      : EFreeplayObserver(type, 0), mPersonId(personId), mEventId(eventId), mRadius(radius), mChance(chance) {}
  explicit EFPInfectionObserver(int32_t type) : EFreeplayObserver(type) {}
  // Walks the persons near the infected one; `accept` is the kind's own test of a neighbour.
  template <typename Accept, typename Infect>
  void Spread(const EPerson& infected, Accept&& accept, Infect&& infect);

  int32_t mPersonId = -1;
  int32_t mEventId = -1;
  float mRadius = 0.0f;
  int32_t mChance = 0;
};

// Type 31: the swine flu's infection; each neighbour is tested once by this observer.
class EFPObserverSwineFlu final : public EFPInfectionObserver {
 public:
  static constexpr int32_t kType = 31;
  EFPObserverSwineFlu(int32_t personId, int32_t eventId, float radius, int32_t chance)
      : EFPInfectionObserver(kType, personId, eventId, radius, chance) {}
  EFPObserverSwineFlu() : EFPInfectionObserver(kType) {}
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t Update() override;
  const std::vector<int32_t>& GetTested() const { return mTested; }

 private:
  std::vector<int32_t> mTested;
};

// Type 38: the flu epidemic's infection; a cured person leaves the event and is immune.
class EFPObserverFluEpidemic final : public EFPInfectionObserver {
 public:
  static constexpr int32_t kType = 38;
  // The constructor gives the person the flu event's life drain (0 when not above 0).
  EFPObserverFluEpidemic(int32_t personId, int32_t eventId, float radius, int32_t chance, float lifeDrain);
  EFPObserverFluEpidemic() : EFPInfectionObserver(kType) {}
  int32_t Update() override;

 private:
  float mLifeDrain = 0.0f;
};

// Type 36: the smog's fog: it takes the weather's special state, has the smog choose its
// accidents and coughing persons when the fog is complete, announces it, adds coughing persons in
// multiplayer, and gives the weather back after the full fog.
class EFPObserverSmog final : public EFreeplayObserver {
 public:
  static constexpr int32_t kType = 36;
  EFPObserverSmog(float fadeTime, float fullTime, float fogValue, uint8_t red, uint8_t green, uint8_t blue,
                  bool addPersons);
  EFPObserverSmog() : EFreeplayObserver(kType) {}
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t Update() override;
  bool HoldsWeather() const { return mHoldsWeather; }

 private:
  bool mStartPending = true;
  bool mAnnouncePending = false;
  bool mSpare = false;
  bool mFirstTick = true;
  float mFadeTime = 0.0f;
  float mFullTime = 0.0f;
  float mPersonTimer = 0.0f;
  float mElapsed = 0.0f;
  float mFogValue = 0.0f;
  // The fog colour (red, green, blue, alpha) and the person switch are not saved.
  uint8_t mFogColor[4] = {255, 255, 255, 255};
  bool mAddPersons = false;
  // Whether this fog holds the weather's special state (unsaved, as the storm's).
  bool mHoldsWeather = false;
};

// Type 39: while the cadaver event runs, its contaminated civilians stand still.
class EFPObserverAnimalCadaver final : public EFreeplayObserver {
 public:
  static constexpr int32_t kType = 39;
  explicit EFPObserverAnimalCadaver(int32_t eventId) : EFreeplayObserver(kType, 0), mEventId(eventId) {}
  EFPObserverAnimalCadaver() : EFreeplayObserver(kType) {}
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t Update() override;

 private:
  int32_t mEventId = -1;
};

namespace fpepidemic {
// The special weather of a hail storm or a smog: taken when free (else the line "!NAME: special
// weather state already used!" and false). r = the scene clock's speed / 60.
bool BeginHailWeather();
bool BeginSmogWeather(float fadeTime, float fogValue, const uint8_t color[3]);
// Gives the special state back when it is held.
void EndSpecialWeather();
// Takes the first hail or smog observer of the type out of the controller's list and gives the
// special state back only when that observer held it.
void RemoveWeatherObserver(int32_t type);
}  // namespace fpepidemic
