/*
 * Walks the program's editing dialogs through being left, and checks that a changed one asks
 * before its typed text is lost. A table pairs each form with a factory and a function that
 * changes it; the main test reads that table by index, leaves an unchanged instance once, then
 * leaves a changed instance three times, answering no, no and yes. A second test searches the
 * program's headers for dialog classes and compares them with the same table and with a list of
 * exempt ones, so both must be kept in step with the program. The database, program directory and
 * current user prepared at the start are shared by every row.
 */
#include "chineseui.h"
#include "customercategoryform.h"
#include "customerform.h"
#include "deliverycompayform.h"
#include "deliverywatch.h"
#include "designform.h"
#include "designsettingdlg.h"
#include "editguard.h"
#include "extcostform.h"
#include "inventorycheckform.h"
#include "inventoryform.h"
#include "inventoryleftform.h"
#include "inventorysetting.h"
#include "localsetting.h"
#include "loginoption.h"
#include "manufacturerform.h"
#include "modemsetdlg.h"
#include "orderdescriptiondlg.h"
#include "orderform.h"
#include "orderitemform.h"
#include "parameterdlg.h"
#include "payform.h"
#include "piclistform.h"
#include "printlogcolorsetdlg.h"
#include "privilegesettingdlg.h"
#include "regionform.h"
#include "roleform.h"
#include "saleform.h"
#include "saleitemform.h"
#include "salesmanform.h"
#include "sendfaxform.h"
#include "settingdlg.h"
#include "shopform.h"
#include "stepdefineform.h"
#include "stepitemform.h"
#include "stockinform.h"
#include "stockoutform.h"
#include "testsupport.h"
#include "userform.h"
#include "usermodel.h"
#include "warningcolordlg.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>

// An editing form holding typed changes asks before it drops them, by Escape as by its close button or
// the window's; answered no, it stays open with what was typed; unchanged, it closes at once. Every
// dialog class of the program is either walked here or listed with why it holds nothing of that kind.
class TestEditForms : public QObject {
    Q_OBJECT

    using Make = std::function<QDialog*()>;
    using Change = std::function<void(QDialog*)>;
    // One row of the table. The member with a default comes last, so that a row may leave it out
    // and mean that Escape works.
    struct Form {
        // The class name without its namespace. It labels the test row, is checked against the
        // object the factory makes, and is looked up among the class names found in the headers.
        const char* name;
        // Gives a new form at each call, owned by the caller; the test calls it twice per row.
        Make make;
        // Run only once the form is on screen, because the search for a field may depend on
        // visibility. A failed check inside it returns from this function alone, so the caller has
        // to ask whether the test has failed.
        Change change;
        // Whether Escape leaves the form at all (some forms ignore it).
        bool escapes = true;
    };

    // Types into the named field, or into the form's first field that takes typing.
    static Change typeInto(const QString& field = QString())
    {
        // The name is captured by value: the function outlives the call that made it, and a
        // captured reference would dangle.
        return [field](QDialog* form) {
            QWidget* target = nullptr;
            if (!field.isEmpty()) {
                target = form->findChild<QWidget*>(field);
            } else {
                // With no name given, the first suitable line in child order is taken. On a form
                // not yet shown no line counts as visible, and the search would find nothing.
                for (QLineEdit* line : form->findChildren<QLineEdit*>()) {
                    // The editor inside an editable combo box is also a line edit, so it is passed
                    // over here; a combo box is changed only when named.
                    if (line->isVisible() && line->isEnabled() && !line->isReadOnly()
                        && !qobject_cast<QComboBox*>(line->parentWidget())) {
                        target = line;
                        break;
                    }
                }
            }
            QVERIFY2(target, qPrintable(field));
            // Text is appended to what is there, so the result always differs from the loaded
            // value: "12" becomes "127" and an empty line "7". A digit suits number and name
            // fields alike. Setting text from code emits textChanged but not textEdited, so a form
            // has to notice the change without the latter.
            if (auto* line = qobject_cast<QLineEdit*>(target))
                line->setText(line->text() + QStringLiteral("7"));
            else if (auto* text = qobject_cast<QTextEdit*>(target))
                text->setPlainText(text->toPlainText() + QStringLiteral("改"));
            else if (auto* plain = qobject_cast<QPlainTextEdit*>(target))
                plain->setPlainText(plain->toPlainText() + QStringLiteral("改"));
            else if (auto* box = qobject_cast<QComboBox*>(target))
                box->setEditText(box->currentText() + QStringLiteral("改"));
            else
                QFAIL("no field to type into");
        };
    }
    // Colours a listed entry, as a double click and the colour picker do.
    static Change colourEntry()
    {
        // Needs at least one entry in the list, which is why a print name is added before the
        // tests start.
        return [](QDialog* form) {
            auto* list = form->findChild<QListWidget*>();
            QVERIFY(list && list->count() > 0);
            list->item(0)->setBackground(QColor(QStringLiteral("#123456")));
        };
    }
    // Types into a cell of the form's table, kept until the save.
    static Change typeIntoCell(const QString& view)
    {
        return [view](QDialog* form) {
            auto* table = form->findChild<QAbstractItemView*>(view);
            QVERIFY(table && table->model());
            // An empty table gets a row first, since there would otherwise be no cell to change.
            if (table->model()->rowCount() == 0)
                QVERIFY(table->model()->insertRow(0));
            // The last column of the first row: with three columns, that is column 2. The model
            // must accept the value, or the check on setData fails the row.
            const QModelIndex cell = table->model()->index(0, table->model()->columnCount() - 1);
            QVERIFY(table->model()->setData(cell, QStringLiteral("改过")));
        };
    }

