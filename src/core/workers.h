// A small pool of threads that shares out the parts of a world pass that
// touch one object each (and nothing else), so that a big battle's pass runs
// on several cores; the pass then applies the results alone, in order.
#pragma once

#include <cstddef>

namespace workers {

/// How many threads share a job, the calling thread included (1: it runs everything itself).
size_t count();
/// Sets how many threads share a job from now on (at least 1); no result depends on it.
void setCount(size_t threads);

/// Wakes the threads that sleep for want of a job, so that the job a pass is
/// about to share out finds them awake; they sleep again if none comes.
void rouse();

/// Calls job(first, last) for consecutive ranges covering [0, items), each at
/// most grain items, spread over the pool and the calling thread; returns when
/// every range is done. The ranges may run in any order and at the same time,
/// so a job may only write what belongs to its own range. A job never throws.
template <class Job> void forChunks(size_t items, size_t grain, const Job& job);

/// The pool's side of forChunks: runs call(context, first, last) over the ranges.
void runChunks(size_t items, size_t grain, void (*call)(const void*, size_t, size_t), const void* context);

template <class Job> void forChunks(size_t items, size_t grain, const Job& job)
{
    runChunks(
        items, grain,
        [](const void* context, size_t first, size_t last) { (*static_cast<const Job*>(context))(first, last); },
        &job);
}

} // namespace workers
