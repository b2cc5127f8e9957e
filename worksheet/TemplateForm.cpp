// The worksheet window. The constructor reads as the creation handler: build the
// controls and the menus, set their texts, connect them, then load the saved normative
// data and the report's options.
#include "TemplateForm.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QShowEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>

#include "AnalysisFormSteps.h"
#include "ComputeSteps.h"
#include "CovariatesForm.h"
#include "ControlsSteps.h"
#include "Metrics_Papers.h"
#include "NormativeDataFile.h"
#include "OptionsDialog.h"
#include "OptionsSettings.h"
#include "PowerForm.h"
#include "Settings.h"
#include "WorksheetTexts.h"
#include "distrib.h"
#include "ui/QtWindows.h"
#include "ui/ResultsView.h"
#include "ui/Utf8Text.h"
#include "ui/WaitCursor.h"

namespace {

// Keys that arrive with a text but are editing commands, not typed characters.
bool IsEditingCommand(const QKeyEvent& event)
{
    static const QKeySequence::StandardKey commands[] = {
        QKeySequence::Copy, QKeySequence::Cut,  QKeySequence::Paste,
        QKeySequence::Undo, QKeySequence::Redo, QKeySequence::SelectAll,
    };
    for (auto command : commands)
        if (event.matches(command))
            return true;
    return event.key() == Qt::Key_Delete;
}

// "Covariates" from "covariates".
QString Capitalised(std::string_view name)
{
    QString text = FromUtf8(std::string(name));
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// Window geometry, in pixels.
constexpr int WindowWidth = 600;
constexpr int Margin = 12;
constexpr int DescriptionHeight = 120;
constexpr int LeastDescriptionHeight = 40;  // about two lines; the box scrolls the rest
constexpr int SlotPitch = 32;
constexpr int LabelWidth = 330;
constexpr int EntryWidth = 100;
constexpr int RowHeight = 24;
constexpr int ButtonWidth = 120;
constexpr int ButtonHeight = 32;
// From the top of the slots to the foot of the window: the shown slots, the notes with room
// to grow, the buttons.
constexpr int BelowDescription = Margin + TfrmTemplate::InputCount * SlotPitch + Margin + RowHeight +
                                 TfrmTemplate::NotesGrownHeight + Margin + ButtonHeight + Margin;

}  // namespace

const QSize TfrmTemplate::DesignedSize(WindowWidth, Margin + DescriptionHeight + BelowDescription);
const QSize TfrmTemplate::LeastSize(Margin + LabelWidth + Margin + EntryWidth + Margin,
                                    Margin + LeastDescriptionHeight + BelowDescription);

// ---- errors ----------------------------------------------------------------------------

template <class Handler>
void TfrmTemplate::Guarded(Handler&& handler)
{
    // No exception leaves a Qt event handler: it ends the command with the error box, and
    // a box that fails in turn is given up.
    RunGuarded(dialogs_, std::forward<Handler>(handler));
}

// ---- entry -----------------------------------------------------------------------------

void TNumericEntry::keyPressEvent(QKeyEvent* event)
{
    if (onKeyPress && onKeyPress(*event))
        return;
    QLineEdit::keyPressEvent(event);
}

void TNumericEntry::keyReleaseEvent(QKeyEvent* event)
{
    QLineEdit::keyReleaseEvent(event);
    if (onKeyUp)
        onKeyUp(*event);
}

void TNumericEntry::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    switch (event->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
        selectAll();
        break;
    default:  // a click, or the focus coming back to the window (box, popup, menu, activation)
        break;
    }
}

void TNumericEntry::FocusSelectingAll()
{
    setFocus(Qt::OtherFocusReason);
    selectAll();
}

bool TNumericEntry::FilterNumericKey(QKeyEvent& event, Dialogs& dialogs)
{
    const QString typed = event.text();
    if (typed.isEmpty() || IsEditingCommand(event))
        return false;  // not a character: arrows, Home, Delete, copy and paste
    QString inserted;
    for (QChar ch : typed) {
        // The filter works on 8-bit codes; anything beyond Latin-1 is refused like a letter.
        const char code = ch.unicode() <= 0xFF ? static_cast<char>(ch.unicode()) : '\x80';
        const std::optional<char> accepted = CheckNumericKey(code, dialogs);
        if (!accepted)
            return true;
        inserted += QChar::fromLatin1(*accepted);
    }
    if (inserted == typed)
        return false;
    // A comma arrives as a full stop.
    QKeyEvent replaced(event.type(), Qt::Key_Period, event.modifiers(), inserted,
                       event.isAutoRepeat(), static_cast<ushort>(event.count()));
    DefaultKeyPress(replaced);
    return true;
}

