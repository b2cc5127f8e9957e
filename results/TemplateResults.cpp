/*
 * Runs the results window: an editable memo to which reports are appended, with commands to save,
 * clear, print and export them. AppendReport stores each report's optional figure in figures_ and
 * writes its index into the user state of the report's first text block; FigureAtCursor and
 * DocumentParts read those marks back, so marks and list must change together. Button and menu
 * handlers run their bodies through Guarded, which turns exceptions into an error box. Printing
 * takes two paths: PrintText lays plain text out for the ResultsPrinter, while the PDF and
 * Print... commands pass DocumentParts to the paged document code.
 */
#include "results/TemplateResults.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QMimeData>
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <exception>
#include <utility>

#include "figures/Figures.h"
#include "results/FigurePane.h"
#include "results/PrintLayout.h"
#include "results/QtResultsPrinter.h"
#include "results/ResultsText.h"
#include "results/SaveResults.h"
#include "analysis/core/Settings.h"
#include "ui/Dialogs.h"
#include "ui/QtWindows.h"

namespace {

constexpr auto DefaultSaveName = "results.txt";
constexpr auto NothingSelected = "You have not selected any text.";
constexpr auto DefaultPdfName = "results.pdf";
constexpr auto DefaultFigureName = "figure.svg";
constexpr auto NoFigure = "The report the cursor is in has no figure.";
// A block that begins no report keeps the default user state, -1.
constexpr int NoReport = -1;

// Layout, in pixels of the client area: as designed, the results panel at 12, 2 (765 x 468),
// the memo 8 inside it, the button panel at 12, 482 (765 x 49) with its buttons 161 x 37 at
// 16, 208, 399 and 591 and 6 from its top.
constexpr int PanelLeft = 12, PanelRight = 15, PanelTop = 2, PanelGap = 12, BottomMargin = 23;
constexpr int MemoInset = 8;
constexpr int ButtonWidth = 161, ButtonHeight = 37, ButtonTop = 6;
constexpr int DesignedButtonLeft[4] = {16, 208, 399, 591};
constexpr int OneRowPanelHeight = 49;
// Narrower than designed: buttons spread evenly, at least this far apart, in one row while
// they fit at their width, else in two rows of two no narrower than LeastButtonWidth.
constexpr int ButtonSpacing = 8;
constexpr int LeastButtonWidth = 100;

QPushButton* MakeButton(QWidget* parent, const char* text)
{
    // The parent panel owns the button. Its font is sized in pixels, like the layout it has to
    // fit.
    auto* button = new QPushButton(QString::fromLatin1(text), parent);
    QFont font(QStringLiteral("System"));
    font.setPixelSize(13);
    font.setBold(true);
    button->setFont(font);
    button->setAutoDefault(true);  // Return or Enter presses the focused button, as Space does
    return button;
}

}  // namespace

// printer_ refers to the object ownPrinter_ holds, and printDialog_ points to the one in
// ownPrintDialog_. Members are initialised in the order of their declaration, so each owner has to
// be declared before the member that uses it.
TfrmTemplateResults::TfrmTemplateResults(Dialogs& dialogs, QWidget* worksheet)
    : dialogs_(dialogs),
      ownPrinter_(std::make_unique<QtResultsPrinter>()),
      printer_(*ownPrinter_),
      worksheet_(worksheet),
      quit_([] { QCoreApplication::exit(0); }),
      ownPrintDialog_(std::make_unique<QtDocumentPrintDialog>()),
      printDialog_(ownPrintDialog_.get())
{
    BuildControls();
    ConnectHandlers();
}

// Prints through the caller's printer, which is held by reference and must outlive the viewer;
// ownPrinter_ stays empty.
TfrmTemplateResults::TfrmTemplateResults(Dialogs& dialogs, ResultsPrinter& printer, QWidget* worksheet)
    : dialogs_(dialogs),
      printer_(printer),
      worksheet_(worksheet),
      quit_([] { QCoreApplication::exit(0); }),
      ownPrintDialog_(std::make_unique<QtDocumentPrintDialog>()),
      printDialog_(ownPrintDialog_.get())
{
    // The controls must exist before ConnectHandlers connects their signals.
    BuildControls();
    ConnectHandlers();
}

TfrmTemplateResults::~TfrmTemplateResults() = default;

