#include "globalparam.h"

#include "localsetting.h"
#include "systemparam.h"

#include <cmath>

int g_area_precision = 0;
int g_money_precision = 0;
int g_length_precision = 0;
int g_design_view_columns = 3;
int g_left_for_install_len = 3;
int g_design_pic_html_w = 240;
int g_design_pic_html_h = 360;
int g_order_confirm_pic_column = 5;
bool g_output_border_tag_on = false;
bool g_auto_inventory_stock_out = true;
int g_due_day_count = 7;
int g_open_way_pic_w = 150;
int g_open_way_pic_h = 40;
int g_icon_height = 0;
int g_icon_width = 0;
bool g_icon_hidden = false;
bool g_icon_cache = true;
bool g_is4To5 = true;
bool g_auto_stock_by_meter = false;

namespace {
int precisionOf(int kind)
{
    switch (kind) {
    case MoneyPrecision:
        return g_money_precision;
    case AreaPrecision:
        return g_area_precision;
    case LengthPrecision:
        return g_length_precision;
    default:
        return 0;
    }
}

// 10^p from two decimals on; one decimal and any negative precision scale by 10.
double scaleOf(int precision)
{
    return precision >= 2 ? std::pow(10.0, precision) : 10.0;
}

// Nearest whole number, halves towards positive infinity. Kept in a double, so large amounts
// do not overflow an integer.
double roundHalfUp(double x)
{
    return std::floor(x + 0.5);
}
}

double roundByPrecision(double value, int kind)
{
    const int p = precisionOf(kind);
    if (p == 0)
        return roundHalfUp(value);
    const double f = scaleOf(p);
    return roundHalfUp(value * f) / f;
}

double precisionScale(int kind)
{
    const int p = precisionOf(kind);
    return p == 0 ? 1.0 : scaleOf(p);
}

double floorByPrecision(double value, int kind)
{
    const int p = precisionOf(kind);
    if (p == 0)
        return std::floor(value);
    const double f = scaleOf(p);
    return std::floor(value * f) / f;
}

double applyMinAreaLimit(double area)
{
    const double minimum = SystemParam::getMinAreaLimit();
    return minimum > area ? minimum : area;
}

void reloadGlobalParameters()
{
    g_area_precision = SystemParam::getAreaPrecision();
    g_money_precision = SystemParam::getMoneyPrecision();
    g_length_precision = SystemParam::getLengthPrecision();
    g_design_view_columns = SystemParam::designViewColumns();
    g_left_for_install_len = SystemParam::getLeftForInstallLen();
    g_design_pic_html_h = SystemParam::getDesignPicHtmlHeight();
    g_design_pic_html_w = SystemParam::getDesignPicHtmlWidth();
    g_order_confirm_pic_column = SystemParam::getOrderConfirmPicColumn();
    g_output_border_tag_on = SystemParam::isOutputBorderTagOn();
    g_auto_inventory_stock_out = SystemParam::isAutoInventoryStockOut();
    g_due_day_count = SystemParam::getDueDayCount();
    const QPair<int, int> openWay = SystemParam::getOpenWayPicSize();
    g_open_way_pic_w = openWay.first;
    g_open_way_pic_h = openWay.second;
    g_icon_height = LocalSetting::getIconHeight();
    g_icon_width = LocalSetting::getIconWidth();
    g_icon_hidden = LocalSetting::isIconHidden();
    g_icon_cache = LocalSetting::isIconCache();
    g_is4To5 = SystemParam::is4To5();
    g_auto_stock_by_meter = SystemParam::isAutoStockByMeter();
}
