// The crystal on the study's desk: a 3-D model (a six-sided gem turning in
// the air), written here as a self-contained glTF and packed like the
// pictures. The model is the look of a small character's outfit; its stand
// animations play the model's one animation in every direction.
#include <cmath>
#include <filesystem>
#include <fstream>

#include "demoGame.h"
#include "demoProject.h"
#include "kstables/gameXmlNames.h"
#include "kstables/tableIds.h"
#include "modellib/modelFiles.h"

using namespace xmlname;

namespace {

// Where the crystal floats: over the right end of the desk.
constexpr TPoint kCrystalSpot{486, 166};
constexpr int kCrystalScalePercent = 9;
constexpr float kTurnSeconds = 6.0f;

// Twelve facets between two tips round a ring of six, floating a little
// above its origin; the facets alternate between two blues.
modelfiles::TGltfMesh Gem() {
  modelfiles::TGltfMesh gem;
  const float pi = 3.14159265f, ring = 0.55f, radius = 0.3f;
  const modelfiles::TVec3 tips[2] = {{0, 1.0f, 0}, {0, 0.15f, 0}};
  for (int side = 0; side < 6; ++side) {
    const float a = 2 * pi * static_cast<float>(side) / 6, b = 2 * pi * static_cast<float>(side + 1) / 6;
    const modelfiles::TVec3 p{radius * std::cos(a), ring, radius * std::sin(a)};
    const modelfiles::TVec3 q{radius * std::cos(b), ring, radius * std::sin(b)};
    for (const modelfiles::TVec3& tip : tips) {
      // The facet's normal points away from the gem's axis and its tip's side.
      const float mx = (p[0] + q[0] + tip[0]) / 3, my = (p[1] + q[1] + tip[1]) / 3 - ring, mz = (p[2] + q[2] + tip[2]) / 3;
      const float length = std::sqrt(mx * mx + my * my + mz * mz);
      const modelfiles::TVec3 n{mx / length, my / length, mz / length};
      const uint16_t i = gem.Vertex(p, n), j = gem.Vertex(q, n), k = gem.Vertex(tip, n);
      gem.Triangle(i, j, k);
      const bool light = (side + (tip[1] > ring ? 0 : 1)) % 2 == 0;
      for (int v = 0; v < 3; ++v) gem.colours.insert(gem.colours.end(), {light ? 0.55f : 0.3f, light ? 0.75f : 0.45f, 1, 1});
    }
  }
  return gem;
}

}  // namespace

void BuildCrystal(TDemoProject& demo, TDemoContext& context) {
  const std::filesystem::path file = demo.OutputDirectory() / "models" / "crystal.gltf";
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << modelfiles::SpinningGltf(Gem(), kTurnSeconds, 0.06f);
  const std::string entry = demo.AddFile(file);

  TObjectHandle place = demo.Create(eObjects, context.study, SceneObjects, "Crystal's place");
  place.SetPoint(ObjectPosition, kCrystalSpot, kWriteOnChange);
  place.SetInt(ObjectDirection, 270, kWriteOnChange);

  TObjectHandle crystal = demo.Create(eCharacters, demo.Game(), GameCharacterLinks, "Crystal");
  demo.Text(crystal, CharacterName, "crystal");
  crystal.AddLink(CharacterStartObject, place, false);
  // The factor applies to scaled characters only; unscaled, the gem was
  // drawn at the model's full size, hanging from the ceiling.
  crystal.SetBool(CharacterScale, true, kWriteOnChange);
  crystal.SetInt(CharacterScaleFactor, kCrystalScalePercent, kWriteOnChange);

  TObjectHandle outfit = demo.Create(eOutfits, crystal, CharacterCurrentOutfit, "Glass");
  outfit.SetPath(OutfitModel, entry, kWriteOnChange);
  outfit.SetBool(OutfitModelUseToonShading, true, kWriteOnChange);
  outfit.SetBool(OutfitModelShowOutline, true, kWriteOnChange);
  outfit.SetInt(OutfitModelOutlineColor, 0x402010, kWriteOnChange);
  outfit.SetInt(OutfitModelOutlineWidth, 3, kWriteOnChange);
  outfit.SetInt(OutfitModelShadow, 1, kWriteOnChange);
  outfit.SetInt(OutfitModelShadowVisibility, 40, kWriteOnChange);
  outfit.SetInt(OutfitModelAmbientOcclusion, 0, kWriteOnChange);
  outfit.SetInt(OutfitCameraAngle, 15, kWriteOnChange);
  // The new outfit's stand and walk animations play the model's animation.
  for (int field : {OutfitStandingAnimations, OutfitWalkAnimations}) {
    TObjectList animations;
    outfit.GetLinks(field, 0, animations);
    for (TObjectHandle animation : animations) {
      animation.SetInt(AnimationModelAnimIndex, 0, kWriteOnChange);
      animation.SetInt(AnimationModelAnimSpeed, 0, kWriteOnChange);
    }
  }

  demo.Say(demo.Action(crystal, CharacterActions, kOnCommand, context.lookCommand),
           "A crystal, turning slowly in the air above the desk. Grandfather never said how.");
  demo.Say(demo.Action(crystal, CharacterActions, kOnCommand, context.takeCommand),
           "It slips away from my fingers every time.");
  context.crystal = crystal;
}
