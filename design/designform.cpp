/*
 * Fills a dialog from one design record, lets the user change its fields and picture, and writes
 * them back. Text stays in the widgets until save() copies it to the record, while a new picture
 * goes into the record as soon as it is taken. Each way of filling the form ends in
 * markUnchanged(), whose snapshot reject() compares with entered() to decide whether to ask.
 * Pictures come from a chosen file or from the cache file an image editor writes, and both go
 * through takePicture().
 */
#include "designform.h"
#include "moneytext.h"
#include "numberfield.h"
#include "ui_designform.h"

#include "designgrouptable.h"
#include "designmodel.h"
#include "imageeditorlauncher.h"
#include "leaveagreed.h"
#include "localsetting.h"
#include "programdir.h"
#include "systemparam.h"
#include "xinfodlg.h"
#include "xquestiondlg.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPixmap>

namespace {
// Pictures above this size slow down the loading of formulas.
const qint64 kLargePicture = 30 * 1024;
}

DesignForm::DesignForm(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::DesignForm)
    , m_record(new DesignModel(-1))
{
    ui->setupUi(this);
    initWidgets();
    connectSignals();
    // Must follow initWidgets(): filling the group box already changes what entered() returns.
    markUnchanged();
}

DesignForm::~DesignForm()
{
    // The record was built without a Qt parent, so it has to be deleted by hand.
    delete m_record;
    delete ui;
}

void DesignForm::initWidgets()
{
    ui->cbGroup->clear();
    ui->cbGroup->addItems(DesignGroupTable::names());
    ui->lePriority->setValidator(new NumberField::DecimalValidator(this));
}

void DesignForm::connectSignals()
{
    connect(ui->tbBrowse, &QToolButton::clicked, this, &DesignForm::browsePic);
    connect(ui->pbPicturer, &QPushButton::clicked, this, &DesignForm::browsePic);
    connect(ui->pbSave, &QPushButton::clicked, this, &DesignForm::save);
    connect(ui->tbClear, &QToolButton::clicked, this, &DesignForm::clearPic);
    connect(ui->pbPaint, &QPushButton::clicked, this, &DesignForm::launchMspaint);
    connect(ui->pbCancel, &QPushButton::clicked, this, &DesignForm::cancel);
    connect(ui->leName, &QLineEdit::textChanged, this, &DesignForm::setTag);
}

void DesignForm::loadDesign(int id)
{
    m_record->load(id);
    // The name goes in before the tag: its textChanged runs setTag(), which may put the name into
    // the tag box, and the stored tag has to land last.
    ui->leName->setText(m_record->name);
    ui->cbGroup->setEditText(m_record->group);
    ui->teTag->setHtml(m_record->tag);
    ui->lePriority->setText(MoneyText::text(m_record->priority));
    QPixmap pixmap;
    pixmap.loadFromData(m_record->picture);
    ui->pbPicturer->setIcon(QIcon(pixmap));
    ui->lFileName->setText(QStringLiteral("%1.png").arg(id));
    markUnchanged();
}

// Sets starting values, not typed ones: the new snapshot takes in whatever the form holds, so this
// belongs before the user starts typing.
void DesignForm::setGroupAndPriority(const QString& group, double priority)
{
    ui->cbGroup->setEditText(group);
    ui->lePriority->setText(MoneyText::text(priority));
    markUnchanged();
}

void DesignForm::setGroupText(const QString& group)
{
    ui->cbGroup->setEditText(group);
    markUnchanged();
}

// The picture joins as Base64 so that one comparison of string lists covers it too. The tag is
// taken as HTML, so a change of formatting alone counts as a change.
QStringList DesignForm::entered() const
{
    return { ui->leName->text(), ui->cbGroup->currentText(), ui->teTag->toHtml(), ui->lePriority->text(),
        QString::fromLatin1(m_record->picture.toBase64()) };
}

void DesignForm::markUnchanged()
{
    m_unchanged = entered();
}

void DesignForm::setTag(const QString& text)
{
    if (ui->cbAuto->isChecked())
        ui->teTag->setPlainText(text);
}

