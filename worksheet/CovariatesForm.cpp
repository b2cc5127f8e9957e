// The covariates window. The constructor reads as the creation handler: the test's
// entries, the number of covariates, the covariates' grid, the pairs' grid, then the
// buttons and the stored entries.
#include "CovariatesForm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

#include "Covariates.h"

namespace {

const QString CountKey = QStringLiteral("covariates");

QString CovariateEntryName(const char* what, int j)
{
    return QStringLiteral("txt%1%2").arg(QLatin1String(what)).arg(j);
}

QString PairEntryName(int i, int j)
{
    return QStringLiteral("txtR%1%2").arg(i).arg(j);
}

}  // namespace

TfrmCovariates::TfrmCovariates(Dialogs& dialogs, QString settingsFile, QWidget* parent)
    : TfrmAnalysis(dialogs, QStringLiteral("CovariatesWindow"), std::move(settingsFile), parent)
{
    setWindowTitle(tr("Score allowing for covariates"));
    auto* content = new QVBoxLayout;

    auto* testBox = new QGroupBox(tr("The test"), this);
    auto* test = new QGridLayout(testBox);
    AddEntry(test, 0, 0, tr("Mean of the control sample on the test:"), "txtTestMean");
    AddEntry(test, 0, 2, tr("Standard deviation of the control sample on the test:"), "txtTestSd");
    AddEntry(test, 1, 0, tr("Sample size of the control sample:"), "txtSampleSize");
    AddEntry(test, 1, 2, tr("Individual's test score:"), "txtScore");
    content->addWidget(testBox);

    auto* countRow = new QHBoxLayout;
    auto* countLabel = new QLabel(tr("&Number of covariates:"), this);
    spnCovariates = new QSpinBox(this);
    spnCovariates->setObjectName("spnCovariates");
    spnCovariates->setRange(0, MaxCovariates);
    spnCovariates->setValue(1);
    spnCovariates->setAccessibleName(tr("Number of covariates:"));
    countLabel->setBuddy(spnCovariates);
    countRow->addWidget(countLabel);
    countRow->addWidget(spnCovariates);
    countRow->addStretch();
    content->addLayout(countRow);

    auto* covariateBox = new QGroupBox(tr("Covariates (control mean and SD, the individual's value, correlation with the test)"), this);
    auto* covariates = new QGridLayout(covariateBox);
    for (int j = 1; j <= MaxCovariates; ++j) {
        const int row = j - 1;
        AddEntry(covariates, row, 0, tr("Covariate %1, control mean:").arg(j), CovariateEntryName("Mean", j));
        AddEntry(covariates, row, 2, tr("Covariate %1, control SD:").arg(j), CovariateEntryName("Sd", j));
        AddEntry(covariates, row, 4, tr("Covariate %1, individual's value:").arg(j), CovariateEntryName("Value", j));
        AddEntry(covariates, row, 6, tr("Covariate %1, correlation with the test:").arg(j), CovariateEntryName("R", j));
    }
    content->addWidget(covariateBox);

    auto* pairBox = new QGroupBox(tr("Correlations between the covariates"), this);
    auto* pairs = new QGridLayout(pairBox);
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
    spnCovariatesChange();
}

int TfrmCovariates::CovariateCount() const
{
    return spnCovariates->value();
}

void TfrmCovariates::spnCovariatesChange()
{
    const int k = CovariateCount();
    for (int j = 1; j <= MaxCovariates; ++j)
        for (const char* what : {"Mean", "Sd", "Value", "R"})
            Entry(CovariateEntryName(what, j))->setEnabled(j <= k);
    for (int i = 1; i <= MaxCovariates; ++i)
        for (int j = i + 1; j <= MaxCovariates; ++j)
            Entry(PairEntryName(i, j))->setEnabled(j <= k);
}

std::vector<std::pair<TNumericEntry*, FieldRule>> TfrmCovariates::ShownFields() const
{
    // The order of CovariateEntriesFromValues.
    std::vector<std::pair<TNumericEntry*, FieldRule>> fields = {
        {Entry("txtTestMean"), FieldRule::AnyNumber},
        {Entry("txtTestSd"), FieldRule::PositiveSd},
        {Entry("txtSampleSize"), FieldRule::SampleSize},
        {Entry("txtScore"), FieldRule::AnyNumber},
    };
    const int k = CovariateCount();
    for (int j = 1; j <= k; ++j) {
        fields.push_back({Entry(CovariateEntryName("Mean", j)), FieldRule::AnyNumber});
        fields.push_back({Entry(CovariateEntryName("Sd", j)), FieldRule::PositiveSd});
        fields.push_back({Entry(CovariateEntryName("Value", j)), FieldRule::AnyNumber});
        fields.push_back({Entry(CovariateEntryName("R", j)), FieldRule::Correlation});
    }
    for (int i = 1; i <= k; ++i)
        for (int j = i + 1; j <= k; ++j)
            fields.push_back({Entry(PairEntryName(i, j)), FieldRule::Correlation});
    return fields;
}

std::variant<std::vector<std::string>, AnalysisRefusal> TfrmCovariates::Report(
    bool memoNotEmpty, const std::vector<FormField>& fields, const std::vector<double>& values) const
{
    return CovariateFormReport(memoNotEmpty, fields, values, CovariateCount(), options_);
}

void TfrmCovariates::SaveExtra(QSettings& settings) const
{
    settings.setValue(CountKey, CovariateCount());
}

void TfrmCovariates::LoadExtra(QSettings& settings)
{
    if (settings.contains(CountKey))
        spnCovariates->setValue(settings.value(CountKey).toInt());
}
