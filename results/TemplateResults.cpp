#include "results/TemplateResults.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <exception>
#include <utility>

#include "results/PrintLayout.h"
#include "results/QtResultsPrinter.h"
#include "results/ResultsText.h"
#include "results/SaveResults.h"
#include "analysis/Settings.h"
#include "ui/Dialogs.h"

TfrmTemplateResults* frmTemplateResults = nullptr;

namespace {

constexpr auto DefaultSaveName = "results.txt";
constexpr auto NothingSelected = "You have not selected any text.";

QPushButton* MakeButton(QWidget* parent, const char* text, int left, int top)
{
    auto* button = new QPushButton(QString::fromLatin1(text), parent);
    QFont font(QStringLiteral("System"));
    font.setPixelSize(13);
    font.setBold(true);
    button->setFont(font);
    button->setGeometry(left, top, 161, 37);
    button->setAutoDefault(true);  // Return or Enter presses the focused button, as Space does
    return button;
}

}  // namespace

TfrmTemplateResults::TfrmTemplateResults(Dialogs& dialogs, QWidget* worksheet)
    : dialogs_(dialogs),
      ownPrinter_(std::make_unique<QtResultsPrinter>()),
      printer_(*ownPrinter_),
      worksheet_(worksheet),
      quit_([] { QCoreApplication::exit(0); })
{
    BuildControls();
    ConnectHandlers();
}

TfrmTemplateResults::TfrmTemplateResults(Dialogs& dialogs, ResultsPrinter& printer, QWidget* worksheet)
    : dialogs_(dialogs), printer_(printer), worksheet_(worksheet), quit_([] { QCoreApplication::exit(0); })
{
    BuildControls();
    ConnectHandlers();
}

TfrmTemplateResults::~TfrmTemplateResults() = default;

void TfrmTemplateResults::BuildControls()
{
    setWindowTitle(QStringLiteral("Output"));
    // Fixed single border; a title but no buttons and no system menu on it.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    File1 = menuBar()->addMenu(QStringLiteral("Printer options..."));
    mnuPrint = File1->addAction(QStringLiteral("Print All"));
    mnuPrintSelection = File1->addAction(QStringLiteral("Print Selection"));

    auto* client = new QWidget(this);
    client->setFixedSize(ClientWidth, ClientHeight);
    setCentralWidget(client);

    pnlResults = new QFrame(client);
    pnlResults->setGeometry(12, 2, 765, 468);
    pnlResults->setFrameStyle(QFrame::Panel | QFrame::Raised);
    memoResults = new QPlainTextEdit(pnlResults);
    memoResults->setGeometry(8, 8, 749, 452);
    QFont memoFont(QStringLiteral("Courier New"));
    memoFont.setStyleHint(QFont::TypeWriter);
    memoFont.setPixelSize(12);
    memoResults->setFont(memoFont);
    memoResults->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoResults->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memoResults->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memoResults->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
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

    pnlButtons = new QFrame(client);
    pnlButtons->setGeometry(12, 482, 765, 49);
    pnlButtons->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Button positions are given in the client area; the panel starts at 12, 482.
    cmdSaveOutput = MakeButton(pnlButtons, "Save Output", 28 - 12, 488 - 482);
    cmdClearResults = MakeButton(pnlButtons, "Clear Results", 220 - 12, 488 - 482);
    cmdReturn = MakeButton(pnlButtons, "Return to Worksheet", 411 - 12, 488 - 482);
    cmdExit = MakeButton(pnlButtons, "Exit", 603 - 12, 488 - 482);

    adjustSize();
    setFixedSize(sizeHint());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    cmdReturn->setFocus();
}

void TfrmTemplateResults::ConnectHandlers()
{
    connect(cmdSaveOutput, &QPushButton::clicked, this, &TfrmTemplateResults::cmdSaveOutputClick);
    connect(cmdClearResults, &QPushButton::clicked, this, &TfrmTemplateResults::cmdClearResultsClick);
    connect(cmdReturn, &QPushButton::clicked, this, &TfrmTemplateResults::cmdReturnClick);
    connect(cmdExit, &QPushButton::clicked, this, &TfrmTemplateResults::cmdExitClick);
    connect(mnuPrint, &QAction::triggered, this, &TfrmTemplateResults::mnuPrintClick);
    connect(mnuPrintSelection, &QAction::triggered, this, &TfrmTemplateResults::mnuPrintSelectionClick);
}

void TfrmTemplateResults::SetWorksheet(QWidget* worksheet) { worksheet_ = worksheet; }

void TfrmTemplateResults::SetQuitAction(std::function<void()> quit) { quit_ = std::move(quit); }

void TfrmTemplateResults::SetCaption(const std::string& caption)
{
    setWindowTitle(QString::fromStdString(caption));
}

int TfrmTemplateResults::LineCount() const { return MemoLineCount(Text()); }

bool TfrmTemplateResults::HoldsAnyLine() const { return !memoResults->document()->isEmpty(); }

void TfrmTemplateResults::AppendLine(const std::string& line)
{
    QTextDocument* document = memoResults->document();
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
    for (const std::string& line : lines)
        AppendLine(line);
}

std::string TfrmTemplateResults::Text() const { return memoResults->toPlainText().toStdString(); }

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
        lastSaveName_ = *chosen;
        const SaveOutcome outcome = SaveResultsFile(QString::fromStdString(*chosen), memoResults->toPlainText());
        if (!outcome.ok)
            dialogs_.Error(outcome.error);
    });
}

void TfrmTemplateResults::cmdClearResultsClick()
{
    Guarded([this] { memoResults->clear(); });
}

void TfrmTemplateResults::cmdReturnClick()
{
    Guarded([this] {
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
        const QString selected = memoResults->textCursor().selectedText();
        if (selected.isEmpty()) {
            dialogs_.Warning(NothingSelected);
            return;
        }
        PrintText(selected);
    });
}

void TfrmTemplateResults::PrintText(const QString& text)
{
    std::string error;
    if (!printer_.OpenDefault(error)) {
        dialogs_.Error(error);
        return;
    }
    const std::u32string toPrint = WithFinalLineBreak(PlainFromDocumentText(text.toStdU32String()));
    const std::vector<PrintedPage> pages = LayOutPrintText(
        toPrint, printer_.Metrics(), [this](std::u32string_view run) { return printer_.TextWidth(run); });
    if (!printer_.PrintJob(pages, error))
        dialogs_.Error(error);
}

void TfrmTemplateResults::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    raise();
    activateWindow();
}

void TfrmTemplateResults::closeEvent(QCloseEvent* event)
{
    // The title bar offers no way to close the viewer; a close asked by the window
    // system must not leave the program with no window on screen.
    if (event->spontaneous())
        event->ignore();
    else
        QMainWindow::closeEvent(event);
}
