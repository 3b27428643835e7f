// The import of one model file's bytes through the asset importer: the
// property store and post-processing steps the renderer relies on
// (triangles only, smooth normals, at most four bone weights per vertex,
// meshes split so that no mesh has more bones than the vertex program
// holds), with the importer's file access held to those bytes. A model file
// cannot make the importer open any other file of the machine; formats that
// need companion files (an OBJ's material library, a glTF's separate
// buffers) import without them or not at all. The importer itself runs in a
// child process and hands back its finished scene in its own binary form:
// it is known to crash on some broken and even on some valid files, and a
// model must not take the game down with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct aiScene;

class TModelImport {
 public:
  // The time an import may take before it counts as failed.
  static constexpr int kTimeLimitMs = 60000;

  // Each import of this object may take timeLimitMs (0 times every import
  // out, as tests want).
  explicit TModelImport(int timeLimitMs = kTimeLimitMs) : timeLimitMs_(timeLimitMs) {}
  ~TModelImport();
  TModelImport(const TModelImport&) = delete;
  TModelImport& operator=(const TModelImport&) = delete;

  // Imports the bytes (the caller keeps them); false when the importer made
  // no scene, with its reason in GetError. A second import replaces the first.
  bool Import(const uint8_t* bytes, size_t size);
  const aiScene* GetScene() const { return scene_; }
  const std::string& GetError() const { return error_; }
  // Whether the last import failed for a reason of the moment rather than
  // of the file: the importer ran out of time, which on a busy machine says
  // nothing about the bytes. Every other failure is the file's own.
  bool FailedForNow() const { return timedOut_; }
  void Release();

  // The same import without a child process: used when none can be
  // started, and to measure what the child costs.
  bool ImportInThisProcess(const uint8_t* bytes, size_t size);

 private:
  const int timeLimitMs_;
  const aiScene* scene_ = nullptr;
  std::string error_;
  bool timedOut_ = false;
};
