// UIMultiImage, a resizable frame built from pieces: a top and a bottom row and a left and a
// right column of bitmaps, each a fixed "bone" or a stretching "flesh", a centre bitmap behind
// the middle and a contents box holding further elements. It lays its pieces out for any
// requested size, never smaller than its bones allow.
//
// One implementation serves two families that differ only in their type names: the framework's
// "UIMultiImage…" types and the game's window backgrounds ("UITrvWindowBG…", gui/window_bg.h).
// A frame asks the UI manager for its pieces by the names of its own family.
#pragma once

#include <vector>

#include "ui/list.h"
#include "ui/static_elements.h"

// The type names of one family: the frame, its bitmap pieces, its centre bitmap, its contents.
struct UIMultiImageTypes {
  const char* frame;
  const char* bitmap;
  const char* center;
  const char* contents;
};
extern const UIMultiImageTypes kUIMultiImageTypes;

// The four offsets of a centre bitmap or contents box from the frame's edges.
struct UIMultiImageOffsets {
  float top, left, bottom, right;
  // "topOffset", "leftOffset", "bottomOffset", "rightOffset" (unqualified); false for others.
  bool Read(const char* name, const char16_t* value);
};

class UIMultiImageBitmap : public UIStaticBitmap {
 public:
  static constexpr int kFlesh = 0;
  static constexpr int kBone = 1;

  explicit UIMultiImageBitmap(const UIMultiImageTypes& types = kUIMultiImageTypes) : mTypes(&types) {}
  const char* GetTypeName() const override { return mTypes->bitmap; }
  // "amount" for a flesh piece (negative values become 0).
  bool ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value) override;

  // Flesh stretches its picture over the piece ("fullsize"), bone keeps its size; both snap to
  // whole screen units.
  void SetKind(int kind);
  int GetKind() const { return mKind; }
  float GetAmount() const { return mAmount; }
  void SetAmount(float amount) { mAmount = amount < 0.0f ? 0.0f : amount; }

 private:
  const UIMultiImageTypes* mTypes;
  int mKind = -1;
  float mAmount = 100.0f;
};

class UIMultiImageCenterBitmap : public UIStaticBitmap {
 public:
  // Offsets below this were not given by the layout.
  static constexpr float kUnset = -1.0e12f;
  static bool IsGiven(float offset) { return offset >= -1.0e11f; }

  explicit UIMultiImageCenterBitmap(const UIMultiImageTypes& types = kUIMultiImageTypes) : mTypes(&types) {}
  const char* GetTypeName() const override { return mTypes->center; }
  bool ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value) override;

  UIMultiImageOffsets offsets{kUnset, kUnset, kUnset, kUnset};

 private:
  const UIMultiImageTypes* mTypes;
};

class UIMultiImageContents : public UIBox {
 public:
  explicit UIMultiImageContents(const UIMultiImageTypes& types = kUIMultiImageTypes) : mTypes(&types) {}
  const char* GetTypeName() const override { return mTypes->contents; }
  bool ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value) override;

  UIMultiImageOffsets offsets{0.0f, 0.0f, 0.0f, 0.0f};

 private:
  const UIMultiImageTypes* mTypes;
};

class UIMultiImage : public UIContainer {
 public:
  enum Run { kTopRow, kBottomRow, kLeftColumn, kRightColumn, kRunCount };

  explicit UIMultiImage(const UIMultiImageTypes& types = kUIMultiImageTypes) : mTypes(&types) {}
  const char* GetTypeName() const override { return mTypes->frame; }
  const UIMultiImageTypes& GetTypes() const { return *mTypes; }

  // "width" and "height": the requested size (the element's own size stays as the layout set it).
  bool ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value) override;
  // A sub-tag inside exactly one run name ("topRow", "bottomRow", "leftColumn", "rightColumn").
  bool IsValidNode(const UILoadContext& context) override;
  // "background", "contents", and "flesh"/"bone" inside a run; other tags as in any container.
  bool ProcessSubElement(UILoadContext& context, const BLXmlElement* child) override;
  // The centre bitmap's unset offsets from the first and last pieces, then the layout at the
  // requested size when both are positive.
  bool SetDefaults() override;

  // Lays the pieces out for a frame of at least `width` × `height`.
  void Layout(float width, float height);
  // Lays out so that the contents area is `width` × `height`.
  void SetContentsSize(float width, float height);
  float GetContentsWidth() const;
  float GetContentsHeight() const;
  float GetFrameWidth() const { return mWidth; }
  float GetFrameHeight() const { return mHeight; }
  // The smallest frame the bones allow.
  float GetSmallestWidth() const;
  float GetSmallestHeight() const;

  // The pieces of a run still among the children, in layout order.
  std::vector<UIMultiImageBitmap*> GetRun(Run run) const;
  // Null when none was loaded or it was deleted meanwhile.
  UIMultiImageCenterBitmap* GetCenter() const;
  UIMultiImageContents* GetContents() const;

 private:
  bool AddPiece(Run run, int kind, const BLXmlElement* tag);
  void LayoutRun(Run run, float start, float length);
  // The first or last piece of a run (null for an empty run).
  UIMultiImageBitmap* RunEnd(Run run, bool last) const;

  const UIMultiImageTypes* mTypes;
  std::vector<UIMultiImageBitmap*> mRuns[kRunCount];
  UIMultiImageCenterBitmap* mCenter = nullptr;
  UIMultiImageContents* mContents = nullptr;
  float mWidth = -1.0f, mHeight = -1.0f;
};
