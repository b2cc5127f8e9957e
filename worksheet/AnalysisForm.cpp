// The window of an analysis, laid out from its description: entries with the worksheet's
// key filter and length rule, Compute, Close, and the entries kept in the user's settings.
#include "AnalysisForm.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ControlsSteps.h"
#include "Metrics_Papers.h"
#include "OptionsSettings.h"
#include "Settings.h"
#include "ui/QtWindows.h"
#include "ui/ResultsView.h"
#include "ui/Utf8Text.h"
#include "ui/WaitCursor.h"

namespace {

constexpr int EntryWidth = 90;

QString Text(std::string_view s)
{
    return FromUtf8(std::string(s));
}

// "Covariates" from "covariates".
QString Capitalised(std::string_view s)
{
    QString text = Text(s);
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// The entry's object name: its input's key, or its name when it has none.
QString EntryName(const AnalysisInput& input)
{
    return Text(input.key.empty() ? input.name : input.key);
}

const Analysis& AllMembers(const Analysis& description)
{
    return description.group != nullptr ? WithMembers(description, description.group->most) : description;
}

}  // namespace

TfrmAnalysis::TfrmAnalysis(Dialogs& dialogs, const Analysis& description, QString settingsFile, QWidget* parent)
    : QDialog(parent),
      dialogs_(dialogs),
      description_(description),
      full_(AllMembers(description)),
      settingsGroup_(Capitalised(description.name) + QStringLiteral("Window")),
      settingsFile_(std::move(settingsFile))
{
    setWindowTitle(Text(description.title));
    setAccessibleName(windowTitle());
    QLayout* content = nullptr;
    if (description.layout == LayoutHint::GroupGrid && description.group != nullptr) {
        content = BuildGroupGrid();
    } else {
        auto* grid = new QGridLayout;
        BuildColumn(grid, full_.inputs, 0);
        BuildChoices(grid, static_cast<int>(full_.inputs.size()));
        content = grid;
    }
    FinishForm(content);
    if (spnCount != nullptr) {
        connect(spnCount, &QSpinBox::valueChanged, this, [this] { spnCountChange(); });
        spnCountChange();
    }
}

TfrmAnalysis::~TfrmAnalysis() = default;

template <class Handler>
void TfrmAnalysis::Guarded(Handler&& handler)
{
    RunGuarded(dialogs_, std::forward<Handler>(handler));
}

// ---- layout ----------------------------------------------------------------------------

void TfrmAnalysis::BuildColumn(QGridLayout* grid, std::span<const AnalysisInput> inputs, int firstRow)
{
    int row = firstRow;
    for (const AnalysisInput& input : inputs)
        AddEntry(grid, row++, 0, input);
}

void TfrmAnalysis::BuildChoices(QGridLayout* grid, int row)
{
    QWidget* previous = entries_.empty() ? nullptr : entries_.back();
    for (const AnalysisChoice& choice : description_.choices) {
        auto* caption = new QLabel(Text(choice.label.empty() ? choice.name : choice.label), this);
        auto* box = new QComboBox(this);
        box->setObjectName(QStringLiteral("cbo") + Capitalised(choice.name));
        for (const std::string_view value : choice.values)
            box->addItem(Text(value));
        box->setAccessibleName(caption->text().remove(QLatin1Char('&')));
        box->setToolTip(Text(choice.help));
        caption->setBuddy(box);
        grid->addWidget(caption, row, 0);
        grid->addWidget(box, row++, 1);
        if (previous != nullptr)
            setTabOrder(previous, box);
        previous = box;
        choiceBoxes.push_back(box);
    }
}

AnalysisOptions TfrmAnalysis::OptionsNow() const
{
    AnalysisOptions options = options_;
    for (std::size_t i = 0; i < choiceBoxes.size(); ++i)
        options.choices.emplace_back(std::string(description_.choices[i].name), ToUtf8(choiceBoxes[i]->currentText()));
    return options;
}

// The fixed inputs in a box, the number of members, a row a member under the columns'
// headings (so that the window keeps within 640 pixels' width, a 1280 by 1024 screen at
// 200%, and scrolls up and down only; each entry still has its full name for messages and
// assistive technology), then the pairs in two columns.
QLayout* TfrmAnalysis::BuildGroupGrid()
{
    const InputGroup& g = *description_.group;
    const std::size_t fixed = description_.inputs.size();
    const std::size_t perMember = g.members.size();
    auto* content = new QVBoxLayout;

    auto* fixedBox = new QGroupBox(Text(description_.inputsTitle), this);
    auto* fixedGrid = new QGridLayout(fixedBox);
    BuildColumn(fixedGrid, full_.inputs.first(fixed), 0);
    content->addWidget(fixedBox);

    auto* countRow = new QHBoxLayout;
    const QString countCaption = Text(g.countLabel);
    auto* countLabel = new QLabel(countCaption, this);
    spnCount = new QSpinBox(this);
    spnCount->setObjectName(QStringLiteral("spn") + Capitalised(g.plural));
    spnCount->setRange(0, g.most);
    spnCount->setValue(g.windowCount);
    spnCount->setAccessibleName(QString(countCaption).remove(QLatin1Char('&')));
    countLabel->setBuddy(spnCount);
    countRow->addWidget(countLabel);
    countRow->addWidget(spnCount);
    countRow->addStretch();
    content->addLayout(countRow);

    auto* memberBox = new QGroupBox(Capitalised(g.plural), this);
    auto* members = new QGridLayout(memberBox);
    for (std::size_t c = 0; c < perMember; ++c)
        members->addWidget(new QLabel(Text(g.members[c].heading), this), 0, static_cast<int>(c) + 1);
    std::size_t next = fixed;
    for (int j = 1; j <= g.most; ++j) {
        auto* rowHeading = new QLabel(Text(g.rowLabel).replace(QStringLiteral("%1"), QString::number(j)), this);
        members->addWidget(rowHeading, j, 0);
        for (std::size_t c = 0; c < perMember; ++c) {
            TNumericEntry* entry = AddEntryCell(members, j, static_cast<int>(c) + 1, full_.inputs[next++]);
            if (c == 0)
                rowHeading->setBuddy(entry);
        }
    }
    content->addWidget(memberBox);

    if (next < full_.inputs.size()) {
        auto* pairBox = new QGroupBox(QStringLiteral("Correlations between the ") + Text(g.plural), this);
        auto* pairs = new QGridLayout(pairBox);
        for (int index = 0; next < full_.inputs.size(); ++index)
            AddEntry(pairs, index / 2, 2 * (index % 2), full_.inputs[next++]);
        content->addWidget(pairBox);
    }

    // The count sits between the fixed entries and the members' in the tab order.
    setTabOrder(entries_.at(fixed - 1), spnCount);
    if (entries_.size() > fixed)
        setTabOrder(spnCount, entries_.at(fixed));
    return content;
}

TNumericEntry* TfrmAnalysis::AddEntry(QGridLayout* grid, int row, int column, const AnalysisInput& input)
{
    auto* caption = new QLabel(Text(input.label), this);
    caption->setObjectName(QStringLiteral("lbl") + EntryName(input));
    grid->addWidget(caption, row, column);
    TNumericEntry* entry = AddEntryCell(grid, row, column + 1, input);
    caption->setBuddy(entry);
    return entry;
}

TNumericEntry* TfrmAnalysis::AddEntryCell(QGridLayout* grid, int row, int column, const AnalysisInput& input)
{
    auto* entry = new TNumericEntry(this);
    entry->setObjectName(EntryName(input));
    entry->setAccessibleName(Text(input.label));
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
    cmdCompute->setDefault(true);      // and Compute from an entry
    if (!choiceBoxes.empty())
        setTabOrder(choiceBoxes.back(), cmdCompute);
    else if (!entries_.empty())
        setTabOrder(entries_.back(), cmdCompute);
    setTabOrder(cmdCompute, cmdClose);
    if (description_.controls != nullptr) {
        cmdControls = new QPushButton(tr("Controls' &scores..."), this);
        cmdControls->setObjectName("cmdControls");
        cmdControls->setAutoDefault(true);
        setTabOrder(cmdClose, cmdControls);
    }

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
    if (cmdControls != nullptr)
        buttons->addWidget(cmdControls);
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
    if (cmdControls != nullptr)
        connect(cmdControls, &QPushButton::clicked, this, [this] { Guarded([this] { cmdControlsClick(); }); });
    Guarded([this] { LoadEntries(); });
    // Sized and centred on its screen now, and again whenever it is shown.
    new ScreenFit(*this, *sheet);
}

int TfrmAnalysis::MemberCount() const
{
    return spnCount != nullptr ? spnCount->value() : 0;
}

// The entries of members not in use are disabled: neither checked nor reported.
void TfrmAnalysis::spnCountChange()
{
    const Analysis& used = WithMembers(description_, MemberCount());
    for (std::size_t i = description_.inputs.size(); i < full_.inputs.size(); ++i) {
        bool inUse = false;
        for (const AnalysisInput& input : used.inputs)
            inUse = inUse || input.name == full_.inputs[i].name;
        entries_[i]->setEnabled(inUse);
    }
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
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        TNumericEntry* entry = entries_[i];
        const AnalysisInput& input = full_.inputs[i];
        const QString name = entry->objectName();
        const std::string_view first = input.windowText.empty() ? input.defaultText : input.windowText;
        entry->setText(settings->contains(name) ? settings->value(name).toString() : Text(first));
    }
    if (spnCount != nullptr) {
        const QString key = Text(description_.group->plural);
        if (settings->contains(key))
            spnCount->setValue(settings->value(key).toInt());
    }
    for (std::size_t i = 0; i < choiceBoxes.size(); ++i) {
        const QString key = Text(description_.choices[i].name);
        const int at = settings->contains(key) ? choiceBoxes[i]->findText(settings->value(key).toString()) : -1;
        if (at >= 0)
            choiceBoxes[i]->setCurrentIndex(at);
    }
}