void TNumericEntry::ApplyLengthRule(QKeyEvent& event, Dialogs& dialogs)
{
    if (event.isAutoRepeat())
        return;
    const std::string typed = ToUtf8(text());
    if (!InputTooLong(typed))
        return;
    // The box opens beside the field, so the seventh character stays in view meanwhile.
    const QRect field(mapToGlobal(QPoint(0, 0)), size());
    DialogsClearOf besideField(dialogs, {field.left(), field.top(), field.width(), field.height()});
    const std::string cut = LimitInputLength(typed, besideField);
    setText(FromUtf8(cut));
    selectAll();
}

// ---- creation --------------------------------------------------------------------------

TfrmTemplate::TfrmTemplate(Dialogs& dialogs, std::string dataFolder, QWidget* parent, QString settingsFile)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      dialogs_(dialogs),
      dataFolder_(std::move(dataFolder)),
      settingsFile_(std::move(settingsFile))
{
    BuildControls();
    BuildMenus();
    ConnectControls();
    Guarded([this] { FormCreate(); });
    Guarded([this] { options_ = LoadReportOptions(*OpenSettingsStore(settingsFile_)); });
    // Sized and centred on its screen now, and again whenever it is shown.
    new ScreenFit(*this, *sheet_);
}

void TfrmTemplate::BuildControls()
{
    // A window of its own, announced as such by screen readers (a plain QWidget is not).
    ExposeAs(*this, QAccessible::Window);
    sheet_ = new ControlSheet(DesignedSize, LeastSize, [this](QSize size) { PlaceControls(size); });
    sheet_->setObjectName("controls");
    ExposeAs(*sheet_, QAccessible::Grouping);
    sheet_->setAccessibleName(QStringLiteral("Worksheet"));
    auto* layout = new QVBoxLayout(this);  // a menu bar, when there is one, goes above the sheet
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addWidget(sheet_);
    QWidget* const parent = sheet_;

    DescripFld = new QPlainTextEdit(parent);
    DescripFld->setObjectName("DescripFld");
    DescripFld->setReadOnly(true);
    DescripFld->setFocusPolicy(Qt::NoFocus);  // skipped by Tab
    DescripFld->setFrameShape(QFrame::NoFrame);
    QPalette palette = DescripFld->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    DescripFld->setPalette(palette);

    for (int i = 0; i < SlotCount; ++i) {
        auto* label = new QLabel(parent);
        auto* entry = new TNumericEntry(parent);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        entry->setObjectName(i == 7 ? QStringLiteral("txtinput8")
                                    : QStringLiteral("txtInput%1").arg(i + 1));
        label->setBuddy(entry);
        labels_[static_cast<std::size_t>(i)] = label;
        entries_[static_cast<std::size_t>(i)] = entry;
    }

    lblComments = new QLabel(parent);
    lblComments->setObjectName("lblComments");
    memoComments = new QPlainTextEdit(parent);
    memoComments->setObjectName("memoComments");
    memoComments->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoComments->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memoComments->setTabChangesFocus(true);
    memoComments->resize(memoComments->width(), NotesHeight);
    lblComments->setBuddy(memoComments);

    cmdCompute = new QPushButton(parent);
    cmdCompute->setObjectName("cmdCompute");
    btnclearData = new QPushButton(parent);
    btnclearData->setObjectName("btnclearData");
    ExitBtn = new QPushButton(parent);
    ExitBtn->setObjectName("ExitBtn");
    // Return or Enter presses the focused button, as Space does.
    for (QPushButton* button : {cmdCompute, btnclearData, ExitBtn})
        button->setAutoDefault(true);

    // Tab order: the slots in order, the notes, then the buttons.
    QWidget* previous = entries_[0];
    for (int i = 1; i < SlotCount; ++i) {
        setTabOrder(previous, entries_[static_cast<std::size_t>(i)]);
        previous = entries_[static_cast<std::size_t>(i)];
    }
    for (QWidget* next : {static_cast<QWidget*>(memoComments), static_cast<QWidget*>(cmdCompute),
                          static_cast<QWidget*>(btnclearData), static_cast<QWidget*>(ExitBtn)}) {
        setTabOrder(previous, next);
        previous = next;
    }
    PlaceControls(DesignedSize);
}

