/*
 * Types real keystrokes into date and time fields of a shown dialog and checks that DateField
 * tells values it can read from text it must refuse. A test builds a Form, enters it, sends keys
 * and asks DateField::unreadable about the field, in most cases followed by
 * DateField::refuseUnreadable on the whole dialog. That second call gives null when nothing is
 * refused and the offending field otherwise. Where a message is expected, its answer is arranged
 * with DialogAnswer before the call and its text is read back afterwards.
 */
#include "datefield.h"
#include "testsupport.h"

#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QTimeEdit>
#include <QtTest>

// What is typed into a date or time field is read as typed or refused naming the field, whatever kind of
// field takes it; nothing typed turns silently into another value.
class TestDateField : public QObject {
    Q_OBJECT

    // A form with the field of that kind beside its label, shown, the field holding a known value and the
    // focus, its cursor at the start.
    struct Form {
        QDialog dialog;
        // Owned by the dialog like the label, so it lives exactly as long as the Form.
        QDateTimeEdit* edit = nullptr;
        // Any kind other than "date" and "time" gives a combined field, a misspelt one included.
        explicit Form(const QString& kind)
        {
            auto* grid = new QGridLayout(&dialog);
            // The refusal messages name the field by this label, so the texts expected in the
            // tests repeat it.
            grid->addWidget(new QLabel(QStringLiteral("完成时间"), &dialog), 0, 0);
            if (kind == QLatin1String("date"))
                edit = new QDateEdit(&dialog);
            else if (kind == QLatin1String("time"))
                edit = new QTimeEdit(&dialog);
            else
                edit = new QDateTimeEdit(&dialog);
            grid->addWidget(edit, 0, 1);
            // Differs from the values typed below, so a field that merely kept its old value
            // cannot pass for one that read the keys. A date field's rows expect 05:03 to survive,
            // a time field's row expects 17 December 2026 to survive.
            edit->setDateTime(QDateTime(QDate(2026, 12, 17), QTime(5, 3)));
        }
        // False when the window or the field never gets the focus; callers check it first, because
        // the keys are meant for a focused field.
        bool enter()
        {
            dialog.show();
            // Only an active window can give one of its widgets the focus, so this wait comes
            // before setFocus.
            if (!QTest::qWaitForWindowActive(&dialog))
                return false;
            edit->setFocus();
            if (!QTest::qWaitFor([this] { return edit->hasFocus(); }))
                return false;
            // As the field is entered with the tab key: its first section selected.
            edit->setSelectedSection(edit->sectionAt(0));
            return true;
        }
    };

private slots:
    // The program's own locale, whose date formats the fields show.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China)); }
    // Runs after each data row, so whatever is left unsettled fails the row that left it.
    void cleanup() { QVERIFY(DialogAnswer::settled()); }

