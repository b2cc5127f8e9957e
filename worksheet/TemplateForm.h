#pragma once
// The worksheet window: eight labelled input slots (the first four shown), the notes
// box, the description and the buttons Compute, Clear Data and Exit, under a menu bar:
// Analysis (this worksheet, the score allowing for covariates, power and number of
// controls) and Options (the report's options, kept per user). The checks, the data file,
// the analysis and all texts live in the Qt-free code (Metrics_Papers.h,
// NormativeDataFile.h, ComputeSteps.h); this class wires them to the controls and hands
// the report to the results viewer.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QLineEdit>
#include <QWidget>

#include "CaseOptions.h"
#include "NormativeDataFile.h"
#include "ui/Dialogs.h"

class ControlSheet;
class QAction;
class QMenu;
class QMenuBar;
class QSettings;
class TfrmAnalysis;
class TfrmCovariates;
class TfrmOptions;
class TfrmPower;
class QKeyEvent;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class ResultsView;
struct SlotEntry;
struct Analysis;

// One-line entry of an input slot. Key presses and releases go to the form's handlers
// first. The entry selects its whole text when the focus moves in from another control
// other than by a mouse click (Tab, a label's shortcut, the program); when the focus only
// comes back to it (a box closed, a popup gone, the window active again) its text, caret
// and selection stay as they were.
class TNumericEntry : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
    // Takes the focus with the whole text selected, also while the window is not active yet
    // (after a box, or while it is being shown): the selection then stands when the
    // window's activation brings the focus in.
    void FocusSelectingAll();
    // Returns true when the handler took the key (nothing more is done with it).
    std::function<bool(QKeyEvent&)> onKeyPress;
    std::function<void(QKeyEvent&)> onKeyUp;
    // Lets the line edit handle a key the handler made up (a full stop for a comma).
    void DefaultKeyPress(QKeyEvent& event) { QLineEdit::keyPressEvent(&event); }
    // The worksheet's key filter: digits, minus, full stop (a comma arrives as one), editing
    // keys; anything else beeps and shows the box through `dialogs`. Returns true when the
    // filter took the key.
    bool FilterNumericKey(QKeyEvent& event, Dialogs& dialogs);
    // The worksheet's length rule, on releasing a key: at most six characters; a longer
    // text is cut after the box, shown beside the entry.
    void ApplyLengthRule(QKeyEvent& event, Dialogs& dialogs);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
};

class TfrmTemplate : public QWidget {
    Q_OBJECT
public:
    // Worksheet configuration, fixed in this program.
    static constexpr int InputCount = 4;        // slots shown and checked by Compute
    static constexpr int StoredInputCount = 3;  // slots reloaded from the data file
    static constexpr bool MatrixEntryEnabled = false;
    static constexpr bool GridEntryEnabled = false;
    static constexpr int GridColumnCount = 4;
    static constexpr int GridRowCount = 7;
    static constexpr int SlotCount = static_cast<int>(::SlotCount);  // the slots the data file keeps

    static constexpr int NotesMaxLength = 250;
    static constexpr int NotesHeight = 25;          // one line, and after leaving the box
    static constexpr int NotesGrownHeight = 70;     // while it holds more than one line
    static constexpr int DescriptionScrollLimit = 550;  // longer texts get a scroll bar

    // Client area the window is designed for; on a smaller screen the description gives up
    // height first, and the controls are scrolled below the least size that holds them.
    static const QSize DesignedSize;
    static const QSize LeastSize;

    // `dataFolder` holds the normative data file (the program passes DataFileFolder's choice).
    // `settingsFile` empty: the report's options and the analysis windows' entries are kept
    // in the user's settings of the program; otherwise in that INI file (tests).
    TfrmTemplate(Dialogs& dialogs, std::string dataFolder, QWidget* parent = nullptr, QString settingsFile = {});
    ~TfrmTemplate() override;

    // Slots are numbered 1 to 8.
    TNumericEntry* txtInput(int slot) const { return entries_.at(static_cast<std::size_t>(slot - 1)); }
    QLabel* Label(int slot) const { return labels_.at(static_cast<std::size_t>(slot - 1)); }

