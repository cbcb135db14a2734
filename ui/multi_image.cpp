/*
 * Turns layout tags into the pieces of a stretching frame and computes where each piece goes.
 * ProcessSubElement creates the pieces as children and records them in mRuns, mCenter and
 * mContents. SetDefaults then fills the centre's missing offsets from two corner pieces and does
 * the first Layout if a size was requested. Layout raises the size to what the bones need, stores
 * it in mWidth and mHeight, and passes each run to LayoutRun before it places the centre and the
 * contents. Later reads go through GetRun, GetCenter and GetContents, because the recorded
 * pointers can outlive the children.
 */
#include "ui/multi_image.h"

#include <strings.h>

#include <algorithm>

#include "baselib/xml.h"
#include "ui/manager.h"
#include "ui/values.h"

const UIMultiImageTypes kUIMultiImageTypes{"UIMultiImage", "UIMultiImageBitmap", "UIMultiImageCenterBitmap",
                                           "UIMultiImageContents"};

namespace {

// The run a qualifier names; -1 for other words.
int UIMultiImageRunFromName(const char* name) {
  // The index found is returned as the Run value, so the order must match the enum: "leftColumn"
  // is at 2, which is kLeftColumn.
  static const char* const kNames[UIMultiImage::kRunCount] = {"topRow", "bottomRow", "leftColumn", "rightColumn"};
  for (int run = 0; run < UIMultiImage::kRunCount; ++run)
    if (strcasecmp(name, kNames[run]) == 0) return run;
  return -1;
}

bool UIMultiImageIsRow(int run) { return run == UIMultiImage::kTopRow || run == UIMultiImage::kBottomRow; }

float UIMultiImagePieceLength(const UIElement& piece, bool row) { return row ? piece.GetWidth() : piece.GetHeight(); }

// The bones of a run measured across `width` or height: summed, or the largest.
float UIMultiImageBones(const std::vector<UIMultiImageBitmap*>& pieces, bool width, bool sum) {
  // An empty run, or one of flesh alone, gives 0. Bones 10, 20 and 10 wide give 40 when summed and
  // 20 as the largest.
  float result = 0.0f;
  for (const UIMultiImageBitmap* piece : pieces) {
    if (piece->GetKind() != UIMultiImageBitmap::kBone) continue;
    const float size = width ? piece->GetWidth() : piece->GetHeight();
    result = sum ? result + size : std::max(result, size);
  }
  return result;
}

// 0 for an empty run's missing end.
float UIMultiImageEndHeight(const UIMultiImageBitmap* piece) { return piece != nullptr ? piece->GetHeight() : 0.0f; }

}  // namespace

bool UIMultiImageOffsets::Read(const char* name, const char16_t* value) {
  float* target = nullptr;
  if (strcasecmp(name, "topOffset") == 0) target = &top;
  else if (strcasecmp(name, "leftOffset") == 0) target = &left;
  else if (strcasecmp(name, "bottomOffset") == 0) target = &bottom;
  else if (strcasecmp(name, "rightOffset") == 0) target = &right;
  // False lets the caller hand the attribute on to its base class.
  if (target == nullptr) return false;
  *target = UIParseFloat(value);
  return true;
}

// ---------------------------------------------------------------------------------------------
// The pieces

bool UIMultiImageBitmap::ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value) {
  // Needs SetKind to have run: until then mKind is -1 and "amount" goes to the base class, as it
  // does for a bone.
  if (context.IsEmpty() && mKind == kFlesh && strcasecmp(name, "amount") == 0) {
    SetAmount(UIParseFloat(value));
    return true;
  }
  return UIStaticBitmap::ProcessAttribute(context, name, value);
}

void UIMultiImageBitmap::SetKind(int kind) {
  mKind = kind;
  // These calls name the base class directly, so they bypass this class's own attribute handling.
  const UILoadContext own;
  UIStaticBitmap::ProcessAttribute(own, "fullsize", kind == kFlesh ? u"true" : u"false");
  UIStaticBitmap::ProcessAttribute(own, "roundScreenCoordinates", u"true");
}

