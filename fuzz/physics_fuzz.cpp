// Fuzz target for physics objects: the input is read as a prototype element whose
// "PhysicsObject" child (with its bodies, geoms and joints) and "RouterCollisions" sibling
// describe the object, and as a "PhysicsObject" element on its own.
#include <cstddef>
#include <cstdint>

#include "baselib/xml.h"
#include "fuzz_support.h"
#include "physics/physics_object.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::EnsureLocalDevice();
  BLXmlDocument doc;
  if (!doc.LoadBytes(data, size)) return 0;
  const BLXmlElement* element = doc.FirstChildElement();
  if (element == nullptr) return 0;
  PhysicsObject object;
  object.Load(*element);
  PhysicsObject definition;
  definition.ReadDefinition(*element);
  return 0;
}
