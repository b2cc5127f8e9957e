// Rows per second of the command line's table of cases: a CSV of 200,000 clinical cases
// (n from 5 to 500, |score - mean| / SD up to 4) read, checked, analysed with its
// confidence limits and written back as CSV, as `caseband --table` does it.
//
//   Table/threads:N: the table on N workers, for N = 1, 2, 4, 8, ... and every core (the
//   last is what the program does). speedup is rows_per_second over the one-worker run's.
//
// The counter rows_per_second is the figure to read; each run is one pass over the
// whole table (several seconds), so timings are wall-clock. On a machine shared with other
// work the wall-clock rate falls with the load; rows_per_cpu_second (rows per second of
// processor time, all threads together) does not, and times the cores gives the rate of
// an otherwise idle machine.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <ctime>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "CaseTable.h"
#include "SingleCaseAnalysis.h"

namespace {

constexpr int CaseCount = 200000;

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

double OneWorkerRate = 0;  // rows per second of the run on one worker

void TableOnWorkers(benchmark::State& state)
{
    const auto threads = static_cast<unsigned>(state.range(0));
    const std::clock_t cpuStart = std::clock();  // processor time of the whole process
    const auto wallStart = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const TableRun run = RunCaseTable(SingleCaseAnalysis(), Table, threads);
        if (!run.read || run.anyRefused)
            state.SkipWithError("a row of the clinical table was refused");
        benchmark::DoNotOptimize(run.csv.data());
    }
    const double rows = static_cast<double>(CaseCount) * static_cast<double>(state.iterations());
    const double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const double cpuSeconds = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    const double rate = rows / wallSeconds;
    if (threads == 1)
        OneWorkerRate = rate;
    state.counters["rows_per_second"] = rate;
    state.counters["rows_per_cpu_second"] = rows / cpuSeconds;
    state.counters["speedup"] = OneWorkerRate > 0 ? rate / OneWorkerRate : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const unsigned cores = std::max(1U, std::thread::hardware_concurrency());
    std::vector<unsigned> counts;
    for (unsigned n = 1; n < cores; n *= 2)
        counts.push_back(n);
    counts.push_back(cores);
    for (const unsigned n : counts)
        benchmark::RegisterBenchmark("Table", TableOnWorkers)->Arg(n)->ArgName("threads")->Iterations(1)->UseRealTime()->Unit(
            benchmark::kSecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
