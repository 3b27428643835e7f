// The model cache with real models in an Xvfb context: one model per file
// shared by its animations and unloaded with the last release; files that
// do not load, tried once per cache, while an import out of time is tried
// again, a request without the renderer is forgotten, and another code's GL
// error fails no model; reads that fail or an unload while animations are
// held (the animations are cut loose, never freed under their holders);
// animation indices, speeds and durations; the current animation; a new
// cache after Destroy.
#include "modellib/modelCache.h"

#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "graphicslib/graphics_instance.h"
#include "modelDrawFixture.h"
#include "modellib/modelAnimation.h"
#include "modellib/modelAnimator.h"
#include "modellib/modelImport.h"
#include "testsupport/log_capture.h"
#include "testsupport/recording_graphics.h"
#include "testsupport/scratch_dir.h"

namespace {

class ModelCacheTest : public TModelDrawTest {
 protected:
  void SetUp() override {
    TModelDrawTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    cache_ = TModelCache::Get();
  }
  // Models go while their renderer and context are there.
  void TearDown() override {
    TModelCache::Destroy();
    TModelDrawTest::TearDown();
  }
  // Loads and reads the file as the first game animation of it does.
  TModelAnimation* Hand(TFile file, int index = 0) {
    if (!cache_->IsCached(Entry(file))) EXPECT_NE(cache_->LoadModel(Entry(file), outfit_), nullptr);
    TModelAnimation* animation = cache_->CreateAnimation(Entry(file), index);
    cache_->ReadModel(Entry(file));
    return animation;
  }

  TModelCache* cache_ = nullptr;
};

TEST_F(ModelCacheTest, AnimationsShareTheirModelUntilTheLastRelease) {
  TModelAnimation* first = Hand(eSkinned);
  TModelAnimation* second = Hand(eSkinned);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second) << "the same index: one object";
  EXPECT_EQ(first->GetUseCount(), 2);
  ::Model* model = cache_->FindModel(Entry(eSkinned));
  ASSERT_NE(model, nullptr);
  EXPECT_TRUE(model->IsRead());
  EXPECT_EQ(first->GetPicture(), model->GetPicture());
  EXPECT_EQ(first->GetModelFile(), Entry(eSkinned));
  TModelAnimation* other = Hand(eSkinned, 5);
  EXPECT_NE(other, first);
  EXPECT_EQ(model->GetUseCount(), 3);

  // A second outfit naming the file gets the cached model, first settings.
  const TObjectHandle otherOutfit = game_.CreateObject(eOutfits, TObjectHandle(), -1);
  EXPECT_EQ(cache_->LoadModel(Entry(eSkinned), otherOutfit), model);
  EXPECT_TRUE(model->GetOutfit() == outfit_);

  // An object the model does not list changes nothing.
  TModelAnimation stranger;
  cache_->ReleaseAnimation(&stranger);
  cache_->ReleaseAnimation(nullptr);
  EXPECT_EQ(model->GetUseCount(), 3);

  cache_->ReleaseAnimation(first);
  cache_->ReleaseAnimation(other);
  EXPECT_TRUE(cache_->IsCached(Entry(eSkinned)));
  EXPECT_EQ(model->GetUseCount(), 1);
  cache_->ReleaseAnimation(first);
  EXPECT_FALSE(cache_->IsCached(Entry(eSkinned)));
  EXPECT_EQ(cache_->GetModelCount(), 0);
  EXPECT_FALSE(gfx_->CheckLastError());
}

