#pragma once
// The window of the score allowing for covariates by name: the analysis window of its
// description (AnalysisForm.h), with the count of covariates under its own name. Entry
// names: txtTestMean, txtTestSd, txtSampleSize, txtScore; txtMean<j>, txtSd<j>,
// txtValue<j>, txtR<j> for covariate j = 1..5; txtR<i><j> for the pair i < j.
#include <QString>

#include "AnalysisForm.h"

class TfrmCovariates : public TfrmAnalysis {
    Q_OBJECT
public:
    TfrmCovariates(Dialogs& dialogs, QString settingsFile = {}, QWidget* parent = nullptr);

    QSpinBox* const spnCovariates;
    int CovariateCount() const { return MemberCount(); }
};
