#include "systemparamdlg.h"

#include "appstyle.h"
#include "connectionwatch.h"
#include "dbconnection.h"
#include "dbsqlrepairdlg.h"
#include "dbupgrade.h"
#include "globalparam.h"
#include "localsetting.h"
#include "moneytext.h"
#include "numberfield.h"
#include "orderentrysave.h"
#include "ownconnection.h"
#include "parameterdlg.h"
#include "progressjob.h"
#include "recordsql.h"
#include "serverwaitlimit.h"
#include "systemparam.h"
#include "usermodel.h"
#include "version.h"
#include "xinfodlg.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QTimer>

#include <atomic>
#include <limits>
#include <mutex>

SystemParamDlg::SystemParamDlg(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    // Filling the controls first stores nothing.
    loadValues();
    createConnections();
    leMinArea->setValidator(new NumberField::DecimalValidator(this));
    // Whole millimetres and days, at least one: a stored 0 or less would read back as the default, so such
    // text is refused on 保存 naming the field and what it takes, never stored as another number (an empty
    // field asks for the default).
    leLeftForInstall->setValidator(new NumberField::WholeValidator(1, std::numeric_limits<int>::max(), this));
    leDueDayCount->setValidator(new NumberField::WholeValidator(1, std::numeric_limits<int>::max(), this));
    mainWindow = qobject_cast<QMainWindow*>(parent);
    lMinArea->hide();
    leMinArea->hide();
    lMinAreaUnit->hide();
    rbHost->hide();
    rbClient->hide();
}

void SystemParamDlg::loadValues()
{
    cbAreaPrecision->setCurrentIndex(SystemParam::getAreaPrecision());
    cbMoneyPrecision->setCurrentIndex(SystemParam::getMoneyPrecision());
    cbLengthPrecision->setCurrentIndex(SystemParam::getLengthPrecision());
    leMinArea->setText(MoneyText::text(SystemParam::getMinAreaLimit()));
    leLeftForInstall->setText(QString::number(SystemParam::getLeftForInstallLen()));
    leDueDayCount->setText(QString::number(SystemParam::getDueDayCount()));
    cbAutoStockOut->setChecked(SystemParam::isAutoInventoryStockOut());
    cbInventoryWarningShow->setChecked(!LocalSetting::isInventoryWarning());
    cbGuessQuantityOn->setChecked(LocalSetting::isGuessQuantityOn());
    LocalSetting::restoreChecked(rbLight);
    LocalSetting::restoreChecked(rbSimple);
    LocalSetting::restoreChecked(rbTradition);
    LocalSetting::restoreChecked(rbOther);
    cbStyle->clear();
    cbStyle->addItems(availableStyles());
    cbStyle->setCurrentIndex(cbStyle->findText(styleName(), Qt::MatchExactly | Qt::MatchCaseSensitive));
    cbFontSize->setCurrentIndex(cbFontSize->findText(QString::number(applyFontSize(nullptr))));
    if (SystemParam::is4To5())
        rb4To5->setChecked(true);
    else
        rb4No5->setChecked(true);
    if (SystemParam::isAutoStockByMeter())
        rbByMeter->setChecked(true);
    cbReport->setChecked(LocalSetting::value(QStringLiteral("report_system")).toBool());
}

namespace {
// A shared value just written that the database refused: the clerk is told why, as the write said it, once
// the key or click that wrote it is done.
void tellUnwritten(QWidget* parent)
{
    const QString why = SystemParam::lastWriteError();
    if (!why.isEmpty())
        XInfoDlg::informationLater(parent, QCoreApplication::translate("SystemParamDlg", "提示"), why);
}
}

