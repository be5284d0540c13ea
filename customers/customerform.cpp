/*
 * Edits one customer in a dialog and stores it through CustomerModel. The constructor fills the
 * four choice boxes and load() copies a stored customer into the widgets; without load() the id
 * stays -1 and the form describes a new one. save() checks the input, copies the widgets into
 * m_record and closes the dialog once the model has stored it, while a failed save leaves it open
 * with a message. The browse and manage slots open the master list dialogs and bring the pick
 * back.
 */
#include "customerform.h"

#include "combotext.h"
#include "customercategorydlg.h"
#include "customercategorymodel.h"
#include "customermodel.h"
#include "deliverycompanydlg.h"
#include "editguard.h"
#include "moneytext.h"
#include "numberfield.h"
#include "pinyindb.h"
#include "regiondlg.h"
#include "regionmodel.h"
#include "salesmandlg.h"
#include "salesmanmodel.h"
#include "shopdlg.h"
#include "shopmodel.h"
#include "xinfodlg.h"

#include <QLocale>

namespace {
// Runs a master list dialog; when an entry was picked, the box gets the fresh list and the pick.
template <typename Dlg> void pickInto(QWidget* parent, QComboBox* box, QStringList (*names)())
{
    Dlg dlg(parent);
    if (dlg.exec() != QDialog::Accepted)
        return;
    ComboText::fill(box, names());
    // findText() gives -1 for a name missing from the fresh list, which leaves the box without a
    // selection.
    box->setCurrentIndex(box->findText(dlg.getCurrentName()));
}
}

