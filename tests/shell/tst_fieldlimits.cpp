#include "customercategoryform.h"
#include "customerform.h"
#include "deliverycompayform.h"
#include "inventoryform.h"
#include "manufacturerform.h"
#include "recordsql.h"
#include "regionform.h"
#include "roleform.h"
#include "rowtest.h"
#include "salesmanform.h"
#include "shopform.h"
#include "stepdefineform.h"
#include "stepitemform.h"
#include "testsupport.h"
#include "userform.h"
#include "usermodel.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QtTest>

#include <functional>
#include <memory>

using namespace RowTest;

namespace {

// A form with free text fields, the table it stores into and its save button.
struct TextForm {
    const char* name;
    const char* table;
    const char* saveButton;
    std::function<QDialog*()> open;
    // Fields of long text columns, which take what is typed whole.
    QStringList wholeText = {};
};

// The step form saves nothing until a step is defined: the fixture defines one first.
QDialog* stepItemForm()
{
    RecordSql::exec(QStringLiteral("INSERT INTO `step_define` (`step_name`, `measure`, `unit`, `price`) VALUES "
                                   "('下料', '按数量', '樘', 5)"));
    return new StepItemForm;
}

QList<TextForm> textForms()
{
    return {
        { "客户资料", "customer", "pbSave", [] { return new CustomerForm; } },
        { "地区", "region", "pbSave", [] { return new RegionForm; } },
        { "门店", "shop", "pbSave", [] { return new ShopForm; } },
        { "业务员", "salesman", "pbSave", [] { return new SalesmanForm; } },
        { "送货公司", "delivery_company", "pbSave", [] { return new DeliveryCompayForm; } },
        { "客户类别", "customer_category", "pbSave", [] { return new CustomerCategoryForm; } },
        { "物品资料", "inventory", "pbSave", [] { return new InventoryForm; } },
        { "生产厂家", "manufacturer", "pbOk", [] { return new ManufacturerForm; } },
        { "角色", "role", "pbOk", [] { return new RoleForm; }, { "leNote" } },
        { "环节定义", "step_define", "pbSave", [] { return new StepDefineForm; } },
        { "用户", "user", "pbOk", [] { return new UserForm; } },
        { "加工环节", "step_item", "pbSave", &stepItemForm, { "leItemCode", "leSize" } },
    };
}

// The lengths of the table's text columns.
QList<int> textLengths(const QString& table)
{
    QList<int> lengths;
    for (const QString& l : rows("SELECT `CHARACTER_MAXIMUM_LENGTH` FROM `information_schema`.`COLUMNS` WHERE "
                                 "`TABLE_SCHEMA` = DATABASE() AND `TABLE_NAME` = ? AND `DATA_TYPE` = 'varchar'",
             { table }))
        lengths << l.toInt();
    return lengths;
}

}

// Every free text field of a form either takes no more than its column holds, or the refused save names
// the field and how many characters it takes: never a bare database error.
class TestFieldLimits : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
        UserModel::currentUser()->loadByName(UserModel::superUserName());
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void cleanup() { QVERIFY(DialogAnswer::settled()); }

    void longTextNamesItsFieldAndLimit_data()
    {
        QTest::addColumn<int>("form");
        const QList<TextForm> forms = textForms();
        for (int f = 0; f < forms.size(); ++f)
            QTest::newRow(forms.at(f).name) << f;
    }
    void longTextNamesItsFieldAndLimit()
    {
        QFETCH(int, form);
        const TextForm t = textForms().at(form);
        const QString count = QStringLiteral("SELECT COUNT(*) FROM `%1`").arg(QLatin1String(t.table));
        const QStringList before = rows(count);
        std::unique_ptr<QDialog> dialog(t.open());
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        // Typed as a user types, so a field's own limit and validator apply.
        const QString typed(300, QChar(0x957f));
        QList<QLineEdit*> typedInto;
        for (QLineEdit* edit : dialog->findChildren<QLineEdit*>()) {
            // A date, time or number box's own line edit is no free text field, nor is a number field.
            // A password is stored as its hash, not as typed.
            if (!edit->isVisibleTo(dialog.get()) || !edit->isEnabled() || edit->isReadOnly()
                || qobject_cast<QAbstractSpinBox*>(edit->parentWidget()) || edit->validator()
                || edit->echoMode() != QLineEdit::Normal || t.wholeText.contains(edit->objectName()))
                continue;
            edit->clear();
            // keyClicks takes Latin-1 only: each character goes as a key carrying its text.
            for (const QChar c : typed)
                QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
            if (!edit->text().isEmpty())
                typedInto << edit;
        }
        QVERIFY(!typedInto.isEmpty());
        bool limited = true;
        for (const QLineEdit* edit : std::as_const(typedInto))
            limited = limited && edit->text().size() < typed.size();
        if (limited)
            return;
        DialogAnswer::press(QStringLiteral("确定"));
        dialog->findChild<QAbstractButton*>(QLatin1String(t.saveButton))->click();
        const QString message = DialogAnswer::lastText();
        const QRegularExpressionMatch named
            = QRegularExpression(QStringLiteral("“([^”]+)”太长，最多(\\d+)个字")).match(message);
        QVERIFY2(named.hasMatch(), qPrintable(message));
        QVERIFY2(textLengths(QLatin1String(t.table)).contains(named.captured(2).toInt()), qPrintable(message));
        QCOMPARE(rows(count), before);
    }
};

QTEST_MAIN(TestFieldLimits)
#include "tst_fieldlimits.moc"
