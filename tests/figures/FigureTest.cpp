// The figures drawn for real: their geometry read back from the SVG (the score's line at the
// x of its value on the axis, the shaded area's share of the curve), the PNG and the PDF
// read back (QImage; pdfinfo, pdftoppm and pdftotext of poppler-utils), the same input
// giving the same bytes, and the command line's --figure and --figure-folder through the
// real program.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <map>

#include "SvgShapes.h"
#include "FigureData.h"
#include "PowerAnalysis.h"
#include "PowerFigure.h"
#include "CovariateAnalysis.h"
#include "SingleCaseAnalysis.h"
#include "distrib.h"
#include "figures/FigureFiles.h"
#include "figures/Figures.h"
#include "figures/Plot.h"
#include "support/ProgramRun.h"

namespace {

// The colours the figures give their parts (Plot.h's palette): the score's line, the curve,
// the area below the score, the limits' lines, the second task's line, the target.
const QString ScoreStroke = QStringLiteral("#d55e00");
const QString CurveStroke = QStringLiteral("#0072b2");
const QString AreaFill = QStringLiteral("#56b4e9");
const QString LimitStroke = QStringLiteral("#b17a00");

DistributionFigure CaseFigure(double mean, double sd, double n, double score)
{
    // Through the description, as the command line and the windows draw it.
    const Analysis& analysis = SingleCaseAnalysis();
    const AnalysisValues values{mean, sd, n, score};
    return std::get<DistributionFigure>(analysis.figure(values, analysis.compute(values, {})).value());
}

// The map from data x to canvas x that the axis shows: its tick marks (short black
// vertical lines below the axis line at `axisY`) paired with the numbers written under them.
struct AxisMap {
    double offset = 0, slope = 0;
    int ticks = 0;
    double X(double value) const { return offset + slope * value; }
};

double TickValue(QString text)
{
    text.replace(QChar(0x2212), QLatin1Char('-'));
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok ? v : qQNaN();
}

AxisMap ReadXAxis(const SvgDrawing& d, double axisY)
{
    std::vector<double> marks;
    for (const SvgShape& s : d.shapes)
        if (s.stroke == QLatin1String("#000000") && s.points.size() == 2 && s.points[0].x() == s.points[1].x() &&
            std::abs(s.points[0].y() - axisY) < 0.01 && std::abs(s.points[1].y() - axisY - 6) < 0.01)
            marks.push_back(s.points[0].x());
    std::vector<std::pair<double, double>> labels;  // x of the text, value
    for (const SvgText& t : d.texts)
        if (t.at.y() > axisY + 6 && t.at.y() < axisY + 26 && !std::isnan(TickValue(t.text)))
            labels.emplace_back(t.at.x(), TickValue(t.text));
    std::sort(marks.begin(), marks.end());
    std::sort(labels.begin(), labels.end());
    AxisMap map;
    map.ticks = static_cast<int>(marks.size());
    if (marks.size() < 2 || marks.size() != labels.size())
        return map;
    map.slope = (marks.back() - marks.front()) / (labels.back().second - labels.front().second);
    map.offset = marks.front() - map.slope * labels.front().second;
    return map;
}

std::vector<const SvgShape*> Shapes(const SvgDrawing& d, const QString& stroke, const QString& fill = QString())
{
    std::vector<const SvgShape*> found;
    for (const SvgShape& s : d.shapes)
        if ((stroke.isEmpty() || s.stroke == stroke) && (fill.isEmpty() || s.fill == fill))
            found.push_back(&s);
    return found;
}

// The x of the long vertical lines (longer than `least`) drawn in `stroke`.
std::vector<double> VerticalLines(const SvgDrawing& d, const QString& stroke, double least = 100)
{
    std::vector<double> xs;
    for (const SvgShape* s : Shapes(d, stroke))
        if (s->points.size() == 2 && s->points[0].x() == s->points[1].x() &&
            std::abs(s->points[0].y() - s->points[1].y()) > least)
            xs.push_back(s->points[0].x());
    return xs;
}

bool HasText(const SvgDrawing& d, const QString& text)
{
    return std::any_of(d.texts.begin(), d.texts.end(), [&](const SvgText& t) { return t.text.contains(text); });
}

// The canvas's bottom edge of the plot: where the x axis lies (Figures.cpp's PlotArea).
constexpr double AxisY = 402;

QString Tool(const QString& name, const QStringList& args, QByteArray* out = nullptr)
{
    QProcess p;
    p.start(name, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("%1 failed: %2").arg(name, QString::fromLocal8Bit(p.readAllStandardError()));
    if (out != nullptr)
        *out = p.readAllStandardOutput();
    return {};
}

}  // namespace

class FigureTest : public QObject {
    Q_OBJECT

private slots:
    // ---- the single case, from its SVG ----

