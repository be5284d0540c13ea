#pragma once

// The four things that refuse a clerk's save through no fault of the clerk's: a restore running on another
// workstation, the row held by another workstation's open transaction, the row deleted by another workstation,
// and the server's session ended. Each is made to happen to one window road just before the clerk's last press;
// the message the window shows is read back and must name that reason and no other.

#include "dbtools.h"
#include "lockholder.h"
#include "recordsql.h"
#include "retryingtransaction.h"
#include "rowtest.h"
#include "sessionsettings.h"
#include "testsupport.h"
#include "usermodel.h"

#include <QAbstractItemView>
#include <QDeadlineTimer>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <thread>

namespace RefusalRoads {

enum Refusal { Restore, Held, Gone, Lost };

inline const char* name(Refusal refusal)
{
    switch (refusal) {
    case Restore:
        return "restore running";
    case Held:
        return "row held";
    case Gone:
        return "row gone";
    case Lost:
        return "server lost";
    }
    return "";
}

// One window road: make() stores what it works on and gives the id of the row in table that a held or gone case
// holds or deletes (-1 for a road that adds a row to table, which meets neither); drive() opens the window on it, calls
// strike() right before the clerk's last press (false: the road could not be driven), presses, and gives back the text
// of the message the window showed.
struct Road {
    std::function<int()> make;
    QString table;
    std::function<QString(int id, const std::function<void()>& strike)> drive;
    QList<Refusal> refusals { Restore, Held, Gone, Lost };
};

// A road's make() for a table of a single row: the table emptied, then the row of the insert statement put in; its id.
inline std::function<int()> onlyRow(const char* table, const char* insert)
{
    return [table, insert] {
        RowTest::exec(QStringLiteral("DELETE FROM `%1`").arg(QLatin1String(table)));
        return RowTest::insert(QString::fromUtf8(insert));
    };
}

// The message of the window, answered with its 确定, after act (which may first answer questions itself).
// The message of the window after act, the dialogs before it answered as answers says, the message with its 确定.
inline QString shownAfter(const std::function<void()>& act, const std::function<void(DialogScript&)>& answers)
{
    DialogScript dialogs;
    answers(dialogs);
    dialogs.pressDefault();
    act();
    if (!dialogs.finish())
        return QStringLiteral("<no message: %1>").arg(dialogs.seenClasses().join(QLatin1String(", ")));
    return dialogs.lastText();
}

inline QString shownBy(const std::function<void()>& act, QStringList before = QStringList())
{
    return shownAfter(act, [&before](DialogScript& dialogs) {
        for (const QString& button : std::as_const(before))
            dialogs.press(button);
    });
}

// Text committed by an input method over what the box held, as a clerk types Chinese.
inline void commitText(QLineEdit* line, const QString& text)
{
    line->selectAll();
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QCoreApplication::sendEvent(line, &commit);
}

// Types text into the cell as a clerk does: its editor opened, the text committed by an input method over what
// it held, then beforeEnter (if any), Enter. False when the cell opened no editor that takes text.
inline bool typeIntoCell(QAbstractItemView* view, const QModelIndex& index, const QString& text,
    const std::function<void()>& beforeEnter = {})
{
    view->setCurrentIndex(index);
    view->edit(index);
    QWidget* editor = nullptr;
    for (QWidget* child : view->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isHidden())
            editor = child;
    auto* line = editor ? qobject_cast<QLineEdit*>(editor) : nullptr;
    if (editor && !line)
        line = editor->findChild<QLineEdit*>();
    if (!line)
        return false;
    commitText(line, text);
    if (beforeEnter)
        beforeEnter();
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits the editor's text once the key is done.
    QCoreApplication::sendPostedEvents();
    return true;
}

// The same, the first dialog answered by answer (which must close it) before the message.
inline QString shownAfterAnswer(const std::function<void()>& act, const DialogScript::Handler& answer)
{
    return shownAfter(act, [&answer](DialogScript& dialogs) { dialogs.then(answer); });
}

inline bool saysGone(const QString& text)
{
    return (text.contains(QStringLiteral("已被")) && text.contains(QStringLiteral("删除")))
        || text.contains(QStringLiteral("不存在")) || text.contains(QStringLiteral("已不在"));
}

// Why the text is not the message of that refusal; empty when it is.
inline QString wrongReason(Refusal refusal, const QString& text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("nothing said");
    const QMap<Refusal, bool> says { { Restore, text.contains(restoreRunningText()) },
        { Held, text.contains(RetryingTransaction::busyText()) }, { Gone, saysGone(text) },
        { Lost, text.contains(RecordSql::unreachableText()) } };
    if (!says.value(refusal))
        return QStringLiteral("the reason is missing");
    for (auto it = says.cbegin(); it != says.cend(); ++it)
        if (it.key() != refusal && it.value())
            return QStringLiteral("names %1 too").arg(QLatin1String(name(it.key())));
    if (text.contains(QStringLiteral("数据库出错")))
        return QStringLiteral("says a database error");
    return QString();
}

// Another workstation: makes the refusal happen and undoes what it can afterwards.
class Striker {
public:
    Striker()
    {
        m_other = QSqlDatabase::cloneDatabase(QSqlDatabase::database(), QStringLiteral("refusal_striker"));
        m_other.open();
    }
    ~Striker()
    {
        end();
        m_other.close();
        m_other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("refusal_striker"));
    }

