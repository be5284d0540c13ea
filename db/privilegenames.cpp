/*
 * Supplies the list of privilege names, either from priv.dll in the program folder or, when that
 * file's content is no usable list, from the table compiled in here. Reading decodes the whole
 * file, splits it into lines and puts them through one check; a rejected file is replaced as a
 * whole, not line by line. PrivilegeNames keeps the result of one read, so a file changed later
 * shows only after reload().
 */
#include "privilegenames.h"

#include "privilegestore.h"
#include "programdir.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringDecoder>

QStringList builtInPrivilegeNames()
{
    static const char* const names[] = {
        "工具栏->添加订单",
        "工具栏->删除订单",
        "工具栏->搜索订单",
        "工具栏->型材销售",
        "工具栏->浏览订单",
        "管理->客户",
        "管理->公式",
        "管理->统计",
        "管理->用户",
        "管理->仓库",
        "管理->工作分配",
        "管理->员工",
        "系统->系统参数",
        "系统->公司信息",
        "系统->加工环节定义",
        "系统->库存参数设置",
        "文件->还原",
        "文件->备份",
        "文件->打印",
        "文件->导出Excel",
        "右键菜单->打印",
        "右键菜单->追加产品",
        "右键菜单->其他费用",
        "右键菜单->客户付款",
        "右键菜单->财务确认",
        "公式->添加",
        "公式->删除",
        "公式->编辑",
        "公式->搜索",
        "公式->导入",
        "公式->导出",
        "公式->设置",
        "公式目录->编辑",
        "公式->修改公式",
        "客户->添加",
        "客户->删除",
        "客户->编辑",
        "客户->高级筛选",
        "客户->搜索",
        "客户->导入",
        "客户->导出",
        "产品列表->打印所选",
        "产品列表->更改颜色",
        "产品列表->导出Excel",
        "产品列表->编辑",
        "加工环节->设置",
        "加工环节->批量工作分配",
        "加工环节->添加",
        "加工环节->编辑",
        "加工环节->删除",
        "加工环节->右键操作",
        "仓库->基础信息",
        "仓库->添加物品",
        "仓库->删除物品",
        "仓库->编辑物品",
        "仓库->查找物品",
        "仓库->出库记录",
        "仓库->入库记录",
        "仓库->盘点记录",
        "仓库->入库",
        "仓库->出库",
        "仓库->型材销售",
        "仓库->余料库存",
        "报表->管理模板",
        "用户管理",
        "特殊权限",
    };
    QStringList out;
    for (const char* name : names)
        out << QString::fromUtf8(name);
    return out;
}

namespace {
// Why the names are no list of privilege names, or an empty text when they are one: a name can't
// hold control characters, must fit the store's column, and at least one must be there.
QString problemOf(const QStringList& names)
{
    bool any = false;
    for (const QString& name : names) {
        // A single line that is too long rejects the whole file: 64 characters still pass, 65 do
        // not.
        if (name.size() > MaxPrivilegeNameLength)
            return QCoreApplication::translate("PrivilegeNames", "有一行长于%1个字").arg(MaxPrivilegeNameLength);
        for (const QChar c : name) {
            // Tab is the one control character let through. The replacement character stands for
            // bytes that could not be decoded.
            if ((c.category() == QChar::Other_Control && c != QLatin1Char('\t')) || c == QChar::ReplacementCharacter)
                return QCoreApplication::translate("PrivilegeNames", "含有不是文字的内容");
        }
        // Empty lines are no fault by themselves, but a file of nothing else is rejected.
        any = any || !name.isEmpty();
    }
    return any ? QString() : QCoreApplication::translate("PrivilegeNames", "没有任何权限名称");
}
}

PrivilegeNameFile readPrivilegeNames()
{
    PrivilegeNameFile out;
    QFile file(programDir() + QStringLiteral("/priv.dll"));
    // A file that cannot be opened gives no names at all, while one that opens but is empty fails
    // the check below and gives the built-in names.
    if (!file.open(QIODevice::ReadOnly))
        return out;
    const QByteArray data = file.readAll();
    // A byte-order mark names the encoding; otherwise the workstation's own.
    const auto bom = QStringConverter::encodingForData(data);
    QStringDecoder decoder = bom ? QStringDecoder(*bom) : QStringDecoder(QStringDecoder::System);
    // The bytes are converted by this assignment, so hasError() means something only after it.
    QString text = decoder(data);
    // Line ends are read as in text mode, but after decoding: dropping carriage-return bytes
    // before would tear the characters of a two-byte encoding apart.
    text.remove(QLatin1Char('\r'));
    out.names = text.split(QLatin1Char('\n'));
    QString problem = decoder.hasError() ? QCoreApplication::translate("PrivilegeNames", "含有不是文字的内容")
                                         : problemOf(out.names);
    if (!problem.isEmpty()) {
        out.names = builtInPrivilegeNames();
        out.problem = QCoreApplication::translate(
            "PrivilegeNames", "权限名称文件“%1”不是权限名称列表（%2），已改用程序内置的权限名称。")
                          .arg(file.fileName(), problem);
    }
    return out;
}

QStringList allPrivilegeNames()
{
    return readPrivilegeNames().names;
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
    // The match is exact and case-sensitive. An empty name is found when the file had an empty
    // line: "a\nb\n" splits into "a", "b" and "".
    return m_names.contains(name);
}