void TfrmAnalysis::SaveEntries()
{
    const auto settings = OpenSettings();
    for (TNumericEntry* entry : entries_)
        settings->setValue(entry->objectName(), entry->text());
    if (spnCount != nullptr)
        settings->setValue(Text(description_.group->plural), MemberCount());
    for (std::size_t i = 0; i < choiceBoxes.size(); ++i)
        settings->setValue(Text(description_.choices[i].name), choiceBoxes[i]->currentText());
    settings->sync();
}

void TfrmAnalysis::closeEvent(QCloseEvent* event)
{
    Guarded([this] { SaveEntries(); });
    QDialog::closeEvent(event);
}

// Escape, or Close: the window goes, its entries kept.
void TfrmAnalysis::reject()
{
    Guarded([this] { SaveEntries(); });
    QDialog::reject();
}

// ---- Compute ---------------------------------------------------------------------------

// Everything that can fail (the checks, the analysis, the report's lines) runs before the
// viewer is touched, so a refusal or an error leaves the viewer as it was.
void TfrmAnalysis::cmdComputeClick()
{
    if (resultsViewer_ == nullptr)
        throw std::logic_error("The results viewer is missing.");

    // 1. The entries of the case in use, in input order; the first refused one takes the focus.
    const Analysis& instance = WithMembers(description_, MemberCount());
    std::vector<TNumericEntry*> shown;
    std::vector<std::string> texts;
    for (const AnalysisInput& input : instance.inputs) {
        TNumericEntry* entry = Entry(EntryName(input));
        if (entry == nullptr)
            throw std::logic_error("The window has no entry for " + std::string(input.name) + ".");
        shown.push_back(entry);
        texts.push_back(ToUtf8(entry->text()));
    }
    const std::vector<FormField> fields = FormFields(instance, texts);
    const FieldCheck check = CheckFormFields(fields, dialogs_);
    if (!check.Accepted()) {
        shown.at(static_cast<std::size_t>(check.refused))->FocusSelectingAll();
        return;
    }

    // 2. The analysis and its report; a refusal of the analysis is an input error too.
    // The figure comes from the same result, through the description.
    std::variant<std::vector<std::string>, AnalysisRefusal> report;
    std::optional<FigureData> figure;
    {
        const WaitCursor busy;
        report = AnalysisFormReport(instance, resultsViewer_->HoldsAnyLine(), fields, check.values, OptionsNow(),
                                    &figure);
    }
    if (const auto* refusal = std::get_if<AnalysisRefusal>(&report)) {
        dialogs_.Warning(RefusalBoxText(*refusal));
        return;
    }

    // 3. The entries kept for the next start, then the report and its figure at the viewer's end.
    SaveEntries();
    resultsViewer_->ShowResults();
    resultsViewer_->SetCaption("Results viewer: " + std::string(ProgramTitle));
    std::vector<std::string> lines = std::get<std::vector<std::string>>(report);
    if (controlsFilled_) {
        bool unchanged = true;
        for (const auto& [entry, text] : controlsFilled_->entries)
            unchanged = unchanged && entry->isEnabled() && entry->text() == text;
        if (unchanged) {
            lines.insert(lines.end(), controlsFilled_->lines.begin(), controlsFilled_->lines.end());
            lines.emplace_back("");
        }
    }
    resultsViewer_->AppendReport(lines, figure);
    emit reportAppended();
}

