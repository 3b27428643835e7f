// What one model's frame costs in its 1024 x 1024 picture: a skinned sphere
// of 9,000 triangles turning, with its effects off, with all of them on
// (toon, outline, ambient occlusion, projected shadow) and with the widest
// outline (44 dilation passes), each frame finished with glFinish. Beside
// them, in the same run, one calibrated full-screen pass: a 1024 x 1024
// texture copied through a one-line program into a 1024 x 1024 target. The
// ratios say how many such passes a model's frame is worth.
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "benchRenderer.h"
#include "frameRate.h"
#include "graphicslib/gl_client_state.h"
#include "graphicslib/graphics_instance.h"
#include "graphicslib/graphicsOGL.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"
#include "modellib/framebufferProcs.h"
#include "modellib/model.h"
#include "modellib/modelFiles.h"
#include "modellib/modelPrograms.h"
#include "modellib/shader.h"
#include "testsupport/gl_test_window.h"

namespace {
using namespace xmlname;
// Side of the model's square picture; the copy pass sizes its textures, framebuffer and viewport
// from it, so the calibrated pass covers the same area as one model frame.
constexpr int kSide = ::Model::kPictureSide;

// GLSL 1.20 fragment stage that does one texture read per pixel and nothing else;
// DrawFullScreenPass binds the sampler named "texture" to unit 0.
const char* const kCopyFragment = R"(#version 120
uniform sampler2D texture;
varying vec2 outTexCoord;
void main() {
  gl_FragColor = texture2D(texture, outTexCoord);
}
)";

// The values are also the benchmark arguments and the indices into frameRates and kNames, so their
// order must stay 0, 1, 2 as those arrays expect.
enum TLook { eEffectsOff, eAllEffects, eWidestOutline };

class TModelScene {
 public:
  // ready_ stays false on any failure: no renderer returns early, and a model that fails to load
  // or read keeps MakeCopyPass from running at all, because && short-circuits.
  TModelScene() : window_(64, 64) {
    gfx_ = OpenBenchRenderer(window_, 256 * 1024);
    if (!gfx_) return;
    SetGraphics(gfx_.get());
    outfit_ = game_.CreateObject(eOutfits, TObjectHandle(), -1);
    // The process id in the name keeps two runs at the same time from writing the same file; it is
    // removed once Read has finished.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("ks_model_draw_bench_" + std::to_string(getpid()) + ".gltf");
    std::ofstream(file) << modelfiles::SpinningGltf(modelfiles::Sphere({0, 0.5f, 0}, 0.5f, 48, 96, {0.8f, 0.3f, 0.2f, 1}),
                                                    2.0f, 0.2f);
    model_ = std::make_unique<::Model>();
    ready_ = model_->Load(file.string(), outfit_) && model_->Read() && MakeCopyPass();
    std::filesystem::remove(file);
  }
  // Each GL object is freed only if it was made, so a half-built scene from a failed constructor
  // still tears down; members are destroyed after this body, so the window and renderer outlive
  // these calls.
  ~TModelScene() {
    const TModelFramebufferProcs& gl = GetFramebufferProcs();
    if (copyFramebuffer_ && gl.deleteFramebuffers) gl.deleteFramebuffers(1, &copyFramebuffer_);
    if (!copyTextures_.empty()) glDeleteTextures(2, copyTextures_.data());
    copy_.reset();
    model_.reset();
    SetGraphics(nullptr);
  }

  bool Ready() const { return ready_; }

