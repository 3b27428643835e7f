// Test helper: model files written by the tests themselves (and by the demo
// game's generator). Self-contained glTFs (their buffer in a data URI): a
// textured quad with a vertex-coloured triangle skinned to two joints and a
// one-channel animation; static meshes (boxes, spheres) in one colour each;
// a mesh spun about its vertical axis by one skinned joint; and a Wavefront
// OBJ without a material library.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace modelfiles {

inline std::string Base64(const std::vector<uint8_t>& bytes) {
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const uint32_t n = (bytes[i] << 16) | ((i + 1 < bytes.size() ? bytes[i + 1] : 0) << 8) |
                       (i + 2 < bytes.size() ? bytes[i + 2] : 0);
    out += digits[(n >> 18) & 63];
    out += digits[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? digits[n & 63] : '=';
  }
  return out;
}

// One binary buffer with its views, each view one accessor.
class TGltfBuffer {
 public:
  // Appends the values as a view and an accessor; answers the accessor index.
  template <typename T>
  int Add(const std::vector<T>& values, int componentType, const char* type, int count,
          const std::string& extra = "") {
    while (bytes_.size() % 4) bytes_.push_back(0);
    const size_t offset = bytes_.size();
    const auto* raw = reinterpret_cast<const uint8_t*>(values.data());
    bytes_.insert(bytes_.end(), raw, raw + values.size() * sizeof(T));
    const int index = static_cast<int>(accessors_.size());
    views_.push_back("{\"buffer\":0,\"byteOffset\":" + std::to_string(offset) +
                     ",\"byteLength\":" + std::to_string(values.size() * sizeof(T)) + "}");
    accessors_.push_back("{\"bufferView\":" + std::to_string(index) +
                         ",\"componentType\":" + std::to_string(componentType) + ",\"count\":" +
                         std::to_string(count) + ",\"type\":\"" + type + "\"" + extra + "}");
    return index;
  }
  std::string Json() const {
    std::string views, accessors;
    for (const auto& v : views_) views += (views.empty() ? "" : ",") + v;
    for (const auto& a : accessors_) accessors += (accessors.empty() ? "" : ",") + a;
    return "\"buffers\":[{\"byteLength\":" + std::to_string(bytes_.size()) +
           ",\"uri\":\"data:application/octet-stream;base64," + Base64(bytes_) + "\"}],\"bufferViews\":[" + views +
           "],\"accessors\":[" + accessors + "]";
  }

 private:
  std::vector<uint8_t> bytes_;
  std::vector<std::string> views_;
  std::vector<std::string> accessors_;
};

constexpr int kFloat = 5126;
constexpr int kUnsignedShort = 5123;
constexpr int kUnsignedByte = 5121;

