/*
 * Asks for one line of text in a modal dialog; both constructors share setUp(), where Enter and
 * the OK button are wired to accept, and text() reads the field afterwards.
 */
#include "xinputdlg.h"
#include "numberfield.h"
#include "ui_xinputdlg.h"


XInputDlg::XInputDlg(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::XInputDlg)
{
    setUp();
}

XInputDlg::XInputDlg(const QString& title, QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::XInputDlg)
{
    setUp();
    setWindowTitle(title);
}

XInputDlg::~XInputDlg()
{
    delete ui;
}

void XInputDlg::setUp()
{
    ui->setupUi(this);
    connect(ui->leValue, &QLineEdit::returnPressed, this, &QDialog::accept);
    connect(ui->pbOk, &QToolButton::clicked, this, &QDialog::accept);
}

void XInputDlg::setLabelText(const QString& text)
{
    ui->lInfo->setText(text);
    resize(sizeHint());
}

void XInputDlg::setText(const QString& text)
{
    ui->leValue->setText(text);
    ui->leValue->selectAll();
    // A validator already present is kept, so repeated calls do not pile up new ones owned by the
    // dialog.
    if (!ui->leValue->validator())
        ui->leValue->setValidator(new NumberField::WholeValidator(this));
}

void XInputDlg::setValue(int value)
{
    setText(QString::number(value));
}

QString XInputDlg::text() const
{
    return ui->leValue->text();
}
