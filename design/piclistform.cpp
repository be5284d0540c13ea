/*
 * Edits one PicListModel record owned by the form, either filled by load() or new with id -1,
 * until save() writes it or reject() drops it. Picture bytes enter the record through
 * takePicture(), both for a chosen file and for the working file after the image editor has
 * finished. Since that file needs an id, launchMspaint() may insert a new picture early, and
 * m_storedForEditor carries this fact to reject() and save().
 */
#include "piclistform.h"
#include "editguard.h"
#include "ui_piclistform.h"

#include "imageeditorlauncher.h"
#include "localsetting.h"
#include "piclistmodel.h"
#include "programdir.h"
#include "xinfodlg.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPixmap>

PicListForm::PicListForm(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::PicListForm)
    , m_record(new PicListModel(-1))
{
    ui->setupUi(this);
    m_edits = new EditGuard(this);
    connect(ui->pbSave, &QPushButton::clicked, this, &PicListForm::save);
    connect(ui->tbPic, &QToolButton::clicked, this, &PicListForm::browsePic);
    connect(ui->tbMspaint, &QToolButton::clicked, this, &PicListForm::launchMspaint);
    connect(ui->pbCancel, &QPushButton::clicked, this, &PicListForm::cancel);
    ui->lFileName->hide();
    ui->leFileName->hide();
    ui->lNote->hide();
    ui->teNote->hide();
}

PicListForm::~PicListForm()
{
    // The record was built with the id constructor, which gives it no parent object, so nothing
    // else would free it.
    delete m_record;
    delete ui;
}

void PicListForm::load(int id)
{
    picId = id;
    m_record->load(id);
    editing = true;
    QPixmap pixmap;
    pixmap.loadFromData(m_record->pic_data);
    ui->tbPic->setIcon(QIcon(pixmap));
    ui->leName->setText(m_record->name);
}

bool PicListForm::takePicture(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The size is checked before anything is read, so an oversized file never fills memory and the
    // record keeps its former bytes. A file of exactly maxPictureBytes still passes.
    if (file.size() > PicListModel::maxPictureBytes) {
        XInfoDlg::information(this, tr("提示"), tr("图片过大，不能超过 %1 字节").arg(PicListModel::maxPictureBytes));
        return false;
    }
    m_record->pic_data = file.readAll();
    return true;
}

void PicListForm::browsePic()
{
    QString start = m_record->cacheFile();
    if (start.isEmpty())
        start = LocalSetting::getLastLocation();
    const QString path = QFileDialog::getOpenFileName(this, tr("请选择图片"), start, tr("图片 (*.png)"));
    if (path.isEmpty())
        return;
    loadPicFile(path);
}

void PicListForm::loadPicFile(const QString& path)
{
    ui->tbPic->setIcon(QIcon(path));
    if (takePicture(path))
        LocalSetting::setLastLocation(path);
}

void PicListForm::launchMspaint()
{
    // The launcher is made once and then reused, so finished stays connected once and a later
    // start does not load the picture twice.
    if (!m_editor) {
        m_editor = new ImageEditorLauncher(this);
        connect(m_editor, &ImageEditorLauncher::finished, this, &PicListForm::autoLoadPic);
    }
    if (m_editor->isRunning())
        return;
    QString path = m_record->cacheFile();
    if (path.isEmpty()) {
        // The working file is named by the picture's id, so a new picture is stored first.
        if (!m_record->save()) {
            XInfoDlg::information(this, tr("提示"), m_record->lastErrorText());
            return;
        }
        m_storedForEditor = true;
        picId = m_record->id;
        path = m_record->cacheFile();
    }
    if (!QFile::exists(path)) {
        QFile::copy(programDir() + QLatin1String("/design/small.png"), path);
        // QFile::copy() gives the copy the permissions of its source, so a read-only small.png
        // would leave a working file that cannot be drawn on.
        QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner | QFile::ReadOwner);
        path = QFileInfo(path).canonicalFilePath();
    }
    if (!m_editor->start(path))
        XInfoDlg::information(this, tr("提示"), m_editor->errorText());
}

void PicListForm::autoLoadPic()
{
    const QString path = m_record->cacheFile();
    ui->tbPic->setIcon(QIcon());
    QPixmap pixmap(path);
    ui->tbPic->setIcon(QIcon(pixmap));
    takePicture(path);
}

void PicListForm::save()
{
    if (ui->leName->text().isEmpty()) {
        ui->leName->setFocus();
        return;
    }
    m_record->name = ui->leName->text();
    if (!m_record->save()) {
        XInfoDlg::information(this, tr("提示"), m_record->lastErrorText());
        return;
    }
    picId = m_record->id;
    // The row now belongs to a saved picture; with the mark cleared, no later reject() can delete
    // it.
    m_storedForEditor = false;
    accept();
}

void PicListForm::cancel()
{
    reject();
}

void PicListForm::reject()
{
    if (!m_edits->mayLeave())
        return;
    // A picture opened through load() has editing set, so its row survives a cancel even after the
    // editor was used.
    if (!editing && m_storedForEditor) {
        PicListModel::remove(m_record->id);
        m_storedForEditor = false;
    }
    if (m_editor)
        m_editor->stop();
    QDialog::reject();
}
