#include "PowerForm.h"

#include "CovariateAnalysis.h"
#include "CovariatesForm.h"
#include "PowerAnalysis.h"

TfrmPower::TfrmPower(Dialogs& dialogs, QString settingsFile, QWidget* parent)
    : TfrmAnalysis(dialogs, PowerAnalysis(), std::move(settingsFile), parent)
{
}

TfrmAnalysis* CreateAnalysisWindow(const Analysis& description, Dialogs& dialogs, QString settingsFile,
                                   QWidget* parent)
{
    if (&description == &CovariatesDescription())
        return new TfrmCovariates(dialogs, std::move(settingsFile), parent);
    if (&description == &PowerAnalysis())
        return new TfrmPower(dialogs, std::move(settingsFile), parent);
    return new TfrmAnalysis(dialogs, description, std::move(settingsFile), parent);
}
