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
//
// The expected pages follow from the printer's metrics by closed forms, not from the
// layout code: a line holds the longest run of characters no wider than the page; equal
// text lines of advance a fill floor((H - 2a) / a) + 1 lines of a page.
#include <QApplication>
#include <QFile>
#include <QAction>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <cstdio>
#include <cstring>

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

// Print All where the print system must refuse: the one error box, and nothing else.
int ExpectError(const QString& outDir)
{
    DialogsRecorder dialogs;
    TfrmTemplateResults viewer(dialogs);
    viewer.AppendLine("A report that the print system must refuse");
    viewer.show();
    viewer.mnuPrint->trigger();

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
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const bool expectError = argc == 3 && std::strcmp(argv[1], "--expect-error") == 0;
    if (argc != 2 && !expectError) {
        std::fprintf(stderr, "usage: %s [--expect-error] OUT-DIR\n", argv[0]);
        return 2;
    }
    const QString outDir = QString::fromLocal8Bit(argv[argc - 1]);
    if (expectError)
        return ExpectError(outDir);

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
