/*
 * Edits the current company together with its logo and its grid of bank cards. Texts and logo stay
 * in the dialog until save(), while adding or deleting a card reaches the database at once. Since
 * both of those read the grid again, they first store the typed cells through keepTypedCards() and
 * give up if that fails. Refusals are shown to the user and leave the dialog open.
 */
#include "manufacturerform.h"

#include "bankcardmodel.h"
#include "columnlimit.h"
#include "editguard.h"
#include "filelimit.h"
#include "gridedits.h"
#include "manufacturermodel.h"
#include "record.h"
#include "recordsql.h"
#include "xinfodlg.h"

#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPixmap>

ManufacturerForm::ManufacturerForm(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    m_edits = new EditGuard(this);
    ColumnLimit::limit(QStringLiteral("manufacturer"),
        { { leName, "name" }, { leTel, "tel" }, { leFax, "fax" }, { leAddress, "address" }, { leWebsite, "website" },
            { leEmail, "email" }, { leCode, "code" } });
    // reject() is virtual, so this connection arrives at the override below and its question about
    // unsaved changes.
    connect(pbCancel, &QPushButton::clicked, this, &QDialog::reject);
    m_cards = new BankCardModel(this);
    // Typed cells are stored with the company at 确定, on the transaction road (the grid's own submit at each Enter
    // would write past it and drop its refusal).
    m_cards->setEditStrategy(QSqlTableModel::OnManualSubmit);
    view->setModel(m_cards);
    m_cards->select();
    view->hideColumn(0);
    view->hideColumn(4);
    load(ManufacturerModel::getCurrentName());
    connect(pbOk, &QPushButton::clicked, this, &ManufacturerForm::save);
    connect(tbAdd, &QToolButton::clicked, this, &ManufacturerForm::addBankCard);
    connect(tbDel, &QToolButton::clicked, this, &ManufacturerForm::delBankCard);
    connect(tbBrowse, &QToolButton::clicked, this, &ManufacturerForm::browseLogo);
    connect(tbClear, &QToolButton::clicked, this, &ManufacturerForm::clearLogo);
}

void ManufacturerForm::load(const QString& name)
{
    const ManufacturerModel company(name);
    leName->setText(company.name);
    leTel->setText(company.tel);
    leFax->setText(company.fax);
    leWebsite->setText(company.website);
    leEmail->setText(company.email);
    leCode->setText(company.code);
    leAddress->setText(company.address);
    // The bytes are held apart from the label, because save() stores them exactly as read and not
    // the drawn picture.
    m_logo = company.logo_data;
    showLogo();
}

void ManufacturerForm::showLogo()
{
    QPixmap picture;
    // An empty logo and bytes that do not decode as a picture both clear the label; m_logo itself
    // is left alone.
    if (!m_logo.isEmpty() && picture.loadFromData(m_logo))
        lLogo->setPixmap(picture);
    else
        lLogo->clear();
}

void ManufacturerForm::save()
{
    // Looked up by the current name, not the typed one. Renaming A to B must find the row of A and
    // change its name; searching for B would miss it. Loading first also keeps fields the form
    // does not show, such as the logo text.
    ManufacturerModel company(ManufacturerModel::getCurrentName());
    company.name = leName->text();
    company.tel = leTel->text();
    company.fax = leFax->text();
    company.website = leWebsite->text();
    company.email = leEmail->text();
    company.code = leCode->text();
    company.address = leAddress->text();
    company.logo_data = m_logo;
    QString why;
    // Cards go first: if they are refused, the company is not written and the user can correct the
    // cells.
    if (!GridEdits::saveFields(m_cards, &why)) {
        XInfoDlg::information(this, tr("提示"), why);
        return;
    }
    if (company.save()) {
        accept();
        return;
    }
    // A logo too large for a backup is refused before any statement.
    QString tooLarge;
    // The record's save() reports an oversized logo and a failed write alike as false, so the size
    // is tested again to pick the right message.
    if (!FileLimit::fits(company.logo_data.size(), &tooLarge)) {
        XInfoDlg::information(this, tr("提示"), tooLarge);
        return;
    }
    XInfoDlg::information(this, tr("提示"), RecordSql::failureText(tr("保存失败:公司信息已被其他用户删除。")));
}

void ManufacturerForm::browseLogo()
{
    const QString fileName
        = QFileDialog::getOpenFileName(this, tr("选择Logo文件"), QStringLiteral("./"), tr("Logo (*.png *.jpg)"));
    if (fileName.isEmpty())
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QString why;
    // Tested on the file's size before reading, so an oversized file is not pulled into memory.
    // The previous logo survives this and the earlier exits.
    if (!FileLimit::fits(file.size(), &why)) {
        XInfoDlg::information(this, tr("提示"), why);
        return;
    }
    m_logo = file.readAll();
    showLogo();
}

void ManufacturerForm::clearLogo()
{
    m_logo.clear();
    lLogo->clear();
}

bool ManufacturerForm::keepTypedCards()
{
    // The cards are read again after a card is added or deleted, which would drop what was typed into them.
    QString why;
    if (GridEdits::saveFields(m_cards, &why))
        return true;
    XInfoDlg::information(this, tr("提示"), why);
    return false;
}

void ManufacturerForm::addBankCard()
{
    if (!keepTypedCards())
        return;
    // The id -1 makes this a new card. It is stored with only its company set, and the user fills
    // in the rest in the grid.
    BankCardModel card(-1);
    card.manufacturer = ManufacturerModel::getCurrentName();
    if (!card.save())
        XInfoDlg::information(this, tr("提示"), RecordSql::failureText());
    m_cards->select();
}

void ManufacturerForm::delBankCard()
{
    const QModelIndex current = view->currentIndex();
    if (!current.isValid()) {
        QMessageBox::information(this, tr("提示"), tr("请选择"), QMessageBox::Ok);
        return;
    }
    // Taken before the typed cells are stored, since that step may change the grid and the row the
    // index refers to.
    const int id = m_cards->index(current.row(), 0).data().toInt();
    if (!keepTypedCards())
        return;
    if (!Record::removeFoundRow(QStringLiteral("bank_card"), id))
        XInfoDlg::information(this, tr("提示"), RecordSql::failureText(tr("删除失败:这张银行卡已被其他用户删除。")));
    // Read again even after a failure, so a card already deleted elsewhere disappears from the
    // grid.
    m_cards->select();
}

void ManufacturerForm::reject()
{
    // Escape and closing the window also come through here; without the base call the dialog
    // remains visible.
    if (m_edits->mayLeave())
        QDialog::reject();
}