void TfrmTemplate::BuildMenus()
{
    // Above the sheet, counted by the fit to the screen; drawn in the window on every
    // platform, so that the window's size is the same everywhere.
    mnuMain = new QMenuBar(this);
    mnuMain->setObjectName("mnuMain");
    mnuMain->setNativeMenuBar(false);
    mnuMain->setAccessibleName(tr("Menu bar"));
    layout()->setMenuBar(mnuMain);

    mnuAnalysis = mnuMain->addMenu(tr("&Analysis"));
    mnuAnalysis->setObjectName("mnuAnalysis");
    // One item an analysis, as the plug-ins of a host add theirs: the first is this
    // worksheet, each other opens its window.
    for (const Analysis* analysis : Analyses()) {
        QAction* item = mnuAnalysis->addAction(FromUtf8(std::string(analysis->caption)));
        if (mnuSingleCase == nullptr) {
            mnuSingleCase = item;
            mnuSingleCase->setObjectName("mnuSingleCase");
            mnuSingleCase->setCheckable(true);
            mnuSingleCase->setChecked(true);  // this worksheet
            connect(item, &QAction::triggered, this, [this] { Guarded([this] { mnuSingleCaseClick(); }); });
            continue;
        }
        item->setObjectName(QStringLiteral("mnu") + Capitalised(analysis->name));
        connect(item, &QAction::triggered, this,
                [this, analysis] { Guarded([this, analysis] { mnuAnalysisClick(*analysis); }); });
    }

    mnuOptions = mnuMain->addMenu(tr("&Options"));
    mnuOptions->setObjectName("mnuOptions");
    mnuReportOptions = mnuOptions->addAction(tr("&Options..."));
    mnuReportOptions->setObjectName("mnuReportOptions");

    connect(mnuReportOptions, &QAction::triggered, this, [this] { Guarded([this] { mnuReportOptionsClick(); }); });
    if (Analyses().front()->controls != nullptr) {
        mnuControls = mnuOptions->addAction(tr("&Controls' scores..."));
        mnuControls->setObjectName("mnuControls");
        connect(mnuControls, &QAction::triggered, this, [this] { Guarded([this] { mnuControlsClick(); }); });
    }
}

// The worksheet's slots hold the single case's inputs in order: slot i + 1 the input i.
void TfrmTemplate::mnuControlsClick()
{
    const Analysis& analysis = *Analyses().front();
    const auto slotOf = [&analysis](std::string_view name) {
        for (std::size_t i = 0; i < analysis.inputs.size() && i < static_cast<std::size_t>(InputCount); ++i)
            if (analysis.inputs[i].name == name)
                return static_cast<int>(i) + 1;
        return 0;
    };
    const std::optional<ControlsAnswer> answer = dialogs_.ChooseControls(ControlsRequestFor(analysis));
    if (!answer)
        return;
    ControlsFillStep step;
    {
        const WaitCursor busy;
        step = FillFromAnswer(analysis, *answer, [&](std::string_view name) {
            const int slot = slotOf(name);
            return slot > 0 ? ToUtf8(txtInput(slot)->text()) : std::string();
        });
    }
    if (!step.error.empty()) {
        dialogs_.Warning(step.error);
        return;
    }
    ControlsFilled filled;
    for (const auto& [name, text] : step.filled) {
        const int slot = slotOf(name);
        if (slot == 0)
            throw std::logic_error("The worksheet has no slot for " + name + ".");
        txtInput(slot)->setText(FromUtf8(text));
        filled.entries.emplace_back(slot, txtInput(slot)->text());
    }
    filled.lines = std::move(step.reportLines);
    controlsFilled_ = std::move(filled);
}

