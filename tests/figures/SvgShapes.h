/*
 * Turns SVG bytes into lists of shapes and texts that figure tests can measure. ReadSvg makes one
 * forward pass over the XML and keeps a stack of group states, so each shape or text takes its
 * paint and matrix from the innermost open group. SvgPoints and SvgTransform parse the attribute
 * strings for it. The two area functions work on the resulting points, already mapped by the
 * group's matrix.
 */
#pragma once
// The shapes of an SVG as QSvgGenerator writes it, read back for the figure tests: every
// polyline, polygon and path (moves and straight lines) with the stroke and fill of the
// group it sits in and the group's transform applied, and every text with its position.
#include <QByteArray>
#include <QPolygonF>
#include <QRegularExpression>
#include <QString>
#include <QTransform>
#include <QXmlStreamReader>
#include <cmath>
#include <vector>

struct SvgShape {
    QString stroke;  // "#d55e00", "none"
    QString fill;
    QPolygonF points;
};

struct SvgText {
    QString text;
    QPointF at;
};

struct SvgDrawing {
    bool wellFormed = false;
    QString error;
    std::vector<SvgShape> shapes;
    std::vector<SvgText> texts;
};

inline QPolygonF SvgPoints(const QString& list)
{
    QPolygonF points;
    // Letters, commas and spaces merely separate numbers, so "M1,2 L3,4" and "1,2 3,4" both give
    // (1,2) and (3,4).
    static const QRegularExpression number(QStringLiteral("-?[0-9.]+(?:e-?[0-9]+)?"));
    std::vector<double> values;
    for (auto it = number.globalMatch(list); it.hasNext();)
        values.push_back(it.next().captured().toDouble());
    // Stops before an unpaired last number, which is dropped; an empty list gives an empty
    // polygon.
    for (std::size_t i = 0; i + 1 < values.size(); i += 2)
        points << QPointF(values[i], values[i + 1]);
    return points;
}

inline QTransform SvgTransform(const QString& text)
{
    static const QRegularExpression matrix(QStringLiteral("matrix\\(([^)]*)\\)"));
    const QRegularExpressionMatch m = matrix.match(text);
    // Without a matrix(...) of exactly six values the result is the identity, which leaves points
    // where they are.
    if (!m.hasMatch())
        return {};
    const QStringList v = m.captured(1).split(QLatin1Char(','));
    if (v.size() != 6)
        return {};
    return QTransform(v[0].toDouble(), v[1].toDouble(), v[2].toDouble(), v[3].toDouble(), v[4].toDouble(),
                      v[5].toDouble());
}

inline SvgDrawing ReadSvg(const QByteArray& svg)
{
    SvgDrawing drawing;
    QXmlStreamReader xml(svg);
    struct Group {
        QString stroke, fill;
        QTransform transform;
    };
    // The bottom entry holds the defaults outside any group; it is never popped, so groups.back()
    // is always valid.
    std::vector<Group> groups{{QStringLiteral("none"), QStringLiteral("none"), {}}};
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto a = xml.attributes();
            const QString name = xml.name().toString();
            if (name == QLatin1String("g")) {
                // Starts as a copy of the enclosing state, so attributes the group lacks are
                // inherited.
                Group g = groups.back();
                if (a.hasAttribute(QStringLiteral("stroke")))
                    g.stroke = a.value(QStringLiteral("stroke")).toString();
                if (a.hasAttribute(QStringLiteral("fill")))
                    g.fill = a.value(QStringLiteral("fill")).toString();
                // The group's own matrix replaces the inherited one; the two are not multiplied.
                if (a.hasAttribute(QStringLiteral("transform")))
                    g.transform = SvgTransform(a.value(QStringLiteral("transform")).toString());
                groups.push_back(g);
            } else if (name == QLatin1String("polyline") || name == QLatin1String("polygon") ||
                       name == QLatin1String("path")) {
                const Group& g = groups.back();
                const QString list = name == QLatin1String("path") ? a.value(QStringLiteral("d")).toString()
                                                                  : a.value(QStringLiteral("points")).toString();
                SvgShape shape{g.stroke, g.fill, g.transform.map(SvgPoints(list))};
                // An open line reports no fill, whatever its group says.
                if (name == QLatin1String("polyline"))
                    shape.fill = QStringLiteral("none");
                drawing.shapes.push_back(shape);
            } else if (name == QLatin1String("text")) {
                const QPointF at(a.value(QStringLiteral("x")).toDouble(), a.value(QStringLiteral("y")).toDouble());
                const QPointF mapped = groups.back().transform.map(at);
                // readElementText moves the reader to the closing tag; a child element inside the
                // text raises an error, which ends the loop.
                drawing.texts.push_back({xml.readElementText(), mapped});
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("g") && groups.size() > 1) {
            groups.pop_back();
        }
    }
    // After an error, the shapes and texts read up to that point are still returned.
    drawing.wellFormed = !xml.hasError();
    drawing.error = xml.errorString();
    return drawing;
}

// The area of a closed polygon (shoelace formula).
inline double PolygonArea(const QPolygonF& p)
{
    double twice = 0;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QPointF& a = p[i];
        // The modulo joins the last point to the first: (0,0), (2,0), (2,3) sums to 6, so the area
        // is 3.
        const QPointF& b = p[(i + 1) % p.size()];
        twice += a.x() * b.y() - b.x() * a.y();
    }
    return std::abs(twice) / 2;
}

// The area between a polyline and the horizontal line y = base (trapezoids).
inline double AreaAbove(const QPolygonF& line, double base)
{
    double area = 0;
    for (qsizetype i = 0; i + 1 < line.size(); ++i)
        area += (line[i + 1].x() - line[i].x()) * ((base - line[i].y()) + (base - line[i + 1].y())) / 2;
    // The sign is dropped only from the total, so stretches on opposite sides of base cancel out.
    return std::abs(area);
}
