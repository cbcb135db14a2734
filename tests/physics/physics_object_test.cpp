// The physics description: its XML and typed XML readers side by side, the typed writer and
// round trips, referenced files and their cache, refused input, copies and the editor helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "baselib/binaryxml.h"
#include "baselib/xml.h"
#include "physics/physics_object.h"
#include "tests/baselib/vfs_test_support.h"

namespace {

// ---- building both forms from one text --------------------------------------------------------

bool IsOneOf(const std::u16string& name, std::initializer_list<const char16_t*> names) {
  // Names are compared by content, and the scan stops at the first match. A name in none of the
  // lists passed by ToBinary falls through to its float branch.
  for (const char16_t* n : names) {
    if (name == n) return true;
  }
  return false;
}

// The typed form of an XML element: names, files and versions as text, counts, classes,
// indices and flags as integers, everything else as floats.
BLBinaryXmlElement* ToBinary(const BLXmlElement& element) {
  // The root returned here ends in Prototype's unique_ptr. Child elements are passed to
  // LinkEndChild below and no other pointer to them is kept, so the tree hangs together through
  // its parents.
  auto* out = new BLBinaryXmlElement(element.GetValueText());
  for (const BLXmlAttribute* a = element.FirstAttribute(); a != nullptr; a = a->Next()) {
    const std::u16string name = a->Name();
    // The type is chosen by attribute name, not by how the value looks: mass="25" becomes the
    // float 25, class="1" the integer 1. A new text or integer attribute used in a test has to be
    // added to these lists, or its typed form will hold a float.
    if (IsOneOf(name, {u"name", u"FileRef", u"version"})) {
      out->SetAttribute(a->Name(), a->Value());
    } else if (IsOneOf(name, {u"class", u"collMode", u"refBody", u"body", u"geom", u"collision", u"noMulti",
                              u"freezed", u"static", u"Enabled", u"UseAlwayPhysicsGeometry", u"object"})) {
      // Flags are stored with their full integer value, so collision="2" stays 2 in the typed
      // form. The obstacle mark test depends on this to show how the two readers treat a value
      // that is neither 0 nor 1.
      out->SetIntAttribute(a->Name(), a->IntValue());
    } else {
      // The narrowing matters for refused input: 1e39 lies above the largest float, about 3.4e38,
      // and turns infinite under IEEE conversion. That is how the typed form of the too-large mass
      // comes to be not finite.
      out->SetFloatAttribute(a->Name(), static_cast<float>(a->DoubleValue()));
    }
  }
  // Walks child elements in document order and recurses, so body and geom indices mean the same in
  // both forms. Text and comment nodes between elements are not carried over.
  for (const BLXmlElement* child = element.FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement()) {
    out->LinkEndChild(ToBinary(*child));
  }
  return out;
}

// A prototype element given as text, in both forms.
class Prototype {
 public:
  // Parses the text once and derives the typed tree from that parse, so a difference between the
  // two loads comes from the readers and not from two differing inputs.
  explicit Prototype(const std::u16string& text) {
    document_.Parse(text.c_str());
    EXPECT_FALSE(document_.HasError()) << "bad test text";
    const BLXmlElement* root = document_.FirstChildElement();
    // A text without a root element still leaves binary() an element to return. xml() has no such
    // substitute, so a test text must contain a root.
    binary_.reset(root != nullptr ? ToBinary(*root) : new BLBinaryXmlElement("Prototype"));
  }
  // Both accessors return references into this Prototype, which therefore has to outlive every use
  // of them.
  const BLXmlElement& xml() const { return *document_.FirstChildElement(); }
  const BLBinaryXmlElement& binary() const { return *binary_; }

