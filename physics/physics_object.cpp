// Data operations and editor helpers of the physics description.
#include "physics/physics_object.h"

#include <algorithm>
#include <cmath>

namespace {

// Builds a deep copy, so the two bodies share no geoms or joints. The mass is not taken from the
// source but summed again from the copied geoms: geoms of mass 2 and 3 give a body of mass 5,
// whatever the source body's own mass says. Null geoms and joints are skipped.
std::unique_ptr<PhysicsBody> CopyBody(const PhysicsBody& from) {
  auto body = std::make_unique<PhysicsBody>();
  body->name = from.name;
  body->collisionMode = from.collisionMode;
  body->position = from.position;
  body->rotation = from.rotation;
  body->rollFriction = from.rollFriction;
  body->mass = 0.0f;
  for (const auto& geom : from.geoms) {
    if (!geom) continue;
    body->geoms.push_back(std::make_unique<PhysicsGeom>(*geom));
    body->mass += geom->mass;
  }
  body->bonePoints = from.bonePoints;
  for (const auto& joint : from.joints) {
    if (joint) body->joints.push_back(std::make_unique<PhysicsJoint>(*joint));
  }
  return body;
}

// Packs a body and geom index into one map key. Keys are unique only while geom lies in 0 to
// kPhysicsMaxGeoms - 1; a larger geom would land on a key of the next body, which is why
// SetObstacleMark refuses it.
int MarkKey(int body, int geom) { return body * kPhysicsMaxGeoms + geom; }

}  // namespace

// Resets the description but leaves `loaded` as it is, so CopyFrom and BuildFromModelBox set that
// flag themselves.
void PhysicsObject::Clear() {
  enabled = false;
  usePhysicsGeometry = true;
  frozen = false;
  isStatic = true;
  fileRef = "";
  name = "";
  collisionMode = 0;
  noMulti = true;
  referenceBody = 0;
  offset = {0, 0, 0, 0};
  modelTranslation = {0, 0, 0, 0};
  obstacleMarks.clear();
  bodies.clear();
}

void PhysicsObject::CopyFrom(const PhysicsObject& other) {
  // Without this check a self-copy would lose everything, because Clear empties the source too.
  if (&other == this) return;
  Clear();
  loaded = other.loaded;
  enabled = other.enabled;
  usePhysicsGeometry = other.usePhysicsGeometry;
  frozen = other.frozen;
  isStatic = other.isStatic;
  fileRef = other.fileRef;
  name = other.name;
  collisionMode = other.collisionMode;
  noMulti = other.noMulti;
  referenceBody = other.referenceBody;
  offset = other.offset;
  modelTranslation = other.modelTranslation;
  obstacleMarks = other.obstacleMarks;
  for (const auto& body : other.bodies) {
    if (body) bodies.push_back(CopyBody(*body));
  }
}

bool PhysicsObject::GetObstacleMark(int body, int geom) const {
  if (body < 0) return false;
  const auto it = obstacleMarks.find(MarkKey(body, geom));
  // A geom without an entry counts as an obstacle, so the map needs to hold only what was set
  // explicitly. Looking up with find keeps this const query from adding entries.
  return it == obstacleMarks.end() ? true : it->second;
}

void PhysicsObject::SetObstacleMark(int body, int geom, bool obstacle) {
  // Marks are stored only for a body and geom that exist; other indices are ignored silently.
  if (body < 0 || geom < 0 || body >= static_cast<int>(bodies.size()) || !bodies[body]) return;
  if (geom >= static_cast<int>(bodies[body]->geoms.size()) || geom >= kPhysicsMaxGeoms) return;
  obstacleMarks[MarkKey(body, geom)] = obstacle;
}

// ---- editor ---------------------------------------------------------------------------------

PhysicsBody* PhysicsObject::AddBody() {
  // Bodies are held by pointer, so the returned address stays valid when the list grows, until
  // Clear or SetFileRef empties it.
  bodies.push_back(std::make_unique<PhysicsBody>());
  return bodies.back().get();
}

