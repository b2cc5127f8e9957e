#pragma once
// The Options dialog: the confidence level, two-sided or one-sided limits, the method
// (classical, or Bayesian with its number of draws), and whether the report adds the
// effect size and a sentence to quote. It shows a ReportOptions and gives back the
// choices; keeping them is the caller's (OptionsSettings.h). Every control is reached with
// Tab and has a mnemonic on its label; its accessible name is its label's text.
#include <QDialog>

#include "CaseOptions.h"

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;

class TfrmOptions : public QDialog {
    Q_OBJECT
public:
    explicit TfrmOptions(const ReportOptions& options, QWidget* parent = nullptr);

    // The choices as the controls show them; the seed is the one given to the constructor.
    ReportOptions Options() const;

    // The controls, for tests and for the accessibility tree.
    QDoubleSpinBox* spnLevel = nullptr;
    QComboBox* cboInterval = nullptr;
    QComboBox* cboMethod = nullptr;
    QSpinBox* spnDraws = nullptr;
    QCheckBox* chkEffectSize = nullptr;
    QCheckBox* chkSentence = nullptr;
    QDialogButtonBox* btnsDialog = nullptr;

private:
    void BuildControls();
    void SetTexts();
    void Connect();
    void Show(const ReportOptions& options);
    void cboMethodChange(int index);

    QLabel* lblLevel = nullptr;
    QLabel* lblInterval = nullptr;
    QLabel* lblMethod = nullptr;
    QLabel* lblDraws = nullptr;
    uint32_t seed_ = CaseOptions::DefaultSeed;
};