TEST_F(ModelCacheTest, AnimationIndexSpeedAndDuration) {
  TModelAnimation* wave = Hand(eSkinned, 0);
  TModelAnimation* none = Hand(eSkinned, 3);
  TModelAnimation* negative = Hand(eSkinned, -2);
  EXPECT_EQ(none, negative) << "every index the scene lacks gives the one index -1 object";
  EXPECT_EQ(wave->GetAnimationIndex(), 0);
  EXPECT_EQ(wave->GetName(), "wave");
  EXPECT_EQ(none->GetAnimationIndex(), -1);
  EXPECT_EQ(none->GetName(), "");
  struct Row {
    TModelAnimation* animation;
    double speed;
    double ticksPerSecond;
    int durationMs;
  };
  // The glTF importer counts in milliseconds: 1000 ticks a second, 1000 ticks.
  const std::vector<Row> rows = {
      {wave, 0, 1000, 1000}, {wave, -5, 1000, 1000}, {wave, 2000, 2000, 500},
      {none, 0, 15, 0},      {none, 24, 24, 0},
  };
  for (const Row& row : rows) {
    EXPECT_DOUBLE_EQ(row.animation->GetTicksPerSecond(row.speed), row.ticksPerSecond) << row.speed;
    EXPECT_EQ(row.animation->GetDurationMs(row.speed), row.durationMs) << row.speed;
  }
  EXPECT_EQ(wave->GetDurationTicks(), 1000);

  // The index -1 object draws the model at time 0 and never switches it.
  ::Model* model = cache_->FindModel(Entry(eSkinned));
  EXPECT_FALSE(wave->IsActive());
  wave->Activate();
  EXPECT_TRUE(wave->IsActive());
  none->Activate();
  EXPECT_TRUE(none->IsActive());
  EXPECT_FALSE(wave->IsActive());
  EXPECT_EQ(model->GetAnimator()->GetAnimIndex(), -1) << "an index out of range drives no node";
  int frame = 9;
  none->Update(-90);
  none->DrawFrame(700, 1000, frame);
  EXPECT_EQ(frame, 0);
  EXPECT_EQ(none->GetCurrentTime(), 0);
  EXPECT_EQ(none->GetPreviousTime(), 0);
}

