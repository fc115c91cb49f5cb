// The picture pool: a few worker threads that read and decode picture files
// (and make their mipmaps) ahead of the main thread, which takes the results
// as it makes the textures. The workers never call the image loader: its
// decoder keeps tables and its last result in globals.
#include "picturePool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <cstdlib>
#include <thread>

namespace {

// Files larger than this, and anything that is not a plain file, are left to
// the image loader: a worker never blocks on a pipe or reads without end.
const size_t LARGESTFILE = 64 << 20;

// A file's name as the pool keeps it: with the directory it was asked for in,
// so that a picture asked for in one directory is never taken in another.
std::string keyOf(const std::string& file)
{
    if (!file.empty() && file[0] == '/')
        return file;
    char here[4096];
    if (getcwd(here, sizeof here) == nullptr)
        return std::string();
    return std::string(here) + "/" + file;
}

bool powerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

enum class JobState { waiting, decoding, done };

struct Job {
    std::string file;
    bool mipmaps = false;
    JobState state = JobState::waiting;
    bool ok = false;
    DecodedPicture picture;
};

// The pool lives until the process ends, so that a worker still running when
// the game exits early never meets a destroyed lock.
struct Pool {
    std::mutex lock;
    std::condition_variable finished;
    std::deque<Job> jobs;
    std::vector<std::thread> workers;
    size_t active = 0; // workers not yet out of work
};

Pool& pool()
{
    static Pool* const thePool = [] {
        // No worker may still be running or ending as the process ends: the
        // leak checker of a sanitised build stops every thread at exit and
        // can crash on one that is just going away.
        std::atexit(dropPrefetched);
        return new Pool;
    }();
    return *thePool;
}

// Decodes one job outside the lock and hands its result in.
void runJob(Pool& p, std::unique_lock<std::mutex>& held, Job& job)
{
    job.state = JobState::decoding;
    const std::string file = job.file;
    const bool mipmaps = job.mipmaps;
    held.unlock();
    DecodedPicture picture;
    const bool ok = decodePictureFile(file, mipmaps, picture);
    held.lock();
    job.ok = ok;
    job.picture = std::move(picture);
    job.state = JobState::done;
    p.finished.notify_all();
}

void work()
{
    Pool& p = pool();
    std::unique_lock<std::mutex> held(p.lock);
    for (;;) {
        auto next = std::find_if(p.jobs.begin(), p.jobs.end(),
                                 [](const Job& job) { return job.state == JobState::waiting; });
        if (next == p.jobs.end()) {
            --p.active;
            return;
        }
        runJob(p, held, *next);
    }
}

size_t workerCount()
{
    unsigned cores = std::thread::hardware_concurrency();
    return std::clamp<size_t>(cores > 1 ? cores - 1 : 1, 1, 4);
}

} // namespace

