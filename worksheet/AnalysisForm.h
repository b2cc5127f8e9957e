#pragma once
// The window of an analysis of the Analysis menu, laid out from its description
// (Analysis.h): a labelled numeric entry for each input (captions, rules, keys and first
// texts from the description; a grid of the group's members with a count for the
// GroupGrid layout hint), with the worksheet's key and length checks; Compute (the default
// button: Enter computes) checks the entries in order, runs the case's description under
// the report's options and appends its report to the results viewer; Close and Escape
// close the window; the entries are kept per user (QSettings) for the next start. It is a
// dialog to assistive technology, named by its title. The window fits the screen it opens
// on (ScreenFit), scrolling its controls where even their least layout does not fit. The
// checks, the analysis and the report are Qt-free (AnalysisFormSteps.h).
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <string>
#include <vector>

#include <QDialog>
#include <QString>

#include "Analysis.h"
#include "AnalysisFormSteps.h"
#include "TemplateForm.h"
#include "ui/Dialogs.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QSettings;
class QSpinBox;
class ResultsView;

class TfrmAnalysis : public QDialog {
    Q_OBJECT
public:
    // `settingsFile` empty: the user's settings of the program; otherwise that INI file (tests).
    TfrmAnalysis(Dialogs& dialogs, const Analysis& description, QString settingsFile, QWidget* parent = nullptr);
    ~TfrmAnalysis() override;

    const Analysis& Description() const { return description_; }
    void SetResultsViewer(ResultsView* viewer) { resultsViewer_ = viewer; }
    // The options Compute runs under, as the command line's options would give them.
    void SetOptions(const AnalysisOptions& options) { options_ = options; }

    // The entry whose objectName is `name`, or null.
    TNumericEntry* Entry(const QString& name) const;
    // Every entry, shown or not, in tab order.
    const std::vector<TNumericEntry*>& Entries() const { return entries_; }

    QPushButton* cmdCompute = nullptr;
    QPushButton* cmdClose = nullptr;
    // The controls' scores: for an analysis whose description has controls sources (else
    // null), the controls dialog fills the entries it gives from a file or pasted scores.
    QPushButton* cmdControls = nullptr;
    // The number of the group's members in use (GroupGrid), else null.
    QSpinBox* spnCount = nullptr;
    // One list a choice of the description (Analysis::choices), in its order; objectName
    // "cbo" and the choice's name.
    std::vector<QComboBox*> choiceBoxes;
    int MemberCount() const;

    // Writes every entry's text to the settings (also done at each accepted Compute and
    // when the window closes).
    void SaveEntries();
    // The Compute command.
    void cmdComputeClick();
    // The controls' scores command: the dialog's answer fills the entries (and the number
    // of the group's members); the next report adds the controls' lines while the entries
    // filled still hold those texts.
    void cmdControlsClick();

signals:
    // A Compute appended its report to the viewer (and showed the viewer).
    void reportAppended();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void BuildColumn(QGridLayout* grid, std::span<const AnalysisInput> inputs, int firstRow);
    // The choices' lists below the entries, in `grid` from `row` on.
    void BuildChoices(QGridLayout* grid, int row);
    // The options Compute runs under: those set, with the lists' choices.
    AnalysisOptions OptionsNow() const;
    QLayout* BuildGroupGrid();
    // A label and its entry in `grid` at (row, column) and (row, column + 1); the label
    // names the entry for the keyboard (its buddy) and for assistive technology.
    TNumericEntry* AddEntry(QGridLayout* grid, int row, int column, const AnalysisInput& input);
    // An entry alone in `grid` at (row, column), named by the headings of its row and column;
    // its caption is its name in messages and for assistive technology.
    TNumericEntry* AddEntryCell(QGridLayout* grid, int row, int column, const AnalysisInput& input);
    // Adds the Compute and Close buttons below `content` and loads the stored entries.
    void FinishForm(QLayout* content);
    void spnCountChange();

    std::unique_ptr<QSettings> OpenSettings() const;
    void LoadEntries();
    bool EntryKeyPress(TNumericEntry& entry, QKeyEvent& event);
    void EntryKeyUp(TNumericEntry& entry, QKeyEvent& event);
    template <class Handler>
    void Guarded(Handler&& handler);

    Dialogs& dialogs_;
    const Analysis& description_;
    const Analysis& full_;  // every member of the group, as the window holds them
    QString settingsGroup_;
    QString settingsFile_;
    ResultsView* resultsViewer_ = nullptr;
    AnalysisOptions options_;
    std::vector<TNumericEntry*> entries_;  // one per input of full_, in its order
    // The entries the controls filled with their texts, and the lines the report adds.
    struct ControlsFilled {
        std::vector<std::pair<TNumericEntry*, QString>> entries;
        std::vector<std::string> lines;
    };
    std::optional<ControlsFilled> controlsFilled_;
    // The entry of the input named `name` (of any member), or null.
    TNumericEntry* InputEntry(std::string_view name) const;
};

// The window of `description` the Analysis menu opens: the named windows for the analyses
// a test drives by name, else the window of the description itself.
TfrmAnalysis* CreateAnalysisWindow(const Analysis& description, Dialogs& dialogs, QString settingsFile,
                                   QWidget* parent);
