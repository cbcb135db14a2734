/*
 * Turns the layers of one particle effect into descriptors and back: loading parses an XML file
 * into an owned list of ParticleEffectDesc, saving walks that list into a new XML document.
 * Loading first gives each layer its defaults and then overwrites what the file states, so the
 * order of reads matters where one value is derived from another. Reading and writing share
 * element and attribute names, and a new field needs an entry on both sides to survive a round
 * trip. The particle manager links templates together: it supplies the load depth, loads child
 * effects and is told to reload an effect after a save.
 */
#include "particles/effect_template.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "baselib/command.h"
#include "baselib/console.h"
#include "baselib/xml.h"
#include "particles/particle_manager.h"

namespace {

// Names read from a file are kept to the length of the original's conversion buffer.
constexpr int kMaxNameLength = 1023;

// The terminating 0 is not among these characters, so the loops that skip blanks stop at the end
// of the text.
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f'; }

// The leading number of a text as the C runtime's conversion reads it; 0 when there is none
// or when it is not a finite float.
float TextToFloat(const char16_t* text) {
  const char16_t* p = text;
  while (IsBlank(*p)) ++p;
  // std::from_chars accepts a leading minus but not a plus, so the plus has to be skipped by hand.
  if (*p == u'+') ++p;
  char narrow[128];
  int n = 0;
  // Copying stops at the first character outside ASCII, which cannot belong to a number, or after
  // 127 characters. No terminator is needed because the end is passed to the conversion.
  for (; *p != 0 && *p < 0x80 && n < static_cast<int>(sizeof(narrow)) - 1; ++p) narrow[n++] = static_cast<char>(*p);
  double value = 0.0;
  // A failed conversion leaves value at 0.0, and text after the number is ignored: "2.5abc" gives
  // 2.5, "abc" gives 0.
  std::from_chars(narrow, narrow + n, value);
  // The conversion also accepts "inf" and "nan", and a double can hold numbers a float cannot:
  // "1e39" parses but exceeds FLT_MAX and becomes 0. Checking before the cast keeps infinities and
  // NaN out of the descriptors.
  if (!std::isfinite(value) || std::fabs(value) > FLT_MAX) return 0.0f;
  return static_cast<float>(value);
}

// The leading integer of a text (blanks, sign, digits), clamped to the int range; 0 when
// there is none.
int TextToInt(const char16_t* text) {
  const char16_t* p = text;
  while (IsBlank(*p)) ++p;
  bool negative = false;
  // Steps over either sign and remembers only a minus. Just one sign is taken, so "+-5" has no
  // digit next and reads as 0.
  if (*p == u'+' || *p == u'-') negative = *p++ == u'-';
  long long value = 0;
  for (; *p >= u'0' && *p <= u'9'; ++p) {
    value = value * 10 + (*p - u'0');
    // Capping after each digit keeps the next multiplication far from overflow, however long the
    // text. The cap is one above INT_MAX so that "-2147483648" survives the negation below; a
    // positive "99999999999" is held at 2147483648 and the final clamp makes it 2147483647.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// A name that is too long is cut rather than rejected, so the caller gets no sign of the loss.
BLString TextToName(const char16_t* text) {
  BLString name(text);
  if (name.GetLength() > kMaxNameLength) name = name.Left(kMaxNameLength);
  return name;
}

// Attributes read only when present: the field keeps its value otherwise.
void ReadFloat(const BLXmlElement& element, const char* name, float& field) {
  // Only a missing attribute keeps the old value; one that is present but holds no number sets the
  // field to 0.
  if (const char16_t* text = element.Attribute(name)) field = TextToFloat(text);
}
void ReadInt(const BLXmlElement& element, const char* name, int& field) {
  if (const char16_t* text = element.Attribute(name)) field = TextToInt(text);
}
void ReadFlag(const BLXmlElement& element, const char* name, bool& field) {
  // Any nonzero integer is true. Words are not understood: "true" has no leading digits, reads as
  // 0 and clears the flag.
  if (const char16_t* text = element.Attribute(name)) field = TextToInt(text) != 0;
}
// The components are independent, so an element that gives only y leaves x and z at their previous
// values.
void ReadVector(const BLXmlElement& element, const char* x, const char* y, const char* z, eng::Vec3& field) {
  ReadFloat(element, x, field.x);
  ReadFloat(element, y, field.y);
  ReadFloat(element, z, field.z);
}

// Attributes read whenever their element is present: missing ones read as 0.
int IntOrZero(const BLXmlElement& element, const char* name) {
  const char16_t* text = element.Attribute(name);
  return text != nullptr ? TextToInt(text) : 0;
}

// An absent element leaves the colour alone, but a present one replaces all four channels, with
// missing ones becoming 0. Values wrap to their low byte instead of being clamped: 256 gives 0,
// 300 gives 44 and -1 gives 255.
void ReadColor(const BLXmlElement* element, ParticleColor& color) {
  if (element == nullptr) return;
  color.r = static_cast<uint8_t>(IntOrZero(*element, "r") & 0xFF);
  color.g = static_cast<uint8_t>(IntOrZero(*element, "g") & 0xFF);
  color.b = static_cast<uint8_t>(IntOrZero(*element, "b") & 0xFF);
  color.a = static_cast<uint8_t>(IntOrZero(*element, "a") & 0xFF);
}

// A curve element: "numValues" (whenever present; more than the curve holds are cut off),
// "scale" and the keys "v0", "v1", ... when present. False when the element is absent.
bool ReadCurve(const BLXmlElement* element, ParticleCurve& curve) {
  if (element == nullptr) return false;
  // A missing "numValues" reads as 0 and is raised to 1, which makes the curve a constant from
  // "v0"; a value of 20 is cut to 10. The clamp also keeps the key loop inside mValues.
  curve.mCount = std::clamp(IntOrZero(*element, "numValues"), 1, ParticleCurve::kMaxKeys);
  ReadFloat(*element, "scale", curve.mScale);
  for (int i = 0; i < curve.mCount; ++i) {
    char key[16];
    std::snprintf(key, sizeof(key), "v%d", i);
    // A key without an attribute keeps the value the curve held before the read.
    ReadFloat(*element, key, curve.mValues[i]);
  }
  return true;
}

// The straight line between two values, as a curve of two keys with the larger as scale.
void CurveBetween(float start, float end, ParticleCurve& curve) {
  // Dividing by the scale brings the larger end to 1: 2 to 4 becomes scale 4 with keys 0.5 and 1,
  // and halfway through life evaluates to 0.75 * 4 = 3.
  const float scale = std::max(start, end);
  // Two zero ends would otherwise divide 0 by 0 and put NaN into the keys.
  if (scale == 0.0f) {
    curve.Set(0.0f, {0.0f, 0.0f});
    return;
  }
  curve.Set(scale, {start / scale, end / scale});
}

// Builds elements and attributes of the saved file; remembers a failed allocation.
class LayerWriter {
 public:
  // The result may be null. The static writers below ignore a null element, so callers can pass
  // the result straight on without testing it.
  BLXmlElement* Add(BLXmlNode& parent, const char* name) {
    BLXmlElement* element = new BLXmlElement(name);
    if (element == nullptr) {
      mFailed = true;
      return nullptr;
    }
    parent.LinkEndChild(element);
    return element;
  }
  static void Float(BLXmlElement* element, const char* name, float value) {
    if (element == nullptr) return;
    char text[64];
    // The text has six decimals, so finer detail is rounded away in the file. Even the largest
    // float needs fewer than 50 characters, which fits the buffer.
    std::snprintf(text, sizeof(text), "%f", static_cast<double>(value));
    element->SetAttribute(name, text);
  }
  static void Int(BLXmlElement* element, const char* name, int value) {
    if (element == nullptr) return;
    char text[32];
    std::snprintf(text, sizeof(text), "%d", value);
    element->SetAttribute(name, text);
  }
  static void Text(BLXmlElement* element, const char* name, const BLString& value) {
    if (element != nullptr) element->SetAttribute(name, value.GetText());
  }
  static void Vector(BLXmlElement* element, const char* x, const char* y, const char* z, const eng::Vec3& v) {
    Float(element, x, v.x);
    Float(element, y, v.y);
    Float(element, z, v.z);
  }
  static void Color(BLXmlElement* element, const ParticleColor& color) {
    Int(element, "r", color.r);
    Int(element, "g", color.g);
    Int(element, "b", color.b);
    Int(element, "a", color.a);
  }
  void Curve(BLXmlNode& parent, const char* name, const ParticleCurve& curve) {
    BLXmlElement* element = Add(parent, name);
    // The same limits as in ReadCurve, so "numValues" always agrees with the number of keys
    // written and the loop stays within the array.
    const int count = std::clamp(curve.mCount, 1, ParticleCurve::kMaxKeys);
    Int(element, "numValues", count);
    Float(element, "scale", curve.mScale);
    for (int i = 0; i < count; ++i) {
      char key[16];
      std::snprintf(key, sizeof(key), "v%d", i);
      Float(element, key, curve.mValues[i]);
    }
  }
  bool Failed() const { return mFailed; }

 private:
  bool mFailed = false;
};

}  // namespace

ParticleEffectTemplate::ParticleEffectTemplate(const char* name) : mName(name) {}

ParticleEffectTemplate::~ParticleEffectTemplate() { DestroyLayers(); }

// The list stores plain pointers that the template owns, so the descriptors must be deleted before
// the nodes go. Pointers obtained from AddLayer or GetLayer are invalid afterwards. The count is
// reset too, because GetLayer relies on it as its bound.
void ParticleEffectTemplate::DestroyLayers() {
  for (auto* node = mLayers.GetHead(); node != nullptr; node = node->GetNext()) delete node->mValue;
  mLayers.RemoveAll();
  mLayerCount = 0;
}

// The old layers are dropped before the file is opened, so a failed load leaves the template empty
// with the new path, not with its former content. An "effect" element without layers counts as
// success.
bool ParticleEffectTemplate::Load(const char* path) {
  mPath = path;
  DestroyLayers();
  mSoft = false;

  BLXmlDocument document(path);
  if (!document.LoadFile()) return false;
  const BLXmlElement* effect = document.FirstChildElement("effect");
  if (effect == nullptr) {
    BLConsoleDebugPrintf("?ParticleEffectTemplate::Load(\"%s\"): invalid emitter file", path);
    return false;
  }
  if (const char16_t* soft = effect->Attribute("soft")) mSoft = TextToInt(soft) != 0;
  for (const BLXmlElement* layer = effect->FirstChildElement("layer"); layer != nullptr;
       layer = layer->NextSiblingElement("layer")) {
    // The layer must exist with its defaults before it is read: a third layer whose file gives no
    // priority keeps -2 from AddLayer.
    AddLayer();
    ReadLayer(mLayerCount - 1, *layer);
  }
  // Only the outermost load caches the child templates: a child's own children are not needed
  // here, and a file naming itself (directly or through its child) would never end otherwise.
  ParticleManager* manager = ParticleManager::Get();
  // Called for its side effect of loading the children; the answer is dropped, so deeper nesting
  // does not make the load fail.
  if (manager != nullptr && manager->GetLoadDepth() <= 1) CheckChildNesting();
  return true;
}

// Expects a layer fresh from AddLayer, since most absent elements leave their fields untouched.
// For "rotation", "restart", "fullinit" and "emitter", presence itself is the setting, and absence
// switches the feature off. Start and end values must be read before the curves that fall back on
// them, and texture, haze and lighting before the test at the end.
void ParticleEffectTemplate::ReadLayer(int index, const BLXmlElement& element) {
  ParticleEffectDesc* desc = GetLayer(index);
  if (desc == nullptr) return;
  ParticleEffectDesc& d = *desc;
  const BLXmlElement* e;

  if ((e = element.FirstChildElement("birthrate"))) ReadFloat(*e, "value", d.mBirthRate);
  if ((e = element.FirstChildElement("priority"))) ReadInt(*e, "value", d.mPriority);
  if ((e = element.FirstChildElement("radius"))) ReadVector(*e, "x", "y", "z", d.mRadius);
  if ((e = element.FirstChildElement("speed"))) {
    ReadFloat(*e, "start", d.mSpeedStart);
    ReadFloat(*e, "end", d.mSpeedEnd);
    ReadFloat(*e, "variation", d.mSpeedVariation);
  }
  if ((e = element.FirstChildElement("direction"))) {
    // A "direction" element without "worldspace" clears the flag, while missing vector components
    // keep their values.
    d.mWorldSpace = IntOrZero(*e, "worldspace") != 0;
    ReadVector(*e, "x", "y", "z", d.mDirection);
    ReadVector(*e, "vx", "vy", "vz", d.mDirectionSpread);
  }
  if ((e = element.FirstChildElement("gravity"))) ReadVector(*e, "x", "y", "z", d.mGravity);
  if ((e = element.FirstChildElement("rotation"))) {
    d.mRotation = true;
    ReadFloat(*e, "startspeed", d.mRotationStartSpeed);
    ReadFloat(*e, "startvar", d.mRotationStartVariation);
    ReadFloat(*e, "endspeed", d.mRotationEndSpeed);
    ReadFloat(*e, "endvar", d.mRotationEndVariation);
    ReadFlag(*e, "randomStart", d.mRandomStartAngle);
  } else {
    d.mRotation = false;
  }
  if ((e = element.FirstChildElement("distort"))) d.mDistort = IntOrZero(*e, "value") != 0;
  if ((e = element.FirstChildElement("distortion"))) {
    ReadVector(*e, "sx", "sy", "sz", d.mDistortionStart);
    ReadVector(*e, "ex", "ey", "ez", d.mDistortionEnd);
  }
  if ((e = element.FirstChildElement("size"))) {
    ReadFloat(*e, "start", d.mSizeStart);
    ReadFloat(*e, "startvariation", d.mSizeStartVariation);
    ReadFloat(*e, "end", d.mSizeEnd);
    ReadFloat(*e, "endvariation", d.mSizeEndVariation);
    ReadFloat(*e, "variation", d.mSizeVariation);
  }
  if ((e = element.FirstChildElement("lifetime"))) {
    ReadFloat(*e, "time", d.mLifetime);
    ReadFloat(*e, "variation", d.mLifetimeVariation);
  }
  ReadColor(element.FirstChildElement("startcolor"), d.mStartColor);
  ReadColor(element.FirstChildElement("endcolor"), d.mEndColor);
  // Stored as read, with a missing count as 0. The range 1..kParticleMaxSlots is applied by
  // ParticleEffectDesc::MakeSafe, which is not called here.
  if ((e = element.FirstChildElement("maxparticles"))) d.mMaxParticles = IntOrZero(*e, "count");
  if ((e = element.FirstChildElement("blending"))) d.mBlending = IntOrZero(*e, "mode");
  if ((e = element.FirstChildElement("Shape"))) d.mShape = IntOrZero(*e, "Shape");
  if ((e = element.FirstChildElement("Collision"))) d.mCollision = IntOrZero(*e, "Collision");
  e = element.FirstChildElement("TexName");
  const char16_t* texture = e != nullptr ? e->Attribute("TexName") : nullptr;
  // The default texture replaces a missing element and a missing attribute alike, overriding
  // whatever the descriptor held.
  d.mTexture = texture != nullptr ? TextToName(texture) : BLString(kParticleDefaultTexture);
  if ((e = element.FirstChildElement("Type"))) d.mType = IntOrZero(*e, "Type");
  if ((e = element.FirstChildElement("Enabled"))) d.mEnabled = IntOrZero(*e, "Enabled") != 0;
  e = element.FirstChildElement("shader");
  const char16_t* shader = e != nullptr ? e->Attribute("name") : nullptr;
  // The attribute decides, not the element: a "shader" element without "name" counts as no shader.
  // The "emitter" element further down differs, as it sets its flag even when it has no name.
  d.mHasShader = shader != nullptr;
  d.mShader = shader != nullptr ? TextToName(shader) : BLString("");
  if ((e = element.FirstChildElement("restart"))) {
    d.mRestart = true;
    ReadFloat(*e, "delay", d.mRestartDelay);
    ReadFloat(*e, "delayvar", d.mRestartDelayVariation);
  } else {
    d.mRestart = false;
    d.mRestartDelay = 0.0f;
    d.mRestartDelayVariation = 0.0f;
  }
  if ((e = element.FirstChildElement("delay"))) ReadFloat(*e, "time", d.mStartDelay);
  if ((e = element.FirstChildElement("invisible"))) {
    ReadFlag(*e, "computealways", d.mComputeAlways);
    // Without "stayalive" the time becomes 0, but without the whole "invisible" element the
    // default stays. A missing "computealways" keeps its default in both cases.
    if (e->Attribute("stayalive") != nullptr) ReadFloat(*e, "stayalive", d.mStayAlive);
    else d.mStayAlive = 0.0f;
  }
  d.mFullInit = element.FirstChildElement("fullinit") != nullptr;
  if ((e = element.FirstChildElement("center"))) ReadVector(*e, "x", "y", "z", d.mCenter);
  if ((e = element.FirstChildElement("emitter"))) {
    const char16_t* child = e->Attribute("name");
    d.mChildEmitter = child != nullptr ? TextToName(child) : BLString("");
    d.mHasChildEmitter = true;
  } else {
    d.mChildEmitter = "";
    d.mHasChildEmitter = false;
  }

  // The table holds references to the curves, so they can be filled through const entries, but
  // copies of the colour bytes. The colours therefore have to be final before this point.
  const struct {
    const char* name;
    ParticleCurve& curve;
    uint8_t start, end;
  } colorCurves[] = {
      {"colorRed", d.mRedCurve, d.mStartColor.r, d.mEndColor.r},
      {"colorGreen", d.mGreenCurve, d.mStartColor.g, d.mEndColor.g},
      {"colorBlue", d.mBlueCurve, d.mStartColor.b, d.mEndColor.b},
      {"colorAlpha", d.mAlphaCurve, d.mStartColor.a, d.mEndColor.a},
  };
  for (const auto& entry : colorCurves) {
    // The fallback runs straight from start to end colour in byte units: 51 to 255 gives keys 0.2
    // and 1 with scale 255, so halfway evaluates to 0.6 * 255 = 153.
    if (!ReadCurve(element.FirstChildElement(entry.name), entry.curve))
      entry.curve.Set(255.0f, {entry.start / 255.0f, entry.end / 255.0f});
  }
  if ((e = element.FirstChildElement("alignment"))) d.mAlignment = IntOrZero(*e, "type");
  // A "newsize" element takes precedence over the start and end sizes; these shape the curve only
  // when it is absent. The speed below follows the same rule.
  if (!ReadCurve(element.FirstChildElement("newsize"), d.mSizeCurve)) CurveBetween(d.mSizeStart, d.mSizeEnd, d.mSizeCurve);
  if (!ReadCurve(element.FirstChildElement("newspeed"), d.mSpeedCurve))
    CurveBetween(d.mSpeedStart, d.mSpeedEnd, d.mSpeedCurve);
  if ((e = element.FirstChildElement("flipTex"))) {
    ReadFlag(*e, "u", d.mFlipU);
    ReadFlag(*e, "v", d.mFlipV);
    ReadFlag(*e, "urand", d.mRandomFlipU);
    ReadFlag(*e, "vrand", d.mRandomFlipV);
  }
  if ((e = element.FirstChildElement("detail"))) ReadInt(*e, "value", d.mDetail);
  if ((e = element.FirstChildElement("haze"))) ReadFlag(*e, "enabled", d.mHaze);
  if ((e = element.FirstChildElement("textureAnimation"))) {
    ReadInt(*e, "subdivisionU", d.mSubdivisionU);
    ReadInt(*e, "subdivisionV", d.mSubdivisionV);
    ReadInt(*e, "numFrames", d.mFrameCount);
    ReadFlag(*e, "startWithRandomFrame", d.mRandomFirstFrame);
    ReadInt(*e, "animMode", d.mAnimationMode);
    ReadFloat(*e, "animTime", d.mAnimationRate);
    ReadFloat(*e, "animTimeVariation", d.mAnimationRateVariation);
  }
  // Frames: at least one column and row, at most as many frames as the texture holds.
  d.mSubdivisionU = std::max(d.mSubdivisionU, 1);
  d.mSubdivisionV = std::max(d.mSubdivisionV, 1);
  // The product is formed in 64 bits because two large subdivisions can exceed an int. Both
  // factors are at least 1 by now, so the upper bound of the clamp never falls below its lower
  // one. A 4 x 4 texture with 20 frames requested gets 16.
  const long long frames = static_cast<long long>(d.mSubdivisionU) * d.mSubdivisionV;
  d.mFrameCount = static_cast<int>(std::clamp<long long>(d.mFrameCount, 1, frames));
  if ((e = element.FirstChildElement("luminance"))) {
    ReadInt(*e, "type", d.mLightType);
    // The channels pass through ints so they can be clamped before narrowing: 300 becomes 255
    // here, where ReadColor would wrap it. A missing channel keeps its current value.
    int red = d.mLightColor.r, green = d.mLightColor.g, blue = d.mLightColor.b;
    ReadInt(*e, "red", red);
    ReadInt(*e, "green", green);
    ReadInt(*e, "blue", blue);
    d.mLightColor.r = static_cast<uint8_t>(std::clamp(red, 0, 255));
    d.mLightColor.g = static_cast<uint8_t>(std::clamp(green, 0, 255));
    d.mLightColor.b = static_cast<uint8_t>(std::clamp(blue, 0, 255));
  }
  if ((e = element.FirstChildElement("lighting"))) ReadInt(*e, "type", d.mLightingType);

  // In the game, fire textures without haze are drawn by the deferred renderer.
  ParticleManager* manager = ParticleManager::Get();
  // Matches "fire" anywhere in the name, folders included, and only in lower case: "campfire.dds"
  // qualifies, "Fire.dds" does not. It has to follow the "lighting" element, whose type it
  // overrides.
  if (manager != nullptr && manager->IsGameMode() && !d.mHaze && std::strstr(d.mTexture.GetText(), "fire") != nullptr)
    d.mLightingType = kParticleLightingDeferred;
}

// Reports no result; when the layer element cannot be made nothing is added, which Save detects by
// counting. Elements whose presence is the setting are written only when the feature is on.
void ParticleEffectTemplate::WriteLayer(int index, BLXmlNode& parent) const {
  const ParticleEffectDesc* desc = GetLayer(index);
  if (desc == nullptr) return;
  const ParticleEffectDesc& d = *desc;
  LayerWriter w;
  BLXmlElement* layer = w.Add(parent, "layer");
  if (layer == nullptr) return;
  BLXmlElement* e;

  LayerWriter::Float(w.Add(*layer, "birthrate"), "value", d.mBirthRate);
  // Written with decimals, as in "-2.000000"; TextToInt stops at the point and reads back -2.
  LayerWriter::Float(w.Add(*layer, "priority"), "value", static_cast<float>(d.mPriority));
  LayerWriter::Vector(w.Add(*layer, "radius"), "x", "y", "z", d.mRadius);
  e = w.Add(*layer, "speed");
  LayerWriter::Float(e, "start", d.mSpeedStart);
  LayerWriter::Float(e, "end", d.mSpeedEnd);
  LayerWriter::Float(e, "variation", d.mSpeedVariation);
  e = w.Add(*layer, "direction");
  LayerWriter::Int(e, "worldspace", d.mWorldSpace ? 1 : 0);
  LayerWriter::Vector(e, "x", "y", "z", d.mDirection);
  LayerWriter::Vector(e, "vx", "vy", "vz", d.mDirectionSpread);
  LayerWriter::Vector(w.Add(*layer, "gravity"), "x", "y", "z", d.mGravity);
  // An element written for a layer without spin would turn the spin on at the next load.
  if (d.mRotation) {
    e = w.Add(*layer, "rotation");
    LayerWriter::Float(e, "startspeed", d.mRotationStartSpeed);
    LayerWriter::Float(e, "startvar", d.mRotationStartVariation);
    LayerWriter::Float(e, "endspeed", d.mRotationEndSpeed);
    LayerWriter::Float(e, "endvar", d.mRotationEndVariation);
    LayerWriter::Int(e, "randomStart", d.mRandomStartAngle ? 1 : 0);
  }
  LayerWriter::Int(w.Add(*layer, "distort"), "value", d.mDistort ? 1 : 0);
  e = w.Add(*layer, "distortion");
  LayerWriter::Vector(e, "sx", "sy", "sz", d.mDistortionStart);
  LayerWriter::Vector(e, "ex", "ey", "ez", d.mDistortionEnd);
  e = w.Add(*layer, "size");
  LayerWriter::Float(e, "start", d.mSizeStart);
  LayerWriter::Float(e, "startvariation", d.mSizeStartVariation);
  LayerWriter::Float(e, "end", d.mSizeEnd);
  LayerWriter::Float(e, "endvariation", d.mSizeEndVariation);
  LayerWriter::Float(e, "variation", d.mSizeVariation);
  e = w.Add(*layer, "lifetime");
  LayerWriter::Float(e, "time", d.mLifetime);
  LayerWriter::Float(e, "variation", d.mLifetimeVariation);
  LayerWriter::Color(w.Add(*layer, "startcolor"), d.mStartColor);
  LayerWriter::Color(w.Add(*layer, "endcolor"), d.mEndColor);
  LayerWriter::Int(w.Add(*layer, "maxparticles"), "count", d.mMaxParticles);
  LayerWriter::Int(w.Add(*layer, "blending"), "mode", d.mBlending);
  LayerWriter::Int(w.Add(*layer, "Shape"), "Shape", d.mShape);
  LayerWriter::Int(w.Add(*layer, "Collision"), "Collision", d.mCollision);
  LayerWriter::Text(w.Add(*layer, "TexName"), "TexName", d.mTexture);
  LayerWriter::Int(w.Add(*layer, "Type"), "Type", d.mType);
  LayerWriter::Int(w.Add(*layer, "Enabled"), "Enabled", d.mEnabled ? 1 : 0);
  if (d.mHasShader) LayerWriter::Text(w.Add(*layer, "shader"), "name", d.mShader);
  if (d.mRestart) {
    e = w.Add(*layer, "restart");
    LayerWriter::Float(e, "delay", d.mRestartDelay);
    LayerWriter::Float(e, "delayvar", d.mRestartDelayVariation);
  }
  LayerWriter::Float(w.Add(*layer, "delay"), "time", d.mStartDelay);
  e = w.Add(*layer, "invisible");
  LayerWriter::Int(e, "computealways", d.mComputeAlways ? 1 : 0);
  LayerWriter::Float(e, "stayalive", d.mStayAlive);
  // The bare element is the whole setting, so there is no attribute to write and the result of Add
  // is not needed.
  if (d.mFullInit) w.Add(*layer, "fullinit");
  LayerWriter::Vector(w.Add(*layer, "center"), "x", "y", "z", d.mCenter);
  if (d.mHasChildEmitter) LayerWriter::Text(w.Add(*layer, "emitter"), "name", d.mChildEmitter);
  // Curves are written even when they came from the start and end values. After a save and reload
  // they take precedence, so changing only mStartColor or mSizeStart in such a file no longer
  // alters the curve.
  w.Curve(*layer, "colorRed", d.mRedCurve);
  w.Curve(*layer, "colorGreen", d.mGreenCurve);
  w.Curve(*layer, "colorBlue", d.mBlueCurve);
  w.Curve(*layer, "colorAlpha", d.mAlphaCurve);
  LayerWriter::Int(w.Add(*layer, "alignment"), "type", d.mAlignment);
  w.Curve(*layer, "newsize", d.mSizeCurve);
  w.Curve(*layer, "newspeed", d.mSpeedCurve);
  e = w.Add(*layer, "flipTex");
  LayerWriter::Int(e, "u", d.mFlipU ? 1 : 0);
  LayerWriter::Int(e, "v", d.mFlipV ? 1 : 0);
  LayerWriter::Int(e, "urand", d.mRandomFlipU ? 1 : 0);
  LayerWriter::Int(e, "vrand", d.mRandomFlipV ? 1 : 0);
  LayerWriter::Int(w.Add(*layer, "detail"), "value", d.mDetail);
  LayerWriter::Int(w.Add(*layer, "haze"), "enabled", d.mHaze ? 1 : 0);
  e = w.Add(*layer, "textureAnimation");
  LayerWriter::Int(e, "subdivisionU", d.mSubdivisionU);
  LayerWriter::Int(e, "subdivisionV", d.mSubdivisionV);
  LayerWriter::Int(e, "numFrames", d.mFrameCount);
  LayerWriter::Int(e, "startWithRandomFrame", d.mRandomFirstFrame ? 1 : 0);
  LayerWriter::Int(e, "animMode", d.mAnimationMode);
  LayerWriter::Float(e, "animTime", d.mAnimationRate);
  LayerWriter::Float(e, "animTimeVariation", d.mAnimationRateVariation);
  e = w.Add(*layer, "luminance");
  LayerWriter::Int(e, "type", d.mLightType);
  // Only the three colour channels have attributes; the alpha of the light is neither written here
  // nor read by ReadLayer.
  LayerWriter::Int(e, "red", d.mLightColor.r);
  LayerWriter::Int(e, "green", d.mLightColor.g);
  LayerWriter::Int(e, "blue", d.mLightColor.b);
  LayerWriter::Int(w.Add(*layer, "lighting"), "type", d.mLightingType);
}

// The whole document is built and checked in memory first, so a layer that could not be made
// leaves an existing file untouched.
bool ParticleEffectTemplate::Save(const char* path) {
  BLXmlDocument document;
  BLXmlDeclaration declaration("1.0", "", "");
  document.InsertEndChild(declaration);
  BLXmlElement* effect = new BLXmlElement("effect");
  if (effect == nullptr) return false;
  document.LinkEndChild(effect);
  effect->SetAttribute("version", "0.1");
  effect->SetAttribute("soft", mSoft ? "1" : "0");
  for (int i = 0; i < mLayerCount; ++i) WriteLayer(i, *effect);
  // A layer element that could not be made leaves the document short: do not write it.
  int written = 0;
  for (const BLXmlElement* layer = effect->FirstChildElement("layer"); layer != nullptr;
       layer = layer->NextSiblingElement("layer"))
    ++written;
  if (written != mLayerCount) return false;
  if (!document.SaveFile(path)) return false;

  BLPath split{BLString(path)};
  // Comes after the write so that a reload finds the new content. The effect is chosen by the name
  // taken from the path, not by mName, and without a manager the save still succeeds.
  if (ParticleManager* manager = ParticleManager::Get()) manager->ReloadParticleEffect(split.GetName());
  return true;
}

ParticleEffectDesc* ParticleEffectTemplate::AddLayer() {
  ParticleEffectDesc* desc = new ParticleEffectDesc();
  // The constructor has already set the defaults for index 0; this second call gives the priority
  // that fits the position. It must run before the count is raised: with two layers present the
  // new one gets -2.
  desc->SetDefaults(mLayerCount);
  mLayers.AddTail(desc);
  ++mLayerCount;
  // The template keeps ownership; the pointer is good until the layer is removed or all layers are
  // destroyed.
  return desc;
}

// Later layers move down one index but keep their priorities. Removing the first of 0, -1, -2
// leaves -1, -2, and the next AddLayer gives -2 again, so priorities need not be unique. An index
// out of range is ignored.
void ParticleEffectTemplate::RemoveLayer(int index) {
  if (index < 0 || index >= mLayerCount) return;
  auto* node = mLayers.GetHead();
  for (int i = 0; i < index; ++i) node = node->GetNext();
  // The descriptor is deleted first, while the node that holds its pointer still exists.
  delete node->mValue;
  mLayers.RemoveNode(node);
  --mLayerCount;
}

// Walks from the head, so the cost grows with the index, and the walk relies on mLayerCount
// matching the list. The descriptor can be changed through the result although the method is
// const.
ParticleEffectDesc* ParticleEffectTemplate::GetLayer(int index) const {
  if (index < 0 || index >= mLayerCount) return nullptr;
  auto* node = mLayers.GetHead();
  for (int i = 0; i < index; ++i) node = node->GetNext();
  return node->mValue;
}

void ParticleEffectTemplate::CopyLayer(int index, ParticleEffectDesc& target) const {
  // With a bad index the target keeps its content and the caller is not told.
  if (const ParticleEffectDesc* desc = GetLayer(index)) target = *desc;
}

// True when no child effect has child emitters of its own, and also when there is no manager to
// ask. It looks one level down: if this effect names B and B names C, the answer is false without
// C being examined.
bool ParticleEffectTemplate::CheckChildNesting() const {
  ParticleManager* manager = ParticleManager::Get();
  if (manager == nullptr) return true;
  bool flat = true;
  for (auto* node = mLayers.GetHead(); node != nullptr; node = node->GetNext()) {
    const ParticleEffectDesc& desc = *node->mValue;
    if (!desc.mHasChildEmitter) continue;
    // The loop does not stop at the first nested child, so the manager is asked for every child
    // effect even once the answer is known.
    const ParticleEffectTemplate* child = manager->LoadParticleEffect(desc.mChildEmitter);
    for (auto* inner = child->mLayers.GetHead(); inner != nullptr; inner = inner->GetNext())
      if (inner->mValue->mHasChildEmitter) flat = false;
  }
  return flat;
}
