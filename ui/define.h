// Named attribute sets of GUI layouts and the style sheets that hold them.
//
// UIDefine ("Define" in a layout) keeps every attribute of its tag but "id" as a name and value
// pair, uninterpreted; an element's "call" applies the pairs of the named defines, in order, as
// if they were written on the element. A define belongs to the container in whose layout it is
// declared. UIStyleSheet ("StyleSheet" with "file") is a container whose content comes from its
// own layout file (root "stylesheet", version 1); a file is included once per ancestor chain.
#pragma once

#include <utility>
#include <vector>

#include "baselib/blstring.h"
#include "ui/container.h"

class UIDefine final : public UIBase {
 public:
  const char* GetTypeName() const override { return "UIDefine"; }
  UIDefine* AsDefine() override { return this; }
  // Stores every depth-0 attribute except "id" as a pair; "id" and deeper ones fall back.
  bool ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value) override;
  // Deletes the pairs.
  void Clear() override;

  // The recursion guard: false (with "?Recursive UIDefine '%s' detected") while the define is
  // being applied already.
  bool BeginCall();
  void EndCall() { mInCall = false; }

  int GetAttributeCount() const { return static_cast<int>(mPairs.size()); }
  // Pair `index`; false outside the list.
  bool GetAttribute(int index, BLWString& name, BLWString& value) const;
  // The value of the first pair with that name (case ignored), or null.
  const BLWString* FindAttribute(const char* name) const;

 private:
  std::vector<std::pair<BLWString, BLWString>> mPairs;
  bool mInCall = false;
};

class UIStyleSheet final : public UIContainer {
 public:
  const char* GetTypeName() const override { return "UIStyleSheet"; }
  UIStyleSheet* AsStyleSheet() override { return this; }
  // Its id becomes "<stylesheet 'FILE'>"; reads its own file (root "stylesheet") as an element
  // without id. The tag that included it gives only the file name (SetFile).
  bool LoadFromXml(const BLXmlElement* element) override;
  // "version" (1) at depth 0; everything else as a container.
  bool ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value) override;
  // Fails with "?UIStyleSheet(%s): No version defined" when the file gave none.
  bool SetDefaults() override;

  void SetFile(const BLString& file) { mFile = file; }
  const BLString& GetFile() const { return mFile; }
  int GetVersion() const { return mVersion; }

 private:
  BLString mFile;
  int mVersion = -1;
};
