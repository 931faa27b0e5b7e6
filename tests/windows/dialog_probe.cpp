// Reads the setup's pages as Windows has them, for the installer's page walk under Wine: every
// visible control of every visible top-level window with the caption (the wizard and any message
// box over it), one line each: class, enabled (1/0), checked (1/0, -1 when not a check box or
// radio button) and its text with line ends as spaces, in UTF-8.
// Usage: dialog_probe CAPTION   exits 1 when no such window is shown.
#include <cstdio>
#include <string>

#include <windows.h>

namespace {

std::wstring text_of(HWND window)
{
    // WM_GETTEXT is carried across processes, so an edit or rich edit control gives its text too.
    const LRESULT length = ::SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT got = ::SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(got));
    for (wchar_t& c : text) {
        if (c == L'\r' || c == L'\n' || c == L'\t')
            c = L' ';
    }
    return text;
}

void print_line(HWND window)
{
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    int checked = -1;
    const LONG_PTR kind = ::GetWindowLongPtrW(window, GWL_STYLE) & BS_TYPEMASK;
    if (std::wstring(name) == L"Button"
        && (kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON))
        checked = ::SendMessageW(window, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
    const std::wstring line = std::wstring(name) + L"\t" + (::IsWindowEnabled(window) ? L"1" : L"0") + L"\t"
                              + std::to_wstring(checked) + L"\t" + text_of(window) + L"\n";
    const int size =
        ::WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), bytes.data(), size, nullptr, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

BOOL CALLBACK print_child(HWND child, LPARAM)
{
    if (::IsWindowVisible(child))
        print_line(child);
    return TRUE;
}

struct Search {
    const wchar_t* caption;
    int found;
};

BOOL CALLBACK print_top(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<Search*>(data);
    // Some pages give the caption a space at its end.
    std::wstring caption = text_of(window);
    while (!caption.empty() && caption.back() == L' ')
        caption.pop_back();
    if (::IsWindowVisible(window) && caption == search->caption) {
        ++search->found;
        print_line(window);
        ::EnumChildWindows(window, print_child, 0);
    }
    return TRUE;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2)
        return 2;
    Search search{argv[1], 0};
    ::EnumWindows(print_top, reinterpret_cast<LPARAM>(&search));
    return search.found > 0 ? 0 : 1;
}
