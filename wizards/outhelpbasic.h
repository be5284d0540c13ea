#pragma once

#include "outhelpparent.h"

// The output wizard of "万能输出".
class OutHelpBasic : public OutHelpParent {
    Q_OBJECT
public:
    explicit OutHelpBasic(QWidget* parent = nullptr);

    QString generate() override;

protected slots:
    void showSizeTip() override;
};
