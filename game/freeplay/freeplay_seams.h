// FreeplaySeams: what the scene (spawn points, persons), the session (the unit catalogue, the
// savegame's start kind, the pause, the players' deed scores), the getaway action, the firearms,
// the vehicles' hits and a client's freeplay messages ask of the freeplay controller, answered by the controller that made it. The controller installs it when it is made
// and takes it out when it goes; taking out leaves alone a seam another controller installed
// since. Main thread only.
#pragma once

#include <cstdint>

#include "game/actions/chopper_crash.h"
#include "game/scene/scene_seams.h"
#include "game/session/session_freeplay.h"
#include "game/session/unit_catalogue.h"

class EFreeplay;

class FreeplaySeams final : public SceneFreeplay,
                            public UnitCatalogueFreeplay,
                            public GetawayFreeplay,
                            public SessionFreeplay {
 public:
  explicit FreeplaySeams(EFreeplay& controller);
  ~FreeplaySeams() override;
  FreeplaySeams(const FreeplaySeams&) = delete;
  FreeplaySeams& operator=(const FreeplaySeams&) = delete;

  // The scene's view.
  bool IsRunning() const override { return true; }
  bool ShouldSkipSpawn(int type) override;
  void OnSpawnBlocked(Actor* spawnPoint) override;
  int GetMode() const override;
  void OnPersonKilled(EGenericObject* person, int32_t killer, int32_t reason) override;

  // The session's view.
  int32_t GetStartKind() const override;
  int32_t GetBaseVehicleCount(const BLWString& prototype) const override;
  int32_t GetScore() const override;
  void PauseAmbientSounds(bool pause) override;
  // EFreeplay::Setup with the stored start kind and the map.
  void PrepareLoad(int32_t startKind, const BLWString& mapName) override;
  int32_t GetEarnings() const override;
  int32_t GetMoneyLimit() const override;
  float GetPriceIncrease() const override;
  int32_t GetParkingSpace() const override;
  float GetDutyTime() const override;
  // "IndividualScore": the points of a deed and the score the next star needs.
  double GetDeedPoints(int32_t kind) const override;
  double GetStarThreshold(int32_t stars) const override;

  // The getaway's view: the identifier when a roster event has it, else -1.
  int32_t FindEvent(int32_t eventId) override;
  void AnnounceEvent(int32_t eventId, const eng::Vec3& at, EGenericObject* car) override;

  // A multiplayer client's view of its host's freeplay messages: the controller's own operations.
  void ShowEventOnClient(int32_t eventNumber, int32_t objectId, const eng::Vec4& place,
                         const BLWString& textId) override;
  void ShowEventFailed(const BLWString& textId) override;
  void ShowEventResultOnClient(int32_t eventNumber, bool solved, int32_t points, const BLWString& typeName) override;
  void OnHostMusicLevel(float level) override;
  void SetMoneyFromHost(int32_t money) override;
  void ShowScoreOnClient(int32_t total, int32_t points, const BLWString& textId) override;
  void FinishFreeplayOnClient(int32_t score, const BLWString& reason, const BLWString& title) override;

 private:
  EFreeplay& mController;
};
