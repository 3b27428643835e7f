// Turning the imported scene's meshes into vertex arrays.
#include "modellib/meshBuffers.h"

#include <assimp/material.h>
#include <assimp/scene.h>

#include <algorithm>

#include "baselib/log.h"
#include "modellib/modelPrograms.h"

namespace {
// The colour of meshes whose material names none.
constexpr float kDefaultGrey = 0.5f;

// eMeshRefused leaves only that mesh's entry empty, while eBoneWeightsInvalid makes
// ReadMeshBuffers drop the whole model.
enum TMeshOutcome { eMeshRead, eMeshRefused, eBoneWeightsInvalid };

// Grey is returned when the index lies past the material array or the array or entry is null. A
// stored diffuse colour keeps its red, green and blue, but alpha is always forced to 1.
aiColor4D MaterialDiffuse(const aiScene& scene, unsigned int materialIndex) {
  aiColor4D colour(kDefaultGrey, kDefaultGrey, kDefaultGrey, 1.0f);
  if (materialIndex >= scene.mNumMaterials || !scene.mMaterials || !scene.mMaterials[materialIndex]) return colour;
  aiColor4D stored;
  if (aiGetMaterialColor(scene.mMaterials[materialIndex], AI_MATKEY_COLOR_DIFFUSE, &stored) == aiReturn_SUCCESS)
    colour = aiColor4D(stored.r, stored.g, stored.b, 1.0f);
  return colour;
}

// Only the first three indices of each face are checked, and only those three are copied later, so
// a face with more indices passes and loses the rest. Every checked index must be below the vertex
// count.
bool FacesAreTriangles(const aiMesh& mesh) {
  for (unsigned int f = 0; f < mesh.mNumFaces; ++f) {
    const aiFace& face = mesh.mFaces[f];
    if (face.mNumIndices < 3 || !face.mIndices) return false;
    for (unsigned int k = 0; k < 3; ++k)
      if (face.mIndices[k] >= mesh.mNumVertices) return false;
  }
  return true;
}

// Gives each vertex its (bone, weight) pairs, bones in order; false when a
// vertex would get more pairs than it holds or a weight names no vertex.
bool FillBones(const aiMesh& mesh, MeshBuffers& out) {
  // Counts the slots already filled per vertex; uint8_t suffices since the check below stops at
  // kBonesPerVertex.
  std::vector<uint8_t> used(mesh.mNumVertices, 0);
  for (unsigned int b = 0; b < mesh.mNumBones; ++b) {
    const aiBone* bone = mesh.mBones[b];
    // A null bone, or a bone with weights but no weight array, is skipped rather than treated as a
    // failure.
    if (!bone || (bone->mNumWeights > 0 && !bone->mWeights)) continue;
    for (unsigned int w = 0; w < bone->mNumWeights; ++w) {
      const aiVertexWeight& weight = bone->mWeights[w];
      if (weight.mVertexId >= mesh.mNumVertices || used[weight.mVertexId] >= kBonesPerVertex) return false;
      // Vertex 5 receiving its second weight (used 1) goes to slot 5 * 4 + 1 = 21. The bone number
      // is stored as a float alongside its weight.
      const size_t slot = static_cast<size_t>(weight.mVertexId) * kBonesPerVertex + used[weight.mVertexId]++;
      out.boneIndices[slot] = static_cast<float>(b);
      out.boneWeights[slot] = weight.mWeight;
    }
  }
  return true;
}

TMeshOutcome ReadMesh(const aiScene& scene, unsigned int index, const std::string& fileName,
                      std::unique_ptr<MeshBuffers>& entry) {
  const aiMesh* mesh = scene.mMeshes[index];
  const int number = static_cast<int>(index);
  // A null or empty mesh is refused without a warning.
  if (!mesh || mesh->mNumFaces == 0 || mesh->mNumVertices == 0) return eMeshRefused;
  if (!mesh->mVertices) {
    LOG_WARN("Mesh %i of model \"%s\" has no vertices and is not loaded.", number, fileName.c_str());
    return eMeshRefused;
  }
  if (!mesh->mNormals) {
    LOG_WARN("Mesh %i of model \"%s\" has no normals and is not loaded.", number, fileName.c_str());
    return eMeshRefused;
  }
  if (!mesh->mFaces) {
    LOG_WARN("Mesh %i of model \"%s\" has no polygon faces and is not loaded.", number, fileName.c_str());
    return eMeshRefused;
  }
  // The importer triangulates and validates; a scene that still breaks
  // these would make the draw read outside the arrays.
  if (!FacesAreTriangles(*mesh)) {
    LOG_WARN("Mesh %i of model \"%s\" has invalid faces and is not loaded.", number, fileName.c_str());
    return eMeshRefused;
  }
  // The bone limit check also refuses a mesh that claims bones but has no bone array, under the
  // same warning.
  if (mesh->mNumBones > static_cast<unsigned int>(kMaxBoneMatrices) || (mesh->mNumBones > 0 && !mesh->mBones)) {
    LOG_WARN("Mesh %i of model \"%s\" has more than %i bones and is not loaded.", number, fileName.c_str(),
             kMaxBoneMatrices);
    return eMeshRefused;
  }

  auto out = std::make_unique<MeshBuffers>();
  const size_t vertices = mesh->mNumVertices;
  out->vertexCount = static_cast<int>(mesh->mNumVertices);
  out->faceCount = static_cast<int>(mesh->mNumFaces);
  out->boneCount = static_cast<int>(mesh->mNumBones);
  out->materialIndex = static_cast<int>(mesh->mMaterialIndex);
  out->positions.resize(vertices * 4);
  out->normals.resize(vertices * 3);
  out->colours.resize(vertices * 4);
  // Texture coordinates and bone data are zero-filled because they are only written when present;
  // positions, normals and colours are overwritten for every vertex.
  out->textureCoordinates.assign(vertices * 2, 0.0f);
  out->boneWeights.assign(vertices * kBonesPerVertex, 0.0f);
  out->boneIndices.assign(vertices * kBonesPerVertex, 0.0f);

  // Only the first texture-coordinate channel and the first colour set are read.
  const aiVector3D* uv = mesh->mTextureCoords[0];
  const aiColor4D* vertexColours = mesh->mColors[0];
  const aiColor4D materialColour = MaterialDiffuse(scene, mesh->mMaterialIndex);
  for (size_t v = 0; v < vertices; ++v) {
    const aiVector3D& p = mesh->mVertices[v];
    const aiVector3D& n = mesh->mNormals[v];
    std::copy_n(&p.x, 3, &out->positions[v * 4]);
    out->positions[v * 4 + 3] = 1.0f;
    std::copy_n(&n.x, 3, &out->normals[v * 3]);
    // Per-vertex colours win over the material colour; the material colour's alpha is always 1.
    const aiColor4D& c = vertexColours ? vertexColours[v] : materialColour;
    out->colours[v * 4] = c.r, out->colours[v * 4 + 1] = c.g, out->colours[v * 4 + 2] = c.b;
    out->colours[v * 4 + 3] = c.a;
    if (uv) {
      // Picture rows are uploaded top first; the importer counts v from the bottom.
      out->textureCoordinates[v * 2] = uv[v].x;
      // A stored v of 0.25 becomes 0.75.
      out->textureCoordinates[v * 2 + 1] = 1.0f - uv[v].y;
    }
  }
  out->triangleIndices.resize(static_cast<size_t>(mesh->mNumFaces) * 3);
  for (unsigned int f = 0; f < mesh->mNumFaces; ++f)
    std::copy_n(mesh->mFaces[f].mIndices, 3, &out->triangleIndices[static_cast<size_t>(f) * 3]);
  // Bones are filled last. On failure the half-built buffers are dropped, the entry stays empty,
  // and the caller then clears every entry.
  if (!FillBones(*mesh, *out)) return eBoneWeightsInvalid;
  entry = std::move(out);
  return eMeshRead;
}
}  // namespace

