#pragma once

#include <QString>

// The style attribute of a report's markup (a template's own, or a value shown as HTML): only properties that
// lay out and colour the page, with plain values (words, numbers, lengths, colours), so that a browser opening
// the exported page fetches nothing (no url(), image-set(), @import or any other function but a colour's).
namespace ReportStyle {
bool allowed(const QString& style);
}
