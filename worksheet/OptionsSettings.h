#pragma once
// The report options kept per user: read from and written to a QSettings store under
// the group "Options". A value that is missing or cannot be used reads as its default,
// one key at a time. OpenSettingsStore opens the store the windows keep their state in.
#include <memory>

#include <QSettings>
#include <QString>

#include "CaseOptions.h"

// The per-user store: the user's settings of the program when `file` is empty, otherwise
// that INI file (tests).
std::unique_ptr<QSettings> OpenSettingsStore(const QString& file);

ReportOptions LoadReportOptions(QSettings& settings);
void SaveReportOptions(QSettings& settings, const ReportOptions& options);
