// CTrvObjectives: the objectives window, whose per-frame update the top panel runs. Until the
// window's own issue builds it, the update only counts its calls.
#pragma once

class CTrvObjectives {
 public:
  virtual ~CTrvObjectives() = default;
  virtual void UpdateFromPanel() { ++mUpdates; }
  int GetUpdateCount() const { return mUpdates; }

 private:
  int mUpdates = 0;
};
