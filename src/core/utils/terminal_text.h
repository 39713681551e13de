#pragma once
// Text from the journal, the venue catalogue or file names, made safe to print on a terminal: a
// control character (C0, DEL, C1) would otherwise be obeyed by the terminal (ESC starts a colour
// or cursor sequence, CR overwrites the line). Each is shown escaped instead: \t, \n, \r, \e, and
// \xHH or \u00HH for the others. Everything else is kept as it is.

#include <QString>

QString terminalText(const QString &text);
