#pragma once

/// Names the base class of a QObject subclass whose direct base is a template (AsyncNotifier<T>,
/// NotifierFamilyHandle<N, K>): the compiler sees the template, while moc, and through its output
/// the QML type registrar, qmllint and the QML compiler, see `Registered`, the nearest base with
/// a meta-object of its own. Without it they cannot resolve the template and lose every property
/// the base declares (`loading`, `error`, `invalidate()`…).
///   class ProfileNotifier : public DORVO_QML_BASE(dorvo::state::AsyncNotifierBase, AsyncNotifier<Profile>)
/// The templates add no meta-object of their own, so both views describe the same chain.
#ifdef Q_MOC_RUN
#define DORVO_QML_BASE(Registered, ...) Registered
#else
#define DORVO_QML_BASE(Registered, ...) __VA_ARGS__
#endif