void PhysicsObject::SetFileRef(const char* reference) {
  const char* text = reference != nullptr ? reference : "";
  // Setting the same reference again keeps the current bodies; a changed one discards them.
  if (fileRef == text) return;
  fileRef = text;
  bodies.clear();
  if (fileRef.IsEmpty()) {
    // A placeholder to edit: one body with one box of 100 × 100 × 100.
    PhysicsBody* body = AddBody();
    auto geom = std::make_unique<PhysicsGeom>();
    geom->size = {100, 100, 100, 1};
    // The mass must be read before the move on the next line, which leaves `geom` null.
    body->mass = geom->mass;
    body->geoms.push_back(std::move(geom));
  }
}

// A null, zero-sized or non-finite box still leaves the object cleared and marked loaded, but
// without bodies.
void PhysicsObject::BuildFromModelBox(const eng::BoundingBox* modelBox, int geomClass) {
  Clear();
  loaded = true;
  if (modelBox == nullptr) return;
  const eng::Vec3 extents = modelBox->max - modelBox->min;
  // Written as a negated comparison so that a NaN length is rejected as well. A flat box passes,
  // since one non-zero extent is enough.
  if (!(extents.Length() > 0.0f) || !std::isfinite(extents.Length())) return;
  const eng::Vec3 centre = (modelBox->min + modelBox->max) * 0.5f;

  auto geom = std::make_unique<PhysicsGeom>();
  geom->position = Point(centre);
  switch (geomClass) {
    case kPhysicsGeomSphere:
      geom->geomClass = kPhysicsGeomSphere;
      geom->radius = std::max({extents.x, extents.y, extents.z});
      break;
    case kPhysicsGeomCylinder:
    case kPhysicsGeomCapsule:
      geom->geomClass = geomClass;
      geom->radius = std::max(extents.x, extents.y);
      geom->length = extents.z;
      break;
    case kPhysicsGeomMesh:
      geom->geomClass = kPhysicsGeomMesh;
      break;
    // An unknown class falls back to a box.
    default:
      geom->geomClass = kPhysicsGeomBox;
      geom->size = {extents.x, extents.y, extents.z, 1.0f};
      break;
  }
  PhysicsBody* body = AddBody();
  body->mass = geom->mass;
  body->geoms.push_back(std::move(geom));
}

// The offset is added unrotated, so turning the reference body does not move this point. Without a
// valid reference body the result is zero.
eng::Vec3 PhysicsObject::GetReferencePosition() const {
  if (referenceBody < 0 || referenceBody >= static_cast<int>(bodies.size()) || !bodies[referenceBody]) return {};
  return Xyz(bodies[referenceBody]->position) + Xyz(offset);
}

void PhysicsObject::SetReferencePosition(const eng::Vec3& position) {
  // Computed once before the loop, because the loop changes the position it derives from. With the
  // reference at (10, 0, 5) and a target of (20, 0, 5), each body moves by (10, 0, 0), keeping the
  // layout.
  const eng::Vec3 move = position - GetReferencePosition();
  for (auto& body : bodies) {
    if (body) body->position = Point(Xyz(body->position) + move);
  }
}

eng::Mat3 PhysicsObject::GetReferenceRotation() const {
  if (referenceBody < 0 || referenceBody >= static_cast<int>(bodies.size()) || !bodies[referenceBody]) {
    return eng::Mat3::Identity();
  }
  return bodies[referenceBody]->rotation;
}

void PhysicsObject::SetReferenceRotation(const eng::Mat3& rotation) {
  if (referenceBody < 0 || referenceBody >= static_cast<int>(bodies.size()) || !bodies[referenceBody]) return;
  PhysicsBody& reference = *bodies[referenceBody];
  // The transpose of a rotation is its inverse, so `turn` leads from the old orientation to the
  // new one. It has to be taken before the reference's rotation is overwritten.
  const eng::Mat3 turn = rotation * reference.rotation.Transposed();
  const eng::Vec3 pivot = Xyz(reference.position);
  reference.rotation = rotation;
  for (auto& body : bodies) {
    if (!body || body.get() == &reference) continue;
    // The other bodies orbit the reference body's position, without `offset`. With the pivot at
    // (10, 0, 0), a half turn about z takes a body from (15, 0, 0) to (5, 0, 0).
    body->position = Point(pivot + turn * (Xyz(body->position) - pivot));
    body->rotation = turn * body->rotation;
  }
}

