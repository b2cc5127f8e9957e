// The real program started by posix_spawn, with arguments as raw bytes and its standard
// output in a file: what QProcess cannot give (bytes that are not UTF-8 in an argument, the
// child's own peak memory). No Qt.
//
// The peak memory of the Bayesian estimate, measured by the kernel (wait4's ru_maxrss of
// the child alone): at 3 * 10^7 draws every z_i kept would take 240 MB; the estimate holds
// a bounded selection of them, whatever the draws and whatever the number of cores (at most
// 16 workers, each with 4 MiB of counts, and at most 2^20 kept draws a limit).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Measured {
    int status = -1;
    long maxResidentKiB = 0;
    std::string out;
};

// Runs the program with `args` (argv[0] first), its standard output into a temporary file.
Measured RunAndMeasure(std::vector<std::string> args)
{
    char outPath[] = "/tmp/caseband-raw-XXXXXX";
    const int outFd = mkstemp(outPath);
    if (outFd < 0)
        return {};
    close(outFd);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath, O_WRONLY | O_TRUNC, 0);
    pid_t pid = 0;
    Measured m;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    if (spawned == 0 && wait4(pid, &status, 0, &usage) == pid) {
        m.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        m.maxResidentKiB = usage.ru_maxrss;
        std::ifstream in(outPath, std::ios::binary);
        m.out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::remove(outPath);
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

// The same for the difference between two tasks (DifferenceBayes.h: at most 2^21 draws
// kept, 16 workers with at most four 512 KiB histograms each).
TEST(BayesMemory, DifferencePeakMemoryStaysBoundedWhateverTheDraws)
{
    constexpr long KeptAllKiB = 30000000L * 8 / 1024;
    constexpr long BoundKiB = 160 * 1024;
    const Measured m = RunAndMeasure({CASEBAND_PROGRAM, "difference", "--n", "20", "--mean-x", "100", "--sd-x", "15",
                                      "--score-x", "70", "--mean-y", "50", "--sd-y", "10", "--score-y", "48", "--r",
                                      "0.6", "--method", "bayes", "--draws", "30000000", "--format", "json"});
    ASSERT_EQ(m.status, 0);
    EXPECT_NE(m.out.find("\"draws\":30000000"), std::string::npos) << m.out;
    EXPECT_LT(m.maxResidentKiB, BoundKiB) << "peak " << m.maxResidentKiB << " KiB; keeping every draw takes "
                                          << KeptAllKiB << " KiB";
}

// Notes that are not UTF-8 reach a file or a pipe as the bytes given (they were decoded to
// U+FFFD on the way); only a terminal sees them made visible.
TEST(RawArguments, NotesThatAreNotUtf8KeepTheirBytesInAFile)
{
    for (const std::string& prefix : {std::string("--notes="), std::string()}) {
        std::vector<std::string> args{CASEBAND_PROGRAM, "--mean", "100", "--sd", "15", "--n", "20", "--score", "70"};
        const std::string notes = "caf\xE9 \xFF ok";  // Latin-1 e-acute and a byte never in UTF-8
        if (prefix.empty()) {
            args.push_back("--notes");
            args.push_back(notes);
        } else {
            args.push_back(prefix + notes);
        }
        const Measured m = RunAndMeasure(args);
        ASSERT_EQ(m.status, 0);
        EXPECT_NE(m.out.find(" User's Notes: " + notes + "\n"), std::string::npos) << prefix;
        EXPECT_EQ(m.out.find("\xEF\xBF\xBD"), std::string::npos) << prefix;
    }
}

}  // namespace
