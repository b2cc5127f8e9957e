#pragma once
// The common frame of the analysis windows (the score allowing for covariates, power and
// number of controls): labelled numeric entries with the worksheet's key and length checks,
// a Compute that checks the shown entries in order, runs the analysis and appends its report
// to the results viewer, a Close button, and the entries kept per user (QSettings) for the
// next start. The window fits the screen it opens on (ScreenFit), scrolling its controls
// where even their least layout does not fit. The checks, the analysis and the report are Qt-free (AnalysisFormSteps.h);
// a window names its entries and says which are shown.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <QString>
#include <QWidget>

#include "AnalysisFormSteps.h"
#include "FigureData.h"
#include "TemplateForm.h"
#include "ui/Dialogs.h"

class QGridLayout;
class QLabel;
class QPushButton;
class QSettings;
class ResultsView;

class TfrmAnalysis : public QWidget {
    Q_OBJECT
public:
    // `settingsFile` empty: the user's settings of the program; otherwise that INI file (tests).
    TfrmAnalysis(Dialogs& dialogs, QString settingsGroup, QString settingsFile, QWidget* parent = nullptr);
    ~TfrmAnalysis() override;

    void SetResultsViewer(ResultsView* viewer) { resultsViewer_ = viewer; }

    // The entry whose objectName is `name`, or null.
    TNumericEntry* Entry(const QString& name) const;
    // Every entry, shown or not, in tab order.
    const std::vector<TNumericEntry*>& Entries() const { return entries_; }

    QPushButton* cmdCompute = nullptr;
    QPushButton* cmdClose = nullptr;

    // Writes every entry's text to the settings (also done at each accepted Compute and
    // when the window closes).
    void SaveEntries();
    // The Compute command.
    void cmdComputeClick();

signals:
    // A Compute appended its report to the viewer (and showed the viewer).
    void reportAppended();

protected:
    // A label and its entry in `grid` at (row, column) and (row, column + 1); the label
    // names the entry for the keyboard (its buddy) and for assistive technology.
    TNumericEntry* AddEntry(QGridLayout* grid, int row, int column, const QString& label, const QString& name);
    // An entry alone in `grid` at (row, column), named by the headings of its row and column;
    // `fieldName` is its name in messages and for assistive technology.
    TNumericEntry* AddEntryCell(QGridLayout* grid, int row, int column, const QString& fieldName,
                                const QString& name);
    // Adds the Compute and Close buttons below `content` and loads the stored entries;
    // called last by a window's constructor.
    void FinishForm(QLayout* content);

    // The entries Compute checks, in order, with their labels' captions and rules.
    virtual std::vector<std::pair<TNumericEntry*, EntryRule>> ShownFields() const = 0;
    // The report of the accepted values, or the analysis's refusal.
    virtual std::variant<std::vector<std::string>, AnalysisRefusal> Report(
        bool memoNotEmpty, const std::vector<FormField>& fields, const std::vector<double>& values) const = 0;
    // The report's figure for the accepted values; none by default, and none when it
    // cannot be drawn.
    virtual std::optional<FigureData> Figure(const std::vector<double>&) const { return std::nullopt; }
    // Other state to keep beside the entries (read after the entries are loaded).
    virtual void SaveExtra(QSettings&) const {}
    virtual void LoadExtra(QSettings&) {}
    // Default texts of entries that have none stored.
    virtual QString DefaultText(const QString&) const { return {}; }

    void closeEvent(QCloseEvent* event) override;
    Dialogs& dialogs() const { return dialogs_; }

private:
    std::unique_ptr<QSettings> OpenSettings() const;
    void LoadEntries();
    bool EntryKeyPress(TNumericEntry& entry, QKeyEvent& event);
    void EntryKeyUp(TNumericEntry& entry, QKeyEvent& event);
    template <class Handler>
    void Guarded(Handler&& handler);

    Dialogs& dialogs_;
    QString settingsGroup_;
    QString settingsFile_;
    ResultsView* resultsViewer_ = nullptr;
    std::vector<TNumericEntry*> entries_;
};
