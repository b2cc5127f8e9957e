#include "results/QtResultsPrinter.h"

#include <QFontMetrics>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>

namespace {
constexpr int PrintPointSize = 8;
constexpr auto JobName = "results";
}  // namespace

QtResultsPrinter::QtResultsPrinter() : font_(PrintFont()) {}

QtResultsPrinter::QtResultsPrinter(const QString& pdfFile) : pdfFile_(pdfFile), font_(PrintFont()) {}

QtResultsPrinter::~QtResultsPrinter() = default;

QFont QtResultsPrinter::PrintFont()
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(PrintPointSize);
    font.setBold(false);
    font.setItalic(false);
    return font;
}

bool QtResultsPrinter::OpenDefault(std::string& error)
{
    printer_.reset();
    if (pdfFile_.isEmpty()) {
        // Without a print system QPrinter falls back to PDF output with no file name;
        // ask for the default printer first.
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull()) {
            error = "There is no default printer. Set up a printer as the default and print again.";
            return false;
        }
        printer_ = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        if (!printer_->isValid()) {
            error = "The default printer \"" + info.printerName().toStdString() + "\" cannot be used.";
            printer_.reset();
            return false;
        }
    } else {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer_->setOutputFormat(QPrinter::PdfFormat);
        printer_->setOutputFileName(pdfFile_);
    }
    printer_->setDocName(QString::fromLatin1(JobName));
    printer_->setFullPage(false);
    // No margin of our own: the printable area is the page less what the printer cannot reach.
    const QPageLayout layout = printer_->pageLayout();
    printer_->setPageMargins(layout.minimumMargins(), layout.units());
    return true;
}

PrintMetrics QtResultsPrinter::Metrics() const
{
    const QRectF area = printer_->pageRect(QPrinter::DevicePixel);
    const QFontMetrics fm(font_, printer_.get());
    PrintMetrics m;
    m.pageWidth = static_cast<int>(std::floor(area.width()));
    m.pageHeight = static_cast<int>(std::floor(area.height()));
    m.textHeight = fm.height();
    // The character height of an 8-point font at the printer's resolution.
    m.charHeight = static_cast<int>(std::lround(PrintPointSize * printer_->resolution() / 72.0));
    return m;
}

int QtResultsPrinter::TextWidth(std::u32string_view text) const
{
    const QFontMetrics fm(font_, printer_.get());
    return fm.horizontalAdvance(QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size())));
}

bool QtResultsPrinter::PrintJob(const std::vector<PrintedPage>& pages, std::string& error)
{
    QPainter painter;
    if (!printer_ || !painter.begin(printer_.get())) {
        error = "The printer could not start the print job.";
        return false;
    }
    painter.setFont(font_);
    painter.setPen(Qt::black);
    const int ascent = painter.fontMetrics().ascent();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (i > 0 && !printer_->newPage()) {
            painter.end();
            error = "The printer could not begin a new page.";
            return false;
        }
        for (const PrintedLine& line : pages[i]) {
            if (!line.text.empty())
                painter.drawText(line.x, line.y + ascent,
                                 QString::fromUcs4(line.text.data(), static_cast<qsizetype>(line.text.size())));
        }
    }
    if (!painter.end()) {
        error = "The print job could not be completed.";
        return false;
    }
    return true;
}
