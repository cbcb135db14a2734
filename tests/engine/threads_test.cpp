/*
 * Checks the frame timer against a clock moved by hand, and the thread pool through tasks that
 * count their runs. A scheduled task runs on a worker, inside Schedule when the pool has no
 * workers, or on the thread that waits for it while it is still queued. The tests own their tasks
 * and the pool refers to them, so a task's lifetime and the pool's have to be settled against each
 * other. Delays and polling for the Running state hold a worker busy where a test depends on the
 * order.
 */
#include "engine/threads.h"
#include "engine/timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

TEST(EngineTimer, MeasuresTheManualClockBetweenUpdates) {
  eng::ManualClock clock(100.0);
  eng::Timer timer(&clock);
  EXPECT_DOUBLE_EQ(timer.GetTickCount(), 100.0);
  timer.Update();
  // The first update has no earlier one to measure from, so the starting value of 100 does not
  // show up as elapsed time.
  EXPECT_FLOAT_EQ(timer.GetTimeDifference(), 0.0f);
  clock.Advance(0.25);
  timer.Update();
  EXPECT_FLOAT_EQ(timer.GetTimeDifference(), 0.25f);
  clock.Advance(0.5);
  // Set after the clock moved but before the update, the scale still covers the whole step: 0.5 *
  // 0.5 = 0.25, and 0.25 + 0.25 gives the total of 0.5.
  timer.SetSlowMotion(true);
  timer.SetSlowMotionTimeScale(0.5f);
  timer.Update();
  EXPECT_FLOAT_EQ(timer.GetTimeDifference(), 0.25f);
  EXPECT_DOUBLE_EQ(timer.GetTime(), 0.5);
  // A clock that goes back never yields negative time.
  clock.Set(50.0);
  timer.Update();
  EXPECT_FLOAT_EQ(timer.GetTimeDifference(), 0.0f);
  timer.Init();
  EXPECT_DOUBLE_EQ(timer.GetTime(), 0.0);
}

TEST(EngineTimer, SystemClockIsMonotonic) {
  eng::Timer timer;
  const double a = timer.GetTickCount();
  // The pause lets the strict comparison hold even if the clock ticks coarsely.
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_GT(timer.GetTickCount(), a);
}

TEST(EngineThreads, WorkerCountIsOneLessThanProcessorsAndAtMostTwo) {
  // The count is processors - 1, held between 0 and 2: 0 processors give 0 rather than -1, and 64
  // give 2.
  const struct {
    int processors, threads;
  } table[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 2}, {8, 2}, {64, 2}};
  for (const auto& row : table)
    EXPECT_EQ(eng::WorkerThreadCount(row.processors), row.threads) << row.processors;
  EXPECT_GE(eng::ProcessorCount(), 1);
}

// `delay` is set before scheduling. `thread` is a plain field written after `runs` goes up, so
// read it once the pool reports the task done, not when the count changes.
class CountingTask : public eng::Task {
 public:
  void Run() override {
    if (delay.count() > 0) std::this_thread::sleep_for(delay);
    runs.fetch_add(1);
    thread = std::this_thread::get_id();
  }
  std::atomic<int> runs{0};
  std::chrono::milliseconds delay{0};
  std::thread::id thread;
};

TEST(EngineThreads, WithoutWorkersTasksRunInlineOnSchedule) {
  eng::ThreadPool pool(0);
  CountingTask task;
  EXPECT_EQ(task.GetState(), eng::Task::State::Idle);
  EXPECT_TRUE(pool.Schedule(task));
  EXPECT_EQ(task.runs, 1);
  EXPECT_EQ(task.thread, std::this_thread::get_id());
  EXPECT_EQ(task.GetState(), eng::Task::State::Finished);
  pool.Wait(task);  // nothing left to wait for
  EXPECT_TRUE(pool.Schedule(task));
  EXPECT_EQ(task.runs, 2);
}

