#pragma once

#include <QString>

class QWidget;

// The one map of the warehouse's commands to the privilege each needs. Windows enable their actions
// from it and every command tests it again when it runs, however it was reached (menu, tool bar,
// button, context menu of an item list, also inside the item picker), since an enabled widget is no
// proof: a button is pressed by code, a list's menu is shown in another window.
namespace InventoryPrivilege {
enum Command {
    Import,
    Export,
    Setting,
    AddItem,
    EditItem,
    DeleteItem,
    FindItem,
    StockOut,
    StockIn,
    Sale,
    Leftover,
    CheckLog,
    StockOutLog,
    StockInLog,
    Duplicates,
    Statistic,
    Check,
    // a stored document changed or deleted
    ChangeStockIn,
    ChangeStockOut,
};

// The privilege name the command needs; empty when everybody may run it.
QString name(Command command);
bool allowed(Command command);
// allowed(), else tells the user in the usual "提示" dialog.
bool check(QWidget* parent, Command command);

// The colour, unit and warehouse lists change only for a holder of "仓库->基础信息" or
// "系统->库存参数设置"; everybody else may look at them.
bool mayChangeSettings();
bool checkSettings(QWidget* parent);
}
