// The prototype folder scan: registers every prototype file under "mod:Prototypes" by kind,
// folder and file name without reading it, and "genprototypes", which writes a prototype for
// every model that no prototype uses.
#include <algorithm>

#include "baselib/console.h"
#include "baselib/filesystem.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_manager.h"

namespace {

// The length test keeps Right from being asked for more characters than the text has. Nothing here
// folds case, so whether case matters is decided by BLWString's operator==.
bool EndsWithNoCase(const BLWString& text, const char16_t* suffix) {
  const BLWString tail(suffix);
  return text.GetLength() >= tail.GetLength() && text.Right(tail.GetLength()) == tail;
}

bool BeginsWithNoCase(const BLWString& text, const char16_t* prefix) {
  const BLWString head(prefix);
  return text.GetLength() >= head.GetLength() && text.Left(head.GetLength()) == head;
}

// Every entry of the listing "directory/pattern" (mounted prefixes included when asked).
template <class Visit>
void ListEntries(const BLWString& pattern, bool tryMounts, Visit visit) {
  // A null find skips the loop yet still goes to FindClose. The visitor gets the find object that
  // FindNext then advances, so it must copy whatever it wants to keep.
  FSFind* find = BLFileSystem::FindFirst(pattern.GetText(), tryMounts);
  for (bool more = find != nullptr; more; more = BLFileSystem::FindNext(find)) visit(*find);
  BLFileSystem::FindClose(find);
}

}  // namespace

namespace {

// Every file matching the pattern in each subfolder of the directory (one level), with the
// subfolder's name, the file's name and its full name.
template <class Visit>
void ForEachFileOfSubfolders(const BLWString& directory, const BLWString& pattern, Visit visit) {
  // The subfolder names are collected first, so the outer listing is closed before the file
  // listings start. Files lying directly in the directory are not visited.
  std::vector<BLWString> subfolders;
  PrototypeManager::ListSubfolders(directory, u"*", subfolders);
  for (const BLWString& subfolder : subfolders) {
    const BLWString folderPath = directory + u"/" + subfolder;
    std::vector<BLWString> files;
    PrototypeManager::ListFiles(folderPath, pattern, files);
    for (const BLWString& file : files) visit(subfolder, file, folderPath + u"/" + file);
  }
}

}  // namespace

void PrototypeManager::ListSubfolders(const BLWString& directory, const BLWString& pattern,
                                      std::vector<BLWString>& out) {
  ListEntries(directory + u"/" + pattern, true, [&](const FSFind& find) {
    const BLWString& name = find.GetName();
    // The empty test has to precede name[0]. The dot test drops "." and ".." along with other
    // names that start with a dot.
    if (!find.IsDirectory() || name.IsEmpty() || name[0] == u'.' || name == u"CVS") return;
    out.push_back(name);
  });
}

void PrototypeManager::ListFiles(const BLWString& directory, const BLWString& pattern, std::vector<BLWString>& out) {
  ListEntries(directory + u"/" + pattern, true, [&](const FSFind& find) {
    if (!find.IsDirectory()) out.push_back(find.GetName());
  });
}

// DestroyAll comes first, so pointers to prototypes from an earlier scan must not be used
// afterwards. The vehicle and open house directories are each walked by a part scan and by a scan
// for the whole objects, which file their entries under different kinds (4 and 3, 6 and 5).
bool PrototypeManager::ScanFolders() {
  DestroyAll();
  ScanKindFolder(0, u"mod:Prototypes/Objects");
  ScanKindFolder(1, u"mod:Prototypes/Persons");
  ScanKindFolder(2, u"mod:Prototypes/Houses");
  ScanVehicleParts(u"mod:Prototypes/Vehicles");
  ScanVehiclePrototypes(u"mod:Prototypes/Vehicles");
  ScanOpenHouseParts(u"mod:Prototypes/OpenHouses");
  ScanOpenHouses(u"mod:Prototypes/OpenHouses");
  return true;
}

// The subfolder's name becomes the registry folder: a file in "mod:Prototypes/Objects/Trees" is
// entered as kind 0, folder "Trees", with its full path as the file name.
bool PrototypeManager::ScanKindFolder(int kind, const BLWString& directory) {
  ForEachFileOfSubfolders(directory, BLWString(u"*") + mExtension,
                          [&](const BLWString& subfolder, const BLWString& file, const BLWString& fileName) {
                            static_cast<void>(file);
                            AddEntry(kind, subfolder, fileName);
                          });
  return true;
}

