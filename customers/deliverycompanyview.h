#pragma once

#include "masterlistview.h"

// The delivery companies, listed with their edit form for adding and changing a row.
class DeliveryCompanyView : public MasterListView {
    Q_OBJECT
public:
    explicit DeliveryCompanyView(QWidget* parent = nullptr);
};
