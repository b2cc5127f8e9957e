#pragma once
// The window of the score allowing for covariates: the test's control mean, SD and sample
// size and the individual's score; the number of covariates (0 to 5) and, for each one in
// use, its control mean and SD, the individual's value and its correlation with the test;
// the correlation of every pair of covariates in use. Entries of covariates not in use are
// disabled and not checked.
#include <QString>

#include "AnalysisForm.h"
#include "CaseOptions.h"

class QSpinBox;

class TfrmCovariates : public TfrmAnalysis {
    Q_OBJECT
public:
    TfrmCovariates(Dialogs& dialogs, QString settingsFile = {}, QWidget* parent = nullptr);

    // The level and kind of the limits (by default 95%, two-sided); the method must be
    // classical.
    void SetCaseOptions(const CaseOptions& options) { options_ = options; }

    // Entry names: txtTestMean, txtTestSd, txtSampleSize, txtScore; txtMean<j>, txtSd<j>,
    // txtValue<j>, txtR<j> for covariate j = 1..5; txtR<i><j> for the pair i < j.
    QSpinBox* spnCovariates = nullptr;
    int CovariateCount() const;

protected:
    std::vector<std::pair<TNumericEntry*, EntryRule>> ShownFields() const override;
    std::variant<std::vector<std::string>, AnalysisRefusal> Report(
        bool memoNotEmpty, const std::vector<FormField>& fields, const std::vector<double>& values) const override;
    std::optional<FigureData> Figure(const std::vector<double>& values) const override;
    void SaveExtra(QSettings& settings) const override;
    void LoadExtra(QSettings& settings) override;

private:
    void spnCovariatesChange();
    CaseOptions options_;
};
