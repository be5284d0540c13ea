#include "phonebookmodel.h"

#include <QAtomicPointer>
#include <QSqlDatabase>

namespace {
QAtomicPointer<PhoneBookModel> installedModel;
QAtomicPointer<PhoneBookModel> fallbackModel;
}

PhoneBookModel::PhoneBookModel(QObject* parent)
    : QSqlTableModel(parent, QSqlDatabase::database())
{
}

bool PhoneBookModel::regionList(QStringList&)
{
    return false;
}

bool PhoneBookModel::productList(QStringList&)
{
    return false;
}

bool PhoneBookModel::salesmanList(QStringList&)
{
    return false;
}

bool PhoneBookModel::customerClassList(QStringList&)
{
    return false;
}

bool PhoneBookModel::shopList(QStringList&)
{
    return false;
}

void PhoneBookModel::setDefaultModel(PhoneBookModel* model)
{
    installedModel.storeRelease(model);
}

PhoneBookModel* PhoneBookModel::defaultModel()
{
    if (PhoneBookModel* model = installedModel.loadAcquire())
        return model;
    if (!fallbackModel.loadAcquire())
        fallbackModel.storeRelease(new PhoneBookModelUnDefined(nullptr));
    return fallbackModel.loadAcquire();
}

bool PhoneBookModel::installed()
{
    return installedModel.loadAcquire() != nullptr;
}

QString PhoneBookModel::nameFor(const QString& fax, const QString& connection)
{
    if (PhoneBookModel* model = installedModel.loadAcquire())
        return model->nameByFax(fax, connection);
    return PhoneBookModelUnDefined::notice();
}

PhoneBookModelUnDefined::PhoneBookModelUnDefined(QObject* parent)
    : PhoneBookModel(parent)
{
}

void PhoneBookModelUnDefined::keywordFilter(const QString&) { }

QString PhoneBookModelUnDefined::nameByFax(const QString&, const QString&) const
{
    return notice();
}

QString PhoneBookModelUnDefined::notice()
{
    return tr("客户表不存在,程序为正确设置");
}
