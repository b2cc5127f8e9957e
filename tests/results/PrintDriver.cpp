// Prints from the real viewer on the system's default printer.
//
//   results_print_driver OUT-DIR
//     Print All of a text that fills more than one page and holds a line wider than the
//     page, then Print Selection of part of one line. Writes what each printout must read
//     to OUT-DIR/expected-all.txt and OUT-DIR/expected-selection.txt, one "=== page" line
//     before each page's lines, and exits non-zero when the viewer reports an error.
//   results_print_driver --expect-error OUT-DIR
//     Print All of a short text where printing must fail (a queue that refuses jobs, no
//     default printer). Writes the error box's text to OUT-DIR/error-box.txt and exits
//     non-zero unless exactly one error box and nothing else appeared.
//   results_print_driver --expect-stall SECONDS [--stop-before-job PID] OUT-DIR
//     As --expect-error, on a print server that does not answer, with the printer's wait
//     bounded to SECONDS. With --stop-before-job the driver stops process PID (SIGSTOP)
//     after the default printer was opened and before the job is handed over; the caller
//     continues it. Besides the one error box, Print All must return after at least
//     SECONDS and less than SECONDS + 5 s, and meanwhile the window thread must have kept
//     running (a timer of it fired at least every 100 ms or so) under the wait cursor.
//
// The expected pages follow from the printer's metrics by closed forms, not from the
// layout code: a line holds the longest run of characters no wider than the page; equal
// text lines of advance a fill floor((H - 2a) / a) + 1 lines of a page.
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QFile>
#include <QAction>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/types.h>

#include "Recorders.h"
#include "results/QtResultsPrinter.h"
#include "results/TemplateResults.h"

