#pragma once
// The figure pane of the results viewer: a small window beside the viewer that draws the
// figure of the report the memo's cursor is in, or says that the report has none.
#include <QWidget>
#include <optional>

#include "FigureData.h"

class FigurePane : public QWidget {
    Q_OBJECT

public:
    explicit FigurePane(QWidget* parent = nullptr);

    void SetFigure(const std::optional<FigureData>& figure);
    const std::optional<FigureData>& Figure() const { return figure_; }

    static constexpr int PaneWidth = 480;
    static constexpr int PaneHeight = 320;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<FigureData> figure_;
};