TModelBoundingBox ComputeBoundingBox(const aiScene& scene) {
  TModelBoundingBox box;
  // Depth first, parents before children, without recursion: node graphs
  // from files may be deep.
  std::vector<const aiNode*> pending;
  // When no vertex is reached the box keeps its initial values, so min (1e10) stays above max
  // (-1e10).
  if (scene.mRootNode) pending.push_back(scene.mRootNode);
  while (!pending.empty()) {
    const aiNode* node = pending.back();
    pending.pop_back();
    for (unsigned int i = 0; node->mMeshes && i < node->mNumMeshes; ++i) {
      const unsigned int index = node->mMeshes[i];
      // A mesh index past the scene's mesh array, or a null mesh, is skipped.
      const aiMesh* mesh = index < scene.mNumMeshes ? scene.mMeshes[index] : nullptr;
      for (unsigned int v = 0; mesh && mesh->mVertices && v < mesh->mNumVertices; ++v) {
        const float p[3] = {mesh->mVertices[v].x, mesh->mVertices[v].y, mesh->mVertices[v].z};
        for (int k = 0; k < 3; ++k) {
          box.min[k] = std::min(box.min[k], p[k]);
          box.max[k] = std::max(box.max[k], p[k]);
        }
      }
    }
    // Children are pushed last to first so that the first child is popped first. "i-- > 0" counts
    // from mNumChildren - 1 down to 0 without wrapping the unsigned counter.
    for (unsigned int i = node->mNumChildren; node->mChildren && i-- > 0;)
      if (node->mChildren[i]) pending.push_back(node->mChildren[i]);
  }
  return box;
}

bool ReadMeshBuffers(const aiScene& scene, const std::string& fileName,
                     std::vector<std::unique_ptr<MeshBuffers>>& buffers) {
  buffers.clear();
  // A null mesh array yields no entries even when the count is nonzero, so ReadMesh's index always
  // lies within the array.
  buffers.resize(scene.mMeshes ? scene.mNumMeshes : 0);
  for (unsigned int i = 0; i < buffers.size(); ++i) {
    // Refused meshes do not stop the loop; only invalid bone weights empty every entry and end the
    // reading.
    if (ReadMesh(scene, i, fileName, buffers[i]) == eBoneWeightsInvalid) {
      LOG_WARN("Model \"%s\" has invalid bone weights and is not loaded.", fileName.c_str());
      buffers.clear();
      return false;
    }
  }
  return true;
}
