#pragma once
// One figure per kind of result (analysis/core/FigureData.h), drawn with the toolkit of Plot.h,
// and the renderers: SVG (QSvgGenerator), PNG (QImage), PDF (QPdfWriter, one page). Text
// needs a QGuiApplication (fonts); FigureApplication makes one that needs no display.
#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QString>
#include <memory>
#include <string>

#include "FigureData.h"

class QCoreApplication;
class QPainter;

// Draws the figure into `target` (device units), keeping the canvas's aspect ratio.
void DrawFigure(QPainter& painter, const FigureData& figure, const QRectF& target);

// The PNG's width unless told otherwise, in pixels (the canvas at twice its size).
inline constexpr int DefaultFigurePixels = 1440;

QByteArray FigureSvg(const FigureData& figure);
QImage FigureImage(const FigureData& figure, int widthPixels = DefaultFigurePixels);
QByteArray FigurePng(const FigureData& figure, int widthPixels = DefaultFigurePixels);
// A one-page PDF holding the figure; empty on failure.
QByteArray FigurePdf(const FigureData& figure);

// Writes the figure to `path` in the format its extension names (.svg, .png, .pdf; any
// case); replaced whole or left as it was. The error text, or "" when written.
std::string WriteFigure(const FigureData& figure, const std::string& path);
// True when `path` ends in one of the extensions WriteFigure knows.
bool IsFigurePath(const std::string& path);

// For a program that has no application object yet and needs figures without a display:
// a QGuiApplication on the offscreen platform (fonts come from fontconfig as usual).
std::unique_ptr<QCoreApplication> FigureApplication(int& argc, char** argv);
