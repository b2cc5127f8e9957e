/*
 * Turns data values into QPainter drawing calls on a fixed canvas of 720 by 480 units. A caller
 * first works out ranges and ticks (WidenToTicks, NiceTicks) and puts them into a Frame, which has
 * no setters; the drawing functions then read ranges, ticks and labels from it and map data
 * through X and Y. Each drawing function restores the painter state it changes, so calls do not
 * affect one another except by painting over what is already there. Fills, bands and the grid
 * therefore belong before the curves and labels that must stay visible.
 */
#include "figures/Plot.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace plot {

namespace {

// Sizes in canvas units. Ticks, numbers and axis labels are drawn outside the frame's area, so the
// area must leave margins for them.
constexpr double TickLength = 6;
constexpr double NumberPixels = 13;
constexpr double AxisLabelPixels = 14;
constexpr double TitlePixels = 17;
constexpr double LegendPixels = 12.5;
constexpr double LabelPadding = 3;

// The tick step for about `wanted` ticks over a span: 1, 2 or 5 times a power of ten.
double TickStep(double span, int wanted)
{
    // Written as a negation so that NaN also lands here, along with zero and negative spans; log10
    // below then gets a positive, finite number.
    if (!(span > 0) || !std::isfinite(span))
        return 1;
    const double raw = span / std::max(1, wanted);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    const double fraction = raw / power;
    // The fraction lies between 1 and 10, and the limits pick the nearby round value. A span of 10
    // with 6 wanted gives raw 1.67, power 1 and step 2; a fraction of 7.5 or more moves up to the
    // next power of ten.
    const double nice = fraction < 1.5 ? 1 : fraction < 3.5 ? 2 : fraction < 7.5 ? 5 : 10;
    return nice * power;
}

}  // namespace