// An index the scene lacks draws the model as its file poses it, whatever
// was drawn before: not the first key of the animation the animator starts
// with, nor of the one played last. The raised wave's first key lifts the
// arm 2 above that pose; in the pose itself the inverse bind matrices undo
// the joints, so every bone matrix of the triangle is the identity, and the
// picture is that of the plain skinned model at the start of its wave
// (which starts in the pose).
TEST_F(ModelCacheTest, AnIndexTheSceneLacksDrawsTheModelsOwnPose) {
  TModelAnimation* reference = Hand(eSkinned, 0);
  reference->Activate();
  reference->Update(-90);
  int frame = 0;
  reference->DrawFrame(0, 1000, frame);
  const TModelPixels ownPose = PictureOf(*reference->GetModel());
  ASSERT_GT(ownPose.Count(IsCovered), 1000);

  struct Case {
    const char* what;
    int waveMsBefore;  // -1: nothing drawn before
  };
  const std::vector<Case> cases = {{"drawn first", -1}, {"drawn after the wave", 500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TModelAnimation* none = Hand(eRaisedWave, 4);
    ::Model* model = none->GetModel();
    ASSERT_NE(model, nullptr);
    TModelAnimation* wave = Hand(eRaisedWave, 0);
    if (c.waveMsBefore >= 0) {
      wave->Activate();
      wave->Update(-90);
      wave->DrawFrame(c.waveMsBefore, 1000, frame);
    }
    none->Activate();
    none->Update(-90);
    none->DrawFrame(700, 1000, frame);

    const aiNode* body = model->GetScene()->mRootNode->FindNode("body");
    ASSERT_NE(body, nullptr);
    const std::vector<aiMatrix4x4> bones = model->GetAnimator()->GetBoneMatrices(body, 0);
    ASSERT_EQ(bones.size(), 2u);
    for (const aiMatrix4x4& bone : bones) EXPECT_TRUE(bone.Equal(aiMatrix4x4(), 1e-5f)) << "arm lifted by " << bone.b4;
    EXPECT_EQ(PictureOf(*model).Differences(ownPose), 0);
    cache_->ReleaseAnimation(none);
    cache_->ReleaseAnimation(wave);
    EXPECT_FALSE(cache_->IsCached(Entry(eRaisedWave)));
  }
}

TEST_F(ModelCacheTest, FilesThatDoNotLoadLeaveNoEntry) {
  TLogCapture log;
  EXPECT_EQ(cache_->LoadModel("ghost.gltf#k#-01#00077#", outfit_), nullptr);
  EXPECT_FALSE(cache_->IsCached("ghost.gltf#k#-01#00077#"));
  EXPECT_FALSE(cache_->ReadModel("ghost.gltf#k#-01#00077#"));
  EXPECT_EQ(cache_->CreateAnimation("ghost.gltf#k#-01#00077#", 0), nullptr);
  // Names are compared exactly.
  Hand(eCube);
  std::string otherCase = Entry(eCube);
  otherCase[0] = 'C';
  EXPECT_FALSE(cache_->IsCached(otherCase));
  EXPECT_FALSE(cache_->ReadModel(Entry(eCube))) << "only the first reader reads";
}

TEST_F(ModelCacheTest, AFileThatFailsIsTriedOnceUntilTheCacheIsDestroyed) {
  TScratchDir dir;
  struct TCase {
    const char* name;
    bool written;
    std::vector<uint8_t> bytes;
  };
  const std::vector<TCase> cases = {
      {"broken.gltf", true, {'{', 'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'd', 'e', 'l'}},
      {"empty.gltf", true, {}},
      {"missing.gltf", false, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = (dir / c.name).string();
    if (c.written) WriteBytes(file, c.bytes);
    TLogCapture log;
    EXPECT_EQ(cache_->LoadModel(file, outfit_), nullptr);
    const size_t reported = log.Records().size();
    EXPECT_GT(reported, 0u);
    // As the animations of a scene ask for their model, frame after frame:
    // nothing is tried, nothing said again.
    for (int request = 0; request < 4; ++request) {
      EXPECT_FALSE(cache_->IsCached(file));
      EXPECT_EQ(cache_->LoadModel(file, outfit_), nullptr);
    }
    EXPECT_EQ(log.Records().size(), reported);
    EXPECT_EQ(cache_->CreateAnimation(file, 0), nullptr);
    // The next game's cache tries again.
    TModelCache::Destroy();
    cache_ = TModelCache::Get();
    EXPECT_EQ(cache_->LoadModel(file, outfit_), nullptr);
    EXPECT_EQ(log.Records().size(), 2 * reported);
  }
}

TEST_F(ModelCacheTest, AnImportThatRunsOutOfTimeIsTriedAgainAtTheNextRequest) {
  TLogCapture log;
  const std::string warning = "Error loading model \"" + Entry(eCube) + "\".";
  cache_->SetImportTimeLimitMs(0);  // every import times out
  EXPECT_EQ(cache_->LoadModel(Entry(eCube), outfit_), nullptr);
  EXPECT_FALSE(cache_->IsCached(Entry(eCube)));
  EXPECT_EQ(log.Count(LOG_WARNING, warning), 1u);
  cache_->SetImportTimeLimitMs(TModelImport::kTimeLimitMs);
  ASSERT_NE(cache_->LoadModel(Entry(eCube), outfit_), nullptr) << "tried again, now with time";
  EXPECT_TRUE(cache_->ReadModel(Entry(eCube)));

  // Once it has loaded, running out of time again is news again.
  cache_->UnloadModel(Entry(eCube));
  cache_->SetImportTimeLimitMs(0);
  EXPECT_EQ(cache_->LoadModel(Entry(eCube), outfit_), nullptr);
  EXPECT_EQ(log.Count(LOG_WARNING, warning), 2u);

  // The limit was this cache's: the next game's cache imports with the
  // importer's own.
  TModelCache::Destroy();
  cache_ = TModelCache::Get();
  EXPECT_NE(cache_->LoadModel(Entry(eCube), outfit_), nullptr);
}

// Each try may hold the game up for the importer's whole time limit: a file
// that runs out of time twice in a row is not tried a third time.
TEST_F(ModelCacheTest, AnImportThatRunsOutOfTimeTwiceInARowIsNotTriedAgain) {
  TLogCapture log;
  const std::string warning = "Error loading model \"" + Entry(eCube) + "\".";
  cache_->SetImportTimeLimitMs(0);
  for (int request = 0; request < 2; ++request) EXPECT_EQ(cache_->LoadModel(Entry(eCube), outfit_), nullptr);
  EXPECT_EQ(log.Count(LOG_WARNING, warning), 1u) << "the second time-out is no news of its own";
  EXPECT_EQ(log.Count(LOG_WARNING, "Model \"" + Entry(eCube) + "\" ran out of time again: it is not tried again."), 1u);
  cache_->SetImportTimeLimitMs(TModelImport::kTimeLimitMs);
  EXPECT_EQ(cache_->LoadModel(Entry(eCube), outfit_), nullptr) << "remembered as failed, even with time now";
  EXPECT_EQ(log.Count(LOG_WARNING, warning), 1u);
}

TEST_F(ModelCacheTest, GLErrorsLeftByOtherCodeDoNotFailAModel) {
  struct TCase {
    const char* when;
    bool beforeRead;
  };
  for (const TCase& c : {TCase{"before the load", false}, TCase{"before the read", true}}) {
    SCOPED_TRACE(c.when);
    TModelCache::Destroy();
    cache_ = TModelCache::Get();
    TLogCapture log;
    // Some other drawing code's mistake, still pending.
    const auto leaveAnError = [] { glBindTexture(0x1234, 0); };
    if (!c.beforeRead) leaveAnError();
    ::Model* model = cache_->LoadModel(Entry(eCube), outfit_);
    EXPECT_NE(model, nullptr);
    if (!model) continue;
    TModelAnimation* animation = cache_->CreateAnimation(Entry(eCube), 0);
    if (c.beforeRead) leaveAnError();
    EXPECT_TRUE(cache_->ReadModel(Entry(eCube)));
    EXPECT_TRUE(cache_->IsCached(Entry(eCube)));
    EXPECT_TRUE(log.HasWarning("An OpenGL error occured")) << "the error is still reported, as no model's";
    cache_->ReleaseAnimation(animation);
    EXPECT_FALSE(cache_->IsCached(Entry(eCube)));
  }
}

TEST_F(ModelCacheTest, FailedReadCutsHeldAnimationsLooseInsteadOfFreeingThem) {
  ASSERT_NE(cache_->LoadModel(Entry(eCube), outfit_), nullptr);
  TModelAnimation* held = cache_->CreateAnimation(Entry(eCube), 0);
  ASSERT_NE(held, nullptr);
  // A read without the renderer fails.
  SetGraphics(nullptr);
  EXPECT_FALSE(cache_->ReadModel(Entry(eCube)));
  SetGraphics(gfx_.get());
  EXPECT_FALSE(cache_->IsCached(Entry(eCube)));
  EXPECT_EQ(cache_->GetDetachedCount(), 1);

  // The holder's object is still there and does nothing.
  EXPECT_EQ(held->GetModel(), nullptr);
  EXPECT_EQ(held->GetPicture(), nullptr);
  EXPECT_FALSE(held->IsActive());
  held->Activate();
  held->Update(0);
  int frame = 3;
  held->DrawFrame(100, 15, frame);
  EXPECT_EQ(frame, 3);
  EXPECT_TRUE(held->IsTransparentAt({10, 10}, {0, 0, 100, 100}));
  EXPECT_EQ(held->GetScreenRect({1, 2, 3, 4}), (TRect{1, 2, 3, 4}));
  EXPECT_EQ(held->GetModelFile(), Entry(eCube));
  cache_->ReleaseAnimation(held);
  EXPECT_EQ(cache_->GetDetachedCount(), 0);

  // An unload while two holders hold one object: freed on the second release.
  TModelAnimation* shared = Hand(eSpinning);
  Hand(eSpinning);
  cache_->UnloadModel(Entry(eSpinning));
  EXPECT_EQ(cache_->GetDetachedCount(), 1);
  cache_->ReleaseAnimation(shared);
  EXPECT_EQ(cache_->GetDetachedCount(), 1);
  cache_->ReleaseAnimation(shared);
  EXPECT_EQ(cache_->GetDetachedCount(), 0);
}

// A test or a game that asks for a model while no OpenGL renderer is there
// (another renderer, or none) leaves the file to be loaded once the
// renderer is there, in the same cache.
TEST_F(ModelCacheTest, AFailureWithoutTheRendererIsNotRemembered) {
  std::unique_ptr<TRecordingGraphics> recording;  // installs itself while it lives
  struct TCase {
    const char* renderer;
    bool loadedFirst;  // the load had the renderer, the read did not
    std::function<void()> install;
  };
  const std::vector<TCase> cases = {
      {"no renderer at the load", false, [] { SetGraphics(nullptr); }},
      {"a renderer without OpenGL at the load", false, [&] { recording = std::make_unique<TRecordingGraphics>(); }},
      {"no renderer at the read", true, [] { SetGraphics(nullptr); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.renderer);
    TModelCache::Destroy();
    cache_ = TModelCache::Get();
    TLogCapture log;
    if (c.loadedFirst) ASSERT_NE(cache_->LoadModel(Entry(eCube), outfit_), nullptr);
    c.install();
    for (int request = 0; request < 3; ++request) {
      if (c.loadedFirst && request == 0)
        EXPECT_FALSE(cache_->ReadModel(Entry(eCube)));
      else
        EXPECT_EQ(cache_->LoadModel(Entry(eCube), outfit_), nullptr);
    }
    recording.reset();
    SetGraphics(gfx_.get());
    EXPECT_FALSE(cache_->IsCached(Entry(eCube)));
    ASSERT_NE(cache_->LoadModel(Entry(eCube), outfit_), nullptr) << "tried again with the renderer";
    EXPECT_TRUE(cache_->ReadModel(Entry(eCube)));
    if (!c.loadedFirst)
      EXPECT_EQ(log.Count(LOG_WARNING, "Model \"" + Entry(eCube) + "\" cannot be loaded: there is no OpenGL renderer."),
                1u);
    cache_->UnloadModel(Entry(eCube));
  }
}

TEST_F(ModelCacheTest, DestroyLeavesANewEmptyCache) {
  TModelAnimation* animation = Hand(eCube);
  ASSERT_NE(animation, nullptr);
  TModelCache::Destroy();
  cache_ = TModelCache::Get();
  EXPECT_EQ(cache_->GetModelCount(), 0);
  EXPECT_FALSE(cache_->IsCached(Entry(eCube)));
  // A holder that gives its object back after the end changes nothing.
  cache_->ReleaseAnimation(animation);
  EXPECT_EQ(cache_->GetModelCount(), 0);
}

TEST(ModelAnimation, SpeedAndDurationWithoutAModel) {
  TModelAnimation animation;
  EXPECT_DOUBLE_EQ(animation.GetTicksPerSecond(24), 24.0);
  EXPECT_DOUBLE_EQ(animation.GetTicksPerSecond(0), 15.0);
  EXPECT_EQ(animation.GetDurationMs(0), 0);
  EXPECT_EQ(animation.GetDurationTicks(), 0);
  EXPECT_FALSE(animation.IsActive());
  int frame = 7;
  animation.DrawFrame(100, 15, frame);
  EXPECT_EQ(frame, 7);
  EXPECT_EQ(animation.GetCurrentTime(), 0);
  EXPECT_EQ(animation.GetScreenPosition(), (TPoint{0, 0}));
  EXPECT_TRUE(animation.IsTransparentAt({0, 0}, {0, 0, 10, 10}));
  EXPECT_EQ(animation.AddUse(), 1);
  EXPECT_EQ(animation.ReleaseUse(), 0);
}

}  // namespace