CustomerForm::CustomerForm(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    m_edits = new EditGuard(this);
    fillCombos();
    connect(pbSave, &QPushButton::clicked, this, &CustomerForm::save);
    connect(pbReset, &QPushButton::clicked, this, &CustomerForm::reset);
    connect(tbMore, &QToolButton::clicked, this, &CustomerForm::showMore);
    connect(tbBrowseDelivery, &QToolButton::clicked, this, &CustomerForm::browseDelivery);
    connect(tbBrowseRegion, &QToolButton::clicked, this, &CustomerForm::browseRegion);
    connect(tbManageSalesman, &QToolButton::clicked, this, &CustomerForm::manageSalesman);
    connect(tbManageCategory, &QToolButton::clicked, this, &CustomerForm::manageCategory);
    connect(tbShop, &QToolButton::clicked, this, &CustomerForm::manageShop);
    // textChanged fires for setText() as well as for typing, so setName() proposes a code at once.
    connect(leName, &QLineEdit::textChanged, this, &CustomerForm::autoPinyin);
    gbMore->hide();
    // The dialog keeps to its size hint and so resizes itself when showMore() shows or hides
    // gbMore.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void CustomerForm::fillCombos()
{
    ComboText::fill(cbCategory, CustomerCategoryModel::getNames());
    ComboText::fill(cbShop, ShopModel::getNames());
    ComboText::fill(cbRegion, RegionModel::getNames());
    ComboText::fill(cbSalesman, SalesmanModel::getNames());
}

void CustomerForm::setName(const QString& name)
{
    leName->setText(name);
}

// Defined here because unique_ptr needs the complete CustomerModel to delete it, and the header
// only declares that class.
CustomerForm::~CustomerForm() = default;

void CustomerForm::load(int id)
{
    this->id = id;
    m_record = std::make_unique<CustomerModel>(id);
    const CustomerModel& c = *m_record;
    leName->setText(c.name);
    // Has to follow the name: setting the name runs autoPinyin(), which would replace the stored
    // code with a proposed one.
    leCode->setText(c.code);
    leTel->setText(c.telephone);
    leFax->setText(c.fax);
    leAddress->setText(c.address);
    ComboText::show(cbRegion, c.region);
    ComboText::show(cbSalesman, c.salesman);
    ComboText::show(cbCategory, c.category);
    ComboText::show(cbShop, c.shop);
    leDelivery->setText(c.delivery);
    leLinkman->setText(c.linkman);
    lePhone->setText(c.phone);
    leEmail->setText(c.email);
    leWebsite->setText(c.website);
    leQQ->setText(c.qq);
    // In full: an unchanged form saves the discount as it was, not rounded to six digits.
    leDiscount->setText(MoneyText::text(c.discount));
    teNote->setPlainText(c.note);
}

void CustomerForm::save()
{
    // Both input checks come before m_record is touched, so a refused form leaves the loaded
    // values as they were.
    if (NumberField::refuseUnacceptable({ leDiscount }))
        return;
    if (leName->text().isEmpty()) {
        leName->setStyleSheet(QStringLiteral("background-color: rgb(255, 176, 178);"));
        leName->setFocus();
        return;
    }
    // A record already held for this id is kept, since it knows the values the form started from.
    // A new customer gets its record here on the first save; CustomerModel(-1) loads nothing.
    if (!m_record || m_record->id != id)
        m_record = std::make_unique<CustomerModel>(id);
    CustomerModel& c = *m_record;
    c.name = leName->text();
    c.code = leCode->text();
    c.telephone = leTel->text();
    c.fax = leFax->text();
    c.address = leAddress->text();
    c.region = cbRegion->currentText();
    c.salesman = cbSalesman->currentText();
    c.category = cbCategory->currentText();
    c.delivery = leDelivery->text();
    c.linkman = leLinkman->text();
    c.phone = lePhone->text();
    c.email = leEmail->text();
    c.website = leWebsite->text();
    c.qq = leQQ->text();
    c.discount = NumberField::toDouble(leDiscount);
    c.note = teNote->toPlainText();
    c.shop = cbShop->currentText();
    if (c.save()) {
        accept();
        return;
    }
    switch (c.saveError()) {
    case Record::Duplicate:
        XInfoDlg::information(this, tr("提示"), tr("保存失败!改用户已经存在"));
        break;
    case Record::RowMissing:
        XInfoDlg::information(this, tr("提示"), tr("保存失败!该客户已被删除"));
        break;
    case Record::Conflict:
    case Record::TooLong:
    case Record::Busy:
        XInfoDlg::information(this, tr("提示"), c.saveErrorText());
        break;
    default:
        XInfoDlg::information(this, tr("提示"), tr("保存失败!数据库出错"));
        break;
    }
}

void CustomerForm::reset()
{
    leName->clear();
    leCode->clear();
    leTel->clear();
    leFax->clear();
    leAddress->clear();
    cbRegion->clear();
    cbSalesman->clear();
    cbCategory->clear();
    cbShop->clear();
    leDelivery->clear();
    leLinkman->clear();
    lePhone->clear();
    leEmail->clear();
    leWebsite->clear();
    leQQ->clear();
    leDiscount->clear();
    teNote->clear();
}

void CustomerForm::showMore(bool on)
{
    gbMore->setVisible(on);
}

void CustomerForm::browseDelivery()
{
    DeliveryCompanyDlg dlg(this);
    if (dlg.exec() == QDialog::Accepted)
        leDelivery->setText(dlg.name);
}

void CustomerForm::manageCategory()
{
    pickInto<CustomerCategoryDlg>(this, cbCategory, &CustomerCategoryModel::getNames);
}

void CustomerForm::manageSalesman()
{
    pickInto<SalesmanDlg>(this, cbSalesman, &SalesmanModel::getNames);
}

void CustomerForm::browseRegion()
{
    pickInto<RegionDlg>(this, cbRegion, &RegionModel::getNames);
}

void CustomerForm::manageShop()
{
    pickInto<ShopDlg>(this, cbShop, &ShopModel::getNames);
}

// Looks each character up in PinyinDb and appends the first of its initials; a character without
// any adds nothing. toUcs4() keeps a character beyond the 16-bit range whole, where QString holds
// it as two surrogates. The result replaces whatever leCode holds, a code typed by hand included,
// at each change of the name.
void CustomerForm::autoPinyin()
{
    const QString name = leName->text().trimmed();
    QString code;
    for (const char32_t ch : name.toUcs4()) {
        const QStringList initials = PinyinDb::instance()->initialsOf(QString::fromUcs4(&ch, 1));
        if (!initials.isEmpty())
            code += initials.first();
    }
    leCode->setText(code);
}

void CustomerForm::reject()
{
    // Escape and the window's close button arrive here too, through QDialog; accept() after a
    // successful save does not, so nothing is asked then.
    if (m_edits->mayLeave())
        QDialog::reject();
}