// The font lookup runs once, on the first call, and its outcome holds for the whole process, so
// the QGuiApplication must exist by then.
QFont FigureFont(double pixels, bool bold)
{
    // Liberation Sans from fonts-liberation: through fontconfig, or from its files when
    // fontconfig does not list it (a substitute would change the figure).
    static const bool known = [] {
        if (QFontDatabase::hasFamily(QStringLiteral("Liberation Sans")))
            return true;
        bool added = false;
        // The load call stands to the left of `|| added`, so the bold file is loaded even after
        // the regular one succeeded; the other order would skip it.
        for (const char* file : {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf"})
            added = QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/liberation/") +
                                                      QLatin1String(file)) >= 0 ||
                    added;
        return added;
    }();
    static_cast<void>(known);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    // Qt takes whole pixel sizes above zero here, hence the rounding and the floor of 1. A request
    // for 12.5 becomes 13.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

std::vector<double> NiceTicks(double low, double high, int wanted)
{
    std::vector<double> ticks;
    const double step = TickStep(high - low, wanted);
    // A billionth of a step absorbs rounding error, so an end that falls on a tick is kept: 3 *
    // 0.1 comes out slightly above 0.3 and would otherwise be dropped.
    const double tolerance = step * 1e-9;
    // Counting in whole steps and multiplying keeps errors from adding up, as repeated adding of
    // `step` would. When `high` is below `low` the result is empty.
    for (double k = std::ceil((low - tolerance) / step); k * step <= high + tolerance; k += 1) {
        const double t = k * step;
        // Also clears the negative zero that ceil returns when `low` is less than one step below
        // zero.
        ticks.push_back(std::abs(t) < tolerance ? 0.0 : t);
        // Ends the loop at 101 ticks, even where `k` is so large that adding 1 no longer changes
        // it.
        if (ticks.size() > 100)
            break;
    }
    return ticks;
}

void WidenToTicks(double& low, double& high, int wanted)
{
    // Taken once, before either end moves, so both ends use the same step. The range 0.3 to 9.2
    // gives step 1 and becomes 0 to 10; the 1e-9 below keeps an end already on a tick from being
    // pushed out by another step.
    const double step = TickStep(high - low, wanted);
    low = std::floor(low / step + 1e-9) * step;
    high = std::ceil(high / step - 1e-9) * step;
}

QString TickText(double value, double step)
{
    int decimals = 0;
    // Finds the fewest decimals that write the step itself exactly enough. A step of 0.05 fails at
    // 0 and 1 decimals and stops at 2, so a tick at 0.1 reads 0.10 and all numbers on the axis
    // line up.
    while (decimals < 10 && std::abs(step * std::pow(10.0, decimals) - std::round(step * std::pow(10.0, decimals))) >
                                1e-6 * std::pow(10.0, decimals))
        ++decimals;
    QString text = QString::number(value, 'f', decimals);
    if (text.startsWith(QLatin1Char('-')))
        text.replace(0, 1, QChar(0x2212));  // the minus sign
    return text;
}

double Frame::X(double value) const
{
    // The axis range is the divisor, so `high` must differ from `low`. With an area starting at 80
    // and 600 wide, 2.5 on an axis from 0 to 10 maps to 230. Values outside the range are not
    // clamped and land outside the area.
    return area_.left() + (value - x_.low) / (x_.high - x_.low) * area_.width();
}

double Frame::Y(double value) const
{
    // Canvas y grows downward, so the value's share of the height is taken off the bottom edge.
    return area_.bottom() - (value - y_.low) / (y_.high - y_.low) * area_.height();
}

void DrawGrid(QPainter& painter, const Frame& frame)
{
    painter.save();
    painter.setPen(QPen(palette::LightGrey, 1));
    for (const double t : frame.YAxis().ticks)
        painter.drawLine(QLineF(frame.Area().left(), frame.Y(t), frame.Area().right(), frame.Y(t)));
    painter.restore();
}

void DrawAxes(QPainter& painter, const Frame& frame, bool yNumbers)
{
    painter.save();
    const QRectF& a = frame.Area();
    QPen pen(palette::Black, 1.2);
    // The default square cap would extend each line by half the pen width; flat caps end axes and
    // ticks exactly at their coordinates.
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.drawLine(QLineF(a.bottomLeft(), a.bottomRight()));
    painter.drawLine(QLineF(a.bottomLeft(), a.topLeft()));

    const QFont numbers = FigureFont(NumberPixels);
    painter.setFont(numbers);
    const QFontMetricsF metrics(numbers);
    const std::vector<double>& xt = frame.XAxis().ticks;
    // The ticks are taken as evenly spaced, so the first gap sets the decimals for them all.
    const double xStep = xt.size() > 1 ? xt[1] - xt[0] : 1;
    for (const double t : xt) {
        const double x = frame.X(t);
        painter.drawLine(QLineF(x, a.bottom(), x, a.bottom() + TickLength));
        const QString text = TickText(t, xStep);
        const double w = metrics.horizontalAdvance(text);
        // drawText places the baseline, so the ascent is added to put the top of the text 2 units
        // below the tick.
        painter.drawText(QPointF(x - w / 2, a.bottom() + TickLength + metrics.ascent() + 2), text);
    }
    // Remembers the widest number so that the y label can be moved clear of it; it stays 0 without
    // numbers.
    double widestY = 0;
    if (yNumbers) {
        const std::vector<double>& yt = frame.YAxis().ticks;
        const double yStep = yt.size() > 1 ? yt[1] - yt[0] : 1;
        for (const double t : yt) {
            const double y = frame.Y(t);
            painter.drawLine(QLineF(a.left() - TickLength, y, a.left(), y));
            const QString text = TickText(t, yStep);
            const double w = metrics.horizontalAdvance(text);
            widestY = std::max(widestY, w);
            painter.drawText(QPointF(a.left() - TickLength - 3 - w, y + metrics.ascent() / 2 - 1), text);
        }
    }

    const QFont labels = FigureFont(AxisLabelPixels, true);
    painter.setFont(labels);
    const QFontMetricsF labelMetrics(labels);
    const QString xLabel = frame.XAxis().label;
    painter.drawText(QPointF(a.center().x() - labelMetrics.horizontalAdvance(xLabel) / 2,
                             a.bottom() + TickLength + metrics.height() + labelMetrics.ascent() + 6),
                     xLabel);
    const QString yLabel = frame.YAxis().label;
    if (!yLabel.isEmpty()) {
        // The origin moves to the label's place before the turn, so the text then runs upward,
        // centred on the frame's height. Its descent faces the axis after the turn and is
        // therefore part of the offset.
        painter.translate(a.left() - TickLength - widestY - 10 - labelMetrics.descent(), a.center().y());
        painter.rotate(-90);
        painter.drawText(QPointF(-labelMetrics.horizontalAdvance(yLabel) / 2, 0), yLabel);
    }
    painter.restore();
}

void DrawCurve(QPainter& painter, const Frame& frame, const std::vector<QPointF>& points, const QPen& pen)
{
    QPolygonF line;
    for (const QPointF& p : points)
        line << frame.At(p.x(), p.y());
    painter.save();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(line);
    painter.restore();
}

void FillUnderCurve(QPainter& painter, const Frame& frame, const std::vector<QPointF>& points, double from,
                    double to, const QBrush& brush)
{
    // The points must be sorted by ascending x, because the ends are read from front and back and
    // valueAt uses a binary search.
    if (points.size() < 2)
        return;
    from = std::max(from, points.front().x());
    to = std::min(to, points.back().x());
    // Nothing is drawn when the interval misses the curve, has no width, or has a NaN end.
    if (!(to > from))
        return;
    const auto valueAt = [&points](double x) {
        const auto it = std::lower_bound(points.begin(), points.end(), x,
                                         [](const QPointF& p, double v) { return p.x() < v; });
        if (it == points.begin())
            return it->y();
        if (it == points.end())
            return points.back().y();
        // Here a.x() < x <= b.x(), so the divisor is positive even if points share an x. Between
        // (0, 0) and (2, 4), x = 1 gives 2.
        const QPointF& b = *it;
        const QPointF& a = *(it - 1);
        return a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x());
    };
    QPolygonF area;
    area << frame.At(from, 0) << frame.At(from, valueAt(from));
    // Strict comparisons, because the two ends are added separately with interpolated values. The
    // outline starts and finishes on data y = 0, which need not be the bottom of the frame.
    for (const QPointF& p : points)
        if (p.x() > from && p.x() < to)
            area << frame.At(p.x(), p.y());
    area << frame.At(to, valueAt(to)) << frame.At(to, 0);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    painter.drawPolygon(area);
    painter.restore();
}

void MarkVertical(QPainter& painter, const Frame& frame, double x, const QPen& pen, double top)
{
    painter.save();
    painter.setPen(pen);
    const double yTop = std::isnan(top) ? frame.Area().top() : frame.Y(top);
    painter.drawLine(QLineF(frame.X(x), frame.Area().bottom(), frame.X(x), yTop));
    painter.restore();
}

void MarkHorizontal(QPainter& painter, const Frame& frame, double y, const QPen& pen)
{
    painter.save();
    painter.setPen(pen);
    painter.drawLine(QLineF(frame.Area().left(), frame.Y(y), frame.Area().right(), frame.Y(y)));
    painter.restore();
}

void Band(QPainter& painter, const Frame& frame, double x0, double x1, const QBrush& brush)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    // The inner min and max accept x0 and x1 in either order; the outer ones cut the band at the
    // frame's sides.
    const double left = std::max(frame.Area().left(), std::min(frame.X(x0), frame.X(x1)));
    const double right = std::min(frame.Area().right(), std::max(frame.X(x0), frame.X(x1)));
    painter.drawRect(QRectF(left, frame.Area().top(), right - left, frame.Area().height()));
    painter.restore();
}

