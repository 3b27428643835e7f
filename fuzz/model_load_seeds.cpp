// Writes the seed corpus of model_load_fuzz: the model files the model
// tests generate. Usage: model_load_seeds DIRECTORY
#include <cstdio>
#include <fstream>
#include <string>

#include "modellib/modelFiles.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
    return 2;
  }
  const std::string directory = argv[1];
  std::ofstream(directory + "/skinned.gltf", std::ios::binary) << modelfiles::SkinnedGltf();
  std::ofstream(directory + "/quad.obj", std::ios::binary) << modelfiles::QuadObj();
  return 0;
}
