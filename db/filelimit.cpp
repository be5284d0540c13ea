#include "filelimit.h"

#include <QCoreApplication>

bool FileLimit::fits(qint64 size, QString* why)
{
    if (size <= MaxBytes)
        return true;
    if (why)
        *why = QCoreApplication::translate("FileLimit",
            "文件太大（%1 MB），超过了 %2 MB：这样大的文件放进数据库后，数据备份就无法还原，所以没有保存。")
                   .arg(QString::number(double(size) / (1024 * 1024), 'f', 1),
                       QString::number(MaxBytes / (1024 * 1024)));
    return false;
}
