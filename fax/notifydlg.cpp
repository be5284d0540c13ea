#include "notifydlg.h"

#include "phonebookdlg.h"
#include "phonebookmodel.h"

NotifyDlg::NotifyDlg(QWidget* parent)
    : QDialog(parent)
    , m_model(PhoneBookModel::defaultModel())
{
    setupUi(this);
    connect(pbBrowse, &QPushButton::clicked, this, &NotifyDlg::browseCustomer);
    connect(pbYes, &QPushButton::clicked, this, [this] {
        hide();
        emit answered();
    });
    connect(pbNo, &QPushButton::clicked, this, [this] {
        hide();
        emit refused();
    });
}

void NotifyDlg::setCaller(const QString& number)
{
    leNumber->setText(number);
    leCustomer->setText(number.isEmpty() ? QString() : m_model->nameByFax(number));
}

void NotifyDlg::browseCustomer()
{
    PhoneBookDlg dlg(this);
    dlg.exec();
}