void TfrmTemplateResults::BuildControls()
{
    setWindowTitle(QStringLiteral("Output"));
    // Fixed single border; a title but no buttons and no system menu on it (the window
    // manager is told again in showEvent).
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    File1 = menuBar()->addMenu(QStringLiteral("Printer options..."));
    mnuPrint = File1->addAction(QStringLiteral("Print All"));
    mnuPrintSelection = File1->addAction(QStringLiteral("Print Selection"));
    File1->addSeparator();
    mnuSaveAsPdf = File1->addAction(QStringLiteral("Save as PDF..."));
    mnuPrintDialog = File1->addAction(QStringLiteral("Print..."));
    mnuFigure = menuBar()->addMenu(QStringLiteral("Figure"));
    mnuShowFigure = mnuFigure->addAction(QStringLiteral("Show Figure"));
    mnuShowFigure->setCheckable(true);
    mnuCopyFigure = mnuFigure->addAction(QStringLiteral("Copy Figure"));
    mnuSaveFigure = mnuFigure->addAction(QStringLiteral("Save Figure..."));
    figurePane = new FigurePane(this);
    figurePane->hide();

    // The sheet gets PlaceControls as its callback for a new size. That method touches both
    // panels, the memo and all four buttons, so it can run only after the code below has made
    // them.
    sheet_ = new ControlSheet(QSize(ClientWidth, ClientHeight), QSize(LeastClientWidth, LeastClientHeight),
                              [this](QSize size) { PlaceControls(size); });
    sheet_->setObjectName(QStringLiteral("controls"));
    ExposeAs(*sheet_, QAccessible::Grouping);
    sheet_->setAccessibleName(QStringLiteral("Results viewer"));
    setCentralWidget(sheet_);

    pnlResults = new QFrame(sheet_);
    pnlResults->setFrameStyle(QFrame::Panel | QFrame::Raised);
    ExposeAs(*pnlResults, QAccessible::Grouping);
    pnlResults->setAccessibleName(QStringLiteral("Results panel"));
    memoResults = new QPlainTextEdit(pnlResults);
    memoResults->setAccessibleName(QStringLiteral("Results"));
    QFont memoFont(QStringLiteral("Courier New"));
    memoFont.setStyleHint(QFont::TypeWriter);
    memoFont.setPixelSize(12);
    memoResults->setFont(memoFont);
    memoResults->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Needs no horizontal bar, since lines wrap at the window's width, inside a word if necessary.
    memoResults->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memoResults->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memoResults->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The user may type between and after reports. The figure marks sit on text blocks rather than
    // at line numbers, so they move along with the text.
    memoResults->setReadOnly(false);
    memoResults->setTabChangesFocus(true);  // Tab leaves the memo, as in any form
    QPalette memoPalette = memoResults->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        memoPalette.setColor(group, QPalette::Text, Qt::black);
        // The selection stays visible, in the same colours, when the memo loses the focus.
        memoPalette.setColor(group, QPalette::Highlight, memoPalette.color(QPalette::Active, QPalette::Highlight));
        memoPalette.setColor(group, QPalette::HighlightedText,
                             memoPalette.color(QPalette::Active, QPalette::HighlightedText));
    }
    memoResults->setPalette(memoPalette);

    pnlButtons = new QFrame(sheet_);
    pnlButtons->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    ExposeAs(*pnlButtons, QAccessible::Grouping);
    pnlButtons->setAccessibleName(QStringLiteral("Commands"));
    cmdSaveOutput = MakeButton(pnlButtons, "Save Output");
    cmdClearResults = MakeButton(pnlButtons, "Clear Results");
    cmdReturn = MakeButton(pnlButtons, "Return to Worksheet");
    cmdExit = MakeButton(pnlButtons, "Exit");
    // First placement at the designed size, now that every control exists.
    PlaceControls(QSize(ClientWidth, ClientHeight));

    // Sized and centred on its screen now, and again whenever it is shown.
    new ScreenFit(*this, *sheet_);
    // With the focus here, Return, Enter or Space leads back to the worksheet instead of changing
    // the memo.
    cmdReturn->setFocus();
}

