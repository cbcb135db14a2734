/*
 * Lays a hose from a connector object to the nozzle a carrier holds. Update rebuilds it as a chain
 * of up to three cubic curves, samples them above the ground and turns the samples into ribbons
 * that face the camera. In mKnots, entry 0 is the start, the next mKnotCount entries lie on the
 * ground, and the one after them is the nozzle. The constructor and destructor keep the shared
 * lists of hoses and strips in step. Carrier and connector are held as plain pointers, so
 * ForgetObject has to run before either object goes away.
 */
#include "game/actors/firehose.h"

#include <algorithm>
#include <cmath>

#include "baselib/archive.h"
#include "engine/entity.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "game/objects/generic_object.h"
#include "game/scene/camera_registry.h"
#include "game/scene/escene.h"

namespace {

int32_t gIdCounter = 0;
float gTextureCounter = 0.0f;
uint32_t gStripRevision = 0;
// Holds addresses of strips inside the hoses themselves, so a hose must stay at one place in
// memory from construction to destruction.
std::vector<const HoseStrip*> gLiveStrips;
// Every hose alive, the scene's and any other, so that a removed object is let go of by all.
std::vector<EFirehose*> gLiveHoses;

FirehoseEntities gDefaultEntities;
FirehoseEntities* gEntities = &gDefaultEntities;

constexpr eng::Vec4 kPoint{0.0f, 0.0f, 0.0f, 1.0f};
constexpr int kTankerTypeCode = 200;

// Compares exactly, without a tolerance, so Update notices even the smallest move of a knot or
// tangent.
bool Same(const eng::Vec4& a, const eng::Vec4& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

// The cubic Hermite curve from p0 to p1 with end tangents t0 and t1.
struct Hermite {
  // Coefficients of a·t³ + b·t² + c·t + d. At t = 0 this leaves d = p0 with slope t0; at t = 1 the
  // terms add up to p1 with slope t1, so curves that share a knot and a tangent direction join
  // without a kink.
  eng::Vec3 a, b, c, d;
  Hermite(const eng::Vec3& p0, const eng::Vec3& p1, const eng::Vec3& t0, const eng::Vec3& t1)
      : a(p0 * 2.0f - p1 * 2.0f + t0 + t1), b(p0 * -3.0f + p1 * 3.0f - t0 * 2.0f - t1), c(t0), d(p0) {}
  eng::Vec3 At(float t) const { return a * (t * t * t) + b * (t * t) + c * t + d; }
  eng::Vec3 SlopeAt(float t) const { return a * (3.0f * t * t) + b * (2.0f * t) + c; }
};

// The yaw of a direction in degrees: acos of x over the given length, negative towards -y.
float YawDegrees(const eng::Vec3& direction, float length) {
  // Written as a negated comparison so that a NaN length also returns 0, not just a length of
  // zero.
  if (!(length > 0.0f)) return 0.0f;
  // Rounding can push the quotient slightly past 1, where acos gives NaN, hence the clamp.
  // Direction (0, -1, 0) with length 1 gives 90 degrees, which the sign of y turns into -90.
  const float angle = std::acos(std::clamp(direction.x / length, -1.0f, 1.0f)) * eng::kRadToDeg;
  return direction.y < 0.0f ? -angle : angle;
}

void SetEntityVisible(eng::Entity* entity, bool visible) {
  // The cast yields null for a null entity as well as for one that is not a model, so callers need
  // no check of their own.
  if (auto* model = dynamic_cast<eng::ModelEntity*>(entity)) model->SetVisibleBitmask(visible ? 1u : 0u);
}

// The extent of the connector's model box (its own box when it has no model entity).
eng::Vec3 ConnectorBoxExtent(const EGenericObject& connector, bool modelBox) {
  if (modelBox) {
    if (const auto* model = dynamic_cast<const eng::ModelEntity*>(connector.mEntity);
        model != nullptr && model->GetModel() != nullptr) {
      const eng::BoundingBox& box = model->GetModel()->GetBounds();
      return (box.max - box.min) * model->GetScale();
    }
  }
  if (connector.IsBoxEmpty()) return {};
  return connector.GetBoxMax() - connector.GetBoxMin();
}

// Whether the game object that owns the connector's entity is the tanker with four connectors.
bool IsTankerConnector(const EGenericObject& connector) {
  EScene* scene = EScene::Get();
  if (scene == nullptr || connector.mEntity == nullptr) return false;
  const EGenericObject* owner = scene->FindObjectByEntity(connector.mEntity);
  return owner != nullptr && owner->GetKind() == AK_VEHICLE && owner->GetVehicleTypeCode() == kTankerTypeCode;
}

void WritePlacement(BLArchive& archive, const eng::Entity* entity) {
  archive.WriteVec3(entity != nullptr ? entity->GetPosition() : eng::Vec3{1.0f, 0.0f, 0.0f});
  archive.WriteMat3(entity != nullptr ? entity->GetRotationMatrix() : eng::Mat3::Identity());
}

}  // namespace

const std::vector<const HoseStrip*>& GetLiveHoseStrips() { return gLiveStrips; }

// Null brings back the default maker. A hose creates its entities in its constructor, so a change
// here does not touch hoses that already exist.
void SetFirehoseEntities(FirehoseEntities* entities) { gEntities = entities != nullptr ? entities : &gDefaultEntities; }
FirehoseEntities& GetFirehoseEntities() { return *gEntities; }

float EFirehose::GetTextureCounter() { return gTextureCounter; }
void EFirehose::SetTextureCounter(float value) { gTextureCounter = value; }
int32_t EFirehose::GetIdCounter() { return gIdCounter; }

EFirehose::EFirehose(int32_t id) {
  // A negative id asks for a new one. The counter is raised before use, so the first number handed
  // out is 1.
  mId = id < 0 ? ++gIdCounter : id;
  for (auto& segment : mCurve)
    for (eng::Vec4& p : segment) p = kPoint;
  for (int k = 0; k < 4; ++k) mKnots[k] = mTangents[k] = mGuides[k] = kPoint;
  FirehoseEntities& entities = GetFirehoseEntities();
  for (int j = 0; j < kMaxKnots; ++j) {
    mCouplings[j] = entities.CreateModelEntity(kHoseCouplingModel);
    ShowCoupling(j, false);
  }
  mConnectorModel = entities.CreateModelEntity(kHoseConnectorModel);
  SetEntityVisible(mConnectorModel, true);
  for (const HoseStrip& strip : mStrips) gLiveStrips.push_back(&strip);
  // Makes the first Update that gets as far as the knot count start without knots, however far the
  // nozzle is from the start point.
  mReset = true;
  mAuxFlag = true;
  gLiveHoses.push_back(this);
}

EFirehose::~EFirehose() {
  HideSegments();
  // The back pointer is cleared only while it still names this hose; the object may have been
  // given to another hose since, and that link has to survive.
  if (mCarrier != nullptr && mCarrier->mHose == this) mCarrier->mHose = nullptr;
  if (mConnector != nullptr && mConnector->mHose == this) mConnector->mHose = nullptr;
  for (eng::Entity*& coupling : mCouplings) {
    if (coupling != nullptr) coupling->Remove();
    coupling = nullptr;
  }
  if (mConnectorModel != nullptr) mConnectorModel->Remove();
  mConnectorModel = nullptr;
  // The strips are members and vanish with the hose, so their addresses must leave the list here
  // or users of GetLiveHoseStrips would read freed memory.
  for (const HoseStrip& strip : mStrips) std::erase(gLiveStrips, &strip);
  std::erase(gLiveHoses, this);
}

void EFirehose::ForgetObject(EGenericObject* object) {
  if (object == nullptr) return;
  for (EFirehose* hose : gLiveHoses) {
    // The two ends are tested separately below because one object may be both carrier and
    // connector of the same hose.
    if (hose->mCarrier != object && hose->mConnector != object) continue;
    if (hose->mCarrier == object) hose->mCarrier = nullptr;
    if (hose->mConnector == object) hose->mConnector = nullptr;
    if (object->mHose == hose) object->mHose = nullptr;
    // Without both ends the update leaves the hose as it is: nothing of it stays on show.
    hose->HideSegments();
    for (int j = 0; j < kMaxKnots; ++j) hose->ShowCoupling(j, false);
  }
}

void EFirehose::SetCarrier(EGenericObject* person) {
  mCarrier = person;
  if (person != nullptr) person->mHose = this;
}

void EFirehose::SetConnector(EGenericObject* object) {
  mConnector = object;
  if (object != nullptr) object->mHose = this;
}

void EFirehose::HideSegments() {
  for (HoseStrip& strip : mStrips) strip.visible = false;
}

void EFirehose::ShowCoupling(int j, bool visible) {
  // The flag is kept even when the coupling has no entity, so the wanted state is recorded
  // independently of the model.
  mCouplingVisible[j] = visible;
  SetEntityVisible(mCouplings[j], visible);
}

float EFirehose::GroundUnder(float x, float y, float probeZ) {
  EScene* scene = EScene::Get();
  // probeZ is the height handed to the grid with the position; callers in Update pass 50 above the
  // point in question. Without a scene the ground counts as 0 and the result is the clearance
  // alone.
  const float ground = scene != nullptr ? scene->mGrid.GetGroundHeight(eng::Vec3{x, y, probeZ}) : 0.0f;
  return ground + kGroundClearance;
}

void EFirehose::Update() {
  // 1. The flag belongs to the equipment actions; the hose needs both ends.
  mAuxFlag = false;
  if (mCarrier == nullptr || mConnector == nullptr) return;
  const EGenericObject& connector = *mConnector;

  // 2. The connector's forward axis.
  const eng::Vec3 forwardRaw = connector.mRotation * eng::Vec3{1.0f, 0.0f, 0.0f};
  // forwardRaw keeps any scale held in the rotation and serves the tanker's offsets; forward has
  // length 1 and serves the rest.
  const eng::Vec3 forward = forwardRaw.Normalized();
  const bool tanker = IsTankerConnector(connector);

  // 3. The start point moves with the connector while no knot is laid.
  if (mKnotCount == 0) {
    if (tanker) {
      const eng::Vec3 extent = ConnectorBoxExtent(connector, false);
      mStartPoint = Point(connector.mPosition + forwardRaw * extent.x);
    } else {
      const eng::Vec3 extent = ConnectorBoxExtent(connector, true);
      // With a model box 100 long and 50 high the hose starts 85 ahead of the connector's position
      // and 30 above it.
      eng::Vec3 s = connector.mPosition + forward * (extent.x * 0.85f);
      s.z += extent.z * 0.6f;
      mStartPoint = Point(s);
    }
  }

  // 4. Without the nozzle in hand there is nothing to show.
  const eng::Entity* equipment = mCarrier->GetEquipmentEntity();
  // Knots, curves and mReset stay as they are, so the hose takes up its old course once the nozzle
  // is in hand again.
  if (equipment == nullptr) {
    HideSegments();
    return;
  }

  // 5. The nozzle point.
  const eng::Mat3& equipmentRotation = equipment->GetRotationMatrix();
  mEnd = Point(equipment->GetPosition() + equipmentRotation * eng::Vec3{-10.0f, 0.0f, 0.0f});
  const eng::Vec3 end = Xyz(mEnd);

  // 6. The knot count from the carrier's distances (a later test overrides an earlier one).
  const int previousCount = mKnotCount;
  const float d1 = (end - Xyz(mStartPoint)).Length();
  // While no knot is laid, step 12 of the previous update has left the nozzle point in mKnots[1],
  // so d2 is then just the distance the nozzle has moved since. Once knot 1 is laid, it is the
  // distance from that knot.
  const float d2 = (end - Xyz(mKnots[1])).Length();
  if (mReset) {
    mKnotCount = 0;
    mReset = false;
  } else {
    // The order decides: beyond reach of the start gives one knot, and beyond reach of mKnots[1]
    // gives two, whatever d1 said. Walking back lowers the count again, which takes up the laid
    // knots. At a d1 of exactly kReach the first two tests both fail and the count stays.
    if (d1 < kReach) mKnotCount = 0;
    if (d1 > kReach) mKnotCount = 1;
    if (d2 > kReach) mKnotCount = 2;
  }

  // 7. Without knots the connector (and its model) turn to the connector's yaw.
  if (mKnotCount == 0) {
    const float yaw = YawDegrees(forward, std::hypot(forward.x, forward.y));
    // Only the yaw is applied, so the entity stands upright even if the connector's own axis is
    // tilted.
    if (connector.mEntity != nullptr) connector.mEntity->SetRotationMatrix(eng::RotationZ(yaw * eng::kDegToRad));
    if (mConnectorModel != nullptr) {
      const eng::Vec3 at = tanker ? Xyz(mStartPoint) - forwardRaw * 4.0f
                                  : eng::Vec3{connector.mPosition.x + 19.0f * forward.x,
                                              connector.mPosition.y + 19.0f * forward.y, connector.mPosition.z + 45.0f};
      mConnectorModel->SetPosition(at);
      mConnectorModel->SetOrientation(eng::Vec3{yaw, 0.0f, 0.0f});
    }
  }

  // 8. Remember the far knots and tangents to see which segments changed.
  eng::Vec4 oldKnots[4];
  eng::Vec4 oldTangents[4];
  // Entry 0 is left out because step 14 compares the far end of each segment, which is entry 1 or
  // later.
  for (int k = 1; k < 4; ++k) {
    oldKnots[k] = mKnots[k];
    oldTangents[k] = mTangents[k];
  }
  mKnots[0] = mStartPoint;
  mTangents[0] = {forward.x, forward.y, forward.z, 1.0f};

  // 9. The nozzle's direction.
  const eng::Vec3 nozzle = equipmentRotation.Column(0);

  // 10. A grown count lays one knot at 80 % of the curve towards the nozzle, on the ground.
  if (mKnotCount > previousCount) {
    const int i = previousCount;
    const eng::Vec3 from = Xyz(mKnots[i]);
    // The tangents grow with the span so that the curve keeps its shape, but stop at 400 to hold
    // the bend of long spans down: a span of 250 uses 250, one of 1000 uses 400.
    const float length = std::min((end - from).Length(), 400.0f);
    const Hermite curve(from, end, Xyz(mTangents[i]) * length, nozzle * length);
    // For a straight span from x = 0 to x = 100 with both tangents along x, the knot lands at x =
    // 80.
    eng::Vec3 knot = curve.At(0.8f);
    knot.z = GroundUnder(knot.x, knot.y, knot.z + 50.0f);
    mKnots[i + 1] = Point(knot);
    // The slope of the curve at the knot becomes the knot's tangent. The segments before and after
    // it both use this direction and so meet smoothly.
    const eng::Vec3 tangent = curve.SlopeAt(0.8f).Normalized();
    mTangents[i + 1] = {tangent.x, tangent.y, tangent.z, 1.0f};
  }

  // 11. Guide lines through the laid knots.
  const auto onGround = [](const eng::Vec3& p) { return eng::Vec4{p.x, p.y, GroundUnder(p.x, p.y, p.z + 50.0f), 1.0f}; };
  if (mKnotCount == 0) {
    for (eng::Vec4& guide : mGuides) guide = mKnots[0];
  } else if (mKnotCount == 1) {
    const eng::Vec3 knot = Xyz(mKnots[1]);
    const eng::Vec3 tangent = Xyz(mTangents[1]);
    // The line reaches 100 back and 150 ahead of the knot along its tangent, and each end is set
    // to the ground separately, so it can slope with the terrain.
    mGuides[0] = onGround(knot - tangent * 100.0f);
    mGuides[1] = onGround(knot + tangent * 150.0f);
    // Collapses the second guide line to a point, as there is no second knot yet.
    mGuides[2] = mGuides[3] = mGuides[1];
  } else {
    const eng::Vec3 knot = Xyz(mKnots[2]);
    const eng::Vec3 tangent = Xyz(mTangents[2]);
    // Guides 0 and 1 are not touched here; they keep what was last computed for them.
    mGuides[2] = onGround(knot - tangent * 100.0f);
    mGuides[3] = onGround(knot + tangent * 150.0f);
  }

  // 12. The nozzle is the last knot; the unused knots collapse onto it.
  mKnots[mKnotCount + 1] = mEnd;
  mTangents[mKnotCount + 1] = {nozzle.x, nozzle.y, nozzle.z, 1.0f};
  for (int k = mKnotCount + 2; k < 4; ++k) mKnots[k] = mEnd;

  // 13. The strips face the scene camera.
  EScene* scene = EScene::Get();
  const eng::Vec3 camera = scene != nullptr && scene->mCamera != nullptr ? scene->mCamera->GetPositionRef() : eng::Vec3{};

  // 14. Resample the segments whose far end changed; rewrite the used strips.
  for (int i = 0; i < kSegments; ++i) {
    // While the carrier walks, a segment that ends at a laid knot keeps its samples; the one
    // ending at the nozzle is sampled again, which saves the ground lookups for the part at rest.
    if (!Same(mKnots[i + 1], oldKnots[i + 1]) || !Same(mTangents[i + 1], oldTangents[i + 1])) {
      const eng::Vec3 from = Xyz(mKnots[i]);
      const eng::Vec3 to = Xyz(mKnots[i + 1]);
      const float length = std::min((to - from).Length(), 400.0f);
      const Hermite curve(from, to, Xyz(mTangents[i]) * length, Xyz(mTangents[i + 1]) * length);
      for (int j = 0; j < kPointsPerSegment; ++j) {
        const float t = static_cast<float>(j) / static_cast<float>(kPointsPerSegment - 1);
        eng::Vec3 p = curve.At(t);
        // The term is zero at t = 0 and t = 1, so the sag leaves the ends in place. A span of 200
        // drops by 20 halfway along.
        p.z += ((t - 0.5f) * (t - 0.5f) - 0.25f) * length * 0.4f;  // sag: -0.1 L in the middle
        const float ground = GroundUnder(p.x, p.y, p.z + 50.0f);
        // Applied after the sag, which could otherwise pull the hose through the ground.
        if (ground > p.z) p.z = ground;
        mCurve[i][j] = Point(p);
      }
    }
    // Used strips are written even when their curve did not change, because the camera may have
    // moved and the ribbon has to turn with it. This also fills the strips after a load, which
    // restores the curves but no vertices.
    if (i <= mKnotCount) {
      WriteStrip(i, camera);
    } else {
      mStrips[i].visible = false;
    }
  }

  // 15. The couplings sit 5 units past knots 1 and 2, shown only on laid knots.
  for (int j = 0; j < kMaxKnots; ++j) {
    const eng::Vec3 tangent = Xyz(mTangents[j + 1]);
    if (mCouplings[j] != nullptr) {
      mCouplings[j]->SetPosition(Xyz(mKnots[j + 1]) + tangent * 5.0f);
      mCouplings[j]->SetOrientation(eng::Vec3{YawDegrees(tangent, tangent.Length()), 0.0f, 0.0f});
    }
    ShowCoupling(j, j < mKnotCount);
  }
}

void EFirehose::WriteStrip(int segment, const eng::Vec3& camera) {
  HoseStrip& strip = mStrips[segment];
  const eng::Vec4* points = mCurve[segment];
  // The counter is shared by every hose and would grow for ever; it is kept in [0, 1) between
  // strips. The texture repeats along v, so a whole shift of a strip draws the same picture, and
  // within a strip v still rises evenly.
  float counter = gTextureCounter - std::floor(gTextureCounter);
  // SetTextureCounter accepts any value, and a NaN or infinity would otherwise pass from strip to
  // strip through the shared counter.
  if (!std::isfinite(counter)) counter = 0.0f;
  for (int j = 0; j < kPointsPerSegment; ++j) {
    const eng::Vec3 point = Xyz(points[j]);
    eng::Vec3 previous;
    if (j > 0) {
      previous = Xyz(points[j - 1]);
    } else {
      // The last sample of the segment before belongs to the same knot as this first point and
      // would give no usable direction, so the one before it is taken. Segment 0 has no
      // predecessor and uses the start point.
      previous = segment == 0 ? Xyz(mStartPoint) : Xyz(mCurve[segment - 1][kPointsPerSegment - 2]);
    }
    const eng::Vec3 next = j + 1 < kPointsPerSegment ? Xyz(points[j + 1]) : Xyz(mKnots[segment + 1]);
    // The side vector is at right angles to both the line of sight and the run of the hose, so the
    // ribbon turns its full width towards the camera.
    const eng::Vec3 side = (point - camera).Cross(next - previous).Normalized();
    const eng::Vec3 left = point - side * kHalfWidth;
    const eng::Vec3 right = point + side * kHalfWidth;
    counter += 0.1f;
    // Vertices lie in pairs: sample j fills 2j on the left with u = 0 and 2j + 1 on the right with
    // u = 1, both with the same v.
    HoseVertex& a = strip.vertices[2 * j];
    HoseVertex& b = strip.vertices[2 * j + 1];
    a.x = left.x;
    a.y = left.y;
    a.z = left.z;
    a.u = 0.0f;
    b.x = right.x;
    b.y = right.y;
    b.z = right.z;
    b.u = 1.0f;
    a.v = b.v = counter;
  }
  for (HoseVertex& vertex : strip.vertices) std::fill(std::begin(vertex.color), std::end(vertex.color), uint8_t{255});
  // Just the fraction is stored. A strip that starts from 0.95 gives its first pair v = 1.05 and
  // rises by 0.1 per sample without a jump inside the strip.
  gTextureCounter = counter - std::floor(counter);
  strip.visible = true;
  // The number is shared by all strips and raised on each write, so a reader that remembers the
  // last one can tell that the vertices are new.
  strip.revision = ++gStripRevision;
}

bool EFirehose::GetGuideLine(int k, float& ax, float& ay, float& az, float& bx, float& by, float& bz) const {
  if (k != 1 && k != 2) return false;
  const eng::Vec4& a = mGuides[2 * (k - 1)];
  const eng::Vec4& b = mGuides[2 * (k - 1) + 1];
  ax = a.x;
  ay = a.y;
  az = a.z;
  bx = b.x;
  by = b.y;
  bz = b.z;
  return true;
}

int EFirehose::FindSegment(float x, float y) const {
  if (mKnotCount == 0) return 0;
  EScene* scene = EScene::Get();
  // The caller gives no height, so the grid is asked from z = 32000 and the point is then placed
  // on the ground it reports.
  const float ground = scene != nullptr ? scene->mGrid.GetGroundHeight(eng::Vec3{x, y, 32000.0f}) : 0.0f;
  const eng::Vec3 p{x, y, ground};
  // The projection's parameter along a knot-to-knot line; a line of no length holds nothing.
  const auto along = [&p](const eng::Vec3& from, const eng::Vec3& to, float& t) {
    const eng::Vec3 line = to - from;
    const float lengthSquared = line.LengthSquared();
    if (!(lengthSquared > 0.0f)) return false;
    t = (p - from).Dot(line) / lengthSquared;
    return true;
  };
  float t = 0.0f;
  // Only the upper end is tested, and the distance to the side plays no part. With the start at x
  // = 0 and knot 1 at x = 100, x = 40 gives t = 0.4 and x = -20 gives -0.2, both segment 1, while
  // x = 130 goes on to the second line.
  if (along(Xyz(mStartPoint), Xyz(mKnots[1]), t) && t < 1.0f) return 1;
  if (mKnotCount == 2 && along(Xyz(mKnots[1]), Xyz(mKnots[2]), t) && t < 1.0f) return 2;
  return 0;
}

bool EFirehose::IsOutOfReach(const eng::Vec3& point) const {
  // mKnots[2] is the nozzle while one knot is laid and the second knot once two are. Without knots
  // no point counts as out of reach.
  return mKnotCount != 0 && (point - Xyz(mKnots[2])).Length() > kReach;
}

bool EFirehose::SerializeTo(BLArchive& archive) {
  // SerializeFrom reads in this exact order, so the two must change together. Objects are stored
  // by id, with -1 for none; strips and coupling visibility are left out because Update sets them
  // again.
  archive.WriteInt32(mId);
  archive.WriteBool(mReset);
  for (const eng::Vec4& knot : mKnots) archive.WriteVec3(Xyz(knot));
  archive.WriteInt32(mConnector != nullptr ? mConnector->GetId() : -1);
  archive.WriteInt32(mCarrier != nullptr ? mCarrier->GetId() : -1);
  archive.WriteVec3(Xyz(mStartPoint));
  for (const auto& segment : mCurve)
    for (const eng::Vec4& p : segment) archive.WriteVec3(Xyz(p));
  archive.WriteVec3(Xyz(mEnd));
  for (const eng::Vec4& tangent : mTangents) archive.WriteVec3(Xyz(tangent));
  for (const eng::Vec4& guide : mGuides) archive.WriteVec3(Xyz(guide));
  archive.WriteInt32(mKnotCount);
  WritePlacement(archive, mConnectorModel);
  for (const eng::Entity* coupling : mCouplings) WritePlacement(archive, coupling);
  archive.WriteBool(mAuxFlag);
  return !archive.HasFailed();
}

bool EFirehose::SerializeFrom(BLArchive& archive) {
  struct Placement {
    eng::Vec3 position;
    eng::Mat3 rotation;
  };
  // Everything is read into locals and copied to the members after the checks, so a failed load
  // leaves the hose unchanged.
  int32_t id = 0;
  bool reset = false;
  eng::Vec3 knots[4];
  int32_t connectorId = -1;
  int32_t carrierId = -1;
  eng::Vec3 start;
  eng::Vec3 curve[kSegments][kPointsPerSegment];
  eng::Vec3 end;
  eng::Vec3 tangents[4];
  eng::Vec3 guides[4];
  int32_t knotCount = 0;
  Placement placements[1 + kMaxKnots];
  bool auxFlag = true;

  archive.ReadInt32(id);
  archive.ReadBool(reset);
  for (eng::Vec3& knot : knots) archive.ReadVec3(knot);
  archive.ReadInt32(connectorId);
  archive.ReadInt32(carrierId);
  archive.ReadVec3(start);
  for (auto& segment : curve)
    for (eng::Vec3& p : segment) archive.ReadVec3(p);
  archive.ReadVec3(end);
  for (eng::Vec3& tangent : tangents) archive.ReadVec3(tangent);
  for (eng::Vec3& guide : guides) archive.ReadVec3(guide);
  archive.ReadInt32(knotCount);
  for (Placement& placement : placements) {
    archive.ReadVec3(placement.position);
    archive.ReadMat3(placement.rotation);
  }
  // Archives older than the flag skip the read, and auxFlag keeps its initial true.
  if (archive.GetVersion() >= kAuxFlagVersion) archive.ReadBool(auxFlag);
  if (archive.HasFailed()) return false;

  bool finite = Finite(start) && Finite(end);
  for (int k = 0; k < 4; ++k) finite = finite && Finite(knots[k]) && Finite(tangents[k]) && Finite(guides[k]);
  for (const auto& segment : curve)
    for (const eng::Vec3& p : segment) finite = finite && Finite(p);
  for (const Placement& placement : placements) {
    finite = finite && Finite(placement.position);
    for (const float v : placement.rotation.m) finite = finite && std::isfinite(v);
  }
  // The knot count indexes the knots: a count outside 0..2 is a damaged record.
  if (!finite || knotCount < 0 || knotCount > kMaxKnots) {
    archive.SetFailed();
    return false;
  }

  mId = id;
  mReset = reset;
  for (int k = 0; k < 4; ++k) {
    mKnots[k] = Point(knots[k]);
    mTangents[k] = Point(tangents[k]);
    mGuides[k] = Point(guides[k]);
  }
  mStartPoint = Point(start);
  for (int i = 0; i < kSegments; ++i)
    for (int j = 0; j < kPointsPerSegment; ++j) mCurve[i][j] = Point(curve[i][j]);
  mEnd = Point(end);
  mKnotCount = knotCount;
  mAuxFlag = auxFlag;

  EScene* scene = EScene::Get();
  // The ids are resolved at once, so the scene must already hold both objects. An id that is not
  // found leaves the end null, and Update then returns early.
  mConnector = scene != nullptr && connectorId >= 0 ? scene->FindGenericObject(connectorId) : nullptr;
  EGenericObject* carrier = scene != nullptr && carrierId >= 0 ? scene->FindGenericObject(carrierId) : nullptr;
  // An id that now belongs to something other than a person is dropped, since Update asks the
  // carrier for the equipment in its hand.
  mCarrier = carrier != nullptr && carrier->GetKind() == AK_PERSON ? carrier : nullptr;

  // The order follows the writing side: connector model first, then the couplings. A missing
  // entity just drops its placement, which has already been read.
  eng::Entity* entities[1 + kMaxKnots] = {mConnectorModel, mCouplings[0], mCouplings[1]};
  for (int e = 0; e < 1 + kMaxKnots; ++e) {
    if (entities[e] == nullptr) continue;
    entities[e]->SetPosition(placements[e].position);
    entities[e]->SetRotationMatrix(placements[e].rotation);
  }
  return true;
}
