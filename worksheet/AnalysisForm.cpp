// The analysis windows' common frame: entries with the worksheet's key filter and length
// rule, Compute, Close, and the entries kept in the user's settings.
#include "AnalysisForm.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include "Metrics_Papers.h"
#include "OptionsSettings.h"
#include "Settings.h"
#include "ui/QtWindows.h"
#include "ui/ResultsView.h"
#include "ui/Utf8Text.h"
#include "ui/WaitCursor.h"

namespace {

constexpr int EntryWidth = 90;

}  // namespace

TfrmAnalysis::TfrmAnalysis(Dialogs& dialogs, QString settingsGroup, QString settingsFile, QWidget* parent)
    : QWidget(parent, Qt::Window),
      dialogs_(dialogs),
      settingsGroup_(std::move(settingsGroup)),
      settingsFile_(std::move(settingsFile))
{
}

TfrmAnalysis::~TfrmAnalysis() = default;

template <class Handler>
void TfrmAnalysis::Guarded(Handler&& handler)
{
    RunGuarded(dialogs_, std::forward<Handler>(handler));
}

TNumericEntry* TfrmAnalysis::AddEntry(QGridLayout* grid, int row, int column, const QString& label,
                                      const QString& name)
{
    auto* caption = new QLabel(label, this);
    caption->setObjectName(QStringLiteral("lbl") + name);
    grid->addWidget(caption, row, column);
    TNumericEntry* entry = AddEntryCell(grid, row, column + 1, label, name);
    caption->setBuddy(entry);
    return entry;
}

TNumericEntry* TfrmAnalysis::AddEntryCell(QGridLayout* grid, int row, int column, const QString& fieldName,
                                          const QString& name)
{
    auto* entry = new TNumericEntry(this);
    entry->setObjectName(name);
    entry->setAccessibleName(fieldName);
    entry->setFixedWidth(EntryWidth);
    grid->addWidget(entry, row, column);
    entry->onKeyPress = [this, entry](QKeyEvent& event) {
        bool taken = true;  // a key whose handler failed is not inserted
        Guarded([&] { taken = EntryKeyPress(*entry, event); });
        return taken;
    };
    entry->onKeyUp = [this, entry](QKeyEvent& event) { Guarded([&] { EntryKeyUp(*entry, event); }); };
    if (!entries_.empty())
        setTabOrder(entries_.back(), entry);
    entries_.push_back(entry);
    return entry;
}

void TfrmAnalysis::FinishForm(QLayout* content)
{
    cmdCompute = new QPushButton(tr("&Compute"), this);
    cmdCompute->setObjectName("cmdCompute");
    cmdClose = new QPushButton(tr("C&lose"), this);
    cmdClose->setObjectName("cmdClose");
    for (QPushButton* button : {cmdCompute, cmdClose})
        button->setAutoDefault(true);  // Return presses the focused button
    if (!entries_.empty())
        setTabOrder(entries_.back(), cmdCompute);
    setTabOrder(cmdCompute, cmdClose);

    // The entries on a body laid out by their layouts, in a sheet that gives the body
    // whatever size the window has: the size they ask for where the screen has room, else
    // scrolled by the fit at the least size that holds them. The buttons stay below the
    // sheet, in view however the entries are scrolled.
    // Every widget stays in this window while it moves to the body, so the tab order holds.
    auto* body = new QWidget(this);
    body->setObjectName("body");
    auto* whole = new QVBoxLayout(body);
    whole->addLayout(content);
    whole->addStretch();
    whole->activate();
    auto* sheet = new ControlSheet(body->sizeHint(), body->minimumSizeHint(),
                                   [body](QSize size) { body->setGeometry(QRect(QPoint(0, 0), size)); }, this);
    sheet->setObjectName("controls");
    ExposeAs(*sheet, QAccessible::Grouping);
    sheet->setAccessibleName(windowTitle());
    body->setParent(sheet);
    body->setGeometry(QRect(QPoint(0, 0), sheet->DesignedSize()));
    body->show();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCompute);
    buttons->addWidget(cmdClose);
    auto* window = new QVBoxLayout(this);
    window->setSpacing(0);
    window->setContentsMargins(0, 0, 0, 0);
    window->setSizeConstraint(QLayout::SetNoConstraint);
    window->addWidget(sheet);
    buttons->setContentsMargins(whole->contentsMargins());
    window->addLayout(buttons);

    connect(cmdCompute, &QPushButton::clicked, this, [this] { Guarded([this] { cmdComputeClick(); }); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { close(); });
    Guarded([this] { LoadEntries(); });
    // Sized and centred on its screen now, and again whenever it is shown.
    new ScreenFit(*this, *sheet);
}

