// The reader of GUI layout files: elements read their attributes in document order, then their
// sub-elements; containers create their children by type name; defines, "call", style sheets,
// "if" blocks, and the dialog and page roots with their versions.
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "baselib/console.h"
#include "baselib/factory.h"
#include "baselib/xml.h"
#include "ui/define.h"
#include "ui/manager.h"
#include "ui/values.h"

namespace {

// The element's tag as narrow text.
BLString UILayoutTag(const BLXmlElement* element) { return BLWString(element->GetValueText()).ToNarrow(); }

bool UILayoutTagIs(const BLXmlElement* element, const char* tag) {
  return strcasecmp(UILayoutTag(element).GetText(), tag) == 0;
}

// A layout document: IF elements are the layout's own "if" blocks, not the XML reader's
// platform blocks, so their content reaches the loader.
bool UILayoutLoadDocument(BLXmlDocument& document, const char* fileName) {
  // Has to be set before LoadFile, which is when the reader would act on the blocks.
  document.SetPlatformBlocks(false);
  return fileName != nullptr && document.LoadFile(fileName) && !document.HasError();
}

// The object the registry makes for a type name (null when none is registered); an object of
// another family is returned in `foreign` for the caller to refuse.
UIBase* UILayoutCreate(const char* typeName, BLNamedObject*& foreign) {
  foreign = nullptr;
  BLNamedObject* object = BLFactoryRegistry::GetInstance()->Create(typeName);
  if (object == nullptr) return nullptr;
  auto* base = dynamic_cast<UIBase*>(object);
  if (base == nullptr) foreign = object;
  return base;
}

// The "version" of a dialog or page root: required before anything else is read.
bool UILayoutRequireVersion(UIBase& window, const BLXmlElement* element) {
  // Checks presence alone; the value is judged later by UILayoutWindowVersion. The object has no
  // id yet at this point, so the message takes it straight from the tag.
  if (element->Attribute("version") != nullptr) return true;
  const char16_t* id = element->Attribute("id");
  BLConsolePrintf("?%s '%s': Version undefined", window.GetTypeNameOrClass(),
                  BLWString(id != nullptr ? id : u"").ToNarrow().GetText());
  return false;
}

// "version" at depth 0 of a dialog or page: 1, else "?%s '%s': Invalid version %d". `handled`
// is false for every other attribute.
bool UILayoutWindowVersion(UIBase& window, const UILoadContext& context, const char* name, const char16_t* value,
                           bool& handled) {
  handled = context.IsEmpty() && strcasecmp(name, "version") == 0;
  if (!handled) return true;
  const int version = UIParseInt(value);
  if (version == 1) return true;
  BLConsolePrintf("?%s '%s': Invalid version %d", window.GetTypeNameOrClass(), window.GetId().GetText(), version);
  return false;
}

// Dialogs and pages: the document, its root tag, then Load on the window. A failed load leaves
// the window empty.
bool UILayoutLoadWindow(UIWindow& window, const char* fileName, const char* rootTag, const char* className) {
  window.Clear();
  // The messages below print the name with %s, which must not get a null pointer.
  const char* file = fileName != nullptr ? fileName : "";
  BLXmlDocument document;
  if (!UILayoutLoadDocument(document, file)) {
    BLConsolePrintf("?%s: Could not load '%s'", className, file);
    return false;
  }
  const BLXmlElement* root = document.FirstChildElement();
  // A page says so when the root is missing; a dialog reports it as a wrong root.
  if (root == nullptr && strcmp(rootTag, "page") == 0) {
    BLConsolePrintf("?%s(%s): missing child element", className, file);
    return false;
  }
  if (root == nullptr || !UILayoutTagIs(root, rootTag)) {
    BLConsolePrintf("?%s(%s): First XML element is not '%s'", className, file, rootTag);
    return false;
  }
  // The document is local to this call, so nothing created by Load may keep a pointer to one of
  // its elements.
  if (window.Load(root)) return true;
  window.Clear();
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Every object: attributes, sub-tags and the reading order

bool UIBase::Load(const BLXmlElement* element) {
  // The order matters: SetDefaults needs the attributes read, and PostLoad sees the defaults
  // applied. A container's children run their whole Load inside LoadFromXml, so they are finished
  // before the container's own SetDefaults fills in its size.
  return element != nullptr && LoadFromXml(element) && SetDefaults() && PostLoad();
}

bool UIBase::LoadFromXml(const BLXmlElement* element) {
  if (AsStyleSheet() == nullptr) {
    const char16_t* id = element->Attribute("id");
    if (id == nullptr) {
      // An information line, without a level character.
      BLConsolePrintf("%s: missing id", GetTypeNameOrClass());
      return false;
    }
    // Set ahead of the other attributes so that messages logged while reading can name the object.
    SetId(BLWString(id).ToNarrow());
  }
  UILoadContext context;
  return ProcessElement(context, element);
}

bool UIBase::ProcessElement(UILoadContext& context, const BLXmlElement* element) {
  // Attributes go first because children look at this object while they load, for instance at its
  // position and size in HasScreenParent.
  return ProcessAttributes(context, element) && ProcessSubElements(context, element);
}

bool UIBase::ProcessAttributes(UILoadContext& context, const BLXmlElement* element) {
  for (const BLXmlAttribute* attribute = element->FirstAttribute(); attribute != nullptr;
       attribute = attribute->Next()) {
    const BLString name = BLWString(attribute->Name()).ToNarrow();
    if (!ProcessAttribute(context, name.GetText(), attribute->Value())) return false;
  }
  return true;
}

bool UIBase::ProcessSubElements(UILoadContext& context, const BLXmlElement* element) {
  for (const BLXmlElement* child = element->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement())
    if (!ProcessSubElement(context, child)) return false;
  return true;
}

bool UIBase::ProcessSubElement(UILoadContext& context, const BLXmlElement* child) {
  context.Push(UILayoutTag(child).GetText());
  // The result is kept rather than returned at once, so that Pop also runs after a failure and the
  // context matches the nesting again.
  const bool ok = IsValidNode(context) && ProcessElement(context, child);
  context.Pop();
  return ok;
}

bool UIBase::IsValidNode(const UILoadContext& context) {
  BLConsolePrintf("?Invalid node '%s' in %s '%s'", context.Innermost(), GetTypeNameOrClass(), GetId().GetText());
  if (context.Depth() > 1) context.Log(1);
  return false;
}

bool UIBase::ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value) {
  if (context.IsEmpty() && strcasecmp(name, "id") == 0) {
    mId = BLWString(value).ToNarrow();
    return true;
  }
  // Works at any depth: the pairs are read in the caller's context, so a call inside a sub-tag
  // sets that sub-tag's attributes.
  if (strcasecmp(name, "call") == 0) {
    // Each part between ';' names a define; its pairs are read as this object's attributes.
    const std::string list = BLWString(value != nullptr ? value : u"").ToNarrow().GetText();
    // For "a;b" the parts are "a" (start 0, end 1) and "b" (start 2, end 3), then start 4 ends the
    // loop. With no further ';' find gives npos, which min cuts to the length; empty parts are
    // skipped.
    for (std::size_t start = 0; start <= list.size();) {
      const std::size_t end = std::min(list.find(';', start), list.size());
      const std::string part = list.substr(start, end - start);
      start = end + 1;
      if (part.empty()) continue;
      UIDefine* define = FindDefine(part.c_str(), true);
      if (define == nullptr) {
        BLConsolePrintf("?Unknown define '%s' called in %s '%s'", part.c_str(), GetTypeNameOrClass(), mId.GetText());
        return false;
      }
      if (!define->BeginCall()) return false;
      BLWString pairName, pairValue;
      for (int i = 0; define->GetAttribute(i, pairName, pairValue); ++i) {
        // The virtual call treats a pair as if it stood in the tag at the place of "call", so an
        // attribute written after it overrides the define's. Pairs read before a failure stay
        // applied.
        if (!ProcessAttribute(context, pairName.ToNarrow().GetText(), pairValue.GetText())) {
          // Without this the define would stay marked as in use, and the next call of it would be
          // reported as recursive.
          define->EndCall();
          return false;
        }
      }
      define->EndCall();
    }
    return true;
  }
  BLConsolePrintf("?Unknown attribute '%s' in %s '%s'", name, GetTypeNameOrClass(), mId.GetText());
  if (!context.IsEmpty()) context.Log(0);
  return false;
}

// ---------------------------------------------------------------------------------------------
// Containers: children by type name

UIStyleSheet* UIContainer::FindStyleSheet(const BLString& file) {
  // Looks at the direct children of this container, then of each container further up. Sheets held
  // by sibling containers are not found.
  for (UIElement* scope = this; scope != nullptr; scope = scope->GetParent()) {
    UIContainer* container = scope->AsContainer();
    if (container == nullptr) continue;
    for (int i = 0; i < container->GetChildCount(); ++i)
      if (UIStyleSheet* sheet = container->GetChild(i)->AsStyleSheet();
          sheet != nullptr && strcasecmp(sheet->GetFile().GetText(), file.GetText()) == 0)
        return sheet;
  }
  return nullptr;
}

bool UIContainer::ProcessSubElement(UILoadContext& context, const BLXmlElement* child) {
  // Children are created directly under the container; inside one of its sub-tags, tags are read
  // as nested attribute context instead.
  if (!context.IsEmpty()) return UIElement::ProcessSubElement(context, child);
  const BLString tag = UILayoutTag(child);
  if (strcasecmp(tag.GetText(), "if") == 0) {
    const char16_t* platform = child->Attribute("platform");
    if (platform == nullptr) {
      BLConsolePrintf("?%s '%s': Missing attribute 'platform' in tag 'if'", GetTypeNameOrClass(), GetId().GetText());
      return false;
    }
    const BLString word = BLWString(platform).ToNarrow();
    // The content is read as if it stood directly in the container, with nothing pushed on the
    // context. An "xbox" block is skipped silently and another word with a message, and loading
    // goes on in both cases.
    if (strcasecmp(word.GetText(), "win") == 0) return ProcessSubElements(context, child);
    if (strcasecmp(word.GetText(), "xbox") != 0)
      BLConsolePrintf("?%s '%s': Invalid platform '%s' in tag 'if'", GetTypeNameOrClass(), GetId().GetText(),
                      word.GetText());
    return true;
  }

  const BLString typeName = BLString("UI") + tag;
  BLNamedObject* foreign = nullptr;
  UIBase* created = UILayoutCreate(typeName.GetText(), foreign);
  // No registered type has this name, so the tag may be a sub-tag, which IsValidNode decides. A
  // registered type therefore wins over a sub-tag of the same name.
  if (created == nullptr && foreign == nullptr) return UIElement::ProcessSubElement(context, child);

  // A define that fails to load is dropped, and true is still returned so that the rest of the
  // layout is read.
  if (UIDefine* define = created != nullptr ? created->AsDefine() : nullptr) {
    if (define->Load(child))
      AddDefine(define);
    else
      UIDeleteElement(define);
    return true;
  }
  // Has to be tested before AsElement, because a style sheet is a container and so an element too.
  if (UIStyleSheet* sheet = created != nullptr ? created->AsStyleSheet() : nullptr) {
    // The sheet points at this container but is not yet among its children, so both early exits
    // take the pointer back before deleting it.
    sheet->SetParent(this);
    const char16_t* file = child->Attribute("file");
    if (file == nullptr) {
      BLConsolePrintf("?UIStyleSheet: Missing attribute 'file'");
      sheet->SetParent(nullptr);
      UIDeleteElement(sheet);
      return true;
    }
    sheet->SetFile(BLWString(file).ToNarrow());
    if (FindStyleSheet(sheet->GetFile()) != nullptr) {
      sheet->SetParent(nullptr);
      UIDeleteElement(sheet);
      return true;
    }
    // Added before Load so that FindStyleSheet can already see it: a sheet that names its own
    // file, directly or through another sheet, finds itself and the inner copy is dropped instead
    // of loading without end.
    AddChildBack(sheet);
    if (!sheet->Load(child)) UIDeleteElement(sheet);
    return true;
  }
  if (UIElement* element = created != nullptr ? created->AsElement() : nullptr) {
    // The parent link has to exist during Load, since x and y, "call" and AdjustToParent all use
    // it. An element that fails is deleted alone and its siblings are still read.
    AddChildBack(element);
    if (!element->Load(child)) UIDeleteElement(element);
    return true;
  }
  BLConsolePrintf("?%s '%s': Subelement %s not allowed", GetTypeNameOrClass(), GetId().GetText(), typeName.GetText());
  // A foreign object is no UIBase, so it cannot go through UIDeleteElement and is deleted
  // directly.
  if (created != nullptr)
    UIDeleteElement(created);
  else
    delete foreign;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Defines

bool UIDefine::ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value) {
  if (!context.IsEmpty() || strcasecmp(name, "id") == 0) return UIBase::ProcessAttribute(context, name, value);
  // Pairs are stored unchecked, in order and with duplicates; a wrong name shows up when an object
  // calls the define. A "call" is stored too, not carried out, which is how one define can use
  // another.
  mPairs.emplace_back(BLWString(name), BLWString(value != nullptr ? value : u""));
  return true;
}

void UIDefine::Clear() {
  mPairs.clear();
  UIBase::Clear();
}

bool UIDefine::BeginCall() {
  // One flag is enough: a define may be called many times in a row, but not again before EndCall.
  // Define "a" holding call="a", or two defines calling each other, stops here.
  if (mInCall) {
    BLConsolePrintf("?Recursive %s '%s' detected", "UIDefine", GetId().GetText());
    return false;
  }
  mInCall = true;
  return true;
}

bool UIDefine::GetAttribute(int index, BLWString& name, BLWString& value) const {
  // False past the last pair is what ends the caller's loop. The negative check has to come before
  // the cast to an unsigned index.
  if (index < 0 || index >= GetAttributeCount()) return false;
  name = mPairs[static_cast<std::size_t>(index)].first;
  value = mPairs[static_cast<std::size_t>(index)].second;
  return true;
}

const BLWString* UIDefine::FindAttribute(const char* name) const {
  // The first of several equal names is returned, whereas a call applies them in order and the
  // last one takes effect. The pointer holds until pairs are added or cleared.
  for (const auto& pair : mPairs)
    if (strcasecmp(pair.first.ToNarrow().GetText(), name) == 0) return &pair.second;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Style sheets

bool UIStyleSheet::LoadFromXml(const BLXmlElement* /*element*/) {
  // The tag in the outer layout is ignored and the content comes from the sheet's own file, so
  // SetFile has to be called before Load. The id is made from the file name, as a sheet needs none
  // in the layout.
  SetId(BLString::FromFormat("<stylesheet '%s'>", mFile.GetText()));
  BLXmlDocument document;
  if (!UILayoutLoadDocument(document, mFile.GetText())) {
    BLConsolePrintf("?UIStyleSheet: Could not load '%s'", mFile.GetText());
    return false;
  }
  const BLXmlElement* root = document.FirstChildElement();
  if (root == nullptr || !UILayoutTagIs(root, "stylesheet")) {
    BLConsolePrintf("?UIStyleSheet(%s): First XML element is not 'stylesheet'", mFile.GetText());
    return false;
  }
  UILoadContext context;
  return ProcessElement(context, root);
}

bool UIStyleSheet::ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value) {
  if (context.IsEmpty() && strcasecmp(name, "version") == 0) {
    const int version = UIParseInt(value);
    if (version != 1) {
      BLConsolePrintf("?UIStyleSheet(%s): Wrong version '%s', expected %d", mFile.GetText(),
                      BLWString(value).ToNarrow().GetText(), 1);
      return false;
    }
    mVersion = version;
    return true;
  }
  return UIContainer::ProcessAttribute(context, name, value);
}

bool UIStyleSheet::SetDefaults() {
  // An absent attribute cannot be noticed while reading, so it is caught here, after the sheet's
  // content is read; UIContainer then deletes the sheet.
  if (mVersion < 0) {
    BLConsolePrintf("?UIStyleSheet(%s): No version defined", mFile.GetText());
    return false;
  }
  return UIContainer::SetDefaults();
}

// ---------------------------------------------------------------------------------------------
// Dialogs and pages

bool UIDialog::LoadFromFile(const char* fileName) { return UILayoutLoadWindow(*this, fileName, "dialog", "UIDialog"); }

bool UIDialog::LoadFromXml(const BLXmlElement* element) {
  // Tested first so that a dialog without a version fails before an attribute is applied or a
  // child created.
  return UILayoutRequireVersion(*this, element) && UIWindow::LoadFromXml(element);
}

bool UIDialog::ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value) {
  bool handled = false;
  const bool ok = UILayoutWindowVersion(*this, context, name, value, handled);
  // The flag is needed because false alone could mean either a bad version or another attribute,
  // and the latter must still reach UIWindow.
  return handled ? ok : UIWindow::ProcessAttribute(context, name, value);
}

bool UIPage::LoadFromFile(const char* fileName) { return UILayoutLoadWindow(*this, fileName, "page", "UIPage"); }

bool UIPage::LoadFromXml(const BLXmlElement* element) {
  return UILayoutRequireVersion(*this, element) && UIWindow::LoadFromXml(element);
}

bool UIPage::ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value) {
  bool handled = false;
  const bool ok = UILayoutWindowVersion(*this, context, name, value, handled);
  return handled ? ok : UIWindow::ProcessAttribute(context, name, value);
}