    void singleCaseGeometry_data()
    {
        QTest::addColumn<double>("mean");
        QTest::addColumn<double>("sd");
        QTest::addColumn<double>("n");
        QTest::addColumn<double>("score");
        QTest::addColumn<double>("percent");  // 100 P(T_{n-1} < t), mpmath quadrature of the t density, 30 digits
        QTest::addColumn<QString>("written");
        QTest::newRow("deficit, n = 20") << 100.0 << 15.0 << 20.0 << 70.0 << 3.29301119743192917569259145379 << "3.29% below";
        QTest::newRow("above the mean") << 100.0 << 15.0 << 20.0 << 130.0 << 96.7069888025680708243074085462
                                        << "96.71% below";
        QTest::newRow("n = 5") << 10.0 << 2.0 << 5.0 << 7.5 << 15.8754953964349512278702786187 << "15.88% below";
        QTest::newRow("n = 100") << 50.0 << 10.0 << 100.0 << 38.0 << 11.7656851794656013074378320916 << "11.77% below";
    }
    void singleCaseGeometry()
    {
        QFETCH(double, mean);
        QFETCH(double, sd);
        QFETCH(double, n);
        QFETCH(double, score);
        QFETCH(double, percent);
        QFETCH(QString, written);
        const DistributionFigure figure = CaseFigure(mean, sd, n, score);
        QVERIFY2(std::abs(figure.percentBelow - percent) <= 1e-12 * percent,
                 qPrintable(QStringLiteral("%1 vs %2").arg(figure.percentBelow, 0, 'g', 17).arg(percent, 0, 'g', 17)));
        const SvgDrawing d = ReadSvg(FigureSvg(figure));
        QVERIFY2(d.wellFormed, qPrintable(d.error));

        // The score's line at the x its value has on the axis, within a pixel.
        const AxisMap axis = ReadXAxis(d, AxisY);
        QVERIFY2(axis.ticks >= 4, qPrintable(QString::number(axis.ticks)));
        const std::vector<double> scoreLines = VerticalLines(d, ScoreStroke);
        QCOMPARE(scoreLines.size(), std::size_t{1});
        QVERIFY2(std::abs(scoreLines[0] - axis.X(score)) <= 1,
                 qPrintable(QStringLiteral("line at %1, axis puts %2 at %3").arg(scoreLines[0]).arg(score).arg(axis.X(score))));

        // The limits' lines at the scores of the limits' percentiles.
        QVERIFY(figure.lowerScore && figure.upperScore);
        std::vector<double> limitLines = VerticalLines(d, LimitStroke);
        std::sort(limitLines.begin(), limitLines.end());
        QCOMPARE(limitLines.size(), std::size_t{2});
        QVERIFY(std::abs(limitLines[0] - axis.X(*figure.lowerScore)) <= 1);
        QVERIFY(std::abs(limitLines[1] - axis.X(*figure.upperScore)) <= 1);
        QVERIFY(*figure.lowerScore < score + 1e-9 * std::abs(score) || percent > 50);

        // The shaded area's share of the area under the curve is the percentage below (the
        // curve's tails beyond the plotted range hold at most 0.1% of it each).
        const std::vector<const SvgShape*> areas = Shapes(d, QString(), AreaFill);
        QVERIFY(!areas.empty());
        const SvgShape* shaded = *std::max_element(areas.begin(), areas.end(), [](const SvgShape* a, const SvgShape* b) {
            return a->points.size() < b->points.size();
        });
        const std::vector<const SvgShape*> curves = Shapes(d, CurveStroke);
        const SvgShape* curve = *std::max_element(curves.begin(), curves.end(), [](const SvgShape* a, const SvgShape* b) {
            return a->points.size() < b->points.size();
        });
        QVERIFY(curve->points.size() > 100);
        const double share = PolygonArea(shaded->points) / AreaAbove(curve->points, AxisY);
        QVERIFY2(std::abs(share - percent / 100) < 0.002, qPrintable(QStringLiteral("share %1").arg(share)));

        // The percentage written on the area, and the limits in the legend.
        QVERIFY2(HasText(d, written), qPrintable(written));
        QVERIFY(HasText(d, QStringLiteral("95% limits: ")));
    }