TEST(EngineThreads, ScheduledTasksRunOnWorkersAndAreWaitedFor) {
  eng::ThreadPool pool(2);
  EXPECT_EQ(pool.GetThreadCount(), 2);
  std::vector<std::unique_ptr<CountingTask>> tasks;
  for (int i = 0; i < 20; ++i) {
    // Held by pointer so that a task keeps its address while the vector grows.
    tasks.push_back(std::make_unique<CountingTask>());
    tasks.back()->delay = std::chrono::milliseconds(i % 3);
    EXPECT_TRUE(pool.Schedule(*tasks.back()));
  }
  // Waits for one task while others may still be queued or running.
  pool.Wait(*tasks[5]);
  EXPECT_EQ(tasks[5]->runs, 1);
  EXPECT_FALSE(tasks[5]->IsPending());
  pool.WaitAll();
  for (const auto& t : tasks) {
    EXPECT_EQ(t->runs, 1);
    EXPECT_EQ(t->GetState(), eng::Task::State::Finished);
  }
  // A finished task can be scheduled again, once per frame like the physics step.
  for (int frame = 0; frame < 5; ++frame) {
    EXPECT_TRUE(pool.Schedule(*tasks[0]));
    pool.Wait(*tasks[0]);
  }
  // One run from the first round plus five frames.
  EXPECT_EQ(tasks[0]->runs, 6);
}

TEST(EngineThreads, APendingTaskCannotBeScheduledTwice) {
  eng::ThreadPool pool(1);
  CountingTask slow;
  // Long enough that the second Schedule finds the task still pending; it is refused and adds no
  // run.
  slow.delay = std::chrono::milliseconds(30);
  ASSERT_TRUE(pool.Schedule(slow));
  EXPECT_FALSE(pool.Schedule(slow));
  pool.Wait(slow);
  EXPECT_EQ(slow.runs, 1);
}

TEST(EngineThreads, WaitingForAQueuedTaskRunsItOnTheWaitingThread) {
  eng::ThreadPool pool(1);
  CountingTask blocker, queued;
  blocker.delay = std::chrono::milliseconds(100);
  ASSERT_TRUE(pool.Schedule(blocker));
  // Give the only worker time to take the blocker, so that `queued` stays in the queue.
  while (blocker.GetState() != eng::Task::State::Running) std::this_thread::yield();
  ASSERT_TRUE(pool.Schedule(queued));
  // The worker is busy for 100 ms, so Wait takes the task off the queue and runs it here instead
  // of blocking.
  pool.Wait(queued);
  EXPECT_EQ(queued.runs, 1);
  EXPECT_EQ(queued.thread, std::this_thread::get_id());
  pool.WaitAll();
  EXPECT_EQ(blocker.runs, 1);
}

TEST(EngineThreads, ResizingAndDestroyingThePoolFinishesItsTasks) {
  CountingTask a, b;
  a.delay = b.delay = std::chrono::milliseconds(10);
  {
    eng::ThreadPool pool(2);
    ASSERT_TRUE(pool.Schedule(a));
    // Shrinking the pool returns only after `a` has run, whether or not a worker had started it.
    pool.SetThreadCount(0);
    EXPECT_EQ(a.runs, 1);
    EXPECT_EQ(pool.GetThreadCount(), 0);
    pool.SetThreadCount(1);
    ASSERT_TRUE(pool.Schedule(b));
  }
  // `b` was scheduled just before the scope ended, so its run shows that the pool's destructor
  // completes pending work.
  EXPECT_EQ(b.runs, 1);
}

TEST(EngineThreads, DestroyingAQueuedTaskTakesItOutOfTheQueue) {
  eng::ThreadPool pool(1);
  CountingTask blocker;
  blocker.delay = std::chrono::milliseconds(50);
  ASSERT_TRUE(pool.Schedule(blocker));
  while (blocker.GetState() != eng::Task::State::Running) std::this_thread::yield();
  {
    CountingTask doomed;
    // Still queued when the scope ends, because the only worker is sleeping in `blocker`.
    ASSERT_TRUE(pool.Schedule(doomed));
  }  // must neither run nor be touched after this point
  pool.WaitAll();
  EXPECT_EQ(blocker.runs, 1);
}

TEST(EngineThreads, SharedPoolCanBeSized) {
  eng::ThreadPool& pool = eng::WorkerThreads();
  pool.SetThreadCount(eng::WorkerThreadCount(eng::ProcessorCount()));
  CountingTask task;
  ASSERT_TRUE(pool.Schedule(task));
  pool.Wait(task);
  EXPECT_EQ(task.runs, 1);
  // The shared pool outlives this test, so its workers are stopped here.
  pool.SetThreadCount(0);
}

}  // namespace
