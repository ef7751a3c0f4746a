// Drives a real Latchwell process the way its callers do: starts it with the
// start code, finds its message-only window, unlocks it and sends requests,
// then checks the registry, folders and files with the ordinary Win32 calls.
//
//   latchwellclient <latchwell.exe> <scenario> [argument]
//
// Prints one line per failed check and exits with 0 when every check passed.

#include "latchwellstartcode.h"
#include "requesthandler.h"

#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// Runs one named scenario against the helper executable. A Helper starts it with the start code,
// finds its message-only window by class name and owning process, unlocks it with the handshake
// and product-number messages, and sends fixed-size WM_COPYDATA requests whose reply is the
// SendMessage result. Each scenario then reads the registry, folders and ini files directly. CHECK
// and CHECK_EQ print each mismatch and count it here. The exit code is 1 after any failure, 2 for
// usage errors or an unknown scenario, and 0 otherwise.
int failures = 0;

// Converts UTF-16 to UTF-8 in two passes: the first call only returns the byte count, the second
// fills a buffer of exactly that size; empty input returns early because a zero length makes the
// size query fail.
std::string narrow(const std::wstring &s)
{
    if (s.empty())
        return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, s.c_str(), int(s.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, s.c_str(), int(s.size()), &out[0], n, nullptr, nullptr);
    return out;
}

// Only failures print, with the stringised condition and the source line; stdout is flushed at
// once so the line is not lost if the process ends abruptly afterwards.
void check(bool ok, const char *what, int line, const std::wstring &detail = {})
{
    if (ok)
        return;
    ++failures;
    std::printf("FAIL line %d: %s%s%s\n", line, what, detail.empty() ? "" : " -- ",
                narrow(detail).c_str());
    std::fflush(stdout);
}

// The condition's source text becomes the message; unlike CHECK_EQ it shows no actual value.
#define CHECK(cond) check((cond), #cond, __LINE__)
// Converts expected to the type of actual before comparing, so 0xFFFFFFFFu against a DWORD
// compares at the same width; the detail prints actual as a signed long long, e.g. "got 13" for a
// reply of 13.
template<typename A, typename E>
void checkEqual(const A &actual, const E &expected, const char *what, int line)
{
    check(actual == static_cast<A>(expected), what, line,
          L"got " + std::to_wstring(static_cast<long long>(actual)));
}

// Evaluates `actual` once: it is often a request with effects.
#define CHECK_EQ(actual, expected) checkEqual((actual), (expected), #actual " == " #expected, __LINE__)

constexpr wchar_t ClassName[] = L"Latchwell_win";
// Generous: under Wine on a loaded machine a process can take many seconds to start.
constexpr DWORD Timeout = 60000;

// Walks every message-only window of this class, passing the previous hit as the starting point,
// and returns the first one owned by the given process, so a helper left over from another run is
// not taken for ours; nullptr if none.
HWND findWindowOf(DWORD processId)
{
    HWND w = nullptr;
    while ((w = FindWindowExW(HWND_MESSAGE, w, ClassName, nullptr))) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner == processId)
            return w;
    }
    return nullptr;
}

class Helper
{
public:
    explicit Helper(const std::wstring &exe) : m_exe(exe) {}
    // A zero-timeout wait that times out means the process still runs, so it is killed; both
    // handles are closed afterwards, and a Helper that never launched has a null hProcess and does
    // nothing.
    ~Helper()
    {
        if (m_process.hProcess) {
            if (WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT)
                TerminateProcess(m_process.hProcess, 1);
            CloseHandle(m_process.hProcess);
            CloseHandle(m_process.hThread);
        }
    }

    // The path is quoted so spaces survive, e.g. exe C:\x\l.exe with arguments -a gives
    // "C:\x\l.exe" -a; CreateProcessW may write into the command line, so it gets a writable
    // NUL-terminated copy.
    bool launch(const std::wstring &arguments)
    {
        std::wstring commandLine = L"\"" + m_exe + L"\"";
        if (!arguments.empty())
            commandLine += L" " + arguments;
        std::vector<wchar_t> buffer(commandLine.begin(), commandLine.end());
        buffer.push_back(0);
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        return CreateProcessW(m_exe.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr,
                              nullptr, &startup, &m_process) != FALSE;
    }

