/*
 * Lays report text and figures out on the pages of a paint device, with the same layout code for a
 * PDF file, a page count and the printer. PaintReportDocument runs through the parts with one
 * height y and one page number, which nextPage advances; pages outside the wanted range are laid
 * out but not drawn. SaveReportPdf paints into a QSaveFile, which takes the target's place only on
 * commit. PrintReportDocument paints twice: into a memory buffer to count the pages for the
 * dialog, then on the printer with the range chosen there.
 */
#include "results/ReportDocument.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QStringList>
#include <algorithm>
#include <functional>

#include "figures/Figures.h"
#include "figures/Plot.h"

namespace {

// The text in the report's font face at 9 points; figures as wide as the text, at most
// 160 mm, at the canvas's aspect ratio; the pages A4 with 15 mm margins.
constexpr double TextPoints = 9;
constexpr double MarginMillimetres = 15;
constexpr double FigureMillimetres = 160;
constexpr double FigureGapLines = 0.8;

QFont DocumentFont()
{
    QFont font(QStringLiteral("Liberation Mono"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSizeF(TextPoints);
    // Without hinting, character widths are not rounded to the device's pixel grid, so line breaks
    // depend less on its resolution.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// `line` broken after its last character that still fits in `width`.
QStringList Wrapped(const QString& line, const QFontMetricsF& metrics, double width)
{
    QStringList pieces;
    QString rest = line;
    while (!rest.isEmpty()) {
        qsizetype fit = rest.size();
        // Counts down from the whole rest until the piece fits. The floor of 1 takes a character
        // even when it alone is wider than the page; with 0 the outer loop would never end. Where
        // 80 characters fit, a line of 170 gives pieces of 80, 80 and 10.
        while (fit > 1 && metrics.horizontalAdvance(rest.left(fit)) > width)
            --fit;
        pieces << rest.left(fit);
        rest = rest.mid(fit);
    }
    // A blank line still yields one empty piece, so the caller moves down by a line for it.
    if (pieces.isEmpty())
        pieces << QString();
    return pieces;
}

}  // namespace

DocumentOutcome PaintReportDocument(QPagedPaintDevice& device, const std::vector<DocumentPart>& parts, int fromPage,
                                    int toPage)
{
    DocumentOutcome out;
    QPainter painter;
    if (!painter.begin(&device)) {
        out.error = "The document could not be started on the printer or file.";
        return out;
    }
    const QRectF page(0, 0, device.width(), device.height());  // the printable area, device units
    painter.setFont(DocumentFont());
    const QFontMetricsF metrics(painter.font(), &device);
    const double lineHeight = metrics.lineSpacing();
    const double dotsPerMillimetre = device.logicalDpiX() / 25.4;
    // On A4 the margins leave 210 - 2 * 15 = 180 mm, so the 160 mm limit decides; on a narrower
    // page the text width does.
    const double figureWidth = std::min(page.width(), FigureMillimetres * dotsPerMillimetre);
    const double figureHeight = figureWidth * plot::FigureHeight / plot::FigureWidth;

    int pageNumber = 1;
    bool drawnAny = false;
    double y = 0;
    const auto drawn = [&] { return (fromPage == 0 && toPage == 0) || (pageNumber >= fromPage && pageNumber <= toPage); };
    // Ends the current page. With the range 2 to 3, leaving page 1 sets nothing and page 2 starts
    // on the sheet the painter already opened; only the step to page 3 calls newPage, and the step
    // to page 4 does not.
    const auto nextPage = [&] {
        if (drawn())
            drawnAny = true;
        ++pageNumber;
        y = 0;
        // A new sheet only between pages that are drawn.
        if (drawn() && drawnAny)
            device.newPage();
    };
    // Parts follow each other without a page break: y runs on from one to the next.
    for (const DocumentPart& part : parts) {
        QStringList lines = part.text.split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.constLast().isEmpty())
            lines.removeLast();  // the report's last line break ends a line; it starts none
        for (const QString& line : lines)
            for (const QString& piece : Wrapped(line, metrics, page.width())) {
                // Tested before drawing, and on undrawn pages too, so that page numbers are the
                // same whatever range is asked for.
                if (y + lineHeight > page.height())
                    nextPage();
                // drawText places the baseline, so the ascent is added to the line's top edge.
                if (drawn())
                    painter.drawText(QPointF(0, y + metrics.ascent()), piece);
                y += lineHeight;
            }
        if (part.figure) {
            y += FigureGapLines * lineHeight;
            // A figure is never split: if the rest of the page is too short it moves whole to the
            // next one, where y restarts at 0 and the gap above it falls away.
            if (y + figureHeight > page.height() && y > 0)
                nextPage();
            if (drawn())
                DrawFigure(painter, *part.figure, QRectF(0, y, figureWidth, figureHeight));
            y += figureHeight + FigureGapLines * lineHeight;
            // DrawFigure works with the same painter, so the text font is set again for the next
            // part rather than relying on what the figure leaves behind.
            painter.setFont(DocumentFont());
        }
    }
    painter.end();
    out.ok = true;
    // Counting starts at 1, so a document without any text is one page.
    out.pages = pageNumber;
    return out;
}

DocumentOutcome SaveReportPdf(const std::vector<DocumentPart>& parts, const QString& path)
{
    DocumentOutcome out;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        out.error = "Cannot create " + path.toStdString() + ": " + file.errorString().toStdString();
        return out;
    }
    {
        // The writer lives in its own block so that it is gone before the file is committed or
        // cancelled.
        QPdfWriter writer(&file);
        writer.setCreator(QStringLiteral("caseband"));
        writer.setTitle(QStringLiteral("Results"));
        writer.setResolution(600);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(MarginMillimetres, MarginMillimetres, MarginMillimetres,
                                                   MarginMillimetres),
                                         QPageLayout::Millimeter));
        out = PaintReportDocument(writer, parts);
    }
    if (!out.ok) {
        // Drops the temporary file; whatever stood at the path before stays as it was.
        file.cancelWriting();
        return out;
    }
    if (!file.commit()) {
        out.ok = false;
        out.error = "Cannot write " + path.toStdString() + ": " + file.errorString().toStdString();
    }
    return out;
}

