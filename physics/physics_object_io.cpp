// The XML and typed XML forms of the physics description.
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "baselib/binaryxml.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/pathcheck.h"
#include "baselib/xml.h"
#include "physics/physics_object.h"

namespace {

// ---- the XML form: attributes as text ---------------------------------------------------------

bool Has(const BLXmlElement& e, const char* name) { return e.Attribute(name) != nullptr; }

// The integer of an attribute; 0 when it is missing.
int XmlInt(const BLXmlElement& e, const char* name) {
  int value = 0;
  e.Attribute(name, &value);
  return value;
}

// The leading number of a wide text (0 when there is none); a number too large for a float
// reads as infinity, which the definition check refuses.
float WideToFloat(const char16_t* text) {
  const char16_t* p = text;
  while (*p == u' ' || *p == u'\t' || *p == u'\r' || *p == u'\n') ++p;
  if (*p == u'+') ++p;
  char narrow[128];
  int n = 0;
  for (; *p != 0 && *p < 0x80 && n < static_cast<int>(sizeof(narrow)) - 1; ++p) narrow[n++] = static_cast<char>(*p);
  double value = 0.0;
  const auto result = std::from_chars(narrow, narrow + n, value);
  if (result.ec == std::errc::result_out_of_range) return INFINITY;
  if (result.ec != std::errc()) return 0.0f;
  if (std::fabs(value) > FLT_MAX) return std::isnan(value) ? NAN : INFINITY;
  return static_cast<float>(value);
}

// Reads a float attribute into `out` when it is present.
bool XmlFloat(const BLXmlElement& e, const char* name, float& out) {
  const char16_t* text = e.Attribute(name);
  if (text == nullptr) return false;
  out = WideToFloat(text);
  return true;
}

// ---- the typed XML form -----------------------------------------------------------------------

bool BinaryFloat(const BLBinaryXmlElement& e, const char* name, float& out) {
  return e.QueryFloatAttribute(name, &out);
}
bool BinaryInt(const BLBinaryXmlElement& e, const char* name, int& out) { return e.QueryIntAttribute(name, &out); }
// A boolean of the typed form: an integer attribute, and true when it is missing.
bool BinaryBool(const BLBinaryXmlElement& e, const char* name) {
  bool value = true;
  e.QueryBoolAttribute(name, &value);
  return value;
}

// ---- rotations --------------------------------------------------------------------------------

// The rotation of the old angle attributes (yaw y, pitch p, roll r in radians), brought into the
// engine's convention through its Euler angles.
eng::Mat3 LegacyRotation(float y, float p, float r) {
  const float cy = std::cos(y), sy = std::sin(y);
  const float cp = std::cos(p), sp = std::sin(p);
  const float cr = std::cos(r), sr = std::sin(r);
  const eng::Mat3 m{{cr * cp, -cp * sr, -sp,                           //
                     cy * sr - cr * sp * sy, sr * sp * sy + cy * cr, -cp * sy,  //
                     cr * sp * cy + sy * sr, sy * cr - sr * sp * cy, cy * cp}};
  return eng::RadEulerToMatrix(eng::MatrixToRadEuler(m));
}

// Attribute names of numbered families.
void Numbered(char* out, std::size_t size, const char* prefix, int i) { std::snprintf(out, size, "%s%d", prefix, i); }

// ---- the cache of the last referenced file of the typed form ----------------------------------

struct FileCache {
  BLString name;
  PhysicsObject object;
  bool valid = false;
};

FileCache& TheFileCache() {
  static FileCache cache;
  return cache;
}

using eng::Finite;

}  // namespace

// ---- common -------------------------------------------------------------------------------------

bool PhysicsObject::Refuse(const char* reason) {
  const char* where = !fileRef.IsEmpty() ? fileRef.GetText() : name.GetText();
  BLConsolePrintf("?PhysicsObject '%s': %s", where, reason);
  const BLString keepRef = fileRef;
  const bool keepEnabled = enabled;
  const bool keepGeometry = usePhysicsGeometry;
  Clear();
  fileRef = keepRef;
  enabled = keepEnabled;
  usePhysicsGeometry = keepGeometry;
  return false;
}