// Takes the geom's position from its body's space into the object's. Invalid indices give zero,
// which a caller cannot tell from a geom at the origin.
eng::Vec3 PhysicsObject::GetGeomPosition(int body, int geom) const {
  if (body < 0 || body >= static_cast<int>(bodies.size()) || !bodies[body]) return {};
  const PhysicsBody& b = *bodies[body];
  if (geom < 0 || geom >= static_cast<int>(b.geoms.size()) || !b.geoms[geom]) return {};
  return b.rotation * Xyz(b.geoms[geom]->position) + Xyz(b.position);
}

// A negative `body` or `geom` selects all of them.
void PhysicsObject::DebugDraw(const PhysicsLineFunc& draw, const eng::Vec3& at, int body, int geom, uint32_t color,
                              float width) const {
  if (!draw) return;
  const int bodyCount = static_cast<int>(bodies.size());
  if (body >= bodyCount) return;
  const eng::Vec3 reference = GetReferencePosition();
  const int firstBody = body < 0 ? 0 : body;
  const int endBody = body < 0 ? bodyCount : body + 1;
  for (int b = firstBody; b < endBody; ++b) {
    if (!bodies[b]) continue;
    const PhysicsBody& pb = *bodies[b];
    const int geomCount = static_cast<int>(pb.geoms.size());
    // Skips just this body, since another one may have enough geoms.
    if (geom >= geomCount) continue;
    // Shifts the object so that its reference position falls on `at`.
    const eng::Vec3 base = at + Xyz(pb.position) - reference;
    const int firstGeom = geom < 0 ? 0 : geom;
    const int endGeom = geom < 0 ? geomCount : geom + 1;
    for (int g = firstGeom; g < endGeom; ++g) {
      if (!pb.geoms[g]) continue;
      const PhysicsGeom& pg = *pb.geoms[g];
      // Goes from the geom's space through the geom's rotation and position, then the body's
      // rotation, to the drawn position.
      auto place = [&](const eng::Vec3& local) {
        return base + pb.rotation * (Xyz(pg.position) + pg.rotation * local);
      };
      auto line = [&](const eng::Vec3& a, const eng::Vec3& c) { draw(place(a), place(c), color, width); };
      constexpr int kSegments = 12;
      constexpr float kSegmentAngle = 2.0f * eng::kPi / kSegments;
      switch (pg.geomClass) {
        case kPhysicsGeomBox: {
          const eng::Vec3 h{pg.size.x * 0.5f, pg.size.y * 0.5f, pg.size.z * 0.5f};
          // Bits 0, 1 and 2 of the index choose the sign of x, y and z: corner 5 is (+x, -y, +z).
          auto corner = [&](int i) {
            return eng::Vec3{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
          };
          // Each edge joins two corners that differ in one axis.
          for (int i = 0; i < 8; ++i) {
            for (int bit = 1; bit < 8; bit <<= 1) {
              // Starting only from the corner whose bit is clear draws each of the 12 edges once.
              if ((i & bit) == 0) line(corner(i), corner(i | bit));
            }
          }
          break;
        }
        case kPhysicsGeomSphere: {
          // Ten great circles through the z axis, 36 degrees apart.
          for (int c = 0; c < 10; ++c) {
            const float a = static_cast<float>(c) * 36.0f * eng::kDegToRad;
            const eng::Vec3 u{std::cos(a), std::sin(a), 0.0f};
            auto onCircle = [&](int k) {
              const float t = static_cast<float>(k) * kSegmentAngle;
              return (u * std::cos(t) + eng::Vec3{0, 0, 1} * std::sin(t)) * pg.radius;
            };
            // The last segment ends at k = 12, a full turn, which closes the circle.
            for (int k = 0; k < kSegments; ++k) line(onCircle(k), onCircle(k + 1));
          }
          break;
        }
        case kPhysicsGeomCylinder:
        case kPhysicsGeomCapsule: {
          const float half = pg.length * 0.5f;
          auto rim = [&](int k, float z) {
            const float t = static_cast<float>(k) * kSegmentAngle;
            return eng::Vec3{std::cos(t) * pg.radius, std::sin(t) * pg.radius, z};
          };
          for (int k = 0; k < kSegments; ++k) {
            line(rim(k, -half), rim(k + 1, -half));
            line(rim(k, half), rim(k + 1, half));
          }
          // Steps of 3 segments give four side lines, 90 degrees apart.
          for (int k = 0; k < kSegments; k += kSegments / 4) line(rim(k, -half), rim(k, half));
          break;
        }
        default:
          break;
      }
    }
  }
}
