/*
 * Edits the page format of the print forms in a floating dock. Each showing fills the fields from
 * the stored settings; applying copies the picture sizes and the column count into global
 * variables only and asks for a new rendering, while saving stores all settings as well.
 * Cancelling sets those globals back from the stored values. The eight number fields are read as
 * one list, so the order in numberFields() fixes what each index means in applay() and save().
 */
#include "pageformatedit.h"

#include "appstyle.h"
#include "globalparam.h"
#include "localsetting.h"
#include "numberfield.h"
#include "systemparam.h"
#include "textedit.h"


namespace {
// One fixed locale both writes the fields and validates them, whatever the system is set to, so
// 1500 shown as "1,500" is checked by the same rules.
QLocale numberLocale()
{
    return QLocale(QLocale::Chinese, QLocale::China);
}
}

PageFormatEdit::PageFormatEdit(QWidget* parent)
    : QDockWidget(parent)
{
    setupUi(this);
    setFloating(true);
    for (QLineEdit* field : numberFields()) {
        // Label breaks may be negative (no break at all); sizes and counts may not.
        const bool signedField = field == leWorkTagRow || field == lePdtTagRow;
        auto* validator = new NumberField::WholeValidator(signedField ? -9999 : 0, 99999, field);
        validator->setLocale(numberLocale());
        field->setValidator(validator);
        // Only typing emits textEdited; setText() does not, which is why showEvent() clears the
        // field styles itself.
        connect(field, &QLineEdit::textEdited, field, [field] { field->setStyleSheet(QString()); });
    }
    connect(pbOk, &QPushButton::clicked, this, &PageFormatEdit::save);
    connect(pbCancel, &QPushButton::clicked, this, &PageFormatEdit::cancel);
    connect(pbApply, &QPushButton::clicked, this, &PageFormatEdit::applay);
    connect(tbEdit, &QToolButton::clicked, this, &PageFormatEdit::editOrderConfirmNote);
    // clicked comes from the user alone. setChecked() does not emit it, so the changes made in
    // switchWorkFormMode() do not call it again.
    connect(gbWorkFormH, &QGroupBox::clicked, this, &PageFormatEdit::switchWorkFormMode);
    connect(gbWorkFormV, &QGroupBox::clicked, this, &PageFormatEdit::switchWorkFormMode);
    connect(gbAddUpPrint, &QGroupBox::clicked, this, &PageFormatEdit::switchWorkFormMode);
    if (QStyle* style = ownedStyle(QStringLiteral("Fusion"), this))
        setStyle(style);
}

QList<QLineEdit*> PageFormatEdit::numberFields() const
{
    // The indexes are 0 to 2 for picture height, width and columns, 3 and 4 for open way height
    // and width, 5 and 6 for the two label breaks, 7 for the row limit. A field inserted in
    // between shifts every v[] after it.
    return { lePicHeight, lePicWidth, lePicColumn, leOpenwayHeight, leOpenwayWidth, leWorkTagRow, lePdtTagRow,
        leWorkForm4MaxRow };
}

void PageFormatEdit::showEvent(QShowEvent* event)
{
    const QLocale locale = numberLocale();
    lePicHeight->setText(locale.toString(SystemParam::getDesignPicHtmlHeight()));
    lePicWidth->setText(locale.toString(SystemParam::getDesignPicHtmlWidth()));
    teOrderConfirmNote->setHtml(SystemParam::getOrderConfirmNote());
    lePicColumn->setText(locale.toString(SystemParam::getOrderConfirmPicColumn()));
    // The pair holds the width first, while the number fields list the height first; save()
    // therefore passes v[4] before v[3].
    const QPair<int, int> openWay = SystemParam::getOpenWayPicSize();
    leOpenwayHeight->setText(locale.toString(openWay.second));
    leOpenwayWidth->setText(locale.toString(openWay.first));
    cbWorkFormAddress->setChecked(SystemParam::isWorkFormShowAddress());
    cbWorkFormPageBreak->setChecked(SystemParam::isWorkFormPageBreak());
    leWorkTagRow->setText(locale.toString(LocalSetting::getWorkTagBreakRow()));
    lePdtTagRow->setText(locale.toString(LocalSetting::getPdtTagBreakRow()));
    cbWorkFormSimple->setChecked(SystemParam::isWorkFormSimple());
    cbWorkFormGroup->setChecked(SystemParam::isWorkFormAutoGroup());
    gbWorkFormH->setChecked(SystemParam::isWorkFormHor());
    gbWorkFormV->setChecked(SystemParam::isWorkFormVer());
    gbAddUpPrint->setChecked(SystemParam::isWorkFormAddup());
    // Both buttons show one setting, and save() reads only this one.
    rbWorkForm4AutoHide->setChecked(SystemParam::isWork4colAutoHide());
    rbWorkForm4AutoShow->setChecked(!SystemParam::isWork4colAutoHide());
    leWorkForm4MaxRow->setText(locale.toString(SystemParam::getWorkForm4colRow()));
    cbByColor->setChecked(SystemParam::isWorkFormHorByColor());
    cbMark->setChecked(SystemParam::isMarkOn());
    for (QLineEdit* field : numberFields())
        field->setStyleSheet(QString());
    QDockWidget::showEvent(event);
}