// Unlike ScanKindFolder, this files everything under the one folder name passed in and drops the
// subfolder's name, so the doors of all vehicles end up together in "Doors".
bool PrototypeManager::ScanPartFolder(int kind, const BLWString& folder, const BLWString& directory,
                                      const BLWString& pattern) {
  ForEachFileOfSubfolders(directory, pattern, [&](const BLWString&, const BLWString&, const BLWString& fileName) {
    AddEntry(kind, folder, fileName);
  });
  return true;
}

bool PrototypeManager::ScanVehicleParts(const BLWString& directory) {
  ScanPartFolder(4, u"Doors", directory, BLWString(u"*_door*") + mExtension);
  ScanPartFolder(4, u"Wheels", directory, BLWString(u"*_wheel*") + mExtension);
  ScanPartFolder(4, u"Superstructures", directory, BLWString(u"*_super*") + mExtension);
  return true;
}

// The ceiling pattern has no star after the word, so the name must end in "_ceiling" before the
// extension, while walls and doors may carry a suffix such as "_wall2".
bool PrototypeManager::ScanOpenHouseParts(const BLWString& directory) {
  ScanPartFolder(6, u"Ceilings", directory, BLWString(u"*_ceiling") + mExtension);
  ScanPartFolder(6, u"Walls", directory, BLWString(u"*_wall*") + mExtension);
  ScanPartFolder(6, u"Doors", directory, BLWString(u"*_door*") + mExtension);
  return true;
}

// Floors stand for the open house itself and are registered under an empty folder name.
bool PrototypeManager::ScanOpenHouses(const BLWString& directory) {
  return ScanPartFolder(5, BLWString(), directory, BLWString(u"*_floor") + mExtension);
}

bool PrototypeManager::ScanVehiclePrototypes(const BLWString& directory) {
  ForEachFileOfSubfolders(directory, BLWString(u"*") + mExtension,
                          [&](const BLWString& subfolder, const BLWString& file, const BLWString& fileName) {
                            // A part's name has "_door", "_wheel" or "_super" in its last
                            // underscore-led word.
                            const int underscore = file.ReverseFind(u'_');
                            // "jeep_wheel2" plus extension gives the tail "_wheel2...", which is
                            // skipped here as a part; "jeep_02" gives "_02..." and is registered.
                            // A name without an underscore is its own tail and cannot match a part
                            // word.
                            const BLWString tail =
                                underscore >= 0 ? file.Mid(underscore, file.GetLength() - underscore) : file;
                            if (BeginsWithNoCase(tail, u"_super") || BeginsWithNoCase(tail, u"_door") ||
                                BeginsWithNoCase(tail, u"_wheel"))
                              return;
                            AddEntry(3, subfolder, fileName);
                          });
  return true;
}

// Appends to the list and calls itself for each subfolder. The directory must end in "/" because
// names are joined to it directly. Subfolders are only noted during the listing and entered after
// it has closed.
void PrototypeManager::CollectModelFiles(std::vector<BLWString>& list, const BLWString& directory) {
  std::vector<BLWString> subfolders;
  ListEntries(directory + u"*", false, [&](const FSFind& find) {
    const BLWString& name = find.GetName();
    if (find.IsDirectory()) {
      if (name != u"." && name != u"..") subfolders.push_back(name);
      return;
    }
    // Models are stored as ".glb" files and named by the data as ".MODEL".
    BLWString modelName;
    if (EndsWithNoCase(name, u".MODEL"))
      modelName = name;
    else if (EndsWithNoCase(name, u".glb"))
      modelName = name.Left(name.GetLength() - 4) + u".MODEL";
    else
      return;
    BLWString full = directory + modelName;
    // A folder holding both "oak.glb" and "oak.MODEL" yields the same name twice; the second is
    // dropped, so one model does not get two prototypes.
    if (std::find(list.begin(), list.end(), full) != list.end()) return;
    if (BeginsWithNoCase(full, u"base:")) full = BLWString(u"mod:") + full.Mid(5, full.GetLength() - 5);
    list.push_back(full);
  });
  for (const BLWString& subfolder : subfolders) CollectModelFiles(list, directory + subfolder + u"/");
}

