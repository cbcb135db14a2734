// CTrvMessageTicker: the message ticker, whose per-frame update the top panel runs. Until the
// ticker's own issue builds it, the update only counts its calls.
#pragma once

class CTrvMessageTicker {
 public:
  virtual ~CTrvMessageTicker() = default;
  virtual void UpdateTicker() { ++mUpdates; }
  int GetUpdateCount() const { return mUpdates; }

 private:
  int mUpdates = 0;
};