    void sameCaseSameBytesAnotherScoreAnotherPicture()
    {
        const QByteArray once = FigureSvg(CaseFigure(100, 15, 20, 70));
        QCOMPARE(FigureSvg(CaseFigure(100, 15, 20, 70)), once);
        QCOMPARE(FigurePng(CaseFigure(100, 15, 20, 70)), FigurePng(CaseFigure(100, 15, 20, 70)));
        QVERIFY(FigureSvg(CaseFigure(100, 15, 20, 71)) != once);
        QVERIFY(FigurePng(CaseFigure(100, 15, 20, 71)) != FigurePng(CaseFigure(100, 15, 20, 70)));
    }

    void aSampleOfTwoHasNoLimits()
    {
        const DistributionFigure figure = CaseFigure(100, 15, 2, 70);
        QVERIFY(!figure.lowerScore && !figure.upperScore);
        const SvgDrawing d = ReadSvg(FigureSvg(figure));
        QVERIFY(VerticalLines(d, LimitStroke).empty());
        QCOMPARE(VerticalLines(d, ScoreStroke).size(), std::size_t{1});
    }

    // ---- the renderers read back ----

    void pngIsWideAndShowsTheScoreLine()
    {
        const DistributionFigure figure = CaseFigure(100, 15, 20, 70);
        QImage image;
        QVERIFY(image.loadFromData(FigurePng(figure), "PNG"));
        QCOMPARE(image.width(), DefaultFigurePixels);
        QVERIFY(image.width() >= 600);
        // At twice the canvas: the score's line, half-way up the plot, is vermillion.
        const double x = ReadXAxis(ReadSvg(FigureSvg(figure)), AxisY).X(70) * image.width() / plot::FigureWidth;
        const QColor c = image.pixelColor(static_cast<int>(std::lround(x)), image.height() / 2);
        QVERIFY2(std::abs(c.red() - 213) < 30 && std::abs(c.green() - 94) < 30 && c.blue() < 40,
                 qPrintable(c.name()));
        // A narrower request is honoured.
        QCOMPARE(FigureImage(figure, 640).width(), 640);
    }

