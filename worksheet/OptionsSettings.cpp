/*
 * Moves the report options between a ReportOptions and a QSettings store, one key per option.
 * Loading starts from the defaults and overwrites a field only when its stored value passes its
 * check, so one bad number does not spoil the other options. Both directions must use the same key
 * names and value forms.
 */
#include "OptionsSettings.h"

#include <QString>

namespace {

const QString Group = QStringLiteral("Options");

}  // namespace

std::unique_ptr<QSettings> OpenSettingsStore(const QString& file)
{
    // The default constructor relies on the organisation and application names set on
    // QCoreApplication, so those must be set first.
    return file.isEmpty() ? std::make_unique<QSettings>() : std::make_unique<QSettings>(file, QSettings::IniFormat);
}

ReportOptions LoadReportOptions(QSettings& settings)
{
    ReportOptions options;
    CaseOptions& a = options.analysis;
    settings.beginGroup(Group);
    bool ok = false;

    const double level = settings.value(QStringLiteral("level")).toDouble(&ok);
    // A missing key leaves ok false, and a NaN fails both comparisons.
    if (ok && level >= CaseOptions::MinLevelPercent && level <= CaseOptions::MaxLevelPercent)
        a.levelPercent = level;
    if (const auto kind = IntervalFromName(settings.value(QStringLiteral("interval")).toString().toStdString()))
        a.interval = *kind;
    if (const auto method = MethodFromName(settings.value(QStringLiteral("method")).toString().toStdString()))
        a.method = *method;
    const qlonglong draws = settings.value(QStringLiteral("draws")).toLongLong(&ok);
    if (ok && draws >= 1 && draws <= CaseOptions::MaxDraws)
        a.draws = draws;
    const qulonglong seed = settings.value(QStringLiteral("seed")).toULongLong(&ok);
    // Checked before the narrowing cast: 4294967296 would otherwise wrap to seed 0.
    if (ok && seed <= 0xffffffffULL)
        a.seed = static_cast<uint32_t>(seed);
    const QVariant effect = settings.value(QStringLiteral("effectSize"));
    // toBool gives false for a missing key too, so validity is asked first to keep the default.
    if (effect.isValid())
        options.showEffectSize = effect.toBool();
    const QVariant sentence = settings.value(QStringLiteral("sentence"));
    if (sentence.isValid())
        options.showSentence = sentence.toBool();

    // Without this, the caller's next keys on the same object would land under the group.
    settings.endGroup();
    return options;
}

void SaveReportOptions(QSettings& settings, const ReportOptions& options)
{
    const CaseOptions& a = options.analysis;
    settings.beginGroup(Group);
    settings.setValue(QStringLiteral("level"), a.levelPercent);
    settings.setValue(QStringLiteral("interval"), QString::fromUtf8(IntervalName(a.interval)));
    settings.setValue(QStringLiteral("method"), QString::fromUtf8(MethodName(a.method)));
    settings.setValue(QStringLiteral("draws"), static_cast<qlonglong>(a.draws));
    settings.setValue(QStringLiteral("seed"), static_cast<qulonglong>(a.seed));
    settings.setValue(QStringLiteral("effectSize"), options.showEffectSize);
    settings.setValue(QStringLiteral("sentence"), options.showSentence);
    settings.endGroup();
}