void TfrmTemplate::PlaceControls(QSize size)
{
    // What the window lacks of its designed height comes off the description first.
    const int shortfall = std::max(0, DesignedSize.height() - size.height());
    const int descriptionHeight = std::max(LeastDescriptionHeight, DescriptionHeight - shortfall);
    const int fullWidth = size.width() - 2 * Margin;
    DescripFld->setGeometry(Margin, Margin, fullWidth, descriptionHeight);
    const int slotTop = Margin + descriptionHeight + Margin;
    for (int i = 0; i < SlotCount; ++i) {
        const int top = slotTop + i * SlotPitch;
        labels_[static_cast<std::size_t>(i)]->setGeometry(Margin, top, LabelWidth, RowHeight);
        entries_[static_cast<std::size_t>(i)]->setGeometry(Margin + LabelWidth + Margin, top,
                                                           EntryWidth, RowHeight);
    }
    // The notes follow the last shown slot, with room for the box to grow; they keep the
    // height they have.
    const int notesTop = slotTop + InputCount * SlotPitch + Margin;
    lblComments->setGeometry(Margin, notesTop, LabelWidth, RowHeight);
    memoComments->setGeometry(Margin, notesTop + RowHeight, fullWidth, memoComments->height());
    const int buttonsTop = notesTop + RowHeight + NotesGrownHeight + Margin;
    const int gap = (size.width() - 3 * ButtonWidth) / 4;
    cmdCompute->setGeometry(gap, buttonsTop, ButtonWidth, ButtonHeight);
    btnclearData->setGeometry(2 * gap + ButtonWidth, buttonsTop, ButtonWidth, ButtonHeight);
    ExitBtn->setGeometry(3 * gap + 2 * ButtonWidth, buttonsTop, ButtonWidth, ButtonHeight);
}

void TfrmTemplate::ConnectControls()
{
    for (TNumericEntry* entry : entries_) {
        entry->onKeyPress = [this, entry](QKeyEvent& event) {
            bool taken = true;  // a key whose handler failed is not inserted
            Guarded([&] { taken = txtInputKeyPress(*entry, event); });
            return taken;
        };
        entry->onKeyUp = [this, entry](QKeyEvent& event) {
            Guarded([&] { txtInputKeyUp(*entry, event); });
        };
    }
    connect(DescripFld, &QPlainTextEdit::textChanged, this,
            [this] { Guarded([this] { DescripFldChange(); }); });
    connect(memoComments, &QPlainTextEdit::textChanged, this,
            [this] { Guarded([this] { memoCommentsChange(); }); });
    memoComments->installEventFilter(this);
    connect(btnclearData, &QPushButton::clicked, this,
            [this] { Guarded([this] { btnclearDataClick(); }); });
    connect(ExitBtn, &QPushButton::clicked, this, [this] { Guarded([this] { ExitBtnClick(); }); });
    connect(cmdCompute, &QPushButton::clicked, this, [this] { Guarded([this] { cmdComputeClick(); }); });
}

TfrmTemplate::~TfrmTemplate() = default;

void TfrmTemplate::SetResultsViewer(ResultsView* viewer)
{
    resultsViewer_ = viewer;
    for (TfrmAnalysis* window : windows_)
        window->SetResultsViewer(viewer);
}

void TfrmTemplate::FormCreate()
{
    // The help panel, the data grid and the matrix entry of the template are switched off
    // in this program (MatrixEntryEnabled, GridEntryEnabled): they are not built at all.
    memoComments->clear();
    for (TNumericEntry* entry : entries_)
        entry->clear();
    setWindowTitle(FromUtf8(ProgramTitle));
    DescripFld->setPlainText(DescriptionText());
    for (int i = 0; i < SlotCount; ++i) {
        const QString text = FromUtf8(WorksheetTexts::LabelTexts[static_cast<std::size_t>(i)]);
        labels_[static_cast<std::size_t>(i)]->setText(text);
        entries_[static_cast<std::size_t>(i)]->setAccessibleName(text);
    }
    lblComments->setText(FromUtf8(WorksheetTexts::NotesLabel));
    memoComments->setAccessibleName(lblComments->text());
    DescripFld->setAccessibleName(QStringLiteral("Description"));
    cmdCompute->setText(FromUtf8(WorksheetTexts::ComputeCaption));
    btnclearData->setText(FromUtf8(WorksheetTexts::ClearDataCaption));
    ExitBtn->setText(FromUtf8(WorksheetTexts::ExitCaption));
    LoadPreviousData();
}

