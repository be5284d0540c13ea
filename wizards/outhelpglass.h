#pragma once

#include "outhelpparent.h"

// The output wizard of "输出玻璃".
class OutHelpGlass : public OutHelpParent {
    Q_OBJECT
public:
    explicit OutHelpGlass(QWidget* parent = nullptr);

    QString generate() override;
};