bool readRegularFile(const std::string& file, size_t largest, std::vector<uint8_t>& bytes)
{
    int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status;
    bool ok = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && static_cast<size_t>(status.st_size) <= largest;
    if (ok) {
        bytes.resize(static_cast<size_t>(status.st_size));
        size_t got = 0;
        while (got < bytes.size()) {
            ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        ok = got == bytes.size();
    }
    close(fd);
    return ok;
}

bool readTga(const std::vector<uint8_t>& file, PngPicture& picture)
{
    // The header: no colour map, uncompressed true colour, 3 or 4 bytes a
    // pixel, rows from the left, bottom or top row first.
    picture = PngPicture();
    if (file.size() < 18)
        return false;
    const size_t idLength = file[0];
    const int width = file[12] | file[13] << 8, height = file[14] | file[15] << 8;
    const int bits = file[16], descriptor = file[17];
    if (file[1] != 0 || file[2] != 2 || (bits != 24 && bits != 32) || width == 0 || height == 0 ||
        (descriptor & 0xd0) != 0)
        return false;
    const size_t channels = static_cast<size_t>(bits / 8);
    const size_t stride = static_cast<size_t>(width) * channels;
    const size_t start = 18 + idLength;
    if (file.size() < start + stride * static_cast<size_t>(height))
        return false;
    const bool topFirst = (descriptor & 0x20) != 0;
    picture.pixels.resize(stride * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = &file[start + stride * static_cast<size_t>(y)];
        uint8_t* out = &picture.pixels[stride * static_cast<size_t>(topFirst ? height - 1 - y : y)];
        for (size_t i = 0; i < stride; i += channels) {
            out[i] = in[i + 2];
            out[i + 1] = in[i + 1];
            out[i + 2] = in[i];
            if (channels == 4)
                out[i + 3] = in[i + 3];
        }
    }
    picture.width = width;
    picture.height = height;
    picture.channels = static_cast<int>(channels);
    return true;
}

void makeMipmaps(DecodedPicture& picture)
{
    // Each level's block sums are the sums of 2 x 2 blocks of the level
    // before (2 x 1 or 1 x 2 once a side is down to 1), so every level costs
    // only its own size.
    const PngPicture& base = picture.base;
    const size_t channels = static_cast<size_t>(base.channels);
    size_t width = static_cast<size_t>(base.width), height = static_cast<size_t>(base.height);
    std::vector<uint32_t> sums, next;
    picture.levels.clear();
    for (int k = 1; (1 << k) <= base.width || (1 << k) <= base.height; ++k) {
        const size_t nextWidth = std::max<size_t>(1, width / 2), nextHeight = std::max<size_t>(1, height / 2);
        const size_t across = width > 1 ? 2 : 1, down = height > 1 ? 2 : 1;
        next.assign(nextWidth * nextHeight * channels, 0u);
        auto add = [&](const auto* from) {
            for (size_t j = 0; j < nextHeight; ++j)
                for (size_t dj = 0; dj < down; ++dj) {
                    const auto* row = from + (2 * j + dj) * width * channels;
                    uint32_t* out = &next[j * nextWidth * channels];
                    for (size_t i = 0; i < nextWidth; ++i)
                        for (size_t di = 0; di < across; ++di)
                            for (size_t c = 0; c < channels; ++c)
                                out[i * channels + c] += row[(2 * i + di) * channels + c];
                }
        };
        if (k == 1)
            add(base.pixels.data());
        else
            add(sums.data());
        sums.swap(next);
        width = nextWidth;
        height = nextHeight;
        const uint32_t area = static_cast<uint32_t>(std::min(1 << k, base.width)) *
                              static_cast<uint32_t>(std::min(1 << k, base.height));
        std::vector<uint8_t> level(sums.size());
        for (size_t n = 0; n < sums.size(); ++n)
            level[n] = static_cast<uint8_t>((sums[n] + area / 2) / area);
        picture.levels.push_back(std::move(level));
    }
    picture.mipmapped = true;
}

bool decodePictureFile(const std::string& file, bool mipmaps, DecodedPicture& picture)
{
    picture = DecodedPicture();
    std::vector<uint8_t> bytes;
    if (!readRegularFile(file, LARGESTFILE, bytes) || !(readPng(bytes, picture.base) || readTga(bytes, picture.base))) {
        picture = DecodedPicture();
        return false;
    }
    std::vector<uint8_t>().swap(bytes);
    if (mipmaps && powerOfTwo(picture.base.width) && powerOfTwo(picture.base.height))
        makeMipmaps(picture);
    return true;
}

void prefetchPictures(const std::vector<std::string>& files, bool mipmaps)
{
    Pool& p = pool();
    std::lock_guard<std::mutex> held(p.lock);
    for (const std::string& name : files) {
        const std::string file = keyOf(name);
        if (file.empty())
            continue;
        bool asked = std::any_of(p.jobs.begin(), p.jobs.end(), [&](const Job& job) { return job.file == file; });
        if (!asked) {
            p.jobs.emplace_back();
            p.jobs.back().file = file;
            p.jobs.back().mipmaps = mipmaps;
        }
    }
    // Workers that ran out of work have ended; start new ones up to the count.
    for (; p.active < workerCount(); ++p.active)
        p.workers.emplace_back(work);
}

void prefetchPicturesNamedIn(const std::string& dataFile)
{
    // A quick look at the text rather than a parse: a value that merely looks
    // like a picture's name costs a wasted decode, one missed is decoded when
    // it is loaded.
    std::vector<uint8_t> text;
    if (!readRegularFile(dataFile, LARGESTFILE, text))
        return;
    std::vector<std::string> files;
    for (size_t at = 0; at < text.size(); ++at) {
        const uint8_t quote = text[at];
        if (quote != '"' && quote != '\'')
            continue;
        size_t end = at + 1;
        while (end < text.size() && text[end] != quote && text[end] != '<' && text[end] != '>' && text[end] != '\n')
            ++end;
        if (end == text.size() || text[end] != quote)
            continue;
        const std::string value(text.begin() + static_cast<std::ptrdiff_t>(at + 1),
                                text.begin() + static_cast<std::ptrdiff_t>(end));
        if (value.size() > 4 && value.compare(value.size() - 4, 4, ".png") == 0)
            files.push_back(value);
        at = end;
    }
    if (!files.empty())
        prefetchPictures(files, true);
}

bool takePrefetched(const std::string& file, bool mipmaps, DecodedPicture& picture)
{
    const std::string key = keyOf(file);
    Pool& p = pool();
    std::unique_lock<std::mutex> held(p.lock);
    auto job = std::find_if(p.jobs.begin(), p.jobs.end(), [&](const Job& j) { return j.file == key; });
    if (job == p.jobs.end())
        return false;
    if (job->state == JobState::waiting)
        runJob(p, held, *job);
    p.finished.wait(held, [&] { return job->state == JobState::done; });
    const bool ok = job->ok;
    picture = std::move(job->picture);
    job->picture = DecodedPicture();
    job->ok = false;
    held.unlock();
    if (!ok)
        return false;
    if (mipmaps && !picture.mipmapped && powerOfTwo(picture.base.width) && powerOfTwo(picture.base.height))
        makeMipmaps(picture);
    if (!mipmaps) {
        picture.levels.clear();
        picture.mipmapped = false;
    }
    return true;
}

void dropPrefetched()
{
    Pool& p = pool();
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> held(p.lock);
        for (Job& job : p.jobs)
            if (job.state == JobState::waiting)
                job.state = JobState::done;
        workers.swap(p.workers);
    }
    for (std::thread& worker : workers)
        worker.join();
    {
        std::lock_guard<std::mutex> held(p.lock);
        p.jobs.clear();
    }
}