    bool strike(Refusal refusal, const QString& table, int id)
    {
        QSqlQuery q(m_other);
        switch (refusal) {
        case Restore:
            // As a restore on another workstation holds it for as long as it runs.
            q.prepare(QStringLiteral("SELECT GET_LOCK(?, 0)"));
            q.addBindValue(restoreLockName(QSqlDatabase::database().databaseName()));
            return m_restoring = q.exec() && q.next() && q.value(0).toInt() == 1;
        case Held:
            m_holder = std::make_unique<LockHolder>();
            return m_holder->hold(
                QStringLiteral("SELECT * FROM `%1` WHERE `id` = %2 FOR UPDATE").arg(table).arg(id), -1, false);
        case Gone:
            return q.exec(QStringLiteral("DELETE FROM `%1` WHERE `id` = %2").arg(table).arg(id))
                && q.numRowsAffected() == 1;
        case Lost: {
            const qlonglong self = ownSession();
            m_killed = true;
            return self > 0 && q.exec(QStringLiteral("KILL CONNECTION %1").arg(self));
        }
        }
        return false;
    }

    // Lets go of the restore's lock and the held row, and opens the program's connection again after a kill.
    void end()
    {
        if (m_restoring) {
            QSqlQuery q(m_other);
            q.prepare(QStringLiteral("DO RELEASE_LOCK(?)"));
            q.addBindValue(restoreLockName(QSqlDatabase::database().databaseName()));
            q.exec();
            m_restoring = false;
        }
        m_holder.reset();
        if (m_killed) {
            QSqlDatabase db = QSqlDatabase::database();
            db.close();
            db.open();
            SessionSettings::apply(db);
            m_killed = false;
        }
    }

    static qlonglong ownSession()
    {
        QSqlQuery q;
        return q.exec(QStringLiteral("SELECT CONNECTION_ID()")) && q.next() ? q.value(0).toLongLong() : -1;
    }

    // What the table holds, as the server sums it.
    QString checksum(const QString& table)
    {
        QSqlQuery q(m_other);
        return q.exec(QStringLiteral("CHECKSUM TABLE `%1`").arg(table)) && q.next() ? q.value(1).toString() : QString();
    }

private:
    QSqlDatabase m_other;
    std::unique_ptr<LockHolder> m_holder;
    bool m_restoring = false;
    bool m_killed = false;
};

// The table of a test program: every road by every refusal it meets.
inline void addRows(const QMap<QString, Road>& roads)
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<int>("refusal");
    for (auto it = roads.cbegin(); it != roads.cend(); ++it)
        for (const Refusal refusal : it.value().refusals)
            QTest::addRow("%s, %s", qPrintable(it.key()), name(refusal)) << it.key() << int(refusal);
}

// Drives the road against the refusal: the window says that reason and no other, and a refused road changed
// nothing of its table while a restore ran.
inline void check(const QMap<QString, Road>& roads, const QString& roadName, Refusal refusal)
{
    const Road road = roads.value(roadName);
    QVERIFY(road.drive);
    const int id = road.make();
    QVERIFY(id >= 0 || (!road.refusals.contains(Held) && !road.refusals.contains(Gone)));
    Striker striker;
    QString before;
    bool struck = false;
    const QString shown = road.drive(id, [&] {
        before = striker.checksum(road.table);
        struck = striker.strike(refusal, road.table, id);
    });
    const QString after = refusal == Restore ? striker.checksum(road.table) : QString();
    striker.end();
    QVERIFY2(struck, qPrintable(QStringLiteral("the refusal could not be made: ") + shown));
    const QString wrong = wrongReason(refusal, shown);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong + QStringLiteral(": ") + shown));
    if (refusal == Restore)
        QCOMPARE(after, before);
    QVERIFY(DialogAnswer::settled());
}

