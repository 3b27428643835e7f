// Models loaded from a game container and read in a real (Xvfb, Mesa)
// OpenGL context: a self-contained glTF and an OBJ give their vertex counts,
// texture coordinates, colours and bones; the project's textures are
// uploaded the right way up; missing and surplus textures, files the
// importer cannot read or crashes on, and drivers without framebuffer
// objects give their warnings; the camera and light follow the outfit.
#include "modellib/model.h"

#include <gtest/gtest.h>

#include <GL/glew.h>
#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "graphicslib/picture.h"
#include "graphicslib/picture_container.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"
#include "modelFiles.h"
#include "modelGLFixture.h"
#include "modellib/modelAnimator.h"
#include "modellib/modelCamera.h"
#include "modellib/modelLight.h"
#include "modellib/shader.h"
#include "testsupport/log_capture.h"
#include "testsupport/scratch_dir.h"

namespace {
// Container entries, in this order.
enum TEntry { eGltf, eObj, eOrangePng, eStripesPng, eJunk, eCrashingGltf };

// A PNG written through the picture writer from 0xAABBGGRR pixels.
std::vector<uint8_t> Png(int width, int height, const std::function<uint32_t(int, int)>& at) {
  // The scratch directory lives until the function returns. The picture writer saves to a file,
  // and the file is read back as bytes before the directory goes.
  TScratchDir dir;
  TPictureIO picture;
  picture.SetSize(width, height);
  EXPECT_TRUE(picture.InitMemory(true));
  for (int y = 0; y < height; ++y) {
    uint8_t* pos = picture.GetRow(y);
    for (int x = 0; x < width; ++x) {
      const uint32_t c = at(x, y);
      // The pixel is split as 0xAABBGGRR: red is the low byte and alpha the high one, so
      // 0xFF4080FF gives red 255, green 128, blue 64 and alpha 255. WritePixel returns the next
      // position, which walks pos along the row.
      pos = picture.WritePixel(pos, c & 255, (c >> 8) & 255, (c >> 16) & 255, c >> 24);
    }
  }
  const auto path = dir / "texture.png";
  EXPECT_TRUE(picture.SaveToFile(path.string(), false));
  return ReadBytes(path);
}

// Copies count floats starting at from. The iterators are not checked, so from + count must stay
// within the vector.
std::vector<float> Slice(const std::vector<float>& values, size_t from, size_t count) {
  return {values.begin() + static_cast<long>(from), values.begin() + static_cast<long>(from + count)};
}

// Checks that loading left the default cursor set, whether the load succeeded or failed.
bool ArrowIsBack() { return SDL_GetCursor() == SDL_GetDefaultCursor(); }
}  // namespace

// Adds a picture container of six entries, added in TEntry order, and a new outfit object whose
// settings the models read. Models are loaded by the container's entry names.
class ModelTest : public TModelGLTest {
 protected:
  void SetUp() override {
    TModelGLTest::SetUp();
    // A skip or a failed ASSERT in the base SetUp only returns from that function. The derived
    // SetUp must therefore stop here before building the container.
    if (IsSkipped() || HasFatalFailure()) return;
    // The entries must stay in TEntry order, because Entry looks up each name by that index.
    container_ = std::make_unique<TPictureContainer>(std::vector<TPictureEntry>{
        {"hero.gltf", modelfiles::Bytes(modelfiles::SkinnedGltf())},
        {"square.obj", modelfiles::Bytes(modelfiles::QuadObj())},
        {"orange.png", Png(2, 2, [](int, int) { return 0xFF4080FFu; })},
        // Top row white, bottom row opaque blue: shows which row comes first.
        {"stripes.png", Png(2, 2, [](int, int y) { return y == 0 ? 0xFFFFFFFFu : 0xFFFF0000u; })},
        {"junk.bin", std::vector<uint8_t>(500, 0x5A)},
        {"nobind.gltf", modelfiles::Bytes(modelfiles::SkinnedGltf(false))},
    });
    // A new outfit object gives every test the default camera, light, scale and effects.
    outfit_ = game_.CreateObject(eOutfits, TObjectHandle(), -1);
  }
  void TearDown() override {
    // The container is released before the base TearDown closes the renderer and the window,
    // rather than at the fixture's destruction after them.
    container_.reset();
    TModelGLTest::TearDown();
  }

