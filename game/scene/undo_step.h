// UndoStep: one entry of the editor's undo history. Scene-level objects (polygons, selections)
// make steps for their own changes and hand them to the editor through the scene's editor
// interface (SceneEditor::AddUndoStep); the history owns a step from then on, lists it under its
// name and deletes it when it is dropped. This is the least of the class that the scene needs:
// the editor's history builds on it.
#pragma once

#include "baselib/blstring.h"

class UndoStep {
 public:
  explicit UndoStep(const BLString& name) : mName(name) {}
  UndoStep(const UndoStep&) = delete;
  UndoStep& operator=(const UndoStep&) = delete;
  virtual ~UndoStep() = default;

  // Takes the change back; true when it did.
  virtual bool Undo() = 0;
  // Makes the change again; true when it did.
  virtual bool Redo() = 0;
  // The bytes the step holds, counted against the history's memory limit.
  virtual int GetSize() const = 0;

  // The name the history lists the step under.
  const BLString& GetName() const { return mName; }

 private:
  BLString mName;
};
