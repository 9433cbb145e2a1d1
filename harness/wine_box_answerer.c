/* wine_box_answerer RECORD PROGRAM.exe: starts PROGRAM.exe as a test's
 * Windows program, with this process's standard streams, and answers every
 * message box it shows by pressing its OK button, once the box's caption and
 * text are written to RECORD (UTF-8, a line each, with a line "--" after
 * each box). Ends with the program's own exit status, or 125 when it cannot
 * start it. Built with mingw-w64 for the Windows pass, and started under
 * Wine by the harness (wine_programs.h) in place of the program itself, so
 * that a start-up failure's box neither holds a test up nor goes unread. */
#include <windows.h>

#include <stdio.h>
#include <wchar.h>

enum { kCannotStart = 125, kPollMs = 50, kTextChars = 4096, kBoxesKept = 64 };

static DWORD programId;
static const wchar_t* recordPath;
/* The boxes already answered, which stay a moment before they close. */
static HWND answered[kBoxesKept];
static int answeredCount;

static BOOL answeredBefore(HWND box) {
    for (int i = 0; i < answeredCount; ++i) {
        if (answered[i] == box) return TRUE;
    }
    return FALSE;
}

static void writeUtf8(HANDLE file, const wchar_t* text) {
    char bytes[kTextChars * 3];
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes, sizeof bytes, NULL, NULL);
    DWORD written;
    if (length > 1) WriteFile(file, bytes, (DWORD)(length - 1), &written, NULL);
    WriteFile(file, "\n", 1, &written, NULL);
}

/* The box's text is its one static control that holds text (the other shows the icon). */
static BOOL CALLBACK findText(HWND child, LPARAM found) {
    wchar_t className[64];
    wchar_t* text = (wchar_t*)found;
    if (text[0] != L'\0') return FALSE;
    if (GetClassNameW(child, className, 64) && _wcsicmp(className, L"Static") == 0) {
        GetWindowTextW(child, text, kTextChars);
    }
    return TRUE;
}

static void record(HWND box) {
    wchar_t caption[kTextChars] = L"";
    wchar_t text[kTextChars] = L"";
    GetWindowTextW(box, caption, kTextChars);
    EnumChildWindows(box, findText, (LPARAM)text);
    HANDLE file = CreateFileW(recordPath, FILE_APPEND_DATA, FILE_SHARE_READ, NULL, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) return;
    writeUtf8(file, caption);
    writeUtf8(file, text);
    writeUtf8(file, L"--");
    CloseHandle(file);
}

/* A dialog box of the program's, shown: a message box. */
static BOOL CALLBACK answerBox(HWND window, LPARAM unused) {
    DWORD owner = 0;
    wchar_t className[16];
    (void)unused;
    GetWindowThreadProcessId(window, &owner);
    if (owner != programId || !IsWindowVisible(window)) return TRUE;
    if (!GetClassNameW(window, className, 16) || wcscmp(className, L"#32770") != 0) return TRUE;
    if (answeredBefore(window)) return TRUE;
    record(window);
    if (answeredCount < kBoxesKept) answered[answeredCount++] = window;
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return TRUE;
}

int wmain(int argc, wchar_t** argv) {
    STARTUPINFOW startup;
    PROCESS_INFORMATION process;
    DWORD status = kCannotStart;
    if (argc != 3) {
        fwprintf(stderr, L"usage: wine_box_answerer RECORD PROGRAM.exe\n");
        return kCannotStart;
    }
    recordPath = argv[1];
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    if (!CreateProcessW(argv[2], NULL, NULL, NULL, TRUE, 0, NULL, NULL, &startup, &process)) {
        fwprintf(stderr, L"wine_box_answerer: cannot start %ls (error %lu)\n", argv[2], GetLastError());
        return kCannotStart;
    }
    programId = process.dwProcessId;
    while (WaitForSingleObject(process.hProcess, kPollMs) == WAIT_TIMEOUT) EnumWindows(answerBox, 0);
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return (int)status;
}
