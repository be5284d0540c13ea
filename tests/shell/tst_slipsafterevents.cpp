#include "chineseui.h"
#include "deliverywatch.h"
#include "designform.h"
#include "designsettingdlg.h"
#include "extcostform.h"
#include "inventorycheckform.h"
#include "inventoryform.h"
#include "inventoryleftform.h"
#include "itemselectform.h"
#include "orderform.h"
#include "orderitemform.h"
#include "parameterdlg.h"
#include "payform.h"
#include "saleform.h"
#include "saleitemform.h"
#include "settingdlg.h"
#include "stepitemform.h"
#include "stockinform.h"
#include "stockoutform.h"
#include "systemparamdlg.h"
#include "testsupport.h"
#include "usermodel.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTreeView>
#include <QValidator>
#include <QtTest>

#include <functional>
#include <memory>

namespace {
// A number field of a form: a line edit with a validator, a number spin box, or a list's cell holding a
// number.
struct NumberField {
    QPointer<QWidget> widget;
    QPointer<QAbstractItemView> view;
    QPersistentModelIndex cell;
    QString name;
};

bool isNumber(const QVariant& value)
{
    const int type = value.typeId();
    return type == QMetaType::Int || type == QMetaType::Double || type == QMetaType::LongLong || type == QMetaType::UInt
        || type == QMetaType::ULongLong;
}

// The form's number fields: line edits with a validator, number spin boxes, and the number cells of its lists'
// first rows.
QList<NumberField> numberFields(QWidget* form)
{
    QList<NumberField> fields;
    for (QWidget* widget : form->findChildren<QWidget*>()) {
        if (!widget->isVisible() || !widget->isEnabled())
            continue;
        if (auto* line = qobject_cast<QLineEdit*>(widget)) {
            if (line->validator() && !line->isReadOnly() && !qobject_cast<QAbstractSpinBox*>(line->parentWidget()))
                fields << NumberField { line, nullptr, {}, line->objectName() };
        } else if (auto* box = qobject_cast<QAbstractSpinBox*>(widget)) {
            if (!box->isReadOnly() && !box->inherits("QDateTimeEdit"))
                fields << NumberField { box, nullptr, {}, box->objectName() };
        } else if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
            QAbstractItemModel* model = view->model();
            if (!model || model->rowCount() == 0)
                continue;
            for (int column = 0; column < model->columnCount(); ++column) {
                const QModelIndex cell = model->index(0, column);
                const auto* table = qobject_cast<const QTableView*>(view);
                const auto* tree = qobject_cast<const QTreeView*>(view);
                if ((table && table->isColumnHidden(column)) || (tree && tree->isColumnHidden(column)))
                    continue;
                if ((model->flags(cell) & Qt::ItemIsEditable) && isNumber(cell.data(Qt::EditRole)))
                    fields << NumberField { nullptr, view, cell,
                        view->objectName() + QLatin1Char(':') + model->headerData(column, Qt::Horizontal).toString() };
            }
        }
    }
    return fields;
}

QString valueOf(const NumberField& field)
{
    if (field.view)
        return field.cell.data(Qt::EditRole).toString();
    if (auto* line = qobject_cast<QLineEdit*>(field.widget))
        return line->text();
    if (auto* box = qobject_cast<QAbstractSpinBox*>(field.widget))
        return box->text();
    return QString();
}

// The field's editor with the slip typed over what it holds.
QWidget* typeSlip(const NumberField& field, const QString& slip)
{
    QWidget* editor = field.widget;
    if (field.view) {
        field.view->setFocus();
        field.view->setCurrentIndex(field.cell);
        field.view->edit(field.cell);
        editor = QApplication::focusWidget();
        if (!editor || editor == field.view || !field.view->isAncestorOf(editor))
            return nullptr;
    } else {
        editor->setFocus(Qt::TabFocusReason);
        if (!QTest::qWaitFor([&] { return editor->hasFocus(); }))
            return nullptr;
    }
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, slip);
    return editor;
}

// A focusable place of the form other than the field, to click on.
QWidget* elsewhere(QWidget* form, QWidget* editor, const NumberField& field)
{
    for (QLineEdit* line : form->findChildren<QLineEdit*>())
        if (line != editor && line != field.widget && line->isVisible() && line->isEnabled()
            && !qobject_cast<QAbstractSpinBox*>(line->parentWidget()) && !line->parentWidget()->inherits("QComboBox")
            && (!field.view || !field.view->isAncestorOf(line)))
            return line;
    return nullptr;
}
}

// Every number field and list cell of the program's forms given text it cannot take, then Enter, Tab, a click
// elsewhere or the window's close: no message opens while that key, click or close is being delivered (the
// widget that got it may be gone when a message's own loop returns), the form lives, and every other field
// keeps what it held.
class TestSlipsAfterEvents : public QObject {
    Q_OBJECT

