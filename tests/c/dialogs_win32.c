/* Answers the module's dialogs from a second thread, as a user would: the
 * folder-browse dialog (a "#32770" window with a tree view) gets the folder
 * and OK, a message box (static control 0xFFFF) is read and gets OK. */
#include <windows.h>
/* After windows.h, which they need. */
#include <commctrl.h>
#include <shlobj.h>
#include <wchar.h>

#include "dialogs.h"

/* A polling thread looks for a visible dialog of this process about every 20 ms, answers it and
   remembers its handle. Starting stores the folder before the thread runs. Stopping raises a flag
   and waits for the thread to end, and only then reads the message count and text, which the
   thread writes without a lock. */
enum { kMaxAnswered = 16, kMessageTextId = 0xFFFF, kSelectAttempts = 20 };

static wchar_t g_folder[MAX_PATH];
static volatile LONG g_stop;
static HANDLE g_thread;
/* A dialog can stay visible after its answer is posted; without these handles the next poll would
   answer and count it again. */
static HWND g_answered[kMaxAnswered];
static int g_answered_count;
static int g_message_boxes;
static char g_message_text[512];

static BOOL CALLBACK FindTree(HWND child, LPARAM found) {
  wchar_t name[64];
  /* The first tree ends the search; with none, the caller's NULL stays. */
  if (GetClassNameW(child, name, 64) && wcscmp(name, L"SysTreeView32") == 0) {
    *(HWND*)found = child;
    return FALSE;
  }
  return TRUE;
}

static BOOL CALLBACK CollectDialog(HWND window, LPARAM dialog) {
  wchar_t name[16];
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  /* The process check keeps the thread from clicking dialogs of other programs. */
  if (process == GetCurrentProcessId() && IsWindowVisible(window) &&
      GetClassNameW(window, name, 16) && wcscmp(name, L"#32770") == 0) {
    *(HWND*)dialog = window;
    return FALSE;
  }
  return TRUE;
}

static int Answered(HWND dialog) {
  int i;
  for (i = 0; i < g_answered_count; ++i) {
    if (g_answered[i] == dialog) return 1;
  }
  return 0;
}

/* The classic dialog now and then ignores the first selection: ask until the
 * tree shows the folder's own item. */
static void SelectFolder(HWND dialog, HWND tree) {
  const wchar_t* leaf = wcsrchr(g_folder, L'\\');
  int attempt;
  /* For C:\out\sample the leaf is "sample", the text the tree shows for that item. */
  leaf = leaf ? leaf + 1 : g_folder;
  for (attempt = 0; attempt < kSelectAttempts; ++attempt) {
    wchar_t text[MAX_PATH] = {0};
    TVITEMW item;
    DWORD_PTR result = 0;
    HTREEITEM caret;
    /* TRUE marks the selection as a path string; the timeout bounds the wait for a busy dialog to
       5 seconds. */
    SendMessageTimeoutW(dialog, BFFM_SETSELECTIONW, TRUE, (LPARAM)g_folder, SMTO_NORMAL, 5000,
                        &result);
    caret = (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0);
    memset(&item, 0, sizeof item);
    item.mask = TVIF_TEXT;
    item.hItem = caret;
    item.pszText = text;
    item.cchTextMax = MAX_PATH;
    if (caret && SendMessageW(tree, TVM_GETITEMW, 0, (LPARAM)&item) && _wcsicmp(text, leaf) == 0) {
      return;
    }
    Sleep(100);
  }
}

static DWORD WINAPI AnswerDialogs(LPVOID unused) {
  (void)unused;
  /* Exchanging 0 for 0 reads the flag atomically without changing it. */
  while (!InterlockedCompareExchange(&g_stop, 0, 0)) {
    HWND dialog = NULL;
    EnumWindows(CollectDialog, (LPARAM)&dialog);
    if (dialog && !Answered(dialog) && g_answered_count < kMaxAnswered) {
      HWND tree = NULL;
      HWND message = GetDlgItem(dialog, kMessageTextId);
      g_answered[g_answered_count++] = dialog;
      EnumChildWindows(dialog, FindTree, (LPARAM)&tree);
      if (tree) {
        SelectFolder(dialog, tree);
      } else if (message) {
        GetWindowTextA(message, g_message_text, (int)sizeof g_message_text);
        ++g_message_boxes;
      }
      /* Posted, so this thread does not wait while the dialog closes. A dialog with neither tree
         nor message text is cancelled. */
      PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(tree || message ? IDOK : IDCANCEL, BN_CLICKED),
                   0);
    }
    Sleep(20);
  }
  return 0;
}

int StartAnsweringDialogs(const char* folder) {
  MultiByteToWideChar(CP_ACP, 0, folder, -1, g_folder, MAX_PATH);
  /* Cleared before the thread exists, or a second start would end at once. */
  g_stop = 0;
  g_thread = CreateThread(NULL, 0, AnswerDialogs, NULL, 0, NULL);
  return g_thread != NULL;
}

int StopAnsweringDialogs(char* text, unsigned size) {
  InterlockedExchange(&g_stop, 1);
  if (g_thread) {
    WaitForSingleObject(g_thread, INFINITE);
    CloseHandle(g_thread);
    g_thread = NULL;
  }
  /* Copies at most size - 1 characters and terminates them. */
  if (size > 0) lstrcpynA(text, g_message_text, (int)size);
  return g_message_boxes;
}