bool PhysicsObject::CheckDefinition() {
  const int count = static_cast<int>(bodies.size());
  bool finite = Finite(offset) && Finite(modelTranslation);
  for (const auto& body : bodies) {
    finite = finite && Finite(body->position) && Finite(body->rotation) && Finite(body->rollFriction) &&
             Finite(body->mass);
    for (const eng::Vec4& p : body->bonePoints) finite = finite && Finite(p);
    for (const auto& g : body->geoms) {
      finite = finite && Finite(g->mass) && Finite(g->density) && Finite(g->friction) && Finite(g->bounce) &&
               Finite(g->bounceVelocity) && Finite(g->rotation) && Finite(g->position) && Finite(g->size) &&
               Finite(g->radius) && Finite(g->length);
    }
    for (const auto& j : body->joints) {
      if (j->otherBody < -1 || j->otherBody >= count) return Refuse("a joint names a body that does not exist");
      finite = finite && Finite(j->anchor) && Finite(j->anchor0) && Finite(j->anchor1) && Finite(j->frame0) &&
               Finite(j->frame1) && Finite(j->lowStop) && Finite(j->highStop) && Finite(j->axis) &&
               Finite(j->axis2) && Finite(j->lowStop2) && Finite(j->highStop2);
    }
  }
  if (!finite) return Refuse("a number is not finite");
  return true;
}

void PhysicsObject::ClampReferenceBody() {
  if (referenceBody < 0 || referenceBody >= static_cast<int>(bodies.size())) referenceBody = 0;
}

PhysicsObject::FileResult PhysicsObject::ReadReferencedFile() {
  if (!BLUrlStaysInDevice(fileRef.GetText())) {
    Refuse("the file name leaves its device");
    return FileResult::kRefused;
  }
  BLXmlDocument document(fileRef.GetText());
  if (!document.LoadFile()) return FileResult::kNone;
  const BLXmlElement* root = document.FirstChildElement();
  const BLXmlElement* definition = root != nullptr ? root->FirstChildElement("PhysicsObject") : nullptr;
  if (definition == nullptr) return FileResult::kNone;
  return ReadDefinition(*definition) ? FileResult::kRead : FileResult::kRefused;
}

// ---- the XML form -------------------------------------------------------------------------------

bool PhysicsObject::Load(const BLXmlElement& parent) {
  loaded = true;
  const BLXmlElement* element = parent.FirstChildElement("PhysicsObject");
  if (element == nullptr) return true;
  if (Has(*element, "Enabled")) enabled = XmlInt(*element, "Enabled") != 0;
  if (Has(*element, "UseAlwayPhysicsGeometry")) usePhysicsGeometry = XmlInt(*element, "UseAlwayPhysicsGeometry") != 0;

  bool ok = true;
  fileRef = "";
  if (const char16_t* reference = element->Attribute("FileRef")) {
    fileRef = BLString(reference);
    ok = ReadReferencedFile() != FileResult::kRefused;
  } else {
    ok = ReadDefinition(*element);
  }

  if (const BLXmlElement* collisions = parent.FirstChildElement("RouterCollisions")) {
    for (const BLXmlElement* c = collisions->FirstChildElement("Collision"); c != nullptr;
         c = c->NextSiblingElement("Collision")) {
      SetObstacleMark(XmlInt(*c, "body"), XmlInt(*c, "geom"), XmlInt(*c, "collision") == 1);
    }
  }
  ClampReferenceBody();
  return ok;
}