// All or nothing: on false the list is empty and must not be indexed; on true it holds eight
// numbers.
bool PageFormatEdit::readNumbers(QList<int>& values)
{
    values.clear();
    // An empty field or one out of its range is refused naming it and saying what it takes.
    if (QLineEdit* refused = NumberField::refuseUnacceptable(numberFields(), false)) {
        refused->selectAll();
        return false;
    }
    for (QLineEdit* field : numberFields())
        values << NumberField::toInt(field);
    return true;
}

void PageFormatEdit::applay()
{
    QList<int> v;
    if (!readNumbers(v))
        return;
    // Only indexes 0 to 4 take effect here; label breaks, the row limit and the check boxes wait
    // for save().
    g_design_pic_html_h = v[0];
    g_design_pic_html_w = v[1];
    g_order_confirm_pic_column = v[2];
    g_open_way_pic_h = v[3];
    g_open_way_pic_w = v[4];
    emit needReRender();
}

void PageFormatEdit::save()
{
    QList<int> v;
    if (!readNumbers(v))
        return;
    // Brings the globals in line with what is stored below. The fields are unchanged since the
    // check above, so the second reading inside gives the same numbers.
    applay();
    SystemParam::setDesignPicHtmlHeight(v[0]);
    SystemParam::setDesignPicHtmlWidth(v[1]);
    SystemParam::setOrderConfirmPicColumn(v[2]);
    SystemParam::setOpenWayPicSize(v[4], v[3]);
    SystemParam::setWorkFormShowAddress(cbWorkFormAddress->isChecked());
    SystemParam::setWorkFormPageBreak(cbWorkFormPageBreak->isChecked());
    LocalSetting::setWorkTagBreakRow(v[5]);
    LocalSetting::setPdtTagBreakRow(v[6]);
    SystemParam::setWorkFormSimple(cbWorkFormSimple->isChecked());
    SystemParam::setWorkFormAutoGroup(cbWorkFormGroup->isChecked());
    SystemParam::setWorkFormHor(gbWorkFormH->isChecked());
    SystemParam::setWorkFormVer(gbWorkFormV->isChecked());
    SystemParam::setWorkFormAddup(gbAddUpPrint->isChecked());
    SystemParam::setMarkOn(cbMark->isChecked());
    SystemParam::setWork4colAutoHide(rbWorkForm4AutoHide->isChecked());
    SystemParam::setWorkForm4colRow(v[7]);
    SystemParam::setWorkFormHorByColor(cbByColor->isChecked());
    // applay() has already asked for a rendering, but before anything was stored; this one lets
    // the forms pick up the settings written since.
    emit needReRender();
    close();
}

// Stores nothing. The remaining fields and check boxes need no reset, because the next showing
// loads them again.
void PageFormatEdit::cancel()
{
    // Every picture size an apply changed goes back to its stored value.
    g_design_pic_html_h = SystemParam::getDesignPicHtmlHeight();
    g_design_pic_html_w = SystemParam::getDesignPicHtmlWidth();
    g_order_confirm_pic_column = SystemParam::getOrderConfirmPicColumn();
    const QPair<int, int> openWay = SystemParam::getOpenWayPicSize();
    g_open_way_pic_w = openWay.first;
    g_open_way_pic_h = openWay.second;
    leOpenwayHeight->setText(numberLocale().toString(openWay.second));
    leOpenwayWidth->setText(numberLocale().toString(openWay.first));
    hide();
}

void PageFormatEdit::editOrderConfirmNote()
{
    if (!noteEditor) {
        noteEditor = new TextEdit(this);
        connect(noteEditor, &TextEdit::sSave, this, &PageFormatEdit::saveOrderConfirmNote);
    }
    // Loaded at each opening, so text left unsaved in the kept editor is replaced.
    noteEditor->setHtml(SystemParam::getOrderConfirmNote());
    noteEditor->show();
}

void PageFormatEdit::saveOrderConfirmNote()
{
    const QString html = noteEditor->toHtml();
    // Stored at once, independently of the dock's own buttons, so cancel() does not take a note
    // back.
    SystemParam::setOrderConfirmNote(html);
    teOrderConfirmNote->setHtml(html);
}

// Keeps one of the three boxes checked, like radio buttons. With H on, a click on V finds H
// checked and switches the other two off. A second click on V has just unchecked it and finds both
// others off, so V is checked again.
void PageFormatEdit::switchWorkFormMode()
{
    QList<QGroupBox*> boxes { gbWorkFormH, gbWorkFormV, gbAddUpPrint };
    // Null when the method is called directly and not through a box's signal; then nothing
    // changes.
    auto* sender = qobject_cast<QGroupBox*>(QObject::sender());
    if (!sender)
        return;
    boxes.removeOne(sender);
    if (!boxes.at(0)->isChecked() && !boxes.at(1)->isChecked()) {
        sender->setChecked(true);
        return;
    }
    for (QGroupBox* box : boxes)
        box->setChecked(false);
}
