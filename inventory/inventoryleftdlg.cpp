#include "inventoryleftdlg.h"

#include "inventoryleftview.h"

#include <QDate>
#include <QSplitter>

InventoryLeftDlg::InventoryLeftDlg(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(view);
    splitter->addWidget(gbExt);
    mainLayout->addWidget(splitter);
    deFrom->setDate(QDate::currentDate().addDays(-7));
    deTo->setDate(QDate::currentDate());
    connect(leKeyword, &QLineEdit::returnPressed, this, &InventoryLeftDlg::search);
    connect(pbSearch, &QPushButton::clicked, this, &InventoryLeftDlg::search);
    connect(pbDel, &QPushButton::clicked, view, &InventoryLeftView::del);
    connect(pbClean, &QPushButton::clicked, view, &InventoryLeftView::cleanTrash);
    connect(pbAdd, &QPushButton::clicked, view, &InventoryLeftView::add);
    search();
}

void InventoryLeftDlg::search()
{
    view->search(deFrom->date(), deTo->date(), leKeyword->text());
}

void InventoryLeftDlg::showItem(const QString& name, const QString& spec, const QString& color)
{
    show();
    leKeyword->setText(name);
    // The profile's pieces of every day: the dates bound only the searches the user runs.
    view->search(QDate(), QDate(), name);
    view->selectProfile(name, spec, color);
    view->activateWindow();
    view->setFocus();
}

void InventoryLeftDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The list was read when the window was made; shown again, it reads what changed meanwhile.
    if (shownBefore)
        view->refresh();
    shownBefore = true;
}
