#include "CovariatesForm.h"

#include "CovariateAnalysis.h"

TfrmCovariates::TfrmCovariates(Dialogs& dialogs, QString settingsFile, QWidget* parent)
    : TfrmAnalysis(dialogs, CovariatesDescription(), std::move(settingsFile), parent), spnCovariates(spnCount)
{
}