bool QtDocumentPrintDialog::Ask(QPrinter& printer, int pages)
{
    QPrintDialog dialog(&printer);
    // The page count is 0 when the counting pass could not start; the range offered is then 1 to
    // 1.
    dialog.setMinMax(1, std::max(1, pages));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    return dialog.exec() == QDialog::Accepted;
}

std::string PrintReportDocument(const std::vector<DocumentPart>& parts, DocumentPrintDialog& dialog, bool* printed)
{
    if (printed != nullptr)
        *printed = false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Results"));
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(MarginMillimetres, MarginMillimetres, MarginMillimetres,
                                                MarginMillimetres),
                                      QPageLayout::Millimeter));
    // The number of pages for the dialog's range, from a layout on a PDF of the same page.
    int pages = 1;
    {
        // The PDF bytes are thrown away; only the page count is used. The writer takes the
        // printer's resolution and page layout as they are before the dialog, and the real job is
        // laid out afresh after it.
        QByteArray scratch;
        QBuffer buffer(&scratch);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(printer.resolution());
        writer.setPageLayout(printer.pageLayout());
        pages = PaintReportDocument(writer, parts).pages;
    }
    // Cancelling is no error: the text is empty and `printed` keeps the false set at the start.
    if (!dialog.Ask(printer, pages))
        return {};
    // Both stay 0, which means every page to PaintReportDocument, unless the user picked a page
    // range.
    int from = 0, to = 0;
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    }
    const DocumentOutcome outcome = PaintReportDocument(printer, parts, from, to);
    if (!outcome.ok)
        return outcome.error;
    if (printed != nullptr)
        *printed = true;
    return {};
}
