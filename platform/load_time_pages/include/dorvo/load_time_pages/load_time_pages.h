#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtGlobal>

#include <vector>

class QQuickWindow;

namespace dorvo::load_time_pages {

/// Addresses [begin, end) in this process.
struct AddressRange {
    quintptr begin = 0;
    quintptr end = 0;
};

/// What one pass handed back.
struct ReleasedTables {
    /// Loaded objects seen for the first time by this pass.
    int objects = 0;
    /// The whole pages given back, over all those objects.
    std::vector<AddressRange> ranges;
    /// The kernel refused the advice (one older than 5.4 lacks it); nothing was given back.
    bool unsupported = false;
};

/// Gives the kernel back the pages of the relocation tables of every object (executable, library,
/// plugin) loaded since the last call. The dynamic linker reads those tables once, while it loads
/// the object; only an object bound lazily keeps its procedure-linkage table relocations, which
/// it reads again at each first call of a function. The pages are read-only and backed by their
/// files, so one read again after all comes back from the file: nothing is ever lost.
ReleasedTables releaseRelocationTables();

/// Gives the kernel back the pages of the symbol tables (names, symbols, their versions and hash)
/// of the object that holds `address`, when that object was bound at load. Such an object asks
/// nothing of the dynamic linker after it has loaded; its tables are read again only when someone
/// looks a name up in it, which for a library loaded privately (App) no one does after its entry
/// point is found. Returns the pages given back; none for an object bound lazily, which reads the
/// names of what it calls at each first call.
ReleasedTables releaseSymbolTables(const void *address);

/// Gives the kernel back the whole pages inside `range` of a read-only mapping backed by a file,
/// in a mapping of their own without read-around, so that a fault on a neighbouring page does
/// not read them back along with it. A page read again comes back from the file. False where the
/// kernel knows no such advice.
bool giveBack(AddressRange range);

/// How many objects the dynamic linker has loaded so far in this process (never decreases).
quint64 loadedObjectCount();

/// Runs `releaseRelocationTables` once the window has drawn and a library loaded since the last
/// pass has had a moment for the libraries it brings along: checked at every frame, so an idle
/// window costs nothing.
class LoadTimePageRelease final : public QObject {
public:
    /// Starts watching `window`; the first pass comes `delayMs` after its next frame.
    explicit LoadTimePageRelease(QQuickWindow *window, int delayMs = 2000, QObject *parent = nullptr);

private:
    void noteFrame();
    void release();

    QPointer<QQuickWindow> m_window;
    QTimer m_timer;
    quint64 m_releasedUpTo = 0;
};

}  // namespace dorvo::load_time_pages
