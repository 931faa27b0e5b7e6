/*
 * Fills a block of pixels; the sides are stored only once the memory is there, so a null picture
 * stays 0 x 0.
 */
#include "resources/Pixels.h"

#include <algorithm>
#include <new>

namespace zunk {

Pixels::Pixels(int width, int height, Rgb fill)
{
    if (width <= 0 || height <= 0)
        return;
    try {
        m_pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
    } catch (const std::bad_alloc&) {
        return;
    }
    m_width = width;
    m_height = height;
}

void Pixels::Fill(Rgb colour)
{
    std::fill(m_pixels.begin(), m_pixels.end(), colour);
}

} // namespace zunk
