// The covariates window. The constructor reads as the creation handler: the test's
// entries, the number of covariates, the covariates' grid (a row a covariate under the
// columns' headings), the pairs' grid, then the buttons and the stored entries.
#include "CovariatesForm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

#include "CovariateAnalysis.h"
#include "Covariates.h"
#include "FigureData.h"

namespace {

// Saving and loading share this key, so a changed text would leave counts already stored unread.
const QString CountKey = QStringLiteral("covariates");

// Builds the object name by which an entry is created and later found again: "Mean" and 2 give
// "txtMean2".
QString CovariateEntryName(const char* what, int j)
{
    return QStringLiteral("txt%1%2").arg(QLatin1String(what)).arg(j);
}

// Pairs are created with i below j only, so callers must keep that order: 1 and 3 give "txtR13",
// while "txtR31" names no entry.
QString PairEntryName(int i, int j)
{
    return QStringLiteral("txtR%1%2").arg(i).arg(j);
}

}  // namespace

// Every entry for the largest number of covariates is created here once. Changing the count later
// only enables or disables entries, so lookups by name hold for any count.
TfrmCovariates::TfrmCovariates(Dialogs& dialogs, QString settingsFile, QWidget* parent)
    : TfrmAnalysis(dialogs, QStringLiteral("CovariatesWindow"), std::move(settingsFile), parent)
{
    setWindowTitle(tr("Score allowing for covariates"));
    auto* content = new QVBoxLayout;

    auto* testBox = new QGroupBox(tr("The test"), this);
    auto* test = new QGridLayout(testBox);
    AddEntry(test, 0, 0, tr("Mean of the control sample on the test:"), "txtTestMean");
    AddEntry(test, 1, 0, tr("Standard deviation of the control sample on the test:"), "txtTestSd");
    AddEntry(test, 2, 0, tr("Sample size of the control sample:"), "txtSampleSize");
    AddEntry(test, 3, 0, tr("Individual's test score:"), "txtScore");
    content->addWidget(testBox);

    auto* countRow = new QHBoxLayout;
    auto* countLabel = new QLabel(tr("&Number of covariates:"), this);
    spnCovariates = new QSpinBox(this);
    spnCovariates->setObjectName("spnCovariates");
    spnCovariates->setRange(0, MaxCovariates);
    // Set before the signal is connected, so this starting value does not call the handler while
    // the entries it looks up do not exist yet.
    spnCovariates->setValue(1);
    spnCovariates->setAccessibleName(tr("Number of covariates:"));
    countLabel->setBuddy(spnCovariates);
    countRow->addWidget(countLabel);
    countRow->addWidget(spnCovariates);
    countRow->addStretch();
    content->addLayout(countRow);

    auto* covariateBox = new QGroupBox(tr("Covariates"), this);
    // A row a covariate under the columns' headings, so that the window keeps within 640
    // pixels' width (a 1280 by 1024 screen at 200%) and scrolls up and down only; each entry
    // still has its full name for messages and assistive technology.
    auto* covariates = new QGridLayout(covariateBox);
    const QString headings[] = {tr("Control mean"), tr("Control SD"), tr("Individual's value"),
                                tr("Correlation with the test")};
    // Column 0 belongs to the row headings and row 0 to these, hence the shift by one; covariate j
    // then sits in row j.
    for (int column = 0; column < 4; ++column)
        covariates->addWidget(new QLabel(headings[column], this), 0, column + 1);
    for (int j = 1; j <= MaxCovariates; ++j) {
        auto* rowHeading = new QLabel(tr("Covariate %1").arg(j), this);
        covariates->addWidget(rowHeading, j, 0);
        rowHeading->setBuddy(AddEntryCell(covariates, j, 1, tr("Covariate %1, control mean:").arg(j),
                                          CovariateEntryName("Mean", j)));
        AddEntryCell(covariates, j, 2, tr("Covariate %1, control SD:").arg(j), CovariateEntryName("Sd", j));
        AddEntryCell(covariates, j, 3, tr("Covariate %1, individual's value:").arg(j), CovariateEntryName("Value", j));
        AddEntryCell(covariates, j, 4, tr("Covariate %1, correlation with the test:").arg(j),
                     CovariateEntryName("R", j));
    }
    content->addWidget(covariateBox);

    auto* pairBox = new QGroupBox(tr("Correlations between the covariates"), this);
    auto* pairs = new QGridLayout(pairBox);
    // Numbers the pairs in the order 12, 13, 14 and so on, and lays them two to a row. Each takes
    // two grid columns, hence the factor 2. Pair 14 has index 2 and goes to row 1, column 0; with
    // five covariates pair 23 has index 4 and goes to row 2, column 0.
    int index = 0;
    for (int i = 1; i <= MaxCovariates; ++i)
        for (int j = i + 1; j <= MaxCovariates; ++j, ++index)
            AddEntry(pairs, index / 2, 2 * (index % 2), tr("Correlation of covariates %1 and %2:").arg(i).arg(j),
                     PairEntryName(i, j));
    content->addWidget(pairBox);

    // The count sits between the test's entries and the covariates' in the tab order.
    setTabOrder(Entry("txtScore"), spnCovariates);
    setTabOrder(spnCovariates, Entry(CovariateEntryName("Mean", 1)));

    connect(spnCovariates, &QSpinBox::valueChanged, this, [this] { spnCovariatesChange(); });
    FinishForm(content);
    // Called directly because a spin box signals only a changed value: if the count is still 1
    // after the form is finished, the handler has not run and the entries of the unused covariates
    // would stay enabled.
    spnCovariatesChange();
}