namespace {

bool Write(const QString& path, const QStringList& lines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write((lines.join('\n') + '\n').toUtf8());
    return true;
}

// The real printer, which stops a process just before it hands over the job (0: none).
class StoppingPrinter : public ResultsPrinter {
public:
    StoppingPrinter(ResultsPrinter& printer, pid_t stopBeforeJob) : printer_(printer), pid_(stopBeforeJob) {}
    bool OpenDefault(std::string& error) override { return printer_.OpenDefault(error); }
    PrintMetrics Metrics() const override { return printer_.Metrics(); }
    int TextWidth(std::u32string_view text) const override { return printer_.TextWidth(text); }
    bool PrintJob(const std::vector<PrintedPage>& pages, std::string& error) override
    {
        if (pid_ > 0) {
            if (::kill(pid_, SIGSTOP) != 0) {
                error = "the driver could not stop process " + std::to_string(pid_);
                return false;
            }
            std::printf("stopped process %d before the job\n", static_cast<int>(pid_));
        }
        return printer_.PrintJob(pages, error);
    }

private:
    ResultsPrinter& printer_;
    pid_t pid_;
};

// Print All where the print system must refuse or not answer: the one error box, and
// nothing else. `stallSeconds` > 0: the printer waits at most that long, and the wait is
// checked as described at the top.
int ExpectError(const QString& outDir, int stallSeconds, pid_t stopBeforeJob)
{
    DialogsRecorder dialogs;
    QtResultsPrinter real(stallSeconds > 0 ? std::chrono::milliseconds(stallSeconds * 1000)
                                           : QtResultsPrinter::DefaultBound);
    StoppingPrinter printer(real, stopBeforeJob);
    TfrmTemplateResults viewer(dialogs, printer);
    viewer.AppendLine("A report that the print system must refuse");
    viewer.show();

    // A timer of the window thread: how often it ran while Print All was under way, the
    // longest gap between two runs, and whether the wait cursor showed.
    QElapsedTimer clock;
    int ticks = 0;
    qint64 lastTick = 0, longestGap = 0;
    bool waitCursor = false;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
        ++ticks;
        const QCursor* cursor = QGuiApplication::overrideCursor();
        waitCursor = waitCursor || (cursor && cursor->shape() == Qt::WaitCursor);
    });
    clock.start();
    timer.start();
    viewer.mnuPrint->trigger();
    const qint64 took = clock.elapsed();
    timer.stop();
    longestGap = std::max(longestGap, took - lastTick);
    std::printf("Print All returned after %.2f s; the window thread ran %d times meanwhile, at most %lld ms "
                "apart; wait cursor %s\n",
                static_cast<double>(took) / 1000.0, ticks, static_cast<long long>(longestGap),
                waitCursor ? "shown" : "not shown");

    for (const std::string& e : dialogs.errors)
        std::printf("error box: %s\n", e.c_str());
    for (const std::string& warning : dialogs.warnings)
        std::fprintf(stderr, "warning box: %s\n", warning.c_str());
    if (!Write(outDir + "/error-box.txt", {QString::fromStdString(dialogs.errors.empty() ? "" : dialogs.errors[0])})) {
        std::fprintf(stderr, "cannot write to %s\n", qPrintable(outDir));
        return 1;
    }
    if (dialogs.errors.size() != 1 || dialogs.Shown() != 1) {
        std::fprintf(stderr, "expected one error box, saw %zu error box(es) and %zu other box(es)\n",
                     dialogs.errors.size(), dialogs.Shown() - dialogs.errors.size());
        return 1;
    }
    if (stallSeconds > 0) {
        const qint64 bound = stallSeconds * 1000LL;
        if (took < bound || took >= bound + 5000) {
            std::fprintf(stderr, "Print All took %lld ms, expected the bound of %lld ms and less than 5 s more\n",
                         static_cast<long long>(took), static_cast<long long>(bound));
            return 1;
        }
        // 20 ms ticks, the wait slices 10 ms: 250 ms allows for a loaded machine.
        if (longestGap > 250 || !waitCursor) {
            std::fprintf(stderr, "the window thread did not keep running under the wait cursor\n");
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const bool expectError = argc == 3 && std::strcmp(argv[1], "--expect-error") == 0;
    const bool expectStall = (argc == 4 || (argc == 6 && std::strcmp(argv[3], "--stop-before-job") == 0)) &&
                             std::strcmp(argv[1], "--expect-stall") == 0 && std::atoi(argv[2]) > 0;
    if (argc != 2 && !expectError && !expectStall) {
        std::fprintf(stderr,
                     "usage: %s [--expect-error | --expect-stall SECONDS [--stop-before-job PID]] OUT-DIR\n",
                     argv[0]);
        return 2;
    }
    const QString outDir = QString::fromLocal8Bit(argv[argc - 1]);
    if (expectError)
        return ExpectError(outDir, 0, 0);
    if (expectStall)
        return ExpectError(outDir, std::atoi(argv[2]), argc == 6 ? static_cast<pid_t>(std::atoi(argv[4])) : 0);

    // The metrics of the default printer, as the viewer will see them.
    QtResultsPrinter probe;
    std::string error;
    if (!probe.OpenDefault(error)) {
        std::fprintf(stderr, "no default printer: %s\n", error.c_str());
        return 1;
    }
    const PrintMetrics m = probe.Metrics();
    // Characters that fit on a line: the longest run of the line's characters no wider
    // than the page (the test lines use one fixed-pitch font, so any character will do).
    int perLine = 0;
    while (probe.TextWidth(std::u32string(perLine + 1, U'0')) <= m.pageWidth)
        ++perLine;
    if (perLine < 20) {
        std::fprintf(stderr, "only %d characters fit on a line\n", perLine);
        return 1;
    }
    const int advance = m.textHeight + TextLineGap;
    const int perPage = (m.pageHeight - 2 * advance) / advance + 1;
    std::printf("page %d x %d, text height %d: %d characters to a line, %d lines to a page\n", m.pageWidth,
                m.pageHeight, m.textHeight, perLine, perPage);

    // The text: numbered lines with one long line among them.
    QStringList memoLines;
    for (int i = 1; i <= 2 * perPage; ++i)
        memoLines << QStringLiteral("Line %1 of the print test").arg(i, 3, 10, QLatin1Char('0'));
    QString longLine;
    while (longLine.size() < perLine * 2 + perLine / 2)
        longLine += QStringLiteral("%1").arg(longLine.size() / 10 % 10) + QStringLiteral("bcdefghij");
    memoLines.insert(perPage / 2, longLine);
    memoLines << QStringLiteral("before SELECTED-PART after");

    // Printed lines: each memo line, the long one cut every perLine characters.
    QStringList printed;
    for (const QString& line : memoLines)
        for (qsizetype at = 0; at < line.size(); at += perLine)
            printed << line.mid(at, perLine);
    QStringList expectedAll;
    for (qsizetype i = 0; i < printed.size(); ++i) {
        if (i % perPage == 0)
            expectedAll << QStringLiteral("=== page");
        expectedAll << printed[i];
    }
    // The memo ends with a break and Print All adds one: a final empty line, which opens a
    // page of its own when the last text line filled its page.
    if (printed.size() % perPage == 0)
        expectedAll << QStringLiteral("=== page");
    if (!Write(outDir + "/expected-all.txt", expectedAll) ||
        !Write(outDir + "/expected-selection.txt", {QStringLiteral("=== page"), QStringLiteral("SELECTED-PART")})) {
        std::fprintf(stderr, "cannot write to %s\n", argv[1]);
        return 1;
    }

    DialogsRecorder dialogs;
    TfrmTemplateResults viewer(dialogs);
    for (const QString& line : memoLines)
        viewer.AppendLine(line.toStdString());
    viewer.show();

    viewer.mnuPrint->trigger();

    const QString text = viewer.memoResults->toPlainText();
    const qsizetype start = text.indexOf(QStringLiteral("SELECTED-PART"));
    QTextCursor cursor = viewer.memoResults->textCursor();
    cursor.setPosition(static_cast<int>(start));
    cursor.setPosition(static_cast<int>(start + 13), QTextCursor::KeepAnchor);
    viewer.memoResults->setTextCursor(cursor);
    viewer.mnuPrintSelection->trigger();

    for (const std::string& e : dialogs.errors)
        std::fprintf(stderr, "error box: %s\n", e.c_str());
    for (const std::string& warning : dialogs.warnings)
        std::fprintf(stderr, "warning box: %s\n", warning.c_str());
    return dialogs.errors.empty() && dialogs.warnings.empty() ? 0 : 1;
}
