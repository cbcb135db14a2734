// FireChildData: one place where objects of a prototype can burn. A named sphere (position in the
// prototype's model space, inner and outer radius) with its fire material's name, the small and
// large fire effects shown there, the smut patch grid with the values it was cast with, and the
// in-house and unlink flags. An object made from the prototype builds one fire object from each
// record; the prototype editor edits the record and shows its radii with a gizmo.
//
// Every record made from values takes an identifier from one program-wide counter that starts
// at 1; the prototype readers raise it past every identifier they read.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "baselib/blstring.h"
#include "baselib/list.h"
#include "engine/math.h"
#include "game/objects/smut_grid_point.h"

class CircleBillboardMesh;

// One fire effect of a fire child: the effect's name and where it sits.
struct FireChildEffect {
  BLString mName;
  eng::Vec4 mPosition;
  eng::Vec4 mRotation;  // Euler angles and a fourth value
};

class FireChildData {
 public:
  static constexpr const char* kDefaultSmutTexture = "dummysmut.tga";
  // Segments of the radius gizmo a copy makes.
  static constexpr int kGizmoSegments = 10;

  // No identifier (-1), radii 10 and 100, no grid.
  FireChildData();
  // A new fire child: the next identifier of the counter, the smut patch cast from the position
  // with the outer radius.
  FireChildData(const BLWString& name, const eng::Vec4& position, float innerRadius, float outerRadius,
                const BLString& materialName);
  // A deep copy: the identifier, a grid array of its own (none when a size is not above 0),
  // effect entries of its own, and a gizmo of its own when the other has one.
  FireChildData(const FireChildData& other);
  FireChildData& operator=(const FireChildData&) = delete;
  ~FireChildData();

  // --- The identifier counter ---
  // The value the next record made from values takes.
  static int32_t PeekNextId();
  // Makes the next identifier at least id + 1 (readers call it for every identifier they read).
  static void RaiseNextIdPast(int32_t id);
  // Sets the counter (tests; 1 is its start).
  static void ResetNextId(int32_t next = 1);

  // --- Radii and position (the gizmo follows) ---
  // max(r, 0), then at most the outer radius.
  void SetInnerRadius(float radius);
  // At least the inner radius.
  void SetOuterRadius(float radius);
  // The outer radius becomes twice the inner one (the gizmo is not touched).
  void SetDefaultSize();
  void SetPosition(const eng::Vec4& position);

  // Takes over a grid of width × height points (null: none).
  void SetSmutGrid(SmutGridPoint* points, int32_t width, int32_t height);

  // --- Effects ---
  // Appends a new entry and answers it; the record owns it.
  FireChildEffect* AddSmallFireEffect(const BLString& name, const eng::Vec4& position, const eng::Vec4& rotation);
  FireChildEffect* AddLargeFireEffect(const BLString& name, const eng::Vec4& position, const eng::Vec4& rotation);
  // Destroys the entry when it belongs to that list; false (nothing changed) otherwise.
  bool RemoveSmallFireEffect(FireChildEffect* effect);
  bool RemoveLargeFireEffect(FireChildEffect* effect);

  // --- Reading ---
  const BLWString& GetName() const { return mName; }
  const eng::Vec4& GetPosition() const { return mPosition; }
  float GetInnerRadius() const { return mInnerRadius; }
  float GetOuterRadius() const { return mOuterRadius; }
  const BLString& GetMaterialName() const { return mMaterialName; }
  int32_t GetId() const { return mId; }
  const SmutGridPoint* GetSmutGrid() const { return mSmutGrid.get(); }
  SmutGridPoint* GetSmutGrid() { return mSmutGrid.get(); }
  int32_t GetSmutGridWidth() const { return mSmutGridWidth; }
  int32_t GetSmutGridHeight() const { return mSmutGridHeight; }
  const BLList<FireChildEffect*>& GetSmallFires() const { return mSmallFires; }
  const BLList<FireChildEffect*>& GetLargeFires() const { return mLargeFires; }
  CircleBillboardMesh* GetGizmo() const { return mGizmo.get(); }

  BLWString mName;
  eng::Vec4 mPosition{0.0f, 0.0f, 0.0f, 1.0f};
  float mInnerRadius = 10.0f;
  float mOuterRadius = 100.0f;
  BLString mMaterialName;
  bool mInHouse = false;  // the fire burns inside the object
  int32_t mId = -1;
  BLString mSmutTextureName{kDefaultSmutTexture};
  eng::Vec4 mSmutCenter{0.0f, 0.0f, 0.0f, 1.0f};  // the point the grid was cast from
  eng::Vec4 mSmutTarget{0.0f, 0.0f, 0.0f, 1.0f};  // the direction target of the casting
  float mRayRadius = 100.0f;                      // the radius of the casting
  bool mUnlink = false;                           // effect positions follow the owner

 private:
  static bool RemoveEffect(BLList<FireChildEffect*>& list, FireChildEffect* effect);
  static void CopyEffects(const BLList<FireChildEffect*>& from, BLList<FireChildEffect*>& to);
  static void DestroyEffects(BLList<FireChildEffect*>& list);

  std::unique_ptr<CircleBillboardMesh> mGizmo;  // the editor's display of the radii, or null
  std::unique_ptr<SmutGridPoint[]> mSmutGrid;
  int32_t mSmutGridWidth = 0;
  int32_t mSmutGridHeight = 0;
  BLList<FireChildEffect*> mSmallFires;  // owned
  BLList<FireChildEffect*> mLargeFires;  // owned
};
