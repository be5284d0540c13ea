#pragma once

// The privilege names the production windows test, as the role editor stores them.
namespace ProcessPrivilege {
inline constexpr const char* Setting = "加工环节->设置";
inline constexpr const char* BatchAssign = "加工环节->批量工作分配";
inline constexpr const char* Add = "加工环节->添加";
inline constexpr const char* Edit = "加工环节->编辑";
inline constexpr const char* Delete = "加工环节->删除";
inline constexpr const char* RowCommands = "加工环节->右键操作";
inline constexpr const char* ManageAssign = "管理->工作分配";
inline constexpr const char* ManageWorkers = "管理->员工";
inline constexpr const char* DefineSteps = "系统->加工环节定义";
}
