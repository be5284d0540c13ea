/*
 * Puts text that is not an acceptable number into a form's line edit, calls the form's save and
 * checks that it is refused. Each data row brings a factory for the form, the object name of the
 * edit, the text, the expected message and a function that reads what is stored. The stored value
 * is read before the form is built and again after the save, and the two must agree. The form must
 * also stay unaccepted and keep the typed text.
 */
#include "chineseui.h"
#include "customercategoryform.h"
#include "customerform.h"
#include "designsettingdlg.h"
#include "localsetting.h"
#include "rowtest.h"
#include "systemparam.h"
#include "systemparamdlg.h"
#include "testsupport.h"
#include "usermodel.h"

#include <QLineEdit>
#include <QtTest>

#include <functional>
#include <memory>

using namespace RowTest;

// Forms that store a number typed into a plain line edit refuse, naming the field and saying what it takes,
// text that does not read as one of those, and store nothing: "九折" was a discount of 0, "-3" a gap of 3.
class TestNumberForms : public QObject {
    Q_OBJECT

    using Factory = std::function<QDialog*()>;
    // What the form stores, read after its save.
    using Stored = std::function<QString()>;

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
        UserModel::currentUser()->loadByName(UserModel::superUserName());
        installChineseUi();
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void cleanup() { QVERIFY(DialogAnswer::settled()); }

    void unreadableNumberIsRefused_data()
    {
        QTest::addColumn<Factory>("make");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        // What the message says: the field by its name, what it takes, and the text.
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<Stored>("stored");
        // Counts by the name the factory below fills in, so the two must match; a save that went
        // through would raise the count.
        const Stored customers
            = [] { return scalar("SELECT COUNT(*) FROM `customer` WHERE `name` = '新客户'").toString(); };
        const Stored categories
            = [] { return scalar("SELECT COUNT(*) FROM `customer_category` WHERE `name` = '新品牌'").toString(); };
        // Both sizes go into one string, so a change to either shows up whichever field was being
        // tested.
        const Stored icon = [] {
            return QStringLiteral("%1x%2").arg(LocalSetting::getIconWidth()).arg(LocalSetting::getIconHeight());
        };
        const Stored params = [] {
            return QStringLiteral("%1/%2").arg(SystemParam::getLeftForInstallLen()).arg(SystemParam::getDueDayCount());
        };
        // The name is filled in so that the discount is the only thing left to refuse.
        const Factory customer = [] {
            auto* form = new CustomerForm;
            form->leName->setText("新客户");
            return form;
        };
        QTest::newRow("customer, discount in words") << customer << "leDiscount"
                                                     << "九折"
                                                     << "“折扣”不是数字:九折" << customers;
        // The text is not worked out as a division: 9/10 is refused, not taken as 0.9.
        QTest::newRow("customer, a fraction") << customer << "leDiscount"
                                              << "9/10"
                                              << "“折扣”不是数字:9/10" << customers;
        // A parser that stops at the first bad character would accept 0.9 here. The lambda is
        // wrapped in Factory because the streamed type has to match the column's type.
        QTest::newRow("category, discount with a unit") << Factory([] {
            auto* form = new CustomerCategoryForm;
            form->leName->setText("新品牌");
            return form;
        }) << "leDiscount"
                                                        << "0.9折"
                                                        << "“折扣”不是数字:0.9折" << categories;
        // A whole-number field says so, whatever the text: a fraction and a decimal alike.
        QTest::newRow("formula pictures, width") << Factory([] { return new DesignSettingDlg; }) << "leWidth"
                                                 << "2/3"
                                                 << "“宽”只能是整数:2/3" << icon;
        // Cutting off the decimals would store 80 without a word.
        QTest::newRow("formula pictures, height in decimals")
            << Factory([] { return new DesignSettingDlg; }) << "leHeight"
            << "80.5"
            << "“高”只能是整数:80.5" << icon;
        // Whole millimetres and days, at least one: a stored 0 or less would read back as the default.
        QTest::newRow("installation gap, a letter") << Factory([] { return new SystemParamDlg; }) << "leLeftForInstall"
                                                    << "1o"
                                                    << "“安装预留缝隙”只能是不小于1的整数:1o" << params;
        // Reads as a whole number, so only the lower limit refuses it.
        QTest::newRow("installation gap below nothing")
            << Factory([] { return new SystemParamDlg; }) << "leLeftForInstall"
            << "-3"
            << "“安装预留缝隙”只能是不小于1的整数:-3" << params;
        // The value just under the limit: 1 is the smallest number the message allows.
        QTest::newRow("installation gap of nothing") << Factory([] { return new SystemParamDlg; }) << "leLeftForInstall"
                                                     << "0"
                                                     << "“安装预留缝隙”只能是不小于1的整数:0" << params;
        QTest::newRow("days to delivery in words") << Factory([] { return new SystemParamDlg; }) << "leDueDayCount"
                                                   << "七"
                                                   << "“预计交货期限”只能是不小于1的整数:七" << params;
        // Above the minimum of 1, so it is refused only for not being whole.
        QTest::newRow("days to delivery, a fraction of a day")
            << Factory([] { return new SystemParamDlg; }) << "leDueDayCount"
            << "2.5"
            << "“预计交货期限”只能是不小于1的整数:2.5" << params;
    }
    void unreadableNumberIsRefused()
    {
        QFETCH(Factory, make);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        QFETCH(Stored, stored);
        // Taken before the form exists, so anything its construction stored would count as a
        // change too.
        const QString before = stored();
        std::unique_ptr<QDialog> form(make());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // Found by object name, so renaming the edit in a form breaks its rows here.
        auto* edit = form->findChild<QLineEdit*>(field);
        QVERIFY(edit);
        // setText() is not held back by a validator, so the text reaches save() even where typing
        // it would be blocked.
        edit->setText(typed);
        // Comes before the save because the call below returns only when save() has finished,
        // message included.
        DialogAnswer::press(QStringLiteral("确定"));
        // Invoked by name because QDialog itself has no save(); the result is false if the form
        // does not offer it as a slot or invokable method.
        QVERIFY(QMetaObject::invokeMethod(form.get(), "save"));
        QVERIFY2(DialogAnswer::lastText().contains(refusal), qPrintable(DialogAnswer::lastText()));
        // A number is never said to be none, nor the refused form invited.
        if (refusal.contains(QStringLiteral("只能是")))
            QVERIFY2(
                !DialogAnswer::lastText().contains(QStringLiteral("不是数字")), qPrintable(DialogAnswer::lastText()));
        // Rejected is also the result a dialog starts with, so this shows that save() did not
        // accept the form.
        QCOMPARE(form->result(), int(QDialog::Rejected));
        QCOMPARE(stored(), before);
        // The text stays in the edit, so the user can correct it instead of typing it again.
        QCOMPARE(edit->text(), typed);
    }
};

QTEST_MAIN(TestNumberForms)
#include "tst_numberforms.moc"
