#include <QCoreApplication>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {
// A line's save builds and drops a few hundred kilobytes at a time: statement texts, results, the stock it
// plans over. By default the C library gives memory freed at the top of its heap back to the system as soon
// as 128 kB lie free there, and asks for it again at the next save; each time the system clears the pages
// anew and has every processor running one of the program's threads forget them, which cost a save more
// processor time than planning its stock. Freed memory up to 8 MB stays for the next use, and blocks up to
// 4 MB come from the heap rather than from pages of their own: the thresholds the C library itself moves to
// once a block of 4 MB has come and gone.
void keepFreedMemory()
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 8 * 1024 * 1024);
#endif
}
}

Q_COREAPP_STARTUP_FUNCTION(keepFreedMemory)