// Works from the bottom up: the button rows fix the height of the button panel, and the results
// panel gets what is left. A client area of 792 x 554 gives the designed numbers: width 792 - 12 -
// 15 = 765, button panel top 554 - 23 - 49 = 482, results height 482 - 12 - 2 = 468.
void TfrmTemplateResults::PlaceControls(QSize size)
{
    const int panelWidth = size.width() - PanelLeft - PanelRight;
    QPushButton* const buttons[4] = {cmdSaveOutput, cmdClearResults, cmdReturn, cmdExit};
    int rows = 1;
    // At the designed width or more the buttons keep their designed places and only the panels
    // grow.
    if (size.width() >= ClientWidth) {
        for (int i = 0; i < 4; ++i)
            buttons[i]->setGeometry(DesignedButtonLeft[i], ButtonTop, ButtonWidth, ButtonHeight);
    } else {
        // One row needs 4 * 161 + 5 * 8 = 684 pixels of panel; below that the buttons go into two
        // rows of two.
        rows = panelWidth >= 4 * ButtonWidth + 5 * ButtonSpacing ? 1 : 2;
        const int columns = 4 / rows;
        // Shares out what the gaps leave, but stays between 100 and 161. In two rows, a panel of
        // 300 gives (300 - 24) / 2 = 138 and a panel of 600 stops at 161.
        const int width = std::max(LeastButtonWidth,
                                   std::min(ButtonWidth, (panelWidth - (columns + 1) * ButtonSpacing) / columns));
        // Spreads the remaining width over the gaps, the outer two included: (600 - 2 * 161) / 3 =
        // 92. It is held at 0 when buttons of the least width already overfill the panel.
        const int spacing = std::max(0, (panelWidth - columns * width) / (columns + 1));
        for (int i = 0; i < 4; ++i) {
            // In two rows the fourth button (i = 3) gets column 1 and row 1, so its top is 6 + 43
            // = 49.
            const int column = i % columns, row = i / columns;
            buttons[i]->setGeometry(spacing + column * (width + spacing), ButtonTop + row * (ButtonHeight + ButtonTop),
                                    width, ButtonHeight);
        }
    }
    // Two rows take 2 * 37 + 3 * 6 = 92 pixels, and the results panel becomes 43 lower in
    // exchange.
    const int buttonPanelHeight = rows == 1 ? OneRowPanelHeight : 2 * ButtonHeight + 3 * ButtonTop;
    const int buttonPanelTop = size.height() - BottomMargin - buttonPanelHeight;
    pnlButtons->setGeometry(PanelLeft, buttonPanelTop, panelWidth, buttonPanelHeight);
    const int resultsHeight = buttonPanelTop - PanelGap - PanelTop;
    pnlResults->setGeometry(PanelLeft, PanelTop, panelWidth, resultsHeight);
    memoResults->setGeometry(MemoInset, MemoInset, panelWidth - 2 * MemoInset, resultsHeight - 2 * MemoInset);
}

void TfrmTemplateResults::ConnectHandlers()
{
    connect(cmdSaveOutput, &QPushButton::clicked, this, &TfrmTemplateResults::cmdSaveOutputClick);
    connect(cmdClearResults, &QPushButton::clicked, this, &TfrmTemplateResults::cmdClearResultsClick);
    connect(cmdReturn, &QPushButton::clicked, this, &TfrmTemplateResults::cmdReturnClick);
    connect(cmdExit, &QPushButton::clicked, this, &TfrmTemplateResults::cmdExitClick);
    connect(mnuPrint, &QAction::triggered, this, &TfrmTemplateResults::mnuPrintClick);
    connect(mnuPrintSelection, &QAction::triggered, this, &TfrmTemplateResults::mnuPrintSelectionClick);
    connect(mnuSaveAsPdf, &QAction::triggered, this, &TfrmTemplateResults::mnuSaveAsPdfClick);
    connect(mnuPrintDialog, &QAction::triggered, this, &TfrmTemplateResults::mnuPrintDialogClick);
    connect(mnuShowFigure, &QAction::triggered, this, &TfrmTemplateResults::mnuShowFigureClick);
    connect(mnuCopyFigure, &QAction::triggered, this, &TfrmTemplateResults::mnuCopyFigureClick);
    connect(mnuSaveFigure, &QAction::triggered, this, &TfrmTemplateResults::mnuSaveFigureClick);
    // Appending moves the cursor too, so the pane follows new reports as well as the user's own
    // moves.
    connect(memoResults, &QPlainTextEdit::cursorPositionChanged, this, &TfrmTemplateResults::memoResultsCursorMoved);
}

