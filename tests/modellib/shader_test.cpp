// Model programs in a real (Xvfb, Mesa) OpenGL context: all twelve compile
// and link with the inputs the passes look up, a broken source or a failed
// link logs the status and the driver's log, locations are asked from the
// driver once per name, and the skinned vertex stage gives a vertex without
// bone weights to bone 0.
#include "modellib/shader.h"

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <string>
#include <vector>

#include "modelGLFixture.h"
#include "modellib/modelPrograms.h"
#include "testsupport/log_capture.h"
#include "testsupport/uniform_lookup_counter.h"

// Adds nothing to TModelGLTest; the tests below use its gfx_, window_ and kSide for the context,
// the error check and the read-back.
class ShaderTest : public TModelGLTest {};

TEST_F(ShaderTest, AllProgramsBuildWithTheirInputs) {
  // One program with the uniform and attribute names that must resolve to a location of 0 or more
  // once it is built.
  struct Row {
    TModelProgram program;
    std::vector<const char*> uniforms;
    std::vector<const char*> attributes;
  };
  // Inputs a stage does not use are optimised away (the normal of the
  // geometry pass); the passes set only what a program has.
  const std::vector<const char*> skinned = {"inPosition", "inBoneWeights", "inBoneIndices"};
  const std::vector<Row> rows = {
      {eDiffuseProgram,
       {"modelMatrix", "modelViewProjectionMatrix", "boneMatrices", "lightPosition", "lightAmbientColor",
        "lightDiffuseColor", "useTexture", "texture"},
       {"inPosition", "inNormal", "inColor", "inTexCoord", "inBoneWeights", "inBoneIndices"}},
      {eToonProgram, {"boneMatrices", "lightPosition", "toonTexture", "useTexture", "texture"}, skinned},
      {eBlobShadowProgram, {"modelViewProjectionMatrix", "shadowVisibility"}, {"inPosition", "inTexCoord"}},
      {eProjectionShadowProgram, {"modelViewProjectionMatrix", "shadowVisibility", "texture"}, {"inPosition"}},
      {eGeometryOnlyProgram, {"modelViewProjectionMatrix", "boneMatrices"}, skinned},
      {eNormalProgram, {"modelMatrix", "modelViewProjectionMatrix", "boneMatrices"},
       {"inPosition", "inNormal", "inBoneWeights", "inBoneIndices"}},
      {eEdgeDetectionProgram, {"offset", "size", "threshold", "contourColor", "texture"}, {"inPosition"}},
      {eBlurProgram, {"texture"}, {"inPosition", "inTexCoord"}},
      {eHorizontalBlurProgram, {"texture"}, {"inPosition", "inTexCoord"}},
      {eVerticalBlurProgram, {"texture"}, {"inPosition", "inTexCoord"}},
      {eDilationProgram, {"offset", "size", "texture"}, {"inPosition"}},
      {eAmbientOcclusionProgram, {"texture", "randomNormalTexture", "strength"}, {"inPosition", "inTexCoord"}},
  };
  // A count check: a program added to the enum without a row fails here instead of going untested.
  ASSERT_EQ(rows.size(), static_cast<size_t>(eModelProgramCount));
  // Captures warnings for the whole loop, so a compile or link log from any program fails the
  // check after it.
  TLogCapture log;
  for (const Row& row : rows) {
    SCOPED_TRACE(GetModelProgramSources(row.program).name);
    auto program = MakeModelProgram(row.program);
    ASSERT_TRUE(program->IsValid());
    for (const char* name : row.uniforms) EXPECT_GE(program->GetUniformLocation(name), 0) << name;
    for (const char* name : row.attributes) EXPECT_GE(program->GetAttributeLocation(name), 0) << name;
  }
  EXPECT_EQ(log.Count(LOG_WARNING), 0u);
  EXPECT_FALSE(gfx_->CheckLastError());
  // rfind with position 0 finds only a prefix, so each source must begin with exactly this version
  // line.
  for (int i = 0; i < eModelShaderSourceCount; ++i)
    EXPECT_EQ(std::string(GetModelShaderSource(i)).rfind("#version 120\n", 0), 0u) << i;
  // One past the last source index must give null, so a lookup out of range yields no text.
  EXPECT_EQ(GetModelShaderSource(eModelShaderSourceCount), nullptr);
  // Ties the array size declared in the skinned vertex source to kMaxBoneMatrices, the count the
  // bone upload below sends with glUniformMatrix4fv.
  EXPECT_NE(std::string(GetModelShaderSource(eSkinnedVertexSource))
                .find("boneMatrices[" + std::to_string(kMaxBoneMatrices) + "]"),
            std::string::npos);
}

