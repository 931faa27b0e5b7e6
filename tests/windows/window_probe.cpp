// Reads a top-level window as Windows has it, for the window test under Wine: its rectangle on
// the screen and whether its frame lets it be resized or maximised.
// Usage: window_probe CAPTION   prints "x y width height resizable maximisable", or exits 1.
#include <cstdio>

#include <windows.h>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2)
        return 2;
    const HWND window = ::FindWindowW(nullptr, argv[1]);
    RECT outer{};
    if (!window || !::GetWindowRect(window, &outer))
        return 1;
    const LONG_PTR style = ::GetWindowLongPtrW(window, GWL_STYLE);
    std::printf("%ld %ld %ld %ld %d %d\n", outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top,
                (style & WS_THICKFRAME) ? 1 : 0, (style & WS_MAXIMIZEBOX) ? 1 : 0);
    return 0;
}
