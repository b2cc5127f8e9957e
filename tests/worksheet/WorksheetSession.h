#pragma once
// The worksheet and the results viewer as the window tests hold them: a fresh folder and
// fresh recorders for every test, the two windows built as the start-up block builds them,
// and everything gone again, windows first, after the test.
#include <memory>

#include <QString>
#include <QTemporaryDir>

#include "TemplateForm.h"
#include "results/TemplateResults.h"
#include "tests/results/Recorders.h"
#include "ui/RecordingDialogs.h"

struct WorksheetSession {
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<RecordingDialogs> dialogs;
    std::unique_ptr<PrinterRecorder> printer;
    std::unique_ptr<TfrmTemplate> form;
    std::unique_ptr<TfrmTemplateResults> viewer;

    // Before a test: a new folder and new recorders; false when the folder could not be made.
    bool OpenSession()
    {
        folder = std::make_unique<QTemporaryDir>();
        dialogs = std::make_unique<RecordingDialogs>();
        printer = std::make_unique<PrinterRecorder>();
        return folder->isValid();
    }

    // After a test: the windows, then the recorders and the folder.
    void CloseSession()
    {
        viewer.reset();
        form.reset();
        printer.reset();
        dialogs.reset();
        folder.reset();
    }

    // The worksheet on the session's folder (and `settingsFile`, or the user's settings),
    // then the viewer hidden, wired both ways; neither is shown yet.
    void BuildWindows(const QString& settingsFile = {})
    {
        form = std::make_unique<TfrmTemplate>(*dialogs, folder->path().toStdString(), nullptr, settingsFile);
        viewer = std::make_unique<TfrmTemplateResults>(*dialogs, *printer, form.get());
        form->SetResultsViewer(viewer.get());
    }
};
