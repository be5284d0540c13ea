#include "filelimit.h"

#include <QCoreApplication>

bool FileLimit::fits(qint64 size, QString* why)
{
    if (size <= MaxBytes)
        return true;
    if (why) {
        // A size just over the limit would read as the limit itself in megabytes: then it is given in bytes.
        const QString megabytes = QString::number(double(size) / (1024 * 1024), 'f', 1);
        const bool distinct = megabytes.toDouble() * 1024 * 1024 > double(MaxBytes);
        *why = QCoreApplication::translate(
            "FileLimit", "文件太大（%1），超过了 %2：这样大的文件放进数据库后，数据备份就无法还原，所以没有保存。")
                   .arg(distinct ? megabytes + QStringLiteral(" MB")
                                 : QCoreApplication::translate("FileLimit", "%1 字节").arg(size),
                       distinct ? QStringLiteral("%1 MB").arg(MaxBytes / (1024 * 1024))
                                : QCoreApplication::translate("FileLimit", "%1 字节").arg(MaxBytes));
    }
    return false;
}
