#pragma once
// The results viewer: one memo holding the reports of every Compute
// since start-up or the last Clear Results, and the commands Save Output, Clear Results,
// Return to Worksheet, Exit, Print All and Print Selection; Save as PDF... and Print... (the
// reports with their figures as one document), and the figure of the report the cursor is
// in, shown in a pane beside the viewer, copied or saved. Created hidden at start-up; the
// Compute command shows it, sets its caption and appends the report line by line, with its
// figure. Closing it by the window system asks as Exit does. Message boxes and the save
// dialog go through Dialogs, printing through ResultsPrinter and DocumentPrintDialog.
#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FigureData.h"
#include "results/ReportDocument.h"

#include "ui/ResultsView.h"

class ControlSheet;
class QAction;
class QFrame;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class Dialogs;
class FigurePane;
class ResultsPrinter;

class TfrmTemplateResults : public QMainWindow, public ResultsView {
    Q_OBJECT

public:
    // Prints on the system's default printer.
    explicit TfrmTemplateResults(Dialogs& dialogs, QWidget* worksheet = nullptr);
    // Prints through `printer`, which must outlive the window.
    TfrmTemplateResults(Dialogs& dialogs, ResultsPrinter& printer, QWidget* worksheet = nullptr);
    ~TfrmTemplateResults() override;

    // The window that Return to Worksheet shows.
    void SetWorksheet(QWidget* worksheet);
    // What Exit does on Yes; by default the event loop stops and the program ends.
    void SetQuitAction(std::function<void()> quit);
    // The dialog Print... shows; by default Qt's print dialog. Must outlive the window.
    void SetPrintDialog(DocumentPrintDialog& dialog);

    // Offered to the Compute command (show and hide are QWidget's own). Showing also
    // restores a viewer that was minimized.
    void ShowResults() override;
    void SetCaption(const std::string& caption) override;
    int LineCount() const;        // lines in memoResults
    bool HoldsAnyLine() const override;  // memoResults holds at least one line
    void AppendLine(const std::string& line);  // one whole line at the end
    void AppendLines(const std::vector<std::string>& lines) override;
    std::string Text() const;     // memoResults' text, lines separated by LF (UTF-8)
    // A report and its figure; the figure belongs to the report's first line and follows it
    // through the user's edits above it.
    void AppendReport(const std::vector<std::string>& lines, const std::optional<FigureData>& figure) override;
    // The figure of the report the memo's cursor is in, if it has one.
    std::optional<FigureData> FigureAtCursor() const;
    // The memo's text cut into reports, each with its figure (text typed before the first
    // report is a part without one).
    std::vector<DocumentPart> DocumentParts() const;

    // Handlers.
    void cmdSaveOutputClick();
    void cmdClearResultsClick();
    void cmdReturnClick();
    void cmdExitClick();
    void mnuPrintClick();
    void mnuPrintSelectionClick();
    void mnuSaveAsPdfClick();
    void mnuPrintDialogClick();
    void mnuShowFigureClick();
    void mnuCopyFigureClick();
    void mnuSaveFigureClick();

    // Controls.
    QFrame* pnlResults = nullptr;
    QPlainTextEdit* memoResults = nullptr;
    QFrame* pnlButtons = nullptr;
    QPushButton* cmdSaveOutput = nullptr;
    QPushButton* cmdClearResults = nullptr;
    QPushButton* cmdReturn = nullptr;
    QPushButton* cmdExit = nullptr;
    QMenu* File1 = nullptr;
    QAction* mnuPrint = nullptr;
    QAction* mnuPrintSelection = nullptr;
    QAction* mnuSaveAsPdf = nullptr;
    QAction* mnuPrintDialog = nullptr;
    QMenu* mnuFigure = nullptr;
    QAction* mnuShowFigure = nullptr;
    QAction* mnuCopyFigure = nullptr;
    QAction* mnuSaveFigure = nullptr;
    FigurePane* figurePane = nullptr;

    // Client area (below the menu bar), in pixels, as designed; on a smaller screen the
    // results box gives up height and width and the buttons may take two rows.
    static constexpr int ClientWidth = 792;
    static constexpr int ClientHeight = 554;
    static constexpr int LeastClientWidth = 300;
    static constexpr int LeastClientHeight = 240;

protected:
    void showEvent(QShowEvent* event) override;  // FormShow: bring the program to the front
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildControls();
    // Places the panels, the memo and the buttons for a client area of `size`.
    void PlaceControls(QSize size);
    void ConnectHandlers();
    void PrintText(const QString& text);
    void memoResultsCursorMoved();
    template <typename Body>
    void Guarded(Body&& body) noexcept;

    Dialogs& dialogs_;
    ControlSheet* sheet_ = nullptr;
    std::unique_ptr<ResultsPrinter> ownPrinter_;
    ResultsPrinter& printer_;
    QWidget* worksheet_ = nullptr;
    std::function<void()> quit_;
    std::string lastSaveName_;
    std::unique_ptr<DocumentPrintDialog> ownPrintDialog_;
    DocumentPrintDialog* printDialog_ = nullptr;
    // The figure of each report, by the number kept in its first line's block.
    std::vector<std::optional<FigureData>> figures_;
    std::string lastPdfName_;
    std::string lastFigureName_;
};
