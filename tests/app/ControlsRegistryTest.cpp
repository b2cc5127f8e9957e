// Every analysis of the registry that declares controls sources, through the real program:
// `caseband NAME --controls FILE` with an option per declared column (and the group's
// columns, one member) on a file with a byte-order mark, CR LF and empty cells gives, key
// by key within 1e-13, the JSON of the same analysis typed with the exactly rounded
// statistics of those controls (the "small integers" set of controls_moments_reference.py)
// in the inputs the declaration fills, the worked example's values in the others. An
// analysis added with sources is tested here without a line of its own.
#include <cmath>
#include <string>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include "Analysis.h"
#include "ControlsMomentsReference.h"
#include "ProgramRun.h"

namespace {

constexpr double SameAnalysis = 1e-13;

const controls_reference::MomentsCase& SmallIntegers()
{
    for (const auto& c : controls_reference::MomentsCases)
        if (std::string(c.name) == "small integers")
            return c;
    qFatal("no small integers set");
}

QString Q(std::string_view s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QString Option(std::string_view name)
{
    return QStringLiteral("--") + Q(name).replace(QLatin1Char('_'), QLatin1Char('-'));
}

QString Exact(double x)
{
    return QString::number(x, 'f', 17);
}

}  // namespace

class ControlsRegistryTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir home_;

    Run Caseband(const QStringList& args)
    {
        return RunProgram(QStringLiteral(CASEBAND_PROGRAM), args, ScriptEnvironment(home_.path(), "C.UTF-8"),
                          home_.path(), {}, 120000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(home_.isValid());
        // Columns a and b, the set's two; two controls with neither (skipped by every run);
        // an ignored text column.
        const auto& set = SmallIntegers().columns;
        QByteArray text = "\xEF\xBB\xBF" "id,a,note,b\r\n";
        for (std::size_t i = 0; i < set[0].size(); ++i) {
            text += "c" + QByteArray::number(qulonglong(i)) + "," + QByteArray::number(set[0][i], 'g', 17) +
                    ",\"x, y\"," + QByteArray::number(set[1][i], 'g', 17) + "\r\n";
            if (i == 2 || i == 5)
                text += "gone,,left,\r\n";
        }
        QFile f(home_.filePath("controls.csv"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    void everyDeclaredAnalysisEqualsItsTypedRun()
    {
        const auto& exact = SmallIntegers();
        int tested = 0;
        for (const Analysis* a : Analyses()) {
            if (a->controls == nullptr)
                continue;
            const ControlsSources& s = *a->controls;
            const bool members = a->group != nullptr && !s.memberFills.empty();
            const std::size_t columns = s.columns.size() + (members ? 1 : 0);
            QVERIFY2(columns <= 2, a->name.data());  // the set has two columns
            const Analysis& instance = a->group != nullptr ? WithMembers(*a, members ? 1 : 0) : *a;
            const Analysis& exampleCase = a->group != nullptr ? WithMembers(*a, a->group->windowCount) : *a;

            // The column of a choice, or the member's (""): a, then b.
            const auto columnOf = [&](std::string_view choice) -> std::size_t {
                for (std::size_t i = 0; i < s.columns.size(); ++i)
                    if (s.columns[i].name == choice)
                        return i;
                return s.columns.size();
            };
            const auto statistic = [&](const ControlsFill& f, std::size_t x, std::size_t y) {
                switch (f.statistic) {
                case ControlsStatistic::Count:
                    return QString::number(exact.n);
                case ControlsStatistic::Mean:
                    return Exact(exact.mean[x]);
                case ControlsStatistic::Sd:
                    return Exact(exact.sd[x]);
                case ControlsStatistic::Correlation:
                    return Exact(exact.r[x * 2 + y]);
                }
                return QString();
            };
            // The typed values of the inputs the declaration fills, by input name.
            QMap<QString, QString> filled;
            for (const ControlsFill& f : s.fills)
                filled[Q(f.input)] = statistic(f, columnOf(f.column), columnOf(f.other));
            if (members)
                for (const ControlsFill& f : s.memberFills)
                    filled[Q(a->group->name) + "_1_" + Q(f.input)] = statistic(f, columnOf(f.column), columnOf(f.other));

            QStringList fromFile{Q(a->name), "--controls", "controls.csv"};
            const char* names[] = {"a", "b"};
            for (std::size_t i = 0; i < s.columns.size(); ++i)
                fromFile << Option(s.columns[i].name) << names[i];
            if (members)
                fromFile << Option(std::string(a->group->name) + "_columns") << names[s.columns.size()];
            QStringList typed{Q(a->name)};
            for (const AnalysisInput& input : instance.inputs) {
                const QString name = Q(input.name);
                if (filled.contains(name)) {
                    typed << Option(input.name) << filled[name];
                    continue;
                }
                QString value;
                for (std::size_t i = 0; i < exampleCase.inputs.size() && i < a->example.size(); ++i)
                    if (exampleCase.inputs[i].name == input.name)
                        value = Q(a->example[i]);
                QVERIFY2(!value.isEmpty(), qPrintable(name));
                typed << Option(input.name) << value;
                fromFile << Option(input.name) << value;
            }
            fromFile << "--format" << "json";
            typed << "--format" << "json";

            const Run r = Caseband(fromFile);
            const Run t = Caseband(typed);
            QVERIFY2(r.status == 0, r.err.constData());
            QVERIFY2(t.status == 0, t.err.constData());
            const QJsonObject x = QJsonDocument::fromJson(r.out).object();
            const QJsonObject y = QJsonDocument::fromJson(t.out).object();
            QVERIFY(!y.isEmpty());
            for (const QString& key : y.keys()) {
                QVERIFY2(x.contains(key), qPrintable(key));
                if (y[key].isDouble()) {
                    const double u = x[key].toDouble(), v = y[key].toDouble();
                    QVERIFY2(std::fabs(u - v) <= SameAnalysis * std::fabs(v),
                             qPrintable(QStringLiteral("%1 %2: %3 against %4")
                                            .arg(Q(a->name), key)
                                            .arg(u, 0, 'g', 17)
                                            .arg(v, 0, 'g', 17)));
                } else if (key != "summary") {
                    QCOMPARE(x[key], y[key]);
                }
            }
            QCOMPARE(x["controls_n"].toInteger(), exact.n);
            QCOMPARE(x["controls_skipped"].toInteger(), 2);
            QCOMPARE(x["controls_columns"].toArray().size(), static_cast<qsizetype>(columns));
            ++tested;
        }
        QVERIFY(tested >= 2);  // the single case and the covariates at least
    }
};

QTEST_GUILESS_MAIN(ControlsRegistryTest)
#include "ControlsRegistryTest.moc"