bool PhysicsObject::ReadDefinition(const BLXmlElement& element) {
  const char16_t* text = element.Attribute("name");
  name = text != nullptr ? BLString(text) : BLString();
  collisionMode = XmlInt(element, "collMode");
  if (Has(element, "noMulti")) noMulti = XmlInt(element, "noMulti") != 0;
  if (Has(element, "freezed")) frozen = XmlInt(element, "freezed") != 0;
  if (Has(element, "static")) isStatic = XmlInt(element, "static") != 0;
  referenceBody = XmlInt(element, "refBody");
  XmlFloat(element, "x", offset.x);
  XmlFloat(element, "y", offset.y);
  XmlFloat(element, "z", offset.z);
  XmlFloat(element, "modelTransX", modelTranslation.x);
  XmlFloat(element, "modelTransY", modelTranslation.y);
  XmlFloat(element, "modelTransZ", modelTranslation.z);

  char attribute[16];
  int parts = 0;
  for (const BLXmlElement* b = element.FirstChildElement("RigidBody"); b != nullptr;
       b = b->NextSiblingElement("RigidBody")) {
    if (static_cast<int>(bodies.size()) >= kPhysicsMaxBodies) return Refuse("too many bodies");
    auto body = std::make_unique<PhysicsBody>();
    const char16_t* boneName = b->Attribute("name");
    if (boneName != nullptr) body->name = BLString(boneName);
    body->collisionMode = XmlInt(*b, "collMode");
    XmlFloat(*b, "x", body->position.x);
    XmlFloat(*b, "y", body->position.y);
    XmlFloat(*b, "z", body->position.z);
    for (int i = 0; i < 9; ++i) {
      Numbered(attribute, sizeof(attribute), "R", i);
      XmlFloat(*b, attribute, body->rotation.m[i]);
    }

    for (const BLXmlElement* p = b->FirstChildElement("BoneJoint"); p != nullptr;
         p = p->NextSiblingElement("BoneJoint")) {
      if (++parts > kPhysicsMaxParts) return Refuse("too many parts");
      eng::Vec4 point{0, 0, 0, 1};
      XmlFloat(*p, "boneJointX", point.x);
      XmlFloat(*p, "boneJointY", point.y);
      XmlFloat(*p, "boneJointZ", point.z);
      body->bonePoints.push_back(point);
    }

    for (const BLXmlElement* g = b->FirstChildElement("Geom"); g != nullptr; g = g->NextSiblingElement("Geom")) {
      if (++parts > kPhysicsMaxParts) return Refuse("too many parts");
      auto geom = std::make_unique<PhysicsGeom>();
      geom->geomClass = XmlInt(*g, "class");
      XmlFloat(*g, "mass", geom->mass);
      XmlFloat(*g, "density", geom->density);
      if (!XmlFloat(*g, "friction", geom->friction)) geom->friction = 2.0f * geom->mass;
      XmlFloat(*g, "bounce", geom->bounce);
      XmlFloat(*g, "bounceVel", geom->bounceVelocity);
      XmlFloat(*g, "x", geom->position.x);
      XmlFloat(*g, "y", geom->position.y);
      XmlFloat(*g, "z", geom->position.z);
      if (Has(*g, "R0")) {
        for (int i = 0; i < 9; ++i) {
          Numbered(attribute, sizeof(attribute), "R", i);
          XmlFloat(*g, attribute, geom->rotation.m[i]);
        }
      } else if (Has(*g, "YawV")) {
        eng::Vec3 angles;
        XmlFloat(*g, "YawV", angles.x);
        XmlFloat(*g, "PitchV", angles.y);
        XmlFloat(*g, "RollV", angles.z);
        geom->rotation = eng::RadEulerToMatrix(angles);
      } else {
        float y = 0.0f, p = 0.0f, r = 0.0f;
        XmlFloat(*g, "Yaw", y);
        XmlFloat(*g, "Pitch", p);
        XmlFloat(*g, "Roll", r);
        geom->rotation = LegacyRotation(y, p, r);
      }
      if (geom->geomClass == kPhysicsGeomBox) {
        XmlFloat(*g, "width", geom->size.x);
        XmlFloat(*g, "height", geom->size.y);
        XmlFloat(*g, "length", geom->size.z);
      } else if (geom->geomClass == kPhysicsGeomSphere) {
        XmlFloat(*g, "radius", geom->radius);
      } else if (geom->geomClass == kPhysicsGeomCylinder || geom->geomClass == kPhysicsGeomCapsule) {
        XmlFloat(*g, "radius", geom->radius);
        XmlFloat(*g, "length", geom->length);
      }
      if (geom->geomClass == kPhysicsGeomNone) continue;
      if (static_cast<int>(body->geoms.size()) >= kPhysicsMaxGeoms) return Refuse("too many geoms in a body");
      body->mass += geom->mass;
      body->geoms.push_back(std::move(geom));
    }

    // Saved prototypes carry "rollfrict", hand-written files "rollfriction".
    if (!XmlFloat(*b, "rollfriction", body->rollFriction) && !XmlFloat(*b, "rollfrict", body->rollFriction)) {
      body->rollFriction = body->mass / 40.0f;
    }

    for (const BLXmlElement* j = b->FirstChildElement("Joint"); j != nullptr; j = j->NextSiblingElement("Joint")) {
      if (++parts > kPhysicsMaxParts) return Refuse("too many parts");
      auto joint = std::make_unique<PhysicsJoint>();
      joint->jointClass = XmlInt(*j, "class");
      if (!Has(*j, "object")) {
        joint->otherBody = Has(*j, "body") ? XmlInt(*j, "body") : -1;
        if (joint->jointClass == kPhysicsJointHinge) {
          XmlFloat(*j, "ax", joint->axis.x);
          XmlFloat(*j, "ay", joint->axis.y);
          XmlFloat(*j, "az", joint->axis.z);
        } else if (joint->jointClass == kPhysicsJointTwoAxis) {
          XmlFloat(*j, "ax1", joint->axis.x);
          XmlFloat(*j, "ay1", joint->axis.y);
          XmlFloat(*j, "az1", joint->axis.z);
          XmlFloat(*j, "ax2", joint->axis2.x);
          XmlFloat(*j, "ay2", joint->axis2.y);
          XmlFloat(*j, "az2", joint->axis2.z);
          XmlFloat(*j, "stopLo2", joint->lowStop2);
          XmlFloat(*j, "stopHi2", joint->highStop2);
        }
        const bool hasAnchor = Has(*j, "x");
        if (hasAnchor) {
          XmlFloat(*j, "x", joint->anchor.x);
          XmlFloat(*j, "y", joint->anchor.y);
          XmlFloat(*j, "z", joint->anchor.z);
          XmlFloat(*j, "body0X", joint->anchor0.x);
          XmlFloat(*j, "body0Y", joint->anchor0.y);
          XmlFloat(*j, "body0Z", joint->anchor0.z);
          for (int i = 0; i < 9; ++i) {
            Numbered(attribute, sizeof(attribute), "R0", i);
            XmlFloat(*j, attribute, joint->frame0.m[i]);
          }
        }
        if (joint->otherBody != -1) {
          if (hasAnchor) {
            XmlFloat(*j, "body1X", joint->anchor1.x);
            XmlFloat(*j, "body1Y", joint->anchor1.y);
            XmlFloat(*j, "body1Z", joint->anchor1.z);
            for (int i = 0; i < 9; ++i) {
              Numbered(attribute, sizeof(attribute), "R1", i);
              XmlFloat(*j, attribute, joint->frame1.m[i]);
            }
          }
          XmlFloat(*j, "stopLo", joint->lowStop);
          XmlFloat(*j, "stopHi", joint->highStop);
        }
      }
      body->joints.push_back(std::move(joint));
    }
    bodies.push_back(std::move(body));
  }
  return CheckDefinition();
}

