/*
 * Runs tasks on worker threads, or directly inside Schedule when the pool has none. One mutex
 * guards the queue, the running count and the state changes; mWork wakes workers and mDone wakes
 * waiting callers.
 */
#include "engine/threads.h"

#include <algorithm>

namespace eng {

// Leaves one processor for the calling thread: 1 gives 0 workers, 2 gives 1, 8 gives 2.
int WorkerThreadCount(int processors) { return std::clamp(processors - 1, 0, 2); }

int ProcessorCount() {
  // The standard allows 0 here when the number is unknown.
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(n);
}

Task::~Task() {
  // A pending task keeps its pool alive (the pool finishes its tasks before it goes).
  if (mPool && IsPending()) mPool->Forget(*this);
}

ThreadPool::ThreadPool(int threads) { SetThreadCount(threads); }

ThreadPool::~ThreadPool() {
  WaitAll();
  StopThreads();
}

void ThreadPool::SetThreadCount(int threads) {
  WaitAll();
  StopThreads();
  std::lock_guard<std::mutex> lock(mMutex);
  mStop = false;
  for (int i = 0; i < threads; ++i) mThreads.emplace_back([this] { WorkerLoop(); });
}

void ThreadPool::StopThreads() {
  {
    std::lock_guard<std::mutex> lock(mMutex);
    // Set under the lock, so a worker can't miss it between testing its condition and going to
    // sleep.
    mStop = true;
  }
  mWork.notify_all();
  for (std::thread& t : mThreads) t.join();
  mThreads.clear();
}

bool ThreadPool::Schedule(Task& task) {
  std::unique_lock<std::mutex> lock(mMutex);
  if (task.IsPending()) return false;
  task.mPool = this;
  task.mState.store(Task::State::Scheduled, std::memory_order_release);
  if (mThreads.empty()) {
    RunTask(task, lock);
    return true;
  }
  mQueue.push_back(&task);
  lock.unlock();
  mWork.notify_one();
  return true;
}

// Entered and left with the lock held, but released around Run so that other threads can use the
// pool meanwhile. The running count covers a task that has already left the queue, which WaitAll
// would otherwise miss.
void ThreadPool::RunTask(Task& task, std::unique_lock<std::mutex>& lock) {
  task.mState.store(Task::State::Running, std::memory_order_release);
  ++mRunning;
  lock.unlock();
  task.Run();
  lock.lock();
  --mRunning;
  // The last access to the task, as its owner may destroy it once it is no longer pending.
  task.mState.store(Task::State::Finished, std::memory_order_release);
  mDone.notify_all();
}

void ThreadPool::Wait(Task& task) {
  std::unique_lock<std::mutex> lock(mMutex);
  if (task.GetState() == Task::State::Scheduled) {
    const auto it = std::find(mQueue.begin(), mQueue.end(), &task);
    if (it != mQueue.end()) {
      // A task no worker has taken yet is run by the waiting thread itself.
      mQueue.erase(it);
      RunTask(task, lock);
    }
  }
  mDone.wait(lock, [&] { return !task.IsPending(); });
}

void ThreadPool::WaitAll() {
  std::unique_lock<std::mutex> lock(mMutex);
  while (!mQueue.empty() && mThreads.empty()) {
    Task* task = mQueue.front();
    mQueue.pop_front();
    RunTask(*task, lock);
  }
  mDone.wait(lock, [&] { return mQueue.empty() && mRunning == 0; });
}

void ThreadPool::Forget(Task& task) {
  std::unique_lock<std::mutex> lock(mMutex);
  const auto it = std::find(mQueue.begin(), mQueue.end(), &task);
  if (it != mQueue.end()) {
    mQueue.erase(it);
    task.mState.store(Task::State::Idle, std::memory_order_release);
  }
  // A task that is already running can't be withdrawn, so this blocks until it ends.
  mDone.wait(lock, [&] { return !task.IsPending(); });
}

void ThreadPool::WorkerLoop() {
  std::unique_lock<std::mutex> lock(mMutex);
  for (;;) {
    mWork.wait(lock, [&] { return mStop || !mQueue.empty(); });
    // Stopping still drains the queue first.
    if (mQueue.empty()) return;  // stopping with nothing left to do
    Task* task = mQueue.front();
    mQueue.pop_front();
    RunTask(*task, lock);
  }
}

ThreadPool& WorkerThreads() {
  static ThreadPool pool;
  return pool;
}

}  // namespace eng