    using Make = std::function<QDialog*()>;
    struct Form {
        const char* name;
        Make make;
    };
    enum Leave { ByEnter, ByTab, ByClick, ByClose };

    template <typename T> static Make plain()
    {
        return [] { return new T; };
    }

    static QList<Form> forms()
    {
        return {
            { "PayForm", plain<PayForm>() },
            { "DesignSettingDlg", plain<DesignSettingDlg>() },
            { "DesignForm", plain<DesignForm>() },
            { "OrderForm", plain<OrderForm>() },
            { "OrderItemForm", plain<OrderItemForm>() },
            { "ExtCostForm", plain<ExtCostForm>() },
            { "InventoryForm", plain<InventoryForm>() },
            { "InventoryCheckForm", plain<InventoryCheckForm>() },
            { "InventoryLeftForm", plain<InventoryLeftForm>() },
            { "ItemSelectForm", plain<ItemSelectForm>() },
            { "StockInForm", plain<StockInForm>() },
            { "StockOutForm", plain<StockOutForm>() },
            { "StepItemForm", plain<StepItemForm>() },
            { "SaleForm", plain<SaleForm>() },
            { "SaleItemForm", plain<SaleItemForm>() },
            { "SettingDlg", plain<workshop::SettingDlg>() },
            { "ParameterDlg", plain<ParameterDlg>() },
            { "SystemParamDlg", plain<SystemParamDlg>() },
        };
    }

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

    void slipTellsAfterTheEvent_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("leave");
        const QList<Form> all = forms();
        const char* leaves[] = { "Enter", "Tab", "click elsewhere", "close" };
        for (int i = 0; i < all.size(); ++i)
            for (int leave = ByEnter; leave <= ByClose; ++leave)
                QTest::addRow("%s, %s", all.at(i).name, leaves[leave]) << i << leave;
    }
    void slipTellsAfterTheEvent()
    {
        QFETCH(int, index);
        QFETCH(int, leave);
        const Form f = forms().at(index);
        ModalCloser closer;
        DeliveryWatch watch;
        QDialog* made = f.make();
        const QPointer<QDialog> form(made);
        const auto gone = qScopeGuard([&] { delete form.data(); });
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.data()));
        const QList<NumberField> fields = numberFields(form);
        QVERIFY2(!fields.isEmpty(), "no number field");
        int walked = 0;
        for (int i = 0; i < fields.size(); ++i) {
            const NumberField& field = fields.at(i);
            if (field.widget && (!field.widget->isVisible() || !field.widget->isEnabled()))
                continue;
            // Back in the form once a message owed before has gone.
            form->activateWindow();
            QTRY_VERIFY(QApplication::activeWindow() == form);
            const QString slip = QStringLiteral("2.5x");
            const QString was = valueOf(field);
            QWidget* editor = typeSlip(field, slip);
            // A list's column its delegate gives no editor is none the clerk types.
            if (!editor && field.view)
                continue;
            QVERIFY2(editor, qPrintable(field.name));
            ++walked;
            // What the form holds with the slip typed: the leaving and its message change none of it.
            QStringList held;
            for (const NumberField& each : fields)
                held << valueOf(each);
            QWidget* other = elsewhere(form, editor, field);
            const QStringList inside = watch.during([&] {
                if (leave == ByEnter)
                    QTest::keyClick(editor, Qt::Key_Return);
                else if (leave == ByTab)
                    QTest::keyClick(editor, Qt::Key_Tab);
                else if (leave == ByClick && other)
                    QTest::mouseClick(other, Qt::LeftButton);
                else if (leave == ByClick)
                    form->setFocus(Qt::MouseFocusReason);
                else
                    form->close();
            });
            // A form's question about its own leaving comes after the close too.
            QVERIFY2(inside.isEmpty(), qPrintable(field.name + QLatin1String(": ") + inside.join(QLatin1Char('\n'))));
            // What the form owes the clerk comes now.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            QVERIFY2(form, qPrintable(field.name));
            for (int j = 0; j < fields.size(); ++j)
                if (j != i && (fields.at(j).widget || fields.at(j).view))
                    QVERIFY2(valueOf(fields.at(j)) == held.at(j),
                        qPrintable(fields.at(j).name + QLatin1String(" after ") + field.name));
            if (leave == ByClose)
                break;
            // The slip taken back, for the next field.
            if (auto* line = qobject_cast<QLineEdit*>(field.widget))
                line->setText(was);
            if (field.view)
                QTRY_VERIFY(!field.view->viewport()->findChild<QLineEdit*>()
                    || !field.view->viewport()->findChild<QLineEdit*>()->text().contains(slip));
            QVERIFY2(form->isVisible() || leave == ByEnter, qPrintable(field.name));
            if (!form->isVisible())
                break;
        }
        QVERIFY2(walked > 0, "no number field typed");
    }
};

QTEST_MAIN(TestSlipsAfterEvents)
#include "tst_slipsafterevents.moc"
