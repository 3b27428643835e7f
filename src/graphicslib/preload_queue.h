// Pictures asked to be decoded ahead of their first draw. Worker threads
// (preloaders) would take requests, decode each into their own block and hand
// it to the main thread for upload; the renderer starts none, so requests
// are only queued and cancelled and every picture loads at its first draw.
// A picture's preload state lives in the picture, under its own lock, taken
// after a queue lock when both are needed.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <semaphore>
#include <thread>
#include <vector>

#include "graphicslib/memory_block.h"

class TPictureIO;
class TPreloadQueue;

// One worker: decodes a request into its block, hands the picture over and
// waits until the main thread has taken the pixels before decoding the next.
class TPicturePreloader {
 public:
  TPicturePreloader(TPreloadQueue& queue, int64_t blockBytes);
  ~TPicturePreloader();
  TPicturePreloader(const TPicturePreloader&) = delete;
  TPicturePreloader& operator=(const TPicturePreloader&) = delete;

  bool Start();
  void Continue() { resume_.release(); }
  void Stop();

 private:
  void Entry();

  TPreloadQueue& queue_;
  std::atomic<bool> stop_{false};
  TMemoryBlock block_;
  std::counting_semaphore<> resume_{0};
  std::thread thread_;
};

class TPreloadQueue {
 public:
  TPreloadQueue() = default;
  ~TPreloadQueue();
  TPreloadQueue(const TPreloadQueue&) = delete;
  TPreloadQueue& operator=(const TPreloadQueue&) = delete;

  void StartThreads(int count, int64_t blockBytes);
  int GetThreadCount() const { return static_cast<int>(preloaders_.size()); }

  // Pictures whose texture is cached take it at once; the others are queued.
  void Enqueue(const std::vector<TPictureIO*>& pictures);
  // Answers true when the picture took its texture from the cache.
  bool EnqueueOne(TPictureIO* picture);

  // Worker side.
  TPictureIO* TakeRequest();
  void AddFinished(TPictureIO* picture);

  // Main thread: the decoded pictures, oldest first, marked taken.
  void TakeFinished(std::vector<TPictureIO*>& out);
  // Takes the finished pictures, uploads each and lets its preloader decode
  // the next one, since its block is free again once the pixels are uploaded.
  void UploadFinished();
  void ReleasePicture(TPictureIO* picture);

  void CancelPicture(TPictureIO* picture);
  void Cancel(const std::vector<TPictureIO*>& pictures);

  size_t GetRequestCount() const;

 private:
  bool RemoveFinished(TPictureIO* picture);

  std::deque<TPictureIO*> requests_;
  std::deque<TPictureIO*> finished_;
  mutable std::mutex requestsLock_;
  std::mutex finishedLock_;
  std::vector<std::unique_ptr<TPicturePreloader>> preloaders_;
};