    // Moves an entry into the form's chosen list, as its arrow button does.
    static Change chooseEntry(const QString& list)
    {
        return [list](QDialog* form) {
            auto* chosen = form->findChild<QTreeWidget*>(list);
            QVERIFY(chosen);
            // The tree takes ownership of the new item, so nothing here deletes it.
            chosen->addTopLevelItem(new QTreeWidgetItem(QStringList { QStringLiteral("用户管理") }));
        };
    }

    template <typename T> static Make plain()
    {
        // The type needs a constructor callable without arguments. The form has no parent, so
        // whoever calls the factory must delete it.
        return [] { return new T; };
    }

    static QList<Form> forms()
    {
        // The order is fixed, so an index taken from one call finds the same row in the next. Rows
        // ending in false are left through close() instead of Escape.
        return {
            { "CustomerForm", plain<CustomerForm>(), typeInto("leName") },
            { "CustomerCategoryForm", plain<CustomerCategoryForm>(), typeInto("leName") },
            { "DeliveryCompayForm", plain<DeliveryCompayForm>(), typeInto("leName") },
            { "ManufacturerForm", plain<ManufacturerForm>(), typeInto("leTel") },
            { "RegionForm", plain<RegionForm>(), typeInto() },
            { "SalesmanForm", plain<SalesmanForm>(), typeInto("leName") },
            { "ShopForm", plain<ShopForm>(), typeInto("leName") },
            { "PayForm", plain<PayForm>(), typeInto("lePayMoney") },
            { "DesignSettingDlg", plain<DesignSettingDlg>(), typeInto("leWidth") },
            { "DesignForm", plain<DesignForm>(), typeInto("leName") },
            { "PicListForm", plain<PicListForm>(), typeInto("leName") },
            { "OrderForm", plain<OrderForm>(), typeInto("teNote") },
            { "OrderItemForm", plain<OrderItemForm>(), typeInto() },
            { "OrderDescriptionDlg", plain<OrderDescriptionDlg>(), typeInto("teDescription") },
            { "ExtCostForm", plain<ExtCostForm>(), typeInto("leName") },
            { "SendFaxForm", plain<SendFaxForm>(), typeInto("leNote") },
            { "ModemSetDlg", plain<ModemSetDlg>(), typeInto("leInitParam") },
            { "InventoryForm", plain<InventoryForm>(), typeInto("leName"), false },
            { "InventoryCheckForm", plain<InventoryCheckForm>(), typeInto() },
            { "InventoryLeftForm", plain<InventoryLeftForm>(), typeInto() },
            { "StockInForm", plain<StockInForm>(), typeInto() },
            { "StockOutForm", plain<StockOutForm>(), typeInto() },
            { "InventorySetting", plain<InventorySetting>(), typeIntoCell("unitView") },
            { "PrintLogColorSetDlg", plain<PrintLogColorSetDlg>(), colourEntry() },
            { "StepDefineForm", plain<StepDefineForm>(), typeInto("leStepName") },
            { "StepItemForm", plain<StepItemForm>(), typeInto("leQuantity") },
            { "SaleForm", plain<SaleForm>(), typeInto("leDiscount") },
            { "SaleItemForm", plain<SaleItemForm>(), typeInto() },
            { "SettingDlg", plain<workshop::SettingDlg>(), typeInto("leLineNum") },
            { "WarningColorDlg", plain<workshop::WarningColorDlg>(), colourEntry() },
            { "RoleForm", plain<RoleForm>(), typeInto("leRole") },
            { "UserForm", plain<UserForm>(), typeInto("leUsername") },
            { "PrivilegeSettingDlg", plain<PrivilegeSettingDlg>(), chooseEntry("twTo") },
            { "LoginOption", plain<LoginOption>(), typeInto("leServerName"), false },
            { "ParameterDlg", plain<ParameterDlg>(), typeIntoCell("view") },
        };
    }

