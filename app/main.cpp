// Start-up: the distribution library's generator is seeded, the application object is
// made, the worksheet becomes the main window (its creation loads the saved normative
// data), the results viewer is created hidden, then the event loop runs until the program
// is told to end.
#include <QApplication>
#include <QDir>
#include <QFile>

#include "AtomicFile.h"
#include "CommandLine.h"
#include "NormativeDataFile.h"
#include "NumericKernel.h"
#include "PrintLeftovers.h"
#include "StandardStreams.h"
#include "ui/QtDialogs.h"
#include "TemplateForm.h"
#include "results/TemplateResults.h"

int main(int argc, char* argv[])
{
    // Closed standard streams get a placeholder before anything else takes their number.
    KeepStandardStreamsApart();
    // Any argument: the command line, which needs no display and no window.
    if (IsCommandLine(argc, argv))
        return RunCommandLine(argc, argv);

    // 1. Library start-up: the uniform generator's seeds. ProgramTitle and DataFileName
    //    are constants fixed at build time (Settings.h).
    stats::InitialiseRandomSeeds();

    // 2. The application object (it also adopts the user's locale for number texts). Its
    //    names place the user's settings (the report's options, the analysis windows'
    //    entries): ~/.config/caseband/caseband.conf on Linux.
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName("caseband");
    QCoreApplication::setApplicationName("caseband");

    // 3. The worksheet, first window and main window. Errors while it loads the data file
    //    are shown in the error box and start-up goes on.
    QtDialogs dialogs;
    const std::string dataFolder = DataFileFolder(ProgramDirectory(), UserDataFolder());
    // What saves and prints killed earlier left behind: our own temporary files only.
    RemoveLeftoverTemporaries(dataFolder, ::DataFilePath(dataFolder).filename().string());
    RemoveLeftoverPrintFolders(QFile::encodeName(QDir::tempPath()).toStdString());
    TfrmTemplate worksheet(dialogs, dataFolder);

    // 4. The results viewer, created hidden; Compute shows it, Return to Worksheet brings
    //    the worksheet back.
    TfrmTemplateResults viewer(dialogs, &worksheet);
    worksheet.SetResultsViewer(&viewer);

    worksheet.show();
    // 5. The event loop, until Exit answered Yes or the worksheet is closed.
    return QApplication::exec();
}