  // Effects off: no shadow, no occlusion, no toon, no outline. All effects: shadow 2, occlusion
  // 100, toon on, outline of width 5. Widest outline: only the outline, at width 100. Camera angle
  // 20 in each.
  void SetLook(TLook look) {
    outfit_.SetInt(OutfitModelShadow, look == eAllEffects ? 2 : 0, 0);
    outfit_.SetInt(OutfitModelAmbientOcclusion, look == eAllEffects ? 100 : 0, 0);
    outfit_.SetBool(OutfitModelUseToonShading, look == eAllEffects, 0);
    outfit_.SetBool(OutfitModelShowOutline, look != eEffectsOff, 0);
    outfit_.SetInt(OutfitModelOutlineWidth, look == eWidestOutline ? 100 : 5, 0);
    outfit_.SetInt(OutfitCameraAngle, 20, 0);
  }
  // One game frame of the model: settings, pose, passes, resolve.
  void DrawModel() {
    // Time moves 40 each frame so the sphere keeps turning, and glFinish makes every frame wait
    // for the GPU instead of queueing.
    time_ += 40;
    model_->Update(270);
    model_->Draw(time_, 1000, nullptr);
    glFinish();
  }
  // Samples texture 0 into texture 1, which is attached to the framebuffer; reading and writing
  // different textures avoids a feedback loop. The caller's framebuffer binding and blending are
  // put back afterwards.
  void DrawFullScreenPass() {
    const TModelFramebufferProcs& gl = GetFramebufferProcs();
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &previous);
    gl.bindFramebuffer(GL_FRAMEBUFFER_EXT, copyFramebuffer_);
    glViewport(0, 0, kSide, kSide);
    glDisable(GL_BLEND);
    copy_->Use();
    glBindTexture(GL_TEXTURE_2D, copyTextures_[0]);
    glUniform1i(copy_->GetUniformLocation("texture"), 0);
    // Clip-space x, y, z, w of the four corners; indices 1,2,0 and 2,3,0 make the two triangles
    // covering the target.
    const float corners[16] = {-1, -1, 0, 1, 1, -1, 0, 1, 1, 1, 0, 1, -1, 1, 0, 1};
    const float coords[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    const GLuint indices[6] = {1, 2, 0, 2, 3, 0};
    const GLuint position = static_cast<GLuint>(copy_->GetAttributeLocation("inPosition"));
    const GLuint coord = static_cast<GLuint>(copy_->GetAttributeLocation("inTexCoord"));
    glEnableVertexAttribArray(position);
    glEnableVertexAttribArray(coord);
    glVertexAttribPointer(position, 4, GL_FLOAT, GL_FALSE, 0, corners);
    glVertexAttribPointer(coord, 2, GL_FLOAT, GL_FALSE, 0, coords);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, indices);
    glDisableVertexAttribArray(position);
    glDisableVertexAttribArray(coord);
    Shader::Unuse();
    glEnable(GL_BLEND);
    gl.bindFramebuffer(GL_FRAMEBUFFER_EXT, static_cast<GLuint>(previous));
    // Attribute arrays and the program were changed here outside the renderer, so its cached
    // client state is dropped.
    InvalidateClientState();
    glFinish();
  }

 private:
  // Returns false when the shader does not compile or the framebuffer is incomplete; both textures
  // receive the same noise, 4 bytes per pixel.
  bool MakeCopyPass() {
    copy_ = std::make_unique<Shader>(GetModelShaderSource(eScreenQuadVertexSource), kCopyFragment);
    if (!copy_->IsValid()) return false;
    copyTextures_.resize(2);
    glGenTextures(2, copyTextures_.data());
    std::vector<uint8_t> noise(static_cast<size_t>(kSide) * kSide * 4);
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
    for (int i = 0; i < 2; ++i) {
      glBindTexture(GL_TEXTURE_2D, copyTextures_[i]);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSide, kSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, noise.data());
    }
    // Raw glBindTexture calls above went past the renderer, so its record of the bound texture is
    // cleared.
    ForgetBoundTexture();
    const TModelFramebufferProcs& gl = GetFramebufferProcs();
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &previous);
    gl.genFramebuffers(1, &copyFramebuffer_);
    gl.bindFramebuffer(GL_FRAMEBUFFER_EXT, copyFramebuffer_);
    gl.framebufferTexture2D(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, copyTextures_[1], 0);
    const bool complete = gl.checkFramebufferStatus(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
    gl.bindFramebuffer(GL_FRAMEBUFFER_EXT, static_cast<GLuint>(previous));
    return complete;
  }

  TGLTestWindow window_;
  std::unique_ptr<TGraphicsOGL> gfx_;
  TKestrovaneGame game_;
  TObjectHandle outfit_;
  std::unique_ptr<::Model> model_;
  std::unique_ptr<Shader> copy_;
  std::vector<GLuint> copyTextures_;
  GLuint copyFramebuffer_ = 0;
  int time_ = 0;
  bool ready_ = false;
};

// Built on the first benchmark that asks for it and shared by all of them, so the window and model
// are made once.
TModelScene& Scene() {
  static TModelScene scene;
  return scene;
}

// Zero means skipped or not run; main prints only non-zero rates.
double frameRates[4] = {0, 0, 0, 0};  // the three looks, then the full-screen pass
const char* const kNames[4] = {"effects off", "all effects", "widest outline", "one full-screen pass"};

void BM_ModelFrame(benchmark::State& state) {
  TModelScene& scene = Scene();
  if (!scene.Ready()) {
    state.SkipWithError("no OpenGL window with framebuffer objects, or the model did not load");
    return;
  }
  const auto look = static_cast<TLook>(state.range(0));
  scene.SetLook(look);
  state.SetLabel(kNames[look]);
  // A later run of the same look overwrites the earlier rate.
  frameRates[look] = TimeFrames(state, [&] { scene.DrawModel(); }, 1, "frames/s");
}
void BM_FullScreenPass(benchmark::State& state) {
  TModelScene& scene = Scene();
  if (!scene.Ready()) {
    state.SkipWithError("no OpenGL window with framebuffer objects");
    return;
  }
  frameRates[3] = TimeFrames(state, [&] { scene.DrawFullScreenPass(); }, 1, "passes/s");
}

// Real time is used because the work waits on the GPU, where CPU time would not count it.
BENCHMARK(BM_FullScreenPass)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_ModelFrame)->Arg(eEffectsOff)->Arg(eAllEffects)->Arg(eWidestOutline)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // Example: 500 passes/s gives 2 ms a pass; a model frame at 50 frames/s is 20 ms, printed as
  // 10.0 full-screen passes.
  if (frameRates[3] > 0) {
    const double pass = 1000.0 / frameRates[3];
    std::printf("One full-screen pass (1024 x 1024): %.2f ms\n", pass);
    for (int look = 0; look < 3; ++look)
      if (frameRates[look] > 0)
        std::printf("Model frame, %s: %.2f ms, %.1f full-screen passes\n", kNames[look], 1000.0 / frameRates[look],
                    (1000.0 / frameRates[look]) / pass);
  }
  benchmark::Shutdown();
  return 0;
}