void TfrmTemplateResults::SetWorksheet(QWidget* worksheet) { worksheet_ = worksheet; }

// Replaces the default action, which leaves the event loop with code 0.
void TfrmTemplateResults::SetQuitAction(std::function<void()> quit) { quit_ = std::move(quit); }

// Only the address is kept, so the dialog must live as long as the viewer may use it.
void TfrmTemplateResults::SetPrintDialog(DocumentPrintDialog& dialog) { printDialog_ = &dialog; }

void TfrmTemplateResults::SetCaption(const std::string& caption)
{
    setWindowTitle(QString::fromStdString(caption));
}

int TfrmTemplateResults::LineCount() const { return MemoLineCount(Text()); }

// A memo holding nothing but a line break is not empty here: it has two blocks.
bool TfrmTemplateResults::HoldsAnyLine() const { return !memoResults->document()->isEmpty(); }

void TfrmTemplateResults::AppendLine(const std::string& line)
{
    QTextDocument* document = memoResults->document();
    // A cursor of its own inserts at the end wherever the user's cursor stands, and leaves a
    // selected text unreplaced.
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    // The end of the memo's text: nothing, a line break, or the unfinished last line.
    const std::string tail = document->isEmpty()              ? std::string()
                             : document->lastBlock().text().isEmpty() ? std::string("\n")
                                                                    : document->lastBlock().text().toStdString();
    cursor.insertText(QString::fromStdString(AppendedLineText(tail, line)));
    memoResults->moveCursor(QTextCursor::End);  // the newest line in view
}

void TfrmTemplateResults::AppendLines(const std::vector<std::string>& lines)
{
    // A report without a figure still gets a mark of its own. Without it, FigureAtCursor would
    // walk on to an earlier report and return that one's figure.
    AppendReport(lines, std::nullopt);
}

std::string TfrmTemplateResults::Text() const { return memoResults->toPlainText().toStdString(); }

void TfrmTemplateResults::AppendReport(const std::vector<std::string>& lines, const std::optional<FigureData>& figure)
{
    QTextDocument* document = memoResults->document();
    // The report's first line goes into the last block when that is empty, else into a
    // new one after it.
    const int first = document->lastBlock().text().isEmpty() ? document->blockCount() - 1 : document->blockCount();
    for (const std::string& line : lines)
        AppendLine(line);
    QTextBlock block = document->findBlockByNumber(first);
    // With no lines the block found may be an old empty one, which must not be marked as a report.
    if (!block.isValid() || lines.empty())
        return;
    // The size before push_back is the index the figure gets on the next line, so these two
    // statements belong together in this order.
    block.setUserState(static_cast<int>(figures_.size()));
    figures_.push_back(figure);
    // The cursor already moved while the lines went in, before the mark was set, so the pane may
    // show the previous report's figure until this refresh.
    memoResultsCursorMoved();
}

std::optional<FigureData> TfrmTemplateResults::FigureAtCursor() const
{
    // Walks back from the cursor to the nearest marked block, so text typed below a report counts
    // as part of it. The search ends at that mark even when its entry holds no figure.
    for (QTextBlock block = memoResults->textCursor().block(); block.isValid(); block = block.previous()) {
        const int report = block.userState();
        if (report != NoReport && report >= 0 && report < static_cast<int>(figures_.size()))
            return figures_[static_cast<std::size_t>(report)];
    }
    return std::nullopt;
}

// Cuts the memo into one part per report. Joined together, the parts' texts give the whole memo
// again.
std::vector<DocumentPart> TfrmTemplateResults::DocumentParts() const
{
    std::vector<DocumentPart> parts;
    QTextDocument* document = memoResults->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const int report = block.userState();
        const bool starts = report != NoReport && report >= 0 && report < static_cast<int>(figures_.size());
        // Text above the first mark gets a part without a figure. Since a document has at least
        // one block, an empty memo still yields one part.
        if (starts || parts.empty()) {
            parts.push_back({});
            if (starts)
                parts.back().figure = figures_[static_cast<std::size_t>(report)];
        }
        parts.back().text += block.text();
        // Every block but the last ends with LF: the blocks "a", "b" and "" become "a\nb\n".
        if (block.next().isValid())
            parts.back().text += QLatin1Char('\n');
    }
    return parts;
}

