/*
 * Edits one stock item through a single record that the form owns. The constructor makes an empty
 * record, setEdit() loads a stored one and copies it into the widgets, and save() copies the
 * widgets back once checkInput() agrees, then writes it. The picture takes another path:
 * takePicture() and clearPic() change the record's bytes directly, and showPicture() only draws
 * them. The dialog is accepted after a successful write alone; leaving any other way goes through
 * reject() and the edit guard.
 */
#include "inventoryform.h"

#include "colormodel.h"
#include "combotext.h"
#include "editguard.h"
#include "inventorymodel.h"
#include "localsetting.h"
#include "numberfield.h"
#include "recordsql.h"
#include "stocktext.h"
#include "unitmodel.h"
#include "usermodel.h"
#include "warehousemodel.h"
#include "xinfodlg.h"

#include <QBuffer>
#include <QFileDialog>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QLayout>
#include <QPixmap>

// Empty until assigned. The constructor enables the two list buttons by whether it is set, so it
// has to be assigned before a form is made.
std::function<QStringList(QWidget*, InventoryForm::ListKind)> InventoryForm::listEditor;

namespace {
// Marks a required combo box left empty; checkInput() takes it off again at the start of the next
// check.
const QString kMark = QStringLiteral("background-color: rgb(255, 176, 178);");

// The image as JPEG within the limit: scaled down step by step while it is too large.
QByteArray encodeWithin(QImage image, int limit)
{
    QByteArray bytes;
    // Quality stays at 85 and only the size shrinks, both sides to 75% a pass. The twelfth and
    // last try has been scaled eleven times, to about 4% of each side: a 4000 pixel width comes
    // down to roughly 170.
    for (int attempt = 0; attempt < 12; ++attempt) {
        bytes.clear();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // JPEG has no transparency, so the alpha channel is dropped before encoding.
        image.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPG", 85);
        // An image that could not be encoded leaves the array empty, which passes this test too;
        // takePicture() treats an empty result as a refusal.
        if (bytes.size() <= limit)
            return bytes;
        image = image.scaled(image.size() * 0.75, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return QByteArray();
}
}

InventoryForm::InventoryForm(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    m_edits = new EditGuard(this);
    gbMore->hide();
    // The id -1 stands for an item not stored yet; save() asks whether the row still exists only
    // for ids from 0 up.
    record = new InventoryModel(-1);
    // Ties the dialog to its size hint, so it grows and shrinks as cbMore shows and hides gbMore.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    ComboText::fill(cbWarehouse, WarehouseModel::getNames());
    leName->setFocus();
    ComboText::fill(cbColor, ColorModel::colorList());
    ComboText::fill(cbUnit, UnitModel::getNames());
    // The design groups live in a module above the stock; their names are read from their table here.
    ComboText::fill(cbProduct, RecordSql::column(QStringLiteral("SELECT `name` FROM `design_group` ORDER BY `id`")));
    // The quantity is filled in by setEdit() but stays hidden, and save() does not read it back.
    lQuantity->hide();
    leQuantity->hide();
    pbReset->hide();
    for (QLineEdit* field : { leLength, leWeightRate, leUserRate, leWarning, lePriceIn, lePriceOut, leMoney, leTrash })
        StockText::acceptNumbers(field);
    tbInventoryCategory->setEnabled(bool(listEditor));
    tbInventoryManufacturer->setEnabled(bool(listEditor));

    connect(cbMore, &QCheckBox::clicked, gbMore, &QWidget::setVisible);
    connect(pbSave, &QPushButton::clicked, this, &InventoryForm::save);
    connect(pbReset, &QPushButton::clicked, this, &InventoryForm::reset);
    connect(tbBrowsePic, &QToolButton::clicked, this, &InventoryForm::browsePic);
    connect(tbClearPic, &QToolButton::clicked, this, &InventoryForm::clearPic);
    // Each change of the price in overwrites the price out, so a differing price out must be
    // entered after it.
    connect(lePriceIn, &QLineEdit::textChanged, lePriceOut, &QLineEdit::setText);
    connect(tbInventoryCategory, &QToolButton::clicked, this, &InventoryForm::browseCategory);
    connect(tbInventoryManufacturer, &QToolButton::clicked, this, &InventoryForm::browseManufacturer);
    reset();
}

InventoryForm::~InventoryForm()
{
    delete record;
}

// Puts the starting values into the text fields. The combo boxes keep their choice.
void InventoryForm::reset()
{
    leName->clear();
    leCode->clear();
    leSpec->clear();
    leUserRate->setText(QStringLiteral("1"));
    leQuantity->setText(QStringLiteral("0"));
    leWarning->setText(QStringLiteral("0"));
    lePriceIn->setText(QStringLiteral("0"));
    lePriceOut->setText(QStringLiteral("0"));
    teNote->clear();
    lePositionCode->clear();
    leBarcode->clear();
    lPicture->clear();
    leMoney->clear();
}

// An empty name leaves the warehouse already shown.
void InventoryForm::setWarehouse(const QString& warehouse)
{
    if (!warehouse.isEmpty())
        cbWarehouse->setEditText(warehouse);
}

void InventoryForm::setHandler(const QString& handler)
{
    leHandler->setText(handler);
}

void InventoryForm::setItem(const QString& name, const QString& color, const QString& spec)
{
    leName->setText(name);
    cbColor->setEditText(color);
    leSpec->setText(spec);
}

void InventoryForm::setEdit(int id)
{
    record->load(id);
    cbWarehouse->setEditText(record->warehouse);
    // The current user rather than the handler stored: save() writes this field back, so the
    // record then names whoever changed it last.
    leHandler->setText(UserModel::currentUser()->username);
    leName->setText(record->name);
    leCode->setText(record->code);
    leSpec->setText(record->spec);
    cbColor->setEditText(record->color);
    cbProduct->setEditText(record->product);
    leUserRate->setText(StockText::number(record->use_rate));
    leQuantity->setText(StockText::number(record->quantity));
    leWarning->setText(StockText::number(record->waring_quantity));
    cbUnit->setEditText(record->unit);
    // The price in goes first because its change signal copies it into the price out. With 10 in
    // and 15 out, the reverse order would end with 10 in both.
    lePriceIn->setText(StockText::number(record->price_in));
    lePriceOut->setText(StockText::number(record->price_out));
    teNote->setPlainText(record->note);
    lePositionCode->setText(record->position_code);
    leBarcode->setText(record->barcode);
    leLength->setText(StockText::number(record->length));
    leWeightRate->setText(StockText::number(record->weight_rate));
    leTrash->setText(StockText::number(record->trash));
    showPicture();
    cbManufacturer->setEditText(record->manufacturer);
}

// Stops at the first field that fails, marks it and gives it the focus; nothing has been copied
// into the record by then.
bool InventoryForm::checkInput()
{
    cbWarehouse->setStyleSheet(QString());
    cbUnit->setStyleSheet(QString());
    if (cbWarehouse->currentText().isEmpty()) {
        cbWarehouse->setStyleSheet(kMark);
        cbWarehouse->setFocus();
        return false;
    }
    if (cbUnit->currentText().isEmpty()) {
        cbUnit->setStyleSheet(kMark);
        cbUnit->setFocus();
        return false;
    }
    // A number field holding something that is no number stops the save with the field marked.
    // The user is told which field and what it holds.
    if (NumberField::refuseUnacceptable(
            { leLength, leWeightRate, leUserRate, leWarning, lePriceIn, lePriceOut, leTrash }))
        return false;
    leWarning->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 127);"));
    return true;
}

void InventoryForm::save()
{
    if (!checkInput())
        return;
    record->warehouse = cbWarehouse->currentText();
    record->handler = leHandler->text();
    record->name = leName->text();
    record->code = leCode->text();
    record->spec = leSpec->text();
    record->color = cbColor->currentText();
    record->product = cbProduct->currentText();
    record->use_rate = StockText::read(leUserRate->text());
    record->waring_quantity = StockText::read(leWarning->text());
    record->unit = cbUnit->currentText();
    record->price_in = StockText::read(lePriceIn->text());
    record->price_out = StockText::read(lePriceOut->text());
    record->note = teNote->toPlainText();
    record->position_code = lePositionCode->text();
    record->barcode = leBarcode->text();
    record->manufacturer = cbManufacturer->currentText();
    record->length = StockText::read(leLength->text());
    record->weight_rate = StockText::read(leWeightRate->text());
    record->trash = StockText::read(leTrash->text());
    // The quantity stays as loaded: only stock documents and checks move it.
    if (record->id >= 0 && !record->isStored()) {
        // Reached when a loaded item's row is gone, for example deleted while the form was open.
        // The form stays open with what was typed.
        XInfoDlg::information(this, tr("提示"), tr("保存物品失败: 该物品已不存在"));
        return;
    }
    if (!record->save()) {
        XInfoDlg::information(this, tr("提示"), tr("保存物品失败: %1").arg(record->saveErrorText()));
        return;
    }
    // Accepting does not pass through reject(), so the edit guard asks nothing after a successful
    // save. The caller can read the stored record through item().
    accept();
}

bool InventoryForm::takePicture(const QString& fileName)
{
    QImageReader reader(fileName);
    // Applies the orientation noted in a photo's metadata. The picture is encoded anew from the
    // pixels, so they have to be turned upright here.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    const QByteArray bytes = encodeWithin(image, PictureLimit);
    if (bytes.isEmpty())
        return false;
    // Replaced only after both reading and encoding succeeded, so a refused file leaves the
    // earlier picture alone.
    record->picture = bytes;
    showPicture();
    return true;
}

void InventoryForm::browsePic()
{
    const QString fileName = QFileDialog::getOpenFileName(
        this, tr("请选择图片"), LocalSetting::getLastLocation(), tr("图片 (*.png *.jpg *.bmp *.gif)"));
    if (fileName.isEmpty())
        return;
    // Remembered before the file is read, so the folder is kept even if the file proves to be no
    // image.
    LocalSetting::setLastLocation(fileName);
    if (!takePicture(fileName))
        XInfoDlg::information(this, tr("提示"), tr("该文件不是可用的图片"));
}

void InventoryForm::clearPic()
{
    // Empties the record in memory; the stored row keeps its picture until save().
    record->picture.clear();
    lPicture->clear();
}

// Scales only what is shown: an 800 by 400 picture appears as 160 by 80, while the record keeps
// its full bytes. Bytes that cannot be decoded leave the label empty.
void InventoryForm::showPicture()
{
    QPixmap pixmap;
    if (!record->picture.isEmpty() && pixmap.loadFromData(record->picture))
        lPicture->setPixmap(pixmap.scaled(160, 160, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        lPicture->clear();
}

// The editor is tested again before the call because calling an empty std::function throws.
void InventoryForm::browseCategory()
{
    const QStringList values = listEditor ? listEditor(this, Categories) : QStringList();
    ComboText::fill(cbCategory, values);
}

void InventoryForm::browseManufacturer()
{
    const QStringList values = listEditor ? listEditor(this, Manufacturers) : QStringList();
    ComboText::fill(cbManufacturer, values);
}

void InventoryForm::keyPressEvent(QKeyEvent* event)
{
    // Escape does not close the editor and Return presses no button: it closes through its buttons.
    event->accept();
}

// The window's close button arrives here as well, since QDialog's close event calls reject(). If
// the guard says no, the dialog stays visible and the close is ignored.
void InventoryForm::reject()
{
    if (m_edits->mayLeave())
        QDialog::reject();
}
