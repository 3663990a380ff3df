#pragma once
// Where the program's dialogs stand and where its file dialogs open. A
// dialog stands centred over the window that asked for it, or on the
// desktop, and always whole inside the work area of that screen; a file
// dialog opens in the folder it is given, or the nearest folder above it
// that exists, never in the program's own folder by chance.
#include <QRect>
#include <QString>

class QWidget;

namespace lumora {

// The rectangle of aSize centred over aOver, moved inside aBounds (its
// top-left corner kept inside when aSize is larger than aBounds).
QRect CentredRect(QSize aSize, const QRect &aOver, const QRect &aBounds);

// Each time aDialog is shown it is centred over aOver's window; on the
// desktop when aOver is null.
void CentreOverWhenShown(QWidget &aDialog, QWidget *aOver);
// Each time aDialog is shown it is centred on the desktop: the work area of
// the screen it stands on.
void CentreOnDesktopWhenShown(QWidget &aDialog);

// aPath when it is a folder, else the nearest folder above it that exists
// (aPath may name a file that is not written yet); empty for an empty path.
QString ExistingFolder(const QString &aPath);

// The open and save dialogs, centred over aOver's window (the active window
// when aOver is null). aStart is a folder, or a file: the dialog then opens
// in its folder with its name proposed. aFilter is in Qt's form ("PDF
// (*.pdf);;..."). Answer the chosen file, "" when cancelled.
QString AskOpenFileName(QWidget *aOver, const QString &aTitle, const QString &aStart,
                        const QString &aFilter);
QString AskSaveFileName(QWidget *aOver, const QString &aTitle, const QString &aStart,
                        const QString &aFilter);

} // namespace lumora
