// The preload queue and its worker threads.
#include "graphicslib/preload_queue.h"

#include <algorithm>
#include <chrono>

#include "baselib/log.h"
#include "graphicslib/picture.h"

namespace {
using namespace std::chrono_literals;
// kIdleSleep is how long a worker without a request waits before asking again. It also bounds how
// late the worker notices stop_.
constexpr auto kIdleSleep = 50ms;
constexpr auto kLoadingPoll = 5ms;

bool RemoveFrom(std::deque<TPictureIO*>& list, TPictureIO* picture) {
  auto it = std::find(list.begin(), list.end(), picture);
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

// Sleeps in short steps until the worker's Load has ended and AddFinished has moved the state past
// Loading, so a cancel never pulls a picture out mid-decode.
void WaitWhileLoading(TPictureIO* picture) {
  while (picture->GetPreloadState() == TPictureIO::ePreloadLoading) std::this_thread::sleep_for(kLoadingPoll);
}
}  // namespace

// ---- preloader -------------------------------------------------------------

TPicturePreloader::TPicturePreloader(TPreloadQueue& queue, int64_t blockBytes) : queue_(queue) {
  // If the allocation fails, the block stays empty and Start refuses to run the thread.
  block_.Allocate(blockBytes, "Preloader Block");
}

TPicturePreloader::~TPicturePreloader() { Stop(); }

bool TPicturePreloader::Start() {
  if (block_.IsEmpty()) return false;
  thread_ = std::thread([this] { Entry(); });
  return true;
}

// The release wakes a worker blocked in acquire after a hand-over. An idle worker sees stop_ after
// its sleep. A second Stop skips the join because the thread is no longer joinable.
void TPicturePreloader::Stop() {
  stop_ = true;
  resume_.release();
  if (thread_.joinable()) thread_.join();
}

// Takes one picture at a time. After the hand-over, the worker blocks until ReleasePicture calls
// Continue, because the decoded pixels stay in block_ until then.
void TPicturePreloader::Entry() {
  while (!stop_) {
    TPictureIO* picture = queue_.TakeRequest();
    if (!picture) {
      std::this_thread::sleep_for(kIdleSleep);
      continue;
    }
    picture->SetMemoryBlock(&block_);
    picture->SetPreloader(this);
    const std::string path = picture->GetPath().CStr();
    // Decode into memory only; the main thread uploads.
    picture->Load(path, TPictureIO::eLoadDecodeOnly);
    queue_.AddFinished(picture);
    resume_.acquire();
  }
}

// ---- queue -----------------------------------------------------------------

TPreloadQueue::~TPreloadQueue() {
  // Workers are stopped and joined before the deques they read are destroyed.
  for (auto& preloader : preloaders_) preloader->Stop();
  preloaders_.clear();
}

void TPreloadQueue::StartThreads(int count, int64_t blockBytes) {
  for (int i = 0; i < count; ++i) {
    auto preloader = std::make_unique<TPicturePreloader>(*this, blockBytes);
    // A preloader that cannot start is destroyed here, so GetThreadCount may end up below count.
    if (!preloader->Start()) {
      LOG_ERR("Could not start picture preloader %d", i);
      continue;
    }
    preloaders_.push_back(std::move(preloader));
  }
}

bool TPreloadQueue::EnqueueOne(TPictureIO* picture) {
  if (!picture) return false;
  std::lock_guard lock(requestsLock_);
  // The cache test runs under the requests lock. A cached picture is not queued and keeps its
  // state.
  if (picture->FindInCache()) return true;
  picture->SetPreloadState(TPictureIO::ePreloadQueued);
  requests_.push_back(picture);
  return false;
}

void TPreloadQueue::Enqueue(const std::vector<TPictureIO*>& pictures) {
  for (TPictureIO* picture : pictures) EnqueueOne(picture);
}

TPictureIO* TPreloadQueue::TakeRequest() {
  std::lock_guard lock(requestsLock_);
  if (requests_.empty()) return nullptr;
  TPictureIO* picture = requests_.front();
  requests_.pop_front();
  // The state is set under the same lock that Cancel holds while it checks for Queued. Cancel
  // therefore sees each picture either still queued in requests_ or already Loading.
  picture->SetPreloadState(TPictureIO::ePreloadLoading);
  return picture;
}

void TPreloadQueue::AddFinished(TPictureIO* picture) {
  std::lock_guard lock(finishedLock_);
  picture->SetPreloadState(TPictureIO::ePreloadLoaded);
  finished_.push_back(picture);
}

void TPreloadQueue::TakeFinished(std::vector<TPictureIO*>& out) {
  std::lock_guard lock(finishedLock_);
  for (TPictureIO* picture : finished_) {
    picture->SetPreloadState(TPictureIO::ePreloadTaken);
    out.push_back(picture);
  }
  finished_.clear();
}

void TPreloadQueue::UploadFinished() {
  std::vector<TPictureIO*> taken;
  TakeFinished(taken);
  for (TPictureIO* picture : taken) {
    // Upload comes before ReleasePicture, since the release lets the worker overwrite its block
    // with the next decode.
    picture->Upload(false);
    ReleasePicture(picture);
  }
}

void TPreloadQueue::ReleasePicture(TPictureIO* picture) {
  // A picture without a preloader only has its state reset.
  if (TPicturePreloader* preloader = picture->GetPreloader()) preloader->Continue();
  picture->SetPreloader(nullptr);
  picture->SetPreloadState(TPictureIO::ePreloadDone);
}

bool TPreloadQueue::RemoveFinished(TPictureIO* picture) {
  // The caller holds finishedLock_. Only a picture that is still Loaded and still in finished_ is
  // removed. One already marked taken by TakeFinished is left to UploadFinished.
  if (picture->GetPreloadState() != TPictureIO::ePreloadLoaded || !RemoveFrom(finished_, picture)) return false;
  ReleasePicture(picture);
  return true;
}

void TPreloadQueue::CancelPicture(TPictureIO* picture) {
  switch (picture->GetPreloadState()) {
    case TPictureIO::ePreloadQueued: {
      std::lock_guard lock(requestsLock_);
      if (RemoveFrom(requests_, picture)) picture->SetPreloadState(TPictureIO::ePreloadDone);
      return;
    }
    case TPictureIO::ePreloadLoading:
    case TPictureIO::ePreloadLoaded: {
      // Waits without holding a lock, since the worker must take finishedLock_ in AddFinished
      // before it can leave Loading.
      WaitWhileLoading(picture);
      std::lock_guard lock(finishedLock_);
      RemoveFinished(picture);
      return;
    }
    default: return;
  }
}

void TPreloadQueue::Cancel(const std::vector<TPictureIO*>& pictures) {
  {
    std::lock_guard lock(requestsLock_);
    // A quick check under the requests lock, so a batch with nothing queued or in flight costs no
    // waiting.
    const bool anyPending = std::any_of(pictures.begin(), pictures.end(), [](TPictureIO* p) {
      const int state = p->GetPreloadState();
      return state == TPictureIO::ePreloadQueued || state == TPictureIO::ePreloadLoading ||
             state == TPictureIO::ePreloadLoaded;
    });
    if (!anyPending) return;
    for (TPictureIO* picture : pictures)
      if (picture->GetPreloadState() == TPictureIO::ePreloadQueued && RemoveFrom(requests_, picture))
        picture->SetPreloadState(TPictureIO::ePreloadDone);
  }
  // The batch's loading pictures are waited for only after the requests lock is released. Then
  // every Loaded one is pulled out of finished_ under a single lock.
  for (TPictureIO* picture : pictures) WaitWhileLoading(picture);
  std::lock_guard lock(finishedLock_);
  for (TPictureIO* picture : pictures) RemoveFinished(picture);
}

size_t TPreloadQueue::GetRequestCount() const {
  std::lock_guard lock(requestsLock_);
  return requests_.size();
}