void DesignForm::showPicture(const QString& path)
{
    ui->pbPicturer->setIcon(QIcon());
    const QPixmap pixmap(path);
    // Only the icon is scaled, the record keeps the bytes of the file. In a box of 100 by 100, a
    // picture of 200 by 40 shows as 100 by 20.
    ui->pbPicturer->setIcon(QIcon(pixmap.scaled(SystemParam::designIconWidth(), SystemParam::designIconHeight(),
        Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

bool DesignForm::takePicture(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Checked before anything is read, so a refused file leaves the record's previous picture in
    // place.
    if (file.size() > DesignModel::maxPictureBytes) {
        ui->lStatus->setText(tr("图片过大，不能超过 %1 字节").arg(DesignModel::maxPictureBytes));
        return false;
    }
    m_record->picture = file.readAll();
    return true;
}

void DesignForm::browsePic()
{
    const QString path
        = QFileDialog::getOpenFileName(this, tr("请选择图片"), m_record->picFilePath(), tr("图片 (*.png)"));
    if (path.isEmpty())
        return;
    loadPicFile(path);
}

void DesignForm::loadPicFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Only a warning, from 30721 bytes up to the limit: a file of 50000 bytes is still taken.
    // Above the limit it is skipped, since takePicture() refuses the file with its own message.
    if (file.size() > kLargePicture && file.size() <= DesignModel::maxPictureBytes) {
        XInfoDlg dlg(this);
        dlg.setText(tr("文件过大,会使公式加载速度变慢,请缩小图片文件") + QLatin1Char('\n')
            + tr("建议大小200*40分辨率72像素/英寸"));
        dlg.exec();
    }
    file.close();
    if (!takePicture(path))
        return;
    // The icon changes only once the bytes are in the record, so a refused file leaves both as
    // they were.
    showPicture(path);
    LocalSetting::setLastLocation(path);
}

void DesignForm::clearPic()
{
    // The null array makes the next save() store NULL. The cache file goes at once, otherwise
    // launchMspaint() would find it and open the cleared picture again.
    m_record->picture = QByteArray();
    ui->pbPicturer->setIcon(QIcon());
    m_record->removePicFile();
}

void DesignForm::launchMspaint()
{
    // Built on first use and then kept, so finished is connected once per launcher. After save()
    // has let a running editor go, the pointer is null and a new launcher is made.
    if (!m_editor) {
        m_editor = new ImageEditorLauncher(this);
        connect(m_editor, &ImageEditorLauncher::finished, this, &DesignForm::autoLoadPic);
    }
    if (m_editor->isRunning())
        return;
    QString path = m_record->picFilePath();
    // An existing cache file is opened as it is; only a missing one starts from the template.
    if (!QFile::exists(path)) {
        QDir().mkpath(DesignModel::picCacheDir());
        QFile::copy(programDir() + QLatin1String("/design/example.png"), path);
        // The template may be read-only in the program folder; the copy must be editable.
        QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner | QFile::ReadOwner);
        // Resolved only after the copy, because canonicalFilePath() returns an empty string for a
        // file that does not exist.
        path = QFileInfo(path).canonicalFilePath();
    }
    if (!m_editor->start(path))
        ui->lStatus->setText(m_editor->errorText());
}

// Picks up the drawing from the design's cache path. Changed bytes make entered() differ from the
// snapshot, so leaving the form then asks.
void DesignForm::autoLoadPic()
{
    const QString path = m_record->picFilePath();
    showPicture(path);
    takePicture(path);
}

void DesignForm::save()
{
    // A priority that does not read as shown stops the save instead of storing 0.
    if (NumberField::refuseUnacceptable({ ui->lePriority }))
        return;
    m_record->name = ui->leName->text();
    m_record->tag = ui->teTag->toHtml();
    m_record->priority = NumberField::toDouble(ui->lePriority);
    m_record->group = ui->cbGroup->currentText();
    // A refused save, for a repeated name say, keeps the form open with the old snapshot, so the
    // user can correct and retry, and leaving still asks.
    if (!m_record->save()) {
        ui->lStatus->setText(m_record->lastErrorText());
        return;
    }
    m_record->removePicFile();
    // A drawing still open in the image editor is not the user's to lose: the editor keeps running
    // after the form, and what it saves stays in the cache file.
    if (m_editor && m_editor->isRunning()) {
        // Disconnected first, so that a late finished signal no longer reaches this form. With the
        // pointer cleared, closeEvent() finds no editor to stop.
        m_editor->disconnect(this);
        m_editor->releaseWhenDone();
        m_editor = nullptr;
    }
    markUnchanged();
    accept();
}

void DesignForm::cancel()
{
    // Goes through close() and not straight to reject(), so that closeEvent() runs as well.
    close();
}

void DesignForm::reject()
{
    // Escape, 取消 and the window's close button all end here: typed text is not dropped unasked. Asked once
    // the key or close is done, then left again on a yes: a question's own loop inside its delivery lets the
    // form go while the event still goes on to it.
    if (!m_leaveAgreed && entered() != m_unchanged) {
        XQuestionDlg::askLater(this, tr("输入的内容未保存，退出将不保存,是否要退出?"), [this](bool yes) {
            // The answer comes after reject() has returned; by then the form may have gone another
            // way, and there is nothing left to leave.
            if (!yes || !isVisible())
                return;
            leaveOnceAgreed(this, m_leaveAgreed, [this] { reject(); });
        });
        return;
    }
    QDialog::reject();
}

void DesignForm::closeEvent(QCloseEvent* event)
{
    // The base handler calls reject() and ignores the event if the dialog is still visible
    // afterwards. While the question is pending, the editor therefore keeps running.
    QDialog::closeEvent(event);
    if (event->isAccepted() && m_editor)
        m_editor->stop();
}