void SystemParamDlg::createConnections()
{
    using CurrentIndexChanged = void (QComboBox::*)(int);
    const auto indexChanged = static_cast<CurrentIndexChanged>(&QComboBox::currentIndexChanged);
    connect(cbMoneyPrecision, indexChanged, this, &SystemParamDlg::setMoneyPrecision);
    connect(cbAreaPrecision, indexChanged, this, &SystemParamDlg::setAreaPrecision);
    connect(cbLengthPrecision, indexChanged, this, &SystemParamDlg::setLengthPrecision);
    connect(tbRepairDatabase, &QToolButton::clicked, this, &SystemParamDlg::repairDatabase);
    connect(leMinArea, &QLineEdit::textChanged, this, &SystemParamDlg::saveMinAreaLimit);
    connect(pbSave, &QPushButton::clicked, this, &SystemParamDlg::save);
    connect(cbGuessQuantityOn, &QCheckBox::clicked, this, &SystemParamDlg::showGuessQuantityOnTip);
    connect(rbLight, &QRadioButton::clicked, this, &SystemParamDlg::changeStyle);
    connect(rbSimple, &QRadioButton::clicked, this, &SystemParamDlg::changeStyle);
    connect(rbTradition, &QRadioButton::clicked, this, &SystemParamDlg::changeStyle);
    connect(rbOther, &QRadioButton::clicked, cbStyle, &QComboBox::setEnabled);
    connect(cbStyle, &QComboBox::textActivated, this, &SystemParamDlg::changeStyle);
    connect(cbFontSize, indexChanged, this, &SystemParamDlg::changeFontSize);
    connect(tbDefaultSize, &QToolButton::clicked, this, &SystemParamDlg::defaultFontSize);
    connect(rbByMeter, &QRadioButton::clicked, this, &SystemParamDlg::setAutoStockMethod);
    connect(rbByOne, &QRadioButton::clicked, this, &SystemParamDlg::setAutoStockMethod);
    connect(cbReport, &QCheckBox::clicked, this, &SystemParamDlg::setReport);
}

namespace {
// A precision chosen in box: stored, or refused and the box back at the precision this station still rounds at.
void choosePrecision(QComboBox* box, int index, void (*store)(int), const int& inForce)
{
    store(index);
    if (SystemParam::lastWriteError().isEmpty())
        return;
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(inForce);
    tellUnwritten(box->window());
}
}

void SystemParamDlg::setAreaPrecision(int index)
{
    choosePrecision(cbAreaPrecision, index, &SystemParam::setAreaPrecision, g_area_precision);
}

void SystemParamDlg::setMoneyPrecision(int index)
{
    choosePrecision(cbMoneyPrecision, index, &SystemParam::setMoneyPrecision, g_money_precision);
}

void SystemParamDlg::setLengthPrecision(int index)
{
    choosePrecision(cbLengthPrecision, index, &SystemParam::setLengthPrecision, g_length_precision);
}

void SystemParamDlg::saveMinAreaLimit()
{
    // Stored as it is typed: a text that does not read yet (a lone "-") changes nothing.
    bool read = false;
    const double limit = NumberField::toDouble(leMinArea, &read);
    if (read || leMinArea->text().trimmed().isEmpty())
        SystemParam::setMinAreaLimit(limit);
    tellUnwritten(this);
}

void SystemParamDlg::setAutoStockMethod()
{
    SystemParam::setAutoStockByMeter(rbByMeter->isChecked());
    if (SystemParam::lastWriteError().isEmpty())
        return;
    // Refused: the choice shown is the one this station still books by.
    (g_auto_stock_by_meter ? rbByMeter : rbByOne)->setChecked(true);
    tellUnwritten(this);
}

void SystemParamDlg::setReport()
{
    LocalSetting::setValue(
        QStringLiteral("report_system"), cbReport->isChecked() ? QStringLiteral("true") : QStringLiteral("false"));
}

void SystemParamDlg::changeStyle()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (rbLight->isChecked())
        useArthurStyle();
    if (rbSimple->isChecked())
        useSimpleStyle();
    if (rbTradition->isChecked())
        useTraditionStyle();
    if (rbOther->isChecked())
        setStyleByName(cbStyle->currentText());
    QApplication::restoreOverrideCursor();
}

void SystemParamDlg::changeFontSize()
{
    const int size = cbFontSize->currentText().toInt();
    if (!mainWindow)
        return;
    saveFontSize(size);
    applyFontSize(mainWindow);
}

void SystemParamDlg::defaultFontSize()
{
    resetFontSize();
    XInfoDlg::information(this, tr("提示"), tr("已经还原为默认字体,请重启本软件"));
}

void SystemParamDlg::showGuessQuantityOnTip()
{
    if (cbGuessQuantityOn->isChecked())
        XInfoDlg::information(
            this, tr("提示"), tr("系统会更具材料的利用率来估计实际库存,若没有正确\n设置利用率,请不要开启此功能"));
}