    QPlainTextEdit* DescripFld = nullptr;
    QLabel* lblComments = nullptr;
    QPlainTextEdit* memoComments = nullptr;
    QPushButton* cmdCompute = nullptr;
    QPushButton* btnclearData = nullptr;
    QPushButton* ExitBtn = nullptr;

    // The menu bar. Analysis: one item an analysis of the registry (Analyses()), the first
    // this worksheet (checked), each other opening its window; Options: "Options...".
    QMenuBar* mnuMain = nullptr;
    QMenu* mnuAnalysis = nullptr;
    QAction* mnuSingleCase = nullptr;
    QMenu* mnuOptions = nullptr;
    QAction* mnuReportOptions = nullptr;
    // Options: "Controls' scores...": the controls dialog fills the entries of the
    // statistics a controls file (or pasted scores) gives; the next report adds the
    // controls' lines while those entries hold the texts it filled.
    QAction* mnuControls = nullptr;

    // The report's options Compute uses (loaded from the settings at creation).
    const ReportOptions& Options() const { return options_; }
    // Takes `options` for the next Compute and the covariates window, and keeps them in
    // the settings.
    void SetOptions(const ReportOptions& options);
    // The Options dialog while it is open, else null.
    TfrmOptions* OptionsDialog() const { return optionsDialog_; }
    // The window of the analysis named `name`, built the first time the menu opens it (null
    // before), and the two windows by their classes.
    TfrmAnalysis* AnalysisWindow(std::string_view name) const;
    TfrmCovariates* CovariatesWindow() const;
    TfrmPower* PowerWindow() const;

    // Writes the eight entries to the data file; throws DataFileError on failure (the old
    // file then stays as it was).
    void SaveCurrentData();
    // The notes as the box shows them: one string per displayed line, wrapped lines
    // included.
    QStringList NoteLines() const;
    // Number of lines the notes box shows.
    int NoteLineCount() const;

    // The viewer that Compute shows and appends its report to (set by the start-up block).
    void SetResultsViewer(ResultsView* viewer);
    ResultsView* ResultsViewer() const { return resultsViewer_; }

    Dialogs& dialogs() const { return dialogs_; }
    std::string DataFilePath() const;

    // The worksheet's description: DescriptionCitation, one blank, the fixed text.
    static QString DescriptionText();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void BuildMenus();
    void mnuSingleCaseClick();
    // Opens the window of `analysis`, building it the first time.
    void mnuAnalysisClick(const Analysis& analysis);
    void mnuReportOptionsClick();
    void mnuControlsClick();
    // Shows an analysis window over the worksheet, with the focus in it.
    void OpenAnalysisWindow(TfrmAnalysis& window);
    // The viewer takes the place of every window of the worksheet.
    void HideForResults();
    void FormShow();
    void LoadPreviousData();
    void cmdComputeClick();
    std::vector<SlotEntry> ShownSlots() const;
    void btnclearDataClick();
    void ExitBtnClick();
    void DescripFldChange();
    void memoCommentsEnter();
    void memoCommentsExit();
    void memoCommentsKeyUp(int key);
    void memoCommentsChange();
    bool txtInputKeyPress(TNumericEntry& entry, QKeyEvent& event);
    void txtInputKeyUp(TNumericEntry& entry, QKeyEvent& event);

    void BuildControls();
    // Places every control for a client area of `size` (DesignedSize or smaller).
    void PlaceControls(QSize size);
    void ConnectControls();
    void SetNotesHeight(int height);

    // Runs a handler; an exception that reaches it is shown in the error box.
    template <class Handler>
    void Guarded(Handler&& handler);

    Dialogs& dialogs_;
    std::string dataFolder_;
    ResultsView* resultsViewer_ = nullptr;
    QString settingsFile_;
    ReportOptions options_;
    TfrmOptions* optionsDialog_ = nullptr;
    std::vector<TfrmAnalysis*> windows_;  // the analysis windows built so far
    // The slots the controls filled with their texts, and the lines the report adds.
    struct ControlsFilled {
        std::vector<std::pair<int, QString>> entries;
        std::vector<std::string> lines;
    };
    std::optional<ControlsFilled> controlsFilled_;
    ControlSheet* sheet_ = nullptr;  // holds every control
    std::array<QLabel*, SlotCount> labels_{};
    std::array<TNumericEntry*, SlotCount> entries_{};
};
