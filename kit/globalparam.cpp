#include "globalparam.h"

#include "localsetting.h"
#include "systemparam.h"

#include <cmath>
#include <limits>

// Not read yet: the firm's precisions are asked for at their first use rather than taken as 0.
int g_area_precision = std::numeric_limits<int>::min();
int g_money_precision = std::numeric_limits<int>::min();
int g_length_precision = std::numeric_limits<int>::min();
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
int* cacheOf(int kind)
{
    switch (kind) {
    case MoneyPrecision:
        return &g_money_precision;
    case AreaPrecision:
        return &g_area_precision;
    case LengthPrecision:
        return &g_length_precision;
    default:
        return nullptr;
    }
}

int readPrecision(int kind)
{
    switch (kind) {
    case MoneyPrecision:
        return SystemParam::getMoneyPrecision();
    case AreaPrecision:
        return SystemParam::getAreaPrecision();
    default:
        return SystemParam::getLengthPrecision();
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

int cachedPrecision(int kind)
{
    int* cached = cacheOf(kind);
    if (!cached)
        return 0;
    if (*cached == std::numeric_limits<int>::min()) {
        // A figure formatted before the start-up read the firm's settings: a fault of the caller's
        // order, mended here by reading them rather than rounding to whole numbers.
        qWarning("precision %d used before the firm's parameters were read", kind);
        *cached = readPrecision(kind);
    }
    return *cached;
}

double roundByPrecision(double value, int kind)
{
    const int p = cachedPrecision(kind);
    if (p == 0)
        return roundHalfUp(value);
    const double f = scaleOf(p);
    return roundHalfUp(value * f) / f;
}

double precisionScale(int kind)
{
    const int p = cachedPrecision(kind);
    return p == 0 ? 1.0 : scaleOf(p);
}

double floorByPrecision(double value, int kind)
{
    const int p = cachedPrecision(kind);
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
