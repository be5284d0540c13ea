/*
 * Declares an OutHelpParent subclass that supplies its own text generation and its own size tip.
 */
#pragma once

#include "outhelpparent.h"

// The output wizard of "输出型材".
class OutHelpProxMatter : public OutHelpParent {
    Q_OBJECT
public:
    explicit OutHelpProxMatter(QWidget* parent = nullptr);

    QString generate() override;

protected slots:
    void showSizeTip() override;
};
