// The peak memory of the real program's Bayesian estimate, measured by the kernel
// (wait4's ru_maxrss of the child alone). At 3 * 10^7 draws every z_i kept would take
// 240 MB; the estimate holds a bounded selection of them, whatever the draws and
// whatever the number of cores (at most 16 workers, each with 4 MiB of counts, and at most
// 2^20 kept draws a limit). No Qt.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace {

struct Measured {
    int status = -1;
    long maxResidentKiB = 0;
};

Measured RunAndMeasure(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    Measured m;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        return m;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return m;
    m.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    m.maxResidentKiB = usage.ru_maxrss;
    return m;
}

TEST(BayesMemory, PeakMemoryStaysBoundedWhateverTheDraws)
{
    constexpr long KeptAllKiB = 30000000L * 8 / 1024;  // 234375 KiB for the z_i alone
    constexpr long BoundKiB = 160 * 1024;
    const Measured m = RunAndMeasure({CASEBAND_PROGRAM, "--mean", "100", "--sd", "15", "--n", "20", "--score", "70",
                                      "--method", "bayes", "--draws", "30000000", "--format", "json"});
    ASSERT_EQ(m.status, 0);
    EXPECT_LT(m.maxResidentKiB, BoundKiB) << "peak " << m.maxResidentKiB << " KiB; keeping every draw takes "
                                          << KeptAllKiB << " KiB";
}

}  // namespace