// A test program of roads: the test database with the super user logged in, then what the program itself sets up
// (setUp, or an override of prepare), and the table of its roads, each by each refusal it meets.
class Program : public QObject {
    Q_OBJECT
public:
    using Roads = QMap<QString, Road> (*)();
    explicit Program(Roads roads, void (*setUp)() = nullptr)
        : m_roads(roads)
        , m_setUp(setUp)
    {
    }

protected:
    virtual void prepare()
    {
        if (m_setUp)
            m_setUp();
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        UserModel::currentUser()->loadByName(UserModel::superUserName());
        prepare();
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void cleanup() { QVERIFY(DialogAnswer::settled()); }

    void windowSaysWhy_data() { addRows(m_roads()); }
    void windowSaysWhy()
    {
        QFETCH(QString, road);
        QFETCH(int, refusal);
        check(m_roads(), road, Refusal(refusal));
    }

private:
    Roads m_roads;
    void (*m_setUp)();
};

// Another workstation that holds a stock item while the program's connection waits for it twice (a first try that
// gives up over the lock, then the next try), and ends the program's session in that second wait.
class HeldThenKilled {
public:
    explicit HeldThenKilled(int item)
        : m_saver(Striker::ownSession())
    {
        std::future<bool> holding = m_held.get_future();
        m_other = std::thread([this, item] { hold(item); });
        m_holding = holding.get();
    }
    ~HeldThenKilled()
    {
        if (m_other.joinable())
            m_other.join();
    }
    HeldThenKilled(const HeldThenKilled&) = delete;
    HeldThenKilled& operator=(const HeldThenKilled&) = delete;

    // Whether the item was held before the clerk's press.
    bool holding() const { return m_holding; }
    // Once the press is answered: waits for the other workstation to end, and opens the program's connection again.
    bool finish()
    {
        m_other.join();
        QSqlDatabase db = QSqlDatabase::database();
        db.close();
        return db.open() && SessionSettings::apply();
    }
    // Whether the session was ended in its second wait.
    bool killed() const { return m_killed; }

private:
    void hold(int item)
    {
        {
            QSqlDatabase db = TestSupport::openStation(QStringLiteral("holder"));
            QSqlQuery q(db);
            const bool ok = db.isOpen() && q.exec("START TRANSACTION")
                && q.exec(QStringLiteral("SELECT `id` FROM `inventory` WHERE `id` = %1 FOR UPDATE").arg(item));
            m_held.set_value(ok);
            // Each wait of the saving connection, by its statement: the second is the next try's.
            QSet<qlonglong> waits;
            const QDeadlineTimer deadline(120000);
            while (ok && waits.size() < 2 && !deadline.hasExpired()) {
                const qlonglong waiting = TestSupport::waitingStatement(db, m_saver);
                if (waiting >= 0)
                    waits.insert(waiting);
                QThread::msleep(20);
            }
            m_killed = waits.size() == 2 && q.exec(QStringLiteral("KILL CONNECTION %1").arg(m_saver));
            q.exec("ROLLBACK");
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    }

    const qlonglong m_saver;
    std::promise<bool> m_held;
    bool m_holding = false;
    std::atomic<bool> m_killed { false };
    std::thread m_other;
};

} // namespace RefusalRoads

// The whole of a test program that is its roads and nothing else; setUp (a function, or nullptr) is what it sets up
// after the database.
#define REFUSAL_ROADS_MAIN(roads, setUp)                                                                               \
    namespace {                                                                                                        \
        struct RoadsOnly : RefusalRoads::Program {                                                                     \
            RoadsOnly()                                                                                                \
                : RefusalRoads::Program(roads, setUp)                                                                  \
            {                                                                                                          \
            }                                                                                                          \
        };                                                                                                             \
    }                                                                                                                  \
    QTEST_MAIN(RoadsOnly)