// ---- the typed XML form -------------------------------------------------------------------------

bool PhysicsObject::LoadBinary(const BLBinaryXmlElement& parent) {
  loaded = true;
  const BLBinaryXmlElement* element = parent.FirstChildElement("PhysicsObject");
  if (element == nullptr) return true;

  bool ok = true;
  BLString reference;
  element->QueryStringAttribute("FileRef", reference);
  if (!reference.IsEmpty()) {
    FileCache& cache = TheFileCache();
    if (cache.valid && BLAnsiCompareNoCase(cache.name.GetText(), reference.GetText()) == 0) {
      CopyFrom(cache.object);
      fileRef = reference;
    } else {
      fileRef = reference;
      const FileResult result = ReadReferencedFile();
      ok = result != FileResult::kRefused;
      if (result == FileResult::kRead) {
        cache.object.CopyFrom(*this);
        cache.name = reference;
        cache.valid = true;
      }
    }
  } else {
    fileRef = "";
    ok = ReadBinaryDefinition(*element);
  }
  enabled = BinaryBool(*element, "Enabled");
  usePhysicsGeometry = BinaryBool(*element, "UseAlwayPhysicsGeometry");

  if (const BLBinaryXmlElement* collisions = parent.FirstChildElement("RouterCollisions")) {
    for (const BLBinaryXmlElement* c = collisions->FirstChildElement("Collision"); c != nullptr;
         c = c->NextSiblingElement("Collision")) {
      int body = 0, geom = 0;
      BinaryInt(*c, "body", body);
      BinaryInt(*c, "geom", geom);
      SetObstacleMark(body, geom, BinaryBool(*c, "collision"));
    }
  }
  ClampReferenceBody();
  return ok;
}

