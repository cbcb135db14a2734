/*
 * Keeps device copies of a terrain's sector meshes and floor textures and draws the sectors with
 * them. Update compares each sector's mesh stamp and each texture's upload count with the values
 * stored beside the copies, renews what differs, and recreates the techniques when the shader
 * parameters have changed. Draw builds nothing: it skips a sector whose mesh, technique or
 * textures are not there, so Update has to run first after a change. ReleaseGpu empties the
 * copies, and the next Update makes them again from the terrain.
 */
#include "game/scene/terrain_display.h"

#include <algorithm>

#include "engine/render/culling.h"
#include "engine/render/device.h"
#include "engine/render/shader.h"
#include "engine/render/technique.h"
#include "engine/render/texture.h"

namespace {

// A sector selects its technique by one of these strings; with a name outside the list it finds
// nothing in mTechniques and is not drawn.
constexpr const char* kTechniqueNames[] = {"terrain", "terrain_mirror_x", "terrain_mirror_y", "terrain_mirror_xy"};

eng::TextureFormat EngineFormat(FloorTextureFormat format) {
  switch (format) {
    case FloorTextureFormat::DXT1: return eng::TextureFormat::Dxt1;
    case FloorTextureFormat::DXT5: return eng::TextureFormat::Dxt5;
    case FloorTextureFormat::BGRA8: break;
  }
  // BGRA8 is answered with RGBA8 because Mirrored reorders the bytes before it creates the
  // texture.
  return eng::TextureFormat::RGBA8;
}

}  // namespace

// One slot per sector, indexed y * 16 + x: sector (3, 2) has slot 35.
TerrainDisplay::TerrainDisplay() : mMeshes(BaseTerrain::kSectorCount) {}

TerrainDisplay::~TerrainDisplay() {
  ReleaseGpu();
  if (mLibrary != nullptr) eng::Techniques().ReleaseLibrary(mLibrary);
}

void TerrainDisplay::ReleaseGpu() {
  for (SectorMesh& mesh : mMeshes) mesh = SectorMesh{};
  mMirrors.clear();
  // The empty map makes UpdateTechniques create the techniques again even for an unchanged
  // parameter string; the library stays loaded.
  mTechniques.clear();
  mParameters.clear();
}

const eng::Texture* TerrainDisplay::FindTexture(const FloorTexture* texture) const {
  auto found = mMirrors.find(texture);
  // The key is a bare address that a later texture may reuse, so an entry whose source has expired
  // counts as not found.
  return found != mMirrors.end() && !found->second.source.expired() ? found->second.texture.get() : nullptr;
}

const eng::MeshBuffer* TerrainDisplay::GetMesh(int x, int y) const {
  const SectorMesh& mesh = mMeshes[static_cast<size_t>(y * BaseTerrain::kSectorsPerSide + x)];
  return mesh.built ? mesh.buffer.get() : nullptr;
}

const eng::Technique* TerrainDisplay::FindTechnique(const std::string& name) const {
  auto found = mTechniques.find(name);
  return found != mTechniques.end() ? found->second.get() : nullptr;
}

void TerrainDisplay::BuildMeshData(const BaseTerrainSector& sector, eng::MeshData& out) {
  out.vertices.clear();
  out.vertices.reserve(sector.GetVertices().size());
  for (const TerrainVertex& v : sector.GetVertices()) {
    eng::Vertex vertex;
    vertex.position = {v.position[0], v.position[1], v.position[2]};
    vertex.normal = {v.normal[0], v.normal[1], v.normal[2]};
    vertex.texCoord = {v.uv[0], v.uv[1]};
    // The tangent travels in the first three weights; whatever reads these vertices must take it
    // from there.
    vertex.weights[0] = v.tangent[0];
    vertex.weights[1] = v.tangent[1];
    vertex.weights[2] = v.tangent[2];
    out.vertices.push_back(vertex);
  }
  out.indices.assign(sector.GetIndices().begin(), sector.GetIndices().end());
  out.subMeshes.assign(1, eng::SubMesh{0, static_cast<int>(out.indices.size()), 0});
  out.ComputeBounds();
}

// The device copy of a floor texture: made at the texture's full size on first sight, its
// level replaced in place after every new upload of the floor texture.
eng::Texture* TerrainDisplay::Mirrored(const FloorTextureRef& texture) {
  if (!texture) return nullptr;
  // This inserts an entry on first sight. If no data is there yet, the entry keeps an empty
  // source, which counts as expired, and the next Update erases it.
  Mirror& mirror = mMirrors[texture.get()];
  const bool sameSource = !mirror.source.expired() && mirror.source.lock() == texture;
  if (sameSource && mirror.uploads == texture->GetUploadCount()) return mirror.texture.get();
  const std::vector<uint8_t>& data = texture->GetData();
  if (data.size() != texture->GetDataSize()) return nullptr;  // nothing uploaded yet
  const eng::TextureFormat format = EngineFormat(texture->GetFormat());
  const int w = texture->GetWidth();
  const int h = texture->GetHeight();
  bool ok = false;
  // Only compressed data is replaced in place. BGRA8 data, or a compressed update that fails, gets
  // a new texture below.
  if (sameSource && mirror.texture && mirror.texture->IsCreated() && eng::IsCompressedFormat(format)) {
    ok = mirror.texture->UpdateCompressedLevel(0, data.data(), data.size());
  }
  if (!ok) {
    mirror.source = texture;
    mirror.texture = std::make_unique<eng::Texture>(texture->GetName());
    if (eng::IsCompressedFormat(format)) {
      eng::CompressedImage image;
      image.format = format;
      image.width = w;
      image.height = h;
      image.levels.emplace_back(data.begin(), data.end());
      ok = mirror.texture->CreateCompressed(image);
    } else {
      std::vector<uint8_t> rgba(data.size());
      // A pixel stored as 10, 20, 30, 40 becomes 30, 20, 10, 40.
      for (size_t i = 0; i + 3 < data.size(); i += 4) {  // blue, green, red, alpha in memory
        rgba[i] = data[i + 2];
        rgba[i + 1] = data[i + 1];
        rgba[i + 2] = data[i];
        rgba[i + 3] = data[i + 3];
      }
      ok = mirror.texture->Create2D(w, h, eng::TextureFormat::RGBA8, rgba.data());
    }
    mirror.texture->SetFilter(eng::TextureFilter::Linear);
    mirror.texture->SetWrap(eng::TextureWrap::Clamp);
  }
  mirror.uploads = texture->GetUploadCount();
  if (ok) ++mStats.texturesUploaded;
  return mirror.texture.get();
}