  const std::string& Entry(TEntry entry) const { return container_->Name(entry); }
  std::vector<TUtf8String> Paths(const std::vector<std::string>& names) const {
    std::vector<TUtf8String> paths;
    for (const auto& name : names) paths.emplace_back(name);
    return paths;
  }
  // Loads and reads the entry with the texture list.
  std::unique_ptr<Model> LoadAndRead(TEntry entry, const std::vector<std::string>& textures = {}) {
    auto model = std::make_unique<Model>();
    EXPECT_TRUE(model->Load(Entry(entry), outfit_));
    model->SetTextureList(Paths(textures));
    EXPECT_TRUE(model->Read());
    return model;
  }

  TKestrovaneGame game_;
  TObjectHandle outfit_;
  std::unique_ptr<TPictureContainer> container_;
};

TEST_F(ModelTest, SelfContainedGltfLoadsFromTheContainer) {
  // The framebuffer binding is recorded before the read, so the check below can show that making
  // the render targets puts the game's binding back.
  GLint framebufferBefore = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebufferBefore);
  TLogCapture log;
  // The stripes texture is the one whose rows are checked further down.
  auto model = LoadAndRead(eGltf, {Entry(eStripesPng)});
  EXPECT_TRUE(model->IsRead());
  EXPECT_TRUE(ArrowIsBack());
  EXPECT_TRUE(log.Has(LOG_MESSAGE, "Model \"" + Entry(eGltf) + "\" loaded successfully."));
  EXPECT_EQ(log.Count(LOG_WARNING), 0u);

  // The quad: its texture coordinates as the file gives them (the importer
  // counts v from the bottom, the upload puts the top row first), the
  // material's colour.
  ASSERT_EQ(model->GetMeshCount(), 2);
  const MeshBuffers* quad = model->GetMeshBuffers(0);
  ASSERT_NE(quad, nullptr);
  EXPECT_EQ(quad->vertexCount, 4);
  EXPECT_EQ(quad->faceCount, 2);
  EXPECT_EQ(quad->textureCoordinates, (std::vector<float>{0, 0, 1, 0, 1, 1, 0, 1}));
  EXPECT_EQ(Slice(quad->colours, 0, 4), (std::vector<float>{1, 0.5f, 0.25f, 1}));
  EXPECT_EQ(quad->materialIndex, 0);
  // The triangle: vertex colours and two bones.
  const MeshBuffers* triangle = model->GetMeshBuffers(1);
  ASSERT_NE(triangle, nullptr);
  EXPECT_EQ(triangle->vertexCount, 3);
  EXPECT_EQ(triangle->boneCount, 2);
  EXPECT_EQ(triangle->colours, (std::vector<float>{1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1}));
  // Each vertex has four bone slots, and unused slots hold 0. The first vertex's first slot is
  // bone 1. The second vertex's first two slots are bones 0 and 1, and the weights below give each
  // of them half.
  EXPECT_EQ(Slice(triangle->boneIndices, 0, 8), (std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0}));
  EXPECT_EQ(Slice(triangle->boneWeights, 4, 4), (std::vector<float>{0.5f, 0.5f, 0, 0}));
  const TModelBoundingBox& box = model->GetBoundingBox();
  EXPECT_EQ(std::vector<float>(box.min, box.min + 3), (std::vector<float>{0, 0, 0}));
  // The box spans both meshes, and it is flat in z.
  EXPECT_EQ(std::vector<float>(box.max, box.max + 3), (std::vector<float>{3, 1, 0}));

  // What the draw needs: the animator, the targets, the main program.
  ASSERT_NE(model->GetAnimator(), nullptr);
  EXPECT_EQ(model->GetAnimator()->GetAnimIndex(), 0);
  EXPECT_GE(model->GetRenderTexture(), 0);
  EXPECT_EQ(model->GetPicture()->GetWidth(), Model::kPictureSide);
  // Read makes both framebuffers and the diffuse program. With the outfit's defaults there is no
  // toon program.
  EXPECT_NE(model->GetMultisampleFramebuffer(), 0u);
  EXPECT_NE(model->GetResolveFramebuffer(), 0u);
  ASSERT_NE(model->GetProgram(eDiffuseProgram), nullptr);
  EXPECT_TRUE(model->GetProgram(eDiffuseProgram)->IsValid());
  EXPECT_EQ(model->GetProgram(eToonProgram), nullptr);
  GLint framebufferAfter = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebufferAfter);
  EXPECT_EQ(framebufferAfter, framebufferBefore) << "the game's own framebuffer stays bound";

  // The texture holds the picture top row first, red first.
  ASSERT_EQ(model->GetTextures().size(), 1u);
  const int name = model->GetTextures()[0]->name;
  ASSERT_GE(name, 0);
  std::vector<uint8_t> texels(2 * 2 * 4);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(name));
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  // The four RGBA texels are the two white texels of the top row followed by the two opaque blue
  // ones. The picture's top row is therefore texture row 0.
  EXPECT_EQ(texels, (std::vector<uint8_t>{255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255}));
  EXPECT_FALSE(gfx_->CheckLastError());

  // A second read changes nothing.
  const int renderTexture = model->GetRenderTexture();
  log.Clear();
  EXPECT_TRUE(model->Read());
  EXPECT_EQ(model->GetRenderTexture(), renderTexture);
  EXPECT_EQ(log.Records().size(), 0u);
}

