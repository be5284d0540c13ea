#pragma once

#include <QColor>
#include <QPair>
#include <QString>
#include <QVariant>

// Typed access to the shared key/value table `parameter` on the default connection. Each
// getter has the default that applies when the key has no row. Nothing is cached here, except that
// the setters of the precisions, the rounding rule and the stock-out method also replace the
// process-wide copies rounding and stock-out read (globalparam.h), so a change applies at once.
class SystemParam {
public:
    SystemParam() = delete;

    // The first row's value, or an invalid variant when the key has no row.
    static QVariant getValue(const QString& name);
    static QVariant getValue(const char* name);
    // Updates every row of the name, or inserts one when there is none. False when it was not written: the
    // typed setters below write through it, and lastWriteError() says why the last write on this thread failed
    // (empty when it was written).
    static bool setValue(const QString& name, const QString& value);
    static bool setValue(const char* name, const QString& value);
    static QString lastWriteError();

    static bool getBool(const QString& name, bool defaultValue);
    static int getInt(const QString& name, int defaultValue);
    static double getDouble(const QString& name, double defaultValue);
    static QString getString(const QString& name, const QString& defaultValue);
    static bool setBool(const QString& name, bool value);
    static bool setInt(const QString& name, int value);
    static bool setDouble(const QString& name, double value);
    static bool setString(const QString& name, const QString& value);
    // White when absent; an invalid colour when the stored text is no colour.
    static QColor getColor(const QString& name);
    static bool setColor(const QString& name, const QColor& color);

    static int getAreaPrecision();
    static void setAreaPrecision(int decimals);
    static int getMoneyPrecision();
    static void setMoneyPrecision(int decimals);
    static int getLengthPrecision();
    static void setLengthPrecision(int decimals);
    static double getMinAreaLimit();
    static void setMinAreaLimit(double area);
    static bool is4To5();
    static void set4To5(bool on);
    static bool isAutoStockByMeter();
    static void setAutoStockByMeter(bool on);
    static bool isAutoInventoryStockOut();
    static void setAutoInventoryStockOut(bool on);
    static int getDueDayCount();
    static void setDueDayCount(int days);
    static int getLeftForInstallLen();
    static void setLeftForInstallLen(int mm);
    static bool isOutputBorderTagOn();
    static void setOutputBorderTagOn(bool on);
    static QPair<int, int> getOpenWayPicSize();
    static void setOpenWayPicSize(int width, int height);
    static int getDesignPicHtmlWidth();
    static void setDesignPicHtmlWidth(int width);
    static int getDesignPicHtmlHeight();
    static void setDesignPicHtmlHeight(int height);
    static int getOrderConfirmPicColumn();
    static void setOrderConfirmPicColumn(int columns);
    static QString getOrderConfirmNote();
    static void setOrderConfirmNote(const QString& note);
    static bool isWorkFormHorByColor();
    static void setWorkFormHorByColor(bool on);
    static bool isWork4colAutoHide();
    static void setWork4colAutoHide(bool on);
    static int getWorkForm4colRow();
    static void setWorkForm4colRow(int rows);
    static bool isMarkOn();
    static void setMarkOn(bool on);
    static bool isWorkFormAddup();
    static void setWorkFormAddup(bool on);
    static bool isWorkFormVer();
    static void setWorkFormVer(bool on);
    static bool isWorkFormHor();
    static void setWorkFormHor(bool on);
    static bool isWorkFormAutoGroup();
    static void setWorkFormAutoGroup(bool on);
    static bool isWorkFormSimple();
    static void setWorkFormSimple(bool on);
    static bool isWorkFormShowAddress();
    static void setWorkFormShowAddress(bool on);
    static bool isWorkFormPageBreak();
    static void setWorkFormPageBreak(bool on);
    static double getPrintZoomFactor();
    static void setPrintZoomFactor(double factor);

    // Keys the parameter table reserves: no window reads or writes them, but the table keeps typed
    // access to every key of its vocabulary, so a value set in the raw editor has one meaning.
    static int getPrintDesignColumn();
    static bool isDoubleClickToPrint();
    static void setDoubleClickToPrint(bool on);
    static bool isExtCostAutoNote();
    static void setExtCostAutoNote(bool on);
    static bool isDoorDefault();
    static void setDoorDefault(bool on);
    static bool isGetMoneyByGate();
    static void setGetMoneyByGate(bool on);
    static int getGateTrackSpace();
    static void setGateTrackSpace(int value);
    static int getGateUpDownSpace();
    static void setGateUpDownSpace(int value);
    static int getGateLeftRightSpace();
    static void setGateLeftRightSpace(int value);
    static int getGateOverlapWidth();
    static void setGateOverlapWidth(int value);
    static int getLastOrderNum();
    static void setLastOrderNum(int number);
    static int getPrintWorkFormTimes();
    static double getZoomStep();
    static void setZoomStep(double step);
    static double getProductMinArea();
    static void setProductMinArea(double area);
    static double getPackagePrice();
    static void setPackagePrice(double price);

    static int designIconWidth() { return 160; }
    static int designIconHeight() { return 160; }
    static int designViewColumns() { return 3; }
    static QString appTitle();

    // A negative id for a document not yet stored, from a counter shared by all workstations: never
    // repeats, also across workstations, and does not depend on the clock. -1 when none can be had.
    static int nextTempId();
};
