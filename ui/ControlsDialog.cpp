/*
 * Builds a form from a ControlsRequest and turns what its widgets hold into a ControlsAnswer. The
 * widgets for a group's columns and for pasted scores exist only when the request asks for them,
 * so the other methods test those pointers for null. The state of rdoFile decides the source:
 * SourceChanged enables one side's widgets by it, and Answer picks the file or the pasted text by
 * it. Column names travel from the file's header into the lists through ListColumns, after a
 * browse or once the path has been edited.
 */
#include "ui/ControlsDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ControlsFile.h"
#include "ui/Utf8Text.h"

ControlsDialog::ControlsDialog(const ControlsRequest& request, QWidget* parent) : QDialog(parent)
{
    setObjectName("ControlsDialog");
    setWindowTitle(tr("Controls' scores: ") + FromUtf8(request.title));
    setAccessibleName(windowTitle());
    auto* whole = new QVBoxLayout(this);

    rdoFile = new QRadioButton(tr("Controls &file (CSV, a header row, one row a control):"), this);
    rdoFile->setObjectName("rdoFile");
    rdoFile->setChecked(true);
    whole->addWidget(rdoFile);
    auto* fileRow = new QHBoxLayout;
    txtFile = new QLineEdit(this);
    txtFile->setObjectName("txtFile");
    txtFile->setAccessibleName(tr("Controls file"));
    cmdBrowse = new QPushButton(tr("&Browse..."), this);
    cmdBrowse->setObjectName("cmdBrowse");
    fileRow->addWidget(txtFile, 1);
    fileRow->addWidget(cmdBrowse);
    whole->addLayout(fileRow);

    auto* grid = new QGridLayout;
    int row = 0;
    // The order of cboColumns is the order of the labels, and Answer relies on it. The first label
    // takes grid row 0 and the object name cboColumn1.
    for (const std::string& label : request.columnLabels) {
        auto* caption = new QLabel(FromUtf8(label), this);
        auto* box = new QComboBox(this);
        box->setEditable(true);
        box->setObjectName(QStringLiteral("cboColumn%1").arg(row + 1));
        // The ampersand marks the shortcut letter and does not belong in a spoken name. text()
        // returns a copy, so the caption keeps its own.
        box->setAccessibleName(caption->text().remove(QLatin1Char('&')));
        caption->setBuddy(box);
        grid->addWidget(caption, row, 0);
        grid->addWidget(box, row++, 1);
        cboColumns.push_back(box);
    }
    if (!request.memberColumnsLabel.empty()) {
        auto* caption = new QLabel(FromUtf8(request.memberColumnsLabel), this);
        txtMemberColumns = new QLineEdit(this);
        txtMemberColumns->setObjectName("txtMemberColumns");
        txtMemberColumns->setAccessibleName(caption->text().remove(QLatin1Char('&')));
        caption->setBuddy(txtMemberColumns);
        grid->addWidget(caption, row, 0);
        grid->addWidget(txtMemberColumns, row++, 1);
    }
    whole->addLayout(grid);

    if (request.pasteAllowed) {
        rdoPasted = new QRadioButton(tr("&Pasted scores, one a line (a first line that is no number names them):"), this);
        rdoPasted->setObjectName("rdoPasted");
        txtPasted = new QPlainTextEdit(this);
        txtPasted->setObjectName("txtPasted");
        txtPasted->setAccessibleName(tr("Pasted scores"));
        // Tab leaves the box instead of typing a tab, so the keyboard can reach the buttons below.
        txtPasted->setTabChangesFocus(true);
        whole->addWidget(rdoPasted);
        whole->addWidget(txtPasted);
        // Choosing the other source toggles both radio buttons, so SourceChanged runs twice; it
        // derives everything from rdoFile, and the repeat changes nothing.
        connect(rdoPasted, &QRadioButton::toggled, this, [this] { SourceChanged(); });
    }

    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    whole->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(cmdBrowse, &QPushButton::clicked, this, [this] { Browse(); });
    connect(txtFile, &QLineEdit::editingFinished, this, [this] { ListColumns(); });
    connect(rdoFile, &QRadioButton::toggled, this, [this] { SourceChanged(); });
    // rdoFile was checked before its signal was connected, so the first enabling has to be done by
    // hand.
    SourceChanged();
}

void ControlsDialog::SourceChanged()
{
    // Widgets are only disabled, not cleared, so switching back finds the earlier entries.
    const bool file = rdoFile->isChecked();
    txtFile->setEnabled(file);
    cmdBrowse->setEnabled(file);
    for (QComboBox* box : cboColumns)
        box->setEnabled(file);
    if (txtMemberColumns != nullptr)
        txtMemberColumns->setEnabled(file);
    if (txtPasted != nullptr)
        txtPasted->setEnabled(!file);
}

void ControlsDialog::Browse()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Controls file"), txtFile->text(),
                                                      tr("CSV files (*.csv);;All files (*)"));
    if (path.isEmpty())
        return;
    txtFile->setText(path);
    // setText does not emit editingFinished, so the lists are filled here.
    ListColumns();
}

void ControlsDialog::ListColumns()
{
    std::vector<std::string> names;
    try {
        // Read before any list is touched, so a failure cannot leave them half filled.
        names = ReadControlsHeader(QFile::encodeName(txtFile->text()).toStdString());
    } catch (const ControlsFileError&) {
        return;  // the reading on OK names what is wrong
    }
    for (std::size_t i = 0; i < cboColumns.size(); ++i) {
        QComboBox* box = cboColumns[i];
        // Kept because clear() also empties the edit field. With "Score" typed and a header of ID
        // and Age, the list offers those two and the field still says "Score". With nothing typed,
        // index -1 undoes Qt's selection of the first item added.
        const QString typed = box->currentText();
        box->clear();
        for (const std::string& name : names)
            box->addItem(FromUtf8(name));
        // A typed column stays; else the list waits for a choice.
        if (typed.isEmpty())
            box->setCurrentIndex(-1);
        else
            box->setCurrentText(typed);
    }
}

ControlsAnswer ControlsDialog::Answer() const
{
    ControlsAnswer answer;
    const bool file = rdoFile->isChecked();
    if (file)
        answer.file = QFile::encodeName(txtFile->text()).toStdString();
    // Filled for pasted scores too, one entry a label, empty where nothing was chosen.
    for (QComboBox* box : cboColumns)
        answer.columns.push_back(ToUtf8(box->currentText()));
    if (txtMemberColumns != nullptr)
        answer.memberColumns = ToUtf8(txtMemberColumns->text());
    if (!file && txtPasted != nullptr)
        answer.pasted = ToUtf8(txtPasted->toPlainText());
    return answer;
}
