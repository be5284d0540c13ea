/*
 * Lists the locally stored print names, each painted in its shared colour. The list items are the
 * working state: recolouring changes an item's background and deleting destroys the item. Saving
 * reads text and background back from the items that remain.
 */
#include "printlogcolorsetdlg.h"

#include "editguard.h"
#include "localsetting.h"
#include "systemparam.h"

#include <QColorDialog>

PrintLogColorSetDlg::PrintLogColorSetDlg(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    m_edits = new EditGuard(this);
    loadPrintNames();
    connect(lwPrint, &QListWidget::itemDoubleClicked, this, &PrintLogColorSetDlg::selectColor);
    connect(pbOk, &QPushButton::clicked, this, &PrintLogColorSetDlg::save);
    connect(tbDel, &QToolButton::clicked, this, &PrintLogColorSetDlg::del);
}

void PrintLogColorSetDlg::loadPrintNames()
{
    lwPrint->clear();
    for (const QString& name : LocalSetting::getPrintNames()) {
        auto* item = new QListWidgetItem(name, lwPrint);
        const QColor color = SystemParam::getColor(name);
        // Without a valid colour the item keeps its empty brush, by which save() recognises it as
        // uncoloured.
        if (color.isValid())
            item->setBackground(color);
    }
}

void PrintLogColorSetDlg::selectColor(QListWidgetItem* item)
{
    const QColor color = QColorDialog::getColor(Qt::white, nullptr);
    // A cancelled colour dialog returns an invalid colour, so the item keeps its background.
    if (color.isValid())
        item->setBackground(color);
}

void PrintLogColorSetDlg::del()
{
    // Deleting an item also takes it out of the list; with no current item this deletes null,
    // which does nothing.
    delete lwPrint->currentItem();
}

void PrintLogColorSetDlg::save()
{
    QStringList names;
    for (int i = 0; i < lwPrint->count(); ++i) {
        const QListWidgetItem* item = lwPrint->item(i);
        // An unset brush still reports valid black, hence the style test below.
        const QColor color = item->background().color();
        // A stored value that is no colour is left as it is rather than replaced by black.
        if (item->background().style() != Qt::NoBrush && color.isValid())
            SystemParam::setColor(item->text(), color);
        else if (!SystemParam::getValue(item->text()).isValid())
            SystemParam::setColor(item->text(), Qt::white);
        names << item->text();
    }
    LocalSetting::setPrintNames();
    LocalSetting::addPrintName(names);
    accept();
}

void PrintLogColorSetDlg::reject()
{
    if (m_edits->mayLeave())
        QDialog::reject();
}
