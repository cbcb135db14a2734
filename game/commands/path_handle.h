// Path: the handle over a path of the scene (kind 256), as the path operations of the generic
// object handle give and take it. It names the path by identifier and keeps it; the path is used
// only while the scene's actor of that identifier is still that path.
#pragma once

#include "game/commands/object_handle.h"

class EPath;

class Path : public GameObject {
 public:
  Path() = default;
  explicit Path(EPath* path);
  Path(const Path& other);
  Path& operator=(const Path& other);
  ~Path() override = default;
  // The base validity and a path that is the handle's actor.
  bool IsValid() const override;
  // The path while the handle is valid, else null.
  EPath* GetPath() const;

  EPath* mPath = nullptr;
};