// Called by the memo's signal, and directly where marks or figures change without the cursor
// having to move.
void TfrmTemplateResults::memoResultsCursorMoved()
{
    if (figurePane != nullptr)
        figurePane->SetFigure(FigureAtCursor());
}

// Being noexcept, it ends the program if anything escapes RunGuarded, rather than letting an
// exception pass through Qt's event loop.
template <typename Body>
void TfrmTemplateResults::Guarded(Body&& body) noexcept
{
    // No exception leaves a handler: it ends the command with the error box.
    RunGuarded(dialogs_, std::forward<Body>(body));
}

void TfrmTemplateResults::cmdSaveOutputClick()
{
    Guarded([this] {
        const std::string proposed = lastSaveName_.empty() ? std::string(DefaultSaveName) : lastSaveName_;
        const std::optional<std::string> chosen = dialogs_.SaveFileName(proposed);
        if (!chosen)
            return;
        // Remembered before writing, so that after a failed save the same name is proposed again.
        lastSaveName_ = *chosen;
        const SaveOutcome outcome = SaveResultsFile(QString::fromStdString(*chosen), memoResults->toPlainText());
        if (!outcome.ok)
            dialogs_.Error(outcome.error);
    });
}

void TfrmTemplateResults::cmdClearResultsClick()
{
    Guarded([this] {
        // Text and figures go together: the marks are indexes into figures_, and the next report
        // starts again at 0. The last call then empties the pane.
        memoResults->clear();
        figures_.clear();
        memoResultsCursorMoved();
    });
}

void TfrmTemplateResults::cmdReturnClick()
{
    Guarded([this] {
        // The window is only hidden, so the memo and its figures are still there at the next
        // showing.
        hide();
        if (worksheet_) {
            worksheet_->show();
            worksheet_->raise();
            worksheet_->activateWindow();
        }
    });
}

void TfrmTemplateResults::cmdExitClick()
{
    Guarded([this] {
        // The question comes first; quit_ is tested because calling an empty std::function throws.
        if (dialogs_.Confirm(std::string(ExitQuestion)) && quit_)
            quit_();
    });
}

void TfrmTemplateResults::mnuPrintClick()
{
    Guarded([this] { PrintText(memoResults->toPlainText()); });
}

void TfrmTemplateResults::mnuPrintSelectionClick()
{
    Guarded([this] {
        // selectedText separates lines by U+2029 instead of LF; PrintText converts them, so whole
        // memo and selection can share it.
        const QString selected = memoResults->textCursor().selectedText();
        if (selected.isEmpty()) {
            dialogs_.Warning(NothingSelected);
            return;
        }
        PrintText(selected);
    });
}

void TfrmTemplateResults::mnuSaveAsPdfClick()
{
    Guarded([this] {
        const std::string proposed = lastPdfName_.empty() ? std::string(DefaultPdfName) : lastPdfName_;
        const std::optional<std::string> chosen = dialogs_.SaveFileNameFiltered(proposed, "*.pdf");
        if (!chosen)
            return;
        lastPdfName_ = *chosen;
        const DocumentOutcome outcome = SaveReportPdf(DocumentParts(), QString::fromStdString(*chosen));
        if (!outcome.ok)
            dialogs_.Error(outcome.error);
    });
}

void TfrmTemplateResults::mnuPrintDialogClick()
{
    Guarded([this] {
        // A cancelled dialog also returns an empty text, so it ends without a message.
        const std::string error = PrintReportDocument(DocumentParts(), *printDialog_);
        if (!error.empty())
            dialogs_.Error(error);
    });
}

void TfrmTemplateResults::mnuShowFigureClick()
{
    Guarded([this] {
        if (figurePane->isVisible()) {
            figurePane->hide();
        } else {
            figurePane->SetFigure(FigureAtCursor());
            // Beside the viewer, on its right where the screen allows.
            figurePane->move(frameGeometry().topRight() + QPoint(8, 0));
            figurePane->show();
        }
        // Clicking a checkable action flips its tick by itself; setting it from the pane keeps the
        // two in step even if the pane was closed in another way.
        mnuShowFigure->setChecked(figurePane->isVisible());
    });
}

