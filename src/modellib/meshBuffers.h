// The client-side vertex arrays of one imported mesh, in the form the model
// programs read them (positions with w, normals, colours, flipped texture
// coordinates, four bone weights and indices per vertex, triangle indices),
// and the reading of a whole imported scene into them. Reading checks every
// index it follows, so a broken scene cannot make it read or write outside
// the importer's arrays or the programs' bone array.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct aiScene;

// How many bones may weigh on one vertex; the importer limits them to this.
constexpr int kBonesPerVertex = 4;

struct MeshBuffers {
  std::vector<float> positions;          // x, y, z, 1 per vertex
  std::vector<float> normals;            // x, y, z
  std::vector<float> colours;            // red, green, blue, alpha
  std::vector<float> textureCoordinates;  // u, 1 - v
  std::vector<float> boneWeights;        // kBonesPerVertex per vertex, unused slots 0
  std::vector<float> boneIndices;        // the bone numbers of those weights
  std::vector<uint32_t> triangleIndices;  // 3 per face
  int materialIndex = -1;
  int faceCount = 0;
  int vertexCount = 0;
  int boneCount = 0;
};

// Minimum x, y, z and maximum x, y, z of the vertices of every mesh a node
// of the scene lists (as stored: node transformations are not applied).
struct TModelBoundingBox {
  float min[3] = {1e10f, 1e10f, 1e10f};
  float max[3] = {-1e10f, -1e10f, -1e10f};
};
TModelBoundingBox ComputeBoundingBox(const aiScene& scene);

// One entry per scene mesh, in scene order; a mesh that cannot be drawn
// (no faces, vertices or normals, broken faces, too many bones) leaves its
// entry empty with a warning naming it. False, with a warning, when a vertex
// has more bone weights than a vertex can hold: the model cannot be posed.
bool ReadMeshBuffers(const aiScene& scene, const std::string& fileName,
                     std::vector<std::unique_ptr<MeshBuffers>>& buffers);
