// The importer call, with a file system of one read-only memory file, in a
// child process.
#include "modellib/modelImport.h"

#include <assimp/cexport.h>
#include <assimp/cfileio.h>
#include <assimp/cimport.h>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "modellib/meshBuffers.h"
#include "modellib/modelPrograms.h"
#include "platform/isolatedCall.h"

namespace {
// The name the importer is given: no extension, so the importer picks the
// format from the bytes alone.
constexpr const char* kMemoryFileName = "$$$___magic___$$$.";
// The importer's own lossless binary scene format, in which the child hands
// the finished scene back.
constexpr const char* kBinaryFormat = "assbin";

// These steps pair with the properties set in `ImportWithSettings`. Triangulation plus sorting by
// primitive type, with points and lines removed, leaves triangles. `LimitBoneWeights` and
// `SplitByBoneCount` take their limits from `kBonesPerVertex` and `kMaxBoneMatrices`.
constexpr unsigned int kPostProcessSteps =
    aiProcess_JoinIdenticalVertices | aiProcess_Triangulate | aiProcess_GenSmoothNormals |
    aiProcess_SplitLargeMeshes | aiProcess_LimitBoneWeights | aiProcess_ValidateDataStructure |
    aiProcess_ImproveCacheLocality | aiProcess_RemoveRedundantMaterials | aiProcess_SortByPType |
    aiProcess_FindDegenerates | aiProcess_FindInvalidData | aiProcess_GenUVCoords | aiProcess_TransformUVCoords |
    aiProcess_FindInstances | aiProcess_OptimizeMeshes | aiProcess_SplitByBoneCount;

// The caller's bytes, not owned; they must outlive the import call.
struct TMemorySource {
  const uint8_t* bytes;
  size_t size;
};

// One per open, each with its own read position, starting at 0.
struct TOpenMemoryFile {
  const TMemorySource* source;
  size_t position;
};

TOpenMemoryFile& OpenFileOf(aiFile* file) { return *reinterpret_cast<TOpenMemoryFile*>(file->UserData); }

// Only whole elements are read. Example: size 4, count 10, 9 bytes left gives `whole = min(10, 2)
// = 2`, copies 8 bytes and advances 8, leaving 1 byte unread. A size of 0 returns before the
// division.
size_t ReadMemory(aiFile* file, char* buffer, size_t size, size_t count) {
  TOpenMemoryFile& open = OpenFileOf(file);
  if (size == 0 || !buffer) return 0;
  const size_t left = open.source->size - open.position;
  const size_t whole = std::min(count, left / size);
  if (whole > 0) std::memcpy(buffer, open.source->bytes + open.position, whole * size);
  open.position += whole * size;
  return whole;
}

// Every write reports zero elements written.
size_t WriteNothing(aiFile*, const char*, size_t, size_t) { return 0; }

size_t TellMemory(aiFile* file) { return OpenFileOf(file).position; }

size_t SizeOfMemory(aiFile* file) { return OpenFileOf(file).source->size; }

// Example: position 10, a move of -4 arrives wrapped, and 10 plus it gives 6. Any origin other
// than set, current or end fails.
aiReturn SeekMemory(aiFile* file, size_t offset, aiOrigin origin) {
  TOpenMemoryFile& open = OpenFileOf(file);
  size_t base = 0;
  if (origin == aiOrigin_CUR) base = open.position;
  else if (origin == aiOrigin_END) base = open.source->size;
  else if (origin != aiOrigin_SET) return aiReturn_FAILURE;
  // Offsets from the importer are unsigned; moving backwards arrives as a
  // wrapped value, which the sum undoes.
  const size_t target = base + offset;
  // The end itself is a valid position. A move before the start wraps to a value above the size
  // and fails here too, with the position left as it was.
  if (target > open.source->size) return aiReturn_FAILURE;
  open.position = target;
  return aiReturn_SUCCESS;
}

void FlushNothing(aiFile*) {}

// Only the exact memory name opens, and never with `w` or `a` in the mode. Every other name the
// importer asks for gets `nullptr`.
aiFile* OpenMemory(aiFileIO* io, const char* name, const char* mode) {
  if (!name || std::strcmp(name, kMemoryFileName) != 0 || !mode || std::strchr(mode, 'w') || std::strchr(mode, 'a'))
    return nullptr;
  // `io->UserData` is the `TMemorySource` on `ImportWithSettings`' stack.
  auto* open = new TOpenMemoryFile{reinterpret_cast<const TMemorySource*>(io->UserData), 0};
  return new aiFile{ReadMemory, WriteNothing,  TellMemory, SizeOfMemory,
                    SeekMemory, FlushNothing, reinterpret_cast<aiUserData>(open)};
}

// Frees both allocations made by `OpenMemory`; a null file is ignored.
void CloseMemory(aiFileIO*, aiFile* file) {
  if (!file) return;
  delete reinterpret_cast<TOpenMemoryFile*>(file->UserData);
  delete file;
}

// The import with the renderer's settings. The caller releases the scene
// (aiReleaseImport) when it is not null, else error holds the reason.
const aiScene* ImportWithSettings(const uint8_t* bytes, size_t size, std::string& error) {
  // The store is released right after the import, whatever its result.
  aiPropertyStore* properties = aiCreatePropertyStore();
  aiSetImportPropertyInteger(properties, AI_CONFIG_IMPORT_TER_MAKE_UVS, 1);
  // In degrees: faces meeting at a sharper angle keep separate normals.
  aiSetImportPropertyFloat(properties, AI_CONFIG_PP_GSN_MAX_SMOOTHING_ANGLE, 80.0f);
  aiSetImportPropertyInteger(properties, AI_CONFIG_PP_SBP_REMOVE, aiPrimitiveType_POINT | aiPrimitiveType_LINE);
  aiSetImportPropertyInteger(properties, AI_CONFIG_GLOB_MEASURE_TIME, 1);
  aiSetImportPropertyInteger(properties, AI_CONFIG_PP_LBW_MAX_WEIGHTS, kBonesPerVertex);
  aiSetImportPropertyInteger(properties, AI_CONFIG_PP_SBBC_MAX_BONES, kMaxBoneMatrices);

  // Both live on this frame, so the memory file system is valid only for the call below.
  TMemorySource source{bytes, size};
  aiFileIO files{OpenMemory, CloseMemory, reinterpret_cast<aiUserData>(&source)};
  const aiScene* scene = aiImportFileExWithProperties(kMemoryFileName, kPostProcessSteps, &files, properties);
  aiReleasePropertyStore(properties);
  // A null or empty importer message is replaced with a fixed reason, so `error` is never left
  // empty on failure.
  if (!scene) {
    const char* reason = aiGetErrorString();
    error = reason && *reason ? reason : "The importer made no scene.";
  }
  return scene;
}

// The child's part: the import, then the finished scene in the importer's
// own binary form; on failure the reason.
bool ImportToBinary(const uint8_t* bytes, size_t size, std::vector<uint8_t>& output) {
  std::string error;
  const aiScene* scene = ImportWithSettings(bytes, size, error);
  const aiExportDataBlob* blob = scene ? aiExportSceneToBlob(scene, kBinaryFormat, 0) : nullptr;
  if (scene && !blob) error = "The imported scene could not be handed over.";
  if (blob) {
    const auto* data = static_cast<const uint8_t*>(blob->data);
    output.assign(data, data + blob->size);
    aiReleaseExportBlob(blob);
  } else {
    output.assign(error.begin(), error.end());
  }
  // The child's scene is released only after its export is copied out.
  if (scene) aiReleaseImport(scene);
  return blob != nullptr;
}
}  // namespace