bool PhysicsObject::ReadBinaryDefinition(const BLBinaryXmlElement& element) {
  element.QueryStringAttribute("name", name);
  BinaryInt(element, "collMode", collisionMode);
  noMulti = BinaryBool(element, "noMulti");
  frozen = BinaryBool(element, "freezed");
  isStatic = BinaryBool(element, "static");
  BinaryInt(element, "refBody", referenceBody);
  BinaryFloat(element, "x", offset.x);
  BinaryFloat(element, "y", offset.y);
  BinaryFloat(element, "z", offset.z);
  BinaryFloat(element, "modelTransX", modelTranslation.x);
  BinaryFloat(element, "modelTransY", modelTranslation.y);
  BinaryFloat(element, "modelTransZ", modelTranslation.z);

  char attribute[16];
  int parts = 0;
  for (const BLBinaryXmlElement* b = element.FirstChildElement("RigidBody"); b != nullptr;
       b = b->NextSiblingElement("RigidBody")) {
    if (static_cast<int>(bodies.size()) >= kPhysicsMaxBodies) return Refuse("too many bodies");
    auto body = std::make_unique<PhysicsBody>();
    b->QueryStringAttribute("name", body->name);
    BinaryInt(*b, "collMode", body->collisionMode);
    BinaryFloat(*b, "x", body->position.x);
    BinaryFloat(*b, "y", body->position.y);
    BinaryFloat(*b, "z", body->position.z);
    for (int i = 0; i < 9; ++i) {
      Numbered(attribute, sizeof(attribute), "R", i);
      BinaryFloat(*b, attribute, body->rotation.m[i]);
    }

    for (const BLBinaryXmlElement* p = b->FirstChildElement("BoneJoint"); p != nullptr;
         p = p->NextSiblingElement("BoneJoint")) {
      if (++parts > kPhysicsMaxParts) return Refuse("too many parts");
      eng::Vec4 point{0, 0, 0, 1};
      BinaryFloat(*p, "boneJointX", point.x);
      BinaryFloat(*p, "boneJointY", point.y);
      BinaryFloat(*p, "boneJointZ", point.z);
      body->bonePoints.push_back(point);
    }

    for (const BLBinaryXmlElement* g = b->FirstChildElement("Geom"); g != nullptr;
         g = g->NextSiblingElement("Geom")) {
      if (++parts > kPhysicsMaxParts) return Refuse("too many parts");
      auto geom = std::make_unique<PhysicsGeom>();
      BinaryInt(*g, "class", geom->geomClass);
      BinaryFloat(*g, "mass", geom->mass);
      BinaryFloat(*g, "density", geom->density);
      BinaryFloat(*g, "friction", geom->friction);
      BinaryFloat(*g, "bounce", geom->bounce);
      BinaryFloat(*g, "bounceVel", geom->bounceVelocity);
      BinaryFloat(*g, "x", geom->position.x);
      BinaryFloat(*g, "y", geom->position.y);
      BinaryFloat(*g, "z", geom->position.z);
      float r0 = 0.0f;
      eng::Vec3 angles;
      if (BinaryFloat(*g, "R0", r0)) {
        for (int i = 0; i < 9; ++i) {
          Numbered(attribute, sizeof(attribute), "R", i);
          BinaryFloat(*g, attribute, geom->rotation.m[i]);
        }
      } else if (BinaryFloat(*g, "YawV", angles.x)) {
        BinaryFloat(*g, "PitchV", angles.y);
        BinaryFloat(*g, "RollV", angles.z);
        geom->rotation = eng::RadEulerToMatrix(angles);
      } else {
        BinaryFloat(*g, "Yaw", angles.x);
        BinaryFloat(*g, "Pitch", angles.y);
        BinaryFloat(*g, "Roll", angles.z);
        geom->rotation = LegacyRotation(angles.x, angles.y, angles.z);
      }
      if (geom->geomClass == kPhysicsGeomBox) {
        BinaryFloat(*g, "width", geom->size.x);
        BinaryFloat(*g, "height", geom->size.y);
        BinaryFloat(*g, "length", geom->size.z);
      } else if (geom->geomClass == kPhysicsGeomSphere) {
        BinaryFloat(*g, "radius", geom->radius);
      } else if (geom->geomClass == kPhysicsGeomCylinder || geom->geomClass == kPhysicsGeomCapsule) {
        BinaryFloat(*g, "radius", geom->radius);
        BinaryFloat(*g, "length", geom->length);
      }
      if (geom->geomClass == kPhysicsGeomNone) continue;
      if (static_cast<int>(body->geoms.size()) >= kPhysicsMaxGeoms) return Refuse("too many geoms in a body");
      body->mass += geom->mass;
      body->geoms.push_back(std::move(geom));
    }

    // Saved prototypes carry "rollfrict", hand-written files "rollfriction".
    if (!BinaryFloat(*b, "rollfriction", body->rollFriction) && !BinaryFloat(*b, "rollfrict", body->rollFriction)) {
      body->rollFriction = body->mass / 40.0f;
    }

    for (const BLBinaryXmlElement* j = b->FirstChildElement("Joint"); j != nullptr;
         j = j->NextSiblingElement("Joint")) {
      if (++parts > kPhysicsMaxParts) return Refuse("too many parts");
      auto joint = std::make_unique<PhysicsJoint>();
      BinaryInt(*j, "class", joint->jointClass);
      int object = 0;
      if (!BinaryInt(*j, "object", object)) {
        BinaryInt(*j, "body", joint->otherBody);
        if (joint->jointClass == kPhysicsJointHinge) {
          BinaryFloat(*j, "ax", joint->axis.x);
          BinaryFloat(*j, "ay", joint->axis.y);
          BinaryFloat(*j, "az", joint->axis.z);
        } else if (joint->jointClass == kPhysicsJointTwoAxis) {
          BinaryFloat(*j, "ax1", joint->axis.x);
          BinaryFloat(*j, "ay1", joint->axis.y);
          BinaryFloat(*j, "az1", joint->axis.z);
          BinaryFloat(*j, "ax2", joint->axis2.x);
          BinaryFloat(*j, "ay2", joint->axis2.y);
          BinaryFloat(*j, "az2", joint->axis2.z);
          BinaryFloat(*j, "stopLo2", joint->lowStop2);
          BinaryFloat(*j, "stopHi2", joint->highStop2);
        }
        float x = 0.0f;
        const bool hasAnchor = BinaryFloat(*j, "x", x);
        if (hasAnchor) {
          joint->anchor.x = x;
          BinaryFloat(*j, "y", joint->anchor.y);
          BinaryFloat(*j, "z", joint->anchor.z);
          BinaryFloat(*j, "body0X", joint->anchor0.x);
          BinaryFloat(*j, "body0Y", joint->anchor0.y);
          BinaryFloat(*j, "body0Z", joint->anchor0.z);
          for (int i = 0; i < 9; ++i) {
            Numbered(attribute, sizeof(attribute), "R0", i);
            BinaryFloat(*j, attribute, joint->frame0.m[i]);
          }
        }
        if (joint->otherBody != -1 && hasAnchor) {
          BinaryFloat(*j, "body1X", joint->anchor1.x);
          BinaryFloat(*j, "body1Y", joint->anchor1.y);
          BinaryFloat(*j, "body1Z", joint->anchor1.z);
          for (int i = 0; i < 9; ++i) {
            Numbered(attribute, sizeof(attribute), "R1", i);
            BinaryFloat(*j, attribute, joint->frame1.m[i]);
          }
        }
        BinaryFloat(*j, "stopLo", joint->lowStop);
        BinaryFloat(*j, "stopHi", joint->highStop);
      }
      body->joints.push_back(std::move(joint));
    }
    bodies.push_back(std::move(body));
  }
  return CheckDefinition();
}

