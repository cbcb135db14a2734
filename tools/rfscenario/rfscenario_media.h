// The installation's data for scenarios that use the bundled prototypes, fire materials or test
// maps: the runner, built into the build tree's bin/ beside media/, mounts the data devices the way the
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
  // `programFolder` stands in for the running program's folder (a test program or benchmark
  // built elsewhere names the runner's bin/); empty means the program's own.
  bool Start(std::string& error, const std::string& programFolder = {});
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

// The installation mounted once for the rest of the program, from the program's own folder (the
// benchmarks that read the test maps); false with `error` set as Start sets it, every call.
bool MountInstalledMediaForProgram(std::string& error);

}  // namespace rfscenario
