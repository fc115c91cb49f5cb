// Percentiles by nearest rank over the sorted frame times.
#include "stats.h"

#include <algorithm>
#include <cmath>
#include <iomanip>

namespace benchstats {

// Boils lists of timings down to a median, a spread and the growth curve with the smallest
// relative error. The functions share no state, and those that sort take their input by value, so
// the caller's order is kept. Empty input gives zeros, and a fit with no usable point keeps the
// shape "?".
double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

Spread spreadOf(std::vector<double> ms)
{
    Spread s;
    s.frames = ms.size();
    if (ms.empty())
        return s;
    std::sort(ms.begin(), ms.end());
    auto rank = [&](double p) {
        // The rank counts from 1, so one is taken off for the index: with 10 frames, p = 0.99
        // gives ceil(9.9) = 10, hence index 9.
        size_t k = static_cast<size_t>(std::ceil(p * static_cast<double>(ms.size())));
        return ms[std::min(ms.size() - 1, k > 0 ? k - 1 : 0)];
    };
    s.p50 = rank(0.50);
    s.p90 = rank(0.90);
    s.p99 = rank(0.99);
    s.max = ms.back();
    // Relies on the sort above; a frame of exactly 16.7 ms is not counted as over.
    s.over16 = static_cast<double>(ms.end() - std::upper_bound(ms.begin(), ms.end(), 16.7)) /
               static_cast<double>(ms.size());
    return s;
}

Fit fitGrowth(const std::vector<std::pair<double, double>>& points)
{
    struct Shape {
        const char* name;
        double (*grow)(double);
    };
    const Shape shapes[] = {
        {"N", [](double n) { return n; }},
        {"N log N", [](double n) { return n * std::log2(n); }},
        {"N^2", [](double n) { return n * n; }},
    };
    Fit best;
    best.rms = INFINITY;
    for (const Shape& shape : shapes) {
        // Least squares on the relative error, so the small sizes count as much as the large.
        double num = 0, den = 0;
        for (auto& [n, t] : points) {
            if (t <= 0)
                continue;
            // Minimising the sum of (c * g - 1)^2 gives c = sum(g) / sum(g^2): for N, the points
            // (10, 20) and (20, 40) both have g = 0.5, so c = 1 / 0.5 = 2.
            double g = shape.grow(n) / t;
            num += g;
            den += g * g;
        }
        if (den <= 0)
            continue;
        double c = num / den;
        double sum = 0;
        for (auto& [n, t] : points) {
            if (t <= 0)
                continue;
            double r = (c * shape.grow(n) - t) / t;
            sum += r * r;
        }
        double rms = std::sqrt(sum / static_cast<double>(points.size()));
        // On an exact tie the earlier shape in the table stays.
        if (rms < best.rms)
            best = {shape.name, c, rms};
    }
    return best;
}

void write(std::ostream& out, const Spread& s)
{
    std::ios::fmtflags flags = out.flags();
    std::streamsize precision = out.precision();
    out << std::fixed << std::setprecision(2) << "p50 " << s.p50 << "  p90 " << s.p90 << "  p99 " << s.p99
        << "  max " << s.max << " ms, " << std::setprecision(1) << s.over16 * 100.0 << " % over 16.7 ms ("
        << s.frames << " frames)";
    out.flags(flags);
    out.precision(precision);
}

} // namespace benchstats
