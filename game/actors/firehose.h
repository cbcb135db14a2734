// EFirehose: the hose a firefighter lays out after coupling it to a connector (a hydrant, a
// tanker's coupling, any object that offers one). It runs from the start point S at the
// connector to the nozzle point E at the carrier's equipment, drapes over the ground in up to
// three Hermite segments, and leaves up to two intermediate knots behind as the carrier walks
// more than 600 units away. Each segment is drawn as a camera-facing ribbon 7 units wide (a
// strip of 40 vertices); two small coupling models mark the knots and a connector model sits at
// the connector.
//
// The scene's hose registry creates, updates (once per frame) and destroys hoses; movement
// actions ask the guide lines, the segment a target lies on, and whether a target is out of
// reach. The carrier and the connector are game objects: the hose reads the carrier's
// equipment entity and a vehicle's type code through EGenericObject's questions.
//
// The hose's model entities come from the installed FirehoseEntities (the application's entity
// factory); without one the hose keeps its geometry and strips only. The strips of every live
// hose are listed for the drawing (GetLiveHoseStrips).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math.h"

class BLArchive;
class EGenericObject;

namespace eng {
class Entity;
}

// One vertex of a hose strip, 24 bytes: position, texture coordinates, colour bytes B, G, R, A.
struct HoseVertex {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  float u = 0.0f, v = 0.0f;
  uint8_t color[4] = {0, 0, 0, 0};
};
static_assert(sizeof(HoseVertex) == 24, "hose vertices are 24 bytes");

// One segment's triangle strip: vertex 2j and 2j + 1 are the two edges of the ribbon at the
// segment's point j. Every rewrite gives `revision` a value no strip had before (0: never
// written), so a drawing that keeps copies by strip never mistakes a new strip for an old one.
struct HoseStrip {
  static constexpr int kVertexCount = 40;
  HoseVertex vertices[kVertexCount];
  bool visible = false;
  uint32_t revision = 0;
};

// How the strips are drawn.
inline constexpr const char* kHoseTextureColour = "base:textures/firehose_c.dds";
inline constexpr const char* kHoseTextureNormal = "base:textures/firehose_n.dds";
inline constexpr const char* kHoseTextureSpecular = "base:textures/firehose_s.dds";
inline constexpr const char* kHoseTechnique = "InitialPass_Diff_Nrm_Spec";
inline constexpr int kHoseRenderOrder = 8;
inline constexpr int kHoseSortKey = -1999;
inline constexpr const char* kHoseCouplingModel = "mod:/Models/Objects/Equipment/firehose_connector02.MODEL";
inline constexpr const char* kHoseConnectorModel = "mod:/Models/Objects/Equipment/firehose_connector01.MODEL";

// Every strip of every live hose, in creation order.
const std::vector<const HoseStrip*>& GetLiveHoseStrips();

// Makes the hose's model entities. The default makes none.
class FirehoseEntities {
 public:
  virtual ~FirehoseEntities() = default;
  // A plain object entity at the origin showing the model; null when none can be made.
  virtual eng::Entity* CreateModelEntity(const char* modelName) {
    (void)modelName;
    return nullptr;
  }
};
// Installs the factory (null restores the default).
void SetFirehoseEntities(FirehoseEntities* entities);
FirehoseEntities& GetFirehoseEntities();

class EFirehose {
 public:
  static constexpr int kSegments = 3;
  static constexpr int kPointsPerSegment = 20;
  static constexpr int kMaxKnots = 2;
  static constexpr float kReach = 600.0f;       // the carrier's distance that lays a knot
  static constexpr float kGroundClearance = 3.5f;
  static constexpr float kHalfWidth = 3.5f;
  static constexpr int32_t kAuxFlagVersion = 263;  // archives from here on store mAuxFlag

  // A negative identifier takes the next of the process-wide counter (the first is 1).
  explicit EFirehose(int32_t id);
  EFirehose(const EFirehose&) = delete;
  EFirehose& operator=(const EFirehose&) = delete;
  // Hides the strips, clears the carrier's and the connector's hose link and removes the
  // entities.
  virtual ~EFirehose();

