#include "navibutton.h"

#include <QHBoxLayout>
#include <QLabel>

NaviButton::NaviButton(QWidget* parent)
    : QPushButton(parent)
{
    setCheckable(true);
    setAutoExclusive(true);
    setMaximumHeight(80);
    auto* layout = new QHBoxLayout(this);
    m_count = new QLabel(this);
    m_count->setAlignment(Qt::AlignRight);
    m_count->setStyleSheet(QStringLiteral(" color: rgb(255, 255, 255); font: 75 10pt \"Times New Roman\";"));
    layout->addWidget(m_count);
}

void NaviButton::setCount(const QString& count)
{
    m_count->setText(count + QStringLiteral("  "));
}

QString NaviButton::count() const
{
    return m_count->text();
}
