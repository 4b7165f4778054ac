// The spread of a benchmark over its repetitions: min and max beside Google Benchmark's own
// mean, median and standard deviation (shown with --benchmark_repetitions=N). Used by the
// benchmarks whose figures are quoted as min/median/max.
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace bench {

inline benchmark::internal::Benchmark* with_spread(benchmark::internal::Benchmark* b) {
    return b
        ->ComputeStatistics(
            "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
        ->ComputeStatistics(
            "max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}

}  // namespace bench
