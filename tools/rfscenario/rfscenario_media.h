// The installation's data for scenarios that use the bundled prototypes and fire materials: the
// runner, built into the build tree's bin/ beside media/, mounts the data devices the way the
// program does ("base:" onto ../media/, "mod:" over it) and scans the prototypes. A scenario asks
// for it with the line "media" before its scene, so that the scene reads the fire materials.
//
// Main thread only.
#pragma once

#include <memory>
#include <string>

class EGenericObject;
class FSDeviceMod;
class Prototype;
class PrototypeManager;

namespace rfscenario {

class InstalledMedia {
 public:
  InstalledMedia();
  ~InstalledMedia();
  InstalledMedia(const InstalledMedia&) = delete;
  InstalledMedia& operator=(const InstalledMedia&) = delete;

  // False with `error` set when the program's folder is unknown or holds no prototypes beside it.
  bool Start(std::string& error);
  // The prototype of a "mod:" file name, or null.
  Prototype* Find(const std::string& file) const;
  // A new game object of the prototype's class (person, vehicle or plain object), not yet in a
  // scene; null for a kind the runner does not place.
  static EGenericObject* Make(Prototype& prototype);

 private:
  bool mStarted = false;
  std::string mOldFolder;
  std::unique_ptr<FSDeviceMod> mMod;
  PrototypeManager* mPrototypes = nullptr;
};

}  // namespace rfscenario
