#pragma once

class QWidget;

// Sales change only for a holder of "工具栏->型材销售". Every command that adds, changes or deletes a
// sale or a line tests it when it runs: the sales window also opens from the warehouse window, whose
// own privilege is another.
namespace SalePrivilege {
const char* const Name = "工具栏->型材销售";
bool allowed();
// allowed(), else tells the user in the usual "提示" dialog.
bool check(QWidget* parent);
}
