// Test helper: model files written by the tests themselves. A self-contained
// glTF (its buffer in a data URI) with a textured quad, a vertex-coloured
// triangle skinned to two joints and a one-channel animation; and a Wavefront
// OBJ without a material library.
#pragma once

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
// "arm" over one second. Without inverse bind matrices (which glTF allows)
// the skin's joints are bound by the identity.
inline std::string SkinnedGltf(bool withInverseBind = true) {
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
  const int moves = buffer.Add<float>({0, 1, 0, 0, 2, 0}, kFloat, "VEC3", 2);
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

}  // namespace modelfiles