void IntervalBar(QPainter& painter, const Frame& frame, double x0, double x1, double y, const QPen& pen)
{
    constexpr double Cap = 6;
    painter.save();
    painter.setPen(pen);
    // Only x goes through the frame; `y` is used as given, so the bar's height on the canvas does
    // not depend on the y axis range.
    const double a = frame.X(x0), b = frame.X(x1);
    painter.drawLine(QLineF(a, y, b, y));
    painter.drawLine(QLineF(a, y - Cap, a, y + Cap));
    painter.drawLine(QLineF(b, y - Cap, b, y + Cap));
    painter.restore();
}

void Label(QPainter& painter, QPointF centre, const QString& text, const QFont& font, const QColor& colour, bool boxed)
{
    painter.save();
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const double w = metrics.horizontalAdvance(text);
    const double h = metrics.height();
    if (boxed) {
        painter.setPen(Qt::NoPen);
        // Alpha 230 of 255 leaves lines under the box faintly visible.
        painter.setBrush(QColor(255, 255, 255, 230));
        painter.drawRect(QRectF(centre.x() - w / 2 - LabelPadding, centre.y() - h / 2 - 1, w + 2 * LabelPadding, h + 2));
    }
    painter.setPen(colour);
    painter.drawText(QPointF(centre.x() - w / 2, centre.y() - h / 2 + metrics.ascent()), text);
    painter.restore();
}

