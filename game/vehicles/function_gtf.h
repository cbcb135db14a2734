// EVehicleFunctionGTF: the module of the hose-connector tanker (type 200). Four connectors on the
// tanker's body are scene objects of their own, made from the prototype's children "connector0"
// to "connector3", that move with the vehicle; firefighters attach hoses to them like to a
// hydrant. The module answers which connectors exist, which are in use and which free one is
// nearest. Connectors are held by identifier and looked up in the scene when used.
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "engine/math.h"
#include "game/vehicles/vehicle_function.h"

class PrototypeChild;

class EVehicleFunctionGTF : public EVehicleFunction {
 public:
  static constexpr int kConnectorCount = 4;
  // The prototype child of connector i: "connector%d" (names compared ignoring case).
  static constexpr const char* kConnectorChildFormat = "connector%d";

  EVehicleFunctionGTF(EVehicle* owner, int32_t type);
  // Release: the connectors leave the scene.
  ~EVehicleFunctionGTF() override;

  // Per connector: position (vec3), rotation (3×3), identifier (-1 none). A found connector
  // object joins the attached objects.
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  // The connectors from the prototype's children; none for a wreck, a shadow copy, a preview
  // vehicle or on a multiplayer client (the host's delta names them there).
  bool OnInstall() override;
  // The connectors follow the vehicle (not for a wreck), their entities owned by it.
  bool Update() override;
  bool UpdateOnClient() override;
  bool PlacePartsFromEntity(const eng::Vec4& movement) override;
  void OnWrecked() override;
  // The connectors leave the scene; the identifiers become -1.
  void Release() override;
  // The connector identifiers, sent once.
  int WriteDelta(BLArchive& archive, int mode) override;
  bool ReadDelta(BLArchive& archive) override;

  // The connector object 0 to 3 in the scene, null for a missing one or a larger index.
  EGenericObject* GetConnector(int index) const;
  // The connector exists and a hose is coupled to it.
  bool IsConnectorUsed(int index) const;
  // Some connector is missing or has no hose (false only with all four present and in use).
  bool HasFreeConnector() const;
  // The existing connector without hose nearest to the point (3D; the lower index of equal
  // distances), -1 when none.
  int GetNearestFreeConnector(const eng::Vec4& point) const;
  // The vehicle prototype's child "connector<index>", or null.
  const PrototypeChild* FindConnectorChild(int index) const;

  // ---- fields, in order ----
  std::array<int32_t, kConnectorCount> mConnectorIds;
  std::array<eng::Vec4, kConnectorCount> mConnectorPositions;
  std::array<eng::Mat3, kConnectorCount> mConnectorRotations;
  bool mConnectorsSent = false;

 private:
  // Connector i becomes the object: entity owned by the vehicle, offset from the child entry
  // (kept when `child` is null), identifier, attached object.
  void SetUpConnector(int index, EGenericObject& object, const PrototypeChild* child);
  void PlaceConnectors(bool renewOwner);
  // Drops from the attached objects a connector that left the scene meanwhile (compared by
  // address only, never touched).
  void ForgetVanishedConnectors();

  // The connector objects as last attached, to find them in the attached objects again.
  std::array<const EGenericObject*, kConnectorCount> mAttached{};
};