TEST_F(ShaderTest, FailuresLogTheStatusAndTheDriversLog) {
  const char* vertex = GetModelShaderSource(eScreenQuadVertexSource);
  struct Row {
    const char* what;
    const char* vertex;
    const char* fragment;
    const char* status;
  };
  // The first source fails to compile (no semicolon); the second compiles but fails to link, since
  // it reads a varying the vertex stage never writes.
  const std::vector<Row> rows = {
      {"syntax error", vertex, "#version 120\nvoid main() { gl_FragColor = vec4(1.0) }\n",
       "Shader not compiled (status: 0)"},
      {"varying the vertex stage lacks", vertex,
       "#version 120\nvarying vec3 missing;\nvoid main() { gl_FragColor = vec4(missing, 1.0); }\n",
       "Shader not linked (status: 0)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TLogCapture log;
    Shader shader(row.vertex, row.fragment);
    EXPECT_FALSE(shader.IsValid());
    const auto records = log.Records();
    // Exactly two records: the status line, then the driver's log as a second warning.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].level, LOG_WARNING);
    EXPECT_EQ(records[0].text, row.status);
    EXPECT_EQ(records[1].level, LOG_WARNING);
    EXPECT_GT(records[1].text.size(), 5u) << "the driver's own log follows";
    // A shader that failed gives -1 for any name, even one a working program would have.
    EXPECT_EQ(shader.GetUniformLocation("texture"), -1);
  }
  EXPECT_FALSE(gfx_->CheckLastError());
}

// The counter starts after the program is built, so only the lookups below count: two names, each
// asked twice, must reach the driver twice in all, the miss being remembered as well as the hit.
TEST_F(ShaderTest, LocationsAreAskedOncePerName) {
  auto program = MakeModelProgram(eBlurProgram);
  ASSERT_TRUE(program->IsValid());
  TUniformLookupCounter counter;
  const int texture = program->GetUniformLocation("texture");
  const int missing = program->GetUniformLocation("noSuchUniform");
  EXPECT_EQ(program->GetUniformLocation("texture"), texture);
  EXPECT_EQ(program->GetUniformLocation("noSuchUniform"), -1);
  EXPECT_GE(texture, 0);
  EXPECT_EQ(missing, -1);
  EXPECT_EQ(counter.Count(), 2);
}

TEST_F(ShaderTest, VertexWithoutWeightsFollowsBoneZero) {
  // The geometry program draws opaque red; bone 0 moves the triangle right,
  // the other bones far away. Weights (0, 0, 0) must give bone 0 the whole
  // weight through the fourth index.
  auto program = MakeModelProgram(eGeometryOnlyProgram);
  ASSERT_TRUE(program->IsValid());
  // Each bone is the identity with an x translation: 0.5 for bone 0 and -10 for the rest, so the
  // triangle is visible only if bone 0 alone moves it.
  std::vector<float> bones(16 * kMaxBoneMatrices, 0.0f);
  for (int b = 0; b < kMaxBoneMatrices; ++b) {
    float* m = &bones[static_cast<size_t>(b) * 16];
    m[0] = m[5] = m[10] = m[15] = 1.0f;
    m[12] = b == 0 ? 0.5f : -10.0f;  // column-major: translation in 12..14
  }
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const float triangle[] = {-0.2f, -0.2f, 0, 1, 0.2f, -0.2f, 0, 1, 0, 0.2f, 0, 1};

  // Draws to the default framebuffer with depth test and blending off, so the pixel read back is
  // the fragment's colour alone.
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  glViewport(0, 0, kSide, kSide);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  program->Use();
  glUniformMatrix4fv(program->GetUniformLocation("modelMatrix"), 1, GL_FALSE, identity);
  glUniformMatrix4fv(program->GetUniformLocation("modelViewProjectionMatrix"), 1, GL_FALSE, identity);
  glUniformMatrix4fv(program->GetUniformLocation("boneMatrices"), kMaxBoneMatrices, GL_FALSE, bones.data());
  const int position = program->GetAttributeLocation("inPosition");
  glEnableVertexAttribArray(static_cast<GLuint>(position));
  glVertexAttribPointer(static_cast<GLuint>(position), 4, GL_FLOAT, GL_FALSE, 0, triangle);
  // With no array enabled for these two inputs, glVertexAttrib4f sets one constant value that all
  // three vertices share.
  glVertexAttrib4f(static_cast<GLuint>(program->GetAttributeLocation("inBoneWeights")), 0, 0, 0, 0);
  glVertexAttrib4f(static_cast<GLuint>(program->GetAttributeLocation("inBoneIndices")), 3, 2, 1, 0);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDisableVertexAttribArray(static_cast<GLuint>(position));
  Shader::Unuse();
  glEnable(GL_BLEND);

  const auto pixels = window_->ReadWindow();
  // Maps a point in clip space to its pixel with row 0 at the top (y = 1); for example at(0.5, 0)
  // is column 0.75 * kSide and row 0.5 * kSide.
  auto at = [&](float x, float y) {
    const int column = static_cast<int>((x + 1) / 2 * kSide), row = static_cast<int>((1 - y) / 2 * kSide);
    return pixels[static_cast<size_t>(row) * kSide + column];
  };
  // The triangle's centre (0, 0) moved by bone 0's 0.5 lands at (0.5, 0), which must hold the
  // drawn colour.
  EXPECT_TRUE(IsNearColour(at(0.5f, 0.0f), 0x0000FF)) << std::hex << at(0.5f, 0.0f);
  EXPECT_TRUE(IsNearColour(at(0.0f, 0.0f), 0x000000)) << "the untransformed place stays empty";
  EXPECT_FALSE(gfx_->CheckLastError());
}
