#pragma once

#include "masterlistview.h"

// The regions, listed with their edit form for adding and changing a row.
class RegionView : public MasterListView {
    Q_OBJECT
public:
    explicit RegionView(QWidget* parent = nullptr);
};