TEST_F(ModelTest, ObjLoadsWithFlippedCoordinatesAndItsDefaultMaterial) {
  auto model = LoadAndRead(eObj);
  ASSERT_EQ(model->GetMeshCount(), 1);
  const MeshBuffers* square = model->GetMeshBuffers(0);
  ASSERT_NE(square, nullptr);
  EXPECT_EQ(square->vertexCount, 4) << "the two triangles share two vertices";
  EXPECT_EQ(square->faceCount, 2);
  // vt (0, 0) is the picture's bottom left, the last row.
  EXPECT_EQ(Slice(square->textureCoordinates, 0, 2), (std::vector<float>{0, 1}));
  // Positions take four components per vertex. Floats 8-11 are the third vertex, (2, 2, 0) with w
  // 1, and its vt (1, 1) appears as (1, 0) at floats 4-5.
  EXPECT_EQ(Slice(square->positions, 8, 4), (std::vector<float>{2, 2, 0, 1}));
  EXPECT_EQ(Slice(square->textureCoordinates, 4, 2), (std::vector<float>{1, 0}));
  // Without its material library the importer's default material is grey.
  EXPECT_NEAR(square->colours[0], 0.6f, 1e-6);
  EXPECT_EQ(square->colours[3], 1.0f);
  EXPECT_EQ(model->GetAnimator(), nullptr) << "no animations, no animator";
  // The square lies in the z = 0 plane and faces +z.
  EXPECT_EQ(Slice(square->normals, 0, 3), (std::vector<float>{0, 0, 1}));
}

