#include "screenmainwindow.h"

#include "abstractparammodel.h"
#include "datawindow.h"
#include "dbconnection.h"
#include "screentables.h"
#include "screenview.h"
#include "settingdlg.h"
#include "ui_screenmainwindow.h"
#include "warningcolordlg.h"

#include <QKeyEvent>
#include <QLabel>
#include <QToolBar>

namespace workshop {

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
{
    ui->setupUi(this);

    // A database that cannot be reached is not asked about: the screen hangs where nobody answers a
    // dialog. It is shown on the screen instead and tried again at every turn.
    DbConnection connection;
    const bool connected = connection.connect();
    if (connected)
        createScreenTables();

    screenView = new ScreenView(ui->main);
    ui->mainLayout->addWidget(screenView);

    auto* info = addToolBar(tr("综合信息"));
    pageInfoLabel = new QLabel(this);
    auto* gap = new QLabel(this);
    gap->setMinimumWidth(40);
    systemInfoLabel = new QLabel(this);
    info->addWidget(pageInfoLabel);
    info->addWidget(gap);
    info->addWidget(systemInfoLabel);

    connect(ui->aSetting, &QAction::triggered, this, &MainWindow::setting);
    connect(ui->aColor, &QAction::triggered, this, &MainWindow::warningColor);
    connect(ui->aData, &QAction::triggered, this, &MainWindow::viewData);
    connect(ui->aFullScreen, &QAction::triggered, this, &MainWindow::setFullScreen);
    connect(ui->aPrev, &QAction::triggered, screenView, &ScreenView::prevPage);
    connect(ui->aNext, &QAction::triggered, screenView, &ScreenView::nextPage);
    connect(ui->aStop, &QAction::triggered, screenView, &ScreenView::stopPlay);
    connect(ui->aPlay, &QAction::triggered, screenView, &ScreenView::startPlay);
    connect(screenView, &ScreenView::pageInfoChanged, this, &MainWindow::showPageInfo);
    connect(screenView, &ScreenView::pageFailed, this, &MainWindow::showPageFailure);
    connect(ui->aStop, &QAction::triggered, this, &MainWindow::switchState);
    connect(ui->aPlay, &QAction::triggered, this, &MainWindow::switchState);

    // Without a stored size (or with one that is no size) the table keeps the default font.
    const int fontSize = connected ? ScreenParamModel().getInt(QStringLiteral("font_size"), 0) : 0;
    if (fontSize > 0)
        screenView->setStyleSheet(tr("font: %1pt \"宋体\";").arg(fontSize));

    // The first page is on the screen from the start; the turns go on from it every 6 seconds.
    if (connected)
        screenView->showCurrentPage();
    else
        // The sentence that says why, as a later turn says it; the driver's own words go to the log.
        showPageFailure(connection.errorText().section(QLatin1Char('\n'), 0, 0));
    screenView->setPlayInterval(0.1);
    screenView->restartPlayTimer();

    ui->aSetting->setVisible(false);
    ui->aColor->setVisible(false);
    statusBar()->showMessage(tr("表头点击右键可以更改需要观察的加工环节"));
}

MainWindow::~MainWindow()
{
    delete ui;
}

void MainWindow::setting()
{
    SettingDlg dlg(this);
    if (dlg.exec() == QDialog::Accepted)
        setStyleSheet(tr("font: %1pt \"宋体\";").arg(dlg.fontSize()));
}

void MainWindow::warningColor()
{
    WarningColorDlg dlg(this);
    dlg.exec();
}

void MainWindow::viewData()
{
    if (!dataWindow)
        dataWindow = new DataWindow(this);
    dataWindow->show();
}

void MainWindow::setFullScreen(bool on)
{
    if (on) {
        showFullScreen();
        ui->menuBarMain->hide();
    } else {
        showMaximized();
        ui->menuBarMain->show();
    }
}

void MainWindow::showPageInfo(int total, int current)
{
    ui->lConnection->hide();
    pageInfoLabel->setText(tr("总页数:%1  当前页:%2").arg(total).arg(current));
}

void MainWindow::showPageFailure(const QString& text)
{
    ui->lConnection->setText(tr("无法读取生产数据，画面没有更新：%1\n每次翻页时会重新连接数据库。").arg(text));
    ui->lConnection->show();
}

void MainWindow::showSystemInfo() { }

void MainWindow::switchState()
{
    if (ui->aStop->isChecked())
        ui->aPlay->setChecked(false);
    if (ui->aPlay->isChecked())
        ui->aStop->setChecked(false);
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        setFullScreen(false);
}

} // namespace workshop
