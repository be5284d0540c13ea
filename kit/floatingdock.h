#pragma once

class QDockWidget;
class QWidget;

// A dock floated without a place of its own opens at the top left of the screen, over its main
// window's menu bar. This moves a floating dock below that menu bar when it covers it.
void keepFloatingDockOffMenuBar(QDockWidget* dock);

// Puts a window of its own (a floating picker) beside the window of owner, on owner's screen: to the
// right where it fits, else to the left, else over owner's window; always whole inside the screen's
// available area, shrunk to it when larger.
void placeBeside(QWidget* window, const QWidget* owner);
