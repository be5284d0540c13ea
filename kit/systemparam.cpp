/*
 * Reads and writes named settings as text in the parameter table. The typed getters go through
 * getValue() and convert the text; the typed setters make text of their value and go through
 * setValue(), which keeps the reason of a failure for each thread. Where a setting also lives in a
 * process global, its setter replaces the global only after the write succeeded. nextTempId()
 * stands apart: it steps a counter row inside the database and returns the new value negated.
 */
#include "systemparam.h"

#include "globalparam.h"
#include "moneytext.h"
#include "sqltransaction.h"
#include "version.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>

namespace {
// Empty text, "0" and "false" in any letter case are false; everything else is true, so "no" and
// "00" read true. A NULL value becomes an empty string and reads false.
bool textToBool(const QString& text)
{
    return !(
        text.isEmpty() || text == QLatin1String("0") || text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
}

// Some setters below store "1" or "0" where setBool() stores "true" or "false"; textToBool() reads
// both forms alike.
QString boolToDigit(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// Why the last write of a parameter on this thread failed.
thread_local QString t_lastWriteError;

}

QVariant SystemParam::getValue(const QString& name)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT pvalue FROM parameter WHERE pname = ? "));
    q.addBindValue(name);
    // A query that fails ends like a missing row, in an invalid variant, so the typed getters then
    // return their default. A row holding NULL gives a valid variant whose isNull() is true; the
    // getters that test isNull() instead of isValid() depend on that difference.
    if (q.exec() && q.next())
        return q.value(0);
    return QVariant();
}

QVariant SystemParam::getValue(const char* name)
{
    return getValue(QString::fromUtf8(name));
}

// Looks the name up to choose between UPDATE and INSERT, then writes through
// SqlTransaction::exec(), where an installed handler may refuse. Lookup and write are separate
// statements, so two stations storing a new name at once can leave two rows; a later write updates
// both.
bool SystemParam::setValue(const QString& name, const QString& value)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT pvalue FROM parameter WHERE pname = ? "));
    q.addBindValue(name);
    const bool exists = q.exec() && q.next();
    // Releases the result of the lookup before the same query object runs the write.
    q.finish();
    QString why;
    // Both statements take the value first and the name second, so one list serves either.
    // Changing the column order of the INSERT alone would swap the two.
    if (!SqlTransaction::exec(q,
            exists ? QStringLiteral("UPDATE parameter SET pvalue= ? WHERE pname = ? ")
                   : QStringLiteral("INSERT INTO parameter (pvalue,pname)  VALUES(? ,?) "),
            { value, name }, &why)) {
        qWarning("parameter %s not written: %s", qPrintable(name), qPrintable(why));
        t_lastWriteError = why;
        return false;
    }
    // Without this, lastWriteError() would go on reporting an older failure after a successful
    // write.
    t_lastWriteError.clear();
    return true;
}

bool SystemParam::setValue(const char* name, const QString& value)
{
    return setValue(QString::fromUtf8(name), value);
}

// Ask on the thread that wrote, before its next setValue(), which replaces the text. nextTempId()
// writes without setValue() and leaves the text as it was.
QString SystemParam::lastWriteError()
{
    return t_lastWriteError;
}

bool SystemParam::getBool(const QString& name, bool defaultValue)
{
    const QVariant v = getValue(name);
    // The default covers the missing row only: with defaultValue true, a stored NULL or empty text
    // still reads false.
    return v.isValid() ? textToBool(v.toString()) : defaultValue;
}

int SystemParam::getInt(const QString& name, int defaultValue)
{
    const QVariant v = getValue(name);
    // Text that is no whole number reads 0, not the default: "12.5" and "abc" both give 0.
    return v.isValid() ? v.toString().toInt() : defaultValue;
}

double SystemParam::getDouble(const QString& name, double defaultValue)
{
    const QVariant v = getValue(name);
    return v.isValid() ? v.toString().toDouble() : defaultValue;
}

QString SystemParam::getString(const QString& name, const QString& defaultValue)
{
    const QVariant v = getValue(name);
    return v.isValid() ? v.toString() : defaultValue;
}

