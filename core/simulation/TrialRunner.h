// Runs many independent random trials on worker threads and hands their results back in trial
// order. Trial i draws every random number from its own stream, made from the run's seed and
// i, so what a run delivers depends on the seed alone, never on the number of threads or on
// which thread ran which trial. Nothing here knows what a trial does.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <utility>
#include <vector>

namespace qel {

// The seed of trial i's stream: a SplitMix64 mix of the run's seed and i.
std::uint64_t TrialSeed(std::uint64_t seed, std::int64_t trial);

// Trial i's random stream.
inline std::mt19937_64 TrialStream(std::uint64_t seed, std::int64_t trial) {
    return std::mt19937_64(TrialSeed(seed, trial));
}

// A uniform integer in [0, n - 1] drawn from `stream` (n >= 1).
std::int32_t UniformBelow(std::mt19937_64& stream, std::int32_t n);

// Threads a run uses for `threads`: one per core for 0, never fewer than 1 nor more than
// `trials` (at least 1).
int TrialThreadCount(int threads, std::int64_t trials);

// How a run of trials ended.
struct TrialRunReport {
    std::int64_t Delivered = 0;  // trials 0 .. Delivered - 1 reached the caller
    bool Stopped = false;        // the stop request ended the run before its last trial
};

// Runs trials 0 .. count - 1 on `threads` workers (0: one per core). Each worker thread makes
// its own state with makeWorker() and runs trials with run(worker, i). deliver(i, result) is
// called on the calling thread for i = 0, 1, 2, ... in order; pump() is called there between
// deliveries and at least every `pumpInterval` while the workers are busy (a window lets its
// events run there). Once `stop` is set, no trial starts; the trials already finished are
// delivered up to the first one missing, and the report says how many. A worker's exception
// stops the run and is rethrown on the calling thread after every worker has ended.
template <class Worker, class Result>
TrialRunReport RunTrials(std::int64_t count, int threads,
                         const std::function<std::unique_ptr<Worker>()>& makeWorker,
                         const std::function<Result(Worker&, std::int64_t)>& run,
                         const std::function<void(std::int64_t, Result&&)>& deliver,
                         const std::function<void()>& pump, const std::atomic<bool>& stop,
                         std::chrono::milliseconds pumpInterval = std::chrono::milliseconds(50)) {
    TrialRunReport report;
    if (count <= 0) return report;
    const int workers = TrialThreadCount(threads, count);
    // Workers run at most this far ahead of the delivery, which bounds the results waiting.
    const std::int64_t ahead = std::int64_t{4} * workers + 4;

    std::mutex mutex;
    std::condition_variable changed;
    std::map<std::int64_t, Result> finished;
    std::int64_t next = 0;       // next trial to start
    std::int64_t delivered = 0;  // next trial to deliver
    bool quit = false;
    std::exception_ptr failure;

    const auto work = [&] {
        try {
            std::unique_ptr<Worker> worker = makeWorker();
            for (;;) {
                std::int64_t trial = 0;
                {
                    std::unique_lock<std::mutex> lock(mutex);
                    changed.wait(lock, [&] {
                        return quit || stop || next >= count || next < delivered + ahead;
                    });
                    if (quit || stop || next >= count) return;
                    trial = next++;
                }
                Result result = run(*worker, trial);
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    finished.emplace(trial, std::move(result));
                }
                changed.notify_all();
            }
        } catch (...) {
            std::lock_guard<std::mutex> lock(mutex);
            if (!failure) failure = std::current_exception();
            quit = true;
            changed.notify_all();
        }
    };

    std::vector<std::thread> pool;
    const auto joinAll = [&] {
        {
            std::lock_guard<std::mutex> lock(mutex);
            quit = true;
        }
        changed.notify_all();
        for (std::thread& t : pool) t.join();
        pool.clear();
    };
    // Delivers the finished trials that follow the last delivered one without a gap.
    const auto deliverReady = [&](std::unique_lock<std::mutex>& lock) {
        for (auto it = finished.find(delivered); it != finished.end();
             it = finished.find(delivered)) {
            Result result = std::move(it->second);
            finished.erase(it);
            const std::int64_t trial = delivered++;
            lock.unlock();
            changed.notify_all();
            deliver(trial, std::move(result));
            pump();
            lock.lock();
        }
    };

    try {
        for (int i = 0; i < workers; ++i) pool.emplace_back(work);
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            deliverReady(lock);
            if (delivered >= count || failure) break;
            // Stopped: the run ends once no worker is still inside a trial.
            if (stop && next - delivered == static_cast<std::int64_t>(finished.size())) break;
            changed.wait_for(lock, pumpInterval);
            lock.unlock();
            pump();
            lock.lock();
        }
        lock.unlock();
        changed.notify_all();
    } catch (...) {
        joinAll();
        throw;
    }
    joinAll();
    if (failure) std::rethrow_exception(failure);
    report.Delivered = delivered;
    report.Stopped = delivered < count;
    return report;
}

}  // namespace qel
