#pragma once
// The printer as the viewer's print commands use it: find the default printer, give the
// metrics of the print font on it, measure text, and print one job of laid-out pages.
// The program prints through QtResultsPrinter; tests put a recorder in its place.
// OpenDefault and PrintJob talk to the print system: each returns within a bounded time,
// with the reason in `error` naming what did not answer, so that a print system that
// stops answering never freezes the program.
#include <string>
#include <string_view>
#include <vector>

#include "results/PrintLayout.h"

class ResultsPrinter {
public:
    virtual ~ResultsPrinter() = default;

    // Prepares a job on the system's default printer. False, with the reason in `error`,
    // when there is none or it cannot be used.
    virtual bool OpenDefault(std::string& error) = 0;
    // Printable area and print font of the opened printer.
    virtual PrintMetrics Metrics() const = 0;
    // Width of a run of characters in the print font on the opened printer.
    virtual int TextWidth(std::u32string_view text) const = 0;
    // Prints the pages as one job. False, with the reason in `error`, when it fails or the
    // print system refuses it.
    virtual bool PrintJob(const std::vector<PrintedPage>& pages, std::string& error) = 0;
};