TNumericEntry* TfrmAnalysis::Entry(const QString& name) const
{
    for (TNumericEntry* entry : entries_)
        if (entry->objectName() == name)
            return entry;
    return nullptr;
}

// ---- settings --------------------------------------------------------------------------

std::unique_ptr<QSettings> TfrmAnalysis::OpenSettings() const
{
    auto settings = OpenSettingsStore(settingsFile_);
    settings->beginGroup(settingsGroup_);
    return settings;
}

void TfrmAnalysis::LoadEntries()
{
    const auto settings = OpenSettings();
    for (TNumericEntry* entry : entries_) {
        const QString name = entry->objectName();
        entry->setText(settings->contains(name) ? settings->value(name).toString() : DefaultText(name));
    }
    LoadExtra(*settings);
}

void TfrmAnalysis::SaveEntries()
{
    const auto settings = OpenSettings();
    for (TNumericEntry* entry : entries_)
        settings->setValue(entry->objectName(), entry->text());
    SaveExtra(*settings);
    settings->sync();
}

void TfrmAnalysis::closeEvent(QCloseEvent* event)
{
    Guarded([this] { SaveEntries(); });
    QWidget::closeEvent(event);
}

// ---- Compute ---------------------------------------------------------------------------

// Everything that can fail (the checks, the analysis, the report's lines) runs before the
// viewer is touched, so a refusal or an error leaves the viewer as it was.
void TfrmAnalysis::cmdComputeClick()
{
    if (resultsViewer_ == nullptr)
        throw std::logic_error("The results viewer is missing.");

    // 1. The shown entries in order; the first refused one takes the focus.
    const auto shown = ShownFields();
    std::vector<FormField> fields;
    for (const auto& [entry, rule] : shown)
        fields.push_back({{ToUtf8(entry->accessibleName()), ToUtf8(entry->text())}, rule});
    const FieldCheck check = CheckFormFields(fields, dialogs_);
    if (!check.Accepted()) {
        shown.at(static_cast<std::size_t>(check.refused)).first->FocusSelectingAll();
        return;
    }

    // 2. The analysis and its report; a refusal of the analysis is an input error too.
    std::variant<std::vector<std::string>, AnalysisRefusal> report;
    {
        const WaitCursor busy;
        report = Report(resultsViewer_->HoldsAnyLine(), fields, check.values);
    }
    if (const auto* refusal = std::get_if<AnalysisRefusal>(&report)) {
        dialogs_.Warning(RefusalBoxText(*refusal));
        return;
    }

    // 3. The entries kept for the next start, then the report at the viewer's end.
    SaveEntries();
    resultsViewer_->ShowResults();
    resultsViewer_->SetCaption("Results viewer: " + std::string(ProgramTitle));
    std::optional<FigureData> figure;
    try {
        figure = Figure(check.values);
    } catch (const std::exception&) {
        figure.reset();  // the report goes without its figure
    }
    resultsViewer_->AppendReport(std::get<std::vector<std::string>>(report), figure);
    emit reportAppended();
}

// ---- entries ---------------------------------------------------------------------------

// The worksheet's key filter: digits, minus, full stop (a comma arrives as one), editing
// keys; anything else beeps and shows the box.
bool TfrmAnalysis::EntryKeyPress(TNumericEntry& entry, QKeyEvent& event)
{
    return entry.FilterNumericKey(event, dialogs_);
}

// The worksheet's length rule: at most six characters.
void TfrmAnalysis::EntryKeyUp(TNumericEntry& entry, QKeyEvent& event)
{
    entry.ApplyLengthRule(event, dialogs_);
}