    // Starts Latchwell with the start code and waits for its window. Under
    // Wine the first program of a new prefix can end before its window exists
    // while the prefix is still being set up on a loaded machine; such a start
    // is reported with the exit code and made once more.
    bool start()
    {
        for (int attempt = 1; attempt <= 2; ++attempt) {
            if (!launch(Latchwell::StartCodeTextW))
                return false;
            // Polls for up to Timeout; the 20 ms wait is both the polling delay and the way an
            // early exit is noticed, which leaves the loop for the restart check below.
            for (const ULONGLONG start = GetTickCount64(); GetTickCount64() - start < Timeout;) {
                if ((m_window = findWindowOf(m_process.dwProcessId)))
                    return true;
                if (WaitForSingleObject(m_process.hProcess, 20) == WAIT_OBJECT_0)
                    break;
            }
            DWORD code = 0;
            if (WaitForSingleObject(m_process.hProcess, 0) != WAIT_OBJECT_0
                || !GetExitCodeProcess(m_process.hProcess, &code))
                return false; // still running without a window: no second start
            std::printf("note: Latchwell ended with exit code %lu before its window was found (start %d)\n",
                        static_cast<unsigned long>(code), attempt);
            // The handles of the dead attempt are closed and the struct is cleared so the
            // destructor does not close them twice and the next launch fills it afresh.
            CloseHandle(m_process.hProcess);
            CloseHandle(m_process.hThread);
            m_process = {};
        }
        return false;
    }

    // Waits for a process that should end by itself; false if it does not.
    bool waitForExit(DWORD *exitCode, bool *sawWindow)
    {
        *sawWindow = false;
        // Polls every 10 ms and records whether a window of this class ever appeared for the
        // process; returns false on timeout or when the exit code cannot be read.
        for (const ULONGLONG start = GetTickCount64(); GetTickCount64() - start < Timeout;) {
            if (findWindowOf(m_process.dwProcessId))
                *sawWindow = true;
            if (WaitForSingleObject(m_process.hProcess, 10) == WAIT_OBJECT_0)
                return GetExitCodeProcess(m_process.hProcess, exitCode) != FALSE;
        }
        return false;
    }

    // Synchronous: returns only after the helper's window procedure has handled the message, and
    // its return value is the reply.
    LRESULT send(UINT message, WPARAM wParam)
    {
        return SendMessageW(m_window, message, wParam, 0);
    }

    // Both messages are needed and in this order, as lockStates shows: first the exact start code,
    // then a product number, 7 unless another is given.
    void unlock(WPARAM product = 7)
    {
        CHECK_EQ(send(Latchwell::HandshakeMessage, Latchwell::StartCode), 0);
        CHECK_EQ(send(Latchwell::ProductNumberMessage, product), 0);
    }

