// ParticleEffectTemplate: the parsed form of one emitter file, an ordered list of layer
// descriptors and the effect-wide soft-particle flag. The manager loads templates on demand
// and caches them by effect name; the particle effect editor edits one in place and saves it.
//
// The emitter file is an XML document with one "effect" element (attributes "version" and
// "soft") holding one "layer" element per descriptor; each parameter is an element of the
// layer named as in ParticleEffectTemplate::WriteLayer.
#pragma once

#include "baselib/blstring.h"
#include "baselib/list.h"
#include "particles/effect_desc.h"

class BLXmlElement;
class BLXmlNode;

class ParticleEffectTemplate {
 public:
  // An empty template carrying the name it is requested under.
  explicit ParticleEffectTemplate(const char* name);
  ~ParticleEffectTemplate();
  ParticleEffectTemplate(const ParticleEffectTemplate&) = delete;
  ParticleEffectTemplate& operator=(const ParticleEffectTemplate&) = delete;

  // Reads an emitter file; false (without a message) when it cannot be read or parsed, false
  // with a debug line when it has no "effect" element.
  bool Load(const char* path);
  // Writes the emitter file and has the manager reload the effect of that file's name, so
  // new effects use it; false when the file could not be written.
  bool Save(const char* path);

  // One descriptor from a "layer" element, or to a new "layer" element appended to `parent`.
  void ReadLayer(int index, const BLXmlElement& element);
  void WriteLayer(int index, BLXmlNode& parent) const;

  // Appends a descriptor with the defaults for its index.
  ParticleEffectDesc* AddLayer();
  void RemoveLayer(int index);
  // The descriptor at the index, or null.
  ParticleEffectDesc* GetLayer(int index) const;
  // Copies a descriptor into another.
  void CopyLayer(int index, ParticleEffectDesc& target) const;
  int GetLayerCount() const { return mLayerCount; }
  const BLList<ParticleEffectDesc*>& GetLayers() const { return mLayers; }

  // Loads the template of every child emitter named here; false when one of them has child
  // emitters itself (children nest one level deep).
  bool CheckChildNesting() const;

  const BLString& GetName() const { return mName; }
  const BLString& GetPath() const { return mPath; }
  bool IsSoft() const { return mSoft; }
  void SetSoft(bool soft) { mSoft = soft; }

 private:
  void DestroyLayers();

  BLList<ParticleEffectDesc*> mLayers;
  int mLayerCount = 0;
  BLString mName;
  BLString mPath;
  bool mSoft = false;
};
