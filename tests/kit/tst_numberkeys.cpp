#include "numberfield.h"
#include "testsupport.h"

#include <QDialog>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <functional>

// A number field takes the whole typed text, whatever its validator would drop, and a save that reads it
// refuses it naming the field; typed numbers the validator takes read as typed.
class TestNumberKeys : public QObject {
    Q_OBJECT

    using Make = std::function<QValidator*(QObject*)>;

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China)); }
    void cleanup() { QVERIFY(DialogAnswer::settled()); }

    void typed_data()
    {
        QTest::addColumn<Make>("make");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("reads");
        const Make decimal = [](QObject* p) {
            auto* v = new QDoubleValidator(p);
            v->setNotation(QDoubleValidator::StandardNotation);
            return v;
        };
        const Make whole = [](QObject* p) { return new QIntValidator(p); };
        const Make money = [](QObject* p) {
            auto* v = new QDoubleValidator(-1e12, 1e12, 2, p);
            v->setNotation(QDoubleValidator::StandardNotation);
            return v;
        };
        const Make positive = [](QObject* p) { return new QIntValidator(0, 999, p); };
        QTest::newRow("decimal, a fraction") << decimal << "2/3" << false;
        QTest::newRow("decimal, a letter") << decimal << "12a" << false;
        QTest::newRow("decimal, as shown") << decimal << "2.5" << true;
        QTest::newRow("whole, a decimal point") << whole << "2.5" << false;
        QTest::newRow("whole, as shown") << whole << "-25" << true;
        QTest::newRow("money, a third decimal") << money << "1.234" << false;
        QTest::newRow("money, as shown") << money << "1234.56" << true;
        QTest::newRow("not below nothing, a minus") << positive << "-5" << false;
        QTest::newRow("not below nothing, too large") << positive << "1000" << false;
    }
    void typed()
    {
        QFETCH(Make, make);
        QFETCH(QString, keys);
        QFETCH(bool, reads);
        QDialog form;
        auto* grid = new QGridLayout(&form);
        grid->addWidget(new QLabel(QStringLiteral("数量"), &form), 0, 0);
        auto* field = new QLineEdit(&form);
        field->setValidator(make(field));
        grid->addWidget(field, 0, 1);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::keyClicks(field, keys);
        QCOMPARE(field->text(), keys);
        QCOMPARE(NumberField::acceptable(field), reads);
        if (reads) {
            QVERIFY(!NumberField::refuseUnacceptable({ field }));
            return;
        }
        DialogAnswer::press(QStringLiteral("确定"));
        QCOMPARE(NumberField::refuseUnacceptable({ field }), field);
        QVERIFY2(DialogAnswer::lastText().contains(QStringLiteral("“数量”不是数字:%1").arg(keys)),
            qPrintable(DialogAnswer::lastText()));
    }
};

QTEST_MAIN(TestNumberKeys)
#include "tst_numberkeys.moc"
