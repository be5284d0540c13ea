#pragma once

#include "outhelpparent.h"

// The output wizard of "输出配件".
class OutHelpAddon : public OutHelpParent {
    Q_OBJECT
public:
    explicit OutHelpAddon(QWidget* parent = nullptr);

    QString generate() override;
};
