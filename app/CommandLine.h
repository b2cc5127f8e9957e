#pragma once
// The command line: `caseband [NAME] --input VALUE ...`, one case of an analysis of the
// registry (the single case when no NAME is given) or a table of its cases (--table,
// --output), --help (of the program or of NAME) and --version. It runs on a
// QCoreApplication: no display, no window, and the normative data file is neither read,
// written nor deleted.

// True when the program was started with any argument: the command line handles it (and
// refuses what it does not know). With none the windows start.
bool IsCommandLine(int argc, char* argv[]);

// Runs the command line and returns the exit status: 0 done, 1 a table with refused rows,
// 2 a refused case, an unreadable table or output, wrong arguments.
int RunCommandLine(int argc, char* argv[]);
