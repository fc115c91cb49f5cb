// The pass workers: threads started at the first job that needs them, woken
// for each job, spinning a moment after it in case the next follows at once,
// and joined as the process ends.
#include "workers.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// More threads than this gain little on a pass of a few thousand objects and
// leave the machine's other work no room.
const size_t MOSTTHREADS = 8;
// How long a worker waits for the next job awake before it sleeps: the passes
// of one frame follow each other within a millisecond or two, and a sleeping
// worker takes tens of microseconds to wake (longer still on a virtual
// machine, where the waking thread pays for it too). It spins for SPINTIME,
// then checks between yields of its processor, so that other work on the
// machine runs first, until WAKETIME.
const std::chrono::microseconds SPINTIME(300);
const std::chrono::microseconds WAKETIME(2000);

inline void relax() { __builtin_ia32_pause(); }

// The processors this process may run on.
size_t usableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        return static_cast<size_t>(std::max(CPU_COUNT(&set), 1));
    return std::max<size_t>(std::thread::hardware_concurrency(), 1);
}

size_t defaultCount()
{
    if (const char* given = std::getenv("QUONZEL_WORKERS")) {
        long n = std::strtol(given, nullptr, 10);
        if (n >= 1)
            return std::min<size_t>(static_cast<size_t>(n), 64);
    }
    // On two or three cores a worker mostly waits for a core the frame's
    // other work (the driver's own threads among it) needs: the passes run alone.
    const size_t cores = usableCores();
    return cores < 4 ? 1 : std::min(cores, MOSTTHREADS);
}

// The pool lives until the process ends. A job is open while `open` holds its
// number; a worker counts itself in `inside` before it reads the job and
// checks that the job is still open, and the caller closes the job and waits
// for `inside` to empty before it returns, so no worker ever reads a job that
// is being replaced.
struct Pool {
    std::mutex lock;
    std::condition_variable wake;
    std::vector<std::thread> threads;
    bool stopping = false;
    size_t sleepers = 0;

    std::atomic<uint64_t> open{0};
    std::atomic<uint64_t> roused{0};  // counts the calls of rouse: sleepers wake to wait awake
    std::atomic<size_t> inside{0};
    std::atomic<size_t> next{0};
    std::atomic<size_t> done{0};
    uint64_t posted = 0;

    // The open job, written only while no worker is inside.
    void (*call)(const void*, size_t, size_t) = nullptr;
    const void* context = nullptr;
    size_t items = 0;
    size_t grain = 1;
    size_t chunks = 0;
    size_t helpers = 0;  // the workers of index below this take part
};

size_t wanted = 0;  // 0: not yet chosen

Pool& pool()
{
    static Pool* const thePool = new Pool;
    return *thePool;
}

// Runs chunks of the open job until none is left.
void takeChunks(Pool& p)
{
    for (;;) {
        size_t c = p.next.fetch_add(1);
        if (c >= p.chunks)
            return;
        size_t first = c * p.grain;
        p.call(p.context, first, std::min(p.items, first + p.grain));
        p.done.fetch_add(1);
    }
}

// Waits for a job numbered other than seen to open; false when the pool stops.
bool awaitJob(Pool& p, uint64_t seen, uint64_t& job)
{
    auto fresh = [&] {
        job = p.open.load();
        return job != 0 && job != seen;
    };
    for (;;) {
        const auto start = std::chrono::steady_clock::now();
        const auto spun = start + SPINTIME, until = start + WAKETIME;
        for (int i = 0;; ++i) {
            if (fresh())
                return true;
            relax();
            if ((i & 255) == 255 && std::chrono::steady_clock::now() > spun)
                break;
        }
        while (std::chrono::steady_clock::now() < until) {
            if (fresh())
                return true;
            std::this_thread::yield();
        }
        std::unique_lock<std::mutex> held(p.lock);
        const uint64_t roused = p.roused.load();
        ++p.sleepers;
        p.wake.wait(held, [&] { return p.stopping || fresh() || p.roused.load() != roused; });
        --p.sleepers;
        if (p.stopping)
            return false;
        if (job != 0 && job != seen)
            return true;
    }
}

void work(size_t index)
{
    Pool& p = pool();
    uint64_t seen = 0;
    uint64_t job = 0;
    while (awaitJob(p, seen, job)) {
        p.inside.fetch_add(1);
        if (p.open.load() != job) {
            // Closed before this worker got in: nothing of it is left to do.
            p.inside.fetch_sub(1);
            seen = job;
            continue;
        }
        seen = job;
        if (index < p.helpers)
            takeChunks(p);
        p.inside.fetch_sub(1);
    }
}

void stopWorkers()
{
    Pool& p = pool();
    {
        std::lock_guard<std::mutex> held(p.lock);
        p.stopping = true;
    }
    p.wake.notify_all();
    for (std::thread& t : p.threads)
        t.join();
    p.threads.clear();
}

// Starts workers until there are at least n.
void startWorkers(Pool& p, size_t n)
{
    if (p.threads.size() >= n)
        return;
    if (p.threads.empty())
        std::atexit(stopWorkers);
    while (p.threads.size() < n) {
        size_t index = p.threads.size();
        p.threads.emplace_back(work, index);
    }
}

} // namespace

namespace workers {

size_t count()
{
    if (wanted == 0)
        wanted = defaultCount();
    return wanted;
}

void setCount(size_t threads) { wanted = std::max<size_t>(threads, 1); }

void rouse()
{
    if (count() <= 1)
        return;
    Pool& p = pool();
    bool anyAsleep = false;
    {
        std::lock_guard<std::mutex> held(p.lock);
        p.roused.fetch_add(1);
        anyAsleep = p.sleepers > 0;
    }
    if (anyAsleep)
        p.wake.notify_all();
}

void runChunks(size_t items, size_t grain, void (*call)(const void*, size_t, size_t), const void* context)
{
    grain = std::max<size_t>(grain, 1);
    const size_t chunks = (items + grain - 1) / grain;
    const size_t threads = count();
    Pool& p = pool();
    // A job asked for while one is open (from inside it) runs here alone.
    if (threads <= 1 || chunks <= 1 || p.open.load() != 0) {
        for (size_t first = 0; first < items; first += grain)
            call(context, first, std::min(items, first + grain));
        return;
    }
    startWorkers(p, threads - 1);
    p.call = call;
    p.context = context;
    p.items = items;
    p.grain = grain;
    p.chunks = chunks;
    p.helpers = threads - 1;
    p.next.store(0);
    p.done.store(0);
    bool anyAsleep = false;
    {
        std::lock_guard<std::mutex> held(p.lock);
        p.open.store(++p.posted);
        anyAsleep = p.sleepers > 0;
    }
    if (anyAsleep)
        p.wake.notify_all();
    takeChunks(p);
    for (int i = 0; p.done.load() < chunks; ++i) {
        relax();
        if ((i & 1023) == 1023)
            std::this_thread::yield();
    }
    p.open.store(0);
    while (p.inside.load() != 0)
        relax();
}

} // namespace workers