    void pdfIsOnePageWithTheTextInIt()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("case.pdf"));
        QCOMPARE(WriteFigure(CaseFigure(100, 15, 20, 70), path.toStdString()), std::string());
        QByteArray info;
        QCOMPARE(Tool(QStringLiteral("pdfinfo"), {path}, &info), QString());
        QVERIFY2(info.contains("Pages:           1"), info.constData());
        QByteArray text;
        QCOMPARE(Tool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}, &text), QString());
        QVERIFY2(text.contains("3.29% below"), text.constData());
        QCOMPARE(Tool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("96"),
                                                   path, dir.filePath(QStringLiteral("page"))}),
                 QString());
        QImage page(dir.filePath(QStringLiteral("page-1.png")));
        QVERIFY(!page.isNull());
        QCOMPARE(page.size(), QSize(720, 480));  // 7.5 x 5 inches at 96 dots an inch
    }

    void writeFigureRefusesOtherNamesAndUnwritablePlaces()
    {
        QTemporaryDir dir;
        const DistributionFigure figure = CaseFigure(100, 15, 20, 70);
        QVERIFY(WriteFigure(figure, dir.filePath(QStringLiteral("f.txt")).toStdString()).find(".svg, .png or .pdf") !=
                std::string::npos);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("f.txt"))));
        QDir(dir.path()).mkdir(QStringLiteral("taken.svg"));  // a folder in the file's place
        QVERIFY(!WriteFigure(figure, dir.filePath(QStringLiteral("taken.svg")).toStdString()).empty());
        QCOMPARE(WriteFigure(figure, dir.filePath(QStringLiteral("UPPER.SVG")).toStdString()), std::string());
    }

    // ---- covariates, power, two tasks ----

    void covariateFigureMarksBothScores()
    {
        const AnalysisValues values = {100, 15, 30, 80, 50, 10, 40, 0.5};  // test, then one covariate
        const Analysis& covariates = CovariateAnalysis(1);
        const std::optional<FigureData> data = covariates.figure(values, covariates.compute(values, {}));
        QVERIFY(data && std::holds_alternative<DistributionFigure>(*data));
        const DistributionFigure& f = std::get<DistributionFigure>(*data);
        QVERIFY(f.predicted);
        // predicted = m_y + s_y r (x - m) / s = 100 + 15 * 0.5 * (40 - 50) / 10 = 92.5
        QVERIFY(std::abs(*f.predicted - 92.5) < 1e-12);
        const SvgDrawing d = ReadSvg(FigureSvg(f));
        const AxisMap axis = ReadXAxis(d, AxisY);
        const std::vector<double> predicted = VerticalLines(d, QStringLiteral("#009e73"));
        QCOMPARE(predicted.size(), std::size_t{1});
        QVERIFY(std::abs(predicted[0] - axis.X(92.5)) <= 1);
        QCOMPARE(VerticalLines(d, ScoreStroke).size(), std::size_t{1});
        QVERIFY(std::abs(VerticalLines(d, ScoreStroke)[0] - axis.X(80)) <= 1);
    }

    void powerCurveReachesTheTargetWhereTheSearchSays()
    {
        const auto outcome = ControlsForPower({0.05, -3, 0.8});
        const ControlsResult& c = std::get<ControlsResult>(outcome);
        QVERIFY(c.n_random_case);
        const PowerFigure f = PowerCurveFigure(0.05, -3, nullptr, &c);
        QVERIFY(f.points.front().n == 2 && f.points.back().n > *c.n_random_case);
        const SvgDrawing d = ReadSvg(FigureSvg(f));
        QVERIFY(d.wellFormed);
        // The blue curve crosses the target's line between the n before the one found and it.
        const AxisMap axis = ReadXAxis(d, AxisY);
        const std::vector<const SvgShape*> curves = Shapes(d, CurveStroke);
        const SvgShape* curve = *std::max_element(curves.begin(), curves.end(), [](const SvgShape* a, const SvgShape* b) {
            return a->points.size() < b->points.size();
        });
        // y of power p: the frame's bottom at power 0, its top (y = 50) at power 1.
        const double targetY = AxisY - 0.8 * (AxisY - 50);
        double crossing = qQNaN();
        for (qsizetype i = 0; i + 1 < curve->points.size(); ++i)
            if (curve->points[i].y() > targetY && curve->points[i + 1].y() <= targetY)
                crossing = curve->points[i + 1].x();
        QVERIFY(!std::isnan(crossing));
        QVERIFY2(std::abs(crossing - axis.X(*c.n_random_case)) <= 1,
                 qPrintable(QStringLiteral("%1 vs %2").arg(crossing).arg(axis.X(*c.n_random_case))));
        QVERIFY(HasText(d, QStringLiteral("n = %1").arg(*c.n_random_case)));
    }

    void twoTasksShowBothScoresAndTheDifference()
    {
        const TwoTaskFigure f = MakeTwoTaskFigure(-2, -0.2, -1.8, -2.9, -0.7, "Naming", "Reading");
        const SvgDrawing d = ReadSvg(FigureSvg(f));
        QVERIFY(d.wellFormed);
        // The upper panel's axis lies at y 270 (Figures.cpp: 50 + 220).
        const AxisMap z = ReadXAxis(d, 270);
        QVERIFY(z.ticks >= 4);
        const std::vector<double> xLine = VerticalLines(d, ScoreStroke);
        const std::vector<double> yLine = VerticalLines(d, CurveStroke);
        QCOMPARE(xLine.size(), std::size_t{1});
        QCOMPARE(yLine.size(), std::size_t{1});
        QVERIFY(std::abs(xLine[0] - z.X(-2)) <= 1);
        QVERIFY(std::abs(yLine[0] - z.X(-0.2)) <= 1);
        QVERIFY(HasText(d, QStringLiteral("Naming: z = ")));
        QVERIFY(HasText(d, QStringLiteral("95% interval ")));
        QVERIFY(FigureSvg(MakeTwoTaskFigure(-2, -0.3, -1.7, -2.8, -0.6)) != FigureSvg(f));
    }

    // ---- every analysis of the registry ----

    // Each description's worked example draws a figure, as SVG, PNG and PDF, the same bytes
    // twice; an analysis added to the registry is checked here without a line of its own.
    void everyAnalysisDrawsItsWorkedExample()
    {
        for (const Analysis* description : Analyses()) {
            const Analysis& instance =
                description->group != nullptr ? WithMembers(*description, description->group->windowCount) : *description;
            const std::vector<std::string> entries(description->example.begin(), description->example.end());
            const auto checked = CheckEntries(instance, entries);
            QVERIFY2(std::holds_alternative<AnalysisValues>(checked), description->name.data());
            const AnalysisValues& values = std::get<AnalysisValues>(checked);
            QVERIFY2(static_cast<bool>(description->figure), description->name.data());
            const AnalysisResult result = instance.compute(values, {});
            const std::optional<FigureData> figure = ResultFigure(instance, values, result);
            QVERIFY2(figure.has_value(), description->name.data());
            const QByteArray svg = FigureSvg(*figure);
            QVERIFY(ReadSvg(svg).wellFormed);
            QCOMPARE(FigureSvg(*ResultFigure(instance, values, instance.compute(values, {}))), svg);
            QVERIFY(FigureImage(*figure).width() >= 600);
            QVERIFY(FigurePdf(*figure).startsWith("%PDF"));
        }
    }

    // The power figure follows the test the analysis runs: a positive effect (an excess) is
    // drawn with the deficit's powers, and the two-tailed test with its own, which the
    // curve's point at the size asked about shows.
    void powerFigureFollowsTheChosenTest()
    {
        const Analysis& power = PowerAnalysis();
        const AnalysisValues values = {0.05, 2, 20, std::nullopt};
        AnalysisOptions twoSided;
        twoSided.choices.emplace_back("alternative", "two-sided");
        for (const bool both : {false, true}) {
            const AnalysisResult result = power.compute(values, both ? twoSided : AnalysisOptions{});
            const PowerFigure f = std::get<PowerFigure>(power.figure(values, result).value());
            const auto at20 = std::find_if(f.points.begin(), f.points.end(), [](const PowerPoint& p) { return p.n == 20; });
            QVERIFY(at20 != f.points.end());
            QCOMPARE(at20->randomCase, result.fields.at(0).value());
            QCOMPARE(at20->fixedScore, result.fields.at(1).value());
            QVERIFY(QString::fromStdString(f.title).contains(both ? "two-tailed" : "one-tailed"));
        }
    }

    // ---- the command line ----

    void commandLineFigureBesideAnUnchangedReport_data()
    {
        QTest::addColumn<QStringList>("caseArgs");
        QTest::newRow("single case") << QStringList{"--mean", "100", "--sd", "15", "--n", "20", "--score", "70"};
        QTest::newRow("single case, json")
            << QStringList{"--mean", "100", "--sd", "15", "--n", "20", "--score", "70", "--format", "json"};
        QTest::newRow("covariates") << QStringList{"--mean", "100", "--sd", "15", "--n", "30", "--score", "80",
                                                   "--covariate", "50,10,40,0.5"};
        QTest::newRow("power") << QStringList{"--power", "--effect", "-2", "--target-power", "0.8"};
        QTest::newRow("covariates by name, json")
            << QStringList{"covariates", "--mean", "100",         "--sd",     "15", "--n", "30", "--score",
                           "80",         "--covariate", "50,10,40,0.5", "--format", "json"};
        QTest::newRow("power by name, two-sided, json")
            << QStringList{"power", "--effect", "-2", "--n", "20", "--alternative", "two-sided", "--format", "json"};
    }
    void commandLineFigureBesideAnUnchangedReport()
    {
        QFETCH(QStringList, caseArgs);
        QTemporaryDir dir;
        const QProcessEnvironment env = ScriptEnvironment(dir.path(), QStringLiteral("C.UTF-8"));
        const Run plain = RunProgram(CASEBAND_PROGRAM, caseArgs, env, dir.path(), {}, 120000);
        QCOMPARE(plain.status, 0);
        std::map<QString, QByteArray> written;
        for (const QString& name : {QStringLiteral("f.svg"), QStringLiteral("f.png"), QStringLiteral("f.pdf")}) {
            const Run withFigure =
                RunProgram(CASEBAND_PROGRAM, caseArgs + QStringList{"--figure", name}, env, dir.path(), {}, 120000);
            QCOMPARE(withFigure.status, 0);
            QCOMPARE(withFigure.out, plain.out);  // the report is unchanged
            QCOMPARE(withFigure.err, QByteArray());
            QFile file(dir.filePath(name));
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(name));
            written[name] = file.readAll();
        }
        QVERIFY(ReadSvg(written["f.svg"]).wellFormed);
        QImage png;
        QVERIFY(png.loadFromData(written["f.png"], "PNG"));
        QVERIFY(png.width() >= 600);
        QByteArray info;
        QCOMPARE(Tool(QStringLiteral("pdfinfo"), {dir.filePath(QStringLiteral("f.pdf"))}, &info), QString());
        QVERIFY(info.contains("Pages:           1"));
        // Another run, the same bytes.
        QCOMPARE(RunProgram(CASEBAND_PROGRAM, caseArgs + QStringList{"--figure", "again.svg"}, env, dir.path(), {}, 120000)
                     .status,
                 0);
        QFile again(dir.filePath(QStringLiteral("again.svg")));
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), written["f.svg"]);
    }

    void commandLineRefusesFiguresItCannotWrite()
    {
        QTemporaryDir dir;
        const QProcessEnvironment env = ScriptEnvironment(dir.path(), QStringLiteral("C.UTF-8"));
        const QStringList one{"--mean", "100", "--sd", "15", "--n", "20", "--score", "70"};
        const Run badName = RunProgram(CASEBAND_PROGRAM, one + QStringList{"--figure", "f.jpg"}, env, dir.path(), {}, 60000);
        QCOMPARE(badName.status, 2);
        QVERIFY(badName.err.contains("figure: the name must end in .svg, .png or .pdf (got f.jpg)"));
        QVERIFY(badName.out.isEmpty());
        QDir(dir.path()).mkdir(QStringLiteral("taken.svg"));
        const Run taken = RunProgram(CASEBAND_PROGRAM, one + QStringList{"--figure", "taken.svg"}, env, dir.path(), {}, 60000);
        QCOMPARE(taken.status, 2);
        QVERIFY(taken.err.startsWith("caseband: figure: cannot write taken.svg"));
        const Run folderAlone =
            RunProgram(CASEBAND_PROGRAM, one + QStringList{"--figure-folder", "figs"}, env, dir.path(), {}, 60000);
        QCOMPARE(folderAlone.status, 2);
        QVERIFY(folderAlone.err.contains("--figure-folder needs --table"));
    }

    void tableFiguresOneFileARow()
    {
        QTemporaryDir dir;
        const QProcessEnvironment env = ScriptEnvironment(dir.path(), QStringLiteral("C.UTF-8"));
        const QByteArray table = "label,mean,sd,n,score\n"
                                 "first,100,15,20,70\n"
                                 ",100,15,20,80\n"
                                 "a/b c,100,15,20,90\n"
                                 "refused,100,-15,20,90\n"
                                 "first,100,15,20,75\n";
        const Run plain = RunProgram(CASEBAND_PROGRAM, {"--table", "-"}, env, dir.path(), table, 120000);
        for (const QString& format : {QStringLiteral("svg"), QStringLiteral("png")}) {
            const QString folder = dir.filePath(QStringLiteral("figs-") + format);
            const Run run = RunProgram(CASEBAND_PROGRAM,
                                       {"--table", "-", "--figure-folder", folder, "--figure-format", format}, env,
                                       dir.path(), table, 120000);
            QCOMPARE(run.status, 1);  // one row refused, as without figures
            QCOMPARE(run.out, plain.out);
            QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
            const QStringList expected = {"a_b_c." + format, "first-5." + format, "first." + format,
                                          "row-2." + format};
            QCOMPARE(files, expected);
        }
        QFile first(dir.filePath(QStringLiteral("figs-svg/first.svg")));
        QVERIFY(first.open(QIODevice::ReadOnly));
        QCOMPARE(first.readAll(), FigureSvg(CaseFigure(100, 15, 20, 70)));
    }

    // A table's figures are drawn on several threads, but named in input order and the
    // first failing row in input order is the one reported, however the threads finish.
    void tableFolderReportsTheFirstFailingRow()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("figs"));
        TableFigureFolder figures(folder.toStdString(), "svg");
        QCOMPARE(figures.Prepare(), std::string());
        for (const char* taken : {"r7.svg", "r3.svg"})  // folders where two rows' files go
            QVERIFY(QDir(folder).mkdir(QString::fromLatin1(taken)));
        const Analysis& single = SingleCaseAnalysis();
        for (std::size_t i = 0; i < 12; ++i) {
            std::string label = "r";
            label += std::to_string(i);
            const CaseRow row{label, {"100", i == 5 ? "-15" : "15", "20", std::to_string(60 + i)}};
            figures.Row(single, i, row, RunCaseRow(single, row));
        }
        figures.Finish();
        QCOMPARE(figures.Written(), std::size_t{9});  // 12 rows, one refused, two in the way
        QVERIFY2(figures.Error().starts_with("row 4: cannot write "), figures.Error().c_str());
        QVERIFY(!QFile::exists(QDir(folder).filePath(QStringLiteral("r5.svg"))));
        QFile written(QDir(folder).filePath(QStringLiteral("r0.svg")));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), FigureSvg(CaseFigure(100, 15, 20, 60)));
    }

    // Every analysis's table draws its rows' figures: power (a row without a figure's file
    // where it is refused) and covariates (a table of one covariate, as JSON), the output
    // unchanged; a PDF row reads back as one page.
    void tableFiguresOfEveryAnalysis_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("power") << QStringList{"power", "--format", "csv"}
                               << QByteArray("label,alpha,effect,n,target_power\n"
                                             "deficit,0.05,-2,20,0.8\n"
                                             "excess,0.05,3,,0.9\n"
                                             "refused,0.05,-2,,\n")
                               << QStringList{"deficit.pdf", "excess.pdf"};
        QTest::newRow("covariates")
            << QStringList{"covariates", "--format", "json"}
            << QByteArray("mean,sd,n,score,covariate_1_mean,covariate_1_sd,covariate_1_value,covariate_1_r\n"
                          "100,15,30,80,50,10,40,0.5\n"
                          "100,15,30,95,50,10,60,0.5\n")
            << QStringList{"row-1.pdf", "row-2.pdf"};
    }
    void tableFiguresOfEveryAnalysis()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, table);
        QFETCH(QStringList, files);
        QTemporaryDir dir;
        const QProcessEnvironment env = ScriptEnvironment(dir.path(), QStringLiteral("C.UTF-8"));
        const QStringList tableArgs = args + QStringList{"--table", "-"};
        const Run plain = RunProgram(CASEBAND_PROGRAM, tableArgs, env, dir.path(), table, 120000);
        const QString folder = dir.filePath(QStringLiteral("figs"));
        const Run run = RunProgram(CASEBAND_PROGRAM,
                                   tableArgs + QStringList{"--figure-folder", folder, "--figure-format", "pdf"}, env,
                                   dir.path(), table, 120000);
        QCOMPARE(run.status, plain.status);
        QCOMPARE(run.out, plain.out);
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), files);
        QByteArray info;
        QCOMPARE(Tool(QStringLiteral("pdfinfo"), {QDir(folder).filePath(files.first())}, &info), QString());
        QVERIFY(info.contains("Pages:           1"));
    }
};

QTEST_MAIN(FigureTest)
#include "FigureTest.moc"
