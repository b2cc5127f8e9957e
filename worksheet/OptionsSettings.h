#pragma once
// The report options kept per user: read from and written to a QSettings store under
// the group "Options". A value that is missing or cannot be used reads as its default,
// one key at a time.
#include <QSettings>

#include "CaseOptions.h"

ReportOptions LoadReportOptions(QSettings& settings);
void SaveReportOptions(QSettings& settings, const ReportOptions& options);
