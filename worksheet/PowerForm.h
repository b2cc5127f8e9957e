#pragma once
// The window of power and number of controls by name: the analysis window of its
// description (AnalysisForm.h). Entry names: txtAlpha, txtEffect, txtControls,
// txtTargetPower; the number of controls or the target power may be left empty.
#include <QString>

#include "AnalysisForm.h"

class TfrmPower : public TfrmAnalysis {
    Q_OBJECT
public:
    TfrmPower(Dialogs& dialogs, QString settingsFile = {}, QWidget* parent = nullptr);
};