// Works in three steps: collect all model names, strike off those that a registered prototype
// uses, then create and save a prototype for each one left. The second step loads every entry not
// yet read, so a call can be slow and leaves the registry filled.
void PrototypeManager::ScanForNewModels() {
  std::vector<BLWString> models;
  CollectModelFiles(models, u"mod:Models/");

  for (Registry::Node* kind = mRegistry.First(); kind != nullptr; kind = mRegistry.Next(kind))
    for (FolderMap::Node* folder = kind->mValue->First(); folder != nullptr; folder = kind->mValue->Next(folder))
      for (EntryMap::Node* entry = folder->mValue->First(); entry != nullptr; entry = folder->mValue->Next(entry)) {
        Prototype* prototype = entry->mValue;
        // A null value marks an entry that the scan registered but nobody has loaded yet. If
        // loading fails, the entry stays null and its model is not struck off.
        if (prototype == nullptr) {
          prototype = LoadPrototypeObject(kind->mKey, folder->mKey, entry->mKey);
          if (prototype == nullptr) {
            BLConsolePrintf("?Prototype not compatible: %s", entry->mKey.ToNarrow().GetText());
            continue;
          }
          // The registry holds the prototype before its children are resolved.
          entry->mValue = prototype;
          prototype->ResolveChildren();
        }
        // The comparison is on the whole name, so a prototype's model name must have the collected
        // form, "mod:Models/.../x.MODEL", to count as a use.
        auto used = std::find(models.begin(), models.end(), prototype->mModelName);
        if (used != models.end())
          models.erase(used);
        else
          BLConsolePrintf("Scan for new models: Model %s used by prototype %s not found.",
                          prototype->mModelName.ToNarrow().GetText(), prototype->mName.ToNarrow().GetText());
      }

  // The prefix is 10 characters long. For "mod:Models/Objects/Trees/oak.MODEL" the relative part
  // is "Objects/Trees/oak.MODEL", the kind directory "Objects" and the folder "Trees".
  const int prefixLength = BLWString(u"mod:Models").GetLength();
  for (const BLWString& model : models) {
    // "mod:Models/<kind directory>/<folder>/.../<name>.MODEL"
    const BLWString relative = model.Mid(prefixLength + 1, model.GetLength() - prefixLength - 1);
    const int firstSlash = relative.Find(u'/');
    const BLWString kindDirectory = firstSlash >= 0 ? relative.Left(firstSlash) : BLWString();
    const int kindOf = GetKindOfDirectory(kindDirectory);
    // Stays empty for a model lying directly in the kind directory; levels below the second do not
    // enter the folder name.
    BLWString folder;
    if (firstSlash >= 0) {
      const BLWString rest = relative.Mid(firstSlash + 1, relative.GetLength() - firstSlash - 1);
      const int secondSlash = rest.Find(u'/');
      if (secondSlash >= 0) folder = rest.Left(secondSlash);
    }
    // The prototype's path mirrors the model's: "mod:Models/Objects/Trees/oak.MODEL" becomes
    // "mod:Prototypes/Objects/Trees/oak" plus mExtension. The 6 cut off is the length of ".MODEL".
    BLWString fileName = BLWString(u"mod:Prototypes") + model.Mid(prefixLength, model.GetLength() - prefixLength);
    if (EndsWithNoCase(fileName, u".MODEL")) fileName = fileName.Left(fileName.GetLength() - 6) + mExtension;
    const int lastSlash = model.ReverseFind(u'/');
    const BLWString leaf = model.Mid(lastSlash + 1, model.GetLength() - lastSlash - 1);
    const BLWString baseName = leaf.Left(std::max(0, leaf.GetLength() - 6));
    // The half-burned and fully burned variants belong to the prototype of the intact model.
    if (EndsWithNoCase(baseName, u"_hbrnd") || EndsWithNoCase(baseName, u"_fbrnd")) continue;
    BLWString displayName = baseName;
    displayName.Replace(u'_', u' ');
    // The prefix is added after the replacement, so its own underscores survive: "oak_tall" is
    // shown as "_new_ oak tall".
    displayName = BLWString(u"_new_ ") + displayName;

    const int directoryEnd = fileName.ReverseFind(u'/');
    // The target directory is made before the prototype is created and saved into it; the path
    // handed over keeps its closing slash.
    if (directoryEnd > 0) MakeDirectory(fileName.Left(directoryEnd + 1));
    Prototype* prototype = CreatePrototype(kindOf, folder, fileName);
    if (prototype == nullptr) {
      BLConsolePrintf("!Unable to create prototype %s", fileName.ToNarrow().GetText());
      continue;
    }
    prototype->mName = displayName;
    // Stores exactly the collected string, which is what a later run compares against. The fields
    // must be set before Save, which writes the file.
    prototype->mModelName = model;
    prototype->mPlacement = Prototype::PM_AXIS_ALIGNED;
    prototype->Save();
    BLConsolePrintf("Created prototype for model %s", model.ToNarrow().GetText());
  }
}