bool SystemParam::setBool(const QString& name, bool value)
{
    return setValue(name, value ? QStringLiteral("true") : QStringLiteral("false"));
}

bool SystemParam::setInt(const QString& name, int value)
{
    return setValue(name, QString::number(value));
}

bool SystemParam::setDouble(const QString& name, double value)
{
    return setValue(name, MoneyText::text(value));
}

bool SystemParam::setString(const QString& name, const QString& value)
{
    return setValue(name, value);
}

QColor SystemParam::getColor(const QString& name)
{
    const QVariant v = getValue(name);
    if (!v.isValid())
        return QColor(Qt::white);
    return QColor::fromString(v.toString());
}

bool SystemParam::setColor(const QString& name, const QColor& color)
{
    // HexRgb writes "#rrggbb", so transparency is not kept: a half-transparent red is stored as
    // "#ff0000" and comes back opaque.
    return setValue(name, color.name(QColor::HexRgb));
}

// Precisions fall back to their default only when the key has no row: a NULL value reads 0.
int SystemParam::getAreaPrecision()
{
    // Reads the stored row, not g_area_precision, so the result can differ from the global when
    // another station has changed the row.
    return getInt(QStringLiteral("area_precision"), 2);
}
void SystemParam::setAreaPrecision(int decimals)
{
    // A refused change leaves this station rounding as the others do.
    if (setInt(QStringLiteral("area_precision"), decimals))
        g_area_precision = decimals;
}
int SystemParam::getMoneyPrecision()
{
    return getInt(QStringLiteral("money_precision"), 2);
}
void SystemParam::setMoneyPrecision(int decimals)
{
    // A refused change leaves this station rounding as the others do.
    if (setInt(QStringLiteral("money_precision"), decimals))
        g_money_precision = decimals;
}
int SystemParam::getLengthPrecision()
{
    return getInt(QStringLiteral("length_precision"), 2);
}
void SystemParam::setLengthPrecision(int decimals)
{
    // A refused change leaves this station rounding as the others do.
    if (setInt(QStringLiteral("length_precision"), decimals))
        g_length_precision = decimals;
}

double SystemParam::getMinAreaLimit()
{
    return getDouble(QStringLiteral("min_area_limit"), 0.0);
}
void SystemParam::setMinAreaLimit(double area)
{
    // The result is dropped, as in the other void setters that only store: a failure shows in
    // lastWriteError() and in the logged warning.
    setDouble(QStringLiteral("min_area_limit"), area);
}

bool SystemParam::is4To5()
{
    return getBool(QStringLiteral("is4To5"), false);
}
void SystemParam::set4To5(bool on)
{
    if (setBool(QStringLiteral("is4To5"), on))
        g_is4To5 = on;
}

bool SystemParam::isAutoStockByMeter()
{
    // A NULL value counts as absent here.
    const QVariant v = getValue("auto_stock_by_meter");
    // isNull() holds for a missing row and for a NULL value, and both give true here, where
    // getBool() would read the NULL as false. An empty text is not null and still reads false.
    return v.isNull() ? true : textToBool(v.toString());
}
void SystemParam::setAutoStockByMeter(bool on)
{
    if (setBool(QStringLiteral("auto_stock_by_meter"), on))
        g_auto_stock_by_meter = on;
}

bool SystemParam::isAutoInventoryStockOut()
{
    return getBool(QStringLiteral("is_auto_inventory_stock_out"), false);
}
void SystemParam::setAutoInventoryStockOut(bool on)
{
    setBool(QStringLiteral("is_auto_inventory_stock_out"), on);
}

int SystemParam::getDueDayCount()
{
    const int days = getInt(QStringLiteral("due_day_count"), 7);
    // Guards against more than a missing row: a stored "0", "-3" or "abc" also gives 7, while "30"
    // stays 30.
    return days <= 0 ? 7 : days;
}
void SystemParam::setDueDayCount(int days)
{
    // Stored unchecked; a 0 or a negative count written here is read back as 7.
    setInt(QStringLiteral("due_day_count"), days);
}

