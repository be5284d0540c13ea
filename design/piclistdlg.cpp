/*
 * Connects the chooser's buttons to the embedded PicListView and turns the view's openWaySelected
 * signal into the dialog's result. The OK button only closes the dialog through reject(), so a
 * picture is taken solely by doSelected().
 */
#include "piclistdlg.h"
#include "ui_piclistdlg.h"

#include "piclistmodel.h"

PicListDlg::PicListDlg(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::PicListDlg)
{
    ui->setupUi(this);
    connect(ui->tbAdd, &QToolButton::clicked, ui->view, &PicListView::add);
    connect(ui->tbEdit, &QToolButton::clicked, ui->view, &PicListView::edit);
    connect(ui->tbDel, &QToolButton::clicked, ui->view, &PicListView::del);
    connect(ui->tbSearch, &QToolButton::clicked, this, &PicListDlg::search);
    connect(ui->leKeywords, &QLineEdit::returnPressed, this, &PicListDlg::search);
    connect(ui->view, &PicListView::openWaySelected, this, &PicListDlg::doSelected);
    connect(ui->tbOk, &QToolButton::clicked, this, &PicListDlg::reject);
}

PicListDlg::~PicListDlg()
{
    delete ui;
}

void PicListDlg::search()
{
    ui->view->search(ui->leKeywords->text());
}

void PicListDlg::doSelected(int id)
{
    picId = id;
    // The row is read afresh; if it is gone, picName and picData come out empty while picId keeps
    // the id.
    const PicListModel record(id);
    picName = record.name;
    picData = record.pic_data;
    accept();
}
