#include "results/QtResultsPrinter.h"

#include <cups/cups.h>

#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <QDir>

#include "PrintLeftovers.h"
#include <cmath>
#include <utility>
#include <vector>

namespace {
constexpr int PrintPointSize = 8;
constexpr auto JobName = "results";

// Hands the finished job file to the print system as one job on `printer`, with the
// options Qt's own print engine would send for it (paper, sides, orientation). An empty
// result means the print system took the job; otherwise it is the print system's reason.
std::string SubmitJob(const QPrinter& printer, const QString& jobFile)
{
    std::vector<std::pair<QByteArray, QByteArray>> options;
    const QPageLayout layout = printer.pageLayout();
    options.emplace_back("media", layout.pageSize().key().toLocal8Bit());
    switch (printer.duplex()) {
    case QPrinter::DuplexNone:
        options.emplace_back("sides", "one-sided");
        break;
    case QPrinter::DuplexAuto:
        options.emplace_back("sides", layout.orientation() == QPageLayout::Portrait ? "two-sided-long-edge"
                                                                                   : "two-sided-short-edge");
        break;
    case QPrinter::DuplexLongSide:
        options.emplace_back("sides", "two-sided-long-edge");
        break;
    case QPrinter::DuplexShortSide:
        options.emplace_back("sides", "two-sided-short-edge");
        break;
    }
    if (layout.orientation() == QPageLayout::Landscape)
        options.emplace_back("landscape", "");
    std::vector<cups_option_t> cupsOptions;
    for (auto& [name, value] : options)
        cupsOptions.push_back({name.data(), value.data()});

    // A printer name may carry an instance ("queue/instance"); jobs go to the queue.
    const QByteArray queue = printer.printerName().section(QLatin1Char('/'), 0, 0).toLocal8Bit();
    const int jobId = cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.constData(), QFile::encodeName(jobFile).constData(),
                                     JobName, static_cast<int>(cupsOptions.size()), cupsOptions.data());
    if (jobId > 0)
        return {};
    const char* reason = cupsLastErrorString();
    return reason && *reason ? reason : "The print system gave no reason.";
}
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
    if (!printer_) {
        error = "The printer could not start the print job.";
        return false;
    }
    if (!pdfFile_.isEmpty())
        return Paint(pages, error);

    // Qt's print engine would send the job to the print system itself and drop the
    // answer, so a queue that refuses work would print nothing and say nothing. The same
    // engine writes the job into a file of ours instead (a name without ".pdf" keeps the
    // printer's engine, and with it the page layout), which we submit and whose answer
    // we check.
    // The folder's name carries our pid, so that the next print (or start) can tell a
    // leftover of a killed print from a print under way, and remove it.
    RemoveLeftoverPrintFolders(QFile::encodeName(QDir::tempPath()).toStdString());
    QTemporaryDir folder(QDir::tempPath() + QLatin1Char('/') +
                         QString::fromStdString(PrintFolderPrefix(QCoreApplication::applicationPid())) +
                         QStringLiteral("XXXXXX"));
    if (!folder.isValid()) {
        error = "The print job could not be prepared: " + folder.errorString().toStdString();
        return false;
    }
    const QString jobFile = folder.filePath(QString::fromLatin1(PrintJobFileName.data(), PrintJobFileName.size()));
    printer_->setOutputFileName(jobFile);
    const bool painted = Paint(pages, error);
    printer_->setOutputFileName(QString());
    if (!painted)
        return false;
    if (QFileInfo(jobFile).size() <= 0) {
        error = "The print job could not be prepared in " + folder.path().toStdString() + ".";
        return false;
    }
    const std::string refusal = SubmitJob(*printer_, jobFile);
    if (!refusal.empty()) {
        error = "The printer \"" + printer_->printerName().toStdString() + "\" did not take the print job: " + refusal;
        return false;
    }
    return true;
}

bool QtResultsPrinter::Paint(const std::vector<PrintedPage>& pages, std::string& error)
{
    QPainter painter;
    if (!painter.begin(printer_.get())) {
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