    // Dialogs that hold nothing a leaving could drop, each with why.
    static QHash<QString, QString> notEditing()
    {
        // The reasons are for the reader; the check uses only the class names.
        const QString message = QStringLiteral("a message, a question or a notice");
        const QString prompt = QStringLiteral("a prompt or a picker: its answer is what the caller asked for");
        const QString atOnce
            = QStringLiteral("a list whose additions, changes and deletions are stored as they are made");
        const QString view = QStringLiteral("shows or sends on, stores nothing");
        return {
            { "XInfoDlg", message },
            { "XErrorDlg", message },
            { "XQuestionDlg", message },
            { "NotifyDlg", message },
            { "FaxConfirmDlg", message },
            { "AboutDlg", message },
            { "XInputDlg", prompt },
            { "ParamListItemDlg", prompt },
            { "MultiSelectCmdDlg", prompt },
            { "GlassPicker", prompt },
            { "MaterialColorPicker", prompt },
            { "MaterialSpecPicker", prompt },
            { "ItemSelectForm", prompt },
            { "ReportAddDlg", prompt },
            { "OutHelpIfAsk", prompt },
            { "OutHelpInput", prompt },
            { "OutHelpMultiSelect", prompt },
            { "OutHelpParent", prompt },
            { "OutHelpProcess", prompt },
            { "OutHelpQuic", prompt },
            { "CustomerCategoryDlg", atOnce },
            { "CustomerDlg", atOnce },
            { "DeliveryCompanyDlg", atOnce },
            { "RegionDlg", atOnce },
            { "SalesmanDlg", atOnce },
            { "ShopDlg", atOnce },
            { "PicListDlg", atOnce },
            { "DesignDlg", atOnce },
            { "ExtCostDlg", atOnce },
            { "StepDefineDlg", atOnce },
            { "WorkerDlg", atOnce },
            { "RoleDlg", atOnce },
            { "UserDlg", atOnce },
            { "PhoneBookDlg", atOnce },
            { "PayDlg", atOnce },
            { "InventoryDlg", atOnce },
            { "InventoryLeftDlg", atOnce },
            { "MaterialSpecDlg", atOnce },
            { "ParamListPanel", atOnce },
            { "CostDetailDlg", view },
            { "BackReasonDlg", view },
            { "ForwardFaxForm", view },
            { "MakeLogDlg", view },
            { "StaMake", view },
            { "StaMakeSearchPanel", view },
            { "SaleSearchPanel", view },
            { "InventorySearchPanel", view },
            { "PdfPreviewDlg", view },
            { "PrintViewDialog", view },
            { "TDPreviewDialog", view },
            { "ScriptDebugDlg", view },
            { "FormulaHelp", view },
            { "ServerStuffDlg", QStringLiteral("its buttons do nothing: it has nothing to store") },
            { "DbSqlRepairDlg", QStringLiteral("runs a statement when asked; nothing is kept for later") },
            { "NewDatabaseDlg", QStringLiteral("makes a database when asked; nothing is kept for later") },
            { "LoginDlg", QStringLiteral("a login: leaving it ends the program") },
            { "MakeGiveDlg",
                QStringLiteral("a batch's assignment groups, made again from the batch; every hide drops them") },
            { "SystemParamDlg", QStringLiteral("Escape does nothing; its switches are stored as they change") },
        };
    }