    // The payload only has to stay valid during this call, because the system hands WM_COPYDATA
    // data to the receiving process while SendMessageW blocks; dwData carries the request code.
    LRESULT sendData(ULONG_PTR code, const void *data, DWORD size)
    {
        COPYDATASTRUCT copy = {};
        copy.dwData = code;
        copy.cbData = size;
        copy.lpData = const_cast<void *>(data);
        return SendMessageW(m_window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy));
    }

    LRESULT request(ULONG_PTR code, const std::wstring &first, const std::wstring &second,
                    const std::wstring &third = {}, INT32 number = 0)
    {
        const std::vector<unsigned char> data = layout(first, second, third, number);
        return sendData(code, data.data(), DWORD(data.size()));
    }

    // Builds the fixed request block: three UTF-16 text fields at offsets 0, FieldBytes and 2 *
    // FieldBytes, then the 32-bit number at NumberOffset. Each text is cut to FieldCharacters - 1
    // characters, so longer text is truncated silently and the zero-filled buffer supplies the
    // terminator.
    static std::vector<unsigned char> layout(const std::wstring &first, const std::wstring &second,
                                             const std::wstring &third, INT32 number)
    {
        std::vector<unsigned char> data(Latchwell::RequestSize, 0);
        const std::wstring *texts[] = {&first, &second, &third};
        for (size_t f = 0; f < 3; ++f) {
            const size_t n = std::min(texts[f]->size(), Latchwell::FieldCharacters - 1);
            std::memcpy(&data[f * Latchwell::FieldBytes], texts[f]->data(), n * sizeof(wchar_t));
        }
        std::memcpy(&data[Latchwell::NumberOffset], &number, 4);
        return data;
    }

    // Stops Latchwell the way callers do and checks that it leaves cleanly.
    void stop()
    {
        SendMessageW(m_window, WM_DESTROY, 0, 0);
        const bool ended = WaitForSingleObject(m_process.hProcess, Timeout) == WAIT_OBJECT_0;
        CHECK(ended);
        DWORD exitCode = 1234;
        GetExitCodeProcess(m_process.hProcess, &exitCode);
        CHECK_EQ(exitCode, 0);
        CHECK(!IsWindow(m_window));
        CHECK(!findWindowOf(m_process.dwProcessId));
    }

    HWND window() const { return m_window; }

private:
    std::wstring m_exe;
    // Zeroed until a launch succeeds; the destructor treats a null hProcess as nothing to close.
    PROCESS_INFORMATION m_process = {};
    HWND m_window = nullptr;
};

// --- Reading the results back with the ordinary API -----------------------------

bool keyExists(const std::wstring &key)
{
    // Only reports whether the key under HKEY_LOCAL_MACHINE can be opened for reading; any
    // failure, access denied included, counts as absent.
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
        return false;
    RegCloseKey(h);
    return true;
}

// The first query passes no buffer and only learns the size, the second fills a buffer of that
// size, and the vector is then trimmed to the size actually returned; a value that grew between
// the two calls makes the second query fail, so false is returned.
bool queryValue(const std::wstring &key, const std::wstring &name, DWORD *type,
                std::vector<BYTE> *data)
{
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
        return false;
    DWORD size = 0;
    LONG rc = RegQueryValueExW(h, name.c_str(), nullptr, type, nullptr, &size);
    if (rc == ERROR_SUCCESS) {
        data->assign(size, 0);
        rc = RegQueryValueExW(h, name.c_str(), nullptr, type, data->data(), &size);
        data->resize(size);
    }
    RegCloseKey(h);
    return rc == ERROR_SUCCESS;
}

bool isStringValue(const std::wstring &key, const std::wstring &name, const std::wstring &expected)
{
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!queryValue(key, name, &type, &data) || type != REG_SZ)
        return false;
    // The stored data includes exactly one terminating NUL.
    std::vector<BYTE> want((expected.size() + 1) * sizeof(wchar_t), 0);
    // E.g. expected L"v" gives 4 bytes, 'v' 0 0 0, so stored data with an extra NUL or without one
    // does not compare equal.
    std::memcpy(want.data(), expected.c_str(), expected.size() * sizeof(wchar_t));
    return data == want;
}

bool isDwordValue(const std::wstring &key, const std::wstring &name, DWORD expected)
{
    DWORD type = 0;
    std::vector<BYTE> data;
    // Requires type REG_DWORD and exactly 4 bytes, so a string "3" or a QWORD holding 3 does not
    // pass.
    if (!queryValue(key, name, &type, &data) || type != REG_DWORD || data.size() != 4)
        return false;
    DWORD v = 0;
    std::memcpy(&v, data.data(), 4);
    return v == expected;
}

bool valueExists(const std::wstring &key, const std::wstring &name)
{
    DWORD type = 0;
    std::vector<BYTE> data;
    // True for a value of any type, including an empty one.
    return queryValue(key, name, &type, &data);
}

DWORD attributes(const std::wstring &path)
{
    return GetFileAttributesW(path.c_str());
}