 private:
  BLXmlDocument document_;
  std::unique_ptr<BLBinaryXmlElement> binary_;
};

// Clearing first lets a test load several prototypes into one object without the bodies and marks
// of the last one remaining. Clear does not reset the loaded flag, so a test that checks this flag
// should start from a new object.
bool Load(PhysicsObject& object, const Prototype& prototype, bool binary) {
  object.Clear();
  return binary ? object.LoadBinary(prototype.binary()) : object.Load(prototype.xml());
}

// Compares the nine elements one by one and names the one that differs. A tolerance of 0 asks for
// equal values; a larger one is for matrices that went through angles or trigonometry.
void ExpectMatrixNear(const eng::Mat3& a, const eng::Mat3& b, float tolerance) {
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(a.m[i], b.m[i], tolerance) << "element " << i;
}

const char* FormName(bool binary) { return binary ? "typed" : "xml"; }

// ---- the reading table ------------------------------------------------------------------------

class PhysicsObjectForms : public ::testing::TestWithParam<bool> {};
// Runs each TEST_P of the suite twice, with false for the XML reader and true for the typed one.
// The lambda supplies readable suffixes, giving names such as
// Read/PhysicsObjectForms.Joints/Typed.
INSTANTIATE_TEST_SUITE_P(Read, PhysicsObjectForms, ::testing::Values(false, true),
                         [](const auto& testInfo) { return testInfo.param ? "Typed" : "Xml"; });

// Four geoms separate the readers' rules: a box without friction, a geom without class, a complete
// sphere, and a class 0 geom that both readers drop. The XML form is left with box and sphere, the
// typed form with box, classless geom and sphere.
TEST_P(PhysicsObjectForms, GeomDefaultsDifferBetweenTheForms) {
  const bool binary = GetParam();
  Prototype p(
      u"<Prototype><PhysicsObject name=\"crate\">"
      u"<RigidBody name=\"root\">"
      u"  <Geom class=\"1\" mass=\"25\" width=\"10\" height=\"20\" length=\"30\"/>"  // no friction
      u"  <Geom mass=\"7\" radius=\"3\"/>"                                            // no class
      u"  <Geom class=\"2\" mass=\"5\" friction=\"0.25\" bounce=\"0.5\" radius=\"12\"/>"
      u"  <Geom class=\"0\" mass=\"100\"/>"                                           // class 0
      u"</RigidBody></PhysicsObject></Prototype>");
  PhysicsObject o;
  ASSERT_TRUE(Load(o, p, binary));
  ASSERT_EQ(o.bodies.size(), 1u);
  const PhysicsBody& body = *o.bodies[0];
  EXPECT_STREQ(body.name.GetText(), "root");
  // The XML form drops a geom without class; the typed form keeps it as a box.
  ASSERT_EQ(body.geoms.size(), binary ? 3u : 2u);
  const PhysicsGeom& box = *body.geoms[0];
  // This geom gives its class but no friction, so its mass of 25 leads to 50 in the XML form.
  EXPECT_EQ(box.geomClass, kPhysicsGeomBox);
  // Without "friction" the XML form takes twice the mass, the typed form keeps 1.
  EXPECT_FLOAT_EQ(box.friction, binary ? 1.0f : 50.0f);
  EXPECT_FLOAT_EQ(box.size.x, 10.0f);
  EXPECT_FLOAT_EQ(box.size.y, 20.0f);
  EXPECT_FLOAT_EQ(box.size.z, 30.0f);
  // Index 1 is the classless geom in the typed form only; in the XML form the sphere already sits
  // there, so these checks cannot run for both.
  if (binary) {
    EXPECT_EQ(body.geoms[1]->geomClass, kPhysicsGeomBox);
    EXPECT_FLOAT_EQ(body.geoms[1]->radius, 0.0f);  // a box reads no radius
  }
  // Taken from the end because the sphere's index depends on the form: 1 for XML, 2 for typed.
  const PhysicsGeom& sphere = *body.geoms.back();
  EXPECT_EQ(sphere.geomClass, kPhysicsGeomSphere);
  EXPECT_FLOAT_EQ(sphere.friction, 0.25f);
  EXPECT_FLOAT_EQ(sphere.bounce, 0.5f);
  EXPECT_FLOAT_EQ(sphere.radius, 12.0f);
  // The sphere's text names neither density nor bounceVel, so this and the next check show the
  // defaults. The mass sums checked last are 25 + 7 + 5 = 37 for typed and 25 + 5 = 30 for XML;
  // the 100 of the class 0 geom counts in neither.
  EXPECT_FLOAT_EQ(sphere.density, 1.0f);
  EXPECT_FLOAT_EQ(sphere.bounceVelocity, 0.1f);
  // The body's mass is the sum of the kept geoms' masses.
  EXPECT_FLOAT_EQ(body.mass, binary ? 37.0f : 30.0f);
}

// Four bodies cover the cases: neither attribute, each name alone, and both together. The fallback
// uses the summed geom mass, so the reader can only settle it once the body's geoms are known.
TEST_P(PhysicsObjectForms, RollFrictionFromEitherNameOrTheMass) {
  const bool binary = GetParam();
  Prototype p(
      u"<Prototype><PhysicsObject>"
      u"<RigidBody><Geom class=\"1\" mass=\"10\"/><Geom class=\"2\" mass=\"5\"/></RigidBody>"
      u"<RigidBody rollfriction=\"0.7\"><Geom class=\"1\"/></RigidBody>"
      u"<RigidBody rollfrict=\"0.6\"><Geom class=\"1\"/></RigidBody>"
      u"<RigidBody rollfriction=\"0.2\" rollfrict=\"0.9\"/>"
      u"</PhysicsObject></Prototype>");
  PhysicsObject o;
  ASSERT_TRUE(Load(o, p, binary));
  ASSERT_EQ(o.bodies.size(), 4u);
  // The first body has geoms of 10 and 5, and with no roll friction attribute of its own it gets
  // 15 / 40 = 0.375.
  EXPECT_FLOAT_EQ(o.bodies[0]->mass, 15.0f);
  EXPECT_FLOAT_EQ(o.bodies[0]->rollFriction, 0.375f);  // mass / 40
  EXPECT_FLOAT_EQ(o.bodies[1]->rollFriction, 0.7f);
  EXPECT_FLOAT_EQ(o.bodies[2]->rollFriction, 0.6f);   // the name saved prototypes carry
  // With both names present, "rollfriction" wins over "rollfrict": 0.2 is taken and 0.9 ignored.
  EXPECT_FLOAT_EQ(o.bodies[3]->rollFriction, 0.2f);
}

// Marks come from "RouterCollisions", which stands beside the definition and points into it by
// body and geom index. Entries can only be matched against bodies and geoms that have been read.
TEST_P(PhysicsObjectForms, ObstacleMarksAndReferenceBody) {
  const bool binary = GetParam();
  Prototype p(
      u"<Prototype><PhysicsObject refBody=\"3\">"
      u"<RigidBody><Geom class=\"1\"/><Geom class=\"1\"/></RigidBody>"
      u"<RigidBody><Geom class=\"1\"/></RigidBody>"
      u"</PhysicsObject>"
      u"<RouterCollisions>"
      u"  <Collision body=\"0\" geom=\"0\" collision=\"0\"/>"
      u"  <Collision body=\"0\" geom=\"1\" collision=\"2\"/>"
      u"  <Collision body=\"1\" geom=\"0\" collision=\"1\"/>"
      u"  <Collision body=\"1\" geom=\"1\" collision=\"0\"/>"  // no such geom: ignored
      u"  <Collision body=\"5\" geom=\"0\" collision=\"0\"/>"  // no such body: ignored
      u"</RouterCollisions></Prototype>");
  PhysicsObject o;
  ASSERT_TRUE(Load(o, p, binary));
  // A reference index outside the body list falls back to 0 and does not make the load fail,
  // unlike a joint that names a body that does not exist.
  EXPECT_EQ(o.referenceBody, 0);  // 3 with two bodies
  EXPECT_FALSE(o.GetObstacleMark(0, 0));
  // "collision" 2: the XML form wants exactly 1, the typed form reads a boolean.
  EXPECT_EQ(o.GetObstacleMark(0, 1), binary);
  // The value 1 is read as an obstacle by both forms, in contrast to the 2 just above.
  EXPECT_TRUE(o.GetObstacleMark(1, 0));
  EXPECT_TRUE(o.GetObstacleMark(1, 1));   // no entry: an obstacle
  // A negative body index answers false, while the missing geom just above answers true. Callers
  // cannot take "no entry" and "invalid index" to give the same result.
  EXPECT_FALSE(o.GetObstacleMark(-1, 0));
  // Three of the five entries name existing geoms: (0,0), (0,1) and (1,0). The one that is true is
  // stored like the others, so the map's size counts explicit entries and not exceptions.
  EXPECT_EQ(o.obstacleMarks.size(), 3u);

  // Too small is handled like too large: -2 also ends as 0.
  Prototype negative(u"<Prototype><PhysicsObject refBody=\"-2\"><RigidBody/></PhysicsObject></Prototype>");
  ASSERT_TRUE(Load(o, negative, binary));
  EXPECT_EQ(o.referenceBody, 0);
  // 1 is the highest valid index with two bodies, so it must survive the range check.
  Prototype kept(u"<Prototype><PhysicsObject refBody=\"1\"><RigidBody/><RigidBody/></PhysicsObject></Prototype>");
  ASSERT_TRUE(Load(o, kept, binary));
  EXPECT_EQ(o.referenceBody, 1);
}

// One large definition sets most fields to something other than their defaults, so an attribute
// that is skipped or put in the wrong field shows up. It also covers the three ways of giving a
// geom's rotation.
TEST_P(PhysicsObjectForms, ObjectFieldsBonePointsAndRotations) {
  const bool binary = GetParam();
  Prototype p(
      u"<Prototype><PhysicsObject Enabled=\"5\" UseAlwayPhysicsGeometry=\"0\" name=\"truck\" collMode=\"3\""
      u" noMulti=\"0\" freezed=\"1\" static=\"0\" refBody=\"1\" x=\"1\" y=\"2\" z=\"3\""
      u" modelTransX=\"4\" modelTransY=\"5\" modelTransZ=\"6\">"
      u"<RigidBody collMode=\"2\" x=\"10\" y=\"20\" z=\"30\" R0=\"0\" R1=\"-1\" R3=\"1\" R4=\"0\">"
      u"  <BoneJoint boneJointX=\"1\" boneJointY=\"2\" boneJointZ=\"3\"/>"
      u"  <BoneJoint boneJointX=\"4\"/>"
      u"  <BoneJoint boneJointX=\"7\" boneJointY=\"8\" boneJointZ=\"9\"/>"
      u"  <Geom class=\"1\" x=\"5\" y=\"6\" z=\"7\" R0=\"0\" R2=\"1\" R6=\"-1\" R8=\"0\"/>"
      u"  <Geom class=\"3\" YawV=\"1.5707964\" radius=\"4\" length=\"9\"/>"
      u"  <Geom class=\"4\" Yaw=\"0.3\" Pitch=\"0.2\" Roll=\"0.1\" radius=\"2\" length=\"3\"/>"
      u"  <Geom class=\"7\"/>"
      u"</RigidBody><RigidBody/>"
      u"</PhysicsObject></Prototype>");
  PhysicsObject o;
  ASSERT_TRUE(Load(o, p, binary));
  EXPECT_TRUE(o.loaded);
  // The text says Enabled="5": both forms take a non-zero value as true, not just 1.
  EXPECT_TRUE(o.enabled);
  EXPECT_FALSE(o.usePhysicsGeometry);
  EXPECT_STREQ(o.name.GetText(), "truck");
  EXPECT_EQ(o.collisionMode, 3);
  EXPECT_FALSE(o.noMulti);
  EXPECT_TRUE(o.frozen);
  EXPECT_FALSE(o.isStatic);
  EXPECT_EQ(o.referenceBody, 1);
  EXPECT_FLOAT_EQ(o.offset.z, 3.0f);
  EXPECT_FLOAT_EQ(o.modelTranslation.x, 4.0f);
  EXPECT_FLOAT_EQ(o.modelTranslation.z, 6.0f);
  ASSERT_EQ(o.bodies.size(), 2u);
  const PhysicsBody& b = *o.bodies[0];
  EXPECT_EQ(b.collisionMode, 2);
  EXPECT_FLOAT_EQ(b.position.y, 20.0f);
  // Only R0, R1, R3 and R4 are given; the other elements keep their identity values, which is
  // where the final 1 comes from.
  ExpectMatrixNear(b.rotation, eng::Mat3{{0, -1, 0, 1, 0, 0, 0, 0, 1}}, 0.0f);
  // The second bone point gives only its x. It is kept as a full point, with y left at 0 and w at
  // 1, so a partial entry does not shift the index of the third.
  ASSERT_EQ(b.bonePoints.size(), 3u);
  EXPECT_FLOAT_EQ(b.bonePoints[0].z, 3.0f);
  EXPECT_FLOAT_EQ(b.bonePoints[1].x, 4.0f);
  EXPECT_FLOAT_EQ(b.bonePoints[1].y, 0.0f);
  EXPECT_FLOAT_EQ(b.bonePoints[1].w, 1.0f);
  EXPECT_FLOAT_EQ(b.bonePoints[2].x, 7.0f);
  // All four geoms are kept, including the class 7 one, so the indices used below match the order
  // in the text.
  ASSERT_EQ(b.geoms.size(), 4u);
  EXPECT_FLOAT_EQ(b.geoms[0]->position.z, 7.0f);
  // Again a partial matrix: R0, R2, R6 and R8 are given and the middle 1 is what remains of the
  // identity.
  ExpectMatrixNear(b.geoms[0]->rotation, eng::Mat3{{0, 0, 1, 0, 1, 0, -1, 0, 0}}, 0.0f);
  // YawV on its own is enough to choose the angle form; the pitch and roll it lacks count as 0.
  // The angle given is close to a quarter turn, hence the small tolerance.
  ExpectMatrixNear(b.geoms[1]->rotation, eng::RadEulerToMatrix({1.5707964f, 0, 0}), 1e-6f);
  EXPECT_FLOAT_EQ(b.geoms[1]->radius, 4.0f);
  EXPECT_FLOAT_EQ(b.geoms[1]->length, 9.0f);
  // The old angles: rows (cr·cp, -cp·sr, -sp), (cy·sr - cr·sp·sy, sr·sp·sy + cy·cr, -cp·sy),
  // (cr·sp·cy + sy·sr, sy·cr - sr·sp·cy, cy·cp).
  const float cy = std::cos(0.3f), sy = std::sin(0.3f), cp = std::cos(0.2f), sp = std::sin(0.2f);
  const float cr = std::cos(0.1f), sr = std::sin(0.1f);
  // Yaw, Pitch and Roll without the V have their own formula, so the expected matrix is spelled
  // out here and does not use RadEulerToMatrix as the YawV check does. Element 2, for example,
  // must be -sin(0.2), about -0.199.
  ExpectMatrixNear(b.geoms[2]->rotation,
                   eng::Mat3{{cr * cp, -cp * sr, -sp, cy * sr - cr * sp * sy, sr * sp * sy + cy * cr, -cp * sy,
                              cr * sp * cy + sy * sr, sy * cr - sr * sp * cy, cy * cp}},
                   1e-5f);
  EXPECT_EQ(b.geoms[3]->geomClass, 7);  // kept, though it makes no shape
  // A body without geoms is valid. Its mass is 0, so the roll friction derived from it is 0 / 40 =
  // 0.
  EXPECT_TRUE(o.bodies[1]->geoms.empty());
  EXPECT_FLOAT_EQ(o.bodies[1]->rollFriction, 0.0f);
}

// A nearly empty definition shows what each reader leaves behind. The forms differ only where the
// default is false, because a missing boolean reads true in the typed form.
TEST_P(PhysicsObjectForms, MissingFieldsKeepTheirDefaults) {
  const bool binary = GetParam();
  Prototype p(u"<Prototype><PhysicsObject><RigidBody/></PhysicsObject></Prototype>");
  PhysicsObject o;
  ASSERT_TRUE(Load(o, p, binary));
  // The typed form's boolean reads true when it is missing; the XML form keeps the default.
  EXPECT_EQ(o.enabled, binary);
  // Here the default is itself true, so both forms agree; the same holds for isStatic and noMulti
  // below.
  EXPECT_TRUE(o.usePhysicsGeometry);
  // The default is false, so a typed definition without "freezed" comes out frozen while its XML
  // twin does not.
  EXPECT_EQ(o.frozen, binary);
  EXPECT_TRUE(o.isStatic);
  EXPECT_TRUE(o.noMulti);
  EXPECT_EQ(o.referenceBody, 0);
  ASSERT_EQ(o.bodies.size(), 1u);
  ExpectMatrixNear(o.bodies[0]->rotation, eng::Mat3::Identity(), 0.0f);
  EXPECT_FLOAT_EQ(o.bodies[0]->position.w, 1.0f);

  // A prototype with no definition at all is not an error: the load succeeds, marks the object
  // loaded and leaves it without bodies.
  Prototype none(u"<Prototype><Other/></Prototype>");
  PhysicsObject empty;
  ASSERT_TRUE(Load(empty, none, binary));
  EXPECT_TRUE(empty.loaded);
  EXPECT_TRUE(empty.bodies.empty());
  // Stays false in the typed form too. The rule that a missing boolean reads true needs a
  // PhysicsObject element to read from, and there is none here.
  EXPECT_FALSE(empty.enabled);
}

// The four joints are a complete hinge, a two-axis joint without anchors, a joint naming another
// object, and a joint with no other body. The last two show which fields are passed over when
// there is no second body to connect.
TEST_P(PhysicsObjectForms, Joints) {
  const bool binary = GetParam();
  Prototype p(
      u"<Prototype><PhysicsObject>"
      u"<RigidBody>"
      u"  <Joint class=\"2\" body=\"1\" ax=\"0\" ay=\"0\" az=\"1\" x=\"1\" y=\"2\" z=\"3\""
      u"   body0X=\"4\" body0Y=\"5\" body0Z=\"6\" R00=\"0\" R01=\"1\" R03=\"-1\" R04=\"0\""
      u"   body1X=\"7\" body1Y=\"8\" body1Z=\"9\" R18=\"-1\" stopLo=\"-0.5\" stopHi=\"0.5\"/>"
      u"  <Joint class=\"4\" body=\"1\" ax1=\"1\" ax2=\"0\" ay2=\"1\" stopLo2=\"-0.1\" stopHi2=\"0.2\"/>"
      u"  <Joint class=\"2\" object=\"tree\" body=\"1\" ax=\"1\" x=\"5\" stopLo=\"-1\"/>"
      u"  <Joint class=\"2\" ax=\"1\" x=\"5\" body0X=\"3\" body1X=\"8\" stopLo=\"-1\"/>"
      u"</RigidBody><RigidBody/>"
      u"</PhysicsObject></Prototype>");
  PhysicsObject o;
  ASSERT_TRUE(Load(o, p, binary));
  ASSERT_EQ(o.bodies[0]->joints.size(), 4u);
  const PhysicsJoint& hinge = *o.bodies[0]->joints[0];
  EXPECT_EQ(hinge.jointClass, kPhysicsJointHinge);
  EXPECT_EQ(hinge.otherBody, 1);
  EXPECT_FLOAT_EQ(hinge.axis.z, 1.0f);
  EXPECT_FLOAT_EQ(hinge.anchor.y, 2.0f);
  EXPECT_FLOAT_EQ(hinge.anchor0.z, 6.0f);
  EXPECT_FLOAT_EQ(hinge.anchor1.x, 7.0f);
  // In these names the first digit is the frame and the second the element, so R03 is element 3 of
  // frame0. Elements not given keep the identity, as with body rotations.
  ExpectMatrixNear(hinge.frame0, eng::Mat3{{0, 1, 0, -1, 0, 0, 0, 0, 1}}, 0.0f);
  // R18 is the only frame1 element in the text, and it replaces the identity's last 1.
  EXPECT_FLOAT_EQ(hinge.frame1.m[8], -1.0f);
  EXPECT_FLOAT_EQ(hinge.lowStop, -0.5f);
  EXPECT_FLOAT_EQ(hinge.highStop, 0.5f);

  const PhysicsJoint& twoAxis = *o.bodies[0]->joints[1];
  EXPECT_EQ(twoAxis.jointClass, kPhysicsJointTwoAxis);
  // The two-axis joint gives its first axis as ax1, where the hinge uses ax. Both end in the same
  // field.
  EXPECT_FLOAT_EQ(twoAxis.axis.x, 1.0f);
  EXPECT_FLOAT_EQ(twoAxis.axis2.y, 1.0f);
  EXPECT_FLOAT_EQ(twoAxis.lowStop2, -0.1f);
  EXPECT_FLOAT_EQ(twoAxis.highStop2, 0.2f);
  EXPECT_FLOAT_EQ(twoAxis.anchor.x, 0.0f);  // no "x": anchors stay

  // A joint to another object keeps only its class.
  const PhysicsJoint& toObject = *o.bodies[0]->joints[2];
  EXPECT_EQ(toObject.jointClass, kPhysicsJointHinge);
  // The text does say body="1", but the object name takes precedence, so the index is not applied
  // to a body of this definition.
  EXPECT_EQ(toObject.otherBody, -1);
  EXPECT_FLOAT_EQ(toObject.axis.x, 0.0f);
  EXPECT_FLOAT_EQ(toObject.anchor.x, 0.0f);
  EXPECT_FLOAT_EQ(toObject.lowStop, 0.0f);

  // Without another body: no second anchor; the typed form still reads the stops.
  const PhysicsJoint& alone = *o.bodies[0]->joints[3];
  EXPECT_EQ(alone.otherBody, -1);
  EXPECT_FLOAT_EQ(alone.anchor.x, 5.0f);
  // The first anchor is read without a second body. body1X="8" is passed over, so the second
  // anchor stays at 0.
  EXPECT_FLOAT_EQ(alone.anchor0.x, 3.0f);
  EXPECT_FLOAT_EQ(alone.anchor1.x, 0.0f);
  EXPECT_FLOAT_EQ(alone.lowStop, binary ? -1.0f : 0.0f);
}

// Each case must fail in both forms, leave no partial bodies behind and print its reason. The
// limits and index checks are thus tested through the public load calls, with a recording console
// catching the messages.
TEST_P(PhysicsObjectForms, HostileDefinitionsAreRefused) {
  const bool binary = GetParam();
  vfstest::RecordingConsole console;
  BLConsole* old = BLGetConsole();
  // The recording console is a local behind a global pointer, so the old one must be put back
  // before this function ends. The code in between uses EXPECT, not ASSERT: an early return would
  // leave the global pointing at a dead object.
  BLSetConsole(&console);
  struct Case {
    const char16_t* text;
    const char* reason;
  };
  std::u16string manyBodies = u"<Prototype><PhysicsObject>";
  // The loop runs up to and including the limit, giving one body more than allowed, which is the
  // smallest definition that has to be refused.
  for (int i = 0; i <= kPhysicsMaxBodies; ++i) manyBodies += u"<RigidBody/>";
  manyBodies += u"</PhysicsObject></Prototype>";
  std::u16string manyGeoms = u"<Prototype><PhysicsObject><RigidBody>";
  // The class is given so that both forms would keep these geoms; the XML form drops classless
  // ones. As above, the count is the limit plus one.
  for (int i = 0; i <= kPhysicsMaxGeoms; ++i) manyGeoms += u"<Geom class=\"1\"/>";
  manyGeoms += u"</RigidBody></PhysicsObject></Prototype>";
  // The cases hold pointers into manyBodies and manyGeoms, so both strings must be complete before
  // this table is built and stay unchanged while it is used. The two joint cases have a single
  // body, which makes 7 and -5 equally invalid.
  const Case cases[] = {
      {u"<Prototype><PhysicsObject x=\"nan\"><RigidBody/></PhysicsObject></Prototype>", "not finite"},
      {u"<Prototype><PhysicsObject><RigidBody><Geom class=\"1\" mass=\"1e39\"/></RigidBody></PhysicsObject></Prototype>",
       "not finite"},
      {u"<Prototype><PhysicsObject><RigidBody R4=\"inf\"/></PhysicsObject></Prototype>", "not finite"},
      {u"<Prototype><PhysicsObject><RigidBody><Joint class=\"2\" body=\"7\"/></RigidBody></PhysicsObject></Prototype>",
       "does not exist"},
      {u"<Prototype><PhysicsObject><RigidBody><Joint class=\"2\" body=\"-5\"/></RigidBody></PhysicsObject></Prototype>",
       "does not exist"},
      {manyBodies.c_str(), "too many bodies"},
      {manyGeoms.c_str(), "too many geoms"},
  };
  for (const Case& c : cases) {
    Prototype p(c.text);
    PhysicsObject o;
    // Cleared for each case, so that a message printed by an earlier one cannot satisfy the
    // checks.
    console.Clear();
    EXPECT_FALSE(Load(o, p, binary)) << c.reason;
    EXPECT_TRUE(o.bodies.empty()) << c.reason;
    // A refused definition still counts as loaded. The return value and the console tell of the
    // failure, not this flag.
    EXPECT_TRUE(o.loaded);
    EXPECT_TRUE(console.Printed("?PhysicsObject")) << c.reason;
    EXPECT_TRUE(console.Printed(c.reason)) << c.reason;
  }
  BLSetConsole(old);
}

// ---- writing ----------------------------------------------------------------------------------

PhysicsObject MakeRich() {
  // Builds an object with two bodies, four geoms each, two joints and three marks. Its values
  // mostly differ from the defaults, so a field lost in writing or reading shows in ExpectSame.
  // Several tests rely on its exact counts and masses.
  PhysicsObject o;
  o.loaded = true;
  o.enabled = true;
  o.usePhysicsGeometry = false;
  o.frozen = true;
  o.isStatic = false;
  o.name = "ladder";
  o.collisionMode = 4;
  o.noMulti = false;
  o.referenceBody = 1;
  o.offset = {1.5f, -2.5f, 3.25f, 0};
  o.modelTranslation = {0.5f, 0.25f, -7, 0};
  for (int i = 0; i < 2; ++i) {
    PhysicsBody* b = o.AddBody();
    b->name = i == 0 ? "Bone01" : "Bone02";
    b->collisionMode = i + 1;
    b->position = {10.0f * static_cast<float>(i), 5, -3, 1};
    b->rotation = eng::RadEulerToMatrix({0.4f * static_cast<float>(i), 0.1f, -0.2f});
    // 0.33 and 1.33 are chosen apart from the derived value: each body weighs 20, so a lost
    // attribute would read back as 20 / 40 = 0.5.
    b->rollFriction = 0.33f + static_cast<float>(i);
    b->bonePoints.push_back({1, 2, 3, 1});
    b->bonePoints.push_back({4, 5, 6, 1});
    // The counter doubles as the geom class, so each body has one geom of classes 1 to 4, and geom
    // index k - 1 holds class k.
    for (int k = 1; k <= 4; ++k) {
      auto g = std::make_unique<PhysicsGeom>();
      g->geomClass = k;
      g->mass = 2.0f * static_cast<float>(k);
      g->density = 0.5f;
      g->friction = 0.7f;
      g->bounce = 0.2f;
      g->bounceVelocity = 0.3f;
      g->position = {static_cast<float>(k), -1, 2, 1};
      g->rotation = eng::RadEulerToMatrix({0.5f, -0.25f, 0.125f * static_cast<float>(k)});
      // Only the dimensions that belong to the class are set: sizes for the box, a radius from
      // class 2 on, a length from class 3 on. Others stay 0 because a reader leaves them at 0, and
      // ExpectSame compares them all.
      g->size = {k == 1 ? 10.0f : 0.0f, k == 1 ? 20.0f : 0.0f, k == 1 ? 30.0f : 0.0f, 1};
      g->radius = k == 1 ? 0.0f : 4.0f;
      g->length = k >= 3 ? 9.0f : 0.0f;
      // Adding a geom to the vector directly does not update the body, so the mass is summed here:
      // 2 + 4 + 6 + 8 = 20. Loading computes the same sum, which is what makes the two comparable.
      b->mass += g->mass;
      b->geoms.push_back(std::move(g));
    }
  }
  auto hinge = std::make_unique<PhysicsJoint>();
  hinge->jointClass = kPhysicsJointHinge;
  hinge->otherBody = 1;
  hinge->anchor = {1, 2, 3, 1};
  hinge->anchor0 = {4, 5, 6, 1};
  hinge->anchor1 = {7, 8, 9, 1};
  hinge->frame0 = eng::Mat3{{0, 1, 0, -1, 0, 0, 0, 0, 1}};
  hinge->frame1 = eng::Mat3{{1, 0, 0, 0, 0, 1, 0, -1, 0}};
  hinge->lowStop = -0.5f;
  hinge->highStop = 0.75f;
  hinge->axis = {0, 0, 1, 1};
  o.bodies[0]->joints.push_back(std::move(hinge));
  auto twoAxis = std::make_unique<PhysicsJoint>();
  twoAxis->jointClass = kPhysicsJointTwoAxis;
  twoAxis->otherBody = 0;
  twoAxis->axis = {1, 0, 0, 1};
  twoAxis->axis2 = {0, 1, 0, 1};
  twoAxis->lowStop2 = -0.3f;
  twoAxis->highStop2 = 0.4f;
  o.bodies[1]->joints.push_back(std::move(twoAxis));
  // Two of the eight geoms are marked as no obstacle, and one is explicitly marked as an obstacle.
  // The other five have no entry and count as obstacles, leaving six in total.
  o.SetObstacleMark(0, 2, false);
  o.SetObstacleMark(1, 3, false);
  o.SetObstacleMark(1, 0, true);
  return o;
}

// The first argument must be the object that was written and the second the one read back, because
// the mark check is not symmetric. Most floats are compared exactly, since the typed form stores
// them as floats; only values that are recomputed get a tolerance.
void ExpectSame(const PhysicsObject& a, const PhysicsObject& b) {
  EXPECT_EQ(a.enabled, b.enabled);
  EXPECT_EQ(a.usePhysicsGeometry, b.usePhysicsGeometry);
  EXPECT_EQ(a.frozen, b.frozen);
  EXPECT_EQ(a.isStatic, b.isStatic);
  EXPECT_STREQ(a.name.GetText(), b.name.GetText());
  EXPECT_STREQ(a.fileRef.GetText(), b.fileRef.GetText());
  EXPECT_EQ(a.collisionMode, b.collisionMode);
  EXPECT_EQ(a.noMulti, b.noMulti);
  EXPECT_EQ(a.referenceBody, b.referenceBody);
  EXPECT_EQ(a.offset.x, b.offset.x);
  EXPECT_EQ(a.offset.y, b.offset.y);
  EXPECT_EQ(a.offset.z, b.offset.z);
  EXPECT_EQ(a.modelTranslation.z, b.modelTranslation.z);
  // The writer puts out an entry for every geom, so three marks in memory come back as eight. The
  // maps may differ in size; whether they mean the same is checked geom by geom further down.
  EXPECT_EQ(a.obstacleMarks.size() <= b.obstacleMarks.size(), true);
  // A failed ASSERT leaves only this helper, not the calling test. It is needed before the loops,
  // which index both lists with the same counter.
  ASSERT_EQ(a.bodies.size(), b.bodies.size());
  for (std::size_t i = 0; i < a.bodies.size(); ++i) {
    const PhysicsBody& x = *a.bodies[i];
    const PhysicsBody& y = *b.bodies[i];
    EXPECT_STREQ(x.name.GetText(), y.name.GetText());
    EXPECT_EQ(x.collisionMode, y.collisionMode);
    EXPECT_FLOAT_EQ(x.mass, y.mass);
    EXPECT_EQ(x.position.x, y.position.x);
    EXPECT_EQ(x.position.z, y.position.z);
    // Body rotations are stored as nine elements and must come back unchanged, unlike those of
    // geoms, which are converted to angles.
    ExpectMatrixNear(x.rotation, y.rotation, 0.0f);
    EXPECT_EQ(x.rollFriction, y.rollFriction) << "body " << i;
    ASSERT_EQ(x.bonePoints.size(), y.bonePoints.size());
    for (std::size_t k = 0; k < x.bonePoints.size(); ++k) EXPECT_EQ(x.bonePoints[k].y, y.bonePoints[k].y);
    ASSERT_EQ(x.geoms.size(), y.geoms.size());
    for (std::size_t k = 0; k < x.geoms.size(); ++k) {
      const PhysicsGeom& g = *x.geoms[k];
      const PhysicsGeom& h = *y.geoms[k];
      EXPECT_EQ(g.geomClass, h.geomClass);
      EXPECT_EQ(g.mass, h.mass);
      EXPECT_EQ(g.density, h.density);
      EXPECT_EQ(g.friction, h.friction);
      EXPECT_EQ(g.bounce, h.bounce);
      EXPECT_EQ(g.bounceVelocity, h.bounceVelocity);
      EXPECT_EQ(g.position.x, h.position.x);
      ExpectMatrixNear(g.rotation, h.rotation, 1e-5f);  // stored as angles
      EXPECT_EQ(g.size.z, h.size.z);
      EXPECT_EQ(g.radius, h.radius);
      EXPECT_EQ(g.length, h.length);
      EXPECT_EQ(a.GetObstacleMark(static_cast<int>(i), static_cast<int>(k)),
                b.GetObstacleMark(static_cast<int>(i), static_cast<int>(k)));
    }
    ASSERT_EQ(x.joints.size(), y.joints.size());
    for (std::size_t k = 0; k < x.joints.size(); ++k) {
      const PhysicsJoint& j = *x.joints[k];
      const PhysicsJoint& l = *y.joints[k];
      EXPECT_EQ(j.jointClass, l.jointClass);
      EXPECT_EQ(j.otherBody, l.otherBody);
      EXPECT_EQ(j.anchor.z, l.anchor.z);
      EXPECT_EQ(j.anchor0.y, l.anchor0.y);
      EXPECT_EQ(j.anchor1.x, l.anchor1.x);
      // Joint frames are stored element by element too, so no tolerance is needed.
      ExpectMatrixNear(j.frame0, l.frame0, 0.0f);
      ExpectMatrixNear(j.frame1, l.frame1, 0.0f);
      EXPECT_EQ(j.lowStop, l.lowStop);
      EXPECT_EQ(j.highStop, l.highStop);
      EXPECT_EQ(j.axis.x, l.axis.x);
      EXPECT_EQ(j.axis.z, l.axis.z);
      EXPECT_EQ(j.axis2.y, l.axis2.y);
      EXPECT_EQ(j.lowStop2, l.lowStop2);
      EXPECT_EQ(j.highStop2, l.highStop2);
    }
  }
}

// Returns the names in the element's own order, so comparing two lists checks order, completeness
// and the absence of extra attributes at once.
std::vector<std::u16string> AttributeNames(const BLBinaryXmlElement& e) {
  std::vector<std::u16string> names;
  for (const BLBinaryXmlAttribute* a = e.FirstAttribute(); a != nullptr; a = a->Next()) {
    names.emplace_back(a->Name().GetText());
  }
  return names;
}

TEST(PhysicsObjectWrite, TypedFormRoundTripsThroughStoredBytes) {
  // Goes through real bytes and a second document, so the storage format is tested along with the
  // writer and reader. Nothing of the first tree can reach the copy.
  const PhysicsObject original = MakeRich();
  BLBinaryXmlDocument document("Prototype");
  auto* parent = static_cast<BLBinaryXmlElement*>(document.LinkEndChild(new BLBinaryXmlElement("Prototype")));
  original.WriteBinary(*parent);
  BLArray<uint8_t> bytes;
  ASSERT_TRUE(document.SaveBytes(bytes));
  BLBinaryXmlDocument reread;
  ASSERT_TRUE(reread.LoadBytes(bytes.GetData(), static_cast<std::size_t>(bytes.GetSize())));
  const BLBinaryXmlElement* readParent = reread.FirstChildElement("Prototype");
  ASSERT_NE(readParent, nullptr);

  PhysicsObject copy;
  ASSERT_TRUE(copy.LoadBinary(*readParent));
  ExpectSame(original, copy);
  // And once more: a second save of the loaded object reads back the same again.
  BLBinaryXmlElement again("Prototype");
  // This pass skips the bytes and loads straight from the element just written.
  copy.WriteBinary(again);
  PhysicsObject third;
  ASSERT_TRUE(third.LoadBinary(again));
  // Compared with the original and not with the first copy, so two conversions of each geom
  // rotation to angles and back must together stay within the tolerance.
  ExpectSame(original, third);
}

TEST(PhysicsObjectWrite, AttributesInTheirOrder) {
  // Pins the names, their order and their types, which the round trip cannot do: a writer and
  // reader that changed together would still agree with each other.
  PhysicsObject o = MakeRich();
  BLBinaryXmlElement parent("Prototype");
  o.WriteBinary(parent);
  const BLBinaryXmlElement* element = parent.FirstChildElement("PhysicsObject");
  ASSERT_NE(element, nullptr);
  const std::vector<std::u16string> objectNames = {
      u"version", u"name", u"collMode", u"noMulti", u"freezed", u"static", u"refBody", u"x", u"y", u"z",
      u"modelTransX", u"modelTransY", u"modelTransZ", u"Enabled", u"UseAlwayPhysicsGeometry"};
  EXPECT_EQ(AttributeNames(*element), objectNames);
  BLWString version;
  EXPECT_TRUE(element->QueryWStringAttribute("version", version));
  EXPECT_EQ(std::u16string(version.GetText()), u"0.1");

  const BLBinaryXmlElement* body = element->FirstChildElement("RigidBody");
  ASSERT_NE(body, nullptr);
  // The body's mass is not among the attributes, since loading sums it from the geoms. Roll
  // friction is saved as "rollfrict", the shorter of the two names the readers accept.
  const std::vector<std::u16string> bodyNames = {u"name", u"collMode", u"x", u"y", u"z", u"R0", u"R1", u"R2",
                                                 u"R3", u"R4", u"R5", u"R6", u"R7", u"R8", u"rollfrict"};
  EXPECT_EQ(AttributeNames(*body), bodyNames);
  // The third geom in MakeRich has class 3, so it writes radius and length but no box dimensions.
  const BLBinaryXmlElement* cylinder = body->FirstChildElement("Geom")->NextSiblingElement("Geom")->NextSiblingElement("Geom");
  const std::vector<std::u16string> geomNames = {u"class", u"mass", u"density", u"friction", u"bounce",
                                                 u"bounceVel", u"x", u"y", u"z", u"YawV", u"PitchV", u"RollV",
                                                 u"radius", u"length"};
  EXPECT_EQ(AttributeNames(*cylinder), geomNames);
  const BLBinaryXmlElement* hinge = body->FirstChildElement("Joint");
  // The part from "body" onward belongs to joints with a second body. The hinge has one, so both
  // anchors and all eighteen frame elements are expected.
  const std::vector<std::u16string> hingeNames = {
      u"class", u"ax", u"ay", u"az", u"x", u"y", u"z", u"stopLo", u"stopHi", u"body", u"body0X", u"body0Y",
      u"body0Z", u"R00", u"R01", u"R02", u"R03", u"R04", u"R05", u"R06", u"R07", u"R08", u"body1X", u"body1Y",
      u"body1Z", u"R10", u"R11", u"R12", u"R13", u"R14", u"R15", u"R16", u"R17", u"R18"};
  EXPECT_EQ(AttributeNames(*hinge), hingeNames);
  // One attribute of each stored type is checked here; these types match the way ToBinary sorts
  // the same names.
  EXPECT_EQ(body->FindAttribute(BLWString(u"rollfrict"))->GetType(), BLBinaryXmlAttribute::FLOAT);
  EXPECT_EQ(element->FindAttribute(BLWString(u"noMulti"))->GetType(), BLBinaryXmlAttribute::INT);
  EXPECT_EQ(element->FindAttribute(BLWString(u"name"))->GetType(), BLBinaryXmlAttribute::STRING);

  // One "Collision" per geom of every body, after the definition.
  const BLBinaryXmlElement* collisions = parent.FirstChildElement("RouterCollisions");
  ASSERT_NE(collisions, nullptr);
  // The marks must directly follow the definition, with no other node between them.
  EXPECT_EQ(collisions->PreviousSibling(), element);
  int count = 0, obstacles = 0;
  for (const BLBinaryXmlElement* c = collisions->FirstChildElement("Collision"); c != nullptr;
       c = c->NextSiblingElement("Collision")) {
    int value = 0;
    EXPECT_TRUE(c->QueryIntAttribute("collision", &value));
    // Adding the values counts the obstacles, given that each is written as 0 or 1: eight geoms
    // less the two marked false leaves six.
    obstacles += value;
    ++count;
  }
  EXPECT_EQ(count, 8);
  EXPECT_EQ(obstacles, 6);
}

TEST(PhysicsObjectWrite, ReferencedDefinitionsWriteOnlyTheirName) {
  PhysicsObject o = MakeRich();
  // The field is set directly because SetFileRef would empty the bodies, and this test needs them
  // to show that they are not written.
  o.fileRef = "base:physics/shared.xml";
  BLBinaryXmlElement parent("Prototype");
  o.WriteBinary(parent);
  const BLBinaryXmlElement* element = parent.FirstChildElement("PhysicsObject");
  ASSERT_NE(element, nullptr);
  // The two flags are written beside the file name because they belong to the prototype; they are
  // not taken from the shared file.
  const std::vector<std::u16string> names = {u"FileRef", u"Enabled", u"UseAlwayPhysicsGeometry"};
  EXPECT_EQ(AttributeNames(*element), names);
  EXPECT_EQ(element->FirstChild(), nullptr);
  // The marks are written all the same.
  const BLBinaryXmlElement* collisions = parent.FirstChildElement("RouterCollisions");
  ASSERT_NE(collisions, nullptr);
  // The marks also stay with the prototype: one for each of the eight geoms in memory, although
  // the geoms themselves are left to the file.
  EXPECT_EQ(collisions->GetChildCount(), 8);
}

// ---- referenced files -------------------------------------------------------------------------

class PhysicsObjectFiles : public vfstest::VfsFixture {
 protected:
  // The base class sets up first, then the devices are created, since the tests name their files
  // through "base:".
  void SetUp() override {
    VfsFixture::SetUp();
    CreateDevices();
  }
  // Wraps the bodies in a definition named "shared" and replaces a file already at that path. The
  // tests use this to change a file between two loads and see which version is used.
  void WriteDefinition(const std::string& path, const std::string& bodies) {
    vfstest::WriteBytes(media_ / path, "<Physics><PhysicsObject name=\"shared\">" + bodies + "</PhysicsObject></Physics>");
  }
  // The mark sits in the prototype, not in the file, so tests can see it applied to bodies that
  // came from elsewhere. An extra attribute must begin with a space, because it is put right after
  // the Enabled value.
  static std::u16string Referencing(const std::u16string& name, const std::u16string& extra = u"") {
    return u"<Prototype><PhysicsObject FileRef=\"" + name + u"\" Enabled=\"1\"" + extra + u"/>"
           u"<RouterCollisions><Collision body=\"0\" geom=\"0\" collision=\"0\"/></RouterCollisions></Prototype>";
  }
};

TEST_F(PhysicsObjectFiles, XmlFormReadsTheFileEveryTime) {
  WriteDefinition("physics/crane.xml", "<RigidBody><Geom class=\"1\" mass=\"3\"/></RigidBody>");
  Prototype p(Referencing(u"base:physics/crane.xml"));
  PhysicsObject o;
  ASSERT_TRUE(Load(o, p, false));
  EXPECT_STREQ(o.fileRef.GetText(), "base:physics/crane.xml");
  // The name comes from the file, while the enabled flag checked next comes from the prototype
  // that refers to it.
  EXPECT_STREQ(o.name.GetText(), "shared");
  EXPECT_TRUE(o.enabled);
  ASSERT_EQ(o.bodies.size(), 1u);
  EXPECT_FLOAT_EQ(o.bodies[0]->mass, 3.0f);
  EXPECT_FALSE(o.GetObstacleMark(0, 0));

  // The same prototype is loaded again after the file has changed. Two bodies in place of one show
  // that nothing from the first load was reused.
  WriteDefinition("physics/crane.xml", "<RigidBody/><RigidBody/>");
  ASSERT_TRUE(Load(o, p, false));
  EXPECT_EQ(o.bodies.size(), 2u);
}

TEST_F(PhysicsObjectFiles, TypedFormReadsAFileOnceForConsecutivePrototypes) {
  WriteDefinition("physics/hose.xml", "<RigidBody><Geom class=\"2\" mass=\"4\" radius=\"3\"/></RigidBody>");
  Prototype first(Referencing(u"base:physics/hose.xml"));
  // Spelled in different case and with a flag of its own, to separate what is shared through the
  // remembered definition from what stays with each prototype.
  Prototype second(Referencing(u"base:PHYSICS/Hose.xml", u" UseAlwayPhysicsGeometry=\"0\""));
  PhysicsObject a, b;
  ASSERT_TRUE(Load(a, first, true));
  ASSERT_EQ(a.bodies.size(), 1u);
  // The first load already applies the prototype's mark. The same check on b below shows that the
  // mark also takes effect when the definition comes from memory.
  EXPECT_FALSE(a.GetObstacleMark(0, 0));
  // The file changes, but the next prototype naming it (in any case) gets the definition read
  // before: the file is not read again.
  WriteDefinition("physics/hose.xml", "<RigidBody/><RigidBody/><RigidBody/>");
  ASSERT_TRUE(Load(b, second, true));
  // One body, although the file now has three. The definition was read for a different object, so
  // it is remembered outside the PhysicsObject itself.
  ASSERT_EQ(b.bodies.size(), 1u);
  EXPECT_FLOAT_EQ(b.bodies[0]->geoms[0]->radius, 3.0f);
  // The object keeps the spelling of its own prototype, not the one under which the file was first
  // read.
  EXPECT_STREQ(b.fileRef.GetText(), "base:PHYSICS/Hose.xml");
  EXPECT_TRUE(b.enabled);
  EXPECT_FALSE(b.usePhysicsGeometry);  // the flags are the prototype's own
  EXPECT_FALSE(b.GetObstacleMark(0, 0));

  // Another file in between makes the first one read afresh.
  WriteDefinition("physics/other.xml", "<RigidBody/>");
  Prototype other(Referencing(u"base:physics/other.xml"));
  PhysicsObject c;
  ASSERT_TRUE(Load(c, other, true));
  ASSERT_TRUE(Load(b, first, true));
  // Three bodies are the newer content of hose.xml. Only the last file read is remembered, so
  // alternating between two files reads from disk each time.
  EXPECT_EQ(b.bodies.size(), 3u);
}

TEST_F(PhysicsObjectFiles, MissingBrokenAndOutsideFiles) {
  // Two kinds of failure are kept apart: a file that is missing, malformed or without a definition
  // gives an empty but successful load, while a name that leaves its device makes the load fail.
  for (bool binary : {false, true}) {
    console_.Clear();
    // The RigidBody element is left open, so the file is not well-formed XML.
    WriteDefinition("physics/broken.xml", "<RigidBody>");
    vfstest::WriteBytes(media_ / "physics/nodef.xml", "<Physics><Other/></Physics>");
    for (const char16_t* name : {u"base:physics/missing.xml", u"base:physics/broken.xml", u"base:physics/nodef.xml"}) {
      Prototype p(Referencing(name));
      PhysicsObject o;
      EXPECT_TRUE(Load(o, p, binary)) << FormName(binary);
      EXPECT_TRUE(o.bodies.empty());
      EXPECT_TRUE(o.loaded);
    }
    // The three tolerated cases must not print a refusal, and this also means that the message
    // checked further down comes from the outside name.
    EXPECT_FALSE(console_.Printed("?PhysicsObject"));

    // A name that leaves its device is refused before anything is opened.
    vfstest::WriteBytes(root_ / "game" / "secret.xml",
                        "<Physics><PhysicsObject><RigidBody/></PhysicsObject></Physics>");
    // The file just written exists and holds a body, so an empty result here comes from the
    // refusal and not from a file that could not be found.
    Prototype outside(Referencing(u"base:../secret.xml"));
    PhysicsObject o;
    EXPECT_FALSE(Load(o, outside, binary)) << FormName(binary);
    EXPECT_TRUE(o.bodies.empty());
    EXPECT_STREQ(o.fileRef.GetText(), "base:../secret.xml");  // kept, so a save does not lose it
    EXPECT_TRUE(console_.Printed("leaves its device"));
  }
}

// ---- data operations and editor helpers -------------------------------------------------------

TEST(PhysicsObjectData, CopyIsDeepAndRecomputesMass) {
  PhysicsObject original = MakeRich();
  original.bodies[0]->mass = 999.0f;  // stale: a copy sums its geoms
  PhysicsObject copy;
  // Gives the target a body of its own, so that a copy which appended would end with three bodies
  // and not two.
  copy.AddBody();
  copy.CopyFrom(original);
  EXPECT_TRUE(copy.loaded);
  ASSERT_EQ(copy.bodies.size(), 2u);
  // 2 + 4 + 6 + 8 = 20 from the geoms; the stale 999 is not carried over.
  EXPECT_FLOAT_EQ(copy.bodies[0]->mass, 20.0f);
  EXPECT_NE(copy.bodies[0]->geoms[0].get(), original.bodies[0]->geoms[0].get());
  // Changes the source after copying. The copy must keep its 2 and -0.5, which shows that geoms
  // and joints are separate objects.
  original.bodies[0]->geoms[0]->mass = 1.0f;
  original.bodies[0]->joints[0]->lowStop = 5.0f;
  EXPECT_FLOAT_EQ(copy.bodies[0]->geoms[0]->mass, 2.0f);
  EXPECT_FLOAT_EQ(copy.bodies[0]->joints[0]->lowStop, -0.5f);
  EXPECT_FALSE(copy.GetObstacleMark(1, 3));

  copy.Clear();
  EXPECT_TRUE(copy.loaded);  // Clear keeps it
  EXPECT_TRUE(copy.bodies.empty());
  EXPECT_TRUE(copy.obstacleMarks.empty());
  EXPECT_TRUE(copy.isStatic);
  EXPECT_TRUE(copy.noMulti);
  EXPECT_FALSE(copy.frozen);
  EXPECT_STREQ(copy.name.GetText(), "");
}

TEST(PhysicsObjectData, ObstacleMarksNeedExistingGeoms) {
  PhysicsObject o = MakeRich();
  // Removes the three marks from MakeRich, so the map shows only what the calls below add.
  o.obstacleMarks.clear();
  o.SetObstacleMark(0, 4, false);   // body 0 has four geoms: 4 is out of range
  o.SetObstacleMark(2, 0, false);
  o.SetObstacleMark(-1, 0, false);
  o.SetObstacleMark(0, -1, false);
  EXPECT_TRUE(o.obstacleMarks.empty());
  o.SetObstacleMark(1, 3, false);
  // Sets the same geom a second time: the entry is overwritten and not doubled, and a mark set
  // back to true stays in the map.
  o.SetObstacleMark(1, 3, true);
  EXPECT_EQ(o.obstacleMarks.size(), 1u);
  // The key is body * 1024 + geom, here 1027. Keys stay distinct only while geom indices are below
  // 1024, since geom 1027 of body 0 would give the same number.
  EXPECT_EQ(o.obstacleMarks.begin()->first, 1 * 1024 + 3);
  EXPECT_TRUE(o.GetObstacleMark(1, 3));
}

TEST(PhysicsObjectData, FileRefPlaceholder) {
  PhysicsObject o = MakeRich();
  o.SetFileRef("base:physics/a.xml");
  EXPECT_TRUE(o.bodies.empty());
  // The added body is a witness: it would disappear if setting the same name again emptied the
  // object.
  o.AddBody();
  o.SetFileRef("base:physics/a.xml");  // the same name: nothing happens
  EXPECT_EQ(o.bodies.size(), 1u);
  // Removing the reference replaces the contents with a single body holding one box, 100 on a side
  // and of mass 10, so the object is not left without a shape.
  o.SetFileRef("");
  ASSERT_EQ(o.bodies.size(), 1u);
  ASSERT_EQ(o.bodies[0]->geoms.size(), 1u);
  const PhysicsGeom& box = *o.bodies[0]->geoms[0];
  EXPECT_EQ(box.geomClass, kPhysicsGeomBox);
  EXPECT_FLOAT_EQ(box.size.x, 100.0f);
  EXPECT_FLOAT_EQ(box.size.z, 100.0f);
  EXPECT_FLOAT_EQ(box.position.x, 0.0f);
  EXPECT_FLOAT_EQ(o.bodies[0]->mass, 10.0f);
}

TEST(PhysicsObjectData, BuiltFromTheModelBox) {
  const eng::BoundingBox box{{-10, -20, 0}, {30, 20, 50}};  // extents 40, 40, 50; centre (10, 0, 25)
  // Each case has the class asked for and the class expected, which differ only for the unknown
  // class 9.
  struct Case {
    int requested, made;
    eng::Vec3 size;
    float radius, length;
  };
  // Dimensions are full extents, not halves. The sphere takes the largest, 50, as its radius;
  // cylinder and capsule take 40 as radius and the height of 50 as length. A mesh gets no
  // dimensions, and class 9 falls back to the box.
  const Case cases[] = {
      {kPhysicsGeomBox, kPhysicsGeomBox, {40, 40, 50}, 0, 0},
      {kPhysicsGeomSphere, kPhysicsGeomSphere, {0, 0, 0}, 50, 0},
      {kPhysicsGeomCylinder, kPhysicsGeomCylinder, {0, 0, 0}, 40, 50},
      {kPhysicsGeomCapsule, kPhysicsGeomCapsule, {0, 0, 0}, 40, 50},
      {kPhysicsGeomMesh, kPhysicsGeomMesh, {0, 0, 0}, 0, 0},
      {9, kPhysicsGeomBox, {40, 40, 50}, 0, 0},
  };
  for (const Case& c : cases) {
    // Starts from a filled object so that the checks for one body and an empty name show the old
    // contents are gone.
    PhysicsObject o = MakeRich();
    o.loaded = false;
    o.BuildFromModelBox(&box, c.requested);
    EXPECT_TRUE(o.loaded);
    EXPECT_TRUE(o.enabled == false && o.name.IsEmpty());
    ASSERT_EQ(o.bodies.size(), 1u);
    ASSERT_EQ(o.bodies[0]->geoms.size(), 1u);
    const PhysicsGeom& g = *o.bodies[0]->geoms[0];
    EXPECT_EQ(g.geomClass, c.made) << c.requested;
    EXPECT_EQ(g.size.x, c.size.x) << c.requested;
    EXPECT_EQ(g.size.z, c.size.z) << c.requested;
    EXPECT_EQ(g.radius, c.radius) << c.requested;
    EXPECT_EQ(g.length, c.length) << c.requested;
    // The geom sits at the centre of the model box: (-10 + 30) / 2 = 10 for x and (0 + 50) / 2 =
    // 25 for z.
    EXPECT_EQ(g.position.x, 10.0f);
    EXPECT_EQ(g.position.z, 25.0f);
    EXPECT_FLOAT_EQ(o.bodies[0]->mass, 10.0f);
  }
  PhysicsObject flat;
  // A box without extent makes no body, since its shape would have no size, but the object still
  // counts as loaded.
  const eng::BoundingBox point{{5, 5, 5}, {5, 5, 5}};
  flat.BuildFromModelBox(&point, kPhysicsGeomBox);
  EXPECT_TRUE(flat.loaded);
  EXPECT_TRUE(flat.bodies.empty());
  // Without a model box the two bodies from MakeRich are dropped and nothing takes their place.
  PhysicsObject noModel = MakeRich();
  noModel.BuildFromModelBox(nullptr, kPhysicsGeomBox);
  EXPECT_TRUE(noModel.bodies.empty());
}

TEST(PhysicsObjectData, ReferencePoseMovesAndTurnsAllBodies) {
  PhysicsObject o;
  PhysicsBody* a = o.AddBody();
  PhysicsBody* b = o.AddBody();
  a->position = {10, 0, 0, 1};
  b->position = {10, 20, 0, 1};
  auto g = std::make_unique<PhysicsGeom>();
  g->position = {0, 5, 0, 1};
  b->geoms.push_back(std::move(g));
  o.referenceBody = 0;
  o.offset = {0, 0, 3, 0};
  // The reference position is the reference body's position plus the object's offset: (10, 0, 0) +
  // (0, 0, 3).
  EXPECT_EQ(o.GetReferencePosition(), (eng::Vec3{10, 0, 3}));

  // All bodies move by the same difference, here (-10, 0, -3). Body 0 ends at z = -3 and not at 0
  // because the offset of 3 is still added when the position is read.
  o.SetReferencePosition({0, 0, 0});
  EXPECT_EQ(a->position.x, 0.0f);
  EXPECT_EQ(a->position.z, -3.0f);
  EXPECT_EQ(b->position.y, 20.0f);
  EXPECT_EQ(b->position.x, 0.0f);
  EXPECT_EQ(o.GetReferencePosition(), (eng::Vec3{0, 0, 0}));

  // A quarter turn about z: body 1 swings from +y to -x around body 0, and turns with it.
  const eng::Mat3 quarter = eng::RotationZ(eng::kPi / 2);
  o.SetReferenceRotation(quarter);
  ExpectMatrixNear(o.GetReferenceRotation(), quarter, 0.0f);
  // Body 1 stands 20 along y from body 0. The turn takes (0, 20) to (-20, 0), up to rounding in
  // sine and cosine.
  EXPECT_NEAR(b->position.x, -20.0f, 1e-4f);
  EXPECT_NEAR(b->position.y, 0.0f, 1e-4f);
  ExpectMatrixNear(b->rotation, quarter, 1e-6f);
  const eng::Vec3 geomAt = o.GetGeomPosition(1, 0);
  // The geom's local (0, 5, 0) turns with its body to (-5, 0, 0) and is added to the body's x of
  // -20, giving -25.
  EXPECT_NEAR(geomAt.x, -25.0f, 1e-4f);
  EXPECT_NEAR(geomAt.y, 0.0f, 1e-4f);
  // An invalid geom or body index gives a zero vector, so a caller cannot tell it from a geom that
  // is really at the origin.
  EXPECT_EQ(o.GetGeomPosition(1, 1), (eng::Vec3{}));
  EXPECT_EQ(o.GetGeomPosition(2, 0), (eng::Vec3{}));

  PhysicsObject empty;
  // Without bodies there is no reference to read, so the position is zero and the rotation the
  // identity.
  EXPECT_EQ(empty.GetReferencePosition(), (eng::Vec3{}));
  ExpectMatrixNear(empty.GetReferenceRotation(), eng::Mat3::Identity(), 0.0f);
  empty.SetReferenceRotation(quarter);  // nothing to turn
}

TEST(PhysicsObjectData, DebugDrawsEachShape) {
  PhysicsObject o;
  PhysicsBody* body = o.AddBody();
  body->position = {100, 0, 0, 1};
  // All geoms get the same dimensions, so the number of lines depends on the class alone.
  for (int k : {kPhysicsGeomBox, kPhysicsGeomSphere, kPhysicsGeomCylinder, kPhysicsGeomCapsule, kPhysicsGeomMesh}) {
    auto g = std::make_unique<PhysicsGeom>();
    g->geomClass = k;
    g->size = {20, 40, 60, 1};
    g->radius = 10;
    g->length = 30;
    body->geoms.push_back(std::move(g));
  }
  o.AddBody()->position = {0, 0, 0, 1};
  // Shapes are drawn relative to the reference body. Body 1 at the origin is the reference here,
  // which keeps body 0's offset of 100 visible in the result.
  o.referenceBody = 1;

  struct Case {
    int body, geom;
    int lines;
  };
  // An index of -1 selects everything. Circles have twelve segments, so two rims and four sides
  // give 2 * 12 + 4 = 28 lines, and the full set 12 + 120 + 28 + 28 = 188.
  const Case cases[] = {
      {0, 0, 12},                     // box edges
      {0, 1, 120},                    // ten circles of twelve segments
      {0, 2, 28},                     // two rims and four sides
      {0, 3, 28},
      {0, 4, 0},                      // a mesh is not drawn
      {-1, -1, 12 + 120 + 28 + 28},   // everything
      {2, -1, 0},                     // no such body
      {0, 5, 0},                      // no such geom
  };
  for (const Case& c : cases) {
    int lines = 0;
    // The start values lie outside any coordinate drawn here, so the first line replaces them.
    // They remain when nothing is drawn, which is why the extents are checked for the box alone.
    float maxX = -1e9f, minX = 1e9f;
    o.DebugDraw(
        [&](const eng::Vec3& a, const eng::Vec3& b, uint32_t color, float width) {
          ++lines;
          EXPECT_EQ(color, 0xFF00FF00u);
          EXPECT_EQ(width, 2.0f);
          maxX = std::max({maxX, a.x, b.x});
          minX = std::min({minX, a.x, b.x});
        },
        {1000, 0, 0}, c.body, c.geom, 0xFF00FF00u, 2.0f);
    EXPECT_EQ(lines, c.lines) << c.body << " " << c.geom;
    if (c.body == 0 && c.geom == 0) {
      // The box of width 20 around 1000 + 100 - 0.
      EXPECT_FLOAT_EQ(minX, 1090.0f);
      // The centre is at 1100 and half the width is 10, so the edges reach 1110 on this side.
      EXPECT_FLOAT_EQ(maxX, 1110.0f);
    }
  }
}

}  // namespace