  // The savegame record. Reading resolves the connector among the scene's game objects and the
  // carrier among its persons (null when absent) and places the entities; a short record or a
  // float that is not finite fails the read (the archive too) and changes nothing.
  virtual bool SerializeTo(BLArchive& archive);
  virtual bool SerializeFrom(BLArchive& archive);

  // Store the end and, for a non-null object, point its hose link at this hose.
  void SetCarrier(EGenericObject* person);
  void SetConnector(EGenericObject* object);
  EGenericObject* GetCarrier() const { return mCarrier; }
  EGenericObject* GetConnector() const { return mConnector; }

  // Once per frame: knots, guide lines, curves, strips and couplings.
  void Update();

  // The scene removes the object (EScene::RemoveActor): every live hose whose carrier or
  // connector it is lets go of that end and shows no strip or coupling any more, and the
  // object's link to such a hose is cleared.
  static void ForgetObject(EGenericObject* object);

  // The guide line through knot k (1 or 2): 100 units behind it and 150 ahead along its
  // tangent, on the ground. False (nothing written) for another k.
  bool GetGuideLine(int k, float& ax, float& ay, float& az, float& bx, float& by, float& bz) const;
  // The segment (1 or 2) the ground point under (x, y) lies on when projected onto the laid
  // hose; 0 without a knot or beyond the knots.
  int FindSegment(float x, float y) const;
  // True with a knot laid when the point is more than 600 from knot 2.
  bool IsOutOfReach(const eng::Vec3& point) const;

  int32_t GetId() const { return mId; }
  int GetKnotCount() const { return mKnotCount; }
  bool GetAuxFlag() const { return mAuxFlag; }
  void SetAuxFlag(bool on) { mAuxFlag = on; }
  const eng::Vec4& GetStartPoint() const { return mStartPoint; }
  const eng::Vec4& GetEnd() const { return mEnd; }
  const eng::Vec4& GetKnot(int k) const { return mKnots[k]; }
  const eng::Vec4& GetTangent(int k) const { return mTangents[k]; }
  const eng::Vec4& GetGuide(int k) const { return mGuides[k]; }
  const eng::Vec4& GetCurvePoint(int segment, int j) const { return mCurve[segment][j]; }
  const HoseStrip& GetStrip(int segment) const { return mStrips[segment]; }
  bool IsCouplingVisible(int j) const { return mCouplingVisible[j]; }
  eng::Entity* GetCoupling(int j) const { return mCouplings[j]; }
  eng::Entity* GetConnectorModel() const { return mConnectorModel; }

  // The texture coordinate counter all hoses share; it stays in [0, 1).
  static float GetTextureCounter();
  static void SetTextureCounter(float value);
  // The last generated identifier.
  static int32_t GetIdCounter();

 private:
  void HideSegments();
  void ShowCoupling(int j, bool visible);
  // Ground height under the point probed from `above` units over it, plus the clearance.
  static float GroundUnder(float x, float y, float probeZ);
  void WriteStrip(int segment, const eng::Vec3& camera);

  int32_t mId = 0;
  EGenericObject* mCarrier = nullptr;
  EGenericObject* mConnector = nullptr;
  eng::Entity* mCouplings[kMaxKnots] = {};
  eng::Entity* mConnectorModel = nullptr;
  HoseStrip mStrips[kSegments];
  eng::Vec4 mStartPoint{0, 0, 0, 1};
  eng::Vec4 mCurve[kSegments][kPointsPerSegment];
  eng::Vec4 mEnd{0, 0, 0, 1};
  eng::Vec4 mKnots[4];
  eng::Vec4 mTangents[4];
  eng::Vec4 mGuides[4];
  int32_t mKnotCount = 0;
  bool mReset = true;
  bool mAuxFlag = true;
  bool mCouplingVisible[kMaxKnots] = {};
};
