/*
 * Draws the figures of the analyses with QPainter on a canvas of fixed size and encodes them as
 * SVG, PNG or PDF. DrawFigure fits the canvas into a target rectangle and hands the figure to the
 * drawing function for its type. That function builds axes, combines them with a rectangle into a
 * Frame that maps data values to canvas points, and paints in layers, later ones over earlier
 * ones. FigureSvg, FigureImage and FigurePdf differ only in the device they give DrawFigure, and
 * WriteFigure picks the format from the file's suffix. FigureApplication sets up the Qt
 * application that drawing text needs, so a program without one calls it before any figure is
 * drawn.
 */
#include "figures/Figures.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>
#include <type_traits>

#include "figures/Plot.h"

using namespace plot;

namespace {

// The data rectangle of a one-panel figure on the canvas: room for the title above, the
// numbers and labels of the axes at the left and below.
const QRectF PlotArea(80, 50, FigureWidth - 80 - 22, FigureHeight - 50 - 78);
// Headroom above a distribution's peak, for the legend and the labels.
constexpr double PeakHeadroom = 1.5;

QString Text(const std::string& s) { return QString::fromStdString(s); }

// A number as the figures write it: up to `digits` significant digits, "." and the minus sign.
QString Number(double x, int digits = 4)
{
    // Format 'g' turns to an exponent when the number has more whole digits than `digits`: 123456
    // with 4 digits gives 1.235e+05. Only a leading hyphen becomes the minus sign; one inside an
    // exponent stays as it is.
    QString text = QString::number(x, 'g', digits);
    if (text.startsWith(QLatin1Char('-')))
        text.replace(0, 1, QChar(0x2212));
    return text;
}

QString Fixed2(double x)
{
    QString text = QString::number(x, 'f', 2);
    if (text.startsWith(QLatin1Char('-')))
        text.replace(0, 1, QChar(0x2212));
    return text;
}

QString Percent(double p) { return Text(FigurePercentText(p)); }

QPen Line(const QColor& colour, double width, Qt::PenStyle style = Qt::SolidLine)
{
    // Flat caps end a stroke exactly at its end points; square or round ones would lengthen it by
    // half the pen's width at each end.
    QPen pen(colour, width, style);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

QColor Faded(const QColor& colour, int alpha)
{
    QColor c = colour;
    c.setAlpha(alpha);
    return c;
}

// WidenToTicks may move both ends, so it runs before they are stored and before the ticks are
// chosen from them. With `widen` false the axis keeps exactly the ends it was given.
Axis MakeAxis(double low, double high, int wanted, const QString& label, bool widen = true)
{
    Axis axis;
    if (widen)
        WidenToTicks(low, high, wanted);
    axis.low = low;
    axis.high = high;
    axis.ticks = NiceTicks(low, high, wanted);
    axis.label = label;
    return axis;
}

// ---- a distribution over the score axis ----

void DrawDistribution(QPainter& painter, const DistributionFigure& f)
{
    Title(painter, Text(f.title));
    // With fewer than two points there is no curve, and the figure is its title alone. The axis
    // below runs from the first point to the last, so the points must come in ascending order of
    // x.
    if (f.curve.size() < 2)
        return;
    std::vector<QPointF> curve;
    double peak = 0;
    for (const CurvePoint& p : f.curve) {
        curve.emplace_back(p.x, p.y);
        peak = std::max(peak, p.y);
    }
    Axis x = MakeAxis(f.curve.front().x, f.curve.back().x, 8, Text(f.axisLabel));
    Axis y = MakeAxis(0, peak * PeakHeadroom, 5, QStringLiteral("Density"), false);
    y.ticks = NiceTicks(0, peak * PeakHeadroom, 5);
    const Frame frame(PlotArea, x, y);
    DrawGrid(painter, frame);

    // The limits: the scores at their percentiles, a band between them (to the axis's end
    // on the side a one-sided interval leaves open) and a bar above the axis.
    std::optional<double> bandLow = f.lowerScore, bandHigh = f.upperScore;
    // Only the side that the interval's kind leaves open is filled in: a lower limit at 60 on an
    // axis ending at 140 gives a band from 60 to 140. If a limit is missing for another reason,
    // the band stays incomplete, and then the band, its bar, the limit lines and their legend
    // entry are all left out.
    if (bandLow && !bandHigh && f.interval == IntervalKind::Lower)
        bandHigh = x.high;
    if (bandHigh && !bandLow && f.interval == IntervalKind::Upper)
        bandLow = x.low;
    const QColor bandColour = palette::Orange;
    if (bandLow && bandHigh)
        Band(painter, frame, *bandLow, *bandHigh, Faded(bandColour, 56));

    // The area below the score, and the curve.
    const QColor areaColour = Faded(palette::SkyBlue, 150);
    // The area goes over the band and the curve over both, so the curve's line stays unbroken
    // where they overlap.
    FillUnderCurve(painter, frame, curve, x.low, f.score, areaColour);
    DrawCurve(painter, frame, curve, Line(palette::Blue, 2.2));

    if (bandLow && bandHigh) {
        const QPen limitPen = Line(palette::Orange.darker(130), 1.4, Qt::DashLine);
        // This loops over the figure's own limits, not over the ends of the band, so the axis end
        // that closes a one-sided band gets no limit line.
        for (const std::optional<double>& s : {f.lowerScore, f.upperScore})
            if (s)
                MarkVertical(painter, frame, *s, limitPen);
        IntervalBar(painter, frame, *bandLow, *bandHigh, PlotArea.bottom() - 14, Line(palette::Orange.darker(130), 2.4));
    }
    if (f.predicted)
        MarkVertical(painter, frame, *f.predicted, Line(palette::BluishGreen, 2.2, Qt::DashDotLine));
    MarkVertical(painter, frame, f.score, Line(palette::Vermillion, 2.6));

    // The percentage on the shaded area: left of the score's line, inside the area where
    // there is room, else right of the line.
    const QString percentText = Percent(f.percentBelow) + QStringLiteral(" below");
    const QFont labelFont = FigureFont(15, true);
    const double width = QFontMetricsF(labelFont).horizontalAdvance(percentText);
    const double scoreX = frame.X(f.score);
    const double leftEnd = std::max(PlotArea.left(), frame.X(f.location - 2.2 * f.scale));
    double labelX = std::clamp((leftEnd + scoreX) / 2, PlotArea.left() + width / 2 + 6, scoreX - width / 2 - 8);
    if (scoreX - PlotArea.left() < width + 16)
        labelX = scoreX + width / 2 + 10;
    const double labelY = PlotArea.bottom() - 0.22 * PlotArea.height() - 10;
    Label(painter, QPointF(labelX, labelY), percentText, labelFont, palette::Black);
    // The clamp keeps the centre of this label at least 50 units inside the plot, so a score near
    // either end of the axis does not push its text over the edge. The score's line itself is not
    // moved.
    Label(painter, QPointF(std::clamp(scoreX, PlotArea.left() + 50, PlotArea.right() - 50), PlotArea.top() + 10),
          QStringLiteral("Score ") + Number(f.score, 6), FigureFont(13, true), palette::Vermillion.darker(115));

    std::vector<LegendEntry> legend;
    legend.push_back({QStringLiteral("Controls' scores (from the sample)"), Line(palette::Blue, 2.2)});
    legend.push_back({Text(f.scoreLabel) + QStringLiteral(": ") + Number(f.score, 6), Line(palette::Vermillion, 2.6)});
    if (f.predicted)
        legend.push_back({Text(f.predictedLabel) + QStringLiteral(": ") + Number(*f.predicted, 5),
                          Line(palette::BluishGreen, 2.2, Qt::DashDotLine)});
    legend.push_back({QStringLiteral("Below the score: ") + Percent(f.percentBelow), Qt::NoPen, areaColour});
    // This is the same condition as for drawing the band, so the legend names limits exactly when
    // they are shown. The text gives the percentages first and then, in brackets, the scores they
    // correspond to.
    if (bandLow && bandHigh) {
        const QString level = Number(f.levelPercent, 4) + QStringLiteral("% ");
        QString text;
        if (f.lowerPercent && f.upperPercent)
            text = level + QStringLiteral("limits: ") + Percent(*f.lowerPercent) + QStringLiteral(" to ") +
                   Percent(*f.upperPercent);
        else if (f.lowerPercent)
            text = level + QStringLiteral("lower limit: ") + Percent(*f.lowerPercent);
        else
            text = level + QStringLiteral("upper limit: ") + Percent(*f.upperPercent);
        if (f.lowerScore && f.upperScore)
            text += QStringLiteral(" (scores ") + Number(*f.lowerScore, 4) + QStringLiteral(" to ") +
                    Number(*f.upperScore, 4) + QStringLiteral(")");
        else if (const std::optional<double> one = f.lowerScore ? f.lowerScore : f.upperScore)
            text += QStringLiteral(" (score ") + Number(*one, 4) + QStringLiteral(")");
        legend.push_back({text, Line(palette::Orange.darker(130), 2.4), Faded(bandColour, 56)});
    }
    // The legend in the upper corner away from the score.
    const bool right = f.score < f.location;
    // The legend is measured before it is placed, because in the right corner its left edge
    // depends on its width. A score of 70 with a centre of 100 puts it at the right.
    const double legendWidth = LegendSize(legend).width();
    Legend(painter, QPointF(right ? PlotArea.right() - legendWidth - 4 : PlotArea.left() + 8, PlotArea.top() + 26),
           legend);
    // The axes come last so that the translucent fills and the curve do not cover their lines.
    DrawAxes(painter, frame);
}

// ---- power against the number of controls ----

void DrawPower(QPainter& painter, const PowerFigure& f)
{
    Title(painter, Text(f.title));
    // The last point's n sets the end of the axis, so the points must be in ascending order of n.
    // Without points only the title is drawn.
    if (f.points.empty())
        return;
    Axis x = MakeAxis(0, f.points.back().n, 8, QStringLiteral("Number of controls (n)"));
    // Power is a probability, so this axis stays at exactly 0 to 1 and figures of different
    // analyses can be compared by eye.
    Axis y = MakeAxis(0, 1, 5, QStringLiteral("Power"), false);
    const Frame frame(PlotArea, x, y);
    DrawGrid(painter, frame);
    std::vector<QPointF> random, fixed;
    for (const PowerPoint& p : f.points) {
        random.emplace_back(p.n, p.randomCase);
        fixed.emplace_back(p.n, p.fixedScore);
    }
    const QPen randomPen = Line(palette::Blue, 2.4);
    const QPen fixedPen = Line(palette::Vermillion, 2.4, Qt::DashLine);
    const QPen targetPen = Line(palette::Black, 1.5, Qt::DotLine);
    const QPen ceilingPen = Line(palette::Grey, 1.4, Qt::DashDotLine);
    if (f.ceiling)
        MarkHorizontal(painter, frame, *f.ceiling, ceilingPen);
    if (f.target)
        MarkHorizontal(painter, frame, *f.target, targetPen);
    // The dashed curve is drawn first; where the two nearly coincide, the solid one lies on top.
    DrawCurve(painter, frame, fixed, fixedPen);
    DrawCurve(painter, frame, random, randomPen);

    // Looks up a marked n among the figure's points, without interpolating. Each n that is marked
    // must therefore be one of the points: for any other the result is 0 and its circle would sit
    // on the bottom axis.
    const auto powerAt = [&f](int32_t n, bool randomCase) {
        for (const PowerPoint& p : f.points)
            if (p.n == n)
                return randomCase ? p.randomCase : p.fixedScore;
        return 0.0;
    };
    const QFont markFont = FigureFont(13, true);
    // Marks a sample size with a hollow circle on its curve and a label near the bottom axis.
    // `labelOffset` raises the label: the two calls below pass 0 and 20, so the labels stay on
    // separate rows even when both sample sizes are close together or equal.
    const auto markN = [&](int32_t n, bool randomCase, const QColor& colour, double labelOffset) {
        const double power = powerAt(n, randomCase);
        MarkVertical(painter, frame, n, Line(colour, 1.3, Qt::DotLine), power);
        painter.save();
        painter.setPen(Line(colour, 2));
        painter.setBrush(Qt::white);
        painter.drawEllipse(frame.At(n, power), 5, 5);
        painter.restore();
        Label(painter, QPointF(frame.X(n) + 4, PlotArea.bottom() - 14 - labelOffset), QStringLiteral("n = %1").arg(n),
              markFont, colour.darker(115));
    };
    if (f.nRandomCase)
        markN(*f.nRandomCase, true, palette::Blue, 0);
    if (f.nFixedScore)
        markN(*f.nFixedScore, false, palette::Vermillion, 20);
    if (f.nGiven) {
        // The sample size asked about: both powers there, filled.
        MarkVertical(painter, frame, *f.nGiven, Line(palette::Grey, 1.3, Qt::DotLine));
        painter.save();
        for (const auto& [power, colour] : {std::pair{powerAt(*f.nGiven, true), palette::Blue},
                                            std::pair{powerAt(*f.nGiven, false), palette::Vermillion}}) {
            painter.setPen(Line(colour, 1.5));
            painter.setBrush(colour);
            painter.drawEllipse(frame.At(*f.nGiven, power), 4.5, 4.5);
        }
        painter.restore();
        Label(painter, QPointF(frame.X(*f.nGiven) + 4, PlotArea.top() + 10), QStringLiteral("n = %1").arg(*f.nGiven),
              markFont, palette::Grey.darker(120));
    }

    std::vector<LegendEntry> legend;
    legend.push_back({QStringLiteral("Individual drawn from the population"), randomPen});
    legend.push_back({QStringLiteral("Individual's true score fixed"), fixedPen});
    if (f.target)
        legend.push_back({QStringLiteral("Target power ") + Number(*f.target, 3), targetPen});
    if (f.ceiling)
        legend.push_back({QStringLiteral("Ceiling as n grows ") + Fixed2(*f.ceiling), ceilingPen});
    // The legend in the corner the curves cross least.
    const QSizeF legendSize = LegendSize(legend);
    // The order matters, since a tie goes to the earlier corner: the lower right is preferred. The
    // boxes stop 40 units above the bottom axis and start 28 below the top, past the places where
    // the n labels are put.
    const QPointF corners[4] = {
        {PlotArea.right() - legendSize.width() - 4, PlotArea.bottom() - legendSize.height() - 40},
        {PlotArea.right() - legendSize.width() - 4, PlotArea.top() + 28},
        {PlotArea.left() + 8, PlotArea.top() + 28},
        {PlotArea.left() + 8, PlotArea.bottom() - legendSize.height() - 40},
    };
    QPointF best = corners[0];
    int fewest = -1;
    for (const QPointF& corner : corners) {
        const QRectF box(corner, legendSize);
        int crossing = 0;
        for (const std::vector<QPointF>* curve : {&random, &fixed})
            for (std::size_t i = 0; i + 1 < curve->size(); ++i)
                for (int k = 0; k < 8; ++k) {
                    // Each segment is tested at eight points, from its start to 7/8 of its length;
                    // its end is the next segment's start, so a shared point counts once. With 40
                    // points a curve has 39 segments and 312 tests. The test is made in canvas
                    // units, because the legend's size is in those.
                    const QPointF a = frame.At((*curve)[i].x(), (*curve)[i].y());
                    const QPointF b = frame.At((*curve)[i + 1].x(), (*curve)[i + 1].y());
                    crossing += box.contains(a + (b - a) * (k / 8.0)) ? 1 : 0;
                }
        // The strict comparison keeps the earlier corner on a tie, and the starting value of -1
        // lets the first corner in whatever its count.
        if (fewest < 0 || crossing < fewest) {
            fewest = crossing;
            best = corner;
        }
    }
    Legend(painter, best, legend);
    DrawAxes(painter, frame);
}

// ---- two tasks ----

void DrawTwoTasks(QPainter& painter, const TwoTaskFigure& f)
{
    Title(painter, Text(f.title));
    // Upper panel: the controls' standard normal and the two z scores.
    const QRectF upper(80, 50, FigureWidth - 80 - 22, 220);
    // The axis covers at least -4 to 4 and leaves 0.6 beyond a more extreme score: a z of -5.2
    // moves the low end to -5.8, before the widening to ticks.
    double low = std::min({-4.0, f.zX - 0.6, f.zY - 0.6});
    double high = std::max({4.0, f.zX + 0.6, f.zY + 0.6});
    Axis zAxis = MakeAxis(low, high, 8, QStringLiteral("z score against the controls (mean 0, SD 1)"));
    // The standard normal density at 0, about 0.399. With the factor 1.35 the axis reaches about
    // 0.54, which leaves room above the curve for the labels and the legend.
    const double peak = 1 / std::sqrt(2 * 3.14159265358979323846);
    Axis yAxis = MakeAxis(0, peak * 1.35, 4, QString(), false);
    const Frame top(upper, zAxis, yAxis);
    std::vector<QPointF> normal;
    constexpr int Samples = 361;
    for (int i = 0; i < Samples; ++i) {
        // Dividing by Samples - 1 puts the first and last points exactly on the ends of the axis.
        // The ends are read from zAxis, after its widening, so the curve spans the whole panel.
        const double z = zAxis.low + (zAxis.high - zAxis.low) * i / (Samples - 1);
        normal.emplace_back(z, peak * std::exp(-z * z / 2));
    }
    FillUnderCurve(painter, top, normal, zAxis.low, zAxis.high, palette::LightGrey);
    DrawCurve(painter, top, normal, Line(palette::Grey, 1.8));
    const QPen xPen = Line(palette::Vermillion, 2.8);
    const QPen yPen = Line(palette::Blue, 2.8, Qt::DashLine);
    MarkVertical(painter, top, f.zX, xPen);
    MarkVertical(painter, top, f.zY, yPen);
    const QFont markFont = FigureFont(13, true);
    // The two labels sit on separate rows, 10 and 30 units down, so they stay readable when the z
    // scores are close; the legend starts below them at 46.
    Label(painter, QPointF(top.X(f.zX), upper.top() + 10), Text(f.labelX), markFont, palette::Vermillion.darker(115));
    Label(painter, QPointF(top.X(f.zY), upper.top() + 30), Text(f.labelY), markFont, palette::Blue.darker(110));
    std::vector<LegendEntry> legend = {
        {QStringLiteral("Controls (standard normal)"), Line(palette::Grey, 1.8), palette::LightGrey},
        {Text(f.labelX) + QStringLiteral(": z = ") + Fixed2(f.zX), xPen},
        {Text(f.labelY) + QStringLiteral(": z = ") + Fixed2(f.zY), yPen},
    };
    // The legend goes to the side away from the mean of the two scores: -2.5 and 0.5 average -1,
    // so it goes to the right.
    const bool right = (f.zX + f.zY) / 2 < 0;
    Legend(painter, QPointF(right ? upper.right() - LegendSize(legend).width() - 4 : upper.left() + 8, upper.top() + 46),
           legend);
    DrawAxes(painter, top, false);

    // Lower panel: the difference and its interval on its own axis, with zero marked.
    const QRectF lower(80, 372, FigureWidth - 80 - 22, 36);
    // The range starts from zero and the difference, so both are always on the axis, and then
    // grows to take in whichever limits and critical values are present.
    double dLow = std::min(0.0, f.difference), dHigh = std::max(0.0, f.difference);
    for (const std::optional<double>& v : {f.differenceLower, f.differenceUpper})
        if (v) {
            dLow = std::min(dLow, *v);
            dHigh = std::max(dHigh, *v);
        }
    if (f.criticalDifference) {
        dLow = std::min(dLow, -std::abs(*f.criticalDifference));
        dHigh = std::max(dHigh, std::abs(*f.criticalDifference));
    }
    // The margin is 15% of the range but at least 0.5: a range of 6 gets 0.9 on each side, a range
    // of 2 gets 0.5. The minimum also gives the axis a length when the difference is 0 and nothing
    // else widens it.
    const double margin = std::max(0.5, 0.15 * (dHigh - dLow));
    Axis dAxis = MakeAxis(dLow - margin, dHigh + margin, 8, Text(f.differenceLabel));
    // This panel has no vertical scale, so its second axis is a plain 0 to 1 without ticks or
    // label. The bar and the dot are placed by `barY`, directly in canvas units.
    const Frame bottom(lower, dAxis, Axis{0, 1, {}, QString()});
    MarkVertical(painter, bottom, 0, Line(palette::Grey, 1.4, Qt::DotLine));
    if (f.criticalDifference)
        for (const double c : {-std::abs(*f.criticalDifference), std::abs(*f.criticalDifference)})
            MarkVertical(painter, bottom, c, Line(palette::ReddishPurple, 1.2, Qt::DashDotLine));
    const double barY = lower.center().y() + 4;
    QString text = QStringLiteral("Difference ") + Fixed2(f.difference);
    // The bar and its wording need both limits; one alone has only stretched the axis above.
    if (f.differenceLower && f.differenceUpper) {
        IntervalBar(painter, bottom, *f.differenceLower, *f.differenceUpper, barY, Line(palette::Orange.darker(130), 2.6));
        text += QStringLiteral(" (") + Number(f.levelPercent, 4) + QStringLiteral("% interval ") +
                Fixed2(*f.differenceLower) + QStringLiteral(" to ") + Fixed2(*f.differenceUpper) + QStringLiteral(")");
    }
    painter.save();
    painter.setPen(Line(palette::Black, 1.5));
    painter.setBrush(palette::Black);
    painter.drawEllipse(QPointF(bottom.X(f.difference), barY), 5.5, 5.5);
    painter.restore();
    Label(painter, QPointF(FigureWidth / 2, lower.top() - 24), text, FigureFont(14, true), palette::Black, false);
    DrawAxes(painter, bottom, false);
}

QString FigureTitle(const FigureData& figure)
{
    return std::visit([](const auto& f) { return Text(f.title); }, figure);
}

}  // namespace

void DrawFigure(QPainter& painter, const FigureData& figure, const QRectF& target)
{
    // The smaller ratio keeps the whole canvas visible and its proportions unchanged; the spare
    // room is split evenly. The canvas is 720 by 480 units, so a target of 1440 by 1200 gives a
    // scale of 2, a drawing 960 high and 120 left free above and below.
    const double scale = std::min(target.width() / FigureWidth, target.height() / FigureHeight);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // The shift is in the target's units, so it has to come before the scaling. After both, the
    // drawing functions work in canvas units whatever the device.
    painter.translate(target.left() + (target.width() - FigureWidth * scale) / 2,
                      target.top() + (target.height() - FigureHeight * scale) / 2);
    painter.scale(scale, scale);
    painter.setClipRect(QRectF(0, 0, FigureWidth, FigureHeight));
    painter.fillRect(QRectF(0, 0, FigureWidth, FigureHeight), Qt::white);
    std::visit(
        [&painter](const auto& f) {
            using Kind = std::decay_t<decltype(f)>;
            // The final branch takes every remaining type as a two-task figure, so a new kind in
            // FigureData needs a branch of its own here.
            if constexpr (std::is_same_v<Kind, DistributionFigure>)
                DrawDistribution(painter, f);
            else if constexpr (std::is_same_v<Kind, PowerFigure>)
                DrawPower(painter, f);
            else
                DrawTwoTasks(painter, f);
        },
        figure);
    painter.restore();
}

QByteArray FigureSvg(const FigureData& figure)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(QSize(static_cast<int>(FigureWidth), static_cast<int>(FigureHeight)));
    generator.setViewBox(QRectF(0, 0, FigureWidth, FigureHeight));
    // At 96 dots an inch the 720 units are 7.5 inches wide, the same size as the PDF's page.
    generator.setResolution(96);
    generator.setTitle(FigureTitle(figure));
    generator.setDescription(QStringLiteral("Drawn by caseband"));
    {
        // The painter has its own scope because QSvgGenerator writes the document out when
        // painting ends; `bytes` must not be returned before that.
        QPainter painter(&generator);
        DrawFigure(painter, figure, QRectF(0, 0, FigureWidth, FigureHeight));
    }
    return bytes;
}

