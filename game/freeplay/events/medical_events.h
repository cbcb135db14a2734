// The medical freeplay kinds: one passer-by falls ill or gets hurt (heart attack, fall, shock,
// circulatory collapse, food poisoning, stroke, cramp, sun and heat stroke, a slip on ice,
// under-cooling, frostbite, pneumonia, a hit by debris). Every kind picks a healthy free civilian
// nobody else tracks, injures it, lowers its remaining life and follows it with the tracked-person
// check: solved when the patient has left the map, lost when its body lies free after the
// countdown. The kinds differ only in their row of the kind table (medical_events.cpp): type
// name, texts, score key, victim filter, the life the victim keeps and their own keys, so they
// share one class. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "game/freeplay/events/freeplay_event.h"

namespace fpmedical {
struct KindRow;
}

class EFPMedicalEmergency final : public EFreeplayEvent {
 public:
  // Life and drain a heart attack or a pneumonia give after a parameter reset.
  static constexpr float kDefaultLife = 500.0f;
  static constexpr float kDefaultLifeDrain = 2.0f;

  explicit EFPMedicalEmergency(const fpmedical::KindRow& row);

  // Base record, then the victim and the kind's own fields (life and drain, or the map type);
  // an archive older than the kinds' records holds, and is given, the base record only.
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  void Init() override;
  float GetAverageFrequency() const override { return mAverageFrequency; }
  // Strikes a candidate chosen uniformly among the healthy free civilians in the placement area
  // that carry no event tag (and pass the kind's name and gender tests); 2 with the victim's
  // position as the place, 0 when there is none or the start would be over budget.
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  void Update() override;

  int32_t GetVictimId() const { return mVictimId; }
  float GetLife() const { return mLife; }
  float GetLifeDrain() const { return mLifeDrain; }
  int32_t GetMapType() const { return mMapType; }

 private:
  bool AcceptsVictim(const EPerson& person) const;

  const fpmedical::KindRow& mRow;
  // The stricken person; -1 none (from the start, so an event never tracks a stray id).
  int32_t mVictimId = -1;
  float mLife = kDefaultLife;
  float mLifeDrain = kDefaultLifeDrain;
  // "MapType": 2 gives the drill texts; -1 until read.
  int32_t mMapType = -1;
};

namespace fpevents {
// The object of a medical kind named by its roster type name; null for any other name.
std::unique_ptr<EFreeplayEvent> MakeMedicalKind(const char* typeName);
}  // namespace fpevents