void TfrmTemplateResults::mnuCopyFigureClick()
{
    Guarded([this] {
        const std::optional<FigureData> figure = FigureAtCursor();
        if (!figure) {
            dialogs_.Warning(NoFigure);
            return;
        }
        // Offers the figure both as an image and as SVG, and the program pasted into takes the
        // form it can use. The clipboard becomes the owner of the object, so it is not deleted
        // here.
        auto* mime = new QMimeData;
        mime->setImageData(FigureImage(*figure));
        mime->setData(QStringLiteral("image/svg+xml"), FigureSvg(*figure));
        QGuiApplication::clipboard()->setMimeData(mime);
    });
}

void TfrmTemplateResults::mnuSaveFigureClick()
{
    Guarded([this] {
        const std::optional<FigureData> figure = FigureAtCursor();
        if (!figure) {
            dialogs_.Warning(NoFigure);
            return;
        }
        const std::string proposed = lastFigureName_.empty() ? std::string(DefaultFigureName) : lastFigureName_;
        const std::optional<std::string> chosen = dialogs_.SaveFileNameFiltered(proposed, "*.svg *.png *.pdf");
        if (!chosen)
            return;
        // Keeps the name as chosen, without the ".svg" that may be added below: "plot" is written
        // to "plot.svg", while "plot" is proposed next time.
        lastFigureName_ = *chosen;
        // A name without one of the figure's extensions is saved as SVG under that name
        // plus ".svg".
        const std::string path = IsFigurePath(*chosen) ? *chosen : *chosen + ".svg";
        const std::string error = WriteFigure(*figure, path);
        if (!error.empty())
            dialogs_.Error(error);
    });
}

// The order is fixed: Metrics and TextWidth measure on the printer that OpenDefault has opened, so
// the layout cannot start before it succeeds. The pages are then complete before PrintJob gets
// them.
void TfrmTemplateResults::PrintText(const QString& text)
{
    std::string error;
    if (!printer_.OpenDefault(error)) {
        dialogs_.Error(error);
        return;
    }
    // Works on UTF-32, so the layout counts whole code points and not halves of surrogate pairs.
    const std::u32string toPrint = WithFinalLineBreak(PlainFromDocumentText(text.toStdU32String()));
    const std::vector<PrintedPage> pages = LayOutPrintText(
        toPrint, printer_.Metrics(), [this](std::u32string_view run) { return printer_.TextWidth(run); });
    if (!printer_.PrintJob(pages, error))
        dialogs_.Error(error);
}

void TfrmTemplateResults::ShowResults()
{
    // Clears only the minimized flag; other states, such as maximized, are kept.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
}

void TfrmTemplateResults::showEvent(QShowEvent* event)
{
    // Raising and activating happen here rather than in ShowResults, so they apply to any way of
    // showing the window.
    QMainWindow::showEvent(event);
    SetTitleOnlyDecorations(*this);
    raise();
    activateWindow();
}

void TfrmTemplateResults::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // A window manager may still minimize the viewer. With the worksheet hidden, that would
    // leave no window of the program on screen, and on a desktop without a task bar no way
    // back: minimizing then takes the user back to the worksheet, as Return to Worksheet
    // does, and the next Compute shows the viewer again.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && worksheet_ != nullptr &&
        !worksheet_->isVisible()) {
        // Waits until the current state change has been handled before changing the state again.
        // The conditions are tested once more because the window or the worksheet may have changed
        // by then, and with `this` as context the call is dropped if the viewer is destroyed
        // first.
        QTimer::singleShot(0, this, [this] {
            if (isMinimized() && isVisible() && worksheet_ != nullptr && !worksheet_->isVisible()) {
                // Cleared before hiding, so that the next showing does not bring up a minimized
                // window.
                setWindowState(windowState() & ~Qt::WindowMinimized);
                cmdReturnClick();
            }
        });
    }
}

void TfrmTemplateResults::closeEvent(QCloseEvent* event)
{
    // A close asked by the window system (Alt+F4, a window manager's close) is Exit: the
    // question, and on Yes the end of the program; on No the viewer stays with its text.
    if (event->spontaneous()) {
        // Refused in either case: if the answer is Yes, it is the quit action that ends the
        // program and not this close.
        event->ignore();
        cmdExitClick();
    } else {
        // A close made by the program itself asks nothing and takes the figure pane off the screen
        // with the viewer.
        figurePane->hide();
        QMainWindow::closeEvent(event);
    }
}