    // What the form's line and text fields show.
    static QStringList fieldTexts(QDialog* form)
    {
        // Texts are gathered by kind of field, in child order, so two lists taken from the same
        // form can be compared directly. Editors inside combo boxes are included, being line edits
        // too. Colours and table cells are not part of the list.
        QStringList texts;
        for (QLineEdit* line : form->findChildren<QLineEdit*>())
            texts << line->text();
        for (QTextEdit* text : form->findChildren<QTextEdit*>())
            texts << text->toPlainText();
        for (QPlainTextEdit* plain : form->findChildren<QPlainTextEdit*>())
            texts << plain->toPlainText();
        return texts;
    }

    static QPushButton* closeButton(QDialog* form)
    {
        for (QPushButton* button : form->findChildren<QPushButton*>()) {
            // The shortcut mark is taken out of a copy of the label, so "关闭(&C)" is compared as
            // "关闭(C)" and the button itself is unchanged. Only the beginning has to match.
            const QString text = button->text().remove(QLatin1Char('&'));
            if (button->isVisible()
                && (text.startsWith(QStringLiteral("关闭")) || text.startsWith(QStringLiteral("取消"))))
                return button;
        }
        // No such button is a normal outcome; the caller then closes the window instead.
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QString error;
        // A failed check in this function keeps the test functions from running, so no form is
        // made without its database.
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
        UserModel::currentUser()->loadByName(UserModel::superUserName());
        installChineseUi();
        // A print name for the colour list to show.
        LocalSetting::addPrintName({ QStringLiteral("报价单") });
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    // Runs after each row, not just after each function, so a failure here is reported against the
    // form that caused it.
    void cleanup() { QVERIFY(DialogAnswer::settled()); }

    void asksBeforeDropping_data()
    {
        // A row carries only its position in the table. Being named after the class, a single form
        // can be run alone, as in asksBeforeDropping:OrderForm.
        QTest::addColumn<int>("index");
        const QList<Form> all = forms();
        for (int i = 0; i < all.size(); ++i)
            QTest::newRow(all.at(i).name) << i;
    }
    void asksBeforeDropping()
    {
        QFETCH(int, index);
        const Form f = forms().at(index);
        {
            // Unchanged, the form goes at once.
            std::unique_ptr<QDialog> form(f.make());
            // The second half serves classes inside a namespace: workshop::SettingDlg does not
            // inherit "SettingDlg" by name, but its full name ends with it.
            QVERIFY(form->inherits(f.name) || QByteArray(form->metaObject()->className()).endsWith(f.name));
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form.get()));
            if (f.escapes)
                QTest::keyClick(form.get(), Qt::Key_Escape);
            else
                form->close();
            // Waits for the form to hide, as the closing may finish only after the key or close
            // call has returned.
            QTRY_VERIFY(!form->isVisible());
        }
        // A fresh instance, as the first has already been left. It is still read after it closes
        // and is deleted by this pointer, so a form must not delete itself on closing.
        std::unique_ptr<QDialog> form(f.make());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        f.change(form.get());
        // A check that failed while changing the form ended only that function; without this the
        // test would go on with an unchanged form.
        if (QTest::currentTestFailed())
            return;
        // Taken after the change, so the later comparisons prove that the typed text survived and
        // not merely the loaded one.
        const QStringList typed = fieldTexts(form.get());
        // The question comes once the leaving key or close is done: a question's own loop inside it would let
        // the form go while the event still goes on to it.
        DeliveryWatch watch;
        QStringList inside;
        // Escape (or the window's close button where Escape does nothing) asks; "no" keeps what was typed.
        DialogAnswer::press(QStringLiteral("否(N)"));
        // The answer is set before the form is left and the question's text is read afterwards.
        // Each of the three rounds sets its own answer.
        inside = watch.during([&] {
            if (f.escapes)
                QTest::keyClick(form.get(), Qt::Key_Escape);
            else
                form->close();
        });
        QVERIFY2(inside.isEmpty(), qPrintable(inside.join(QLatin1Char('\n'))));
        // Compared with the program's own wording, so that some other message box does not pass
        // for this question.
        QVERIFY2(DialogAnswer::lastText().contains(EditGuard::questionText()), qPrintable(DialogAnswer::lastText()));
        QVERIFY(form->isVisible());
        QCOMPARE(fieldTexts(form.get()), typed);
        // The window's close asks the same.
        DialogAnswer::press(QStringLiteral("否(N)"));
        // The same changed form is left again: had the first "no" marked it as unchanged, it would
        // close here without asking.
        inside = watch.during([&] { form->close(); });
        QVERIFY2(inside.isEmpty(), qPrintable(inside.join(QLatin1Char('\n'))));
        QVERIFY2(DialogAnswer::lastText().contains(EditGuard::questionText()), qPrintable(DialogAnswer::lastText()));
        QVERIFY(form->isVisible());
        QCOMPARE(fieldTexts(form.get()), typed);
        // The form's own close button, pressed from the keyboard, asks the same; "yes" drops the changes and
        // closes the form.
        DialogAnswer::press(QStringLiteral("是(Y)"));
        inside = watch.during([&] {
            // Looked up only now, since a button counts only while visible. Space presses and
            // releases the focused button, which clicks it.
            if (QPushButton* button = closeButton(form.get())) {
                button->setFocus();
                QTest::keyClick(button, Qt::Key_Space);
            } else {
                form->close();
            }
        });
        QVERIFY2(inside.isEmpty(), qPrintable(inside.join(QLatin1Char('\n'))));
        QVERIFY2(DialogAnswer::lastText().contains(EditGuard::questionText()), qPrintable(DialogAnswer::lastText()));
        QTRY_VERIFY(!form->isVisible());
        // Dropping changes must not look like a save to a caller that reads the dialog's result.
        QCOMPARE(form->result(), int(QDialog::Rejected));
    }

    // Every dialog class of the program is walked above or listed with why it holds nothing to drop: the
    // next editing form cannot be left out unseen.
    void everyDialogIsClassified()
    {
        // Matches only classes derived directly and publicly from QDialog: "class PayDlg : public
        // QDialog" gives PayDlg. A class derived from another dialog class is not matched.
        static const QRegularExpression dialogClass(QStringLiteral("\\bclass\\s+(\\w+)\\s*:\\s*public\\s+QDialog\\b"));
        QSet<QString> walked;
        for (const Form& f : forms())
            walked << QString::fromLatin1(f.name);
        // The stock documents' editors are walked through their shared form.
        walked << QStringLiteral("StockDocumentForm");
        const QHash<QString, QString> exempt = notEditing();
        QStringList unclassified;
        QStringList both;
        // Every dialog name met in the headers, kept to find exempt names that no longer match a
        // class.
        QSet<QString> seen;
        for (const auto& [relative, text] : TestSupport::programSources({ QStringLiteral("*.h") })) {
            // A header may declare several dialogs, so all matches are taken.
            auto classes = dialogClass.globalMatch(text);
            while (classes.hasNext()) {
                const QString name = classes.next().captured(1);
                seen << name;
                // A name in both lists contradicts itself: it would be walked as an editing form
                // and excused as holding nothing. Names are collected first and checked after the
                // loop, so one run reports all of a kind.
                if (walked.contains(name) && exempt.contains(name))
                    both << name;
                else if (!walked.contains(name) && !exempt.contains(name))
                    unclassified << relative + QLatin1Char(' ') + name;
            }
        }
        QVERIFY2(unclassified.isEmpty(), qPrintable(unclassified.join(QLatin1Char('\n'))));
        QVERIFY2(both.isEmpty(), qPrintable(both.join(QLatin1Char('\n'))));
        // A listed class that is gone would keep a name the next class could take unseen.
        QStringList gone;
        // Only the exempt list needs this, being plain text; a form removed from the program would
        // stop its factory in forms() from compiling.
        for (auto it = exempt.cbegin(); it != exempt.cend(); ++it)
            if (!seen.contains(it.key()))
                gone << it.key();
        QVERIFY2(gone.isEmpty(), qPrintable(gone.join(QLatin1Char('\n'))));
    }
};

// Supplies main() with a QApplication, which the widgets need.
QTEST_MAIN(TestEditForms)
#include "tst_editforms.moc"