TModelImport::~TModelImport() { Release(); }

void TModelImport::Release() {
  if (scene_) aiReleaseImport(scene_);
  scene_ = nullptr;
}

// State is reset first, so a failed import leaves no earlier scene or reason behind. Empty input
// is refused without starting a child.
bool TModelImport::Import(const uint8_t* bytes, size_t size) {
  Release();
  error_.clear();
  timedOut_ = false;
  if (!bytes || size == 0) {
    error_ = "The model file is empty.";
    return false;
  }
  // `bytes` is captured by reference, and the child runs `ImportToBinary` under `timeLimitMs_`.
  const platform::TIsolatedResult result = platform::RunIsolated(
      [&](std::vector<uint8_t>& output) { return ImportToBinary(bytes, size, output); }, timeLimitMs_);
  switch (result.outcome) {
    case platform::TIsolatedOutcome::eDone:
      // The importer takes a 32-bit length.
      if (result.output.size() > std::numeric_limits<unsigned int>::max()) {
        error_ = "The imported scene is too large.";
        break;
      }
      // This process reads only the child's binary form with the format named, never the model
      // file's own bytes.
      scene_ = aiImportFileFromMemory(reinterpret_cast<const char*>(result.output.data()),
                                      static_cast<unsigned int>(result.output.size()), 0, kBinaryFormat);
      if (!scene_) error_ = "The imported scene could not be taken over.";
      break;
    case platform::TIsolatedOutcome::eFailed:
      // The child's output is taken as the reason text.
      error_.assign(result.output.begin(), result.output.end());
      break;
    case platform::TIsolatedOutcome::eCrashed:
      error_ = "The importer crashed on the file (signal " + std::to_string(result.signal) + ").";
      break;
    case platform::TIsolatedOutcome::eTimedOut:
      // Whole seconds by integer division: 60000 gives 60, 1500 gives 1.
      error_ = "The importer took longer than " + std::to_string(timeLimitMs_ / 1000) + " seconds.";
      // The only place `timedOut_` is set, so `FailedForNow` is true for timeouts alone.
      timedOut_ = true;
      break;
    case platform::TIsolatedOutcome::eNotStarted:
      // Falls back to importing here; `ImportInThisProcess` resets the state again itself.
      return ImportInThisProcess(bytes, size);
  }
  return scene_ != nullptr;
}

bool TModelImport::ImportInThisProcess(const uint8_t* bytes, size_t size) {
  Release();
  error_.clear();
  timedOut_ = false;
  // The importer's reason is written straight into `error_`.
  scene_ = ImportWithSettings(bytes, size, error_);
  return scene_ != nullptr;
}
