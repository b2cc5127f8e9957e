#pragma once
// The viewer's reports as one paged document, for Save as PDF and Print...: each report's
// text as plain lines in a fixed-pitch font (real text: selectable, and its font embedded
// in a PDF), followed by the report's figure drawn as vectors at the width of the text.
// A line wider than the page is broken between characters, as Print All breaks it.
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "FigureData.h"

class QPagedPaintDevice;
class QPrinter;

struct DocumentPart {
    QString text;                      // lines separated by LF
    std::optional<FigureData> figure;  // drawn after the text
};

struct DocumentOutcome {
    bool ok = false;
    int pages = 0;      // pages laid out (all of them, whether drawn or not)
    std::string error;  // why nothing could be drawn
};

// Lays the parts out on `device`'s pages and draws those from `fromPage` to `toPage`
// (counting from 1; 0 and 0: every page).
DocumentOutcome PaintReportDocument(QPagedPaintDevice& device, const std::vector<DocumentPart>& parts,
                                    int fromPage = 0, int toPage = 0);

// Writes the document as a PDF file (A4), replacing `path` whole.
DocumentOutcome SaveReportPdf(const std::vector<DocumentPart>& parts, const QString& path);

// The standard print dialog (printer, pages, copies) for a document, behind a small
// interface: the program shows Qt's dialog, tests put a recorder in its place.
class DocumentPrintDialog {
public:
    virtual ~DocumentPrintDialog() = default;
    // Shows the dialog for `printer`, a document of `pages` pages; true when the user
    // chose to print (the printer then holds the choices).
    virtual bool Ask(QPrinter& printer, int pages) = 0;
};

class QtDocumentPrintDialog : public DocumentPrintDialog {
public:
    bool Ask(QPrinter& printer, int pages) override;
};

// Print...: asks `dialog`, then prints the parts on the printer and pages chosen. The
// error text, or "" when printed or cancelled (`printed` says which).
std::string PrintReportDocument(const std::vector<DocumentPart>& parts, DocumentPrintDialog& dialog,
                                bool* printed = nullptr);
