#pragma once

#include "masterlistview.h"

// The shops, listed with their edit form for adding and changing a row.
class ShopView : public MasterListView {
    Q_OBJECT
public:
    explicit ShopView(QWidget* parent = nullptr);
};
