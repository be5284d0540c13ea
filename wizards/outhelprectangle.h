#pragma once

#include "outhelpparent.h"

// The output wizard of "输出长方形".
class OutHelpRectangle : public OutHelpParent {
    Q_OBJECT
public:
    explicit OutHelpRectangle(QWidget* parent = nullptr);

    QString generate() override;
};