int TfrmCovariates::CovariateCount() const
{
    return spnCovariates->value();
}

// Disabling an entry keeps its text, so lowering the count and raising it again brings back what
// was typed.
void TfrmCovariates::spnCovariatesChange()
{
    const int k = CovariateCount();
    for (int j = 1; j <= MaxCovariates; ++j)
        for (const char* what : {"Mean", "Sd", "Value", "R"})
            Entry(CovariateEntryName(what, j))->setEnabled(j <= k);
    // A pair is in use when both its covariates are. Since i is below j, testing j is enough: with
    // a count of 2 only pair 12 is enabled.
    for (int i = 1; i <= MaxCovariates; ++i)
        for (int j = i + 1; j <= MaxCovariates; ++j)
            Entry(PairEntryName(i, j))->setEnabled(j <= k);
}

// Lists the entries to check with their rules, which also fixes the order of the values passed to
// Report and Figure. For k covariates there are 4 + 4k + k(k-1)/2 fields: 4 for none, 19 for
// three. A field added or moved here must be matched in CovariateEntriesFromValues.
std::vector<std::pair<TNumericEntry*, EntryRule>> TfrmCovariates::ShownFields() const
{
    // The order of CovariateEntriesFromValues.
    std::vector<std::pair<TNumericEntry*, EntryRule>> fields = {
        {Entry("txtTestMean"), EntryRule::AnyNumber},
        {Entry("txtTestSd"), EntryRule::Positive},
        {Entry("txtSampleSize"), EntryRule::WholeAboveOne},
        {Entry("txtScore"), EntryRule::AnyNumber},
    };
    const int k = CovariateCount();
    for (int j = 1; j <= k; ++j) {
        fields.push_back({Entry(CovariateEntryName("Mean", j)), EntryRule::AnyNumber});
        fields.push_back({Entry(CovariateEntryName("Sd", j)), EntryRule::Positive});
        fields.push_back({Entry(CovariateEntryName("Value", j)), EntryRule::AnyNumber});
        fields.push_back({Entry(CovariateEntryName("R", j)), EntryRule::Correlation});
    }
    // Pairs follow all the covariates, the first index varying slowest: 12, 13, 23 for three.
    for (int i = 1; i <= k; ++i)
        for (int j = i + 1; j <= k; ++j)
            fields.push_back({Entry(PairEntryName(i, j)), EntryRule::Correlation});
    return fields;
}

// The count goes along with the values because the list is flat and its layout depends on that
// count. It is read from the spin box now, so it must still be the one under which the values were
// gathered.
std::variant<std::vector<std::string>, AnalysisRefusal> TfrmCovariates::Report(
    bool memoNotEmpty, const std::vector<FormField>& fields, const std::vector<double>& values) const
{
    return CovariateFormReport(memoNotEmpty, fields, values, CovariateCount(), options_);
}

// Works the analysis out again from the values instead of keeping the result of Report. An outcome
// that is not a CovariateResult gives no figure.
std::optional<FigureData> TfrmCovariates::Figure(const std::vector<double>& values) const
{
    const CovariateEntries entries = CovariateEntriesFromValues(values, CovariateCount(), options_);
    const auto outcome = AnalyseWithCovariates(entries);
    if (const auto* result = std::get_if<CovariateResult>(&outcome))
        return CovariateFigure(*result, entries.score);
    return std::nullopt;
}

void TfrmCovariates::SaveExtra(QSettings& settings) const
{
    settings.setValue(CountKey, CovariateCount());
}

// Without a stored count the present one stays. The spin box brings a stored number outside its
// range to the nearest end, and text that is no number reads as 0. A count that differs from the
// present one also runs the connected handler, which updates the enabled entries.
void TfrmCovariates::LoadExtra(QSettings& settings)
{
    if (settings.contains(CountKey))
        spnCovariates->setValue(settings.value(CountKey).toInt());
}
