#pragma once

// Makes the program Chinese whatever the machine is set to: dates and numbers in the Chinese
// (China) locale, the toolkit's own file dialogs instead of the desktop's, and the toolkit's dialogs
// and standard buttons ("确定", "取消") from the toolkit's base catalogue in the program folder. Call once, after the
// application object exists and before the first window. False when the catalogue could not be loaded (the texts then
// stay English; the locale is set either way).
bool installChineseUi();

// Called first thing in main(), before the application object: the machine's own locale, which the
// toolkit's file dialogs (dates, the type column) and the help viewer the program starts follow, is
// Chinese (China) for this program and what it starts. With argv, a program that was not started in
// that environment starts itself again in it (same process, same arguments): a library that reads the
// locale as it loads, before main(), then reads the Chinese one.
void prepareChineseEnvironment(char** argv = nullptr);