QString TfrmTemplate::DescriptionText()
{
    return FromUtf8(WorksheetTexts::Description());
}

std::string TfrmTemplate::DataFilePath() const
{
    return ::DataFilePath(dataFolder_).string();
}

void TfrmTemplate::LoadPreviousData()
{
    const StoredEntries loaded =
        LoadStoredEntries(::DataFilePath(dataFolder_), static_cast<std::size_t>(StoredInputCount));
    for (std::size_t i = 0; i < loaded.texts.size(); ++i)
        entries_[i]->setText(FromUtf8(loaded.texts[i]));
    update();
    if (loaded.error)
        dialogs_.Error(*loaded.error);
    // Slots 1 to InputCount are shown, the others hidden (slot 8 only when all eight are
    // in use).
    for (int i = 0; i < SlotCount; ++i) {
        const bool shown = i < InputCount;
        labels_[static_cast<std::size_t>(i)]->setVisible(shown);
        entries_[static_cast<std::size_t>(i)]->setVisible(shown);
    }
}

void TfrmTemplate::SaveCurrentData()
{
    EntryTexts texts;
    for (std::size_t i = 0; i < texts.size(); ++i)
        texts[i] = ToUtf8(entries_[i]->text());
    SaveEntries(::DataFilePath(dataFolder_), texts);
}

// ---- show and close --------------------------------------------------------------------

void TfrmTemplate::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())  // shown by the program, not restored by the window system
        Guarded([this] { FormShow(); });
}

void TfrmTemplate::FormShow()
{
    if (entries_[0]->text().isEmpty()) {
        entries_[0]->FocusSelectingAll();
        return;
    }
    raise();
    activateWindow();
    if (StoredInputCount < 1 || StoredInputCount > 7)
        return;
    TNumericEntry* next = entries_[static_cast<std::size_t>(StoredInputCount)];
    if (next->isVisibleTo(this))
        next->FocusSelectingAll();
    else
        entries_[static_cast<std::size_t>(StoredInputCount - 1)]->FocusSelectingAll();
}

void TfrmTemplate::closeEvent(QCloseEvent* event)
{
    // The worksheet is the main window. Closed by the window system (its title bar's close
    // button, Alt+F4) it asks as Exit does, and on No stays with everything it holds;
    // closed by the program, it ends the program.
    if (event->spontaneous()) {
        event->ignore();
        Guarded([this] { ExitBtnClick(); });
        return;
    }
    QWidget::closeEvent(event);
    QCoreApplication::quit();
}

// ---- commands --------------------------------------------------------------------------

// The Compute command. Everything that can fail (the checks, the data file, the analysis
// and its limits, the report's lines) runs before the viewer is touched, so an error ends
// the command with the worksheet on screen and the viewer as it was.
void TfrmTemplate::cmdComputeClick()
{
    if (resultsViewer_ == nullptr)
        throw std::logic_error("The results viewer is missing.");

    // 1. The analysis: the single case's description, the first of the registry.
    const Analysis& analysis = *Analyses().front();

    // 2. The shown entries in slot order; the first refused one takes the focus.
    const std::vector<SlotEntry> shown = ShownSlots();
    const EntryCheck check = CheckComputeEntries(shown, dialogs_);
    if (!check.Accepted()) {
        txtInput(check.refusedSlot)->FocusSelectingAll();
        return;
    }

    // From here to the viewer no box opens but the error box of a failure, which comes
    // after this command has been left: the wait cursor goes with it on every way out.
    const WaitCursor busy;

    // 3. The normative data file, rewritten at every Compute whose entries pass.
    SaveCurrentData();

    // 4, 5. The analysis under the options: t and the probabilities and, for three or more
    // controls, the limits at the chosen level and kind (95% two-sided by default),
    // classical or Bayesian (a long run, under the wait cursor), and the effect size. Its
    // errors end the command in the error box.
    const ComputeValues& v = check.values;
    const AnalysisValues values = {v.mean, v.sd, v.sampleSizeValue, v.score};
    const AnalysisResult result = analysis.compute(values, AnalysisOptions{options_});

    // The report, with "memo not empty" read from the viewer as it stands now (showing it
    // does not change its text).
    ReportContext context;
    context.memoNotEmpty = resultsViewer_->HoldsAnyLine();
    context.notesLabel = ToUtf8(lblComments->text());
    for (const QString& line : NoteLines())
        context.notesLines.push_back(ToUtf8(line));
    for (const SlotEntry& s : shown)
        context.inputs.push_back({s.label, s.entry});
    std::vector<std::string> lines = analysis.report(context, result);
    if (controlsFilled_) {
        bool unchanged = true;
        for (const auto& [slot, text] : controlsFilled_->entries)
            unchanged = unchanged && txtInput(slot)->text() == text;
        if (unchanged) {
            lines.insert(lines.end(), controlsFilled_->lines.begin(), controlsFilled_->lines.end());
            lines.emplace_back("");
        }
    }
    // Its figure, from the same result; one that cannot be drawn leaves the report without it.
    const std::optional<FigureData> figure = WindowFigure(analysis, values, result);

    // 6-8. The viewer in place of the worksheet, its caption, the report at its end.
    resultsViewer_->ShowResults();
    HideForResults();
    resultsViewer_->SetCaption("Results viewer: " + std::string(ProgramTitle));
    resultsViewer_->AppendReport(lines, figure);
}

