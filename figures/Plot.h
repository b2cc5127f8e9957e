#pragma once
// A small plotting toolkit over QPainter: a plot frame that maps data to the page, axes with
// nicely rounded ticks, numbers and labels, curves, shaded areas, marked lines, bands,
// intervals, a title and a legend. Every figure is drawn on a canvas of FigureWidth x
// FigureHeight units; the renderers (Figures.h) scale it to their device. Fonts are the
// package fonts (Liberation Sans, from fonts-liberation) at fixed pixel sizes, and nothing
// depends on the time or the machine: the same input gives the same drawing.
#include <QColor>
#include <QFont>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <vector>

class QPainter;

namespace plot {

inline constexpr double FigureWidth = 720;
inline constexpr double FigureHeight = 480;

// The colour-blind-safe palette of Okabe and Ito; each colour also differs in lightness,
// and each line in the figures has its own dash pattern, so the figures read in grey too.
namespace palette {
inline const QColor Black(0, 0, 0);
inline const QColor Orange(230, 159, 0);
inline const QColor SkyBlue(86, 180, 233);
inline const QColor BluishGreen(0, 158, 115);
inline const QColor Yellow(240, 228, 66);
inline const QColor Blue(0, 114, 178);
inline const QColor Vermillion(213, 94, 0);
inline const QColor ReddishPurple(204, 121, 167);
inline const QColor Grey(110, 110, 110);
inline const QColor LightGrey(225, 225, 225);
}  // namespace palette

// Liberation Sans at `pixels`, hinting off so that text measures the same on every device.
QFont FigureFont(double pixels, bool bold = false);

// About `wanted` ticks over [low, high] at 1, 2 or 5 times a power of ten, all inside the
// range (both ends included when they fall on a tick).
std::vector<double> NiceTicks(double low, double high, int wanted = 6);
// [low, high] widened to the nearest ticks outside it, at the step NiceTicks would use.
void WidenToTicks(double& low, double& high, int wanted = 6);
// A tick's text: as many decimals as the step needs, "-" for minus, "." for the point.
QString TickText(double value, double step);

struct Axis {
    double low = 0;
    double high = 1;
    std::vector<double> ticks;
    QString label;
};

// A plot frame: the data rectangle on the canvas and the two axes.
class Frame {
public:
    Frame(QRectF area, Axis x, Axis y) : area_(area), x_(std::move(x)), y_(std::move(y)) {}

    double X(double value) const;  // canvas x of a data x
    double Y(double value) const;  // canvas y of a data y
    QPointF At(double x, double y) const { return {X(x), Y(y)}; }
    const QRectF& Area() const { return area_; }
    const Axis& XAxis() const { return x_; }
    const Axis& YAxis() const { return y_; }

private:
    QRectF area_;
    Axis x_;
    Axis y_;
};

// The axes: a box line at the bottom and the left, ticks outward, numbers and labels.
// `yNumbers` false leaves the y axis without numbers (and without its ticks).
void DrawAxes(QPainter& painter, const Frame& frame, bool yNumbers = true);
// Light grid lines at the y ticks.
void DrawGrid(QPainter& painter, const Frame& frame);
// A curve through points in data coordinates.
void DrawCurve(QPainter& painter, const Frame& frame, const std::vector<QPointF>& points, const QPen& pen);
// The area between a curve and y = 0, for the curve's points with x in [from, to] (the
// curve's value at the ends interpolated).
void FillUnderCurve(QPainter& painter, const Frame& frame, const std::vector<QPointF>& points, double from,
                    double to, const QBrush& brush);
// A vertical line at data x from the bottom of the frame to `top` (data y; the frame's top
// when NaN), with a label above it.
void MarkVertical(QPainter& painter, const Frame& frame, double x, const QPen& pen, double top = qQNaN());
// A horizontal line across the frame at data y.
void MarkHorizontal(QPainter& painter, const Frame& frame, double y, const QPen& pen);
// A band between data x0 and x1 over the whole height of the frame.
void Band(QPainter& painter, const Frame& frame, double x0, double x1, const QBrush& brush);
// An interval drawn as a bar with end caps at canvas height `y`, from data x0 to x1.
void IntervalBar(QPainter& painter, const Frame& frame, double x0, double x1, double y, const QPen& pen);
// Text centred on a canvas point, on a white box so that it reads over lines.
void Label(QPainter& painter, QPointF centre, const QString& text, const QFont& font, const QColor& colour,
           bool boxed = true);
// The title, centred at the top of the canvas.
void Title(QPainter& painter, const QString& text);

struct LegendEntry {
    QString text;
    QPen pen;                    // a line sample (Qt::NoPen: none)
    QBrush brush = Qt::NoBrush;  // a filled sample
};
// The size a legend of these entries takes (canvas units).
QSizeF LegendSize(const std::vector<LegendEntry>& entries);
// A legend with its top-left corner at `topLeft` (canvas units).
void Legend(QPainter& painter, QPointF topLeft, const std::vector<LegendEntry>& entries);

}  // namespace plot
