// Reading a controls file of a million controls: the CSV read record by record, three of
// its five columns parsed, their means, SDs and correlations accumulated in one pass
// (ReadControlsFile), as `caseband --controls` reads it.
//
//   ControlsMillion: one read of the whole file per iteration; controls_per_second is the
//   figure to read.
//
// The file is written once to a temporary folder (or taken from CONTROLS_FILE) before the
// timing starts. Peak memory is the process's, which the benchmark cannot see: measure it
// with scripts/bench-controls.sh, which runs this under /usr/bin/time -f %M.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "ControlsFile.h"

namespace {

constexpr int ControlCount = 1000000;

// A fixed, reproducible file: id, memory (about 100, SD 15, 1 in 50 empty), speed (a
// proportion), age (whole years), a free-text remark. Written line by line.
std::string WriteMillionControls()
{
    char path[] = "/tmp/bench-controls-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0)
        throw std::runtime_error("cannot make a temporary file");
    std::FILE* out = ::fdopen(fd, "w");
    std::mt19937 generator(20270103);
    const auto uniform = [&generator] { return static_cast<double>(generator()) / 4294967296.0; };
    std::fputs("\xEF\xBB\xBFid,memory,speed,age,remark\r\n", out);
    for (int i = 0; i < ControlCount; ++i) {
        const double memory = 100 + 15 * (uniform() + uniform() + uniform() - 1.5) * 2;
        if (i % 50 == 7)
            std::fprintf(out, "c%07d,,%.4f,%d,\"seen twice, no change\"\r\n", i, uniform(), 18 + i % 70);
        else
            std::fprintf(out, "c%07d,%.2f,%.4f,%d,ok\r\n", i, memory, uniform(), 18 + i % 70);
    }
    std::fclose(out);
    return path;
}

void ControlsMillion(benchmark::State& state)
{
    const char* given = std::getenv("CONTROLS_FILE");
    const std::string path = given != nullptr ? given : WriteMillionControls();
    const std::vector<std::string> columns = {"memory", "speed", "age"};
    std::int64_t used = 0;
    for (auto _ : state) {
        const ControlsSummary summary = ReadControlsFile(path, columns);
        used = summary.used;
        benchmark::DoNotOptimize(summary.columns[0].mean);
    }
    if (given == nullptr)
        std::remove(path.c_str());
    state.counters["controls_used"] = static_cast<double>(used);
    state.counters["controls_per_second"] =
        benchmark::Counter(static_cast<double>(ControlCount), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(ControlsMillion)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
