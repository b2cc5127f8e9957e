#pragma once
// The viewer's printer on Qt: the system's default printer (QPrinterInfo), no print
// dialog, "Courier New" 8 pt black, pages as laid out by LayOutPrintText. Qt draws the
// job; it goes to the print system through libcups, so that a refusal reaches the user.
// A printer built with a PDF file name writes that file instead (for layout checks
// without a queue).
#include <QFont>
#include <QString>
#include <memory>

#include "results/ResultsPrinter.h"

class QPrinter;

class QtResultsPrinter : public ResultsPrinter {
public:
    QtResultsPrinter();
    explicit QtResultsPrinter(const QString& pdfFile);
    ~QtResultsPrinter() override;

    bool OpenDefault(std::string& error) override;
    PrintMetrics Metrics() const override;
    int TextWidth(std::u32string_view text) const override;
    bool PrintJob(const std::vector<PrintedPage>& pages, std::string& error) override;

    // The font of printed results.
    static QFont PrintFont();

private:
    // Draws the pages on the opened printer's current output.
    bool Paint(const std::vector<PrintedPage>& pages, std::string& error);

    QString pdfFile_;
    std::unique_ptr<QPrinter> printer_;
    QFont font_;
};