bool UIMultiImageCenterBitmap::ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value) {
  if (context.IsEmpty() && offsets.Read(name, value)) return true;
  return UIStaticBitmap::ProcessAttribute(context, name, value);
}

bool UIMultiImageContents::ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value) {
  if (context.IsEmpty() && offsets.Read(name, value)) return true;
  return UIBox::ProcessAttribute(context, name, value);
}

// ---------------------------------------------------------------------------------------------
// The frame: loading

bool UIMultiImage::ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value) {
  if (context.IsEmpty()) {
    // Only recorded here. The smallest size depends on bones that may not be loaded yet, so
    // SetDefaults does the layout.
    if (strcasecmp(name, "width") == 0) {
      mWidth = UIParseFloat(value);
      return true;
    }
    if (strcasecmp(name, "height") == 0) {
      mHeight = UIParseFloat(value);
      return true;
    }
  }
  return UIContainer::ProcessAttribute(context, name, value);
}

bool UIMultiImage::IsValidNode(const UILoadContext& context) {
  if (context.Depth() == 1 && UIMultiImageRunFromName(context.Tag(0)) >= 0) return true;
  return UIContainer::IsValidNode(context);
}

bool UIMultiImage::AddPiece(Run run, int kind, const BLXmlElement* tag) {
  UIManager* manager = UIManager::Get();
  UIElement* element = manager != nullptr ? manager->CreateElement(mTypes->bitmap) : nullptr;
  // An element of another class gives null here and is deleted at once, since it has no parent
  // yet.
  auto* piece = dynamic_cast<UIMultiImageBitmap*>(element);
  if (piece == nullptr) {
    if (element != nullptr) UIDeleteElement(element);
    return false;
  }
  // The kind first: "amount" is read for flesh only.
  piece->SetKind(kind);
  AddChildBack(piece);
  if (!UILoadFromTag(*piece, tag)) {
    UIDeleteElement(piece);
    return false;
  }
  // Recorded only after its tag was read, so a failed piece never enters the run. The order of the
  // tags becomes the order along the row or column.
  mRuns[run].push_back(piece);
  return true;
}

bool UIMultiImage::ProcessSubElement(UILoadContext& context, const BLXmlElement* child) {
  const BLString tag = BLWString(child->GetValueText()).ToNarrow();
  if (context.Depth() == 1) {
    const int run = UIMultiImageRunFromName(context.Tag(0));
    if (run >= 0) {
      if (strcasecmp(tag.GetText(), "flesh") == 0) return AddPiece(static_cast<Run>(run), UIMultiImageBitmap::kFlesh, child);
      if (strcasecmp(tag.GetText(), "bone") == 0) return AddPiece(static_cast<Run>(run), UIMultiImageBitmap::kBone, child);
    }
  }
  // Below this point the tag stands directly in the frame, so a "background" or "contents" inside
  // a qualifier is not taken for the frame's own.
  if (!context.IsEmpty()) return UIContainer::ProcessSubElement(context, child);
  if (strcasecmp(tag.GetText(), "background") == 0) {
    mCenter = dynamic_cast<UIMultiImageCenterBitmap*>(UIAddChildFromTag(*this, mTypes->center, child, false));
    return mCenter != nullptr;
  }
  if (strcasecmp(tag.GetText(), "contents") == 0) {
    mContents = dynamic_cast<UIMultiImageContents*>(UIAddChildFromTag(*this, mTypes->contents, child, false));
    // The contents lie over every piece.
    if (mContents != nullptr) BringChildToFront(mContents);
    return mContents != nullptr;
  }
  return UIContainer::ProcessSubElement(context, child);
}