QImage FigureImage(const FigureData& figure, int widthPixels)
{
    // The height follows from the canvas's proportions: 1440 pixels across give 960 down.
    const int height = static_cast<int>(std::lround(widthPixels * FigureHeight / FigureWidth));
    QImage image(widthPixels, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    // 2 pixels a canvas unit at 192 dots an inch: the canvas prints at its size on screen.
    const int dotsPerMeter = static_cast<int>(std::lround(widthPixels / FigureWidth * 96 / 0.0254));
    // For 1440 pixels across, 1440 / 720 * 96 is 192 dots an inch, and divided by 0.0254 metres an
    // inch that is 7559 dots a metre.
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    QPainter painter(&image);
    DrawFigure(painter, figure, QRectF(0, 0, widthPixels, height));
    return image;
}

QByteArray FigurePng(const FigureData& figure, int widthPixels)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // An empty array stands for a failed encoding, here as in FigurePdf; WriteFigure turns it into
    // an error text.
    if (!FigureImage(figure, widthPixels).save(&buffer, "PNG"))
        return {};
    return bytes;
}

QByteArray FigurePdf(const FigureData& figure)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("caseband"));
        writer.setTitle(FigureTitle(figure));
        writer.setResolution(300);
        // The canvas at 0.75 points a unit: 7.5 x 5 inches.
        writer.setPageSize(QPageSize(QSizeF(FigureWidth * 0.75, FigureHeight * 0.75), QPageSize::Point,
                                     QStringLiteral("Figure"), QPageSize::ExactMatch));
        // Without margins the writer's width covers the whole page: 7.5 inches at 300 dots are
        // 2250, so DrawFigure fills the page at a scale of 3.125. The page size, the margins and
        // the resolution are set before the painter begins.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter;
        if (!painter.begin(&writer))
            return {};
        DrawFigure(painter, figure, QRectF(0, 0, writer.width(), writer.height()));
        // Ending the painter and then leaving the writer's scope completes the document before
        // `bytes` is returned.
        painter.end();
    }
    return bytes;
}