void SystemParamDlg::save()
{
    if (NumberField::refuseUnacceptable({ leLeftForInstall, leDueDayCount }))
        return;
    // Each shared value is written on its own: the first refusal is what the clerk is told, and the dialog stays.
    QString why;
    const auto written = [&why] {
        if (why.isEmpty())
            why = SystemParam::lastWriteError();
    };
    SystemParam::setDueDayCount(NumberField::toInt(leDueDayCount));
    written();
    SystemParam::setLeftForInstallLen(NumberField::toInt(leLeftForInstall));
    written();
    LocalSetting::setInventoryWarning(!cbInventoryWarningShow->isChecked());
    SystemParam::setAutoInventoryStockOut(cbAutoStockOut->isChecked());
    written();
    LocalSetting::setGuessQuantityOn(cbGuessQuantityOn->isChecked());
    SystemParam::set4To5(rb4To5->isChecked());
    written();
    if (!why.isEmpty()) {
        XInfoDlg::information(this, tr("提示"), why);
        return;
    }
    LocalSetting::saveChecked(rbLight);
    LocalSetting::saveChecked(rbSimple);
    LocalSetting::saveChecked(rbTradition);
    LocalSetting::saveChecked(rbOther);
    reloadGlobalParameters();
    accept();
}

namespace {
// A stretch of the repair on a thread of its own, with a connection of its own, under a progress dialog whose 取消
// cuts that connection's link: the statement the stretch waits in fails at once, and its pass ends before the next
// piece. A server the connection watch finds giving no answer has the link cut the same way, so that no wait of the
// repair outlasts the watch's own limit.
class RepairStretch {
public:
    explicit RepairStretch(QWidget* window)
        : m_window(window)
    {
    }

    // Runs work on the stretch's connection. False when the clerk cancelled, the server stopped answering, or the
    // connection could not be opened or was lost while work ran (its session ended, or its link broke).
    bool run(const QString& label, const std::function<void(const RepairRun&)>& work)
    {
        if (stopped())
            return false;
        const QString program = QSqlDatabase::database().connectionName();
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [this] {
            const ConnectionWatch* connectionWatch = ConnectionWatch::current();
            if (connectionWatch && connectionWatch->serverSilent() && !m_lost.exchange(true))
                cut();
        });
        watch.start(100);
        QWidget* window = m_window;
        const bool ran = runWithProgress(
            m_window, label,
            [&](const ProgressReport& percent) {
                return withOwnConnection(program, [&](QSqlDatabase& db) {
                    {
                        const std::lock_guard<std::mutex> hold(m_lock);
                        m_link = ServerWaitLimit::clientHandle(db);
                    }
                    const auto unlinked = qScopeGuard([this] {
                        const std::lock_guard<std::mutex> hold(m_lock);
                        m_link = nullptr;
                    });
                    const QVariant session = sessionOf(db);
                    QString shown;
                    const RepairProgress report = [&](const QString& text, int done) {
                        if (text != shown) {
                            shown = text;
                            QMetaObject::invokeMethod(
                                window,
                                [window, text] {
                                    if (auto* dialog = window->findChild<QProgressDialog*>(
                                            QStringLiteral("progressJob"), Qt::FindDirectChildrenOnly))
                                        dialog->setLabelText(text);
                                },
                                Qt::QueuedConnection);
                        }
                        percent(done);
                    };
                    work(RepairRun { db, report, [this] { return stopped(); } });
                    // A connection lost on the way answers no more, or is another session.
                    return session.isValid() && sessionOf(db) == session;
                });
            },
            Qt::WindowModal,
            [this] {
                m_cancelled = true;
                cut();
            });
        return ran && !stopped();
    }

    bool cancelled() const { return m_cancelled; }

    // On the stretch's thread: another connection work speaks through (the server administrator's) is cut with the
    // stretch's own while it is named here; null db forgets it before it closes.
    void cutWithOwn(const QSqlDatabase* db)
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_other = db ? ServerWaitLimit::clientHandle(*db) : nullptr;
        if (stopped())
            ServerWaitLimit::cutLink(m_other);
    }

private:
    bool stopped() const { return m_cancelled || m_lost; }
    void cut()
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        ServerWaitLimit::cutLink(m_link);
        ServerWaitLimit::cutLink(m_other);
    }
    static QVariant sessionOf(const QSqlDatabase& db)
    {
        QSqlQuery q(db);
        return RecordSql::run(db, q, QStringLiteral("SELECT CONNECTION_ID()")) && q.next() ? q.value(0) : QVariant();
    }

    QWidget* m_window;
    std::mutex m_lock;
    // The client handles of the stretch's connection, and of another it names, while they are open.
    void* m_link = nullptr;
    void* m_other = nullptr;
    std::atomic<bool> m_cancelled { false };
    std::atomic<bool> m_lost { false };
};
}