bool UIMultiImage::SetDefaults() {
  if (!UIElement::SetDefaults()) return false;
  if (UIMultiImageCenterBitmap* center = GetCenter()) {
    UIMultiImageOffsets& o = center->offsets;
    // These two pieces stand for the top left and bottom right corners, and between them they
    // supply all four offsets.
    const UIMultiImageBitmap* first = RunEnd(kTopRow, false);
    const UIMultiImageBitmap* last = RunEnd(kBottomRow, true);
    // Flesh gives no side offset, as its width changes with the frame. The top and bottom offsets
    // accept the height of either kind.
    auto boneWidth = [](const UIMultiImageBitmap* piece) {
      return piece != nullptr && piece->GetKind() == UIMultiImageBitmap::kBone ? piece->GetWidth() : 0.0f;
    };
    // With a bone 16 wide and 12 high first in the top row, an unset top becomes 12 and an unset
    // left 16. An offset given as 0 counts as given and stays 0.
    if (!UIMultiImageCenterBitmap::IsGiven(o.top)) o.top = UIMultiImageEndHeight(first);
    if (!UIMultiImageCenterBitmap::IsGiven(o.left)) o.left = boneWidth(first);
    if (!UIMultiImageCenterBitmap::IsGiven(o.bottom)) o.bottom = UIMultiImageEndHeight(last);
    if (!UIMultiImageCenterBitmap::IsGiven(o.right)) o.right = boneWidth(last);
  }
  // Both sizes start at -1, so a frame missing either one is not laid out until Layout or
  // SetContentsSize is called.
  if (mWidth > 0.0f && mHeight > 0.0f) Layout(mWidth, mHeight);
  return true;
}

// ---------------------------------------------------------------------------------------------
// The frame: layout

std::vector<UIMultiImageBitmap*> UIMultiImage::GetRun(Run run) const {
  // mRuns is never pruned, so each call filters it against the present children. The result is a
  // copy in the same order.
  std::vector<UIMultiImageBitmap*> pieces;
  for (UIMultiImageBitmap* piece : mRuns[run])
    if (UIIsChildOf(*this, piece)) pieces.push_back(piece);
  return pieces;
}

UIMultiImageCenterBitmap* UIMultiImage::GetCenter() const { return UIIsChildOf(*this, mCenter) ? mCenter : nullptr; }

UIMultiImageContents* UIMultiImage::GetContents() const {
  return UIIsChildOf(*this, mContents) ? mContents : nullptr;
}

UIMultiImageBitmap* UIMultiImage::RunEnd(Run run, bool last) const {
  const std::vector<UIMultiImageBitmap*> pieces = GetRun(run);
  if (pieces.empty()) return nullptr;
  return last ? pieces.back() : pieces.front();
}

float UIMultiImage::GetSmallestWidth() const {
  // Pieces of a row stand side by side, so their widths add up. Pieces of a column are stacked, so
  // only the widest counts.
  auto bones = [this](Run run, bool sum) { return UIMultiImageBones(GetRun(run), true, sum); };
  return std::max({bones(kTopRow, true), bones(kBottomRow, true), bones(kLeftColumn, false),
                   bones(kRightColumn, false)});
}

float UIMultiImage::GetSmallestHeight() const {
  auto bones = [this](Run run, bool sum) { return UIMultiImageBones(GetRun(run), false, sum); };
  // A column stands between two corner pieces, whose heights count even if they are flesh. Column
  // bones of 20 in all with corners 12 and 8 high need a frame height of 40.
  const float left = bones(kLeftColumn, true) + UIMultiImageEndHeight(RunEnd(kTopRow, false)) +
                     UIMultiImageEndHeight(RunEnd(kBottomRow, false));
  const float right = bones(kRightColumn, true) + UIMultiImageEndHeight(RunEnd(kTopRow, true)) +
                      UIMultiImageEndHeight(RunEnd(kBottomRow, true));
  return std::max({bones(kTopRow, false), bones(kBottomRow, false), left, right});
}