void PhysicsObject::WriteBinary(BLBinaryXmlElement& parent) const {
  auto* element = new BLBinaryXmlElement("PhysicsObject");
  if (element == nullptr) return;
  char attribute[16];
  if (!fileRef.IsEmpty()) {
    element->SetAttribute("FileRef", fileRef);
  } else {
    element->SetAttribute("version", "0.1");
    element->SetAttribute("name", name);
    element->SetIntAttribute("collMode", collisionMode);
    element->SetBoolAttribute("noMulti", noMulti);
    element->SetBoolAttribute("freezed", frozen);
    element->SetBoolAttribute("static", isStatic);
    element->SetIntAttribute("refBody", referenceBody);
    element->SetFloatAttribute("x", offset.x);
    element->SetFloatAttribute("y", offset.y);
    element->SetFloatAttribute("z", offset.z);
    element->SetFloatAttribute("modelTransX", modelTranslation.x);
    element->SetFloatAttribute("modelTransY", modelTranslation.y);
    element->SetFloatAttribute("modelTransZ", modelTranslation.z);
    for (const auto& body : bodies) {
      if (!body) continue;
      auto* b = static_cast<BLBinaryXmlElement*>(element->LinkEndChild(new BLBinaryXmlElement("RigidBody")));
      if (b == nullptr) break;
      b->SetAttribute("name", body->name);
      b->SetIntAttribute("collMode", body->collisionMode);
      b->SetFloatAttribute("x", body->position.x);
      b->SetFloatAttribute("y", body->position.y);
      b->SetFloatAttribute("z", body->position.z);
      for (int i = 0; i < 9; ++i) {
        Numbered(attribute, sizeof(attribute), "R", i);
        b->SetFloatAttribute(attribute, body->rotation.m[i]);
      }
      b->SetFloatAttribute("rollfrict", body->rollFriction);
      for (const eng::Vec4& point : body->bonePoints) {
        auto* p = static_cast<BLBinaryXmlElement*>(b->LinkEndChild(new BLBinaryXmlElement("BoneJoint")));
        if (p == nullptr) break;
        p->SetFloatAttribute("boneJointX", point.x);
        p->SetFloatAttribute("boneJointY", point.y);
        p->SetFloatAttribute("boneJointZ", point.z);
      }
      for (const auto& geom : body->geoms) {
        if (!geom) continue;
        auto* g = static_cast<BLBinaryXmlElement*>(b->LinkEndChild(new BLBinaryXmlElement("Geom")));
        if (g == nullptr) break;
        g->SetIntAttribute("class", geom->geomClass);
        g->SetFloatAttribute("mass", geom->mass);
        g->SetFloatAttribute("density", geom->density);
        g->SetFloatAttribute("friction", geom->friction);
        g->SetFloatAttribute("bounce", geom->bounce);
        g->SetFloatAttribute("bounceVel", geom->bounceVelocity);
        g->SetFloatAttribute("x", geom->position.x);
        g->SetFloatAttribute("y", geom->position.y);
        g->SetFloatAttribute("z", geom->position.z);
        const eng::Vec3 angles = eng::MatrixToRadEuler(geom->rotation);
        g->SetFloatAttribute("YawV", angles.x);
        g->SetFloatAttribute("PitchV", angles.y);
        g->SetFloatAttribute("RollV", angles.z);
        if (geom->geomClass == kPhysicsGeomBox) {
          g->SetFloatAttribute("width", geom->size.x);
          g->SetFloatAttribute("height", geom->size.y);
          g->SetFloatAttribute("length", geom->size.z);
        } else if (geom->geomClass == kPhysicsGeomSphere) {
          g->SetFloatAttribute("radius", geom->radius);
        } else if (geom->geomClass == kPhysicsGeomCylinder || geom->geomClass == kPhysicsGeomCapsule) {
          g->SetFloatAttribute("radius", geom->radius);
          g->SetFloatAttribute("length", geom->length);
        }
      }
      for (const auto& joint : body->joints) {
        if (!joint) continue;
        auto* j = static_cast<BLBinaryXmlElement*>(b->LinkEndChild(new BLBinaryXmlElement("Joint")));
        if (j == nullptr) break;
        j->SetIntAttribute("class", joint->jointClass);
        if (joint->jointClass == kPhysicsJointHinge) {
          j->SetFloatAttribute("ax", joint->axis.x);
          j->SetFloatAttribute("ay", joint->axis.y);
          j->SetFloatAttribute("az", joint->axis.z);
        } else if (joint->jointClass == kPhysicsJointTwoAxis) {
          j->SetFloatAttribute("ax1", joint->axis.x);
          j->SetFloatAttribute("ay1", joint->axis.y);
          j->SetFloatAttribute("az1", joint->axis.z);
          j->SetFloatAttribute("ax2", joint->axis2.x);
          j->SetFloatAttribute("ay2", joint->axis2.y);
          j->SetFloatAttribute("az2", joint->axis2.z);
          j->SetFloatAttribute("stopLo2", joint->lowStop2);
          j->SetFloatAttribute("stopHi2", joint->highStop2);
        }
        j->SetFloatAttribute("x", joint->anchor.x);
        j->SetFloatAttribute("y", joint->anchor.y);
        j->SetFloatAttribute("z", joint->anchor.z);
        j->SetFloatAttribute("stopLo", joint->lowStop);
        j->SetFloatAttribute("stopHi", joint->highStop);
        if (joint->otherBody >= 0) {
          j->SetIntAttribute("body", joint->otherBody);
          j->SetFloatAttribute("body0X", joint->anchor0.x);
          j->SetFloatAttribute("body0Y", joint->anchor0.y);
          j->SetFloatAttribute("body0Z", joint->anchor0.z);
          for (int i = 0; i < 9; ++i) {
            Numbered(attribute, sizeof(attribute), "R0", i);
            j->SetFloatAttribute(attribute, joint->frame0.m[i]);
          }
          j->SetFloatAttribute("body1X", joint->anchor1.x);
          j->SetFloatAttribute("body1Y", joint->anchor1.y);
          j->SetFloatAttribute("body1Z", joint->anchor1.z);
          for (int i = 0; i < 9; ++i) {
            Numbered(attribute, sizeof(attribute), "R1", i);
            j->SetFloatAttribute(attribute, joint->frame1.m[i]);
          }
        }
      }
    }
  }
  parent.LinkEndChild(element);

  if (BLBinaryXmlElement* first = parent.FirstChildElement("PhysicsObject")) {
    first->SetBoolAttribute("Enabled", enabled);
    first->SetBoolAttribute("UseAlwayPhysicsGeometry", usePhysicsGeometry);
  }

  auto* collisions = static_cast<BLBinaryXmlElement*>(parent.LinkEndChild(new BLBinaryXmlElement("RouterCollisions")));
  if (collisions == nullptr) return;
  for (std::size_t b = 0; b < bodies.size(); ++b) {
    if (!bodies[b]) continue;
    for (std::size_t g = 0; g < bodies[b]->geoms.size(); ++g) {
      if (!bodies[b]->geoms[g]) continue;
      auto* c = static_cast<BLBinaryXmlElement*>(collisions->LinkEndChild(new BLBinaryXmlElement("Collision")));
      if (c == nullptr) return;
      c->SetIntAttribute("body", static_cast<int>(b));
      c->SetIntAttribute("geom", static_cast<int>(g));
      c->SetBoolAttribute("collision", GetObstacleMark(static_cast<int>(b), static_cast<int>(g)));
    }
  }
}
