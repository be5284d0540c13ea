#include "customerform.h"
#include "designform.h"
#include "extcostform.h"
#include "inventorycheckform.h"
#include "inventoryform.h"
#include "orderform.h"
#include "orderitemform.h"
#include "payform.h"
#include "salesmanform.h"
#include "stepdefineform.h"
#include "stepitemform.h"
#include "testsupport.h"
#include "usermodel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QtTest>

#include <functional>
#include <memory>

// A form opened for a new record shows in its editable choices only what someone chose: a list read from a table
// does not put its first name (a salesman, a region, a payee) into the record unseen.
class TestFormChoices : public QObject {
    Q_OBJECT

    using Make = std::function<QDialog*()>;
    struct Form {
        const char* name;
        Make make;
    };
    template <typename T> static Make plain()
    {
        return [] { return new T; };
    }

    // The record forms with editable choices filled from the database.
    static QList<Form> forms()
    {
        return {
            { "CustomerForm", plain<CustomerForm>() },
            { "SalesmanForm", plain<SalesmanForm>() },
            { "PayForm", plain<PayForm>() },
            { "InventoryForm", plain<InventoryForm>() },
            { "InventoryCheckForm", plain<InventoryCheckForm>() },
            { "StepDefineForm", plain<StepDefineForm>() },
            { "StepItemForm", plain<StepItemForm>() },
            { "DesignForm", plain<DesignForm>() },
            { "OrderForm", plain<OrderForm>() },
            { "OrderItemForm", plain<OrderItemForm>() },
            { "ExtCostForm", plain<ExtCostForm>() },
        };
    }

    // Choices that open on a value of their own, each with why.
    static QHash<QString, QString> ownValues()
    {
        const QString fixed = QStringLiteral("a fixed list of the form's own, the first the usual one");
        return {
            { "StepDefineForm.cbMeasure", fixed },
            { "StepItemForm.cbMeasure", fixed },
            { "ExtCostForm.cbUnit", fixed },
            // The designs window puts the group it shows into a new design's form.
            { "DesignForm.cbGroup", QStringLiteral("the group the designs window shows") },
        };
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
        UserModel::currentUser()->loadByName(UserModel::superUserName());
        for (const char* sql : {
                 "INSERT INTO `salesman` (`name`) VALUES ('王强')",
                 "INSERT INTO `region` (`name`) VALUES ('华东')",
                 "INSERT INTO `customer_category` (`name`) VALUES ('金牌')",
                 "INSERT INTO `shop` (`name`) VALUES ('一店')",
                 "INSERT INTO `unit` (`unit`) VALUES ('樘')",
                 "INSERT INTO `color` (`color`) VALUES ('白')",
                 "INSERT INTO `design_group` (`name`, `level`) VALUES ('平开窗', 0)",
                 "INSERT INTO `step_define` (`step_name`, `measure`, `unit`, `default_worker`) VALUES ('下料', "
                 "'按门扇数', '樘', '张三')",
                 "INSERT INTO `param_list` (`key_name`, `value_name`) VALUES ('payee', '李会计'), ('usage', '订金'), "
                 "('method', '现金')",
             })
            QVERIFY2(TestSupport::exec(QString::fromUtf8(sql)), sql);
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void cleanup() { QVERIFY(DialogAnswer::settled()); }

    void newRecordShowsNoChoice_data()
    {
        QTest::addColumn<int>("index");
        const QList<Form> all = forms();
        for (int i = 0; i < all.size(); ++i)
            QTest::newRow(all.at(i).name) << i;
    }
    void newRecordShowsNoChoice()
    {
        QFETCH(int, index);
        const Form f = forms().at(index);
        std::unique_ptr<QDialog> form(f.make());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        const QHash<QString, QString> own = ownValues();
        QStringList chosen;
        for (QComboBox* box : form->findChildren<QComboBox*>()) {
            const QString name = QString::fromLatin1(f.name) + QLatin1Char('.') + box->objectName();
            if (box->isEditable() && box->count() > 0 && !own.contains(name) && !box->currentText().isEmpty())
                chosen << name + QLatin1Char(' ') + box->currentText();
        }
        QVERIFY2(chosen.isEmpty(), qPrintable(chosen.join(QLatin1Char('\n'))));
    }

    // Every dialog whose form has an editable choice is walked above or listed with why it is no record form: the
    // next form cannot be left out unseen.
    void everyFormWithChoicesIsWalked()
    {
        const QString settings = QStringLiteral("settings of this workstation, shown as they stand");
        const QString search = QStringLiteral("a search, whose choices are applied when ticked");
        const QString picker = QStringLiteral("a picker: its choice is what the caller asked for");
        const QHash<QString, QString> noRecord {
            { "LoginOption", settings },
            { "ModemSetDlg", settings },
            { "workshop::SettingDlg", settings },
            { "StaMake", search },
            { "StaMakeSearchPanel", search },
            { "ItemSelectForm", picker },
            { "MaterialColorPicker", picker },
            { "MaterialSpecPicker", picker },
        };
        static const QRegularExpression dialog(QStringLiteral("<class>([\\w:]+)</class>\\s*<widget class=\"QDialog\""));
        // An editable combo box: its own properties, up to the widget's end, hold editable = true.
        const auto hasEditableCombo = [](const QString& text) {
            const QString opening = QStringLiteral("<widget class=\"QComboBox\"");
            for (qsizetype at = text.indexOf(opening); at >= 0; at = text.indexOf(opening, at + 1)) {
                const QString own = text.mid(at, text.indexOf(QStringLiteral("</widget>"), at) - at);
                static const QRegularExpression editable(QStringLiteral("name=\"editable\">\\s*<bool>true"));
                if (own.contains(editable))
                    return true;
            }
            return false;
        };
        QSet<QString> walked;
        for (const Form& f : forms())
            walked << QString::fromLatin1(f.name);
        QStringList missing;
        for (const auto& [relative, text] : TestSupport::programSources({ QStringLiteral("*.ui") })) {
            const QRegularExpressionMatch top = dialog.match(text);
            if (top.hasMatch() && hasEditableCombo(text) && !walked.contains(top.captured(1))
                && !noRecord.contains(top.captured(1)))
                missing << relative + QLatin1Char(' ') + top.captured(1);
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestFormChoices)
#include "tst_formchoices.moc"