TEST_F(ModelTest, TextureListWarnings) {
  struct Row {
    const char* what;
    std::vector<std::string> textures;
    std::vector<bool> loaded;
    std::string warning;
  };
  const std::string missing = "missing.png#k#-01#00042#";
  // A missing entry keeps its slot, with a negative texture name and no picture. A list longer
  // than the model's materials loads no textures and warns once. An empty list loads nothing and
  // stays silent.
  const std::vector<Row> rows = {
      {"one missing among two", {Entry(eOrangePng), missing}, {true, false},
       "The texture file \"" + missing + "\" of model \"" + Entry(eGltf) + "\" was not found."},
      {"more textures than materials", {Entry(eOrangePng), Entry(eOrangePng), Entry(eStripesPng)}, {},
       "The number of textures in the KPF file and the model file \"" + Entry(eGltf) + "\" differ."},
      {"none", {}, {}, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TLogCapture log;
    auto model = LoadAndRead(eGltf, row.textures);
    // ASSERT on the size comes first, so the loop's indexing stays in range.
    ASSERT_EQ(model->GetTextures().size(), row.loaded.size());
    for (size_t i = 0; i < row.loaded.size(); ++i) {
      EXPECT_EQ(model->GetTextures()[i]->name >= 0, row.loaded[i]) << i;
      EXPECT_EQ(model->GetTextures()[i]->picture != nullptr, row.loaded[i]) << i;
    }
    if (!row.warning.empty()) {
      EXPECT_TRUE(log.Has(LOG_WARNING, row.warning));
    }
    // A failing row gives exactly one warning, and the other rows give none.
    EXPECT_EQ(log.Count(LOG_WARNING), row.warning.empty() ? 0u : 1u);
  }
}

TEST_F(ModelTest, FilesThatDoNotLoad) {
  struct Row {
    const char* what;
    std::string file;
    bool partOfThisLoad;  // whether the model's own warning is expected
  };
  // Load fails in every row. Only files that were found but rejected or crashed in the importer
  // give the loading warning; names that resolve to nothing fail earlier. In every row a later
  // Read returns false and logs its own message.
  const std::vector<Row> rows = {
      {"an entry no container holds", "ghost.gltf#k#-01#00077#", false},
      {"a plain file that is not there", "/nonexistent/ghost.obj", false},
      {"bytes of no model format", Entry(eJunk), true},
      // glTF allows a skin without inverse bind matrices; Debian 12's
      // importer crashes on it.
      {"a valid skin the importer crashes on", Entry(eCrashingGltf), true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TLogCapture log;
    Model model;
    EXPECT_FALSE(model.Load(row.file, outfit_));
    EXPECT_TRUE(ArrowIsBack());
    EXPECT_EQ(log.Has(LOG_WARNING, "Error loading model \"" + row.file + "\"."), row.partOfThisLoad);
    EXPECT_FALSE(model.Read());
    EXPECT_TRUE(log.Has(LOG_MESSAGE, "Error reading model \"" + row.file + "\"."));
    EXPECT_FALSE(model.IsRead());
  }
}

// For each row, Open builds a new renderer with the listed features hidden before it starts.
// Framebuffer objects may come from OpenGL 3.0, the ARB extension or the EXT extension, and the
// EXT route also needs the blit and multisample extensions.
TEST_F(ModelTest, FramebufferObjectsFromAnyOfTheThreeSources) {
  struct Row {
    const char* what;
    std::vector<std::string> hidden;
    std::string warning;  // empty: models load
  };
  const std::string noObject =
      "Missing OpenGL extension GL_EXT_framebuffer_object or GL_ARB_framebuffer_object. 3D models cannot be "
      "displayed.";
  const std::vector<Row> rows = {
      {"OpenGL 3.0", {}, ""},
      {"the ARB extension alone", {"GL_VERSION_3_0", "GL_EXT_framebuffer_object"}, ""},
      {"the EXT extensions alone", {"GL_VERSION_3_0", "GL_ARB_framebuffer_object"}, ""},
      {"none", {"GL_VERSION_3_0", "GL_ARB_framebuffer_object", "GL_EXT_framebuffer_object"}, noObject},
      {"EXT without blits",
       {"GL_VERSION_3_0", "GL_ARB_framebuffer_object", "GL_EXT_framebuffer_blit"},
       "Missing OpenGL extension GL_EXT_framebuffer_blit. 3D models cannot be displayed."},
      {"EXT without multisampling",
       {"GL_VERSION_3_0", "GL_ARB_framebuffer_object", "GL_EXT_framebuffer_multisample"},
       "Missing OpenGL extension GL_EXT_framebuffer_multisample. 3D models cannot be displayed."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Open([&](TGraphicsOGL& gfx) {
      for (const auto& feature : row.hidden) gfx.Features().Hide(feature);
    });
    TLogCapture log;
    Model model;
    const bool loads = row.warning.empty();
    EXPECT_EQ(model.CheckForExtensions(), loads);
    EXPECT_EQ(model.Load(Entry(eGltf), outfit_), loads);
    EXPECT_EQ(model.Read(), loads);
    EXPECT_EQ(model.HasExtensions(), loads);
    if (!loads) {
      EXPECT_TRUE(log.Has(LOG_WARNING, row.warning));
    }
    EXPECT_EQ(log.Count(LOG_WARNING), loads ? 0u : 2u) << "one for the check, one for the load";
    EXPECT_FALSE(gfx_->CheckLastError());
  }
}

TEST_F(ModelTest, CameraAndLightFollowTheOutfit) {
  // An unread model has no camera yet. CheckForExtensions runs first, so the message concerns only
  // the missing read.
  Model unread;
  TLogCapture log;
  unread.CheckForExtensions();
  unread.Update(0);
  EXPECT_TRUE(log.Has(LOG_MESSAGE, "Update error: The model \"\" has not yet been read."));
  EXPECT_EQ(unread.GetCamera(), nullptr);

  // A new outfit: light (1, 1, 1) in 9345433 with ambient 6717311, camera
  // level with the model.
  auto model = LoadAndRead(eGltf);
  ASSERT_NE(model->GetCamera(), nullptr);
  ASSERT_NE(model->GetLight(), nullptr);
  // The outfit's light y of 1 comes out as -1, and the -3 set below comes out as 3: the model
  // negates the light's y.
  EXPECT_EQ(model->GetLight()->GetPosition(), glm::vec3(1, -1, 1));
  EXPECT_EQ(model->GetLight()->GetDiffuseColor(), glm::vec4(153 / 255.0f, 153 / 255.0f, 142 / 255.0f, 1));
  EXPECT_EQ(model->GetLight()->GetAmbientColor(), glm::vec4(127 / 255.0f, 127 / 255.0f, 102 / 255.0f, 1));
  EXPECT_EQ(model->GetCamera()->GetAngle(), 0.0f);
  EXPECT_EQ(model->GetCamera()->GetHeight(), 0.0f);
  // The rotation starts at 90, and Update(180) below gives 270, so the direction passed in is
  // added to 90.
  EXPECT_EQ(model->GetRotation(), 90.0f);

  // Model height 1 (y from 0 to 1) at scale 2: a camera height of 50 looks
  // at -0.5 x (2 x 1 x 0.5).
  outfit_.SetInt(xmlname::OutfitModelScaleFactor, 200, 0);
  outfit_.SetInt(xmlname::OutfitCameraHeight, 50, 0);
  outfit_.SetInt(xmlname::OutfitCameraAngle, 120, 0);
  outfit_.SetFloat(xmlname::OutfitLightPosY, -3.0f, 0);
  // Colour 0x0000FF gives diffuse (1, 0, 0, 1), so the integer holds red in its low byte.
  outfit_.SetInt(xmlname::OutfitLightColor, 0x0000FF, 0);
  log.Clear();
  model->Update(180);
  EXPECT_TRUE(log.Has(LOG_WARNING,
                      "The value for VOutfitCameraAngle is out of the valid range [-90, 90]. The model might not be "
                      "visible."));
  EXPECT_EQ(model->GetScale(), 2.0f);
  EXPECT_EQ(model->GetRotation(), 270.0f);
  EXPECT_FLOAT_EQ(model->GetCamera()->GetHeight(), -0.5f);
  EXPECT_EQ(model->GetCamera()->GetAngle(), 120.0f) << "the camera limits it itself";
  EXPECT_EQ(model->GetLight()->GetPosition(), glm::vec3(1, 3, 1));
  EXPECT_EQ(model->GetLight()->GetDiffuseColor(), glm::vec4(1, 0, 0, 1));

  outfit_.SetInt(xmlname::OutfitModelScaleFactor, -50, 0);
  model->Update(-1);
  EXPECT_EQ(model->GetScale(), 1.0f) << "a negative scale counts as 100 percent";
}
