#pragma once
// The window of power and number of controls: the one-tailed test's significance level,
// the individual's distance from the control mean in control SDs (negative for a deficit),
// the number of controls, and the target power. Compute reports the power with that number
// of controls and the smallest number that reaches the target.
#include <QString>

#include "AnalysisForm.h"

class TfrmPower : public TfrmAnalysis {
    Q_OBJECT
public:
    TfrmPower(Dialogs& dialogs, QString settingsFile = {}, QWidget* parent = nullptr);
    // Entry names: txtAlpha, txtEffect, txtControls, txtTargetPower.

protected:
    std::vector<std::pair<TNumericEntry*, EntryRule>> ShownFields() const override;
    std::variant<std::vector<std::string>, AnalysisRefusal> Report(
        bool memoNotEmpty, const std::vector<FormField>& fields, const std::vector<double>& values) const override;
    QString DefaultText(const QString& name) const override;
    std::optional<FigureData> Figure(const std::vector<double>& values) const override;
};
