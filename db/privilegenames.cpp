#include "privilegenames.h"

#include "programdir.h"

#include <QFile>
#include <QStringDecoder>

QStringList allPrivilegeNames()
{
    QFile file(programDir() + QStringLiteral("/priv.dll"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    // A byte-order mark names the encoding; otherwise the workstation's own.
    const auto bom = QStringConverter::encodingForData(data);
    QStringDecoder decoder = bom ? QStringDecoder(*bom) : QStringDecoder(QStringDecoder::System);
    QString text = decoder(data);
    // Line ends are read as in text mode, but after decoding: dropping carriage-return bytes
    // before would tear the characters of a two-byte encoding apart.
    text.remove(QLatin1Char('\r'));
    return text.split(QLatin1Char('\n'));
}

PrivilegeNames::PrivilegeNames()
    : m_names(allPrivilegeNames())
{
}

void PrivilegeNames::reload()
{
    m_names = allPrivilegeNames();
}

bool PrivilegeNames::contains(const QString& name) const
{
    return m_names.contains(name);
}
