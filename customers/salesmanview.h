#pragma once

#include "masterlistview.h"

// The salesmen, listed with their edit form for adding and changing a row.
class SalesmanView : public MasterListView {
    Q_OBJECT
public:
    explicit SalesmanView(QWidget* parent = nullptr);
};
