#pragma once
// The controls dialog: where an analysis window takes its controls' statistics from, a
// controls file and its columns (each chosen from the file's header, or typed), or a
// column of scores pasted from a spreadsheet. QtDialogs::ChooseControls shows it modally;
// tests fill its widgets and read the answer.
#include <vector>

#include <QDialog>

#include "ui/Dialogs.h"

class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class ControlsDialog : public QDialog {
    Q_OBJECT
public:
    ControlsDialog(const ControlsRequest& request, QWidget* parent = nullptr);

    // The file and columns, or the pasted scores, as the widgets hold them now.
    ControlsAnswer Answer() const;
    // Lists the header's columns of the file named in txtFile in each column's list (a file
    // that cannot be read leaves them as they are: the columns can still be typed).
    void ListColumns();

    QRadioButton* rdoFile = nullptr;
    QLineEdit* txtFile = nullptr;
    QPushButton* cmdBrowse = nullptr;
    std::vector<QComboBox*> cboColumns;       // one a column label, "cboColumn1", ...
    QLineEdit* txtMemberColumns = nullptr;    // null without a group's columns
    QRadioButton* rdoPasted = nullptr;        // null when pasting is not allowed
    QPlainTextEdit* txtPasted = nullptr;
    QDialogButtonBox* buttons = nullptr;

private:
    void Browse();
    void SourceChanged();
};