void Title(QPainter& painter, const QString& text)
{
    const QFont font = FigureFont(TitlePixels, true);
    const QFontMetricsF metrics(font);
    // A title too wide for the canvas is set smaller.
    const double width = metrics.horizontalAdvance(text);
    // Text width grows about in proportion to font size, so one scaling is enough: a title 850
    // wide against the limit of 700 goes from 17 to 14 pixels. Label draws without a box here.
    const double pixels = width > FigureWidth - 20 ? TitlePixels * (FigureWidth - 20) / width : TitlePixels;
    Label(painter, QPointF(FigureWidth / 2, 22), text, FigureFont(pixels, true), palette::Black, false);
}

namespace {
constexpr double Sample = 28, Gap = 6, Row = 18;
}  // namespace

// Must use the same font and formula as the box in Legend, or a caller placing the legend by this
// size would misplace it. The three gaps lie left of the sample, between sample and text, and
// right of the text; three entries are 3 * 18 + 6 = 60 high.
QSizeF LegendSize(const std::vector<LegendEntry>& entries)
{
    const QFontMetricsF metrics(FigureFont(LegendPixels));
    double widest = 0;
    for (const LegendEntry& e : entries)
        widest = std::max(widest, metrics.horizontalAdvance(e.text));
    return {Sample + 3 * Gap + widest, Row * static_cast<double>(entries.size()) + Gap};
}

void Legend(QPainter& painter, QPointF topLeft, const std::vector<LegendEntry>& entries)
{
    if (entries.empty())
        return;
    const QFont font = FigureFont(LegendPixels);
    const QFontMetricsF metrics(font);
    double widest = 0;
    for (const LegendEntry& e : entries)
        widest = std::max(widest, metrics.horizontalAdvance(e.text));
    painter.save();
    painter.setPen(QPen(palette::Grey, 0.8));
    painter.setBrush(QColor(255, 255, 255, 235));
    painter.drawRect(QRectF(topLeft.x(), topLeft.y(), Sample + 3 * Gap + widest, Row * static_cast<double>(entries.size()) + Gap));
    painter.setFont(font);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const LegendEntry& e = entries[i];
        // The middle of the row, with half a gap above the first row and half below the last; the
        // first middle is 3 + 9 = 12 below the top.
        const double y = topLeft.y() + Gap / 2 + Row * static_cast<double>(i) + Row / 2;
        const double x = topLeft.x() + Gap;
        if (e.brush.style() != Qt::NoBrush) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(e.brush);
            painter.drawRect(QRectF(x, y - 6, Sample, 12));
        }
        // Drawn after the fill so that an entry with both shows its line on top. A default QPen is
        // solid black, so a fill-only entry has to set Qt::NoPen.
        if (e.pen.style() != Qt::NoPen) {
            painter.setPen(e.pen);
            painter.drawLine(QLineF(x, y, x + Sample, y));
        }
        // Set again for each row, since the samples change the pen.
        painter.setPen(palette::Black);
        painter.drawText(QPointF(x + Sample + Gap, y + metrics.ascent() / 2 - 1), e.text);
    }
    painter.restore();
}

}  // namespace plot
