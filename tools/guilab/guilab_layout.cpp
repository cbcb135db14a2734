/*
 * Opens a layout file as a live window and prints the element tree that came out of it. Open reads
 * the file once for its root tag, which picks a page or a dialog, and the chosen window then loads
 * the same file itself through LoadLayout. Both window kinds come from one template that also logs
 * the events of their elements. GuilabDumpTree is independent of the viewer and walks the tree
 * below whatever element it is given, depth first.
 */
#include "tools/guilab/guilab_layout.h"

#include <cmath>
#include <cstdio>

#include "app/bitmap_manager.h"
#include "baselib/xml.h"
#include "tools/guilab/guilab_demo.h"
#include "ui/button.h"
#include "ui/container.h"
#include "ui/static_elements.h"
#include "ui/static_video.h"
#include "ui/text_edit.h"

namespace {

// A dialog or page built from one layout file each time it opens.
template <class Base>
class GuilabLayoutWindow final : public Base {
 public:
  explicit GuilabLayoutWindow(std::string file, std::FILE* log) : mFile(std::move(file)), mLog(log) {}
  // The call needs "this->" because LoadFromFile comes from the template parameter Base, where an
  // unqualified name would not be looked up.
  bool LoadLayout() override { return this->LoadFromFile(mFile.c_str()); }
  // --- text edit and cursors ---: the events of the window's elements, one line each.
  bool HandleEvent(const UIEvent& event) override {
    // Events are logged before Base handles them, so the text printed for an edit is the one it
    // holds on arrival. State changes are left out of the log but still reach Base.
    if (mLog != nullptr && event.sender != nullptr && event.code != kUIEventStateChanged) {
      std::fprintf(mLog, "event %d from '%s'", event.code, event.sender->GetId().GetText());
      if (UITextEdit* edit = event.sender->AsTextEdit())
        std::fprintf(mLog, " text '%s'", edit->GetText().ToNarrow().GetText());
      std::fprintf(mLog, "\n");
      std::fflush(mLog);
    }
    return Base::HandleEvent(event);
  }

 private:
  std::string mFile;
  std::FILE* mLog = nullptr;
};
using GuilabLayoutDialog = GuilabLayoutWindow<UIDialog>;
using GuilabLayoutPage = GuilabLayoutWindow<UIPage>;

// Numbers as the layout writes them: whole numbers without a fraction.
std::string GuilabNumber(float value) {
  char text[32];
  // The limit keeps the cast within the range of int. 12.0 becomes "12" and 12.5 becomes "12.50";
  // a whole number of ten million or more takes the other branch and keeps its two decimals.
  if (value == std::floor(value) && std::fabs(value) < 1e7f)
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
  else
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
  return text;
}

void GuilabDumpElement(UIElement* element, int depth, int order, std::string& out) {
  UITransform absolute;
  element->GetAbsoluteTransform(absolute);
  const UITransform& own = element->GetTransform();
  out.append(static_cast<std::size_t>(depth) * 2, ' ');
  out += element->GetTypeNameOrClass();
  out += " '" + std::string(element->GetId().GetText()) + "'";
  // The absolute anchor and offset do not include the element's own left and top, so these are
  // added: anchor 100, offset 20 and left 5 print x as 125.
  out += " rect " + GuilabNumber(absolute.mAnchorX + absolute.mOffsetX + own.mLeft) + " " +
         GuilabNumber(absolute.mAnchorY + absolute.mOffsetY + own.mTop) + " " + GuilabNumber(element->GetWidth()) + " " +
         GuilabNumber(element->GetHeight());
  out += " order " + std::to_string(order);
  if (element->IsSleeping()) out += " sleeping";
  if (auto* text = dynamic_cast<UIStaticText*>(element)) {
    std::string shown = text->GetText().ToNarrow().GetText();
    // Line breaks become '|' so that an element stays on one line of the dump.
    for (char& c : shown)
      if (c == '\n') c = '|';
    out += " text \"" + shown + "\"";
  }
  if (auto* bitmap = dynamic_cast<UIStaticBitmap*>(element)) {
    out += " image ";
    out += bitmap->GetBitmap() != nullptr ? bitmap->GetBitmap()->GetTextureName().ToNarrow().GetText() : "-";
  }
  out += "\n";
  if (auto* button = dynamic_cast<UIGeneralButton*>(element)) {
    // A button keeps separate children for each of its four states. They are printed two levels
    // deeper, below a "[state]" line one level deeper, with their order counted from 0 in each
    // state; a state without children prints nothing.
    for (int state = 0; state < 4; ++state) {
      UIContainer& children = button->GetRecord(state).children;
      if (children.GetChildCount() == 0) continue;
      out.append(static_cast<std::size_t>(depth + 1) * 2, ' ');
      out += std::string("[") + UIStateName(state) + "]\n";
      for (int i = 0; i < children.GetChildCount(); ++i) GuilabDumpElement(children.GetChild(i), depth + 2, i, out);
    }
  }
  // AsContainer gives null for an element that holds no children, which ends the recursion.
  if (UIContainer* container = element->AsContainer())
    for (int i = 0; i < container->GetChildCount(); ++i) GuilabDumpElement(container->GetChild(i), depth + 1, i, out);
}

// --- video/render view ---: starts every video element of the tree, as its screen would.
void GuilabPlayVideos(UIElement* element) {
  if (auto* video = dynamic_cast<UIStaticVideo*>(element)) video->Play();
  if (UIContainer* container = element->AsContainer())
    for (int i = 0; i < container->GetChildCount(); ++i) GuilabPlayVideos(container->GetChild(i));
}

}  // namespace

