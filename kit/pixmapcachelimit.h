#pragma once

// The images the style draws widgets with (arrows, frames, gradients) are kept in the toolkit's pixmap cache; each
// window opened adds its own sizes of them. Both programs bound the cache, as they start, to what their largest
// windows paint with (in kilobytes), instead of the toolkit's 10 MB.
namespace PixmapCacheLimit {
constexpr int kilobytes = 4096;
}
