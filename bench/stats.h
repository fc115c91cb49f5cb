// The distribution of per-frame times: percentiles, the worst frame and the
// share of frames that miss a 60 Hz display.
#pragma once

#include <ostream>
#include <vector>

namespace benchstats {

// What a run of frames looked like, in milliseconds.
struct Spread {
    size_t frames = 0;
    double p50 = 0, p90 = 0, p99 = 0, max = 0;
    double over16 = 0;  // share of frames over 16.7 ms, 0..1
};

// The growth that best fits a set of (N, time) points, by least squares.
struct Fit {
    const char* shape = "?";  // "N", "N log N" or "N^2"
    double coefficient = 0;   // time per unit of the shape
    double rms = 0;           // root mean square of the relative residuals
};

/// The best of O(N), O(N log N) and O(N^2) for the points, each through the origin.
Fit fitGrowth(const std::vector<std::pair<double, double>>& points);

/// The median of a set of values (the mean of the middle two for an even
/// count), 0 for none.
double median(std::vector<double> values);
/// The spread of a set of per-frame milliseconds (nearest-rank percentiles).
Spread spreadOf(std::vector<double> milliseconds);
/// Writes "p50 a  p90 b  p99 c  max d ms, e % over 16.7 ms (n frames)".
void write(std::ostream& out, const Spread& s);

} // namespace benchstats
