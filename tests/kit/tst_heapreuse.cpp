#include <QtTest>

#include <cstdlib>
#include <cstring>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

// Memory a program of this system frees stays in its heap for the next use instead of going back to the
// system at once, so that the next save does not wait for the system to hand out and clear the pages again.
class TestHeapReuse : public QObject {
    Q_OBJECT
private slots:
    void freedMemoryStaysForTheNextUse_data()
    {
        QTest::addColumn<int>("blockSize");
        QTest::addColumn<int>("blocks");
        // Statement texts and results a save builds: many small blocks, a few large ones.
        QTest::newRow("2 MB in blocks of 4 kB") << 4096 << 512;
        QTest::newRow("6 MB in blocks of 64 kB") << 65536 << 96;
        QTest::newRow("3 MB in blocks of 1 MB") << 1024 * 1024 << 3;
    }
    void freedMemoryStaysForTheNextUse()
    {
#ifndef __GLIBC__
        QSKIP("the heap's thresholds are the C library's of this system");
#else
        QFETCH(int, blockSize);
        QFETCH(int, blocks);
        const size_t mapped = mallinfo2().hblkhd;
        std::vector<char*> taken;
        for (int i = 0; i < blocks; ++i) {
            taken.push_back(static_cast<char*>(std::malloc(blockSize)));
            QVERIFY(taken.back());
            std::memset(taken.back(), i, blockSize);
        }
        // Every block came from the heap, none from pages of its own.
        QCOMPARE(mallinfo2().hblkhd, mapped);
        const size_t grown = mallinfo2().arena;
        for (char* block : taken)
            std::free(block);
        const size_t after = mallinfo2().arena;
        QVERIFY2(after >= grown, qPrintable(QStringLiteral("heap %1 -> %2").arg(grown).arg(after)));
#endif
    }
};

QTEST_MAIN(TestHeapReuse)
#include "tst_heapreuse.moc"