void SystemParamDlg::repairDatabase()
{
    XInfoDlg::information(this, tr("提示"),
        tr("修复前请确保其他机器没有在使用本软件！若修复无效，\n请联系Vantrel技术支持 ")
            + QLatin1String(Version::webAddress));
    // What a pass could not store, and why: the dialog names it rather than say the repair succeeded.
    QStringList failed;
    RepairStretch stretch(this);
    bool tablesUpgraded = false;
    // The schema and the order lines' copies of their orders, off the window's thread.
    bool reached = stretch.run(tr("正在修复数据..."), [&](const RepairRun& run) {
        tablesUpgraded = upgradeTablesOf(run.db, [&stretch](const QSqlDatabase* admin) { stretch.cutWithOwn(admin); });
        if (!tablesUpgraded && !run.stopped())
            failed << tr("数据库结构：") + RecordSql::failureText();
        failed << repairProductData(run);
        failed << repairStepItems(run);
    });
    QStringList restocked;
    QString stockWhy;
    if (reached) {
        // The removal and stock roads of order entry run on the program's connection, whose waits the connection
        // watch bounds.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const QVariant session = RecordSql::value(QStringLiteral("SELECT CONNECTION_ID()"));
        finishSchemaUpgrade(tablesUpgraded);
        {
            QProgressDialog progress(this);
            progress.setWindowTitle(tr("请稍后..."));
            progress.setCancelButton(nullptr);
            progress.show();
            const RepairProgress report = [&progress](const QString& label, int percent) {
                progress.setLabelText(label);
                progress.setValue(percent);
            };
            failed << optimizeLists(OrderEntrySave::orphanRemoval(), report);
            restocked = OrderEntrySave::repairRowStock(
                UserModel::currentUser()->username,
                [&report](int done, int of) { report(tr("正在核对下料单的出库..."), of > 0 ? done * 100 / of : 100); },
                &stockWhy);
        }
        // A connection lost meanwhile and opened again (the connection's watch does) cut the roads' work short.
        reached = session.isValid() && RecordSql::value(QStringLiteral("SELECT CONNECTION_ID()")) == session;
        QApplication::restoreOverrideCursor();
    }
    bool tablesRepaired = false;
    QString tablesWhy;
    // The stock items, the step definitions and the tables, off the window's thread again.
    reached = reached && stretch.run(tr("正在修复数据..."), [&](const RepairRun& run) {
        failed << repairInventoryData(run);
        failed << migrateStepMeasures(run);
        if (!run.stopped())
            tablesRepaired = DbConnection::repairTables(run.db, &tablesWhy);
    });
    QString why;
    if (stretch.cancelled())
        why = tr("修复已取消，没有修复完：已经做完的修复保留，其余的没有做。");
    else if (!reached)
        why = DbConnection::repairLinkLostText();
    if (!failed.isEmpty()) {
        // A long list (every order refused) is cut to its head: the reason is the same for the rest.
        constexpr int shown = 10;
        QString list = failed.mid(0, shown).join(QLatin1Char('\n'));
        if (failed.size() > shown)
            list += QLatin1Char('\n') + tr("……等共 %1 项").arg(failed.size());
        why = (why.isEmpty() ? tr("修复没有完成，这些数据没有能修复：")
                             : why + QLatin1Char('\n') + tr("这些数据没有能修复："))
            + QLatin1Char('\n') + list;
    }
    if (reached && !tablesRepaired)
        why += (why.isEmpty() ? QString() : QStringLiteral("\n")) + tablesWhy;
    // The orders whose cutting lists' stock was taken again are named; success is said only when every step
    // was done, otherwise what stopped it.
    QString stock;
    if (!restocked.isEmpty())
        stock += QLatin1Char('\n') + tr("这些订单的下料单出库与下料不符,已重新出库:%1").arg(restocked.join(tr("、")));
    if (!stockWhy.isEmpty())
        stock += QLatin1Char('\n') + tr("下料单的出库没有核对完:%1").arg(stockWhy);
    XInfoDlg::information(this, tr("提示"), (why.isEmpty() ? tr("修复成功!") : why) + stock);
}

void SystemParamDlg::keyPressEvent(QKeyEvent* event)
{
    // The window a key opens comes once the key is done: its own loop inside the key's delivery would let
    // this dialog go while the key still goes on to it.
    if (event->key() == Qt::Key_F11)
        QMetaObject::invokeMethod(
            this,
            [this] {
                ParameterDlg dlg(this);
                dlg.exec();
            },
            Qt::QueuedConnection);
    if (event->key() == Qt::Key_F12)
        QMetaObject::invokeMethod(
            this,
            [this] {
                DbSqlRepairDlg dlg(this);
                dlg.exec();
            },
            Qt::QueuedConnection);
}