bool isFolder(const std::wstring &path)
{
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so it must be ruled
    // out first.
    const DWORD a = attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool writeFile(const std::wstring &path, const char *text)
{
    // Creates or replaces the file with the text's bytes, without a terminating NUL.
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    WriteFile(f, text, DWORD(std::strlen(text)), &written, nullptr);
    CloseHandle(f);
    return true;
}

// Counts the files and folders directly inside, skipping . and ..; -1 when the folder cannot be
// listed, so a missing folder is told apart from an empty one.
int entriesIn(const std::wstring &folder)
{
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE)
        return -1;
    int n = 0;
    do {
        if (std::wcscmp(found.cFileName, L".") && std::wcscmp(found.cFileName, L".."))
            ++n;
    } while (FindNextFileW(h, &found));
    FindClose(h);
    return n;
}

std::wstring profileString(const std::wstring &file, const wchar_t *section, const wchar_t *key)
{
    wchar_t buffer[256] = {};
    // Yields <missing> when the section or key is absent, and at most 255 characters of a value.
    GetPrivateProfileStringW(section, key, L"<missing>", buffer, 256, file.c_str());
    return buffer;
}

// Created by wmain before any scenario; scenarios that create their own subfolders with
// CreateDirectoryW check the result, so they expect a fresh root.
const std::wstring Root = L"C:\\latchwelltest";
const std::wstring KeyBase = L"SOFTWARE\\StowKitLatchwellTest";

// --- Scenarios --------------------------------------------------------------------

void refusedCommandLine(Helper &helper, const std::wstring &arguments)
{
    // The helper is started with these arguments instead of the start code and must end by itself
    // with exit code 0 without ever creating its window.
    CHECK(helper.launch(arguments));
    DWORD exitCode = 1234;
    bool sawWindow = true;
    CHECK(helper.waitForExit(&exitCode, &sawWindow));
    CHECK_EQ(exitCode, 0);
    CHECK(!sawWindow);
}

void lockStates(Helper &helper)
{
    // Each step writes a uniquely named value and then looks for it, because requests answer 0
    // whether they were served or ignored; only the value shows which happened.
    const std::wstring key = KeyBase + L"\\Lock";
    auto written = [&](const wchar_t *name) {
        CHECK_EQ(helper.request(1000, key, name, L"x"), 0);
        return valueExists(key, name);
    };
    CHECK(!written(L"BeforeHandshake"));
    CHECK_EQ(helper.send(Latchwell::ProductNumberMessage, 7), 0); // ignored while locked
    CHECK(!written(L"ProductBeforeHandshake"));
    // A wrong start code followed by a product number still leaves it locked.
    CHECK_EQ(helper.send(Latchwell::HandshakeMessage, Latchwell::StartCode + 1), 0);
    CHECK_EQ(helper.send(Latchwell::ProductNumberMessage, 7), 0);
    CHECK(!written(L"WrongStartCode"));
    CHECK_EQ(helper.send(Latchwell::HandshakeMessage, Latchwell::StartCode), 0);
    // The right start code alone does not unlock; a product number must follow.
    CHECK(!written(L"NoProductNumber"));
    CHECK_EQ(helper.send(Latchwell::ProductNumberMessage, 7), 0);
    CHECK(written(L"Serving"));
    // Product number -1 locks again; a later handshake with another product number, 8, unlocks
    // anew.
    CHECK_EQ(helper.send(Latchwell::ProductNumberMessage, WPARAM(-1)), 0);
    CHECK(!written(L"Relocked"));
    CHECK(!keyExists(key + L"\\never"));
    CHECK_EQ(helper.send(Latchwell::HandshakeMessage, Latchwell::StartCode), 0);
    CHECK_EQ(helper.send(Latchwell::ProductNumberMessage, 8), 0);
    CHECK(written(L"ServingAgain"));
}

