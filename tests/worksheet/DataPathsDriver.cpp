// Drives the real worksheet and results viewer (offscreen, boxes recorded) for the
// real-files stage (scripts/test.d/15-real-files.sh), which sets up the conditions: a
// full tmpfs, an ordinary user, a second copy, a huge file. The data folder is chosen as
// the program chooses it at start-up: DataFileFolder of this executable's folder and
// UserDataFolder().
//
//   datapaths_driver compute MEAN SD N SCORE   Compute with these entries ("=" keeps the
//                                              reloaded text); prints the report
//   datapaths_driver load                      start-up only: the reloaded entries
//   datapaths_driver clear                     Clear Data
//   datapaths_driver save-output PATH BYTES    Save Output of a report of about BYTES bytes
//
// Prints "data file: PATH", then every box as "error: TEXT" / "warning: TEXT", then the
// outcome. Exit status: 0 done without a box, 1 a box was shown, 2 wrong use.
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <cstdio>
#include <string>

#include "NormativeDataFile.h"
#include "ui/RecordingDialogs.h"
#include "TemplateForm.h"
#include "results/TemplateResults.h"
#include "tests/results/Recorders.h"

namespace {

using Kind = RecordingDialogs::Kind;

int Outcome(const RecordingDialogs& dialogs)
{
    bool box = false;
    for (const auto& e : dialogs.events) {
        if (e.kind == Kind::Error || e.kind == Kind::Warning) {
            std::printf("%s: %s\n", e.kind == Kind::Error ? "error" : "warning", e.text.c_str());
            box = true;
        }
    }
    return box ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName("caseband");
    const QStringList args = QCoreApplication::arguments().mid(1);
    const QString mode = args.value(0);
    if (!((mode == "compute" && args.size() == 5) || (mode == "load" && args.size() == 1) ||
          (mode == "clear" && args.size() == 1) || (mode == "save-output" && args.size() == 3))) {
        std::fprintf(stderr, "usage: %s compute MEAN SD N SCORE | load | clear | save-output PATH BYTES\n",
                     argv[0]);
        return 2;
    }

    RecordingDialogs dialogs;
    PrinterRecorder printer;
    // As the start-up block chooses it.
    const std::string dataFolder = DataFileFolder(ProgramDirectory(), UserDataFolder());
    TfrmTemplate worksheet(dialogs, dataFolder);
    TfrmTemplateResults viewer(dialogs, printer, &worksheet);
    worksheet.SetResultsViewer(&viewer);
    std::printf("data file: %s\n", worksheet.DataFilePath().c_str());

    if (mode == "load") {
        for (int slot = 1; slot <= TfrmTemplate::StoredInputCount; ++slot)
            std::printf("slot %d: %s\n", slot, worksheet.txtInput(slot)->text().toUtf8().constData());
        return Outcome(dialogs);
    }
    if (mode == "clear") {
        worksheet.btnclearData->click();
        std::printf("data file %s\n", QFile::exists(QFile::decodeName(worksheet.DataFilePath().c_str()))
                                           ? "still there" : "gone");
        return Outcome(dialogs);
    }
    if (mode == "compute") {
        worksheet.show();
        for (int slot = 1; slot <= 4; ++slot)
            if (args.at(slot) != "=")
                worksheet.txtInput(slot)->setText(args.at(slot));
        worksheet.cmdCompute->click();
        std::printf("report lines: %d\n", viewer.LineCount());
        for (const QString& line : QString::fromStdString(viewer.Text()).split('\n', Qt::SkipEmptyParts))
            std::printf("| %s\n", line.toUtf8().constData());
        const int status = Outcome(dialogs);
        return status == 0 && viewer.LineCount() == 0 ? 1 : status;
    }
    // save-output: numbered report-like lines up to the size asked for.
    const long bytes = args.at(2).toLong();
    long total = 0;
    for (int i = 1; total < bytes; ++i) {
        const std::string line = " Line " + std::to_string(i) + " of the results that Save Output writes";
        viewer.AppendLine(line);
        total += static_cast<long>(line.size()) + 2;  // CR LF in the file
    }
    dialogs.saveAnswer = args.at(1).toStdString();
    viewer.cmdSaveOutput->click();
    std::printf("memo bytes: %ld\n", total);
    return Outcome(dialogs);
}
