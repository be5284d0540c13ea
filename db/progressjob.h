#pragma once

#include "dbconnection.h"

#include <QString>

#include <functional>

class QWidget;

// Runs work on a thread of its own while a progress dialog over parent shows how far it is; the
// window keeps painting and answering meanwhile. Returns what work returned.
// Work must not touch widgets or the program's default database connection.
bool runWithProgress(QWidget* parent, const QString& label, const std::function<bool(const ProgressReport&)>& work);
