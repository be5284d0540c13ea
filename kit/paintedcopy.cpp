#include "paintedcopy.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QWidget>

#include <sys/mman.h>

#include <cstring>
#include <vector>

namespace {

// The block for remembered pictures. Pictures are cut in steps of a kilobyte, and a picture's piece goes back
// to the free pieces of its size: the lists show the same few cell sizes again and again.
class PictureBlock {
public:
    static PictureBlock& instance()
    {
        // Never destroyed: the caches of pictures are themselves destroyed at the program's exit, and their
        // pictures come back to the block then, in an order no destructor can rely on.
        static PictureBlock* const block = new PictureBlock;
        return *block;
    }

    // Memory for the bytes, or nullptr when the block has no piece for them.
    uchar* take(qsizetype bytes)
    {
        if (!ensure() || bytes <= 0)
            return nullptr;
        const qsizetype step = (bytes + kHeader + kStep - 1) / kStep;
        if (step > kSteps)
            return nullptr;
        std::vector<char*>& free = freePieces[size_t(step - 1)];
        char* piece = nullptr;
        if (!free.empty()) {
            piece = free.back();
            free.pop_back();
        } else if (handedOut + step * kStep <= kBlockBytes) {
            piece = base + handedOut;
            handedOut += step * kStep;
        } else {
            return nullptr;
        }
        std::memcpy(piece, &step, sizeof step);
        inUse += step * kStep;
        return reinterpret_cast<uchar*>(piece + kHeader);
    }

    // The picture's cleanup: its piece goes back to the free pieces of its size.
    static void give(void* memory)
    {
        PictureBlock& block = instance();
        char* piece = static_cast<char*>(memory) - kHeader;
        qsizetype step = 0;
        std::memcpy(&step, piece, sizeof step);
        block.freePieces[size_t(step - 1)].push_back(piece);
        block.inUse -= step * kStep;
    }

    PaintedCopy::BlockUse use() const { return { inUse, handedOut, base ? kBlockBytes : 0 }; }

private:
    // The pictures of the cells and captions kept (14 MB), with room for the rounding of their sizes.
    static constexpr qsizetype kBlockBytes = qsizetype(24) << 20;
    static constexpr qsizetype kStep = 1024;
    // Pieces of up to 256 kilobytes: larger pictures are rare and come from the ordinary heap.
    static constexpr qsizetype kSteps = 256;
    // Before each piece, its size in steps; the pixels stay aligned for the painter.
    static constexpr qsizetype kHeader = 64;
    static constexpr size_t kLargePage = size_t(2) << 20;

    bool ensure()
    {
        if (base || tried)
            return base != nullptr;
        tried = true;
        // Asked with room to start on a large page's boundary.
        void* mapped = mmap(
            nullptr, size_t(kBlockBytes) + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            return false;
        const auto start = (reinterpret_cast<quintptr>(mapped) + kLargePage - 1) & ~quintptr(kLargePage - 1);
        base = reinterpret_cast<char*>(start);
#ifdef MADV_HUGEPAGE
        // Only advice: where the system gives no large pages the block is served page by page.
        madvise(base, size_t(kBlockBytes), MADV_HUGEPAGE);
#endif
        return true;
    }

    char* base = nullptr;
    bool tried = false;
    qsizetype handedOut = 0;
    qsizetype inUse = 0;
    std::vector<char*> freePieces[kSteps];
};

}

bool PaintedCopy::lands(const QPainter* painter, const QWidget* screen, Ground* ground)
{
    if (painter->device() != screen || !painter->paintEngine()
        || painter->paintEngine()->type() != QPaintEngine::Raster)
        return false;
    const QBrush& underlay = screen->palette().brush(screen->backgroundRole());
    if (!screen->autoFillBackground() || underlay.style() != Qt::SolidPattern || !underlay.isOpaque())
        return false;
    const qreal dpr = painter->device()->devicePixelRatio();
    const QTransform& at = painter->deviceTransform();
    if (dpr != qRound(dpr) || at.type() > QTransform::TxScale || at.m11() != dpr || at.m22() != dpr
        || at.dx() != qRound(at.dx()) || at.dy() != qRound(at.dy()) || painter->opacity() != 1.0
        || painter->compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    ground->underlay = underlay.color().rgba();
    ground->dpr = qRound(dpr);
    return true;
}

QImage* PaintedCopy::canvas(const QSize& size, const Ground& ground, const QPainter* like, QPainter* on)
{
    // The ground is opaque: a picture without alpha is copied without blending.
    auto* picture = new QImage(PaintedCopy::picture(size * ground.dpr, QImage::Format_RGB32));
    picture->setDevicePixelRatio(ground.dpr);
    picture->fill(QColor::fromRgba(ground.underlay));
    on->begin(picture);
    on->setRenderHints(like->renderHints());
    on->setLayoutDirection(like->layoutDirection());
    on->setFont(like->font());
    on->setPen(like->pen());
    on->setBrush(like->brush());
    return picture;
}

int PaintedCopy::kilobytes(const QImage& picture)
{
    return int(picture.sizeInBytes() / 1024 + 1);
}

QImage PaintedCopy::picture(const QSize& pixels, QImage::Format format)
{
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    if (pixels.isEmpty() || depth != 32)
        return QImage(pixels, format);
    const qsizetype perLine = qsizetype(pixels.width()) * 4;
    uchar* memory = PictureBlock::instance().take(perLine * pixels.height());
    if (!memory)
        return QImage(pixels, format);
    return QImage(memory, pixels.width(), pixels.height(), perLine, format, &PictureBlock::give, memory);
}

QImage PaintedCopy::copied(const QImage& screen, const QRect& part, int dpr)
{
    QImage::Format format = screen.format();
    if (format == QImage::Format_ARGB32_Premultiplied)
        format = QImage::Format_RGB32;
    QImage copy;
    if (screen.depth() == 32 && screen.rect().contains(part)) {
        copy = picture(part.size(), format);
        const qsizetype bytes = qsizetype(part.width()) * 4;
        for (int line = 0; line < part.height(); ++line)
            std::memcpy(
                copy.scanLine(line), screen.constScanLine(part.y() + line) + qsizetype(part.x()) * 4, size_t(bytes));
    } else {
        copy = screen.copy(part);
        if (copy.format() == QImage::Format_ARGB32_Premultiplied)
            copy.reinterpretAsFormat(QImage::Format_RGB32);
    }
    copy.setDevicePixelRatio(dpr);
    return copy;
}

PaintedCopy::BlockUse PaintedCopy::blockUse()
{
    return PictureBlock::instance().use();
}
