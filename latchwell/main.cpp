// Latchwell: serves registry, folder and settings-file requests that another
// process sends by window messages, with the administrator rights that its
// manifest asks for. It has no visible user interface.

#include "latchwellstartcode.h"
#include "requesthandler.h"
#include "win32system.h"

#include <windows.h>
#include <shellapi.h>

#include <cwchar>

namespace {

constexpr wchar_t WindowClassName[] = L"Latchwell_win";

Latchwell::RequestHandler *handler = nullptr;

bool commandLineAccepted()
{
    int argc = 0;
    LPWSTR *argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const bool accepted = argv && argc == 2 && std::wcscmp(argv[1], Latchwell::StartCodeTextW) == 0;
    LocalFree(argv);
    return accepted;
}

template<typename Function>
Function lookUp(HMODULE module, const char *name)
{
    return module ? reinterpret_cast<Function>(reinterpret_cast<void *>(GetProcAddress(module, name)))
                  : nullptr;
}

// Lets processes of lower integrity reach the window with the protocol's
// messages, and with nothing else. The per-window filter keeps the rest of
// the process closed; the process-wide call is what Windows Vista offers.
// Older systems have neither and need none.
void allowProtocolMessages(HWND window)
{
    const UINT messages[] = {Latchwell::HandshakeMessage, Latchwell::ProductNumberMessage,
                             WM_COPYDATA, WM_DESTROY};
    HMODULE user32 = LoadLibraryW(L"user32.dll");
    using FilterEx = BOOL(WINAPI *)(HWND, UINT, DWORD, void *);
    using Filter = BOOL(WINAPI *)(UINT, DWORD);
    constexpr DWORD Allow = 1; // MSGFLT_ALLOW and MSGFLT_ADD
    if (const auto filterEx = lookUp<FilterEx>(user32, "ChangeWindowMessageFilterEx")) {
        for (UINT m : messages)
            filterEx(window, m, Allow, nullptr);
    } else if (const auto filter = lookUp<Filter>(user32, "ChangeWindowMessageFilter")) {
        for (UINT m : messages)
            filter(m, Allow);
    }
}

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DESTROY:
        PostQuitMessage(0);
        break;
    case Latchwell::HandshakeMessage:
        return handler->handshake(wParam);
    case Latchwell::ProductNumberMessage:
        return handler->setProductNumber(wParam);
    case WM_COPYDATA: {
        const auto *copy = reinterpret_cast<const COPYDATASTRUCT *>(lParam);
        if (!copy)
            return handler->request(0, nullptr, 0);
        return handler->request(copy->dwData, copy->lpData, copy->cbData);
    }
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int)
{
    if (!commandLineAccepted())
        return 0;

    Latchwell::Win32System system;
    Latchwell::RequestHandler requestHandler(system, Latchwell::StartCode);
    handler = &requestHandler;

    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = WindowClassName;
    RegisterClassExW(&windowClass);

    HWND window = CreateWindowExW(0, WindowClassName, L"", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr,
                                  instance, nullptr);
    if (!window)
        return 0;
    allowProtocolMessages(window);

    // GetMessageW answers -1 when it fails; treating that as a message would
    // spin for ever, so only a real message keeps the loop going.
    MSG message;
    while (GetMessageW(&message, window, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    DestroyWindow(window);
    return 0;
}