int SystemParam::getLeftForInstallLen()
{
    const int mm = getInt(QStringLiteral("left_for_install_len"), 3);
    // The result is at least 1: a stored 0, a negative number or unreadable text gives 3, like a
    // missing row.
    return mm <= 0 ? 3 : mm;
}
void SystemParam::setLeftForInstallLen(int mm)
{
    setInt(QStringLiteral("left_for_install_len"), mm);
}

bool SystemParam::isOutputBorderTagOn()
{
    return getBool(QStringLiteral("is_output_border_tag_on"), false);
}
void SystemParam::setOutputBorderTagOn(bool on)
{
    setBool(QStringLiteral("is_output_border_tag_on"), on);
}

QPair<int, int> SystemParam::getOpenWayPicSize()
{
    const int w = getInt(QStringLiteral("open_way_pic_w"), 0);
    const int h = getInt(QStringLiteral("open_way_pic_h"), 0);
    // The sides are read apart, so one can be 0 while the other is set; a caller should test both.
    return qMakePair(w, h);
}
void SystemParam::setOpenWayPicSize(int width, int height)
{
    // Two separate writes, each replacing the thread's error text, so lastWriteError() afterwards
    // tells of the height only.
    setInt(QStringLiteral("open_way_pic_w"), width);
    setInt(QStringLiteral("open_way_pic_h"), height);
}

int SystemParam::getDesignPicHtmlWidth()
{
    // 0 stands for a missing row, a stored 0 and unreadable text alike; the caller cannot tell
    // them apart.
    return getInt(QStringLiteral("g_design_pic_html_width"), 0);
}
void SystemParam::setDesignPicHtmlWidth(int width)
{
    setInt(QStringLiteral("g_design_pic_html_width"), width);
}
int SystemParam::getDesignPicHtmlHeight()
{
    return getInt(QStringLiteral("g_design_pic_html_height"), 0);
}
void SystemParam::setDesignPicHtmlHeight(int height)
{
    setInt(QStringLiteral("g_design_pic_html_height"), height);
}
int SystemParam::getOrderConfirmPicColumn()
{
    return getInt(QStringLiteral("order_confirm_pic_column"), 0);
}
void SystemParam::setOrderConfirmPicColumn(int columns)
{
    setInt(QStringLiteral("order_confirm_pic_column"), columns);
}
QString SystemParam::getOrderConfirmNote()
{
    return getString(QStringLiteral("order_confirm_note"), QString());
}
void SystemParam::setOrderConfirmNote(const QString& note)
{
    setString(QStringLiteral("order_confirm_note"), note);
}

bool SystemParam::isWorkFormHorByColor()
{
    const QVariant v = getValue("work_form_hor_by_color");
    // As in isAutoStockByMeter(), a NULL value counts as absent and gives true.
    return v.isNull() ? true : textToBool(v.toString());
}
void SystemParam::setWorkFormHorByColor(bool on)
{
    setBool(QStringLiteral("work_form_hor_by_color"), on);
}

bool SystemParam::isWork4colAutoHide()
{
    return getBool(QStringLiteral("work_4col_auto_hide"), false);
}
void SystemParam::setWork4colAutoHide(bool on)
{
    setBool(QStringLiteral("work_4col_auto_hide"), on);
}

int SystemParam::getWorkForm4colRow()
{
    const int rows = getInt(QStringLiteral("work_form_4col_row"), 16);
    // Only 0 is replaced, which covers NULL and unreadable text too. A negative count is returned
    // as stored, unlike in getDueDayCount().
    return rows == 0 ? 16 : rows;
}
void SystemParam::setWorkForm4colRow(int rows)
{
    setInt(QStringLiteral("work_form_4col_row"), rows);
}

