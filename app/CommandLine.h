#pragma once
// The command line: one case (--mean, --sd, --n, --score, --notes) or a table of cases
// (--table, --output), --help and --version. It runs on a QCoreApplication: no display,
// no window, and the normative data file is neither read, written nor deleted.

// True when the program was started with any argument: the command line handles it (and
// refuses what it does not know). With none the windows start.
bool IsCommandLine(int argc, char* argv[]);

// Runs the command line and returns the exit status (see CaseExit in CaseTable.h).
int RunCommandLine(int argc, char* argv[]);
