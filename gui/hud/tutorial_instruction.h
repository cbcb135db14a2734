// CTrvTutorialInstruction: the tutorial's instruction box, which the top panel hides while it
// stands open and wakes when it slides back. Until the tutorial's issue builds it, it keeps
// only whether a tutorial made it active and whether it is awake.
#pragma once

class CTrvTutorialInstruction {
 public:
  virtual ~CTrvTutorialInstruction() = default;
  bool IsActive() const { return mActive; }
  void SetActive(bool active) { mActive = active; }
  virtual void WakeUp() { mAwake = true; }
  virtual void Sleep() { mAwake = false; }
  bool IsAwake() const { return mAwake; }

 private:
  bool mActive = false;
  bool mAwake = false;
};
