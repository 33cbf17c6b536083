/* The folder question and the message box of SetSBRepData, answered for the C
 * test program. On Windows a thread of the program answers the real dialogs;
 * natively the module asks on the terminal, and the test gives it no terminal,
 * so the question counts as cancelled. */
#ifndef SBREP_C_DIALOGS_H
#define SBREP_C_DIALOGS_H

/* Starts answering: every folder dialog with `folder` (narrow text), every
 * message box with OK. Returns 1 when dialogs are answered, 0 when this
 * platform has none to answer. */
int StartAnsweringDialogs(const char* folder);

/* Stops answering; returns how many message boxes were answered and copies the
 * text of the last one (narrow text) into `text` of `size` bytes. */
int StopAnsweringDialogs(char* text, unsigned size);

#endif /* SBREP_C_DIALOGS_H */