void TerrainDisplay::UpdateTechniques(const std::string& parameters) {
  if (!mLibraryTried) {
    // Tried once: a missing library is reported once, and the sectors are then not drawn.
    mLibraryTried = true;
    mLibrary = eng::Techniques().LoadLibrary(kLibraryName);
  }
  if (mLibrary == nullptr) return;
  // The test for an empty map covers the first call with an empty string, which would otherwise
  // match the initial mParameters. It also means that creation is tried again on each Update while
  // no technique could be made.
  if (parameters == mParameters && !mTechniques.empty()) return;
  mParameters = parameters;
  mTechniques.clear();
  for (const char* name : kTechniqueNames) {
    if (auto technique = eng::Techniques().CreateTechnique(name, parameters)) mTechniques[name] = std::move(technique);
  }
}

void TerrainDisplay::Update(const BaseTerrain& terrain) {
  mStats.meshesBuilt = 0;
  mStats.texturesUploaded = 0;
  for (auto it = mMirrors.begin(); it != mMirrors.end();) {
    it = it->second.source.expired() ? mMirrors.erase(it) : std::next(it);
  }
  eng::MeshData scratch;
  for (int y = 0; y < BaseTerrain::kSectorsPerSide; ++y) {
    for (int x = 0; x < BaseTerrain::kSectorsPerSide; ++x) {
      const BaseTerrainSector& sector = terrain.GetSector(x, y);
      SectorMesh& mesh = mMeshes[static_cast<size_t>(y * BaseTerrain::kSectorsPerSide + x)];
      // A fresh slot has no buffer, which forces the first pass whatever its stamp. The stamp is
      // stored before the build, so a failed Create is not repeated until the sector's vertices
      // change again.
      if (!mesh.buffer || mesh.stamp != sector.GetMeshStamp()) {
        mesh.stamp = sector.GetMeshStamp();
        mesh.built = false;
        if (!mesh.buffer) mesh.buffer = std::make_unique<eng::MeshBuffer>();
        // No vertices while video resources are lost: nothing to draw.
        if (!sector.GetVertices().empty()) {
          BuildMeshData(sector, scratch);
          mesh.built = mesh.buffer->Create(scratch, eng::BufferUsage::Static);
          ++mStats.meshesBuilt;
        } else {
          mesh.buffer->Release();
        }
      }
      // Sectors can share a texture; once it is copied, later calls in the same pass find the
      // upload count unchanged and return at once.
      Mirrored(sector.diffuse);
      Mirrored(sector.normal);
    }
  }
  UpdateTechniques(terrain.GetShaderParameters());
}

int TerrainDisplay::Draw(const BaseTerrain& terrain, const eng::Mat4& viewProjection) {
  mStats.sectorsDrawn = 0;
  if (!eng::RenderDevice::IsAvailable()) return 0;
  const eng::Technique* current = nullptr;
  const eng::ShaderProgram* program = nullptr;
  for (int y = 0; y < BaseTerrain::kSectorsPerSide; ++y) {
    for (int x = 0; x < BaseTerrain::kSectorsPerSide; ++x) {
      const BaseTerrainSector& sector = terrain.GetSector(x, y);
      const SectorMesh& mesh = mMeshes[static_cast<size_t>(y * BaseTerrain::kSectorsPerSide + x)];
      // A differing stamp means the vertices changed after the last Update; the sector is left out
      // rather than drawn with old heights.
      if (!mesh.built || mesh.stamp != sector.GetMeshStamp()) continue;
      // Culls against the matrix passed in and does not consult sector.visible, which
      // UpdateVisibility works out from its own frustum.
      if (eng::IsBoxOutsideClip(viewProjection, sector.GetWorldBoxMin(), sector.GetWorldBoxMax())) continue;
      auto found = mTechniques.find(sector.technique);
      if (found == mTechniques.end() || !found->second->IsUsable()) continue;
      const eng::Texture* diffuse = FindTexture(sector.diffuse.get());
      const eng::Texture* normal = FindTexture(sector.normal.get());
      if (diffuse == nullptr || normal == nullptr) continue;
      // Sectors come in row order, not sorted by technique, so plain, plain, mirrored, plain
      // begins three passes and sets the shared uniforms each time. Starting from null makes the
      // first drawn sector set program before it is used.
      if (found->second.get() != current) {
        current = found->second.get();
        const eng::TechniquePass& pass = current->GetPass(0);
        pass.Begin();
        program = pass.GetProgram();
        program->SetMat4("uViewProjection", viewProjection);
        program->SetInt("uTexture0", 0);
        program->SetInt("uTexture1", 1);
      }
      program->SetMat4("uWorld", eng::Mat4::FromRotationTranslation(eng::Mat3::Identity(), sector.GetPosition()));
      diffuse->Bind(0);
      normal->Bind(1);
      mesh.buffer->Draw();
      ++mStats.sectorsDrawn;
    }
  }
  return mStats.sectorsDrawn;
}