bool SystemParam::isMarkOn()
{
    return getBool(QStringLiteral("mark_on"), false);
}
void SystemParam::setMarkOn(bool on)
{
    setBool(QStringLiteral("mark_on"), on);
}
bool SystemParam::isWorkFormAddup()
{
    return getBool(QStringLiteral("work_form_addup"), false);
}
void SystemParam::setWorkFormAddup(bool on)
{
    setBool(QStringLiteral("work_form_addup"), on);
}
bool SystemParam::isWorkFormVer()
{
    // On when the row is missing, but a NULL value reads false, since getBool() does the test.
    return getBool(QStringLiteral("work_form_ver"), true);
}
void SystemParam::setWorkFormVer(bool on)
{
    setBool(QStringLiteral("work_form_ver"), on);
}
bool SystemParam::isWorkFormHor()
{
    return getBool(QStringLiteral("work_form_hor"), false);
}
void SystemParam::setWorkFormHor(bool on)
{
    setBool(QStringLiteral("work_form_hor"), on);
}
bool SystemParam::isWorkFormAutoGroup()
{
    return getBool(QStringLiteral("work_form_auto_group"), false);
}
void SystemParam::setWorkFormAutoGroup(bool on)
{
    setBool(QStringLiteral("work_form_auto_group"), on);
}
bool SystemParam::isWorkFormSimple()
{
    return getBool(QStringLiteral("is_work_form_simple"), false);
}
void SystemParam::setWorkFormSimple(bool on)
{
    setBool(QStringLiteral("is_work_form_simple"), on);
}
bool SystemParam::isWorkFormShowAddress()
{
    return getBool(QStringLiteral("work_form_show_address"), false);
}
void SystemParam::setWorkFormShowAddress(bool on)
{
    setBool(QStringLiteral("work_form_show_address"), on);
}
bool SystemParam::isWorkFormPageBreak()
{
    return getBool(QStringLiteral("work_form_page_break"), false);
}
void SystemParam::setWorkFormPageBreak(bool on)
{
    setBool(QStringLiteral("work_form_page_break"), on);
}
double SystemParam::getPrintZoomFactor()
{
    // 0.0 comes back when no factor is stored, so a caller has to test for it before scaling by
    // the result.
    return getDouble(QStringLiteral("print_zoom_factor"), 0.0);
}
void SystemParam::setPrintZoomFactor(double factor)
{
    setDouble(QStringLiteral("print_zoom_factor"), factor);
}

int SystemParam::getPrintDesignColumn()
{
    return getInt(QStringLiteral("print_design_column"), 4);
}
bool SystemParam::isDoubleClickToPrint()
{
    return getBool(QStringLiteral("double_click_to_print"), false);
}
void SystemParam::setDoubleClickToPrint(bool on)
{
    // Stores "1" or "0" rather than the words of setBool(); the getter takes either.
    setValue("double_click_to_print", boolToDigit(on));
}
bool SystemParam::isExtCostAutoNote()
{
    return getBool(QStringLiteral("ext_cost_auto_note"), false);
}
void SystemParam::setExtCostAutoNote(bool on)
{
    setValue("ext_cost_auto_note", boolToDigit(on));
}
bool SystemParam::isDoorDefault()
{
    return getBool(QStringLiteral("door_default"), false);
}
void SystemParam::setDoorDefault(bool on)
{
    setValue("door_default", boolToDigit(on));
}
bool SystemParam::isGetMoneyByGate()
{
    return getBool(QStringLiteral("get_money_by_gate"), false);
}
void SystemParam::setGetMoneyByGate(bool on)
{
    setValue("get_money_by_gate", boolToDigit(on));
}
int SystemParam::getGateTrackSpace()
{
    return getInt(QStringLiteral("gate_track_space"), 0);
}
void SystemParam::setGateTrackSpace(int value)
{
    setInt(QStringLiteral("gate_track_space"), value);
}
int SystemParam::getGateUpDownSpace()
{
    return getInt(QStringLiteral("gate_up_down_space"), 0);
}
void SystemParam::setGateUpDownSpace(int value)
{
    setInt(QStringLiteral("gate_up_down_space"), value);
}
int SystemParam::getGateLeftRightSpace()
{
    return getInt(QStringLiteral("gate_left_right_space"), 0);
}
void SystemParam::setGateLeftRightSpace(int value)
{
    setInt(QStringLiteral("gate_left_right_space"), value);
}
int SystemParam::getGateOverlapWidth()
{
    return getInt(QStringLiteral("gate_overlap_width"), 0);
}
void SystemParam::setGateOverlapWidth(int value)
{
    setInt(QStringLiteral("gate_overlap_width"), value);
}
int SystemParam::getLastOrderNum()
{
    // Reading this and storing the next number are two statements, so stations doing it at the
    // same moment can get the same number; nextTempId() avoids that by stepping inside one UPDATE.
    return getInt(QStringLiteral("last_order_num"), 0);
}
void SystemParam::setLastOrderNum(int number)
{
    setInt(QStringLiteral("last_order_num"), number);
}
int SystemParam::getPrintWorkFormTimes()
{
    return getInt(QStringLiteral("print_work_form_times"), 0);
}
double SystemParam::getZoomStep()
{
    return getDouble(QStringLiteral("zoom_step"), 0.0);
}
void SystemParam::setZoomStep(double step)
{
    setDouble(QStringLiteral("zoom_step"), step);
}
double SystemParam::getProductMinArea()
{
    return getDouble(QStringLiteral("product_min_area"), 0.0);
}
void SystemParam::setProductMinArea(double area)
{
    setDouble(QStringLiteral("product_min_area"), area);
}
double SystemParam::getPackagePrice()
{
    return getDouble(QStringLiteral("package_price"), 0.0);
}
void SystemParam::setPackagePrice(double price)
{
    setDouble(QStringLiteral("package_price"), price);
}

