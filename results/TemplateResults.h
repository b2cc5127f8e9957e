#pragma once
// The results viewer: one memo holding the reports of every Compute
// since start-up or the last Clear Results, and the commands Save Output, Clear Results,
// Return to Worksheet, Exit, Print All and Print Selection. Created hidden at start-up;
// the Compute command shows it, sets its caption and appends the report line by line.
// Message boxes and the save dialog go through Dialogs, printing through ResultsPrinter.
#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/ResultsView.h"

class ControlSheet;
class QAction;
class QFrame;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class Dialogs;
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

    // Offered to the Compute command (show and hide are QWidget's own). Showing also
    // restores a viewer that was minimized.
    void ShowResults() override;
    void SetCaption(const std::string& caption) override;
    int LineCount() const;        // lines in memoResults
    bool HoldsAnyLine() const override;  // memoResults holds at least one line
    void AppendLine(const std::string& line);  // one whole line at the end
    void AppendLines(const std::vector<std::string>& lines) override;
    std::string Text() const;     // memoResults' text, lines separated by LF (UTF-8)

    // Handlers.
    void cmdSaveOutputClick();
    void cmdClearResultsClick();
    void cmdReturnClick();
    void cmdExitClick();
    void mnuPrintClick();
    void mnuPrintSelectionClick();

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
    template <typename Body>
    void Guarded(Body&& body) noexcept;

    Dialogs& dialogs_;
    ControlSheet* sheet_ = nullptr;
    std::unique_ptr<ResultsPrinter> ownPrinter_;
    ResultsPrinter& printer_;
    QWidget* worksheet_ = nullptr;
    std::function<void()> quit_;
    std::string lastSaveName_;
};
