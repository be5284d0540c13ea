#pragma once

#include "orderform.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QtGlobal>

// Drives the order entry form by its widgets' object names, as a user types and clicks.
class OrderFormDriver {
protected:
    OrderForm* form = nullptr;

    template <typename T> T* field(const char* name) const
    {
        T* w = form->findChild<T*>(QString::fromLatin1(name));
        if (!w)
            qWarning("no widget %s", name);
        return w;
    }
    void type(const char* name, const QString& text) { field<QLineEdit>(name)->setText(text); }
    void click(const char* name) { field<QAbstractButton>(name)->click(); }
};