std::vector<SlotEntry> TfrmTemplate::ShownSlots() const
{
    std::vector<SlotEntry> shown;
    for (int slot = 1; slot <= InputCount; ++slot)
        shown.push_back({ToUtf8(Label(slot)->text()), ToUtf8(txtInput(slot)->text())});
    return shown;
}

void TfrmTemplate::HideForResults()
{
    for (QWidget* window : windows_)
        window->hide();
    hide();
}

void TfrmTemplate::btnclearDataClick()
{
    for (TNumericEntry* entry : entries_)
        entry->clear();
    memoComments->clear();
    DeleteDataFile(::DataFilePath(dataFolder_));  // a failed deletion is not reported
    entries_[0]->FocusSelectingAll();
}

void TfrmTemplate::ExitBtnClick()
{
    if (dialogs_.Confirm(std::string(ExitQuestion)))
        QCoreApplication::quit();
}

// ---- menus -------------------------------------------------------------------------

// This worksheet is the analysis it names: the item stays checked and brings it forward.
void TfrmTemplate::mnuSingleCaseClick()
{
    mnuSingleCase->setChecked(true);
    raise();
    activateWindow();
}

TfrmAnalysis* TfrmTemplate::AnalysisWindow(std::string_view name) const
{
    for (TfrmAnalysis* window : windows_)
        if (window->Description().name == name)
            return window;
    return nullptr;
}

TfrmCovariates* TfrmTemplate::CovariatesWindow() const
{
    return qobject_cast<TfrmCovariates*>(AnalysisWindow("covariates"));
}

TfrmPower* TfrmTemplate::PowerWindow() const
{
    return qobject_cast<TfrmPower*>(AnalysisWindow("power"));
}

void TfrmTemplate::mnuAnalysisClick(const Analysis& analysis)
{
    TfrmAnalysis* window = AnalysisWindow(analysis.name);
    if (window == nullptr) {
        window = CreateAnalysisWindow(analysis, dialogs_, settingsFile_, this);
        window->setObjectName(QStringLiteral("frm") + Capitalised(analysis.name));
        window->SetOptions(AnalysisOptions{options_});
        window->SetResultsViewer(resultsViewer_);
        connect(window, &TfrmAnalysis::reportAppended, this, [this] { HideForResults(); });
        windows_.push_back(window);
    }
    OpenAnalysisWindow(*window);
}

void TfrmTemplate::OpenAnalysisWindow(TfrmAnalysis& window)
{
    window.show();
    window.raise();
    window.activateWindow();
    if (!window.Entries().empty())
        window.Entries().front()->FocusSelectingAll();
}

