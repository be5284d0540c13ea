#pragma once

#include "outhelpparent.h"

// The output wizard of "输出梯形".
class OutHelpEchelon : public OutHelpParent {
    Q_OBJECT
public:
    explicit OutHelpEchelon(QWidget* parent = nullptr);

    QString generate() override;
};
