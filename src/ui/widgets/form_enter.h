#pragma once
// Enter in a form does what its main button does: the button becomes the dialog's default
// (and the other buttons of the form stop taking Enter for themselves), and a multi-line field
// passes Tab on and gives Enter to the button too (Shift+Enter starts a new line there).

class QDialog;
class QPlainTextEdit;
class QPushButton;

// `main` is pressed by Enter anywhere in `form` but on another button with the focus.
void make_main_button(QDialog* form, QPushButton* main);
// Tab leaves `field`; Enter presses `main`; Shift+Enter is a line break.
void enter_presses(QPlainTextEdit* field, QPushButton* main);
