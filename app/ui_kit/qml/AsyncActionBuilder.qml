import Dorvo.UiKit.Base

// Gives any tappable entry the busy behaviour of AsyncButton: `run()` is ignored while the
// action's outcome is pending; `busy` tells the entry to show its spinner. The action may return
// a state operation's task or a promise that resolves (with a UiResult); neither rejects.
AsyncActionRunner {}
