// Rows per second of the command line's table of cases: a CSV of 10,000 clinical cases
// (n from 5 to 500, |score - mean| / SD up to 4) read, checked, analysed with its
// confidence limits and written back as CSV, as `caseband --table` does it.
//
//   TableAllCores: the analysis on one thread per core (what the program does).
//   TableOneThread: the same table on one thread, for the gain of the threads.
//
// The counter rows_per_second is the figure to read; each run is one pass over the
// whole table (several seconds), so timings are wall-clock. On a machine shared with other
// work the wall-clock rate falls with the load; rows_per_cpu_second (rows per second of
// processor time, all threads together) does not, and times the cores gives the rate of
// an otherwise idle machine.
#include <benchmark/benchmark.h>

#include <charconv>
#include <ctime>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>

#include "CaseTable.h"
#include "SingleCaseAnalysis.h"

namespace {

constexpr int CaseCount = 10000;

std::string Fixed(double x, int decimals)
{
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, decimals);
    if (ec != std::errc())
        throw std::runtime_error("number too long");
    return std::string(buffer, end);
}

// A fixed, reproducible table. Uniform draws are formed from the raw 32-bit output of
// mt19937 (whose sequence the standard fixes), not from the library's distributions.
std::string ClinicalTable()
{
    std::mt19937 generator(20261216);
    const auto uniform = [&generator] { return static_cast<double>(generator()) / 4294967296.0; };
    std::string csv = "label,mean,sd,n,score\n";
    for (int i = 0; i < CaseCount; ++i) {
        const double mean = 50 + 100 * uniform();                  // 50 to 150
        const double sd = 2 + 18 * uniform();                      // 2 to 20
        const int n = 5 + static_cast<int>(uniform() * 496);       // 5 to 500
        const double z = -3.99 + 7.98 * uniform();                 // |z| < 4 after rounding
        csv += "case " + std::to_string(i + 1) + ',' + Fixed(mean, 2) + ',' + Fixed(sd, 2) + ',' +
               std::to_string(n) + ',' + Fixed(mean + z * sd, 2) + '\n';
    }
    return csv;
}

const std::string Table = ClinicalTable();

void RunTable(benchmark::State& state, unsigned threads)
{
    const std::clock_t cpuStart = std::clock();  // processor time of the whole process
    for (auto _ : state) {
        const TableRun run = RunCaseTable(SingleCaseAnalysis(), Table, threads);
        if (!run.read || run.anyRefused)
            state.SkipWithError("a row of the clinical table was refused");
        benchmark::DoNotOptimize(run.csv.data());
    }
    state.counters["rows_per_second"] =
        benchmark::Counter(static_cast<double>(CaseCount) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    const double cpuSeconds = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    state.counters["rows_per_cpu_second"] =
        static_cast<double>(CaseCount) * static_cast<double>(state.iterations()) / cpuSeconds;
    state.counters["threads"] = threads == 0 ? std::max(1U, std::thread::hardware_concurrency()) : threads;
}

void TableAllCores(benchmark::State& state)
{
    RunTable(state, 0);
}
BENCHMARK(TableAllCores)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

void TableOneThread(benchmark::State& state)
{
    RunTable(state, 1);
}
BENCHMARK(TableOneThread)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