TNumericEntry* TfrmAnalysis::InputEntry(std::string_view name) const
{
    for (std::size_t i = 0; i < full_.inputs.size(); ++i)
        if (full_.inputs[i].name == name)
            return entries_[i];
    return nullptr;
}

void TfrmAnalysis::cmdControlsClick()
{
    const std::optional<ControlsAnswer> answer = dialogs_.ChooseControls(ControlsRequestFor(description_));
    if (!answer)
        return;
    ControlsFillStep step;
    {
        const WaitCursor busy;
        step = FillFromAnswer(description_, *answer, [this](std::string_view name) {
            const TNumericEntry* entry = InputEntry(name);
            return entry != nullptr ? ToUtf8(entry->text()) : std::string();
        });
    }
    if (!step.error.empty()) {
        dialogs_.Warning(step.error);
        return;
    }
    if (spnCount != nullptr)
        spnCount->setValue(step.members);
    ControlsFilled filled;
    for (const auto& [name, text] : step.filled) {
        TNumericEntry* entry = InputEntry(name);
        if (entry == nullptr)
            throw std::logic_error("The window has no entry for " + name + ".");
        entry->setText(FromUtf8(text));
        filled.entries.emplace_back(entry, entry->text());
    }
    filled.lines = std::move(step.reportLines);
    controlsFilled_ = std::move(filled);
}

// ---- entries ---------------------------------------------------------------------------

// The worksheet's key filter: digits, minus, full stop (a comma arrives as one), editing
// keys; anything else beeps and shows the box. Escape is the window's: it closes it.
bool TfrmAnalysis::EntryKeyPress(TNumericEntry& entry, QKeyEvent& event)
{
    if (event.key() == Qt::Key_Escape)
        return false;
    return entry.FilterNumericKey(event, dialogs_);
}

// The worksheet's length rule: at most six characters.
void TfrmAnalysis::EntryKeyUp(TNumericEntry& entry, QKeyEvent& event)
{
    entry.ApplyLengthRule(event, dialogs_);
}
