/*
 * Builds a form over one ReportOptions and reads the choices back out of it. The constructor
 * creates the widgets, fills in their texts and rows, connects the signals and then shows the
 * given options; Options() later makes a new ReportOptions from the widgets. The combo boxes carry
 * no data of their own: a row number is an index into the two tables below, which both directions
 * use.
 */
#include "OptionsDialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Combo-box rows in the order of the enumerations.
constexpr IntervalKind IntervalRows[] = {IntervalKind::TwoSided, IntervalKind::Lower, IntervalKind::Upper};
// The row texts added in SetTexts must keep this order, and the loop in Show counts these rows
// with a literal 2, so a new method means changing all three places.
constexpr EstimateMethod MethodRows[] = {EstimateMethod::Classical, EstimateMethod::Bayes};

// Drops each ampersand, so that a screen reader gets "Confidence level:" for "&Confidence level:";
// the colon stays.
QString Plain(const QString& labelText)
{
    QString text = labelText;
    return text.remove(QLatin1Char('&'));
}

}  // namespace

TfrmOptions::TfrmOptions(const ReportOptions& options, QWidget* parent) : QDialog(parent)
{
    // SetTexts adds the combo rows, so it has to run before Show, which can only select a row that
    // exists.
    BuildControls();
    SetTexts();
    Connect();
    Show(options);
}

void TfrmOptions::BuildControls()
{
    lblLevel = new QLabel(this);
    spnLevel = new QDoubleSpinBox(this);
    spnLevel->setRange(CaseOptions::MinLevelPercent, CaseOptions::MaxLevelPercent);
    // The spin box rounds to this precision: a level of 97.46 would be shown, and given back by
    // Options, as 97.5.
    spnLevel->setDecimals(1);
    spnLevel->setSingleStep(1);
    lblInterval = new QLabel(this);
    cboInterval = new QComboBox(this);
    lblMethod = new QLabel(this);
    cboMethod = new QComboBox(this);
    lblDraws = new QLabel(this);
    spnDraws = new QSpinBox(this);
    spnDraws->setRange(1, static_cast<int>(CaseOptions::MaxDraws));
    spnDraws->setSingleStep(100000);
    spnDraws->setGroupSeparatorShown(false);
    chkEffectSize = new QCheckBox(this);
    chkSentence = new QCheckBox(this);
    btnsDialog = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    // A mnemonic in a label's text works only through its buddy; the two check boxes carry their
    // own.
    lblLevel->setBuddy(spnLevel);
    lblInterval->setBuddy(cboInterval);
    lblMethod->setBuddy(cboMethod);
    lblDraws->setBuddy(spnDraws);

    auto* form = new QFormLayout;
    form->addRow(lblLevel, spnLevel);
    form->addRow(lblInterval, cboInterval);
    form->addRow(lblMethod, cboMethod);
    form->addRow(lblDraws, spnDraws);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(chkEffectSize);
    layout->addWidget(chkSentence);
    layout->addWidget(btnsDialog);

    setTabOrder(spnLevel, cboInterval);
    setTabOrder(cboInterval, cboMethod);
    setTabOrder(cboMethod, spnDraws);
    setTabOrder(spnDraws, chkEffectSize);
    setTabOrder(chkEffectSize, chkSentence);
    setTabOrder(chkSentence, btnsDialog);
}

void TfrmOptions::SetTexts()
{
    setWindowTitle(tr("Options"));
    lblLevel->setText(tr("&Confidence level:"));
    spnLevel->setSuffix(QStringLiteral("%"));
    lblInterval->setText(tr("&Limits:"));
    cboInterval->addItems({tr("Two-sided"), tr("One-sided lower"), tr("One-sided upper")});
    lblMethod->setText(tr("&Method:"));
    cboMethod->addItems({tr("Classical"), tr("Bayesian")});
    lblDraws->setText(tr("&Draws (Bayesian):"));
    chkEffectSize->setText(tr("Report the &effect size"));
    chkSentence->setText(tr("Report a &sentence to quote"));

    spnLevel->setAccessibleName(Plain(lblLevel->text()));
    cboInterval->setAccessibleName(Plain(lblInterval->text()));
    cboMethod->setAccessibleName(Plain(lblMethod->text()));
    spnDraws->setAccessibleName(Plain(lblDraws->text()));
    chkEffectSize->setAccessibleName(Plain(chkEffectSize->text()));
    chkSentence->setAccessibleName(Plain(chkSentence->text()));
    btnsDialog->setAccessibleName(tr("OK or Cancel"));
}

void TfrmOptions::Connect()
{
    connect(cboMethod, &QComboBox::currentIndexChanged, this, &TfrmOptions::cboMethodChange);
    connect(btnsDialog, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(btnsDialog, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TfrmOptions::Show(const ReportOptions& options)
{
    const CaseOptions& a = options.analysis;
    spnLevel->setValue(a.levelPercent);
    for (int i = 0; i < 3; ++i)
        if (IntervalRows[i] == a.interval)
            cboInterval->setCurrentIndex(i);
    for (int i = 0; i < 2; ++i)
        if (MethodRows[i] == a.method)
            cboMethod->setCurrentIndex(i);
    spnDraws->setValue(static_cast<int>(a.draws));
    chkEffectSize->setChecked(options.showEffectSize);
    chkSentence->setChecked(options.showSentence);
    // No control shows the seed; it is kept aside so that Options can return it unchanged.
    seed_ = a.seed;
    // Called by hand because the signal fires only on a change: for Classical, row 0 is already
    // current once the rows are added, and the draws would stay enabled.
    cboMethodChange(cboMethod->currentIndex());
}

void TfrmOptions::cboMethodChange(int index)
{
    // The index is -1 when no row is current; testing it first keeps it from reaching the table.
    const bool bayes = index >= 0 && MethodRows[index] == EstimateMethod::Bayes;
    spnDraws->setEnabled(bayes);
    lblDraws->setEnabled(bayes);
}

ReportOptions TfrmOptions::Options() const
{
    ReportOptions options;
    CaseOptions& a = options.analysis;
    a.levelPercent = spnLevel->value();
    // With no current row, -1 becomes 0, the first row: two-sided here, classical below.
    a.interval = IntervalRows[std::max(0, cboInterval->currentIndex())];
    a.method = MethodRows[std::max(0, cboMethod->currentIndex())];
    a.draws = spnDraws->value();
    a.seed = seed_;
    options.showEffectSize = chkEffectSize->isChecked();
    options.showSentence = chkSentence->isChecked();
    return options;
}
