/*
 * Sets up the window for the power of a one-tailed test and the number of controls that reaches a
 * target power. The constructor lays out four named entries, and ShownFields pairs each with its
 * rule. The order of that list matters: Figure picks its values by position.
 */
#include "PowerForm.h"

#include <QGridLayout>

#include "FigureData.h"
#include "Power.h"

TfrmPower::TfrmPower(Dialogs& dialogs, QString settingsFile, QWidget* parent)
    : TfrmAnalysis(dialogs, QStringLiteral("PowerWindow"), std::move(settingsFile), parent)
{
    setWindowTitle(tr("Power and number of controls"));
    auto* grid = new QGridLayout;
    // ShownFields and DefaultText look entries up by these names, so a renamed entry must change
    // there too.
    AddEntry(grid, 0, 0, tr("Significance level of the one-tailed test (alpha):"), "txtAlpha");
    AddEntry(grid, 1, 0, tr("Individual's distance from the control mean in SDs (negative for a deficit):"),
             "txtEffect");
    AddEntry(grid, 2, 0, tr("Number of controls:"), "txtControls");
    AddEntry(grid, 3, 0, tr("Target power:"), "txtTargetPower");
    FinishForm(grid);
}

std::vector<std::pair<TNumericEntry*, EntryRule>> TfrmPower::ShownFields() const
{
    // The order of PowerFormReport.
    return {
        {Entry("txtAlpha"), EntryRule::Alpha},
        {Entry("txtEffect"), EntryRule::AnyNumber},
        {Entry("txtControls"), EntryRule::WholeAboveOne},
        {Entry("txtTargetPower"), EntryRule::Probability},
    };
}

std::variant<std::vector<std::string>, AnalysisRefusal> TfrmPower::Report(bool memoNotEmpty,
                                                                          const std::vector<FormField>& fields,
                                                                          const std::vector<double>& values) const
{
    return PowerFormReport(memoNotEmpty, fields, values);
}

std::optional<FigureData> TfrmPower::Figure(const std::vector<double>& values) const
{
    // values: alpha, effect, number of controls, target power (ShownFields' order).
    const auto power = ComputePower({values.at(0), values.at(2), values.at(1)});
    // The two calls take their inputs in different orders: the power call above gets the number of
    // controls before the effect.
    const auto controls = ControlsForPower({values.at(0), values.at(1), values.at(3)});
    const auto* p = std::get_if<PowerResult>(&power);
    const auto* c = std::get_if<ControlsResult>(&controls);
    // get_if gives null when a calculation ended in anything but a result; the curve needs both.
    if (p == nullptr || c == nullptr)
        return std::nullopt;
    // Plain indexing is in range because at() above throws on a short vector.
    return PowerCurveFigure(values[0], values[1], p, c);
}

QString TfrmPower::DefaultText(const QString& name) const
{
    if (name == QLatin1String("txtAlpha"))
        return QStringLiteral("0.05");
    if (name == QLatin1String("txtTargetPower"))
        return QStringLiteral("0.8");
    // The effect and the number of controls get no default.
    return {};
}