    void typed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("keys");
        // The value the field holds after the keys; invalid when it must refuse them.
        QTest::addColumn<QDateTime>("read");
        const QDateTime refused;
        QTest::newRow("month and day that cannot exist") << "datetime"
                                                         << "2026/13/45 99:99" << refused;
        // 45 can split into day 4 and hour 5, a valid moment that nobody typed; it must be
        // refused, not read that way.
        QTest::newRow("day too large, taken as day and hour") << "datetime"
                                                              << "2026/1/45" << refused;
        QTest::newRow("hour that cannot exist") << "datetime"
                                                << "2026/1/4 99:00" << refused;
        QTest::newRow("month that cannot exist in a date") << "date"
                                                           << "2026/13/1" << refused;
        QTest::newRow("day too large in a date") << "date"
                                                 << "2026/1/45" << refused;
        QTest::newRow("a letter in a date") << "date"
                                            << "2026/x/1" << refused;
        QTest::newRow("hour that cannot exist in a time") << "time"
                                                          << "25:10" << refused;
        QTest::newRow("minute that cannot exist in a time") << "time"
                                                            << "10:75" << refused;
        QTest::newRow("a sane time") << "datetime"
                                     << "2026/3/4 10:30" << QDateTime(QDate(2026, 3, 4), QTime(10, 30));
        // The time expected here is the one the Form set, as the keys give only a date.
        QTest::newRow("a sane date") << "date"
                                     << "2025/11/30" << QDateTime(QDate(2025, 11, 30), QTime(5, 3));
        QTest::newRow("a sane time of day") << "time"
                                            << "23:59" << QDateTime(QDate(2026, 12, 17), QTime(23, 59));
        // The digits divide by section width: 2026, 03, 04, 10, 30.
        QTest::newRow("digits without separators") << "datetime"
                                                   << "202603041030" << QDateTime(QDate(2026, 3, 4), QTime(10, 30));
        // Month 12 and day 31 already have both digits when their separator arrives; that
        // separator must not push the input one section too far.
        QTest::newRow("separators after full sections")
            << "datetime"
            << "2026/12/31 23:59" << QDateTime(QDate(2026, 12, 31), QTime(23, 59));
        // Month 2 and day 30 are each possible alone; only together do they name no date.
        QTest::newRow("february the thirtieth") << "date"
                                                << "2026/2/30" << refused;
    }
    void typed()
    {
        QFETCH(QString, kind);
        QFETCH(QString, keys);
        QFETCH(QDateTime, read);
        Form form(kind);
        QVERIFY(form.enter());
        QTest::keyClicks(form.edit, keys);
        QCOMPARE(DateField::unreadable(form.edit), !read.isValid());
        if (read.isValid()) {
            QCOMPARE(form.edit->dateTime().date(), read.date());
            // Compared to the minute, the finest part the rows type.
            QCOMPARE(form.edit->dateTime().time().toString("HH:mm"), read.time().toString("HH:mm"));
            QVERIFY(!DateField::refuseUnreadable(&form.dialog));
            return;
        }
        // The text kept may run on past the keys, so only its beginning is compared, and the
        // message is checked against typed() instead of the keys.
        QVERIFY2(DateField::typed(form.edit).startsWith(keys), qPrintable(DateField::typed(form.edit)));
        // Arranged beforehand, since the message appears during the refusing call.
        DialogAnswer::press(QStringLiteral("确定"));
        QCOMPARE(DateField::refuseUnreadable(&form.dialog), form.edit);
        const QString message = DialogAnswer::lastText();
        QVERIFY2(message.contains(QStringLiteral("“完成时间”无法识别:%1").arg(DateField::typed(form.edit))),
            qPrintable(message));
        QVERIFY2(message.contains(form.edit->displayFormat()), qPrintable(message));
    }

    // A value the field reads but that lies past its own latest (or before its earliest) is refused as
    // typed, saying between which values it must lie; the bounds themselves are taken.
    void outsideItsRange_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("taken");
        QTest::newRow("a date past the latest") << "date"
                                                << "2027/1/15" << false;
        QTest::newRow("the latest date") << "date"
                                         << "2026/12/31" << true;
        QTest::newRow("a date before the earliest") << "date"
                                                    << "2025/12/31" << false;
        // On the way to 10 January the text reads 2026/1/1, which is before the earliest date;
        // that passing state must not leave a refusal behind.
        QTest::newRow("the earliest date") << "date"
                                           << "2026/1/10" << true;
        // The first minute after the latest day.
        QTest::newRow("a moment past the latest") << "datetime"
                                                  << "2027/1/1 00:00" << false;
    }
    void outsideItsRange()
    {
        QFETCH(QString, kind);
        QFETCH(QString, keys);
        QFETCH(bool, taken);
        Form form(kind);
        // The Form's 17 December lies inside this range, so setting it does not move the value
        // that the refused rows expect to find unchanged.
        form.edit->setDateRange(QDate(2026, 1, 10), QDate(2026, 12, 31));
        QVERIFY(form.enter());
        QTest::keyClicks(form.edit, keys);
        QCOMPARE(DateField::unreadable(form.edit), !taken);
        if (taken) {
            // Ten characters hold the longest date, 2026/12/31; the shorter 2026/1/10 comes back
            // whole, and the format reads both.
            QCOMPARE(form.edit->date(), QDate::fromString(keys.left(10), QStringLiteral("yyyy/M/d")));
            return;
        }
        QCOMPARE(form.edit->date(), QDate(2026, 12, 17));
        DialogAnswer::press(QStringLiteral("确定"));
        QCOMPARE(DateField::refuseUnreadable(&form.dialog), form.edit);
        const QString format = form.edit->displayFormat();
        // The bounds are written in the field's own display format. Passing all three texts to one
        // arg call fills them in a single pass, so a percent sign in one is not taken for a
        // placeholder.
        const QString range = QStringLiteral("“完成时间”只能是%1到%2之间的值:%3")
                                  .arg(QLocale().toString(form.edit->minimumDateTime(), format),
                                      QLocale().toString(form.edit->maximumDateTime(), format), keys);
        QVERIFY2(DialogAnswer::lastText().contains(range), qPrintable(DialogAnswer::lastText()));
    }

    // A field refusing its text keeps refusing until a value stands in it again: one the program sets,
    // a step, or the whole text typed anew.
    void refusalLastsUntilAValueStands_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("left with the focus") << "leave";
        QTest::newRow("set by the program") << "set";
        QTest::newRow("stepped") << "step";
        QTest::newRow("typed anew") << "retype";
    }
    void refusalLastsUntilAValueStands()
    {
        QFETCH(QString, how);
        Form form(QStringLiteral("datetime"));
        // Gives the focus somewhere to go.
        auto* other = new QLineEdit(&form.dialog);
        form.dialog.layout()->addWidget(other);
        QVERIFY(form.enter());
        QTest::keyClicks(form.edit, QStringLiteral("2026/13/45 99:99"));
        QVERIFY(DateField::unreadable(form.edit));
        if (how == QLatin1String("leave")) {
            // Losing the focus makes the field settle its text, and the refusal must outlast that.
            other->setFocus();
            QTRY_VERIFY(other->hasFocus());
            QVERIFY(DateField::unreadable(form.edit));
            return;
        }
        if (how == QLatin1String("set"))
            form.edit->setDateTime(QDateTime(QDate(2026, 3, 4), QTime(10, 30)));
        else if (how == QLatin1String("step"))
            QTest::keyClick(form.edit, Qt::Key_Up);
        else {
            // Replaces the whole refused text; otherwise the keys would go in wherever the earlier
            // typing left the cursor.
            form.edit->selectAll();
            QTest::keyClicks(form.edit, QStringLiteral("2026/3/4 10:30"));
        }
        QVERIFY(!DateField::unreadable(form.edit));
        QVERIFY(!DateField::refuseUnreadable(&form.dialog));
    }

    // Left holding half a date, the field puts its last value back: that is refused too.
    void leftHalfTyped()
    {
        Form form(QStringLiteral("datetime"));
        auto* other = new QLineEdit(&form.dialog);
        form.dialog.layout()->addWidget(other);
        QVERIFY(form.enter());
        form.edit->selectAll();
        QTest::keyClick(form.edit, Qt::Key_Backspace);
        // Makes sure the field really is incomplete before it is left, or the last check would
        // prove nothing.
        QVERIFY(!form.edit->hasAcceptableInput());
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        // The field shows a complete value again by now, so its current text alone no longer gives
        // the refusal away.
        QVERIFY(DateField::unreadable(form.edit));
    }
};

QTEST_MAIN(TestDateField)
#include "tst_datefield.moc"