void registry(Helper &helper)
{
    helper.unlock();
    const std::wstring key = KeyBase + L"\\Values";
    // With a non-empty third field the value is written as REG_SZ and the number 99 is not stored.
    CHECK_EQ(helper.request(1000, key, L"Path", L"C:\\Samples\\Lib", 99), 0);
    CHECK(isStringValue(key, L"Path", L"C:\\Samples\\Lib"));
    // With an empty third field the number is written as REG_DWORD.
    CHECK_EQ(helper.request(1000, key, L"Count", L"", 0x12345678), 0);
    CHECK(isDwordValue(key, L"Count", 0x12345678));
    // -1 is stored as the 32-bit pattern 0xFFFFFFFF.
    CHECK_EQ(helper.request(1000, key, L"Minus", L"", -1), 0);
    CHECK(isDwordValue(key, L"Minus", 0xFFFFFFFFu));
    // An empty value name writes the key's default value.
    CHECK_EQ(helper.request(1000, key, L"", L"default value"), 0);
    CHECK(isStringValue(key, L"", L"default value"));
    // An existing string value becomes a number when asked.
    CHECK_EQ(helper.request(1000, key, L"Path", L"", 3), 0);
    CHECK(isDwordValue(key, L"Path", 3));

    const std::wstring deep = KeyBase + L"\\Created\\On\\Demand";
    CHECK(!keyExists(deep));
    // Request code 4242 also writes the value, and the whole missing key path is created.
    CHECK_EQ(helper.request(4242, deep, L"Name", L"v"), 0);
    CHECK(isStringValue(deep, L"Name", L"v"));

    CHECK_EQ(helper.request(Latchwell::DeleteValueRequest, key, L"Count"), 0);
    CHECK(!valueExists(key, L"Count"));
    CHECK(valueExists(key, L"Minus"));
    // Deleting a value that is already gone answers 13.
    CHECK_EQ(helper.request(Latchwell::DeleteValueRequest, key, L"Count"), 13);

    const std::wstring missing = KeyBase + L"\\MissingForDelete";
    CHECK(!keyExists(missing));
    // A missing key answers 13 as well, yet the key exists afterwards.
    CHECK_EQ(helper.request(Latchwell::DeleteValueRequest, missing, L"Anything"), 13);
    CHECK(keyExists(missing));

    // A key below a name that cannot exist: neither opened nor created.
    const std::wstring bad = L"\\" + KeyBase + L"\\Bad";
    // Both writing and deleting answer 11 when the key can be neither opened nor created.
    CHECK_EQ(helper.request(1000, bad, L"Name", L"v"), 11);
    CHECK_EQ(helper.request(Latchwell::DeleteValueRequest, bad, L"Name"), 11);
}

void folders(Helper &helper)
{
    helper.unlock();
    const std::wstring base = Root + L"\\folders";
    const std::wstring hidden = base + L"\\a\\b\\hidden";
    // The first field is a comma-separated attribute list, matched regardless of case and spaces
    // after commas; the second is the path, and the missing parents a and b are created too.
    CHECK_EQ(helper.request(Latchwell::CreateFolderRequest, L"Hidden, ARCHIVE", hidden), 0);
    CHECK(isFolder(hidden));
    // Wine keeps no archive bit on folders, so only the hidden bit can be seen here.
    CHECK(attributes(hidden) & FILE_ATTRIBUTE_HIDDEN);

    // An existing folder is answered 18 and its attributes stay as they are.
    const DWORD before = attributes(hidden);
    CHECK_EQ(helper.request(Latchwell::CreateFolderRequest, L"", hidden), 18);
    CHECK_EQ(attributes(hidden), before);

    const std::wstring onlyHidden = base + L"\\onlyhidden";
    CHECK_EQ(helper.request(Latchwell::CreateFolderRequest, L"hidden", onlyHidden), 0);
    CHECK(attributes(onlyHidden) & FILE_ATTRIBUTE_HIDDEN);

    const std::wstring archiveOnly = base + L"\\archive";
    // Archive alone leaves the folder visible.
    CHECK_EQ(helper.request(Latchwell::CreateFolderRequest, L"Archive", archiveOnly), 0);
    CHECK(isFolder(archiveOnly));
    CHECK(!(attributes(archiveOnly) & FILE_ATTRIBUTE_HIDDEN));

    const std::wstring plain = base + L"\\plain";
    CHECK_EQ(helper.request(Latchwell::CreateFolderRequest, L"", plain), 0);
    CHECK(isFolder(plain));
    CHECK(!(attributes(plain) & FILE_ATTRIBUTE_HIDDEN));

    // A folder cannot be created below a file.
    const std::wstring file = base + L"\\file.txt";
    CHECK(writeFile(file, "x"));
    // Answered 15, and nothing is created.
    CHECK_EQ(helper.request(Latchwell::CreateFolderRequest, L"", file + L"\\sub"), 15);
    CHECK(!isFolder(file + L"\\sub"));
}

