#pragma once

// Precision kinds of the rounding operations.
enum PrecisionKind { MoneyPrecision = 1, AreaPrecision = 2, LengthPrecision = 3 };

// The cached precision of the kind (0 for any other kind). One used before reloadGlobalParameters() is
// read from the firm's parameters then, with a warning.
int cachedPrecision(int kind);
// Rounds half up (towards positive infinity) at the cached precision of the kind; any other
// kind rounds to a whole number.
double roundByPrecision(double value, int kind);
// The factor roundByPrecision scales by before rounding to a whole number (1 at precision 0).
double precisionScale(int kind);
// Rounds down (towards negative infinity) at the cached precision of the kind.
double floorByPrecision(double value, int kind);
// The area, or the shared minimum area where that is larger (read at every call).
double applyMinAreaLimit(double area);
// Copies the shared parameters and per-user values below from their stores.
void reloadGlobalParameters();

// Process-wide copies, read where a query per use would cost too much.
extern int g_area_precision;
extern int g_money_precision;
extern int g_length_precision;
extern int g_design_view_columns;
extern int g_left_for_install_len;
extern int g_design_pic_html_w;
extern int g_design_pic_html_h;
extern int g_order_confirm_pic_column;
extern bool g_output_border_tag_on;
extern bool g_auto_inventory_stock_out;
extern int g_due_day_count;
extern int g_open_way_pic_w;
extern int g_open_way_pic_h;
extern int g_icon_height;
extern int g_icon_width;
extern bool g_icon_hidden;
extern bool g_icon_cache;
extern bool g_is4To5;
extern bool g_auto_stock_by_meter;