// The dialog runs over the worksheet, which it blocks while it is open; OK takes its
// choices, Cancel leaves the options as they were.
void TfrmTemplate::mnuReportOptionsClick()
{
    if (optionsDialog_ != nullptr) {
        optionsDialog_->raise();
        optionsDialog_->activateWindow();
        return;
    }
    optionsDialog_ = new TfrmOptions(options_, this);
    optionsDialog_->setObjectName("frmOptions");
    optionsDialog_->setAttribute(Qt::WA_DeleteOnClose);
    connect(optionsDialog_, &QDialog::accepted, this, [this] {
        if (optionsDialog_ != nullptr) {
            const ReportOptions chosen = optionsDialog_->Options();
            Guarded([this, &chosen] { SetOptions(chosen); });
        }
    });
    connect(optionsDialog_, &QObject::destroyed, this, [this] { optionsDialog_ = nullptr; });
    optionsDialog_->open();
    // The level is selected, so that a level typed at once replaces it.
    optionsDialog_->spnLevel->setFocus();
    optionsDialog_->spnLevel->selectAll();
}

void TfrmTemplate::SetOptions(const ReportOptions& options)
{
    options_ = options;
    for (TfrmAnalysis* window : windows_)
        window->SetOptions(AnalysisOptions{options_});
    const auto settings = OpenSettingsStore(settingsFile_);
    SaveReportOptions(*settings, options_);
    settings->sync();
}

// ---- description and notes -------------------------------------------------------------

void TfrmTemplate::DescripFldChange()
{
    const bool scroll = DescripFld->toPlainText().length() > DescriptionScrollLimit;
    DescripFld->setVerticalScrollBarPolicy(scroll ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

int TfrmTemplate::NoteLineCount() const
{
    const int shown = static_cast<int>(NoteLines().size());
    return shown > 0 ? shown : 1;  // an empty box still shows its one line
}

QStringList TfrmTemplate::NoteLines() const
{
    // Each paragraph laid out afresh as the box lays it out: its font, its text option and
    // the width of its text area.
    QStringList lines;
    const QString text = memoComments->toPlainText();
    if (text.isEmpty())
        return lines;
    QTextDocument* doc = memoComments->document();
    const qreal width = memoComments->viewport()->width() - 2 * doc->documentMargin();
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, memoComments->font());
        layout.setTextOption(doc->defaultTextOption());
        layout.beginLayout();
        int count = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines << paragraph.mid(line.textStart(), line.textLength());
            ++count;
        }
        layout.endLayout();
        if (count == 0)
            lines << QString();
    }
    return lines;
}

void TfrmTemplate::SetNotesHeight(int height)
{
    memoComments->resize(memoComments->width(), height);
}

void TfrmTemplate::memoCommentsEnter()
{
    if (NoteLineCount() > 1)
        SetNotesHeight(NotesGrownHeight);
}

void TfrmTemplate::memoCommentsExit()
{
    SetNotesHeight(NotesHeight);
}

void TfrmTemplate::memoCommentsKeyUp(int key)
{
    if (NoteLineCount() > 1 || key == Qt::Key_Return || key == Qt::Key_Enter)
        SetNotesHeight(NotesGrownHeight);
}

void TfrmTemplate::memoCommentsChange()
{
    // At most NotesMaxLength characters. What goes beyond is the text just typed or
    // pasted, which ends at the cursor; a text set as a whole (cursor at the start) loses
    // its end.
    const int length = static_cast<int>(memoComments->toPlainText().length());
    const int excess = length - NotesMaxLength;
    if (excess <= 0)
        return;
    QTextCursor cursor = memoComments->textCursor();
    const int end = cursor.position() >= excess ? cursor.position() : length;
    const int start = end - excess;
    cursor.setPosition(start);
    cursor.setPosition(start + excess, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    memoComments->setTextCursor(cursor);
}

bool TfrmTemplate::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == memoComments) {
        switch (event->type()) {
        case QEvent::FocusIn:
            Guarded([this] { memoCommentsEnter(); });
            break;
        case QEvent::FocusOut:
            Guarded([this] { memoCommentsExit(); });
            break;
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (!key->isAutoRepeat())
                Guarded([this, key] { memoCommentsKeyUp(key->key()); });
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- entries ---------------------------------------------------------------------------

bool TfrmTemplate::txtInputKeyPress(TNumericEntry& entry, QKeyEvent& event)
{
    return entry.FilterNumericKey(event, dialogs_);
}

void TfrmTemplate::txtInputKeyUp(TNumericEntry& entry, QKeyEvent& event)
{
    entry.ApplyLengthRule(event, dialogs_);
}