QString SystemParam::appTitle()
{
    // Built anew at each call, so a translator installed later shows in the next title. Only the
    // product title is translated; the number and the web address go in as they are.
    return QCoreApplication::translate("SystemParam", Version::productTitle) + QLatin1Char(' ')
        + QLatin1String(Version::number) + QStringLiteral("  --") + QLatin1String(Version::webAddress);
}

int SystemParam::nextTempId()
{
    // A counter shared by every workstation, apart from the clock. One statement steps it, so
    // workstations asking at the same moment are served one after the other. Rows of the name (two
    // first writes at once leave two) are stepped in id order, each at least one above the row
    // before, and the last one's value is the id: it lies above every value stored before, hence
    // above every id issued before. Ids start at 2 (-1 means "not stored") and stay within the
    // int columns that hold them: past the largest int the counter starts over at 2, by which time
    // the rows of the first ids are long saved or cleaned up.
    const QString stepped = QStringLiteral(
        "GREATEST(IF(pvalue REGEXP '^-?[0-9]+$', CAST(pvalue AS SIGNED), 0) + 1, @quarn_temp_id + 1, 2)");
    // The step for one row: a stored '7' gives GREATEST(8, 1, 2) = 8 and the id -8. With rows '7'
    // and '3' the first becomes 8 and the second GREATEST(4, 9, 2) = 9, so the id is -9. Text that
    // is no whole number counts as 0.
    QSqlQuery q;
    // Two passes are enough: the first may find no row and insert one, the second steps it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The variable lives as long as the connection's session. Left alone, it would carry the
        // last call's value into this one, and before its first use it is NULL, which makes
        // GREATEST give NULL.
        if (!q.exec(QStringLiteral("SET @quarn_temp_id = 0")))
            break;
        q.finish();
        // The statement hands the last row's value back as LAST_INSERT_ID: no read of the variable after it.
        // Every new line asks: a text statement (its one value a name from code) is one round trip where a
        // prepared one costs three.
        if (!SqlTransaction::exec(q,
                QStringLiteral(
                    "UPDATE parameter SET pvalue = LAST_INSERT_ID(@quarn_temp_id := IF(%1 > 2147483647, 2, %1)) "
                    "WHERE pname = 'last_temp_id' ORDER BY id")
                    .arg(stepped),
                {}))
            break;
        // No row stepped leads to the INSERT below; the next pass turns its '1' into 2 and returns
        // -2.
        if (q.numRowsAffected() > 0) {
            const QVariant id = q.lastInsertId();
            // The counter never passes 2147483647, so the value negated in 64 bits fits an int.
            if (id.isValid())
                return int(-id.toLongLong());
            break;
        }
        // No row yet: make one and step it like any other.
        if (!SqlTransaction::exec(
                q, QStringLiteral("INSERT INTO parameter (pvalue,pname)  VALUES('1', 'last_temp_id') "), {}))
            break;
    }
    qWarning("temporary id not reserved: %s", qPrintable(q.lastError().text()));
    // Cannot be mistaken for an issued id: the counter gives 2 or more, so those are -2 or lower.
    return -1;
}
