#pragma once

#include "masterlistview.h"

// The customer categories (brands), listed with their edit form for adding and changing a row.
class CustomerCategoryView : public MasterListView {
    Q_OBJECT
public:
    explicit CustomerCategoryView(QWidget* parent = nullptr);
};