void backup(Helper &helper)
{
    helper.unlock();
    const std::wstring parent = Root + L"\\backup";
    // The backup folder holds two files and a subfolder with a file of its own and is marked
    // hidden and read-only; outside.dat beside it in the parent must survive.
    const std::wstring folder = parent + L"\\-Backup-";
    CHECK(SHCreateDirectoryExW(nullptr, (folder + L"\\sub").c_str(), nullptr) == ERROR_SUCCESS);
    CHECK(writeFile(folder + L"\\one.dat", "1"));
    CHECK(writeFile(folder + L"\\two", "2"));
    CHECK(writeFile(folder + L"\\sub\\three.dat", "3"));
    CHECK(writeFile(parent + L"\\outside.dat", "keep"));
    CHECK(SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
    CHECK_EQ(entriesIn(folder), 3);

    // The request names the parent: the -Backup- folder inside is emptied down to its subfolders,
    // kept, and its hidden and read-only bits cleared.
    CHECK_EQ(helper.request(Latchwell::EmptyBackupRequest, L"", parent), 0);
    CHECK(isFolder(folder));
    CHECK_EQ(entriesIn(folder), 0);
    CHECK(!(attributes(folder) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY)));
    CHECK(attributes(parent + L"\\outside.dat") != INVALID_FILE_ATTRIBUTES);

    // No backup folder: nothing to do, nothing created, still 0.
    const std::wstring bare = Root + L"\\nobackup";
    CHECK(CreateDirectoryW(bare.c_str(), nullptr));
    CHECK_EQ(helper.request(Latchwell::EmptyBackupRequest, L"", bare), 0);
    CHECK_EQ(entriesIn(bare), 0);
}

void settings(Helper &helper)
{
    helper.unlock();
    const std::wstring folder = Root + L"\\settings";
    CHECK(CreateDirectoryW(folder.c_str(), nullptr));
    const std::wstring file = folder + L"\\library.ini";
    // Starts with an unrelated section that must be kept.
    CHECK(writeFile(file, "[Other]\r\nName=kept\r\n"));

    // Writes Version under [Backup] in the ini file named by the third field; the second call
    // overwrites it.
    CHECK_EQ(helper.request(Latchwell::BackupVersionRequest, L"", L"2.5.1", file), 0);
    CHECK(profileString(file, L"Backup", L"Version") == L"2.5.1");
    CHECK(profileString(file, L"Other", L"Name") == L"kept");
    CHECK_EQ(helper.request(Latchwell::BackupVersionRequest, L"", L"2.6", file), 0);
    CHECK(profileString(file, L"Backup", L"Version") == L"2.6");

    const std::wstring unreachable = Root + L"\\no\\such\\folder\\library.ini";
    // A file whose folder does not exist answers 19 and is not created.
    CHECK_EQ(helper.request(Latchwell::BackupVersionRequest, L"", L"1", unreachable), 19);
    CHECK(attributes(unreachable) == INVALID_FILE_ATTRIBUTES);
}