void UIMultiImage::LayoutRun(Run run, float start, float length) {
  const bool row = UIMultiImageIsRow(run);
  const std::vector<UIMultiImageBitmap*> pieces = GetRun(run);
  // The first pass adds up the bone lengths and the flesh amounts, because the second needs both
  // totals before it can size any flesh.
  float fixed = 0.0f, total = 0.0f;
  for (const UIMultiImageBitmap* piece : pieces) {
    if (piece->GetKind() == UIMultiImageBitmap::kBone) fixed += UIMultiImagePieceLength(*piece, row);
    else if (piece->GetAmount() > 0.0f) total += piece->GetAmount();
  }
  const float free = std::max(0.0f, length - fixed);
  float position = start;
  for (UIMultiImageBitmap* piece : pieces) {
    if (piece->GetKind() == UIMultiImageBitmap::kFlesh && piece->GetAmount() > 0.0f) {
      // Flesh shares the free length in proportion to its amount. A run of 200 with 40 of bones
      // leaves 160, so amounts of 100 and 300 get 40 and 120. The total cannot be 0 here, as it
      // includes this piece's positive amount.
      const float size = piece->GetAmount() * free / total;
      if (row) piece->SetWidth(size);
      else piece->SetHeight(size);
    }
    float cross = 0.0f;
    // Aligns each piece with the far edge by its own size: in a frame 100 high, a piece 12 high
    // goes to 88.
    if (run == kBottomRow) cross = mHeight - piece->GetHeight();
    if (run == kRightColumn) cross = mWidth - piece->GetWidth();
    if (row) piece->SetPosition(position, cross);
    else piece->SetPosition(cross, position);
    // Read after the resize above, so the next piece starts where this one now ends.
    position += UIMultiImagePieceLength(*piece, row);
  }
}

void UIMultiImage::Layout(float width, float height) {
  // Both sizes must be stored before the runs are laid out, since LayoutRun aligns the bottom row
  // and right column by them.
  mWidth = std::max(width, GetSmallestWidth());
  mHeight = std::max(height, GetSmallestHeight());
  // The element covers the frame, for drawing and hits alike.
  SetSize(mWidth, mHeight);
  LayoutRun(kTopRow, 0.0f, mWidth);
  LayoutRun(kBottomRow, 0.0f, mWidth);
  // The left column fills the gap between the first pieces of the two rows. In a frame 100 high
  // with corners 12 and 8 high, it starts at 12 and is 80 long.
  const float leftTop = UIMultiImageEndHeight(RunEnd(kTopRow, false));
  LayoutRun(kLeftColumn, leftTop, mHeight - leftTop - UIMultiImageEndHeight(RunEnd(kBottomRow, false)));
  const float rightTop = UIMultiImageEndHeight(RunEnd(kTopRow, true));
  LayoutRun(kRightColumn, rightTop, mHeight - rightTop - UIMultiImageEndHeight(RunEnd(kBottomRow, true)));
  auto place = [this](UIElement* element, const UIMultiImageOffsets& o) {
    if (element == nullptr) return;
    element->SetPosition(o.left, o.top);
    // In a frame 200 wide, side offsets of 16 and 10 leave a width of 174.
    element->SetSize(mWidth - o.left - o.right, mHeight - o.top - o.bottom);
  };
  if (UIMultiImageCenterBitmap* center = GetCenter()) place(center, center->offsets);
  if (UIMultiImageContents* contents = GetContents()) place(contents, contents->offsets);
}

void UIMultiImage::SetContentsSize(float width, float height) {
  const UIMultiImageContents* contents = GetContents();
  const UIMultiImageOffsets o = contents != nullptr ? contents->offsets : UIMultiImageOffsets{0.0f, 0.0f, 0.0f, 0.0f};
  // The reverse of GetContentsWidth and GetContentsHeight: contents 100 wide with side offsets 10
  // and 6 ask for a frame of 116. If the bones need more, Layout enlarges the frame and the
  // contents area comes out larger than requested.
  Layout(o.left + width + o.right, o.top + height + o.bottom);
}

float UIMultiImage::GetContentsWidth() const {
  const UIMultiImageContents* contents = GetContents();
  // Without a contents box the whole frame counts as the contents area, matching the zero offsets
  // in SetContentsSize.
  return contents != nullptr ? mWidth - contents->offsets.left - contents->offsets.right : mWidth;
}

float UIMultiImage::GetContentsHeight() const {
  const UIMultiImageContents* contents = GetContents();
  return contents != nullptr ? mHeight - contents->offsets.top - contents->offsets.bottom : mHeight;
}
