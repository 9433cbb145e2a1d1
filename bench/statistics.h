// The few statistics the benchmarks report: medians over rounds, and the
// ratio or difference of two kinds round by round.
#pragma once

#include <algorithm>
#include <vector>

// The median; for an even count, the mean of the two middle values.
inline double median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

// a[i] / b[i] for every round.
inline std::vector<double> ratios(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> result;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) result.push_back(a[i] / b[i]);
    return result;
}

// a[i] - b[i] for every round.
inline std::vector<double> differences(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> result;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) result.push_back(a[i] - b[i]);
    return result;
}