// Mesh 0: a unit quad with texture coordinates and material 0 (diffuse
// 1, 0.5, 0.25). Mesh 1: a triangle with vertex colours red, green, blue and
// material 1, its vertex 0 bound to joint "arm" alone and vertices 1 and 2
// shared half and half between "hip" and "arm". The animation "wave" moves
// "arm" over one second, up from height waveFrom (by default where the file
// puts it, 1, so the wave starts in the model's own pose) to 2. Without
// inverse bind matrices (which glTF allows) the skin's joints are bound by
// the identity.
inline std::string SkinnedGltf(bool withInverseBind = true, float waveFrom = 1) {
  TGltfBuffer buffer;
  const int quadPositions = buffer.Add<float>({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, kFloat, "VEC3", 4,
                                              ",\"min\":[0,0,0],\"max\":[1,1,0]");
  const int quadNormals = buffer.Add<float>({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, kFloat, "VEC3", 4);
  const int quadUv = buffer.Add<float>({0, 0, 1, 0, 1, 1, 0, 1}, kFloat, "VEC2", 4);
  const int quadIndices = buffer.Add<uint16_t>({0, 1, 2, 0, 2, 3}, kUnsignedShort, "SCALAR", 6);
  const int triPositions = buffer.Add<float>({2, 0, 0, 3, 0, 0, 2, 1, 0}, kFloat, "VEC3", 3,
                                             ",\"min\":[2,0,0],\"max\":[3,1,0]");
  const int triNormals = buffer.Add<float>({0, 0, 1, 0, 0, 1, 0, 0, 1}, kFloat, "VEC3", 3);
  const int triColours = buffer.Add<float>({1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1}, kFloat, "VEC4", 3);
  const int triJoints = buffer.Add<uint8_t>({1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0}, kUnsignedByte, "VEC4", 3);
  const int triWeights =
      buffer.Add<float>({1, 0, 0, 0, 0.5f, 0.5f, 0, 0, 0.5f, 0.5f, 0, 0}, kFloat, "VEC4", 3);
  const int triIndices = buffer.Add<uint16_t>({0, 1, 2}, kUnsignedShort, "SCALAR", 3);
  const int inverseBind = buffer.Add<float>({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,  //
                                             1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1},
                                            kFloat, "MAT4", 2);
  const int times = buffer.Add<float>({0, 1}, kFloat, "SCALAR", 2, ",\"min\":[0],\"max\":[1]");
  const int moves = buffer.Add<float>({0, waveFrom, 0, 0, 2, 0}, kFloat, "VEC3", 2);
  auto n = [](int i) { return std::to_string(i); };
  return "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],"
         "\"nodes\":[{\"name\":\"root\",\"children\":[1,2,3]},"
         "{\"name\":\"quad\",\"mesh\":0},"
         "{\"name\":\"body\",\"mesh\":1,\"skin\":0},"
         "{\"name\":\"hip\",\"children\":[4]},"
         "{\"name\":\"arm\",\"translation\":[0,1,0]}],"
         "\"skins\":[{\"joints\":[3,4]" + (withInverseBind ? ",\"inverseBindMatrices\":" + n(inverseBind) : "") + "}],"
         "\"materials\":[{\"name\":\"orange\",\"pbrMetallicRoughness\":{\"baseColorFactor\":[1,0.5,0.25,1]}},"
         "{\"name\":\"plain\",\"pbrMetallicRoughness\":{\"baseColorFactor\":[0.2,0.4,0.6,1]}}],"
         "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":" + n(quadPositions) + ",\"NORMAL\":" +
         n(quadNormals) + ",\"TEXCOORD_0\":" + n(quadUv) + "},\"indices\":" + n(quadIndices) +
         ",\"material\":0}]},"
         "{\"primitives\":[{\"attributes\":{\"POSITION\":" + n(triPositions) + ",\"NORMAL\":" + n(triNormals) +
         ",\"COLOR_0\":" + n(triColours) + ",\"JOINTS_0\":" + n(triJoints) + ",\"WEIGHTS_0\":" + n(triWeights) +
         "},\"indices\":" + n(triIndices) + ",\"material\":1}]}],"
         "\"animations\":[{\"name\":\"wave\",\"samplers\":[{\"input\":" + n(times) + ",\"output\":" + n(moves) +
         ",\"interpolation\":\"LINEAR\"}],\"channels\":[{\"sampler\":0,\"target\":{\"node\":4,\"path\":"
         "\"translation\"}}]}]," +
         buffer.Json() + "}";
}

// One mesh of `joints` separate triangles, triangle i bound wholly to joint
// i; the joints are children of the root next to the mesh node.
inline std::string ManyBonesGltf(int joints) {
  TGltfBuffer buffer;
  std::vector<float> positions, normals, weights;
  std::vector<uint8_t> jointIndices;
  std::vector<uint16_t> indices;
  for (int i = 0; i < joints; ++i) {
    const float x = static_cast<float>(i);
    for (float corner : {0.0f, 1.0f, 2.0f}) {
      positions.insert(positions.end(), {x + (corner == 1.0f ? 0.5f : 0.0f), corner == 2.0f ? 1.0f : 0.0f, 0});
      normals.insert(normals.end(), {0, 0, 1});
      jointIndices.insert(jointIndices.end(), {static_cast<uint8_t>(i), 0, 0, 0});
      weights.insert(weights.end(), {1, 0, 0, 0});
      indices.push_back(static_cast<uint16_t>(indices.size()));
    }
  }
  const int count = joints * 3;
  const int p = buffer.Add(positions, kFloat, "VEC3", count,
                           ",\"min\":[0,0,0],\"max\":[" + std::to_string(joints) + ",1,0]");
  const int n = buffer.Add(normals, kFloat, "VEC3", count);
  const int j = buffer.Add(jointIndices, kUnsignedByte, "VEC4", count);
  const int w = buffer.Add(weights, kFloat, "VEC4", count);
  const int idx = buffer.Add(indices, kUnsignedShort, "SCALAR", count);
  std::string nodes = "{\"name\":\"root\",\"children\":[1";
  std::string jointList;
  for (int i = 0; i < joints; ++i) {
    nodes += "," + std::to_string(i + 2);
    jointList += (i ? "," : "") + std::to_string(i + 2);
  }
  nodes += "]},{\"name\":\"mesh\",\"mesh\":0,\"skin\":0}";
  for (int i = 0; i < joints; ++i) nodes += ",{\"name\":\"joint" + std::to_string(i) + "\"}";
  std::vector<float> identities;
  for (int i = 0; i < joints; ++i) identities.insert(identities.end(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  const int inverseBind = buffer.Add(identities, kFloat, "MAT4", joints);
  return "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],\"nodes\":[" + nodes +
         "],\"skins\":[{\"joints\":[" + jointList + "],\"inverseBindMatrices\":" + std::to_string(inverseBind) +
         "}],\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":" + std::to_string(p) +
         ",\"NORMAL\":" + std::to_string(n) + ",\"JOINTS_0\":" + std::to_string(j) + ",\"WEIGHTS_0\":" +
         std::to_string(w) + "},\"indices\":" + std::to_string(idx) + "}]}]," + buffer.Json() + "}";
}

// Two triangles sharing an edge (4 vertices once joined), with texture
// coordinates and normals, and no material library.
inline std::string QuadObj(const std::string& materialLibrary = "") {
  return "# two triangles\n" + (materialLibrary.empty() ? "" : "mtllib " + materialLibrary + "\nusemtl red\n") +
         "o square\n"
         "v 0 0 0\nv 2 0 0\nv 2 2 0\nv 0 2 0\n"
         "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
         "vn 0 0 1\n"
         "f 1/1/1 2/2/1 3/3/1\n"
         "f 1/1/1 3/3/1 4/4/1\n";
}

inline std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

using TVec3 = std::array<float, 3>;
using TColour = std::array<float, 4>;

// One mesh of triangles with a normal per vertex, counter-clockwise seen
// from outside (glTF's front faces), in one material colour or with a
// colour per vertex.
struct TGltfMesh {
  std::vector<float> positions;  // x, y, z per vertex
  std::vector<float> normals;
  std::vector<float> colours;  // red, green, blue, alpha per vertex; may be empty
  std::vector<uint16_t> indices;
  TColour colour{1, 1, 1, 1};

  uint16_t Vertex(const TVec3& p, const TVec3& n) {
    positions.insert(positions.end(), p.begin(), p.end());
    normals.insert(normals.end(), n.begin(), n.end());
    return static_cast<uint16_t>(positions.size() / 3 - 1);
  }
  // Appends the triangle turned so that it faces along the first vertex's normal.
  void Triangle(uint16_t a, uint16_t b, uint16_t c) {
    auto at = [this](uint16_t i, int k) { return positions[i * 3 + k]; };
    const float ux = at(b, 0) - at(a, 0), uy = at(b, 1) - at(a, 1), uz = at(b, 2) - at(a, 2);
    const float vx = at(c, 0) - at(a, 0), vy = at(c, 1) - at(a, 1), vz = at(c, 2) - at(a, 2);
    const float facing = (uy * vz - uz * vy) * normals[a * 3] + (uz * vx - ux * vz) * normals[a * 3 + 1] +
                         (ux * vy - uy * vx) * normals[a * 3 + 2];
    indices.insert(indices.end(), {a, facing >= 0 ? b : c, facing >= 0 ? c : b});
  }
};

// An axis-aligned box from low to high corner, four vertices per face.
inline TGltfMesh Box(const TVec3& low, const TVec3& high, const TColour& colour) {
  TGltfMesh mesh;
  mesh.colour = colour;
  for (int axis = 0; axis < 3; ++axis)
    for (int side = 0; side < 2; ++side) {
      TVec3 normal{0, 0, 0};
      normal[axis] = side ? 1.0f : -1.0f;
      uint16_t corner[4];
      for (int k = 0; k < 4; ++k) {
        TVec3 p = low;
        p[axis] = side ? high[axis] : low[axis];
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        p[u] = (k == 1 || k == 2) ? high[u] : low[u];
        p[v] = k >= 2 ? high[v] : low[v];
        corner[k] = mesh.Vertex(p, normal);
      }
      mesh.Triangle(corner[0], corner[1], corner[2]);
      mesh.Triangle(corner[0], corner[2], corner[3]);
    }
  return mesh;
}

// A sphere of rings x segments quads with smooth normals.
inline TGltfMesh Sphere(const TVec3& centre, float radius, int rings, int segments, const TColour& colour) {
  TGltfMesh mesh;
  mesh.colour = colour;
  const float pi = 3.14159265f;
  for (int i = 0; i <= rings; ++i)
    for (int j = 0; j <= segments; ++j) {
      const float theta = pi * static_cast<float>(i) / static_cast<float>(rings);
      const float phi = 2 * pi * static_cast<float>(j) / static_cast<float>(segments);
      const TVec3 n{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
      mesh.Vertex({centre[0] + radius * n[0], centre[1] + radius * n[1], centre[2] + radius * n[2]}, n);
    }
  const auto at = [segments](int i, int j) { return static_cast<uint16_t>(i * (segments + 1) + j); };
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < segments; ++j) {
      // The poles' quads shrink to one triangle each.
      if (i > 0) mesh.Triangle(at(i, j), at(i + 1, j), at(i, j + 1));
      if (i < rings - 1) mesh.Triangle(at(i + 1, j + 1), at(i, j + 1), at(i + 1, j));
    }
  return mesh;
}

namespace detail {
inline std::string Floats(const std::vector<float>& values) {
  std::string out;
  for (float v : values) out += (out.empty() ? "" : ",") + std::to_string(v);
  return out;
}
// The accessors and the primitive of one mesh; joints and weights bind
// every vertex wholly to joint 0 when skinned.
inline std::string Primitive(TGltfBuffer& buffer, const TGltfMesh& mesh, int material, bool skinned) {
  const int count = static_cast<int>(mesh.positions.size() / 3);
  std::vector<float> low{1e9f, 1e9f, 1e9f}, high{-1e9f, -1e9f, -1e9f};
  for (size_t i = 0; i < mesh.positions.size(); ++i) {
    low[i % 3] = std::min(low[i % 3], mesh.positions[i]);
    high[i % 3] = std::max(high[i % 3], mesh.positions[i]);
  }
  const auto n = [](int i) { return std::to_string(i); };
  const int p = buffer.Add(mesh.positions, kFloat, "VEC3", count,
                           ",\"min\":[" + Floats(low) + "],\"max\":[" + Floats(high) + "]");
  std::string attributes = "\"POSITION\":" + n(p) + ",\"NORMAL\":" + n(buffer.Add(mesh.normals, kFloat, "VEC3", count));
  if (!mesh.colours.empty()) attributes += ",\"COLOR_0\":" + n(buffer.Add(mesh.colours, kFloat, "VEC4", count));
  if (skinned) {
    attributes += ",\"JOINTS_0\":" + n(buffer.Add(std::vector<uint8_t>(count * 4, 0), kUnsignedByte, "VEC4", count));
    std::vector<float> weights(count * 4, 0.0f);
    for (int v = 0; v < count; ++v) weights[v * 4] = 1.0f;
    attributes += ",\"WEIGHTS_0\":" + n(buffer.Add(weights, kFloat, "VEC4", count));
  }
  const int idx = buffer.Add(mesh.indices, kUnsignedShort, "SCALAR", static_cast<int>(mesh.indices.size()));
  return "{\"primitives\":[{\"attributes\":{" + attributes + "},\"indices\":" + n(idx) + ",\"material\":" +
         n(material) + "}]}";
}
inline std::string Material(const TColour& c) {
  return "{\"pbrMetallicRoughness\":{\"baseColorFactor\":[" + Floats({c[0], c[1], c[2], c[3]}) + "]}}";
}
}  // namespace detail

// One node per mesh under a root node, one material per mesh.
inline std::string StaticGltf(const std::vector<TGltfMesh>& meshes) {
  TGltfBuffer buffer;
  std::string nodes = "{\"name\":\"root\",\"children\":[", children, meshList, materials;
  for (size_t i = 0; i < meshes.size(); ++i) {
    const std::string n = std::to_string(i);
    nodes += (i ? "," : "") + std::to_string(i + 1);
    children += ",{\"name\":\"part" + n + "\",\"mesh\":" + n + "}";
    meshList += (i ? "," : "") + detail::Primitive(buffer, meshes[i], static_cast<int>(i), false);
    materials += (i ? "," : "") + detail::Material(meshes[i].colour);
  }
  return "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],\"nodes\":[" + nodes + "]}" +
         children + "],\"meshes\":[" + meshList + "],\"materials\":[" + materials + "]," + buffer.Json() + "}";
}

// The mesh wholly bound to one joint that turns once about the vertical
// axis in `seconds` (animation "spin", keys every quarter turn) and bobs
// up by `lift` at half time.
inline std::string SpinningGltf(const TGltfMesh& mesh, float seconds, float lift) {
  TGltfBuffer buffer;
  const std::string primitive = detail::Primitive(buffer, mesh, 0, true);
  const int inverseBind = buffer.Add<float>({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, kFloat, "MAT4", 1);
  std::vector<float> times, turns;
  for (int k = 0; k <= 4; ++k) {
    const float angle = 3.14159265f * 0.25f * static_cast<float>(k);  // half of a quarter turn
    times.push_back(seconds * static_cast<float>(k) / 4);
    turns.insert(turns.end(), {0, std::sin(angle), 0, std::cos(angle)});
  }
  const int keys = buffer.Add(times, kFloat, "SCALAR", 5, ",\"min\":[0],\"max\":[" + std::to_string(seconds) + "]");
  const int rotations = buffer.Add(turns, kFloat, "VEC4", 5);
  const int bobTimes = buffer.Add<float>({0, seconds / 2, seconds}, kFloat, "SCALAR", 3,
                                         ",\"min\":[0],\"max\":[" + std::to_string(seconds) + "]");
  const int bobs = buffer.Add<float>({0, 0, 0, 0, lift, 0, 0, 0, 0}, kFloat, "VEC3", 3);
  const auto n = [](int i) { return std::to_string(i); };
  return "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],"
         "\"nodes\":[{\"name\":\"root\",\"children\":[1,2]},{\"name\":\"body\",\"mesh\":0,\"skin\":0},"
         "{\"name\":\"spin\"}],\"skins\":[{\"joints\":[2],\"inverseBindMatrices\":" + n(inverseBind) + "}],"
         "\"meshes\":[" + primitive + "],\"materials\":[" + detail::Material(mesh.colour) + "],"
         "\"animations\":[{\"name\":\"spin\",\"samplers\":[{\"input\":" + n(keys) + ",\"output\":" + n(rotations) +
         ",\"interpolation\":\"LINEAR\"},{\"input\":" + n(bobTimes) + ",\"output\":" + n(bobs) +
         ",\"interpolation\":\"LINEAR\"}],\"channels\":[{\"sampler\":0,\"target\":{\"node\":2,\"path\":\"rotation\"}},"
         "{\"sampler\":1,\"target\":{\"node\":2,\"path\":\"translation\"}}]}]," + buffer.Json() + "}";
}

}  // namespace modelfiles