bool IsFigurePath(const std::string& path)
{
    // Only the part after the last dot counts, in any case: "a.b.SVG" is accepted. The suffixes
    // here must match the ones WriteFigure handles.
    const QString suffix = QFileInfo(QString::fromStdString(path)).suffix().toLower();
    return suffix == QLatin1String("svg") || suffix == QLatin1String("png") || suffix == QLatin1String("pdf");
}

std::string WriteFigure(const FigureData& figure, const std::string& path)
{
    const QString name = QString::fromStdString(path);
    const QString suffix = QFileInfo(name).suffix().toLower();
    QByteArray bytes;
    if (suffix == QLatin1String("svg"))
        bytes = FigureSvg(figure);
    else if (suffix == QLatin1String("png"))
        bytes = FigurePng(figure);
    else if (suffix == QLatin1String("pdf"))
        bytes = FigurePdf(figure);
    else
        return "cannot write " + path + ": the figure's name must end in .svg, .png or .pdf";
    // The figure is drawn in memory first, so a failure up to this point leaves a file already at
    // `path` untouched.
    if (bytes.isEmpty())
        return "cannot draw the figure " + path;
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // or short write does not leave half a figure under the final name.
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return "cannot write " + path + ": " + file.errorString().toStdString();
    return {};
}

namespace {

// The handler that was in place before QuietHandler, which passes it all other messages.
// FigureApplication sets it and must run only once: a second call would store QuietHandler here,
// and it would then call itself without end.
QtMessageHandler previousHandler = nullptr;

// The platform's notes on a missing runtime folder say nothing about the figure: dropped.
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("QStandardPaths:")))
        return;
    if (previousHandler != nullptr)
        previousHandler(type, context, message);
}

}  // namespace

std::unique_ptr<QCoreApplication> FigureApplication(int& argc, char** argv)
{
    // Installed before the application is created, so that messages from its start-up are filtered
    // too.
    previousHandler = qInstallMessageHandler(QuietHandler);
    // No display is asked for: the offscreen platform draws text with the system's fonts.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt reads the platform's name while this object is constructed, so the variable has to be set
    // before it. Qt keeps referring to `argc` and `argv`, which must outlive the application.
    auto application = std::make_unique<QGuiApplication>(argc, argv);
    // The figures' font is looked up (or added from its files) here, on the application's
    // thread: a table's figures are drawn on the thread that writes its rows.
    static_cast<void>(FigureFont(12));
    return application;
}