bool GuilabLayout::Open(const std::string& file, std::FILE* log) {
  BLXmlDocument document;
  document.SetPlatformBlocks(false);
  const BLXmlElement* root = document.LoadFile(file.c_str()) ? document.FirstChildElement() : nullptr;
  // A file that cannot be read gives an empty tag and so takes the dialog branch, as does every
  // tag except "page"; the failure is then reported by the parent check below.
  const std::string tag = root != nullptr ? BLWString(root->GetValueText()).ToNarrow().GetText() : "";
  UIWindow* window = nullptr;
  if (tag == "page") {
    auto* page = new GuilabLayoutPage(file, log);
    page->Open(nullptr);
    window = page;
  } else {
    auto* dialog = new GuilabLayoutDialog(file, log);
    if (!dialog->OpenDialog(nullptr)) dialog->Clear();
    window = dialog;
  }
  mWindow = window;
  // Stored before the check for failure, so that Destroy also disposes of a window whose layout
  // did not load.
  mWindows.push_back(window);
  // A missing parent is the sign of failure that pages and dialogs share, since the result of Open
  // on a page is not looked at.
  if (window->GetParent() == nullptr) {
    std::fprintf(stderr, "guilab: cannot load the layout %s\n", file.c_str());
    return false;
  }
  // The cast turns both a missing element and one of another type into null, so a layout without
  // the complete pair is left alone.
  auto* left = dynamic_cast<UIDualButton*>(window->FindElement("dual_left"));
  auto* right = dynamic_cast<UIDualButton*>(window->FindElement("dual_right"));
  if (left != nullptr && right != nullptr) left->SetPartner(right);
  if (UIElement* shortName = window->FindElement("edit_short"))
    if (UITextEdit* edit = shortName->AsTextEdit()) edit->SetExcludedCharacters(u"\"");
  GuilabPlayVideos(window);
  return true;
}

void GuilabLayout::Destroy() {
  GuilabDestroyWindows(mWindows);
  // mWindow only points at a window held in mWindows, so it must be cleared along with them.
  mWindow = nullptr;
}

std::string GuilabDumpTree(UIElement* root) {
  std::string out;
  if (root != nullptr) GuilabDumpElement(root, 0, 0, out);
  return out;
}
