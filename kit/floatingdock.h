#pragma once

class QDockWidget;

// A dock floated without a place of its own opens at the top left of the screen, over its main
// window's menu bar. This moves a floating dock below that menu bar when it covers it.
void keepFloatingDockOffMenuBar(QDockWidget* dock);
