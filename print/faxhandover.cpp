#include "faxhandover.h"

#include <QCoreApplication>
#include <QPushButton>

void FaxButtonPlaceholder::showExtMessage(const QString& text)
{
    m_button->setText(text);
}

void FaxButtonPlaceholder::sendFaxFile(const QString& faxNumber, const QString& fileName)
{
    m_button->setText(QCoreApplication::translate("PrintWizard", "传真文件已生成: %1 %2").arg(fileName, faxNumber));
}