void malformed(Helper &helper)
{
    helper.unlock();
    const std::wstring key = KeyBase + L"\\Malformed";
    std::vector<unsigned char> data = Helper::layout(key, L"Short", L"x", 0);
    // A payload of any size other than RequestSize, including none, is rejected with
    // MalformedRequest, and nothing is written.
    CHECK_EQ(helper.sendData(1000, data.data(), 1000), Latchwell::MalformedRequest);
    CHECK_EQ(helper.sendData(1000, data.data(), DWORD(Latchwell::RequestSize - 1)),
             Latchwell::MalformedRequest);
    CHECK_EQ(helper.sendData(1000, nullptr, 0), Latchwell::MalformedRequest);
    CHECK(!keyExists(key));

    // The value name runs to the end of its field without a terminating NUL.
    data = Helper::layout(key, L"", L"x", 0);
    // Writes 'n' into the low byte of every character of the second field, overwriting the
    // terminator that layout left.
    for (size_t i = 0; i < Latchwell::FieldCharacters; ++i)
        data[Latchwell::FieldBytes + 2 * i] = 'n';
    CHECK_EQ(helper.sendData(1000, data.data(), DWORD(data.size())), Latchwell::MalformedRequest);
    CHECK(!keyExists(key));

    // Still serving well-formed requests afterwards.
    CHECK_EQ(helper.request(1000, key, L"Fine", L"yes"), 0);
    CHECK(isStringValue(key, L"Fine", L"yes"));
}

// The resource that Windows reads to elevate the program.
void manifest(const std::wstring &exe, const std::wstring &arch)
{
    // Loaded as a data file and image resource, so none of its code runs; type 24 is RT_MANIFEST
    // and id 1 the program's own manifest.
    HMODULE module = LoadLibraryExW(exe.c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    CHECK(module != nullptr);
    if (!module)
        return;
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    CHECK(resource != nullptr);
    if (resource) {
        const DWORD size = SizeofResource(module, resource);
        const char *bytes = static_cast<const char *>(LockResource(LoadResource(module, resource)));
        // The text is taken by the resource's size rather than up to a NUL, since resource data
        // need not be terminated.
        const std::string text(bytes ? bytes : "", bytes ? size : 0);
        CHECK(text.find("level=\"requireAdministrator\"") != std::string::npos);
        CHECK(text.find("name=\"Latchwell\"") != std::string::npos);
        // The architecture comes from the command-line argument, e.g. x86 must appear as
        // processorArchitecture="x86".
        CHECK(text.find("processorArchitecture=\"" + narrow(arch) + "\"") != std::string::npos);
    }
    FreeLibrary(module);
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc < 3) {
        std::printf("usage: latchwellclient <latchwell.exe> <scenario> [argument]\n");
        return 2;
    }
    const std::wstring exe = argv[1];
    const std::wstring scenario = argv[2];
    const std::wstring argument = argc > 3 ? argv[3] : L"";

    // This scenario only reads the file, so it needs neither the test root nor a running helper.
    if (scenario == L"manifest") {
        manifest(exe, argument);
        return failures ? 1 : 0;
    }

    // The result is not checked because the root may already exist.
    CreateDirectoryW(Root.c_str(), nullptr);
    Helper helper(exe);
    if (scenario == L"refuse") {
        refusedCommandLine(helper, argument);
        return failures ? 1 : 0;
    }

    struct Entry
    {
        const wchar_t *name;
        void (*run)(Helper &);
    };
    // One scenario runs per process, each with a freshly started helper that is stopped and
    // checked afterwards.
    const Entry scenarios[] = {{L"lock", lockStates}, {L"registry", registry}, {L"folders", folders},
                               {L"backup", backup},   {L"settings", settings}, {L"malformed", malformed}};
    for (const Entry &e : scenarios) {
        if (scenario != e.name)
            continue;
        // Every scenario needs the window, so a failed start ends the run at once.
        if (!helper.start()) {
            std::printf("FAIL: Latchwell did not start or its window was not found\n");
            return 1;
        }
        e.run(helper);
        helper.stop();
        return failures ? 1 : 0;
    }
    std::printf("unknown scenario\n");
    return 2;
}
