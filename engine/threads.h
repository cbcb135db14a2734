// Worker threads and the tasks they run.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace eng {

// The number of worker threads for a machine with `processors` processors: one less than the
// processors, so that the main thread keeps one to itself, and at most two (1 → 0, 2 → 1, 8 → 2).
int WorkerThreadCount(int processors);
// The number of processors this machine reports (at least 1).
int ProcessorCount();

class ThreadPool;

// A unit of work that a thread pool runs once per `Schedule`. A task can be scheduled again once
// it has finished. Wait for a scheduled task before destroying it.
class Task {
 public:
  enum class State { Idle, Scheduled, Running, Finished };

  Task() = default;
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  virtual ~Task();

  virtual void Run() = 0;

  State GetState() const { return mState.load(std::memory_order_acquire); }
  // True while the task waits in a queue or runs.
  bool IsPending() const {
    const State s = GetState();
    return s == State::Scheduled || s == State::Running;
  }

 private:
  friend class ThreadPool;
  std::atomic<State> mState{State::Idle};
  ThreadPool* mPool = nullptr;
};

// A fixed set of worker threads that run scheduled tasks in the order they were scheduled.
// Without threads a task runs on the scheduling thread inside `Schedule`.
class ThreadPool {
 public:
  explicit ThreadPool(int threads = 0);
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;
  // Finishes every scheduled task, then stops the threads.
  ~ThreadPool();

  // Finishes every scheduled task, then replaces the workers by `threads` new ones (negative
  // counts as 0).
  void SetThreadCount(int threads);
  int GetThreadCount() const { return static_cast<int>(mThreads.size()); }

  // Queues the task. False (and nothing happens) when it is already scheduled or running.
  bool Schedule(Task& task);
  // Returns once the task is not pending. A task that no worker has started yet runs on the
  // calling thread, so waiting never depends on a free worker.
  void Wait(Task& task);
  // Returns once every scheduled task has finished.
  void WaitAll();

 private:
  friend class Task;
  void WorkerLoop();
  void RunTask(Task& task, std::unique_lock<std::mutex>& lock);
  void StopThreads();
  void Forget(Task& task);

  std::mutex mMutex;
  std::condition_variable mWork;  // a task was queued, or the workers must stop
  std::condition_variable mDone;  // a task finished
  std::deque<Task*> mQueue;
  std::vector<std::thread> mThreads;
  int mRunning = 0;
  bool mStop = false;
};

// The engine's shared pool; it starts without threads (see `ThreadPool::SetThreadCount`).
ThreadPool& WorkerThreads();

}  // namespace eng
