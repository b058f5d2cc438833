// Benchmark support: run the benchmarks with their repetitions interleaved, so a drift in
// the machine's load hits every case alike, and keep each case's median and its single
// repetitions for the closing comparison.
#ifndef BENCH_MEDIAN_REPORTER_H
#define BENCH_MEDIAN_REPORTER_H

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// Prints as usual; `median` and `runs` are keyed by the benchmark's name ("BM_X", or
// "name/capture" for a captured one).
class MedianReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> median;
    std::map<std::string, std::vector<double>> runs;
    void ReportRuns(const std::vector<Run> &rs) override {
        ConsoleReporter::ReportRuns(rs);
        for (const Run &r : rs) {
            if (r.aggregate_name == "median") median[r.run_name.function_name] = r.GetAdjustedRealTime();
            if (r.run_type == Run::RT_Iteration) runs[r.run_name.function_name].push_back(r.GetAdjustedRealTime());
        }
    }
};

// Google Benchmark's own arguments plus random interleaving; false (after its message)
// for an argument it does not know.
inline bool runInterleaved(int argc, char **argv, MedianReporter *reporter) {
    std::vector<char *> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int n = args.size();
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return false;
    benchmark::RunSpecifiedBenchmarks(reporter);
    return true;
}

#endif
