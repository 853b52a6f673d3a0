#pragma once
#include <string>

namespace platform {

enum class MessageBoxKind { Information, Warning, Error };

// Shows a modal message with an OK button and waits until it is closed. Without a display,
// or while the environment variable YOHA_NO_DIALOGS is set, and whenever the dialog cannot
// be shown, "<caption>: <text>" goes to standard error instead and the call returns at once.
// Returns true when a dialog was shown.
bool showMessageBox(const std::string& caption, const std::string& text,
                    MessageBoxKind kind = MessageBoxKind::Information);

// A Yes/No question; true only when a dialog was shown and answered Yes. Without a dialog
// (see showMessageBox) the text goes to standard error and the answer is No.
bool askYesNo(const std::string& caption, const std::string& text);

// True while one of the program's own message boxes is up: the window loses the focus to
// it, which does not make the program inactive.
bool isMessageBoxShowing();

// Marks one of the program's own message boxes as up for the object's life time.
class MessageBoxShowing {
public:
    MessageBoxShowing();
    ~MessageBoxShowing();
    MessageBoxShowing(const MessageBoxShowing&) = delete;
    MessageBoxShowing& operator=(const MessageBoxShowing&) = delete;
};

// True when showMessageBox would try a dialog (a display exists and dialogs are not turned off).
bool dialogsAvailable();

}  // namespace platform
