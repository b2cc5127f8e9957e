/*
 * A tool window that holds its own copy of an optional figure: SetFigure replaces it and asks for
 * a repaint, and paintEvent draws what is held by then.
 */
#include "results/FigurePane.h"

#include <QPainter>

#include "figures/Figures.h"
#include "figures/Plot.h"

FigurePane::FigurePane(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setWindowTitle(QStringLiteral("Figure"));
    setAccessibleName(QStringLiteral("Figure"));
    setMinimumSize(PaneWidth / 2, PaneHeight / 2);
    resize(PaneWidth, PaneHeight);
}

void FigurePane::SetFigure(const std::optional<FigureData>& figure)
{
    figure_ = figure;
    setAccessibleDescription(figure_ ? QStringLiteral("The figure of the report the cursor is in")
                                     : QStringLiteral("No figure"));
    // This only queues a paint event, so several calls before the event loop runs end in one
    // repaint, of the last figure.
    update();
}

void FigurePane::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (figure_) {
        DrawFigure(painter, *figure_, QRectF(rect()));
        return;
    }
    painter.setFont(plot::FigureFont(14));
    painter.setPen(plot::palette::Grey);
    painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("This report has no figure."));
}
