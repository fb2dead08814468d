#pragma once

#include <QtGlobal>

QT_BEGIN_NAMESPACE
class QQmlEngine;
class QQuickItem;
QT_END_NAMESPACE

namespace dorvo::engine {

class BinaryMessenger;

/// What the engine hands to App's entry point: the engine's own objects, never Runner's.
class EngineApi {
public:
    virtual ~EngineApi() = default;
    /// The QML engine that App loads its modules into.
    virtual QQmlEngine *qmlEngine() = 0;
    /// App's end of the channels to Runner and the native plugins; only channel messages cross it.
    virtual BinaryMessenger *messenger() = 0;
    /// Shows the item as the view's content, filling the view; the view takes ownership.
    virtual void setRootItem(QQuickItem *item) = 0;
    /// Holds back the view's first frame: nothing of App is painted until every deferral has been
    /// allowed again. The view keeps its size and layout meanwhile, so App lays out for the real
    /// window before anyone sees it.
    virtual void deferFirstFrame() = 0;
    /// Ends one deferral; the last one lets the view paint, starting with a fresh frame.
    virtual void allowFirstFrame() = 0;
};

}  // namespace dorvo::engine

/// App's entry point, resolved by name from App's shared library. Returns 0 on success.
using DorvoAppEntry = int (*)(dorvo::engine::EngineApi *api);
inline constexpr const char *kDorvoAppEntrySymbol = "dorvo_app_main";
